// Moving graphics and sections: vertical-only moves of responsive pages,
// section gaps, members carried with their section, the delayed overlap check.
#include "model/SKTGraphic.h"

#include "edition/EditionSettings.h"
#include "model/PageContext.h"
#include "platform/Logging.h"

#include <QTimer>
#include <cmath>

namespace {

// Delay of the overlap check after the last move of a graphic.
constexpr int kOverlapCheckDelayMs = 200;

int trunc32(double v)
{
    return int(std::trunc(v));
}

QRectF offset(const QRectF &r, double dx, double dy)
{
    return r.translated(dx, dy);
}

void carryMembers(PageContext *ctx, const SKTGraphic &section, double dy)
{
    if (!ctx)
        return;
    for (const SKTGraphicPtr &member : ctx->findObjectsInSection(section)) {
        if (member && member->movingAsPartOfSection())
            member->setBounds(offset(member->bounds(), 0, dy));
    }
}

// A section moved on its own (the stepper): no selected member moves by its
// own turn, so every member goes with it.
void carryAllMembers(PageContext *ctx, const SKTGraphic &section, double dy)
{
    if (!ctx)
        return;
    for (const SKTGraphicPtr &member : ctx->findObjectsInSection(section)) {
        if (!member)
            continue;
        member->setMovingAsPartOfSection(true);
        member->setBounds(offset(member->bounds(), 0, dy));
    }
}

} // namespace

void SKTGraphic::OverlapTimerDeleter::operator()(QTimer *timer) const
{
    timer->deleteLater();
}

void SKTGraphic::scheduleOverlapCheck(const SKTGraphicPtr &graphic)
{
    if (!graphic->m_overlapCheck) {
        graphic->m_overlapCheck.reset(new QTimer);
        graphic->m_overlapCheck->setSingleShot(true);
        const SKTGraphicWeak weak = graphic;
        QObject::connect(graphic->m_overlapCheck.get(), &QTimer::timeout, [weak] {
            const SKTGraphicPtr g = weak.lock();
            if (!g)
                return;
            g->m_overlapCheck.reset();
            SKTGraphic::checkforOverlap(g);
        });
    }
    graphic->m_overlapCheck->start(kOverlapCheckDelayMs);
}

bool SKTGraphic::hasPendingOverlapCheck(const SKTGraphic &graphic)
{
    return graphic.m_overlapCheck != nullptr;
}

void SKTGraphic::translateGraphics(const SKTGraphicList &graphics, double dx, double dy)
{
    const EditionSettings &e = EditionSettings::shared();
    // A selection lies on one page: the first graphic on a page names it.
    PageContext *ctx = nullptr;
    for (const SKTGraphicPtr &g : graphics) {
        if (g && (ctx = g->pageContext()))
            break;
    }

    // The allowed move is decided for the whole selection first and then
    // applied to every graphic alike, so a selection never comes apart.
    for (const SKTGraphicPtr &g : graphics) {
        if (!g)
            continue;
        const bool section = g->isExactSection();
        if (e.sectionConstrainedEditing && !section) {
            if (!ctx || !ctx->isThereGraphicAtNewLocation(*g, g->bounds()))
                g->setLastNoOverlapRect(g->bounds());
            if (isGraphicOutsideOfSection(*g, trunc32(dy)))
                dy = 0;
        }
        if (e.responsiveMode) {
            if (section && ctx) {
                const QRectF b = g->bounds();
                const double w = g->sectionHandleWidth();
                if (dy < 0) {
                    const SKTGraphicPtr above = ctx->grabSectionNearBy(*g, true);
                    if (above && above->bounds().y() + above->bounds().height() >= b.y() + dy - w)
                        dy = 0;
                } else {
                    const SKTGraphicPtr below = ctx->grabSectionNearBy(*g, false);
                    if (below && b.y() + b.height() + dy + w >= below->bounds().y())
                        dy = 0;
                }
            }
            dx = 0;
            if (dy < 0 && g->bounds().y() < 0)
                dy = 0;
        }
    }

    for (const SKTGraphicPtr &g : graphics) {
        if (!g)
            continue;
        if (g->moveLock() != 1 && g->selectable() && !e.templateViewerMode)
            g->setBounds(offset(g->bounds(), dx, dy));
        if (e.responsiveMode && g->isSectionOrTemplate())
            carryMembers(ctx, *g, dy);
        if (e.sectionConstrainedEditing)
            scheduleOverlapCheck(g);
        if (ctx)
            ctx->reAlignFormOptions();
    }
}

