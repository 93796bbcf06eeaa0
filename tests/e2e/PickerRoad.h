#pragma once
// The contact picker as the merge roads use it: cards imported through its
// button, rows ticked with a click on their check boxes.
#include "Road.h"
#include "CheckIndicator.h"

#include "platform/FilePanel.h"
#include "widgets/ContactPickerView.h"
#include "window/mail/ContactViewController.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <gtest/gtest.h>
#include <functional>

namespace e2e {

// The picker's people after `vcf` is imported through its button; null
// (with a failure) when `people` do not show.
inline QTreeView *importCards(ContactViewController *picker, const QString &vcf, int people)
{
    QTreeView *tree = picker->peoplePickerView()->treeView();
    FilePanel::queueAnswer(vcf);
    Road::click(Road::control<QAbstractButton>(QStringLiteral("importVCardButton"), picker));
    const bool shown = Road::waitFor([tree, people] { return tree->model()->rowCount() == people; }, 10000);
    EXPECT_TRUE(shown) << tree->model()->rowCount() << " people of " << people;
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

// The picker's row of person `person` (`row` -1), or the person's row `row`.
inline QModelIndex pickerRow(QTreeView *tree, int person, int row = -1)
{
    const QModelIndex top = tree->model()->index(person, 0);
    return row < 0 ? top : tree->model()->index(row, 0, top);
}

// Ticks a row of the picker with a click on its check box.
inline void tickRow(QTreeView *tree, const QModelIndex &row)
{
    ASSERT_TRUE(row.isValid());
    Road::click(tree->viewport(), testsupport::checkIndicatorCenter(tree, row));
    EXPECT_EQ(testsupport::checkState(row), Qt::Checked)
        << row.data().toString().toStdString() << row.siblingAtColumn(1).data().toString().toStdString();
}

} // namespace e2e
