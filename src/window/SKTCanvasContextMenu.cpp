/*
 * Builds the canvas context menu from a table and keeps its items in step with the selection. The
 * action string ties everything together: it is the item's object name, the key of its command in
 * m_commands and the question put to m_validation. The constructor installs the commands of the
 * editor and the popovers; useScrollView, useInserter and setCommand add others later. Validation
 * runs when a menu opens or the selection changes, and hides what has no command. A click goes
 * through perform, which validates again, passes the targets to the inserter, runs the command and
 * emits commandPerformed.
 */
#include "window/SKTCanvasContextMenu.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTCanvasTargets.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"
#include "window/choosers/SKTCanvasPopovers.h"

#include <QAction>
#include <QMenu>

namespace {

// Begin opens a submenu and End returns to the top menu. First and Fourth are separators that
// validation can show or hide, unlike a plain Separator.
enum class ContextRow { Item, Begin, End, Separator, First, Fourth };

// Item and Begin rows need both strings; the other kinds leave them null, and build() does not
// read them there.
struct MenuRow
{
    ContextRow kind;
    const char *action;
    const char *title;
};

// The layout of the menu. Submenu headers carry the action that validates them.
const MenuRow kContextRows[] = {
    {ContextRow::Item, "cut:", "Cut"},
    {ContextRow::Item, "copy:", "Copy"},
    {ContextRow::Item, "paste:", "Paste"},
    {ContextRow::Item, "duplicate:", "Duplicate"},
    {ContextRow::Item, "delete:", "Delete"},
    {ContextRow::Separator, nullptr, nullptr},
    {ContextRow::Item, "grabCopyStyle:", "Copy Style"},
    {ContextRow::Item, "applyPasteStyle:", "Paste Style"},
    {ContextRow::Item, "applyLinkPopOver:", "Link..."},
    {ContextRow::Item, "applyTooltip:", "Tooltip..."},
    {ContextRow::Begin, "layerOptionsShown:", "Layer Options"},
    {ContextRow::Item, "bringToFront:", "Bring to Front"},
    {ContextRow::Item, "sendToBack:", "Send to Back"},
    {ContextRow::Item, "bringForward:", "Bring Forward"},
    {ContextRow::Item, "sendBackward:", "Send Backward"},
    {ContextRow::Item, "applyLayerIndex:", "Set Layer Index..."},
    {ContextRow::Item, "removeManualLayerIndex:", "Remove Layer Index"},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::Begin, "alignOptionsShown:", "Align Options"},
    {ContextRow::Item, "alignLeftEdges:", "Align Left Edges"},
    {ContextRow::Item, "alignRightEdges:", "Align Right Edges"},
    {ContextRow::Item, "alignTopEdges:", "Align Top Edges"},
    {ContextRow::Item, "alignBottomEdges:", "Align Bottom Edges"},
    {ContextRow::Item, "alignHorizontalCenters:", "Align Horizontal Centers"},
    {ContextRow::Item, "alignVerticalCenters:", "Align Vertical Centers"},
    {ContextRow::Item, "alignHorizontalSpacing:", "Distribute Horizontally"},
    {ContextRow::Item, "alignVerticalSpacing:", "Distribute Vertically"},
    {ContextRow::Item, "alignWithGrid:", "Align with Grid"},
    {ContextRow::Item, "makeSameWidth:", "Make Same Width"},
    {ContextRow::Item, "makeSameHeight:", "Make Same Height"},
    {ContextRow::Item, "makeSameSize:", "Make Same Size"},
    {ContextRow::Item, "makeNaturalSize:", "Make Natural Size"},
    {ContextRow::Item, "centerGroup:", "Center Group"},
    {ContextRow::Item, "centerWithinGroup:", "Center within Group"},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::Item, "groupObjects:", "Group"},
    {ContextRow::Item, "unGroupObjects:", "Ungroup"},
    {ContextRow::Item, "lockObjects:", "Lock"},
    {ContextRow::Item, "unLockObjects:", "Unlock"},
    {ContextRow::Begin, "positionSettingActions:", "Position Settings"},
    {ContextRow::Item, "scrollLockObjects:", "Fix Position on Scroll"},
    {ContextRow::Item, "unScrollLockObjects:", "Scroll with Page"},
    {ContextRow::Item, "matchScreenWidth:", "Match Screen Width"},
    {ContextRow::Item, "unMatchScreenWidth:", "Unmatch Screen Width"},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::First, nullptr, nullptr},
    {ContextRow::Item, "addSlideshowImage:", "Add Slide..."},
    {ContextRow::Item, "deleteSlide:", "Delete Slide"},
    {ContextRow::Item, "replaceSlide:", "Replace Slide..."},
    {ContextRow::Item, "linkSlide:", "Link Slide..."},
    {ContextRow::Item, "automateSlideShow:", "Set Auto Scrolling"},
    {ContextRow::Item, "showSlidesWindow:", "Slides..."},
    {ContextRow::Fourth, nullptr, nullptr},
    {ContextRow::Begin, "showClickToEnlargeOptions:", "Click to Enlarge Options"},
    {ContextRow::Item, "setClickToEnlarge:", "Click to Enlarge"},
    {ContextRow::Item, "setClickToEnlargeDark:", "Enlarge on Dark Backdrop"},
    {ContextRow::Item, "setClickToEnlargeLight:", "Enlarge on Light Backdrop"},
    {ContextRow::Item, "setClickToEnlargeClear:", "Enlarge on Clear Backdrop"},
    {ContextRow::Item, "disableClickToEnlarge:", "Disable Click to Enlarge"},
    {ContextRow::Item, "launchCropImagePanel:", "Crop Image..."},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::Item, "launchReplaceImage:", "Replace Image..."},
    {ContextRow::Begin, "galleryEditMenu:", "Gallery"},
    {ContextRow::Item, "addGalleryImage:", "Add Images..."},
    {ContextRow::Item, "configureGalleryGrid:", "Configure Gallery..."},
    {ContextRow::Item, "deleteGalleryImage:", "Delete Image"},
    {ContextRow::Item, "replaceGalleryImage:", "Replace Image..."},
    {ContextRow::Item, "configureGalleryImageCaption:", "Image Caption..."},
    {ContextRow::Item, "moveImageUp:", "Move Image Up"},
    {ContextRow::Item, "moveImageDown:", "Move Image Down"},
    {ContextRow::Item, "moveImageLeft:", "Move Image Left"},
    {ContextRow::Item, "moveImageRight:", "Move Image Right"},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::Begin, "tableEditMenu:", "Table"},
    {ContextRow::Item, "configureTableGrid:", "Configure Table..."},
    {ContextRow::Item, "insertTableRow:", "Insert Row"},
    {ContextRow::Item, "deleteTableRow:", "Delete Row"},
    {ContextRow::Item, "insertTableColumn:", "Insert Column"},
    {ContextRow::Item, "deleteTableColumn:", "Delete Column"},
    {ContextRow::Item, "moveTableRowUp:", "Move Row Up"},
    {ContextRow::Item, "moveTableRowDown:", "Move Row Down"},
    {ContextRow::Item, "moveTableRowLeft:", "Move Column Left"},
    {ContextRow::Item, "moveTableRowRight:", "Move Column Right"},
    {ContextRow::Item, "transformTable:", "Transform Table..."},
    {ContextRow::Item, "joinTablesVertically:", "Join Tables Vertically"},
    {ContextRow::Item, "joinTablesHorizontally:", "Join Tables Horizontally"},
    {ContextRow::Item, "removeTableBackgroundImage", "Remove Background Image"},
    {ContextRow::Item, "addGalleryImageToTable:", "Add Image to Cell..."},
    {ContextRow::Item, "deleteTableImage:", "Delete Cell Image"},
    {ContextRow::Item, "refreshTableOfContents:", "Refresh Table of Contents"},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::Item, "configureSectionWindowController:", "Section Settings..."},
    {ContextRow::Item, "markAsReplyTo:", "Use as Reply-To Address"},
    {ContextRow::Item, "makeFormMandatory:", "Make Field Mandatory"},
    {ContextRow::Item, "makeFormOptional:", "Make Field Optional"},
    {ContextRow::Item, "addNewMultipleChoiceOption:", "Add Choice"},
    {ContextRow::Item, "addNewCheckboxChoiceOption:", "Add Checkbox"},
    {ContextRow::Item, "autoAdjustSnippetSize:", "Fit Snippet to Content"},
    {ContextRow::Item, "showCodeEditor:", "Edit Code..."},
    {ContextRow::Begin, "savedTextOptions:", "Saved Text"},
    {ContextRow::Item, "launchSavedTextWindow:", "Saved Text Collection..."},
    {ContextRow::Item, "addToSavedTextWindow:", "Add to Saved Text"},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::Item, "applyHTMLSnippetFormattingOption:", "Apply Snippet Formatting"},
    {ContextRow::Item, "removeHTMLSnippetFormattingOption:", "Remove Snippet Formatting"},
    {ContextRow::Begin, "showArrowOptions:", "Arrows"},
    {ContextRow::Item, "drawStartArrow:", "Draw Start Arrow"},
    {ContextRow::Item, "hideStartArrow:", "Hide Start Arrow"},
    {ContextRow::Item, "drawEndArrow:", "Draw End Arrow"},
    {ContextRow::Item, "hideEndArrow:", "Hide End Arrow"},
    {ContextRow::End, nullptr, nullptr},
    {ContextRow::Item, "createZoomBubble:", "Create Zoom Bubble"},
    {ContextRow::Item, "multiplyNewShapes:", "Add Branches..."},
    {ContextRow::Separator, nullptr, nullptr},
    {ContextRow::Item, "showOrHideRulers:", "Show Ruler"},
};

} // namespace

