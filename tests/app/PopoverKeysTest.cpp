// Every popover of a page window, in a classic-inspector and a Format-tab
// edition, closed with Escape or a click outside: the keys typed next reach
// the canvas (Delete deletes the selected photo). A menu key typed while the
// colour palette is open closes it and acts as on the page; the palette
// opened from a low button stays whole on the screen. Keys and clicks are a
// keyboard's and a pointer's (xdotool) on an X server of the test's own.
#include "AppTestSupport.h"
#include "XvfbChild.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "inspector/ColorChoice.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "window/WindowColors.h"
#include "window/choosers/ColorSelectorPopover.h"
#include "window/choosers/MaskChooser.h"
#include "window/listing/ZibNSButton.h"
#include "widgets/PopoverPlace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <functional>

namespace {

class PopoverKeysOnX;

// Opens a popover as the user does and picks in it.
struct Opener
{
    const char *name;
    std::function<QWidget *(PopoverKeysOnX &)> open;
    std::function<QWidget *(QWidget *)> choice;
};

// The window's colour button shown lowest, else none.
ColorButton *lowestColorButton(SKTWindowController &w)
{
    ColorButton *lowest = nullptr;
    for (ColorButton *b : w.findChildren<ColorButton *>())
        if (b->isVisible() && (!lowest || b->mapTo(&w, QPoint()).y() > lowest->mapTo(&w, QPoint()).y()))
            lowest = b;
    return lowest;
}

class PopoverKeysOnX : public apptest::AppTest
{
protected:
    void TearDown() override
    {
        closeWindow();
        AppTest::TearDown();
    }
    void closeWindow()
    {
        if (window) {
            window->setChangesAnswered(true);
            window->close();
            delete window;
        }
    }
    void start(const QString &edition)
    {
        closeWindow();
        // A mask for the chooser to offer.
        QDir().mkpath(resources + QStringLiteral("/image_masks"));
        QImage mask(40, 40, QImage::Format_ARGB32);
        mask.fill(Qt::white);
        ASSERT_TRUE(mask.save(resources + QStringLiteral("/image_masks/square.png")));
        launchEdition(edition);
        if (QWidget *welcome = delegate->welcomeWindow())
            welcome->hide();
        window = new SKTWindowController;
        window->resize(1000, 700);
        window->move(0, 0);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::scaledMs(5000)));
    }
    // A photo on the page, selected, the canvas focused.
    std::shared_ptr<SKTImage> selectedPhoto()
    {
        auto photo = std::make_shared<SKTImage>();
        photo->setBounds(QRectF(80, 80, 120, 90));
        window->document()->insertGraphic(photo, 0);
        window->editor()->changeSelectionIndexes({0});
        window->graphicView()->setFocus();
        QCoreApplication::processEvents();
        return photo;
    }
    bool xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), arguments);
        const bool done = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, testsupport::scaledMs(10000));
        return done && p.exitCode() == 0;
    }
    // A click of the pointer on the middle of `w`.
    bool click(QWidget *w)
    {
        const QPoint at = w->mapToGlobal(w->rect().center());
        return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }
    bool onPage(const SKTGraphicPtr &g) const { return window->document()->graphics().contains(g); }
    // The shown button of the window titled `text`.
    QAbstractButton *shownButton(const QString &text)
    {
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->text() == text)
                return b;
        return nullptr;
    }
    // Clicks the shown buttons titled `steps` in turn, as the user does; a
    // step whose next button shows already (a panel left open) is not clicked.
    void clickThrough(const QStringList &steps)
    {
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString &step = steps.at(i);
            if (i + 1 < steps.size() && shownButton(steps.at(i + 1)))
                continue;
            QAbstractButton *button = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (button = shownButton(step)) != nullptr; }, testsupport::scaledMs(5000)))
                << step.toStdString();
            ASSERT_TRUE(click(button));
        }
    }

    QPointer<SKTWindowController> window;

public:
    QWidget *openMasks()
    {
        window->selectMaskImage();
        return QApplication::activePopupWidget();
    }
    QWidget *openColors()
    {
        if (ColorButton *button = lowestColorButton(*window)) {
            EXPECT_TRUE(click(button));
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->colors().colorSelectorPopover() != nullptr; },
                                        testsupport::scaledMs(5000)));
        } else {
            window->colors().showColorSelectorPopOver(ColorChoice::Border);
        }
        return window->colors().colorSelectorPopover();
    }
};

} // namespace

