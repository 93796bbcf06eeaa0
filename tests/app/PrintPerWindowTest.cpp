// Print settings belong to the window's page: two windows on different
// stocks each print their own grid to the private CUPS queue, the starting
// spot typed in one window stays out of the other, and a label page read on
// a worker thread while the windows are open leaves both prints alone. The
// business-card sheet chosen on one page stays with that page through the
// listing, a restart and Undo, and the bleed option shows what the canvas
// was sized with. The page of the window behind is drawn, generated and
// filled on its own stock's canvas, and keeps its stock over a restart.
#include "CupsPeer.h"
#include "PdfProbe.h"
#include "PrintAppTestSupport.h"

#include "GeneratorTestInputs.h"

#include "edition/DataCentre.h"
#include "edition/LabelHelper.h"
#include "htmlgen/PageGenerator.h"
#include "insertion/ObjectInserter.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageThumbnails.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/Printer.h"
#include "print/SheetLayout.h"
#include "print/TemplateSelection.h"
#include "widgets/SegmentedControl.h"
#include "window/WindowPrintStock.h"
#include "window/print/PrintCommands.h"
#include "window/print/PrintSettingsWindowController.h"
#include "window/listing/ZibNSButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <thread>

namespace {

enum class StockChoice { TemplatePopup, PaperAndCountControls };

struct PerWindowRoad
{
    const char *edition;
    StockChoice choice;
    // The stocks the two windows are put on.
    const char *firstStock;
    const char *secondStock;
    // Stock of the label page read on a worker thread (null: the edition's
    // pages carry none).
    const char *pooledStock;
};

// `text` without what a test name may not hold.
std::string letterAndDigitsOf(const char *text)
{
    std::string out;
    for (const char *c = text; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            out += *c;
    return out;
}

std::string roadName(const ::testing::TestParamInfo<PerWindowRoad> &info)
{
    return letterAndDigitsOf(info.param.edition);
}

class PrintRoadTest : public apptest::PrintEditionAppTest
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
    void TearDown() override
    {
        Printer::setPanelResponder({});
        PrintEditionAppTest::TearDown();
    }

    // A one-page site in `folder` (page `name`); the page on `stock` when
    // given, turned a quarter when `turned`.
    QString onePageSite(const QString &folder, const QString &stock = {}, bool turned = false,
                        const QString &name = QStringLiteral("1"))
    {
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        const bool readOnly = std::exchange(EditionSettings::shared().readOnlyDocuments, false);
        QDir().mkpath(folder);
        SKTDocument doc;
        sitetest::fillPage(doc, name, QStringLiteral("Page ") + name, QStringLiteral("Text ") + name, 0,
                           QStringLiteral("html"));
        if (!stock.isEmpty()) {
            const auto row = DataCentre::grabLabelHelper(stock);
            EXPECT_TRUE(row) << stock.toStdString();
            doc.setLabelTemplateHelper(LabelTemplateHelper{QStringLiteral("Avery"), QString(), stock,
                                                           row ? row->paperSize : QString()});
        }
        if (turned)
            doc.setCanvasRotationDegrees(90);
        QString error;
        const QString path = folder + u'/' + name + u'.' + ext;
        EXPECT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();
        EditionSettings::shared().readOnlyDocuments = readOnly;
        return path;
    }

    SKTWindowController *openSite(const QString &folder)
    {
        SKTWindowController *w = delegate->launchSelectedWebsite(folder, false);
        if (!w)
            return nullptr;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Clicks the paper and cards-per-sheet controls of the business-card
    // edition that `stock` (one of their four sheets) needs.
    static void chooseCardSheet(SKTWindowController *w, const QString &stock)
    {
        SegmentedControl *paper = w->printStock().paperSizeSegmentedControl();
        SegmentedControl *count = w->printStock().numOfCardsPerSheetSegmentedControl();
        ASSERT_TRUE(paper && count);
        const int paperSegment = stock.contains(QLatin1String("A4")) ? 1 : 0;
        const int countSegment = stock.contains(QLatin1String(" 8 ")) ? 1 : 0;
        if (paper->selectedSegment() != paperSegment)
            QTest::mouseClick(paper->segment(paperSegment), Qt::LeftButton);
        if (count->selectedSegment() != countSegment)
            QTest::mouseClick(count->segment(countSegment), Qt::LeftButton);
    }

    PrintSettingsWindowController *printSettings(SKTWindowController *w)
    {
        PrintCommands::of(*w)->launchPrintSettings();
        return qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
    }

    // Prints the window's sheet from its print settings window; the job's file.
    QString printSheet(SKTWindowController *w)
    {
        testpeer::CupsPeer *cups = testpeer::suitePeer();
        Printer::setPanelResponder([cups](QPrinter &printer) {
            printer.setPrinterName(cups->queue());
            return printer.isValid();
        });
        QSignalSpy finished(PrintCommands::of(*w), &PrintCommands::runFinished);
        const int before = int(cups->jobDocuments().size());
        PrintSettingsWindowController *settings = printSettings(w);
        if (!settings)
            return {};
        QTest::mouseClick(settings->printButton, Qt::LeftButton);
        if (finished.isEmpty() && !finished.wait(testsupport::scaledMs(20000)))
            return {};
        if (!finished.first().at(1).toString().isEmpty()) {
            ADD_FAILURE() << "the print failed: " << finished.first().at(1).toString().toStdString();
            return {};
        }
        return cups->waitForJob(before + 1);
    }

    // The job's first sheet holds the page's design (its text) on every
    // spot of `stock` from row `firstRow` (counted from 0) on, and none
    // before it.
    static void expectGrid(const QString &job, const QString &stock, int firstRow)
    {
        const auto row = DataCentre::grabLabelHelper(stock);
        ASSERT_TRUE(row);
        constexpr int dpi = 72;
        QTemporaryDir dir;
        const QImage raster = testsupport::pdfFirstPage(job, dir, dpi);
        ASSERT_FALSE(raster.isNull());
        if (qEnvironmentVariableIsSet("ZIB_SHOTS"))
            raster.save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/per-window-%1.png").arg(row->labelsPerSheet()));
        const PrintGeometry g = PrintGeometry::forRow(*row, PrintGeometry{});
        const double px = dpi / 72.0;
        auto inked = [&](const QRectF &spot) {
            const QRect r = QRect(qRound(spot.x() * px), qRound(spot.y() * px), qRound(spot.width() * px),
                                  qRound(spot.height() * px)).intersected(raster.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(raster.pixel(x, y)) < 235)
                        return true;
            return false;
        };
        int wrong = 0;
        for (int r = 0; r < g.printRowsPerSheet; ++r)
            for (int col = 0; col < g.printColumnsPerSheet; ++col) {
                const QRectF s = SheetLayout::spotRect(g, r, col);
                if (inked(s) != (r >= firstRow)) {
                    ++wrong;
                    ADD_FAILURE() << stock.toStdString() << ": spot " << r << "," << col
                                  << (r >= firstRow ? " is empty" : " is printed");
                }
            }
        EXPECT_EQ(wrong, 0);
    }

    // The canvas and thumbnail width of a page on `stock`, upright.
    static PrintCanvas canvasOf(const QString &stock)
    {
        const auto row = DataCentre::grabLabelHelper(stock);
        EXPECT_TRUE(row) << stock.toStdString();
        PrintGeometry upright;
        PrintCanvas canvas = row ? DataCentre::printCanvasFor(*row, upright) : PrintCanvas{};
        if (canvas.thumbnailWidth == 0)
            canvas.thumbnailWidth = EditionSettings::shared().thumbnailWidth;
        return canvas;
    }

    // The longer side of the small thumbnail in `folder` of the page `doc`.
    static int thumbnailSide(const SKTDocument &doc, const QString &folder)
    {
        const QImage thumb(PageWorkFolder(folder, doc.pageName(), doc.pageFileExtension()).thumbnail());
        return std::max(thumb.width(), thumb.height());
    }
};

class PrintPerWindowTest : public PrintRoadTest, public ::testing::WithParamInterface<PerWindowRoad>
{
protected:
    // The user puts the window's page on `stock` with the edition's own control.
    void chooseStock(SKTWindowController *w, const QString &stock)
    {
        if (GetParam().choice == StockChoice::PaperAndCountControls) {
            chooseCardSheet(w, stock);
        } else {
            QComboBox *box = nullptr;
            for (QComboBox *b : w->currentToolbar()->findChildren<QComboBox *>())
                if (TemplateSelection::memberForPopup(b->objectName()))
                    box = b;
            ASSERT_TRUE(box) << "no template pop-up on the toolbar";
            QString title;
            for (const LabelTemplateHelper &t : EditionSettings::shared().offeredLabelTemplates)
                if (t.templateDescription == stock && title.isEmpty())
                    title = TemplateSelection::title(t);
            ASSERT_FALSE(title.isEmpty()) << "no template on " << stock.toStdString();
            if (box->currentText() != title) {
                QString why;
                ASSERT_TRUE(testsupport::chooseComboItem(box, title, &why)) << why.toStdString();
            }
            QCoreApplication::processEvents();
        }
        const auto chosen = w->printStock().printStockRow();
        ASSERT_TRUE(chosen);
        ASSERT_EQ(chosen->printDescription, stock);
    }

    // Two one-page sites, each in a window on its road's stock; the second
    // window is in front.
    void openTwoWindows(SKTWindowController **first, SKTWindowController **second)
    {
        onePageSite(root + QStringLiteral("/first"));
        onePageSite(root + QStringLiteral("/second"));
        *first = openSite(root + QStringLiteral("/first"));
        ASSERT_NE(*first, nullptr) << alertTitles().join(u';').toStdString();
        chooseStock(*first, QString::fromLatin1(GetParam().firstStock));
        *second = openSite(root + QStringLiteral("/second"));
        ASSERT_NE(*second, nullptr) << alertTitles().join(u';').toStdString();
        chooseStock(*second, QString::fromLatin1(GetParam().secondStock));
    }
};

} // namespace

TEST_P(PrintPerWindowTest, EachWindowPrintsItsOwnStockAndStartingSpotWhatEverIsReadMeanwhile)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    const PerWindowRoad road = GetParam();
    const QString firstStock = QString::fromLatin1(road.firstStock);
    const QString secondStock = QString::fromLatin1(road.secondStock);
    launchEdition(QString::fromLatin1(road.edition));

