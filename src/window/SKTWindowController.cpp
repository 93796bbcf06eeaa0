#include "window/SKTWindowController.h"
#include "widgets/PopoverPlace.h"
#include "window/WindowColors.h"
#include "window/WindowMasks.h"
#include "window/WindowPageSettings.h"
#include "window/WindowSheets.h"
#include "window/WindowPrintStock.h"
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/PageFileSave.h"
#include "window/MenuKeys.h"
#include "site/SiteSession.h"
#include "window/DocumentWindows.h"
#include "window/DragIconView.h"
#include "window/ObjectPaletteCatalogue.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/dialogs/SourceCodeWindowController.h"
#include "window/SiteWindowState.h"

#include "canvas/ContextMenuValidation.h"
#include "canvas/SKTCanvasDropHandler.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "edition/PrintGeometry.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PagePackage.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "platform/FilePanel.h"
#include "window/choosers/MultiplyViewController.h"
#include "insertion/ObjectInserter.h"
#include "insertion/TableEditor.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"
#include "platform/AlertWindow.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/PictureMemory.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "widgets/WindowPlacement.h"
#include "window/EditionChrome.h"
#include "model/FormPage.h"
#include "window/PageFileAnswers.h"

#include <QClipboard>
#include <QComboBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <functional>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// The canvas's command an item of the window's menus runs, and the
// right-click submenu whose rule it follows as well.
constexpr const char *kCanvasActionProperty = "canvasAction";
constexpr const char *kCanvasWithinProperty = "canvasWithin";

} // namespace

PageFileSave SKTWindowController::pageSave() const
{
    return PageFileSave(*m_document, m_savePanel);
}

SKTWindowController::SKTWindowController(QWidget *parent)
    : SKTWindowController(std::make_shared<SKTDocument>(), parent)
{
}

SKTWindowController::SKTWindowController(std::shared_ptr<SKTDocument> document, QWidget *parent)
    : QMainWindow(parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("documentWindow"));
    WindowPlacement::remember(this, QStringLiteral("DocumentWindow"));
    PopoverPlace::noteWorkFocus();
    m_selection = new SKTSelection(this);
    m_grid = new SKTGrid(this);
    m_editor = new SKTCanvasEditor(this);
    m_editor->setHost(this);
    m_editor->setSelection(m_selection);
    m_editor->setDocument(m_document.get());
    m_editor->setGrid(m_grid);
    m_colors = std::make_unique<WindowColors>(*this);
    m_masks = std::make_unique<WindowMasks>(*this);
    m_pageSettings = std::make_unique<WindowPageSettings>(*this);
    m_sheets = std::make_unique<WindowSheets>(*this);
    m_printStock = std::make_unique<WindowPrintStock>(*this);
    // File > Save of a page never saved asks where, as Save As does.
    m_savePanel = [doc = m_document.get()] {
        const QString ext = doc->pageFileType() == PagePackage::kFormsDocumentExtension
                                ? PagePackage::kFormsDocumentExtension
                                : EditionSettings::shared().pageDocumentExtension;
        QString path = FilePanel::saveFile(localized("Save"), QString(), PageFileSave(*doc).createFileName() + u'.' + ext, {ext});
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += u'.' + ext;
        return path;
    };
    m_zoomFactor = SKTZoomingScrollView::startFactor();

    m_scrollView = new SKTZoomingScrollView;
    m_scrollView->setHost(this);
    m_graphicView = new SKTGraphicView(m_editor);
    m_scrollView->setGraphicView(m_graphicView);
    m_scrollView->setRulersVisible(true);

    m_inserter = std::make_unique<ObjectInserter>(m_document.get());
    m_inserter->setHooks({[this] { return m_editor->selectionIndexes(); },
                          [this](const QList<int> &indexes) { m_editor->changeSelectionIndexes(indexes); },
                          [this] {
                              QList<PageTile> tiles;
                              for (const PageTileInfo &info : siteIconArray())
                                  tiles.append({info.pageTitle, info.pagePublishFileName});
                              return tiles;
                          },
                          [this](SKTGraphic &section) { refocusResponsiveAlignment(section); },
                          [this] { m_pageSettings->newBackground(); },
                          [this] { m_sheets->launchVideoBackgroundWindowController(m_inserter->selectedTable()); }});
    m_editor->setInserter(m_inserter.get());
    // Responsive pages delete a section with its members and handle bar,
    // after asking; a cancel empties the selection, so nothing goes.
    m_editor->checkForSelectedSections = [ins = m_inserter.get()](SKTCanvasEditor &) {
        ins->checkForSelectedSections();
    };
    auto *drops = new SKTCanvasDropHandler(m_graphicView, m_editor, m_inserter.get());
    drops->setPaletteItemTitle([this](const QString &dragName) {
        for (DragIconView *entry : m_sideBarEntries.dragIconViews())
            if (entry->dragAndDropCodeName == dragName)
                return entry->objectTitle;
        for (const ObjectPaletteRow &row : ObjectPaletteCatalogue::rows())
            if (row.dragAndDropCodeName == dragName)
                return localized(row.title);
        return QString();
    });
    // A cell search of the canvas makes its section the selected table.
    if (auto *context = dynamic_cast<PageGraphicsContext *>(m_editor->pageContext()))
        context->setSelectedTableSink(
            [this](const std::shared_ptr<SKTTable> &table) { m_inserter->assignNewSelectedTable(table); });

    buildWindow();
    bindDocument();
    m_graphicView->setFocus();
}

