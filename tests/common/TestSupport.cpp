/*
 * Gives tests a private environment and the tools to drive outside programs, files, widgets and
 * Chromium. Programs run to their end go through runIn(), which turns a failed start, a crash or a
 * timeout into a ProcessResult instead of a test failure; the certificate, own-process and
 * Chromium helpers build on it. Time limits are stretched by scaledMs() according to the machine's
 * load. Changes to the environment and to the allowed cores reach programs started afterwards, so
 * they belong before such starts.
 */
#include "TestSupport.h"
#include "ChromiumPages.h"
#include "ZibBuildPaths.h"
#include "platform/Bundle.h"
#include "publish/OfflinePages.h"
#include <QAbstractItemView>
#include <QAction>
#include <QToolBar>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

// Saves nothing: TemporaryHome records the old values for tests that must put them back. The
// folders exist before the variables name them.
void useTemporaryHome(const QString &root)
{
    const QStringList sub = {"config", "data", "cache", "runtime", "tmp"};
    for (const QString &s : sub)
        QDir().mkpath(root + "/" + s);
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qputenv("TMPDIR", (root + "/tmp").toUtf8());
}

namespace {
// Must name each variable useTemporaryHome() sets; one left out would still point at the temporary
// folder after restore().
const char *const kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
}

void TemporaryHome::use(const QString &root)
{
    // Just the first use() saves. A second one would otherwise record the first temporary folder
    // as the home to return to.
    if (!m_active) {
        m_saved.clear();
        for (const char *name : kHomeVariables)
            m_saved.append({name, qgetenv(name)});
        m_active = true;
    }
    useTemporaryHome(root);
}

void TemporaryHome::restore()
{
    if (!m_active)
        return;
    for (const auto &[name, value] : m_saved) {
        // qgetenv() gives an empty value for an unset variable too, so a variable that was set but
        // empty comes back unset.
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    m_active = false;
}

// Binds the process to two of its allowed cores so that test processes running side by side
// compete less. Whenever a step fails or all slots are taken, it returns with the allowed cores
// unchanged. Linux applies the change to the calling thread and threads it starts later inherit
// it, so call this before others are started.
void keepToACorePair()
{
    if (qEnvironmentVariable("ZIB_TEST_ALL_CORES") == QLatin1String("1"))
        return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    QList<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed))
            cores.append(c);
    // An odd core is left over: five cores make two pairs, and the fifth is given to no one.
    const int pairs = int(cores.size()) / 2;
    if (pairs < 2)
        return; // two or three cores: nothing to keep apart
    // A slot is a lock file held while the process lives (the descriptor is
    // closed on exec, so programs it starts don't keep it). Slots 0..pairs-1
    // give each pair a first process, the next ones a second.
    const QByteArray folder = QDir::tempPath().toLocal8Bit() + "/zib-test-cores-" + QByteArray::number(uint(getuid()));
    // The result is not needed: the folder usually exists already. The check below decides, and
    // lstat() does not follow a link standing in its place.
    mkdir(folder.constData(), 0700);
    struct stat st;
    if (lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return;
    // Slots are per set of allowed cores (taskset gives other sets their own).
    QByteArray coreList = "cores";
    // Cores 0 to 3 give "cores-0-1-2-3". The file name takes at most 200 bytes of this, which
    // keeps it under the usual limit of 255.
    for (int c : cores)
        coreList += '-' + QByteArray::number(c);
    for (int slot = 0; slot < 2 * pairs; ++slot) {
        const QByteArray path = folder + "/" + coreList.left(200) + "-slot" + QByteArray::number(slot);
        const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            continue;
        // The holder removes its file when it ends: a lock on a file already
        // removed (or replaced) holds nothing.
        struct stat held, named;
        // LOCK_NB moves on from a busy slot instead of waiting. The inode and device are compared
        // after locking because the holder may have removed the file between open() and flock(),
        // and another process may have made a new one under the same name.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || stat(path.constData(), &named) != 0
            || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            close(fd);
            continue;
        }
        // With cores 0 to 7 there are four pairs and eight slots: slot 5 gives pair 1, which is
        // cores 2 and 3.
        const int pair = slot % pairs;
        cpu_set_t mine;
        CPU_ZERO(&mine);
        CPU_SET(cores[2 * pair], &mine);
        CPU_SET(cores[2 * pair + 1], &mine);
        if (sched_setaffinity(0, sizeof mine, &mine) != 0) {
            // Removed while the lock is still held. After close(), another process could own the
            // slot and would lose its file.
            unlink(path.constData());
            close(fd);
            return;
        }
        // The descriptor stays open, and the slot taken, until the process
        // ends; a normal end removes the file while still holding it.
        static QByteArray heldPath;
        // Static because the exit handler cannot capture anything. It is constructed before the
        // handler is registered, so it is destroyed after the handler has run. A crash leaves the
        // file behind, but the kernel drops the lock and the slot can be taken again.
        heldPath = path;
        std::atexit([] { unlink(heldPath.constData()); });
        return;
    }
}

