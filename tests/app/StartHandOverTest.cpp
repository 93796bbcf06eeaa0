// Every page a start names opens, each in its window, and a later start
// hands all of its pages over to the running instance, whatever their
// names; where nothing can answer at the instance's socket, a start goes on
// alone and says so. The program runs on an X server of the test's own,
// with its own home and runtime folder.
#include "XvfbAppTest.h"

#include <QProcess>
#include <QStandardPaths>

#include <iostream>

#include <unistd.h>

namespace {

class StartHandOverTest : public apptest::XvfbAppTest
{
protected:
    void SetUp() override
    {
        XvfbAppTest::SetUp();
        runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    }

    // Starts `edition` on `pages` and waits until it shows a window (one
    // with a title: the toolkit's own first window has none).
    void startEdition(const QString &edition, const QByteArrayList &pages = {})
    {
        launch(app, edition, pages);
        ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
        ASSERT_TRUE(waitForOutput(started, "Edition: " + edition.toUtf8(), 60000)) << started.constData();
        ASSERT_TRUE(waitFor([&] { return !visibleWindows(QStringLiteral(".")).isEmpty() || app.state() != QProcess::Running; },
                            60000));
        ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();
    }
    void startBrask() { startEdition(QStringLiteral("Brask")); }
    // An edition and the extension of its page documents.
    struct EditionCase
    {
        QString edition;
        QString extension;
    };
    // Red pages of `extension` named `names` in `docs`, as the names' bytes.
    QByteArrayList redPages(const QString &docs, std::initializer_list<const char *> names, const QString &extension)
    {
        QByteArrayList pages;
        for (const char *name : names)
            pages.append(QFile::encodeName(templatePackage(docs, QString::fromLatin1(name), {200, 150}, Qt::red, extension)));
        return pages;
    }
    // A second start of `edition` naming `pages`; its exit status.
    int secondStart(const QString &edition, const QByteArrayList &pages)
    {
        QProcess second;
        launch(second, edition, pages);
        EXPECT_TRUE(testsupport::waitFinished(second, QStringLiteral("the second start"), 30000))
            << second.readAllStandardOutput().constData() << second.readAllStandardError().constData();
        return second.exitCode();
    }
    // Starts the program in `process` with arguments whose bytes are the
    // names' own, text or not (a QString argument would be re-encoded):
    // through a shell script that holds them, which the program replaces.
    void launch(QProcess &process, const QString &edition, const QByteArrayList &pages)
    {
        QByteArray script = "exec '" + QFile::encodeName(QCoreApplication::applicationDirPath()) + "/zib' --edition '"
                            + edition.toUtf8() + '\'';
        for (const QByteArray &page : pages)
            script += " '" + page + '\'';
        const QString file = root + QStringLiteral("/start-%1.sh").arg(++m_scripts);
        ASSERT_TRUE(testsupport::writeFile(file, script + '\n'));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("sh"), {file});
    }
    // The pages' lines of `out` that say each was opened.
    static int openedLines(const QByteArray &out) { return int(out.count("\nOpened ")); }

    QByteArray started; // what the running instance said
    QString runtime;
    int m_scripts = 0;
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
    // The start said so before its window showed, and runs on.
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        errors += app.readAllStandardError();
        return errors.contains("later starts cannot hand their pages over") || app.state() != QProcess::Running;
    }, 20000));
    EXPECT_EQ(app.state(), QProcess::Running);
    testsupport::stopProcess(app);
    const QString err = QString::fromUtf8(errors + app.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("later starts cannot hand their pages over"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("did not answer"))) << err.toStdString();
    EXPECT_TRUE(QFileInfo(socket).isDir());
}

