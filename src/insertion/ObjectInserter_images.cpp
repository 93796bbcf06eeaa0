// New image graphics, originals beside the page, pictures into photo grids,
// tables and slideshows, and the sample pictures the widgets start with.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/ReceivedPages.h"
#include "edition/WrittenImageFiles.h"
#include "model/OriginalPictureBytes.h"
#include "model/PictureFileRead.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/PictureMemory.h"
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <climits>
#include <cmath>

using namespace insertion;

namespace {

bool retinaFlag()
{
    return UserDefaults::standard().integerForKey(QStringLiteral("TandelRetinaFlag")) != 0;
}

// The largest width of a saved original.
int maxImageSize()
{
    const EditionSettings &e = EditionSettings::shared();
    // The first limit that applies wins: responsive mode, then the override, then the stored
    // setting. With responsive mode on, an override of 2000 has no effect.
    if (e.responsiveMode)
        return 99999;
    if (e.maxImageSizeOverride > 0)
        return e.maxImageSizeOverride;
    const qint64 v = UserDefaults::standard().integerForKey(QStringLiteral("TandelMaxImageSize"));
    // A stored value of zero or below does not count as a limit and gives 5000.
    return v > 0 ? int(v) : 5000;
}

// Writes `data` to `path` through a temporary file in the same folder, so
// the file at `path` is either the old one or the whole new one.
bool writeWhole(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // The tests run in order, so a failed open or a short write never reaches commit(). Without a
    // commit QSaveFile drops its temporary file and leaves the old one in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// A picture of our own, drawn: sample slides, the picture placeholder and
// the badge.
QImage drawnPicture(const QString &name)
{
    // These values serve "slide1" and any name not listed below: a blue 800 by 500 picture
    // labelled with the name itself. An unknown name therefore still gives a picture.
    QSize size(800, 500);
    QColor from(0x33, 0xA1, 0xC9), to(0x1B, 0x3A, 0x5C);
    QString label = name;
    if (name == QLatin1String("slide2")) {
        from = QColor(0xE0, 0x8E, 0x45);
        to = QColor(0x8C, 0x2F, 0x39);
    } else if (name == QLatin1String("slide3")) {
        from = QColor(0x5E, 0xB5, 0x6B);
        to = QColor(0x1F, 0x5B, 0x3A);
    } else if (name == QLatin1String("photo_placeholder")) {
        size = QSize(600, 400);
        from = QColor(0xDD, 0xDD, 0xDD);
        to = QColor(0xAA, 0xAA, 0xAA);
        label = QStringLiteral("Photo");
    } else if (name == QLatin1String("zib_pro_badge")) {
        size = QSize(100, 100);
        from = QColor(0x33, 0xA1, 0xC9);
        to = QColor(0x22, 0x22, 0x22);
        label = QStringLiteral("Zib");
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The badge's ellipse leaves the corners uncovered, and a new QImage holds undefined pixels
    // until it is filled.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    if (name == QLatin1String("zib_pro_badge")) {
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, size.width() - 4, size.height() - 4));
    } else {
        p.fillRect(image.rect(), g);
        p.setPen(QPen(QColor(255, 255, 255, 90), 6));
        // Positions are shares of the size, so the ridge fits each picture. At 800 by 500 it runs
        // from (0, 375) up to (280, 225), and the next line takes it down to (800, 400).
        p.drawLine(QPointF(0, size.height() * 0.75), QPointF(size.width() * 0.35, size.height() * 0.45));
        p.drawLine(QPointF(size.width() * 0.35, size.height() * 0.45), QPointF(size.width(), size.height() * 0.8));
    }
    QFont font;
    // A sixth of the height in whole pixels: 83 for a slide, 66 for the placeholder and 16 for the
    // badge.
    font.setPixelSize(size.height() / 6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, label);
    return image;
}

