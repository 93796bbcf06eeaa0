// How a table's settings reach its cells and back.
#include "TableTestSupport.h"
#include "model/SKTDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

using namespace tabletest;

namespace {

// A small grid with no cell selected, so the tests choose the marks themselves.
std::shared_ptr<SKTTable> twoByTwo()
{
    GridOptions o;
    o.widths = {60, 60};
    o.heights = {30, 30};
    return makeGrid(o);
}

// One table setting and its way into the cells. setTableValue must both store the value and call
// the matching update, because the setter alone is not what is being checked; reached then looks
// at a single cell.
struct UpdateCase
{
    const char *name;
    std::function<void(SKTTable &)> setTableValue; // sets the table property and runs the update
    std::function<bool(const myTextView &)> reached;
};

class TableStylePropagationTest : public TableEditionTest, public ::testing::WithParamInterface<UpdateCase>
{
};

// With selected cells only they change, with none all do; in editions
// without selectable cells every cell changes whatever its mark.
TEST_P(TableStylePropagationTest, SelectedCellsOnlyElseAll)
{
    const UpdateCase &k = GetParam();
    struct Row
    {
        bool selectableEdition;
        bool markCells;
        int expectedReached;
    };
    // The three rows are the combinations that matter: selectable with two marks reaches 2 cells,
    // selectable without marks reaches all 4, and marks in an edition that does not select cells
    // are ignored, so again 4.
    for (const Row row : {Row{true, true, 2}, Row{true, false, 4}, Row{false, true, 4}}) {
        EditionSettings::shared().selectableTableCells = row.selectableEdition;
        auto t = twoByTwo();
        if (row.markCells) {
            // The two marked cells lie on a diagonal, one in each row and column. An update that
            // worked by whole rows or columns would touch an unmarked cell and fail.
            t->grabSelectedTableCellHelper(0, 1)->setSelected(true);
            t->grabSelectedTableCellHelper(1, 0)->setSelected(true);
        }
        k.setTableValue(*t);
        int reached = 0;
        for (const auto &c : t->cellHelperArray()) {
            // A cell is expected to change when nothing is marked, when the edition ignores marks,
            // or when the cell is marked itself. Cells outside this rule are checked to have kept
            // their old value.
            const bool isTarget = !row.markCells || !row.selectableEdition || c->selected();
            EXPECT_EQ(k.reached(*c), isTarget) << k.name << " cell " << c->rowSpot() << "," << c->columnSpot();
            reached += k.reached(*c) ? 1 : 0;
        }
        // The count also guards the loop: with an empty cell array no expectation above would run,
        // and the test would pass without checking anything.
        EXPECT_EQ(reached, row.expectedReached) << k.name;
    }
}

// The values must differ from what a new cell holds, or an update that did nothing would pass.
// Exact comparison of 2.0 and 0.25 is fine because both are exact in binary, as float and as
// double. Alignment 2 must arrive in the cells as the word right.
INSTANTIATE_TEST_SUITE_P(
    Table, TableStylePropagationTest,
    ::testing::Values(
        UpdateCase{"shadow", [](SKTTable &t) { t.setShadowFlag(1); t.updateShadow(); },
                   [](const myTextView &c) { return c.shadowFlag(); }},
        UpdateCase{"hover_text", [](SKTTable &t) { t.setHoverTextColorString(QStringLiteral("112233")); t.updateHoverTextColor(); },
                   [](const myTextView &c) { return c.hoverTextColorString() == QLatin1String("112233"); }},
        UpdateCase{"border_colour", [](SKTTable &t) { t.setBorderHexColorString(QStringLiteral("ABCDEF")); t.updateBorderColor(); },
                   [](const myTextView &c) { return c.borderHexColorString() == QLatin1String("ABCDEF"); }},
        UpdateCase{"line_spacing", [](SKTTable &t) { t.setLineSpacing(2.0f); t.updateLineSpacing(); },
                   [](const myTextView &c) { return c.lineSpacing() == 2.0f; }},
        UpdateCase{"alignment", [](SKTTable &t) { t.setFontAlignment(2); t.updateTextAlignment(); },
                   [](const myTextView &c) { return c.textAlignment() == QLatin1String("right"); }},
        UpdateCase{"opacity", [](SKTTable &t) { t.setOpacity(0.25); t.updateOpacity(); },
                   [](const myTextView &c) { return c.alphaValue() == 0.25 && c.opacity() == 0.25f; }},
        UpdateCase{"grid", [](SKTTable &t) { t.setMediumGridColumns(6); t.setLargeGridColumns_shiftType(QStringLiteral("offset")); t.updateSectionGridSettings(); },
                   [](const myTextView &c) { return c.mediumGridColumns() == 6 && c.largeGridColumns_shiftType() == QLatin1String("offset"); }},
        UpdateCase{"full_push", [](SKTTable &t) { t.setFontSize(20); t.refreshStyle(); },
                   [](const myTextView &c) { return c.fontSize() == 20; }}),
    [](const auto &info) { return std::string(info.param.name); });

// The table's hex string still says red when its fill colour becomes transparent. The transparent
// fill must win, and both strings of the cell must say CLEAR0 so that neither can bring the old
// colour back.
TEST_F(TableEditionTest, ClearFillWritesClearIntoBothBackgroundStrings)
{
    auto t = twoByTwo();
    t->setBackgroundHexColorString(QStringLiteral("FF0000"));
    t->setFillColor(QColor(Qt::transparent));
    t->updateBackgroundColor();
    for (const auto &c : t->cellHelperArray()) {
        EXPECT_EQ(c->backgroundHexColorString(), QStringLiteral("CLEAR0"));
        EXPECT_EQ(c->colorString(), QStringLiteral("CLEAR0"));
    }
    // Clear is not a one-way state: an opaque fill has to replace the marker with a colour again.
    t->setFillColor(QColor(255, 0, 0));
    t->updateBackgroundColor();
    EXPECT_EQ(t->cellHelperArray().first()->backgroundHexColorString(), QStringLiteral("FF0000"));
}

// Size and family are pushed separately, so a cell with its own font loses only the part that was
// changed. The cell first gets a family and a size unlike the table's to make a lost value
// visible.
TEST_F(TableEditionTest, FontSizeKeepsFamilyAndFamilyKeepsSize)
{
    auto t = twoByTwo();
    auto c = t->grabSelectedTableCellHelper(1, 1);
    c->setFamilyName(QStringLiteral("DejaVu Serif"));
    c->setFontSize(9);
    t->setFontSize(18);
    t->updateFontSize();
    EXPECT_EQ(c->fontSize(), 18);
    EXPECT_EQ(c->familyName(), QStringLiteral("DejaVu Serif"));
    // The inner view holds a font of its own, which has to follow the record. If only the record
    // changed, the editor and the stored style would differ.
    EXPECT_EQ(c->textView().font().family(), QStringLiteral("DejaVu Serif"));

    t->setFontFamily(kFont);
    c->setFontSize(11);
    t->updateFontFamily();
    EXPECT_EQ(c->familyName(), kFont);
    EXPECT_EQ(c->fontSize(), 11);
    // The record's font size reaches the inner view as pixels, not points, so it must be read with
    // pixelSize here.
    EXPECT_EQ(c->textView().font().pixelSize(), 11);
}

// Fills a cell with group and form settings, runs the full push and checks both effects: the text
// gets the table's style, and the cell leaves its group and form.
TEST_F(TableEditionTest, FullPushFixesLineHeightAndLeavesGroupsAndForms)
{
    auto t = twoByTwo();
    auto c = t->grabSelectedTableCellHelper(0, 0);
    c->setText(QStringLiteral("one\ntwo"));
    c->setGroupNumber(4);
    c->setFormType(QStringLiteral("text"));
    c->setFormRequiredFlag(1);
    c->setFormTag(3);
    c->setFormOptionTag(2);
    t->setFontFamily(kFont);
    t->setFontSize(20);
    t->setLineSpacing(1.5f);
    t->setFontColor(QColor(0, 0, 255));
    t->refreshStyle();

    // The line feed makes two blocks, and line height is a block format, so each one must be
    // visited. The fixed height is font size times spacing, 20 x 1.5 = 30.
    for (QTextBlock b = c->textStorage()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
        EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), 30.0);
    }
    QTextCursor cursor(c->textStorage().get());
    // charFormat describes the character before the cursor, so position 1 reads the format of the
    // first letter.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 255));
    // refreshStyle is not a pure style call: it also clears the group number and the form fields
    // set above. The tags and the group go back to SKTNone, but the required flag goes to 0.
    EXPECT_EQ(c->groupNumber(), SKTNone);
    EXPECT_EQ(c->formType(), QStringLiteral(""));
    EXPECT_EQ(c->formRequiredFlag(), 0);
    EXPECT_EQ(c->formTag(), SKTNone);
    EXPECT_EQ(c->formOptionTag(), SKTNone);
}

