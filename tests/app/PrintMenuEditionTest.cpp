// Every edition that shows File > "Print..." (whichever command the edition
// puts there) or the "Print..." toolbar item: clicked through the window's
// own menu bar or toolbar, the scripted print panel picks the private CUPS
// queue, and the job that arrives has the pages and paper pdfinfo expects.
// The editions without either are listed, each with its reason.
#include "window/WindowPrintStock.h"
#include "CupsPeer.h"
#include "PdfProbe.h"
#include "PrintAppTestSupport.h"

#include "app/MainMenuTable.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionTables.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/Printer.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"
#include "print/SheetLayout.h"
#include "widgets/SegmentedControl.h"
#include "window/EditionChrome.h"
#include "window/print/PrintCommands.h"
#include "window/listing/ZibNSButton.h"
#include "window/print/PrintSettingsWindowController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <iostream>
#include <map>

namespace {

struct PrintRoute
{
    std::string edition;
    bool toolbar = false; // the "Print..." toolbar item, else File > "Print..."
    std::string action;   // the command the edition's item runs
    friend void PrintTo(const PrintRoute &r, std::ostream *os) { *os << r.edition << (r.toolbar ? " toolbar" : " menu"); }
};

// The editions with neither File > "Print..." nor a print item on their
// toolbar, and why: every other edition's print ends in a job below.
const std::map<QString, QString> &editionsThatDoNotPrint()
{
    static const std::map<QString, QString> editions = [] {
        const QString gallery = QStringLiteral("writes gallery pages from a media folder; its menus hide \"Print...\"");
        const QString mail = QStringLiteral("designs e-mails; its menus hide \"Print...\"");
        const QString web = QStringLiteral("designs responsive web pages; its menus hide \"Print...\"");
        const QString viewer = QStringLiteral("a read-only viewer; its menus hide \"Print...\"");
        return std::map<QString, QString>{
            {QStringLiteral("Tessel Photo"), gallery},
            {QStringLiteral("Tessel Video"), gallery},
            {QStringLiteral("Dirvana"), gallery},
            {QStringLiteral("Pelorin Family Tree Maker"), QStringLiteral("designs family trees; its menus hide \"Print...\"")},
            {QStringLiteral("Ossel RED Email Designer"), mail},
            {QStringLiteral("Nimbel Email Templates"), mail},
            {QStringLiteral("Nimbel Web Page Templates"), web},
            {QStringLiteral("Pelorin Responsive Form Designer"), web},
            {QStringLiteral("Ruvanta Viewer"), viewer},
            {QStringLiteral("Vovudad Ori Duruve Doverero Zivadi"), viewer},
        };
    }();
    return editions;
}

// Built from the menu table and the toolbar table when the cases are
// registered: one case per edition and way to print.
std::vector<PrintRoute> printRoutes()
{
    std::vector<PrintRoute> out;
    for (const QString &edition : DataCentre::editionDisplayNames()) {
        MainMenuTable table =
            MainMenuTable::load(QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/menus/mainMenu.json"));
        table.applyEdition(EditionTables::editionForName(edition), true);
        if (const MainMenuTable::Node *node = table.find(QStringLiteral("printPageMenuItem")); node && !node->hidden)
            out.push_back({edition.toStdString(), false, node->action.toStdString()});
        const auto chrome = EditionChrome::choiceForEdition(EditionTables::editionForName(edition));
        if (chrome && EditionChrome::toolbarItems(chrome->toolbar).contains(QStringLiteral("launchPrintSettings:")))
            out.push_back({edition.toStdString(), true, "launchPrintSettings:"});
    }
    return out;
}

std::string routeName(const ::testing::TestParamInfo<PrintRoute> &info)
{
    std::string out;
    for (char c : info.param.edition)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out + (info.param.toolbar ? "Toolbar" : "Menu");
}

// An edition started as the application starts it, with its merged menus.
class EditionWindowTest : public apptest::PrintEditionAppTest
{
protected:
    void startEdition(const QString &edition)
    {
        launchEdition(edition);
    }

    // A site of pages "1" to "4" (what a folding card prints).
    QString cardSite(const QString &folder)
    {
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        const bool readOnly = std::exchange(EditionSettings::shared().readOnlyDocuments, false);
        QDir().mkpath(folder);
        for (int i = 1; i <= 4; ++i) {
            SKTDocument doc;
            sitetest::fillPage(doc, QString::number(i), QStringLiteral("Page %1").arg(i), QStringLiteral("Text %1").arg(i), 0,
                               ext == QLatin1String("drovikforms") ? QStringLiteral("php") : QStringLiteral("html"));
            doc.setPageColor(QColor(200, 40, 40));
            QString error;
            EXPECT_TRUE(PageFileSave(doc).saveThisPage(folder + u'/' + QString::number(i) + u'.' + ext, false, &error)) << error.toStdString();
        }
        EditionSettings::shared().readOnlyDocuments = readOnly;
        return folder;
    }

    // Opens the bar menu holding the item `outlet` with a click and clicks
    // the item; what went wrong, or empty.
    static QString clickFileMenuItem(SKTWindowController *w, const QString &outlet)
    {
        QMenuBar *bar = w->menuBar();
        for (QAction *top : bar->actions()) {
            QMenu *menu = top->menu();
            if (!menu || !top->isVisible())
                continue;
            QAction *item = nullptr;
            for (QAction *a : menu->actions())
                if (a->property("outlet").toString() == outlet && a->isVisible())
                    item = a;
            if (!item)
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            if (!QTest::qWaitForWindowExposed(menu, testsupport::scaledMs(5000)))
                return QStringLiteral("the menu \"%1\" did not open").arg(top->text());
            if (!item->isEnabled()) {
                menu->close();
                return QStringLiteral("\"%1\" is disabled").arg(item->text());
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            return {};
        }
        return QStringLiteral("no visible %1 in the bar").arg(outlet);
    }
};

// One private CUPS server for the suite; the print panel answers with its
// queue and records what was chosen.
class PrintQueueTest : public EditionWindowTest
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
    void TearDown() override
    {
        Printer::setPanelResponder({});
        EditionWindowTest::TearDown();
    }
    void answerPanelWithQueue()
    {
        Printer::setPanelResponder([this](QPrinter &printer) {
            printer.setPrinterName(testpeer::suitePeer()->queue());
            m_chosenPrinter = printer.printerName();
            return printer.isValid();
        });
    }

    QString m_chosenPrinter;
};

class PrintMenuEditionTest : public PrintQueueTest, public ::testing::WithParamInterface<PrintRoute>
{
protected:
    void startEdition() { EditionWindowTest::startEdition(QString::fromStdString(GetParam().edition)); }
};

} // namespace

TEST_P(PrintMenuEditionTest, PrintClickedInTheWindowEndsInTheQueue)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const PrintRoute route = GetParam();
    startEdition();
    SKTWindowController *w = delegate->launchSelectedWebsite(cardSite(root + QStringLiteral("/print/site")), false);
    ASSERT_NE(w, nullptr) << "the site did not open: " << alertTitles().join(u';').toStdString();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    answerPanelWithQueue();
    // Cards print their front and back (an edition without a card stock
    // prints the page, asking nothing); business cards a full sheet.
    if (route.action == "printCard:" && w->printStock().pageStockRow())
        Alert::queueResponse(Alert::FirstButton);
    else if (route.action == "printBusinessCard:")
        Alert::queueResponse(Alert::SecondButton);

