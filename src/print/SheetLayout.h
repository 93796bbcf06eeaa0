#pragma once
// Where design images go on printed sheets: one layout for label sheets,
// cards, chosen spots and single spots, headless. Positions are in points
// on the paper (the stock's margins plus the feed offsets), so what is
// exported and what is printed lie in the same place. One drawing routine
// puts a plan onto any paged device (a PDF writer or a printer), full page
// and unscaled.
#include "edition/PrintGeometry.h"

#include <QImage>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace SheetLayout {

// -99 means "no spot" for rows and columns.
inline constexpr int kNone = -99;

enum class Mode {
    WholeSheets, // from the starting spot, flowing onto more sheets
    SingleSpot,  // one image at one spot
    MarkedSpots  // the one image at every marked spot, starting spot ignored
};

struct Request
{
    PrintGeometry geometry;
    QSizeF paperPoints; // the paper as named, portrait or as the size says
    int imageCount = 0;
    Mode mode = Mode::WholeSheets;
    int row = kNone;    // SingleSpot
    int column = kNone; // SingleSpot
    QSet<int> marked;   // MarkedSpots: spot index row * columns + column
};

struct Placement
{
    int sheet = 0;
    int image = 0; // index into the images
    int row = 0;
    int column = 0;
    QRectF rect; // points on the paper
};

struct Plan
{
    QSizeF paper;         // points, turned to landscape when the sheet is wider
    bool landscape = false;
    int sheets = 0;
    QList<Placement> placements;
    QString refusal;      // not empty: nothing is made, this says why
    bool ok() const { return refusal.isEmpty(); }
};

// The spot (row, column) on the paper, offsets included.
QRectF spotRect(const PrintGeometry &g, int row, int column);
// Whether a sheet of the geometry is wider than high (margins included).
bool sheetIsWide(const PrintGeometry &g);
Plan plan(const Request &request);

// One design for the spots: drawn by `paint` at its own `size` from the
// origin (a printer or PDF writer then gets vectors and text as text, at
// its own resolution), or a picture when there is no drawing. `turn` turns
// the drawing (0, 90, 180, 270 degrees) inside its spot.
struct Design
{
    Design() = default;
    Design(const QImage &picture) : image(picture) {}
    Design(const QSizeF &drawingSize, std::function<void(QPainter &)> drawing, int degrees = 0)
        : size(drawingSize), paint(std::move(drawing)), turn(degrees)
    {
    }
    QImage image;
    QSizeF size;
    std::function<void(QPainter &)> paint;
    int turn = 0;
    bool isNull() const { return !paint && image.isNull(); }
};
// The design stretched into `target` (as a picture is), turned as it says.
void drawDesign(QPainter &painter, const Design &design, const QRectF &target);
// `design` as a design of `spot`'s size: drawn whole, centred and scaled
// to fit, keeping its proportions (a page that is no label's shape).
Design fittedInto(const Design &design, const QSizeF &spot);

// Fits the plan onto `paper` (points, in the orientation the job prints):
// a stock without margins (an envelope, a card, a flyer) is centred on the
// paper, scaled down when it is larger; a label sheet keeps its spots in
// place unless they reach past the paper, then it is scaled down from the
// corner. The scale applied (1 when nothing shrank).
double fitToPaper(Plan &plan, const PrintGeometry &geometry, const QSizeF &paper);
// The extent of a sheet of the geometry in points (margins included).
QSizeF sheetExtent(const PrintGeometry &g);

// Draws the plan's sheets on `device`, one page each; the device's page
// size must already be the plan's paper. `cancelled` is asked between
// sheets. Images drawn more than once are the same QImage so the PDF
// keeps one copy. False when the device could not start or was cancelled.
bool draw(QPagedPaintDevice &device, const Plan &plan, const QList<Design> &designs,
          const std::function<bool()> &cancelled, QString *error = nullptr);
bool draw(QPagedPaintDevice &device, const Plan &plan, const QList<QImage> &images,
          const std::atomic_bool *cancelled = nullptr, QString *error = nullptr);
// Writes the plan as a PDF file at `path` (temporary name, then renamed).
bool writePdf(const QString &path, const Plan &plan, const QList<Design> &designs, const QString &title,
              const std::function<bool()> &cancelled, QString *error = nullptr);
bool writePdf(const QString &path, const Plan &plan, const QList<QImage> &images, const QString &title,
              const std::atomic_bool *cancelled = nullptr, QString *error = nullptr);

// --- Cards ---
enum class CardSide { FrontAndBack, Inside, BothSidesAtOnce, Quarter };
struct CardImage
{
    QString page;  // "1" .. "4"
    int turn = 0;  // degrees: 0 or 180
    bool operator==(const CardImage &o) const { return page == o.page && turn == o.turn; }
};
// The pages of a folding card in spot order, with their turns, from the
// page names of the listing in listing order (without extensions) and the
// template description ("Vertical", "Quarter" looked for anywhere).
QList<CardImage> cardOrder(const QStringList &listing, CardSide side, const QString &templateDescription);
// Whether the greeting card prints in landscape for the description.
bool cardPrintsLandscape(const QString &templateDescription);
// The side the description asks for without a question ("Quarter").
bool isQuarterFold(const QString &templateDescription);

// `image` turned by `degrees` (0, 90, 180, 270), the same image for 0.
QImage turned(const QImage &image, int degrees);

} // namespace SheetLayout
