// Every menu shortcut answers from every window of an edition where its
// item is enabled: the page's window, a button of its inspector, the shop's
// product list, the recipients sheet and its address book. Each key is a
// real key press to the window in front; the item it names must be chosen.
// Quit comes last and must close every window, showing the busy pointer
// while they close.
#include "RoadTest.h"
#include "CupsPeer.h"

#include "app/QuitRequests.h"
#include "platform/Printer.h"
#include "window/mail/MailListWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/shop/ProductListViewWindowController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCursor>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>

using namespace e2e;

namespace {

enum class Front { Page, Inspector, Products, Recipients, AddressBook };

struct ShortcutCase
{
    const char *edition;
    Front front;
    const char *templateFile; // the site's template; empty: the chooser's first
};

std::string caseName(const ::testing::TestParamInfo<ShortcutCase> &info)
{
    static const char *const fronts[] = {"Page", "Inspector", "Products", "Recipients", "AddressBook"};
    QString name = QString::fromUtf8(info.param.edition) + QString::fromLatin1(fronts[int(info.param.front)]);
    name.remove(u' ');
    return name.toStdString();
}

// The shown leaves of `bar`'s shown menus.
QList<QAction *> shownItems(QMenuBar *bar)
{
    QList<QAction *> out;
    std::function<void(QMenu *)> visit = [&](QMenu *menu) {
        Q_EMIT menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            if (a->menu())
                visit(a->menu());
            else
                out << a;
        }
        Q_EMIT menu->aboutToHide();
    };
    for (QAction *top : bar->actions())
        if (top->menu() && top->isVisible())
            visit(top->menu());
    return out;
}

// Whether `item` is enabled as its menu shows it now.
bool enabledNow(QAction *item)
{
    for (QObject *o : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o)) {
            Q_EMIT menu->aboutToShow();
            Q_EMIT menu->aboutToHide();
        }
    Road::settle(1);
    return item->isEnabled();
}

// A control of `in` that takes the focus and no typing (a text field
// keeps its editing keys, as it should).
QWidget *focusableControl(QWidget *in)
{
    for (QWidget *w : in->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSlider *>(w))
            && !qobject_cast<QComboBox *>(w->parentWidget()))
            return w;
    return nullptr;
}

// Calls `closed` when `window` is asked to close.
class CloseWatch : public QObject
{
public:
    CloseWatch(QWidget *window, std::function<void()> closed) : m_closed(std::move(closed))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            m_closed();
        return false;
    }

private:
    std::function<void()> m_closed;
};

} // namespace

class ShortcutRoad : public RoadTest, public ::testing::WithParamInterface<ShortcutCase>
{
protected:
    // The process's printing reaches the suite's print server from its
    // first print on, whichever suite prints first.
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
    // Printing here leaves no print geometry or panel script behind.
    FreshPrintState m_print;

