/*
 * Writes finished copies of a page or a site out of the editor: into a plain folder, a marketing
 * archive, a design file, an image or PDF, or a folder of site sources. Page text goes through one
 * writer that keeps its charset, media is filtered by extension, and the folder and site exports
 * finish by having their pages made self-contained. Images come from one shared painting routine,
 * used both for a direct rendering and for a drawing handed to the caller. Failures return false
 * with a message in `error`; a failed rendering returns a null image instead.
 */
#include "publish/PageExport.h"
#include "publish/OfflinePages.h"
#include "platform/Bundle.h"
#include "print/PageImageSize.h"
#include "print/PrintStockShape.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageSaveSupport.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Logging.h"
#include "publish/PublishList.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using PageSaveSupport::setError;

// Stored in the document in place of a colour value to mean "no page colour". A document whose
// colour string equals it is drawn without page colour and without background tiles.
const QString kClearExportColour = QStringLiteral("CLEAR0");

// Copies the top-level files of `from` whose extension is listed into `to`.
bool copyTopLevel(const QString &from, const QString &to, const QStringList &extensions, QString *error)
{
    // The extension test is exact and case-sensitive, which is why the lists name "png" and "PNG"
    // separately; a file ending in "Png" is passed over. Symbolic links and subfolders are not
    // followed.
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (f.isSymLink() || !extensions.contains(f.suffix()))
            continue;
        const QString target = to + u'/' + f.fileName();
        // QFile::copy refuses to overwrite, so a file left by an earlier export has to go first.
        QFile::remove(target);
        if (!QFile::copy(f.absoluteFilePath(), target)) {
            setError(error, QStringLiteral("%1 could not be copied into %2.").arg(f.fileName(), to));
            return false;
        }
    }
    return true;
}

// Sets the page colour for one rendering and puts it back afterwards.
class PageColourGuard
{
public:
    // Copies both colour values at once, before makeClear can replace them. The document is held
    // by reference and must outlive the guard.
    explicit PageColourGuard(SKTDocument &d) : m_doc(d), m_hex(d.pageColorHexString()), m_colour(d.pageColor()) {}
    ~PageColourGuard()
    {
        // Without makeClear the setters are not called, so a plain rendering leaves the document's
        // colour untouched.
        if (m_changed) {
            m_doc.setPageColorHexString(m_hex);
            m_doc.setPageColor(m_colour);
        }
    }
    void makeClear()
    {
        m_changed = true;
        m_doc.setPageColorHexString(kClearExportColour);
        m_doc.setPageColor(QColor(Qt::transparent));
    }

private:
    SKTDocument &m_doc;
    QString m_hex;
    QColor m_colour;
    bool m_changed = false;
};


// Background tiles of the page, when it has them.
QImage pageBackground(const SKTDocument &d)
{
    return d.backgroundImageFlag() > 0 ? d.backgroundImage() : QImage();
}

// The page at `size` from the painter's origin: its colour cut to the
// outline of its stock `stock`, its background tiles and its objects.
void paintPage(QPainter &painter, const QSizeF &size, const QString &stock, const QColor &page,
               const QImage &background, const SKTGraphicList &graphics)
{
    // Paired with the restore at the end, so the clipping set here does not leak into what the
    // caller draws next.
    painter.save();
    const QRectF area(QPointF(0, 0), size);
    painter.setClipRect(area, Qt::IntersectClip);
    // Round and oval stock: nothing outside the outline.
    const QPainterPath outline = PrintStockShape::outlineOfStock(stock, size);
    // An empty outline means the stock needs no cutting; clipping to it would hide the whole page.
    // Otherwise the outline narrows the rectangle already set.
    if (!outline.isEmpty())
        painter.setClipPath(outline, Qt::IntersectClip);
    // The painting order is colour, tiles, objects, each covering the one before. A fully
    // transparent colour is skipped, leaving whatever the painter's surface already holds.
    if (page.alpha() > 0)
        painter.fillRect(area, page);
    if (!background.isNull())
        painter.drawTiledPixmap(area, QPixmap::fromImage(background));
    SKTGraphic::drawGraphics(&painter, graphics);
    painter.restore();
}
} // namespace

