// The folder gallery pages: pagination, copies, escaping and the catalogue.
#include <gtest/gtest.h>

#include "media/GalleryGenerator.h"
#include "platform/Bundle.h"
#include "../common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A file that can't be opened reads as an empty string, so a missing page fails the contains()
// checks that follow.
QString read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// WriteOnly truncates, so a second call replaces the earlier content. A short write counts as
// failure.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Builds list entries only and puts nothing on disk; a test that needs real files writes them
// itself. A non-empty third replaces the name at index 2, so it needs a count of at least 3.
ZibFileList photos(const QString &folder, int count, const QString &third = QString())
{
    ZibFileList list;
    for (int i = 0; i < count; ++i) {
        ZibFileHelper f;
        f.filePath = QDir(folder).filePath(i == 2 && !third.isEmpty() ? third : QStringLiteral("p%1.jpg").arg(i));
        // i % 9 + 1 stays within 1 to 9, so the fixed zero before it always gives a two-digit day:
        // i = 8 gives Jan 09, i = 9 gives Jan 01 again.
        f.fileModDateString = QStringLiteral("Jan 0%1 2020").arg(i % 9 + 1);
        list << f;
    }
    return list;
}

// Sets just what the tests share. Switches such as copyMedia, theme or filename keep their
// defaults until a test changes them.
GalleryGenerator::Settings settingsFor(const QString &out, int perPage)
{
    GalleryGenerator::Settings s;
    s.title = QStringLiteral("Holiday");
    s.perPage = perPage;
    s.outputFolder = out;
    s.prefix = QStringLiteral("photo");
    return s;
}

int count(const QString &text, const QString &what)
{
    return text.count(what);
}

} // namespace

// 23 entries at ten per page make pages of 10, 10 and 3, numbered from 1.
TEST(PhotoGrid, PagesOfTenWithPagination)
{
    QTemporaryDir out;
    const GalleryGenerator::Result result =
        GalleryGenerator::generatePhotoGalleryCode(photos(QStringLiteral("/media"), 23), settingsFor(out.path(), 10));
    EXPECT_EQ(result.pagesWritten, 3);
    EXPECT_EQ(result.firstPage, out.filePath(QStringLiteral("photo1.html")));
    const int entries[] = {10, 10, 3};
    for (int p = 1; p <= 3; ++p) {
        const QString page = read(out.filePath(QStringLiteral("photo%1.html").arg(p)));
        EXPECT_EQ(count(page, QStringLiteral("<li class=\"col-lg-2")), entries[p - 1]) << p;
        EXPECT_EQ(count(page, QStringLiteral("<ul class=\"pagination\">")), 1);
        EXPECT_EQ(count(page, QStringLiteral("<li class=\"active\">")), 1);
        EXPECT_TRUE(page.contains(QStringLiteral("<li class=\"active\"><a href=\"photo%1.html\">%1</a></li>").arg(p)));
        // Each page links to all three pages, its own included.
        for (int k = 1; k <= 3; ++k)
            EXPECT_TRUE(page.contains(QStringLiteral("href=\"photo%1.html\">%1</a>").arg(k))) << p << k;
    }
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("photo4.html"))));

    // The boundary case: ten entries fill one page exactly, so there must be no second page and no
    // pagination. A fresh folder is needed because the run above left a photo2.html in the first
    // one.
    QTemporaryDir single;
    GalleryGenerator::generatePhotoGalleryCode(photos(QStringLiteral("/media"), 10), settingsFor(single.path(), 10));
    const QString page = read(single.filePath(QStringLiteral("photo1.html")));
    EXPECT_EQ(count(page, QStringLiteral("<li class=\"col-lg-2")), 10);
    EXPECT_FALSE(page.contains(QStringLiteral("pagination")));
    EXPECT_FALSE(QFile::exists(single.filePath(QStringLiteral("photo2.html"))));
}

