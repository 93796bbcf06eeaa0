#pragma once
// A plain window around one page's canvas: the zooming scroll view with
// its rulers, the Edit, Arrange, Align and View menus of the canvas, and an
// Insert menu and palette drops served by the page's object inserter.
// The document window grows around it.
#include "canvas/SKTCanvasHost.h"

#include <QKeySequence>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class GridDialogs;
class ObjectInserter;
class SKTCanvasEditor;
class SKTDocument;
class SKTGraphicView;
class SKTGrid;
class SKTSelection;
class SKTZoomingScrollView;
class TableEditor;

class SKTWindowController : public QMainWindow, public SKTCanvasHost
{
    Q_OBJECT
public:
    explicit SKTWindowController(QWidget *parent = nullptr);
    ~SKTWindowController() override;

    // Reads a page document into this window. False with `error` set when
    // it cannot be read; the window then keeps its empty page.
    bool openPage(const QString &path, QString *error = nullptr);

    SKTDocument *document() const { return m_document.get(); }
    SKTSelection *selection() const { return m_selection; }
    SKTGrid *grid() const { return m_grid; }
    SKTCanvasEditor *editor() const { return m_editor; }
    SKTGraphicView *graphicView() const { return m_graphicView; }
    SKTZoomingScrollView *scrollView() const { return m_scrollView; }
    ObjectInserter *inserter() const { return m_inserter.get(); }
    // The table, photo-grid and section commands and their windows.
    TableEditor *tableEditor() const { return m_tableEditor.get(); }
    GridDialogs *gridDialogs() const { return m_gridDialogs; }
    // The MIME type of a palette item dragged onto the canvas; its data is
    // the item's drag name as UTF-8 text.
    static QString paletteItemMimeType();
    double zoomFactor() const { return m_zoomFactor; }
    // The menu action titled `title`, or null.
    QAction *action(const QString &title) const;
    // Enables each menu item by its validation.
    void validateActions();

    // --- SKTCanvasHost ---
    void graphicTouched() override;
    void refreshLayerListing() override {}
    void setZoomFactor(double factor) override { m_zoomFactor = factor; }
    void stopEditingInGraphicView() override;
    void deSelectAllObjects() override;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct MenuItem
    {
        QString title;
        QKeySequence shortcut;
        std::function<void()> perform;
        std::function<bool()> isEnabled;
    };
    void buildMenu(const QString &title, const std::vector<MenuItem> &items);
    void bindDocument();
    // Hands the canvas's last click and visible corner to the inserter
    // before an insertion.
    void syncInserter();
    void insert(const std::function<void()> &operation);
    void deleteSelection();
    void showBranchPopover();
    // The Table menu (SKTWindowController_tables.cpp).
    void buildTableMenu();

    std::unique_ptr<SKTDocument> m_document;
    SKTSelection *m_selection = nullptr;
    SKTGrid *m_grid = nullptr;
    SKTCanvasEditor *m_editor = nullptr;
    SKTGraphicView *m_graphicView = nullptr;
    SKTZoomingScrollView *m_scrollView = nullptr;
    std::unique_ptr<ObjectInserter> m_inserter;
    std::unique_ptr<TableEditor> m_tableEditor;
    GridDialogs *m_gridDialogs = nullptr;
    double m_zoomFactor = 1.0;
    std::vector<std::pair<QAction *, std::function<bool()>>> m_validations;
    QMenu *m_contextMenu = nullptr;
};