    SKTWindowController *first = nullptr, *second = nullptr;
    openTwoWindows(&first, &second);
    if (HasFatalFailure())
        return;

    // The first window's sheets start on its third row.
    PrintSettingsWindowController *settings = printSettings(first);
    ASSERT_TRUE(settings && settings->isVisible());
    settings->startingRowSpotTextField->clear();
    QTest::keyClicks(settings->startingRowSpotTextField, QStringLiteral("3"));
    QTest::mouseClick(settings->saveButton, Qt::LeftButton);
    EXPECT_EQ(first->document()->printGeometry().printStartingRow, 3);
    // The second window's own settings window shows its own first spot.
    PrintSettingsWindowController *secondSettings = printSettings(second);
    ASSERT_TRUE(secondSettings);
    EXPECT_EQ(secondSettings->startingRowSpotTextField->text(), QStringLiteral("1"));
    secondSettings->hide();

    // A label page on a third stock, turned, read off the main thread (as
    // the listing's thumbnails are).
    if (road.pooledStock) {
        const QString page = onePageSite(root + QStringLiteral("/third"), QString::fromLatin1(road.pooledStock), true);
        bool read = false;
        QString stockRead;
        std::thread worker([&] {
            SKTDocument doc;
            read = PageFileRead(doc).readFromURL(page);
            stockRead = doc.printStock();
        });
        worker.join();
        ASSERT_TRUE(read);
        EXPECT_EQ(stockRead, QString::fromLatin1(road.pooledStock));
    }
    for (SKTWindowController *w : {first, second}) {
        const PrintGeometry &g = w->document()->printGeometry();
        const auto row = w->printStock().printStockRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(g.printRowsPerSheet, row->printNumOfRowsPerSheet);
        EXPECT_EQ(g.printColumnsPerSheet, row->printNumOfColumnsPerSheet);
        EXPECT_EQ(g.printCanvasRotation, 0);
    }

