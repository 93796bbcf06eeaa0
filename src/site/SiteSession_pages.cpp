// Page commands of the open website: adding, duplicating, deleting,
// renaming and packing pages.
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/PageFileSave.h"
#include "site/SiteSession.h"
#include "site/SiteFiles.h"
#include "site/RecordPages.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/PageTextFile.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Answers false on every call, so a bool method can refuse with "return failWith(...)" and a
// method answering a QString calls it first and then returns an empty string. The message goes to
// the log even when the caller passed no error object.
bool failWith(SiteError *error, const QString &title, const QString &text)
{
    // Callers may pass a null `error` when they do not want the message.
    if (error)
        *error = {title, text};
    qCWarning(lcSite).noquote() << title << text;
    return false;
}

// The checks a new page's file name passes first, and its document's name and type.
bool checkNewPageName(SiteSession &session, const QString &fileName, QString *name, QString *type, SiteError *error)
{
    // The session's checks fill `error` themselves, so nothing is added here. `name` and `type`
    // are written only once those checks have passed; a caller must not read them after false.
    if (!session.runNewFileCreationChecks(fileName, error))
        return false;
    *name = PagePackage::pathWithoutExtension(fileName);
    *type = SiteFiles::pageTypeForDocument(fileName);
    // An empty type is how an extension that belongs to no page document shows itself. Everything
    // later builds inner file names from the type, so the operation ends here, before a scratch
    // folder is made.
    if (type->isEmpty())
        return failWith(error, QStringLiteral("Page Not Added"),
                        QStringLiteral("\"%1\" is not a page document name.").arg(fileName));
    return true;
}

// A scratch folder in the work folder, removed when the operation ends.
struct Scratch
{
    // Empty when the folder could not be made. Each user tests this before laying out files, since
    // paths such as path + "/" + name would otherwise start at the file system's root.
    QString path;
    Scratch()
    {
        // Scratch folders share one root, which may not exist yet on the first use; mkpath makes
        // the missing parents and leaves an existing folder as it is.
        const QString root = PagePackage::tempWorkFolder();
        QDir().mkpath(root);
        path = SiteFiles::makeScratchFolder(root, QStringLiteral("sitePage-"));
    }
    // Runs on every way out of the owning function, so the early failure returns need no clean-up
    // of their own. Whatever is to outlive the operation must have been packed into the SiteFolder
    // by then.
    ~Scratch()
    {
        if (!path.isEmpty())
            PagePackage::removePath(path);
    }
};

// Joins resource root, optional template folder, category and file name: with no template folder
// set, "blank" and "Blank.qmt" give root/blank/Blank.qmt. It does not look whether the file
// exists; preparePage and addWebsiteHeaderPage do that and fall back to a blank page.
QString templatePath(const QString &category, const QString &fileName)
{
    const QString folder = EditionSettings::shared().templateFolderName;
    const QString root = Bundle::resourcePath();
    if (root.isEmpty())
        return QString();
    return root + u'/' + (folder.isEmpty() ? QString() : folder + u'/') + category + u'/' + fileName;
}

// The page files of an unpacked page to edit: the page file and, in
// responsive editions, the design page inside its folder.
QStringList pageFilesOf(const QString &folder, const QString &name, const QString &type)
{
    // Lists only files that exist, so the result has none, one or two entries. Callers take an
    // empty list as failure, because then there was no page to write markers into.
    const PageWorkFolder work(folder, name, type);
    QStringList files;
    for (const QString &f : {work.pageFile(), work.designForm()})
        if (QFileInfo(f).isFile())
            files.append(f);
    return files;
}

