// Mouse tracking on a real canvas: threshold, snapping, groups, shift
// clicks, the marquee, resizing across a corner, double clicks, zoom hit
// mapping, undo steps and the ruler echo.
#include "CanvasFixture.h"

#include "canvas/SKTRulerView.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"

using GraphicViewMouse = CanvasFixture;

// Plays presses, moves and releases on the canvas widget and checks what they leave in graphic
// bounds, selection, undo stack and ruler markers. Positions are mostly canvas points that at()
// turns into widget pixels for the current zoom, so the factor has to be set before a position is
// computed. A gesture runs from press through moves to release; tests that look at its middle or
// need several moves send these events one by one. What a press hits, and the selection at that
// moment, decide whether the drag moves, resizes or draws a marquee.
TEST_F(GraphicViewMouse, DragBelowThresholdMovesNothingAndRecordsNoUndo)
{
    SKTGraphicPtr g = addRect(100, 100, 50, 50);
    scroll->setFactor(2.0); // one widget pixel is half a point
    // 1.5 points in both directions: nothing.
    dragPixels(at({120, 120}), at({120, 120}) + QPoint(3, 3));
    EXPECT_EQ(g->bounds(), QRectF(100, 100, 50, 50));
    EXPECT_FALSE(document.undoManager()->canUndo());
    // The press selects the graphic even though the drag stays too short to move it.
    EXPECT_EQ(selection.indexes(), QList<int>({0}));
    // 2 points in one direction: the move starts.
    dragPixels(at({120, 120}), at({120, 120}) + QPoint(4, 0));
    // 4 pixels at factor 2 are 2 points, and x goes from 100 to 102: once the threshold is reached
    // the whole distance counts, with nothing taken off.
    EXPECT_EQ(g->bounds(), QRectF(102, 100, 50, 50));
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Move"));
}

TEST_F(GraphicViewMouse, SnappedDragPutsTheUnionOriginOnTheGrid)
{
    SKTGraphicPtr a = addRect(101, 103, 40, 40);
    SKTGraphicPtr b = addRect(160, 130, 30, 30);
    grid->setSpacing(9);
    grid->setConstraining(true);
    editor.changeSelectionIndexes({0, 1});
    for (const QPointF grab : {QPointF(110, 110), QPointF(175, 145), QPointF(130, 120)}) {
        const QPointF to = grab + QPointF(23.0, 31.0);
        drag(grab, to);
        // The union is what snaps, not each graphic. Unsnapped, the first drag would take its
        // origin from (101, 103) to (124, 134), off the 9-point lines. As b sits 59 points right
        // of a, which is no multiple of 9, both left edges cannot be on lines at once.
        const QRectF u = SKTGraphic::boundsOfGraphics({a, b});
        EXPECT_DOUBLE_EQ(std::fmod(u.x(), 9.0), 0.0) << u.x();
        EXPECT_DOUBLE_EQ(std::fmod(u.y(), 9.0), 0.0) << u.y();
        // Both keep their distance.
        EXPECT_EQ(b->bounds().topLeft() - a->bounds().topLeft(), QPointF(59, 27));
    }
}

TEST_F(GraphicViewMouse, GroupPartnersMoveOnceAlsoWhenSelected)
{
    SKTGraphicPtr a = addRect(100, 100, 40, 40);
    SKTGraphicPtr b = addRect(200, 100, 40, 40);
    SKTGraphicPtr c = addRect(300, 100, 40, 40);
    // Rectangles are not groupable kinds: use text boxes for the group.
    auto text = [&](double x) {
        auto t = std::make_shared<SKTText>();
        t->setBounds(QRectF(x, 300, 60, 30));
        t->setSelectable(true);
        t->setGroupNumber(4);
        document.addInGraphics(t);
        return t;
    };
    auto t1 = text(100), t2 = text(200), t3 = text(300);
    settle();
    // The boxes are added after three rectangles, so their indexes are looked up instead of
    // written out.
    editor.changeSelectionIndexes({editor.indexOfGraphic(t1.get()), editor.indexOfGraphic(t2.get())});
    drag({120, 310}, {130, 320});
    // t1 is both selected and a group partner of t2. Moved once for each reason it would land at
    // (120, 320) instead of (110, 310).
    EXPECT_EQ(t1->bounds().topLeft(), QPointF(110, 310));
    EXPECT_EQ(t2->bounds().topLeft(), QPointF(210, 310));
    EXPECT_EQ(t3->bounds().topLeft(), QPointF(310, 310)); // partner, not selected
    EXPECT_EQ(a->bounds().topLeft(), QPointF(100, 100));
    (void)b;
    (void)c;
}

