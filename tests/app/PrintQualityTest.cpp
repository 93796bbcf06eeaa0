// What reaches the printer from the label, card and envelope editions, read
// back from a private CUPS queue as a user's printer would get it: text as
// text with its fonts embedded and no picture below 300 ppi, the design at
// the places the canvas shows, the stock whole on the paper the print panel
// chose, and a question before text that does not fit is printed.
#include "CupsPeer.h"
#include "PdfProbe.h"
#include "PrintAppTestSupport.h"
#include "ProfiledPhoto.h"

#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"
#include "pagefile/PageFileSave.h"
#include "platform/Printer.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "model/SKTGraphic.h"
#include "window/print/PrintCommands.h"
#include "window/listing/ZibNSButton.h"

#include <QComboBox>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace {

const QString kLabels = QStringLiteral("Label - 30 Per Letter Sheet");
const QString kEnvelope = QStringLiteral("Envelope DL 4.4\" x 8.8\"");
const QString kHalfFold = QStringLiteral("Card - Letter Sheet Horizontal Half Fold (8.5\" x 5.5\")");
constexpr int kDpi = 300;

// The fonts pdffonts lists, each with whether it is embedded.
QList<std::pair<QString, bool>> pdfFonts(const QString &pdf)
{
    const auto r = testsupport::run(QStringLiteral("pdffonts"), {pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<std::pair<QString, bool>> fonts;
    static const QRegularExpression row(QStringLiteral("^(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    for (const QString &line : QString::fromUtf8(r.out).split(u'\n'))
        if (const auto m = row.match(line); m.hasMatch())
            fonts.append({m.captured(1), m.captured(2) == QLatin1String("yes")});
    return fonts;
}

// The lowest resolution of the pictures pdfimages lists, at their placed
// size; 0 when there is no picture.
double lowestPicturePpi(const QString &pdf)
{
    const auto r = testsupport::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    double lowest = 0;
    for (const QString &line : QString::fromUtf8(r.out).split(u'\n').mid(2)) {
        const QStringList cells = line.simplified().split(u' ');
        if (cells.size() < 14)
            continue;
        const double ppi = qMin(cells.at(12).toDouble(), cells.at(13).toDouble());
        lowest = lowest == 0 ? ppi : qMin(lowest, ppi);
    }
    return lowest;
}

// The box around the dark pixels of `image` (ink of text), in its pixels.
QRect inkBox(const QImage &image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

class PrintQualityTest : public apptest::PrintAppTest
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }

    void SetUp() override
    {
        PrintAppTest::SetUp();
        Alert::setResponder(Alert::defaultTestResponder());
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        Printer::setPanelResponder({});
        PrintAppTest::TearDown();
    }

    // The edition with `stock` applied to a fresh window's page.
    std::shared_ptr<LabelHelper> useStock(const QString &edition, const QString &stock, const QString &paper)
    {
        usePrintEdition(edition);
        EditionSettings &e = EditionSettings::shared();
        e.defaultLabelTemplate = LabelTemplateHelper{QString(), QString(), stock, paper};
        DataCentre::setEditionPrintStock(stock);
        std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(stock);
        openWindow();
        window->document()->setLabelTemplateHelper(*e.defaultLabelTemplate);
        return row;
    }

    std::shared_ptr<SKTText> addText(const QString &text, const QRectF &bounds, double fontSize)
    {
        auto t = std::make_shared<SKTText>();
        t->setTextType(QStringLiteral("Text"));
        t->setSelectable(true);
        t->setTextString(text);
        t->setBounds(bounds);
        t->setFontFamily(QStringLiteral("DejaVu Sans"));
        t->setFontSize(fontSize);
        t->setTextHexColorString(QStringLiteral("000000"));
        t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
        window->document()->insertGraphic(t, 0);
        return t;
    }

    // A black bar along each edge of the canvas, `thick` canvas pixels wide.
    void addStockBorder(const QSizeF &canvas, double thick)
    {
        const QList<QRectF> bars{QRectF(0, 0, canvas.width(), thick), QRectF(0, canvas.height() - thick, canvas.width(), thick),
                                 QRectF(0, 0, thick, canvas.height()), QRectF(canvas.width() - thick, 0, thick, canvas.height())};
        for (const QRectF &bar : bars) {
            auto t = addText(QString(), bar, 12);
            t->setBackgroundHexColorString(QStringLiteral("000000"));
        }
    }

    // From now on every print panel is counted and cancelled: a job to a
    // printer goes through one.
    void countPrintPanels()
    {
        m_panels = 0;
        Printer::setPanelResponder([this](QPrinter &) {
            ++m_panels;
            return false;
        });
    }
    int printPanelsShown() const { return m_panels; }
    int m_panels = 0;

    // Runs `selector` with the print panel answered for the test queue on
    // `paper` (empty: as the job set it); the job's file, or empty.
    QString printToQueue(const QString &selector, const QString &paper = QString())
    {
        testpeer::CupsPeer *cups = testpeer::suitePeer();
        Printer::setPanelResponder([cups, paper](QPrinter &printer) {
            printer.setPrinterName(cups->queue());
            if (!paper.isEmpty())
                printer.setPageSize(Printer::pageSizeForPaperName(paper));
            return true;
        });
        const int before = int(cups->jobDocuments().size());
        QSignalSpy spy(PrintCommands::of(*window), &PrintCommands::runFinished);
        QAction *a = window->actionForSelector(selector);
        EXPECT_TRUE(a) << selector.toStdString();
        if (!a)
            return {};
        window->validateActions();
        EXPECT_TRUE(a->isEnabled()) << selector.toStdString();
        a->trigger();
        if (spy.isEmpty()) {
            EXPECT_TRUE(spy.wait(testsupport::scaledMs(30000))) << "the print run did not end";
        }
        if (spy.isEmpty())
            return {};
        EXPECT_TRUE(spy.first().at(1).toString().isEmpty()) << spy.first().at(1).toString().toStdString();
        if (!spy.first().at(1).toString().isEmpty())
            return {};
        return cups->waitForJob(before + 1);
    }

    // File > Export > "Export Sheet as PDF..." answered with `path`.
    void exportSheetCopy(const QString &path)
    {
        FilePanel::queueAnswer(path);
        QSignalSpy spy(PrintCommands::of(*window), &PrintCommands::runFinished);
        QAction *exportItem = window->actionForSelector(QStringLiteral("exportPDFSheetCopy:"));
        ASSERT_TRUE(exportItem);
        window->validateActions();
        ASSERT_TRUE(exportItem->isEnabled());
        exportItem->trigger();
        if (spy.isEmpty()) {
            ASSERT_TRUE(spy.wait(testsupport::scaledMs(30000))) << "the export did not end";
        }
        ASSERT_EQ(spy.first().at(0).toString(), path) << spy.first().at(1).toString().toStdString();
    }

    // The exported PDF holds the job's `sheets` pages, each the same on
    // 36-dpi rasters.
    static void expectExportIsThePrint(const QString &job, const QString &exported, int sheets)
    {
        auto rasters = [](const QString &pdf, const QTemporaryDir &dir, const QString &name) {
            const QString prefix = dir.filePath(name);
            const auto r = testsupport::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"),
                                                                         QStringLiteral("-gray"), pdf, prefix});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            QList<QImage> pages;
            QStringList files = QDir(dir.path()).entryList({name + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name);
            for (const QString &f : files)
                pages << QImage(dir.filePath(f));
            return pages;
        };
        int printedPages = 0, exportedPages = 0;
        const QSizeF printedSize = testsupport::pdfPageSize(job, &printedPages);
        const QSizeF exportedSize = testsupport::pdfPageSize(exported, &exportedPages);
        EXPECT_EQ(printedPages, sheets);
        EXPECT_EQ(exportedPages, printedPages);
        QTemporaryDir dir;
        const QList<QImage> printed = rasters(job, dir, QStringLiteral("printed"));
        const QList<QImage> written = rasters(exported, dir, QStringLiteral("exported"));
        ASSERT_EQ(printed.size(), written.size());
        for (int i = 0; i < printed.size(); ++i) {
            SCOPED_TRACE(i + 1);
            ASSERT_EQ(printed.at(i).size(), written.at(i).size())
                << "printed " << printedSize.width() << "x" << printedSize.height() << " exported "
                << exportedSize.width() << "x" << exportedSize.height();
            if (qEnvironmentVariableIsSet("ZIB_SHOTS")) {
                const QString name = QFileInfo(exported).completeBaseName();
                printed.at(i).save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/%1-printed-%2.png").arg(name).arg(i));
                written.at(i).save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/%1-exported-%2.png").arg(name).arg(i));
            }
            // The sheets as grids of small cells: a page in another spot, or
            // turned another way, moves its text's ink between cells.
            EXPECT_FALSE(inkBox(printed.at(i)).isNull()) << "a blank printed sheet";
            constexpr int cell = 12;
            int worst = 0;
            for (int y = 0; y + cell <= printed.at(i).height(); y += cell)
                for (int x = 0; x + cell <= printed.at(i).width(); x += cell) {
                    int a = 0, b = 0;
                    for (int dy = 0; dy < cell; ++dy)
                        for (int dx = 0; dx < cell; ++dx) {
                            a += qGray(printed.at(i).pixel(x + dx, y + dy));
                            b += qGray(written.at(i).pixel(x + dx, y + dy));
                        }
                    worst = qMax(worst, std::abs(a - b) / (cell * cell));
                }
            EXPECT_LT(worst, 12) << "the exported sheet differs from the printed one";
        }
    }

    // Text as text with its fonts embedded, and no picture below 300 ppi.
    static void expectPrintQuality(const QString &job)
    {
        const auto fonts = pdfFonts(job);
        ASSERT_FALSE(fonts.isEmpty()) << "the job has no text: it is a picture";
        for (const auto &[name, embedded] : fonts)
            EXPECT_TRUE(embedded) << name.toStdString() << " is not embedded";
        const double ppi = lowestPicturePpi(job);
        EXPECT_TRUE(ppi == 0 || ppi >= 300) << "a picture at " << ppi << " ppi";
    }

    // The canvas as the page draws it, at `spot` (points on the paper) and
    // 300 dpi, against the job at 300 dpi: the text's ink lies in the same
    // place, within a hundredth of an inch.
    void expectInkWhereTheCanvasPutsIt(const QString &job, const QRectF &spot)
    {
        QTemporaryDir dir;
        const QImage raster = testsupport::pdfFirstPage(job, dir, kDpi);
        ASSERT_FALSE(raster.isNull());
        const QRect area(qRound(spot.x() * kDpi / 72.0), qRound(spot.y() * kDpi / 72.0), qRound(spot.width() * kDpi / 72.0),
                         qRound(spot.height() * kDpi / 72.0));
        const QImage printed = raster.copy(area);
        // The canvas's objects drawn over the whole canvas, at the spot's size.
        const QSizeF canvas = window->graphicView()->canvasSize();
        ASSERT_FALSE(canvas.isEmpty());
        QImage drawn(area.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(area.width() / canvas.width(), area.height() / canvas.height());
            SKTGraphic::drawGraphics(&painter, window->document()->graphics());
        }
        const QRect want = inkBox(drawn), got = inkBox(printed);
        if (qEnvironmentVariableIsSet("ZIB_SHOTS")) {
            drawn.save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/canvas-spot.png"));
            printed.save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/printed-spot.png"));
        }
        ASSERT_FALSE(want.isNull()) << "the canvas shows no text";
        ASSERT_FALSE(got.isNull()) << "the job shows no text in the spot";
        EXPECT_LE((want.topLeft() - got.topLeft()).manhattanLength(), 6) << "canvas " << want.x() << "," << want.y()
                                                                          << " job " << got.x() << "," << got.y();
        EXPECT_LE((want.bottomRight() - got.bottomRight()).manhattanLength(), 6)
            << "canvas " << want.right() << "," << want.bottom() << " job " << got.right() << "," << got.bottom();
    }
};

TEST_F(PrintQualityTest, LabelSheetPrintsTextAsTextAtTheCanvasPlaces)
{
    ZIB_REQUIRE_CUPS();
    for (const char *tool : {"pdffonts", "pdfimages", "pdftoppm", "pdftotext"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(tool));
    const std::shared_ptr<LabelHelper> row = useStock(QStringLiteral("Pelorin Label Maker"), kLabels, QStringLiteral("na-letter"));
    ASSERT_TRUE(row);
    addText(QStringLiteral("Ada Lovelace\n12 Harbour Lane"), QRectF(60, 60, 1400, 400), 110);
    const QString job = printToQueue(QStringLiteral("printSheetWithSameLabels:"));
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    expectPrintQuality(job);
    const QString words = QString::fromUtf8(testsupport::run(QStringLiteral("pdftotext"), {job, QStringLiteral("-")}).out);
    EXPECT_EQ(words.count(QStringLiteral("Harbour Lane")), 30) << words.toStdString();
    const QRectF last(72.0 * (row->printSheetLeftMarginInch + 2 * (row->printSingleLabelWidthInch + row->printLabelColumnSpacingInch)),
                      72.0 * (row->printSheetTopMarginInch + 9 * (row->printSingleLabelHeightInch + row->printLabelRowSpacingInch)),
                      72.0 * row->printSingleLabelWidthInch, 72.0 * row->printSingleLabelHeightInch);
    expectInkWhereTheCanvasPutsIt(job, last);
}

TEST_F(PrintQualityTest, HalfFoldCardPrintsItsPagesAsText)
{
    ZIB_REQUIRE_CUPS();
    for (const char *tool : {"pdffonts", "pdfimages", "pdftotext"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(tool));
    EditionSettings::shared().selectEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    for (const char *page : {"1", "2", "3", "4"})
        savedPackage(QString::fromLatin1(page), QString::fromLatin1(page));
    useStock(QStringLiteral("Pelorin Greeting Card Designer"), kHalfFold, QStringLiteral("na-letter"));
    ASSERT_GE(window->pageTiles().size(), 4);
    const QString open = openPage();
    Alert::queueResponse(Alert::FirstButton); // "Front and Back"
    const QString job = printToQueue(QStringLiteral("printCard:"));
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    expectPrintQuality(job);
    const QString words = QString::fromUtf8(testsupport::run(QStringLiteral("pdftotext"), {job, QStringLiteral("-")}).out);
    EXPECT_TRUE(words.contains(QLatin1String("Hello 1")) && words.contains(QLatin1String("Hello 2"))) << words.toStdString();
    EXPECT_FALSE(words.contains(QLatin1String("Hello 3"))) << words.toStdString();
    // The window is back on the page it showed.
    EXPECT_EQ(openPage(), open);
}

// "Export Sheet as PDF..." of a folding card writes the sheets its print
// makes: for each side the user picks, the same pages in the same spots,
// turned the same way, compared page by page on rasters of the exported file
// and of the job the private queue received.
TEST_F(PrintQualityTest, CardExportMatchesItsPrintPageForPage)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    EditionSettings::shared().selectEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    for (const char *page : {"1", "2", "3", "4"})
        savedPackage(QString::fromLatin1(page), QString::fromLatin1(page));
    useStock(QStringLiteral("Pelorin Greeting Card Designer"), kHalfFold, QStringLiteral("na-letter"));
    ASSERT_GE(window->pageTiles().size(), 4);
    // A dark block in each page's top left corner: a page in the wrong spot
    // or turned the other way moves it.
    const QSizeF canvas = window->graphicView()->canvasSize();
    for (ZibNSButton *tile : window->pageTiles()) {
        ASSERT_TRUE(window->launchSelected(tile));
        addText(QString(), QRectF(0, 0, canvas.width() * 0.3, canvas.height() * 0.3), 12)
            ->setBackgroundHexColorString(QStringLiteral("202020"));
        window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
        ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    }
    struct Side
    {
        int button;
        const char *name;
        int sheets;
    };
    for (const Side &side : {Side{Alert::FirstButton, "Front and Back", 1}, Side{Alert::SecondButton, "Inside", 1},
                             Side{Alert::ThirdButton, "Both Sides At Once", 2}}) {
        SCOPED_TRACE(side.name);
        Alert::queueResponse(side.button);
        const QString job = printToQueue(QStringLiteral("printCard:"));
        ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";

        const QString exported = root + QStringLiteral("/card-%1.PDF").arg(side.button);
        Alert::queueResponse(side.button);
        exportSheetCopy(exported);
        expectExportIsThePrint(job, exported, side.sheets);
    }
}

// Envelope DL to Monarch through the window's envelope pop-up: a table
// cell whose text showed whole shows it whole again in a smaller font; a
// cell the change leaves cut is marked in its corner as a text box is, and
// printing asks first ("Cancel" sends no job).
TEST_F(PrintQualityTest, AStockChangeMarksTheCellsItLeavesCutAndPrintingAsksFirst)
{
    ZIB_REQUIRE_CUPS();
    const std::shared_ptr<LabelHelper> row =
        useStock(QStringLiteral("Tolvane Envelope Designer"), kEnvelope, QStringLiteral("iso-designated-long-envelope"));
    ASSERT_TRUE(row);
    std::shared_ptr<SKTTable> table = window->inserter()->addTable_drag(QPointF(20, 40));
    ASSERT_TRUE(table);
    const QString full = QStringLiteral("Suite 1\nFloor 2\nWing 3\nDock 4\nGate 5\nBay 6\nPier 7");
    for (const myTextViewPtr &cell : table->cellHelperArray()) {
        cell->setText(cell->columnSpot() == 0 ? QStringLiteral("Ref 7") : cell->columnSpot() == 1 ? full : QString());
        cell->setFamilyName(QStringLiteral("DejaVu Sans"));
        cell->setFontSize(cell->columnSpot() == 1 ? 16 : 30);
    }
    table->refreshLayout();
    ASSERT_EQ(table->cutCells().size(), 1);
    ASSERT_EQ(table->cutCells().first().cell->text(), full);

    QComboBox *popup = window->findChild<QComboBox *>(QStringLiteral("tolvaneEnvelopePopupButton"));
    ASSERT_NE(popup, nullptr);
    QString monarch;
    for (int i = 0; i < popup->count(); ++i)
        if (popup->itemText(i).startsWith(QLatin1String("Monarch")))
            monarch = popup->itemText(i);
    ASSERT_FALSE(monarch.isEmpty());
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // "Change"
    QString why;
    ASSERT_TRUE(testsupport::chooseComboItem(popup, monarch, &why)) << why.toStdString();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->graphicView()->canvasSize(), QSizeF(540, 279));

    const myTextViewPtr ref = table->grabSelectedTableCellHelper(0, 0);
    ASSERT_TRUE(ref);
    EXPECT_LT(ref->fontSize(), 30);
    EXPECT_FALSE(table->cellTextIsCut(*ref)) << "\"Ref 7\" at " << ref->fontSize();
    ASSERT_EQ(table->cutCells().size(), 1);
    EXPECT_EQ(table->cutCells().first().cell->text(), full);

    window->graphicView()->update();
    QCoreApplication::processEvents();
    ASSERT_EQ(table->cutCellRectsAsDrawn().size(), 1);
    const QImage grab = window->graphicView()->grab().toImage();
    const QRect mark = window->graphicView()->widgetRectFromCanvas(QRectF(table->cutCellRectsAsDrawn().first()));
    int red = 0;
    for (int y = mark.bottom() - 14; y <= mark.bottom(); ++y)
        for (int x = mark.right() - 14; x <= mark.right(); ++x) {
            const QColor c = grab.pixelColor(qBound(0, x, grab.width() - 1), qBound(0, y, grab.height() - 1));
            red += c.red() > 170 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    EXPECT_GT(red, 10) << "no overflow mark at the cell's corner";

    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const int before = int(cups->jobDocuments().size());
    QSignalSpy spy(PrintCommands::of(*window), &PrintCommands::runFinished);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton); // "Cancel"
    countPrintPanels();
    window->actionForSelector(QStringLiteral("printSheetWithSameLabels:"))->trigger();
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Text does not fit"));
    EXPECT_TRUE(Alert::recorded().first().text.contains(QLatin1String("Suite 1 Floor 2"))) << Alert::recorded().first().text.toStdString();
    ASSERT_EQ(spy.size(), 1);
    // The run ended with nothing written and no printer asked for.
    EXPECT_TRUE(spy.first().at(0).toString().isEmpty());
    EXPECT_EQ(printPanelsShown(), 0);
    EXPECT_EQ(int(cups->jobDocuments().size()), before);
}

// A card edition without a card stock prints its page as it is, and its
// "Export Sheet as PDF..." writes that same page rather than refusing.
TEST_F(PrintQualityTest, ACardEditionWithoutAStockExportsThePageItPrints)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    usePrintEdition(QStringLiteral("Pirrow Image Notes"));
    ASSERT_TRUE(EditionSettings::shared().selectedPrintStock.isEmpty());
    savedPackage(QStringLiteral("note"), QStringLiteral("Note"));
    openWindow();
    ASSERT_FALSE(window->pageTiles().isEmpty());
    addText(QString(), QRectF(0, 0, 240, 160), 12)->setBackgroundHexColorString(QStringLiteral("202020"));
    addText(QStringLiteral("A note on the page"), QRectF(260, 200, 300, 60), 18);
    const QString job = printToQueue(QStringLiteral("printCard:"));
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    const QString exported = root + QStringLiteral("/note.PDF");
    exportSheetCopy(exported);
    expectExportIsThePrint(job, exported, 1);
}

// The DL stock (8.8 x 4.4 in) on DL paper (a little smaller) is scaled to
// fit and the user told; on A4 it is centred at its size. Either way every
// edge of the stock is on the page.
TEST_F(PrintQualityTest, EnvelopeLiesWholeOnThePaperThePanelChose)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdffonts"));
    const std::shared_ptr<LabelHelper> row =
        useStock(QStringLiteral("Tolvane Envelope Designer"), kEnvelope, QStringLiteral("iso-designated-long-envelope"));
    ASSERT_TRUE(row);
    const QSizeF canvas(row->canvasWidth, row->canvasHeight);
    addStockBorder(canvas, 6);
    addText(QStringLiteral("Ada Lovelace\n12 Harbour Lane\nPortland"), QRectF(300, 150, 300, 120), 14);
    const QSizeF stock(72.0 * row->printSingleLabelWidthInch, 72.0 * row->printSingleLabelHeightInch);
    struct PaperCase
    {
        QString paper;
        bool told;
    };
    for (const PaperCase &c : {PaperCase{QStringLiteral("iso-designated-long-envelope"), true}, PaperCase{QStringLiteral("A4"), false}}) {
        SCOPED_TRACE(c.paper.toStdString());
        Alert::clearRecorded();
        const QString job = printToQueue(QStringLiteral("printSheetWithSameLabels:"), c.paper);
        ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
        bool told = false;
        for (const Alert::Record &r : Alert::recorded())
            told = told || r.title == QLatin1String("The stock is larger than the paper");
        EXPECT_EQ(told, c.told);
        EXPECT_FALSE(pdfFonts(job).isEmpty()) << "the envelope is a picture";
        int pages = 0;
        testsupport::pdfPageSize(job, &pages);
        EXPECT_EQ(pages, 1);
        QTemporaryDir dir;
        const QImage raster = testsupport::pdfFirstPage(job, dir, 100);
        ASSERT_FALSE(raster.isNull());
        if (qEnvironmentVariableIsSet("ZIB_SHOTS"))
            raster.save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/envelope-%1.png").arg(c.paper));
        // The envelope prints across the paper: landscape.
        ASSERT_GT(raster.width(), raster.height());
        const QSizeF paper = QSizeF(raster.size()) * 72.0 / 100.0;
        const QSizeF named = Printer::paperPoints(c.paper);
        EXPECT_NEAR(paper.width(), qMax(named.width(), named.height()), 1.5);
        const double scale = qMin(1.0, qMin(paper.width() / stock.width(), paper.height() / stock.height()));
        const QRectF placed(QPointF((paper.width() - stock.width() * scale) / 2, (paper.height() - stock.height() * scale) / 2),
                            stock * scale);
        const QRectF px(placed.topLeft() * 100.0 / 72.0, placed.size() * 100.0 / 72.0);
        auto dark = [&](double x, double y) {
            const QPoint p(qBound(0, int(x), raster.width() - 1), qBound(0, int(y), raster.height() - 1));
            return qGray(raster.pixel(p)) < 100;
        };
        // Each bar of the border, just inside the stock's edge, along its middle.
        const double in = 3.0;
        EXPECT_TRUE(dark(px.left() + in, px.center().y())) << "left edge";
        EXPECT_TRUE(dark(px.right() - in, px.center().y())) << "right edge";
        EXPECT_TRUE(dark(px.center().x(), px.top() + in)) << "top edge";
        EXPECT_TRUE(dark(px.center().x(), px.bottom() - in)) << "bottom edge";
        if (scale >= 1.0) { // centred: blank paper around it
            EXPECT_FALSE(dark(px.left() - 6, px.center().y())) << "ink left of the stock";
        }
    }
}

