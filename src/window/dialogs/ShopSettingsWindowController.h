#pragma once
// The shop window: six buttons from which the shop's windows open and the
// shop is published.
#include "shop/ShopRecords.h"

#include <QMainWindow>

class QPushButton;

class ShopSettingsWindowController : public QMainWindow
{
    Q_OBJECT
public:
    explicit ShopSettingsWindowController(QWidget *parent = nullptr);

    QPushButton *showProfileButton = nullptr;
    QPushButton *productsButton = nullptr;
    QPushButton *categoriesButton = nullptr;
    QPushButton *addProductButton = nullptr;
    QPushButton *addCategoryButton = nullptr;
    QPushButton *publishShopButton = nullptr;
    Shop shop;

    // Writes the pages and opens the home page; answers its path (empty
    // when nothing could be published).
    QString publishShop();
    // The page last published, for whoever wants to look at it.
    QString lastHomePage() const { return m_lastHome; }

Q_SIGNALS:
    // A button whose command the application answers ("showShopProfile:" ...).
    void actionRequested(const QString &selector);

private:
    QString m_lastHome;
};
