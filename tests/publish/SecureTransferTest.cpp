// FTPS against vsftpd and SFTP against OpenSSH sshd, each with a throwaway
// system user: paths under the login folder, TLS and host-key checks.
#include "PublishPeers.h"
#include "PublishTestSupport.h"

#include "platform/Alert.h"
#include "platform/TransferClient.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <ostream>
#include <unistd.h>

using namespace publishtest;
using publishpeer::SystemPeer;

namespace {

class SecureTransferTest : public PublishFixture
{
protected:
    // Recorded alerts are shared by the whole process. Clearing them here lets a test count only
    // the questions of its own runs.
    void SetUp() override
    {
        PublishFixture::SetUp();
        Alert::clearRecorded();
    }
    // Short time-outs so failures show quickly; a CA file when given.
    static UploadRun::Configure quick(const QString &caFile = QString(), int timeoutMs = 4000)
    {
        // Both values are captured by copy, because the returned function is called after quick()
        // and its arguments are gone.
        return [caFile, timeoutMs](UploadFTPS &t) {
            t.caFile = caFile;
            t.connectTimeoutMs = timeoutMs;
            t.idleTimeoutMs = timeoutMs;
        };
    }
};

TEST_F(SecureTransferTest, FtpsPassiveStoresThreeFilesUnderTheLoginFolder)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/vsftpd"));
    SystemPeer peer(QStringLiteral("vsftpd_peer.sh"), {});
    ASSERT_TRUE(peer.running()) << peer.errorOutput().toStdString();
    // The remote path is relative, so "web/site" plus the item folder "/page" must end up as
    // home/web/site/page.
    useServer(QStringLiteral("FTPS"), peer.port(), peer.user(), peer.password(), QStringLiteral("web/site"));

    UploadRun run;
    const QList<UploadItem> items = threeItems();
    // The peer's own certificate serves as the CA file, which lets the self-signed certificate
    // pass the check.
    const RunResult r = runAndWait(run, items, QStringLiteral("page"), *settings, quick(peer.certFile(), 15000));
    expectAllStored(r, 3);
    const QString home = peer.home();
    expectSameFiles(items, {home + "/web/site/index.html", home + "/web/site/page/big.bin", home + "/web/site/page/img/pic.png"});
    // The slash in "/page" must not be taken as the root of the server's file system. Peer and
    // test share one machine, so a stray file would be visible here.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/page/big.bin")));
    EXPECT_TRUE(r.details.contains(QStringLiteral("using protocol FTP/SSL.")));
    const QByteArray log = testsupport::readFile(peer.dir() + "/vsftpd.log");
    // One login for three files shows that the connection is reused between them.
    EXPECT_EQ(log.count("OK LOGIN"), 1) << log.toStdString();
}

// Either outcome is accepted in active mode. What the test pins down is that success implies
// complete files on the server, and that a failure carries an explanation.
TEST_F(SecureTransferTest, FtpsInActiveModeNeverReportsAnEmptyStoreAsSuccess)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/vsftpd"));
    SystemPeer peer(QStringLiteral("vsftpd_peer.sh"), {});
    ASSERT_TRUE(peer.running());
    // The final false stores "Active" as the connection mode.
    useServer(QStringLiteral("FTPS"), peer.port(), peer.user(), peer.password(), QString(), false);

    UploadRun run;
    const QList<UploadItem> items = threeItems();
    const RunResult r = runAndWait(run, items, QString(), *settings, quick(peer.certFile(), 15000));
    ASSERT_TRUE(r.ended);
    if (r.success) {
        expectSameFiles(items, {peer.home() + "/index.html", peer.home() + "/page/big.bin", peer.home() + "/page/img/pic.png"});
    } else {
        EXPECT_FALSE(r.details.isEmpty());
    }
}

