// The sheet layout: spots from the starting spot with offsets, flowing onto
// more sheets, marked and single spots, refusals; card orders and turns;
// every catalogue row written as a PDF sheet on its paper, and rows printed
// to a private CUPS queue with the spots where the catalogue puts them.
#include "CupsPeer.h"
#include "PdfProbe.h"
#include "TestSupport.h"

#include "edition/DataCentre.h"
#include "platform/PdfTools.h"
#include "platform/Printer.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"
#include "print/SheetLayout.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using SheetLayout::CardImage;
using SheetLayout::CardSide;

// Turns catalogue rows into sheet plans and checks the plans, the PDFs written from them and the
// jobs that reach a print queue. A row number gives a stock, the stock a geometry, and the
// geometry with its paper and an image count a plan, which is then written or drawn. For the ink
// checks the result is rasterised and sampled just inside and outside the planned edges. Rows
// count from 1 here, and each fetch reloads the shared catalogue first, so no test depends on what
// an earlier one left there.
std::shared_ptr<LabelHelper> stockRow(int row)
{
    DataCentre::loadPrintLabels();
    return PrintStockCatalogue::shared().at(row - 1);
}

// The starting row and column count from 1, while placements count from 0: a start of (2, 1) puts
// the first image at row 1, column 0. Zeros, the default, begin at the first spot.
PrintGeometry geometryOf(int row, int startRow = 0, int startColumn = 0, int top = 0, int left = 0)
{
    PrintGeometry g;
    g.printStartingRow = startRow;
    g.printStartingColumn = startColumn;
    g.printTopOffset = top;
    g.printLeftOffset = left;
    return PrintGeometry::forRow(*stockRow(row), g);
}

// The mode stays at its default, which fills spots in order and goes on to further sheets. The
// paper comes from the row itself, so a test that prints a stock on some other paper has to build
// its own request.
SheetLayout::Plan planOf(int row, int images, const PrintGeometry &g)
{
    SheetLayout::Request r;
    r.geometry = g;
    r.paperPoints = Printer::paperPoints(stockRow(row)->paperSize);
    r.imageCount = images;
    return SheetLayout::plan(r);
}

// A design whose four frame sides have four colours and a grey middle.
QImage frameDesign(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    // The bar thickness follows the width for all four sides: 15 pixels on a 315 x 120 design, 3
    // on a 60 x 30 one. The minimum of 2 keeps a bar visible on very small designs.
    const int t = qMax(2, size.width() / 20);
    p.fillRect(0, 0, size.width(), t, Qt::red);
    p.fillRect(0, size.height() - t, size.width(), t, Qt::blue);
    // The side bars are painted last and so own the corners.
    p.fillRect(0, 0, t, size.height(), Qt::green);
    p.fillRect(size.width() - t, 0, t, size.height(), Qt::black);
    return image;
}

using testsupport::pdfPageSize;

QImage raster(const QString &pdf, const QTemporaryDir &dir, int dpi = 288)
{
    // At 288 dots per inch one point is exactly 4 pixels, fine enough to sample fractions of a
    // point beside an edge.
    return testsupport::pdfFirstPage(pdf, dir, dpi);
}

bool ink(const QImage &image, double xPt, double yPt, double dpi = 288)
{
    const int x = int(xPt * dpi / 72.0), y = int(yPt * dpi / 72.0);
    // A sample off the image counts as blank, so a spot planned beyond the paper fails its ink
    // checks instead of reading outside the raster.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return false;
    // Blank paper has lightness 255, while the design's colours and its grey lie near 128 or
    // below. The wide margin also accepts a queue that prints in grey.
    return image.pixelColor(x, y).lightness() < 240;
}