// A positive ZIB_TEST_TIME_SCALE is used as it is, even below 1. Otherwise the one-minute load is
// divided by the thread count and kept within 1 to 10: a load of 12 on 8 threads gives 1.5, and a
// load of 4 gives 1. An unreadable load counts as 0, so also 1.
double timeScale()
{
    bool ok = false;
    const double set = qEnvironmentVariable("ZIB_TEST_TIME_SCALE").toDouble(&ok);
    if (ok && set > 0)
        return set;
    QFile f(QStringLiteral("/proc/loadavg"));
    double load = 0;
    if (f.open(QIODevice::ReadOnly))
        load = QString::fromLatin1(f.readLine()).section(u' ', 0, 0).toDouble();
    return std::clamp(load / std::max(1, QThread::idealThreadCount()), 1.0, 10.0);
}

// Negative values pass through because Qt's waits take them as "no limit". The product is capped
// before the conversion, as a double beyond int's range has no defined result.
int scaledMs(int ms)
{
    return ms < 0 ? ms : int(std::min(double(INT_MAX), ms * timeScale()));
}

::testing::AssertionResult waitStarted(QProcess &p, const QString &what, int timeoutMs)
{
    // Taken once, since the load may change between calls and the message must name the limit that
    // was really used.
    const int limit = scaledMs(timeoutMs);
    if (p.state() == QProcess::Running || p.waitForStarted(limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what.toStdString() << " did not start within " << limit / 1000.0
                                         << " s: " << p.errorString().toStdString();
}

::testing::AssertionResult waitFinished(QProcess &p, const QString &what, int timeoutMs)
{
    // Success means just that the process is no longer running; the exit code is left to the
    // caller.
    const int limit = scaledMs(timeoutMs);
    if (p.state() == QProcess::NotRunning || p.waitForFinished(limit))
        return ::testing::AssertionSuccess();
    p.kill();
    // Waits for the killed process to be gone, since the caller may destroy its QProcess next.
    p.waitForFinished(scaledMs(2000));
    return ::testing::AssertionFailure() << what.toStdString() << " did not end within " << limit / 1000.0
                                         << " s and was killed";
}

// Asks politely first, and `timeoutMs` covers that part; after it the process is killed and given
// up to two more seconds, scaled.
void stopProcess(QProcess &p, int timeoutMs)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(scaledMs(timeoutMs))) {
        p.kill();
        p.waitForFinished(scaledMs(2000));
    }
}

// Runs the current test again in a new process that has `variable` set from its start. The parent
// gets true and must return from the test; the child finds the variable set, gets false and goes
// on with the test's body. It needs a running test, whose name becomes the filter.
bool ranInOwnProcess(const char *variable, const QByteArray &value, int timeoutMs)
{
    if (qEnvironmentVariableIsSet(variable))
        return false;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    qputenv(variable, value);
    const ProcessResult r = run(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name},
                                timeoutMs);
    // Unset again so that later tests in this process don't take themselves for the child.
    qunsetenv(variable);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The exit code alone is not enough: a run in which the test was skipped also ends with 0.
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
    return true;
}

