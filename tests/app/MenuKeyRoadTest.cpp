// Every key of an edition's menus, typed in every kind of window the
// edition has (its page, a sheet over the page, the welcome window, the
// shop's windows, the mail recipients and address book), chooses its item
// exactly once when opening the item's menu would enable it, and never
// when it would not; no key names two enabled items, and a text field on a
// sheet keeps the keys it claims (Copy, Paste, Undo). The items' commands
// are cut off for the walk, so only the choosing is counted.
#include "AppTestSupport.h"
#include "../common/EditionCases.h"

#include "canvas/ContextMenuValidation.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/EditionFamily.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "window/mail/MailListWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/shop/ProductListViewWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"
#include "app/WelcomeWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <memory>

namespace menukeyroad {

QString plain(QString title)
{
    return title.remove(u'&');
}

// Every leaf item of `bar` with a key, shown or not.
QList<QAction *> keyedItems(QMenuBar *bar)
{
    QList<QAction *> out;
    std::function<void(QMenu *)> visit = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                visit(a->menu());
            else if (!a->shortcut().isEmpty() && !out.contains(a))
                out << a;
        }
    };
    for (QAction *top : bar->actions())
        if (top->menu())
            visit(top->menu());
    return out;
}

// The menus of `bar` from the bar down to the one holding `item`.
QList<QMenu *> menusDownTo(QMenuBar *bar, QAction *item)
{
    std::function<bool(QMenu *, QList<QMenu *> &)> find = [&](QMenu *menu, QList<QMenu *> &path) {
        path << menu;
        for (QAction *a : menu->actions()) {
            if (a == item)
                return true;
            if (a->menu() && find(a->menu(), path))
                return true;
        }
        path.removeLast();
        return false;
    };
    for (QAction *top : bar->actions()) {
        QList<QMenu *> path;
        if (top->menu() && find(top->menu(), path))
            return path;
    }
    return {};
}

// A control of `in` that takes the focus and no typing (a text field keeps
// its editing keys, as it should), else `in` itself.
QWidget *quietControl(QWidget *in)
{
    for (QWidget *w : in->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && qobject_cast<QAbstractButton *>(w))
            return w;
    return in;
}

struct Front
{
    QString kind;
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
    QPointer<QMenuBar> bar; // the bar whose items answer there
};

class MenuKeyRoad : public apptest::AppTest, public ::testing::WithParamInterface<std::string>
{
protected:
    void TearDown() override
    {
        for (auto it = m_fronts.rbegin(); it != m_fronts.rend(); ++it)
            if (it->window && it->kind != QLatin1String("page") && it->kind != QLatin1String("welcome"))
                it->window->close();
        if (m_page) {
            m_page->setChangesAnswered(true);
            m_page->close();
            delete m_page;
        }
        Bundle::setDisplayName(m_displayName);
        AppTest::TearDown();
    }

    std::shared_ptr<SKTText> box(const QRectF &bounds, const QString &words)
    {
        auto t = std::make_shared<SKTText>();
        t->initWithProperties({{QStringLiteral("textString"), words}});
        t->setBounds(bounds);
        t->setSelectable(true);
        m_page->document()->addInGraphics(t);
        return t;
    }

