// Listing a site folder: unpacking into the working copy, tile fields,
// listing orders and hostile packages.
#include "SiteTestUtil.h"

#include "pagefile/PageFileRead.h"
#include "pagefile/PagePackage.h"
#include "platform/ZipArchive.h"
#include "ZipFixtures.h"
#include "site/SiteCommandLine.h"
#include "site/SiteDocumentOpener.h"
#include "pagefile/PageMarkers.h"
#include "model/PageTextFile.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

using namespace sitetest;

TEST_F(SiteTest, ListsAPackedSiteWithCollidingPageNames)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("index.varudid", "index", "Home", Qt::red);
    classicPackage("about.varudid", "index", "About us", Qt::blue);
    classicPackage("index.drovikforms", "index", "Contact", Qt::green);
    // A plain text file and a site description are added as well; the listing below must still
    // show the three packages and no further tile.
    put(site + "/notes.txt", "notes");
    ASSERT_TRUE(SiteSession::writeSiteDescription(site, {"T", "D"}));

    session.refreshWebsite();
    ASSERT_EQ(tileNames(), QStringList({"about.varudid", "index.drovikforms", "index.varudid"}));
    // The working copy's path is new with each listing, so the paths checked below are built from
    // the session's value and not from a fixed name.
    const QString W = session.openWebsiteFolderTempPath;
    ASSERT_TRUE(W.startsWith(PagePackage::receivedPagesFolder() + "/MySite_")) << W.toStdString();

    // about.varudid holds index.html: it is about.html in the working copy.
    const PageTileInfo &about = session.siteIconArray.at(0);
    EXPECT_EQ(about.pageTitle, "About us");
    EXPECT_EQ(about.imagePath, W + "/about@2x.png");
    for (const char *f : {"about.html", "about.png", "about@2x.png", "about/image1.PNG"})
        EXPECT_TRUE(QFileInfo::exists(W + "/" + f)) << f;

    // The two index pages keep their own files: the second listed is index4.
    const PageTileInfo &form = session.siteIconArray.at(1);
    const PageTileInfo &home = session.siteIconArray.at(2);
    // The form page is a php file both locally and when published, unlike the html pages beside
    // it.
    EXPECT_EQ(form.pageLocalFileName, "index.php");
    EXPECT_EQ(form.pagePublishFileName, "index.php");
    EXPECT_EQ(form.pageTitle, "Contact");
    EXPECT_EQ(home.pageTitle, "Home");
    EXPECT_EQ(home.imagePath, W + "/index4@2x.png");
    EXPECT_EQ(form.imagePath, W + "/index@2x.png");
    // The colours tell whose picture each file is: Home was packed with red and Contact with
    // green. If the two pages had swapped or overwritten their files, the files would still exist,
    // and only these pixels would show it.
    EXPECT_EQ(QImage(W + "/index4@2x.png").pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(QImage(W + "/index@2x.png").pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(QImage(W + "/index4/image1.PNG").pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(QImage(W + "/index/image1.PNG").pixelColor(1, 1), QColor(Qt::green));
    // Pictures byte-identical to the ones packed.
    const auto r = testsupport::run("unzip", {"-p", site + "/index.varudid", "image1.PNG"});
    // With -p, unzip writes just the entry's bytes to standard output, so this compares exact
    // contents. The entry is plain image1.PNG inside the package but lies in the page's own
    // folder, index4, in the working copy.
    EXPECT_EQ(r.out, testsupport::readFile(W + "/index4/image1.PNG"));
    EXPECT_TRUE(QFileInfo::exists(W + "/index4.html"));
    EXPECT_FALSE(session.baseTemplateExistFlag);
    // No unpacking folder is left behind.
    EXPECT_TRUE(QDir(W).entryList({".unpack-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// A listing that shows names first and reads its tiles in any order ends as
// a whole listing does, pages of one base name included.
TEST_F(SiteTest, NamesFirstThenTilesInAnyOrderMatchesAWholeListing)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("index.varudid", "index", "Home", Qt::red);
    classicPackage("about.varudid", "index", "About us", Qt::blue);
    classicPackage("index.drovikforms", "index", "Contact", Qt::green);
    session.refreshWebsite();
    // The whole listing's tiles are kept as the yardstick for the stepwise listing below, together
    // with the path of their working copy, which the second session does not share.
    const QList<PageTileInfo> whole = session.siteIconArray;
    const QString wholeW = session.openWebsiteFolderTempPath;

    // A second session goes through the listing by hand: the site path is set first, then the
    // folder is reset and grabbed, and then only names are listed. After that there are three
    // tiles with names, all pending and without titles, until fillTile reads them.
    SiteSession names;
    names.openWebsiteFolderPath = site;
    names.resetAndGrabCurrentWebsiteFolderPath();
    names.listPageNames(site);
    const QString W = names.openWebsiteFolderTempPath;
    ASSERT_EQ(names.pendingTileCount(), 3);
    ASSERT_EQ(names.siteIconArray.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names.siteIconArray.at(i).pageName, whole.at(i).pageName);
        EXPECT_TRUE(names.siteIconArray.at(i).pending);
        EXPECT_TRUE(names.siteIconArray.at(i).pageTitle.isEmpty());
    }
    // The first page can be told from the names alone, while all three tiles are still pending.
    EXPECT_EQ(names.firstFolderPage(), "about.varudid");
    // The last first: index.varudid waits for index.drovikforms, listed before it.
    EXPECT_TRUE(names.fillTile(2));
    // One call has filled two tiles: number 2 needed number 1 read before it, so that the name
    // index went to the page listed first. Of three pending tiles only number 0 is left.
    EXPECT_EQ(names.pendingTileCount(), 1);
    EXPECT_FALSE(names.siteIconArray.at(1).pending);
    // Tile 1 was filled along with tile 2, so asking for it again returns false. A false here
    // means there was nothing left to do, not that the read failed.
    EXPECT_FALSE(names.fillTile(1));
    EXPECT_TRUE(names.fillTile(0));
    EXPECT_TRUE(names.listingComplete());
    for (int i = 0; i < 3; ++i) {
        const PageTileInfo &a = names.siteIconArray.at(i), &b = whole.at(i);
        EXPECT_FALSE(a.pending);
        EXPECT_EQ(a.pageTitle, b.pageTitle) << i;
        EXPECT_EQ(a.fileTime, b.fileTime) << i;
        EXPECT_EQ(a.pagePublishFileName, b.pagePublishFileName) << i;
        EXPECT_EQ(a.pageLocalFileName, b.pageLocalFileName) << i;
        EXPECT_EQ(a.pageWidth, b.pageWidth) << i;
        EXPECT_EQ(QString(a.imagePath).replace(W, "W"), QString(b.imagePath).replace(wholeW, "W")) << i;
    }
    EXPECT_EQ(names.siteIconArray.at(2).imagePath, W + "/index4@2x.png");
    EXPECT_EQ(QImage(W + "/index4@2x.png").pixelColor(5, 5), QColor(Qt::red));
}

// The three pages are made out of name order and then dated in yet another order, so neither the
// order of making nor one sort key could pass for the other.
TEST_F(SiteTest, ListingOrders)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("page2.varudid", "page2", "Two", Qt::gray);
    classicPackage("page10.varudid", "page10", "Ten", Qt::gray);
    classicPackage("page1.varudid", "page1", "One", Qt::gray);
    // Dates: page2 newest, then page1, then page10.
    QFile f1(site + "/page10.varudid"), f2(site + "/page1.varudid"), f3(site + "/page2.varudid");
    const QDateTime now = QDateTime::currentDateTime();
    // All times are counted back from one moment: page10 lies 300 seconds back, page1 200 and
    // page2 100. Gaps this wide keep the date order clear even where file times are coarse.
    const std::initializer_list<std::pair<QFile *, int>> times = {{&f1, -300}, {&f2, -200}, {&f3, -100}};
    for (auto [file, secs] : times) {
        // QFile sets a file time only on an open file. ReadWrite is used because opening for
        // writing alone would empty the package.
        ASSERT_TRUE(file->open(QIODevice::ReadWrite));
        ASSERT_TRUE(file->setFileTime(now.addSecs(secs), QFileDevice::FileModificationTime));
        file->close();
    }
    // Names sort as people count: page2 before page10.
    for (const char *by : {"", "fileName"}) {
        // An empty sort setting must give the same order as fileName, so it works as the default.
        session.sortListingBy = QString::fromLatin1(by);
        session.refreshWebsite();
        EXPECT_EQ(tileNames(), QStringList({"page1.varudid", "page2.varudid", "page10.varudid"})) << by;
    }
    session.sortListingBy = "modDate";
    session.refreshWebsite();
    EXPECT_EQ(tileNames(), QStringList({"page2.varudid", "page1.varudid", "page10.varudid"}));
}

TEST_F(SiteTest, EveryListingMakesANewWorkingCopyAndDropsTheOldOne)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("index.varudid", "index", "Home", Qt::red);
    session.refreshWebsite();
    // The path is copied before the next listing, which puts a new one in the session. Afterwards
    // the old folder must be gone and the new one must hold the page again.
    const QString first = session.openWebsiteFolderTempPath;
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("MySite_"));
    EXPECT_TRUE(QFileInfo::exists(first + "/index.html"));
    session.refreshWebsite();
    EXPECT_NE(session.openWebsiteFolderTempPath, first);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(session.openWebsiteFolderTempPath + "/index.html"));
}

