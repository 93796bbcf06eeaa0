// The shop's store: bound values, fixed columns, transactions, the shop
// folder that outlives the TempWorkFolder.
#include "ShopTestSupport.h"

#include "pagefile/PagePackage.h"
#include "shop/ShopSearch.h"

#include <QFile>
#include <QStandardPaths>

#include <dlfcn.h>

using namespace shoptest;

namespace {

// SQLite's hex() gives upper-case digits and QByteArray::toHex() lower-case ones, hence toUpper().
// Comparing hex keeps quotes and line breaks in a value out of the sqlite3 program's output: é is
// compared as C3A9.
QString hexOf(const QString &s)
{
    return QString::fromLatin1(s.toUtf8().toHex().toUpper());
}

} // namespace

class ShopStoreTest : public ShopTest
{
};

TEST_F(ShopStoreTest, ShippedSchemaHasTheColumnPositionsRowsAreReadBy)
{
    ZIB_REQUIRE_PROGRAM("sqlite3");
    SQLController store;
    store.bringOverDB();
    ASSERT_TRUE(QFile::exists(ShopFolder::databasePath()));
    // Joins the column names in table order and splits them again. An unknown table gives one
    // empty entry rather than an error, so the size checks below catch it.
    auto columns = [&](const char *table) {
        return sql(QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1')").arg(QLatin1String(table)))
            .split(u',');
    };
    const QStringList products = columns("Products");
    ASSERT_EQ(products.size(), 10);
    const QStringList productHead = {"Product_Category_Key", "Product_ID", "Product_Name", "Product_Code",
                                     "Product_Price", "Product_Description"};
    EXPECT_EQ(products.mid(0, 6), productHead);
    EXPECT_EQ(products[7], "Product_Tax");
    // Positions 0 to 5 and 7 are fixed by the checks above. With ten columns in all, these three
    // names must fill 6, 8 and 9, in whichever order.
    for (const char *c : {"Product_Description_Short", "Product_Discounted_Price", "Product_Image_Count"})
        EXPECT_TRUE(products.contains(c)) << c;
    const QStringList categoryHead = {"Product_Category_ID", "Product_Category_Description", "Product_Category_Code",
                                      "Product_Category_Name", "Product_Category_Weight"};
    EXPECT_EQ(columns("Product_Category").mid(0, 5), categoryHead);
    EXPECT_EQ(columns("Product_Category").size(), 7);
    const QStringList profile = columns("Shop_Profile");
    ASSERT_EQ(profile.size(), 22);
    EXPECT_EQ(profile[1], "Shop_ID");
    EXPECT_EQ(profile[14], "Shop_Coupon1_Code");
    EXPECT_EQ(profile[15], "Shop_Coupon1_Percentage");
    EXPECT_EQ(profile[21], "categoryPageTemplateImageFilePath");
    for (const QString &c : SQLController::profileColumns())
        EXPECT_TRUE(profile.contains(c)) << c.toStdString();

    const auto shop = store.queryShopProfile();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->shop_ID, 1);
    // A null QString counts as empty too, so isNull() is checked on its own: a new shop's fields
    // have to come back as empty text, not as null.
    for (const QString *f : {&shop->shop_Name, &shop->shop_Coupon_Code, &shop->categoryPageTemplateImageFilePath,
                             &shop->shop_FTP_last_upload_date}) {
        EXPECT_FALSE(f->isNull());
        EXPECT_TRUE(f->isEmpty());
    }
    EXPECT_TRUE(store.queryProducts()->isEmpty());
    EXPECT_EQ(store.queryforNextProductID(), 1);
}

