// Adding, duplicating, deleting and renaming pages, and failed writes on a
// read-only or full file system.
#include "SiteTestUtil.h"

#include "pagefile/PageFileRead.h"
#include "pagefile/PagePackage.h"
#include "platform/ZipArchive.h"

#include <QCoreApplication>
#include <QProcess>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace sitetest;

namespace {

// Runs a site session's page commands on real package files and compares what lies in the folder
// with the session's tiles and the reported error titles. The tests build their packages first and
// then call refreshWebsite, so that the session has tiles for the commands to work on. An outside
// unzip judges the written archives, independent of the program's own reader. The test of failed
// writes starts this executable a second time with a small file system of its own, and an
// environment variable tells the child that it is the one to do the work.
bool unzipTestPasses(const QString &archive)
{
    const auto r = testsupport::run("unzip", {"-t", archive});
    return r.exitCode == 0;
}

} // namespace

TEST_F(SiteTest, BlankPagesAreRealPagesWithTheBaseTemplateMarker)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("page1.varudid", "page1", "One", Qt::gray);
    session.refreshWebsite();
    SiteError error;
    const QString added = session.directlyAddBlankPage(&error);
    ASSERT_EQ(added, "page2.varudid") << error.text.toStdString();
    EXPECT_TRUE(unzipTestPasses(site + "/page2.varudid"));
    // There was no refresh since the command, so the command itself has appended the tile.
    EXPECT_EQ(session.siteIconArray.last().pageName, "page2.varudid");
    const PageTileInfo *t = session.tileNamed("page2.varudid");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->useBaseTemplateFlag, 1);
    EXPECT_EQ(t->inheritMetadataFlag, 0);
    EXPECT_EQ(t->inheritCustomHeaderCodeFlag, 0);
    EXPECT_FALSE(t->imagePath.isEmpty());
    // It opens as a page.
    SKTDocument doc;
    QString why;
    // An archive that unzip accepts could still lack what a page needs, so the page reader has to
    // accept it too.
    EXPECT_TRUE(PageFileRead(doc).readFromURL(site + "/page2.varudid", &why)) << why.toStdString();

    // A page from a template keeps the template's objects, takes the title
    // and the markers.
    const QString templ = classicPackage("Shop.varudid", "Shop", "Template", Qt::blue, root);
    ASSERT_TRUE(session.addPageFromTemplate(templ, "store.varudid", "Our store", true, &error)) << error.text.toStdString();
    // The name is taken now, so the second call is refused. The title read further down is still
    // "Our store" and not "Again", which shows that the refusal left the existing page alone.
    EXPECT_FALSE(session.addPageFromTemplate(templ, "store.varudid", "Again", true, &error));
    EXPECT_EQ(error.title, "File Name Conflict");
    session.refreshWebsite();
    const PageTileInfo *store = session.tileNamed("store.varudid");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->pageTitle, "Our store");
    EXPECT_EQ(store->useBaseTemplateFlag, 1);
    EXPECT_EQ(store->inheritMetadataFlag, 1);
    EXPECT_TRUE(unzipTestPasses(site + "/store.varudid"));

    // Dropped-in pages never replace a page of the same name.
    const QString outside = classicPackage("page1.varudid", "page1", "Other", Qt::red, root);
    const QByteArray before = testsupport::readFile(site + "/page1.varudid");
    // The call answers true although the name is taken, so its result says nothing about the page
    // in the site; the bytes do.
    EXPECT_TRUE(session.grabDraggedInPage(outside));
    EXPECT_EQ(testsupport::readFile(site + "/page1.varudid"), before);
}

TEST_F(SiteTest, DuplicateMakesARealCopyAndDeleteKeepsOnePage)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("page1.varudid", "page1", "One", Qt::gray);
    session.refreshWebsite();
    SiteError error;
    const QString copy = session.duplicatePage("page1.varudid", &error);
    ASSERT_EQ(copy, "page2.varudid") << error.text.toStdString();
    // A classic package is copied byte for byte. Responsive packages cannot be compared like this,
    // as their inner files take the new name.
    EXPECT_EQ(testsupport::readFile(site + "/page2.varudid"), testsupport::readFile(site + "/page1.varudid"));
    EXPECT_EQ(tileNames(), QStringList({"page1.varudid", "page2.varudid"}));
    EXPECT_EQ(session.tileNamed("page2.varudid")->pageTitle, "One");

    // Starts as true, so that the check after the call proves the call has set it to false.
    bool addedBlank = true;
    ASSERT_TRUE(session.deletePageArray({"page1.varudid"}, &addedBlank, &error));
    EXPECT_FALSE(addedBlank);
    EXPECT_EQ(tileNames(), QStringList({"page2.varudid"}));
    // Deleting the last page leaves a new blank one.
    ASSERT_TRUE(session.deletePageArray({"page2.varudid"}, &addedBlank, &error)) << error.text.toStdString();
    EXPECT_TRUE(addedBlank);
    EXPECT_EQ(session.siteIconArray.size(), 1);
    // The new blank page has not taken over the name of the page just deleted.
    EXPECT_FALSE(QFileInfo::exists(site + "/page2.varudid"));
    // A name that leads out of the site folder is refused. The caller may pass null for the flag
    // here.
    EXPECT_FALSE(session.deletePageArray({"../x.varudid"}, nullptr, &error));
}

