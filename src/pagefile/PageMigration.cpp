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
    return QFileInfo(path).completeBaseName();
}

bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Entries of a folder with one of the extensions, sorted by name.
QStringList filesWithExtensions(const QString &folder, const QStringList &extensions)
{
    QStringList out;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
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
    if ((!settings.pageDocumentExtension.isEmpty() && ext == settings.pageDocumentExtension)
        || (!settings.legacyPageDocumentExtension.isEmpty() && ext == settings.legacyPageDocumentExtension))
        return QStringLiteral("html");
    return QString();
}

QString PageMigration::isThereAPageWithTheSameFileNameInWebsite(const QString &documentPath, bool, const QString &)
{
    const QString scratch = PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
    PagePackage::removePath(scratch);
    QDir().mkpath(scratch);
    if (!PagePackage::unzipDocument(documentPath, scratch))
        return QString();
    const QStringList pages = filesWithExtensions(scratch, {QStringLiteral("html"), QStringLiteral("php")});
    if (pages.isEmpty())
        return QString();
    const QString page = pages.first();
    const QString base = baseNameOf(documentPath);
    if (baseNameOf(page) == base)
        return page;
    const QString renamed =
        makeComponentFileNameConsistentWithImportFileName(documentPath, scratch + u'/' + page, base);
    return QFileInfo(renamed).fileName();
}

QString PageMigration::makeComponentFileNameConsistentWithImportFileName(const QString &documentPath,
                                                                         const QString &pageFilePath,
                                                                         const QString &baseName)
{
    const QString ext = QFileInfo(pageFilePath).suffix();
    const QString renamed = PagePackage::prepAndRenameDoc(pageFilePath, baseName + u'.' + ext);
    const QString pageFolder = PagePackage::pathWithoutExtension(renamed);
    // The document is replaced only by a complete new package.
    if (!PagePackage::zipDoc(documentPath, pageFolder))
        qCWarning(lcPageFile) << "The page document" << documentPath << "keeps its old inner names";
    return pageFolder + u'.' + ext;
}

QString PageMigration::migrateInputFileAndReturnPagePath(const QString &documentPath, bool intoSite,
                                                         const QString &siteFolder)
{
    const QString destination = intoSite ? siteFolder : PagePackage::generateUnzipPath();
    if (destination.isEmpty())
        return QString();
    const QString page = isThereAPageWithTheSameFileNameInWebsite(documentPath, intoSite, siteFolder);
    if (page.isEmpty())
        return QString();
    if (!PagePackage::unzipDocument(documentPath, destination))
        return QString();
    if (intoSite)
        return siteFolder + u'/' + page;
    QString result = destination + u'/' + page;
    const QString base = baseNameOf(documentPath);
    if (baseNameOf(page) != base)
        result = makeComponentFileNameConsistentWithImportFileName(documentPath, result, base);
    return result;
}

QString PageMigration::migrateInputFileAndReturnImagePath(const QString &documentPath, const QString &siteFolder)
{
    const QString page = migrateInputFileAndReturnPagePath(documentPath, true, siteFolder);
    if (page.isEmpty())
        return QString();
    return siteFolder + u'/' + baseNameOf(page) + QStringLiteral("@2x.png");
}

QString PageMigration::migrateWebsitePage(const QString &documentPath, const QString &folder)
{
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString parent = QFileInfo(target).absolutePath();
    const QString base = baseNameOf(documentPath);

    if (EditionSettings::shared().responsiveMode) {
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
        return pathExists(stem + u'.' + ext) || pathExists(stem + QStringLiteral(".png"))
            || pathExists(stem + QStringLiteral("@2x.png")) || (stem != target && pathExists(stem));
    };
    QString name = base;
    for (int n = 4; taken(name); ++n)
        name = base + QString::number(n);

    const QStringList pages = filesWithExtensions(target, {ext});
    if (pages.isEmpty()) {
        qCWarning(lcPageFile) << "The page document holds no page file:" << documentPath;
        return QString();
    }
    const QString stem = parent + u'/' + name;
    const QString inner = baseNameOf(pages.first());
    PagePackage::movePath(target + u'/' + pages.first(), stem + u'.' + ext);
    PagePackage::movePath(target + u'/' + inner + QStringLiteral(".png"), stem + QStringLiteral(".png"));
    PagePackage::movePath(target + u'/' + inner + QStringLiteral("@2x.png"), stem + QStringLiteral("@2x.png"));
    if (stem != target)
        PagePackage::movePath(target, stem);
    const QString large = stem + QStringLiteral("@2x.png");
    return QFileInfo::exists(large) ? large : stem + QStringLiteral(".png");
}
