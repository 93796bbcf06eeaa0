// The picture files of a page folder: retina, plain and original copies,
// masks and the page background; which files are still in use; the
// removal of our own image files that no picture uses any more; and the
// copying of an image's files to a new name.
#include "pagefile/PagePictureFiles.h"

#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "model/BaseTemplate.h"

#include "edition/DataCentre.h"
#include "model/OriginalPictureBytes.h"
#include "model/RetinaCopy.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "pagefile/PageImageFiles.h"
#include "pagefile/PageSaveSupport.h"
#include "pagefile/PageWorkFolder.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "platform/PictureMemory.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <sys/stat.h>

namespace {

constexpr int kNoNumber = -99;

// One picture of the page: an image graphic or a picture record.
struct Picture
{
    std::shared_ptr<SKTImage> graphic;
    TransformViewPtr record;

    bool valid() const { return graphic || record; }
    QString name() const { return graphic ? graphic->imageName() : record->imageName(); }
    QString type() const { return graphic ? graphic->imageType() : record->imageType(); }
    // The picture held: what the written copies are stamped with.
    QImage picture() const
    {
        if (graphic)
            return graphic->contents().isNull() ? graphic->inputImage() : graphic->contents();
        return record->image();
    }
    // The picture the copies are made from: at its full size, or only as
    // large as covers `pixels`.
    QImage fullPicture() const { return graphic ? graphic->fullContents() : record->fullImage(); }
    QImage fullPictureCovering(const QSize &pixels) const
    {
        return graphic ? graphic->fullContentsCovering(pixels) : record->fullImage();
    }
    QImage mask() const { return graphic ? graphic->maskImage() : record->maskImage(); }
    // The bytes its original is written as, when it need not be encoded.
    QByteArray originalBytes() const
    {
        return OriginalPictureBytes::forOriginal(graphic.get(), record.get(), picture(), type());
    }
    int enlargeFlag() const { return graphic ? graphic->imageEnlargeFlag() : record->imageEnlargeFlag(); }
    bool forceNonRetina() const { return graphic ? graphic->forceNonRetinaFlag() : record->forceNonRetinaFlag(); }
    int slideShowNumber() const { return graphic ? graphic->slideShowNumber() : record->slideShowNumber(); }
    int galleryNumber() const { return graphic ? graphic->galleryNumber() : record->galleryNumber(); }
    // The content box: bounds less margins, paddings and both borders.
    QSize contentSize() const
    {
        if (graphic) {
            // The pixel margins and paddings follow the box's current size.
            graphic->drawBoxModel();
            const SKTImage &g = *graphic;
            const QRectF b = g.bounds();
            const int w = int(b.width() - g.leftMarginInPx() - g.leftPaddingInPx() - g.rightMarginInPx()
                              - g.rightPaddingInPx() - 2.0 * g.borderWidth());
            const int h = int(b.height() - g.topMarginInPx() - g.topPaddingInPx() - g.bottomMarginInPx()
                              - g.bottomPaddingInPx() - 2.0 * g.borderWidth());
            return QSize(w, h);
        }
        const TransformView &r = *record;
        const QRectF b = r.bounds();
        const int w = int(b.width()) - r.leftMargin() - r.leftPadding() - r.rightMargin() - r.rightPadding()
                      - 2 * r.borderWidth();
        const int h = int(b.height()) - r.topMargin() - r.topPadding() - r.bottomMargin() - r.bottomPadding()
                      - 2 * r.borderWidth();
        return QSize(w, h);
    }
};

// Image names and types become file names only when they are our own kind
// of token.
bool isFileToken(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return token.match(text).hasMatch();
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

bool removeFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir())
        return false;
    return QFile::remove(path);
}

QString fileStamp(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("%1/%2.%3/%4/%5")
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(quint64(st.st_ino))
        .arg(quint64(st.st_dev));
}

QString sourceStamp(const QImage &image, const QSize &size, bool jpeg, double quality)
{
    return QStringLiteral("%1/%2x%3/%4/%5").arg(image.cacheKey()).arg(size.width()).arg(size.height())
        .arg(jpeg ? 1 : 0).arg(quality);
}

