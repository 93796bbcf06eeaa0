/*
 * Edits the outgoing mail account and tries it with a test message. The fields are filled once
 * from the stored settings, and saveMailSettings() writes them back. A test goes from testEmail()
 * to sendEmailNow(), which saves first and starts a MailSendJob; its finished signal reaches
 * testMailEnded(). A certificate failure there can lead through offerToTrustCertificate() to
 * another sendEmailNow(). The security segment is stored apart from the other fields, as soon as
 * it changes. The sheet and the log window are each kept in one application-wide guarded pointer.
 */
#include "window/mail/MailSettingWindowController.h"
#include "window/ApplicationOwned.h"

#include "edition/EditionSettings.h"
#include "mail/MailSendJob.h"
#include "mail/MailSettings.h"
#include "mail/Recipients.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/SecretStore.h"
#include "platform/SmtpClient.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "widgets/SegmentedControl.h"
#include "window/dialogs/ConnectionLogWindowController.h"

#include <QComboBox>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Our own small test message, written when the edition ships none.
const char *const kTestMail =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Test</title></head>\n"
    "<body><p>This is a test message sent with your sender settings.</p></body></html>\n";

// Prefers the message in the resources: with no template folder name set, that is
// templates/test/testemail.html below the resource path. Otherwise the built-in text is written to
// the work folder, or to the system's temporary folder when none is set. Truncating on open keeps
// remains of a longer earlier file out of the message.
QString testMailPath()
{
    const QString folder = EditionSettings::shared().templateFolderName.isEmpty()
                               ? QStringLiteral("templates")
                               : EditionSettings::shared().templateFolderName;
    const QString bundled = Bundle::resourcePath() + u'/' + folder + QStringLiteral("/test/testemail.html");
    if (QFileInfo::exists(bundled)) {
        qCInfo(lcMail) << "sample email exists";
        return bundled;
    }
    qCInfo(lcMail) << "sample email does not exists";
    QString base = EditionSettings::shared().tempWorkFolderPath;
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString path = base + QStringLiteral("/testemail.html");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(kTestMail);
    return path;
}

} // namespace

