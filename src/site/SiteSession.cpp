// The open website: working copy, listing, page order and page names.
#include "site/SiteSession.h"
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/SiteWorkPageNames.h"
#include "site/SiteDocumentOpener.h"
#include "site/SiteFiles.h"

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "htmlgen/ObjectWriters.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PageMigration.h"
#include "pagefile/PagePackage.h"
#include "model/FormPage.h"
#include "model/SKTDocument.h"
#include "model/PageTextFile.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>

// Keeps one website folder open by unpacking its page packages into a uniquely named working
// folder and describing them in a list of tiles. Listing comes first: it gathers the page names,
// makes pending tiles and settles their order without opening a package. Filling follows, for the
// whole list or just for the tiles needed at once; a fill unpacks the package, reads the markers
// of its page file and puts the result in place of the pending tile. Both steps share the folder
// paths, the tile list and the record of working names, so the working folder has to be set before
// a tile is filled.
const QString SiteSession::kOrderIndexFileName = QStringLiteral("order.index");
const QString SiteSession::kSiteDescriptionFile = QStringLiteral("site.zoza");
const QString SiteSession::kFaviconFile = QStringLiteral("favicon.ico");
const QString SiteSession::kFaviconOriginalFile = QStringLiteral("favicon_original.ico");
const QString SiteSession::kSharedHeaderName = QStringLiteral("website_shared_header");
const QString SiteSession::kSharedFooterName = QStringLiteral("website_shared_footer");

QString PageTileInfo::baseName() const
{
    return PagePackage::pathWithoutExtension(pageName);
}

bool PageTileInfo::isFormPage() const
{
    return FormPage::isFormPageFile(pageLocalFileName);
}

QString PageTileInfo::pageType() const
{
    // A pending tile has no local file name yet, so its type comes from the document's extension;
    // once filled, the suffix of the local file decides.
    return QFileInfo(pageLocalFileName).suffix().isEmpty() ? SiteFiles::pageTypeForDocument(pageName)
                                                            : QFileInfo(pageLocalFileName).suffix();
}

SiteSession::~SiteSession() = default;

PageReadOptions SiteSession::pageReadOptions() const
{
    // The options hold a pointer to m_workPageNames and a callback that captures this session, so
    // they must not outlive it.
    PageReadOptions options;
    options.pageInOpenSite = true;
    options.siteWorkFolder = openWebsiteFolderTempPath;
    options.siteNames = &m_workPageNames;
    options.baseTemplate = [this](SKTDocument &document) {
        // The page's place in the site's list, counted from 1.
        const int i = indexOfTile(document.pageName() + u'.' + document.pageFileType());
        // The place is looked up when the callback runs, not when the options are made. The tile
        // at index 0 passes 1; a page that is not in the list passes -1.
        SiteBaseTemplate::applyAutoBaseTemplate(document, i >= 0 ? i + 1 : -1);
    };
    return options;
}

// ------------------------------------------------------------ working copy

QString SiteSession::resetAndGrabCurrentWebsiteFolderPath()
{
    // A site folder "My Site" gives "MySite_" and a fresh UUID, so a new working copy does not
    // share a folder with an earlier one. The answer is the site folder itself, not the working
    // copy.
    QString name = QFileInfo(openWebsiteFolderPath).fileName();
    name.remove(u' ');
    name += u'_' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The old folder is only remembered here: the opener may still show files from it until
    // refreshWebsite has reloaded it and removes the folder.
    if (!openWebsiteFolderTempPath.isEmpty())
        m_previousWorkFolder = openWebsiteFolderTempPath;
    openWebsiteFolder = name;
    openWebsiteFolderTempPath = PagePackage::receivedPagesFolder() + u'/' + name;
    if (SiteFiles::exists(openWebsiteFolderTempPath))
        PagePackage::removePath(openWebsiteFolderTempPath);
    // mkdir makes one level, so the received-pages folder must exist already. A failure is logged
    // and the paths stay set, so callers do not learn of it from the answer.
    if (!QDir().mkdir(openWebsiteFolderTempPath))
        qCWarning(lcSite) << "Cannot create the site work folder" << openWebsiteFolderTempPath;
    return openWebsiteFolderPath;
}

