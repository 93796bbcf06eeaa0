#pragma once
// SiteSession: the open website of one document window, headless. It keeps
// the SiteFolder, its working copy (SiteWorkFolder) and the page list, and
// runs the site's file operations: listing, page order, default names,
// adding, duplicating, deleting and renaming pages, the site description
// and favicon, and regeneration.
//
// User-initiated operations answer false with a message and change nothing
// on failure; every package is written under a temporary name and renamed
// into place, and an old package is removed only after its successor exists.
#include "pagefile/PageReadOptions.h"
#include "pagefile/SiteWorkPageNames.h"
#include "site/PageTileInfo.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class SKTDocument;

// Opens and saves pages during a classic regeneration. The window passes its
// own page switching; the command line uses SiteDocumentOpener.
class SitePageOpener
{
public:
    virtual ~SitePageOpener() = default;
    // Saves the page open now (with the regeneration's loop flag) and opens
    // the tile's page from the SiteWorkFolder. False when the page cannot be
    // opened; the previous page stays open then.
    virtual bool launchSelected(const PageTileInfo &tile, bool loopThroughFlag) = 0;
    // Saves the page open now.
    virtual bool askPageToSaveItself(bool loopThroughFlag) = 0;
    // Reopens the current page from a new SiteWorkFolder after a listing,
    // or the first page when the current one is gone.
    virtual void reloadAfterListing(const class SiteSession &session) {}
    // The file name of the page open now; empty when none is.
    virtual QString currentPageName() const { return QString(); }
    // The page documents a regeneration saved but could not put in place at
    // its end (each keeps its previous version): tells the user.
    virtual void documentsNotReplaced(const QStringList &paths);
    // Whether a classic regeneration may work on several pages at once, each
    // thread with a page document of its own, instead of through this opener.
    virtual bool takesParallelRuns() const { return false; }
    // After such a run: the page documents written and the pages that
    // failed, in listing order, and the last page regenerated (null when
    // none). The opener shows that page without saving the one it showed
    // before: the run has just rewritten the pages under it.
    virtual void pagesRegenerated(const QStringList &written, const QStringList &failed, const PageTileInfo *last)
    {
        Q_UNUSED(written);
        Q_UNUSED(failed);
        Q_UNUSED(last);
    }
};

// What a site operation reports when it refuses or fails.
struct SiteError
{
    QString title;
    QString text;
    bool isEmpty() const { return title.isEmpty() && text.isEmpty(); }
};

class SiteSession
{
public:
    static const QString kOrderIndexFileName;   // "order.index"
    static const QString kSiteDescriptionFile;  // "site.zoza"
    static const QString kFaviconFile;          // "favicon.ico"
    static const QString kFaviconOriginalFile;  // "favicon_original.ico"
    static const QString kSharedHeaderName;     // "website_shared_header"
    static const QString kSharedFooterName;     // "website_shared_footer"

    SiteSession() = default;
    ~SiteSession();
    SiteSession(const SiteSession &) = delete;
    SiteSession &operator=(const SiteSession &) = delete;

    // --- Site state ---
    QString openWebsiteFolderPath;
    QString openWebsiteFolder;       // the SiteWorkFolder's own name
    QString openWebsiteFolderTempPath;
    QList<PageTileInfo> siteIconArray;
    QStringList pageNameArray;
    QString sortListingBy;           // empty, "fileName" or "modDate"
    bool baseTemplateExistFlag = false;
    bool loopThroughFlag = false;
    // A classic listing unpacks its pages on regenerationThreads threads (a
    // regeneration's listing, which nothing shows while it runs).
    bool listsOnManyThreads = false;

    // What a read of one of this site's pages needs: its working copy, the
    // names the listing gave pages there and the site's base template. The
    // base template asks this session: use the value while it lives.
    PageReadOptions pageReadOptions() const;

