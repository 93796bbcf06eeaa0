// The Windows menu lists the open design windows: each window's own is
// checked, windows of one name are numbered, choosing another brings that
// one to the front, and a closed window leaves the list.
#include "AppTestSupport.h"
#include "../common/EditionCases.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// The parameter is the name of the edition under which the test runs.
class WindowsMenuList : public apptest::AppTest, public ::testing::WithParamInterface<std::string>
{
protected:
    // Finds the menu by its title and passes over entries without a submenu. A window without such
    // a menu gives null, which callers have to check.
    static QMenu *windowsMenu(QMainWindow *window)
    {
        for (QAction *a : window->menuBar()->actions())
            if (a->menu() && a->text() == QLatin1String("Windows"))
                return a->menu();
        return nullptr;
    }
    // The menu's items titled `title`, read as the menu opens.
    static QList<QAction *> itemsTitled(QMenu *menu, const QString &title)
    {
        // popup() returns at once and announces the opening first, so a list that is filled on
        // opening is current when read. Without it, an older list could be seen.
        menu->popup(QPoint(0, 0));
        QList<QAction *> out;
        // The whole title must match, so "Spring Flyer" does not also count "Spring Flyer 2".
        for (QAction *a : menu->actions())
            if (a->isVisible() && a->text() == title)
                out << a;
        menu->hide();
        return out;
    }
};

} // namespace

TEST_P(WindowsMenuList, ListsTheOpenDesignWindowsAndBringsTheChosenOneToTheFront)
{
    EditionSettings::shared().selectEdition(QString::fromStdString(GetParam()));
    // Done after the edition is chosen and before a window exists, so that both windows get this
    // edition's menus.
    delegate->runAppSpecificMenuSetups();
    auto *spring = new SKTWindowController;
    // The window deletes itself once closed, so its pointer must not be used after close().
    spring->setAttribute(Qt::WA_DeleteOnClose);
    spring->show();
    auto *autumn = new SKTWindowController;
    autumn->setAttribute(Qt::WA_DeleteOnClose);
    autumn->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(autumn));
    // Titled only after being shown, so the menu has to follow later title changes.
    spring->setWindowTitle(QStringLiteral("Spring Flyer"));
    autumn->setWindowTitle(QStringLiteral("Autumn Flyer"));
    spring->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(spring));

    QMenu *menu = windowsMenu(spring);
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> own = itemsTitled(menu, QStringLiteral("Spring Flyer"));
    const QList<QAction *> other = itemsTitled(menu, QStringLiteral("Autumn Flyer"));
    ASSERT_EQ(own.size(), 1);
    ASSERT_EQ(other.size(), 1);
    EXPECT_TRUE(own.first()->isChecked());
    EXPECT_FALSE(other.first()->isChecked());

    other.first()->trigger();
    // Activation goes through the window system and may come late, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([autumn] { return QApplication::activeWindow() == autumn; }, 5000));
    QMenu *autumnMenu = windowsMenu(autumn);
    ASSERT_NE(autumnMenu, nullptr);
    const QList<QAction *> fromAutumn = itemsTitled(autumnMenu, QStringLiteral("Autumn Flyer"));
    ASSERT_EQ(fromAutumn.size(), 1);
    EXPECT_TRUE(fromAutumn.first()->isChecked());

    // Two windows of one name are told apart.
    autumn->setWindowTitle(QStringLiteral("Spring Flyer"));
    EXPECT_EQ(itemsTitled(menu, QStringLiteral("Spring Flyer")).size(), 1);
    EXPECT_EQ(itemsTitled(menu, QStringLiteral("Spring Flyer 2")).size(), 1);

    autumn->close();
    EXPECT_TRUE(itemsTitled(menu, QStringLiteral("Autumn Flyer")).isEmpty());
    // With one window of that name left, its entry carries no number.
    EXPECT_EQ(itemsTitled(menu, QStringLiteral("Spring Flyer")).size(), 1);
    spring->close();
}

// Runs the whole test once for each of the two editions.
INSTANTIATE_TEST_SUITE_P(Editions, WindowsMenuList,
                         ::testing::Values("HTML Zib Pro", "Postrel Pro"), testsupport::EditionCaseName());
