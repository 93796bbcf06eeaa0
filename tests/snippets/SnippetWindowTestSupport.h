/*
 * Drives the canvas and its menus with mouse events in a real document window, so that snippet
 * tests follow the path a user takes. The fixture sets the edition and a settings file in a
 * temporary folder before it builds the window, then keeps plain pointers to the window's view and
 * context menu. A test places a snippet, clicks it, opens the menu on it and chooses an action by
 * name. Teardown hides the menu, drops the window and then puts the former settings path and
 * edition back.
 */
#pragma once
// A document window with its own settings file, and the mouse work of the
// canvas and its context menu that the snippet tests share.
#include "TestSupport.h"
#include "../canvas/MenuFixtures.h"
#include "../window/CanvasMenuClicks.h"
#include "../window/WindowTestSupport.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "window/SKTCanvasContextMenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace snippettest {

// Opens the menu-bar menu that holds `item` and clicks the item.
inline void clickMenuBarItem(SKTWindowController *window, QAction *item)
{
    // A failed ASSERT leaves only this helper, so the calling test runs on unless it checks for a
    // fatal failure.
    ASSERT_NE(item, nullptr);
    QMenu *owner = nullptr;
    // Looks only at the direct entries of the top-level menus; an item inside a submenu counts as
    // not found.
    for (QAction *top : window->menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(item))
            owner = top->menu();
    ASSERT_NE(owner, nullptr);
    // popup() returns at once, so the wait is needed before the menu can take a click.
    owner->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([owner] { return owner->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: owner->isVisible()";
    // Brings the enabled states up to date with the current selection before the item is checked.
    window->validateActions();
    ASSERT_TRUE(item->isEnabled());
    // An action is not a widget, so the click goes to the menu at the middle of the action's
    // rectangle.
    QTest::mouseClick(owner, Qt::LeftButton, {}, owner->actionGeometry(item).center());
}

// Saves a picture of `widget` when ZIB_GRAB_DIR names a folder.
inline void grab(QWidget *widget, const char *name)
{
    const QString folder = qEnvironmentVariable("ZIB_GRAB_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

class CanvasWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edition.apply();
        // Set after apply(), so that the edition's own values are in place first.
        EditionSettings::shared().offerSnippetFormatting = true;
        // The old path has to be read before it is replaced, as teardown needs it.
        savedDefaultsPath = UserDefaults::standard().storagePath();
        UserDefaults::standard().setStoragePath(temp.path() + QStringLiteral("/defaults.json"));
        Alert::clearRecorded();
        window = windowtest::shownWindow();
        window->activateWindow();
        view = window->graphicView();
        menu = window->canvasMenu()->menu();
    }
    void TearDown() override
    {
        // The menu pointer comes from the window, so it is used before the window is reset.
        if (menu)
            menu->hide();
        window.reset();
        UserDefaults::standard().setStoragePath(savedDefaultsPath);
        edition.restore();
        Alert::clearRecorded();
    }
    SKTDocument &doc() { return *window->document(); }
    std::shared_ptr<SKTText> snippet(const QRectF &bounds, const QString &code)
    {
        auto t = menufixtures::text(doc(), bounds, QStringLiteral("HTMLSnippet"));
        t->setTextString(code);
        menufixtures::settle(doc());
        return t;
    }
    QAction *item(const char *action) { return window->canvasMenu()->item(QString::fromLatin1(action)); }
    bool offered(const char *action)
    {
        // An unknown action counts as not offered, the same as a hidden or disabled one.
        QAction *a = item(action);
        return a && a->isVisible() && a->isEnabled();
    }
    void leftClick(const QPointF &canvasPoint, Qt::KeyboardModifiers mods = {})
    {
        // A menu still open would take the click in place of the canvas.
        menu->hide();
        QTest::mouseClick(view, Qt::LeftButton, mods, canvasPoint.toPoint());
    }
    void rightClick(const QPointF &canvasPoint) { canvasmenu::rightClick(window.get(), canvasPoint); }
    void choose(const char *action) { canvasmenu::choose(window.get(), action); }
    // Selects the graphic at `point` and chooses `action` from its menu.
    void command(const QPointF &point, const char *action)
    {
        leftClick(point);
        rightClick(point);
        choose(action);
    }

    windowtest::PlainEdition edition;
    QTemporaryDir temp;
    QString savedDefaultsPath;
    std::unique_ptr<SKTWindowController> window;
    SKTGraphicView *view = nullptr;
    QMenu *menu = nullptr;
};

} // namespace snippettest
