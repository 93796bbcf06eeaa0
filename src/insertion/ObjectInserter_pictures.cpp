// Pictures from outside the page: an image file, or the picture another
// program put on the clipboard or a drag, made an image graphic at a point.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/ReceivedPages.h"
#include "model/SKTDocument.h"
#include "model/PictureFileRead.h"
#include "model/RetinaCopy.h"
#include "model/SKTImage.h"
#include "model/OriginalPictureBytes.h"
#include "platform/Alert.h"
#include "platform/AtomicFile.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include "platform/Pasteboard.h"
#include "platform/PdfEngine.h"
#include "platform/PictureMemory.h"
#include "platform/UndoManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// At most the maximum width, the height in proportion.
QSizeF limitedSize(const QSizeF &size)
{
    const double max = maximumImageWidth();
    if (size.width() <= max)
        return size;
    return QSizeF(max, int(size.height() / (size.width() / max)));
}

QStringList panelPaths(FilePanel::Mode mode, const QString &title, const QStringList &extensions)
{
    FilePanel::Request request;
    request.mode = mode;
    request.title = title;
    request.prompt = QStringLiteral("Select");
    request.extensions = extensions;
    return FilePanel::run(request);
}

void notRead(const QString &path, const QString &why)
{
    Alert::run(QStringLiteral("Image Not Read"),
               QStringLiteral("The picture %1 could not be read: %2").arg(QFileInfo(path).fileName(), why),
               {QStringLiteral("OK")});
}

} // namespace

namespace {
const QStringList kImageExtensions = {"jpg", "JPG", "png", "PNG", "jpeg", "JPEG", "gif", "GIF"};
} // namespace

