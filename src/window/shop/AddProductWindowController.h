#pragma once
// The product editor: one product's texts, photos and categories.
#include "shop/ShopRecords.h"

#include <QList>
#include <QWidget>
#include <optional>

class ImageWell;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class AddProductWindowController : public QWidget
{
    Q_OBJECT
public:
    // No product: a new one.
    explicit AddProductWindowController(const std::optional<ShopProduct> &selectedProduct = std::nullopt,
                                        QWidget *parent = nullptr);

    QLineEdit *productNameTextField = nullptr;
    QLineEdit *productCodeTextField = nullptr;
    QLineEdit *productPriceField = nullptr;
    QLineEdit *productDiscountPriceField = nullptr;
    QLineEdit *productShortDescriptionField = nullptr;
    QPlainTextEdit *productDescriptionTextView = nullptr;
    QComboBox *numberOfPhotosPopupButton = nullptr;
    QList<ImageWell *> imageViews; // imageView1 .. imageView8
    QTableWidget *categoryTableView = nullptr;
    QPushButton *choosePhotoButton = nullptr;
    QPushButton *saveProductButton = nullptr;
    QPushButton *deleteProductButton = nullptr;

    std::optional<ShopProduct> selectedProduct;
    QList<ShopCategory> categoryArray;
    QList<ShopCategory> categoryArrayAlreadyAssociatedToProduct;
    QList<QCheckBox *> categoryCheckmarkArray;

    static constexpr int kWells = 8;

    void updateNumberOfPhotos();
    // The file chooser for the next free well.
    void choosePhoto();
    bool shouldMarkCategory(const ShopCategory &category) const;
    void validatePriceField();
    // True when the product was stored (the window then closes).
    bool saveProduct();
    bool deleteProduct();

private:
    void windowDidLoad();
};
