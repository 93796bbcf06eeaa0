/*
 * Packs pages into documents, unpacks and renames them in a temporary folder, and compares the
 * files that result by name and by bytes. The fixture points the shared edition settings at that
 * folder, and makePage lays out a page for the packing, renaming and migration calls to work on.
 * Whether the classic or the website layout is used often hangs on the responsive setting, so a
 * test has to switch it before the call it affects. Archives are also made and read with the zip
 * and unzip programs, which keeps the packer from being checked against itself alone.
 */
#include <gtest/gtest.h>
#include "PageFileTestUtil.h"
#include "edition/EditionSettings.h"
#include "pagefile/PageMigration.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageWorkFolder.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

using namespace pagefiletest;

namespace {

// Edition settings for one test, restored afterwards.
class PagePackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy has to be taken before the first change, or TearDown would put back the test
        // values. The settings are shared by the whole process, so a value left behind would reach
        // the tests that run next.
        m_saved = EditionSettings::shared();
        EditionSettings &s = EditionSettings::shared();
        s.pageDocumentExtension = "varudid";
        s.legacyPageDocumentExtension = "zib";
        // The work folder lies inside the temporary folder, so what the code under test unpacks is
        // removed together with the fixture.
        s.tempWorkFolderPath = m_temp.path() + "/work";
        s.receivedPagesFolderName = "0000Received_Pages";
        s.plainDocumentNaming = false;
        s.responsiveMode = false;
        root = m_temp.path() + "/t";
        QDir().mkpath(root);
        QDir().mkpath(s.tempWorkFolderPath);
    }
    // GoogleTest calls this also after a failed ASSERT in the test body, so the settings are
    // restored in that case too.
    void TearDown() override { EditionSettings::shared() = m_saved; }

    void setResponsive(bool on) { EditionSettings::shared().responsiveMode = on; }

    // A page N in work folder PW with two images, a style file and the
    // responsive page parts.
    void makePage(const QString &pw, const QString &n, bool responsive, bool php = false)
    {
        // A failed ASSERT in here leaves makePage alone and not the test that called it; the test
        // then goes on with an incomplete page.
        PageWorkFolder w(pw, n);
        ASSERT_TRUE(put(w.pageFile(), "<html>" + n.toUtf8() + "</html>"));
        ASSERT_TRUE(put(w.thumbnail(), "png " + n.toUtf8()));
        ASSERT_TRUE(put(w.thumbnail2x(), "png2x " + n.toUtf8()));
        ASSERT_TRUE(put(w.pageFolder() + "/image0.JPG", QByteArray(5000, 'j')));
        ASSERT_TRUE(put(w.pageFolder() + "/image0@2x.JPG", QByteArray(9000, 'k')));
        ASSERT_TRUE(put(w.styleFile(), "body{}"));
        if (php) {
            ASSERT_TRUE(put(pw + "/" + n + ".php", "<?php ?>"));
        }
        // These files lie inside the page folder and carry the page name themselves: for About
        // they are About/About.html, About/About_body.txt and About/About_javascript.txt. A rename
        // therefore has to change names on both levels.
        if (responsive) {
            ASSERT_TRUE(put(w.designForm(), "design " + n.toUtf8()));
            ASSERT_TRUE(put(w.partFile(PageWorkFolder::Part::Body), "body"));
            ASSERT_TRUE(put(w.partFile(PageWorkFolder::Part::JavaScript), "js"));
        }
    }

    QString root;

private:
    QTemporaryDir m_temp;
    EditionSettings m_saved;
};

} // namespace

