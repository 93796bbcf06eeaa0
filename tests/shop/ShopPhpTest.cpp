// database.php: every value a PHP literal, strict comparison, nothing run.
#include "ShopTestSupport.h"

#include "shop/ShopPages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace shoptest;

namespace {

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopbackAddress(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool waitForPort(int port, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < testsupport::scaledMs(ms)) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopbackAddress(port);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        if (ok)
            return true;
        QThread::msleep(50);
    }
    return false;
}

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
    QString t = text;
    return t.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

} // namespace

class ShopPhpTest : public ShopTest
{
};

TEST_F(ShopPhpTest, LookupFileIsValidPhpAndGivesBackTheStoredValues)
{
    ZIB_REQUIRE_PROGRAM("php");
    ZIB_REQUIRE_PROGRAM("curl");
    const QString attack = QStringLiteral("';system('id');//");
    struct Row { QString name, code, price, description, shortText; };
    const QList<Row> rows = {
        {"O'Neil", "oneil", "5", "Line one\nLine 'two' <b>", "It's short"},
        {"Back\\", "back", "1\\", "ends with \\", "\\"},
        {"?> <?php echo 'run'; ?>", "close", "?>", "?>", "<?php echo 1; ?>"},
        {"Attack", attack, attack, attack, attack},
        {"<script>alert(1)</script>", "script", "<script>", "<script>x</script>", "<script>"},
        {"Crème ✓", "creme", "3.50", "Crème", "Crème"},
        {"Ten", "10", "10.00", "ten", "ten"},
        {"Exponent", "1e1", "1e1", "one e one", "1e1"},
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

    ASSERT_TRUE(ShopPages::prepProductDatabase());
    const QByteArray bytes = testsupport::readFile(ShopFolder::phpFilePath());
    EXPECT_TRUE(bytes.startsWith("<?php\n"));
    EXPECT_TRUE(bytes.endsWith("\n?>\n"));
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "not UTF-8";
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QRegularExpression("[^=!]==[^=]"))) << "loose comparison left";
    const auto lint = testsupport::run("php", {"-l", ShopFolder::phpFilePath()});
    ASSERT_EQ(lint.exitCode, 0) << lint.out.toStdString() << lint.err.toStdString();

    const QString www = root + QStringLiteral("/www");
    QDir().mkpath(www);
    ASSERT_TRUE(QFile::copy(ShopFolder::phpFilePath(), www + QStringLiteral("/database.php")));
    ASSERT_TRUE(testsupport::writeFile(www + QStringLiteral("/page.php"), kLookupPage));
    const int port = freeLoopbackPort();
    QProcess php;
    php.setProcessChannelMode(QProcess::MergedChannels);
    php.start("php", {"-S", QStringLiteral("127.0.0.1:%1").arg(port), "-t", www, "-d", "short_open_tag=0", "-d",
                      "display_errors=1"});
    ASSERT_TRUE(php.waitForStarted(testsupport::scaledMs(5000)));
    ASSERT_TRUE(waitForPort(port, 10000)) << php.readAll().toStdString();
    auto lookup = [&](const QString &code) {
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
        EXPECT_EQ(o["description"].toString(), htmlish(r.description).replace(u'\n', QStringLiteral("<br>")));
        EXPECT_EQ(o["short"].toString(), r.shortText);
        EXPECT_EQ(o["price"].toString(), r.price);
        EXPECT_EQ(o["discounted"].toString(), QString());
        EXPECT_EQ(o["video"].toString(), QString());
        EXPECT_TRUE(o["video"].isString());
        EXPECT_EQ(o["photos"].toInt(), r.code == "oneil" ? 2 : 0);
    }
    // "1e1" is not "10", and an unknown or empty code sets no product.
    EXPECT_EQ(QJsonDocument::fromJson(lookup("1e1")).object()["name"].toString(), "Exponent");
    EXPECT_TRUE(QJsonDocument::fromJson(lookup("10.0")).object()["name"].isNull());
    EXPECT_EQ(QJsonDocument::fromJson(lookup("")).object()["name"].toString(), "Product code not identified");
    const auto arrayParam = testsupport::run(
        "curl", {"-sS", "-g", QStringLiteral("http://127.0.0.1:%1/page.php?product_code[]=10").arg(port)}, 30000);
    EXPECT_EQ(QJsonDocument::fromJson(arrayParam.out).object()["name"].toString(), "Product code not identified")
        << arrayParam.out.toStdString();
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
    EXPECT_EQ(two.count("\n\nelse if($Product_Code === "), 2);
}
