// The publishing settings window, driven with mouse and keyboard events.
#include "CutRenamePeer.h"
#include "PublishPeers.h"
#include "PublishTestSupport.h"
#include "../peers/HttpPeer.h"
#include "../common/LoopbackPorts.h"

#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/site/PreferenceWindowController.h"
#include "window/site/SavedMailingListViewController.h"

#include <QTcpServer>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace publishtest;

namespace {

// Drives the real settings window through synthetic mouse and key events, then checks the results
// in the settings, the secret store, the settings file and the recorded alerts. The fixture builds
// a window on the base fixture's settings and shows it; the helpers find child widgets by object
// name and act on them as a user would. Several tests replace the window, after preparing settings
// that the new one is to show. A derived fixture adds an upload folder for the connection tests,
// which run against local servers and finish while the event loop turns. Alerts are recorded
// rather than answered by hand, so their count and order tell a test how far the program has come.
class PreferenceWindowTest : public PublishFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the window below is built from its settings.
        PublishFixture::SetUp();
        Alert::clearRecorded();
        window = std::make_unique<PreferenceWindowController>(*settings);
        window->showPreferencesPanel();
        // Events are sent only once the window is exposed. As this assertion is fatal, a window
        // that does not appear in time keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes before the alerts are cleared, so an alert recorded during its
        // destruction does not carry over into the next test.
        window.reset();
        Alert::clearRecorded();
    }

    // Searches the whole widget tree by object name, and the widget must also be a T. A miss is
    // recorded as a failure with the name, but the expectation is not fatal: null is still
    // returned to the caller.
    template<typename T = QWidget>
    T *find(const char *name)
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Replaces a field's content the way a user does: click for the focus, select all, delete,
    // type. Deleting is a step of its own so that an empty text leaves the field empty instead of
    // keeping the old value.
    void type(const char *name, const QString &text)
    {
        QLineEdit *f = find<QLineEdit>(name);
        QTest::mouseClick(f, Qt::LeftButton);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, text);
        // Tab takes the focus away, on which a line edit reports that editing is finished. Tests
        // read the settings right after typing, before a button is pressed, so the field has to be
        // left here.
        QTest::keyClick(f, Qt::Key_Tab);
    }
    // Looks the widget up as a QAbstractButton, so push buttons, protocol segments and check boxes
    // share one helper.
    void click(const char *name)
    {
        QAbstractButton *b = find<QAbstractButton>(name);
        // A check box reacts on its box and label, which sit at its left.
        const QPoint at = qobject_cast<QCheckBox *>(b) ? QPoint(8, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
    }
    // Gives what the field shows, which the tests compare apart from what the settings hold.
    QString text(const char *name) { return find<QLineEdit>(name)->text(); }

    // The order counts: the password is typed before the port, so a port other than the one shown
    // changes the account after the password was entered. Protocol and connection mode are left as
    // they stand.
    void fillAll(const QString &server, const QString &user, const QString &password, const QString &port,
                 const QString &remote, const QString &base)
    {
        type("FTPServer", server);
        type("FTPUsername", user);
        type("FTPPassword", password);
        type("FTPServerPortNumber", port);
        type("FTPRemotePath", remote);
        type("FTPWebsiteBaseURL", base);
    }

    // Waits until the connection test is over and its last alert is in.
    bool waitForTest(int alerts, int timeoutMs = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            // Both conditions are needed, as the test may stop running before its result is
            // recorded. The count is a minimum since the last clearing and includes the opening
            // question, so one complete run is 2: the question and the outcome.
            if (!window->connectionTest().isRunning() && Alert::recorded().size() >= alerts)
                return true;
            // Waits with the event loop running; a plain sleep would hold up the connection test
            // and the window being waited for.
            QTest::qWait(50);
        }
        return false;
    }

    // Writes a picture only when the environment variable names a folder. The result of saving is
    // not checked, so no test passes or fails by it.
    void grab(QWidget *w, const QString &name)
    {
        const QByteArray dir = qgetenv("ZIB_GRAB_DIR");
        if (!dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
    }

    std::unique_ptr<PreferenceWindowController> window;
};