// Every placed spot's edges lie where the plan puts them: ink 0.5 pt inside
// each edge, none 0.5 pt outside where no neighbour touches.
void expectSpotsAt(const QImage &image, const SheetLayout::Plan &plan, int sheet = 0)
{
    // An ASSERT in a helper leaves only the helper; the calling test goes on with its next
    // statement.
    ASSERT_FALSE(image.isNull());
    for (const SheetLayout::Placement &p : plan.placements) {
        // The raster shows one page, so placements on other sheets have nothing to be compared
        // with.
        if (p.sheet != sheet)
            continue;
        const QRectF r = p.rect;
        const QPointF c = r.center();
        // Samples sit 0.6 pt from the edge, 2.4 pixels at 288 dpi, clear of the pixel that the
        // edge itself may blend with the paper.
        EXPECT_TRUE(ink(image, r.left() + 0.6, c.y())) << "left edge of " << p.row << "," << p.column;
        EXPECT_TRUE(ink(image, r.right() - 0.6, c.y())) << "right edge of " << p.row << "," << p.column;
        EXPECT_TRUE(ink(image, c.x(), r.top() + 0.6)) << "top edge of " << p.row << "," << p.column;
        EXPECT_TRUE(ink(image, c.x(), r.bottom() - 0.6)) << "bottom edge of " << p.row << "," << p.column;
        // Only the first column has no neighbour on its left that could put ink there. A spot
        // within 1 pt of the paper's edge is left out, as there is too little blank paper beside
        // it to sample.
        if (p.column == 0 && r.left() > 1) {
            EXPECT_FALSE(ink(image, r.left() - 0.6, c.y())) << "ink left of " << p.row << "," << p.column;
        }
        if (p.row == 0 && r.top() > 1) {
            EXPECT_FALSE(ink(image, c.x(), r.top() - 0.6)) << "ink above " << p.row << "," << p.column;
        }
    }
}

// --------------------------------------------------------------- layout

TEST(SheetLayoutTest, StartingSpotOffsetsAndFlowOntoMoreSheets)
{
    // Row 15: 10 rows by 3 columns of address labels.
    const PrintGeometry plain = geometryOf(15);
    ASSERT_EQ(plain.printRowsPerSheet, 10);
    ASSERT_EQ(plain.printColumnsPerSheet, 3);

    // Starting at row 2 skips one row of 3, leaving 27 of the 30 spots, so 27 images fill the
    // sheet to its last spot without needing another.
    const SheetLayout::Plan fromRow2 = planOf(15, 27, geometryOf(15, 2, 1));
    ASSERT_TRUE(fromRow2.ok()) << fromRow2.refusal.toStdString();
    EXPECT_EQ(fromRow2.sheets, 1);
    EXPECT_EQ(fromRow2.placements.size(), 27);
    for (const SheetLayout::Placement &p : fromRow2.placements)
        EXPECT_GE(p.row, 1);

    // A start at column 3 of the first row skips 2 spots, and the 28 images fit exactly again. The
    // first placement reads (0, 2) because placements count from 0.
    const SheetLayout::Plan fromColumn3 = planOf(15, 28, geometryOf(15, 1, 3));
    ASSERT_TRUE(fromColumn3.ok());
    EXPECT_EQ(fromColumn3.sheets, 1);
    EXPECT_EQ(fromColumn3.placements.first().row, 0);
    EXPECT_EQ(fromColumn3.placements.first().column, 2);

    // Offsets are layout pixels (144 per inch): top 10, left 20 move 5 pt and 10 pt.
    const QRectF base = SheetLayout::spotRect(plain, 0, 0);
    const QRectF moved = SheetLayout::spotRect(geometryOf(15, 0, 0, 10, 20), 0, 0);
    // 10 layout pixels are 10 / 144 inch, which is 5 pt; the left offset of 20 gives 10 pt in the
    // same way.
    EXPECT_NEAR(moved.top() - base.top(), 5.0, 1e-3);
    EXPECT_NEAR(moved.left() - base.left(), 10.0, 1e-3);
    // With no offsets the first spot begins right at the margins, which are in inches and so are
    // multiplied by 72 to give points.
    EXPECT_NEAR(base.left(), plain.printLeftMarginInch * 72.0, 1e-3);
    EXPECT_NEAR(base.top(), plain.printTopMarginInch * 72.0, 1e-3);

    // Three pages fill spots 1-3 in order.
    const SheetLayout::Plan three = planOf(15, 3, plain);
    ASSERT_EQ(three.placements.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three.placements.at(i).image, i);
        EXPECT_EQ(three.placements.at(i).row, 0);
        // Spots fill across a row before moving down, so the column follows the image index while
        // the row stays 0.
        EXPECT_EQ(three.placements.at(i).column, i);
    }

    // 35 pages from (2, 1): 27 on the first sheet, 8 on the second from its first spot.
    const SheetLayout::Plan flow = planOf(15, 35, geometryOf(15, 2, 1));
    ASSERT_TRUE(flow.ok());
    EXPECT_EQ(flow.sheets, 2);
    int first = 0, second = 0;
    for (const SheetLayout::Placement &p : flow.placements)
        (p.sheet == 0 ? first : second)++;
    EXPECT_EQ(first, 27);
    EXPECT_EQ(second, 8);
    // The starting spot applies to the first sheet only; index 27 is the first placement on the
    // second sheet and goes to its top left corner.
    EXPECT_EQ(flow.placements.at(27).row, 0);
    EXPECT_EQ(flow.placements.at(27).column, 0);
    // Image numbers run on across sheets and do not restart at 0.
    EXPECT_EQ(flow.placements.at(34).image, 34);
}

