#include "window/SKTWindowController.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionSettings.h"
#include "insertion/MultiplyViewController.h"
#include "insertion/ObjectInserter.h"
#include "insertion/TableEditor.h"
#include "model/PageContext.h"
#include "model/SKTDocument.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>

SKTWindowController::SKTWindowController(QWidget *parent)
    : QMainWindow(parent), m_document(std::make_unique<SKTDocument>())
{
    setObjectName(QStringLiteral("pageWindow"));
    m_selection = new SKTSelection(this);
    m_grid = new SKTGrid(this);
    m_editor = new SKTCanvasEditor(this);
    m_editor->setHost(this);
    m_editor->setSelection(m_selection);
    m_editor->setDocument(m_document.get());
    m_editor->setGrid(m_grid);
    const float startZoom = EditionSettings::shared().currentZoomFactor;
    m_zoomFactor = startZoom > 0 ? startZoom : 1.0;

    m_scrollView = new SKTZoomingScrollView(this);
    m_scrollView->setHost(this);
    m_graphicView = new SKTGraphicView(m_editor);
    m_scrollView->setGraphicView(m_graphicView);
    m_scrollView->setRulersVisible(true);
    setCentralWidget(m_scrollView);
    bindDocument();

    m_inserter = std::make_unique<ObjectInserter>(m_document.get());
    m_inserter->setHooks({[this] { return m_editor->selectionIndexes(); },
                          [this](const QList<int> &indexes) { m_editor->changeSelectionIndexes(indexes); },
                          [] { return QList<PageTile>(); }});
    m_graphicView->setAcceptDrops(true);
    m_graphicView->installEventFilter(this);

    auto hasSelection = [this] { return !m_selection->isEmpty(); };
    auto hasTwo = [this] { return m_selection->count() >= 2; };
    auto hasOne = [this] { return m_selection->count() == 1; };
    auto always = [] { return true; };
    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };

    buildMenu(tr("Edit"), {
        {tr("Undo"), QKeySequence::Undo, [this] { m_editor->undo(); },
         [this] { return m_document->undoManager()->canUndo(); }},
        {tr("Redo"), QKeySequence::Redo, [this] { m_editor->redo(); },
         [this] { return m_document->undoManager()->canRedo(); }},
        {tr("Delete"), {}, [this] { deleteSelection(); }, hasSelection},
        {tr("Select All"), QKeySequence::SelectAll, [this] { m_editor->selectAll(); }, always},
        {tr("Deselect All"), QKeySequence(QStringLiteral("Ctrl+Shift+A")), [this] { m_editor->deselectAll(); }, hasSelection},
    });
    buildMenu(tr("Arrange"), {
        {tr("Group"), QKeySequence(QStringLiteral("Ctrl+G")), [this] { m_editor->groupObjects(); }, hasTwo},
        {tr("Ungroup"), QKeySequence(QStringLiteral("Ctrl+Shift+G")), [this] { m_editor->unGroupObjects(); }, hasSelection},
        {tr("Lock"), QKeySequence(QStringLiteral("Ctrl+L")), [this] { m_editor->lockObjects(); }, hasSelection},
        {tr("Unlock"), QKeySequence(QStringLiteral("Ctrl+Shift+L")), [this] { m_editor->unLockObjects(); }, hasSelection},
        {tr("Scroll Lock"), {}, [this] { m_editor->scrollLockObjects(); }, hasSelection},
        {tr("Scroll Unlock"), {}, [this] { m_editor->unScrollLockObjects(); }, hasSelection},
        {tr("Bring Forward"), QKeySequence(QStringLiteral("Ctrl+]")), [this] { m_editor->bringForward(); }, hasOne},
        {tr("Send Backward"), QKeySequence(QStringLiteral("Ctrl+[")), [this] { m_editor->sendBackward(); }, hasOne},
        {tr("Bring To Front"), QKeySequence(QStringLiteral("Ctrl+Shift+]")), [this] { m_editor->bringToFront(); }, hasSelection},
        {tr("Send To Back"), QKeySequence(QStringLiteral("Ctrl+Shift+[")), [this] { m_editor->sendToBack(); }, hasSelection},
        {tr("Remove Layer Index"), {}, [this] { m_editor->removeManualLayerIndex(); }, hasSelection},
    });
    buildMenu(tr("Align"), {
        {tr("Align Left Edges"), {}, [this] { m_editor->alignLeftEdges(); }, hasTwo},
        {tr("Align Right Edges"), {}, [this] { m_editor->alignRightEdges(); }, hasTwo},
        {tr("Align Top Edges"), {}, [this] { m_editor->alignTopEdges(); }, hasTwo},
        {tr("Align Bottom Edges"), {}, [this] { m_editor->alignBottomEdges(); }, hasTwo},
        {tr("Align Horizontal Centers"), {}, [this] { m_editor->alignHorizontalCenters(); }, hasTwo},
        {tr("Align Vertical Centers"), {}, [this] { m_editor->alignVerticalCenters(); }, hasTwo},
        {tr("Distribute Horizontally"), {}, [this] { m_editor->alignHorizontalSpacing(); }, hasTwo},
        {tr("Distribute Vertically"), {}, [this] { m_editor->alignVerticalSpacing(); }, hasTwo},
        {tr("Align With Grid"), {}, [this] { m_editor->alignWithGrid(); },
         [this, hasSelection] { return hasSelection() && m_grid->canAlign(); }},
        {tr("Make Same Width"), {}, [this] { m_editor->makeSameWidth(); }, hasTwo},
        {tr("Make Same Height"), {}, [this] { m_editor->makeSameHeight(); }, hasTwo},
        {tr("Make Same Size"), {}, [this] { m_editor->makeSameSize(); }, hasTwo},
        {tr("Make Natural Size"), {}, [this] { m_editor->makeNaturalSize(); }, hasSelection},
        {tr("Center Group"), {}, [this] { m_editor->centerGroup(); }, hasSelection},
        {tr("Center Within Group"), {}, [this] { m_editor->centerWithinGroup(); }, hasSelection},
        {tr("Center On Canvas"), {}, [this] { m_editor->centerOnCanvas(); }, hasSelection},
    });
    buildMenu(tr("View"), {
        {tr("Show Ruler"), {}, [this] { m_scrollView->showOrHideRulers(); }, always},
        {tr("Show Grid"), {}, [this] { m_grid->setAlwaysShown(!m_grid->isAlwaysShown()); }, always},
        {tr("Snap to Grid"), {}, [this] { m_grid->setConstraining(!m_grid->isConstraining()); }, always},
    });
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
        {tr("Video Snippet"), {}, [this, ins] { insert([ins] { ins->addSnippet(ObjectInserter::Snippet::Video); }); }, always},
        {tr("Payment Button Snippet"), {}, [this, ins] { insert([ins] { ins->addSnippet(ObjectInserter::Snippet::Payment); }); },
         always},
        {tr("Product Badge"), {}, [this, ins] { insert([ins] { ins->addZibLink(1); }); }, always},
        {tr("Product Badge 2"), {}, [this, ins] { insert([ins] { ins->addZibLink(2); }); }, always},
        {tr("Product Badge 3"), {}, [this, ins] { insert([ins] { ins->addZibLink(3); }); }, always},
        {tr("Product Badge 4"), {}, [this, ins] { insert([ins] { ins->addZibLink(4); }); }, always},
    });
    buildTableMenu();
    // Check marks and the ruler item's title follow the state.
    auto followState = [this] {
        if (QAction *a = action(StringTables::localized(QStringLiteral("Show Ruler"))))
            a->setText(m_scrollView->rulersVisible() ? StringTables::localized(QStringLiteral("Hide Ruler"))
                                                     : StringTables::localized(QStringLiteral("Show Ruler")));
        if (QAction *a = action(StringTables::localized(QStringLiteral("Show Grid")))) {
            a->setCheckable(true);
            a->setChecked(m_grid->isAlwaysShown());
        }
        if (QAction *a = action(StringTables::localized(QStringLiteral("Snap to Grid")))) {
            a->setCheckable(true);
            a->setChecked(m_grid->isConstraining());
        }
    };
    followState();
    connect(m_grid, &SKTGrid::anyChanged, this, followState);
    connect(m_scrollView, &SKTZoomingScrollView::rulersVisibleChanged, this, followState);

    m_contextMenu = new QMenu(this);
    for (const char *title : {"Delete", "Group", "Ungroup", "Lock", "Unlock", "Bring To Front", "Send To Back",
                              "Align Left Edges", "Align Top Edges", "Make Same Width"}) {
        if (QAction *a = action(tr(title)))
            m_contextMenu->addAction(a);
    }
    m_graphicView->setContextMenu(m_contextMenu);
    connect(m_selection, &SKTSelection::selectionChanged, this, &SKTWindowController::validateActions);
    connect(m_document->undoManager(), &UndoManager::checkpoint, this, &SKTWindowController::validateActions);
    validateActions();
    PageContext::setCurrent(m_editor->pageContext());
    resize(1000, 760);
    m_graphicView->setFocus();
}

