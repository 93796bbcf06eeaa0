#pragma once
// The product list: every product by name, a search field, and the
// buttons that add, open, reload and import products.
#include "shop/ShopRecords.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AddProductWindowController;
class QLineEdit;
class QPushButton;
class QTableWidget;

class ProductListViewWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit ProductListViewWindowController(QWidget *parent = nullptr);

    QTableWidget *productListingView = nullptr;
    QLineEdit *searchField = nullptr;
    QPushButton *addProductButton = nullptr;
    QPushButton *updateProductButton = nullptr;
    QPushButton *refreshListingButton = nullptr;
    QPushButton *importProductButton = nullptr;

    QList<ShopProduct> productArray;
    QList<ShopProduct> searchArray;
    QPointer<AddProductWindowController> addProductWindowController;

    void reloadFromDatabase();
    void filterSearchString(const QString &text);
    AddProductWindowController *updateProduct();
    void importProducts();

Q_SIGNALS:
    void actionRequested(const QString &selector);
};
