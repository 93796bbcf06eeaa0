// The media folder scan: what is collected, in which order, and when the
// progress window hears of it.
#include <gtest/gtest.h>

#include "media/FileSizes.h"
#include "media/MediaScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Makes the parent folders and a file of exactly the given length, then sets its times if when is
// not 0; 0 keeps the current time. It returns false when opening, resizing or setting the time
// fails, so callers wrap it in ASSERT_TRUE.
bool touch(const QString &path, qint64 bytes = 1, time_t when = 0)
{
    // The result is not checked here: without the folder the open below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
        return false;
    file.close();
    // The file is already closed, so nothing done through it can move the time again.
    if (when) {
        struct utimbuf times = {when, when};
        return ::utime(QFile::encodeName(path).constData(), &times) == 0;
    }
    return true;
}

// Paths relative to root, in list order, so one comparison checks both the selection and the
// sorting whatever the temporary folder is called.
QStringList names(const ZibFileList &files, const QString &root)
{
    QStringList out;
    for (const ZibFileHelper &f : files)
        out << QDir(root).relativeFilePath(f.filePath);
    return out;
}

} // namespace

// JPG, jpeg and png are collected, while the mixed-case Jpg is not, nor are tiff and m4v.
TEST(MediaScan, CollectsExactCaseExtensionsInHiddenAndPackageFoldersWithoutFollowingLinks)
{
    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/pics");
    const time_t day = 24 * 3600;
    // The newest picture is made first and the oldest second, so neither creation order nor name
    // order gives the expected result.
    ASSERT_TRUE(touch(root + QStringLiteral("/.hidden/a.JPG"), 1, 1600000000 + 2 * day));
    ASSERT_TRUE(touch(root + QStringLiteral("/X.app/Contents/b.jpeg"), 1, 1600000000));
    ASSERT_TRUE(touch(root + QStringLiteral("/c.Jpg")));
    ASSERT_TRUE(touch(root + QStringLiteral("/d.tiff")));
    ASSERT_TRUE(touch(root + QStringLiteral("/e.m4v")));
    ASSERT_TRUE(touch(root + QStringLiteral("/f.png"), 1, 1600000000 + day));
    // A link back to an ancestor: followed, the walk would never end.
    ASSERT_EQ(::symlink("..", QFile::encodeName(root + QStringLiteral("/X.app/loop")).constData()), 0);
    // This link has a matching ending and points to a real picture; it adds to the total but must
    // not appear as a second picture.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/f.png"), root + QStringLiteral("/g.png")));

    MediaScan::Result result = MediaScan::countNumberOfFiles(root, MediaScan::Kind::Photos);
    EXPECT_FALSE(result.cancelled);
    // .hidden, a.JPG, X.app, Contents, b.jpeg, loop, c, d, e, f, g
    EXPECT_EQ(result.total, 11);
    MediaScan::sortForKind(result.files, MediaScan::Kind::Photos);
    // Oldest first: b.jpeg at the base time, f.png one day later, a.JPG two days later.
    EXPECT_EQ(names(result.files, root),
              (QStringList{QStringLiteral("X.app/Contents/b.jpeg"), QStringLiteral("f.png"), QStringLiteral(".hidden/a.JPG")}));
    const ZibFileHelper &first = result.files.first();
    // The expected text is formatted in local time, so the check does not depend on the machine's
    // time zone.
    EXPECT_EQ(first.fileModDateString_fileNameFormat, QDateTime::fromSecsSinceEpoch(1600000000).toString("yyyyMMdd"));
    EXPECT_TRUE(first.fileSize.isEmpty());

    const MediaScan::Result videos = MediaScan::countNumberOfFiles(root, MediaScan::Kind::Videos);
    EXPECT_TRUE(videos.files.isEmpty()) << "m4v is no video here";
}

