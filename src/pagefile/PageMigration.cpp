/*
 * Brings zipped page documents into a site, received-pages or work folder and names the page after
 * the document. The import calls first unpack into one fixed scratch folder to learn the page
 * name. If that name already fits, the document is unpacked again straight to its destination;
 * otherwise the renamed scratch copy is moved there. The scratch folder is emptied at each name
 * test, so its copy has to be moved out before the next one. migrateWebsitePage does without the
 * scratch folder and numbers names that are taken.
 */
#include "pagefile/PageMigration.h"
#include "pagefile/PagePackage.h"
#include "edition/EditionSettings.h"
#include "platform/Logging.h"
#include "model/FormPage.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString baseNameOf(const QString &path)
{
    // Only the last extension goes: "home.v2.html" gives "home.v2".
    return QFileInfo(path).completeBaseName();
}

bool pathExists(const QString &path)
{
    // exists() follows links, so a link whose target is gone needs the second test to count as
    // present.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Entries of a folder with one of the extensions, sorted by name.
QStringList filesWithExtensions(const QString &folder, const QStringList &extensions)
{
    QStringList out;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The suffix test is case-sensitive: "html" does not match "page.HTML".
    for (const QString &entry : entries)
        if (extensions.contains(QFileInfo(entry).suffix()))
            out.append(entry);
    return out;
}

} // namespace

QString PageMigration::pageFileExtensionForDocument(const QString &documentPath)
{
    const QString ext = QFileInfo(documentPath).suffix();
    const EditionSettings &settings = EditionSettings::shared();
    if (FormPage::isFormDocument(documentPath))
        return FormPage::kPageFileExtension;
    // An unset extension is skipped; otherwise a document without a suffix would equal it and pass
    // as html.
    if ((!settings.pageDocumentExtension.isEmpty() && ext == settings.pageDocumentExtension)
        || (!settings.legacyPageDocumentExtension.isEmpty() && ext == settings.legacyPageDocumentExtension))
        return QStringLiteral("html");
    return QString();
}

namespace {

QString scratchFolderPath()
{
    return PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
}

// The page name test: the document unpacked into the scratch folder, and
// its page there given the document's base name. Only the unpacked copy is
// renamed: the document keeps its bytes until the user saves the page.
QString pageNameInScratch(const QString &documentPath, bool *renamed, QString *unpackError = nullptr)
{
    *renamed = false;
    const QString scratch = scratchFolderPath();
    // Leftovers of an earlier document would be listed among this one's pages below.
    PagePackage::removePath(scratch);
    QDir().mkpath(scratch);
    if (PagePackage::unzipDocumentCount(documentPath, scratch, unpackError) < 0)
        return QString();
    const QStringList pages = filesWithExtensions(scratch, {QStringLiteral("html"), QStringLiteral("php")});
    if (pages.isEmpty())
        return QString();
    const QString page = pages.first();
    const QString base = baseNameOf(documentPath);
    if (baseNameOf(page) == base)
        return page;
    *renamed = true;
    // The name is read back from the renamed path because it can differ from the base: if "home"
    // is taken in the scratch folder, the page becomes "home2".
    return QFileInfo(PageMigration::makeComponentFileNameConsistentWithImportFileName(scratch + u'/' + page, base))
        .fileName();
}

// Moves what `from` holds into `to` as unpacking over it would: files
// replace files of the same name, folders are merged.
bool moveEntriesInto(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    bool all = true;
    const QStringList entries =
        QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QString source = from + u'/' + entry;
        const QString target = to + u'/' + entry;
        const QFileInfo s(source);
        const QFileInfo t(target);
        // Only two real folders are merged. A link to a folder is replaced as one entry, so
        // nothing is written through it.
        if (s.isDir() && !s.isSymLink() && t.isDir() && !t.isSymLink()) {
            // The call stands before `&& all` so that an earlier failure does not keep the rest
            // from being moved.
            all = moveEntriesInto(source, target) && all;
            continue;
        }
        // movePath refuses a target that exists, so the old entry has to go first.
        if (pathExists(target))
            PagePackage::removePath(target);
        all = PagePackage::movePath(source, target) && all;
    }
    return all;
}

} // namespace

// Looks at the document alone and refills the scratch folder, so a copy left there by an earlier
// call is gone.
QString PageMigration::isThereAPageWithTheSameFileNameInWebsite(const QString &documentPath, bool, const QString &)
{
    bool renamed = false;
    return pageNameInScratch(documentPath, &renamed);
}

