// The canvas's menu validation table, asked without a menu.
#include "CanvasFixture.h"
#include "MenuFixtures.h"
#include "canvas/ContextMenuValidation.h"
#include "canvas/SKTCanvasTargets.h"

using namespace menufixtures;

namespace {

// Asks the validator about one menu action at a time and checks whether the item would be hidden,
// enabled, retitled or set off by separators. The answers depend on the editor's selection and
// last touch point, the shared EditionSettings, the graphics' own flags and the installed
// callbacks, so the tests change one of these and ask again. Several tests then read
// editor.targets(), where the link, tooltip, layer index and target graphics for the later
// commands are found; the question has to come before that reading.
class MenuValidation : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // The validator is built on the fixture's editor, so it comes after the base set-up and is
        // released before the base tear-down.
        validation = std::make_unique<ContextMenuValidation>(editor);
    }
    void TearDown() override
    {
        validation.reset();
        CanvasFixture::TearDown();
    }
    void select(const SKTGraphicList &graphics)
    {
        QList<int> indexes;
        // Looked up on every call, because one test takes a graphic off the page and adds it
        // again, which changes its position.
        for (const auto &g : graphics)
            indexes.append(editor.indexOfGraphic(g.get()));
        editor.changeSelectionIndexes(indexes);
    }
    MenuItemState v(const char *action) { return validation->validate(QString::fromLatin1(action)); }
    // An item whose visibility the validator leaves open counts as not hidden here.
    bool hidden(const char *action) { return v(action).hidden.value_or(false); }
    // Stricter than the opposite of hidden(): the validator must have said outright that the item
    // is visible, and it must be enabled. For "addTable:", which has no rule, both helpers return
    // false, so such items are checked through has_value() instead.
    bool shown(const char *action)
    {
        const MenuItemState s = v(action);
        return s.hidden.has_value() && !*s.hidden && s.enabled;
    }

    std::unique_ptr<ContextMenuValidation> validation;
};

} // namespace

// The page holds a text box that is not selected, so these answers come from the empty selection
// and not from an empty page. Actions fall into three groups: hidden, visible but greyed out, and
// both hidden and disabled.
TEST_F(MenuValidation, NothingSelected)
{
    text(document, QRectF(50, 50, 100, 40));
    EXPECT_TRUE(v("paste:").enabled);
    EXPECT_FALSE(v("paste:").hidden.has_value());
    for (const char *a : {"delete:", "alignWithGrid:", "bringToFront:", "sendToBack:"})
        EXPECT_TRUE(hidden(a)) << a;
    for (const char *a : {"alignLeftEdges:", "alignTopEdges:", "makeSameHeight:", "alignVerticalSpacing:"}) {
        EXPECT_FALSE(v(a).enabled) << a;
        EXPECT_FALSE(hidden(a)) << a;
    }
    for (const char *a : {"groupObjects:", "unGroupObjects:", "lockObjects:", "layerOptionsShown:",
                          "alignOptionsShown:", "grabCopyStyle:", "applyLinkPopOver:", "cut:", "duplicate:"}) {
        EXPECT_TRUE(hidden(a)) << a;
        EXPECT_FALSE(v(a).enabled) << a;
    }
    // An action without a rule stays enabled and keeps its visibility.
    EXPECT_TRUE(v("addTable:").enabled);
    EXPECT_FALSE(v("addTable:").hidden.has_value());
}

// Moving one step forward or backward needs a single graphic, while aligning edges needs at least
// two, so adding the second box to the selection swaps the two answers.
TEST_F(MenuValidation, OneGraphic)
{
    auto t = text(document, QRectF(50, 50, 100, 40));
    select({t});
    EXPECT_TRUE(v("bringForward:").enabled);
    EXPECT_TRUE(v("sendBackward:").enabled);
    EXPECT_FALSE(v("alignLeftEdges:").enabled);
    EXPECT_TRUE(shown("delete:"));
    EXPECT_TRUE(shown("bringToFront:"));
    auto u = text(document, QRectF(250, 50, 100, 40));
    select({t, u});
    EXPECT_FALSE(v("bringForward:").enabled);
    EXPECT_TRUE(v("alignLeftEdges:").enabled);
}