void SiteSession::refreshWebsite(SitePageOpener *opener, Fill fill)
{
    // The order of steps matters: leftovers go before the folder is listed, the new working folder
    // exists before tiles unpack into it, and the opener reloads before the old working copy is
    // removed.
    SiteFiles::removeStaleTemporaries(openWebsiteFolderPath);
    const QString site = resetAndGrabCurrentWebsiteFolderPath();
    listPageNames(site);
    if (fill == Fill::Whole) {
        fillAllTiles();
    } else {
        // What the opener shows reads the base template and, in responsive
        // editions, the shared header and footer from the working copy.
        QString shown = opener ? opener->currentPageName() : QString();
        // A page that is no longer listed cannot be filled, so the first page by name takes its
        // place; that is empty for a site without pages, and then no tile matches it.
        if (shown.isEmpty() || !existInSiteIconArray(shown))
            shown = m_firstFolderPage;
        // Names missing from the list are skipped, and fillTile does nothing for a tile filled
        // already, so it does no harm when the shown page is also one of the fixed names.
        for (const QString &name : {SiteFiles::baseTemplateFileName(), kSharedHeaderName + QStringLiteral(".qmt"),
                                    kSharedHeaderName + QStringLiteral(".vizoviro"),
                                    kSharedFooterName + QStringLiteral(".qmt"),
                                    kSharedFooterName + QStringLiteral(".vizoviro"), shown})
            if (const int i = indexOfTile(name); i >= 0)
                fillTile(i);
    }
    // Set before the opener reloads, so that the flag already matches the new listing when the
    // opener is handed this session.
    baseTemplateExistFlag = baseTemplateExists();
    if (opener)
        opener->reloadAfterListing(*this);
    // Nothing reads the old working copy any more.
    if (!m_previousWorkFolder.isEmpty() && m_previousWorkFolder != openWebsiteFolderTempPath)
        SiteFiles::removeWorkFolder(m_previousWorkFolder);
    m_previousWorkFolder.clear();
}

bool SiteSession::isPageDocumentName(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix();
    if (ext.isEmpty())
        return false;
    // Extensions are compared with case, and only the part after the last dot counts. The legacy
    // extension takes part only in editions that define one.
    const EditionSettings &e = EditionSettings::shared();
    return ext == e.pageDocumentExtension || ext == PagePackage::kFormsDocumentExtension
        || (!e.legacyPageDocumentExtension.isEmpty() && ext == e.legacyPageDocumentExtension);
}

QString SiteSession::grabPathOfFirstFile(const QString &folder)
{
    // Plain name order, not the order of the listing: with recipe2 and recipe10 in the folder this
    // answers recipe10, because '1' sorts before '2'. A folder without page documents gives an
    // empty string.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (isPageDocumentName(entry))
            return folder + u'/' + entry;
    return QString();
}

void SiteSession::pickUpFileList(const QString &siteFolder)
{
    // Makes no new working folder: the tiles unpack into the current openWebsiteFolderTempPath,
    // which must be set beforehand.
    listPageNames(siteFolder);
    fillAllTiles();
}

void SiteSession::sortNamesAsPeopleCount(QStringList &names)
{
    // The "C" locale's collation knows no numbers: English's is used there.
    const QLocale system = QLocale::system();
    QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system);
    collator.setNumericMode(true);
    // The stable sort leaves names that the collator finds equal in the order they came in, which
    // listPageNames takes from a listing sorted by name.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}

