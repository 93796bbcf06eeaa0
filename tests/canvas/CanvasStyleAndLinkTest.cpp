// Copy and paste style, screen-width matching, colour fills and what the
// link, tooltip and layer-index popovers write.
#include "CanvasFixture.h"
#include "MenuFixtures.h"
#include "canvas/SKTCanvasTargets.h"

#include <QTextBlock>
#include <QTextCursor>

using namespace menufixtures;

namespace {

// Drives the editor's style, width, colour, link, tooltip and layer index commands on graphics
// placed on the fixture's page, then reads the results back through the pointers the tests keep.
// The commands work on the current selection, so a test selects before it calls one, and pasting a
// style takes two selections: the source for grabCopyStyle(), then the targets for
// applyPasteStyle(). Table styles are checked cell by cell, both in the cell's stored values and
// in its text document. The undo tests expect one undo() to take back a whole command, however
// many graphics or attributes it touched.
class CanvasStyle : public CanvasFixture
{
protected:
    void select(const SKTGraphicList &graphics)
    {
        QList<int> indexes;
        // The editor selects by position, so each pointer is turned into its index at the moment
        // of the call. Adding or removing graphics can shift positions, which is why the indexes
        // are not kept between calls.
        for (const auto &g : graphics)
            indexes.append(editor.indexOfGraphic(g.get()));
        editor.changeSelectionIndexes(indexes);
    }
    // Gives a cell a full set of recognisable values. The alignment is a parameter so that a test
    // can feed in words the paste does not know, and the size of 20 doubles as the mark by which a
    // restyled cell is told from an untouched one.
    static void styleCell(const myTextViewPtr &cell, const QString &alignment)
    {
        cell->setTextAlignment(alignment);
        cell->setTextHexColorString(QStringLiteral("FF0000"));
        cell->setBackgroundHexColorString(QStringLiteral("00FF00"));
        cell->setFamilyName(QStringLiteral("Serif"));
        cell->setFontSize(20);
        cell->setBorderWidth(3);
    }
};

} // namespace

// Copy Style remembers which graphic to copy from, not its values at that moment: the size is 14
// when copied and 31 when pasted, and the target gets 31. The margin and the border, set before
// the copy and left alone, arrive as they were.
TEST_F(CanvasStyle, TextStyleIsReadWhenPasted)
{
    auto source = text(document, QRectF(50, 50, 200, 60));
    auto target = text(document, QRectF(50, 200, 200, 60));
    auto table = menufixtures::table(document, QRectF(400, 300, 200, 100), 2, 2);
    source->setFontSize(14);
    source->setTopMargin(6);
    source->setTopMarginType(QStringLiteral("pixel"));
    source->setBorderStyle(QStringLiteral("dashed"));
    // Read before the paste, so the later check compares the table with its own starting fill and
    // not with an assumed default.
    const QString tableFill = table->backgroundHexColorString();
    select({source});
    editor.grabCopyStyle();
    // The source changed after Copy Style passes on its new look.
    source->setFontSize(31);
    select({target, table});
    editor.applyPasteStyle();
    EXPECT_EQ(target->fontSize(), 31);
    EXPECT_EQ(target->topMargin(), 6);
    EXPECT_EQ(target->topMarginType(), QStringLiteral("pixel"));
    EXPECT_EQ(target->borderStyle(), QStringLiteral("dashed"));
    // No table style source: the table is left as it was.
    EXPECT_EQ(table->fontSize(), 0);
    EXPECT_EQ(table->backgroundHexColorString(), tableFill);
    // The source still applies its look after it left the page.
    select({source});
    editor.deleteSelection();
    select({target});
    editor.applyPasteStyle();
    EXPECT_EQ(target->fontSize(), 31);
}

