// The page window: the canvas reached from a window with its menus and keys.
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTRulerView.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "window/choosers/MultiplyViewController.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "window/SKTWindowController.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a shown document window through its menu actions, mouse clicks, drags and drops, and
// checks the document, the selection and the undo history behind it. Each test gets a new window
// under plain 800 by 600 settings, and the shared settings and display name are put back
// afterwards. Menu items do not follow the state by themselves here: the tests change the
// selection or settings, call validateActions, and only then read whether an item is enabled.
class PageWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are shared by the whole process, so they are set before the window is built
        // and restored only once it is gone.
        edition.apply();
        window = windowtest::shownWindow();
        view = window->graphicView();
    }
    void TearDown() override
    {
        window.reset();
        // PlainEdition saves the edition settings only; the display name, which one test changes,
        // has to be reset separately.
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        edition.restore();
    }
    std::shared_ptr<SKTText> addText(const QRectF &bounds, const QString &text)
    {
        auto t = std::make_shared<SKTText>();
        t->initWithProperties({{QStringLiteral("textString"), text}});
        t->setBounds(bounds);
        t->setSelectable(true);
        window->document()->addInGraphics(t);
        // Closes the group the insertion belongs to and drops it, so a later undo cannot take the
        // text away. It also drops whatever else was in the history, so call this before the steps
        // a test wants to undo.
        window->document()->undoManager()->closeEventGroup();
        window->document()->undoManager()->removeAllActions();
        return t;
    }

    windowtest::PlainEdition edition;
    std::unique_ptr<SKTWindowController> window;
    SKTGraphicView *view = nullptr;
};

} // namespace

TEST_F(PageWindow, MenusGroupAndUndoTheCanvas)
{
    auto a = addText(QRectF(60, 60, 200, 60), QStringLiteral("First box"));
    auto b = addText(QRectF(320, 200, 180, 60), QStringLiteral("Second box"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 80));
    // Shift adds the second box to the selection instead of replacing the first.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(350, 220));
    EXPECT_EQ(window->selection()->count(), 2);
    QAction *group = window->action(QStringLiteral("Group"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isEnabled());
    group->trigger();
    EXPECT_EQ(a->groupNumber(), 1);
    EXPECT_EQ(b->groupNumber(), 1);

    // Dragging one member moves the group; Undo puts both back and selects them.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_TRUE(window->selection()->isEmpty());
    // The press lands on the first box only. The drag goes from (100, 80) to (140, 120), 40 each
    // way, so the second box must go from (320, 200) to (360, 240) through the group alone.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseMove(view, QPoint(140, 120));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(140, 120));
    EXPECT_EQ(b->bounds().topLeft(), QPointF(360, 240));
    window->validateActions();
    QAction *undo = window->action(QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    // The menu item carries the undo manager's title, which names the change to be undone.
    EXPECT_EQ(undo->text(), window->document()->undoManager()->undoMenuItemTitle());
    EXPECT_TRUE(undo->text().contains(QStringLiteral("Move")));
    // Clears the selection before undoing, so the two selected boxes found afterwards can only
    // come from the undo.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(700, 500));
    undo->trigger();
    EXPECT_EQ(b->bounds().topLeft(), QPointF(320, 200));
    EXPECT_EQ(a->bounds().topLeft(), QPointF(60, 60));
    EXPECT_EQ(window->selection()->count(), 2);

    // The ruler item hides and shows the rulers.
    QAction *ruler = window->action(QStringLiteral("Show Ruler"));
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(window->scrollView()->rulersVisible());
    ruler->trigger();
    EXPECT_FALSE(window->scrollView()->rulersVisible());
    ruler->trigger();
    EXPECT_TRUE(window->scrollView()->rulersVisible());

    const QString shots = qEnvironmentVariable("ZIB_SHOT_DIR");
    // Pictures for a person to look at, made only when the variable names a folder. No check
    // follows, so the moved box and changed zoom left behind here do not matter.
    if (!shots.isEmpty()) {
        window->grid()->setAlwaysShown(true);
        window->editor()->changeSelectionIndexes({1});
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(360, 240));
        QTest::mouseMove(view, QPoint(380, 250));
        // Grabbed between press and release, so the picture shows a drag in progress.
        window->grab().save(shots + QStringLiteral("/page-window.png"));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(380, 250));
        window->scrollView()->setFactor(1.5);
        window->grab().save(shots + QStringLiteral("/page-window-selected.png"));
    }
}

