#include "model/PageGraphicsContext.h"

#include "model/SKTTable.h"

#include <algorithm>
#include <cmath>

namespace {
bool isHandleBar(const SKTGraphic &g)
{
    return g.textType() == QLatin1String("handleBar");
}
} // namespace

PageGraphicsContext::PageGraphicsContext(GraphicsProvider graphics, SelectionTest isSelected)
    : m_graphics(std::move(graphics)), m_isSelected(std::move(isSelected))
{
}

bool PageGraphicsContext::isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect)
{
    // Sections are only compared with sections, other graphics with other graphics.
    const bool section = graphic.isSectionOrTemplate();
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (!g || g.get() == &graphic || g->isSectionOrTemplate() != section)
            continue;
        if (g->bounds().intersects(rect))
            return true;
    }
    return false;
}

bool PageGraphicsContext::isThereGraphicAtRect(const QRectF &rect)
{
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && !g->isSectionOrTemplate() && g->bounds().intersects(rect))
            return true;
    }
    return false;
}

SKTGraphicList PageGraphicsContext::sectionsByTop() const
{
    SKTGraphicList sections;
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && g->isExactSection())
            sections.append(g);
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const SKTGraphicPtr &a, const SKTGraphicPtr &b) { return a->bounds().y() < b->bounds().y(); });
    return sections;
}

SKTGraphicList PageGraphicsContext::membersOfSection(int sectionNumber) const
{
    SKTGraphicList members;
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && !g->isSectionOrTemplate() && g->sectionNumber() == sectionNumber)
            members.append(g);
    }
    return members;
}

std::shared_ptr<SKTGraphic> PageGraphicsContext::grabSectionNearBy(const SKTGraphic &section, bool above)
{
    const SKTGraphicList sections = sectionsByTop();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (sections.at(i)->sectionNumber() != section.sectionNumber())
            continue;
        if (above)
            return i > 0 ? sections.at(i - 1) : SKTGraphicPtr();
        return i + 1 < sections.size() ? sections.at(i + 1) : SKTGraphicPtr();
    }
    return {};
}

std::vector<std::shared_ptr<SKTGraphic>> PageGraphicsContext::findObjectsInSection(const SKTGraphic &graphic)
{
    std::vector<SKTGraphicPtr> out;
    if (!graphic.isSectionOrTemplate())
        return out;
    for (const SKTGraphicPtr &g : membersOfSection(graphic.sectionNumber())) {
        // Selected members move by their own turn; the others are carried.
        g->setMovingAsPartOfSection(!(m_isSelected && m_isSelected(*g)));
        out.push_back(g);
    }
    return out;
}

std::shared_ptr<SKTGraphic> PageGraphicsContext::grabMySection(int sectionNumber)
{
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && g->isExactSection() && g->sectionNumber() == sectionNumber)
            return g;
    }
    return {};
}

std::shared_ptr<SKTGraphic> PageGraphicsContext::grabTopMostObjectInSection(const SKTGraphic &section)
{
    SKTGraphicPtr best;
    for (const SKTGraphicPtr &g : membersOfSection(section.sectionNumber())) {
        if (!isHandleBar(*g) && (!best || g->bounds().y() < best->bounds().y()))
            best = g;
    }
    return best;
}

std::shared_ptr<SKTGraphic> PageGraphicsContext::grabBottomMostObjectInSection(const SKTGraphic &section)
{
    SKTGraphicPtr best;
    for (const SKTGraphicPtr &g : membersOfSection(section.sectionNumber())) {
        if (!isHandleBar(*g) && (!best || g->bounds().bottom() > best->bounds().bottom()))
            best = g;
    }
    return best;
}

void PageGraphicsContext::pushSectionsBelow(const QRectF &rect, double bottomEdge)
{
    const SKTGraphicList sections = sectionsByTop();
    SKTGraphicPtr overlapping;
    for (const SKTGraphicPtr &s : sections) {
        if (s->bounds().intersects(rect)) {
            overlapping = s;
            break;
        }
    }
    if (!overlapping)
        return;
    const int d = int(std::trunc(bottomEdge)) - int(std::trunc(overlapping->bounds().y()));
    for (const SKTGraphicPtr &s : sections) {
        if (s != overlapping && !(s->bounds().y() > rect.y()))
            continue;
        s->setBounds(s->bounds().translated(0, d));
        pushSectionObjectsDown(s->sectionNumber(), d);
    }
}

void PageGraphicsContext::identifyAndPushSectionsDownwardByOnePixel(const QRectF &rect)
{
    pushSectionsBelow(rect, rect.y());
}

void PageGraphicsContext::identifyAndPushSectionsDownwardByDifference(const QRectF &rect)
{
    pushSectionsBelow(rect, rect.y() + rect.height());
}

void PageGraphicsContext::pushSectionObjectsDown(int sectionNumber, int amount)
{
    for (const SKTGraphicPtr &g : membersOfSection(sectionNumber))
        g->setBounds(g->bounds().translated(0, amount));
}