    QSignalSpy finished(PrintCommands::of(*w), &PrintCommands::runFinished);
    const int before = int(cups->jobDocuments().size());
    if (route.toolbar) {
        QAction *item = w->findChild<QAction *>(QStringLiteral("printSettingsToolbarItem"));
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
        QToolBar *toolbar = nullptr;
        for (QToolBar *t : w->findChildren<QToolBar *>())
            if (t->isVisible() && t->actions().contains(item))
                toolbar = t;
        ASSERT_TRUE(toolbar) << "the item is on no shown toolbar";
        QTest::mouseClick(toolbar->widgetForAction(item), Qt::LeftButton);
        auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
        ASSERT_TRUE(settings && settings->isVisible());
        // The sheet starts on row 2: the settings reach the print.
        settings->startingRowSpotTextField->clear();
        QTest::keyClicks(settings->startingRowSpotTextField, QStringLiteral("2"));
        QTest::mouseClick(settings->printButton, Qt::LeftButton);
        EXPECT_EQ(w->document()->printGeometry().printStartingRow, 2);
    } else {
        const QString fault = clickFileMenuItem(w, QStringLiteral("printPageMenuItem"));
        ASSERT_TRUE(fault.isEmpty()) << fault.toStdString() << " (stock \""
                                     << EditionSettings::shared().selectedPrintStock.toStdString() << "\")";
    }
    if (finished.isEmpty()) {
        ASSERT_TRUE(finished.wait(testsupport::scaledMs(20000))) << "the print run did not end";
    }
    ASSERT_EQ(finished.first().at(1).toString(), QString()) << "alerts: " << alertTitles().join(u';').toStdString();
    EXPECT_EQ(m_chosenPrinter, cups->queue());
    const QString job = cups->waitForJob(before + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    int pages = 0;
    const QSizeF size = testsupport::pdfPageSize(job, &pages);
    // A manual prints each of the four pages; a card's front and back are
    // two pictures on the card stock's spots; a sheet of one design is one
    // sheet, from the starting spot too.
    if (route.action == "printManual:") {
        EXPECT_EQ(pages, 4);
    } else if (route.action == "printDocument:" || (route.action == "printCard:" && !w->printStock().pageStockRow())) {
        EXPECT_GE(pages, 1);
    } else if (route.action == "printCard:") {
        const auto stock = w->printStock().pageStockRow();
        ASSERT_TRUE(stock && stock->labelsPerSheet() > 0);
        EXPECT_EQ(pages, (2 + stock->labelsPerSheet() - 1) / stock->labelsPerSheet());
    } else {
        EXPECT_EQ(pages, 1);
    }
    // The paper: the page's template paper or US Letter, either way round.
    const auto stock = w->printStock().pageStockRow();
    const QString paperName = !w->document()->labelTemplateHelper().paperSize.isEmpty()
                                  ? w->document()->labelTemplateHelper().paperSize
                                  : stock && !stock->paperSize.isEmpty() ? stock->paperSize : QStringLiteral("na-letter");
    QSizeF paper = Printer::paperPoints(paperName);
    if ((paper.width() > paper.height()) != (size.width() > size.height()))
        paper.transpose();
    EXPECT_NEAR(size.width(), paper.width(), 1.0) << paperName.toStdString();
    EXPECT_NEAR(size.height(), paper.height(), 1.0) << paperName.toStdString();
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Editions, PrintMenuEditionTest, ::testing::ValuesIn(printRoutes()), routeName);

// The walk above covers every edition that prints; the others are exactly
// the listed ones, each named with its reason in the test's output.
TEST(PrintWalk, EveryEditionPrintsOrIsListedWithTheReason)
{
    QSet<QString> printing;
    for (const PrintRoute &route : printRoutes())
        printing.insert(QString::fromStdString(route.edition));
    for (const QString &edition : DataCentre::editionDisplayNames()) {
        const auto listed = editionsThatDoNotPrint().find(edition);
        if (printing.contains(edition)) {
            EXPECT_EQ(listed, editionsThatDoNotPrint().end()) << edition.toStdString() << " prints, yet is listed";
            continue;
        }
        ASSERT_NE(listed, editionsThatDoNotPrint().end()) << edition.toStdString() << " has no way to print and is not listed";
        std::cout << "does not print: " << edition.toStdString() << " (" << listed->second.toStdString() << ")" << std::endl;
        ::testing::Test::RecordProperty(edition.toStdString(), "does not print: " + listed->second.toStdString());
    }
    for (const auto &[edition, reason] : editionsThatDoNotPrint())
        EXPECT_TRUE(DataCentre::editionDisplayNames().contains(edition)) << edition.toStdString() << " is no edition";
}

// After File > "Save As..." the envelope window names the file it now shows,
// also when that file lies outside the site (nothing reopens the page then).
TEST_F(EditionWindowTest, EnvelopeWindowNamesTheFileSavedAs)
{
    startEdition(QStringLiteral("Tolvane Envelope Designer"));
    const QString site = cardSite(root + QStringLiteral("/envelopes"));
    SKTWindowController *w = delegate->launchSelectedWebsite(site, false);
    ASSERT_NE(w, nullptr) << "the site did not open: " << alertTitles().join(u';').toStdString();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QString before = w->windowTitle();
    const QString old = QFileInfo(w->document()->fileURL()).fileName();
    ASSERT_TRUE(before.contains(old)) << before.toStdString();
    QDir().mkpath(root + QStringLiteral("/elsewhere"));
    const QString renamed = root + QStringLiteral("/elsewhere/Renamed.") + EditionSettings::shared().pageDocumentExtension;
    FilePanel::queueAnswer(renamed);
    const QString fault = clickFileMenuItem(w, QStringLiteral("saveAsMenuItem"));
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(renamed); }, testsupport::scaledMs(5000)));
    EXPECT_TRUE(w->windowTitle().contains(QFileInfo(renamed).fileName())) << w->windowTitle().toStdString();
    EXPECT_FALSE(w->windowTitle().contains(old)) << w->windowTitle().toStdString();
    w->close();
}

