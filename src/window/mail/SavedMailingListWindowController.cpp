/*
 * Lets the user pick, edit and delete stored mailing lists. m_lists is a working copy of what
 * SavedMailingLists holds in the user defaults, and a table row is also the index into m_lists and
 * into the store, so the three must stay in step. Update and Delete therefore write to the store
 * first and then reload both the copy and the table. Choosing a list hands over the text in the
 * fields and tells the rest of the application by a notification.
 */
#include "window/mail/SavedMailingListWindowController.h"
#include "window/ApplicationOwned.h"

#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

SavedMailingListWindowController::SavedMailingListWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavedMailingListWindowController"));
    setWindowTitle(localized("Mailing Lists"));
    auto *layout = new QHBoxLayout(this);
    m_table = new QListWidget(this);
    m_table->setObjectName(QStringLiteral("savedMailingListTableView"));
    m_table->setMaximumWidth(220);
    layout->addWidget(m_table);
    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("listNameTextField"));
    auto view = [this](const char *name) {
        auto *v = new QPlainTextEdit(this);
        v->setObjectName(QString::fromLatin1(name));
        // Tab moves on to the next field; a text edit would otherwise insert a tab character into
        // the addresses.
        v->setTabChangesFocus(true);
        return v;
    };
    m_to = view("toTextView");
    m_cc = view("ccTextView");
    m_bcc = view("bccTextView");
    form->addRow(localized("Title:"), m_title);
    form->addRow(localized("To:"), m_to);
    form->addRow(localized("CC:"), m_cc);
    form->addRow(localized("BCC:"), m_bcc);
    right->addLayout(form);
    auto *row = new QHBoxLayout;
    m_delete = new QPushButton(localized("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteRecordButton"));
    m_update = new QPushButton(localized("Update"), this);
    m_update->setObjectName(QStringLiteral("updateMailingListButton"));
    m_choose = new QPushButton(localized("Choose"), this);
    m_choose->setObjectName(QStringLiteral("selectMailingListButton"));
    // Return chooses the list; deleting takes a click and a confirmation.
    m_delete->setAutoDefault(false);
    m_update->setAutoDefault(false);
    m_choose->setDefault(true);
    row->addWidget(m_delete);
    row->addStretch();
    row->addWidget(m_update);
    row->addWidget(m_choose);
    right->addLayout(row);
    layout->addLayout(right, 1);
    resize(640, 420);

    // Reacts to row changes made in the table by the user; reloadTable and the refresh methods
    // block this signal and fill the fields themselves.
    connect(m_table, &QListWidget::currentRowChanged, this,
            [this](int row) { updateMailingListTextViews(row); });
    connect(m_choose, &QPushButton::clicked, this, &SavedMailingListWindowController::populateCurrentTrueMailingList);
    connect(m_update, &QPushButton::clicked, this, &SavedMailingListWindowController::updateSavedMailListRecord);
    connect(m_delete, &QPushButton::clicked, this, &SavedMailingListWindowController::deleteSavedMailListRecord);
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("mailingListUpdatedMail"), this,
                                                    &SavedMailingListWindowController::refreshTableViewAfterUpdate);
    // reloadTable selects no row and sends no signal, so the fields are still empty when the
    // constructor ends.
    m_lists = SavedMailingLists::load(UserDefaults::standard());
    reloadTable();
}

// The notification center must forget the window before it is gone, or a later post would reach a
// deleted object.
SavedMailingListWindowController::~SavedMailingListWindowController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

SavedMailingListWindowController *SavedMailingListWindowController::showSavedLists(QWidget *parent)
{
    // A reference to the shared pointer, so the assignment below is also what existing() returns
    // later. The QPointer turns null when the window is destroyed, and the next call then makes a
    // new one. The parent matters only in the call that creates the window.
    QPointer<SavedMailingListWindowController> &window = applicationWindow<SavedMailingListWindowController>();
    if (!window)
        window = new SavedMailingListWindowController(parent ? parent->window() : nullptr);
    window->show();
    window->raise();
    window->activateWindow();
    window->updateMailingListTextViews(0);
    return window;
}

