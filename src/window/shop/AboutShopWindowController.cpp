/*
 * Lets the user edit the shop's profile and stores it in two places: texts and template paths go
 * to the database, featured pictures to PNG files in the profile folder. The constructor builds
 * the widgets and ends with windowDidLoad(), which reads both places and connects the buttons.
 * Text edits live in the widgets until they are saved, while a chosen template is recorded
 * straight away in the member `shop`. saveShopSettings() gathers from both, writes the database
 * before the pictures, and closes the window when the profile was stored.
 */
#include "window/shop/AboutShopWindowController.h"

#include "edition/DataCentre.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "shop/SQLController.h"
#include "shop/ShopFolder.h"
#include "shop/ShopPages.h"
#include "widgets/ImageWell.h"
#include "widgets/NamedWidget.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

// Creates the widgets first and calls windowDidLoad() as the last step, because that method uses
// the text fields, picture wells and buttons without checking their pointers.
AboutShopWindowController::AboutShopWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("AboutShopWindowController"));
    // The window deletes itself once closed, so it has to be created with new, and a caller must
    // not keep its pointer beyond the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized("Shop Profile"));
    auto *form = new QFormLayout;
    // Takes the member pointer by reference so that one call creates the field, stores it in the
    // member and adds its row. The rows appear in the order of the calls below, which mix
    // single-line and multi-line fields.
    auto line = [&](QLineEdit *&field, const char *outlet, const char *label) {
        field = new QLineEdit(this);
        field->setObjectName(QLatin1String(outlet));
        field->setMinimumWidth(260);
        form->addRow(localized(label), field);
    };
    auto text = [&](QPlainTextEdit *&view, const char *outlet, const char *label) {
        view = new QPlainTextEdit(this);
        view->setObjectName(QLatin1String(outlet));
        view->setFixedHeight(56);
        view->setMinimumWidth(260);
        form->addRow(localized(label), view);
    };
    line(shopNameTextField, "shopNameTextField", "Shop name:");
    line(shopTagLineTextField, "shopTagLineTextField", "Tag line:");
    text(shopDescriptionTextView, "shopDescriptionTextView", "Description:");
    text(shopRefundTextView, "shopRefundTextView", "Refund policy:");
    text(shopShippingTextView, "shopShippingTextView", "Shipping:");
    line(paypalEmailTextField, "paypalEmailTextField", "PayPal e-mail:");
    line(supportEmailTextField, "supportEmailTextField", "Support e-mail:");
    line(supportPhoneTextField, "supportPhoneTextField", "Support phone:");
    line(twitterTextField, "twitterTextField", "Twitter:");
    line(facebookPageTextField, "facebookPageTextField", "Facebook page:");
    line(youTubeChannelTextField, "youTubeChannelTextField", "YouTube channel:");
    text(googleAnalyticsTrackingCodeTextView, "googleAnalyticsTrackingCodeTextView", "Tracking code:");
    line(couponCodeTextField, "couponCodeTextField", "Coupon code:");
    line(couponPercentageTextField, "couponPercentageTextField", "Coupon percentage:");

    auto *featured = new QGroupBox(localized("Featured pictures"), this);
    auto *wells = new QHBoxLayout(featured);
    // Object names count from 1 and the list from 0: featuredImages[0] is featuredImage1 and is
    // paired with the file featured1.PNG on loading and saving.
    for (int i = 0; i < 4; ++i) {
        auto *well = new ImageWell(featured);
        well->setObjectName(QStringLiteral("featuredImage%1").arg(i + 1));
        wells->addWidget(well);
        featuredImages << well;
    }
    auto *templates = new QGroupBox(localized("Page templates"), this);
    auto *tgrid = new QGridLayout(templates);
    // Puts a title in row 0 and its button beneath it in row 1 of the given column. The button's
    // size is fixed so that the layout stays still when refreshTemplateButtons() swaps the text
    // for a preview; the 140 by 100 icon leaves a margin of 5 on each side within 150 by 110.
    auto templateButton = [&](QPushButton *&b, const char *outlet, const char *title, int column) {
        b = new QPushButton(templates);
        b->setObjectName(QLatin1String(outlet));
        b->setFixedSize(150, 110);
        b->setIconSize(QSize(140, 100));
        b->setText(localized("Choose..."));
        tgrid->addWidget(new QLabel(localized(title), templates), 0, column, Qt::AlignHCenter);
        tgrid->addWidget(b, 1, column);
    };
    templateButton(selectShopHomePageTemplateButton, "selectShopHomePageTemplateButton", "Home page", 0);
    templateButton(selectProductTemplateButton, "selectProductTemplateButton", "Product page", 1);
    templateButton(selectCategoryTemplateButton, "selectCategoryTemplateButton", "Category page", 2);
    saveShopProfileButton = makeNamed<QPushButton>(QStringLiteral("saveShopProfileButton"), localized("Save"), this);
    saveShopProfileButton->setDefault(true);

    auto *right = new QVBoxLayout;
    right->addWidget(featured);
    right->addWidget(templates);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveShopProfileButton);
    right->addLayout(buttons);
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(form, 1);
    outer->addLayout(right);
    windowDidLoad();
}

