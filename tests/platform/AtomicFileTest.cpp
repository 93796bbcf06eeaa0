// Whole-file replacement, flushed or not: the new bytes in place, the old
// file's permissions kept, a new file's permissions as a flushed write gives
// them, no temporary file left behind, and links and folders refused.
#include <gtest/gtest.h>
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened reads as empty, so a match with non-empty bytes also proves that
// the file is there.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failure ends this helper, not the test that called
// it. The file is closed on return, so its bytes are written out by then.
void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden entries are listed so that a leftover temporary file with a dot name shows up. Sorting by
// name lets two listings be compared directly.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const AtomicFile::Flush kFlushes[] = {AtomicFile::Flush::ToDisk, AtomicFile::Flush::None};

} // namespace

TEST(AtomicFile, ReplacesContentsKeepingPermissionsAndLeavesNoTemporary)
{
    for (AtomicFile::Flush flush : kFlushes) {
        SCOPED_TRACE(int(flush));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("page.html"));
        // Much longer than the new contents, so writing over the old file without cutting it short
        // would leave a visible tail.
        writePlain(path, QByteArray(5000, 'o'));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Read back instead of reusing the flags just set, because Qt also reports the current
        // user's own permission bits.
        const QFile::Permissions kept = QFile::permissions(path);

        QString error;
        EXPECT_TRUE(AtomicFile::replace(path, "new", flush, &error)) << error.toStdString();
        EXPECT_EQ(readAll(path), QByteArray("new"));
        EXPECT_EQ(QFile::permissions(path), kept);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("page.html")});
    }
}

// The two new files are compared with each other, not with a fixed mode, so the result does not
// depend on the umask of the machine.
TEST(AtomicFile, NewFileGetsThePermissionsOfAFlushedWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString flushed = dir.filePath(QStringLiteral("flushed"));
    const QString unflushed = dir.filePath(QStringLiteral("unflushed"));
    ASSERT_TRUE(AtomicFile::replace(flushed, "a", AtomicFile::Flush::ToDisk));
    ASSERT_TRUE(AtomicFile::replace(unflushed, "a", AtomicFile::Flush::None));
    EXPECT_EQ(QFile::permissions(unflushed), QFile::permissions(flushed));
    EXPECT_EQ(readAll(unflushed), QByteArray("a"));
}

