// Table geometry: cell rectangles, totals, resizing, and the one layout
// computation that drawing and the page generator share.
#include "model/SKTTable.h"
#include "model/FontFallback.h"
#include "model/SKTTextLayout.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace {

// Before the box model has run, the content box is the bounds.
QRectF contentBox(const SKTTable &t)
{
    const QRectF c = t.noPaddingNoMarginRect();
    return c.isNull() ? t.bounds() : c;
}

bool isStrokedStyle(const QString &style)
{
    return style == QLatin1String("solid") || style == QLatin1String("dashed") || style == QLatin1String("dotted");
}

// Top-left of the cell at (row, column) for border width `b`.
QPoint cellOrigin(const SKTTable &t, int row, int column, int b)
{
    const QRectF c = contentBox(t);
    const int s = t.padding();
    const int k = (s != 0 || t.isSection()) ? 2 : 1;
    int x = int(c.x() + s + b);
    for (int i = 0; i < column; ++i)
        x += t.grabColumnWidth(i) + s + k * b;
    int y = int(c.y() + s + b);
    for (int j = 0; j < row; ++j)
        y += t.grabRowHeight(j) + s + k * b;
    return QPoint(x, y);
}

// Borders and spacing along one axis of n cells.
int cellChrome(int n, int spacing, int b)
{
    return spacing != 0 ? spacing * (n + 1) + 2 * b * n : b * (n + 1);
}

template <typename SizeOf>
int sumOver(int n, SizeOf sizeOf)
{
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += sizeOf(i);
    return total;
}

// Asked after a row or column was added, so n - 1 of them have sizes; a
// single one is its own average.
template <typename SizeOf>
float averageAfterAdding(int n, SizeOf sizeOf)
{
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += float(sizeOf(i));
    return n <= 1 ? sum : sum / float(n - 1);
}

QRect cellRectWith(const SKTTable &t, int row, int column, int b)
{
    const myTextViewPtr cell = t.grabSelectedTableCellHelper(row, column);
    const QPoint o = cellOrigin(t, row, column, b);
    return cell ? QRect(o.x(), o.y(), cell->width(), cell->height()) : QRect(o.x(), o.y(), 0, 0);
}

// Height of the whole lines of `doc` that fit in `maxHeight`; `cut` tells
// whether some line is left out.
int fittingTextHeight(QTextDocument &doc, int maxHeight, bool *cut)
{
    (void)doc.size(); // laid out
    qreal used = 0;
    *cut = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *tl = block.layout();
        for (int i = 0; tl && i < tl->lineCount(); ++i) {
            const qreal bottom = SKTTextLayout::lineFoot(doc, block, i);
            if (bottom > maxHeight + 1e-6) {
                *cut = true;
                return int(used);
            }
            used = bottom;
        }
    }
    return int(used);
}

// The border width a layout draws: a section's own border never is, a
// stroked style needs at least one point, and a border of style "none"
// takes no room, on the canvas as on the page (its width is not stored and
// reads back as 0).
int tableDrawnBorderWidth(const SKTTable &t)
{
    int bw = t.isSection() || t.borderStyle() == QLatin1String("none") ? 0 : t.borderWidth();
    if (t.numOfRows() > 0 && t.numOfColumns() > 0 && bw == 0 && isStrokedStyle(t.borderStyle()))
        bw = 1;
    return bw;
}

// The height of the lines of `cell`'s text that fit a cell of `size`, and
// whether any of it is cut.
int fittedTableCellText(const myTextView &cell, const QSize &size, bool *cut)
{
    std::unique_ptr<QTextDocument> doc = SKTTable::cellTextDocument(cell, size.width());
    const int height = fittingTextHeight(*doc, size.height(), cut);
    // A word wider than the cell, where it cannot be broken, is cut too.
    for (QTextBlock block = doc->begin(); !*cut && block.isValid(); block = block.next())
        for (int i = 0; !*cut && block.layout() && i < block.layout()->lineCount(); ++i)
            *cut = block.layout()->lineAt(i).naturalTextWidth() > size.width() + 0.5;
    return height;
}

// How far below a cell's top of height `h` the table's vertical alignment
// puts `textHeight` of lines.
double alignedTextOffset(const SKTTable &t, int h, int textHeight)
{
    if (t.verticalAlignment() == 1)
        return h / 2 - textHeight / 2;
    if (t.verticalAlignment() == 2)
        return float(h - textHeight) - t.bottomMarginInPx() - t.bottomPaddingInPx();
    return 0;
}

} // namespace