// Fills the window from the stored profile. When the query yields nothing, a default Shop takes
// its place, so the window still opens and can be used to enter a first profile.
void AboutShopWindowController::windowDidLoad()
{
    SQLController store;
    shop = store.queryShopProfile().value_or(Shop());
    shopNameTextField->setText(shop.shop_Name);
    shopTagLineTextField->setText(shop.shop_Tagline);
    shopDescriptionTextView->setPlainText(shop.shop_Description);
    shopRefundTextView->setPlainText(shop.shop_Refund);
    paypalEmailTextField->setText(shop.shop_Paypal_Email);
    supportEmailTextField->setText(shop.shop_Contact_Email);
    supportPhoneTextField->setText(shop.shop_Contact_Phone);
    twitterTextField->setText(shop.shop_Twitter);
    googleAnalyticsTrackingCodeTextView->setPlainText(shop.shop_Tracking_Code);
    youTubeChannelTextField->setText(shop.shop_YouTube);
    facebookPageTextField->setText(shop.shop_Facebook);
    shopShippingTextView->setPlainText(shop.shop_Shipping);
    couponCodeTextField->setText(shop.shop_Coupon_Code);
    couponPercentageTextField->setText(shop.shop_Coupon_Percentage);
    const QString profile = ShopFolder::profileFolder();
    // The number in the file name ties a picture to its well. A number without a file leaves that
    // well empty, so gaps between the pictures survive a reload.
    for (int i = 0; i < 4; ++i) {
        const QString file = QStringLiteral("%1/featured%2.PNG").arg(profile, QString::number(i + 1));
        if (QFile::exists(file))
            featuredImages[i]->setImage(QImageReader(file).read());
    }
    // The lambdas drop the bool results, which serve direct callers; the user learns of a failure
    // through the alerts inside the methods.
    connect(saveShopProfileButton, &QPushButton::clicked, this, [this] { saveShopSettings(); });
    connect(selectShopHomePageTemplateButton, &QPushButton::clicked, this, [this] { selectNewTemplate(QStringLiteral("homePage")); });
    connect(selectProductTemplateButton, &QPushButton::clicked, this, [this] { selectNewTemplate(QStringLiteral("productPage")); });
    connect(selectCategoryTemplateButton, &QPushButton::clicked, this, [this] { selectNewTemplate(QStringLiteral("categoryPage")); });
    // Has to come after `shop` is loaded, since the previews are read from the paths it holds.
    refreshTemplateButtons();
}

// Brings the three template buttons in line with the image paths in `shop`. It runs after loading
// and after each accepted choice, and can be called again at no risk of piling up state because it
// sets both icon and text in either case.
void AboutShopWindowController::refreshTemplateButtons()
{
    // Pairs each button with the address of its path in `shop`, so one loop serves the three page
    // kinds without copying the strings.
    const struct { QPushButton *button; const QString *path; } rows[] = {
        {selectShopHomePageTemplateButton, &shop.homePageTemplateImageFilePath},
        {selectProductTemplateButton, &shop.productPageTemplateImageFilePath},
        {selectCategoryTemplateButton, &shop.categoryPageTemplateImageFilePath},
    };
    for (const auto &r : rows) {
        // An empty path and a picture that can't be read both end as a null image, and the button
        // then offers "Choose..." again instead of staying blank.
        const QImage image = r.path->isEmpty() ? QImage() : QImageReader(*r.path).read();
        if (image.isNull()) {
            r.button->setIcon(QIcon());
            r.button->setText(localized("Choose..."));
        } else {
            r.button->setIcon(QIcon(QPixmap::fromImage(image)));
            // The text is removed so that the preview has the button to itself.
            r.button->setText(QString());
        }
        r.button->update();
    }
}

// Asks for a template file, unpacks it into the shop's templates folder and records the resulting
// page and preview paths. A cancelled panel returns false silently, while a template that can't be
// used shows the reason first; in both cases `shop` keeps its earlier paths. A successful choice
// is held in memory and reaches the database with saveShopSettings(), so closing the window
// without saving drops it from the profile.
bool AboutShopWindowController::selectNewTemplate(const QString &kind)
{
    FilePanel::Request r;
    r.mode = FilePanel::OpenFile;
    r.title = localized("Select");
    r.prompt = localized("Select");
    r.extensions = {QStringLiteral("vizoviro"), QStringLiteral("qmt")};
    // The shop's own page templates come with the program.
    r.directory = Bundle::resourcePath() + QStringLiteral("/thrisk_templates/templates");
    const QStringList chosen = FilePanel::run(r);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    QString html, error;
    // The returned preview path doubles as the sign of success: empty means the template was
    // refused and `error` is what the alert shows. The page's own path comes back through `html`.
    const QString preview = ShopPages::unpackTemplate(chosen.first(), ShopFolder::templatesFolder(), &html, &error);
    if (preview.isEmpty()) {
        Alert::run(localized("The template could not be used"), error);
        return false;
    }
    // Preview and page path are set as a pair so that the button shows the template that will be
    // saved. A kind other than the first two lands in the category branch, so a new kind needs a
    // branch of its own before it.
    if (kind == QLatin1String("homePage")) {
        shop.homePageTemplateImageFilePath = preview;
        shop.homePageTemplateFilePath = html;
    } else if (kind == QLatin1String("productPage")) {
        shop.productPageTemplateImageFilePath = preview;
        shop.productPageTemplateFilePath = html;
    } else {
        shop.categoryPageTemplateImageFilePath = preview;
        shop.categoryPageTemplateFilePath = html;
    }
    refreshTemplateButtons();
    return true;
}