    // --- Working copy and listing ---
    // A new SiteWorkFolder; answers openWebsiteFolderPath.
    QString resetAndGrabCurrentWebsiteFolderPath();
    // How much of the listing a refresh reads before it answers: every
    // page, or only the pages shown at once (the page the opener shows, the
    // base template, the shared header and footer); the rest stay pending
    // until fillTile or fillAllTiles reads them.
    enum class Fill { Whole, ShownFirst };
    // Lists the site again into a new working copy; the previous working
    // copy is removed once the opener has moved to the new one.
    void refreshWebsite(SitePageOpener *opener = nullptr, Fill fill = Fill::Whole);
    // Names first, then every tile.
    void pickUpFileList(const QString &siteFolder);
    // The listing's names in listing order (sort, order file, shared header
    // and footer first), each tile pending: only its names and time.
    void listPageNames(const QString &siteFolder);
    // Sorts file names as people count: "recipe2" before "recipe10".
    static void sortNamesAsPeopleCount(QStringList &names);
    // Reads the page of a pending tile into it (unpacks it into the working
    // copy); false when the tile was read already.
    bool fillTile(int index);
    // Reads every pending tile, in the folder's order.
    void fillAllTiles();
    int pendingTileCount() const { return m_pendingTiles; }
    // The first page document in the folder's own order at the last
    // listing (what grabPathOfFirstFile finds); empty when there was none.
    const QString &firstFolderPage() const { return m_firstFolderPage; }
    bool listingComplete() const { return m_pendingTiles == 0; }
    // Classic unpacking of one package into the SiteWorkFolder; answers the
    // thumbnail path, or the empty string.
    // `workName`, when given, gets the page's base name in the working copy.
    // `unpackError`, when given, gets why the package could not be unpacked.
    QString migratePage(const QString &packagePath, QString *workName = nullptr, QString *unpackError = nullptr);
    bool existInSiteIconArray(const QString &name) const;
    const PageTileInfo *tileNamed(const QString &pageName) const;
    int indexOfTile(const QString &pageName) const;
    bool baseTemplateExists() const;
    // Whether a folder entry is a page document of this edition.
    static bool isPageDocumentName(const QString &fileName);
    // One rule for every place that shows a page's file name (page settings,
    // website settings): whether the user may change it there.
    static bool pageFileNameEditable(const QString &pageName, bool pageInOpenSite);
    static QString grabPathOfFirstFile(const QString &folder);

    // --- Page order file ---
    bool writePageOrderIndexFile(SiteError *error = nullptr) const;
    void grabPageOrderIndexFile();
    static QString pageOrderIndexText(const QList<PageTileInfo> &tiles);

    // --- Texts ---
    static QString grabPageWidth(const QString &pageText);

    // --- Names ---
    QString generateDefaultPageName() const;
    // The checks of a new page file name (with extension) in the SiteFolder;
    // false with the alert's title and text when the name may not be used.
    bool runNewFileCreationChecks(const QString &fileName, SiteError *error) const;

    // --- Page commands ---
    bool addBlankPage(const QString &fileName, SiteError *error = nullptr);
    // A blank page at the end, named by generateDefaultPageName; answers its
    // file name, or empty on failure.
    QString directlyAddBlankPage(SiteError *error = nullptr);
    // Shared header or footer from the template named (e.g.
    // "website_shared_header.qmt"); an existing one is kept.
    QString addWebsiteHeaderPage(const QString &templateFileName, SiteError *error = nullptr);
    // A template package packed again as the page document `target`, its
    // inner files named after it; an existing target stays.
    static bool copyTemplateAsPage(const QString &templatePackage, const QString &target, SiteError *error = nullptr);
    // A page from a template package, with title and base-template choice.
    bool addPageFromTemplate(const QString &templatePath, const QString &fileName, const QString &title,
                             bool applyBaseTemplate, SiteError *error = nullptr);
    // A page document dropped in from outside; an existing page of that
    // name stays.
    bool grabDraggedInPage(const QString &path, SiteError *error = nullptr);
    // Deletes pages; a site never becomes empty (a blank page is added and
    // `addedBlank` says so).
    bool deletePageArray(const QStringList &pageNames, bool *addedBlank = nullptr, SiteError *error = nullptr);
    // A real copy under a default name; answers the new file name.
    QString duplicatePage(const QString &pageName, SiteError *error = nullptr);
    // Renames a page document to newBaseName (same extension); answers the
    // new file name.
    QString renamePage(const QString &pageName, const QString &newBaseName, SiteError *error = nullptr);
    // The per-page values of the website settings; unset values stay.
    struct PageSettingsEdit
    {
        std::optional<QString> title;
        std::optional<QString> publishExt;
        std::optional<int> useBaseTemplate;
        std::optional<int> inheritMetadata;
        std::optional<int> inheritCustomHeaderCode;
        std::optional<QString> newBaseName;
    };
    // Writes the values into the page file in the working copy and packs it
    // into its package (under the new name when renamed; the old package
    // goes only after the new one is written). Answers the package name.
    QString savePageSettings(const QString &pageName, const PageSettingsEdit &edit, SiteError *error = nullptr);
    // Packs the working copy of a page into its package in the SiteFolder.
    bool repackPage(const PageTileInfo &tile, const QString &targetFileName, SiteError *error = nullptr);
    // The working copy's page path less its extension (numbered when the
    // page was unpacked beside another of the same name).
    QString workingStem(const PageTileInfo &tile) const;

