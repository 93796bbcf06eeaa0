// How the table's own settings (what the inspector edits) reach its cells,
// and how a chosen cell's look becomes the table's settings.
#include "model/SKTTable.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Stands in the cells' colour strings for "no background". reflectSelectedCellProperties turns the
// same word back into a transparent fill, so writer and reader must agree on it.
const QString kClear = QStringLiteral("CLEAR0");

// Merging changes only the attributes present in `format`, so a colour merge leaves the fonts of
// the text alone. A cell without text storage is skipped.
void mergeWholeText(myTextView &cell, const QTextCharFormat &format)
{
    if (const auto storage = cell.textStorage()) {
        QTextCursor cursor(storage.get());
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(format);
    }
}

// The block format holds nothing but the alignment, so the merge keeps each paragraph's line
// height and margins.
void alignWholeText(myTextView &cell, Qt::Alignment alignment)
{
    if (const auto storage = cell.textStorage()) {
        QTextCursor cursor(storage.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setAlignment(alignment);
        cursor.mergeBlockFormat(block);
    }
}

// Table alignment number to paragraph alignment and word.
std::pair<Qt::Alignment, QString> alignmentOf(int fontAlignment)
{
    // Any number outside 0 to 2, negative ones included, means justified.
    switch (fontAlignment) {
    case 0: return {Qt::AlignLeft, QStringLiteral("left")};
    case 1: return {Qt::AlignHCenter, QStringLiteral("center")};
    case 2: return {Qt::AlignRight, QStringLiteral("right")};
    default: return {Qt::AlignJustify, QStringLiteral("justify")};
    }
}

// Reads back the words alignmentOf gives; an unknown or empty word counts as left. A table
// alignment of 7 thus goes out as "justify" and comes back as 3.
int alignmentNumber(const QString &word)
{
    if (word == QLatin1String("center"))
        return 1;
    if (word == QLatin1String("right"))
        return 2;
    if (word == QLatin1String("justify"))
        return 3;
    return 0;
}

// Both tests are needed: an invalid QColor still reports full alpha, so alpha alone would take an
// unset fill for an opaque one. A fill with even the faintest alpha above 0 counts as a colour.
bool isClearColor(const QColor &c)
{
    return !c.isValid() || c.alpha() == 0;
}

// The table's own value goes to each cell it styles.
template <class T, class V>
void setOnTargetCells(SKTTable &table, void (myTextView::*set)(const T &), const V &value)
{
    // The value is read from the table once, before the loop, and its type is deduced apart from
    // the setter's, so it only has to convert to what the setter takes.
    for (const myTextViewPtr &c : table.targetCells())
        ((*c).*set)(value);
    table.refreshLayout();
}

} // namespace

// Narrows to the selected cells only when the edition allows cell selection and a cell is
// selected. With 2 of 6 cells selected that gives 2; with the setting off, or nothing selected,
// all 6. Null entries are dropped, so callers dereference without checking.
myTextViewList SKTTable::targetCells() const
{
    const bool onlySelected = EditionSettings::shared().selectableTableCells && isThereACellCurrentlySelected();
    myTextViewList out;
    for (const myTextViewPtr &c : m_cellHelperArray) {
        if (c && (!onlySelected || c->selected()))
            out.append(c);
    }
    return out;
}

// Writes back values the table already holds, so nothing changes size. The update methods call it
// once after their loop rather than once for each cell.
void SKTTable::refreshLayout()
{
    setBounds(bounds());
    // The column count is a redraw key: setting it again redraws the table.
    setNumOfColumns(numOfColumns());
}

void SKTTable::updateHoverTextColor()
{
    setOnTargetCells(*this, &myTextView::setHoverTextColorString, hoverTextColorString());
}

void SKTTable::updateHoverBackgroundColor()
{
    setOnTargetCells(*this, &myTextView::setHoverColorString, hoverColorString());
}

void SKTTable::updateTextColor()
{
    for (const myTextViewPtr &c : targetCells()) {
        // The table's opacity replaces the colour's own alpha and is not multiplied with it: a
        // font colour at 0.5 with opacity 0.5 is drawn at 0.5. Only the characters get this
        // colour; the text view and the hex strings keep the plain one.
        QColor color = fontColor();
        color.setAlphaF(float(opacity()));
        QTextCharFormat f;
        f.setForeground(color);
        mergeWholeText(*c, f);
        c->textView().setTextColor(fontColor());
        c->setTextColorString(textHexColorString());
        c->setTextHexColorString(textHexColorString());
    }
    refreshLayout();
}

void SKTTable::updateLineSpacing()
{
    setOnTargetCells(*this, &myTextView::setLineSpacing, lineSpacing());
}

void SKTTable::updateBorderColor()
{
    setOnTargetCells(*this, &myTextView::setBorderHexColorString, borderHexColorString());
}

