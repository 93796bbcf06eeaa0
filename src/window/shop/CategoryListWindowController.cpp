/*
 * Shows the shop's categories in a searchable one-column list and opens an editor for the selected
 * one. Records move one way: reloadFromDatabase fills categoryArray, filterSearchString copies the
 * matches into searchArray, and the list shows their names in that same order. This lets
 * updateCategory use a list row as an index into searchArray, so the list and the array must
 * change together. Adding a category is left to the receiver of actionRequested, while the
 * updateCategoryListing notification brings a reload.
 */
#include "window/shop/CategoryListWindowController.h"
#include "platform/FontActivation.h"

#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "shop/SQLController.h"
#include "shop/ShopSearch.h"
#include "widgets/NamedWidget.h"
#include "window/shop/AddCategoryWindowController.h"
#include "window/shop/ShopListing.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CategoryListWindowController::CategoryListWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CategoryListWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized("Categories"));
    searchField = makeNamed<QLineEdit>(QStringLiteral("searchField"), this);
    searchField->setPlaceholderText(localized("Search"));
    searchField->setClearButtonEnabled(true);
    categoryListingView = shoplisting::makeListingView(QStringLiteral("categoryListingView"), this);
    // The button is passed as a reference to the member pointer, so the members are null until
    // these calls and the connections below must come after them.
    auto button = [&](QPushButton *&b, const char *outlet, const char *title) {
        b = makeNamed<QPushButton>(QLatin1String(outlet), localized(title), this);
    };
    button(addCategoryButton, "addCategoryButton", "Add");
    button(updateCategoryButton, "updateCategoryButton", "Edit");
    button(refreshCategoryListingButton, "refreshCategoryListingButton", "Refresh");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addCategoryButton, updateCategoryButton, refreshCategoryListingButton})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(searchField);
    outer->addWidget(categoryListingView);
    outer->addLayout(buttons);
    resize(340, 420);

    connect(addCategoryButton, &QPushButton::clicked, this, [this] { Q_EMIT actionRequested(QStringLiteral("showAddCategory:")); });
    connect(refreshCategoryListingButton, &QPushButton::clicked, this, [this] { reloadFromDatabase(); });
    connect(updateCategoryButton, &QPushButton::clicked, this, [this] { updateCategory(); });
    connect(categoryListingView, &QTableWidget::cellDoubleClicked, this, [this] { updateCategory(); });
    connect(searchField, &QLineEdit::textChanged, this, [this](const QString &t) { filterSearchString(t); });
    reloadFromDatabase();
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("updateCategoryListing"), this,
                                                    &CategoryListWindowController::reloadFromDatabase);
}

void CategoryListWindowController::reloadFromDatabase()
{
    SQLController store;
    // A query that yields no value becomes an empty array, so the list shows no rows instead of
    // stale ones.
    categoryArray = store.queryProductCategories().value_or(QList<ShopCategory>());
    filterSearchString(QString());
}

void CategoryListWindowController::filterSearchString(const QString &text)
{
    searchArray.clear();
    // Name and code are tested as one text: a category Shoes with the code S12 is matched as
    // "Shoes S12".
    for (const ShopCategory &c : categoryArray)
        if (ShopSearch::matches(QStringLiteral("%1 %2").arg(c.Product_Category_Name, c.Product_Category_Code), text))
            searchArray << c;
    QStringList names;
    for (const ShopCategory &shown : searchArray)
        names << shown.Product_Category_Name;
    shoplisting::showNames(categoryListingView, names);
}

AddCategoryWindowController *CategoryListWindowController::updateCategory()
{
    const int row = categoryListingView->currentRow();
    // currentRow is -1 without a current cell, and a cell can stay current with nothing selected,
    // so both are checked.
    if (row < 0 || row >= searchArray.size() || categoryListingView->selectedItems().isEmpty())
        return nullptr;
    // The QPointer reads null once the earlier editor has been destroyed, so close is not called
    // on a dead window.
    if (addCategoryWindowController)
        addCategoryWindowController->close();
    addCategoryWindowController = new AddCategoryWindowController(searchArray[row]);
    addCategoryWindowController->show();
    addCategoryWindowController->raise();
    return addCategoryWindowController;
}
