#pragma once
// The recipient sheet of a page document: To, CC and BCC lists, subject,
// and for the image-map editions the header, footer and picture tooltip.
// Its buttons keep the lists as the defaults, save them as a mailing list,
// and open the saved lists and the address-book picker.
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class MailListWindowController;
class PopOverViewController;

class MailRecipientWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit MailRecipientWindowController(QWidget *parent = nullptr);
    ~MailRecipientWindowController() override;

    // Stores the shown subject and lists as the current recipients
    // (also on "grabCurrentListAsShown").
    void saveAsDefault();
    // The same with the "Settings Saved" confirmation.
    void saveAsDefaultSettings();
    // The three list keys that hold a value replace the shown lists.
    void refreshRecipientList();
    // Appends the shown lists as a new saved mailing list titled with the time.
    void saveMailingList();
    void toggleSavedMailingListDrawer();
    // The address-book picker, made on first use and kept.
    void toggleMailingListDrawer();
    MailListWindowController *mailListWindowController() const;

    QPlainTextEdit *toFieldTextView() const { return m_to; }
    QPlainTextEdit *ccFieldTextView() const { return m_cc; }
    QPlainTextEdit *bccFieldTextView() const { return m_bcc; }
    QLineEdit *mailSubjectTextField() const { return m_subject; }
    QLabel *mailStorageOptionTextField() const { return m_storageOption; }
    QPlainTextEdit *headerTextView() const { return m_header; }
    QPlainTextEdit *footerTextView() const { return m_footer; }
    QPlainTextEdit *tooltipTextView() const { return m_tooltip; }
    QPushButton *sendMailButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *saveAsDefaultButton() const { return m_saveAsDefault; }
    QPushButton *saveMailingListButton() const { return m_saveList; }
    QPushButton *savedListsButton() const { return m_savedLists; }
    QPushButton *contactsButton() const { return m_contacts; }
    // The confirmation of the last "Save as Mailing List", made anew each time.
    PopOverViewController *popOverViewController() const;

private:
    QPlainTextEdit *m_to;
    QPlainTextEdit *m_cc;
    QPlainTextEdit *m_bcc;
    QLineEdit *m_subject;
    QLabel *m_storageOption;
    QPlainTextEdit *m_header = nullptr;
    QPlainTextEdit *m_footer = nullptr;
    QPlainTextEdit *m_tooltip = nullptr;
    QPushButton *m_send;
    QPushButton *m_cancelButton;
    QPushButton *m_saveAsDefault;
    QPushButton *m_saveList;
    QPushButton *m_savedLists;
    QPushButton *m_contacts;
    QPointer<MailListWindowController> m_picker;
    bool m_makingPicker = false;
    QPointer<PopOverViewController> m_popover;
};
