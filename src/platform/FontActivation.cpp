#include "platform/FontActivation.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

QStringList FontActivation::activateFontsInFolder(const QString &folder)
{
    QStringList families;
    if (!QFileInfo(folder).isDir())
        return families;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcPlatform) << "fonts need a GUI application object; not activating" << folder;
        return families;
    }
    QStringList files;
    QDirIterator it(folder, {"*.ttf", "*.otf", "*.ttc", "*.TTF", "*.OTF", "*.TTC"}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    for (const QString &file : std::as_const(files)) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0) {
            qCWarning(lcPlatform) << "not a usable font file:" << file;
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families.append(family);
    }
    return families;
}

QStringList FontActivation::activateBundleFonts()
{
    return activateFontsInFolder(Bundle::resourcePath() + QStringLiteral("/fonts"));
}