// Every page named opens in a window of its own, at the first start and
// through the hand-over, and a page that cannot be opened is told of in an
// alert of its own while the others open: in web, print and mail editions.
TEST_F(StartHandOverTest, EveryPageNamedOpensAtTheStartAndThroughTheHandOver)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("xwininfo");
    ASSERT_NO_FATAL_FAILURE(startSessionBus());
    const QList<EditionCase> cases{{QStringLiteral("Brask"), QStringLiteral("qmt")},
                            {QStringLiteral("HTML Zib Pro"), QStringLiteral("varudid")},
                            {QStringLiteral("Pelorin Greeting Card Designer"), QStringLiteral("pressvane")},
                            {QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("krandelmails")}};
    int n = 0;
    for (const EditionCase &c : cases) {
        SCOPED_TRACE(c.edition.toStdString());
        const QString docs = root + QStringLiteral("/docs-%1").arg(++n);
        const QByteArrayList pages = redPages(docs, {"A", "B", "C", "D", "E"}, c.extension);
        const QByteArray broken = QFile::encodeName(docs + QStringLiteral("/Broken.") + c.extension);
        ASSERT_TRUE(testsupport::writeFile(QFile::decodeName(broken), "not a page"));

        started.clear();
        ASSERT_NO_FATAL_FAILURE(startEdition(c.edition, {pages[0], broken, pages[1], pages[2]}));
        ASSERT_TRUE(waitForOutput(started, "Could not open " + broken, 60000)) << started.constData();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(waitForOutput(started, "Opened " + pages[i], 60000)) << started.constData();
        }
        EXPECT_TRUE(waitFor([&] { return documents(c.edition).size() == 3; }, 20000))
            << documents(c.edition).join(u' ').toStdString();
        // The broken page's alert bears the program's name.
        EXPECT_TRUE(waitFor([&] { return !visibleWindows(u'^' + c.edition + u'$').isEmpty(); }, 20000));

        // A second start naming two more pages adds both, while that alert
        // waits.
        EXPECT_EQ(secondStart(c.edition, {pages[3], pages[4]}), 0);
        for (int i = 3; i < 5; ++i) {
            EXPECT_TRUE(waitForOutput(started, "Opened " + pages[i], 30000)) << started.constData();
        }
        EXPECT_TRUE(waitFor([&] { return documents(c.edition).size() == 5; }, 20000))
            << documents(c.edition).join(u' ').toStdString();
        // The alert stays in front of them: they take no input until it is answered.
        EXPECT_TRUE(waitFor([&] { return stackedWindows().value(0) == c.edition; }, 10000))
            << stackedWindows().join(u", ").toStdString();
        EXPECT_EQ(openedLines(started), 5) << started.constData();
        EXPECT_EQ(app.state(), QProcess::Running);
        testsupport::stopProcess(app);
    }
}

// A page whose name's bytes are no text in the system's encoding is told
// plainly, with the way out (rename it), and never as "No such file" while
// it is there: named at the start, handed over, and as a launcher's file
// address; the other pages named with it open.
TEST_F(StartHandOverTest, ANameThatIsNoTextIsToldPlainlyWhileTheOthersOpen)
{
    ZIB_REQUIRE_PROGRAM("zip");
    for (const QString &edition : {QStringLiteral("Brask"), QStringLiteral("HTML Zib Pro")}) {
        SCOPED_TRACE(edition.toStdString());
        const QString extension = edition == QLatin1String("Brask") ? QStringLiteral("qmt") : QStringLiteral("varudid");
        const QString docs = root + QStringLiteral("/docs-") + extension;
        const QByteArray good = QFile::encodeName(templatePackage(docs, QStringLiteral("Good"), {200, 150}, Qt::red, extension));
        const QByteArray other = QFile::encodeName(templatePackage(docs, QStringLiteral("Other"), {200, 150}, Qt::red, extension));
        const QByteArray bad = QFile::encodeName(docs) + "/bad\xff\xfe." + extension.toUtf8();
        const QByteArray worse = QFile::encodeName(docs) + "/worse\xe9." + extension.toUtf8();
        for (const QByteArray &name : {bad, worse}) {
            ASSERT_EQ(::link(good.constData(), name.constData()), 0) << name.constData();
        }

        started.clear();
        ASSERT_NO_FATAL_FAILURE(startEdition(edition, {bad, good}));
        EXPECT_TRUE(waitForOutput(started, "Opened " + good, 60000)) << started.constData();
        EXPECT_TRUE(waitForOutput(started, "Could not open", 60000)) << started.constData();
        // Handed over, and as the address a file manager passes.
        EXPECT_EQ(secondStart(edition, {worse, other, "file://" + bad.toPercentEncoding("/")}), 0);
        EXPECT_TRUE(waitForOutput(started, "Opened " + other, 30000)) << started.constData();
        QByteArray errors;
        EXPECT_TRUE(waitFor([&] {
            errors += app.readAllStandardError();
            return errors.count("Rename the file") >= 3 || app.state() != QProcess::Running;
        }, 20000)) << errors.constData();
        EXPECT_EQ(errors.count("Rename the file"), 3) << errors.constData();
        EXPECT_FALSE(errors.contains("No such file")) << errors.constData();
        EXPECT_EQ(openedLines(started), 2) << started.constData();
        EXPECT_EQ(app.state(), QProcess::Running);
        testsupport::stopProcess(app);
    }
}

