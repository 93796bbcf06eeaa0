/*
 * Answers, for an action name such as "cut:", whether its menu item is hidden or enabled, and for
 * some actions a new title or the state of a separator. validate looks in a table of rules built
 * on first use, then in a list of actions whose answers come from predicates registered by other
 * code, and otherwise returns a default state. The rules combine edition flags with the canvas
 * selection and the last touched point. Several predicates also write to the editor's shared
 * targets, storing the selected table, image, gallery grid or slideshow, or current values such as
 * a link. Other predicates read those targets back, so the order of calls matters.
 */
#include "canvas/ContextMenuValidation.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTCanvasTargets.h"
#include "canvas/SKTGrid.h"
#include "edition/EditionSettings.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/StringTables.h"

#include <algorithm>
#include <cmath>

namespace {

using MenuRule = std::function<MenuItemState(ContextMenuValidation &)>;
using Predicate = bool (ContextMenuValidation::*)();

// The settings are fetched again on each call, so a rule in the static table reads a flag when the
// item is validated, not when the table is built.
const EditionSettings &menuEdition()
{
    return EditionSettings::shared();
}

// Sets both fields as opposites, so the result states hidden explicitly. Rules that copy hidden
// into a separator field depend on that.
MenuItemState showRule(bool shown)
{
    MenuItemState s;
    s.hidden = !shown;
    s.enabled = shown;
    return s;
}

// Leaves hidden as a default MenuItemState has it, for commands that are greyed out instead of
// removed from the menu.
MenuItemState enabledOnly(bool enabled)
{
    MenuItemState s;
    s.enabled = enabled;
    return s;
}

MenuItemState hiddenAndDisabled()
{
    return showRule(false);
}

// True for T and for classes derived from it, and false for a null pointer, since dynamic_cast of
// null gives null. It has the shape of a one-argument predicate, so the standard algorithms below
// take it directly.
template <class T> bool isA(const SKTGraphicPtr &g)
{
    return dynamic_cast<const T *>(g.get()) != nullptr;
}

// The text doubles as the lookup key in the SKTGraphicView string table, so changing a literal at
// a call site also changes which entry is looked up.
QString canvasString(const char *text)
{
    return StringTables::localized(QString::fromUtf8(text), QStringLiteral("SKTGraphicView"));
}

// Grid types of SKTTable for which tableControlShown answers false, which takes away the row,
// column, move and transform commands. The comparison is an exact string match, so a new type
// counts as an ordinary table until it is listed here.
const QStringList &nonTableGridTypes()
{
    static const QStringList types{
        QStringLiteral("section"), QStringLiteral("navbar"), QStringLiteral("navbar_centered"),
        QStringLiteral("navbar_fixed_top"), QStringLiteral("navbar_fixed"), QStringLiteral("navbar_fixed_centered"),
        QStringLiteral("text_carousel"), QStringLiteral("collapsible_image_panel"),
        QStringLiteral("collapsible_text_panel"), QStringLiteral("dropdownmenu"), QStringLiteral("photo_hover_caption")};
    return types;
}

// Actions validated by the show rule of one predicate of the canvas.
const QList<std::pair<const char *, Predicate>> &showRuleActions()
{
    using V = ContextMenuValidation;
    // ruleTable turns each pair into a showRule over the member predicate. Actions that share a
    // predicate appear and disappear together, and a predicate that stores a target does so again
    // for each of its actions. An action that also needs a title, a separator or a visible but
    // disabled state belongs in ruleTable instead.
    static const QList<std::pair<const char *, Predicate>> rows{
        {"layerOptionsShown:", &V::shouldShowLayerArrangement},
        {"alignOptionsShown:", &V::shouldShowAlignArrangement},
        {"lockObjects:", &V::lockShown},
        {"unLockObjects:", &V::unLockShown},
        {"scrollLockObjects:", &V::scrollShown},
        {"unScrollLockObjects:", &V::unScrollShown},
        {"groupObjects:", &V::groupShown},
        {"unGroupObjects:", &V::ungroupShown},
        {"centerGroup:", &V::centerGroupShown},
        {"centerWithinGroup:", &V::centerGroupShown},
        {"grabCopyStyle:", &V::grabCopyStyleShown},
        {"applyPasteStyle:", &V::applyPasteStyleShown},
        {"applyLinkPopOver:", &V::linkShown},
        {"applyTooltip:", &V::tooltipShown},
        {"applyLayerIndex:", &V::manualLayerIndexShown},
        {"removeManualLayerIndex:", &V::removeManualLayerIndexShown},
        {"positionSettingActions:", &V::positionSettingsShown},
        {"cut:", &V::abilityToCopyShown},
        {"copy:", &V::abilityToCopyShown},
        {"duplicate:", &V::duplicateShown},
        {"launchReplaceImage:", &V::cropShown},
        {"addGalleryImage:", &V::galleryControlShown},
        {"configureGalleryGrid:", &V::galleryControlShown},
        {"galleryEditMenu:", &V::galleryControlShown},
        {"deleteGalleryImage:", &V::galleryImageEditControlShown},
        {"replaceGalleryImage:", &V::galleryImageEditControlShown},
        {"addGalleryImageToTable:", &V::tableAddImageControlShown},
        {"deleteTableImage:", &V::tableDeleteImageShown},
        {"configureTableGrid:", &V::tableControlShown},
        {"deleteTableColumn:", &V::tableControlShown},
        {"insertTableColumn:", &V::tableControlShown},
        {"deleteTableRow:", &V::tableControlShown},
        {"insertTableRow:", &V::tableControlShown},
        {"moveTableRowDown:", &V::tableControlShown},
        {"moveTableRowUp:", &V::tableControlShown},
        {"moveTableRowLeft:", &V::tableControlShown},
        {"moveTableRowRight:", &V::tableControlShown},
        {"transformTable:", &V::tableControlShown},
        {"refreshTableOfContents:", &V::shouldDisplayOfTableContents},
        {"multiplyNewShapes:", &V::addBranchShown},
    };
    return rows;
}

// Actions validated by the show rule of another subsystem's predicate.
const QList<std::pair<const char *, const char *>> &externalActions()
{
    // The second string is the name under which setPredicate must register the answer. Until that
    // happens externalPredicate gives false, and validate reports the action as hidden and
    // disabled.
    static const QList<std::pair<const char *, const char *>> rows{
        {"markAsReplyTo:", "showMarkAsReplyTo"},
        {"makeFormMandatory:", "showMandatory"},
        {"makeFormOptional:", "showOptional"},
        {"addNewMultipleChoiceOption:", "enableNewMultipleChoiceOption"},
        {"addNewCheckboxChoiceOption:", "enableNewCheckboxChoiceOption"},
        {"autoAdjustSnippetSize:", "showAutoAdjustSnippetSize"},
        {"showCodeEditor:", "codeEditorShown"},
        {"savedTextOptions:", "savedTextShown"},
        {"applyHTMLSnippetFormattingOption:", "applyHTMLSnippetFormattingShown"},
        {"removeHTMLSnippetFormattingOption:", "removeHTMLSnippetFormattingShown"},
        {"drawStartArrow:", "showDrawStartArrow"},
        {"drawEndArrow:", "showDrawEndArrow"},
        {"hideStartArrow:", "showHideStartArrow"},
        {"hideEndArrow:", "showHideEndArrow"},
        {"showArrowOptions:", "arrowOptionsShown"},
        {"createZoomBubble:", "shouldShowCreateZoomBubble"},
        {"configureSectionWindowController:", "showSectionEditorFlag"},
        {"moveImageUp:", "moveImageUpShown"},
        {"moveImageDown:", "moveImageDownShown"},
        {"moveImageLeft:", "moveImageLeftShown"},
        {"moveImageRight:", "moveImageRightShown"},
    };
    return rows;
}

// Hidden and disabled under an edition flag, else `otherwise`.
MenuRule unlessFlag(bool EditionSettings::*flag, MenuRule otherwise)
{
    // With the flag set, the wrapped rule does not run at all, so it stores no target and reports
    // no separator or title. The flag is captured as a pointer to member and read at validation
    // time.
    return [flag, otherwise](ContextMenuValidation &v) {
        return menuEdition().*flag ? hiddenAndDisabled() : otherwise(v);
    };
}

// Without the flag the item stays visible and is merely greyed out below two selected graphics:
// one selected gives hidden false and enabled false, two give enabled true.
MenuRule hiddenByFlagElseTwoSelected(bool EditionSettings::*flag)
{
    return [flag](ContextMenuValidation &v) {
        if (menuEdition().*flag)
            return hiddenAndDisabled();
        MenuItemState s;
        s.hidden = false;
        s.enabled = v.editor().selectionIndexes().size() >= 2;
        return s;
    };
}

// The commands an edition's flag leaves out.
const QHash<QString, bool EditionSettings::*> &editionFlags()
{
    using E = EditionSettings;
    // Read by hiddenByEdition, not by validate. The same flags are tested again in the rules or
    // predicates of these actions, so a change to a command's flag has to be made in both places.
    // For example, "duplicate:" is listed here while duplicateShown tests hideDuplicateCommand
    // itself.
    static const QHash<QString, bool E::*> flags{
        {QStringLiteral("duplicate:"), &E::hideDuplicateCommand},
        {QStringLiteral("groupObjects:"), &E::hideGroupCommands},
        {QStringLiteral("unGroupObjects:"), &E::hideGroupCommands},
        {QStringLiteral("lockObjects:"), &E::hideLockCommands},
        {QStringLiteral("unLockObjects:"), &E::hideLockCommands},
        {QStringLiteral("scrollLockObjects:"), &E::hidePositionAndScrollCommands},
        {QStringLiteral("positionSettingActions:"), &E::hidePositionAndScrollCommands},
        {QStringLiteral("bringToFront:"), &E::hideArrangeCommands},
        {QStringLiteral("sendToBack:"), &E::hideArrangeCommands},
        {QStringLiteral("layerOptionsShown:"), &E::hideArrangeCommands},
        {QStringLiteral("alignLeftEdges:"), &E::hideAlignLeftEdges},
        {QStringLiteral("alignRightEdges:"), &E::hideAlignRightEdges},
        {QStringLiteral("alignHorizontalCenters:"), &E::hideAlignHorizontalCenters},
        {QStringLiteral("alignVerticalCenters:"), &E::hideAlignVerticalCenters},
        {QStringLiteral("alignHorizontalSpacing:"), &E::hideAlignHorizontalSpacing},
        {QStringLiteral("makeSameSize:"), &E::hideMakeSameSize},
        {QStringLiteral("makeSameWidth:"), &E::hideMakeSameWidth},
        {QStringLiteral("centerGroup:"), &E::hideCenterGroupCommand},
        {QStringLiteral("centerWithinGroup:"), &E::hideCenterGroupCommand},
        {QStringLiteral("showClickToEnlargeOptions:"), &E::hideClickToEnlargeCommand},
        {QStringLiteral("launchCropImagePanel:"), &E::hideCropImageCommand},
        {QStringLiteral("setClickToEnlarge:"), &E::hideCropImageCommand},
        {QStringLiteral("linkSlide:"), &E::hideLinkSlideCommand},
        {QStringLiteral("automateSlideShow:"), &E::hideAutoSlideshowCommand},
        {QStringLiteral("configureGalleryImageCaption:"), &E::hideGalleryCaptionCommand},
        {QStringLiteral("applyLinkPopOver:"), &E::hideLinkCommand},
        {QStringLiteral("applyTooltip:"), &E::hideTooltipCommand},
    };
    return flags;
}

// Maps an action name to the function that computes its state. The lambdas capture no editor and
// no validation object; validate passes itself in on each call, so one static table serves any
// number of instances. A later insert under the same key would replace the earlier one.
const QHash<QString, MenuRule> &ruleTable()
{
    static const QHash<QString, MenuRule> table = [] {
        QHash<QString, MenuRule> t;
        for (const auto &[action, predicate] : showRuleActions()) {
            // The copy is needed because a structured binding cannot be captured by a lambda
            // before C++20.
            const Predicate p = predicate;
            t.insert(QString::fromLatin1(action), [p](ContextMenuValidation &v) { return showRule((v.*p)()); });
        }
        auto count = [](ContextMenuValidation &v) { return int(v.editor().selectionIndexes().size()); };

        // In responsive mode the item disappears when the last touch lies on a graphic or the
        // edition is a template viewer. Otherwise it is simply enabled, whatever was touched.
        t.insert(QStringLiteral("paste:"), [](ContextMenuValidation &v) {
            return menuEdition().responsiveMode ? showRule(v.shouldPasteBeShown()) : enabledOnly(true);
        });
        // One graphic that can take its natural size is enough. An empty selection disables the
        // item, because any_of over nothing is false.
        t.insert(QStringLiteral("makeNaturalSize:"), [](ContextMenuValidation &v) {
            const SKTGraphicList selected = v.editor().selectedGraphics();
            return enabledOnly(std::any_of(selected.begin(), selected.end(),
                                           [](const SKTGraphicPtr &g) { return g->canMakeNaturalSize(); }));
        });
        t.insert(QStringLiteral("delete:"), [count](ContextMenuValidation &v) {
            MenuItemState s;
            s.hidden = count(v) == 0;
            s.enabled = count(v) > 0;
            return s;
        });
        // Visibility follows the selection alone, while enabling also needs a grid that can align.
        // With one graphic selected and no grid, the item is therefore shown but greyed out.
        t.insert(QStringLiteral("alignWithGrid:"), [count](ContextMenuValidation &v) {
            MenuItemState s;
            s.hidden = count(v) == 0;
            SKTGrid *grid = v.editor().grid();
            s.enabled = count(v) > 0 && grid && grid->canAlign();
            return s;
        });
        // Cannot be written with unlessFlag, which would disable the item together with hiding it.
        // With hideArrangeCommands set and one graphic selected, this gives hidden true and
        // enabled true.
        const MenuRule frontBack = [count](ContextMenuValidation &v) {
            MenuItemState s;
            s.hidden = count(v) == 0 || menuEdition().hideArrangeCommands;
            // Enabled while hidden, so the key equivalent still works.
            s.enabled = count(v) > 0;
            return s;
        };
        t.insert(QStringLiteral("bringToFront:"), frontBack);
        t.insert(QStringLiteral("sendToBack:"), frontBack);
        // These commands have an edition flag of their own. The remaining align and size commands,
        // inserted after them, have none and set only the enabled state.
        const std::pair<const char *, bool EditionSettings::*> hideFlags[] = {
            {"alignLeftEdges:", &EditionSettings::hideAlignLeftEdges},
            {"alignRightEdges:", &EditionSettings::hideAlignRightEdges},
            {"alignHorizontalCenters:", &EditionSettings::hideAlignHorizontalCenters},
            {"alignVerticalCenters:", &EditionSettings::hideAlignVerticalCenters},
            {"alignHorizontalSpacing:", &EditionSettings::hideAlignHorizontalSpacing},
            {"makeSameSize:", &EditionSettings::hideMakeSameSize},
            {"makeSameWidth:", &EditionSettings::hideMakeSameWidth},
        };
        for (const auto &[action, flag] : hideFlags)
            t.insert(QString::fromLatin1(action), hiddenByFlagElseTwoSelected(flag));
        for (const char *action : {"alignTopEdges:", "alignBottomEdges:", "makeSameHeight:", "alignVerticalSpacing:"})
            t.insert(QString::fromLatin1(action), [count](ContextMenuValidation &v) { return enabledOnly(count(v) >= 2); });
        // The one-step layer commands need exactly one graphic, unlike bringToFront: and
        // sendToBack:, which accept any non-empty selection.
        for (const char *action : {"sendBackward:", "bringForward:"})
            t.insert(QString::fromLatin1(action), [count](ContextMenuValidation &v) { return enabledOnly(count(v) == 1); });
        t.insert(QStringLiteral("showClickToEnlargeOptions:"),
                 unlessFlag(&EditionSettings::hideClickToEnlargeCommand, [](ContextMenuValidation &v) {
                     MenuItemState s = showRule(v.enlargeShown());
                     // The separator follows the item, so no stray line stays behind when the item
                     // is hidden. showRule has filled hidden, so there is a value to read here.
                     s.fourthSeparatorHidden = *s.hidden;
                     return s;
                 }));
        t.insert(QStringLiteral("launchCropImagePanel:"),
                 unlessFlag(&EditionSettings::hideCropImageCommand, [](ContextMenuValidation &v) {
                     MenuItemState s = showRule(v.cropShown());
                     s.fourthSeparatorHidden = *s.hidden;
                     return s;
                 }));
        // Tied to the crop flag here and in editionFlags. cropShown must run before
        // isItAlreadyEnlarged, because it stores the selected image whose enlarge state then picks
        // the title.
        t.insert(QStringLiteral("setClickToEnlarge:"),
                 unlessFlag(&EditionSettings::hideCropImageCommand, [](ContextMenuValidation &v) {
                     MenuItemState s = showRule(v.cropShown());
                     s.fourthSeparatorHidden = *s.hidden;
                     s.title = v.isItAlreadyEnlarged() ? canvasString("Remove Click to Enlarge")
                                                       : canvasString("Click to Enlarge");
                     return s;
                 }));
        // The submenu choices take any number of images through enlargeShown, whereas
        // setClickToEnlarge: above needs a single one through cropShown.
        for (const char *action : {"setClickToEnlargeLight:", "setClickToEnlargeDark:", "setClickToEnlargeClear:",
                                   "disableClickToEnlarge:"})
            t.insert(QString::fromLatin1(action), unlessFlag(&EditionSettings::hideClickToEnlargeCommand,
                                                             [](ContextMenuValidation &v) {
                                                                 return showRule(v.enlargeShown());
                                                             }));
        t.insert(QStringLiteral("showSlidesWindow:"), [](ContextMenuValidation &v) {
            return showRule(v.slideShowOptionsShown());
        });
        // Shared by deleting and replacing, which both need an existing slide. linkSlide: uses the
        // same predicate but leaves the separator alone.
        const MenuRule slideEditing = [](ContextMenuValidation &v) {
            MenuItemState s = showRule(v.slideShowImageEditingOptionsShown());
            s.firstSeparatorHidden = *s.hidden;
            return s;
        };
        t.insert(QStringLiteral("deleteSlide:"), slideEditing);
        t.insert(QStringLiteral("replaceSlide:"), slideEditing);
        t.insert(QStringLiteral("linkSlide:"), unlessFlag(&EditionSettings::hideLinkSlideCommand, [](ContextMenuValidation &v) {
                     return showRule(v.slideShowImageEditingOptionsShown());
                 }));
        t.insert(QStringLiteral("automateSlideShow:"),
                 unlessFlag(&EditionSettings::hideAutoSlideshowCommand, [](ContextMenuValidation &v) {
                     MenuItemState s = showRule(v.slideShowImageEditingOptionsShown());
                     // Has to follow slideShowImageEditingOptionsShown, which stores the slideshow
                     // read here. When that predicate fails, the slot keeps its earlier value, so
                     // the title may describe another slideshow, but the item is then hidden.
                     const auto show = SKTCanvasTargets::live(v.targets().selectedSlideshow, v.editor().graphics());
                     s.title = show && show->slideShowAutomaticFlag() == 1 ? canvasString("Disable Auto Scrolling")
                                                                          : canvasString("Set Auto Scrolling");
                     return s;
                 }));
        // Needs just a selected slideshow, even one without images, so that a first image can be
        // added to it.
        t.insert(QStringLiteral("addSlideshowImage:"), [](ContextMenuValidation &v) {
            MenuItemState s = showRule(v.slideShowOptionsShown());
            s.firstSeparatorHidden = *s.hidden;
            return s;
        });
        t.insert(QStringLiteral("configureGalleryImageCaption:"), [](ContextMenuValidation &v) {
            return showRule(v.galleryImageEditControlShown() && !menuEdition().hideGalleryCaptionCommand);
        });
        // The text must also be scroll-locked: unScrollShown requires a selected graphic with
        // scrollFlag 1, and matchScreenWidthShown has already narrowed the selection to one text.
        t.insert(QStringLiteral("matchScreenWidth:"), [](ContextMenuValidation &v) {
            return showRule(v.matchScreenWidthShown() && v.unScrollShown());
        });
        t.insert(QStringLiteral("unMatchScreenWidth:"), [](ContextMenuValidation &v) {
            return showRule(v.unMatchScreenWidthShown() && v.unScrollShown());
        });
        // The menu opens for one ordinary table or for exactly two tables. In the first case
        // tableControlShown also stores the table as the target; the two-table test stores
        // nothing.
        t.insert(QStringLiteral("tableEditMenu:"), [](ContextMenuValidation &v) {
            return showRule(v.tableControlShown() || v.tableMultiControlShown());
        });
        // Responsive mode removes the join commands. Elsewhere they are enabled for exactly two
        // selected tables and disabled for other selections, with hidden left at its default.
        for (const char *action : {"joinTablesVertically:", "joinTablesHorizontally:"})
            t.insert(QString::fromLatin1(action), [](ContextMenuValidation &v) {
                return menuEdition().responsiveMode ? hiddenAndDisabled() : enabledOnly(v.tableMultiControlShown());
            });
        t.insert(QStringLiteral("removeTableBackgroundImage"),
                 unlessFlag(&EditionSettings::templateViewerMode,
                            [](ContextMenuValidation &v) { return showRule(v.tableMultiControlShown()); }));
        // Sets nothing but the title; hidden and enabled keep their defaults, so the selection has
        // no influence on this item.
        t.insert(QStringLiteral("showOrHideRulers:"), [](ContextMenuValidation &v) {
            MenuItemState s;
            s.title = ContextMenuValidation::rulerItemTitle(v.rulersShown());
            return s;
        });
        return t;
    }();
    return table;
}

} // namespace