void SiteSession::listPageNames(const QString &siteFolder)
{
    pageNameArray.clear();
    siteIconArray.clear();
    m_sharedBaseNames.clear();

    // Folder order: by name as people count (recipe2 before recipe10), so
    // that listings are repeatable.
    QStringList names;
    const QFileInfoList entries =
        QDir(siteFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries)
        if (isPageDocumentName(fi.fileName()))
            names.append(fi.fileName());
    sortNamesAsPeopleCount(names);
    // The first page and the holders of base names are taken before the sort by date, so they
    // follow the name order whatever sortListingBy says.
    m_firstFolderPage = names.isEmpty() ? QString() : names.first();
    m_baseNameHolders.clear();
    // From the last, so that the first of each base name is kept.
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        m_baseNameHolders.insert(PagePackage::pathWithoutExtension(*it), *it);
    if (sortListingBy == QLatin1String("modDate")) {
        // Only this order asks each file for its time before the tiles are read.
        QHash<QString, QDateTime> dates;
        for (const QFileInfo &fi : entries)
            if (isPageDocumentName(fi.fileName()))
                dates.insert(fi.fileName(), fi.lastModified());
        // Newest first; pages with the same time keep the name order from the sort above.
        std::stable_sort(names.begin(), names.end(),
                         [&](const QString &a, const QString &b) { return dates.value(a) > dates.value(b); });
    }
    pageNameArray = names;

    // A base name enters m_sharedBaseNames when it is met a second time. fillTile uses that set to
    // tell whether other pages have to be unpacked before the one it was asked for.
    QSet<QString> bases;
    siteIconArray.reserve(names.size());
    for (const QString &name : std::as_const(pageNameArray)) {
        PageTileInfo tile;
        tile.pageName = name;
        tile.documentName = name;
        // Until it is filled, the tile knows just its names; title, image and flags come from the
        // unpacked package.
        tile.pending = true;
        siteIconArray.append(tile);
        const QString base = tile.baseName();
        if (bases.contains(base))
            m_sharedBaseNames.insert(base);
        bases.insert(base);
    }
    m_pendingTiles = int(siteIconArray.size());

    // The order file is matched against the document names of the tiles, so it can be applied only
    // after they have been made.
    if (EditionSettings::shared().orderedPages)
        grabPageOrderIndexFile();

    // Moves at most one tile per base name: the qmt page wins and the vizoviro page is tried only
    // when there is none. A missing page leaves the list as it is.
    auto moveToFront = [this](const QString &base) {
        for (const QString &ext : {QStringLiteral("qmt"), QStringLiteral("vizoviro")}) {
            const int i = indexOfTile(base + u'.' + ext);
            if (i >= 0) {
                siteIconArray.move(i, 0);
                return;
            }
        }
    };
    // The footer moves first so that the header, moved after it, ends at index 0 and the footer at
    // 1. Both then stand before the base template that the order file step put in front.
    moveToFront(kSharedFooterName);
    moveToFront(kSharedHeaderName);
}

bool SiteSession::fillTile(int index)
{
    // Answers false for an index outside the list and for a tile filled before, so a package is
    // not unpacked a second time through this call.
    if (index < 0 || index >= siteIconArray.size() || !siteIconArray.at(index).pending)
        return false;
    const QString base = siteIconArray.at(index).baseName();
    // Working names go to whoever is placed first, so filling a later page alone could give it the
    // plain name. Asked for the second of two "recipe" pages, this fills the first one before it,
    // and the names come out as they would when the whole list is filled.
    if (m_sharedBaseNames.contains(base)) {
        // The pages of this base name before it in the folder's order first.
        const QString name = siteIconArray.at(index).pageName;
        for (const QString &earlier : std::as_const(pageNameArray)) {
            if (earlier == name)
                break;
            if (PagePackage::pathWithoutExtension(earlier) == base)
                if (const int i = indexOfTile(earlier); i >= 0 && siteIconArray.at(i).pending)
                    fillTileNow(i);
        }
    }
    fillTileNow(index);
    return true;
}

void SiteSession::fillTileNow(int index)
{
    takeReadTile(index, makeTile(siteIconArray.at(index).pageName, NamingTurn{}));
}

void SiteSession::takeReadTile(int index, PageTileInfo read)
{
    // The tile that was read replaces the pending one as a whole, which also ends its pending
    // state. What the listing assigned has to be copied over first, or the page would lose its
    // number from the order file.
    PageTileInfo &tile = siteIconArray[index];
    // The listing's own fields stay: its order and place.
    read.pageNumber = tile.pageNumber;
    read.tag = tile.tag;
    tile = std::move(read);
    // Counts down only while something is pending, so the counter cannot fall below zero.
    if (m_pendingTiles > 0)
        --m_pendingTiles;
}

void SiteSession::fillAllTiles()
{
    // Nothing is pending, so the whole pass is skipped.
    if (m_pendingTiles == 0)
        return;
    // In the folder's order, as a whole listing unpacks them.
    QHash<QString, int> where;
    where.reserve(siteIconArray.size());
    // The tiles may stand in another order than pageNameArray, because of the order file and the
    // pages moved to the front. The map leads from a name to its present index; the list must not
    // be reordered until these indexes have been used.
    for (int i = 0; i < siteIconArray.size(); ++i)
        if (siteIconArray.at(i).pending)
            where.insert(siteIconArray.at(i).pageName, i);
    QList<int> inFolderOrder;
    for (const QString &name : std::as_const(pageNameArray))
        if (const auto found = where.constFind(name); found != where.cend())
            inFolderOrder.append(*found);
    fillTilesInOrder(inFolderOrder);
    // Tiles put in the list by hand, if any.
    for (int i = 0; i < siteIconArray.size(); ++i)
        if (siteIconArray.at(i).pending)
            fillTileNow(i);
    m_pendingTiles = 0;
}

