/*
 * Works out where each design lands on the paper and paints it there. A request becomes a plan of
 * placements or a refusal text; the plan can then be fitted to another paper, and drawing goes
 * through it sheet by sheet, for a PDF by way of a temporary file. Plans measure in points from
 * the paper's top left corner, and the painter is scaled to match. The picture overloads wrap each
 * image as a design and take the same path. Card order and turns come from page names and the
 * description text alone.
 */
#include "print/SheetLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPdfWriter>
#include <QTransform>

namespace SheetLayout {

namespace {

// Layout pixels (144 per inch) to points.
constexpr double kPointsPerPx = 72.0 / double(kPrintPreviewPixelsPerInch);

} // namespace

// Margins, labels and gaps are inches and become layout pixels first; the feed offsets are added
// as pixels already. With margin 0.5, offset 4, label width 2 and gap 0.25, column 1 starts at 72
// + 4 + 288 + 36 = 400 pixels, which is 200 points.
QRectF spotRect(const PrintGeometry &g, int row, int column)
{
    const float p = kPrintPreviewPixelsPerInch;
    const float w = g.printLabelWidthInch * p;
    const float h = g.printLabelHeightInch * p;
    const float gap = g.printColumnSpacingInch * p;
    const float q = g.printRowSpacingInch * p;
    const double x = double(g.printLeftMarginInch * p) + g.printLeftOffset + double(column) * w + double(column) * gap;
    const double y = double(g.printTopMarginInch * p) + g.printTopOffset + double(row) * h + double(row) * q;
    return QRectF(x * kPointsPerPx, y * kPointsPerPx, double(w) * kPointsPerPx, double(h) * kPointsPerPx);
}

bool sheetIsWide(const PrintGeometry &g)
{
    const QSizeF extent = sheetExtent(g);
    // The small tolerance keeps rounding from making a square sheet count as wide.
    return extent.width() > extent.height() + 1e-4;
}

// The checks run in order and the first that fails sets the refusal. The paper may be filled in by
// then, so callers must ask ok() before using the plan.
Plan plan(const Request &r)
{
    Plan out;
    const PrintGeometry &g = r.geometry;
    const int rows = g.printRowsPerSheet;
    const int columns = g.printColumnsPerSheet;
    if (rows <= 0 || columns <= 0) {
        out.refusal = QStringLiteral("No print stock is selected: choose a label template first.");
        return out;
    }
    if (r.paperPoints.width() <= 0 || r.paperPoints.height() <= 0) {
        out.refusal = QStringLiteral("The paper of the print stock is unknown.");
        return out;
    }
    out.paper = r.paperPoints;
    const bool paperPortrait = out.paper.width() < out.paper.height();
    // Only portrait paper under a wide sheet is turned: 612 x 792 becomes 792 x 612. Landscape
    // paper stays landscape even under a tall sheet.
    if (sheetIsWide(g) && paperPortrait) {
        out.paper.transpose();
        out.landscape = true;
    } else {
        out.landscape = out.paper.width() > out.paper.height();
    }
    if (r.imageCount <= 0) {
        out.refusal = QStringLiteral("There is nothing to place on the sheet: the design has no page image.");
        return out;
    }
    auto place = [&](int sheet, int image, int row, int column) {
        out.placements.append(Placement{sheet, image, row, column, spotRect(g, row, column)});
    };
    switch (r.mode) {
    case Mode::SingleSpot:
        // The default kNone is refused here as well, so a request that never set its spot prints
        // nothing.
        if (r.row < 0 || r.column < 0 || r.row >= rows || r.column >= columns) {
            out.refusal = QStringLiteral("The chosen spot %1 x %2 is not on the sheet.").arg(r.row + 1).arg(r.column + 1);
            return out;
        }
        place(0, 0, r.row, r.column);
        out.sheets = 1;
        return out;
    case Mode::MarkedSpots:
        // Walking the grid instead of the set gives the placements in reading order and ignores
        // marks that lie off the sheet. With 4 columns, mark 6 is row 1, column 2.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                if (r.marked.contains(row * columns + column))
                    place(0, 0, row, column);
        if (out.placements.isEmpty()) {
            out.refusal = QStringLiteral("No spot is chosen: choose at least one spot to print on.");
            return out;
        }
        out.sheets = 1;
        return out;
    case Mode::WholeSheets:
        break;
    }
    // The starting row and column count from 1; zero and negative values mean the first.
    const int firstRow = g.printStartingRow > 1 ? g.printStartingRow - 1 : 0;
    const int firstColumn = g.printStartingColumn > 1 ? g.printStartingColumn - 1 : 0;
    if (firstRow >= rows || firstColumn >= columns) {
        out.refusal = QStringLiteral("The starting spot %1 x %2 is not on a sheet of %3 x %4 spots.")
                          .arg(firstRow + 1)
                          .arg(firstColumn + 1)
                          .arg(rows)
                          .arg(columns);
        return out;
    }
    // The first sheet starts at the starting spot, the later ones at their
    // first spot: every image is placed.
    int sheet = 0;
    // On 10 rows of 3, a start at row 2, column 2 is index 1 * 3 + 1 = 4. Of 30 images 26 then go
    // on the first sheet and 4 on the second.
    int spot = firstRow * columns + firstColumn;
    for (int image = 0; image < r.imageCount; ++image) {
        // Tested before placing, so images that fill a sheet exactly do not open an empty one
        // after it.
        if (spot >= rows * columns) {
            ++sheet;
            spot = 0;
        }
        place(sheet, image, spot / columns, spot % columns);
        ++spot;
    }
    out.sheets = sheet + 1;
    return out;
}

QSizeF sheetExtent(const PrintGeometry &g)
{
    // The margin counts on both sides, and there is one gap fewer than columns. Three columns of
    // 2.5 inches with gaps and margins of 0.25 make 0.5 + 7.5 + 0.5 = 8.5 inches, or 612 points.
    // The feed offsets are left out.
    const double width = 2.0 * g.printLeftMarginInch + g.printColumnsPerSheet * g.printLabelWidthInch
                         + (g.printColumnsPerSheet - 1) * g.printColumnSpacingInch;
    const double height = 2.0 * g.printTopMarginInch + g.printRowsPerSheet * g.printLabelHeightInch
                          + (g.printRowsPerSheet - 1) * g.printRowSpacingInch;
    return QSizeF(width * 72.0, height * 72.0);
}

double fitToPaper(Plan &plan, const PrintGeometry &g, const QSizeF &paper)
{
    // A refused plan or an empty paper leaves the plan as it was.
    if (!plan.ok() || paper.isEmpty())
        return 1.0;
    plan.paper = paper;
    plan.landscape = paper.width() > paper.height();
    // A stock without margins is one piece (an envelope, a card, a flyer):
    // all of it counts and it is centred. A label sheet keeps its spots
    // where the sheet has them; only spots reaching past the paper shrink it.
    const bool onePiece = g.printLeftMarginInch <= 0 && g.printTopMarginInch <= 0;
    QSizeF extent = sheetExtent(g);
    if (!onePiece) {
        // Measured from the paper's corner to the farthest edges of the spots in use, so unused
        // spots past the paper do not shrink the print. The invalid start size gives way to the
        // first spot.
        extent = QSizeF();
        for (const Placement &p : plan.placements)
            extent = extent.expandedTo(QSizeF(p.rect.right(), p.rect.bottom()));
    }
    if (extent.isEmpty())
        return 1.0;
    // A stock within a millimetre of the paper is that paper (an A5 card
    // is listed 8.30 x 5.80 in, the sheet measures 8.27 x 5.83): it prints
    // at its size, the hair over the edge falling outside the printable area.
    constexpr double kMillimetre = 72.0 / 25.4;
    const bool paperSized = extent.width() <= paper.width() + kMillimetre
                            && extent.height() <= paper.height() + kMillimetre;
    // An extent of 612 x 792 on paper of 595 x 842 gives 595 / 612, about 0.97. Nothing is ever
    // enlarged.
    const double scale =
        paperSized ? 1.0 : qMin(1.0, qMin(paper.width() / extent.width(), paper.height() / extent.height()));
    // A single piece goes on even at full size, since it still has to be centred.
    if (scale >= 1.0 && !onePiece)
        return 1.0;
    // The offset turns negative when the piece is a hair too large: 597.6 points on 595.44 start
    // at -1.08, so both edges lose the same.
    const QPointF offset = onePiece ? QPointF((paper.width() - extent.width() * scale) / 2,
                                              (paper.height() - extent.height() * scale) / 2)
                                    : QPointF(0, 0);
    for (Placement &p : plan.placements) {
        const QRectF r = p.rect;
        // Position and size take the same scale, so the gaps between spots shrink with the labels.
        p.rect = QRectF(offset + r.topLeft() * scale, r.size() * scale);
    }
    return scale;
}

void drawDesign(QPainter &painter, const Design &design, const QRectF &target)
{
    if (!design.paint) {
        if (!design.image.isNull())
            painter.drawImage(target, design.image);
        return;
    }
    if (design.size.isEmpty() || target.isEmpty())
        return;
    // Brings any turn into 0 to 359, also a negative one: -90 becomes 270.
    const int turn = ((design.turn % 360) + 360) % 360;
    // A quarter turn swaps the sides, and the scale must be taken from the turned size. A 100 x
    // 200 drawing turned by 90 into 400 x 100 is scaled by 2 across and 1 down.
    const QSizeF turned = (turn == 90 || turn == 270) ? design.size.transposed() : design.size;
    painter.save();
    // The painter applies these to the drawing in reverse: its centre goes to the origin, then it
    // is turned, scaled and moved to the target's centre. Scaling before the turn would swap the
    // two factors on a quarter turn.
    painter.translate(target.center());
    painter.scale(target.width() / turned.width(), target.height() / turned.height());
    painter.rotate(turn);
    painter.translate(-design.size.width() / 2, -design.size.height() / 2);
    // Set in the drawing's own coordinates. Intersecting keeps an outer clip in force, which
    // matters when a fitted design draws another one inside it.
    painter.setClipRect(QRectF(QPointF(0, 0), design.size), Qt::IntersectClip);
    design.paint(painter);
    painter.restore();
}

Design fittedInto(const Design &design, const QSizeF &spot)
{
    if (design.isNull() || spot.isEmpty())
        return design;
    QSizeF own = design.paint ? design.size : QSizeF(design.image.size());
    const int turn = ((design.turn % 360) + 360) % 360;
    if (design.paint && (turn == 90 || turn == 270))
        own.transpose();
    if (own.isEmpty())
        return design;
    // A 100 x 200 design in a 300 x 300 spot becomes 150 x 300 and starts 75 from the left.
    const QSizeF fitted = own.scaled(spot, Qt::KeepAspectRatio);
    const QRectF target(QPointF((spot.width() - fitted.width()) / 2, (spot.height() - fitted.height()) / 2), fitted);
    // The lambda holds its own copy of the design, so the result does not depend on the caller's.
    // The inner call applies the turn; the new design therefore has none.
    return Design(spot, [design, target](QPainter &painter) { drawDesign(painter, design, target); });
}

bool draw(QPagedPaintDevice &device, const Plan &plan, const QList<Design> &designs,
          const std::function<bool()> &cancelled, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!plan.ok())
        return fail(plan.refusal);
    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("The printer or PDF file could not be started."));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Points on the paper, whatever the device's resolution; the origin is
    // the paper's corner (full page, no margins).
    const double scale = double(device.logicalDpiX()) / 72.0;
    // The scale makes one unit a point: at 1200 dots per inch it is about 16.67.
    for (int sheet = 0; sheet < plan.sheets; ++sheet) {
        if (cancelled && cancelled()) {
            // A cancelled print job is dropped, not sent half made.
            if (auto *printer = dynamic_cast<QPrinter *>(&device))
                printer->abort();
            painter.end();
            return fail(QStringLiteral("Cancelled."));
        }
        // The first page comes with starting the painter. Asking for a page before each later
        // sheet, not after each one, leaves no blank page at the end.
        if (sheet > 0 && !device.newPage()) {
            painter.end();
            return fail(QStringLiteral("A new sheet could not be started."));
        }
        // Reset for each sheet, or the scales would multiply from page to page.
        painter.resetTransform();
        painter.scale(scale, scale);
        for (const Placement &p : plan.placements) {
            // A placement without a matching design leaves its spot blank and does not fail the
            // job.
            if (p.sheet != sheet || p.image < 0 || p.image >= designs.size())
                continue;
            drawDesign(painter, designs.at(p.image), p.rect);
        }
    }
    painter.end();
    return true;
}