// Gives null when the selection is empty, has several graphics, or holds one of another class, so
// callers need a single null check. It stores nothing, which
// determineIfSectionHasAlreadyBeenSelected depends on.
template <class T>
std::shared_ptr<T> ContextMenuValidation::soleSelected() const
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return selected.size() == 1 ? std::dynamic_pointer_cast<T>(selected.first()) : nullptr;
}

// soleSelected plus a side effect: a match is remembered in the given slot for later predicates
// and commands. Without a match the slot keeps its old value, so a filled slot does not prove that
// its graphic is still selected. The method is const although the shared targets change through
// the reference.
template <class T>
std::shared_ptr<T> ContextMenuValidation::targetSole(std::weak_ptr<T> &slot) const
{
    auto g = soleSelected<T>();
    if (g)
        slot = g;
    return g;
}

ContextMenuValidation::ContextMenuValidation(SKTCanvasEditor &editor) : m_editor(editor) {}

SKTCanvasTargets &ContextMenuValidation::targets() const
{
    return m_editor.targets();
}

// May change the editor's targets, since the rules call the storing predicates, so it is more than
// a query. Names are matched exactly, trailing colon included. An action in neither table gets a
// default MenuItemState.
MenuItemState ContextMenuValidation::validate(const QString &action)
{
    const auto &table = ruleTable();
    const auto it = table.constFind(action);
    if (it != table.constEnd())
        return (*it)(*this);
    for (const auto &[name, predicate] : externalActions())
        if (action == QLatin1String(name))
            return showRule(externalPredicate(QString::fromLatin1(predicate)));
    return {};
}

