// The road of "Tessel Photo": a new site from the welcome window becomes
// the gallery's folder; the settings window takes a title and 10 photos a
// page; a folder of 23 photos (names with a space, "#" and "é") is chosen,
// the summary answered "Next", and photo1.html to photo3.html are written
// and the first handed to the browser. One Chromium start (the libraries
// served by a loopback stand-in of their hosts) loads every picture of the
// three pages, and a click on a thumbnail opens the viewer.
#include "RoadTest.h"
#include "ChromiumPages.h"
#include "UrlRecorder.h"
#include "ZibBuildPaths.h"

#include "window/media/PhotoCatalogSettingsWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QSet>

using namespace e2e;

namespace {

QString repoPath(const QString &relative)
{
    return QDir(QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/..")).absoluteFilePath(relative);
}

QStringList galleryStrings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

// 23 small JPEGs, each its own colour, oldest first by name order.
QStringList writePhotos(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < 23; ++i) {
        const QString name = QStringLiteral("Café #%1 day %2.jpg").arg(i + 1).arg(QChar(u'a' + i % 3));
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 15, 200, 220));
        const QString path = folder + u'/' + name;
        if (!image.save(path, "JPG"))
            return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)
            || !f.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000 + i * 60), QFileDevice::FileModificationTime))
            return {};
        names << name;
    }
    return names;
}

} // namespace

using GalleryRoad = RoadTest;