// Lays out a page named `name` in `scratch` (PageWorkFolder layout): from
// the template package when there is one, else a blank page of our own.
bool preparePage(const QString &scratch, const QString &templatePackage, const QString &name, const QString &type,
                 QString *why)
{
    // On success `scratch` holds a page called `name`, which the callers then pack by handing
    // scratch + "/" + name to zipDoc. On failure `why` is set and the caller drops the scratch
    // folder. A template path that is empty or names no file is not an error: the blank page at
    // the end is made instead.
    const EditionSettings &e = EditionSettings::shared();
    if (!templatePackage.isEmpty() && QFileInfo(templatePackage).isFile()) {
        if (e.responsiveMode) {
            if (!PagePackage::unzipDocument(templatePackage, scratch)) {
                *why = QStringLiteral("The template %1 cannot be unpacked.").arg(templatePackage);
                return false;
            }
            // Both patterns are sorted together by name and the first hit wins, so a template
            // holding about.php and index.html yields about.php.
            QString inner;
            for (const QFileInfo &fi : QDir(scratch).entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.php")},
                                                                   QDir::Files, QDir::Name))
                if (inner.isEmpty())
                    inner = fi.absoluteFilePath();
            if (inner.isEmpty()) {
                *why = QStringLiteral("The template %1 holds no page.").arg(templatePackage);
                return false;
            }
            // A template's page rarely bears the new document's name: index.html for the page
            // "recipe" becomes recipe.html, keeping its own suffix. The rename reports through the
            // path it answers, so success is judged by comparing the base name of that path with
            // the wanted one.
            if (QFileInfo(inner).completeBaseName() != name) {
                const QString renamed = PagePackage::prepAndRenameDoc(inner, name + u'.' + QFileInfo(inner).suffix());
                if (QFileInfo(renamed).completeBaseName() != name) {
                    *why = QStringLiteral("The template page cannot take the name %1.").arg(name);
                    return false;
                }
            }
            return true;
        }
        // Classic templates are unpacked into a folder of their own first, and the page found
        // there is then placed in `scratch` under the new name and type. Either step signals
        // failure by an empty string, and the second is not tried when the first has failed.
        const QString unpacked = SiteFiles::unpackIntoFreshFolder(templatePackage, scratch);
        if (unpacked.isEmpty() || SiteFiles::placeUnpackedPage(unpacked, scratch, name, type).isEmpty()) {
            *why = QStringLiteral("The template %1 holds no page that can be used.").arg(templatePackage);
            return false;
        }
        return true;
    }
    // A blank page, written by our own page save.
    SKTDocument doc;
    doc.setPageName(name);
    doc.setPageFileExtension(type);
    // A new page has its title, encoding and empty meta values from the start.
    doc.setPageOfficialName(name);
    doc.setEncodingType(QStringLiteral("UTF-8"));
    doc.setMetaKeywords(QStringLiteral(""));
    doc.setMetaDescription(QStringLiteral(""));
    // The save lays out the page's files in this folder, which is the part that is wanted here; it
    // must be set before saveThisPage runs.
    doc.setTempSavePathLocal(scratch);
    const QString package = scratch + QStringLiteral("/.blank.") + e.pageDocumentExtension;
    QString error;
    if (!PageFileSave(doc).saveThisPage(package, false, &error)) {
        *why = error.isEmpty() ? QStringLiteral("The blank page could not be written.") : error;
        return false;
    }
    // The save also writes a package, but the caller packs the laid-out files itself after the
    // markers are applied. This one would only be a leftover beside the page.
    QFile::remove(package);
    return true;
}

// Writes the three markers into every file given. `title` is a pointer so that null can mean
// "leave the title alone"; a pointer to an empty string still applies that empty title.
bool applyMarkers(const QStringList &files, int baseTemplate, int customHeader, int metadata, const QString *title)
{
    // Starts false for an empty list. Each call below stands left of "&& ok" so that it runs even
    // after an earlier failure; written as "ok && call", the first failure would skip the
    // remaining markers.
    bool ok = !files.isEmpty();
    for (const QString &f : files) {
        ok = PageMarkers::applyBaseTemplate(f, baseTemplate) && ok;
        ok = PageMarkers::applyInheritCustomHeaderCode(f, customHeader) && ok;
        ok = PageMarkers::applyInheritMetadata(f, metadata) && ok;
        if (title)
            ok = PageMarkers::applyPageTitle(f, *title) && ok;
    }
    return ok;
}

} // namespace

// ------------------------------------------------------------ adding

bool SiteSession::addPageFromTemplate(const QString &templatePackage, const QString &fileName, const QString &title,
                                      bool applyBaseTemplate, SiteError *error)
{
    // One choice drives all three markers: true passes 1, 1, 1 and false passes 0, 0, 0.
    // addBlankPage differs by passing 1, 0, 0.
    const int flag = applyBaseTemplate ? 1 : 0;
    return addPageWithMarkers(templatePackage, fileName, title, flag, flag, flag, error);
}

