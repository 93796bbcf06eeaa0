#pragma once
// SQLController: the only code that touches the shop's SQLite store. Every
// operation opens the database, runs prepared statements with bound values
// and closes it again; an operation that writes several rows runs in one
// transaction, so a failure leaves none of them.
#include "shop/ShopRecords.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class SQLController
{
public:
    // The store in the shop folder.
    SQLController();
    // A store file of the caller's choosing.
    explicit SQLController(const QString &databaseFile);

    // Copies the bundled database into place when no store exists yet.
    void bringOverDB(const QString &ignored = {});

    QString databaseName;
    QString siteFolder;
    QString databasePath;

    // The SQLite library to load instead of libsqlite3.so.0. Only before the
    // first store is opened.
    static void setLibraryName(const QByteArray &name);
    static QByteArray libraryName();

    // The message of the last failed operation; empty after a success.
    QString lastError() const { return m_error; }

    // --- Products ---
    std::optional<QList<ShopProduct>> queryProducts();
    int queryforNextProductID();
    // Inserts and sets the product's ID to the row the store gave it.
    bool addNewProduct(ShopProduct &product);
    bool updateProduct(const ShopProduct &product);
    // Removes the product and its category links.
    bool deleteProduct(const ShopProduct &product);
    std::optional<ShopProduct> grabProductByID(int productID);
    bool queryforProductCode(const QString &code);
    // The product that holds a code, if any.
    std::optional<ShopProduct> productWithCode(const QString &code);
    // How a code already held by `holder` is refused, as the user reads it.
    static QString codeTakenMessage(const ShopProduct &holder);
    // Inserts every product in one transaction, setting their IDs; false
    // (and nothing stored) when one fails. A code names a product's page and
    // photo folder, so a code another product holds is refused here and by
    // saveProductWithLinks().
    bool addNewProducts(QList<ShopProduct> &products);
    // A product with its category links: inserted (ID set) or updated, and
    // the links to `addCategoryIDs` added and to `removeCategoryIDs` removed.
    bool saveProductWithLinks(ShopProduct &product, bool isNew, const QList<int> &addCategoryIDs,
                              const QList<int> &removeCategoryIDs);

    // --- Categories ---
    std::optional<QList<ShopCategory>> queryProductCategories();
    std::optional<QList<ShopCategory>> queryAllProductCategories();
    int queryforNextCategoryID();
    std::optional<QList<ShopCategory>> queryCategoriesAssociatedToProduct(const ShopProduct &product);
    std::optional<QList<ShopProduct>> queryProductsAssociatedToCategory(const ShopCategory &category);
    bool addNewProductCategory(ShopCategory &category);
    bool updateCategory(const ShopCategory &category);
    // Removes the category and all its product links.
    bool deleteCategory(const ShopCategory &category);
    bool deleteAllProductRelationshipAssociatedToCategory(const ShopCategory &category);
    bool addNewProductCategoryRelationship(const ShopProduct &product, const ShopCategory &category);
    bool deleteCategoryProductRelationship(const ShopCategory &category, const ShopProduct &product);
    bool saveCategoryWithLinks(ShopCategory &category, bool isNew, const QList<int> &addProductIDs,
                               const QList<int> &removeProductIDs);

    // --- Profile ---
    std::optional<Shop> queryShopProfile();
    // One column of the profile row; a column that is not one of
    // profileColumns() is refused.
    bool updateShopProfile(const QString &column, const QString &value);
    // Several columns in one transaction.
    bool updateShopProfile(const QList<QPair<QString, QString>> &values);
    // The twenty columns the profile window writes, in its order.
    static const QStringList &profileColumns();

private:
    class Db;
    std::optional<ShopProduct> codeHolder(Db &db, const QString &code, int exceptID);
    // False, with the message kept, when another product holds the code.
    bool refuseTakenCode(Db &db, const ShopProduct &product, int exceptID);
    std::optional<QList<ShopCategory>> categoriesFrom(const char *sql);
    QString m_error;

    // The library loaded on first use, once for the process: set by setLibraryName.
    static QByteArray s_libraryName;
};