TEST_F(PageWindow, OpeningAMissingPageKeepsTheEmptyPage)
{
    QString error;
    // The failed open must report both ways, by its result and by the error text, and leave the
    // document as it was.
    EXPECT_FALSE(window->openPage(QStringLiteral("/nonexistent/page.varudid"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(window->document()->graphics().isEmpty());
}

namespace {

// Counts by dynamic type, so other graphics in the document do not disturb the number.
int countTables(const SKTDocument &document)
{
    int n = 0;
    for (const SKTGraphicPtr &g : document.graphics())
        if (std::dynamic_pointer_cast<SKTTable>(g))
            ++n;
    return n;
}

} // namespace

TEST_F(PageWindow, InsertTableLandsInTheVisiblePartAndUndoesInOneStep)
{
    // A tall page scrolled down: the table goes near the visible top-left corner.
    UserDefaults::standard().removeObjectForKey(QStringLiteral("InsertNewAtEndFlag"));
    // The page is made taller than the window so that there is something to scroll. Events are
    // processed before the scroll bar is set because a scroll bar clamps its value to its current
    // range.
    view->setCanvasSize(QSizeF(800, 3000));
    QCoreApplication::processEvents();
    window->scrollView()->verticalScrollBar()->setValue(500);
    QCoreApplication::processEvents();

    QAction *table = window->action(QStringLiteral("Table"));
    ASSERT_NE(table, nullptr);
    window->validateActions();
    ASSERT_TRUE(table->isEnabled());
    table->trigger();
    ASSERT_EQ(countTables(*window->document()), 1);
    std::shared_ptr<SKTTable> inserted;
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g))
            inserted = t;
    // With 500 scrolled off the top at actual size, y = 530 is 30 below the visible edge.
    EXPECT_EQ(inserted->bounds().topLeft(), QPointF(100, 530));

    QAction *undo = window->action(QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(countTables(*window->document()), 0);
    EXPECT_TRUE(window->document()->graphics().isEmpty());
    // Nothing was in the history before the table, so an empty history after one undo shows that
    // the insertion was a single step.
    EXPECT_FALSE(window->document()->undoManager()->canUndo());
}

TEST_F(PageWindow, InsertMenuFollowsPresetsAndPredicates)
{
    EditionSettings &e = EditionSettings::shared();
    // Text Box and Oval insert from these preset lists, so emptying the lists must disable both
    // items.
    e.defaultTextViews.clear();
    e.defaultShapes.clear();
    window->validateActions();
    QAction *textBox = window->action(QStringLiteral("Text Box"));
    QAction *oval = window->action(QStringLiteral("Oval"));
    QAction *zoomBubble = window->action(QStringLiteral("Zoom Bubble"));
    ASSERT_TRUE(textBox && oval && zoomBubble);
    EXPECT_FALSE(textBox->isEnabled());
    EXPECT_FALSE(oval->isEnabled());
    // Nothing selected: no picture to zoom into.
    EXPECT_FALSE(zoomBubble->isEnabled());

    e.defaultTextViews = QList<std::shared_ptr<ShapeSelectionView>>{DataCentre::createDefaultTextView(
        QStringLiteral("FFFFFF"), QStringLiteral("336699"), QFont(QStringLiteral("Actor"), 20), QStringLiteral("Title"))};
    e.defaultShapes = DataCentre::createBatchOfShapes(QStringLiteral("B0171F"));
    // The presets were filled after the last validation, so the items would still be disabled
    // without this call.
    window->validateActions();
    ASSERT_TRUE(textBox->isEnabled());
    textBox->trigger();
    oval->trigger();
    const SKTGraphicList &graphics = window->document()->graphics();
    ASSERT_EQ(graphics.size(), 2);
    // The oval is an SKTText as well, so the type cannot tell the two apart; their different sizes
    // show that two different presets were inserted.
    EXPECT_TRUE(std::dynamic_pointer_cast<SKTText>(graphics.at(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<SKTText>(graphics.at(1)));
    EXPECT_NE(graphics.at(0)->bounds().size(), graphics.at(1)->bounds().size());

    window->action(QStringLiteral("Table"))->trigger();
    const QString shots = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/page-window-inserted.png"));
}

TEST_F(PageWindow, DeletingASectionAsksAndCancelKeepsEverything)
{
    // The display name selects the edition, so it is set before the setups run. The reset clears
    // the plain settings first, and the assertion below confirms that the setups switched
    // responsive mode on.
    Bundle::setDisplayName(QStringLiteral("Brask"));
    EditionSettings::shared().reset();
    DataCentre::runAppSpecificSetups();
    ASSERT_TRUE(EditionSettings::shared().responsiveMode);
    ObjectInserter *ins = window->inserter();
    std::shared_ptr<SKTTable> section = ins->addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
    ASSERT_TRUE(section);
    section->drawBoxModel();
    const QRectF cell = section->grabSelectedCellRect(0, 0);
    TextBoxRequest box;
    box.text = QStringLiteral("member");
    // Placed 2 points inside the cell on both axes, so that the box lies in the section and is
    // deleted with it.
    box.frame = QRectF(cell.x() + 2, cell.y() + 2, 80, 20);
    ASSERT_TRUE(ins->addTextBox(box));
    const qsizetype before = window->document()->graphics().size();
    // A lower bound, as the insertions may bring more graphics than these two. The exact number is
    // kept in `before` for the comparison after Cancel.
    ASSERT_GE(before, 2);

    QAction *del = window->action(QStringLiteral("Delete"));
    ASSERT_NE(del, nullptr);
    const int sectionIndex = window->document()->indexOfGraphic(section.get());
    window->editor()->changeSelectionIndexes({sectionIndex});
    Alert::clearRecorded();
    // The answer is queued before the item is triggered, because the alert is raised and answered
    // within trigger(). The second button is the one that cancels.
    Alert::queueResponse(Alert::SecondButton);
    del->trigger();
    EXPECT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(window->document()->graphics().size(), before);
    // Cancelling keeps the graphics but drops the selection, so the section has to be selected
    // again below. Its index still holds because the list did not change.
    EXPECT_TRUE(window->selection()->isEmpty());

    window->editor()->changeSelectionIndexes({sectionIndex});
    Alert::queueResponse(Alert::FirstButton);
    del->trigger();
    // Confirming removes the section together with the box in it, not the section alone.
    EXPECT_TRUE(window->document()->graphics().isEmpty());
    // The recorded alerts are static and would otherwise be seen by a later test.
    Alert::clearRecorded();
}

TEST_F(PageWindow, APaletteItemDroppedOnTheCanvasIsInsertedThere)
{
    // Plays both halves of a drop and returns true only if both are accepted. As in a real drag, a
    // refused enter means no drop is sent. sendEvent delivers at once, so the events and their
    // data can live on the stack.
    auto drop = [this](const QString &name, const QPoint &at) {
        QMimeData data;
        data.setData(SKTWindowController::paletteItemMimeType(), name.toUtf8());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    };
    // A name no palette item has is left alone.
    EXPECT_FALSE(drop(QStringLiteral("no_such_item"), QPoint(200, 150)));
    EXPECT_TRUE(window->document()->graphics().isEmpty());

    EXPECT_TRUE(drop(QStringLiteral("zib_table1x2"), QPoint(200, 150)));
    ASSERT_EQ(countTables(*window->document()), 1);
    const QRectF bounds = window->document()->graphics().first()->bounds();
    // The drop position is in widget pixels and the bounds are in canvas units. At zoom 1 the
    // table lands at (200, 150); at zoom 2 the same pixel would be (100, 75).
    EXPECT_EQ(bounds.topLeft(), QPointF(200, 150) / view->zoomFactor());
    window->action(QStringLiteral("Undo"))->trigger();
    EXPECT_TRUE(window->document()->graphics().isEmpty());
}

TEST_F(PageWindow, BadgesAndBranchesFromTheInsertMenu)
{
    EditionSettings::shared().showAddBranchCommand = true;
    window->action(QStringLiteral("Product Badge 3"))->trigger();
    const SKTGraphicList &graphics = window->document()->graphics();
    ASSERT_EQ(graphics.size(), 2) << "the badge text and its picture";
    // A shared group number makes the text and the picture move and select as one.
    EXPECT_EQ(graphics.at(0)->groupNumber(), graphics.at(1)->groupNumber());
    bool badgeText = false;
    // Looks through both graphics, so the check does not depend on which of them comes first in
    // the list.
    for (const SKTGraphicPtr &g : graphics)
        badgeText |= g->value(QStringLiteral("textString")).toString() == QLatin1String("Powered by Zib");
    EXPECT_TRUE(badgeText);

    // Adding the box also clears the history, so the undo at the end can only reach the branches.
    auto box = addText(QRectF(300, 300, 80, 40), QStringLiteral("Hub"));
    window->validateActions();
    QAction *branches = window->action(QStringLiteral("Add Branches…"));
    ASSERT_TRUE(branches);
    EXPECT_FALSE(branches->isEnabled()) << "nothing selected";
    // The point is converted from the canvas, so the click meets the box at any zoom or offset.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->widgetRectFromCanvas(box->bounds()).center());
    window->validateActions();
    ASSERT_TRUE(branches->isEnabled());
    branches->trigger();
    MultiplyViewController *popover = window->findChild<MultiplyViewController *>();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->isVisible());
    // toInt gives 0 for text that is not a number, which the next assertion catches.
    const int count = popover->popupButton()->currentText().toInt();
    ASSERT_GT(count, 0);
    // Taken with the box already in place. If the popover offers 3, at least 6 graphics must be
    // added.
    const qsizetype before = graphics.size();
    QTest::mouseClick(popover->addButton(), Qt::LeftButton);
    // Each branch brings its box and its line.
    EXPECT_GE(window->document()->graphics().size(), before + 2 * count);
    // Ends the group the branches were added in, so that one undo takes back all the boxes and
    // lines together.
    window->document()->undoManager()->closeEventGroup();
    window->action(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(window->document()->graphics().size(), before);
}