// When a slideshow and a table are selected together, the one that comes first on the page decides
// whether the align options appear. The layer options stay hidden in either order as long as a
// slideshow is selected.
TEST_F(MenuValidation, SlideshowsTablesSectionsAndFormFields)
{
    // Index 0 is front-most: the slideshow comes before the table in the selection.
    auto show = slideshow(document, QRectF(40, 40, 200, 100));
    auto table = menufixtures::table(document, QRectF(300, 300, 200, 100));
    select({show});
    EXPECT_TRUE(hidden("layerOptionsShown:"));
    select({show, table});
    EXPECT_TRUE(hidden("alignOptionsShown:"));
    EXPECT_TRUE(hidden("layerOptionsShown:"));

    auto other = text(document, QRectF(600, 40, 100, 40));
    select({other, table});
    EXPECT_TRUE(shown("alignOptionsShown:"));
    // A table before the slideshow decides.
    document.removeGraphicsAtIndexes({editor.indexOfGraphic(show.get())});
    // Adding the slideshow again puts it after the table, and select() then finds its new index.
    // The test's own pointer keeps it alive in between.
    document.addInGraphics(show);
    select({table, show});
    EXPECT_TRUE(shown("alignOptionsShown:"));
    EXPECT_TRUE(hidden("layerOptionsShown:"));

    // It is the "section" kind that hides these items: the plain table above was offered the align
    // options.
    auto section = menufixtures::table(document, QRectF(0, 500, 800, 80), 1, 2, QStringLiteral("section"));
    select({section});
    for (const char *a : {"alignOptionsShown:", "tableEditMenu:", "configureTableGrid:", "grabCopyStyle:",
                          "applyLinkPopOver:"})
        EXPECT_TRUE(hidden(a)) << a;

    // Setting a form type is enough to make a text box a form field, which then loses cut, copy
    // and duplicate. The plain box selected afterwards keeps them.
    auto field = text(document, QRectF(600, 200, 100, 30));
    field->setFormType(QStringLiteral("text"));
    select({field});
    for (const char *a : {"cut:", "copy:", "duplicate:"})
        EXPECT_TRUE(hidden(a)) << a;
    select({other});
    for (const char *a : {"cut:", "copy:", "duplicate:"})
        EXPECT_TRUE(shown(a)) << a;
}

// In responsive mode the last touch point decides. The section covers y from 0 to 300, so (400,
// 200) is inside it and clear of the text box, (400, 500) is below it, and (60, 60) is in both,
// where the text box wins and paste is hidden.
TEST_F(MenuValidation, ResponsivePasteByPlace)
{
    EditionSettings::shared().responsiveMode = true;
    menufixtures::table(document, QRectF(0, 0, 800, 300), 1, 2, QStringLiteral("section"));
    text(document, QRectF(50, 50, 100, 40));
    editor.setLastTouchPoint(QPointF(400, 200)); // the section's own area
    EXPECT_TRUE(shown("paste:"));
    editor.setLastTouchPoint(QPointF(400, 500)); // empty canvas
    EXPECT_TRUE(shown("paste:"));
    editor.setLastTouchPoint(QPointF(60, 60)); // on the text box
    EXPECT_TRUE(hidden("paste:"));
    EditionSettings::shared().templateViewerMode = true;
    editor.setLastTouchPoint(QPointF(400, 500));
    EXPECT_TRUE(hidden("paste:"));
    // The viewer mode is still on, yet paste is enabled again and its visibility is left open: the
    // place and viewer rules count only in responsive mode.
    EditionSettings::shared().responsiveMode = false;
    EXPECT_TRUE(v("paste:").enabled);
    EXPECT_FALSE(v("paste:").hidden.has_value());
}