namespace {

// Whether the text holds one of the tags a personalised copy fills. The
// tags open with a bracket, so one pass over the brackets does what a search
// for each tag would.
bool holdsMergeTag(const QString &text)
{
    // Both statics are worked out on the first call and kept for the life of the process; later
    // calls reuse the same tag list.
    static const QStringList tags = EditionTables::personalizationTags(true);
    static const bool bracketed =
        std::all_of(tags.cbegin(), tags.cend(), [](const QString &tag) { return tag.startsWith(u'['); });
    // If one tag opens differently, looking at brackets alone would miss it, so the text is
    // searched for each tag instead.
    if (!bracketed)
        return std::any_of(tags.cbegin(), tags.cend(), [&text](const QString &tag) { return text.contains(tag); });
    // With a tag "[T]" and the text "a [b [T]", the bracket at 2 matches no tag, the search goes
    // on from 3, and the bracket at 5 gives the match.
    for (qsizetype at = text.indexOf(u'['); at >= 0; at = text.indexOf(u'[', at + 1)) {
        const QStringView rest = QStringView(text).mid(at);
        for (const QString &tag : tags)
            if (rest.startsWith(tag))
                return true;
    }
    return false;
}

} // namespace

PageTileInfo SiteSession::makeTile(const QString &fileName, const NamingTurn &turn)
{
    const EditionSettings &e = EditionSettings::shared();
    PageTileInfo tile;
    tile.pageName = fileName;
    tile.documentName = fileName;
    // Responsive editions unpack under the package's own base name and skip a page whose name is
    // held; the others give each page a free name through migratePageInTurn. The rest of the
    // method works from the thumbnail path either way: an empty path means no page was unpacked.
    const QString package = pagePackagePath(fileName);
    tile.fileTime = QLocale().toString(QFileInfo(package).lastModified(), QStringLiteral("MMM dd yyyy h:mm a"));

    QString thumbnail;
    // The package as it is before it is unpacked: a save written meanwhile
    // counts as one the working copy does not hold.
    const PageDocumentOrigins::Stamp taken = PageDocumentOrigins::stampOf(package);
    // The page's name in the working copy: the package's base name unless a
    // page of that name took it first.
    QString workName = tile.baseName();
    bool held = false;
    if (e.responsiveMode) {
        // A page of the same base name earlier in the folder holds that name's
        // files: this one would overwrite them, so it is not unpacked.
        QString holder = m_baseNameHolders.value(tile.baseName());
        // The page that holds its own name is not in its own way. For two "recipe" documents the
        // first finds itself and is unpacked; the second finds the first and is held.
        if (holder == fileName)
            holder.clear();
        m_workPageNames.noteHeldBy(openWebsiteFolderTempPath, fileName, holder);
        held = !holder.isEmpty();
        if (held)
            qCWarning(lcSite) << fileName << "is not unpacked:" << holder << "has its base name";
        bool renamed = false;
        QString unpackError;
        if (!held)
            thumbnail = PageMigration::migrateInputFileAndReturnImagePath(package, openWebsiteFolderTempPath, &renamed,
                                                                          &unpackError);
        m_workPageNames.noteStoredUnderAnotherName(openWebsiteFolderTempPath, fileName, renamed);
        m_workPageNames.noteUnpackError(openWebsiteFolderTempPath, fileName, thumbnail.isEmpty() ? unpackError : QString());
    } else {
        QString unpackError;
        thumbnail = migratePageInTurn(package, &workName, turn, &unpackError);
        // A damaged page is told in the listing's words when it is opened.
        m_workPageNames.noteUnpackError(openWebsiteFolderTempPath, fileName, thumbnail.isEmpty() ? unpackError : QString());
    }
    // Noted after unpacking, because migratePageInTurn may have changed workName. When unpacking
    // fails, the package's base name is what gets noted.
    m_workPageNames.note(openWebsiteFolderTempPath, fileName, workName);
    // The stamp is recorded only for a page that was unpacked, and before the check of the picture
    // below: a page without a thumbnail file still has its contents in the working copy.
    if (!thumbnail.isEmpty())
        PageDocumentOrigins::note(openWebsiteFolderTempPath, workName, taken);
    if (!thumbnail.isEmpty() && !QFileInfo(thumbnail).isFile())
        thumbnail.clear();
    tile.imagePath = thumbnail;

    QString pageType = SiteFiles::pageTypeForDocument(fileName);
    const QString base = tile.baseName();
    const QString W = openWebsiteFolderTempPath;
    // The files under this base name are another page's.
    if (e.responsiveMode && !held) {
        const QString stem = W + u'/' + base;
        // An html file beside the page folder or inside it makes this an html page; in its absence
        // the type is php.
        pageType = (QFileInfo::exists(stem + QStringLiteral(".html"))
                    || QFileInfo::exists(stem + u'/' + base + QStringLiteral(".html")))
            ? QStringLiteral("html")
            : QStringLiteral("php");
    }
    // The page file: beside the thumbnail, or in responsive editions the
    // design page inside the page folder.
    QString pageFile;
    if (!thumbnail.isEmpty()) {
        QString stem = PagePackage::pathWithoutExtension(thumbnail);
        stem.remove(QStringLiteral("@2x"));
        pageFile = stem + u'.' + pageType;
    }
    if (e.responsiveMode && !held) {
        const QString design = W + u'/' + base + u'/' + base + u'.' + pageType;
        if (QFileInfo::exists(design))
            pageFile = design;
    }

    QString text;
    if (!pageFile.isEmpty())
        text = PageTextFile::readText(pageFile);
    // An old record is rewritten in the working copy: the converted one is appended first, then
    // the old one is removed. The title comes from the record, since the text in hand is still the
    // one from before the change.
    if (!text.isNull() && PageMarkers::oldRvaprofileFlag(text)) {
        const Person record = PageMarkers::grabOldRvaprofileData(text);
        PageMarkers::appendStringToFile(pageFile, PageMarkers::convertRvaprofileDataToNew(record));
        PageMarkers::removeOldRvaprofileStringFromFile(pageFile);
        tile.pageTitle = PageMarkers::grabPageTitleFromRvmprofile(record);
        tile.oldRvaprofileFlag = true;
    } else {
        tile.pageTitle = text.isNull() ? QString() : PageMarkers::grabPageTitle(text);
    }
    tile.pageWidth = grabPageWidth(text);
    if (!text.isNull())
        tile.templateDescription = PageMarkers::decodeMarkerValue(
            PageMarkers::grabMiddleString(QStringLiteral("//====LABEL_TEMPLATEDESCRIPTION_START=="),
                                          QStringLiteral("==LABEL_TEMPLATEDESCRIPTION_END"), text));
    // Every tag a personalised copy fills, typed or placed from the menus.
    tile.holdsMergeTags = !text.isNull() && holdsMergeTag(text);
    // The flags and the published extension from the text in hand: the page
    // file is read once for its tile.
    if (tile.oldRvaprofileFlag)
        text = PageTextFile::readText(pageFile);
    // Without a text the flags keep the values of a new tile, which keeps "not read" apart from a
    // marker that was looked for and not found.
    if (!text.isNull()) {
        tile.useBaseTemplateFlag = text.contains(PageMarkers::kUseBaseTemplate) ? 1 : 0;
        tile.inheritMetadataFlag = text.contains(PageMarkers::kInheritMetadata) ? 1 : 0;
        tile.inheritCustomHeaderCodeFlag = text.contains(PageMarkers::kInheritCustomHeader) ? 1 : 0;
    }
    QString publishExt = text.isNull() ? QString()
                                       : PageMarkers::decodeMarkerValue(PageMarkers::grabMiddleString(
                                             PageMarkers::kPublishExtStart, PageMarkers::kPublishExtEnd, text));
    // Pages saved without a page type carry "(null)".
    if (publishExt.isEmpty() || publishExt == QLatin1String("(null)"))
        publishExt = pageType;
    // The published name keeps the package's base name, while the local name follows the working
    // copy: a second "recipe" page may be published as recipe.html and lie locally as
    // recipe4.html.
    tile.pagePublishFileName = base + u'.' + publishExt;
    tile.pageLocalFileName = workName + u'.' + pageType;
    return tile;
}

