// The canvas's commands in the document window's merged menu bar, in
// editions of every family that hides some of them: each menu opened from
// the bar shows, hides and enables them as the right-click menu does, and
// their keys, typed on the window, act exactly when the canvas's rules
// enable the command, also where its item is hidden.
#include "AppTestSupport.h"
#include "XvfbChild.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "model/SKTDocument.h"
#include "model/SKTSlideshow.h"
#include "model/SKTText.h"
#include "platform/Pasteboard.h"
#include "platform/StringTables.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <functional>

namespace {

QString plain(QString title)
{
    return title.remove(u'&');
}

class CanvasRulesInTheBar : public apptest::AppTest
{
protected:
    void TearDown() override
    {
        if (window) {
            window->setChangesAnswered(true);
            window->close();
            delete window;
        }
        Bundle::setDisplayName(m_displayName);
        AppTest::TearDown();
    }

public:
    // The road of a test, open to the functions of the tables.
    // Starts the edition as the application does and opens an untitled
    // page in front, its bar merged.
    void start(const QString &edition)
    {
        if (m_displayName.isEmpty())
            m_displayName = Bundle::displayName();
        launchEdition(edition);
        if (QWidget *welcome = delegate->welcomeWindow())
            welcome->hide();
        window = new SKTWindowController;
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::scaledMs(5000)));
    }

    SKTDocument *doc() const { return window->document(); }

    std::shared_ptr<SKTText> box(const QRectF &bounds, const QString &words)
    {
        auto t = std::make_shared<SKTText>();
        t->initWithProperties({{QStringLiteral("textString"), words}});
        t->setBounds(bounds);
        t->setSelectable(true);
        doc()->addInGraphics(t);
        return t;
    }

    std::shared_ptr<SKTSlideshow> slideshow(const QRectF &bounds)
    {
        auto s = std::make_shared<SKTSlideshow>();
        s->initWithProperties({});
        s->setBounds(bounds);
        doc()->addInGraphics(s);
        return s;
    }

    void select(const SKTGraphicList &graphics)
    {
        QList<int> indexes;
        for (const SKTGraphicPtr &g : graphics)
            indexes << int(doc()->graphics().indexOf(g));
        window->editor()->changeSelectionIndexes(indexes);
    }

    // A press and release of the left button at a point of the page.
    void clickPage(const QPointF &point)
    {
        SKTGraphicView *view = window->graphicView();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->widgetRectFromCanvas(QRectF(point, QSizeF(1, 1))).center());
    }

    // The key typed where the user types: into the focused widget.
    void type(const QKeySequence &key)
    {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keySequence(to, key);
        QCoreApplication::processEvents();
    }

    // The bar's item titled `english` (in the bar's language), or null.
    QAction *barItem(const QString &english) const
    {
        const QString title = StringTables::localized(english);
        std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
            for (QAction *a : menu->actions()) {
                if (a->menu()) {
                    if (QAction *below = find(a->menu()))
                        return below;
                } else if (!a->isSeparator() && plain(a->text()) == title) {
                    return a;
                }
            }
            return nullptr;
        };
        for (QAction *top : window->menuBar()->actions())
            if (top->menu())
                if (QAction *a = find(top->menu()))
                    return a;
        return nullptr;
    }

    // Opens the bar's menu that holds `item` with a click on the bar, as a
    // user does, and waits until it shows.
    QMenu *openMenuHolding(QAction *item)
    {
        QMenuBar *bar = window->menuBar();
        for (QAction *top : bar->actions()) {
            if (!top->menu() || !top->menu()->actions().contains(item))
                continue;
            if (!top->isVisible())
                return nullptr;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            if (!QTest::qWaitFor([&] { return top->menu()->isVisible(); }, testsupport::scaledMs(3000)))
                return nullptr;
            return top->menu();
        }
        return nullptr;
    }

    QPointer<SKTWindowController> window;
    QString m_displayName;
};

enum class Shows { Hidden, Enabled, Disabled };

struct BarCase
{
    const char *name;
    const char *edition;
    // What is on the page and selected.
    const char *selection;
    std::vector<std::pair<const char *, Shows>> items;
};

void PrintTo(const BarCase &c, std::ostream *out)
{
    *out << c.name;
}