// The opposite direction: the table takes over the look of a cell. Its border stays as it was, so
// the cell is given a different width and line to show that neither is copied.
TEST_F(TableEditionTest, ReflectingACellTakesItsLookNotItsBorder)
{
    auto t = twoByTwo();
    t->setBorderWidth(4);
    t->setBorderStyle(QStringLiteral("dotted"));
    myTextView v;
    QFont f(kFont);
    // The fraction shows that the size is truncated: 17.8 becomes 17, where rounding would give
    // 18.
    f.setPointSizeF(17.8);
    v.textView().setFont(f);
    v.setBackgroundHexColorString(QStringLiteral("00FF00"));
    v.setTextColorString(QStringLiteral("FF0000"));
    v.setTextAlignment(QStringLiteral("justify"));
    v.setBorderWidth(9);
    v.setBorderLine(QStringLiteral("solid"));
    v.setAlphaValue(0.5);
    t->reflectSelectedCellProperties(v);
    EXPECT_EQ(t->fontSize(), 17);
    EXPECT_EQ(t->fontFamily(), kFont);
    EXPECT_EQ(t->fillColor(), QColor(0, 255, 0));
    EXPECT_EQ(t->fontColor(), QColor(255, 0, 0));
    // Alignment is a word in the cell and a number in the table; justify is 3.
    EXPECT_EQ(t->fontAlignment(), 3);
    EXPECT_DOUBLE_EQ(t->opacity(), 0.5);
    EXPECT_EQ(t->borderWidth(), 4);
    EXPECT_EQ(t->borderStyle(), QStringLiteral("dotted"));

    // A cell without a background string must turn the table's fill transparent and not leave the
    // green taken over just before.
    v.setBackgroundHexColorString(QString());
    t->reflectSelectedCellProperties(v);
    EXPECT_EQ(t->fillColor().alpha(), 0);
}

