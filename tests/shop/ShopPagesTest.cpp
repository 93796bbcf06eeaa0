// Published shop pages: photo lines, prices, escaping, line ends, links,
// and the home page in a real browser.
#include "ShopTestSupport.h"

#include "../common/ChromiumPages.h"
#include "platform/Bundle.h"
#include "shop/ShopPages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

using namespace shoptest;

namespace {

// A product template of our own: three photo lines, every placeholder.
const char *kProductTemplate =
    "<!DOCTYPE html>\r\n<html><head><meta charset=\"UTF-8\"><title>[PRODUCT_NAME]</title></head>\r\n<body>\r\n"
    "<h1 id=\"name\">[PRODUCT_NAME]</h1>\r\n"
    "<img src=\"tpl/image0o.PNG\" class=\"img-responsive\" alt=\"[SHOP_PHOTO]\">\r\n"
    "<img src=\"tpl/image0o.PNG\" class=\"img-responsive\" alt=\"[SHOP_PHOTO]\">\r\n"
    "<img src=\"tpl/image0o.PNG\" class=\"img-responsive\" alt=\"[SHOP_PHOTO]\">\r\n"
    "<p id=\"short\">[PRODUCT_DESCRIPTION_SHORT]</p><p>[PRODUCT_PRICE]</p><p>[PRODUCT_CODE]</p>\r\n"
    "<div>[PRODUCT_DESCRIPTION]</div>\r\n<div id=\"buy\">[BUY_BUTTON]</div>\r\n</body></html>\r\n";
// The style sheet sits in a folder named after the template file, home/ beside home.html;
// publishing has to bring that folder along or the link would break.
const char *kHomeTemplate =
    "<!DOCTYPE html>\r\n<html><head><meta charset=\"UTF-8\"><title>[SHOP_NAME]</title>"
    "<link rel=\"stylesheet\" href=\"home/home.css\"></head>\r\n<body>\r\n<h1>[SHOP_NAME]</h1><h2>[SHOP_TAG]</h2>\r\n"
    "<p>[SHOP_DESCRIPTION]</p>\r\n[PRODUCT_LISTING]\r\n</body></html>\r\n";

// A small but valid picture for tests that need a photo which can really be loaded.
QImage tinyImage()
{
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(Qt::red);
    return i;
}

} // namespace

// Gives each test its own templates, a shop whose texts contain characters special to HTML and
// JavaScript, and an output folder. Most tests pass the shop straight to publish() and read the
// written files; the browser test stores the same template paths in the database and publishes
// from there.
class ShopPagesTest : public ShopTest
{
protected:
    void SetUp() override
    {
        // Has to run first, since the paths below are built on `root`.
        ShopTest::SetUp();
        templates = root + QStringLiteral("/templates");
        // Creates templates/ and templates/home/ in one step, before the files are written into
        // them.
        QDir().mkpath(templates + QStringLiteral("/home"));
        testsupport::writeFile(templates + QStringLiteral("/product.html"), kProductTemplate);
        testsupport::writeFile(templates + QStringLiteral("/home.html"), kHomeTemplate);
        testsupport::writeFile(templates + QStringLiteral("/home/home.css"), "body { color: #123456; }\n");
        shop.shop_Name = QStringLiteral("Ann's <Shop>");
        shop.shop_Tagline = QStringLiteral("Tag & line");
        // The quote in this address would end a JavaScript string literal and let the rest run as
        // code, unless it is escaped when written into the script.
        shop.shop_Paypal_Email = QStringLiteral("pay@example.test\";alert(1);//");
        shop.shop_Coupon_Code = QStringLiteral("SAVE10");
        shop.shop_Coupon_Percentage = QStringLiteral("10");
        shop.homePageTemplateFilePath = templates + QStringLiteral("/home.html");
        shop.productPageTemplateFilePath = templates + QStringLiteral("/product.html");
        // Only the name is set here; publish() has to create the folder.
        out = root + QStringLiteral("/out");
    }
    QString read(const QString &name) { return QString::fromUtf8(testsupport::readFile(out + u'/' + name)); }

    QString templates;
    QString out;
    Shop shop;
};

