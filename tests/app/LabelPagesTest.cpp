// Pages of the label maker: a new blank page starts with its address box,
// and every page added keeps the print stock of the page that was open.
#include "AppTestSupport.h"
#include "ZibBuildPaths.h"

#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "model/SKTText.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "pagefile/PageFileSave.h"
#include "window/WindowPrintStock.h"
#include "window/page/AddNewPageViewController.h"
#include "widgets/SegmentedControl.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <functional>

using apptest::AppTest;

namespace {

const QString kDefaultStock = QStringLiteral("Label - 30 Per Letter Sheet");
const QString kOtherStock = QStringLiteral("Label - 21 Per A4 Sheet");

} // namespace

class LabelPagesTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        delegate->installApplicationCommands();
        QFile::copy(QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/labels.csv"), resources + QStringLiteral("/labels.csv"));
        useLabelEdition(QStringLiteral("Pelorin Label Maker"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
    }

    // The label settings of the print editions over the plain test edition,
    // with the canvas of the default stock.
    void useLabelEdition(const QString &name, bool labelPages = true)
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(name);
        e.labelTemplatePages = labelPages;
        e.defaultLabelTemplate = LabelTemplateHelper{"Avery", "5160", kDefaultStock, "na-letter"};
        DataCentre::loadPrintLabels();
        DataCentre::setEditionPrintStock(kDefaultStock);
    }

    // The open page takes another stock and is saved with it.
    void selectStockOnOpenPage(const QString &description)
    {
        SKTDocument *doc = window->document();
        LabelTemplateHelper stock = doc->labelTemplateHelper();
        stock.templateDescription = description;
        stock.paperSize = DataCentre::grabLabelHelper(description)->paperSize;
        doc->setLabelTemplateHelper(stock);
        window->printStock().resetPrintCanvas(DataCentre::grabLabelHelper(description));
        doc->updateChangeCount(SKTDocument::ChangeType::Done);
        ASSERT_TRUE(PageFileSave(*doc).askPageToSaveItself());
    }

    // "New Blank Page" of the window's File menu.
    void newBlankPage()
    {
        QMenu *file = window->findChild<QMenu *>(QStringLiteral("fileMenu"));
        ASSERT_TRUE(file);
        for (QAction *a : file->actions()) {
            if (a->text() == QLatin1String("New Blank Page")) {
                a->trigger();
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no New Blank Page item";
    }

    // The page added through the add-page window under `name`.
    void addPageNamed(const QString &name)
    {
        QAction *add = window->actionForSelector(QStringLiteral("showAddNewPageWindow:"));
        ASSERT_TRUE(add);
        add->trigger();
        AddNewPageViewController *d = window->addNewPageViewController();
        ASSERT_TRUE(d && d->isVisible());
        QTest::mouseClick(d->fileNameGenerationSegmentedControl()->segment(1), Qt::LeftButton);
        d->pageFileNameTextField()->clear();
        QTest::keyClicks(d->pageFileNameTextField(), name);
        QTest::mouseClick(d->addNewPageButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QList<std::shared_ptr<SKTText>> placeholders(SKTWindowController *w) const
    {
        QList<std::shared_ptr<SKTText>> out;
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString() == QLatin1String("Enter address here"))
                out << t;
        return out;
    }

    // The one placeholder of the open page, sized from the page's canvas.
    void expectOnePlaceholder(SKTWindowController *w)
    {
        const QSize canvas = w->printStock().pageCanvasSize();
        ASSERT_EQ(w->document()->graphics().size(), 1);
        const QList<std::shared_ptr<SKTText>> boxes = placeholders(w);
        ASSERT_EQ(boxes.size(), 1);
        const std::shared_ptr<SKTText> &t = boxes.first();
        EXPECT_EQ(t->bounds(), QRectF(10, 10, int(0.75 * canvas.width()), int(0.6 * canvas.height())));
        EXPECT_EQ(t->fontSize(), int(float(canvas.width()) / 500.0f * 18.0f));
        EXPECT_EQ(t->fontFamily(), "Helvetica Neue");
        EXPECT_EQ(t->fontAlignment(), 1);
    }

    // The stock named in the saved page file of the package `docName`.
    QString savedStock(const QString &docName)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), site + u'/' + docName, QStringLiteral("*.html")});
        EXPECT_TRUE(testsupport::waitFinished(unzip, QStringLiteral("unzip -p ") + docName, 30000));
        const QString text = QString::fromUtf8(unzip.readAllStandardOutput());
        const QString start = QStringLiteral("//====LABEL_TEMPLATEDESCRIPTION_START==");
        const qsizetype at = text.indexOf(start);
        if (at < 0)
            return QString();
        const qsizetype from = at + start.size();
        return text.mid(from, text.indexOf(QStringLiteral("==LABEL_TEMPLATEDESCRIPTION_END"), from) - from);
    }

    // The print geometry and the canvas are those of `description`.
    void expectStock(const QString &description)
    {
        const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(description);
        ASSERT_TRUE(row);
        EXPECT_EQ(window->document()->labelTemplateHelper().templateDescription, description);
        EXPECT_EQ(window->printStock().pageStock(), description);
        EXPECT_EQ(window->printStock().pageCanvasSize(), QSize(row->canvasWidth, row->canvasHeight));
        EXPECT_EQ(window->document()->printGeometry().printRowsPerSheet, row->printNumOfRowsPerSheet);
        EXPECT_EQ(window->document()->printGeometry().printColumnsPerSheet, row->printNumOfColumnsPerSheet);
        EXPECT_FLOAT_EQ(window->document()->printGeometry().printLabelWidthInch, row->printSingleLabelWidthInch);
        EXPECT_EQ(window->graphicView()->canvasSize(), QSizeF(row->canvasWidth, row->canvasHeight));
    }

    // Leaves the open page for `other` and comes back: the page is read
    // from its saved package again.
    void reopen(const QString &pageName, const QString &other)
    {
        ASSERT_TRUE(window->launchSelected(tile(other)));
        // Another stock in between, so that only the saved page can set it back.
        DataCentre::setEditionPrintStock(QStringLiteral("Label - 80 Per Letter Sheet"));
        click(tile(pageName));
        ASSERT_EQ(openPage(), pageName);
    }

    // A site folder whose one page is empty.
    QString siteWithAnEmptyPage()
    {
        const QString folder = root + QStringLiteral("/Empty Labels");
        QDir().mkpath(folder);
        SiteSession s;
        s.openWebsiteFolderPath = folder;
        SiteError error;
        EXPECT_FALSE(s.directlyAddBlankPage(&error).isEmpty()) << error.text.toStdString();
        return folder;
    }

    // A click on the tile of `name` in `w`'s listing; its page then shows.
    void clickTileIn(SKTWindowController *w, const QString &name)
    {
        ZibNSButton *target = nullptr;
        for (ZibNSButton *t : w->pageTiles())
            if (t->pageName() == name)
                target = t;
        ASSERT_TRUE(target) << name.toStdString();
        click(target);
        ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), name);
    }