// A sheet print runs on a worker behind the progress window: Cancel there
// sends nothing, and the next print is the queue's only new job.
TEST_F(PrintQueueTest, SheetPrintRunsOnAWorkerAndCancelSendsNothing)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const QString stock = QStringLiteral("Label - 30 Per Letter Sheet");
    EditionSettings &e = EditionSettings::shared();
    e.selectEdition(QStringLiteral("Postrel Pro"));
    e.labelTemplatePages = true;
    e.selectedPrintStock = stock;
    DataCentre::loadPrintLabels();
    DataCentre::setEditionPrintStock(stock);
    openWindow();
    window->document()->setPageColor(Qt::red);
    answerPanelWithQueue();
    QAction *print = window->actionForSelector(QStringLiteral("printSheetWithSameLabels:"));
    ASSERT_TRUE(print);
    const int before = int(cups->jobDocuments().size());

    QSignalSpy finished(PrintCommands::of(*window), &PrintCommands::runFinished);
    print->trigger();
    // The command returns with the sheet still to draw, Cancel offered.
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(PrintCommands::of(*window)->isRunning());
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    ASSERT_TRUE(progress && progress->isCancellable());
    auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_TRUE(cancel && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(testsupport::scaledMs(20000))) << "the cancelled run did not end";
    EXPECT_EQ(finished.first().at(1).toString(), QStringLiteral("Cancelled."));
    EXPECT_FALSE(PrintCommands::of(*window)->isRunning());

    finished.clear();
    print->trigger();
    ASSERT_TRUE(finished.wait(testsupport::scaledMs(20000))) << "the print run did not end";
    EXPECT_EQ(finished.first().at(1).toString(), QString());
    const QString job = cups->waitForJob(before + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    EXPECT_EQ(int(cups->jobDocuments().size()), before + 1) << "the cancelled sheet reached the queue";
    int pages = 0;
    const QSizeF size = testsupport::pdfPageSize(job, &pages);
    EXPECT_EQ(pages, 1);
    EXPECT_NEAR(size.width(), 612, 1);
    EXPECT_NEAR(size.height(), 792, 1);
}

