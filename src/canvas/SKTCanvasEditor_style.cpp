// Copy and paste style, screen-width matching and the colour panel's fill.
#include "canvas/SKTCanvasEditor.h"

#include "canvas/SKTCanvasTargets.h"
#include "canvas/SKTColorFill.h"
#include "edition/DataCentre.h"
#include "insertion/TableEditStep.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/UndoManager.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The text look, in the order it is applied.
const QStringList &textStyleKeys()
{
    // Built once, on the first call, and returned by reference. The list holds 48 keys: the 15
    // named here, 32 box keys and the vertical alignment. Callers copy it before they extend it.
    static const QStringList keys = [] {
        QStringList k{QStringLiteral("fontColor"), QStringLiteral("fontFamily"), QStringLiteral("fontSize"),
                      QStringLiteral("fontAlignment"), QStringLiteral("fillColor"),
                      QStringLiteral("backgroundHexColorString"), QStringLiteral("textHexColorString"),
                      QStringLiteral("borderStyle"), QStringLiteral("borderWidth"),
                      QStringLiteral("borderHexColorString"), QStringLiteral("borderColor"),
                      QStringLiteral("lineSpacing"), QStringLiteral("hoverColorString"),
                      QStringLiteral("hoverTextColorString"), QStringLiteral("cornerRadius")};
        // Two boxes, four sides and four suffixes give 32 keys. For "top" and "Margin" they are
        // "topMargin", "topMarginType", "topMarginLevelString" and "topMarginInPx"; the empty
        // suffix stands for the plain value.
        for (const char *box : {"Margin", "Padding"})
            for (const char *side : {"top", "bottom", "left", "right"})
                for (const char *suffix : {"", "Type", "LevelString", "InPx"})
                    k << QString::fromLatin1(side) + QString::fromLatin1(box) + QString::fromLatin1(suffix);
        k << QStringLiteral("verticalAlignment");
        return k;
    }();
    return keys;
}

// The table look (the box model stays the table's own).
const QStringList &tableStyleKeys()
{
    // Margins and the per-side paddings are left out; the single "padding" value does travel with
    // the look.
    static const QStringList keys{QStringLiteral("fontColor"), QStringLiteral("fontFamily"),
                                  QStringLiteral("fontSize"), QStringLiteral("fontAlignment"),
                                  QStringLiteral("fillColor"), QStringLiteral("backgroundHexColorString"),
                                  QStringLiteral("textHexColorString"), QStringLiteral("borderWidth"),
                                  QStringLiteral("padding"), QStringLiteral("borderStyle"),
                                  QStringLiteral("borderHexColorString"), QStringLiteral("borderColor"),
                                  QStringLiteral("lineSpacing"), QStringLiteral("hoverColorString"),
                                  QStringLiteral("hoverTextColorString"), QStringLiteral("cornerRadius")};
    return keys;
}

// Writes through setValue by name, in list order, so a caller that wants to undo the copy must
// read the old values first.
void copyKeys(SKTGraphic &target, const SKTGraphic &source, const QStringList &keys)
{
    for (const QString &key : keys)
        target.setValue(key, source.value(key));
}

// "left", "center" and "right" keep their side; anything else justifies.
std::pair<Qt::Alignment, QString> cellAlignment(const QString &word)
{
    // The comparison is exact and case-sensitive: "Left" or an empty word comes out as "justify".
    // Flag and word are returned together so that the cell's stored word matches the alignment its
    // text is given.
    if (word == QLatin1String("left"))
        return {Qt::AlignLeft, word};
    if (word == QLatin1String("center"))
        return {Qt::AlignHCenter, word};
    if (word == QLatin1String("right"))
        return {Qt::AlignRight, word};
    return {Qt::AlignJustify, QStringLiteral("justify")};
}

