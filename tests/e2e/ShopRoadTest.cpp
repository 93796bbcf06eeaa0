// The shop road of "Thrisk": the shop window at start, a profile with the
// shipped shop pages as templates, two categories, one product typed with
// two pasted photos and two imported from a file, the shop published and
// walked over a local PHP server in a Chromium that reaches no public host,
// and everything found again after a restart without the work folder.
#include "RoadTest.h"
#include "ZibBuildPaths.h"
#include "../common/LoopbackPorts.h"
#include "../common/PhpServer.h"
#include "../common/UrlRecorder.h"

#include "shop/SQLController.h"
#include "shop/ShopFolder.h"
#include "widgets/ImageWell.h"
#include "window/shop/AboutShopWindowController.h"
#include "window/shop/AddCategoryWindowController.h"
#include "window/shop/AddProductWindowController.h"
#include "window/shop/CategoryListWindowController.h"
#include "window/shop/ProductListViewWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"

#include <QRegularExpression>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>

using namespace e2e;

namespace {

// The apostrophe is deliberate test data: the name is typed into the profile, stored, and must
// read back unchanged after the restart.
const QString kShopName = QStringLiteral("Anna's Crafts");
const QString kPayee = QStringLiteral("anna@crafts.example");
// Holds markup characters and quotes, so a place that forgets to escape the name shows up: the
// page title, the visible text, the buy form, the lookup page and the product list are each
// compared with this exact string.
const QString kMugName = QStringLiteral("<b>Mug</b> \"XL\"");
// The code also names things on disk and in links: the product's page is MUG-XL.html and its
// photos are MUG-XL/image1.PNG and MUG-XL/image2.PNG.
const QString kMugCode = QStringLiteral("MUG-XL");

// Two products in the import format of the bundled sample file.
const char *kImportFile = "Product Name|Product Code|Short Description|Description|Price\n"
                          "Linen Apron|APRON1|Natural linen|A linen apron with two pockets.|24.00\n"
                          "Wool Scarf|SCARF2|Hand knitted|A long scarf of soft merino wool.|31.5\n";

// What a PHP page of the site that includes the lookup file prints.
const char *kLookupPage = "<?php function autolink($text) { return $text; }\n"
                          "include 'database.php'; ?>\n"
                          "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body>\n"
                          "<p id=\"name\"><?php echo isset($PRODUCT_NAME) ? $PRODUCT_NAME : ''; ?></p>\n"
                          "</body></html>\n";

// One flat colour over 64 by 48 pixels, so reading a single pixel later is enough to tell which
// photo a file or an image well holds.
QImage photo(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

using testsupport::freeLoopbackPort;
using testsupport::portAnswers;

// A missing key or a value that is not an array gives an empty list, and an element that is not a
// string gives an empty string; nothing here reports a failure.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &s : v.toArray())
        out << s.toString();
    return out;
}

} // namespace

// Adds the steps this road repeats to the common fixture: ending the application in mid-test so
// that it can be started again, pasting a photo, ticking a box, and opening a window by its
// button. Windows are fetched through the delegate's getters, so pointers taken before quitShop()
// must be fetched again after the next start.
class ShopRoad : public RoadTest
{
protected:
    // Every window closes and the delegate ends.
    void quitShop()
    {
        // topLevelWidgets() returns a list of its own, so windows that close during the loop do
        // not disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        // A window that deletes itself on close only posts that deletion. Sending those events
        // here destroys such windows before the application ends, instead of leaving them for a
        // later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quitApplication();
    }