TEST_F(SiteTest, TileFieldsComeFromThePageFile)
{
    ZIB_REQUIRE_PROGRAM("zip");
    // The marker stands on a line of its own in the page's text. Only the metadata marker is
    // added, so inheritMetadataFlag becomes 1 while inheritCustomHeaderCodeFlag must stay 0.
    const QString extra = "\n" + PageMarkers::kInheritMetadata + "\n";
    classicPackage("shop.varudid", "shop", "Zoë's shop", Qt::gray, QString(), extra, 1, "htm");
    session.refreshWebsite();
    ASSERT_EQ(session.siteIconArray.size(), 1);
    const PageTileInfo &t = session.siteIconArray.at(0);
    EXPECT_EQ(t.pageTitle, "Zoë's shop");
    EXPECT_EQ(t.useBaseTemplateFlag, 1);
    EXPECT_EQ(t.inheritMetadataFlag, 1);
    EXPECT_EQ(t.inheritCustomHeaderCodeFlag, 0);
    // A page packed as htm is published under that extension, but its copy in the working folder
    // is named html. Code that opens the local file must therefore use pageLocalFileName and not
    // the publish name.
    EXPECT_EQ(t.pagePublishFileName, "shop.htm");
    EXPECT_EQ(t.pageLocalFileName, "shop.html");
    // Checked before the comparison below, which would also hold if both widths were empty.
    EXPECT_FALSE(t.pageWidth.isEmpty());
    EXPECT_EQ(t.pageWidth, SiteSession::grabPageWidth(PageTextFile::readText(session.openWebsiteFolderTempPath + "/shop.html")));
    EXPECT_FALSE(t.fileTime.isEmpty());
}

