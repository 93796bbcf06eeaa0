// The canvas's context menu and popovers, reached by right-clicking a real canvas.
#include "TestSupport.h"
#include "../canvas/MenuFixtures.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionSettings.h"
#include "platform/Alert.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/choosers/SKTCanvasPopovers.h"
#include "window/SKTWindowController.h"
#include "CanvasMenuClicks.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace menufixtures;

namespace {

// Drives the canvas context menu and its popovers with mouse and key events on a shown window,
// then reads the page's graphics to see what each command did. A test places graphics at fixed
// canvas rectangles, left-clicks one to select it, right-clicks the same point to open the menu
// and picks an item by its action name, such as "delete:". Commands that open a popover are
// followed through the menu's popovers object, whose controllers expose their fields and save
// buttons. SetUp must run first, since the helpers rely on the window, view and menu it fills in.
class CanvasMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the edition is applied first, the two flags are set on top of it, and
        // only then is the window made, so it is built under these settings.
        edition.apply();
        EditionSettings &e = EditionSettings::shared();
        e.responsiveEmailCode = false;
        e.selectableTableCells = false;
        window = windowtest::shownWindow();
        window->activateWindow();
        view = window->graphicView();
        menu = window->canvasMenu()->menu();
    }
    void TearDown() override
    {
        // The menu pointer stays null if SetUp stopped early. It was obtained from the window, so
        // it is hidden before the window is reset and not touched afterwards.
        if (menu)
            menu->hide();
        window.reset();
        // Restored last, so the test's window is gone before the settings change back.
        edition.restore();
    }
    SKTDocument &doc() { return *window->document(); }
    QAction *item(const char *action) { return window->canvasMenu()->item(QString::fromLatin1(action)); }
    // Offered means visible and enabled at once. An action name the menu lacks counts as not
    // offered here, whereas calling a method straight on the result of item() would dereference
    // null.
    bool offered(const char *action)
    {
        QAction *a = item(action);
        return a && a->isVisible() && a->isEnabled();
    }

    // A right click at a canvas point opens the menu there.
    void rightClick(const QPointF &canvasPoint) { canvasmenu::rightClick(window.get(), canvasPoint); }
    // A click on the canvas once the menu is closed.
    void leftClick(const QPointF &canvasPoint, Qt::KeyboardModifiers mods = {})
    {
        // The menu has to be closed before the canvas can be clicked, and the next right click
        // then opens it afresh.
        menu->hide();
        // The canvas point is used as a widget position without conversion, so (350, 220) hits
        // canvas point (350, 220) only while the view is unscaled.
        QTest::mouseClick(view, Qt::LeftButton, mods, canvasPoint.toPoint());
    }
    // Chooses an item of the open menu (or of one of its submenus) with the mouse.
    void choose(const char *action) { canvasmenu::choose(window.get(), action); }
    template <class T> T *field(QWidget *popover, const char *name)
    {
        T *w = popover->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Declared before the window so that members are destroyed in the right order: the window
    // first, the edition after it.
    windowtest::PlainEdition edition;
    std::unique_ptr<SKTWindowController> window;
    // Both raw pointers are borrowed from the window and must not be used once TearDown has reset
    // it.
    SKTGraphicView *view = nullptr;
    QMenu *menu = nullptr;
};

} // namespace

