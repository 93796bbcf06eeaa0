/*
 * Holds a placed picture as an input image plus the shown image made from it, with a mirror
 * reflection added when one is set. A picture may also be pending: the first accessor or pool job
 * that needs it reads it once under a mutex and fills in the fields, and an atomic flag tells
 * other threads when these are ready. Image cache keys tie the original file bytes and the
 * converted drawing copy to the exact picture they belong to. A picture held reduced keeps its
 * bytes or a path, from which the larger versions are decoded when asked for.
 */
#include "model/SKTImage.h"
#include "model/PictureFileRead.h"

#include "model/SKTPropertyForms.h"
#include "platform/UndoManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

// The property table expands into one key comparison for each property of this class; a key that
// matches none of them goes on to the base class.
QVariant SKTImage::value(const QString &key) const
{
#define SKT_IMAGE_GET(Type, name, ...) \
    if (key == QLatin1String(#name))  \
        return QVariant::fromValue<Type>(name());
    SKT_IMAGE_PROPERTIES(SKT_IMAGE_GET)
#undef SKT_IMAGE_GET
    return SKTGraphic::value(key);
}

// An invalid QVariant for a known key leaves the property as it was but still returns true, so the
// base class is not asked about a key that belongs here.
bool SKTImage::setValue(const QString &key, const QVariant &value)
{
#define SKT_IMAGE_SET(Type, name, Name, ...) \
    if (key == QLatin1String(#name)) {       \
        if (value.isValid())                 \
            set##Name(value.value<Type>());  \
        return true;                         \
    }
    SKT_IMAGE_PROPERTIES(SKT_IMAGE_SET)
#undef SKT_IMAGE_SET
    return SKTGraphic::setValue(key, value);
}

double SKTImage::clampedReflection(double r)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // up as 0.
    if (!(r > 0))
        return 0;
    return std::min(r, 1.0);
}

PropertyDictionary SKTImage::properties() const
{
    // The picture must be in before the fields below are archived; a pending one would go out as a
    // null image.
    readPictureNow();
    PropertyDictionary d = SKTGraphic::properties();
    d.insert(QStringLiteral("fontColor"), QStringLiteral("000000"));
    d.insert(QStringLiteral("contents"), SKTForms::archiveImage(m_inputImage));
    d.insert(QStringLiteral("maskImage"), SKTForms::archiveImage(m_maskImage));
    d.insert(QStringLiteral("flippedHorizontally"), flippedHorizontally());
    d.insert(QStringLiteral("flippedVertically"), flippedVertically());
    // A null string is written as an empty one, so the key is present with a string value either
    // way.
    d.insert(QStringLiteral("imageName"), imageName().isNull() ? QStringLiteral("") : imageName());
    d.insert(QStringLiteral("imageType"), imageType().isNull() ? QStringLiteral("") : imageType());
    if (imageLastModDate().isValid())
        d.insert(QStringLiteral("imageLastModDate"), imageLastModDate());
    else
        d.insert(QStringLiteral("imageLastModDate"), QStringLiteral(""));
    d.insert(QStringLiteral("slideShowNumber"), SKTForms::intString(slideShowNumber()));
    d.insert(QStringLiteral("reflection"), SKTForms::fractionString(reflection()));
    d.insert(QStringLiteral("bubbleShape"), bubbleShape().isNull() ? QStringLiteral("") : bubbleShape());
    d.insert(QStringLiteral("bubbleFlag"), SKTForms::intString(bubbleFlag()));
    // A reduced copy goes with the source of its full picture.
    if (m_heldReduced) {
        d.insert(QStringLiteral("reducedContents"), QStringLiteral("1"));
        // The bytes go along only while their key matches the held image. Once another image has
        // taken its place the keys differ, and the old file's bytes would describe the wrong
        // picture.
        if (!m_originalData.bytes.isEmpty() && m_originalData.pictureKey == m_inputImage.cacheKey())
            d.insert(QStringLiteral("originalImageData"), m_originalData.bytes);
        if (!m_fullPicturePath.isEmpty())
            d.insert(QStringLiteral("fullPicturePath"), m_fullPicturePath);
    }
    // The user's own file path stays out: the dictionary goes onto the
    // system clipboard with every copy.
    return d;
}

void SKTImage::initWithProperties(const PropertyDictionary &dict)
{
    SKTGraphic::initWithProperties(dict);
    auto get = [&dict](const char *key) { return dict.value(QLatin1String(key)); };

    // Archived pictures (clipboard, undo) or, from a page just read, the
    // picture itself: a page's pictures need no encode and decode on open.
    auto picture = [](const QVariant &v) {
        if (v.typeId() == QMetaType::QImage)
            return v.value<QImage>();
        if (SKTForms::isData(v))
            return SKTForms::unarchiveImage(v.toByteArray());
        return QImage();
    };
    // Drops a pending read before the fields are filled; otherwise the next accessor would run it
    // and overwrite the picture taken from the dictionary.
    forgetPictureOnDemand();
    m_retinaCopyAhead.reset();
    const QVariant contents = get("contents");
    if (contents.typeId() == QMetaType::QImage || SKTForms::isData(contents))
        m_inputImage = picture(contents);
    // A page's picture read from its file when first needed.
    if (const QVariant onDemand = get("pictureOnDemand");
        m_inputImage.isNull() && onDemand.metaType() == QMetaType::fromType<PictureOnDemandPtr>()) {
        m_pictureOnDemand = onDemand.value<PictureOnDemandPtr>();
        // The flag is raised after the pointer is set, so a thread that sees it finds the pointer
        // in place. A null pointer leaves the flag down.
        m_pictureWaits.store(bool(m_pictureOnDemand), std::memory_order_release);
    }
    // The bytes of the file the picture was read from, when the reader or
    // the inserter had them.
    const QVariant data = get("originalImageData");
    if (data.typeId() == QMetaType::QByteArray)
        m_originalData = OriginalPictureBytes::of(data.toByteArray(), m_inputImage);
    // Stays false for a pending picture, whose input image is still null here;
    // takePictureOnDemand() decides it once the picture is read.
    m_heldReduced = !m_inputImage.isNull() && get("reducedContents").toString() == QLatin1String("1");
    m_fullPicturePath = m_heldReduced ? get("fullPicturePath").toString() : QString();
    // The mask flag is worked out from the mask itself: 1 only when a picture came out of the
    // entry, 0 for a missing or undecodable one.
    m_maskFlag = 0;
    const QVariant mask = get("maskImage");
    if (mask.typeId() == QMetaType::QImage || SKTForms::isData(mask)) {
        m_maskImage = picture(mask);
        if (!m_maskImage.isNull())
            m_maskFlag = 1;
    }
    // Flips change only when the dictionary holds a number for them; a missing entry keeps the
    // current value.
    if (SKTForms::isNumber(get("flippedHorizontally")))
        m_flippedHorizontally = get("flippedHorizontally").toBool();
    if (SKTForms::isNumber(get("flippedVertically")))
        m_flippedVertically = get("flippedVertically").toBool();
    if (dict.contains(QStringLiteral("imageName")))
        m_imageName = get("imageName").toString();
    if (dict.contains(QStringLiteral("imageType")))
        m_imageType = get("imageType").toString();
    const QVariant date = get("imageLastModDate");
    if (date.typeId() == QMetaType::QDateTime)
        m_imageLastModDate = date.toDateTime();
    m_retinaFlag = SKTForms::toInt(get("retinaFlag")) == 1;
    m_reflection = clampedReflection(SKTForms::toDouble(get("reflection")));

    // With a picture still pending both images are null here, and takePictureOnDemand() later
    // builds the shown one by the same rule.
    m_contents = m_reflection > 0 ? addReflection(m_inputImage, m_reflection) : m_inputImage;
    takeDrawnCopyAhead();
    if (m_reflection == 0) {
        m_originalImageRect = m_bounds;
    } else {
        QRectF r = m_bounds;
        // The bounds include the reflection, so the picture's own height is found by dividing it
        // out: bounds 150 high with a reflection of 0.5 give 150 / 1.5 = 100.
        r.setHeight(std::trunc(m_bounds.height() / (1.0 + m_reflection)));
        m_originalImageRect = r;
    }

    m_bubbleFlag = SKTForms::toInt(get("bubbleFlag"));
    const QVariant shape = get("bubbleShape");
    m_bubbleShape = shape.isValid() ? shape.toString() : QStringLiteral("");
    const QVariant path = get("originalImagePath");
    m_originalImagePath = path.isValid() ? path.toString() : QStringLiteral("");
}

SKTGraphicPtr SKTImage::copy() const
{
    SKTGraphicPtr g = SKTGraphic::copy();
    if (auto *i = dynamic_cast<SKTImage *>(g.get())) {
        // A picture not read yet is read once for both.
        {
            // If another thread is reading the picture, the lock waits until it has finished; the
            // flag is then down and the finished images are copied below. Otherwise both graphics
            // share one pending picture, and each fills its own fields from it when asked.
            std::lock_guard lock(m_pictureMutex);
            if (m_pictureWaits.load(std::memory_order_relaxed)) {
                i->m_pictureOnDemand = m_pictureOnDemand;
                i->m_pictureWaits.store(true, std::memory_order_release);
                return g;
            }
        }
        // QImage copies share their pixels and keep their cache key, so the original bytes still
        // match the input image in the copy.
        i->m_contents = m_contents;
        i->m_inputImage = m_inputImage;
        i->m_originalData = m_originalData;
        i->m_heldReduced = m_heldReduced;
        i->m_fullPicturePath = m_fullPicturePath;
    }
    return g;
}

void SKTImage::setBounds(const QRectF &rect)
{
    SKTGraphic::setBounds(rect);
    // Without a reflection the picture fills the bounds. With one, the stored rectangle stays as
    // it is until updateOriginalRect() derives it from the new bounds, and applyReflection()
    // relies on that.
    if (reflection() == 0)
        m_originalImageRect = rect;
}

void SKTImage::updateOriginalRect()
{
    if (reflection() > 0) {
        QRectF r = bounds();
        r.setHeight(float(bounds().height() / (1.0 + reflection())));
        m_originalImageRect = r;
    }
}

namespace {

// The drawn copy of `shown`, itself or `input` with its reflection; null
// when `shown` is drawn as it is.
QImage drawnCopyOfShown(const QImage &shown, const QImage &input, double reflection)
{
    // Covers the case where the shown image itself needs converting, which includes a shown image
    // that is the input image.
    if (picturefile::drawnConverted(shown))
        return picturefile::drawnCopyOf(shown);
    // The reflection is painted into a picture of no colour space.
    if (shown.cacheKey() != input.cacheKey() && reflection > 0 && picturefile::drawnConverted(input))
        return SKTImage::addReflection(picturefile::drawnCopyOf(input), reflection);
    return {};
}

} // namespace

void SKTImage::takePictureOnDemand() const
{
    // Several threads may get past the unlocked test in readPictureNow(). The first to lock does
    // the work; the others wait here, find the flag down and return. Until the flag is cleared
    // this method must use the members directly: an accessor such as contents() would come back
    // here and lock the same non-recursive mutex.
    std::lock_guard lock(m_pictureMutex);
    if (!m_pictureWaits.load(std::memory_order_relaxed))
        return;
    // Held as an eager read of the page would have held it.
    const PictureOnDemand::Held &held = m_pictureOnDemand->held();
    m_inputImage = held.image;
    // Original bytes alone do not make a picture reduced, since a picture held whole may carry
    // them too. It takes a path to the full picture, or bytes together with the reader's reduced
    // mark.
    m_heldReduced = !held.image.isNull() && (!held.fullPicturePath.isEmpty() || (held.reduced && !held.originalBytes.isEmpty()));
    m_fullPicturePath = m_heldReduced ? held.fullPicturePath : QString();
    if (!held.originalBytes.isEmpty())
        m_originalData = OriginalPictureBytes::of(held.originalBytes, held.image);
    m_unreadablePictureReason = held.image.isNull() ? held.error : QString();
    const double r = clampedReflection(reflection());
    m_contents = r > 0 ? addReflection(m_inputImage, r) : m_inputImage;
    // Releases this graphic's share of the pending picture. `held` refers into that object, so it
    // must not be used after this line.
    m_pictureOnDemand.reset();
    // Read on the pool as a rule: the drawn copy is made there too.
    if (QImage drawn = drawnCopyOfShown(m_contents, m_inputImage, r); !drawn.isNull()) {
        // The drawing mutex is taken inside the picture mutex. drawnContents() finishes its read
        // before it locks the drawing mutex, so the two are not taken in the opposite order there.
        std::lock_guard drawnLock(m_drawnMutex);
        m_drawnContents = std::move(drawn);
        m_drawnContentsKey = m_contents.cacheKey();
    }
    // Cleared last, with release order: a thread that sees the flag down through the acquire load
    // also sees all the fields written above.
    m_pictureWaits.store(false, std::memory_order_release);
}

QImage SKTImage::drawnContents() const
{
    readPictureNow();
    const QImage shown = m_contents;
    const QImage input = m_inputImage;
    // When neither the shown image nor the input behind its reflection needs converting, the shown
    // image is returned without touching the cache or its lock.
    if (!picturefile::drawnConverted(shown) && (shown.cacheKey() == input.cacheKey() || !picturefile::drawnConverted(input)))
        return shown;
    std::lock_guard lock(m_drawnMutex);
    // The cache is checked by key, so code that replaces m_contents need not clear it: a different
    // picture has a different key and its copy is made here on the next drawing.
    if (m_drawnContentsKey != shown.cacheKey()) {
        QImage drawn = picturefile::DrawnCopiesAhead::take(shown.cacheKey());
        if (drawn.isNull())
            drawn = drawnCopyOfShown(shown, input, clampedReflection(reflection()));
        // The key is stored even when no copy could be made; the shown image then stands in for
        // it, and the attempt is not repeated at every paint.
        m_drawnContents = drawn.isNull() ? shown : std::move(drawn);
        m_drawnContentsKey = shown.cacheKey();
    }
    return m_drawnContents;
}

void SKTImage::startReadingPictures(const SKTGraphicList &graphics, const std::function<bool(const SKTGraphic &)> &drawn)
{
    // Runs from the last entry to the first, so three graphics are queued as 2, 1, 0. The job
    // captures the shared pointer, which keeps the image alive until it has run.
    for (qsizetype i = graphics.size() - 1; i >= 0; --i) {
        auto image = std::dynamic_pointer_cast<const SKTImage>(graphics.at(i));
        if (image && image->waitsToReadItsPicture() && (!drawn || drawn(*image)))
            PictureOnDemand::readOnPool([image] { image->readPictureNow(); });
    }
}

void SKTImage::holdOnDemand(const PictureOnDemandPtr &picture)
{
    // Must come before the lock below, because it locks the same mutex itself.
    forgetPictureOnDemand();
    std::lock_guard lock(m_pictureMutex);
    m_inputImage = QImage();
    m_contents = QImage();
    m_originalData = {};
    m_heldReduced = false;
    m_fullPicturePath.clear();
    m_unreadablePictureReason.clear();
    m_retinaCopyAhead.reset();
    m_pictureOnDemand = picture;
    m_drawnOnceRead.store(bool(picture), std::memory_order_release);
    // Raised last, once the old picture's fields are cleared and the pointer is set, so a thread
    // that sees it can start reading at once.
    m_pictureWaits.store(bool(picture), std::memory_order_release);
}

void SKTImage::pictureWasRead()
{
    notifyChange(QStringLiteral("contents"), QVariant());
}

void SKTImage::forgetPictureOnDemand()
{
    // Waits for a read in progress to finish, so that it cannot write its result over the fields a
    // caller sets next.
    std::lock_guard lock(m_pictureMutex);
    m_pictureOnDemand.reset();
    m_pictureWaits.store(false, std::memory_order_release);
}

void SKTImage::dropRetinaCopyBytes()
{
    if (!m_retinaCopyAhead || m_retinaCopyAhead->bytes.isEmpty())
        return;
    // The object is shared and const, and a saved PictureState may hold it too. The bytes are
    // cleared in a new copy, which leaves the other holders' bytes alone.
    auto kept = std::make_shared<retinacopy::MadeAhead>(*m_retinaCopyAhead);
    kept->bytes.clear();
    m_retinaCopyAhead = std::move(kept);
}

SKTImage::PictureState SKTImage::pictureState() const
{
    // Reads first, so the state taken holds real images and has no pending picture to carry.
    readPictureNow();
    return {m_contents, m_inputImage, m_originalData, m_heldReduced, m_fullPicturePath, m_retinaCopyAhead};
}

void SKTImage::setPictureState(const PictureState &state)
{
    // A read still pending would otherwise replace the restored images at the next access. The
    // cached drawing copy needs no restoring, as its key is compared with that of the contents.
    forgetPictureOnDemand();
    m_contents = state.contents;
    m_inputImage = state.input;
    m_originalData = state.original;
    m_heldReduced = state.heldReduced;
    m_fullPicturePath = state.fullPicturePath;
    m_unreadablePictureReason.clear();
    m_retinaCopyAhead = state.retinaCopyAhead;
    notifyChange(QStringLiteral("contents"), QVariant());
}

void SKTImage::holdReduced(const QImage &reduced, const QByteArray &bytes, const QString &path)
{
    forgetPictureOnDemand();
    m_retinaCopyAhead.reset();
    m_inputImage = reduced;
    m_originalData = OriginalPictureBytes::of(bytes, reduced);
    // Counts as reduced only with a source to read the full picture from; without bytes or a path
    // the given image is treated as the whole picture.
    m_heldReduced = !reduced.isNull() && (!bytes.isEmpty() || !path.isEmpty());
    m_fullPicturePath = m_heldReduced ? path : QString();
    m_unreadablePictureReason.clear();
    const double r = clampedReflection(reflection());
    m_contents = r > 0 ? addReflection(m_inputImage, r) : m_inputImage;
    takeDrawnCopyAhead();
}

void SKTImage::takeDrawnCopyAhead()
{
    // Call this after m_contents has been set, since the copy is looked up by its key. Finding
    // none is fine: drawnContents() then makes it when first drawn.
    if (!picturefile::drawnConverted(m_contents))
        return;
    QImage drawn = picturefile::DrawnCopiesAhead::take(m_contents.cacheKey());
    if (drawn.isNull())
        return;
    std::lock_guard lock(m_drawnMutex);
    m_drawnContents = std::move(drawn);
    m_drawnContentsKey = m_contents.cacheKey();
}

QImage SKTImage::fullInputImage(const QSize &atMost) const
{
    readPictureNow();
    if (!m_heldReduced)
        return m_inputImage;
    QImage full;
    // Sources are tried in order: the bytes if they belong to the held image, then the file at the
    // path, then the held copy itself.
    if (!m_originalData.bytes.isEmpty() && m_originalData.pictureKey == m_inputImage.cacheKey()) {
        // QBuffer needs a non-const array to work on; this copy shares its data and costs no
        // duplicate of the file.
        QByteArray copy = m_originalData.bytes;
        QBuffer buffer(&copy);
        if (buffer.open(QIODevice::ReadOnly))
            full = picturefile::read(&buffer, atMost).picture;
    }
    if (full.isNull() && !m_fullPicturePath.isEmpty())
        full = picturefile::read(m_fullPicturePath, atMost).picture;
    return full.isNull() ? m_inputImage : full;
}

QImage SKTImage::fullContents() const
{
    readPictureNow();
    if (!m_heldReduced)
        return m_contents;
    const QImage full = fullInputImage();
    const double r = clampedReflection(reflection());
    return r > 0 ? addReflection(full, r) : full;
}

QImage SKTImage::fullContentsCovering(const QSize &pixels) const
{
    readPictureNow();
    if (!m_heldReduced)
        return m_contents;
    const QImage read = fullPictureSource().readCovering(pixels);
    return read.isNull() ? m_contents : read;
}

SKTImage::FullPictureSource SKTImage::fullPictureSource() const
{
    readPictureNow();
    if (!m_heldReduced)
        return {};
    FullPictureSource source;
    // Everything is copied by value, so the source can be read on another thread while the graphic
    // changes. Bytes that belong to another picture are left out, which leaves the path.
    if (!m_originalData.bytes.isEmpty() && m_originalData.pictureKey == m_inputImage.cacheKey())
        source.bytes = m_originalData.bytes;
    source.path = m_fullPicturePath;
    source.reflection = clampedReflection(reflection());
    return source;
}

QImage SKTImage::FullPictureSource::readCovering(const QSize &pixels) const
{
    // `pixels` covers picture and reflection together, so the reflection's share is taken off: 301
    // high with a reflection of 0.5 asks for 200.67, rounded up to 201 so the copy is not too
    // small.
    const QSize wanted(pixels.width(), int(std::ceil(pixels.height() / (1.0 + reflection))));
    auto readFrom = [&wanted](QIODevice *device, const QSize &full) {
        QSize atMost;
        if (wanted.width() > 0 && wanted.height() > 0 && !full.isEmpty()) {
            // Expanding keeps the proportions while both sides reach the wanted size: a 4000 x
            // 3000 picture wanted at 800 x 300 is decoded at 800 x 600. If that would not be
            // smaller than the full picture in both directions, atMost stays unset and sets no
            // limit.
            const QSize covering = full.scaled(wanted, Qt::KeepAspectRatioByExpanding);
            if (covering.width() < full.width() && covering.height() < full.height())
                atMost = covering;
        }
        return picturefile::read(device, atMost).picture;
    };
    QImage picture;
    if (!bytes.isEmpty()) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        if (buffer.open(QIODevice::ReadOnly))
            picture = readFrom(&buffer, OriginalPictureBytes::sizeOf(bytes));
    }
    if (picture.isNull() && !path.isEmpty()) {
        QFile file(path);
        QSize full;
        {
            // This reader serves to find the size and is gone by the end of the block, before the
            // file is opened for decoding.
            QImageReader reader(path);
            reader.setAutoTransform(true);
            full = OriginalPictureBytes::uprightSize(reader);
        }
        if (file.open(QIODevice::ReadOnly))
            picture = readFrom(&file, full);
    }
    // addReflection() returns a null image for a reflection of 0, so the plain picture has to be
    // returned here.
    if (picture.isNull() || !(reflection > 0))
        return picture;
    return addReflection(picture, reflection);
}

namespace {
// One value per thread: what the canvas sets for its own painting does not affect drawings on
// other threads.
thread_local SKTImage::SharperCopies *tSharperCopies = nullptr;
// Starts as a deadline that does not expire, so a thread that has set none waits for its pictures.
// A deadline stays in force on its thread until another is set.
thread_local QDeadlineTimer tPictureWait(QDeadlineTimer::Forever);
}

void SKTImage::setPictureWaitDeadline(const QDeadlineTimer &deadline)
{
    tPictureWait = deadline;
}

bool SKTImage::pictureWaitIsOver()
{
    return tPictureWait.hasExpired();
}

void SKTImage::redrawOnceRead()
{
    // exchange() returns the earlier value, so only the first request starts a job; later ones
    // return until the queued call below has reset the flag.
    if (m_redrawOnceRead.exchange(true))
        return;
    // A weak pointer is captured so that a graphic removed in the meantime is not kept alive; both
    // steps then do nothing.
    PictureOnDemand::readOnPool([weak = weak_from_this()] {
        if (auto image = std::dynamic_pointer_cast<SKTImage>(weak.lock()))
            image->readPictureNow();
        // Queued to the application object, so the observers are told on its thread and not on the
        // pool thread that did the reading.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak] {
                if (auto shown = std::dynamic_pointer_cast<SKTImage>(weak.lock())) {
                    // Reset before the observers are told, so a drawing they start can request
                    // another read.
                    shown->m_redrawOnceRead.store(false);
                    shown->pictureWasRead();
                }
            },
            Qt::QueuedConnection);
    });
}