ProcessResult run(const QString &program, const QStringList &args, int timeoutMs, const QByteArray &input)
{
    return runIn(QString(), program, args, timeoutMs, input);
}

// An empty `folder` keeps the current one. Reading the output after the end is enough, because
// QProcess collects it while waiting and the program does not block on a full pipe.
ProcessResult runIn(const QString &folder, const QString &program, const QStringList &args, int timeoutMs,
                    const QByteArray &input)
{
    ProcessResult r;
    QProcess p;
    const QString what = (QStringList{program} + args).join(u' ').left(300);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    if (!p.waitForStarted(scaledMs(10000))) {
        r.err = QStringLiteral("[test] %1 did not start: %2\n").arg(what, p.errorString()).toUtf8();
        std::fputs(r.err.constData(), stderr);
        return r;
    }
    r.started = true;
    if (!input.isEmpty())
        p.write(input);
    // Programs that read standard input to its end, such as tidy, would otherwise never finish. Qt
    // closes the channel once the pending input is written.
    p.closeWriteChannel();
    const int limit = scaledMs(timeoutMs);
    bool timedOut = false;
    if (!p.waitForFinished(limit)) {
        // waitForFinished() is also false for a process that had already ended, so the state is
        // what tells a real timeout. It has to be read before kill().
        timedOut = p.state() != QProcess::NotRunning;
        p.kill();
        p.waitForFinished(scaledMs(2000));
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    // After a crash exitCode() means nothing, so -1 stands for it.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (timedOut) {
        const QByteArray note = QStringLiteral("[test] %1 did not end within %2 s and was killed\n").arg(what).arg(limit / 1000.0).toUtf8();
        std::fputs(note.constData(), stderr);
        r.err += note;
        // Set again because the program may have ended by itself just before the kill, with a
        // normal exit code.
        r.exitCode = -1;
    }
    return r;
}

