#include "window/MenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <functional>

namespace {

constexpr const char *kHeldKeyProperty = "zibHeldMenuKey";
constexpr const char *kKeyRoadName = "zibMenuKeyRoad";

// Takes every shortcut event of a window's held keys and of its bar's
// items to MenuKeys::choose. With the focus on the bar itself (a menu
// closed with Escape leaves it there) Qt's map finds an item's own key
// besides the held one, and would drop the key as ambiguous; whichever of
// them Qt hands the key to, it is chosen once, the same way.
class MenuKeyRoadFilter : public QObject
{
public:
    MenuKeyRoadFilter(QWidget *window, QMenuBar *bar) : QObject(window), m_window(window), m_bar(bar)
    {
        setObjectName(QLatin1String(kKeyRoadName));
    }
    void useBar(QMenuBar *bar) { m_bar = bar; }
    void useRules(const MenuKeys::WindowKeyRules *rules) { m_rules = rules; }
    const MenuKeys::WindowKeyRules *rules() const { return m_rules; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return QObject::eventFilter(watched, event);
        auto *action = qobject_cast<QAction *>(watched);
        if (!action || !m_bar)
            return false;
        // An item reaches this only while the focus is on a widget that
        // shows it; the key is then this window's if the focus is in it.
        if (!action->property(kHeldKeyProperty).toBool()) {
            const QWidget *focus = QApplication::focusWidget();
            if (!focus || focus->window() != m_window)
                return false;
        }
        MenuKeys::choose(m_bar, static_cast<QShortcutEvent *>(event)->key());
        return true;
    }

private:
    QWidget *m_window;
    QPointer<QMenuBar> m_bar;
    const MenuKeys::WindowKeyRules *m_rules = nullptr;
};

MenuKeyRoadFilter *menuKeyRoadOf(QWidget *window)
{
    return window ? static_cast<MenuKeyRoadFilter *>(
                        window->findChild<QObject *>(QLatin1String(kKeyRoadName), Qt::FindDirectChildrenOnly))
                  : nullptr;
}

// The rules of the window that shows `bar`, if it gave any.
const MenuKeys::WindowKeyRules *keyRulesOf(QMenuBar *bar)
{
    const MenuKeyRoadFilter *road = bar ? menuKeyRoadOf(bar->window()) : nullptr;
    return road ? road->rules() : nullptr;
}

} // namespace

namespace MenuKeys {

QList<Candidate> candidates(QMenuBar *bar, const QKeySequence &pressed)
{
    QList<Candidate> out;
    if (!bar || pressed.isEmpty())
        return out;
    const WindowKeyRules *page = keyRulesOf(bar);
    QList<QMenu *> path;
    std::function<void(QMenu *, bool)> visit = [&](QMenu *menu, bool shown) {
        path << menu;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                if (!path.contains(a->menu()))
                    visit(a->menu(), shown && a->isVisible());
                continue;
            }
            if (!a->shortcuts().contains(pressed))
                continue;
            if ((shown && a->isVisible()) || (page && page->keepsKeyWhileHidden(a)))
                out.push_back({a, path});
        }
        path.removeLast();
    };
    for (QAction *top : bar->actions())
        if (top->menu())
            visit(top->menu(), top->isVisible());
    return out;
}

bool choose(QMenuBar *bar, const QKeySequence &pressed)
{
    const WindowKeyRules *page = keyRulesOf(bar);
    for (const Candidate &c : candidates(bar, pressed)) {
        // Validated as opening its menu would: whoever validates the menu
        // (the window, the application's items) answers as for a click.
        const QList<QMenu *> &chain = c.menus;
        for (QMenu *m : chain)
            Q_EMIT m->aboutToShow();
        bool shown = true;
        for (QMenu *m : chain)
            shown = shown && m->menuAction()->isVisible();
        const bool enabled = page && page->keepsKeyWhileHidden(c.item) ? page->keyEnabled(c.item)
                                                                       : shown && c.item->isVisible() && c.item->isEnabled();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            Q_EMIT (*it)->aboutToHide();
        if (!enabled)
            continue;
        c.item->trigger();
        return true;
    }
    return false;
}

void holdKeys(QWidget *window, QMenuBar *bar, const WindowKeyRules *rules)
{
    if (!window || !bar)
        return;
    MenuKeyRoadFilter *road = menuKeyRoadOf(window);
    if (!road)
        road = new MenuKeyRoadFilter(window, bar);
    road->useBar(bar);
    if (rules)
        road->useRules(rules);
    QList<QKeySequence> held;
    for (QAction *a : window->actions())
        if (a->property(kHeldKeyProperty).toBool())
            held << a->shortcut();
    std::function<void(QMenu *)> visit = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu()) {
                visit(a->menu());
                continue;
            }
            // The item only shows its key; where Qt's map finds it (the focus
            // on the bar) the road's filter takes the key to choose().
            if (!a->shortcuts().isEmpty()) {
                a->setShortcutContext(Qt::WidgetShortcut);
                a->installEventFilter(road);
            }
            for (const QKeySequence &key : a->shortcuts()) {
                if (key.isEmpty() || held.contains(key))
                    continue;
                held << key;
                auto *holder = new QAction(window);
                holder->setObjectName(QStringLiteral("menuKey ") + key.toString(QKeySequence::PortableText));
                holder->setProperty(kHeldKeyProperty, true);
                holder->setShortcut(key);
                holder->setShortcutContext(Qt::WindowShortcut);
                holder->installEventFilter(road);
                window->addAction(holder);
                QObject::connect(holder, &QAction::triggered, window,
                                 [bar = QPointer<QMenuBar>(bar), key] { choose(bar, key); });
            }
        }
    };
    for (QAction *top : bar->actions())
        if (top->menu())
            visit(top->menu());
}

} // namespace MenuKeys
