// The split view of the document window (side bar, canvas, inspector), the
// window's set-up steps, the page listing of the open website, the inspector
// collapse and the side bar's switch and highlight protocol.
#include "window/SKTWindowController.h"
#include "window/WindowPrintStock.h"
#include "window/WindowSheets.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTRulerView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "window/DragIconView.h"
#include "inspector/InspectorControls.h"
#include "window/FormatIconView.h"
#include "window/TouchBarStrip.h"
#include "window/listing/PageListingScrollview.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kTopSidebarHeight = 80;
constexpr int kDefaultSidebarWidth = 220;
constexpr int kCanvasPaneWidth = 1000;
constexpr int kInspectorWidth = 270;
constexpr int kSwitchHeight = 25;
constexpr int kPageRowHeight = 40;
constexpr int kSubviewChangeDelayMs = 100;

} // namespace

void SKTWindowController::buildLayout()
{
    m_splitView = new QSplitter(Qt::Horizontal, this);
    m_splitView->setObjectName(QStringLiteral("splitView"));
    m_splitView->setChildrenCollapsible(false);
    // Widths add up to the split view's own: the side bar and the inspector
    // draw their own edges.
    m_splitView->setHandleWidth(0);

    // Side bar: the top part keeps its 80 points, the listing takes the rest.
    m_sidebarSplitView = new QSplitter(Qt::Vertical);
    m_sidebarSplitView->setObjectName(QStringLiteral("sidebarSplitView"));
    m_sidebarSplitView->setChildrenCollapsible(false);
    m_sidebarSplitView->setHandleWidth(1);
    m_topSidebarView = new QWidget;
    m_topSidebarView->setObjectName(QStringLiteral("topSidebarView"));
    m_topSidebarView->setFixedHeight(kTopSidebarHeight);
    auto *top = new QVBoxLayout(m_topSidebarView);
    top->setContentsMargins(6, 6, 6, 6);
    auto *summary = new QLabel(localized(QStringLiteral("Pages")), m_topSidebarView);
    summary->setObjectName(QStringLiteral("websiteSummaryLabel"));
    top->addWidget(summary);
    m_searchField = new QLineEdit(m_topSidebarView);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(localized(QStringLiteral("Search")));
    m_searchField->setClearButtonEnabled(true);
    top->addWidget(m_searchField);
    connect(m_searchField, &QLineEdit::textChanged, this, &SKTWindowController::refreshPageIcons);
    m_pageListingView = new PageListingScrollview;
    m_pageListingView->setObjectName(QStringLiteral("pageListingView"));
    m_pageListingView->setWidgetResizable(true);
    m_pageListingView->setFrameShape(QFrame::NoFrame);
    m_pageListingView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pageListingView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_pageListingMenu->popup(m_pageListingView->mapToGlobal(pos)); });
    m_sidebarSplitView->addWidget(m_topSidebarView);
    m_sidebarSplitView->addWidget(m_pageListingView);
    m_sidebarSplitView->setStretchFactor(0, 0);
    m_sidebarSplitView->setStretchFactor(1, 1);
    // Its divider does not move.
    m_sidebarSplitView->handle(1)->setEnabled(false);

    // The canvas pane: the scroll view fills it.
    m_canvasPane = new QWidget;
    m_canvasPane->setObjectName(QStringLiteral("canvasPane"));
    auto *pane = new QHBoxLayout(m_canvasPane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scrollView, 1);
    column->addWidget(new TouchBarStrip(this), 0);
    pane->addLayout(column, 1);
    pane->addStretch(0);

    m_inspectorView = new QWidget;
    m_inspectorView->setObjectName(QStringLiteral("inspectorView"));
    m_inspectorView->setMinimumWidth(1);
    m_inspectorView->resize(kInspectorWidth, m_inspectorView->height());

    m_splitView->addWidget(m_sidebarSplitView);
    m_splitView->addWidget(m_canvasPane);
    m_splitView->addWidget(m_inspectorView);
    // Only the canvas takes the window's size changes.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setStretchFactor(2, 0);
    // The side bar's divider moves; the inspector's does not.
    m_splitView->handle(2)->setEnabled(false);
    setCentralWidget(m_splitView);

    m_subviewChangeTimer = new QTimer(this);
    m_subviewChangeTimer->setObjectName(QStringLiteral("pageListingRefreshTimer"));
    m_subviewChangeTimer->setSingleShot(true);
    m_subviewChangeTimer->setInterval(kSubviewChangeDelayMs);
    connect(m_subviewChangeTimer, &QTimer::timeout, this, &SKTWindowController::respondToSubviewChange);
    // Each step of a resize restarts the wait, so the tiles are laid out once.
    m_sidebarSplitView->installEventFilter(this);
}