QString SiteSession::migratePage(const QString &packagePath, QString *workName, QString *unpackError)
{
    return migratePageInTurn(packagePath, workName, {}, unpackError);
}

QString SiteSession::migratePageInTurn(const QString &packagePath, QString *workName, const NamingTurn &turn,
                                       QString *unpackError)
{
    const QString W = openWebsiteFolderTempPath;
    const QString base = QFileInfo(packagePath).completeBaseName();
    const QString type = SiteFiles::pageTypeForDocument(packagePath);
    // Without a working folder, or for a document whose extension gives no page type, there is
    // nowhere to unpack to or no page file to name; the answer is empty and unpackError stays
    // untouched.
    if (W.isEmpty() || type.isEmpty())
        return QString();
    // A fresh folder, so that no page of the same name loses its files.
    const QString unpacked = SiteFiles::unpackIntoFreshFolder(packagePath, W, unpackError);
    if (unpacked.isEmpty())
        return QString();
    // Choosing a free stem and putting files under it belong together: between wait and pass no
    // other page in the turn order may do the same, or two pages could pick one stem. The
    // unpacking before it uses a folder of its own and needs no turn.
    turn.wait();
    const QString name = SiteFiles::freePageStem(W, base, type);
    QString storedName;
    const QString stem = SiteFiles::placeUnpackedPage(unpacked, W, name, type, &storedName);
    turn.pass();
    // storedName is set by placeUnpackedPage, so the names are compared after it, and only a page
    // that was placed can count as renamed.
    m_workPageNames.noteStoredUnderAnotherName(W, QFileInfo(packagePath).fileName(), !stem.isEmpty() && storedName != name);
    if (stem.isEmpty()) {
        qCWarning(lcSite) << "could not find any files unzipped" << packagePath;
        // No page file was found, so the unpacked folder is removed here rather than left in the
        // working copy.
        PagePackage::removePath(unpacked);
        return QString();
    }
    // Changed only on success; after a failure the caller keeps the name it passed in.
    if (workName)
        *workName = name;
    const QString large = stem + QStringLiteral("@2x.png");
    // The larger picture is preferred. The path of the small one is answered without checking that
    // the file exists, since a non-empty answer also tells that the page was placed; makeTile
    // checks the picture afterwards.
    return QFileInfo::exists(large) ? large : stem + QStringLiteral(".png");
}