void SKTTable::updateBackgroundColor()
{
    for (const myTextViewPtr &c : targetCells()) {
        // The fill colour decides, not the hex string: with a transparent fill, a hex string left
        // from an earlier colour is ignored and the cell gets the clear word.
        const QString value = isClearColor(fillColor()) ? kClear : backgroundHexColorString();
        c->setBackgroundHexColorString(value);
        c->setColorString(value);
    }
    refreshLayout();
}

// Copies twelve values: columns, shift and shift type for four sizes.
// reflectSelectedCellProperties reads the same twelve back, so a setting added on one side belongs
// on the other too.
void SKTTable::updateSectionGridSettings()
{
    for (const myTextViewPtr &c : targetCells()) {
        c->setXsGridColumns(xsGridColumns());
        c->setSmallGridColumns(smallGridColumns());
        c->setMediumGridColumns(mediumGridColumns());
        c->setLargeGridColumns(largeGridColumns());
        c->setXsGridColumns_shift(xsGridColumns_shift());
        c->setSmallGridColumns_shift(smallGridColumns_shift());
        c->setMediumGridColumns_shift(mediumGridColumns_shift());
        c->setLargeGridColumns_shift(largeGridColumns_shift());
        c->setXsGridColumns_shiftType(xsGridColumns_shiftType());
        c->setSmallGridColumns_shiftType(smallGridColumns_shiftType());
        c->setMediumGridColumns_shiftType(mediumGridColumns_shiftType());
        c->setLargeGridColumns_shiftType(largeGridColumns_shiftType());
    }
    refreshLayout();
}

void SKTTable::updateFontSize()
{
    for (const myTextViewPtr &c : targetCells()) {
        // Each cell keeps its own family and takes only the size from the table, so a table of
        // mixed families stays mixed. updateFontFamily does the reverse.
        const QFont font = cellFont(c->familyName(), fontSize());
        c->textView().setFont(font);
        QTextCharFormat f;
        // setFont fills in every font property, so the merge also replaces bold or italic runs
        // inside the text with the weight and slant of this font. The text colour survives.
        f.setFont(font);
        mergeWholeText(*c, f);
        c->setFontSize(fontSize());
    }
    refreshLayout();
}

void SKTTable::updateFontFamily()
{
    for (const myTextViewPtr &c : targetCells()) {
        // The size comes from the cell, so cells set to different sizes keep them when the family
        // changes.
        const QFont font = cellFont(fontFamily(), c->fontSize());
        c->textView().setFont(font);
        QTextCharFormat f;
        f.setFont(font);
        mergeWholeText(*c, f);
        c->setFamilyName(fontFamily());
    }
    refreshLayout();
}

void SKTTable::updateTextAlignment()
{
    // One table number yields both forms a cell needs: the flag for its paragraphs and view, and
    // the word that alignmentNumber later reads back.
    const auto [alignment, word] = alignmentOf(fontAlignment());
    for (const myTextViewPtr &c : targetCells()) {
        alignWholeText(*c, alignment);
        c->textView().setAlignment(int(alignment));
        c->setTextAlignment(word);
    }
    refreshLayout();
}

void SKTTable::updateOpacity()
{
    for (const myTextViewPtr &c : targetCells()) {
        c->setAlphaValue(opacity());
        c->setOpacity(float(opacity()));
    }
    refreshLayout();
}

void SKTTable::updateShadow()
{
    // The table holds a number and the cell a bool, so any value but 0 turns the shadow on; a flag
    // of 3 comes back from the cell as 1.
    setOnTargetCells(*this, &myTextView::setShadowFlag, shadowFlag() != 0);
}

