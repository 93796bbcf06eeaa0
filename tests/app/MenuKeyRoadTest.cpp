// Every key of an edition's menus, typed in every kind of window the
// edition has (its page, a sheet over the page, the welcome window, the
// shop's windows, the mail recipients and address book) and with the focus
// wherever the user's last step left it on the page (a menu closed with
// Escape or a second click or opened by its key, an alert or a sheet
// closed, the side bar, a field of the inspector), chooses its item exactly
// once when the item reads enabled in its opened menu, and never when it
// does not; no key names two enabled items, and a text field keeps the keys
// it claims. The items' commands are cut off for that walk, so only the
// choosing is counted. Then, with the commands in place, Ctrl+S after each
// of those steps writes the page and Ctrl+Z takes back the edit.
#include "AppTestSupport.h"
#include "XvfbChild.h"
#include "../common/EditionCases.h"

#include "canvas/ContextMenuValidation.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/EditionFamily.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/AlertWindow.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/mail/MailListWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/shop/ProductListViewWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"
#include "app/WelcomeWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <memory>

namespace menukeyroad {

QString plain(QString title)
{
    return title.remove(u'&');
}

// A menu takes the focus from its window offscreen and keeps it hidden;
// on a desktop a menu never takes it. Gives it back as the desktop keeps it.
bool bringBack(QWidget *window)
{
    if (QGuiApplication::focusWindow() != window->windowHandle() && window->windowHandle())
        window->windowHandle()->requestActivate();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, testsupport::scaledMs(3000));
}

// Offscreen, a menu or sheet hidden a while ago may take the activation
// from its window late, or leave none; on a desktop a hidden window never
// holds it.
void dropHiddenMenuFocus(QWidget *window)
{
    const QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible())
        bringBack(window);
}

// Every leaf item of `bar` with a key, shown or not, in menu order.
QList<QAction *> keyedItems(QMenuBar *bar)
{
    QList<QAction *> out;
    std::function<void(QMenu *)> visit = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                visit(a->menu());
            else if (!a->shortcuts().isEmpty() && !out.contains(a))
                out << a;
        }
    };
    for (QAction *top : bar->actions())
        if (top->menu())
            visit(top->menu());
    return out;
}

// What a user reads in `bar`'s menus, each opened as the pointer opens
// it: the title clicked in the bar (or, folded behind the bar's end, shown
// from there), a submenu shown beside its item.
struct MenuReading
{
    QSet<QAction *> shown;
    QSet<QAction *> enabled;
};

MenuReading readMenus(QMenuBar *bar)
{
    MenuReading reading;
    std::function<void(QMenu *)> read = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            reading.shown.insert(a);
            if (!a->isEnabled())
                continue;
            if (QMenu *sub = a->menu()) {
                sub->popup(menu->mapToGlobal(menu->actionGeometry(a).topRight()));
                read(sub);
                sub->hide();
            } else {
                reading.enabled.insert(a);
            }
        }
    };
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        if (!menu || !top->isVisible() || !top->isEnabled())
            continue;
        const QRect title = bar->actionGeometry(top);
        if (bar->isVisible() && title.isValid() && bar->rect().contains(title.center()))
            QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
        if (!menu->isVisible())
            menu->popup(bar->mapToGlobal(bar->rect().bottomLeft()));
        read(menu);
        menu->hide();
    }
    QCoreApplication::processEvents();
    bringBack(bar->window());
    return reading;
}

// Whether the canvas's command of `item` acts on its key while its item
// hides: the canvas's rules enable it, and the edition has not left it
// out (Bring To Front and Send To Back act on a selection even then).
bool actsWhileHidden(SKTWindowController *page, QAction *item)
{
    const QString action = item->property("canvasAction").toString();
    if (!page || action.isEmpty())
        return false;
    const QString within = item->property("canvasWithin").toString();
    const bool frontOrBack = action == QLatin1String("bringToFront:") || action == QLatin1String("sendToBack:");
    if ((!frontOrBack && ContextMenuValidation::hiddenByEdition(action))
        || (!within.isEmpty() && ContextMenuValidation::hiddenByEdition(within)))
        return false;
    ContextMenuValidation &rules = page->canvasMenu()->validation();
    return rules.validate(action).enabled && (within.isEmpty() || rules.validate(within).enabled);
}