// Works entirely in a scratch folder until the last step, so a failure before zipDoc leaves the
// SiteFolder untouched. The listing is not renewed here: siteIconArray does not know the new page
// until the caller runs refreshWebsite, as directlyAddBlankPage does.
bool SiteSession::addPageWithMarkers(const QString &templatePackage, const QString &fileName, const QString &title,
                                     int baseTemplate, int customHeader, int metadata, SiteError *error)
{
    QString name, type;
    if (!checkNewPageName(*this, fileName, &name, &type, error))
        return false;
    const QString target = pagePackagePath(fileName);
    Scratch scratch;
    if (scratch.path.isEmpty())
        return failWith(error, QStringLiteral("Page Not Added"), QStringLiteral("No work folder could be made."));
    QString why;
    if (!preparePage(scratch.path, templatePackage, name, type, &why))
        return failWith(error, QStringLiteral("Page Not Added"), why);
    if (!applyMarkers(pageFilesOf(scratch.path, name, type), baseTemplate, customHeader, metadata, &title))
        return failWith(error, QStringLiteral("Page Not Added"), QStringLiteral("The new page could not be written."));
    // The name was checked at the start, but a file of that name may have appeared while the page
    // was being prepared. The test comes first in the condition, so zipDoc is not reached when the
    // target exists.
    if (SiteFiles::exists(target) || !PagePackage::zipDoc(target, scratch.path + u'/' + name))
        return failWith(error, QStringLiteral("Page Not Added"),
                        QStringLiteral("The page document %1 could not be written.").arg(target));
    return true;
}

// Static and independent of any open site: the name and the type both come from `target`, and the
// new-page name checks of a session are not run. A caller with user input has to check the name
// itself.
bool SiteSession::copyTemplateAsPage(const QString &templatePackage, const QString &target, SiteError *error)
{
    const QString name = PagePackage::pathWithoutExtension(QFileInfo(target).fileName());
    const QString type = SiteFiles::pageTypeForDocument(target);
    if (SiteFiles::exists(target))
        return failWith(error, QStringLiteral("Page Not Added"), QStringLiteral("%1 exists already.").arg(target));
    Scratch scratch;
    QString why;
    // The order of the tests matters: preparePage writes into the scratch folder and names files
    // by type, so it runs only when both are there.
    if (type.isEmpty() || scratch.path.isEmpty() || !preparePage(scratch.path, templatePackage, name, type, &why))
        return failWith(error, QStringLiteral("Page Not Added"), why);
    if (!PagePackage::zipDoc(target, scratch.path + u'/' + name))
        return failWith(error, QStringLiteral("Page Not Added"),
                        QStringLiteral("The page document %1 could not be written.").arg(target));
    return true;
}

bool SiteSession::addBlankPage(const QString &fileName, SiteError *error)
{
    // The path is passed on unchecked. When the edition ships no such template, preparePage finds
    // no file there and builds the blank page itself.
    const QString blank = templatePath(QStringLiteral("blank"),
                                       QStringLiteral("Blank.") + EditionSettings::shared().pageDocumentExtension);
    // Base template on, the two inherit markers off, no title.
    return addPageWithMarkers(blank, fileName, QString(), 1, 0, 0, error);
}

QString SiteSession::directlyAddBlankPage(SiteError *error)
{
    const QString fileName = generateDefaultPageName() + u'.' + EditionSettings::shared().pageDocumentExtension;
    if (!addBlankPage(fileName, error))
        return QString();
    // Listing again rebuilds siteIconArray from the folder, which is what gives the new page a
    // tile. Moving the tile before this call would be undone by it.
    refreshWebsite();
    const int i = indexOfTile(fileName);
    // The listing may have sorted the page in anywhere: with four tiles and the new one at index
    // 1, it moves to index 3 and the two after it each step forward by one.
    if (i >= 0)
        siteIconArray.move(i, siteIconArray.size() - 1);
    // Only the order file makes the moved position last; a later listing would otherwise sort the
    // page back. The page exists by now, so its name is answered whatever this write answers.
    if (EditionSettings::shared().orderedPages)
        writePageOrderIndexFile(error);
    return fileName;
}