// The editor must not be null, since the validation takes it by reference. The editor and the
// popovers are captured as plain pointers in the commands, so they must live as long as commands
// can run.
SKTCanvasContextMenu::SKTCanvasContextMenu(SKTCanvasEditor *editor, SKTGraphicView *view, QWidget *parent)
    : QObject(parent), m_editor(editor), m_view(view),
      m_validation(std::make_unique<ContextMenuValidation>(*editor))
{
    m_menu = makeNamed<QMenu>(QStringLiteral("canvasContextMenu"), parent);
    m_popovers = new SKTCanvasPopovers(editor, view, this);
    // Needs m_menu, and must come before the first validation, which walks the items and uses the
    // two separators made here.
    build();

    SKTCanvasEditor *e = editor;
    // Holds the editor commands that take no argument. An action listed here still needs a row in
    // the menu table to be seen, and the two strings must be identical.
    const std::pair<const char *, void (SKTCanvasEditor::*)()> editorCommands[] = {
        {"delete:", &SKTCanvasEditor::deleteSelection},
        {"groupObjects:", &SKTCanvasEditor::groupObjects},
        {"unGroupObjects:", &SKTCanvasEditor::unGroupObjects},
        {"lockObjects:", &SKTCanvasEditor::lockObjects},
        {"unLockObjects:", &SKTCanvasEditor::unLockObjects},
        {"scrollLockObjects:", &SKTCanvasEditor::scrollLockObjects},
        {"unScrollLockObjects:", &SKTCanvasEditor::unScrollLockObjects},
        {"bringToFront:", &SKTCanvasEditor::bringToFront},
        {"sendToBack:", &SKTCanvasEditor::sendToBack},
        {"bringForward:", &SKTCanvasEditor::bringForward},
        {"sendBackward:", &SKTCanvasEditor::sendBackward},
        {"removeManualLayerIndex:", &SKTCanvasEditor::removeManualLayerIndex},
        {"alignLeftEdges:", &SKTCanvasEditor::alignLeftEdges},
        {"alignRightEdges:", &SKTCanvasEditor::alignRightEdges},
        {"alignTopEdges:", &SKTCanvasEditor::alignTopEdges},
        {"alignBottomEdges:", &SKTCanvasEditor::alignBottomEdges},
        {"alignHorizontalCenters:", &SKTCanvasEditor::alignHorizontalCenters},
        {"alignVerticalCenters:", &SKTCanvasEditor::alignVerticalCenters},
        {"alignHorizontalSpacing:", &SKTCanvasEditor::alignHorizontalSpacing},
        {"alignVerticalSpacing:", &SKTCanvasEditor::alignVerticalSpacing},
        {"alignWithGrid:", &SKTCanvasEditor::alignWithGrid},
        {"makeSameWidth:", &SKTCanvasEditor::makeSameWidth},
        {"makeSameHeight:", &SKTCanvasEditor::makeSameHeight},
        {"makeSameSize:", &SKTCanvasEditor::makeSameSize},
        {"makeNaturalSize:", &SKTCanvasEditor::makeNaturalSize},
        {"centerGroup:", &SKTCanvasEditor::centerGroup},
        {"centerWithinGroup:", &SKTCanvasEditor::centerWithinGroup},
        {"grabCopyStyle:", &SKTCanvasEditor::grabCopyStyle},
        {"applyPasteStyle:", &SKTCanvasEditor::applyPasteStyle},
        {"matchScreenWidth:", &SKTCanvasEditor::matchScreenWidth},
        {"unMatchScreenWidth:", &SKTCanvasEditor::unMatchScreenWidth},
        {"setClickToEnlarge:", &SKTCanvasEditor::setClickToEnlarge},
        {"automateSlideShow:", &SKTCanvasEditor::automateSlideShow},
        {"disableClickToEnlarge:", &SKTCanvasEditor::disableClickToEnlarge},
    };
    for (const auto &[action, method] : editorCommands) {
        // A structured binding cannot be captured by a lambda before C++20, so the method pointer
        // is copied into a plain variable first.
        const auto m = method;
        setCommand(QString::fromLatin1(action), [e, m] { (e->*m)(); });
    }
    SKTCanvasPopovers *p = m_popovers;
    setCommand(QStringLiteral("applyLinkPopOver:"), [p] { p->applyLinkPopOver(); });
    setCommand(QStringLiteral("applyTooltip:"), [p] { p->applyTooltip(); });
    setCommand(QStringLiteral("applyLayerIndex:"), [p] { p->applyLayerIndex(); });
    setCommand(QStringLiteral("linkSlide:"), [p] { p->linkSlide(); });
    // The style numbers are 0 for light, 1 for dark and 2 for clear, which is not the order of the
    // menu, where dark comes first.
    setCommand(QStringLiteral("setClickToEnlargeLight:"), [e] { e->setClickToEnlargeStyle(0); });
    setCommand(QStringLiteral("setClickToEnlargeDark:"), [e] { e->setClickToEnlargeStyle(1); });
    setCommand(QStringLiteral("setClickToEnlargeClear:"), [e] { e->setClickToEnlargeStyle(2); });

    // Refreshes the whole menu just before it appears, so changes that emit no selection signal
    // are seen too.
    connect(m_menu, &QMenu::aboutToShow, this, &SKTCanvasContextMenu::validate);
    // Also keeps the items current while the menu is closed. An editor without a selection object
    // is accepted; the opening of a menu is then what triggers validation.
    if (SKTSelection *selection = editor->selection())
        connect(selection, &SKTSelection::selectionChanged, this, &SKTCanvasContextMenu::validate);
    // Runs after the commands are installed. Rows still without one, such as "cut:", are hidden
    // now and remembered, so that a later setCommand can bring them back.
    validate();
}

