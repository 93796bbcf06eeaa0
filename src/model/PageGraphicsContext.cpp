/*
 * Answers placement questions about a page and rearranges its sections, working on the list that
 * m_graphics is asked for afresh; no graphics are stored here. A point is resolved to a section
 * and cell by sectionWithCellAt, on which the cell and rectangle queries build, and a rectangle to
 * a section by grabOverLappingSection, on which the pushing code builds. Membership lives in the
 * graphics as section number, row and column, so moving a section means moving its members too.
 * Realignment derives bounds from that membership, which therefore has to be set first.
 */
#include "model/PageGraphicsContext.h"

#include "edition/EditionSettings.h"
#include "model/FormPartners.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"

#include <algorithm>
#include <cmath>

namespace {
bool isHandleBar(const SKTGraphic &g)
{
    return g.textType() == QLatin1String("handleBar");
}

// Cuts toward zero instead of rounding: 10.9 gives 10 and -10.9 gives -10. The value must fit an
// int, since converting a larger double is undefined.
int whole(double v)
{
    return int(std::trunc(v));
}

// Half-open: the right and bottom edges belong to the neighbours.
bool rectHoldsPoint(const QRectF &r, const QPointF &p)
{
    // QRectF::contains would accept all four edges. Here, with sections at 0 to 300 and 300 to
    // 600, a point at y 300 falls in the lower one alone.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

std::shared_ptr<SKTTable> asSectionLike(const SKTGraphicPtr &g)
{
    if (!g || !g->isSectionOrTemplate())
        return {};
    // The cast is unchecked, so isSectionOrTemplate must be true for SKTTable objects only.
    return std::static_pointer_cast<SKTTable>(g);
}

void moveBy(SKTGraphic &g, int dy)
{
    if (dy != 0)
        g.setBounds(g.bounds().translated(0, dy));
}
} // namespace

// The provider is kept and called again by the queries, so results follow the page's current list.
// It must be callable, as calling an empty std::function throws; the selection test may be empty,
// and then findObjectsInSection treats its members as unselected.
PageGraphicsContext::PageGraphicsContext(GraphicsProvider graphics, SelectionTest isSelected)
    : m_graphics(std::move(graphics)), m_isSelected(std::move(isSelected))
{
}

void PageGraphicsContext::announceSelectedTable(const std::shared_ptr<SKTTable> &table) const
{
    if (m_selectedTableSink)
        m_selectedTableSink(table);
}

bool PageGraphicsContext::isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect)
{
    // Sections are only compared with sections, other graphics with other graphics.
    const bool section = graphic.isSectionOrTemplate();
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (!g || g.get() == &graphic || g->isSectionOrTemplate() != section)
            continue;
        // QRectF::intersects needs a shared area: graphics that merely touch along an edge do not
        // collide, and an empty rectangle hits nothing.
        if (g->bounds().intersects(rect))
            return true;
    }
    return false;
}

// No graphic is exempt here, so a caller that passes the bounds of a non-section graphic already
// on the page can get true from that graphic itself.
bool PageGraphicsContext::isThereGraphicAtRect(const QRectF &rect)
{
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && !g->isSectionOrTemplate() && g->bounds().intersects(rect))
            return true;
    }
    return false;
}

// Although const, this writes each section's origin y, cut to whole points, as the sort key. Tops
// of 100.2 and 100.9 both become 100, and the stable sort then keeps the two in page order.
SKTGraphicList PageGraphicsContext::sortSectionObjects() const
{
    SKTGraphicList sections;
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && g->isExactSection()) {
            g->setOriginY(whole(g->bounds().y()));
            sections.append(g);
        }
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const SKTGraphicPtr &a, const SKTGraphicPtr &b) { return a->originY() < b->originY(); });
    return sections;
}

int PageGraphicsContext::findNextSectionNumber() const
{
    // Graphics outside every section carry -99, so "highest number + 1"
    // alone would give -98 on a page without sections.
    int highest = 0;
    // Members count as well as sections, so a number still carried by a member whose section is
    // gone is not given out again. Numbers -99, 2 and 5 give 6.
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g)
            highest = std::max(highest, g->sectionNumber());
    }
    return highest + 1;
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