MailSettingWindowController::MailSettingWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MailSettingWindowController"));
    setWindowTitle(localized("Sender Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_presets = new QComboBox(this);
    m_presets->setObjectName(QStringLiteral("autoConfigureMatrix"));
    // This prompt shares the list with the real presets and is told from them only by its title:
    // choosing it runs the same lookup by text.
    m_presets->addItem(localized("Choose a provider"));
    for (const MailProviderPreset &p : MailSettings::presets())
        m_presets->addItem(p.title);
    form->addRow(localized("Provider:"), m_presets);
    auto field = [this, form](const char *name, const char *label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(localized(label), e);
        return e;
    };
    m_name = field("senderNameTextField", "Sender Name:");
    m_address = field("senderAddressTextField", "Sender E-mail:");
    m_server = field("mailServer", "SMTP Server:");
    m_user = field("mailUsername", "User Name:");
    m_password = field("mailPassword", "Password:");
    // Masks the display only; text() still returns the real password, which the warning and the
    // save rely on.
    m_password->setEchoMode(QLineEdit::Password);
    m_port = field("portNumberTextField", "Port:");
    // The order of the segments matters: their indexes are turned into connection types by
    // MailSettings and are also what a preset carries, so reordering them here changes what is
    // stored.
    m_segment = new SegmentedControl({QStringLiteral("STARTTLS"), QStringLiteral("SSL"), QStringLiteral("None")}, this);
    m_segment->setObjectName(QStringLiteral("connectionSegmentedControl"));
    form->addRow(localized("Security:"), m_segment);
    layout->addLayout(form);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("clearTextWarningLabel"));
    m_warning->setWordWrap(true);
    m_warning->hide();
    layout->addWidget(m_warning);
    auto *row = new QHBoxLayout;
    m_test = new QPushButton(localized("Send Test Mail"), this);
    m_test->setObjectName(QStringLiteral("testEmailButton"));
    m_cancel = new QPushButton(localized("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new QPushButton(localized("Save"), this);
    m_save->setObjectName(QStringLiteral("saveAndCloseButton"));
    m_save->setDefault(true);
    row->addWidget(m_test);
    row->addStretch();
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    layout->addLayout(row);

    // activated reports a user's choice, even of the entry already shown, so picking the same
    // provider again restores its values after manual edits.
    connect(m_presets, &QComboBox::activated, this,
            [this](int index) { autoconfigureMyMailServers(m_presets->itemText(index)); });
    // A "Save Anyway" was given for the previous security, so a new choice must be confirmed
    // afresh.
    connect(m_segment, &SegmentedControl::activated, this, [this] {
        m_clearTextAccepted = false;
        updatedConnection();
    });
    // The warning depends on both the security and the password, so the same check hangs on both
    // signals. An empty text means there is nothing to warn about and hides the label.
    auto warn = [this] {
        const QString w = MailSettings::clearTextWarning(
            MailSettings::connectionTypeForSegment(m_segment->selectedSegment()), m_password->text());
        m_warning->setText(w);
        m_warning->setVisible(!w.isEmpty());
    };
    connect(m_password, &QLineEdit::textChanged, this, warn);
    connect(m_segment, &SegmentedControl::activated, this, warn);
    connect(m_test, &QPushButton::clicked, this, &MailSettingWindowController::testEmail);
    connect(m_cancel, &QPushButton::clicked, this, &MailSettingWindowController::cancel);
    connect(m_save, &QPushButton::clicked, this, &MailSettingWindowController::hideMailSettingsPanel);
}


MailSettingWindowController::~MailSettingWindowController() = default;

// The parent counts only when the sheet has to be made. If the sheet was destroyed along with an
// earlier parent, the guarded pointer reads null and a new one is built.
MailSettingWindowController *MailSettingWindowController::shared(QWidget *parent)
{
    // The one sheet of the application.
    QPointer<MailSettingWindowController> &sheet = applicationWindow<MailSettingWindowController>();
    if (!sheet)
        sheet = new MailSettingWindowController(parent);
    return sheet;
}

MailSettingWindowController *MailSettingWindowController::showMailSettings(QWidget *parent)
{
    MailSettingWindowController *sheet = shared(parent);
    // Passing the window flags keeps the sheet a dialog; setParent() with the parent alone would
    // clear them and embed it as a plain child widget. Reparenting also hides the widget, so it
    // has to come before open().
    if (parent && sheet->parentWidget() != parent)
        sheet->setParent(parent, sheet->windowFlags());
    sheet->loadFields();
    sheet->m_clearTextAccepted = false;
    // Only the security is read back each time; the fields keep what they hold.
    sheet->m_segment->setSelectedSegment(
        MailSettings::segmentForConnectionType(UserDefaults::standard().stringForKey(MailKeys::connectionType)));
    // open() makes the sheet window-modal and returns at once, so the caller gets the pointer
    // while the sheet is still up.
    sheet->open();
    sheet->raise();
    return sheet;
}

void MailSettingWindowController::loadFields()
{
    // Loading happens once per sheet object, so text typed before a Cancel is still in the fields
    // at the next opening.
    if (m_loaded)
        return;
    m_loaded = true;
    const MailSettingsFields f = MailSettings::storedFields(UserDefaults::standard(), SecretStore::standard());
    // Kept as the baseline that saveMailSettings() hands to MailSettings::save() beside the new
    // values.
    m_shown = f;
    m_name->setText(f.senderName);
    m_address->setText(f.senderAddress);
    m_server->setText(f.server);
    m_user->setText(f.user);
    m_password->setText(f.password);
    m_port->setText(f.port);
}

void MailSettingWindowController::autoconfigureMyMailServers(const QString &title)
{
    const std::optional<MailProviderPreset> p = MailSettings::preset(title);
    if (!p)
        return;
    m_server->setText(p->host);
    m_port->setText(p->port);
    // The sender address doubles as the login name, so it should be filled in before a provider is
    // picked; an empty address empties the user name. Sender name and password stay untouched.
    m_user->setText(m_address->text());
    m_segment->setSelectedSegment(p->segment);
    // Only the security is stored here; host, port and user name wait in the fields for a save.
    updatedConnection();
}

// Writes past the Save button, so closing the sheet with Cancel does not take the new security
// back.
void MailSettingWindowController::updatedConnection()
{
    MailSettings::storeSegment(m_segment->selectedSegment(), UserDefaults::standard());
}

bool MailSettingWindowController::saveMailSettings()
{
    const QString warning = MailSettings::clearTextWarning(
        MailSettings::connectionTypeForSegment(m_segment->selectedSegment()), m_password->text());
    // Asked once while the sheet is shown: a test mail and then Save do not
    // ask again for the same choice.
    if (!warning.isEmpty() && !m_clearTextAccepted) {
        // Every answer but the first button counts as withdrawal, and nothing has been written by
        // this point.
        if (Alert::run(localized("Password without encryption"), warning,
                       {localized("Save Anyway"), localized("Cancel")}) != Alert::FirstButton)
            return false;
        m_clearTextAccepted = true;
    }
    // The values are matched to the struct's members by position, so their order must follow its
    // declaration. Outer spaces are cut, so " 587 " becomes "587", but the password is taken as
    // typed because a space may belong to it.
    MailSettingsFields f{m_name->text().trimmed(), m_address->text().trimmed(), m_server->text().trimmed(),
                         m_user->text().trimmed(), m_password->text(), m_port->text().trimmed()};
    QString error;
    const bool ok = MailSettings::save(f, UserDefaults::standard(), SecretStore::standard(), &error, &m_shown);
    // The field is set from f after the call, so it shows the port as f then holds it, at the
    // least without outer spaces.
    m_port->setText(f.port);
    m_shown = f;
    if (!ok) {
        Alert::run(localized("Settings not saved"), error, {localized("OK")});
        return false;
    }
    return true;
}

// A failed save or a withdrawal leaves the sheet open with everything still typed in.
void MailSettingWindowController::hideMailSettingsPanel()
{
    if (saveMailSettings())
        done(1);
}

// Ends with the same result code as a successful save, so the dialog's result does not tell the
// two apart.
void MailSettingWindowController::cancel()
{
    done(1);
}

bool MailSettingWindowController::isSending() const
{
    return m_job && m_job->isRunning();
}

void MailSettingWindowController::testEmail()
{
    if (isSending())
        return;
    // One arg() call with three values fills the places in a single pass, so a user name
    // containing "%1" is shown as typed and not replaced in turn.
    const QString text =
        localized("This App will send a test email to %1 using the mail settings entered here.\nSMTP Server: %2\nUsername: %3")
            .arg(m_address->text(), m_server->text(), m_user->text());
    if (Alert::run(localized("Test Settings"), text, {localized("Proceed"), localized("Cancel")}) == Alert::FirstButton)
        sendEmailNow();
}

void MailSettingWindowController::sendEmailNow()
{
    // The request below is built without being given an account, so what was typed has to be in
    // the settings first.
    if (!saveMailSettings())
        return;
    RecipientLists lists;
    QString error;
    // The CC and BCC lists are empty, which leaves the sender's own address as the only input. A
    // parse error goes to testMailEnded() like a failed send, so both end in the same alert and
    // signal.
    if (!Recipients::parse(m_address->text(), QString(), QString(), &lists, &error)) {
        testMailEnded(false, error + u'\n');
        return;
    }
    MailSendRequest request = MailSendRequest::fromSettings(
        testMailPath(), localized("Test email from %1").arg(Bundle::displayName()), lists);
    request.asWritten = false;
    // The job is made and connected once and then reused; connecting again for each send would run
    // testMailEnded() several times per test.
    if (!m_job) {
        m_job = new MailSendJob(this);
        connect(m_job, &MailSendJob::finished, this, &MailSettingWindowController::testMailEnded);
    }
    // Disabled before start(), so a job that ended during that call would still find the button
    // enabled again by testMailEnded().
    m_test->setEnabled(false);
    if (!m_job->start(request))
        testMailEnded(false, localized("A send is already under way.") + u'\n');
}

bool MailSettingWindowController::offerToTrustCertificate()
{
    // Reads the stored account, not the fields, so the certificate is fetched from the server that
    // was saved for the test.
    const MailAccount a = MailSettings::load();
    SmtpClient::Options o;
    o.host = a.host;
    o.port = a.port;
    o.security = a.security;
    o.connectTimeoutMs = 10000;
    QByteArray pem;
    QString why;
    bool fetched = false;
    // Read off the main thread: a slow server does not stop the window.
    std::unique_ptr<QThread> probe(QThread::create([&] { fetched = SmtpClient(o).fetchServerCertificate(&pem, &why); }));
    QEventLoop wait;
    connect(probe.get(), &QThread::finished, &wait, &QEventLoop::quit);
    probe->start();
    // A thread that has already ended needs no loop. One ending between this check and exec()
    // still stops it, because quit() arrives as a queued event. User input is held back meanwhile,
    // so no click can start another action during the wait.
    if (!probe->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread writes pem, why and fetched by reference, so it must have ended before they are
    // read, and before the QThread object is destroyed.
    probe->wait();
    if (!fetched) {
        qCInfo(lcMail) << "no certificate to offer:" << why;
        return false;
    }
    const QString file = MailSettings::trustedCertificateFile(a.host, a.port, a.security);
    // An existing file for this host, port and security means a certificate was accepted before;
    // it changes the wording only, and the user is asked either way.
    const QString opening =
        QFileInfo::exists(file)
            ? localized("The certificate of %1 is not the one you trusted before: it may have been renewed, or "
                        "someone may stand between you and the server.")
            : localized("The mail server %1 shows a certificate that this computer does not know, as a self-hosted "
                        "server with a private certificate does.");
    // Both parts use %1, so each is filled in before they are joined; a single arg() on the joined
    // text would put the host in place of the fingerprint.
    const QString text = opening.arg(a.host) + QStringLiteral("\n\n")
        + localized("SHA-256 fingerprint:\n%1\n\nTrust it only if this is the fingerprint your server shows. The "
                    "trust is kept for this server alone, and a different certificate is refused again.")
              .arg(SmtpClient::fingerprintSha256(pem));
    if (Alert::run(localized("Trust This Server's Certificate?"), text, {localized("Trust"), localized("Cancel")})
        != Alert::FirstButton)
        return false;
    QString error;
    if (!MailSettings::trustCertificate(a.host, a.port, a.security, pem, &error)) {
        Alert::run(localized("Settings not saved"), error, {localized("OK")});
        return false;
    }
    return true;
}

void MailSettingWindowController::testMailEnded(bool success, const QString &log)
{
    // Enabled first for every outcome; a repeated send disables the button again in
    // sendEmailNow().
    m_test->setEnabled(true);
    // A certificate no authority vouches for may be the user's own server's:
    // once trusted, the test mail goes again.
    const QString first = log.section(u'\n', 0, 0);
    // The failure is recognised by the English wording of the log's first line, so rewording or
    // translating that message would end the offer. The offer stands last in the condition because
    // it contacts the server and asks the user.
    if (!success && first.startsWith(QLatin1String("The secure connection to"))
        && first.contains(QLatin1String("certificate"), Qt::CaseInsensitive) && offerToTrustCertificate()) {
        sendEmailNow();
        // Leaves the alert and the signal to the end of the repeated send.
        return;
    }
    if (success) {
        Alert::inform(localized("Mail Sent"),
                      localized("The test email has been sent to %1, you should receive it within a few minutes.\n\n"
                                "If you are not able to find it in the Mail Inbox, please also check in the spam "
                                "folder in case it's mis-filtered.")
                          .arg(m_address->text()),
                      {localized("OK")});
    } else if (Alert::run(localized("Oops, we seem to have run into an error"),
                          localized("Please double check Sender Settings and check Error Log for more details."),
                          {localized("View Error Log"), localized("Cancel")})
               == Alert::FirstButton) {
        showConnectionLog(log);
    }
    Q_EMIT testMailFinished(success);
}

ConnectionLogWindowController *MailSettingWindowController::showConnectionLog(const QString &log)
{
    // The one connection log window of the mail settings.
    QPointer<ConnectionLogWindowController> &window = applicationWindow<ConnectionLogWindowController>();
    if (!window) {
        // Made without a parent, so it does not go away with the sheet; with delete-on-close off,
        // a closed window is reused for the next log.
        window = new ConnectionLogWindowController;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    window->showConnectionLog(log);
    window->setWindowTitle(localized("Error log"));
    return window;
}