// An opaque `image` drawn at `size` points straight into an opaque picture,
// as imageWithImage draws it and a JPEG holds it (uncovered pixels black):
// one picture of the new size instead of a transparent one and its
// conversion, each tens of megabytes for a camera photo.
QImage opaqueScaled(const QImage &image, const QSizeF &size)
{
    const QSizeF points(float(size.width()), float(size.height()));
    const qreal w = std::round(points.width());
    const qreal h = std::round(points.height());
    // Null or transparent pictures, and sizes that round to nothing or exceed an int, take the
    // general path. The size test is written as a negation so that a NaN, which fails each
    // comparison, also ends up there and not in the casts below.
    if (image.isNull() || image.hasAlphaChannel() || !(w >= 1 && h >= 1) || w > INT_MAX || h > INT_MAX)
        return DataCentre::imageWithImage(image, size, 1);
    QImage canvas = picturememory::newPicture(QSize(int(w), int(h)), QImage::Format_RGB32);
    // No memory for the canvas: the general path gets a try instead of an empty picture being
    // returned.
    if (canvas.isNull())
        return DataCentre::imageWithImage(image, size, 1);
    // The canvas has rounded sides while the picture is drawn at the exact ones. A height of
    // 2666.67 gives 2667 rows, the last only partly covered, and black shows there as it would in
    // a JPEG.
    canvas.fill(Qt::black);
    // Moved rather than copied: a second reference to the canvas would make QImage duplicate its
    // pixels as soon as painting starts.
    return picturememory::drawnOver(std::move(canvas), points, image);
}

// The picture an original of `pixelSize` is written from: `image` itself,
// or drawn at the largest width when it is wider.
bool widerThanMaxSize(const QSize &pixelSize)
{
    // Only the width counts, and it must be strictly larger. With a limit of 5000, a picture 5000
    // wide or one of 3000 by 9000 is kept at its size.
    return float(pixelSize.width()) > float(maxImageSize()) && pixelSize.width() > 0;
}

// `pixelSize` decides about scaling, not the size of `image`, because saveOriginalImage may hold a
// reduced copy and still pass the full picture's size.
QImage originalAtMostMaxSize(const QImage &image, const QString &type, const QSize &pixelSize)
{
    const int max = maxImageSize();
    if (!widerThanMaxSize(pixelSize))
        return image;
    // The height follows the same ratio: with a limit of 5000, 8000 by 6000 divides by 1.6 and
    // becomes 5000 by 3750.
    const QSizeF size(max, pixelSize.height() / (double(pixelSize.width()) / max));
    // Only a JPG may lose its alpha channel, so the opaque shortcut is kept to that type.
    QImage scaled = type == QLatin1String("JPG") ? opaqueScaled(image, size) : DataCentre::imageWithImage(image, size, 1);
    // Drawn, the values stay those of the photo's colour space: the
    // original says which, or it shows dull.
    if (!scaled.isNull() && image.colorSpace().isValid())
        scaled.setColorSpace(image.colorSpace());
    return scaled;
}

struct ReadPicture
{
    QImage image;
    QString type;
};

// Reads a picture file at most `fit` large (whole when `fit` is empty);
// nothing, with why in `error`, when it holds no readable picture.
std::optional<ReadPicture> readInsertedPicture(const QString &path, const QSize &fit, QString *error)
{
    // `error` is written without a null test in this function, so callers must pass a string.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        *error = QStringLiteral("it is no file");
        return std::nullopt;
    }
    picturefile::Read read = picturefile::read(path, fit);
    if (read.picture.isNull()) {
        *error = read.error;
        return std::nullopt;
    }
    // Transparent pictures stay PNG, whatever their file is called.
    const QString type = ObjectInserter::imageTypeForPicture(path, read.picture);
    // The type had to be worked out above, as the move here takes the picture out of `read`.
    return ReadPicture{std::move(read.picture), type};
}

// Each file left out, with why.
void reportUnreadable(const QStringList &paths, const QStringList &reasons)
{
    // Callers may call this after each run, because an empty list shows no alert.
    if (paths.isEmpty())
        return;
    QStringList names;
    // The two lists run in parallel, one reason for each path. value() gives an empty text instead
    // of failing if a reason is missing.
    for (qsizetype i = 0; i < paths.size(); ++i)
        names << QStringLiteral("%1 (%2)").arg(QFileInfo(paths.at(i)).fileName(), reasons.value(i));
    Alert::run(QStringLiteral("Pictures Not Added"),
               QStringLiteral("These files hold no picture that can be read and were left out: %1")
                   .arg(names.join(QStringLiteral(", "))),
               {QStringLiteral("OK")});
}
} // namespace