    // Printed from the window at the back first, then from the front one.
    const QString firstJob = printSheet(first);
    ASSERT_FALSE(firstJob.isEmpty()) << "no job from the first window";
    expectGrid(firstJob, firstStock, 2);
    const QString secondJob = printSheet(second);
    ASSERT_FALSE(secondJob.isEmpty()) << "no job from the second window";
    expectGrid(secondJob, secondStock, 0);
    second->close();
    first->close();
}

TEST_P(PrintPerWindowTest, ThePageOfTheWindowBehindIsDrawnGeneratedAndFilledOnItsOwnStock)
{
    const PerWindowRoad road = GetParam();
    const QString firstStock = QString::fromLatin1(road.firstStock);
    const QString secondStock = QString::fromLatin1(road.secondStock);
    launchEdition(QString::fromLatin1(road.edition));
    const PrintCanvas own = canvasOf(firstStock);
    const PrintCanvas other = canvasOf(secondStock);
    ASSERT_NE(own.size, other.size);
    ASSERT_NE(own.thumbnailWidth, other.thumbnailWidth);

    SKTWindowController *first = nullptr, *second = nullptr;
    openTwoWindows(&first, &second);
    if (HasFatalFailure())
        return;

    // With the second window in front, the first one's page takes a box
    // sized from its own label and saves its thumbnails at its own width.
    SKTDocument *page = first->document();
    EXPECT_EQ(page->canvasSize(), QSizeF(own.size));
    const SKTGraphicPtr box = first->inserter()->addLabelPlaceholder_drag(QPointF(10, 10));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->bounds(), QRectF(10, 10, int(0.75 * own.size.width()), int(0.6 * own.size.height())));
    QString why;
    ASSERT_TRUE(PageThumbnails(*page).saveScreenshot(&why)) << why.toStdString();
    EXPECT_EQ(thumbnailSide(*page, page->tempSavePathLocal()), own.thumbnailWidth);
    page->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(first->pageSave().askPageToSaveItself());
    const QString path = page->fileURL();
    // The business cards' page files name no stock (the card controls
    // choose it): what follows needs a page that carries its own.
    if (!road.pooledStock) {
        second->close();
        first->close();
        return;
    }

    // Read, drawn, thumbnailed and generated on a worker thread.
    const QString poolFolder = root + QStringLiteral("/pool");
    QDir().mkpath(poolFolder);
    bool read = false, thumbnailed = false;
    QString stockRead, generated, pageName, pageExt;
    QSize drawn;
    std::thread worker([&] {
        SKTDocument doc;
        read = PageFileRead(doc).readFromURL(path);
        stockRead = doc.printStock();
        drawn = PageThumbnails(doc).imageWithSubviews().size();
        doc.setTempSavePathLocal(poolFolder);
        thumbnailed = PageThumbnails(doc).saveScreenshot(&why);
        pageName = doc.pageName();
        pageExt = doc.pageFileExtension();
        generated = PageGenerator::generateSourceCode(doc, pageName, false, false, testsupport::localInputs(false));
    });
    worker.join();
    ASSERT_TRUE(read) << path.toStdString();
    EXPECT_EQ(stockRead, firstStock);
    EXPECT_EQ(drawn, own.size);
    ASSERT_TRUE(thumbnailed) << why.toStdString();
    SKTDocument named;
    named.setPageName(pageName);
    named.setPageFileExtension(pageExt);
    EXPECT_EQ(thumbnailSide(named, poolFolder), own.thumbnailWidth);
    EXPECT_TRUE(generated.contains(QStringLiteral("LABEL_TEMPLATEDESCRIPTION_START==") + firstStock));

    // A restart: each page opens on the stock it was saved on.
    second->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(second->pageSave().askPageToSaveItself());
    second->close();
    first->close();
    QCoreApplication::processEvents();
    launchEdition(QString::fromLatin1(road.edition));
    const struct
    {
        const char *folder;
        QString stock;
        QSize canvas;
    } reopened[] = {{"/first", firstStock, own.size}, {"/second", secondStock, other.size}};
    for (const auto &r : reopened) {
        SCOPED_TRACE(r.folder);
        SKTWindowController *w = openSite(root + QString::fromLatin1(r.folder));
        ASSERT_NE(w, nullptr) << alertTitles().join(u';').toStdString();
        EXPECT_EQ(w->document()->printStock(), r.stock);
        EXPECT_EQ(w->printStock().pageCanvasSize(), r.canvas);
        EXPECT_EQ(w->graphicView()->canvasSize(), QSizeF(r.canvas));
    }
}

