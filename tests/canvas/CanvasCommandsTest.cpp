// The headless canvas commands over a page and its selection: queries,
// grouping, locking, stacking order, alignment, distribution, centring,
// select all and undo.
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTCanvasHost.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTSelection.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTLine.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Counts only the two callbacks these tests look at; the rest stay as SKTCanvasHost defines them.
// The checks ask for at least one call, so a command may notify more than once.
struct CountingHost : SKTCanvasHost
{
    int touched = 0;
    int layerListings = 0;
    void graphicTouched() override { ++touched; }
    void refreshLayerListing() override { ++layerListings; }
};

// Wires an editor to a page, a selection and a counting host, with no widget. GoogleTest builds a
// new fixture object for each test, so page and selection start empty, but the edition settings
// are one shared object and must be put back by hand.
class CanvasCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = EditionSettings::shared();
        EditionSettings::shared().responsiveMode = false;
        EditionSettings::shared().templateViewerMode = false;
        EditionSettings::shared().sectionConstrainedEditing = false;
        EditionSettings::shared().defaultCanvasWidth = 800;
        editor.setHost(&host);
        editor.setSelection(&selection);
        editor.setDocument(&document);
    }
    void TearDown() override
    {
        // Lets go of the page while editor, selection and host all still exist. Members are
        // destroyed in reverse order, the host before the editor that was given its address.
        editor.setDocument(nullptr);
        EditionSettings::shared() = saved;
    }
    // The new graphic goes to the back of the page, which is the end of the list; index 0 is the
    // front. The order of add() calls is therefore the stacking order, and the tests count their
    // indexes on it.
    template <class T = SKTText> std::shared_ptr<T> add(const QRectF &bounds, int group = SKTNone, bool selectable = true)
    {
        auto g = std::make_shared<T>();
        g->setBounds(bounds);
        g->setSelectable(selectable);
        g->setGroupNumber(group);
        document.addInGraphics(g);
        // Closing the group and then clearing the actions keeps this set-up off the undo stack, so
        // a later undo() or undoActionName() meets only the commands under test.
        document.undoManager()->closeEventGroup();
        document.undoManager()->removeAllActions();
        return g;
    }
    // A table sizes itself from its cells: one cell filling the bounds.
    std::shared_ptr<SKTTable> addTable(const QRectF &bounds, const QString &gridType = QStringLiteral("table"))
    {
        auto t = std::make_shared<SKTTable>();
        auto cell = std::make_shared<myTextView>();
        cell->setWidth(int(bounds.width()));
        cell->setHeight(int(bounds.height()));
        cell->setRowSpot(0);
        cell->setColumnSpot(0);
        t->setNumOfRows(1);
        t->setNumOfColumns(1);
        t->setCellHelperArray({cell});
        t->setGridType(gridType);
        t->setBounds(bounds);
        t->setSelectable(true);
        document.addInGraphics(t);
        document.undoManager()->closeEventGroup();
        document.undoManager()->removeAllActions();
        return t;
    }
    std::shared_ptr<SKTTable> addSection(const QRectF &bounds) { return addTable(bounds, QStringLiteral("section")); }
    void select(const SKTGraphicList &graphics)
    {
        // Keeps the caller's order, unsorted; the distribution test uses that to pass a shuffled
        // selection. Indexes are looked up at each call, so earlier restacking does not matter.
        QList<int> indexes;
        for (const auto &g : graphics)
            indexes.append(editor.indexOfGraphic(g.get()));
        editor.changeSelectionIndexes(indexes);
    }

    EditionSettings saved;
    SKTDocument document;
    SKTSelection selection;
    SKTCanvasEditor editor;
    CountingHost host;
};

} // namespace