TEST_F(ShopStoreTest, HostileValuesAreStoredExactlyAndLeaveTheTablesAlone)
{
    ZIB_REQUIRE_PROGRAM("sqlite3");
    SQLController store;
    store.bringOverDB();
    // Holds the names of the tables and other schema objects. A value that ran as SQL and dropped
    // or created one would change this list.
    const QString tablesBefore = sql("SELECT group_concat(name) FROM sqlite_master");
    const QStringList values = hostileValues();
    for (const QString &v : values) {
        ShopProduct p = product(v, v, v);
        p.Product_Description = v;
        p.Product_Description_Short = v;
        ASSERT_TRUE(store.addNewProduct(p)) << store.lastError().toStdString();
        ShopCategory c = category(v);
        c.Product_Category_Code = v;
        c.Product_Category_Description = v;
        // The product is stored first because addNewProduct() fills in p.Product_ID, which this
        // link needs. Each product so has one category, as the loop below expects.
        ASSERT_TRUE(store.saveCategoryWithLinks(c, true, {p.Product_ID}, {}));
    }
    EXPECT_EQ(sql("SELECT group_concat(name) FROM sqlite_master"), tablesBefore);

    const auto products = store.queryProducts();
    ASSERT_TRUE(products);
    ASSERT_EQ(products->size(), values.size());
    const auto categories = store.queryProductCategories();
    ASSERT_EQ(categories->size(), values.size());
    // Rows are paired with values by position, so both queries must list rows in the order they
    // were added. The size ASSERTs keep at(i) within the lists.
    for (int i = 0; i < values.size(); ++i) {
        const ShopProduct &p = products->at(i);
        EXPECT_EQ(p.Product_Name, values[i]);
        EXPECT_EQ(p.Product_Code, values[i]);
        EXPECT_EQ(p.Product_Price, values[i]);
        EXPECT_EQ(p.Product_Description_Short, values[i]);
        EXPECT_EQ(categories->at(i).Product_Category_Name, values[i]);
        EXPECT_EQ(categories->at(i).Product_Category_Code, values[i]);
        // The bytes on disk, read by another program.
        EXPECT_EQ(sql(QStringLiteral("SELECT hex(Product_Name) FROM Products WHERE Product_ID=%1").arg(p.Product_ID)),
                  hexOf(values[i]));
        EXPECT_EQ(sql(QStringLiteral("SELECT hex(Product_Category_Name) FROM Product_Category WHERE Product_Category_ID=%1")
                          .arg(categories->at(i).Product_Category_ID)),
                  hexOf(values[i]));
        // Its category's link names it.
        const auto linked = store.queryCategoriesAssociatedToProduct(p);
        ASSERT_EQ(linked->size(), 1);
        EXPECT_EQ(linked->first().Product_Category_Name, values[i]);
        // Searching finds exactly the products that hold the term.
        for (int j = 0; j < values.size(); ++j)
            EXPECT_EQ(ShopSearch::matches(products->at(j).Product_Name, values[i]),
                      products->at(j).Product_Name.contains(values[i]))
                << i << " in " << j;
    }
    // Profile values.
    for (const QString &v : values) {
        ASSERT_TRUE(store.updateShopProfile(QStringLiteral("Shop_Name"), v));
        EXPECT_EQ(store.queryShopProfile()->shop_Name, v);
        EXPECT_EQ(sql("SELECT hex(Shop_Name) FROM Shop_Profile WHERE Shop_ID=1"), hexOf(v));
    }
    // Only the profile's own columns can be named.
    for (const QString &column : {QStringLiteral("Shop_ID"), QStringLiteral("Shop_Name='x' --"),
                                  QStringLiteral("shop_name"), QStringLiteral("Product_Name"), QString()}) {
        // SQL cannot bind a column name like a value, so the name itself has to be checked.
        // Shop_ID is a real column and still refused, and shop_name is refused although SQLite
        // ignores case in column names.
        EXPECT_FALSE(store.updateShopProfile(column, QStringLiteral("x"))) << column.toStdString();
        EXPECT_FALSE(store.lastError().isEmpty());
    }
    EXPECT_EQ(sql("SELECT Shop_ID FROM Shop_Profile"), "1");
}

