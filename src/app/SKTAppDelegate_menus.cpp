// The main menu: one action per menu-item outlet, set up for the edition
// once, shown in the menu bar of every window and sent to the active
// document window or to the delegate.
#include "app/SKTAppDelegate.h"

#include "edition/EditionSettings.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "window/MenuKeys.h"
#include "window/SKTWindowController.h"
#include "app/WelcomeWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"

#include <QAction>
#include <algorithm>
#include <functional>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace {

// The window that was active when a modal window showed.
constexpr const char *kActiveBeforeProperty = "zibActiveBeforeModal";


constexpr const char *kInstalledProperty = "zibMainMenuInstalled";
constexpr const char *kOutletProperty = "outlet";

constexpr const char *kJoinedProperty = "zibJoinedMenu";
// Set on a window whose bar was filled before its fonts could be measured:
// it is fitted to the bar when it first shows.
constexpr const char *kFitPendingProperty = "zibMenuFitPending";

// The menu of a bar that holds `item`, directly or through submenus (a
// menu's place is where its menu action stands, whoever its parent is).
QMenu *barMenuOf(QAction *item)
{
    for (QObject *holder : item->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(holder);
        for (int depth = 0; menu && depth < 8; ++depth) {
            QMenu *above = nullptr;
            for (QObject *o : menu->menuAction()->associatedObjects()) {
                if (qobject_cast<QMenuBar *>(o))
                    return menu;
                if (auto *m = qobject_cast<QMenu *>(o))
                    above = m;
            }
            menu = above;
        }
    }
    return nullptr;
}

bool inAnyMenu(QAction *item)
{
    const QList<QObject *> holders = item->associatedObjects();
    return std::any_of(holders.begin(), holders.end(), [](QObject *o) { return qobject_cast<QMenu *>(o); });
}

QString translate(const QString &text)
{
    return StringTables::localized(text);
}

// The window's own action for an item: the same command, or the same
// English title where the window's item names no command.
QAction *windowAction(SKTWindowController *window, const MainMenuTable::Node &node, const QString &englishTitle)
{
    if (!window)
        return nullptr;
    if (!node.action.isEmpty())
        if (QAction *a = window->actionForSelector(node.action))
            return a;
    if (englishTitle.isEmpty())
        return nullptr;
    QAction *a = window->action(translate(englishTitle));
    // Only an item without a command of its own is taken by title.
    return a && a->property("selector").toString().isEmpty() ? a : nullptr;
}

// The window's items and menus of the item's family go where the item goes:
// an edition that hides the item hides them too, whatever the page.
void hideFamily(SKTWindowController *window, const MainMenuTable::Node &node)
{
    for (const QString &member : node.family) {
        QAction *a = window->actionForSelector(member);
        if (!a)
            if (auto *menu = window->findChild<QMenu *>(member))
                a = menu->menuAction();
        if (!a)
            continue;
        a->setVisible(false);
        a->setProperty("editionHidden", true);
    }
}

} // namespace

void SKTAppDelegate::runAppSpecificMenuSetups()
{
    EditionSettings &e = EditionSettings::shared();
    m_menuTable = MainMenuTable::load();
    m_menuTable.applyEdition(e.edition(), e.videoTutorialsLink.isEmpty());
    m_menuTable.limitPersonalization(e.personalizationTags);
    prepareToLocalizeMenuItems();
}

void SKTAppDelegate::prepareToLocalizeMenuItems()
{
    // The English titles stay known: windows' own items are found by them.
    const MainMenuTable english = m_menuTable;
    MainMenuTable::localizeTitles(m_menuTable.bar(), EditionSettings::shared().editionName(), translate);
    qDeleteAll(m_menuItems);
    m_menuItems.clear();
    const QHash<QString, const MainMenuTable::Node *> nodes = m_menuTable.index();
    const QHash<QString, const MainMenuTable::Node *> englishNodes = english.index();
    for (const QString &outlet : m_menuTable.outlets()) {
        const MainMenuTable::Node *node = nodes.value(outlet);
        const MainMenuTable::Node *englishNode = englishNodes.value(outlet);
        auto *item = new QAction(node->title, this);
        item->setObjectName(outlet);
        item->setProperty(kOutletProperty, outlet);
        item->setProperty("selector", node->action);
        item->setProperty("englishTitle", englishNode ? englishNode->title : QString());
        item->setVisible(!node->hidden);
        // The key is shown here; the windows' held keys choose the item (MenuKeys).
        item->setShortcutContext(Qt::WidgetShortcut);
        if (!node->shortcut.isEmpty())
            item->setShortcut(QKeySequence(node->shortcut, QKeySequence::PortableText));
        if (node->action.startsWith(QLatin1String("switchAddNewLayout_")))
            item->setCheckable(true);
        if (!node->hasSubmenu())
            connect(item, &QAction::triggered, this, [this, item] { dispatchMenuItem(item); });
        m_menuItems.insert(outlet, item);
    }
    qApp->installEventFilter(this);
}