namespace {

QList<Design> designsOf(const QList<QImage> &images)
{
    QList<Design> out;
    out.reserve(images.size());
    // Images share their pixels when copied, so wrapping them does not duplicate the picture data.
    for (const QImage &image : images)
        out.append(Design(image));
    return out;
}

std::function<bool()> askFlag(const std::atomic_bool *cancelled)
{
    // No flag gives an empty function, which draw takes as never cancelled. Otherwise only the
    // pointer is kept: the flag must outlive the drawing.
    if (!cancelled)
        return {};
    return [cancelled] { return cancelled->load(); };
}

} // namespace

bool draw(QPagedPaintDevice &device, const Plan &plan, const QList<QImage> &images, const std::atomic_bool *cancelled,
          QString *error)
{
    return draw(device, plan, designsOf(images), askFlag(cancelled), error);
}

bool writePdf(const QString &path, const Plan &plan, const QList<Design> &designs, const QString &title,
              const std::function<bool()> &cancelled, QString *error)
{
    if (!plan.ok()) {
        if (error)
            *error = plan.refusal;
        return false;
    }
    const QString partial = path + QStringLiteral(".part");
    bool drawn = false;
    {
        // The writer lives in its own block so that it has closed the file before it is removed or
        // renamed.
        QPdfWriter writer(partial);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("zib"));
        // Pictures keep their pixels; drawn designs are vectors.
        writer.setResolution(1200);
        const QPageSize size(plan.paper, QPageSize::Point, QString(), QPageSize::ExactMatch);
        // Portrait even for a landscape plan: the paper size is already turned, and Landscape
        // would swap its sides again.
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        drawn = draw(writer, plan, designs, cancelled, error);
    }
    if (!drawn) {
        // After a failure or a cancel only the partial file goes; a file already at the path
        // stays.
        QFile::remove(partial);
        return false;
    }
    // QFile::rename does not overwrite, so the old file has to make way first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("The PDF file %1 could not be written.").arg(path);
        return false;
    }
    return true;
}

