// Print templates in the document windows of the print editions: the
// template pop-ups, refreshing every design, the shape of round and oval
// stock on the canvas, rotation, and the label template window.
#include "window/WindowPrintStock.h"
#include "window/WindowSheets.h"
#include "PrintAppTestSupport.h"
#include "EditionCases.h"
#include "ZibBuildPaths.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/DataCentre.h"
#include "edition/EditionTables.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageThumbnails.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/Bundle.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "insertion/ObjectInserter.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"
#include "print/StockRefit.h"
#include "print/TemplateSelection.h"
#include "window/DocumentWindows.h"
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "window/listing/ZibNSButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <cctype>
#include <optional>

using apptest::AppTest;

namespace {

// Positions in these tests count from 1 while the catalogue's list counts from 0, so stockRow(5)
// reads index 4 and stockRow(65) index 64. A position of 0 would ask for index -1, so the smallest
// one to pass is 1.
std::shared_ptr<LabelHelper> stockRow(int position)
{
    return PrintStockCatalogue::shared().at(position - 1);
}

// The seven print editions and their pop-ups.
const std::vector<std::string> kPrintEditions = {"Pelorin Label Maker",         "Pelorin Rivuz Iruda Zur",
                                                 "Pelorin Greeting Card Designer", "Pelorin PDF Author",
                                                 "RI Ruvuzozu Dide Rarovadu",   "Tolvane dOrov Uvuvozozi",
                                                 "Tolvane Envelope Designer"};

} // namespace

// The helpers look at a page from three sides: the canvas size and pixels come from the live view,
// the stock from the window's print stock, and the template markers from the package on disk. A
// test that needs to know whether something was saved has to use the markers, because the first
// two can be right before any save.
class PrintTemplatesTest : public apptest::PrintAppTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the label tables are loaded. The chosen label template
        // is reached through a static accessor, so a choice made in an earlier test of the same
        // run would still be there if it were not reset here.
        PrintAppTest::SetUp();
        DataCentre::loadPrintLabels();
        LabelTemplateSelectionWindowController::chosenLabelTemplate().reset();
    }
    void TearDown() override
    {
        // The second window shows the same site as the first, so it is destroyed before the base
        // fixture takes its own things down. The display name is set through a static call and
        // would outlive the test, which is why it goes back to the default last.
        m_second.reset();
        PrintAppTest::TearDown();
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
    }

    // The stock the window's page is on.
    QString pageStock() const { return window->printStock().pageStock(); }

    QComboBox *shownPopup(SKTWindowController *w) const
    {
        // A toolbar can hold other combo boxes, such as one for zoom, so a box counts as the
        // template pop-up when TemplateSelection knows its object name. The first match is taken,
        // and null means that the edition shows no template pop-up.
        for (QComboBox *box : w->currentToolbar()->findChildren<QComboBox *>())
            if (TemplateSelection::memberForPopup(box->objectName()))
                return box;
        return nullptr;
    }

    // The user picks the item titled `title` in the window's template pop-up.
    void pick(SKTWindowController *w, const QString &title)
    {
        QComboBox *box = shownPopup(w);
        // An ASSERT in a helper leaves the helper and not the test that called it, so after a
        // failure here the test body goes on. Answers to the question a pick raises have to be
        // queued before the call, since the question is asked while the item is being chosen.
        // Tests that queue nothing expect the change to go through.
        ASSERT_TRUE(box);
        QString why;
        ASSERT_TRUE(testsupport::chooseComboItem(box, title, &why)) << why.toStdString();
        // Work that the choice posted to the event loop runs here, so that callers see its result
        // as soon as pick() returns.
        QCoreApplication::processEvents();
    }

    QString savedText(const QString &docName)
    {
        QProcess unzip;
        // With -p unzip writes the contents of the matching entries to standard output and unpacks
        // nothing to disk. QProcess uses no shell, so the pattern *.html reaches unzip unexpanded
        // and is matched against the names in the package. The check on the next line is an EXPECT
        // because an ASSERT can't be used in a function that returns a value.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), site + u'/' + docName, QStringLiteral("*.html")});
        EXPECT_TRUE(testsupport::waitFinished(unzip, QStringLiteral("unzip -p ") + docName, 30000));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }

    static QString marker(const QString &text, const QString &name)
    {
        const QString start = QStringLiteral("//====LABEL_%1_START==").arg(name);
        const qsizetype at = text.indexOf(start);
        if (at < 0)
            return QStringLiteral("<none>");
        const qsizetype from = at + start.size();
        return text.mid(from, text.indexOf(QStringLiteral("==LABEL_%1_END").arg(name), from) - from);
    }

    void expectMarkers(const QString &docName, const LabelTemplateHelper &t)
    {
        // The package is read once from disk and its markers compared with the template, so this
        // proves what was saved and not what the open document holds. Brand, number and
        // description are compared; the template's paper value is not.
        const QString text = savedText(docName);
        EXPECT_EQ(marker(text, "BRAND"), t.brand) << docName.toStdString();
        EXPECT_EQ(marker(text, "TEMPLATENUMBER"), t.templateNumber) << docName.toStdString();
        EXPECT_EQ(marker(text, "TEMPLATEDESCRIPTION"), t.templateDescription) << docName.toStdString();
    }

    QSizeF canvas() const { return window->graphicView()->canvasSize(); }

    // A pixel of the canvas as the window shows it.
    QColor probe(double x, double y) const
    {
        SKTGraphicView *view = window->graphicView();
        // The grabbed image is in device pixels, so a canvas point is multiplied by the zoom and
        // by the device pixel ratio. At zoom 0.4 and ratio 1, canvas x 100 is image x 40. The
        // upper ends are clamped to the last pixel of the image, which keeps a point at the far
        // edge readable after rounding.
        const QImage image = view->grab().toImage();
        const double f = view->zoomFactor() * image.devicePixelRatio();
        return image.pixelColor(std::min(image.width() - 1, int(x * f)), std::min(image.height() - 1, int(y * f)));
    }

    void chooseWhileAnotherWindowShowsAnotherPage(bool switchFirst);

    // Null in tests that work with one window. A test that needs another view of the same site
    // creates it, shows it and gives it the site folder itself; TearDown releases it.
    std::unique_ptr<SKTWindowController> m_second;
};

// ------------------------------------------------------------ pop-ups

class PrintTemplatesPopups : public PrintTemplatesTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(PrintTemplatesPopups, ListTheEditionsTemplatesAndApplyAChange)
{
    // One page goes through the three outcomes of a pick in turn: the stock in use asks nothing,
    // another one refused with Cancel leaves canvas, file and pop-up as they were, and the same
    // one accepted is saved and found again by a new window. The order matters, since the Cancel
    // part needs an untouched page to compare with.
    const QString edition = QString::fromStdString(GetParam());
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(edition);
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    const EditionSettings &e = EditionSettings::shared();
    QComboBox *box = shownPopup(window.get());
    ASSERT_TRUE(box) << "no template pop-up on the toolbar";
    const std::optional<TemplateSelection::Member> member = TemplateSelection::memberForPopup(box->objectName());
    // Ties the pop-up to the edition: the member found by the pop-up's object name has to point to
    // the table row whose display name is the edition under test. A pop-up that belongs to another
    // edition would fail here even if its items happened to match.
    EXPECT_EQ(QString::fromUtf8(EditionTables::row(member->edition).displayName), edition);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, TemplateSelection::titles(e.offeredLabelTemplates));
    ASSERT_GE(items.size(), 2);

    // The stock in use: no question, nothing changes.
    const QString current = pageStock();
    QString inUse;
    for (int i = 0; i < e.offeredLabelTemplates.size(); ++i)
        if (e.offeredLabelTemplates.at(i).templateDescription == current) {
            // Stays empty when no offered template names the page's stock. The check after Cancel
            // compares the pop-up's text with this value, so in that case it expects the pop-up to
            // show no text.
            inUse = items.at(i);
            pick(window.get(), inUse);
            break;
        }
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // Another template: "Cancel" keeps the page as it was.
    int other = 0;
    // Finds the first offered template on a stock other than the page's. The loop has no end
    // condition of its own: it needs the list to hold at least one such template, and the size
    // check above makes sure of two entries to choose from.
    while (e.offeredLabelTemplates.at(other).templateDescription == current)
        ++other;
    const LabelTemplateHelper chosen = e.offeredLabelTemplates.at(other);
    const QString package = site + QStringLiteral("/page1.varudid");
    // The bytes and the time of the last change are both kept, because a rewrite of the package
    // with the same contents would leave the bytes equal and show up only in the time.
    const QByteArray bytes = testsupport::readFile(package);
    const QDateTime modified = QFileInfo(package).lastModified();
    const QSizeF before = canvas();
    // A loaded machine lays the listing out late after opening, and a resize
    // of the side bar lays it out again a moment later: let that settle so
    // only what Cancel does is counted.
    const QTimer *relayout = window->findChild<QTimer *>(QStringLiteral("pageListingRefreshTimer"));
    ASSERT_NE(relayout, nullptr);
    // Waits until the layout count has stood still for one 100 ms wait and the refresh timer is
    // idle. The start value -1 forces at least one round: with a count of 2 the first round stores
    // 2 and waits, and the loop ends if the count is still 2. Fifty rounds, about 5 seconds, are
    // the limit, so a listing that never settles can't hang the test.
    for (int last = -1, spins = 0; (last != window->pageListingLayoutCount() || relayout->isActive()) && spins < 50;
         ++spins) {
        last = window->pageListingLayoutCount();
        QTest::qWait(100);
    }
    const int listings = window->pageListingLayoutCount();
    Alert::queueResponse(Alert::SecondButton);
    pick(window.get(), items.at(other));
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, "Template Selection Changed");
    EXPECT_EQ(Alert::recorded().first().buttons, QStringList({"Change", "Cancel"}));
    EXPECT_EQ(canvas(), before);
    EXPECT_EQ(testsupport::readFile(package), bytes);
    EXPECT_EQ(QFileInfo(package).lastModified(), modified);
    // The count has to grow for the pop-ups whose member says that Cancel rebuilds the listing,
    // and has to stay the same for the others. Comparing the two booleans covers both kinds of
    // edition in one check.
    EXPECT_EQ(window->pageListingLayoutCount() > listings, member->rebuildListingOnCancel);
    // The pop-up shows the stock the page kept, not the refused one (none
    // when the pop-up does not offer it, as the greeting card's start stock).
    EXPECT_EQ(box->currentText(), inUse);

    // "Change": the new stock's canvas, saved with the template, read back.
    Alert::clearRecorded();
    box->setCurrentIndex(0);
    pick(window.get(), items.at(other));
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(chosen.templateDescription);
    ASSERT_TRUE(row);
    // The view has to have the size that the window's print stock reports, so the new stock has
    // reached both the page and the drawing.
    EXPECT_EQ(canvas(), QSizeF(window->printStock().pageCanvasSize()));
    EXPECT_EQ(pageStock(), chosen.templateDescription);
    expectMarkers("page1.varudid", chosen);
    apptest::saveShot(window.get(), root, QStringLiteral("print-popup-") + QString(edition).remove(u' '));
    // The old window is destroyed and the edition set up once more before a new window opens, so
    // the stock, the pop-up's text and the label title checked below come from a page that was
    // read again and not from the window in which the template was picked.
    window.reset();
    usePrintEdition(edition);
    openWindow();
    EXPECT_EQ(pageStock(), chosen.templateDescription);
    EXPECT_EQ(shownPopup(window.get())->currentText(), items.at(other));
    EXPECT_EQ(window->printStock().templateLabelTitle(), chosen.templateDescription);
}