QString ContextMenuValidation::rulerItemTitle(bool rulersShown)
{
    return rulersShown ? canvasString("Hide Ruler") : canvasString("Show Ruler");
}

// For an action that is not listed, value returns a null member pointer. It must be tested before
// it is applied, and the action then counts as not hidden.
bool ContextMenuValidation::hiddenByEdition(const QString &action)
{
    const auto flag = editionFlags().value(action);
    return flag && menuEdition().*flag;
}

// Excludes the two commands whose rule keeps them enabled while hidden. Under hideArrangeCommands,
// "layerOptionsShown:" is left out but "bringToFront:" is not, although hiddenByEdition is true
// for both.
bool ContextMenuValidation::leftOutByEdition(const QString &action)
{
    return hiddenByEdition(action) && action != QLatin1String("bringToFront:") && action != QLatin1String("sendToBack:");
}

QStringList ContextMenuValidation::knownActions()
{
    QStringList out = ruleTable().keys();
    for (const auto &[name, predicate] : externalActions())
        out << QString::fromLatin1(name);
    // QHash returns its keys in no particular order, so sorting is what makes the list repeatable.
    out.sort();
    return out;
}

// Registers the answer for a name from externalActions, replacing an earlier one. An empty
// function removes the entry instead of being stored, which lets externalPredicate call what it
// finds without testing it.
void ContextMenuValidation::setPredicate(const QString &name, std::function<bool()> predicate)
{
    if (predicate)
        m_external.insert(name, std::move(predicate));
    else
        m_external.remove(name);
}

