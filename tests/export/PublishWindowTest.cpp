// Publishing from the document window to a real FTP server on loopback,
// the site then served over HTTP and loaded by headless Chromium.
#include "ExportTestSupport.h"
#include "ChromiumPages.h"
#include "../publish/CutRenamePeer.h"

#include "pagefile/PageFileSave.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/site/ShareWindowController.h"

#include "model/FormPage.h"
#include "model/SKTTable.h"
#include "pagefile/PagePackage.h"
#include "platform/StringTables.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace exporttest;
using publishpeer::CutRenamePeer;
using publishpeer::PyFtpPeer;

namespace {

// Adds the server whose answer to one rename is held back or cut off, for the two tests about a
// file that is live without the program having been told so.
class PublishWindowTest : public ExportWindowTest
{
protected:
    // A fresh folder on the server and the publishing settings pointed at
    // the peer; none where the SFTP peer (a system sshd) cannot run, which
    // fails under CI.
    std::unique_ptr<CutRenamePeer> cutRenamePeer(const char *protocol, CutRenamePeer::Cut cut, bool stays)
    {
        // Null tells the caller to go on to its next case, so one protocol that cannot run here
        // does not hide the results of the others.
        if (!CutRenamePeer::canRun(protocol))
            return nullptr;
        // The cases of a test share one server folder. Without this a file1.bin left by the case
        // before could pass for the one that the current case should put there.
        QDir(ftpRoot + QStringLiteral("/www/home")).removeRecursively();
        useFtp(0, QStringLiteral("http://127.0.0.1:9"));
        auto peer = std::make_unique<CutRenamePeer>(QLatin1String(protocol), cut, stays, QStringLiteral("file1.bin"), ftpRoot, root);
        EXPECT_TRUE(peer->ready());
        // The expectation records the failure and the null pointer lets the caller carry on. The
        // move is written out because a conditional expression is not moved from by itself, and a
        // unique_ptr cannot be copied.
        return peer->ready() ? std::move(peer) : nullptr;
    }
};

// Three small chosen files for the cut-off renames.
QStringList threeFiles(const QString &root)
{
    // The files have 20000, 20001 and 20002 bytes of "a", "b" and "c", so they differ in length
    // and in content and none can be mistaken for another on the server.
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << root + QStringLiteral("/upload/file%1.bin").arg(i);
        sitetest::put(files.last(), QByteArray(20 * 1000 + i, char('a' + i)));
    }
    return files;
}

QString alertText(const QString &title)
{
    // With several alerts of the same title the last one wins, and with none the text is empty, so
    // a check for a phrase in it then fails.
    QString said;
    for (const Alert::Record &r : Alert::recorded())
        if (r.title == title)
            said = r.text;
    return said;
}

// The whole way of a site: four packages are published over FTP, an HTTP server hands out the same
// folder, and a browser loads the result. The HTTP server's own log then tells whether anything a
// page asked for was missing.
TEST_F(PublishWindowTest, PublishedSiteLoadsInChromiumWithEveryFileFound)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    picturePage(QStringLiteral("home"), QStringLiteral("Welcome home"), 1, {}, true);
    picturePage(QStringLiteral("about"), QStringLiteral("About us"), 2);
    picturePage(QStringLiteral("basetemplate"), QStringLiteral("Base"), 7);
    picturePage(QStringLiteral("website_shared_header"), QStringLiteral("Header"), 8);
    ASSERT_TRUE(SiteSession::writeFavicon(site, sitetest::pixels(64, 64, Qt::red)));
    // It serves the very folder that the FTP server writes into, so what the browser sees is what
    // the upload left there.
    testpeer::HttpPeer http(ftpRoot + QStringLiteral("/www"));
    ASSERT_TRUE(http.running());
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("secret pw"));
    ASSERT_TRUE(ftp.running()) << ftp.errorOutput().toStdString();
    // The settings can only be written once both servers run, since the ports are asked from them.
    // The window is opened after that.
    useFtp(ftp.port(), QStringLiteral("http://127.0.0.1:%1").arg(http.port()));
    openWindow();

    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // Confirm Upload: Proceed
    trigger("publishWebsiteWithImages:");
    bool ok = false;
    ASSERT_TRUE(waitForUpload(&ok));
    ASSERT_TRUE(ok) << window->document()->connectionLog().toStdString();
    // The address shown after a site publish is that of the page open in the window, and which one
    // that is depends on the window, so its name is asked for here.
    const QString current = window->document()->pageName();
    ASSERT_TRUE(commands()->shareWindow());
    EXPECT_EQ(commands()->shareWindow()->labelTextField()->text(),
              QStringLiteral("Successfully published!\n\nhttp://127.0.0.1:%1/%2.html").arg(http.port()).arg(current));
    EXPECT_TRUE(Alert::recorded().first().text.contains(QStringLiteral("Server: 127.0.0.1")));

    // One browser for both pages and the icon; the icon's address is asked
    // last, with a query of its own, so its line closes the server's log.
    const QString lastRequest = QStringLiteral("favicon.ico?after-the-pages");
    QList<testsupport::ChromiumPage> pages;
    for (const QString &page : {QStringLiteral("home"), QStringLiteral("about"), lastRequest}) {
        testsupport::ChromiumPage p;
        p.url = http.url(page == lastRequest ? page : page + QStringLiteral(".html"));
        p.dom = true;
        pages << p;
    }
    QString why;
    const auto loaded = testsupport::loadInChromium(pages, &why);
    ASSERT_EQ(loaded.size(), 3) << why.toStdString();
    // Only the first two entries are pages; the third is the icon, for which loading is enough.
    // Files are checked on disk as well, because a browser at normal resolution need not ask for
    // the @2x copies.
    for (int i = 0; i < 2; ++i) {
        const QString page = i == 0 ? QStringLiteral("home") : QStringLiteral("about");
        EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/") + page + QStringLiteral("/image1@2x.PNG"))) << page.toStdString();
        ASSERT_TRUE(loaded.at(i).loaded) << page.toStdString();
        EXPECT_TRUE(loaded.at(i).dom.contains(i == 0 ? QStringLiteral("Welcome home") : QStringLiteral("About us"))) << page.toStdString();
        EXPECT_TRUE(loaded.at(i).dom.contains(QStringLiteral("image1"))) << "the page shows its picture";
    }
    EXPECT_TRUE(loaded.at(2).loaded);
    EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/favicon.ico")));
    EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/home/background.PNG")));
    EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/basetemplate/image1@2x.PNG")));
    EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/website_shared_header/image1@2x.PNG")));
    EXPECT_FALSE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/website_shared_header.html")))
        << "the shared header is not a page of its own";
    // The peer's log arrives through the event loop (each read takes what came).
    QByteArray log;
    const QByteArray last = "GET /" + lastRequest.toUtf8();
    // The text is gathered across calls because each read hands over only what is new. Once the
    // last request is in it, the lines before it are there too, and only then does the absence of
    // a 404 say anything: a log still on its way would pass as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { log += http.log(); return log.contains(last); }, testsupport::scaledMs(5000)))
        << "waited for the server's line of " << last.toStdString();
    EXPECT_TRUE(log.contains("GET /home/image1")) << log.toStdString();
    EXPECT_FALSE(log.contains(" 404 ")) << log.toStdString();
}