namespace {

// One chosen file read on a pool thread: its bytes, and its picture
// reduced to the box it is placed in.
struct PictureJob
{
    QString path;
    picturefile::Read read;
    // The file as read: its original is written from these.
    QByteArray bytes;
    // The page folder its original goes into as the file is, copied there
    // on the pool when no wider than `copyUpToWidth` and of `imageType`
    // (none when empty); the picture is then read from `copy`.
    QString copyFolder;
    AtomicFile::Flush copyFlush = AtomicFile::Flush::None;
    int copyUpToWidth = 0;
    QString imageType;
    QString copy;
    // Set before the read: a JPEG no wider than this gets its retina copy
    // from the same decode as its drawn copy (0: none).
    int retinaUpToWidth = 0;
    std::shared_ptr<retinacopy::MadeAhead> retina;
    QSemaphore done;
};

// Both copies of a camera photo from one decode: read covering the retina
// copy of the box it is placed in (twice its size), which is made and
// encoded now, and the drawn copy scaled from that. False when the photo
// is not reduced so, and the plain read serves.
bool readWithRetinaCopy(PictureJob &job, const QSize &full, const QSize &fit)
{
    const bool fromCopy = !job.copy.isEmpty();
    const QSizeF frame = limitedSize(full);
    const QSize content(int(frame.width()), int(frame.height()));
    if (content.isEmpty() || full.width() > job.retinaUpToWidth || fit.isEmpty())
        return false;
    const QSizeF retinaSize(2.0 * content.width(), 2.0 * content.height());
    const QSize covering = full.scaled(retinaSize.toSize(), Qt::KeepAspectRatioByExpanding);
    const QSize held = full.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (covering.width() >= full.width() || covering.height() >= full.height() || held.width() > covering.width()
        || held.height() > covering.height())
        return false;
    // Read as the save reads the full picture for this copy.
    SKTImage::FullPictureSource source;
    std::unique_ptr<QIODevice> original;
    QByteArray bytes = job.bytes;
    if (fromCopy) {
        source.path = job.copy;
        original = std::make_unique<QFile>(job.copy);
    } else {
        source.bytes = job.bytes;
        original = std::make_unique<QBuffer>(&bytes);
    }
    if (!original->open(QIODevice::ReadOnly) || original->peek(3) != QByteArrayLiteral("\xFF\xD8\xFF"))
        return false;
    const QImage from = source.readCovering(retinaSize.toSize());
    if (from.isNull() || from.size() != covering)
        return false;
    auto retina = std::make_shared<retinacopy::MadeAhead>();
    retina->bytes = retinacopy::encoded(retinacopy::made(from, retinaSize, -1), true);
    if (retina->bytes.isEmpty())
        return false;
    retina->note = retinacopy::noteOf(from, retinaSize, -1, true, original.get());
    retina->size = retinaSize.toSize();
    retina->originalSize = original->size();
    job.read.picture = from.scaled(held, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    job.read.fullSize = full;
    job.read.reduced = held != full;
    retina->pictureKey = job.read.picture.cacheKey();
    job.retina = std::move(retina);
    return true;
}

// The type a picture file's original is kept as.
QString imageTypeOfName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("png") || suffix == QLatin1String("gif") ? QStringLiteral("PNG")
                                                                          : QStringLiteral("JPG");
}

// The file copied as it is into the page folder, and read from there: its
// bytes never pass through this program's memory whole, and the picture
// drawn is the one its original holds, however the file changes later.
// False, with no copy, when the original is to be written otherwise.
bool readFromCopy(PictureJob &job, const QSize &full, const QSize &fit)
{
    if (job.copyFolder.isEmpty() || full.width() > job.copyUpToWidth
        || (full.width() <= fit.width() && full.height() <= fit.height()))
        return false;
    QString error;
    if (!AtomicFile::copyInto(job.copyFolder, job.path, job.copyFlush, &job.copy, &error)) {
        qCInfo(lcModel) << "photo read without a copy:" << error;
        job.copy.clear();
        return false;
    }
    QFile copy(job.copy);
    if (copy.open(QIODevice::ReadOnly) && OriginalPictureBytes::uprightSizeAs(&copy, job.imageType) == full) {
        copy.close();
        if (job.retinaUpToWidth > 0 && readWithRetinaCopy(job, full, fit))
            return true;
        job.read = picturefile::read(job.copy, fit);
        if (!job.read.picture.isNull() && job.read.reduced && job.read.fullSize == full)
            return true;
    }
    QFile::remove(job.copy);
    job.copy.clear();
    job.read = {};
    return false;
}

// Reads `path` at most as large as it is placed.
void readPlaced(PictureJob &job)
{
    QString error;
    const QSize full = picturefile::sizeOf(job.path, &error);
    if (!full.isValid()) {
        job.read.error = error;
        return;
    }
    const QSize fit = picturefile::heldFor(limitedSize(full));
    if (readFromCopy(job, full, fit))
        return;
    // Into the room an earlier photo's bytes left (`bytes` may hold it):
    // fresh room for every camera photo is memory the system clears first.
    QFile file(job.path);
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : -1;
    bool whole = size > 0 && size < (qint64(1) << 31);
    if (whole) {
        job.bytes.resize(size);
        whole = file.read(job.bytes.data(), size) == size && file.atEnd();
    }
    if (!whole) {
        job.bytes.clear();
        job.read = picturefile::read(job.path, fit);
        return;
    }
    file.close();
    if (job.retinaUpToWidth > 0 && readWithRetinaCopy(job, full, fit))
        return;
    QByteArray copy = job.bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    job.read = picturefile::read(&buffer, fit);
}

// Pictures read ahead of the one being placed: each may be decoded whole
// (a PNG) for a moment.
constexpr int kReadAhead = 2;
// How long the window goes without its events while pictures go in.
constexpr int kPumpMs = 100;

} // namespace