QAction *SKTAppDelegate::menuItem(const QString &outlet) const
{
    return m_menuItems.value(outlet);
}

bool SKTAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // A key that reached a window unused: the product list, the address
    // book, the recipients have no bar, yet the menus answer there too.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && !widget->property(kInstalledProperty).toBool()
            && answerMenuKey(widget, static_cast<QKeyEvent *>(event)))
            return true;
    }
    // Shown before the gallery's settings window is gone, the welcome
    // window is there when the program looks for a window left.
    if (event->type() == QEvent::Close && watched == m_gallerySettings.data() && m_gallerySettings->isVisible()) {
        int others = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            others += w != watched && w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose) && !w->parentWidget()
                && !qobject_cast<QMenu *>(w) && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup;
        if (others == 0)
            showWelcomeWindow();
    }
    // A closed sheet or alert gives the keys back to the window the user
    // worked in before it showed (else the one it was over), also where no
    // window manager hands them back.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal())
            widget->setProperty(kActiveBeforeProperty, QVariant::fromValue<QObject *>(QApplication::activeWindow()));
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal() && QApplication::activeWindow() == widget) {
            auto *before = qobject_cast<QWidget *>(widget->property(kActiveBeforeProperty).value<QObject *>());
            QList<QPointer<QWidget>> candidates;
            if (before && QApplication::topLevelWidgets().contains(before) && before != widget)
                candidates << before;
            if (widget->parentWidget())
                candidates << widget->parentWidget()->window();
            QTimer::singleShot(0, this, [candidates] {
                if (QApplication::activeWindow())
                    return;
                for (const QPointer<QWidget> &w : candidates)
                    if (w && w->isVisible()) {
                        w->activateWindow();
                        return;
                    }
            });
        }
    }
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->property(kFitPendingProperty).toBool()) {
            widget->setProperty(kFitPendingProperty, false);
            if (auto *bar = widget->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly))
                fitWindowToMenuBar(widget, bar);
        } else if (widget->isWindow() && !widget->property(kInstalledProperty).toBool()) {
            if (auto *window = qobject_cast<SKTWindowController *>(widget)) {
                installMainMenu(window, window->menuBar());
            } else if (auto *shop = qobject_cast<ShopSettingsWindowController *>(widget)) {
                installMainMenu(shop, shop->menuBar());
            } else if (auto *welcome = qobject_cast<WelcomeWindowController *>(widget)) {
                installWelcomeMenuBar(welcome);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QMenuBar *SKTAppDelegate::borrowedMenuBar(QWidget *window) const
{
    QList<QWidget *> candidates;
    for (QWidget *above = window->parentWidget(); above; above = above->parentWidget())
        candidates << above->window();
    const QList<SKTWindowController *> documents = documentWindows();
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
        candidates << *it;
    candidates << shopSettingsWindowController() << welcomeWindow();
    for (QWidget *w : std::as_const(candidates))
        if (w && w != window && w->isVisible() && w->property(kInstalledProperty).toBool())
            if (auto *bar = w->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly))
                return bar;
    return nullptr;
}

bool SKTAppDelegate::answerMenuKey(QWidget *window, const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Plain typing and lone modifiers are the window's; a window that holds
    // the whole application's attention (an alert, a chooser) keeps its
    // keys, while a sheet over its page lets the menus answer as the page's
    // window would.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || event->key() == Qt::Key_Control
        || event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta || event->key() == Qt::Key_Shift
        || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip
        || window->windowModality() == Qt::ApplicationModal || QApplication::activePopupWidget())
        return false;
    const bool chosen =
        MenuKeys::choose(borrowedMenuBar(window), QKeySequence(QKeyCombination(modifiers, Qt::Key(event->key()))));
    m_menuWindow.clear();
    return chosen;
}

void SKTAppDelegate::installWelcomeMenuBar(WelcomeWindowController *welcome, bool fitNow)
{
    if (!welcome || !welcome->layout() || welcome->property(kInstalledProperty).toBool())
        return;
    auto *bar = new QMenuBar(welcome);
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    welcome->layout()->setMenuBar(bar);
    installMainMenu(welcome, bar, fitNow);
    if (!fitNow)
        welcome->setProperty(kFitPendingProperty, true);
}