// A page made by copying a package is as readable as any page the
// program saves (a web server or the user's group reads the site folder),
// not private to its owner.
TEST_F(SiteTest, CopiedRenamedAndDroppedInPagesGetTheModeOfANewFile)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("page1.varudid", "page1", "One", Qt::gray);
    const QString outside = root + "/outside";
    QDir().mkpath(outside);
    classicPackage("dropped.varudid", "dropped", "Dropped", Qt::gray, outside);
    session.refreshWebsite();
    // The expected mode depends on the mask: a new file asks for 0666, and without the bits of 022
    // that leaves 0644. A fixed mask makes the result the same for every user who runs the test.
    const mode_t mask = ::umask(022);
    struct Case
    {
        const char *name;
        // Answers the name of the file made in the site folder, or an empty string on failure.
        std::function<QString(SiteError *)> make;
    };
    // The order counts: the duplicate is page2.varudid, which the rename then takes as its source.
    const QList<Case> cases = {
        {"duplicate", [&](SiteError *e) { return session.duplicatePage("page1.varudid", e); }},
        {"rename", [&](SiteError *e) { return session.renamePage("page2.varudid", "renamed", e); }},
        {"dropped in",
         [&](SiteError *e) {
             return session.grabDraggedInPage(outside + "/dropped.varudid", e) ? QString("dropped.varudid") : QString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SiteError error;
        const QString made = c.make(&error);
        ASSERT_FALSE(made.isEmpty()) << error.text.toStdString();
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(site + "/" + made).constData(), &st), 0);
        // 07777 masks out the file type that st_mode carries as well, and keeps the permission,
        // setuid, setgid and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
    }
    ::umask(mask);
}

TEST_F(SiteTest, ResponsiveDuplicateAndRenameRenameTheInnerFiles)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    // The edition settings have to be in place before the package is made and the site is read.
    EditionSettings::shared().responsiveMode = true;
    EditionSettings::shared().pageDocumentExtension = "qmt";
    responsivePackage("home.qmt", "Home");
    session.refreshWebsite();
    SiteError error;
    const QString copy = session.duplicatePage("home.qmt", &error);
    ASSERT_EQ(copy, "page2.qmt") << error.text.toStdString();
    // The page's name occurs inside the package too: as the HTML file, as the folder and as the
    // start of the names in it. All of them have to follow the new name, and home.html must be
    // gone rather than lie beside page2.html.
    const auto names = pagefiletest::unzipListNames(site + "/page2.qmt");
    EXPECT_TRUE(names.contains("page2.html")) << QStringList(names.values()).join(" ").toStdString();
    EXPECT_TRUE(names.contains("page2/page2.html"));
    EXPECT_TRUE(names.contains("page2/page2_body.txt"));
    EXPECT_FALSE(names.contains("home.html"));
    EXPECT_TRUE(unzipTestPasses(site + "/page2.qmt"));

    ASSERT_EQ(session.renamePage("page2.qmt", "contact", &error), "contact.qmt") << error.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(site + "/page2.qmt"));
    const auto renamed = pagefiletest::unzipListNames(site + "/contact.qmt");
    EXPECT_TRUE(renamed.contains("contact.html"));
    EXPECT_TRUE(renamed.contains("contact/contact_body.txt"));
    EXPECT_TRUE(unzipTestPasses(site + "/contact.qmt"));
    session.refreshWebsite();
    EXPECT_EQ(tileNames(), QStringList({"contact.qmt", "home.qmt"}));
}

