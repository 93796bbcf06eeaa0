// The shop edition's windows: the shop window and the five windows its
// buttons open, and "Preview Shop".
#include "app/SKTAppDelegate.h"

#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "shop/ShopFolder.h"
#include "shop/ShopPages.h"
#include "window/shop/AboutShopWindowController.h"
#include "window/shop/AddCategoryWindowController.h"
#include "window/shop/AddProductWindowController.h"
#include "window/shop/CategoryListWindowController.h"
#include "window/shop/ProductListViewWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"

namespace {

// Each opening is a fresh window in place of the one held before.
template<typename W>
W *replaceWindow(QPointer<W> &held, W *made)
{
    // A QPointer turns null when its widget is destroyed, so this is skipped on the first opening
    // and after the old window is gone. The clear drops the reference even if the closed widget
    // still exists.
    if (held) {
        held->close();
        held.clear();
    }
    held = made;
    made->setObjectName(QString::fromLatin1(W::staticMetaObject.className()));
    made->show();
    made->raise();
    made->activateWindow();
    return made;
}

} // namespace

void SKTAppDelegate::openShopSettingsWindow()
{
    // The old window is hidden and deleted from the event loop, not on the spot, because this can
    // run inside performAction, called by that window's own signal. The pointer is cleared by hand
    // since the object outlives this call.
    if (m_shopSettings) {
        m_shopSettings->hide();
        m_shopSettings->deleteLater();
        m_shopSettings.clear();
    }
    auto *w = new ShopSettingsWindowController;
    // Closing destroys the window, which sets m_shopSettings back to null, so code that uses it
    // has to test it first.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setAttribute(Qt::WA_QuitOnClose, true);
    connect(w, &ShopSettingsWindowController::actionRequested, this,
            [this](const QString &selector) { performAction(selector); });
    m_shopSettings = w;
    w->show();
    w->raise();
    w->activateWindow();
}

AboutShopWindowController *SKTAppDelegate::showShopProfile()
{
    // The new window is built as an argument, before replaceWindow closes the old one, so for a
    // moment both exist.
    return replaceWindow(m_aboutShop, new AboutShopWindowController);
}

ProductListViewWindowController *SKTAppDelegate::showProductListings()
{
    auto *w = new ProductListViewWindowController;
    // Each call makes a new window, so the signal is connected once per window and an action runs
    // once.
    connect(w, &ProductListViewWindowController::actionRequested, this,
            [this](const QString &selector) { performAction(selector); });
    return replaceWindow(m_productList, w);
}

AddProductWindowController *SKTAppDelegate::showAddProduct()
{
    return replaceWindow(m_addProduct, new AddProductWindowController);
}

CategoryListWindowController *SKTAppDelegate::showCategoryListings()
{
    auto *w = new CategoryListWindowController;
    connect(w, &CategoryListWindowController::actionRequested, this,
            [this](const QString &selector) { performAction(selector); });
    return replaceWindow(m_categoryList, w);
}

AddCategoryWindowController *SKTAppDelegate::showAddCategory()
{
    return replaceWindow(m_addCategory, new AddCategoryWindowController);
}

bool SKTAppDelegate::previewShop()
{
    // The pages, photos and lookup file are written as a publish writes
    // them, and the home page shows in the preview window.
    if (!m_shopSettings)
        openShopSettingsWindow();
    // The preview runs first, so lastHomePage is read after it. When it returns false, a home page
    // path that is not empty still counts as shown.
    const bool shown = m_shopSettings->previewShop() || !m_shopSettings->lastHomePage().isEmpty();
    qCInfo(lcShop) << "shop preview:" << m_shopSettings->lastHomePage() << "lookup file:" << ShopFolder::phpFilePath();
    return shown;
}

// Null before the first opening and once the window is destroyed; asking does not open one.
ShopSettingsWindowController *SKTAppDelegate::shopSettingsWindowController() const
{
    return m_shopSettings;
}

AboutShopWindowController *SKTAppDelegate::aboutShopWindowController() const
{
    return m_aboutShop;
}

ProductListViewWindowController *SKTAppDelegate::productListViewWindowController() const
{
    return m_productList;
}

AddProductWindowController *SKTAppDelegate::addProductWindowController() const
{
    return m_addProduct;
}

CategoryListWindowController *SKTAppDelegate::categoryListWindowController() const
{
    return m_categoryList;
}

// A pointer kept from here goes stale at the next showAddCategory, which puts another window in
// its place.
AddCategoryWindowController *SKTAppDelegate::addCategoryWindowController() const
{
    return m_addCategory;
}