    // The window in front, the widget holding its focus and the bar its
    // menus stand in; false (with a failure) when the road there breaks.
    bool reachFront(Road &road, const ShortcutCase &c, QWidget **front, QWidget **focus, QMenuBar **bar)
    {
        if (c.front == Front::Products) {
            ShopSettingsWindowController *shop = startShop();
            if (!shop)
                return false;
            Road::click(shop->productsButton);
            ProductListViewWindowController *list = delegate->productListViewWindowController();
            EXPECT_TRUE(list && QTest::qWaitForWindowExposed(list));
            if (!list)
                return false;
            *front = list;
            *focus = list->refreshListingButton;
            *bar = shop->menuBar();
            return true;
        }
        SKTWindowController *w = makeSite(road, QString::fromUtf8(c.edition), QStringLiteral("Keys"),
                                          QString::fromUtf8(c.templateFile));
        if (!w)
            return false;
        *bar = w->menuBar();
        *front = w;
        *focus = w->graphicView();
        if (c.front == Front::Inspector) {
            // The inspector shows the controls of what is selected.
            w->graphicView()->setFocus();
            QTest::keyClick(w->graphicView(), Qt::Key_A, Qt::ControlModifier);
            Road::settle();
            if (!w->inspectorView()->isVisible())
                QTest::keyClick(w->graphicView(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
            Road::settle();
            *focus = focusableControl(w->inspectorView());
            EXPECT_NE(*focus, nullptr) << "no control in the inspector";
            return *focus != nullptr;
        }
        if (c.front == Front::Recipients || c.front == Front::AddressBook) {
            QString why;
            EXPECT_TRUE(Road::clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
            auto *recipients = w->findChild<MailRecipientWindowController *>();
            EXPECT_TRUE(recipients && QTest::qWaitForWindowExposed(recipients));
            if (!recipients)
                return false;
            *front = recipients;
            *focus = recipients->cancelButton();
            if (c.front == Front::AddressBook) {
                Road::click(recipients->contactsButton());
                MailListWindowController *book = recipients->mailListWindowController();
                EXPECT_TRUE(book && QTest::qWaitForWindowExposed(book));
                if (!book)
                    return false;
                *front = book;
                *focus = focusableControl(book);
            }
        }
        return *focus != nullptr;
    }
};

TEST_P(ShortcutRoad, EveryEnabledMenuShortcutAnswersFromTheWindowInFront)
{
    const ShortcutCase c = GetParam();
    Road road(QStringLiteral("shortcuts-") + QString::fromStdString(caseName({c, 0})));
    // Choosers and the print panel answer Cancel; nothing waits for a person.
    Printer::setPanelResponder([](QPrinter &) { return false; });
    QWidget *front = nullptr, *focus = nullptr;
    QMenuBar *bar = nullptr;
    ASSERT_TRUE(reachFront(road, c, &front, &focus, &bar));
    road.shot(front, QStringLiteral("front"));
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    QPointer<QWidget> kept(front);

    // Every item keeps the key the edition's menus give it, whichever
    // window's command answers it.
    const QList<QAction *> shown = shownItems(bar);
    QList<QAction *> items;
    for (QAction *a : shown)
        if (!a->shortcut().isEmpty())
            items << a;
    std::function<void(const QList<MainMenuTable::Node> &)> keysKept = [&](const QList<MainMenuTable::Node> &nodes) {
        for (const MainMenuTable::Node &n : nodes) {
            if (n.separator || n.hidden)
                continue;
            keysKept(n.children);
            if (n.shortcut.isEmpty())
                continue;
            for (QAction *a : shown) {
                if (a->property("outlet").toString() == n.outlet) {
                    EXPECT_TRUE(a->shortcuts().contains(QKeySequence(n.shortcut, QKeySequence::PortableText)))
                        << QString(a->text()).remove(u'&').toStdString() << " lost " << n.shortcut.toStdString();
                }
            }
        }
    };
    keysKept(delegate->mainMenu().bar());

    QStringList silent, answered;
    QAction *quit = nullptr;
    for (QAction *item : items) {
        const QString selector = item->property("selector").toString();
        if (selector == QLatin1String("terminate:")) {
            quit = item;
            continue;
        }
        // Hiding the application takes every window away, and Close the one
        // in front: no key after them reaches it.
        if (selector == QLatin1String("hide:") || selector == QLatin1String("performClose:") || !enabledNow(item))
            continue;
        ASSERT_TRUE(kept) << "the window in front went away";
        front->raise();
        front->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(front));
        focus->setFocus(Qt::OtherFocusReason);
        QSignalSpy chosen(item, &QAction::triggered);
        const QKeyCombination key = item->shortcut()[0];
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        Road::settle();
        const QString name = item->shortcut().toString(QKeySequence::PortableText) + QStringLiteral(" (")
                             + QString(item->text()).remove(u'&') + u')';
        (chosen.isEmpty() ? silent : answered) << name;
        // A toggle that hid the control in front is chosen again.
        if (!focus->isVisible())
            item->trigger();
        // Windows the item opened go, so the next key reaches the same window.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && !before.contains(w))
                w->close();
        Road::settle();
    }
    EXPECT_TRUE(silent.isEmpty()) << "silent in front: " << silent.join(QStringLiteral(", ")).toStdString()
                                  << "\nanswered: " << answered.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(answered.isEmpty());

    // Quit closes every window, with the busy pointer while they go; a page
    // that asks about its changes is answered under the plain pointer.
    ASSERT_NE(quit, nullptr) << "no Quit with a shortcut";
    ASSERT_TRUE(enabledNow(quit));
    front->raise();
    front->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(front));
    focus->setFocus(Qt::OtherFocusReason);
    auto pointer = [] { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; };
    QList<int> askedUnder;
    Alert::setResponder([&](const Alert::Record &) {
        askedUnder << pointer();
        return int(Alert::SecondButton); // "No": nothing more to save
    });
    int closedUnder = -2;
    CloseWatch watch(front, [&] { closedUnder = pointer(); });
    const bool unsaved = QuitRequests::anyPageUnsaved();
    const QKeyCombination key = quit->shortcut()[0];
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    if (unsaved) {
        EXPECT_FALSE(askedUnder.isEmpty()) << "no page asked about its changes";
        EXPECT_FALSE(askedUnder.contains(int(Qt::WaitCursor)));
    } else {
        EXPECT_EQ(closedUnder, int(Qt::WaitCursor));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer stayed";
    EXPECT_TRUE(Road::waitFor([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow())
                return false;
        return true;
    }, 10000)) << "a window stayed open after Quit";
}

INSTANTIATE_TEST_SUITE_P(
    Editions, ShortcutRoad,
    // The product list is the shop edition's.
    ::testing::Values(ShortcutCase{"Thrisk", Front::Products, ""},
                      ShortcutCase{"Pelorin Greeting Card Designer", Front::Page, ""},
                      ShortcutCase{"Pelorin Greeting Card Designer", Front::Inspector, ""},
                      ShortcutCase{"HTML Zib Pro", Front::Page, "Starter.varudid"},
                      ShortcutCase{"HTML Zib Pro", Front::Inspector, "Starter.varudid"},
                      ShortcutCase{"Ossel RED Email Designer", Front::Recipients, "Newsletter.xlv"},
                      ShortcutCase{"Ossel RED Email Designer", Front::AddressBook, "Newsletter.xlv"}),
    caseName);