// A page named twice, at the start or handed over while it is open, comes
// to the front in its one window: two windows on one file would let one
// save undo the other's edits. A folder without pages is told of once the
// pages after it opened, and that alert stays in front of the pages a
// later start opens under it: in the records, shop, single-document, forms
// and label editions.
TEST_F(StartHandOverTest, APageNamedTwiceOpensOnceAndAnEmptyFolderIsToldAfterTheOthers)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("xwininfo");
    ASSERT_NO_FATAL_FAILURE(startSessionBus());
    const QList<EditionCase> cases{{QStringLiteral("Ruvanta 2"), QStringLiteral("rvaprofile")},
                            {QStringLiteral("Thrisk"), QStringLiteral("qmt")},
                            {QStringLiteral("Brask Express"), QStringLiteral("qmt")},
                            {QStringLiteral("Drovik Forms Pro"), QStringLiteral("drovikforms")},
                            {QStringLiteral("Pelorin Label Maker"), QStringLiteral("pressvane")}};
    int n = 0;
    for (const EditionCase &c : cases) {
        SCOPED_TRACE(c.edition.toStdString());
        const QString docs = root + QStringLiteral("/docs-%1").arg(++n);
        const QByteArrayList pages = redPages(docs, {"A", "B", "C"}, c.extension);
        const QString site = docs + QStringLiteral("/site");
        templatePackage(site, QStringLiteral("index"), {200, 150}, Qt::blue, c.extension);
        const QByteArray empty = QFile::encodeName(docs + QStringLiteral("/empty"));
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(empty)));

        started.clear();
        ASSERT_NO_FATAL_FAILURE(startEdition(c.edition, {pages[0], empty, QFile::encodeName(site), pages[1], pages[0]}));
        // The pages after the empty folder open while its alert waits.
        EXPECT_TRUE(waitForOutput(started, "Opened " + pages[1], 60000)) << started.constData();
        EXPECT_TRUE(started.contains("Could not open " + empty)) << started.constData();
        EXPECT_TRUE(waitFor([&] { return documents(c.edition).size() == 3; }, 20000))
            << documents(c.edition).join(u' ').toStdString();
        EXPECT_TRUE(waitFor([&] { return stackedWindows().value(0) == c.edition; }, 20000))
            << "the alert is not in front: " << stackedWindows().join(u", ").toStdString();

        // A later start names the open page again and a new one.
        EXPECT_EQ(secondStart(c.edition, {pages[0], pages[2]}), 0);
        EXPECT_TRUE(waitForOutput(started, "Opened " + pages[2], 30000)) << started.constData();
        EXPECT_EQ(started.count("Opened " + pages[0] + '\n'), 3) << started.constData();
        EXPECT_TRUE(waitFor([&] { return documents(c.edition).size() == 4; }, 20000))
            << documents(c.edition).join(u' ').toStdString();
        EXPECT_EQ(documents(c.edition).size(), 4);
        EXPECT_TRUE(waitFor([&] { return stackedWindows().value(0) == c.edition; }, 10000))
            << "the alert is not in front: " << stackedWindows().join(u", ").toStdString();
        EXPECT_EQ(app.state(), QProcess::Running);
        testsupport::stopProcess(app);
    }
}

