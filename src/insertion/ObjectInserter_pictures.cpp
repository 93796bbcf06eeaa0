// Pictures from outside the page: an image file, or the picture another
// program put on the clipboard or a drag, made an image graphic at a point.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/EditionSettings.h"
#include "platform/Pasteboard.h"

#include <QFileInfo>
#include <QImageReader>

using namespace insertion;

namespace {

// The widest a new picture is placed.
double maximumImageWidth()
{
    const int w = EditionSettings::shared().defaultImageWidth;
    return w > 0 ? w : 600;
}

// Origin `point`, at most the maximum width, keeping the proportions.
QRectF fittedFrame(const QPointF &point, const QSizeF &size)
{
    const double max = maximumImageWidth();
    if (size.width() <= max)
        return QRectF(point, size);
    return QRectF(point, QSizeF(max, whole(size.height() / (size.width() / max))));
}

} // namespace

QString ObjectInserter::imageTypeForPicture(const QString &path, const QImage &image)
{
    // Pictures that may be transparent stay PNG, or JPEG would lose it.
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 || image.hasAlphaChannel())
        return QStringLiteral("PNG");
    return QStringLiteral("JPG");
}

bool ObjectInserter::isReadableImageFile(const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

bool ObjectInserter::makeNewImageFromContentsOfFile(const QString &path, const QPointF &point)
{
    if (!isReadableImageFile(path))
        return false;
    m_tempImagePath = path;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    ImageRequest r;
    r.image = image;
    r.imageType = imageTypeForPicture(path, image);
    r.copyFlag = true;
    r.link = QStringLiteral("");
    r.point = point;
    r.pixelSize = image.size();
    r.displaySize = image.size();
    r.frame = fittedFrame(point, image.size());
    addImageIntoArray(r);
    return true;
}

bool ObjectInserter::makeNewImageFromPasteboard(const Pasteboard &pasteboard, const QPointF &point)
{
    const QImage image = pasteboard.image();
    if (image.isNull())
        return false;
    const QPointF corner = m_visibleOrigin.value_or(QPointF());
    const QSizeF size = image.deviceIndependentSize();
    ImageRequest r;
    r.image = image;
    r.imageType = QStringLiteral("PNG");
    r.copyFlag = false;
    r.link = QStringLiteral("");
    r.point = QPointF(whole(corner.x() + 100), whole(corner.y() + 100));
    r.pixelSize = size;
    r.displaySize = size;
    r.frame = fittedFrame(point, size);
    addImageIntoArray(r);
    return true;
}