// A second window on the same page ("New window for"): a stock chosen in
// one window, and the Undo of it, show in the other too, which draws,
// offers and prints the same page.
TEST_P(PrintPerWindowTest, BothWindowsOfOnePageShowTheStockChosenInEither)
{
    launchEdition(QString::fromLatin1(GetParam().edition));
    onePageSite(root + QStringLiteral("/one"));
    SKTWindowController *w = openSite(root + QStringLiteral("/one"));
    ASSERT_NE(w, nullptr) << alertTitles().join(u';').toStdString();
    SKTWindowController *twin = w->newDocumentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(twin));
    ASSERT_EQ(twin->document(), w->document());
    const QString start = w->printStock().pageStock();
    const QString chosen = QString::fromLatin1(GetParam().secondStock);
    ASSERT_NE(start, chosen);
    auto expectShows = [&](SKTWindowController *window, const char *which, const QString &stock) {
        SCOPED_TRACE(std::string(which) + " window on " + stock.toStdString());
        EXPECT_EQ(window->graphicView()->canvasSize(), QSizeF(canvasOf(stock).size));
        const auto row = window->printStock().printStockRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->printDescription, stock);
        for (QComboBox *box : window->currentToolbar()->findChildren<QComboBox *>()) {
            if (!TemplateSelection::memberForPopup(box->objectName()))
                continue;
            const int shown = box->currentIndex();
            EXPECT_EQ(shown >= 0 ? EditionSettings::shared().offeredLabelTemplates.at(shown).templateDescription
                                 : QString(),
                      stock)
                << box->objectName().toStdString();
        }
    };
    ASSERT_NO_FATAL_FAILURE(chooseStock(twin, chosen));
    expectShows(twin, "chosen in", chosen);
    expectShows(w, "other", chosen);

    // Undo from the first window's keys (of each step: paper and count
    // are one each) gives both windows the start stock back.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->graphicView()->setFocus(Qt::OtherFocusReason);
    for (int steps = 0; steps < 2 && w->document()->undoManager()->canUndo(); ++steps) {
        QTest::keyClick(w->graphicView(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(w->document()->undoManager()->canUndo());
    expectShows(w, "undone in", start);
    expectShows(twin, "other", start);
    twin->close();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, PrintPerWindowTest,
    ::testing::Values(PerWindowRoad{"Pelorin Label Maker", StockChoice::TemplatePopup, "Label - 30 Per Letter Sheet",
                                    "Label - 10 Per Letter Sheet", "Label - 80 Per Letter Sheet"},
                      PerWindowRoad{"Pennoc Ambrel", StockChoice::PaperAndCountControls,
                                    "Business Card - 10 Per Letter Sheet", "Business Card - 8 Per A4 Sheet", nullptr}),
    roadName);

namespace {

constexpr const char *kLetterTen = "Business Card - 10 Per Letter Sheet";
constexpr const char *kLetterEight = "Business Card - 8 Per Letter Sheet";
constexpr const char *kA4Ten = "Business Card - 10 Per A4 Sheet";
constexpr const char *kA4Eight = "Business Card - 8 Per A4 Sheet";

// The business-card edition: the sheet chosen with the paper and
// cards-per-sheet controls belongs to the page it was chosen on.
class CardSheetChoiceTest : public PrintRoadTest
{
protected:
    void SetUp() override
    {
        PrintRoadTest::SetUp();
        launchEdition(QStringLiteral("Pennoc Ambrel"));
    }

    // Two pages, "1" and "2", neither naming a sheet.
    QString twoCardPages(const QString &folder)
    {
        onePageSite(folder, {}, false, QStringLiteral("1"));
        onePageSite(folder, {}, false, QStringLiteral("2"));
        return folder;
    }

    // Clicks the page's tile in the listing.
    static void showPage(SKTWindowController *w, const QString &name)
    {
        ZibNSButton *tile = w->grabZibButtonWithPageName(name + u'.' + EditionSettings::shared().pageDocumentExtension);
        ASSERT_TRUE(tile) << "no tile for page " << name.toStdString();
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(w->document()->fileURL()).completeBaseName() == name; },
                                    testsupport::scaledMs(10000)))
            << "page " << name.toStdString() << " was not shown";
    }

    static void undoKey(SKTWindowController *w, Qt::KeyboardModifiers modifiers)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->graphicView()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->graphicView(), Qt::Key_Z, modifiers);
        QCoreApplication::processEvents();
    }

    // The window shows the page on `stock`: both controls and the canvas;
    // printed when `print`, the job is that sheet, full.
    void expectShownSheet(SKTWindowController *w, const char *stock, bool print)
    {
        const QString description = QString::fromLatin1(stock);
        const auto row = DataCentre::grabLabelHelper(description);
        ASSERT_TRUE(row);
        EXPECT_EQ(w->printStock().paperSizeSegmentedControl()->selectedSegment(),
                  row->paperSize == QLatin1String("A4") ? 1 : 0);
        EXPECT_EQ(w->printStock().numOfCardsPerSheetSegmentedControl()->selectedSegment(),
                  row->labelsPerSheet() == 8 ? 1 : 0);
        EXPECT_EQ(w->graphicView()->canvasSize(), QSizeF(row->canvasWidth, row->canvasHeight));
        if (!print)
            return;
        const QString job = printSheet(w);
        ASSERT_FALSE(job.isEmpty()) << "no job for " << stock;
        const QSizeF paper = Printer::paperPoints(row->paperSize);
        const QSizeF printed = testsupport::pdfPageSize(job);
        EXPECT_NEAR(printed.width(), paper.width(), 1.0);
        EXPECT_NEAR(printed.height(), paper.height(), 1.0);
        expectGrid(job, description, 0);
    }
};

} // namespace