TEST_F(ShopStoreTest, DeletedProductTakesItsLinksAndTheNextIdStartsClean)
{
    SQLController store;
    ShopCategory c = category(QStringLiteral("Shirts"));
    ASSERT_TRUE(store.addNewProductCategory(c));
    EXPECT_EQ(c.Product_Category_ID, 1);
    QList<ShopProduct> three;
    for (int i = 1; i <= 3; ++i) {
        ShopProduct p = product(QStringLiteral("P%1").arg(i), QStringLiteral("p%1").arg(i));
        ASSERT_TRUE(store.saveProductWithLinks(p, true, {c.Product_Category_ID}, {}));
        EXPECT_EQ(p.Product_ID, i);
        three << p;
    }
    EXPECT_EQ(store.queryProductsAssociatedToCategory(c)->size(), 3);
    // Deletes the product with the highest ID. The number 3 is then given out again, so a link row
    // left behind would tie the new product to Shirts; the empty category list for next rules that
    // out.
    ASSERT_TRUE(store.deleteProduct(three[2]));
    EXPECT_EQ(store.queryProductsAssociatedToCategory(c)->size(), 2);
    EXPECT_EQ(store.queryforNextProductID(), 3);
    ShopProduct next = product(QStringLiteral("New"), QStringLiteral("new"));
    ASSERT_TRUE(store.addNewProduct(next));
    EXPECT_EQ(next.Product_ID, 3);
    EXPECT_TRUE(store.queryCategoriesAssociatedToProduct(next)->isEmpty());

    // A new category's links carry the ID the store gave it.
    ShopCategory second = category(QStringLiteral("Mugs"));
    ASSERT_TRUE(store.saveCategoryWithLinks(second, true, {1, 2}, {}));
    EXPECT_EQ(second.Product_Category_ID, 2);
    const auto linked = store.queryProductsAssociatedToCategory(second);
    ASSERT_EQ(linked->size(), 2);
    // Deleting a category takes its links; weights other than 100 are not listed.
    ASSERT_TRUE(store.deleteCategory(c));
    // c still holds the ID 1 after its row is gone, so links left behind would show up here.
    EXPECT_TRUE(store.queryProductsAssociatedToCategory(c)->isEmpty());
    ShopCategory light = category(QStringLiteral("Light"));
    light.Product_Category_Weight = 50;
    ASSERT_TRUE(store.addNewProductCategory(light));
    // Mugs and Light remain. Light has weight 50 and is left out of the first list, so the two
    // queries give 1 and 2.
    EXPECT_EQ(store.queryProductCategories()->size(), 1);
    EXPECT_EQ(store.queryAllProductCategories()->size(), 2);
}

