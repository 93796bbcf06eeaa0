// Chronalia's photo collection built into a real site through the scan,
// its summary and the Add Photo Settings window: day pages that reopen with
// their title bar, photos and captions, a second run appended below, and an
// index page with one summary and one sitemap of every page.
#include "canvas/SKTGraphicView.h"
#include "SiteWindowTestSupport.h"
#include "ChromiumPages.h"
#include "MadePhoto.h"

#include "app/MediaRunner.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "window/DocumentWindows.h"
#include "window/SKTWindowController_runState.h"
#include "window/media/AddPhotoSettingsWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/site/WebPreviewWindowController.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>

using sitewindowtest::SiteWindowTest;

namespace {

class PhotoCollectionTest : public SiteWindowTest
{
protected:
    void SetUp() override
    {
        SiteWindowTest::SetUp();
        m_resources = Bundle::resourcePath();
        EditionSettings &e = EditionSettings::shared();
        e.photoGalleryEdition = true;
        e.videoGalleryEdition = false;
        e.fileCatalogEdition = false;
        e.simplifiedGalleryEdition = false;
        e.defaultImageWidth = 200;
        // The edition's blank page.
        Bundle::setResourcePath(root + QStringLiteral("/res"));
        const QString blank = root + QStringLiteral("/res/templates/blank/Blank.varudid");
        QDir().mkpath(QFileInfo(blank).absolutePath());
        SKTDocument doc;
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(blank, false, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        if (AddPhotoSettingsWindowController *w = AddPhotoSettingsWindowController::shared())
            w->hide();
        Bundle::setResourcePath(m_resources);
        SiteWindowTest::TearDown();
    }

    // `image` written to `path` in the type its suffix names, dated `when`.
    static void photoFile(const QString &path, const QImage &image, const QDateTime &when, int quality = -1)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path, nullptr, quality));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    static void photo(const QString &path, QSize size, const QDateTime &when)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        photoFile(path, image, when);
    }

    // Scan, "Next", the add button: one whole run.
    void run(SKTWindowController *w, const QString &folder, bool timestampOnly = false)
    {
        QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
        Alert::queueResponse(Alert::FirstButton);  // Summary: Next
        Alert::queueResponse(Alert::SecondButton); // Photos Added: Not right now
        MediaRunner::shared().startScan(folder, nullptr, w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= 1; }, testsupport::scaledMs(20000))) << "waited for: ended.size() >= 1";
        AddPhotoSettingsWindowController *settings = AddPhotoSettingsWindowController::shared();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(settings->isVisible());
        settings->thumbnailCheckbox->setChecked(!timestampOnly);
        settings->timestampCheckbox->setChecked(true);
        settings->filepathCheckbox->setChecked(!timestampOnly);
        QTest::mouseClick(settings->addButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= 2; }, testsupport::scaledMs(60000))) << "waited for: ended.size() >= 2";
        EXPECT_EQ(w->windowOpacity(), 1.0);
    }

    QList<SKTGraphicPtr> graphicsOf(SKTWindowController *w, const QString &page)
    {
        QString error;
        EXPECT_TRUE(w->openPage(site + u'/' + page, &error)) << error.toStdString();
        return w->document()->graphics();
    }

    QString m_resources;
};

QString textOf(const SKTGraphicPtr &g)
{
    auto t = std::dynamic_pointer_cast<SKTText>(g);
    return t ? t->textString() : QString();
}

} // namespace

