#pragma once
// Mouse work on a document window's canvas menu: a right click that opens
// it, and a click on one of its items (through its submenu when it has one).
#include "TestSupport.h"
#include "canvas/SKTGraphicView.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/SKTWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace canvasmenu {

// A right click at a canvas point opens the menu there.
inline void rightClick(SKTWindowController *window, const QPointF &canvasPoint)
{
    SKTGraphicView *view = window->graphicView();
    QMenu *menu = window->canvasMenu()->menu();
    menu->hide();
    const QPoint local = canvasPoint.toPoint();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, view->mapTo(window, local));
    if (!menu->isVisible()) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
    }
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, testsupport::scaledMs(2000))) << "waited for: menu->isVisible()";
}

// Chooses an item of the open menu (or of one of its submenus) with the mouse.
inline void choose(SKTWindowController *window, const char *action)
{
    QMenu *menu = window->canvasMenu()->menu();
    QAction *a = window->canvasMenu()->item(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    QMenu *owner = menu;
    for (QAction *top : menu->actions()) {
        if (top->menu() && top->menu()->actions().contains(a)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(top).center());
            ASSERT_TRUE(QTest::qWaitFor([top] { return top->menu()->isVisible(); }, testsupport::scaledMs(2000))) << "waited for: top->menu()->isVisible()";
            owner = top->menu();
        }
    }
    ASSERT_TRUE(a->isVisible() && a->isEnabled()) << action;
    QTest::mouseClick(owner, Qt::LeftButton, {}, owner->actionGeometry(a).center());
    // The click is taken once the menus have closed; what it posted runs next.
    ASSERT_TRUE(QTest::qWaitFor([menu, owner] { return !menu->isVisible() && !owner->isVisible(); }, testsupport::scaledMs(2000)))
        << "the menu stayed open after choosing " << action;
    QCoreApplication::processEvents();
}

} // namespace canvasmenu
