#pragma once
// The saved-text collection: reusable texts (a title and the text) kept in
// the user's settings under "savedTextArray", in the order they were added.
// This is the logic of the collection's window without its widgets: the
// window copies its fields in before an operation and shows them after.
// The position field, not the list's selection, decides which record is
// saved or deleted.
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class UserDefaults;

class SavedTextLibrary
{
public:
    static constexpr const char *kKey = "savedTextArray";

    struct Record
    {
        QString title;
        QString textContent;
    };

    // Over the application's settings unless another store is given.
    explicit SavedTextLibrary(UserDefaults *defaults = nullptr);

    // The stored list, read again (another window or process may have
    // changed it).
    QList<Record> storedRecords() const;
    // The list as last read.
    const QList<Record> &records() const { return m_records; }
    int count() const { return int(m_records.size()); }
    // "%d text saved".
    QString countLine() const;
    // The row shown, or -1.
    int selectedRow() const { return m_selectedRow; }

    // The window's fields.
    QString title;
    QString text;
    QString indexField; // decimal digits, or empty when none is shown

    // Reads the list and shows a record (the position in the index field,
    // else the first); empties the fields when the list is empty.
    void refreshTableView();
    // Shows the record at `position`; nothing when outside the list.
    void selectRow(int position);
    void displayRecord(int position);
    void resetRecords();
    // Add: empties the fields and prepares the position of a new record.
    void addNewSavedTextRecord();
    // Save: replaces the record at the index field's position, or appends.
    void updateCurrentTextRecord();
    void updateSavedTextRecord(int position);
    // Appends the fields as a new record.
    void saveSavedTextRecord();
    // Deletes the record at the index field's position; any other
    // position deletes nothing.
    void deleteSavedTextRecord();

    // The index field as a position (an empty field counts as 0); -1 when
    // it holds no number.
    int indexPosition() const;

private:
    QVariantList storedList() const;
    void store(const QVariantList &list);
    QVariantMap fieldsRecord() const;

    UserDefaults *m_defaults;
    QList<Record> m_records;
    int m_selectedRow = -1;
};
