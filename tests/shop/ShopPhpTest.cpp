// database.php: every value a PHP literal, strict comparison, nothing run.
#include "ShopTestSupport.h"

#include "shop/ShopPages.h"
#include "shop/ShopPrice.h"
#include "../common/ChromiumPages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QTcpServer>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

using namespace shoptest;

namespace {

// The page the web server's product page would be: it brings autolink and
// prints what database.php set.
const char *kLookupPage = R"(<?php
function autolink($text) { return $text; }
include 'database.php';
header('Content-Type: application/json; charset=utf-8');
echo json_encode([
  'name' => isset($PRODUCT_NAME) ? $PRODUCT_NAME : null,
  'description' => isset($PRODUCT_DESCRIPTION) ? $PRODUCT_DESCRIPTION : null,
  'short' => isset($PRODUCT_DESCRIPTION_SHORT) ? $PRODUCT_DESCRIPTION_SHORT : null,
  'price' => isset($PRODUCT_PRICE) ? $PRODUCT_PRICE : null,
  'discounted' => isset($PRODUCT_DISCOUNTED_PRICE) ? $PRODUCT_DISCOUNTED_PRICE : null,
  'video' => isset($VIDEO_STRING) ? $VIDEO_STRING : null,
  'photos' => isset($PRODUCT_PHOTO_COUNT) ? $PRODUCT_PHOTO_COUNT : null,
], JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES);
)";

QString htmlish(const QString &text)
{
    return ShopPages::htmlEscaped(text);
}

// A product page that prints every variable as text and in attributes.
const char *kPrintingPage = R"(<?php
function autolink($text) { return $text; }
include 'database.php';
$all = [$PRODUCT_NAME, $PRODUCT_DESCRIPTION, $PRODUCT_DESCRIPTION_SHORT, $PRODUCT_PRICE, $PRODUCT_DISCOUNTED_PRICE];
?><!doctype html><html><head><meta charset="utf-8"><title><?php echo $PRODUCT_NAME; ?></title></head><body>
<?php foreach ($all as $v) { ?>
<p title="<?php echo $v; ?>" data-v='<?php echo $v; ?>'><?php echo $v; ?></p>
<img alt="<?php echo $v; ?>" src="x.png">
<?php } ?>
<script>var name = "<?php echo $PRODUCT_NAME; ?>";</script>
</body></html>
)";

} // namespace

class ShopPhpTest : public ShopTest
{
};