void SKTGraphic::moveSection(int amount)
{
    setBounds(offset(bounds(), 0, amount));
    if (EditionSettings::shared().responsiveMode && isSectionOrTemplate())
        carryAllMembers(pageContext(), *this, amount);
}

void SKTGraphic::swapWithAboveSection()
{
    PageContext *ctx = pageContext();
    const SKTGraphicPtr above = ctx ? ctx->grabSectionNearBy(*this, true) : SKTGraphicPtr();
    if (!above) {
        qCInfo(lcModel) << "no section above";
        return;
    }
    const QRectF s = bounds();
    const QRectF a = above->bounds();
    const int gap = trunc32(s.y() - (a.y() + a.height()));
    moveSection(trunc32(a.y() - s.y()));
    above->moveSection(trunc32(gap + s.height()));
}

void SKTGraphic::swapWithBelowSection()
{
    PageContext *ctx = pageContext();
    const SKTGraphicPtr below = ctx ? ctx->grabSectionNearBy(*this, false) : SKTGraphicPtr();
    if (!below) {
        qCInfo(lcModel) << "no section below";
        return;
    }
    const QRectF s = bounds();
    const QRectF b = below->bounds();
    const int gap = trunc32(b.y() - (s.y() + s.height()));
    below->moveSection(trunc32(s.y() - b.y()));
    moveSection(trunc32(gap + b.height()));
}

namespace {
// The section of a graphic with its box model brought up to date, or null.
SKTGraphicPtr sectionOf(const SKTGraphic &graphic)
{
    PageContext *ctx = graphic.pageContext();
    if (!ctx || graphic.sectionNumber() == SKTNone)
        return {};
    SKTGraphicPtr section = ctx->grabMySection(graphic.sectionNumber());
    if (section)
        section->drawBoxModel();
    return section;
}
} // namespace

bool SKTGraphic::isGraphicOutsideOfSection(const SKTGraphic &graphic, int amount)
{
    const SKTGraphicPtr section = sectionOf(graphic);
    if (!section || section.get() == &graphic)
        return false;
    const QRectF c = section->contentRect();
    const QRectF g = graphic.bounds();
    return c.y() + 2 > g.y() + amount || g.y() + g.height() + amount > c.y() + c.height() - 2;
}

bool SKTGraphic::isGraphicContainedWithinSection(const SKTGraphic &graphic, const QRectF &r)
{
    // A graphic in no section is not held by section limits.
    const SKTGraphicPtr section = sectionOf(graphic);
    if (!section || section.get() == &graphic)
        return false;
    const QRectF c = section->contentRect();
    return r.x() < c.x() || r.y() < c.y() + 1 || r.x() + r.width() > c.x() + c.width()
           || r.y() + r.height() > c.y() + c.height() - 1;
}

void SKTGraphic::checkforOverlap(const SKTGraphicPtr &g)
{
    if (!g)
        return;
    PageContext *ctx = g->pageContext();
    if (ctx && ctx->isThereGraphicAtNewLocation(*g, g->bounds())) {
        // With no free place ever recorded the graphic stays where it is
        // rather than collapsing to the zero rectangle.
        const QRectF free = g->lastNoOverlapRect();
        if (free != QRectF()) {
            const int d = trunc32(free.y() - g->bounds().y());
            g->setBounds(free);
            carryMembers(ctx, *g, d);
        }
    }
    if (EditionSettings::shared().responsiveMode && ctx) {
        if (g->isExactSection())
            ctx->reAlignSectionObjects(*g);
        else if (!g->movingAsPartOfSection())
            ctx->isObjectStillInSameSectionGrid(*g, g->getLastTouchPoint());
    }
    g->setMovingAsPartOfSection(false);
}