// Runs the whole case once for each name in kPrintEditions. Adding a print edition there is enough
// to have its pop-up tested, provided that the edition offers two templates or more.
INSTANTIATE_TEST_SUITE_P(Editions, PrintTemplatesPopups, ::testing::ValuesIn(kPrintEditions),
                         testsupport::EditionCaseName());

// ------------------------------------------------------------ zoom keys after the pop-up

struct StockPopupKeysCase
{
    const char *edition;
    bool change; // "Change", else "Cancel"
};

std::string stockPopupKeysName(const ::testing::TestParamInfo<StockPopupKeysCase> &info)
{
    // Test names may not contain spaces, so only letters and digits are kept: an edition "Label
    // Maker" with change set becomes "LabelMakerChange". The ending keeps the two cases of one
    // edition apart. The cast is needed because isalnum is undefined for negative char values.
    std::string name;
    for (const char *c = info.param.edition; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name + (info.param.change ? "Change" : "Cancel");
}

class ZoomKeysAfterStockPopup : public PrintTemplatesTest, public ::testing::WithParamInterface<StockPopupKeysCase>
{
};

// The canvas has the keys; the pointer opens the stock pop-up, another
// stock is taken from its list; "=" then steps the window's zoom up from
// what it shows.
TEST_P(ZoomKeysAfterStockPopup, StepTheZoomOfTheWindow)
{
    const StockPopupKeysCase c = GetParam();
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QString::fromLatin1(c.edition));
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    // The canvas has to own the keyboard before the pop-up opens, since the test is about where
    // the keys go once the pop-up has closed. Focus can be given and checked reliably only in an
    // active window, hence the wait before it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SKTGraphicView *view = window->graphicView();
    view->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), view);
    QComboBox *box = shownPopup(window.get());
    ASSERT_TRUE(box);
    const EditionSettings &e = EditionSettings::shared();
    int other = 0;
    while (e.offeredLabelTemplates.at(other).templateDescription == pageStock())
        ++other;

    // Opens the list with a real click and not through pick(), because opening and closing the
    // list is what moves the keyboard focus that this test looks at.
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
    // The open list takes the item with Return.
    list->setCurrentIndex(box->model()->index(other, box->modelColumn(), box->rootModelIndex()));
    // Return closes the list and brings up the question, so the answer has to be queued before the
    // key is sent.
    Alert::queueResponse(c.change ? Alert::FirstButton : Alert::SecondButton);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(Alert::recorded().size(), 1);
    // One check for both roads: with "Change" the page has to be on the picked stock, with
    // "Cancel" it must not be.
    EXPECT_EQ(pageStock() == e.offeredLabelTemplates.at(other).templateDescription, c.change);

    const QStringList &titles = e.zoomFactorTitles;
    // The step is worked out from the title the zoom pop-up shows now, because a stock change may
    // have altered the zoom. indexOf gives -1 for a title that is not in the list, and the second
    // check makes sure that a larger step exists, as at(shown + 1) would otherwise run past the
    // end.
    const int shown = int(titles.indexOf(window->scrollView()->factorPopUpButton()->currentText()));
    ASSERT_GE(shown, 0);
    ASSERT_LT(shown + 1, titles.size());
    // The key goes to whichever widget has the focus, not straight to the canvas. If the stock
    // pop-up had kept the focus, it would receive the "=" and the zoom would stay where it was,
    // which sending the key to the view would hide.
    QWidget *keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Equal);
    EXPECT_EQ(window->scrollView()->factorPopUpButton()->currentText(), titles.at(shown + 1));
    EXPECT_DOUBLE_EQ(view->zoomFactor(), double(SKTZoomingScrollView::factorForTitle(titles.at(shown + 1))));
}

INSTANTIATE_TEST_SUITE_P(Roads, ZoomKeysAfterStockPopup,
                         ::testing::Values(StockPopupKeysCase{"Pelorin Label Maker", true},
                                           StockPopupKeysCase{"Pelorin Label Maker", false},
                                           StockPopupKeysCase{"Tolvane Envelope Designer", true},
                                           StockPopupKeysCase{"Tolvane Envelope Designer", false}),
                         stockPopupKeysName);

// The brand and the number both contain the word Label, and the stock is named in the description
// alone. The page has to end on the stock of the description, whatever the other words of the
// title look like.
TEST_F(PrintTemplatesTest, LabelTemplateWhoseBrandSaysLabelAppliesItsOwnStock)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    EditionSettings &e = EditionSettings::shared();
    const LabelTemplateHelper labelCo{"LabelCo", "Label 7", stockRow(29)->printDescription, "na-letter"};
    // Added before the window opens, so that the window's pop-up can list it among the templates
    // the edition offers.
    e.offeredLabelTemplates.append(labelCo);
    openWindow();
    pick(window.get(), TemplateSelection::title(labelCo));
    EXPECT_EQ(pageStock(), labelCo.templateDescription);
    EXPECT_EQ(canvas(), QSizeF(stockRow(29)->canvasWidth, stockRow(29)->canvasHeight));
    expectMarkers("page1.varudid", labelCo);
}

TEST_F(PrintTemplatesTest, GreetingCardPageWithoutMarkersGetsTheDefault)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    openWindow();
    // The page was made without a template, so the document has to report the edition's default.
    // The canvas of 1650 x 1275 lies on its side and has the proportions of a letter sheet, 11 to
    // 8.5.
    EXPECT_EQ(window->document()->labelTemplateHelper().templateDescription, "US Letter - Landscape");
    EXPECT_EQ(canvas(), QSizeF(1650, 1275));
}

// Postrel Pro offers no templates and does not read a page's template: its
// pages open on its start-up stock.
TEST_F(PrintTemplatesTest, PostrelProKeepsItsStartStock)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Postrel Pro"));
    EXPECT_TRUE(EditionSettings::shared().offeredLabelTemplates.isEmpty());
    openWindow();
    EXPECT_EQ(shownPopup(window.get()), nullptr);
    // Marks the page as edited before the save, then the window is closed and the edition set up
    // again. The second opening therefore reads a page that this edition has written itself, and
    // it still has to come up on the start-up stock.
    window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    window.reset();
    usePrintEdition(QStringLiteral("Postrel Pro"));
    openWindow();
    EXPECT_EQ(pageStock(), "Label - 30 Per Letter Sheet");
    EXPECT_EQ(canvas(), QSizeF(1575, 600));
}

// ------------------------------------------------------------ every design