bool SiteSession::existInSiteIconArray(const QString &name) const
{
    return indexOfTile(name) >= 0;
}

int SiteSession::indexOfTile(const QString &pageName) const
{
    // Compares the full document name, extension and case included, so "recipe" alone does not
    // find "recipe.qmt".
    for (int i = 0; i < siteIconArray.size(); ++i)
        if (siteIconArray.at(i).pageName == pageName)
            return i;
    return -1;
}

const PageTileInfo *SiteSession::tileNamed(const QString &pageName) const
{
    const int i = indexOfTile(pageName);
    // Points into siteIconArray, so it holds only until the list is changed or filled again. The
    // tile may still be pending.
    return i < 0 ? nullptr : &siteIconArray.at(i);
}

bool SiteSession::baseTemplateExists() const
{
    return existInSiteIconArray(SiteFiles::baseTemplateFileName());
}

// ------------------------------------------------------------ page order file

QString SiteSession::pageOrderIndexText(const QList<PageTileInfo> &tiles)
{
    QString text;
    // One line per tile with its name, a comma and its place from 0: two pages give "one.qmt,0"
    // and "two.qmt,1". The present order of the list is written, not the pageNumber fields.
    for (int i = 0; i < tiles.size(); ++i)
        text += tiles.at(i).documentName + u',' + QString::number(i) + u'\n';
    return text;
}

bool SiteSession::writePageOrderIndexFile(SiteError *error) const
{
    const QString path = openWebsiteFolderPath + u'/' + kOrderIndexFileName;
    // Written atomically, so a failed write does not leave half an order file behind. The error is
    // filled in only when the caller passed one.
    if (!GeneratorRun::writeFileAtomically(path, pageOrderIndexText(siteIconArray).toUtf8())) {
        if (error)
            *error = {QStringLiteral("Page Order Not Saved"),
                      QStringLiteral("The page order file could not be written in %1.").arg(openWebsiteFolderPath)};
        return false;
    }
    return true;
}