TEST_F(PhotoCollectionTest, DayPagesIndexAndASecondRunBelow)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("alpha", "Alpha");
    settle();
    const QString photos = root + QStringLiteral("/photos");
    const QDateTime d1(QDate(2021, 3, 4), QTime(9, 0)), d2(QDate(2021, 3, 5), QTime(9, 0)), d3(QDate(2021, 4, 1), QTime(9, 0));
    photo(photos + QStringLiteral("/a big.jpg"), {4000, 3000}, d1);
    photo(photos + QStringLiteral("/b.png"), {100, 50}, d1.addSecs(60));
    photo(photos + QStringLiteral("/sub/c.png"), {300, 300}, d2);
    photo(photos + QStringLiteral("/d.jpg"), {50, 50}, d3);

    SKTWindowController *w = openWindow();
    run(w, photos);
    for (const char *day : {"20210304.varudid", "20210305.varudid", "20210401.varudid", "index.varudid"})
        EXPECT_TRUE(QFileInfo::exists(site + u'/' + QLatin1String(day))) << day;

    {
        QStringList titles;
        for (const Alert::Record &r : Alert::recorded())
            titles << r.title + QStringLiteral(": ") + r.text;
        EXPECT_EQ(titles.size(), 2) << titles.join(u'\n').toStdString();
    }
    const QList<SKTGraphicPtr> first = graphicsOf(w, QStringLiteral("20210304.varudid"));
    ASSERT_EQ(first.size(), 5) << "title, two photos, two captions";
    SKTGraphicPtr title, big, small;
    QList<SKTGraphicPtr> captions;
    for (const SKTGraphicPtr &g : first) {
        if (std::dynamic_pointer_cast<SKTImage>(g))
            (g->bounds().width() == 200 ? big : small) = g;
        else if (g->bounds().y() == 0)
            title = g;
        else
            captions << g;
    }
    ASSERT_TRUE(title && big && small);
    EXPECT_EQ(title->bounds(), QRectF(0, 0, 1100, 100));
    EXPECT_EQ(title->link(), QStringLiteral("index.html"));
    EXPECT_EQ(big->bounds(), QRectF(100, 110, 200, 150));
    EXPECT_EQ(small->bounds(), QRectF(100, 110 + 150 + 60, 100, 50));
    ASSERT_EQ(captions.size(), 2);
    std::sort(captions.begin(), captions.end(), [](auto &a, auto &b) { return a->bounds().y() < b->bounds().y(); });
    EXPECT_EQ(captions[0]->bounds(), QRectF(100, 260, 800, 50));
    EXPECT_TRUE(textOf(captions[0]).endsWith(u'\n' + photos + QStringLiteral("/a big.jpg"))) << textOf(captions[0]).toStdString();

    // A second run over the second day, time stamp only: below what is there.
    const QList<SKTGraphicPtr> before = graphicsOf(w, QStringLiteral("20210305.varudid"));
    double bottom = 0;
    for (const SKTGraphicPtr &g : before)
        bottom = std::max(bottom, g->bounds().bottom());
    const QString more = root + QStringLiteral("/more");
    photo(more + QStringLiteral("/e.png"), {20, 20}, d2.addSecs(3600));
    run(w, more, true);
    const QList<SKTGraphicPtr> after = graphicsOf(w, QStringLiteral("20210305.varudid"));
    ASSERT_EQ(after.size(), before.size() + 1) << "a caption only";
    SKTGraphicPtr added;
    for (const SKTGraphicPtr &g : after)
        if (g->bounds().y() > bottom)
            added = g;
    ASSERT_TRUE(added) << [&] {
        std::string out = "bottom " + std::to_string(bottom);
        for (const SKTGraphicPtr &g : after)
            out += " | " + std::to_string(g->bounds().y()) + "+" + std::to_string(g->bounds().height()) + " "
                   + textOf(g).toStdString();
        return out;
    }();
    // Ten below the lowest object, then the photo's height even though
    // only its caption is placed.
    EXPECT_EQ(added->bounds().y(), std::floor(bottom) + 10 + 20);
    EXPECT_TRUE(textOf(added).endsWith(u'\n')) << "date and an empty line";
    EXPECT_FALSE(textOf(added).trimmed().isEmpty());

    // The index: one summary and one sitemap, of every page.
    const QList<SKTGraphicPtr> index = graphicsOf(w, QStringLiteral("index.varudid"));
    int summaries = 0, tables = 0;
    for (const SKTGraphicPtr &g : index) {
        summaries += textOf(g) == QLatin1String("Summary");
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g)) {
            ++tables;
            EXPECT_GE(t->cellHelperArray().size(), 5) << "alpha, three days and the index";
        }
    }
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(tables, 1);
    // The canvas shows every box's text, as the published page does.
    if (qEnvironmentVariableIsSet("ZIB_SHOTS"))
        w->graphicView()->grab().save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/collection-index.png"));
    for (const SKTGraphicPtr &g : index) {
        if (auto text = std::dynamic_pointer_cast<SKTText>(g)) {
            EXPECT_FALSE(text->textOverflows()) << "the index's \"" << text->textString().toStdString()
                                                << "\" is cut off on the canvas";
        }
    }
    // Every tile of the sitemap has a title, the index's own included.
    for (const SKTGraphicPtr &g : index)
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g)) {
            QStringList titles;
            for (const auto &cell : t->cellHelperArray())
                titles << cell->text();
            EXPECT_TRUE(titles.contains(QStringLiteral("Summary"))) << titles.join(u'|').toStdString();
            EXPECT_FALSE(titles.contains(QString())) << titles.join(u'|').toStdString();
        }
    EXPECT_FALSE(w->document()->metaDescription().isNull());
    // A day page names its day for search engines, not "(null)".
    graphicsOf(w, QStringLiteral("20210304.varudid"));
    EXPECT_TRUE(w->document()->metaDescription().contains(QStringLiteral("2021"))) << w->document()->metaDescription().toStdString();
    EXPECT_FALSE(w->document()->metaKeywords().isNull());
}