TEST_F(PrintQualityTest, OverflowingTextIsMarkedAndPrintingAsksFirst)
{
    ZIB_REQUIRE_CUPS();
    const std::shared_ptr<LabelHelper> row =
        useStock(QStringLiteral("Tolvane Envelope Designer"), kEnvelope, QStringLiteral("iso-designated-long-envelope"));
    ASSERT_TRUE(row);
    // Room for two lines of the four typed.
    auto box = addText(QStringLiteral("Ada Lovelace\n12 Harbour Lane\nPortland\nOregon 97201"), QRectF(250, 120, 300, 62), 14);
    EXPECT_TRUE(box->textOverflows());
    window->graphicView()->update();
    QCoreApplication::processEvents();
    auto markShown = [&] {
        const QImage grab = window->graphicView()->grab().toImage();
        const QRect mark = window->graphicView()->widgetRectFromCanvas(box->bounds());
        int red = 0;
        for (int y = mark.bottom() - 14; y <= mark.bottom(); ++y)
            for (int x = mark.right() - 14; x <= mark.right(); ++x) {
                const QColor c = grab.pixelColor(qBound(0, x, grab.width() - 1), qBound(0, y, grab.height() - 1));
                red += c.red() > 170 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            }
        return red;
    };
    EXPECT_GT(markShown(), 10) << "no overflow mark at the box's corner";

    // Printing asks; "Cancel" prints nothing.
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const int before = int(cups->jobDocuments().size());
    QSignalSpy spy(PrintCommands::of(*window), &PrintCommands::runFinished);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton); // "Cancel"
    countPrintPanels();
    window->actionForSelector(QStringLiteral("printSheetWithSameLabels:"))->trigger();
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Text does not fit"));
    EXPECT_EQ(Alert::recorded().first().buttons, (QStringList{QStringLiteral("Print Anyway"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(Alert::recorded().first().text.contains(QLatin1String("Ada Lovelace")));
    ASSERT_EQ(spy.size(), 1);
    // The run ended with nothing written and no printer asked for.
    EXPECT_TRUE(spy.first().at(0).toString().isEmpty());
    EXPECT_EQ(printPanelsShown(), 0);
    EXPECT_EQ(int(cups->jobDocuments().size()), before);

    // "Print Anyway" prints what the box shows, and its text holds only
    // that: the line left out is not hidden under the paper's white.
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton);
    const QString anyway = printToQueue(QStringLiteral("printSheetWithSameLabels:"));
    ASSERT_FALSE(anyway.isEmpty());
    // That job is the only one since the cancelled run.
    EXPECT_EQ(int(cups->jobDocuments().size()), before + 1);
    const QString words = QString::fromUtf8(testsupport::run(QStringLiteral("pdftotext"), {anyway, QStringLiteral("-")}).out);
    EXPECT_TRUE(words.contains(QLatin1String("12 Harbour Lane"))) << words.toStdString();
    for (const char *hidden : {"Portland", "Oregon"})
        EXPECT_FALSE(words.contains(QLatin1String(hidden))) << words.toStdString();

    // A box tall enough shows no mark, and printing asks nothing.
    box->setBounds(QRectF(250, 120, 300, 100));
    EXPECT_FALSE(box->textOverflows());
    window->graphicView()->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(markShown(), 0);
    Alert::clearRecorded();
    EXPECT_FALSE(printToQueue(QStringLiteral("printSheetWithSameLabels:")).isEmpty());
    for (const Alert::Record &r : Alert::recorded())
        EXPECT_NE(r.title, QStringLiteral("Text does not fit"));
}

namespace {

// The text of the lines of `doc` whose foot lies within `height`: what a
// box or cell of that height shows. A line of a fixed height takes a slot
// of that height, whatever its glyphs need.
QString linesWithin(const QTextDocument &doc, double height)
{
    QString shown;
    (void)doc.size();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QTextBlockFormat format = block.blockFormat();
        const double fixed = format.lineHeightType() == QTextBlockFormat::FixedHeight ? format.lineHeight() : 0.0;
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = layout->position().y() + line.y();
            const double foot = fixed > 0 ? layout->position().y() + (i + 1) * fixed : top + line.height();
            if (foot > height + 0.5)
                return shown;
            shown += block.text().mid(line.textStart(), line.textLength());
        }
    }
    return shown;
}

QString withoutSpaces(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    return text.remove(space);
}

// Five words of 61 letters that share no stretch of eight.
QString longWord(int n)
{
    static const char *const words[] = {
        "Wolfeschlegelsteinhausenbergerdorffvoralternwarengewissenhaft",
        "Donaudampfschifffahrtselektrizitaetenhauptbetriebswerkbauunte",
        "Rindfleischetikettierungsueberwachungsaufgabenuebertragungsge",
        "Kraftfahrzeughaftpflichtversicherungsgesellschaftsvorstandsmi",
        "Hottentottenstottertrottelmutterbeutelrattenlattengitterkoffe",
    };
    return QString::fromLatin1(words[n]);
}

} // namespace

