// The road of "Pelorin Label Maker" (en_US): a new site whose first page is
// an Avery 5160 address label, an address typed and a picture dropped on
// it, the sheet started at row 2 from the toolbar's print settings, printed
// to a private CUPS queue and exported as "LabelSheet.PDF": both sheets are
// one US Letter page whose spots, where the catalogue row puts them, show
// the page's thumbnail, the first row left blank. Then the label template
// window moves the page to A4 stock with 21 labels a sheet.
#include "RoadTest.h"
#include "CupsPeer.h"
#include "PdfProbe.h"

#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/Printer.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "window/DocumentWindows.h"
#include "window/WindowPrintStock.h"
#include "window/print/PrintCommands.h"
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "window/print/PrintSettingsWindowController.h"
#include "canvas/SKTTextEditingView.h"

#include <QComboBox>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTableView>
#include <QToolBar>

using namespace e2e;

namespace {

const QString kLetterStock = QStringLiteral("Label - 30 Per Letter Sheet");
const QString kA4Stock = QStringLiteral("Label - 21 Per A4 Sheet");
const QString kAddress = QStringLiteral("Ada Lovelace\n12 Harbour Lane\nPortland, OR 97201");
constexpr int kDpi = 96;
// The most a spot may differ from the thumbnail, in mean grey levels at the
// probe size (measured: under 4, from drawing and scaling alone); the design itself
// differs from blank paper by more, so a blank or misplaced spot fails.
constexpr double kSameSpot = 6.0;

// The spot at (row, column) in points, from the catalogue row's own
// margins, sizes and gaps.
QRectF spotOf(const LabelHelper &stock, int row, int column)
{
    const double x = stock.printSheetLeftMarginInch
                     + column * (stock.printSingleLabelWidthInch + stock.printLabelColumnSpacingInch);
    const double y = stock.printSheetTopMarginInch + row * (stock.printSingleLabelHeightInch + stock.printLabelRowSpacingInch);
    return QRectF(x * 72.0, y * 72.0, stock.printSingleLabelWidthInch * 72.0, stock.printSingleLabelHeightInch * 72.0);
}

// Grey levels of `image` averaged over the cells of a small common grid,
// transparent parts over white paper.
QImage small(const QImage &image, QSize size)
{
    // A "@2x" thumbnail loads with a pixel ratio of 2: drawn pixel for pixel.
    QImage pixels = image;
    pixels.setDevicePixelRatio(1.0);
    QImage flat(pixels.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, pixels);
    QImage out(size, QImage::Format_Grayscale8);
    const int w = flat.width(), h = flat.height();
    for (int cy = 0; cy < size.height(); ++cy) {
        const int y0 = cy * h / size.height(), y1 = qMax(y0 + 1, (cy + 1) * h / size.height());
        for (int cx = 0; cx < size.width(); ++cx) {
            const int x0 = cx * w / size.width(), x1 = qMax(x0 + 1, (cx + 1) * w / size.width());
            qint64 sum = 0;
            for (int y = y0; y < y1; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(flat.constScanLine(y));
                for (int x = x0; x < x1; ++x)
                    sum += qGray(line[x]);
            }
            out.scanLine(cy)[cx] = uchar(sum / ((y1 - y0) * (x1 - x0)));
        }
    }
    return out;
}

// The mean difference of two equally sized grey pictures, 0..255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / double(a.width() * a.height());
}