TEST_F(PagePackageTest, ClassicAndWebsiteLayoutsHoldExactlyTheirEntries)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    makePage(root, "Home", false);
    ASSERT_TRUE(put(root + "/Home.php", "<?php ?>"));

    struct Case
    {
        const char *name;
        bool website;
        QString archive;
        QSet<QString> entries;
    };
    // Home.html and Home.php both exist. In the classic layout the archive's extension decides
    // which one goes in: varudid takes the HTML page, drovikforms the PHP one. The website layout
    // takes both and keeps the images under Home/ instead of at the top.
    const QList<Case> cases = {
        {"classic", false, root + "/out/Home.varudid",
         {"image0.JPG", "image0@2x.JPG", "full.css", "Home.html", "Home.png", "Home@2x.png"}},
        {"classic forms", false, root + "/out/Home.drovikforms",
         {"image0.JPG", "image0@2x.JPG", "full.css", "Home.php", "Home.png", "Home@2x.png"}},
        {"website with php", true, root + "/out/Site.varudid",
         {"Home/image0.JPG", "Home/image0@2x.JPG", "Home/full.css", "Home.html", "Home.php", "Home.png",
          "Home@2x.png"}},
    };
    QDir().mkpath(root + "/out");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool ok = c.website ? PagePackage::zipDocument_mailchimp(root + "/Home", c.archive)
                                  : PagePackage::zipDocument(root + "/Home", c.archive);
        ASSERT_TRUE(ok);
        // Whole sets are compared, so an entry too many fails as well as one that is missing.
        EXPECT_EQ(unzipListNames(c.archive), c.entries);
        // With -t unzip reads every entry and checks its checksum, which the list of names alone
        // would not show.
        const auto t = testsupport::run("unzip", {"-t", "-q", c.archive});
        EXPECT_EQ(t.exitCode, 0) << t.out.toStdString();
    }

    // Without a PHP file the website layout stores only the HTML page.
    QFile::remove(root + "/Home.php");
    ASSERT_TRUE(PagePackage::zipDocument_mailchimp(root + "/Home", root + "/out/Only.varudid"));
    EXPECT_EQ(unzipListNames(root + "/out/Only.varudid"),
              QSet<QString>({"Home/image0.JPG", "Home/image0@2x.JPG", "Home/full.css", "Home.html", "Home.png",
                             "Home@2x.png"}));
}

TEST_F(PagePackageTest, ZipDocFollowsTheEditionAndAFailedPackKeepsTheOldDocument)
{
    makePage(root, "Home", false);
    const QString doc = root + "/Home.varudid";
    ASSERT_TRUE(PagePackage::zipDoc(doc, root + "/Home.html"));
    EXPECT_TRUE(unzipNames(doc).contains("image0.JPG"));
    setResponsive(true);
    // The same document is packed a second time with the other setting, so this call also has to
    // replace a file that exists.
    ASSERT_TRUE(PagePackage::zipDoc(doc, root + "/Home.html"));
    EXPECT_TRUE(unzipNames(doc).contains("Home/image0.JPG"));
    const QByteArray before = testsupport::readFile(doc);

    // The page folder cannot be read: the pack fails and says so, and the
    // document is the one from before.
    ASSERT_TRUE(QDir(root + "/Home").removeRecursively());
    ASSERT_TRUE(put(root + "/Home", "a file where the folder should be"));
    EXPECT_FALSE(PagePackage::zipDoc(doc, root + "/Home.html"));
    EXPECT_EQ(testsupport::readFile(doc), before);
    // The pack must not leave a partly written file beside the document. Names that start with a
    // dot are hidden on Unix, so without the Hidden filter such a file would not be listed.
    for (const QString &name : QDir(root).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(".Home.varudid")) << name.toStdString();
}