void SKTWindowController::buildEditingMenus()
{
    auto hasSelection = [this] { return !m_selection->isEmpty(); };
    auto always = [] { return true; };
    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };

    // The canvas's commands carry their action: the canvas's rules show,
    // enable and title them, in the bar as in the right-click menu.
    auto canvas = [](const char *action) { return QString::fromLatin1(action); };
    buildMenu(tr("Edit"), {
        {tr("Undo"), QKeySequence::Undo, [this] { m_editor->undo(); },
         [this] { return m_document->undoManager()->canUndo(); }},
        {tr("Redo"), QKeySequence::Redo, [this] { m_editor->redo(); },
         [this] { return m_document->undoManager()->canRedo(); }},
        {tr("Cut"), QKeySequence::Cut, {}, {}, {}, canvas("cut:")},
        {tr("Copy"), QKeySequence::Copy, {}, {}, {}, canvas("copy:")},
        {tr("Paste"), QKeySequence::Paste, {}, {}, {}, canvas("paste:")},
        {tr("Duplicate"), QKeySequence(QStringLiteral("Ctrl+D")), {}, {}, {}, canvas("duplicate:")},
        {tr("Delete"), {}, {}, {}, {}, canvas("delete:")},
        {tr("Select All"), QKeySequence::SelectAll, [this] { m_editor->selectAll(); }, {}, {}, canvas("selectAll:")},
        {tr("Deselect All"), QKeySequence(QStringLiteral("Ctrl+Shift+A")), [this] { m_editor->deselectAll(); }, hasSelection},
        {tr("Remove Background Pattern"), {}, [this] { removeTableBackgroundPattern(); }, always,
         QStringLiteral("removeTableBackgroundPattern:")},
    });
    buildMenu(tr("Arrange"), {
        {tr("Group"), QKeySequence(QStringLiteral("Ctrl+G")), {}, {}, {}, canvas("groupObjects:")},
        {tr("Ungroup"), QKeySequence(QStringLiteral("Ctrl+Shift+G")), {}, {}, {}, canvas("unGroupObjects:")},
        {tr("Lock"), QKeySequence(QStringLiteral("Ctrl+L")), {}, {}, {}, canvas("lockObjects:")},
        {tr("Unlock"), QKeySequence(QStringLiteral("Ctrl+Shift+L")), {}, {}, {}, canvas("unLockObjects:")},
        {tr("Scroll Lock"), {}, {}, {}, {}, canvas("scrollLockObjects:")},
        {tr("Scroll Unlock"), {}, {}, {}, {}, canvas("unScrollLockObjects:")},
        {tr("Bring Forward"), QKeySequence(QStringLiteral("Ctrl+]")), {}, {}, {}, canvas("bringForward:")},
        {tr("Send Backward"), QKeySequence(QStringLiteral("Ctrl+[")), {}, {}, {}, canvas("sendBackward:")},
        {tr("Bring To Front"), QKeySequence(QStringLiteral("Ctrl+Shift+]")), {}, {}, {}, canvas("bringToFront:")},
        {tr("Send To Back"), QKeySequence(QStringLiteral("Ctrl+Shift+[")), {}, {}, {}, canvas("sendToBack:")},
        // The right-click menu holds it among the layer options: it shows with them.
        {tr("Remove Layer Index"), {}, {}, {}, {}, canvas("removeManualLayerIndex:"), canvas("layerOptionsShown:")},
    });
    buildMenu(tr("Align"), {
        {tr("Align Left Edges"), {}, {}, {}, {}, canvas("alignLeftEdges:")},
        {tr("Align Right Edges"), {}, {}, {}, {}, canvas("alignRightEdges:")},
        {tr("Align Top Edges"), {}, {}, {}, {}, canvas("alignTopEdges:")},
        {tr("Align Bottom Edges"), {}, {}, {}, {}, canvas("alignBottomEdges:")},
        {tr("Align Horizontal Centers"), {}, {}, {}, {}, canvas("alignHorizontalCenters:")},
        {tr("Align Vertical Centers"), {}, {}, {}, {}, canvas("alignVerticalCenters:")},
        {tr("Distribute Horizontally"), {}, {}, {}, {}, canvas("alignHorizontalSpacing:")},
        {tr("Distribute Vertically"), {}, {}, {}, {}, canvas("alignVerticalSpacing:")},
        {tr("Align With Grid"), {}, {}, {}, {}, canvas("alignWithGrid:")},
        {tr("Make Same Width"), {}, {}, {}, {}, canvas("makeSameWidth:")},
        {tr("Make Same Height"), {}, {}, {}, {}, canvas("makeSameHeight:")},
        {tr("Make Same Size"), {}, {}, {}, {}, canvas("makeSameSize:")},
        {tr("Make Natural Size"), {}, {}, {}, {}, canvas("makeNaturalSize:")},
        {tr("Center Group"), {}, {}, {}, {}, canvas("centerGroup:")},
        {tr("Center Within Group"), {}, {}, {}, {}, canvas("centerWithinGroup:")},
        {tr("Center On Canvas"), {}, [this] { m_editor->centerOnCanvas(); }, hasSelection},
    });
}