// Answers the file name for a page that was there already as well as for a new one, so calling it
// again does no harm and a caller cannot tell the two cases apart. The listing is not renewed
// here.
QString SiteSession::addWebsiteHeaderPage(const QString &templateFileName, SiteError *error)
{
    const QString name = PagePackage::pathWithoutExtension(templateFileName);
    if (name != kSharedHeaderName && name != kSharedFooterName) {
        failWith(error, QStringLiteral("Page Not Added"),
                 QStringLiteral("\"%1\" is not a shared header or footer.").arg(templateFileName));
        return QString();
    }
    // The extension comes from the edition and not from the template's name: only the base name of
    // `templateFileName` is carried over to the target.
    const QString fileName = name + u'.' + SiteFiles::secondExtensionOrQmt();
    const QString target = pagePackagePath(fileName);
    // An existing header or footer stays.
    if (SiteFiles::exists(target))
        return fileName;
    const QString source = templatePath(QStringLiteral("headerAndFooters"), templateFileName);
    // The template package is copied whole, without unpacking, so it arrives with the inner names
    // and markers it was made with. Only when no template file exists is a blank page built and
    // packed below.
    if (QFileInfo(source).isFile()) {
        if (!SiteFiles::copyFileNoReplace(source, target)) {
            failWith(error, QStringLiteral("Page Not Added"),
                     QStringLiteral("The page document %1 could not be written.").arg(target));
            return QString();
        }
        return fileName;
    }
    Scratch scratch;
    QString why;
    if (scratch.path.isEmpty() || !preparePage(scratch.path, QString(), name, QStringLiteral("html"), &why)
        || !PagePackage::zipDoc(target, scratch.path + u'/' + name)) {
        // `why` is filled by preparePage alone. When it is still empty, another step of the
        // condition failed, and the general write message is used.
        failWith(error, QStringLiteral("Page Not Added"),
                 why.isEmpty() ? QStringLiteral("The page document %1 could not be written.").arg(target) : why);
        return QString();
    }
    return fileName;
}

// Only the last part of `path` is used for the target, so the page lands directly in the
// SiteFolder whatever folder it came from. True covers both "copied" and "a page of that name was
// kept", and the caller has to refresh the listing to show a new one.
bool SiteSession::grabDraggedInPage(const QString &path, SiteError *error)
{
    const QFileInfo info(path);
    if (!info.isFile() || !isPageDocumentName(info.fileName()))
        return failWith(error, QStringLiteral("Page Not Added"),
                        QStringLiteral("\"%1\" is not a page document.").arg(info.fileName()));
    const QString target = pagePackagePath(info.fileName());
    if (SiteFiles::exists(target))
        return true; // the page of that name stays
    if (!SiteFiles::copyFileNoReplace(path, target))
        return failWith(error, QStringLiteral("Page Not Added"),
                        QStringLiteral("The page document %1 could not be written.").arg(target));
    return true;
}

// ------------------------------------------------------------ deleting

bool SiteSession::deletePageArray(const QStringList &pageNames, bool *addedBlank, SiteError *error)
{
    if (addedBlank)
        *addedBlank = false;
    // Every name is checked before any file is touched, so one bad name in the list leaves all
    // pages in place. Names are joined to the folder path below; refusing a slash keeps something
    // like "../news.qmt" from reaching outside the SiteFolder.
    for (const QString &name : pageNames)
        if (name.isEmpty() || name.contains(u'/') || !isPageDocumentName(name))
            return failWith(error, QStringLiteral("Page Not Deleted"),
                            QStringLiteral("\"%1\" is not a page of this site.").arg(name));
    QStringList remaining;
    for (const PageTileInfo &tile : std::as_const(siteIconArray))
        if (!pageNames.contains(tile.pageName))
            remaining.append(tile.pageName);
    // The blank page is made before the deletions: with two pages listed and both named, nothing
    // would remain, so a third is added first. If that fails, no page has been deleted yet. A site
    // whose listing is already empty gets no blank page.
    if (remaining.isEmpty() && !siteIconArray.isEmpty()) {
        // A site never becomes empty.
        if (directlyAddBlankPage(error).isEmpty())
            return false;
        if (addedBlank)
            *addedBlank = true;
    }
    bool ok = true;
    // Goes on after a failure, so the other pages are still removed; `ok` then stays false and
    // `error` holds the last failure. A document that is already gone counts as deleted.
    for (const QString &name : pageNames) {
        const QString path = pagePackagePath(name);
        if (SiteFiles::exists(path) && !QFile::remove(path))
            ok = failWith(error, QStringLiteral("Page Not Deleted"),
                          QStringLiteral("The page document %1 could not be removed.").arg(path));
    }
    // Done even when some removals failed, because others may have succeeded and their tiles must
    // go. The order file is written without `error`, so its outcome cannot overwrite the message
    // about a page that could not be removed.
    refreshWebsite();
    if (EditionSettings::shared().orderedPages)
        writePageOrderIndexFile();
    return ok;
}