TEST_F(PreferenceWindowTest, SaveCleansTheValuesAndKeepsThePasswordOutOfTheSettingsFile)
{
    fillAll(QStringLiteral(" ftp.example.com/"), QStringLiteral("ann"), QStringLiteral("Pa55-word"),
            QStringLiteral("2a1 "), QStringLiteral("/web/site/"), QStringLiteral("example.com/"));
    // The protocol is expected in the settings right after the click, before saving. The same
    // holds for the connection mode below.
    click("FTPTypeSegment2");
    EXPECT_EQ(settings->value(TransferKeys::connectiontype), QStringLiteral("FTPS"));
    // Passive mode is on at the start, so a single click gives Active.
    click("FTPPassiveModeCheckbox");
    EXPECT_EQ(settings->value(TransferKeys::connectionmode), QStringLiteral("Active"));
    grab(window.get(), QStringLiteral("publishing-settings"));
    click("saveAndCloseButton");

    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings->value(TransferKeys::portnumber), QStringLiteral("21"));
    EXPECT_EQ(settings->value(TransferKeys::remotepath), QStringLiteral("web/site"));
    EXPECT_EQ(settings->value(TransferKeys::server), QStringLiteral("ftp.example.com"));
    EXPECT_EQ(settings->value(TransferKeys::baseurl), QStringLiteral("http://example.com"));
    EXPECT_EQ(settings->password(), QStringLiteral("Pa55-word"));
    // Saving also files the server in the saved list, with the protocol chosen above.
    ASSERT_EQ(settings->savedList().size(), 1);
    EXPECT_EQ(settings->savedList()[0].toMap().value(TransferKeys::connectiontype).toString(), QStringLiteral("FTPS"));

    // Saved again with a new password: one entry, the secret follows.
    window->showPreferencesPanel();
    type("FTPPassword", QStringLiteral("N3w-word"));
    click("saveAndCloseButton");
    // The count stays at 1: saving the same server again updates its entry instead of adding a
    // second one.
    ASSERT_EQ(settings->savedList().size(), 1);
    EXPECT_EQ(settings->passwordForEntry(settings->savedList()[0].toMap()), QStringLiteral("N3w-word"));
    // Reads the raw bytes of the settings file, so a password would be found under whatever key it
    // stood. Both the replaced and the current one are looked for.
    const QByteArray file = testsupport::readFile(defaults->storagePath());
    EXPECT_FALSE(file.contains("Pa55-word"));
    EXPECT_FALSE(file.contains("N3w-word"));
}