void SKTWindowController::buildViewMenu()
{
    auto always = [] { return true; };
    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    buildMenu(tr("View"), {
        {tr("Source Code"), QKeySequence(QStringLiteral("Ctrl+Alt+U")), [this] { SourceCodeWindowController::showOrHideSourceCode(*m_document); }, always},
        {tr("Design Source Code"), {}, [this] { SourceCodeWindowController::showOrHideSourceCodeStatic(*m_document); }, always},
        {tr("E-mail Source Code"), {}, [this] { SourceCodeWindowController::showMailSourceCode(*m_document); },
         &SourceCodeWindowController::hasMailPreparation},
        {tr("Show Ruler"), {}, [this] { m_scrollView->showOrHideRulers(); }, always, QStringLiteral("showOrHideRulers:")},
        {tr("Show Grid"), {}, [this] { toggleGridShowing(); }, always, QStringLiteral("toggleGridShowing:")},
        {tr("Snap to Grid"), {}, [this] { toggleGridConstraining(); }, always, QStringLiteral("toggleGridConstraining:")},
        {},
        {tr("Points"), {}, [this] { updateRulers_points(); }, always, QStringLiteral("updateRulers_points:")},
        {tr("Centimeters"), {}, [this] { updateRulers_centimeters(); }, always, QStringLiteral("updateRulers_centimeters:")},
        {tr("Inches"), {}, [this] { updateRulers_inches(); }, always, QStringLiteral("updateRulers_inches:")},
        {},
        {tr("Toggle Inspector"), QKeySequence(QStringLiteral("Ctrl+Alt+I")), [this] { toggleInspector(); }, always,
         QStringLiteral("toggleInspector:")},
        {tr("Show Page Listing"), {}, [this] {
             if (m_sidebarSplitView)
                 m_sidebarSplitView->setVisible(!m_sidebarSplitView->isVisible());
         }, always, QStringLiteral("toggleListingPanel:")},
    });
}

void SKTWindowController::buildInsertMenu()
{
    auto always = [] { return true; };
    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    auto hasTextPreset = [] { return !EditionSettings::shared().defaultTextViews.isEmpty(); };
    // Shape presets: the first swatch is square-cornered, the third fully rounded.
    auto hasShapePreset = [](int index) {
        return [index] { return EditionSettings::shared().defaultShapes.size() > index; };
    };
    ObjectInserter *ins = m_inserter.get();
    buildMenu(tr("Insert"), {
        {tr("Text Box"), {}, [this, ins] { insert([ins] { ins->addNewSelectedTextView(0); }); }, hasTextPreset},
        {tr("Rectangle"), {}, [this, ins] { insert([ins] { ins->addNewShape(0); }); }, hasShapePreset(0)},
        {tr("Oval"), {}, [this, ins] { insert([ins] { ins->addNewShape(2); }); }, hasShapePreset(2)},
        {tr("Solid Line"), {}, [this, ins] { insert([ins] { ins->addLine(QStringLiteral("solid")); }); }, always},
        {tr("Photo..."), {}, [this, ins] { insert([ins] { ins->addNewImage(); }); }, always,
         QStringLiteral("addNewPhoto:")},
        {tr("Dashed Line"), {}, [this, ins] { insert([ins] { ins->addLine(QStringLiteral("dashed")); }); }, always},
        {tr("Dotted Line"), {}, [this, ins] { insert([ins] { ins->addLine(QStringLiteral("dotted")); }); }, always},
        {tr("Table"), {}, [this, ins] { insert([ins] { ins->addTable(); }); }, always},
        {tr("Slideshow"), {}, [this, ins] { insert([ins] { ins->addSlideshow(); }); }, always},
        {tr("Snippet"), {}, [this, ins] { insert([ins] { ins->addSnippet(ObjectInserter::Snippet::Starter); }); }, always},
        {tr("Zoom Bubble"), {}, [this, ins] { insert([ins] { ins->createZoomBubble(); }); },
         [ins] { return ins->shouldShowCreateZoomBubble(); }},
        {tr("Sitemap (Horizontal)"), {}, [this, ins] { insert([ins] { ins->addTableOfSitemapHorizontal(); }); }, always},
        {tr("Sitemap (Vertical)"), {}, [this, ins] { insert([ins] { ins->addTableOfSitemapVertical(); }); }, always},
        {tr("Draw Start Arrow"), {}, [this, ins] { insert([ins] { ins->setArrows(true, true); }); },
         [ins] { return ins->showDrawStartArrow(); }},
        {tr("Hide Start Arrow"), {}, [this, ins] { insert([ins] { ins->setArrows(true, false); }); },
         [ins] { return ins->showHideStartArrow(); }},
        {tr("Draw End Arrow"), {}, [this, ins] { insert([ins] { ins->setArrows(false, true); }); },
         [ins] { return ins->showDrawEndArrow(); }},
        {tr("Hide End Arrow"), {}, [this, ins] { insert([ins] { ins->setArrows(false, false); }); },
         [ins] { return ins->showHideEndArrow(); }},
        {tr("Add Branches…"), {}, [this] { showBranchPopover(); }, [ins] { return ins->addBranchShown(); }},
        {tr("Video Snippet"), {}, [this, ins] { insert([ins] { ins->addSnippet(ObjectInserter::Snippet::Video); }); }, always,
         QStringLiteral("addYouTubeHTMLSnippet:")},
        {tr("Payment Button Snippet"), {}, [this, ins] { insert([ins] { ins->addSnippet(ObjectInserter::Snippet::Payment); }); },
         always, QStringLiteral("addPaypalSnippet:")},
        {tr("Product Badge"), {}, [this, ins] { insert([ins] { ins->addZibLink(1); }); }, always},
        {tr("Product Badge 2"), {}, [this, ins] { insert([ins] { ins->addZibLink(2); }); }, always,
         QStringLiteral("addZibLink2:")},
        {tr("Product Badge 3"), {}, [this, ins] { insert([ins] { ins->addZibLink(3); }); }, always,
         QStringLiteral("addZibLink3:")},
        {tr("Product Badge 4"), {}, [this, ins] { insert([ins] { ins->addZibLink(4); }); }, always,
         QStringLiteral("addZibLink4:")},
        {tr("Photo Gallery"), {}, [this, ins] { insert([ins] { ins->addImageGallery_drag(ins->calculateOriginPoint()); }); },
         always, QStringLiteral("addNewGallery:")},
        // The form objects to choose from, where the page is a form.
        {tr("Form Object"), {}, [this] {
             if (auto *form = findChild<QMenu *>(QStringLiteral("formMenu")))
                 form->popup(m_graphicView->mapToGlobal(m_graphicView->rect().center()));
         }, always, QStringLiteral("addFormObjects:")},
    });
}

