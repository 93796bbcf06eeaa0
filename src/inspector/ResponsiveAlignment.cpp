/*
 * Computes horizontal positions and image paddings from rectangles and sizes alone, keeping no
 * state. An empty optional tells the caller to leave the present value as it is.
 */
#include "inspector/ResponsiveAlignment.h"

#include <cmath>

namespace ResponsiveAlignment {

std::optional<double> placedX(const QRectF &cell, const QRectF &b, int alignment)
{
    if (cell.isNull() || cell.width() <= 0)
        return std::nullopt;
    const int cx = int(std::trunc(cell.x()));
    const int cr = int(std::trunc(cell.x() + cell.width()));
    const int bx = int(std::trunc(b.x()));
    const int br = int(std::trunc(b.x() + b.width()));
    switch (alignment) {
    case Left:
        return cell.x();
    // A cell from 10 to 111 and a graphic at 20.5, 30 wide, give 20.5 - 10 + 50 - 15 = 45.5.
    case Center:
        // Whole-point halves; the fraction of the graphic's x stays.
        return b.x() + (cx - bx) + (cr - cx) / 2 - (br - bx) / 2;
    case Right:
        return cr - b.width();
    default:
        return std::nullopt;
    }
}

std::optional<Paddings> imagePaddings(const QSizeF &box, const QSizeF &image, int alignment)
{
    if (image.width() <= 0 || image.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    // The image's width once scaled to the box height. A 50 x 100 image in a 200 x 100 box shows
    // 50 wide, leaving 75 or 37.5 percent per side: centred gives 37 and 37, Left gives 0 and 75.
    const double shown = image.width() / image.height() * box.height();
    const double side = (box.width() - shown) * 0.5;
    // Written as a negation so that a side that is not a number is refused too.
    if (!(side > 0))
        return std::nullopt;
    const double p = side / box.width() * 100.0;
    double left = p, right = p;
    if (alignment == Left) {
        left = 0;
        right = 2 * p;
    } else if (alignment == Right) {
        left = 2 * p;
        right = 0;
    }
    return Paddings{int(std::trunc(left)), int(std::trunc(right))};
}

} // namespace ResponsiveAlignment
