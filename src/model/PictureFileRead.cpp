#include "model/PictureFileRead.h"

#include "platform/PictureMemory.h"
#include "platform/QuickJpeg.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QImageReader>
#include <QTransform>

#include <cmath>
#include <deque>
#include <mutex>
#include <utility>

namespace picturefile {

namespace {

QString sizeError(const QSize &size)
{
    return QStringLiteral("it is %1 × %2 pixels, more than the %3 million pixels a page takes")
        .arg(size.width())
        .arg(size.height())
        .arg(kMostPixels / 1000000);
}

QString readerError(QImageReader &reader)
{
    const QString why = reader.errorString();
    return why.isEmpty() || why == QLatin1String("Unknown error") ? QStringLiteral("it holds no picture that can be read")
                                                                  : why;
}

// The header's size upright; invalid with `error` set when the reader
// cannot read the picture or it is too large.
QSize checkedSize(QImageReader &reader, QString *error)
{
    picturememory::allowLargePictures();
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        if (error)
            *error = readerError(reader);
        return {};
    }
    const QSize stored = reader.size();
    const QSize upright = reader.transformation() & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
    if (upright.isValid() && qint64(upright.width()) * upright.height() > kMostPixels) {
        if (error)
            *error = sizeError(upright);
        return {};
    }
    return upright.isValid() ? upright : QSize(0, 0);
}

// `picture` turned upright as the reader turns what it decodes.
QImage uprightAsRead(QImage picture, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return picture;
    if (turn == QImageIOHandler::TransformationRotate270)
        return picture.transformed(QTransform().rotate(270));
    picture = std::move(picture).mirrored(turn & QImageIOHandler::TransformationMirror,
                                          turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        picture = picture.transformed(QTransform().rotate(90));
    return picture;
}

// A JPEG decoded straight from the reader's device (read from `start` on);
// null, the device where the reader left it, when the reader must read it.
QImage quickJpegOf(QImageReader &reader, qint64 start)
{
    QIODevice *device = reader.device();
    if (!device || reader.format() != "jpeg" || device->isSequential())
        return {};
    const qint64 after = device->pos();
    if (!device->seek(start))
        return {};
    QImage picture = quickjpeg::decode(device, reader.scaledSize().isValid() ? reader.scaledSize() : QSize());
    if (picture.isNull()) {
        device->seek(after);
        return {};
    }
    return uprightAsRead(std::move(picture), reader.transformation());
}

Read readWith(QImageReader &reader, const QSize &fit, qint64 start)
{
    Read out;
    const QSize upright = checkedSize(reader, &out.error);
    if (!upright.isValid())
        return out;
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // The reader's own reduction of a 16-bit picture with transparency
    // applies its alpha twice: half-transparent parts came out a quarter
    // opaque. Those are reduced here, once in 8 bits.
    const bool reduceAfterRead = reader.imageFormat() == QImage::Format_RGBA64;
    QSize reducedTo;
    if (!upright.isEmpty() && fit.isValid() && !fit.isEmpty()
        && (upright.width() > fit.width() || upright.height() > fit.height())) {
        const QSize held = upright.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (reduceAfterRead)
            reducedTo = held;
        else
            reader.setScaledSize(turned ? held.transposed() : held);
        out.reduced = true;
    }
    Decodes::note();
    QImage picture = quickJpegOf(reader, start);
    if (picture.isNull())
        picture = picturememory::readPicture(reader);
    if (picture.isNull()) {
        out.error = readerError(reader);
        out.reduced = false;
        return out;
    }
    if (reducedTo.isValid()) {
        // Still as stored when the reader did not turn it upright.
        const bool asStored = picture.size() != upright && picture.size() == upright.transposed();
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(asStored ? reducedTo.transposed() : reducedTo, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    }
    // Sixteen bits a channel hold twice the memory for nothing the page shows.
    if (picture.depth() > 32)
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
    out.fullSize = upright.isEmpty() ? picture.size() : upright;
    out.reduced = out.reduced && picture.size() != out.fullSize;
    out.picture = std::move(picture);
    return out;
}

} // namespace

QSize sizeOf(const QString &path, QString *error)
{
    QImageReader reader(path);
    const QSize size = checkedSize(reader, error);
    if (!size.isValid() || !size.isEmpty())
        return size;
    // No size in the header: the picture itself says, or why there is none.
    const QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = readerError(reader);
    return picture.isNull() ? QSize() : picture.size();
}

Read read(const QString &path, const QSize &fit)
{
    QImageReader reader(path);
    return readWith(reader, fit, 0);
}

Read read(QIODevice *device, const QSize &fit)
{
    const qint64 start = device ? device->pos() : 0;
    QImageReader reader(device);
    return readWith(reader, fit, start);
}

std::atomic<qint64> Decodes::s_count{0};

QSize heldFor(const QSizeF &drawn)
{
    const qreal ratio = qGuiApp ? std::max<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0;
    const QSizeF pixels = drawn * ratio;
    if (!(pixels.width() > 0 && pixels.height() > 0))
        return {};
    // No screen shows more of one picture at once.
    const QSizeF most = pixels.width() > kHeldSideAtMost || pixels.height() > kHeldSideAtMost
                            ? pixels.scaled(kHeldSideAtMost, kHeldSideAtMost, Qt::KeepAspectRatio)
                            : pixels;
    return QSize(int(std::ceil(most.width())), int(std::ceil(most.height()))).expandedTo(QSize(1, 1));
}

bool drawnConverted(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QColorSpace space = picture.colorSpace();
    if (!space.isValid())
        return false;
    static const QColorSpace sRgb(QColorSpace::SRgb);
    return space != sRgb;
}

QImage drawnCopyOf(const QImage &picture)
{
    if (!drawnConverted(picture))
        return picture;
    QImage copy = picture.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    return copy.isNull() ? picture : copy;
}

namespace {

struct DrawnAheadStore
{
    std::mutex mutex;
    std::deque<std::pair<qint64, QImage>> copies;
};

DrawnAheadStore &drawnAheadStore()
{
    static DrawnAheadStore store;
    return store;
}

// More are in flight only when pictures read never reached a page.
constexpr size_t kDrawnAheadAtMost = 8;

} // namespace

void DrawnCopiesAhead::makeFor(const QImage &picture)
{
    if (!drawnConverted(picture))
        return;
    QImage copy = drawnCopyOf(picture);
    DrawnAheadStore &store = drawnAheadStore();
    std::lock_guard lock(store.mutex);
    store.copies.emplace_back(picture.cacheKey(), std::move(copy));
    while (store.copies.size() > kDrawnAheadAtMost)
        store.copies.pop_front();
}

QImage DrawnCopiesAhead::take(qint64 cacheKey)
{
    DrawnAheadStore &store = drawnAheadStore();
    std::lock_guard lock(store.mutex);
    for (auto it = store.copies.begin(); it != store.copies.end(); ++it) {
        if (it->first == cacheKey) {
            QImage copy = std::move(it->second);
            store.copies.erase(it);
            return copy;
        }
    }
    return {};
}

} // namespace picturefile
