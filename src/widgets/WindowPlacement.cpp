/*
 * Places top-level windows and keeps the frames of named window kinds in the user defaults. An
 * application-wide event filter drives it: the first show restores, fits or centres a window,
 * later moves and resizes note its normal frame, and hiding, closing, a state change or quitting
 * saves it. Each window's state lives in dynamic properties on the widget, so it goes with the
 * window. The window manager's frame is known only some time after showing, so timers check the
 * placement again. remember must come before the first show, and install after the application
 * exists.
 */
#include "widgets/WindowPlacement.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

namespace {

constexpr const char *kKindProperty = "zibWindowKind";
constexpr const char *kPlacedProperty = "zibWindowPlaced";
constexpr const char *kNormalFrameProperty = "zibNormalFrame";

bool isPlaceable(const QWidget *w)
{
    if (!w || !w->isWindow() || qobject_cast<const QMenu *>(w))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow:
        return false;
    default:
        return true;
    }
}

// The window handle reads them from the window system again after every
// configure notification.
QMargins drawnFrameMargins(const QWidget *w)
{
    const QWindow *handle = w->isWindow() ? w->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

// The frame the window manager draws, once it is known; an assumed one before.
QMargins frameOf(const QWidget *w)
{
    const QMargins drawn = drawnFrameMargins(w);
    // All-zero margins count as not framed yet; until then 8 pixels at the sides and bottom and 32
    // at the top are assumed.
    return w->isVisible() && !drawn.isNull() ? drawn : kAssumedFrame;
}

// The size a window will show at: its own once set, else what its layout asks.
QSize intendedSize(const QWidget *w)
{
    if (w->testAttribute(Qt::WA_Resized))
        return w->size();
    // sizeHint is invalid (-1 by -1) for a plain widget without a layout, so the last step keeps
    // the size at least 1 by 1.
    return w->sizeHint().expandedTo(w->minimumSize()).expandedTo(QSize(1, 1));
}

bool isFramed(const QWidget *w)
{
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void save(QWidget *w)
{
    const QString kind = w->property(kKindProperty).toString();
    // A window that was never placed has no frame worth keeping, and one without a kind has no key
    // to keep it under.
    if (kind.isEmpty() || !w->property(kPlacedProperty).toBool())
        return;
    // For a maximised window this is the frame noted before, so the entry holds both the size to
    // return to and the maximised flag.
    QRect normal = w->property(kNormalFrameProperty).toRect();
    if (!normal.isValid())
        normal = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    const QVariantMap frame{{QStringLiteral("x"), normal.x()},
                            {QStringLiteral("y"), normal.y()},
                            {QStringLiteral("width"), normal.width()},
                            {QStringLiteral("height"), normal.height()},
                            {QStringLiteral("maximized"), bool(w->windowState() & Qt::WindowMaximized)}};
    UserDefaults &defaults = UserDefaults::standard();
    // save can run for both the close and the hide of one window, so the defaults are written only
    // when the frame differs.
    if (defaults.dictionaryForKey(defaultsKey(kind)) != frame)
        defaults.setObject(frame, defaultsKey(kind));
}

// A window with a parent (a sheet) takes its size from the saved frame and
// its place from its parent.
bool restore(QWidget *w, const QRect &available)
{
    const QVariantMap frame = UserDefaults::standard().dictionaryForKey(defaultsKey(w->property(kKindProperty).toString()));
    if (frame.isEmpty())
        return false;
    const QRect saved(frame.value(QStringLiteral("x")).toInt(), frame.value(QStringLiteral("y")).toInt(),
                      frame.value(QStringLiteral("width")).toInt(), frame.value(QStringLiteral("height")).toInt());
    if (saved.width() > 0 && saved.height() > 0) {
        const QSize size = saved.size().boundedTo(w->maximumSize()).expandedTo(w->minimumSize());
        const QWidget *parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (parent && parent->isVisible())
            w->setGeometry(centred(size, parent->geometry(), available, frameOf(w)));
        else
            w->setGeometry(fitted(QRect(saved.topLeft(), size), available, frameOf(w)));
    }
    // The normal frame is set first and the maximised bit added to it; placeAtFirstShow then stops
    // at its isFramed check.
    if (frame.value(QStringLiteral("maximized")).toBool())
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    return true;
}

// Some window managers place the frame, not the window, where a window asks
// to be: it lands one title bar lower than asked. Placed again by its frame
// (as QWidget::move does), it lies where it should.
void checkRefitHeld(QWidget *w, int tries = 2)
{
    // The window is the timer's context, so nothing runs once it is destroyed. With two tries the
    // checks come about 200 and 400 ms after the refit.
    QTimer::singleShot(200, w, [w, tries] {
        if (!w->isVisible() || !isFramed(w))
            return;
        const QRect available = availableGeometry(w);
        if (available.isEmpty() || available.contains(shownFrame(w)))
            return;
        const QMargins frame = frameOf(w);
        const QRect r = fitted(w->geometry(), available, frame);
        w->resize(r.size());
        // move takes the frame's corner, while geometry gives the client's: with margins of 8 and
        // 32, a client corner at (8, 32) is asked for as (0, 0).
        w->move(r.topLeft() - QPoint(frame.left(), frame.top()));
        if (tries > 1)
            checkRefitHeld(w, tries - 1);
    });
}

// Once the window manager has framed the window its real frame is known:
// a frame larger than assumed must not push the window off the screen.
// A busy window manager can take its time: ask again until the frame is
// known, for half a minute at most (without a window manager it never is).
void refitWhenFramed(QWidget *w, QDeadlineTimer until = QDeadlineTimer(30000))
{
    QTimer::singleShot(100, w, [w, until] {
        if (!w->isVisible() || !isFramed(w))
            return;
        const QRect frame = shownFrame(w);
        // No margins around the client rectangle means the frame is not known yet. The same
        // deadline is passed on, so the retries every 100 ms share one limit of 30 seconds.
        if (frame == w->geometry()) {
            if (!until.hasExpired())
                refitWhenFramed(w, until);
            return;
        }
        const QRect available = availableGeometry(w);
        if (!available.isEmpty() && !available.contains(frame)) {
            w->setGeometry(fitted(w->geometry(), available, frameOf(w)));
            checkRefitHeld(w);
        }
    });
}

void placeAtFirstShow(QWidget *w)
{
    // Marked before any geometry is set, so that the moves and resizes caused below are already
    // noted as the normal frame, and a later show does not place the window again.
    w->setProperty(kPlacedProperty, true);
    refitWhenFramed(w);
    const QRect available = availableGeometry(w);
    if (available.isEmpty())
        return;
    const bool restored = !w->property(kKindProperty).toString().isEmpty() && restore(w, available);
    if (!isFramed(w))
        return;
    // WA_Moved says that the window was already given a position. That position is kept apart from
    // the fitting; other windows without a restored frame are centred below.
    if (restored || w->testAttribute(Qt::WA_Moved)) {
        w->setGeometry(fitted(w->geometry(), available, frameOf(w)));
        return;
    }
    const QWidget *parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QRect over = parent && parent->isVisible() ? parent->geometry() : available;
    w->setGeometry(centred(intendedSize(w), over, available, frameOf(w)));
}

class Watcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The filter sees every event of the application, so other types leave here before the
        // object is looked at. It returns false throughout, so no event is held back.
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            break;
        default:
            return false;
        }
        if (!object->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(object);
        if (!w->isWindow() || !isPlaceable(w))
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!w->property(kPlacedProperty).toBool())
                placeAtFirstShow(w);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Geometry from before the placement or from a maximised state must not replace the
            // normal frame, or the window would later come back with the wrong one.
            if (w->property(kPlacedProperty).toBool() && isFramed(w) && w->isVisible())
                w->setProperty(kNormalFrameProperty, w->geometry());
            break;
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::WindowStateChange:
            save(w);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

// With the assumed frame, a 1920 by 1080 area at (0, 0) leaves 1904 by 1040 at (8, 32). A 400 by
// 300 window wanted at (1800, 0) keeps its size and moves to (1512, 32). When the frame leaves no
// room at all, the wanted rectangle comes back unchanged.
QRect fitted(const QRect &wanted, const QRect &available, const QMargins &frame)
{
    const QRect inner = available.marginsRemoved(frame);
    if (inner.isEmpty())
        return wanted;
    QRect r(wanted.topLeft(), wanted.size().boundedTo(inner.size()));
    if (r.right() > inner.right())
        r.moveRight(inner.right());
    if (r.bottom() > inner.bottom())
        r.moveBottom(inner.bottom());
    if (r.left() < inner.left())
        r.moveLeft(inner.left());
    if (r.top() < inner.top())
        r.moveTop(inner.top());
    return r;
}

QRect centred(const QSize &size, const QRect &parent, const QRect &available, const QMargins &frame)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(parent.center());
    return fitted(r, available, frame);
}