const BarCase kBarCases[] = {
    {"NothingSelectedFixed", "HTML Zib Pro", "nothing",
     {{"Delete", Shows::Hidden}, {"Align With Grid", Shows::Hidden}, {"Bring To Front", Shows::Hidden},
      {"Send To Back", Shows::Hidden}, {"Cut", Shows::Hidden}, {"Copy", Shows::Hidden}, {"Duplicate", Shows::Hidden},
      {"Group", Shows::Hidden}, {"Ungroup", Shows::Hidden}, {"Lock", Shows::Hidden}, {"Unlock", Shows::Hidden},
      {"Center Group", Shows::Hidden}, {"Remove Layer Index", Shows::Hidden}, {"Paste", Shows::Enabled},
      {"Select All", Shows::Enabled}, {"Align Top Edges", Shows::Disabled}, {"Align Left Edges", Shows::Disabled},
      {"Bring Forward", Shows::Disabled}, {"Make Natural Size", Shows::Disabled}}},
    {"FormFieldFixed", "HTML Zib Pro", "form field",
     {{"Cut", Shows::Hidden}, {"Copy", Shows::Hidden}, {"Duplicate", Shows::Hidden}, {"Delete", Shows::Enabled},
      {"Bring To Front", Shows::Enabled}, {"Lock", Shows::Enabled}, {"Unlock", Shows::Hidden}}},
    {"BoxWithLayerIndexFixed", "HTML Zib Pro", "box with layer index",
     {{"Remove Layer Index", Shows::Enabled}, {"Cut", Shows::Enabled}, {"Duplicate", Shows::Enabled},
      {"Bring Forward", Shows::Enabled}, {"Send To Back", Shows::Enabled}, {"Align Top Edges", Shows::Disabled},
      {"Group", Shows::Hidden}, {"Ungroup", Shows::Hidden}}},
    {"SlideshowWithLayerIndexFixed", "HTML Zib Pro", "slideshow with layer index",
     {{"Remove Layer Index", Shows::Hidden}, {"Copy", Shows::Hidden}, {"Bring To Front", Shows::Enabled}}},
    {"TwoBoxesOneGroupedLabels", "Pelorin Label Maker", "two boxes, one grouped and locked",
     {{"Group", Shows::Enabled}, {"Ungroup", Shows::Enabled}, {"Lock", Shows::Enabled}, {"Unlock", Shows::Enabled},
      {"Align Left Edges", Shows::Enabled}, {"Make Same Size", Shows::Enabled}, {"Center Group", Shows::Enabled},
      {"Remove Layer Index", Shows::Hidden}}},
    {"BoxWithLayerIndexOsselRed", "Ossel RED Email Designer", "box with layer index",
     {{"Bring To Front", Shows::Hidden}, {"Send To Back", Shows::Hidden}, {"Bring Forward", Shows::Enabled},
      {"Remove Layer Index", Shows::Hidden}, {"Duplicate", Shows::Hidden}, {"Lock", Shows::Hidden},
      {"Cut", Shows::Enabled}, {"Delete", Shows::Enabled}}},
    {"TwoBoxesOneGroupedBrask", "Brask", "two boxes, one grouped and locked",
     {{"Bring To Front", Shows::Hidden}, {"Group", Shows::Hidden}, {"Ungroup", Shows::Hidden},
      {"Unlock", Shows::Hidden}, {"Align Left Edges", Shows::Hidden}, {"Align Top Edges", Shows::Enabled},
      {"Select All", Shows::Hidden}, {"Delete", Shows::Enabled}, {"Copy", Shows::Enabled}}},
};

class CanvasRulesInTheBarMenus : public CanvasRulesInTheBar, public ::testing::WithParamInterface<BarCase>
{
};

} // namespace