// The bar's title of the Edit menu, else its first shown title.
QAction *editTitle(QMenuBar *bar)
{
    QAction *first = nullptr;
    for (QAction *top : bar->actions()) {
        if (!top->menu() || !top->isVisible() || !bar->actionGeometry(top).isValid())
            continue;
        if (plain(top->text()) == StringTables::localized(QStringLiteral("Edit")))
            return top;
        if (!first)
            first = top;
    }
    return first;
}

bool waitShown(QWidget *w, bool shown)
{
    return QTest::qWaitFor([w, shown] { return w->isVisible() == shown; }, testsupport::scaledMs(3000));
}


// The user's last step on the page, which leaves the focus where Qt puts
// it; the widget that then holds it, or null where the edition has no
// such place.
struct FocusStep
{
    const char *name;
    std::function<QWidget *(SKTWindowController *)> take;
};

QWidget *focusNow(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus : window;
}

std::vector<FocusStep> focusSteps()
{
    return {
        {"canvas",
         [](SKTWindowController *page) -> QWidget * {
             page->graphicView()->setFocus(Qt::MouseFocusReason);
             return page->graphicView();
         }},
        {"menuClosedWithEscape",
         [](SKTWindowController *page) -> QWidget * {
             QMenuBar *bar = page->menuBar();
             QAction *title = editTitle(bar);
             if (!title)
                 return nullptr;
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
             if (!waitShown(title->menu(), true))
                 return nullptr;
             QTest::keyClick(title->menu(), Qt::Key_Escape);
             waitShown(title->menu(), false);
             return bringBack(page) ? focusNow(page) : nullptr;
         }},
        {"menuClosedBySecondClick",
         [](SKTWindowController *page) -> QWidget * {
             QMenuBar *bar = page->menuBar();
             QAction *title = editTitle(bar);
             if (!title)
                 return nullptr;
             const QPoint at = bar->actionGeometry(title).center();
             QTest::mouseClick(bar, Qt::LeftButton, {}, at);
             if (!waitShown(title->menu(), true))
                 return nullptr;
             QTest::mouseClick(bar, Qt::LeftButton, {}, at);
             waitShown(title->menu(), false);
             return bringBack(page) ? focusNow(page) : nullptr;
         }},
        {"menuOpenedByKeyAndClosed",
         [](SKTWindowController *page) -> QWidget * {
             QMenuBar *bar = page->menuBar();
             QAction *title = editTitle(bar);
             if (!title)
                 return nullptr;
             // Alt alone takes the bar, Down opens its menu; Escape closes it,
             // leaving the bar.
             QTest::keyClick(focusNow(page), Qt::Key_Alt);
             QTest::keyClick(focusNow(page), Qt::Key_Down);
             QMenu *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
             if (!open)
                 return nullptr;
             QTest::keyClick(open, Qt::Key_Escape);
             waitShown(open, false);
             return bringBack(page) ? focusNow(page) : nullptr;
         }},
        {"alertClosed",
         [](SKTWindowController *page) -> QWidget * {
             AlertWindow::install();
             QTimer answer;
             answer.setInterval(20);
             QObject::connect(&answer, &QTimer::timeout, [&answer] {
                 if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                     answer.stop();
                     QTest::keyClick(box, Qt::Key_Return);
                 }
             });
             answer.start();
             Alert::run(QStringLiteral("A word"), QStringLiteral("Read and closed."));
             Alert::setResponder(Alert::defaultTestResponder());
             return QTest::qWaitForWindowActive(page, testsupport::scaledMs(3000)) ? focusNow(page) : nullptr;
         }},
        {"sheetClosed",
         [](SKTWindowController *page) -> QWidget * {
             auto *sheet = new QDialog(page);
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             sheet->setWindowModality(Qt::WindowModal);
             auto *layout = new QVBoxLayout(sheet);
             layout->addWidget(new QLineEdit(QStringLiteral("words"), sheet));
             layout->addWidget(new QPushButton(QStringLiteral("OK"), sheet));
             sheet->open();
             if (!QTest::qWaitForWindowActive(sheet, testsupport::scaledMs(3000)))
                 return nullptr;
             const QPointer<QDialog> open(sheet);
             QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Escape);
             if (!QTest::qWaitFor([open] { return !open || !open->isVisible(); }, testsupport::scaledMs(3000)))
                 return nullptr;
             return QTest::qWaitForWindowActive(page, testsupport::scaledMs(3000)) ? focusNow(page) : nullptr;
         }},
        {"sideBar",
         [](SKTWindowController *page) -> QWidget * {
             QScrollArea *listing = page->pageListingView();
             if (!listing || !listing->isVisible())
                 return nullptr;
             QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
             listing->setFocus(Qt::MouseFocusReason);
             return focusNow(page);
         }},
        {"inspectorField",
         [](SKTWindowController *page) -> QWidget * {
             QWidget *inspector = page->inspectorView();
             if (!inspector)
                 return nullptr;
             for (QLineEdit *field : inspector->findChildren<QLineEdit *>()) {
                 if (!field->isVisible() || !field->isEnabled() || field->isReadOnly())
                     continue;
                 QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                 field->setFocus(Qt::MouseFocusReason);
                 return focusNow(page);
             }
             return nullptr;
         }},
    };
}