TEST(PhotoGrid, CopiesAreNumberedAndReplacedOnTheNextRun)
{
    QTemporaryDir src, out;
    // holiday.JPG sits at index 2 and is expected as photo/photo2.JPG: copies are numbered from
    // zero, unlike pages, and the suffix keeps its case.
    ZibFileList list = photos(src.path(), 4, QStringLiteral("holiday.JPG"));
    // Each source holds its own path, so a copy taken from the wrong entry would show in the
    // content.
    for (const ZibFileHelper &f : list)
        ASSERT_TRUE(write(f.filePath, "first " + f.filePath.toUtf8()));
    GalleryGenerator::Settings s = settingsFor(out.path(), 10);
    s.copyMedia = true;
    GalleryGenerator::Result result = GalleryGenerator::generatePhotoGalleryCode(list, s);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u'\n').toStdString();
    const QString copy = out.filePath(QStringLiteral("photo/photo2.JPG"));
    EXPECT_EQ(read(copy), QStringLiteral("first ") + list.at(2).filePath);
    EXPECT_TRUE(read(out.filePath(QStringLiteral("photo1.html"))).contains(QStringLiteral("src=\"photo/photo2.JPG\"")));

    // The second run uses the same list and output folder, so the target already exists.
    // QFile::copy refuses an existing target, which is why the content is read back after the run.
    ASSERT_TRUE(write(list.at(2).filePath, "second"));
    result = GalleryGenerator::generatePhotoGalleryCode(list, s);
    EXPECT_TRUE(result.failures.isEmpty());
    EXPECT_EQ(read(copy), QStringLiteral("second"));
    // No partial file may remain beside the finished copy.
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".part")));
}