TEST_F(CanvasCommands, CollisionsCompareSectionsOnlyWithSections)
{
    auto s1 = addSection(QRectF(0, 0, 800, 200));
    auto s2 = addSection(QRectF(0, 300, 800, 200));
    auto inS2 = add(QRectF(100, 350, 100, 50));
    auto other = add(QRectF(400, 50, 100, 50));
    // The kind of graphic being moved decides what is in its way: a section meets other sections,
    // while a text box meets other graphics but neither sections nor itself.
    struct Case { SKTGraphicPtr graphic; QRectF rect; bool collides; };
    const Case cases[] = {
        {s1, QRectF(0, 250, 800, 100), true},      // over the other section
        {s1, QRectF(100, 340, 50, 20), true},      // inside s2 still meets s2
        {s1, QRectF(0, 520, 800, 50), false},      // below everything
        {inS2, QRectF(390, 40, 30, 30), true},     // onto another text box
        {inS2, QRectF(10, 220, 30, 30), false},    // between sections: no graphics
        {inS2, QRectF(600, 320, 30, 30), false},   // empty part of a section
        {inS2, QRectF(110, 360, 20, 20), false},   // only over itself
    };
    ASSERT_EQ(s2->bounds(), QRectF(0, 300, 800, 200));
    for (const Case &c : cases)
        EXPECT_EQ(editor.isThereGraphicAtNewLocation(*c.graphic, c.rect), c.collides) << c.rect.x() << "," << c.rect.y();
    // (700, 450) lies inside s2 but on no text box, and a section alone does not count. The same
    // spot gives opposite answers in the two rectangle queries below, because only one of them
    // includes sections.
    EXPECT_FALSE(editor.isThereGraphicAtPoint(QPointF(700, 450)));
    EXPECT_TRUE(editor.isThereGraphicAtPoint(QPointF(150, 375)));
    EXPECT_TRUE(editor.isThereGraphicAtRect_includingSection(QRectF(700, 450, 5, 5)));
    EXPECT_FALSE(editor.isThereGraphicAtRect(QRectF(700, 450, 5, 5)));
    (void)other;
}

TEST_F(CanvasCommands, OverlappingAndManualSelection)
{
    auto back = add(QRectF(100, 100, 100, 100));
    auto front = add(QRectF(150, 150, 100, 100));
    // Move `front` to the front.
    select({front});
    editor.bringToFront();
    EXPECT_EQ(editor.grabOverlappingGraphic(QPointF(175, 175)), front);
    editor.changeSelectionIndexes({0});
    editor.manuallySelectObject(1);
    EXPECT_EQ(selection.indexes(), QList<int>({0, 1}));
    editor.manuallyRemoveGraphic(front);
    // Index 1 is still `back`, so `front` has left the selection but not the page. Had it been
    // deleted, `back` would have moved up to index 0.
    EXPECT_EQ(selection.indexes(), QList<int>({1}));
    (void)back;
}

TEST_F(CanvasCommands, LockingTakesTheGroupAndScrollLockSkipsLines)
{
    auto t1 = add(QRectF(0, 0, 10, 10), 5);
    auto t2 = add(QRectF(20, 0, 10, 10), 5);
    auto lone = add(QRectF(40, 0, 10, 10));
    auto line = add<SKTLine>(QRectF(60, 0, 10, 10));
    auto shape = add<SKTRectangle>(QRectF(80, 0, 10, 10));
    // Only t1 is selected; t2 has to follow through the shared group number 5.
    select({t1});
    editor.lockObjects();
    EXPECT_EQ(t1->moveLock(), 1);
    EXPECT_EQ(t2->moveLock(), 1);
    EXPECT_EQ(lone->moveLock(), 0);
    editor.unLockObjects();
    EXPECT_EQ(t2->moveLock(), 0);
    select({lone});
    editor.lockObjects();
    EXPECT_EQ(lone->moveLock(), 1);
    EXPECT_EQ(t1->moveLock(), 0);

    select({lone, line, shape});
    editor.scrollLockObjects();
    EXPECT_EQ(lone->scrollFlag(), 1);
    EXPECT_EQ(line->scrollFlag(), 0);
    EXPECT_EQ(shape->scrollFlag(), 0);
    editor.lockObjects();
    // The move lock draws its line elsewhere than the scroll lock: it takes the line but still
    // leaves the rectangle at 0.
    EXPECT_EQ(line->moveLock(), 1);
    EXPECT_EQ(shape->moveLock(), 0);
}