private:
};

TEST_F(LabelPagesTest, NewBlankPageHoldsOneAddressBoxThatIsSaved)
{
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    const int before = int(window->document()->graphics().size());
    ASSERT_GT(before, 0);
    newBlankPage();
    ASSERT_EQ(openPage(), "page2.varudid");
    expectOnePlaceholder(window.get());
    apptest::saveShot(window.get(), root, QStringLiteral("label-blank-page"));
    reopen("page2.varudid", "page1.varudid");
    expectStock(kDefaultStock);
    expectOnePlaceholder(window.get());
    // The page that was open got none.
    ASSERT_TRUE(window->launchSelected(tile("page1.varudid")));
    EXPECT_EQ(int(window->document()->graphics().size()), before);
    EXPECT_TRUE(placeholders(window.get()).isEmpty());
}

namespace {
struct OtherEdition
{
    const char *edition;
    bool labelPages;
    const char *caseName;
    friend void PrintTo(const OtherEdition &c, std::ostream *os) { *os << '"' << c.edition << '"'; }
};
class LabelPagesOtherEdition : public LabelPagesTest, public ::testing::WithParamInterface<OtherEdition>
{
};
} // namespace

TEST_P(LabelPagesOtherEdition, GetsNoBox)
{
    const OtherEdition c = GetParam();
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    useLabelEdition(QString::fromLatin1(c.edition), c.labelPages);
    openWindow();
    newBlankPage();
    EXPECT_NE(openPage(), "page1.varudid") << c.edition;
    EXPECT_TRUE(window->document()->graphics().isEmpty()) << c.edition;
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Editions, LabelPagesOtherEdition,
                         ::testing::Values(OtherEdition{"Pelorin Markup", true, "MarkupWithLabelPages"},
                                           OtherEdition{"", false, "NoEdition"},
                                           OtherEdition{"Pelorin Label Maker", false, "LabelMakerWithoutLabelPages"}),
                         [](const ::testing::TestParamInfo<OtherEdition> &info) {
                             return std::string(info.param.caseName);
                         });