    // The photo takes a user's way in, by clipboard, click and Ctrl+V, so the well's own paste
    // handling is exercised instead of an image being set on it directly. Each call replaces the
    // clipboard's content, so two photos need two full calls.
    static void pasteInto(ImageWell *well, const QImage &image)
    {
        auto *data = new QMimeData;
        data->setImageData(image);
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        QApplication::clipboard()->setMimeData(data);
        Road::click(well);
        QTest::keyClick(well, Qt::Key_V, Qt::ControlModifier);
        Road::settle(1);
    }
    // The fatal check ends only this helper, not the calling test; it keeps a null box from being
    // dereferenced below.
    static void tick(QCheckBox *box)
    {
        ASSERT_NE(box, nullptr);
        // Aims near the left edge at half height, where the box is drawn. A checkbox stretched by
        // its layout reacts only over its indicator and label, so a click in the middle could
        // miss.
        Road::click(box, QPoint(8, box->height() / 2));
    }
    // Clicks a button and returns the window the delegate then holds; W is deduced from the getter
    // passed in. Failures are recorded with EXPECT because the fatal macros cannot be used in a
    // function that returns a value, so callers must test the result for null before using it.
    template <class W> W *opened(QPushButton *button, W *(SKTAppDelegate::*held)() const)
    {
        EXPECT_TRUE(button && button->isVisible() && button->isEnabled());
        if (!button)
            return nullptr;
        Road::click(button);
        // The getter is read after the click, since the click is what brings the window about.
        W *w = (delegate.get()->*held)();
        EXPECT_NE(w, nullptr) << button->objectName().toStdString();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
};

// One long road in which each stage relies on the data left by the stages before it, so the order
// cannot be changed freely. Checks that later steps depend on are fatal; the others are recorded
// and the road goes on. The paths of the work folder and of the published home page are kept from
// the first run and used again after the restart.
TEST_F(ShopRoad, ProfileProductsPublishedWalkedInChromiumAndKeptAcrossARestart)
{
    ZIB_REQUIRE_PROGRAM("php");
    ZIB_REQUIRE_PROGRAM("node");
    ZIB_REQUIRE_PROGRAM("chromium");
    Road road(QStringLiteral("shop"));

    // Start: the shop window, no welcome window.
    ShopSettingsWindowController *shop = startShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(delegate->welcomeWindow() && delegate->welcomeWindow()->isVisible());
    road.shot(shop, QStringLiteral("shop-window"));
    // Noted while the first run is alive, because this is the folder to be removed once the
    // application has quit.
    const QString workFolder = EditionSettings::shared().tempWorkFolderPath;
    ASSERT_FALSE(workFolder.isEmpty());

    // The profile: name, payment address, coupon, and the shipped shop pages as templates.
    AboutShopWindowController *profile = opened(shop->showProfileButton, &SKTAppDelegate::aboutShopWindowController);
    ASSERT_NE(profile, nullptr);
    Road::type(profile->shopNameTextField, kShopName);
    Road::type(profile->shopTagLineTextField, QStringLiteral("Made by hand"));
    Road::type(profile->paypalEmailTextField, kPayee);
    Road::type(profile->couponCodeTextField, QStringLiteral("ANNA10"));
    Road::type(profile->couponPercentageTextField, QStringLiteral("10"));
    const QString shipped = Bundle::resourcePath() + QStringLiteral("/thrisk_templates/templates/");
    // The answer has to be queued before the click, as the button's file choice happens while the
    // click is handled.
    FilePanel::queueAnswer(shipped + QStringLiteral("Shop Home.qmt"));
    Road::click(profile->selectShopHomePageTemplateButton);
    FilePanel::queueAnswer(shipped + QStringLiteral("Shop Product.qmt"));
    Road::click(profile->selectProductTemplateButton);
    // The path the profile keeps is not that of the picked file: choosing "Shop Home.qmt" must
    // leave a path ending in "/Shop Home.html". The restart later checks that a file exists at the
    // path then held.
    EXPECT_TRUE(profile->shop.homePageTemplateFilePath.endsWith(QStringLiteral("/Shop Home.html")))
        << profile->shop.homePageTemplateFilePath.toStdString();
    EXPECT_TRUE(profile->shop.productPageTemplateFilePath.endsWith(QStringLiteral("/Shop Product.html")))
        << profile->shop.productPageTemplateFilePath.toStdString();
    road.shot(profile, QStringLiteral("profile"));
    Road::click(profile->saveShopProfileButton);
    // Asks the delegate each time instead of using `profile`, because that pointer may no longer
    // be valid once the window has closed. No window held and a hidden window both count as
    // closed.
    EXPECT_TRUE(Road::waitFor([&] { return !delegate->aboutShopWindowController()
                                           || !delegate->aboutShopWindowController()->isVisible(); }, 5000))
        << "the profile window did not close after saving";

    // Two categories.
    for (const QString &name : {QStringLiteral("Kitchen"), QStringLiteral("Clothing")}) {
        AddCategoryWindowController *category = opened(shop->addCategoryButton, &SKTAppDelegate::addCategoryWindowController);
        ASSERT_NE(category, nullptr);
        Road::type(category->categoryNameTextField, name);
        // The code is the first three letters in capitals, so Kitchen gets KIT and Clothing gets
        // CLO.
        Road::type(category->categoryCodeTextField, name.left(3).toUpper());
        road.shot(category, QStringLiteral("category-") + name);
        Road::click(category->addCategoryButton);
        EXPECT_FALSE(category->isVisible());
    }

    // The mug, typed, with two pasted photos, in the first category.
    AddProductWindowController *editor = opened(shop->addProductButton, &SKTAppDelegate::addProductWindowController);
    ASSERT_NE(editor, nullptr);
    Road::type(editor->productNameTextField, kMugName);
    Road::type(editor->productCodeTextField, kMugCode);
    // Typed with one decimal on purpose: the buy form and the reopened editor must both give
    // 12.50.
    Road::type(editor->productPriceField, QStringLiteral("12.5"));
    Road::type(editor->productShortDescriptionField, QStringLiteral("Big & blue"));
    Road::type(editor->productDescriptionTextView, QStringLiteral("Glazed stoneware\nholds 500 ml"));
    QString why;
    ASSERT_TRUE(testsupport::chooseComboItem(editor->numberOfPhotosPopupButton, QStringLiteral("2"), &why)) << why.toStdString();
    // Two different colours, so photos stored in the wrong order fail the pixel checks after the
    // restart.
    pasteInto(editor->imageViews[0], photo(Qt::red));
    pasteInto(editor->imageViews[1], photo(Qt::blue));
    ASSERT_TRUE(editor->imageViews[0]->hasImage() && editor->imageViews[1]->hasImage()) << "a pasted photo is missing";
    // There must be one checkbox for each of the two categories added above. Only index 0 is
    // ticked; after the restart index 0 must still be set and index 1 still clear.
    ASSERT_EQ(editor->categoryCheckmarkArray.size(), 2);
    tick(editor->categoryCheckmarkArray[0]);
    road.shot(editor, QStringLiteral("product"));
    Road::click(editor->saveProductButton);
    EXPECT_FALSE(editor->isVisible()) << alertTitles().join(u',').toStdString();

    // Two more from a file in the sample format, through the product list.
    const QString importFile = root + QStringLiteral("/crafts.txt");
    ASSERT_TRUE(testsupport::writeFile(importFile, kImportFile));
    ProductListViewWindowController *list = opened(shop->productsButton, &SKTAppDelegate::productListViewWindowController);
    ASSERT_NE(list, nullptr);
    // Importing asks through an alert and a file panel, so both answers are put in place before
    // the click.
    Alert::queueResponse(Alert::FirstButton);
    FilePanel::queueAnswer(importFile);
    Road::click(list->importProductButton);
    // Three rows are the mug plus the two products of the file; the file's heading line must not
    // become a product.
    ASSERT_TRUE(Road::waitFor([&] { return list->productListingView->rowCount() == 3; }, 10000))
        << "rows after the import: " << list->productListingView->rowCount() << " alerts " << alertTitles().join(u',').toStdString();
    road.shot(list, QStringLiteral("products"));

    // Shop > Preview Shop writes the lookup file; the publish button the pages.
    choose(shop, QStringLiteral("Shop"), QStringLiteral("Preview Shop"));
    ASSERT_TRUE(QFile::exists(ShopFolder::phpFilePath()));
    // Set up before publishing, so the address the application opens is recorded in `urls`. The
    // home page's location is then taken from that address and not assumed.
    testsupport::UrlRecorder browser({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    // Earlier steps may have recorded alerts, and the check below compares the whole list of
    // titles with a single entry.
    Alert::clearRecorded();
    Road::click(shop->publishShopButton);
    ASSERT_EQ(browser.urls.size(), 1) << alertTitles().join(u',').toStdString();
    // With no server set, the user is told where the pages are.
    ASSERT_EQ(alertTitles(), QStringList({QStringLiteral("Shop Published")}));
    EXPECT_TRUE(Alert::recorded().first().text.contains(ShopFolder::customizedFolder()));
    // An address that is not a file URL gives an empty path here, which the folder check on the
    // next line rejects.
    const QString home = browser.urls.first().toLocalFile();
    ASSERT_TRUE(home.startsWith(ShopFolder::customizedFolder() + u'/')) << home.toStdString();
    ASSERT_TRUE(QFile::exists(home));
    road.shotAll(QStringLiteral("published"));

    // The published folder served by PHP, with a page of the site that includes the lookup file.
    const QString served = ShopFolder::customizedFolder();
    // Written after publishing, so the page is added to a folder that already holds the finished
    // shop.
    ASSERT_TRUE(testsupport::writeFile(served + QStringLiteral("/lookup.php"), kLookupPage));
    QProcess php;
    QByteArray said;
    // With short_open_tag off, PHP leaves code opened by a bare "<?" as plain text, so generated
    // code may not depend on it. display_errors puts PHP's messages into the output. `said`
    // collects what the server printed, for the failure message below.
    const int port = testsupport::startPhpOnOwnPort(
        php, {QStringLiteral("-t"), served, QStringLiteral("-d"), QStringLiteral("short_open_tag=0"), QStringLiteral("-d"),
              QStringLiteral("display_errors=1")},
        &said);
    ASSERT_GT(port, 0) << "php -S never answered: " << said.toStdString();
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // Encodes the path relative to the served folder but keeps its slashes, so a space becomes %20
    // while subfolders remain path segments.
    const QString homeUrl = base + QString::fromLatin1(QUrl::toPercentEncoding(QDir(served).relativeFilePath(home), "/"));

    // One Chromium that reaches no public host walks every product link,
    // presses each buy button and reads the lookups.
    const QStringList codes = {kMugCode, QStringLiteral("APRON1"), QStringLiteral("SCARF2")};
    // The script gets the home page's address, the lookup page's address and the product codes as
    // one compact JSON argument: ["MUG-XL","APRON1","SCARF2"].
    const auto probe = testsupport::run(
        QStringLiteral("node"),
        {QStringLiteral(ZIB_TEST_PEERS) + QStringLiteral("/shop_probe.js"), homeUrl, base + QStringLiteral("lookup.php"),
         QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact))},
        60000);
    // The server is stopped before any check on the walk can end the test, and before its log is
    // read, so the log covers the whole visit.
    testsupport::stopProcess(php);
    const QByteArray phpLog = php.readAll();
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    // The result is the last line the script prints, so other output may come before it. Without
    // trimming, a final line break would make the last piece empty. Text that is not a JSON object
    // parses to an empty object, which the next check catches.
    const QJsonObject walk = QJsonDocument::fromJson(probe.out.trimmed().split('\n').last()).object();
    ASSERT_FALSE(walk.isEmpty()) << probe.out.toStdString();
    EXPECT_TRUE(strings(walk[QStringLiteral("errors")]).isEmpty()) << strings(walk[QStringLiteral("errors")]).join(u'\n').toStdString();
    // PHP reports a failed include as a warning and carries on, so the log is searched for
    // warnings as well as fatal errors.
    EXPECT_FALSE(phpLog.contains("Fatal") || phpLog.contains("Warning")) << phpLog.toStdString();
    // Everything the pages need came from the shop's own server.
    EXPECT_TRUE(strings(walk[QStringLiteral("outside")]).isEmpty())
        << strings(walk[QStringLiteral("outside")]).join(u'\n').toStdString();
    // Styled by the library's sheet (its body rules) in the template's fonts.
    auto expectStyled = [](const QJsonObject &style, const char *page) {
        // The same checks serve the home page and the product pages; the trace names the page in a
        // failure.
        SCOPED_TRACE(page);
        // These are values as the browser computed them. Its own default body margin is 8px, so
        // 0px shows that a style sheet really was applied and not merely linked.
        EXPECT_EQ(style[QStringLiteral("bodyMargin")].toString(), QStringLiteral("0px"));
        EXPECT_EQ(style[QStringLiteral("bodyLineHeight")].toString(), QStringLiteral("20px"));
        EXPECT_TRUE(style[QStringLiteral("bodyFontFamily")].toString().contains(QStringLiteral("Helvetica Neue")))
            << style[QStringLiteral("bodyFontFamily")].toString().toStdString();
        const QStringList fonts = strings(style[QStringLiteral("fonts")]);
        EXPECT_TRUE(fonts.contains(QStringLiteral("Lato")) && fonts.contains(QStringLiteral("Raleway")))
            << fonts.join(u',').toStdString();
    };
    expectStyled(walk[QStringLiteral("home")].toObject(), "home page");
    // The comparison includes the order: the mug, saved first, then the imported products in the
    // order of their lines.
    EXPECT_EQ(strings(walk[QStringLiteral("links")]),
              QStringList({kMugCode + QStringLiteral(".html"), QStringLiteral("APRON1.html"), QStringLiteral("SCARF2.html")}));

    const QJsonArray products = walk[QStringLiteral("products")].toArray();
    // Fatal, because the loop below indexes exactly three entries.
    ASSERT_EQ(products.size(), 3);
    // Amounts are expected with two decimals whatever was entered: 12.5 becomes 12.50, 31.5 from
    // the file becomes 31.50, and 24.00 stays as it is. The imported products have no photos.
    const struct { QString name, code, amount; int photos; } expected[] = {
        {kMugName, kMugCode, QStringLiteral("12.50"), 2},
        {QStringLiteral("Linen Apron"), QStringLiteral("APRON1"), QStringLiteral("24.00"), 0},
        {QStringLiteral("Wool Scarf"), QStringLiteral("SCARF2"), QStringLiteral("31.50"), 0},
    };
    for (int i = 0; i < 3; ++i) {
        const auto &want = expected[i];
        const QJsonObject p = products[i].toObject();
        SCOPED_TRACE(want.code.toStdString());
        EXPECT_TRUE(p[QStringLiteral("href")].toString().endsWith(u'/' + want.code + QStringLiteral(".html")));
        EXPECT_EQ(p[QStringLiteral("title")].toString(), want.name);
        // The name is shown as the text typed: no element made of it.
        EXPECT_EQ(p[QStringLiteral("nameText")].toString(), want.name);
        EXPECT_EQ(p[QStringLiteral("nameMarkup")].toInt(), 0);
        expectStyled(p[QStringLiteral("style")].toObject(), "product page");
        QStringList drawn;
        for (const QJsonValue &img : p[QStringLiteral("photos")].toArray()) {
            // The source path alone would match even for a picture that was never drawn, so its
            // width is checked too.
            EXPECT_GT(img[QStringLiteral("width")].toInt(), 0) << img[QStringLiteral("src")].toString().toStdString();
            drawn << img[QStringLiteral("src")].toString();
        }
        QStringList stored;
        // For the mug, n runs over 1 and 2 and gives MUG-XL/image1.PNG and MUG-XL/image2.PNG. With
        // 0 photos the list stays empty, so the page must draw none at all.
        for (int n = 1; n <= want.photos; ++n)
            stored << QStringLiteral("%1/image%2.PNG").arg(want.code).arg(n);
        EXPECT_EQ(drawn, stored);
        // The buy button's request, caught in the browser.
        const QJsonObject buy = p[QStringLiteral("buy")].toObject();
        const QJsonObject fields = buy[QStringLiteral("fields")].toObject();
        // Only the scheme of the address is checked; the payment details are checked in the form's
        // fields.
        EXPECT_TRUE(buy[QStringLiteral("url")].toString().startsWith(QStringLiteral("https://")));
        EXPECT_EQ(buy[QStringLiteral("method")].toString(), QStringLiteral("POST"));
        EXPECT_EQ(fields[QStringLiteral("item_name")].toString(), want.name);
        EXPECT_EQ(fields[QStringLiteral("item_number")].toString(), want.code);
        EXPECT_EQ(fields[QStringLiteral("amount")].toString(), want.amount);
        EXPECT_EQ(fields[QStringLiteral("business")].toString(), kPayee);
    }
    // The page of the site shows each product's stored name.
    const QJsonObject lookups = walk[QStringLiteral("lookups")].toObject();
    EXPECT_EQ(lookups[kMugCode].toString(), kMugName);
    EXPECT_EQ(lookups[QStringLiteral("APRON1")].toString(), QStringLiteral("Linen Apron"));
    EXPECT_EQ(lookups[QStringLiteral("SCARF2")].toString(), QStringLiteral("Wool Scarf"));

    // Quit, remove the work folder, start again: everything is there.
    quitShop();
    // removeRecursively() also succeeds on a folder that does not exist, so without this check the
    // restart could pass with nothing having been removed.
    ASSERT_TRUE(QDir(workFolder).exists());
    ASSERT_TRUE(QDir(workFolder).removeRecursively());
    // From here on the window pointers of the first run are stale; `shop`, `profile`, `list` and
    // `editor` are each assigned anew before they are used.
    shop = startShop();
    ASSERT_NE(shop, nullptr);
    road.shot(shop, QStringLiteral("shop-window-again"));

    profile = opened(shop->showProfileButton, &SKTAppDelegate::aboutShopWindowController);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->shopNameTextField->text(), kShopName);
    EXPECT_EQ(profile->paypalEmailTextField->text(), kPayee);
    EXPECT_EQ(profile->couponCodeTextField->text(), QStringLiteral("ANNA10"));
    EXPECT_EQ(profile->couponPercentageTextField->text(), QStringLiteral("10"));
    // The work folder was deleted between the runs, so a path still pointing to a file lost with
    // it would fail here.
    EXPECT_TRUE(QFile::exists(profile->shop.homePageTemplateFilePath)) << profile->shop.homePageTemplateFilePath.toStdString();
    EXPECT_TRUE(QFile::exists(profile->shop.productPageTemplateFilePath)) << profile->shop.productPageTemplateFilePath.toStdString();
    road.shot(profile, QStringLiteral("profile-again"));
    profile->close();