bool writePdf(const QString &path, const Plan &plan, const QList<QImage> &images, const QString &title,
              const std::atomic_bool *cancelled, QString *error)
{
    return writePdf(path, plan, designsOf(images), title, askFlag(cancelled), error);
}

// ------------------------------------------------------------------ cards

QList<CardImage> cardOrder(const QStringList &listing, CardSide side, const QString &description)
{
    const bool vertical = description.contains(QLatin1String("Vertical"));
    const bool quarter = description.contains(QLatin1String("Quarter"));
    QList<CardImage> out;
    // Walks the listing backwards: pages 1 to 4 give 2, then 1. Page 2 is upside down unless the
    // description has "Vertical" or "Quarter". A page not in the listing is left out, so the
    // result can be shorter.
    auto outside = [&] {
        for (auto it = listing.crbegin(); it != listing.crend(); ++it) {
            if (*it == QLatin1String("1"))
                out.append({*it, 0});
            else if (*it == QLatin1String("2"))
                out.append({*it, (vertical || quarter) ? 0 : 180});
        }
    };
    switch (side) {
    case CardSide::FrontAndBack:
        outside();
        break;
    case CardSide::Inside:
        for (const QString &page : listing)
            if (page == QLatin1String("3") || page == QLatin1String("4"))
                out.append({page, 0});
        break;
    // For a listing of 1 to 4 on a plain description this gives 2 turned, 1 upright, then 4 and 3
    // turned.
    case CardSide::BothSidesAtOnce:
        outside();
        for (auto it = listing.crbegin(); it != listing.crend(); ++it)
            if (*it == QLatin1String("3") || *it == QLatin1String("4"))
                out.append({*it, 180});
        break;
    // Takes every name in listing order, also ones other than 1 to 4; only 1 and 2 are turned.
    case CardSide::Quarter:
        for (const QString &page : listing)
            out.append({page, (page == QLatin1String("1") || page == QLatin1String("2")) ? 180 : 0});
        break;
    }
    return out;
}

bool cardPrintsLandscape(const QString &description)
{
    const bool vertical = description.contains(QLatin1String("Vertical"));
    const bool quarter = description.contains(QLatin1String("Quarter"));
    // Either word alone means landscape; both together, or neither, mean portrait.
    return vertical != quarter;
}

bool isQuarterFold(const QString &description)
{
    return description.contains(QLatin1String("Quarter"));
}

QImage turned(const QImage &image, int degrees)
{
    // Negative turns are brought into range first, so -180 turns like 180. A quarter turn returns
    // an image with width and height swapped.
    const int d = ((degrees % 360) + 360) % 360;
    if (d == 0 || image.isNull())
        return image;
    return image.transformed(QTransform().rotate(d));
}

} // namespace SheetLayout