// Only cells that exist at the same row and column in both tables are restyled. The overlap is
// min(2, 3) = 2 in both rounds: 2 onto 3 leaves the target's third row and column alone, while 3
// onto 2 restyles all four target cells and the source's extra cells go nowhere.
TEST_F(CanvasStyle, TableStyleGoesCellByCellOverTheOverlap)
{
    struct Case
    {
        int sourceSize;
        int targetSize;
    };
    for (const Case c : {Case{2, 3}, Case{3, 2}}) {
        auto source = menufixtures::table(document, QRectF(50, 50, 300, 150), c.sourceSize, c.sourceSize);
        auto target = menufixtures::table(document, QRectF(400, 50, 300, 150), c.targetSize, c.targetSize);
        source->setPadding(9);
        // The table's own size is 17 and its cells get 20, so the checks can tell a value copied
        // at table level from one copied at cell level.
        source->setFontSize(17);
        for (const myTextViewPtr &cell : source->cellHelperArray())
            styleCell(cell, QStringLiteral("center"));
        for (const myTextViewPtr &cell : target->cellHelperArray()) {
            // The target cells start as grouped form fields with values of their own, so that a
            // paste that failed to clear them would show.
            cell->setFormType(QStringLiteral("text"));
            cell->setFormTag(4);
            cell->setFormOptionTag(2);
            cell->setGroupNumber(5);
            cell->setFormRequiredFlag(1);
        }
        select({source});
        editor.grabCopyStyle();
        select({target});
        editor.applyPasteStyle();
        EXPECT_EQ(target->padding(), 9);
        EXPECT_EQ(target->fontSize(), 17);
        const int overlap = std::min(c.sourceSize, c.targetSize);
        for (int r = 0; r < c.targetSize; ++r) {
            for (int col = 0; col < c.targetSize; ++col) {
                const myTextViewPtr cell = target->grabSelectedTableCellHelper(r, col);
                ASSERT_TRUE(cell);
                const bool restyled = r < overlap && col < overlap;
                // One comparison covers both directions: a cell in the overlap must have size 20
                // and a cell outside must not. For 2 onto 3, row 2 and column 0 give 2 < 2, which
                // is false, so that cell must keep another size.
                EXPECT_EQ(cell->fontSize() == 20, restyled) << c.sourceSize << " onto " << c.targetSize << " " << r << col;
                if (!restyled)
                    continue;
                EXPECT_EQ(cell->textAlignment(), QStringLiteral("center"));
                EXPECT_EQ(cell->backgroundHexColorString(), QStringLiteral("00FF00"));
                // colorString() reads back the background colour; the text colour has its own
                // getter below.
                EXPECT_EQ(cell->colorString(), QStringLiteral("00FF00"));
                EXPECT_EQ(cell->textColorString(), QStringLiteral("FF0000"));
                EXPECT_EQ(cell->borderWidth(), 3);
                // The look must also reach the text view and its document, not just the values
                // stored on the cell. The mask leaves only the horizontal bits, as a block's
                // alignment can carry vertical ones too.
                EXPECT_EQ(cell->textView().font().family(), QStringLiteral("Serif"));
                EXPECT_EQ(cell->textStorage()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                          Qt::AlignHCenter);
                // Pasted cells stop being form fields or grouped.
                EXPECT_TRUE(cell->formType().isEmpty());
                EXPECT_EQ(cell->formTag(), SKTNone);
                EXPECT_EQ(cell->formOptionTag(), SKTNone);
                EXPECT_EQ(cell->groupNumber(), SKTNone);
                EXPECT_EQ(cell->formRequiredFlag(), 0);
            }
        }
    }
}

// The paste writes the word it settled on: the target reads back "justify" even when the source
// cell was given "middle" or a null string, and its first text block is justified to match.
TEST_F(CanvasStyle, UnknownAlignmentsJustify)
{
    for (const QString &word : {QStringLiteral("justify"), QStringLiteral("middle"), QString()}) {
        auto source = menufixtures::table(document, QRectF(50, 50, 100, 50));
        auto target = menufixtures::table(document, QRectF(400, 50, 100, 50));
        styleCell(source->cellHelperArray().first(), word);
        select({source});
        editor.grabCopyStyle();
        select({target});
        editor.applyPasteStyle();
        const myTextViewPtr cell = target->cellHelperArray().first();
        EXPECT_EQ(cell->textAlignment(), QStringLiteral("justify")) << word.toStdString();
        EXPECT_EQ(cell->textStorage()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignJustify);
    }
}

