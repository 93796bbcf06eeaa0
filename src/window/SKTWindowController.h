#pragma once
// The document window of one page: a split view with the side bar (page
// listing of the open website), the canvas in its zooming scroll view with
// rulers, and the inspector area (the Objects / Format / Layers side bar or
// the classic panel); the edition's toolbar; the Edit, Arrange, Align, View,
// Insert and Window menus; palette drops. It answers the canvas's host
// questions; while it is the active window its canvas answers the page
// questions of the graphics.
#include "canvas/SKTCanvasHost.h"
#include "canvas/ContextMenuValidation.h"
#include "pagefile/PageReadOptions.h"
#include "site/PageTileInfo.h"
#include "window/JobWindow.h"
#include "window/MenuKeys.h"
#include "window/MenuValidation.h"
#include "window/PageClosePrompt.h"
#include "window/SideBarEntries.h"
#include "widgets/SegmentedControl.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBar;
struct LabelTemplateHelper;
class FormatIconView;
class InspectorBinder;
class InspectorControls;
class InspectorEditHandlers;
class SKTSelectionProxy;
class GridDialogs;
class ObjectInserter;
class PageFileSave;
class PageGraphicsContext;
class SegmentedControl;
class SKTCanvasContextMenu;
class SKTCanvasEditor;
class SKTDocument;
class SKTGraphicView;
class SKTGrid;
class SKTSelection;
class SKTZoomingScrollView;
class TableEditor;
class ListingIconView;
class PageListingClipView;
class SiteSession;
class ZibNSButton;
class WindowColors;
struct SiteWindowState;
class QLabel;
class PublishCommands;
class AddNewPageViewController;
class FloatWindowController;
class WindowSheets;
class WindowPrintStock;
class CropImageSheet;
class SlideShow;
class WindowMasks;
class WindowPageSettings;
class ProfileViewController;