void SiteSession::grabPageOrderIndexFile()
{
    const QString path = openWebsiteFolderPath + u'/' + kOrderIndexFileName;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        if (utf8.hasError())
            text.clear(); // not UTF-8: counts as empty
        // A line ending of two characters yields an empty entry in between, which has no comma and
        // is passed over below.
        const QStringList lines = text.trimmed().split(QRegularExpression(QStringLiteral("[\r\n]")));
        for (const QString &line : lines) {
            // The last comma divides the line, so a page name may hold commas itself: "a,b.qmt,3"
            // gives the name "a,b.qmt" and the number 3.
            const qsizetype comma = line.lastIndexOf(u',');
            if (comma < 0)
                continue;
            const QString name = line.left(comma);
            const QString field = line.mid(comma + 1).trimmed();
            qsizetype digits = 0;
            // Reads an optional sign and the digits after it and ignores what follows: "12abc"
            // counts as 12, while "+x" has no digits and is skipped.
            if (digits < field.size() && (field.at(0) == u'-' || field.at(0) == u'+'))
                ++digits;
            const qsizetype start = digits;
            while (digits < field.size() && field.at(digits).isDigit())
                ++digits;
            if (digits == start)
                continue; // no number
            bool ok = false;
            const int number = field.left(digits).toInt(&ok);
            // A number too large for an int fails here, and the page keeps the number it had.
            if (!ok)
                continue;
            for (int i = siteIconArray.size() - 1; i >= 0; --i)
                if (siteIconArray.at(i).documentName == name) {
                    // Names that are not in the list change nothing. When a page has several
                    // lines, the last one with a usable number counts.
                    siteIconArray[i].pageNumber = number;
                    break;
                }
        }
    } else {
        // Without an order file the tiles are numbered as they stand, so the sort below leaves the
        // listing's order as it is.
        for (int i = 0; i < siteIconArray.size(); ++i)
            siteIconArray[i].pageNumber = i;
    }
    // Pages with equal numbers, such as those the order file does not mention, keep the order of
    // the listing among themselves.
    std::stable_sort(siteIconArray.begin(), siteIconArray.end(),
                     [](const PageTileInfo &a, const PageTileInfo &b) { return a.pageNumber < b.pageNumber; });
    const int base = indexOfTile(SiteFiles::baseTemplateFileName());
    // The base template goes to the front whatever its number. An index of -1 (not listed) or 0
    // (already first) needs no move.
    if (base > 0)
        siteIconArray.move(base, 0);
}

// ------------------------------------------------------------ texts

QString SiteSession::grabPageWidth(const QString &pageText)
{
    static const QString marker = QStringLiteral("<meta name='viewport' content='width=");
    QString result = QStringLiteral("");
    if (pageText.isEmpty())
        return result;
    // The last line that holds the marker counts, from the marker's first
    // place in it; lines are found only around the marker, not split.
    for (qsizetype at = pageText.indexOf(marker); at >= 0;) {
        const qsizetype end = PageTextFile::lineEnd(pageText, at);
        const qsizetype from = at + marker.size();
        // The two characters before the line's end are left out, as the closing quote and bracket
        // of the tag stand there. For "640'>" after the marker the value is "640". The lower bound
        // of 0 covers lines that end sooner.
        const QStringView value = QStringView(pageText).mid(from, std::max<qsizetype>(0, end - 2 - from));
        qsizetype n = 0;
        while (n < value.size() && value.at(n).isDigit())
            ++n;
        // A value without leading digits, such as "device-width", gives "0"; an empty result means
        // that no line holds the marker.
        result = QString::number(n == 0 ? 0 : value.left(n).toInt());
        at = end < pageText.size() ? pageText.indexOf(marker, end + 1) : -1;
    }
    return result;
}

// ------------------------------------------------------------ names

QString SiteSession::generateDefaultPageName() const
{
    const EditionSettings &e = EditionSettings::shared();
    const QString prefix = UserDefaults::standard().stringForKey(QStringLiteral("devicePrefix"));
    const QString q = e.pageNamePrefix;
    // Numbers start from the count of tiles. With 3 tiles, 4 is tried first, then 3, then 5, 6 and
    // so on; an empty list tries 1 and then goes on from 2. Names are tested against the site
    // folder, so files not yet listed count as taken.
    const int c = int(siteIconArray.size());
    auto isFree = [&](const QString &candidate) {
        return !SiteFiles::baseNameTaken(openWebsiteFolderPath, candidate);
    };
    auto candidate = [&](int n) { return prefix + q + QString::number(n); };
    if (isFree(candidate(c + 1)))
        return candidate(c + 1);
    if (c > 0 && isFree(candidate(c)))
        return candidate(c);
    for (int n = c + 2;; ++n)
        if (isFree(candidate(n)))
            return candidate(n);
}