// Stores awkward values, writes database.php, then reads the values back from outside: php -l
// parses the file, a php server answers one curl lookup per row, and Chromium loads a page that
// prints the same variables. Each stage needs the one before it, hence the ASSERTs.
TEST_F(ShopPhpTest, LookupFileIsValidPhpAndGivesBackTheStoredValues)
{
    ZIB_REQUIRE_PROGRAM("php");
    ZIB_REQUIRE_PROGRAM("curl");
    // The leading quote would end a single-quoted literal, system('id') would then stand as a
    // statement, and the two slashes would hide the rest of the line. If it ran, the output of id
    // would hold "uid=", which the lookup loop searches for.
    const QString attack = QStringLiteral("';system('id');//");
    struct Row { QString name, code, price, description, shortText; };
    // The code is the lookup key, so codes must stay distinct. The values try different ways out
    // of a literal: a quote, a final backslash that would escape the closing quote, PHP's closing
    // tag, and ${...}, which double quotes would expand. 10 and 1e1 belong together: PHP's ==
    // takes both strings for the number ten.
    const QList<Row> rows = {
        {"O'Neil", "oneil", "5", "Line one\nLine 'two' <b>", "It's short"},
        {"Back\\", "back", "1\\", "ends with \\", "\\"},
        {"?> <?php echo 'run'; ?>", "close", "?>", "?>", "<?php echo 1; ?>"},
        {"Attack", attack, attack, attack, attack},
        {"<script>alert(1)</script>", "script", "<script>", "<script>x</script>", "<script>"},
        {"Crème ✓", "creme", "3.50", "Crème", "Crème"},
        {"Ten", "10", "10.00", "ten", "ten"},
        {"Exponent", "1e1", "1e1", "one e one", "1e1"},
        {"<svg onload=alert(1)>", "svg", "<svg onload=alert(2)>", "<svg/onload=alert(3)>", "<img src=x onerror=alert(4)>"},
        {"'", "quote", "'", "'", "'"},
        {"\\", "backslash", "\\", "\\", "\\"},
        {"?>", "closer", "?>", "?>", "?>"},
        {"${phpinfo()}", "dollar", "${x}", "{$x}", "${alert(5)}"},
        {"one\ntwo", "newline", "4.90\n", "a\r\nb", "x\ny"},
        {"\"><script>alert(6)</script>", "attr", "4.5", "' onmouseover='alert(7)", "\" autofocus onfocus=\"alert(8)"},
    };
    SQLController store;
    for (const Row &r : rows) {
        ShopProduct p = product(r.name, r.code, r.price);
        p.Product_Description = r.description;
        p.Product_Description_Short = r.shortText;
        ASSERT_TRUE(store.addNewProduct(p));
    }
    // Two stored photos for one product; a stray JPG is not one of them.
    QDir().mkpath(ShopFolder::photoFolder("oneil"));
    for (const char *f : {"image1.PNG", "image3.PNG", "other.JPG"})
        testsupport::writeFile(ShopFolder::photoFolder("oneil") + u'/' + QLatin1String(f), "x");

    // Products and photos have to be in place by now: the file is written once, and only that
    // file, not the photo folder, is copied to the web folder.
    ASSERT_TRUE(ShopPages::prepProductDatabase());
    const QByteArray bytes = testsupport::readFile(ShopFolder::phpFilePath());
    EXPECT_TRUE(bytes.startsWith("<?php\n"));
    // PHP drops a single newline after its closing tag. More text there would be sent as soon as
    // the file is included, before page.php calls header().
    EXPECT_TRUE(bytes.endsWith("\n?>\n"));
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "not UTF-8";
    // Matches == with neither = nor ! before it and no = after it, so === and !== pass. No stored
    // value contains ==, so a hit comes from the code around the values.
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QRegularExpression("[^=!]==[^=]"))) << "loose comparison left";
    const auto lint = testsupport::run("php", {"-l", ShopFolder::phpFilePath()});
    ASSERT_EQ(lint.exitCode, 0) << lint.out.toStdString() << lint.err.toStdString();

    const QString www = root + QStringLiteral("/www");
    QDir().mkpath(www);
    ASSERT_TRUE(QFile::copy(ShopFolder::phpFilePath(), www + QStringLiteral("/database.php")));
    ASSERT_TRUE(testsupport::writeFile(www + QStringLiteral("/page.php"), kLookupPage));
    QProcess php;
    QByteArray said;
    // With display_errors on, a PHP warning lands in the response ahead of the JSON, which then no
    // longer parses, and the ASSERT on an empty object below prints the text.
    const int port = testsupport::startPhpOnOwnPort(php, {"-t", www, "-d", "short_open_tag=0", "-d", "display_errors=1"}, &said);
    ASSERT_GT(port, 0) << said.toStdString();
    auto lookup = [&](const QString &code) {
        // Codes hold quotes and line breaks, so they are percent-encoded. arg() with two values
        // fills both markers in one pass, so the %27 of an encoded quote is not read as another
        // marker.
        const QString url = QStringLiteral("http://127.0.0.1:%1/page.php?product_code=%2")
                                .arg(QString::number(port), QString::fromLatin1(QUrl::toPercentEncoding(code)));
        const auto r = testsupport::run("curl", {"-sS", url}, 30000);
        return r.out;
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code.toStdString());
        const QByteArray out = lookup(r.code);
        EXPECT_FALSE(out.contains("uid=")) << "a value ran as code";
        const QJsonObject o = QJsonDocument::fromJson(out).object();
        ASSERT_FALSE(o.isEmpty()) << out.toStdString();
        EXPECT_EQ(o["name"].toString(), htmlish(r.name));
        // Line breaks become br tags after the escaping, since the other order would escape the
        // tag itself. The first row's description so gets one real tag, while the b it contains
        // stays text.
        EXPECT_EQ(o["description"].toString(), htmlish(ShopPages::normalizedLineEnds(r.description)).replace(u'\n', QStringLiteral("<br>")));
        EXPECT_EQ(o["short"].toString(), htmlish(ShopPages::normalizedLineEnds(r.shortText)));
        EXPECT_EQ(o["price"].toString(), ShopPrice::normalized(r.price, QLocale::c())) << "a price is an amount or nothing";
        EXPECT_EQ(o["discounted"].toString(), QString());
        EXPECT_EQ(o["video"].toString(), QString());
        // toString() gives an empty string for null too. This check tells a video set to an empty
        // string from one never set, which page.php prints as null.
        EXPECT_TRUE(o["video"].isString());
        EXPECT_EQ(o["photos"].toInt(), r.code == "oneil" ? 2 : 0);
    }
    // The loop takes its expected prices from ShopPrice::normalized() itself. These two fixed
    // results pin the rule down: 5 becomes 5.00, and 1e1 is no amount.
    EXPECT_EQ(QJsonDocument::fromJson(lookup("oneil")).object()["price"].toString(), "5.00");
    EXPECT_EQ(QJsonDocument::fromJson(lookup("1e1")).object()["price"].toString(), "");
    // "1e1" is not "10", and an unknown or empty code sets no product.
    EXPECT_EQ(QJsonDocument::fromJson(lookup("1e1")).object()["name"].toString(), "Exponent");
    // As numbers, 10.0 and 10 are equal, so == would find Ten here. With === no branch matches,
    // $PRODUCT_NAME stays unset and the page prints null.
    EXPECT_TRUE(QJsonDocument::fromJson(lookup("10.0")).object()["name"].isNull());
    EXPECT_EQ(QJsonDocument::fromJson(lookup("")).object()["name"].toString(), "Product code not identified");
    // -g stops curl from reading the square brackets as a range pattern. PHP turns product_code[]
    // into an array, which must end up like an empty code, not find product 10.
    const auto arrayParam = testsupport::run(
        "curl", {"-sS", "-g", QStringLiteral("http://127.0.0.1:%1/page.php?product_code[]=10").arg(port)}, 30000);
    EXPECT_EQ(QJsonDocument::fromJson(arrayParam.out).object()["name"].toString(), "Product code not identified")
        << arrayParam.out.toStdString();
    // Printed as text, in attributes and in a script: no value opens a dialog.
    ASSERT_TRUE(testsupport::writeFile(www + QStringLiteral("/product.php"), kPrintingPage));
    QList<testsupport::ChromiumPage> pages;
    for (const Row &r : rows) {
        testsupport::ChromiumPage page;
        page.url = QStringLiteral("http://127.0.0.1:%1/product.php?product_code=%2")
                       .arg(QString::number(port), QString::fromLatin1(QUrl::toPercentEncoding(r.code)));
        // "p" finds one paragraph for each of the five values in $all. "p *" finds the elements
        // inside them, so a value taken for markup raises that count.
        page.selectors = {"p", "p *"};
        pages << page;
    }
    QString why;
    const auto shown = testsupport::loadInChromium(pages, &why);
    ASSERT_EQ(shown.size(), rows.size()) << why.toStdString();
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].code.toStdString());
        EXPECT_TRUE(shown[i].loaded);
        // Other page errors are allowed. A name such as "one\ntwo" breaks the string in the page's
        // script, which is a syntax error but opens no dialog.
        EXPECT_TRUE(shown[i].errors.filter(QStringLiteral("dialog:")).isEmpty()) << shown[i].errors.join(u'\n').toStdString();
        EXPECT_EQ(shown[i].boxes["p"].toArray().size(), 5);
        // Only the line breaks of the description are markup.
        EXPECT_EQ(shown[i].boxes["p *"].toArray().size(),
                  ShopPages::normalizedLineEnds(rows[i].description).count(u'\n'))
            << "a value became markup";
    }
    testsupport::stopProcess(php);
    EXPECT_FALSE(php.readAll().contains("Fatal"));
}