QImage blankLike(QSize size)
{
    QImage white(size, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    return white;
}

// The sheet `pdf`: one page of `paper` points; each spot from `firstRow` on
// shows `thumbnail`, the rows above are blank paper. The spots that show it.
int expectSheet(const QString &pdf, const LabelHelper &stock, QSizeF paper, int firstRow, const QImage &thumbnail)
{
    int pages = 0;
    const QSizeF size = testsupport::pdfPageSize(pdf, &pages);
    EXPECT_EQ(pages, 1) << pdf.toStdString();
    EXPECT_NEAR(size.width(), paper.width(), 1.0) << pdf.toStdString();
    EXPECT_NEAR(size.height(), paper.height(), 1.0) << pdf.toStdString();
    QTemporaryDir dir;
    const QImage raster = testsupport::pdfFirstPage(pdf, dir, kDpi);
    EXPECT_FALSE(raster.isNull()) << pdf.toStdString();
    if (raster.isNull())
        return 0;
    const QSize probe(64, qMax(8, int(64 * stock.printSingleLabelHeightInch / stock.printSingleLabelWidthInch)));
    const QImage design = small(thumbnail, probe);
    const QImage white = blankLike(probe);
    // The design must tell itself from blank paper for the match to mean anything.
    EXPECT_GT(meanDifference(design, white), kSameSpot) << "the thumbnail is nearly blank";
    int matching = 0;
    for (int row = 0; row < stock.printNumOfRowsPerSheet; ++row)
        for (int column = 0; column < stock.printNumOfColumnsPerSheet; ++column) {
            const QRectF pt = spotOf(stock, row, column);
            const QRect px(qRound(pt.x() * kDpi / 72.0), qRound(pt.y() * kDpi / 72.0), qRound(pt.width() * kDpi / 72.0),
                           qRound(pt.height() * kDpi / 72.0));
            const QImage spot = small(raster.copy(px), probe);
            const double toDesign = meanDifference(spot, design), toBlank = meanDifference(spot, white);
            if (row < firstRow) {
                EXPECT_LT(toBlank, 2.0) << "ink on the blank spot " << row + 1 << "," << column + 1;
            } else {
                EXPECT_LT(toDesign, kSameSpot) << "spot " << row + 1 << "," << column + 1 << " is not the page";
                matching += toDesign < kSameSpot ? 1 : 0;
            }
        }
    return matching;
}

// In the label template window: the paper A4, then the row of kA4Stock
// clicked; what went wrong, or empty.
QString pickA4Stock(LabelTemplateSelectionWindowController &chooser)
{
    QString why;
    if (!testsupport::chooseComboItem(chooser.paperSizePopupButton, QStringLiteral("A4"), &why))
        return why;
    int a4Row = -1;
    for (int i = 0; i < chooser.filteredLabelTemplates().size(); ++i)
        if (chooser.filteredLabelTemplates().at(i)->printDescription == kA4Stock)
            a4Row = i;
    if (a4Row < 0)
        return QStringLiteral("A4 lists no ") + kA4Stock;
    QTableView *table = chooser.tableView;
    Road::click(table->viewport(), table->visualRect(table->model()->index(a4Row, 0)).center());
    return {};
}

} // namespace

class LabelSheetRoad : public RoadTest
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }

    // A selectable box of white "Blue" on blue at `bounds`.
    static std::shared_ptr<SKTText> blueBlock(const QRectF &bounds)
    {
        auto block = std::make_shared<SKTText>();
        block->setTextType(QStringLiteral("Text"));
        block->setSelectable(true);
        block->setTextString(QStringLiteral("Blue"));
        block->setFontFamily(QStringLiteral("DejaVu Sans"));
        block->setFontSize(24);
        block->setTextHexColorString(QStringLiteral("FFFFFF"));
        block->setBounds(bounds);
        block->setBackgroundHexColorString(QStringLiteral("2050C0"));
        return block;
    }

    // Quits, starts `edition` again and opens `site` from the welcome
    // window: its window, or null. `started` looks at the edition before.
    // (`site` is a copy: the window that named it closes first.)
    SKTWindowController *restartInto(const QString &edition, QString site,
                                     const std::function<void()> &started = {})
    {
        quitApplication();
        WelcomeWindowController *welcome = startApplication(edition);
        if (!welcome)
            return nullptr;
        if (started)
            started();
        FilePanel::queueAnswer(site);
        Road::click(welcome->openNewWebsiteButton());
        if (!Road::waitFor([this] { return documentWindow() != nullptr; }, 20000))
            return nullptr;
        SKTWindowController *w = documentWindow();
        return QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }
};

