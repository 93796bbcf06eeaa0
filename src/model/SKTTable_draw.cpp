// Table drawing. Every position comes from the one layout computation
// (SKTTable_layout.cpp), which the draw also records into the cells.
#include "model/SKTTable.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTTextLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace {

// Used for lines that only help while laying out: the dotted guides of borderless cells and the
// outline of a section in responsive mode.
const QColor kGuideGrey = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
const QColor kShadowGrey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3, 0.5f);

// QRectF::isNull holds only when width and height are both zero, so a box that is flat in one
// direction is still used as it is.
QRectF orBounds(const QRectF &r, const QRectF &bounds)
{
    return r.isNull() ? bounds : r;
}

// A background string that names no colour leaves the cell unfilled.
bool fillsCell(const QString &hex)
{
    // The comparison is case-sensitive, and any other text goes on to colorWithHexString.
    return !hex.isEmpty() && hex != QLatin1String("CLEAR0") && hex != QLatin1String("(null)");
}

// A pen whose dash lengths are given in points (Qt counts them in widths).
QPen dashedPen(const QColor &color, int width, std::initializer_list<qreal> pointsOnOff, qreal phase)
{
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    // A zero-width pen would divide by zero here, so its dashes are counted in single points. For
    // width 2, a dash of 6 points becomes 3 pen widths and a phase of 1 point becomes 0.5.
    const qreal unit = width > 0 ? width : 1;
    QList<qreal> pattern;
    for (qreal v : pointsOnOff)
        pattern.append(v / unit);
    pen.setDashPattern(pattern);
    pen.setDashOffset(phase / unit);
    return pen;
}

// The disc is inset by a fixed 2 points, while the tick's corners are fractions of the square, so
// it scales with the square it is given.
void paintCheckMark(QPainter *p, const QRectF &square)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x2E, 0x8B, 0x57));
    p->drawEllipse(square.adjusted(2, 2, -2, -2));
    QPainterPath tick;
    tick.moveTo(square.left() + square.width() * 0.28, square.top() + square.height() * 0.52);
    tick.lineTo(square.left() + square.width() * 0.44, square.top() + square.height() * 0.68);
    tick.lineTo(square.left() + square.width() * 0.74, square.top() + square.height() * 0.34);
    // The stroke is a tenth of the square, so 3 points for a square of 30; below 20 the floor of 2
    // keeps the tick visible.
    QPen pen(Qt::white, std::max<qreal>(2, square.width() / 10));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(tick);
    p->restore();
}

// The triangle runs from 0.40 to 0.70 of the width, which puts its centre of mass, not its
// bounding box, in the middle of the plate.
void paintVideoMark(QPainter *p, const QRectF &square)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0, 140));
    p->drawRoundedRect(square.adjusted(4, 4, -4, -4), 6, 6);
    QPainterPath play;
    play.moveTo(square.left() + square.width() * 0.40, square.top() + square.height() * 0.30);
    play.lineTo(square.left() + square.width() * 0.70, square.center().y());
    play.lineTo(square.left() + square.width() * 0.40, square.top() + square.height() * 0.70);
    play.closeSubpath();
    p->setBrush(Qt::white);
    p->drawPath(play);
    p->restore();
}

// A square button with an arrow pointing up or down.
void paintStepper(QPainter *p, const QRectF &square, bool up)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    p->setBrush(QColor(0xF4, 0xF4, 0xF4));
    // The half-point inset keeps the whole one-point outline inside the square: for a side of 30
    // the line runs from 0.5 to 29.5 and covers 0 to 30.
    p->drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF c = square.center();
    // A square of 30 gives 7.5, so the arrow is 15 wide and 7.5 high. Since y grows downwards, the
    // upward tip is the one at c.y() - a / 2.
    const qreal a = square.width() * 0.25;
    QPainterPath arrow;
    if (up) {
        arrow.moveTo(c.x() - a, c.y() + a / 2);
        arrow.lineTo(c.x(), c.y() - a / 2);
        arrow.lineTo(c.x() + a, c.y() + a / 2);
    } else {
        arrow.moveTo(c.x() - a, c.y() - a / 2);
        arrow.lineTo(c.x(), c.y() + a / 2);
        arrow.lineTo(c.x() + a, c.y() - a / 2);
    }
    arrow.closeSubpath();
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x33, 0x33, 0x33));
    p->drawPath(arrow);
    p->restore();
}

} // namespace

QPainterPath SKTTable::bezierPathForDrawing()
{
    // A table has no outline: its cells are painted by the draw.
    return QPainterPath();
}