bool ContextMenuValidation::externalPredicate(const QString &name) const
{
    const auto it = m_external.constFind(name);
    return it != m_external.constEnd() && (*it)();
}

// False when no visibility callback has been set, in which case the ruler item reads "Show Ruler".
bool ContextMenuValidation::rulersShown() const
{
    return m_rulersVisible && m_rulersVisible();
}

// --- Predicates ---

bool ContextMenuValidation::shouldPasteBeShown()
{
    return !menuEdition().templateViewerMode && !m_editor.isThereGraphicAtPoint(m_editor.lastTouchPoint());
}

bool ContextMenuValidation::shouldShowLayerArrangement()
{
    // The emptiness test is needed because none_of is true for an empty list.
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return !menuEdition().hideArrangeCommands && !selected.isEmpty()
        && std::none_of(selected.begin(), selected.end(), isA<SKTSlideshow>);
}

bool ContextMenuValidation::shouldShowAlignArrangement()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    if (selected.isEmpty())
        return false;
    // The first slideshow or table in selection order decides, and graphics after it are not
    // examined. A text followed by a table of type "section" gives false; with an ordinary table
    // instead it gives true. If neither kind is met, the loop ends and alignment is offered.
    for (const SKTGraphicPtr &g : selected) {
        if (isA<SKTSlideshow>(g))
            return false;
        if (auto *table = dynamic_cast<SKTTable *>(g.get()))
            return table->gridType() != QLatin1String("section");
    }
    return true;
}

