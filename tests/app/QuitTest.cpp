// Quitting as a user quits: the program on an X server of the test's own,
// File > Quit pressed as Ctrl+Q on its window.
#include "AppTestSupport.h"
#include "XvfbChild.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

namespace {

// Runs the built program as a child process on a private X server, opens a collection of two day
// pages, sends Ctrl+Q to its window through xdotool, and compares the disk before and after. The
// fixture holds both child processes; the test starts them and TearDown stops them, also when an
// ASSERT ends the test early. The display has to exist before the program's environment is built,
// and the work folder has to be found while the program still runs, because a normal quit should
// remove it.
class QuitTest : public apptest::AppTest
{
protected:
    void TearDown() override
    {
        // The program goes first, so that it never loses its display while still running.
        for (QProcess *p : {&program, &xserver})
            testsupport::stopProcess(*p);
        AppTest::TearDown();
    }
    static qint64 bytesBelow(const QString &folder)
    {
        qint64 total = 0;
        // Hidden files count too. A missing or empty folder gives 0.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        return total;
    }
    static QByteArray xdotool(const QProcessEnvironment &env, const QStringList &arguments)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), arguments);
        // The result is not checked here: a run that fails or times out shows up as empty or
        // partial output, which the caller has to test.
        p.waitForFinished(testsupport::scaledMs(20000));
        return p.readAllStandardOutput();
    }

    QProcess program;
    QProcess xserver;
};

} // namespace

// A collection opened at start is unpacked into the run's work folder in
// the user's cache; a normal quit takes that folder with it and leaves the
// collection's own pages as they were.
TEST_F(QuitTest, ACollectionsRunLeavesNoWorkFolderInTheCacheAfterQuit)
{
    ZIB_REQUIRE_PROGRAM("Xvfb");
    ZIB_REQUIRE_PROGRAM("xdotool");
    ZIB_REQUIRE_PROGRAM("zip");
    const QString zib = QCoreApplication::applicationDirPath() + QStringLiteral("/zib");
    ASSERT_TRUE(QFileInfo(zib).isExecutable()) << zib.toStdString();
    const QString collection = root + QStringLiteral("/Trip");
    for (const char *day : {"20240507", "20240508"})
        templatePackage(collection, QString::fromLatin1(day), {800, 600}, Qt::darkCyan);
    const QString dayPage = collection + QStringLiteral("/20240507.varudid");
    const QByteArray dayBytes = testsupport::readFile(dayPage);

    QString why;
    const QString display = testsupport::startOwnXvfb(xserver, root, QStringLiteral("1280x1024x24"), &why);
    ASSERT_FALSE(display.isEmpty()) << why.toStdString();
    QProcessEnvironment env = testsupport::xcbEnvironment(display, root);
    const QString cache = root + QStringLiteral("/cache");
    // The cache lies below the test's root, so the search for the work folder meets only what this
    // run unpacked.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(zib, {QStringLiteral("--edition"), QStringLiteral("Chronalia"), collection});
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Output is collected across reads, so text split between two of them is still found. The loop
    // also ends when the program exits or time runs out.
    while (!out.contains("Opened ") && program.state() != QProcess::NotRunning && t.elapsed() < testsupport::scaledMs(60000)) {
        program.waitForReadyRead(200);
        out += program.readAll();
    }
    ASSERT_TRUE(out.contains("Opened " + collection.toUtf8())) << out.constData();

    // The run's work folder, with the collection unpacked in it.
    QString workFolder;
    QDirIterator it(cache, {QStringLiteral("0000Received_Pages")}, QDir::Dirs, QDirIterator::Subdirectories);
    // The match is a folder inside the work folder, so its parent path is the one wanted.
    if (it.hasNext())
        workFolder = QFileInfo(it.next()).absolutePath();
    ASSERT_FALSE(workFolder.isEmpty()) << "no work folder in " << cache.toStdString();
    EXPECT_GT(bytesBelow(workFolder), 0);

    // Ctrl+Q on the collection's window.
    const QList<QByteArray> windows =
        xdotool(env, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(program.processId())})
            .split('\n');
    // Splitting empty output still gives one empty element, so this catches a search that found
    // nothing.
    ASSERT_FALSE(windows.value(0).isEmpty()) << "no window of the program";
    xdotool(env, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(windows.first()),
                  QStringLiteral("key"), QStringLiteral("ctrl+q")});
    ASSERT_TRUE(program.waitForFinished(testsupport::scaledMs(30000))) << "the program did not quit";
    // The exit status tells a crash from a normal end; the exit code alone would not.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().constData();

    EXPECT_FALSE(QFileInfo::exists(workFolder)) << bytesBelow(workFolder) << " bytes left in " << workFolder.toStdString();
    EXPECT_EQ(testsupport::readFile(dayPage), dayBytes);
}