TEST_F(PrintTemplatesTest, RefreshOfAllDesignsGivesEveryPageTheTemplate)
{
    // Three pages are the smallest site that shows a first, a middle and a last page all being
    // refreshed.
    for (int i = 1; i <= 3; ++i)
        classicPackage(QStringLiteral("page%1.varudid").arg(i), QStringLiteral("page%1").arg(i), "P", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    EditionSettings &e = EditionSettings::shared();
    openWindow();
    ASSERT_EQ(window->pageTiles().size(), 3);
    // Avery 5160 on the 30-a-sheet stock, and another one to change to.
    LabelTemplateHelper target;
    // The templates are searched by number; with more than one match the last would win. An empty
    // description after the loop means that nothing matched, which the ASSERT catches before the
    // pick.
    for (const LabelTemplateHelper &t : e.offeredLabelTemplates)
        if (t.templateNumber == QLatin1String("5163"))
            target = t;
    ASSERT_FALSE(target.templateDescription.isEmpty());
    // The answers are used in the order in which the questions come: first whether to change the
    // template, then whether to refresh the other designs. The titles recorded below prove that
    // order.
    Alert::queueResponse(Alert::FirstButton); // Change
    Alert::queueResponse(Alert::FirstButton); // Yes
    pick(window.get(), TemplateSelection::title(target));
    QStringList titles;
    for (const Alert::Record &r : Alert::recorded())
        titles << r.title;
    EXPECT_EQ(titles, QStringList({"Template Selection Changed", "Would you like to refresh all designs?"}));
    // The refresh goes through the pages and is expected to end with the last one open, unlike the
    // tab refresh tested further down, which stays on the first. The window also has to be fully
    // opaque again afterwards.
    EXPECT_EQ(openPage(), "page3.varudid");
    EXPECT_EQ(window->windowOpacity(), 1.0);
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(target.templateDescription);
    // The markers are read from each package before its tile is clicked, so they show what the
    // refresh wrote and not something that opening the page might have added. The click then
    // checks that the page also opens on the new canvas.
    for (const QString &page : {QStringLiteral("page1.varudid"), QStringLiteral("page2.varudid"), QStringLiteral("page3.varudid")}) {
        expectMarkers(page, target);
        click(tile(page));
        ASSERT_EQ(openPage(), page);
        EXPECT_EQ(canvas(), QSizeF(row->canvasWidth, row->canvasHeight)) << page.toStdString();
    }
}

TEST_F(PrintTemplatesTest, ManualEditionAsksAtOnePageLabelMakerFromTwo)
{
    // With a single page there are no other designs to refresh. One of the editions asks the
    // second question all the same, giving two alerts, while the label maker asks for the change
    // alone, giving one.
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    for (const char *edition : {"Pelorin PDF Author", "Pelorin Label Maker"}) {
        usePrintEdition(QString::fromLatin1(edition));
        openWindow();
        const EditionSettings &e = EditionSettings::shared();
        int other = 0;
        // Looked up anew for each edition: the first round has changed the page's stock, so the
        // second round may start from another one.
        while (e.offeredLabelTemplates.at(other).templateDescription == pageStock())
            ++other;
        Alert::clearRecorded();
        Alert::queueResponse(Alert::FirstButton);
        // The second answer is used by the first edition alone. The label maker comes last in the
        // loop, so the answer it leaves unused meets no later question in this test.
        Alert::queueResponse(Alert::SecondButton);
        pick(window.get(), TemplateSelection::title(e.offeredLabelTemplates.at(other)));
        EXPECT_EQ(Alert::recorded().size(), QLatin1String(edition) == QLatin1String("Pelorin PDF Author") ? 2 : 1)
            << edition;
        // Both editions work on the same page file, so the first window has to be gone before the
        // next edition is set up and opens it.
        window.reset();
    }
}

TEST_F(PrintTemplatesTest, CallRefreshTabsGivesEveryTabTheTemplate)
{
    for (int i = 1; i <= 4; ++i)
        classicPackage(QStringLiteral("page%1.varudid").arg(i), QStringLiteral("page%1").arg(i), "T", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    openWindow();
    // Index 3 is the fourth template. It is set on the document directly, without the pop-up and
    // its question, so that what follows is the work of the notification alone.
    const LabelTemplateHelper t = EditionSettings::shared().offeredLabelTemplates.at(3);
    window->document()->setLabelTemplateHelper(t);
    NotificationCenter::defaultCenter().post(QStringLiteral("callRefreshTabs"));
    QCoreApplication::processEvents();
    // Four packages have to carry the template although it was set on the open page only.
    // Afterwards the first tab is still the open one and the pop-up has followed the template.
    for (int i = 1; i <= 4; ++i)
        expectMarkers(QStringLiteral("page%1.varudid").arg(i), t);
    EXPECT_EQ(openPage(), "page1.varudid");
    EXPECT_EQ(shownPopup(window.get())->currentText(), TemplateSelection::title(t));
}

// ------------------------------------------------------------ canvas shape and rotation

TEST_F(PrintTemplatesTest, RoundOvalAndPlainStockShapeTheCanvas)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Postrel Pro"));
    openWindow();
    window->graphicView()->setPageColor(QColor(0, 200, 0));
    const QColor page(0, 200, 0);
    // A tolerance of 8 per channel accepts small colour differences from drawing, but not the
    // background or a pixel blended at an edge. The green is far enough from white and grey for
    // this to tell page and surroundings apart.
    auto isPage = [&](const QColor &c) { return std::abs(c.green() - 200) < 8 && c.red() < 8 && c.blue() < 8; };
    EditionSettings &e = EditionSettings::shared();
    struct Case
    {
        int row;
        QSizeF size;
    };
    // A round stock, an oval one and a plain rectangle, in that order. The plain one has to be
    // last: the check without a stock after the loop expects the oval flag to be off, which is
    // what this case leaves behind.
    for (const Case c : {Case{65, {487, 487}}, Case{134, {750, 450}}, Case{5, {1050, 600}}}) {
        // resetPrintCanvas puts the stock's size into the document, and that size is then read
        // from the document and confirmed for the canvas. In the other order the canvas would be
        // given the size of the stock before.
        window->printStock().resetPrintCanvas(stockRow(c.row));
        const QSize stockCanvas = window->document()->printCanvasSize();
        window->sheets().setConfirmedCanvasSize(stockCanvas.width(), stockCanvas.height());
        ASSERT_EQ(canvas(), c.size) << c.row;
        const double w = c.size.width(), h = c.size.height();
        EXPECT_TRUE(isPage(probe(w / 2, h / 2))) << c.row;
        // The corner pixels belong to the page on the plain stock alone. On the round one the
        // centre is 243.5, 243.5, so the point 4, 4 lies about 339 from it, outside the radius of
        // 243.5. On the oval 750 x 450 the same point is also well outside the curve.
        const bool plain = c.row == 5;
        EXPECT_EQ(isPage(probe(4, 4)), plain) << c.row;
        EXPECT_EQ(isPage(probe(w - 5, h - 5)), plain) << c.row;
        // Inside the oval's bounds at its widest row, but not at the corner.
        EXPECT_TRUE(isPage(probe(6, h / 2))) << c.row;
        if (c.row == 65) {
            // Half of the 487 side, so the four rounded corners meet and the square frame is drawn
            // as a full circle.
            EXPECT_DOUBLE_EQ(window->graphicView()->cornerRadius(), 243.5);
        }
        if (c.row == 134) {
            EXPECT_TRUE(window->graphicView()->ovalPathFlag());
            EXPECT_EQ(window->graphicView()->ovalPath().boundingRect(), QRectF(0, 0, 750, 450));
        }
        apptest::saveShot(window.get(), root, QStringLiteral("stock-shape-%1").arg(c.row));
    }
    // No stock: only the frame changes, the shape stays as it was.
    e.selectedPrintStock.clear();
    // The stock is named both in the edition's settings and in the document, so both are emptied
    // before the canvas size is confirmed again.
    window->document()->setPrintStock(QString());
    window->sheets().setConfirmedCanvasSize(300, 200);
    EXPECT_EQ(canvas(), QSizeF(300, 200));
    EXPECT_TRUE(window->graphicView()->ovalPathFlag() == false);
}

TEST_F(PrintTemplatesTest, RoundPageThumbnailIsTransparentAtItsCorners)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Postrel Pro"));
    // Set before the window opens, so that the page comes up on the round stock of 487 x 487.
    DataCentre::setEditionPrintStock(stockRow(65)->printDescription);
    openWindow();
    SKTDocument *doc = window->document();
    QImage picture(487, 487, QImage::Format_ARGB32);
    // The picture is opaque right up to its corners and as large as the stock's canvas. Any
    // transparent corner found in the thumbnail was therefore cut out when the thumbnail was made.
    picture.fill(Qt::blue);
    ASSERT_TRUE(PageThumbnails(*doc).saveCustomScreenshot(picture));
    const PageWorkFolder work(doc->tempSavePathLocal(), doc->pageName(), doc->pageFileExtension());
    // The normal and the double-size file are both checked. The centre can be compared exactly,
    // since scaling a picture of one colour leaves that colour as it is.
    for (const QString &file : {work.thumbnail(), work.thumbnail2x()}) {
        const QImage thumb(file);
        ASSERT_FALSE(thumb.isNull()) << file.toStdString();
        EXPECT_EQ(thumb.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(thumb.pixelColor(thumb.width() - 1, thumb.height() - 1).alpha(), 0);
        EXPECT_EQ(thumb.pixelColor(thumb.width() / 2, thumb.height() / 2), QColor(Qt::blue));
    }
}

TEST_F(PrintTemplatesTest, RotateCanvasTurnsBusinessCards)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    EditionSettings &e = EditionSettings::shared();
    // The window's answer to the View menu's "Rotate Canvas" item.
    QAction *rotate = window->actionForSelector(QStringLiteral("rotateCanvas:"));
    ASSERT_TRUE(rotate);
    // Row 5 turns and turns back.
    e.selectedPrintStock = stockRow(5)->printDescription;
    // The stock's name is set first, then its size goes into the document, and the canvas follows
    // last. The menu item's state is checked after validateActions(), which brings it up to date
    // for this stock.
    window->printStock().resetPrintCanvas(stockRow(5));
    window->sheets().resetCanvasSize();
    window->validateActions();
    EXPECT_TRUE(rotate->isEnabled());
    rotate->trigger();
    // The first turn swaps 1050 x 600 to 600 x 1050 and records 90 degrees; triggering the same
    // action again restores the flat card, so the action works as a switch and does not go on to
    // 180.
    EXPECT_EQ(canvas(), QSizeF(600, 1050));
    EXPECT_EQ(window->document()->printGeometry().printCanvasRotation, 90);
    rotate->trigger();
    EXPECT_EQ(canvas(), QSizeF(1050, 600));
    // Row 7 is portrait stock: setting it upright keeps it turned.
    e.selectedPrintStock = stockRow(7)->printDescription;
    window->printStock().resetPrintCanvas(stockRow(7));
    window->sheets().resetCanvasSize();
    EXPECT_EQ(canvas(), QSizeF(600, 1050));
    // Setting portrait stock upright must leave it at 600 x 1050: were the sides swapped here as
    // for row 5, the card would end up lying flat.
    window->printStock().rotateCanvas0();
    EXPECT_EQ(canvas(), QSizeF(600, 1050));
    // The turn travels with the page.
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    // The comment in the saved HTML is what carries the turn from one session to the next, so the
    // text of the package is searched for it and not the document.
    EXPECT_TRUE(savedText("page1.varudid").contains("<!--ROTATE CANVAS:90-->"));
}

TEST_F(PrintTemplatesTest, BleedAndZoomFromThePrintLayoutSheet)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    EditionSettings &e = EditionSettings::shared();
    // Row 15 through the pop-up: the zoom follows the canvas.
    LabelTemplateHelper avery5160;
    for (const LabelTemplateHelper &t : e.offeredLabelTemplates)
        if (t.templateNumber == QLatin1String("5160"))
            avery5160 = t;
    // Picking the stock in use changes nothing and asks nothing, so a page that is already on 5160
    // is moved to another template first. The first offered template serves for that and so has to
    // be a different one.
    if (pageStock() == avery5160.templateDescription) {
        LabelTemplateHelper other = e.offeredLabelTemplates.first();
        pick(window.get(), TemplateSelection::title(other));
    }
    pick(window.get(), TemplateSelection::title(avery5160));
    EXPECT_EQ(canvas(), QSizeF(1575, 600));
    EXPECT_EQ(window->scrollView()->factorPopUpButton()->currentText(), "40%");
    // The factor is held as a float, and 0.4f widened to double is about 0.400000006. Comparing
    // with double(0.4f) matches that value, while a plain 0.4 would miss by more than
    // EXPECT_DOUBLE_EQ accepts.
    EXPECT_DOUBLE_EQ(window->graphicView()->zoomFactor(), double(0.4f));

    QAction *layout = window->actionForSelector(QStringLiteral("setupPrintLayoutView:"));
    ASSERT_TRUE(layout);
    // The state of menu items is worked out on demand, so it is refreshed for the picked stock
    // before the test looks at it and opens the sheet.
    window->validateActions();
    ASSERT_TRUE(layout->isVisible() && layout->isEnabled());
    layout->trigger();
    QCoreApplication::processEvents();
    QCheckBox *bleed = window->printStock().bleedCheckbox();
    ASSERT_TRUE(bleed);
    apptest::saveShot(bleed->window(), root, QStringLiteral("print-layout-sheet"));
    // The click goes 8 pixels in from the left, where the tick box is drawn, and halfway down. A
    // click on the middle of a wide widget could land beside its label and do nothing.
    QTest::mouseClick(bleed, Qt::LeftButton, {}, QPoint(8, bleed->height() / 2));
    EXPECT_TRUE(window->document()->printGeometry().printBleedFlag);
    // The bleed adds 18 pixels on each side: 1575 + 36 is 1611 and 600 + 36 is 636. The second
    // click takes exactly that off again.
    EXPECT_EQ(canvas(), QSizeF(1611, 636));
    QTest::mouseClick(bleed, Qt::LeftButton, {}, QPoint(8, bleed->height() / 2));
    EXPECT_EQ(canvas(), QSizeF(1575, 600));
    window->cancelFloatWindowControllerSheet();
}

// ------------------------------------------------------------ label template window

TEST_F(PrintTemplatesTest, AStockChangeZoomsItsWindowToTheStocksZoomAndNoOtherWindow)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    classicPackage("page2.varudid", "page2", "Two", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    EditionSettings &e = EditionSettings::shared();
    // Kept to show that the change below sets the zoom of one window and leaves the edition's
    // shared value as it was at the start.
    const float startZoom = e.currentZoomFactor;
    openWindow();
    m_second = std::make_unique<SKTWindowController>();
    m_second->show();
    m_second->setOpenWebsiteFolderPath(site);
    QCoreApplication::processEvents();
    // The other window gets a zoom that the stock change would not produce, so that any change
    // reaching it would be seen.
    m_second->scrollView()->updateScale(QStringLiteral("200%"), 2.0f);
    LabelTemplateHelper avery5160;
    for (const LabelTemplateHelper &t : e.offeredLabelTemplates)
        if (t.templateNumber == QLatin1String("5160"))
            avery5160 = t;
    ASSERT_FALSE(avery5160.templateDescription.isEmpty());
    // The page must not be on 5160 when the recorded change starts, otherwise no question would
    // come up and there would be nothing to undo. The zoom to return to is read after this step,
    // not before it.
    if (e.selectedPrintStock == avery5160.templateDescription)
        pick(window.get(), TemplateSelection::title(e.offeredLabelTemplates.first()));
    window->activateWindow();
    const double before = window->graphicView()->zoomFactor();

    // "Change"; "No" to refreshing the other page, which would leave no step.
    Alert::queueResponse(Alert::FirstButton);
    Alert::queueResponse(Alert::SecondButton);
    pick(window.get(), TemplateSelection::title(avery5160));
    // 1575 wide: the stock's zoom is 40 %.
    EXPECT_DOUBLE_EQ(window->graphicView()->zoomFactor(), double(0.4f));
    EXPECT_EQ(window->scrollView()->factorPopUpButton()->currentText(), "40%");
    EXPECT_DOUBLE_EQ(m_second->graphicView()->zoomFactor(), 2.0);
    // The edition's start zoom is set once, at start-up.
    EXPECT_FLOAT_EQ(e.currentZoomFactor, startZoom);
    // Going to the other window and back changes no zoom.
    m_second->activateWindow();
    QCoreApplication::processEvents();
    window->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(window->graphicView()->zoomFactor(), double(0.4f));
    EXPECT_DOUBLE_EQ(m_second->graphicView()->zoomFactor(), 2.0);

    // Undoing the change brings the window's zoom back with the stock.
    window->document()->undoManager()->undo();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(window->graphicView()->zoomFactor(), before);
    EXPECT_DOUBLE_EQ(m_second->graphicView()->zoomFactor(), 2.0);
    EXPECT_FLOAT_EQ(e.currentZoomFactor, startZoom);
}

