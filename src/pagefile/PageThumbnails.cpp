// Snapshots of the canvas and the two page thumbnails N.png and N@2x.png
// beside the page file. Drawn headless: the graphics paint themselves.
#include "pagefile/PageThumbnails.h"

#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/SavedPageTexts.h"

#include "edition/DataCentre.h"
#include "pagefile/PageSaveSupport.h"
#include "pagefile/PageWorkFolder.h"
#include "pagefile/ThumbnailWrites.h"
#include "platform/ImageResources.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/PixelFingerprint.h"
#include "platform/QuickPng.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTRectangle.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "print/PrintStockShape.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace {

// Canvases beyond this many pixels are drawn scaled down, so a page with a
// far-off object cannot exhaust memory.
constexpr double kMaxSnapshotPixels = 40.0e6;

QSize canvasSizeOf(const SKTDocument &d)
{
    if (d.docSpecificFixedCanvasFlag() == 1)
        return QSize(d.docSpecificPageWidth(), d.docSpecificPageHeight());
    // A page on a stock of its own is drawn at that stock's canvas.
    if (d.printCanvasSize().width() > 0 && d.printCanvasSize().height() > 0)
        return d.printCanvasSize();
    // Else at the print canvas the edition starts with, where it has one.
    const EditionSettings &edition = EditionSettings::shared();
    if (edition.printCanvasWidth != 0 && edition.printCanvasHeight != 0)
        return QSize(edition.printCanvasWidth, edition.printCanvasHeight);
    return QSize(d.findMaxScreenWidth(), d.findMaxScreenHeight());
}

// The canvas of `canvas` points drawn into an image of `pixels`.
QImage renderCanvas(const SKTDocument &d, const QSize &canvas, const QSize &pixels)
{
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const QColor colour = d.pageColor().isValid() ? d.pageColor() : QColor(Qt::white);
    // Round and oval stock: nothing outside the outline, not even the page.
    const QPainterPath outline = PrintStockShape::outlineOfStock(d.printStock(), QSizeF(canvas));
    image.fill(outline.isEmpty() ? colour : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(double(image.width()) / std::max(1, canvas.width()), double(image.height()) / std::max(1, canvas.height()));
    painter.setClipRect(QRect(QPoint(0, 0), canvas));
    if (!outline.isEmpty()) {
        painter.setClipPath(outline, Qt::IntersectClip);
        painter.fillPath(outline, colour);
    }
    // No selection: nothing draws handles.
    SKTGraphic::drawGraphics(&painter, d.graphics());
    painter.end();
    return image;
}

QImage editionLogo()
{
    const QString name = EditionSettings::shared().editionLogoImage;
    if (name.isEmpty())
        return {};
    return ImageResources::named(name);
}

// The larger thumbnail carries a fingerprint of its pixels in a text chunk, so
// a save whose drawing did not change finds it without decoding the picture.
const char *const kThumbnailFingerprintKey = "ZibDrawing";

bool carriesFingerprint(const QString &path, const QString &fingerprint)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return false;
    QImageReader reader(path, "png");
    return reader.canRead() && reader.text(QString::fromLatin1(kThumbnailFingerprintKey)) == fingerprint;
}

// Both thumbnails are on disk and were drawn from these pixels.
bool thumbnailsShow(const PageWorkFolder &work, const QString &fingerprint)
{
    return carriesFingerprint(work.thumbnail2x(), fingerprint) && carriesFingerprint(work.thumbnail(), fingerprint);
}

// ------------------------------------------------------------ drawing key
// Everything a canvas drawing reads, so that an equal key means an equal
// drawing: the objects' own values, their pictures (QImage::cacheKey changes
// with every change to the pixels), the page texts of the save (the text of
// boxes and cells), the canvas and the settings the objects draw with.

template <typename T>
void put(QDataStream &s, const T &value)
{
    s << value;
}

void put(QDataStream &s, const QImage &image)
{
    s << image.cacheKey() << image.size() << int(image.format()) << image.devicePixelRatio();
}