// A path from the root is tested as it stands; a bare name is looked up in PATH.
bool haveProgram(const QString &program)
{
    if (program.startsWith('/'))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The fixed path comes first so that a virtual environment earlier in PATH does not change the
// interpreter.
QString systemPython()
{
    return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QString fixturePath(const QString &relative)
{
    return QStringLiteral(ZIB_TEST_FIXTURES) + "/" + relative;
}

// Moves just the modification time: 60 makes the file look a minute old, and UTIME_OMIT leaves the
// access time alone. A link is followed to its target.
bool backdate(const QString &path, int seconds)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A file that cannot be read gives the same empty result as an empty one. loadInChromium() relies
// on this: a result file never written counts as zero pages.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Makes three files an importer must turn down, each paired with a phrase: a link to a device that
// never ends, a pipe whose reader would wait for a writer, and a file of 70 MiB. `folder` must
// exist without these names in it, as neither the link nor the pipe replaces a file. If one cannot
// be made the list is empty, so a caller looping over it should check that first.
QList<RefusedImport> makeRefusedImports(const QString &folder, const QString &extension)
{
    const QString zero = folder + QStringLiteral("/zero.") + extension;
    const QString fifo = folder + QStringLiteral("/pipe.") + extension;
    const QString big = folder + QStringLiteral("/big.") + extension;
    QFile bigFile(big);
    // resize() sets the length without writing data, so the big file costs little disk space where
    // sparse files are supported.
    if (!QFile::link(QStringLiteral("/dev/zero"), zero) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0
        || !bigFile.open(QIODevice::WriteOnly) || !bigFile.resize(70ll * 1024 * 1024))
        return {};
    return {{zero, QStringLiteral("not a file")}, {fifo, QStringLiteral("not a file")}, {big, QStringLiteral("more than")}};
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

// `san` is in openssl's own form, such as "DNS:localhost". The key has no passphrase, so a server
// can load it unattended. Both paths are filled in even on failure; `ok` tells whether they can be
// used.
SelfSignedCert makeSelfSignedCert(const QString &folder, const QString &name, const QString &san)
{
    SelfSignedCert c;
    c.cert = folder + QLatin1Char('/') + name + QStringLiteral("-cert.pem");
    c.key = folder + QLatin1Char('/') + name + QStringLiteral("-key.pem");
    const ProcessResult r = run(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + san,
                                 QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.cert},
                                60000);
    c.ok = r.exitCode == 0 && QFile::exists(c.cert);
    return c;
}

bool copyWebLibraries(const QString &folder)
{
    for (const QString &name : {QStringLiteral("jquery-2.2.2.min.js"), QStringLiteral("bootstrap.min.js"),
                               QStringLiteral("bootstrap.min.css")}) {
        const QString from = Bundle::pathForResource(name);
        const QString target = folder + u'/' + name;
        // QFile::copy() refuses to overwrite, so a copy from an earlier call has to go first.
        QFile::remove(target);
        if (from.isEmpty() || !QFile::copy(from, target))
            return false;
    }
    // With the style sheet's icon font, as a preview's copy has it.
    return OfflinePages::makeSelfContained(folder, {}, Bundle::resourcePath());
}

namespace {

// The condition is tested before the deadline, so it is tried at least once. Events are handled
// between tries; without that a list could neither open nor close while this waits.
bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(scaledMs(ms));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

// Chooses with a real mouse click instead of setting the index, so the owner's activated handlers
// run as they do for a user. `why` may be null.
bool chooseComboItem(QComboBox *box, const QString &text, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!box)
        return fail(QStringLiteral("no pop-up"));
    const int index = box->findText(text, Qt::MatchExactly);
    if (index < 0)
        return fail(QStringLiteral("\"%1\" is not in the pop-up").arg(text));
    // What the click chose is what the pop-up reports as activated: its
    // owner may put the selection back (a refused change) at once.
    int activated = -1;
    // The handler refers to a local variable, so each way out below disconnects it first.
    const QMetaObject::Connection heard =
        QObject::connect(box, &QComboBox::activated, box, [&activated](int i) { activated = i; });
    box->showPopup();
    QAbstractItemView *view = box->view();
    if (!waitUntil([view] { return view->isVisible(); }, 5000)) {
        QObject::disconnect(heard);
        return fail(QStringLiteral("the pop-up's list did not open within 5 s"));
    }
    // The combo box may show one column below some root of a larger model, so both go into the
    // index.
    const QModelIndex item = box->model()->index(index, box->modelColumn(), box->rootModelIndex());
    // An item outside the visible part has a rectangle outside the viewport, and a click there
    // would miss it.
    view->scrollTo(item);
    QCoreApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    const bool closed = waitUntil([view] { return !view->isVisible(); }, 5000);
    QCoreApplication::processEvents();
    QObject::disconnect(heard);
    if (!closed)
        return fail(QStringLiteral("the pop-up's list stayed open 5 s after the click"));
    // A click that landed on another row is reported with that row's text, one that chose nothing
    // with empty quotes.
    if (activated != index)
        return fail(QStringLiteral("the click chose \"%1\"").arg(activated < 0 ? QString() : box->itemText(activated)));
    return true;
}

} // namespace testsupport

namespace testsupport {

// All or nothing: either one result for each page in the order given, or an empty list with the
// reason in `why`. Callers can therefore match results to pages by index once the sizes agree.
QList<ChromiumPageResult> loadInChromium(const QList<ChromiumPage> &pages, QString *why, const QString &hostRules)
{
    QJsonArray list;
    // Counts steps as well as clicks, as both add to the time limit.
    int clicks = 0;
    for (const ChromiumPage &p : pages) {
        clicks += int(p.steps.size());
        QJsonArray points;
        for (const QPoint &c : p.clicks)
            points.append(QJsonArray{c.x(), c.y()});
        clicks += int(p.clicks.size());
        list.append(QJsonObject{{"file", p.file},
                                {"width", p.width},
                                {"height", p.height},
                                {"selectors", QJsonArray::fromStringList(p.selectors)},
                                {"styleOf", p.styleOf},
                                {"properties", QJsonArray::fromStringList(p.properties)},
                                {"clicks", points},
                                {"clickIn", p.clickIn},
                                {"fontsOf", p.fontsOf},
                                {"linesOf", p.linesOf},
                                {"url", p.url},
                                {"dom", p.dom},
                                {"steps", p.steps}});
    }
    // Removed with its files on return, so the results are read before that.
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("job.json"));
    const QString out = dir.filePath(QStringLiteral("out.json"));
    QJsonObject jobObject{{"pages", list}};
    if (!hostRules.isEmpty())
        jobObject.insert(QStringLiteral("hostRules"), hostRules);
    writeFile(job, QJsonDocument(jobObject).toJson());
    // About ten seconds a page on an idle machine at most.
    const ProcessResult r = run(systemPython(), {fixturePath(QStringLiteral("../peers/chromium_pages.py")), job, out},
                                30000 + 10000 * int(pages.size()) + 5000 * clicks);
    const QJsonArray got = QJsonDocument::fromJson(readFile(out)).object().value(QStringLiteral("pages")).toArray();
    if (r.exitCode != 0 || got.size() != pages.size()) {
        if (why)
            *why = QStringLiteral("Chromium gave %1 of %2 pages (exit %3): %4")
                       .arg(got.size())
                       .arg(pages.size())
                       .arg(r.exitCode)
                       .arg(QString::fromUtf8(r.err));
        return {};
    }
    QList<ChromiumPageResult> results;
    // A key the script left out reads as false or empty.
    for (const QJsonValue &v : got) {
        const QJsonObject o = v.toObject();
        ChromiumPageResult page;
        page.loaded = o.value(QStringLiteral("loaded")).toBool();
        for (const QJsonValue &e : o.value(QStringLiteral("errors")).toArray())
            page.errors << e.toString();
        page.boxes = o.value(QStringLiteral("boxes")).toObject();
        page.found = o.value(QStringLiteral("found")).toBool();
        page.style = o.value(QStringLiteral("style")).toObject();
        for (const QJsonValue &f : o.value(QStringLiteral("followed")).toArray())
            page.followed << f.toString();
        for (const QJsonValue &f : o.value(QStringLiteral("fonts")).toArray())
            page.fonts << f.toString();
        for (const QJsonValue &f : o.value(QStringLiteral("lines")).toArray())
            page.lines << f.toString();
        page.dom = o.value(QStringLiteral("dom")).toString();
        page.steps = o.value(QStringLiteral("steps")).toArray();
        results << page;
    }
    return results;
}

// Finds the widget a user would click for a named action. An action may sit in several toolbars;
// the last visible one found counts. `why` must not be null, and the comma in the returns below
// sets it before giving null.
QWidget *shownToolbarButton(QObject *window, const QString &objectName, QString *why)
{
    QAction *item = window->findChild<QAction *>(objectName);
    if (!item)
        return *why = objectName + QStringLiteral(" missing"), nullptr;
    QWidget *button = nullptr;
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (bar->isVisible() && bar->actions().contains(item))
            button = bar->widgetForAction(item);
    // A visible toolbar can still hide a button that does not fit, so the button is asked as well.
    if (!button || !button->isVisible())
        return *why = objectName + QStringLiteral(" not shown"), nullptr;
    if (!item->isEnabled() || !button->isEnabled())
        return *why = objectName + QStringLiteral(" disabled"), nullptr;
    return button;
}

} // namespace testsupport
