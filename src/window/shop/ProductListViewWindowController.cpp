/*
 * Shows the shop's products in a searchable list, opens an editor for the selected one and imports
 * products from a file. The query result is held in productArray; filterSearchString derives
 * searchArray and the visible rows from it, and updateProduct takes the record at the selected row
 * of searchArray. Importing writes to the database first and then reloads, so the list is rebuilt
 * from what was stored. A reload also follows the Refresh button and the updateProductListing
 * notification.
 */
#include "window/shop/ProductListViewWindowController.h"
#include "platform/FontActivation.h"

#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/ImportFile.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "shop/SQLController.h"
#include "shop/ShopImport.h"
#include "shop/ShopPages.h"
#include "shop/ShopSearch.h"
#include "widgets/BackgroundFileRead.h"
#include "widgets/NamedWidget.h"
#include "window/shop/AddProductWindowController.h"
#include "window/shop/ShopListing.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ProductListViewWindowController::ProductListViewWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ProductListViewWindowController"));
    // Closing destroys the window, so a pointer kept to it elsewhere must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized("Products"));
    searchField = makeNamed<QLineEdit>(QStringLiteral("searchField"), this);
    searchField->setPlaceholderText(localized("Search"));
    searchField->setClearButtonEnabled(true);
    productListingView = shoplisting::makeListingView(QStringLiteral("productListingView"), this);
    auto button = [&](QPushButton *&b, const char *outlet, const char *title) {
        b = makeNamed<QPushButton>(QLatin1String(outlet), localized(title), this);
    };
    button(addProductButton, "addProductButton", "Add");
    button(updateProductButton, "updateProductButton", "Edit");
    button(refreshListingButton, "refreshListingButton", "Refresh");
    button(importProductButton, "importProductButton", "Import...");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addProductButton, updateProductButton, refreshListingButton, importProductButton})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(searchField);
    outer->addWidget(productListingView);
    outer->addLayout(buttons);
    resize(380, 460);

    // The add button goes to the application, which opens an empty editor.
    connect(addProductButton, &QPushButton::clicked, this, [this] { Q_EMIT actionRequested(QStringLiteral("showAddProduct:")); });
    connect(refreshListingButton, &QPushButton::clicked, this, [this] { reloadFromDatabase(); });
    connect(updateProductButton, &QPushButton::clicked, this, [this] { updateProduct(); });
    connect(importProductButton, &QPushButton::clicked, this, [this] { importProducts(); });
    connect(productListingView, &QTableWidget::cellDoubleClicked, this, [this] { updateProduct(); });
    // Typing filters the records already in memory; no query runs until the next reload.
    connect(searchField, &QLineEdit::textChanged, this, [this](const QString &t) { filterSearchString(t); });
    reloadFromDatabase();
    // A reload writes into productListingView, so the window registers only after its widgets have
    // been made.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("updateProductListing"), this,
                                                    &ProductListViewWindowController::reloadFromDatabase);
}

void ProductListViewWindowController::reloadFromDatabase()
{
    SQLController store;
    // The whole array is replaced, and a query that yields no value leaves it empty.
    productArray = store.queryProducts().value_or(QList<ShopProduct>());
    filterSearchString(QString());
}

void ProductListViewWindowController::filterSearchString(const QString &text)
{
    searchArray.clear();
    // Matches keep the order of productArray. If a search leaves only the third of three products,
    // it stands in row 0, which is index 0 of searchArray but index 2 of productArray.
    for (const ShopProduct &p : productArray)
        if (ShopSearch::matches(QStringLiteral("%1 %2").arg(p.Product_Name, p.Product_Code), text))
            searchArray << p;
    QStringList names;
    for (const ShopProduct &shown : searchArray)
        names << shown.Product_Name;
    shoplisting::showNames(productListingView, names);
}

