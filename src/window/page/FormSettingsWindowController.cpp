/*
 * Edits a document's form settings in a window that works on copies held in its fields.
 * Construction builds the widgets and then fills them from the document; nothing flows back until
 * saveFormPreferences() has checked the addresses and calls the setters. The mail password also
 * passes through the SecretStore, under a key made from server and user name.
 * showFormPreferences() replaces the document's previous settings window with a new one, and
 * checkFormResponseEmail() leads there when the response address is missing.
 */
#include "window/page/FormSettingsWindowController.h"
#include "window/page/FormSettingsWording.h"

#include "htmlgen/FormHandlerWriter.h"
#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/SecretStore.h"
#include "platform/StringTables.h"
#include "window/DocumentWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The object name is taken as Latin-1, so callers pass plain ASCII names; the shared minimum width
// keeps the fields of all three groups aligned in size.
QLineEdit *formSettingField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(320);
    return e;
}

QLabel *label(QWidget *parent, const QString &text, const char *name, const QString &tip = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty())
        l->setToolTip(tip);
    return l;
}

// Key of the stored mail password. Loading and saving both build it here, so they find the same
// entry; a changed server or user name means a different entry.
SecretStore::Account smtpAccount(const QString &server, const QString &user)
{
    return {QStringLiteral("smtp"), server, user};
}

} // namespace

// Keeps a reference to the document, not a copy, so the document must outlive this window.
FormSettingsWindowController::FormSettingsWindowController(SKTDocument &document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("FormSettingsWindowController"));
    setWindowTitle(FormSettingsWording::buttonTitle());
    windowDidLoad();
}

