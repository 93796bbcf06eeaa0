// SIGTERM, as a logout or `kill` sends it, is a quit like File > Quit: a
// page with unsaved changes asks first, and a page without quits at once.
// The application runs on an X server of the test's own and the test's
// keys reach it through xdotool, as a user's would.
#include "XvfbAppTest.h"

#include "platform/ZipArchive.h"

#include <cctype>
#include <csignal>

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class TerminationTest : public apptest::XvfbAppTest
{
protected:
    void SetUp() override
    {
        XvfbAppTest::SetUp();
        // The pages' graphics are read over the bus: an edit is seen there.
        ASSERT_NO_FATAL_FAILURE(startSessionBus());
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
        if (manager.state() != QProcess::NotRunning) {
            manager.kill();
            manager.waitForFinished(5000);
        }
        XvfbAppTest::TearDown();
    }

    // SIGTERM; true when the program then ended within `ms`, normally and
    // with status 0.
    bool endsAtSigterm(int ms)
    {
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(app.processId()), SIGTERM);
        if (!app.waitForFinished(testsupport::scaledMs(20000)))
            return false;
        endedAfterMs = t.elapsed();
        return endedAfterMs < testsupport::scaledMs(ms) && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
    }
    // Starts the application on the page and waits for its window; with
    // `opened` false, for the line that says it could not be opened.
    void start(const QString &page, const QString &sessionManager = QString(), bool opened = true,
               const QString &edition = QStringLiteral("HTML Zib Pro"))
    {
        QProcessEnvironment appEnv = env;
        appEnv.remove(QStringLiteral("SESSION_MANAGER"));
        if (!sessionManager.isEmpty())
            appEnv.insert(QStringLiteral("SESSION_MANAGER"), sessionManager);
        app.setProcessEnvironment(appEnv);
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"),
                  {QStringLiteral("--edition"), edition, page});
        m_edition = edition;
        ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
        if (!opened)
            return;
        QByteArray out;
        ASSERT_TRUE(waitFor([&] {
            app.waitForReadyRead(100);
            out += app.readAllStandardOutput();
            return out.contains("Opened " + page.toUtf8()) || app.state() == QProcess::NotRunning;
        }, 60000)) << out.constData();
        ASSERT_TRUE(out.contains("Opened " + page.toUtf8())) << out.constData();
        ASSERT_TRUE(waitFor([&] { return !visibleWindows().isEmpty(); }, 20000));
    }

    // The test's session manager, and what it said since it was last asked.
    void startManager()
    {
        manager.start(QCoreApplication::applicationDirPath() + QStringLiteral("/xsmp_peer"), QStringList());
        ASSERT_TRUE(testsupport::waitStarted(manager, QStringLiteral("the session manager")));
        ASSERT_TRUE(heard("address")) << said.constData();
        const qsizetype at = said.indexOf("address ") + 8;
        managerAddress = QString::fromUtf8(said.mid(at, said.indexOf('\n', at) - at));
        ASSERT_FALSE(managerAddress.isEmpty());
    }
    bool heard(const QByteArray &line)
    {
        return waitFor([&] {
            manager.waitForReadyRead(100);
            said += manager.readAllStandardOutput();
            const qsizetype at = said.indexOf(line);
            return at >= 0 && said.indexOf('\n', at) > at;
        }, 20000);
    }
    // A logout whose save question the keys answer, on a page whose window
    // was `windows`; true once the session manager heard the save end.
    bool logoutAnswering(const QStringList &windows, const QStringList &keys)
    {
        said.clear();
        manager.write("logout\n");
        manager.waitForBytesWritten(testsupport::scaledMs(5000));
        if (!heard("interact-request") || !waitFor([&] { return !newWindows(windows).isEmpty(); }, 10000))
            return false;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), newWindows(windows).last()});
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + keys);
        return heard("save-done");
    }
    // The session manager's last word; true when the program then ended
    // within `ms` of it, normally.
    bool endsAtTheSessionsEnd(int ms)
    {
        QElapsedTimer t;
        t.start();
        manager.write("die\n");
        manager.waitForBytesWritten(testsupport::scaledMs(5000));
        if (!app.waitForFinished(testsupport::scaledMs(20000)))
            return false;
        endedAfterMs = t.elapsed();
        return endedAfterMs < testsupport::scaledMs(ms) && app.exitStatus() == QProcess::NormalExit;
    }

    // The number of text boxes the page document holds.
    int textBoxes(const QString &page)
    {
        const QString unpacked = root + QStringLiteral("/unpacked-%1").arg(++m_unpacks);
        if (ZipArchive::unzip(page, unpacked) < 0)
            return -1;
        const QString text = QString::fromUtf8(testsupport::readFile(unpacked + u'/' + QFileInfo(page).completeBaseName() + QStringLiteral(".html")));
        return int(text.count(QRegularExpression(QStringLiteral("(^|\\n)\\.text\\d+\\{position:"))));
    }

    // Makes unsaved changes on the page in the window with the keys (select
    // all, duplicate); done once the page holds more graphics.
    void editPage(const QString &window,
                  const QStringList &keys = {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+d")})
    {
        const QString document = QStringLiteral("/documents/1");
        QString before;
        // A page has its object once the pages were listed.
        ASSERT_TRUE(waitFor([&] {
            return documents(m_edition).contains(document)
                   && !(before = onPage(m_edition, document, QStringLiteral("Count"), {QStringLiteral("graphics")})).isEmpty();
        }, 20000)) << "the page is not on the bus";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + keys);
        ASSERT_TRUE(waitFor([&] { return onPage(m_edition, document, QStringLiteral("Count"), {QStringLiteral("graphics")}) != before; },
                            20000)) << "the edit did not reach the page";
    }
    // Reads the error output into `errors` until `line` is in it.
    bool waitForError(const QByteArray &line, int ms)
    {
        return waitFor([&] {
            app.waitForReadyRead(100); // reads the error output as well
            errors += app.readAllStandardError();
            return errors.contains(line) || app.state() != QProcess::Running;
        }, ms) && errors.contains(line);
    }
    // The window an X window says it belongs to (WM_TRANSIENT_FOR), as
    // xdotool numbers windows; empty for none.
    QString transientFor(const QString &window)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_TRANSIENT_FOR")});
        p.waitForFinished(testsupport::scaledMs(10000));
        static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-f]+)"));
        const QRegularExpressionMatch m = id.match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
    }
    // The one visible window whose title holds `name`; empty unless there is one.
    QString windowNamed(const QString &name)
    {
        const QStringList found = visibleWindows(QRegularExpression::escape(name));
        return found.size() == 1 ? found.first() : QString();
    }
    // Windows of the application that were not there before.
    QStringList newWindows(const QStringList &before)
    {
        QStringList now = visibleWindows();
        for (const QString &w : before)
            now.removeAll(w);
        return now;
    }

    QProcess manager;
    QString m_edition;
    QByteArray errors; // the application's error output so far
    QString managerAddress;
    QByteArray said;
    qint64 endedAfterMs = -1;
    int m_unpacks = 0;
};

} // namespace

