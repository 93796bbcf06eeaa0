/*
 * Lays out a side bar entry as an icon with a text label beside it, and fills its background when
 * highlighted.
 */
#include "window/SideBarIconView.h"

#include "edition/DataCentre.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

SideBarIconView::SideBarIconView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
}

void SideBarIconView::setHighlightFlag(bool flag)
{
    m_highlightFlag = flag;
    // Only queues a repaint; the colour changes when paintEvent next runs.
    update();
}

void SideBarIconView::setupSubViews()
{
    if (!iconImageView)
        iconImageView = new QLabel(this);
    // Adopts an icon view that was set beforehand. Changing parent hides a widget, hence the
    // show() below.
    iconImageView->setParent(this);
    iconImageView->setGeometry(10, 10, 30, 30);
    iconImageView->show();
    iconLabel = new QLabel(this);
    // Needs the icon's geometry set first: at width 200 the label gets 200 - 30 - 30 = 140, ending
    // 10 short of the right edge.
    iconLabel->setGeometry(50, 10, width() - iconImageView->width() - 30, labelHeight());
    iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iconLabel->setWordWrap(true);
    iconLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    iconLabel->setTextFormat(iconLabelFormat);
    iconLabel->setText(iconLabelString);
    iconLabel->setAttribute(Qt::WA_TranslucentBackground);
    if (takesMouseForChildren()) {
        // Lets presses on the icon or text reach this widget.
        iconImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void SideBarIconView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Children paint after their parent, so the fill stays behind icon and text.
    if (drawsHighlight()) {
        QPainter p(this);
        p.fillRect(rect(), DataCentre::colorWithHexString(QString::fromLatin1(kHighlightHex)));
    }
}
