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
#include "window/choosers/SKTCanvasPopovers.h"

#include <QAction>
#include <QMenu>

namespace {

enum class Row { Item, Begin, End, Separator, First, Fourth };

struct MenuRow
{
    Row kind;
    const char *action;
    const char *title;
};

// The layout of the menu. Submenu headers carry the action that validates them.
const MenuRow kRows[] = {
    {Row::Item, "cut:", "Cut"},
    {Row::Item, "copy:", "Copy"},
    {Row::Item, "paste:", "Paste"},
    {Row::Item, "duplicate:", "Duplicate"},
    {Row::Item, "delete:", "Delete"},
    {Row::Separator, nullptr, nullptr},
    {Row::Item, "grabCopyStyle:", "Copy Style"},
    {Row::Item, "applyPasteStyle:", "Paste Style"},
    {Row::Item, "applyLinkPopOver:", "Link..."},
    {Row::Item, "applyTooltip:", "Tooltip..."},
    {Row::Begin, "layerOptionsShown:", "Layer Options"},
    {Row::Item, "bringToFront:", "Bring to Front"},
    {Row::Item, "sendToBack:", "Send to Back"},
    {Row::Item, "bringForward:", "Bring Forward"},
    {Row::Item, "sendBackward:", "Send Backward"},
    {Row::Item, "applyLayerIndex:", "Set Layer Index..."},
    {Row::Item, "removeManualLayerIndex:", "Remove Layer Index"},
    {Row::End, nullptr, nullptr},
    {Row::Begin, "alignOptionsShown:", "Align Options"},
    {Row::Item, "alignLeftEdges:", "Align Left Edges"},
    {Row::Item, "alignRightEdges:", "Align Right Edges"},
    {Row::Item, "alignTopEdges:", "Align Top Edges"},
    {Row::Item, "alignBottomEdges:", "Align Bottom Edges"},
    {Row::Item, "alignHorizontalCenters:", "Align Horizontal Centers"},
    {Row::Item, "alignVerticalCenters:", "Align Vertical Centers"},
    {Row::Item, "alignHorizontalSpacing:", "Distribute Horizontally"},
    {Row::Item, "alignVerticalSpacing:", "Distribute Vertically"},
    {Row::Item, "alignWithGrid:", "Align with Grid"},
    {Row::Item, "makeSameWidth:", "Make Same Width"},
    {Row::Item, "makeSameHeight:", "Make Same Height"},
    {Row::Item, "makeSameSize:", "Make Same Size"},
    {Row::Item, "makeNaturalSize:", "Make Natural Size"},
    {Row::Item, "centerGroup:", "Center Group"},
    {Row::Item, "centerWithinGroup:", "Center within Group"},
    {Row::End, nullptr, nullptr},
    {Row::Item, "groupObjects:", "Group"},
    {Row::Item, "unGroupObjects:", "Ungroup"},
    {Row::Item, "lockObjects:", "Lock"},
    {Row::Item, "unLockObjects:", "Unlock"},
    {Row::Begin, "positionSettingActions:", "Position Settings"},
    {Row::Item, "scrollLockObjects:", "Fix Position on Scroll"},
    {Row::Item, "unScrollLockObjects:", "Scroll with Page"},
    {Row::Item, "matchScreenWidth:", "Match Screen Width"},
    {Row::Item, "unMatchScreenWidth:", "Unmatch Screen Width"},
    {Row::End, nullptr, nullptr},
    {Row::First, nullptr, nullptr},
    {Row::Item, "addSlideshowImage:", "Add Slide..."},
    {Row::Item, "deleteSlide:", "Delete Slide"},
    {Row::Item, "replaceSlide:", "Replace Slide..."},
    {Row::Item, "linkSlide:", "Link Slide..."},
    {Row::Item, "automateSlideShow:", "Set Auto Scrolling"},
    {Row::Item, "showSlidesWindow:", "Slides..."},
    {Row::Fourth, nullptr, nullptr},
    {Row::Begin, "showClickToEnlargeOptions:", "Click to Enlarge Options"},
    {Row::Item, "setClickToEnlarge:", "Click to Enlarge"},
    {Row::Item, "setClickToEnlargeDark:", "Enlarge on Dark Backdrop"},
    {Row::Item, "setClickToEnlargeLight:", "Enlarge on Light Backdrop"},
    {Row::Item, "setClickToEnlargeClear:", "Enlarge on Clear Backdrop"},
    {Row::Item, "disableClickToEnlarge:", "Disable Click to Enlarge"},
    {Row::Item, "launchCropImagePanel:", "Crop Image..."},
    {Row::End, nullptr, nullptr},
    {Row::Item, "launchReplaceImage:", "Replace Image..."},
    {Row::Begin, "galleryEditMenu:", "Gallery"},
    {Row::Item, "addGalleryImage:", "Add Images..."},
    {Row::Item, "configureGalleryGrid:", "Configure Gallery..."},
    {Row::Item, "deleteGalleryImage:", "Delete Image"},
    {Row::Item, "replaceGalleryImage:", "Replace Image..."},
    {Row::Item, "configureGalleryImageCaption:", "Image Caption..."},
    {Row::Item, "moveImageUp:", "Move Image Up"},
    {Row::Item, "moveImageDown:", "Move Image Down"},
    {Row::Item, "moveImageLeft:", "Move Image Left"},
    {Row::Item, "moveImageRight:", "Move Image Right"},
    {Row::End, nullptr, nullptr},
    {Row::Begin, "tableEditMenu:", "Table"},
    {Row::Item, "configureTableGrid:", "Configure Table..."},
    {Row::Item, "insertTableRow:", "Insert Row"},
    {Row::Item, "deleteTableRow:", "Delete Row"},
    {Row::Item, "insertTableColumn:", "Insert Column"},
    {Row::Item, "deleteTableColumn:", "Delete Column"},
    {Row::Item, "moveTableRowUp:", "Move Row Up"},
    {Row::Item, "moveTableRowDown:", "Move Row Down"},
    {Row::Item, "moveTableRowLeft:", "Move Column Left"},
    {Row::Item, "moveTableRowRight:", "Move Column Right"},
    {Row::Item, "transformTable:", "Transform Table..."},
    {Row::Item, "joinTablesVertically:", "Join Tables Vertically"},
    {Row::Item, "joinTablesHorizontally:", "Join Tables Horizontally"},
    {Row::Item, "removeTableBackgroundImage", "Remove Background Image"},
    {Row::Item, "addGalleryImageToTable:", "Add Image to Cell..."},
    {Row::Item, "deleteTableImage:", "Delete Cell Image"},
    {Row::Item, "refreshTableOfContents:", "Refresh Table of Contents"},
    {Row::End, nullptr, nullptr},
    {Row::Item, "configureSectionWindowController:", "Section Settings..."},
    {Row::Item, "markAsReplyTo:", "Use as Reply-To Address"},
    {Row::Item, "makeFormMandatory:", "Make Field Mandatory"},
    {Row::Item, "makeFormOptional:", "Make Field Optional"},
    {Row::Item, "addNewMultipleChoiceOption:", "Add Choice"},
    {Row::Item, "addNewCheckboxChoiceOption:", "Add Checkbox"},
    {Row::Item, "autoAdjustSnippetSize:", "Fit Snippet to Content"},
    {Row::Item, "showCodeEditor:", "Edit Code..."},
    {Row::Begin, "savedTextOptions:", "Saved Text"},
    {Row::Item, "launchSavedTextWindow:", "Saved Text Collection..."},
    {Row::Item, "addToSavedTextWindow:", "Add to Saved Text"},
    {Row::End, nullptr, nullptr},
    {Row::Item, "applyHTMLSnippetFormattingOption:", "Apply Snippet Formatting"},
    {Row::Item, "removeHTMLSnippetFormattingOption:", "Remove Snippet Formatting"},
    {Row::Begin, "showArrowOptions:", "Arrows"},
    {Row::Item, "drawStartArrow:", "Draw Start Arrow"},
    {Row::Item, "hideStartArrow:", "Hide Start Arrow"},
    {Row::Item, "drawEndArrow:", "Draw End Arrow"},
    {Row::Item, "hideEndArrow:", "Hide End Arrow"},
    {Row::End, nullptr, nullptr},
    {Row::Item, "createZoomBubble:", "Create Zoom Bubble"},
    {Row::Item, "multiplyNewShapes:", "Add Branches..."},
    {Row::Separator, nullptr, nullptr},
    {Row::Item, "showOrHideRulers:", "Show Ruler"},
};

QString localized(const char *text)
{
    return StringTables::localized(QString::fromUtf8(text));
}

} // namespace

