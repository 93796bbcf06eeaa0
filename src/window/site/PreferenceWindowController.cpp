/*
 * Edits one set of server settings in a dialog and tries them against the server. A field writes
 * its text into m_settings as soon as its editing ends, and m_shown remembers for each key the
 * text last loaded or stored, so that an untouched field writes nothing. The password goes its own
 * way, because it is stored for an account and the server, user name, port and protocol can change
 * which account that is. Saving and testing both go through runValueVerifications first, which
 * tidies the texts and stores what changed. Saving then closes the dialog and offers the values to
 * the saved list, while a test reports back through signals that end in testFinished and its
 * alerts.
 */
#include "window/site/PreferenceWindowController.h"

#include "edition/DataCentre.h"
#include "widgets/NamedWidget.h"
#include "window/dialogs/ProgressWindow.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/site/SavedMailingListViewController.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The position in this list is also the button id in m_typeGroup and the segment number that
// setFTPType receives. refreshSettings spells out 1 for SFTP and 2 for FTPS, so a new order here
// needs the same change there.
const QStringList kTypes = {QStringLiteral("FTP"), QStringLiteral("SFTP"), QStringLiteral("FTPS")};
}

PreferenceWindowController::PreferenceWindowController(QWidget *parent)
    : PreferenceWindowController(TransferSettings(), parent)
{
}

// The order matters: refreshSettings fills widgets that build creates, and the drawer's list is
// put into a frame that build makes.
PreferenceWindowController::PreferenceWindowController(const TransferSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_test(std::make_unique<ConnectionTest>())
{
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(QStringLiteral("Publishing Settings"));
    m_test->setSettings(m_settings);
    build();
    refreshSettings();
    setupSavedMailingListDrawer();
    // Each such notification reloads the fields from m_settings, so text still being typed and not
    // yet committed is replaced by the stored value.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("contactUpdated"), this,
                                                    &PreferenceWindowController::refreshSettings);
    // The two signals split the end of a test: uploadFinished takes the progress window away, and
    // finished brings the outcome from which testFinished chooses an alert.
    connect(m_test.get(), &ConnectionTest::uploadFinished, this, [] { DataCentre::dismissProgressIndicator(); });
    connect(m_test.get(), &ConnectionTest::finished, this, &PreferenceWindowController::testFinished);
}

PreferenceWindowController::~PreferenceWindowController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The log window is created without a parent, so no widget tree deletes it. It may never have
    // been opened, and deleting null does nothing.
    delete m_logWindow;
    // The fields outlive this object's members: a focus change while they
    // go stores nothing.
    for (QLineEdit *f : {m_server, m_username, m_password, m_baseUrl, m_port, m_remotePath})
        if (f)
            disconnect(f, nullptr, this, nullptr);
}