    // --- Site description and icon ---
    struct SiteDescription
    {
        QString title;
        QString description;
    };
    static SiteDescription readSiteDescription(const QString &siteFolder);
    static bool writeSiteDescription(const QString &siteFolder, const SiteDescription &description,
                                     SiteError *error = nullptr);
    static QString siteDescriptionText(const SiteDescription &description);
    static SiteDescription parseSiteDescription(const QString &text);
    static bool writeFavicon(const QString &siteFolder, const QImage &picture, SiteError *error = nullptr);

    // --- Regeneration ---
    // `progress` hears (position, number of tiles, page name) on the calling
    // thread as the pages are done. Once `cancel` is set, no further page is
    // begun; the pages done so far stay written.
    void loopThroughPages(int force, SitePageOpener &opener, QStringList *opened = nullptr,
                          const std::function<void(int, int, const QString &)> &progress = {},
                          const std::atomic_bool *cancel = nullptr);
    // Pages a regeneration works on at once: 0 takes one for each core the
    // process may run on, 1 works on one page after the other.
    int regenerationThreads = 0;
    int regenerationThreadCount(qsizetype pages) const;
    // Answers the pages whose published files were rebuilt.
    QStringList loopThroughPagesResponsive(SiteError *error = nullptr);
    static bool isFirstFileNewer(const QString &a, const QString &b);
    bool needToForceRefresh() const;
    // One responsive page assembled from its part files and the shared ones.
    QString assembleResponsivePage(const PageTileInfo &tile) const;
    struct SharedParts;
    QString assembleResponsivePage(const PageTileInfo &tile, const SharedParts &shared) const;

    // --- Start-up ---
    // Empties the instance's received-pages folder (following no links)
    // and makes it again.
    static bool emptyReceivedPagesFolder();

private:
    // While tiles are made on several threads, pages take their names in
    // the working copy one after the other in listing order, so that pages
    // whose names meet are named as one thread would name them. Each tile
    // carries its turn down to where its page takes its name.
    struct NamingTurns;
    struct NamingTurn
    {
        NamingTurns *turns = nullptr; // none: the tiles are made on one thread
        qsizetype tile = -1;
        void wait() const;
        void pass() const;
    };
    PageTileInfo makeTile(const QString &fileName, const NamingTurn &turn);
    QString migratePageInTurn(const QString &packagePath, QString *workName, const NamingTurn &turn,
                              QString *unpackError = nullptr);
    void fillTileNow(int index);
    void takeReadTile(int index, PageTileInfo read);
    // fillTileNow of each of these tiles, in this order; on several threads
    // when listsOnManyThreads allows.
    void fillTilesInOrder(const QList<int> &indexes);
    bool addPageWithMarkers(const QString &templatePackage, const QString &fileName, const QString &title,
                            int baseTemplate, int customHeader, int metadata, SiteError *error);
    QString pagePackagePath(const QString &name) const { return openWebsiteFolderPath + u'/' + name; }
    void regenerateInParallel(const QList<int> &stale, int threads, SitePageOpener &opener,
                              const std::function<void(int, int, const QString &)> &progress,
                              const std::atomic_bool *cancel);
    QString m_previousWorkFolder;
    int m_pendingTiles = 0;
    QString m_firstFolderPage;
    // Base names of more than one listed page: such pages are unpacked in
    // the folder's order, whichever is shown first, so that the first keeps
    // the plain name in the working copy.
    QSet<QString> m_sharedBaseNames;
    // Responsive pages keep their base name in the working copy: of pages
    // sharing one, the first in the folder's order is unpacked.
    QHash<QString, QString> m_baseNameHolders;
    // The names the listing gave pages in the working copy, for the page read.
    SiteWorkPageNames m_workPageNames;
};