// The server goes away in the middle of a run. The first file must stay counted, the second must
// be reported as failed, and the run must end in the failure alert and not hang or claim success.
TEST_F(PublishWindowTest, PeerKilledDuringTheSecondFileEndsInTheFailureAlertWithItsLog)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    savedPackage(QStringLiteral("home"), QStringLiteral("Home"));
    // Three 600 kB files at 200 kB/s: the second is under way for seconds.
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << root + QStringLiteral("/upload/file%1.bin").arg(i);
        sitetest::put(files.last(), QByteArray(600 * 1000, char('a' + i)));
    }
    // At 200000 bytes a second each file takes about 3 seconds. That leaves ample time to see the
    // counter at 1 and stop the server before the second file is through.
    auto ftp = std::make_unique<PyFtpPeer>(ftpRoot, QStringLiteral("pub"), QStringLiteral("secret pw"),
                                           QStringList{QStringLiteral("--throttle"), QStringLiteral("200000")});
    ASSERT_TRUE(ftp->running());
    useFtp(ftp->port(), QStringLiteral("http://127.0.0.1:9"));
    openWindow();

    uploadChosenFiles(files, Alert::FirstButton); // at the end, the failure: View Connection Log
    ASSERT_TRUE(commands()->isUploading());
    QElapsedTimer t;
    t.start();
    // Ends when a file is counted, when the run stops, or after a minute. The check for exactly 1
    // then tells these apart: 0 means that nothing arrived, 2 that the moment was missed.
    while (window->document()->uploadCounter() < 1 && commands()->isUploading() && t.elapsed() < 60000)
        QTest::qWait(20);
    ASSERT_EQ(window->document()->uploadCounter(), 1);
    ASSERT_TRUE(commands()->progressWindow()->isVisible());
    EXPECT_EQ(commands()->progressWindow()->statusText(), QStringLiteral("Please wait: 1/3 completed"));
    ftp->stop(); // by its own process id

    // Starts as true, so that the false expected below has to come from the run itself.
    bool ok = true;
    ASSERT_TRUE(waitForUpload(&ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(commands()->progressWindow()->isVisible());
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Uhoh!  We have a problem")));
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Upload Complete!")));
    EXPECT_FALSE(commands()->shareWindow());
    // The log window exists because the failure alert was answered with its first button. Its text
    // must hold both outcomes, the file that arrived before the break and the one that did not.
    ASSERT_TRUE(commands()->connectionLogWindow());
    EXPECT_EQ(commands()->connectionLogWindow()->windowTitle(), QStringLiteral("Connection log"));
    const QString log = commands()->connectionLogWindow()->textView()->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Successfully uploaded file file0.bin"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Not able to upload file file1.bin"))) << log.toStdString();
}

