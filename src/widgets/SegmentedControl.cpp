/*
 * Builds a row of checkable tool buttons whose position in the label list is also their id in one
 * exclusive button group. The group alone holds the selection, so the getters and the setter work
 * on it and no copy can go stale.
 */
#include "widgets/SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(labels.at(i));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // idClicked follows clicks only, so setSelectedSegment changes the selection without emitting
    // activated.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
}

int SegmentedControl::segmentCount() const
{
    return int(m_group->buttons().size());
}

int SegmentedControl::selectedSegment() const
{
    return m_group->checkedId();
}

void SegmentedControl::setSelectedSegment(int segment)
{
    // An id outside the row, such as -1, finds no button and falls through to the deselection.
    if (QAbstractButton *button = m_group->button(segment)) {
        button->setChecked(true);
        return;
    }
    // Deselecting needs the group's exclusivity off for a moment.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return m_group->button(index);
}