TEST_F(ShopPhpTest, NoProductsGiveTheOpeningAndTheClosing)
{
    const QString text = ShopPages::phpFileText({});
    EXPECT_TRUE(text.startsWith("<?php\n$Product_Code='';"));
    EXPECT_TRUE(text.endsWith("}\n?>\n"));
    EXPECT_EQ(text.count("else if("), 0);
    const QString two = ShopPages::phpFileText({product("A", "a"), product("B", "b")});
    // Two products give two else-if branches, so even the first product hangs on an if that the
    // opening already holds.
    EXPECT_EQ(two.count("\n\nelse if($Product_Code === "), 2);
}

// Two php servers started at once, each first offered a port another
// program holds, then both the same free port: each ends on a port of its
// own and serves its own folder, and the holder keeps its port.
TEST(PhpPeerTest, TwoServersStartedAtOnceUnderATakenPortEachServeTheirOwnFolder)
{
    ZIB_REQUIRE_PROGRAM("php");
    ZIB_REQUIRE_PROGRAM("curl");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    const int taken = holder.serverPort();
    const int shared = testsupport::freeLoopbackPort();
    ASSERT_GT(shared, 0);
    struct Started
    {
        QString folder;
        int port = 0;
        QByteArray said;
    };
    Started servers[2];
    std::vector<std::thread> starts;
    for (int i = 0; i < 2; ++i) {
        servers[i].folder = tmp.path() + QStringLiteral("/www%1").arg(i);
        QDir().mkpath(servers[i].folder);
        ASSERT_TRUE(testsupport::writeFile(servers[i].folder + QStringLiteral("/who.txt"), QByteArray("server ") + char('0' + i)));
    }
    // Each process lives and ends on the thread that started it.
    std::atomic<int> finished{0};
    // finished tells the main thread that a start has returned; release lets the threads stop
    // their servers. In between the servers must keep running, because the main thread sends them
    // requests.
    std::atomic<bool> release{false};
    for (Started &server : servers)
        starts.emplace_back([&server, taken, shared, &finished, &release] {
            QProcess php;
            int offered = 0;
            server.port = testsupport::startPhpOnOwnPort(
                php, {QStringLiteral("-t"), server.folder},
                &server.said, [&offered, taken, shared] {
                    // The count is local to each thread, so both go through the same offers: the
                    // held port, then the shared one, which just one server can bind, then a fresh
                    // free port at each further try.
                    const int next = offered == 0 ? taken : offered == 1 ? shared : testsupport::freeLoopbackPort();
                    ++offered;
                    return next;
                });
            ++finished;
            // Leaving the lambda would destroy the QProcess and end the server with it, so the
            // thread waits here.
            while (!release.load())
                QThread::msleep(10);
            testsupport::stopProcess(php);
        });
    QElapsedTimer t;
    t.start();
    while (finished.load() < 2 && t.elapsed() < testsupport::scaledMs(25000))
        QThread::msleep(10);
    // EXPECT and continue, not ASSERT, until the threads are joined: an ASSERT would return from
    // the test, and destroying a std::thread that is still joinable ends the whole program.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(servers[i].port, 0) << servers[i].said.toStdString();
        EXPECT_NE(servers[i].port, taken);
        if (servers[i].port <= 0)
            continue;
        const auto r = testsupport::run(QStringLiteral("curl"),
                                        {QStringLiteral("-sS"), QStringLiteral("http://127.0.0.1:%1/who.txt").arg(servers[i].port)}, 10000);
        EXPECT_EQ(r.out, QByteArray("server ") + char('0' + i)) << r.err.toStdString();
    }
    EXPECT_NE(servers[0].port, servers[1].port);
    EXPECT_TRUE(holder.isListening());
    EXPECT_EQ(int(holder.serverPort()), taken);
    release = true;
    for (std::thread &start : starts)
        start.join();
}