TEST(SheetLayoutTest, MarkedAndSingleSpotsAndRefusals)
{
    SheetLayout::Request r;
    r.geometry = geometryOf(15, 4, 2); // the starting spot plays no part
    r.paperPoints = Printer::paperPoints(QStringLiteral("na-letter"));
    // One image serves all the marked spots: two marks give two placements although the count is
    // 1.
    r.imageCount = 1;
    r.mode = SheetLayout::Mode::MarkedSpots;
    // Marks are spot numbers counted from 0 across the rows. On three columns 29 is 9 x 3 + 2, the
    // last spot, at row 9 and column 2.
    r.marked = {0, 29};
    SheetLayout::Plan marked = SheetLayout::plan(r);
    ASSERT_TRUE(marked.ok());
    ASSERT_EQ(marked.placements.size(), 2);
    EXPECT_EQ(marked.placements.at(0).row, 0);
    EXPECT_EQ(marked.placements.at(0).column, 0);
    EXPECT_EQ(marked.placements.at(1).row, 9);
    EXPECT_EQ(marked.placements.at(1).column, 2);

    // The same request is reused with its marks still set; in this mode they play no part and one
    // placement comes out.
    r.mode = SheetLayout::Mode::SingleSpot;
    // Unlike the starting row of a geometry, this row and column count from 0.
    r.row = 2;
    r.column = 1;
    const SheetLayout::Plan single = SheetLayout::plan(r);
    ASSERT_EQ(single.placements.size(), 1);
    EXPECT_EQ(single.placements.first().row, 2);
    EXPECT_EQ(single.placements.first().column, 1);

    struct Refused
    {
        const char *what;
        SheetLayout::Request request;
    };
    // Each refused request is a copy of the single-spot one above with one thing made impossible,
    // so the refusal can be put down to that change.
    SheetLayout::Request noMark = r;
    noMark.mode = SheetLayout::Mode::MarkedSpots;
    noMark.marked.clear();
    SheetLayout::Request offSpot = r;
    // Rows run from 0 to 9 here, so 10 is the first one off the sheet.
    offSpot.row = 10;
    SheetLayout::Request noImages = r;
    noImages.mode = SheetLayout::Mode::WholeSheets;
    noImages.imageCount = 0;
    SheetLayout::Request offGrid = r;
    offGrid.mode = SheetLayout::Mode::WholeSheets;
    // A starting row counts from 1, so 10 would still be valid and 11 is the first past the grid.
    offGrid.geometry = geometryOf(15, 11, 1);
    SheetLayout::Request noStock = r;
    noStock.geometry = PrintGeometry{};
    for (const Refused &c : {Refused{"no marked spot", noMark}, Refused{"a spot off the sheet", offSpot},
                             Refused{"no images", noImages}, Refused{"a start off the grid", offGrid},
                             Refused{"no stock", noStock}}) {
        const SheetLayout::Plan p = SheetLayout::plan(c.request);
        EXPECT_FALSE(p.ok()) << c.what;
        // A refusal must also leave the placement list empty, so code that loops over it without
        // asking ok() draws nothing.
        EXPECT_TRUE(p.placements.isEmpty()) << c.what;
    }
    // A refused plan writes no file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.pdf"));
    QString error;
    EXPECT_FALSE(SheetLayout::writePdf(path, SheetLayout::plan(noImages), {}, QStringLiteral("x"), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SheetLayoutTest, CardOrdersAndTurns)
{
    // Card pages are picked by name, not by their place in the list, so the names must be these
    // digits.
    const QStringList pages{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    struct Case
    {
        CardSide side;
        const char *description;
        QList<CardImage> expected;
    };
    const QString one = QStringLiteral("1"), two = QStringLiteral("2"), three = QStringLiteral("3"),
                  four = QStringLiteral("4");
    // Each expected entry pairs a page name with its turn in degrees, in printing order. For the
    // front and back of a half fold, page 2 comes first turned by 180 and page 1 follows upright;
    // with a vertical fold the order is the same but nothing is turned.
    const QList<Case> cases{
        {CardSide::FrontAndBack, "Half Fold", {{two, 180}, {one, 0}}},
        {CardSide::FrontAndBack, "Half Fold Vertical", {{two, 0}, {one, 0}}},
        {CardSide::Inside, "Half Fold", {{three, 0}, {four, 0}}},
        {CardSide::BothSidesAtOnce, "Half Fold", {{two, 180}, {one, 0}, {four, 180}, {three, 180}}},
        {CardSide::Quarter, "Quarter Fold", {{one, 180}, {two, 180}, {three, 0}, {four, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetLayout::cardOrder(pages, c.side, QString::fromLatin1(c.description)), c.expected)
            << c.description << " side " << int(c.side);
    // Pages with other names add nothing to the sides.
    EXPECT_TRUE(SheetLayout::cardOrder({QStringLiteral("a"), QStringLiteral("b")}, CardSide::FrontAndBack, {}).isEmpty());

    struct Orientation
    {
        const char *description;
        bool landscape;
    };
    // The word Vertical swaps the orientation: a half fold goes from portrait to landscape, a
    // quarter fold from landscape to portrait.
    for (const Orientation &o : {Orientation{"Half Fold", false}, Orientation{"Vertical Half Fold", true},
                                 Orientation{"Quarter Fold", true}, Orientation{"Vertical Quarter Fold", false}})
        EXPECT_EQ(SheetLayout::cardPrintsLandscape(QString::fromLatin1(o.description)), o.landscape) << o.description;
}

TEST(SheetLayoutTest, PaperNames)
{
    struct Paper
    {
        const char *name;
        QSizeF points;
    };
    // Sizes are in points, 72 to the inch, so letter's 8.5 x 11 in is 612 x 792. Envelopes are
    // listed with the short side as width, and the oversize tabloid name works with a space or a
    // hyphen.
    for (const Paper &p : {Paper{"na-letter", {612, 792}}, Paper{"A4", {595.28, 841.89}},
                           Paper{"na-number-10-envelope", {297, 684}}, Paper{"monarch-envelope", {279, 540}},
                           Paper{"Tabloid Oversize", {864, 1296}}, Paper{"Tabloid-Oversize", {864, 1296}}}) {
        const QSizeF s = Printer::paperPoints(QString::fromLatin1(p.name));
        EXPECT_NEAR(s.width(), p.points.width(), 1.0) << p.name;
        EXPECT_NEAR(s.height(), p.points.height(), 1.0) << p.name;
    }
    // An unknown name gives an empty size and no default paper, so a misspelt name cannot pass for
    // a real sheet.
    EXPECT_TRUE(Printer::paperPoints(QStringLiteral("no-such-paper")).isEmpty());
}

// A stock fitted to the paper it is printed on: one within a millimetre
// of the paper prints at its size, centred; a larger one shrinks.
TEST(SheetLayoutTest, AStockWithinAMillimetreOfThePaperKeepsItsSize)
{
    DataCentre::loadPrintLabels();
    struct Case
    {
        const char *stock;
        const char *paper;
        bool fullSize;
    };
    // A5 is 8.27 in wide and the stock 8.30 in, an excess of 0.03 in or about 0.76 mm, which is
    // still within the millimetre.
    const QList<Case> cases{
        // 8.30 x 5.80 in on A5's 8.27 x 5.83 in.
        {"Card - A5 Sheet Horizontal Quarter Fold (4.15\" x 2.9\")", "A5", true},
        {"Card - A5 Sheet Vertical Quarter Fold (2.9\" x 4.15\")", "A5", true},
        {"Card - Letter Sheet Horizontal Half Fold (8.5\" x 5.5\")", "na-letter", true},
        // 8.8 x 4.4 in on DL's 8.66 x 4.33 in: 3.5 mm over.
        {"Envelope DL 4.4\" x 8.8\"", "iso-designated-long-envelope", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stock);
        const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(QString::fromUtf8(c.stock));
        ASSERT_TRUE(row);
        const PrintGeometry g = PrintGeometry::forRow(*row, PrintGeometry{});
        SheetLayout::Request r;
        r.geometry = g;
        // The paper is the one named in the case and not the row's own, since the fit between two
        // different sizes is what is tested.
        r.paperPoints = Printer::paperPoints(QString::fromLatin1(c.paper));
        r.imageCount = row->labelsPerSheet();
        SheetLayout::Plan plan = SheetLayout::plan(r);
        ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
        // The paper turned as the sheet prints.
        const QSizeF paper = plan.paper;
        // The fit moves the placements inside the plan itself, so the old ones must be copied
        // before the call to compare against.
        const QList<SheetLayout::Placement> before = plan.placements;
        const double scale = SheetLayout::fitToPaper(plan, g, paper);
        if (!c.fullSize) {
            EXPECT_LT(scale, 1.0);
            continue;
        }
        // Exactly 1, not nearly: shrinking the A5 card to fit would give about 0.996, which a
        // loose comparison could let through.
        EXPECT_EQ(scale, 1.0);
        // Centred: the stock's middle on the paper's, every spot its size.
        const QSizeF extent = SheetLayout::sheetExtent(g);
        // The shift is negative where the stock is larger than the paper. For the first A5 card it
        // is about 1 pt to the left and 1 pt down, so the small overhang is shared by both sides.
        const QPointF shift((paper.width() - extent.width()) / 2, (paper.height() - extent.height()) / 2);
        ASSERT_EQ(plan.placements.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(plan.placements.at(i).rect.width(), before.at(i).rect.width(), 1e-6);
            EXPECT_NEAR(plan.placements.at(i).rect.x(), before.at(i).rect.x() + shift.x(), 1e-6);
            EXPECT_NEAR(plan.placements.at(i).rect.y(), before.at(i).rect.y() + shift.y(), 1e-6);
        }
    }
}

// --------------------------------------------------------------- PDFs

TEST(SheetLayoutTest, EveryCatalogueRowWritesOneSheetOnItsPaper)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    DataCentre::loadPrintLabels();
    const int rows = int(PrintStockCatalogue::shared().size());
    // Without this an empty or cut-short catalogue would let the loop below pass with little or
    // nothing checked.
    ASSERT_GT(rows, 100);
    QTemporaryDir dir;
    const QImage design = frameDesign(QSize(315, 120));
    for (int row = 1; row <= rows; ++row) {
        const auto stock = stockRow(row);
        const PrintGeometry g = geometryOf(row);
        // As many images as the sheet has spots fill it exactly, which is why one page is expected
        // for each row.
        const SheetLayout::Plan plan = planOf(row, stock->labelsPerSheet(), g);
        ASSERT_TRUE(plan.ok()) << "row " << row << ": " << plan.refusal.toStdString();
        const QString pdf = dir.filePath(QStringLiteral("row%1.pdf").arg(row));
        QList<QImage> images;
        for (int i = 0; i < stock->labelsPerSheet(); ++i)
            images << design;
        QString error;
        ASSERT_TRUE(SheetLayout::writePdf(pdf, plan, images, QStringLiteral("row"), nullptr, &error)) << error.toStdString();
        int pages = 0;
        const QSizeF size = testsupport::pdfPageSizeHere(pdf, &pages);
        EXPECT_EQ(pages, 1) << "row " << row;
        // Poppler reads a sample of them the same (a process per file).
        if (row % 16 == 1 || row == rows) {
            // Rows 1, 17, 33 and so on are sampled, and the last row is added because the step may
            // miss it.
            int popplerPages = 0;
            const QSizeF popplerSize = pdfPageSize(pdf, &popplerPages);
            EXPECT_EQ(popplerPages, pages) << "row " << row;
            EXPECT_NEAR(popplerSize.width(), size.width(), 0.5) << "row " << row;
            EXPECT_NEAR(popplerSize.height(), size.height(), 0.5) << "row " << row;
        }
        QSizeF paper = Printer::paperPoints(stock->paperSize);
        // The paper is turned only when the layout is wide and the paper is not; turning a paper
        // that is already wide would make it upright again.
        if (SheetLayout::sheetIsWide(g) && paper.width() < paper.height())
            paper.transpose();
        EXPECT_NEAR(size.width(), paper.width(), 1.0) << "row " << row << " " << stock->paperSize.toStdString();
        EXPECT_NEAR(size.height(), paper.height(), 1.0) << "row " << row;
    }
}

TEST(SheetLayoutTest, SpotEdgesLieWhereTheCatalogueSays)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    const QImage design = frameDesign(QSize(315, 120));
    // The same five rows are printed through the queue further down, so a failure there alone
    // points to the printing path and not to the layout.
    for (const int row : {5, 15, 44, 65, 130}) {
        const auto stock = stockRow(row);
        const SheetLayout::Plan plan = planOf(row, stock->labelsPerSheet(), geometryOf(row));
        ASSERT_TRUE(plan.ok()) << "row " << row;
        const QString pdf = dir.filePath(QStringLiteral("row%1.pdf").arg(row));
        // One design of fixed proportions goes on spots of different shapes, and ink is expected
        // at all four edges, so the image has to fill its spot.
        ASSERT_TRUE(SheetLayout::writePdf(pdf, plan, QList<QImage>(stock->labelsPerSheet(), design), QStringLiteral("row")));
        QTemporaryDir rasterDir;
        expectSpotsAt(raster(pdf, rasterDir), plan);
    }
    // The design is embedded once however many spots show it.
    const QString one = dir.filePath(QStringLiteral("one.pdf"));
    SheetLayout::Request single;
    single.geometry = geometryOf(15);
    single.paperPoints = Printer::paperPoints(QStringLiteral("na-letter"));
    single.imageCount = 1;
    ASSERT_TRUE(SheetLayout::writePdf(one, SheetLayout::plan(single), {frameDesign(QSize(1575, 600))}, QStringLiteral("one")));
    const QString full = dir.filePath(QStringLiteral("full.pdf"));
    // Only the count changes between the two files, so the difference in size comes from the
    // number of spots that show the image.
    single.imageCount = 30;
    const QImage big = frameDesign(QSize(1575, 600));
    ASSERT_TRUE(SheetLayout::writePdf(full, SheetLayout::plan(single), QList<QImage>(30, big), QStringLiteral("full")));
    // The thirty list entries are copies of one QImage and share its pixels. Embedding it once per
    // spot would make the file grow with the count, well past this limit.
    EXPECT_LT(QFileInfo(full).size(), 2 * QFileInfo(one).size());
}

TEST(SheetLayoutTest, PdfToolsJoinAndCompress)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("qpdf"));
    QTemporaryDir dir;
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        const QString part = dir.filePath(QStringLiteral("p%1.pdf").arg(i));
        SheetLayout::Request r;
        r.geometry = geometryOf(15);
        r.paperPoints = Printer::paperPoints(QStringLiteral("na-letter"));
        // The parts hold 1, 2 and 3 images, each few enough for a single sheet, so the joined file
        // has 3 pages and not 6.
        r.imageCount = i + 1;
        ASSERT_TRUE(SheetLayout::writePdf(part, SheetLayout::plan(r), QList<QImage>(i + 1, frameDesign(QSize(60, 30))),
                                          QStringLiteral("p")));
        parts << part;
    }
    const QString joined = dir.filePath(QStringLiteral("joined.pdf"));
    QString error;
    ASSERT_TRUE(PdfTools::join(parts, joined, &error)) << error.toStdString();
    EXPECT_EQ(PdfTools::pageCount(joined), 3);
    // qpdf exits with 0 only when its check finds neither errors nor warnings.
    EXPECT_EQ(testsupport::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), joined}).exitCode, 0);
    const QString compressed = dir.filePath(QStringLiteral("small.pdf"));
    ASSERT_TRUE(PdfTools::writeCompressed(joined, compressed, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), compressed}).exitCode, 0);
    // A file that is no PDF is refused and leaves nothing behind.
    const QString bogus = dir.filePath(QStringLiteral("bogus.pdf"));
    ASSERT_TRUE(testsupport::writeFile(bogus, QByteArray("not a pdf")));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_FALSE(PdfTools::join({bogus}, out, &error));
    // The name is tested on disk because a join that opened its output before reading the input
    // could leave an empty file behind.
    EXPECT_FALSE(QFile::exists(out));
}