void SKTAppDelegate::installMainMenu(QWidget *window, QMenuBar *bar, bool fitNow)
{
    if (!window || !bar || window->property(kInstalledProperty).toBool())
        return;
    window->setProperty(kInstalledProperty, true);
    auto *document = qobject_cast<SKTWindowController *>(window);
    if (document)
        m_shownPageWindows.append(document);
    // The window's menus that a menu of the bar takes in, known before any
    // item moves.
    QHash<QString, QMenu *> joined;
    if (document)
        for (const MainMenuTable::Node &top : m_menuTable.bar())
            for (QAction *a : bar->actions())
                if (a->menu() && (top.windowMenus.contains(a->menu()->objectName())
                                  || std::any_of(top.windowMenus.begin(), top.windowMenus.end(),
                                                 [a](const QString &t) { return a->text() == translate(t); }))) {
                    joined.insert(top.outlet, a->menu());
                    a->menu()->setProperty(kJoinedProperty, true);
                    break;
                }
    for (const MainMenuTable::Node &top : m_menuTable.bar()) {
        QMenu *menu = joined.value(top.outlet);
        if (menu) {
            menu->setTitle(top.title);
        } else {
            menu = new QMenu(top.title, bar);
            menu->setObjectName(top.menuOutlet);
        }
        menu->menuAction()->setProperty(kOutletProperty, top.outlet);
        fillMenu(menu, top.children, document, top.hidden);
        if (top.menuOutlet == QLatin1String("windowsMenu"))
            connect(menu, &QMenu::aboutToShow, this, [this, menu, window] { listPageWindows(menu, window); });
        const bool topHidden = top.hidden;
        const QList<QAction *> items = menu->actions();
        const bool anyShown =
            std::any_of(items.begin(), items.end(), [](QAction *a) { return a->isVisible() && !a->isSeparator(); });
        if (menu->parent() == bar && menu->actions().isEmpty())
            delete menu;
        else {
            if (!bar->actions().contains(menu->menuAction()))
                bar->addMenu(menu);
            menu->menuAction()->setVisible(!topHidden && anyShown);
            // Shown again once the window's state shows an item of it.
            menu->menuAction()->setProperty("showsWithItems", !topHidden);
        }
    }
    // A menu of the window whose items all moved elsewhere goes from the bar.
    for (QAction *a : bar->actions()) {
        if (!a->menu() || !a->isVisible())
            continue;
        const QList<QAction *> items = a->menu()->actions();
        if (std::all_of(items.begin(), items.end(), [](QAction *i) { return i->isSeparator(); }))
            a->setVisible(false);
    }
    // The bar's keys, held by its window.
    MenuKeys::holdKeys(window, bar);
    if (fitNow)
        fitWindowToMenuBar(window, bar);
}

void SKTAppDelegate::fitWindowToMenuBar(QWidget *window, QMenuBar *bar)
{
    // The window opens wide enough for its whole bar, as far as the screen
    // allows: a narrower bar folds its last menus behind a button.
    int needed = bar->sizeHint().width();
    if (const QScreen *screen = window->screen())
        needed = std::min(needed, screen->availableGeometry().width());
    if (window->width() < needed)
        window->resize(needed, window->height());
}

void SKTAppDelegate::fillMenu(QMenu *menu, const QList<MainMenuTable::Node> &nodes, SKTWindowController *window,
                              bool ancestorHidden)
{
    // The delegate's items follow the window's own after a separator.
    bool separatorDue = !menu->actions().isEmpty();
    for (const MainMenuTable::Node &node : nodes) {
        if (node.separator) {
            separatorDue = !menu->actions().isEmpty();
            continue;
        }
        const bool hidden = ancestorHidden || node.hidden;
        if (window && hidden)
            hideFamily(window, node);
        QAction *shared = m_menuItems.value(node.outlet);
        const QString english = shared ? shared->property("englishTitle").toString() : QString();
        if (QAction *own = windowAction(window, node, english)) {
            // The window answers the command; the edition decides title,
            // visibility and place, so an item never hides with a window
            // menu the edition does not show.
            own->setText(node.title);
            own->setProperty(kOutletProperty, node.outlet);
            // The key stays with the item whoever answers it (a card's
            // print stands where the page's print stood).
            if (own->shortcut().isEmpty() && !node.shortcut.isEmpty())
                own->setShortcut(QKeySequence(node.shortcut, QKeySequence::PortableText));
            if (hidden) {
                own->setVisible(false);
                own->setProperty("editionHidden", true);
            }
            // An item of a window menu that no menu of the bar takes in
            // stays there, shown with that menu.
            QMenu *home = barMenuOf(own);
            const bool movable = home ? home->property(kJoinedProperty).toBool() : !inAnyMenu(own);
            if (!menu->actions().contains(own) && movable) {
                for (QObject *holder : own->associatedObjects())
                    if (auto *m = qobject_cast<QMenu *>(holder))
                        m->removeAction(own);
                if (separatorDue) {
                    menu->addSeparator();
                    separatorDue = false;
                }
                menu->addAction(own);
            }
            continue;
        }
        if (separatorDue) {
            menu->addSeparator();
            separatorDue = false;
        }
        if (node.hasSubmenu()) {
            auto *sub = new QMenu(node.title, menu);
            sub->setObjectName(node.menuOutlet.isEmpty() ? node.outlet + QStringLiteral("Menu") : node.menuOutlet);
            sub->menuAction()->setObjectName(node.outlet);
            sub->menuAction()->setProperty(kOutletProperty, node.outlet);
            fillMenu(sub, node.children, window, hidden);
            if (sub->actions().isEmpty()) {
                delete sub;
                continue;
            }
            menu->addMenu(sub);
            // A submenu with nothing to show is not shown.
            const QList<QAction *> subItems = sub->actions();
            const bool anyShown = std::any_of(subItems.begin(), subItems.end(),
                                              [](QAction *a) { return a->isVisible() && !a->isSeparator(); });
            sub->menuAction()->setVisible(!hidden && anyShown);
            sub->menuAction()->setProperty("showsWithItems", !hidden);
            continue;
        }
        if (shared)
            menu->addAction(shared);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    // A chosen item is sent before this runs; a menu closed without a
    // choice leaves no window behind for the next shortcut.
    connect(menu, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { m_menuWindow.clear(); }); });
}

