// Chronalia's photo collection built into a real site through the scan,
// its summary and the Add Photo Settings window: day pages that reopen with
// their title bar, photos and captions, a second run appended below, and an
// index page with one summary and one sitemap of every page.
#include "SiteWindowTestSupport.h"

#include "app/MediaRunner.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Bundle.h"
#include "window/SKTWindowController_runState.h"
#include "window/dialogs/AddPhotoSettingsWindowController.h"
#include "window/dialogs/ProgressWindow.h"

#include <QCheckBox>
#include <QImage>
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
        ASSERT_TRUE(doc.saveThisPage(blank, false, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        if (AddPhotoSettingsWindowController *w = AddPhotoSettingsWindowController::shared())
            w->hide();
        Bundle::setResourcePath(m_resources);
        SiteWindowTest::TearDown();
    }

    static void photo(const QString &path, QSize size, const QDateTime &when)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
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
