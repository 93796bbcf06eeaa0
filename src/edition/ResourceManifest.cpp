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
    if (row.editionLogoImage && *row.editionLogoImage)
        paths << QStringLiteral("images/%1.png").arg(QString::fromUtf8(row.editionLogoImage));
    if (row.templateFolderName && *row.templateFolderName) {
        const QString tf = QString::fromUtf8(row.templateFolderName);
        // What the page export to a folder copies beside the page.
        for (const char *file : {"jquery-1.7.2.min.js", "jquery.mobile-1.4.2.min.js", "jquery.mobile-1.4.2.min.css",
                                 "popup-image-scaling.js", "test/testemail.html"})
            paths << tf + QLatin1Char('/') + QLatin1String(file);
    }
    const QString name = row.displayName ? QString::fromUtf8(row.displayName) : QString();
    if (name == QLatin1String("Thrisk"))
        paths << QStringLiteral("buttonWidget.js") << QStringLiteral("sampleProductFile.txt")
              << QStringLiteral("bundledDatabase/db1.sqlite");
    if (name == QLatin1String("Pelorin Label Maker"))
        paths << QStringLiteral("labels.csv");
    paths.sort();
    paths.removeDuplicates();
    return paths;
}

QStringList missingPaths(const QString &resourceFolder, int edition)
{
    QStringList missing;
    for (const QString &path : requiredPaths(edition))
        if (!QFileInfo(resourceFolder + QLatin1Char('/') + path).isFile())
            missing << path;
    return missing;
}

} // namespace ResourceManifest