TEST_F(LabelPagesTest, OpeningASiteWithAnEmptyPageAddsTheBox)
{
    FilePanel::queueAnswer(siteWithAnEmptyPage());
    delegate->openWebsite();
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    expectOnePlaceholder(delegate->documentWindows().first());

    // A site whose page has graphics keeps them as they are.
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    FilePanel::queueAnswer(site);
    delegate->openWebsite();
    ASSERT_EQ(delegate->documentWindows().size(), 2);
    EXPECT_TRUE(placeholders(delegate->documentWindows().last()).isEmpty());
    EXPECT_FALSE(delegate->documentWindows().last()->document()->graphics().isEmpty());
}

TEST_F(LabelPagesTest, BlankPageKeepsTheStockOfThePageThatWasOpen)
{
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    openWindow();
    selectStockOnOpenPage(kOtherStock);
    ASSERT_EQ(savedStock("page1.varudid"), kOtherStock);
    newBlankPage();
    ASSERT_EQ(openPage(), "page2.varudid");
    expectStock(kOtherStock);
    // Its address box is sized for the kept stock's label.
    expectOnePlaceholder(window.get());
    EXPECT_EQ(placeholders(window.get()).first()->bounds().size(), QSizeF(562, 270));
    EXPECT_EQ(placeholders(window.get()).first()->fontSize(), 27);
    EXPECT_EQ(savedStock("page2.varudid"), kOtherStock);
    reopen("page2.varudid", "page1.varudid");
    expectStock(kOtherStock);
}