void SKTAppDelegate::validateMenu(QMenu *menu)
{
    // The window whose bar holds the menu receives its commands.
    QWidget *owner = menu->parentWidget();
    while (qobject_cast<QMenu *>(owner))
        owner = owner->parentWidget();
    m_menuWindow = owner ? owner->window() : nullptr;
    // The window's own items placed in the delegate's menus follow its state.
    if (auto *window = qobject_cast<SKTWindowController *>(m_menuWindow.data()))
        window->validateActions();
    for (QAction *a : menu->actions())
        if (m_menuItems.value(a->property(kOutletProperty).toString()) == a)
            validateMenuItem(a);
}

void SKTAppDelegate::listPageWindows(QMenu *menu, QWidget *owner)
{
    constexpr const char *kListedProperty = "zibListedPageWindow";
    for (QAction *a : menu->actions())
        if (a->property(kListedProperty).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    m_shownPageWindows.removeAll(nullptr);
    QList<SKTWindowController *> open;
    for (const QPointer<SKTWindowController> &w : std::as_const(m_shownPageWindows))
        if (w->isVisible() && !open.contains(w.data()))
            open.append(w.data());
    if (open.isEmpty())
        return;
    menu->addSeparator()->setProperty(kListedProperty, true);
    // Two windows on one page, or two untitled pages, are told apart by number.
    QHash<QString, int> seen;
    for (SKTWindowController *w : std::as_const(open)) {
        QString title = w->windowTitle();
        title.replace(QStringLiteral("[*]"), w->isWindowModified() ? QStringLiteral("*") : QString());
        if (const int n = ++seen[title]; n > 1)
            title += QStringLiteral(" %1").arg(n);
        QAction *a = menu->addAction(title);
        a->setProperty(kListedProperty, true);
        a->setCheckable(true);
        a->setChecked(w == owner);
        const QPointer<SKTWindowController> target(w);
        connect(a, &QAction::triggered, this, [target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

SKTWindowController *SKTAppDelegate::menuTargetWindow() const
{
    // A menu of another kind of window (the welcome window) reaches no document.
    if (m_menuWindow)
        return qobject_cast<SKTWindowController *>(m_menuWindow.data());
    if (auto *w = qobject_cast<SKTWindowController *>(QApplication::activeWindow()))
        return w;
    const QList<SKTWindowController *> windows = documentWindows();
    return windows.isEmpty() ? nullptr : windows.last();
}

bool SKTAppDelegate::validateMenuItem(QAction *item) const
{
    const QString selector = item->property("selector").toString();
    const bool atEnd = UserDefaults::standard().boolForKey(QStringLiteral("InsertNewAtEndFlag"));
    if (selector == QLatin1String("switchAddNewLayout_Current:"))
        item->setChecked(!atEnd);
    else if (selector == QLatin1String("switchAddNewLayout_End:"))
        item->setChecked(atEnd);
    // The delegate's own commands are always enabled; the others while a
    // document window answers them.
    bool enabled = answersAction(selector);
    if (!enabled)
        if (SKTWindowController *w = menuTargetWindow())
            if (QAction *own = w->actionForSelector(selector))
                enabled = own->isEnabled();
    item->setEnabled(enabled);
    return enabled;
}

void SKTAppDelegate::dispatchMenuItem(QAction *item)
{
    const QString selector = item->property("selector").toString();
    SKTWindowController *window = menuTargetWindow();
    m_menuWindow.clear();
    if (window)
        if (QAction *own = window->actionForSelector(selector); own && own != item) {
            if (own->isEnabled())
                own->trigger();
            return;
        }
    if (!performAction(selector, window))
        qCInfo(lcPlatform) << "no window answers" << selector;
}