AddProductWindowController *ProductListViewWindowController::updateProduct()
{
    const int row = productListingView->currentRow();
    // Double click and Edit both end here. Edit can be pressed with no row selected, in which case
    // nothing opens and the caller gets null.
    if (row < 0 || row >= searchArray.size() || productListingView->selectedItems().isEmpty())
        return nullptr;
    if (addProductWindowController)
        addProductWindowController->close();
    // The editor is given the record as it was at the last reload; the database is not asked again
    // here.
    addProductWindowController = new AddProductWindowController(searchArray[row]);
    addProductWindowController->show();
    addProductWindowController->raise();
    return addProductWindowController;
}

// The first button imports, the second saves a sample file, and any other answer does nothing.
// Failures are reported per file and do not end the loop over the chosen files.
void ProductListViewWindowController::importProducts()
{
    const int choice = Alert::run(localized("Import Products"),
                                  localized("Multiple products can be batch imported from a text or CSV file.  File needs to "
                                      "follow a specific import format, please see sample import file for correct format."),
                                  {localized("Import"), localized("Show Sample Import File"), localized("Cancel")});
    if (choice == Alert::FirstButton) {
        qCInfo(lcShop) << "import";
        FilePanel::Request r;
        r.mode = FilePanel::OpenFile;
        r.title = localized("Select import file");
        r.prompt = localized("Select");
        // Both spellings of each extension are listed, so the choice does not depend on the panel
        // ignoring case.
        r.extensions = {QStringLiteral("csv"), QStringLiteral("CSV"), QStringLiteral("txt"), QStringLiteral("TXT")};
        const QStringList chosen = FilePanel::run(r);
        for (const QString &path : chosen) {
            if (path.isEmpty())
                continue;
            // Read off the main thread: a huge file or a pipe must not hang the window.
            QByteArray bytes;
            QString error;
            // The size limit comes from ShopImport, so the reader and the importer share one
            // bound. On failure the reason is in error.
            if (!BackgroundFileRead::read(this, localized("Reading %1…").arg(QFileInfo(path).fileName()), path,
                                          ShopImport::kMaxFileBytes, &bytes, &error)) {
                // A read the user cancelled needs no message; other failures are shown with their
                // reason.
                if (error != ImportFile::kCancelled)
                    Alert::run(localized("Import Products"), localized("Nothing was imported.") + u'\n' + error);
                continue;
            }
            SQLController store;
            ShopImport::Result result;
            // A false return means the file as a whole was refused. Single lines that could not be
            // used come back in result.skipped while the rest count as imported.
            if (!ShopImport::importData(bytes, store, &result, &error)) {
                Alert::run(localized("Import Products"), localized("Nothing was imported.") + u'\n' + error);
                continue;
            }
            // A fully imported file gives no message; the reloaded list is the only sign of it.
            if (!result.skipped.isEmpty())
                Alert::run(localized("Import Products"),
                           localized("%1 products imported. These lines were not imported:").arg(result.products.size())
                               + u'\n' + result.skipped.join(u'\n'));
        }
        // One reload serves the whole run. It also happens when no file was chosen or each one
        // failed.
        reloadFromDatabase();
    } else if (choice == Alert::SecondButton) {
        qCInfo(lcShop) << "show sample csv format";
        QFile sample(Bundle::resourcePath() + QStringLiteral("/sampleProductFile.txt"));
        // The sample is read before the save panel opens, so the bytes no longer depend on the
        // resource file.
        const QByteArray bytes = sample.open(QIODevice::ReadOnly) ? sample.readAll() : QByteArray();
        QString path = FilePanel::saveFile(localized("Save"), QString(), QStringLiteral("sampleProductFile"),
                                           {QStringLiteral("txt"), QStringLiteral("TXT"), QStringLiteral("csv"),
                                            QStringLiteral("CSV")});
        // An empty path means no destination was chosen, so nothing is written.
        if (path.isEmpty())
            return;
        // Only a name without a suffix is extended: "products" becomes "products.txt", while
        // "products.csv" stays as it is.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".txt");
        if (!ShopPages::writeUtf8(path, QString::fromUtf8(bytes)))
            Alert::run(localized("The sample file could not be written"), path);
    }
}
