// Third-party files: copied unchanged from npm's node_modules or from files
// Debian packages install, as tools/resgen/third_party.tsv lists them; the
// web fonts also unpacked.
#include "ResgenSupport.h"
#include "platform/FontActivation.h"
#include "platform/FontFaces.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QFileInfo>
#include <QProcess>

namespace resgen {
namespace {

QString npmPath(const Options &o, const QString &rest)
{
    return o.nodeModules + QLatin1Char('/') + rest;
}

// The minified form of `source`, made once by Debian's uglifyjs and kept in
// the cache under the hash of its source.
QByteArray minified(const Options &o, const QString &source)
{
    const QByteArray text = readAll(source);
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(16));
    const QString cached = o.cacheDir + QStringLiteral("/uglify-") + hash + QStringLiteral(".js");
    if (QFileInfo(cached).isFile())
        return readAll(cached);
    QDir().mkpath(o.cacheDir);
    QProcess p;
    p.start(QStringLiteral("uglifyjs"), {source, QStringLiteral("--compress"), QStringLiteral("--mangle"),
                                          QStringLiteral("--output"), cached + QStringLiteral(".part")});
    if (!p.waitForStarted())
        fail(QStringLiteral("uglifyjs is not installed (Debian package uglifyjs); needed for %1").arg(source));
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("uglifyjs failed on %1: %2").arg(source, QString::fromLocal8Bit(p.readAllStandardError())));
    const QByteArray out = readAll(cached + QStringLiteral(".part"));
    writeIfChanged(cached, out);
    QFile::remove(cached + QStringLiteral(".part"));
    return out;
}

QByteArray sourceBytes(const Options &o, const QString &source, int line)
{
    if (source.startsWith(QLatin1String("uglify:")))
        return minified(o, source.mid(7).startsWith(QLatin1String("npm:")) ? npmPath(o, source.mid(11)) : source.mid(11));
    QString path;
    if (source.startsWith(QLatin1String("npm:")))
        path = npmPath(o, source.mid(4));
    else if (source.startsWith(QLatin1String("deb:")))
        path = source.mid(4);
    else
        fail(QStringLiteral("third_party.tsv line %1: unknown source %2").arg(line).arg(source));
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("third_party.tsv line %1: %2 is missing (run scripts/setup.sh: npm ci and the Debian packages)")
                 .arg(line)
                 .arg(path));
    return readAll(path);
}

} // namespace

void copyThirdParty(const Options &o)
{
    const QStringList lines = QString::fromUtf8(readAll(o.toolDir + QStringLiteral("/third_party.tsv"))).split(QLatin1Char('\n'));
    const QStringList folders = templateFolders();
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 3)
            fail(QStringLiteral("third_party.tsv line %1: expected destination, source and licence").arg(i + 1));
        const QByteArray data = sourceBytes(o, f.at(1), i + 1);
        const QString dest = f.at(0);
        if (dest.startsWith(QLatin1String("<tf>/"))) {
            for (const QString &tf : folders)
                writeIfChanged(o.outDir + QLatin1Char('/') + tf + dest.mid(4), data);
        } else {
            writeIfChanged(o.outDir + QLatin1Char('/') + dest, data);
        }
    }
}

void prepareFonts(const Options &o)
{
    // Unpacking a WOFF2 font is the slow part of activating it: done here, so
    // a start activates the unpacked copies.
    const QString fonts = o.outDir + QStringLiteral("/fonts");
    QSet<QString> made;
    QDirIterator it(fonts, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString prepared = FontActivation::preparedFile(fonts, file);
        if (prepared.isEmpty())
            continue;
        const QByteArray bytes = FontActivation::unpackedWebFont(file);
        if (bytes.isEmpty())
            fail(QStringLiteral("%1 is no WOFF2 font FreeType can unpack").arg(file));
        writeIfChanged(prepared, bytes);
        made.insert(prepared);
    }
    // Copies of fonts no longer bundled go.
    QDirIterator old(fonts + QStringLiteral("-unpacked"), QDir::Files, QDirIterator::Subdirectories);
    while (old.hasNext())
        if (const QString file = old.next(); !made.contains(file))
            QFile::remove(file);
    // What fontconfig reads from the files a start activates, so that the
    // first start reads no font to learn it.
    const QStringList activation = FontActivation::activationFiles(fonts, FontActivation::fontFilesInFolder(fonts));
    writeIfChanged(FontActivation::preparedFacesFile(fonts),
                   FontFaces::describe(QFileInfo(fonts).absolutePath(), activation));
}

} // namespace resgen
