/*
 * Shows a picture, lets the user mark a part of it and returns that part. CropImageView keeps the
 * crop in picture pixels, so resizing the view does not alter it; pictureArea gives the scale, and
 * viewPointOf and pixelAt convert in the two directions for painting and for the mouse. Crop
 * changes from dragging pass through setCropRect, which keeps them inside the picture.
 * CropImageSheet loads files that are dropped or chosen, and outputImage cuts out the result.
 */
#include "window/media/CropImageSheet.h"

#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

CropImageView::CropImageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cropImageView"));
    setAcceptDrops(true);
    setMinimumSize(480, 360);
    setMouseTracking(false);
}

void CropImageView::setImage(const QImage &image)
{
    m_image = image;
    // A new picture starts with all of it selected, since the old crop may not fit its size.
    m_crop = image.rect();
    update();
    Q_EMIT cropChanged();
}

void CropImageView::setCropRect(const QRect &rect)
{
    // Cuts the rectangle to the picture: in one of 100 by 80 pixels, a 30 by 30 crop at (90, 70)
    // becomes 10 by 10. If nothing is left, the previous crop stays.
    const QRect r = rect.normalized().intersected(m_image.rect());
    if (r.width() < 1 || r.height() < 1)
        return;
    m_crop = r;
    update();
    Q_EMIT cropChanged();
}

QRectF CropImageView::pictureArea() const
{
    if (m_image.isNull())
        return {};
    // Leaves a margin of 10 on each side. In a view of 500 by 380, a 960 by 720 picture is drawn
    // at 480 by 360 from (10, 10), while one of 100 by 80 keeps its size and starts at (200, 150).
    const QSizeF room = QSizeF(width() - 20, height() - 20);
    QSizeF size = QSizeF(m_image.size()).scaled(room, Qt::KeepAspectRatio);
    // Small pictures are not blown up.
    if (size.width() > m_image.width())
        size = m_image.size();
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QPointF CropImageView::viewPointOf(const QPoint &pixel) const
{
    const QRectF area = pictureArea();
    if (m_image.isNull())
        return {};
    return QPointF(area.x() + pixel.x() * area.width() / m_image.width(),
                   area.y() + pixel.y() * area.height() / m_image.height());
}

// Gives the nearest line between pixels, not a pixel index, so the picture's full width and height
// are valid results and a drag can reach the far edges. At half scale with the area starting at x
// 10, a view x of 110 gives (110 - 10) * 960 / 480 = 200. Points outside the picture are moved to
// its edge.
QPoint CropImageView::pixelAt(const QPointF &p) const
{
    const QRectF area = pictureArea();
    if (area.isEmpty())
        return {};
    const int x = int(std::lround((p.x() - area.x()) * m_image.width() / area.width()));
    const int y = int(std::lround((p.y() - area.y()) * m_image.height() / area.height()));
    return QPoint(std::clamp(x, 0, m_image.width()), std::clamp(y, 0, m_image.height()));
}

void CropImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x3A, 0x3A, 0x3A));
    if (m_image.isNull()) {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, localized("Drop an Image Here"));
        return;
    }
    const QRectF area = pictureArea();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(area, m_image);
    // Adds the size to the top left because QRect's own bottomRight lies one pixel short of the
    // far edge.
    const QRectF crop(viewPointOf(m_crop.topLeft()), viewPointOf(m_crop.topLeft() + QPoint(m_crop.width(), m_crop.height())));
    // Dim what the crop leaves out.
    QPainterPath outside;
    outside.addRect(area);
    QPainterPath inside;
    inside.addRect(crop);
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 130));
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(crop.adjusted(0, 0, -1, -1));
}

void CropImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    m_pressPixel = pixelAt(event->position());
    m_pressCrop = m_crop;
    // While the whole picture is selected there is no room to move the crop, so a press inside it
    // starts a new one.
    const bool inside = m_crop.contains(m_pressPixel) && m_crop != m_image.rect();
    m_drag = inside ? Drag::Move : Drag::New;
}

void CropImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    const QPoint now = pixelAt(event->position());
    if (m_drag == Drag::Move) {
        // Works from the crop at the press, not the current one, so a pointer that runs past the
        // edge and returns finds the crop under it again.
        QRect r = m_pressCrop.translated(now - m_pressPixel);
        // Stops the crop at the edges, where setCropRect would otherwise cut it smaller. A crop 40
        // wide in a picture 100 wide can have its left side from 0 to 60.
        r.moveLeft(std::clamp(r.left(), 0, m_image.width() - r.width()));
        r.moveTop(std::clamp(r.top(), 0, m_image.height() - r.height()));
        setCropRect(r);
    } else {
        // QRect counts both corner points as inside, so a drag from x 10 to 30 gives a width of
        // 21, and one is taken off below to get 20. A click without movement ends up with width 0,
        // which setCropRect ignores.
        const QRect r = QRect(m_pressPixel, now).normalized();
        // The rectangle of pixels between the two points.
        setCropRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
    }
}

void CropImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // The button may come up at a point no move event reported, so the last position is applied
    // before the drag ends.
    if (m_drag != Drag::None)
        mouseMoveEvent(event);
    m_drag = Drag::None;
}

void CropImageView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CropImageView::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first item counts, and it must be a local file; dragEnterEvent accepts any URL.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    Q_EMIT imageDropped(urls.first().toLocalFile());
}

CropImageSheet::CropImageSheet(const QImage &image, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CropImageSheet"));
    setWindowTitle(localized("Crop Image"));
    auto *layout = new QVBoxLayout(this);
    cropView = new CropImageView(this);
    cropView->setImage(image);
    layout->addWidget(cropView, 1);
    informationalTextLabel = makeNamed<QLabel>(QStringLiteral("informationalTextLabel"),
                                               localized("Drop an Image Here"), this);
    informationalTextLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(informationalTextLabel);
    auto *buttons = new QHBoxLayout;
    chooseButton = makeNamed<QPushButton>(QStringLiteral("chooseButton"), localized("Choose..."), this);
    cancelButton = makeNamed<QPushButton>(QStringLiteral("cancelButton"), localized("Cancel"), this);
    useButton = makeNamed<QPushButton>(QStringLiteral("useButton"), localized("Use"), this);
    useButton->setDefault(true);
    buttons->addWidget(chooseButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(useButton);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Without a picture the button does nothing, so an accepted sheet has one to return.
    connect(useButton, &QPushButton::clicked, this, [this] {
        if (!cropView->image().isNull())
            accept();
    });
    connect(chooseButton, &QPushButton::clicked, this, [this] {
        const QString path = FilePanel::openPicture(localized("Choose a picture"));
        if (!path.isEmpty())
            takePictureFile(path);
    });
    connect(cropView, &CropImageView::imageDropped, this, &CropImageSheet::takePictureFile);
}

bool CropImageSheet::takePictureFile(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that the crop refers to the picture as it is
    // seen.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // Returns before setImage, so an unreadable file leaves the current picture and its crop in
    // place.
    if (picture.isNull()) {
        Alert::run(localized("Image Not Read"),
                   localized("The picture %1 could not be read: %2").arg(QFileInfo(path).fileName(), reader.errorString()),
                   {localized("OK")});
        return false;
    }
    cropView->setImage(picture);
    return true;
}

// Cuts from the picture at its full resolution, not from the scaled drawing. It gives the crop
// even after Cancel, so the caller must check how the sheet was closed.
QImage CropImageSheet::outputImage() const
{
    const QImage image = cropView->image();
    if (image.isNull())
        return {};
    return image.copy(cropView->cropRect());
}
