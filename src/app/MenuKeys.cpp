#include "app/MenuKeys.h"

#include "app/SKTAppDelegate.h"
#include "window/SKTWindowController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <functional>

namespace {

// Set by the delegate on a window whose bar holds the main menu.
constexpr const char *kInstalledProperty = "zibMainMenuInstalled";

QKeySequence pressedKey(const QKeyEvent *event)
{
    const int key = event->key();
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt
        || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return {};
    return QKeySequence(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(key)));
}

// A shortcut of the window's own (a button's, a sheet's action) that Qt's
// shortcut map answers: it keeps its key before the menus.
bool windowOwnsKey(QWidget *window, const QKeySequence &pressed)
{
    for (QAction *a : window->findChildren<QAction *>())
        if (a->shortcutContext() != Qt::WidgetShortcut && a->isEnabled() && a->shortcuts().contains(pressed))
            return true;
    for (QShortcut *s : window->findChildren<QShortcut *>())
        if (s->isEnabled() && s->keys().contains(pressed))
            return true;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && b->shortcut() == pressed)
            return true;
    return false;
}

} // namespace

MenuKeys::MenuKeys(SKTAppDelegate &delegate) : QObject(&delegate), m_delegate(delegate)
{
    setObjectName(QStringLiteral("menuKeys"));
}

QMenuBar *MenuKeys::barFor(QWidget *window) const
{
    if (!window)
        return nullptr;
    if (window->property(kInstalledProperty).toBool())
        return window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    return m_delegate.borrowedMenuBar(window);
}

QList<MenuKeys::Candidate> MenuKeys::candidates(QMenuBar *bar, const QKeySequence &pressed)
{
    QList<Candidate> out;
    if (!bar || pressed.isEmpty())
        return out;
    auto *page = qobject_cast<SKTWindowController *>(bar->window());
    std::function<void(QMenu *, bool)> visit = [&](QMenu *menu, bool shown) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                visit(a->menu(), shown && a->isVisible());
                continue;
            }
            if (!a->shortcuts().contains(pressed))
                continue;
            if ((shown && a->isVisible()) || (page && page->keepsKeyWhileHidden(a)))
                out.push_back({a, menu});
        }
    };
    for (QAction *top : bar->actions())
        if (top->menu())
            visit(top->menu(), top->isVisible());
    return out;
}

bool MenuKeys::choose(QWidget *window, const QKeySequence &pressed)
{
    QMenuBar *bar = barFor(window);
    auto *page = bar ? qobject_cast<SKTWindowController *>(bar->window()) : nullptr;
    bool chosen = false;
    for (const Candidate &c : candidates(bar, pressed)) {
        // Validated as opening its menu would, for the bar's window.
        m_delegate.validateMenu(c.menu);
        const bool enabled = page ? page->keyEnabled(c.item) : c.item->isVisible() && c.item->isEnabled();
        if (!enabled)
            continue;
        c.item->trigger();
        chosen = true;
        break;
    }
    // The next command goes to whichever window sends it.
    m_delegate.m_menuWindow.clear();
    return chosen;
}

bool MenuKeys::answersIn(QWidget *window, const QKeyEvent *event) const
{
    // A menu or popup that is open takes its own keys; an alert or chooser
    // that holds the whole application's attention keeps its keys.
    if (QApplication::activePopupWidget() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return false;
    if (window->windowModality() == Qt::ApplicationModal)
        return false;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->windowModality() == Qt::ApplicationModal)
        return false;
    // Plain typing in a window without a bar of its own is the window's;
    // a sheet over its page lets the menus answer as the page's window would.
    if (!window->property(kInstalledProperty).toBool()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    return true;
}

bool MenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // The override travels from the focus widget up to its window and
        // stops at the first that wants the key for itself (a text field's
        // Copy); reaching the window it is free for the menus.
        if (!widget->isWindow())
            return false;
        m_claimWindow.clear();
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed = pressedKey(key);
        if (pressed.isEmpty() || !answersIn(widget, key) || windowOwnsKey(widget, pressed)
            || candidates(barFor(widget), pressed).isEmpty())
            return false;
        // Claimed: Qt's shortcut map steps aside and the press comes here.
        m_claimWindow = widget;
        m_claimKey = pressed;
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && m_claimWindow && watched->isWidgetType()) {
        QWidget *window = static_cast<QWidget *>(watched)->window();
        const QKeySequence pressed = pressedKey(static_cast<QKeyEvent *>(event));
        if (window != m_claimWindow || pressed != m_claimKey) {
            m_claimWindow.clear();
            return false;
        }
        m_claimWindow.clear();
        // No item enabled: the key goes on to the widget, as an unused key does.
        if (!choose(window, pressed))
            return false;
        event->accept();
        return true;
    }
    return false;
}