// Runs of digits compare by their value, so recipe2 comes before recipe10, and a name without a
// number comes before the numbered ones. Letter case does not decide: basetemplate sorts before a
// name with a capital M, which plain character codes would put first. With equal numbers the
// letters after them decide, as page9a before page9b.
TEST(SiteNames, SortAsPeopleCount)
{
    struct Case
    {
        QStringList given, sorted;
    };
    const QList<Case> cases{
        {{"recipe.varudid", "recipe10.varudid", "recipe100.varudid", "recipe2.varudid"},
         {"recipe.varudid", "recipe2.varudid", "recipe10.varudid", "recipe100.varudid"}},
        {{"Marla Quenby 123.rvaprofile", "Marla Quenby 20.rvaprofile", "basetemplate.rvaprofile"},
         {"basetemplate.rvaprofile", "Marla Quenby 20.rvaprofile", "Marla Quenby 123.rvaprofile"}},
        {{"page9b.qmt", "page10a.qmt", "page9a.qmt"}, {"page9a.qmt", "page9b.qmt", "page10a.qmt"}},
    };
    // Each case is taken by value because the sort works in place on the list it is given.
    for (Case c : cases) {
        SiteSession::sortNamesAsPeopleCount(c.given);
        EXPECT_EQ(c.given, c.sorted);
    }
}

