// A later start hands its page over to the running instance, whatever the
// page's name; where nothing can answer at the instance's socket, a start
// goes on alone and says so. The program runs on an X server of the test's
// own, with its own home and runtime folder.
#include "AppTestSupport.h"
#include "XvfbChild.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {

class StartHandOverTest : public apptest::AppTest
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
        env = testsupport::xcbEnvironment(display, root);
        runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    void TearDown() override
    {
        testsupport::stopProcess(app);
        testsupport::stopProcess(server);
        AppTest::TearDown();
    }

    // Starts Brask and waits until it shows a window (one with a title: the
    // toolkit's own first window has none).
    void startBrask()
    {
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"),
                  {QStringLiteral("--edition"), QStringLiteral("Brask")});
        ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
        ASSERT_TRUE(waitFor([&] {
            app.waitForReadyRead(100);
            started += app.readAllStandardOutput();
            return started.contains("Edition: Brask") || app.state() != QProcess::Running;
        }, 60000));
        ASSERT_TRUE(waitFor([&] { return !visibleWindows(QStringLiteral(".")).isEmpty() || app.state() != QProcess::Running; },
                            60000));
        ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();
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
    QStringList visibleWindows(const QString &name = QStringLiteral(".*"))
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                           QString::number(app.processId()), QStringLiteral("--name"), name});
        p.waitForFinished(testsupport::scaledMs(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QProcess server;
    QProcess app;
    QProcessEnvironment env;
    QByteArray started; // what the running instance said
    QString display;
    QString runtime;
    QString why;
};

} // namespace

// A page whose name holds a line break reaches the running instance whole.
TEST_F(StartHandOverTest, APageNamedWithALineBreakOpensInTheRunningInstance)
{
    ZIB_REQUIRE_PROGRAM("zip");
    const QString docs = root + QStringLiteral("/docs");
    const QString made = templatePackage(docs, QStringLiteral("Notes"), {200, 150}, Qt::red, QStringLiteral("qmt"));
    const QString page = docs + QStringLiteral("/a\nb.qmt");
    ASSERT_TRUE(QFile::rename(made, page));
    startBrask();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"), {QStringLiteral("--edition"), QStringLiteral("Brask"), page});
    ASSERT_TRUE(testsupport::waitFinished(second, QStringLiteral("the second start"), 30000))
        << second.readAllStandardOutput().constData() << second.readAllStandardError().constData();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    QByteArray out = started;
    EXPECT_TRUE(waitFor([&] {
        app.waitForReadyRead(100);
        out += app.readAllStandardOutput();
        return out.contains("Opened " + page.toUtf8()) || out.contains("Could not open");
    }, 20000));
    EXPECT_TRUE(out.contains("Opened " + page.toUtf8()))
        << out.constData() << app.readAllStandardError().constData();
    EXPECT_EQ(app.state(), QProcess::Running);
}

// Something that is no socket where the instance's socket goes: the start
// opens its window and says that later starts cannot hand over to it.
TEST_F(StartHandOverTest, AFolderAtTheSocketPathLetsTheStartGoOnAlone)
{
    const QString socket = runtime + QStringLiteral("/zib-org.zib.brask.socket");
    ASSERT_TRUE(QDir().mkpath(socket));
    startBrask();
    QThread::msleep(500);
    EXPECT_EQ(app.state(), QProcess::Running);
    testsupport::stopProcess(app);
    const QString err = QString::fromUtf8(app.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("later starts cannot hand their pages over"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("did not answer"))) << err.toStdString();
    EXPECT_TRUE(QFileInfo(socket).isDir());
}