// Two servers that the client can't use, one after the other. Both runs must end with a single
// failed report and leave the login folder empty.
TEST_F(SecureTransferTest, FtpsFailsClearlyAgainstImplicitTlsAndAnUntrustedCertificate)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/vsftpd"));
    // A server with implicit TLS expects the handshake first and sends no plain greeting, so a
    // client waiting for that greeting gets nothing until its time-out.
    SystemPeer implicitPeer(QStringLiteral("vsftpd_peer.sh"), {QStringLiteral("--implicit")});
    ASSERT_TRUE(implicitPeer.running());
    useServer(QStringLiteral("FTPS"), implicitPeer.port(), implicitPeer.user(), implicitPeer.password(), QString());
    {
        UploadRun run;
        const RunResult r = runAndWait(run, threeItems(), QString(), *settings, quick(implicitPeer.certFile(), 3000));
        ASSERT_TRUE(r.ended);
        EXPECT_FALSE(r.success);
        // The first failure ends the run: three items were given, but only item 0 is reported.
        ASSERT_EQ(r.reports.size(), 1);
        EXPECT_EQ(r.reports[0].index, 0);
        // The bound leaves ample room above the 3000 ms time-outs, yet catches a run that waits
        // out each item or hangs.
        EXPECT_LT(r.elapsedMs, 20000);
        // Only the beginning is compared, since the details may go on after this text.
        EXPECT_TRUE(r.details.startsWith(UploadFTPS::ftpsConnectionFailureText(
            QStringLiteral("Connection Log"), QStringLiteral("127.0.0.1"), QString::number(implicitPeer.port()),
            QStringLiteral("Passive"), implicitPeer.user(), QString())))
            << r.details.toStdString();
        // Not even a folder may have been created before the connection failed.
        EXPECT_TRUE(QDir(implicitPeer.home()).isEmpty());
    }

    SystemPeer peer(QStringLiteral("vsftpd_peer.sh"), {});
    ASSERT_TRUE(peer.running());
    useServer(QStringLiteral("FTPS"), peer.port(), peer.user(), peer.password(), QString());
    UploadRun run;
    // No CA file: the self-signed certificate is not trusted by the system.
    const RunResult r = runAndWait(run, threeItems(), QString(), *settings, quick(QString(), 8000));
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.success);
    ASSERT_EQ(r.reports.size(), 1);
    // The details still name protocol and mode, so a certificate failure can be told from a wrong
    // setting.
    EXPECT_TRUE(r.details.contains(QStringLiteral("using protocol FTP/SSL. Mode Passive.")));
    EXPECT_TRUE(QDir(peer.home()).isEmpty());
}

// Adds nothing to its base; the separate name groups the SFTP tests while they keep quick() and
// the cleared alerts.
class SftpTransferTest : public SecureTransferTest
{
};