bool ObjectInserter::placeImageFiles(const QStringList &pathsIn, const std::function<QPointF(int)> &pointAt,
                                     bool limitDisplaySize)
{
    QStringList paths;
    for (const QString &path : pathsIn)
        if (QFileInfo(path).isFile())
            paths << path;
    if (paths.isEmpty())
        return false;
    UndoStepGuard step(m_document);
    // Many photos: the window shows how far it is and keeps painting while
    // the next ones are read on other threads.
    const bool many = paths.size() > 1;
    if (many)
        DataCentre::showProgressIndicator();
    // Every photo makes and frees the same large pictures and buffers: kept
    // in the heap, the next photo reuses their pages instead of faulting
    // fresh ones in.
    std::optional<picturememory::HeapKeepsLargeBlocks> reuse;
    if (many)
        reuse.emplace();
    std::vector<std::unique_ptr<PictureJob>> jobs;
    // The fixed layout's saves write a retina copy at twice the box a photo
    // is placed in: it is made from the read that gives the drawn copy.
    const int retinaUpToWidth = !responsive() && retinacopy::writesCopyFor(0) ? widestOriginal() : 0;
    // Originals kept as their files are copied into the page folder while
    // they are read.
    QString copyFolder = pageFolder(*m_document);
    if (!copyFolder.isEmpty() && !QFileInfo(copyFolder).isDir() && !QDir().mkpath(copyFolder))
        copyFolder.clear();
    const AtomicFile::Flush copyFlush = ReceivedPages::contains(copyFolder + QStringLiteral("/o"))
                                            ? AtomicFile::Flush::None
                                            : AtomicFile::Flush::ToDisk;
    const int copyUpToWidth = widestOriginal();
    // The bytes of photos placed, their room read into again.
    std::vector<QByteArray> spareRoom;
    auto startRead = [&](qsizetype i) {
        if (i >= paths.size())
            return;
        jobs.push_back(std::make_unique<PictureJob>());
        PictureJob *job = jobs.back().get();
        job->path = paths.at(i);
        job->retinaUpToWidth = retinaUpToWidth;
        job->copyFolder = copyFolder;
        job->copyFlush = copyFlush;
        job->copyUpToWidth = copyUpToWidth;
        job->imageType = imageTypeOfName(job->path);
        if (!spareRoom.empty()) {
            job->bytes = std::move(spareRoom.back());
            spareRoom.pop_back();
        }
        QThreadPool::globalInstance()->start([job] {
            readPlaced(*job);
            picturefile::DrawnCopiesAhead::makeFor(job->read.picture);
            job->done.release();
        });
    };
    for (qsizetype i = 0; i < kReadAhead; ++i)
        startRead(i);
    int offset = 0;
    bool placed = false;
    QElapsedTimer sincePump;
    sincePump.start();
    qsizetype i = 0;
    for (; i < paths.size(); ++i) {
        PictureJob &job = *jobs.at(i);
        // Paints, timers and the progress go on between pictures, a few
        // times a second (a paint draws every picture placed so far); what
        // the user types or clicks waits until all are in.
        if (many && sincePump.elapsed() >= kPumpMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePump.restart();
        }
        while (!job.done.tryAcquire(1, many ? kPumpMs : -1)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePump.restart();
        }
        startRead(i + kReadAhead);
        const QString &path = job.path;
        if (many)
            DataCentre::updateProgressBar(int(i), int(paths.size()), QFileInfo(path).fileName());
        const picturefile::Read read = std::move(job.read);
        job.read = {};
        QByteArray bytes = std::move(job.bytes);
        job.bytes = {};
        std::shared_ptr<const retinacopy::MadeAhead> retina = std::move(job.retina);
        job.retina.reset();
        const QString copy = std::exchange(job.copy, QString());
        if (read.picture.isNull()) {
            if (!copy.isEmpty())
                QFile::remove(copy);
            notRead(path, read.error);
            continue;
        }
        const QPointF point = pointAt(offset);
        const QSize full = read.fullSize;
        ImageRequest r;
        r.image = read.picture;
        r.imageReduced = read.reduced;
        r.sourceFile = path;
        r.sourceBytes = std::move(bytes);
        r.sourceCopy = copy;
        r.imageType = job.imageType;
        if (r.imageType == QLatin1String("JPG"))
            r.retinaAhead = std::move(retina);
        r.copyFlag = false;
        r.link = QStringLiteral("");
        r.point = QPointF(whole(point.x()), whole(point.y()));
        r.pixelSize = full;
        r.displaySize = limitDisplaySize ? limitedSize(full) : QSizeF(full);
        r.frame = QRectF(r.point, limitedSize(full));
        const bool added = bool(addImageIntoArray(r));
        // Kept by nothing else now, so a read into them writes in place.
        if (r.sourceBytes.isDetached() && r.sourceBytes.capacity() > 0)
            spareRoom.push_back(std::move(r.sourceBytes));
        if (!added)
            break; // the alert said why; the rest would fail alike
        placed = true;
        offset += 20;
    }
    // Reads still under way end before their jobs go, and copies no
    // picture was placed from go with them.
    for (qsizetype k = i + 1; k < qsizetype(jobs.size()); ++k)
        jobs.at(k)->done.acquire();
    for (const std::unique_ptr<PictureJob> &job : jobs)
        if (!job->copy.isEmpty())
            QFile::remove(job->copy);
    if (many)
        DataCentre::dismissProgressIndicator();
    return placed;
}