TEST_F(TerminationTest, UnsavedChangesAskBeforeTheProgramEndsAndSaveWritesThePage)
{
    const QString page = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Notes"), {200, 150}, Qt::red);
    ASSERT_EQ(textBoxes(page), 1);
    start(page);
    const QStringList windows = visibleWindows();
    // Select everything and duplicate it: the page now has unsaved changes.
    ASSERT_NO_FATAL_FAILURE(editPage(windows.last()));
    const QByteArray before = testsupport::readFile(page);

    ::kill(pid_t(app.processId()), SIGTERM);
    // The question comes up, and the program waits for the answer.
    ASSERT_TRUE(waitFor([&] { return visibleWindows().size() > windows.size() || app.state() != QProcess::Running; },
                        10000));
    ASSERT_EQ(app.state(), QProcess::Running) << "the program ended without asking: "
                                              << app.readAllStandardError().constData();
    // A second SIGTERM while the question is open does not end it either:
    // the answer below still saves the page.
    ::kill(pid_t(app.processId()), SIGTERM);
    EXPECT_EQ(testsupport::readFile(page), before);

    // Return answers with the default button, "Yes": the page is saved and
    // the program quits.
    const QStringList now = newWindows(windows);
    ASSERT_FALSE(now.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), now.last()});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(app.waitForFinished(testsupport::scaledMs(20000))) << "the program did not quit after the answer";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(textBoxes(page), 2);
}