// The chooser of a page chooses for every window showing that page file.
TEST_F(PrintTemplatesTest, LabelTemplateWindowChoosesForEveryWindowOfItsPage)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    classicPackage("page2.varudid", "page2", "Two", Qt::white);
    // A default QLocale takes the locale in force, which is put back at the end of the test. The
    // British one is set before the chooser opens, because the expected start values, A4 and
    // millimetres, follow from the region.
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    m_second = std::make_unique<SKTWindowController>();
    m_second->show();
    m_second->setOpenWebsiteFolderPath(site);
    QCoreApplication::processEvents();
    // Brings the second window to the page the first one shows. The file paths are compared
    // afterwards, since the whole test depends on both windows having the same page open.
    for (ZibNSButton *t : m_second->pageTiles())
        if (t->pageName() == openPage())
            click(t);
    ASSERT_EQ(m_second->document()->fileURL(), window->document()->fileURL());

    QAction *item = window->currentToolbar()->findChild<QAction *>(QStringLiteral("selectTemplateToolbarItem"));
    ASSERT_TRUE(item);
    // The toolbar creates a button of its own for the action. Clicking that button goes the way a
    // user does, where triggering the action would skip the widget.
    QWidget *button = window->currentToolbar()->widgetForAction(item);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The chooser is looked up through the document it serves, and the shared pointer keeps it
    // alive to the end of the test, so its visibility can still be asked after Select has closed
    // it.
    const std::shared_ptr<LabelTemplateSelectionWindowController> chooser =
        DocumentWindowSlots::of(*window->document()).labelTemplateSelectionWindowController();
    ASSERT_TRUE(chooser && chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), "Select label template");
    EXPECT_EQ(chooser->paperSizePopupButton->currentText(), "A4");
    EXPECT_EQ(chooser->measurementPopupButton->currentText(), "MM");
    const auto &rows = chooser->filteredLabelTemplates();
    ASSERT_FALSE(rows.isEmpty());
    // The list runs from few labels per sheet to many, and sheets with equal counts may follow
    // each other, hence less than or equal.
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows.at(i - 1)->labelsPerSheet(), rows.at(i)->labelsPerSheet());
    apptest::saveShot(chooser.get(), root, QStringLiteral("label-template-window"));

    // Browsing changes nothing outside the window.
    const QSize pageCanvas = window->printStock().pageCanvasSize();
    const PrintGeometry geometry = window->document()->printGeometry();
    const QString stock = pageStock();
    int target = 0;
    // Looks for a listed stock other than the page's own, so that Select really changes something.
    // At least one such row has to be there for the loop to end.
    while (rows.at(target)->printDescription == stock)
        ++target;
    QTableView *table = chooser->tableView;
    // Item views receive their mouse events on the viewport, and visualRect() gives the row's
    // rectangle in the viewport's coordinates, so the click is sent there and not to the table
    // itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(target, 0)).center());
    // A click on a row changes the chooser's own choice and its preview, with one tile for each
    // label on the sheet. The checks after it show that the page's canvas, sheet width and stock
    // stay as they were until Select is pressed.
    EXPECT_EQ(chooser->localPrintTypeString(), rows.at(target)->printDescription);
    EXPECT_EQ(chooser->previewTiles().size(), rows.at(target)->labelsPerSheet());
    // The A4 sheet preview covers neither the compatible labels nor Select.
    const QRect preview = chooser->layoutPreview->geometry();
    EXPECT_FALSE(preview.intersects(chooser->compatibleLabelsTextView->geometry()));
    EXPECT_FALSE(preview.intersects(chooser->selectLabelTemplateButton->geometry()));
    EXPECT_TRUE(chooser->rect().contains(preview));
    EXPECT_EQ(window->printStock().pageCanvasSize(), pageCanvas);
    EXPECT_EQ(window->document()->printGeometry().printSheetWidthPx, geometry.printSheetWidthPx);
    EXPECT_EQ(pageStock(), stock);

    // Select: both windows of the page apply it (one "Change" each).
    Alert::clearRecorded();
    QTest::mouseClick(chooser->selectLabelTemplateButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(pageStock(), rows.at(target)->printDescription);
    const QSizeF expected(rows.at(target)->canvasWidth, rows.at(target)->canvasHeight);
    // Both windows must show the new canvas and both documents must name the new template, so
    // neither is left with an older idea of the page they share.
    EXPECT_EQ(window->graphicView()->canvasSize(), expected);
    EXPECT_EQ(m_second->graphicView()->canvasSize(), expected);
    EXPECT_EQ(window->document()->labelTemplateHelper().templateDescription, rows.at(target)->printDescription);
    EXPECT_EQ(m_second->document()->labelTemplateHelper().templateDescription, rows.at(target)->printDescription);
    EXPECT_FALSE(chooser->isVisible());
    QLocale::setDefault(previous);
}

// A template chosen in one page's chooser changes that page only: the window
// on another page of the site is neither asked nor changed.
// A template chosen in one page's chooser changes that page only: the window
// on another page of the site is neither asked nor changed. With
// `switchFirst` the chooser's window goes on to page 2 before Select, the
// other window staying on page 1, the page the chooser was opened on.
void PrintTemplatesTest::chooseWhileAnotherWindowShowsAnotherPage(bool switchFirst)
{
    // Two windows start on the same site and one of them chooses a template. The other one's
    // stock, canvas and file are recorded beforehand and compared afterwards, so a change that
    // spills over is noticed in the window as well as on disk.
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    classicPackage("page2.varudid", "page2", "Two", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    m_second = std::make_unique<SKTWindowController>();
    m_second->show();
    m_second->setOpenWebsiteFolderPath(site);
    QCoreApplication::processEvents();
    auto tileOf = [](SKTWindowController *w, const QString &name) -> ZibNSButton * {
        for (ZibNSButton *t : w->pageTiles())
            if (t->pageName() == name)
                return t;
        return nullptr;
    };
    // Both windows open on the first page. Without switchFirst the other window moves to page 2
    // here; with it the other window stays and the chooser's own window moves later, after the
    // chooser has opened.
    if (!switchFirst) {
        ZibNSButton *other = tileOf(m_second.get(), QStringLiteral("page2.varudid"));
        ASSERT_TRUE(other);
        click(other);
    }
    ASSERT_EQ(QFileInfo(m_second->document()->fileURL()).fileName(), switchFirst ? "page1.varudid" : "page2.varudid");
    // Taken after the other window has reached its page, since going to another page changes what
    // these three values would be.
    const QString secondStock = m_second->printStock().pageStock();
    const QSizeF secondCanvas = m_second->graphicView()->canvasSize();
    const QByteArray secondFile = testsupport::readFile(m_second->document()->fileURL());

    QWidget *button = window->currentToolbar()->widgetForAction(
        window->currentToolbar()->findChild<QAction *>(QStringLiteral("selectTemplateToolbarItem")));
    ASSERT_TRUE(button);
    click(button);
    const std::shared_ptr<LabelTemplateSelectionWindowController> chooser =
        DocumentWindowSlots::of(*window->document()).labelTemplateSelectionWindowController();
    ASSERT_TRUE(chooser && chooser->isVisible());
    // The chooser stays open while its window goes on to page 2. From here on pageStock() speaks
    // of page 2, and Select has to act on that page.
    if (switchFirst) {
        ZibNSButton *next = tileOf(window.get(), QStringLiteral("page2.varudid"));
        ASSERT_TRUE(next);
        click(next);
        ASSERT_EQ(QFileInfo(window->document()->fileURL()).fileName(), "page2.varudid");
    }
    const auto &rows = chooser->filteredLabelTemplates();
    int target = 0;
    // Rows on the stock of either window are passed over. The picked stock is then new for the
    // chooser's page, and if the other window took it over its stock would visibly differ from the
    // recorded one.
    while (target < rows.size()
           && (rows.at(target)->printDescription == pageStock() || rows.at(target)->printDescription == secondStock))
        ++target;
    ASSERT_LT(target, rows.size());
    QTableView *table = chooser->tableView;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(target, 0)).center());
    // Earlier questions are cleared first, so that the titles compared below come from this choice
    // alone. The answers are queued in the order of the questions, the change and then the other
    // designs.
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // Change
    Alert::queueResponse(Alert::SecondButton); // no refresh of the other designs
    click(chooser->selectLabelTemplateButton);

    EXPECT_EQ(pageStock(), rows.at(target)->printDescription);
    // The change and the question about the other designs, both of the page shown.
    EXPECT_EQ(alertTitles(), QStringList({"Template Selection Changed", "Would you like to refresh all designs?"}));
    EXPECT_EQ(m_second->printStock().pageStock(), secondStock);
    EXPECT_EQ(m_second->graphicView()->canvasSize(), secondCanvas);
    EXPECT_EQ(testsupport::readFile(m_second->document()->fileURL()), secondFile);
}

TEST_F(PrintTemplatesTest, LabelTemplateChosenForOnePageLeavesAnotherWindowsPageAlone)
{
    // The windows are on different pages from before the chooser opens: the chooser's window on
    // page 1 and the other one on page 2.
    chooseWhileAnotherWindowShowsAnotherPage(false);
}

TEST_F(PrintTemplatesTest, LabelTemplateChooserServesThePageItsWindowWentOnTo)
{
    // The other window stays on the page the chooser was opened on. A chooser that kept to that
    // first page would change the wrong window here, which the plain variant can't show.
    chooseWhileAnotherWindowShowsAnotherPage(true);
}

TEST_F(PrintTemplatesTest, LabelTemplateWindowWithoutARowCannotSelect)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    // The chooser is built directly with a list of one letter-size template, whose stock is also
    // passed as the current one. With the American locale it starts on Letter paper, so that row
    // is there and Select is enabled at first.
    LabelTemplateSelectionWindowController chooser(
        {LabelTemplateHelper{"Avery", "5160", "Label - 30 Per Letter Sheet", "na-letter"}},
        QStringLiteral("Label - 30 Per Letter Sheet"), QStringLiteral("en_US"));
    EXPECT_TRUE(chooser.selectLabelTemplateButton->isEnabled());
    // A4 lists nothing here: no row, no Select.
    QString why;
    ASSERT_TRUE(testsupport::chooseComboItem(chooser.paperSizePopupButton, QStringLiteral("A4"), &why)) << why.toStdString();
    EXPECT_EQ(chooser.tableView->model()->rowCount(), 0);
    EXPECT_FALSE(chooser.selectLabelTemplateButton->isEnabled());
    // This chooser is never shown, so isVisible() would be false for its children in any case.
    // isVisibleTo() answers whether the preview would be seen if the chooser were shown, which is
    // what the test needs to know.
    EXPECT_FALSE(chooser.layoutPreview->isVisibleTo(&chooser)) << "a letter sheet is shown under A4";
}

