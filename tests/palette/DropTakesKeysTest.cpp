// After a drop from the Objects tab the arrow keys move what was dropped:
// the press on the entry took the keys to the side bar, the drop gives them
// back to the canvas, also when the entry was another window's.
#include "PaletteTestSupport.h"
#include "../common/EditionCases.h"

#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QApplication>

using namespace palettetest;

namespace {

// Follows keyboard focus and window activation through a drag from the side bar. Each edition
// given as parameter runs the same test on three windows: once with source and target the same,
// once across two windows. The source window has to be active before the drag starts, otherwise
// the later check that the target came to the front would prove nothing. A real key press then
// shows that the keys reach the dropped box.
class DropTakesKeys : public SideBarWindow, public ::testing::WithParamInterface<std::string>
{
};

} // namespace

TEST_P(DropTakesKeys, ArrowKeysAfterATextBoxDropNudgeIt)
{
    useEdition(QString::fromStdString(GetParam()));
    SKTWindowController *first = makeWindow();
    SKTWindowController *second = makeWindow();
    SKTWindowController *third = makeWindow();
    // One route of the drag: the window whose side bar supplies the entry and the window whose
    // canvas receives it.
    struct Road
    {
        const char *name;
        SKTWindowController *from;
        SKTWindowController *onto;
    };
    for (const Road &road : {Road{"its own side bar", first, first}, Road{"another window's side bar", second, third}}) {
        SCOPED_TRACE(road.name);
        road.from->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(road.from));
        SKTGraphicView *canvas = road.onto->graphicView();

        DragIconView *entry = nullptr;
        // Keeps the first matching entry; later ones with the same title are ignored.
        for (DragIconView *e : road.from->sideBarEntries().dragIconViews())
            if (!entry && e->objectTitle == QLatin1String("Text Box"))
                entry = e;
        ASSERT_NE(entry, nullptr);
        const std::unique_ptr<QMimeData> data = dragOut(entry);
        ASSERT_TRUE(data);
        ASSERT_TRUE(dropOn(canvas, *data, (QPointF(120, 150) * canvas->zoomFactor()).toPoint()));
        std::shared_ptr<SKTText> box;
        for (const auto &g : road.onto->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                box = t;
        ASSERT_TRUE(box);
        // value(0) yields a null pointer on an empty selection, so a missing selection fails the
        // check and does not read out of range.
        ASSERT_EQ(road.onto->editor()->selectedGraphics().value(0), box);

        // Activation is asynchronous under a window system, hence the wait of up to five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == road.onto; }, 5000))
            << "the window dropped on is not in front";
        QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, canvas) << "the keys are with " << (focus ? focus->metaObject()->className() : "nothing");
        const double top = box->bounds().y();
        // With no focus widget the key goes to the window, so the test still runs to its end and
        // reports the missing nudge.
        QTest::keyClick(focus ? focus : road.onto, Qt::Key_Down);
        // One press moves the box by one unit: a top of 150 becomes 151.
        EXPECT_EQ(box->bounds().y(), top + 1);
        EXPECT_EQ(road.onto->document()->undoManager()->undoActionName().toStdString(),
                  UndoManager::localizedString(QStringLiteral("Nudge")).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, DropTakesKeys,
                         ::testing::Values("Ossel RED Email Designer", "Brask", "Pelorin Markup"),
                         testsupport::EditionCaseName());
