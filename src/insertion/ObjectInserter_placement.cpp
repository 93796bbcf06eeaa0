// Where menu commands put what they make: clear of the objects already on
// the page, and the section fit that belongs to the same undo step.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "model/SKTDocument.h"
#include "model/SKTTable.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace insertion;

namespace {

// Room left between a moved object and its neighbours.
constexpr double kPlacementGap = 10;

// Whether a user sees `g` as an object of its own that a new one could hide:
// sections are the rows the page is made of and handle bars their grips;
// a picture or box spanning most of the page is its backdrop, which
// anything placed on the page lies on.
bool hidesFromNewObjects(const SKTGraphic &g, const QSizeF &page)
{
    if (g.isSectionOrTemplate() || g.textType() == QLatin1String("handleBar"))
        return false;
    const QRectF b = g.bounds();
    if (b.isEmpty())
        return false;
    const double pageArea = page.width() * page.height();
    return pageArea <= 0 || b.width() * b.height() < 0.75 * pageArea;
}

bool overlapsAny(const QRectF &r, const QList<QRectF> &others)
{
    return std::any_of(others.begin(), others.end(), [&r](const QRectF &o) { return r.intersects(o); });
}

// Where a group that finds no free room goes: a step at a time down and
// to the right (up and to the left where the page ends), as pasted copies
// step, until no other object starts within a step of it, so that each one
// shows a corner of its own to pick it by. Nothing when it may stay.
std::optional<QPointF> steppedClearOfCorners(const QRectF &group, const QRectF &page, const QList<QRectF> &others)
{
    auto startsNear = [&others](const QPointF &p) {
        return std::any_of(others.begin(), others.end(), [&p](const QRectF &o) {
            return std::abs(o.x() - p.x()) < kPlacementGap && std::abs(o.y() - p.y()) < kPlacementGap;
        });
    };
    if (!startsNear(group.topLeft()))
        return std::nullopt;
    const qsizetype steps = others.size() + 1;
    std::optional<QPointF> offPage;
    for (qsizetype k = 1; k <= steps; ++k) {
        const QPointF step(kPlacementGap * double(k), kPlacementGap * double(k));
        for (const QPointF &p : {group.topLeft() + step, group.topLeft() - step}) {
            const QPointF at(whole(p.x()), whole(p.y()));
            if (startsNear(at))
                continue;
            if (page.contains(QRectF(at, group.size())) || (at.x() >= page.left() && at.y() >= page.top()
                                                           && !page.contains(group)))
                return at;
            if (!offPage && p.x() >= group.x())
                offPage = at;
        }
    }
    return offPage;
}

} // namespace

