// The lists the publish commands send, built headless from real files.
#include "../site/SiteTestUtil.h"

#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "platform/Bundle.h"
#include "platform/ZipArchive.h"
#include "publish/PublishList.h"

#include <QDir>
#include <QRegularExpression>

using sitetest::put;

namespace {

class PublishListTest : public sitetest::SiteTest
{
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        work = root + QStringLiteral("/sitework");
        env.tempFilesFolder = root + QStringLiteral("/work/tempFiles");
        env.siteWorkFolder = work;
        env.siteFolder = site;
    }

    // A page "home" in the work folder with the three files of picture image1.
    std::shared_ptr<SKTImage> pageWithPicture(SKTDocument &doc, int enlarge)
    {
        put(work + QStringLiteral("/home.html"), sitetest::pageText(QStringLiteral("home"), QStringLiteral("Home")).toUtf8());
        for (const char *f : {"image1.PNG", "image1@2x.PNG", "image1o.PNG"})
            put(work + QStringLiteral("/home/") + QLatin1String(f), "png");
        doc.setPageName(QStringLiteral("home"));
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.setTempSavePathLocal(work);
        auto image = std::make_shared<SKTImage>();
        image->setImageName(QStringLiteral("image1"));
        image->setImageType(QStringLiteral("PNG"));
        image->setSelectable(true);
        image->setImageEnlargeFlag(enlarge);
        image->setBounds(QRectF(0, 0, 50, 50));
        doc.insertGraphic(image, 0);
        return image;
    }

    static QStringList describe(const QList<UploadItem> &items)
    {
        QStringList out;
        for (const UploadItem &i : items)
            out << QFileInfo(i.localPath).fileName() + u'>' + i.remoteFolder + u'/' + i.remoteFileName;
        return out;
    }

    // The tile of a site's page `base`, published as HTML.
    static PageTileInfo tile(const QString &base)
    {
        PageTileInfo t;
        t.pageName = base + QStringLiteral(".varudid");
        t.documentName = t.pageName;
        t.pageLocalFileName = base + QStringLiteral(".html");
        t.pagePublishFileName = base + QStringLiteral(".html");
        return t;
    }

    // What a generated page links, sent before it: the libraries at the
    // top of the remote folder and the style sheet's icon font.
    static QStringList libraries()
    {
        return {"bootstrap.min.css>/bootstrap.min.css", "bootstrap.min.js>/bootstrap.min.js",
                "jquery-2.2.2.min.js>/jquery-2.2.2.min.js",
                "glyphicons-halflings-regular.woff>webfonts/glyphicons-halflings-regular.woff",
                "glyphicons-halflings-regular.woff2>webfonts/glyphicons-halflings-regular.woff2"};
    }

    QString work;
    PublishEnvironment env;
};

struct PictureCase
{
    const char *name;
    int enlarge;
    bool withImages;
    QStringList expected;
};

TEST_F(PublishListTest, OnePageListsItsPictureByEnlargeModeThenThePageCopyLast)
{
    const PictureCase cases[] = {
        {"not enlarging", 0, true, {"image1@2x.PNG>/home/image1@2x.PNG", "home.html>/home.html"}},
        // The page shows the retina copy and opens the original on a click.
        {"enlarging", 1, true, {"image1@2x.PNG>/home/image1@2x.PNG", "image1o.PNG>/home/image1o.PNG", "home.html>/home.html"}},
        {"quick refresh", 0, false, {"video1.mp4>/home/video1.mp4", "home.html>/home.html"}},
    };
    for (const PictureCase &c : cases) {
        SKTDocument doc;
        auto image = pageWithPicture(doc, c.enlarge);
        auto table = std::make_shared<SKTTable>();
        table->setVideoBackground(QStringLiteral("video1.mp4"));
        table->setBounds(QRectF(0, 100, 50, 50));
        doc.insertGraphic(table, 0);
        put(work + QStringLiteral("/home/video1.mp4"), "mp4");
        QString error;
        const QList<UploadItem> items = PublishList::singlePage(doc, c.withImages, env, &error);
        QStringList expected = c.expected;
        if (c.withImages)
            expected.insert(expected.size() - 1, QStringLiteral("video1.mp4>/home/video1.mp4"));
        for (const QString &library : libraries())
            expected.insert(expected.size() - 1, library);
        EXPECT_EQ(describe(items), expected) << c.name << " " << error.toStdString();
        // The page goes up as a fresh copy, never the working file itself.
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.last().localPath, env.tempFilesFolder + QStringLiteral("/home.html")) << c.name;
        EXPECT_EQ(image->retinaFlag(), c.withImages && c.enlarge != 1) << c.name;
    }
}