TEST_F(CanvasCommands, GroupingTakesThisPagesNextNumber)
{
    auto a = add(QRectF(0, 0, 10, 10), 3);
    auto b = add(QRectF(20, 0, 10, 10));
    auto c = add(QRectF(40, 0, 10, 10));

    // A second page open at the same time, with its own groups.
    SKTDocument other;
    SKTSelection otherSelection;
    SKTCanvasEditor otherEditor;
    otherEditor.setSelection(&otherSelection);
    otherEditor.setDocument(&other);
    for (int i = 0; i < 2; ++i) {
        auto t = std::make_shared<SKTText>();
        t->setBounds(QRectF(i * 20, 0, 10, 10));
        t->setSelectable(true);
        // Far from the 3 on the first page, so a count shared between pages would show: b and c
        // would then get 41 instead of 4.
        t->setGroupNumber(40);
        other.addInGraphics(t);
    }
    select({b, c});
    editor.groupObjects();
    EXPECT_EQ(b->groupNumber(), 4);
    EXPECT_EQ(c->groupNumber(), 4);
    EXPECT_EQ(a->groupNumber(), 3);
    otherEditor.changeSelectionIndexes({0, 1});
    otherEditor.groupObjects();
    EXPECT_EQ(other.graphics().at(0)->groupNumber(), 41);

    select({b});
    editor.unGroupObjects();
    EXPECT_EQ(b->groupNumber(), SKTNone);
    // Ungrouping touches only the selected graphic, unlike locking, which reaches the whole group.
    EXPECT_EQ(c->groupNumber(), 4);
    // `other` and its selection are locals unknown to TearDown(), so this editor is detached here.
    otherEditor.setDocument(nullptr);
}

TEST_F(CanvasCommands, StackingOrderCommands)
{
    // bring forward: in front of the front-most graphic that overlaps it.
    auto f0 = add(QRectF(0, 0, 50, 50));       // overlaps G
    auto f1 = add(QRectF(500, 500, 10, 10));   // does not
    auto f2 = add(QRectF(30, 30, 50, 50));     // overlaps G
    auto g = add(QRectF(40, 40, 20, 20));
    select({g});
    editor.bringForward();
    // g started at index 3. A single step over f2 would give index 2; landing at 0, before f0,
    // shows that the command jumps past the front-most overlapping graphic.
    EXPECT_EQ(document.graphics().indexOf(g), 0);
    EXPECT_EQ(selection.indexes(), QList<int>({0}));
    EXPECT_GE(host.layerListings, 1);
    // nothing in front of it now: unchanged
    editor.bringForward();
    EXPECT_EQ(document.graphics().indexOf(g), 0);
    // touching is not overlapping
    select({f1});
    auto before = document.graphics();
    editor.bringForward();
    EXPECT_EQ(document.graphics(), before);

    // send backward: behind the nearest selectable overlapping graphic.
    document.removeGraphicsAtIndexes({0, 1, 2, 3});
    auto G = add(QRectF(0, 0, 50, 50));
    auto hidden = add(QRectF(10, 10, 50, 50), SKTNone, false);
    auto H = add(QRectF(20, 20, 50, 50));
    // All three overlap, with G in front. `hidden` comes next but cannot be selected, so it is
    // passed over and G lands behind H, at index 2.
    select({G});
    editor.sendBackward();
    EXPECT_EQ(document.graphics(), SKTGraphicList({hidden, H, G}));
    (void)f0;
    (void)f2;
}

TEST_F(CanvasCommands, BringToFrontAndSendToBack)
{
    SKTGraphicList g;
    for (int i = 0; i < 6; ++i)
        g.append(add(QRectF(i * 20, 0, 10, 10), SKTNone, i < 4));
    select({g[2], g[3]});
    editor.bringToFront();
    EXPECT_EQ(document.graphics().mid(0, 2), SKTGraphicList({g[2], g[3]}));
    EXPECT_EQ(selection.indexes(), QList<int>({0, 1}));
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Bring To Front"));
    // The last two cannot be selected: the selection goes right in front of them.
    select({g[2]});
    editor.sendToBack();
    // Without g[2] the list reads g[3], g[0], g[1], g[4], g[5]; going in just before g[4] gives
    // index 3.
    EXPECT_EQ(document.graphics().indexOf(g[2]), 3);
    EXPECT_EQ(document.graphics().mid(4), SKTGraphicList({g[4], g[5]}));
    EXPECT_EQ(selection.indexes(), QList<int>({3}));
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Send To Back"));
    editor.undo();
    // One undo reverses only the last command: g[2] returns to 0, where bringToFront() had put it,
    // and not to its first index, 2.
    EXPECT_EQ(document.graphics().indexOf(g[2]), 0);
}