// Cancel is clicked as a user would, in the middle of the third of four files. The test then
// follows what is reported, what the server keeps, and whether the same window can upload again.
TEST_F(PublishWindowTest, CancelInTheProgressWindowEndsTheRunAsCancelledAndTheNextRunWorks)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    savedPackage(QStringLiteral("home"), QStringLiteral("Home"));
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << root + QStringLiteral("/upload/file%1.bin").arg(i);
        // The first two files need about a tenth of a second each and the last two about 3
        // seconds. When the counter reaches 2, the third is under way and stays so long enough for
        // the click.
        sitetest::put(files.last(), QByteArray(i < 2 ? 20 * 1000 : 600 * 1000, char('a' + i)));
    }
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("secret pw"),
                  QStringList{QStringLiteral("--throttle"), QStringLiteral("200000")});
    ASSERT_TRUE(ftp.running());
    useFtp(ftp.port(), QStringLiteral("http://127.0.0.1:9"));
    openWindow();

    uploadChosenFiles(files, Alert::SecondButton); // at the end, Upload Cancelled: OK
    ASSERT_TRUE(commands()->isUploading());
    QElapsedTimer t;
    t.start();
    while (window->document()->uploadCounter() < 2 && commands()->isUploading() && t.elapsed() < 60000)
        QTest::qWait(10);
    ASSERT_EQ(window->document()->uploadCounter(), 2);
    ProgressIndicatorWindowController *progress = commands()->progressWindow();
    ASSERT_TRUE(progress->isVisible());
    auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
    // A picture of the window for a person to look at, kept in the folder named by the environment
    // or else in the test's own. No check depends on it.
    progress->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR", root) + QStringLiteral("/progress-cancel.png"));
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    QTest::mouseClick(cancel, Qt::LeftButton);
    bool ok = true;
    ASSERT_TRUE(waitForUpload(&ok, 10000));
    // The wait allows ten seconds so that a slow end is still seen, but the limit is 2. The file
    // in progress needs about 3 in all, so this asks that the transfer be broken off and not run
    // to its end.
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    EXPECT_FALSE(ok);
    // A failed run also gives false for ok; this flag is what sets a cancelled one apart, and the
    // choice of alert follows the same distinction.
    EXPECT_TRUE(commands()->lastUploadCancelled());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Upload Cancelled"))) << alertTitles().join(u',').toStdString();
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Upload Complete!")));
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Uhoh!  We have a problem")));
    const QString log = window->document()->connectionLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Successfully uploaded file file1.bin"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("2 of 4 files were sent"))) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/home/file3.bin")));
    EXPECT_FALSE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/home/file2.bin")));
    // Nor is the part of file2.bin the Cancel cut short left there under
    // another name: the server holds the two files sent and nothing else.
    QStringList held = QDir(ftpRoot + QStringLiteral("/www/home")).entryList(QDir::Files | QDir::Hidden);
    held.sort();
    EXPECT_EQ(held.join(u' ').toStdString(), "file0.bin file1.bin");

    // The window answers and a second run goes through.
    uploadChosenFiles(files.mid(0, 2), Alert::SecondButton); // at the end, Upload Complete!: Cancel
    ASSERT_TRUE(waitForUpload(&ok, 30000));
    EXPECT_TRUE(ok) << window->document()->connectionLog().toStdString();
    EXPECT_FALSE(commands()->lastUploadCancelled());
    EXPECT_EQ(testsupport::readFile(ftpRoot + QStringLiteral("/www/home/file1.bin")), testsupport::readFile(files[1]));
}

