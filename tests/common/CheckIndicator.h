#pragma once
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

namespace testsupport {

// Where a row's check box is drawn, in the tree's viewport, after the row
// is scrolled into view: the point a user clicks to tick it.
inline QPoint checkIndicatorCenter(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
}

} // namespace testsupport