// Disabled on purpose: PopoverKeys below runs it in a process of its own.
TEST_F(PopoverKeysOnX, DISABLED_KeysReachTheCanvasAfterAPopoverCloses)
{
    const Opener openers[] = {
        {"mask chooser", [](PopoverKeysOnX &t) { return t.openMasks(); },
         [](QWidget *p) -> QWidget * {
             auto *chooser = p->findChild<MaskChooser *>();
             return chooser && !chooser->maskButtons().isEmpty() ? chooser->maskButtons().first() : nullptr;
         }},
        {"colour palette", [](PopoverKeysOnX &t) { return t.openColors(); },
         [](QWidget *p) -> QWidget * {
             auto *palette = qobject_cast<ColorSelectorPopover *>(p);
             return palette && palette->swatches().size() > 5 ? palette->swatches().at(5) : nullptr;
         }}};
    for (const char *edition : {"Krandel Mails Pro 2", "HTML Zib Pro"}) {
        for (const Opener &opener : openers) {
            for (const char *closing : {"Escape", "click outside"}) {
                SCOPED_TRACE(std::string(edition) + ", " + opener.name + ", " + closing);
                start(QString::fromLatin1(edition));
                const auto photo = selectedPhoto();
                QPointer<QWidget> popover = opener.open(*this);
                ASSERT_TRUE(popover);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == popover; },
                                            testsupport::scaledMs(5000)));
                QWidget *choice = opener.choice(popover);
                ASSERT_TRUE(choice);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(popover, testsupport::scaledMs(5000)));
                ASSERT_TRUE(click(choice));
                QTest::qWait(0);
                ASSERT_TRUE(popover && popover->isVisible()) << "the pick closed the popover";
                if (QLatin1String(closing) == QLatin1String("Escape"))
                    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
                else
                    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("780"),
                                         QStringLiteral("click"), QStringLiteral("1")}));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !popover || !popover->isVisible(); },
                                            testsupport::scaledMs(5000)));
                ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
                EXPECT_TRUE(QTest::qWaitFor([&] { return !onPage(photo); }, testsupport::scaledMs(5000)))
                    << "Delete did not reach the canvas; the focus is on "
                    << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
                    << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
            }
        }
    }
}

TEST_F(PopoverKeysOnX, DISABLED_AMenuKeyClosesThePaletteAndActsOnThePage)
{
    for (const char *edition : {"Krandel Mails Pro 2", "HTML Zib Pro"}) {
        SCOPED_TRACE(edition);
        start(QString::fromLatin1(edition));
        const auto photo = selectedPhoto();
        const int before = int(window->document()->graphics().size());
        // Delete from the Edit menu's key, then the palette and Undo's key.
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !onPage(photo); }, testsupport::scaledMs(5000)));
        QPointer<QWidget> popover = openColors();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == popover; },
                                    testsupport::scaledMs(5000)));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return onPage(photo); }, testsupport::scaledMs(5000)))
            << "Ctrl+Z did nothing while the palette was open";
        EXPECT_TRUE(!popover || !popover->isVisible());
        EXPECT_EQ(int(window->document()->graphics().size()), before);
    }
}

// A popover opened from a panel button, which takes the focus on the click,
// closed with Escape or a click outside: the keys typed next reach the canvas.
TEST_F(PopoverKeysOnX, DISABLED_KeysReachTheCanvasAfterAPopoverOfAPanelButtonCloses)
{
    const struct
    {
        const char *edition;
        QStringList steps;
    } roads[] = {{"Krandel Mails Pro 2", {QStringLiteral("Format"), QStringLiteral("Mask Shape")}}};
    for (const auto &road : roads) {
        for (const char *closing : {"Escape", "click outside"}) {
            SCOPED_TRACE(std::string(road.edition) + ", " + closing);
            start(QString::fromLatin1(road.edition));
            const auto photo = selectedPhoto();
            ASSERT_NO_FATAL_FAILURE(clickThrough(road.steps));
            QPointer<QWidget> popover;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (popover = QApplication::activePopupWidget()) != nullptr; },
                                        testsupport::scaledMs(5000)));
            if (QLatin1String(closing) == QLatin1String("Escape"))
                ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            else
                ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("780"),
                                     QStringLiteral("click"), QStringLiteral("1")}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !popover || !popover->isVisible(); }, testsupport::scaledMs(5000)));
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !onPage(photo); }, testsupport::scaledMs(5000)))
                << "Delete did not reach the canvas; the focus is on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        }
    }
}