// Pennoc Ambrel chooses its business-card stock with the toolbar's paper and
// cards-per-sheet controls: each click resizes the canvas to the chosen
// stock's card, and the sheet printed from the toolbar's "Print..." lies on that
// paper with that many cards where the stock has them.
TEST_F(PrintQueueTest, PennocAmbrelPaperAndCardsPerSheetControlsChooseTheCanvasAndThePrintedSheet)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    startEdition(QStringLiteral("Pennoc Ambrel"));
    SKTWindowController *w = delegate->launchSelectedWebsite(cardSite(root + QStringLiteral("/cards/site")), false);
    ASSERT_NE(w, nullptr) << "the site did not open: " << alertTitles().join(u';').toStdString();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    SegmentedControl *paper = w->printStock().paperSizeSegmentedControl();
    SegmentedControl *count = w->printStock().numOfCardsPerSheetSegmentedControl();
    ASSERT_TRUE(paper && count) << "no paper or cards-per-sheet control";
    ASSERT_TRUE(paper->isVisible() && count->isVisible());
    EXPECT_EQ(paper->selectedSegment(), 0);
    EXPECT_EQ(count->selectedSegment(), 0);
    // The card: red all over.
    auto card = std::make_shared<SKTText>();
    card->setTextString(QString());
    card->setBounds(QRectF(QPointF(0, 0), w->graphicView()->canvasSize()));
    card->setBackgroundHexColorString(QStringLiteral("D02020"));
    w->document()->insertGraphic(card, 0);
    answerPanelWithQueue();

    struct Case
    {
        int paperSegment, countSegment;
        const char *stock;
        const char *paperName;
        int cards;
    };
    const Case cases[] = {
        {1, 0, "Business Card - 10 Per A4 Sheet", "A4", 10},
        {1, 1, "Business Card - 8 Per A4 Sheet", "A4", 8},
        {0, 1, "Business Card - 8 Per Letter Sheet", "na-letter", 8},
        {0, 0, "Business Card - 10 Per Letter Sheet", "na-letter", 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stock);
        if (paper->selectedSegment() != c.paperSegment)
            QTest::mouseClick(paper->segment(c.paperSegment), Qt::LeftButton);
        if (count->selectedSegment() != c.countSegment)
            QTest::mouseClick(count->segment(c.countSegment), Qt::LeftButton);
        std::shared_ptr<LabelHelper> row;
        for (const auto &r : PrintStockCatalogue::shared())
            if (r->printDescription == QLatin1String(c.stock))
                row = r;
        ASSERT_TRUE(row);
        EXPECT_EQ(w->graphicView()->canvasSize(), QSizeF(row->canvasWidth, row->canvasHeight));

        // The toolbar's "Print..." and its Print button: a full sheet.
        QSignalSpy finished(PrintCommands::of(*w), &PrintCommands::runFinished);
        const int before = int(cups->jobDocuments().size());
        QAction *item = w->findChild<QAction *>(QStringLiteral("printSettingsToolbarItem"));
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
        QTest::mouseClick(w->currentToolbar()->widgetForAction(item), Qt::LeftButton);
        auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
        ASSERT_TRUE(settings && settings->isVisible());
        QTest::mouseClick(settings->printButton, Qt::LeftButton);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(testsupport::scaledMs(20000))) << "the print run did not end";
        }
        ASSERT_EQ(finished.first().at(1).toString(), QString()) << alertTitles().join(u';').toStdString();
        const QString job = cups->waitForJob(before + 1);
        ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
        const QSizeF size = testsupport::pdfPageSize(job);
        const QSizeF expected = Printer::paperPoints(QString::fromLatin1(c.paperName));
        EXPECT_NEAR(size.width(), expected.width(), 1.0);
        EXPECT_NEAR(size.height(), expected.height(), 1.0);

        // Every spot of the stock holds a red card; nothing red lies
        // outside the spots.
        constexpr int dpi = 36;
        QTemporaryDir dir;
        const QImage raster = testsupport::pdfFirstPage(job, dir, dpi);
        ASSERT_FALSE(raster.isNull());
        if (qEnvironmentVariableIsSet("ZIB_SHOTS"))
            raster.save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/pennoc-%1%2.png").arg(c.paperSegment).arg(c.countSegment));
        const PrintGeometry g = PrintGeometry::forRow(*row, PrintGeometry{});
        auto isRed = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; };
        const double px = dpi / 72.0;
        QList<QRect> spots;
        for (int r = 0; r < g.printRowsPerSheet; ++r)
            for (int col = 0; col < g.printColumnsPerSheet; ++col) {
                const QRectF s = SheetLayout::spotRect(g, r, col);
                spots << QRect(qRound(s.x() * px), qRound(s.y() * px), qRound(s.width() * px), qRound(s.height() * px));
            }
        ASSERT_EQ(spots.size(), c.cards);
        for (const QRect &spot : spots)
            EXPECT_TRUE(isRed(raster.pixel(spot.center()))) << "no card at spot " << spot.x() << "," << spot.y();
        int redOutside = 0;
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x)
                if (isRed(raster.pixel(x, y))
                    && std::none_of(spots.begin(), spots.end(), [&](const QRect &s) { return s.adjusted(-2, -2, 2, 2).contains(x, y); }))
                    ++redOutside;
        EXPECT_EQ(redOutside, 0) << "cards outside the stock's spots";
    }
    w->close();
}