void SKTWindowController::windowDidLoad()
{
    const EditionSettings &settings = EditionSettings::shared();
    // Ruler units: the user's choice, else the edition's, else points.
    QString unit = UserDefaults::standard().stringForKey(QStringLiteral("RulerUnits"));
    if (unit.isEmpty())
        unit = settings.measurementUnitName;
    if (unit.isEmpty())
        unit = QStringLiteral("Points");
    m_scrollView->horizontalRuler()->setMeasurementUnits(unit);
    m_scrollView->verticalRuler()->setMeasurementUnits(unit);

    initializeInspectorElements();
    createInspectorPanel();

    // A page of no open website has no listing beside it.
    prepSingleDocWindow();
    resize(kCanvasPaneWidth + kInspectorWidth, 760);
    m_splitView->setSizes({0, kCanvasPaneWidth, kInspectorWidth});

    if (!settings.showInspectorAtStart) {
        collapseInspector();
        // Viewers start without the inspector and without its room.
        if (settings.templateViewerMode)
            resize(width() - kInspectorWidth, height());
    }

    selectWhichToolBarToUse();
    setFormButtons();
    prepareToLocalizeToolbarAndStuff();
    m_printStock->fillTemplatePopups();
    // Round and oval stock shape the canvas from the start.
    if (!m_printStock->pageStock().isEmpty())
        m_sheets->resetCanvasSize();
    validateActions();
    resetZoomScrollViewSize();
}

void SKTWindowController::observeNotifications()
{
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(QStringLiteral("displayToolbars"), this, &SKTWindowController::setFormButtons);
    // A press in this window's lists clears this window's entries only.
    nc.addObserver(QStringLiteral("clearDragAndDropIcons"), this, [this](const NotificationCenter::Notification &n) {
        if (m_sideBarEntries.holdsDragIconView(n.object))
            m_sideBarEntries.clearDragAndDropIcons();
    });
    nc.addObserver(QStringLiteral("clearLayerListingIcons"), this, [this](const NotificationCenter::Notification &n) {
        if (m_sideBarEntries.holdsLayerIconView(n.object))
            m_sideBarEntries.clearLayerListingIcons();
    });
    nc.addObserver(QStringLiteral("refreshInspectorPanel"), this, [this](const NotificationCenter::Notification &n) {
        if (!EditionSettings::shared().dragAndDropEditor)
            return;
        // Another page's read is taken up once this window is active again:
        // rebuilt at once, every open would cost more with every window open.
        if (n.object && n.object != m_document.get() && !isActiveWindow()) {
            m_sideBarStale = true;
            return;
        }
        m_sideBarStale = false;
        switchSideBarView();
    });
}

void SKTWindowController::stopObservingNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// ------------------------------------------------------------ split view

void SKTWindowController::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    resetZoomScrollViewSize();
}

void SKTWindowController::resetZoomScrollViewSize()
{
    if (m_openWebsiteFolder.isEmpty() || !m_splitView)
        return;
    // The scroll view takes all the width beside the side bar and the
    // inspector, also when that is wider than the page: a maximised window
    // shows the page with room around it, not an empty strip.
    m_scrollView->setMaximumWidth(QWIDGETSIZE_MAX);
}

void SKTWindowController::toggleInspector()
{
    if (m_inspectorView->isHidden())
        reopenInspector();
    else
        collapseInspector();
}

void SKTWindowController::collapseInspector()
{
    unbindEverything();
    // Before the first layout the split view has no sizes yet.
    if (!m_inspectorView->isHidden() && m_splitView->sizes().value(2) > 1)
        m_inspectorWidth = m_splitView->sizes().value(2);
    m_inspectorView->hide();
    resetZoomScrollViewSize();
}