// A spot holds one image at most. The third image names the same spot as the first and replaces
// it, so two remain, and the lookup must find the newer one. The table has no cells, so adding
// does not depend on them.
TEST_F(TableEditionTest, ImagesReplaceTheOneInTheirCell)
{
    auto t = modeltest::make<SKTTable>();
    auto place = [](int row, int column, const char *name) {
        auto i = TransformView::initWithFrame(QRectF());
        i->setRowSpot(row);
        i->setColumnSpot(column);
        i->setImageName(QString::fromLatin1(name));
        return i;
    };
    t->addIntoImageArray(place(2, 3, "a"));
    t->addIntoImageArray(place(0, 0, "b"));
    t->addIntoImageArray(place(2, 3, "c"));
    ASSERT_EQ(t->imageArray().size(), 2);
    EXPECT_EQ(t->grabSelectedImageAtSpot(2, 3)->imageName(), QStringLiteral("c"));
    // An image whose row is SKTNone belongs to no cell and is not taken in; the count stays at
    // two.
    t->addIntoImageArray(place(SKTNone, 3, "d"));
    EXPECT_EQ(t->imageArray().size(), 2);
}

TEST_F(TableEditionTest, FirstCellGivesTheTableItsStyle)
{
    GridOptions o;
    o.background = QStringLiteral("336699");
    o.borderStyle = QStringLiteral("dashed");
    o.borderWidth = 3;
    auto first = myTextView::initWithFrame(QRectF());
    first->setBackgroundOpacity(0.0f);
    first->setBackgroundHexColorString(QStringLiteral(""));
    first->setTextAlignment(QStringLiteral("center"));
    first->setBorderLine(QStringLiteral("dashed"));
    // Building a table from a cell array reads the style from the first cell, so settings of the
    // table need not be passed along with it.
    auto t = modeltest::make<SKTTable>({{QStringLiteral("cellArray"), QVariant::fromValue(myTextViewList{first})}});
    // Building the table also changes the cell it was given: a background opacity of 0 is raised
    // to 1.
    EXPECT_FLOAT_EQ(first->backgroundOpacity(), 1.0f);
    EXPECT_EQ(t->fillColor().alpha(), 0);
    EXPECT_EQ(t->fontAlignment(), 1);
    EXPECT_EQ(t->borderStyle(), QStringLiteral("dashed"));

    auto styled = makeGrid(o);
    EXPECT_EQ(styled->fillColor(), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(styled->borderWidth(), 3);
}

TEST_F(TableEditionTest, CellEditorOnlyWhereCellsMayBeEdited)
{
    // Has to outlive the document that keeps its address, so it is declared first.
    modeltest::FakePageContext page;
    SKTDocument doc;
    doc.attachPageContext(&page);
    struct Row
    {
        const char *gridType;
        int brandFlag;
        bool selectable;
        QPointF touch;
        bool editable;
    };
    // 3 x 3 cells of 50 x 20 from (10, 10).
    const QPointF brandCell(15, 15), belowBrand(15, 35), menuItem(65, 35), outside(400, 400);
    // Sections and section templates refuse an editor, as does a table that is not selectable or a
    // touch outside the cells. In a dropdown only the column below the brand refuses, and only
    // while the brand is shown: the same touch is accepted with the flag at 0.
    for (const Row row : {Row{"table", 0, true, belowBrand, true}, Row{"table", 0, false, belowBrand, false},
                          Row{"section", 0, true, brandCell, false}, Row{"sectionTemplate", 0, true, brandCell, false},
                          Row{"dropdownmenu", 1, true, belowBrand, false}, Row{"dropdownmenu", 1, true, brandCell, true},
                          Row{"dropdownmenu", 1, true, menuItem, true}, Row{"dropdownmenu", 0, true, belowBrand, true},
                          Row{"table", 0, true, outside, false}}) {
        GridOptions o;
        o.widths = {50, 50, 50};
        o.heights = {20, 20, 20};
        o.gridType = QString::fromLatin1(row.gridType);
        auto t = makeGrid(o);
        // The table is put into the document so that it can reach the page and its last touch,
        // which picks the cell to edit.
        doc.addInGraphics(t);
        t->setDropdownMenuShowBrandFlag(row.brandFlag);
        t->setSelectable(row.selectable);
        t->setFontFamily(kFont);
        t->setFontSize(14);
        page.lastTouch = row.touch;
        const auto editor = t->newEditingViewWithSuperviewBounds(QRectF(0, 0, 800, 600));
        EXPECT_EQ(editor.has_value(), row.editable) << row.gridType << " " << row.touch.x() << "," << row.touch.y();
        if (!editor) {
            // A refused request must leave no text storage selected, or later text commands could
            // act on a cell that is not being edited.
            EXPECT_EQ(t->selectedTextStorage(), nullptr);
            continue;
        }
        // The editor works on the cell's own text storage.
        const int r = t->grabRowSpot(int(row.touch.x()), int(row.touch.y()));
        const int c = t->grabColumnSpot(int(row.touch.x()), int(row.touch.y()));
        EXPECT_EQ(editor->textStorage, t->grabSelectedTableCellHelper(r, c)->textStorage());
        EXPECT_EQ(editor->frame, QRectF(t->grabSelectedCellRect(r, c)));
        // The editor may grow downwards but not sideways: it keeps the cell's width of 50 and may
        // reach the bottom of the 600 high view. For a cell starting at y 30 that leaves 570.
        EXPECT_EQ(editor->maxSize, QSizeF(50, 600 - editor->frame.y()));
        EXPECT_EQ(t->selectedTextStorage(), editor->textStorage);
        // Ends the edit begun above; until then selectedTextStorage keeps answering the cell's
        // storage.
        t->finalizeEditingView();
        EXPECT_EQ(t->selectedTextStorage(), nullptr);
    }
}

} // namespace