// Opening a folding card's site gives its tabs the template of the page it
// opens on: a tab on another template takes it, a tab already on it is not
// written again.
TEST_F(EditionWindowTest, OpeningACardSiteGivesItsTabsTheTemplateOfThePageShown)
{
    startEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    EditionSettings &e = EditionSettings::shared();
    ASSERT_GE(e.offeredLabelTemplates.size(), 2);
    const LabelTemplateHelper card = e.offeredLabelTemplates.at(0);
    const LabelTemplateHelper other = e.offeredLabelTemplates.at(1);
    ASSERT_NE(card.templateDescription, other.templateDescription);
    const QString folder = root + QStringLiteral("/card");
    QDir().mkpath(folder);
    QStringList paths;
    {
        // Pages are written with their template only while a stock is applied.
        const QString kept = std::exchange(e.selectedPrintStock, card.templateDescription);
        for (int i = 1; i <= 4; ++i) {
            SKTDocument doc;
            sitetest::fillPage(doc, QString::number(i), QStringLiteral("Page %1").arg(i), QStringLiteral("Text %1").arg(i), 0,
                               QStringLiteral("html"));
            doc.setLabelTemplateHelper(i == 4 ? other : card);
            paths << folder + u'/' + QString::number(i) + u'.' + e.pageDocumentExtension;
            QString error;
            ASSERT_TRUE(PageFileSave(doc).saveThisPage(paths.last(), false, &error)) << error.toStdString();
        }
        e.selectedPrintStock = kept;
    }
    // An old time on every page: a page written again shows it.
    const QDateTime old(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);
    QList<QByteArray> before;
    for (const QString &path : paths) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        before << f.readAll();
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    SKTWindowController *w = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(w, nullptr) << "the site did not open: " << alertTitles().join(u';').toStdString();
    ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), QFileInfo(paths.first()).fileName());
    QCoreApplication::processEvents();
    // Pages 2 and 3 are on the card's template and were never shown; page 1,
    // the one shown, is saved when the window leaves it, as always.
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(paths.at(i).toStdString());
        EXPECT_EQ(QFileInfo(paths.at(i)).lastModified().toUTC(), old) << "a tab on the card's template was written";
        EXPECT_EQ(testsupport::readFile(paths.at(i)), before.at(i));
    }
    EXPECT_NE(QFileInfo(paths.at(3)).lastModified().toUTC(), old) << "the tab on another template was not refreshed";
    ZibNSButton *fourth = w->grabZibButtonWithPageName(QFileInfo(paths.at(3)).fileName());
    ASSERT_TRUE(fourth && w->launchSelected(fourth));
    EXPECT_EQ(w->document()->labelTemplateHelper().templateDescription, card.templateDescription);
    w->close();
}