// Compares the position stored in each graphic, not its bounds, so a member moved elsewhere still
// counts for its old cell until applySection or isObjectStillInSameSectionGrid rewrites it.
SKTGraphicList PageGraphicsContext::findObjectsInSectionCell(const myTextView &cell) const
{
    SKTGraphicList members;
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && !g->isSectionOrTemplate() && g->sectionNumber() == cell.sectionNumber()
            && g->sectionRowSpot() == cell.rowSpot() && g->sectionColumnSpot() == cell.columnSpot())
            members.append(g);
    }
    return members;
}

// Looks the section up by number in the sorted list and returns its neighbour by index. Null means
// there is no neighbour on that side, or that no exact section carries the number.
std::shared_ptr<SKTGraphic> PageGraphicsContext::grabSectionNearBy(const SKTGraphic &section, bool above)
{
    const SKTGraphicList sections = sortSectionObjects();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (sections.at(i)->sectionNumber() != section.sectionNumber())
            continue;
        if (above)
            return i > 0 ? sections.at(i - 1) : SKTGraphicPtr();
        return i + 1 < sections.size() ? sections.at(i + 1) : SKTGraphicPtr();
    }
    return {};
}

// Unlike membersOfSection, this marks the members as it collects them. The flag is written both
// ways, true for unselected and false for selected, so a value left from an earlier call is
// overwritten.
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

// Row and column are written only when a table is returned, so callers start them at 0. Both spots
// must be non-negative: a point that meets a row but no column is no hit, and the search goes on
// with the next table.
std::shared_ptr<SKTTable> PageGraphicsContext::sectionWithCellAt(const QPointF &point, int *row, int *column) const
{
    const int x = whole(point.x());
    const int y = whole(point.y());
    for (const SKTGraphicPtr &g : m_graphics()) {
        const std::shared_ptr<SKTTable> table = asSectionLike(g);
        if (!table)
            continue;
        // Cheap refusal first: cells start inside their table's top-left corner.
        if (point.x() < table->bounds().left() || point.y() < table->bounds().top())
            continue;
        const int c = table->grabColumnSpot(x, y);
        const int r = table->grabRowSpot(x, y);
        if (r >= 0 && c >= 0) {
            *row = r;
            *column = c;
            return table;
        }
    }
    return {};
}

std::shared_ptr<SKTGraphic> PageGraphicsContext::sectionUnderPoint(const QPointF &point)
{
    int r = 0, c = 0;
    // The sink is not told, so this look-up does not change the selected table.
    return sectionWithCellAt(point, &r, &c);
}

// The out pointer must not be null. It is set to null when nothing is found, so a caller can tell
// a missing cell from one whose rectangle is empty.
QRectF PageGraphicsContext::cellUnder(const QPointF &point, std::shared_ptr<SKTTable> *found) const
{
    int r = 0, c = 0;
    const std::shared_ptr<SKTTable> section = sectionWithCellAt(point, &r, &c);
    *found = section;
    if (!section)
        return QRectF();
    const QRectF cell = section->grabSelectedCellRect(r, c);
    if (!EditionSettings::shared().responsiveMode)
        return cell;
    section->drawBoxModel();
    // A section without a border gives up 1 point on each side, so a cell 300 wide leaves 298;
    // with a border the width stays.
    const double d = section->borderWidth() == 0 ? 1 : 0;
    return QRectF(cell.x() + d, cell.y() + section->topMarginInPx() + section->topPaddingInPx() + d,
                  cell.width() - 2 * d,
                  cell.height() - section->bottomPaddingInPx() - section->bottomMarginInPx() - 2 * d);
}

QRectF PageGraphicsContext::grabOverLappingSectionCell(const QPointF &point)
{
    std::shared_ptr<SKTTable> section;
    const QRectF cell = cellUnder(point, &section);
    if (section)
        announceSelectedTable(section);
    return cell;
}

myTextViewPtr PageGraphicsContext::grabOverLappingSectionCellView(const QPointF &point)
{
    int r = 0, c = 0;
    const std::shared_ptr<SKTTable> section = sectionWithCellAt(point, &r, &c);
    if (!section)
        return {};
    announceSelectedTable(section);
    return section->grabSelectedTableCellHelper(r, c);
}

QRectF PageGraphicsContext::grabSectionRect(const QPointF &point, const QRectF &rect)
{
    std::shared_ptr<SKTTable> section;
    const QRectF r = sectionRectAt(point, rect, &section);
    if (section)
        announceSelectedTable(section);
    return r;
}