// Two windows on pages of two stocks: each page keeps its own stock, and
// the window that comes to the front prints on its own again, whatever the
// other window read meanwhile.
TEST_F(LabelPagesTest, TwoWindowsEachKeepTheirOwnStock)
{
    const QString otherSite = root + QStringLiteral("/Other Labels");
    QDir().mkpath(otherSite);
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    {
        // The other page names its stock in lines of its own.
        const QString stock = std::exchange(EditionSettings::shared().selectedPrintStock, QString());
        classicPackage("labels.varudid", "labels", "Labels", Qt::red, otherSite,
                       QStringLiteral("\n//====LABEL_TEMPLATEDESCRIPTION_START==") + kOtherStock
                           + QStringLiteral("==LABEL_TEMPLATEDESCRIPTION_END\n"));
        EditionSettings::shared().selectedPrintStock = stock;
    }
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    auto second = std::make_unique<SKTWindowController>();
    second->resize(1200, 800);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    second->setOpenWebsiteFolderPath(otherSite);
    ASSERT_EQ(QFileInfo(second->document()->fileURL()).fileName(), "labels.varudid");
    ASSERT_EQ(second->document()->printStock(), kOtherStock);

    const struct
    {
        SKTWindowController *front;
        QString stock;
    } fronts[] = {{window.get(), kDefaultStock}, {second.get(), kOtherStock}, {window.get(), kDefaultStock}};
    for (const auto &f : fronts) {
        SCOPED_TRACE(f.stock.toStdString());
        f.front->activateWindow();
        f.front->raise();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.front));
        const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(f.stock);
        ASSERT_TRUE(row);
        EXPECT_EQ(f.front->printStock().pageStock(), f.stock);
        EXPECT_EQ(f.front->document()->printGeometry().printRowsPerSheet, row->printNumOfRowsPerSheet);
        EXPECT_EQ(f.front->document()->printGeometry().printColumnsPerSheet, row->printNumOfColumnsPerSheet);
        EXPECT_EQ(f.front->graphicView()->canvasSize(), QSizeF(row->canvasWidth, row->canvasHeight));
        EXPECT_EQ(window->document()->printStock(), kDefaultStock);
        EXPECT_EQ(second->document()->printStock(), kOtherStock);
    }
}

TEST_F(LabelPagesTest, PageFromTheAddPageWindowKeepsTheStockWithoutABox)
{
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    openWindow();
    selectStockOnOpenPage(kOtherStock);
    addPageNamed(QStringLiteral("labels"));
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    ASSERT_EQ(openPage(), "labels.varudid");
    expectStock(kOtherStock);
    EXPECT_TRUE(placeholders(window.get()).isEmpty());
    EXPECT_EQ(savedStock("labels.varudid"), kOtherStock);
    reopen("labels.varudid", "page1.varudid");
    expectStock(kOtherStock);
}

TEST_F(LabelPagesTest, WithoutLabelPagesTheNewPageKeepsItsOwnStock)
{
    // An edition without label pages hands nothing on and writes no stock.
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    useLabelEdition(QStringLiteral("Pelorin Markup"), false);
    EditionSettings::shared().selectedPrintStock.clear();
    openWindow();
    newBlankPage();
    ASSERT_EQ(openPage(), "page2.varudid");
    EXPECT_TRUE(savedStock("page2.varudid").isEmpty());
}

// A new project made with the blank label: its page holds the address box
// on every road into it, and its file holds it too, so the box shows and
// prints after the page was left and came back, in a second window and
// after a restart; nobody is asked anything.
TEST_F(LabelPagesTest, ANewProjectsPageHoldsItsAddressBoxOnEveryRoad)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    const EditionSettings &e = EditionSettings::shared();
    const QString blank = QStringLiteral("Blank.") + e.pageDocumentExtension;
    {
        // The edition's blank starter: a page without graphics.
        const QString made = siteWithAnEmptyPage();
        const QStringList pages = QDir(made).entryList({QStringLiteral("*.") + e.pageDocumentExtension}, QDir::Files);
        ASSERT_EQ(pages.size(), 1);
        const QString starters = TemplateLibrary::resourceTemplateFolder() + QStringLiteral("/blank");
        QDir().mkpath(starters);
        ASSERT_TRUE(QFile::copy(made + u'/' + pages.first(), starters + u'/' + blank));
    }
    EditionSettings::shared().starterPageFiles = QStringList{QStringLiteral("blank/") + blank};
    const QString project = root + QStringLiteral("/New Labels");
    QDir().mkpath(project);
    const QString page = project + u'/' + blank;
    QPointer<SKTWindowController> first = delegate->launchSelectedWebsite(project, true);
    ASSERT_TRUE(first);
    Alert::clearRecorded();

    const struct
    {
        const char *road;
        std::function<SKTWindowController *()> go;
    } roads[] = {
        {"the new project", [&] { return first.data(); }},
        {"a new blank label, then the first tile",
         [&]() -> SKTWindowController * {
             first->directlyAddBlankPage();
             if (QFileInfo(first->document()->fileURL()).fileName() == blank)
                 return nullptr;
             clickTileIn(first, blank);
             return first.data();
         }},
        {"a second window", [&] { return delegate->launchSelectedWebsite(project, false); }},
        {"a restart",
         [&] {
             for (SKTWindowController *w : delegate->documentWindows())
                 w->close();
             QCoreApplication::processEvents();
             delegate = std::make_unique<SKTAppDelegate>();
             delegate->installApplicationCommands();
             return delegate->launchSelectedWebsite(project, false);
         }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        SKTWindowController *w = r.go();
        ASSERT_TRUE(w);
        ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), blank);
        EXPECT_EQ(placeholders(w).size(), 1);
        EXPECT_EQ(w->document()->graphics().size(), 1);
        EXPECT_FALSE(w->document()->isDocumentEdited());
        const auto saved = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), page, QStringLiteral("*.html")});
        EXPECT_TRUE(saved.out.contains("Enter address here")) << "the page's file holds no address box";
    }
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
}