// The width is returned as text. No viewport line gives an empty string, a width that is not a
// number gives 0, and of two lines the later wins, so 900 followed by 1200 gives 1200. Leading
// spaces and carriage returns do not matter.
TEST(SitePageWidth, ReadsTheLastViewportLine)
{
    struct Case { const char *text; const char *width; };
    const Case cases[] = {
        {"", ""},
        {"<html>\n<body>\n", ""},
        {"<meta name='viewport' content='width=900'>\n", "900"},
        {"<meta name='viewport' content='width=900'>\n  <meta name='viewport' content='width=1200'>\n", "1200"},
        {"<meta name='viewport' content='width=device-width'>\n", "0"},
        {"\r\n<meta name='viewport' content='width=640'>\r\n", "640"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SiteSession::grabPageWidth(QString::fromUtf8(c.text)), QString::fromUtf8(c.width)) << c.text;
}

TEST_F(SiteTest, ResponsiveSiteListsHeaderFooterThenTheRest)
{
    ZIB_REQUIRE_PROGRAM("zip");
    // The settings are one shared object that the session's code reads too, so they are set before
    // the site is listed.
    EditionSettings::shared().responsiveMode = true;
    EditionSettings::shared().pageDocumentExtension = "qmt";
    EditionSettings::shared().baseTemplateFileName = "basetemplate.qmt";
    responsivePackage("about.qmt", "About");
    responsivePackage("website_shared_footer.qmt", "Footer");
    responsivePackage("index.qmt", "Home");
    responsivePackage("website_shared_header.qmt", "Header");
    // The shared header and footer lead under each sort setting. By name alone about.qmt would
    // come first and the footer would stand before the header, so the two places are not a result
    // of the sorting.
    for (const char *sort : {"", "fileName", "modDate"}) {
        session.sortListingBy = sort;
        session.refreshWebsite();
        ASSERT_EQ(session.siteIconArray.size(), 4);
        EXPECT_EQ(tileNames().mid(0, 2), QStringList({"website_shared_header.qmt", "website_shared_footer.qmt"})) << sort;
    }
    const PageTileInfo *index = session.tileNamed("index.qmt");
    // This has to stop the test on failure, since the lines below read through the pointer.
    ASSERT_TRUE(index);
    EXPECT_EQ(index->pageTitle, "Home");
    EXPECT_EQ(index->pageLocalFileName, "index.html");
    EXPECT_TRUE(QFileInfo::exists(session.openWebsiteFolderTempPath + "/index/index_body.txt"));
}

// Five packages that must not be unpacked stand beside one good page. Each still gets a tile, but
// one without picture or title, and the listing goes on to the good page.
TEST_F(SiteTest, HostilePackagesListWithoutThumbnailAndWriteNothingOutside)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("good.varudid", "good", "Good", Qt::gray);
    // Every script starts its package with an ordinary page entry, evil.html. The package is thus
    // a page like any other up to the entry that each case adds.
    const QString head = "import sys, zipfile, stat\n"
                         "z = zipfile.ZipFile(sys.argv[1], 'w', compression=zipfile.ZIP_DEFLATED)\n"
                         "z.writestr('evil.html', '<html></html>')\n";
    // The absolute entry name points inside the test's own root, so a file written there would be
    // found both by name and by the comparison of trees.
    const QString outside = root + "/outside.txt";
    const QList<std::pair<QString, QString>> cases = {
        {"dotdot", head + "z.writestr('../../../../evil.txt', 'x')\nz.close()\n"},
        {"absolute", head + "z.writestr('" + outside + "', 'x')\nz.close()\n"},
        {"link", head + "i = zipfile.ZipInfo('link')\ni.create_system = 3\n"
                        "i.external_attr = (stat.S_IFLNK | 0o777) << 16\nz.writestr(i, '" + root + "')\n"
                        "z.writestr('link/evil.txt', 'x')\nz.close()\n"},
    };
    const QString script = root + "/make.py";
    for (const auto &[name, body] : cases) {
        put(script, body.toUtf8());
        const auto r = testsupport::run(testsupport::systemPython(), {script, site + "/" + name + ".varudid"}, 120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // A page of twenty thousand entries, and one that inflates to more than
    // a gigabyte, both written directly.
    QList<testsupport::ZipEntry> many{{"evil.html", "<html></html>"}};
    // With evil.html the package holds 20001 entries. The added ones are empty, so it is their
    // number that counts here and not their size.
    for (int n = 0; n < 20000; ++n)
        many.append({QString("f%1").arg(n), QByteArray()});
    ASSERT_TRUE(testsupport::writeZip(site + "/many.varudid", many));
    // The size is 72 times 16777216, which is 1207959552 bytes, against 1073741824 in a gigabyte
    // counted in powers of two. It is computed as quint64 so that the shift is done in 64 bits.
    ASSERT_TRUE(testsupport::writeZeroBomb(site + "/bomb.varudid", {{"evil.html", "<html></html>"}}, "bomb.bin",
                                           quint64(72) << 24));
    // Taken after all packages and the script are written and just before the listing, so that any
    // path not in it was made by the listing.
    const auto before = pagefiletest::treeOf(root);
    session.refreshWebsite();
    // Three scripted packages, the two written directly and the good one make six: a refused
    // package is not left out of the listing.
    ASSERT_EQ(session.siteIconArray.size(), 6);
    for (const PageTileInfo &t : session.siteIconArray) {
        if (t.pageName == "good.varudid") {
            EXPECT_FALSE(t.imagePath.isEmpty());
            continue;
        }
        EXPECT_TRUE(t.imagePath.isEmpty()) << t.pageName.toStdString();
        EXPECT_TRUE(t.pageTitle.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    // Nothing new anywhere but in the working copy.
    for (const QString &path : pagefiletest::treeOf(root))
        if (!before.contains(path)) {
            // The paths are relative to the test's root, and the site folder's name begins the
            // name of its working copy.
            EXPECT_TRUE(path.startsWith("work/0000Received_Pages/" + session.openWebsiteFolder)) << path.toStdString();
        }
    // Inside the working copy only the good page's files may lie. A refused package that was
    // unpacked in part would leave a file of another name, such as evil.html.
    const auto inWork = pagefiletest::treeOf(session.openWebsiteFolderTempPath);
    for (const QString &path : inWork)
        EXPECT_TRUE(path.startsWith("good")) << path.toStdString();
}

TEST_F(SiteTest, StartUpEmptiesTheReceivedPagesFolderWithoutFollowingLinks)
{
    const QString received = PagePackage::receivedPagesFolder();
    put(received + "/old/page.html", "old");
    const QString keep = root + "/keep";
    put(keep + "/precious.txt", "keep me");
    // The link leads from the folder to be emptied to one outside it. Removing must take away the
    // link itself; going through it would delete precious.txt.
    ASSERT_TRUE(QFile::link(keep, received + "/linked"));
    // What an earlier run set aside and could not finish removing.
    const QString work = QFileInfo(received).absolutePath();
    // Folders set aside lie beside the received pages folder, under a hidden name made of a dot,
    // that folder's name, .gone- and an ending of their own. The wait below finds them by this
    // beginning, so the two must agree with the name the session's code uses.
    const QString asideName = "." + QFileInfo(received).fileName() + ".gone-";
    put(work + "/" + asideName + "k1ll3d/old/page.html", "older");
    ASSERT_TRUE(QFile::link(keep, work + "/" + asideName + "k1ll3d/linked"));
    ASSERT_TRUE(SiteSession::emptyReceivedPagesFolder());
    // The folder must be there and empty as soon as the call returns, even while old pages set
    // aside are still being removed.
    EXPECT_TRUE(QFileInfo(received).isDir());
    EXPECT_TRUE(QDir(received).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
    // The old pages go meanwhile, through no link.
    QElapsedTimer waited;
    waited.start();
    auto aside = [&] { return QDir(work).entryList({asideName + "*"}, QDir::AllEntries | QDir::Hidden | QDir::System); };
    // Removal may go on after the call has returned, so the test looks again every 10 milliseconds
    // up to a scaled limit. This covers both what this start set aside and what was left from the
    // earlier run.
    while (!aside().isEmpty() && waited.elapsed() < testsupport::scaledMs(10000))
        QThread::msleep(10);
    // Comparing with an empty list makes a failure name the folders still there.
    EXPECT_EQ(aside(), QStringList());
    EXPECT_EQ(testsupport::readFile(keep + "/precious.txt"), "keep me");
}

// An already empty folder is left as it is; anything else in it goes, and the
// save folder inside it is there afterwards as a real, empty folder.
TEST_F(SiteTest, StartUpLeavesAnEmptyReceivedPagesFolderAndEmptiesAnyOther)
{
    const QString received = PagePackage::receivedPagesFolder();
    const QString save = received + "/tempSave000000";
    // The save folder lies inside the received pages folder, so emptying the one also removes the
    // other, which must then be made again.
    EditionSettings::shared().tempSavePath = save;
    const QString elsewhere = root + "/elsewhere";
    QDir().mkpath(elsewhere);
    // Each case fills a fresh, empty folder. Only the first is already in its final state; the
    // second shows that an empty folder without the save folder still needs work.
    const struct {
        const char *name;
        std::function<void()> make;
        bool leftAsItWas;
    } cases[] = {
        {"only the empty save folder", [&] { QDir().mkpath(save); }, true},
        {"nothing, not even the save folder", [] {}, false},
        {"a file in the save folder", [&] { put(save + "/draft.html", "draft"); }, false},
        {"a hidden file beside the save folder", [&] { QDir().mkpath(save); put(received + "/.left", "x"); }, false},
        {"the save folder a link", [&] { QFile::link(elsewhere, save); }, false},
    };
    for (const auto &c : cases) {
        // The folder is removed and made anew so that nothing from the case before, its date
        // included, carries over.
        ASSERT_TRUE(PagePackage::removePath(received)) << c.name;
        ASSERT_TRUE(QDir().mkpath(received)) << c.name;
        c.make();
        // An old time the folder keeps only when it is neither made again nor changed.
        testsupport::run("touch", {"-d", "2020-01-01", received});
        ASSERT_TRUE(SiteSession::emptyReceivedPagesFolder()) << c.name;
        // Adding or removing an entry gives a folder a new modification time, so the year 2020
        // survives only if nothing was touched. The comparison works both ways: the other four
        // cases must have lost the old date.
        EXPECT_EQ(QFileInfo(received).lastModified().date().year() == 2020, c.leftAsItWas) << c.name;
        EXPECT_EQ(QDir(received).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{"tempSave000000"})
            << c.name;
        // isDir follows links, so in the case where the save folder is a link it would be true for
        // the link as well. The second test is what demands a real folder.
        EXPECT_TRUE(QFileInfo(save).isDir() && !QFileInfo(save).isSymLink()) << c.name;
        EXPECT_TRUE(QDir(save).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) << c.name;
    }
    // The link's target must outlast the removal of the link.
    EXPECT_TRUE(QFileInfo(elsewhere).isDir());
}

TEST_F(SiteTest, CommandLineListsAndRegeneratesASite)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("index.varudid", "index", "Home", Qt::red, QString(), QString(), 1);
    classicPackage("basetemplate.varudid", "basetemplate", "Base", Qt::gray);
    // The page that uses the base template is dated well before the template, which was packed a
    // moment ago. The first regeneration below opens that page and leaves the template alone.
    testsupport::run("touch", {"-d", "2020-01-01", site + "/index.varudid"});
    QString text;
    QTextStream out(&text);
    EXPECT_EQ(SiteCommandLine::run({"zib", "--list-site", site, "--sort", "fileName"}, out), 0);
    EXPECT_TRUE(text.contains("Pages: 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("0\tbasetemplate.varudid\ttitle=Base")) << text.toStdString();
    EXPECT_TRUE(text.contains("1\tindex.varudid\ttitle=Home\twidth=")) << text.toStdString();
    EXPECT_TRUE(text.contains("publish=index.html\tbase-template")) << text.toStdString();

    // The stream keeps writing into the same string, so it is emptied to let the checks see this
    // command's output alone.
    text.clear();
    EXPECT_EQ(SiteCommandLine::run({"zib", "--regenerate-site", site}, out), 0);
    EXPECT_TRUE(text.contains("Opened: index.varudid")) << text.toStdString();
    EXPECT_FALSE(text.contains("Opened: basetemplate.varudid"));
    text.clear();
    // With --force both packages are opened, the base template included.
    EXPECT_EQ(SiteCommandLine::run({"zib", "--regenerate-site", site, "--force"}, out), 0);
    EXPECT_TRUE(text.contains("Opened 2,")) << text.toStdString();

    // Exit code 2 stands for a call that cannot be carried out as given: a folder that does not
    // exist, no folder at all, or a sort name that is not known.
    EXPECT_EQ(SiteCommandLine::run({"zib", "--list-site", root + "/missing"}, out), 2);
    EXPECT_EQ(SiteCommandLine::run({"zib", "--list-site"}, out), 2);
    EXPECT_EQ(SiteCommandLine::run({"zib", "--list-site", site, "--sort", "size"}, out), 2);
}

// The commands build on one another, so their order matters. From page1 come a blank page2 and a
// copy, page3; page3 is renamed contact and page2 deleted, which leaves page1 and contact for the
// later commands.
TEST_F(SiteTest, CommandLinePageCommands)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    classicPackage("page1.varudid", "page1", "One", Qt::gray);
    QString text;
    QTextStream out(&text);
    EXPECT_EQ(SiteCommandLine::run({"zib", "--add-blank-page", site}, out), 0);
    EXPECT_TRUE(text.contains("add-blank-page: page2.varudid")) << text.toStdString();
    // The -t option has unzip test every entry, so the new page is checked as a readable archive
    // and not just as a file that exists.
    EXPECT_EQ(testsupport::run("unzip", {"-t", site + "/page2.varudid"}).exitCode, 0);
    EXPECT_EQ(SiteCommandLine::run({"zib", "--duplicate-page", site, "page1.varudid"}, out), 0);
    EXPECT_TRUE(QFileInfo::exists(site + "/page3.varudid"));
    // The name page1 is taken, so the rename is refused with exit code 1, and page3 must still be
    // there for the next line to rename. A missing argument, further down, gives 2 instead.
    EXPECT_EQ(SiteCommandLine::run({"zib", "--rename-page", site, "page3.varudid", "page1"}, out), 1);
    EXPECT_EQ(SiteCommandLine::run({"zib", "--rename-page", site, "page3.varudid", "contact"}, out), 0);
    EXPECT_TRUE(QFileInfo::exists(site + "/contact.varudid"));
    EXPECT_EQ(SiteCommandLine::run({"zib", "--delete-page", site, "page2.varudid"}, out), 0);
    EXPECT_FALSE(QFileInfo::exists(site + "/page2.varudid"));
    EXPECT_EQ(SiteCommandLine::run({"zib", "--set-site-description", site, "Zoë", "Cakes"}, out), 0);
    EXPECT_EQ(SiteSession::readSiteDescription(site).title, "Zoë");
    EXPECT_EQ(SiteCommandLine::run({"zib", "--duplicate-page", site}, out), 2);
    EXPECT_EQ(SiteCommandLine::run({"zib", "--set-page-title", site, "contact.varudid", "Contact us"}, out), 0);
    // The new title is read back through a listing, which shows that it was written into the
    // package.
    text.clear();
    EXPECT_EQ(SiteCommandLine::run({"zib", "--list-site", site}, out), 0);
    EXPECT_TRUE(text.contains("contact.varudid\ttitle=Contact us")) << text.toStdString();
    EXPECT_EQ(SiteCommandLine::run({"zib", "--add-shared-header", site}, out), 0);
    EXPECT_TRUE(QFileInfo::exists(site + "/website_shared_header.qmt"));
}

// A form page is one answer, asked of its tile or of the page opened from it.
TEST_F(SiteTest, AFormPageIsTheSameAnswerForItsTileAndItsOpenedPage)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("contact.drovikforms", "contact", "Contact", Qt::green);
    classicPackage("home.varudid", "home", "Home", Qt::red);
    session.refreshWebsite();
    ASSERT_EQ(tileNames(), QStringList({"contact.drovikforms", "home.varudid"}));
    for (const PageTileInfo &tile : std::as_const(session.siteIconArray)) {
        SCOPED_TRACE(tile.pageName.toStdString());
        // The expected answer comes from the file extension alone, so the tile and the document
        // are both held against something neither of them computed.
        const bool form = tile.pageName.endsWith(QLatin1String(".drovikforms"));
        EXPECT_EQ(tile.isFormPage(), form);
        SKTDocument doc;
        QString why;
        // The page is read straight from its package here, without the session's read options, so
        // its answer does not lean on the listing.
        ASSERT_TRUE(PageFileRead(doc).readFromURL(site + u'/' + tile.pageName, &why)) << why.toStdString();
        EXPECT_EQ(doc.isFormPage(), form);
    }
}

// Pages of one base name: in a classic site the later one lies in the working
// copy under a number and opens as itself from there; in a responsive site,
// whose page files carry the base name, the later one is not unpacked over
// the first and its read says which page has its name.
TEST_F(SiteTest, PagesOfOneBaseNameOpenAsThemselvesOrSayWhyNot)
{
    ZIB_REQUIRE_PROGRAM("zip");
    struct Case
    {
        bool responsive;
        // The three lists run side by side: entry i of each belongs to the same page. An empty
        // local file name marks the page that must not be unpacked, and the checks below branch on
        // it.
        QStringList packages; // in folder order
        QStringList titles;
        QStringList localFiles; // empty where the page is held back
    };
    const Case cases[] = {
        {false, {"index.drovikforms", "index.varudid"}, {"Contact", "Home"}, {"index.php", "index4.html"}},
        {true, {"index.qmt", "index.vizoviro"}, {"Home", "Old home"}, {"index.html", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.responsive ? "responsive" : "classic");
        // Both cases use the same site folder, so the packages of the one before are deleted
        // first; otherwise they would turn up in this listing.
        for (const QString &name : QDir(site).entryList(QDir::Files))
            QFile::remove(site + u'/' + name);
        EditionSettings &e = EditionSettings::shared();
        e.responsiveMode = c.responsive;
        e.pageDocumentExtension = c.responsive ? "qmt" : "varudid";
        // The legacy extension is set only in the responsive case, where index.vizoviro has to be
        // listed beside index.qmt.
        e.legacyPageDocumentExtension = c.responsive ? "vizoviro" : "";
        for (int i = 0; i < c.packages.size(); ++i) {
            if (c.responsive)
                responsivePackage(c.packages.at(i), c.titles.at(i));
            else
                classicPackage(c.packages.at(i), "index", c.titles.at(i), i == 0 ? Qt::green : Qt::red);
        }
        session.refreshWebsite();
        ASSERT_EQ(tileNames(), c.packages);
        // Made after the listing, since it works on this session's tiles and working copy. Its one
        // document is used for both pages in turn, so the second read must replace what the first
        // left in it.
        SiteDocumentOpener opener(session);
        for (int i = 0; i < c.packages.size(); ++i) {
            SCOPED_TRACE(c.packages.at(i).toStdString());
            const PageTileInfo *tile = session.tileNamed(c.packages.at(i));
            ASSERT_TRUE(tile);
            const bool held = c.localFiles.at(i).isEmpty();
            // A page held back still has its tile, but with no title, because nothing of it was
            // read.
            EXPECT_EQ(tile->pageTitle, held ? QString() : c.titles.at(i));
            if (!held) {
                EXPECT_EQ(tile->pageLocalFileName, c.localFiles.at(i));
                EXPECT_TRUE(QFileInfo(session.openWebsiteFolderTempPath + u'/' + tile->pageLocalFileName).isFile());
            }
            SKTDocument &doc = opener.document();
            doc.setFileURL(site + u'/' + tile->pageName);
            QString error;
            EXPECT_EQ(PageFileRead(doc, session.pageReadOptions()).refreshDocument(&error), !held);
            if (held) {
                // The message must name both the page that was refused and the one that already
                // has the name, and tell the user to rename. For the responsive case these are
                // index.vizoviro and index.qmt.
                EXPECT_TRUE(error.contains(c.packages.at(i)) && error.contains(c.packages.at(0)) && error.contains("Rename"))
                    << error.toStdString();
            } else {
                EXPECT_EQ(doc.pageOfficialName(), c.titles.at(i));
            }
        }
        // The first page's files are its own.
        EXPECT_EQ(PageMarkers::grabPageTitle(PageTextFile::readText(session.openWebsiteFolderTempPath + u'/'
                                                                    + session.tileNamed(c.packages.at(0))->pageLocalFileName)),
                  c.titles.at(0));
    }
}
