#pragma once
// The application's own commands: the welcome window, the template chooser
// and the theme gallery, creating and opening websites and page documents.
// One instance per run; every document window it opens is its own.
#include "app/AppPreferencesWindowController.h"
#include "app/CustomizeCategoriesWindowController.h"
#include "app/MainMenuTable.h"
#include "app/TemplateLibrary.h"
#include "window/SKTWindowController.h"
#include "app/TemplateChooser.h"
#include "app/WelcomeWindowController.h"
#include "window/page/GridPanel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QFileInfo;
class QAction;
class QMenu;
class QKeyEvent;
class QMenuBar;
class QPushButton;
class QWidget;
class QThread;
class SKTWindowController;
class TemplateIconButton;
class TemplateWindowController;
class WelcomeWindowController;
class ShopSettingsWindowController;
class AboutShopWindowController;
class ProductListViewWindowController;
class AddProductWindowController;
class CategoryListWindowController;
class AddCategoryWindowController;

class SKTAppDelegate : public QObject
{
    Q_OBJECT
public:
    SKTAppDelegate();
    ~SKTAppDelegate() override;
    // The running instance (null before one is made).
    static SKTAppDelegate *shared();
    // The window of the widget that sent the command being performed (a
    // settings window's button); null outside performAction.
    QWidget *commandSenderWindow() const;

    // Sends a command by its action name; false when it is not ours.
    bool performAction(const QString &selector, QWidget *sender = nullptr);
    // Whether the delegate itself answers the command.
    static bool answersAction(const QString &selector);

    // --- Start-up (app/SKTAppDelegate_startup.cpp) ---
    // Edition, menus and their titles: before any window shows.
    // `whileFontsAreRead` runs while Qt reads the font list: it may ask for
    // no font, lay out or draw text.
    // With `welcomeFirst` (the start shows the welcome window), the bundle's
    // fonts are made ready once it has shown.
    void applicationWillFinishLaunching(const std::function<void()> &whileFontsAreRead = {}, bool welcomeFirst = false);
    // Received pages emptied, the welcome window (or the shop settings).
    void applicationDidFinishLaunching(bool openingAtStart = false);
    // Re-shows the welcome window while at most one window is visible.
    void applicationDidBecomeActive();
    // Never an untitled document.
    static bool applicationShouldOpenUntitledFile() { return false; }
    // Autosaving stays off: the flag is cleared at launch and nothing sets it.
    void setAutosaves(bool) {}
    void setAutosavingDelay(double delay);
    bool autosaves() const { return m_autosaves; }
    double autosavingDelay() const { return m_autosavingDelay; }
    // Opens what a launcher or a second instance handed over: a page
    // document, a site folder, or an address. False when nothing opened.
    bool openHandedOver(const QString &argument);
    // Opens everything one start named, each as the file system's bytes
    // and each page in its own window. Those that cannot be opened are
    // told of once the others are open, each in an alert of its own;
    // `opened` hears each outcome as soon as it is known.
    void openHandedOverAll(const QList<QByteArray> &arguments,
                           const std::function<void(const QByteArray &, bool)> &opened = {});
    // A record file of a record edition, opened in its records folder.
    bool openRecordInItsSite(const QFileInfo &info);
    // The shop edition's settings window, which its subsystem provides.
    void setShopSettingsLauncher(std::function<void()> launcher);
    void launchShopSettings();
    int shopSettingsLaunches() const { return m_shopLaunches; }
    // --- Shop windows (app/SKTAppDelegate_shop.cpp) ---
    ShopSettingsWindowController *shopSettingsWindowController() const;
    AboutShopWindowController *showShopProfile();
    ProductListViewWindowController *showProductListings();
    AddProductWindowController *showAddProduct();
    CategoryListWindowController *showCategoryListings();
    AddCategoryWindowController *showAddCategory();
    // Writes the PHP product lookup file into the shop folder.
    bool previewShop();
    AboutShopWindowController *aboutShopWindowController() const;
    ProductListViewWindowController *productListViewWindowController() const;
    AddProductWindowController *addProductWindowController() const;
    CategoryListWindowController *categoryListWindowController() const;
    AddCategoryWindowController *addCategoryWindowController() const;
    void dismissWelcomeWindow();
    // Visible windows of the application, panels included.
    static int visibleWindowCount();
    // Brings back every window Hide (or the user) minimized.
    static void showHiddenWindows();

