#pragma once
// TableEditor: the canvas's structural edits of tables, photo grids and
// section columns, headless. It acts on the inserter's slots (the selected
// table or photo grid and the last touch point) and keeps every grid valid:
// each spot of rows x columns holds exactly one cell, no cell lies outside
// the grid, no temporary spot is left behind, at most one picture per spot
// and counts of at least 1. Every public edit is one undo step that puts
// back the cells, pictures, counts and bounds of the grids it touched.
#include "insertion/ObjectInserter.h"
#include "model/SKTGraphic.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class SKTDocument;
class SKTGalleryGrid;
class SKTTable;

class TableEditor
{
public:
    explicit TableEditor(ObjectInserter &inserter);

    ObjectInserter &inserter() const { return m_inserter; }
    SKTDocument *document() const;

    // --- What the menus offer (each may store the grid it found) ---
    // A table that is none of the grid widgets (sections, bars, menus,
    // carousels, panels, hover captions).
    static bool isPlainTable(const SKTTable &table);
    // Exactly one plain table selected; it becomes the selected table.
    bool tableCommandsShown();
    // Exactly two tables selected, not on a responsive page.
    bool joinTablesShown() const;
    bool tableEditMenuShown() { return tableCommandsShown() || joinTablesShown(); }
    bool refreshTableOfContentsShown() const;
    // Exactly one photo grid selected; it becomes the selected grid.
    bool galleryCommandsShown();
    // Exactly one section or section template selected; it becomes the
    // selected table.
    bool showSectionEditorFlag();
    bool moveImageUpShown() const;
    bool moveImageDownShown() const;
    bool moveImageLeftShown() const;
    bool moveImageRightShown() const;
    bool configureGalleryImageCaptionShown() const;

    // --- Structure of the selected table ---
    // The rows (columns) of one selected table go below (right of) the
    // other's; false after the alert when their counts differ.
    bool joinTablesVertically();
    bool joinTablesHorizontally();
    void transformTable();
    // Exchange the current cell's column (row) with its neighbour; nothing
    // at the edge.
    void moveTableRowLeft();
    void moveTableRowRight();
    void moveTableRowUp();
    void moveTableRowDown();
    void insertTableRow();
    void insertTableColumn();
    // False after an alert when the row (column) is the table's only one.
    bool deleteTableRow();
    bool deleteTableColumn();
    // The cells of column c get width w; of row r height h.
    void updateColumnWidth(int column, int width);
    void updateRowHeight(int row, int height);
    void updateFixedWidth(int column, bool fixed);
    void updateFixedHeight(int row, bool fixed);
    void updateTableSameWidth();
    void updateTableSameHeight();

    // What the table grid dialog's save applies, in its order.
    struct TableSettings
    {
        bool sameWidth = false;
        bool sameHeight = false;
        int column = 0;
        std::optional<int> width;
        int row = 0;
        std::optional<int> height;
        std::optional<int> padding; // none: the spacing stays
        int columns = 1;
        int rows = 1;
    };
    // False after an alert (nothing changed) when a count is below 1.
    bool saveTableSettings(const TableSettings &settings);

    // --- Refresh ---
    // Brings the selected table's cells into agreement with its counts and
    // its bounds with its cells; nothing for a table without cells.
    void refreshTable();
    void refreshAllTable();
    // Rebuilds the selected table from the site's page tiles.
    void refreshTableOfContents(const QList<PageTile> &tiles);
    static int findMaxRowSpot(const QList<myTextViewPtr> &cells);
    static int findMaxColumnSpot(const QList<myTextViewPtr> &cells);

    // --- Photo grids ---
    void updateGalleryNumOfColumns(int count);
    void updateGalleryNumOfRows(int count);
    void adjustGallerySpacing(int spacing);
    void adjustGalleryShadow(int segment);
    void adjustGalleryBackdrop(int segment);
    // Removes the pictures outside the grid.
    void refreshGalleryImage();
    // The dialog's save: a typed spacing, then the pictures outside go.
    void saveGallerySettings(std::optional<int> spacing);
    // The photo grid's picture under the last touch point, or null.
    TransformViewPtr touchedGalleryImage() const;
    void moveImageUp();
    void moveImageDown();
    void moveImageLeft();
    void moveImageRight();
    // Before the caption popover shows: a missing caption or link becomes
    // the empty text.
    void prepareGalleryCaption();
    void saveGalleryCaptions(const QString &caption, const QString &link);

    // --- Section columns ---
    struct SectionColumn
    {
        int width = 0;
        int xs = 0, small = 0, medium = 0, large = 0;
    };
    // Writes a column count and the panes' widths and spans into the
    // selected section; a span never set takes xs 12 and 12 / count.
    void saveSectionColumns(int count, const QList<SectionColumn> &panes);

private:
    void updateFixedSize(int spot, bool fixed, bool column);
    void updateLineSize(bool column, int spot, int size);
    void updateTableSameSize(bool widths);
    std::shared_ptr<SKTTable> table() const;
    std::shared_ptr<SKTGalleryGrid> gallery() const;
    // The cell under the last touch point, or null.
    myTextViewPtr currentCell(const SKTTable &table) const;
    // The selected table and that cell; no cell without a table.
    std::pair<std::shared_ptr<SKTTable>, myTextViewPtr> tableAndCurrentCell() const;
    bool join(bool vertically);
    void moveLine(bool columns, int delta);
    void insertLine(bool row);
    bool deleteLine(bool row);
    void moveImage(int dRow, int dColumn);
    void refreshOne(SKTTable &table, bool all);

    ObjectInserter &m_inserter;
};