SKTWindowController::~SKTWindowController()
{
    // The canvas goes before the page it shows.
    m_editor->setDocument(nullptr);
    delete m_scrollView;
    m_scrollView = nullptr;
}

void SKTWindowController::buildMenu(const QString &title, const std::vector<MenuItem> &items)
{
    QMenu *menu = menuBar()->addMenu(title);
    for (const MenuItem &item : items) {
        QAction *a = menu->addAction(item.title);
        a->setObjectName(item.title);
        if (!item.shortcut.isEmpty())
            a->setShortcut(item.shortcut);
        connect(a, &QAction::triggered, this, item.perform);
        m_validations.emplace_back(a, item.isEnabled);
    }
    connect(menu, &QMenu::aboutToShow, this, &SKTWindowController::validateActions);
}

QAction *SKTWindowController::action(const QString &title) const
{
    for (const auto &[a, isEnabled] : m_validations)
        if (a->objectName() == title)
            return a;
    return nullptr;
}

void SKTWindowController::validateActions()
{
    for (const auto &[a, isEnabled] : m_validations)
        a->setEnabled(!isEnabled || isEnabled());
    UndoManager *undo = m_document->undoManager();
    if (QAction *a = action(StringTables::localized(QStringLiteral("Undo"))))
        a->setText(undo->canUndo() ? undo->undoMenuItemTitle() : StringTables::localized(QStringLiteral("Undo")));
    if (QAction *a = action(StringTables::localized(QStringLiteral("Redo"))))
        a->setText(undo->canRedo() ? undo->redoMenuItemTitle() : StringTables::localized(QStringLiteral("Redo")));
}