QRectF PageGraphicsContext::sectionRectAt(const QPointF &point, const QRectF &rect,
                                          std::shared_ptr<SKTTable> *found) const
{
    std::shared_ptr<SKTTable> section;
    const QRectF cell = cellUnder(point, &section);
    if (found)
        *found = section;
    if (cell == QRectF())
        return rect;
    // The x and width come from the cell, the y from the point and the height from the request. A
    // cell at x 10, 200 wide, a point at y 50 and a height of 80.6 give x 12, y 52, width 196 and
    // height 76.
    return QRectF(cell.x() + 2, point.y() + 2, cell.width() - 4, whole(rect.height()) - 4);
}

// Each overlapping table gets its origin rewritten in whole points on the way, even when it is not
// the one returned. The strict comparison keeps the earlier table in page order when two tops cut
// to the same value.
std::shared_ptr<SKTTable> PageGraphicsContext::grabOverLappingSection(const QRectF &rect) const
{
    std::shared_ptr<SKTTable> best;
    for (const SKTGraphicPtr &g : m_graphics()) {
        const std::shared_ptr<SKTTable> table = asSectionLike(g);
        if (!table || !table->bounds().intersects(rect))
            continue;
        table->setOriginX(whole(table->bounds().x()));
        table->setOriginY(whole(table->bounds().y()));
        if (!best || table->originY() < best->originY())
            best = table;
    }
    return best;
}

SKTGraphicPtr PageGraphicsContext::applySection(const QPointF &point, const SKTGraphicPtr &graphic)
{
    if (!graphic)
        return {};
    for (const SKTGraphicPtr &g : m_graphics()) {
        const std::shared_ptr<SKTTable> section = asSectionLike(g);
        // Bounds are enough to join a section here, whereas isObjectStillInSameSectionGrid needs a
        // cell under the point. The first hit in page order decides.
        if (!section || !rectHoldsPoint(section->bounds(), point))
            continue;
        const int x = whole(point.x());
        const int y = whole(point.y());
        const int c = section->grabColumnSpot(x, y);
        const int r = section->grabRowSpot(x, y);
        graphic->setSectionNumber(section->sectionNumber());
        const bool inCell = r >= 0 && c >= 0;
        graphic->setSectionRowSpot(inCell ? r : 0);
        graphic->setSectionColumnSpot(inCell ? c : 0);
        return graphic;
    }
    return {};
}

void PageGraphicsContext::isObjectStillInSameSectionGrid(SKTGraphic &graphic, const QPointF &point)
{
    const int x = whole(point.x());
    const int y = whole(point.y());
    for (const SKTGraphicPtr &g : m_graphics()) {
        const std::shared_ptr<SKTTable> section = asSectionLike(g);
        if (!section || section.get() == &graphic)
            continue;
        const int c = section->grabColumnSpot(x, y);
        const int r = section->grabRowSpot(x, y);
        if (r < 0 || c < 0)
            continue;
        // The first section with a cell under the point settles it. When number, row and column
        // already agree, the method ends without realigning, so the graphic keeps its present
        // bounds.
        if (graphic.sectionNumber() == section->sectionNumber() && graphic.sectionRowSpot() == r
            && graphic.sectionColumnSpot() == c)
            return;
        // Another section, or another cell of its own section: either way
        // the graphic now belongs to the cell under the point, so the
        // realignment that follows keeps it there.
        graphic.setSectionNumber(section->sectionNumber());
        graphic.setSectionRowSpot(r);
        graphic.setSectionColumnSpot(c);
        reAlignSectionObjects(*section);
        return;
    }
}

// Compares exact tops, not whole points; on a tie the first in page order stays. Null when the
// section has no member besides handle bars.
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
        // The bottom edge counts, not the top: a member from 100 to 500 beats one from 300 to 400.
        if (!isHandleBar(*g) && (!best || g->bounds().bottom() > best->bounds().bottom()))
            best = g;
    }
    return best;
}

