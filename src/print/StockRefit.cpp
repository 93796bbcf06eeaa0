#include "print/StockRefit.h"

#include "model/SKTCircle.h"
#include "model/SKTImage.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"
#include "model/myTextView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace StockRefit {

Factors factors(const QSizeF &before, double beforePixelsPerInch, const QSizeF &after, double afterPixelsPerInch)
{
    Factors f;
    if (before.width() <= 0 || before.height() <= 0 || after.width() <= 0 || after.height() <= 0)
        return f;
    f.x = after.width() / before.width();
    f.y = after.height() / before.height();
    const double onPaper = beforePixelsPerInch > 0 && afterPixelsPerInch > 0
                               ? afterPixelsPerInch / beforePixelsPerInch
                               : std::numeric_limits<double>::infinity();
    f.size = std::min({f.x, f.y, onPaper});
    return f;
}

QRectF refitted(const QRectF &was, const Factors &f, bool keepsProportions, const QSizeF &canvas)
{
    QRectF now(was.x() * f.x, was.y() * f.y, was.width() * f.x, was.height() * f.y);
    if (keepsProportions) {
        // Never larger than the box it stands in, since `size` is at most
        // either change: apart stays apart.
        const QPointF centre = now.center();
        now.setSize(was.size() * f.size);
        now.moveCenter(centre);
    }
    if (keepsProportions && (now.width() > canvas.width() || now.height() > canvas.height())) {
        const QPointF centre = now.center();
        now.setSize(now.size().scaled(canvas, Qt::KeepAspectRatio));
        now.moveCenter(centre);
    }
    now.setSize(now.size().boundedTo(canvas));
    now.moveLeft(std::clamp(now.left(), 0.0, canvas.width() - now.width()));
    now.moveTop(std::clamp(now.top(), 0.0, canvas.height() - now.height()));
    return now;
}

int refittedFontSize(int size, const Factors &f)
{
    if (size <= 0)
        return size;
    // A hair under the exact product still counts as it: 60 x 0.5 is 30.
    return std::max(1, int(std::floor(size * f.size + 1e-9)));
}

namespace {

// An oval or circle drawn from a plain box: its outline names the circle,
// or its corners are rounded to half its longer side.
bool stockRefitIsRoundBox(const SKTText &text)
{
    const QString shape = text.bubbleShape() == QLatin1String("(null)") ? QString() : text.bubbleShape();
    if (shape == QLatin1String("circle"))
        return true;
    const QRectF b = text.bounds();
    return shape.isEmpty() && b.width() > 0 && b.height() > 0 && text.cornerRadius() * 2 >= std::max(b.width(), b.height());
}

// A drawn shape (a filled or outlined box, a star, a polygon, a plain
// rectangle) as against a text box, whose text needs the room it gets.
bool stockRefitIsShape(const SKTGraphic &g)
{
    if (dynamic_cast<const SKTRectangle *>(&g))
        return true;
    const auto *text = dynamic_cast<const SKTText *>(&g);
    if (!text)
        return false;
    const QString shape = text->bubbleShape() == QLatin1String("(null)") ? QString() : text->bubbleShape();
    return !shape.isEmpty() || SKTTextLayout::isBlankText(text->textString());
}

// Width and height equal to within half a point (or a two-hundredth).
bool stockRefitIsSquare(const QRectF &b)
{
    const double side = std::max(b.width(), b.height());
    return side > 0 && std::abs(b.width() - b.height()) <= std::max(0.5, side * 0.005);
}

void refitTableCells(SKTTable &table, const QList<myTextViewPtr> &cutBefore, const Factors &f)
{
    if (table.fontSize() > 0)
        table.setFontSize(refittedFontSize(table.fontSize(), f));
    for (const myTextViewPtr &cell : table.cellHelperArray()) {
        if (!cell || cell->fontSize() <= 0)
            continue;
        cell->setFontSize(refittedFontSize(cell->fontSize(), f));
        // As in a text box: a cell whose text showed whole shows it whole
        // again, its font a point smaller at a time.
        if (cutBefore.contains(cell))
            continue;
        while (cell->fontSize() > 1 && table.cellTextIsCut(*cell))
            cell->setFontSize(cell->fontSize() - 1);
    }
    // A table read back takes its font from its first cell.
    if (const myTextViewPtr first = table.cellHelperArray().value(0); first && first->fontSize() > 0)
        table.setFontSize(first->fontSize());
    table.refreshLayout();
}

} // namespace