// The server renames the second file into place and its answer is lost;
// Cancel comes while the program waits for it. The alert counts what the
// server holds: the file as sent when the server, asked afterwards, shows it
// whole under its name; as one that may be live when it cannot be asked.
TEST_F(PublishWindowTest, CancelDuringTheRenameThatPutsAFileLiveCountsWhatTheServerHolds)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    ZIB_REQUIRE_PROGRAM(QStringLiteral("openssl"));
    savedPackage(QStringLiteral("home"), QStringLiteral("Home"));
    const QStringList files = threeFiles(root);
    // Each protocol runs once with a server that can be asked afterwards and once with one that
    // cannot. In the first case file0 and file1 count, which makes 2 of 3; in the second only
    // file0 is certain, and file1 is named in the alert. SFTP names it with its whole path, the
    // other two with the bare name.
    const struct
    {
        const char *protocol;
        bool serverStays; // answers new connections after the Cancel
        const char *alertSays;
    } cases[] = {
        {"FTPS", true, "2 of 3 files were sent."},
        {"FTPS", false, "1 of 3 files were sent. The server was putting file1.bin in place"},
        {"FTP", true, "2 of 3 files were sent."},
        {"FTP", false, "1 of 3 files were sent. The server was putting file1.bin in place"},
        {"SFTP", true, "2 of 3 files were sent."},
        {"SFTP", false, "1 of 3 files were sent. The server was putting www/home/file1.bin in place"},
    };
    openWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + (c.serverStays ? " stays" : " busy"));
        // With Hold the rename is done but its answer is kept back while the connection stays
        // open, so the run waits at that point until Cancel is clicked.
        const std::unique_ptr<CutRenamePeer> server = cutRenamePeer(c.protocol, CutRenamePeer::Cut::Hold, c.serverStays);
        if (!server)
            continue;
        CutRenamePeer &peer = *server;

        uploadChosenFiles(files, Alert::SecondButton); // at the end, Upload Cancelled: OK
        ASSERT_TRUE(commands()->isUploading());
        // The wait also ends when the run does, so an early failure is reported at once with its
        // log and does not use up the 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.renamedWithoutAnswer() || !commands()->isUploading(); },
                                    testsupport::scaledMs(30000)));
        ASSERT_TRUE(commands()->isUploading()) << window->document()->connectionLog().toStdString();
        // Makes sure of the starting point before Cancel: the second file is already whole under
        // its final name, although the program has had no word of it.
        const QString live = peer.served(QStringLiteral("home/file1.bin"));
        ASSERT_EQ(testsupport::readFile(live), testsupport::readFile(files[1]));
        auto *cancel = commands()->progressWindow()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
        ASSERT_TRUE(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        bool ok = true;
        ASSERT_TRUE(waitForUpload(&ok, testsupport::scaledMs(20000)));
        EXPECT_FALSE(ok);
        ASSERT_TRUE(alertTitles().contains(QStringLiteral("Upload Cancelled"))) << alertTitles().join(u',').toStdString();
        const QString said = alertText(QStringLiteral("Upload Cancelled"));
        EXPECT_TRUE(said.contains(QLatin1String(c.alertSays))) << said.toStdString();
        // Cancel must leave a file alone that the server has put live. The third file must not
        // have been started, and the temporary name must be gone, since the rename took it away.
        EXPECT_EQ(testsupport::readFile(live), testsupport::readFile(files[1])) << "the file the server put live";
        EXPECT_FALSE(QFileInfo::exists(peer.served(QStringLiteral("home/file2.bin"))));
        EXPECT_FALSE(QFileInfo::exists(peer.served(QStringLiteral("home/.file1.bin.zibpart"))));
    }
}

// The same rename, its answer lost with the connection and no Cancel: a
// server that answers afterwards shows the file live, the run counts it and
// goes on; one that cannot be asked gets the failure alert naming the file
// that may be live.
TEST_F(PublishWindowTest, ALostConnectionDuringTheRenameThatPutsAFileLiveCountsWhatTheServerHolds)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    ZIB_REQUIRE_PROGRAM(QStringLiteral("openssl"));
    savedPackage(QStringLiteral("home"), QStringLiteral("Home"));
    const QStringList files = threeFiles(root);
    // The same six combinations as for Cancel, with a different outcome: a null name stands for a
    // run that recovers and succeeds, a text for one that fails and has to name that file.
    const struct
    {
        const char *protocol;
        bool serverStays;
        const char *mayBeLive; // named in the failure alert; none: the run succeeds
    } cases[] = {
        {"FTP", true, nullptr},
        {"FTP", false, "file1.bin"},
        {"FTPS", true, nullptr},
        {"FTPS", false, "file1.bin"},
        {"SFTP", true, nullptr},
        {"SFTP", false, "www/home/file1.bin"},
    };
    openWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + (c.serverStays ? " stays" : " busy"));
        // With HangUp the connection is lost together with the answer, so the program notices by
        // itself and no click is needed.
        const std::unique_ptr<CutRenamePeer> server = cutRenamePeer(c.protocol, CutRenamePeer::Cut::HangUp, c.serverStays);
        if (!server)
            continue;
        CutRenamePeer &peer = *server;

        // At the end: Upload Complete! (Cancel) or the failure (View Connection Log).
        uploadChosenFiles(files, c.mayBeLive ? Alert::FirstButton : Alert::SecondButton);
        bool ok = !c.mayBeLive;
        ASSERT_TRUE(waitForUpload(&ok, testsupport::scaledMs(30000)));
        EXPECT_TRUE(peer.renamedWithoutAnswer());
        const QString log = window->document()->connectionLog();
        // Holds in both outcomes: the rename was done on the server, whether or not the program
        // could find that out.
        EXPECT_EQ(testsupport::readFile(peer.served(QStringLiteral("home/file1.bin"))), testsupport::readFile(files[1]));
        EXPECT_FALSE(QFileInfo::exists(peer.served(QStringLiteral("home/.file1.bin.zibpart"))));
        if (!c.mayBeLive) {
            EXPECT_TRUE(ok) << log.toStdString();
            EXPECT_TRUE(alertTitles().contains(QStringLiteral("Upload Complete!"))) << alertTitles().join(u',').toStdString();
            // The last report's log, which the log window shows, says why the file counts.
            EXPECT_TRUE(log.contains(QStringLiteral("the server shows it whole under its name, so it counts as sent")))
                << log.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("Successfully uploaded file"))) << log.toStdString();
            // The third file shows that the run did not merely count the second but went on after
            // the lost connection and sent the rest.
            EXPECT_EQ(testsupport::readFile(peer.served(QStringLiteral("home/file2.bin"))), testsupport::readFile(files[2]));
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_TRUE(alertTitles().contains(QStringLiteral("Uhoh!  We have a problem"))) << alertTitles().join(u',').toStdString();
        const QString said = alertText(QStringLiteral("Uhoh!  We have a problem"));
        // Alert and log window are both searched for the same words, so a user who reads only one
        // of them still learns which file is in doubt.
        const QString named = QLatin1String(c.mayBeLive) + QStringLiteral(" may be live");
        EXPECT_TRUE(said.contains(named)) << said.toStdString();
        ASSERT_TRUE(commands()->connectionLogWindow());
        EXPECT_TRUE(commands()->connectionLogWindow()->textView()->toPlainText().contains(named)) << log.toStdString();
        // Where the server could not be asked, the run stops at the doubtful file and does not try
        // the one after it.
        EXPECT_FALSE(QFileInfo::exists(peer.served(QStringLiteral("home/file2.bin"))));
    }
}

