#pragma once
// The category list: every category of weight 100 by name, a search field,
// and the buttons that add, open and reload categories.
#include "shop/ShopRecords.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AddCategoryWindowController;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CategoryListWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryListWindowController(QWidget *parent = nullptr);

    QTableWidget *categoryListingView = nullptr;
    QLineEdit *searchField = nullptr;
    QPushButton *addCategoryButton = nullptr;
    QPushButton *updateCategoryButton = nullptr;
    QPushButton *refreshCategoryListingButton = nullptr;

    QList<ShopCategory> categoryArray;
    QList<ShopCategory> searchArray;
    QPointer<AddCategoryWindowController> addCategoryWindowController;

    void reloadFromDatabase();
    void filterSearchString(const QString &text);
    AddCategoryWindowController *updateCategory();

Q_SIGNALS:
    void actionRequested(const QString &selector);
};
