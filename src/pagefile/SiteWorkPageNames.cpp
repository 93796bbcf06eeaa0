/*
 * Keeps four tables of notes about pages, keyed by work folder and then by document name, behind
 * one mutex. The public methods reduce each note to a string and pass it through put and get. An
 * empty string stands for no note throughout: writing one deletes the entry, and reading a missing
 * entry returns one.
 */
#include "pagefile/SiteWorkPageNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString folderKey(const QString &workFolder)
{
    // Works on the text alone: "/work/" and "/work/./" both become "/work", while a symbolic link
    // or a relative path to the same folder keeps its own key.
    return QDir::cleanPath(workFolder);
}

} // namespace

void SiteWorkPageNames::put(Table &table, const QString &workFolder, const QString &documentName, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    if (value.isEmpty()) {
        // Looked up with find because operator[] would insert an empty folder entry just to remove
        // a note from it.
        const auto folder = table.find(folderKey(workFolder));
        if (folder == table.end())
            return;
        folder->remove(documentName);
        if (folder->isEmpty())
            table.erase(folder);
        return;
    }
    table[folderKey(workFolder)].insert(documentName, value);
}

QString SiteWorkPageNames::get(const Table &table, const QString &workFolder, const QString &documentName) const
{
    QMutexLocker lock(&m_mutex);
    const auto folder = table.constFind(folderKey(workFolder));
    if (folder == table.constEnd())
        return QString();
    return folder->value(documentName);
}

void SiteWorkPageNames::note(const QString &workFolder, const QString &documentName, const QString &pageName)
{
    put(m_names, workFolder, documentName,
        pageName == QFileInfo(documentName).completeBaseName() ? QString() : pageName);
}

QString SiteWorkPageNames::pageNameOf(const QString &workFolder, const QString &documentName) const
{
    const QString name = get(m_names, workFolder, documentName);
    return name.isEmpty() ? QFileInfo(documentName).completeBaseName() : name;
}

void SiteWorkPageNames::noteHeldBy(const QString &workFolder, const QString &documentName, const QString &holder)
{
    put(m_holders, workFolder, documentName, holder);
}

QString SiteWorkPageNames::heldBy(const QString &workFolder, const QString &documentName) const
{
    return get(m_holders, workFolder, documentName);
}

void SiteWorkPageNames::noteUnpackError(const QString &workFolder, const QString &documentName, const QString &why)
{
    put(m_unpackErrors, workFolder, documentName, why);
}

QString SiteWorkPageNames::unpackErrorOf(const QString &workFolder, const QString &documentName) const
{
    return get(m_unpackErrors, workFolder, documentName);
}

void SiteWorkPageNames::noteStoredUnderAnotherName(const QString &workFolder, const QString &documentName,
                                                   bool storedUnderAnother)
{
    put(m_storedUnderAnother, workFolder, documentName, storedUnderAnother ? QStringLiteral("1") : QString());
}

bool SiteWorkPageNames::storedUnderAnotherName(const QString &workFolder, const QString &documentName) const
{
    return !get(m_storedUnderAnother, workFolder, documentName).isEmpty();
}
