#pragma once
// The shop profile: name, texts, contacts, payment address, coupon,
// featured pictures and the page templates the shop is published from.
#include "shop/ShopRecords.h"

#include <QList>
#include <QWidget>

class ImageWell;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class AboutShopWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit AboutShopWindowController(QWidget *parent = nullptr);

    Shop shop;
    QLineEdit *shopNameTextField = nullptr;
    QLineEdit *shopTagLineTextField = nullptr;
    QLineEdit *paypalEmailTextField = nullptr;
    QLineEdit *supportEmailTextField = nullptr;
    QLineEdit *supportPhoneTextField = nullptr;
    QLineEdit *twitterTextField = nullptr;
    QLineEdit *facebookPageTextField = nullptr;
    QLineEdit *youTubeChannelTextField = nullptr;
    QLineEdit *couponCodeTextField = nullptr;
    QLineEdit *couponPercentageTextField = nullptr;
    QPlainTextEdit *shopDescriptionTextView = nullptr;
    QPlainTextEdit *shopRefundTextView = nullptr;
    QPlainTextEdit *shopShippingTextView = nullptr;
    QPlainTextEdit *googleAnalyticsTrackingCodeTextView = nullptr;
    QList<ImageWell *> featuredImages; // featuredImage1 .. featuredImage4
    QPushButton *selectShopHomePageTemplateButton = nullptr;
    QPushButton *selectProductTemplateButton = nullptr;
    QPushButton *selectCategoryTemplateButton = nullptr;
    QPushButton *saveShopProfileButton = nullptr;

    void refreshTemplateButtons();
    // "homePage", "productPage" or "categoryPage"; false when nothing was chosen or it was refused.
    bool selectNewTemplate(const QString &kind);
    // True when the profile was stored (the window then closes).
    bool saveShopSettings();

private:
    void windowDidLoad();
};
