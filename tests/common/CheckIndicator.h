#pragma once
#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace testsupport {

// Where a row's check box is drawn, in the view's viewport, after the row
// is scrolled into view: the point a user clicks to tick it.
inline QPoint checkIndicatorCenter(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

// The tick a row shows.
inline Qt::CheckState checkState(const QModelIndex &index)
{
    return Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
}

} // namespace testsupport