// A SIGTERM while a save writes the page waits for the save, then ends the
// program without asking about the changes the save has just written; a
// second SIGTERM while the first waits changes nothing.
namespace {
class SigtermDuringASave : public TerminationTest, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(SigtermDuringASave, WaitsForItAndEndsWithoutAsking)
{
    const QString page = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Notes"), {200, 150}, Qt::red);
    // A file of the page folder that packs to no less than its 80 MB: the
    // save's packing takes a few seconds.
    const QString extra = root + QStringLiteral("/extra");
    QDir().mkpath(extra + QStringLiteral("/Notes"));
    {
        QFile filler(extra + QStringLiteral("/Notes/recording.dat"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int mb = 0; mb < 80; ++mb) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            ASSERT_EQ(filler.write(block), block.size());
        }
    }
    const auto zipped = sitetest::runIn(extra, QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-0"), page,
                                                                         QStringLiteral("Notes/recording.dat")});
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err.toStdString();
    start(page);
    const QStringList windows = visibleWindows();
    ASSERT_NO_FATAL_FAILURE(editPage(windows.last()));

    // Ctrl+S; once the save shows its progress, SIGTERM.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.last()});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor([&] { return visibleWindows().size() > windows.size() || app.state() != QProcess::Running; },
                        20000)) << "the save showed no progress";
    ASSERT_EQ(app.state(), QProcess::Running);
    ::kill(pid_t(app.processId()), SIGTERM);
    if (GetParam() == 2) {
        ASSERT_TRUE(waitForError("the quit waits for it", 10000)) << errors.constData();
        ::kill(pid_t(app.processId()), SIGTERM);
    }
    ASSERT_TRUE(app.waitForFinished(testsupport::scaledMs(15000)))
        << "the program did not end; windows now " << newWindows(windows).join(u' ').toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(textBoxes(page), 2);
    const QStringList held = ZipArchive::listEntries(page);
    EXPECT_TRUE(held.contains(QStringLiteral("Notes/recording.dat"))) << held.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sigterms, SigtermDuringASave, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) { return info.param == 1 ? std::string("Once") : std::string("Twice"); });