// Defined here because destroying the unique_ptr needs the complete ContextMenuValidation type.
SKTCanvasContextMenu::~SKTCanvasContextMenu() = default;

void SKTCanvasContextMenu::build()
{
    // Follows the menu that receives the next row. Only one level is tracked, so the table must
    // not nest one Begin inside another: the inner End would already return to the top menu.
    QMenu *current = m_menu;
    for (const MenuRow &row : kContextRows) {
        switch (row.kind) {
        case ContextRow::Begin: {
            QMenu *sub = current->addMenu(localized(row.title));
            // The submenu's header is an action like any other; with this name validateMenu can
            // ask for its state, and item() finds it under the same string.
            sub->menuAction()->setObjectName(QString::fromLatin1(row.action));
            m_items.insert(QString::fromLatin1(row.action), sub->menuAction());
            // The top menu's validation already covers this submenu; this one refreshes it again
            // at the moment it opens.
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { validateMenu(sub); });
            current = sub;
            break;
        }
        case ContextRow::End:
            current = m_menu;
            break;
        case ContextRow::Separator:
            current->addSeparator();
            break;
        case ContextRow::First:
            // Kept in a member because validateMenu uses it without a null check. The table must
            // therefore hold a First row, and likewise a Fourth.
            m_firstSeparator = current->addSeparator();
            m_firstSeparator->setObjectName(QStringLiteral("firstSeparatorItem"));
            break;
        case ContextRow::Fourth:
            m_fourthSeparator = current->addSeparator();
            m_fourthSeparator->setObjectName(QStringLiteral("fourthSeparatorItem"));
            break;
        case ContextRow::Item: {
            const QString action = QString::fromLatin1(row.action);
            QAction *a = current->addAction(localized(row.title));
            a->setObjectName(action);
            // The string is captured, not the command: perform looks the command up at the click,
            // so one installed or replaced later works without a new connection.
            connect(a, &QAction::triggered, this, [this, action] { perform(action); });
            // Action strings must be unique in the table, since a second row with the same one
            // would replace the first in this lookup.
            m_items.insert(action, a);
            break;
        }
        }
    }
}