// Restyles a cell without touching its words. The look is held in the text storage, in the text
// view and in the cell's own fields, and they must be set together or they disagree about what the
// cell looks like.
void copyCellStyle(myTextView &target, const myTextView &source)
{
    // A size of 0 or less becomes -1, which QFont takes as not specified. The merge below takes
    // over specified font properties only, so the characters then keep the sizes they have.
    const QFont font(source.familyName(), source.fontSize() > 0 ? source.fontSize() : -1);
    const QColor textColor = DataCentre::colorWithHexString(source.textHexColorString());
    QColor foreground = textColor;
    // The opacity goes into the colour of the stored characters; the text view gets the colour
    // without it, and the cell keeps the opacity as a value of its own.
    foreground.setAlphaF(float(source.alphaValue()));
    const auto [alignment, alignmentWord] = cellAlignment(source.textAlignment());

    // A cell without storage skips the character and paragraph formats but still takes the
    // remaining values.
    if (const std::shared_ptr<QTextDocument> storage = target.textStorage()) {
        QTextCursor cursor(storage.get());
        // With the whole document selected, the merges reach each character and paragraph.
        // Merging, unlike setting, leaves formats not named here, such as bold words, as they
        // were.
        cursor.select(QTextCursor::Document);
        QTextCharFormat chars;
        chars.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        chars.setForeground(foreground);
        cursor.mergeCharFormat(chars);
        QTextBlockFormat block;
        block.setAlignment(alignment);
        cursor.mergeBlockFormat(block);
    }
    target.setTextAlignment(alignmentWord);
    target.textView().setAlignment(int(alignment));
    target.setAlphaValue(source.alphaValue());
    target.setShapeFlag(source.shapeFlag());
    target.setShadowFlag(source.shadowFlag());
    target.textView().setTextColor(textColor);
    target.setBackgroundHexColorString(source.backgroundHexColorString());
    // Background and text colour are each kept under two names. Both are filled from the source's
    // hex string, so they agree afterwards whatever the source held in its second one.
    target.setColorString(source.backgroundHexColorString());
    target.setTextColorString(source.textHexColorString());
    target.setTextHexColorString(source.textHexColorString());
    target.setHoverTextColorString(source.hoverTextColorString());
    target.setHoverColorString(source.hoverColorString());
    target.setBorderLine(source.borderLine());
    target.setBorderWidth(source.borderWidth());
    target.setBorderHexColorString(source.borderHexColorString());
    target.textView().setFont(font);
    target.setCornerRadius(source.cornerRadius());
    target.setFamilyName(source.familyName());
    target.setFontSize(source.fontSize());
    target.setLineSpacing(source.lineSpacing());
    // A restyled cell stops being a form field or a grouped cell.
    target.setGroupNumber(SKTNone);
    target.setFormType(QStringLiteral(""));
    target.setFormRequiredFlag(0);
    target.setFormOptionTag(SKTNone);
    target.setFormTag(SKTNone);
}

// Cells are paired by row and column, and target cells beyond the source's grid keep their look. A
// source of 2 rows and 3 columns pasted on 3 rows and 2 columns restyles the four cells in rows 0
// and 1.
void pasteTableStyle(SKTTable &target, const SKTTable &source)
{
    copyKeys(target, source, tableStyleKeys());
    target.setPadding(source.padding());
    for (int r = 0; r < source.numOfRows(); ++r) {
        for (int c = 0; c < source.numOfColumns(); ++c) {
            if (r >= target.numOfRows() || c >= target.numOfColumns())
                continue;
            const myTextViewPtr from = source.grabSelectedTableCellHelper(r, c);
            const myTextViewPtr to = target.grabSelectedTableCellHelper(r, c);
            // A position where either table returns no cell is passed over, and a cell is not
            // copied onto itself.
            if (from && to && from != to)
                copyCellStyle(*to, *from);
        }
    }
    // Laid out once, after the last cell, since fonts and line spacing may have changed in many of
    // them.
    target.refreshLayout();
}

using KeyValues = QHash<QString, QVariant>;

// The values of `keys` the document does not record for undo by itself.
KeyValues unrecordedValues(const SKTGraphic &graphic, const QStringList &keys)
{
    // The answer depends on the graphic, as each names its own observed keys. Leaving those out
    // keeps one change from being recorded twice. Call this before the change, or the old values
    // are gone.
    const QStringList recorded = graphic.keysForValuesToObserveForUndo();
    KeyValues values;
    for (const QString &key : keys)
        if (!recorded.contains(key))
            values.insert(key, graphic.value(key));
    return values;
}

// Other kinds of graphic pass through unchanged; a colour change can bring them here on undo.
void restyle(SKTGraphic &graphic)
{
    if (auto *text = dynamic_cast<SKTText *>(&graphic))
        text->refreshStyle();
    else if (auto *table = dynamic_cast<SKTTable *>(&graphic))
        table->refreshLayout();
}

// Puts `values` back and records the values they replace, so that undo and
// redo each bring back the other.
void restoreValues(SKTDocument *document, const SKTGraphicPtr &graphic, const KeyValues &values)
{
    KeyValues replaced;
    // A hash has no fixed order, so the values go back in arbitrary order, and the refresh waits
    // until the last is set. Each old value is read just before it is overwritten.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        replaced.insert(it.key(), graphic->value(it.key()));
        graphic->setValue(it.key(), it.value());
    }
    restyle(*graphic);
    UndoManager *undo = document->undoManager();
    // With a value changed from A to B, undo puts A back and registers B, and redo puts B back and
    // registers A. The step shares ownership of the graphic, which stays alive after leaving the
    // page; the document is a plain pointer and must outlive the step.
    if (undo->isUndoRegistrationEnabled())
        undo->registerUndo([document, graphic, replaced] { restoreValues(document, graphic, replaced); }, document);
}

// Records how to bring back `before` when the values differ now.
void recordValues(SKTDocument *document, const SKTGraphicPtr &graphic, const KeyValues &before)
{
    // Without a document the change stands, but there is nothing to undo it with.
    if (!document)
        return;
    bool changed = false;
    // One difference is enough to record the whole set; a paste that changes none of these values
    // registers nothing here.
    for (auto it = before.cbegin(); it != before.cend() && !changed; ++it)
        changed = graphic->value(it.key()) != it.value();
    UndoManager *undo = document->undoManager();
    if (changed && undo->isUndoRegistrationEnabled())
        undo->registerUndo([document, graphic, before] { restoreValues(document, graphic, before); }, document);
}