#define ZIB_PUT_FIELD(Type, name, ...) put(s, o.name());

void putRecord(QDataStream &s, const TransformViewPtr &record)
{
    s << bool(record);
    if (!record)
        return;
    const TransformView &o = *record;
    TRANSFORM_VIEW_FIELDS(ZIB_PUT_FIELD)
}

void putRecords(QDataStream &s, const QList<TransformViewPtr> &records)
{
    s << qint64(records.size());
    for (const TransformViewPtr &r : records)
        putRecord(s, r);
}

void putGraphic(QDataStream &s, const SKTGraphic &o)
{
    s << o.className();
    SKT_GRAPHIC_PROPERTIES(ZIB_PUT_FIELD)
}

void putKind(QDataStream &s, const SKTGraphicPtr &g)
{
    if (auto text = std::dynamic_pointer_cast<SKTText>(g)) {
        const SKTText &o = *text;
        SKT_TEXT_PROPERTIES(ZIB_PUT_FIELD)
    } else if (auto image = std::dynamic_pointer_cast<SKTImage>(g)) {
        const SKTImage &o = *image;
        SKT_IMAGE_PROPERTIES(ZIB_PUT_FIELD)
        put(s, o.contents());
        put(s, o.inputImage());
        put(s, o.maskImage());
    } else if (auto show = std::dynamic_pointer_cast<SKTSlideshow>(g)) {
        s << show->currentImageIndex();
        putRecords(s, show->imageArray());
    } else if (auto gallery = std::dynamic_pointer_cast<SKTGalleryGrid>(g)) {
        s << gallery->numOfGalleryColumns() << gallery->numOfGalleryRows() << gallery->padding();
        putRecords(s, gallery->imageArray());
    } else if (auto table = std::dynamic_pointer_cast<SKTTable>(g)) {
        s << table->padding() << table->gridType() << table->interimTranslatedY();
        putRecords(s, table->imageArray());
        putRecords(s, table->tableBackgroundArray());
        putRecord(s, table->tableBackgroundImage());
        s << qint64(table->cellHelperArray().size());
        for (const myTextViewPtr &cell : table->cellHelperArray()) {
            s << bool(cell);
            if (!cell)
                continue;
            const myTextView &o = *cell;
            MY_TEXT_VIEW_FIELDS(ZIB_PUT_FIELD)
        }
    } else if (auto line = std::dynamic_pointer_cast<SKTLine>(g)) {
        s << line->pointsRight() << line->pointsDown();
    } else if (auto rectangle = std::dynamic_pointer_cast<SKTRectangle>(g)) {
        s << rectangle->borderLine() << rectangle->BorderRed() << rectangle->BorderGreen() << rectangle->BorderBlue()
          << rectangle->textLink();
    }
}

#undef ZIB_PUT_FIELD