void ObjectInserter::alertOriginalNotWritten(const QString &why)
{
    Alert::run(QStringLiteral("Picture Not Added"),
               QStringLiteral("The picture's original could not be written into the page's folder, so the page was "
                              "left as it was: %1")
                   .arg(why),
               {QStringLiteral("OK")});
}

// The folder lies beside the page file and has its name without the last suffix:
// "/site/my.page.html" gives "/site/my.page". A page without a path gives an empty string, which
// callers must test before joining a file name to it.
QString insertion::pageFolder(const SKTDocument &doc)
{
    const QString pagePath = doc.pagePath();
    if (pagePath.isEmpty())
        return {};
    const QFileInfo info(pagePath);
    return info.path() + QLatin1Char('/') + info.completeBaseName();
}

// Only the suffixes "png" and "PNG" count as PNG; any other, or none at all, gives JPG. The file
// itself is not opened.
QString ObjectInserter::imageTypeForPath(const QString &path)
{
    const QString ext = QFileInfo(path).suffix();
    return ext == QLatin1String("png") || ext == QLatin1String("PNG") ? QStringLiteral("PNG") : QStringLiteral("JPG");
}

// A bundled picture is preferred. If it is missing or cannot be decoded the drawn one takes its
// place, so callers need no fallback of their own.
QImage ObjectInserter::samplePicture(const QString &name)
{
    const QString resource = Bundle::pathForResource(name, QStringLiteral("png"));
    if (!resource.isEmpty()) {
        QImage image(resource);
        if (!image.isNull())
            return image;
    }
    return drawnPicture(name);
}

// Returns the full path of the written file, or an empty string after the alert has been shown, so
// callers need only test for empty.
QString ObjectInserter::writeSamplePicture(const QString &resourceName, const QString &fileName)
{
    const QString folder = EditionSettings::shared().tempWorkFolderPath;
    const QImage image = samplePicture(resourceName);
    QString error = QStringLiteral("There is no temporary work folder.");
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(fileName);
        // The data is of the type the name says.
        const QByteArray data = imageTypeForPath(fileName) == QLatin1String("PNG")
                                    ? DataCentre::PNGRepresentationOfImage(image)
                                    : DataCentre::JPEGRepresentationOfImage(image.convertToFormat(QImage::Format_RGB32), 1.0f);
        // The order matters: nothing is created on disk for a picture that could not be encoded,
        // and the folder must exist before writeWhole opens its temporary file in it.
        if (!data.isEmpty() && QDir().mkpath(folder) && writeWhole(path, data, &error))
            return path;
    }
    Alert::run(QStringLiteral("Sample Picture Not Written"),
               QStringLiteral("The sample picture “%1” could not be written: %2").arg(fileName, error),
               {QStringLiteral("OK")});
    return {};
}

QString ObjectInserter::getNextImageName() const
{
    // With an empty list only the names the document itself knows are avoided. Code that adds
    // pictures to tables passes the holders it has gathered instead.
    return m_document->getNextImageName({});
}

int ObjectInserter::widestOriginal()
{
    return maxImageSize();
}

