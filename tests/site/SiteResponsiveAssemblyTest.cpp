// Responsive pages assembled from their part files and the shared header
// and footer parts, checked in headless Chromium.
#include "ChromiumPages.h"
#include "SiteTestUtil.h"

using namespace sitetest;

namespace {

// The documents of `files` after their scripts ran, read in one Chromium start.
QStringList dumpDoms(const QStringList &files)
{
    QList<testsupport::ChromiumPage> pages;
    for (const QString &file : files) {
        testsupport::ChromiumPage page(file, 1280, 800);
        // Asks for the page's DOM, which is read back below as r.dom.
        page.dom = true;
        pages << page;
    }
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium(pages, &why);
    QStringList doms;
    for (const testsupport::ChromiumPageResult &r : loaded)
        doms << r.dom;
    // EXPECT rather than ASSERT, because a fatal GoogleTest assertion needs a function returning
    // void. The reason Chromium gave goes into the failure message.
    EXPECT_EQ(doms.size(), files.size()) << why.toStdString();
    // Pads a short result with null strings so that callers can index by file position. If two
    // files yield one DOM, doms.at(1) is then empty instead of out of range.
    while (doms.size() < files.size())
        doms << QString();
    return doms;
}

// Gives path the modification time of reference, to make an exact tie. The ASSERT leaves just this
// helper; the calling test carries on after a failure.
void touchRef(const QString &path, const QString &reference)
{
    const auto r = testsupport::run("touch", {"-r", reference, path});
    ASSERT_EQ(r.exitCode, 0);
}

} // namespace

// Fixture for a small responsive site: SetUp writes the shared header and footer parts and two
// pages with their tiles, but no published page at the top of W. The first
// loopThroughPagesResponsive() of a test therefore finds both pages missing and builds them.
class SiteResponsiveTest : public SiteTest
{
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        EditionSettings::shared().responsiveMode = true;
        W = root + "/work/0000Received_Pages/Site_1";
        session.openWebsiteFolderTempPath = W;
        for (const char *shared : {"website_shared_header", "website_shared_footer"}) {
            const QString s = QString::fromLatin1(shared);
            // The word marks each part's output: website_shared_header yields HEADER in the body
            // and font parts, and the lower-case header as the div id, CSS selector and script
            // variable. The tests search for these marks to check the order of assembly.
            const QString word = s.endsWith("header") ? "HEADER" : "FOOTER";
            put(W + "/" + s + "/" + s + "_body.txt", ("<div id=\"" + word.toLower() + "\">" + word + "</div>").toUtf8());
            put(W + "/" + s + "/" + s + "_header.txt", ("#" + word.toLower() + "{color:red;}").toUtf8());
            put(W + "/" + s + "/" + s + "_font.txt", ("<!-- font " + word + " -->").toUtf8());
            put(W + "/" + s + "/" + s + "_javascript.txt", ("<script>var " + word.toLower() + "Script = 1;</script>").toUtf8());
        }
        page("index", "html", "Zoë's page", "<p id=\"body\">Grüße von Zoë</p>");
        // A .php page with an input and angle brackets in its title, so that form wrapping and
        // title escaping are both exercised.
        page("contact", "php", "Contact <us>", "<input name=\"msg\" id=\"msg\">");
        // The description holds raw quotes and a bracketed word inside its attribute. The
        // assembled page must carry it over escaped, along with the keywords.
        put(W + "/index/index.html",
            "<html>\n<meta name=\"description\" content=\"Say \"hi\" <now> & then\">\n"
            "<meta name=\"keywords\" content=\"cakes, Zoë\">\n</html>\n");
    }

    void page(const QString &B, const QString &type, const QString &title, const QString &body)
    {
        PageTileInfo t;
        t.pageName = B + ".qmt";
        t.documentName = t.pageName;
        t.pageTitle = title;
        t.pageLocalFileName = B + "." + type;
        t.pagePublishFileName = B + "." + type;
        // The order of these tiles is the order in which the tests expect rebuilt pages to be
        // listed: index, then contact.
        session.siteIconArray.append(t);
        // UTF-16 as the page save writes non-ASCII parts.
        QDir().mkpath(W + "/" + B);
        ASSERT_TRUE(PageTextFile::writeNew(W + "/" + B + "/" + B + "_body.txt", body));
        put(W + "/" + B + "/" + B + "_header.txt", "#" + B.toUtf8() + "{margin:0;}");
    }

    QString W;
};

