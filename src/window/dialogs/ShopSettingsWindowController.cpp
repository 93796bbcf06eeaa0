/*
 * Builds a grid of buttons and turns clicks into work. Five of them emit actionRequested with a
 * command string, which leaves the opening of windows to whoever is connected. The sixth calls
 * publishShop() here, which has ShopPages write the pages, keeps the home page's path, reports
 * messages and opens the page.
 */
#include "window/dialogs/ShopSettingsWindowController.h"

#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "platform/Workspace.h"
#include "shop/ShopPages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString tr_(const char *text)
{
    return StringTables::localized(QString::fromUtf8(text));
}
} // namespace

ShopSettingsWindowController::ShopSettingsWindowController(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ShopSettingsWindowController"));
    setWindowTitle(tr_("Shop"));
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(12);
    auto make = [&](QPushButton *&button, const char *outlet, const char *title, const char *selector, int row,
                    int column) {
        button = new QPushButton(tr_(title), central);
        button->setObjectName(QLatin1String(outlet));
        button->setMinimumSize(180, 48);
        grid->addWidget(button, row, column);
        // A null selector leaves the button unconnected, so its click has to be wired separately,
        // as is done for publishShopButton below.
        if (selector) {
            // Copied into a QString that the click handler captures by value, because the handler
            // outlives this constructor's locals and parameters.
            const QString s = QLatin1String(selector);
            connect(button, &QPushButton::clicked, this, [this, s] { Q_EMIT actionRequested(s); });
        }
    };
    make(showProfileButton, "showProfileButton", "Shop Profile", "showShopProfile:", 0, 0);
    make(productsButton, "productsButton", "Products", "showProductListings:", 0, 1);
    make(categoriesButton, "categoriesButton", "Categories", "showCategoryListings:", 1, 0);
    make(addProductButton, "addProductButton", "Add Product", "showAddProduct:", 1, 1);
    make(addCategoryButton, "addCategoryButton", "Add Category", "showAddCategory:", 2, 0);
    make(publishShopButton, "publishShopButton", "Publish Shop", nullptr, 2, 1);
    connect(publishShopButton, &QPushButton::clicked, this, [this] { publishShop(); });
    setCentralWidget(central);
}

QString ShopSettingsWindowController::publishShop()
{
    const ShopPages::Result r = ShopPages::publishShop();
    // Stored even when empty, so after a run that gives no home page lastHomePage() is empty too,
    // not the path of an earlier run.
    m_lastHome = r.homePagePath;
    // Messages and a home page don't exclude each other: with both, the alert comes first and the
    // page is opened after it.
    if (!r.messages.isEmpty())
        Alert::run(tr_("Publish Shop"), r.messages.join(u'\n'));
    if (!r.homePagePath.isEmpty())
        Workspace::openFile(r.homePagePath);
    return r.homePagePath;
}
