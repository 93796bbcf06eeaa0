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
    std::optional<QPointF> best;
    double bestScore = std::numeric_limits<double>::max();
    for (double x : std::as_const(xs)) {
        for (double y : std::as_const(ys)) {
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
