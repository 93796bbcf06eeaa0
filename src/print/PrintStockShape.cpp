/*
 * Turns a catalogue row's shape flags into a cutting outline and its pixel factor into a paper
 * size. Rows are found by comparing description texts with the shared catalogue; the kind of the
 * row then decides what is drawn. A null row is accepted throughout and gives plain stock or a
 * null size.
 */
#include "print/PrintStockShape.h"

#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"

#include <algorithm>

namespace PrintStockShape {

std::shared_ptr<LabelHelper> editionStockRow()
{
    // Never written after start-up: the fallback of a page on no stock.
    const QString description = EditionSettings::shared().selectedPrintStock;
    if (description.isEmpty())
        return nullptr;
    for (const std::shared_ptr<LabelHelper> &row : PrintStockCatalogue::shared())
        if (row->printDescription == description)
            return row;
    return nullptr;
}

Kind kindOf(const LabelHelper *row)
{
    if (!row)
        return Kind::Plain;
    // Round is tested first, so a row with both flags set is round; only the value 1 counts as
    // set.
    if (row->roundFlag == 1)
        return Kind::Round;
    if (row->ovalFlag == 1)
        return Kind::Oval;
    return Kind::Plain;
}

double cornerRadius(const QSizeF &canvas)
{
    return std::min(canvas.width(), canvas.height()) / 2.0;
}

QPainterPath outline(const LabelHelper *row, const QSizeF &canvas)
{
    QPainterPath path;
    const QRectF frame(QPointF(0, 0), canvas);
    switch (kindOf(row)) {
    case Kind::Round: {
        // A 200 x 200 canvas gets radius 100 and becomes a full circle; 300 x 200 also gets 100
        // and keeps straight stretches above and below.
        const double r = cornerRadius(canvas);
        path.addRoundedRect(frame, r, r);
        break;
    }
    case Kind::Oval:
        path.addEllipse(frame);
        break;
    case Kind::Plain:
        break;
    }
    return path;
}

QPainterPath outlineOfStock(const QString &description, const QSizeF &canvas)
{
    if (description.isEmpty())
        return outline(editionStockRow().get(), canvas);
    for (const std::shared_ptr<LabelHelper> &row : PrintStockCatalogue::shared())
        if (row->printDescription == description)
            return outline(row.get(), canvas);
    // An unknown description gives no outline; it does not fall back to the edition's stock.
    return outline(nullptr, canvas);
}

QSizeF pageSizePoints(const LabelHelper *row, const QSizeF &canvas)
{
    if (!row || row->canvasPixelFactor <= 0.0f)
        return {};
    // At 144 pixels per inch a pixel is half a point: 576 x 288 gives 288 x 144.
    const double points = 72.0 / double(row->canvasPixelFactor);
    return QSizeF(canvas.width() * points, canvas.height() * points);
}

} // namespace PrintStockShape