QFont SKTTable::cellFont(const QString &family, int size)
{
    QFont f;
    if (!family.isEmpty())
        FontFallback::applyStack(f, family);
    // Canvas units are points drawn one to one, so sizes are pixel sizes.
    f.setPixelSize(size > 0 ? size : 12);
    return SKTTextLayout::keepingLetters(f);
}

Qt::Alignment SKTTable::alignmentForWord(const QString &word)
{
    // A cell never given an alignment is left-aligned, as its page shows it.
    if (word.isEmpty() || word == QLatin1String("left") || word == QLatin1String("(null)"))
        return Qt::AlignLeft;
    if (word == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (word == QLatin1String("justify"))
        return Qt::AlignJustify;
    return Qt::AlignRight;
}

namespace {

// Each cell not fixed grows by `d`; one of 20 points or less does not shrink.
template <class IsFixed>
void spreadDifference(const myTextViewList &cells, int d, IsFixed isFixed, int (myTextView::*size)() const,
                      void (myTextView::*setSize)(const int &))
{
    for (const myTextViewPtr &c : cells) {
        if (!c || isFixed(*c))
            continue;
        if (d > 0 || (d < 0 && (*c.*size)() > 20))
            (*c.*setSize)((*c.*size)() + d);
    }
}

// A cell's text always carries one uniform style.
void setUniformCellStyle(QTextDocument &doc, const myTextView &cell, const QFont &font)
{
    QTextCursor cursor(&doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(SKTTable::alignmentForWord(cell.textAlignment()));
    const qreal lineHeight = qreal(float(cell.fontSize()) * cell.lineSpacing());
    if (lineHeight > 0)
        block.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(block);
    QTextCharFormat chars;
    chars.setFont(font);
    QColor color = DataCentre::colorWithHexString(cell.textColorString());
    color.setAlphaF(float(cell.alphaValue()));
    chars.setForeground(color);
    cursor.setCharFormat(chars);
}

} // namespace

std::unique_ptr<QTextDocument> SKTTable::cellTextDocument(const myTextView &cell, int width)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    const QFont font = cellFont(cell.familyName(), cell.fontSize());
    doc->setDefaultFont(font);
    // Lines break between words; a word wider than the cell breaks where it
    // reaches the side, so no letter runs past it.
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->setPlainText(cell.text());
    doc->setTextWidth(std::max(0, width));

    setUniformCellStyle(*doc, cell, font);
    return doc;
}

void SKTTable::setBounds(const QRectF &rect)
{
    QRectF r = rect;
    const QRectF withoutHandle = boundsWithoutHandle();
    // Before the box model has run there is no handle-less box yet.
    const int W = int(withoutHandle.isNull() ? rect.width() : withoutHandle.width());
    const int nc = numOfNonFixedColumns();
    const int tw = tableTotalCellWidth();
    if (nc <= 0)
        r.setWidth(tw);
    else
        spreadDifference(m_cellHelperArray, (W - tw) / nc, [](const myTextView &c) { return c.fixedWidthFlag() == 1; },
                         &myTextView::width, &myTextView::setWidth);
    const int H = int(r.height());
    const int nr = numOfNonFixedRows();
    const int th = tableTotalCellHeight();
    if (nr <= 0)
        r.setHeight(th);
    else
        spreadDifference(m_cellHelperArray, (H - th) / nr, [](const myTextView &c) { return c.fixedHeightFlag() != 0; },
                         &myTextView::height, &myTextView::setHeight);
    // Setting the same bounds again tells nobody, so a draw that re-applies
    // the bounds cannot start another draw.
    if (r != bounds())
        SKTGraphic::setBounds(r);
}

QRect SKTTable::grabSelectedCellRect(int row, int column) const
{
    return cellRectWith(*this, row, column, borderWidth());
}

QRect SKTTable::grabCurrentCellRect(int x, int y) const
{
    return grabSelectedCellRect(grabRowSpot(x, y), grabColumnSpot(x, y));
}

int SKTTable::grabColumnWidth(int column) const
{
    const myTextViewPtr c = grabSelectedTableCellHelper(0, column);
    return c ? c->width() : 0;
}

int SKTTable::grabRowHeight(int row) const
{
    const myTextViewPtr c = grabSelectedTableCellHelper(row, 0);
    return c ? c->height() : 0;
}

int SKTTable::tableTotalCellWidth() const
{
    const int n = numOfColumns();
    const float chrome = float(cellChrome(n, m_padding, borderWidth())) + leftPaddingInPx() + rightPaddingInPx()
                         + leftMarginInPx() + rightMarginInPx();
    return int(chrome) + sumOver(n, [this](int i) { return grabColumnWidth(i); });
}

int SKTTable::tableTotalCellHeight() const
{
    const int n = numOfRows();
    const float chrome = float(cellChrome(n, m_padding, borderWidth())) + topPaddingInPx() + bottomPaddingInPx()
                         + topMarginInPx() + bottomMarginInPx();
    return int(chrome) + sumOver(n, [this](int j) { return grabRowHeight(j); });
}

int SKTTable::numOfNonFixedColumns() const
{
    int count = 0;
    for (int c = 0; c < numOfColumns(); ++c) {
        const myTextViewPtr cell = grabSelectedTableCellHelper(0, c);
        if (!(cell && cell->fixedWidthFlag() == 1))
            ++count;
    }
    return count;
}

int SKTTable::numOfNonFixedRows() const
{
    int count = 0;
    for (int r = 0; r < numOfRows(); ++r) {
        const myTextViewPtr cell = grabSelectedTableCellHelper(r, 0);
        if (!(cell && cell->fixedHeightFlag() != 0))
            ++count;
    }
    return count;
}

float SKTTable::averageColumnWidth() const
{
    return averageAfterAdding(numOfColumns(), [this](int i) { return grabColumnWidth(i); });
}

float SKTTable::averageRowHeight() const
{
    return averageAfterAdding(numOfRows(), [this](int j) { return grabRowHeight(j); });
}

void SKTTable::alignCells()
{
    for (const myTextViewPtr &c : m_cellHelperArray) {
        if (!c)
            continue;
        const myTextViewPtr first = grabSelectedTableCellHelper(0, c->columnSpot());
        const myTextViewPtr rowFirst = grabSelectedTableCellHelper(c->rowSpot(), 0);
        c->setWidth(first ? first->width() : 0);
        c->setFixedWidthFlag(first ? first->fixedWidthFlag() : 0);
        c->setHeight(rowFirst ? rowFirst->height() : 0);
        c->setFixedHeightFlag(rowFirst ? rowFirst->fixedHeightFlag() : 0);
    }
}

SKTTableLayout SKTTable::computeLayout() const
{
    SKTTableLayout layout;
    const int rows = numOfRows();
    const int columns = numOfColumns();
    const int bw = tableDrawnBorderWidth(*this);
    layout.borderWidth = bw;
    const bool holdsImages = EditionSettings::shared().tablesHoldImages;

    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const myTextViewPtr cell = grabSelectedTableCellHelper(r, c);
            if (!cell)
                continue;
            SKTTableCellLayout cl;
            cl.cell = cell;
            cl.row = r;
            cl.column = c;
            cl.rect = cellRectWith(*this, r, c, bw);
            const int x = cl.rect.x();
            const int y = cl.rect.y();
            const int w = cl.rect.width();
            const int h = cl.rect.height();
            if (!cell->text().isEmpty()) {
                cl.hasText = true;
                cl.textHeight = fittedTableCellText(*cell, cl.rect.size(), &cl.textCut);
                cl.textOrigin = QPointF(x, y + alignedTextOffset(*this, h, cl.textHeight));
            }
            layout.cells.append(cl);

            if (!holdsImages)
                continue;
            for (const TransformViewPtr &image : m_imageArray) {
                if (!image || image->rowSpot() != r || image->columnSpot() != c)
                    continue;
                // An image of unknown size has no shape to fit.
                if (image->originalWidth() <= 0 || image->originalHeight() <= 0)
                    continue;
                const float q = float(image->originalWidth()) / float(image->originalHeight());
                int fh = int(float(w) / q);
                int fw = w;
                if (fh > h) {
                    fh = h;
                    fw = int(q * float(h));
                }
                const int dx = std::max((w - fw) / 2, 0);
                const int dy = std::max((h - fh) / 2, 0);
                layout.images.append({image, cell, QRect(x + dx, y + dy, fw, fh)});
            }
        }
    }
    return layout;
}

