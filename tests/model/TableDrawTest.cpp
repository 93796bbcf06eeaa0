// Offscreen drawing of tables, and the layout the draw records.
#include "TableTestSupport.h"
#include "model/SKTDocument.h"

#include "model/SKTText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

using namespace tabletest;

namespace {

// Lengths of the dark runs along one pixel row from x0 to x1.
QList<int> darkRuns(const QImage &img, int y, int x0, int x1)
{
    // Counts dark pixels into the current run and closes it at the first light pixel. For dark,
    // dark, light, dark it answers 2 and 1. The range is half open, so the pixel at x1 is not
    // read.
    QList<int> runs;
    int run = 0;
    for (int x = x0; x < x1; ++x) {
        if (isDark(img.pixel(x, y))) {
            ++run;
        } else if (run > 0) {
            runs.append(run);
            run = 0;
        }
    }
    // A run that reaches x1 has met no light pixel to close it, so it is added here. Without this
    // a solid line, dark from end to end, would give an empty list.
    if (run > 0)
        runs.append(run);
    return runs;
}

// One row of the border test. expectedRunMax is read only when continuous is false, so the 0 given
// for the solid style is not a limit.
struct BorderCase
{
    const char *style;
    int expectedRunMax; // longest dark run along the top border (inside the cell)
    bool continuous;
};

class TableBorderDrawTest : public TableEditionTest, public ::testing::WithParamInterface<BorderCase>
{
};

// Draws one cell and reads the pixels along its top edge. A solid border must come out as a single
// dark run, a dashed or dotted one as many short runs.
TEST_P(TableBorderDrawTest, BorderStylesAlongTheTopEdge)
{
    const BorderCase &k = GetParam();
    GridOptions o;
    o.widths = {120};
    o.heights = {60};
    o.borderStyle = QString::fromLatin1(k.style);
    // Zero on purpose: the draw has to raise it to one, and the expectation on borderWidth after
    // the draw checks that the table keeps the raised value.
    o.borderWidth = 0;
    o.origin = QPointF(20, 20);
    auto t = makeGrid(o);
    QImage img = canvas();
    draw(*t, img);
    // A stroked style with no width is drawn one point wide, and stays so.
    EXPECT_EQ(t->borderWidth(), 1);
    // Asked after the draw, because the border width is part of a cell's position and the draw has
    // just raised it. A rectangle taken before would not match the painted edge.
    const QRect cell = t->grabSelectedCellRect(0, 0);
    // Five pixels are left out at each end to keep the side borders out of the runs.
    // QRect::right() is x + width - 1, so a cell 120 wide gives 109 pixels to scan, from x + 5 up
    // to x + 113.
    const QList<int> runs = darkRuns(img, cell.y(), cell.x() + 5, cell.right() - 5);
    // Must be an ASSERT: max_element on an empty list answers end(), which the broken-line branch
    // would dereference. The size check in that branch is an EXPECT and would not stop the test
    // first.
    ASSERT_FALSE(runs.isEmpty());
    if (k.continuous) {
        EXPECT_EQ(runs.size(), 1);
    } else {
        EXPECT_GT(runs.size(), 10);
        EXPECT_LE(*std::max_element(runs.begin(), runs.end()), k.expectedRunMax);
    }
    // The inside of a clear cell stays unpainted.
    EXPECT_EQ(img.pixel(cell.center()), qRgb(255, 255, 255));
}

// The last argument names each instance after its style. GoogleTest needs these names to be unique
// and made of letters, digits and underscores, so a new style has to keep to that.
INSTANTIATE_TEST_SUITE_P(Table, TableBorderDrawTest,
                         ::testing::Values(BorderCase{"solid", 0, true}, BorderCase{"dashed", 3, false},
                                           BorderCase{"dotted", 1, false}),
                         [](const auto &info) { return std::string(info.param.style); });

// Draws one table per background string and reads the centre of its first cell. FF0000 has to
// paint red, while marker strings such as CLEAR0 and (null) have to leave the canvas white instead
// of being parsed as some colour.
TEST_F(TableEditionTest, OnlyAColourFillsACell)
{
    struct Row
    {
        QString background;
        QRgb expected;
    };
    for (const Row &row : {Row{QStringLiteral("FF0000"), qRgb(255, 0, 0)}, Row{QStringLiteral(""), qRgb(255, 255, 255)},
                           Row{QStringLiteral("CLEAR0"), qRgb(255, 255, 255)},
                           Row{QStringLiteral("(null)"), qRgb(255, 255, 255)}, Row{QString(), qRgb(255, 255, 255)}}) {
        GridOptions o;
        o.background = row.background;
        auto t = makeGrid(o);
        QImage img = canvas();
        draw(*t, img);
        // The background is added to the message because all rows run in one test, and without it
        // a failure would not show which string was painted wrongly.
        EXPECT_EQ(img.pixel(t->grabSelectedCellRect(0, 0).center()), row.expected) << row.background.toStdString();
    }
}

// Draws two sections made from the same options, one with a red background image and one without.
// The same pixel must be red in the first and the green cell fill in the second, so the difference
// can come only from the image.
TEST_F(TableEditionTest, SectionWithBackgroundImageShowsTheImageAndNoCellFills)
{
    EditionSettings::shared().responsiveMode = true;
    GridOptions o;
    o.widths = {150, 150};
    o.heights = {80};
    o.gridType = QStringLiteral("section");
    o.background = QStringLiteral("00FF00");
    o.borderStyle = QStringLiteral("solid");
    auto withImage = makeGrid(o);
    auto background = TransformView::initWithFrame(QRectF());
    background->setImage(solidImage(400, 300, QColor(255, 0, 0)));
    withImage->setTableBackgroundImage(background);
    auto plain = makeGrid(o);

    QImage a = canvas();
    draw(*withImage, a);
    QImage b = canvas();
    draw(*plain, b);
    // One point serves both pictures because the two tables have the same geometry. The centre of
    // the second cell lies about 75 pixels from the right edge, well clear of the move squares
    // sampled further down.
    const QPoint inCell = withImage->grabSelectedCellRect(0, 1).center();
    EXPECT_EQ(a.pixel(inCell), qRgb(255, 0, 0));
    EXPECT_EQ(b.pixel(inCell), qRgb(0, 255, 0));
    // No solid cell borders on a section, but its width is raised for the outline.
    EXPECT_EQ(plain->borderWidth(), 1);
    // The move squares sit at the right end of the top and bottom edges.
    const QRectF bounds = plain->bounds();
    // Only says that something covers the green fill 15 points in from each right-hand corner. The
    // colour of the squares is left open, so restyling them does not break this, but moving them
    // away from the corners does.
    EXPECT_NE(b.pixel(int(bounds.right()) - 15, int(bounds.top()) + 15), qRgb(0, 255, 0));
    EXPECT_NE(b.pixel(int(bounds.right()) - 15, int(bounds.bottom()) - 15), qRgb(0, 255, 0));
}

// With the brand shown, the first column holds the brand in its top cell and nothing under it.
// Cells (1, 0) and (2, 0) must therefore stay white although every cell was given a blue
// background.
TEST_F(TableEditionTest, DropdownWithBrandLeavesTheColumnBelowTheBrandEmpty)
{
    // Guides are switched on so that their absence in the empty cell means the draw left them out
    // there, not that they were off for the whole table.
    EditionSettings::shared().drawTableCellGuides = true;
    GridOptions o;
    o.widths = {60, 60, 60};
    o.heights = {30, 30, 30};
    o.gridType = QStringLiteral("dropdownmenu");
    o.background = QStringLiteral("0000FF");
    auto t = makeGrid(o);
    t->setDropdownMenuShowBrandFlag(1);
    QImage img = canvas();
    draw(*t, img);
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(img.pixel(t->grabSelectedCellRect(0, 0).center()), blue);
    EXPECT_EQ(img.pixel(t->grabSelectedCellRect(1, 1).center()), blue);
    EXPECT_EQ(img.pixel(t->grabSelectedCellRect(2, 2).center()), blue);
    EXPECT_EQ(img.pixel(t->grabSelectedCellRect(1, 0).center()), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(t->grabSelectedCellRect(2, 0).center()), qRgb(255, 255, 255));
    // No guide either: the whole empty cell stays white.
    const QRect empty = t->grabSelectedCellRect(2, 0);
    EXPECT_TRUE(darkRuns(img, empty.y() + 5, empty.x(), empty.x() + 20).isEmpty());
    // Stricter than darkRuns, which sees only what isDark accepts. qGray gives 255 for pure white
    // alone, so even a pale guide crossing the middle row of the cell is noticed.
    for (int x = empty.x(); x < empty.x() + empty.width(); ++x)
        EXPECT_EQ(qGray(img.pixel(x, empty.y() + empty.height() / 2)), 255) << x;
}

// One image size and the rectangle it must get in a cell of 100 x 100. For 200 x 100 the scale is
// 0.5, giving 100 x 50, and the 50 points left over are halved above and below, hence y 25.
struct FitCase
{
    int imageWidth;
    int imageHeight;
    QRect expected; // relative to the cell
};

class TableImageFitTest : public TableEditionTest, public ::testing::WithParamInterface<FitCase>
{
};

// Drawing is what fits the image: it writes the fitted rectangle, the cell's link and an opacity
// of one back into the image record. All of these are therefore read after the draw.
TEST_P(TableImageFitTest, ImageFittedIntoItsCell)
{
    const FitCase &k = GetParam();
    GridOptions o;
    o.widths = {100};
    o.heights = {100};
    auto t = makeGrid(o);
    t->grabSelectedTableCellHelper(0, 0)->setLink(QStringLiteral("page2.html"));
    auto image = TransformView::initWithFrame(QRectF());
    // The row and column spots tie the image to its cell. The original width and height set below
    // give the proportions for the fit.
    image->setRowSpot(0);
    image->setColumnSpot(0);
    image->setOriginalWidth(k.imageWidth);
    image->setOriginalHeight(k.imageHeight);
    image->setImage(solidImage(k.imageWidth, k.imageHeight, QColor(200, 0, 0)));
    t->addIntoImageArray(image);
    // A faint table must not fade its image. The record has to say 1.0 after the draw, and the
    // exact colour 200, 0, 0 in the picture shows that nothing of the white canvas came through.
    t->setOpacity(0.2);

    QImage img = canvas();
    draw(*t, img);
    const QRect cell = t->grabSelectedCellRect(0, 0);
    // The cases are written relative to the cell, while the draw records table coordinates, so the
    // expected rectangle is moved to the cell's corner first.
    const QRect expected = k.expected.translated(cell.topLeft());
    EXPECT_EQ(image->galleryDimension(), QRectF(expected));
    EXPECT_EQ(image->frame(), QRectF(expected));
    EXPECT_EQ(image->link(), QStringLiteral("page2.html"));
    EXPECT_FLOAT_EQ(image->opacity(), 1.0f);
    EXPECT_EQ(t->grabTransformViewBounds(0, 0), QRectF(expected));
    // Drawn fully opaque inside the fitted rectangle only.
    EXPECT_EQ(img.pixel(expected.center()), qRgb(200, 0, 0));
    // One pixel in from the corner, to show that the image fills the rectangle up to its edge and
    // not just around its centre.
    EXPECT_EQ(img.pixel(expected.left() + 1, expected.top() + 1), qRgb(200, 0, 0));
    // The square image covers its cell completely, so there is no uncovered point to look at. For
    // the others the narrow image leaves strips at the sides and the wide one above and below, and
    // the sample is taken two pixels into such a strip.
    if (expected.size() != cell.size()) {
        const QPoint outside = expected.width() < 100 ? QPoint(cell.x() + 2, cell.center().y())
                                                      : QPoint(cell.center().x(), cell.y() + 2);
        EXPECT_EQ(img.pixel(outside), qRgb(255, 255, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TableImageFitTest,
                         ::testing::Values(FitCase{200, 100, QRect(0, 25, 100, 50)},
                                           FitCase{100, 200, QRect(25, 0, 50, 100)},
                                           FitCase{300, 300, QRect(0, 0, 100, 100)}));

// A height of zero gives no proportion to scale by, so the draw has to pass the image over and
// leave its fitted rectangle null. The image keeps the spot of a fresh record, row 0 and column 0,
// which is an existing cell.
TEST_F(TableEditionTest, ImageOfUnknownSizeIsNotFitted)
{
    GridOptions o;
    auto t = makeGrid(o);
    auto image = TransformView::initWithFrame(QRectF());
    image->setOriginalWidth(100);
    image->setOriginalHeight(0);
    t->addIntoImageArray(image);
    QImage img = canvas();
    draw(*t, img);
    EXPECT_TRUE(image->galleryDimension().isNull());
}

// Builds a fresh table on each call, so two tables with equal content can be compared without
// sharing cells or images. The content covers wrapped text, text too tall for its row, and a cell
// holding both text and an image.
std::shared_ptr<SKTTable> tableWithTextAndImage()
{
    GridOptions o;
    o.widths = {120, 80};
    o.heights = {50, 70};
    o.padding = 0;
    o.borderWidth = 3;
    o.borderStyle = QStringLiteral("solid");
    o.background = QStringLiteral("EEEEEE");
    auto t = makeGrid(o);
    t->grabSelectedTableCellHelper(0, 0)->setText(QStringLiteral("A heading long enough to wrap in its cell"));
    t->grabSelectedTableCellHelper(1, 1)->setText(QStringLiteral("x"));
    // Six lines at 15 points each need 90, but the second row is only 70 high. At most four whole
    // lines, 60 points, can be shown.
    t->grabSelectedTableCellHelper(1, 0)->setText(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
    t->setVerticalAlignment(1);
    auto image = TransformView::initWithFrame(QRectF());
    image->setRowSpot(1);
    image->setColumnSpot(1);
    image->setOriginalWidth(640);
    image->setOriginalHeight(480);
    image->setImage(solidImage(64, 48, Qt::blue));
    t->addIntoImageArray(image);
    return t;
}

// One table is only laid out and its twin is drawn; both must end with the same recorded numbers.
// This lets callers ask for positions without painting first, and it breaks as soon as the draw
// computes anything the layout does not.
TEST_F(TableEditionTest, LayoutWithoutDrawingEqualsWhatADrawRecords)
{
    auto unseen = tableWithTextAndImage();
    auto drawn = tableWithTextAndImage();
    // Besides returning the layout, layoutCells writes origins, text heights and the image
    // rectangle into the table's own records, which is where the comparisons below read them.
    const SKTTableLayout layout = unseen->layoutCells();
    QImage img = canvas();
    draw(*drawn, img);

    // The layout has to settle the border width just as the draw does, since cell positions depend
    // on it.
    EXPECT_EQ(unseen->borderWidth(), drawn->borderWidth());
    ASSERT_EQ(layout.cells.size(), 4);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            const auto a = unseen->grabSelectedTableCellHelper(r, c);
            const auto b = drawn->grabSelectedTableCellHelper(r, c);
            EXPECT_EQ(a->originX(), b->originX()) << r << "," << c;
            EXPECT_EQ(a->originY(), b->originY()) << r << "," << c;
            EXPECT_EQ(a->textHeight(), b->textHeight()) << r << "," << c;
            EXPECT_EQ(a->textType(), b->textType());
            EXPECT_TRUE(a->partOfTableFlag());
            // The text and the image sit on the painted cell.
            EXPECT_EQ(QPoint(a->originX(), a->originY()), unseen->grabSelectedCellRect(r, c).topLeft());
        }
    }
    EXPECT_EQ(unseen->imageArray().first()->galleryDimension(), drawn->imageArray().first()->galleryDimension());
    // Two null rectangles would also be equal, so the comparison above proves a fit only together
    // with this check.
    EXPECT_FALSE(unseen->imageArray().first()->galleryDimension().isNull());

    // Wrapped text has more than one line; lines that do not fit are cut.
    const auto heading = unseen->grabSelectedTableCellHelper(0, 0);
    EXPECT_GT(heading->textHeight(), 15);
    const auto tall = unseen->grabSelectedTableCellHelper(1, 0);
    EXPECT_GT(tall->textHeight(), 0);
    EXPECT_LE(tall->textHeight(), 70);
    const int lineHeight = int(12 * 1.25f);
    // A cut text is shortened by whole lines. With 12 point text and a spacing of 1.25 a line is
    // 15 high, so the recorded height must be a multiple of 15 and not simply the row height of
    // 70.
    EXPECT_EQ(tall->textHeight() % lineHeight, 0);

    // A second draw changes nothing.
    QImage again = canvas();
    // Drawn on a new canvas and compared pixel by pixel. If a draw added to the values it records,
    // such as the border width or an origin, the second picture would be shifted.
    draw(*drawn, again);
    EXPECT_EQ(img, again);
}

// Checks the text origin for the three alignments, 0 top, 1 middle and 2 bottom, in a cell 41 high
// with a line of 15. The odd height makes the integer rounding visible.
TEST_F(TableEditionTest, VerticalAlignmentPlacesTextInTheCell)
{
    GridOptions o;
    o.widths = {100};
    o.heights = {41};
    auto t = makeGrid(o);
    t->grabSelectedTableCellHelper(0, 0)->setText(QStringLiteral("x"));
    t->setBottomMarginInPx(2.0f);
    t->setBottomPaddingInPx(1.0f);
    const QRect cell = t->grabSelectedCellRect(0, 0);
    t->setVerticalAlignment(1);
    SKTTableLayout middle = t->computeLayout();
    const int th = middle.cells.first().textHeight;
    EXPECT_EQ(th, 15);
    // Both halves are cut to integers before they are subtracted: 41 / 2 is 20 and 15 / 2 is 7, so
    // the text starts 13 below the cell top. Bottom margin and padding take no part here.
    EXPECT_EQ(middle.cells.first().textOrigin.y(), cell.y() + 41 / 2 - th / 2);
    t->setVerticalAlignment(2);
    // Only the bottom alignment takes off the bottom margin and padding: 41 - 15 - 2 - 1 puts the
    // text 23 below the cell top.
    EXPECT_FLOAT_EQ(t->computeLayout().cells.first().textOrigin.y(), cell.y() + 41 - th - 2 - 1);
    t->setVerticalAlignment(0);
    EXPECT_EQ(t->computeLayout().cells.first().textOrigin.y(), cell.y());
}

TEST_F(TableEditionTest, EmptyTextKeepsItsHeightAndEditedCellShowsNoText)
{
    // Declared before the document, which is given its address. Locals are destroyed in reverse
    // order, so the page outlives the document.
    modeltest::FakePageContext page;
    SKTDocument doc;
    doc.attachPageContext(&page);
    GridOptions o;
    o.widths = {200};
    o.heights = {40};
    o.background = QStringLiteral("FFFFFF");
    auto t = makeGrid(o);
    doc.addInGraphics(t);
    auto cell = t->grabSelectedTableCellHelper(0, 0);
    // 17 is not a multiple of the 15 point line, so finding it again after the layout shows that a
    // cell without text was left alone and not measured as one line.
    cell->setTextHeight(17);
    t->layoutCells();
    EXPECT_EQ(cell->textHeight(), 17);

    cell->setText(QStringLiteral("MMMMMMMM"));
    // The last touch decides which cell counts as being edited. The point (15, 15) lies in the
    // only cell, so the draw with editing on must leave out its text.
    page.lastTouch = QPointF(15, 15);
    QImage shown = canvas();
    draw(*t, shown, false);
    QImage editing = canvas();
    draw(*t, editing, true);
    const QRect r = t->grabSelectedCellRect(0, 0);
    // Counts dark pixels in the upper 20 rows of the cell, from 2 to 99 pixels right of its left
    // edge. The fill is white, so whatever is dark there comes from the letters.
    auto darkIn = [&](const QImage &img) {
        int n = 0;
        for (int y = r.top(); y < r.top() + 20; ++y)
            for (int x = r.left() + 2; x < r.left() + 100; ++x)
                n += isDark(img.pixel(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(darkIn(shown), 20);
    EXPECT_EQ(darkIn(editing), 0);
}

// Draws settled tables with an observer attached and expects silence. A draw that reported
// unchanged values as changes would have observers react to mere painting.
TEST_F(TableEditionTest, SettingTheSameBoundsAgainTellsNoObserver)
{
    struct Counter : SKTGraphicObserver
    {
        QStringList keys;
        void graphicDidChange(SKTGraphic &, const QString &key, const QVariant &) override { keys.append(key); }
    } counter;
    GridOptions o;
    o.borderStyle = QStringLiteral("dashed");
    auto t = makeGrid(o);
    QImage img = canvas();
    draw(*t, img); // settles the border width
    // Attached only after the first draw, whose single change of the border width is legitimate
    // and would otherwise be counted.
    t->addObserver(&counter);
    draw(*t, img);
    draw(*t, img);
    t->removeObserver(&counter);
    EXPECT_TRUE(counter.keys.isEmpty()) << counter.keys.join(QLatin1Char(',')).toStdString();
}

} // namespace

// A name in a cell or a text box narrower than it: lines break between
// words, a word wider than its room breaks where it reaches the side, so
// every letter lies inside; the text counts as cut (the red mark and the
// print's question) only where its lines do not fit the height.
TEST_F(TableEditionTest, ALongWordBreaksAtTheSideAndIsCutOnlyWhereItsLinesDoNotFit)
{
    struct Case
    {
        const char *text;
        int width;
        int height;
        bool wordsWhole; // every line starts at a word
        bool cut;
    };
    const QList<Case> cases{
        {"Arne Lindqvist", 400, 100, true, false},
        {"Arne Lindqvist", 70, 100, true, false}, // one word a line
        {"Lindqvist", 40, 100, false, false},
        {"Dr. Arne Lindqvist", 40, 100, false, false},
        {"Lindqvist", 40, 15, false, true}, // one line of three shows
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width) + " x " + std::to_string(c.height));
        GridOptions o;
        o.widths = {c.width};
        o.heights = {c.height};
        auto t = makeGrid(o);
        const myTextViewPtr cell = t->grabSelectedTableCellHelper(0, 0);
        cell->setText(QString::fromUtf8(c.text));
        // The cell query and the table's list of cut cells must agree; with a single cell the list
        // holds one entry or none.
        EXPECT_EQ(t->cellTextIsCut(*cell), c.cut);
        EXPECT_EQ(t->cutCells().size(), c.cut ? 1 : 0);
        // QTextDocument lays its text out only when asked. Without the size() call that follows,
        // the blocks could report no lines and the letters gathered below would be missing.
        const std::unique_ptr<QTextDocument> doc = SKTTable::cellTextDocument(*cell, c.width);
        (void)doc->size(); // laid out
        const QString plain = doc->toPlainText();
        QString letters;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                // textStart counts from the start of the block, so the block's position is added
                // to get an index into the whole text. The character before that index must be a
                // space wherever only whole words may start a line.
                const int start = block.position() + line.textStart();
                if (c.wordsWhole) {
                    EXPECT_TRUE(start == 0 || plain.at(start - 1).isSpace()) << "a line starts inside a word at " << start;
                }
                // The half point allows for fractional letter widths and is too little to hide a
                // letter that sticks out.
                EXPECT_LE(line.naturalTextWidth(), c.width + 0.5) << "letters run past the side";
                letters += block.text().mid(line.textStart(), line.textLength());
            }
        // Joining the lines has to give back the whole text, so no letter is lost at a break. This
        // holds because the cases are single paragraphs; a line feed in a case would be in the
        // plain text but in no line.
        EXPECT_EQ(letters, plain) << "letters are in no line";

        // The same text in a text box of that size inside its padding.
        int pad = 0;
        // The padding depends on the height of the box, which itself includes the padding, so the
        // matching value is searched. For a height of 15, pad 0 gives int(1.65) = 1 and is
        // refused; pad 1 gives int(1.87) = 1 and fits, making the box 17 high. For 100 the search
        // ends at the limit of 10.
        while (pad < 10 && int(std::min(10.0, 0.11 * (c.height + 2 * pad))) != pad)
            ++pad;
        auto box = modeltest::make<SKTText>({{QStringLiteral("textString"), QString::fromUtf8(c.text)},
                                             {QStringLiteral("bounds"), QStringLiteral("{{10, 10}, {%1, %2}}")
                                                                            .arg(c.width + 2 * pad)
                                                                            .arg(c.height + 2 * pad)},
                                             {QStringLiteral("fontFamily"), kFont},
                                             {QStringLiteral("fontSize"), QStringLiteral("12")},
                                             {QStringLiteral("fontColor"), QStringLiteral("000000")}});
        // A text box with the same inner room must judge the text as the cell does, so both kinds
        // of object warn about the same names.
        EXPECT_EQ(box->textOverflows(), c.cut);
    }
}
