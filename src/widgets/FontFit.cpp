#include "widgets/FontFit.h"
#include "platform/FontActivation.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace FontFit {

namespace {

constexpr int kSmallest = 5;
constexpr int kLargest = 299;
constexpr int kProbe = 100;

} // namespace

QSizeF measure(const QString &text, const QString &family, int pointSize)
{
    return QFontMetricsF(FontActivation::font(family, pointSize)).size(Qt::TextSingleLine, text);
}

int largestFittingPointSize(const QString &text, const QString &family, const QSizeF &box, int near)
{
    auto fits = [&](int size) {
        const QSizeF measured = measure(text, family, size);
        return measured.width() <= box.width() && measured.height() <= box.height();
    };
    // Every size loads a font engine of its own, so the scan starts where one
    // measure scaled in proportion says the edge is (or at the size given),
    // and steps from there: a few engines instead of one per size up to the
    // edge.
    int size = kSmallest;
    if (near >= kSmallest && near <= kLargest) {
        size = near;
    } else {
        const QSizeF probe = measure(text, family, kProbe);
        auto ratio = [](double room, double used) {
            return used > 0 ? room / used : std::numeric_limits<double>::infinity();
        };
        const double scale = std::min(ratio(box.width(), probe.width()), ratio(box.height(), probe.height()));
        if (scale >= 0)
            size = int(std::clamp(std::floor(scale * kProbe), double(kSmallest), double(kLargest)));
    }
    if (fits(size)) {
        while (size < kLargest && fits(size + 1))
            ++size;
        return size;
    }
    while (size > kSmallest) {
        --size;
        if (fits(size))
            return size;
    }
    return kSmallest - 1;
}

} // namespace FontFit
