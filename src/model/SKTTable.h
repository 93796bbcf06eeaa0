#pragma once
#include "model/SKTGraphic.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QFont>
#include <QRect>
#include <optional>

class QTextDocument;

using myTextViewList = QList<myTextViewPtr>;
using TransformViewList = QList<TransformViewPtr>;

// Where one cell sits and how its text fits, as one layout pass finds it.
struct SKTTableCellLayout
{
    myTextViewPtr cell;
    int row = 0;
    int column = 0;
    QRect rect;          // the painted cell (its text and image sit at its origin)
    bool hasText = false;
    int textHeight = 0;  // height of the lines that fit (valid when hasText)
    bool textCut = false; // some of the text does not fit and is not drawn
    QPointF textOrigin;  // top-left of the drawn text
};

// Where one cell image is shown.
struct SKTTableImageLayout
{
    TransformViewPtr image;
    myTextViewPtr cell;
    QRect rect;
};

// One layout of a table: the border width it is drawn with, every cell
// (columns from 0, rows from 0 within each) and every fitted cell image.
// Drawing and the page generator use the same values.
struct SKTTableLayout
{
    int borderWidth = 0;
    QList<SKTTableCellLayout> cells;
    QList<SKTTableImageLayout> images;
};

// What an in-place editor of one cell needs: the cell's own text storage
// (edited directly, no copy), the editor frame and its size limits, and the
// font and colour applied to the whole text.
struct SKTTableCellEditor
{
    std::shared_ptr<QTextDocument> textStorage;
    QRectF frame;
    QSizeF minSize;
    QSizeF maxSize;
    QFont font;
    QColor textColor;
};