TEST_P(CanvasRulesInTheBarMenus, EachMenuOpenedFromTheBarShowsWhatTheRulesShow)
{
    const BarCase &c = GetParam();
    start(QString::fromLatin1(c.edition));
    const QString selection = QString::fromLatin1(c.selection);
    if (selection == QLatin1String("form field")) {
        auto field = box(QRectF(60, 60, 160, 30), QStringLiteral("Name"));
        field->setFormType(QStringLiteral("textfield"));
        select({field});
    } else if (selection == QLatin1String("box with layer index")) {
        auto b = box(QRectF(60, 60, 160, 40), QStringLiteral("Layered"));
        b->setManualLayerIndex(3);
        select({b});
    } else if (selection == QLatin1String("slideshow with layer index")) {
        auto s = slideshow(QRectF(60, 60, 200, 120));
        s->setManualLayerIndex(3);
        select({s});
    } else if (selection == QLatin1String("two boxes, one grouped and locked")) {
        auto a = box(QRectF(60, 60, 160, 40), QStringLiteral("One"));
        auto b = box(QRectF(60, 160, 160, 40), QStringLiteral("Two"));
        b->setGroupNumber(4);
        b->setMoveLock(1);
        select({a, b});
    } else {
        ASSERT_EQ(selection, QStringLiteral("nothing"));
    }

    for (const auto &[english, expected] : c.items) {
        SCOPED_TRACE(english);
        QAction *item = barItem(QString::fromLatin1(english));
        ASSERT_TRUE(item) << "not in the bar";
        QMenu *menu = openMenuHolding(item);
        if (!menu) {
            // Its whole menu is hidden: so is the item.
            EXPECT_EQ(expected, Shows::Hidden) << "its menu does not show";
            continue;
        }
        const Shows shown = !item->isVisible() ? Shows::Hidden : item->isEnabled() ? Shows::Enabled : Shows::Disabled;
        EXPECT_EQ(int(shown), int(expected)) << "0 hidden, 1 enabled, 2 disabled";
        menu->hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, testsupport::scaledMs(2000)));
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, CanvasRulesInTheBarMenus, ::testing::ValuesIn(kBarCases),
                         [](const ::testing::TestParamInfo<BarCase> &info) { return std::string(info.param.name); });

