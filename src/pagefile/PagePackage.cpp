#include "pagefile/PagePackage.h"
#include "pagefile/PageMigration.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Logging.h"
#include "platform/ZipArchive.h"
#include "model/FormPage.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

const QString PagePackage::kScratchFolderName = QStringLiteral("tempFiles");
const QString PagePackage::kBaseTemplateTempName = QStringLiteral("baseTemplateTemp");
const QString PagePackage::kDefaultReceivedPagesName = QStringLiteral("0000Received_Pages");
const QString PagePackage::kFormsDocumentExtension = FormPage::kDocumentType;

namespace {

// The picture-copy notes of a page's files, under `prefix` in the archive. A
// note the archive cannot keep is logged: the copy is remade at the next save.
void setEntryNotes(ZipArchive &zip, const QString &prefix, const QHash<QString, QByteArray> &notes)
{
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        if (!zip.setEntryNote(prefix + it.key(), it.value()))
            qCWarning(lcPageFile) << "The note of" << prefix + it.key() << "is longer than"
                                  << ZipArchive::kMaxEntryNoteBytes << "bytes and is not kept";
}

bool exists(const QString &path)
{
    struct stat sb;
    return ::lstat(QFile::encodeName(path).constData(), &sb) == 0;
}

bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo info(from);
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), to);
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    const QStringList entries = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (!copyTree(from + u'/' + entry, to + u'/' + entry))
            return false;
    return true;
}

} // namespace

// ------------------------------------------------------------ folders, moves

QString PagePackage::tempWorkFolder()
{
    QString path = EditionSettings::shared().tempWorkFolderPath;
    if (path.isEmpty())
        path = QDir::tempPath() + QStringLiteral("/zib-work");
    return path;
}

QString PagePackage::receivedPagesFolder()
{
    const QString name = EditionSettings::shared().receivedPagesFolderName;
    return tempWorkFolder() + u'/' + (name.isEmpty() ? kDefaultReceivedPagesName : name);
}

QString PagePackage::pathWithoutExtension(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash + 1) // no dot in the last component, or a leading one
        return path;
    return path.left(dot);
}

bool PagePackage::movePath(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST || errno == ENOENT)
        return false;
    // File systems without the no-replace flag, or another device.
    if (exists(to) || !exists(from))
        return false;
    if (errno != EXDEV && ::rename(a.constData(), b.constData()) == 0)
        return true;
    if (!copyTree(from, to)) {
        removePath(to);
        return false;
    }
    return removePath(from);
}

bool PagePackage::removePath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// ------------------------------------------------------------- zip wrappers

bool PagePackage::zipDocument(const QString &pageFolder, const QString &archivePath,
                              const QHash<QString, QByteArray> &notes, QString *error)
{
    ZipArchive zip;
    auto failed = [&zip, error] {
        if (error)
            *error = zip.lastError();
        return false;
    };
    if (!zip.createNew(archivePath)) {
        qCWarning(lcPageFile) << "Cannot pack" << archivePath << zip.lastError();
        return failed();
    }
    if (!zip.appendFolder(pageFolder, true)) {
        qCWarning(lcPageFile) << "Cannot pack" << pageFolder << zip.lastError();
        zip.discard();
        return failed();
    }
    setEntryNotes(zip, QString(), notes);
    const bool forms = QFileInfo(archivePath).suffix() == kFormsDocumentExtension;
    // Missing single files are left out.
    zip.appendFile(pageFolder + (forms ? QStringLiteral(".php") : QStringLiteral(".html")));
    zip.appendFile(pageFolder + QStringLiteral(".png"));
    zip.appendFile(pageFolder + QStringLiteral("@2x.png"));
    if (!zip.writeAndClose()) {
        qCWarning(lcPageFile) << "Cannot write the page document" << archivePath << zip.lastError();
        return failed();
    }
    return true;
}

bool PagePackage::zipDocument_mailchimp(const QString &pageFolder, const QString &archivePath,
                                        const QHash<QString, QByteArray> &notes, QString *error)
{
    ZipArchive zip;
    auto failed = [&zip, error] {
        if (error)
            *error = zip.lastError();
        return false;
    };
    if (!zip.createNew(archivePath)) {
        qCWarning(lcPageFile) << "Cannot pack" << archivePath << zip.lastError();
        return failed();
    }
    const QString folder = QDir::cleanPath(QFileInfo(pageFolder).absoluteFilePath());
    zip.setBaseFolder(QFileInfo(folder).absolutePath());
    if (!zip.appendFolder(folder, true)) {
        qCWarning(lcPageFile) << "Cannot pack" << pageFolder << zip.lastError();
        zip.discard();
        return failed();
    }
    setEntryNotes(zip, QFileInfo(folder).fileName() + u'/', notes);
    for (const QString &suffix : {QStringLiteral(".html"), QStringLiteral(".php")})
        if (QFileInfo::exists(folder + suffix))
            zip.appendFile(folder + suffix);
    zip.appendFile(folder + QStringLiteral(".png"));
    zip.appendFile(folder + QStringLiteral("@2x.png"));
    if (!zip.writeAndClose()) {
        qCWarning(lcPageFile) << "Cannot write the page document" << archivePath << zip.lastError();
        return failed();
    }
    return true;
}

