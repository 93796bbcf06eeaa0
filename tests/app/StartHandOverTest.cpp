// A later start hands its page over to the running instance, whatever the
// page's name; where nothing can answer at the instance's socket, a start
// goes on alone and says so. The program runs on an X server of the test's
// own, with its own home and runtime folder.
#include "XvfbAppTest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {

class StartHandOverTest : public apptest::XvfbAppTest
{
protected:
    void SetUp() override
    {
        XvfbAppTest::SetUp();
        runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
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
    QByteArray started; // what the running instance said
    QString runtime;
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
