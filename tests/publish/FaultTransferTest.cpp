// Uploads under faults and hostile input: names that try to leave the page
// folder or the remote folder, servers killed mid-run (no cut file may
// stand under its final name), Cancel, servers that refuse renames, and
// the library's debug output holding no password.
#include "../site/SiteTestUtil.h"
#include "PublishPeers.h"
#include "PublishTestSupport.h"

#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "publish/PublishList.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <QHash>

#include <atomic>
#include <optional>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace publishtest;
using publishpeer::PyFtpPeer;
using publishpeer::SystemPeer;

namespace {

UploadRun::Configure trustingQuick(int timeoutMs = 5000)
{
    return [timeoutMs](UploadFTPS &t) {
        t.confirmHostKey = [](const TransferClient::HostKey &) { return true; };
        t.connectTimeoutMs = timeoutMs;
        t.idleTimeoutMs = timeoutMs;
    };
}

// Every regular file below `root`, relative, hidden ones included.
QStringList filesBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The process ids below `pid` (children, grandchildren ...).
QList<pid_t> descendants(pid_t pid)
{
    QMultiHash<pid_t, pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t p = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(p));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children.insert(pid_t(fields.at(1).toInt()), p);
    }
    QList<pid_t> out;
    QList<pid_t> todo{pid};
    while (!todo.isEmpty()) {
        const pid_t p = todo.takeFirst();
        for (pid_t c : children.values(p)) {
            out << c;
            todo << c;
        }
    }
    return out;
}