QByteArray drawingKey(const SKTDocument &d, const QSize &canvas, const QStringList &pageTexts)
{
    const EditionSettings &edition = EditionSettings::shared();
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s << canvas << d.thumbnailWidth() << d.pageColor() << PrintStockShape::outlineOfStock(d.printStock(), QSizeF(canvas));
        s << edition.colorPalette << edition.drawTableCellGuides << edition.responsiveMode
          << edition.sectionButtonSize << edition.tablesHoldImages << d.printStock();
        s << pageTexts << d.fullCSSString();
        const SKTGraphicList graphics = d.graphics();
        s << qint64(graphics.size());
        for (const SKTGraphicPtr &g : graphics) {
            s << bool(g);
            if (!g)
                continue;
            putGraphic(s, *g);
            putKind(s, g);
        }
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// ------------------------------------------------------------ thumbnails

// Encodes `image` and replaces the file with it in one step.
bool writeThumbnailFile(const QImage &image, const QString &path, QString *error)
{
    const QByteArray bytes = quickpng::encode(image);
    if (bytes.isEmpty()) {
        PageSaveSupport::setError(error, QStringLiteral("The page thumbnails could not be drawn."));
        return false;
    }
    return PageSaveSupport::writeFile(path, bytes, error);
}

// Writes both thumbnails unless they already show the picture. `known` is
// the fingerprint the picture is known to have, if any: thumbnails carrying
// it are kept without drawing. `drawn` receives the fingerprint of a picture
// that was drawn. With `writes` the files are encoded and written on the
// thread pool, and `writes` tells when they are done.
bool writeThumbnails(SKTDocument &d, const QSize &pictureSize, const std::function<QImage(const QSize &)> &scaled,
                     QString *error, const QString &known = QString(), QString *drawn = nullptr,
                     ThumbnailWrites *writes = nullptr)
{
    if (d.pageName().isEmpty())
        d.setPageName(PageFileSave(d).createFileName());
    if (!PageSaveSupport::isSafeName(d.pageName()) || d.tempSavePathLocal().isEmpty()) {
        PageSaveSupport::setError(error, QStringLiteral("The page has no work folder for its thumbnails."));
        return false;
    }
    const PageWorkFolder work(d.tempSavePathLocal(), d.pageName(), d.pageFileExtension());
    if (!PageSaveSupport::ensureFolder(work.pageFolder(), error))
        return false;
    const int width = d.thumbnailWidth();
    const QSize small = DataCentre::returnNewSize(pictureSize, width).expandedTo(QSize(1, 1));
    const QSize large = DataCentre::returnNewSize(pictureSize, 2 * width);
    if (!known.isEmpty() && thumbnailsShow(work, known))
        return true;
    // The picture is drawn once at the larger size; the smaller thumbnail is
    // scaled from it.
    QImage largeImage = scaled(large);
    if (largeImage.isNull()) {
        PageSaveSupport::setError(error, QStringLiteral("The page thumbnails could not be drawn."));
        return false;
    }
    // An unchanged drawing leaves both files as they are: encoding them is
    // most of a save's time.
    const QString fingerprint = pixelfingerprint::of(largeImage);
    if (drawn)
        *drawn = fingerprint;
    if (thumbnailsShow(work, fingerprint))
        return true;
    largeImage.setText(QString::fromLatin1(kThumbnailFingerprintKey), fingerprint);
    ThumbnailWrites here;
    ThumbnailWrites &pool = writes ? *writes : here;
    pool.start([largeImage, small, fingerprint, path = work.thumbnail()](QString *why) {
        QImage smallImage = largeImage.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        smallImage.setText(QString::fromLatin1(kThumbnailFingerprintKey), fingerprint);
        return writeThumbnailFile(smallImage, path, why);
    });
    pool.start([largeImage, path = work.thumbnail2x()](QString *why) { return writeThumbnailFile(largeImage, path, why); });
    return writes || here.wait(error);
}

} // namespace

PageThumbnails::PageThumbnails(SKTDocument &document) : m_document(document) {}

QImage PageThumbnails::imageWithSubviews()
{
    const QSize canvas = canvasSizeOf(m_document).expandedTo(QSize(1, 1));
    QSize pixels = canvas;
    const double area = double(canvas.width()) * double(canvas.height());
    if (area > kMaxSnapshotPixels) {
        const double f = std::sqrt(kMaxSnapshotPixels / area);
        pixels = QSize(std::max(1, int(canvas.width() * f)), std::max(1, int(canvas.height() * f)));
    }
    return renderCanvas(m_document, canvas, pixels);
}