TEST(PhotoGrid, HostileNamesAreTextAndAddressesAreEncoded)
{
    QTemporaryDir out;
    ZibFileList list(1);
    // The file doesn't exist on disk; the page is built from the list entry alone. The path mixes
    // characters special to HTML (angle brackets, quotes) with ones special to URLs (space, #, ?,
    // %).
    list[0].filePath = QStringLiteral("/m dir/#x?/<b>bold<i> 50% \"q\" é.jpg");
    list[0].fileModDateString = QStringLiteral("<i>date</i>");
    GalleryGenerator::Settings s = settingsFor(out.path(), 10);
    s.title = QStringLiteral("<script>alert(1)</script>");
    s.filename = s.timestamp = true;
    GalleryGenerator::generatePhotoGalleryCode(list, s);
    const QString page = read(out.filePath(QStringLiteral("photo1.html")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<i>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>alert")));
    // As visible text, only the markup characters turn into entities; the spaces, the percent sign
    // and é stay as they are.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;bold&lt;i&gt; 50% &quot;q&quot; é.jpg")));
    const QRegularExpression src(QStringLiteral("src=\"([^\"]*)\""));
    // The search starts at the picture's class name, because the script tags on the page have src
    // attributes too.
    const QRegularExpressionMatch m = src.match(page, page.indexOf(QStringLiteral("img-responsive")));
    ASSERT_TRUE(m.hasMatch());
    // StrictMode rejects badly encoded addresses, where the default tolerant mode would repair
    // them and hide the mistake.
    const QUrl url(m.captured(1), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << m.captured(1).toStdString();
    // Decoding the address must give back the original path. An unencoded # or ? would end the
    // path early and break this round trip.
    EXPECT_EQ(url.toLocalFile(), list[0].filePath);
    EXPECT_FALSE(m.captured(1).contains(u' '));
    EXPECT_FALSE(m.captured(1).contains(u'#'));
}

TEST(PhotoGrid, ThemesColourBandAndPage)
{
    QTemporaryDir out;
    GalleryGenerator::Settings s = settingsFor(out.path(), 10);
    s.theme = 2;
    GalleryGenerator::generatePhotoGalleryCode(photos(QStringLiteral("/m"), 1), s);
    const QString page = read(out.filePath(QStringLiteral("photo1.html")));
    EXPECT_TRUE(page.contains(QStringLiteral(".jumbotron {\nbackground-color: #00688B !important;")));
    EXPECT_TRUE(page.contains(QStringLiteral("body {\nbackground-color: #00688B !important;\ncolor: #ffffff !important;")));
    // The libraries are the copies beside the page, not the public hosts'.
    EXPECT_FALSE(page.contains(GalleryGenerator::jqueryUrl()));
    EXPECT_TRUE(page.contains(QStringLiteral("<script src=\"jquery-1.11.1.min.js\">")));
    // The copies are compared with the bundled resources by content, so an empty or cut-off
    // library file fails too.
    for (const QString &name : GalleryGenerator::libraryFileNames())
        EXPECT_EQ(testsupport::readFile(out.filePath(name)), testsupport::readFile(Bundle::pathForResource(name)))
            << name.toStdString();
}

TEST(VideoGrid, SourceEncodedPathPopoverPlain)
{
    QTemporaryDir out;
    ZibFileList list(1);
    list[0].filePath = QStringLiteral("/v dir/my clip.mp4");
    GalleryGenerator::Settings s = settingsFor(out.path(), 3);
    s.prefix = QStringLiteral("video");
    s.filePath = true;
    GalleryGenerator::generateVideoGalleryCode(list, s);
    const QString page = read(out.filePath(QStringLiteral("video1.html")));
    // The same path appears in two forms: percent-encoded in the source address, plain in the
    // popover text.
    EXPECT_TRUE(page.contains(QStringLiteral("<source src=\"file:///v%20dir/my%20clip.mp4\" type=\"video/mp4\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("title=\"my clip.mp4\" data-content=\"/v dir/my clip.mp4\">Path</button>")));
}

TEST(FolderCatalogue, ThresholdSkipsExactSizeAndNumbersRowsWithoutGaps)
{
    QTemporaryDir out;
    ZibFileList list;
    // Sizes lie on both sides of the 5000000 threshold. 9000000 and 5000001 are listed, while
    // 5000000 itself and 4000000 are skipped, which gives the summary its total of 4, 2 indexed
    // and 2 skipped.
    const quint64 sizes[] = {9000000, 5000001, 5000000, 4000000};
    for (quint64 size : sizes) {
        ZibFileHelper f;
        f.filePath = QStringLiteral("/data/folder %1").arg(size);
        f.fileSizeBytes = size;
        f.fileSize = QStringLiteral("%1 B").arg(size);
        list << f;
    }
    GalleryGenerator::Settings s = settingsFor(out.path(), 10);
    s.prefix = QStringLiteral("catalog");
    s.threshold = 5000000;
    s.thresholdLabel = QStringLiteral("5 MB");
    // %3 looks like a QString::arg placeholder. It must reach the summary unchanged, which fails
    // if the folder is inserted before a later arg() call fills the same text.
    s.scannedFolder = QStringLiteral("/data %3");
    s.editionName = QStringLiteral("Dirvana");
    const GalleryGenerator::Result result = GalleryGenerator::generateFileGalleryCode(list, s);
    EXPECT_EQ(result.firstPage, out.filePath(QStringLiteral("catalog1.html")));
    const QString page = read(result.firstPage);
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>1</td><td>9000000 B</td><td>/data/folder 9000000</td>"
                                             "<td><a href=\"file:///data/folder%209000000\">")));
    // Row numbers count the rows written: the second listed folder is 2, and no row 3 follows for
    // the skipped ones.
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>2</td><td>5000001 B</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<tr><td>3</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("folder 5000000<")));
    EXPECT_TRUE(page.contains(QStringLiteral("<li>Path: /data %3<li>Total: 4 folders<li>Indexed: 2 folders"
                                             "<li>Skipped: 2 folders<li>Skip criteria selected: 5 MB")));
}

TEST(PhotoGrid, CancelledRunWritesNoPage)
{
    QTemporaryDir out;
    // The flag is already set when the run starts, so none of the three pages that 30 entries
    // would need is written, and no library copy is left in the output folder either.
    std::atomic_bool cancel{true};
    const GalleryGenerator::Result result = GalleryGenerator::generatePhotoGalleryCode(
        photos(QStringLiteral("/m"), 30), settingsFor(out.path(), 10), {}, &cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}