    list = opened(shop->productsButton, &SKTAppDelegate::productListViewWindowController);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->productListingView->rowCount(), 3);
    // The row is found by name, so the test does not depend on the order in which the products are
    // listed after a restart.
    int mugRow = -1;
    for (int r = 0; r < 3; ++r)
        if (list->productListingView->item(r, 0)->text() == kMugName)
            mugRow = r;
    ASSERT_GE(mugRow, 0) << "the mug is not listed";
    road.shot(list, QStringLiteral("products-again"));
    // The row is selected first because the update button works on the selected product.
    list->productListingView->selectRow(mugRow);
    Road::click(list->updateProductButton);
    // This editor is held by the product list and not by the delegate, which is why opened() is
    // not used for it.
    editor = list->addProductWindowController;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->productNameTextField->text(), kMugName);
    EXPECT_EQ(editor->productPriceField->text(), QStringLiteral("12.50")) << "the price as stored and charged";
    EXPECT_EQ(editor->imageViews[0]->image().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(editor->imageViews[1]->image().pixelColor(4, 4), QColor(Qt::blue));
    ASSERT_EQ(editor->categoryCheckmarkArray.size(), 2);
    EXPECT_TRUE(editor->categoryCheckmarkArray[0]->isChecked()) << "the mug's category link is gone";
    EXPECT_FALSE(editor->categoryCheckmarkArray[1]->isChecked());
    road.shot(editor, QStringLiteral("product-again"));
    editor->close();

    // The published pages and their links, and the photos they draw.
    const QString published = QString::fromUtf8(testsupport::readFile(home));
    for (const QString &code : codes)
        EXPECT_TRUE(published.contains(QStringLiteral("href=\"%1.html\"").arg(code))) << code.toStdString();
    // The stored files are read directly as well: image1.PNG must be red and image2.PNG blue, in
    // the order they were pasted.
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(QImage(ShopFolder::photoFolder(kMugCode) + QStringLiteral("/image%1.PNG").arg(n)).pixelColor(4, 4),
                  QColor(n == 1 ? Qt::red : Qt::blue));
    const QString mugPage = QString::fromUtf8(testsupport::readFile(ShopFolder::customizedFolder() + u'/' + kMugCode + QStringLiteral(".html")));
    EXPECT_TRUE(mugPage.contains(kMugCode + QStringLiteral("/image2.PNG")));
    // The shipped templates leave no "(null)" for search engines and shared links.
    static const QRegularExpression nullMeta(QStringLiteral("<meta [^>]*content=\"\\(null\\)\""));
    // The pattern matches a tag such as a meta description whose content is exactly "(null)";
    // excluding ">" keeps a match from running over into the next tag.
    EXPECT_FALSE(published.contains(nullMeta));
    EXPECT_FALSE(mugPage.contains(nullMeta));
}
