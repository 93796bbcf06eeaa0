/*
 * Turns the edition's template packages into records the chooser can show. prepare loads the
 * categories, has refreshWorkingCopy copy the resource folder and unpack each package into a
 * folder beside it, then has populateTemplateIcons match those folders back to their packages by
 * base name. The two passes share no data but the files on disk, so the copy must exist before the
 * records are read. Apart from that, whole theme sites are opened through a temporary folder, and
 * plain arithmetic places the icons in the grid.
 */
#include "app/TemplateLibrary.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "pagefile/PageMigration.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Bundle.h"
#include "site/SiteSession.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace TemplateLibrary {

namespace {

QStringList sortedEntries(const QString &folder, QDir::Filters filters)
{
    QStringList names = QDir(folder).entryList(filters | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    QCollator collator;
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

// Gives the path only when the folder holds exactly one .html or .php file; with none, or with two
// or more, the result is empty and the caller skips the folder. The endings are compared
// case-sensitively.
QString pageFileIn(const QString &folder)
{
    QStringList pages;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::NoSymLinks))
        if (name.endsWith(QLatin1String(".html")) || name.endsWith(QLatin1String(".php")))
            pages << name;
    return pages.size() == 1 ? folder + u'/' + pages.first() : QString();
}

} // namespace

QString resourceTemplateFolder()
{
    return Bundle::resourcePath() + u'/' + EditionSettings::shared().templateFolderName;
}

QString workingCopyPath()
{
    return PagePackage::tempWorkFolder() + u'/' + EditionSettings::shared().templateFolderName;
}

QStringList pageDocumentsIn(const QString &folder)
{
    QStringList pages;
    for (const QString &name : sortedEntries(folder, QDir::Files))
        if (SiteSession::isPageDocumentName(name))
            pages << name;
    return pages;
}

void refreshWorkingCopy(const QList<TemplateCategory> &categories)
{
    const QString copy = workingCopyPath();
    const QString resources = resourceTemplateFolder();
    if (EditionSettings::shared().templateFolderName.isEmpty())
        return; // never replace the TempWorkFolder itself
    // Removed first so that files from an earlier copy cannot survive beside the new ones.
    PagePackage::removePath(copy);
    if (!QDir().mkpath(copy) || !PreviewStaging::copyFolderContents(resources, copy))
        return;
    const bool responsive = EditionSettings::shared().responsiveMode;
    for (const TemplateCategory &category : categories) {
        const QString key = category.categoryFolderName;
        if (key == QLatin1String("all"))
            continue;
        // The names come from the resources while the paths below point into the copy, so the
        // resources are only read. The folder drops just the last extension: "a.b.ext" unpacks
        // into "a.b".
        for (const QString &name : pageDocumentsIn(resources + u'/' + key)) {
            const QString package = copy + u'/' + key + u'/' + name;
            const QString folder = copy + u'/' + key + u'/' + QFileInfo(name).completeBaseName();
            // Outside responsive mode a folder of the same name that came along with the resources
            // is cleared before unpacking; in responsive mode it is left in place.
            if (!responsive)
                PagePackage::removePath(folder);
            PagePackage::unzipDocument(package, folder);
        }
    }
}