// Runs `act` once `count` files below `root` carry a final name and were
// written after the watcher started. It watches from a thread of its own:
// under load the reports reach the test's thread after the transfer has
// moved on.
class ActWhenStored
{
public:
    ActWhenStored(const QString &root, int count, std::function<void()> act)
        // Counted from now, not from when the thread gets to run: on a busy
        // machine the first stores can come before the thread starts.
        : m_since(QDateTime::currentDateTime().addMSecs(-5)),
          m_thread([this, root, count, act] {
              const QDateTime since = m_since;
              while (!m_stop.load()) {
                  int stored = 0;
                  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
                  while (it.hasNext()) {
                      it.next();
                      if (!it.fileName().startsWith(u'.') && it.fileInfo().lastModified() >= since)
                          ++stored;
                  }
                  if (stored >= count) {
                      act();
                      m_acted.store(true);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~ActWhenStored()
    {
        m_stop.store(true);
        m_thread.join();
    }
    bool acted() const { return m_acted.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_acted{false};
    const QDateTime m_since;
    std::thread m_thread;
};

class FaultTransferTest : public PublishFixture
{
protected:
    // A small site of `count` files in a few folders.
    QList<UploadItem> site(int count, quint32 startValue, int minSize = 2000)
    {
        QList<UploadItem> items;
        QRandomGenerator gen(startValue);
        for (int i = 0; i < count; ++i) {
            const QString folder = i % 3 == 0 ? QString() : QStringLiteral("page%1").arg(i % 3);
            const QString name = QStringLiteral("file%1.bin").arg(i, 3, 10, QLatin1Char('0'));
            items << UploadItem::with(makeFile(QStringLiteral("site/%1").arg(i) + name, minSize + int(gen.bounded(60000)), startValue + i),
                                      folder, name);
        }
        return items;
    }

    // Each file on the server under its final name equals its local file;
    // answers how many are there.
    int expectNoCutFile(const QList<UploadItem> &items, const QString &remoteRoot, const std::string &what)
    {
        int present = 0;
        for (const UploadItem &item : items) {
            const QString remote = remoteRoot + u'/' + TransferClient::joinPath({item.remoteFolder, item.remoteFileName});
            if (!QFileInfo::exists(remote))
                continue;
            ++present;
            EXPECT_EQ(sha256(remote), sha256(item.localPath)) << what << " " << remote.toStdString();
        }
        return present;
    }

    // An sshd of this test's own, made the server; `listener` its pid.
    std::unique_ptr<SystemPeer> useSftpPeer(pid_t *listener)
    {
        auto peer = std::make_unique<SystemPeer>(QStringLiteral("sshd_peer.sh"), QStringList{});
        if (!peer->running())
            return nullptr;
        useServer(QStringLiteral("SFTP"), peer->port(), peer->user(), peer->password(), QString());
        *listener = pid_t(testsupport::readFile(peer->dir() + QStringLiteral("/sshd.pid")).trimmed().toInt());
        return peer;
    }

    static QStringList temporaries(const QString &root)
    {
        return filesBelow(root).filter(QRegularExpression(QStringLiteral("\\.zibpart$")));
    }
};

// --- hostile names --------------------------------------------------------

struct HostileName
{
    const char *what;
    QString name; // as a page rule would hold it
};

QList<HostileName> hostileNames(const QString &outsideMarker)
{
    return {
        {"dot-dot chain", QStringLiteral("../../../../../../../..") + outsideMarker},
        {"absolute path", outsideMarker},
        {"NUL inside", QStringLiteral("clip") + QChar(0) + QStringLiteral("../x.mp4")},
        {"300-byte name", QString(296, u'v') + QStringLiteral(".mp4")},
    };
}

class HostilePageTest : public sitetest::SiteTest
{
};

TEST_F(HostilePageTest, PageNamesThatLeaveThePageFolderStopThePublishAndAreNamed)
{
    const QString work = root + QStringLiteral("/sitework");
    PublishEnvironment env;
    env.tempFilesFolder = root + QStringLiteral("/work/tempFiles");
    env.siteWorkFolder = work;
    env.siteFolder = site;
    const QString marker = root + QStringLiteral("/outside/marker.mp4");
    sitetest::put(marker, "MARKER-OUTSIDE-THE-PAGE");
    sitetest::put(work + QStringLiteral("/home.html"), sitetest::pageText(QStringLiteral("home"), QStringLiteral("Home")).toUtf8());
    for (const bool asTemplate : {false, true}) {
        // A video names the marker file; a template picture's folder names its folder.
        for (const HostileName &h : hostileNames(asTemplate ? root + QStringLiteral("/outside") : marker)) {
            SKTDocument doc;
            doc.setPageName(QStringLiteral("home"));
            doc.setPageFileExtension(QStringLiteral("html"));
            doc.setTempSavePathLocal(work);
            if (asTemplate) {
                // A template picture: its folder name comes from the page.
                auto image = std::make_shared<SKTImage>();
                image->setImageName(QStringLiteral("marker"));
                image->setImageType(QStringLiteral("mp4"));
                image->setSelectable(false);
                image->setImageEnlargeFlag(0);
                image->setForceNonRetinaFlag(true);
                image->setTemplateName(h.name);
                image->setBounds(QRectF(0, 0, 50, 50));
                doc.insertGraphic(image, 0);
            } else {
                auto table = std::make_shared<SKTTable>();
                table->setVideoBackground(h.name);
                table->setBounds(QRectF(0, 100, 50, 50));
                doc.insertGraphic(table, 0);
            }
            QString error;
            const QList<UploadItem> items = PublishList::singlePage(doc, true, env, &error);
            EXPECT_TRUE(items.isEmpty()) << h.what << " template " << asTemplate;
            for (const UploadItem &item : items)
                EXPECT_NE(sitetest::sha(item.localPath), sitetest::sha(marker)) << h.what;
            EXPECT_TRUE(error.contains(asTemplate ? QStringLiteral("template folder name") : QStringLiteral("video file name")))
                << error.toStdString();
            EXPECT_TRUE(error.contains(h.name.left(20).replace(QChar(0), u'?'))) << error.toStdString();
        }
    }
}

TEST_F(FaultTransferTest, TransferRefusesNamesThatLeaveTheRemoteFolderOverFtpAndSftp)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    const bool haveSshd = geteuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/sbin/sshd"));
    if (!haveSshd && qEnvironmentVariableIsSet("CI"))
        FAIL() << "sshd peer needs root";
    const QString marker = makeFile(QStringLiteral("outside/marker.bin"), 4000, 99);
    // Where an escaping SFTP store would land: an absolute folder of its own.
    QTemporaryDir escape(QStringLiteral("/tmp/zib-escape-XXXXXX"));
    ASSERT_TRUE(escape.isValid());
    // Writable for the throwaway user too, so only the transfer's own check stops an escape.
    ASSERT_TRUE(QFile::setPermissions(escape.path(), QFileDevice::Permissions(0x7777)));
    const QString escapeName = escape.path() + QStringLiteral("/landed.bin");
    struct Case
    {
        const char *what;
        QString folder;
        QString name;
    } cases[] = {
        {"dot-dot chain in the name", QStringLiteral("/home"), QStringLiteral("../../../../../../../..") + escapeName},
        {"absolute name", QStringLiteral("/home"), escapeName},
        {"dot-dot chain in the folder", QStringLiteral("../../../../../../../..") + escape.path(), QStringLiteral("landed.bin")},
        {"NUL in the name", QStringLiteral("/home"), QStringLiteral("x") + QChar(0) + QStringLiteral("y.bin")},
        {"line break in the name", QStringLiteral("/home"), QStringLiteral("x\r\nDELE y.bin")},
        {"300-byte name", QStringLiteral("/home"), QString(300, u'n')},
    };
    for (const bool sftp : {false, true}) {
        if (sftp && !haveSshd)
            continue;
        const QString ftpRoot = path(QStringLiteral("ftproot"));
        QDir().mkpath(ftpRoot + QStringLiteral("/web/site"));
        std::unique_ptr<PyFtpPeer> ftp;
        std::unique_ptr<SystemPeer> ssh;
        QString serverRoot;
        if (sftp) {
            ssh = std::make_unique<SystemPeer>(QStringLiteral("sshd_peer.sh"), QStringList{});
            ASSERT_TRUE(ssh->running());
            useServer(QStringLiteral("SFTP"), ssh->port(), ssh->user(), ssh->password(), QStringLiteral("web/site"));
            serverRoot = ssh->dir();
        } else {
            ftp = std::make_unique<PyFtpPeer>(ftpRoot, QStringLiteral("pub"), QStringLiteral("pw"));
            ASSERT_TRUE(ftp->running());
            useServer(QStringLiteral("FTP"), ftp->port(), QStringLiteral("pub"), QStringLiteral("pw"), QStringLiteral("web/site"));
            serverRoot = ftpRoot;
        }
        for (const Case &c : cases) {
            const QString good = makeFile(QStringLiteral("good.bin"), 100, 7);
            UploadRun run;
            const RunResult r = runAndWait(run, {UploadItem::with(marker, c.folder, c.name),
                                                 UploadItem::with(good, QStringLiteral("home"), QStringLiteral("good.bin"))},
                                           QString(), *settings, trustingQuick());
            ASSERT_TRUE(r.ended) << c.what;
            EXPECT_FALSE(r.success) << c.what << " sftp " << sftp;
            EXPECT_EQ(r.index, 0) << c.what;
            // The failure names the refused folder or file and what is wrong.
            EXPECT_TRUE(r.details.contains(QStringLiteral("remote folder")) || r.details.contains(QStringLiteral("remote file name")))
                << c.what << " sftp " << sftp << "\n" << r.details.right(600).toStdString();
            EXPECT_FALSE(QFileInfo::exists(escapeName)) << c.what << " sftp " << sftp;
            EXPECT_TRUE(filesContaining(serverRoot, testsupport::readFile(marker)).isEmpty()) << c.what << " sftp " << sftp;
            EXPECT_TRUE(filesContaining(escape.path(), testsupport::readFile(marker)).isEmpty()) << c.what;
            // Nothing else went under it: the good file after it was not sent either.
            const QString home = sftp ? ssh->home() : ftpRoot;
            EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/web/site/home/good.bin"))) << c.what;
        }
    }
}

// --- servers killed mid-run ---------------------------------------------------

TEST_F(FaultTransferTest, FtpServerKilledAfterRandomUploadsNeverLeavesACutFileLive)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    const QList<UploadItem> items = site(100, 11);
    const QString ftpRoot = path(QStringLiteral("ftproot"));
    QDir().mkpath(ftpRoot);
    // One logged start value repeats a failing run's kill points.
    const quint32 startValue = QRandomGenerator::system()->generate();
    QRandomGenerator gen(startValue);
    // Ten runs, each killed with SIGKILL after a random number of stored
    // files plus a random few milliseconds, so kills land inside stores too.
    // The servers (one per run and the healthy one) start together; a round
    // whose kill never landed is run again on a server started for it.
    std::vector<std::unique_ptr<PyFtpPeer>> servers;
    for (int i = 0; i < 11; ++i)
        servers.push_back(std::make_unique<PyFtpPeer>(ftpRoot, QStringLiteral("pub"), QStringLiteral("pw"), QStringList{}, false));
    std::unique_ptr<PyFtpPeer> healthy = std::move(servers.back());
    servers.pop_back();
    int killedRounds = 0;
    QStringList unkilledFailures;
    for (int round = 0; killedRounds < 10 && round < 14; ++round) {
        if (size_t(round) >= servers.size())
            servers.push_back(std::make_unique<PyFtpPeer>(ftpRoot, QStringLiteral("pub"), QStringLiteral("pw"), QStringList{}, false));
        PyFtpPeer &ftp = *servers[size_t(round)];
        ASSERT_TRUE(ftp.waitReady());
        useServer(QStringLiteral("FTP"), ftp.port(), QStringLiteral("pub"), QStringLiteral("pw"), QString());
        // At least ten files stay to send, so the kill never comes after the end.
        const int killAfter = 1 + int(gen.bounded(90));
        const int extraMs = int(gen.bounded(6));
        UploadRun run;
        const pid_t server = pid_t(ftp.pid());
        std::optional<ActWhenStored> killer;
        killer.emplace(ftpRoot, killAfter, [server, extraMs] {
            // A few random milliseconds more: the kill lands anywhere in the next file.
            if (extraMs)
                QThread::msleep(extraMs);
            ::kill(server, SIGKILL);
        });
        const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick(3000), 30000);
        const bool killed = killer->acted();
        killer.reset();
        const std::string what = "start value " + std::to_string(startValue) + " round " + std::to_string(round) + " kill after "
                                 + std::to_string(killAfter);
        ASSERT_TRUE(r.ended) << what;
        if (r.success) {
            // On a busy machine the watcher can see the stores only after the
            // run has ended: a success must then hold every file whole.
            EXPECT_EQ(expectNoCutFile(items, ftpRoot, what), 100) << what;
            continue;
        }
        if (!killed) {
            // A short time-out ran out before the kill: no kill was tested.
            expectNoCutFile(items, ftpRoot, what);
            unkilledFailures << QString::fromStdString(what) + QStringLiteral(": ") + r.details.right(300);
            continue;
        }
        ++killedRounds;
        EXPECT_GE(expectNoCutFile(items, ftpRoot, what), killAfter) << what;
    }
    EXPECT_EQ(killedRounds, 10) << "start value " << startValue << ": too few runs were killed before they ended; failed without a kill: "
                                << unkilledFailures.join(u'\n').toStdString();
    // A healthy server afterwards: everything whole, nothing temporary.
    ASSERT_TRUE(healthy->waitReady());
    useServer(QStringLiteral("FTP"), healthy->port(), QStringLiteral("pub"), QStringLiteral("pw"), QString());
    UploadRun run;
    const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick());
    expectAllStored(r, 100);
    EXPECT_EQ(expectNoCutFile(items, ftpRoot, "healthy"), 100);
    EXPECT_TRUE(temporaries(ftpRoot).isEmpty()) << temporaries(ftpRoot).join(u' ').toStdString();
}

TEST_F(FaultTransferTest, SftpSessionKilledMidRunNeverLeavesACutFileLive)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
    pid_t listener = 0;
    const std::unique_ptr<SystemPeer> sshd = useSftpPeer(&listener);
    ASSERT_TRUE(sshd && listener > 0);
    const SystemPeer &peer = *sshd;
    // The server dies mid-run: its session processes are killed and the
    // listener is stopped until the run has ended (so no reconnect can
    // succeed), then it goes on for the next round.
    struct Resume
    {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{listener};
    const QList<UploadItem> items = site(20, 21, 200000);
    QRandomGenerator gen = QRandomGenerator::securelySeeded();
    int killedRounds = 0;
    QStringList unkilledFailures;
    for (int round = 0; killedRounds < 3 && round < 12; ++round) {
        const int killAfter = 1 + int(gen.bounded(10));
        UploadRun run;
        std::optional<ActWhenStored> killer;
        killer.emplace(peer.home(), killAfter, [listener] {
            ::kill(listener, SIGSTOP);
            for (pid_t p : descendants(listener))
                ::kill(p, SIGKILL);
        });
        const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick(2000), 30000);
        const bool killed = killer->acted();
        killer.reset(); // done acting before the listener goes on
        ::kill(listener, SIGCONT);
        const std::string what = "round " + std::to_string(round) + " kill after " + std::to_string(killAfter);
        ASSERT_TRUE(r.ended) << what;
        if (r.success) {
            // On a busy machine the run can end before the kill lands; a
            // success must then have stored every file whole. Try again.
            EXPECT_EQ(expectNoCutFile(items, peer.home(), what), 20) << what;
            continue;
        }
        if (!killed) {
            // The short time-out can end a handshake on a loaded machine
            // before the kill: no kill was tested. What is there is whole.
            expectNoCutFile(items, peer.home(), what);
            unkilledFailures << QString::fromStdString(what) + QStringLiteral(": ") + r.details.right(300);
            continue;
        }
        ++killedRounds;
        EXPECT_GE(expectNoCutFile(items, peer.home(), what), killAfter) << what;
    }
    EXPECT_EQ(killedRounds, 3) << "the session was never killed before the run ended; failed without a kill: "
                               << unkilledFailures.join(u'\n').toStdString();
    UploadRun run;
    const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick());
    expectAllStored(r, 20);
    EXPECT_EQ(expectNoCutFile(items, peer.home(), "healthy"), 20);
    EXPECT_TRUE(temporaries(peer.home()).isEmpty()) << temporaries(peer.home()).join(u' ').toStdString();
}