void SKTWindowController::reopenInspector()
{
    // The inspector comes back at its width, taken from the canvas.
    QList<int> sizes = m_splitView->sizes();
    m_inspectorView->show();
    if (sizes.size() == 3) {
        const int width = m_inspectorWidth > 0 ? m_inspectorWidth : kInspectorWidth;
        sizes[1] = qMax(0, sizes[1] + sizes[2] - width);
        sizes[2] = width;
        m_splitView->setSizes(sizes);
    }
    createInspectorPanel();
    resetZoomScrollViewSize();
}

void SKTWindowController::prepSingleDocWindow()
{
    // A single document has no page listing.
    m_sidebarSplitView->hide();
}

int SKTWindowController::listingSidebarWidth() const
{
    // The edition's width is the tiles' room; the listing's scroll bar
    // (which overlays the tiles where the edition was drawn) comes beside it,
    // so it never cuts a name or a date, nor squeezes the search field.
    const EditionSettings &settings = EditionSettings::shared();
    const int tiles = settings.sidebarWidth > 0 ? settings.sidebarWidth : kDefaultSidebarWidth;
    const QScrollBar *bar = m_pageListingView->verticalScrollBar();
    return tiles + bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

void SKTWindowController::setOpenWebsiteFolder(const QString &folder)
{
    m_openWebsiteFolder = folder;
    if (folder.isEmpty()) {
        prepSingleDocWindow();
    } else if (m_sidebarSplitView->isHidden()) {
        // A site lists its pages also in the single-document editions (the
        // folder opened for personalised copies). The listing takes its
        // width from the canvas.
        const int sidebarWidth = listingSidebarWidth();
        QList<int> sizes = m_splitView->sizes();
        m_sidebarSplitView->show();
        sizes[1] = qMax(0, sizes[1] - sidebarWidth);
        sizes[0] = sidebarWidth;
        m_splitView->setSizes(sizes);
        refreshPageIcons(m_searchField->text());
    }
    resetZoomScrollViewSize();
}

void SKTWindowController::respondToSubviewChange()
{
    refreshPageIcons(m_searchField->text());
}

// ------------------------------------------------------------ inspector and side bar

void SKTWindowController::createInspectorPanel()
{
    if (EditionSettings::shared().dragAndDropEditor) {
        switchSideBarView();
        return;
    }
    buildClassicInspectorPanel();
}

void SKTWindowController::switchSideBarView()
{
    const int segment = m_sidebarSwitch ? m_sidebarSwitch->selectedSegment() : 0;
    switch (segment) {
    case 0:
        showObjectsList();
        break;
    case 1:
        showFormattingOptions();
        break;
    case 2:
        showLayers();
        break;
    default:
        break;
    }
}

void SKTWindowController::clearInspectorView()
{
    if (!m_sidebarSwitch || m_sidebarSwitch->parentWidget() != m_inspectorView) {
        const int w = m_inspectorView->width();
        m_sidebarSwitch = new SegmentedControl({localized(QStringLiteral("Objects")), localized(QStringLiteral("Format")),
                                                localized(QStringLiteral("Layers"))},
                                               m_inspectorView);
        m_sidebarSwitch->setObjectName(QStringLiteral("sidebarSwitchSegmentedControl"));
        m_sidebarSwitch->setGeometry(-2, 0, w, kSwitchHeight);
        m_sidebarSwitch->setSelectedSegment(0);
        connect(m_sidebarSwitch, &SegmentedControl::activated, this, [this] { switchSideBarView(); });
        m_sidebarSwitch->show();
    }
    removeAllInspectorSubViews();
}

void SKTWindowController::removeAllInspectorSubViews()
{
    // The controls outlive the views that show them.
    if (m_inspectorControls)
        m_inspectorControls->reclaim();
    for (QWidget *child : m_inspectorView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_sidebarSwitch)
            delete child;
}

void SKTWindowController::clearInspectorComponentViews()
{
    if (m_inspectorControls)
        m_inspectorControls->reclaim();
    for (QWidget *view : {m_fontView.data(), m_colorView.data(), m_effectsView.data()})
        if (view)
            qDeleteAll(view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

void SKTWindowController::addLayerIconView(FormatIconView *view)
{
    m_sideBarEntries.addLayerIconView(view);
    connect(view, &FormatIconView::manuallySelectObject, this, [this](int index) {
        if (!m_detached)
            m_editor->manuallySelectObject(index);
    });
}
