/*
 * Archives are written, read back, damaged and interrupted here, and what is left on disk is
 * checked after each step. Writing goes through createNew, then appendFile or appendFolder, then
 * optional entry notes, and ends with writeAndClose, which puts the new archive in place of the
 * old. Reading goes through unzip, which gives the number of files or a negative value with an
 * error text. Inside a DeferredCommits scope the replacing waits for the commit. Tests that depend
 * on how the library is loaded, or that kill a writer, run in a process of their own.
 */
#include <gtest/gtest.h>
#include "PageFileTestUtil.h"
#include "platform/ZipArchive.h"
#include "ZipFixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <cstdio>
#include <optional>
#include <thread>

using namespace pagefiletest;

namespace {

// Builds a hostile archive with Python's zipfile module.
bool buildWithPython(const QString &script, const QString &archive)
{
    // With -c Python puts the next argument in sys.argv[1], which is where the scripts find the
    // path to write. The script's error output becomes the failure message, and the result lets
    // the caller stop before it unpacks a file that was not made.
    const auto r = testsupport::run(testsupport::systemPython(), {QStringLiteral("-c"), script, archive}, 300000);
    if (r.exitCode != 0)
        ADD_FAILURE() << r.err.toStdString();
    return r.exitCode == 0;
}

} // namespace

// Three groups go through the same check: entry names and links that point outside, too many
// entries, and data that inflates far beyond the archive's size. The folders are built anew for
// every archive, so a file that escapes in one case cannot be mistaken for the result of another.
TEST(ZipArchive, HostileArchivesAreRefusedAndNothingLeavesTheDestination)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    QTemporaryDir dir;
    const QString root = dir.path();
    // The destination is nested, so that "../x" and "../../x" land inside
    // folders we watch.
    const QString watched = root + "/watched";
    const QString destination = watched + "/inner/dest";

    struct Case
    {
        const char *name;
        QString script;
        // A fragment of the expected error text. It makes sure that the archive is refused for the
        // reason under test and not, for example, because it could not be opened.
        const char *reason;
    };
    // A harmless entry comes first in every script, so an unpacker that writes as it goes has
    // already produced good.txt when it meets the bad entry and has to take it back.
    const QString head = "import sys, zipfile, stat\n"
                         "z = zipfile.ZipFile(sys.argv[1], 'w', compression=zipfile.ZIP_DEFLATED)\n"
                         "z.writestr('good.txt', 'fine')\n";
    const QString absolute = root + "/watched/absolute.txt";
    auto expectRefused = [&](const QString &archive, const char *reason) {
        QString error;
        // A negative result means refused. Zero would not do as a sign of failure, since it is the
        // proper result for an archive without entries.
        EXPECT_LT(ZipArchive::unzip(archive, destination, &error), 0);
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        // Refused before anything was written (or all of it taken back):
        // the destination stays empty and nothing appears beside it.
        EXPECT_EQ(treeOf(watched), QSet<QString>({"inner", "inner/dest"}));
        // The link case aims here. From inside dest, the link's target ../../.. climbs over inner
        // and watched to the root folder, so writing link/x through it would create this file,
        // which lies outside the watched tree.
        EXPECT_FALSE(QFileInfo::exists(root + "/x"));
        EXPECT_FALSE(QFileInfo::exists(absolute));
    };
    // Names pass through two levels of escaping: four backslashes in the C++ text are two in the
    // Python script and one in the entry name, which becomes ..\..\x. For the link, the upper 16
    // bits of external_attr hold the Unix file mode, create_system 3 says that they do, and the
    // entry's data is the link's target.
    const QList<Case> cases = {
        {"dot-dot", head + "z.writestr('../x', 'escaped')\nz.close()\n", "leave"},
        {"deep dot-dot", head + "z.writestr('a/../../../x', 'escaped')\nz.close()\n", "leave"},
        {"backslash dot-dot", head + "z.writestr('..\\\\..\\\\x', 'escaped')\nz.close()\n", "leave"},
        {"absolute", head + "z.writestr('" + absolute + "', 'escaped')\nz.close()\n", "leave"},
        {"drive letter", head + "z.writestr('C:/x', 'escaped')\nz.close()\n", "leave"},
        {"link",
         head + "i = zipfile.ZipInfo('link')\n"
                "i.create_system = 3\n"
                "i.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                "z.writestr(i, '../../..')\n"
                "z.writestr('link/x', 'through the link')\n"
                "z.close()\n", "link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is removed and made again, because the check expects exactly inner and
        // inner/dest in it.
        QDir(watched).removeRecursively();
        QDir().mkpath(destination);
        const QString archive = root + "/hostile.zip";
        QFile::remove(archive);
        ASSERT_TRUE(buildWithPython(c.script, archive));
        expectRefused(archive, c.reason);
    }
    // Twenty thousand empty entries, written directly.
    {
        SCOPED_TRACE("many entries");
        QDir(watched).removeRecursively();
        QDir().mkpath(destination);
        QList<testsupport::ZipEntry> many{{"good.txt", "fine"}};
        // With good.txt that makes 20001 entries. They are empty, so the number of entries is what
        // gets the archive refused and not the amount of data.
        for (int n = 0; n < 20000; ++n)
            many.append({QString("f%1").arg(n), QByteArray()});
        const QString archive = root + "/hostile.zip";
        ASSERT_TRUE(testsupport::writeZip(archive, many));
        expectRefused(archive, "too many");
    }
    // Bombs: two gigabytes of zeros stated truly, and 64 MiB whose headers
    // claim a thousand bytes.
    const struct
    {
        const char *name;
        // The size that the headers give; -1 stands for the true one. The second archive states
        // 1000 bytes and inflates to 67108864, so a check that trusts the headers would let it
        // through and the bytes must be counted while they inflate.
        qint64 stated;
        quint64 size;
        const char *reason;
    } bombs[] = {
        {"inflates to gigabytes", -1, quint64(2) << 30, "more than"},
        {"inflates beyond its stated size", 1000, quint64(64) << 20, "beyond its stated size"},
    };
    for (const auto &b : bombs) {
        SCOPED_TRACE(b.name);
        QDir(watched).removeRecursively();
        QDir().mkpath(destination);
        const QString archive = root + "/hostile.zip";
        ASSERT_TRUE(testsupport::writeZeroBomb(archive, {{"good.txt", "fine"}}, "bomb.bin", b.size, b.stated));
        // Shows that the archive is small on disk although its entry inflates to as much as
        // 2147483648 bytes, so the file's own size gives no warning.
        EXPECT_LT(QFileInfo(archive).size(), 8 * 1024 * 1024);
        expectRefused(archive, b.reason);
    }
}

