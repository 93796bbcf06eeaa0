#pragma once
// The publishing settings window: server, login, remote path, base URL,
// port, passive mode and protocol; save and close with value checks, the
// connection test, and a drawer with the saved-server list.
//
// Text fields store an edit under their key when it is committed; protocol
// and mode store at once. The password goes to the SecretStore only.
#include <QDialog>
#include <QHash>
#include <memory>

#include "publish/ConnectionTest.h"
#include "publish/TransferSettings.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class ConnectionLogWindowController;
class SavedMailingListViewController;

class PreferenceWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit PreferenceWindowController(QWidget *parent = nullptr);
    explicit PreferenceWindowController(const TransferSettings &settings, QWidget *parent = nullptr);
    ~PreferenceWindowController() override;

    // Opens the window (window-modal on a parent, else a window of its own).
    void showPreferencesPanel();
    void cancelPreferencesModalSheet();
    void saveFTPSettings();
    void runValueVerifications();
    void saveSettings();
    void refreshSettings();
    void setFTPType(int segment);
    void setFTPMode(bool passive);
    void toggleSavedMailingListDrawer();
    void setupSavedMailingListDrawer();

    // Connection test and its log.
    void askToTest();
    void showFTPConnectionAlerts(bool webAccessOk, const QString &address);
    void showFailedUploadAlert();
    void showConnectionLog();

    ConnectionTest &connectionTest() { return *m_test; }
    QString connectionLog() const { return m_test->connectionLog(); }
    ConnectionLogWindowController *connectionLogController() const { return m_logWindow; }
    SavedMailingListViewController *savedMailingListViewController() const { return m_savedList; }
    QFrame *saveMailingListDrawer() const { return m_drawer; }
    bool isDrawerOpen() const;

    static constexpr int kDrawerWidth = 250;
    static constexpr int kDrawerHeight = 500;

private:
    void build();
    void bindField(QLineEdit *field, const QString &key);
    // Keeps the password field's text for the account the settings now
    // name; the entry it had under the account before goes.
    void storePassword();
    // After a change of the account's server, port, user or protocol: a
    // password typed goes along; one only read is replaced by the password
    // kept for the new account, if any.
    void accountChanged();
    void testFinished(ConnectionTest::Outcome outcome, const QString &address);

    TransferSettings m_settings;
    // Each field's text as last shown or stored: only a field the user
    // changed is stored, so another instance's change of the others stays.
    QHash<QString, QString> m_shown;
    // The account whose password the field shows: read from it or kept there.
    SecretStore::Account m_passwordAccount;
    std::unique_ptr<ConnectionTest> m_test;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_baseUrl = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_remotePath = nullptr;
    QWidget *m_typeControl = nullptr;
    QButtonGroup *m_typeGroup = nullptr;
    QCheckBox *m_passive = nullptr;
    QPushButton *m_saveAndClose = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_bookmark = nullptr;
    QFrame *m_drawer = nullptr;
    SavedMailingListViewController *m_savedList = nullptr;
    ConnectionLogWindowController *m_logWindow = nullptr;
};