// Matching moves x to 0 and widens to 9999, keeping y and height. Unmatching does not bring back
// the earlier x of 40 and width of 250; it sets both to 200, so the two commands are not inverses.
TEST_F(CanvasStyle, MatchAndUnmatchScreenWidth)
{
    auto t = text(document, QRectF(40, 300, 250, 60));
    select({t});
    editor.matchScreenWidth();
    EXPECT_EQ(t->bounds(), QRectF(0, 300, 9999, 60));
    EXPECT_TRUE(t->matchScreenFlag());
    editor.unMatchScreenWidth();
    EXPECT_EQ(t->bounds(), QRectF(200, 300, 200, 60));
    EXPECT_FALSE(t->matchScreenFlag());
}

// A colour change also turns the fill on for a shape that had none. The single undo must therefore
// restore both shapes' colours and the switched-off fill of the second.
TEST_F(CanvasStyle, ChangeColorFillsTheSelectionInOneStep)
{
    auto a = addRect(10, 10, 50, 50, Qt::blue);
    auto b = addRect(100, 10, 50, 50, Qt::blue);
    b->setDrawingFill(false);
    settle();
    select({a, b});
    editor.changeColor(QColor(Qt::red));
    EXPECT_EQ(a->fillColor(), QColor(Qt::red));
    EXPECT_EQ(b->fillColor(), QColor(Qt::red));
    EXPECT_TRUE(b->drawingFill());
    editor.undo();
    EXPECT_EQ(a->fillColor(), QColor(Qt::blue));
    EXPECT_EQ(b->fillColor(), QColor(Qt::blue));
    EXPECT_FALSE(b->drawingFill());
}

// A text box stores its fill as text: 0x46, 0x82, 0xB4 becomes "4682B4", in upper case without a
// leading sign. The starting word is not a hex colour, so undo has to put back the stored string
// itself; a trip through a colour value would lose it.
TEST_F(CanvasStyle, ChangeColorGivesTheHexThePagePublishes)
{
    auto box = text(document, QRectF(50, 50, 200, 60));
    box->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    settle();
    select({box});
    editor.changeColor(QColor(0x46, 0x82, 0xB4));
    EXPECT_EQ(box->backgroundHexColorString(), QStringLiteral("4682B4"));
    editor.undo();
    EXPECT_EQ(box->backgroundHexColorString(), QStringLiteral("CLEAR0"));
    editor.redo();
    EXPECT_EQ(box->backgroundHexColorString(), QStringLiteral("4682B4"));
}

TEST_F(CanvasStyle, PasteStyleUndoesFontsAndTextInOneStep)
{
    auto source = text(document, QRectF(50, 50, 200, 60));
    auto target = text(document, QRectF(50, 200, 200, 60));
    source->setFontFamily(QStringLiteral("Lato"));
    source->setFontSize(30);
    source->setTextHexColorString(QStringLiteral("FF0000"));
    source->setLineSpacing(2.0f);
    source->setBorderStyle(QStringLiteral("dotted"));
    source->setCornerRadius(9);
    target->setFontFamily(QStringLiteral("Cabin"));
    target->setFontSize(12);
    target->setTextHexColorString(QStringLiteral("000000"));
    target->setLineSpacing(1.25f);
    target->setBorderStyle(QStringLiteral("none"));
    settle();
    select({source});
    editor.grabCopyStyle();
    select({target});
    editor.applyPasteStyle();
    // Stops here if the paste did nothing, since an unchanged target would pass all the undo
    // checks below.
    ASSERT_EQ(target->fontSize(), 30);
    // One Undo takes the whole paste back.
    editor.undo();
    EXPECT_EQ(target->fontFamily(), QStringLiteral("Cabin"));
    EXPECT_EQ(target->fontSize(), 12);
    EXPECT_EQ(target->textHexColorString(), QStringLiteral("000000"));
    EXPECT_FLOAT_EQ(target->lineSpacing(), 1.25f);
    EXPECT_EQ(target->borderStyle(), QStringLiteral("none"));
    EXPECT_EQ(target->cornerRadius(), 0);
    editor.redo();
    EXPECT_EQ(target->fontFamily(), QStringLiteral("Lato"));
    EXPECT_EQ(target->fontSize(), 30);
    EXPECT_EQ(target->borderStyle(), QStringLiteral("dotted"));
}