// Reads the stored table instead of the selection, so the answer depends on a table predicate such
// as tableControlShown having stored it earlier.
bool ContextMenuValidation::shouldDisplayOfTableContents()
{
    const auto table = SKTCanvasTargets::live(targets().selectedTable, m_editor.graphics());
    return table && table->gridType() == QLatin1String("TableOfContents");
}

// Works on the grid stored earlier, for instance by galleryControlShown, and asks which of its
// images lies under the last touch. A touch on the grid but beside its images gives false.
bool ContextMenuValidation::galleryImageEditControlShown()
{
    if (m_editor.selectionIndexes().isEmpty())
        return false;
    const auto grid = SKTCanvasTargets::live(targets().selectedGalleryGrid, m_editor.graphics());
    if (!grid)
        return false;
    const QPointF p = m_editor.lastTouchPoint();
    // Truncation goes towards zero, so 12.9 becomes 12 and -0.5 becomes 0.
    return grid->grabImageSelected(int(std::trunc(p.x())), int(std::trunc(p.y()))) != nullptr;
}

bool ContextMenuValidation::galleryControlShown()
{
    return targetSole(targets().selectedGalleryGrid) != nullptr;
}

// Uses the stored table and does not set it. A table with a gallery number other than SKTNone is
// refused, as is a touch that hits no cell or a cell without an image.
bool ContextMenuValidation::tableDeleteImageShown()
{
    const auto table = SKTCanvasTargets::live(targets().selectedTable, m_editor.graphics());
    if (!table || table->galleryNumber() != SKTNone)
        return false;
    const myTextViewPtr cell = m_editor.cellUnderLastTouch(*table);
    return cell && table->grabSelectedImageAtSpot(cell->rowSpot(), cell->columnSpot()) != nullptr;
}

