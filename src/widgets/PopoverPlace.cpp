#include "widgets/PopoverPlace.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QShortcutEvent>
#include <QWidget>

namespace PopoverPlace {

QPoint keptInside(const QRect &wanted, const QRect &room)
{
    return QPoint(qBound(room.left(), wanted.left(), qMax(room.left(), room.right() + 1 - wanted.width())),
                  qBound(room.top(), wanted.top(), qMax(room.top(), room.bottom() + 1 - wanted.height())));
}

QPoint beside(const QSize &size, const QRect &anchor, const QRect &room)
{
    QPoint topLeft(anchor.left() - size.width(), anchor.center().y() - size.height() / 2);
    if (topLeft.x() < room.left())
        topLeft.setX(anchor.right() + 1);
    return keptInside(QRect(topLeft, size), room);
}

QRect roomAt(const QRect &anchor, const QWidget *fallback)
{
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen && fallback)
        screen = fallback->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

constexpr const char *kFocusReturnName = "zibPopoverFocusReturn";

bool isMenuKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && key != Qt::Key_Control
        && key != Qt::Key_Alt && key != Qt::Key_Meta && key != Qt::Key_Shift && key != Qt::Key_AltGr
        && key != Qt::Key_unknown;
}

// The window's own key for `pressed` (held by the window or one of its
// bar's items), as Qt's shortcut map would hand it over.
void passMenuKeyOn(QWidget *window, const QKeySequence &pressed)
{
    if (!window)
        return;
    QList<QAction *> actions = window->actions();
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->inherits("QMenuBar"))
            actions += w->findChildren<QAction *>();
    for (QAction *a : std::as_const(actions))
        if (a->isEnabled() && a->shortcuts().contains(pressed)) {
            QShortcutEvent shortcut(pressed, 0, false);
            QCoreApplication::sendEvent(a, &shortcut);
            return;
        }
}

constexpr const char *kWorkFocusName = "zibPopoverWorkFocus";

// What takes the focus on the way to a popover: the button clicked, or the
// scrolled panel that takes it for a button that takes none.
bool isPopoverOpener(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QScrollArea *>(w);
}

// The widget of each window that last had the focus other than an opener: a
// button clicked to open a popover takes the focus from where the user worked.
class WorkFocusTracker : public QObject
{
public:
    explicit WorkFocusTracker(QObject *parent) : QObject(parent)
    {
        setObjectName(QLatin1String(kWorkFocusName));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && !isPopoverOpener(now) && !(now->window()->windowType() == Qt::Popup))
                m_last[now->window()] = now;
        });
    }
    static WorkFocusTracker *of(QApplication *app)
    {
        if (auto *t = app->findChild<WorkFocusTracker *>(QLatin1String(kWorkFocusName), Qt::FindDirectChildrenOnly))
            return t;
        return new WorkFocusTracker(app);
    }
    QWidget *lastIn(QWidget *window)
    {
        const QPointer<QWidget> w = m_last.value(window);
        return w && w->isVisible() && w->isEnabled() ? w.data() : nullptr;
    }

private:
    QHash<QWidget *, QPointer<QWidget>> m_last;
};

class PopoverFocusReturn : public QObject
{
public:
    explicit PopoverFocusReturn(QWidget *popover) : QObject(popover), m_popover(popover)
    {
        setObjectName(QLatin1String(kFocusReturnName));
        popover->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_popover)
            return false;
        switch (event->type()) {
        case QEvent::Show: {
            // Sent before the popup takes the keyboard.
            QWidget *focus = QApplication::focusWidget();
            if (!focus || m_popover->isAncestorOf(focus) || focus == m_popover) {
                QWidget *owner = m_popover->parentWidget() ? m_popover->parentWidget()->window() : nullptr;
                focus = owner ? owner->focusWidget() : nullptr;
            }
            // The button that opened it gives way to where the user worked.
            if (isPopoverOpener(focus))
                if (QWidget *work = WorkFocusTracker::of(qApp)->lastIn(focus->window()))
                    focus = work;
            m_before = focus;
            break;
        }
        case QEvent::Hide:
            // Qt has already handed the focus to whatever its window last
            // focused; the widget the user worked in gets it back.
            if (m_before && m_before->isVisible() && m_before->isEnabled())
                m_before->setFocus(Qt::PopupFocusReason);
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!isMenuKey(key))
                break;
            // Unused by the popover's own fields: it closes and the window's
            // menus answer as if it had not been open.
            const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
            QPointer<QWidget> window = m_before ? m_before->window()
                                                : (m_popover->parentWidget() ? m_popover->parentWidget()->window() : nullptr);
            m_popover->close();
            passMenuKeyOn(window, pressed);
            return true;
        }
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_popover;
    QPointer<QWidget> m_before;
};

} // namespace

void noteWorkFocus()
{
    WorkFocusTracker::of(qApp);
}

void returnFocusOnClose(QWidget *popover)
{
    if (!popover || popover->findChild<QObject *>(QLatin1String(kFocusReturnName), Qt::FindDirectChildrenOnly))
        return;
    WorkFocusTracker::of(qApp);
    new PopoverFocusReturn(popover);
}

} // namespace PopoverPlace