// ------------------------------------------------------------ duplicating, renaming

namespace {

// Writes the package `source` under `targetName` in `siteFolder`, its inner
// names renamed in responsive editions. The target must not exist.
bool copyPackageAs(const QString &source, const QString &siteFolder, const QString &targetName, QString *why)
{
    const QString target = siteFolder + u'/' + targetName;
    if (SiteFiles::exists(target)) {
        *why = QStringLiteral("A file named \"%1\" already exists.").arg(targetName);
        return false;
    }
    // Classic packages are copied as they are, with their inner names untouched. In responsive
    // editions the inner names follow the document's name, so the package has to be unpacked,
    // renamed and packed again.
    if (!EditionSettings::shared().responsiveMode) {
        if (!SiteFiles::copyFileNoReplace(source, target)) {
            *why = QStringLiteral("The page document %1 could not be written.").arg(target);
            return false;
        }
        return true;
    }
    Scratch scratch;
    if (scratch.path.isEmpty() || !PagePackage::unzipDocument(source, scratch.path)) {
        *why = QStringLiteral("The page document %1 cannot be unpacked.").arg(source);
        return false;
    }
    const QString newName = PagePackage::pathWithoutExtension(targetName);
    const QString oldName = QFileInfo(source).completeBaseName();
    // Prefers the page named after the package, html before php: of aaa.html and news.html in
    // news.qmt it takes news.html, although the other sorts first. A package whose file was given
    // another name may hold only about.html; then the first page by name is used.
    QString page;
    for (const QString &ext : {QStringLiteral("html"), QStringLiteral("php")})
        if (page.isEmpty() && QFileInfo(scratch.path + u'/' + oldName + u'.' + ext).isFile())
            page = scratch.path + u'/' + oldName + u'.' + ext;
    if (page.isEmpty()) {
        for (const QFileInfo &fi : QDir(scratch.path).entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.php")},
                                                                    QDir::Files, QDir::Name))
            if (page.isEmpty())
                page = fi.absoluteFilePath();
    }
    if (page.isEmpty()) {
        *why = QStringLiteral("The page document %1 holds no page.").arg(source);
        return false;
    }
    // prepAndRenameDoc answers the path the page has afterwards, so comparing its base name with
    // the wanted one shows whether the rename took place. zipDoc below packs by that name and
    // would find nothing under it otherwise.
    const QString renamed = PagePackage::prepAndRenameDoc(page, newName + u'.' + QFileInfo(page).suffix());
    if (QFileInfo(renamed).completeBaseName() != newName) {
        *why = QStringLiteral("The page cannot take the name %1.").arg(newName);
        return false;
    }
    if (!PagePackage::zipDoc(target, scratch.path + u'/' + newName)) {
        *why = QStringLiteral("The page document %1 could not be written.").arg(target);
        return false;
    }
    return true;
}

} // namespace

// Copies the package in the SiteFolder and not the working copy, so changes that have not been
// packed yet are missing from the duplicate. The copy keeps the original's extension and takes
// only its base name from generateDefaultPageName.
QString SiteSession::duplicatePage(const QString &pageName, SiteError *error)
{
    const QString source = pagePackagePath(pageName);
    if (pageName.contains(u'/') || !isPageDocumentName(pageName) || !QFileInfo(source).isFile()) {
        failWith(error, QStringLiteral("Page Not Duplicated"),
                 QStringLiteral("\"%1\" is not a page of this site.").arg(pageName));
        return QString();
    }
    const QString fileName = generateDefaultPageName() + u'.' + QFileInfo(pageName).suffix();
    QString why;
    if (!copyPackageAs(source, openWebsiteFolderPath, fileName, &why)) {
        failWith(error, QStringLiteral("Page Not Duplicated"), why);
        return QString();
    }
    // The new page gets its tile from this listing, and the order file must be written after it,
    // since it is made from the tiles.
    refreshWebsite();
    if (EditionSettings::shared().orderedPages)
        writePageOrderIndexFile();
    return fileName;
}