// Outside responsive mode one selected table is enough. In responsive mode the grid type decides
// which cells may take an image: in "collapsible_image_panel" any cell of row 0 qualifies, while
// in "navbar_fixed" row 0, column 1 is refused and only row 0, column 0 passes. Types not named
// here get false.
bool ContextMenuValidation::tableAddImageControlShown()
{
    if (!menuEdition().tablesHoldImages)
        return false;
    // Comes after the edition test, so with tablesHoldImages off this predicate stores no table.
    const auto table = targetSole(targets().selectedTable);
    if (!table)
        return false;
    if (!menuEdition().responsiveMode)
        return true;
    const QString type = table->gridType();
    // An empty grid type counts as an ordinary table, where any cell may take an image, so the
    // touched cell is not looked up.
    if (type == QLatin1String("table") || type.isEmpty())
        return true;
    const myTextViewPtr cell = m_editor.cellUnderLastTouch(*table);
    if (!cell)
        return false;
    if (type == QLatin1String("collapsible_image_panel") || type == QLatin1String("photo_hover_caption"))
        return cell->rowSpot() == 0;
    if (type == QLatin1String("navbar_fixed"))
        return cell->rowSpot() == 0 && cell->columnSpot() == 0;
    if (type == QLatin1String("dropdownmenu"))
        return table->dropdownMenuShowBrandFlag() == 1 && cell->rowSpot() == 0 && cell->columnSpot() == 0;
    return false;
}

bool ContextMenuValidation::tableMultiControlShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return selected.size() == 2 && isA<SKTTable>(selected.at(0)) && isA<SKTTable>(selected.at(1));
}

// Stores the sole selected table before looking at its type, so the target is updated even when
// the answer is false for a listed type such as "navbar".
bool ContextMenuValidation::tableControlShown()
{
    const auto table = targetSole(targets().selectedTable);
    return table && !nonTableGridTypes().contains(table->gridType());
}

bool ContextMenuValidation::allowCellCheckmark()
{
    const auto table = targetSole(targets().selectedTable);
    return table && table->gridType() != QLatin1String("section") && table->gridType() != QLatin1String("dropdownmenu");
}

// True when the sole selected section is also the table already stored as the target. It must use
// soleSelected: targetSole would store the table first and make the comparison succeed every time.
// For the same reason it has to run before a predicate that stores the newly selected table.
bool ContextMenuValidation::determineIfSectionHasAlreadyBeenSelected()
{
    const auto table = soleSelected<SKTTable>();
    return table && targets().selectedTable.lock() == table && table->gridType() == QLatin1String("section");
}

