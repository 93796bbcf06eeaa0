#pragma once
#include <QStringList>

// The named outlines that text boxes and images can take (`bubbleShape`) and
// that the objects palette shows. DataCentre::grabShapeBezierPath() draws
// them; names compare exactly, so "Star" is no shape.
namespace SKTShapes {

inline constexpr int kShapeCount = 20;
inline constexpr const char *kShapeNames[kShapeCount] = {
    "star",     "star2",    "star4",     "star4b",     "star10", "star25", "octagon",
    "triangle", "triangle2", "pyramid",  "polygon5",   "polygon6", "polygon7", "polygon10",
    "polygon12", "square",  "square_roundcorners", "circle", "rectangle", "rectangle_roundcorners",
};

// Side of the box every outline is drawn in; callers scale it into their bounds.
inline constexpr double kOutlineBoxSide = 100.0;

QStringList shapeNames();

} // namespace SKTShapes
