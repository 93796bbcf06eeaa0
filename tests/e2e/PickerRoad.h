#pragma once
// The contact picker as the merge roads use it: cards imported through its
// button, rows ticked with a click on their check boxes.
#include "Road.h"
#include "CheckIndicator.h"

#include "platform/FilePanel.h"
#include "widgets/ContactPickerView.h"
#include "window/dialogs/ContactViewController.h"

#include <QAbstractButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <gtest/gtest.h>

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

// Ticks a row of the picker with a click on its check box.
inline void tickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    Road::click(tree->viewport(), testsupport::checkIndicatorCenter(tree, item));
    EXPECT_EQ(item->checkState(0), Qt::Checked) << item->text(0).toStdString() << item->text(1).toStdString();
}

} // namespace e2e