// The image extensions plus the two film types. Exporting to a folder uses this list, while the
// marketing archive takes the shorter one below, so films stay out of it.
const QStringList PageExport::kMediaExtensions{
    QStringLiteral("mov"), QStringLiteral("MOV"), QStringLiteral("mp4"), QStringLiteral("MP4"),
    QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("png"),
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("GIF"), QStringLiteral("gif")};
const QStringList PageExport::kImageExtensions{QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                               QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                               QStringLiteral("GIF"), QStringLiteral("gif")};
// Looked for in the template folder; the list after it is looked for in the resource folder. Both
// end up directly beside the exported page.
const QStringList PageExport::kTemplateScripts{QStringLiteral("jquery-1.7.2.min.js"),
                                               QStringLiteral("jquery.mobile-1.4.2.min.js"),
                                               QStringLiteral("jquery.mobile-1.4.2.min.css"),
                                               QStringLiteral("popup-image-scaling.js")};
const QStringList PageExport::kResourceScripts{QStringLiteral("jquery-2.2.2.min.js"), QStringLiteral("bootstrap.min.js"),
                                               QStringLiteral("bootstrap.min.css")};

// ------------------------------------------------------------ charsets

bool PageExport::writePageInItsCharset(const QString &source, const QString &target, QString *error,
                                       const QString &publishedName)
{
    return PublishList::writePublishCopy(source, target, error, nullptr, false, publishedName);
}

// ------------------------------------------------------------ folder export

bool PageExport::folderExportConflicts(const Page &page, const QString &folder)
{
    return QFileInfo::exists(folder + u'/' + page.pageName + u'.' + page.publishExt)
           || QFileInfo::exists(folder + u'/' + page.pageName);
}

// Takes away the two things folderExportConflicts looks for: for a page "news" published as
// "html", these are "news.html" and the folder "news". It stops at the first failure, so the file
// may already be gone when the folder could not be removed.
bool PageExport::removeEarlierExport(const Page &page, const QString &folder, QString *error)
{
    for (const QString &path : {folder + u'/' + page.pageName + u'.' + page.publishExt, folder + u'/' + page.pageName}) {
        // exists() follows links and reports false for one whose destination is gone, so such a
        // link is caught by the second test.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            if (!PagePackage::removePath(path)) {
                setError(error, QStringLiteral("%1 could not be replaced.").arg(path));
                return false;
            }
    }
    return true;
}

// Writes the page, then its media, then the scripts, and lastly makes the result self-contained.
// The target folder must already exist. A page without a media folder is valid and simply exports
// no folder of its own.
bool PageExport::exportPageToFolder(const Page &page, const QString &folder, const QString &templateFolder,
                                    const QString &resourceFolder, QString *error)
{
    if (!QFileInfo(folder).isDir()) {
        setError(error, QStringLiteral("The folder %1 does not exist.").arg(folder));
        return false;
    }
    const QString webFile = folder + u'/' + page.pageName + u'.' + page.publishExt;
    const QString exportedFolder = folder + u'/' + page.pageName;
    if (!writePageInItsCharset(page.pageFile(), webFile, error))
        return false;
    if (QFileInfo(page.pageFolder()).isDir()) {
        if (!QDir().mkpath(exportedFolder)) {
            setError(error, QStringLiteral("The folder %1 could not be created.").arg(exportedFolder));
            QFile::remove(webFile);
            return false;
        }
        if (!copyTopLevel(page.pageFolder(), exportedFolder, kMediaExtensions, error)) {
            // Nothing half-exported stays behind.
            QFile::remove(webFile);
            PagePackage::removePath(exportedFolder);
            return false;
        }
    }
    QStringList missingScripts;
    auto copyScript = [&](const QString &from, const QString &name) {
        const QString target = folder + u'/' + name;
        // A script already in the folder is kept, so several pages exported to one place share a
        // single copy.
        if (QFileInfo::exists(target))
            return;
        if (!QFile::copy(from + u'/' + name, target))
            missingScripts << name;
    };
    for (const QString &name : kTemplateScripts)
        copyScript(templateFolder, name);
    for (const QString &name : kResourceScripts)
        copyScript(resourceFolder, name);
    // Failures are gathered first so that the message names all the scripts concerned. The page
    // and its media stay in place in this case, unlike after a media failure.
    if (!missingScripts.isEmpty()) {
        setError(error, QStringLiteral("These script files could not be copied: %1").arg(missingScripts.join(u", ")));
        return false;
    }
    // Has to come last, since it rewrites the page file written above. The page's working copy is
    // not touched by it.
    return OfflinePages::makeSelfContained(folder, {webFile}, resourceFolder, error);
}