// Only text boxes match the screen's width; each keeps its top and height.
void setScreenWidthMatch(const SKTGraphicList &graphics, bool match, double x, double width)
{
    for (const SKTGraphicPtr &g : graphics) {
        if (!dynamic_cast<SKTText *>(g.get()))
            continue;
        // Read before the flag is set, so top and height are those from before the change. A box
        // at x 40, y 30, 120 wide and 50 high becomes 0, 30, 9999, 50 when matched; unmatching
        // then gives 200, 30, 200, 50, not its former x and width.
        const QRectF b = g->bounds();
        g->setMatchScreenFlag(match);
        g->setBounds(QRectF(x, b.y(), width, b.height()));
    }
}

} // namespace

void SKTColorFill::fillWithColor(SKTGraphic &graphic, const QColor &color)
{
    graphic.setColor(color);
    // The page publishes the hex form: it names the colour the canvas shows.
    if (!graphic.canSetDrawingFill())
        return;
    // Only an alpha of exactly 0 gives the clear word; a nearly transparent colour still goes
    // through the hex conversion.
    const QString hex = color.alpha() == 0 ? QStringLiteral("CLEAR0") : DataCentre::asHexString(color);
    if (graphic.backgroundHexColorString() != hex)
        graphic.setValue(QStringLiteral("backgroundHexColorString"), hex);
}

// Keeps the graphic itself, not a copy of its look: a source restyled after the copy is pasted
// with its newer look. With several of a kind selected the last one wins, and a kind missing from
// the selection keeps its earlier source.
void SKTCanvasEditor::grabCopyStyle()
{
    for (const SKTGraphicPtr &g : selectedGraphics()) {
        if (auto text = std::dynamic_pointer_cast<SKTText>(g))
            m_targets->styleTextbox = text;
        else if (auto table = std::dynamic_pointer_cast<SKTTable>(g))
            m_targets->styleTable = table;
    }
}

void SKTCanvasEditor::applyPasteStyle()
{
    const std::shared_ptr<SKTText> textSource = m_targets->styleTextbox;
    const std::shared_ptr<SKTTable> tableSource = m_targets->styleTable;
    UndoStep step(*this, QStringLiteral("Paste Style"));
    // Fonts, colours, text and box values undo with the fill, stroke and
    // bounds the document records itself: one step for the whole paste.
    SKTDocument *doc = document();
    for (const SKTGraphicPtr &g : selectedGraphics()) {
        if (auto *text = dynamic_cast<SKTText *>(g.get())) {
            // Text takes its look from text and tables from tables; a graphic with no source of
            // its kind, or that is the source, is left alone.
            if (!textSource || textSource.get() == text)
                continue;
            // The order matters: old values first, then the copy and the refresh, and the
            // comparison last, against the final values.
            const KeyValues before = unrecordedValues(*text, textStyleKeys());
            copyKeys(*text, *textSource, textStyleKeys());
            text->refreshStyle();
            recordValues(doc, g, before);
        } else if (auto *table = dynamic_cast<SKTTable *>(g.get())) {
            if (!tableSource || tableSource.get() == table)
                continue;
            QStringList keys = tableStyleKeys();
            keys << QStringLiteral("padding");
            const KeyValues before = unrecordedValues(*table, keys);
            {
                // The cells are records: the step keeps their copies.
                tableediting::EditStep cells(doc, SKTGraphicList{g}, QString());
                // The inner scope ends the cells' step before the table's own values are compared
                // and recorded.
                pasteTableStyle(*table, *tableSource);
            }
            recordValues(doc, g, before);
            // Cells are records: repaint the table here.
            Q_EMIT needsDisplayInRect(table->drawingBounds(zoomFactor()));
        }
    }
}

void SKTCanvasEditor::matchScreenWidth()
{
    UndoStep step(*this, QStringLiteral("Match Screen Width"));
    setScreenWidthMatch(selectedGraphics(), true, 0, 9999);
}

void SKTCanvasEditor::unMatchScreenWidth()
{
    UndoStep step(*this, QStringLiteral("Unmatch Screen Width"));
    setScreenWidthMatch(selectedGraphics(), false, 200, 200);
}

void SKTCanvasEditor::changeColor(const QColor &color)
{
    UndoStep step(*this, QStringLiteral("Set Color"));
    for (const SKTGraphicPtr &g : selectedGraphics()) {
        // If the document already records this key for the graphic, the set is empty and nothing
        // more is registered below.
        const KeyValues before = unrecordedValues(*g, {QStringLiteral("backgroundHexColorString")});
        SKTColorFill::fillWithColor(*g, color);
        recordValues(document(), g, before);
    }
}