void SKTWindowController::bindDocument()
{
    m_graphicView->setCanvasSize(m_document->canvasSize());
    m_graphicView->setPageColor(m_document->pageColor());
    m_graphicView->setPageColorHexString(m_document->pageColorHexString());
    connect(m_document.get(), &SKTDocument::canvasSizeChanged, m_graphicView, &SKTGraphicView::setCanvasSize);
    const QString name = m_document->fileURL().isEmpty() ? StringTables::localized(QStringLiteral("Untitled"))
                                                         : QFileInfo(m_document->fileURL()).fileName();
    setWindowTitle(name);
}

bool SKTWindowController::openPage(const QString &path, QString *error)
{
    m_editor->deselectAll();
    if (!m_document->readFromURL(path, error))
        return false;
    // Reading is not an edit.
    m_document->undoManager()->removeAllActions();
    // The read replaces the page's graphics wholesale: bind them afresh.
    m_editor->setDocument(m_document.get());
    bindDocument();
    m_graphicView->update();
    validateActions();
    return true;
}

QString SKTWindowController::paletteItemMimeType()
{
    return QStringLiteral("application/x-zib-palette-item");
}

void SKTWindowController::syncInserter()
{
    m_inserter->setLastTouchPoint(m_editor->lastTouchPoint());
    // The viewport's top-left corner in canvas coordinates, not left of or
    // above the canvas when the canvas is smaller than the viewport.
    QPointF corner = m_graphicView->mapFrom(m_scrollView->viewport(), QPoint(0, 0));
    corner = QPointF(qMax(0.0, corner.x()), qMax(0.0, corner.y()));
    m_inserter->setVisibleOrigin(m_graphicView->canvasPointFromWidget(corner));
}

void SKTWindowController::insert(const std::function<void()> &operation)
{
    syncInserter();
    operation();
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
    // Responsive pages delete a section with its members and handle bar,
    // after asking; a cancel leaves the page as it was.
    if (EditionSettings::shared().responsiveMode && !m_inserter->checkForSelectedSections())
        return;
    m_editor->deleteSelection();
}

bool SKTWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_graphicView)
        return QMainWindow::eventFilter(watched, event);
    const QString mime = paletteItemMimeType();
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->mimeData()->hasFormat(mime)
            && ObjectInserter::isPaletteItem(QString::fromUtf8(drag->mimeData()->data(mime)))) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData()->hasFormat(mime)) {
            const QString name = QString::fromUtf8(drop->mimeData()->data(mime));
            const QPointF point = m_graphicView->canvasPointFromWidget(drop->position());
            syncInserter();
            if (m_inserter->dropPaletteItem(name, point, m_zoomFactor)) {
                drop->acceptProposedAction();
                m_graphicView->update();
                validateActions();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void SKTWindowController::graphicTouched()
{
    validateActions();
}

void SKTWindowController::stopEditingInGraphicView()
{
    m_graphicView->stopEditing();
}

void SKTWindowController::deSelectAllObjects()
{
    m_editor->deselectAll();
}

void SKTWindowController::changeEvent(QEvent *event)
{
    // Page questions of the graphics go to the active window's page.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        PageContext::setCurrent(m_editor->pageContext());
        EditionSettings::shared().currentZoomFactor = float(m_zoomFactor);
    }
    QMainWindow::changeEvent(event);
}