void refitGraphics(const SKTGraphicList &graphics, const Factors &f, const QSizeF &canvas)
{
    for (const SKTGraphicPtr &g : graphics) {
        auto *text = dynamic_cast<SKTText *>(g.get());
        auto *table = dynamic_cast<SKTTable *>(g.get());
        // A text that did not fit before may stay so; one that fitted must.
        const bool fitted = text && !text->textOverflows();
        QList<myTextViewPtr> cutBefore;
        if (table)
            for (const SKTTableCellLayout &cell : table->cutCells())
                cutBefore << cell.cell;
        const bool round = text && stockRefitIsRoundBox(*text);
        const QRectF was = g->bounds();
        // Pictures, ovals and square shapes keep their shape; boxes, lines
        // and tables follow the canvas.
        const bool keepsProportions = round || dynamic_cast<SKTImage *>(g.get()) || dynamic_cast<SKTCircle *>(g.get())
                                      || (stockRefitIsShape(*g) && stockRefitIsSquare(was));
        const QRectF now = refitted(was, f, keepsProportions, canvas);
        if (text && text->cornerRadius() > 0) {
            // Corners scale with the object; a round one stays round.
            double radius = text->cornerRadius() * f.size;
            if (round)
                radius = std::max(radius, std::max(now.width(), now.height()) / 2);
            text->setCornerRadius(radius);
        }
        if (now != was)
            g->setBounds(now);
        if (table) {
            refitTableCells(*table, cutBefore, f);
            continue;
        }
        if (!text || text->fontSize() <= 0)
            continue;
        if (const int size = refittedFontSize(text->fontSize(), f); size != text->fontSize())
            text->setFontSize(size);
        // Glyph metrics and padding do not scale exactly: the font shrinks
        // on, a point at a time, until the text fits again.
        while (fitted && text->textOverflows() && text->fontSize() > 1)
            text->setFontSize(text->fontSize() - 1);
    }
}

namespace {

// What a stock change alters of an object.
struct StockRefitLook
{
    QString kind;
    QRectF bounds;
    int fontSize = 0; // -1: none kept
    double cornerRadius = 0;
    QList<int> cellFontSizes;
    // Cell widths and heights: the table's own resize spreads a change in
    // whole points over its columns, so its frame alone does not give its
    // cells back.
    QList<QSize> cellSizes;

    static StockRefitLook of(const SKTGraphic &g)
    {
        StockRefitLook look;
        // The class's own name, which page files use too: it stays when the
        // program is built anew.
        look.kind = g.className();
        look.bounds = g.bounds();
        // A shape without words keeps no font in its page.
        const auto *text = dynamic_cast<const SKTText *>(&g);
        look.fontSize = text && SKTTextLayout::isBlankText(text->textString()) ? -1 : g.fontSize();
        look.cornerRadius = g.cornerRadius();
        if (const auto *table = dynamic_cast<const SKTTable *>(&g))
            for (const myTextViewPtr &cell : table->cellHelperArray()) {
                look.cellFontSizes << (cell ? cell->fontSize() : 0);
                look.cellSizes << (cell ? QSize(cell->width(), cell->height()) : QSize());
            }
        return look;
    }

    // A look as a page can hold it: a frame of finite place and no
    // negative size, no negative type or corner; what a damaged page file
    // holds otherwise is not given back to an object.
    bool plausible() const
    {
        constexpr double far = 1e6;
        auto within = [far](double v, double low) { return std::isfinite(v) && v >= low && v <= far; };
        if (!within(bounds.x(), -far) || !within(bounds.y(), -far) || !within(bounds.width(), 0)
            || !within(bounds.height(), 0) || fontSize < -1 || fontSize > 10000 || !within(cornerRadius, 0))
            return false;
        const auto typeHeld = [](int size) { return size >= 0 && size <= 10000; };
        return std::all_of(cellFontSizes.begin(), cellFontSizes.end(), typeHeld)
               && std::all_of(cellSizes.begin(), cellSizes.end(), [far](const QSize &size) {
                      return size.width() >= 0 && size.height() >= 0 && size.width() <= far && size.height() <= far;
                  });
    }

    // The same look, allowing for a save and read back, which keeps frames
    // in whole pixels.
    bool matches(const StockRefitLook &o) const
    {
        auto near = [](double a, double b) { return std::abs(a - b) <= 1.0; };
        return kind == o.kind && near(bounds.x(), o.bounds.x()) && near(bounds.y(), o.bounds.y())
               && near(bounds.width(), o.bounds.width()) && near(bounds.height(), o.bounds.height())
               && fontSize == o.fontSize && near(cornerRadius, o.cornerRadius) && cellFontSizes == o.cellFontSizes
               && cellSizes == o.cellSizes;
    }