bool writePicture(const QString &path, const QImage &image, bool jpeg, QString *error, double quality = 1.0)
{
    const QByteArray bytes = PageSaveSupport::encodeImage(image, jpeg, quality);
    if (bytes.isEmpty()) {
        PageSaveSupport::setError(error, QStringLiteral("The picture %1 could not be encoded.").arg(path));
        return false;
    }
    WrittenPictureFiles::forget(path);
    return PageSaveSupport::writeFile(path, bytes, error);
}

// The picture written to `path` unless that very file is there already.
bool writePictureOnce(const QString &path, const QImage &image, const QString &source, bool jpeg, QString *error,
                      double quality = 1.0)
{
    if (WrittenPictureFiles::isWritten(path, source))
        return true;
    if (!writePicture(path, image, jpeg, error, quality))
        return false;
    WrittenPictureFiles::remember(path, source);
    return true;
}

QString documentPageFolder(const SKTDocument &d)
{
    return PageWorkFolder(d.tempSavePathLocal(), d.pageName(), d.pageFileExtension()).pageFolder();
}

// Shared by both kinds of picture. prepare() reads what it needs of the page
// on the main thread; write() then makes and writes the files, on any
// thread.
struct ImageFileWriter
{
    ImageFileWriter(PagePictureFiles &owner, SKTDocument &d, const Picture &picture)
        : pictureFiles(owner), document(d), p(picture)
    {
    }

    // The save's picture files, which note the copies written.
    PagePictureFiles &pictureFiles;
    SKTDocument &document;
    const Picture &p;
    QString folder;
    QString name;
    QString type;
    bool jpeg = false;
    // What prepare() found.
    enum class Files { None, OriginalOnly, Copies };
    Files files = Files::None;
    bool retina = false;
    bool plainCopy = false;
    QSize content;
    bool enlargeToFull = false;
    int enlargedSide = 1000;
    qreal cropHeight = -1;
    QImage image;
    std::shared_ptr<const retinacopy::MadeAhead> ahead;

    QString path(const QString &suffix) const { return QDir(folder).filePath(name + suffix + u'.' + type); }

    bool createRetinaVersion(QString *error)
    {
        QSize target = content;
        if (enlargeToFull)
            target = DataCentre::returnNewSize(full().size(), enlargedSide);
        // A box with no room keeps the picture's own size.
        if (target.width() <= 0 || target.height() <= 0)
            target = QSize(0, 0);
        const QSizeF retinaSize(2.0 * target.width(), 2.0 * target.height());
        const QString retinaPath = path(QStringLiteral("@2x"));
        const QString source = sourceStamp(image, retinaSize.toSize(), jpeg, cropHeight);
        const QString originalPath = path(QStringLiteral("o"));
        // A copy made while the photo was read, of this very picture at this
        // size beside this original, needs no read of the photo again.
        const bool madeAhead = ahead && ahead->pictureKey == image.cacheKey() && ahead->size == retinaSize.toSize()
                               && jpeg && cropHeight < 0 && !enlargeToFull && fileSize(originalPath) == ahead->originalSize;
        // A picture held reduced to at least the copy's size gives it
        // without reading the full picture again; else it is read no larger
        // than the copy needs.
        QImage from;
        auto sourcePicture = [&]() -> const QImage & {
            if (from.isNull()) {
                const bool heldEnough = retinaSize.width() > 0 && image.width() >= retinaSize.width()
                                        && image.height() >= retinaSize.height();
                from = heldEnough ? image : retinaSize.isEmpty() ? full() : p.fullPictureCovering(retinaSize.toSize());
            }
            return from;
        };
        const QString fileName = name + QStringLiteral("@2x.") + type;
        const QByteArray note = madeAhead ? ahead->note : retinaCopyNote(sourcePicture(), retinaSize, cropHeight, originalPath);
        // Encoding the copy is most of a save's time; the copy packed from
        // the same picture at the same size is kept as it is.
        if (!WrittenPictureFiles::isWritten(retinaPath, source) && !pictureFiles.holdsPackagedCopy(fileName, retinaPath, note)) {
            if (madeAhead && !ahead->bytes.isEmpty()) {
                WrittenPictureFiles::forget(retinaPath);
                if (!PageSaveSupport::writeFile(retinaPath, ahead->bytes, error))
                    return false;
            } else if (!writePicture(retinaPath, retinacopy::made(sourcePicture(), retinaSize, cropHeight), jpeg, error)) {
                return false;
            }
        }
        // A retina copy larger than the original gains nothing over it.
        const qint64 originalSize = fileSize(originalPath);
        if (originalSize > 0 && originalSize < fileSize(retinaPath)) {
            QFile original(originalPath);
            if (!original.open(QIODevice::ReadOnly)) {
                PageSaveSupport::setError(error, QStringLiteral("%1 cannot be read.").arg(originalPath));
                return false;
            }
            WrittenPictureFiles::forget(retinaPath);
            if (!PageSaveSupport::writeFile(retinaPath, original.readAll(), error))
                return false;
        }
        WrittenPictureFiles::remember(retinaPath, source);
        pictureFiles.notePictureCopy(fileName, note);
        return true;
    }

