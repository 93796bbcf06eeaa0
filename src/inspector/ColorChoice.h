#pragma once
// The colour slots and the rules of colour choice that need no widget: which
// slot a control means, how many rows the swatch grid has, the title colour
// of a colour button, and the colour applied to every selected graphic of a
// fitting kind as one undoable edit.
#include "model/SKTGraphic.h"

#include <QColor>
#include <QString>

class SKTDocument;

namespace ColorChoice {

// typeOfColorFlag values.
enum Type { Shape = 0, Text = 1, HoverBackground = 2, HoverText = 3, Canvas = 4, Border = 5 };
constexpr int kTypeCount = 6;
constexpr int kSwatchesPerRow = 20;
constexpr int kSwatchSide = 20;
constexpr const char *kClearTitle = "Clear";

// The slot of item `index` of the classic colour-type pop-up ("Text",
// "Shape", "Hover Background", "Hover Text", "Canvas", "Border"); -1 for
// none. Titles are never compared, so translated titles work alike.
int typeForPopUpIndex(int index);
// The code name of the Format section (and the property name of the button) of a slot.
QString buttonName(int type);
// The slot of a button's property name, or -1.
int typeForButtonName(const QString &name);
// Text and Border cannot take the clear colour.
bool clearDisabled(int type);

// Rows of the swatch grid for a palette of `count` entries: a partial last
// row is a row too, so every entry can be picked.
int gridRows(int count);

// Black or white, whichever reads better on `color` (by its luminance).
QColor titleColor(const QColor &color);
// The title of a colour button: "Clear" for the clear colour (alpha 0 or
// invalid), else six upper-case hex digits.
QString buttonTitle(const QColor &color);

// The colour a slot shows for `hex` ("CLEAR0", empty or none: clear).
QColor colorOfHex(const QString &hex);

// Applies `hex` as `type` to each graphic of a fitting kind (text boxes,
// lines, tables, images by the slot), each refreshing what it shows. With a
// document the changes are recorded on its undo manager; the caller groups
// them. Canvas applies to no graphic. Answers whether any graphic took it.
bool applyToGraphics(SKTDocument *document, const SKTGraphicList &graphics, int type, const QString &hex);

// The undo step of a pick in a slot: "Change of Hover Shape Color" and the
// like, so the user knows which colour Undo takes back.
QString undoActionName(int type);

} // namespace ColorChoice