// One page is published twice from the same window, first without a base address and then with
// one. The first run can only say that it is done; the second can show where the page is.
TEST_F(PublishWindowTest, PagePublishShowsTheAddressOnlyWithABaseUrl)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    picturePage(QStringLiteral("home"), QStringLiteral("Home page"), 3);
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("secret pw"));
    ASSERT_TRUE(ftp.running());
    // The empty text is the missing base address. There is nothing to build a link from, so the
    // plain alert is expected and no share window.
    useFtp(ftp.port(), QString());
    openWindow();

    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton);
    trigger("publishSinglePageWithImages:");
    bool ok = false;
    ASSERT_TRUE(waitForUpload(&ok));
    ASSERT_TRUE(ok);
    // The whole list is compared, so any further alert during the run would fail here too.
    EXPECT_EQ(alertTitles(), QStringList({QStringLiteral("Confirm Upload"), QStringLiteral("Upload Complete!")}));
    EXPECT_EQ(Alert::recorded().last().text, QStringLiteral("Upload has been successful completed!"));
    EXPECT_FALSE(commands()->shareWindow());
    // The order of the list is the order of sending: the pictures come first and the page last, so
    // a page already on the server does not point at pictures still to come.
    EXPECT_EQ(commands()->uploadItems().last().remoteFileName, QStringLiteral("home.html"));
    EXPECT_EQ(commands()->uploadItems().first().remoteFileName, QStringLiteral("image1@2x.PNG"));
    EXPECT_EQ(QImage(ftpRoot + QStringLiteral("/www/home/image1@2x.PNG")).size(), QSize(120, 80)) << "the retina copy";

    // Written straight into the stored settings while the window is open; the next publish has to
    // pick it up without the window being opened again.
    UserDefaults::standard().setString(QStringLiteral("http://127.0.0.1:4711"), TransferKeys::baseurl);
    Alert::queueResponse(Alert::FirstButton);
    trigger("publishSinglePageNoImages:");
    ASSERT_TRUE(waitForUpload(&ok));
    ASSERT_TRUE(ok);
    // Quick refresh sends the page after the libraries it links, no pictures.
    EXPECT_EQ(commands()->uploadItems().last().remoteFileName, QStringLiteral("home.html"));
    // The pictures of the first run are still on the server, so looking there would prove nothing.
    // The list of items belongs to the latest run and shows what this one sent.
    for (const UploadItem &item : commands()->uploadItems())
        EXPECT_FALSE(item.remoteFileName.endsWith(QLatin1String(".PNG"))) << item.remoteFileName.toStdString();
    EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/jquery-2.2.2.min.js")));
    ASSERT_TRUE(commands()->shareWindow());
    EXPECT_TRUE(commands()->shareWindow()->isVisible());
    EXPECT_EQ(commands()->shareWindow()->labelTextField()->text(),
              QStringLiteral("Successfully published!\n\nhttp://127.0.0.1:4711/home.html"));
    // The document keeps the same address that the window shows, so both are compared with the
    // same text.
    EXPECT_EQ(window->document()->shareLink(), QStringLiteral("http://127.0.0.1:4711/home.html"));
}