TEST_F(PublishListTest, MissingWorkingFileStopsThePagePublishAndLeavesNoCopy)
{
    SKTDocument doc;
    pageWithPicture(doc, 0);
    put(env.tempFilesFolder + QStringLiteral("/home.html"), "an older copy");
    QFile::remove(work + QStringLiteral("/home.html"));
    QString error;
    EXPECT_TRUE(PublishList::singlePage(doc, true, env, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("home.html"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(env.tempFilesFolder + QStringLiteral("/home.html")));
}

TEST_F(PublishListTest, SiteWithSharedHeaderSecondListsPagesHeaderFilesAndFavicon)
{
    QList<PublishSitePage> pages;
    for (const QString &base : {QStringLiteral("page1"), QStringLiteral("website_shared_header"), QStringLiteral("page3"),
                                QStringLiteral("page4")}) {
        put(work + u'/' + base + QStringLiteral(".html"), sitetest::pageText(base, base).toUtf8());
        pages.append({tile(base), work + u'/' + base + QStringLiteral(".html"), {}});
    }
    // An original the page opens enlarged goes up beside its retina copy.
    put(work + QStringLiteral("/page4.html"),
        (sitetest::pageText(QStringLiteral("page4"), QStringLiteral("page4"))
         + QStringLiteral("<img src=\"page4/d@2x.PNG\"><img loading=\"lazy\" src=\"page4/do.PNG\">"))
            .toUtf8());
    for (const char *f : {"d@2x.PNG", "do.PNG"})
        put(work + QStringLiteral("/page4/") + QLatin1String(f), "d");
    put(work + QStringLiteral("/page1/a.PNG"), "a");
    put(work + QStringLiteral("/website_shared_header/h.PNG"), "h");
    // An original beside its retina copy and the submit button stay home.
    for (const char *f : {"c.PNG", "c@2x.PNG", "co.PNG", "submit.png"})
        put(work + QStringLiteral("/page3/") + QLatin1String(f), "c");
    put(site + QStringLiteral("/favicon.ico"), "ico");

    QStringList missing;
    EXPECT_EQ(describe(PublishList::wholeSite(pages, true, env, &missing)),
              libraries() + QStringList({"page1.html>/page1.html", "a.PNG>page1/a.PNG", "h.PNG>website_shared_header/h.PNG",
                           "page3.html>/page3.html", "c.PNG>page3/c.PNG", "c@2x.PNG>page3/c@2x.PNG",
                           "page4.html>/page4.html", "d@2x.PNG>page4/d@2x.PNG", "do.PNG>page4/do.PNG",
                           "favicon.ico>/favicon.ico"}));
    EXPECT_EQ(describe(PublishList::wholeSite(pages, false, env, &missing)),
              libraries() + QStringList({"page1.html>/page1.html", "page3.html>/page3.html", "page4.html>/page4.html",
                           "favicon.ico>/favicon.ico"}));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/page3/co.PNG"))) << "the filter deletes nothing";

    // A page without its working file is left out and named, never sent empty.
    QFile::remove(work + QStringLiteral("/page3.html"));
    EXPECT_EQ(describe(PublishList::wholeSite(pages, false, env, &missing)),
              libraries() + QStringList({"page1.html>/page1.html", "page4.html>/page4.html", "favicon.ico>/favicon.ico"}));
    EXPECT_EQ(missing, QStringList{QStringLiteral("page3.html")});
}

// Copies of a long site are written several at once: the list stays in the
// site's order, and the first page in that order that cannot be copied is
// the one named, whichever thread met a failure first.
TEST_F(PublishListTest, ALongSiteListsInOrderAndNamesTheFirstPageThatCannotBeCopied)
{
    QList<PublishSitePage> pages;
    QStringList expected;
    for (int i = 1; i <= 64; ++i) {
        const QString base = QStringLiteral("page%1").arg(i);
        put(work + u'/' + base + QStringLiteral(".html"), sitetest::pageText(base, base).toUtf8());
        put(work + u'/' + base + QStringLiteral("/p.PNG"), "p");
        pages.append({tile(base), work + u'/' + base + QStringLiteral(".html"), {}});
        expected << base + QStringLiteral(".html>/") + base + QStringLiteral(".html") << QStringLiteral("p.PNG>") + base
                        + QStringLiteral("/p.PNG");
    }
    // A folder where a page's copy goes cannot be replaced by it.
    for (const char *blocked : {"page23.html", "page51.html"})
        ASSERT_TRUE(QDir().mkpath(env.tempFilesFolder + u'/' + QLatin1String(blocked)));
    QString error;
    for (int round = 0; round < 5; ++round) {
        error.clear();
        EXPECT_TRUE(PublishList::wholeSite(pages, true, env, nullptr, &error).isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String("page23.html"))) << error.toStdString();
    }
    QDir(env.tempFilesFolder + QStringLiteral("/page23.html")).removeRecursively();
    QDir(env.tempFilesFolder + QStringLiteral("/page51.html")).removeRecursively();
    error.clear();
    EXPECT_EQ(describe(PublishList::wholeSite(pages, true, env, nullptr, &error)), libraries() + expected)
        << error.toStdString();
}

TEST_F(PublishListTest, CharsetNamesAcceptBothSpellingsOfTheCyrillicCodePage)
{
    const std::pair<const char *, const char *> rows[] = {
        {"Win-1251", "windows-1251"}, {"windows-1251", "windows-1251"}, {"WINDOWS-1251", "windows-1251"},
        {"UTF-16", "UTF-16"},         {"UTF-8", "UTF-8"},               {"iso-8859-1", "UTF-8"},
        {"", "UTF-8"}};
    for (const auto &[declared, charset] : rows)
        EXPECT_EQ(PublishList::charsetForDeclaration(QString::fromLatin1(declared)), QLatin1String(charset)) << declared;
}

TEST_F(PublishListTest, CyrillicPageCopyIsWindows1251WithTheRegisteredLabel)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("iconv"));
    const QString text = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                        "charset=Win-1251\"/> \n</head><body>Привет, мир</body></html>\n");
    QDir().mkpath(work);
    // Stored in UTF-16 by the page save, and once already in the code page.
    for (const bool utf16 : {true, false}) {
        const QString source = work + QStringLiteral("/ru.html");
        if (utf16) {
            PageTextFile::Format f;
            f.encoding = PageTextFile::Encoding::Utf16LE;
            f.byteOrderMark = true;
            ASSERT_TRUE(PageTextFile::write(source, text, f));
        } else {
            const auto r = testsupport::run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                                      QStringLiteral("-t"), QStringLiteral("WINDOWS-1251")},
                                            10000, text.toUtf8());
            ASSERT_EQ(r.exitCode, 0);
            put(source, r.out);
        }
        const QString copy = env.tempFilesFolder + QStringLiteral("/ru.html");
        QString error;
        ASSERT_TRUE(PublishList::writePublishCopy(source, copy, &error)) << error.toStdString();
        const auto back = testsupport::run(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("windows-1251"),
                                                                     QStringLiteral("-t"), QStringLiteral("UTF-8"), copy});
        ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
        const QString decoded = QString::fromUtf8(back.out);
        EXPECT_TRUE(decoded.contains(QStringLiteral("Привет, мир"))) << utf16;
        EXPECT_TRUE(decoded.contains(QStringLiteral("charset=windows-1251"))) << utf16;
        // One byte for each of the nine Cyrillic letters.
        EXPECT_EQ(testsupport::readFile(copy).size(), back.out.size() - 9) << utf16;
    }
}