// ------------------------------------------------------------ marketing archive

bool PageExport::exportMarketingArchive(const Page &page, const QString &stagingFolder, const QString &archive,
                                        QString *error)
{
    if (!QDir().mkpath(stagingFolder)) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(stagingFolder));
        return false;
    }
    // Uses the page's working extension, not the published one used for a folder export.
    const QString stagedFile = stagingFolder + u'/' + page.pageName + u'.' + page.fileExtension;
    const QString stagedFolder = stagingFolder + u'/' + page.pageName;
    if (!writePageInItsCharset(page.pageFile(), stagedFile, error))
        return false;
    // Clears what an earlier run staged, so images since deleted from the page do not travel in
    // the new archive.
    PagePackage::removePath(stagedFolder);
    if (!QDir().mkpath(stagedFolder)) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(stagedFolder));
        return false;
    }
    if (QFileInfo(page.pageFolder()).isDir() && !copyTopLevel(page.pageFolder(), stagedFolder, kImageExtensions, error))
        return false;
    // The path is given without an extension: the staged file and the staged folder share it as
    // their common base.
    if (!PagePackage::zipDocument_mailchimp(stagingFolder + u'/' + page.pageName, archive)) {
        setError(error, QStringLiteral("The archive %1 could not be written.").arg(archive));
        return false;
    }
    return true;
}

// ------------------------------------------------------------ design file

bool PageExport::exportDesignFile(const Page &page, bool responsive, const QString &target, QString *error)
{
    // Either half of the working copy is enough to go on; the export is refused when both are
    // missing.
    if (!QFileInfo(page.pageFile()).isFile() && !QFileInfo(page.pageFolder()).isDir()) {
        setError(error, QStringLiteral("The page has no working copy to export."));
        return false;
    }
    const QString base = page.workFolder + u'/' + page.pageName;
    const bool ok = responsive ? PagePackage::zipDocument_mailchimp(base, target) : PagePackage::zipDocument(base, target);
    if (!ok)
        setError(error, QStringLiteral("The design file %1 could not be written.").arg(target));
    return ok;
}

// ------------------------------------------------------------ page images

PageExport::Drawing PageExport::pageDrawing(const SKTDocument &d, const QSize &canvas)
{
    // QSize counts as empty when either side is zero or less, so a canvas of 600 by 0 also falls
    // back to the page's own size.
    const QSize size = canvas.isEmpty() ? PageImageSize::pageImageSize(d) : canvas;
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const bool clear = d.pageColorHexString() == kClearExportColour;
    const QColor page = clear ? QColor(Qt::transparent) : (d.pageColor().isValid() ? d.pageColor() : QColor(Qt::white));
    const QImage background = clear ? QImage() : pageBackground(d);
    const SKTGraphicList graphics = d.graphics();
    // The callback captures its own values and not the document itself, so it can be run after
    // this function has returned. Unlike generatePNG, nothing in the document is changed here.
    return {QSizeF(size), [size, stock = d.printStock(), page, background, graphics](QPainter &painter) {
                paintPage(painter, QSizeF(size), stock, page, background, graphics);
            }};
}

