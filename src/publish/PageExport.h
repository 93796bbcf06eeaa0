#pragma once
// PageExport: the open page and the open site taken out as plain files: the
// page to a folder (web file, its media, the script files), the archive for
// an e-mail marketing service, the design file, page images (PDF, PNG,
// JPEG) and the site's source files. Headless; every operation answers
// false with a message on failure and leaves no half-written output.
#include "site/PageTileInfo.h"

#include <QImage>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class SKTDocument;

class PageExport
{
public:
    // The media a folder export copies, and the pictures an archive takes.
    static const QStringList kMediaExtensions;
    static const QStringList kImageExtensions;
    // Script files of the folder export: the first four from the edition's
    // template folder, the last three from the resources folder itself.
    static const QStringList kTemplateScripts;
    static const QStringList kResourceScripts;

    // Where one page lies in its work folder.
    struct Page
    {
        QString workFolder;     // PageWorkFolder
        QString pageName;       // base name
        QString fileExtension;  // of the page file in the work folder
        QString publishExt;     // of the exported web file
        QString pageFile() const { return workFolder + u'/' + pageName + u'.' + fileExtension; }
        QString pageFolder() const { return workFolder + u'/' + pageName; }
    };

    // --- Folder export ---
    static bool folderExportConflicts(const Page &page, const QString &folder);
    // Deletes the page's earlier export (its web file and folder) only.
    static bool removeEarlierExport(const Page &page, const QString &folder, QString *error = nullptr);
    // Writes the web file in its charset, the page folder's top-level media
    // and the script files that are not there yet.
    static bool exportPageToFolder(const Page &page, const QString &folder, const QString &templateFolder,
                                   const QString &resourceFolder, QString *error = nullptr);

    // --- Marketing archive ---
    // Stages the page file and its top-level pictures in `stagingFolder`
    // and packs "<page>/…" with "<page>.html" (where present) into `archive`.
    static bool exportMarketingArchive(const Page &page, const QString &stagingFolder, const QString &archive,
                                       QString *error = nullptr);

    // --- Design file ---
    // Packs the working copy as a page document at `target`.
    static bool exportDesignFile(const Page &page, bool responsive, const QString &target, QString *error = nullptr);

    // --- Page images ---
    // The page drawn at its export size (transparent where asked and allowed
    // or where the page colour is "CLEAR0"); the page colour is the same
    // afterwards. Null when nothing could be drawn.
    static QImage generatePNG(SKTDocument &document, bool transparent);
    // The page as the picture above draws it, kept for drawing later on
    // any painter (a printer or PDF writer draws it as vectors, text as
    // text): `paint` draws from the origin at `size` points (the export
    // size, or `canvas` when given: a print stock's whole canvas). It holds
    // the page's objects as they are now; the document may move on.
    struct Drawing
    {
        QSizeF size;
        std::function<void(QPainter &)> paint;
    };
    // The size is PageImageSize's.
    static Drawing pageDrawing(const SKTDocument &document, const QSize &canvas = QSize());
    enum class ImageFormat { PDF, PNG, JPEG };
    // Encodes and writes the image; false (and no file) when it cannot.
    static bool writePageImage(const QImage &image, ImageFormat format, const QString &path, QString *error = nullptr);
    // The extension a typed name without one gets: "PDF", "PNG", "JPG".
    static QString defaultExtension(ImageFormat format);
    static QString withExtension(const QString &path, const QString &extension);

    // --- Site source files ---
    // What the export needs of the site, taken at the start so the listing
    // may change while it runs.
    struct SiteSnapshot
    {
        QString siteFolder;
        QString siteWorkFolder;
        QList<PageTileInfo> tiles;
        // A page's working file name -> its published form, where the
        // working file is not that (a classic site's form page).
        QHash<QString, QString> publishedForms;
    };
    static QString siteExportFolder(const SiteSnapshot &site, const QString &chosenFolder);
    // Copies the working copy into the export folder (built beside it and
    // moved into place when complete), drops the page folders' part files,
    // writes each page in its charset under its publish name.
    static bool exportSiteSource(const SiteSnapshot &site, const QString &exportFolder, QString *error = nullptr);

    // A page file's text written in the charset it declares; a form page
    // posts to `publishedName` (else the target's name), the file it goes out as.
    static bool writePageInItsCharset(const QString &source, const QString &target, QString *error = nullptr,
                                      const QString &publishedName = QString());
};