// Five camera photos of five days: the day pages keep each photo's own
// bytes (through a save after reopening too), so they weigh about what the
// photos weigh; the previewed page shows each photo from a picture of about
// its drawn size, and a click opens the original in a dialog, with no host
// of the internet reachable.
TEST_F(PhotoCollectionTest, CameraPhotosKeepTheirBytesAndEnlargeOnAClick)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    ZIB_REQUIRE_PROGRAM("chromium");
    savedPackage("alpha", "Alpha");
    settle();
    const QString photos = root + QStringLiteral("/photos");
    QStringList days;
    QList<QByteArray> photoBytes;
    qint64 photoTotal = 0;
    for (int i = 0; i < 5; ++i) {
        const QDateTime when(QDate(2022, 5, 1 + i), QTime(10, 0));
        const QString path = photos + QStringLiteral("/IMG_%1.jpg").arg(100 + i);
        // Camera-like: the sensor's grain makes the JPEG as large as a
        // camera's, so any re-encoding shows in the bytes.
        photoFile(path, madePhoto({4000, 3000}, 7 + i, true), when, 95);
        photoBytes << testsupport::readFile(path);
        photoTotal += photoBytes.last().size();
        days << when.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".varudid");
    }
    ASSERT_GT(photoTotal, 5 * 1500 * 1000) << "photos as large as a camera's";

    // The library copies a preview puts beside its page.
    for (const char *library : {"jquery-2.2.2.min.js", "bootstrap.min.js", "bootstrap.min.css"})
        ASSERT_TRUE(QFile::copy(m_resources + u'/' + QLatin1String(library), root + QStringLiteral("/res/") + QLatin1String(library)));
    SKTWindowController *w = openWindow();
    run(w, photos);

    // The first day reopened, previewed as the menu item does it, and saved
    // again: the original is still the camera's file, in the preview and
    // in the page.
    QString error;
    ASSERT_TRUE(w->openPage(site + u'/' + days.first(), &error)) << error.toStdString();
    SKTDocument *doc = w->document();
    std::shared_ptr<SKTImage> image;
    for (const SKTGraphicPtr &g : doc->graphics())
        if (auto i = std::dynamic_pointer_cast<SKTImage>(g))
            image = i;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bounds().size(), QSizeF(200, 150));
    const QString originalName = image->imageName() + QStringLiteral("o.JPG");
    QAction *preview = w->actionForSelector(QStringLiteral("showWebPreview:"));
    ASSERT_NE(preview, nullptr);
    preview->trigger();
    ASSERT_TRUE(DocumentWindowSlots::of(*doc).webPreviewWindowController());
    const QString previewed = DocumentWindowSlots::of(*doc).webPreviewWindowController()->webURLString();
    ASSERT_TRUE(QFileInfo::exists(previewed)) << previewed.toStdString();
    DocumentWindowSlots::of(*doc).webPreviewWindowController()->close();
    const QString previewedOriginal = QFileInfo(previewed).absolutePath() + u'/' + doc->pageName() + u'/' + originalName;
    EXPECT_TRUE(testsupport::readFile(previewedOriginal) == photoBytes.first()) << previewedOriginal.toStdString();
    // The folder export, as the menu item makes it.
    const QString exported = root + QStringLiteral("/exported");
    QDir().mkpath(exported);
    FilePanel::queueAnswer(exported);
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    QAction *exportItem = w->actionForSelector(QStringLiteral("exportFileTo:"));
    ASSERT_NE(exportItem, nullptr);
    exportItem->trigger();
    const QString exportedOriginal = exported + u'/' + doc->pageName() + u'/' + originalName;
    EXPECT_TRUE(testsupport::readFile(exportedOriginal) == photoBytes.first()) << exportedOriginal.toStdString();
    doc->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(PageFileSave(*doc).askPageToSaveItself());
    const QString original = QDir(doc->tempSavePathLocal()).filePath(doc->pageName() + u'/' + originalName);
    EXPECT_TRUE(testsupport::readFile(original) == photoBytes.first()) << original.toStdString();

    qint64 pagesTotal = 0;
    for (const QString &day : days)
        pagesTotal += QFileInfo(site + u'/' + day).size();
    EXPECT_LE(pagesTotal, photoTotal + photoTotal / 10) << "day pages " << pagesTotal << " for photos " << photoTotal;

    // Every picture the first view loaded, with its pixels and the pixels
    // it is shown at (0 when no element shows it).
    const QString loadedPictures = QStringLiteral(
        "JSON.stringify([].filter.call(document.images, function (i) { return i.naturalWidth > 0; }).map(function (i) {"
        "  var r = i.getBoundingClientRect(); return [i.currentSrc, i.naturalWidth * i.naturalHeight, r.width * r.height]; }))");
    const QString allLoaded =
        QStringLiteral("[].every.call(document.images, function (i) { return i.complete || i.offsetParent === null; })");
    testsupport::ChromiumPage page(previewed, 1280, 800);
    page.steps = QJsonArray{
        QJsonObject{{"waitFor", allLoaded}, {"value", loadedPictures}},
        QJsonObject{{"click", "a[data-toggle=modal] img"},
                    {"waitFor", "document.querySelector('.modal.in img') && document.querySelector('.modal.in img').complete "
                                "&& document.querySelector('.modal.in img').naturalWidth > 0"},
                    {"value", "JSON.stringify((function (i) { var r = i.getBoundingClientRect();"
                              " return [i.naturalWidth, i.naturalHeight, r.width, r.height]; })"
                              "(document.querySelector('.modal.in img')))"}},
    };
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium({page}, &why);
    ASSERT_EQ(loaded.size(), 1) << why.toStdString();
    // The page's own files and scripts all load; only the web font's public
    // host is out of reach.
    for (const QString &error : loaded.first().errors)
        if (!error.contains(QLatin1String("fonts.googleapis.com")))
            ADD_FAILURE() << error.toStdString();
    const QJsonArray steps = loaded.first().steps;
    ASSERT_EQ(steps.size(), 2);
    ASSERT_TRUE(steps.at(0).toObject().value("waited").toBool());
    const QJsonArray pictures = QJsonDocument::fromJson(steps.at(0).toObject().value("value").toString().toUtf8()).array();
    ASSERT_FALSE(pictures.isEmpty()) << "the photo is shown";
    for (const QJsonValue &v : pictures) {
        const QJsonArray p = v.toArray();
        EXPECT_GT(p.at(2).toDouble(), 0) << p.at(0).toString().toStdString() << " loaded but not shown";
        EXPECT_LE(p.at(1).toDouble(), 4 * p.at(2).toDouble())
            << p.at(0).toString().toStdString() << ": " << p.at(1).toDouble() << " pixels shown at " << p.at(2).toDouble();
    }
    const QJsonObject opened = steps.at(1).toObject();
    EXPECT_TRUE(opened.value("clicked").toBool());
    ASSERT_TRUE(opened.value("waited").toBool()) << "the dialog with the photo opened";
    const QJsonArray enlarged = QJsonDocument::fromJson(opened.value("value").toString().toUtf8()).array();
    ASSERT_EQ(enlarged.size(), 4);
    EXPECT_EQ(enlarged.at(0).toInt(), 4000) << "the original in the dialog";
    EXPECT_EQ(enlarged.at(1).toInt(), 3000);
    EXPECT_GT(enlarged.at(2).toDouble(), 400) << "shown larger than on the page";
}

