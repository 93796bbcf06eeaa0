/*
 * Works out which resource files an edition needs and which of them a folder lacks.
 * requiredPaths() starts from a fixed list, then adds paths taken from the edition's table row,
 * from the edition sets and from its display name. missingPaths() looks for each of these under
 * the given folder. Only presence is tested; no file is opened.
 */
#include "edition/ResourceManifest.h"
#include "edition/EditionTables.h"
#include <QFileInfo>

namespace ResourceManifest {

QStringList requiredPaths(int edition)
{
    const EditionTables::EditionRow &row = EditionTables::row(edition);
    QStringList paths = {
        // Written beside pages that link the libraries locally.
        QStringLiteral("jquery-2.2.2.min.js"), QStringLiteral("bootstrap.min.js"), QStringLiteral("bootstrap.min.css"),
        // The icon font of the style sheet, beside offline copies of pages.
        QStringLiteral("glyphicons-halflings-regular.woff2"), QStringLiteral("glyphicons-halflings-regular.woff"),
        QStringLiteral("THIRD_PARTY_NOTICES.md"), QStringLiteral("fontSubstitutions.json"),
        QStringLiteral("strings/GraphicClassNames.json"), QStringLiteral("strings/UndoStrings.json"),
        QStringLiteral("strings/SKTError.json"),
        // The default text styles' faces.
        QStringLiteral("fonts/poiret-one-latin-400-normal.woff2"), QStringLiteral("fonts/actor-latin-400-normal.woff2"),
        QStringLiteral("fonts/Cabin-Regular.otf"), QStringLiteral("fonts/mate-sc-latin-400-normal.woff2"),
        QStringLiteral("fonts/raleway-latin-100-normal.woff2"),
        QStringLiteral("image_masks/circle4.png"),
    };
    for (const char *image : {"clearicon", "arrow_up", "arrow_down", "checkIcon", "clearGrid", "longClearGrid",
                              "videoBackground", "pdf_icon", "portfolio"}) {
        paths << QStringLiteral("images/%1.png").arg(QLatin1String(image))
              << QStringLiteral("images/%1@2x.png").arg(QLatin1String(image));
    }
    // The pointer is tested before its first character, so null and empty text both add nothing.
    // Without this, an empty name would demand "images/.png".
    if (row.editionLogoImage && *row.editionLogoImage)
        paths << QStringLiteral("images/%1.png").arg(QString::fromUtf8(row.editionLogoImage));
    if (row.userGuideFileName && *row.userGuideFileName)
        paths << QString::fromUtf8(row.userGuideFileName);
    // Every path in this block begins with the template folder, so an edition without one skips
    // the edition sets below as well.
    if (row.templateFolderName && *row.templateFolderName) {
        const QString tf = QString::fromUtf8(row.templateFolderName);
        // What the page export to a folder copies beside the page.
        for (const char *file : {"jquery-1.7.2.min.js", "jquery.mobile-1.4.2.min.js", "jquery.mobile-1.4.2.min.css",
                                 "popup-image-scaling.js", "test/testemail.html"})
            paths << tf + QLatin1Char('/') + QLatin1String(file);
        // The pages a new site, a blank page or the add-page commands start from.
        const QString ext = QString::fromUtf8(row.pageDocumentExtension);
        paths << tf + QStringLiteral("/blank/Blank.") + ext;
        for (const char *name : {row.starterDocumentName, row.sampleDocumentName})
            if (name && *name)
                paths << tf + QLatin1Char('/') + QString::fromUtf8(name);
        // The set checks are separate ifs, not a chain, because an edition can be in several: E00
        // is listed here and again for forms/Blank.drovikforms.
        if (EditionTables::editionInSet(edition, "E00"))
            paths << tf + QStringLiteral("/index.varudid");
        if (EditionTables::editionInSet(edition, "E21"))
            paths << tf + QStringLiteral("/blank/3.pressvane") << tf + QStringLiteral("/blank/4.pressvane");
        if (EditionTables::editionInSet(edition, "E25"))
            paths << tf + QStringLiteral("/blank/1.kdv") << tf + QStringLiteral("/blank/2.kdv") << tf + QStringLiteral("/blank/3.kdv");
        if (EditionTables::editionInSet(edition, "E01-E05, E29"))
            paths << tf + QStringLiteral("/headerAndFooters/website_shared_header.qmt")
                  << tf + QStringLiteral("/headerAndFooters/website_shared_footer.qmt");
        if (EditionTables::editionInSet(edition, "E00, E01, E04"))
            paths << tf + QStringLiteral("/forms/Blank.drovikforms");
        if (EditionTables::editionInSet(edition, "E16, E30, E31"))
            paths << tf + QStringLiteral("/blank/Blank.drovikforms");
    }
    // A null name becomes an empty string and matches neither product. The comparisons are exact,
    // so changing a display name in the table without changing it here silently drops these files
    // from the list.
    const QString name = row.displayName ? QString::fromUtf8(row.displayName) : QString();
    if (name == QLatin1String("Thrisk"))
        paths << QStringLiteral("buttonWidget.js") << QStringLiteral("sampleProductFile.txt")
              << QStringLiteral("bundledDatabase/db1.sqlite");
    if (name == QLatin1String("Pelorin Label Maker"))
        paths << QStringLiteral("labels.csv");
    // Makes the order independent of the steps above.
    paths.sort();
    // Needed because table names may repeat a path, for example when the starter and the sample
    // document are the same; a missing file would otherwise be reported twice.
    paths.removeDuplicates();
    return paths;
}

QStringList missingPaths(const QString &resourceFolder, int edition)
{
    // Collects the relative paths in sorted order. A directory of the right name still counts as
    // missing, and an empty resourceFolder makes the search start at the file system's root.
    QStringList missing;
    for (const QString &path : requiredPaths(edition))
        if (!QFileInfo(resourceFolder + QLatin1Char('/') + path).isFile())
            missing << path;
    return missing;
}

} // namespace ResourceManifest
