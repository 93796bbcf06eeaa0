#pragma once
// The one road of the menus' keys. The items of a bar only show their keys;
// a key pressed in a window is chosen here from the bar that window shows
// (or borrows), validated as opening the item's menu would, and the one
// item it names is chosen once.
//
// A window with a bar holds one key per distinct key sequence of its items:
// Qt's shortcut map only matches the pressed key (keyboard layouts, a text
// field that wants its own Copy), and the held key brings it here.
#include <QKeySequence>
#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace MenuKeys {

// What the keys ask of the window that shows a bar beyond its items: a
// page's canvas commands keep their keys while their items are hidden.
class WindowKeyRules
{
public:
    virtual ~WindowKeyRules() = default;
    // Whether `item`'s key acts also while its item is hidden.
    virtual bool keepsKeyWhileHidden(QAction *item) const = 0;
    // Whether such a key acts now, validated as opening its menu would.
    virtual bool keyEnabled(QAction *item) const = 0;
};

struct Candidate
{
    QAction *item = nullptr;
    QList<QMenu *> menus; // from the bar's menu down to the one holding the item
};

// Every item of `bar` with the key `pressed` that can answer it (shown in a
// shown menu, or a page's command that keeps its key while its item is
// hidden), with the menu that holds it, in menu order.
QList<Candidate> candidates(QMenuBar *bar, const QKeySequence &pressed);

// Chooses the first candidate that validation enables; whether one was chosen.
bool choose(QMenuBar *bar, const QKeySequence &pressed);

// Gives `window` a held key for every key of `bar`'s items that it does not
// hold yet; each brings its key to choose(). `rules` (kept once given; it
// lives as long as the window) answers for the keys of `window`'s bars.
void holdKeys(QWidget *window, QMenuBar *bar, const WindowKeyRules *rules = nullptr);

} // namespace MenuKeys