namespace {

// The sheet the second page is put on: another paper and card size, or only
// another count of the same card.
class CardSheetOfSecondPage : public CardSheetChoiceTest, public ::testing::WithParamInterface<const char *>
{
};

std::string cardSheetName(const ::testing::TestParamInfo<const char *> &info)
{
    return letterAndDigitsOf(info.param);
}

} // namespace

TEST_P(CardSheetOfSecondPage, EachPageKeepsItsSheetThroughTheListingAndARestart)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    const char *second = GetParam();
    const QString site = twoCardPages(root + QStringLiteral("/cards"));
    SKTWindowController *w = openSite(site);
    ASSERT_NE(w, nullptr) << alertTitles().join(u';').toStdString();
    showPage(w, QStringLiteral("2"));
    chooseCardSheet(w, QString::fromLatin1(second));
    expectShownSheet(w, second, false);
    showPage(w, QStringLiteral("1"));
    expectShownSheet(w, kLetterTen, true);
    showPage(w, QStringLiteral("2"));
    expectShownSheet(w, second, true);
    w->close();

    launchEdition(QStringLiteral("Pennoc Ambrel"));
    w = openSite(site);
    ASSERT_NE(w, nullptr) << alertTitles().join(u';').toStdString();
    showPage(w, QStringLiteral("2"));
    expectShownSheet(w, second, true);
    showPage(w, QStringLiteral("1"));
    expectShownSheet(w, kLetterTen, false);
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Sheets, CardSheetOfSecondPage, ::testing::Values(kA4Eight, kLetterEight), cardSheetName);

