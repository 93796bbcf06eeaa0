// Uploads over plain FTP to a real pyftpdlib server on loopback.
#include "PublishPeers.h"
#include "PublishTestSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

using namespace publishtest;
using publishpeer::PyFtpPeer;

namespace {

class FtpTransferTest : public PublishFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PublishFixture::SetUp();
        QDir().mkpath(path(QStringLiteral("ftproot")));
    }
    QString root(const QString &rel = QString()) const
    {
        return path(QStringLiteral("ftproot")) + (rel.isEmpty() ? QString() : u'/' + rel);
    }
};

TEST_P(FtpTransferTest, ThreeFilesArriveIdenticalOverOneLogin)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    PyFtpPeer peer(root(), QStringLiteral("u1"), QStringLiteral("p@ss w"));
    ASSERT_TRUE(peer.running()) << peer.errorOutput().toStdString();
    useServer(QStringLiteral("FTP"), peer.port(), QStringLiteral("u1"), QStringLiteral("p@ss w"),
              QStringLiteral("web/site"), GetParam());

    UploadRun run;
    const QList<UploadItem> items = threeItems();
    const RunResult r = runAndWait(run, items, QStringLiteral("page"), *settings);
    expectAllStored(r, 3);
    expectSameFiles(items, {root("web/site/index.html"), root("web/site/page/big.bin"), root("web/site/page/img/pic.png")});
    EXPECT_EQ(peer.logins(), 1);
    EXPECT_TRUE(r.details.startsWith(QStringLiteral("Connection Log\n\n**Connected successfully to 127.0.0.1 on port %1 "
                                                    "using protocol FTP.\n\nSuccessfully changed to remote directory "
                                                    "/web/site\n\nSuccessfully uploaded file index.html\n\nSuccessfully "
                                                    "changed to remote directory /web/site/page\n\n")
                                         .arg(peer.port())))
        << r.details.toStdString();
    EXPECT_TRUE(r.details.endsWith(QStringLiteral("Successfully uploaded file pic.png")));
    EXPECT_FALSE(r.details.contains(QStringLiteral("p@ss w")));
}

