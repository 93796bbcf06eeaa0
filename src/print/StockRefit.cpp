#include "print/StockRefit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace StockRefit {

Factors factors(const QSizeF &before, double beforePixelsPerInch, const QSizeF &after, double afterPixelsPerInch)
{
    Factors f;
    if (before.width() <= 0 || before.height() <= 0 || after.width() <= 0 || after.height() <= 0)
        return f;
    f.x = after.width() / before.width();
    f.y = after.height() / before.height();
    const double onPaper = beforePixelsPerInch > 0 && afterPixelsPerInch > 0
                               ? afterPixelsPerInch / beforePixelsPerInch
                               : std::numeric_limits<double>::infinity();
    f.size = std::min({f.x, f.y, onPaper});
    return f;
}

QRectF refitted(const QRectF &was, const Factors &f, bool keepsProportions, const QSizeF &canvas)
{
    QRectF now(was.x() * f.x, was.y() * f.y, was.width() * f.x, was.height() * f.y);
    if (keepsProportions) {
        // Never larger than the box it stands in, since `size` is at most
        // either change: apart stays apart.
        const QPointF centre = now.center();
        now.setSize(was.size() * f.size);
        now.moveCenter(centre);
    }
    now.setSize(now.size().boundedTo(canvas));
    now.moveLeft(std::clamp(now.left(), 0.0, canvas.width() - now.width()));
    now.moveTop(std::clamp(now.top(), 0.0, canvas.height() - now.height()));
    return now;
}

int refittedFontSize(int size, const Factors &f)
{
    if (size <= 0)
        return size;
    // A hair under the exact product still counts as it: 60 x 0.5 is 30.
    return std::max(1, int(std::floor(size * f.size + 1e-9)));
}

} // namespace StockRefit