// A menu key typed in either popover closes it and acts on the page:
// Duplicate copies the selected photo.
TEST_F(PopoverKeysOnX, DISABLED_AMenuKeyClosesEachPopoverAndActsOnThePage)
{
    const std::pair<const char *, std::function<QWidget *(PopoverKeysOnX &)>> openers[] = {
        {"mask chooser", [](PopoverKeysOnX &t) { return t.openMasks(); }},
        {"colour palette", [](PopoverKeysOnX &t) { return t.openColors(); }}};
    for (const char *edition : {"Krandel Mails Pro 2", "HTML Zib Pro"}) {
        for (const auto &[name, open] : openers) {
            SCOPED_TRACE(std::string(edition) + ", " + name);
            start(QString::fromLatin1(edition));
            selectedPhoto();
            const qsizetype before = window->document()->graphics().size();
            QPointer<QWidget> popover = open(*this);
            ASSERT_TRUE(popover);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == popover; },
                                        testsupport::scaledMs(5000)));
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+d")}));
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->document()->graphics().size() == before + 1; },
                                        testsupport::scaledMs(5000)))
                << "Ctrl+D did not duplicate the photo while the popover was open";
            EXPECT_TRUE(!popover || !popover->isVisible());
        }
    }
}

// The mask chooser of a window that reaches below the screen opens above
// the canvas's lower left corner, moved up into the screen.
TEST_F(PopoverKeysOnX, DISABLED_TheMaskChooserOfAWindowBelowTheScreenStaysOnTheScreen)
{
    start(QStringLiteral("HTML Zib Pro"));
    const QRect room = window->screen()->availableGeometry();
    window->move(room.left() + 40, room.bottom() - 250);
    QCoreApplication::processEvents();
    selectedPhoto();
    QPointer<QWidget> popover = openMasks();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover, testsupport::scaledMs(5000)));
    const QRect shown(popover->mapToGlobal(QPoint(0, 0)), popover->size());
    EXPECT_TRUE(room.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    popover->close();
}

TEST_F(PopoverKeysOnX, DISABLED_ThePaletteOfTheLowestButtonStaysOnTheScreen)
{
    for (const char *edition : {"Krandel Mails Pro 2", "HTML Zib Pro"}) {
        SCOPED_TRACE(edition);
        start(QString::fromLatin1(edition));
        window->resize(window->width(), window->screen()->availableGeometry().height());
        selectedPhoto();
        QCoreApplication::processEvents();
        QPointer<QWidget> palette = openColors();
        ASSERT_TRUE(palette);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, testsupport::scaledMs(5000)));
        const QRect room = window->screen()->availableGeometry();
        const QRect shown(palette->mapToGlobal(QPoint(0, 0)), palette->size());
        EXPECT_TRUE(room.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        palette->close();
    }
}

// A process of its own: no popover has opened in it before.
class PopoverFirstOnX : public PopoverKeysOnX
{
protected:
    // Escape closes `popover`; the Delete typed next deletes `photo`.
    void escapeThenDeleteReachesTheCanvas(const QPointer<QWidget> &popover, const SKTGraphicPtr &photo)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popover || !popover->isVisible(); }, testsupport::scaledMs(5000)));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Delete")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !onPage(photo); }, testsupport::scaledMs(5000)))
            << "Delete did not reach the canvas; the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
};