bool ContextMenuValidation::enlargeShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    // all_of is true for an empty list, so the emptiness test keeps the commands hidden when
    // nothing is selected.
    return !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), isA<SKTImage>);
}

// Besides answering, stores the single selected image, which isItAlreadyEnlarged reads afterwards.
bool ContextMenuValidation::cropShown()
{
    return targetSole(targets().selectedImage) != nullptr;
}

// A single slideshow, gallery grid or text with a form type in the selection blocks copying for
// the whole of it. Ten plain texts and one form field give false.
bool ContextMenuValidation::abilityToCopyShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return !selected.isEmpty() && std::none_of(selected.begin(), selected.end(), [](const SKTGraphicPtr &g) {
        return isA<SKTSlideshow>(g) || isA<SKTGalleryGrid>(g) || (isA<SKTText>(g) && !g->formType().isEmpty());
    });
}

bool ContextMenuValidation::duplicateShown()
{
    return !menuEdition().hideDuplicateCommand && abilityToCopyShown();
}

bool ContextMenuValidation::centerGroupShown()
{
    return !menuEdition().hideCenterGroupCommand && !m_editor.selectionIndexes().isEmpty();
}

// Style can be taken from one graphic at a time, either a text or a table that is not a section.
bool ContextMenuValidation::grabCopyStyleShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    if (selected.size() != 1)
        return false;
    if (isA<SKTText>(selected.first()))
        return true;
    auto *table = dynamic_cast<SKTTable *>(selected.first().get());
    return table && table->gridType() != QLatin1String("section");
}

// The stored style must suit a kind that is selected. With just texts selected and just a table
// style stored the answer is false; adding a table to the selection makes it true.
bool ContextMenuValidation::applyPasteStyleShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    if (selected.isEmpty())
        return false;
    const bool hasTable = std::any_of(selected.begin(), selected.end(), isA<SKTTable>);
    const bool hasText = std::any_of(selected.begin(), selected.end(), isA<SKTText>);
    return (hasTable && targets().styleTable) || (hasText && targets().styleTextbox);
}

// For one selected text exactly one of this and unMatchScreenWidthShown is true, depending on its
// flag. For any other selection both are false.
bool ContextMenuValidation::matchScreenWidthShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return selected.size() == 1 && isA<SKTText>(selected.first()) && !selected.first()->matchScreenFlag();
}

bool ContextMenuValidation::unMatchScreenWidthShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return selected.size() == 1 && isA<SKTText>(selected.first()) && selected.first()->matchScreenFlag();
}

// Zero stands for no manual index, as in manualLayerIndexShown. One graphic with another value is
// enough to offer the removal.
bool ContextMenuValidation::removeManualLayerIndexShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return std::any_of(selected.begin(), selected.end(),
                       [](const SKTGraphicPtr &g) { return g->manualLayerIndex() != 0; });
}

bool ContextMenuValidation::addBranchShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return menuEdition().showAddBranchCommand && !selected.isEmpty()
        && std::all_of(selected.begin(), selected.end(), isA<SKTText>);
}

// Lists the group numbers in the selection once each, in the order they are met, skipping kinds
// that cannot be grouped. Ungrouped graphics contribute SKTNone, so selected numbers 3, 3 and
// SKTNone yield two entries. groupShown and ungroupShown both judge by this list.
QList<int> ContextMenuValidation::distinctGroupNumbers() const
{
    QList<int> numbers;
    for (const SKTGraphicPtr &g : m_editor.selectedGraphics())
        if (SKTCanvasEditor::isGroupableKind(*g) && !numbers.contains(g->groupNumber()))
            numbers.append(g->groupNumber());
    return numbers;
}

bool ContextMenuValidation::groupShown()
{
    if (menuEdition().hideGroupCommands || m_editor.selectionIndexes().size() < 2)
        return false;
    const QList<int> numbers = distinctGroupNumbers();
    // Refuses just the case where the graphics already share one group: numbers 3 and 3 reduce to
    // a single 3 and give false. Two ungrouped graphics, or one in group 3 and one ungrouped, give
    // true.
    return !(numbers.size() == 1 && numbers.first() != SKTNone);
}

bool ContextMenuValidation::ungroupShown()
{
    if (menuEdition().hideGroupCommands || m_editor.selectionIndexes().isEmpty())
        return false;
    const QList<int> numbers = distinctGroupNumbers();
    // The counterpart of the test in groupShown: a list holding SKTNone alone leaves nothing to
    // ungroup. For a mix of 3 and SKTNone both commands are offered.
    return !(numbers.size() == 1 && numbers.first() == SKTNone);
}

bool ContextMenuValidation::positionSettingsShown()
{
    return !menuEdition().hidePositionAndScrollCommands && !m_editor.selectionIndexes().isEmpty();
}

