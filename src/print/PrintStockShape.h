#pragma once
// The outline of a print stock on its design canvas, and the
// paper size one design prints on. Round stock is cut to a circle (a
// rounded rectangle whose radius is half the smaller side), oval stock to
// the inscribed oval; everything else has no outline. Canvas, thumbnails,
// page pictures, PDFs and prints all take it from here, so they agree.
#include <QPainterPath>
#include <QSizeF>
#include <memory>

class LabelHelper;

namespace PrintStockShape {

enum class Kind { Plain, Round, Oval };

// The catalogue row of the stock the edition starts with (the stock of a
// page that has none of its own); null when it has none or it is unknown.
std::shared_ptr<LabelHelper> editionStockRow();

Kind kindOf(const LabelHelper *row);
// Corner radius of round stock on a canvas of `canvas`: half the smaller side.
double cornerRadius(const QSizeF &canvas);
// The outline of `row` on a canvas of `canvas` at the origin; an empty path
// for plain stock (or no row): nothing is cut.
QPainterPath outline(const LabelHelper *row, const QSizeF &canvas);
// The same for the stock `description` (a page's own); the edition's start
// stock's when empty.
QPainterPath outlineOfStock(const QString &description, const QSizeF &canvas);

// One design's paper in points: the canvas at the stock's pixels per inch,
// so a turned canvas gives turned paper. Null size when the row has no
// pixel factor.
QSizeF pageSizePoints(const LabelHelper *row, const QSizeF &canvas);

} // namespace PrintStockShape
