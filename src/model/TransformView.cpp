#include "model/TransformView.h"
#include "model/HolderViewForms.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The picture `reader` reads (of `size`) read at most `fit` large (its own
// size when that is smaller, or `fit` is empty); null when it cannot be read.
QImage readFitting(QImageReader &reader, const QSize &size, const QSize &fit)
{
    if (fit.isValid() && !fit.isEmpty() && size.isValid()
        && (size.width() > fit.width() || size.height() > fit.height()))
        // The decoder scales while it reads: a camera photo is never whole
        // in memory.
        reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QImage readFitting(const QString &path, const QSize &fit)
{
    QImageReader reader(path);
    return readFitting(reader, reader.size(), fit);
}

} // namespace

std::shared_ptr<TransformView> TransformView::initWithFrame(const QRectF &frame)
{
    auto v = std::make_shared<TransformView>();
    v->m_frame = frame;
    v->m_bounds = QRectF(QPointF(), frame.size());
    return v;
}

QVariantMap TransformView::toVariantMap() const
{
    QVariantMap m;
    TRANSFORM_VIEW_FIELDS(ZIB_HOLDER_FIELD_TO_PLAIN)
    return m;
}

std::shared_ptr<TransformView> TransformView::fromVariantMap(const QVariantMap &map)
{
    auto v = std::make_shared<TransformView>();
    TRANSFORM_VIEW_FIELDS(ZIB_HOLDER_FIELD_FROM_PLAIN)
    return v;
}

std::shared_ptr<TransformView> TransformView::clone() const
{
    return std::make_shared<TransformView>(*this);
}

QImage TransformView::fullImage() const
{
    if (m_fullPicturePath.isEmpty())
        return m_image;
    const QImage full = readFitting(m_fullPicturePath, QSize());
    return full.isNull() ? m_image : full;
}

QByteArray TransformView::fullPictureBytes(const QString &suffix) const
{
    QFile file(m_fullPicturePath);
    if (m_fullPicturePath.isEmpty() || suffix.isEmpty() || !m_fullPicturePath.endsWith(suffix)
        || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TransformView::holdReduced(const QImage &picture, const QString &fullPath, const QSize &shown)
{
    const bool smaller = shown.isValid() && !shown.isEmpty()
                         && (picture.width() > shown.width() || picture.height() > shown.height());
    if (!smaller || fullPath.isEmpty() || !QFileInfo(fullPath).isFile()) {
        m_image = picture;
        m_fullPicturePath.clear();
        return;
    }
    m_image = picture.scaled(picture.size().scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_fullPicturePath = fullPath;
}

bool TransformView::holdFromFile(const QString &path, const QSize &shown)
{
    QImageReader reader(path);
    return holdFromReader(reader, shown);
}

bool TransformView::holdFromReader(QImageReader &reader, const QSize &shown)
{
    // The file is opened and its header read once: a page of hundreds of
    // pictures pays for each open many times over.
    const QSize size = reader.size();
    const QImage picture = readFitting(reader, size, shown);
    if (picture.isNull())
        return false;
    m_image = picture;
    m_fullPicturePath = size == picture.size() ? QString() : reader.fileName();
    return true;
}

QImage TransformView::imageForPixels(const QSize &pixels, bool keep)
{
    if (m_fullPicturePath.isEmpty() || m_image.isNull() || !pixels.isValid() || pixels.isEmpty())
        return m_image;
    // Enough pixels across and down, in the picture's proportions.
    const QSize wanted = m_image.size().scaled(pixels, Qt::KeepAspectRatioByExpanding);
    if (m_image.width() >= wanted.width())
        return m_image;
    // Held whole already: there is no more to read.
    if (m_image.width() >= QImageReader(m_fullPicturePath).size().width())
        return m_image;
    const QImage again = readFitting(m_fullPicturePath, wanted);
    if (again.isNull() || again.width() <= m_image.width())
        return m_image;
    if (keep)
        m_image = again;
    return again;
}