// Changing the paper lists that paper's sheets and previews one of them,
// ready to select: never the sheet of the other paper with Select greyed.
TEST_F(PrintTemplatesTest, LabelTemplateWindowPreviewFollowsThePaper)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Postrel Pro"));
    openWindow();
    // This edition offers no templates of its own, so the chooser is given the full list from the
    // tables. That list has sheets for both papers, which the test needs.
    LabelTemplateSelectionWindowController chooser(DataCentre::readLabelTemplates(),
                                                   QStringLiteral("Label - 30 Per Letter Sheet"), QStringLiteral("en_US"));
    // The chooser has to be on screen, because the test checks isVisible() and compares the size
    // of the preview, and both need a window that has been laid out.
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_EQ(chooser.localPrintTypeString(), QStringLiteral("Label - 30 Per Letter Sheet"));
    const QSizeF letterSheet = chooser.layoutPreview->size();
    // Goes to A4 first and then back to Letter, so the second round also proves that returning
    // finds the stock in use and the same preview size as at the start.
    for (const char *paper : {"A4", "Letter"}) {
        SCOPED_TRACE(paper);
        QString why;
        ASSERT_TRUE(testsupport::chooseComboItem(chooser.paperSizePopupButton, QString::fromLatin1(paper), &why))
            << why.toStdString();
        const auto &rows = chooser.filteredLabelTemplates();
        ASSERT_FALSE(rows.isEmpty());
        // Exactly one row has to be selected after each change of paper. That row, the chooser's
        // chosen stock, the preview's tile count and the enabled Select button all have to speak
        // of the same sheet.
        const QModelIndexList selected = chooser.tableView->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        const std::shared_ptr<LabelHelper> shown = rows.at(selected.first().row());
        EXPECT_EQ(shown->paperSize, QLatin1String(paper) == QLatin1String("A4") ? "A4" : "na-letter");
        EXPECT_EQ(chooser.localPrintTypeString(), shown->printDescription);
        EXPECT_TRUE(chooser.selectLabelTemplateButton->isEnabled());
        EXPECT_TRUE(chooser.layoutPreview->isVisible());
        EXPECT_EQ(int(chooser.previewTiles().size()), shown->labelsPerSheet());
        // An A4 sheet is narrower and taller than a letter sheet.
        if (QLatin1String(paper) == QLatin1String("A4")) {
            EXPECT_LT(chooser.layoutPreview->width(), letterSheet.width());
            EXPECT_GT(chooser.layoutPreview->height(), letterSheet.height());
        } else {
            EXPECT_EQ(shown->printDescription, QStringLiteral("Label - 30 Per Letter Sheet")) << "the stock in use";
            EXPECT_EQ(QSizeF(chooser.layoutPreview->size()), letterSheet);
        }
    }
}

TEST_F(PrintTemplatesTest, TurnedAvery5160TravelsWithThePage)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    classicPackage("page2.varudid", "page2", "Two", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    EditionSettings &e = EditionSettings::shared();
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    LabelTemplateHelper avery5160;
    for (const LabelTemplateHelper &t : e.offeredLabelTemplates)
        if (t.templateNumber == QLatin1String("5160"))
            avery5160 = t;
    ASSERT_EQ(avery5160.templateDescription, "Label - 30 Per Letter Sheet");
    // Moves the page off 5160 first when it starts there, since picking the stock in use asks
    // nothing and the two answers queued next would not be used for it.
    if (pageStock() == avery5160.templateDescription)
        pick(window.get(), TemplateSelection::title(e.offeredLabelTemplates.first()));
    Alert::queueResponse(Alert::FirstButton); // Change
    Alert::queueResponse(Alert::SecondButton); // no refresh of the other page
    pick(window.get(), TemplateSelection::title(avery5160));
    // The turn swaps 1575 x 600 to 600 x 1575. It is saved explicitly afterwards, because leaving
    // page 1 and returning has to find it in the page and not in the window.
    window->actionForSelector(QStringLiteral("rotateCanvas:"))->trigger();
    EXPECT_EQ(canvas(), QSizeF(600, 1575));
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    // Another page upright in between, then back.
    click(tile("page2.varudid"));
    ASSERT_EQ(openPage(), "page2.varudid");
    click(tile("page1.varudid"));
    ASSERT_EQ(openPage(), "page1.varudid");
    EXPECT_EQ(window->document()->labelTemplateHelper().templateNumber, "5160");
    EXPECT_EQ(pageStock(), "Label - 30 Per Letter Sheet");
    EXPECT_EQ(canvas(), QSizeF(600, 1575));
    EXPECT_EQ(shownPopup(window.get())->currentText(), TemplateSelection::title(avery5160));
}

// Letter 5160 (600 px per inch) to A4 J8160 (300 px per inch) with a box
// reaching the right edge: the design is refitted and every object lies
// inside the new canvas, the text smaller with it.
TEST_F(PrintTemplatesTest, StockChangeKeepsEveryObjectInsideTheNewCanvas)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    const EditionSettings &e = EditionSettings::shared();
    int letter = -1, a4 = -1;
    for (int i = 0; i < e.offeredLabelTemplates.size(); ++i) {
        const LabelTemplateHelper &t = e.offeredLabelTemplates.at(i);
        // Keeps the first template with each number: once an index is found, the test for a value
        // below 0 fails and the index is left alone. The indexes also serve for the pop-up's
        // items, which come in the order of the offered templates.
        letter = t.templateNumber == QLatin1String("5160") && letter < 0 ? i : letter;
        a4 = t.templateNumber == QLatin1String("J8160") && a4 < 0 ? i : a4;
    }
    ASSERT_GE(letter, 0);
    ASSERT_GE(a4, 0);
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    QStringList items;
    for (int i = 0; i < shownPopup(window.get())->count(); ++i)
        items << shownPopup(window.get())->itemText(i);
    if (pageStock() != e.offeredLabelTemplates.at(letter).templateDescription) {
        Alert::queueResponse(Alert::FirstButton);
        pick(window.get(), items.at(letter));
    }
    ASSERT_EQ(canvas(), QSizeF(1575, 600));
    auto box = std::make_shared<SKTText>();
    box->setTextType(QStringLiteral("Text"));
    box->setTextString(QStringLiteral("Ada Lovelace"));
    box->setFontSize(90);
    // The box runs from 900 to 1575, exactly to the right edge of the old canvas, so without a
    // refit it would lie far outside a canvas 750 wide.
    box->setBounds(QRectF(900, 400, 675, 150));
    window->document()->insertGraphic(box, 0);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // "Change"
    pick(window.get(), items.at(a4));
    ASSERT_FALSE(Alert::recorded().isEmpty());
    const QSizeF now = canvas();
    ASSERT_EQ(now, QSizeF(750, 450));
    for (const SKTGraphicPtr &g : window->document()->graphics())
        EXPECT_TRUE(QRectF(QPointF(0, 0), now).contains(g->bounds()))
            << g->bounds().x() << "," << g->bounds().y() << " " << g->bounds().width() << "x" << g->bounds().height();
    // The right edge has to stay on the edge: 1575 times 750 / 1575 is 750, with one pixel allowed
    // for rounding.
    EXPECT_NEAR(box->bounds().right(), 750, 1.0);
    EXPECT_LT(box->fontSize(), 90);
    // The width shrinks by about 0.48, which would take 90 to about 43. The limits of 30 and 90
    // ask for smaller text that still follows the design, without fixing the exact rounding.
    EXPECT_GT(box->fontSize(), 30);
}

