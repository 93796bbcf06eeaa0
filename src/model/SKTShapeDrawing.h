#pragma once
// Painting of the plain outline kinds (rectangles and circles) with their
// fill and stroke settings.
#include <QPainterPath>

class QPainter;
class SKTGraphic;

namespace SKTDrawing {
// Fills `outline` when the graphic draws its fill and strokes it in the
// stroke colour and width when it draws its stroke, at the graphic's
// opacity and turned by its rotation.
void paintOutlineWithFillAndStroke(QPainter *painter, const SKTGraphic &graphic, const QPainterPath &outline);
}