// Replacing a file over SFTP, with the session cut off at each step (by
// sftp_cut.py in front of OpenSSH's sftp-server): the name holds the old or
// the new file whole, the run counts what the server holds, and a server
// that answers afterwards keeps no copy set aside.
TEST_F(FaultTransferTest, SftpReplaceCutOffAtAnyStepLeavesTheOldOrTheNewFileWhole)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
    const QString aside = TransferClient::asideNameFor(QStringLiteral("page.html"));
    const struct
    {
        const char *op;
        QString name;
        const char *when;
        bool stays;      // the server answers new sessions after the cut
        bool newIsLive;  // and the run counts the file as sent
    } cases[] = {
        {"rename", aside, "after", true, false},                           // the old file set aside
        {"rename", QStringLiteral("page.html"), "before", true, false},    // the new one not yet in
        {"rename", QStringLiteral("page.html"), "after", true, true},      // in, the answer lost
        {"remove", aside, "after", true, true},                            // the old one removed
        {"rename", QStringLiteral("page.html"), "after", false, true},     // in, and nobody to ask
        {"rename", QStringLiteral("page.html"), "quit", true, true},       // in, sftp-server gone, connection up
    };
    const QString oldFile = makeFile(QStringLiteral("old/page.html"), 3000, 70);
    const QList<UploadItem> items{UploadItem::with(makeFile(QStringLiteral("page.html"), 5000, 71), QString(),
                                                   QStringLiteral("page.html"))};
    for (const auto &c : cases) {
        const std::string what = std::string(c.op) + ' ' + c.name.toStdString() + ' ' + c.when + (c.stays ? "" : " busy");
        SCOPED_TRACE(what);
        QStringList args{QStringLiteral("--cut"), QLatin1String(c.op), c.name, QLatin1String(c.when)};
        if (!c.stays)
            args << QStringLiteral("--busy-after-cut");
        SystemPeer peer(QStringLiteral("sshd_peer.sh"), args);
        ASSERT_TRUE(peer.running());
        useServer(QStringLiteral("SFTP"), peer.port(), peer.user(), peer.password(), QString());
        const QString live = peer.home() + QStringLiteral("/page.html");
        ASSERT_TRUE(QFile::copy(oldFile, live));

        UploadRun run;
        const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick(2000), 30000);
        ASSERT_TRUE(r.ended);
        EXPECT_TRUE(testsupport::readFile(peer.dir() + QStringLiteral("/ctl/log")).contains("cut")) << "never cut off";
        EXPECT_EQ(sha256(live), sha256(c.newIsLive ? items[0].localPath : oldFile)) << r.details.toStdString();
        EXPECT_EQ(r.success, c.newIsLive && c.stays) << r.details.toStdString();
        EXPECT_TRUE(temporaries(peer.home()).isEmpty()) << temporaries(peer.home()).join(u' ').toStdString();
        if (c.stays) {
            EXPECT_FALSE(QFileInfo::exists(peer.home() + u'/' + aside));
            continue;
        }
        EXPECT_TRUE(r.details.contains(QStringLiteral("page.html may be live"))) << r.details.toStdString();
        // The server answers again: the next run leaves nothing aside.
        ASSERT_TRUE(testsupport::writeFile(peer.dir() + QStringLiteral("/ctl/healed"), {}));
        expectAllStored(runAndWait(run, items, QString(), *settings, trustingQuick(2000), 30000), 1);
        EXPECT_EQ(sha256(live), sha256(items[0].localPath));
        EXPECT_FALSE(QFileInfo::exists(peer.home() + u'/' + aside));
    }
}