    void applyTo(SKTGraphic &g) const
    {
        auto *table = dynamic_cast<SKTTable *>(&g);
        if (table) {
            const QList<myTextViewPtr> cells = table->cellHelperArray();
            for (int i = 0; i < cells.size(); ++i) {
                if (!cells.at(i))
                    continue;
                if (i < cellFontSizes.size())
                    cells.at(i)->setFontSize(cellFontSizes.at(i));
                if (i < cellSizes.size()) {
                    cells.at(i)->setWidth(cellSizes.at(i).width());
                    cells.at(i)->setHeight(cellSizes.at(i).height());
                }
            }
            // The frame as it was, with the cells as they were: the table's
            // own resize would spread the difference over them again.
            table->SKTGraphic::setBounds(bounds);
            table->drawBoxModel();
        } else {
            g.setBounds(bounds);
        }
        if (fontSize >= 0)
            g.setFontSize(fontSize);
        g.setCornerRadius(cornerRadius);
        if (table)
            table->refreshLayout();
    }
};

// An object's design (as the user left it, on the canvas it was made for)
// and what the last stock change made of it.
struct StockRefitDesign
{
    StockRefitLook design;
    QSizeF canvas;
    double pixelsPerInch = 0;
    StockRefitLook refitted;
};

} // namespace

namespace {

QJsonArray stockRefitRectJson(const QRectF &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRectF stockRefitRectOf(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return a.size() == 4 ? QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble())
                         : QRectF();
}

QJsonObject stockRefitLookJson(const StockRefitLook &look)
{
    QJsonArray fonts, sizes;
    for (int size : look.cellFontSizes)
        fonts.append(size);
    for (const QSize &size : look.cellSizes)
        sizes.append(QJsonArray{size.width(), size.height()});
    return {{QStringLiteral("kind"), look.kind},
            {QStringLiteral("bounds"), stockRefitRectJson(look.bounds)},
            {QStringLiteral("fontSize"), look.fontSize},
            {QStringLiteral("cornerRadius"), look.cornerRadius},
            {QStringLiteral("cellFontSizes"), fonts},
            {QStringLiteral("cellSizes"), sizes}};
}

// Files written before the kinds were named held the compiler's mangled
// name of the class ("7SKTText"): its length, then the name.
QString stockRefitKindOf(const QString &stored)
{
    qsizetype digits = 0;
    while (digits < stored.size() && stored.at(digits).isDigit())
        ++digits;
    if (digits == 0 || digits > 3)
        return stored;
    const QStringView name = QStringView(stored).mid(digits);
    return name.size() == QStringView(stored).left(digits).toInt() ? name.toString() : stored;
}

StockRefitLook stockRefitLookOf(const QJsonObject &o)
{
    StockRefitLook look;
    look.kind = stockRefitKindOf(o.value(QStringLiteral("kind")).toString());
    look.bounds = stockRefitRectOf(o.value(QStringLiteral("bounds")));
    look.fontSize = o.value(QStringLiteral("fontSize")).toInt();
    look.cornerRadius = o.value(QStringLiteral("cornerRadius")).toDouble();
    for (const QJsonValue &v : o.value(QStringLiteral("cellFontSizes")).toArray())
        look.cellFontSizes << v.toInt();
    for (const QJsonValue &v : o.value(QStringLiteral("cellSizes")).toArray()) {
        const QJsonArray a = v.toArray();
        look.cellSizes << QSize(a.at(0).toInt(), a.at(1).toInt());
    }
    return look;
}

} // namespace