namespace {

// The same on a screen a window manager manages, as a user's desktop.
class StartHandOverManagedTest : public StartHandOverTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        StartHandOverTest::SetUp();
        ZIB_REQUIRE_PROGRAM("openbox");
        manager.setProcessEnvironment(env);
        manager.setStandardOutputFile(root + QStringLiteral("/openbox.log"));
        manager.setStandardErrorFile(root + QStringLiteral("/openbox.log"), QIODevice::Append);
        // openbox runs its start-up command once it manages the screen.
        const QString managing = root + QStringLiteral("/managing");
        manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                  QStringLiteral("touch '%1'").arg(managing)});
        ASSERT_TRUE(testsupport::waitStarted(manager, QStringLiteral("openbox")));
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(managing) || manager.state() != QProcess::Running; }, 20000));
        ASSERT_TRUE(QFileInfo::exists(managing)) << testsupport::readFile(root + QStringLiteral("/openbox.log")).toStdString();
    }
    void TearDown() override
    {
        testsupport::stopProcess(app);
        testsupport::stopProcess(manager);
        StartHandOverTest::TearDown();
    }
    QProcess manager;
};

} // namespace

// Hide (Ctrl+H) leaves no window shown; a later start brings every one of
// them back, in the shop edition (its settings window) and with pages open.
TEST_P(StartHandOverManagedTest, AStartAfterHideShowsTheWindowsAgain)
{
    ZIB_REQUIRE_PROGRAM("zip");
    const QString edition = QString::fromLatin1(GetParam());
    const bool shop = edition == QLatin1String("Thrisk");
    const QByteArrayList pages = shop ? QByteArrayList{} : redPages(root + QStringLiteral("/docs"), {"A", "B"}, QStringLiteral("qmt"));
    ASSERT_NO_FATAL_FAILURE(startEdition(edition, pages));
    for (const QByteArray &page : pages) {
        ASSERT_TRUE(waitForOutput(started, "Opened " + page, 60000)) << started.constData();
    }
    const int expected = shop ? 1 : 2;
    ASSERT_TRUE(waitFor([&] { return visibleWindows(QStringLiteral(".")).size() >= expected; }, 30000));
    const QStringList shown = visibleWindows(QStringLiteral("."));

    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown.last()});
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+h")});
    EXPECT_TRUE(waitFor([&] { return visibleWindows(QStringLiteral(".")).isEmpty(); }, 10000))
        << visibleWindows(QStringLiteral(".")).join(u' ').toStdString();

    EXPECT_EQ(secondStart(edition, {}), 0);
    QStringList back;
    EXPECT_TRUE(waitFor([&] {
        back = visibleWindows(QStringLiteral("."));
        for (const QString &w : shown)
            if (!back.contains(w))
                return false;
        return true;
    }, 10000)) << "shown before: " << shown.join(u' ').toStdString() << "; now: " << back.join(u' ').toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Editions, StartHandOverManagedTest, ::testing::Values("Thrisk", "Brask"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Thousands of connections that send nothing (as many as the flood's file
// limit lets it hold, up to 20,000) neither keep a start out nor keep the
// instance busy: the start is handed over at once and the instance idles.
TEST_F(StartHandOverTest, SilentConnectionsByTheThousandKeepNoStartOut)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("python3");
    const QByteArrayList pages = redPages(root + QStringLiteral("/docs"), {"A"}, QStringLiteral("qmt"));
    startBrask();
    const QString socket = runtime + QStringLiteral("/zib-org.zib.brask.socket");
    ASSERT_TRUE(QFileInfo::exists(socket));
    QProcess flood;
    // Connects as often as it can and holds every connection it made.
    flood.start(QStringLiteral("python3"), {QStringLiteral(ZIB_TEST_PEERS "/socket_flood.py"), socket});
    ASSERT_TRUE(testsupport::waitStarted(flood, QStringLiteral("python3")));
    QByteArray line;
    ASSERT_TRUE(waitFor([&] {
        flood.waitForReadyRead(100);
        line += flood.readAllStandardOutput();
        return line.contains('\n') || flood.state() != QProcess::Running;
    }, 60000));
    EXPECT_GE(line.trimmed().toInt(), 900) << line.constData();

    // The instance idles while they wait: a second of it takes little processor time.
    const auto processorTicks = [&] {
        const QStringList fields =
            QString::fromLatin1(testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(app.processId())))
                .section(u')', -1).split(u' ', Qt::SkipEmptyParts);
        return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime, stime
    };
    const long long before = processorTicks();
    QThread::msleep(1000);
    EXPECT_LE(processorTicks() - before, ::sysconf(_SC_CLK_TCK) / 5) << "the instance is busy";

    // A start now is handed over, within a second of its own start.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(secondStart(QStringLiteral("Brask"), pages), 0);
    const qint64 handedMs = t.elapsed();
    EXPECT_TRUE(waitForOutput(started, "Opened " + pages[0], 20000)) << started.constData();
    std::cout << "the start was handed over in " << handedMs << " ms" << std::endl;
    EXPECT_LE(handedMs, testsupport::scaledMs(2000));
    flood.closeWriteChannel();
    flood.waitForFinished(testsupport::scaledMs(10000));
    EXPECT_EQ(app.state(), QProcess::Running);
}