// Another instance of the edition saves one field of the same settings
// file while this window shows the values from before; this window then
// saves another. Each pair of fields: both changes are in the file.
TEST_F(PreferenceWindowTest, AFieldLeftAsItWasKeepsAnotherInstancesChange)
{
    // One row per editable field: its widget, its settings key, and two values that differ from
    // each other and from the starting value, so the file shows whose change survived.
    struct Field
    {
        const char *widget;
        QString key;
        QString theirs;
        QString ours;
    };
    const QList<Field> fields{{"FTPServer", TransferKeys::server, "b.example.com", "a.example.com"},
                              {"FTPRemotePath", TransferKeys::remotepath, "b/site", "a/site"},
                              {"FTPUsername", TransferKeys::username, "bee", "ann"},
                              {"FTPWebsiteBaseURL", TransferKeys::baseurl, "http://b.example.com", "http://a.example.com"},
                              {"FTPServerPortNumber", TransferKeys::portnumber, "2121", "2020"}};
    // Tries the ordered pairs of different fields: 5 times 5 less the 5 equal ones makes 20
    // rounds, with each field once on either side of every pairing.
    for (const Field &theirs : fields)
        for (const Field &ours : fields) {
            if (theirs.key == ours.key)
                continue;
            // Puts the five fields back to their starting values, since the round before changed
            // two of them.
            settings->setValues({{TransferKeys::server, "start.example.com"}, {TransferKeys::remotepath, "start"},
                                 {TransferKeys::username, "start"}, {TransferKeys::baseurl, "http://start.example.com"},
                                 {TransferKeys::portnumber, "21"}});
            // Set after the values above because a password belongs to the account they form. With
            // it the settings are complete, so saving raises no question; the last line of the
            // test relies on that.
            ASSERT_TRUE(settings->setPassword("pw"));
            window = std::make_unique<PreferenceWindowController>(*settings);
            window->showPreferencesPanel();
            // A second UserDefaults on the same path plays the other instance. It must write after
            // the window has taken up the old values and before this window saves, or there would
            // be no stale value to guard against.
            ASSERT_TRUE(UserDefaults(defaults->storagePath()).setString(theirs.theirs, theirs.key));
            type(ours.widget, ours.ours);
            click("saveAndCloseButton");
            ASSERT_FALSE(window->isVisible()) << ours.widget;
            // Opened afresh after saving, so both expectations are about the file and not about
            // values an earlier object holds in memory.
            UserDefaults file(defaults->storagePath());
            EXPECT_EQ(file.stringForKey(theirs.key), theirs.theirs)
                << "the other instance's " << theirs.widget << " lost to " << ours.widget;
            EXPECT_EQ(file.stringForKey(ours.key), ours.ours) << ours.widget;
        }
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// Host, port, user and password typed, then one part of the account
// changed and saved: the password is kept under the account as it now
// stands, and the entries under the old account and another site's stay.
TEST_F(PreferenceWindowTest, AChangedAccountTakesItsPasswordAlongAndLeavesOtherSites)
{
    struct Change
    {
        const char *name;
        // Run later, once the fields are filled. The lambdas capture the fixture and not a window,
        // so they act on whichever window the round has just made.
        std::function<void()> change;
        bool oldIsSaved; // a saved server has the old account
    };
    const QList<Change> changes{
        {"port", [this] { type("FTPServerPortNumber", QStringLiteral("2121")); }, false},
        {"host", [this] { type("FTPServer", QStringLiteral("ftp2.example.com")); }, false},
        {"user", [this] { type("FTPUsername", QStringLiteral("bea")); }, false},
        {"protocol", [this] { click("FTPTypeSegment1"); }, false},
        {"port of a saved server", [this] { type("FTPServerPortNumber", QStringLiteral("2121")); }, true},
    };
    // Works the account out from the settings at each call, so calling it before and after the
    // change gives the two accounts to compare.
    const auto current = [this] {
        return TransferSettings::account(settings->value(TransferKeys::connectiontype), settings->value(TransferKeys::server),
                                         settings->value(TransferKeys::portnumber), settings->value(TransferKeys::username));
    };
    // An account of an unrelated site. Its secret must come through every round untouched.
    const SecretStore::Account other{QStringLiteral("ftp"), QStringLiteral("other.example.com:21"), QStringLiteral("zed")};
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        // Empties the saved list and the parts of the account, so the new window does not start
        // from the previous round's site.
        defaults->setArray({}, TransferKeys::savedMailingListArray);
        for (const QString &key : {TransferKeys::server, TransferKeys::username, TransferKeys::portnumber,
                                   TransferKeys::connectiontype})
            settings->setValue(key, QString());
        ASSERT_TRUE(secrets->setSecret(other, QStringLiteral("zeds-secret")));
        window = std::make_unique<PreferenceWindowController>(*settings);
        window->showPreferencesPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        fillAll(QStringLiteral("ftp.example.com"), QStringLiteral("ann"), QStringLiteral("Pa55-word"), QStringLiteral("21"),
                QStringLiteral("web"), QStringLiteral("http://example.com"));
        // Taken before anything is saved: the typed account and its password must already be in
        // the settings and the secret store when the fields have been left.
        const SecretStore::Account before = current();
        // A missing entry reads as an empty string here, so the comparison fails with a readable
        // message.
        ASSERT_EQ(secrets->secret(before).value_or(QString()), QStringLiteral("Pa55-word"));
        if (c.oldIsSaved) {
            // Files the account as it stands before the change, so the saved list then holds an
            // entry naming the old account.
            QVariantMap site = settings->record();
            ASSERT_TRUE(settings->addToSavedList(site));
        }
        c.change();
        click("saveAndCloseButton");
        ASSERT_FALSE(window->isVisible());
        const SecretStore::Account after = current();
        // Without a real change of account the checks below would look at one and the same entry
        // twice and prove nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(secrets->secret(after).value_or(QString()), QStringLiteral("Pa55-word"));
        // Another edition's settings may name the old account: its entry stays.
        EXPECT_EQ(secrets->secret(before).value_or(QString()), QStringLiteral("Pa55-word")) << "the old account's entry";
        EXPECT_EQ(secrets->secret(other).value_or(QString()), QStringLiteral("zeds-secret"));
        // However many entries the round leaves, every one must still lead to the password, also
        // one saved under the old account.
        for (const QVariant &v : settings->savedList())
            EXPECT_EQ(settings->passwordForEntry(v.toMap()), QStringLiteral("Pa55-word"));
    }
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// Two saved sites; the settings name the first. One part of the account
// changed to the second site's, then the window closed: the second site
// keeps its own password and the field shows it, whichever button closes.
// A password typed before the change is the user's for the new account.
TEST_F(PreferenceWindowTest, AnAccountChangedToAnotherSavedSitesKeepsThatSitesPassword)
{
    struct Change
    {
        const char *name;
        std::function<void()> change;
        // Laid over the first site's values to make the second, so the two sites differ in exactly
        // the part that the change edits.
        QVariantMap second; // what the second site has in place of the first's
        // The sites' passwords afterwards.
        const char *secondsPassword = "b-secret";
        // The defaults fit the cases that change one part of the account; only the case that types
        // a password overrides them.
        const char *firstsPassword = "a-secret";
    };
    const QList<Change> changes{
        {"port", [this] { type("FTPServerPortNumber", QStringLiteral("2121")); }, {{TransferKeys::portnumber, "2121"}}},
        {"host", [this] { type("FTPServer", QStringLiteral("ftp2.example.com")); }, {{TransferKeys::server, "ftp2.example.com"}}},
        {"user", [this] { type("FTPUsername", QStringLiteral("bea")); }, {{TransferKeys::username, "bea"}}},
        {"protocol", [this] { click("FTPTypeSegment1"); }, {{TransferKeys::connectiontype, "SFTP"}}},
        {"password typed, then port",
         [this] {
             // The password has to be typed first. It is then stored for the first site's account
             // and goes along to port 2121, which is why both sites end with c-secret.
             type("FTPPassword", QStringLiteral("c-secret"));
             type("FTPServerPortNumber", QStringLiteral("2121"));
         },
         {{TransferKeys::portnumber, "2121"}},
         "c-secret",
         "c-secret"}, // typed while the first site's account stood
    };
    // Holds no password, so the same map can serve as the pattern for the second site and as the
    // key for looking up the first site's password.
    const QVariantMap first{{TransferKeys::server, "ftp.example.com"}, {TransferKeys::username, "ann"},
                            {TransferKeys::portnumber, "21"},          {TransferKeys::connectiontype, "FTP"},
                            {TransferKeys::connectionmode, "Passive"}, {TransferKeys::remotepath, "web"},
                            {TransferKeys::baseurl, "http://example.com"}};
    // Ten rounds: each of the five changes is closed once with Cancel and once with Save.
    for (const char *closer : {"cancelButton", "saveAndCloseButton"})
        for (const Change &c : changes) {
            SCOPED_TRACE(std::string(c.name) + " then " + closer);
            QVariantMap second = first;
            // Inserting a map overwrites the keys they share: for the port case 21 becomes 2121
            // and the rest stays as in the first site.
            second.insert(c.second);
            defaults->setArray({}, TransferKeys::savedMailingListArray);
            // Takes the site by value, so the password goes into a copy and the maps used for
            // later lookups stay without one.
            const auto withPassword = [](QVariantMap site, const char *password) {
                site.insert(TransferKeys::password, password);
                return site;
            };
            ASSERT_TRUE(settings->addToSavedList(withPassword(second, "b-secret")));
            ASSERT_TRUE(settings->addToSavedList(withPassword(first, "a-secret")));
            // Makes the first site the current one before the window is built, so the window opens
            // with its account and shows a-secret.
            settings->chooseSavedEntry(first);
            window = std::make_unique<PreferenceWindowController>(*settings);
            window->showPreferencesPanel();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            ASSERT_EQ(text("FTPPassword"), QStringLiteral("a-secret"));
            c.change();
            // Checked before the window closes: the field must follow the account at the moment it
            // changes. In the last case the typed c-secret must stay and not give way to the
            // stored b-secret.
            EXPECT_EQ(text("FTPPassword"), QLatin1String(c.secondsPassword));
            click(closer);
            ASSERT_FALSE(window->isVisible());
            // Expected for both buttons: the account change is applied as the field is left, and
            // Cancel does not take it back.
            EXPECT_EQ(settings->currentAccount(), TransferSettings::entryAccount(second));
            EXPECT_EQ(settings->passwordForEntry(second), QLatin1String(c.secondsPassword));
            EXPECT_EQ(settings->passwordForEntry(first), QLatin1String(c.firstsPassword));
            // Still two: saving under the second site's account must not add a third entry.
            EXPECT_EQ(settings->savedList().size(), 2);
        }
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// Fills in the server alone, so the required values are incomplete, and tries both answers to the
// question: going back keeps the window open and saves nothing, while saving anyway closes it and
// files the entry.
TEST_F(PreferenceWindowTest, IncompleteValuesAskBeforeSaving)
{
    type("FTPServer", QStringLiteral("ftp.example.com"));
    // The answer has to be queued before the click, because the alert is raised and answered while
    // the click is handled.
    Alert::queueResponse(Alert::FirstButton); // "Check Settings Again"
    click("saveAndCloseButton");
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded()[0].title, QStringLiteral("Required Values Incomplete"));
    EXPECT_EQ(Alert::recorded()[0].buttons, (QStringList{QStringLiteral("Check Settings Again"), QStringLiteral("Save Anyways")}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(settings->savedList().isEmpty());

    Alert::queueResponse(Alert::SecondButton); // "Save Anyways"
    click("saveAndCloseButton");
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(settings->savedList().size(), 1);
    EXPECT_EQ(settings->passwordForEntry(settings->savedList()[0].toMap()), QString());
}

TEST_F(PreferenceWindowTest, SavedListChooseAndDeleteFromTheDrawer)
{
    // Complete site with its password in the map. The second site below is a copy with another
    // protocol and server, which makes it a separate entry.
    QVariantMap sftp{{TransferKeys::server, QStringLiteral("sftp.example.org")},
                     {TransferKeys::username, QStringLiteral("bob")},
                     {TransferKeys::remotepath, QStringLiteral("www")},
                     {TransferKeys::portnumber, QStringLiteral("2222")},
                     {TransferKeys::baseurl, QStringLiteral("https://example.org")},
                     {TransferKeys::connectionmode, QStringLiteral("Active")},
                     {TransferKeys::connectiontype, QStringLiteral("SFTP")},
                     {TransferKeys::password, QStringLiteral("bobs-secret")}};
    ASSERT_TRUE(settings->addToSavedList(sftp));
    QVariantMap ftp = sftp;
    ftp[TransferKeys::connectiontype] = QStringLiteral("FTP");
    ftp[TransferKeys::server] = QStringLiteral("ftp.example.net");
    ASSERT_TRUE(settings->addToSavedList(ftp));

    EXPECT_FALSE(window->isDrawerOpen());
    click("FTPBookmarkButton");
    EXPECT_TRUE(window->isDrawerOpen());
    SavedMailingListViewController *list = window->savedMailingListViewController();
    ASSERT_NE(list, nullptr);
    // Posted by hand because the sites were added through the settings and not through the window.
    // The count is read straight afterwards, so the table must be up to date when the post
    // returns.
    NotificationCenter::defaultCenter().post(QStringLiteral("savedFTPListUpdated"));
    QListWidget *table = list->tableView();
    ASSERT_EQ(table->count(), 2);
    // Rows follow the order of adding, so the SFTP site is row 0. The text is protocol, user and
    // server on one line, then the base URL and the remote path.
    EXPECT_EQ(table->item(0)->text(), QStringLiteral("SFTP bob sftp.example.org\nhttps://example.org\nwww\n"));
    grab(window.get(), QStringLiteral("publishing-settings-drawer"));

    // Choose with nothing selected does nothing.
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("chooseButton")), Qt::LeftButton);
    EXPECT_EQ(text("FTPServer"), QString());

    // An item view gets its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click has to go there.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0)).center());
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("chooseButton")), Qt::LeftButton);
    EXPECT_EQ(text("FTPServer"), QStringLiteral("sftp.example.org"));
    EXPECT_EQ(text("FTPUsername"), QStringLiteral("bob"));
    EXPECT_EQ(text("FTPServerPortNumber"), QStringLiteral("2222"));
    EXPECT_EQ(text("FTPPassword"), QStringLiteral("bobs-secret"));
    // The first segment stands for SFTP. The site's mode is Active, so the passive box must be
    // off.
    EXPECT_TRUE(find<QAbstractButton>("FTPTypeSegment1")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("FTPPassiveModeCheckbox")->isChecked());
    // Choosing a site writes it to the settings at once, without a save, and the drawer stays
    // open.
    EXPECT_EQ(settings->value(TransferKeys::connectiontype), QStringLiteral("SFTP"));
    EXPECT_TRUE(window->isDrawerOpen());

    // Row 1 is the FTP site, so after deleting it the SFTP entry must be the one left in both the
    // table and the settings.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1)).center());
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    ASSERT_EQ(table->count(), 1);
    ASSERT_EQ(settings->savedList().size(), 1);
    EXPECT_EQ(settings->savedList()[0].toMap().value(TransferKeys::server).toString(), QStringLiteral("sftp.example.org"));
    // Both sites were added with the password in their maps, yet it must not have reached the
    // file.
    EXPECT_FALSE(testsupport::readFile(defaults->storagePath()).contains("bobs-secret"));

    click("FTPBookmarkButton");
    EXPECT_FALSE(window->isDrawerOpen());
}