// Letter 5160 to A4 J8160 in the label maker: a circle from the palette
// stays round (the smaller change both ways), and the cells of a 1 x 4
// table take the text box's font factor, none of their text cut, on the
// canvas and in the page saved and read again.
TEST_F(PrintTemplatesTest, StockChangeKeepsOvalsRoundAndScalesTableCellsAsTextBoxes)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QStringLiteral("Pelorin Label Maker"));
    const EditionSettings &e = EditionSettings::shared();
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    // Whatever the page came with is removed, since the objects are later told apart by their kind
    // and text alone.
    while (!window->document()->graphics().isEmpty())
        window->document()->removeGraphicAtIndex(0);
    SKTGraphicList shapes;
    // The first round brings the page to 5160 and builds the design there; the second changes the
    // stock to J8160 and leaves the loop before it would build again. The stock change being
    // tested is therefore the pick of the second round.
    for (const char *number : {"5160", "J8160"}) {
        for (const LabelTemplateHelper &t : e.offeredLabelTemplates)
            if (t.templateNumber == QLatin1String(number) && t.templateDescription != pageStock()) {
                Alert::queueResponse(Alert::FirstButton); // "Change"
                pick(window.get(), TemplateSelection::title(t));
            }
        if (QLatin1String(number) == QLatin1String("J8160"))
            break;
        ASSERT_EQ(canvas(), QSizeF(1575, 600));

        // The palette's circle at half zoom: 200 x 200; its star, polygon
        // and rounded square of equal sides.
        ASSERT_TRUE(window->inserter()->dropPaletteItem(QStringLiteral("zib_circle"), QPointF(40, 40), 0.5));
        for (const char *shape : {"zib_shape_star", "zib_shape_polygon5", "zib_square_rounded"}) {
            // The shapes stand 120 apart, at 300, 420 and 540, as the list grows by one each time.
            // The object just dropped is read from the front of the document's list, and equal
            // sides are asserted so that a later difference must come from the stock change.
            ASSERT_TRUE(window->inserter()->dropPaletteItem(QString::fromLatin1(shape), QPointF(300 + 120 * shapes.size(), 60), 0.5));
            shapes << window->document()->graphics().first();
            ASSERT_EQ(shapes.last()->bounds().width(), shapes.last()->bounds().height()) << shape;
        }
        // A text box and a 1 x 4 table of the same font size.
        auto box = std::make_shared<SKTText>();
        box->setTextType(QStringLiteral("Text"));
        box->setTextString(QStringLiteral("Ada"));
        box->setFontFamily(QStringLiteral("DejaVu Sans"));
        box->setFontSize(40);
        box->setBounds(QRectF(700, 40, 800, 150));
        window->document()->insertGraphic(box, 0);
        std::shared_ptr<SKTTable> table = window->inserter()->addTable_drag(QPointF(40, 320));
        ASSERT_TRUE(table);
        // The four cells take their texts by column, from 0 to 3. The font size is set in the
        // cells and in the table, and the layout is refreshed before the test asks for cut cells,
        // because that question is about the layout.
        ASSERT_EQ(table->cellHelperArray().size(), 4);
        const QStringList texts{QStringLiteral("Ref 7"), QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
        for (const myTextViewPtr &cell : table->cellHelperArray()) {
            cell->setText(texts.at(cell->columnSpot()));
            cell->setFamilyName(QStringLiteral("DejaVu Sans"));
            cell->setFontSize(40);
        }
        table->setFontSize(40);
        table->refreshLayout();
        ASSERT_TRUE(table->cutCells().isEmpty()) << "the fixture's cells do not show their text to begin with";
    }
    std::shared_ptr<SKTText> circle, box;
    std::shared_ptr<SKTTable> table;
    // Palette shapes are text objects too, so the circle is found by elimination: a text object
    // that is not among the remembered shapes and does not say "Ada".
    for (const SKTGraphicPtr &g : window->document()->graphics()) {
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g))
            table = t;
        else if (auto text = std::dynamic_pointer_cast<SKTText>(g); text && !shapes.contains(g))
            (text->textString() == QLatin1String("Ada") ? box : circle) = text;
    }
    ASSERT_TRUE(circle && box && table);
    ASSERT_EQ(canvas(), QSizeF(750, 450));
    apptest::saveShot(window->graphicView(), root, QStringLiteral("stock-shapes-after"));

    // Round before, round after: not 95 x 150.
    EXPECT_NEAR(circle->bounds().width(), circle->bounds().height(), 0.01)
        << circle->bounds().width() << " x " << circle->bounds().height();
    // The width changes by 750 / 1575, about 0.476, and the height by 450 / 600, which is 0.75.
    // The smaller one applies to both sides, so the circle of 200 comes to about 95.2 each way.
    EXPECT_NEAR(circle->bounds().width(), 200 * 750.0 / 1575.0, 1.0);
    // A corner radius of at least half the width keeps the frame a circle. A radius that had not
    // kept up with the frame would leave straight pieces.
    EXPECT_GE(circle->cornerRadius() * 2, circle->bounds().width() - 0.01);

    ASSERT_LT(box->fontSize(), 40);
    EXPECT_FALSE(box->textOverflows());
    // The text box is the yardstick: cells and table have to end with exactly its font size. Each
    // cut cell is reported as a failure of its own with its text, so one run names all of them.
    auto expectCells = [&](const SKTTable &t, const char *when) {
        SCOPED_TRACE(when);
        for (const myTextViewPtr &cell : t.cellHelperArray())
            EXPECT_EQ(cell->fontSize(), box->fontSize()) << cell->text().toStdString();
        EXPECT_EQ(t.fontSize(), box->fontSize());
        for (const SKTTableCellLayout &cut : t.cutCells())
            ADD_FAILURE() << "cut: " << cut.cell->text().toStdString();
    };
    expectCells(*table, "on the canvas");

    // The page as saved and read again.
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    QString error;
    // Reading back replaces the objects in the document. The table pointer from before still
    // refers to the old object, so the table has to be searched for again, while the old text box
    // stays alive through its shared pointer and still supplies the font size to compare with.
    ASSERT_TRUE(PageFileRead(*window->document(), window->pageReadOptions()).refreshDocument(&error)) << error.toStdString();
    std::shared_ptr<SKTTable> reread;
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g))
            reread = t;
    ASSERT_TRUE(reread);
    // Each shape as saved: square within two hundredths.
    int squares = 0;
    // Shapes are recognised by having no text, which leaves out the box that says "Ada". The saved
    // frames may be rounded: at a side of 95, one pixel is a ratio error of about 0.0105, within
    // the 0.02 allowed.
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto text = std::dynamic_pointer_cast<SKTText>(g); text && text->textString().trimmed().isEmpty()) {
            const QRectF r = text->bounds();
            EXPECT_NEAR(r.width() / r.height(), 1.0, 0.02) << r.width() << " x " << r.height() << " "
                                                           << text->bubbleShape().toStdString();
            ++squares;
        }
    EXPECT_EQ(squares, 4) << "the circle, the star, the polygon and the rounded square";
    QStringList cells;
    for (const myTextViewPtr &cell : reread->cellHelperArray())
        cells << cell->text();
    EXPECT_EQ(cells, (QStringList{QStringLiteral("Ref 7"), QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
    expectCells(*reread, "saved and read again");
}

namespace {

// Describes one object of a fixture design. A photo needs only its frame, and the text fields keep
// their defaults; an empty background means that no background colour is set.
struct PlacedObject
{
    bool photo;
    QRectF bounds;
    const char *text = "";
    const char *font = "";
    int size = 0;
    const char *background = "";
};

struct StockChangeCase
{
    const char *edition;
    // The label template window (else the window's template pop-up).
    bool labelWindow;
    std::vector<PlacedObject> objects;
};

// The test library finds this function through the namespace of its argument and uses it to print
// the parameter in messages. Without it the case would be shown as raw bytes.
void PrintTo(const StockChangeCase &c, std::ostream *os)
{
    *os << c.edition;
}

bool overlapping(const QRectF &a, const QRectF &b)
{
    // Rectangles that do not meet have an empty intersection of width 0. The threshold of 0.01
    // keeps frames that merely touch, or overlap by a rounding error, from counting as
    // overlapping.
    const QRectF both = a.intersected(b);
    return both.width() > 0.01 && both.height() > 0.01;
}

} // namespace

class StockChangeLayout : public PrintTemplatesTest, public ::testing::WithParamInterface<StockChangeCase>
{
};

// Letter 30 (2.625 x 1 in at 600 px/in) to A4 21 (2.5 x 1.5 in at 300 px/in)
// as a user changes it: every object lies inside the new canvas in its
// place, nothing that lay apart overlaps, and no text that fitted is
// marked as running over.
TEST_P(StockChangeLayout, LetterThirtyToA4TwentyOneKeepsTheDesign)
{
    const StockChangeCase c = GetParam();
    const QString letter = QStringLiteral("Label - 30 Per Letter Sheet");
    const QString a4 = QStringLiteral("Label - 21 Per A4 Sheet");
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    usePrintEdition(QString::fromLatin1(c.edition));
    EditionSettings &e = EditionSettings::shared();
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    while (!window->document()->graphics().isEmpty())
        window->document()->removeGraphicAtIndex(0);
    // The pop-up road can bring the page to the letter stock first. The label window road does
    // not, and relies on its edition opening there. The two ASSERTs after this hold both roads to
    // the same start.
    if (!c.labelWindow && pageStock() != letter) {
        Alert::queueResponse(Alert::FirstButton);
        for (const LabelTemplateHelper &t : e.offeredLabelTemplates)
            if (t.templateNumber == QLatin1String("5160"))
                pick(window.get(), TemplateSelection::title(t));
    }
    ASSERT_EQ(pageStock(), letter);
    ASSERT_EQ(canvas(), QSizeF(1575, 600));

    QList<SKTGraphicPtr> placed;
    for (const PlacedObject &o : c.objects) {
        SKTGraphicPtr g;
        if (o.photo) {
            g = std::make_shared<SKTImage>();
        } else {
            auto text = std::make_shared<SKTText>();
            text->setTextType(QStringLiteral("Text"));
            text->setTextString(QString::fromUtf8(o.text));
            text->setFontFamily(QString::fromLatin1(o.font));
            text->setFontSize(o.size);
            if (*o.background)
                text->setBackgroundHexColorString(QString::fromLatin1(o.background));
            g = text;
        }
        g->setBounds(o.bounds);
        // Each object goes in at the end, so the document's order matches the case's. The pointers
        // in placed are kept, because the stock change refits these same objects and their frames
        // are compared by index afterwards.
        window->document()->insertGraphic(g, int(window->document()->graphics().size()));
        placed << g;
    }
    QList<QRectF> before;
    QList<bool> overflowedBefore;
    for (const SKTGraphicPtr &g : placed) {
        before << g->bounds();
        auto text = std::dynamic_pointer_cast<SKTText>(g);
        // An object that is not text can't overflow and counts as false. The loop below makes a
        // text that overflows from the start a failure of the fixture, so that overflow after the
        // change can be blamed on the refit.
        overflowedBefore << (text && text->textOverflows());
    }
    for (int i = 0; i < placed.size(); ++i)
        ASSERT_FALSE(overflowedBefore.at(i)) << "the fixture's text " << i << " does not fit to begin with";
    apptest::saveShot(window->graphicView(), root, QStringLiteral("stock-before"));

    Alert::clearRecorded();
    // Queued before either road starts, as both ask the same question. One question is expected in
    // all, which the comparison of the titles further down confirms.
    Alert::queueResponse(Alert::FirstButton); // "Change"
    if (c.labelWindow) {
        window->actionForSelector(QStringLiteral("launchLabelMaker:"))->trigger();
        QCoreApplication::processEvents();
        const std::shared_ptr<LabelTemplateSelectionWindowController> chooser =
            DocumentWindowSlots::of(*window->document()).labelTemplateSelectionWindowController();
        ASSERT_TRUE(chooser && chooser->isVisible());
        QString why;
        // The chooser filters its list by paper, so A4 has to be chosen before the rows are
        // searched. A row of -1 means that the stock is not listed and stops the test before a
        // click on an invalid index.
        ASSERT_TRUE(testsupport::chooseComboItem(chooser->paperSizePopupButton, QStringLiteral("A4"), &why))
            << why.toStdString();
        const auto &rows = chooser->filteredLabelTemplates();
        int row = -1;
        for (int i = 0; i < rows.size(); ++i)
            row = rows.at(i)->printDescription == a4 ? i : row;
        ASSERT_GE(row, 0) << "A4 lists no " << a4.toStdString();
        QTableView *table = chooser->tableView;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
        QTest::mouseClick(chooser->selectLabelTemplateButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    } else {
        for (const LabelTemplateHelper &t : e.offeredLabelTemplates)
            if (t.templateNumber == QLatin1String("J8160"))
                pick(window.get(), TemplateSelection::title(t));
    }
    ASSERT_EQ(alertTitles(), QStringList{QString::fromLatin1(TemplateSelection::kChangedTitle)});
    ASSERT_EQ(pageStock(), a4);
    const QSizeF now = canvas();
    ASSERT_EQ(now, QSizeF(750, 450));
    apptest::saveShot(window->graphicView(), root, QStringLiteral("stock-after"));

    const QRectF page(QPointF(0, 0), now);
    for (int i = 0; i < placed.size(); ++i) {
        const QRectF r = placed.at(i)->bounds();
        SCOPED_TRACE(QStringLiteral("object %1 at %2,%3 %4x%5").arg(i).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                         .toStdString());
        // The page is widened by 0.01 on each side, so that a frame lying on the edge does not
        // fail because of floating-point error.
        EXPECT_TRUE(page.adjusted(-0.01, -0.01, 0.01, 0.01).contains(r));
        // Its place on the label: the same part of the width and the height.
        EXPECT_NEAR(r.center().x() / now.width(), before.at(i).center().x() / 1575.0, 0.01);
        // Positions are compared as parts of the label: a photo centred at 360 of 1575 has to be
        // centred near 171 of 750, and one at 300 of 600 near 225 of 450. The tolerance of 0.01 is
        // 7.5 pixels across and 4.5 down.
        EXPECT_NEAR(r.center().y() / now.height(), before.at(i).center().y() / 600.0, 0.01);
        if (auto text = std::dynamic_pointer_cast<SKTText>(placed.at(i))) {
            EXPECT_FALSE(text->textOverflows()) << text->textString().toStdString() << " at " << text->fontSize();
            // Smaller on paper only as far as the narrower label asks.
            EXPECT_GE(text->fontSize() / 300.0, c.objects.at(i).size / 600.0 * 0.9);
        }
        // Each pair is looked at once. Objects that already overlapped in the original design are
        // passed over, because the refit owes them no gap.
        for (int j = i + 1; j < placed.size(); ++j)
            if (!overlapping(before.at(i), before.at(j))) {
                EXPECT_FALSE(overlapping(r, placed.at(j)->bounds())) << "now over object " << j;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, StockChangeLayout,
    ::testing::Values(
        // The label maker's pop-up: a 1 in photo, the address from 1.17 in.
        StockChangeCase{"Pelorin Label Maker",
                        false,
                        {{true, QRectF(60, 60, 600, 480)},
                         {false, QRectF(702, 60, 840, 480), "Ada Lovelace\n12 Analytical Row\nLondon NW1 4QP",
                          "Helvetica Neue", 60}}},
        // Postrel Pro's Classic starter through the label template window.
        StockChangeCase{"Postrel Pro",
                        true,
                        {{false, QRectF(0, 0, 420, 600), "M", "Vollkorn", 300, "1F3A5F"},
                         {false, QRectF(480, 70, 1040, 170), "Morgan Reyes", "Vollkorn", 96},
                         {false, QRectF(480, 270, 1040, 260), "48 Linden Street\nBrookfield, ST 01234", "Lato", 66}}}),
    [](const ::testing::TestParamInfo<StockChangeCase> &info) {
        // Spaces are not allowed in test names, so they are taken out of the edition's name.
        return QString::fromLatin1(info.param.edition).remove(u' ').toStdString();
    });

namespace {

// Null stock names let the test choose from what the edition offers: its first template, and the
// first one after it whose canvas has another shape. Cases that name their stocks fix both ends of
// the trip.
struct StockRoundTripCase
{
    const char *edition;
    const char *first;  // the stock the design is made on
    const char *second; // the stock changed to and back from
    // The label template window (else the window's template pop-up).
    bool labelWindow = false;
};

// Writing a null character pointer to a stream is undefined, and both stock names may be null, so
// words stand in for them.
void PrintTo(const StockRoundTripCase &c, std::ostream *os)
{
    *os << c.edition << ": " << (c.first ? c.first : "its first stock") << " -> " << (c.second ? c.second : "another")
        << (c.labelWindow ? " in the label template window" : "");
}

// What a stock change may alter of an object, as the saved page has it.
struct SavedLook
{
    // Identifies the object in messages and in the comparison. For a text object it also holds the
    // bubble shape and the first 12 characters of the text, so two objects that have changed
    // places do not pass as equal.
    std::string what;
    QRectF bounds;
    int fontSize = 0;
    double cornerRadius = 0;
    QList<int> cells;
    // Where each cell lies, as the table lays it out.
    QList<QRect> cellRects;
};

// Two saved pages alike: every frame and cell within half a pixel, every
// type size within half a point.
void expectSameLooks(const QList<SavedLook> &was, const QList<SavedLook> &now, const char *what)
{
    SCOPED_TRACE(what);
    // Objects are matched by their position in the list, so equal length has to hold before
    // anything is indexed. The same goes for the cell lists further down.
    ASSERT_EQ(now.size(), was.size());
    auto near = [](double a, double b) { return std::abs(a - b) <= 0.5; };
    for (int i = 0; i < was.size(); ++i) {
        const SavedLook &a = was.at(i), &b = now.at(i);
        SCOPED_TRACE(a.what);
        EXPECT_EQ(b.what, a.what);
        const QRectF r = a.bounds, q = b.bounds;
        EXPECT_TRUE(near(r.x(), q.x()) && near(r.y(), q.y()) && near(r.width(), q.width()) && near(r.height(), q.height()))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " came back as " << q.x() << ","
            << q.y() << " " << q.width() << "x" << q.height();
        // Font sizes are whole numbers, so a tolerance of 0.5 means equal here. The same is true
        // of the cells' sizes and rectangles; only the frames and the corner radius, which have
        // fractions, can really differ by up to half.
        EXPECT_NEAR(b.fontSize, a.fontSize, 0.5);
        EXPECT_NEAR(b.cornerRadius, a.cornerRadius, 0.5);
        ASSERT_EQ(b.cells.size(), a.cells.size());
        for (int k = 0; k < a.cells.size(); ++k)
            EXPECT_NEAR(b.cells.at(k), a.cells.at(k), 0.5) << "cell " << k;
        ASSERT_EQ(b.cellRects.size(), a.cellRects.size());
        for (int k = 0; k < a.cellRects.size(); ++k) {
            const QRect c = a.cellRects.at(k), d = b.cellRects.at(k);
            EXPECT_TRUE(near(c.x(), d.x()) && near(c.y(), d.y()) && near(c.width(), d.width())
                        && near(c.height(), d.height()))
                << "cell " << k << " at " << c.x() << "," << c.y() << " " << c.width() << "x" << c.height()
                << " came back at " << d.x() << "," << d.y() << " " << d.width() << "x" << d.height();
        }
    }
}

} // namespace

class StockRoundTrip : public PrintTemplatesTest, public ::testing::WithParamInterface<StockRoundTripCase>
{
protected:
    // `otherPages`: the answer to the question whether the project's other
    // pages get the stock too, where the pop-up asks it of this one page.
    void pickStock(const QString &description, int otherPages = Alert::FirstButton)
    {
        // Both roads to a new stock end here, so the tests below don't need to know which one a
        // case uses. The label window road does not use otherPages.
        if (GetParam().labelWindow) {
            chooseInLabelWindow(description);
            return;
        }
        for (const LabelTemplateHelper &t : EditionSettings::shared().offeredLabelTemplates)
            if (t.templateDescription == description) {
                Alert::queueResponse(Alert::FirstButton); // "Change"
                // The question about the other pages follows the one about the change, so its
                // answer is queued second, and only for a pop-up whose step after a change
                // refreshes all pages or tabs.
                const auto member = TemplateSelection::memberForPopup(shownPopup(window.get())->objectName());
                if (member && (member->after == TemplateSelection::AfterChange::RefreshAllPages
                               || member->after == TemplateSelection::AfterChange::RefreshTabs))
                    Alert::queueResponse(otherPages);
                pick(window.get(), TemplateSelection::title(t));
                return;
            }
        // Reached when no offered template has the description, since the loop returns after its
        // first match. This ends the helper only, so the callers check the page's stock themselves
        // afterwards.
        FAIL() << "the pop-up offers no " << description.toStdString();
    }

    // The stock's row in the label template window, on its paper, and "Select".
    void chooseInLabelWindow(const QString &description)
    {
        window->actionForSelector(QStringLiteral("launchLabelMaker:"))->trigger();
        QCoreApplication::processEvents();
        const std::shared_ptr<LabelTemplateSelectionWindowController> chooser =
            DocumentWindowSlots::of(*window->document()).labelTemplateSelectionWindowController();
        ASSERT_TRUE(chooser && chooser->isVisible());
        QString why;
        // The list shows one paper at a time, so the paper is derived from the stock's name first:
        // a name that contains "A4" is looked for under A4, any other under Letter.
        ASSERT_TRUE(testsupport::chooseComboItem(chooser->paperSizePopupButton,
                                                 description.contains(QLatin1String("A4")) ? QStringLiteral("A4")
                                                                                            : QStringLiteral("Letter"),
                                                 &why))
            << why.toStdString();
        const auto &rows = chooser->filteredLabelTemplates();
        int row = -1;
        // Once a row has been found, row < 0 is false and the index stays, so the first match is
        // the one clicked. If nothing matches, row is still -1 and the ASSERT stops before the
        // click.
        for (int i = 0; i < rows.size(); ++i)
            row = row < 0 && rows.at(i)->printDescription == description ? i : row;
        ASSERT_GE(row, 0) << "the window lists no " << description.toStdString();
        Alert::queueResponse(Alert::FirstButton); // "Change"
        QTableView *table = chooser->tableView;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
        QTest::mouseClick(chooser->selectLabelTemplateButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The page saved and read again, object by object.
    QList<SavedLook> saved()
    {
        // Saves the page and reads it back into the same document, so the result shows what the
        // file holds. Calling this has effects: the document's objects are replaced, so pointers
        // taken before are out of date, and steps that could be undone are gone. The checks are
        // EXPECTs because the function returns a value.
        EXPECT_TRUE(window->pageSave().askPageToSaveItself());
        QString error;
        EXPECT_TRUE(PageFileRead(*window->document(), window->pageReadOptions()).refreshDocument(&error))
            << error.toStdString();
        QList<SavedLook> looks;
        for (const SKTGraphicPtr &g : window->document()->graphics()) {
            // typeid is applied to the object and not to the pointer, so it gives the actual kind
            // of the graphic, which separates photos, texts, lines and tables in the comparison.
            SavedLook look{typeid(*g).name(), g->bounds(), g->fontSize(), g->cornerRadius(), {}, {}};
            if (auto text = std::dynamic_pointer_cast<SKTText>(g))
                look.what += " " + text->bubbleShape().toStdString() + " " + text->textString().left(12).toStdString();
            if (auto table = std::dynamic_pointer_cast<SKTTable>(g)) {
                for (const myTextViewPtr &cell : table->cellHelperArray())
                    look.cells << cell->fontSize();
                // As the canvas draws it.
                for (const SKTTableCellLayout &cell : table->layoutCells().cells)
                    look.cellRects << cell.rect;
            }
            looks << look;
        }
        return looks;
    }

    // The window on the case's first stock, and the stock of another shape
    // it changes to.
    void openOnFirstStock(QString *first, QString *second)
    {
        const StockRoundTripCase c = GetParam();
        classicPackage("page1.varudid", "page1", "One", Qt::white);
        usePrintEdition(QString::fromLatin1(c.edition));
        openWindow();
        ASSERT_EQ(openPage(), "page1.varudid");
        while (!window->document()->graphics().isEmpty())
            window->document()->removeGraphicAtIndex(0);
        // Without named stocks: the edition's first template, and the first
        // after it on a canvas of another shape.
        const QList<LabelTemplateHelper> &offered = EditionSettings::shared().offeredLabelTemplates;
        ASSERT_FALSE(offered.isEmpty());
        *first = c.first ? QString::fromUtf8(c.first) : offered.first().templateDescription;
        *second = c.second ? QString::fromUtf8(c.second) : QString();
        // Looks for the first template whose width-to-height ratio differs by more than 0.05: a
        // canvas of 1050 x 600 has 1.75 and one of 1575 x 600 has 2.625, which is enough. Once
        // second is filled, or when the case names it, the remaining rounds change nothing.
        // Templates without a stock in the tables are passed over.
        for (const LabelTemplateHelper &t : offered) {
            const std::shared_ptr<LabelHelper> a = DataCentre::grabLabelHelper(*first);
            const std::shared_ptr<LabelHelper> b = DataCentre::grabLabelHelper(t.templateDescription);
            if (second->isEmpty() && a && b
                && std::abs(double(a->canvasWidth) / a->canvasHeight - double(b->canvasWidth) / b->canvasHeight) > 0.05)
                *second = t.templateDescription;
        }
        ASSERT_FALSE(second->isEmpty()) << "the edition offers no stock of another shape";
        // Picks only if the page is elsewhere, because picking the stock in use raises no question
        // and the answer queued by pickStock() would not be used up.
        if (pageStock() != *first)
            pickStock(*first);
        ASSERT_EQ(pageStock(), *first);
    }

    // Every shape of the palette along the top; a photo, a text box, a line
    // and a table below them. Answers how many objects it placed.
    int makeDesign()
    {
        const QSizeF canvas = this->canvas();
        const QStringList shapes{QStringLiteral("zib_shape_star"),     QStringLiteral("zib_shape_star4"),
                                 QStringLiteral("zib_shape_octagon"),  QStringLiteral("zib_shape_triangle"),
                                 QStringLiteral("zib_shape_polygon6"), QStringLiteral("zib_square"),
                                 QStringLiteral("zib_square_rounded"), QStringLiteral("zib_rectangle"),
                                 QStringLiteral("zib_rectangle_rounded"), QStringLiteral("zib_circle")};
        // Ten shapes share eleven steps, each placed in the middle of its step. On a canvas 1575
        // wide a step is about 143, so the first lands near 72 and the last near 1360, which
        // leaves room at the right edge.
        const double step = canvas.width() / (shapes.size() + 1);
        for (int i = 0; i < shapes.size(); ++i)
            EXPECT_TRUE(window->inserter()->dropPaletteItem(shapes.at(i), QPointF(step * (i + 0.5), canvas.height() * 0.05)))
                << shapes.at(i).toStdString();
        for (const SKTGraphicPtr &g : window->document()->graphics()) {
            // Shapes dropped at their own size would fill a small card.
            const QRectF b = g->bounds();
            // The longer side of each shape becomes 0.8 of a step or a quarter of the height,
            // whichever is less: on 1575 x 600 that is about 114.5 against 150, so 114.5. One
            // factor for both sides keeps the proportions, and the top left corner stays where it
            // was.
            const double side = std::min(step * 0.8, canvas.height() * 0.25);
            const double f = side / std::max(b.width(), b.height());
            g->setBounds(QRectF(b.x(), b.y(), b.width() * f, b.height() * f));
        }
        ImageRequest request;
        request.image = QImage(200, 150, QImage::Format_RGB32);
        request.image.fill(QColor(40, 90, 120));
        request.pixelSize = QSizeF(200, 150);
        // The height is taken from the canvas width too, 0.15 against 0.2, so the frame has the 4
        // to 3 proportions of the 200 x 150 picture on any stock.
        request.frame = QRectF(canvas.width() * 0.05, canvas.height() * 0.4, canvas.width() * 0.2, canvas.width() * 0.15);
        request.point = request.frame.topLeft();
        EXPECT_TRUE(window->inserter()->addImageIntoArray(request));
        auto box = std::make_shared<SKTText>();
        box->setTextType(QStringLiteral("Text"));
        box->setTextString(QStringLiteral("Ada Lovelace"));
        box->setFontFamily(QStringLiteral("DejaVu Sans"));
        // The size follows the tighter of the two directions, so the text fits on tall and on wide
        // stock: 600 / 12 is 50 and 1575 / 14 is 112.5, which gives 50. It never goes below 12,
        // and the check that nothing overflows comes after the box is in the document.
        box->setFontSize(std::max(12, int(std::min(canvas.height() / 12, canvas.width() / 14))));
        box->setBounds(QRectF(canvas.width() * 0.3, canvas.height() * 0.4, canvas.width() * 0.65, canvas.height() * 0.2));
        window->document()->insertGraphic(box, 0);
        EXPECT_FALSE(box->textOverflows());
        EXPECT_TRUE(window->inserter()->addTrueLine(QPointF(canvas.width() * 0.05, canvas.height() * 0.95),
                                                    QPointF(canvas.width() * 0.6, canvas.height() * 0.9),
                                                    QStringLiteral("000000"), QStringLiteral("solid"), 2, false, true,
                                                    -99));
        std::shared_ptr<SKTTable> table =
            window->inserter()->addTable_drag(QPointF(canvas.width() * 0.3, canvas.height() * 0.68));
        EXPECT_TRUE(table);
        if (table) {
            for (const myTextViewPtr &cell : table->cellHelperArray()) {
                cell->setText(QStringLiteral("B%1").arg(cell->columnSpot()));
                cell->setFamilyName(QStringLiteral("DejaVu Sans"));
                // The cells' type follows the canvas height, 600 / 24 giving 25, with 10 as the
                // least. The layout is refreshed once after the loop, so that it takes all the new
                // texts and sizes in.
                cell->setFontSize(std::max(10, int(canvas.height() / 24)));
            }
            table->refreshLayout();
        }
        window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
        // The palette shapes and four more, namely the photo, the text box, the line and the
        // table: 14 in all. The number is what should have been placed, so a drop that failed
        // shows when it is compared with the saved page.
        return int(shapes.size()) + 4;
    }

    // The two stocks, the first one's canvas and the design made on it.
    struct Started
    {
        QString first, second;
        QSizeF canvas;
        QList<SavedLook> design;
    };
    // The window on the first stock and the design made on it, as saved:
    // nothing when that failed.
    std::optional<Started> designOnFirstStock()
    {
        Started s;
        openOnFirstStock(&s.first, &s.second);
        // A failed ASSERT leaves only the function it stands in, so the caller has to ask for it.
        // Without this the design would be made on a page that never reached its stock.
        if (HasFatalFailure())
            return std::nullopt;
        s.canvas = this->canvas();
        makeDesign();
        // The design is recorded after a save and a read, not as it was placed. Later states go
        // through the same step, so rounding done by the file format is on both sides of the
        // comparison.
        s.design = saved();
        return HasFatalFailure() ? std::nullopt : std::optional<Started>(s);
    }

    // The picture the page's tile in the side bar shows now.
    QImage shownThumbnail()
    {
        SKTDocument &d = *window->document();
        // The tile is found by the picture it shows: its path has to be the normal or the
        // double-size thumbnail of the open page. No such tile gives a null image, which callers
        // that need a picture have to check for.
        const PageWorkFolder work(d.tempSavePathLocal(), d.pageName(), d.pageFileExtension());
        for (ZibNSButton *tile : window->pageTiles())
            if (tile && (tile->imagePath() == work.thumbnail() || tile->imagePath() == work.thumbnail2x()))
                return tile->image();
        return QImage();
    }

    // Ctrl+Z or Ctrl+Shift+Z on the canvas, as the user types them.
    void type(Qt::KeyboardModifiers modifiers)
    {
        // Key events reach the canvas only when the window is active and the canvas has the focus,
        // and the stock pop-up or the label window may have taken both. They are restored here
        // before the key is sent.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->graphicView()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(window->graphicView(), Qt::Key_Z, modifiers);
        QCoreApplication::processEvents();
    }
};

// A design with text, a photo, every shape of the palette and a table,
// changed to another stock through the window's pop-up and back: the saved
// page is the one the user had, every frame within a pixel and every type
// size within half a point.
TEST_P(StockRoundTrip, ChangingTheStockAndBackGivesTheDesignBack)
{
    QString first, second;
    openOnFirstStock(&first, &second);
    // openOnFirstStock() can stop at an ASSERT of its own, and the rest would then compare pages
    // on the wrong stock.
    if (HasFatalFailure())
        return;
    const QSizeF canvas = this->canvas();
    const int placed = makeDesign();

    const QList<SavedLook> design = saved();
    std::string listed;
    for (const SavedLook &look : design)
        listed += look.what + "|";
    // The kinds of all the saved objects are listed in the message, so a missing one can be named
    // from the output alone.
    ASSERT_GE(design.size(), placed) << listed;
    pickStock(second);
    ASSERT_EQ(pageStock(), second);
    // Makes sure the canvas really changed. If the first pick did nothing, coming back would be
    // trivial and the comparison below would prove nothing.
    ASSERT_NE(this->canvas(), canvas);
    pickStock(first);
    ASSERT_EQ(this->canvas(), canvas);
    expectSameLooks(design, saved(), "changed and back");
}

// The same change back after the changed page was saved and the program
// started again: the design the page was made with travels in it, so type
// sizes come back as they were, not rounded down twice.
TEST_P(StockRoundTrip, ChangingBackAfterARestartGivesTheDesignBack)
{
    const std::optional<Started> started = designOnFirstStock();
    if (!started)
        return;
    // The names refer to parts of the value inside started and stay valid as long as it does,
    // which is to the end of the test.
    const auto &[first, second, canvas, design] = *started;
    pickStock(second);
    ASSERT_NE(this->canvas(), canvas);
    (void)saved();
    // The page document itself holds them, for a new run that unpacks it.
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    // With -l unzip only lists the entries. The kept designs have to be an entry of the package
    // itself, because a new run has nothing but that file to start from.
    const auto listing = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-l"), window->document()->fileURL()});
    EXPECT_TRUE(QString::fromUtf8(listing.out).contains(QLatin1String("stockDesigns.json"))) << listing.out.toStdString();
    // What the page keeps comes back from its file alone.
    window->document()->setKeptStockDesigns(QByteArray());
    // The kept designs have just been emptied in memory, so the read below has to bring them back
    // from the file. If they were left in place, the return to the first stock could succeed with
    // the copy still held and hide a page that did not save them.
    QString error;
    ASSERT_TRUE(PageFileRead(*window->document(), window->pageReadOptions()).refreshDocument(&error))
        << error.toStdString();
    ASSERT_EQ(pageStock(), second);
    pickStock(first);
    ASSERT_EQ(this->canvas(), canvas);
    expectSameLooks(design, saved(), "changed, saved, opened in a new run and back");
}

// The same design, a stock change and Ctrl+Z: the saved page is the one
// before the change, on its stock and canvas; Ctrl+Shift+Z gives the
// changed one again. One step, named for the change.
TEST_P(StockRoundTrip, UndoTakesTheWholeChangeBackAndRedoMakesItAgain)
{
    const std::optional<Started> started = designOnFirstStock();
    if (!started)
        return;
    const auto &[first, second, canvas, design] = *started;
    // A first change and return records how the changed page looks when saved, for the comparison
    // after redo. saved() reads the page again and so leaves no step to undo, which is why the
    // change that is to be undone is made separately below.
    pickStock(second);
    const QSizeF changedCanvas = this->canvas();
    const QList<SavedLook> changed = saved();
    pickStock(first);
    ASSERT_EQ(this->canvas(), canvas);
    const QImage firstThumbnail = shownThumbnail();
    ASSERT_FALSE(firstThumbnail.isNull());

    // Pages refreshed along with this one are read again, which leaves no
    // step to undo: the user keeps the change to this page alone.
    pickStock(second, Alert::SecondButton);
    const QImage changedThumbnail = shownThumbnail();
    // The two stocks have to give thumbnails of different size, since the checks after undo and
    // redo tell the pages apart by that size alone.
    ASSERT_NE(changedThumbnail.size(), firstThumbnail.size());
    UndoManager *undo = window->document()->undoManager();
    EXPECT_EQ(undo->undoMenuItemTitle(), QStringLiteral("Undo Change Template"));
    // Nothing is saved between the change and the key, so the step is still there. After it,
    // stock, template, canvas and side bar all have to be back together, and the page has to count
    // as edited because its contents moved away from the state before the key.
    type(Qt::ControlModifier);
    // The side bar shows the page as it is again, before any save.
    EXPECT_EQ(shownThumbnail().size(), firstThumbnail.size());
    EXPECT_EQ(pageStock(), first);
    EXPECT_EQ(window->document()->labelTemplateHelper().templateDescription, first);
    EXPECT_EQ(this->canvas(), canvas);
    EXPECT_TRUE(window->document()->isDocumentEdited());
    EXPECT_EQ(undo->redoMenuItemTitle(), QStringLiteral("Redo Change Template"));
    expectSameLooks(design, saved(), "after Ctrl+Z");
    // Asked a second time because saved() has read the page from its file in between: the first
    // check covers the undo in memory, this one what was written.
    EXPECT_EQ(pageStock(), first) << "as the page was saved";
    EXPECT_EQ(this->canvas(), canvas);

    // The change is made again because the save and read above left nothing to redo. Undo and redo
    // then follow each other directly, with no read between them that would drop the step.
    pickStock(second, Alert::SecondButton);
    type(Qt::ControlModifier);
    type(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pageStock(), second);
    EXPECT_EQ(this->canvas(), changedCanvas);
    EXPECT_EQ(shownThumbnail().size(), changedThumbnail.size());
    expectSameLooks(changed, saved(), "after Ctrl+Shift+Z");
    EXPECT_EQ(pageStock(), second) << "as the page was saved";
}

// One edition appears twice with the same stocks, once for each road, so the pop-up and the label
// window are held to the same result. Cases with null names take their stocks from what the
// edition offers.
INSTANTIATE_TEST_SUITE_P(
    Editions, StockRoundTrip,
    ::testing::Values(StockRoundTripCase{"Pelorin Label Maker", "Label - 30 Per Letter Sheet", "Label - 21 Per A4 Sheet"},
                      StockRoundTripCase{"Pelorin Label Maker", "Label - 30 Per Letter Sheet", "Label - 21 Per A4 Sheet", true},
                      StockRoundTripCase{"Tolvane Envelope Designer", "Envelope DL 4.4\" x 8.8\"", "Monarch 3.875\" x 7.5\""},
                      StockRoundTripCase{"Pelorin Rivuz Iruda Zur", nullptr, nullptr},
                      StockRoundTripCase{"Pelorin PDF Author", nullptr, nullptr},
                      StockRoundTripCase{"RI Ruvuzozu Dide Rarovadu", nullptr, nullptr},
                      StockRoundTripCase{"Tolvane dOrov Uvuvozozi", nullptr, nullptr},
                      StockRoundTripCase{"Pelorin Greeting Card Designer",
                                         "Card - Letter Sheet Horizontal Quarter Fold (5.5\" x 4.25\")",
                                         "Card - A5 Sheet Horizontal Quarter Fold (4.15\" x 2.9\")"}),
    [](const ::testing::TestParamInfo<StockRoundTripCase> &info) {
        // Test names have to be unique within a suite. The ending "LabelWindow" separates the two
        // cases that share an edition.
        return QString::fromLatin1(info.param.edition).remove(u' ').toStdString() + (info.param.labelWindow ? "LabelWindow" : "");
    });