// Installs or replaces a command; an empty function removes it. The menu itself is not touched, so
// an item appears or disappears at the next validation.
void SKTCanvasContextMenu::setCommand(const QString &action, std::function<void()> perform)
{
    if (perform)
        m_commands.insert(action, std::move(perform));
    else
        m_commands.remove(action);
}

// Returns true when a command was found and run. Without one it returns false before validating
// anything, and no signal is sent.
bool SKTCanvasContextMenu::perform(const QString &action)
{
    const auto it = m_commands.constFind(action);
    if (it == m_commands.constEnd())
        return false;
    // Validation remembers what the command acts on.
    m_validation->validate(action);
    // Comes after the validation, which records the targets, and before the command, which may
    // read them from the inserter.
    shareTargetsWithInserter();
    // A copy, because the command may replace or remove its own entry through setCommand; the
    // function being run must outlive that.
    const std::function<void()> command = *it;
    command();
    // Sent after the command has returned, so receivers see its effects.
    Q_EMIT commandPerformed();
    return true;
}

// Gives null for an action that is not in the table. Submenu headers are found as well as plain
// items.
QAction *SKTCanvasContextMenu::item(const QString &action) const
{
    return m_items.value(action);
}

// Installs both halves of the ruler item: the state that validation reads and the command. Both
// keep the plain pointer, so the scroll view must not be null and must outlive their use.
void SKTCanvasContextMenu::useScrollView(SKTZoomingScrollView *scrollView)
{
    m_validation->setRulersVisible([scrollView] { return scrollView->rulersVisible(); });
    setCommand(QStringLiteral("showOrHideRulers:"), [scrollView] { scrollView->showOrHideRulers(); });
}

