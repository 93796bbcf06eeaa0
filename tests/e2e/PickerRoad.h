#pragma once
// The contact picker as the merge roads use it: cards imported through its
// button, rows ticked with a click on their check boxes.
#include "Road.h"
#include "CheckIndicator.h"

#include "platform/FilePanel.h"
#include "widgets/ContactPickerView.h"
#include "window/dialogs/ContactViewController.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>

namespace e2e {

// The picker's people after `vcf` is imported through its button; null
// (with a failure) when `people` do not show.
inline QTreeWidget *importCards(ContactViewController *picker, const QString &vcf, int people)
{
    QTreeWidget *tree = picker->peoplePickerView()->treeView();
    FilePanel::queueAnswer(vcf);
    Road::click(Road::control<QAbstractButton>(QStringLiteral("importVCardButton"), picker));
    const bool shown = Road::waitFor([tree, people] { return tree->topLevelItemCount() == people; }, 10000);
    EXPECT_TRUE(shown) << tree->topLevelItemCount() << " people of " << people;
    return shown ? tree : nullptr;
}

// The visible item `outlet` of the window's merged bar, its menus opened
// (and so validated) on the way down, or null.
inline QAction *barItem(QMainWindow *w, const QString &outlet)
{
    QAction *found = nullptr;
    std::function<void(QMenu *)> visit = [&](QMenu *menu) {
        Q_EMIT menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (!a->isVisible())
                continue;
            if (a->property("outlet").toString() == outlet)
                found = a;
            else if (a->menu())
                visit(a->menu());
        }
    };
    for (QAction *top : w->menuBar()->actions())
        if (top->isVisible() && top->menu() && !found)
            visit(top->menu());
    return found;
}

// Ticks a row of the picker with a click on its check box.
inline void tickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    Road::click(tree->viewport(), testsupport::checkIndicatorCenter(tree, item));
    EXPECT_EQ(item->checkState(0), Qt::Checked) << item->text(0).toStdString() << item->text(1).toStdString();
}

} // namespace e2e
