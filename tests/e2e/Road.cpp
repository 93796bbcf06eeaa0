/*
 * Drives a Qt widgets application the way a user would. Lookups find visible windows by object
 * name and menus by shown title; the actions send QTest mouse and key events to the widget and
 * then settle, so queued work runs before the next step. The longest path is chooseMenuItem, which
 * finds a menu, opens it, looks up the item, clicks it and confirms that it triggered. These steps
 * are static and share no state; a Road object holds just the folder and running number of its
 * pictures.
 */
#include "Road.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

namespace e2e {

namespace {

QString plainTitle(QString text)
{
    // Drops every mnemonic mark, so "&File" compares equal to "File". Titles passed in by callers
    // are not stripped and must come without "&".
    text.remove(u'&');
    return text;
}

QString fileLabel(QString label)
{
    // A whole run of other characters becomes one underscore: "File > Add Page" gives
    // "File_Add_Page". Slashes go too, so a label cannot add a folder level.
    label.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return label;
}

QMenu *menuNamed(QMainWindow *window, const QString &menuTitle)
{
    if (!window)
        return nullptr;
    // The menu bar wins over a toolbar button of the same title.
    for (QAction *a : window->menuBar()->actions())
        if (a->menu() && a->isVisible() && plainTitle(a->text()) == menuTitle)
            return a->menu();
    // Else a menu button of the window's toolbar.
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (bar->isVisible())
            for (QToolButton *button : bar->findChildren<QToolButton *>())
                if (button->isVisible() && button->menu() && plainTitle(button->text()) == menuTitle)
                    return button->menu();
    return nullptr;
}

// The item titled `title`, or else one whose title its validation grew
// from it ("Undo" shown as "Undo Move").
QAction *itemTitled(QMenu *menu, const QString &title)
{
    // An exact title returns at once, even after a grown one was seen; otherwise the first grown
    // one counts. The added space keeps "Undo" from matching "Undone". Visibility is not tested
    // here, so the caller has to check it.
    QAction *grown = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString text = plainTitle(a->text());
        if (text == title)
            return a;
        if (!grown && text.startsWith(title + u' '))
            grown = a;
    }
    if (grown)
        return grown;
    // Else in a shown submenu (File > Add Page > "Add Page...").
    for (QAction *a : menu->actions())
        if (a->menu() && a->isVisible())
            if (QAction *inner = itemTitled(a->menu(), title))
                return inner;
    return nullptr;
}

// The titles `menu` shows, a submenu's after its title and ">", for a
// failure's message.
QStringList shownTitles(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        out << plainTitle(a->text());
        if (a->menu())
            for (const QString &inner : shownTitles(a->menu()))
                out << plainTitle(a->text()) + QStringLiteral(" > ") + inner;
    }
    return out;
}

// The menu below `menu` (or `menu` itself) that holds `item`.
QMenu *menuHolding(QMenu *menu, QAction *item)
{
    // Direct membership is tested before descending, so the result is the menu whose own action
    // list has the item, which is where its geometry can be asked for.
    if (menu->actions().contains(item))
        return menu;
    for (QAction *a : menu->actions())
        if (a->menu())
            if (QMenu *inner = menuHolding(a->menu(), item))
                return inner;
    return nullptr;
}

} // namespace

Road::Road(const QString &name)
{
    m_folder = QCoreApplication::applicationDirPath() + QStringLiteral("/e2e-shots/") + fileLabel(name);
    // Pictures of an earlier run go first. Names that fileLabel maps to the same text share a
    // folder, so the later Road empties it.
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder);
}

QList<QWidget *> Road::topLevels()
{
    QList<QWidget *> out;
    // An open QMenu is a top-level widget too; it is left out so that lookups and shotAll see
    // windows only.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu *>(w))
            out.append(w);
    return out;
}

QWidget *Road::window(const QString &objectName)
{
    for (QWidget *w : topLevels())
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

bool Road::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(testsupport::scaledMs(timeoutMs));
    // The condition is tested before the deadline, so it runs at least once, and one that already
    // holds returns without handling events.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents does not by itself carry out deleteLater from here, so deferred deletions
        // are sent explicitly; without this, closed windows could linger.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

void Road::settle(int rounds)
{
    // Handling one event may post another, hence several rounds. The number is fixed, so this does
    // not wait for timers or workers; use waitFor for those.
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void Road::click(QWidget *w, QPoint at)
{
    if (!w)
        return;
    // A negative x stands for the centre; y is not looked at.
    if (at.x() < 0)
        at = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    settle();
}

void Road::doubleClick(QWidget *w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    settle();
}

void Road::type(QWidget *w, const QString &text, bool replace)
{
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    if (replace) {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        else
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    }
    // Return is pressed between lines, not after the last: "a\nb" types a, Return, b, while "a\n"
    // ends with Return.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClicks(w, lines.at(i));
    }
    settle();
}

void Road::drag(QWidget *w, QPoint from, QPoint to)
{
    // The first move goes just past the drag threshold, so the widget sees a drag start even when
    // `to` is close to `from`.
    const int distance = QApplication::startDragDistance() + 2;
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, from + QPoint(distance, 0));
    const int steps = 5;
    // From (100,100) to (200,150) the moves reach (120,110), (140,120) and so on; the fifth lands
    // exactly on `to`.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    settle();
}

