#pragma once
// The one road of the menus' keys. A key pressed in any window of the
// application (a page's, the welcome window, the shop's, a sheet, a window
// that borrows a bar) is looked up in the items of the bar that window
// shows or borrows, validated as opening the item's menu would, and the
// one item it names is chosen once. The items only show their keys: Qt's
// shortcut map never chooses them.
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QWidget;
class SKTAppDelegate;

class MenuKeys : public QObject
{
public:
    explicit MenuKeys(SKTAppDelegate &delegate);

    // The bar whose items answer keys pressed in `window`: its own, else the
    // one it borrows; null when none.
    QMenuBar *barFor(QWidget *window) const;
    // Every item of `bar` that `pressed` names and that can answer it (shown
    // in a shown menu, or a page's command that keeps its key while its item
    // is hidden), with the menu that holds it, in menu order.
    struct Candidate
    {
        QAction *item = nullptr;
        QMenu *menu = nullptr;
    };
    static QList<Candidate> candidates(QMenuBar *bar, const QKeySequence &pressed);
    // Chooses the first of the candidates that validation enables; whether
    // one was chosen.
    bool choose(QWidget *window, const QKeySequence &pressed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether keys pressed in `window` may reach the menus at all.
    bool answersIn(QWidget *window, const QKeyEvent *event) const;

    SKTAppDelegate &m_delegate;
    // The key claimed from Qt's shortcut map, chosen when it is pressed.
    QPointer<QWidget> m_claimWindow;
    QKeySequence m_claimKey;
};