// The user clicks the photo, the Format tab and Mask Shape: both buttons take
// the focus on their way, and the first popover of the session closing must
// still hand the keys to the canvas.
TEST_F(PopoverFirstOnX, DISABLED_TheFirstPopoverOpenedFromTheFormatTabGivesTheKeysToTheCanvas)
{
    start(QStringLiteral("Krandel Mails Pro 2"));
    const auto photo = selectedPhoto();
    QAbstractButton *formatTab = shownButton(QStringLiteral("Format"));
    ASSERT_TRUE(formatTab);
    ASSERT_TRUE(click(formatTab));
    QAbstractButton *maskShape = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (maskShape = shownButton(QStringLiteral("Mask Shape"))) != nullptr; },
                                testsupport::scaledMs(5000)));
    ASSERT_TRUE(click(maskShape));
    QPointer<QWidget> popover;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (popover = QApplication::activePopupWidget()) != nullptr; },
                                testsupport::scaledMs(5000)));
    escapeThenDeleteReachesTheCanvas(popover, photo);
}

// The palette of an inspector colour button, which takes no focus: its
// scrolled panel takes it on the click and must give way to the canvas.
TEST_F(PopoverFirstOnX, DISABLED_ThePaletteOfAnInspectorColourButtonGivesTheKeysToTheCanvas)
{
    start(QStringLiteral("HTML Zib Pro"));
    const auto photo = selectedPhoto();
    for (const char *step : {"Inspector", "Color"}) {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (button = shownButton(QString::fromLatin1(step))) != nullptr; },
                                    testsupport::scaledMs(5000)))
            << step;
        ASSERT_TRUE(click(button));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return lowestColorButton(*window) != nullptr; }, testsupport::scaledMs(5000)));
    QTest::qWait(0);
    ASSERT_TRUE(click(lowestColorButton(*window)));
    QPointer<QWidget> popover;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (popover = window->colors().colorSelectorPopover()) != nullptr
                                             && QApplication::activePopupWidget() == popover; },
                                testsupport::scaledMs(5000)));
    escapeThenDeleteReachesTheCanvas(popover, photo);
}

TEST(PopoverKeys, TheFirstPopoverOfAPanelButtonGivesTheKeysBackOnARealScreen)
{
    for (const char *program : {"Xvfb", "xdotool"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r =
        testsupport::runOnOwnXvfb(QStringLiteral("PopoverFirstOnX.DISABLED_*"), QStringLiteral("1280x800x24"), 15000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << r.output.toStdString();
}

TEST(PopoverKeys, KeysAndPlacesOfPopoversOnARealScreen)
{
    for (const char *program : {"Xvfb", "xdotool"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r =
        testsupport::runOnOwnXvfb(QStringLiteral("PopoverKeysOnX.DISABLED_*"), QStringLiteral("1280x800x24"), 28000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 6 tests"))) << r.output.toStdString();
}

namespace {

struct PlaceNearEdge
{
    const char *name;
    QRect anchor;
    QPoint expected;
};

class PopoverPlaceNearEdge : public ::testing::TestWithParam<PlaceNearEdge>
{
};

} // namespace

// A 200 x 100 popover beside its anchor on a 1280 x 800 screen whose top 30
// points a panel takes: on the anchor's left, centred on it, where there is
// room, else on its right; never past an edge.
TEST_P(PopoverPlaceNearEdge, OpensBesideItsAnchorInsideTheScreen)
{
    const QRect room(0, 30, 1280, 770);
    const QSize size(200, 100);
    const QPoint at = PopoverPlace::beside(size, GetParam().anchor, room);
    EXPECT_EQ(at, GetParam().expected);
    EXPECT_TRUE(room.contains(QRect(at, size)));
}

INSTANTIATE_TEST_SUITE_P(Edges, PopoverPlaceNearEdge,
                         ::testing::Values(PlaceNearEdge{"Middle", QRect(600, 400, 40, 20), QPoint(400, 359)},
                                           PlaceNearEdge{"LeftEdge", QRect(10, 400, 40, 20), QPoint(50, 359)},
                                           PlaceNearEdge{"RightEdge", QRect(1250, 400, 30, 20), QPoint(1050, 359)},
                                           PlaceNearEdge{"UnderThePanel", QRect(600, 32, 40, 20), QPoint(400, 30)},
                                           PlaceNearEdge{"BottomEdge", QRect(600, 790, 40, 10), QPoint(400, 700)},
                                           PlaceNearEdge{"BottomLeftCorner", QRect(0, 780, 20, 20), QPoint(20, 700)}),
                         [](const ::testing::TestParamInfo<PlaceNearEdge> &info) { return std::string(info.param.name); });
