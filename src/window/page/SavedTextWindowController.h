#pragma once
// "Saved Text Collection": the list of saved texts with the shown record's
// title and text, and buttons to add, save, delete and choose. The logic is
// SavedTextLibrary's; this window copies its fields in and out.
#include "edition/SavedTextLibrary.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class SavedTextWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit SavedTextWindowController(QWidget *parent = nullptr);

    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QLineEdit *titleTextField() const { return m_titleTextField; }
    QPlainTextEdit *textView() const { return m_textView; }
    QTableWidget *tableView() const { return m_tableView; }
    QLineEdit *savedTextRecordIndexTextField() const { return m_indexField; }
    QLabel *savedTextLabel() const { return m_savedTextLabel; }
    const SavedTextLibrary &library() const { return m_library; }

    // The buttons' operations.
    void addNewSavedTextRecord();
    void updateCurrentTextRecord();
    void saveSavedTextRecord();
    void deleteSavedTextRecord();
    // Reads the list again and shows a record.
    void refreshTableView();
    void selectRow(int position);
    void displayRecord(int position);
    void resetRecords();

    // "Added <date>" for a text saved from the canvas at `when`.
    static QString addedTitle(const QDateTime &when);

Q_SIGNALS:
    // The choose button: the canvas appends the shown text to its text box.
    void chooseRequested();

private:
    // The fields into the library, and back after an operation.
    void takeFields();
    void showFields();
    void reloadTable();

    SavedTextLibrary m_library;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLineEdit *m_titleTextField = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    QTableWidget *m_tableView = nullptr;
    QLineEdit *m_indexField = nullptr;
    QLabel *m_savedTextLabel = nullptr;
};