bool SiteSession::runNewFileCreationChecks(const QString &fileName, SiteError *error) const
{
    // The checks run in order and the first that fails sets the message, so the later ones can
    // rely on a name that is not empty and has valid characters.
    auto refuse = [&](const QString &title, const QString &text) {
        if (error)
            *error = {title, text};
        return false;
    };
    const QString base = PagePackage::pathWithoutExtension(fileName);
    if (fileName.isEmpty() || base.isEmpty())
        return refuse(QStringLiteral("File Name Is Empty"), QStringLiteral("Sorry the new file name can not be empty"));
    // The slash is looked for in the full name, extension included, while isPageFileName is given
    // only the base name.
    if (fileName.contains(u'/') || !DataCentre::isPageFileName(base))
        return refuse(QStringLiteral("File Name Characters"),
                      QStringLiteral("Sorry the new file name can not contain spacing, special characters or symbols"));
    if (SiteFiles::exists(openWebsiteFolderPath + u'/' + fileName))
        return refuse(QStringLiteral("File Name Conflict"),
                      QStringLiteral("Sorry a file named \"%1\" already exists at this location.").arg(base));
    // The check above finds the very same file; this one finds a page of the same base name with
    // another page extension.
    if (SiteFiles::baseNameTaken(openWebsiteFolderPath, base))
        return refuse(QStringLiteral("Please Rename"),
                      QStringLiteral("Sorry this file name is not available, please choose another file name."));
    return true;
}

bool SiteSession::pageFileNameEditable(const QString &pageName, bool pageInOpenSite)
{
    // The shared header and footer are found by their names.
    if (pageName == kSharedHeaderName || pageName == kSharedFooterName)
        return false;
    const EditionSettings &e = EditionSettings::shared();
    if (EditionFamily::is(EditionFamily::Family::PageFileNamesAlwaysEditable, e.edition()))
        return true;
    return pageInOpenSite && !e.lockPageFileNameField;
}

// ------------------------------------------------------------ start-up

namespace {

// Whether `folder` is a real folder (not a link) holding nothing but
// `saveFolder` when that is in it, an empty folder itself: what emptying it
// would leave.
bool isEmptyFolder(const QString &folder, const QString &saveFolder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    // Hidden and system entries count as well, so a folder that merely looks empty is not taken
    // for one.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (saveFolder.isEmpty() || !saveFolder.startsWith(folder + u'/'))
        return entries.isEmpty();
    const QFileInfo save(saveFolder);
    // The save folder must lie directly in the folder, be its sole entry and be empty itself. With
    // R/save as the save folder, an R without it answers false here, so the caller goes on and
    // makes it. The inner call passes no save folder and therefore goes no deeper.
    return save.absolutePath() == info.absoluteFilePath() && entries == QStringList{save.fileName()}
        && isEmptyFolder(saveFolder, {});
}

} // namespace

bool SiteSession::emptyReceivedPagesFolder()
{
    const QString work = PagePackage::tempWorkFolder();
    const QString received = PagePackage::receivedPagesFolder();
    // If the received-pages folder is the work folder itself, or there is no work folder, nothing
    // is removed: emptying it would take the rest of the work folder along.
    if (work.isEmpty() || QDir::cleanPath(received) == QDir::cleanPath(work))
        return false;
    const QString tempSave = EditionSettings::shared().tempSavePath;
    // Already empty (at most the empty save folder in it): removing and
    // making the folders again is the slowest step of a start on some disks.
    if (isEmptyFolder(received, tempSave))
        return true;
    // Links are removed, never followed; the old pages go on a thread of
    // their own while the start goes on.
    if (!SiteFiles::removeInBackground(received) && !PagePackage::removePath(received))
        qCWarning(lcSite) << "Cannot empty" << received;
    // mkdir also fails when the folder is still there, which is good enough, so an existing folder
    // counts as made.
    const bool made = QDir().mkdir(received) || QFileInfo(received).isDir();
    // A save folder inside the received pages went away with them and is made again; one that lies
    // elsewhere was not touched. Whether this succeeds does not change the answer.
    if (made && !tempSave.isEmpty() && tempSave.startsWith(received + u'/'))
        QDir().mkpath(tempSave);
    return made;
}