TEST_F(FaultTransferTest, ServerThatRefusesRenamesGetsDirectStoresAndSaysSo)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    const QString ftpRoot = path(QStringLiteral("ftproot"));
    QDir().mkpath(ftpRoot);
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("pw"), {QStringLiteral("--no-rename")});
    ASSERT_TRUE(ftp.running());
    useServer(QStringLiteral("FTP"), ftp.port(), QStringLiteral("pub"), QStringLiteral("pw"), QString());
    const QList<UploadItem> items = threeItems();
    UploadRun run;
    const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick());
    expectAllStored(r, 3);
    expectSameFiles(items, {ftpRoot + "/index.html", ftpRoot + "/page/big.bin", ftpRoot + "/page/img/pic.png"});
    EXPECT_EQ(r.details.count(QStringLiteral("refused to rename")), 1) << r.details.toStdString();
    EXPECT_TRUE(temporaries(ftpRoot).isEmpty()) << temporaries(ftpRoot).join(u' ').toStdString();
}

// --- cancel -----------------------------------------------------------------------

TEST_F(FaultTransferTest, CancelStopsInsideTheFileInTransferAndEndsAsCancelled)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    const QString ftpRoot = path(QStringLiteral("ftproot"));
    QDir().mkpath(ftpRoot);
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("pw"), {QStringLiteral("--throttle"), QStringLiteral("100000")});
    ASSERT_TRUE(ftp.running());
    useServer(QStringLiteral("FTP"), ftp.port(), QStringLiteral("pub"), QStringLiteral("pw"), QString());
    QList<UploadItem> items;
    for (int i = 0; i < 4; ++i)
        items << UploadItem::with(makeFile(QStringLiteral("c%1.bin").arg(i), i < 2 ? 20000 : 400000, 40 + i), QString(),
                                  QStringLiteral("c%1.bin").arg(i));
    UploadRun run;
    QElapsedTimer sinceCancel;
    QObject ctx;
    // The third file (4 s at this speed) is under way when Cancel comes: its
    // first bytes are on the server.
    QTimer underWay;
    underWay.setInterval(10);
    QObject::connect(&underWay, &QTimer::timeout, &ctx, [&] {
        const QFileInfo part(ftpRoot + u'/' + TransferClient::temporaryNameFor(QStringLiteral("c2.bin")));
        if (part.exists() && part.size() > 0) {
            underWay.stop();
            sinceCancel.start();
            run.cancel();
        }
    });
    QObject::connect(&run, &UploadRun::reported, &ctx, [&](int i, bool ok, const QString &) {
        if (ok && i == 1)
            underWay.start();
    });
    const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick(), 30000);
    ASSERT_TRUE(r.ended);
    ASSERT_TRUE(sinceCancel.isValid());
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(run.wasCancelled());
    EXPECT_TRUE(r.details.contains(QStringLiteral("Successfully uploaded file c1.bin")));
    EXPECT_TRUE(r.details.contains(QStringLiteral("cancelled by the user: 2 of 4 files were sent"))) << r.details.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ftpRoot + QStringLiteral("/c2.bin")));
    EXPECT_FALSE(QFileInfo::exists(ftpRoot + QStringLiteral("/c3.bin")));
    // The file cut short by the Cancel is gone from the server too.
    EXPECT_TRUE(temporaries(ftpRoot).isEmpty()) << temporaries(ftpRoot).join(u' ').toStdString();

    // The next run is a normal one.
    const RunResult again = runAndWait(run, items.mid(0, 2), QString(), *settings, trustingQuick());
    expectAllStored(again, 2);
    EXPECT_FALSE(run.wasCancelled());
}