// The destination already holds a link under the name of the entry. Opening that name for writing
// would follow the link and overwrite the file outside, so the link itself has to give way to a
// new file. The outside text, the kind of file and the new text are checked separately.
TEST(ZipArchive, LinkInTheDestinationIsReplacedNotWrittenThrough)
{
    ZIB_REQUIRE_PROGRAM("zip");
    QTemporaryDir dir;
    const QString outside = dir.path() + "/outside.txt";
    ASSERT_TRUE(put(outside, "keep me"));
    ASSERT_TRUE(put(dir.path() + "/src/page.html", "new page"));
    // The tool runs inside src, so the entry is called page.html without a folder in front and
    // meets the link of that name.
    const auto r = runIn(dir.path() + "/src", "zip", {"-q", "../a.zip", "page.html"});
    ASSERT_EQ(r.exitCode, 0);
    QDir().mkpath(dir.path() + "/dest");
    ASSERT_TRUE(QFile::link(outside, dir.path() + "/dest/page.html"));
    EXPECT_EQ(ZipArchive::unzip(dir.path() + "/a.zip", dir.path() + "/dest"), 1);
    EXPECT_EQ(testsupport::readFile(outside), "keep me");
    EXPECT_FALSE(QFileInfo(dir.path() + "/dest/page.html").isSymLink());
    EXPECT_EQ(testsupport::readFile(dir.path() + "/dest/page.html"), "new page");
}

TEST(ZipArchive, RoundTripWithTheRealTools)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    QTemporaryDir dir;
    const QString src = dir.path() + "/src";
    const QByteArray big(300000, 'a');
    // The two bytes are one accented letter in UTF-8; they must come back unchanged, as the
    // content is bytes and not text to be converted.
    ASSERT_TRUE(put(src + "/top.html", "<html>\xc3\xa9</html>"));
    ASSERT_TRUE(put(src + "/sub/deeper/image0.JPG", big));
    ASSERT_TRUE(put(src + "/.hidden", "h"));
    ASSERT_TRUE(put(src + "/empty.txt", ""));

    ZipArchive zip;
    ASSERT_TRUE(zip.createNew(dir.path() + "/out.zip"));
    ASSERT_TRUE(zip.appendFolder(src));
    ASSERT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();

    // The -t option makes unzip read each entry and compare its checksum, so a tool other than
    // this class confirms the archive.
    const auto test = testsupport::run("unzip", {"-t", dir.path() + "/out.zip"});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    // Names are relative to the folder that was appended, without the folder's own name. Hidden
    // and empty files must be there too.
    EXPECT_EQ(unzipNames(dir.path() + "/out.zip"),
              QSet<QString>({"top.html", "sub/deeper/image0.JPG", ".hidden", "empty.txt"}));

    EXPECT_EQ(ZipArchive::unzip(dir.path() + "/out.zip", dir.path() + "/back"), 4);
    EXPECT_EQ(testsupport::readFile(dir.path() + "/back/sub/deeper/image0.JPG"), big);
    EXPECT_EQ(testsupport::readFile(dir.path() + "/back/top.html"), "<html>\xc3\xa9</html>");

    // An archive without entries is still a valid archive.
    ASSERT_TRUE(zip.createNew(dir.path() + "/empty.zip"));
    // createNew starts the same object afresh, so the four files appended before must not turn up
    // in this archive. The result 0 below is a success with nothing to unpack.
    ASSERT_TRUE(zip.writeAndClose());
    EXPECT_EQ(ZipArchive::unzip(dir.path() + "/empty.zip", dir.path() + "/none"), 0);
}

// A note rides in the archive's directory: other tools read the archive as
// before, and the facts tell a file that holds an entry's data from one
// that does not.
TEST(ZipArchive, EntryNotesComeBackWithTheFactsThatTellTheirFiles)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    QTemporaryDir dir;
    const QString src = dir.path() + "/src";
    ASSERT_TRUE(put(src + "/image0@2x.PNG", QByteArray(5000, 'p')));
    ASSERT_TRUE(put(src + "/page.html", "<html>page</html>"));
    ZipArchive zip;
    ASSERT_TRUE(zip.createNew(dir.path() + "/out.zip"));
    ASSERT_TRUE(zip.appendFolder(src));
    // The note is attached by entry name after the folder was appended and before the archive is
    // written. page.html gets none and must come back with an empty one.
    zip.setEntryNote("image0@2x.PNG", "r1:made-from-this");
    ASSERT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();

    const auto test = testsupport::run("unzip", {"-t", dir.path() + "/out.zip"});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    const QHash<QString, ZipEntryFacts> facts = ZipArchive::entryFacts(dir.path() + "/out.zip");
    ASSERT_EQ(facts.size(), 2);
    EXPECT_EQ(facts.value("image0@2x.PNG").note, "r1:made-from-this");
    EXPECT_EQ(facts.value("page.html").note, QByteArray());
    EXPECT_EQ(facts.value("image0@2x.PNG").size, 5000);

    ASSERT_EQ(ZipArchive::unzip(dir.path() + "/out.zip", dir.path() + "/back"), 2);
    EXPECT_TRUE(ZipArchive::fileHoldsEntry(dir.path() + "/back/image0@2x.PNG", facts.value("image0@2x.PNG")));
    EXPECT_FALSE(ZipArchive::fileHoldsEntry(dir.path() + "/back/page.html", facts.value("image0@2x.PNG")));
    // The same size, other bytes.
    ASSERT_TRUE(put(dir.path() + "/back/image0@2x.PNG", QByteArray(4999, 'p') + 'q'));
    // The file has 4999 bytes of p and one q, which is again 5000, the size in the facts. A
    // comparison of sizes would accept it, so the content has to count.
    EXPECT_FALSE(ZipArchive::fileHoldsEntry(dir.path() + "/back/image0@2x.PNG", facts.value("image0@2x.PNG")));
    // A file that does not exist is simply not a match; the caller need not check for it first.
    EXPECT_FALSE(ZipArchive::fileHoldsEntry(dir.path() + "/back/missing", facts.value("page.html")));
    // An archive that cannot be read has no facts.
    ASSERT_TRUE(put(dir.path() + "/broken.zip", "not an archive"));
    EXPECT_TRUE(ZipArchive::entryFacts(dir.path() + "/broken.zip").isEmpty());
}

