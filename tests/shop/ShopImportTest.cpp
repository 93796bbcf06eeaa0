// Products imported from '|'-separated text in any of its encodings.
#include "ShopTestSupport.h"

#include "shop/ShopImport.h"

#include <QFile>
#include <QStringEncoder>

using namespace shoptest;

// Imports '|'-separated product lists into a fresh shop database and checks the rows read back as
// well as the report of skipped lines. One test sends the same text through several encodings and
// line ends and expects identical results; the other covers a list without products, a store that
// cannot be written and a file that does not exist.
class ShopImportTest : public ShopTest
{
};

TEST_F(ShopImportTest, LinesBecomeExactRowsAndSkippedLinesAreNamed)
{
    const QString text = QStringLiteral(
        "Name|Code|Short|Long|Price\r\n"
        "Mug|M-01|Short|Long text|9.50|extra\r\n"
        "\"Quoted\" O'Neil|Q-'1'|It's \"short\"|Long; DROP TABLE Products;--|1.5\r\n"
        "Comma|C-1|s|l|1,5\r\n"
        "Three|fields|only\r\n"
        "Escaper|../x|s|l|1\r\n"
        "Crème ✓|C-✓|ü|ß|3\r\n"
        "\r\n");
    struct Encoded { const char *name; QByteArray bytes; };
    // A byte order mark is written in front of both UTF-16 forms, while the UTF-8 form has none.
    // An encoder writes the mark only at its start, so each one is used for a single text.
    QStringEncoder utf16le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder utf16be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const Encoded files[] = {
        {"utf8", text.toUtf8()},
        {"utf16le", utf16le.encode(text)},
        {"utf16be", utf16be.encode(text)},
        {"lf", QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
    };
    // Keeps the current default locale for restoring later. The C locale makes number reading
    // independent of the machine the test runs on.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    for (const Encoded &f : files) {
        SCOPED_TRACE(f.name);
        // Each encoding starts with an empty database; otherwise rows would add up and the first
        // product would not get ID 1. It has to go before the store is created.
        QFile::remove(ShopFolder::databasePath());
        const QString path = root + QStringLiteral("/import-%1.txt").arg(QLatin1String(f.name));
        ASSERT_TRUE(testsupport::writeFile(path, f.bytes));
        SQLController store;
        ShopImport::Result result;
        QString error;
        ASSERT_TRUE(ShopImport::importFile(path, store, &result, &error)) << error.toStdString();
        const auto products = store.queryProducts();
        ASSERT_EQ(products->size(), 3);
        const ShopProduct &mug = products->at(0);
        EXPECT_EQ(mug.Product_ID, 1);
        EXPECT_EQ(mug.Product_Name, "Mug");
        EXPECT_EQ(mug.Product_Code, "M-01");
        EXPECT_EQ(mug.Product_Description_Short, "Short");
        EXPECT_EQ(mug.Product_Description, "Long text");
        EXPECT_EQ(mug.Product_Price, "9.50");
        EXPECT_EQ(mug.Product_Discounted_Price, "");
        EXPECT_EQ(mug.Product_Photo_Count, 0);
        EXPECT_EQ(products->at(1).Product_Name, QStringLiteral("\"Quoted\" O'Neil"));
        EXPECT_EQ(products->at(1).Product_Code, QStringLiteral("Q-'1'"));
        // Quotes, semicolons and SQL words must come back as plain text, showing that values are
        // stored as data.
        EXPECT_EQ(products->at(1).Product_Description, QStringLiteral("Long; DROP TABLE Products;--"));
        // Prices are normalised to two decimals: 1.5 is stored as 1.50.
        EXPECT_EQ(products->at(1).Product_Price, QStringLiteral("1.50"));
        EXPECT_EQ(products->at(2).Product_Name, QStringLiteral("Crème ✓"));
        EXPECT_EQ(products->at(2).Product_Description, QStringLiteral("ß"));
        // Asserted, not merely expected, because the next lines index into the list.
        ASSERT_EQ(result.skipped.size(), 3) << result.skipped.join(u'|').toStdString();
        EXPECT_EQ(result.skipped[0], QStringLiteral("Line 4: \u201c1,5\u201d is not a price."));
        EXPECT_TRUE(result.skipped[1].startsWith("Line 5:")) << result.skipped[1].toStdString();
        EXPECT_TRUE(result.skipped[2].startsWith("Line 6:")) << result.skipped[2].toStdString();
    }
    QLocale::setDefault(saved);
}

// An import that finds only a header succeeds with no products, whereas one that cannot write
// fails with a message and leaves no rows behind.
TEST_F(ShopImportTest, HeaderOnlyImportsNothingAndAFailedStoreKeepsNothing)
{
    SQLController store;
    ShopImport::Result result;
    ASSERT_TRUE(testsupport::writeFile(root + "/one.txt", "Name|Code|Short|Long|Price\n"));
    ASSERT_TRUE(ShopImport::importFile(root + "/one.txt", store, &result));
    EXPECT_TRUE(result.products.isEmpty());
    EXPECT_TRUE(store.queryProducts()->isEmpty());

    // The first line is dropped whatever it says, here just "h". Both lines after it are valid, so
    // the failure can only come from the store.
    ASSERT_TRUE(testsupport::writeFile(root + "/two.txt", "h\nA|a|s|l|1\nB|b|s|l|2\n"));
    // The earlier query has already used the database; now it becomes read-only so that adding
    // rows fails. Write access is given back before the store is queried again.
    QFile::setPermissions(ShopFolder::databasePath(), QFileDevice::ReadOwner);
    QString error;
    EXPECT_FALSE(ShopImport::importFile(root + "/two.txt", store, &result, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile::setPermissions(ShopFolder::databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(store.queryProducts()->isEmpty());
    EXPECT_FALSE(ShopImport::importFile(root + "/missing.txt", store, &result, &error));
}
