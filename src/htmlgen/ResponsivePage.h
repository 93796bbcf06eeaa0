#pragma once
// The published page of the responsive editions: sections and top-level
// blocks stacked by originY into a Bootstrap 3 page or a table-based HTML
// e-mail; the page's part files (PageParts) for site regeneration, and the
// merge of the site's shared header and footer parts.
#include <QString>
#include <QStringList>

class GeneratorRun;

class ResponsivePage
{
public:
    // Builds the responsive or e-mail page from the run's fragments.
    static QString assemble(GeneratorRun &run);

    // The three media queries that clear Bootstrap columns at each size.
    static QString columnClearingBlock();

    // The part texts of a page, in the order they are written and merged.
    struct Parts
    {
        QString javaScript, header, body, font, customHeaderCode;
    };
    // The part file names of `pageName`: "<page>/<page>_javascript.txt" ...
    static QStringList partFileNames(const QString &pageName);
    // Writes the parts into <siteFolder>/<pageName>/, each only when its
    // contents differ from the file (ASCII when the text allows, else
    // UTF-16), each through a temporary file. Answers the files written.
    static QStringList writePageParts(const QString &siteFolder, const QString &pageName, const Parts &parts);
    // Puts the shared header's parts before and the shared footer's after
    // the page's own (fonts, codes and scripts of both before); unreadable
    // or missing parts are left out. Nothing is merged into the shared pages.
    static Parts mergeSharedParts(const QString &siteFolder, const QString &pageName, const Parts &own);
};