namespace {

// Two boxes, the second drawn over the first (the list starts at the front).
struct Page
{
    std::shared_ptr<SKTText> back;
    std::shared_ptr<SKTText> front;
};

struct KeyCase
{
    const char *name;
    const char *edition;
    // As the user types it.
    const char *key;
    // Sets the page up; then the key is typed.
    std::function<void(CanvasRulesInTheBar &, Page &)> arrange;
    // Whether the command acted.
    std::function<bool(CanvasRulesInTheBar &, const Page &)> acted;
    bool acts;
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class CanvasRulesInTheBarKeys : public CanvasRulesInTheBar, public ::testing::WithParamInterface<KeyCase>
{
};

using Road = CanvasRulesInTheBar;

void selectBack(Road &r, Page &p)
{
    r.select({p.back});
}
void selectFront(Road &r, Page &p)
{
    r.select({p.front});
}
void selectBoth(Road &r, Page &p)
{
    r.select({p.back, p.front});
}
bool backInFront(Road &r, const Page &p)
{
    return r.doc()->graphics().first() == p.back;
}
bool frontAtBack(Road &r, const Page &p)
{
    return r.doc()->graphics().last() == p.front;
}
bool grouped(Road &, const Page &p)
{
    return p.back->groupNumber() != SKTNone && p.back->groupNumber() == p.front->groupNumber();
}
bool moreThanTwo(Road &r, const Page &)
{
    return r.doc()->graphics().size() > 2;
}
// The front box made a web-form field and selected.
void selectField(Road &r, Page &p)
{
    p.front->setFormType(QStringLiteral("textfield"));
    r.select({p.front});
}
// Copied with the key, then the last click at `point`.
std::function<void(Road &, Page &)> copyThenClick(bool onTheBox)
{
    return [onTheBox](Road &r, Page &p) {
        r.select({p.front});
        r.type(QKeySequence::Copy);
        r.clickPage(onTheBox ? p.back->bounds().center() : QPointF(500, 500));
    };
}

const KeyCase kKeyCases[] = {
    // Hidden by the arrange flag (and in Brask by the menu table), enabled
    // while something is selected.
    {"BringToFrontBrask", "Brask", "Ctrl+Shift+]", selectBack, backInFront, true},
    {"SendToBackBrask2", "Brask 2", "Ctrl+Shift+[", selectFront, frontAtBack, true},
    {"SendToBackThrisk", "Thrisk", "Ctrl+Shift+[", selectFront, frontAtBack, true},
    {"BringToFrontOsselRed", "Ossel RED Email Designer", "Ctrl+Shift+]", selectBack,
     backInFront, true},
    {"SendToBackNimbelEmail", "Nimbel Email Templates", "Ctrl+Shift+[", selectFront,
     frontAtBack, true},
    {"BringToFrontNimbelWeb", "Nimbel Web Page Templates", "Ctrl+Shift+]", selectBack,
     backInFront, true},
    // Hidden by the menu table, enabled by the canvas while one is selected.
    {"BringForwardBraskExpress", "Brask Express", "Ctrl+]", selectBack, backInFront,
     true},
    {"BringForwardOfTwoBraskForms", "Brask Forms", "Ctrl+]", selectBoth, backInFront,
     false},
    {"SelectAllBrask", "Brask", "Ctrl+A", [](Road &, Page &) {},
     [](Road &r, const Page &) { return r.window->selection()->count() == 2; }, true},
    {"SelectAllOsselRed", "Ossel RED Email Designer", "Ctrl+A", [](Road &, Page &) {},
     [](Road &r, const Page &) { return r.window->selection()->count() == 2; }, true},
    // Hidden and disabled by the edition's flags: the key does nothing.
    {"DuplicateBrask", "Brask", "Ctrl+D", selectFront, moreThanTwo, false},
    {"GroupOsselRed", "Ossel RED Email Designer", "Ctrl+G", selectBoth, grouped, false},
    {"LockNimbelWeb", "Nimbel Web Page Templates", "Ctrl+L", selectFront,
     [](Road &, const Page &p) { return p.front->moveLock() == 1; }, false},
    {"UnlockBrask2", "Brask 2", "Ctrl+Shift+L",
     [](Road &r, Page &p) {
         p.front->setMoveLock(1);
         r.select({p.front});
     },
     [](Road &, const Page &p) { return p.front->moveLock() == 0; }, false},
    // Where the edition keeps them, the same keys act.
    {"BringToFrontFixed", "HTML Zib Pro", "Ctrl+Shift+]", selectBack, backInFront, true},
    {"DuplicateFixed", "HTML Zib Pro", "Ctrl+D", selectFront, moreThanTwo, true},
    {"GroupFixed", "HTML Zib Pro", "Ctrl+G", selectBoth, grouped, true},
    // A web-form field is neither cut, copied nor duplicated.
    {"CopyFieldFixed", "HTML Zib Pro", "Ctrl+C",
     [](Road &r, Page &p) {
         selectField(r, p);
         r.window->setProperty("changeCount", Pasteboard::general().changeCount());
     },
     [](Road &r, const Page &) { return Pasteboard::general().changeCount() != r.window->property("changeCount").toLongLong(); },
     false},
    {"CutFieldLabels", "Pelorin Label Maker", "Ctrl+X", selectField,
     [](Road &r, const Page &) { return r.doc()->graphics().size() < 2; }, false},
    {"DuplicateFieldFixed", "HTML Zib Pro", "Ctrl+D", selectField, moreThanTwo, false},
    // Paste: in a responsive edition only where the last click fell on no
    // graphic, never in a template viewer; anywhere in the others.
    {"PasteOverABoxBrask", "Brask", "Ctrl+V", copyThenClick(true), moreThanTwo, false},
    {"PasteOnThePageBrask", "Brask", "Ctrl+V", copyThenClick(false), moreThanTwo, true},
    {"PasteOnThePageOsselRed", "Ossel RED Email Designer", "Ctrl+V", copyThenClick(false), moreThanTwo,
     true},
    {"PasteOnThePageNimbelWeb", "Nimbel Web Page Templates", "Ctrl+V", copyThenClick(false), moreThanTwo,
     false},
    {"PasteOverABoxFixed", "HTML Zib Pro", "Ctrl+V", copyThenClick(true), moreThanTwo, true},
};

} // namespace

TEST_P(CanvasRulesInTheBarKeys, ATypedKeyActsExactlyWhenTheRulesEnableItsCommand)
{
    const KeyCase &c = GetParam();
    start(QString::fromLatin1(c.edition));
    Page page;
    // A graphic added goes behind those there.
    page.front = box(QRectF(100, 80, 160, 40), QStringLiteral("Front"));
    page.back = box(QRectF(60, 60, 160, 40), QStringLiteral("Back"));
    ASSERT_EQ(doc()->graphics().size(), 2);
    ASSERT_EQ(doc()->graphics().first(), page.front);
    window->graphicView()->setFocus();
    c.arrange(*this, page);
    ASSERT_EQ(doc()->graphics().size(), 2) << "the set-up changed the page";
    ASSERT_FALSE(c.acted(*this, page)) << "acted before the key";
    type(QKeySequence(QString::fromLatin1(c.key)));
    if (c.acts)
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.acted(*this, page); }, testsupport::scaledMs(3000)))
            << c.key << " did nothing";
    else
        EXPECT_FALSE(c.acted(*this, page)) << c.key << " acted";
}

