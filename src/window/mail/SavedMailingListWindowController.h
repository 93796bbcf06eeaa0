#pragma once
// The saved mailing lists: a table of list titles and the chosen list's To,
// CC, BCC and title, with Choose (makes it the current recipients of every
// open document), Update and Delete.
#include <QDialog>
#include <QList>

#include "mail/SavedMailingLists.h"
#include <QPointer>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class SavedMailingListWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit SavedMailingListWindowController(QWidget *parent = nullptr);
    ~SavedMailingListWindowController() override;

    // The application's one window, made on first use, brought to the front
    // with the first list shown.
    static SavedMailingListWindowController *showSavedLists(QWidget *parent = nullptr);
    static SavedMailingListWindowController *existing();

    // Shows list `index` in the fields; any other index empties them.
    void updateMailingListTextViews(int index);
    void populateCurrentTrueMailingList();
    void updateSavedMailListRecord();
    void deleteSavedMailListRecord();
    void refreshTableViewAfterUpdate();
    void refreshTableViewAfterDelete();

    QListWidget *tableView() const { return m_table; }
    QPlainTextEdit *toTextView() const { return m_to; }
    QPlainTextEdit *ccTextView() const { return m_cc; }
    QPlainTextEdit *bccTextView() const { return m_bcc; }
    QLineEdit *listNameTextField() const { return m_title; }
    QPushButton *selectMailingListButton() const { return m_choose; }
    QPushButton *updateMailingListButton() const { return m_update; }
    QPushButton *deleteRecordButton() const { return m_delete; }
    const QList<SavedMailingList> &savedMailingListArray() const { return m_lists; }

private:
    void reloadTable();

    QListWidget *m_table;
    QPlainTextEdit *m_to;
    QPlainTextEdit *m_cc;
    QPlainTextEdit *m_bcc;
    QLineEdit *m_title;
    QPushButton *m_choose;
    QPushButton *m_update;
    QPushButton *m_delete;
    QList<SavedMailingList> m_lists;
};
