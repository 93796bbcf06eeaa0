#pragma once
// The edition's templates, prepared for the chooser: a working copy of the
// template folder in the TempWorkFolder with every template unpacked, and
// one record per template (file name, category, thumbnail). No widgets:
// the preparation runs on a worker thread.
#include "app/TemplateCategories.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

struct TemplateRecord
{
    QString fileName;       // page document inside its category folder
    QString categoryFolder; // category key
    QImage image;           // thumbnail scaled to the edition's width
};

struct TemplatePreparation
{
    TemplateCategoryList categories;
    QList<TemplateRecord> records;
    QStringList pageNameArray;
    int workingCopiesMade = 0;
};

// A complete site offered as a starting point ("templates/websiteLevel").
struct TemplateWebsite
{
    QString websiteFolder;
    QString websiteTitle;
    QString websiteDescription;
    QList<QImage> pageIconArray;
};

namespace TemplateLibrary {

// resources/<templateFolderName> and its working copy in the TempWorkFolder.
QString resourceTemplateFolder();
QString workingCopyPath();

// The categories, then (when `haveWorkingCopy` is false) a new working copy,
// then the records. A preparation that finds no template makes the working
// copy once more and then gives up with no records.
TemplatePreparation prepare(const QString &editionName, bool haveWorkingCopy);

// Replaces the working copy and unpacks every template of `categories`.
void refreshWorkingCopy(const QList<TemplateCategory> &categories);
// One record per unpacked folder holding exactly one page file, paired with
// the page document of the same base name.
QList<TemplateRecord> populateTemplateIcons(const QList<TemplateCategory> &categories, QStringList *pageNames);

// The page documents of a folder, sorted as the chooser lists them.
QStringList pageDocumentsIn(const QString &folder);

// A theme folder: its "site.zoza" title and description and one thumbnail
// per page (unpacked below the received-pages folder's "tempTemplates").
TemplateWebsite openTemplateSite(const QString &folder);
QString websiteLevelFolder();
// The theme folders whose pages the edition opens, in listing order.
QStringList templateSiteFolders();
QList<TemplateWebsite> listTemplateSites();

// The chooser's icon grid: three columns of icons `icon` large.
struct Grid
{
    QSize size;
    QList<QRect> frames;
};
// Icons in rows of `columns` (three unless the room takes more).
Grid gridLayout(int count, QSize icon, int columns = 3);
// How many columns of icons fit a grid view `width` wide; never fewer than three.
int gridColumns(int width, QSize icon);

} // namespace TemplateLibrary
