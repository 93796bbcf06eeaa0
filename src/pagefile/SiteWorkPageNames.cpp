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

using Table = QHash<QString, QHash<QString, QString>>;

// Work folder -> document file name -> page name, for the pages whose names differ.
Table &names()
{
    static Table table;
    return table;
}

// Work folder -> document file name -> the page holding its base name.
Table &holders()
{
    static Table table;
    return table;
}

QString key(const QString &workFolder)
{
    return QDir::cleanPath(workFolder);
}

void put(Table &table, const QString &workFolder, const QString &documentName, const QString &value)
{
    QMutexLocker lock(&namesMutex());
    if (value.isEmpty()) {
        const auto folder = table.find(key(workFolder));
        if (folder == table.end())
            return;
        folder->remove(documentName);
        if (folder->isEmpty())
            table.erase(folder);
        return;
    }
    table[key(workFolder)].insert(documentName, value);
}

QString get(const Table &table, const QString &workFolder, const QString &documentName)
{
    QMutexLocker lock(&namesMutex());
    const auto folder = table.constFind(key(workFolder));
    if (folder == table.constEnd())
        return QString();
    return folder->value(documentName);
}

} // namespace

void SiteWorkPageNames::note(const QString &workFolder, const QString &documentName, const QString &pageName)
{
    put(names(), workFolder, documentName,
        pageName == QFileInfo(documentName).completeBaseName() ? QString() : pageName);
}

QString SiteWorkPageNames::pageNameOf(const QString &workFolder, const QString &documentName)
{
    const QString name = get(names(), workFolder, documentName);
    return name.isEmpty() ? QFileInfo(documentName).completeBaseName() : name;
}

void SiteWorkPageNames::noteHeldBy(const QString &workFolder, const QString &documentName, const QString &holder)
{
    put(holders(), workFolder, documentName, holder);
}

QString SiteWorkPageNames::heldBy(const QString &workFolder, const QString &documentName)
{
    return get(holders(), workFolder, documentName);
}
