#include "pagefile/PageDocumentOrigins.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <sys/stat.h>

namespace {

QMutex s_mutex;
// Work folder -> page name -> stamp.
QHash<QString, QHash<QString, PageDocumentOrigins::Stamp>> s_origins;

} // namespace

PageDocumentOrigins::Stamp PageDocumentOrigins::stampOf(const QString &path)
{
    struct stat st{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void PageDocumentOrigins::note(const QString &workFolder, const QString &pageName, const Stamp &stamp)
{
    if (workFolder.isEmpty() || pageName.isEmpty())
        return;
    QMutexLocker lock(&s_mutex);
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
    const Stamp now = stampOf(documentPath);
    return now.exists() && !(now == taken);
}

void PageDocumentOrigins::forgetFolder(const QString &workFolder)
{
    QMutexLocker lock(&s_mutex);
    s_origins.remove(workFolder);
}