// Goes from no selection to one graphic, two graphics and a group, opening the menu anew each time
// because the items are checked as they stand after a right click.
TEST_F(CanvasMenu, RightClickShowsOnlyFittingCommands)
{
    auto a = text(doc(), QRectF(60, 60, 200, 60));
    auto b = text(doc(), QRectF(320, 200, 180, 60));
    // Nothing selected.
    rightClick(QPointF(600, 500));
    // The point (600, 500) lies outside both boxes, which end at (260, 120) and (500, 260), so
    // this menu belongs to the bare canvas.
    EXPECT_FALSE(item("delete:")->isVisible());
    EXPECT_FALSE(item("layerOptionsShown:")->isVisible());
    EXPECT_FALSE(item("bringToFront:")->isVisible());
    EXPECT_FALSE(item("alignWithGrid:")->isVisible());
    // Checked for being disabled, not hidden: the align commands may stay in the menu greyed out.
    EXPECT_FALSE(item("alignLeftEdges:")->isEnabled());
    EXPECT_FALSE(item("groupObjects:")->isVisible());
    // Paste stays offered in fixed-layout editions; commands that do not
    // exist yet are never offered.
    EXPECT_TRUE(offered("paste:"));
    EXPECT_FALSE(item("cut:")->isVisible());
    EXPECT_FALSE(item("configureTableGrid:")->isVisible());
    // The title names what a click would do, so "Hide Ruler" means the rulers are showing at the
    // start.
    EXPECT_EQ(item("showOrHideRulers:")->text(), QStringLiteral("Hide Ruler"));

    // One graphic: Bring Forward, not the two-graphic commands.
    leftClick(QPointF(100, 80));
    rightClick(QPointF(100, 80));
    EXPECT_TRUE(offered("delete:"));
    EXPECT_TRUE(offered("layerOptionsShown:"));
    EXPECT_TRUE(offered("bringForward:"));
    EXPECT_FALSE(item("alignLeftEdges:")->isEnabled());
    EXPECT_TRUE(offered("grabCopyStyle:"));
    EXPECT_FALSE(item("applyPasteStyle:")->isVisible());
    // Neither separator belongs to a text box. The next test shows the fourth with an image and
    // the first with a slideshow.
    EXPECT_FALSE(window->canvasMenu()->firstSeparatorItem()->isVisible());
    EXPECT_FALSE(window->canvasMenu()->fourthSeparatorItem()->isVisible());

    // Two graphics: Group, and grouped ones Ungroup, through the menu.
    leftClick(QPointF(350, 220), Qt::ShiftModifier);
    // The right click lands on a graphic that is already selected and must keep the whole
    // selection; if it reduced it to one box, the align and group commands below would not be
    // offered.
    rightClick(QPointF(350, 220));
    EXPECT_TRUE(offered("alignLeftEdges:"));
    EXPECT_FALSE(item("bringForward:")->isEnabled());
    EXPECT_TRUE(offered("groupObjects:"));
    EXPECT_FALSE(item("unGroupObjects:")->isVisible());
    // The picture is written only when ZIB_SHOT_DIR is set, and no check depends on it.
    const QString shot = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shot.isEmpty())
        menu->grab().save(shot + QStringLiteral("/context-menu.png"));
    choose("groupObjects:");
    // Equal numbers alone would also hold for two boxes that were never grouped, so the next line
    // also requires a number other than SKTNone.
    EXPECT_EQ(a->groupNumber(), b->groupNumber());
    EXPECT_NE(a->groupNumber(), SKTNone);
    // No left click comes before this one: the grouped boxes are still selected after the command.
    rightClick(QPointF(350, 220));
    EXPECT_FALSE(item("groupObjects:")->isVisible());
    EXPECT_TRUE(offered("unGroupObjects:"));

    // The ruler item's title follows the rulers.
    choose("showOrHideRulers:");
    EXPECT_FALSE(window->scrollView()->rulersVisible());
    rightClick(QPointF(600, 500));
    EXPECT_EQ(item("showOrHideRulers:")->text(), QStringLiteral("Show Ruler"));
}

// Each flag is changed through the menu, and the menu is opened again before the title is read, so
// the title is checked against the new state of the graphic.
TEST_F(CanvasMenu, SeparatorsAndTitlesFollowImagesAndSlideshows)
{
    auto pic = image(doc(), QRectF(60, 60, 120, 120));
    auto show = slideshow(doc(), QRectF(300, 300, 240, 120));
    leftClick(QPointF(100, 100));
    rightClick(QPointF(100, 100));
    // The image covers 60 to 180 both ways, so the click at (100, 100) selected it alone.
    EXPECT_TRUE(window->canvasMenu()->fourthSeparatorItem()->isVisible());
    EXPECT_FALSE(window->canvasMenu()->firstSeparatorItem()->isVisible());
    EXPECT_EQ(item("setClickToEnlarge:")->text(), QStringLiteral("Click to Enlarge"));
    choose("setClickToEnlarge:");
    EXPECT_EQ(pic->imageEnlargeFlag(), 1);
    rightClick(QPointF(100, 100));
    EXPECT_EQ(item("setClickToEnlarge:")->text(), QStringLiteral("Remove Click to Enlarge"));

    // A click without Shift replaces the selection. If the image stayed selected too, the
    // separators of both kinds of graphic could not be told apart.
    leftClick(QPointF(400, 350));
    rightClick(QPointF(400, 350));
    EXPECT_TRUE(window->canvasMenu()->firstSeparatorItem()->isVisible());
    EXPECT_FALSE(window->canvasMenu()->fourthSeparatorItem()->isVisible());
    EXPECT_FALSE(item("layerOptionsShown:")->isVisible());
    EXPECT_EQ(item("automateSlideShow:")->text(), QStringLiteral("Set Auto Scrolling"));
    choose("automateSlideShow:");
    EXPECT_EQ(show->slideShowAutomaticFlag(), 1);
    rightClick(QPointF(400, 350));
    EXPECT_EQ(item("automateSlideShow:")->text(), QStringLiteral("Disable Auto Scrolling"));
}