// Several files are uploaded first, which puts one linked box for each on the page. Then a single
// file is uploaded in the responsive setting, where the link goes to the clipboard.
TEST_F(PublishWindowTest, ChosenFilesGetLinkBoxesOrACopiedLink)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    savedPackage(QStringLiteral("home"), QStringLiteral("Home"));
    QStringList files;
    // The first name has a blank in it, to show that the file keeps the blank on the server while
    // the link has it escaped. Each file holds its own name as its content.
    for (const char *name : {"price list.pdf", "b.txt", "c.txt"}) {
        files << root + QStringLiteral("/upload/") + QLatin1String(name);
        sitetest::put(files.last(), name);
    }
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("secret pw"));
    ASSERT_TRUE(ftp.running());
    useFtp(ftp.port(), QStringLiteral("http://example.test"));
    openWindow();
    // The page may have graphics of its own, so the boxes are counted as an increase and later
    // picked out by the beginning of their link.
    const int before = int(window->document()->graphics().size());

    FilePanel::queueAnswer(files);
    Alert::queueResponse(Alert::FirstButton);
    Alert::queueResponse(Alert::FirstButton); // Generate Links to Uploaded Files
    trigger("selectDocumentsToUpload:");
    bool ok = false;
    ASSERT_TRUE(waitForUpload(&ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(testsupport::readFile(ftpRoot + QStringLiteral("/www/home/price list.pdf")), QByteArray("price list.pdf"));
    EXPECT_EQ(Alert::recorded().last().text, QStringLiteral("Uploaded to the following folder:\n\nhttp://example.test/home"));
    const SKTGraphicList &g = window->document()->graphics();
    ASSERT_EQ(int(g.size()), before + 3);
    QList<double> ys;
    QStringList links;
    for (const SKTGraphicPtr &box : g)
        if (box->link().startsWith(QLatin1String("http://example.test/home/"))) {
            ys << box->bounds().y();
            links << box->link();
        }
    // Sorted because the order in which the page holds its boxes is not what is tested. The boxes
    // stand 50 apart from 100 downwards, so three of them give 100, 150 and 200.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, QList<double>({100, 150, 200}));
    EXPECT_TRUE(links.contains(QStringLiteral("http://example.test/home/price%20list.pdf"))) << links.join(u' ').toStdString();

    // One file in responsive editions: its link, blanks escaped, to copy.
    EditionSettings::shared().responsiveMode = true;
    FilePanel::clearRecorded();
    FilePanel::queueAnswer(files.first());
    Alert::queueResponse(Alert::FirstButton);
    Alert::queueResponse(Alert::FirstButton); // Copy Link to Uploaded File
    trigger("selectDocumentsToUpload:");
    EXPECT_EQ(FilePanel::recorded().last().mode, FilePanel::OpenFile);
    ASSERT_TRUE(waitForUpload(&ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(Alert::recorded().last().text, QStringLiteral("http://example.test/home/price%20list.pdf"));
    // The alert shows the link and the first button copies it. The two texts are compared
    // separately, so what the user read and what will be pasted cannot differ.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://example.test/home/price%20list.pdf"));
}

// The page is read back in two ways that do not rely on the program's own decoding: by iconv with
// the code page named outright, and by a browser.
TEST_F(PublishWindowTest, CyrillicPageArrivesInItsCodePageAndChromiumReadsIt)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("iconv"));
    picturePage(QStringLiteral("ru"), QStringLiteral("Привет, мир"), 4, QStringLiteral("Win-1251"));
    testpeer::HttpPeer http(ftpRoot + QStringLiteral("/www"));
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("secret pw"));
    ASSERT_TRUE(ftp.running() && http.running());
    // The last character of the server's root address is cut off, because the base address is set
    // without a slash at its end.
    useFtp(ftp.port(), http.url(QString()).chopped(1));
    openWindow();

    Alert::queueResponse(Alert::FirstButton);
    trigger("publishSinglePageWithImages:");
    bool ok = false;
    ASSERT_TRUE(waitForUpload(&ok));
    ASSERT_TRUE(ok);
    const QString served = ftpRoot + QStringLiteral("/www/ru.html");
    const auto decoded = testsupport::run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("windows-1251"),
                                                                    QStringLiteral("-t"), QStringLiteral("UTF-8"), served});
    ASSERT_EQ(decoded.exitCode, 0);
    const QString text = QString::fromUtf8(decoded.out);
    EXPECT_TRUE(text.contains(QStringLiteral("Привет, мир")));
    // The setting says "Win-1251", but the page has to carry the name that browsers know. Correct
    // bytes under a wrong label would still be shown as the wrong letters.
    EXPECT_TRUE(text.contains(QStringLiteral("charset=windows-1251")));
    // Catches a page that declares the code page but was written as UTF-8: the same word would
    // then be found here in its UTF-8 bytes.
    EXPECT_FALSE(testsupport::readFile(served).contains(QStringLiteral("Привет").toUtf8())) << "not UTF-8 bytes";
    const auto dom = chromiumDom(http.url(QStringLiteral("ru.html")), root);
    EXPECT_TRUE(QString::fromUtf8(dom.out).contains(QStringLiteral("Привет, мир"))) << dom.out.left(2000).toStdString();
}

} // namespace

namespace {

// Every file under a folder whose bytes equal the given ones.
QStringList filesHolding(const QString &folder, const QByteArray &bytes)
{
    // A file counts when the bytes occur anywhere in it, not only when they are all it holds, so a
    // marker embedded in something larger is found as well. Hidden files and sub-folders are
    // searched too.
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (testsupport::readFile(path).contains(bytes))
            out << path;
    }
    return out;
}

} // namespace