void SKTWindowController::buildCanvasContextMenu()
{
    m_canvasMenu = new SKTCanvasContextMenu(m_editor, m_graphicView, this);
    m_canvasMenu->setCommand(QStringLiteral("delete:"), [this] { deleteSelection(); });
    m_canvasMenu->setCommand(QStringLiteral("removeTableBackgroundImage"), [this] { removeTableBackgroundPattern(); });
    m_canvasMenu->setCommand(QStringLiteral("cut:"), [this] { m_editor->cut([this] { deleteSelection(); }); });
    m_canvasMenu->setCommand(QStringLiteral("copy:"), [this] { m_editor->copy(); });
    m_canvasMenu->setCommand(QStringLiteral("paste:"), [this] { syncInserter(); m_editor->paste(); });
    m_canvasMenu->setCommand(QStringLiteral("duplicate:"), [this] { syncInserter(); m_editor->duplicate(); });
    m_canvasMenu->useScrollView(m_scrollView);
    m_canvasMenu->useInserter(m_inserter.get(), [this](const std::function<void()> &operation) { insert(operation); });
    connect(m_canvasMenu, &SKTCanvasContextMenu::commandPerformed, this, &SKTWindowController::validateActions);
    installTableCommandsInCanvasMenu();
    installFormCommands();
    installSnippetCommands();
    installMediaCommands();
    m_contextMenu = m_canvasMenu->menu();
    m_graphicView->setContextMenu(m_contextMenu);
    DocumentWindows::add(*m_document, this);
    connect(m_selection, &SKTSelection::selectionChanged, this, &SKTWindowController::validateActions);
    connect(m_document->undoManager(), &UndoManager::checkpoint, this, &SKTWindowController::validateActions);
    validateActions();

}

void SKTWindowController::buildWindow()
{
    auto always = [] { return true; };
    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };

    buildEditingMenus();
    buildViewMenu();
    buildInsertMenu();
    buildTableMenu();
    // Check marks and the ruler item's title follow the state.
    auto followState = [this] { validateActions(); };
    // The e-mail code needs the e-mail subsystem's preparation.
    action(tr("E-mail Source Code"))->setVisible(SourceCodeWindowController::hasMailPreparation());
    followState();
    connect(m_grid, &SKTGrid::anyChanged, this, followState);
    connect(m_scrollView, &SKTZoomingScrollView::rulersVisibleChanged, this, followState);

    buildMenu(tr("Window"), {
        {tr("New Window"), {}, [this] { newDocumentWindow(); }, always, QStringLiteral("newDocumentWindow:")},
    });
    buildCanvasContextMenu();

    m_pageListingMenu = new QMenu(this);
    m_pageListingMenu->setObjectName(QStringLiteral("pageListingMenu"));
    addMenuItems(m_pageListingMenu, {
        {tr("Grab Page Link"), {}, [this] { grabPageLink(); }, always, QStringLiteral("grabPageLink:")},
    });
    if (QAction *grab = actionForSelector(QStringLiteral("grabPageLink:")))
        grab->setObjectName(QStringLiteral("grabPageLinkMenuItem"));

    buildLayout();
    buildChrome();
    observeNotifications();
    windowDidLoad();
    buildSiteListing();
    installPublishCommands();
    installPageCommands();
    installSheetCommands();
    installTemplateCommands();
    installChooserCommands();
    installPagePreferenceCommands();
    // The keys of the window's own items; the main menu adds its own.
    MenuKeys::holdKeys(this, menuBar(), this);
}

SKTWindowController::~SKTWindowController()
{
    stopObservingNotifications();
    DocumentWindows::remove(*m_document, this);
    // The canvas goes before the page it shows.
    m_editor->setDocument(nullptr);
    delete m_scrollView;
    m_scrollView = nullptr;
    // Once the window and its hold on the page are gone, the memory of the
    // page's pictures goes back to the system.
    QTimer::singleShot(0, [] { picturememory::giveBackFreedMemory(); });
}

QMenu *SKTWindowController::buildMenu(const QString &title, const std::vector<MenuItem> &items)
{
    QMenu *menu = menuBar()->addMenu(title);
    addMenuItems(menu, items);
    return menu;
}

