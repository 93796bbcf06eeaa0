#pragma once
// A graphic's fill from the colour panel or a colour drop.
class QColor;
class SKTGraphic;

namespace SKTColorFill {
// Switches the fill on in `color` (the graphic's own setColor) and gives it
// the hex string the published page takes its background from.
void fillWithColor(SKTGraphic &graphic, const QColor &color);
} // namespace SKTColorFill
