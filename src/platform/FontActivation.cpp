#include "platform/FontActivation.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/CacheFiles.h"
#include "platform/Logging.h"
#include <QDir>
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

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// A WOFF2 file is unpacked (Brotli and the glyph transform) every time a face
// is opened from it, and activating one opens it; that made activation the
// longest step of start-up. The unpacked font that FreeType reads is kept in
// the user cache folder and activated in the file's place.
bool isWebFont2(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(4) == "wOF2";
}

// The font as FreeType unpacks it: an sfnt (TrueType, OpenType or a collection).
QByteArray unpackWebFont(const QString &file)
{
    QByteArray bytes;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return bytes;
    FT_Face face = nullptr;
    if (FT_New_Face(library, QFile::encodeName(file).constData(), 0, &face) == 0) {
        // Once unpacked, FreeType reads the face from the sfnt in memory.
        const FT_Stream stream = face->stream;
        if (stream && stream->base && stream->size > 12)
            bytes = QByteArray(reinterpret_cast<const char *>(stream->base), qsizetype(stream->size));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    static const QList<QByteArray> sfntTags = {QByteArray("\0\1\0\0", 4), "OTTO", "true", "ttcf"};
    if (!sfntTags.contains(bytes.left(4)))
        bytes.clear();
    return bytes;
}

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Whether every table the font's directories list lies inside the file: a
// copy cut short (a crash while it was written) is not used.
bool wholeSfnt(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    auto read = [&f](qint64 at, qint64 length) { return f.seek(at) ? f.read(length) : QByteArray(); };
    QList<qint64> directories{0};
    const QByteArray head = read(0, 12);
    if (head.size() < 12)
        return false;
    if (head.startsWith("ttcf")) {
        const quint32 fonts = bigEndian32(head, 8);
        const QByteArray offsets = read(12, qint64(fonts) * 4);
        if (fonts == 0 || fonts > 256 || offsets.size() != qsizetype(fonts) * 4)
            return false;
        directories.clear();
        for (quint32 i = 0; i < fonts; ++i)
            directories.append(bigEndian32(offsets, i * 4));
    }
    for (const qint64 at : std::as_const(directories)) {
        const QByteArray offsetTable = read(at, 12);
        if (offsetTable.size() != 12)
            return false;
        const int tables = (uchar(offsetTable[4]) << 8) | uchar(offsetTable[5]);
        const QByteArray records = read(at + 12, qint64(tables) * 16);
        if (tables == 0 || records.size() != tables * 16)
            return false;
        for (int i = 0; i < tables; ++i)
            if (qint64(bigEndian32(records, i * 16 + 8)) + bigEndian32(records, i * 16 + 12) > size)
                return false;
    }
    return true;
}

} // namespace

QString FontActivation::activationFile(const QString &file)
{
    if (!file.endsWith(QLatin1String(".woff2"), Qt::CaseInsensitive) || !isWebFont2(file))
        return file;
    const QString kept = CacheFiles::pathFor(QStringLiteral("unpacked-fonts"), QFileInfo(file), {}, QStringLiteral(".ttf"));
    if (kept.isEmpty())
        return file;
    if (wholeSfnt(kept))
        return kept;
    const QByteArray bytes = unpackWebFont(file);
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(kept).absolutePath()))
        return file;
    // A cache: made again when lost.
    return AtomicFile::replace(kept, bytes, AtomicFile::Flush::None) ? kept : file;
}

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
            const QString activated = activationFile(file);
            int id = QFontDatabase::addApplicationFont(activated);
            if (id < 0 && activated != file)
                id = QFontDatabase::addApplicationFont(file);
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