void SKTImage::setSharperCopies(SharperCopies *copies)
{
    tSharperCopies = copies;
}

SKTImage::SharperCopies *SKTImage::sharperCopies()
{
    return tSharperCopies;
}

QSize SKTImage::fullPictureSize() const
{
    readPictureNow();
    QSize size;
    if (m_heldReduced && !m_originalData.bytes.isEmpty() && m_originalData.pictureKey == m_inputImage.cacheKey())
        size = OriginalPictureBytes::sizeOf(m_originalData.bytes);
    // The file is opened only when the bytes gave no valid size. If neither source gives one, the
    // size of the held image is returned.
    if (m_heldReduced && !size.isValid() && !m_fullPicturePath.isEmpty()) {
        QImageReader reader(m_fullPicturePath);
        reader.setAutoTransform(true);
        size = OriginalPictureBytes::uprightSize(reader);
    }
    return size.isValid() ? size : m_inputImage.size();
}

void SKTImage::makeNaturalSize()
{
    readPictureNow();
    QRectF r = bounds();
    const QSize full = fullPictureSize();
    // The share the reflection adds is measured on the held images and applied to the full height:
    // held at 1000 and shown at 1500 gives 1.5, so a full height of 3000 becomes 4500. Null images
    // count as 1.0, which also avoids dividing by a zero height.
    const double reflected = m_inputImage.isNull() || m_contents.isNull()
                                 ? 1.0
                                 : double(m_contents.height()) / m_inputImage.height();
    // Held reduced, the natural size is the full picture's.
    r.setSize(m_heldReduced ? QSizeF(full.width(), std::trunc(full.height() * reflected)) : QSizeF(m_contents.size()));
    setBounds(r);
    setFlippedHorizontally(false);
    setFlippedVertically(false);
}