// One unlocked graphic is enough, so a selection with both locked and unlocked graphics offers
// this command and unLockShown's together. Graphics of kinds that cannot be grouped are ignored.
bool ContextMenuValidation::lockShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return !menuEdition().hideLockCommands && std::any_of(selected.begin(), selected.end(), [](const SKTGraphicPtr &g) {
        return SKTCanvasEditor::isGroupableKind(*g) && g->moveLock() == 0;
    });
}

bool ContextMenuValidation::unLockShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return !menuEdition().hideLockCommands && std::any_of(selected.begin(), selected.end(), [](const SKTGraphicPtr &g) {
        return SKTCanvasEditor::isGroupableKind(*g) && g->moveLock() == 1;
    });
}

bool ContextMenuValidation::scrollShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    // Looks for a lockable graphic with scrollFlag 0, where unScrollShown looks for 1, so a mixed
    // selection can offer both commands.
    return !menuEdition().hidePositionAndScrollCommands
        && std::any_of(selected.begin(), selected.end(), [](const SKTGraphicPtr &g) {
               return SKTCanvasEditor::isScrollLockableKind(*g) && g->scrollFlag() == 0;
           });
}

bool ContextMenuValidation::unScrollShown()
{
    // Not hidden by the position-and-scroll flag: screen-width matching depends on it.
    const SKTGraphicList selected = m_editor.selectedGraphics();
    return std::any_of(selected.begin(), selected.end(), [](const SKTGraphicPtr &g) {
        return SKTCanvasEditor::isScrollLockableKind(*g) && g->scrollFlag() == 1;
    });
}

// Stores the slideshow only after finding that it has images, so an empty one does not replace the
// earlier target here. slideShowOptionsShown, in contrast, stores an empty one too.
bool ContextMenuValidation::slideShowImageEditingOptionsShown()
{
    const auto show = soleSelected<SKTSlideshow>();
    if (!show || show->imageArray().isEmpty())
        return false;
    targets().selectedSlideshow = show;
    return true;
}

bool ContextMenuValidation::slideShowOptionsShown()
{
    return targetSole(targets().selectedSlideshow) != nullptr;
}

// Reads the image stored by cropShown and not the selection, so cropShown has to be called first.
// Without a stored image the answer is false.
bool ContextMenuValidation::isItAlreadyEnlarged()
{
    const auto image = SKTCanvasTargets::live(targets().selectedImage, m_editor.graphics());
    return image && image->imageEnlargeFlag() == 1;
}

// Also copies the current link values of the selected graphic into the shared targets. What is
// offered depends on the kind: a text of type "Text", in responsive mode also an "HTMLSnippet"
// with its format flag set, an image, or a table that is not a section.
bool ContextMenuValidation::linkShown()
{
    const SKTGraphicList selected = m_editor.selectedGraphics();
    if (menuEdition().hideLinkCommand || selected.size() != 1)
        return false;
    SKTCanvasTargets &t = targets();
    const SKTGraphicPtr &g = selected.first();
    if (isA<SKTText>(g)) {
        const QString type = g->textType();
        const bool offered = type == QLatin1String("Text")
            || (menuEdition().responsiveMode && type == QLatin1String("HTMLSnippet") && g->snippetFormatFlag());
        // Leaves before the targets are written, so a text that is not offered does not change the
        // existing link values.
        if (!offered)
            return false;
        t.existingHyperLink = g->link();
        t.existingOnClickHideString = g->onClickHideString();
        t.existingOnClickShowString = g->onClickShowString();
        return true;
    }
    if (isA<SKTImage>(g)) {
        t.existingHyperLink = g->link();
        return true;
    }
    if (auto *table = dynamic_cast<SKTTable *>(g.get())) {
        const myTextViewPtr cell = m_editor.cellUnderLastTouch(*table);
        // For a table the link belongs to the cell under the last touch. When no cell is there,
        // the values are emptied so that those of an earlier cell do not linger. They are written
        // before the grid type is checked, so a section fills them too.
        t.existingHyperLink = cell ? cell->link() : QString();
        t.existingOnClickShowString = cell ? cell->onClickShowString() : QString();
        t.existingOnClickHideString = cell ? cell->onClickHideString() : QString();
        return table->gridType() != QLatin1String("section");
    }
    return false;
}

bool ContextMenuValidation::tooltipShown()
{
    if (menuEdition().hideTooltipCommand)
        return false;
    SKTCanvasTargets &t = targets();
    // Cleared before the selection is checked, so the text of a previously selected image does not
    // remain when the answer is false.
    t.existingTooltip = QStringLiteral("");
    const SKTGraphicList selected = m_editor.selectedGraphics();
    if (selected.size() != 1 || !isA<SKTImage>(selected.first()))
        return false;
    t.existingTooltip = selected.first()->altText();
    return true;
}

// Offered for any non-empty selection and prepares existingZIndex along the way. With several
// graphics the first one supplies the value: an index of 5 gives "5", while 0 leaves the string
// empty.
bool ContextMenuValidation::manualLayerIndexShown()
{
    SKTCanvasTargets &t = targets();
    t.existingZIndex = QStringLiteral("");
    const SKTGraphicList selected = m_editor.selectedGraphics();
    if (selected.isEmpty())
        return false;
    if (const int index = selected.first()->manualLayerIndex())
        t.existingZIndex = QString::number(index);
    return true;
}
