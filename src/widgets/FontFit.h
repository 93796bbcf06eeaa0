#pragma once
#include <QSizeF>
#include <QString>

namespace FontFit {

// The largest point size from 5 to 299 at which `text` in `family` fits
// `box` on one line; 4 when it does not fit even at 5.
int largestFittingPointSize(const QString &text, const QString &family, const QSizeF &box);

} // namespace FontFit
