/*
 * Edits one category and the set of products linked to it, or creates a new category when none was
 * passed in. The constructor builds the widgets and hands over to windowDidLoad(), which fills the
 * texts and makes one check box per product, noting how each box started. Saving compares the
 * boxes with those starting states and passes only the differences on with the category. A
 * successful save or delete posts "updateCategoryListing" and closes the window; a failed one
 * shows the error and leaves it open.
 */
#include "window/shop/AddCategoryWindowController.h"

#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "shop/SQLController.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The presence of `category` decides the mode for the window's whole life: with a value it edits,
// without one it adds. windowDidLoad() comes last because it uses the widgets made here.
AddCategoryWindowController::AddCategoryWindowController(const std::optional<ShopCategory> &category, QWidget *parent)
    : QWidget(parent, Qt::Window), selectedCategory(category)
{
    setObjectName(QStringLiteral("AddCategoryWindowController"));
    // Closing deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(category ? localized("Edit Category") : localized("Add Category"));
    auto *form = new QFormLayout;
    categoryNameTextField = makeNamed<QLineEdit>(QStringLiteral("categoryNameTextField"), this);
    form->addRow(localized("Name:"), categoryNameTextField);
    categoryCodeTextField = makeNamed<QLineEdit>(QStringLiteral("categoryCodeTextField"), this);
    form->addRow(localized("Code:"), categoryCodeTextField);
    categoryDescriptionTextView = makeNamed<QPlainTextEdit>(QStringLiteral("categoryDescriptionTextView"), this);
    categoryDescriptionTextView->setFixedHeight(90);
    form->addRow(localized("Description:"), categoryDescriptionTextView);

    // The table serves as a scrolling list of check boxes: one column stretched to the full width,
    // both headers hidden, and rows added once the products are known.
    productsInCategoryTableView = makeNamed<QTableWidget>(QStringLiteral("productsInCategoryTableView"), 0, 1, this);
    productsInCategoryTableView->horizontalHeader()->setVisible(false);
    productsInCategoryTableView->horizontalHeader()->setStretchLastSection(true);
    productsInCategoryTableView->verticalHeader()->setVisible(false);
    productsInCategoryTableView->verticalHeader()->setDefaultSectionSize(40);

    addCategoryButton = makeNamed<QPushButton>(QStringLiteral("addCategoryButton"), localized("Save"), this);
    addCategoryButton->setDefault(true);
    deleteCategoryButton = makeNamed<QPushButton>(QStringLiteral("deleteCategoryButton"), localized("Delete"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(deleteCategoryButton);
    buttons->addStretch();
    buttons->addWidget(addCategoryButton);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(new QLabel(localized("Products in this category:"), this));
    outer->addWidget(productsInCategoryTableView);
    outer->addLayout(buttons);
    resize(420, 480);
    windowDidLoad();
}

void AddCategoryWindowController::windowDidLoad()
{
    connect(addCategoryButton, &QPushButton::clicked, this, [this] { saveCategory(); });
    connect(deleteCategoryButton, &QPushButton::clicked, this, [this] { deleteCategory(); });
    // A new category has nothing to delete yet; deleteCategory() checks for the same case itself.
    if (!selectedCategory)
        deleteCategoryButton->hide();
    SQLController store;
    if (selectedCategory) {
        categoryNameTextField->setText(selectedCategory->Product_Category_Name);
        categoryCodeTextField->setText(selectedCategory->Product_Category_Code);
        categoryDescriptionTextView->setPlainText(selectedCategory->Product_Category_Description);
        // A failed query counts as an empty list here, and the boxes then start unchecked.
        productArrayAlreadyAssociatedToCategory =
            store.queryProductsAssociatedToCategory(*selectedCategory).value_or(QList<ShopProduct>());
    }
    productArray = store.queryProducts().value_or(QList<ShopProduct>());
    productsInCategoryTableView->setRowCount(int(productArray.size()));
    for (int i = 0; i < productArray.size(); ++i) {
        // A check box takes a single & as the mark of a keyboard shortcut and swallows it.
        // Doubling keeps it visible: "Salt & Pepper" is passed as "Salt && Pepper" and reads as
        // typed.
        auto *box = new QCheckBox(QString(productArray[i].Product_Name).replace(u'&', QStringLiteral("&&")), productsInCategoryTableView);
        box->setObjectName(QStringLiteral("productCheck%1").arg(i));
        const bool marked = shouldMarkProduct(productArray[i]);
        box->setChecked(marked);
        // Remembers how the box started, so that saveCategory() can tell a change made by the user
        // from a link that was already there.
        box->setProperty("initialState", marked);
        // Appended in the order of productArray: index i means the same product in both lists and
        // the same table row. Sorting or filtering one of them alone would link the wrong
        // products.
        productCheckmarkArray << box;
        productsInCategoryTableView->setCellWidget(i, 0, box);
    }
}

// Compares by Product_ID, so two products with the same name stay distinct. For a new category the
// associated list is empty and the answer is false.
bool AddCategoryWindowController::shouldMarkProduct(const ShopProduct &product) const
{
    for (const ShopProduct &p : productArrayAlreadyAssociatedToCategory)
        if (p.Product_ID == product.Product_ID)
            return true;
    return false;
}

// Collects the texts and the changed links and hands them to the store in a single call. False
// means nothing was announced and the window is still open for another try.
bool AddCategoryWindowController::saveCategory()
{
    ShopCategory c;
    c.Product_Category_Name = categoryNameTextField->text();
    c.Product_Category_Description = categoryDescriptionTextView->toPlainText();
    c.Product_Category_Code = categoryCodeTextField->text();
    c.Product_Category_Weight = 100;
    QList<int> add, remove;
    // Unchanged boxes go into neither list. If A and B started checked and the user unchecks A and
    // checks C, `remove` holds A, `add` holds C, and B is not mentioned.
    for (int i = 0; i < productCheckmarkArray.size() && i < productArray.size(); ++i) {
        const bool was = productCheckmarkArray[i]->property("initialState").toBool();
        const bool now = productCheckmarkArray[i]->isChecked();
        if (now && !was)
            add << productArray[i].Product_ID;
        else if (!now && was)
            remove << productArray[i].Product_ID;
    }
    // An existing category keeps its ID so that the save reaches that record; for a new one the ID
    // stays at its default, and the second argument of the save call says that it is new.
    if (selectedCategory)
        c.Product_Category_ID = selectedCategory->Product_Category_ID;
    SQLController store;
    if (!store.saveCategoryWithLinks(c, !selectedCategory, add, remove)) {
        Alert::run(localized("The category could not be saved"), store.lastError());
        return false;
    }
    // Posted after the store has accepted the change, so a listing that reloads on it reads the
    // new state, and before close(), while the sender is still alive.
    NotificationCenter::defaultCenter().post(QStringLiteral("updateCategoryListing"), this);
    close();
    return true;
}

// Returns false without an alert when the window is adding a category, and with one when the store
// refuses. The listing is told to refresh only after the deletion succeeded.
bool AddCategoryWindowController::deleteCategory()
{
    if (!selectedCategory)
        return false;
    SQLController store;
    if (!store.deleteCategory(*selectedCategory)) {
        Alert::run(localized("The category could not be deleted"), store.lastError());
        return false;
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("updateCategoryListing"), this);
    close();
    return true;
}