// The result has three forms. An empty path means the page has no folder. A path with `error`
// still empty means the original is on disk. A path together with an error text means the write
// failed, so a non-empty path alone proves nothing. Callers test for path and error together and
// accept the first case, going on without an original.
QString ObjectInserter::saveOriginalImage(const QImage &imageIn, const QString &name, const QString &type, bool copyFlag,
                                          const QSize &pixelSize, QString *error, const QByteArray &fileBytes,
                                          bool reduced, bool *asFileBytes)
{
    Q_UNUSED(copyFlag);
    // Cleared first, so that the early returns also report that no file bytes were kept.
    if (asFileBytes)
        *asFileBytes = false;
    const QString folder = pageFolder(*m_document);
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The page has no folder yet.");
        return {};
    }
    const QString path = folder + QLatin1Char('/') + name + QLatin1Char('o') + QLatin1Char('.') + type;
    // A page read from a package without pictures has no folder yet.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        qCWarning(lcModel) << "no page folder for the original" << path;
        if (error)
            *error = QStringLiteral("The page folder does not exist.");
        // The path is returned although nothing was written, which together with `error` marks a
        // failure and not a page without a folder.
        return path;
    }
    const bool jpeg = type == QLatin1String("JPG");
    // An unscaled picture read from a file of its type keeps that file's bytes.
    QByteArray data;
    if (!widerThanMaxSize(pixelSize))
        data = OriginalPictureBytes::of(fileBytes, imageIn).fitting(imageIn, type);
    // Remembered now, because `data` is filled by the encoder below and would no longer tell where
    // it came from.
    const bool asGiven = !data.isEmpty();
    if (data.isEmpty()) {
        // A reduced copy is encoded from its full picture, decoded for this
        // write only and no larger than the original is written.
        QImage full;
        if (reduced) {
            // QBuffer wants a pointer to a byte array it could change, which the const parameter
            // does not allow. The copy shares its bytes, as the buffer is only read.
            QByteArray copy = fileBytes;
            QBuffer buffer(&copy);
            // Only the width is bounded, so the height limit is INT_MAX; an empty size reads the
            // picture whole. If this read fails, `full` stays null and the picture in hand is
            // encoded instead.
            if (buffer.open(QIODevice::ReadOnly))
                full = picturefile::read(&buffer, widerThanMaxSize(pixelSize) ? QSize(maxImageSize(), INT_MAX)
                                                                              : QSize())
                           .picture;
        }
        const QImage image = originalAtMostMaxSize(full.isNull() ? imageIn : full, type, pixelSize);
        // Gives up the full picture before encoding. When a scaled one was drawn from it, that
        // memory is free again while the encoder works; otherwise `image` still shares it.
        full = QImage();
        // convertToFormat hands back the picture itself when it is RGB32 already.
        data = jpeg ? DataCentre::JPEGRepresentationOfImage(image.convertToFormat(QImage::Format_RGB32), 1.0f)
                    : DataCentre::PNGRepresentationOfImage(image);
    }
    QString why;
    // Replaced in one step; the page document is the durable copy, so a
    // page's unpacked folder is not flushed to disk photo by photo.
    if (data.isEmpty() || !ReceivedPages::replaceFile(path, data, &why)) {
        qCWarning(lcModel) << "original not written" << path << why;
        if (error)
            *error = why.isEmpty() ? QStringLiteral("The picture could not be encoded.") : why;
        // After a failure the file here cannot be taken for this picture, so an earlier note about
        // the path must not stand.
        writtenimages::forget(path);
    } else {
        // Stays false for an original that was encoded here. addImageIntoArray needs this to
        // decide whether a copy made ahead from the file's bytes still fits.
        if (asFileBytes)
            *asFileBytes = asGiven;
        // The page's next save finds the original written from this picture,
        // at most the largest width, and keeps it.
        writtenimages::noteWritten(path, writtenimages::contentOf(imageIn, 0, type == QLatin1String("JPG") ? "jpg" : "png"));
    }
    return path;
}

