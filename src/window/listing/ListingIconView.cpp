#include "window/listing/ListingIconView.h"
#include "window/listing/ZibNSButton.h"

#include "edition/EditionSettings.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

namespace {
ListingIconView::DragStarter &dragStarter()
{
    static ListingIconView::DragStarter starter;
    return starter;
}
constexpr int kDragImageOffset = 16;
} // namespace

ListingIconView::ListingIconView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listingIconView"));
}

ZibNSButton *ListingIconView::zibButton() const
{
    return m_zibButton.data();
}

void ListingIconView::setZibButton(ZibNSButton *tile)
{
    m_zibButton = tile;
    if (tile)
        tile->setParent(this);
}

QString ListingIconView::pageTileMimeType()
{
    return QStringLiteral("application/x-zib-page-tile");
}

void ListingIconView::setDragStarter(DragStarter starter)
{
    dragStarter() = std::move(starter);
}

bool ListingIconView::startDrag(const QPoint &point)
{
    if (!EditionSettings::shared().dragAndDropEditor || !m_zibButton)
        return false;
    auto *data = new QMimeData;
    data->setData(pageTileMimeType(),
                  (QString::fromLatin1(kDragPrefix) + u'/' + m_zibButton->pageName()).toUtf8());
    QPixmap image = QPixmap::fromImage(m_zibButton->image());
    if (image.isNull())
        image = m_zibButton->grab();
    // The image hangs 16 points up and left of the pointer.
    const QPoint hotSpot(kDragImageOffset, kDragImageOffset);
    if (dragStarter()) {
        dragStarter()(this, data, image, hotSpot);
        return true;
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(image);
    drag->setHotSpot(hotSpot);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    return true;
}

bool ListingIconView::onLabel(const QPoint &point) const
{
    if (!m_zibButton)
        return false;
    for (QLabel *label : {m_zibButton->pageTitleLabel(), m_zibButton->pageNameLabel(), m_zibButton->fileTimeLabel()})
        if (label && label->parentWidget() == this && label->isVisible() && label->geometry().contains(point))
            return true;
    return false;
}

void ListingIconView::mousePressEvent(QMouseEvent *event)
{
    // The labels take no clicks of their own: the tile answers for them.
    m_labelPressed = false;
    if (event->button() == Qt::LeftButton && onLabel(event->position().toPoint())) {
        m_labelPressed = m_zibButton->mouseDown();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListingIconView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pressed = m_labelPressed;
    m_labelPressed = false;
    if (pressed && event->button() == Qt::LeftButton && onLabel(event->position().toPoint()) && m_zibButton) {
        event->accept();
        m_zibButton->click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