// Publishes three products at once. The first covers photos, price and markup in a name, the
// second non-ASCII file names and quotes, and the third a code that must be refused without
// stopping the other two.
TEST_F(ShopPagesTest, ProductPagesFillPhotosPricesAndEscapedValues)
{
    ShopProduct two = product(QStringLiteral("<b>x</b>"), QStringLiteral("two"), QStringLiteral("12.5"));
    two.Product_Photo_Count = 2;
    // The line break has to become a <br>, and the placeholder inside the text has to stay as
    // typed. If filled-in values were searched again, it would turn into "two".
    two.Product_Description = QStringLiteral("first\nsecond [PRODUCT_CODE]");
    ShopProduct quoted = product(QStringLiteral("\"q\" & 'r'"), QStringLiteral("Crème ✓"), QStringLiteral("abc"));
    // Used as a file name, this code would put the page one level above the output folder, at
    // root/x.html. The product is reported in a message and left out.
    ShopProduct unsafe = product(QStringLiteral("Escaper"), QStringLiteral("../x"));
    const ShopPages::Result r = ShopPages::publish(shop, {two, quoted, unsafe}, out);
    ASSERT_EQ(r.homePagePath, out + QStringLiteral("/home.html"));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.messages.first().contains("Escaper"));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/x.html")));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/../x.html")));

    const QString page = read(QStringLiteral("two.html"));
    // The template uses CR LF, yet the published page has bare line feeds. The line count and the
    // splitting at line feeds below depend on it.
    EXPECT_FALSE(page.contains(u'\r'));
    // One blank line: the emptied third photo line, none from the CR LF ends.
    EXPECT_EQ(page.count(QStringLiteral("\n\n")), 1);
    const QStringList imgs = page.split(u'\n').filter(QStringLiteral("<img"));
    // Two photos for three photo lines: the first two get image1 and image2 in the folder named
    // after the product's code, and the third is emptied.
    ASSERT_EQ(imgs.size(), 2);
    EXPECT_TRUE(imgs[0].contains(QStringLiteral("src=\"two/image1.PNG\"")));
    EXPECT_TRUE(imgs[1].contains(QStringLiteral("src=\"two/image2.PNG\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1 id=\"name\">&lt;b&gt;x&lt;/b&gt;</h1>")));
    // No discounted price is set, so both attributes carry the regular price, 12.5 written as
    // 12.50.
    EXPECT_TRUE(page.contains(QStringLiteral("product_price=\"12.50\" product_regular_price=\"12.50\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("first<br>second [PRODUCT_CODE]"))) << "a value is filled in once";
    EXPECT_TRUE(page.contains(QStringLiteral("product_name=\"&lt;b&gt;x&lt;/b&gt;\"")));

    const QByteArray quotedBytes = testsupport::readFile(out + QStringLiteral("/Crème ✓.html"));
    ASSERT_FALSE(quotedBytes.isEmpty());
    const QString q = QString::fromUtf8(quotedBytes);
    // Decoding and encoding again must give the same bytes. Invalid UTF-8 would turn into
    // replacement characters and come out different.
    EXPECT_EQ(q.toUtf8(), quotedBytes);
    // The price "abc" has no leading number and counts as zero.
    EXPECT_TRUE(q.contains(QStringLiteral("product_price=\"0.00\" product_regular_price=\"0.00\"")));
    EXPECT_TRUE(q.contains(QStringLiteral("product_name=\"&quot;q&quot; &amp; &#39;r&#39;\"")));
    EXPECT_EQ(q.split(u'\n').filter(QStringLiteral("<img")).size(), 0) << "no photos, no photo lines";

    // The home page lists the written products with relative, quoted, closed links.
    const QString home = read(QStringLiteral("home.html"));
    EXPECT_TRUE(home.contains(QStringLiteral("<title>Ann&#39;s &lt;Shop&gt;</title>")));
    EXPECT_TRUE(home.contains(QStringLiteral("<li><a href=\"two.html\">&lt;b&gt;x&lt;/b&gt;</a></li>")));
    // Links are percent-encoded as UTF-8: è becomes %C3%A8, the space %20 and ✓ %E2%9C%93, while
    // the file on disk keeps the plain name.
    EXPECT_TRUE(home.contains(QStringLiteral("<li><a href=\"Cr%C3%A8me%20%E2%9C%93.html\">&quot;q&quot; &amp; &#39;r&#39;</a></li>")));
    // A refused product has no page, so listing it would give a dead link.
    EXPECT_FALSE(home.contains(QStringLiteral("Escaper")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/home/home.css")));

    // The script: the shop's values inside its string literals only.
    const QString script = read(QStringLiteral("buttonWidget.js"));
    EXPECT_FALSE(script.contains(QStringLiteral("[SHOP_PAYPAL_EMAIL_ADDRESS]")));
    // The unescaped form of the shop's address must not appear, because there the quote would
    // close the literal.
    EXPECT_FALSE(script.contains(QStringLiteral("\";alert(1)")));
    EXPECT_TRUE(script.contains(QStringLiteral("\"SAVE10\"")));
}

// Leading spaces are skipped and reading stops at the first character that does not belong to the
// number, so " 7 EUR" gives 7.00 and "3,50" gives 3.00. "$5" does not begin with a number and
// gives 0.00, and 9.999 rounds up to 10.00. The product import differs here: it rejects "1,5"
// outright.
TEST_F(ShopPagesTest, PriceTextTakesTheLeadingNumber)
{
    const struct { const char *in, *out; } cases[] = {
        {"12.5", "12.50"}, {"abc", "0.00"}, {"", "0.00"}, {"9.999", "10.00"}, {" 7 EUR", "7.00"}, {"$5", "0.00"}, {"3,50", "3.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShopPages::priceText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // Without products the list is still written, with an empty line between its tags.
    EXPECT_EQ(ShopPages::productListing({}), QStringLiteral("<ul>\n\n</ul>\n"));
}

// Changes to the published folder survive another publish. The copy and the template's sheet get
// different texts, so the final content shows which of them won.
TEST_F(ShopPagesTest, SecondPublishKeepsTheCopiedTemplateFolder)
{
    ASSERT_FALSE(ShopPages::publish(shop, {}, out).homePagePath.isEmpty());
    testsupport::writeFile(out + QStringLiteral("/home/home.css"), "edited\n");
    testsupport::writeFile(templates + QStringLiteral("/home/home.css"), "changed in the template\n");
    ASSERT_FALSE(ShopPages::publish(shop, {}, out).homePagePath.isEmpty());
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/home/home.css")), "edited\n");
}

// What goes to the server: the pages of the products in the store with
// their photos, the home page and what it links of its template's folder
// (a style sheet and the picture the sheet names). Not the folder's copy of
// the template page, a file nothing links, nor a page left from a product
// since deleted.
TEST_F(ShopPagesTest, TheShopsFilesAreItsPagesAndWhatTheyLink)
{
    // Replaces the sheet from the set-up with one that names a picture, so bg.png can be reached
    // only by following the style sheet.
    testsupport::writeFile(templates + QStringLiteral("/home/home.css"), "body { background: url('bg.png'); }\n");
    testsupport::writeFile(templates + QStringLiteral("/home/bg.png"), "png");
    testsupport::writeFile(templates + QStringLiteral("/home/home.html"), "<html>the template's own copy</html>");
    testsupport::writeFile(templates + QStringLiteral("/home/unused.png"), "png");
    ShopProduct mug = product(QStringLiteral("Mug"), QStringLiteral("MUG-1"));
    mug.Product_Photo_Count = 1;
    // Saving an image does not create folders, so the photo's folder has to exist first. This also
    // creates the parent that the leftover page is written to.
    QDir().mkpath(ShopFolder::customizedFolder() + QStringLiteral("/MUG-1"));
    testsupport::writeFile(ShopFolder::customizedFolder() + QStringLiteral("/GONE-2.html"), "<html>a product since deleted</html>");
    ASSERT_TRUE(tinyImage().save(ShopFolder::photoFolder(QStringLiteral("MUG-1")) + QStringLiteral("/image1.PNG"), "PNG"));
    // Publishes into the shop's own folder instead of `out`, because the photo and the leftover
    // page are there.
    const ShopPages::Result r = ShopPages::publish(shop, {mug}, ShopFolder::customizedFolder());
    ASSERT_FALSE(r.homePagePath.isEmpty()) << r.messages.join(u'\n').toStdString();
    for (const char *rel : {"home/home.css", "home/bg.png", "MUG-1/image1.PNG", "MUG-1.html", "home.html",
                            "buttonWidget.js", "database.php"})
        EXPECT_TRUE(r.files.contains(QLatin1String(rel))) << rel << "\n" << r.files.join(u' ').toStdString();
    for (const char *rel : {"home/home.html", "home/unused.png", "GONE-2.html"})
        EXPECT_FALSE(r.files.contains(QLatin1String(rel))) << rel;
    // The template's own page is not just absent from the list but is not copied at all.
    EXPECT_FALSE(QFileInfo::exists(ShopFolder::customizedFolder() + QStringLiteral("/home/home.html")));
    // Each entry is a path relative to the published folder and must name a real file, not a
    // folder.
    for (const QString &rel : r.files)
        EXPECT_TRUE(QFileInfo(ShopFolder::customizedFolder() + u'/' + rel).isFile()) << rel.toStdString();
    // Ordering the list again must change nothing, so the result already comes in sending order.
    EXPECT_EQ(r.files, ShopPages::inSendingOrder(r.files)) << "folders first";
}

// A shop without chosen templates gets paths inside the shop's templates folder, and both pages
// have to exist there after the call.
TEST_F(ShopPagesTest, BundledTemplatesAreUsedUntilOthersAreChosen)
{
    Shop empty;
    ShopPages::useBundledTemplatesWhereMissing(empty);
    ASSERT_TRUE(QFile::exists(empty.homePageTemplateFilePath)) << empty.homePageTemplateFilePath.toStdString();
    ASSERT_TRUE(QFile::exists(empty.productPageTemplateFilePath));
    EXPECT_TRUE(empty.homePageTemplateFilePath.startsWith(ShopFolder::templatesFolder()));
    EXPECT_TRUE(empty.productPageTemplateImageFilePath.endsWith(QStringLiteral("Shop Product@2x.png")));
}

// Goes through the database: products and profile are stored, then publishShop() is called without
// arguments and has to find them all itself. The pages are then loaded in a real browser.
TEST_F(ShopPagesTest, HomePageLoadsInChromiumAndItsProductLinkResolves)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    SQLController store;
    ShopProduct one = product(QStringLiteral("<b>x</b>"), QStringLiteral("bx"), QStringLiteral("4"));
    one.Product_Photo_Count = 1;
    ASSERT_TRUE(store.addNewProduct(one));
    // The space in the code has to survive as an encoded link and as a file name.
    ShopProduct two = product(QStringLiteral("\"q\""), QStringLiteral("q 1"), QStringLiteral("5"));
    ASSERT_TRUE(store.addNewProduct(two));
    QDir().mkpath(ShopFolder::photoFolder("bx"));
    ASSERT_TRUE(tinyImage().save(ShopFolder::photoFolder("bx") + QStringLiteral("/image1.PNG"), "PNG"));
    // The address with the quote goes into the profile too, so a badly escaped script would show
    // up as an error in the browser.
    ASSERT_TRUE(store.updateShopProfile({{"homePageTemplateFilePath", shop.homePageTemplateFilePath},
                                         {"productPageTemplateFilePath", shop.productPageTemplateFilePath},
                                         {"Shop_Paypal_Email", shop.shop_Paypal_Email}}));
    const ShopPages::Result r = ShopPages::publishShop();
    ASSERT_TRUE(r.messages.isEmpty()) << r.messages.join(u'\n').toStdString();
    ASSERT_EQ(r.homePagePath, ShopFolder::customizedFolder() + QStringLiteral("/home.html"));

    // The first product link, resolved as the browser resolves it.
    static const QRegularExpression link(QStringLiteral("<li><a href=\"([^\"]+)\">"));
    const auto m = link.match(QString::fromUtf8(testsupport::readFile(r.homePagePath)));
    ASSERT_TRUE(m.hasMatch());
    // Resolves the link against the home page's own address, so it has to be relative and
    // correctly encoded to reach bx.html.
    const QUrl target = QUrl::fromLocalFile(r.homePagePath).resolved(QUrl(m.captured(1)));
    ASSERT_TRUE(target.isLocalFile());
    EXPECT_EQ(target.toLocalFile(), ShopFolder::customizedFolder() + QStringLiteral("/bx.html"));
    // One browser for both pages: the home page and the page its link leads
    // to load without a script error or a failed request; the product's name
    // shows as text, with its photo and the buy button the script draws.
    const QString photo = QStringLiteral("img[src=\"bx/image1.PNG\"]");
    QString why;
    const auto results = testsupport::loadInChromium(
        {testsupport::ChromiumPage(r.homePagePath, 800, 600, {"li a"}),
         testsupport::ChromiumPage(target.toLocalFile(), 800, 600, {"#name", "#name b", "form.buy-button", photo})},
        &why);
    ASSERT_EQ(results.size(), 2) << why.toStdString();
    for (const auto &res : results) {
        EXPECT_TRUE(res.loaded);
        // Entries that start with console.log are ordinary output and are ignored; whatever else
        // was recorded counts as a failure.
        EXPECT_TRUE(res.errors.filter(QRegularExpression("^(?!console\\.log)")).isEmpty()) << res.errors.join(u'\n').toStdString();
    }
    // One link for each of the two stored products.
    EXPECT_EQ(results[0].boxes["li a"].toArray().size(), 2);
    const QJsonObject boxes = results[1].boxes;
    EXPECT_EQ(boxes["#name"].toArray().size(), 1);
    // The name is "<b>x</b>". If it were written unescaped, the heading would contain a b element
    // and this selector would match.
    EXPECT_EQ(boxes["#name b"].toArray().size(), 0) << "the name became markup";
    EXPECT_EQ(boxes["form.buy-button"].toArray().size(), 1);
    ASSERT_EQ(boxes[photo].toArray().size(), 1);
    EXPECT_GT(boxes[photo].toArray().first().toArray()[2].toDouble(), 0) << "the photo did not load";
}

// Checks the bundled templates instead of the test's own: titles, descriptions, the photo's
// alternative text and the link back to the home page. No photo file is written here, yet a photo
// count of 1 must not lead to a message.
TEST_F(ShopPagesTest, ShippedTemplatesGiveTitledDescribedPagesThatLinkHome)
{
    Shop bundled;
    bundled.shop_Name = QStringLiteral("Thé & Café");
    bundled.shop_Description = QStringLiteral("Loose tea\nand fresh beans");
    ShopPages::useBundledTemplatesWhereMissing(bundled);
    ShopProduct mug = product(QStringLiteral("Mug <XL>"), QStringLiteral("MUG-1"), QStringLiteral("4.90"));
    mug.Product_Photo_Count = 1;
    mug.Product_Description = QStringLiteral("Blue\nstoneware");
    const ShopPages::Result r = ShopPages::publish(bundled, {mug}, out);
    ASSERT_TRUE(r.messages.isEmpty()) << r.messages.join(u'\n').toStdString();
    // The home page's name comes from the result, because it depends on the bundled template and
    // not on a fixed name.
    const QString home = QFileInfo(r.homePagePath).fileName();
    const QString page = read(QStringLiteral("MUG-1.html"));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Mug &lt;XL&gt;</title>"))) << "titled after the product";
    EXPECT_FALSE(page.contains(QStringLiteral("[SHOP_PHOTO]")));
    EXPECT_TRUE(page.contains(QStringLiteral("alt=\"Mug &lt;XL&gt;\"")));
    EXPECT_FALSE(page.contains(QStringLiteral("#(null)")));
    EXPECT_TRUE(page.contains(QStringLiteral("Blue<br>stoneware")));
    // The link must be the first thing in the body: only attributes on the tag and white space may
    // come before it. The first group captures the address, the second the visible text.
    static const QRegularExpression homeLink(QStringLiteral("<body[^>]*>\\s*<p class=\"shop-home\"><a href=\"([^\"]+)\">([^<]+)</a>"));
    const auto m = homeLink.match(page);
    ASSERT_TRUE(m.hasMatch()) << "no link home at the top of the page";
    // QUrl::path() returns the decoded path, so a link with encoded characters still compares
    // equal to the plain file name.
    EXPECT_EQ(QUrl(m.captured(1)).path(), home);
    EXPECT_EQ(m.captured(2), QStringLiteral("Thé &amp; Café"));

    const QString homePage = read(home);
    EXPECT_TRUE(homePage.contains(QStringLiteral("<title>Thé &amp; Café</title>")));
    // Line breaks in the shop's description become <br>, just as in a product's.
    EXPECT_TRUE(homePage.contains(QStringLiteral("Loose tea<br>and fresh beans")));
    EXPECT_FALSE(homePage.contains(QStringLiteral("#(null)")));
}