// Puts the original on disk first and only then builds the graphic. A copy already lying in the
// page's folder is used if possible; failing that, the original is written from the bytes
// supplied, from the source file or from the picture itself. When the write fails an alert is
// shown and null returned, before addImageGraphic has changed the page.
SKTGraphicPtr ObjectInserter::addImageIntoArray(const ImageRequest &s)
{
    // Taken once, since the file on disk and the graphic's imageName must agree.
    const QString name = getNextImageName();
    QString error;
    // A copy read reduced from a file: the file's bytes only while its
    // original is written.
    const bool fromFile = s.imageReduced && s.originalData.isEmpty() && !s.sourceFile.isEmpty();
    QByteArray fileBytes = s.originalData;
    if (!s.sourceCopy.isEmpty()) {
        qint64 copySize = 0;
        const QString original = originalFromCopy(s, name, &error, &copySize);
        // An empty path has two meanings here. With an error the move failed and adding stops;
        // without one the copy did not qualify, and the original is written the usual way below.
        if (original.isEmpty() && !error.isEmpty()) {
            alertOriginalNotWritten(error);
            return nullptr;
        }
        if (!original.isEmpty())
            return addImageGraphic(s, name, original, true, true,
                                   s.retinaAhead && s.retinaAhead->originalSize == copySize);
    }
    if (fromFile && !s.sourceBytes.isEmpty()) {
        fileBytes = s.sourceBytes;
    } else if (fromFile) {
        QFile file(s.sourceFile);
        // An empty file counts as a failed read, as there would be nothing to encode the original
        // from.
        if (!file.open(QIODevice::ReadOnly) || (fileBytes = file.readAll()).isEmpty()) {
            alertOriginalNotWritten(file.errorString());
            return nullptr;
        }
    }
    // Without bytes there is no fuller picture to decode, so the one in hand is encoded as it is,
    // even if the request calls it reduced.
    const bool reduced = s.imageReduced && !fileBytes.isEmpty();
    bool originalAsRead = false;
    const QString original = saveOriginalImage(s.image, name, s.imageType, s.copyFlag, s.pixelSize.toSize(), &error,
                                               fileBytes, reduced, &originalAsRead);
    // The size has to be noted before the next line lets the bytes go. It is compared below with
    // the size the retina copy was made for.
    const qint64 fileBytesSize = fileBytes.size();
    // Drops this method's hold on the file's bytes, which can be many megabytes, before the
    // graphic is built.
    fileBytes = QByteArray();
    // A picture whose named original is missing would publish without it.
    if (!original.isEmpty() && !error.isEmpty()) {
        alertOriginalNotWritten(error);
        return nullptr;
    }
    // The copy was made beside these very original bytes.
    return addImageGraphic(s, name, original, reduced, fromFile,
                           s.retinaAhead && originalAsRead && s.retinaAhead->originalSize == fileBytesSize);
}

// Moves a ready copy into place instead of reading and writing the picture again. The copy is used
// up either way: it becomes the original, or it is removed.
QString ObjectInserter::originalFromCopy(const ImageRequest &s, const QString &name, QString *error, qint64 *size)
{
    const QString folder = pageFolder(*m_document);
    const QString path = folder + QLatin1Char('/') + name + QLatin1Char('o') + QLatin1Char('.') + s.imageType;
    const QFileInfo copy(s.sourceCopy);
    // Only a reduced read of an original no wider than the widest kept is
    // copied, into this page's folder.
    if (folder.isEmpty() || copy.absolutePath() != QFileInfo(path).absolutePath() || !s.imageReduced
        || !s.originalData.isEmpty() || widerThanMaxSize(s.pixelSize.toSize())) {
        // `error` is left untouched, which tells the caller that this is no failure and that the
        // original still has to be written.
        QFile::remove(s.sourceCopy);
        return {};
    }
    *size = copy.size();
    // The size was taken before this move, because afterwards no file is left at the copy's path.
    // `error` is handed on, as its text is what separates a failed move from a copy that did not
    // qualify.
    if (!AtomicFile::moveOver(s.sourceCopy, path, error)) {
        QFile::remove(s.sourceCopy);
        writtenimages::forget(path);
        return {};
    }
    writtenimages::noteWritten(path, writtenimages::contentOf(s.image, 0, s.imageType == QLatin1String("JPG") ? "jpg" : "png"));
    return path;
}

