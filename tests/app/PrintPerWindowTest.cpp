// Print settings belong to the window's page: two windows on different
// stocks each print their own grid to the private CUPS queue, the starting
// spot typed in one window stays out of the other, and a label page read on
// a worker thread while the windows are open leaves both prints alone.
#include "CupsPeer.h"
#include "PdfProbe.h"
#include "PrintAppTestSupport.h"

#include "edition/DataCentre.h"
#include "edition/LabelHelper.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "platform/Printer.h"
#include "print/SheetLayout.h"
#include "print/TemplateSelection.h"
#include "widgets/SegmentedControl.h"
#include "window/WindowPrintStock.h"
#include "window/print/PrintCommands.h"
#include "window/print/PrintSettingsWindowController.h"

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

std::string roadName(const ::testing::TestParamInfo<PerWindowRoad> &info)
{
    std::string out;
    for (const char c : std::string(info.param.edition))
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

class PrintPerWindowTest : public apptest::PrintEditionAppTest, public ::testing::WithParamInterface<PerWindowRoad>
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
    void TearDown() override
    {
        Printer::setPanelResponder({});
        PrintEditionAppTest::TearDown();
    }

    // A one-page site in `folder`; the page on `stock` when given, turned
    // a quarter when `turned`.
    QString onePageSite(const QString &folder, const QString &stock = {}, bool turned = false)
    {
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        const bool readOnly = std::exchange(EditionSettings::shared().readOnlyDocuments, false);
        QDir().mkpath(folder);
        SKTDocument doc;
        sitetest::fillPage(doc, QStringLiteral("1"), QStringLiteral("Page 1"), QStringLiteral("Text 1"), 0,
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
        EXPECT_TRUE(PageFileSave(doc).saveThisPage(folder + QStringLiteral("/1.") + ext, false, &error))
            << error.toStdString();
        EditionSettings::shared().readOnlyDocuments = readOnly;
        return folder + QStringLiteral("/1.") + ext;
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

    // The user puts the window's page on `stock` with the edition's own control.
    void chooseStock(SKTWindowController *w, const QString &stock)
    {
        if (GetParam().choice == StockChoice::PaperAndCountControls) {
            SegmentedControl *paper = w->printStock().paperSizeSegmentedControl();
            SegmentedControl *count = w->printStock().numOfCardsPerSheetSegmentedControl();
            ASSERT_TRUE(paper && count);
            const int paperSegment = stock.contains(QLatin1String("A4")) ? 1 : 0;
            const int countSegment = stock.contains(QLatin1String(" 8 ")) ? 1 : 0;
            if (paper->selectedSegment() != paperSegment)
                QTest::mouseClick(paper->segment(paperSegment), Qt::LeftButton);
            if (count->selectedSegment() != countSegment)
                QTest::mouseClick(count->segment(countSegment), Qt::LeftButton);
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

    onePageSite(root + QStringLiteral("/first"));
    onePageSite(root + QStringLiteral("/second"));
    SKTWindowController *first = openSite(root + QStringLiteral("/first"));
    ASSERT_NE(first, nullptr) << alertTitles().join(u';').toStdString();
    chooseStock(first, firstStock);
    SKTWindowController *second = openSite(root + QStringLiteral("/second"));
    ASSERT_NE(second, nullptr) << alertTitles().join(u';').toStdString();
    chooseStock(second, secondStock);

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

INSTANTIATE_TEST_SUITE_P(
    Roads, PrintPerWindowTest,
    ::testing::Values(PerWindowRoad{"Pelorin Label Maker", StockChoice::TemplatePopup, "Label - 30 Per Letter Sheet",
                                    "Label - 10 Per Letter Sheet", "Label - 80 Per Letter Sheet"},
                      PerWindowRoad{"Pennoc Ambrel", StockChoice::PaperAndCountControls,
                                    "Business Card - 10 Per Letter Sheet", "Business Card - 8 Per A4 Sheet", nullptr}),
    roadName);
