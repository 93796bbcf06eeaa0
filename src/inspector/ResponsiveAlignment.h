#pragma once
// Where an object sits horizontally in its section cell on a responsive
// page, and the percent paddings that keep an image's proportions in its
// box. Pure geometry; the window applies the answers undoably.
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace ResponsiveAlignment {

enum Alignment { Auto = 0, Left = 1, Center = 2, Right = 3 };

// The new x of a graphic with `bounds` in `cell` under `alignment`; none
// when it stays (Auto or any other value, or no cell: an empty cell
// rectangle means the corner lies in no section cell).
std::optional<double> placedX(const QRectF &cell, const QRectF &bounds, int alignment);

struct Paddings
{
    int left = 0;
    int right = 0;
    bool operator==(const Paddings &) const = default;
};
// Left and right paddings in percent of the box width for an image of
// `imageSize` shown in `box`; none when the paddings stay (the box is not
// wider than the image at its height, or a size is zero).
std::optional<Paddings> imagePaddings(const QSizeF &box, const QSizeF &imageSize, int alignment);

} // namespace ResponsiveAlignment