void SKTTable::drawSectionBackgroundColor(QPainter *painter)
{
    if (!isSection())
        return;
    const QColor fill = fillColor();
    // This test must come before the alpha is replaced below, or a fully transparent fill would
    // show up at the table's opacity.
    if (!fill.isValid() || fill.alpha() == 0)
        return;
    QColor c = fill;
    c.setAlphaF(float(opacity()));
    painter->fillRect(orBounds(noMarginRect(), bounds()), c);
}

void SKTTable::drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited)
{
    // The layout is written into the model before anything is painted, so the painting below reads
    // cells that already carry the table's border, radius and opacity settings.
    const SKTTableLayout layout = layoutCells(isBeingCreateOrEdited);
    // Rebuilt on each draw, so a cell whose text fits again drops out of the list.
    m_cutCellRectsAsDrawn.clear();
    for (const SKTTableCellLayout &cl : layout.cells)
        if (cl.hasText && cl.textCut)
            m_cutCellRectsAsDrawn.append(cl.rect);
    // Without a painter the call still updates the cells and the list of cut rectangles.
    if (!painter)
        return;
    painter->save();
    drawSectionBackgroundColor(painter);

    if (m_tableBackgroundImage) {
        m_tableBackgroundImage->setSelectable(selectable());
        const QImage image = m_tableBackgroundImage->image();
        if (!image.isNull()) {
            // Not scaled: the top-left part of the box's size shows.
            const QRectF box = orBounds(noMarginRect(), bounds());
            // The box is in points and the image in pixels. With a ratio of 2, an image 800 pixels
            // wide covers 400 points; in a box 300 wide, 300 points are shown, taken from the
            // first 600 pixels.
            const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
            const QSizeF shown(std::min(box.width(), image.width() / dpr), std::min(box.height(), image.height() / dpr));
            painter->save();
            painter->setOpacity(opacity());
            painter->drawImage(QRectF(box.topLeft(), shown), image,
                               QRectF(0, 0, shown.width() * dpr, shown.height() * dpr));
            painter->restore();
        }
    }

    // All fills and borders go down before any text or image. A cell's fill reaches over its
    // border into the gap beside it, so painting cell by cell could cover a neighbour's content.
    paintCellBorders(painter, layout);
    paintLayout(painter, layout, isBeingCreateOrEdited);
    if (isSection())
        paintSectionButtons(painter);
    painter->restore();
}

void SKTTable::paintCellBorders(QPainter *painter, const SKTTableLayout &layout)
{
    const int bw = layout.borderWidth;
    const QString style = borderStyle();
    const bool brandMenu = isDropdownMenuShowingBrand();
    // Cells of such a section stay unfilled, so that the background image painted before them
    // remains visible.
    const bool sectionWithImage = isSection() && m_tableBackgroundImage && !m_tableBackgroundImage->image().isNull();
    const qreal tableRadius = cornerRadius();
    const double bgOpacity = backgroundOpacity();
    const bool guides = EditionSettings::shared().drawTableCellGuides;

    for (const SKTTableCellLayout &cl : layout.cells) {
        const myTextView &cell = *cl.cell;
        const QRect &rect = cl.rect;
        const bool emptyBrandColumn = brandMenu && cl.column == 0 && cl.row >= 1;
        QPainterPath cellPath;
        cellPath.addRoundedRect(QRectF(rect), cell.cornerRadius(), tableRadius);
        QPainterPath borderPath;
        // The path lies in the middle of the border band. For width 4 and a cell from x 10 to 110
        // it runs from 8 to 112, so the stroke covers 6 to 10 and 110 to 114, just outside the
        // cell. In a table without spacing the next cell starts at 114 and its left line falls on
        // the same 112.
        borderPath.addRoundedRect(QRectF(rect.x() - bw / 2, rect.y() - bw / 2, rect.width() + bw, rect.height() + bw),
                                  tableRadius, tableRadius);

        if (cell.shadowFlag()) {
            // A soft dark edge around the cell stands in for its shadow.
            painter->save();
            painter->setPen(QPen(kShadowGrey, 3));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(cellPath);
            painter->restore();
        }

        if (fillsCell(cell.backgroundHexColorString()) && !emptyBrandColumn && !sectionWithImage) {
            QColor fill = DataCentre::colorWithHexString(cell.backgroundHexColorString());
            // A table background opacity strictly between 0 and 1 wins, so 0.4 is used as it is;
            // at 0 or 1 the cell's own alpha value decides.
            fill.setAlphaF(float(bgOpacity > 0 && bgOpacity < 1 ? bgOpacity : cell.alphaValue()));
            painter->fillPath(cellPath, fill);
            painter->fillPath(borderPath, fill);
        }

        QColor border = DataCentre::colorWithHexString(cell.borderHexColorString());
        border.setAlphaF(float(cell.alphaValue()));
        painter->save();
        painter->setBrush(Qt::NoBrush);
        if (style == QLatin1String("solid")) {
            if (!isSection()) {
                QPen pen(border, bw);
                // Qt joins lines with a bevel by default, which would clip the corners of a thick
                // square border.
                pen.setJoinStyle(Qt::MiterJoin);
                painter->setPen(pen);
                painter->drawPath(borderPath);
            }
        } else if (style == QLatin1String("dashed")) {
            painter->setPen(dashedPen(border, bw, {3.0 * bw, 3.0 * bw}, 1));
            painter->drawPath(borderPath);
        } else if (style == QLatin1String("dotted")) {
            painter->setPen(dashedPen(border, bw, {qreal(bw), qreal(bw)}, 1));
            painter->drawPath(borderPath);
        } else if (style == QLatin1String("none")) {
            // The layout gives style "none" a border width of 0, so the path is the cell's own
            // edge and the guide needs a pen width of its own.
            if (guides && !emptyBrandColumn) {
                painter->setPen(dashedPen(kGuideGrey, 1, {1, 1}, 1));
                painter->drawPath(borderPath);
            }
        }
        painter->restore();
    }

    if (EditionSettings::shared().responsiveMode && isSection()) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        // The layout width of a section is 0, or 1 with a stroked style. Qt draws a zero-width pen
        // as a one-pixel line, so the outline appears in both cases.
        painter->setPen(dashedPen(kGuideGrey, bw, {2, 3}, 1));
        painter->drawRect(orBounds(boundsWithoutHandle(), bounds()));
        painter->restore();
    }
}