// The stages build on each other through the known hosts file: a declined key leaves the next run
// asking again, an accepted key silences the run after it, and the remembered key then makes
// another one on the same address fail. Their order can't be changed.
TEST_F(SftpTransferTest, UnknownKeyIsAskedDeclinedThenTrustedAndAChangedKeyIsRefused)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
    // Held by pointer so that the server can be stopped midway, which frees its port for the
    // second one.
    auto peer = std::make_unique<SystemPeer>(QStringLiteral("sshd_peer.sh"), QStringList());
    ASSERT_TRUE(peer->running()) << peer->errorOutput().toStdString();
    // Kept apart from the peer because the port is needed after the peer is gone.
    const int port = peer->port();
    useServer(QStringLiteral("SFTP"), port, peer->user(), peer->password(), QStringLiteral("web/site"));
    // The runs set no known hosts file of their own, so the default one is where the accepted key
    // is expected.
    const QString knownHosts = TransferClient::defaultKnownHostsFile();

    // "No": nothing is sent.
    Alert::queueResponse(Alert::SecondButton);
    {
        UploadRun run;
        const RunResult r = runAndWait(run, threeItems(), QStringLiteral("page"), *settings, quick());
        ASSERT_TRUE(r.ended);
        EXPECT_FALSE(r.success);
        ASSERT_EQ(r.reports.size(), 1);
        EXPECT_TRUE(r.details.startsWith(UploadFTPS::sftpConnectionFailureText(QStringLiteral("Connection Log"),
                                                                               QStringLiteral("127.0.0.1"), port)));
        // The fingerprint must appear in the details as well as in the question, so the declined
        // key can still be identified afterwards.
        EXPECT_TRUE(r.details.contains(QStringLiteral("SHA256:")));
        EXPECT_TRUE(QDir(peer->home()).isEmpty());
    }
    ASSERT_EQ(Alert::recorded().size(), 1);
    // Taken as a copy, since the recorded alerts are cleared further down.
    const QString firstText = Alert::recorded()[0].text;
    EXPECT_TRUE(firstText.contains(QStringLiteral("SHA256:")));
    EXPECT_TRUE(firstText.contains(QString::number(port)));

    // "Yes": uploaded, and remembered for the next run.
    Alert::clearRecorded();
    // Built outside the block because the later runs send the same items again.
    const QList<UploadItem> items = threeItems();
    {
        UploadRun run;
        const RunResult r = runAndWait(run, items, QStringLiteral("page"), *settings, quick());
        expectAllStored(r, 3);
        EXPECT_EQ(r.reports[0].details, QStringLiteral("Success"));
        // Exactly one question shows that declining did not store the key. No response is queued
        // for it, so the run goes on with the answer an alert gives by itself.
        EXPECT_EQ(Alert::recorded().size(), 1);
    }
    const QString home = peer->home();
    expectSameFiles(items, {home + "/web/site/index.html", home + "/web/site/page/big.bin", home + "/web/site/page/img/pic.png"});
    EXPECT_TRUE(QDir(home + "/web/site/page").exists());
    EXPECT_TRUE(testsupport::readFile(knownHosts).contains(QStringLiteral("[127.0.0.1]:%1 ssh-ed25519 ").arg(port).toUtf8()));
    Alert::clearRecorded();
    {
        UploadRun run;
        const RunResult r = runAndWait(run, items, QString(), *settings, quick());
        expectAllStored(r, 3);
        // The key was stored by a previous UploadRun object, so the silence here proves that it
        // was read back and not just held in memory.
        EXPECT_TRUE(Alert::recorded().isEmpty());
    }

    // Same address, another key: refused, naming the new fingerprint.
    peer.reset();
    // The port must be the same, as the known hosts entry is tied to address and port. On another
    // port this server would merely be unknown.
    SystemPeer other(QStringLiteral("sshd_peer.sh"), {QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(other.running());
    const testsupport::ProcessResult fp = testsupport::run(QStringLiteral("ssh-keygen"),
        {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"), QStringLiteral("-f"), other.dir() + "/hostkey_ed25519.pub"});
    // ssh-keygen prints the key length, the fingerprint, a comment and the type, separated by
    // spaces. Field 1, counted from 0, is therefore the fingerprint.
    const QString fingerprint = QString::fromUtf8(fp.out).section(u' ', 1, 1);
    // Guards the later check: contains() is true for an empty string, so a failed ssh-keygen would
    // otherwise let it pass.
    ASSERT_TRUE(fingerprint.startsWith(QStringLiteral("SHA256:")));
    useServer(QStringLiteral("SFTP"), port, other.user(), other.password(), QString());
    Alert::clearRecorded();
    UploadRun run;
    const RunResult r = runAndWait(run, items, QString(), *settings, quick());
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.success);
    ASSERT_EQ(r.reports.size(), 1);
    EXPECT_TRUE(r.details.contains(fingerprint)) << r.details.toStdString() << " / " << fingerprint.toStdString();
    EXPECT_TRUE(r.details.contains(QStringLiteral("has changed")));
    // A changed key is refused outright, without offering the user a way to accept it.
    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_TRUE(QDir(other.home()).isEmpty());
}

TEST_F(SftpTransferTest, SlashFoldersStayUnderTheLoginFolderWithAnEmptyRemotePath)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
    SystemPeer peer(QStringLiteral("sshd_peer.sh"), {});
    ASSERT_TRUE(peer.running());
    useServer(QStringLiteral("SFTP"), peer.port(), peer.user(), peer.password(), QString());
    UploadRun run;
    const QList<UploadItem> items = threeItems();
    // This callback replaces quick(), so the default time-outs stay in force. It accepts the host
    // key itself, which keeps the test independent of alerts and of keys stored earlier.
    const RunResult r = runAndWait(run, items, QStringLiteral("page"), *settings, [](UploadFTPS &t) {
        t.confirmHostKey = [](const TransferClient::HostKey &) { return true; };
    });
    expectAllStored(r, 3);
    // With an empty remote path the item folders start directly at the login folder, so "/page"
    // becomes home/page.
    expectSameFiles(items, {peer.home() + "/index.html", peer.home() + "/page/big.bin", peer.home() + "/page/img/pic.png"});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/page/big.bin")));
}

TEST_F(SftpTransferTest, WrongPasswordIsALoginFailure)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
    SystemPeer peer(QStringLiteral("sshd_peer.sh"), {});
    ASSERT_TRUE(peer.running());
    useServer(QStringLiteral("SFTP"), peer.port(), peer.user(), QStringLiteral("not-the-password"), QString());
    UploadRun run;
    const RunResult r = runAndWait(run, threeItems(), QString(), *settings, [](UploadFTPS &t) {
        // The host key has to be accepted, or the run would fail before the password is ever
        // tried.
        t.confirmHostKey = [](const TransferClient::HostKey &) { return true; };
    });
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.reports.size(), 1);
    EXPECT_FALSE(r.success);
    // The explanation must close the details, with whatever log there is in front of it. %1 is
    // replaced by the peer's user name.
    EXPECT_TRUE(r.details.endsWith(QStringLiteral("\n\n**Not able to log in using username %1 and the specified password. "
                                                  "This type of error is usually caused when the incorrect username or "
                                                  "password is entered into FTP Settings. Please double check FTP "
                                                  "Settings and contact your web host provider to verify these details "
                                                  "if needed.")
                                       .arg(peer.user())))
        << r.details.toStdString();
    // The details are shown to the user, so the password tried must not turn up in them.
    EXPECT_FALSE(r.details.contains(QStringLiteral("not-the-password")));
}