// Connects the inserter's arrow and zoom bubble commands. Each command is handed to `run`, which
// decides how to carry it out, so `run` must not be empty. The predicates are called directly. The
// inserter must not be null, and it has to stay alive while these functions can be called.
void SKTCanvasContextMenu::useInserter(ObjectInserter *ins, std::function<void(const std::function<void()> &)> run)
{
    m_inserter = ins;
    // In the arrow rows the first argument of setArrows picks the start arrow (true) or the end
    // arrow (false), and the second draws or hides it: "hideEndArrow:" is therefore (false,
    // false).
    const struct
    {
        const char *action;
        const char *predicate;
        std::function<bool()> shown;
        std::function<void()> perform;
    } rows[] = {
        {"drawStartArrow:", "showDrawStartArrow", [ins] { return ins->showDrawStartArrow(); },
         [ins] { ins->setArrows(true, true); }},
        {"hideStartArrow:", "showHideStartArrow", [ins] { return ins->showHideStartArrow(); },
         [ins] { ins->setArrows(true, false); }},
        {"drawEndArrow:", "showDrawEndArrow", [ins] { return ins->showDrawEndArrow(); },
         [ins] { ins->setArrows(false, true); }},
        {"hideEndArrow:", "showHideEndArrow", [ins] { return ins->showHideEndArrow(); },
         [ins] { ins->setArrows(false, false); }},
        {"showArrowOptions:", "arrowOptionsShown", [ins] { return ins->arrowOptionsShown(); }, {}},
        {"createZoomBubble:", "shouldShowCreateZoomBubble", [ins] { return ins->shouldShowCreateZoomBubble(); },
         [ins] { ins->createZoomBubble(); }},
    };
    for (const auto &row : rows) {
        m_validation->setPredicate(QString::fromLatin1(row.predicate), row.shown);
        // "showArrowOptions:" is a submenu header with a predicate but nothing to run, so it gets
        // no command; validateMenu judges it by its children.
        if (row.perform) {
            // Copied so that the installed command does not refer to the local table, which is
            // gone when this method returns.
            const auto perform = row.perform;
            setCommand(QString::fromLatin1(row.action), [run, perform] { run(perform); });
        }
    }
}

