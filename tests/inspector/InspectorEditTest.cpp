// Inspector edits as one undo step each, and the edit handlers' rules,
// driven through the controls of a classic document window.
#include "InspectorFixture.h"
#include "TestSupport.h"

#include "canvas/SKTGraphicView.h"

#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QSpinBox>

using namespace inspectortest;

namespace {

// Edits a field as a user does: the old text is selected so that the keys replace it, and Return
// commits the new one. Without the selection, typing 0.5 behind 20 would leave 200.5.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Clicks a segment by its index, counted from 0, with a real mouse event, so the control's own
// signals start the edit.
void clickSegment(SegmentedControl *control, int segment)
{
    QTest::mouseClick(control->segment(segment), Qt::LeftButton);
}

} // namespace

TEST_F(InspectorWindow, OneFieldEditIsOneUndoStepThatMarksThePageChanged)
{
    // Written straight to the graphics, which neither marks the page as changed nor records an
    // undo step; the checks before the edit and after Undo rely on that. The two values differ so
    // that the field starts out empty.
    text->setOpacity(0.3);
    image->setOpacity(0.7);
    select({text, image});
    QLineEdit *field = controls()->textField(QStringLiteral("opacityTextField"));
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(document()->hasUnsavedChanges());

    typeInto(field, QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(text->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(image->opacity(), 0.5);
    EXPECT_EQ(field->text(), QStringLiteral("0.5"));
    EXPECT_TRUE(document()->hasUnsavedChanges());
    UndoManager *undo = document()->undoManager();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change of Opacity"));

    window->action(QStringLiteral("Undo"))->trigger();
    settle();
    // Undo gives each graphic its own earlier value back, 0.3 and 0.7, not one value shared by
    // both.
    EXPECT_DOUBLE_EQ(text->opacity(), 0.3);
    EXPECT_DOUBLE_EQ(image->opacity(), 0.7);
    // The values differ again: the field shows the placeholder.
    EXPECT_EQ(field->text(), QString());
    // Nothing is left to undo, so the writes to both graphics were one step; a step for each
    // graphic would leave one here.
    EXPECT_FALSE(undo->canUndo());

    window->action(QStringLiteral("Redo"))->trigger();
    settle();
    EXPECT_DOUBLE_EQ(text->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(image->opacity(), 0.5);
    EXPECT_EQ(field->text(), QStringLiteral("0.5"));
    EXPECT_TRUE(document()->hasUnsavedChanges());
}

TEST_F(InspectorWindow, NumberFieldsRefuseTextThatIsNoNumber)
{
    select({text});
    QLineEdit *x = controls()->textField(QStringLiteral("originXTextField"));
    typeInto(x, QStringLiteral("abc"));
    // The refused text changes nothing: the graphic stays at 20, the field goes back to showing
    // 20, and no undo step is recorded for the attempt.
    EXPECT_DOUBLE_EQ(text->xPosition(), 20.0);
    EXPECT_EQ(x->text(), QStringLiteral("20"));
    EXPECT_FALSE(document()->undoManager()->canUndo());
}

TEST_F(InspectorWindow, CanvasMovesShowInThePositionFieldsWithoutAnExtraUndoStep)
{
    select({text});
    QLineEdit *x = controls()->textField(QStringLiteral("originXTextField"));
    QLineEdit *w = controls()->textField(QStringLiteral("widthTextField"));
    EXPECT_EQ(x->text(), QStringLiteral("20"));
    // A keyboard nudge on the canvas is one undo step.
    window->graphicView()->setFocus();
    QTest::keyClick(window->graphicView(), Qt::Key_Right);
    settle();
    // The distance of a nudge is not fixed here; the test only asks that the field agrees with the
    // graphic and that the graphic has moved.
    EXPECT_EQ(x->text(), QString::number(text->xPosition()));
    EXPECT_NE(text->xPosition(), 20.0);
    // Still one step after the field was refreshed: showing a new position must not be taken for
    // an edit and written back.
    EXPECT_EQ(document()->undoManager()->undoCount(), 1);
    text->setBounds(QRectF(40, 50, 123, 60));
    settle();
    EXPECT_EQ(x->text(), QStringLiteral("40"));
    EXPECT_EQ(w->text(), QStringLiteral("123"));

    // Typing a width is undoable and named after the key.
    typeInto(w, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(text->width(), 150.0);
    EXPECT_EQ(document()->undoManager()->undoActionName(), QStringLiteral("Change of Width"));
    window->action(QStringLiteral("Undo"))->trigger();
    settle();
    // Back to 123, the width set directly before the typing, since the undone step holds only the
    // change from 123 to 150.
    EXPECT_DOUBLE_EQ(text->width(), 123.0);
    EXPECT_EQ(w->text(), QStringLiteral("123"));
}

TEST_F(InspectorWindow, BorderStyleSetsTheWidthThatGoesWithIt)
{
    SegmentedControl *border = controls()->segmentedControl(QStringLiteral("borderSegmentedControl"));
    // All borders start 4 wide, so that the first step, style "none", has a width to take away.
    for (const SKTGraphicPtr &g : all())
        g->setBorderWidth(4);
    select(all());
    struct Step
    {
        int segment;
        int firstWidth; // set on the text box before the click (-1 keeps it)
        int expected;
        const char *style;
    } steps[] = {
        {3, -1, 0, "none"},  // every kind, lines and images too, loses its border
        {1, -1, 2, "dashed"}, // a border comes back 2 wide
        {2, 5, 5, "dotted"}, // a width already there stays
    };
    // The steps build on each other: 4 falls to 0 with "none", 0 becomes 2 with "dashed", then 5
    // is set and "dotted" keeps it. Another order would need other expected widths.
    for (const Step &s : steps) {
        // A preset of 5 tells a width that was kept from the 2 that a returning border gets.
        if (s.firstWidth >= 0)
            for (const SKTGraphicPtr &g : all())
                g->setBorderWidth(s.firstWidth);
        settle();
        clickSegment(border, s.segment);
        for (const SKTGraphicPtr &g : all()) {
            // A section draws no border of its own: its layout keeps the width at 0 or 1.
            if (g == section)
                continue;
            EXPECT_EQ(g->borderWidth(), s.expected) << s.style << " " << g->className().toStdString();
            EXPECT_EQ(g->borderStyle(), QString::fromLatin1(s.style));
        }
    }
    // The style and its width are one step.
    window->action(QStringLiteral("Undo"))->trigger();
    settle();
    // The first Undo takes back the dotted style but leaves the width at 5, because that 5 was set
    // directly before the click and the click did not change it. The second takes back the dashed
    // style together with its width, from 2 to 0.
    EXPECT_EQ(text->borderStyle(), QStringLiteral("dashed"));
    EXPECT_EQ(text->borderWidth(), 5);
    window->action(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(text->borderStyle(), QStringLiteral("none"));
    EXPECT_EQ(text->borderWidth(), 0);
}

TEST_F(InspectorWindow, DetailedShadowSwitchesOffTheStandardShadowOfTextAndImagesOnly)
{
    // Every kind starts with its standard shadow on, so a flag of 0 afterwards can only come from
    // the slider edit.
    for (const SKTGraphicPtr &g : all())
        g->setShadowFlag(1);
    select({text, image, table});
    QAbstractSlider *blur = controls()->slider(QStringLiteral("shadowBlurSlider"));
    QWidget host;
    host.show();
    controls()->place(QStringLiteral("shadowBlurSlider"), &host, 0, 0, 200, 20);
    QTest::keyClick(blur, Qt::Key_Up);
    // The expected radius is read from the slider after the key press, so the test does not depend
    // on the size of a step; the check that it is above 0 makes sure the slider has moved.
    const double value = InspectorControls::sliderValue(blur);
    EXPECT_GT(value, 0);
    EXPECT_EQ(text->shadowFlag(), 0);
    EXPECT_EQ(image->shadowFlag(), 0);
    // The table is selected too, yet keeps its standard shadow: only text boxes and images give it
    // up for the detailed one.
    EXPECT_EQ(table->shadowFlag(), 1);
    EXPECT_FLOAT_EQ(image->shadowRadius(), float(value));
    // The field shows the value cut to a whole number, so 1.6 would read 1.
    EXPECT_EQ(controls()->textField(QStringLiteral("shadowBlurTextField"))->text(), QString::number(int(value)));
}

TEST_F(InspectorWindow, RotationTurnsTheSelectionOnceAfterTheSliderRests)
{
    select(all());
    QAbstractSlider *slider = controls()->slider(QStringLiteral("rotationSlider"));
    QWidget host;
    host.show();
    controls()->place(QStringLiteral("rotationSlider"), &host, 0, 0, 80, 80);
    // Only the difference in steps counts at the end, whatever was recorded before the slider was
    // touched.
    const int undoBefore = document()->undoManager()->undoCount();
    QElapsedTimer clock;
    clock.start();
    // Twenty single steps make 20 degrees. Each arrives before the slider has rested, so they have
    // to end in one turn of the graphics and not in twenty.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(slider, Qt::Key_Up);
    settle();
    // The label follows at once; the graphics wait (unless a busy machine
    // took longer than the wait over the keys).
    EXPECT_EQ(controls()->textField(QStringLiteral("rotationAngleTextField"))->text(), QStringLiteral("20"));
    // The graphics are checked as unturned only if the keys took less than the delay by a margin
    // of 10 ms; after that the turn may rightly have happened.
    if (clock.elapsed() < InspectorEditHandlers::kRotationDelayMs - 10) {
        EXPECT_FLOAT_EQ(text->rotationAngle(), 0.0f);
        EXPECT_TRUE(window->editHandlers()->isRotationPending());
    }
    // Waits for the handler to report that no turn is pending instead of sleeping for a fixed
    // time; the limit of 2000 ms is scaled for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->editHandlers()->isRotationPending(); }, testsupport::scaledMs(2000))) << "waited for: !window->editHandlers()->isRotationPending()";
    EXPECT_FLOAT_EQ(text->rotationAngle(), 20.0f);
    EXPECT_FLOAT_EQ(image->rotationAngle(), 20.0f);
    EXPECT_FLOAT_EQ(table->rotationAngle(), 0.0f);
    EXPECT_FLOAT_EQ(line->rotationAngle(), 0.0f);
    // The current undo group is closed before counting, so that the turn stands as a finished step
    // in the number below.
    document()->undoManager()->closeEventGroup();
    EXPECT_EQ(document()->undoManager()->undoCount(), undoBefore + 1);
}

TEST_F(InspectorWindow, UncheckingApplyRotationStraightensEveryKind)
{
    // The angle is set directly on all kinds, including tables and lines, which the slider would
    // not turn: unchecking has to straighten those as well.
    for (const SKTGraphicPtr &g : all())
        g->setRotationAngle(30);
    select(all());
    QCheckBox *apply = controls()->checkBox(QStringLiteral("rotationApplyCheckmark"));
    EXPECT_TRUE(apply->isChecked());
    QWidget host;
    host.show();
    controls()->place(QStringLiteral("rotationApplyCheckmark"), &host, 0, 0, 200, 25);
    // Space toggles a focused check box, here from checked to unchecked, which sets the angle to
    // 0.
    QTest::keyClick(apply, Qt::Key_Space);
    for (const SKTGraphicPtr &g : all())
        EXPECT_FLOAT_EQ(g->rotationAngle(), 0.0f) << g->className().toStdString();
}

TEST_F(InspectorWindow, LineSpacingLabelFollowsTheSelection)
{
    // Spacings above 0 show with two decimals, while 0 and the negative value both read "Default".
    const struct
    {
        float spacing;
        const char *label;
    } cases[] = {{1.5f, "1.50"}, {0.0f, "Default"}, {-0.1f, "Default"}, {2.0f, "2.00"}};
    for (const auto &c : cases) {
        text->setLineSpacing(c.spacing);
        // The selection is emptied and made again so that the label is worked out for a fresh
        // selection, the case this test is about.
        select({});
        select({text});
        EXPECT_EQ(controls()->textField(QStringLiteral("lineSpacingTextField"))->text(), QString::fromLatin1(c.label))
            << c.spacing;
    }
}

TEST_F(InspectorWindow, FontSizeStepperLeavesTheFamilyOfTablesAlone)
{
    text->setFontFamily(QStringLiteral("Lato"));
    text->setFontSize(30);
    table->setFontFamily(QStringLiteral("Arvo"));
    table->setFontSize(30);
    select({text, table});
    QComboBox *font = controls()->popUpButton(QStringLiteral("fontPopupButton"));
    // Lato and Arvo differ, so the pop-up has no current item. A size step that also wrote the
    // family from the pop-up would overwrite one or both fonts; the last two checks guard against
    // that.
    EXPECT_EQ(font->currentIndex(), -1);
    QSpinBox *stepper = controls()->stepper(QStringLiteral("fontSizeStepper"));
    QWidget host;
    host.show();
    controls()->place(QStringLiteral("fontSizeStepper"), &host, 0, 0, 60, 25);
    QTest::keyClick(stepper, Qt::Key_Up);
    // 31 is a size like any other.
    EXPECT_EQ(stepper->value(), 31);
    EXPECT_EQ(text->fontSize(), 31);
    EXPECT_EQ(table->fontSize(), 31);
    EXPECT_EQ(table->fontFamily(), QStringLiteral("Arvo"));
    EXPECT_EQ(text->fontFamily(), QStringLiteral("Lato"));
}

TEST_F(InspectorWindow, FontPopUpSetsTheFamilyOfTextAndTables)
{
    select({text, table, image});
    QComboBox *font = controls()->popUpButton(QStringLiteral("fontPopupButton"));
    QWidget host;
    host.show();
    controls()->place(QStringLiteral("fontPopupButton"), &host, 0, 0, 200, 30);
    font->setFocus();
    // Typing on the pop-up goes to its keyboard search, which moves to the entry that begins with
    // the typed letters, so the change comes from a real selection of an item.
    QTest::keyClicks(font, QStringLiteral("Passion"));
    EXPECT_EQ(text->fontFamily(), QStringLiteral("Passion"));
    EXPECT_EQ(table->fontFamily(), QStringLiteral("Passion"));
    EXPECT_EQ(document()->undoManager()->undoActionName(), QStringLiteral("Change of Font"));
}

// The rules of the handlers over a selection, without a window.
class EditHandlers : public ::testing::Test
{
protected:
    // Adding the graphics counts as a change of the document, so the undo history and the change
    // count are cleared afterwards. Tests that expect exactly one step, or an unchanged page after
    // Undo, depend on this clean start.
    void SetUp() override
    {
        proxy.setDocument(&document);
        for (const SKTGraphicPtr &g : {SKTGraphicPtr(image), SKTGraphicPtr(text), SKTGraphicPtr(table)})
            document.addInGraphics(g);
        // The page as read: nothing to undo, nothing changed.
        document.undoManager()->closeEventGroup();
        document.undoManager()->removeAllActions();
        document.updateChangeCount(SKTDocument::ChangeType::Cleared);
    }
    // The order of these members matters: they are destroyed in reverse, so the handlers go before
    // the proxy they point to, and the proxy before the document it was given.
    SKTDocument document;
    SKTSelectionProxy proxy;
    InspectorEditHandlers handlers{&proxy};
    std::shared_ptr<SKTImage> image = std::make_shared<SKTImage>();
    std::shared_ptr<SKTText> text = std::make_shared<SKTText>();
    std::shared_ptr<SKTTable> table = std::make_shared<SKTTable>();
};

TEST_F(EditHandlers, RelativeSliderStepsSizesByTwoAndNeverBelowOne)
{
    proxy.setSelectedGraphics({text, table});
    const struct
    {
        int slider;
        int textBefore, textAfter;
        int tableBefore, tableAfter;
    } steps[] = {
        {40, 10, 12, 3, 5}, // 0 to 40 in one go: +2, not +40
        {40, 12, 12, 5, 5}, // released where it was: no change
        {10, 2, 2, 3, 1},   // down: 2 would become 0 and stays, 3 becomes 1
    };
    // Sizes are set anew for each row, but the handler's memory of the slider runs on from row to
    // row: 0 to 40 is up, 40 to 40 is no move, 40 to 10 is down. Rows cannot be reordered or run
    // alone with the same results.
    for (const auto &s : steps) {
        text->setFontSize(s.textBefore);
        table->setFontSize(s.tableBefore);
        handlers.touchBarUpdateFontSize(s.slider);
        EXPECT_EQ(text->fontSize(), s.textAfter) << s.slider;
        EXPECT_EQ(table->fontSize(), s.tableAfter) << s.slider;
        // The slider's position is remembered even when no size changed; the next move is measured
        // from it.
        EXPECT_EQ(handlers.lastSliderTouchBarValue(), s.slider);
    }
}

TEST_F(EditHandlers, AlignmentFromTheRelativeControl)
{
    proxy.setSelectedGraphics({image, text, table});
    handlers.touchBarUpdateTextAlignment(2);
    EXPECT_EQ(text->fontAlignment(), 2);
    EXPECT_EQ(table->fontAlignment(), 2);
    // The image is selected as well but keeps its alignment of 0, since only text boxes and tables
    // take the new one.
    EXPECT_EQ(image->fontAlignment(), 0);
}

TEST_F(EditHandlers, FontSizeQueriesTakeTheFirstSelectedGraphic)
{
    text->setFontSize(12);
    table->setFontSize(12);
    proxy.setSelectedGraphics({});
    // An empty selection answers 0 for the size and does not count as a mix of sizes.
    EXPECT_EQ(handlers.grabFirstSelectedFontSize(), 0);
    EXPECT_FALSE(handlers.differentFontSizeSelected());
    proxy.setSelectedGraphics({text});
    EXPECT_EQ(handlers.grabFirstSelectedFontSize(), 12);
    EXPECT_FALSE(handlers.differentFontSizeSelected());
    proxy.setSelectedGraphics({text, table});
    EXPECT_FALSE(handlers.differentFontSizeSelected());
    // An image first: the reference size is 0.
    proxy.setSelectedGraphics({image, text});
    EXPECT_EQ(handlers.grabFirstSelectedFontSize(), 0);
    // The text box's 12 is compared with the image's 0, so the sizes count as different although
    // only one graphic has a font size. The order of the selection decides this.
    EXPECT_TRUE(handlers.differentFontSizeSelected());
}

TEST_F(EditHandlers, LineSpacingLabel)
{
    EXPECT_EQ(InspectorEditHandlers::lineSpacingLabel(1.5f), QStringLiteral("1.50"));
    EXPECT_EQ(InspectorEditHandlers::lineSpacingLabel(0.0f), QStringLiteral("Default"));
    EXPECT_EQ(InspectorEditHandlers::lineSpacingLabel(-0.1f), QStringLiteral("Default"));
}

TEST_F(EditHandlers, EveryWriteUndoesWithTheEditAndMarksThePage)
{
    proxy.setSelectedGraphics({text, table});
    // Everything between beginEdit and endEdit is one undo step: the style written by key and the
    // width that updateBorder adds. The step takes its name from the key given here, so
    // borderStyle becomes "Change of Border Style".
    proxy.beginEdit(QStringLiteral("borderStyle"));
    proxy.setValueForKey(QStringLiteral("borderStyle"), QStringLiteral("dotted"));
    handlers.updateBorder(2);
    proxy.endEdit();
    // The border had no width before, so updateBorder makes it 2 wide; Undo therefore has to bring
    // back both the width 0 and the style "none".
    EXPECT_EQ(text->borderWidth(), 2);
    EXPECT_TRUE(document.hasUnsavedChanges());
    UndoManager *undo = document.undoManager();
    EXPECT_EQ(undo->undoCount(), 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change of Border Style"));
    undo->undo();
    EXPECT_EQ(text->borderWidth(), 0);
    EXPECT_EQ(text->borderStyle(), QStringLiteral("none"));
    // Undoing the only step leads back to the state SetUp declared unchanged, so the page no
    // longer counts as edited.
    EXPECT_FALSE(document.hasUnsavedChanges());
    undo->redo();
    EXPECT_EQ(table->borderWidth(), 2);
    EXPECT_EQ(table->borderStyle(), QStringLiteral("dotted"));
}

TEST(SelectionProxy, MergesValuesAndAnnouncesPositionWhenTheBoundsChange)
{
    auto a = std::make_shared<SKTText>();
    auto b = std::make_shared<SKTText>();
    SKTSelectionProxy proxy;
    EXPECT_EQ(proxy.valueForKey(QStringLiteral("opacity")).state, SKTSelectionProxy::State::NoSelection);
    proxy.setSelectedGraphics({a, b});
    EXPECT_EQ(proxy.valueForKey(QStringLiteral("opacity")).state, SKTSelectionProxy::State::Common);
    EXPECT_DOUBLE_EQ(proxy.valueForKey(QStringLiteral("opacity")).value.toDouble(), 1.0);
    b->setOpacity(0.4);
    EXPECT_EQ(proxy.valueForKey(QStringLiteral("opacity")).state, SKTSelectionProxy::State::Multiple);

    // Lets the notices of the opacity change above go out before anyone listens; otherwise
    // "opacity" would turn up among the keys of the bounds change.
    QCoreApplication::processEvents();
    QStringList heard;
    QObject::connect(&proxy, &SKTSelectionProxy::valueChanged, [&heard](const QString &key) { heard << key; });
    a->setBounds(QRectF(1, 2, 3, 4));
    QCoreApplication::processEvents();
    // Sorted because only the set of keys matters, not the order in which they are announced. One
    // setBounds has to be heard under five keys, or fields bound to a position or size would keep
    // old values.
    heard.sort();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("bounds"), QStringLiteral("height"), QStringLiteral("width"),
                                  QStringLiteral("xPosition"), QStringLiteral("yPosition")}));
    // Once per key per turn, however many graphics changed.
    heard.clear();
    // Both writes happen before events are processed, so they fall into the same turn and
    // "opacity" is heard once, not twice.
    a->setOpacity(0.1);
    b->setOpacity(0.2);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList{QStringLiteral("opacity")});
}

// The merged value of every inspector key over graphics of several kinds
// agrees with their values read by key: at first, and after one of them
// takes another value.
TEST(SelectionProxy, MergesEveryInspectorKeyAsTheValuesReadByKeySay)
{
    const SKTGraphicList graphics = {std::make_shared<SKTText>(), std::make_shared<SKTText>(),
                                     std::make_shared<SKTImage>(), std::make_shared<SKTTable>(),
                                     std::make_shared<SKTLine>()};
    // Equal bounds on all kinds let position and size keys start out with a common value, so that
    // both outcomes of the merge are met.
    for (const SKTGraphicPtr &g : graphics)
        g->setBounds(QRectF(10, 20, 30, 40));
    SKTSelectionProxy proxy;
    // Works out the expected result the slow way, comparing each graphic's value by key with the
    // first one's, and then holds the proxy's merged state and value against it.
    auto expectMergeAsReadByKey = [&](const QString &key, const SKTGraphicList &selected) {
        proxy.setSelectedGraphics(selected);
        bool same = true;
        for (const SKTGraphicPtr &g : selected)
            same = same && g->value(key) == selected.first()->value(key);
        const SKTSelectionProxy::Merged merged = proxy.valueForKey(key);
        EXPECT_EQ(merged.state, same ? SKTSelectionProxy::State::Common : SKTSelectionProxy::State::Multiple);
        if (same) {
            EXPECT_EQ(merged.value, selected.first()->value(key));
        }
    };
    const SKTGraphicList twoTexts = graphics.mid(0, 2);
    for (const InspectorBinding &row : InspectorBindings::table()) {
        const QString key = row.keyName();
        SCOPED_TRACE(key.toStdString());
        expectMergeAsReadByKey(key, graphics);
        expectMergeAsReadByKey(key, twoTexts);
        // The second text takes another value of the key.
        const QVariant now = twoTexts.at(1)->value(key);
        // Builds a value that differs from the present one in the same type: a number goes up by
        // 3, a string gets an "x" added, a flag is turned over.
        QVariant other = now.toDouble() + 3;
        if (now.typeId() == QMetaType::QString)
            other = now.toString() + QStringLiteral("x");
        else if (now.typeId() == QMetaType::Bool)
            other = !now.toBool();
        SKTSelectionProxy::writeUndoable(nullptr, twoTexts.at(1), key, other);
        // A setter may limit or refuse a value. Should the second text still hold the old one, the
        // checks that follow would prove nothing, so the test stops here.
        ASSERT_NE(twoTexts.at(1)->value(key), now);
        expectMergeAsReadByKey(key, twoTexts);
        // The changed value stays on the second text for the rows that follow. That does no harm,
        // because the expectation is read from the graphics afresh on each call.
        expectMergeAsReadByKey(key, graphics);
    }
}