double SKTTable::cellTextOffset(const myTextView &cell) const
{
    // An empty text still lays out one line: where the caret stands.
    const QRect rect = cellRectWith(*this, cell.rowSpot(), cell.columnSpot(), tableDrawnBorderWidth(*this));
    bool cut = false;
    return alignedTextOffset(*this, rect.height(), fittedTableCellText(cell, rect.size(), &cut));
}

bool SKTTable::cellTextIsCut(const myTextView &cell) const
{
    if (cell.text().isEmpty())
        return false;
    bool cut = false;
    fittedTableCellText(cell, cellRectWith(*this, cell.rowSpot(), cell.columnSpot(), tableDrawnBorderWidth(*this)).size(), &cut);
    return cut;
}

QList<SKTTableCellLayout> SKTTable::cutCells() const
{
    QList<SKTTableCellLayout> cut;
    for (const SKTTableCellLayout &cl : computeLayout().cells)
        if (cl.hasText && cl.textCut)
            cut.append(cl);
    return cut;
}

void SKTTable::styleCellText(myTextView &cell) const
{
    const std::shared_ptr<QTextDocument> storage = cell.textStorage();
    if (!storage)
        return;
    setUniformCellStyle(*storage, cell, cellFont(cell.familyName(), cell.fontSize()));
}