    bool activate(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window, testsupport::scaledMs(5000));
    }

    // The windows of the edition, each with the bar its keys reach.
    void openFronts(const QString &edition)
    {
        m_displayName = Bundle::displayName();
        launchEdition(edition);
        const bool shop = EditionFamily::is(EditionFamily::Family::Shop);
        if (WelcomeWindowController *welcome = delegate->welcomeWindow(); welcome && !shop) {
            ASSERT_TRUE(activate(welcome));
            auto *bar = welcome->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(bar, nullptr) << "the welcome window has no bar";
            m_fronts.push_back({QStringLiteral("welcome"), welcome, quietControl(welcome), bar});
            welcome->hide();
        }
        if (ShopSettingsWindowController *settings = delegate->shopSettingsWindowController(); settings && shop) {
            ASSERT_TRUE(activate(settings));
            m_fronts.push_back({QStringLiteral("shop"), settings, settings->productsButton, settings->menuBar()});
            QTest::mouseClick(settings->productsButton, Qt::LeftButton);
            ProductListViewWindowController *list = delegate->productListViewWindowController();
            ASSERT_TRUE(list && QTest::qWaitForWindowExposed(list));
            m_fronts.push_back({QStringLiteral("products"), list, list->refreshListingButton, settings->menuBar()});
            list->hide();
            settings->hide();
        }

        m_page = new SKTWindowController;
        ASSERT_TRUE(activate(m_page));
        // Two boxes, one selected: the canvas's commands that need a
        // selection are enabled, also those whose items the rules hide.
        box(QRectF(100, 80, 160, 40), QStringLiteral("Front"));
        auto back = box(QRectF(60, 60, 160, 40), QStringLiteral("Back"));
        m_page->editor()->changeSelectionIndexes({int(m_page->document()->graphics().indexOf(back))});
        m_fronts.push_back({QStringLiteral("page"), m_page, m_page->graphicView(), m_page->menuBar()});

        // A sheet over the page.
        auto *sheet = new QDialog(m_page);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        auto *ok = new QPushButton(QStringLiteral("OK"), sheet);
        auto *field = new QLineEdit(QStringLiteral("words"), sheet);
        auto *layout = new QVBoxLayout(sheet);
        layout->addWidget(field);
        layout->addWidget(ok);
        m_fronts.push_back({QStringLiteral("sheet"), sheet, ok, m_page->menuBar()});
        // A text field keeps its own editing keys (Copy, Paste, Undo).
        m_fronts.push_back({QStringLiteral("sheetField"), sheet, field, m_page->menuBar()});

        // The mail editions' recipients sheet and its address book, reached
        // through the page's own command.
        if (QAction *recipients = m_page->actionForSelector(QStringLiteral("showRecipientSettings:"))) {
            recipients->trigger();
            auto *sheetOfRecipients = m_page->findChild<MailRecipientWindowController *>();
            ASSERT_TRUE(sheetOfRecipients && QTest::qWaitForWindowExposed(sheetOfRecipients));
            m_fronts.push_back({QStringLiteral("recipients"), sheetOfRecipients, sheetOfRecipients->cancelButton(),
                                m_page->menuBar()});
            QTest::mouseClick(sheetOfRecipients->contactsButton(), Qt::LeftButton);
            MailListWindowController *book = sheetOfRecipients->mailListWindowController();
            ASSERT_TRUE(book && QTest::qWaitForWindowExposed(book));
            m_fronts.push_back({QStringLiteral("addressBook"), book, quietControl(book), m_page->menuBar()});
            book->hide();
            sheetOfRecipients->hide();
        }
    }

    // Whether `item` of `bar` answers its key now: shown and enabled as its
    // menu shows it, or a canvas command the rules enable while its item
    // hides (one the edition leaves out has no key).
    bool enabledAsItsMenuOpens(QMenuBar *bar, QAction *item)
    {
        const QList<QMenu *> path = menusDownTo(bar, item);
        bool shown = true;
        for (QMenu *menu : path) {
            Q_EMIT menu->aboutToShow();
            shown = shown && menu->menuAction()->isVisible();
        }
        const bool enabled = shown && item->isVisible() && item->isEnabled();
        bool kept = false;
        const QString action = item->property("canvasAction").toString();
        auto *page = qobject_cast<SKTWindowController *>(bar->window());
        if (!enabled && page && !action.isEmpty() && !ContextMenuValidation::leftOutByEdition(action)
            && !ContextMenuValidation::leftOutByEdition(item->property("canvasWithin").toString()))
            if (const std::optional<MenuItemState> state = page->canvasItemState(item))
                kept = state->enabled;
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            Q_EMIT (*it)->aboutToHide();
        QCoreApplication::processEvents();
        return enabled || kept;
    }

    std::vector<Front> m_fronts;
    SKTWindowController *m_page = nullptr;
    QString m_displayName;
};

} // namespace menukeyroad