void PageGraphicsContext::pushSectionsBelow(const QRectF &rect, double bottomEdge, int extra)
{
    // Without an overlapping section nothing moves, even if there are sections further down.
    const std::shared_ptr<SKTTable> overlapping = grabOverLappingSection(rect);
    if (!overlapping)
        return;
    // Distance from the overlapping section's present top to the wanted one. For a section at y
    // 200 and a rect from y 250 to 330, the ByOnePixel variant gives 50, ByDifference gives 130,
    // and the variant with 100 extra gives 230, which puts the top at 430.
    const int d = whole(whole(bottomEdge) - overlapping->bounds().y() + extra);
    // Decide who moves before anything moves: a pushed section must not
    // change what counts as "below".
    SKTGraphicList moving;
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (!g)
            continue;
        // The overlapping section is added by identity, because its own top may lie at or above
        // rect's top and so fail the second test.
        if (g == overlapping || (g->isSectionOrTemplate() && g->bounds().y() > rect.y()))
            moving.append(g);
    }
    for (const SKTGraphicPtr &g : moving) {
        moveBy(*g, d);
        pushSectionObjectsDown(g->sectionNumber(), d);
    }
}

void PageGraphicsContext::identifyAndPushSectionsDownward(const QRectF &rect)
{
    pushSectionsBelow(rect, rect.y() + rect.height(), 100);
}

void PageGraphicsContext::identifyAndPushSectionsDownwardByOnePixel(const QRectF &rect)
{
    pushSectionsBelow(rect, rect.y(), 0);
}

void PageGraphicsContext::identifyAndPushSectionsDownwardByDifference(const QRectF &rect)
{
    pushSectionsBelow(rect, rect.y() + rect.height(), 0);
}

void PageGraphicsContext::pushSectionObjectsDown(int sectionNumber, int amount)
{
    if (amount == 0)
        return;
    for (const SKTGraphicPtr &g : m_graphics()) {
        // Section-like graphics move by their own turn: a template carrying
        // the templates' shared number must not be carried by another.
        if (g && g->sectionNumber() == sectionNumber && !g->isSectionOrTemplate())
            moveBy(*g, amount);
    }
}

void PageGraphicsContext::shiftObjectsInSection(const QPointF &point, const QRectF &rect)
{
    // Finding the cell also announces its section to the sink. With no cell under the point there
    // are no members to shift, but the growth step below still runs for the section that overlaps
    // rect.
    const myTextViewPtr cell = grabOverLappingSectionCellView(point);
    SKTGraphicList members;
    if (cell) {
        members = findObjectsInSectionCell(*cell);
        for (const SKTGraphicPtr &g : members)
            g->setOriginY(whole(g->bounds().y()));
        std::stable_sort(members.begin(), members.end(),
                         [](const SKTGraphicPtr &a, const SKTGraphicPtr &b) { return a->originY() < b->originY(); });
    }
    const double top = rect.y();
    const double bottom = rect.y() + rect.height();
    SKTGraphicPtr first;
    bool anyInside = false;
    for (const SKTGraphicPtr &g : members) {
        const double y = g->bounds().y();
        if (y > top && !first)
            first = g;
        // Decides whether there is anything to clear. When the members below rect's top all start
        // past its bottom edge, they already leave room and none is moved.
        if (y > top && y <= bottom)
            anyInside = true;
    }
    double lowestEdge = bottom;
    if (anyInside && first) {
        // One shift for all keeps the gaps between members. With rect from 100 to 150 and members
        // at 120 and 200, d is 30 and they go to 150 and 230.
        const int d = whole(bottom - first->bounds().y());
        SKTGraphicPtr last;
        for (const SKTGraphicPtr &g : members) {
            if (g->bounds().y() > top) {
                moveBy(*g, d);
                last = g;
            }
        }
        if (last)
            lowestEdge = last->bounds().y() + last->bounds().height();
    }

    const std::shared_ptr<SKTTable> section = grabOverLappingSection(rect);
    if (!section)
        return;
    section->drawBoxModel();
    const QRectF content = section->contentRect();
    // Whole points by which the content sticks out: a content bottom of 300.4 counts as 300, so an
    // edge at 345.8 gives 45. Less than one point leaves the section as it is.
    const int excess = whole(lowestEdge - whole(content.y() + content.height()));
    if (excess < 1)
        return;
    const QRectF s = section->bounds();
    // The push must come before the growth. The strip starts on the section's old bottom edge and
    // so only touches it; a section already grown would overlap the strip and, having the smaller
    // top, be pushed itself. With an excess of 45 the strip is 95 high, and the top-most section
    // overlapping it ends 195 below the old edge, which is 150 below the new one.
    identifyAndPushSectionsDownward(QRectF(s.x(), s.y() + s.height(), s.width(), excess + 50));
    section->setBounds(QRectF(s.x(), s.y(), s.width(), s.height() + excess));
}

