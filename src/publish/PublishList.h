#pragma once
// PublishList: what a publish command sends, built headless before the run.
// The page file entry always comes last; a page's pictures go to the folder
// named after it, base-template pictures to "basetemplate", the shared
// header's and footer's to their own folders. Page files are sent as
// publish copies written in the charset their head declares.
#include "publish/UploadFTPS.h"
#include "site/PageTileInfo.h"

class SiteSession;

#include <QList>
#include <QString>
#include <QStringList>

class SKTDocument;

struct PublishEnvironment
{
    QString tempFilesFolder;  // TempWorkFolder / "tempFiles": publish copies
    QString siteWorkFolder;   // working copy of the open site (may be empty)
    QString siteFolder;       // the open site's folder (may be empty)
    bool responsiveMode = false;
    bool tablesHoldImages = false;
    int imageCompression = 0; // user default "imageCompression"

    // From the edition settings and user defaults of the running program.
    static PublishEnvironment current(const QString &siteWorkFolder = {}, const QString &siteFolder = {});
};

// What published page copies link beside them: the libraries, and the
// bundled fonts by their index in OfflinePages::bundledFonts().
struct PublishedLinks
{
    bool libraries = false;
    QList<int> fonts;
};

// One page of a whole-site list: its tile and the path of its working file.
struct PublishSitePage
{
    PageTileInfo tile;
    QString localFile;
    // The page as published, where its working file is not: a classic
    // site's form page keeps only its form settings there, while the
    // published form holds the handler that mails the answers.
    QString publishedForm;
};

class PublishList
{
public:
    // The charset a page file declares, for writing its bytes: "Win-1251"
    // and "windows-1251" (any case) give "windows-1251", "UTF-16" gives
    // "UTF-16", anything else "UTF-8".
    static QString charsetForDeclaration(const QString &declared);

    // Reads `source` and writes it to `target` in its declared charset
    // (replacing an older copy). False with `error` when the source is
    // missing or unreadable or the copy cannot be written; nothing is left
    // at `target` then.
    // Public library and web-font links become the copies uploaded with the
    // page; `links` gathers what the copy links. A `scratch` copy (one the
    // next publish writes again) is not flushed to disk. A form page posts
    // to the file it goes out as: `publishedName`, else the target's name.
    static bool writePublishCopy(const QString &source, const QString &target, QString *error = nullptr,
                                 PublishedLinks *links = nullptr, bool scratch = false,
                                 const QString &publishedName = QString());

    // What `links` names, staged in the publish copies' folder for the top
    // of the remote folder: the bundle's jQuery and Bootstrap files, and in
    // "webfonts" the icon font of Bootstrap's style sheet, the named fonts
    // and their stylesheet. Empty when nothing is linked, or with `error`
    // when they cannot be staged.
    static QList<UploadItem> libraryItems(const PublishEnvironment &env, const PublishedLinks &links,
                                          QString *error = nullptr);

    // The stored page marks a missing title, keywords or description as
    // "(null)"; visitors and search engines must see them empty. Only the
    // head is touched, so a "(null)" typed into the page stays.
    static QString clearMissingHeadValues(const QString &page);

    // A linked box is stored as a link around its div, which is how the
    // page is read back; parsers close a link before a div, so visitors get
    // a block span in its place.
    static QString linkedBoxesAsSpans(const QString &page);

    // The page-folder filter of a classic site publish: no submit buttons,
    // no original whose retina copy lies beside it. Deletes nothing.
    static bool shouldUploadThisImage(const QString &path);

    // The current page: picture entries (with images), video backgrounds,
    // the libraries and fonts the page links, then the publish copy of the
    // page file. Empty with `error` when the
    // page's working file is missing: nothing may replace the live page
    // with an empty one. Marks the document's images as the publish does
    // (retina flags, container selectability).
    static QList<UploadItem> singlePage(SKTDocument &document, bool withImages, const PublishEnvironment &env,
                                        QString *error = nullptr);

    // The libraries and fonts the pages link, then every page of a site in
    // listing order, each followed by its folder's files (with images);
    // then "favicon.ico". Pages whose working file is
    // missing are left out and named in `missing`.
    static QList<UploadItem> wholeSite(const QList<PublishSitePage> &pages, bool withImages,
                                       const PublishEnvironment &env, QStringList *missing = nullptr,
                                       QString *error = nullptr);

    // Writes the published form of every form page among `pages` into
    // `folder` and points the page at it (classic sites only: a responsive
    // site's working pages are published forms already). Each page is read
    // into a page document of its own; the page open in the window,
    // `current` (may be null), is written from its own document. False with
    // `error` when a form page cannot be read or written; pages without a
    // working file are left to the list, which names them.
    static bool writePublishedFormPages(QList<PublishSitePage> &pages, const SiteSession &site,
                                        SKTDocument *current, const QString &folder, QString *error = nullptr);
    // Chosen files go into the folder named after the page.
    static QList<UploadItem> chosenFiles(const QStringList &paths, const QString &pageName);

    // Copies the bundle's jQuery and Bootstrap files into a page work
    // folder where they are not yet; they are never listed.
    static void transferJquery(const QString &pageWorkFolder);

    // Whether a tile is the site's shared header or footer page.
    static bool isSharedPartPage(const PageTileInfo &tile);
};