using menukeyroad::MenuKeyRoad;

TEST_P(MenuKeyRoad, EachKeyChoosesItsEnabledItemOnceFromEveryWindow)
{
    using namespace menukeyroad;
    openFronts(QString::fromStdString(GetParam()));
    ASSERT_FALSE(HasFatalFailure());

    // The commands are cut off: the walk counts choosing, nothing opens.
    QList<QPointer<QMenuBar>> bars;
    for (const Front &f : m_fronts)
        if (!bars.contains(f.bar))
            bars << f.bar;
    for (QMenuBar *bar : std::as_const(bars))
        for (QAction *a : keyedItems(bar))
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);

    QStringList faults;
    int pressed = 0;
    for (const Front &f : m_fronts) {
        ASSERT_TRUE(f.window && f.focus && f.bar) << f.kind.toStdString() << " went away";
        if (auto *dialog = qobject_cast<QDialog *>(f.window.data()))
            dialog->open();
        ASSERT_TRUE(activate(f.window)) << f.kind.toStdString() << " is not in front";
        const QList<QAction *> items = keyedItems(f.bar);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction *a : items)
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));

        // No key names two items that would both act.
        std::map<QString, QStringList> enabledByKey;
        for (QAction *a : items)
            if (enabledAsItsMenuOpens(f.bar, a))
                for (const QKeySequence &k : a->shortcuts())
                    enabledByKey[k.toString(QKeySequence::PortableText)] << plain(a->text());
        for (const auto &[key, names] : enabledByKey)
            if (names.size() > 1)
                faults << f.kind + QStringLiteral(": %1 names %2").arg(key, names.join(QStringLiteral(" and ")));

        for (int i = 0; i < items.size(); ++i) {
            QAction *item = items[i];
            const QKeyCombination key = item->shortcut()[0];
            // A widget that wants the key asks for it before any shortcut.
            QKeyEvent ask(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
            static_cast<QObject *>(f.focus.data())->event(&ask);
            const bool expected = !ask.isAccepted() && enabledAsItsMenuOpens(f.bar, item);
            for (auto &spy : spies)
                spy->clear();
            f.focus->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(f.focus, key.key(), key.keyboardModifiers());
            QCoreApplication::processEvents();
            ++pressed;
            const QString name = f.kind + u' ' + item->shortcut().toString(QKeySequence::PortableText)
                                 + QStringLiteral(" (") + plain(item->text()) + u')';
            const qsizetype fired = spies[i]->count();
            // A text field may take a key it did not claim as its own
            // (a letter typed with Ctrl+Alt); it never loses its claimed keys.
            const bool field = qobject_cast<QLineEdit *>(f.focus.data());
            if (expected && (field ? fired > 1 : fired != 1))
                faults << name + QStringLiteral(" chose its item %1 times").arg(fired);
            if (!expected && fired != 0)
                faults << name + QStringLiteral(" chose its disabled item %1 times").arg(fired);
            for (int j = 0; j < items.size(); ++j)
                if (j != i && !spies[j]->isEmpty() && !items[j]->shortcuts().contains(item->shortcut()))
                    faults << name + QStringLiteral(" chose %1").arg(plain(items[j]->text()));
        }
        // The page stays under its sheets, the shop's settings under its
        // product list, the recipients under their address book.
        if (f.kind != QLatin1String("page") && f.kind != QLatin1String("recipients") && f.kind != QLatin1String("shop")
            && f.kind != QLatin1String("sheet"))
            f.window->hide();
        if (f.kind == QLatin1String("addressBook"))
            for (const Front &g : m_fronts)
                if (g.kind == QLatin1String("recipients") && g.window)
                    g.window->hide();
    }
    EXPECT_GT(pressed, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, MenuKeyRoad, ::testing::ValuesIn(testsupport::editionNames()),
                         testsupport::EditionCaseName());