// The link is trimmed before it is cut at the first line break; cutting first would turn "\n
// a.html" into an empty link. Spaces left inside become %20. The integer reader skips leading
// space, takes a sign, stops at the first character that is not a digit, gives 0 when there are no
// digits and holds at INT_MAX when the number is too large.
TEST(CanvasLinkText, CleaningAndIntegers)
{
    EXPECT_EQ(SKTCanvasEditor::cleanedLink(QStringLiteral(" my page.html ")), QStringLiteral("my%20page.html"));
    EXPECT_EQ(SKTCanvasEditor::cleanedLink(QStringLiteral("\n a.html\nb.html \n")), QStringLiteral("a.html"));
    EXPECT_EQ(SKTCanvasEditor::cleanedLink(QString()), QString());
    const std::pair<const char *, int> numbers[] = {{"12abc", 12}, {"", 0},      {"abc", 0},  {" -3", -3},
                                                    {"+8", 8},     {"7\n9", 7}, {"99999999999", INT_MAX}};
    for (const auto &[text, value] : numbers)
        EXPECT_EQ(SKTCanvasEditor::leadingInteger(QString::fromLatin1(text)), value) << text;
}

TEST_F(CanvasStyle, LinksLandInTheRightPlace)
{
    auto t = text(document, QRectF(50, 50, 100, 40));
    auto pic = image(document, QRectF(200, 50, 80, 80));
    auto table = menufixtures::table(document, QRectF(300, 300, 200, 100), 2, 2);
    // The image has an empty frame, so only its row and column spots tie it to a cell. They count
    // from 0, which makes 1, 1 the lower right cell of this table.
    auto cellImage = TransformView::initWithFrame(QRectF());
    cellImage->setRowSpot(1);
    cellImage->setColumnSpot(1);
    table->setImageArray({cellImage});
    // The fields are filled by position: link, link option, link type, then the names to show and
    // to hide on click.
    SKTCanvasEditor::LinkFields f{QStringLiteral("p.html"), QStringLiteral("_blank"), QStringLiteral("shape"),
                                  QStringLiteral("s1"), QStringLiteral("h1")};
    select({t, pic, table});
    // Must be set before saveLink(), which uses it to pick the cell. With even cells of 100 by 50,
    // the point lies 150 across and 75 down from the table's corner, so column 1 and row 1.
    editor.setLastTouchPoint(QPointF(450, 375)); // the lower right cell
    editor.saveLink(f);
    EXPECT_EQ(t->link(), QStringLiteral("p.html"));
    EXPECT_EQ(t->linkType(), QStringLiteral("shape"));
    EXPECT_EQ(t->onClickHideString(), QStringLiteral("h1"));
    EXPECT_EQ(pic->link(), QStringLiteral("p.html"));
    EXPECT_EQ(pic->linkOption(), QStringLiteral("_blank"));
    // The table itself keeps no link; the clicked cell and its image do.
    EXPECT_TRUE(table->link().isEmpty());
    const myTextViewPtr clicked = table->grabSelectedTableCellHelper(1, 1);
    EXPECT_EQ(clicked->link(), QStringLiteral("p.html"));
    EXPECT_EQ(clicked->linkOption(), QStringLiteral("_blank"));
    EXPECT_EQ(clicked->onClickShowString(), QStringLiteral("s1"));
    EXPECT_EQ(cellImage->link(), QStringLiteral("p.html"));
    EXPECT_TRUE(table->grabSelectedTableCellHelper(0, 0)->link().isEmpty());

    // Tooltips go to images only; layer indexes to everything.
    editor.saveTooltip(QStringLiteral("First line\nsecond"));
    // Only the text before the line break is kept, as with links.
    EXPECT_EQ(pic->altText(), QStringLiteral("First line"));
    EXPECT_TRUE(t->altText().isEmpty());
    editor.saveLayerIndex(QStringLiteral("12abc"));
    EXPECT_EQ(t->manualLayerIndex(), 12);
    EXPECT_EQ(table->manualLayerIndex(), 12);
}