// After its files a run removes what no longer belongs on the server: a
// file, with the folder it leaves empty; one already gone counts as
// removed; a folder that still holds a file stays. Each removal is
// reported after the files, and the run ends with the last of them.
TEST_P(FtpTransferTest, ARunRemovesWhatNoLongerBelongsAfterItsFiles)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    PyFtpPeer peer(root(), QStringLiteral("u1"), QStringLiteral("pw"));
    ASSERT_TRUE(peer.running()) << peer.errorOutput().toStdString();
    useServer(QStringLiteral("FTP"), peer.port(), QStringLiteral("u1"), QStringLiteral("pw"), QStringLiteral("web"),
              GetParam());
    for (const char *rel : {"web/shop/OLD-1.html", "web/shop/OLD-1/image1.PNG", "web/shop/KEPT/image2.PNG",
                            "web/shop/KEPT/image1.PNG"})
        testsupport::writeFile(root(QLatin1String(rel)), "old");
    UploadRun run;
    const QList<UploadItem> items{UploadItem::with(makeFile(QStringLiteral("home.html"), 900, 4), QStringLiteral("shop"),
                                                   QStringLiteral("home.html"))};
    const QList<UploadItem> removals{UploadItem::with({}, QStringLiteral("shop"), QStringLiteral("OLD-1.html")),
                                     UploadItem::with({}, QStringLiteral("shop/OLD-1"), QStringLiteral("image1.PNG")),
                                     UploadItem::with({}, QStringLiteral("shop/GONE"), QStringLiteral("image1.PNG")),
                                     UploadItem::with({}, QStringLiteral("shop/KEPT"), QStringLiteral("image2.PNG"))};
    QEventLoop loop;
    RunResult r;
    QObject::connect(&run, &UploadRun::reported, [&](int i, bool ok, const QString &d) { r.reports.append({i, ok, d}); });
    QObject::connect(&run, &UploadRun::finished, [&](bool ok, int i, const QString &d) {
        r.ended = true;
        r.success = ok;
        r.index = i;
        r.details = d;
        loop.quit();
    });
    ASSERT_TRUE(run.start(items, QString(), *settings, {}, removals));
    EXPECT_EQ(run.itemCount(), 5);
    QTimer::singleShot(testsupport::scaledMs(60000), &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.success) << r.details.toStdString();
    EXPECT_EQ(r.index, 4);
    ASSERT_EQ(r.reports.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(r.reports[i].index == i && r.reports[i].result) << i;
    EXPECT_TRUE(QFileInfo::exists(root("web/shop/home.html")));
    EXPECT_FALSE(QFileInfo::exists(root("web/shop/OLD-1.html")));
    EXPECT_FALSE(QFileInfo::exists(root("web/shop/OLD-1"))) << "the emptied folder stays";
    EXPECT_FALSE(QFileInfo::exists(root("web/shop/KEPT/image2.PNG")));
    EXPECT_TRUE(QFileInfo::exists(root("web/shop/KEPT/image1.PNG")));
    EXPECT_TRUE(r.details.contains(QStringLiteral("Successfully removed file web/shop/OLD-1.html"))) << r.details.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpTransferTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Passive" : "Active"; });

using FtpFailureTest = FtpTransferTest;

TEST_F(FtpFailureTest, WrongPasswordGivesOneConnectionFailureAndKeepsThePasswordSecret)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    PyFtpPeer peer(root(), QStringLiteral("u1"), QStringLiteral("right"));
    ASSERT_TRUE(peer.running());
    const QString wrong = QStringLiteral("Wr0ngSecret!x");
    useServer(QStringLiteral("FTP"), peer.port(), QStringLiteral("u1"), wrong, QString());

    UploadRun run;
    const RunResult r = runAndWait(run, threeItems(), QStringLiteral("page"), *settings);
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.success);
    ASSERT_EQ(r.reports.size(), 1);
    EXPECT_EQ(r.reports[0].index, 0);
    EXPECT_FALSE(r.reports[0].result);
    const QString port = QString::number(peer.port());
    // The server answered: the log says it refused the login, with its reply line, then the raw log.
    const QString expectedStart =
        QStringLiteral("Connection Log\n\n**Connected to 127.0.0.1 on port %1 using protocol FTP, but the server "
                       "refused the user name u1 or its password.\n\nServer reply: 530")
            .arg(port);
    EXPECT_TRUE(r.details.startsWith(expectedStart)) << r.details.toStdString();
    EXPECT_TRUE(r.details.contains(QStringLiteral("\n\nRaw Log:\n\n")));
    EXPECT_GT(r.details.size(), r.details.indexOf(QStringLiteral("Raw Log:")) + 12); // the raw error follows
    EXPECT_FALSE(r.details.contains(QStringLiteral("Not able to connect")));
    EXPECT_FALSE(r.details.contains(wrong));
    // Only the secret store, readable by the user alone, holds it.
    const QString store = path(QStringLiteral("secrets/secrets.json"));
    EXPECT_EQ(filesContaining(QString::fromLocal8Bit(qgetenv("HOME")), wrong.toUtf8()), QStringList{store});
    EXPECT_EQ(QFileInfo(store).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(filesContaining(path(QStringLiteral("settings")), wrong.toUtf8()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(root("index.html")));
}

TEST_F(FtpFailureTest, ReadOnlyFolderStopsTheRunAtThatItem)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    QDir().mkpath(root("ro"));
    PyFtpPeer peer(root(), QStringLiteral("u1"), QStringLiteral("pw"), {QStringLiteral("--readonly"), QStringLiteral("ro")});
    ASSERT_TRUE(peer.running());
    useServer(QStringLiteral("FTP"), peer.port(), QStringLiteral("u1"), QStringLiteral("pw"), QString());

    QList<UploadItem> items = threeItems();
    items[0].remoteFolder.clear();
    items[1].remoteFolder = QStringLiteral("ro");
    items[2].remoteFolder.clear();
    UploadRun run;
    const RunResult r = runAndWait(run, items, QString(), *settings);
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.success);
    ASSERT_EQ(r.reports.size(), 2) << r.details.toStdString();
    EXPECT_TRUE(r.reports[0].result);
    EXPECT_EQ(r.reports[0].index, 0);
    EXPECT_FALSE(r.reports[1].result);
    EXPECT_EQ(r.reports[1].index, 1);
    EXPECT_EQ(r.index, 1);
    EXPECT_TRUE(r.details.contains(QStringLiteral("\n\nNot able to upload file big.bin.\n\nPlease try again.  If you "
                                                  "continue to receive this error")))
        << r.details.toStdString();
    EXPECT_TRUE(r.details.contains(QStringLiteral("\n\nRaw Log:\n\n")));
    EXPECT_TRUE(QFileInfo::exists(root("index.html")));
    EXPECT_FALSE(QFileInfo::exists(root("ro/big.bin")));
    EXPECT_FALSE(QFileInfo::exists(root("pic.png")));
}