TEST_F(SiteTest, RenameChecksTheNewName)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("page2.varudid", "page2", "Two", Qt::gray);
    classicPackage("other.varudid", "other", "Other", Qt::gray);
    put(site + "/form.drovikforms", "x");
    session.refreshWebsite();
    struct Case { const char *from; const char *to; const char *result; const char *title; };
    // The rows build on each other: the seventh leaves Page2.varudid, from which the eighth
    // starts. "form" is refused because of form.drovikforms, so a base name counts as taken
    // whatever the extension. The page's own name, or a mere change of case, is no conflict.
    const Case cases[] = {
        {"page2.varudid", "other", "", "File Conflict"},
        {"page2.varudid", "form", "", "File Conflict"},
        {"page2.varudid", "", "", "File Name Is Empty"},
        {"page2.varudid", "a/b", "", "File Name Characters"},
        {"page2.varudid", "..", "", "File Name Characters"},
        {"page2.varudid", "page2", "page2.varudid", ""},
        {"page2.varudid", "Page2", "Page2.varudid", ""},
        {"Page2.varudid", "third", "third.varudid", ""},
    };
    for (const Case &c : cases) {
        // Taken anew for each row, as the source changes its name on the way. A refused rename
        // must leave these bytes where they were, and a successful one must bring them unchanged
        // to the new name.
        const QByteArray before = testsupport::readFile(site + "/" + c.from);
        SiteError error;
        const QString got = session.renamePage(c.from, QString::fromUtf8(c.to), &error);
        EXPECT_EQ(got, QString::fromUtf8(c.result)) << c.to;
        EXPECT_EQ(error.title, QString::fromUtf8(c.title)) << c.to;
        if (got.isEmpty())
            EXPECT_EQ(testsupport::readFile(site + "/" + c.from), before) << c.to;
        else
            EXPECT_EQ(testsupport::readFile(site + "/" + got), before) << c.to;
    }
    EXPECT_FALSE(QFileInfo::exists(site + "/page2.varudid"));
    EXPECT_FALSE(QFileInfo::exists(site + "/Page2.varudid"));
    EXPECT_TRUE(QFileInfo::exists(site + "/other.varudid"));
}

// --- Failed writes on a real read-only or full file system, in a child of
// this test executable inside its own mount namespace (`unshare -rm`). ---

