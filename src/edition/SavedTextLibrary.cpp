/*
 * Keeps saved texts as a list of title and text maps in the user defaults, and edits that list
 * through three public fields. Each change reads the stored list afresh, alters it, writes the
 * whole list back and then calls refreshTableView, which reloads m_records and fills the fields
 * again. Saving and deleting check positions against the stored list, display against m_records,
 * so a refresh must follow a write.
 */
#include "edition/SavedTextLibrary.h"

#include "platform/UserDefaults.h"

#include <QVariantMap>

namespace {

const QString kTitle = QStringLiteral("title");
const QString kTextContent = QStringLiteral("textContent");

QString libraryKey()
{
    return QString::fromLatin1(SavedTextLibrary::kKey);
}

} // namespace

SavedTextLibrary::SavedTextLibrary(UserDefaults *defaults)
    : m_defaults(defaults ? defaults : &UserDefaults::standard())
{
    m_records = storedRecords();
}

QVariantList SavedTextLibrary::storedList() const
{
    const QVariant value = m_defaults->reloadObjectForKey(libraryKey());
    // A value of another type reads as an empty list, and the next save replaces it.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QList<SavedTextLibrary::Record> SavedTextLibrary::storedRecords() const
{
    QList<Record> out;
    for (const QVariant &entry : storedList()) {
        const QVariantMap map = entry.toMap();
        out.append({map.value(kTitle).toString(), map.value(kTextContent).toString()});
    }
    return out;
}

void SavedTextLibrary::store(const QVariantList &list)
{
    m_defaults->setArray(list, libraryKey());
}

QVariantMap SavedTextLibrary::fieldsRecord() const
{
    return QVariantMap{{kTitle, title}, {kTextContent, text}};
}

QString SavedTextLibrary::countLine() const
{
    return QStringLiteral("%1 text saved").arg(count());
}

int SavedTextLibrary::indexPosition() const
{
    const QString digits = indexField.trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const int p = digits.toInt(&ok);
    return ok ? p : -1;
}

void SavedTextLibrary::refreshTableView()
{
    m_records = storedRecords();
    int p = indexPosition();
    // A position past the end, as after deleting the last of three records, falls back to the
    // first record.
    if (p < 0 || p >= count()) {
        if (m_records.isEmpty()) {
            resetRecords();
            return;
        }
        p = 0;
    }
    selectRow(p);
}

void SavedTextLibrary::selectRow(int position)
{
    displayRecord(position);
}

void SavedTextLibrary::displayRecord(int position)
{
    if (position < 0 || position >= count())
        return;
    // The list's selection follows the record shown.
    m_selectedRow = position;
    title = m_records.at(position).title;
    text = m_records.at(position).textContent;
    indexField = QString::number(position);
}

void SavedTextLibrary::resetRecords()
{
    title.clear();
    text.clear();
    indexField.clear();
    m_selectedRow = -1;
}

void SavedTextLibrary::addNewSavedTextRecord()
{
    title.clear();
    text.clear();
    // With three records stored this gives "3", one past the end, which makes the next save append
    // instead of replace.
    indexField = QString::number(storedList().size());
}

void SavedTextLibrary::updateCurrentTextRecord()
{
    if (indexField.trimmed().isEmpty())
        indexField = QString::number(storedList().size());
    updateSavedTextRecord(indexPosition());
}

void SavedTextLibrary::updateSavedTextRecord(int position)
{
    QVariantList list = storedList();
    if (position >= 0 && position < list.size()) {
        list[position] = fieldsRecord();
        store(list);
        refreshTableView();
        return;
    }
    // Positions outside the list end up here, including the -1 of a field that holds no number, so
    // the text is appended.
    saveSavedTextRecord();
}

void SavedTextLibrary::saveSavedTextRecord()
{
    QVariantList list = storedList();
    list.append(fieldsRecord());
    store(list);
    // The new record is the one shown.
    indexField = QString::number(list.size() - 1);
    refreshTableView();
}

void SavedTextLibrary::deleteSavedTextRecord()
{
    // indexPosition reads an empty field as 0, which would delete the first record, so emptiness
    // is turned into -1 here.
    const int p = indexField.trimmed().isEmpty() ? -1 : indexPosition();
    QVariantList list = storedList();
    if (p < 0 || p >= list.size())
        return;
    list.removeAt(p);
    store(list);
    refreshTableView();
}