SKTCanvasContextMenu::SKTCanvasContextMenu(SKTCanvasEditor *editor, SKTGraphicView *view, QWidget *parent)
    : QObject(parent), m_editor(editor), m_view(view),
      m_validation(std::make_unique<ContextMenuValidation>(*editor))
{
    m_menu = new QMenu(parent);
    m_menu->setObjectName(QStringLiteral("canvasContextMenu"));
    m_popovers = new SKTCanvasPopovers(editor, view, this);
    build();

    SKTCanvasEditor *e = editor;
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
        const auto m = method;
        setCommand(QString::fromLatin1(action), [e, m] { (e->*m)(); });
    }
    SKTCanvasPopovers *p = m_popovers;
    setCommand(QStringLiteral("applyLinkPopOver:"), [p] { p->applyLinkPopOver(); });
    setCommand(QStringLiteral("applyTooltip:"), [p] { p->applyTooltip(); });
    setCommand(QStringLiteral("applyLayerIndex:"), [p] { p->applyLayerIndex(); });
    setCommand(QStringLiteral("linkSlide:"), [p] { p->linkSlide(); });
    setCommand(QStringLiteral("setClickToEnlargeLight:"), [e] { e->setClickToEnlargeStyle(0); });
    setCommand(QStringLiteral("setClickToEnlargeDark:"), [e] { e->setClickToEnlargeStyle(1); });
    setCommand(QStringLiteral("setClickToEnlargeClear:"), [e] { e->setClickToEnlargeStyle(2); });

    connect(m_menu, &QMenu::aboutToShow, this, &SKTCanvasContextMenu::validate);
    if (SKTSelection *selection = editor->selection())
        connect(selection, &SKTSelection::selectionChanged, this, &SKTCanvasContextMenu::validate);
    validate();
}