QImage PageThumbnails::pictureFittedIn(int side)
{
    if (EditionSettings::shared().logoAsPageThumbnail || side <= 0)
        return {};
    const QSize canvas = canvasSizeOf(m_document).expandedTo(QSize(1, 1));
    // The small thumbnail's proportions, fitted as a listing fits its file.
    const QSize small = DataCentre::returnNewSize(canvas, m_document.thumbnailWidth()).expandedTo(QSize(1, 1));
    const QSize fitted = small.width() < small.height()
                             ? QSize(std::max(1, int(qint64(side) * small.width() / small.height())), side)
                             : QSize(side, std::max(1, int(qint64(side) * small.height() / small.width())));
    // Drawn at twice the size and scaled down, as the thumbnails are.
    const QImage drawn = renderCanvas(m_document, canvas, fitted * 2);
    return drawn.isNull() ? drawn : drawn.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool PageThumbnails::saveScreenshot(QString *error)
{
    return saveThumbnails(nullptr, error);
}

bool PageThumbnails::saveThumbnails(const SavedPageTexts *texts, QString *error, ThumbnailWrites *writes,
                                 SavedPageTexts *drawnTexts)
{
    if (EditionSettings::shared().logoAsPageThumbnail) {
        const QImage logo = editionLogo();
        if (!logo.isNull())
            return writeThumbnails(
                m_document, logo.size(),
                [&logo](const QSize &s) { return DataCentre::imageWithImage(logo, QSizeF(s), 1.0); }, error, QString(),
                nullptr, writes);
    }
    // The canvas is drawn straight at each thumbnail size: the same picture
    // as a scaled full snapshot, without drawing the whole canvas first.
    const QSize canvas = canvasSizeOf(m_document).expandedTo(QSize(1, 1));
    // With the page texts of a save the drawing has a key: a page whose key
    // is the last drawing's has its fingerprint, and thumbnails that carry it
    // are kept without drawing the canvas again. A document that goes on to
    // another page after each save never meets its key again.
    SKTDocument::ThumbnailMemory &memory = m_document.thumbnailMemory();
    const bool keyed = texts && memory.keepsDrawingKey;
    const QByteArray key =
        keyed ? drawingKey(m_document, canvas, {texts->pageName, texts->page, texts->designForm}) : QByteArray();
    const QString known = !key.isEmpty() && key == memory.drawingKey ? memory.fingerprint : QString();
    QString drawn;
    const bool ok = writeThumbnails(
        m_document, canvas,
        [this, &memory, canvas](const QSize &s) {
            ++memory.drawCount;
            return renderCanvas(m_document, canvas, s);
        },
        error, known, &drawn, writes);
    if (keyed && !drawn.isEmpty()) {
        // Drawing refreshes the objects' cached geometry and places slides
        // and cells, which the page texts show: the key is the page's as the
        // drawing left it, as the next save finds it.
        SavedPageTexts after = SavedPageTexts::generate(m_document, texts->publishForm);
        memory.drawingKey = drawingKey(m_document, canvas, {after.pageName, after.page, after.designForm});
        memory.fingerprint = drawn;
        if (drawnTexts)
            *drawnTexts = std::move(after);
    }
    return ok;
}

int PageThumbnails::thumbnailDrawCount() const
{
    return m_document.thumbnailMemory().drawCount;
}

bool PageThumbnails::keepsThumbnailDrawingKey() const
{
    return m_document.thumbnailMemory().keepsDrawingKey;
}

void PageThumbnails::setKeepsThumbnailDrawingKey(bool keeps)
{
    SKTDocument::ThumbnailMemory &memory = m_document.thumbnailMemory();
    memory.keepsDrawingKey = keeps;
    if (!keeps) {
        memory.drawingKey.clear();
        memory.fingerprint.clear();
    }
}

bool PageThumbnails::saveCustomScreenshot(const QImage &image, QString *error)
{
    if (image.isNull()) {
        PageSaveSupport::setError(error, QStringLiteral("There is no picture for the thumbnails."));
        return false;
    }
    // A picture of round or oval stock is transparent outside its outline.
    QImage picture = image;
    const QPainterPath outline = PrintStockShape::outlineOfStock(m_document.printStock(), QSizeF(image.size()));
    if (!outline.isEmpty()) {
        picture = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(outline);
        p.drawImage(0, 0, image);
    }
    const bool ok = writeThumbnails(
        m_document, picture.size(), [&picture](const QSize &s) { return DataCentre::imageWithImage(picture, QSizeF(s), 1.0); },
        error);
    if (ok)
        NotificationCenter::defaultCenter().post(QStringLiteral("refreshDocIcon"), &m_document);
    return ok;
}
