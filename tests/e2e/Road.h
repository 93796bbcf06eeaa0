#pragma once
// A user's steps through the running application: windows and controls
// found by their object names, menu items clicked by their titles on the
// real menus, typing, clicks and drags with QTest events, and a picture of
// every window the road passes, kept in the build folder
// (e2e-shots/<road>/<nn>-<window>.png) for review.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace e2e {

class Road
{
public:
    explicit Road(const QString &name);

    // The visible top-level window with this object name, or null.
    static QWidget *window(const QString &objectName);
    // The first visible top-level window of type W, or null.
    template <class W> static W *windowOf()
    {
        for (QWidget *w : topLevels())
            if (auto *typed = qobject_cast<W *>(w))
                return typed;
        return nullptr;
    }
    // The child of `in` (or of any visible window) with this object name.
    template <class W = QWidget> static W *control(const QString &objectName, QWidget *in = nullptr)
    {
        if (in)
            return in->findChild<W *>(objectName);
        for (QWidget *w : topLevels())
            if (W *found = w->findChild<W *>(objectName))
                return found;
        return nullptr;
    }
    static QList<QWidget *> topLevels();

    // Waits, handling events, until `condition` holds; false at the time-out
    // (as on an idle machine, scaled by the machine's load).
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000);
    static void settle(int rounds = 3);

    // A left click at `at` (the centre by default), as a mouse gives it.
    static void click(QWidget *w, QPoint at = QPoint(-1, -1));
    static void doubleClick(QWidget *w, QPoint at);
    // Focuses `w`, selects what it holds and types `text` (each line ended
    // by Return when `lines` is set).
    static void type(QWidget *w, const QString &text, bool replace = true);
    // Presses at `from`, moves past the drag distance in steps and releases
    // at `to`.
    static void drag(QWidget *w, QPoint from, QPoint to);

    // Opens the menu titled `menuTitle` of the window's menu bar, checks
    // that the item `itemTitle` is there, visible and enabled after the
    // menu's own validation, and clicks it. False (with `why`) otherwise.
    static bool chooseMenuItem(QMainWindow *window, const QString &menuTitle, const QString &itemTitle,
                               QString *why = nullptr);
    // The item `itemTitle` of the menu `menuTitle`, or null.
    static QAction *menuItem(QMainWindow *window, const QString &menuTitle, const QString &itemTitle);
    // The toolbar item `objectName`, shown and enabled, clicked as a mouse
    // does. False (with `why`) otherwise.
    static bool clickToolbarItem(QMainWindow *window, const QString &objectName, QString *why);

    // Keeps a picture of `w` as the next shot of the road.
    void shot(QWidget *w, const QString &label);
    // A picture of every visible top-level window.
    void shotAll(const QString &label);
    QString shotFolder() const { return m_folder; }
    int shotCount() const { return m_count; }

private:
    QString m_folder;
    int m_count = 0;
};

} // namespace e2e