// --------------------------------------------------------------- CUPS

class SheetPrintTest : public ::testing::TestWithParam<int>
{
protected:
    // Runs once for the suite and not per row, so all rows print to the same server and its jobs
    // pile up across the tests.
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
};

TEST_P(SheetPrintTest, SheetReachesTheQueueOnItsPaperWithTheSpotsInPlace)
{
    ZIB_REQUIRE_CUPS();
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    const int row = GetParam();
    const auto stock = stockRow(row);
    const PrintGeometry g = geometryOf(row);
    const SheetLayout::Plan plan = planOf(row, stock->labelsPerSheet(), g);
    ASSERT_TRUE(plan.ok());
    // Jobs from earlier rows are still listed, so the count is taken before printing and the test
    // waits for one more than that.
    const int before = int(cups->jobDocuments().size());
    {
        // A page print first leaves a fitted, centred job behind; the sheet
        // sets every setting of its own.
        QPrinter earlier(QPrinter::HighResolution);
        Printer::Job fitted;
        fitted.paperPoints = Printer::paperPoints(QStringLiteral("A4"));
        fitted.fitToPaper = true;
        // This printer is configured but never drawn on, so it adds no job to the count taken
        // above.
        Printer::configure(earlier, fitted);

        QPrinter printer(QPrinter::HighResolution);
        Printer::Job job;
        job.title = QStringLiteral("sheet row %1").arg(row);
        job.printerName = cups->queue();
        // The paper is taken from the plan, already turned as the sheet prints, and the landscape
        // flag goes with it; both must come from the same plan or the page and its spots would
        // disagree.
        job.paperPoints = plan.paper;
        job.landscape = plan.landscape;
        Printer::configure(printer, job);
        // A QPrinter is not valid when its named printer cannot be found, so a missing queue fails
        // here and not later as a job that never arrives.
        ASSERT_TRUE(printer.isValid());
        QString error;
        ASSERT_TRUE(SheetLayout::draw(printer, plan, QList<QImage>(stock->labelsPerSheet(), frameDesign(QSize(200, 90))),
                                      nullptr, &error))
            << error.toStdString();
    }
    // Both printers have gone out of scope by now, so nothing still holds the job open while the
    // test waits for it.
    const QString job = cups->waitForJob(before + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    const QSizeF size = pdfPageSize(job);
    QSizeF expected = plan.paper;
    // The queue may report a landscape sheet as its portrait paper turned.
    if ((size.width() > size.height()) != (expected.width() > expected.height()))
        expected.transpose();
    EXPECT_NEAR(size.width(), expected.width(), 1.0);
    EXPECT_NEAR(size.height(), expected.height(), 1.0);
    // Spots are compared on portrait sheets only. A queue may turn a landscape page, and the
    // plan's coordinates would then no longer match the raster.
    if (!plan.landscape) {
        QTemporaryDir dir;
        expectSpotsAt(raster(job, dir), plan);
    }
}

// These are catalogue positions counted from 1, from the thirty-label letter sheet at 15 to the
// #10 envelope at 130.
INSTANTIATE_TEST_SUITE_P(Rows, SheetPrintTest, ::testing::Values(5, 15, 44, 65, 130));

} // namespace