// A sheet over the page lets the page's keys act, hidden items' among them.
TEST_F(CanvasRulesInTheBar, KeysTypedOnASheetOverThePageActAsOnThePage)
{
    start(QStringLiteral("Brask"));
    Page page;
    page.front = box(QRectF(100, 80, 160, 40), QStringLiteral("Front"));
    page.back = box(QRectF(60, 60, 160, 40), QStringLiteral("Back"));
    select({page.back});
    auto *sheet = new QDialog(window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet, testsupport::scaledMs(5000)));
    // Left out by the edition: nothing; kept while hidden: acts.
    QTest::keySequence(sheet, QKeySequence(QStringLiteral("Ctrl+D")));
    QTest::keySequence(sheet, QKeySequence(QStringLiteral("Ctrl+Shift+]")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backInFront(*this, page); }, testsupport::scaledMs(3000)))
        << "Bring To Front's key did nothing over the sheet";
    EXPECT_EQ(doc()->graphics().size(), 2) << "Duplicate's key acted over the sheet";
    EXPECT_TRUE(sheet->isVisible());
    sheet->close();
}

INSTANTIATE_TEST_SUITE_P(Editions, CanvasRulesInTheBarKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

namespace {

// The same keys typed as a keyboard types them (xdotool), on an X server of
// the test's own: a hidden item's key that the rules keep acts, one they
// disable does nothing. Each disabled key is typed before one that acts, so
// once that one has acted the first has surely been handled.
struct TypedCase
{
    const char *edition;
    QStringList keys;
    std::function<void(CanvasRulesInTheBar &, Page &)> arrange;
    std::function<bool(CanvasRulesInTheBar &, const Page &)> acted;
    std::function<bool(CanvasRulesInTheBar &, const Page &)> untouched;
};

class CanvasRulesInTheBarOnX : public CanvasRulesInTheBar
{
};

} // namespace

// Disabled on purpose: CanvasRulesInTheBarTyped below runs it in a process
// of its own, on its own X server.
TEST_F(CanvasRulesInTheBarOnX, DISABLED_KeysTypedOnTheWindow)
{
    auto two = [](Road &r, const Page &) { return r.doc()->graphics().size() == 2; };
    const TypedCase cases[] = {
        {"Brask", {QStringLiteral("ctrl+d"), QStringLiteral("ctrl+shift+bracketright")}, selectBack, backInFront, two},
        {"Ossel RED Email Designer", {QStringLiteral("ctrl+l"), QStringLiteral("ctrl+shift+bracketright")}, selectBack,
         backInFront, [](Road &, const Page &p) { return p.back->moveLock() == 0; }},
        {"Nimbel Email Templates", {QStringLiteral("ctrl+shift+bracketleft")}, selectFront, frontAtBack, two},
        {"Brask Express", {QStringLiteral("ctrl+bracketright")}, selectBack, backInFront, two},
        {"Brask 2", {QStringLiteral("ctrl+a")}, [](Road &, Page &) {},
         [](Road &r, const Page &) { return r.window->selection()->count() == 2; }, two},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.edition);
        if (window) {
            window->setChangesAnswered(true);
            window->close();
            delete window;
        }
        start(QString::fromLatin1(c.edition));
        window->resize(1000, 700);
        Page page;
        page.front = box(QRectF(100, 80, 160, 40), QStringLiteral("Front"));
        page.back = box(QRectF(60, 60, 160, 40), QStringLiteral("Back"));
        window->graphicView()->setFocus();
        c.arrange(*this, page);
        ASSERT_FALSE(c.acted(*this, page));
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                             QStringLiteral("60")} + c.keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.acted(*this, page); }, testsupport::scaledMs(15000)))
            << c.keys.join(u' ').toStdString() << ": the last key did nothing; xdotool: "
            << xdotool.readAllStandardError().toStdString();
        EXPECT_TRUE(xdotool.state() == QProcess::NotRunning || xdotool.waitForFinished(testsupport::scaledMs(10000)));
        EXPECT_TRUE(c.untouched(*this, page)) << c.keys.first().toStdString() << " acted";
    }
}

TEST(CanvasRulesInTheBarTyped, KeysTypedOnTheWindowActExactlyWhenTheRulesEnableThem)
{
    for (const char *program : {"Xvfb", "xdotool"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r = testsupport::runOnOwnXvfb(
        QStringLiteral("CanvasRulesInTheBarOnX.DISABLED_*"), QStringLiteral("1280x900x24"), 120000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
}