TEST_F(TerminationTest, WithoutChangesTheProgramQuitsAtOnceAndLeavesThePage)
{
    const QString page = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Notes"), {200, 150}, Qt::red);
    const QByteArray before = testsupport::readFile(page);
    const QDateTime modified = QFileInfo(page).lastModified();
    start(page);
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(testsupport::scaledMs(10000)));
    EXPECT_LT(t.elapsed(), testsupport::scaledMs(3000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(testsupport::readFile(page), before);
    EXPECT_EQ(QFileInfo(page).lastModified(), modified);
}

// A logout through the desktop's session manager asks as Quit does: with
// unsaved changes the question comes up, Cancel cancels the logout and
// leaves the page as it was, and Yes saves the page and lets the logout go
// on; the manager's end of the session then ends the program.
TEST_F(TerminationTest, TheSessionManagersLogoutAsksAndMayBeCancelled)
{
    ASSERT_NO_FATAL_FAILURE(startManager());
    const QString page = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Notes"), {200, 150}, Qt::red);
    start(page, managerAddress);
    ASSERT_TRUE(heard("registered")) << said.constData();
    const QStringList windows = visibleWindows();
    ASSERT_NO_FATAL_FAILURE(editPage(windows.last()));
    const QByteArray before = testsupport::readFile(page);

    // The question comes up; Escape answers Cancel.
    ASSERT_TRUE(logoutAnswering(windows, {QStringLiteral("Escape")})) << said.constData();
    // The one answer to the session manager is the cancel.
    EXPECT_EQ(said.count("interact-request"), 1) << said.constData();
    EXPECT_TRUE(said.contains("interact-done cancel=1\n")) << said.constData();
    EXPECT_FALSE(said.contains("interact-done cancel=0")) << said.constData();
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_EQ(testsupport::readFile(page), before);
    EXPECT_TRUE(waitFor([&] { return newWindows(windows).isEmpty(); }, 10000));
    manager.write("resume\n");

    // Logout again; Return answers Yes: the page is saved and the logout goes on.
    ASSERT_TRUE(logoutAnswering(windows, {QStringLiteral("Return")})) << said.constData();
    EXPECT_TRUE(said.contains("save-done success=1\n")) << said.constData();
    EXPECT_EQ(said.count("interact-request"), 1) << said.constData();
    EXPECT_TRUE(said.contains("interact-done cancel=0\n")) << said.constData();
    EXPECT_EQ(textBoxes(page), 2);
    EXPECT_TRUE(endsAtTheSessionsEnd(2000)) << "ended after " << endedAfterMs << " ms; "
                                            << app.readAllStandardError().constData();
    EXPECT_EQ(textBoxes(page), 2);
}

// Answered No, the logout goes on without the changes, and the session's
// end ends the program: the question does not come back.
TEST_F(TerminationTest, ALogoutAnsweredNoEndsAtTheSessionsEndAndLeavesThePage)
{
    ASSERT_NO_FATAL_FAILURE(startManager());
    const QString page = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Notes"), {200, 150}, Qt::red);
    start(page, managerAddress);
    ASSERT_TRUE(heard("registered")) << said.constData();
    const QStringList windows = visibleWindows();
    ASSERT_NO_FATAL_FAILURE(editPage(windows.last()));
    const QByteArray before = testsupport::readFile(page);
    const QDateTime modified = QFileInfo(page).lastModified();

    // Tab moves from "Yes" to "No"; space presses it.
    ASSERT_TRUE(logoutAnswering(windows, {QStringLiteral("Tab"), QStringLiteral("space")})) << said.constData();
    EXPECT_TRUE(said.contains("interact-done cancel=0\n")) << said.constData();
    EXPECT_TRUE(said.contains("save-done success=1\n")) << said.constData();
    EXPECT_EQ(testsupport::readFile(page), before);

    EXPECT_TRUE(endsAtTheSessionsEnd(2000)) << "ended after " << endedAfterMs << " ms; windows now "
                                            << newWindows(windows).join(u' ').toStdString() << "; "
                                            << app.readAllStandardError().constData();
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(testsupport::readFile(page), before);
    EXPECT_EQ(QFileInfo(page).lastModified(), modified);
}

// With nothing unsaved, SIGTERM ends the program whatever it shows: an
// alert that waits for OK holds nothing the user would lose.
TEST_F(TerminationTest, WithNothingUnsavedAnOpenAlertDoesNotHoldSigterm)
{
    // A page document that is no archive: the start says it cannot be opened.
    const QString page = root + QStringLiteral("/docs/Broken.varudid");
    ASSERT_TRUE(testsupport::writeFile(page, "not a page"));
    start(page, QString(), false);
    // The alert bears the program's name.
    ASSERT_TRUE(waitFor([&] { return !visibleWindows(QStringLiteral("^HTML Zib Pro$")).isEmpty() || app.state() != QProcess::Running; },
                        60000));
    ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();

    EXPECT_TRUE(endsAtSigterm(2000)) << "ended after " << endedAfterMs << " ms; " << app.readAllStandardError().constData();
    EXPECT_EQ(testsupport::readFile(page), QByteArray("not a page"));
}

// Nor does the Address Book, opened from the menus of a label page.
TEST_F(TerminationTest, WithNothingUnsavedTheAddressBookDoesNotHoldSigterm)
{
    const QString site = root + QStringLiteral("/labels");
    const QString page = templatePackage(site, QStringLiteral("page1"), {200, 150}, Qt::white, QStringLiteral("pressvane"));
    const QByteArray before = testsupport::readFile(page);
    start(site, QString(), true, QStringLiteral("Pelorin Label Maker"));
    const QStringList windows = visibleWindows();
    const QStringList pageWindows = visibleWindows(QStringLiteral("^page1"));
    ASSERT_FALSE(pageWindows.isEmpty());
    // Alt reaches the menu bar; "Add New", the edition's sixth menu, ends
    // with "Address Book...".
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), pageWindows.first()});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("alt"),
             QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
             QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return !newWindows(windows).isEmpty(); }, 10000)) << "the Address Book did not open";
    ASSERT_EQ(app.state(), QProcess::Running);

    EXPECT_TRUE(endsAtSigterm(2000)) << "ended after " << endedAfterMs << " ms; " << app.readAllStandardError().constData();
    EXPECT_EQ(testsupport::readFile(page), before);
}