bool ObjectInserter::addNewImage_drag(const QPointF &point)
{
    const QStringList paths = panelPaths(responsive() ? FilePanel::OpenFile : FilePanel::OpenFiles,
                                         QStringLiteral("Add image"), kImageExtensions);
    return placeImageFiles(paths, [point](int offset) { return QPointF(point.x() + offset, point.y()); }, true);
}

bool ObjectInserter::addNewImage()
{
    const QStringList paths = panelPaths(FilePanel::OpenFiles, QStringLiteral("Add one or multiple images"),
                                         kImageExtensions);
    // The insertion point is asked again for every picture.
    return placeImageFiles(
        paths,
        [this](int offset) {
            const QPointF origin = calculateOriginPoint();
            return QPointF(origin.x() + offset, origin.y());
        },
        false);
}

bool ObjectInserter::addNewPDF_drag(const QPointF &point)
{
    const QString path = panelPaths(FilePanel::OpenFile, QStringLiteral("Add PDF file"),
                                    {QStringLiteral("pdf"), QStringLiteral("PDF")})
                             .value(0);
    if (path.isEmpty())
        return false;
    QString missing;
    PdfEngine *engine = PdfEngine::instance(&missing);
    const std::unique_ptr<PdfPages> pdf = engine ? engine->openPages(path, nullptr) : nullptr;
    if (!pdf) {
        const QString why = engine ? QString() : QStringLiteral(" ") + missing;
        Alert::run(QStringLiteral("PDF Not Read"),
                   QStringLiteral("The file %1 could not be read as a PDF document.%2")
                       .arg(QFileInfo(path).fileName(), why),
                   {QStringLiteral("OK")});
        return false;
    }
    const int pages = pdf->count();
    if (pages <= 0)
        return false;
    // Each page passes through the same JPEG file, as a placed picture does.
    const QString temp = EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/temp.jpg");
    UndoStepGuard step(m_document);
    int offset = 0;
    for (int page = pages - 1; page >= 0; --page, offset += 50) {
        const QByteArray jpeg = DataCentre::JPEGRepresentationOfImage(pdf->draw(page), 1.0f);
        QSaveFile file(temp);
        QImage picture;
        if (file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size() && file.commit())
            picture = QImage(temp);
        if (picture.isNull())
            picture = QImage::fromData(jpeg, "JPG");
        if (picture.isNull())
            continue;
        const QPointF at(whole(point.x() + offset), whole(point.y()));
        const QSizeF pixels = picture.size();
        QSizeF size = pixels;
        QPointF origin = at;
        if (responsive()) {
            const QRectF r = m_sections->grabSectionRect(at, QRectF(at, pixels));
            if (size.height() > r.height() && r.height() > 0) {
                const float h = float(r.height());
                size = QSizeF(int(pixels.width() / (float(pixels.height()) / h)), h);
                if (size.width() > r.width() && r.width() > 0) {
                    const float w = float(r.width());
                    size = QSizeF(w, int(size.height() / (float(size.width()) / w)));
                }
            }
            origin = r.topLeft();
        }
        size = limitedSize(size);
        ImageRequest request;
        request.image = picture;
        request.imageType = QStringLiteral("JPG");
        request.copyFlag = false;
        request.link = QStringLiteral("");
        request.point = at;
        request.pixelSize = pixels;
        request.displaySize = size;
        request.frame = QRectF(origin, size);
        if (!addImageIntoArray(request))
            return false;
    }
    return true;
}