// Adds the folder "up" under the FTP root, the remote path that the login and web access tests
// enter. The local servers and their ports are made in the tests themselves.
class ConnectionTestWindowTest : public PreferenceWindowTest
{
protected:
    void SetUp() override
    {
        PreferenceWindowTest::SetUp();
        QDir().mkpath(path(QStringLiteral("ftproot/up")));
    }
};

TEST_F(ConnectionTestWindowTest, WebAccessSucceedsOnlyWhereTheBaseUrlServesTheTestFile)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    publishpeer::PyFtpPeer ftp(path(QStringLiteral("ftproot")), QStringLiteral("u1"), QStringLiteral("pw"));
    ASSERT_TRUE(ftp.running());
    // Serves the same folder as the FTP server, so a file uploaded to "up" can be fetched at once
    // under the URL of "up".
    testpeer::HttpPeer http(path(QStringLiteral("ftproot")));
    ASSERT_TRUE(http.running());
    QDir().mkpath(path(QStringLiteral("ftproot/stale")));
    // Has the right name but a line break after the text, while the uploaded file is "Test file"
    // without one. A base URL pointing here must fail, which shows that the content is compared
    // and not just the file's presence.
    testsupport::writeFile(path(QStringLiteral("ftproot/stale/app_ftp_test.html")), "Test file\n");

    struct Case
    {
        QString base;
        bool success;
    };
    const QList<Case> cases = {{http.url(QStringLiteral("up")), true},
                               {http.url(QStringLiteral("elsewhere")), false},
                               {http.url(QStringLiteral("stale")), false}};
    fillAll(QStringLiteral("127.0.0.1"), QStringLiteral("u1"), QStringLiteral("pw"), QString::number(ftp.port()),
            QStringLiteral("up"), QString());
    for (const Case &c : cases) {
        // Starts the count anew for each case: 1 after the opening question, 2 when the outcome is
        // in.
        Alert::clearRecorded();
        type("FTPWebsiteBaseURL", c.base);
        click("testButton");
        ASSERT_EQ(Alert::recorded().size(), 1);
        EXPECT_EQ(Alert::recorded()[0].title, QStringLiteral("Would you like to test connection?"));
        // The button is off while the test runs, so a second one cannot be started by it, and it
        // must be on again afterwards.
        EXPECT_FALSE(find<QPushButton>("testButton")->isEnabled());
        ASSERT_TRUE(waitForTest(2));
        EXPECT_TRUE(find<QPushButton>("testButton")->isEnabled());
        const QString address = c.base + QStringLiteral("/app_ftp_test.html");
        const Alert::Record result = Alert::recorded().last();
        // The two outcomes are laid out differently: on success the address is the title and the
        // results are the text, on failure the results are the title and the text gives the
        // address with common causes.
        if (c.success) {
            EXPECT_EQ(result.title, address);
            EXPECT_EQ(result.text, QStringLiteral("File Upload Test:  Success \nWeb Access Test: Success"));
            EXPECT_EQ(result.style, Alert::Style::Informational);
        } else {
            EXPECT_EQ(result.title, QStringLiteral("File Upload Test:  Success \nWeb Access Test: Failed"));
            EXPECT_EQ(result.style, Alert::Style::Warning);
            EXPECT_TRUE(result.text.contains(QStringLiteral("at URL:\n\"%1\" \n\n Common causes:").arg(address)))
                << result.text.toStdString();
        }
    }
    EXPECT_EQ(testsupport::readFile(path(QStringLiteral("ftproot/up/app_ftp_test.html"))), QByteArray("Test file"));
    EXPECT_FALSE(QDir(path(QStringLiteral("ftproot/up/Test"))).exists()) << "the test left a folder behind";
}