TEST_F(FtpFailureTest, EmptyListEndsAtOnceAndRunsDoNotOverlap)
{
    UploadRun run;
    // Nobody listens on port 1; an empty list never connects.
    useServer(QStringLiteral("FTP"), 1, QStringLiteral("u1"), QStringLiteral("pw"), QString());
    const RunResult r = runAndWait(run, {}, QStringLiteral("page"), *settings, {}, 5000);
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(r.reports.isEmpty());

    int ends = 0;
    QObject::connect(&run, &UploadRun::finished, [&] { ++ends; });
    ASSERT_TRUE(run.start(threeItems(), QString(), *settings));
    EXPECT_TRUE(run.isRunning());
    EXPECT_FALSE(run.start(threeItems(), QString(), *settings));
    QElapsedTimer t;
    t.start();
    while (run.isRunning() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(run.isRunning());
}

} // namespace

// A long list goes out on several connections, yet files go live in the
// list's order: a failure leaves every file before it whole, nothing after
// it under its name and no temporary file behind; a Cancel leaves no cut
// file under its name; a name the list holds more than once ends as its
// last file.
TEST_F(FtpFailureTest, ALongListOnSeveralConnectionsGoesLiveInOrder)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    // CutRename: the server puts f9.bin live and its answer is lost; Cancel
    // comes while the run waits for it.
    enum class Fault { None, ReadOnlyFolder, Cancel, RepeatedName, CutRename };
    const struct
    {
        Fault fault;
        int failsAt; // the index of the failing report; -1: success
    } cases[] = {{Fault::None, -1},
                 {Fault::ReadOnlyFolder, 13},
                 {Fault::Cancel, -2},
                 {Fault::RepeatedName, -1},
                 {Fault::CutRename, -2}};
    for (const auto &c : cases) {
        const bool cancelled = c.fault == Fault::Cancel || c.fault == Fault::CutRename;
        SCOPED_TRACE(int(c.fault));
        const QString server = path(QStringLiteral("server%1").arg(int(c.fault)));
        QDir().mkpath(server + QStringLiteral("/ro"));
        QStringList extra{QStringLiteral("--readonly"), QStringLiteral("ro")};
        if (c.fault == Fault::Cancel)
            extra << QStringLiteral("--throttle") << QStringLiteral("400000");
        if (c.fault == Fault::CutRename)
            extra << QStringLiteral("--drop-rename-reply") << QStringLiteral("f9.bin");
        PyFtpPeer peer(server, QStringLiteral("u1"), QStringLiteral("pw"), extra);
        ASSERT_TRUE(peer.running());
        useServer(QStringLiteral("FTP"), peer.port(), QStringLiteral("u1"), QStringLiteral("pw"), QString());
        QList<UploadItem> items;
        for (int i = 0; i < 24; ++i) {
            const QString name = QStringLiteral("f%1.bin").arg(i);
            const QString folder = i % 3 == 0 ? QStringLiteral("sub") : QString();
            items << UploadItem::with(makeFile(QStringLiteral("many/") + name, 20000 + 7919 * i, 100 + i), folder, name);
        }
        if (c.fault == Fault::ReadOnlyFolder)
            items[c.failsAt].remoteFolder = QStringLiteral("ro");
        // Neighbours, so that different connections take them at once.
        if (c.fault == Fault::RepeatedName)
            items[5].remoteFileName = items[7].remoteFileName = items[4].remoteFileName;

        UploadRun run;
        if (c.fault == Fault::Cancel)
            QObject::connect(&run, &UploadRun::reported, &run, [&run] { run.cancel(); });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &run, [&] {
            if (peer.logged("RNTO f9.bin done, no reply"))
                run.cancel();
        });
        if (c.fault == Fault::CutRename)
            watch.start(10);
        const RunResult r = runAndWait(run, items, QString(), *settings);
        ASSERT_TRUE(r.ended);
        // A Cancel at the first report may come before a second connection
        // has logged in on a busy machine.
        if (c.fault != Fault::Cancel) {
            EXPECT_GE(peer.logins(), 2) << "one connection only";
        }
        EXPECT_EQ(r.success, c.failsAt == -1) << r.details.toStdString();
        EXPECT_EQ(run.wasCancelled(), cancelled);
        // Reports come in the list's order, the failure last.
        for (int k = 0; k < r.reports.size(); ++k) {
            EXPECT_EQ(r.reports[k].index, k);
            EXPECT_EQ(r.reports[k].result, k + 1 < r.reports.size() || r.success);
        }
        const int placed = r.success ? int(items.size()) : r.index;
        if (c.failsAt >= 0) {
            EXPECT_EQ(r.index, c.failsAt);
            EXPECT_TRUE(r.details.contains(QStringLiteral("Not able to upload file f13.bin."))) << r.details.toStdString();
        }
        if (cancelled) {
            EXPECT_LT(placed, int(items.size()));
        }
        // The server, asked after the Cancel, shows the file it put live.
        if (c.fault == Fault::CutRename) {
            EXPECT_EQ(placed, 10) << r.details.toStdString();
            EXPECT_TRUE(r.details.contains(QStringLiteral("10 of 24 files were sent"))) << r.details.toStdString();
        }
        QHash<QString, int> lastOf;
        for (int i = 0; i < items.size(); ++i)
            lastOf[items[i].remoteFolder + u'/' + items[i].remoteFileName] = i;
        for (int i = 0; i < items.size(); ++i) {
            const QString live = server + u'/' + (items[i].remoteFolder.isEmpty() ? QString() : items[i].remoteFolder + u'/')
                                 + items[i].remoteFileName;
            if (lastOf.value(items[i].remoteFolder + u'/' + items[i].remoteFileName) != i)
                continue; // a later file of the list has this name
            if (i < placed) {
                EXPECT_EQ(sha256(live), sha256(items[i].localPath)) << live.toStdString();
            } else if (cancelled && i == placed && QFileInfo::exists(live)) {
                // A Cancel can cut off the answer to the rename of the file
                // being placed, which the server then carries out: the log
                // counts it as sent when the server shows it, else says it
                // may be live; it stands whole, never cut.
                EXPECT_EQ(sha256(live), sha256(items[i].localPath)) << "cut by the Cancel: " << live.toStdString();
                EXPECT_TRUE(r.details.contains(items[i].remoteFileName + QStringLiteral(" may be live")))
                    << live.toStdString() << " is live and the log does not say so: " << r.details.toStdString();
            } else if (QFileInfo::exists(live)) {
                ADD_FAILURE() << "a file after the end stands under its name: " << live.toStdString();
            }
        }
        // A store the Cancel cut off may still be written by the server
        // after its copy was removed: only the final names count then.
        QDirIterator all(server, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (!cancelled && all.hasNext()) {
            const QString f = all.next();
            EXPECT_FALSE(f.endsWith(QLatin1String(".zibpart"))) << f.toStdString();
        }
    }
}