TEST_F(GraphicViewMouse, ShiftClickTogglesAndShiftDeselectDragMovesNothing)
{
    SKTGraphicPtr a = addRect(100, 100, 40, 40);
    SKTGraphicPtr b = addRect(200, 100, 40, 40);
    click({120, 120});
    EXPECT_EQ(selection.indexes(), QList<int>({0}));
    click({220, 120}, Qt::ShiftModifier);
    EXPECT_EQ(selection.indexes(), QList<int>({0, 1}));
    // The shift press takes b out of the selection. The 40-point drag that follows may then move
    // neither b nor a, which is still selected.
    drag({220, 120}, {260, 160}, Qt::ShiftModifier);
    EXPECT_EQ(selection.indexes(), QList<int>({0}));
    EXPECT_EQ(b->bounds().topLeft(), QPointF(200, 100));
    EXPECT_EQ(a->bounds().topLeft(), QPointF(100, 100));
    EXPECT_FALSE(document.undoManager()->canUndo());
}

TEST_F(GraphicViewMouse, MarqueeSelectsWhatItTouchesAndShiftMarqueeSwaps)
{
    addRect(100, 100, 40, 40);
    addRect(200, 100, 40, 40);
    addRect(400, 400, 40, 40);
    // Starts on empty canvas and ends at x 210, so it covers the first rectangle but only the left
    // 10 points of the second: touching is enough.
    drag({90, 90}, {210, 150});
    EXPECT_EQ(selection.indexes(), QList<int>({0, 1}));
    EXPECT_TRUE(view->marqueeSelectionBounds().isNull());
    editor.changeSelectionIndexes({0});
    // Touches both rectangles while the first is selected, so the first drops out and the second
    // comes in.
    drag({50, 50}, {210, 150}, Qt::ShiftModifier);
    EXPECT_EQ(selection.indexes(), QList<int>({1}));
}

TEST_F(GraphicViewMouse, RadioCheckboxFieldsAndViewerModeSelectNothing)
{
    SKTGraphicPtr radio = addRect(100, 100, 40, 40);
    radio->setFormType(QStringLiteral("radio"));
    SKTGraphicPtr box = addRect(200, 100, 40, 40);
    box->setFormType(QStringLiteral("checkbox"));
    addRect(300, 100, 40, 40);
    // Selects the plain rectangle first, so that the click on the field has something to clear.
    editor.changeSelectionIndexes({2});
    click({120, 120});
    EXPECT_TRUE(selection.isEmpty()) << "a click on a field clears the selection";
    // Ends at x 250, short of the plain rectangle at 300, so only the two fields are inside.
    drag({50, 50}, {250, 150});
    EXPECT_TRUE(selection.isEmpty());

    EditionSettings::shared().templateViewerMode = true;
    // The targets now include the plain rectangle, once by click and once by marquee, so an empty
    // selection comes from the viewer mode and not from a field type.
    click({320, 120});
    drag({50, 50}, {400, 200});
    EXPECT_TRUE(selection.isEmpty());
}