// With unsaved changes, SIGTERM asks its question at once over what waits
// for an answer (an alert that waits for OK, a file panel), as a logout
// does: Cancel keeps the program running with that window still waiting in
// front, Yes saves the page and ends, No ends and leaves the page. The
// alert is a page handed over that cannot be opened.
TEST_F(TerminationTest, WithUnsavedChangesSigtermAsksAtOnceOverAnOpenAlert)
{
    ZIB_REQUIRE_PROGRAM("xwininfo");
    const QStringList noAnswer{QStringLiteral("Tab"), QStringLiteral("space")};
    // The edition hides Select All and Duplicate: a text box from Add New is
    // the edit. With nothing selected the Format menu has nothing to show
    // and leaves the bar, so Add New is one menu nearer.
    const QStringList addTextBox{QStringLiteral("alt"), QStringLiteral("Right"), QStringLiteral("Right"),
                                 QStringLiteral("Right"), QStringLiteral("Right"),
                                 QStringLiteral("Down"), QStringLiteral("Return")};
    struct Case
    {
        QString edition;
        QString extension;
        QStringList answer; // keys on the question
        bool saved;
        bool panel = false; // a folder panel waits, else an alert
        QStringList edit = {};
    };
    const QList<Case> cases{
        {QStringLiteral("HTML Zib Pro"), QStringLiteral("varudid"), {QStringLiteral("Return")}, true, true},
        {QStringLiteral("Pelorin Greeting Card Designer"), QStringLiteral("pressvane"), noAnswer, false},
        {QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("krandelmails"), {QStringLiteral("Return")}, true},
        {QStringLiteral("Brask"), QStringLiteral("qmt"), noAnswer, false, false, addTextBox},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edition.toStdString());
        const QString docs = root + QStringLiteral("/docs-%1").arg(++n);
        const QString page = templatePackage(docs, QStringLiteral("Notes"), {200, 150}, Qt::red, c.extension);
        const QString broken = docs + QStringLiteral("/Broken.") + c.extension;
        ASSERT_TRUE(testsupport::writeFile(broken, "not a page"));
        errors.clear();
        ASSERT_NO_FATAL_FAILURE(start(page, QString(), true, c.edition));
        const QStringList pageWindows = visibleWindows();
        if (c.edit.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(editPage(pageWindows.last()));
        } else {
            ASSERT_NO_FATAL_FAILURE(editPage(pageWindows.last(), c.edit));
        }
        const QByteArray before = testsupport::readFile(page);

        QString waiting = c.edition; // an alert bears the program's name
        if (c.panel) {
            // Open Website's folder panel, from the page's window.
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), pageWindows.last()});
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
            waiting = QStringLiteral("Please select directory folder containing saved files");
        } else {
            // A later start hands over a page that cannot be opened: its
            // alert waits for OK.
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"), {QStringLiteral("--edition"), c.edition, broken});
            ASSERT_TRUE(testsupport::waitFinished(second, QStringLiteral("the second start"), 30000));
        }
        ASSERT_TRUE(waitFor([&] { return newWindows(pageWindows).size() == 1; }, 20000)) << "nothing waits";
        const QStringList withWaiting = visibleWindows();
        ASSERT_TRUE(waitFor([&] { return stackedWindows().value(0) == waiting; }, 10000))
            << stackedWindows().join(u", ").toStdString();

        // Once Cancel, then the answer of the case; each question within a second.
        for (const QStringList &keys : {QStringList{QStringLiteral("Escape")}, c.answer}) {
            ::kill(pid_t(app.processId()), SIGTERM);
            QElapsedTimer asked;
            asked.start();
            ASSERT_TRUE(waitFor([&] { return newWindows(withWaiting).size() == 1 || app.state() != QProcess::Running; }, 10000))
                << "no question over " << waiting.toStdString();
            EXPECT_LT(asked.elapsed(), testsupport::scaledMs(1000));
            ASSERT_EQ(app.state(), QProcess::Running) << "ended without asking";
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), newWindows(withWaiting).last()});
            xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + keys);
            if (keys == QStringList{QStringLiteral("Escape")}) {
                // Cancelled: the question goes, what waited stays in front,
                // nothing is written.
                ASSERT_TRUE(waitForError("quit cancelled", 10000)) << errors.constData();
                EXPECT_TRUE(waitFor([&] { return newWindows(withWaiting).isEmpty(); }, 10000));
                EXPECT_EQ(visibleWindows().size(), withWaiting.size());
                EXPECT_TRUE(waitFor([&] { return stackedWindows().value(0) == waiting; }, 10000))
                    << stackedWindows().join(u", ").toStdString();
                EXPECT_EQ(app.state(), QProcess::Running);
                EXPECT_EQ(testsupport::readFile(page), before);
            }
        }
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(app.waitForFinished(testsupport::scaledMs(20000))) << "the program did not end after the answer";
        EXPECT_LT(t.elapsed(), testsupport::scaledMs(3000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_EQ(textBoxes(page), c.saved ? 2 : 1);
        if (!c.saved) {
            EXPECT_EQ(testsupport::readFile(page), before);
        }
    }
}