// An empty page of a site shown with its address box (no edit, not written)
// shows it again when the user comes back to it from another page.
TEST_F(LabelPagesTest, AnEmptyPageShowsItsBoxAgainWhenComeBackTo)
{
    const QString folder = siteWithAnEmptyPage();
    classicPackage("zz-other.varudid", "zz-other", "Other", Qt::red, folder);
    const QString empty = SiteSession::grabPathOfFirstFile(folder);
    ASSERT_FALSE(empty.endsWith(QLatin1String("zz-other.varudid")));
    const QByteArray bytes = testsupport::readFile(empty);
    const QDateTime written = QFileInfo(empty).lastModified();
    FilePanel::queueAnswer(folder);
    delegate->openWebsite();
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    SKTWindowController *w = delegate->documentWindows().first();
    ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), QFileInfo(empty).fileName());
    ASSERT_EQ(placeholders(w).size(), 1);
    for (const QString &name : {QStringLiteral("zz-other.varudid"), QFileInfo(empty).fileName()})
        ASSERT_NO_FATAL_FAILURE(clickTileIn(w, name));
    EXPECT_EQ(placeholders(w).size(), 1);
    EXPECT_EQ(w->document()->graphics().size(), 1);
    EXPECT_FALSE(w->document()->isDocumentEdited());
    EXPECT_EQ(testsupport::readFile(empty), bytes);
    EXPECT_EQ(QFileInfo(empty).lastModified(), written);
}

// Words typed into a box and not yet finished go with the page when another
// tile is clicked: the page is saved with them and shows them on coming back.
TEST_F(LabelPagesTest, WordsBeingTypedStayWithThePageLeftForAnotherTile)
{
    const QString folder = siteWithAnEmptyPage();
    classicPackage("zz-other.varudid", "zz-other", "Other", Qt::red, folder);
    const QString empty = QFileInfo(SiteSession::grabPathOfFirstFile(folder)).fileName();
    FilePanel::queueAnswer(folder);
    delegate->openWebsite();
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    SKTWindowController *w = delegate->documentWindows().first();
    ASSERT_EQ(placeholders(w).size(), 1);
    SKTGraphicView *view = w->graphicView();
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier,
                       view->widgetRectFromCanvas(placeholders(w).first()->bounds()).center());
    ASSERT_TRUE(view->editingView());
    QTest::keyClicks(view->editingView(), QStringLiteral("Harbour"));
    QCoreApplication::processEvents();
    for (const QString &name : {QStringLiteral("zz-other.varudid"), empty})
        ASSERT_NO_FATAL_FAILURE(clickTileIn(w, name));
    ASSERT_EQ(w->document()->graphics().size(), 1);
    auto box = std::dynamic_pointer_cast<SKTText>(w->document()->graphics().first());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->textString(), "Harbour") << "the typed words were lost";
}