TEST_F(GalleryRoad, AFolderOfPhotosBecomesThreePagesWithAViewer)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    Road road(QStringLiteral("gallery"));
    const QString photos = root + QStringLiteral("/My photos #2/été");
    const QStringList names = writePhotos(photos);
    ASSERT_EQ(names.size(), 23);
    testsupport::UrlRecorder browser;

    // Welcome window > New asks for the gallery's folder at once: the new
    // folder becomes the gallery's output, shown in the settings window.
    WelcomeWindowController *welcome = startApplication(QStringLiteral("Tessel Photo"));
    road.shot(welcome, QStringLiteral("welcome"));
    const QString out = root + QStringLiteral("/Summer gallery");
    FilePanel::queueAnswer(out);
    Road::click(welcome->addNewWebsiteButton());
    PhotoCatalogSettingsWindowController *settings = nullptr;
    ASSERT_TRUE(Road::waitFor([&] {
        settings = PhotoCatalogSettingsWindowController::shared();
        return settings && settings->isVisible();
    }, 10000)) << "the gallery settings window; alerts: " << alertTitles().join(u';').toStdString();
    EXPECT_EQ(settings->openWebsiteFolderPath, out);
    EXPECT_TRUE(QFileInfo(out).isDir());

    Road::type(settings->photoCatalogTitleTextField, QStringLiteral("Summer <by the sea>"));
    QString why;
    ASSERT_TRUE(testsupport::chooseComboItem(settings->numPerPagePopupButton, QStringLiteral("10"), &why)) << why.toStdString();
    if (!settings->filenameCheckbox->isChecked())
        Road::click(settings->filenameCheckbox, QPoint(8, settings->filenameCheckbox->height() / 2));
    ASSERT_TRUE(settings->filenameCheckbox->isChecked());
    road.shot(settings, QStringLiteral("gallery-settings"));

    // The folder of photos; the summary's "Next" (the first button) writes
    // the pages and "Done!" offers the first to the browser.
    Alert::clearRecorded();
    FilePanel::queueAnswer(photos);
    Road::click(settings->selectFolderButton);
    ASSERT_TRUE(Road::waitFor([] { return alertTitles().contains(QStringLiteral("Done!")); }, 30000))
        << "the \"Done!\" alert; alerts: " << alertTitles().join(u';').toStdString();
    road.shotAll(QStringLiteral("done"));
    const QList<Alert::Record> alerts = Alert::recorded();
    ASSERT_EQ(alertTitles(), (QStringList{QStringLiteral("Summary"), QStringLiteral("Done!")}));
    EXPECT_EQ(alerts.at(0).buttons.value(0), QStringLiteral("Next"));
    EXPECT_TRUE(alerts.at(0).text.contains(QStringLiteral("23"))) << alerts.at(0).text.toStdString();
    const QString first = out + QStringLiteral("/photo1.html");
    EXPECT_TRUE(alerts.at(1).text.contains(first)) << alerts.at(1).text.toStdString();
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls.first(), QUrl::fromLocalFile(first));
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("photo1.html"), QStringLiteral("photo2.html"), QStringLiteral("photo3.html")}));

    // One browser for the three pages, the libraries' hosts mapped to a
    // loopback stand-in: every thumbnail decodes; on the first page a click
    // on the second thumbnail opens the viewer on that photo.
    const QString libs = root + QStringLiteral("/libs");
    QDir().mkpath(libs);
    ASSERT_TRUE(QFile::copy(repoPath(QStringLiteral("node_modules/jquery-1.11.1/dist/jquery.min.js")),
                            libs + QStringLiteral("/jquery-1.11.1.min.js")));
    for (const QString &name : {QStringLiteral("bootstrap.min.css"), QStringLiteral("bootstrap.min.js")})
        ASSERT_TRUE(QFile::copy(Bundle::pathForResource(name), libs + u'/' + name)) << name.toStdString();
    publishpeer::ScriptPeer cdn(testsupport::systemPython(),
                                {QStringLiteral(ZIB_TEST_PEERS) + QStringLiteral("/cdn_peer.py"), libs});
    ASSERT_TRUE(cdn.running()) << cdn.errorOutput().toStdString();
    const QString rules = QStringLiteral("MAP code.jquery.com 127.0.0.1:%1, MAP maxcdn.bootstrapcdn.com 127.0.0.1:%1, "
                                         "MAP * ~NOTFOUND")
                              .arg(cdn.port());
    const QString allDecoded = QStringLiteral(
        "window.jQuery && document.querySelectorAll('li img').length > 0 && [].every.call(document.querySelectorAll('li img'),"
        " function (i) { return i.complete && i.naturalWidth === 48; })");
    QList<testsupport::ChromiumPage> pages;
    for (int p = 1; p <= 3; ++p) {
        testsupport::ChromiumPage page(out + QStringLiteral("/photo%1.html").arg(p), 1280, 900);
        QJsonArray steps{QJsonObject{{QStringLiteral("waitFor"), allDecoded}, {QStringLiteral("list"), QStringLiteral("li img")},
                                     {QStringLiteral("shown"), QJsonArray{QStringLiteral("#myModal img")}}}};
        if (p == 1)
            steps.append(QJsonObject{{QStringLiteral("click"), QStringLiteral("ul.row li:nth-child(2) img")},
                                     {QStringLiteral("waitVisible"), QStringLiteral("#myModal img")},
                                     {QStringLiteral("src"), QStringLiteral("#myModal img")},
                                     {QStringLiteral("shown"), QJsonArray{QStringLiteral("#myModal img"), QStringLiteral("#myModal .next")}}});
        page.steps = steps;
        pages << page;
    }
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium(pages, &why, rules);
    ASSERT_EQ(loaded.size(), 3) << why.toStdString();
    QStringList shownPhotos;
    const QList<int> perPage = {10, 10, 3};
    for (int p = 0; p < 3; ++p) {
        const testsupport::ChromiumPageResult &r = loaded.at(p);
        EXPECT_TRUE(r.loaded) << p;
        QStringList failures;
        for (const QString &e : r.errors)
            if (!e.startsWith(QStringLiteral("console.")))
                failures << e;
        EXPECT_TRUE(failures.isEmpty()) << "page " << p + 1 << ": " << failures.join(u'\n').toStdString();
        ASSERT_GE(r.steps.size(), 1) << p;
        const QJsonObject decoded = r.steps.at(0).toObject();
        EXPECT_TRUE(decoded.value(QStringLiteral("waited")).toBool()) << "page " << p + 1 << " pictures decoded";
        EXPECT_FALSE(decoded.value(QStringLiteral("shown")).toObject().value(QStringLiteral("#myModal img")).toBool());
        const QStringList srcs = galleryStrings(decoded.value(QStringLiteral("list")));
        EXPECT_EQ(srcs.size(), perPage.at(p)) << p;
        for (const QString &src : srcs)
            shownPhotos << QUrl(src).toLocalFile();
    }
    QStringList expected;
    for (const QString &n : names)
        expected << photos + u'/' + n;
    EXPECT_EQ(shownPhotos, expected);

    ASSERT_EQ(loaded.at(0).steps.size(), 2);
    const QJsonObject viewer = loaded.at(0).steps.at(1).toObject();
    EXPECT_TRUE(viewer.value(QStringLiteral("clicked")).toBool());
    EXPECT_TRUE(viewer.value(QStringLiteral("waited")).toBool()) << "the viewer";
    EXPECT_EQ(QUrl(viewer.value(QStringLiteral("src")).toString()).toLocalFile(), expected.value(1));
    const QJsonObject shown = viewer.value(QStringLiteral("shown")).toObject();
    EXPECT_TRUE(shown.value(QStringLiteral("#myModal img")).toBool());
    EXPECT_TRUE(shown.value(QStringLiteral("#myModal .next")).toBool());
}