void SKTWindowController::addMenuItems(QMenu *menu, const std::vector<MenuItem> &items)
{
    for (const MenuItem &item : items) {
        if (item.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(item.title);
        a->setObjectName(item.title);
        if (!item.selector.isEmpty())
            a->setProperty("selector", item.selector);
        // The key is shown here; the window's held key chooses the item (MenuKeys).
        a->setShortcutContext(Qt::WidgetShortcut);
        if (!item.shortcut.isEmpty())
            a->setShortcut(item.shortcut);
        // Undo and Redo answer to every key the platform gives them, so
        // Ctrl+Shift+Z redoes whatever the desktop's key scheme.
        for (const QKeySequence::StandardKey key : {QKeySequence::Undo, QKeySequence::Redo})
            if (item.shortcut == QKeySequence(key)) {
                QList<QKeySequence> keys = QKeySequence::keyBindings(key);
                if (key == QKeySequence::Redo && !keys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)))
                    keys << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
                a->setShortcuts(keys);
            }
        if (item.perform)
            connect(a, &QAction::triggered, this, item.perform);
        else if (!item.canvasAction.isEmpty())
            // The right-click menu's command: one command for both menus.
            connect(a, &QAction::triggered, this, [this, action = item.canvasAction] {
                if (m_canvasMenu)
                    m_canvasMenu->perform(action);
            });
        m_validations.emplace_back(a, item.isEnabled);
        if (!item.canvasAction.isEmpty()) {
            a->setProperty(kCanvasActionProperty, item.canvasAction);
            if (!item.within.isEmpty())
                a->setProperty(kCanvasWithinProperty, item.within);
            // Hidden by the edition whatever the selection: no message names its place.
            if (ContextMenuValidation::hiddenByEdition(item.canvasAction)
                || ContextMenuValidation::hiddenByEdition(item.within)) {
                a->setVisible(false);
                a->setProperty("editionHidden", true);
            }
        }
    }
    connect(menu, &QMenu::aboutToShow, this, &SKTWindowController::validateActions, Qt::UniqueConnection);
}

QAction *SKTWindowController::action(const QString &title) const
{
    for (const auto &[a, isEnabled] : m_validations)
        if (a->objectName() == title)
            return a;
    return nullptr;
}

QAction *SKTWindowController::actionForSelector(const QString &selector) const
{
    for (const auto &[a, isEnabled] : m_validations)
        if (a->property("selector").toString() == selector)
            return a;
    return nullptr;
}

namespace {

// The titles from the bar down to the item of a command or menu; empty when
// the bar does not hold it or its edition hides it (or a menu above it).
QStringList menuTitlesToCommand(const QList<QAction *> &actions, const QString &wanted)
{
    for (QAction *a : actions) {
        // Hidden by the edition: the window's own items and menus are marked
        // so, menus of the bar show only with their items, and a shared item
        // (one with an English title) is hidden once and for all.
        if (a->isSeparator() || a->property("editionHidden").toBool())
            continue;
        const QVariant showsWithItems = a->property("showsWithItems");
        if (showsWithItems.isValid() && !showsWithItems.toBool())
            continue;
        if (!a->menu() && a->property("englishTitle").isValid() && !a->isVisible())
            continue;
        const QString title = a->text().remove(u'&');
        if (a->property("selector").toString() == wanted || a->property("outlet").toString() == wanted)
            return {title};
        if (a->menu()) {
            const QStringList below = menuTitlesToCommand(a->menu()->actions(), wanted);
            if (!below.isEmpty())
                return QStringList{title} + below;
        }
    }
    return {};
}

} // namespace

QString SKTWindowController::menuPathOf(const QString &selectorOrOutlet) const
{
    if (selectorOrOutlet.isEmpty())
        return QString();
    return menuTitlesToCommand(menuBar()->actions(), selectorOrOutlet).join(QStringLiteral(" \u203A "));
}

MenuValidation::WindowState SKTWindowController::menuState() const
{
    MenuValidation::WindowState state;
    state.documentDisplayName = m_document->pageName();
    if (state.documentDisplayName.isEmpty())
        state.documentDisplayName = m_document->fileURL().isEmpty() ? localized("Untitled")
                                                                    : QFileInfo(m_document->fileURL()).completeBaseName();
    state.pageTileCount = int(m_siteIconArray.size());
    state.gridUsable = m_grid->isUsable();
    state.gridConstraining = m_grid->isConstraining();
    state.gridAlwaysShown = m_grid->isAlwaysShown();
    if (const auto choice = EditionChrome::choiceForEdition(EditionSettings::shared().edition()))
        state.pageLinkHiddenByEdition = choice->hidden.contains(QLatin1String(EditionChrome::kGrabPageLinkMenuItem));
    state.selectedTableHasBackgroundPattern = !m_detached && m_inserter->doesSelectedTableContainBackgroundPattern();
    state.showAddFormObjects = showAddFormObjects();
    state.pageClicked = !selectedPageName().isEmpty();
    return state;
}

bool SKTWindowController::keepsKeyWhileHidden(QAction *item) const
{
    // Some commands the canvas's rules hide keep their key (Bring To Front
    // while something is selected); one the edition leaves out has none.
    const QString action = item->property(kCanvasActionProperty).toString();
    if (action.isEmpty())
        return false;
    const QString within = item->property(kCanvasWithinProperty).toString();
    return !ContextMenuValidation::leftOutByEdition(action) && !ContextMenuValidation::leftOutByEdition(within);
}