bool ObjectInserter::moveClearOfOthers(const SKTGraphicList &added)
{
    QSet<const SKTGraphic *> mine;
    QRectF group;
    SKTGraphicList moving;
    for (const SKTGraphicPtr &g : added) {
        if (!g)
            continue;
        mine.insert(g.get());
        if (g->isSectionOrTemplate())
            continue;
        moving.append(g);
        group |= g->bounds();
    }
    if (moving.isEmpty() || group.isEmpty())
        return false;
    const QSizeF pageSize = m_document->canvasSize();
    QList<QRectF> others;
    for (const SKTGraphicPtr &g : m_document->graphics())
        if (g && !mine.contains(g.get()) && hidesFromNewObjects(*g, pageSize))
            others.append(g->bounds());
    if (!overlapsAny(group, others))
        return false;

    const QRectF page(QPointF(0, 0), pageSize);
    const QRectF visible = m_visibleOrigin && m_visibleSize ? QRectF(*m_visibleOrigin, *m_visibleSize) & page : page;
    // In responsive editions what joined a section stays in one, inside
    // its content, and keeps the column the cell gave it.
    const bool inSections = responsive() && std::any_of(moving.begin(), moving.end(), [](const SKTGraphicPtr &g) {
                                return g->sectionNumber() != SKTNone;
                            });
    SKTGraphicList sections;
    if (inSections) {
        for (const SKTGraphicPtr &s : m_sections->sortSectionObjects())
            sections.append(s);
        if (sections.isEmpty())
            return false;
    }
    auto insideASection = [&](const QRectF &r) {
        return std::any_of(sections.begin(), sections.end(), [&](const SKTGraphicPtr &s) {
            const QRectF content = s->contentRect().isEmpty() ? s->bounds() : s->contentRect();
            return content.contains(r);
        });
    };
    auto fits = [&](const QRectF &r) {
        if (!page.contains(r) || overlapsAny(r, others))
            return false;
        return !inSections || insideASection(r);
    };

    // Candidate corners: where the group is, the visible area's and the
    // page's corners, and beside each other object on all four sides.
    QList<double> xs{group.x()}, ys{group.y()};
    if (!inSections) {
        xs << visible.left() + kPlacementGap << page.left() + kPlacementGap;
        for (const QRectF &o : std::as_const(others))
            xs << o.right() + kPlacementGap << o.left() - kPlacementGap - group.width() << o.left();
    }
    ys << visible.top() + kPlacementGap << page.top() + kPlacementGap;
    for (const QRectF &o : std::as_const(others))
        ys << o.bottom() + kPlacementGap << o.top() - kPlacementGap - group.height() << o.top();
    for (const SKTGraphicPtr &s : std::as_const(sections)) {
        const QRectF content = s->contentRect().isEmpty() ? s->bounds() : s->contentRect();
        ys << content.top() + kPlacementGap;
    }

    // The nearest free spot, one the user sees before any other.
    auto nearestFree = [&](const QList<double> &xs, const QList<double> &ys) {
        std::optional<QPointF> best;
        double bestScore = std::numeric_limits<double>::max();
        for (double x : xs) {
            for (double y : ys) {
                const QRectF r(QPointF(whole(x), whole(y)), group.size());
                if (!fits(r))
                    continue;
                const double distance = std::hypot(r.x() - group.x(), r.y() - group.y());
                const double score = (visible.contains(r) ? 0 : 1e9) + distance;
                if (score < bestScore) {
                    bestScore = score;
                    best = r.topLeft();
                }
            }
        }
        return best;
    };
    std::optional<QPointF> best = nearestFree(xs, ys);
    if (!best) {
        // Room narrower than the gap: against the others' edges and the
        // page's, touching but over nothing.
        QList<double> flushXs = xs, flushYs = ys;
        if (!inSections) {
            flushXs << page.left() << page.right() - group.width();
            for (const QRectF &o : std::as_const(others))
                flushXs << o.right() << o.left() - group.width();
        }
        flushYs << page.top() << page.bottom() - group.height();
        for (const QRectF &o : std::as_const(others))
            flushYs << o.bottom() << o.top() - group.height();
        best = nearestFree(flushXs, flushYs);
    }
    if (!best && !inSections)
        best = steppedClearOfCorners(group, page, others);
    if (!best)
        return false;
    const QPointF delta = *best - group.topLeft();
    {
        UndoStepGuard step(m_document);
        // Set, not dragged: a drag in a responsive page only goes up and down.
        for (const SKTGraphicPtr &g : std::as_const(moving))
            g->setBounds(g->bounds().translated(delta));
        if (inSections)
            for (const SKTGraphicPtr &g : std::as_const(moving))
                placeInSection(g->bounds().topLeft(), g);
    }
    return true;
}

bool ObjectInserter::keepOnPage(const SKTGraphicList &added)
{
    // A responsive page's sections place and size their members.
    if (responsive())
        return false;
    SKTGraphicList moving;
    QRectF group;
    for (const SKTGraphicPtr &g : added) {
        if (!g || g->isSectionOrTemplate())
            continue;
        moving.append(g);
        group |= g->bounds();
    }
    const QSizeF pageSize = m_shownCanvasSize && !m_shownCanvasSize->isEmpty() ? *m_shownCanvasSize : m_document->canvasSize();
    const QRectF page(QPointF(0, 0), pageSize);
    if (moving.isEmpty() || pageSize.isEmpty() || page.contains(group))
        return false;
    // One object too large for the page shrinks to fit; a batch (many photos
    // laid out at once) keeps its sizes and only moves its corner onto the
    // page, or its pictures would come out tiny.
    const double scale = moving.size() > 1 ? 1.0
                                           : std::min({1.0, page.width() / std::max(group.width(), 1.0),
                                                       page.height() / std::max(group.height(), 1.0)});
    const QSizeF size(std::floor(group.width() * scale), std::floor(group.height() * scale));
    const QPointF at(std::clamp(std::floor(group.x()), 0.0, std::max(0.0, page.width() - size.width())),
                     std::clamp(std::floor(group.y()), 0.0, std::max(0.0, page.height() - size.height())));
    UndoStepGuard step(m_document);
    for (const SKTGraphicPtr &g : std::as_const(moving)) {
        const QRectF r = g->bounds();
        QRectF now(at + (r.topLeft() - group.topLeft()) * scale, r.size() * scale);
        if (scale < 1.0)
            now = QRectF(QPointF(std::floor(now.x()), std::floor(now.y())),
                         QSizeF(std::floor(now.width()), std::floor(now.height())));
        g->setBounds(now);
    }
    return true;
}

void ObjectInserter::fitIntoTheirSections(const SKTGraphicList &added)
{
    if (!responsive())
        return;
    UndoStepGuard step(m_document);
    QSet<int> realigned;
    for (const SKTGraphicPtr &g : added) {
        if (!g || g->isSectionOrTemplate())
            continue;
        const int number = g->sectionNumber();
        if (number == SKTNone || realigned.contains(number))
            continue;
        realigned.insert(number);
        if (const SKTGraphicPtr section = m_sections->grabMySection(number))
            m_sections->reAlignSectionObjects(*section);
    }
}