TEST(MediaScan, ProgressStepsOnlyAtMultiplesOfTheInterval)
{
    // The pair straddles a limit: 1000 items still report every 10, one more item makes it every
    // 50.
    struct Case {
        int items;
        int interval;
    } const cases[] = {{1000, 10}, {1001, 50}};
    for (const Case &c : cases) {
        // A fresh folder for each case keeps the first case's files out of the second total.
        QTemporaryDir temp;
        for (int i = 0; i < c.items; ++i)
            ASSERT_TRUE(touch(temp.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')))));
        QList<int> positions;
        const MediaScan::Result result = MediaScan::countNumberOfFiles(
            temp.path(), MediaScan::Kind::Photos, [&](int position, int total, const QString &text) {
                positions << position;
                // The total is the final count at each call, so counting is finished before
                // progress is first reported.
                EXPECT_EQ(total, c.items);
                EXPECT_TRUE(text.startsWith(QStringLiteral("Found "))) << text.toStdString();
            });
        EXPECT_EQ(result.files.size(), c.items);
        // Whole-number division: 1000 / 10 = 100 calls and 1001 / 50 = 20, so item 1001 gets no
        // closing call.
        EXPECT_EQ(positions.size(), c.items / c.interval) << c.items;
        for (int p : positions)
            EXPECT_EQ(p % c.interval, 0) << c.items << " items, position " << p;
    }
}

TEST(MediaScan, FoldersListedLargestFirstByTheirDirectEntries)
{
    QTemporaryDir temp;
    const QString root = temp.path();
    // 5 GiB that take no disk: counted in full all the same.
    QFile sparse(root + QStringLiteral("/big/huge.bin"));
    // The QFile above merely holds the name; the folder has to exist before the open.
    QDir().mkpath(root + QStringLiteral("/big"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(5LL * 1024 * 1024 * 1024));
    sparse.close();
    ASSERT_TRUE(touch(root + QStringLiteral("/small/a.txt"), 3000));
    // Larger than a.txt on purpose: if small included its sub-folder's files, it would sort ahead
    // of small/inner.
    ASSERT_TRUE(touch(root + QStringLiteral("/small/inner/b.txt"), 9000000));
    ASSERT_TRUE(touch(root + QStringLiteral("/.hid/c.txt"), 100));
    ASSERT_EQ(::symlink("..", QFile::encodeName(root + QStringLiteral("/small/up")).constData()), 0);

    MediaScan::Result result = MediaScan::countNumberOfFiles(root, MediaScan::Kind::Folders);
    MediaScan::sortForKind(result.files, MediaScan::Kind::Folders);
    EXPECT_EQ(names(result.files, root),
              (QStringList{QStringLiteral("big"), QStringLiteral("small/inner"), QStringLiteral("small"), QStringLiteral(".hid")}));
    EXPECT_EQ(result.files.at(0).fileSizeBytes, 5ULL * 1024 * 1024 * 1024);
    // Units are decimal: 5 * 1024^3 = 5368709120 bytes, which is 5.37 * 10^9.
    EXPECT_EQ(result.files.at(0).fileSize, QStringLiteral("5.37 GB"));
    // The sub-folder and the link add only their own entries.
    const quint64 small = result.files.at(2).fileSizeBytes;
    EXPECT_GE(small, 3000u);
    // The range leaves room for the sizes of the inner folder and the link themselves, which
    // depend on the file system.
    EXPECT_LT(small, 3000u + 64 * 1024);
    EXPECT_EQ(FileSizes::sizeOfFolder(root + QStringLiteral("/nothing")), 0u);
}

TEST(MediaScan, FileSizesAndTheirText)
{
    QTemporaryDir temp;
    ASSERT_TRUE(touch(temp.filePath(QStringLiteral("a")), 1234));
    EXPECT_EQ(FileSizes::grabFileSize(temp.filePath(QStringLiteral("a"))), 1234u);
    EXPECT_EQ(FileSizes::grabFileSize(temp.filePath(QStringLiteral("missing"))), 0u);
    EXPECT_EQ(FileSizes::grabFileSizeStr(temp.filePath(QStringLiteral("missing"))), QStringLiteral("Zero KB"));
    // KB are whole (1234 gives 1), MB have up to one decimal and GB up to two. 999999 would round
    // to 1000 KB and moves up to 1 MB.
    struct Case {
        quint64 bytes;
        const char *text;
    } const cases[] = {{0, "Zero KB"},         {1, "1 byte"},      {999, "999 bytes"},     {1234, "1 KB"},
                       {5000000, "5 MB"},      {5400000, "5.4 MB"}, {999999, "1 MB"},     {1230000000, "1.23 GB"}};
    for (const Case &c : cases)
        EXPECT_EQ(FileSizes::byteCountString(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(MediaScan, CancelStopsTheWalk)
{
    QTemporaryDir temp;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(touch(temp.filePath(QStringLiteral("p%1.jpg").arg(i))));
    // Set before the walk starts, so the outcome does not depend on timing.
    std::atomic_bool cancel{true};
    const MediaScan::Result result = MediaScan::countNumberOfFiles(temp.path(), MediaScan::Kind::Photos, {}, &cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.files.isEmpty());
}

TEST(MediaScan, SummaryNamesEarliestAndLatest)
{
    // The earliest date is last in the list and the latest is in the middle, so taking the ends of
    // the list would fail. The words show that dates are compared but the stored text is printed.
    ZibFileList files(3);
    files[0].fileModDate = QDateTime::fromSecsSinceEpoch(200);
    files[0].fileModDateString = QStringLiteral("mid");
    files[1].fileModDate = QDateTime::fromSecsSinceEpoch(300);
    files[1].fileModDateString = QStringLiteral("late");
    files[2].fileModDate = QDateTime::fromSecsSinceEpoch(100);
    files[2].fileModDateString = QStringLiteral("early");
    EXPECT_EQ(MediaScan::summaryText(files), QStringLiteral("Total count: 3\nEarliest date: early\nLatest date: late"));
}