TEST_F(PublishListTest, PublishedCopyShowsMissingHeadValuesEmptyAndKeepsTheStoredPage)
{
    // The design form of a page saved by an earlier version, which marked
    // missing keywords and description "(null)", and a visitor-visible
    // "(null)" typed into the page.
    QString stored = sitetest::pageText(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("(null)"));
    for (const char *name : {"keywords", "description"})
        stored.replace(QStringLiteral("<meta name=\"%1\" content=\"\">").arg(QLatin1String(name)),
                       QStringLiteral("<meta name=\"%1\" content=\"(null)\">").arg(QLatin1String(name)));
    ASSERT_TRUE(stored.contains(QStringLiteral("<meta name=\"keywords\" content=\"(null)\">")));
    QDir().mkpath(work);
    const QString source = work + QStringLiteral("/home.html");
    put(source, stored.toUtf8());
    const QByteArray before = testsupport::readFile(source);
    const QString copy = env.tempFilesFolder + QStringLiteral("/home.html");
    QString error;
    ASSERT_TRUE(PublishList::writePublishCopy(source, copy, &error)) << error.toStdString();
    const QString published = QString::fromUtf8(testsupport::readFile(copy));
    const qsizetype headEnd = published.indexOf(QLatin1String("</head>"));
    ASSERT_GT(headEnd, 0);
    static const QRegularExpression missing(QStringLiteral("<title>\\(null\\)|content=\"\\(null\\)\""));
    EXPECT_FALSE(published.contains(missing)) << published.left(headEnd).toStdString();
    EXPECT_TRUE(published.contains(QStringLiteral("<meta name=\"keywords\" content=\"\">")));
    EXPECT_TRUE(published.contains(QStringLiteral("<meta name=\"description\" content=\"\">")));
    EXPECT_TRUE(published.mid(headEnd).contains(QLatin1String("(null)")));
    EXPECT_EQ(testsupport::readFile(source), before);

    // Values of their own pass untouched.
    const QString set = QStringLiteral("<html><head><title>Menu</title>\n<meta name=\"keywords\" content=\"bread\">\n"
                                       "</head><body></body></html>");
    EXPECT_EQ(PublishList::clearMissingHeadValues(set), set);
    EXPECT_EQ(PublishList::clearMissingHeadValues(QStringLiteral("<title>(null)</title>")), QStringLiteral("<title>(null)</title>"));
    EXPECT_EQ(PublishList::clearMissingHeadValues(QStringLiteral("<head><title>(null)</title></head>")),
              QStringLiteral("<head><title></title></head>"));
    EXPECT_EQ(PublishList::clearMissingHeadValues(QStringLiteral("<head><TITLE>(NULL)</TITLE></head>")),
              QStringLiteral("<head><TITLE></TITLE></head>"));
}