TEST(AtomicFile, RefusesLinksFoldersAndMissingFoldersLeavingEverythingAsItWas)
{
    for (AtomicFile::Flush flush : kFlushes) {
        SCOPED_TRACE(int(flush));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("target"));
        writePlain(target, "kept");
        const QString link = dir.filePath(QStringLiteral("link"));
        ASSERT_TRUE(QFile::link(target, link));
        const QString folder = dir.filePath(QStringLiteral("folder"));
        ASSERT_TRUE(QDir().mkdir(folder));
        // Taken after the link and the folder are made, so any extra entry later on comes from a
        // refused replace.
        const QStringList before = entries(dir.path());

        // The link leads to an existing file, the folder stands where a file should go, and the
        // last path has no parent folder.
        for (const QString &path : {link, folder, dir.filePath(QStringLiteral("missing/file"))}) {
            QString error;
            EXPECT_FALSE(AtomicFile::replace(path, "new", flush, &error)) << path.toStdString();
            // The message has to name the path that was refused.
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
        }
        // Shows that the write did not pass through the link to the file behind it.
        EXPECT_EQ(readAll(target), QByteArray("kept"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(entries(dir.path()), before);
        EXPECT_TRUE(entries(folder).isEmpty());
    }
}

// Replacement in two steps: copyInto writes a hidden copy into the target's folder and returns its
// path, then moveOver turns that copy into the target.
TEST(AtomicFile, CopiesAFileIntoAFolderByteForByteAndPutsTheCopyInPlace)
{
    struct Case
    {
        qsizetype size;
        AtomicFile::Flush flush;
        bool replaces;
    };
    // Covers an empty file, a single byte, and 3145745 bytes, an odd size that does not divide
    // into even-sized blocks. Both flush modes occur with and without an old file to replace.
    const Case cases[] = {{0, AtomicFile::Flush::None, false},
                          {1, AtomicFile::Flush::ToDisk, true},
                          {3 * 1024 * 1024 + 17, AtomicFile::Flush::None, true},
                          {3 * 1024 * 1024 + 17, AtomicFile::Flush::ToDisk, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QByteArray bytes(c.size, Qt::Uninitialized);
        // A fixed pattern, the same in each run: index 1 gives 7919 >> 3 = 989, whose low byte is
        // 221. At the largest size the product nears 24.9 billion, so the index must be wider than
        // 32 bits.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) >> 3);
        const QString source = dir.filePath(QStringLiteral("IMG_1.jpg"));
        writePlain(source, bytes);
        const QString folder = dir.filePath(QStringLiteral("page"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Differs from the source in name and in the case of its extension, so a name carried over
        // from the source would show.
        const QString target = folder + QStringLiteral("/image1o.JPG");
        QFile::Permissions kept;
        // Set only when there is an old file, and compared only then.
        if (c.replaces) {
            writePlain(target, "old");
            ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
            kept = QFile::permissions(target);
        }

        QString copy, error;
        ASSERT_TRUE(AtomicFile::copyInto(folder, source, c.flush, &copy, &error)) << error.toStdString();
        // Lying beside the target keeps the copy on the same file system, which a plain rename
        // requires.
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(u'.')) << copy.toStdString();
        EXPECT_EQ(readAll(copy), bytes);
        ASSERT_TRUE(AtomicFile::moveOver(copy, target, &error)) << error.toStdString();
        EXPECT_EQ(readAll(target), bytes);
        if (c.replaces) {
            EXPECT_EQ(QFile::permissions(target), kept);
        }
        // The listing includes hidden files, so this also shows that the copy was moved and not
        // duplicated.
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("image1o.JPG")});
        EXPECT_EQ(readAll(source), bytes);
    }
}

TEST(AtomicFile, RefusesToCopyWhatIsNoFileOrIntoNoFolderLeavingNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("page"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    const QString source = dir.filePath(QStringLiteral("IMG_1.jpg"));
    writePlain(source, "photo");
    // In turn: a source that does not exist, a source that is a folder, and a destination folder
    // that does not exist.
    const std::pair<QString, QString> cases[] = {{folder, dir.filePath(QStringLiteral("missing.jpg"))},
                                                 {folder, folder + QStringLiteral("/sub")},
                                                 {dir.filePath(QStringLiteral("gone")), source}};
    for (const auto &[into, from] : cases) {
        SCOPED_TRACE(from.toStdString());
        QString copy, error;
        EXPECT_FALSE(AtomicFile::copyInto(into, from, AtomicFile::Flush::None, &copy, &error));
        EXPECT_FALSE(error.isEmpty());
        // No path is handed out on failure, so a caller has no copy to move or remove.
        EXPECT_TRUE(copy.isEmpty());
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("sub")});
    }

    // A copy is not put over a link or a folder, and stays to be removed.
    QString copy, error;
    // The same copy serves both targets below, which works only because a refused move leaves it
    // in place.
    ASSERT_TRUE(AtomicFile::copyInto(folder, source, AtomicFile::Flush::None, &copy, &error));
    ASSERT_TRUE(QFile::link(source, folder + QStringLiteral("/link.jpg")));
    for (const QString &target : {folder + QStringLiteral("/link.jpg"), folder + QStringLiteral("/sub")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(AtomicFile::moveOver(copy, target, &error));
        EXPECT_EQ(readAll(copy), QByteArray("photo"));
    }
    EXPECT_EQ(readAll(source), QByteArray("photo"));
}
