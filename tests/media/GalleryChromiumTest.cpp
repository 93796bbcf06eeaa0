// Generated gallery pages in headless Chromium, the libraries served by a
// loopback stand-in of their hosts: hostile names stay text, every picture
// decodes, every video source is a file, and the viewer pages through.
#include <gtest/gtest.h>

#include "../publish/PublishPeers.h"
#include "TestSupport.h"
#include "ZibBuildPaths.h"

#include "media/GalleryGenerator.h"
#include "media/MediaScan.h"
#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// QImage::save doesn't create missing folders, so the parent path is made first. The format is
// passed explicitly, so the encoding doesn't depend on the suffix of the odd file names.
bool picture(const QString &path, QColor colour, const char *format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

// A value that is absent or not an array gives an empty list, and an element that is not a string
// becomes an empty string.
QStringList strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

} // namespace

TEST(GalleryInChromium, HostileNamesLoadAndTheViewerPages)
{
    QTemporaryDir temp;
    // In a URL, # starts a fragment, ? a query and % an escape, so a path written into a page
    // without encoding would be cut short or misread.
    const QString media = temp.path() + QStringLiteral("/my media #1?/é 50%");
    const QString names[] = {QStringLiteral("a b#1.png"), QStringLiteral("q\"uote?.JPG"),
                             QStringLiteral("<b>bold<i> 'x' 100%.png")};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    // Modification times rise by an hour per picture (1500000000, 1500003600, 1500007200), so date
    // order equals the order of names[], which the caption check relies on.
    for (int i = 0; i < 3; ++i) {
        const QString path = media + u'/' + names[i];
        ASSERT_TRUE(picture(path, colours[i], i == 1 ? "JPG" : "PNG")) << path.toStdString();
        // Oldest first: the walk order must not matter.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1500000000 + i * 3600);
        // setFileTime needs an open file, and ReadWrite, unlike WriteOnly alone, keeps the picture
        // that was just saved.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const QString videos = temp.path() + QStringLiteral("/clips #2");
    // The content is 64 letters v rather than real video, so the checks below look at sources and
    // labels, not playback.
    ASSERT_TRUE(testsupport::writeFile(videos + QStringLiteral("/v <b>1</b> #?.mp4"), QByteArray(64, 'v')));
    ASSERT_TRUE(testsupport::writeFile(videos + QStringLiteral("/plain.mov"), QByteArray(64, 'v')));

    MediaScan::Result photos = MediaScan::countNumberOfFiles(media, MediaScan::Kind::Photos);
    MediaScan::sortForKind(photos.files, MediaScan::Kind::Photos);
    ASSERT_EQ(photos.files.size(), 3);
    const QString out = temp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    GalleryGenerator::Settings s;
    s.title = QStringLiteral("<b>Trip</b>");
    // Three pictures fit on one page of ten, hence one page written and all thumbnails on
    // photo1.html.
    s.perPage = 10;
    s.filename = true;
    s.theme = 2;
    s.outputFolder = out;
    s.prefix = QStringLiteral("photo");
    const GalleryGenerator::Result photoRun = GalleryGenerator::generatePhotoGalleryCode(photos.files, s);
    ASSERT_EQ(photoRun.pagesWritten, 1) << photoRun.failures.join(u'\n').toStdString();

    MediaScan::Result clips = MediaScan::countNumberOfFiles(videos, MediaScan::Kind::Videos);
    ASSERT_EQ(clips.files.size(), 2);
    // The settings object is reused, so title, page size, theme and output folder carry over. The
    // new prefix keeps the video page from landing on photo1.html in the same folder.
    s.prefix = QStringLiteral("video");
    s.filePath = true;
    s.copyMedia = false;
    const GalleryGenerator::Result videoRun = GalleryGenerator::generateVideoGalleryCode(clips.files, s);
    ASSERT_EQ(videoRun.pagesWritten, 1);

    // Every public host refused: the pages work from the copies beside them.
    const QString rules = QStringLiteral("MAP * ~NOTFOUND");
    const auto probe = testsupport::run(QStringLiteral("node"),
                                        {QStringLiteral(ZIB_TEST_PEERS) + QStringLiteral("/gallery_probe.js"),
                                         photoRun.firstPage, videoRun.firstPage, rules},
                                        60000);
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    // Only the last line of output is parsed. trimmed() drops the final newline, without which
    // last() would be an empty piece. Text that isn't a JSON object gives an empty object, which
    // the next assertion stops on.
    const QJsonObject result = QJsonDocument::fromJson(probe.out.trimmed().split('\n').last()).object();
    ASSERT_FALSE(result.isEmpty()) << probe.out.toStdString();
    EXPECT_TRUE(strings(result.value(QStringLiteral("errors"))).isEmpty())
        << strings(result.value(QStringLiteral("errors"))).join(u'\n').toStdString();

    const QJsonObject photo = result.value(QStringLiteral("photo")).toObject();
    EXPECT_EQ(photo.value(QStringLiteral("jquery")).toString(), QStringLiteral("1.11.1"));
    EXPECT_EQ(strings(photo.value(QStringLiteral("thumbnails"))).size(), 3);
    EXPECT_TRUE(strings(photo.value(QStringLiteral("undecoded"))).isEmpty())
        << strings(photo.value(QStringLiteral("undecoded"))).join(u'\n').toStdString();
    // The title and the third file name both contain <b>, yet the count must stay at zero.
    EXPECT_EQ(photo.value(QStringLiteral("bold")).toInt(), 0);
    EXPECT_EQ(strings(photo.value(QStringLiteral("captions"))),
              (QStringList{names[0], names[1], names[2]}));
    // This is the theme colour #00688B in decimal: 0x68 is 104 and 0x8B is 139. value(0) gives an
    // empty string for an empty list, so a missing band fails the comparison instead of reading
    // out of range.
    EXPECT_EQ(strings(photo.value(QStringLiteral("band"))).value(0), QStringLiteral("rgb(0, 104, 139)"));
    EXPECT_EQ(strings(photo.value(QStringLiteral("body"))),
              (QStringList{QStringLiteral("rgb(0, 104, 139)"), QStringLiteral("rgb(255, 255, 255)")}));

    // Thumbnail 2, next (3, the last: no next), previous (2), previous (1, the first: no previous).
    const QStringList thumbs = strings(photo.value(QStringLiteral("thumbnails")));
    const QJsonArray steps = result.value(QStringLiteral("viewer")).toArray();
    ASSERT_EQ(steps.size(), 4);
    struct Expect {
        // Zero-based index into thumbs, so the viewer opened on thumbnail 2 is expected to show
        // index 1.
        int thumb;
        bool next, prev;
    } const expect[] = {{1, true, true}, {2, false, true}, {1, true, true}, {0, true, false}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject st = steps.at(i).toObject();
        EXPECT_EQ(st.value(QStringLiteral("src")).toString(), thumbs.value(expect[i].thumb)) << i;
        EXPECT_EQ(st.value(QStringLiteral("next")).toBool(), expect[i].next) << i;
        EXPECT_EQ(st.value(QStringLiteral("prev")).toBool(), expect[i].prev) << i;
        // Paging must leave the browser on the same gallery page at each step.
        EXPECT_TRUE(st.value(QStringLiteral("url")).toString().endsWith(QStringLiteral("photo1.html"))) << i;
    }

    const QJsonObject video = result.value(QStringLiteral("video")).toObject();
    EXPECT_EQ(strings(video.value(QStringLiteral("sources"))).size(), 2);
    EXPECT_TRUE(strings(video.value(QStringLiteral("missing"))).isEmpty())
        << strings(video.value(QStringLiteral("missing"))).join(u'\n').toStdString();
    EXPECT_EQ(video.value(QStringLiteral("bold")).toInt(), 0);
    // The label carries the path exactly as it is on disk, with no percent escapes or entities.
    // contains() on a list needs a whole entry to match, so a shortened path fails.
    EXPECT_TRUE(strings(video.value(QStringLiteral("paths"))).contains(videos + QStringLiteral("/v <b>1</b> #?.mp4")));
    const QJsonObject popover = video.value(QStringLiteral("popover")).toObject();
    EXPECT_EQ(popover.value(QStringLiteral("bold")).toInt(), 0);
    EXPECT_FALSE(popover.value(QStringLiteral("text")).toString().isEmpty());
}