// Creates the widgets first and makes the connections last. Nothing is loaded here; the values
// come from refreshSettings.
void PreferenceWindowController::build()
{
    // The fields start as children of the dialog; adding them to a form layout moves them under
    // that layout's group box.
    auto field = [this](const char *name, const QString &placeholder = QString()) {
        auto *f = new QLineEdit(this);
        f->setObjectName(QLatin1String(name));
        f->setPlaceholderText(placeholder);
        f->setMinimumWidth(280);
        return f;
    };
    m_server = field("FTPServer", QStringLiteral("ftp.example.com"));
    m_username = field("FTPUsername");
    m_password = field("FTPPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_remotePath = field("FTPRemotePath", QStringLiteral("public_html"));
    m_baseUrl = field("FTPWebsiteBaseURL", QStringLiteral("http://www.example.com"));
    m_port = field("FTPServerPortNumber", QStringLiteral("21"));
    m_port->setMinimumWidth(80);
    m_port->setMaximumWidth(100);

    auto *login = makeNamed<QGroupBox>(QStringLiteral("loginDetailsBox"), QStringLiteral("Login Details"), this);
    auto *loginForm = new QFormLayout(login);
    loginForm->addRow(QStringLiteral("Server:"), m_server);
    loginForm->addRow(QStringLiteral("User Name:"), m_username);
    loginForm->addRow(QStringLiteral("Password:"), m_password);
    loginForm->addRow(QStringLiteral("Remote Path:"), m_remotePath);

    auto *web = makeNamed<QGroupBox>(QStringLiteral("websiteBaseURLBox"), QStringLiteral("Website Base URL"), this);
    auto *webForm = new QFormLayout(web);
    webForm->addRow(QStringLiteral("Base URL:"), m_baseUrl);

    auto *advanced = makeNamed<QGroupBox>(QStringLiteral("advancedSettingsBox"),
                                          QStringLiteral("Advanced Settings"), this);
    m_typeControl = makeNamed<QWidget>(QStringLiteral("FTPTypeSegmentedControl"), advanced);
    auto *segments = new QHBoxLayout(m_typeControl);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_typeGroup = new QButtonGroup(this);
    // Exclusive means that a click on the checked segment cannot uncheck it, so once
    // refreshSettings has picked a protocol one stays chosen.
    m_typeGroup->setExclusive(true);
    for (int i = 0; i < kTypes.size(); ++i) {
        auto *b = new QToolButton(m_typeControl);
        b->setObjectName(QStringLiteral("FTPTypeSegment%1").arg(i));
        b->setText(kTypes[i]);
        b->setCheckable(true);
        b->setMinimumWidth(64);
        m_typeGroup->addButton(b, i);
        segments->addWidget(b);
    }
    segments->addStretch();
    m_passive = makeNamed<QCheckBox>(QStringLiteral("FTPPassiveModeCheckbox"),
                                     QStringLiteral("Passive Mode"), advanced);
    auto *advancedForm = new QFormLayout(advanced);
    advancedForm->addRow(QStringLiteral("Port:"), m_port);
    advancedForm->addRow(QStringLiteral("Protocol:"), m_typeControl);
    advancedForm->addRow(QString(), m_passive);

    m_bookmark = makeNamed<QPushButton>(QStringLiteral("FTPBookmarkButton"), QStringLiteral("Saved Servers"), this);
    m_bookmark->setCheckable(true);
    m_testButton = makeNamed<QPushButton>(QStringLiteral("testButton"), QStringLiteral("Test Connection"), this);
    m_cancel = makeNamed<QPushButton>(QStringLiteral("cancelButton"), QStringLiteral("Cancel"), this);
    m_saveAndClose = makeNamed<QPushButton>(QStringLiteral("saveAndCloseButton"),
                                            QStringLiteral("Save and Close"), this);
    m_saveAndClose->setDefault(true);
    // Push buttons in a dialog are auto-default from the start, so Return would press whichever
    // has the focus. Leaving this to Save and Close alone keeps Return from starting a test or
    // cancelling.
    for (QPushButton *b : {m_bookmark, m_testButton, m_cancel, m_saveAndClose})
        b->setAutoDefault(b == m_saveAndClose);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_bookmark);
    buttons->addStretch();
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_saveAndClose);

    auto *main = new QVBoxLayout;
    main->addWidget(login);
    main->addWidget(web);
    main->addWidget(advanced);
    main->addStretch();
    main->addLayout(buttons);

    m_drawer = makeNamed<QFrame>(QStringLiteral("saveMailingListDrawer"), this);
    m_drawer->setFrameShape(QFrame::StyledPanel);
    m_drawer->setFixedSize(kDrawerWidth, kDrawerHeight);
    m_drawer->setLayout(new QVBoxLayout);
    m_drawer->layout()->setContentsMargins(0, 0, 0, 0);
    m_drawer->hide();

    auto *root = new QHBoxLayout(this);
    // The dialog's size follows its layout, so it widens when the drawer is shown and shrinks
    // again when it is hidden. The user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addLayout(main);
    root->addWidget(m_drawer, 0, Qt::AlignTop);

    // The signals used here, editingFinished, clicked and idClicked, are not sent by setText or
    // setChecked. Filling the widgets from code therefore stores nothing back.
    bindField(m_server, TransferKeys::server);
    bindField(m_username, TransferKeys::username);
    bindField(m_remotePath, TransferKeys::remotepath);
    bindField(m_baseUrl, TransferKeys::baseurl);
    bindField(m_port, TransferKeys::portnumber);
    connect(m_password, &QLineEdit::editingFinished, this, &PreferenceWindowController::storePassword);
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &PreferenceWindowController::setFTPType);
    connect(m_passive, &QCheckBox::clicked, this, &PreferenceWindowController::setFTPMode);
    connect(m_bookmark, &QPushButton::clicked, this, &PreferenceWindowController::toggleSavedMailingListDrawer);
    connect(m_testButton, &QPushButton::clicked, this, &PreferenceWindowController::askToTest);
    connect(m_cancel, &QPushButton::clicked, this, &PreferenceWindowController::cancelPreferencesModalSheet);
    connect(m_saveAndClose, &QPushButton::clicked, this, &PreferenceWindowController::saveFTPSettings);
}