// Whether the widget that holds the focus claims `key` for itself, as it
// tells Qt before any shortcut.
bool claims(QWidget *focus, const QKeyCombination &key)
{
    QKeyEvent ask(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
    static_cast<QObject *>(focus)->event(&ask);
    return ask.isAccepted();
}

struct Front
{
    QString kind;
    QPointer<QWidget> window;
    QPointer<QMenuBar> bar; // the bar whose items answer there
    // Puts the focus where this front types; the widget that holds it.
    std::function<QWidget *()> take;
};

class MenuKeyRoad : public apptest::AppTest, public ::testing::WithParamInterface<std::string>
{
protected:
    void TearDown() override
    {
        for (auto it = m_fronts.rbegin(); it != m_fronts.rend(); ++it)
            if (it->window && !it->kind.startsWith(QLatin1String("page")) && it->kind != QLatin1String("welcome"))
                it->window->close();
        if (m_page) {
            m_page->setChangesAnswered(true);
            m_page->close();
            delete m_page;
        }
        Alert::setResponder(Alert::defaultTestResponder());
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
        return QTest::qWaitForWindowActive(window, testsupport::scaledMs(5000)) && bringBack(window);
    }

    // The edition's page window in front, two boxes on it, one selected:
    // the canvas's commands that need a selection are enabled, also those
    // whose items the rules hide.
    void openPage(const QString &edition)
    {
        m_displayName = Bundle::displayName();
        launchEdition(edition);
        if (QWidget *welcome = delegate->welcomeWindow())
            welcome->hide();
        m_page = new SKTWindowController;
        ASSERT_TRUE(activate(m_page));
        box(QRectF(100, 80, 160, 40), QStringLiteral("Front"));
        auto back = box(QRectF(60, 60, 160, 40), QStringLiteral("Back"));
        m_page->editor()->changeSelectionIndexes({int(m_page->document()->graphics().indexOf(back))});
        // The page as opened: only the test's edits are there to take back.
        m_page->document()->undoManager()->closeEventGroup();
        m_page->document()->undoManager()->removeAllActions();
    }

    static std::function<QWidget *()> focusOn(QWidget *w)
    {
        return [w = QPointer<QWidget>(w)]() -> QWidget * {
            if (w)
                w->setFocus(Qt::OtherFocusReason);
            return w;
        };
    }

    // The windows of the edition, each with the bar its keys reach, and
    // the page once for every place its focus can be left.
    void openFronts(const QString &edition)
    {
        m_displayName = Bundle::displayName();
        launchEdition(edition);
        const bool shop = EditionFamily::is(EditionFamily::Family::Shop);
        if (WelcomeWindowController *welcome = delegate->welcomeWindow(); welcome && !shop) {
            ASSERT_TRUE(activate(welcome));
            auto *bar = welcome->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(bar, nullptr) << "the welcome window has no bar";
            m_fronts.push_back({QStringLiteral("welcome"), welcome, bar, focusOn(quietControl(welcome))});
            welcome->hide();
        }
        if (ShopSettingsWindowController *settings = delegate->shopSettingsWindowController(); settings && shop) {
            ASSERT_TRUE(activate(settings));
            m_fronts.push_back({QStringLiteral("shop"), settings, settings->menuBar(), focusOn(settings->productsButton)});
            QTest::mouseClick(settings->productsButton, Qt::LeftButton);
            ProductListViewWindowController *list = delegate->productListViewWindowController();
            ASSERT_TRUE(list && QTest::qWaitForWindowExposed(list));
            m_fronts.push_back({QStringLiteral("products"), list, settings->menuBar(), focusOn(list->refreshListingButton)});
            list->hide();
            settings->hide();
        }

        m_page = new SKTWindowController;
        ASSERT_TRUE(activate(m_page));
        box(QRectF(100, 80, 160, 40), QStringLiteral("Front"));
        auto back = box(QRectF(60, 60, 160, 40), QStringLiteral("Back"));
        m_page->editor()->changeSelectionIndexes({int(m_page->document()->graphics().indexOf(back))});
        for (const FocusStep &step : focusSteps())
            m_fronts.push_back({QStringLiteral("page ") + QLatin1String(step.name), m_page, m_page->menuBar(),
                                [step, page = m_page]() -> QWidget * {
                                    page->graphicView()->setFocus(Qt::MouseFocusReason);
                                    return step.take(page);
                                }});

        // A sheet over the page.
        auto *sheet = new QDialog(m_page);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        auto *ok = new QPushButton(QStringLiteral("OK"), sheet);
        auto *field = new QLineEdit(QStringLiteral("words"), sheet);
        auto *layout = new QVBoxLayout(sheet);
        layout->addWidget(field);
        layout->addWidget(ok);
        m_fronts.push_back({QStringLiteral("sheet"), sheet, m_page->menuBar(), focusOn(ok)});
        // A text field keeps its own editing keys (Copy, Paste, Undo).
        m_fronts.push_back({QStringLiteral("sheetField"), sheet, m_page->menuBar(), focusOn(field)});

        // The mail editions' recipients sheet and its address book, reached
        // through the page's own command.
        if (QAction *recipients = m_page->actionForSelector(QStringLiteral("showRecipientSettings:"))) {
            recipients->trigger();
            auto *sheetOfRecipients = m_page->findChild<MailRecipientWindowController *>();
            ASSERT_TRUE(sheetOfRecipients && QTest::qWaitForWindowExposed(sheetOfRecipients));
            m_fronts.push_back({QStringLiteral("recipients"), sheetOfRecipients, m_page->menuBar(),
                                focusOn(sheetOfRecipients->cancelButton())});
            QTest::mouseClick(sheetOfRecipients->contactsButton(), Qt::LeftButton);
            MailListWindowController *book = sheetOfRecipients->mailListWindowController();
            ASSERT_TRUE(book && QTest::qWaitForWindowExposed(book));
            m_fronts.push_back({QStringLiteral("addressBook"), book, m_page->menuBar(), focusOn(quietControl(book))});
            book->hide();
            sheetOfRecipients->hide();
        }
    }

    // A control of `in` that takes the focus and no typing (a text field
    // keeps its editing keys, as it should), else `in` itself.
    static QWidget *quietControl(QWidget *in)
    {
        for (QWidget *w : in->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && qobject_cast<QAbstractButton *>(w))
                return w;
        return in;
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
    QStringList skipped;
    int pressed = 0;
    std::map<QMenuBar *, MenuReading> readings;
    for (const Front &f : m_fronts) {
        ASSERT_TRUE(f.window && f.bar) << f.kind.toStdString() << " went away";
        // The menus read as the user reads them, from the bar's own window.
        if (f.bar->window() == f.window || !readings.count(f.bar)) {
            ASSERT_TRUE(activate(f.bar->window())) << f.kind.toStdString() << ": the bar's window is not in front";
            readings[f.bar] = readMenus(f.bar);
        }
        const MenuReading &read = readings[f.bar];
        if (auto *dialog = qobject_cast<QDialog *>(f.window.data()))
            dialog->open();
        ASSERT_TRUE(activate(f.window)) << f.kind.toStdString() << " is not in front";
        // Waits run deferred deletions: the widget holding the focus may go
        // meanwhile (a closed sheet's field).
        QPointer<QWidget> holder = f.take();
        if (!holder) {
            skipped << f.kind;
            continue;
        }
        const QList<QAction *> items = keyedItems(f.bar);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction *a : items)
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        // Each key with the items that bear it, in menu order.
        QList<QKeySequence> keys;
        std::map<QString, QList<int>> bearers;
        for (int i = 0; i < items.size(); ++i)
            for (const QKeySequence &k : items[i]->shortcuts()) {
                const QString name = k.toString(QKeySequence::PortableText);
                if (!bearers.count(name))
                    keys << k;
                bearers[name] << i;
            }

        for (const QKeySequence &key : std::as_const(keys)) {
            const QString keyName = key.toString(QKeySequence::PortableText);
            QStringList enabledNames;
            QList<int> enabled;
            for (int i : bearers[keyName]) {
                // An item the user cannot see answers as the canvas's rules say.
                if (read.enabled.contains(items[i]) || (!read.shown.contains(items[i]) && actsWhileHidden(m_page, items[i]))) {
                    enabled << i;
                    enabledNames << plain(items[i]->text());
                }
            }
            if (enabled.size() > 1)
                faults << f.kind + QStringLiteral(": %1 names %2").arg(keyName, enabledNames.join(QStringLiteral(" and ")));
            // The step taken again when the last key moved the focus; where
            // it cannot be taken again, the key goes where the focus is.
            dropHiddenMenuFocus(f.window);
            if (focusNow(f.window) != holder)
                if (QWidget *again = f.take())
                    holder = again;
            if (focusNow(f.window) != holder)
                holder = focusNow(f.window);
            dropHiddenMenuFocus(f.window);
            if (!holder)
                holder = focusNow(f.window);
            const QString holderClass = QString::fromLatin1(holder->metaObject()->className());
            const QKeyCombination combination = key[0];
            bool claimed = claims(holder, combination);
            auto *field = qobject_cast<QLineEdit *>(holder.data());
            const QString typed = field ? field->text() : QString();
            for (auto &spy : spies)
                spy->clear();
            QTest::keyClick(holder, combination.key(), combination.keyboardModifiers());
            QCoreApplication::processEvents();
            // The test's key carries its letter, which a field may take as typing.
            if (field && field->text() != typed) {
                claimed = true;
                field->setText(typed);
            }
            ++pressed;
            const QString where = f.kind + u' ' + keyName;
            qsizetype fired = 0;
            QStringList firedNames;
            for (int j = 0; j < items.size(); ++j)
                if (!spies[j]->isEmpty()) {
                    fired += spies[j]->count();
                    firedNames << plain(items[j]->text());
                    if (!bearers[keyName].contains(j))
                        faults << where + QStringLiteral(" chose %1, which bears another key").arg(plain(items[j]->text()));
                }
            if (claimed) {
                if (fired != 0)
                    faults << where + QStringLiteral(" was claimed by %1, yet chose %2")
                                          .arg(holderClass, firedNames.join(u','));
            } else if (!enabled.isEmpty()) {
                if (fired != 1 || spies[enabled.first()]->count() != 1)
                    faults << where + QStringLiteral(" (%1, enabled) chose %2 %3 times")
                                          .arg(enabledNames.first(), firedNames.join(u','))
                                          .arg(fired);
            } else if (fired != 0) {
                faults << where + QStringLiteral(" chose its disabled %1").arg(firedNames.join(u','));
            }
        }
        // The page stays under its sheets, the shop's settings under its
        // product list, the recipients under their address book.
        if (!f.kind.startsWith(QLatin1String("page")) && f.kind != QLatin1String("recipients")
            && f.kind != QLatin1String("shop") && f.kind != QLatin1String("sheet"))
            f.window->hide();
        if (f.kind == QLatin1String("addressBook"))
            for (const Front &g : m_fronts)
                if (g.kind == QLatin1String("recipients") && g.window)
                    g.window->hide();
    }
    EXPECT_GT(pressed, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Every edition's page has a canvas, a bar with its menus and sheets.
    for (const char *always : {"page canvas", "page menuClosedWithEscape", "page menuClosedBySecondClick",
                               "page menuOpenedByKeyAndClosed", "page alertClosed", "page sheetClosed"})
        EXPECT_FALSE(skipped.contains(QLatin1String(always))) << always << " could not be reached";
}

// With the commands in place: an edit, then a step that leaves the focus
// somewhere, then Ctrl+S writes the page where the menus offer Save, and
// Ctrl+Z takes the edit back (a text field that claims Ctrl+Z keeps it;
// the edit is then taken back from the canvas).
TEST_P(MenuKeyRoad, CtrlSWritesThePageAndCtrlZTakesBackTheEditWhereverTheFocusIsLeft)
{
    using namespace menukeyroad;
    openPage(QString::fromStdString(GetParam()));
    ASSERT_FALSE(HasFatalFailure());
    const QString ext = EditionSettings::shared().pageDocumentExtension;
    const QString path = root + QStringLiteral("/saved/page.") + (ext.isEmpty() ? QStringLiteral("pressvane") : ext);
    QDir().mkpath(QFileInfo(path).path());
    m_page->document()->setFileURL(path);
    SKTDocument *doc = m_page->document();
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    const QKeySequence undo(QKeySequence::Undo);
    QStringList faults;
    int edits = 0;
    for (const FocusStep &step : focusSteps()) {
        const QString name = QString::fromLatin1(step.name);
        ASSERT_TRUE(activate(m_page)) << step.name;
        QFile::remove(path);
        const qsizetype before = doc->graphics().size();
        auto edit = std::make_shared<SKTText>();
        edit->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Edit %1").arg(++edits)}});
        edit->setBounds(QRectF(40, 160 + 20 * edits, 120, 30));
        ASSERT_TRUE(doc->insertGraphic(edit, 0));
        doc->undoManager()->closeEventGroup();
        QCoreApplication::processEvents();
        // What the menus offer after the edit, as the user reads them.
        const MenuReading read = readMenus(m_page->menuBar());
        bool offersSave = false;
        bool offersUndo = false;
        for (QAction *a : read.enabled) {
            offersSave = offersSave || a->shortcuts().contains(save);
            offersUndo = offersUndo || a->shortcuts().contains(undo);
        }
        m_page->graphicView()->setFocus(Qt::MouseFocusReason);
        // Waits run deferred deletions: the widget a step left the focus on
        // may go meanwhile (a closed sheet's field), and the keys then go
        // where the focus is.
        QPointer<QWidget> held(step.take(m_page));
        if (!held) {
            doc->undoManager()->undo();
            continue;
        }
        dropHiddenMenuFocus(m_page);
        QWidget *holder = held ? held.data() : focusNow(m_page);
        const QString holderClass = QString::fromLatin1(holder->metaObject()->className());
        held = holder;
        QTest::keyClick(holder, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const bool written = offersSave && QTest::qWaitFor([&] { return QFileInfo(path).size() > 0; }, testsupport::scaledMs(5000));
        if (offersSave && !written)
            faults << name + QStringLiteral(": Ctrl+S wrote nothing (focus on %1)").arg(holderClass);
        held = QApplication::focusWidget() ? QApplication::focusWidget() : held.data();
        dropHiddenMenuFocus(m_page);
        holder = held ? held.data() : focusNow(m_page);
        const QKeyCombination undoKey = undo[0];
        const bool fieldKeepsUndo = claims(holder, undoKey);
        QTest::keyClick(holder, undoKey.key(), undoKey.keyboardModifiers());
        QCoreApplication::processEvents();
        if (fieldKeepsUndo) {
            if (doc->graphics().size() != before + 1)
                faults << name + QStringLiteral(": the field claimed Ctrl+Z, yet the page changed");
            m_page->graphicView()->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(m_page->graphicView(), undoKey.key(), undoKey.keyboardModifiers());
            QCoreApplication::processEvents();
        }
        if (offersUndo && doc->graphics().size() != before)
            faults << name + QStringLiteral(": Ctrl+Z did not take back the edit");
        if (doc->graphics().size() != before)
            doc->undoManager()->undo();
        ASSERT_EQ(doc->graphics().size(), before) << step.name << ": the edit stays";
    }
    EXPECT_GT(edits, 0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, MenuKeyRoad, ::testing::ValuesIn(testsupport::editionNames()),
                         testsupport::EditionCaseName());

namespace menukeyroad {

// The same road with the real pointer and keyboard on an X server of the
// test's own, where a menu leaves the focus on the bar as it does for a
// user: the Edit title clicked, Escape, Ctrl+S, Ctrl+Z.
class MenuKeyRoadOnX : public MenuKeyRoad
{
protected:
    bool xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), arguments);
        return p.waitForFinished(testsupport::scaledMs(10000)) && p.exitCode() == 0;
    }
};

} // namespace menukeyroad

using menukeyroad::MenuKeyRoadOnX;

// Run by MenuKeyRoadTyped below in a process of its own, on its own X server.
TEST_F(MenuKeyRoadOnX, DISABLED_CtrlSAndCtrlZAfterTheEditMenuClosedWithEscape)
{
    using namespace menukeyroad;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const char *edition : {"HTML Zib Pro", "Pelorin Label Maker"}) {
        SCOPED_TRACE(edition);
        if (m_page) {
            m_page->setChangesAnswered(true);
            m_page->close();
            delete m_page;
            m_page = nullptr;
        }
        openPage(QString::fromLatin1(edition));
        ASSERT_FALSE(HasFatalFailure());
        SKTDocument *doc = m_page->document();
        const QString path = root + QStringLiteral("/onx/") + QString::fromLatin1(edition).remove(u' ') + u'.'
                             + EditionSettings::shared().pageDocumentExtension;
        QDir().mkpath(QFileInfo(path).path());
        doc->setFileURL(path);
        const qsizetype before = doc->graphics().size();
        auto edit = std::make_shared<SKTText>();
        edit->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Edit")}});
        edit->setBounds(QRectF(40, 160, 120, 30));
        ASSERT_TRUE(doc->insertGraphic(edit, 0));
        doc->undoManager()->closeEventGroup();
        QMenuBar *bar = m_page->menuBar();
        QAction *title = editTitle(bar);
        ASSERT_TRUE(title);
        const QPoint at = bar->mapToGlobal(bar->actionGeometry(title).center());
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor([title] { return title->menu()->isVisible(); }, testsupport::scaledMs(8000)))
            << "the click opened no menu";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(QTest::qWaitFor([title] { return !title->menu()->isVisible(); }, testsupport::scaledMs(8000)));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > 0; }, testsupport::scaledMs(8000)))
            << "Ctrl+S wrote nothing; the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return doc->graphics().size() == before; }, testsupport::scaledMs(8000)))
            << "Ctrl+Z did not take back the edit";
    }
}

TEST(MenuKeyRoadTyped, CtrlSAndCtrlZActAfterAMenuClosedWithEscapeOnARealScreen)
{
    for (const char *program : {"Xvfb", "xdotool"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r = testsupport::runOnOwnXvfb(
        QStringLiteral("MenuKeyRoadOnX.DISABLED_*"), QStringLiteral("1280x800x24"), 25000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
}