// The test file's placing rename is carried out and its answer lost. A
// Cancel while the program waits, or the lost connection, is told as what
// the server holds: the file sent when the server shows it, else a file that
// may be live.
TEST_F(ConnectionTestWindowTest, ACancelOrALostConnectionWhileTheTestFileGoesLiveSaysWhatTheServerHolds)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    using publishpeer::CutRenamePeer;
    const QString name = ConnectionTest::kTestFileName;
    const struct
    {
        const char *protocol;
        CutRenamePeer::Cut cut; // Hold: the user cancels while waiting
        // Tells whether the server can still be asked after the cut. In the one case where it can,
        // it shows the file, so the upload counts as a success in spite of the Cancel and only the
        // web access fails.
        bool serverStays;
        QString title;
        QString says;
    } cases[] = {
        {"FTP", CutRenamePeer::Cut::Hold, false, QStringLiteral("Connection Test Cancelled"),
         QStringLiteral("0 of 1 files were sent. The server was putting %1 in place").arg(name)},
        {"FTP", CutRenamePeer::Cut::Hold, true, QStringLiteral("File Upload Test:  Success \nWeb Access Test: Failed"),
         QString()},
        {"FTP", CutRenamePeer::Cut::HangUp, false, QStringLiteral("Upload Failed - Please Check Settings"),
         name + QStringLiteral(" may be live.")},
        {"SFTP", CutRenamePeer::Cut::Hold, false, QStringLiteral("Connection Test Cancelled"),
         QStringLiteral("0 of 1 files were sent. The server was putting www/%1 in place").arg(name)},
        {"SFTP", CutRenamePeer::Cut::HangUp, false, QStringLiteral("Upload Failed - Please Check Settings"),
         QStringLiteral("www/%1 may be live.").arg(name)},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(CutRenamePeer::caseName(c.protocol, c.cut, c.serverStays));
        // Leaves out a protocol that cannot run here and goes on with the other cases.
        if (!CutRenamePeer::canRun(c.protocol))
            continue;
        const bool cancels = c.cut == CutRenamePeer::Cut::Hold;
        // Each case that runs has a root folder of its own, cut1, cut2 and so on, so the file
        // checked at the end cannot come from an earlier case.
        const QString ftpRoot = path(QStringLiteral("cut%1").arg(++n));
        CutRenamePeer peer(QLatin1String(c.protocol), c.cut, c.serverStays, name, ftpRoot, path(QStringLiteral("certs")), *settings);
        ASSERT_TRUE(peer.ready());
        fillAll(QStringLiteral("127.0.0.1"), peer.user(), peer.password(), QString::number(peer.port()),
                QStringLiteral("www"), QStringLiteral("http://127.0.0.1:9"));
        Alert::clearRecorded();
        click("testButton"); // "Yes", then "View Connection Log"
        ASSERT_TRUE(window->connectionTest().isRunning());
        if (cancels) {
            // Also stops waiting when the test ends early, so a run that never reaches the rename
            // fails soon and not after the whole time limit.
            ASSERT_TRUE(QTest::qWaitFor([&] { return peer.renamedWithoutAnswer() || !window->connectionTest().isRunning(); },
                                        testsupport::scaledMs(30000)));
            ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
            ASSERT_TRUE(progress && progress->isVisible());
            auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("cancelButton"));
            ASSERT_TRUE(cancel && cancel->isVisible() && cancel->isEnabled());
            // Clicked once the rename is done but unanswered, the moment at which the program
            // cannot know by itself whether the file is live.
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        ASSERT_TRUE(waitForTest(2, testsupport::scaledMs(30000)));
        // Makes sure the answer really was lost in this case; otherwise the message checked below
        // would belong to an ordinary run.
        EXPECT_TRUE(peer.renamedWithoutAnswer());
        const Alert::Record told = Alert::recorded().last();
        EXPECT_EQ(told.title, c.title);
        EXPECT_TRUE(told.text.contains(c.says)) << told.text.toStdString();
        // The file is in place in all the cases, also where the alert says that 0 of 1 files were
        // sent. That is why the message has to mention the file being put in place.
        EXPECT_EQ(testsupport::readFile(peer.served(name)), ConnectionTest::kTestFileContent) << "the file the server put live";
    }
}

