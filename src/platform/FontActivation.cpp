#include "platform/FontActivation.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QHash>
#include <QDateTime>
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
    QDirIterator it(folder, {"*.ttf", "*.otf", "*.ttc", "*.woff2", "*.TTF", "*.OTF", "*.TTC", "*.WOFF2"}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    // Each added file rebuilds the whole font database, so a file this process
    // has already added (the same path, size and time) is not added again when
    // the data is initialised once more (another edition, a reset).
    static QHash<QString, QStringList> added;
    for (const QString &file : std::as_const(files)) {
        const QFileInfo info(file);
        const QString key = info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size())
                          + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch());
        auto known = added.constFind(key);
        if (known == added.constEnd()) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0) {
                qCWarning(lcPlatform) << "not a usable font file:" << file;
                continue;
            }
            known = added.insert(key, QFontDatabase::applicationFontFamilies(id));
        }
        for (const QString &family : *known)
            if (!families.contains(family))
                families.append(family);
    }
    // Single-weight web font files often name their family after the weight
    // they were cut at ("Raleway Thin"); pages and text styles ask for the
    // plain family, so that name is drawn in that face.
    static const QStringList weightWords = {"Thin", "Hairline", "ExtraLight", "UltraLight", "Light",
                                            "Regular", "Book", "Medium", "SemiBold", "Bold"};
    const QStringList known = QFontDatabase::families();
    const QStringList activated = families;
    for (const QString &family : activated) {
        QString base = family;
        while (weightWords.contains(base.section(QLatin1Char(' '), -1)) && base.contains(QLatin1Char(' ')))
            base = base.section(QLatin1Char(' '), 0, -2);
        if (base == family || known.contains(base) || families.contains(base))
            continue;
        QFont::insertSubstitution(base, family);
        families.append(base);
    }
    return families;
}

QStringList FontActivation::activateBundleFonts()
{
    return activateFontsInFolder(Bundle::resourcePath() + QStringLiteral("/fonts"));
}

QStringList FontActivation::installSubstitutions(const QString &file)
{
    QStringList names;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return names;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        qCWarning(lcPlatform) << "font substitutions" << file << "are not a JSON object:" << pe.errorString();
        return names;
    }
    const QJsonObject o = doc.object();
    const QStringList known = QFontDatabase::families();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        QStringList families;
        if (it.value().isString())
            families << it.value().toString();
        for (const QJsonValue &v : it.value().toArray())
            if (v.isString())
                families << v.toString();
        // Substitutions do not chain: a target known only by its own
        // substitute (a plain family name) is replaced by that face.
        QStringList resolved;
        for (const QString &family : std::as_const(families)) {
            if (!known.contains(family))
                resolved << QFont::substitutes(family);
            resolved << family;
        }
        families = resolved;
        if (families.isEmpty())
            continue;
        QFont::insertSubstitutions(it.key(), families);
        names << it.key();
    }
    return names;
}

QStringList FontActivation::installBundleSubstitutions()
{
    return installSubstitutions(Bundle::resourcePath() + QStringLiteral("/fontSubstitutions.json"));
}