// Draws the page into an image and also stores that image in the document. Transparency needs
// three things together: the caller's wish, the edition's permission and a page without background
// tiles. The guard puts the page colour back on each way out, including the early returns.
QImage PageExport::generatePNG(SKTDocument &d, bool transparent)
{
    const EditionSettings &e = EditionSettings::shared();
    PageColourGuard guard(d);
    const bool wasClear = d.pageColorHexString() == kClearExportColour;
    if (transparent && e.allowTransparentExport && d.backgroundImageFlag() == 0)
        guard.makeClear();
    const bool clear = wasClear || d.pageColorHexString() == kClearExportColour;

    const QSize size = PageImageSize::pageImageSize(d);
    // Multiplied as double because the product of two ints can overflow: 50000 by 50000 is
    // 2,500,000,000, above the 2,147,483,647 a 32-bit int holds, and the limit would then be
    // compared with a wrong number.
    if (size.width() <= 0 || size.height() <= 0 || double(size.width()) * size.height() > PageImageSize::kMaxImagePixels) {
        qCWarning(lcPublish) << "image is nil";
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        qCWarning(lcPublish) << "data is nil";
        return {};
    }
    const QColor page = clear ? QColor(Qt::transparent) : (d.pageColor().isValid() ? d.pageColor() : QColor(Qt::white));
    // A new QImage holds uninitialised memory. Filling it also leaves the area outside a round or
    // oval stock transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(painter, QSizeF(size), d.printStock(), page, clear ? QImage() : pageBackground(d), d.graphics());
    painter.end();
    d.setMailImage(image);
    return image;
}

QString PageExport::defaultExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::PDF: return QStringLiteral("PDF");
    case ImageFormat::PNG: return QStringLiteral("PNG");
    case ImageFormat::JPEG: return QStringLiteral("JPG");
    }
    return {};
}

// Any existing suffix counts, whether or not it fits the format: "card" with "PDF" becomes
// "card.PDF", while "card.png" stays as it is.
QString PageExport::withExtension(const QString &path, const QString &extension)
{
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + extension : path;
}

// Encodes completely in memory first, so a failed encoding never reaches the file at `path`.
bool PageExport::writePageImage(const QImage &image, ImageFormat format, const QString &path, QString *error)
{
    if (image.isNull()) {
        qCWarning(lcPublish) << "generated png image is nil";
        setError(error, QStringLiteral("The page could not be drawn."));
        return false;
    }
    QByteArray data;
    switch (format) {
    case ImageFormat::PNG:
        data = DataCentre::PNGRepresentationOfImage(image);
        break;
    case ImageFormat::JPEG:
        data = DataCentre::JPEGRepresentationOfImage(image, 1.0f);
        break;
    case ImageFormat::PDF: {
        // One page the size of the image, in points.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // At 72 dots per inch one drawing unit equals one point, so an image of 600 by 800 pixels
        // fills a page of 600 by 800 points. ExactMatch keeps that size from being swapped for a
        // similar standard paper.
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point, QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            // Drops anything the writer may have put in the buffer, so the empty test below
            // reports the failure.
            data.clear();
            break;
        }
        painter.drawImage(QRectF(0, 0, image.width(), image.height()), image);
        // Ending the painter completes the PDF; before that the buffer does not hold a whole
        // document.
        painter.end();
        break;
    }
    }
    if (data.isEmpty()) {
        qCWarning(lcPublish) << "no pdf data";
        setError(error, QStringLiteral("The page image could not be encoded."));
        return false;
    }
    return PageSaveSupport::writeFile(path, data, error);
}

// ------------------------------------------------------------ site source files

QString PageExport::siteExportFolder(const SiteSnapshot &site, const QString &chosenFolder)
{
    // A site folder ending in "Shop" gives "Shop_SourceFiles" inside the chosen folder. The path
    // must not end in a slash, as fileName() would then be empty.
    return chosenFolder + u'/' + QFileInfo(site.siteFolder).fileName() + QStringLiteral("_SourceFiles");
}