TEST_F(CanvasCommands, AlignToTheClickedGraphic)
{
    auto a = add(QRectF(200, 10, 40, 40));
    auto clicked = add(QRectF(120, 100, 60, 30));
    auto c = add(QRectF(300, 200, 20, 50));
    select({a, clicked, c});
    // The point falls in `clicked`, which covers x 120 to 180 and y 100 to 130. That makes it the
    // reference although it is second in the selection, and the point stays set for the commands
    // that follow.
    editor.setLastTouchPoint(QPointF(130, 110));
    editor.alignLeftEdges();
    EXPECT_EQ(a->bounds().x(), 120);
    EXPECT_EQ(c->bounds().x(), 120);
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Align Left Edges"));
    editor.makeSameWidth();
    EXPECT_EQ(a->bounds().width(), 60);
    EXPECT_EQ(c->bounds().width(), 60);
    editor.alignRightEdges();
    // With 130 as the common bottom, a moves to y 90 and c, which is 50 high, to y 80.
    editor.alignBottomEdges();
    EXPECT_EQ(c->bounds().bottom(), 130);
    // Centres take the first selected graphic (the front-most), not the clicked one.
    editor.alignHorizontalCenters();
    // a has its centre at y 110 and stays, while `clicked` moves from 115 to 110. With `clicked`
    // as the reference, a would end at y 95 and the last check would fail.
    editor.alignVerticalCenters();
    EXPECT_EQ(clicked->bounds().center().y(), a->bounds().center().y());
    EXPECT_EQ(a->bounds(), QRectF(120, 90, 60, 40));
}

TEST_F(CanvasCommands, WithoutAClickedGraphicTheFirstSelectedIsTheReference)
{
    auto a = add(QRectF(200, 10, 40, 40));
    auto b = add(QRectF(120, 100, 60, 30));
    select({a, b});
    // Hits neither graphic, so a takes over as the reference: b goes from x 120 to 200, and its
    // size from 60 x 30 to 40 x 40.
    editor.setLastTouchPoint(QPointF(700, 700));
    editor.alignLeftEdges();
    EXPECT_EQ(b->bounds().x(), 200) << "never the zero rectangle";
    editor.makeSameWidth();
    EXPECT_EQ(b->bounds().width(), 40);
    editor.makeSameHeight();
    EXPECT_EQ(b->bounds().height(), 40);
}

TEST_F(CanvasCommands, DistributionRepeatsTheFirstGap)
{
    struct Case { QList<QRectF> bounds; double thirdX; };
    // In the first case the first box ends at 60 and the second starts at 100, a gap of 40; the
    // second ends at 130, so the third goes to 170. In the second case the distance from 10 to 50
    // is again 40, and it is added to the first box's end, 110, which gives 150.
    const Case cases[] = {
        {{QRectF(10, 0, 50, 10), QRectF(100, 0, 30, 10), QRectF(300, 0, 20, 10)}, 170},
        // second inside the first: gap from the first's x to the second's end
        {{QRectF(10, 0, 100, 10), QRectF(20, 0, 30, 10), QRectF(200, 0, 10, 10)}, 150},
    };
    for (const Case &c : cases) {
        document.clearAllGraphics();
        SKTGraphicList g;
        for (const QRectF &b : c.bounds)
            g.append(add(b));
        // Selection order is not the sort order.
        select({g[2], g[0], g[1]});
        editor.alignHorizontalSpacing();
        EXPECT_EQ(g[2]->bounds().x(), c.thirdX);
        // The gap is measured between these two, so they must stay where they are; only the third
        // graphic moves.
        EXPECT_EQ(g[0]->bounds(), c.bounds[0]);
        EXPECT_EQ(g[1]->bounds(), c.bounds[1]);
    }
    // Vertically the same rule.
    document.clearAllGraphics();
    auto v0 = add(QRectF(0, 10, 10, 50)), v1 = add(QRectF(0, 100, 10, 30)), v2 = add(QRectF(0, 300, 10, 20));
    select({v0, v1, v2});
    editor.alignVerticalSpacing();
    EXPECT_EQ(v2->bounds().y(), 170);
}