    // --- Main menu (app/SKTAppDelegate_menus.cpp) ---
    void runAppSpecificMenuSetups();
    void prepareToLocalizeMenuItems();
    const MainMenuTable &mainMenu() const { return m_menuTable; }
    // The action of a menu-item outlet ("saveMenuItem"), or null.
    QAction *menuItem(const QString &outlet) const;
    // Puts the main menu into a window's menu bar, joining the menus and
    // commands the window has of its own. Done once per window.
    // With `fitNow` false the window is not yet widened to the bar's width
    // (which needs the fonts): fitWindowToMenuBar does that.
    void installMainMenu(QWidget *window, QMenuBar *bar, bool fitNow = true);
    void fitWindowToMenuBar(QWidget *window, QMenuBar *bar);
    // The welcome window's bar with the main menu; fitted as it first shows
    // when not `fitNow`.
    void installWelcomeMenuBar(WelcomeWindowController *welcome, bool fitNow = true);
    // Enabled state and checkmarks of an item whose command the delegate answers.
    bool validateMenuItem(QAction *item) const;

    // --- Preferences and settings commands (app/SKTAppDelegate_settings.cpp) ---
    AppPreferencesWindowController *showAppPreferencesWindow();
    void dismissAppPreferencesWindow();
    AppPreferencesWindowController *appPreferencesWindowController() const { return m_preferences; }
    void switchAddNewLayout_Current();
    void switchAddNewLayout_End();
    // Shows the grid panel, made on first use, or hides it when shown; it
    // sets the grid of `requester` until another document window comes to
    // the front.
    void showOrHideGridInspector(SKTWindowController *requester = nullptr);
    GridPanel *gridPanel() const { return m_gridPanel; }
    // An untitled copy of the edition's sample document; null when the
    // edition has none or it could not be opened.
    SKTWindowController *openSample();
    CustomizeCategoriesWindowController *showCustomizeCategoriesWindowController();
    CustomizeCategoriesWindowController *customizeCategoriesWindowController() const { return m_categoriesWindow; }
    void saveCategories();
    void resetCategories();

    // --- Help (app/SKTAppDelegate_help.cpp) ---
    void launchAppURL();
    void launchUserGuide();
    void launchVideoTutorials();
    void showHelpAlert();
    // The address of the help e-mail.
    static QString helpMailAddressText();
    void orderFrontStandardAboutPanel();
    // Registers the File menu commands of the document windows.
    void installApplicationCommands();

    // --- Welcome window ---
    WelcomeWindowController *showWelcomeWindow();
    // Makes the welcome window and its menus, which need no font, while Qt
    // reads the font list at a start; showWelcomeWindow then fills and shows
    // that window.
    void prepareWelcomeWindow();
    WelcomeWindowController *welcomeWindow() const { return m_welcome; }