TEST_F(FaultTransferTest, SftpCancelInsideAFileLeavesNoTemporaryFileOnTheServer)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
    pid_t listener = 0;
    const std::unique_ptr<SystemPeer> sshd = useSftpPeer(&listener);
    ASSERT_TRUE(sshd && listener > 0);
    const SystemPeer &peer = *sshd;
    // Loopback is too fast to press Cancel inside a file: once the first
    // bytes of the big file stand on the server, its session is held still
    // (the listener keeps serving), Cancel is pressed, and the session goes
    // on again, so the server is a healthy one when the run cleans up.
    QByteArray big(24 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    const QString bigPath = path(QStringLiteral("local/big.bin"));
    QDir().mkpath(QFileInfo(bigPath).absolutePath());
    testsupport::writeFile(bigPath, big);
    const QList<UploadItem> items{UploadItem::with(makeFile(QStringLiteral("small.bin"), 3000, 5), QString(),
                                                   QStringLiteral("small.bin")),
                                  UploadItem::with(bigPath, QString(), QStringLiteral("big.bin"))};
    std::atomic<bool> held{false};
    QList<pid_t> sessions;
    std::thread holder([&] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < testsupport::scaledMs(20000)) {
            const QFileInfo part(peer.home() + u'/' + TransferClient::temporaryNameFor(QStringLiteral("big.bin")));
            if (part.exists() && part.size() > 0) {
                sessions = descendants(listener);
                for (pid_t p : sessions)
                    ::kill(p, SIGSTOP);
                held.store(true);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    UploadRun run;
    QObject ctx;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &ctx, [&] {
        if (!held.load())
            return;
        poll.stop();
        run.cancel();
        for (pid_t p : sessions)
            ::kill(p, SIGCONT);
    });
    poll.start(5);
    const RunResult r = runAndWait(run, items, QString(), *settings, trustingQuick(), 30000);
    holder.join();
    for (pid_t p : sessions)
        ::kill(p, SIGCONT);
    ASSERT_TRUE(held.load()) << "the big file never reached the server";
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(run.wasCancelled());
    EXPECT_FALSE(QFileInfo::exists(peer.home() + QStringLiteral("/big.bin")));
    EXPECT_TRUE(temporaries(peer.home()).isEmpty()) << temporaries(peer.home()).join(u' ').toStdString();
}

// --- debug output -----------------------------------------------------------------

// Standard error of this process, caught in a file while alive.
class StderrCapture
{
public:
    explicit StderrCapture(const QString &file)
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }

private:
    int m_saved = -1;
};

