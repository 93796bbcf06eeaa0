/*
 * Edits one product with its price, photos and categories, or creates a new one when none was
 * passed in. windowDidLoad() fills the widgets from the database and the product's photo folder;
 * after that the pictures live in the wells and the category choices in the check boxes until
 * saving. saveProduct() runs its checks on code and prices first, then writes the database, then
 * the photo files, so a refused entry changes nothing on disk. A successful save or delete posts
 * "updateProductListing" and closes the window.
 */
#include "window/shop/AddProductWindowController.h"

#include "edition/DataCentre.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "shop/SQLController.h"
#include "shop/ShopFolder.h"
#include "shop/ShopPrice.h"
#include "widgets/ImageWell.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <tuple>

namespace {
// Numbers count from 1 while imageViews counts from 0, so photoName(3) gives image3.PNG and
// belongs to imageViews[2]. Loading and saving both go through here, which keeps their names in
// step.
QString photoName(int n)
{
    return QStringLiteral("image%1.PNG").arg(n);
}

// Names the marks a price is read with, the user's first, and shows an
// amount written with it (digits as the price is typed).
QString notAPriceMessage(const QString &typed, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    // Written with the user's own decimal mark: 4,90 where that is a comma, 4.90 where it is a
    // point. In the second case the shorter message is used, as the longer one would name the same
    // mark twice. Passing the texts to arg() together fills the places in one pass, so a "%2"
    // within the typed text is left as it is.
    const QString example = QStringLiteral("4") + point + QStringLiteral("90");
    if (point == QLatin1String("."))
        return localized("\u201c%1\u201d is not a price. Type the amount in digits, with \u201c.\u201d before the cents, "
                         "for example %2.")
            .arg(typed, example);
    return localized("\u201c%1\u201d is not a price. Type the amount in digits, with \u201c%2\u201d or \u201c.\u201d before "
                     "the cents, for example %3.")
        .arg(typed, point, example);
}
} // namespace