TEST_F(GraphicViewMouse, CornerHandleDraggedAcrossTheOppositeCornerFlips)
{
    SKTGraphicPtr g = addRect(100, 100, 100, 100);
    editor.changeSelectionIndexes({0});
    // Lower-right handle (8) dragged past the upper-left corner.
    QTest::mousePress(view, Qt::LeftButton, {}, at({200, 200}));
    // This move already crosses the fixed corner (100, 100), so the next one has to carry on from
    // a flipped rectangle.
    QTest::mouseMove(view, at({60, 50}));
    QTest::mouseMove(view, at({40, 30}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at({40, 30}));
    // Spans from the release point (40, 30) to the fixed corner (100, 100): 60 wide and 70 high,
    // never a negative size.
    EXPECT_EQ(g->bounds(), QRectF(40, 30, 60, 70));
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Resize"));
    document.undoManager()->undo();
    EXPECT_EQ(g->bounds(), QRectF(100, 100, 100, 100));
}

TEST_F(GraphicViewMouse, DoubleClickEditsATextBoxNotAnImage)
{
    auto text = std::make_shared<SKTText>();
    text->initWithProperties({{QStringLiteral("textString"), QStringLiteral("hello")},
                              {QStringLiteral("bounds"), QStringLiteral("{{100, 100}, {200, 60}}")}});
    text->setSelectable(true);
    auto image = std::make_shared<SKTImage>();
    image->setBounds(QRectF(400, 100, 100, 100));
    image->setSelectable(true);
    document.addInGraphics(text);
    document.addInGraphics(image);
    settle();
    doubleClick({450, 150});
    EXPECT_EQ(view->editingGraphic(), nullptr);
    doubleClick({150, 120});
    EXPECT_EQ(view->editingGraphic(), text);
    ASSERT_NE(view->editingView(), nullptr);
    // Removing the edited graphic ends the editing first.
    editor.changeSelectionIndexes({0});
    editor.deleteSelection();
    EXPECT_EQ(view->editingGraphic(), nullptr);
}

TEST_F(GraphicViewMouse, HalfZoomMapsWidgetPointsToTwiceTheCanvasPoint)
{
    addRect(190, 190, 20, 20);
    scroll->setFactor(0.5);
    // Passes raw widget pixels instead of using at(), so the view's own mapping is tested: 100 /
    // 0.5 = 200, the centre of the rectangle.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(editor.lastTouchPoint(), QPointF(200, 200));
    EXPECT_EQ(selection.indexes(), QList<int>({0}));
}

TEST_F(GraphicViewMouse, UndoOfADragIsOneMoveStepAndReselects)
{
    SKTGraphicPtr a = addRect(100, 100, 40, 40);
    SKTGraphicPtr b = addRect(200, 100, 40, 40);
    editor.changeSelectionIndexes({0, 1});
    QTest::mousePress(view, Qt::LeftButton, {}, at({120, 120}));
    // Five moves of 10 points make 50 in all, and they have to end up as one undo step.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(view, at({120.0 + 10 * step, 120}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at({170, 120}));
    EXPECT_EQ(a->bounds().x(), 150);
    EXPECT_EQ(document.undoManager()->undoCount(), 1);
    // Empties the selection so that the reselecting done by the undo can be seen.
    click({600, 500}); // deselect
    EXPECT_TRUE(selection.isEmpty());
    editor.undo();
    EXPECT_EQ(a->bounds().x(), 100);
    EXPECT_EQ(b->bounds().x(), 200);
    EXPECT_EQ(selection.indexes(), QList<int>({0, 1}));
}

TEST_F(GraphicViewMouse, RulersEchoTheDraggedUnionOnlyWhileDragging)
{
    addRect(100, 100, 40, 40);
    addRect(200, 150, 40, 40);
    scroll->setRulersVisible(true);
    editor.changeSelectionIndexes({0, 1});
    QTest::mousePress(view, Qt::LeftButton, {}, at({120, 120}));
    QTest::mouseMove(view, at({130, 140}));
    // The markers are the near edge, middle and far edge of the union. It spans x 100 to 240 and y
    // 100 to 190, and the drag adds 10 and 20, which gives 110, 180, 250 across and 120, 165, 210
    // down.
    EXPECT_EQ(scroll->horizontalRuler()->markers(), QList<double>({110, 180, 250}));
    EXPECT_EQ(scroll->verticalRuler()->markers(), QList<double>({120, 165, 210}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at({130, 140}));
    EXPECT_TRUE(scroll->horizontalRuler()->markers().isEmpty());
    EXPECT_TRUE(scroll->verticalRuler()->markers().isEmpty());
}
