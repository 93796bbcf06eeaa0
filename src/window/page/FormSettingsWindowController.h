#pragma once
// The form settings window ("Preferences") of a form page: where the answers
// are mailed, what the visitor is told and the mail account that sends them.
// Save checks the addresses and the redirect, stores the values in the page
// document (the SMTP password in the SecretStore) and closes; Cancel closes
// and changes nothing.
#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SKTDocument;

class FormSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit FormSettingsWindowController(SKTDocument &document, QWidget *parent = nullptr);

    // Opens a freshly built window for the document, filled from its
    // settings (an open one is closed first, unsaved edits dropped).
    static FormSettingsWindowController *showFormPreferences(SKTDocument &document, QWidget *parent = nullptr);
    // Before a form page is published: true when the primary response
    // e-mail holds an address; otherwise asks "Check Form Response Email"
    // and, on "Form Settings", opens the window. False means: do not publish yet.
    // `settingsPlace` is where the message sends the user: the menu path of
    // the form settings in the window's bar; without one, the alert's own
    // Form Settings button.
    static bool checkFormResponseEmail(SKTDocument &document, QWidget *parent = nullptr,
                                       const QString &settingsPlace = QString());

    // The save action: false (the window stays open) when a value is refused.
    bool saveFormPreferences();
    void hideFormPreferencesPanel();

    // Outlets.
    QLineEdit *primaryResponseEmail = nullptr;
    QLineEdit *secondaryResponseEmail = nullptr;
    QLineEdit *formSubmissionResponse = nullptr;
    QLineEdit *missingFieldResponse = nullptr;
    QLineEdit *submitButtonValue = nullptr;
    QLineEdit *postSubmitURL = nullptr;
    QLineEdit *emailVerificationMsg = nullptr;
    QLineEdit *botCheckerMsg = nullptr;
    QLineEdit *emailServerTextField = nullptr;
    QLineEdit *emailUsernameTextField = nullptr;
    QLineEdit *emailPasswordTextField = nullptr;
    QCheckBox *formSubmitterIPCheckbox = nullptr;
    QButtonGroup *emailDisplayOptionMatrix = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;

    QLabel *primaryResponseEmailLabel = nullptr;
    QLabel *secondaryResponseEmailLabel = nullptr;
    QLabel *formSubmissionResponseLabel = nullptr;
    QLabel *missingFieldResponseLabel = nullptr;
    QLabel *submitButtonValueLabel = nullptr;
    QLabel *postSubmitURLLabel = nullptr;
    QLabel *emailVerificationMsgLabel = nullptr;
    QLabel *botCheckerMsgLabel = nullptr;

private:
    void windowDidLoad();
    void fillFromDocument();

    SKTDocument &m_document;
};