bool SKTWindowController::keyEnabled(QAction *item) const
{
    if (!keepsKeyWhileHidden(item))
        return item->isVisible() && item->isEnabled();
    // Asked as an opening menu asks; a hidden item the rules enable acts.
    validateMenuItem(item);
    const std::optional<MenuItemState> state = canvasItemState(item);
    return state && state->enabled;
}

std::optional<MenuItemState> SKTWindowController::canvasItemState(QAction *item) const
{
    const QString action = item->property(kCanvasActionProperty).toString();
    if (action.isEmpty() || !m_canvasMenu)
        return std::nullopt;
    ContextMenuValidation &rules = m_canvasMenu->validation();
    MenuItemState state = rules.validate(action);
    const QString within = item->property(kCanvasWithinProperty).toString();
    if (!within.isEmpty()) {
        const MenuItemState holder = rules.validate(within);
        if (holder.hidden.value_or(false))
            state.hidden = true;
        state.enabled = state.enabled && holder.enabled;
    }
    return state;
}

void SKTWindowController::validateMenuItem(QAction *item, bool enabled) const
{
    if (const std::optional<MenuItemState> state = canvasItemState(item)) {
        // An item its edition hides stays hidden whatever the page.
        if (state->hidden)
            item->setVisible(!*state->hidden && !item->property("editionHidden").toBool());
        if (state->title)
            item->setText(*state->title);
        item->setEnabled(enabled && state->enabled);
        return;
    }
    const QString selector = item->property("selector").toString();
    if (selector.isEmpty()) {
        item->setEnabled(enabled);
        return;
    }
    const MenuValidation::Result r = MenuValidation::validateMenuItem(selector, menuState(), EditionSettings::shared());
    // Visibility first: a hidden action reads as disabled.
    // An item its edition hides stays hidden whatever the page.
    if (r.visible)
        item->setVisible(*r.visible && !item->property("editionHidden").toBool());
    item->setEnabled(enabled && r.enabled);
    if (r.checked) {
        item->setCheckable(true);
        item->setChecked(*r.checked);
    }
    if (r.title)
        item->setText(*r.title);
}

void SKTWindowController::validateActions()
{
    // Validation asks for counts and names only: it never waits for the
    // listing to read every page.
    const QScopedValueRollback validating(m_validatingActions, true);
    for (const auto &[a, isEnabled] : m_validations)
        validateMenuItem(a, !isEnabled || isEnabled());
    UndoManager *undo = m_document->undoManager();
    if (QAction *a = action(localized("Undo")))
        a->setText(undo->canUndo() ? undo->undoMenuItemTitle() : localized("Undo"));
    if (QAction *a = action(localized("Redo")))
        a->setText(undo->canRedo() ? undo->redoMenuItemTitle() : localized("Redo"));
    // The main menu titles the items it takes in: the ruler's says what choosing it does.
    if (QAction *a = actionForSelector(QStringLiteral("showOrHideRulers:")))
        a->setText(ContextMenuValidation::rulerItemTitle(m_scrollView->rulersVisible()));
    // A merged menu shows while it has an item to show: its items come and
    // go with the page's state (the site's page commands wait for pages).
    std::function<bool(QMenu *)> showsAny = [&showsAny](QMenu *menu) {
        bool any = false;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu() && a->property("showsWithItems").toBool())
                a->setVisible(showsAny(a->menu()));
            any = any || a->isVisible();
        }
        return any;
    };
    for (QAction *top : menuBar()->actions())
        if (top->menu() && top->property("showsWithItems").toBool())
            top->setVisible(showsAny(top->menu()));
}

void SKTWindowController::bindDocument()
{
    m_graphicView->setCanvasSize(m_document->canvasSize());
    m_graphicView->setPageColor(m_document->pageColor());
    m_graphicView->setPageColorHexString(m_document->pageColorHexString());
    m_graphicView->setBackgroundPattern(m_document->backgroundImageFlag() > 0 ? m_document->backgroundImage() : QImage());
    connect(m_document.get(), &SKTDocument::canvasSizeChanged, m_graphicView, &SKTGraphicView::setCanvasSize,
            Qt::UniqueConnection);
    // Saves under a new name and pages read into this window retitle it.
    connect(m_document.get(), &SKTDocument::windowTitleChanged, this, &SKTWindowController::refreshWindowTitle,
            Qt::UniqueConnection);
    refreshWindowTitle();
}

void SKTWindowController::refreshWindowTitle()
{
    // The page names itself (SKTDocument::updateWindowTitle), the same in
    // every edition and after every road.
    const QString title = m_document->windowTitle().trimmed();
    setWindowTitle(title.isEmpty() ? localized("Untitled") : title);
}

bool SKTWindowController::openPage(const QString &path, QString *error)
{
    m_editor->deselectAll();
    // A page of the open site is read from the working copy.
    readListedPage(path);
    // The pictures of what the window shows (at least) are read beside the
    // rest of the page.
    const QWidget *viewport = m_scrollView->viewport();
    // A window not shown yet has its size but not its panes' layout: the
    // canvas then shows at most the window's size.
    const QSize seen = isVisible() ? viewport->size() : viewport->size().expandedTo(size());
    const QRect shown(m_graphicView->mapFrom(viewport, QPoint(0, 0)), seen);
    const double zoom = m_graphicView->zoomFactor() > 0 ? m_graphicView->zoomFactor() : 1.0;
    m_document->setFirstShownArea(QRectF(shown.topLeft() / zoom, QSizeF(shown.size()) / zoom));
    PageReadOptions options;
    if (m_site && !m_site->session.openWebsiteFolderPath.isEmpty()
        && QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(m_site->session.openWebsiteFolderPath))
        options = m_site->session.pageReadOptions();
    if (!PageFileRead(*m_document, std::move(options)).readFromURL(path, error))
        return false;
    pageWasRead();
    return true;
}