TEST_F(ConnectionTestWindowTest, RefusedLoginIsReportedAsSuchWithTheServersReply)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    publishpeer::PyFtpPeer ftp(path(QStringLiteral("ftproot")), QStringLiteral("u1"), QStringLiteral("pw"));
    ASSERT_TRUE(ftp.running());
    fillAll(QStringLiteral("127.0.0.1"), QStringLiteral("u1"), QStringLiteral("wrong-pw"), QString::number(ftp.port()),
            QStringLiteral("up"), QStringLiteral("http://127.0.0.1:9/up"));
    click("testButton"); // "Yes", then "View Connection Log"
    ASSERT_TRUE(waitForTest(2));
    // Index 0 is the opening question, index 1 the outcome. The wait above guarantees that both
    // are there.
    const Alert::Record failed = Alert::recorded()[1];
    EXPECT_EQ(failed.title, QStringLiteral("Upload Failed - Please Check Settings"));
    EXPECT_EQ(failed.text, QString());
    EXPECT_EQ(failed.buttons, (QStringList{QStringLiteral("View Connection Log"), QStringLiteral("OK")}));

    // The log window was opened by the answer "View Connection Log", the first button of the
    // failure alert.
    ConnectionLogWindowController *log = window->connectionLogController();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Connection log"));
    const QString shown = log->textView()->toPlainText();
    // The server answered: the log says it refused the login, with its reply.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Connection Log\n\n**Connected to 127.0.0.1 on port %1 using protocol "
                                                "FTP, but the server refused the user name u1 or its password.")
                                     .arg(ftp.port())))
        << shown.toStdString();
    // 530 is the FTP reply code for a login that was not accepted.
    EXPECT_TRUE(shown.contains(QStringLiteral("\n\nServer reply: 530"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Not able to connect")));
    // The log may name the user but must not contain the password that was tried.
    EXPECT_FALSE(shown.contains(QStringLiteral("wrong-pw")));
    grab(log, QStringLiteral("connection-log"));

    // Cleared so that the notice about copying is the only alert counted below.
    Alert::clearRecorded();
    QTest::mouseClick(log->button(), Qt::LeftButton);
    // The clipboard must hold exactly the text the log shows.
    EXPECT_EQ(Pasteboard::general().stringForType(), shown);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded()[0].title, QStringLiteral("Copied to Clipboard"));
    EXPECT_EQ(Alert::recorded()[0].text, QString());
    EXPECT_EQ(Alert::recorded()[0].style, Alert::Style::Informational);
}

TEST_F(ConnectionTestWindowTest, AServerThatDoesNotListenIsAFailedConnection)
{
    // Kept for the whole test, so the port stays reserved and goes on refusing while the program
    // connects to it.
    const testsupport::RefusingLoopbackPort refusing;
    const quint16 port = refusing.port();
    ASSERT_NE(port, 0);
    fillAll(QStringLiteral("127.0.0.1"), QStringLiteral("u1"), QStringLiteral("pw"), QString::number(port),
            QStringLiteral("up"), QStringLiteral("http://127.0.0.1:9/up"));
    click("testButton"); // "Yes", then "View Connection Log"
    ASSERT_TRUE(waitForTest(2));
    EXPECT_EQ(Alert::recorded()[1].title, QStringLiteral("Upload Failed - Please Check Settings"));
    ConnectionLogWindowController *log = window->connectionLogController();
    ASSERT_NE(log, nullptr);
    const QString shown = log->textView()->toPlainText();
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral("Connection Log\n\n**Not able to connect to 127.0.0.1 on port %1 using protocol FTP.").arg(port)))
        << shown.toStdString();
    // No server answered, so the log must not speak of a refused login. The test above checks the
    // opposite: a refused login is not told as a failed connection.
    EXPECT_FALSE(shown.contains(QStringLiteral("refused the user name")));
}

// The port the test above connects to: no server beside can take it, and a
// connection there is refused at once.
TEST(RefusingLoopbackPortTest, NoServerCanTakeItAndAConnectionIsRefused)
{
    const testsupport::RefusingLoopbackPort refusing;
    ASSERT_NE(refusing.port(), 0);
    QTcpServer other;
    // Listening on the same address and port has to fail; otherwise another server could take the
    // port and the connection test would reach it.
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, refusing.port()));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, refusing.port());
    EXPECT_FALSE(client.waitForConnected(testsupport::scaledMs(5000)));
    // Waiting also gives false when the time runs out. The error code tells a refusal, which the
    // tests need, from a connection that merely hangs.
    EXPECT_EQ(client.error(), QAbstractSocket::ConnectionRefusedError) << client.errorString().toStdString();
}

} // namespace