// A page of many pictures unpacks in pieces side by side: every file comes
// out whole, and damage in any one of them takes every file back out.
TEST(ZipArchive, ALargeArchiveUnpacksWholeAndOneDamagedEntryTakesEveryFileBack)
{
    QTemporaryDir dir;
    const QString src = dir.path() + "/src";
    QHash<QString, QByteArray> files;
    files.insert("page.html", "<html>page</html>");
    for (int i = 0; i < 48; ++i) {
        // Sizes run from 400000 to 447000 and are multiples of 4, so filling size / 4 words of 32
        // bits leaves no byte unset. Each picture has its own fixed seed, which makes the contents
        // differ from one another and repeat from run to run.
        QByteArray bytes(400000 + 1000 * i, Qt::Uninitialized);
        QRandomGenerator random(quint32(i + 1));
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        files.insert(QString("page/image%1%2.JPG").arg(i).arg(i % 2 ? "o" : "@2x"), bytes);
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        ASSERT_TRUE(put(src + "/" + it.key(), it.value()));
    ZipArchive zip;
    const QString archive = dir.path() + "/page.zip";
    ASSERT_TRUE(zip.createNew(archive));
    ASSERT_TRUE(zip.appendFolder(src));
    ASSERT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();

    QString error;
    // The count includes the page, so 49 files are expected.
    ASSERT_EQ(ZipArchive::unzip(archive, dir.path() + "/back", &error), files.size()) << error.toStdString();
    const QSet<QString> unpacked = treeOf(dir.path() + "/back");
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        EXPECT_TRUE(unpacked.contains(it.key())) << it.key().toStdString();
        // Comparing inside EXPECT_TRUE makes a mismatch print the file's name and not several
        // hundred thousand bytes.
        EXPECT_TRUE(testsupport::readFile(dir.path() + "/back/" + it.key()) == it.value()) << it.key().toStdString();
    }

    // One byte changed inside an early, a middle and a late picture (they
    // are stored as they are): the checksum fails, and nothing is left.
    for (const int damaged : {1, 24, 47}) {
        SCOPED_TRACE(damaged);
        const QString name = QString("page/image%1%2.JPG").arg(damaged).arg(damaged % 2 ? "o" : "@2x");
        QByteArray bytes = testsupport::readFile(archive);
        // A stored entry lies in the archive byte for byte, so 64 bytes from the middle of the
        // picture can be searched for there. If the pictures were deflated the search would find
        // nothing and the next check would stop the test.
        const qsizetype at = bytes.indexOf(files.value(name).mid(5000, 64));
        ASSERT_GE(at, 0);
        // Exclusive or with a value other than zero always changes the byte, whatever it was. The
        // archive's length and directory stay as they are, so the fault shows up only when the
        // entry's data is checked.
        bytes[at + 10] = char(bytes[at + 10] ^ 0x5a);
        const QString broken = dir.path() + "/broken.zip";
        ASSERT_TRUE(testsupport::writeFile(broken, bytes));
        const QString destination = dir.path() + QString("/gone%1").arg(damaged);
        error.clear();
        EXPECT_LT(ZipArchive::unzip(broken, destination, &error), 0);
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
        // The destination did not exist before the call, so the failed call has to remove the
        // folder itself along with the files it had unpacked.
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
}

// A page of camera photos holds more than the unpack bound in stored
// pictures: it must open again. Deflated bytes keep the bound, and stored
// entries that share their bytes in the file are refused.
TEST(ZipArchive, StoredPicturesPastTheUnpackBoundComeBackAndSharedBytesAreRefused)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    QTemporaryDir dir;
    ZipArchive::Limits limits;
    // The bound is 1048576 bytes, small enough to be passed with little data. Three stored
    // pictures of that size come to three times the bound and must unpack; two text files of the
    // same size must not.
    limits.maxTotalSize = 1 << 20;
    auto randomBytes = [](int size, quint32 salt) {
        QByteArray bytes(size, Qt::Uninitialized);
        // The size has to be a multiple of 4, or the last bytes would stay unset; 1 << 20 is one.
        QRandomGenerator(salt).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    };
    struct Case
    {
        const char *name;
        QStringList entries; // stored pictures (.JPG) and deflated text (.txt)
        bool unpacks;
    };
    const QList<Case> cases = {
        {"stored pictures thrice the bound", {"a.JPG", "b.JPG", "c.JPG", "page.txt"}, true},
        {"deflated text past the bound", {"a.txt", "b.txt"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = dir.path() + "/" + c.name;
        QHash<QString, QByteArray> files;
        quint32 salt = 1;
        for (const QString &name : c.entries) {
            // The salt goes up with each random file, so no two entries have the same bytes. The
            // page is 13 bytes long and hardly adds to the total.
            files.insert(name, name == "page.txt" ? QByteArray("<html></html>") : randomBytes(1 << 20, salt++));
            ASSERT_TRUE(put(src + "/" + name, files.value(name)));
        }
        ZipArchive zip;
        const QString archive = src + ".zip";
        ASSERT_TRUE(zip.createNew(archive));
        ASSERT_TRUE(zip.appendFolder(src));
        ASSERT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();
        QString error;
        const QString back = src + " back";
        const qint64 unpacked = ZipArchive::unzip(archive, back, &error, limits);
        if (!c.unpacks) {
            EXPECT_LT(unpacked, 0);
            EXPECT_TRUE(error.contains("more than")) << error.toStdString();
            // The folder must be gone as well, although the bound may be reached only after some
            // of the data was written.
            EXPECT_FALSE(QFileInfo::exists(back));
            continue;
        }
        ASSERT_EQ(unpacked, files.size()) << error.toStdString();
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            EXPECT_TRUE(testsupport::readFile(back + "/" + it.key()) == it.value()) << it.key().toStdString();
    }

    // One stored picture's bytes named by eight central records: the
    // archive is an eighth of what it would unpack to.
    const QString shared = dir.path() + "/shared.zip";
    // Each of the eight central records has offset 0 and so points at the one local header with
    // its 600000 bytes. Unpacked that would make 4800000 bytes from a file of little more than
    // 600000. The method field is 0, stored, and the checksum and sizes are right, so no single
    // entry looks wrong by itself.
    const QString script = "import sys, struct, zlib, random\n"
                           "data = random.Random(5).randbytes(600000)\n"
                           "crc = zlib.crc32(data)\n"
                           "local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 10, 0, 0, 0, 33, crc, len(data), len(data), 5, 0)"
                           " + b'a.JPG' + data\n"
                           "central = b''\n"
                           "for n in range(8):\n"
                           "    name = b'%d.JPG' % n\n"
                           "    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x31e, 10, 0, 0, 0, 33, crc,"
                           " len(data), len(data), len(name), 0, 0, 0, 0, 0o100644 << 16, 0) + name\n"
                           "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 8, 8, len(central), len(local), 0)\n"
                           "open(sys.argv[1], 'wb').write(local + central + end)\n";
    ASSERT_TRUE(buildWithPython(script, shared));
    QString error;
    // The default limits are passed, so it is not the small bound of the cases above that refuses
    // this archive.
    EXPECT_LT(ZipArchive::unzip(shared, dir.path() + "/shared back", &error, ZipArchive::Limits()), 0);
    EXPECT_TRUE(error.contains("more than")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/shared back"));
}

// Pictures are copied into the archive here on several threads, the rest
// by the library: the archive must be the one the library alone writes.
TEST(ZipArchive, StoredEntriesCopiedOnSeveralThreadsGiveTheLibrarysOwnBytes)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    QTemporaryDir dir;
    QRandomGenerator random(124);
    // The calls share one generator with a fixed seed, so the files differ from each other but are
    // the same in each run of the test.
    auto noise = [&](qsizetype n) {
        QByteArray b(n, Qt::Uninitialized);
        for (char &c : b)
            c = char(random.generate() & 0xff);
        return b;
    };
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QByteArray>> files;
    };
    const QList<Case> cases = {
        {"photos, text and an incompressible file",
         {{"page.html", QByteArray(90000, 'x') + "<p>\xc3\xa9</p>"},
          {"image1o.JPG", noise(3 * 1024 * 1024 + 17)},
          {"image1@2x.JPG", noise(400001)},
          {"empty.png", {}},
          {"noise.bin", noise(70000)},
          {"empty.txt", {}},
          {"sub/Bild \xc3\xa4.jpg", noise(5000)},
          {"sub/z.css", "body { margin: 0 }\n"}}},
        {"photos only", {{"a.jpg", noise(2000000)}, {"b.gif", noise(10)}, {"c.PNG", noise(1 << 20)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = dir.path() + "/" + c.name;
        for (const auto &[name, bytes] : c.files)
            ASSERT_TRUE(put(src + "/" + name, bytes));
        // A read-only picture, and a time of odd seconds.
        QFile::setPermissions(src + "/" + c.files.first().first, QFile::ReadOwner | QFile::ReadGroup);
        for (const auto &[name, bytes] : c.files) {
            QFile f(src + "/" + name);
            // A file made read-only above may not open for writing, so reading is tried next. An
            // open file is needed to set its time, and its owner may do that even through a
            // read-only handle.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) || f.open(QIODevice::ReadOnly));
            // A zip entry's basic time field counts in steps of two seconds. With 7 seconds both
            // ways of writing have to round alike, or the archives would differ in these bytes.
            f.setFileTime(QDateTime(QDate(2026, 12, 26), QTime(3, 0, 7)), QFileDevice::FileModificationTime);
        }
        QByteArray archives[2];
        for (int byLibrary = 0; byLibrary < 2; ++byLibrary) {
            // The switch is static and so applies to the archives written after it, not to this
            // object alone. Index 0 holds the archive written with the copying threads, index 1
            // the one from the library alone.
            ZipArchive::setStoredEntriesWrittenByLibrary(byLibrary == 1);
            ZipArchive zip;
            const QString out = dir.path() + QString("/%1-%2.zip").arg(c.name).arg(byLibrary);
            ASSERT_TRUE(zip.createNew(out));
            ASSERT_TRUE(zip.appendFolder(src));
            ASSERT_TRUE(zip.setEntryNote(c.files.first().first, "r1:0123456789abcdef"));
            ASSERT_TRUE(zip.setEntryNote(c.files.last().first, "note"));
            const bool written = zip.writeAndClose();
            // Set back before the result is asserted, because a failed ASSERT leaves the test at
            // once and later tests would then run with the library writing everything.
            ZipArchive::setStoredEntriesWrittenByLibrary(false);
            ASSERT_TRUE(written) << zip.lastError().toStdString();
            archives[byLibrary] = testsupport::readFile(out);
            const auto test = testsupport::run("unzip", {"-t", out});
            EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
        }
        ASSERT_FALSE(archives[0].isEmpty());
        EXPECT_EQ(archives[0].size(), archives[1].size());
        // The message gives the offset of the first differing byte, which tells whether a header,
        // the data or the directory is to blame.
        EXPECT_TRUE(archives[0] == archives[1]) << "the archives differ first at byte "
            << std::mismatch(archives[0].cbegin(), archives[0].cend(), archives[1].cbegin(), archives[1].cend()).first
                   - archives[0].cbegin();
        // Reads the note from the archive written with the copying threads; equal bytes alone
        // would not show that the notes arrived in either.
        EXPECT_EQ(ZipArchive::entryFacts(dir.path() + QString("/%1-0.zip").arg(c.name)).value(c.files.first().first).note,
                  "r1:0123456789abcdef");
    }
}

TEST(ZipArchive, FailedWriteLeavesTheOldArchiveAndNoTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(put(dir.path() + "/a.txt", "old"));
    ZipArchive zip;
    ASSERT_TRUE(zip.createNew(dir.path() + "/doc.zip"));
    ASSERT_TRUE(zip.appendFile(dir.path() + "/a.txt"));
    ASSERT_TRUE(zip.writeAndClose());
    const QByteArray old = testsupport::readFile(dir.path() + "/doc.zip");

    // A text or a picture whose file vanishes before the archive is
    // written, beside pictures that are copied.
    for (const QString vanishing : {"b.txt", "b.jpg"}) {
        SCOPED_TRACE(vanishing.toStdString());
        ASSERT_TRUE(put(dir.path() + "/" + vanishing, "new"));
        // The picture that stays is 2 MiB, so there is real copying to break off when the other
        // file turns out to be missing.
        ASSERT_TRUE(put(dir.path() + "/more/c.jpg", QByteArray(2 << 20, 'c')));
        ASSERT_TRUE(zip.createNew(dir.path() + "/doc.zip"));
        ASSERT_TRUE(zip.appendFile(dir.path() + "/" + vanishing));
        ASSERT_TRUE(zip.appendFile(dir.path() + "/more/c.jpg"));
        // The file is removed after it was appended with success. Appending does not keep the
        // contents, so the loss is noticed only in writeAndClose, and that call has to report it.
        QFile::remove(dir.path() + "/" + vanishing);
        EXPECT_FALSE(zip.writeAndClose());
        EXPECT_FALSE(zip.lastError().isEmpty());
        EXPECT_EQ(testsupport::readFile(dir.path() + "/doc.zip"), old);
        // Hidden files are listed because temporaries have names that begin with a dot. The folder
        // "more" does not appear, as the filter takes files only.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt", "doc.zip"}));
    }

    // A damaged archive is refused and leaves no partial file behind.
    QByteArray damaged = old;
    const qsizetype header = damaged.indexOf("PK\x03\x04");
    ASSERT_GE(header, 0);
    // Zip headers store numbers with the low byte first: the bytes 05 00 are 5. The cast to uchar
    // keeps bytes from 0x80 up from turning negative where char is signed.
    const auto u16 = [&](qsizetype at) { return int(uchar(damaged[at])) | int(uchar(damaged[at + 1])) << 8; };
    // A local header has 30 fixed bytes, with the length of the name at offset 26 and that of the
    // extra field at 28; both follow the fixed part. For a.txt without an extra field the data
    // starts at 30 + 5 = 35. Changing a byte before that point would damage a header and not the
    // content.
    const qsizetype data = header + 30 + u16(header + 26) + u16(header + 28);
    damaged[data] = char(damaged[data] ^ 0x55); // inside the stored data
    ASSERT_TRUE(put(dir.path() + "/damaged.zip", damaged));
    EXPECT_LT(ZipArchive::unzip(dir.path() + "/damaged.zip", dir.path() + "/d"), 0);
    EXPECT_TRUE(treeOf(dir.path() + "/d").isEmpty());
    // The folders the failed call made are gone too; one that was there
    // before stays.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/d"));
    // None of the three levels existed, so the failed call has to take back new and deeper as well
    // as d.
    EXPECT_LT(ZipArchive::unzip(dir.path() + "/damaged.zip", dir.path() + "/new/deeper/d"), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/new"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/kept"));
    EXPECT_LT(ZipArchive::unzip(dir.path() + "/damaged.zip", dir.path() + "/kept/d"), 0);
    EXPECT_TRUE(QFileInfo(dir.path() + "/kept").isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/kept/d"));
}

// A name the file system takes, though not the temporary name written
// beside it first: the write fails at once with the system's reason, the
// same whether the library or the copying threads would have written it,
// and leaves what was there.
TEST(ZipArchive, ATargetWithNoRoomForItsTemporaryNameFailsWithTheSystemsReason)
{
    QTemporaryDir dir;
    // The name has 254 bytes, within the usual limit of 255. A temporary name puts a dot in front
    // and a dot with six characters behind, which makes 262 and is too long.
    const QString target = dir.path() + u'/' + QString(250, u'x') + QStringLiteral(".zip");
    ASSERT_TRUE(put(dir.path() + "/a.txt", "words"));
    ASSERT_TRUE(put(dir.path() + "/b.jpg", QByteArray(2 << 20, 'b')));
    // The expected text is built from the system's own message for this error, so the test does
    // not depend on its wording or language.
    const QString reason = QStringLiteral("Cannot write in %1: %2")
                               .arg(QFileInfo(target).absolutePath(), QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
    // Four runs: with and without an earlier archive, and with a text alone or together with a
    // picture. The picture brings in the copying threads, which must fail in the same words as the
    // library's way.
    for (const bool previous : {false, true})
        for (const QStringList &files : {QStringList{"a.txt"}, QStringList{"a.txt", "b.jpg"}}) {
            SCOPED_TRACE(files.join(u',').toStdString() + (previous ? " over a previous version" : " as a new file"));
            if (previous) {
                ASSERT_TRUE(put(target, "the previous version"));
            } else {
                QFile::remove(target);
            }
            ZipArchive zip;
            ASSERT_TRUE(zip.createNew(target));
            for (const QString &f : files)
                ASSERT_TRUE(zip.appendFile(dir.path() + u'/' + f));
            EXPECT_FALSE(zip.writeAndClose());
            EXPECT_EQ(zip.lastError().toStdString(), reason.toStdString());
            // The list has to be in name order to match the sorted listing. The target's name
            // begins with x and so belongs at the end.
            QStringList left{"a.txt", "b.jpg"};
            if (previous) {
                EXPECT_EQ(testsupport::readFile(target), "the previous version");
                left << QFileInfo(target).fileName();
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(),
                      left.join(u' ').toStdString());
        }
}

namespace {

// Registered before libzip brings OpenSSL in, so it runs after any exit
// handler OpenSSL registers: OpenSSL must still be usable then.
void checkCryptoAtExit()
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process. Loading it here
    // would bring in a fresh copy and hide that the one in use was gone.
    void *crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD);
    using Init = int (*)(std::uint64_t, const void *);
    // OPENSSL_init_crypto returns 1 while OpenSSL can be used and 0 once it has cleaned up, so
    // calling it without options serves as a question.
    const auto init = crypto ? reinterpret_cast<Init>(dlsym(crypto, "OPENSSL_init_crypto")) : nullptr;
    if (!init || init(0, nullptr) != 1) {
        std::fputs("OpenSSL was cleaned up before the process ended\n", stderr);
        // This runs while the process is already exiting, where calling exit again is undefined.
        // _Exit ends at once and still gives the parent a code other than zero.
        std::_Exit(3);
    }
}

} // namespace

// Packing threads may still be ending while the process quits, and OpenSSL
// (which libzip brings) frees their state as they end: it must not have
// freed its own in an exit handler before.
TEST(ZipArchive, OpenSslThatTheLibraryBringsLastsUntilTheProcessEnds)
{
    // The run that starts the child returns here; what follows happens in the child, whose whole
    // life, exit handlers included, belongs to this test.
    if (testsupport::ranInOwnProcess("ZIB_TEST_CRYPTO_AT_EXIT"))
        return;
    // Exit handlers run in reverse order of registration, so this line must stay ahead of the
    // first archive that is written.
    std::atexit(checkCryptoAtExit);
    QTemporaryDir dir;
    ASSERT_TRUE(put(dir.path() + "/a.txt", "text"));
    ZipArchive zip;
    ASSERT_TRUE(zip.createNew(dir.path() + "/doc.zip"));
    ASSERT_TRUE(zip.appendFile(dir.path() + "/a.txt"));
    ASSERT_TRUE(zip.writeAndClose());
    // The exit check fails in the same way whether OpenSSL was cleaned up or was not loaded at
    // all. This line tells the second case apart.
    EXPECT_TRUE(dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD)) << "libzip came without OpenSSL";
}

// Follows several targets through one commit: a is written twice, b and d are new, c cannot be
// replaced, e is packed on another thread, and the job for f fails. Before the commit the folder
// must look untouched to a reader; after it the good ones are in place, and the failed ones are
// reported without holding up the rest.
TEST(ZipArchive, DeferredArchivesKeepTheOldOnesUntilTheCommitAndAFailedOneKeepsItsOld)
{
    QTemporaryDir dir;
    const QString docs = dir.path() + "/docs";
    ASSERT_TRUE(QDir().mkpath(docs));
    // The source folder is named after the text, so each version is packed from a folder of its
    // own and no file of an earlier one slips in.
    auto pack = [&](const QString &name, const QByteArray &text) {
        const QString folder = dir.path() + "/src-" + QString::fromLatin1(text);
        EXPECT_TRUE(put(folder + "/page.html", text));
        ZipArchive zip;
        EXPECT_TRUE(zip.createNew(docs + u'/' + name));
        EXPECT_TRUE(zip.appendFolder(folder));
        EXPECT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();
    };
    // Unpacks into a folder with a random name, so an earlier result cannot be read by mistake. An
    // archive that does not hold exactly one file gives an empty array, which matches none of the
    // expected texts.
    auto unpacked = [&](const QString &name) {
        const QString to = dir.path() + "/out-" + QString::number(QRandomGenerator::global()->generate());
        return ZipArchive::unzip(docs + u'/' + name, to) == 1 ? testsupport::readFile(to + "/page.html") : QByteArray();
    };
    pack("a.zip", "a-old");
    pack("c.zip", "c-old");
    const QByteArray aOld = testsupport::readFile(docs + "/a.zip");
    QStringList failed;
    {
        ZipArchive::DeferredCommits commits;
        ZipArchive::DeferredCommits inner; // leaves everything to the first
        pack("a.zip", "a-new");
        pack("a.zip", "a-newer");
        pack("b.zip", "b-new");
        pack("c.zip", "c-new");
        // Packs run on another thread join the same commit.
        commits.run(docs + "/e.zip", [&] {
            pack("e.zip", "e-new");
            // The job's result is what the commit goes by: true here lets e be put in place, while
            // the job for f returns false and is reported as failed.
            return true;
        });
        EXPECT_TRUE(ZipArchive::DeferredCommits::isPending(docs + "/e.zip"));
        commits.run(docs + "/f.zip", [] { return false; });
        // Waiting for a target ends when its job is done, not when its archive is in place; the
        // next line shows that e still does not exist.
        commits.waitFor(docs + "/e.zip");
        EXPECT_FALSE(QFileInfo::exists(docs + "/e.zip"));
        // Until the commit the targets are as they were, and a reader's
        // clean-up of leftovers keeps what waits.
        EXPECT_EQ(testsupport::readFile(docs + "/a.zip"), aOld);
        EXPECT_FALSE(QFileInfo::exists(docs + "/b.zip"));
        EXPECT_EQ(ZipArchive::removeStaleTemporaries(docs + "/a.zip"), 0);
        EXPECT_TRUE(ZipArchive::DeferredCommits::isPending(docs + "/b.zip"));
        // The 2 are the old a.zip and c.zip; the 4 are the files waiting for a, b, c and e. The
        // second pack of a took the place of the first, and f produced nothing.
        EXPECT_EQ(QDir(docs).entryList(QDir::Files | QDir::Hidden).size(), 2 + 4) << "one waiting file per target";
        // An inner scope commits nothing and reports no failures. The a.zip checked next is still
        // the old one.
        EXPECT_TRUE(inner.commit().isEmpty());
        EXPECT_EQ(testsupport::readFile(docs + "/a.zip"), aOld);
        // c cannot be replaced: a folder took its place.
        ASSERT_TRUE(QFile::remove(docs + "/c.zip"));
        ASSERT_TRUE(put(docs + "/c.zip/inside.txt", "x"));
        failed = commits.commit();
        EXPECT_FALSE(ZipArchive::DeferredCommits::isPending(docs + "/b.zip"));
        pack("d.zip", "d-new"); // after a commit: the end of the scope commits
        EXPECT_FALSE(QFileInfo::exists(docs + "/d.zip"));
    }
    // f is listed because its job failed, c because its finished archive could not replace a
    // folder.
    EXPECT_EQ(failed, QStringList({docs + "/f.zip", docs + "/c.zip"}));
    EXPECT_EQ(unpacked("a.zip"), "a-newer");
    EXPECT_EQ(unpacked("b.zip"), "b-new");
    EXPECT_EQ(unpacked("e.zip"), "e-new");
    EXPECT_EQ(unpacked("d.zip"), "d-new");
    EXPECT_TRUE(QFileInfo(docs + "/c.zip/inside.txt").isFile());
    // No hidden file may be left, not even the one that waited for c. c.zip is missing from the
    // list because it is now a folder.
    EXPECT_EQ(QDir(docs).entryList(QDir::Files | QDir::Hidden), QStringList({"a.zip", "b.zip", "d.zip", "e.zip"}));
    // Without one, a write replaces its target at once.
    pack("a.zip", "a-last");
    EXPECT_EQ(unpacked("a.zip"), "a-last");
}

// Under a commit the folder is read once for many archives: what killed
// writes left beside each archive still goes when that archive is written,
// and nothing else does.
TEST(ZipArchive, DeferredWritesRemoveTheLeftoversOfTheirOwnTargetsOnly)
{
    QTemporaryDir dir;
    const QString docs = dir.path() + "/docs";
    ASSERT_TRUE(put(dir.path() + "/src/page.html", "text"));
    ASSERT_TRUE(put(dir.path() + "/outside.txt", "theirs"));
    // A leftover is named with a dot, the target's name, a dot and six characters. The second has
    // two such endings: it is the temporary made while another temporary was being written.
    const QStringList gone{".a.zip.a1B2c3", ".a.zip.Zz9Yy8.q1W2e3", ".c.zip.Mn0pQr"};
    // Each name misses by one thing. b.zip is not written here, "short" has five characters and
    // not six, the third belongs to a target called a.zip.a1B2c3.zip, and the last has no dot in
    // front.
    const QStringList stay{".b.zip.x1Y2z3", ".a.zip.short", ".a.zip.a1B2c3.zip.k9J8h7", "a.zip.n0tOur"};
    for (const QString &name : gone + stay)
        ASSERT_TRUE(put(docs + u'/' + name, "left"));
    // The link has the name of a leftover but is not a plain file, so it stays and the file it
    // points to is not touched.
    ASSERT_TRUE(QFile::link(dir.path() + "/outside.txt", docs + "/.a.zip.L1n2k3"));
    {
        ZipArchive::DeferredCommits commits;
        // a.zip is written twice in one commit, so its own waiting file from the first write is
        // also in the folder during the second.
        for (const char *name : {"a.zip", "c.zip", "a.zip"}) {
            ZipArchive zip;
            ASSERT_TRUE(zip.createNew(docs + u'/' + QLatin1String(name)));
            ASSERT_TRUE(zip.appendFolder(dir.path() + "/src"));
            ASSERT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();
        }
        EXPECT_TRUE(commits.commit().isEmpty());
    }
    QStringList expected = stay + QStringList{"a.zip", "c.zip", ".a.zip.L1n2k3"};
    expected.sort();
    QStringList found = QDir(docs).entryList(QDir::Files | QDir::Hidden | QDir::System);
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(testsupport::readFile(dir.path() + "/outside.txt"), "theirs");
}

TEST(ZipArchive, EntryNamesThatStayInside)
{
    struct Case
    {
        QString name;
        bool safe;
        QString cleaned;
    };
    // A part that is exactly ".." is refused wherever it stands, even in a/.., which would end in
    // the folder itself; a..b is an ordinary name. Backslashes count as separators and a drive
    // letter as absolute. An empty name and a single dot name no file. Accepted names lose "./",
    // doubled slashes and a slash at the end.
    const QList<Case> cases = {
        {"a.html", true, "a.html"},       {"N/image0.JPG", true, "N/image0.JPG"},
        {"./a//b", true, "a/b"},          {"dir/", true, "dir"},
        {"..", false, {}},                {"a/../../b", false, {}},
        {"a/..", false, {}},              {"/etc/passwd", false, {}},
        {"\\share\\x", false, {}},        {"c:x", false, {}},
        {"..\\x", false, {}},             {"", false, {}},
        {".", false, {}},                 {"a..b", true, "a..b"},
    };
    for (const Case &c : cases) {
        QString cleaned;
        EXPECT_EQ(ZipArchive::isSafeEntryName(c.name, &cleaned), c.safe) << c.name.toStdString();
        // The cleaned name is compared only for accepted names; the test promises nothing about it
        // after a refusal.
        if (c.safe) {
            EXPECT_EQ(cleaned, c.cleaned);
        }
    }
}

// Disabled on purpose: the writer of
// ZipArchive.KilledWritesLeaveTheOldOrTheNewArchiveAndNoLeftoversAfterTheNextOpen,
// which runs it in a child process of this executable (ctest lists it as not
// run). It packs the folders named in ZIB_ZIP_CHILD ("target|folderA|folderB") in
// turn over the target until it is killed.
TEST(ZipArchiveChild, DISABLED_PacksUntilKilled)
{
    const QStringList parts = qEnvironmentVariable("ZIB_ZIP_CHILD").split(u'|');
    // Without the variable there are not three parts, so a run that includes disabled tests skips
    // this one instead of looping without end.
    if (parts.size() != 3)
        GTEST_SKIP();
    for (int i = 0;; ++i) {
        ZipArchive zip;
        // The index alternates between the two folders: round 0 takes parts[1], round 1 parts[2],
        // round 2 parts[1] again. Each write therefore replaces one version with the other.
        if (!zip.createNew(parts[0]) || !zip.appendFolder(parts[1 + i % 2]))
            return;
        std::printf("writing %d\n", i);
        // Output to a pipe is held back until its buffer is full. Without the flush the parent
        // would not see the line in time and could not tell that writing has begun.
        std::fflush(stdout);
        if (!zip.writeAndClose())
            return;
    }
}

// Starts a child that keeps rewriting one archive, kills it at a random moment and then looks at
// the target, ten times over. The archive must unpack and hold one complete version, and a
// clean-up must leave nothing beside it. Each run starts from the archive the last one left.
TEST(ZipArchive, KilledWritesLeaveTheOldOrTheNewArchiveAndNoLeftoversAfterTheNextOpen)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Two versions of a package of a few hundred kB, so a write takes a while.
    QList<QMap<QString, QByteArray>> versions(2);
    for (int v = 0; v < 2; ++v) {
        const QString folder = tmp.filePath(QStringLiteral("v%1").arg(v));
        QDir().mkpath(folder);
        for (int f = 0; f < 12; ++f) {
            // Twelve parts of 40000 to 50967 bytes make 545802 bytes for each version. Version 0
            // uses all byte values and version 1 only 0 to 15, so the two differ in content and in
            // how far they can be packed.
            QByteArray data(40000 + 997 * f, Qt::Uninitialized);
            QRandomGenerator gen(quint32(v * 100 + f));
            for (char &c : data)
                c = char(gen.bounded(v == 0 ? 256 : 16));
            const QString name = QStringLiteral("part%1.bin").arg(f);
            testsupport::writeFile(folder + u'/' + name, data);
            versions[v].insert(name, data);
        }
    }
    const QString target = tmp.filePath(QStringLiteral("docs/Home.varudid"));
    // Version 0 is written before any child starts. Even a child killed during its very first
    // write then leaves an archive that has to open.
    QDir().mkpath(QFileInfo(target).absolutePath());
    {
        ZipArchive zip;
        ASSERT_TRUE(zip.createNew(target));
        ASSERT_TRUE(zip.appendFolder(tmp.filePath(QStringLiteral("v0"))));
        ASSERT_TRUE(zip.writeAndClose());
    }
    // Seeded anew on each run of the test, so the moments of the kills vary between runs and reach
    // different points of a write.
    QRandomGenerator gen = QRandomGenerator::securelySeeded();
    for (int run = 0; run < 10; ++run) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZIB_ZIP_CHILD"),
                   QStringList{target, tmp.filePath(QStringLiteral("v0")), tmp.filePath(QStringLiteral("v1"))}.join(u'|'));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ZipArchiveChild.DISABLED_PacksUntilKilled"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(testsupport::waitStarted(child, QStringLiteral("the packing child process")));
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Kill at a random moment once the writing has begun.
        while (!out.contains("writing") && t.elapsed() < 20000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(50);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("writing")) << child.readAllStandardError().toStdString();
        // Waits for up to just under 60 milliseconds after the first line was seen, so the kill
        // can fall before, during or after a replacement.
        QThread::usleep(gen.bounded(60000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(5000);

        const QString unpacked = tmp.filePath(QStringLiteral("unpacked%1").arg(run));
        ASSERT_GT(ZipArchive::unzip(target, unpacked), 0) << "run " << run;
        QMap<QString, QByteArray> found;
        for (const QString &name : QDir(unpacked).entryList(QDir::Files))
            found.insert(name, testsupport::readFile(unpacked + u'/' + name));
        // The whole set of names and contents must equal one version. Parts from both, or a
        // missing part, fail even though the archive itself opens.
        EXPECT_TRUE(found == versions[0] || found == versions[1]) << "run " << run;
        // The killed child had no chance to remove its temporary file; this sweep takes its place
        // before the folder is listed.
        ZipArchive::removeStaleTemporaries(target);
        EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Home.varudid")})
            << "run " << run;
    }
}

// What a killed run left is removed by the next; what this process writes
// stays, and so do hidden files of other names.
TEST(ZipArchive, TemporariesOfEarlierRunsGoAndThoseOfThisRunStay)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    // The caller decides by the target's name which files it answers for. That is why
    // .notes.txt.Ab12Cd stays although it has the form of a temporary and is old enough.
    auto ours = [](const QString &name) { return name.endsWith(QLatin1String(".varudid")); };
    struct Case
    {
        const char *name;
        bool old;    // written before this process started
        bool removed;
    };
    // A file goes only if its name has the full form, its target is accepted and it is older than
    // this process. Apart from the first two, each case fails one of these; .page6 has a second
    // ending of two characters where six are needed.
    const Case cases[] = {
        {".page1.varudid.Ab12Cd", true, true},          // a killed pack
        {".page2.varudid.Ab12Cd.xY34zW", true, true},   // the library's own temporary
        {".page3.varudid.Ab12Cd", false, false},        // a pack of this run
        {".notes.txt.Ab12Cd", true, false},             // not a page document's
        {".page4.varudid.short", true, false},          // not a temporary name
        {"page5.varudid", true, false},                 // a page document
        {".page6.varudid.Ab12Cd.Ef", true, false},
    };
    for (const Case &c : cases) {
        const QString path = folder + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(testsupport::writeFile(path, "data"));
        if (c.old) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // An hour back lies before the start of this test process, while the file that is not
            // set back is newer and counts as one of its own.
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
    }
    // A link to an old temporary elsewhere is not followed.
    const QString outside = folder + QStringLiteral("/outside/.page7.varudid.Ab12Cd");
    ASSERT_TRUE(testsupport::writeFile(outside, "data"));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/.page8.varudid.Ab12Cd")));

    // The result is the number of files removed, here .page1 and .page2.
    EXPECT_EQ(ZipArchive::removeStaleTemporariesIn(folder, ours), 2);
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(folder + u'/' + QLatin1String(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// The library loads once per process, so the missing one is tried in a
// process of its own: this test runs itself again with the archive to read.
TEST(ZipArchive, WithoutTheLibraryEveryStepSaysWhyAndWritesNothing)
{
    constexpr char kMissing[] = "libzib-missing-zip.so.4";
    const QString readable = qEnvironmentVariable("ZIB_TEST_ZIP_TO_READ");
    // In the first run the variable is empty. That process still has the real library and uses it
    // to pack an archive for the child to try, so the child's failures cannot be blamed on the
    // file.
    if (readable.isEmpty()) {
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("page.txt"));
        ASSERT_TRUE(testsupport::writeFile(source, "a page"));
        const QString archive = work.filePath(QStringLiteral("site.zip"));
        ZipArchive zip;
        ASSERT_TRUE(zip.createNew(archive));
        ASSERT_TRUE(zip.appendFile(source));
        ASSERT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();
        // The temporary folder lives until this block is left, so the archive is there for as long
        // as the child needs it.
        testsupport::ranInOwnProcess("ZIB_TEST_ZIP_TO_READ", QFile::encodeName(archive));
        return;
    }

    // The name has to be set before the first use in this process, since the library is loaded
    // once and a later change would come too late.
    ZipArchive::setLibraryName(kMissing);
    ASSERT_EQ(dlopen(kMissing, RTLD_NOW | RTLD_LOCAL), nullptr);
    // dlerror describes the latest failure and forgets it once asked, so it is read directly after
    // the failed dlopen and kept.
    const QString reason = QString::fromUtf8(dlerror());
    const QString expected = QStringLiteral("The archive library %1 could not be loaded: %2").arg(kMissing, reason);
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("page.txt"));
    ASSERT_TRUE(testsupport::writeFile(source, "a page"));
    // Twice each: a second use after the failed load fails the same way.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString archive = work.filePath(QStringLiteral("new.zip"));
        ZipArchive zip;
        ASSERT_TRUE(zip.createNew(archive));
        ASSERT_TRUE(zip.appendFile(source));
        // createNew and appendFile succeed without the library; the write is the first step that
        // needs it and the one that has to say why it failed.
        EXPECT_FALSE(zip.writeAndClose());
        EXPECT_EQ(zip.lastError(), expected);
        EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.txt")});

        const QString into = work.filePath(QStringLiteral("into"));
        QString error;
        EXPECT_EQ(ZipArchive::unzip(readable, into, &error), -1);
        EXPECT_EQ(error, expected);
        EXPECT_TRUE(!QFileInfo::exists(into) || QDir(into).isEmpty());
        // Starts as true so that the call has to set it to false. An empty list alone could also
        // mean an archive without entries.
        bool ok = true;
        EXPECT_TRUE(ZipArchive::listEntries(readable, &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
}

// A pack running on another thread keeps its temporaries while this thread
// reads the same document (each read sweeps leftovers), both while it writes
// and while it waits for its commit.
TEST(ZipArchive, APackOnAnotherThreadKeepsItsTemporariesWhileTheDocumentIsSwept)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("Home"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QRandomGenerator gen(124);
    for (int i = 0; i < 12; ++i) {
        // Twelve files of 1 MiB with random bytes do not pack smaller, which keeps each write
        // going long enough for many sweeps to fall into it.
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/part%1.bin").arg(i), bytes));
    }
    const QString target = tmp.filePath(QStringLiteral("Home.varudid"));
    for (const bool deferred : {false, true}) {
        std::atomic<bool> finished{false};
        std::atomic<bool> ok{true};
        std::atomic<bool> written{false};
        std::atomic<bool> release{false};
        // A plain string shared without a lock: the packing thread writes it, and this thread
        // reads it only after the join.
        QString error;
        std::thread packer([&] {
            // The scope is opened on the packing thread, the same one that writes and commits.
            // Without deferral it stays empty, and each write replaces the target directly.
            std::optional<ZipArchive::DeferredCommits> commits;
            if (deferred)
                commits.emplace();
            for (int round = 0; round < 3 && ok; ++round) {
                ZipArchive zip;
                if (!zip.createNew(target) || !zip.appendFolder(folder) || !zip.writeAndClose()) {
                    error = zip.lastError();
                    ok = false;
                }
            }
            written = true;
            // Keeps the finished archive waiting until the other thread has swept, so the time
            // between write and commit is tested too.
            while (deferred && !release)
                std::this_thread::yield();
            if (commits && !commits->commit().isEmpty())
                ok = false;
            finished = true;
        });
        QElapsedTimer watch;
        watch.start();
        while (!finished && watch.elapsed() < 20000) {
            // Read before the sweep. If it was already true, the sweep that follows ran entirely
            // after the writing had ended, and only then is the commit released. Read afterwards,
            // it could release the commit without such a sweep.
            const bool wasWritten = written;
            ZipArchive::removeStaleTemporaries(target);
            // Swept at least once more while the commit waits.
            if (wasWritten)
                release = true;
        }
        // Needed when the loop ends by its time limit: without it the packing thread would go on
        // waiting and the join would never return.
        release = true;
        packer.join();
        EXPECT_TRUE(ok) << "deferred " << deferred << ": " << error.toStdString();
        const QString unpacked = tmp.filePath(QStringLiteral("unpacked%1").arg(int(deferred)));
        EXPECT_EQ(ZipArchive::unzip(target, unpacked), 12) << "deferred " << deferred;
        EXPECT_EQ(testsupport::readFile(unpacked + QStringLiteral("/part3.bin")),
                  testsupport::readFile(folder + QStringLiteral("/part3.bin")));
        // The second round then starts without an archive, so it cannot pass with the one the
        // first round left.
        QFile::remove(target);
    }
}
