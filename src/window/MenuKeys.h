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
// hold yet; each brings its key to choose().
void holdKeys(QWidget *window, QMenuBar *bar);

} // namespace MenuKeys