// Creates the three groups and the buttons, then loads the values. Runs once, from the
// constructor; a second call would create every widget again.
void FormSettingsWindowController::windowDidLoad()
{
    auto *responses = new QGroupBox(tr("Responses"), this);
    auto *rForm = new QFormLayout(responses);
    primaryResponseEmail = formSettingField(responses, "primaryResponseEmail");
    secondaryResponseEmail = formSettingField(responses, "secondaryResponseEmail");
    primaryResponseEmailLabel = label(
        responses, tr("Primary Response Email:"), "primaryResponseEmailLabel",
        QStringLiteral("Primary Response Email receives the form results after submission.\n\nCompleting both the Primary "
                       "and Secondary response emails allows you to receive two copies of the form response and provides "
                       "a backup in case one email is not working."));
    secondaryResponseEmailLabel = label(
        responses, tr("Secondary Response Email:"), "secondaryResponseEmailLabel",
        QStringLiteral("Secondary Response Email is an optional field, if completed, a copy of the form response will be "
                       "delivered to this email.\n\nCompleting both the Primary and Secondary response emails allows you "
                       "to receive two copies of the form response and provides a backup in case one email is not working."));
    rForm->addRow(primaryResponseEmailLabel, primaryResponseEmail);
    rForm->addRow(secondaryResponseEmailLabel, secondaryResponseEmail);
    formSubmitterIPCheckbox = new QCheckBox(tr("Add the submitter's IP address to the response"), responses);
    formSubmitterIPCheckbox->setObjectName(QStringLiteral("formSubmitterIPCheckbox"));
    rForm->addRow(QString(), formSubmitterIPCheckbox);
    auto *matrix = new QWidget(responses);
    matrix->setObjectName(QStringLiteral("emailDisplayOptionMatrixView"));
    auto *mRow = new QHBoxLayout(matrix);
    mRow->setContentsMargins(0, 0, 0, 0);
    // The group makes the two radio buttons exclusive and gives them ids, while the matrix widget
    // only places them in a row.
    emailDisplayOptionMatrix = new QButtonGroup(this);
    emailDisplayOptionMatrix->setObjectName(QStringLiteral("emailDisplayOptionMatrix"));
    const QString columns[] = {tr("By position on the page"), tr("In form order")};
    for (int c = 0; c < 2; ++c) {
        auto *b = new QRadioButton(columns[c], matrix);
        b->setObjectName(QStringLiteral("emailDisplayOptionColumn%1").arg(c));
        // The id equals the column, 0 for position on the page and 1 for form order. Loading and
        // saving use these ids as the document's option value, so the order of the columns must
        // not change alone.
        emailDisplayOptionMatrix->addButton(b, c);
        mRow->addWidget(b);
    }
    rForm->addRow(tr("Order of answers:"), matrix);

    auto *messages = new QGroupBox(tr("Messages"), this);
    auto *mForm = new QFormLayout(messages);
    formSubmissionResponse = formSettingField(messages, "formSubmissionResponse");
    missingFieldResponse = formSettingField(messages, "missingFieldResponse");
    emailVerificationMsg = formSettingField(messages, "emailVerificationMsg");
    botCheckerMsg = formSettingField(messages, "botCheckerMsg");
    submitButtonValue = formSettingField(messages, "submitButtonValue");
    // Shown for information: the value is loaded from the document, but saveFormPreferences() does
    // not write it back.
    submitButtonValue->setReadOnly(true);
    postSubmitURL = formSettingField(messages, "postSubmitURL");
    formSubmissionResponseLabel = label(messages, tr("Form Submission Response:"), "formSubmissionResponseLabel",
                                        QStringLiteral("Form Submission Response is the message returned after the form "
                                                       "is submitted."));
    missingFieldResponseLabel = label(
        messages, tr("Missing Field Response:"), "missingFieldResponseLabel",
        QStringLiteral("Missing Field Response is the message returned if a required field is left blank.\n\nTo specify a "
                       "form field as mandatory, right click on it and choose 'Completion Required'."));
    emailVerificationMsgLabel = label(messages, tr("Email Verification Alert:"), "emailVerificationMsgLabel",
                                      QStringLiteral("Email Verification Alert is the message returned if an invalid email "
                                                     "address is entered."));
    botCheckerMsgLabel = label(messages, tr("Bot Checker Message:"), "botCheckerMsgLabel",
                               QStringLiteral("Bot Checker Message is the message returned when the bot answer is incorrect."));
    submitButtonValueLabel = label(messages, tr("Submit Button:"), "submitButtonValueLabel");
    postSubmitURLLabel = label(
        messages, tr("Post Submit Redirect URL:"), "postSubmitURLLabel",
        QStringLiteral("Post Submit Redirect URL is the web address the user is sent to after the form is submitted.\n\n"
                       "If left blank, the user will be sent back to the form after submission."));
    mForm->addRow(formSubmissionResponseLabel, formSubmissionResponse);
    mForm->addRow(missingFieldResponseLabel, missingFieldResponse);
    mForm->addRow(emailVerificationMsgLabel, emailVerificationMsg);
    mForm->addRow(botCheckerMsgLabel, botCheckerMsg);
    mForm->addRow(submitButtonValueLabel, submitButtonValue);
    mForm->addRow(postSubmitURLLabel, postSubmitURL);

    auto *mail = new QGroupBox(tr("Outgoing Mail (SMTP, optional)"), this);
    auto *sForm = new QFormLayout(mail);
    emailServerTextField = formSettingField(mail, "emailServerTextField");
    emailServerTextField->setPlaceholderText(tr("smtp.example.com or smtp.example.com:587"));
    emailUsernameTextField = formSettingField(mail, "emailUsernameTextField");
    emailPasswordTextField = formSettingField(mail, "emailPasswordTextField");
    emailPasswordTextField->setEchoMode(QLineEdit::Password);
    sForm->addRow(tr("Mail Server:"), emailServerTextField);
    sForm->addRow(tr("User Name:"), emailUsernameTextField);
    sForm->addRow(tr("Password:"), emailPasswordTextField);

    auto *buttons = new QDialogButtonBox(this);
    saveButton = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // The buttons are connected one by one, and the box's accepted signal is left unused, so Save
    // does not close the window by itself. It stays open with the typed text when
    // saveFormPreferences() returns false.
    connect(saveButton, &QPushButton::clicked, this, [this] { saveFormPreferences(); });
    connect(cancelButton, &QPushButton::clicked, this, &FormSettingsWindowController::hideFormPreferencesPanel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(responses);
    layout->addWidget(messages);
    layout->addWidget(mail);
    layout->addWidget(buttons);
    // Has to come last, since it writes into fields from all three groups.
    fillFromDocument();
}

// Copies the document's values into the fields. The messages and the redirect address are set even
// when empty; addresses and mail settings go through setIfAny, which leaves a field alone when
// there is no value.
void FormSettingsWindowController::fillFromDocument()
{
    const SKTDocument &d = m_document;
    auto setIfAny = [](QLineEdit *e, const QString &v) {
        if (!v.isEmpty())
            e->setText(v);
    };
    setIfAny(primaryResponseEmail, d.siteFeedbackEmail());
    setIfAny(secondaryResponseEmail, d.siteCCFeedbackEmail());
    setIfAny(emailServerTextField, d.formEmailServer());
    setIfAny(emailUsernameTextField, d.formEmailUsername());
    // A password held by the document wins. The store is asked only when that is empty and a
    // server is set, and a missing entry becomes an empty string, which leaves the field blank.
    QString password = d.formEmailPassword();
    if (password.isEmpty() && !d.formEmailServer().isEmpty())
        password = SecretStore::standard().secret(smtpAccount(d.formEmailServer(), d.formEmailUsername())).value_or(QString());
    setIfAny(emailPasswordTextField, password);
    formSubmissionResponse->setText(d.formSentResponse());
    missingFieldResponse->setText(d.formRequiredResponse());
    emailVerificationMsg->setText(d.formEmailVerificationMsg());
    botCheckerMsg->setText(d.formBotCheckerResponse());
    submitButtonValue->setText(d.formSubmitButtonValue());
    postSubmitURL->setText(d.formRedirectURL());
    formSubmitterIPCheckbox->setChecked(d.grabIPFlag() == 1);
    // Any option other than 1 selects button 0, so an unexpected stored value still leaves one
    // choice checked.
    if (QAbstractButton *b = emailDisplayOptionMatrix->button(d.formOrderLayoutOption() == 1 ? 1 : 0))
        b->setChecked(true);
}

// Checks first and writes afterwards: each refusal returns before the first setter, so a rejected
// entry leaves the document unchanged and the window open. Returns true once the values are in the
// document and the window is hidden.
bool FormSettingsWindowController::saveFormPreferences()
{
    const QString primary = primaryResponseEmail->text().trimmed();
    const QString secondary = secondaryResponseEmail->text().trimmed();
    const QString redirect = postSubmitURL->text().trimmed();
    // Both addresses may be empty. The primary is tested first, so if both are wrong the alert
    // names the primary and the secondary is reported on the next attempt.
    for (const QString &address : {primary, secondary}) {
        if (!address.isEmpty() && !FormHandlerWriter::isSingleAddress(address)) {
            Alert::run(tr("Invalid Email Address"),
                       tr("\"%1\" is not one e-mail address. Enter a single address such as name@example.com.").arg(address));
            return false;
        }
    }
    if (!FormHandlerWriter::isAcceptableRedirect(redirect)) {
        Alert::run(tr("Invalid Redirect Address"),
                   tr("The redirect address must start with http:// or https://, or be an address on this site."));
        return false;
    }
    SKTDocument &d = m_document;
    d.setFormRedirectURL(redirect);
    d.setFormRequiredResponse(missingFieldResponse->text());
    d.setFormSentResponse(formSubmissionResponse->text());
    d.setSiteFeedbackEmail(primary);
    d.setSiteCCFeedbackEmail(secondary);
    d.setFormEmailVerificationMsg(emailVerificationMsg->text());
    d.setFormBotCheckerResponse(botCheckerMsg->text());
    // Server and user are trimmed before they serve as the key and go into the document, so the
    // next load builds the same key from the document's values. The password is taken as typed,
    // since spaces can belong to it.
    const QString server = emailServerTextField->text().trimmed();
    const QString user = emailUsernameTextField->text().trimmed();
    const QString password = emailPasswordTextField->text();
    // The password goes to the SecretStore only; the page file never holds it.
    if (!server.isEmpty() || !user.isEmpty()) {
        // A failed store is reported but does not stop the save: the remaining settings are still
        // written, and the document object gets the password for the current session.
        if (!SecretStore::standard().setSecret(smtpAccount(server, user), password))
            Alert::run(tr("Password Not Kept"),
                       tr("The mail password could not be stored: %1").arg(SecretStore::standard().lastError()));
    }
    d.setFormEmailUsername(user);
    d.setFormEmailPassword(password);
    d.setFormEmailServer(server);
    d.setGrabIPFlag(formSubmitterIPCheckbox->isChecked() ? 1 : 0);
    // checkedId() is -1 when no button is checked, which becomes 0 here, the same fallback as in
    // fillFromDocument().
    d.setFormOrderLayoutOption(emailDisplayOptionMatrix->checkedId() == 1 ? 1 : 0);
    hideFormPreferencesPanel();
    return true;
}

// Hides the window without deleting it, and without touching the document, so for Cancel the typed
// values are simply not written. Focus is cleared first so that a field being edited finishes
// while the window is still visible.
void FormSettingsWindowController::hideFormPreferencesPanel()
{
    if (QWidget *w = focusWidget())
        w->clearFocus();
    hide();
}

// Opens a new window on each call, filled with the document's current values; unsaved text in an
// earlier one is not carried over. The parent is used only for placing it. The returned pointer is
// not owned by the caller and is valid while the document's slot, or another holder, keeps the
// controller.
FormSettingsWindowController *FormSettingsWindowController::showFormPreferences(SKTDocument &document, QWidget *parent)
{
    // The old window is hidden at once because its deletion may come later: the deleter uses
    // deleteLater(), which waits for the event loop and so allows the window to be replaced from
    // within one of its own handlers.
    if (const auto &old = DocumentWindowSlots::of(document).formSettingsWindowController())
        old->hide();
    // A window of its own, owned by the document (not by the calling window).
    std::shared_ptr<FormSettingsWindowController> controller(new FormSettingsWindowController(document),
                                                             [](FormSettingsWindowController *c) { c->deleteLater(); });
    // The slot shares ownership; without it the controller would be released when this function
    // returns.
    DocumentWindowSlots::of(document).setFormSettingsWindowController(controller);
    controller->show();
    // Comes after show(), which gives the window its laid-out size; before that rect() would
    // describe a default size. With the parent's centre at (600, 400) and a window of 400 by 300,
    // whose centre is (199, 149), it moves to (401, 251).
    if (parent)
        controller->move(parent->window()->geometry().center() - controller->rect().center());
    return controller.get();
}

// Tells the caller whether the form has a usable response address. This test is looser than the
// one on saving: an "@" anywhere is enough. Without one the user is offered the settings.
bool FormSettingsWindowController::checkFormResponseEmail(SKTDocument &document, QWidget *parent,
                                                          const QString &settingsPlace)
{
    const QString primary = document.siteFeedbackEmail();
    if (!primary.isEmpty() && primary.contains(QLatin1Char('@')))
        return true;
    const int answer = Alert::run(FormSettingsWording::checkResponseEmailTitle(),
                                  FormSettingsWording::responseEmailMissing(settingsPlace),
                                  {FormSettingsWording::buttonTitle(), localized("Cancel")});
    // The first button is the one that opens the settings; Cancel does nothing more.
    if (answer == Alert::FirstButton)
        showFormPreferences(document, parent);
    // False even when the settings were opened: show() returns at once, before an address can be
    // entered, so the caller has to stop and check again later.
    return false;
}