// Works on the package alone: neither the listing nor the order file is brought up to date, so
// siteIconArray shows the old name until the caller refreshes. The answer is the name the page has
// now, or empty when nothing was renamed.
QString SiteSession::renamePage(const QString &pageName, const QString &newBaseName, SiteError *error)
{
    const QString source = pagePackagePath(pageName);
    if (pageName.contains(u'/') || !isPageDocumentName(pageName) || !QFileInfo(source).isFile()) {
        failWith(error, QStringLiteral("Page Not Renamed"), QStringLiteral("\"%1\" is not a page of this site.").arg(pageName));
        return QString();
    }
    const QString oldBase = PagePackage::pathWithoutExtension(pageName);
    const QString ext = QFileInfo(pageName).suffix();
    // Comes before the character checks, so a page that keeps its name succeeds even if that name
    // would not pass as a new one.
    if (newBaseName == oldBase)
        return pageName;
    if (newBaseName.isEmpty()) {
        failWith(error, QStringLiteral("File Name Is Empty"), QStringLiteral("Sorry the new file name can not be empty"));
        return QString();
    }
    if (!DataCentre::isPageFileName(newBaseName)) {
        failWith(error, QStringLiteral("File Name Characters"),
                 QStringLiteral("Sorry the new file name can not contain spacing, special characters or symbols"));
        return QString();
    }
    const QString fileName = newBaseName + u'.' + ext;
    // For a change such as "News" to "news" the conflict checks would find the page itself and
    // refuse it, so they are skipped.
    const bool caseOnly = newBaseName.compare(oldBase, Qt::CaseInsensitive) == 0;
    if (!caseOnly && (SiteFiles::exists(pagePackagePath(fileName))
                      || SiteFiles::baseNameTaken(openWebsiteFolderPath, newBaseName))) {
        failWith(error, QStringLiteral("File Conflict"),
                 QStringLiteral("Sorry a file with the new file name already exists at this location.  File name has "
                                "not been changed."));
        return QString();
    }
    // The new document is written first; the old one goes only after that.
    QString why;
    // Where the file system ignores case, the new path finds the old file, and copyPackageAs would
    // refuse it as an existing target; the file is renamed in place instead, with the C library's
    // rename as second try. Where case counts and the new path is free, the change takes the
    // copy-and-remove way below like any other rename.
    if (caseOnly && SiteFiles::exists(pagePackagePath(fileName))) {
        // A file system that ignores case: one rename does it.
        if (!PagePackage::movePath(source, pagePackagePath(fileName)) && ::rename(QFile::encodeName(source).constData(),
                                                                             QFile::encodeName(pagePackagePath(fileName)).constData()) != 0) {
            failWith(error, QStringLiteral("Page Not Renamed"), QStringLiteral("The page document could not be renamed."));
            return QString();
        }
    } else {
        if (!copyPackageAs(source, openWebsiteFolderPath, fileName, &why)) {
            failWith(error, QStringLiteral("Page Not Renamed"), why);
            return QString();
        }
        if (!QFile::remove(source)) {
            // Both names exist now; the old one is the one to keep.
            QFile::remove(pagePackagePath(fileName));
            failWith(error, QStringLiteral("Page Not Renamed"),
                     QStringLiteral("The page document %1 could not be removed.").arg(source));
            return QString();
        }
    }
    return fileName;
}

// Packs what lies in the working copy over the package in the SiteFolder, and does so only if the
// package is still the one the working copy was taken from. `targetFileName` may differ from the
// tile's own name, which is how savePageSettings renames a page; removing the old package is then
// the caller's task.
bool SiteSession::repackPage(const PageTileInfo &tile, const QString &targetFileName, SiteError *error)
{
    if (targetFileName.contains(u'/') || !isPageDocumentName(targetFileName))
        return failWith(error, QStringLiteral("Page Not Saved"),
                        QStringLiteral("\"%1\" is not a page document name.").arg(targetFileName));
    // A page unpacked under a numbered name lies beside its thumbnail.
    const QString folder = workingStem(tile);
    // Combines the stem's name with the tile's suffix: a stem ending in "news2" and the local file
    // news.html make news2.html, the file this page was really unpacked to.
    if (!QFileInfo(folder + u'.' + QFileInfo(tile.pageLocalFileName).suffix()).isFile())
        return failWith(error, QStringLiteral("Page Not Saved"),
                        QStringLiteral("The page %1 is not in the working copy.").arg(tile.pageLocalFileName));
    const QString workName = QFileInfo(folder).fileName();
    // The working copy would undo a save another window made since it was taken.
    if (PageDocumentOrigins::changedSinceTaken(openWebsiteFolderTempPath, workName, pagePackagePath(tile.pageName)))
        return failWith(error, QStringLiteral("Page Not Saved"),
                        QStringLiteral("The page \"%1\" was changed in another window after this window read it. "
                                       "Refresh the website to work on the saved page.")
                            .arg(tile.pageName));
    if (!PagePackage::zipDoc(pagePackagePath(targetFileName), folder))
        return failWith(error, QStringLiteral("Page Not Saved"),
                        QStringLiteral("The page document %1 could not be written.").arg(pagePackagePath(targetFileName)));
    // The package has just changed through this very save. Noting it as the new origin keeps the
    // next repack from taking that for a change made in another window.
    PageDocumentOrigins::noteNow(openWebsiteFolderTempPath, workName, pagePackagePath(targetFileName));
    return true;
}