    QByteArray retinaCopyNote(const QImage &from, const QSizeF &size, qreal crop, const QString &originalPath)
    {
        QFile original(originalPath);
        const bool hasOriginal = fileSize(originalPath) > 0 && original.open(QIODevice::ReadOnly);
        return retinacopy::noteOf(from, size, crop, jpeg, hasOriginal ? &original : nullptr);
    }

    bool createNonRetinaVersion(QString *error)
    {
        return writePictureOnce(path(QString()), full(), sourceStamp(image, image.size(), jpeg, 1.0), jpeg, error);
    }

    bool checkAndSaveOriginalImage(QString *error)
    {
        const QString originalPath = path(QStringLiteral("o"));
        if (fileSize(originalPath) > 0)
            return true;
        if (const QByteArray bytes = p.originalBytes(); !bytes.isEmpty()) {
            WrittenPictureFiles::forget(originalPath);
            return PageSaveSupport::writeFile(originalPath, bytes, error);
        }
        return writePicture(originalPath, full(), jpeg, error);
    }

    // The full picture, read once a save and only when a copy is made.
    QImage full()
    {
        if (fullImage.isNull())
            fullImage = p.fullPicture();
        return fullImage;
    }
    QImage fullImage{};

    // What the page says of the picture and its files, on the main thread.
    bool prepare(QString *error)
    {
        const EditionSettings &edition = EditionSettings::shared();
        // The editions that skip the copies show every picture from its
        // original, written when it came in; one that came in without it (a
        // script's) still needs it, or the page names a file its package
        // lacks and the picture is gone once the work folder is emptied.
        const bool originalOnly = retinacopy::writesOnlyOriginals();
        name = p.name();
        type = p.type();
        if (!isFileToken(name) || !isFileToken(type)) {
            qCWarning(lcPageFile) << "Picture files not written for the image name" << name << "of type" << type;
            return true;
        }
        jpeg = PageSaveSupport::isJpegType(type);
        image = p.picture();
        if (image.isNull()) {
            // Saved without it, the page would name a picture file it lacks.
            if (const QString why = p.graphic ? p.graphic->unreadablePictureReason() : QString(); !why.isEmpty()) {
                PageSaveSupport::setError(error, QStringLiteral("The picture \"%1\" could not be read from the file it was "
                                                                "placed from (%2). Remove it or place the file again.")
                                                     .arg(name, why));
                return false;
            }
            return true;
        }
        if (document.pageName().isEmpty())
            document.setPageName(PageFileSave(document).createFileName());
        folder = documentPageFolder(document);
        if (!PageSaveSupport::ensureFolder(folder, error))
            return false;
        if (originalOnly) {
            files = Files::OriginalOnly;
            return true;
        }
        files = Files::Copies;
        const qint64 compression = UserDefaults::standard().integerForKey(QStringLiteral("imageCompression"));
        retina = retinacopy::writesCopyFor(p.enlargeFlag());
        content = p.contentSize();
        enlargeToFull = edition.responsiveMode && p.enlargeFlag() == 1;
        enlargedSide = compression == 2 ? 500 : 1000;
        if (edition.responsiveMode && p.slideShowNumber() != kNoNumber && p.galleryNumber() == kNoNumber) {
            // A slide shows the bottom of its picture at the slideshow's height.
            const SKTGraphicList shows = document.slideshows();
            const int index = p.slideShowNumber();
            if (index >= 0 && index < shows.size())
                cropHeight = shows.at(index)->bounds().height();
        }
        // The plain copy is kept only when forced (replaced then, not removed first).
        plainCopy = p.slideShowNumber() == kNoNumber && p.forceNonRetina();
        if (p.graphic)
            ahead = p.graphic->retinaCopyMadeAhead();
        return true;
    }