TEST_F(CardSheetChoiceTest, UndoOfTheChoiceGivesThePageItsSheetBack)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    SKTWindowController *w = openSite(twoCardPages(root + QStringLiteral("/cards")));
    ASSERT_NE(w, nullptr) << alertTitles().join(u';').toStdString();
    chooseCardSheet(w, QString::fromLatin1(kA4Ten));
    expectShownSheet(w, kA4Ten, false);
    UndoManager *undo = w->document()->undoManager();
    EXPECT_EQ(undo->undoMenuItemTitle(), QStringLiteral("Undo Change Template"));
    undoKey(w, Qt::ControlModifier);
    expectShownSheet(w, kLetterTen, true);
    undoKey(w, Qt::ControlModifier | Qt::ShiftModifier);
    expectShownSheet(w, kA4Ten, false);
    EXPECT_FALSE(undo->canRedo());
    w->close();
}

namespace {

enum class BleedRoad { PageSwitch, SecondWindow, Restart, UndoOfAStockChange };

std::string bleedRoadName(const ::testing::TestParamInfo<BleedRoad> &info)
{
    switch (info.param) {
    case BleedRoad::PageSwitch: return "PageSwitch";
    case BleedRoad::SecondWindow: return "SecondWindow";
    case BleedRoad::Restart: return "Restart";
    case BleedRoad::UndoOfAStockChange: return "UndoOfAStockChange";
    }
    return {};
}

class CardBleedTest : public CardSheetChoiceTest, public ::testing::WithParamInterface<BleedRoad>
{
protected:
    // The print layout sheet's bleed option, the sheet opened from the menu.
    static QCheckBox *openBleedOption(SKTWindowController *w)
    {
        QAction *layout = w->actionForSelector(QStringLiteral("setupPrintLayoutView:"));
        if (!layout)
            return nullptr;
        w->validateActions();
        if (!layout->isVisible() || !layout->isEnabled())
            return nullptr;
        layout->trigger();
        QCoreApplication::processEvents();
        return w->printStock().bleedCheckbox();
    }
};

} // namespace

