#pragma once
// Every text a user types on a page, wherever it stands: text boxes and the
// shapes that hold text (every SKTText), and the cells of tables and of the
// other grids (sections, navigation bars, panels). Merges fill them and
// the questions before printing read them through this one list.
#include "model/SKTGraphic.h"

#include <QStringList>
#include <functional>

namespace TypedText {

// The texts of `graphics`, in page order; empty texts are left out.
QStringList texts(const SKTGraphicList &graphics);

// Gives every text the result of `change` for it: a text box through its
// own update, a cell through its record, after which its table is laid out
// again. Returns how many texts changed.
int rewrite(const SKTGraphicList &graphics, const std::function<QString(const QString &)> &change);

// The texts that do not fit their box or cell, as the canvas marks them, in
// page order.
QStringList cutTexts(const SKTGraphicList &graphics);

} // namespace TypedText
