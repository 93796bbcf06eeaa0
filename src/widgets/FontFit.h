#pragma once
#include <QSizeF>
#include <QString>

namespace FontFit {

// The largest point size from 5 to 299 at which `text` in `family` fits
// `box` on one line; 4 when it does not fit even at 5. `near`, a size the
// answer is likely to be (the last one found), is where the search starts:
// the answer is the same from anywhere, only the sizes measured differ.
int largestFittingPointSize(const QString &text, const QString &family, const QSizeF &box, int near = 0);

// `text` on one line in `family` at `pointSize`, as the search measures it.
QSizeF measure(const QString &text, const QString &family, int pointSize);

} // namespace FontFit