// Every row is asked with its flag off and then on. The first answer proves that the selection
// alone would show the item, so the second can only come from the flag. Some flags govern two
// items, such as the crop flag, which also takes away "setClickToEnlarge:".
TEST_F(MenuValidation, EachHideFlagHidesAndDisablesItsItem)
{
    auto a = text(document, QRectF(50, 50, 100, 40));
    auto b = text(document, QRectF(250, 50, 100, 40));
    a->setMoveLock(0);
    auto pic = image(document, QRectF(400, 300, 80, 80));
    const struct
    {
        // A pointer to member lets the loop switch any of the flags through the same two lines of
        // code.
        bool EditionSettings::*flag;
        const char *action;
        bool imageOnly;
    } cases[] = {
        {&EditionSettings::hideAlignLeftEdges, "alignLeftEdges:", false},
        {&EditionSettings::hideAlignRightEdges, "alignRightEdges:", false},
        {&EditionSettings::hideAlignHorizontalCenters, "alignHorizontalCenters:", false},
        {&EditionSettings::hideAlignVerticalCenters, "alignVerticalCenters:", false},
        {&EditionSettings::hideAlignHorizontalSpacing, "alignHorizontalSpacing:", false},
        {&EditionSettings::hideMakeSameSize, "makeSameSize:", false},
        {&EditionSettings::hideMakeSameWidth, "makeSameWidth:", false},
        {&EditionSettings::hideGroupCommands, "groupObjects:", false},
        {&EditionSettings::hideLockCommands, "lockObjects:", false},
        {&EditionSettings::hideCenterGroupCommand, "centerGroup:", false},
        {&EditionSettings::hideDuplicateCommand, "duplicate:", false},
        {&EditionSettings::hidePositionAndScrollCommands, "positionSettingActions:", false},
        {&EditionSettings::hidePositionAndScrollCommands, "scrollLockObjects:", false},
        {&EditionSettings::hideArrangeCommands, "layerOptionsShown:", false},
        {&EditionSettings::hideClickToEnlargeCommand, "showClickToEnlargeOptions:", true},
        {&EditionSettings::hideCropImageCommand, "launchCropImagePanel:", true},
        {&EditionSettings::hideCropImageCommand, "setClickToEnlarge:", true},
        {&EditionSettings::hideTooltipCommand, "applyTooltip:", true},
        {&EditionSettings::hideLinkCommand, "applyLinkPopOver:", true},
    };
    for (const auto &c : cases) {
        EditionSettings &e = EditionSettings::shared();
        // Aligning and grouping need more than one graphic, while the image items get a single
        // image; the tooltip item, for one, is hidden for two.
        select(c.imageOnly ? SKTGraphicList{pic} : SKTGraphicList{a, b});
        e.*c.flag = false;
        EXPECT_TRUE(shown(c.action)) << c.action << " without its flag";
        e.*c.flag = true;
        EXPECT_TRUE(hidden(c.action)) << c.action;
        EXPECT_FALSE(v(c.action).enabled) << c.action;
        // Switched off again so that the next row starts with no hide flag left on by this one.
        e.*c.flag = false;
    }
    // Bring to Front and Send to Back hide but stay enabled for their keys.
    select({a});
    EditionSettings::shared().hideArrangeCommands = true;
    for (const char *action : {"bringToFront:", "sendToBack:"}) {
        EXPECT_TRUE(hidden(action)) << action;
        EXPECT_TRUE(v(action).enabled) << action;
    }
}

// Without group numbers only grouping is offered, and with both boxes in group 3 only ungrouping.
// Groups 3 and 4 together offer both, as the boxes are grouped but not with each other. The
// selection is not renewed between the steps, so the numbers must be read at each question.
TEST_F(MenuValidation, GroupAndUngroupFollowGroupNumbers)
{
    auto a = text(document, QRectF(50, 50, 100, 40));
    auto b = text(document, QRectF(250, 50, 100, 40));
    select({a, b});
    EXPECT_TRUE(shown("groupObjects:"));
    EXPECT_TRUE(hidden("unGroupObjects:"));
    a->setGroupNumber(3);
    b->setGroupNumber(3);
    EXPECT_TRUE(hidden("groupObjects:"));
    EXPECT_TRUE(shown("unGroupObjects:"));
    b->setGroupNumber(4);
    EXPECT_TRUE(shown("groupObjects:"));
    EXPECT_TRUE(shown("unGroupObjects:"));
}