// Follows one text box through three openings of the link popover: with two site pages, with none,
// and in an edition that hides the chooser. The link saved in the first round is what the second
// must show and leave alone.
TEST_F(CanvasMenu, LinkPopoverCleansAndSaves)
{
    auto t = text(doc(), QRectF(560, 60, 200, 60));
    t->setLinkOption(QString());
    t->setLinkType(QString());
    // The pages come from a function handed to the popovers, so each round below can swap the list
    // without a real website.
    window->canvasMenu()->popovers()->setSitePages([] {
        return QStringList{QStringLiteral("index.html"), QStringLiteral("about.html")};
    });
    leftClick(QPointF(600, 80));
    rightClick(QPointF(600, 80));
    choose("applyLinkPopOver:");
    HyperLinkViewController *p = window->canvasMenu()->popovers()->hyperLinkViewController();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    // This is the short form; with responsiveMode on, the same popover is 260 high, as the table
    // cell test expects.
    EXPECT_EQ(p->size(), QSize(507, 160));
    // Opened to the left of the clicked point.
    EXPECT_LE(p->geometry().right(), view->mapToGlobal(QPoint(600, 80)).x());
    // A missing target opens on "_self", a missing type on "shape".
    EXPECT_EQ(p->linkOptionSegmentedControl->selectedSegment(), 0);
    // Segment 0 of the target control is saved as "_self" and segment 1 of the type control as
    // "shape", as the checks after saving confirm.
    EXPECT_EQ(p->linkTypeSegmentedControl->selectedSegment(), 1);
    QComboBox *chooser = p->selectPagePopButton;
    EXPECT_FALSE(chooser->isHidden());
    // Two site pages plus the heading at index 0 make three items.
    ASSERT_EQ(chooser->count(), 3);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("---- Select a page within the website ----"));

    // Another page puts its publish name in; the first item leaves the box alone.
    QTest::keyClick(chooser, Qt::Key_Down);
    // The first press moves from the heading to index.html, the second to about.html at index 2.
    QTest::keyClick(chooser, Qt::Key_Down);
    EXPECT_EQ(p->linkTextbox->text(), QStringLiteral("about.html"));
    p->linkTextbox->clear();
    // The spaces are typed on purpose. Choosing the heading must leave them as they are, and only
    // saving cleans the text.
    QTest::keyClicks(p->linkTextbox, QStringLiteral(" my page.html "));
    QTest::keyClick(chooser, Qt::Key_Home);
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_EQ(p->linkTextbox->text(), QStringLiteral(" my page.html "));

    const QString shot = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shot.isEmpty())
        p->grab().save(shot + QStringLiteral("/link-popover.png"));
    QTest::mouseClick(p->saveLinkButton, Qt::LeftButton);
    // Saving trims the ends and encodes the inner space: " my page.html " becomes
    // "my%20page.html".
    EXPECT_EQ(t->link(), QStringLiteral("my%20page.html"));
    EXPECT_EQ(t->linkOption(), QStringLiteral("_self"));
    EXPECT_EQ(t->linkType(), QStringLiteral("shape"));
    // The popover does not have to be gone as soon as the click returns, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->canvasMenu()->popovers()->zibPopOver(); }, testsupport::scaledMs(2000))) << "waited for: !window->canvasMenu()->popovers()->zibPopOver()";

    // A single page: no chooser.
    window->canvasMenu()->popovers()->setSitePages({});
    rightClick(QPointF(600, 80));
    choose("applyLinkPopOver:");
    // Fetched again after each opening, because the previous popover has closed and its pointer
    // must not be used.
    p = window->canvasMenu()->popovers()->hyperLinkViewController();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->selectPagePopButton->isHidden());
    // The box shows the link as it was stored, already encoded.
    EXPECT_EQ(p->linkTextbox->text(), QStringLiteral("my%20page.html"));
    // A click elsewhere closes it without saving.
    p->linkTextbox->setText(QStringLiteral("other.html"));
    // The press is sent to the popover itself at a position outside its rectangle, as a popup
    // window receives a click made elsewhere.
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->canvasMenu()->popovers()->zibPopOver(); }, testsupport::scaledMs(2000))) << "waited for: !window->canvasMenu()->popovers()->zibPopOver()";
    EXPECT_EQ(t->link(), QStringLiteral("my%20page.html"));

    // Editions without the chooser lose it with the target and type controls.
    EditionSettings::shared().hidePageChooserInLinkPopover = true;
    // One page is offered here, so the chooser is hidden by the edition's flag and not for want of
    // pages.
    window->canvasMenu()->popovers()->setSitePages([] { return QStringList{QStringLiteral("index.html")}; });
    rightClick(QPointF(600, 80));
    choose("applyLinkPopOver:");
    p = window->canvasMenu()->popovers()->hyperLinkViewController();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->selectPagePopButton->isHidden());
    EXPECT_TRUE(p->linkTypeSegmentedControl->isHidden());
    EXPECT_TRUE(p->linkOptionSegmentedControl->isHidden());
    EXPECT_FALSE(p->linkTextbox->isHidden());
    p->close();
}

