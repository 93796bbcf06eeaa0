/*
 * Reads and writes files for the generator's steps and lists the template folder names. A file
 * that cannot be opened or written ends in fail, which throws Failure, so callers check no return
 * value. The copying functions read the source whole and pass it to writeIfChanged, which touches
 * the target only when the bytes differ.
 */
#include "ResgenSupport.h"
#include "edition/EditionTables.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace resgen {

void fail(const QString &message)
{
    throw Failure(message.toStdString());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

void writeIfChanged(const QString &path, const QByteArray &data)
{
    QFile existing(path);
    // The sizes are compared first, so a file of another length is not read. A missing file has
    // size 0 and matches empty data, but then open fails and the file is created.
    if (existing.size() == data.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile puts the data in a temporary file and replaces the target at commit, so a failed
    // write leaves the old content.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
}

void copyIfChanged(const QString &from, const QString &to)
{
    writeIfChanged(to, readAll(from));
}

QStringList templateFolders()
{
    QSet<QString> seen;
    for (int e = 0; e <= EditionTables::kDefaultEdition; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        if (tf && *tf)
            seen.insert(QString::fromUtf8(tf));
    }
    // A QSet has no fixed order; sorting makes the list the same in each run.
    QStringList list(seen.begin(), seen.end());
    list.sort();
    return list;
}

void copySourceTree(const Options &o)
{
    const QDir source(o.sourceDir);
    QDirIterator it(o.sourceDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        copyIfChanged(file, o.outDir + QLatin1Char('/') + source.relativeFilePath(file));
    }
}

void copyOwnScripts(const Options &o)
{
    const QByteArray popup = readAll(o.toolDir + QStringLiteral("/web/popup-image-scaling.js"));
    const QByteArray testMail = readAll(o.toolDir + QStringLiteral("/web/testemail.html"));
    for (const QString &tf : templateFolders()) {
        writeIfChanged(o.outDir + QLatin1Char('/') + tf + QStringLiteral("/popup-image-scaling.js"), popup);
        writeIfChanged(o.outDir + QLatin1Char('/') + tf + QStringLiteral("/test/testemail.html"), testMail);
    }
}

} // namespace resgen