// Stores the profile and then the featured pictures. If the database refuses, the user sees its
// error, false is returned and the window stays open with the entries intact.
bool AboutShopWindowController::saveShopSettings()
{
    // Pairs of storage name and value. The names are not simply those of the Shop members: the
    // coupon is read from shop_Coupon_Code but stored as Shop_Coupon1_Code. The last six values
    // come from `shop`, because templates have no text field to read them from. A new profile
    // field needs an entry here as well as a line in windowDidLoad().
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("Shop_Name"), shopNameTextField->text()},
        {QStringLiteral("Shop_Tagline"), shopTagLineTextField->text()},
        {QStringLiteral("Shop_Description"), shopDescriptionTextView->toPlainText()},
        {QStringLiteral("Shop_Refund"), shopRefundTextView->toPlainText()},
        {QStringLiteral("Shop_Paypal_Email"), paypalEmailTextField->text()},
        {QStringLiteral("Shop_Contact_Email"), supportEmailTextField->text()},
        {QStringLiteral("Shop_Contact_Phone"), supportPhoneTextField->text()},
        {QStringLiteral("Shop_Twitter"), twitterTextField->text()},
        {QStringLiteral("Shop_Tracking_Code"), googleAnalyticsTrackingCodeTextView->toPlainText()},
        {QStringLiteral("Shop_YouTube"), youTubeChannelTextField->text()},
        {QStringLiteral("Shop_Facebook"), facebookPageTextField->text()},
        {QStringLiteral("Shop_Shipping"), shopShippingTextView->toPlainText()},
        {QStringLiteral("Shop_Coupon1_Code"), couponCodeTextField->text()},
        {QStringLiteral("Shop_Coupon1_Percentage"), couponPercentageTextField->text()},
        {QStringLiteral("homePageTemplateFilePath"), shop.homePageTemplateFilePath},
        {QStringLiteral("homePageTemplateImageFilePath"), shop.homePageTemplateImageFilePath},
        {QStringLiteral("productPageTemplateFilePath"), shop.productPageTemplateFilePath},
        {QStringLiteral("productPageTemplateImageFilePath"), shop.productPageTemplateImageFilePath},
        {QStringLiteral("categoryPageTemplateFilePath"), shop.categoryPageTemplateFilePath},
        {QStringLiteral("categoryPageTemplateImageFilePath"), shop.categoryPageTemplateImageFilePath},
    };
    // The database goes first so that a refusal returns before the picture folder is touched.
    SQLController store;
    if (!store.updateShopProfile(values)) {
        Alert::run(localized("The shop profile could not be saved"), store.lastError());
        return false;
    }
    // The filled wells are written, then every other file of the folder goes.
    const QString profile = ShopFolder::profileFolder();
    // mkpath() also succeeds when the folder is already there, so the first save and later ones
    // take the same path.
    QDir().mkpath(profile);
    QStringList kept;
    // The well's position decides the file name. With wells 1 and 3 filled, featured1.PNG and
    // featured3.PNG are written, and a featured2.PNG from an earlier save is removed by the loop
    // below; that is how clearing a well takes its picture away.
    for (int i = 0; i < 4; ++i) {
        if (!featuredImages[i]->hasImage())
            continue;
        const QString name = QStringLiteral("featured%1.PNG").arg(i + 1);
        QSaveFile out(profile + u'/' + name);
        if (out.open(QIODevice::WriteOnly) && out.write(DataCentre::PNGRepresentationOfImage(featuredImages[i]->image())) >= 0
            && out.commit())
            kept << name;
    }
    // The listing is complete before the first removal, so deleting doesn't disturb the loop.
    // Hidden files are included and subfolders are not. This folder therefore can't hold other
    // files of lasting use.
    for (const QString &name : QDir(profile).entryList(QDir::Files | QDir::Hidden))
        if (!kept.contains(name))
            QFile::remove(profile + u'/' + name);
    // The deletion that follows a close is deferred to the event loop, so returning from this
    // method afterwards is still valid.
    close();
    return true;
}