TEST_F(LabelSheetRoad, AnAddressLabelSheetPrintedExportedAndMovedToA4)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previousLocale); });
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("label-sheet"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Pelorin Label Maker"), QStringLiteral("Address Labels"));
    ASSERT_NE(w, nullptr);
    road.shot(w, QStringLiteral("site-opened"));

    // The first page: Avery 5160 on the 30-a-sheet stock, with its address box.
    const LabelTemplateHelper first = w->document()->labelTemplateHelper();
    EXPECT_EQ(first.brand, QStringLiteral("Avery"));
    EXPECT_EQ(first.templateNumber, QStringLiteral("5160"));
    EXPECT_EQ(first.templateDescription, kLetterStock);
    const std::shared_ptr<LabelHelper> letter = DataCentre::grabLabelHelper(kLetterStock);
    ASSERT_TRUE(letter);
    EXPECT_EQ(w->graphicView()->canvasSize(), QSizeF(letter->canvasWidth, letter->canvasHeight));
    std::shared_ptr<SKTText> address;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString() == QLatin1String("Enter address here"))
            address = t;
    ASSERT_TRUE(address) << "the first page shows no \"Enter address here\"";

    // The address typed into the box.
    Road::doubleClick(canvas(w), centreOf(w, *address));
    SKTTextEditingView *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(editing->isVisible());
    Road::type(editing, kAddress);
    road.shot(w, QStringLiteral("address-typed"));
    const QRect view = canvas(w)->rect();
    Road::click(canvas(w), QPoint(view.width() - 5, view.height() - 5));
    EXPECT_EQ(address->textString(), kAddress);

    // A picture dropped from the file manager on the label's right part.
    const QString png = root + QStringLiteral("/Pictures/stamp.png");
    QDir().mkpath(QFileInfo(png).path());
    QImage stamp(260, 260, QImage::Format_RGB32);
    stamp.fill(QColor(20, 40, 150));
    QPainter(&stamp).fillRect(60, 60, 140, 140, QColor(230, 190, 20));
    ASSERT_TRUE(stamp.save(png));
    const QRectF right(letter->canvasWidth * 0.78, letter->canvasHeight * 0.3, 10, 10);
    ASSERT_TRUE(dropFiles(canvas(w), {png}, w->graphicView()->widgetRectFromCanvas(right).center()));
    std::shared_ptr<SKTImage> picture;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto i = std::dynamic_pointer_cast<SKTImage>(g))
            picture = i;
    ASSERT_TRUE(picture) << "the dropped picture is not on the page";
    Road::click(canvas(w), QPoint(view.width() - 5, view.height() - 5));
    road.shot(w, QStringLiteral("picture-dropped"));

    // The toolbar's print settings: start at row 2, column 1, and print.
    QAction *settingsItem = w->currentToolbar()->findChild<QAction *>(QStringLiteral("printSettingsToolbarItem"));
    ASSERT_NE(settingsItem, nullptr);
    ASSERT_TRUE(settingsItem->isVisible() && settingsItem->isEnabled());
    Road::click(w->currentToolbar()->widgetForAction(settingsItem));
    auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000)) << "the print settings window";
    Road::type(settings->startingRowSpotTextField, QStringLiteral("2"));
    Road::type(settings->startingColumnSpotTextField, QStringLiteral("1"));
    road.shot(settings, QStringLiteral("print-settings"));
    // The print panel: the user picks the test printer.
    QString panelPrinter;
    Printer::setPanelResponder([&](QPrinter &printer) {
        printer.setPrinterName(cups->queue());
        panelPrinter = printer.printerName();
        return true;
    });
    QString runOutput, runMessage;
    bool runEnded = false;
    QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, w, [&](const QString &o, const QString &m) {
        runEnded = true;
        runOutput = o;
        runMessage = m;
    });
    const int jobsBefore = int(cups->jobDocuments().size());
    Road::click(settings->printButton);
    ASSERT_TRUE(Road::waitFor([&] { return runEnded; }, 20000)) << "the sheet print did not end";
    EXPECT_TRUE(runMessage.isEmpty()) << runMessage.toStdString();
    EXPECT_EQ(panelPrinter, cups->queue());
    EXPECT_EQ(w->document()->printGeometry().printStartingRow, 2);
    const QString job = cups->waitForJob(jobsBefore + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the test printer";

    // The page's thumbnail, written when the print saved the page.
    ZibNSButton *pageTile = tile(w, QFileInfo(w->document()->fileURL()).fileName());
    ASSERT_NE(pageTile, nullptr);
    const QImage thumbnail(pageTile->imagePath());
    ASSERT_FALSE(thumbnail.isNull()) << pageTile->imagePath().toStdString();
    const QSizeF letterPaper(612, 792);
    EXPECT_EQ(expectSheet(job, *letter, letterPaper, 1, thumbnail), 27) << "the printed sheet";

    // File > Export > "Export Sheet as PDF...", kept under the offered name.
    runEnded = false;
    FilePanel::clearRecorded();
    FilePanel::queueAnswer(root + QStringLiteral("/LabelSheet"));
    choose(w, QStringLiteral("File"), QStringLiteral("Export Sheet as PDF..."));
    ASSERT_TRUE(Road::waitFor([&] { return runEnded; }, 20000)) << "the sheet export did not end";
    EXPECT_TRUE(runMessage.isEmpty()) << runMessage.toStdString();
    ASSERT_FALSE(FilePanel::recorded().isEmpty());
    EXPECT_EQ(FilePanel::recorded().last().suggestedName, QStringLiteral("LabelSheet"));
    const QString exported = root + QStringLiteral("/LabelSheet.PDF");
    ASSERT_EQ(runOutput, exported);
    EXPECT_EQ(expectSheet(exported, *letter, letterPaper, 1, thumbnail), 27) << "the exported sheet";

    // The label template window: A4, "Label - 21 Per A4 Sheet", "Change".
    QAction *templateItem = w->currentToolbar()->findChild<QAction *>(QStringLiteral("selectTemplateToolbarItem"));
    ASSERT_NE(templateItem, nullptr);
    ASSERT_TRUE(templateItem->isVisible() && templateItem->isEnabled());
    Road::click(w->currentToolbar()->widgetForAction(templateItem));
    const std::shared_ptr<LabelTemplateSelectionWindowController> chooser =
        DocumentWindowSlots::of(*w->document()).labelTemplateSelectionWindowController();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(Road::waitFor([&] { return chooser->isVisible(); }, 5000)) << "the label template window";
    EXPECT_EQ(chooser->paperSizePopupButton->currentText(), QStringLiteral("Letter"));
    road.shot(chooser.get(), QStringLiteral("label-templates-letter"));
    const QString picked = pickA4Stock(*chooser);
    ASSERT_TRUE(picked.isEmpty()) << picked.toStdString();
    EXPECT_EQ(chooser->localPrintTypeString(), kA4Stock);
    EXPECT_EQ(chooser->previewTiles().size(), 21);
    road.shot(chooser.get(), QStringLiteral("label-templates-a4"));
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // "Change"
    Road::click(chooser->selectLabelTemplateButton);
    ASSERT_FALSE(Alert::recorded().isEmpty()) << "no question before the change";
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Template Selection Changed"));
    EXPECT_EQ(Alert::recorded().first().buttons.value(0), QStringLiteral("Change"));
    const std::shared_ptr<LabelHelper> a4 = DataCentre::grabLabelHelper(kA4Stock);
    ASSERT_TRUE(a4);
    const QSizeF a4Canvas(a4->canvasWidth, a4->canvasHeight);
    EXPECT_EQ(w->graphicView()->canvasSize(), a4Canvas);
    EXPECT_EQ(w->document()->labelTemplateHelper().templateDescription, kA4Stock);
    road.shot(w, QStringLiteral("a4-canvas"));

    // Quit, start again and open the site: the page opens on the new stock.
    const QString labelPage = QFileInfo(w->document()->fileURL()).fileName();
    const QString site = w->openWebsiteFolder();
    quitApplication();
    WelcomeWindowController *welcome = startApplication(QStringLiteral("Pelorin Label Maker"));
    ASSERT_NE(welcome, nullptr);
    FilePanel::queueAnswer(site);
    Road::click(welcome->openNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }, 20000)) << "the site did not open again";
    w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), labelPage);
    EXPECT_EQ(w->document()->labelTemplateHelper().templateDescription, kA4Stock);
    EXPECT_EQ(w->graphicView()->canvasSize(), a4Canvas);
    bool addressKept = false;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            addressKept = addressKept || t->textString() == kAddress;
    EXPECT_TRUE(addressKept) << "the reopened page lost its address";
    road.shot(w, QStringLiteral("a4-page-reopened"));
    settingsItem = w->currentToolbar()->findChild<QAction *>(QStringLiteral("printSettingsToolbarItem"));
    ASSERT_NE(settingsItem, nullptr);
    runEnded = false;
    QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, w, [&](const QString &o, const QString &m) {
        runEnded = true;
        runOutput = o;
        runMessage = m;
    });

    // A new sheet from the first spot: A4 with 21 spots of the page.
    Road::click(w->currentToolbar()->widgetForAction(settingsItem));
    settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000));
    Road::click(settings->resetButton);
    Road::click(settings->saveButton);
    runEnded = false;
    FilePanel::queueAnswer(root + QStringLiteral("/A4Sheet"));
    choose(w, QStringLiteral("File"), QStringLiteral("Export Sheet as PDF..."));
    ASSERT_TRUE(Road::waitFor([&] { return runEnded; }, 20000)) << "the A4 sheet export did not end";
    ASSERT_EQ(runOutput, root + QStringLiteral("/A4Sheet.PDF")) << runMessage.toStdString();
    const QImage a4Thumbnail(tile(w, labelPage)->imagePath());
    ASSERT_FALSE(a4Thumbnail.isNull());
    EXPECT_EQ(expectSheet(runOutput, *a4, Printer::paperPoints(QStringLiteral("A4")), 0, a4Thumbnail), 21)
        << "the A4 sheet";
    road.shotAll(QStringLiteral("end"));
}

