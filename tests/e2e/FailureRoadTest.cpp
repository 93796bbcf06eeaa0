// The failure road: the FTP server goes away half-way through a publish.
// The user sees the failure alert and the connection log, never the
// success panel; once the server is back, publishing again completes the
// server's copy of the site.
#include "RoadTest.h"

#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/site/ShareWindowController.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>

using namespace e2e;

namespace {

// A picture that does not shrink when packed, so uploads take their time.
QImage noise(int w, int h, quint32 start)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(start);
    for (int y = 0; y < h; ++y)
        rng.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), w);
    return image;
}

} // namespace

using FailureRoad = RoadTest;

TEST_F(FailureRoad, AServerStoppedHalfWayIsAFailureAndTheNextPublishCompletesTheSite)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    Road road(QStringLiteral("failure"));
    SKTWindowController *w = makeSite(road, QStringLiteral("HTML Zib Pro"), QStringLiteral("Harbour Bakery"));
    ASSERT_NE(w, nullptr);

    // Two more pages, each with a large picture dropped from the file manager.
    for (int i = 0; i < 2; ++i) {
        const int pages = int(w->pageTiles().size());
        choose(w, QStringLiteral("File"), QStringLiteral("New Blank Page"));
        ASSERT_TRUE(Road::waitFor([&] { return int(w->pageTiles().size()) == pages + 1; }))
            << alertTitles().join(u';').toStdString();
        const QString png = root + QStringLiteral("/Pictures/photo%1.png").arg(i);
        QDir().mkpath(QFileInfo(png).path());
        ASSERT_TRUE(noise(400, 300, 7 + i).save(png));
        ASSERT_TRUE(dropFiles(w->graphicView(), {png}, QPoint(200, 200)));
    }
    road.shot(w, QStringLiteral("three-pages"));

    const QString ftpRoot = root + QStringLiteral("/ftproot");
    QDir().mkpath(ftpRoot + QStringLiteral("/www"));
    // Slow enough that the run is still going when the server stops.
    auto ftp = std::make_unique<publishpeer::PyFtpPeer>(ftpRoot, QStringLiteral("baker"), QStringLiteral("crust"),
                                                        QStringList{QStringLiteral("--throttle"), QStringLiteral("60000")});
    ASSERT_TRUE(ftp->running()) << ftp->errorOutput().toStdString();
    const int port = ftp->port();
    Server server;
    server.port = port;
    server.user = QStringLiteral("baker");
    server.password = QStringLiteral("crust");
    server.remotePath = QStringLiteral("www");
    server.baseUrl = QStringLiteral("http://127.0.0.1:9/www");
    enterPublishingSettings(road, w, server);

    Alert::clearRecorded();
    bool ended = false, published = true;
    const auto watch = QObject::connect(w->publishCommands(), &PublishCommands::uploadEnded, [&](bool ok) {
        ended = true;
        published = ok;
    });
    choose(w, QStringLiteral("Publish"), QStringLiteral("Publish Website"));
    ASSERT_TRUE(w->publishCommands()->isUploading());
    // Half-way: once the first file is on the server.
    ASSERT_TRUE(Road::waitFor([&] { return !filesBelow(ftpRoot + QStringLiteral("/www")).isEmpty(); }, 60000));
    road.shotAll(QStringLiteral("uploading"));
    ftp->stop();
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 180000));
    QObject::disconnect(watch);
    road.shotAll(QStringLiteral("failed"));
    EXPECT_FALSE(published);
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Uhoh!  We have a problem"))) << alertTitles().join(u';').toStdString();
    ConnectionLogWindowController *log = w->publishCommands()->connectionLogWindow();
    ASSERT_NE(log, nullptr) << "no connection log shown";
    EXPECT_TRUE(log->isVisible());
    EXPECT_FALSE(log->textView()->toPlainText().isEmpty());
    EXPECT_FALSE(log->textView()->toPlainText().contains(server.password));
    if (ShareWindowController *share = w->publishCommands()->shareWindow()) {
        EXPECT_FALSE(share->labelTextField()->text().contains(QStringLiteral("Successfully published!")));
    }
    log->close();

    // The server is back on its port: publishing again completes the site.
    ftp.reset();
    publishpeer::PyFtpPeer again(ftpRoot, QStringLiteral("baker"), QStringLiteral("crust"),
                                 {QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(again.running()) << again.errorOutput().toStdString();
    Alert::clearRecorded();
    ASSERT_TRUE(publish(w, QStringLiteral("Publish Website"), &published, 180000));
    road.shotAll(QStringLiteral("published"));
    EXPECT_TRUE(published) << alertTitles().join(u';').toStdString();
    const QString www = ftpRoot + QStringLiteral("/www");
    const QStringList served = filesBelow(www);
    for (const QString &page : w->pageTiles().isEmpty() ? QStringList() : tileNames(w)) {
        const QString html = QFileInfo(page).completeBaseName() + QStringLiteral(".html");
        EXPECT_TRUE(served.contains(html)) << html.toStdString() << " in " << served.join(u',').toStdString();
    }
    // Every picture the pages name is there, whole.
    for (const QString &file : served) {
        if (!file.endsWith(QLatin1String(".html")))
            continue;
        const QString text = QString::fromUtf8(testsupport::readFile(www + u'/' + file));
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("src=\"?([^\" >]+\\.(?:png|PNG|jpg|jpeg|gif))")).globalMatch(text);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            if (name.startsWith(QLatin1String("http")))
                continue;
            const QImage loaded(www + u'/' + name);
            EXPECT_FALSE(loaded.isNull()) << file.toStdString() << " names " << name.toStdString();
        }
    }
}