// Fails a save in two ways, with a trigger that rejects the link and with a database file that
// cannot be written, and counts the rows through the sqlite3 program after each.
TEST_F(ShopStoreTest, SaveToReadOnlyStoreLeavesNoPartialRow)
{
    ZIB_REQUIRE_PROGRAM("sqlite3");
    SQLController store;
    ShopCategory c = category(QStringLiteral("Shirts"));
    ASSERT_TRUE(store.addNewProductCategory(c));
    // A store that refuses links half-way: the product row must go too.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Product_Category_Relationship BEGIN SELECT RAISE(ABORT, 'no links'); END");
    ShopProduct p = product(QStringLiteral("Half"), QStringLiteral("half"));
    // RAISE(ABORT) undoes only the statement that failed, not earlier ones in the same
    // transaction. The product row is gone only if the store rolls the whole save back.
    EXPECT_FALSE(store.saveProductWithLinks(p, true, {c.Product_Category_ID}, {}));
    EXPECT_TRUE(store.lastError().contains("no links")) << store.lastError().toStdString();
    EXPECT_EQ(sql("SELECT count(*) FROM Products"), "0");
    sql("DROP TRIGGER refuse");

    // With read permission alone, SQLite can still open and read the file but not change it. Root
    // is not held back by file modes, so this part needs an ordinary user.
    ASSERT_TRUE(QFile::setPermissions(ShopFolder::databasePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QList<ShopProduct> batch{product(QStringLiteral("A"), QStringLiteral("a")), product(QStringLiteral("B"), QStringLiteral("b"))};
    EXPECT_FALSE(store.addNewProducts(batch));
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_FALSE(store.updateShopProfile(QStringLiteral("Shop_Name"), QStringLiteral("x")));
    ASSERT_TRUE(QFile::setPermissions(ShopFolder::databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(sql("SELECT count(*) FROM Products"), "0");
    EXPECT_EQ(sql("SELECT Shop_Name FROM Shop_Profile"), "");
}

// SQLite loads when the store is first opened; without it every operation
// fails with the loader's reason.
TEST_F(ShopStoreTest, StoreWithoutTheDatabaseLibrarySaysWhy)
{
    // setLibraryName() is static, so the missing name would reach later tests in the same process.
    // The body therefore runs in a process of its own, and the calling one returns here.
    if (testsupport::ranInOwnProcess("ZIB_TEST_NO_SQLITE"))
        return;
    constexpr char kMissing[] = "libzib-missing-sqlite3.so.0";
    SQLController::setLibraryName(kMissing);
    ASSERT_EQ(dlopen(kMissing, RTLD_NOW | RTLD_LOCAL), nullptr);
    // dlerror() gives the text of the latest failure and then clears it. It is read once, right
    // after the dlopen() above and before the store makes its own attempt, so the two messages can
    // be compared word for word.
    const QString expected = QStringLiteral("The database library %1 could not be loaded: %2")
                                 .arg(QLatin1String(kMissing), QString::fromUtf8(dlerror()));
    SQLController store;
    // Twice: a second use after the failed load fails the same way.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ShopCategory c = category(QStringLiteral("Shirts"));
        EXPECT_FALSE(store.addNewProductCategory(c));
        EXPECT_EQ(store.lastError(), expected);
        // No value means the query failed. A shop without products gives an empty list instead, as
        // the schema test above checks.
        EXPECT_FALSE(store.queryProducts().has_value());
        EXPECT_EQ(store.lastError(), expected);
    }
}

TEST_F(ShopStoreTest, ShopFolderLivesInTheDataFolderNotTheTempWorkFolder)
{
    ShopFolder::setPathOverride({});
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // Stops the test when the variable is unset: the steps below create a shop under the data
    // folder and remove it at the end, which must not happen in a user's own.
    ASSERT_FALSE(data.isEmpty());
    const QString shop = ShopFolder::path();
    EXPECT_TRUE(shop.startsWith(data + QStringLiteral("/zib/shop/"))) << shop.toStdString();
    EXPECT_FALSE(shop.startsWith(PagePackage::tempWorkFolder()));
    {
        // The inner block ends the store and the QFile before the temp folder is removed, and the
        // QFile's destructor flushes and closes the photo. What the second store finds has to come
        // from disk.
        SQLController store;
        ShopProduct p = product(QStringLiteral("Kept"), QStringLiteral("kept"));
        ASSERT_TRUE(store.addNewProduct(p));
        QDir().mkpath(ShopFolder::photoFolder(p.Product_Code));
        QFile photo(ShopFolder::photoFolder(p.Product_Code) + QStringLiteral("/image1.PNG"));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("png");
    }
    QDir(PagePackage::tempWorkFolder()).removeRecursively();
    // Another store object, as another instance would make, sees the same shop.
    SQLController again;
    const auto products = again.queryProducts();
    ASSERT_EQ(products->size(), 1);
    EXPECT_EQ(products->first().Product_Name, "Kept");
    // The product code names the photo folder, so photoFolder("kept") and this path below
    // customizedFolder() have to be the same place.
    EXPECT_TRUE(QFile::exists(ShopFolder::customizedFolder() + QStringLiteral("/kept/image1.PNG")));
    QDir(shop).removeRecursively();
}

TEST(ShopSearchTest, IgnoresCaseAndDiacritics)
{
    EXPECT_TRUE(ShopSearch::matches(QStringLiteral("Crème brûlée CB-1"), QStringLiteral("creme")));
    EXPECT_TRUE(ShopSearch::matches(QStringLiteral("Blue Shirt B1"), QStringLiteral("shirt")));
    // The term may begin inside a word: shirt is found in XSHIRT-9.
    EXPECT_TRUE(ShopSearch::matches(QStringLiteral("Mug XSHIRT-9"), QStringLiteral("shirt")));
    EXPECT_FALSE(ShopSearch::matches(QStringLiteral("Mug M-01"), QStringLiteral("shirt")));
    // An empty term counts as found, just as with QString::contains(), which the hostile-value
    // test compares matches() against.
    EXPECT_TRUE(ShopSearch::matches(QStringLiteral("anything"), QString()));
}