// Order matters: validation updates the targets that are then shared with the inserter.
void SKTCanvasContextMenu::validate()
{
    validateMenu(m_menu);
    shareTargetsWithInserter();
}

void SKTCanvasContextMenu::shareTargetsWithInserter()
{
    // Until useInserter has been called there is nobody to tell.
    if (!m_inserter)
        return;
    const SKTCanvasTargets &t = m_editor->targets();
    const SKTGraphicList &graphics = m_editor->graphics();
    // Each kind of target is checked against the current graphics before it is handed over. A kind
    // for which live() gives nothing makes no call, so this method never passes an empty target.
    if (auto table = SKTCanvasTargets::live(t.selectedTable, graphics))
        m_inserter->assignNewSelectedTable(table);
    if (auto grid = SKTCanvasTargets::live(t.selectedGalleryGrid, graphics))
        m_inserter->setSelectedGalleryGrid(grid);
    if (auto show = SKTCanvasTargets::live(t.selectedSlideshow, graphics))
        m_inserter->setSelectedSlideshow(show);
    if (auto image = SKTCanvasTargets::live(t.selectedImage, graphics))
        m_inserter->setSelectedImage(image);
}

// Applies validation to one menu and then to its submenus. Visibility depends on two things:
// whether a command exists, and what the validation says about hiding.
void SKTCanvasContextMenu::validateMenu(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        // Separators have no command and would be hidden as lacking one. The two movable ones are
        // set further down, from the answers of the items.
        if (a->isSeparator())
            continue;
        const QString action = a->objectName();
        const MenuItemState state = m_validation->validate(action);
        bool installed = m_commands.contains(action);
        if (QMenu *sub = a->menu()) {
            // A header runs nothing itself, so it counts as installed when at least one direct
            // child has a command. "Arrows", for example, stays hidden until useInserter installs
            // its four commands.
            installed = false;
            for (QAction *child : sub->actions())
                installed = installed || m_commands.contains(child->objectName());
        }
        // No title in the answer leaves the present text in place.
        if (state.title)
            a->setText(*state.title);
        if (!installed) {
            // A command that does not exist yet is never offered.
            a->setVisible(false);
            // Hiding is not enough on its own record: m_lackingCommand notes that the missing
            // command was the reason, which the other branch needs later.
            a->setEnabled(false);
            m_lackingCommand.insert(a);
        } else {
            // An explicit answer decides. Without one the visibility stays as it was, except for
            // an item hidden for lack of a command, which is shown now that it has one. Example:
            // "cut:" starts hidden; after setCommand, an answer without `hidden` makes it visible.
            if (state.hidden)
                a->setVisible(!*state.hidden);
            else if (m_lackingCommand.contains(a))
                a->setVisible(true);
            // Forgotten once handled, so a later pass without an answer does not show the item
            // again by itself.
            m_lackingCommand.remove(a);
            a->setEnabled(state.enabled);
        }
        // Any item's answer may carry the state of a separator. An item without one changes
        // nothing, and if several answer, the last one visited wins.
        if (state.firstSeparatorHidden)
            m_firstSeparator->setVisible(!*state.firstSeparatorHidden);
        if (state.fourthSeparatorHidden)
            m_fourthSeparator->setVisible(!*state.fourthSeparatorHidden);
        // Done for hidden headers too, so the children are already up to date when the submenu
        // becomes visible.
        if (QMenu *sub = a->menu())
            validateMenu(sub);
    }
}
