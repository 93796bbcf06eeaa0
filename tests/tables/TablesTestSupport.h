#pragma once
// A page with tables, photo grids and pictures for the table-editing tests,
// and a comparable form of every graphic's dictionary.
#include "../insertion/InsertionTestSupport.h"

#include "insertion/TableEditor.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"

#include <QColor>
#include <QImage>

namespace tabletest {

using instest::Page;

// A picture record at a spot, named after it.
inline TransformViewPtr picture(int row, int column, const QString &name = {})
{
    auto p = std::make_shared<TransformView>();
    p->setImageName(name.isEmpty() ? QStringLiteral("image_%1_%2").arg(row).arg(column) : name);
    p->setImageType(QStringLiteral("PNG"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((row * 40 + column * 90) % 360, 200, 220));
    p->setImage(image);
    p->setOriginalWidth(8);
    p->setOriginalHeight(6);
    p->setGroupNumber(SKTNone);
    p->setRowSpot(row);
    p->setColumnSpot(column);
    return p;
}

// A table of rows x columns on the page (front-most), each cell `w` x `h`
// with the text "r,c", its bounds its total cell size; the page's undo is
// emptied afterwards.
inline std::shared_ptr<SKTTable> addTable(Page &page, int rows, int columns, const QPointF &origin = {100, 100},
                                          int w = 100, int h = 40)
{
    auto t = page.inserter.addTable_drag(origin);
    myTextViewList cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            myTextViewPtr cell = ObjectInserter::createNewTableCell();
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            cell->setWidth(w);
            cell->setHeight(h);
            cell->setText(QStringLiteral("%1,%2").arg(r).arg(c));
            cells.append(cell);
        }
    }
    t->setCellHelperArray(cells);
    t->setNumOfRows(rows);
    t->setNumOfColumns(columns);
    t->setBounds(QRectF(origin, QSizeF(t->tableTotalCellWidth(), t->tableTotalCellHeight())));
    page.doc.undoManager()->removeAllActions();
    return t;
}

// A photo grid of rows x columns, 100 points per cell.
inline std::shared_ptr<SKTGalleryGrid> addGallery(Page &page, int rows, int columns, const QPointF &origin = {50, 400})
{
    auto g = std::make_shared<SKTGalleryGrid>();
    g->setGroupNumber(SKTNone);
    g->setSectionNumber(SKTNone);
    g->setBounds(QRectF(origin, QSizeF(100 * columns, 100 * rows)));
    g->setNumOfGalleryColumns(columns);
    g->setNumOfGalleryRows(rows);
    g->setPadding(4);
    g->setSelectable(true);
    page.doc.insertGraphic(g, 0);
    page.doc.undoManager()->removeAllActions();
    return g;
}

// The canvas point in the middle of cell (row, column).
inline QPointF cellPoint(const SKTTable &t, int row, int column)
{
    return QRectF(t.grabSelectedCellRect(row, column)).center();
}

inline QPointF galleryPoint(const SKTGalleryGrid &g, int row, int column)
{
    return QRectF(g.cellRect(row, column)).center();
}

// Selects exactly `graphics`.
inline void selectOnly(Page &page, const SKTGraphicList &graphics)
{
    page.selection.clear();
    for (const SKTGraphicPtr &g : graphics)
        page.select(g);
}

// What a cell is, as "r,c:text".
inline QString cellAt(const SKTTable &t, int row, int column)
{
    const myTextViewPtr c = t.grabSelectedTableCellHelper(row, column);
    return c ? c->text() : QStringLiteral("<none>");
}

inline QString pictureAt(const SKTTable &t, int row, int column)
{
    const TransformViewPtr p = t.grabSelectedImageAtSpot(row, column);
    return p ? p->imageName() : QString();
}

// The grid rules every edit keeps; empty when they hold.
inline QString invariantFault(const SKTTable &t)
{
    if (t.numOfRows() < 1 || t.numOfColumns() < 1)
        return QStringLiteral("counts %1 x %2").arg(t.numOfRows()).arg(t.numOfColumns());
    QHash<QPair<int, int>, int> cells;
    for (const myTextViewPtr &c : t.cellHelperArray()) {
        if (c->rowSpot() < 0 || c->columnSpot() < 0 || c->rowSpot() >= t.numOfRows()
            || c->columnSpot() >= t.numOfColumns())
            return QStringLiteral("cell outside at %1,%2").arg(c->rowSpot()).arg(c->columnSpot());
        if (++cells[{c->rowSpot(), c->columnSpot()}] > 1)
            return QStringLiteral("two cells at %1,%2").arg(c->rowSpot()).arg(c->columnSpot());
    }
    if (cells.size() != t.numOfRows() * t.numOfColumns())
        return QStringLiteral("%1 cells for %2 x %3").arg(cells.size()).arg(t.numOfRows()).arg(t.numOfColumns());
    QHash<QPair<int, int>, int> pictures;
    for (const TransformViewPtr &p : t.imageArray()) {
        if (p->rowSpot() == -999 || p->columnSpot() == -999)
            return QStringLiteral("picture left at -999");
        if (++pictures[{p->rowSpot(), p->columnSpot()}] > 1)
            return QStringLiteral("two pictures at %1,%2").arg(p->rowSpot()).arg(p->columnSpot());
    }
    return {};
}

// Every graphic's dictionary, in page order, as comparable text.
inline QByteArray pageState(const Page &page)
{
    return instest::pageDump(page.doc, page.temp.path());
}

// Alerts answered and recorded for one test.
struct ScriptedAlerts
{
    ScriptedAlerts()
    {
        Alert::setResponder(Alert::defaultTestResponder());
        Alert::clearRecorded();
    }
    ~ScriptedAlerts() { Alert::clearRecorded(); }
    QStringList titles() const
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }
};

} // namespace tabletest
