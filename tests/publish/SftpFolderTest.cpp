// SFTP files of one folder sent together against OpenSSH sshd: folders are
// made once per run (one removed behind our back is made again, one that
// cannot be made is reported), stored sizes are checked by one listing of
// the folder, and a size the server does not confirm is a failure.
#include "PublishPeers.h"
#include "PublishTestSupport.h"

#include "platform/TransferClient.h"

#include <unistd.h>

using namespace publishtest;
using publishpeer::SystemPeer;

namespace {

class SftpFolderTest : public PublishFixture
{
protected:
    static void SetUpTestSuite()
    {
        if (geteuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/sbin/sshd")))
            s_peer = new SystemPeer(QStringLiteral("sshd_peer.sh"), {});
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }
    void SetUp() override
    {
        PublishFixture::SetUp();
        ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
        ASSERT_TRUE(s_peer && s_peer->running());
        // Each test writes below a folder of its own.
        m_remote = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    std::unique_ptr<TransferClient> client()
    {
        TransferClient::Options o;
        o.protocol = TransferClient::Protocol::SFTP;
        o.host = QStringLiteral("127.0.0.1");
        o.port = s_peer->port();
        o.user = s_peer->user();
        o.password = s_peer->password();
        o.knownHostsFile = path(QStringLiteral("known_hosts"));
        o.connectTimeoutMs = o.idleTimeoutMs = testsupport::scaledMs(5000);
        o.confirmHostKey = [](const TransferClient::HostKey &) { return true; };
        return std::make_unique<TransferClient>(o);
    }
    // Server side path of a remote one.
    QString onServer(const QString &rel) const { return s_peer->home() + u'/' + m_remote + u'/' + rel; }
    QString remote(const QString &rel) const { return TransferClient::joinPath({m_remote, rel}); }

    QList<TransferClient::FileToSend> files(const QString &prefix, int count, int size)
    {
        QList<TransferClient::FileToSend> out;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1%2.bin").arg(prefix).arg(i);
            out.append({makeFile(prefix + u'/' + name, size + i, quint32(size + i)), name});
        }
        return out;
    }
    void expectOnServer(const QList<TransferClient::FileToSend> &sent, const QString &dir)
    {
        for (const TransferClient::FileToSend &f : sent)
            EXPECT_EQ(sha256(onServer(dir + u'/' + f.name)), sha256(f.localPath)) << f.name.toStdString();
        const QStringList left = QDir(onServer(dir)).entryList({QStringLiteral("*.zibpart")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }

    static SystemPeer *s_peer;
    QString m_remote;
};

SystemPeer *SftpFolderTest::s_peer = nullptr;

TEST_F(SftpFolderTest, FolderIsMadeOncePerRunAndAgainWhenRemovedBehindOurBack)
{
    auto c = client();
    ASSERT_EQ(c->connect(), TransferClient::Stage::Connected) << c->lastError().toStdString();
    const QString dir = QStringLiteral("a/b/c");
    const auto first = files(QStringLiteral("one"), 4, 3000);
    QList<int> placed;
    ASSERT_EQ(c->uploadFiles(remote(dir), first, [&](int i) { placed << i; }), 4) << c->lastError().toStdString();
    EXPECT_EQ(placed, (QList<int>{0, 1, 2, 3}));
    expectOnServer(first, dir);

    // The folder known now: one store and one rename per file and one
    // listing, no request about the folder or about single sizes.
    const auto second = files(QStringLiteral("two"), 4, 5000);
    int before = c->requestCount();
    ASSERT_EQ(c->uploadFiles(remote(dir), second, {}), 4) << c->lastError().toStdString();
    EXPECT_EQ(c->requestCount() - before, 2 * 4 + 1);
    expectOnServer(second, dir);

    // Removed behind our back: the store makes it again and the files arrive.
    ASSERT_TRUE(QDir(onServer(QStringLiteral("a"))).removeRecursively());
    const auto third = files(QStringLiteral("three"), 3, 4000);
    ASSERT_EQ(c->uploadFiles(remote(dir), third, {}), 3) << c->lastError().toStdString();
    expectOnServer(third, dir);

    // Replaced by a plain file: no folder can be made there, and that is
    // reported, nothing placed.
    ASSERT_TRUE(QDir(onServer(QStringLiteral("a"))).removeRecursively());
    testsupport::writeFile(onServer(QStringLiteral("a")), "not a folder");
    placed.clear();
    EXPECT_EQ(c->uploadFiles(remote(dir), files(QStringLiteral("four"), 2, 1000), [&](int i) { placed << i; }), 0);
    EXPECT_TRUE(placed.isEmpty());
    EXPECT_FALSE(c->lastError().isEmpty());
}

TEST_F(SftpFolderTest, ListingGivesTheSizeOfEveryRegularFileWhateverItsName)
{
    struct Case
    {
        QString name;
        qint64 size;
    };
    const QList<Case> cases{
        {QStringLiteral("plain.html"), 1234},
        {QStringLiteral("empty.txt"), 0},
        {QStringLiteral("two  spaces and end space "), 77},
        {QStringLiteral("-rw-r--r-- 1 a b 9 Jan 1 00:00 x"), 9},
        {QStringLiteral("Grüße ünïcode.png"), 4096},
        {QStringLiteral(".hidden.zibpart"), 31},
        {QStringLiteral("huge.bin"), 6LL * 1024 * 1024 * 1024}, // sparse: over 32 bits
    };
    QDir().mkpath(onServer(QStringLiteral("list/sub")));
    for (const Case &k : cases) {
        QFile f(onServer(QStringLiteral("list/") + k.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << k.name.toStdString();
        ASSERT_TRUE(f.resize(k.size));
    }
    ASSERT_EQ(::symlink("plain.html", QFile::encodeName(onServer(QStringLiteral("list/link.html"))).constData()), 0);

    auto c = client();
    ASSERT_EQ(c->connect(), TransferClient::Stage::Connected) << c->lastError().toStdString();
    QHash<QString, qint64> sizes;
    ASSERT_TRUE(c->listFolder(remote(QStringLiteral("list")), sizes)) << c->lastError().toStdString();
    for (const Case &k : cases)
        EXPECT_EQ(sizes.value(k.name, -1), k.size) << k.name.toStdString();
    // Folders and links are no stored files.
    EXPECT_EQ(sizes.size(), cases.size()) << QStringList(sizes.keys()).join(u'|').toStdString();
    EXPECT_FALSE(c->listFolder(remote(QStringLiteral("no such folder")), sizes));
}

TEST_F(SftpFolderTest, StoredSizeThatDiffersIsAFailureAndNeverGoesLive)
{
    // A kernel file says it holds 0 bytes and reads as more: the server ends
    // up with another size than the one sent for.
    const QString proc = QStringLiteral("/proc/self/status");
    ASSERT_EQ(QFileInfo(proc).size(), 0);
    useServer(QStringLiteral("SFTP"), s_peer->port(), s_peer->user(), s_peer->password(), m_remote);
    QList<UploadItem> items{
        UploadItem::with(makeFile(QStringLiteral("a.bin"), 5000, 7), QStringLiteral("page"), QStringLiteral("a.bin")),
        UploadItem::with(proc, QStringLiteral("page"), QStringLiteral("status.txt")),
        UploadItem::with(makeFile(QStringLiteral("b.bin"), 6000, 8), QStringLiteral("page"), QStringLiteral("b.bin")),
    };
    UploadRun run;
    const RunResult r = runAndWait(run, items, QString(), *settings, [this](UploadFTPS &t) {
        t.confirmHostKey = [](const TransferClient::HostKey &) { return true; };
        t.knownHostsFile = path(QStringLiteral("known_hosts"));
    });
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.index, 1) << r.details.toStdString();
    EXPECT_TRUE(r.details.contains(QStringLiteral("Not able to upload file %1/page/status.txt").arg(m_remote)))
        << r.details.right(800).toStdString();
    ASSERT_GE(r.reports.size(), 1);
    EXPECT_TRUE(r.reports[0].result);
    EXPECT_EQ(sha256(onServer(QStringLiteral("page/a.bin"))), sha256(items[0].localPath));
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("page/status.txt"))));
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("page/b.bin"))));
    const QStringList left = QDir(onServer(QStringLiteral("page"))).entryList({QStringLiteral("*.zibpart")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// A removed file goes, with the folder it leaves empty; one already gone
// counts as removed; a folder still holding a file stays.
TEST_F(SftpFolderTest, RemovedFilesGoAndAFolderTheyEmptyWithThem)
{
    auto c = client();
    ASSERT_EQ(c->connect(), TransferClient::Stage::Connected) << c->lastError().toStdString();
    const auto sent = files(QStringLiteral("old"), 3, 700);
    ASSERT_EQ(c->uploadFiles(remote(QStringLiteral("OLD-1")), {sent[0]}, {}), 1) << c->lastError().toStdString();
    ASSERT_EQ(c->uploadFiles(remote(QStringLiteral("KEPT")), {sent[1], sent[2]}, {}), 2) << c->lastError().toStdString();
    EXPECT_TRUE(c->removeFile(remote(QStringLiteral("OLD-1")), sent[0].name, true)) << c->lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("OLD-1"))));
    EXPECT_TRUE(c->removeFile(remote(QStringLiteral("GONE")), QStringLiteral("image1.PNG"), true)) << c->lastError().toStdString();
    EXPECT_TRUE(c->removeFile(remote(QStringLiteral("KEPT")), sent[1].name, true)) << c->lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("KEPT/") + sent[1].name)));
    EXPECT_TRUE(QFileInfo::exists(onServer(QStringLiteral("KEPT/") + sent[2].name)));
    EXPECT_FALSE(c->removeFile(remote(QStringLiteral("../x")), QStringLiteral("a"), true));
}

} // namespace
