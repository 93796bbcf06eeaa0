// The site description and icon, classic regeneration and the base template.
#include "SiteTestUtil.h"
#include "TextBoxes.h"

#include "model/SKTGraphic.h"
#include "platform/UndoManager.h"
#include "platform/ZipArchive.h"
#include "site/SiteDocumentOpener.h"

#include <thread>

using namespace sitetest;

TEST_F(SiteTest, SiteDescriptionRoundTripsAndReadsOldFiles)
{
    // A new site has none.
    SiteSession::SiteDescription none = SiteSession::readSiteDescription(site);
    EXPECT_TRUE(none.title.isEmpty());
    EXPECT_TRUE(none.description.isEmpty());

    ASSERT_TRUE(SiteSession::writeSiteDescription(site, {"Zoë's Café — 東京", "Cakes\nand more"}));
    EXPECT_EQ(testsupport::readFile(site + "/site.zoza"),
              QByteArray("##WEBSITE_TITLE_START##Zo\xC3\xAB's Caf\xC3\xA9 \xE2\x80\x94 \xE6\x9D\xB1\xE4\xBA\xAC##WEBSITE_TITLE_END##\n"
                         "##WEBSITE_DESCRIPTION_START##Cakes and more##WEBSITE_DESCRIPTION_END##"));
    const SiteSession::SiteDescription back = SiteSession::readSiteDescription(site);
    EXPECT_EQ(back.title, "Zoë's Café — 東京");
    EXPECT_EQ(back.description, "Cakes and more");

    struct Case { QByteArray file; const char *title; const char *description; };
    const QList<Case> cases = {
        {"Received Pages", "", ""},
        {"##WEBSITE_TITLE_START##Old##WEBSITE_TITLE_END##\n##WEBSITE_DESCRIPTION_START##Plain##WEBSITE_DESCRIPTION_END##", "Old", "Plain"},
        {"##WEBSITE_TITLE_START##No end\n##WEBSITE_DESCRIPTION_START##D##WEBSITE_DESCRIPTION_END##", "No end", "D"},
        {"##WEBSITE_TITLE_START##Caf\xe9##WEBSITE_TITLE_END##", "Café", ""},
    };
    for (const Case &c : cases) {
        put(site + "/site.zoza", c.file);
        const auto d = SiteSession::readSiteDescription(site);
        EXPECT_EQ(d.title, QString::fromUtf8(c.title)) << c.file.toStdString();
        EXPECT_EQ(d.description, QString::fromUtf8(c.description)) << c.file.toStdString();
    }
}