QString ObjectInserter::imageTypeForPicture(const QString &path, const QImage &image)
{
    // Pictures that may be transparent stay PNG, or JPEG would lose it.
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 || image.hasAlphaChannel())
        return QStringLiteral("PNG");
    return QStringLiteral("JPG");
}

void ObjectInserter::alertImageNotRead(const QString &path, const QString &why)
{
    notRead(path, why);
}

bool ObjectInserter::isReadableImageFile(const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

bool ObjectInserter::makeNewImageFromContentsOfFile(const QString &path, const QPointF &point)
{
    // A file that is there but no picture we read is said, not ignored.
    if (!isReadableImageFile(path)) {
        if (QFileInfo(path).isFile())
            notRead(path, QStringLiteral("it is no picture file"));
        return false;
    }
    m_tempImagePath = path;
    if (!QFileInfo(path).isFile())
        return false;
    PictureJob job;
    job.path = path;
    readPlaced(job);
    const QImage image = job.read.picture;
    if (image.isNull()) {
        notRead(path, job.read.error);
        return false;
    }
    const QSize full = job.read.fullSize;
    ImageRequest r;
    r.image = image;
    r.imageReduced = job.read.reduced;
    r.sourceFile = path;
    r.sourceBytes = std::move(job.bytes);
    r.imageType = imageTypeForPicture(path, image);
    r.copyFlag = true;
    r.link = QStringLiteral("");
    r.point = point;
    r.pixelSize = full;
    r.displaySize = full;
    r.frame = fittedFrame(point, full);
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

bool ObjectInserter::launchReplaceImage()
{
    if (!selectedImage())
        return false;
    const QString path = panelPaths(FilePanel::OpenFile, QString(), kImageExtensions).value(0);
    if (path.isEmpty())
        return false;
    return replaceImageWithFile(path);
}

bool ObjectInserter::replaceImageWithFile(const QString &path)
{
    if (!selectedImage())
        return false;
    // The file's own bytes become the original, as when a picture is added.
    QFile file(path);
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly) || (bytes = file.readAll()).isEmpty()) {
        notRead(path, file.errorString());
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        notRead(path, reader.errorString());
        return false;
    }
    buffer.close();
    return replacePicture(picture, imageTypeForPicture(path, picture), bytes);
}

bool ObjectInserter::replaceImage(const QImage &picture)
{
    const auto image = selectedImage();
    return image && replacePicture(picture, image->imageType(), {});
}

namespace {

// What Replace Image changes of an image besides its frame, and the file
// its original went into as it was then (absent: there was none).
struct ReplacedPicture
{
    SKTImage::PictureState picture;
    QString imageType;
    QString originalImagePath;
    QDateTime imageLastModDate;
    QString file;
    std::optional<QByteArray> fileBytes;

    static ReplacedPicture of(const SKTImage &image, const QString &file)
    {
        ReplacedPicture r{image.pictureState(), image.imageType(), image.originalImagePath(),
                          image.imageLastModDate(), file, std::nullopt};
        QFile f(file);
        if (!file.isEmpty() && f.open(QIODevice::ReadOnly))
            r.fileBytes = f.readAll();
        return r;
    }

