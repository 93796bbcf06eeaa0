#pragma once
// The e-mail picker of the recipient lists: the ticked addresses are added
// to the stored To, CC or BCC list ("A" + B gives "A,B,").
#include <QDialog>

class ContactPickerView;
class QPushButton;

class MailListWindowController : public QDialog
{
    Q_OBJECT
public:
    // `currentText`: the address text the caller shows; `resultText` is it
    // with the last addition appended.
    explicit MailListWindowController(const QString &currentText = QString(), QWidget *parent = nullptr);

    // Stored list text plus the picked addresses, each followed by ",".
    static QString appendAddresses(const QString &stored, const QStringList &addresses);

    // Add the picked addresses to the stored list of that key; false (after
    // the "No email selected" alert) when nothing is picked.
    bool grabTOContacts();
    bool grabCCContacts();
    bool grabBCCContacts();
    // Posts "contactUpdatedMail": every recipient window shows the lists again.
    void contactsUpdated();

    QString resultText() const { return m_resultText; }
    ContactPickerView *peoplePickerView() const { return m_picker; }
    QPushButton *toButton() const { return m_to; }
    QPushButton *ccButton() const { return m_cc; }
    QPushButton *bccButton() const { return m_bcc; }
    // Closes the book, as its window's close button and Escape do.
    QPushButton *doneButton() const { return m_done; }

Q_SIGNALS:
    void addressesAdded(const QString &key, const QString &text);

private:
    bool grab(const QString &key, const QString &informative);

    ContactPickerView *m_picker;
    QPushButton *m_to;
    QPushButton *m_cc;
    QPushButton *m_bcc;
    QPushButton *m_done;
    QString m_currentText;
    QString m_resultText;
};
