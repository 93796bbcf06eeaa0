// The page order file and generated page names.
#include "SiteTestUtil.h"

#include "platform/UserDefaults.h"

#include <algorithm>

using namespace sitetest;

namespace {

// Runs a site session against real files in the test's site folder and compares page order,
// default names and refusals with tables of cases. The order tests fill siteIconArray with tiles,
// have order.index written or read, and look at the sequence of page names that results. The
// naming tests put files into the folder and ask for a free name or a verdict on a proposed one.
// One session serves all cases of a table, so a case that depends on the tiles empties the array
// first.
PageTileInfo tile(const QString &name)
{
    PageTileInfo t;
    t.pageName = name;
    t.documentName = name;
    return t;
}

} // namespace

TEST_F(SiteTest, OrderIndexIsWrittenAsUtf8Lines)
{
    struct Case { QStringList pages; QByteArray bytes; };
    const QList<Case> cases = {
        {{}, ""},
        {{"index.kdv"}, "index.kdv,0\n"},
        {{"basetemplate.kdv", "intro.kdv", "chapter1.kdv"}, "basetemplate.kdv,0\nintro.kdv,1\nchapter1.kdv,2\n"},
        {{"\xC3\x9c" "ber.kdv"}, "\xC3\x9c" "ber.kdv,0\n"},
    };
    for (const Case &c : cases) {
        session.siteIconArray.clear();
        for (const QString &p : c.pages)
            session.siteIconArray.append(tile(p));
        // The number after the comma is the tile's place in the array, counted from 0.
        ASSERT_TRUE(session.writePageOrderIndexFile());
        const QByteArray got = testsupport::readFile(site + "/order.index");
        EXPECT_EQ(got, c.bytes);
        EXPECT_TRUE(QFileInfo(site + "/order.index").exists());
        // Read back to the same order.
        auto shuffled = session.siteIconArray;
        // Reversed tiles make the read do real work: the three pages come in as chapter1, intro,
        // basetemplate and have to leave in the written order. Unreversed, a read that did nothing
        // would pass.
        std::reverse(shuffled.begin(), shuffled.end());
        session.siteIconArray = shuffled;
        EditionSettings::shared().baseTemplateFileName = "basetemplate.kdv";
        session.grabPageOrderIndexFile();
        QStringList names;
        for (const PageTileInfo &t : session.siteIconArray)
            names << t.pageName;
        EXPECT_EQ(names, c.pages);
    }
}

TEST_F(SiteTest, OrderIndexIsReadAndSorted)
{
    EditionSettings::shared().baseTemplateFileName = "basetemplate.kdv";
    struct Case { QByteArray file; QStringList tiles; QStringList expected; };
    // Pages without a usable line keep 0, and ties keep their order: in the third case c.kdv gets
    // 5, while a.kdv and b.kdv stay in front as they were. In the fifth the good first line is
    // dropped with the rest, or else b.kdv with 1 would fall behind a.kdv with 0.
    const QList<Case> cases = {
        // The base template is not named, keeps 0 and moves to the front anyway.
        {"b.kdv,0\na.kdv,1\n", {"a.kdv", "b.kdv", "basetemplate.kdv"}, {"basetemplate.kdv", "b.kdv", "a.kdv"}},
        // Blank lines around the entries are ignored.
        {"\n\n c.kdv,2\nb.kdv,1\na.kdv,3\n\n", {"a.kdv", "b.kdv", "c.kdv"}, {"b.kdv", "c.kdv", "a.kdv"}},
        // Lines without a comma or a number are skipped.
        {"a.kdv\nb.kdv,x\nc.kdv,5\n", {"a.kdv", "b.kdv", "c.kdv"}, {"a.kdv", "b.kdv", "c.kdv"}},
        {"c.kdv,0\nb.kdv,1\na.kdv,2\n", {"a.kdv", "b.kdv", "c.kdv"}, {"c.kdv", "b.kdv", "a.kdv"}},
        // Not UTF-8: counts as empty.
        {"b.kdv,1\n\xff\xfe", {"b.kdv", "a.kdv"}, {"b.kdv", "a.kdv"}},
        {"\xC3\x9c" "ber.kdv,0\na.kdv,1\n", {"a.kdv", "\xC3\x9c" "ber.kdv"}, {"\xC3\x9c" "ber.kdv", "a.kdv"}},
    };
    for (const Case &c : cases) {
        put(site + "/order.index", c.file);
        session.siteIconArray.clear();
        for (const QString &p : c.tiles)
            session.siteIconArray.append(tile(p));
        session.grabPageOrderIndexFile();
        QStringList names;
        for (const PageTileInfo &t : session.siteIconArray)
            names << t.pageName;
        EXPECT_EQ(names, c.expected) << c.file.toStdString();
    }
    // Without a file every tile keeps its place.
    QFile::remove(site + "/order.index");
    // z before a shows that the tiles are not sorted by name either.
    session.siteIconArray = {tile("z.kdv"), tile("a.kdv")};
    session.grabPageOrderIndexFile();
    EXPECT_EQ(session.siteIconArray.at(0).pageName, "z.kdv");
}

TEST_F(SiteTest, DefaultPageNamesTakeTheFirstFreeNumber)
{
    struct Case { QStringList files; QString prefix; QString expected; };
    const QList<Case> cases = {
        {{"page1.varudid", "page2.varudid", "page4.varudid"}, "", "page3"},
        {{"page1.varudid", "page2.varudid", "page3.varudid"}, "", "page4"},
        {{}, "", "page1"},
        // Any page extension takes the name.
        {{"page1.varudid", "page2.drovikforms"}, "", "page3"},
        {{"page1.varudid", "page3.drovikforms"}, "", "page2"},
        {{"page1.varudid"}, "ipad", "ipadpage2"},
    };
    for (const Case &c : cases) {
        QDir(site).removeRecursively();
        QDir().mkpath(site);
        session.siteIconArray.clear();
        for (const QString &f : c.files) {
            put(site + "/" + f, "x");
            session.siteIconArray.append(tile(f));
        }
        // The prefix goes in front of the whole name but does not open a new count: page1.varudid
        // makes the next one ipadpage2.
        UserDefaults::standard().setString(c.prefix, "devicePrefix");
        EXPECT_EQ(session.generateDefaultPageName(), c.expected) << c.files.join(",").toStdString();
    }
    UserDefaults::standard().removeObjectForKey("devicePrefix");
}

TEST_F(SiteTest, NewFileNameChecks)
{
    put(site + "/index.varudid", "x");
    put(site + "/form.drovikforms", "x");
    struct Case { const char *name; const char *title; };
    // A base name taken under the other page extension is refused with another title than an exact
    // match. "...varudid" is the base name ".." with its extension.
    const Case cases[] = {
        {"", "File Name Is Empty"},
        {"index.varudid", "File Name Conflict"},
        {"index.drovikforms", "Please Rename"},
        {"form.varudid", "Please Rename"},
        {"a/b.varudid", "File Name Characters"},
        {"my page.varudid", "File Name Characters"},
        {"...varudid", "File Name Characters"},
        {"fresh.varudid", ""},
    };
    for (const Case &c : cases) {
        // A new error for each case, so a title left by an earlier refusal cannot pass for this
        // one's.
        SiteError error;
        const bool ok = session.runNewFileCreationChecks(QString::fromUtf8(c.name), &error);
        EXPECT_EQ(ok, QByteArray(c.title).isEmpty()) << c.name;
        EXPECT_EQ(error.title, QString::fromUtf8(c.title)) << c.name;
    }
}