TEST_F(PagePackageTest, ArchivesFromTheRealZipToolNormaliseInBothLayouts)
{
    ZIB_REQUIRE_PROGRAM("zip");
    // Classic: the page folder's files at the top of the archive.
    const QString stage = root + "/stage";
    ASSERT_TRUE(put(stage + "/Home.html", "<html>classic</html>"));
    ASSERT_TRUE(put(stage + "/Home.png", "p"));
    ASSERT_TRUE(put(stage + "/Home@2x.png", "p2"));
    ASSERT_TRUE(put(stage + "/image0.JPG", "jpg"));
    ASSERT_TRUE(put(stage + "/full.css", "css"));
    // zip runs inside the stage folder so that the entries get names such as image0.JPG without a
    // folder before them.
    ASSERT_EQ(runIn(stage, "zip", {"-r", "-q", "../Home.varudid", "."}).exitCode, 0);

    const QString site = root + "/site";
    QDir().mkpath(site);
    // A page of that name is there already: the new one becomes Home4, then Home5.
    ASSERT_TRUE(put(site + "/Home.html", "existing"));
    const QString answer4 = PageMigration::migrateWebsitePage(root + "/Home.varudid", site + "/Home.varudid");
    EXPECT_EQ(answer4, site + "/Home4@2x.png");
    // The archive had its images at the top; after unpacking they lie in a folder with the page's
    // new name. treeOf lists folders too, hence the bare "Home4".
    EXPECT_EQ(treeOf(site), QSet<QString>({"Home.html", "Home4.html", "Home4.png", "Home4@2x.png", "Home4",
                                           "Home4/image0.JPG", "Home4/full.css"}));
    EXPECT_EQ(testsupport::readFile(site + "/Home.html"), "existing");
    EXPECT_EQ(testsupport::readFile(site + "/Home4.html"), "<html>classic</html>");
    EXPECT_EQ(PageMigration::migrateWebsitePage(root + "/Home.varudid", site + "/Home.varudid"),
              site + "/Home5@2x.png");
    EXPECT_TRUE(QFileInfo(site + "/Home5/image0.JPG").isFile());

    // A document of another extension is no page document here; forms are php.
    EXPECT_EQ(PageMigration::pageFileExtensionForDocument("x/A.drovikforms"), "php");
    EXPECT_EQ(PageMigration::pageFileExtensionForDocument("x/A.zib"), "html");
    EXPECT_EQ(PageMigration::pageFileExtensionForDocument("x/A.qmt"), "");
    ASSERT_TRUE(QFile::copy(root + "/Home.varudid", root + "/Home.qmt"));
    EXPECT_EQ(PageMigration::migrateWebsitePage(root + "/Home.qmt", site + "/Home.qmt"), "");
    // After Home4 and Home5 the next free name would be Home6, so its absence shows that the
    // refused document was not unpacked.
    EXPECT_FALSE(QFileInfo::exists(site + "/Home6.html"));

    // Website layout, inner name About inside the document Team.qmt.
    setResponsive(true);
    const QString web = root + "/web";
    makePage(web, "About", true);
    ASSERT_EQ(runIn(web, "zip", {"-r", "-q", "../Team.qmt", "About", "About.html", "About.png", "About@2x.png"})
                  .exitCode,
              0);
    const QString siteFolder = root + "/responsiveSite";
    QDir().mkpath(siteFolder);
    // Read before the migration, because the check further down needs the bytes as they were.
    const QByteArray asCopied = testsupport::readFile(root + "/Team.qmt");
    bool renamed = false;
    // The entries are named About and the document Team, so the page takes the document's name and
    // the flag reports the change. It has to reach the files inside the page folder as well, such
    // as Team/Team_body.txt.
    const QString page = PageMigration::migrateInputFileAndReturnPagePath(root + "/Team.qmt", true, siteFolder, &renamed);
    EXPECT_TRUE(renamed);
    EXPECT_EQ(page, siteFolder + "/Team.html");
    const QSet<QString> tree = treeOf(siteFolder);
    for (const char *name : {"Team.html", "Team.png", "Team@2x.png", "Team/image0.JPG", "Team/Team.html",
                             "Team/Team_body.txt", "Team/Team_javascript.txt"})
        EXPECT_TRUE(tree.contains(name)) << name;
    for (const QString &name : tree)
        EXPECT_FALSE(name.startsWith("About")) << name.toStdString();
    // The document itself keeps its bytes: only the unpacked copy is renamed.
    EXPECT_EQ(testsupport::readFile(root + "/Team.qmt"), asCopied);
    EXPECT_TRUE(unzipNames(root + "/Team.qmt").contains("About.html"));
    // Migrating into the same folder once more gives Team again and not a numbered name, unlike
    // migrateWebsitePage above.
    EXPECT_EQ(PageMigration::migrateInputFileAndReturnImagePath(root + "/Team.qmt", siteFolder),
              siteFolder + "/Team@2x.png");

    // A document whose inner name matches is not written again.
    const QByteArray packed = testsupport::readFile(root + "/Team.qmt");
    const QDateTime stamp = QFileInfo(root + "/Team.qmt").lastModified();
    // The answer is built from the document's own name, Team. Bytes and time are both compared,
    // since writing the same bytes again would show only in the time.
    EXPECT_EQ(PageMigration::isThereAPageWithTheSameFileNameInWebsite(root + "/Team.qmt"), "Team.html");
    EXPECT_EQ(testsupport::readFile(root + "/Team.qmt"), packed);
    EXPECT_EQ(QFileInfo(root + "/Team.qmt").lastModified(), stamp);

    // Outside a site: a new received-pages folder.
    const QString received = PageMigration::migrateInputFileAndReturnPagePath(root + "/Team.qmt", false, {});
    EXPECT_TRUE(received.startsWith(PagePackage::receivedPagesFolder() + "/"));
    EXPECT_TRUE(received.endsWith("/Team.html"));
    EXPECT_TRUE(QFileInfo(received).isFile());
}

