/*
 * Lets the user pick e-mail addresses and append them to one of three stored, comma-separated
 * recipient lists. The three add buttons differ only in the defaults key and the alert text they
 * hand to grab, which does the work. A grab has the recipient windows store their text, extends
 * the stored list, then announces the change by notification and by signal. The dialog stays open
 * between grabs, so several lists can be filled in one visit.
 */
#include "window/mail/MailListWindowController.h"

#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "widgets/ContactPickerView.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

MailListWindowController::MailListWindowController(const QString &currentText, QWidget *parent)
    : QDialog(parent), m_currentText(currentText), m_resultText(currentText)
{
    setObjectName(QStringLiteral("MailListWindowController"));
    setWindowTitle(localized("Address Book"));
    auto *layout = new QVBoxLayout(this);
    m_picker = new ContactPickerView(ContactPickerView::Rows::Emails, this);
    layout->addWidget(m_picker, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_to = makeNamed<QPushButton>(QStringLiteral("grabTOContactsButton"), localized("Add to TO"), this);
    m_cc = makeNamed<QPushButton>(QStringLiteral("grabCCContactsButton"), localized("Add to CC"), this);
    m_bcc = makeNamed<QPushButton>(QStringLiteral("grabBCCContactsButton"), localized("Add to BCC"), this);
    m_done = makeNamed<QPushButton>(QStringLiteral("doneButton"), localized("Done"), this);
    row->addWidget(m_to);
    row->addWidget(m_cc);
    row->addWidget(m_bcc);
    row->addSpacing(12);
    row->addWidget(m_done);
    layout->addLayout(row);
    resize(560, 460);
    connect(m_to, &QPushButton::clicked, this, &MailListWindowController::grabTOContacts);
    connect(m_cc, &QPushButton::clicked, this, &MailListWindowController::grabCCContacts);
    connect(m_bcc, &QPushButton::clicked, this, &MailListWindowController::grabBCCContacts);
    // Done ends the dialog as rejected even after additions, so a caller learns of them from
    // addressesAdded or resultText, not from the dialog's result code.
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    m_picker->reload();
}

// Ends each added address with a comma and puts one before them only when the stored text lacks
// it: "a" plus {b, c} gives "a,b,c,", and so does "a,". Duplicates are kept.
QString MailListWindowController::appendAddresses(const QString &stored, const QStringList &addresses)
{
    QString addition;
    for (const QString &a : addresses)
        addition += a + u',';
    if (stored.isEmpty())
        return addition;
    return stored.endsWith(u',') ? stored + addition : stored + u',' + addition;
}

bool MailListWindowController::grabTOContacts()
{
    return grab(QStringLiteral("toFieldArrayStringMail"), localized("TO: mailing list saved"));
}

bool MailListWindowController::grabCCContacts()
{
    return grab(QStringLiteral("ccFieldArrayStringMail"), localized("CC: mailing list saved"));
}

bool MailListWindowController::grabBCCContacts()
{
    return grab(QStringLiteral("bccFieldArrayStringMail"), localized("BCC: mailing list saved"));
}

bool MailListWindowController::grab(const QString &key, const QString &informative)
{
    const QStringList picked = m_picker->selectedEmails();
    if (picked.isEmpty()) {
        Alert::run(localized("No email selected"),
                   localized("Please select email addresses you wish to save into the mailing list"), {localized("OK")});
        return false;
    }
    // The recipient windows store what they show first, so a typed
    // address that was not saved yet is kept.
    NotificationCenter::defaultCenter().post(QStringLiteral("grabCurrentListAsShown"), this);
    UserDefaults &defaults = UserDefaults::standard();
    // Read only after the post above; text fetched earlier would overwrite what the windows have
    // just stored.
    const QString text = appendAddresses(defaults.stringForKey(key), picked);
    defaults.setString(text, key);
    // Grows with each grab, whichever list it went to, and starts from the caller's text rather
    // than the stored list.
    m_resultText = appendAddresses(m_resultText, picked);
    // Must follow setString, since the windows show the stored lists again on this notification.
    contactsUpdated();
    Q_EMIT addressesAdded(key, text);
    Alert::run(localized("Selected contacts have been added"), informative, {localized("OK")});
    return true;
}

void MailListWindowController::contactsUpdated()
{
    NotificationCenter::defaultCenter().post(QStringLiteral("contactUpdatedMail"), this);
}