// Postrel Pro changes its stock with Print > "Open in Pelorin Label Maker":
// the page is saved on the chosen stock, opens on it after a restart, and
// its sheet is printed on that stock's paper and spots.
TEST_F(LabelSheetRoad, PostrelProKeepsAChangedStockAcrossARestartAndPrintsOnIt)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("postrel-stock"));
    const QString edition = QStringLiteral("Postrel Pro");
    SKTWindowController *w = makeSite(road, edition, QStringLiteral("Stock"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(EditionSettings::shared().selectedPrintStock, kLetterStock);
    w->document()->insertGraphic(blueBlock(QRectF(QPointF(0, 0), w->graphicView()->canvasSize() / 2)), 0);
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);

    // Print > "Open in Pelorin Label Maker": A4, 21 a sheet, "Change".
    choose(w, QStringLiteral("Print"), QStringLiteral("Open in Pelorin Label Maker"));
    const std::shared_ptr<LabelTemplateSelectionWindowController> chooser =
        DocumentWindowSlots::of(*w->document()).labelTemplateSelectionWindowController();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(Road::waitFor([&] { return chooser->isVisible(); }, 5000)) << "the label template window";
    const QString picked = pickA4Stock(*chooser);
    ASSERT_TRUE(picked.isEmpty()) << picked.toStdString();
    Alert::queueResponse(Alert::FirstButton); // "Change"
    Road::click(chooser->selectLabelTemplateButton);
    const std::shared_ptr<LabelHelper> a4 = DataCentre::grabLabelHelper(kA4Stock);
    ASSERT_TRUE(a4);
    const QSizeF a4Canvas(a4->canvasWidth, a4->canvasHeight);
    ASSERT_EQ(w->graphicView()->canvasSize(), a4Canvas);
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));

    // Quit, start again (the edition starts on its letter stock) and open
    // the site: the page is on A4 again.
    const QString page = QFileInfo(w->document()->fileURL()).fileName();
    w = restartInto(edition, w->openWebsiteFolder(), [] {
        EXPECT_EQ(EditionSettings::shared().selectedPrintStock, kLetterStock);
    });
    ASSERT_NE(w, nullptr) << "the site did not open again";
    ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), page);
    EXPECT_EQ(w->printStock().pageStock(), kA4Stock);
    EXPECT_EQ(w->graphicView()->canvasSize(), a4Canvas);

    // File > "Print Sheet..." to the test printer: A4, 21 spots of the page.
    Printer::setPanelResponder([cups](QPrinter &printer) {
        printer.setPrinterName(cups->queue());
        return true;
    });
    QString runMessage;
    bool runEnded = false;
    QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, w, [&](const QString &, const QString &m) {
        runEnded = true;
        runMessage = m;
    });
    const int jobsBefore = int(cups->jobDocuments().size());
    QAction *settingsItem = w->currentToolbar()->findChild<QAction *>(QStringLiteral("printSettingsToolbarItem"));
    ASSERT_NE(settingsItem, nullptr);
    ASSERT_TRUE(settingsItem->isVisible() && settingsItem->isEnabled());
    Road::click(w->currentToolbar()->widgetForAction(settingsItem));
    auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000)) << "the print settings window";
    Road::click(settings->printButton);
    ASSERT_TRUE(Road::waitFor([&] { return runEnded; }, 20000)) << "the sheet print did not end";
    EXPECT_TRUE(runMessage.isEmpty()) << runMessage.toStdString();
    const QString job = cups->waitForJob(jobsBefore + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the test printer";
    const QImage thumbnail(tile(w, page)->imagePath());
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(expectSheet(job, *a4, Printer::paperPoints(QStringLiteral("A4")), 0, thumbnail), 21) << "the printed sheet";
}