class SKTWindowController : public QMainWindow,
                            public SKTCanvasHost,
                            public MenuKeys::WindowKeyRules,
                            public JobWindow
{
    Q_OBJECT
    friend class WindowPageOpener;

public:
    // The window's title from the document's page title and file name.
    void refreshWindowTitle();
    // A window on a new, empty page.
    explicit SKTWindowController(QWidget *parent = nullptr);
    // Another window on an open page (the Window menu's new window).
    explicit SKTWindowController(std::shared_ptr<SKTDocument> document, QWidget *parent = nullptr);
    ~SKTWindowController() override;

    // --- Document (window/SKTWindowController.cpp) ---
    // Reads a page document into this window. False with `error` set when
    // it cannot be read; the window then keeps its page.
    bool openPage(const QString &path, QString *error = nullptr) override;
    // What a read of the page the window shows needs: the open site's
    // working copy, names and base template when the page is the site's.
    PageReadOptions pageReadOptions() const;
    // After a page was read: title, page colour, section fit, inspector.
    void pageWasRead();
    // The canvas shows the page's size, colour and background; the title follows it.
    void bindDocument();
    // Ends the window's ties to its page: the canvas shows nothing and the
    // window answers no page questions.
    void detachDocument();
    bool isDetached() const override { return m_detached; }
    // The user has answered about this page's changes for a quit: its
    // window closes without asking again.
    void setChangesAnswered(bool answered) { m_changesAnswered = answered; }
    // Asks about the page's changes before the window closes.
    PageClosePrompt &closePrompt() { return m_closePrompt; }

    SKTDocument *document() const override { return m_document.get(); }
    QMainWindow *mainWindow() override { return this; }
    // The page's save; a page never saved asks where through this window's
    // save panel.
    PageFileSave pageSave() const;
    const std::function<QString()> &savePanel() const override { return m_savePanel; }
    void setSavePanel(std::function<QString()> panel) { m_savePanel = std::move(panel); }
    SKTSelection *selection() const { return m_selection; }
    SKTGrid *grid() const { return m_grid; }
    SKTCanvasEditor *editor() const { return m_editor; }
    SKTGraphicView *graphicView() const override { return m_graphicView; }
    SKTZoomingScrollView *scrollView() const { return m_scrollView; }
    ObjectInserter *inserter() const override { return m_inserter.get(); }
    SKTCanvasContextMenu *canvasMenu() const { return m_canvasMenu; }
    // The table, photo-grid and section commands and their windows.
    TableEditor *tableEditor() const { return m_tableEditor.get(); }
    GridDialogs *gridDialogs() const { return m_gridDialogs; }
    // The MIME type of a palette item dragged onto the canvas; its data is
    // the item's drag name as UTF-8 text.
    static QString paletteItemMimeType();
    double zoomFactor() const { return m_zoomFactor; }
    // The menu action titled `title` (its English title), or null.
    QAction *action(const QString &title) const;
    // The menu action of a command, by its action name ("newDocumentWindow:").
    QAction *actionForSelector(const QString &selector) const override;
    // Where this window's menu bar holds the item of a command (its action
    // name, "showFormPreferences:") or of a menu (its outlet), as messages
    // name it: the menu titles joined by single right-pointing angle
    // quotation marks. Empty when the edition does not show the item.
    QString menuPathOf(const QString &selectorOrOutlet) const override;
    // Enables, shows, checks and titles each menu item by its validation.
    void validateActions();

    // The window's own answers for menu validation.
    MenuValidation::WindowState menuState() const;
    // Enables an action by `enabled` and, when it carries its action name
    // in the property "selector", by the menu rules, which also show, check
    // and title it.
    void validateMenuItem(QAction *item, bool enabled = true) const;
    // The canvas's answer for an item of one of its commands; none for
    // the window's other items.
    std::optional<MenuItemState> canvasItemState(QAction *item) const;
    // Whether `item`'s key acts also while its item is hidden: a canvas
    // command the edition does not leave out.
    bool keepsKeyWhileHidden(QAction *item) const override;
    // Whether `item`'s key acts now, validated as opening its menu would
    // (the window's actions validated already).
    bool keyEnabled(QAction *item) const override;

    // --- Commands ---
    SKTWindowController *newDocumentWindow();
    void toggleGridConstraining();
    void toggleGridShowing();
    void grabPageLink();
    void removeTableBackgroundPattern();
    void deSelectAllObjects() override;

    // --- Edition chrome (window/SKTWindowController_chrome.cpp) ---
    void selectWhichToolBarToUse();
    void setFormButtons()
    {
        selectWhichToolBarToUse();
        updatePreviewToolbarItem();
    }
    void prepareToLocalizeToolbarAndStuff();
    // The toolbar shown, and any toolbar the window built, by object name.
    QToolBar *currentToolbar() const;
    QToolBar *toolbarNamed(const QString &name) const;

    // --- Rulers and canvas sizes (window/SKTWindowController_chrome.cpp) ---
    void updateRulers(const QString &unitName);
    void updateRulers_points() { updateRulers(QStringLiteral("Points")); }
    void updateRulers_centimeters() { updateRulers(QStringLiteral("Centimeters")); }
    void updateRulers_inches() { updateRulers(QStringLiteral("Inches")); }
    SegmentedControl *canvasSizeToolbarItem() const { return m_canvasSizeToolbarItem; }
    SegmentedControl *mailCanvasSizeControl() const { return m_mailCanvasSizeControl; }
    void setCanvasSize();
    void setMobileCanvasSize();
    void setFullCanvasSize();
    void setWideCanvasSize();
    void setMailCanvasSize(int segment);
    // The width sheet of the menus: the same three widths as the toolbar's.
    void showMailCanvasSize();
    void setStandardMailCanvasSize();
    void setExtraWideMailCanvasSize();
    void setFlexMailCanvasSize();
    // The mail width of the page's own width type.
    void adjustCanvasSizeType();

    // --- Split view, inspector and side bar (window/SKTWindowController_layout.cpp) ---
    QSplitter *splitView() const { return m_splitView; }
    QSplitter *sidebarSplitView() const { return m_sidebarSplitView; }
    QWidget *topSidebarView() const { return m_topSidebarView; }
    QScrollArea *pageListingView() const { return m_pageListingView; }
    QLineEdit *searchField() const { return m_searchField; }
    QWidget *inspectorView() const { return m_inspectorView; }
    QWidget *canvasPane() const { return m_canvasPane; }
    void toggleInspector();
    void toggleSidebarDrawer() { toggleInspector(); }
    void collapseInspector();
    void reopenInspector();
    void resetZoomScrollViewSize();
    void prepSingleDocWindow();
    // The website shown in this window; empty while none is open.
    const QString &openWebsiteFolder() const override { return m_openWebsiteFolder; }
    void setOpenWebsiteFolder(const QString &folder);
    // Every tile read from its page (the listing finishes reading first).
    const QList<PageTileInfo> &siteIconArray() const override;
    void setSiteIconArray(const QList<PageTileInfo> &tiles);
    // Lays the page tiles out again, keeping those that match `filter`.
    void refreshPageIcons(const QString &filter);
    int pageListingLayoutCount() const { return m_pageListingLayoutCount; }
    void respondToSubviewChange();

    // Side bar of the drag-and-drop editions.
    SegmentedControl *sidebarSwitchSegmentedControl() const { return m_sidebarSwitch; }
    void switchSideBarView();
    void clearInspectorView();
    void removeAllInspectorSubViews();
    void clearInspectorComponentViews();
    // The Objects and Layers tabs (window/SKTWindowController_palette.cpp).
    void showObjectsList();
    void showFormattingOptions();
    void showLayers();
    void createInspectorPanel();
    QWidget *fontView() const { return m_fontView; }
    QWidget *colorView() const { return m_colorView; }
    QWidget *effectsView() const { return m_effectsView; }
    // This window's entries of the palette, the Format tab and the Layers tab.
    SideBarEntries &sideBarEntries() { return m_sideBarEntries; }
    const SideBarEntries &sideBarEntries() const { return m_sideBarEntries; }
    // Takes a row into the Layers tab: pressed, it selects its object.
    void addLayerIconView(FormatIconView *view);

    // --- Inspector controls, bindings and edit handlers (window/SKTWindowController_inspector.cpp) ---
    // Makes every inspector control once, with its action.
    void initializeInspectorElements();
    void restoreBinding();
    void unbindEverything();
    void switchInspectorView();
    // Centres `view` horizontally in an outer view `outerWidth` wide, in whole points.
    static void centerInView(double outerWidth, QWidget *view);
    InspectorControls *inspectorControls() const { return m_inspectorControls; }
    SKTSelectionProxy *selectionProxy() const { return m_selectionProxy; }
    InspectorBinder *inspectorBinder() const { return m_inspectorBinder; }
    InspectorEditHandlers *editHandlers() const { return m_editHandlers; }
    void updateLineSpacing() override;

    // --- Format tab and cell alignment (window/SKTWindowController_format.cpp) ---
    QLabel *formatPanelLabelTextField() const;
    QScrollArea *dragObjectsScrollView() const;
    void refreshTable();
    void refreshAllTable() { refreshTable(); }
    // `side`: "top", "bottom", "left" or "right".
    void updateMarginAndPadding(const QString &side);
    void resignMaxWidthTextField();
    void resignSectionIDTextField();
    // Colour buttons, the swatch popover and the page colour.
    WindowColors &colors() const { return *m_colors; }
    // Cell alignment of responsive sections.
    void updateSectionPadding();
    void refocusResponsiveAlignment(SKTGraphic &section) override;
    void updateResponsiveAlignment();

    // The page questions of the page shown (sections, cells, placement);
    // null while the window has no page.
    PageGraphicsContext *graphicsContext() const;
    // A click beside the canvas ends its text editing.
    void stopEditingInGraphicView() override;

    // --- Website: listing, regeneration, preview and form commands
    //     (window/SKTWindowController_site.cpp, window/SKTWindowController_pageListing.cpp) ---
    SiteSession &siteSession() const override;
    // Opens the site folder in this window: lists its pages and shows the
    // first (or keeps the page shown when it belongs to the site).
    void setOpenWebsiteFolderPath(const QString &siteFolder);
    // Lists the site again. `shownFirst`: the names and the page shown at
    // once, the other tiles read between events (opening a site, the
    // listing's own refreshes); a command that goes on to read the tiles
    // lists them whole.
    void refreshWebsite(bool shownFirst = false) override;
    void totalRefreshWebsite();
    void forceRefreshWebsite() override;
    void loopThroughPages(int force) override;
    void sortByDate();
    void sortByFileName();
    // The side bar's width: the edition's room for tiles and the listing's
    // scroll bar beside it.
    int listingSidebarWidth() const;
    void refreshPageListingDisplay();
    // Saves the page being left and opens the tile's page; false (with the
    // previous page shown again) when it cannot be opened.
    // `saveShown` false: the page shown is left unsaved (a regeneration has
    // just rewritten it on disk).
    bool launchSelected(ZibNSButton *tile, bool saveShown = true) override;
    void resetAllButtons();
    void view1Column() { adjustViewColumn(1); }
    void view2Column() { adjustViewColumn(2); }
    void view3Column() { adjustViewColumn(3); }
    void adjustViewColumn(int columns);
    void updateCurrentlySelectedZibButton();
    void updateCurrentButtonColor();
    // The shown page's tile drawn from the page as it is now, saved or not.
    void drawShownPageTile();
    ZibNSButton *findCurrentlySelectedZibButton(const QString &pageName) const override;
    ZibNSButton *grabZibButtonWithPageName(const QString &name) const;
    bool determinePageClicked();
    ListingIconView *grabPageClicked(const QPoint &point) const;
    void rearrangePageOrder(QWidget *view, const QString &pageName, const QPoint &point);
    void movePage(const QStringList &names, const QString &target);
    void grabDraggedInPage(QWidget *view, bool save, const QString &path);
    // The page tiles of the listing, in siteIconArray order (every one read
    // from its page: the listing finishes reading first), and the grid
    // cells of the last layout.
    QList<ZibNSButton *> pageTiles() const override;
    // A site's listing shows every page's name at once and reads the pages
    // behind the tiles a few at a time, those in view first, between the
    // user's events. Tiles not read yet; 0 once the listing is whole.
    int pendingTileCount() const;
    // Reads the tiles still pending now: whatever needs every page (the
    // site's commands, the search) calls it first. Menu validation does not.
    void finishPageListing() const;
    // Reads the tile of the page document at `path` now when it is a page
    // of the open site still pending: its page goes into the working copy.
    void readListedPage(const QString &path);
    QList<ListingIconView *> pageIconViews() const;
    PageListingClipView *pageListingClipView() const;
    QLabel *websiteSummaryLabel() const;
    QString selectedPageName() const;
    // Form pages and the plain text box of the publishing side.
    bool showAddFormObjects() const;
    // The form settings window of the page.
    void showFormPreferences() override;
    std::shared_ptr<SKTGraphic> addGraphicViewTextBox(const QString &text, const QString &link, int groupNumber,
                                                      const QRectF &frame) override;
    // Previews of the page as a browser shows it (desktop and mobile).
    void showWebPreview() override;
    void showMobileWebPreview();
    QAction *previewToolbarItem() const;
    void updatePreviewToolbarItem();

    // --- Publishing, export and sharing (window/SKTWindowController_publish.cpp) ---
    PublishCommands *publishCommands() const override { return m_publish; }
    // --- Pages of the website: the File menu, the add-page dialog and the
    //     page commands (window/SKTWindowController_pages.cpp) ---
    void showAddNewPageWindow();
    void showAddNewFromTemplateWindow();
    void showAddNewFormWindow();
    void showAddBaseTemplateWindow();
    void showAddWebsiteHeader();
    void showAddWebsiteFooter();
    void addNewDirectlyFromTemplate();
    // The template chooser's answer while a page is being added.
    void saveNewPageAndChooseTemplate(const QString &categoryFolder, const QString &fileName);
    // From the dialog's own "Add", a refused name is shown in the dialog,
    // which stays open; otherwise it is an alert.
    void saveNewPage(bool fromDialog = false);
    // False (after its alert) when the new page file name may not be used.
    bool runNewFileCreationChecks(const QString &fileName) override;
    void cancelAddNewPageWindowControllerSheet();
    AddNewPageViewController *addNewPageViewController() const;
    void launchUsingBaseTemplate(AddNewPageViewController *controller);
    void deletePage();
    void duplicatePage();
    void insertBlankPage();
    void directlyAddBlankPage();
    void directlyAddHeader();
    void directlyAddFooter();
    void showMultiDocEditorAlert();
    // The label maker's "Enter address here" box at (10, 10) on a page
    // without graphics, as part of the page a site opens on (no edit);
    // nothing in the other editions. On the first page of a project made
    // just now (`newProject`) the box is written with the page, so every
    // later read of the page holds it.
    void addPlaceHolder(bool newProject = false);
    bool wantsPlaceHolder() const;
    // The canvas's label address placeholder at `point`.
    void addPlaceHolderAddress(const QPointF &point);

    // --- Print stock and templates, rotation and bleed ---
    WindowPrintStock &printStock() const override { return *m_printStock; }
    // The print layout sheet: the card pop-ups and the bleed option.
    void setupPrintLayoutView();

    // --- Canvas size, page title, background video and slide link sheets ---
    WindowSheets &sheets() const { return *m_sheets; }
    // The crop sheet on the selected image's picture; "Use" replaces it.
    void launchCropImagePanel();
    CropImageSheet *cropImageSheet() const;
    // The selected slideshow's slides in a window of their own.
    void showSlidesWindow();
    SlideShow *slidesWindow() const;
    // --- Image masks, choosers and popovers (window/SKTWindowController_choosers.cpp) ---
    WindowMasks &masks() const { return *m_masks; }
    // The mask chooser in the window's shared popover, beside the "Mask Shape" button.
    void selectMaskImage();
    void showShapePopOver() { selectDefaultShapes(); }
    void showTextViewPopOver() { selectDefaultTextViews(); }
    void selectDefaultShapes();
    void selectDefaultTextViews();
    void addShapeSelected(int tag);
    void addTextViewSelected(int tag);
    void cancelFloatWindowControllerSheet();
    FloatWindowController *floatWindowController() const;
    // The shared popover: closes the one shown and shows `popover` at the
    // canvas's visible origin.
    void showZibPopOver(QWidget *popover) override;
    QWidget *zibPopOver() const;
    void showProfilePopOver();
    void displayProfilePopover();
    void hideProfilePopover();
    void resetProfilePopoverPosition();
    QWidget *profilePopover() const;
    ProfileViewController *profileViewController() const;
    // --- Page preferences, page background and website settings ---
    WindowPageSettings &pageSettings() const { return *m_pageSettings; }

    // --- SKTCanvasHost ---
    void graphicTouched() override;
    // Rebuilds the Layers tab when it is showing (window/SKTWindowController_palette.cpp).
    void refreshLayerListing() override;
    void setZoomFactor(double factor) override { m_zoomFactor = factor; }

Q_SIGNALS:
    // The page tiles were laid out again.
    void pageListingLaidOut();
    // Every tile of the listing has been read from its page.
    void pageListingFilled();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct MenuItem
    {
        QString title;
        QKeySequence shortcut;
        std::function<void()> perform;
        std::function<bool()> isEnabled;
        // The command's action name; its menu rules apply when set.
        QString selector = {};
        // A command of the canvas ("cut:"): the canvas's rules apply, and
        // also those of the right-click submenu that holds it (`within`).
        QString canvasAction = {};
        QString within = {};
    };
    QMenu *buildMenu(const QString &title, const std::vector<MenuItem> &items);
    void addMenuItems(QMenu *menu, const std::vector<MenuItem> &items);
    void buildWindow();
    // The Edit, Arrange and Align menus; the View menu; the Insert menu;
    // the canvas's right-click menu.
    void buildEditingMenus();
    void buildViewMenu();
    void buildInsertMenu();
    void buildCanvasContextMenu();
    void windowDidLoad();
    void buildChrome();
    void buildLayout();
    void observeNotifications();
    void stopObservingNotifications();
    // A page of the site listed anew could not be read: the user is told
    // why, and the window shows the site's first page, or none, instead.
    void listedPageNotRead(const SiteSession &session, const QString &path, const QString &error);
    // Another window's document was saved (pageDocumentSaved).
    void pageDocumentSavedElsewhere(const SKTDocument *saver);
    // Edits of the shown page not yet saved, words being typed among them.
    bool hasUnsavedPageChanges() const;
    // The page's changes saved as a page switch saves them, then the site listed again.
    void saveAndRefreshWebsite();
    // Hands the canvas's last click and visible corner to the inserter
    // before an insertion.
    void syncInserter();
    // Runs a menu insertion as one undo step, named "Add <what>" (by the
    // menu item that sent it when `what` is empty), placed clear of what
    // is on the page.
    void insert(const std::function<void()> &operation, const QString &what = {});
    void deleteSelection();
    void showBranchPopover();
    void installTableCommandsInCanvasMenu();
    // The Form menu, the form items of the context menu and the delete rule (SKTWindowController_forms.cpp).
    void installFormCommands();
    // The snippet and saved-text commands and their windows (SKTWindowController_snippets.cpp).
    void installSnippetCommands();
    // The slide, picture, photo-grid and cell-picture rows of the context
    // menu, the crop sheet and the slides window (SKTWindowController_media.cpp).
    void installMediaCommands();
    // Saves the page when the user leaves the window.
    void windowDidResignMain();
    void setCanvasFrame(double width, double height);
    // The print, rotation and template commands (SKTWindowController_chrome.cpp).
    void installTemplateCommands();
    void setDocumentMailWidth(const QString &type);
    // The inspector (SKTWindowController_inspector.cpp).
    void buildClassicInspectorPanel();
    void setupInspectorViewCommonElements();
    void createInspectorPanel_noDrag();
    void installInspectorActions();
    void syncSelectionProxy();
    void inspectorSelectionTouched();
    // Shows the classic panel's text controls only for selections with text.
    void showClassicControlsForSelection();
    // The Table menu (SKTWindowController_tables.cpp).
    void buildTableMenu();
    // The Website menu, the listing's drop and menu wiring and the site
    // notifications (SKTWindowController_site.cpp).
    void buildSiteListing();
    SiteWindowState &siteState() const;
    void openTileFromListing(ZibNSButton *tile);
    // The listing's tiles as they are, read or pending.
    QList<ZibNSButton *> listedTiles() const;
    void startFillingPageListing();
    // Makes and places the grid cells near the listing's view; with
    // `newOnly` the cells made already stay as they are.
    void placeListingCells(bool newOnly);
    void fillPageListingSlice();
    // Reads one pending tile and shows what was read; false when it was read already.
    bool fillListedTile(int index);
    void showFilledTile(int index);
    bool m_validatingActions = false;
    // The Publish menu and its commands (SKTWindowController_publish.cpp).
    void installPublishCommands();
    PublishCommands *m_publish = nullptr;
    // Mask, chooser and profile popover commands (SKTWindowController_choosers.cpp).
    void installChooserCommands();
    struct ChooserState;
    ChooserState &chooserState() const;
    // The File menu and the listing's page commands (SKTWindowController_pages.cpp).
    void installPageCommands();
    AddNewPageViewController *makeAddNewPageDialog();
    // Opens the site's page `fileName` after the site was listed again.
    bool openAddedPage(const QString &fileName);
    // A page just added keeps `stock`, the print stock of the page open
    // before it (print editions), gets the address placeholder when asked,
    // and is saved with them.
    void finishAddedPage(const LabelTemplateHelper &stock, bool placeholder);
    // The page and website settings commands (SKTWindowController_chrome.cpp).
    void installPagePreferenceCommands();
    std::unique_ptr<WindowPageSettings> m_pageSettings;

    std::shared_ptr<SKTDocument> m_document;
    SKTSelection *m_selection = nullptr;
    SKTGrid *m_grid = nullptr;
    SKTCanvasEditor *m_editor = nullptr;
    SKTGraphicView *m_graphicView = nullptr;
    SKTZoomingScrollView *m_scrollView = nullptr;
    std::unique_ptr<ObjectInserter> m_inserter;
    std::function<QString()> m_savePanel;
    std::unique_ptr<TableEditor> m_tableEditor;
    GridDialogs *m_gridDialogs = nullptr;
    double m_zoomFactor = 1.0;
    bool m_detached = false;
    // The first page read into the window was fitted to its width.
    bool m_firstPageFitted = false;
    bool m_savingOnResign = false;
    bool m_changesAnswered = false;
    PageClosePrompt m_closePrompt;
    std::vector<std::pair<QAction *, std::function<bool()>>> m_validations;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_pageListingMenu = nullptr;

    // Chrome
    QList<QToolBar *> m_toolbars;
    QPointer<QToolBar> m_currentToolbar;
    SegmentedControl *m_canvasSizeToolbarItem = nullptr;
    SegmentedControl *m_mailCanvasSizeControl = nullptr;
    std::unique_ptr<WindowPrintStock> m_printStock;

    // Layout
    QSplitter *m_splitView = nullptr;
    QSplitter *m_sidebarSplitView = nullptr;
    QWidget *m_topSidebarView = nullptr;
    QScrollArea *m_pageListingView = nullptr;
    QLineEdit *m_searchField = nullptr;
    QWidget *m_canvasPane = nullptr;
    QWidget *m_inspectorView = nullptr;
    QTimer *m_subviewChangeTimer = nullptr;
    int m_inspectorWidth = 0;
    QString m_openWebsiteFolder;
    // A save of another window is to be followed (pageDocumentSavedElsewhere).
    bool m_followSaveQueued = false;
    QList<PageTileInfo> m_siteIconArray;
    int m_pageListingLayoutCount = 0;

    // Side bar and classic panel
    QPointer<SegmentedControl> m_sidebarSwitch;
    QPointer<QWidget> m_fontView;
    QPointer<QWidget> m_colorView;
    QPointer<QWidget> m_effectsView;
    // Another page was read while this window was in the background: its
    // side bar is rebuilt when it is active again.
    bool m_sideBarStale = false;
    SideBarEntries m_sideBarEntries;
    SKTCanvasContextMenu *m_canvasMenu = nullptr;

    // Inspector
    InspectorControls *m_inspectorControls = nullptr;
    SKTSelectionProxy *m_selectionProxy = nullptr;
    InspectorBinder *m_inspectorBinder = nullptr;
    InspectorEditHandlers *m_editHandlers = nullptr;
    QPointer<QScrollArea> m_inspectorTabScrollView;
    // Format tab (SKTWindowController_format.cpp).
    void installFormatActions();
    void placeSectionControls(FormatIconView *view, const struct FormatSection &section);
    void placeCellAligned(SKTGraphic &graphic, int alignment);
    QPointer<QLabel> m_formatPanelLabel;
    QPointer<QScrollArea> m_formatScrollView;
    std::unique_ptr<WindowColors> m_colors;
    std::unique_ptr<WindowMasks> m_masks;

    // The Page and Help menus (SKTWindowController_chrome.cpp).
    void installSheetCommands();
    std::unique_ptr<WindowSheets> m_sheets;
    QPointer<CropImageSheet> m_cropSheet;
    QPointer<SlideShow> m_slidesWindow;

    // Website listing state (SKTWindowController_site.cpp).
    mutable std::unique_ptr<SiteWindowState> m_site;
};
