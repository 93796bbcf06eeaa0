/*
 * Sets up a see-through view, records its context-menu point and draws its frame, then adds free
 * helpers that toggle a window or switch a text editor between editable and inert, doing nothing
 * on null.
 */
#include "widgets/FlippedNSView.h"

#include "edition/DataCentre.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>

FlippedNSView::FlippedNSView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void FlippedNSView::contextMenuEvent(QContextMenuEvent *event)
{
    m_lastTouchPoint = event->pos();
    // The base handler ignores the event, so the request still travels on to the parent widget.
    QWidget::contextMenuEvent(event);
}

void FlippedNSView::drawBorder(QPainter *painter, const QRectF &rect) const
{
    if (!painter || rect.height() < height())
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.x() + 2, rect.y() + 2, rect.width() - 3, rect.height() - 3), 10, 10);
    QPen pen(Qt::red);
    pen.setWidthF(10);
    painter->strokePath(path, pen);
}

bool isWindowShown(const QWidget *window)
{
    return window && window->isVisible();
}

void showOrHideWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isVisible()) {
        window->hide();
    } else {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void DataCentre::enableTextView(bool flag, QTextEdit *textView)
{
    if (!textView)
        return;
    textView->setReadOnly(!flag);
    // Must follow setReadOnly, which sets interaction flags of its own and would leave the text
    // selectable.
    textView->setTextInteractionFlags(flag ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    QPalette pal = textView->palette();
    const QColor color = textView->palette().color(flag ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    // Without a colour group this writes all groups, so the text looks dimmed while the widget
    // stays enabled.
    pal.setColor(QPalette::Text, color);
    textView->setPalette(pal);
}