// A stored form page written under its template's name, published under
// the name the page has now: its copy posts to that file, whatever the form
// tag it was written with (the generator's quoted one, the site assembly's
// bare one); a page that is no form and a form of the user's own keep their
// text.
TEST_F(PublishListTest, AFormPageCopyPostsToTheFileItIsPublishedAs)
{
    // The shipped contact form, as its template stored it.
    const QString templatePage = work + QStringLiteral("/unpacked");
    QDir().mkpath(templatePage);
    ASSERT_GT(ZipArchive::unzip(Bundle::resourcePath() + QStringLiteral("/templates/forms/Contact Form.drovikforms"),
                                templatePage),
              0);
    const QString stored = QString::fromUtf8(testsupport::readFile(templatePage + QStringLiteral("/Contact Form.php")));
    ASSERT_TRUE(stored.contains(QStringLiteral("action=\"Contact%20Form.php\""))) << "the template's own action";
    const QString assembled = QStringLiteral("<html><body>\n<form name=Contact action=Contact.php onsubmit=\"return "
                                             "validateForm();\" method=post>\n<input type=submit></form></body></html>");
    const QString own = QStringLiteral("<html><body><form action=\"https://example.test/list\" method=post></form></body></html>");
    const struct
    {
        QString page, publishedAs, action;
    } cases[] = {
        {stored, QStringLiteral("enquiry.php"), QStringLiteral("action=\"enquiry.php\"")},
        {stored, QStringLiteral("Contact Form.php"), QStringLiteral("action=\"Contact%20Form.php\"")},
        {stored, QStringLiteral("Anfrage & Kontakt.php"), QStringLiteral("action=\"Anfrage%20%26%20Kontakt.php\"")},
        {assembled, QStringLiteral("enquiry.php"), QStringLiteral("action=\"enquiry.php\"")},
        {own, QStringLiteral("enquiry.php"), QStringLiteral("action=\"https://example.test/list\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.publishedAs.toStdString());
        const QString source = work + QStringLiteral("/contact.php");
        put(source, c.page.toUtf8());
        // Named by the target, or by the name it goes out as when the copy is staged under another.
        for (const bool staged : {false, true}) {
            const QString copy = env.tempFilesFolder + u'/' + (staged ? QStringLiteral("contact.php") : c.publishedAs);
            QString error;
            ASSERT_TRUE(PublishList::writePublishCopy(source, copy, &error, nullptr, true, staged ? c.publishedAs : QString()))
                << error.toStdString();
            const QString published = QString::fromUtf8(testsupport::readFile(copy));
            EXPECT_TRUE(published.contains(c.action)) << published.left(published.indexOf(QLatin1String("<form")) + 200).toStdString();
            EXPECT_EQ(published.count(QLatin1String("<form")), c.page.count(QLatin1String("<form")));
        }
    }
}

// A published site works where the public hosts cannot be reached: its
// pages link the copies sent with them, the fonts they name among the
// bundle's included; a page that links nothing of that sends nothing more.
TEST_F(PublishListTest, PublishedPagesLinkTheLibrariesAndFontsSentBeforeThem)
{
    const QString fontLink = QStringLiteral("<link href='https://fonts.googleapis.com/css?family=Lobster+Two|"
                                            "&subset=latin,latin-ext' rel='stylesheet' type='text/css'>\n");
    QString styled = sitetest::pageText(QStringLiteral("styled"), QStringLiteral("Styled"));
    styled.replace(QStringLiteral("</head>"), fontLink + QStringLiteral("<style>p{font-family:\"Lobster Two\";}</style></head>"));
    const QString plain = QStringLiteral("<html><head><title>Plain</title></head><body>Plain</body></html>");
    QDir().mkpath(work);
    put(work + QStringLiteral("/styled.html"), styled.toUtf8());
    put(work + QStringLiteral("/plain.html"), plain.toUtf8());
    ASSERT_TRUE(styled.contains(QLatin1String("https://code.jquery.com/")));

    QString error;
    const QStringList sent = describe(PublishList::wholeSite(
        {{tile(QStringLiteral("plain")), work + QStringLiteral("/plain.html"), {}},
         {tile(QStringLiteral("styled")), work + QStringLiteral("/styled.html"), {}}},
        false, env, nullptr, &error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList expected = libraries();
    expected.insert(3, QStringLiteral("LobsterTwo-Regular.otf>webfonts/LobsterTwo-Regular.otf"));
    expected.insert(6, QStringLiteral("webfonts.css>webfonts/webfonts.css"));
    expected << QStringLiteral("plain.html>/plain.html") << QStringLiteral("styled.html>/styled.html");
    EXPECT_EQ(sent.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    const QString copy = QString::fromUtf8(testsupport::readFile(env.tempFilesFolder + QStringLiteral("/styled.html")));
    for (const char *gone : {"code.jquery.com", "maxcdn", "fonts.googleapis.com"})
        EXPECT_FALSE(copy.contains(QLatin1String(gone))) << gone;
    for (const char *linked : {"src=\"jquery-2.2.2.min.js\"", "href=\"bootstrap.min.css\"", "src=\"bootstrap.min.js\"",
                               "href='webfonts/webfonts.css'"})
        EXPECT_TRUE(copy.contains(QLatin1String(linked))) << linked;
    // Every bundled face is declared, so pages sent earlier with other fonts keep theirs.
    const QString css = QString::fromUtf8(testsupport::readFile(env.tempFilesFolder + QStringLiteral("/libraries/webfonts/webfonts.css")));
    EXPECT_TRUE(css.contains(QStringLiteral("font-family:'Lobster Two'; src:url('LobsterTwo-Regular.otf')"))) << css.toStdString();
    EXPECT_GT(css.count(QStringLiteral("@font-face")), 20);
    EXPECT_EQ(testsupport::readFile(env.tempFilesFolder + QStringLiteral("/plain.html")), plain.toUtf8());

    // The plain page alone sends itself only.
    EXPECT_EQ(describe(PublishList::wholeSite({{tile(QStringLiteral("plain")), work + QStringLiteral("/plain.html"), {}}},
                                              false, env, nullptr, &error)),
              QStringList{QStringLiteral("plain.html>/plain.html")});
}

} // namespace

// Parsers close a link before a div: a linked box goes out as a block span.
TEST(PublishListSpans, OnlyALinkRightAroundATextBoxBecomesASpan)
{
    const struct
    {
        QString page, published;
    } cases[] = {
        {"<a href=\"p.html\" target=\"_self\"><div class=text3>Go <b>on</b></div></a>",
         "<a href=\"p.html\" target=\"_self\"><span class=text3 style=\"display:block\">Go <b>on</b></span></a>"},
        {"<div class=text1><a href=\"p.html\" target=\"_self\">Go</a></div>",
         "<div class=text1><a href=\"p.html\" target=\"_self\">Go</a></div>"},
        {"<a href=\"p.html\" target=\"_self\"> <div class=text3>Go</div></a>",
         "<a href=\"p.html\" target=\"_self\"> <div class=text3>Go</div></a>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PublishList::linkedBoxesAsSpans(c.page), c.published) << c.page.toStdString();
}