    // The files prepare() found the picture needs.
    bool write(QString *error)
    {
        if (files == Files::None)
            return true;
        if (files == Files::Copies) {
            if (retina && !createRetinaVersion(error))
                return false;
            if (plainCopy) {
                if (!createNonRetinaVersion(error))
                    return false;
            } else {
                removeFile(path(QString()));
            }
        }
        return checkAndSaveOriginalImage(error);
    }

    bool saveImageOnBackgroundThread(QString *error) { return prepare(error) && write(error); }
};

bool saveMask(SKTDocument &d, const Picture &p, QString *error)
{
    const QImage mask = p.mask();
    if (mask.isNull())
        return true;
    const QString name = p.name();
    if (!isFileToken(name))
        return true;
    if (d.pageName().isEmpty())
        d.setPageName(PageFileSave(d).createFileName());
    const QString folder = documentPageFolder(d);
    if (!PageSaveSupport::ensureFolder(folder, error))
        return false;
    return writePictureOnce(QDir(folder).filePath(name + QStringLiteral("_mask.png")), mask,
                            sourceStamp(mask, mask.size(), false, 1.0), false, error);
}

// Which pictures of a page picturesOf() answers.
enum class PicturesBeneath { Included, Left };

// The pictures of a page in the order the naming and in-use tests walk them.
// The base template's objects lying beneath a page keep their files in the
// base template's folder, where its page links them: `beneath` says whether
// they are answered too.
QList<Picture> picturesOf(const SKTDocument &d, const SKTImageHolderList &extra,
                          PicturesBeneath beneath = PicturesBeneath::Included)
{
    const QString page = d.pageName();
    auto taken = [&](const QString &templateName) {
        return beneath == PicturesBeneath::Included || SKTGraphic::isSelectableOnPage(templateName, page);
    };
    QList<Picture> out;
    for (const auto &g : d.images())
        if (auto image = std::dynamic_pointer_cast<SKTImage>(g); image && taken(image->templateName()))
            out.append({image, nullptr});
    for (const auto &r : extra)
        if (r && taken(r->templateName()))
            out.append({nullptr, r});
    for (const auto &g : d.galleries())
        if (auto grid = std::dynamic_pointer_cast<SKTGalleryGrid>(g); grid && taken(grid->templateName()))
            for (const auto &r : grid->imageArray())
                if (r)
                    out.append({nullptr, r});
    for (const auto &g : d.slideshows())
        if (auto show = std::dynamic_pointer_cast<SKTSlideshow>(g); show && taken(show->templateName()))
            for (const auto &r : show->imageArray())
                if (r)
                    out.append({nullptr, r});
    for (const auto &g : d.tables()) {
        auto table = std::dynamic_pointer_cast<SKTTable>(g);
        if (!table || !taken(table->templateName()))
            continue;
        // A section's background picture is in every edition.
        if (table->tableBackgroundImage())
            out.append({nullptr, table->tableBackgroundImage()});
        if (EditionSettings::shared().tablesHoldImages) {
            for (const auto &r : table->imageArray())
                if (r && !r->imageName().isEmpty())
                    out.append({nullptr, r});
        }
    }
    return out;
}

