/*
 * Declares a window that adds or edits one category, keeping the loaded products and their check
 * boxes in parallel lists until saving.
 */
#pragma once
// The category editor: a category's texts and the products in it.
#include "shop/ShopRecords.h"

#include <QList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class AddCategoryWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit AddCategoryWindowController(const std::optional<ShopCategory> &selectedCategory = std::nullopt,
                                         QWidget *parent = nullptr);

    QLineEdit *categoryNameTextField = nullptr;
    QLineEdit *categoryCodeTextField = nullptr;
    QPlainTextEdit *categoryDescriptionTextView = nullptr;
    QTableWidget *productsInCategoryTableView = nullptr;
    QPushButton *addCategoryButton = nullptr;
    QPushButton *deleteCategoryButton = nullptr;

    // Empty while a new category is being added; this decides between creating and updating.
    std::optional<ShopCategory> selectedCategory;
    QList<ShopProduct> productArray;
    // Links as loaded; user changes stay in the check boxes.
    QList<ShopProduct> productArrayAlreadyAssociatedToCategory;
    // Same order and indexes as productArray.
    QList<QCheckBox *> productCheckmarkArray;

    bool shouldMarkProduct(const ShopProduct &product) const;
    bool saveCategory();
    bool deleteCategory();

private:
    void windowDidLoad();
};