TEST_F(SiteTest, FaviconIsARealIconOf32Pixels)
{
    ZIB_REQUIRE_PROGRAM("identify");
    QImage picture = pixels(300, 200, Qt::red);
    ASSERT_TRUE(SiteSession::writeFavicon(site, picture));
    auto r = testsupport::run("identify", {"-format", "%m %w %h\n", site + "/favicon.ico"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "ICO 32 32");
    r = testsupport::run("identify", {"-format", "%w %h\n", site + "/favicon_original.ico"});
    EXPECT_EQ(r.out.trimmed(), "300 200");
    EXPECT_EQ(QImage(site + "/favicon_original.ico").size(), QSize(300, 200));
    SiteError error;
    EXPECT_FALSE(SiteSession::writeFavicon(site, QImage(), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Records the pages a regeneration opens.
struct RecordingOpener : SitePageOpener
{
    QStringList opened;
    int saves = 0;
    bool launchSelected(const PageTileInfo &tile, bool) override
    {
        opened << tile.pageName;
        return true;
    }
    bool askPageToSaveItself(bool) override
    {
        ++saves;
        return true;
    }
};

void touch(const QString &path, const char *date)
{
    const auto r = testsupport::run("touch", {"-d", date, path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

} // namespace

TEST_F(SiteTest, AnotherWindowsSaveWhileARegenerationStepsOnReachesTheDiskAtOnce)
{
    // The progress window of a run lets the user work in other windows; a
    // page document saved there is theirs, not held for the run's end.
    savedPackage("a", "A");
    savedPackage("b", "B");
    session.refreshWebsite();
    const QString elsewhere = root + QStringLiteral("/Elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    put(elsewhere + "/index.html", "<html></html>");
    const QString target = elsewhere + QStringLiteral("/Other.varudid");
    bool written = false, onDisk = false;
    RecordingOpener recorder; // one page after the other
    session.loopThroughPages(1, recorder, nullptr, [&](int, int, const QString &) {
        if (written)
            return;
        ZipArchive archive;
        written = archive.createNew(target) && archive.appendFile(elsewhere + "/index.html") && archive.writeAndClose();
        onDisk = QFileInfo(target).isFile();
    });
    EXPECT_EQ(recorder.opened.size(), 2);
    ASSERT_TRUE(written);
    EXPECT_TRUE(onDisk) << "the save waited for the run";
}

TEST_F(SiteTest, ClassicRegenerationOpensOnlyStalePages)
{
    ZIB_REQUIRE_PROGRAM("zip");
    // a uses the base template and is older than it, b uses it and is newer,
    // c does not use it. a and c hold a line our generator no longer writes,
    // so a save of them changes their packages.
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("basetemplate", "Base");
    savedPackage("a", "A", 1);
    savedPackage("b", "B", 1);
    savedPackage("c", "C");
    // One forced run first: a page read from the site and saved again
    // regenerates its text once (the objects then carry the site's
    // template names, and pages using the base template carry its objects
    // beneath their own); from then on its saves are stable.
    session.refreshWebsite();
    {
        SiteDocumentOpener opener(session);
        session.loopThroughPages(1, opener);
        ASSERT_TRUE(opener.failedPages().isEmpty());
    }
    makeStale(site + "/a.varudid", "a.html");
    makeStale(site + "/c.varudid", "c.html");
    touch(site + "/c.varudid", "2019-01-01 10:00");
    touch(site + "/a.varudid", "2020-01-01 10:00");
    touch(site + "/basetemplate.varudid", "2021-01-01 10:00");
    touch(site + "/b.varudid", "2022-01-01 10:00");
    session.refreshWebsite();

    RecordingOpener recorder;
    session.loopThroughPages(0, recorder);
    EXPECT_EQ(recorder.opened, QStringList({"a.varudid"}));
    EXPECT_EQ(recorder.saves, 1);
    recorder.opened.clear();
    session.loopThroughPages(1, recorder);
    EXPECT_EQ(recorder.opened, QStringList({"a.varudid", "b.varudid", "basetemplate.varudid", "c.varudid"}));
    EXPECT_FALSE(session.loopThroughFlag);

    // With real pages: only a is rewritten.
    QHash<QString, QByteArray> before;
    for (const QString &name : tileNames())
        before.insert(name, testsupport::readFile(site + "/" + name));
    {
        SiteDocumentOpener opener(session);
        session.loopThroughPages(0, opener);
        EXPECT_EQ(opener.writtenPages(), QStringList({"a.varudid"}));
        EXPECT_TRUE(opener.failedPages().isEmpty());
    }
    for (const char *name : {"b.varudid", "c.varudid", "basetemplate.varudid"})
        EXPECT_EQ(testsupport::readFile(site + "/" + name), before.value(name)) << name;
    EXPECT_NE(testsupport::readFile(site + "/a.varudid"), before.value("a.varudid"));
    EXPECT_TRUE(SiteSession::isFirstFileNewer(site + "/a.varudid", site + "/basetemplate.varudid"));

    // A forced run opens every page and rewrites only the changed one.
    session.refreshWebsite();
    const QByteArray aNow = testsupport::readFile(site + "/a.varudid");
    {
        SiteDocumentOpener opener(session);
        QStringList opened;
        session.loopThroughPages(1, opener, &opened);
        EXPECT_EQ(opened.size(), 4);
        EXPECT_EQ(opener.writtenPages(), QStringList({"c.varudid"}));
    }
    EXPECT_EQ(testsupport::readFile(site + "/a.varudid"), aNow);
    EXPECT_EQ(testsupport::readFile(site + "/b.varudid"), before.value("b.varudid"));
}

// Puts a folder in the place of `blocked` while its new version waits to be
// put in place at the end of the run.
struct BlockingOpener : SiteDocumentOpener
{
    using SiteDocumentOpener::SiteDocumentOpener;
    QString blocked;
    bool launchSelected(const PageTileInfo &tile, bool loopThroughFlag) override
    {
        const bool ok = SiteDocumentOpener::launchSelected(tile, loopThroughFlag);
        if (ZipArchive::DeferredCommits::isPending(blocked) && QFileInfo(blocked).isFile()) {
            QFile::remove(blocked);
            put(blocked + "/in-the-way.txt", "x");
        }
        return ok;
    }
};

TEST_F(SiteTest, ARegeneratedPageThatCannotBePutInPlaceIsReportedAndTheOthersAreWhole)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    for (const char *name : {"a", "b", "c"})
        savedPackage(name, QString::fromLatin1(name).toUpper());
    session.refreshWebsite();
    {
        SiteDocumentOpener opener(session);
        session.loopThroughPages(1, opener);
        ASSERT_TRUE(opener.failedPages().isEmpty());
    }
    for (const char *name : {"a", "b", "c"})
        makeStale(site + "/" + name + ".varudid", QString::fromLatin1(name) + ".html");
    session.refreshWebsite();
    // The opener's hook runs only where it opens the pages itself.
    session.regenerationThreads = 1;
    BlockingOpener opener(session);
    opener.blocked = site + "/a.varudid";
    session.loopThroughPages(1, opener);
    EXPECT_EQ(opener.failedPages(), QStringList({"a.varudid"}));
    EXPECT_EQ(opener.writtenPages(), QStringList({"b.varudid", "c.varudid"}));
    // The others hold their new page whole; nothing is left half-way.
    for (const char *name : {"b", "c"}) {
        const auto text = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), site + "/" + name + ".varudid",
                                                                   QString::fromLatin1(name) + ".html"});
        EXPECT_EQ(text.exitCode, 0) << name;
        EXPECT_FALSE(text.out.contains("written by an older version")) << name;
    }
    EXPECT_TRUE(QFileInfo(site + "/a.varudid/in-the-way.txt").isFile());
    EXPECT_EQ(QDir(site).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SiteTest, BaseTemplateReplacesTheGraphicsWithoutUndo)
{
    const QString W = root + "/work/0000Received_Pages/site";
    put(W + "/basetemplate.html", pageText("basetemplate", "Base", "Label [PAGE_NUMBER] of the site").toUtf8());
    SKTDocument doc;
    doc.setOpenWebsiteFolderTempPath(W);
    auto own = std::make_shared<SKTText>();
    own->setTextType("Text");
    own->setTextString("own text");
    doc.insertGraphic(own, 0);
    doc.undoManager()->removeAllActions();
    for (bool labels : {false, true}) {
        EditionSettings::shared().labelTemplatePages = labels;
        SiteBaseTemplate::applyAutoBaseTemplate(doc, 3);
        ASSERT_EQ(doc.graphics().size(), 1);
        EXPECT_EQ(doc.graphics().at(0)->value("textString").toString(),
                  labels ? "Label 3 of the site" : "Label [PAGE_NUMBER] of the site");
        EXPECT_EQ(doc.graphics().at(0)->templateName(), "basetemplate");
        EXPECT_FALSE(doc.undoManager()->canUndo());
    }
    // Without a base template page nothing changes.
    SKTDocument other;
    other.setOpenWebsiteFolderTempPath(root + "/nowhere");
    other.insertGraphic(own, 0);
    SiteBaseTemplate::applyAutoBaseTemplate(other, 1);
    EXPECT_EQ(other.graphics().size(), 1);
    EXPECT_EQ(other.graphics().at(0), own);
}

TEST_F(SiteTest, PagesUsingTheBaseTemplateShowItsObjectsBeneathTheirOwn)
{
    ZIB_REQUIRE_PROGRAM("zip");
    classicPackage("basetemplate.varudid", "basetemplate", "Base", Qt::gray);
    classicPackage("a.varudid", "a", "A", Qt::gray, QString(), QString(), 1);
    session.refreshWebsite();
    SiteDocumentOpener opener(session);
    ASSERT_TRUE(opener.launchSelected(*session.tileNamed("a.varudid"), false));
    const SKTGraphicList graphics = opener.document().graphics();
    // The list runs front to back: the page's own object, then the base's.
    ASSERT_EQ(graphics.size(), 2);
    EXPECT_EQ(graphics.at(0)->templateName(), "a.html");
    EXPECT_EQ(graphics.at(1)->templateName(), "basetemplate");
    EXPECT_FALSE(opener.document().undoManager()->canUndo());
    // The base template page itself is read without them.
    ASSERT_TRUE(opener.launchSelected(*session.tileNamed("basetemplate.varudid"), false));
    EXPECT_EQ(opener.document().graphics().size(), 1);
}

// A page the site's own opener cannot save is told as the window tells it,
// held for the calling thread on a worker, and counted as failed.
TEST_F(SiteTest, APageTheOpenerCannotSaveIsToldAndCountedAsFailed)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("alpha", "Alpha");
    session.refreshWebsite();
    QList<Alert::Record> held;
    QStringList failed;
    std::thread worker([&] {
        Alert::Held alerts;
        {
            SiteDocumentOpener opener(session);
            ASSERT_TRUE(opener.launchSelected(*session.tileNamed("alpha.varudid"), false));
            // An edit, and a name no save can write the page under.
            opener.document().insertGraphic(testsupport::plainTextBox(QStringLiteral("Edited"), QRectF(10, 10, 200, 30)), 0);
            opener.document().setPageName(QStringLiteral("../escape"));
            opener.document().updateChangeCount(SKTDocument::ChangeType::Done);
            EXPECT_FALSE(opener.askPageToSaveItself(true));
            failed = opener.failedPages();
        }
        held = alerts.records();
    });
    worker.join();
    EXPECT_EQ(failed, QStringList({"alpha.varudid"}));
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().title, QStringLiteral("The page could not be saved"));
    EXPECT_EQ(held.first().text, QStringLiteral("The page name \"../escape\" cannot be a file name."));
    EXPECT_TRUE(Alert::recorded().isEmpty());
}