// The page shows a background of its own.
bool ownsBackground(const SKTDocument &d)
{
    if (d.backgroundImageFlag() <= 0)
        return false;
    return d.pageName() == kBaseTemplateName || d.useBaseTemplateFlag() == 0;
}

} // namespace

// What the picture files were last written from: the picture (its cache
// key names one unchanged set of pixels), the encoding, and the file as it
// was left (size, time, inode). A write that would give the same file again
// is skipped; any change to the picture or to the file on disk writes.
struct WrittenPictureFiles::Files
{
    struct Entry
    {
        QString source;
        QString file;
    };
    QMutex mutex;
    QHash<QString, Entry> entries;
};

WrittenPictureFiles::Files WrittenPictureFiles::s_files;

bool WrittenPictureFiles::isWritten(const QString &path, const QString &source)
{
    QMutexLocker lock(&s_files.mutex);
    const auto it = s_files.entries.constFind(path);
    return it != s_files.entries.constEnd() && it->source == source && it->file == fileStamp(path);
}

void WrittenPictureFiles::remember(const QString &path, const QString &source)
{
    const QString stamp = fileStamp(path);
    QMutexLocker lock(&s_files.mutex);
    if (stamp.isEmpty())
        s_files.entries.remove(path);
    else
        s_files.entries.insert(path, {source, stamp});
}

void WrittenPictureFiles::forget(const QString &path)
{
    QMutexLocker lock(&s_files.mutex);
    s_files.entries.remove(path);
}

PagePictureFiles::PagePictureFiles(SKTDocument &document) : m_document(document) {}

PagePictureFiles::~PagePictureFiles() = default;

bool PagePictureFiles::saveImage(const SKTGraphicPtr &image, QString *error)
{
    const Picture p{std::dynamic_pointer_cast<SKTImage>(image), nullptr};
    if (!p.valid())
        return true;
    ImageFileWriter writer(*this, m_document, p);
    return writer.saveImageOnBackgroundThread(error);
}

bool PagePictureFiles::saveImage(const TransformViewPtr &record, QString *error)
{
    if (!record)
        return true;
    const Picture p{nullptr, record};
    ImageFileWriter writer(*this, m_document, p);
    return writer.saveImageOnBackgroundThread(error);
}

bool PagePictureFiles::saveMaskImage(const SKTGraphicPtr &image, QString *error)
{
    const Picture p{std::dynamic_pointer_cast<SKTImage>(image), nullptr};
    return !p.valid() || saveMask(m_document, p, error);
}

bool PagePictureFiles::saveMaskImage(const TransformViewPtr &record, QString *error)
{
    return !record || saveMask(m_document, Picture{nullptr, record}, error);
}

bool PagePictureFiles::saveBackgroundImage(QString *error)
{
    if (m_document.pageName().isEmpty())
        m_document.setPageName(PageFileSave(m_document).createFileName());
    // Beside the page's own pictures, so the background travels in its package.
    const QString folder = documentPageFolder(m_document);
    const bool jpg = m_document.backgroundImageType() == QLatin1String("JPG");
    const QString ext = jpg ? QStringLiteral("JPG") : QStringLiteral("PNG");
    const QImage picture = m_document.backgroundImage();
    if (picture.isNull()) {
        qCWarning(lcPageFile) << "image data for background pattern is nil!";
        return true;
    }
    if (!PageSaveSupport::ensureFolder(folder, error))
        return false;
    double quality = UserDefaults::standard().doubleForKey(QStringLiteral("backgroundQualityPercentage"));
    if (quality == 0.0)
        quality = 1.0;
    const QString backgroundPath = QDir(folder).filePath(QStringLiteral("background.") + ext);
    const QString originalPath = QDir(folder).filePath(QStringLiteral("backgroundo.") + ext);
    bool ok = writePicture(backgroundPath, picture, jpg, error, quality);
    if (ok && !QFileInfo::exists(originalPath))
        ok = writePicture(originalPath, picture, jpg, error, 1.0);
    if (!ok)
        qCWarning(lcPageFile) << "background file creation failed";
    return ok;
}