// A page document received from someone else, written by the program and
// edited by hand: no name in it makes a publish read a file outside the page,
// and a page publish that would is refused and names the item.
TEST_F(PublishWindowTest, AReceivedPageWhoseNamesLeaveThePageFolderPublishesNothing)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    // The marker is a text that occurs in no other file of the test, so finding it anywhere but in
    // its own file means that this file was read and copied.
    const QByteArray secret("MARKER-OUTSIDE-THE-PAGE-4c1d");
    sitetest::put(root + QStringLiteral("/outside/marker.mp4"), secret);
    PyFtpPeer ftp(ftpRoot, QStringLiteral("pub"), QStringLiteral("secret pw"));
    ASSERT_TRUE(ftp.running()) << ftp.errorOutput().toStdString();
    useFtp(ftp.port(), QStringLiteral("http://127.0.0.1:9"));
    // Going up from the top folder stays at the top, so a chain longer than the real depth does no
    // harm. Put before the absolute path of the test folder, it leads from deep inside the page's
    // folder to the marker.
    const QString up = QStringLiteral("../../../../../../../../../..");
    struct Case
    {
        const char *what;
        bool video;
        QString name;
        QString named; // what the refusal says it refused
    } cases[] = {
        {"video ../ chain", true, up + root + QStringLiteral("/outside/marker.mp4"), QStringLiteral("video file name")},
        {"video absolute path", true, root + QStringLiteral("/outside/marker.mp4"), QStringLiteral("video file name")},
        {"template folder ../ chain", false, up + root + QStringLiteral("/outside"), {}},
        {"template folder absolute", false, root + QStringLiteral("/outside"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SKTDocument doc;
        sitetest::fillPage(doc, QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("Welcome"));
        // The two kinds of name live in different places: a table keeps the file name of its
        // background video, a picture keeps the folder it comes from. For the picture, the name
        // "marker", the type "mp4" and the foreign folder together would give the path of the
        // marker file.
        if (c.video) {
            auto table = std::make_shared<SKTTable>();
            table->setVideoBackground(c.name);
            table->setBounds(QRectF(0, 100, 200, 100));
            doc.insertGraphic(table, 0);
        } else {
            auto image = picture(QStringLiteral("marker"), sitetest::pixels(20, 20, Qt::blue), QRectF(0, 0, 50, 50));
            image->setImageType(QStringLiteral("mp4"));
            image->setSelectable(false);
            image->setTemplateName(c.name);
            doc.insertGraphic(image, 0);
        }
        const QString path = site + QStringLiteral("/home.varudid");
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();
        if (!c.video) {
            // Our writer always names the page's own folder; a hand-edited page names another.
            const QString unpacked = root + QStringLiteral("/unpacked");
            // Emptied first, because the case before unpacked into the same folder and its edited
            // files would otherwise be packed again.
            QDir(unpacked).removeRecursively();
            ASSERT_TRUE(PagePackage::unzipDocument(path, unpacked));
            int edited = 0;
            QDirIterator it(unpacked, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                QByteArray text = testsupport::readFile(file);
                // Counted before the replacement, since nothing is left to count after it. If the
                // stored text ever changes its form, the total stays 0 and the test stops, where
                // it would otherwise go on with an unedited page and pass.
                const int before = text.count("templateName:home;");
                text.replace("templateName:home;", "templateName:" + c.name.toUtf8() + ';');
                edited += before;
                sitetest::put(file, text);
            }
            ASSERT_GT(edited, 0) << "the stored rule names the picture's folder";
            // The package is removed before it is packed again, so the one opened below can only
            // be the edited one.
            QFile::remove(path);
            ASSERT_TRUE(PagePackage::packageDocument(unpacked, path));
        }
        openWindow();
        // Both paths are resolved first, as a temporary folder may be reached through a link and
        // the same file would then have two different paths.
        ASSERT_EQ(QFileInfo(window->document()->fileURL()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        // A video name comes back through the reader as written; a picture's
        // folder is always the page's own, whatever the stored rule says.
        bool carried = false;
        for (const auto &g : window->document()->graphics())
            carried = carried || (c.video ? g->videoBackground() : g->templateName()) == c.name;
        // Fixes what each case really tests: the video name has reached the document unchanged,
        // while the foreign folder has already been replaced on reading.
        ASSERT_EQ(carried, c.video);

        for (const char *command : {"publishSinglePageWithImages:", "publishWebsiteWithImages:"}) {
            SCOPED_TRACE(command);
            // The server folder starts empty for each command, so a home.html found later was sent
            // by this one and not by the one before.
            QDir(ftpRoot + QStringLiteral("/www")).removeRecursively();
            QDir().mkpath(ftpRoot + QStringLiteral("/www"));
            Alert::clearRecorded();
            Alert::queueResponse(Alert::FirstButton); // Confirm Upload: Proceed
            trigger(command);
            bool ok = false;
            // The answer of the wait is not checked, because a refused page starts no upload to
            // wait for. The alerts and the server folder decide instead.
            waitForUpload(&ok, 20000);
            const QStringList titles = alertTitles();
            ASSERT_FALSE(titles.isEmpty());
            if (c.video && QByteArray(command) == "publishSinglePageWithImages:") {
                // The page's own names decide what is read: the page is refused and named.
                EXPECT_EQ(titles.last().toStdString(), "Page Not Published") << titles.join(u',').toStdString();
                EXPECT_TRUE(Alert::recorded().last().text.contains(c.named)) << Alert::recorded().last().text.toStdString();
                EXPECT_FALSE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/home.html"))) << "nothing of the page was sent";
            } else {
                // The site publish sends what the page folders hold, never what a page names.
                EXPECT_TRUE(ok) << titles.join(u',').toStdString();
                EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/home.html")));
            }
            EXPECT_EQ(filesHolding(ftpRoot, secret), QStringList()) << "the outside file reached the server";
        }
        EXPECT_EQ(filesHolding(ftpRoot, secret), QStringList()) << "the outside file reached the server";
        // The search covers the whole test folder, not just the server, so a copy made in a
        // working folder and never sent would show as a second entry.
        EXPECT_EQ(filesHolding(root, secret),
                  QStringList(root + QStringLiteral("/outside/marker.mp4")))
            << "the outside file was copied somewhere";
        // The window is closed with each case, so the next one opens the newly written package and
        // not a document still in memory.
        window.reset();
    }
}

// Publish Page of a form page whose file holds an address the settings
// window would refuse says so in one sentence of the user's language, the
// address and the menu's place in it, and sends nothing.
TEST_F(PublishWindowTest, AFormPageWithARefusedAddressIsNotPublishedAndSaysWhyInOneTranslatedSentence)
{
    const QString tables = root + QStringLiteral("/strings");
    // The sentences have two gaps, the first for the address and the second for the place to enter
    // it. That place is filled by a phrase with its own entry, "under %@", so both have to be
    // translated for the sentence to be German throughout.
    ASSERT_TRUE(testsupport::writeFile(tables + QStringLiteral("/Localizable.de.json"), R"({
        "Form Not Published": "Formular nicht veröffentlicht",
        "The response email \"%@\" is not one e-mail address, so no form handler is written. Please enter a single address %@.":
            "Die Antwortadresse „%@“ ist nicht eine einzige Adresse; es wird kein Formularskript geschrieben. Bitte eine Adresse %@ eingeben.",
        "The copy email \"%@\" is not one e-mail address, so no form handler is written. Please enter a single address %@.":
            "Die Kopieadresse „%@“ ist nicht eine einzige Adresse; es wird kein Formularskript geschrieben. Bitte eine Adresse %@ eingeben.",
        "under %@": "unter %@"})"));
    StringTables::setTablesPath(tables);
    StringTables::setLanguages({QStringLiteral("de")});
    SKTDocument form;
    sitetest::fillPage(form, QStringLiteral("contact"), QStringLiteral("Contact"), QStringLiteral("Write to us"));
    // This extension is what makes the page a form page; the check after opening confirms that it
    // came through saving and loading.
    form.setPageFileExtension(QString(FormPage::kPageFileExtension));
    QString error;
    ASSERT_TRUE(PageFileSave(form).saveThisPage(site + QStringLiteral("/contact.") + PagePackage::kFormsDocumentExtension, false, &error))
        << error.toStdString();
    openWindow();
    ZibNSButton *contact = nullptr;
    // The tile is found by its name without the extension, as forms are saved under one of their
    // own. With no such tile the pointer stays null and the test stops before using it.
    for (ZibNSButton *t : window->pageTiles())
        if (QFileInfo(t->pageName()).completeBaseName() == QLatin1String("contact"))
            contact = t;
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(window->launchSelected(contact));
    SKTDocument &d = *window->document();
    ASSERT_TRUE(d.isFormPage());
    const QString two = QStringLiteral("a@example.test b@example.test");
    struct Case { QString response, copy, sentence; };
    // The first case has the wrong text as the response address. In the second that address is
    // right, so the check gets as far as the copy address, and each case expects the opening words
    // of its own sentence.
    for (const Case &c : {Case{two, QString(), QStringLiteral("Die Antwortadresse „%1“")},
                          Case{QStringLiteral("owner@example.test"), two, QStringLiteral("Die Kopieadresse „%1“")}}) {
        d.setSiteFeedbackEmail(c.response);
        d.setSiteCCFeedbackEmail(c.copy);
        Alert::clearRecorded();
        Alert::queueResponse(Alert::SecondButton); // Cancel
        trigger("publishSinglePageWithImages:");
        // The whole list is compared: the refusal is the only alert, so the user is not asked to
        // confirm an upload that will not take place.
        ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("Formular nicht veröffentlicht")});
        const QString text = Alert::recorded().first().text;
        // The pattern is tied to both ends of the text, so nothing may stand before or after the
        // one sentence. The first group takes the opening words with the address, the second the
        // menu's place after "unter".
        static const QRegularExpression sentence(
            QStringLiteral("^(.+) ist nicht eine einzige Adresse; es wird kein Formularskript geschrieben\\. "
                           "Bitte eine Adresse unter (.+) eingeben\\.$"));
        const QRegularExpressionMatch m = sentence.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_EQ(m.captured(1), c.sentence.arg(two));
        EXPECT_FALSE(m.captured(2).isEmpty());
        EXPECT_TRUE(commands()->uploadItems().isEmpty());
    }
    // Tables and language are set for the whole program and outlast the window, so they are put
    // back for the tests that follow.
    StringTables::setTablesPath(QString());
    StringTables::setLanguages({});
}