// An edition whose pages carry no print stock (a family tree) prints its
// page on label sheets: the first sheet command asks for the label stock in
// the label template window, the page keeps its canvas, and each spot holds
// the whole page with its proportions. After a restart the next sheet
// command offers the stock chosen before, and "Print Sheet of Different
// Labels..." gives each page of the site a spot of it.
TEST_F(LabelSheetRoad, AnEditionWithoutAPrintStockAsksForTheLabelStockAndKeepsIt)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("stockless-sheet"));
    const QString edition = QStringLiteral("Pelorin Family Tree Maker");
    SKTWindowController *w = makeSite(road, edition, QStringLiteral("Family"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(EditionSettings::shared().selectedPrintStock.isEmpty());
    // The page: one blue block in its corner, much wider than high.
    while (!w->document()->graphics().isEmpty())
        w->document()->removeGraphicAtIndex(0);
    const std::shared_ptr<SKTText> block = blueBlock(QRectF(0, 0, 400, 100));
    w->document()->insertGraphic(block, 0);
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    const QSizeF canvas = w->graphicView()->canvasSize();

    Printer::setPanelResponder([cups](QPrinter &printer) {
        printer.setPrinterName(cups->queue());
        return true;
    });
    QString runMessage;
    bool runEnded = false;
    auto listen = [&](SKTWindowController *window) {
        QObject::connect(PrintCommands::of(*window), &PrintCommands::runFinished, window,
                         [&](const QString &, const QString &m) {
                             runEnded = true;
                             runMessage = m;
                         });
    };
    listen(w);

    // File > "Print Last Sheet...": no sheet yet, so the page's own sheet,
    // on the stock chosen in the window it opens.
    int jobsBefore = int(cups->jobDocuments().size());
    choose(w, QStringLiteral("File"), QStringLiteral("Print Last Sheet..."));
    LabelTemplateSelectionWindowController *chooser = PrintCommands::of(*w)->sheetStockChooser();
    ASSERT_NE(chooser, nullptr) << "no label template window; alerts " << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(Road::waitFor([&] { return chooser->isVisible(); }, 5000)) << "the label template window";
    const QString picked = pickA4Stock(*chooser);
    ASSERT_TRUE(picked.isEmpty()) << picked.toStdString();
    road.shot(chooser, QStringLiteral("sheet-stock"));
    Road::click(chooser->selectLabelTemplateButton);
    ASSERT_TRUE(Road::waitFor([&] { return runEnded; }, 20000)) << "the sheet print did not end";
    EXPECT_TRUE(runMessage.isEmpty()) << runMessage.toStdString();
    EXPECT_EQ(w->graphicView()->canvasSize(), canvas) << "the page took the label's size";
    EXPECT_TRUE(EditionSettings::shared().selectedPrintStock.isEmpty());
    QString job = cups->waitForJob(jobsBefore + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the test printer";

    const std::shared_ptr<LabelHelper> a4 = DataCentre::grabLabelHelper(kA4Stock);
    ASSERT_TRUE(a4);
    const QSizeF a4Paper = Printer::paperPoints(QStringLiteral("A4"));
    int pages = 0;
    QSizeF paper = testsupport::pdfPageSize(job, &pages);
    EXPECT_EQ(pages, 1);
    EXPECT_NEAR(paper.width(), a4Paper.width(), 1.0);
    EXPECT_NEAR(paper.height(), a4Paper.height(), 1.0);
    QTemporaryDir rasterDir;
    QImage raster = testsupport::pdfFirstPage(job, rasterDir, kDpi);
    ASSERT_FALSE(raster.isNull());
    raster.save(road.shotFolder() + QStringLiteral("/printed-same.png"));
    // Every spot shows the block at the page's proportions (stretched to
    // the label's shape it would be about half as wide for its height).
    const double blockRatio = block->bounds().width() / block->bounds().height();
    auto spotPixels = [&](int row, int column) {
        const QRectF pt = spotOf(*a4, row, column);
        return raster.copy(QRect(qRound(pt.x() * kDpi / 72.0), qRound(pt.y() * kDpi / 72.0),
                                 qRound(pt.width() * kDpi / 72.0), qRound(pt.height() * kDpi / 72.0)));
    };
    for (int row = 0; row < a4->printNumOfRowsPerSheet; ++row)
        for (int column = 0; column < a4->printNumOfColumnsPerSheet; ++column) {
            const QImage spot = spotPixels(row, column);
            QRect blue;
            for (int y = 0; y < spot.height(); ++y)
                for (int x = 0; x < spot.width(); ++x) {
                    const QColor c = spot.pixelColor(x, y);
                    if (c.blue() > 150 && c.red() < 90)
                        blue |= QRect(x, y, 1, 1);
                }
            ASSERT_FALSE(blue.isEmpty()) << "spot " << row + 1 << "," << column + 1 << " shows no block";
            EXPECT_NEAR(double(blue.width()) / blue.height(), blockRatio, blockRatio * 0.08)
                << "spot " << row + 1 << "," << column + 1 << ": " << blue.width() << " x " << blue.height();
        }

    // Quit, start again, open the site: the next sheet offers A4 21 a sheet.
    w = restartInto(edition, w->openWebsiteFolder());
    ASSERT_NE(w, nullptr) << "the site did not open again";
    listen(w);
    runEnded = false;
    const int tiles = int(w->pageTiles().size());
    ASSERT_GE(tiles, 1);
    ASSERT_LT(tiles, a4->labelsPerSheet());
    jobsBefore = int(cups->jobDocuments().size());
    choose(w, QStringLiteral("File"), QStringLiteral("Print Sheet of Different Labels..."));
    chooser = PrintCommands::of(*w)->sheetStockChooser();
    ASSERT_NE(chooser, nullptr) << "no label template window; alerts " << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(Road::waitFor([&] { return chooser->isVisible(); }, 5000)) << "the label template window";
    EXPECT_EQ(chooser->paperSizePopupButton->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(chooser->localPrintTypeString(), kA4Stock);
    Road::click(chooser->selectLabelTemplateButton);
    ASSERT_TRUE(Road::waitFor([&] { return runEnded; }, 20000)) << "the sheet print did not end";
    EXPECT_TRUE(runMessage.isEmpty()) << runMessage.toStdString();
    job = cups->waitForJob(jobsBefore + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the test printer";
    paper = testsupport::pdfPageSize(job, &pages);
    EXPECT_EQ(pages, 1);
    EXPECT_NEAR(paper.width(), a4Paper.width(), 1.0);
    raster = testsupport::pdfFirstPage(job, rasterDir, kDpi);
    ASSERT_FALSE(raster.isNull());
    raster.save(road.shotFolder() + QStringLiteral("/printed-different.png"));
    // One spot per page of the site, the rest blank paper.
    for (int i = 0; i < a4->labelsPerSheet(); ++i) {
        const QImage spot = small(spotPixels(i / a4->printNumOfColumnsPerSheet, i % a4->printNumOfColumnsPerSheet),
                                  QSize(32, 20));
        const double ink = meanDifference(spot, blankLike(spot.size()));
        if (i < tiles)
            EXPECT_GT(ink, 1.0) << "spot " << i + 1 << " of " << tiles << " pages is blank";
        else
            EXPECT_LT(ink, 0.5) << "ink on spot " << i + 1 << " after " << tiles << " pages";
    }
}

// Every edition whose pages carry no print stock asks for the label stock at
// its sheet commands. Closing that window prints nothing and changes
// nothing; choosing A4 21 a sheet prints the page into every spot of an A4
// sheet; the next sheet command offers that stock again, and closing it
// there writes nothing either.
class StocklessSheetRoad : public LabelSheetRoad, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(StocklessSheetRoad, TheLabelStockIsAskedForAndAClosedWindowDoesNothing)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const FreshPrintState freshPrint;
    const QString edition = QString::fromLatin1(GetParam());
    Road road(QStringLiteral("stockless-") + QString(edition).remove(u' '));
    SKTWindowController *w = nullptr;
    if (edition == QLatin1String("Pelorin Markup Express")) {
        // Its "New" opens a blank design, saved where its user says.
        Road::click(startApplication(edition)->addNewWebsiteButton());
        ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }, 20000));
        w = documentWindow();
        FilePanel::queueAnswer(root + QStringLiteral("/Sheets.") + EditionSettings::shared().pageDocumentExtension);
        choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    } else {
        w = makeSite(road, edition, QStringLiteral("Sheets"));
    }
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PrintCommands::of(*w)->pageWithoutPrintStock());
    // The page: one blue block on the tall canvas of its edition (an
    // e-mail's is thousands of points high).
    while (!w->document()->graphics().isEmpty())
        w->document()->removeGraphicAtIndex(0);
    const std::shared_ptr<SKTText> block = blueBlock(QRectF(0, 0, 300, 120));
    block->setBackgroundOpacity(1.0); // as the responsive editions' boxes carry it
    w->document()->insertGraphic(block, 0);
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    w->pageSave().askPageToSaveItself();
    const QString page = w->document()->fileURL();
    const QByteArray pageBytes = testsupport::readFile(page);
    ASSERT_FALSE(pageBytes.isEmpty()) << "the page was not saved: " << page.toStdString();
    const QSizeF canvas = w->graphicView()->canvasSize();
    const QString keptKey = QStringLiteral("sheetLabelTemplate");

    int panels = 0;
    Printer::setPanelResponder([&panels, cups](QPrinter &printer) {
        ++panels;
        printer.setPrinterName(cups->queue());
        return true;
    });
    QString output, message;
    bool ended = false;
    QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, w, [&](const QString &o, const QString &m) {
        ended = true;
        output = o;
        message = m;
    });
    auto openChooser = [&](const QString &item) -> LabelTemplateSelectionWindowController * {
        choose(w, QStringLiteral("File"), item);
        LabelTemplateSelectionWindowController *chooser = PrintCommands::of(*w)->sheetStockChooser();
        EXPECT_TRUE(chooser && Road::waitFor([chooser] { return chooser->isVisible(); }, 5000))
            << item.toStdString() << " showed no label template window; alerts "
            << alertTitles().join(u';').toStdString();
        return chooser && chooser->isVisible() ? chooser : nullptr;
    };
    auto closeWithEscape = [](LabelTemplateSelectionWindowController *chooser) {
        QTest::keyClick(chooser, Qt::Key_Escape);
        return Road::waitFor([chooser] { return !chooser->isVisible(); }, 5000);
    };

    // File > "Print Last Sheet...", its label template window closed.
    const int jobsBefore = int(cups->jobDocuments().size());
    LabelTemplateSelectionWindowController *chooser = openChooser(QStringLiteral("Print Last Sheet..."));
    ASSERT_NE(chooser, nullptr);
    road.shot(chooser, QStringLiteral("stock-asked"));
    ASSERT_TRUE(closeWithEscape(chooser));
    Road::settle();
    EXPECT_EQ(panels, 0) << "the print panel asked";
    EXPECT_FALSE(ended) << message.toStdString();
    EXPECT_FALSE(PrintCommands::of(*w)->isRunning());
    EXPECT_TRUE(UserDefaults::standard().dictionaryForKey(keptKey).isEmpty());
    EXPECT_TRUE(EditionSettings::shared().selectedPrintStock.isEmpty());
    EXPECT_EQ(w->graphicView()->canvasSize(), canvas);
    EXPECT_EQ(testsupport::readFile(page), pageBytes);

    // Again, A4 21 a sheet chosen: the page in every spot of an A4 sheet.
    chooser = openChooser(QStringLiteral("Print Last Sheet..."));
    ASSERT_NE(chooser, nullptr);
    const QString picked = pickA4Stock(*chooser);
    ASSERT_TRUE(picked.isEmpty()) << picked.toStdString();
    Road::click(chooser->selectLabelTemplateButton);
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 30000)) << "the sheet print did not end";
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(w->graphicView()->canvasSize(), canvas) << "the page took the label's size";
    EXPECT_TRUE(EditionSettings::shared().selectedPrintStock.isEmpty());
    const QString job = cups->waitForJob(jobsBefore + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the test printer";
    const std::shared_ptr<LabelHelper> a4 = DataCentre::grabLabelHelper(kA4Stock);
    ASSERT_TRUE(a4);
    int pages = 0;
    const QSizeF paper = testsupport::pdfPageSize(job, &pages);
    const QSizeF a4Paper = Printer::paperPoints(QStringLiteral("A4"));
    EXPECT_EQ(pages, 1);
    EXPECT_NEAR(paper.width(), a4Paper.width(), 1.0);
    EXPECT_NEAR(paper.height(), a4Paper.height(), 1.0);
    QTemporaryDir rasterDir;
    const QImage raster = testsupport::pdfFirstPage(job, rasterDir, kDpi);
    ASSERT_FALSE(raster.isNull());
    raster.save(road.shotFolder() + QStringLiteral("/printed.png"));
    for (int row = 0; row < a4->printNumOfRowsPerSheet; ++row)
        for (int column = 0; column < a4->printNumOfColumnsPerSheet; ++column) {
            const QRectF pt = spotOf(*a4, row, column);
            const QImage spot = raster.copy(QRect(qRound(pt.x() * kDpi / 72.0), qRound(pt.y() * kDpi / 72.0),
                                                  qRound(pt.width() * kDpi / 72.0), qRound(pt.height() * kDpi / 72.0)));
            int blue = 0;
            for (int y = 0; y < spot.height(); ++y)
                for (int x = 0; x < spot.width(); ++x) {
                    const QColor c = spot.pixelColor(x, y);
                    blue += c.blue() > 150 && c.red() < 90 ? 1 : 0;
                }
            EXPECT_GT(blue, spot.width() * spot.height() / 20) << "spot " << row + 1 << "," << column + 1;
        }

    // "Print Last Sheet..." again prints that sheet, asking for nothing.
    ended = false;
    choose(w, QStringLiteral("File"), QStringLiteral("Print Last Sheet..."));
    EXPECT_FALSE(PrintCommands::of(*w)->sheetStockChooser() && PrintCommands::of(*w)->sheetStockChooser()->isVisible());
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 30000)) << "the last sheet was not printed again";
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    const QString again = cups->waitForJob(jobsBefore + 2);
    ASSERT_FALSE(again.isEmpty()) << "no second job reached the test printer";
    const QImage reprinted = testsupport::pdfFirstPage(again, rasterDir, kDpi);
    ASSERT_EQ(reprinted.size(), raster.size());
    EXPECT_LT(meanDifference(small(reprinted, QSize(60, 85)), small(raster, QSize(60, 85))), 1.0);

    // "Export Sheet as PDF..." offers A4 21 a sheet; closed, it asks for no
    // file and writes nothing.
    ended = false;
    const int filePanels = int(FilePanel::recorded().size());
    chooser = openChooser(QStringLiteral("Export Sheet as PDF..."));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->paperSizePopupButton->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(chooser->localPrintTypeString(), kA4Stock);
    ASSERT_TRUE(closeWithEscape(chooser));
    Road::settle();
    EXPECT_EQ(int(FilePanel::recorded().size()), filePanels) << "a file was asked for";
    EXPECT_FALSE(ended);
    EXPECT_EQ(panels, 2);
}

INSTANTIATE_TEST_SUITE_P(Editions, StocklessSheetRoad,
                         ::testing::Values("Pelorin Family Tree Maker", "Ossel RED Email Designer",
                                           "Nimbel Email Templates", "Nimbel Web Page Templates",
                                           "Pelorin Responsive Form Designer", "Pelorin Markup",
                                           "Pelorin Markup Express"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param).remove(u' ').toStdString();
                         });