// The clicked point picks the cell: (180, 190) is 80 across and 90 down in a 300 by 120 table of
// two rows and two columns, which is row 1, column 0.
TEST_F(CanvasMenu, LinkOnATableCellLandsInThatCell)
{
    // Responsive pages get the tall form with the on-click fields.
    EditionSettings::shared().responsiveMode = true;
    auto table = menufixtures::table(doc(), QRectF(100, 100, 300, 120), 2, 2);
    // An image placed in the same row and column as the clicked cell, to show that the link
    // reaches the cell's image as well as the cell.
    auto cellImage = TransformView::initWithFrame(QRectF());
    cellImage->setRowSpot(1);
    cellImage->setColumnSpot(0);
    table->setImageArray({cellImage});
    leftClick(QPointF(180, 190));
    rightClick(QPointF(180, 190));
    choose("applyLinkPopOver:");
    HyperLinkViewController *p = window->canvasMenu()->popovers()->hyperLinkViewController();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size(), QSize(507, 260));
    EXPECT_FALSE(p->onClickShowTextField->isHidden());
    QTest::keyClicks(p->onClickShowTextField, QStringLiteral("menu2"));
    // Two lines go in, but only the first is kept as the link.
    p->linkTextbox->setText(QStringLiteral("first.html\nsecond.html"));
    QTest::mouseClick(p->saveLinkButton, Qt::LeftButton);
    // The link belongs to the cell, so the table's own link and the neighbouring cell stay empty.
    EXPECT_TRUE(table->link().isEmpty());
    EXPECT_EQ(table->grabSelectedTableCellHelper(1, 0)->link(), QStringLiteral("first.html"));
    EXPECT_EQ(cellImage->link(), QStringLiteral("first.html"));
    EXPECT_EQ(table->grabSelectedTableCellHelper(1, 0)->onClickShowString(), QStringLiteral("menu2"));
    EXPECT_TRUE(table->grabSelectedTableCellHelper(0, 0)->link().isEmpty());
}

