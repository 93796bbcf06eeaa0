#pragma once
// Document windows of a chosen edition with a page saved by our own page
// code, and helpers that choose menu items and click controls like a user.
#include "../window/WindowTestSupport.h"
#include "TestSupport.h"

#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace sheetstest {

class SheetsTest : public windowtest::EditionWindowTest
{
protected:
    // Opens the menu that holds the item of `selector` and clicks the item.
    static void choose(SKTWindowController *w, const char *selector)
    {
        QAction *item = w->actionForSelector(QString::fromLatin1(selector));
        ASSERT_NE(item, nullptr) << selector;
        QMenu *menu = nullptr;
        for (QAction *top : w->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(item))
                menu = top->menu();
        ASSERT_NE(menu, nullptr) << selector;
        menu->popup(w->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: menu->isVisible()";
        ASSERT_TRUE(item->isEnabled()) << selector;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QCoreApplication::processEvents();
    }

    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    // Replaces a field's text by typing.
    static void type(QWidget *field, const QString &text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // Saves the window's page as a package of the edition's extension.
    QString savePage(SKTWindowController *w, const QString &name)
    {
        const QString path = docs + u'/' + name + u'.' + EditionSettings::shared().pageDocumentExtension;
        w->document()->setPageName(name);
        QString error;
        EXPECT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
        return path;
    }

    // Saves a picture of a window when ZIB_SHOT_DIR names a folder.
    static void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("ZIB_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
};

} // namespace sheetstest