SKTCanvasContextMenu::~SKTCanvasContextMenu() = default;

void SKTCanvasContextMenu::build()
{
    QMenu *current = m_menu;
    for (const MenuRow &row : kRows) {
        switch (row.kind) {
        case Row::Begin: {
            QMenu *sub = current->addMenu(localized(row.title));
            sub->menuAction()->setObjectName(QString::fromLatin1(row.action));
            m_items.insert(QString::fromLatin1(row.action), sub->menuAction());
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { validateMenu(sub); });
            current = sub;
            break;
        }
        case Row::End:
            current = m_menu;
            break;
        case Row::Separator:
            current->addSeparator();
            break;
        case Row::First:
            m_firstSeparator = current->addSeparator();
            m_firstSeparator->setObjectName(QStringLiteral("firstSeparatorItem"));
            break;
        case Row::Fourth:
            m_fourthSeparator = current->addSeparator();
            m_fourthSeparator->setObjectName(QStringLiteral("fourthSeparatorItem"));
            break;
        case Row::Item: {
            const QString action = QString::fromLatin1(row.action);
            QAction *a = current->addAction(localized(row.title));
            a->setObjectName(action);
            connect(a, &QAction::triggered, this, [this, action] {
                const auto it = m_commands.constFind(action);
                if (it == m_commands.constEnd())
                    return;
                // Validation remembers what the command acts on.
                m_validation->validate(action);
                shareTargetsWithInserter();
                (*it)();
                Q_EMIT commandPerformed();
            });
            m_items.insert(action, a);
            break;
        }
        }
    }
}

void SKTCanvasContextMenu::setCommand(const QString &action, std::function<void()> perform)
{
    if (perform)
        m_commands.insert(action, std::move(perform));
    else
        m_commands.remove(action);
}

QAction *SKTCanvasContextMenu::item(const QString &action) const
{
    return m_items.value(action);
}

void SKTCanvasContextMenu::useScrollView(SKTZoomingScrollView *scrollView)
{
    m_validation->setRulersVisible([scrollView] { return scrollView->rulersVisible(); });
    setCommand(QStringLiteral("showOrHideRulers:"), [scrollView] { scrollView->showOrHideRulers(); });
}

void SKTCanvasContextMenu::useInserter(ObjectInserter *ins, std::function<void(const std::function<void()> &)> run)
{
    m_inserter = ins;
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
        if (row.perform) {
            const auto perform = row.perform;
            setCommand(QString::fromLatin1(row.action), [run, perform] { run(perform); });
        }
    }
}

void SKTCanvasContextMenu::validate()
{
    validateMenu(m_menu);
    shareTargetsWithInserter();
}

void SKTCanvasContextMenu::shareTargetsWithInserter()
{
    if (!m_inserter)
        return;
    const SKTCanvasTargets &t = m_editor->targets();
    const SKTGraphicList &graphics = m_editor->graphics();
    if (auto table = SKTCanvasTargets::live(t.selectedTable, graphics))
        m_inserter->assignNewSelectedTable(table);
    if (auto grid = SKTCanvasTargets::live(t.selectedGalleryGrid, graphics))
        m_inserter->setSelectedGalleryGrid(grid);
    if (auto show = SKTCanvasTargets::live(t.selectedSlideshow, graphics))
        m_inserter->setSelectedSlideshow(show);
    if (auto image = SKTCanvasTargets::live(t.selectedImage, graphics))
        m_inserter->setSelectedImage(image);
}

void SKTCanvasContextMenu::validateMenu(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString action = a->objectName();
        const MenuItemState state = m_validation->validate(action);
        bool installed = m_commands.contains(action);
        if (QMenu *sub = a->menu()) {
            installed = false;
            for (QAction *child : sub->actions())
                installed = installed || m_commands.contains(child->objectName());
        }
        if (state.title)
            a->setText(*state.title);
        if (!installed) {
            // A command that does not exist yet is never offered.
            a->setVisible(false);
            a->setEnabled(false);
            m_lackingCommand.insert(a);
        } else {
            if (state.hidden)
                a->setVisible(!*state.hidden);
            else if (m_lackingCommand.contains(a))
                a->setVisible(true);
            m_lackingCommand.remove(a);
            a->setEnabled(state.enabled);
        }
        if (state.firstSeparatorHidden)
            m_firstSeparator->setVisible(!*state.firstSeparatorHidden);
        if (state.fourthSeparatorHidden)
            m_fourthSeparator->setVisible(!*state.fourthSeparatorHidden);
        if (QMenu *sub = a->menu())
            validateMenu(sub);
    }
}
