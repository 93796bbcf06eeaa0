// Whole-file replacement, flushed or not: the new bytes in place, the old
// file's permissions kept, a new file's permissions as a flushed write gives
// them, no temporary file left behind, and links and folders refused.
#include <gtest/gtest.h>
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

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
        writePlain(path, QByteArray(5000, 'o'));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFile::Permissions kept = QFile::permissions(path);

        QString error;
        EXPECT_TRUE(AtomicFile::replace(path, "new", flush, &error)) << error.toStdString();
        EXPECT_EQ(readAll(path), QByteArray("new"));
        EXPECT_EQ(QFile::permissions(path), kept);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("page.html")});
    }
}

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
        const QStringList before = entries(dir.path());

        for (const QString &path : {link, folder, dir.filePath(QStringLiteral("missing/file"))}) {
            QString error;
            EXPECT_FALSE(AtomicFile::replace(path, "new", flush, &error)) << path.toStdString();
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
        }
        EXPECT_EQ(readAll(target), QByteArray("kept"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(entries(dir.path()), before);
        EXPECT_TRUE(entries(folder).isEmpty());
    }
}