// `original` is what the earlier step returned, possibly empty for a page without a folder. The
// undo step opens only here, so a picture whose original failed leaves none behind.
SKTGraphicPtr ObjectInserter::addImageGraphic(const ImageRequest &s, const QString &name, const QString &original,
                                              bool reduced, bool fromFile, bool keepRetinaAhead)
{
    UndoStepGuard step(m_document);
    m_document->setDocumentChangedCounter(m_document->documentChangedCounter() + 1);
    QRectF frame = s.frame;
    QString sidePadding = QStringLiteral("0");
    // A size without width or height would divide by zero below. Such a picture keeps the
    // requested frame and no side padding.
    if (responsive() && s.pixelSize.width() > 0 && s.pixelSize.height() > 0) {
        const QRectF r = m_sections->grabSectionRect(s.point, QRectF(s.point, s.pixelSize));
        // At most 300 high, at most the section's height, and never above the picture's own: one
        // of 100 by 50 stays at 50. For 1600 by 1200 in a section 800 wide and 300 high, h is 300
        // and the next step gives w = 300 / 0.75 = 400.
        int h = whole(std::min(300.0, r.height()));
        h = whole(std::min(double(h), s.pixelSize.height()));
        const int w = whole(h / float(s.pixelSize.height() / s.pixelSize.width()));
        // A section narrower than the wanted width sets the width instead.
        const int target = r.width() > w ? w : whole(r.width());
        const QSize size = DataCentre::returnNewSizeMatchWidthRegardlessOfHeight(
            s.displaySize.isEmpty() ? s.pixelSize : s.displaySize, target);
        // The frame spans the whole section, and the picture is centred in it by padding rather
        // than by its position.
        frame = QRectF(r.x(), r.y(), r.width(), size.height());
        m_sections->shiftObjectsInSection(s.point, frame);
        // Half of the spare width as a percentage of the section: a picture 400 wide in 800 leaves
        // 200 a side, which gives "25". A picture wider than the section would come out negative,
        // so the value stops at 0.
        if (r.width() > 0)
            sidePadding = fmtInt(whole(std::max(0.0, (r.width() - size.width()) / 2) / r.width() * 100));
    }
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(frame));
    d.insert(QStringLiteral("opacity"), fmtFloat(1.0));
    d.insert(QStringLiteral("shadowFlag"), fmtInt(s.shadowFlag));
    d.insert(QStringLiteral("link"), s.link.isNull() ? QStringLiteral("") : s.link);
    d.insert(QStringLiteral("imageName"), name);
    d.insert(QStringLiteral("imageType"), s.imageType);
    d.insert(QStringLiteral("imageLastModDate"), QDateTime::currentDateTime());
    d.insert(QStringLiteral("textType"), QStringLiteral(""));
    d.insert(QStringLiteral("textHexColorString"), QStringLiteral("000000"));
    d.insert(QStringLiteral("backgroundHexColorString"), QStringLiteral("000000"));
    d.insert(QStringLiteral("imageEnlargeFlag"), fmtInt(s.enlargeFlag));
    d.insert(QStringLiteral("backdropLightingFlag"), QStringLiteral("2"));
    d.insert(QStringLiteral("retinaFlag"), retinaFlag() ? QStringLiteral("1") : QStringLiteral("0"));
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    // The picture itself: a PNG round trip of a camera photo costs seconds.
    d.insert(QStringLiteral("contents"), QVariant::fromValue(s.image));
    if (!s.originalData.isEmpty())
        d.insert(QStringLiteral("originalImageData"), s.originalData);
    // Marks `contents` as smaller than the original, so it is not to be taken for the full
    // picture.
    if (reduced)
        d.insert(QStringLiteral("reducedContents"), QStringLiteral("1"));
    // Points to the page's own original; the source file stands in only when the page has no
    // folder and `original` is empty.
    if (fromFile)
        d.insert(QStringLiteral("fullPicturePath"), original.isEmpty() ? s.sourceFile : original);
    d.insert(QStringLiteral("groupNumber"), fmtInt(s.groupNumber));
    d.insert(QStringLiteral("borderStyle"), s.borderStyle);
    d.insert(QStringLiteral("borderWidth"), fmtInt(s.borderWidth));
    d.insert(QStringLiteral("borderHexColorString"), s.borderHex);
    d.insert(QStringLiteral("borderColor"), archivedColor(s.borderHex));
    d.insert(QStringLiteral("bubbleShape"), s.bubbleShape);
    d.insert(QStringLiteral("bubbleFlag"), s.bubbleFlag == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    d.insert(QStringLiteral("responsiveAlignment"), QStringLiteral("2"));
    d.insert(QStringLiteral("originalImagePath"), original);
    // Left and right padding are missing from this list because they take the centring value
    // below.
    for (const char *k : {"topPadding", "bottomPadding", "topMargin", "bottomMargin", "leftMargin", "rightMargin"})
        d.insert(QLatin1String(k), QStringLiteral("0"));
    d.insert(QStringLiteral("leftPadding"), sidePadding);
    d.insert(QStringLiteral("rightPadding"), sidePadding);
    // The unit must be "%" for the sides, as sidePadding was worked out as a share of the
    // section's width.
    for (const char *k : {"topPaddingType", "bottomPaddingType", "leftPaddingType", "rightPaddingType",
                          "topMarginType", "bottomMarginType", "leftMarginType", "rightMarginType"})
        d.insert(QLatin1String(k), QStringLiteral("%"));
    SKTGraphicPtr g = makeGraphic(m_document, QStringLiteral("SKTImage"), d);
    if (auto *image = dynamic_cast<SKTImage *>(g.get())) {
        image->setRetinaFlag(retinaFlag());
        // Handed over only when the caller found that the copy was made from the bytes that are
        // now the original.
        if (keepRetinaAhead)
            image->setRetinaCopyMadeAhead(s.retinaAhead);
    }
    placeInSection(s.point, g);
    insertFront(g);
    return g;
}

