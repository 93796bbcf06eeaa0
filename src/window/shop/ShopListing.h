#pragma once
// The one-column listing of the product and category windows: names only,
// one row selected at a time, opened by a double click.
#include <QStringList>

class QTableWidget;
class QWidget;

namespace shoplisting {

QTableWidget *makeListingView(const QString &objectName, QWidget *parent);
// The rows of `view` become `names`, in the listing's type.
void showNames(QTableWidget *view, const QStringList &names);

} // namespace shoplisting
