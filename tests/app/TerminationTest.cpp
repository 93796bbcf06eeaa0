// SIGTERM, as a logout or `kill` sends it, is a quit like File > Quit: a
// page with unsaved changes asks first, and a page without quits at once.
// The application runs on an X server of the test's own and the test's
// keys reach it through xdotool, as a user's would.
#include "AppTestSupport.h"
#include "XvfbChild.h"

#include "platform/ZipArchive.h"

#include <csignal>

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>

namespace {

class TerminationTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "Xvfb and xdotool are needed";
            GTEST_SKIP() << "Xvfb or xdotool missing";
        }
        display = testsupport::startOwnXvfb(server, root, QStringLiteral("1280x800x24"), &why);
        ASSERT_FALSE(display.isEmpty()) << why.toStdString();
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
        testsupport::stopProcess(server);
        AppTest::TearDown();
    }

    QString xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.setProcessEnvironment(testsupport::xcbEnvironment(display, root));
        p.start(QStringLiteral("xdotool"), arguments);
        p.waitForFinished(testsupport::scaledMs(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The application's windows that show now.
    QStringList visibleWindows()
    {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(app.processId()), QStringLiteral(".*")});
        return found.split(u'\n', Qt::SkipEmptyParts);
    }
    bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > testsupport::scaledMs(ms))
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    // Starts the application on the page and waits for its window.
    void start(const QString &page)
    {
        QProcessEnvironment env = testsupport::xcbEnvironment(display, root);
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"),
                  {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), page});
        ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
        QByteArray out;
        ASSERT_TRUE(waitFor([&] {
            app.waitForReadyRead(100);
            out += app.readAllStandardOutput();
            return out.contains("Opened " + page.toUtf8()) || app.state() == QProcess::NotRunning;
        }, 60000)) << out.constData();
        ASSERT_TRUE(out.contains("Opened " + page.toUtf8())) << out.constData();
        ASSERT_TRUE(waitFor([&] { return !visibleWindows().isEmpty(); }, 20000));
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

    QProcess server;
    QProcess app;
    QString display;
    QString why;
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
    const QString window = windows.last();
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("ctrl+a"),
             QStringLiteral("ctrl+d")});
    QThread::msleep(500);
    const QByteArray before = testsupport::readFile(page);

    ::kill(pid_t(app.processId()), SIGTERM);
    // The question comes up, and the program waits for the answer.
    ASSERT_TRUE(waitFor([&] { return visibleWindows().size() > windows.size() || app.state() != QProcess::Running; },
                        10000));
    ASSERT_EQ(app.state(), QProcess::Running) << "the program ended without asking: "
                                              << app.readAllStandardError().constData();
    // A second SIGTERM while the question is open does not end it either.
    ::kill(pid_t(app.processId()), SIGTERM);
    QThread::msleep(1000);
    ASSERT_EQ(app.state(), QProcess::Running);
    EXPECT_EQ(testsupport::readFile(page), before);

    // Return answers with the default button, "Yes": the page is saved and
    // the program quits.
    QStringList now = visibleWindows();
    for (const QString &w : windows)
        now.removeAll(w);
    ASSERT_FALSE(now.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), now.last()});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(app.waitForFinished(testsupport::scaledMs(20000))) << "the program did not quit after the answer";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(textBoxes(page), 2);
}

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