PageReadOptions SKTWindowController::pageReadOptions() const
{
    if (m_document->pageInOpenSiteFlag() && m_site && !m_site->session.openWebsiteFolderPath.isEmpty())
        return m_site->session.pageReadOptions();
    return {};
}

void SKTWindowController::pageWasRead()
{
    PageFileAnswers::tellFontsNotSupported(*m_document);
    // The print canvas turns as the page was saved.
    PrintGeometry geometry = m_document->printGeometry();
    geometry.printCanvasRotation = m_document->canvasRotationDegrees();
    m_document->setPrintGeometry(geometry);
    // The read replaces the page's graphics wholesale: bind them afresh.
    m_editor->setDocument(m_document.get());
    m_detached = false;
    bindDocument();
    const EditionSettings &settings = EditionSettings::shared();
    if (settings.responsiveMode)
        graphicsContext()->reAlignAllSectionObjects();
    if (EditionFamily::is(EditionFamily::Family::ImageMapMail))
        adjustCanvasSizeType();
    // Reading is not an edit.
    m_document->undoManager()->closeEventGroup();
    m_document->undoManager()->removeAllActions();
    m_document->updateChangeCount(SKTDocument::ChangeType::Cleared);
    // The page's template decides the stock, and the stock the canvas.
    m_printStock->applyPageStock();
    if (settings.labelTemplatePages)
        m_printStock->setCurrentTemplateSelectionValue();
    if (!m_printStock->pageStock().isEmpty())
        m_sheets->resetCanvasSize();
    m_graphicView->update();
    resetZoomScrollViewSize();
    validateActions();
    // A page this window showed with its address box shows it on every read.
    if (m_site && m_site->pagesShownWithAddressBox.contains(m_document->fileURL()))
        addPlaceHolder();
    // A print page larger than the window opens showing its whole width
    // (not its top left corner at 100 %), unless the user chose a zoom.
    if (settings.labelTemplatePages && !m_firstPageFitted && !SKTZoomingScrollView::hasKeptFactor()) {
        m_firstPageFitted = true;
        QTimer::singleShot(0, this, [this] {
            // Not laid out yet: the next page read is fitted instead.
            if (!m_scrollView->isVisible())
                m_firstPageFitted = false;
            else
                m_scrollView->fitCanvasWidth();
        });
    }
}

void SKTWindowController::detachDocument()
{
    if (m_detached)
        return;
    m_graphicView->stopEditing();
    m_editor->deselectAll();
    m_editor->setDocument(nullptr);
    disconnect(m_document.get(), nullptr, m_graphicView, nullptr);
    m_detached = true;
    syncSelectionProxy();
    m_graphicView->update();
}

QString SKTWindowController::paletteItemMimeType()
{
    return SKTCanvasDropHandler::paletteItemMimeType();
}

void SKTWindowController::syncInserter()
{
    m_inserter->setLastTouchPoint(m_editor->lastTouchPoint());
    // The viewport's top-left corner in canvas coordinates, not left of or
    // above the canvas when the canvas is smaller than the viewport.
    QPointF corner = m_graphicView->mapFrom(m_scrollView->viewport(), QPoint(0, 0));
    corner = QPointF(qMax(0.0, corner.x()), qMax(0.0, corner.y()));
    const QPointF origin = m_graphicView->canvasPointFromWidget(corner);
    m_inserter->setVisibleOrigin(origin);
    const QPoint far = m_graphicView->mapFrom(m_scrollView->viewport(),
                                              QPoint(m_scrollView->viewport()->width(), m_scrollView->viewport()->height()));
    const QPointF end = m_graphicView->canvasPointFromWidget(far);
    m_inserter->setVisibleSize(QSizeF(qMax(0.0, end.x() - origin.x()), qMax(0.0, end.y() - origin.y())));
    m_inserter->setShownCanvasSize(m_graphicView->canvasSize());
}

void SKTWindowController::insert(const std::function<void()> &operation, const QString &what)
{
    if (m_detached)
        return;
    syncInserter();
    // Named for the command chosen: its menu item, when one sent it.
    QString name = what;
    if (auto *item = qobject_cast<QAction *>(sender()); item && name.isEmpty())
        name = item->text();
    m_editor->selectingInsertedGraphics(name, operation, true);
    // What was placed clear of the rest may lie beyond the view: show it.
    QRectF placed;
    for (const SKTGraphicPtr &g : m_editor->selectedGraphics())
        placed |= g->bounds();
    if (!placed.isEmpty()) {
        const QRect r = m_graphicView->widgetRectFromCanvas(placed);
        m_scrollView->ensureVisible(r.center().x(), r.center().y(), qMin(r.width() / 2 + 20, 400),
                                    qMin(r.height() / 2 + 20, 300));
    }
    m_graphicView->update();
    validateActions();
}