// Two pages with unsaved changes, in an edition whose pages are saved only
// when the user says so: SIGTERM asks about each in turn, each question over
// the window of its page. Cancel at the first question keeps both pages as
// they are, unsaved, and asks nothing more; Yes saves that page, which stays
// open, and the question comes for the other, whose No ends the program and
// leaves it.
TEST_F(TerminationTest, SigtermAsksAboutEachOfTwoUnsavedPagesAndCancelKeepsBoth)
{
    ZIB_REQUIRE_PROGRAM("xwininfo");
    const QString edition = QStringLiteral("Brask Express");
    const QString docs = root + QStringLiteral("/docs");
    const QStringList pages{templatePackage(docs, QStringLiteral("One"), {200, 150}, Qt::red, QStringLiteral("qmt")),
                            templatePackage(docs, QStringLiteral("Two"), {200, 150}, Qt::blue, QStringLiteral("qmt"))};
    QProcessEnvironment appEnv = env;
    appEnv.remove(QStringLiteral("SESSION_MANAGER"));
    app.setProcessEnvironment(appEnv);
    app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"), QStringList{QStringLiteral("--edition"), edition} + pages);
    m_edition = edition;
    ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
    ASSERT_TRUE(waitFor([&] { return documents(edition).size() == 2 && stackedWindows().size() == 2; }, 60000))
        << documents(edition).join(u' ').toStdString() << "; windows " << stackedWindows().join(u", ").toStdString();
    // The edition hides Select All: a text box from Add New, its fourth menu, is the edit.
    const QStringList addTextBox{QStringLiteral("alt"), QStringLiteral("Right"), QStringLiteral("Right"),
                                 QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")};
    for (int i = 0; i < 2; ++i) {
        QString document;
        for (const QString &d : documents(edition))
            if (onPage(edition, d, QStringLiteral("Path")).contains(pages[i]))
                document = d;
        ASSERT_FALSE(document.isEmpty()) << pages[i].toStdString() << " is not on the bus";
        // The X server is the test's own: every window named so is the program's.
        const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QRegularExpression::escape(QFileInfo(pages[i]).fileName())});
        ASSERT_FALSE(window.isEmpty() || window.contains(u'\n')) << window.toStdString();
        const QString before = onPage(edition, document, QStringLiteral("Count"), {QStringLiteral("graphics")});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + addTextBox);
        ASSERT_TRUE(waitFor([&] { return onPage(edition, document, QStringLiteral("Count"), {QStringLiteral("graphics")}) != before; },
                            20000)) << "the edit did not reach " << pages[i].toStdString();
    }
    const QStringList pageWindows = visibleWindows();
    const QByteArray before[2] = {testsupport::readFile(pages[0]), testsupport::readFile(pages[1])};
    // Answers the question that shows beside `shown` with the keys.
    auto answer = [&](const QStringList &shown, const QStringList &keys) {
        if (!waitFor([&] { return newWindows(shown).size() == 1 || app.state() != QProcess::Running; }, 10000)
            || app.state() != QProcess::Running)
            return false;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), newWindows(shown).last()});
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + keys);
        return true;
    };

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(answer(pageWindows, {QStringLiteral("Escape")})) << "no question";
    ASSERT_TRUE(waitForError("quit cancelled", 10000)) << errors.constData();
    EXPECT_TRUE(waitFor([&] { return newWindows(pageWindows).isEmpty(); }, 10000)) << "the question stayed";
    EXPECT_EQ(stackedWindows().size(), 2) << "a page's window went";
    EXPECT_EQ(testsupport::readFile(pages[0]), before[0]);
    EXPECT_EQ(testsupport::readFile(pages[1]), before[1]);
    EXPECT_EQ(app.state(), QProcess::Running);

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return newWindows(pageWindows).size() == 1; }, 10000)) << "no question";
    const QString firstOver = transientFor(newWindows(pageWindows).first());
    ASSERT_TRUE(answer(pageWindows, {QStringLiteral("Return")}));
    // The page answered Yes is saved and stays open until the end; the
    // other is asked about.
    ASSERT_TRUE(waitFor([&] {
        const QStringList asking = newWindows(pageWindows);
        return asking.size() == 1 && transientFor(asking.first()) != firstOver;
    }, 20000)) << "no question about the other page";
    EXPECT_EQ(stackedWindows().size(), 3) << stackedWindows().join(u", ").toStdString();
    const QString secondOver = transientFor(newWindows(pageWindows).first());
    const int saved = testsupport::readFile(pages[0]) != before[0] ? 0 : 1;
    EXPECT_NE(testsupport::readFile(pages[saved]), before[saved]);
    // Each question sat over the window of the page it was about.
    const QString windowOf[2] = {windowNamed(QFileInfo(pages[0]).fileName()), windowNamed(QFileInfo(pages[1]).fileName())};
    EXPECT_EQ(firstOver.toStdString(), windowOf[saved].toStdString());
    EXPECT_EQ(secondOver.toStdString(), windowOf[1 - saved].toStdString());
    ASSERT_TRUE(answer(pageWindows, {QStringLiteral("Tab"), QStringLiteral("space")}));
    ASSERT_TRUE(app.waitForFinished(testsupport::scaledMs(20000))) << "the program did not end after the answers";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_NE(testsupport::readFile(pages[saved]), before[saved]);
    EXPECT_EQ(testsupport::readFile(pages[1 - saved]), before[1 - saved]);
}