void ObjectInserter::proceedsToAddGalleryImages(const QStringList &paths)
{
    addPicturesToGrid(paths, false);
}

void ObjectInserter::proceedsToAddGalleryImagesToTable(const QStringList &paths)
{
    addPicturesToGrid(paths, true);
}

// Works on the selected table or the selected photo grid, so exactly one of the two pointers is
// set past the first test. Pictures go in one by one from the cell at the last touch point, each
// with its original written before it joins the grid.
void ObjectInserter::addPicturesToGrid(const QStringList &pathsIn, bool toTable)
{
    const std::shared_ptr<SKTTable> table = toTable ? selectedTable() : nullptr;
    const std::shared_ptr<SKTGalleryGrid> grid = toTable ? nullptr : selectedGalleryGrid();
    if (!table && !grid)
        return;
    UndoStepGuard step(m_document);
    const QPointF touch = m_lastTouchPoint;
    // The target says how many pictures it can take from the touched cell on. Paths beyond that
    // are dropped from the end, so with room for three, the first three of five are used.
    const int n = table ? table->grabMaxNumToAdd(touch) : grid->grabMaxNumToAdd(touch);
    QStringList paths = pathsIn;
    while (paths.size() > n)
        paths.removeLast();
    const int tx = whole(touch.x());
    const int ty = whole(touch.y());
    int row = table ? table->grabRowSpot(tx, ty) : grid->grabRowSpot(tx, ty);
    int column = table ? table->grabColumnSpot(tx, ty) : grid->grabColumnSpot(tx, ty);
    QStringList unreadable, reasons;
    // Table pictures are not always among the page's named pictures; a name
    // they hold must not be given again, or one original overwrites another.
    SKTImageHolderList added;
    for (const SKTGraphicPtr &g : m_document->graphics()) {
        if (auto *t = dynamic_cast<SKTTable *>(g.get())) {
            added.append(t->imageArray());
            if (t->tableBackgroundImage())
                added.append(t->tableBackgroundImage());
        }
    }
    // The first readable picture takes the touched cell, and later ones ask for the next spot. A
    // file that cannot be read uses up no cell: with the second of three unreadable, the third
    // lands right beside the first.
    bool first = true;
    for (const QString &path : paths) {
        QString why;
        std::optional<ReadPicture> picture = readInsertedPicture(path, QSize(), &why);
        if (!picture) {
            unreadable << path;
            reasons << why;
            continue;
        }
        // A picture over the largest width is held as its original is
        // written; the full camera photo goes at once.
        picture->image = originalAtMostMaxSize(picture->image, picture->type, picture->image.size());
        if (!first) {
            // The returned point carries the row in x and the column in y.
            const QPoint next = table ? table->grabNextSpot(row, column) : grid->grabNextSpot(row, column);
            row = next.x();
            column = next.y();
        }
        first = false;
        auto record = TransformView::initWithFrame(QRectF());
        record->setImage(picture->image);
        record->setImageLastModDate(QDateTime::currentDateTime());
        record->setImageName(m_document->getNextImageName(added));
        record->setGroupNumber(SKTNone);
        record->setImageType(picture->type);
        record->setImageEnlargeFlag(1);
        if (table) {
            record->setSlideShowNumber(SKTNone);
            record->setGalleryNumber(SKTNone);
        } else {
            record->setSlideShowNumber(-66);
            record->setTableNumber(SKTNone);
        }
        const QSizeF points = picture->image.deviceIndependentSize();
        record->setOriginalWidth(whole(points.width()));
        record->setOriginalHeight(whole(points.height()));
        record->setRetinaFlag(retinaFlag());
        record->setRowSpot(row);
        record->setColumnSpot(column);
        QString error;
        const QString original =
            saveOriginalImage(picture->image, record->imageName(), picture->type, false, picture->image.size(), &error);
        // Stops the run but keeps the pictures added so far. The files left out before this point
        // are still reported after the loop.
        if (!original.isEmpty() && !error.isEmpty()) {
            alertOriginalNotWritten(error);
            break;
        }
        record->setOriginalImagePath(original);
        // A grid keeps only what its cell shows (twice over, for fine
        // screens and zoom); the original file is read again for the rest.
        if (grid)
            record->holdReduced(picture->image, original, grid->cellRect(row, column).size() * 2);
        // Lets go of the picture before the next file is decoded. A grid's record has just been
        // asked to hold a reduced one, so several camera photos need not sit in memory together.
        picture.reset();
        if (table) {
            // A cell shows either text or a picture, so its text is emptied. noteCellText must
            // come first, while the old text is still there.
            if (const myTextViewPtr cell = table->grabSelectedTableCellHelper(row, column)) {
                noteCellText(m_document, cell);
                cell->setText(QStringLiteral(""));
            }
        }
        // The name has to count as taken before the next round asks for one.
        added.append(record);
        if (table) {
            table->addIntoImageArray(record);
            table->setNumOfColumns(table->numOfColumns());
        } else {
            grid->addIntoImageArray(record);
            grid->setNumOfGalleryColumns(grid->numOfGalleryColumns());
        }
    }
    reportUnreadable(unreadable, reasons);
}