namespace {

// Holds the path of the mounted folder for the child. When it is empty, the test knows it is
// running as the parent.
constexpr const char *kChildFolder = "ZIB_SITE_CHILD_FOLDER";

// Finding unshare is not enough, as a system or container can forbid new namespaces. A trial run
// of `true` with the same options shows whether they are allowed.
bool namespacesWork()
{
    if (!testsupport::haveProgram("unshare"))
        return false;
    return testsupport::run("unshare", {"-rm", "true"}, 20000).exitCode == 0;
}

// Runs the current test once more in a child process, on a tmpfs of the given size, and takes over
// its verdict. The filter is built from the running test's own names, so the child runs that one
// test.
void runInChild(const QString &size)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    // Just the mount point: the tmpfs is mounted in the child's namespace and vanishes with it, so
    // the parent sees an empty folder here.
    QTemporaryDir mountPoint;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildFolder), mountPoint.path());
    child.setProcessEnvironment(env);
    // After the script, sh takes the first argument as $0, so the mount point is $1, the
    // executable $2 and the filter $3. Passed this way, paths with spaces stay whole. exec puts
    // the test program in the shell's place, so its exit code is the one that arrives here.
    child.start("unshare", {"-rm", "sh", "-c",
                            QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" && exec \"$2\" --gtest_filter=\"$3\"").arg(size),
                            "sh", mountPoint.path(), QCoreApplication::applicationFilePath(), filter});
    ASSERT_TRUE(testsupport::waitStarted(child, QStringLiteral("the child test process on a small disk")));
    ASSERT_TRUE(testsupport::waitFinished(child, QStringLiteral("the child test process on a small disk"), 180000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code alone is not enough, as a skipped test gives 0 too.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// Meant for a file system of limited size, since it writes until there is no room left. With 8 MiB
// and chunks of 64 KiB that is at most 128 rounds.
void fillUp(const QString &folder)
{
    QFile f(folder + "/filler");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray chunk(64 * 1024, 'x');
    // The flush belongs to the condition: QFile may hold data in its buffer, and a full disk would
    // then go unnoticed in the write.
    while (f.write(chunk) == chunk.size() && f.flush()) {
    }
    f.close();
}

} // namespace

TEST_F(SiteTest, FailedWritesReportAndKeepTheOldPackage)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString mount = qEnvironmentVariable(kChildFolder);
    if (mount.isEmpty()) {
        if (!namespacesWork()) {
            // On a CI machine the missing support is a failure, so that the test cannot drop out
            // unnoticed; elsewhere it is skipped.
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "no mount namespaces";
            GTEST_SKIP() << "no mount namespaces";
        }
        // The parent ends here; everything below runs in the child.
        return runInChild("8m");
    }
    site = mount + "/site";
    QDir().mkpath(site);
    // The fixture's folder and the session's have to name the same place on the mount before the
    // package is made and the site is read.
    session.openWebsiteFolderPath = site;
    classicPackage("home.varudid", "home", "Home", Qt::gray);
    session.refreshWebsite();
    const QByteArray before = testsupport::readFile(site + "/home.varudid");
    // The archive test and the page reader add to the comparison that the package was whole to
    // begin with; two equally broken files would pass as equal.
    auto oldPackageIsIntact = [&] {
        EXPECT_EQ(testsupport::readFile(site + "/home.varudid"), before);
        EXPECT_TRUE(unzipTestPasses(site + "/home.varudid"));
        SKTDocument doc;
        EXPECT_TRUE(PageFileRead(doc).readFromURL(site + "/home.varudid"));
        EXPECT_FALSE(doc.pageOfficialName().isEmpty());
    };

    // Full file system: a blank page and a repack fail and leave nothing.
    fillUp(mount);
    SiteError error;
    EXPECT_TRUE(session.directlyAddBlankPage(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(site + "/page2.varudid"));
    // Emptied before the next command, or the text of the failed one before would satisfy the
    // check.
    error = {};
    EXPECT_FALSE(session.repackPage(session.siteIconArray.at(0), "home.varudid", &error));
    EXPECT_FALSE(error.isEmpty());
    oldPackageIsIntact();
    // Hidden files are listed as well, so a temporary file left behind by a failed command would
    // show up.
    EXPECT_EQ(QDir(site).entryList(QDir::Files | QDir::Hidden), QStringList({"home.varudid"}));
    // This has to come before the remount, after which nothing can be deleted. With room on the
    // disk again, the failures below come from the read-only state.
    QFile::remove(mount + "/filler");

    // Read-only: rename, repack and the site description fail.
    const auto r = testsupport::run("mount", {"-o", "remount,ro", mount});
    // The child may remount because unshare -r makes it root in its own namespace. Taking away
    // folder permissions would not hold back root, but a read-only mount does.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    error = {};
    EXPECT_TRUE(session.renamePage("home.varudid", "start", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    error = {};
    EXPECT_FALSE(session.repackPage(session.siteIconArray.at(0), "home.varudid", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SiteSession::writeSiteDescription(site, {"A", "B"}, &error));
    EXPECT_TRUE(session.directlyAddBlankPage(&error).isEmpty());
    oldPackageIsIntact();
    EXPECT_EQ(QDir(site).entryList(QDir::Files | QDir::Hidden), QStringList({"home.varudid"}));
}

TEST_F(SiteTest, PageSettingsAreWrittenIntoThePackage)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    // Two pages share the base name index on purpose: the settings must reach the page named with
    // its extension, not its namesake.
    classicPackage("index.varudid", "index", "Home", Qt::red);
    classicPackage("index.drovikforms", "index", "Form", Qt::green);
    classicPackage("other.varudid", "other", "Other", Qt::gray);
    session.refreshWebsite();
    SiteSession::PageSettingsEdit edit;
    edit.title = QStringLiteral("Welcome home");
    edit.useBaseTemplate = 1;
    // The extension is given without a dot; with the page's base name it makes index.htm.
    edit.publishExt = QStringLiteral("htm");
    // index.varudid lies as index4 in the working copy.
    SiteError error;
    ASSERT_EQ(session.savePageSettings("index.varudid", edit, &error), "index.varudid") << error.text.toStdString();
    session.refreshWebsite();
    const PageTileInfo *home = session.tileNamed("index.varudid");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->pageTitle, "Welcome home");
    EXPECT_EQ(home->useBaseTemplateFlag, 1);
    EXPECT_EQ(home->pagePublishFileName, "index.htm");
    EXPECT_EQ(session.tileNamed("index.drovikforms")->pageTitle, "Form");

    // A rename writes the new package first, then drops the old one.
    SiteSession::PageSettingsEdit rename;
    // Just the name is set in this edit. The title saved before has to survive it, which the last
    // check of the test confirms.
    rename.newBaseName = QStringLiteral("start");
    EXPECT_EQ(session.savePageSettings("index.varudid", rename, &error), "start.varudid");
    EXPECT_FALSE(QFileInfo::exists(site + "/index.varudid"));
    EXPECT_EQ(testsupport::run("unzip", {"-t", site + "/start.varudid"}).exitCode, 0);
    // other.varudid stands in the way of a page with a different extension too.
    rename.newBaseName = QStringLiteral("other");
    EXPECT_TRUE(session.savePageSettings("index.drovikforms", rename, &error).isEmpty());
    EXPECT_EQ(error.title, "File Conflict");
    rename.newBaseName = QStringLiteral("../x");
    EXPECT_TRUE(session.savePageSettings("index.drovikforms", rename, &error).isEmpty());
    EXPECT_EQ(error.title, "File Name Characters");
    session.refreshWebsite();
    // Both refused renames have left index.drovikforms under its old name.
    EXPECT_EQ(tileNames(), QStringList({"index.drovikforms", "other.varudid", "start.varudid"}));
    EXPECT_EQ(session.tileNamed("start.varudid")->pageTitle, "Welcome home");
}