void SKTTable::paintLayout(QPainter *painter, const SKTTableLayout &layout, bool editing)
{
    const std::shared_ptr<QTextDocument> edited = editing ? grabCurrentTextStorage() : nullptr;
    const bool videoMark = !videoBackground().isEmpty();

    for (const SKTTableCellLayout &cl : layout.cells) {
        const myTextView &cell = *cl.cell;
        const QRect &rect = cl.rect;
        // The edited cell is recognised by sharing the very same storage object. The null check
        // matters: without it, cells that have no storage would match when nothing is being
        // edited, and lose their text.
        const bool beingEdited = edited && cell.textStorage() == edited;
        // The height is 0 when not even the first line fits, and then no text is painted.
        if (cl.hasText && !beingEdited && cl.textHeight > 0) {
            // The text is laid out again by the same function and at the same width as when it was
            // measured, so the lines break where the layout found them. A change to one side alone
            // would make textHeight cut at the wrong place.
            std::unique_ptr<QTextDocument> doc = cellTextDocument(cell, rect.width());
            painter->save();
            painter->translate(cl.textOrigin);
            // Lines that do not fit in the cell are not drawn, nor the
            // letters of a word that runs past its side.
            const QRectF shown(0, 0, rect.width(), cl.textHeight);
            SKTTextLayout::drawInside(painter, *doc, shown);
            painter->restore();
        }
        if (cell.selected())
            paintCheckMark(painter, QRectF(rect.x() + rect.width() - 30, rect.y(), 30, 30));
        if (videoMark)
            paintVideoMark(painter, QRectF(rect.x(), rect.y(), 64, 64));

        // Images are matched by cell identity and painted after that cell's text, so they lie over
        // it; of several in one cell, the later in the list is on top.
        for (const SKTTableImageLayout &il : layout.images) {
            if (il.cell != cl.cell)
                continue;
            const QImage image = il.image->image();
            if (image.isNull())
                continue;
            if (shadowFlag() == 1) {
                // Shifted right by one point and painted first, so an opaque image leaves only a
                // one-point grey strip along its right side.
                painter->fillRect(QRectF(il.rect).translated(1, 0), QColor(128, 128, 128, 160));
            }
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter->setOpacity(1.0);
            painter->drawImage(QRectF(il.rect), image);
            painter->restore();
        }
    }
}

void SKTTable::paintSectionButtons(QPainter *painter) const
{
    // A size setting of zero or less falls back to 30 points. Both squares sit against the right
    // edge of the full bounds, one at the top and one at the bottom.
    const int s = EditionSettings::shared().sectionButtonSize > 0 ? EditionSettings::shared().sectionButtonSize : 30;
    const QRectF b = bounds();
    paintStepper(painter, QRectF(b.x() + b.width() - s, b.y(), s, s), true);
    paintStepper(painter, QRectF(b.x() + b.width() - s, b.y() + b.height() - s, s, s), false);
}
