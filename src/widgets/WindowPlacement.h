#pragma once
// Where windows go on the screen. Every top-level window is fitted into the
// available area of its screen when it is first shown; sheets and the
// progress window are centred on the window they belong to; some window
// kinds keep their frame and maximised state from one showing (and one run)
// to the next.
#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

namespace WindowPlacement {

// Room a window manager's frame takes around a window that is not mapped yet.
inline constexpr QMargins kAssumedFrame{8, 32, 8, 8};

// The client rectangle `wanted` moved, and shrunk when it must, so that with
// `frame` around it it lies wholly inside `available`.
QRect fitted(const QRect &wanted, const QRect &available, const QMargins &frame = kAssumedFrame);

// The client rectangle of `size` centred on `parent` (a client rectangle),
// then fitted into `available`.
QRect centred(const QSize &size, const QRect &parent, const QRect &available,
              const QMargins &frame = kAssumedFrame);

// The usable area of the screen the window is on (else its parent's, else
// the primary screen's).
QRect availableGeometry(const QWidget *window);

// The frame around a top-level window as the window manager draws it now
// (the client rectangle while it has not framed it). QWidget::frameGeometry()
// keeps the frame read at the window's last move or resize, which can come
// before the window manager framed it, and then stays unframed.
QRect shownFrame(const QWidget *window);

// Fits a window into its screen now.
void fitToScreen(QWidget *window);
// Centres a window on `parent`'s window (the screen when null) and fits it.
void centreOn(QWidget *window, const QWidget *parent);

// The window of this kind restores the frame and maximised state its kind
// had when last hidden, at its first showing; changes are kept under the
// user default "WindowFrame <kind>".
void remember(QWidget *window, const QString &kind);
QString defaultsKey(const QString &kind);

// Installs the application-wide watcher that fits every window at its first
// showing and keeps the remembered kinds. Without it (offscreen tests) only
// the explicit calls above place windows.
void install();
bool isInstalled();

// The owner of the watcher's state.
class Watching
{
    friend void install();
    friend bool isInstalled();
    // Whether install put the watcher in place; set once, on the application.
    static bool s_installed;
};

} // namespace WindowPlacement