QAction *Road::menuItem(QMainWindow *window, const QString &menuTitle, const QString &itemTitle)
{
    // The menu is not opened, so its validation does not run and the item's title and state are as
    // they were last left.
    QMenu *menu = menuNamed(window, menuTitle);
    return menu ? itemTitled(menu, itemTitle) : nullptr;
}

bool Road::chooseMenuItem(QMainWindow *window, const QString &menuTitle, const QString &itemTitle, QString *why)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    QMenu *menu = menuNamed(window, menuTitle);
    if (!menu) {
        QStringList shown;
        for (QAction *a : window ? window->menuBar()->actions() : QList<QAction *>())
            if (a->menu() && a->isVisible())
                shown << plainTitle(a->text());
        return fail(QStringLiteral("no menu \"%1\" (the bar shows: %2)").arg(menuTitle, shown.join(QStringLiteral("; "))));
    }
    // Opening the menu runs its validation, as the user's click does.
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    // popup returns at once, so the menu must be waited for.
    if (!waitFor([menu] { return menu->isVisible(); }, 5000))
        return fail(QStringLiteral("menu \"%1\" did not open").arg(menuTitle));
    // Looked up only after opening, because validation may change titles, visibility and enabled
    // state.
    QAction *item = itemTitled(menu, itemTitle);
    // An item of a submenu is clicked in its submenu, opened where it opens.
    if (QMenu *holder = item ? menuHolding(menu, item) : nullptr; holder && holder != menu) {
        menu->hide();
        holder->popup(window->mapToGlobal(QPoint(10, 10)));
        if (!waitFor([holder] { return holder->isVisible(); }, 5000))
            return fail(QStringLiteral("the submenu of \"%1\" did not open").arg(itemTitle));
        // From here on, hiding, geometry and the click all concern the submenu.
        menu = holder;
    }
    // Each failure from here hides the menu first, so no popup stays open over the next step.
    if (!item || !item->isVisible()) {
        menu->hide();
        return fail(QStringLiteral("no item \"%1\" in menu \"%2\" (it shows: %3)")
                        .arg(itemTitle, menuTitle, shownTitles(menu).join(QStringLiteral("; "))));
    }
    if (!item->isEnabled()) {
        menu->hide();
        return fail(QStringLiteral("\"%1\" > \"%2\" is disabled").arg(menuTitle, itemTitle));
    }
    const QRect geometry = menu->actionGeometry(item);
    bool triggered = false;
    // The click alone proves nothing, so the signal is watched. The lambda refers to a local and
    // is disconnected before the function returns.
    const auto c = QObject::connect(item, &QAction::triggered, [&triggered] { triggered = true; });
    QTest::mouseMove(menu, geometry.center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, geometry.center());
    QObject::disconnect(c);
    if (!triggered) {
        menu->hide();
        return fail(QStringLiteral("clicking \"%1\" > \"%2\" did nothing").arg(menuTitle, itemTitle));
    }
    settle();
    return true;
}

void Road::shot(QWidget *w, const QString &label)
{
    if (!w)
        return;
    settle();
    // The number is raised first and padded to two digits: the third shot, labelled "add page",
    // becomes "03-add_page.png". A null widget uses up no number.
    const QString path = QStringLiteral("%1/%2-%3.png").arg(m_folder).arg(++m_count, 2, 10, QLatin1Char('0')).arg(fileLabel(label));
    w->grab().save(path);
}

void Road::shotAll(const QString &label)
{
    // Windows without an object name are labelled by class name.
    for (QWidget *w : topLevels())
        shot(w, label + u'-' + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName()));
}

bool Road::clickToolbarItem(QMainWindow *window, const QString &objectName, QString *why)
{
    QWidget *button = testsupport::shownToolbarButton(window, objectName, why);
    if (!button)
        return false;
    // True means the button was found and clicked; unlike chooseMenuItem, nothing checks that the
    // click had an effect.
    click(button);
    return true;
}

} // namespace e2e