// Stores a field's text under its key when editing ends. The lambda holds its own copy of the key,
// so the caller's string need not live on.
void PreferenceWindowController::bindField(QLineEdit *field, const QString &key)
{
    connect(field, &QLineEdit::editingFinished, this, [this, field, key] {
        // editingFinished also comes when the focus merely passes through. With "21" loaded into
        // the port and left as it is, m_shown holds "21" too and neither the settings nor the
        // password are touched.
        if (m_shown.value(key) == field->text())
            return;
        m_settings.setValue(key, field->text());
        m_shown.insert(key, field->text());
        // These values can lead to another account, as the protocol can in setFTPType. The new
        // value is already stored at this point, which accountChanged needs because it asks
        // m_settings for the current account.
        if (key == TransferKeys::server || key == TransferKeys::username || key == TransferKeys::portnumber)
            accountChanged();
    });
}

void PreferenceWindowController::storePassword()
{
    // The entry under the previous account stays: every edition keeps its
    // passwords in one store, and another's settings may name that account.
    m_settings.setPassword(m_password->text());
    // Remembers whose password the field holds, so that accountChanged can tell a real change of
    // account from an edit that leads back to the same one.
    m_passwordAccount = m_settings.currentAccount();
}

void PreferenceWindowController::accountChanged()
{
    // The account as it now stands may be another saved site's, with its
    // own password. Unless the user typed the field's password, the field
    // shows that one and nothing is written over it, also when the window
    // is then cancelled.
    if (!m_password->isModified() && m_settings.currentAccount() != m_passwordAccount) {
        // When the new account has no password kept, control falls through and the field's present
        // text is stored for it. For example, going from account A to B with an untouched field
        // shows B's password if there is one, else A's is stored under B as well.
        if (const QString kept = m_settings.password(); !kept.isEmpty()) {
            const QSignalBlocker block(m_password);
            // setText clears the field's modified flag, so a password filled in here does not
            // count as typed at the next change of account.
            m_password->setText(kept);
            m_passwordAccount = m_settings.currentAccount();
            return;
        }
    }
    // Else a password typed goes along to the account as it now stands;
    // with none typed nothing is kept.
    if (!m_password->text().isEmpty())
        storePassword();
}