TEST_F(CanvasCommands, CentringAndGridAlignment)
{
    auto a = add(QRectF(100, 50, 100, 40));
    select({a});
    editor.centerOnCanvas();
    EXPECT_EQ(a->bounds(), QRectF(350, 50, 100, 40));

    auto mate1 = add(QRectF(0, 300, 100, 20), 7);
    auto mate2 = add(QRectF(300, 300, 100, 20), 7);
    auto member = add(QRectF(20, 200, 40, 20), 7);
    // Only `member` is selected; its mates are found by group number 7. Its centre moves from 40
    // to 200.
    select({member});
    editor.centerWithinGroup();
    // The rest of its group spans 0..400.
    EXPECT_EQ(member->bounds().center().x(), 200);
    (void)mate1;
    (void)mate2;

    // Clears a stored spacing before the grid is made, so the numbers expected below do not depend
    // on a value left by an earlier run.
    UserDefaults::standard().setObject(QVariant(), QStringLiteral("gridSpacing"));
    SKTGrid grid;
    editor.setGrid(&grid);
    auto off = add(QRectF(13.5, 4.4, 20, 20));
    select({off});
    editor.alignWithGrid();
    // The numbers fit a spacing of 9 with each edge rounded on its own, not the size: left 13.5
    // goes to 18 and right 33.5 to 36, so the width is 18; top 4.4 goes to 0 and bottom 24.4 to
    // 27, so the height is 27.
    EXPECT_EQ(off->bounds(), QRectF(18, 0, 18, 27));
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Grid Selected Graphics"));
    grid.setSpacing(0);
    off->setBounds(QRectF(13.5, 4.4, 20, 20));
    editor.alignWithGrid();
    EXPECT_EQ(off->bounds(), QRectF(13.5, 4.4, 20, 20)) << "no aligning with an unusable grid";
    // The grid is a local that ends with this test body, before TearDown() runs, so the editor
    // must drop its pointer here.
    editor.setGrid(nullptr);
}

TEST_F(CanvasCommands, SelectAllSkipsUnselectableAndDeselectAllClearsCells)
{
    add(QRectF(0, 0, 10, 10), SKTNone, false);
    add(QRectF(20, 0, 10, 10));
    auto table = addTable(QRectF(40, 0, 100, 100));
    const myTextViewPtr cell = table->cellHelperArray().first();
    // A cell carries its own selected flag beside the page's selection; deselectAll() has to clear
    // both.
    cell->setSelected(true);
    editor.selectAll();
    EXPECT_EQ(selection.indexes(), QList<int>({1, 2}));
    EXPECT_GE(host.touched, 1);
    editor.deselectAll();
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_FALSE(cell->selected());

    document.clearAllGraphics();
    add(QRectF(0, 0, 10, 10), SKTNone, false);
    // An explicit index is taken even for an unselectable graphic, which gives selectAll() a
    // selection it could wrongly empty.
    editor.changeSelectionIndexes({0});
    editor.selectAll();
    EXPECT_EQ(selection.indexes(), QList<int>({0})) << "nothing selectable leaves the selection";
}

TEST_F(CanvasCommands, SelectionFollowsInsertionsAndRemovals)
{
    auto a = add(QRectF(0, 0, 10, 10));
    auto b = add(QRectF(20, 0, 10, 10));
    select({b});
    // Pushes b from index 1 to 2. The selection holds indexes, so they must be renumbered to keep
    // meaning the same graphic.
    document.insertGraphic(std::make_shared<SKTText>(), 0);
    EXPECT_EQ(editor.selectedGraphics(), SKTGraphicList({b}));
    document.removeGraphicAtIndex(0);
    EXPECT_EQ(editor.selectedGraphics(), SKTGraphicList({b}));
    document.removeGraphicAtIndex(editor.indexOfGraphic(b.get()));
    EXPECT_TRUE(selection.isEmpty());
    // An undo that only removes graphics sets no selection of its own.
    document.undoManager()->closeEventGroup();
    document.undoManager()->removeAllActions();
    document.insertGraphic(std::make_shared<SKTText>(), 0);
    document.undoManager()->closeEventGroup();
    // Selected after the insertion, at index 1. The undo moves a to 0, and the selection must
    // follow it rather than return to the empty one from before the insertion.
    select({a});
    editor.undo();
    EXPECT_EQ(editor.selectedGraphics(), SKTGraphicList({a}));
}