namespace {

// A Cancel of SIGTERM, of a logout or of File > Quit leaves everything as
// it was. With one page edited and two unedited, one of them in front, each
// question sits over the edited page; after its Cancel every window is
// open, the same one is in front and no file was written.
struct CancelledQuitCase
{
    const char *edition;
    const char *extension;
};

class CancelledQuit : public TerminationTest, public ::testing::WithParamInterface<CancelledQuitCase>
{
};

std::string cancelledQuitName(const ::testing::TestParamInfo<CancelledQuitCase> &info)
{
    std::string name;
    for (const char *p = info.param.edition; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

} // namespace

TEST_P(CancelledQuit, LeavesEveryWindowOpenAndTheFrontOneInFront)
{
    ZIB_REQUIRE_PROGRAM("xwininfo");
    ZIB_REQUIRE_PROGRAM("xprop");
    const CancelledQuitCase param = GetParam();
    const struct
    {
        QString edition;
        QString extension;
    } c{QString::fromLatin1(param.edition), QString::fromLatin1(param.extension)};
    const QString docs = root + QStringLiteral("/docs");
    const QString edited = templatePackage(docs, QStringLiteral("Edited"), {200, 150}, Qt::red, c.extension);
    const QString plain = templatePackage(docs, QStringLiteral("Plain"), {200, 150}, Qt::blue, c.extension);
    const QString other = templatePackage(docs, QStringLiteral("Other"), {200, 150}, Qt::green, c.extension);
    ASSERT_NO_FATAL_FAILURE(startManager());
    QProcessEnvironment appEnv = env;
    appEnv.insert(QStringLiteral("SESSION_MANAGER"), managerAddress);
    app.setProcessEnvironment(appEnv);
    app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"),
              {QStringLiteral("--edition"), c.edition, other, edited, plain});
    ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
    ASSERT_TRUE(heard("registered")) << said.constData();
    QString editedWindow, plainWindow;
    ASSERT_TRUE(waitFor([&] {
        editedWindow = windowNamed(QStringLiteral("Edited"));
        plainWindow = windowNamed(QStringLiteral("Plain"));
        return documents(c.edition).size() == 3 && !editedWindow.isEmpty() && !plainWindow.isEmpty();
    }, 60000)) << documents(c.edition).join(u' ').toStdString() << "; windows " << stackedWindows().join(u", ").toStdString();
    QString document;
    for (const QString &d : documents(c.edition))
        if (onPage(c.edition, d, QStringLiteral("Path")).contains(edited))
            document = d;
    ASSERT_FALSE(document.isEmpty()) << edited.toStdString() << " is not on the bus";
    // The edit: a circle more on the page.
    const QString count = onPage(c.edition, document, QStringLiteral("Count"), {QStringLiteral("graphics")});
    onPage(c.edition, document, QStringLiteral("Insert"), {QStringLiteral("graphics"), QStringLiteral("0"), QStringLiteral("{}")});
    ASSERT_TRUE(waitFor([&] { return onPage(c.edition, document, QStringLiteral("Count"), {QStringLiteral("graphics")}) != count; },
                        20000)) << "the edit did not reach the page";
    const QByteArray before[3] = {testsupport::readFile(edited), testsupport::readFile(plain), testsupport::readFile(other)};
    // The unedited page is the one the user works in.
    xdotool({QStringLiteral("windowraise"), plainWindow});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), plainWindow});
    ASSERT_TRUE(waitFor([&] { return stackedWindows().value(0).contains(QLatin1String("Plain")); }, 10000))
        << stackedWindows().join(u", ").toStdString();
    QStringList shown = visibleWindows();
    shown.sort();

    for (const char *road : {"SIGTERM", "logout", "Quit"}) {
        SCOPED_TRACE(road);
        const bool logout = qstrcmp(road, "logout") == 0;
        errors.clear();
        said.clear();
        if (logout) {
            manager.write("logout\n");
            manager.waitForBytesWritten(testsupport::scaledMs(5000));
        } else if (qstrcmp(road, "Quit") == 0) {
            // Ctrl+Q in the window the user works in.
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), plainWindow});
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
        } else {
            ::kill(pid_t(app.processId()), SIGTERM);
        }
        ASSERT_TRUE(waitFor([&] { return newWindows(shown).size() == 1 || app.state() != QProcess::Running; }, 10000))
            << "no question; windows " << stackedWindows().join(u", ").toStdString();
        ASSERT_EQ(app.state(), QProcess::Running) << "ended without asking";
        const QString question = newWindows(shown).first();
        EXPECT_EQ(transientFor(question).toStdString(), editedWindow.toStdString()) << "the question is not over the page it is about";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        ASSERT_TRUE(waitForError("quit cancelled", 10000)) << errors.constData();
        EXPECT_TRUE(waitFor([&] { return newWindows(shown).isEmpty(); }, 10000)) << "the question stayed";
        QStringList now = visibleWindows();
        now.sort();
        EXPECT_EQ(now.join(u' ').toStdString(), shown.join(u' ').toStdString()) << "a window went: " << stackedWindows().join(u", ").toStdString();
        EXPECT_TRUE(waitFor([&] { return stackedWindows().value(0).contains(QLatin1String("Plain")); }, 10000))
            << "the page in front changed: " << stackedWindows().join(u", ").toStdString();
        EXPECT_EQ(testsupport::readFile(edited), before[0]);
        EXPECT_EQ(testsupport::readFile(plain), before[1]);
        EXPECT_EQ(testsupport::readFile(other), before[2]);
        EXPECT_EQ(app.state(), QProcess::Running);
        if (logout) {
            EXPECT_TRUE(heard("interact-done cancel=1")) << said.constData();
            manager.write("resume\n");
            manager.waitForBytesWritten(testsupport::scaledMs(5000));
        }
    }
    // The edited page would ask again at a terminate: the test is done, so
    // TearDown kills the program and the session manager.
}

// The web designer and the records, single-document, forms, label and shop
// editions, each a row of its own so they run beside each other.
INSTANTIATE_TEST_SUITE_P(Editions, CancelledQuit,
                         ::testing::Values(CancelledQuitCase{"HTML Zib Pro", "varudid"}, CancelledQuitCase{"Ruvanta 2", "rvaprofile"},
                                           CancelledQuitCase{"Brask Express", "qmt"},
                                           CancelledQuitCase{"Drovik Forms Pro", "drovikforms"},
                                           CancelledQuitCase{"Pelorin Label Maker", "pressvane"},
                                           CancelledQuitCase{"Thrisk", "qmt"}),
                         cancelledQuitName);
