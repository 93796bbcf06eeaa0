#include "window/listing/ZibNSButton.h"
#include "window/listing/ListingIconView.h"

#include "edition/DataCentre.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

ZibNSButton::ZibNSButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

ZibNSButton::~ZibNSButton()
{
    // Labels not in a cell any more belong to no one else.
    for (QLabel *label : {m_pageTitleLabel.data(), m_pageNameLabel.data(), m_fileTimeLabel.data()})
        if (label && !label->parent())
            delete label;
}

QImage ZibNSButton::image() const
{
    if (!m_pendingPath.isEmpty()) {
        QImage image;
        if (image.load(m_pendingPath))
            image = image.scaled(m_pendingSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_image = image;
        m_pendingPath.clear();
    }
    return m_image;
}

void ZibNSButton::setImage(const QImage &image)
{
    m_image = image;
    m_pendingPath.clear();
    m_thumbnailKey.clear();
    update();
}

void ZibNSButton::setThumbnail(const QImage &image, const QString &key)
{
    m_image = image;
    m_pendingPath.clear();
    m_thumbnailKey = key;
    update();
}

void ZibNSButton::setThumbnailFile(const QString &path, const QSize &size, const QString &key)
{
    m_image = QImage();
    m_pendingPath = path;
    m_pendingSize = size;
    m_thumbnailKey = key;
    update();
}

QSize ZibNSButton::thumbnailSize() const
{
    return m_pendingPath.isEmpty() ? m_image.size() : m_pendingSize;
}

void ZibNSButton::shareThumbnail(const ZibNSButton &other)
{
    m_image = other.m_image;
    m_pendingPath = other.m_pendingPath;
    m_pendingSize = other.m_pendingSize;
    m_thumbnailKey = other.m_thumbnailKey;
    update();
}

void ZibNSButton::setLabels(QLabel *title, QLabel *name, QLabel *time)
{
    for (QLabel *label : {m_pageTitleLabel.data(), m_pageNameLabel.data(), m_fileTimeLabel.data()})
        if (label && !label->parent())
            delete label;
    m_pageTitleLabel = title;
    m_pageNameLabel = name;
    m_fileTimeLabel = time;
}

void ZibNSButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, Qt::white);
    if (const QImage shown = image(); !shown.isNull())
        p.drawImage(r, shown);
    // Edit mode lasts until the tile is next drawn.
    m_editModeFlag = false;
    if (m_borderFlag) {
        QPen pen(DataCentre::colorWithHexString(QString::fromLatin1(kBorderHexColor)));
        pen.setWidth(kBorderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    if (m_buttonColor.isValid())
        p.fillRect(r, m_buttonColor);
}

bool ZibNSButton::mouseDown()
{
    if (!m_editModeFlag)
        return true;
    m_borderFlag = true;
    update();
    return false;
}

void ZibNSButton::mousePressEvent(QMouseEvent *event)
{
    if (!mouseDown()) {
        event->accept();
        return;
    }
    m_pressPoint = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void ZibNSButton::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging a page tile reorders the pages: the cell starts the drag.
    const QPoint pos = event->position().toPoint();
    if (isDown() && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        if (auto *cell = qobject_cast<ListingIconView *>(parentWidget())) {
            if (cell->startDrag(mapTo(cell, pos))) {
                setDown(false);
                event->accept();
                return;
            }
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}