    // --- Template chooser ---
    struct ChosenTemplate
    {
        QString fileName;
        QString categoryFolder;
    };
    void showTemplateWebsite();
    void showTemplate(SKTWindowController *requester = nullptr);
    void startNewPage(SKTWindowController *requester = nullptr);
    void startNewTemplate(SKTWindowController *requester = nullptr);
    void categoryButtonTapped(int index);
    void templateSelected(TemplateIconButton *icon);
    void clearTemplateSelection();
    void cancelTemplateView();
    void selectedATemplate();
    // Opens the chosen template (or, with none chosen, the edition's starter
    // page) as an untitled page; null, with an alert, when nothing opened.
    SKTWindowController *launchTemplate();
    // The caption of a template's tile, from its file name.
    static QString templateCaption(const QString &fileName);
    // The chooser's Open button: what the edition's File menu opens.
    QString chooserOpenCaption() const;
    // A folder gallery's settings window for its output folder, in place of
    // the chooser and the welcome window.
    void showGallerySettings(const QString &folder);
    // Lays the themes gallery out in the room its window gives it.
    void layoutThemeGallery(QWidget *view);
    void launchSingleDocTemplate();
    void directlyLaunchSingleDocBlank();
    // What an empty page window starts on: the edition's blank design where
    // its pages take their size from a print stock, else none.
    static QString emptyPageWindowSource();
    // A copy of `source` in the received-pages folder, opened untitled.
    SKTWindowController *openUntitledCopy(const QString &source);
    // The blank page of the chooser's current category, opened untitled.
    void launchUsingBaseTemplate();
    // The blank page the chooser's current category offers, or none.
    QString categoryBlankPagePath() const;
    void reloadTemplates();
    const std::optional<ChosenTemplate> &chosenTemplate() const { return m_chosen; }
    void clearChosenTemplate() { m_chosen.reset(); }
    TemplateWindowController *templateWindow() const { return m_chooser; }
    const QList<TemplateIconButton *> &siteIconArray() const { return m_icons; }
    const TemplateCategoryList &templateCategories() const { return m_categories; }
    const QList<QPushButton *> &templateCategoryButtonArray() const { return m_categoryButtons; }
    const QString &categoryFolder() const { return m_categories.categoryFolder; }
    bool templateLaunchNewDirectoryFlag() const { return m_newDirectory; }
    const QString &mainTemplateName() const { return m_mainTemplateName; }
    // Working copies made since the start of the run.
    int templateWorkingCopies() const { return m_workingCopies; }
    bool isPreparingTemplates() const { return m_preparing; }

    // --- Themes ---
    void showSiteLevelTemplate();
    void launchSelectedTemplateWebsite(int tag);
    const QList<TemplateWebsite> &templateSiteArray() const { return m_themes; }
    // The chooser shows the themes rather than page templates.
    bool showsThemes() const;

    // --- Websites and pages ---
    void addNewWebsite();
    void addStarterBlankPage(const QString &siteFolder);
    // Opens `folder` as a website in a new document window; answers it, or
    // null when the folder holds no page. A folder a window has open already
    // comes to the front there, unless `newWindow` asks for one of its own.
    SKTWindowController *launchSelectedWebsite(const QString &folder, bool addStarterPages, bool newWindow = false);
    void openWebsite();
    void launchOpenPanelForLastSavedWebsite();
    void openNewDoc();
    // The getting-started page (or the chosen template) opened untitled.
    void launchGettingStartedGuide();
    // Copies the getting-started page into `folder`; answers its path, or
    // none when there is nothing to copy.
    QString addGettingStartedPage(const QString &folder);
    // The edition's getting-started page in the resources, or none.
    static QString gettingStartedSourcePath();
    // The document windows opened by the application, oldest first.
    QList<SKTWindowController *> documentWindows() const;

Q_SIGNALS:
    // The chooser shows its templates (after every preparation).
    void templatesDisplayed();

private:
    void launchTemplatePreparation();
    void preparationFinished(const TemplatePreparation &prepared);
    void displayTemplate();
    void refreshTemplate();
    // Places the shown icons in as many columns as the grid's room takes.
    void layoutTemplateGrid(QWidget *view);
    // What each shown template is called under its icon, never twice the same.
    QStringList templateDisplayNames(const QList<TemplateIconButton *> &shown) const;
    void makeTemplateWindow();
    void openWebsitePanel(const QString &directory);
    // Opens the page document at `path` as an untitled page.
    SKTWindowController *openUntitled(const QString &path);
    SKTWindowController *newDocumentWindow();
    void orderOutWelcome();
    void openShopSettingsWindow();
    // Tells that a page could not be opened: at once, or once every page
    // of the start being opened is open.
    void refuseOpening(const QString &title, const QString &text);
    // An alert of opening: at once, or, while the pages of one start are
    // opened, once they all are; `answered` then hears its button.
    struct OpeningAlert
    {
        QString title;
        QString text;
        QStringList buttons;
        std::function<void(int)> answered;
    };
    void runOrHoldAlert(OpeningAlert alert);
    // The visible window that shows the page document at `path`, or null.
    SKTWindowController *windowShowingPage(const QString &path) const;
    // Brings a page's window that is open already to the front: the window
    // showing it, or the window of its site, which then shows it.
    bool showOpenPage(const QString &path);
    // The visible window that has the site folder `folder` open, or null.
    SKTWindowController *windowOfSite(const QString &folder) const;
    // Whether the site folder may be (re)made at `path`; asks before a site
    // folder is replaced.
    bool prepareNewSiteFolder(const QString &path);