namespace {

QByteArray stockRefitDesignsData(const QList<StockRefitDesign> &kept)
{
    if (kept.isEmpty())
        return {};
    QJsonArray designs;
    for (const StockRefitDesign &d : kept)
        designs.append(QJsonObject{{QStringLiteral("design"), stockRefitLookJson(d.design)},
                                   {QStringLiteral("canvas"), QJsonArray{d.canvas.width(), d.canvas.height()}},
                                   {QStringLiteral("pixelsPerInch"), d.pixelsPerInch},
                                   {QStringLiteral("refitted"), stockRefitLookJson(d.refitted)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("designs"), designs}})
        .toJson(QJsonDocument::Compact);
}

QList<StockRefitDesign> stockRefitDesignsOf(const QByteArray &data)
{
    QList<StockRefitDesign> kept;
    if (data.isEmpty())
        return kept;
    const QJsonObject root = QJsonDocument::fromJson(data).object();
    // A file of a later form, or none: refits start from the page as it is.
    if (root.value(QStringLiteral("version")).toInt() != 1)
        return kept;
    for (const QJsonValue &v : root.value(QStringLiteral("designs")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonArray canvas = o.value(QStringLiteral("canvas")).toArray();
        StockRefitDesign d;
        d.design = stockRefitLookOf(o.value(QStringLiteral("design")).toObject());
        d.canvas = QSizeF(canvas.at(0).toDouble(), canvas.at(1).toDouble());
        d.pixelsPerInch = o.value(QStringLiteral("pixelsPerInch")).toDouble();
        d.refitted = stockRefitLookOf(o.value(QStringLiteral("refitted")).toObject());
        const bool canvasHeld = std::isfinite(d.canvas.width()) && std::isfinite(d.canvas.height())
                                && d.canvas.width() >= 1 && d.canvas.height() >= 1 && d.canvas.width() <= 1e6
                                && d.canvas.height() <= 1e6;
        const bool resolutionHeld = std::isfinite(d.pixelsPerInch) && d.pixelsPerInch >= 0 && d.pixelsPerInch <= 1e5;
        if (canvasHeld && resolutionHeld && d.design.plausible() && d.refitted.plausible())
            kept << d;
    }
    return kept;
}

} // namespace

void refitPage(QByteArray &keptDesigns, const SKTGraphicList &graphics, const QSizeF &before,
               double beforePixelsPerInch, const QSizeF &after, double afterPixelsPerInch)
{
    QList<StockRefitDesign> kept = stockRefitDesignsOf(keptDesigns);
    QList<StockRefitDesign> now;
    for (const SKTGraphicPtr &g : graphics) {
        if (!g)
            continue;
        // A table's cells take up a change of its frame when it is next laid
        // out (drawn or saved): settled now, so that its look is what the
        // page shows and keeps.
        auto *table = dynamic_cast<SKTTable *>(g.get());
        if (table)
            table->layoutCells();
        const StockRefitLook look = StockRefitLook::of(*g);
        StockRefitDesign design{look, before, beforePixelsPerInch, {}};
        // Left as the last change made it: its design is the one kept.
        for (int i = 0; i < kept.size(); ++i)
            if (kept.at(i).refitted.matches(look)) {
                design = kept.takeAt(i);
                design.design.applyTo(*g);
                break;
            }
        // Back on the canvas it was made for, the design is given back as
        // it was, even where it reached past an edge.
        const bool home = design.canvas == after && design.pixelsPerInch == afterPixelsPerInch;
        if (!home)
            refitGraphics({g}, factors(design.canvas, design.pixelsPerInch, after, afterPixelsPerInch), after);
        if (table)
            table->layoutCells();
        design.refitted = StockRefitLook::of(*g);
        now << design;
    }
    keptDesigns = stockRefitDesignsData(now);
}

namespace {

// One object as a stock change finds it. A cell record is copied whole
// (its size, type, place and text): the change reaches every one of them.
struct StockRefitObjectState
{
    SKTGraphicPtr graphic;
    QRectF bounds;
    int fontSize = 0;
    double cornerRadius = 0;
    QList<std::pair<myTextViewPtr, myTextViewPtr>> cells;
};

} // namespace

struct PageState::Data
{
    QByteArray keptDesigns;
    std::vector<StockRefitObjectState> objects;
};

PageState PageState::of(const QByteArray &keptDesigns, const SKTGraphicList &graphics)
{
    auto data = std::make_shared<Data>();
    data->keptDesigns = keptDesigns;
    for (const SKTGraphicPtr &g : graphics) {
        if (!g)
            continue;
        StockRefitObjectState o{g, g->bounds(), g->fontSize(), g->cornerRadius(), {}};
        if (const auto *table = dynamic_cast<const SKTTable *>(g.get()))
            for (const myTextViewPtr &cell : table->cellHelperArray())
                if (cell)
                    o.cells.append({cell, cell->clone()});
        data->objects.push_back(std::move(o));
    }
    PageState state;
    state.m_data = std::move(data);
    return state;
}

QByteArray PageState::putBack() const
{
    if (!m_data)
        return {};
    for (const StockRefitObjectState &o : m_data->objects) {
        SKTGraphic &g = *o.graphic;
        auto *table = dynamic_cast<SKTTable *>(&g);
        if (table) {
            // The records stay those the page holds; only their values go back.
            for (const auto &[cell, copy] : o.cells)
                *cell = *copy;
            table->SKTGraphic::setBounds(o.bounds);
            table->drawBoxModel();
        } else {
            g.setBounds(o.bounds);
        }
        g.setFontSize(o.fontSize);
        g.setCornerRadius(o.cornerRadius);
        if (table)
            table->refreshLayout();
    }
    return m_data->keptDesigns;
}

} // namespace StockRefit
