/*
 * Builds the one-column table shared by the shop's list windows and fills it with names, where row
 * i shows names[i], an order the callers rely on to find the record behind a row.
 */
#include "window/shop/ShopListing.h"

#include "platform/FontActivation.h"
#include "widgets/NamedWidget.h"

#include <QHeaderView>
#include <QTableWidget>

QTableWidget *shoplisting::makeListingView(const QString &objectName, QWidget *parent)
{
    auto *view = makeNamed<QTableWidget>(objectName, 0, 1, parent);
    view->horizontalHeader()->setVisible(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(30);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(true);
    return view;
}

void shoplisting::showNames(QTableWidget *view, const QStringList &names)
{
    // Surplus rows go with their items, and the loop gives each remaining row a new one. The table
    // owns what setItem receives and deletes the item it replaces.
    view->setRowCount(int(names.size()));
    QFont font = FontActivation::font(QStringLiteral("Heiti TC"));
    font.setPointSize(11);
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QTableWidgetItem(names.at(i));
        item->setFont(font);
        view->setItem(i, 0, item);
    }
}