bool PagePictureFiles::isImageInUse(const QString &baseName, const QString &extension,
                               const SKTImageHolderList &extraImages) const
{
    for (const Picture &p : picturesOf(m_document, extraImages)) {
        const QString name = p.name();
        if (name.isEmpty())
            continue;
        const bool sameType = p.type() == extension;
        if ((sameType && (baseName == name || baseName == name + u'o' || baseName == name + QStringLiteral("@2x")))
            || baseName == name + QStringLiteral("_mask"))
            return true;
    }
    if (ownsBackground(m_document)
        && (baseName == QLatin1String("background") || baseName == QLatin1String("background@2x")
            || baseName == QLatin1String("backgroundo")))
        return true;
    return false;
}

bool PagePictureFiles::isVideoInUse(const QString &fileName) const
{
    for (const auto &t : m_document.tables()) {
        const QString video = t->videoBackground();
        if (!video.isEmpty() && video == fileName)
            return true;
    }
    return false;
}

QStringList PagePictureFiles::removeUnusedImageFiles()
{
    QStringList removed;
    if (!PageSaveSupport::isSafeName(m_document.pageName()) || m_document.tempSavePathLocal().isEmpty())
        return removed;
    const QString folder = documentPageFolder(m_document);
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || !folderInfo.isDir())
        return removed;
    // Only names this program gives its image files; anything else in the
    // folder (the user's own files, styles, scripts, videos) stays.
    static const QRegularExpression ours(
        QStringLiteral("^(image[0-9]{1,9}(o|@2x|_mask)?|background(o|@2x)?)\\.(JPG|PNG|jpg|png)$"));
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink() || !info.isFile())
            continue;
        const QString fileName = info.fileName();
        if (!ours.match(fileName).hasMatch())
            continue;
        const qsizetype dot = fileName.lastIndexOf(u'.');
        if (isImageInUse(fileName.left(dot), fileName.mid(dot + 1), {}))
            continue;
        if (QFile::remove(info.filePath()))
            removed.append(fileName);
    }
    return removed;
}

struct PagePictureFiles::PackagedFiles
{
    QHash<QString, ZipEntryFacts> entries;
};

void PagePictureFiles::notePictureCopy(const QString &fileName, const QByteArray &note)
{
    std::lock_guard lock(m_copiesMutex);
    m_pictureCopyNotes.insert(fileName, note);
}

bool PagePictureFiles::holdsPackagedCopy(const QString &fileName, const QString &path, const QByteArray &note) const
{
    if (note.isEmpty() || m_document.loadedFileURL().isEmpty())
        return false;
    std::unique_lock lock(m_copiesMutex);
    if (!m_packagedFiles) {
        // Page folder files lie at the top of a classic package and in the
        // page's folder of a website one.
        auto files = std::make_shared<PackagedFiles>();
        const QHash<QString, ZipEntryFacts> entries = ZipArchive::entryFacts(m_document.loadedFileURL());
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const qsizetype slash = it.key().indexOf(u'/');
            if (EditionSettings::shared().responsiveMode ? slash > 0 : slash < 0)
                files->entries.insert(slash > 0 ? it.key().mid(slash + 1) : it.key(), it.value());
        }
        m_packagedFiles = std::move(files);
    }
    const std::shared_ptr<const PackagedFiles> packaged = m_packagedFiles;
    lock.unlock();
    const auto found = packaged->entries.constFind(fileName);
    return found != packaged->entries.cend() && found->note == note && ZipArchive::fileHoldsEntry(path, *found);
}