// Replaces formats where the single update methods merge them, so styling inside the text and
// differences between the target cells in the settings written here are lost.
void SKTTable::refreshStyle()
{
    const auto [alignment, word] = alignmentOf(fontAlignment());
    const QFont font = cellFont(fontFamily(), fontSize());
    for (const myTextViewPtr &c : targetCells()) {
        if (const auto storage = c->textStorage()) {
            QTextCursor cursor(storage.get());
            cursor.select(QTextCursor::Document);
            // Every other attribute the text held goes.
            cursor.setCharFormat(QTextCharFormat());
            QTextBlockFormat block;
            // Size times spacing, in single precision: 12 at a spacing of 1.5 gives a fixed height
            // of 18. A product of 0 or less sets no height, which leaves the lines at their
            // natural one.
            const qreal lineHeight = qreal(float(fontSize()) * lineSpacing());
            if (lineHeight > 0)
                block.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
            block.setAlignment(alignment);
            // Setting, not merging, drops earlier indents, margins and any old fixed line height,
            // even when no new height was set above.
            cursor.setBlockFormat(block);
            QTextCharFormat chars;
            chars.setFont(font);
            QColor color = fontColor();
            color.setAlphaF(float(opacity()));
            chars.setForeground(color);
            cursor.setCharFormat(chars);
        }
        c->setTextAlignment(word);
        c->textView().setAlignment(int(alignment));
        c->setAlphaValue(opacity());
        c->setOpacity(float(opacity()));
        c->setShapeFlag(shapeFlag());
        c->setShadowFlag(shadowFlag() != 0);
        c->textView().setTextColor(fontColor());
        const QString background = isClearColor(fillColor()) ? kClear : backgroundHexColorString();
        c->setBackgroundHexColorString(background);
        c->setColorString(background);
        c->setTextColorString(textHexColorString());
        c->setTextHexColorString(textHexColorString());
        c->setHoverTextColorString(hoverTextColorString());
        c->setHoverColorString(hoverColorString());
        c->setBorderLine(borderStyle());
        c->setBorderStyle(borderStyle());
        c->setBorderWidth(borderWidth());
        c->setBorderHexColorString(borderHexColorString());
        c->textView().setFont(font);
        c->setTemplateName(templateName());
        c->setCornerRadius(float(cornerRadius()));
        c->setFamilyName(fontFamily());
        c->setFontSize(fontSize());
        // A cell belongs to no group and no form.
        c->setGroupNumber(SKTNone);
        c->setFormType(QStringLiteral(""));
        c->setFormRequiredFlag(0);
        c->setFormOptionTag(SKTNone);
        c->setFormTag(SKTNone);
        c->setScrollFlag(scrollFlag());
        c->setStrokeWidth(float(strokeWidth()));
    }
    refreshLayout();
}

// The reverse of the update methods: the cell is only read, and its look becomes the table's
// settings.
void SKTTable::reflectSelectedCellProperties(const myTextView &v)
{
    const QString bg = v.backgroundHexColorString();
    // Empty and clear strings are caught before the hex conversion. An empty one becomes a
    // transparent fill, so the next background update writes the clear word to the cells instead.
    setFillColor(bg.isEmpty() || bg == kClear ? QColor(Qt::transparent) : DataCentre::colorWithHexString(bg));
    setBackgroundHexColorString(bg);
    setOpacity(v.alphaValue());
    setFontColor(DataCentre::colorWithHexString(v.textColorString()));
    const QFont font = v.textView().font();
    setFontFamily(font.family());
    // pointSizeF is -1 for a font sized in pixels, in which case the pixel number is taken as the
    // size. The cast below drops fractions: 13.5 becomes 13.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : qreal(font.pixelSize());
    setFontSize(int(points));
    setShadowFlag(v.shadowFlag() ? 1 : 0);
    setHoverTextColorString(v.hoverTextColorString());
    setHoverColorString(v.hoverColorString());
    setTextHexColorString(v.textColorString());
    setBorderHexColorString(v.borderHexColorString());
    setBorderColor(DataCentre::colorWithHexString(v.borderHexColorString()));
    setFontAlignment(alignmentNumber(v.textAlignment()));
    setLineSpacing(v.lineSpacing());
    setXsGridColumns(v.xsGridColumns());
    setSmallGridColumns(v.smallGridColumns());
    setMediumGridColumns(v.mediumGridColumns());
    setLargeGridColumns(v.largeGridColumns());
    setXsGridColumns_shift(v.xsGridColumns_shift());
    setSmallGridColumns_shift(v.smallGridColumns_shift());
    setMediumGridColumns_shift(v.mediumGridColumns_shift());
    setLargeGridColumns_shift(v.largeGridColumns_shift());
    setXsGridColumns_shiftType(v.xsGridColumns_shiftType());
    setSmallGridColumns_shiftType(v.smallGridColumns_shiftType());
    setMediumGridColumns_shiftType(v.mediumGridColumns_shiftType());
    setLargeGridColumns_shiftType(v.largeGridColumns_shiftType());
}

// Keeps one image for each column and row spot: a new image takes the place of the one already
// there and goes to the end of the list.
void SKTTable::addIntoImageArray(const TransformViewPtr &image)
{
    if (!image)
        return;
    for (const TransformViewPtr &existing : m_imageArray) {
        if (existing && existing->columnSpot() == image->columnSpot() && existing->rowSpot() == image->rowSpot()) {
            // `existing` refers to an element inside the list, so a copy of the pointer is passed
            // to the removal. The loop must then stop, because removing invalidates its iterators.
            const TransformViewPtr old = existing;
            m_imageArray.removeAll(old);
            break;
        }
    }
    // An image without a full spot is not stored. One already listed whose spot was since set to
    // SKTNone can match itself above, so passing it again takes it out.
    if (image->columnSpot() != SKTNone && image->rowSpot() != SKTNone)
        m_imageArray.append(image);
}
