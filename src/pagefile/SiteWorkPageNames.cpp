#include "pagefile/SiteWorkPageNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

// Pages of a site are listed on several threads.
QMutex &namesMutex()
{
    static QMutex mutex;
    return mutex;
}

// Work folder -> document file name -> page name, for the pages whose names differ.
QHash<QString, QHash<QString, QString>> &names()
{
    static QHash<QString, QHash<QString, QString>> table;
    return table;
}

QString key(const QString &workFolder)
{
    return QDir::cleanPath(workFolder);
}

} // namespace

void SiteWorkPageNames::note(const QString &workFolder, const QString &documentName, const QString &pageName)
{
    QMutexLocker lock(&namesMutex());
    QHash<QString, QString> &folder = names()[key(workFolder)];
    if (pageName.isEmpty() || pageName == QFileInfo(documentName).completeBaseName())
        folder.remove(documentName);
    else
        folder.insert(documentName, pageName);
    if (folder.isEmpty())
        names().remove(key(workFolder));
}

QString SiteWorkPageNames::pageNameOf(const QString &workFolder, const QString &documentName)
{
    {
        QMutexLocker lock(&namesMutex());
        const auto folder = names().constFind(key(workFolder));
        if (folder != names().constEnd())
            if (const auto name = folder->constFind(documentName); name != folder->constEnd())
                return *name;
    }
    return QFileInfo(documentName).completeBaseName();
}