void SKTWindowController::showBranchPopover()
{
    syncInserter();
    QRectF bounds;
    for (const SKTGraphicPtr &g : m_inserter->selectedGraphics())
        bounds |= g->bounds();
    const QRect r = m_graphicView->widgetRectFromCanvas(bounds);
    MultiplyViewController *popover = MultiplyViewController::showMultipleNewShapeWindow(
        *m_inserter, QRect(m_graphicView->mapToGlobal(r.topLeft()), r.size()), this);
    if (popover)
        connect(popover, &MultiplyViewController::addRequested, this, [this] {
            m_graphicView->update();
            validateActions();
        });
}

void SKTWindowController::deleteSelection()
{
    // The same path as the Delete key: the canvas asks about sections.
    m_editor->deleteSelection();
}

bool SKTWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sidebarSplitView && event->type() == QEvent::Resize)
        m_subviewChangeTimer->start();
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ commands

SKTWindowController *SKTWindowController::newDocumentWindow()
{
    auto *window = new SKTWindowController(m_document);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void SKTWindowController::toggleGridConstraining()
{
    m_grid->setConstraining(!m_grid->isConstraining());
}

void SKTWindowController::toggleGridShowing()
{
    m_grid->setAlwaysShown(!m_grid->isAlwaysShown());
}

void SKTWindowController::grabPageLink()
{
    QString pageName = m_document->pageName();
    QString extension = QStringLiteral("html");
    if (!m_document->fileURL().isEmpty()) {
        const QFileInfo info(m_document->fileURL());
        if (pageName.isEmpty())
            pageName = info.completeBaseName();
        if (FormPage::isFormDocument(info.fileName()))
            extension = FormPage::kPageFileExtension;
    }
    if (pageName.isEmpty())
        pageName = pageSave().createFileName();
    const QString base = UserDefaults::standard().stringForKey(QStringLiteral("baseurl"));
    QString link = QStringLiteral("%1/%2.%3").arg(base, pageName, extension);
    // A page of the site is linked by the name it is published under.
    const QString listed = selectedPageName().isEmpty() ? QFileInfo(m_document->fileURL()).fileName() : selectedPageName();
    if (const PageTileInfo *tile = siteSession().tileNamed(listed); tile && !tile->pagePublishFileName.isEmpty())
        link = base + u'/' + tile->pagePublishFileName;
    QGuiApplication::clipboard()->setText(link);
    Alert::inform(localized("Copied to Clipboard"), link, {localized("OK")});
}

void SKTWindowController::graphicTouched()
{
    inspectorSelectionTouched();
    validateActions();
}

void SKTWindowController::deSelectAllObjects()
{
    m_editor->deselectAll();
}

PageGraphicsContext *SKTWindowController::graphicsContext() const
{
    if (m_detached || !m_editor->document())
        return nullptr;
    return static_cast<PageGraphicsContext *>(m_editor->pageContext());
}

void SKTWindowController::removeTableBackgroundPattern()
{
    if (!m_detached && m_inserter->removeTableBackgroundImage())
        m_graphicView->update();
}

void SKTWindowController::stopEditingInGraphicView()
{
    if (!m_detached)
        m_graphicView->stopEditing();
}

// ------------------------------------------------------------ window events

void SKTWindowController::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (m_sideBarStale) {
                m_sideBarStale = false;
                switchSideBarView();
            }
        } else {
            windowDidResignMain();
        }
    }
    QMainWindow::changeEvent(event);
}

void SKTWindowController::windowDidResignMain()
{
    // Designs are single documents: the user saves them (closing asks).
    if (EditionSettings::shared().singleDocumentMode || m_detached)
        return;
    // A page never saved has no file to save to; a focus change opens no
    // save panel (closing asks).
    // The alert of a failed save takes the focus too: no second save then.
    // A save already running shows its progress window, which takes the
    // focus while the save turns the events: no save inside that save.
    if (m_document->fileURL().isEmpty() || m_savingOnResign || savewhileeventsturn::saveRunning())
        return;
    // A page left as it was opened keeps its file, bytes and time.
    if (!(m_document->isDocumentEdited() || m_document->documentChangedCounter() > 0))
        return;
    // The window's own sheets and small windows take the focus without the
    // user leaving the page.
    if (QWidget *active = QApplication::activeWindow(); active && active != this && isAncestorOf(active))
        return;
    for (const QDialog *sheet : findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        if (sheet->isVisible() && sheet->windowModality() != Qt::NonModal)
            return;
    // The user chose not to write this page over another window's save: a
    // focus change does not ask again (a save or closing does).
    if (PageDocumentOrigins::declinedAsItIs(m_document->tempSavePathLocal(), m_document->pageName(),
                                            m_document->fileURL()))
        return;
    // The save tells the user when it fails; the page then stays changed.
    m_savingOnResign = true;
    PageFileAnswers::savePageTo(*m_document, m_document->fileURL());
    m_savingOnResign = false;
}

void SKTWindowController::closeEvent(QCloseEvent *event)
{
    // Words being typed become the page's change now, so closing asks about them.
    if (!m_detached)
        m_graphicView->stopEditing();
    // Only the last window of a page asks about its changes.
    const bool lastWindow = m_document.use_count() <= 1;
    if (!m_detached && lastWindow && !m_changesAnswered) {
        // The question sits over this window, whichever is active.
        const AlertWindow::Over over(this);
        if (!m_closePrompt.canCloseDocument(*m_document, m_savePanel)) {
            event->ignore();
            return;
        }
    }
    if (lastWindow)
        m_pageSettings->hideAllDocPanels();
    stopObservingNotifications();
    detachDocument();
    event->accept();
    QMainWindow::closeEvent(event);
}
