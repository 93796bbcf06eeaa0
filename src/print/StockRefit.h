#pragma once
// Where a page's objects go when its print stock changes: positions follow
// the canvas, so every object keeps its place relative to the others and
// lies inside the new canvas; sizes shrink only as far as they must, so
// nothing that lay apart comes to overlap and text that fitted still fits.
#include "model/SKTGraphic.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace StockRefit {

struct Factors
{
    double x = 1.0;    // the canvas's change across
    double y = 1.0;    // the canvas's change down
    double size = 1.0; // fonts and objects that keep their proportions
};

// From a canvas of `before` at `beforePixelsPerInch` to one of `after` at
// `afterPixelsPerInch` (0 when a stock is unknown): `size` is the smaller
// canvas change, and no more than the change of pixels per inch, so that
// nothing grows on paper.
Factors factors(const QSizeF &before, double beforePixelsPerInch, const QSizeF &after, double afterPixelsPerInch);

// Where an object with the bounds `was` lies on the new canvas `canvas`.
// A box (text, rectangle, line) takes the canvas's own change both ways;
// an object that keeps its proportions (a picture, an oval) is scaled by
// `size` and centred where its box went. What reached past an edge before
// is moved in, and shrunk to the canvas when larger (keeping its
// proportions when it has them).
QRectF refitted(const QRectF &was, const Factors &f, bool keepsProportions, const QSizeF &canvas);

// A font of `size` on the new canvas: scaled by `size` and rounded down
// (never below 1), so that its text needs no more room than its box got.
int refittedFontSize(int size, const Factors &f);

// Refits every graphic of a page to the new canvas `canvas`: boxes and
// tables follow it, pictures, ovals and shapes of equal sides (stars,
// polygons, rounded squares) keep their shape, fonts (of text
// boxes and of every table cell) and corner radii scale by `size`, and a
// text that fitted before is shrunk on a point at a time until it fits
// again.
void refitGraphics(const SKTGraphicList &graphics, const Factors &f, const QSizeF &canvas);

// A stock change of a page from the canvas `before` at
// `beforePixelsPerInch` to `after`: every object is refitted from the
// design it had when the user last left it, not from what an earlier change
// made of it, so that changing back gives that design again (fonts rounded
// down and shapes kept whole lose nothing on the way). An object the user
// has changed since the last stock change is refitted from what it is now.
// The designs are the page's own (`keptDesigns`, as its page folder keeps
// them), read and rewritten here; a damaged or later form counts as none.
void refitPage(QByteArray &keptDesigns, const SKTGraphicList &graphics, const QSizeF &before,
               double beforePixelsPerInch, const QSizeF &after, double afterPixelsPerInch);

// What a stock change alters of a page: each object's frame, type size and
// corners, every table cell, and the designs kept for the page. Taken
// before a change and after it, either one puts the page back as it was
// then, so that Undo and Redo take the whole change as one step.
class PageState
{
public:
    static PageState of(const QByteArray &keptDesigns, const SKTGraphicList &graphics);
    // Puts the objects back; answers the page's kept designs of then.
    QByteArray putBack() const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

} // namespace StockRefit