QList<TemplateRecord> populateTemplateIcons(const QList<TemplateCategory> &categories, QStringList *pageNames)
{
    QList<TemplateRecord> records;
    const int width = EditionSettings::shared().templateThumbnailWidth;
    for (const TemplateCategory &category : categories) {
        const QString key = category.categoryFolderName;
        if (key == QLatin1String("all"))
            continue;
        const QString folder = workingCopyPath() + u'/' + key;
        const QStringList pages = pageDocumentsIn(folder);
        for (const QString &entry : sortedEntries(folder, QDir::Dirs)) {
            const QString pageFile = pageFileIn(folder + u'/' + entry);
            if (pageFile.isEmpty())
                continue;
            // The package this folder was unpacked from: the same base name.
            QString package;
            // The first package in listing order wins when two differ only in extension. A folder
            // that matches none gets no record.
            for (const QString &p : pages)
                if (QFileInfo(p).completeBaseName() == entry) {
                    package = p;
                    break;
                }
            if (package.isEmpty())
                continue;
            TemplateRecord record{package, key, {}};
            QImage thumbnail(PagePackage::pathWithoutExtension(pageFile) + QStringLiteral("@2x.png"));
            thumbnail.setDevicePixelRatio(1); // shown at its pixel size
            if (!thumbnail.isNull() && width > 0)
                record.image = thumbnail.scaled(DataCentre::returnNewSize(thumbnail.size(), width),
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            records.append(record);
        }
        // Every page document is named here, even one that yielded no record, so positions in this
        // list do not match positions in the records.
        if (pageNames)
            *pageNames << pages;
    }
    return records;
}

TemplatePreparation prepare(const QString &editionName, bool haveWorkingCopy)
{
    TemplatePreparation p;
    p.categories = TemplateCategories::prepTemplateCategories(editionName);
    if (!haveWorkingCopy) {
        refreshWorkingCopy(p.categories.categories);
        ++p.workingCopiesMade;
    }
    // The names are appended to the list, which is why it is cleared before the second try below;
    // otherwise names from the first pass would stand twice.
    p.records = populateTemplateIcons(p.categories.categories, &p.pageNameArray);
    if (p.records.isEmpty()) {
        // One more try from a fresh copy; an edition without templates then
        // shows an empty grid.
        p.pageNameArray.clear();
        refreshWorkingCopy(p.categories.categories);
        ++p.workingCopiesMade;
        p.records = populateTemplateIcons(p.categories.categories, &p.pageNameArray);
    }
    return p;
}

QString websiteLevelFolder()
{
    return Bundle::resourcePath() + QStringLiteral("/templates/websiteLevel");
}

TemplateWebsite openTemplateSite(const QString &folder)
{
    const QString name = QFileInfo(folder).fileName();
    const QString temp = PagePackage::receivedPagesFolder() + QStringLiteral("/tempTemplates");
    // All sites share this one folder, so opening a site discards the pages unpacked for the one
    // before. The images already returned are held in memory and stay valid.
    PagePackage::removePath(temp);
    QDir().mkpath(temp + u'/' + name);

    TemplateWebsite site;
    site.websiteFolder = name;
    const SiteSession::SiteDescription description = SiteSession::readSiteDescription(folder);
    site.websiteTitle = description.title;
    site.websiteDescription = description.description;
    for (const QString &page : QDir(folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted)) {
        if (!SiteSession::isPageDocumentName(page))
            continue;
        // The call returns the path of the page's thumbnail. One that does not load is left out,
        // so there can be fewer icons than pages.
        const QString thumbnail = PageMigration::migrateWebsitePage(
            folder + u'/' + page, temp + u'/' + name + u'/' + QFileInfo(page).completeBaseName());
        QImage image(thumbnail);
        image.setDevicePixelRatio(1);
        if (!image.isNull())
            site.pageIconArray.append(image);
    }
    return site;
}

QStringList templateSiteFolders()
{
    // A theme whose pages the edition does not open would make a site it
    // cannot show.
    QStringList folders;
    for (const QString &entry : sortedEntries(websiteLevelFolder(), QDir::Dirs))
        if (!SiteSession::grabPathOfFirstFile(websiteLevelFolder() + u'/' + entry).isEmpty())
            folders << websiteLevelFolder() + u'/' + entry;
    return folders;
}

QList<TemplateWebsite> listTemplateSites()
{
    QList<TemplateWebsite> sites;
    for (const QString &folder : templateSiteFolders())
        sites.append(openTemplateSite(folder));
    return sites;
}

Grid gridLayout(int count, QSize icon, int columns)
{
    const int w = count > 0 ? icon.width() : 200;
    const int h = count > 0 ? icon.height() : 200;
    columns = std::max(1, columns);
    // Rounds up: 7 icons in 3 columns give (7 + 2) / 3 = 3 rows, and no icons give 0 rows and a
    // height of 0.
    const int rows = (count + columns - 1) / columns;
    Grid grid;
    // With 7 icons of 100 by 150 in 3 columns the size is 390 by 660. Icon 4 falls in column 1 of
    // row 1, at x = 30 + 125 = 155 and y = 30 + 215 = 245.
    grid.size = QSize(columns * (w + 25) + 15, (h + 70) * rows);
    for (int k = 0; k < count; ++k)
        grid.frames.append(QRect(30 + (k % columns) * (w + 25), 30 + (k / columns) * (h + 65), w, h));
    return grid;
}

int gridColumns(int width, QSize icon)
{
    const int w = icon.isEmpty() ? 200 : icon.width();
    // Solves the width formula of gridLayout for the columns, so both must keep the same 25 and
    // 15. For icons 200 wide, 914 gives 3 columns and 915 gives 4.
    return std::max(3, (width - 15) / (w + 25));
}

} // namespace TemplateLibrary