namespace {

using PictureFileWriters = std::vector<std::unique_ptr<ImageFileWriter>>;

// The prepared pictures' files, made on the pool a few at a time (each may
// decode a photo), the window answering meanwhile.
bool writePictureFiles(const PictureFileWriters &writers, QString *error)
{
    constexpr int kMostAtOnce = 4;
    std::vector<QString> errors(writers.size());
    const bool written = savewhileeventsturn::runEach(
        int(writers.size()), std::min(QThread::idealThreadCount(), kMostAtOnce),
        [&](int i) { return writers.at(size_t(i))->write(&errors.at(size_t(i))); },
        StringTables::localized(QStringLiteral("Saving pictures")));
    if (written)
        return true;
    const auto why = std::find_if(errors.cbegin(), errors.cend(), [](const QString &e) { return !e.isEmpty(); });
    PageSaveSupport::setError(error, why != errors.cend() ? *why : QStringLiteral("A picture file could not be written."));
    return false;
}

} // namespace

bool PagePictureFiles::saveAllImageFiles(QString *error)
{
    m_pictureCopyNotes.clear();
    m_packagedFiles.reset();
    // Files of the base template's pictures already in the page folder (an
    // older save wrote them) are left as they are: the in-use test below
    // still counts those pictures.
    const QList<Picture> pictures = picturesOf(m_document, {}, PicturesBeneath::Left);
    // The copies of one photo after another are made in the same large
    // blocks, reused rather than faulted in fresh for each.
    const picturememory::HeapKeepsLargeBlocks reuse;
    PictureFileWriters writers;
    for (const Picture &p : pictures) {
        auto writer = std::make_unique<ImageFileWriter>(*this, m_document, p);
        if (!writer->prepare(error) || !saveMask(m_document, p, error))
            return false;
        writers.push_back(std::move(writer));
    }
    if (!writePictureFiles(writers, error))
        return false;
    for (const Picture &p : pictures)
        if (p.graphic)
            p.graphic->dropRetinaCopyBytes();
    if (ownsBackground(m_document) && !saveBackgroundImage(error))
        return false;
    removeUnusedImageFiles();
    return true;
}

bool PagePictureFiles::originalImagesLookSaved() const
{
    if (m_document.ignoreImageSaveErrorFlag())
        return true;
    const QString folder = documentPageFolder(m_document);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    int count = 0;
    qint64 total = 0;
    for (const QFileInfo &info : entries) {
        const QString ext = info.suffix();
        if (ext != QLatin1String("PNG") && ext != QLatin1String("JPG"))
            continue;
        ++count;
        total += info.size();
    }
    return count == 0 || total > 0;
}

bool PagePictureFiles::transferImageFilesForNewName(const QString &oldName, const QString &newName, const QString &imageType)
{
    using namespace PageImageFiles;
    if (!isSafeImageName(oldName) || !isSafeImageName(newName) || !isSafeImageType(imageType)) {
        qCWarning(lcPageFile) << "image files not copied: unusable image name or type" << oldName << newName << imageType;
        return false;
    }
    if (oldName == newName)
        return true;
    const QString folder = pageFolderOf(m_document.pagePath());
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qCWarning(lcPageFile) << "image files not copied: no page folder for" << m_document.pagePath();
        return false;
    }
    const QDir dir(folder);
    const QString patterns[] = {QStringLiteral("%1.%2"), QStringLiteral("%1@2x.%2"), QStringLiteral("%1o.%2")};
    bool ok = true;
    for (const QString &pattern : patterns) {
        const QString source = dir.filePath(pattern.arg(oldName, imageType));
        const QString target = dir.filePath(pattern.arg(newName, imageType));
        const QFileInfo sourceInfo(source);
        // A link could point anywhere: only plain files of the folder are copied.
        if (!sourceInfo.exists() || sourceInfo.isSymLink() || !sourceInfo.isFile())
            continue;
        // NewOnly: an existing target (or a link in its place) is never replaced.
        QFile in(source);
        QFile out(target);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            qCWarning(lcPageFile) << "image file not copied:" << source << "to" << target << out.errorString();
            ok = false;
            continue;
        }
        QByteArray block;
        bool written = true;
        while (written && !(block = in.read(1 << 20)).isEmpty())
            written = out.write(block) == block.size();
        if (!written || in.error() != QFileDevice::NoError || !out.flush()) {
            qCWarning(lcPageFile) << "image file not copied:" << source << "to" << target << out.errorString();
            out.close();
            out.remove();
            ok = false;
        }
    }
    return ok;
}