TEST_F(CanvasMenu, TooltipAndLayerIndexPopovers)
{
    auto pic = image(doc(), QRectF(300, 100, 120, 120));
    auto pic2 = image(doc(), QRectF(500, 100, 120, 120));
    leftClick(QPointF(350, 150));
    rightClick(QPointF(350, 150));
    choose("applyTooltip:");
    TooltipViewController *tip = window->canvasMenu()->popovers()->tooltipViewController();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->size(), QSize(448, 47));
    // A QPointer turns null when its object is deleted, so the waits below prove that the popover
    // was destroyed and not merely hidden.
    QPointer<TooltipViewController> first = tip;

    // A second popover closes the first.
    rightClick(QPointF(350, 150));
    choose("applyLayerIndex:");
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, testsupport::scaledMs(2000))) << "waited for: first.isNull()";
    // Also while it is still open.
    window->canvasMenu()->popovers()->applyTooltip();
    // The commands are called directly here: going through the menu could already close the first
    // popover, and this case needs it visible when the second opens.
    first = window->canvasMenu()->popovers()->tooltipViewController();
    ASSERT_TRUE(first && first->isVisible());
    window->canvasMenu()->popovers()->applyLayerIndex();
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, testsupport::scaledMs(2000))) << "waited for: first.isNull()";
    LayerArrangementViewController *layer = window->canvasMenu()->popovers()->layerArrangementViewController();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->size(), QSize(189, 59));
    // The leading space must be dropped and the minus sign kept, giving a layer index of -3.
    QTest::keyClicks(layer->zindexTextbox, QStringLiteral(" -3"));
    const QString shot = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shot.isEmpty())
        layer->grab().save(shot + QStringLiteral("/layer-popover.png"));
    QTest::mouseClick(layer->saveButton, Qt::LeftButton);
    EXPECT_EQ(pic->manualLayerIndex(), -3);

    // The tooltip is offered for exactly one image and saved into every selected image.
    leftClick(QPointF(550, 150), Qt::ShiftModifier);
    // The Shift click made it two selected images, and the tooltip command is hidden for more than
    // one.
    rightClick(QPointF(550, 150));
    EXPECT_FALSE(item("applyTooltip:")->isVisible());
    leftClick(QPointF(700, 500));
    // The click on bare canvas just before cleared the pair, so this one leaves a single image
    // selected.
    leftClick(QPointF(350, 150));
    rightClick(QPointF(350, 150));
    choose("applyTooltip:");
    tip = window->canvasMenu()->popovers()->tooltipViewController();
    ASSERT_NE(tip, nullptr);
    // The selection grows to both images while the popover is open. Saving must use the selection
    // at that moment, not the one the popover was opened with.
    window->editor()->changeSelectionIndexes({0, 1});
    QTest::keyClicks(tip->tooltipTextbox, QStringLiteral("Harbour at dawn"));
    if (!shot.isEmpty())
        tip->grab().save(shot + QStringLiteral("/tooltip-popover.png"));
    QTest::mouseClick(tip->saveButton, Qt::LeftButton);
    EXPECT_EQ(pic->altText(), QStringLiteral("Harbour at dawn"));
    EXPECT_EQ(pic2->altText(), QStringLiteral("Harbour at dawn"));
}

// The copied style is proved by the font size: 33 is set on the source only, so the target can
// have it only through the paste.
TEST_F(CanvasMenu, StyleAndScreenWidthFromTheMenu)
{
    auto source = text(doc(), QRectF(60, 60, 200, 60));
    auto target = text(doc(), QRectF(40, 300, 250, 60));
    source->setFontSize(33);
    leftClick(QPointF(100, 80));
    rightClick(QPointF(100, 80));
    choose("grabCopyStyle:");
    leftClick(QPointF(100, 320));
    rightClick(QPointF(100, 320));
    choose("applyPasteStyle:");
    EXPECT_EQ(target->fontSize(), 33);

    // Screen-width matching needs a scroll-locked text box.
    EXPECT_FALSE(item("matchScreenWidth:")->isVisible());
    // Closed before the flag changes, so that the next right click opens the menu again with the
    // flag taken into account.
    menu->hide();
    target->setScrollFlag(1);
    rightClick(QPointF(100, 320));
    choose("matchScreenWidth:");
    // Only the horizontal extent changes: x goes from 40 to 0 and the width from 250 to 9999,
    // while y 300 and height 60 stay.
    EXPECT_EQ(target->bounds(), QRectF(0, 300, 9999, 60));
}

// Inserting a row changes both the row count and the cells: three rows of two columns make six
// cells. A single Undo must bring both back, to two rows and four cells.
TEST_F(CanvasMenu, TableCommandsRunFromTheMenuAndUndoInOneStep)
{
    auto table = menufixtures::table(doc(), QRectF(100, 100, 300, 120), 2, 2);
    leftClick(QPointF(180, 190));
    rightClick(QPointF(180, 190));
    ASSERT_TRUE(offered("insertTableRow:"));
    EXPECT_FALSE(item("configureSectionWindowController:")->isVisible()) << "a table is no section";
    choose("insertTableRow:");
    EXPECT_EQ(table->numOfRows(), 3);
    EXPECT_EQ(table->cellHelperArray().size(), 6);
    window->action(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(table->numOfRows(), 2);
    EXPECT_EQ(table->cellHelperArray().size(), 4);
}