// Something answers at the socket but never takes the start (a hung
// instance): the start says so in an alert, then opens its pages itself
// rather than dropping them.
TEST_F(StartHandOverTest, AStartThatIsNotTakenSaysSoAndOpensItsPagesItself)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("python3");
    const QByteArrayList pages = redPages(root + QStringLiteral("/docs"), {"A", "B"}, QStringLiteral("qmt"));
    const QString socket = runtime + QStringLiteral("/zib-org.zib.brask.socket");
    // Takes every connection and reads it, answering nothing.
    const QString script = QStringLiteral(R"(
import os, socket, sys, threading
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(16)
print("listening", flush=True)
held = []
def serve():
    while True:
        c, _ = s.accept()
        held.append(c)
        c.recv(65536)
threading.Thread(target=serve, daemon=True).start()
sys.stdin.read()
)");
    QProcess hung;
    hung.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, socket});
    ASSERT_TRUE(hung.waitForReadyRead(testsupport::scaledMs(20000)));

    launch(app, QStringLiteral("Brask"), pages);
    ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
    QByteArray errors;
    EXPECT_TRUE(waitFor([&] {
        app.waitForReadyRead(100);
        errors += app.readAllStandardError();
        return errors.contains("did not answer") || app.state() != QProcess::Running;
    }, 30000)) << errors.constData();
    EXPECT_TRUE(errors.contains("opening the pages here on its own")) << errors.constData();
    // The alert, named after the program, waits for its answer.
    QStringList alert;
    EXPECT_TRUE(waitFor([&] { alert = visibleWindows(QStringLiteral("^Brask$")); return !alert.isEmpty(); }, 20000));
    ASSERT_FALSE(alert.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert.first()});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    for (const QByteArray &page : pages) {
        EXPECT_TRUE(waitForOutput(started, "Opened " + page, 60000)) << started.constData();
    }
    EXPECT_EQ(app.state(), QProcess::Running);
    hung.closeWriteChannel();
    hung.waitForFinished(testsupport::scaledMs(5000));
}
