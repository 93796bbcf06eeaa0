#pragma once
// The shop's published files: a page per product, the home page listing
// them, the buy-button script and the PHP lookup file. Values are escaped
// for where they land; every file is written in UTF-8 with "\n" line ends.
#include "shop/ShopRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

class ShopPages
{
public:
    struct Result
    {
        QString homePagePath;   // empty when no home page was written
        QStringList messages;   // products skipped and files not written
        // The files of the shop as published, relative to its folder,
        // folders first: what goes to the server. Pages of products no
        // longer in the store and a template's own copy of its page are
        // not among them, though they may lie in the folder.
        QStringList files;
    };

    // Publishes the store's shop into the shop folder's "shopTemplatesCustomized".
    static Result publishShop();
    // Publishes `products` with `shop`'s templates into `folder`, the PHP
    // lookup file included.
    static Result publish(const Shop &shop, const QList<ShopProduct> &products, const QString &folder);

    // The buy-button script with the shop's payment and coupon values.
    static QString buttonWidgetText(const Shop &shop, const QString &scriptTemplate);
    // One product page from the product-page template: titled with the
    // product's name, its photos described by it, and, with `homePage`, a
    // link back to the home page named `shopName` at the top of the page.
    static QString productPage(const QString &templateText, const ShopProduct &product,
                               const QString &homePage = {}, const QString &shopName = {});
    // The home page's product list ("<ul>" .. "</ul>") linking each product page.
    static QString productListing(const QList<ShopProduct> &products);
    static QString homePage(const QString &templateText, const Shop &shop, const QString &listing);

    // The price as two decimals from its leading number ("12.5" -> "12.50",
    // "abc" -> "0.00").
    static QString priceText(const QString &price);
    static QString htmlEscaped(const QString &text);
    static QString normalizedLineEnds(const QString &text);

    // Fills the shop's empty or missing template paths with the bundled
    // "Shop Home" and "Shop Product" pages, unpacked into the shop folder.
    static void useBundledTemplatesWhereMissing(Shop &shop);
    // Unpacks a page document into `folder`; answers its "@2x" preview path
    // and sets `htmlPath` to the page file beside it. Empty (with `error`)
    // when the archive is unreadable or would write outside `folder`.
    static QString unpackTemplate(const QString &documentPath, const QString &folder, QString *htmlPath,
                                  QString *error = nullptr);

    // --- The PHP lookup file ---
    // A PHP single-quoted literal of `text` (quotes included).
    static QString phpLiteral(const QString &text);
    // The text of database.php for `products`; `photoCount` gives the number
    // of stored photos of a product.
    static QString phpFileText(const QList<ShopProduct> &products, QStringList *messages = nullptr);
    // Writes database.php into the shop folder from the store; false when
    // it could not be written.
    static bool prepProductDatabase(QStringList *messages = nullptr);
    // The number of stored photos ("imageN.PNG") of a product.
    static int storedPhotoCount(const QString &code);
    static bool writeUtf8(const QString &path, const QString &text);
    // `files` in that order: folders first, each part sorted.
    static QStringList inSendingOrder(QStringList files);
    // The files of a template's own folder (beside `templatePath`, named
    // like it) that `page` links, style sheets' pictures included, copied
    // into the same place below `folder` where missing; answers their paths
    // relative to `folder`. Pages are never among them: the folder's copy
    // of the template page is not the shop's.
    static QStringList copyLinkedTemplateFiles(const QString &page, const QString &templatePath, const QString &folder);
};