// Keeps the product, if there is one, as the sign of edit mode, lays out the widgets and finishes
// with windowDidLoad(), which relies on their being there.
AddProductWindowController::AddProductWindowController(const std::optional<ShopProduct> &product, QWidget *parent)
    : QWidget(parent, Qt::Window), selectedProduct(product)
{
    setObjectName(QStringLiteral("AddProductWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(product ? localized("Edit Product") : localized("Add Product"));
    auto *form = new QFormLayout;
    auto line = [&](QLineEdit *&field, const char *outlet, const char *label) {
        field = new QLineEdit(this);
        field->setObjectName(QLatin1String(outlet));
        form->addRow(localized(label), field);
    };
    line(productNameTextField, "productNameTextField", "Name:");
    line(productCodeTextField, "productCodeTextField", "Code:");
    line(productPriceField, "productPriceField", "Price:");
    line(productDiscountPriceField, "productDiscountPriceField", "Discounted price:");
    line(productShortDescriptionField, "productShortDescriptionField", "Short description:");
    productDescriptionTextView = makeNamed<QPlainTextEdit>(QStringLiteral("productDescriptionTextView"), this);
    productDescriptionTextView->setFixedHeight(90);
    form->addRow(localized("Description:"), productDescriptionTextView);
    numberOfPhotosPopupButton = makeNamed<QComboBox>(QStringLiteral("numberOfPhotosPopupButton"), this);
    // Counts from 0 up to and including kWells, which makes the index of an entry equal to the
    // number it shows. The rest of the class uses currentIndex() directly as the photo count.
    for (int i = 0; i <= kWells; ++i)
        numberOfPhotosPopupButton->addItem(QString::number(i));
    form->addRow(localized("Number of photos:"), numberOfPhotosPopupButton);

    auto *wells = new QGridLayout;
    // Places the wells four to a row: i = 5 goes to row 1, column 1, and is named imageView6.
    for (int i = 0; i < kWells; ++i) {
        auto *well = new ImageWell(this);
        well->setObjectName(QStringLiteral("imageView%1").arg(i + 1));
        wells->addWidget(well, i / 4, i % 4);
        imageViews << well;
    }

    categoryTableView = makeNamed<QTableWidget>(QStringLiteral("categoryTableView"), 0, 1, this);
    categoryTableView->horizontalHeader()->setVisible(false);
    categoryTableView->horizontalHeader()->setStretchLastSection(true);
    categoryTableView->verticalHeader()->setVisible(false);
    categoryTableView->verticalHeader()->setDefaultSectionSize(40);
    categoryTableView->setMinimumWidth(220);

    saveProductButton = makeNamed<QPushButton>(QStringLiteral("saveProductButton"), localized("Save"), this);
    saveProductButton->setDefault(true);
    deleteProductButton = makeNamed<QPushButton>(QStringLiteral("deleteProductButton"), localized("Delete"), this);

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    choosePhotoButton = makeNamed<QPushButton>(QStringLiteral("choosePhotoButton"), localized("Choose Photo..."), this);
    // A click leaves the focus on the well it fills.
    choosePhotoButton->setFocusPolicy(Qt::TabFocus);
    auto *photosRow = new QHBoxLayout;
    photosRow->addWidget(new QLabel(localized("Photos (drop, paste or double-click a well):"), this), 1);
    photosRow->addWidget(choosePhotoButton);
    left->addLayout(photosRow);
    left->addLayout(wells);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(localized("Categories:"), this));
    right->addWidget(categoryTableView);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(deleteProductButton);
    buttons->addStretch();
    buttons->addWidget(saveProductButton);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addLayout(buttons);
    windowDidLoad();
}

// Connects the controls, then loads the product and the categories. The count's signal may fire
// during loading when the index is set below; that is fine because the wells exist by then.
void AddProductWindowController::windowDidLoad()
{
    connect(saveProductButton, &QPushButton::clicked, this, [this] { saveProduct(); });
    connect(deleteProductButton, &QPushButton::clicked, this, [this] { deleteProduct(); });
    connect(numberOfPhotosPopupButton, &QComboBox::currentIndexChanged, this, [this] { updateNumberOfPhotos(); });
    connect(choosePhotoButton, &QPushButton::clicked, this, [this] { choosePhoto(); });
    // editingFinished comes when the field loses the focus or Return is pressed, so the price is
    // not rewritten in the middle of typing. Setting the text from code does not raise it again.
    connect(productPriceField, &QLineEdit::editingFinished, this, [this] { validatePriceField(); });
    if (!selectedProduct)
        deleteProductButton->hide();
    SQLController store;
    store.bringOverDB();
    if (selectedProduct) {
        const ShopProduct &p = *selectedProduct;
        productNameTextField->setText(p.Product_Name);
        productPriceField->setText(p.Product_Price);
        productDiscountPriceField->setText(p.Product_Discounted_Price);
        productShortDescriptionField->setText(p.Product_Description_Short);
        productCodeTextField->setText(p.Product_Code);
        productDescriptionTextView->setPlainText(p.Product_Description);
        // The index must match one of the entries, so a stored count outside the range is pulled
        // in: -1 becomes 0, and a count above kWells becomes kWells.
        numberOfPhotosPopupButton->setCurrentIndex(qBound(0, p.Product_Photo_Count, kWells));
        // Each stored photo goes back into the well it came from.
        const QString folder = ShopFolder::photoFolder(p.Product_Code);
        // Without a folder the path would begin at the root of the disk, so the loop is skipped.
        // It tries the full range of numbers instead of stopping at the stored count; a photo
        // beyond the count waits in a hidden well and appears when the count is raised.
        if (!folder.isEmpty())
            for (int n = 1; n <= kWells; ++n) {
                const QString file = folder + u'/' + photoName(n);
                if (QFile::exists(file)) {
                    QImageReader reader(file);
                    imageViews[n - 1]->setImage(reader.read());
                }
            }
        categoryArrayAlreadyAssociatedToProduct = store.queryCategoriesAssociatedToProduct(p).value_or(QList<ShopCategory>());
    }
    // Needed even though the signal is connected: a new product, or one with no photos, leaves the
    // index at 0, no change is signalled, and the wells would stay visible.
    updateNumberOfPhotos();
    categoryArray = store.queryProductCategories().value_or(QList<ShopCategory>());
    categoryTableView->setRowCount(int(categoryArray.size()));
    for (int i = 0; i < categoryArray.size(); ++i) {
        // A single & would be taken as a shortcut mark and vanish from the label, so it is
        // doubled.
        auto *box = new QCheckBox(QString(categoryArray[i].Product_Category_Name).replace(u'&', QStringLiteral("&&")),
                                  categoryTableView);
        box->setObjectName(QStringLiteral("categoryCheck%1").arg(i));
        const bool marked = shouldMarkCategory(categoryArray[i]);
        box->setChecked(marked);
        // The starting state is kept with the box, and saveProduct() later derives the added and
        // removed links from it. The box is appended in the order of categoryArray, so the same
        // index finds its category.
        box->setProperty("initialState", marked);
        categoryCheckmarkArray << box;
        categoryTableView->setCellWidget(i, 0, box);
    }
}

// Shows the first n wells and hides the others; with n = 3 those are indexes 0 to 2. Hiding does
// not clear a well, so lowering the count and raising it again before saving brings the pictures
// back.
void AddProductWindowController::updateNumberOfPhotos()
{
    const int n = qBound(0, numberOfPhotosPopupButton->currentIndex(), kWells);
    for (int i = 0; i < kWells; ++i)
        imageViews[i]->setVisible(i < n);
}

// Picks a well, lets the user choose a picture for it and raises the photo count if the well was
// beyond it. With three wells shown and the second one empty, index 1 is filled and the count
// stays 3; with all three full, index 3 is filled and the count becomes 4.
void AddProductWindowController::choosePhoto()
{
    // The first empty well shown, else one more well; with all eight full,
    // the one last clicked (a double-click replaces any photo).
    const int n = qBound(0, numberOfPhotosPopupButton->currentIndex(), kWells);
    // -1 stands for "none found yet". The steps below each act only while it is negative, so the
    // first rule that matches wins.
    int target = -1;
    for (int i = 0; i < n && target < 0; ++i)
        if (!imageViews[i]->hasImage())
            target = i;
    if (target < 0 && n < kWells)
        target = n;
    // Reached without a target only when the count is at its maximum and the wells are full. The
    // focus still tells which well was clicked, because the button doesn't take the focus on a
    // click.
    for (int i = 0; i < kWells && target < 0; ++i)
        if (imageViews[i] == focusWidget())
            target = i;
    // With no well focused, the last one is replaced.
    if (target < 0)
        target = kWells - 1;
    ImageWell *well = imageViews[target];
    // A cancelled choice returns before the count is touched, so no empty extra well appears.
    if (!well->choosePicture())
        return;
    // Changing the index runs updateNumberOfPhotos(), which makes the well visible. That has to
    // happen before it is given the focus.
    if (target >= n)
        numberOfPhotosPopupButton->setCurrentIndex(target + 1);
    well->setFocus(Qt::OtherFocusReason);
}

// Matches by ID instead of name, so renamed or equally named categories are told apart. For a new
// product the list is empty and no box starts checked.
bool AddProductWindowController::shouldMarkCategory(const ShopCategory &category) const
{
    for (const ShopCategory &c : categoryArrayAlreadyAssociatedToProduct)
        if (c.Product_Category_ID == category.Product_Category_ID)
            return true;
    return false;
}

void AddProductWindowController::validatePriceField()
{
    // A readable price shows as it will be stored and charged; anything
    // else stays as typed, for the save to refuse.
    const QString amount = ShopPrice::normalized(productPriceField->text());
    if (!amount.isEmpty() && amount != productPriceField->text())
        productPriceField->setText(amount);
}

// Returns false, with an alert and the window still open, when the code, a price or the database
// is the obstacle. A photo that can't be written is handled differently: it is reported, but the
// product counts as saved.
bool AddProductWindowController::saveProduct()
{
    ShopProduct p;
    p.Product_Name = productNameTextField->text();
    p.Product_Price = productPriceField->text();
    p.Product_Description = productDescriptionTextView->toPlainText();
    p.Product_Description_Short = productShortDescriptionField->text();
    // The code is brought into the form that is kept before it is checked, compared with other
    // products, stored and used for the folder, so those steps agree on one spelling.
    p.Product_Code = ShopFolder::keptCode(productCodeTextField->text());
    p.Product_Discounted_Price = productDiscountPriceField->text();
    p.Product_Photo_Count = numberOfPhotosPopupButton->currentIndex();
    // The code names the product's page and photo folder.
    const QString problem = ShopFolder::codeProblem(p.Product_Code);
    if (!problem.isEmpty()) {
        Alert::run(localized("The product could not be saved"), problem);
        return false;
    }
    // A price is kept as the amount the page shows and the buy button charges.
    const QLocale locale;
    // Handles both prices alike except for the last flag: the price is required, the discounted
    // price may be blank. The tuples hold pointers, so assigning through `value` changes p itself.
    // A discounted price of spaces alone is stored as empty.
    for (auto [field, value, optional] : {std::tuple{productPriceField, &p.Product_Price, false},
                                          std::tuple{productDiscountPriceField, &p.Product_Discounted_Price, true}}) {
        if (optional && value->trimmed().isEmpty()) {
            value->clear();
            continue;
        }
        *value = ShopPrice::normalized(*value, locale);
        // `value` has just been overwritten with the empty result, so the message takes the text
        // from the field, where it still stands as typed. The focus then moves there for
        // correction.
        if (value->isEmpty()) {
            Alert::run(localized("The product could not be saved"), notAPriceMessage(field->text(), locale));
            field->setFocus();
            return false;
        }
        // The field shows the amount that will be stored, even if a later check stops the save.
        field->setText(*value);
    }
    // The code names the page and the photo folder: another product's code
    // would overwrite its page and photos.
    SQLController store;
    // Finding the product itself is no clash: saving product 7 under its unchanged code finds
    // holder 7 and goes on. For a new product, whoever holds the code blocks it.
    if (const auto holder = store.productWithCode(p.Product_Code);
        holder && (!selectedProduct || holder->Product_ID != selectedProduct->Product_ID)) {
        Alert::run(localized("The product could not be saved"), SQLController::codeTakenMessage(*holder));
        return false;
    }
    // Collects only what the user changed. A box checked at the start and still checked adds
    // nothing to either list, so its existing link is not requested a second time.
    QList<int> add, remove;
    for (int i = 0; i < categoryCheckmarkArray.size() && i < categoryArray.size(); ++i) {
        const bool was = categoryCheckmarkArray[i]->property("initialState").toBool();
        const bool now = categoryCheckmarkArray[i]->isChecked();
        if (now && !was)
            add << categoryArray[i].Product_Category_ID;
        else if (!now && was)
            remove << categoryArray[i].Product_Category_ID;
    }
    // Keeps the ID of the product being edited so that its record is updated; `!selectedProduct`
    // in the call below tells the store whether to create one instead.
    if (selectedProduct)
        p.Product_ID = selectedProduct->Product_ID;
    if (!store.saveProductWithLinks(p, !selectedProduct, add, remove)) {
        Alert::run(localized("The product could not be saved"), store.lastError());
        return false;
    }
    // Photos: the shown wells are written, then only the photos of emptied
    // or hidden wells go.
    const QString folder = ShopFolder::photoFolder(p.Product_Code);
    QDir().mkpath(folder);
    QStringList failed;
    // The well's position sets the number, and gaps stay. With a count of 3 and the second well
    // empty, image1.PNG and image3.PNG are written, while image2.PNG and the numbers from 4 up are
    // removed if they exist.
    for (int n = 1; n <= kWells; ++n) {
        ImageWell *well = imageViews[n - 1];
        const QString file = folder + u'/' + photoName(n);
        if (n <= p.Product_Photo_Count && well->hasImage()) {
            // QSaveFile writes to a temporary file and replaces the old photo on commit(). If a
            // step fails, the earlier photo remains, and its name goes into the list for the
            // alert.
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(DataCentre::PNGRepresentationOfImage(well->image())) < 0
                || !out.commit())
                failed << photoName(n);
        } else {
            QFile::remove(file);
        }
    }
    // The database already holds the product at this point, so the failed photos are named in one
    // alert and the save carries on to its end.
    if (!failed.isEmpty())
        Alert::run(localized("Photos not saved"), failed.join(u'\n'));
    // Sent once the record and photos have been dealt with, so a listing that reloads on it
    // doesn't read a half-finished save.
    NotificationCenter::defaultCenter().post(QStringLiteral("updateProductListing"), this);
    close();
    return true;
}

