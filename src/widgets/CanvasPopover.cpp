/*
 * Provides a popup panel placed beside an anchor rectangle and a row of buttons of which one is
 * checked at a time. The panel deletes itself once closed, so a pointer to it must not be used
 * after closed().
 */
#include "widgets/CanvasPopover.h"

#include "widgets/PopoverPlace.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>

CanvasPopover::CanvasPopover(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose);
    PopoverPlace::returnFocusOnClose(this);
}

void CanvasPopover::showRelativeTo(QWidget *view, const QRect &anchor)
{
    // The place is worked out from the current size(), so the panel needs its final size before
    // this call.
    const QRect global(view->mapToGlobal(anchor.topLeft()), anchor.size());
    const QPoint at = PopoverPlace::beside(size(), global, PopoverPlace::roomAt(global, view));
    move(at);
    show();
}

void CanvasPopover::closeEvent(QCloseEvent *event)
{
    QFrame::closeEvent(event);
    // A refused close leaves the panel open, so nothing is announced then.
    if (event->isAccepted())
        Q_EMIT closed();
}

PopoverSegments::PopoverSegments(const QStringList &labels, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const QString &label : labels) {
        auto *button = new QToolButton(this);
        button->setText(label);
        button->setCheckable(true);
        button->setObjectName(label);
        // The id is the list size before appending, so ids match segment positions from 0.
        group->addButton(button, int(m_buttons.size()));
        layout->addWidget(button);
        m_buttons.append(button);
    }
    if (!m_buttons.isEmpty())
        m_buttons.first()->setChecked(true);
}

int PopoverSegments::selectedSegment() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i)->isChecked())
            return i;
    return -1;
}

void PopoverSegments::setSelectedSegment(int segment)
{
    // Positions out of range are ignored; checking one button makes the exclusive group uncheck
    // the previous one.
    if (segment >= 0 && segment < m_buttons.size())
        m_buttons.at(segment)->setChecked(true);
}

QAbstractButton *PopoverSegments::segmentButton(int segment) const
{
    return segment >= 0 && segment < m_buttons.size() ? m_buttons.at(segment) : nullptr;
}

int PopoverSegments::segmentCount() const
{
    return int(m_buttons.size());
}
