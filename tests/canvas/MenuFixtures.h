/*
 * Builds one graphic of a given kind, puts it on a document and hands it back ready for a test.
 * Each builder fills in what its kind needs and passes the result to place(), which sets the
 * bounds, makes it selectable, adds it and then calls settle() to empty the undo stack. Because of
 * that, graphics have to be placed before the action whose undo step a test wants to look at.
 */
#pragma once
// Graphics of every kind the context menu tells apart, placed on a page.
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "platform/UndoManager.h"

#include <QTextDocument>

namespace menufixtures {

inline void settle(SKTDocument &document)
{
    // Closed before clearing, so that no group opened while building is still collecting actions
    // when the test begins.
    document.undoManager()->closeEventGroup();
    document.undoManager()->removeAllActions();
}

// A template so that the caller gets back the concrete type it passed in, not just a graphic.
template <class T> std::shared_ptr<T> place(SKTDocument &document, const std::shared_ptr<T> &g, const QRectF &bounds)
{
    g->setBounds(bounds);
    g->setSelectable(true);
    document.addInGraphics(g);
    settle(document);
    return g;
}

inline std::shared_ptr<SKTText> text(SKTDocument &document, const QRectF &bounds, const QString &textType = QStringLiteral("Text"))
{
    auto t = std::make_shared<SKTText>();
    // No bounds are given here; place() sets them afterwards.
    t->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Some words")}});
    t->setTextType(textType);
    return place(document, t, bounds);
}

inline std::shared_ptr<SKTImage> image(SKTDocument &document, const QRectF &bounds)
{
    return place(document, std::make_shared<SKTImage>(), bounds);
}

inline std::shared_ptr<SKTSlideshow> slideshow(SKTDocument &document, const QRectF &bounds, int slides = 2)
{
    auto s = std::make_shared<SKTSlideshow>();
    // Each slide is as large as the show but starts at (0, 0), not at the show's place on the
    // page. With slides 0 the show stays empty.
    for (int i = 0; i < slides; ++i)
        s->imageArray().append(TransformView::initWithFrame(QRectF(0, 0, bounds.width(), bounds.height())));
    return place(document, s, bounds);
}

inline std::shared_ptr<SKTGalleryGrid> gallery(SKTDocument &document, const QRectF &bounds)
{
    return place(document, std::make_shared<SKTGalleryGrid>(), bounds);
}

// A rows x columns grid of equal cells over `bounds`, each with a text storage.
inline std::shared_ptr<SKTTable> table(SKTDocument &document, const QRectF &bounds, int rows = 1, int columns = 1,
                                       const QString &gridType = QStringLiteral("table"))
{
    auto t = std::make_shared<SKTTable>();
    t->setNumOfRows(rows);
    t->setNumOfColumns(columns);
    t->setGridType(gridType);
    myTextViewList cells;
    // Cells are appended row by row, so cell (r, c) has index r * columns + c: in a table with 3
    // columns, (1, 2) is number 5.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto cell = myTextView::initWithFrame(QRectF());
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            // The cast drops fractions: 100 points over 3 columns give cells 33 wide, which
            // together cover 99.
            cell->setWidth(int(bounds.width() / columns));
            cell->setHeight(int(bounds.height() / rows));
            // Each cell gets a text document of its own, and gets it before its text is set.
            cell->setTextStorage(std::make_shared<QTextDocument>());
            cell->setText(QStringLiteral("cell %1 %2").arg(r).arg(c));
            cell->setTextAlignment(QStringLiteral("left"));
            cell->setFamilyName(QStringLiteral("DejaVu Sans"));
            cell->setFontSize(12);
            cell->setTextHexColorString(QStringLiteral("000000"));
            cells.append(cell);
        }
    }
    t->setCellHelperArray(cells);
    place(document, t, bounds);
    // Runs after place(), because the table has no bounds to lay its cells out in before that.
    t->layoutCells();
    return t;
}

} // namespace menufixtures