// Matching the screen width is offered here because the box has its scroll flag set, and it goes
// away once that flag is 0. The position flag hides the item that sets a scroll lock but not the
// one that releases it.
TEST_F(MenuValidation, ScreenWidthIgnoresThePositionFlag)
{
    auto t = text(document, QRectF(40, 300, 250, 60));
    t->setScrollFlag(1);
    select({t});
    EditionSettings::shared().hidePositionAndScrollCommands = true;
    EXPECT_TRUE(shown("matchScreenWidth:"));
    EXPECT_TRUE(hidden("unMatchScreenWidth:"));
    EXPECT_TRUE(shown("unScrollLockObjects:"));
    EXPECT_TRUE(hidden("scrollLockObjects:"));
    t->setScrollFlag(0);
    EXPECT_TRUE(hidden("matchScreenWidth:"));
}

TEST_F(MenuValidation, TitlesAndSeparators)
{
    bool rulers = true;
    // The callback is asked at each validation, so changing the local variable is enough to change
    // the title. It refers to that local and may be called only while this test runs.
    validation->setRulersVisible([&rulers] { return rulers; });
    EXPECT_EQ(v("showOrHideRulers:").title, QStringLiteral("Hide Ruler"));
    rulers = false;
    EXPECT_EQ(v("showOrHideRulers:").title, QStringLiteral("Show Ruler"));
    EXPECT_TRUE(v("showOrHideRulers:").enabled);

    auto pic = image(document, QRectF(50, 50, 80, 80));
    select({pic});
    // The title names what a click would do, not the present state: with the flag at 0 it offers
    // the enlargement, with 1 it offers to remove it. The slideshow title below works the same
    // way.
    EXPECT_EQ(v("setClickToEnlarge:").title, QStringLiteral("Click to Enlarge"));
    EXPECT_EQ(v("setClickToEnlarge:").fourthSeparatorHidden, false);
    pic->setImageEnlargeFlag(1);
    EXPECT_EQ(v("setClickToEnlarge:").title, QStringLiteral("Remove Click to Enlarge"));

    auto show = slideshow(document, QRectF(300, 50, 200, 100));
    select({show});
    EXPECT_EQ(v("automateSlideShow:").title, QStringLiteral("Set Auto Scrolling"));
    show->setSlideShowAutomaticFlag(1);
    EXPECT_EQ(v("automateSlideShow:").title, QStringLiteral("Disable Auto Scrolling"));
    // With a slideshow selected the first separator shows and the fourth is hidden. Selecting the
    // image further down turns both answers round.
    EXPECT_EQ(v("deleteSlide:").firstSeparatorHidden, false);
    EXPECT_EQ(v("addSlideshowImage:").firstSeparatorHidden, false);
    EXPECT_EQ(v("showClickToEnlargeOptions:").fourthSeparatorHidden, true);

    select({pic});
    EXPECT_EQ(v("deleteSlide:").firstSeparatorHidden, true);
    EXPECT_EQ(v("addSlideshowImage:").firstSeparatorHidden, true);
    EXPECT_EQ(v("showClickToEnlargeOptions:").fourthSeparatorHidden, false);
}

// The item's rule looks for a callback under the name "showMandatory" and hides the item while
// none is installed. The callback is asked afresh each time. knownActions() is static, so its list
// does not depend on what was installed in this validator.
TEST_F(MenuValidation, OtherSubsystemsPredicatesHideUntilInstalled)
{
    auto t = text(document, QRectF(50, 50, 100, 40));
    select({t});
    EXPECT_TRUE(hidden("makeFormMandatory:"));
    bool answer = true;
    validation->setPredicate(QStringLiteral("showMandatory"), [&answer] { return answer; });
    EXPECT_TRUE(shown("makeFormMandatory:"));
    answer = false;
    EXPECT_TRUE(hidden("makeFormMandatory:"));
    EXPECT_TRUE(ContextMenuValidation::knownActions().contains(QStringLiteral("makeFormMandatory:")));
    EXPECT_TRUE(ContextMenuValidation::knownActions().contains(QStringLiteral("applyLinkPopOver:")));
}