TEST_F(PagePackageTest, RenameMovesEveryFileAndNeverOverwritesAnotherPage)
{
    setResponsive(true);
    makePage(root, "About", true);
    const QString renamed = PagePackage::prepAndRenameDoc(root + "/About.html", "About us.html");
    // The blank in "About us" is dropped when the name is cleaned, so the returned path and not
    // the requested name tells where the page is.
    EXPECT_EQ(renamed, root + "/Aboutus.html");
    // The style file moves with the rest: nothing of the page is lost.
    EXPECT_EQ(treeOf(root), QSet<QString>({"Aboutus.html", "Aboutus.png", "Aboutus@2x.png", "Aboutus",
                                           "Aboutus/image0.JPG", "Aboutus/image0@2x.JPG", "Aboutus/Aboutus.html",
                                           "Aboutus/Aboutus_body.txt", "Aboutus/Aboutus_javascript.txt",
                                           "Aboutus/full.css"}));
    // Its own cleaned name: nothing moves.
    EXPECT_EQ(PagePackage::prepAndRenameDoc(root + "/Aboutus.html", "Aboutus.html"), root + "/Aboutus.html");

    // Onto an existing page: every file of both pages is still there.
    makePage(root, "Home", true);
    // Gathers what the files hold, without their names, so a rename must leave the list the same.
    // QMultiMap gives its keys sorted and keeps equal ones; that matters because the images of
    // both pages have the same bytes, and a set would hide the loss of one.
    auto contents = [&]() {
        QMultiMap<QByteArray, int> all;
        for (const QString &f : treeOf(root))
            if (QFileInfo(root + "/" + f).isFile())
                all.insert(testsupport::readFile(root + "/" + f), 1);
        return all.keys();
    };
    const QList<QByteArray> before = contents();
    const QString clash = PagePackage::prepAndRenameDoc(root + "/Aboutus.html", "Home.html");
    // Home is taken, so the page becomes Home2. Numbering starts at 2 here, while the migration
    // above starts at 4.
    EXPECT_EQ(clash, root + "/Home2.html");
    EXPECT_EQ(testsupport::readFile(root + "/Home.html"), "<html>Home</html>");
    EXPECT_EQ(testsupport::readFile(root + "/Home2.html"), "<html>About</html>");
    EXPECT_EQ(testsupport::readFile(root + "/Home/Home.html"), "design Home");
    EXPECT_EQ(testsupport::readFile(root + "/Home2/Home2.html"), "design About");
    EXPECT_EQ(contents(), before);
}