    void putBack(SKTImage &image) const
    {
        if (!file.isEmpty()) {
            QSaveFile f(file);
            if (!fileBytes)
                QFile::remove(file);
            else if (!f.open(QIODevice::WriteOnly) || f.write(*fileBytes) != fileBytes->size() || !f.commit())
                qCWarning(lcModel) << "original not put back" << file << f.errorString();
        }
        image.setImageType(imageType);
        image.setOriginalImagePath(originalImagePath);
        image.setImageLastModDate(imageLastModDate);
        image.setPictureState(picture);
    }
};

// Gives the image the picture `to` and registers the way back to the one
// it has now.
void exchangeReplacedPicture(UndoManager *undo, const std::weak_ptr<SKTImage> &weak, const ReplacedPicture &to)
{
    const std::shared_ptr<SKTImage> image = weak.lock();
    if (!image)
        return;
    const ReplacedPicture now = ReplacedPicture::of(*image, to.file);
    to.putBack(*image);
    undo->registerUndo([undo, weak, now] { exchangeReplacedPicture(undo, weak, now); }, image.get());
}

} // namespace

bool ObjectInserter::replacePicture(const QImage &picture, const QString &type, const QByteArray &fileBytes)
{
    const auto image = selectedImage();
    if (!image || picture.isNull())
        return false;
    const OriginalPictureBytes given = OriginalPictureBytes::of(fileBytes, picture);
    const QString imageType = type == QLatin1String("JPG") ? QStringLiteral("JPG") : QStringLiteral("PNG");
    // The original first: when it cannot be written the page stays as it was.
    const QString folder = pageFolder(*m_document);
    const QString path = folder.isEmpty() ? QString() : folder + u'/' + image->imageName() + u'o' + u'.' + imageType;
    const ReplacedPicture was = ReplacedPicture::of(*image, path);
    if (!folder.isEmpty()) {
        // A file of the page's type keeps its bytes; anything else is encoded.
        QByteArray data = given.fitting(picture, imageType);
        if (data.isEmpty())
            data = imageType == QLatin1String("JPG")
                       ? DataCentre::JPEGRepresentationOfImage(picture.convertToFormat(QImage::Format_RGB32), 1.0f)
                       : DataCentre::PNGRepresentationOfImage(picture);
        QSaveFile file(path);
        if (data.isEmpty() || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)
            || file.write(data) != data.size() || !file.commit()) {
            Alert::run(QStringLiteral("Picture Not Replaced"),
                       QStringLiteral("The new picture could not be written into the page's folder: %1")
                           .arg(data.isEmpty() ? QStringLiteral("it could not be encoded") : file.errorString()),
                       {QStringLiteral("OK")});
            return false;
        }
    }
    UndoStepGuard step(m_document);
    m_document->setDocumentChangedCounter(m_document->documentChangedCounter() + 1);
    image->setImageType(imageType);
    if (!path.isEmpty())
        image->setOriginalImagePath(path);
    image->setInputImage(picture);
    image->setOriginalImageData(given);
    const double reflection = image->reflection();
    image->set_contents(reflection > 0 ? SKTImage::addReflection(picture, reflection) : picture);
    image->setImageLastModDate(QDateTime::currentDateTime());
    const QRectF b = image->bounds();
    if (responsive() || b.width() <= 0) {
        image->setBounds(b);
    } else {
        // The width stays, the height follows the new picture.
        const float r = float(picture.width()) / float(b.width());
        image->setBounds(QRectF(b.topLeft(), QSizeF(picture.width() / r, picture.height() / r)));
    }
    // The picture and its original go back with the frame, in one step.
    UndoManager *undo = m_document->undoManager();
    {
        InsertScope recorded(m_document);
        const std::weak_ptr<SKTImage> weak = image;
        undo->registerUndo([undo, weak, was] { exchangeReplacedPicture(undo, weak, was); }, image.get());
    }
    undo->setActionName(UndoManager::localizedString(QStringLiteral("Replace Image")));
    return true;
}