// Copies the working folder, strips part files, rewrites the pages under their local names,
// renames them to their published names, makes them self-contained and moves the result into
// place. Until that last move everything happens in a temporary folder, which is deleted on any
// failure.
bool PageExport::exportSiteSource(const SiteSnapshot &site, const QString &exportFolder, QString *error)
{
    const QString parent = QFileInfo(exportFolder).absolutePath();
    if (!QFileInfo(site.siteWorkFolder).isDir()) {
        setError(error, QStringLiteral("The website's working copy is missing."));
        return false;
    }
    // Built beside its place and moved there whole.
    QTemporaryDir building(parent + QStringLiteral("/.") + QFileInfo(exportFolder).fileName() + QStringLiteral("-XXXXXX"));
    if (!building.isValid()) {
        setError(error, QStringLiteral("Nothing can be written in %1.").arg(parent));
        return false;
    }
    const QString out = building.path();
    if (!PreviewStaging::copyFolderContents(site.siteWorkFolder, out, error))
        return false;
    // Part files of the page folders.
    for (const QFileInfo &dir : QDir(out).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Deleting through a linked folder would remove files outside the copy.
        if (dir.isSymLink())
            continue;
        for (const QFileInfo &f : QDir(dir.absoluteFilePath()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            if (f.suffix() == QLatin1String("txt") || f.suffix() == QLatin1String("html"))
                QFile::remove(f.absoluteFilePath());
    }
    QStringList missing;
    for (const PageTileInfo &tile : site.tiles) {
        const QString local = out + u'/' + tile.pageLocalFileName;
        // The loop carries on past a missing page so that the message can list them all.
        if (!QFileInfo(local).isFile()) {
            missing << tile.pageLocalFileName;
            continue;
        }
        // Prefers the page's published form; without one the copied file is rewritten in place, as
        // source and target are the same. The last argument is the name the page will carry after
        // the renaming below.
        const QString published = site.publishedForms.value(tile.pageLocalFileName);
        if (!writePageInItsCharset(published.isEmpty() ? local : published, local, error,
                                   tile.pagePublishFileName.isEmpty() ? tile.pageLocalFileName : tile.pagePublishFileName))
            return false;
    }
    if (!missing.isEmpty()) {
        setError(error, QStringLiteral("These pages have no working file: %1").arg(missing.join(u", ")));
        return false;
    }
    // A separate pass, because the loop above finds each page by its local name. Pages without a
    // published name, or with the same one, stay as they are.
    for (const PageTileInfo &tile : site.tiles) {
        if (tile.pageLocalFileName == tile.pagePublishFileName || tile.pagePublishFileName.isEmpty())
            continue;
        const QString to = out + u'/' + tile.pagePublishFileName;
        QFile::remove(to);
        if (!QFile::rename(out + u'/' + tile.pageLocalFileName, to)) {
            setError(error, QStringLiteral("%1 could not be renamed to %2.").arg(tile.pageLocalFileName, tile.pagePublishFileName));
            return false;
        }
    }
    // Collected with the final names, since the files no longer exist under the local ones.
    QStringList pages;
    for (const PageTileInfo &tile : site.tiles)
        pages << out + u'/' + (tile.pagePublishFileName.isEmpty() ? tile.pageLocalFileName : tile.pagePublishFileName);
    if (!OfflinePages::makeSelfContained(out, pages, Bundle::resourcePath(), error))
        return false;
    // An existing export folder is not replaced; the caller has to clear it beforehand. Building
    // in the same parent folder lets the move be a plain rename.
    if (QFileInfo::exists(exportFolder) || !QDir().rename(out, exportFolder)) {
        setError(error, QStringLiteral("The folder %1 could not be written.").arg(exportFolder));
        return false;
    }
    // Switched off only once the move has succeeded: the folder now belongs to the user, and the
    // temporary path no longer exists.
    building.setAutoRemove(false);
    return true;
}