void PageGraphicsContext::reAlignSectionObjects(SKTGraphic &sectionGraphic)
{
    // The signature takes any graphic; one that is not a table has no cells to fit and is left
    // alone.
    auto *section = dynamic_cast<SKTTable *>(&sectionGraphic);
    if (!section)
        return;
    const SKTGraphicList graphics = m_graphics();
    for (const myTextViewPtr &cell : section->cellHelperArray()) {
        if (!cell)
            continue;
        QRectF c;
        bool haveRect = false;
        for (const SKTGraphicPtr &g : graphics) {
            if (!g || isHandleBar(*g) || g->sectionNumber() != cell->sectionNumber()
                || g->sectionRowSpot() != cell->rowSpot() || g->sectionColumnSpot() != cell->columnSpot()
                || g->isExactSection())
                continue;
            const QString formType = g->formType();
            // These are not stretched to the cell; the reAlignFormOptions call at the end deals
            // with option markers.
            if (formType == QLatin1String("checkbox") || formType == QLatin1String("radio"))
                continue;
            if (!haveRect) {
                c = section->grabSelectedCellRect(cell->rowSpot(), cell->columnSpot());
                haveRect = true;
            }
            const QRectF b = g->bounds();
            // A graphic that starts above its cell is pulled down to the cell's top; one that
            // starts lower keeps its y, cut to a whole point.
            const int y = whole(std::max(b.y(), c.y()));
            int x = 0, width = 0, height = 0;
            if (g->responsiveResizeFlag() == 1) {
                x = whole(c.x());
                width = whole(b.width());
                height = whole(b.height());
            } else {
                // The part above the cell is cut off so that the bottom edge stays. With a top of
                // 90, a height of 60 and a cell top of 100, 10 points go and the graphic runs from
                // 100 to 150.
                const double cut = std::max(0.0, c.y() - b.y());
                height = whole(b.height() - cut);
                if (dynamic_cast<const SKTImage *>(g.get())) {
                    x = whole(c.x()) + 2;
                    width = whole(c.width()) - 4;
                } else {
                    x = whole(c.x());
                    width = whole(c.width());
                }
            }
            // Keeps 30 points free at the left and takes them from the width. A stretched graphic
            // that is not an image, in a cell at x 20 and 300 wide, gets x 50 and width 270, so
            // its right edge stays at 320.
            if (g->formOptionTag() != SKTNone && g->formOptionTag() != -11 && formType != QLatin1String("submit")) {
                x = whole(c.x() + 30);
                width -= 30;
            }
            const QRectF target(x, y, width, height);
            if (target != b)
                g->setBounds(target);
        }
    }
    // The order matters: the hook may shift text boxes sideways, and option markers are placed
    // beside their labels, so they have to follow it.
    refocusResponsiveAlignment(*section);
    reAlignFormOptions();
}

void PageGraphicsContext::reAlignAllSectionObjects()
{
    // Each section's pass ends with its own reAlignFormOptions, so the page's options are gone
    // over once per section.
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && g->isExactSection())
            reAlignSectionObjects(*g);
    }
}

// Bar and section are tied by group number, not by section number. This returns the first matching
// bar, while shiftSectionHandle moves each one that matches.
SKTGraphicPtr PageGraphicsContext::grabHandleBarForSection(const SKTGraphic &section) const
{
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && g->className() == QLatin1String("SKTText") && isHandleBar(*g)
            && g->groupNumber() == section.groupNumber())
            return g;
    }
    return {};
}

std::shared_ptr<SKTGraphic> PageGraphicsContext::grabHandleBarSection(const SKTGraphic &handleBar)
{
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && g->isExactSection() && g->groupNumber() == handleBar.groupNumber())
            return g;
    }
    return {};
}

void PageGraphicsContext::shiftSectionHandle(const SKTGraphic &section)
{
    for (const SKTGraphicPtr &g : m_graphics()) {
        if (g && isHandleBar(*g) && g->groupNumber() == section.groupNumber()) {
            const QRectF b = g->bounds();
            // Keeps x and width, takes over the section's top, and sets the height to 80 whatever
            // it was before.
            g->setBounds(QRectF(b.x(), section.bounds().y(), b.width(), 80));
        }
    }
}

void PageGraphicsContext::reAlignFormOptions()
{
    // The whole page's list is passed on, not just the members of the section being realigned.
    if (EditionSettings::shared().autoRealignFormOptions && m_graphics)
        FormPartners::reAlignFormOptions(m_graphics());
}
