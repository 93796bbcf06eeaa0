/*
 * Turns a colour picked for one of six slots into changes of the given graphics, and supplies the
 * names, titles and contrast colours shown around that choice. The slot number is the common key:
 * it indexes the name tables and selects which properties applyToGraphics writes. Those writes go
 * through SKTSelectionProxy, and a table then hands the new colour on to its cells inside an undo
 * step. The canvas slot is refused there, so its colour has to be applied elsewhere. Nothing is
 * kept between calls.
 */
#include "inspector/ColorChoice.h"

#include "edition/DataCentre.h"
#include "insertion/TableEditStep.h"
#include "inspector/SKTSelectionProxy.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <cmath>
#include <optional>

namespace ColorChoice {

namespace {

// The position in this list is the slot number, and typeForButtonName returns it as such, so the
// order must follow the type constants.
const char *const kButtonNames[kTypeCount] = {
    "selectedShapeColorButton",     "selectedTextColorButton", "selectedHoverColorButton",
    "selectedHoverTextColorButton", "canvasColorButton",       "selectedBorderColorButton",
};

// Text, colour and hex of a text or border colour: "CLEAR0" keeps its
// string with a black colour.
QColor strokeColorOf(const QString &hex)
{
    return DataCentre::isClearColorString(hex) ? QColor(Qt::black) : DataCentre::colorWithHexString(hex);
}

} // namespace

// The pop-up lists the slots in an order of its own, so its index is not a slot number: index 0
// means Text. An index outside the list gives -1.
int typeForPopUpIndex(int index)
{
    static const int types[] = {Text, Shape, HoverBackground, HoverText, Canvas, Border};
    return index >= 0 && index < kTypeCount ? types[index] : -1;
}

QString buttonName(int type)
{
    return type >= 0 && type < kTypeCount ? QString::fromLatin1(kButtonNames[type]) : QString();
}

int typeForButtonName(const QString &name)
{
    for (int t = 0; t < kTypeCount; ++t)
        if (name == QLatin1String(kButtonNames[t]))
            return t;
    return -1;
}

// These are the two slots that strokeColorOf serves, where a clear string still yields black and
// not transparency.
bool clearDisabled(int type)
{
    return type == Text || type == Border;
}

// Rounds up: a row filled exactly adds nothing, while one more swatch opens another row.
int gridRows(int count)
{
    return count <= 0 ? 0 : (count + kSwatchesPerRow - 1) / kSwatchesPerRow;
}

QColor titleColor(const QColor &color)
{
    const QColor c = color.toRgb();
    // Relative luminance of sRGB.
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // Pure red gives 0.2126, above the limit, and gets a black title; pure blue gives 0.0722 and
    // gets a white one.
    const double l = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    // Where black and white contrast equally with the colour.
    return l > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

QString buttonTitle(const QColor &color)
{
    // Only full transparency counts as clear; a partly transparent colour still shows its hex
    // value.
    if (!color.isValid() || color.alpha() == 0)
        return QString::fromLatin1(kClearTitle);
    return DataCentre::asHexString(color);
}

QColor colorOfHex(const QString &hex)
{
    // An empty string is treated like the clear colour, so the parser never sees it.
    if (hex.isEmpty() || DataCentre::isClearColorString(hex))
        return Qt::transparent;
    return DataCentre::colorWithHexString(hex);
}

// True when at least one graphic took the colour. Lines and images accept only Border, so a text
// colour applied to nothing but images returns false and changes nothing.
bool applyToGraphics(SKTDocument *document, const SKTGraphicList &graphics, int type, const QString &hex)
{
    if (type == Canvas)
        return false;
    const bool clear = DataCentre::isClearColorString(hex);
    const QColor fill = clear ? QColor(Qt::transparent) : DataCentre::colorWithHexString(hex);
    bool any = false;
    for (const SKTGraphicPtr &g : graphics) {
        auto write = [&](const char *key, const QVariant &value) {
            SKTSelectionProxy::writeUndoable(document, g, QString::fromLatin1(key), value);
        };
        // Each kind's keys by slot; false when the slot passes the kind over.
        auto writeKeys = [&](bool lineOrImage) {
            switch (type) {
            case Text:
                if (lineOrImage)
                    return false;
                // The colour and its hex string are written as a pair so that the two properties
                // keep describing the same choice.
                write("fontColor", strokeColorOf(hex));
                write("textHexColorString", hex);
                return true;
            case HoverBackground:
                if (lineOrImage)
                    return false;
                write("hoverColorString", hex);
                return true;
            case HoverText:
                if (lineOrImage)
                    return false;
                write("hoverTextColorString", hex);
                return true;
            case Border:
                write("borderColor", strokeColorOf(hex));
                write("borderHexColorString", hex);
                return true;
            // Canvas was turned away at the top, so this branch serves the shape fill.
            default:
                if (lineOrImage)
                    return false;
                write("fillColor", fill);
                write("backgroundHexColorString", hex);
                return true;
            }
        };
        if (auto *text = dynamic_cast<SKTText *>(g.get())) {
            if (writeKeys(false)) {
                if (type == Text || type == Border)
                    text->refreshStyle();
                any = true;
            }
        } else if (dynamic_cast<SKTLine *>(g.get()) || dynamic_cast<SKTImage *>(g.get())) {
            if (writeKeys(true)) {
                // Not every key redraws: setting the bounds again does.
                g->setBounds(g->bounds());
                any = true;
            }
        } else if (auto *table = dynamic_cast<SKTTable *>(g.get())) {
            // The cells take the table's colour; the step keeps them for Undo.
            std::optional<tableediting::EditStep> step;
            // The step lives in an optional declared outside this block so that it is still open
            // when the update calls below recolour the cells. Without a document no step is made,
            // but the table and its cells are still coloured.
            if (document) {
                step.emplace(document, SKTGraphicList{g}, QString());
                step->recorded([&] { writeKeys(false); });
            } else {
                writeKeys(false);
            }
            // These calls must follow writeKeys, because the cells copy the colour the table holds
            // at that moment.
            switch (type) {
            case Text:
                table->updateTextColor();
                break;
            case HoverBackground:
                table->updateHoverBackgroundColor();
                break;
            case HoverText:
                table->updateHoverTextColor();
                break;
            case Border:
                table->updateBorderColor();
                break;
            default:
                table->updateBackgroundColor();
                break;
            }
            any = true;
        }
    }
    return any;
}

QString undoActionName(int type)
{
    static const char *const names[kTypeCount] = {"Shape Color",      "Text Color",   "Hover Shape Color",
                                                  "Hover Text Color", "Canvas Color", "Border Color"};
    const QString what = type >= 0 && type < kTypeCount ? QString::fromLatin1(names[type]) : QStringLiteral("Color");
    // The pattern is translated before the slot name is put in, so a translation can place the
    // name where its grammar needs it. Untranslated, the Text slot reads "Change of Text Color";
    // an unknown type falls back to "Change of Color".
    return UndoManager::localizedString(QStringLiteral("Change of %@"))
        .replace(QLatin1String("%@"), UndoManager::localizedString(what));
}

} // namespace ColorChoice
