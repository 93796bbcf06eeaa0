#include "window/DragIconView.h"
#include "window/ApplicationOwned.h"

#include "canvas/SKTCanvasDropHandler.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/ImageResources.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kShapeImageSide = 100;

// Runs the started drags when set (tests), for the application's life: by
// setDragRunner.
struct PaletteDragRunner
{
    DragIconView::DragRunner run;
};

DragIconView::DragRunner &paletteDragRunner()
{
    return applicationOwned<PaletteDragRunner>().run;
}

} // namespace

void DragIconView::setDragRunner(DragRunner runner)
{
    paletteDragRunner() = std::move(runner);
}

void DragIconView::mousePressEvent(QMouseEvent *event)
{
    // Every other entry of this window's palette goes dark first.
    NotificationCenter::defaultCenter().post(QStringLiteral("clearDragAndDropIcons"), this);
    setHighlightFlag(true);
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPosition = event->position().toPoint();
    event->accept();
}

void DragIconView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) || !EditionSettings::shared().dragAndDropEditor)
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressed = false;

    // Only the palette's own type: dropped on a text field or a file
    // manager the entry is neither text nor a file.
    Pasteboard pasteboard;
    const QString type = SKTCanvasDropHandler::paletteItemMimeType();
    pasteboard.declareTypes({type});
    pasteboard.setData(dragAndDropCodeName.toUtf8(), type);

    auto *drag = new QDrag(this);
    drag->setMimeData(pasteboard.takeMimeData());
    if (iconImageView && !iconImageView->pixmap().isNull())
        drag->setPixmap(iconImageView->pixmap());
    drag->setHotSpot(QPoint(16, 16));
    if (const DragRunner &run = paletteDragRunner())
        run(drag);
    else
        drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

QImage DragIconView::createShapeImage() const
{
    QImage image(kShapeImageSide, kShapeImageSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The outlines are drawn y-down in a 100-point box, as on the canvas.
    const QPainterPath outline = DataCentre::grabShapeBezierPath(imageName);
    if (outline.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline, Qt::white);
    QPen pen(DataCentre::colorWithHexString(shapeFlag ? QStringLiteral("000000") : QStringLiteral("EE0000")));
    pen.setWidthF(2);
    p.strokePath(outline, pen);
    if (zoomBubbleImageFlag) {
        const QImage sample = ImageResources::named(QStringLiteral("flower_square"));
        if (!sample.isNull()) {
            // Over the fill and the inner half of the stroke only.
            p.setClipPath(outline);
            p.drawImage(QRectF(0, 0, kShapeImageSide, kShapeImageSide), sample);
        }
    }
    return image;
}