TEST_F(MenuValidation, LinkTooltipAndLayerPresets)
{
    auto t = text(document, QRectF(50, 50, 100, 40));
    t->setLink(QStringLiteral("a.html"));
    t->setOnClickShowString(QStringLiteral("box1"));
    t->setManualLayerIndex(7);
    select({t});
    EXPECT_TRUE(shown("applyLinkPopOver:"));
    // Read after the question above, which is asked with the linked box selected. The layer index
    // further down arrives as text, so 7 becomes "7".
    EXPECT_EQ(editor.targets().existingHyperLink, QStringLiteral("a.html"));
    EXPECT_EQ(editor.targets().existingOnClickShowString, QStringLiteral("box1"));
    EXPECT_TRUE(shown("applyLayerIndex:"));
    EXPECT_EQ(editor.targets().existingZIndex, QStringLiteral("7"));
    EXPECT_TRUE(hidden("applyTooltip:"));

    // Text kinds other than "Text" are not offered the link; a formatted
    // snippet is, in responsive editions.
    auto snippet = text(document, QRectF(300, 50, 100, 40), QStringLiteral("HTMLSnippet"));
    select({snippet});
    EXPECT_TRUE(hidden("applyLinkPopOver:"));
    // The format flag by itself changes nothing; the link appears only once responsive mode is on
    // as well.
    snippet->setSnippetFormatFlag(true);
    EXPECT_TRUE(hidden("applyLinkPopOver:"));
    EditionSettings::shared().responsiveMode = true;
    EXPECT_TRUE(shown("applyLinkPopOver:"));

    auto pic = image(document, QRectF(500, 50, 80, 80));
    pic->setAltText(QStringLiteral("A dog"));
    select({pic});
    EXPECT_TRUE(shown("applyTooltip:"));
    EXPECT_EQ(editor.targets().existingTooltip, QStringLiteral("A dog"));
    auto pic2 = image(document, QRectF(600, 50, 80, 80));
    select({pic, pic2});
    EXPECT_TRUE(hidden("applyTooltip:"));
    // The text from the single image must not linger: after "A dog" was offered, the question for
    // two images has to leave the field empty.
    EXPECT_TRUE(editor.targets().existingTooltip.isEmpty());
}

// The editor remembers its targets through weak pointers, but this test's own pointers keep the
// deleted graphics alive, so lock() would still succeed. The commands must therefore also check
// that the target is on the page, which is what live() answers with null for the deleted table.
TEST_F(MenuValidation, DeletedTargetsAreNotActedOn)
{
    auto pic = image(document, QRectF(50, 50, 80, 80));
    select({pic});
    EXPECT_TRUE(shown("launchCropImagePanel:"));
    ASSERT_EQ(editor.targets().selectedImage.lock(), pic);
    editor.deleteSelection();
    ASSERT_EQ(editor.indexOfGraphic(pic.get()), -1);
    // The remembered image is gone from the page: nothing changes.
    editor.setClickToEnlarge();
    EXPECT_EQ(pic->imageEnlargeFlag(), 0);
    EXPECT_FALSE(validation->isItAlreadyEnlarged());

    auto toc = menufixtures::table(document, QRectF(300, 300, 200, 100), 2, 2, QStringLiteral("TableOfContents"));
    select({toc});
    // The result is ignored; the question is asked so that the table is the remembered one when
    // the items below are validated.
    v("tableEditMenu:");
    EXPECT_TRUE(shown("refreshTableOfContents:"));
    editor.deleteSelection();
    const int steps = document.undoManager()->canUndo();
    EXPECT_TRUE(hidden("refreshTableOfContents:"));
    EXPECT_TRUE(hidden("deleteTableImage:"));
    EXPECT_EQ(SKTCanvasTargets::live(editor.targets().selectedTable, editor.graphics()), nullptr);
    // Undo puts the same table back on the page: it is a target again.
    ASSERT_TRUE(steps);
    editor.undo();
    // The test neither selects the table again nor repeats the "tableEditMenu:" question: the
    // remembered pointer refers to the same object, which counts again as soon as it is back on
    // the page.
    EXPECT_TRUE(shown("refreshTableOfContents:"));

    auto show = slideshow(document, QRectF(500, 50, 200, 100));
    select({show});
    EXPECT_TRUE(shown("automateSlideShow:"));
    editor.deleteSelection();
    // The flag would become 1 if the command still acted on the remembered slideshow.
    editor.automateSlideShow();
    EXPECT_EQ(show->slideShowAutomaticFlag(), 0);
}