// Every grid on a page: tables, sections, navigation bars, menus, carousels,
// panels. `gridType` names the kind; cells are myTextView records and cell
// images TransformView records.
class SKTTable : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTTable"); }

    // Its own dictionary keys: "numOfColumns", "numOfRows", "padding",
    // "gridType", and the record lists "cellArray", "imageArray" and
    // "tableBackgroundArray". The lists are written as copies of the records,
    // so a table made from the dictionary (duplicate, paste) never shares
    // cells or images with this one. Records handed in are used as they are.
    PropertyDictionary properties() const override;
    void initWithProperties(const PropertyDictionary &dict) override;
    QSet<QString> keyPathsForValuesAffectingDrawingContents() const override;
    QRectF drawingBounds(float zoom) const override;
    bool canSetDrawingFill() const override { return true; }
    bool canSetDrawingStroke() const override { return true; }

    const myTextViewList &cellHelperArray() const { return m_cellHelperArray; }
    void setCellHelperArray(const myTextViewList &cells) { m_cellHelperArray = cells; }
    const TransformViewList &imageArray() const { return m_imageArray; }
    void setImageArray(const TransformViewList &images) { m_imageArray = images; }
    const TransformViewList &tableBackgroundArray() const { return m_tableBackgroundArray; }
    void setTableBackgroundArray(const TransformViewList &list) { m_tableBackgroundArray = list; }
    TransformViewPtr tableBackgroundImage() const { return m_tableBackgroundImage; }
    void setTableBackgroundImage(const TransformViewPtr &image) { m_tableBackgroundImage = image; }
    std::shared_ptr<QTextDocument> selectedTextStorage() const { return m_selectedTextStorage; }

    int padding() const { return m_padding; }
    void setPadding(int v) { m_padding = v; }
    QString gridType() const { return m_gridType; }
    void setGridType(const QString &v) { m_gridType = v; }
    bool interimCopyFlag() const { return m_interimCopyFlag; }
    void setInterimCopyFlag(bool v) { m_interimCopyFlag = v; }
    int interimTranslatedY() const { return m_interimTranslatedY; }
    void setInterimTranslatedY(int v) { m_interimTranslatedY = v; }

    bool isSection() const { return m_gridType == QLatin1String("section"); }
    // A dropdown menu showing its brand: column 0 below row 0 stays empty.
    bool isDropdownMenuShowingBrand() const;

    // --- Geometry (SKTTable_layout.cpp) ---
    // Spreads the size change over the non-fixed columns and rows, then
    // stores the rectangle (telling observers only when it changed).
    void setBounds(const QRectF &rect) override;
    QRect grabSelectedCellRect(int row, int column) const;
    QRect grabCurrentCellRect(int x, int y) const;
    int tableTotalCellWidth() const;
    int tableTotalCellHeight() const;
    int numOfNonFixedColumns() const;
    int numOfNonFixedRows() const;
    // Mean width of columns 0..n-1 over n-1 (the caller asks after adding a
    // column whose cells do not exist yet); 0 for a single column.
    float averageColumnWidth() const;
    float averageRowHeight() const;
    int grabColumnWidth(int column) const;
    int grabRowHeight(int row) const;
    void alignCells();

    // The one layout computation, without touching the model.
    SKTTableLayout computeLayout() const;
    // The cells whose text runs past them (those lines are not drawn), as
    // the table lies now.
    QList<SKTTableCellLayout> cutCells() const;
    // Whether the text of one cell of this table runs past it.
    bool cellTextIsCut(const myTextView &cell) const;
    // How far below the top of its cell the table draws the cell's words
    // (the table's vertical alignment places the lines that fit); an empty
    // cell's as its first typed line will be.
    double cellTextOffset(const myTextView &cell) const;
    // The same, as the last draw found them: what the canvas marks.
    const QList<QRect> &cutCellRectsAsDrawn() const { return m_cutCellRectsAsDrawn; }
    // Writes a layout into the model: the normalised border width, the
    // settings pushed into every cell and cell image, cell origins, text
    // heights, cell text attributes and image rectangles. `editing`: the
    // cell being edited in place keeps its text as the editor has it.
    void applyLayout(const SKTTableLayout &layout, bool editing = false);
    // Re-applies the bounds, computes and records the layout: what a draw
    // records, for pages that are written without being drawn.
    SKTTableLayout layoutCells(bool editing = false);

    // --- Cell and image queries (SKTTable.cpp) ---
    // First record at a place (list order wins), or null.
    myTextViewPtr grabSelectedTableCellHelper(int row, int column) const;
    myTextViewPtr grabFirstCellAtRow(int row) const { return grabSelectedTableCellHelper(row, 0); }
    myTextViewPtr grabFirstCellAtColumn(int column) const { return grabSelectedTableCellHelper(0, column); }
    myTextViewPtr grabCurrentTableCellHelper() const;
    std::shared_ptr<QTextDocument> grabCurrentTextStorage() const;
    bool isThereACellCurrentlySelected() const;
    int grabRowSpot(int x, int y) const;
    int grabColumnSpot(int x, int y) const;
    // x is the row, y the column.
    QPoint grabNextSpot(int row, int column) const;
    // Places from the cell under the point to the end of the grid; 0 for a
    // point in no cell.
    int grabMaxNumToAdd(const QPointF &point) const;
    TransformViewPtr grabSelectedImageAtSpot(int row, int column) const;
    QRectF grabTransformViewBounds(int row, int column) const;

    // --- Section move buttons ---
    bool clickedOnTopButton(const QPointF &point) const;
    bool clickedOnBottomButton(const QPointF &point) const;
    // Which square a click hits: 1 top, 2 bottom, 0 none. Sections only:
    // other kinds draw no buttons, so their corners swap nothing.
    int sectionStepperAt(const QPointF &point) const;
    // Runs the swap with the section above or below for a click on a
    // section's move squares.
    void activateSectionSteppers(const QPointF &point);

    // --- In-place editing of one cell (SKTTable_edit.cpp) ---
    // The editor of the cell under the last touch point, or nothing when
    // that cell may not be edited.
    std::optional<SKTTableCellEditor> newEditingViewWithSuperviewBounds(const QRectF &superviewBounds);
    void finalizeEditingView();
    // Used size of the current cell's text at the cell's width.
    QSizeF naturalSize() const;

    // --- Style propagation (SKTTable_style.cpp) ---
    void updateHoverTextColor();
    void updateHoverBackgroundColor();
    void updateTextColor();
    void updateLineSpacing();
    void updateBorderColor();
    void updateBackgroundColor();
    void updateSectionGridSettings();
    void updateFontSize();
    void updateFontFamily();
    void updateTextAlignment();
    void updateOpacity();
    void updateShadow();
    void refreshStyle();
    void refreshLayout();
    void reflectSelectedCellProperties(const myTextView &cell);
    // Places an image in its cell, replacing the one there; an image in no
    // cell (-99) is not added.
    void addIntoImageArray(const TransformViewPtr &image);
    // The cells that style updates reach: the selected ones in editions
    // with selectable cells when some are selected, else all.
    myTextViewList targetCells() const;

    // --- Drawing (SKTTable_draw.cpp) ---
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;
    QPainterPath bezierPathForDrawing() override;
    void drawSectionBackgroundColor(QPainter *painter);

    // --- Helpers shared by layout, style and drawing ---
    // The font of a family at a size in canvas points.
    static QFont cellFont(const QString &family, int size);
    // Paragraph alignment of a cell's `textAlignment` word.
    static Qt::Alignment alignmentForWord(const QString &word);
    // A document with `cell`'s text in its one uniform style, `width` wide.
    static std::unique_ptr<QTextDocument> cellTextDocument(const myTextView &cell, int width);

    // The record lists of a dictionary in either form: shared records as the
    // insertion path builds them, or plain maps as the clipboard carries them.
    static myTextViewList cellListFromValue(const QVariant &value);
    static TransformViewList imageListFromValue(const QVariant &value);

private:
    void paintLayout(QPainter *painter, const SKTTableLayout &layout, bool editing);
    void paintCellBorders(QPainter *painter, const SKTTableLayout &layout);
    void paintSectionButtons(QPainter *painter) const;
    void styleCellText(myTextView &cell) const;

    myTextViewList m_cellHelperArray;
    TransformViewList m_imageArray;
    TransformViewList m_tableBackgroundArray;
    TransformViewPtr m_tableBackgroundImage;
    std::shared_ptr<QTextDocument> m_selectedTextStorage;
    QList<QRect> m_cutCellRectsAsDrawn;
    int m_padding = 0;
    QString m_gridType;
    bool m_interimCopyFlag = false;
    int m_interimTranslatedY = 0;
};