QString PageMigration::makeComponentFileNameConsistentWithImportFileName(const QString &pageFilePath,
                                                                         const QString &baseName)
{
    const QString ext = QFileInfo(pageFilePath).suffix();
    // prepAndRenameDoc cuts the last extension from the name it is given. With one added here,
    // "home.v2" goes in as "home.v2.html" and is cut back to "home.v2", not to "home".
    const QString renamed = PagePackage::prepAndRenameDoc(pageFilePath, baseName + u'.' + ext);
    return PagePackage::pathWithoutExtension(renamed) + u'.' + ext;
}

QString PageMigration::migrateInputFileAndReturnPagePath(const QString &documentPath, bool intoSite,
                                                         const QString &siteFolder, bool *renamedOut,
                                                         QString *unpackError)
{
    if (renamedOut)
        *renamedOut = false;
    // generateUnzipPath makes the folder on disk and answers an empty string when it cannot.
    const QString destination = intoSite ? siteFolder : PagePackage::generateUnzipPath();
    if (destination.isEmpty())
        return QString();
    bool renamed = false;
    const QString page = pageNameInScratch(documentPath, &renamed, unpackError);
    if (page.isEmpty())
        return QString();
    if (!renamed) {
        if (PagePackage::unzipDocumentCount(documentPath, destination, unpackError) < 0)
            return QString();
    } else {
        // The renamed copy goes where the document would have been unpacked,
        // every entry with it, known or not.
        if (!moveEntriesInto(scratchFolderPath(), destination))
            qCWarning(lcPageFile) << "Not every file of" << documentPath << "reached" << destination;
        if (renamedOut)
            *renamedOut = true;
    }
    return destination + u'/' + page;
}

QString PageMigration::migrateInputFileAndReturnImagePath(const QString &documentPath, const QString &siteFolder,
                                                         bool *renamed, QString *unpackError)
{
    const QString page = migrateInputFileAndReturnPagePath(documentPath, true, siteFolder, renamed, unpackError);
    if (page.isEmpty())
        return QString();
    // The path is built from the page name, without a look at whether the picture exists.
    return siteFolder + u'/' + baseNameOf(page) + QStringLiteral("@2x.png");
}

QString PageMigration::migrateWebsitePage(const QString &documentPath, const QString &folder)
{
    // Cleaning drops a trailing slash, without which absolutePath() below would answer the folder
    // itself instead of its parent.
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString parent = QFileInfo(target).absolutePath();
    const QString base = baseNameOf(documentPath);

    if (EditionSettings::shared().responsiveMode) {
        // A responsive document is packed with its page folder's name in the entries, so it
        // unpacks beside that folder, not inside it.
        if (!PagePackage::unzipDocument(documentPath, parent))
            return QString();
        return QStringLiteral("%1/%2@2x.png").arg(parent, base);
    }

    const QString ext = pageFileExtensionForDocument(documentPath);
    if (ext.isEmpty()) {
        qCWarning(lcPageFile) << "Not a page document:" << documentPath;
        return QString();
    }
    if (!PagePackage::unzipDocument(documentPath, target))
        return QString();

    // A page of the same name beside it keeps its files: this one is
    // numbered from 4 on. Every name the page will take must be free.
    auto taken = [&](const QString &name) {
        const QString stem = parent + u'/' + name;
        // The folder just unpacked may already bear the wanted name; it is this page's own and
        // must not count as taken.
        return pathExists(stem + u'.' + ext) || pathExists(stem + QStringLiteral(".png"))
            || pathExists(stem + QStringLiteral("@2x.png")) || (stem != target && pathExists(stem));
    };
    QString name = base;
    // With "home" taken the loop tries "home4", then "home5".
    for (int n = 4; taken(name); ++n)
        name = base + QString::number(n);

    const QStringList pages = filesWithExtensions(target, {ext});
    if (pages.isEmpty()) {
        qCWarning(lcPageFile) << "The page document holds no page file:" << documentPath;
        return QString();
    }
    const QString stem = parent + u'/' + name;
    const QString inner = baseNameOf(pages.first());
    // The page and its pictures leave the folder before it is renamed, since their source paths
    // run through `target`. A missing picture is simply not moved.
    PagePackage::movePath(target + u'/' + pages.first(), stem + u'.' + ext);
    PagePackage::movePath(target + u'/' + inner + QStringLiteral(".png"), stem + QStringLiteral(".png"));
    PagePackage::movePath(target + u'/' + inner + QStringLiteral("@2x.png"), stem + QStringLiteral("@2x.png"));
    // prepTempDocPath passes a folder that still carries the document's extension; this step gives
    // it the page's bare name.
    if (stem != target)
        PagePackage::movePath(target, stem);
    const QString large = stem + QStringLiteral("@2x.png");
    return QFileInfo::exists(large) ? large : stem + QStringLiteral(".png");
}