// Appends one slide for each readable file, in the order given and without a limit on their
// number. Unlike a photo grid's records, slides hold the picture as read, even where its original
// is written at a smaller width.
void ObjectInserter::proceedsToAddSlideshowImage(const QStringList &paths)
{
    const std::shared_ptr<SKTSlideshow> show = selectedSlideshow();
    if (!show) {
        qCWarning(lcModel) << "selected slideshow is nil";
        return;
    }
    UndoStepGuard step(m_document);
    QStringList unreadable, reasons;
    for (const QString &path : paths) {
        QString why;
        const std::optional<ReadPicture> picture = readInsertedPicture(path, QSize(), &why);
        if (!picture) {
            unreadable << path;
            reasons << why;
            continue;
        }
        auto slide = TransformView::initWithFrame(QRectF());
        slide->setImage(picture->image);
        slide->setImageLastModDate(QDateTime::currentDateTime());
        slide->setImageName(getNextImageName());
        slide->setGroupNumber(SKTNone);
        slide->setImageType(picture->type);
        slide->setImageEnlargeFlag(0);
        slide->setGalleryNumber(SKTNone);
        slide->setTableNumber(SKTNone);
        // Ties the slide to its show by number, while the gallery, table and group numbers are set
        // to none.
        slide->setSlideNumber(show->slideNumber());
        slide->setOriginalWidth(picture->image.width());
        slide->setOriginalHeight(picture->image.height());
        slide->setRetinaFlag(retinaFlag());
        slide->setSelectable(true);
        QString error;
        const QString original =
            saveOriginalImage(picture->image, slide->imageName(), picture->type, false, picture->image.size(), &error);
        // As in the grids, a failed write ends the run, and slides added earlier stay in the show.
        if (!original.isEmpty() && !error.isEmpty()) {
            alertOriginalNotWritten(error);
            break;
        }
        slide->setOriginalImagePath(original);
        show->addIntoImageArray(slide);
        show->setBounds(show->bounds());
    }
    reportUnreadable(unreadable, reasons);
}