// Asks first, then deletes the record, refreshes the listing and closes. False covers three cases:
// there is no stored product, the user declined, or the store refused, and just the last of these
// shows an error.
bool AddProductWindowController::deleteProduct()
{
    if (!selectedProduct)
        return false;
    // Nothing brings a deleted product back: the user says so first, and
    // Return keeps it.
    const QString name = selectedProduct->Product_Name.trimmed().isEmpty() ? selectedProduct->Product_Code
                                                                            : selectedProduct->Product_Name;
    // The 1 picks the second button, Cancel, as the default. An answer other than the first button
    // leaves the product in place.
    if (Alert::run(localized("Delete Product"),
                   localized("Are you sure you want to delete the product \u201c%1\u201d (%2)?\n\nIt cannot be "
                             "undone. Its page leaves your web server the next time you publish the shop, if Publish "
                             "Shop put it there.")
                       .arg(name, selectedProduct->Product_Code),
                   {localized("Delete"), localized("Cancel")}, 1)
        != Alert::FirstButton)
        return false;
    SQLController store;
    if (!store.deleteProduct(*selectedProduct)) {
        Alert::run(localized("The product could not be deleted"), store.lastError());
        return false;
    }
    // Reached only after the store has removed the product, so listeners don't load it again; it
    // precedes close() because the window is the sender.
    NotificationCenter::defaultCenter().post(QStringLiteral("updateProductListing"), this);
    close();
    return true;
}