struct PrintedWordsCase
{
    const char *edition;
    const char *stock; // empty: the edition's page as it is
    const char *paper;
    const char *selector;
    int copies; // of the design on the job's pages
};

void PrintTo(const PrintedWordsCase &c, std::ostream *os)
{
    *os << c.edition;
}

class PrintedWords : public PrintQualityTest, public ::testing::WithParamInterface<PrintedWordsCase>
{
};

// Text boxes and table cells with a 61-letter word, words of "ff", "fi" and
// "ft" ligature pairs and a second line hidden below the foot, printed
// through the print commands to a private queue: the job's text is the
// lines the canvas shows, letter for letter, on every copy; no letter of a
// hidden line and no ligature character in place of its letters.
TEST_P(PrintedWords, TheJobsTextIsWhatThePaperShows)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    const PrintedWordsCase c = GetParam();
    if (*c.stock) {
        ASSERT_TRUE(useStock(QString::fromLatin1(c.edition), QString::fromUtf8(c.stock), QString::fromLatin1(c.paper)));
    } else {
        usePrintEdition(QString::fromLatin1(c.edition));
        savedPackage(QStringLiteral("words"), QStringLiteral("Words"));
        openWindow();
        ASSERT_FALSE(window->pageTiles().isEmpty());
        // The page's own texts are not under test.
        while (!window->document()->graphics().isEmpty())
            window->document()->removeGraphicAtIndex(0);
    }
    const QSizeF canvas = window->graphicView()->canvasSize();
    const QString ligatures = QStringLiteral("gewissenhaft friend office fish afflict");

    // The table first, its cells' texts in DejaVu Sans.
    std::shared_ptr<SKTTable> table = window->inserter()->addTable_drag(QPointF(20, 20));
    ASSERT_TRUE(table);
    const QStringList cellTexts{longWord(2), QStringLiteral("Schifffahrt loft affine"), QStringLiteral("Dear ") + longWord(3)};
    for (const myTextViewPtr &cell : table->cellHelperArray()) {
        cell->setText(cell->rowSpot() == 0 && cell->columnSpot() < cellTexts.size() ? cellTexts.at(cell->columnSpot()) : QString());
        cell->setFamilyName(QStringLiteral("DejaVu Sans"));
        cell->setFontSize(16);
    }
    table->refreshLayout();

    // Below it three boxes: one line tall under a word that does not fit
    // beside "Dear", tall enough for the ligatures, and for a long word
    // broken over lines.
    const double top = table->bounds().bottom() + 20;
    std::shared_ptr<SKTText> hidden = addText(QStringLiteral("Dear ") + longWord(0), QRectF(20, top, 240, 40), 16);
    std::shared_ptr<SKTText> paired = addText(ligatures, QRectF(20, top + 50, 420, 45), 16);
    std::shared_ptr<SKTText> broken = addText(longWord(1), QRectF(280, top, 240, 90), 16);
    ASSERT_LE(top + 95, canvas.height()) << "the canvas is too small for the design";
    ASSERT_LE(broken->bounds().right(), canvas.width()) << "the canvas is too small for the design";
    // And one in large type, its lines spaced wider and set in the middle
    // of the box, as tall as the canvas leaves it.
    std::shared_ptr<SKTText> preset = addText(QStringLiteral("Dear ") + longWord(4),
                                              QRectF(20, top + 105, std::min(600.0, canvas.width() - 40),
                                                     std::min(126.0, canvas.height() - top - 110)),
                                              36);
    preset->setLineSpacing(1.3f);
    preset->setVerticalAlignment(1);

    // What the canvas shows of each, from its layout.
    QStringList shown;
    QStringList cut; // the first letters left out, where some are
    for (const auto &box : {hidden, paired, broken, preset}) {
        const SKTTextLayout::Laid laid = SKTTextLayout::laidOutText(*box, box->textAlphaForDrawing(), box->textLayoutRect().size());
        const QString lines = linesWithin(*laid.document, laid.fit.usedHeight);
        shown << lines;
        cut << withoutSpaces(box->textString()).mid(withoutSpaces(lines).size()).left(8);
    }
    EXPECT_EQ(shown.at(0), QStringLiteral("Dear ")) << "the word beside \"Dear\" shows";
    EXPECT_EQ(shown.at(1), ligatures);
    EXPECT_EQ(withoutSpaces(shown.at(2)), longWord(1)) << "the long word does not show whole";
    int cellsCut = 0;
    for (const SKTTableCellLayout &cl : table->computeLayout().cells) {
        if (!cl.hasText)
            continue;
        const std::unique_ptr<QTextDocument> doc = SKTTable::cellTextDocument(*cl.cell, cl.rect.width());
        const QString lines = linesWithin(*doc, cl.rect.height());
        ASSERT_FALSE(lines.isEmpty()) << cl.cell->text().toStdString() << " shows no line";
        shown << lines;
        cut << withoutSpaces(cl.cell->text()).mid(withoutSpaces(lines).size()).left(8);
        cellsCut += cl.textCut ? 1 : 0;
    }
    ASSERT_EQ(shown.size(), 7);
    EXPECT_FALSE(shown.at(3).isEmpty()) << "the box in large type shows no line";
    EXPECT_EQ(withoutSpaces(shown.at(5)), withoutSpaces(cellTexts.at(1)));
    EXPECT_GE(cellsCut, 1) << "no cell hides a line";

    // "Text does not fit" is answered "Print Anyway".
    const QString job = printToQueue(QString::fromLatin1(c.selector));
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    QString text = withoutSpaces(QString::fromUtf8(
        testsupport::run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), job, QStringLiteral("-")}).out));
    const QString printed = text;
    for (const QString &letters : cut) {
        if (!letters.isEmpty()) {
            EXPECT_FALSE(printed.contains(letters)) << "hidden letters \"" << letters.toStdString() << "\" are in the job";
        }
    }
    // Each object's lines on every copy, and nothing else: the longest first,
    // as a shorter one could be part of it.
    QStringList expected;
    for (const QString &lines : shown)
        expected << withoutSpaces(lines);
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    expected.removeAll(QString());
    for (qsizetype i = 0; i < expected.size(); i += expected.count(expected.at(i))) {
        const QString &lines = expected.at(i);
        EXPECT_EQ(int(text.count(lines)), c.copies * int(expected.count(lines)))
            << lines.toStdString() << " in " << printed.toStdString();
        text.remove(lines);
    }
    EXPECT_EQ(text, QString()) << "letters the paper does not show";
}

