/*
 * Remembers, per work folder and page name, the state of the document a copy came from, and tells
 * whether the document has changed since. Checks compare the file's stat facts first and read the
 * archive only when these differ. A second map holds the states the user declined to write over,
 * and note clears such a choice. One mutex guards both maps.
 */
#include "pagefile/PageDocumentOrigins.h"

#include "platform/ZipArchive.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Not recursive: note locks it, so it must not be called with the lock held.
QMutex s_mutex;
// Work folder -> page name -> stamp.
QHash<QString, QHash<QString, PageDocumentOrigins::Stamp>> s_origins;
// The same, for the document states a write of the copy was declined over.
QHash<QString, QHash<QString, PageDocumentOrigins::Stamp>> s_declined;

// An empty path, a failed stat or anything but a regular file gives the default stamp, whose size
// of -1 means "does not exist". The entries stay empty here.
PageDocumentOrigins::Stamp fileFacts(const QString &path)
{
    struct stat st{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    PageDocumentOrigins::Stamp s;
    s.device = qint64(st.st_dev);
    s.inode = qint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// The entries' names, sizes and checksums in name order; empty when the
// file is no archive.
QByteArray entriesOf(const QString &path)
{
    const QHash<QString, ZipEntryFacts> facts = ZipArchive::entryFacts(path);
    QStringList names = facts.keys();
    // QHash has no fixed order; unsorted, one archive could give two different results.
    std::sort(names.begin(), names.end());
    QByteArray out;
    for (const QString &name : std::as_const(names)) {
        const ZipEntryFacts &f = facts[name];
        out += name.toUtf8() + '\0' + QByteArray::number(f.size) + ':' + QByteArray::number(f.crc) + '\n';
    }
    return out;
}

} // namespace

PageDocumentOrigins::Stamp PageDocumentOrigins::stampOf(const QString &path)
{
    Stamp s = fileFacts(path);
    if (s.exists())
        s.entries = entriesOf(path);
    return s;
}

void PageDocumentOrigins::note(const QString &workFolder, const QString &pageName, const Stamp &stamp)
{
    if (workFolder.isEmpty() || pageName.isEmpty())
        return;
    QMutexLocker lock(&s_mutex);
    if (auto it = s_declined.find(workFolder); it != s_declined.end())
        it->remove(pageName);
    // A stamp of a missing document removes the record, after which changedSinceTaken answers
    // false.
    if (stamp.exists())
        s_origins[workFolder].insert(pageName, stamp);
    else if (auto it = s_origins.find(workFolder); it != s_origins.end())
        it->remove(pageName);
}

bool PageDocumentOrigins::changedSinceTaken(const QString &workFolder, const QString &pageName,
                                            const QString &documentPath)
{
    Stamp taken;
    {
        QMutexLocker lock(&s_mutex);
        const auto folder = s_origins.constFind(workFolder);
        if (folder == s_origins.constEnd())
            return false;
        const auto page = folder->constFind(pageName);
        if (page == folder->constEnd())
            return false;
        taken = *page;
    }
    Stamp now = fileFacts(documentPath);
    if (!now.exists() || now.sameFile(taken))
        return false;
    // A file written anew with the same page, or only touched, holds what
    // the copy was taken from.
    now.entries = entriesOf(documentPath);
    // Empty entries in the taken stamp leave nothing to compare, so a differing file then counts
    // as changed.
    if (taken.entries.isEmpty() || now.entries != taken.entries)
        return true;
    // Stores the new file facts, so the next check ends at sameFile without reading the archive.
    note(workFolder, pageName, now);
    return false;
}

void PageDocumentOrigins::noteDeclined(const QString &workFolder, const QString &pageName, const QString &documentPath)
{
    // File facts suffice, because declinedAsItIs compares nothing else.
    const Stamp now = fileFacts(documentPath);
    if (workFolder.isEmpty() || pageName.isEmpty() || !now.exists())
        return;
    QMutexLocker lock(&s_mutex);
    s_declined[workFolder].insert(pageName, now);
}

bool PageDocumentOrigins::declinedAsItIs(const QString &workFolder, const QString &pageName, const QString &documentPath)
{
    Stamp declined;
    {
        QMutexLocker lock(&s_mutex);
        const auto folder = s_declined.constFind(workFolder);
        if (folder == s_declined.constEnd() || !folder->contains(pageName))
            return false;
        declined = folder->value(pageName);
    }
    // Even a mere touch of the document ends the choice, and so does its removal: size -1 never
    // matches a recorded state.
    return fileFacts(documentPath).sameFile(declined);
}

void PageDocumentOrigins::forgetFolder(const QString &workFolder)
{
    QMutexLocker lock(&s_mutex);
    s_origins.remove(workFolder);
    s_declined.remove(workFolder);
}