// Plain FTP gets the same folder check as FTPS and SFTP. No CA file is passed, as the connection
// uses no TLS.
TEST_F(SecureTransferTest, FtpSlashFolderStaysUnderTheLoginFolder)
{
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/vsftpd"));
    SystemPeer peer(QStringLiteral("vsftpd_peer.sh"), {QStringLiteral("--plain")});
    ASSERT_TRUE(peer.running());
    useServer(QStringLiteral("FTP"), peer.port(), peer.user(), peer.password(), QString());
    UploadRun run;
    const QList<UploadItem> items = threeItems();
    const RunResult r = runAndWait(run, items, QStringLiteral("page"), *settings, quick(QString(), 15000));
    expectAllStored(r, 3);
    expectSameFiles(items, {peer.home() + "/index.html", peer.home() + "/page/big.bin", peer.home() + "/page/img/pic.png"});
    // Looks at the real root of the file system, where a "/page" taken as absolute would have put
    // the file.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/page/big.bin")));
}

} // namespace

namespace {

// Pairs a start script with the daemon binary that has to be installed for its case to run.
struct DaemonPeerCase
{
    const char *script;
    const char *daemon;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DaemonPeerCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DaemonPeerCase &c, std::ostream *os)
{
    *os << c.script;
}

class DaemonPeerPortTest : public testing::TestWithParam<DaemonPeerCase>
{
};

// A port that answers may be another program's: the peer must not take it for its own.
TEST_P(DaemonPeerPortTest, APeerIsNotReadyOnAPortAnotherServerHolds)
{
    ZIB_REQUIRE_ROOT_PEER(QString::fromLatin1(GetParam().daemon));
    QTcpServer other;
    // Port 0 lets the system choose a free port. The listener stays open until the test ends and
    // accepts connections without ever answering, like an unrelated program.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    QElapsedTimer took;
    took.start();
    // The script is run directly, not through SystemPeer, because the exit code and both output
    // streams are checked. Its limit of 15000 ms lies above the 10000 ms checked below.
    const testsupport::ProcessResult taken =
        testsupport::run(QStringLiteral("/bin/bash"),
                         {publishpeer::peerScript(QString::fromLatin1(GetParam().script)), QStringLiteral("--port"),
                          QString::number(other.serverPort())},
                         15000);
    // Said at once, not found out by a client waiting on another program.
    EXPECT_LT(took.elapsed(), testsupport::scaledMs(10000));
    // Separates a script that could not be launched from one that ran and refused the port.
    EXPECT_TRUE(taken.started);
    EXPECT_NE(taken.exitCode, 0) << taken.out.toStdString();
    // Any standard output counts as a report of being ready, so a refusing script has to keep it
    // empty and use the error stream.
    EXPECT_TRUE(taken.out.isEmpty()) << "ready: " << taken.out.toStdString();
    // The message must name the port, so the reader learns which one is taken.
    EXPECT_TRUE(taken.err.contains(QByteArray::number(other.serverPort()))) << taken.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Daemons, DaemonPeerPortTest,
                         testing::Values(DaemonPeerCase{"vsftpd_peer.sh", "/usr/sbin/vsftpd"},
                                         DaemonPeerCase{"sshd_peer.sh", "/usr/sbin/sshd"},
                                         DaemonPeerCase{"cups_peer.sh", "/usr/sbin/cupsd"}),
                         [](const testing::TestParamInfo<DaemonPeerCase> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // script's ".sh" can't stay. The cut is at the first underscore:
                             // "vsftpd_peer.sh" has it at position 6 and gives "vsftpd". A new
                             // script needs a different prefix, as names must be unique.
                             return std::string(info.param.script).substr(0, std::string(info.param.script).find('_'));
                         });

} // namespace