qint64 PagePackage::unzipDocumentCount(const QString &archivePath, const QString &destination, QString *error)
{
    QString why;
    const qint64 count = ZipArchive::unzip(archivePath, destination, &why);
    if (count < 0)
        qCWarning(lcPageFile) << "Cannot unpack the page document" << archivePath << why;
    if (error)
        *error = why;
    return count;
}

void PagePackage::loadReadersInBackground()
{
    QThreadPool::globalInstance()->start([] {
        ZipArchive::loadLibrary();
        // A reader given no name and no data asks every picture format
        // plugin, loading them all, as the first picture read without a
        // plugin of its own (any PNG) does: some 10 ms a process.
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader(&nothing).canRead();
    });
}

bool PagePackage::unzipDocument(const QString &archivePath, const QString &destination)
{
    return unzipDocumentCount(archivePath, destination) >= 0;
}

// ------------------------------------------------------- package operations

bool PagePackage::zipDoc(const QString &archivePath, const QString &folderPath)
{
    // The old document stays in place until the new one is complete.
    const QString folder = pathWithoutExtension(folderPath);
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    if (EditionSettings::shared().responsiveMode)
        return zipDocument_mailchimp(folder, archivePath);
    return zipDocument(folder, archivePath);
}

bool PagePackage::packageDocument(const QString &pageFolder, const QString &archivePath)
{
    return zipDocument(pageFolder, archivePath);
}

QString PagePackage::generateUnzipPath()
{
    // Month, day, two-digit year, 24-hour time: sortable and unambiguous
    // within a day; a number is added when the second is taken already.
    const QString stamp = QLocale(QStringLiteral("en_US"))
                              .toString(QDateTime::currentDateTime(), QStringLiteral("MMddyyHHmmss"));
    const QString parent = receivedPagesFolder();
    if (!QDir().mkpath(parent))
        return QString();
    // Made here, not only named: mkdir fails when the name is taken, so two
    // reads in one second (two windows, the pool) never share a folder.
    const QDir received(parent);
    QString name = stamp;
    for (int n = 2; !received.mkdir(name); ++n) {
        if (!exists(received.filePath(name)) || n > 10000)
            return QString();
        name = stamp + u'-' + QString::number(n);
    }
    return received.filePath(name);
}

QString PagePackage::prepTempDocPath(const QString &documentPath, const QString &extension)
{
    const QString folder = tempWorkFolder() + u'/' + kBaseTemplateTempName;
    removePath(folder);
    const QString target = folder + u'/' + QFileInfo(documentPath).fileName();
    if (!EditionSettings::shared().responsiveMode)
        QDir().mkpath(target);
    PageMigration::migrateWebsitePage(documentPath, target);
    return pathWithoutExtension(target) + u'.' + extension;
}

QString PagePackage::prepAndRenameDoc(const QString &pageFilePath, const QString &newFileName)
{
    const QFileInfo page(pageFilePath);
    const QString folder = page.absolutePath();
    const QString oldName = page.completeBaseName();
    const QString pageExt = page.suffix();

    // The page keeps its own extension.
    const QString newExt = pageExt;
    QString newName = DataCentre::generateNewFileName(pathWithoutExtension(newFileName));
    if (newName.isEmpty() || newName == oldName)
        return pageFilePath;

    // Another page's files under the new name are never replaced: the new
    // name takes the first free number instead.
    auto taken = [&](const QString &name) {
        return exists(folder + u'/' + name + u'.' + newExt) || exists(folder + u'/' + name + QStringLiteral(".png"))
            || exists(folder + u'/' + name + QStringLiteral("@2x.png")) || exists(folder + u'/' + name);
    };
    if (taken(newName)) {
        const QString base = newName;
        int n = 2;
        while (taken(base + QString::number(n)))
            ++n;
        newName = base + QString::number(n);
        qCInfo(lcPageFile) << "Page name" << base << "is in use; renaming to" << newName;
    }

    const QString from = folder + u'/' + oldName;
    const QString to = folder + u'/' + newName;
    movePath(from + u'.' + pageExt, to + u'.' + newExt);
    movePath(from + QStringLiteral(".png"), to + QStringLiteral(".png"));
    movePath(from + QStringLiteral("@2x.png"), to + QStringLiteral("@2x.png"));
    // The style file moves with the folder: a save in a fixed-layout
    // edition writes it anew, and responsive pages write none, so removing
    // it would lose the user's copy for good.
    movePath(from, to);
    if (!QFileInfo(to).isDir())
        QDir().mkdir(to);
    if (EditionSettings::shared().responsiveMode) {
        static const QStringList parts = {QStringLiteral(".html"),      QStringLiteral(".php"),
                                          QStringLiteral("_body.txt"),  QStringLiteral("_header.txt"),
                                          QStringLiteral("_font.txt"),  QStringLiteral("_customHeaderCode.txt"),
                                          QStringLiteral("_javascript.txt")};
        for (const QString &part : parts)
            movePath(to + u'/' + oldName + part, to + u'/' + newName + part);
    }
    return to + u'.' + newExt;
}
