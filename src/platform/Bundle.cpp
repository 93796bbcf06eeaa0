/*
 * Holds the program's display name and resource folder for the whole run and derives the
 * identifier and resource paths from them. Both values live in function statics that every getter
 * and setter reaches through a reference. The name decides the identifier, so an edition has to be
 * chosen before identifier() is used for anything lasting. The resource folder is searched for
 * once, and the first answer is kept.
 */
#include "platform/Bundle.h"
#include "ZibBuildPaths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString &Bundle::displayNameRef()
{
    static QString name = QString::fromLatin1(kDefaultDisplayName);
    return name;
}

QString &Bundle::resourcePathRef()
{
    static QString path;
    return path;
}

void Bundle::chooseEdition(const QString &chosen, const QString &executable, const QStringList &editionNames)
{
    QString name = chosen;
    if (name.isEmpty()) {
        // The folder is cut off and the rest must equal an edition name exactly, letter case
        // included.
        const QString exe = QFileInfo(executable).fileName();
        name = editionNames.contains(exe) ? exe : QString::fromLatin1(kDefaultDisplayName);
    }
    displayNameRef() = name;
}

QString Bundle::displayName() { return displayNameRef(); }

void Bundle::setDisplayName(const QString &name) { displayNameRef() = name; }

QString Bundle::identifier()
{
    // Only ASCII letters and digits; a loop, as a pattern would be compiled
    // at every start for it.
    QString stem;
    // "Zib 2 Pro" gives "org.zib.zib2pro"; a name with no such character at all gives
    // "org.zib.app".
    for (const QChar c : displayNameRef().toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            stem.append(c);
    if (stem.isEmpty())
        stem = QStringLiteral("app");
    return QStringLiteral("org.zib.") + stem;
}

QString Bundle::version() { return QStringLiteral(ZIB_VERSION); }

QString Bundle::resourcePath()
{
    QString &p = resourcePathRef();
    if (!p.isEmpty())
        return p;
    const QString env = qEnvironmentVariable("ZIB_RESOURCES");
    if (!env.isEmpty() && QFileInfo(env).isDir())
        return p = QDir(env).absolutePath();
    // applicationDirPath() needs the application object, so the folders beside the executable are
    // tried only when it exists.
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        for (const QString &rel : {QStringLiteral("resources"), QStringLiteral("../share/zib/resources")}) {
            const QString c = QDir(exeDir).absoluteFilePath(rel);
            if (QFileInfo(c).isDir())
                return p = QDir(c).absolutePath();
        }
    }
    return p = QStringLiteral(ZIB_SOURCE_RESOURCES);
}

void Bundle::setResourcePath(const QString &path) { resourcePathRef() = path; }

QString Bundle::pathForResource(const QString &name, const QString &type, const QString &subdirectory)
{
    // Two dots in a row are refused anywhere in the name: "a..b" finds nothing, just as "../a"
    // does.
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return {};
    QString file = name;
    if (!type.isEmpty())
        file += QLatin1Char('.') + type;
    QDir dir(resourcePath());
    if (!subdirectory.isEmpty())
        dir = QDir(dir.absoluteFilePath(subdirectory));
    const QString path = dir.absoluteFilePath(file);
    return QFileInfo::exists(path) ? path : QString();
}