QRect shownFrame(const QWidget *window)
{
    return window->geometry().marginsAdded(drawnFrameMargins(window));
}

QRect availableGeometry(const QWidget *window)
{
    QScreen *screen = nullptr;
    if (window) {
        screen = window->screen();
        if (!screen && window->parentWidget())
            screen = window->parentWidget()->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the rectangle is empty, which the callers here take as a sign to leave
    // the window where it is.
    return screen ? screen->availableGeometry() : QRect();
}

void fitToScreen(QWidget *window)
{
    if (!window || !isFramed(window))
        return;
    const QRect available = availableGeometry(window);
    if (!available.isEmpty())
        window->setGeometry(fitted(QRect(window->pos(), intendedSize(window)), available, frameOf(window)));
}

void centreOn(QWidget *window, const QWidget *parent)
{
    if (!window)
        return;
    // The parent's screen decides, even when the parent is hidden; the window is then centred on
    // that screen's available area instead of on the parent.
    const QRect available = availableGeometry(parent ? parent : window);
    if (available.isEmpty())
        return;
    const QWidget *top = parent ? parent->window() : nullptr;
    const QRect over = top && top->isVisible() ? top->geometry() : available;
    window->setGeometry(centred(intendedSize(window), over, available, frameOf(window)));
}

void remember(QWidget *window, const QString &kind)
{
    if (window)
        window->setProperty(kKindProperty, kind);
}

QString defaultsKey(const QString &kind)
{
    return QStringLiteral("WindowFrame ") + kind;
}

bool Watching::s_installed = false;

void install()
{
    if (Watching::s_installed || !qApp)
        return;
    Watching::s_installed = true;
    auto *watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
    // Windows still open at the end keep their frames too.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, watcher, [] {
        // Windows hidden earlier were handled at their Hide event, so only the visible ones are
        // left.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                save(w);
    });
}

bool isInstalled()
{
    return Watching::s_installed;
}

} // namespace WindowPlacement