    void dispatchMenuItem(QAction *item);
    SKTWindowController *menuTargetWindow() const;
    void fillMenu(QMenu *menu, const QList<MainMenuTable::Node> &nodes, SKTWindowController *window,
                  bool ancestorHidden);
    void validateMenu(QMenu *menu);
    // The Windows menu's list of the open page windows, `owner`'s checked.
    void listPageWindows(QMenu *menu, QWidget *owner);
    // The menu bar a window without one of its own borrows: its owner's,
    // else the last page window's, else the shop's or the welcome window's.
    QMenuBar *borrowedMenuBar(QWidget *window) const;
    // A key no widget of `window` took, chosen from the borrowed bar.
    bool answerMenuKey(QWidget *window, const QKeyEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;

    MainMenuTable m_menuTable;
    QHash<QString, QAction *> m_menuItems;
    QPointer<QWidget> m_menuWindow;
    QPointer<AppPreferencesWindowController> m_preferences;
    QPointer<GridPanel> m_gridPanel;
    QPointer<CustomizeCategoriesWindowController> m_categoriesWindow;
    bool m_autosaves = false;
    double m_autosavingDelay = 0;
    int m_shopLaunches = 0;
    // The shop settings window's opener, when the shop subsystem gave one:
    // written by setShopSettingsLauncher.
    std::function<void()> m_shopLauncher;
    // While the pages of one start are opened: their alerts, in order.
    std::optional<QList<OpeningAlert>> m_heldAlerts;
    QPointer<ShopSettingsWindowController> m_shopSettings;
    QPointer<AboutShopWindowController> m_aboutShop;
    QPointer<ProductListViewWindowController> m_productList;
    QPointer<AddProductWindowController> m_addProduct;
    QPointer<CategoryListWindowController> m_categoryList;
    QPointer<AddCategoryWindowController> m_addCategory;
    QPointer<WelcomeWindowController> m_welcome;
    // Made by prepareWelcomeWindow and not yet filled.
    bool m_welcomePrepared = false;
    QPointer<TemplateWindowController> m_chooser;
    TemplateCategoryList m_categories;
    QList<QPushButton *> m_categoryButtons;
    QList<TemplateIconButton *> m_icons;
    // The icons the grid shows, and in how many columns (0: not yet laid out).
    QList<TemplateIconButton *> m_gridIcons;
    int m_gridColumns = 0;
    QStringList m_pageNameArray;
    std::optional<ChosenTemplate> m_chosen;
    // The gallery's settings window of the folder gallery editions: while
    // shown it keeps the program running; closed, it gives the welcome
    // window back.
    QPointer<QWidget> m_gallerySettings;
    QList<TemplateWebsite> m_themes;
    // The theme last clicked, for Select; -1 for none.
    int m_chosenTheme = -1;
    QList<QPointer<SKTWindowController>> m_windows;
    // Every page window in the order it first showed, for the Windows menu.
    QList<QPointer<SKTWindowController>> m_shownPageWindows;
    QString m_mainTemplateName;
    // The document window that asked for a template to add a page.
    QPointer<SKTWindowController> m_pageRequester;
    QThread *m_worker = nullptr;
    int m_workingCopies = 0;
    bool m_newDirectory = true;
    bool m_preparing = false;
    // The widget that sent the command being performed: set by performAction.
    QPointer<QWidget> m_commandSender;
    // The one delegate, set while it lives: by its constructor.
    static SKTAppDelegate *s_shared;
};