// Edits the page files in the working copy first and then lets repackPage write the package, so
// the document in the SiteFolder stays as it was until every value has been applied. The tiles are
// not updated: after a rename or a new title the caller has to refresh the listing.
QString SiteSession::savePageSettings(const QString &pageName, const PageSettingsEdit &edit, SiteError *error)
{
    const int index = indexOfTile(pageName);
    if (index < 0) {
        failWith(error, QStringLiteral("Page Not Saved"), QStringLiteral("\"%1\" is not a page of this site.").arg(pageName));
        return QString();
    }
    const PageTileInfo tile = siteIconArray.at(index);
    const QString ext = QFileInfo(pageName).suffix();
    QString target = pageName;
    // An unset name, or one equal to the present base name, leaves `target` as the old name and
    // the page is packed in place. Otherwise "news.qmt" with the new base name "blog" becomes
    // "blog.qmt", the extension being kept.
    if (edit.newBaseName && *edit.newBaseName != tile.baseName()) {
        const QString base = *edit.newBaseName;
        const bool caseOnly = base.compare(tile.baseName(), Qt::CaseInsensitive) == 0;
        if (!DataCentre::isPageFileName(base)) {
            failWith(error, QStringLiteral("File Name Characters"),
                     QStringLiteral("Sorry the new file name can not contain spacing, special characters or symbols"));
            return QString();
        }
        if (!caseOnly && SiteFiles::baseNameTaken(openWebsiteFolderPath, base)) {
            failWith(error, QStringLiteral("File Conflict"),
                     QStringLiteral("Sorry a file with the new file name already exists at this location.  File name "
                                    "has not been changed."));
            return QString();
        }
        target = base + u'.' + ext;
    }
    // The page file and, in responsive editions, the design page.
    const QString type = QFileInfo(tile.pageLocalFileName).suffix();
    const QString stem = workingStem(tile);
    // The stem is split again for PageWorkFolder: /work/news2 gives the folder /work and the name
    // news2. Using the tile's base name instead would edit another page's files when this one was
    // unpacked under a number.
    const QStringList files = pageFilesOf(QFileInfo(stem).absolutePath(), QFileInfo(stem).fileName(), type);
    bool ok = !files.isEmpty();
    for (const QString &f : files) {
        // These conditions ask whether a value was given, not what it is: a useBaseTemplate of 0
        // is still written and switches the marker off, while an unset one leaves the page's
        // marker alone.
        if (edit.useBaseTemplate)
            ok = PageMarkers::applyBaseTemplate(f, *edit.useBaseTemplate) && ok;
        if (edit.inheritMetadata)
            ok = PageMarkers::applyInheritMetadata(f, *edit.inheritMetadata) && ok;
        if (edit.inheritCustomHeaderCode)
            ok = PageMarkers::applyInheritCustomHeaderCode(f, *edit.inheritCustomHeaderCode) && ok;
        if (edit.title)
            ok = PageMarkers::applyPageTitle(f, *edit.title) && ok;
        if (edit.publishExt)
            ok = PageMarkers::applyPublishingExt(f, *edit.publishExt) && ok;
    }
    if (!ok) {
        failWith(error, QStringLiteral("Page Not Saved"),
                 QStringLiteral("The page %1 in the working copy could not be changed.").arg(tile.pageLocalFileName));
        return QString();
    }
    // A copy, so that the listing's tile keeps the old names. In classic editions the inner names
    // do not follow the document, and the copy goes to repackPage unchanged.
    PageTileInfo packed = tile;
    if (target != pageName && EditionSettings::shared().responsiveMode) {
        // Inner names follow the document's name.
        const QString page = openWebsiteFolderTempPath + u'/' + tile.pageLocalFileName;
        const QString renamed = PagePackage::prepAndRenameDoc(page, PagePackage::pathWithoutExtension(target) + u'.' + type);
        packed.pageName = target;
        packed.pageLocalFileName = QFileInfo(renamed).fileName();
        if (QFileInfo(renamed).completeBaseName() != PagePackage::pathWithoutExtension(target)) {
            failWith(error, QStringLiteral("Page Not Saved"), QStringLiteral("The page cannot take the new name."));
            return QString();
        }
    }
    if (target != pageName && SiteFiles::exists(pagePackagePath(target))
        && target.compare(pageName, Qt::CaseInsensitive) != 0) {
        failWith(error, QStringLiteral("File Conflict"), QStringLiteral("A file named \"%1\" already exists.").arg(target));
        return QString();
    }
    if (!repackPage(packed, target, error))
        return QString();
    if (target != pageName && !QFile::remove(pagePackagePath(pageName)))
        qCWarning(lcSite) << "The old page document stays:" << pageName;
    return target;
}

