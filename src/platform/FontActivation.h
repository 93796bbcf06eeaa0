#pragma once
#include <QString>
#include <QStringList>

// Makes font files available to this process only (not to other programs).
class FontActivation
{
public:
    // Activates every .ttf/.otf/.ttc file of `folder` and its subfolders, in
    // name order; returns the family names that became available (each once).
    // A missing folder or a file that is no font activates nothing.
    static QStringList activateFontsInFolder(const QString &folder);
    // The application's own fonts: the folder "fonts" of the resource folder.
    static QStringList activateBundleFonts();
};