void SKTTable::applyLayout(const SKTTableLayout &layout, bool editing)
{
    if (borderWidth() != layout.borderWidth)
        setBorderWidth(layout.borderWidth);
    const bool responsive = EditionSettings::shared().responsiveMode;
    const std::shared_ptr<QTextDocument> edited = editing ? grabCurrentTextStorage() : nullptr;

    for (const SKTTableCellLayout &cl : layout.cells) {
        myTextView &cell = *cl.cell;
        if (responsive) {
            cell.setTextType(QStringLiteral("HTMLSnippet"));
            cell.setSnippetFormatFlag(true);
        } else {
            cell.setTextType(QStringLiteral("Text"));
        }
        cell.setBackgroundOpacity(float(backgroundOpacity()));
        cell.setOriginX(cl.rect.x());
        cell.setOriginY(cl.rect.y());
        cell.setSelectable(selectable());
        cell.setResponsiveResizeFlag(responsiveResizeFlag());
        cell.setResponsiveAlignment(responsiveAlignment());
        cell.setManualLayerIndex(manualLayerIndex());
        cell.setSectionNumber(sectionNumber());
        cell.setSectionRowSpot(sectionRowSpot());
        cell.setSectionColumnSpot(sectionColumnSpot());
        cell.setPartOfTableFlag(true);
        cell.setBorderWidth(layout.borderWidth);
        cell.setBorderLine(borderStyle());
        cell.setBorderStyle(borderStyle());
        cell.setCornerRadius(float(cornerRadius()));
        cell.setTableCellCornerRadius(float(cornerRadius()));
        cell.setVerticalAlignment(verticalAlignment());

        // The cell being edited in place shows its editor instead; a drawing
        // elsewhere (a page tile, a print) leaves the editor's type at its zoom.
        if (cell.textStorage() && (cell.textStorage() == edited || cell.textStorage() == m_selectedTextStorage))
            continue;
        styleCellText(cell);
        if (cl.hasText) {
            cell.textView().setFont(cellFont(cell.familyName(), cell.fontSize()));
            cell.setTextHeight(cl.textHeight);
        }
    }

    if (layout.cells.isEmpty() || !EditionSettings::shared().tablesHoldImages)
        return;
    for (const TransformViewPtr &image : m_imageArray) {
        if (!image)
            continue;
        image->setSelectable(selectable());
        image->setManualLayerIndex(manualLayerIndex());
        image->setTemplateName(templateName());
        image->setSectionNumber(sectionNumber());
        image->setSectionRowSpot(sectionRowSpot());
        image->setSectionColumnSpot(sectionColumnSpot());
        image->setOpacity(1.0f);
        image->setAlphaValue(1.0);
    }
    for (const SKTTableImageLayout &il : layout.images) {
        if (!il.cell->link().isEmpty())
            il.image->setLink(il.cell->link());
        il.image->setImageSize(QSizeF(il.rect.size()));
        il.image->setGalleryDimension(QRectF(il.rect));
        il.image->setFrame(QRectF(il.rect));
        il.image->setBounds(QRectF(il.rect));
    }
}

SKTTableLayout SKTTable::layoutCells(bool editing)
{
    drawBoxModel();
    setBounds(bounds());
    SKTTableLayout layout = computeLayout();
    applyLayout(layout, editing);
    return layout;
}