void SKTImage::applyReflection()
{
    readPictureNow();
    const double r = clampedReflection(reflection());
    if (r > 0) {
        m_contents = addReflection(m_inputImage, r);
        QRectF b = bounds();
        // Starts from the picture's own height and not from the current bounds, so repeated calls
        // do not add up: 200 high with a reflection of 0.25 gives 250 each time.
        b.setHeight(std::trunc(m_originalImageRect.height() * r + m_originalImageRect.height()));
        setBounds(b);
    } else {
        m_contents = m_inputImage;
    }
}

QImage SKTImage::addReflection(const QImage &image, double fraction)
{
    if (image.isNull() || !(fraction > 0))
        return {};
    fraction = std::min(fraction, 1.0);
    const int w = image.width();
    const int h = image.height();
    // Cut down to whole pixels: a picture 101 high with a fraction of 0.5 gives 151, leaving a
    // band of 50.
    const int ht = int((1.0 + fraction) * h);
    QImage out(w, ht, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    // The mirror image below, fading from 0.2 alpha to nothing.
    const int band = ht - h;
    // A very low picture can round to no band at all: 1 pixel high with a fraction of 0.5 still
    // gives 1.
    if (band > 0) {
        QImage mirror(w, band, QImage::Format_ARGB32_Premultiplied);
        mirror.fill(Qt::transparent);
        QPainter m(&mirror);
        // After the vertical flip the top rows are the picture's bottom rows, so taking the first
        // `band` rows makes the reflection begin at the edge where the two meet.
        m.drawImage(QRectF(0, 0, w, band), image.mirrored(false, true), QRectF(0, 0, w, band));
        // DestinationIn keeps the mirror's colours and multiplies them by the alpha of what is
        // painted over them, so only the gradient's alpha matters: 51 of 255 is 0.2 at the top.
        m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient g(0, 0, 0, band);
        g.setColorAt(0, QColor(255, 255, 255, 51));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        m.fillRect(QRectF(0, 0, w, band), g);
        // Painting on the mirror is ended before it is used as a source for the result; likewise
        // the outer painter is ended before the result is returned.
        m.end();
        p.drawImage(0, h, mirror);
    }
    p.end();
    return out;
}

QStringList SKTImage::keysForValuesToObserveForUndo() const
{
    QStringList keys = SKTGraphic::keysForValuesToObserveForUndo();
    // Added to the base class's keys; presentablePropertyNameForKey() supplies the matching names,
    // so a key added here needs one there too.
    keys << QStringLiteral("flippedHorizontally") << QStringLiteral("flippedVertically");
    return keys;
}

QString SKTImage::presentablePropertyNameForKey(const QString &key) const
{
    if (key == QLatin1String("flippedHorizontally"))
        return UndoManager::localizedString(QStringLiteral("Horizontal Flipping"));
    if (key == QLatin1String("flippedVertically"))
        return UndoManager::localizedString(QStringLiteral("Vertical Flipping"));
    return SKTGraphic::presentablePropertyNameForKey(key);
}

QSet<QString> SKTImage::keyPathsForValuesAffectingDrawingContents() const
{
    // Built once, on the first call for any image, and shared by all of them afterwards. The set
    // must therefore not depend on the state of a single graphic.
    static const QSet<QString> keys = [this] {
        QSet<QString> k = SKTGraphic::keyPathsForValuesAffectingDrawingContents();
        k.unite({QStringLiteral("flippedHorizontally"), QStringLiteral("flippedVertically"), QStringLiteral("opacity"),
                QStringLiteral("shadowFlag"), QStringLiteral("reflection"), QStringLiteral("borderWidth"),
                QStringLiteral("borderHexColorString"), QStringLiteral("borderStyle")});
        return k;
    }();
    return keys;
}