// With a parent the dialog opens as a window-modal sheet, and open returns at once instead of
// waiting for an answer. Without one it is an ordinary window that blocks nothing.
void PreferenceWindowController::showPreferencesPanel()
{
    if (parentWidget()) {
        setWindowModality(Qt::WindowModal);
        open();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void PreferenceWindowController::cancelPreferencesModalSheet()
{
    // saveSettings closes through here too, so the dialog ends with result 1 either way. Values
    // already committed by the fields stay in m_settings.
    done(1);
}

// Loads every widget from m_settings, at construction and again on each contactUpdated
// notification.
void PreferenceWindowController::refreshSettings()
{
    const QList<std::pair<QLineEdit *, QString>> fields = {
        {m_server, TransferKeys::server},     {m_username, TransferKeys::username},
        {m_remotePath, TransferKeys::remotepath}, {m_baseUrl, TransferKeys::baseurl},
        {m_port, TransferKeys::portnumber}};
    for (const auto &[f, key] : fields) {
        const QSignalBlocker block(f);
        f->setText(m_settings.value(key));
        // The text is read back from the field, not taken from the settings, so that later
        // comparisons are with what the line edit really holds.
        m_shown.insert(key, f->text());
    }
    {
        const QSignalBlocker block(m_password);
        // This also resets the modified flag, so the loaded password counts as not typed until the
        // user edits it.
        m_password->setText(m_settings.password());
        m_passwordAccount = m_settings.currentAccount();
    }
    const QString type = m_settings.value(TransferKeys::connectiontype);
    // An empty or unknown type selects segment 0, FTP.
    const int segment = type == QLatin1String("SFTP") ? 1 : type == QLatin1String("FTPS") ? 2 : 0;
    m_typeGroup->button(segment)->setChecked(true);
    const QSignalBlocker block(m_passive);
    m_passive->setChecked(m_settings.passiveMode());
}

void PreferenceWindowController::setFTPType(int segment)
{
    // A segment outside the list falls back to FTP. The type is stored before accountChanged runs,
    // which looks up the account from the stored values.
    m_settings.setValue(TransferKeys::connectiontype, kTypes.value(segment, kTypes[0]));
    accountChanged();
}

void PreferenceWindowController::setFTPMode(bool passive)
{
    m_settings.setValue(TransferKeys::connectionmode, passive ? QStringLiteral("Passive") : QStringLiteral("Active"));
}

// Brings the fields into the form to be stored, then stores them. Both saveFTPSettings and
// askToTest call it before they use the values.
void PreferenceWindowController::runValueVerifications()
{
    // Losing the focus sends editingFinished, so the raw text is stored and noted in m_shown
    // before the checks below rewrite it.
    if (QWidget *focus = focusWidget())
        focus->clearFocus(); // a field being edited commits its text
    m_port->setText(TransferSettings::portDigits(m_port->text()));
    for (QLineEdit *f : {m_server, m_remotePath, m_baseUrl})
        f->setText(TransferSettings::pathChecks(f->text()));
    // Runs on the text that pathChecks has already gone over in the loop above, so the order of
    // the two checks counts.
    m_baseUrl->setText(TransferSettings::URLCheck(m_baseUrl->text()));
    // setText sends no editingFinished, so texts rewritten above must be stored by hand. If the
    // port was committed as "21 " and portDigits leaves "21", m_shown still says "21 ", the two
    // differ and the pair is added.
    QList<std::pair<QString, QString>> changed;
    for (const auto &[key, field] : {std::pair{TransferKeys::server, m_server}, {TransferKeys::remotepath, m_remotePath},
                                     {TransferKeys::username, m_username}, {TransferKeys::baseurl, m_baseUrl},
                                     {TransferKeys::portnumber, m_port}})
        if (m_shown.value(key) != field->text()) {
            changed.append({key, field->text()});
            m_shown.insert(key, field->text());
        }
    // The changes go in together and before storePassword, since the account under which the
    // password is kept is read from these settings. accountChanged is not called, so the field's
    // password is used as it stands.
    m_settings.setValues(changed);
    // The password belongs to the account as it now stands.
    storePassword();
}

// Base URL, server, user name and password must be filled for saving without a question. An empty
// port or remote path raises none.
void PreferenceWindowController::saveFTPSettings()
{
    runValueVerifications();
    if (!m_baseUrl->text().isEmpty() && !m_server->text().isEmpty() && !m_username->text().isEmpty()
        && !m_password->text().isEmpty()) {
        saveSettings();
        return;
    }
    const int answer = Alert::run(QStringLiteral("Required Values Incomplete"),
                                  QStringLiteral("Some of the required FTP settings appears to be incomplete.  We "
                                                 "recommend double checking to make sure all fields are completed as "
                                                 "required by your web host."),
                                  {QStringLiteral("Check Settings Again"), QStringLiteral("Save Anyways")});
    // Any other answer leaves the dialog open. The values are already in m_settings by now, so
    // this choice decides only about closing and about the saved list.
    if (answer == Alert::SecondButton)
        saveSettings();
}

void PreferenceWindowController::saveSettings()
{
    // Closing hides the dialog but does not destroy it on the spot, so the fields can still be
    // read for the record below.
    cancelPreferencesModalSheet();
    QVariantMap record;
    record.insert(TransferKeys::server, m_server->text());
    record.insert(TransferKeys::remotepath, m_remotePath->text());
    record.insert(TransferKeys::username, m_username->text());
    record.insert(TransferKeys::baseurl, m_baseUrl->text());
    record.insert(TransferKeys::portnumber, m_port->text());
    record.insert(TransferKeys::password, m_password->text());
    record.insert(TransferKeys::connectionmode, m_passive->isChecked() ? QStringLiteral("Passive") : QStringLiteral("Active"));
    // checkedId is -1 when no segment is checked; the fallback then records FTP.
    record.insert(TransferKeys::connectiontype, kTypes.value(m_typeGroup->checkedId(), kTypes[0]));
    // The notification goes out only when addToSavedList answers true.
    if (m_settings.addToSavedList(record))
        NotificationCenter::defaultCenter().post(QStringLiteral("savedFTPListUpdated"), this);
}

void PreferenceWindowController::setupSavedMailingListDrawer()
{
    // The constructor and each toggle of the drawer come through here; the check keeps a second
    // list from being added to the frame.
    if (m_savedList)
        return;
    m_savedList = new SavedMailingListViewController(m_settings, m_drawer);
    m_drawer->layout()->addWidget(m_savedList);
}

bool PreferenceWindowController::isDrawerOpen() const
{
    // isVisibleTo asks whether the drawer would show if the dialog did, so the answer is right
    // even while the dialog itself is hidden.
    return m_drawer->isVisibleTo(const_cast<PreferenceWindowController *>(this));
}

void PreferenceWindowController::toggleSavedMailingListDrawer()
{
    setupSavedMailingListDrawer();
    const bool open = !isDrawerOpen();
    m_drawer->setVisible(open);
    // A click has already flipped the checkable button, but a call from elsewhere has not. Setting
    // it from the drawer's state keeps both in step, and setChecked sends no clicked signal that
    // would toggle again.
    m_bookmark->setChecked(open);
}

void PreferenceWindowController::askToTest()
{
    // One test at a time: a second request is dropped before the user is asked anything.
    if (m_test->isRunning())
        return;
    const int answer = Alert::run(QStringLiteral("Would you like to test connection?"),
                                  QStringLiteral("This App will try to upload a test file named app_ftp_test.html to "
                                                 "the FTP server to test connection"),
                                  {QStringLiteral("Yes"), QStringLiteral("Cancel")});
    if (answer != Alert::FirstButton)
        return;
    // Comes after the question, so declining the test neither tidies the fields nor stores them.
    runValueVerifications();
    // Shown before the test starts, so that current() below can find the window and give it a
    // working cancel button.
    DataCentre::showProgressIndicator();
    if (m_test->testFTPServer()) {
        // testFinished enables the button again, whatever the outcome.
        m_testButton->setEnabled(false);
        if (ProgressIndicatorWindowController *w = ProgressIndicatorWindowController::current()) {
            w->setCancellable(true);
            connect(w, &ProgressIndicatorWindowController::cancelRequested, m_test.get(), &ConnectionTest::cancel);
        }
    } else {
        // The test did not start, so the progress window is taken down here instead of waiting for
        // a signal.
        DataCentre::dismissProgressIndicator();
    }
}

void PreferenceWindowController::testFinished(ConnectionTest::Outcome outcome, const QString &address)
{
    m_testButton->setEnabled(true);
    // Cancelling is handled apart from failure and returns early, so the user is not also told
    // that the upload failed.
    if (outcome == ConnectionTest::Outcome::Cancelled) {
        if (Alert::run(QStringLiteral("Connection Test Cancelled"), m_test->notSentText(),
                       {QStringLiteral("View Connection Log"), QStringLiteral("OK")})
            == Alert::FirstButton)
            showConnectionLog();
        return;
    }
    if (outcome == ConnectionTest::Outcome::UploadFailed)
        showFailedUploadAlert();
    else
        showFTPConnectionAlerts(outcome == ConnectionTest::Outcome::WebAccessSucceeded, address);
}

// Reached only when the upload worked; webAccessOk tells whether the file could then be read at
// the address. On success the address heads the alert, on failure it is set into the explanation
// at %1.
void PreferenceWindowController::showFTPConnectionAlerts(bool webAccessOk, const QString &address)
{
    if (webAccessOk) {
        Alert::inform(address, QStringLiteral("File Upload Test:  Success \nWeb Access Test: Success"), {QStringLiteral("OK")});
        return;
    }
    Alert::run(QStringLiteral("File Upload Test:  Success \nWeb Access Test: Failed"),
               QStringLiteral("This means the App is able to connect successfully and it was able to successfully "
                              "upload a test file named \"app_ftp_test.html\" \n\nThe reason it returned failed status "
                              "for Web Access is because the App was not able to access the uploaded file at "
                              "URL:\n\"%1\" \n\n Common causes:\n\n 1. Incomplete or incorrect Website Base URL. This "
                              "is your domain name, and you should enter it starting with the http:// prefix. \n\n 2. "
                              "Incorrect Server Remote Path. This setting may not be required if your FTP account "
                              "logs you directly into the folder for publishing files to the web.\n\nIf your account "
                              "logs into a parent folder, you will need to enter in the remote path in order to point "
                              "this App to the web publishing folder.  The most common web publishing folder name is "
                              "\"public_html\", this may vary depending on your web server settings, you should "
                              "contact your web host provider to verify the exact path.")
                   .arg(address),
               {QStringLiteral("OK")});
}

void PreferenceWindowController::showFailedUploadAlert()
{
    // Empty unless the test file may have gone live.
    const QString text = m_test->mayBeLive().isEmpty() ? QString() : m_test->notSentText();
    // With nothing possibly live the text is empty and the alert shows its title alone.
    const int answer = Alert::run(QStringLiteral("Upload Failed - Please Check Settings"), text,
                                  {QStringLiteral("View Connection Log"), QStringLiteral("OK")});
    if (answer == Alert::FirstButton)
        showConnectionLog();
}

void PreferenceWindowController::showConnectionLog()
{
    // Created on first use and kept for later calls. The log is handed over each time, so a reused
    // window gets the latest one.
    if (!m_logWindow)
        m_logWindow = new ConnectionLogWindowController;
    m_logWindow->showConnectionLog(m_test->connectionLog());
}