TEST_F(FaultTransferTest, VerboseLibraryOutputShowsNoPassword)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    const bool haveSshd = geteuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/sbin/sshd"));
    qputenv("ZIB_CURL_VERBOSE", "1");
    const QString ftpRoot = path(QStringLiteral("ftproot"));
    QDir().mkpath(ftpRoot);
    for (const bool sftp : {false, true}) {
        if (sftp && !haveSshd)
            continue;
        std::unique_ptr<PyFtpPeer> ftp;
        std::unique_ptr<SystemPeer> ssh;
        QString password;
        if (sftp) {
            ssh = std::make_unique<SystemPeer>(QStringLiteral("sshd_peer.sh"), QStringList{});
            ASSERT_TRUE(ssh->running());
            password = ssh->password();
            useServer(QStringLiteral("SFTP"), ssh->port(), ssh->user(), password, QString());
        } else {
            password = QStringLiteral("Sup3r-Secret pw");
            ftp = std::make_unique<PyFtpPeer>(ftpRoot, QStringLiteral("pub"), password);
            ASSERT_TRUE(ftp->running());
            useServer(QStringLiteral("FTP"), ftp->port(), QStringLiteral("pub"), password, QString());
        }
        const QString captured = path(QStringLiteral("stderr-%1.txt").arg(sftp));
        RunResult r;
        {
            StderrCapture capture(captured);
            UploadRun run;
            r = runAndWait(run, threeItems(), QStringLiteral("page"), *settings, trustingQuick());
        }
        expectAllStored(r, 3);
        const QByteArray out = testsupport::readFile(captured);
        EXPECT_GT(out.size(), 200) << "the debug output was switched on";
        EXPECT_FALSE(out.contains(password.toUtf8())) << (sftp ? "sftp" : "ftp");
        EXPECT_FALSE(out.contains(QUrl::toPercentEncoding(password))) << (sftp ? "sftp" : "ftp");
        if (!sftp) {
            EXPECT_TRUE(out.contains("PASS ****")) << out.left(3000).toStdString();
        }
    }
    qunsetenv("ZIB_CURL_VERBOSE");
}

} // namespace