INSTANTIATE_TEST_SUITE_P(
    Editions, PrintedWords,
    ::testing::Values(PrintedWordsCase{"Tolvane Envelope Designer", "Envelope DL 4.4\" x 8.8\"", "iso-designated-long-envelope",
                                       "printSheetWithSameLabels:", 1},
                      PrintedWordsCase{"Pelorin Label Maker", "Label - 30 Per Letter Sheet", "na-letter", "printSheetWithSameLabels:", 30},
                      PrintedWordsCase{"Pelorin Markup", "", "", "printDocument:", 1},
                      PrintedWordsCase{"Krandel Mails Pro 2", "", "", "printDocument:", 1}),
    [](const ::testing::TestParamInfo<PrintedWordsCase> &info) { return QString::fromLatin1(info.param.edition).remove(u' ').toStdString(); });

// A photo with a colour profile prints in the colours a browser shows it
// in, as the canvas draws it; one without prints as it is.
TEST_F(PrintQualityTest, AProfiledPhotoPrintsItsColoursAsABrowserShowsThem)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("convert"));
    ASSERT_TRUE(useStock(QStringLiteral("Pelorin Label Maker"), kLabels, QStringLiteral("na-letter")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *profile : {"a98.icc", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(profile ? profile : "no profile");
        while (!window->document()->graphics().isEmpty())
            window->document()->removeGraphicAtIndex(0);
        const QString source = dir.filePath(QStringLiteral("IMG_%1.jpg").arg(profile ? 1 : 2));
        ASSERT_TRUE(testsupport::writeFile(source, profiledphoto::flatJpeg(QSize(1600, 1200), QColor(200, 60, 60), false, profile)));
        const QColor expected = profiledphoto::shownInSRgb(source);
        ASSERT_TRUE(expected.isValid());
        FilePanel::queueAnswer({source});
        ASSERT_TRUE(window->inserter()->addNewImage());
        ASSERT_EQ(window->document()->images().size(), 1);

        const QString job = printToQueue(QStringLiteral("printSheetWithSameLabels:"));
        ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
        const QString prefix = dir.filePath(QStringLiteral("sheet%1").arg(profile ? 1 : 2));
        const auto r = testsupport::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"),
                                                                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                                    QStringLiteral("-png"), job, prefix});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage sheet = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(sheet.isNull());
        // The photo's colour: the commonest of the sheet that is not paper.
        QHash<QRgb, int> counts;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (const QRgb c = sheet.pixel(x, y); qGray(c) < 235)
                    ++counts[c];
        ASSERT_FALSE(counts.isEmpty()) << "the sheet shows no photo";
        const QRgb printed = std::max_element(counts.cbegin(), counts.cend()).key();
        EXPECT_LE(profiledphoto::levelsApart(QColor(printed), expected), 4)
            << "printed " << profiledphoto::named(QColor(printed)) << ", a browser shows " << profiledphoto::named(expected);
    }
}