// Null until showSavedLists has made the window; never creates one.
SavedMailingListWindowController *SavedMailingListWindowController::existing()
{
    return applicationWindow<SavedMailingListWindowController>();
}

void SavedMailingListWindowController::reloadTable()
{
    // Clearing and filling the table can change its current row, which would overwrite the fields
    // through currentRowChanged. With the signal blocked, callers have to update the fields
    // themselves.
    const QSignalBlocker block(m_table);
    m_table->clear();
    for (const SavedMailingList &l : m_lists) {
        auto *item = new QListWidgetItem(l.title, m_table);
        item->setSizeHint(QSize(0, 50));
    }
    m_table->setCurrentRow(-1);
}

void SavedMailingListWindowController::updateMailingListTextViews(int index)
{
    // With three lists, 0 to 2 are valid; -1, which the table reports for no selection, falls back
    // to a default list and so empties the fields.
    const bool valid = index >= 0 && index < m_lists.size();
    const SavedMailingList l = valid ? m_lists.at(index) : SavedMailingList{};
    m_to->setPlainText(l.to);
    m_cc->setPlainText(l.cc);
    m_bcc->setPlainText(l.bcc);
    m_title->setText(l.title);
}

void SavedMailingListWindowController::populateCurrentTrueMailingList()
{
    // Takes the text as it stands in the fields, so edits that were never saved with Update are
    // used too, and no row needs to be selected. The values are passed by position: To, CC, BCC,
    // title. All four are strings, so a swapped pair would still compile. The choice is stored
    // before the post, so that observers who read it find the new one.
    SavedMailingLists::choose(UserDefaults::standard(),
                              {m_to->toPlainText(), m_cc->toPlainText(), m_bcc->toPlainText(), m_title->text()});
    NotificationCenter::defaultCenter().post(QStringLiteral("contactUpdatedMail"), this);
}

void SavedMailingListWindowController::updateSavedMailListRecord()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_lists.size())
        return;
    const SavedMailingList l{m_to->toPlainText(), m_cc->toPlainText(), m_bcc->toPlainText(), m_title->text()};
    // On failure the method returns before the refresh, which keeps the typed text in the fields
    // for another try.
    if (!SavedMailingLists::replace(UserDefaults::standard(), row, l)) {
        Alert::run(localized("Mailing list not saved"), localized("The settings file could not be written."),
                   {localized("OK")});
        return;
    }
    refreshTableViewAfterUpdate();
}

void SavedMailingListWindowController::deleteSavedMailListRecord()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_lists.size())
        return;
    const QString title = m_lists.at(row).title;
    // Delete is the second button, so any other answer leaves the list alone.
    if (Alert::run(localized("Delete the mailing list \"%1\"?").arg(title),
                   localized("Its To, CC and BCC addresses are removed from the saved lists. This cannot be undone."),
                   {localized("Cancel"), localized("Delete")})
        != Alert::SecondButton)
        return;
    if (!SavedMailingLists::remove(UserDefaults::standard(), row)) {
        Alert::run(localized("Mailing list not deleted"), localized("The settings file could not be written."),
                   {localized("OK")});
        return;
    }
    refreshTableViewAfterDelete();
}

void SavedMailingListWindowController::refreshTableViewAfterUpdate()
{
    // Must be read before reloadTable, which resets the current row to -1. Row 2 is selected again
    // if at least three lists remain; with two, the fields are emptied instead.
    const int row = m_table->currentRow();
    m_lists = SavedMailingLists::load(UserDefaults::standard());
    reloadTable();
    if (row >= 0 && row < m_lists.size()) {
        // The blocker in reloadTable has ended by now; this one keeps the fields from being filled
        // twice.
        const QSignalBlocker block(m_table);
        m_table->setCurrentRow(row);
        updateMailingListTextViews(row);
    } else {
        updateMailingListTextViews(-1);
    }
}

// Selects nothing afterwards, because the deleted row's number now belongs to the next list: after
// deleting row 1 of three, the old row 2 is row 1. A second click on Delete thus finds no row and
// does nothing.
void SavedMailingListWindowController::refreshTableViewAfterDelete()
{
    m_lists = SavedMailingLists::load(UserDefaults::standard());
    reloadTable();
    updateMailingListTextViews(-1);
}
