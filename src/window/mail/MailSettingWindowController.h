#pragma once
// The sender settings sheet: the SMTP account with provider presets, the
// connection security (stored at once when the segment changes), and a
// test mail sent through the account as typed. The password goes to the
// secret store only.
#include <QDialog>
#include <QPointer>

#include "mail/MailSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedControl;
class MailSendJob;
class ConnectionLogWindowController;

class MailSettingWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit MailSettingWindowController(QWidget *parent = nullptr);
    ~MailSettingWindowController() override;

    // The application's one sheet, made on first use and kept.
    static MailSettingWindowController *shared(QWidget *parent = nullptr);
    // Opens the sheet over `parent` (showMailSettings:).
    static MailSettingWindowController *showMailSettings(QWidget *parent);
    // The application's error log window ("Error log").
    static ConnectionLogWindowController *showConnectionLog(const QString &log);

    // Applies the preset titled exactly `title`; an unknown title changes nothing.
    void autoconfigureMyMailServers(const QString &title);
    // Stores the segment's security at once (updatedConnection).
    void updatedConnection();
    // Stores every field; false when the store could not be written or the
    // user withdrew after the clear-text warning.
    bool saveMailSettings();
    // Save and close / close without storing more.
    void hideMailSettingsPanel();
    void cancel();
    // Asks, then sends the test mail to the sender's own address.
    void testEmail();
    void sendEmailNow();
    bool isSending() const;

    QLineEdit *senderNameField() const { return m_name; }
    QLineEdit *senderAddressField() const { return m_address; }
    QLineEdit *mailServer() const { return m_server; }
    QLineEdit *mailUsername() const { return m_user; }
    QLineEdit *mailPassword() const { return m_password; }
    QLineEdit *portField() const { return m_port; }
    SegmentedControl *connectionSegment() const { return m_segment; }
    QComboBox *autoConfigurePopUp() const { return m_presets; }
    QPushButton *saveAndCloseButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *testButton() const { return m_test; }

Q_SIGNALS:
    // The test mail ended (after its alert).
    void testMailFinished(bool success);

private:
    void loadFields();
    void testMailEnded(bool success, const QString &log);
    // After a certificate failure: shows the server's certificate
    // fingerprint and, when the user trusts it, keeps it for that server.
    bool offerToTrustCertificate();

    QComboBox *m_presets;
    QLineEdit *m_name;
    QLineEdit *m_address;
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_port;
    SegmentedControl *m_segment;
    QLabel *m_warning;
    QPushButton *m_test;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QPointer<MailSendJob> m_job;
    bool m_loaded = false;
    MailSettingsFields m_shown; // the fields as loaded or last saved
    bool m_clearTextAccepted = false; // "Save Anyway" given while shown
};
