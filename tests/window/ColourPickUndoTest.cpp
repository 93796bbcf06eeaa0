// A colour picked from a swatch of the inspector is one undo step of its
// own, named for its slot, beside a nudge made just before: Undo gives the
// old colour back (to the box and to the slot's button), Redo the new one.
#include "WindowTestSupport.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "inspector/ColorChoice.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"
#include "window/WindowColors.h"
#include "window/choosers/ColorSelectorPopover.h"

#include <QAction>

#include "TestSupport.h"

namespace {

struct ColourSlotCase
{
    const char *edition;
    int type;
    const char *stepName;
};

class ColourPickUndo : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<ColourSlotCase>
{
};

// What the box holds for a slot, as its hex string.
QString heldHex(const SKTText &box, int type)
{
    switch (type) {
    case ColorChoice::Text:
        return box.textHexColorString();
    case ColorChoice::HoverBackground:
        return box.hoverColorString();
    case ColorChoice::HoverText:
        return box.hoverTextColorString();
    case ColorChoice::Border:
        return box.borderHexColorString();
    default:
        return box.backgroundHexColorString();
    }
}

QString shownHex(const ColorButton *button)
{
    return ColorChoice::buttonTitle(button->color());
}

} // namespace

TEST_P(ColourPickUndo, APickIsItsOwnStepAndUndoAndRedoShowOnTheButton)
{
    const ColourSlotCase c = GetParam();
    useEdition(QString::fromLatin1(c.edition));
    SKTWindowController *w = makeWindow();
    SKTDocument *doc = w->document();
    UndoManager *undo = doc->undoManager();

    QAction *add = w->action(QStringLiteral("Text Box"));
    ASSERT_NE(add, nullptr);
    w->validateActions();
    add->trigger();
    QCoreApplication::processEvents();
    auto box = std::dynamic_pointer_cast<SKTText>(doc->graphics().first());
    ASSERT_TRUE(box);
    SKTGraphicView *view = w->graphicView();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->widgetRectFromCanvas(box->bounds()).center());
    ASSERT_EQ(w->editor()->selectedGraphics(), SKTGraphicList{box});

    // The user nudges the box, then picks a colour for the slot.
    const QPointF placed = box->bounds().topLeft();
    QTest::keyClick(view, Qt::Key_Right);
    QCoreApplication::processEvents();
    ASSERT_EQ(box->bounds().topLeft(), placed + QPointF(1, 0));

    const QString before = heldHex(*box, c.type);
    ColorButton *button = w->colors().colorButton(c.type);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    ColorSelectorPopover *popover = w->colors().colorSelectorPopover();
    ASSERT_NE(popover, nullptr);
    // A swatch whose colour differs from what the box holds.
    int pick = -1;
    for (int i = 1; i < popover->swatches().size() && pick < 0; ++i)
        if (popover->swatches().at(i)->buttonColorString() != before)
            pick = i;
    ASSERT_GT(pick, 0);
    const QString picked = popover->swatches().at(pick)->buttonColorString();
    QTest::mouseClick(popover->swatches().at(pick), Qt::LeftButton);
    QCoreApplication::processEvents();
    popover->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(heldHex(*box, c.type).toStdString(), picked.toStdString());
    EXPECT_EQ(shownHex(button).toStdString(), picked.toStdString());
    EXPECT_EQ(undo->undoActionName().toStdString(), c.stepName);

    // One Undo takes back the colour alone.
    undo->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(heldHex(*box, c.type).toStdString(), before.toStdString());
    EXPECT_EQ(box->bounds().topLeft(), placed + QPointF(1, 0)) << "the nudge went with the colour";
    EXPECT_EQ(shownHex(button).toStdString(), ColorChoice::buttonTitle(ColorChoice::colorOfHex(before)).toStdString())
        << "the button still shows the colour taken back";
    EXPECT_EQ(undo->undoActionName().toStdString(), "Nudge");

    // Redo brings it back, on the box and on the button.
    undo->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(heldHex(*box, c.type).toStdString(), picked.toStdString());
    EXPECT_EQ(shownHex(button).toStdString(), picked.toStdString());

    // The nudge is a step of its own, under the colour.
    undo->undo();
    undo->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->bounds().topLeft(), placed);
    EXPECT_EQ(heldHex(*box, c.type).toStdString(), before.toStdString());
}

static const ColourSlotCase kColourSlotCases[] = {
    ColourSlotCase{"HTML Zib Pro", ColorChoice::HoverBackground, "Change of Hover Shape Color"},
    ColourSlotCase{"HTML Zib Pro", ColorChoice::HoverText, "Change of Hover Text Color"},
    ColourSlotCase{"HTML Zib Pro", ColorChoice::Border, "Change of Border Color"},
    ColourSlotCase{"HTML Zib Pro", ColorChoice::Text, "Change of Text Color"},
    ColourSlotCase{"HTML Zib Pro", ColorChoice::Shape, "Change of Shape Color"},
    ColourSlotCase{"Dirvana", ColorChoice::HoverBackground, "Change of Hover Shape Color"},
    ColourSlotCase{"Tolvane dOrov Uvuvozozi", ColorChoice::Border, "Change of Border Color"},
    ColourSlotCase{"Drovik Forms Pro", ColorChoice::HoverText, "Change of Hover Text Color"},
    ColourSlotCase{"Chronalia", ColorChoice::HoverBackground, "Change of Hover Shape Color"},
    ColourSlotCase{"Tolvane Envelope Designer", ColorChoice::HoverBackground,
                   "Change of Hover Shape Color"},
};

static std::string colourSlotCaseName(const ::testing::TestParamInfo<ColourSlotCase> &info)
{
    static const char *const slotNames[] = {"Shape", "Text", "HoverShape", "HoverText", "Canvas", "Border"};
    std::string name;
    for (const char *p = info.param.edition; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name + "_" + slotNames[info.param.type];
}

INSTANTIATE_TEST_SUITE_P(Slots, ColourPickUndo, ::testing::ValuesIn(kColourSlotCases), colourSlotCaseName);