// Whatever the road, the bleed option shows whether the canvas shown
// carries the bleed.
TEST_P(CardBleedTest, TheOptionShowsWhatTheCanvasWasSizedWith)
{
    const QString site = twoCardPages(root + QStringLiteral("/cards"));
    SKTWindowController *w = openSite(site);
    ASSERT_NE(w, nullptr) << alertTitles().join(u';').toStdString();
    // One step: the paper alone, which changes the card's size.
    if (GetParam() == BleedRoad::UndoOfAStockChange)
        chooseCardSheet(w, QString::fromLatin1(kA4Ten));
    QCheckBox *bleed = openBleedOption(w);
    ASSERT_TRUE(bleed) << "no print layout sheet";
    ASSERT_FALSE(bleed->isChecked());
    const QSizeF plain = w->graphicView()->canvasSize();
    QTest::mouseClick(bleed, Qt::LeftButton, {}, QPoint(8, bleed->height() / 2));
    ASSERT_EQ(w->graphicView()->canvasSize(), plain + QSizeF(36, 36));
    w->cancelFloatWindowControllerSheet();

    SKTWindowController *shown = w;
    switch (GetParam()) {
    case BleedRoad::PageSwitch:
        showPage(w, QStringLiteral("2"));
        break;
    case BleedRoad::SecondWindow:
        shown = openSite(twoCardPages(root + QStringLiteral("/more")));
        ASSERT_NE(shown, nullptr) << alertTitles().join(u';').toStdString();
        break;
    case BleedRoad::Restart:
        w->close();
        launchEdition(QStringLiteral("Pennoc Ambrel"));
        shown = openSite(site);
        ASSERT_NE(shown, nullptr) << alertTitles().join(u';').toStdString();
        break;
    case BleedRoad::UndoOfAStockChange:
        undoKey(w, Qt::ControlModifier);
        break;
    }
    const auto row = shown->printStock().printStockRow();
    ASSERT_TRUE(row);
    QCheckBox *option = openBleedOption(shown);
    ASSERT_TRUE(option);
    const QSizeF unbled(row->canvasWidth, row->canvasHeight);
    EXPECT_EQ(shown->graphicView()->canvasSize(), option->isChecked() ? unbled + QSizeF(36, 36) : unbled)
        << row->printDescription.toStdString() << (option->isChecked() ? ", bleed shown on" : ", bleed shown off");
    shown->cancelFloatWindowControllerSheet();
}

INSTANTIATE_TEST_SUITE_P(Roads, CardBleedTest,
                         ::testing::Values(BleedRoad::PageSwitch, BleedRoad::SecondWindow, BleedRoad::Restart,
                                           BleedRoad::UndoOfAStockChange),
                         bleedRoadName);
