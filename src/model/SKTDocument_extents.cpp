// Extent queries over the page's graphics, horizontal trimming and group numbers.
#include "model/SKTDocument.h"

#include "model/SKTImage.h"
#include "model/SKTText.h"

#include <cmath>
#include <limits>

namespace {

// Images of a slideshow or gallery are placed by it and never count.
bool isPlacedImage(const SKTGraphic &g)
{
    return dynamic_cast<const SKTImage *>(&g) && (g.slideShowNumber() != SKTNone || g.galleryNumber() != SKTNone);
}

bool isFullWidthText(const SKTGraphic &g)
{
    return dynamic_cast<const SKTText *>(&g) && g.matchScreenFlag();
}

// Rounds toward zero and clamps to the range of int, because converting a double outside that
// range is undefined: 12.9 gives 12, -12.9 gives -12.
int truncInt(double v)
{
    // NaN is the one value unequal to itself; it would pass through the clamp and reach the
    // conversion.
    if (!(v == v))
        return 0;
    return int(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// Origin and width are cut separately before the sum, so x 10.6 with width 20.6 gives 30, not 31.
int rightEdge(const SKTGraphic &g)
{
    const QRectF b = g.bounds();
    return truncInt(b.x()) + truncInt(b.width());
}

int bottomEdge(const SKTGraphic &g)
{
    const QRectF b = g.bounds();
    return truncInt(b.y()) + truncInt(b.height());
}

// Stays empty when the list is empty or all its graphics are skipped, which leaves the fallback
// value to the caller.
template <class Value, class Skip>
std::optional<int> extreme(const SKTGraphicList &graphics, Value value, Skip skip, bool maximum)
{
    std::optional<int> best;
    for (const SKTGraphicPtr &g : graphics) {
        if (!g || skip(*g))
            continue;
        const int v = value(*g);
        if (!best || (maximum ? v > *best : v < *best))
            best = v;
    }
    return best;
}

bool skipForWidth(const SKTGraphic &g)
{
    return isPlacedImage(g) || isFullWidthText(g);
}

} // namespace

// The 200 applies when no graphic counts; an edge of 0 or below is returned as it is.
int SKTDocument::findMaxScreenWidth() const
{
    return extreme(m_graphics, rightEdge, skipForWidth, true).value_or(200);
}

// Full-width texts do count for the height, unlike for the width.
int SKTDocument::findMaxScreenHeight() const
{
    return extreme(m_graphics, bottomEdge, isPlacedImage, true).value_or(50);
}

std::optional<int> SKTDocument::findMinScreenX() const
{
    return findMinScreenXForArray(m_graphics);
}

std::optional<int> SKTDocument::findMaxScreenWidthForArray(const SKTGraphicList &graphics)
{
    std::optional<int> v = extreme(graphics, rightEdge, skipForWidth, true);
    // An edge of exactly 0 is raised to 1; negative edges pass unchanged.
    if (v && *v == 0)
        return 1;
    return v;
}

std::optional<int> SKTDocument::findMinScreenXForArray(const SKTGraphicList &graphics)
{
    return extreme(graphics, [](const SKTGraphic &g) { return truncInt(g.bounds().x()); }, isPlacedImage, false);
}

// Writes whole numbers back, so y, width and height lose their fractions even when the amount is
// 0.
void SKTDocument::trimAllObjects(int amount, const SKTGraphicList &graphics)
{
    for (const SKTGraphicPtr &g : graphics) {
        if (!g || isPlacedImage(*g))
            continue;
        const QRectF b = g->bounds();
        g->setBounds(QRectF(truncInt(b.x() - amount), truncInt(b.y()), truncInt(b.width()), truncInt(b.height())));
    }
}

// Moves the leftmost counted graphic to x 0: with edges at 30.7 and 80, the minimum is 30 and they
// land at 0 and 50.
void SKTDocument::trimAndCenter()
{
    const std::optional<int> minX = findMinScreenX();
    if (!minX)
        return;
    trimAllObjects(*minX, m_graphics);
}

// Gaps are not filled: groups 1 and 4 give 5, and a page without groups gives 1.
int SKTDocument::findNextGroupNumber() const
{
    int highest = 0;
    for (const SKTGraphicPtr &g : m_graphics)
        highest = std::max(highest, g->groupNumber());
    return highest + 1;
}