TEST_F(SiteResponsiveTest, AssembledPagesReadInChromium)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    const QStringList rebuilt = session.loopThroughPagesResponsive();
    EXPECT_EQ(rebuilt, QStringList({"index.qmt", "contact.qmt"}));

    const QByteArray bytes = testsupport::readFile(W + "/index.html");
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the next letter, e, is one.
    EXPECT_TRUE(bytes.contains("Gr\xC3\xBC\xC3\x9F" "e von Zo\xC3\xAB")) << "not UTF-8";
    // FF FE is the byte order mark of little-endian UTF-16, the encoding of the body part; the
    // published page must not inherit it.
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf8(bytes);
    // indexOf gives -1 for missing text, so this check anchors the next two: each later position
    // must exceed one already known to be found.
    EXPECT_GE(text.indexOf("#header{"), 0);
    EXPECT_LT(text.indexOf("#header{"), text.indexOf("#index{"));
    EXPECT_LT(text.indexOf("#index{"), text.indexOf("#footer{"));
    EXPECT_LT(text.indexOf("<!-- font FOOTER -->"), text.indexOf("<!-- font HEADER -->"));
    EXPECT_TRUE(text.contains("bootstrap.min.css"));
    EXPECT_TRUE(text.contains("<meta charset=\"UTF-8\">"));

    // Chromium reads .php files as plain text: look at the form through a copy.
    ASSERT_TRUE(QFile::copy(W + "/contact.php", W + "/contact-copy.html"));
    const QStringList doms = dumpDoms({W + "/index.html", W + "/contact-copy.html"});
    const QString dom = doms.at(0);
    // Stops here if Chromium gave nothing, since dumpDoms pads with empty strings and the checks
    // below would all fail for that one reason.
    ASSERT_FALSE(dom.isEmpty());
    const qsizetype header = dom.indexOf("<div id=\"header\">HEADER</div>");
    const qsizetype body = dom.indexOf("<p id=\"body\">Grüße von Zoë</p>");
    const qsizetype footer = dom.indexOf("<div id=\"footer\">FOOTER</div>");
    EXPECT_GE(header, 0) << dom.toStdString();
    EXPECT_LT(header, body);
    EXPECT_LT(body, footer);
    EXPECT_TRUE(dom.contains("<title>Zoë's page</title>")) << dom.toStdString();
    // The description stays one attribute, quotes and brackets included.
    EXPECT_TRUE(dom.contains("content=\"Say &quot;hi&quot; <now> &amp; then\"")
                || dom.contains("content=\"Say &quot;hi&quot; &lt;now&gt; &amp; then\""))
        << dom.toStdString();
    EXPECT_TRUE(dom.contains("content=\"cakes, Zoë\""));

    const QString formDom = doms.at(1);
    // The page's own body holds just the input; the form around it, with its action and the
    // closing hidden email field, comes from the assembly.
    EXPECT_TRUE(formDom.contains("<form name=\"contact\" action=\"contact.php\"")) << formDom.toStdString();
    EXPECT_TRUE(formDom.contains("<input name=\"msg\" id=\"msg\">"));
    EXPECT_TRUE(formDom.contains("<input type=\"hidden\" name=\"email\" value=\"email\"></form>"));
    EXPECT_TRUE(formDom.contains("<title>Contact &lt;us&gt;</title>"));
}

TEST_F(SiteResponsiveTest, OnlyStalePagesAreRebuilt)
{
    // Missing published files are rebuilt.
    EXPECT_EQ(session.loopThroughPagesResponsive(), QStringList({"index.qmt", "contact.qmt"}));
    const QString hb = W + "/website_shared_header/website_shared_header_body.txt";
    // Published files newer than every shared part: nothing.
    for (const QString &s : {hb, W + "/website_shared_header/website_shared_header_header.txt",
                             W + "/website_shared_footer/website_shared_footer_body.txt",
                             W + "/website_shared_footer/website_shared_footer_header.txt"}) {
        // 2020 lies well before the pages published a moment ago, so these parts no longer call
        // for a rebuild.
        ASSERT_EQ(testsupport::run("touch", {"-d", "2020-01-01", s}).exitCode, 0);
    }
    EXPECT_TRUE(session.loopThroughPagesResponsive().isEmpty());
    // Equal times count as newer. The pages' own times are set apart first:
    // pages written at once may carry one time, or either order.
    ASSERT_EQ(testsupport::run("touch", {"-d", "2021-01-01", W + "/index.html"}).exitCode, 0);
    ASSERT_EQ(testsupport::run("touch", {"-d", "2022-01-01", W + "/contact.html"}).exitCode, 0);
    // The shared header body now has exactly the time of index.html, 2021-01-01, and the tie alone
    // makes index stale.
    touchRef(hb, W + "/index.html");
    EXPECT_EQ(session.loopThroughPagesResponsive(), QStringList({"index.qmt"}));
    // A missing first file is not newer; a missing second file makes the first one newer, which is
    // how an unpublished page comes to be rebuilt.
    EXPECT_FALSE(SiteSession::isFirstFileNewer(W + "/missing", W + "/index.html"));
    EXPECT_TRUE(SiteSession::isFirstFileNewer(hb, W + "/missing"));
    // A site without shared parts gets no rebuilt files.
    QDir(W + "/website_shared_header").removeRecursively();
    QDir(W + "/website_shared_footer").removeRecursively();
    // With the shared parts present, a missing index.html would be rebuilt, as in the first run of
    // this test.
    QFile::remove(W + "/index.html");
    EXPECT_TRUE(session.loopThroughPagesResponsive().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(W + "/index.html"));
}

// A table cell's family in a part is published with the substitutes and a
// generic family, as generated pages name it.
TEST_F(SiteResponsiveTest, AssembledPagesCompleteTheFontStacks)
{
    // Written before the first run, so the page is built from this style instead of the fixture's
    // margin rule.
    put(W + "/index/index_header.txt", ".cell0{font-family:\"Helvetica Neue\";font-size:14px;}");
    session.loopThroughPagesResponsive();
    const QString text = QString::fromUtf8(testsupport::readFile(W + "/index.html"));
    // The quoted family stays first, Arimo and sans-serif follow it, and the font-size after the
    // semicolon is untouched.
    EXPECT_TRUE(text.contains(".cell0{font-family:\"Helvetica Neue\", Arimo, sans-serif;font-size:14px;}")) << text.toStdString();
}