TEST_F(PagePackageTest, PrepTempDocPathKeepsOnlyTheLastPage)
{
    makePage(root + "/a", "First", false);
    makePage(root + "/b", "Second", false);
    ASSERT_TRUE(PagePackage::zipDocument(root + "/a/First", root + "/First.varudid"));
    ASSERT_TRUE(PagePackage::zipDocument(root + "/b/Second", root + "/Second.varudid"));
    const QString temp = PagePackage::tempWorkFolder() + "/baseTemplateTemp";
    EXPECT_EQ(PagePackage::prepTempDocPath(root + "/First.varudid", "html"), temp + "/First.html");
    // Both calls unpack into the same temp folder, and the second clears out the first page. A
    // path from an earlier call is therefore no longer valid after the next one.
    EXPECT_EQ(PagePackage::prepTempDocPath(root + "/Second.varudid", "html"), temp + "/Second.html");
    EXPECT_EQ(treeOf(temp), QSet<QString>({"Second.html", "Second.png", "Second@2x.png", "Second",
                                           "Second/image0.JPG", "Second/image0@2x.JPG", "Second/full.css"}));
    EXPECT_EQ(testsupport::readFile(temp + "/Second.html"), "<html>Second</html>");
}

TEST_F(PagePackageTest, UnzipPathsAreStampedAndUnique)
{
    const QString a = PagePackage::generateUnzipPath();
    EXPECT_TRUE(a.startsWith(PagePackage::tempWorkFolder() + "/0000Received_Pages/"));
    const QString stamp = QFileInfo(a).fileName();
    EXPECT_EQ(stamp.size(), 12);
    // toLongLong gives 0 for text that is no number, so this and the length together ask for a
    // stamp made of digits.
    EXPECT_TRUE(stamp.toLongLong() > 0);
    EXPECT_TRUE(QFileInfo(a).isDir());
    // Called right after the first, so the stamp may well be the same; the second call must still
    // give another folder, and an empty one.
    const QString b = PagePackage::generateUnzipPath();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(b).isDir());
    EXPECT_TRUE(QDir(b).isEmpty());
}

// Two windows, or the pool, unpacking in the same second: each folder is
// claimed by one unpack, and what each wrote there is still there.
TEST_F(PagePackageTest, UnpacksInTheSameSecondGetAFolderEach)
{
    constexpr int kUnpacks = 8;
    // Sized before the threads start, so each thread writes to its own element and the list does
    // not grow or move under them.
    QStringList paths(kUnpacks);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kUnpacks; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            // Each thread waits here until all 8 are running. Otherwise the first could be done
            // before the last one starts, and the calls would hardly ever meet.
            while (ready.load() < kUnpacks)
                std::this_thread::yield();
            paths[i] = PagePackage::generateUnzipPath();
            if (!paths[i].isEmpty())
                put(paths[i] + "/Home.html", "<html>" + QByteArray::number(i) + "</html>");
        });
    }
    // All threads must be joined before paths is read, and a std::thread destroyed while still
    // joinable would end the program.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(QSet<QString>(paths.cbegin(), paths.cend()).size(), kUnpacks) << paths.join(' ').toStdString();
    for (int i = 0; i < kUnpacks; ++i) {
        // One empty path among 8 would still count as a distinct value in the set above, so a
        // failed call has to be caught here.
        ASSERT_FALSE(paths[i].isEmpty());
        EXPECT_EQ(QDir(paths[i]).entryList(QDir::Files), QStringList({"Home.html"})) << i;
        // Had two threads been given the same folder, the later write would have replaced the
        // number of the earlier one.
        EXPECT_EQ(testsupport::readFile(paths[i] + "/Home.html"), "<html>" + QByteArray::number(i) + "</html>") << i;
    }
}