QString SiteSession::workingStem(const PageTileInfo &tile) const
{
    if (!tile.imagePath.isEmpty()) {
        QString stem = PagePackage::pathWithoutExtension(tile.imagePath);
        if (stem.endsWith(QLatin1String("@2x")))
            stem.chop(3);
        return stem;
    }
    return openWebsiteFolderTempPath + u'/' + tile.baseName();
}

// ------------------------------------------------------------ record pages

namespace {

// Removes all blocks of every record field. One removal takes one block, so the file is read again
// after each until none is found: a field with two blocks takes three reads and two removals. The
// loop ends only on "not found" or a failure, so removeNamedBlock must answer true only when a
// block is really gone.
bool removeRecordFields(const QString &pageFile)
{
    for (const QString &field : EditionSettings::shared().recordFieldNames) {
        for (;;) {
            QString text;
            if (!PageTextFile::read(pageFile, &text))
                return false;
            bool found = false;
            PageMarkers::grabNamedBlockValue(text, field, &found);
            if (!found)
                break;
            if (!PageMarkers::removeNamedBlock(pageFile, field))
                return false;
        }
    }
    return true;
}

} // namespace

// Follows the same course as SiteSession::addPageWithMarkers, with the record's text added to each
// page file. It sets the base template marker and the title but leaves the two inherit markers as
// the template has them. The session is used for its checks and folder path only; its listing is
// not renewed.
bool RecordPages::addRecordPage(SiteSession &session, const QString &templatePackage, const QString &fileName,
                                const QString &recordText, const QString &title, SiteError *error)
{
    QString name, type;
    if (!checkNewPageName(session, fileName, &name, &type, error))
        return false;
    const QString target = session.openWebsiteFolderPath + u'/' + fileName;
    Scratch scratch;
    QString why;
    if (scratch.path.isEmpty() || !preparePage(scratch.path, templatePackage, name, type, &why))
        return failWith(error, QStringLiteral("Page Not Added"), why);
    const QStringList files = pageFilesOf(scratch.path, name, type);
    bool ok = !files.isEmpty();
    for (const QString &f : files) {
        // A template page may carry record fields of its own (empty ones in
        // the blank page): the reader takes a field's first block, so they
        // go before the new record's are added.
        ok = removeRecordFields(f) && ok;
        // Runs even if the removal before it failed, but `ok` is false then and the scratch copy
        // is thrown away, so a half-made record does not reach the SiteFolder.
        ok = PageMarkers::appendStringToFile(f, recordText) && ok;
        ok = PageMarkers::applyBaseTemplate(f, 1) && ok;
        ok = PageMarkers::applyPageTitle(f, title) && ok;
    }
    if (!ok)
        return failWith(error, QStringLiteral("Page Not Added"), QStringLiteral("The new record could not be written."));
    if (SiteFiles::exists(target) || !PagePackage::zipDoc(target, scratch.path + u'/' + name))
        return failWith(error, QStringLiteral("Page Not Added"),
                        QStringLiteral("The page document %1 could not be written.").arg(target));
    // Records are personal data: readable by their owner only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