// While the builder runs the window is transparent and its canvas draws no
// graphics; Cancel ends the run with both restored and no summary alert.
TEST_F(PhotoCollectionTest, RunPausesTheCanvasAndCancelRestoresIt)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("alpha", "Alpha");
    settle();
    const QString photos = root + QStringLiteral("/photos");
    const QDateTime day(QDate(2021, 3, 4), QTime(9, 0));
    for (int i = 0; i < 30; ++i)
        photo(photos + QStringLiteral("/p%1.png").arg(i), {40, 30}, day.addSecs(i));

    SKTWindowController *w = openWindow();
    EXPECT_FALSE(windowrun::getPauseDrawGraphicsFlag(*w));
    QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
    Alert::queueResponse(Alert::FirstButton); // Summary: Next
    MediaRunner::shared().startScan(photos, nullptr, w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= 1; }, testsupport::scaledMs(20000)))
        << "waited for: the scan to end";
    AddPhotoSettingsWindowController *settings = AddPhotoSettingsWindowController::shared();
    ASSERT_NE(settings, nullptr);
    const qsizetype alertsBefore = Alert::recorded().size();
    QTest::mouseClick(settings->addButton, Qt::LeftButton);
    // The first photo steps on the next turn: the run has begun.
    EXPECT_TRUE(windowrun::getPauseDrawGraphicsFlag(*w));
    EXPECT_EQ(w->windowOpacity(), 0.0);
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    ASSERT_NE(progress, nullptr);
    auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= 2; }, testsupport::scaledMs(20000)))
        << "waited for: the cancelled run to end";
    EXPECT_FALSE(windowrun::getPauseDrawGraphicsFlag(*w));
    EXPECT_EQ(w->windowOpacity(), 1.0);
    for (qsizetype i = alertsBefore; i < Alert::recorded().size(); ++i)
        EXPECT_NE(Alert::recorded().at(i).title, QStringLiteral("Photos Added To Collection"));
}

TEST(WindowRunState, ResidentMemoryIsReported)
{
    const qint64 bytes = windowrun::getMemoryUsedInBytes();
    EXPECT_GT(bytes, 1024 * 1024) << "a Qt process holds more than 1 MiB";
    const qint64 mib = windowrun::getMemoryUsedInMegaBytes();
    EXPECT_NEAR(double(mib), double(bytes) / 1048576.0, 16.0) << "the same figure in whole MiB";
}
