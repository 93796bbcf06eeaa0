// Resizing a graphic by dragging one of its handles: rotation taken off and
// put back, image aspect ratio, turning over across the opposite edge, and
// the vertical-only rules of responsive pages with their sections.
#include "model/SKTGraphic.h"

#include "edition/EditionSettings.h"
#include "model/PageContext.h"
#include "model/SKTImage.h"

#include <cmath>

namespace {

int truncTo32(double v)
{
    return int(std::trunc(v));
}

int horizontalFlip(int h)
{
    static const int map[9] = {0, 3, 2, 1, 5, 4, 8, 7, 6};
    return h >= 0 && h <= 8 ? map[h] : h;
}

int verticalFlip(int h)
{
    static const int map[9] = {0, 6, 7, 8, 4, 5, 1, 2, 3};
    return h >= 0 && h <= 8 ? map[h] : h;
}

bool usableRatio(double r)
{
    return std::isfinite(r) && r > 0;
}

double sizeRatio(const QSizeF &s)
{
    return s.height() != 0 ? s.width() / s.height() : 0.0;
}

// The rectangle under change, kept as plain numbers so a negative width or
// height survives until the graphic is turned over.
struct Box
{
    double x, y, w, h;
    explicit Box(const QRectF &r) : x(r.x()), y(r.y()), w(r.width()), h(r.height()) {}
    QRectF rect() const { return QRectF(x, y, w, h); }
};

// The width-to-height ratio an image keeps. A box of zero width or height
// has none; the picture's own proportions stand in for it, and with neither
// the image is resized freely (the answer is then not usable).
float keptSizeRatio(const SKTImage *image, const Box &R, bool responsive)
{
    float ratio = float(sizeRatio(QSizeF(R.w, R.h)));
    if (image) {
        const double natural = sizeRatio(QSizeF(image->inputImage().size()));
        if (responsive && usableRatio(natural))
            ratio = float(natural);
        else if (!usableRatio(ratio))
            ratio = float(natural);
    }
    return ratio;
}

// Left and right edges (fixed layout only). Dragging across the opposite
// edge turns the graphic over sideways, and the handle with it.
void moveSideEdges(SKTGraphic &g, int &h, const QPointF &P, Box &R, bool keepsRatio, float ratio)
{
    const bool left = h == 1 || h == 4 || h == 6;
    const bool right = h == 3 || h == 5 || h == 8;
    if (left) {
        R.w = R.x + R.w - P.x();
        R.x = P.x();
    } else if (right) {
        R.w = P.x() - R.x;
    }
    // The height follows the width's size, not its sign: dragging across
    // the opposite edge turns an image over sideways only.
    if ((left || right) && keepsRatio)
        R.h = std::abs(R.w) / ratio;
    if (R.w < 0) {
        h = horizontalFlip(h);
        R.w = -R.w;
        R.x = R.x - R.w;
        g.flipHorizontally();
    }
}

// A responsive image box keeps its width: side paddings fit the picture
// into it. False when the picture is too wide for the box at that height.
bool fitImageWithSidePaddings(SKTGraphic &g, const Box &R, float ratio, float newHeight)
{
    const float side = float((R.w - double(ratio) * newHeight) / 2);
    if (side <= 0)
        return false;
    const float pct = float(side / R.w * 100);
    switch (g.responsiveAlignment()) {
    case 1:
        g.setLeftPadding(0);
        g.setRightPadding(truncTo32(2 * pct));
        break;
    case 3:
        g.setLeftPadding(truncTo32(2 * pct));
        g.setRightPadding(0);
        break;
    default:
        g.setLeftPadding(truncTo32(pct));
        g.setRightPadding(truncTo32(pct));
        break;
    }
    g.setLeftPaddingType(QStringLiteral("%"));
    g.setRightPaddingType(QStringLiteral("%"));
    return true;
}

// The top or bottom edge follows the pointer; an image keeping its ratio
// changes its width with it (fixed layout) or its side paddings
// (responsive), or, when it cannot, keeps the rectangle it had.
void moveTopOrBottomEdge(SKTGraphic &g, bool top, const QPointF &P, const QRectF &current, Box &R, bool keepsRatio,
                         float ratio, bool responsive)
{
    const float newHeight = top ? float(R.y + R.h - P.y()) : float(P.y() - R.y);
    const float newY = float(P.y());
    if (responsive && keepsRatio && !fitImageWithSidePaddings(g, R, ratio, newHeight)) {
        R = Box(current);
        return;
    }
    R.h = newHeight;
    if (top)
        R.y = newY;
    // The width follows the height's size, not its sign, as the height
    // follows the width on the sides.
    if (!responsive && keepsRatio)
        R.w = ratio * std::abs(R.h);
}

// How a section's edge moves in a responsive page.
enum class SectionEdge { Moves, StaysUnderSectionAbove };

// Sections keep their gap to the section above, push the sections below,
// and never cut off their members. A refused move keeps the rectangle the
// section had (`R` becomes `current`); a section meeting the one above
// stays as it is altogether.
SectionEdge resizeSectionEdge(SKTGraphic &g, PageContext &ctx, bool top, const QPointF &P, const QRectF &current,
                              Box &R, double sectionButtonSize)
{
    const QRectF b = current;
    const double w = g.sectionHandleWidth();
    QRectF Q;
    if (top) {
        Q = QRectF(R.x, P.y(), R.w, double(g.topMarginInPx()) + g.topPaddingInPx());
    } else {
        const double m = double(g.bottomMarginInPx()) + g.bottomPaddingInPx();
        Q = QRectF(R.x, P.y() - m, R.w, m);
    }
    QRectF push(R.x, P.y(), R.w, 1);
    const bool movingIn = top ? truncTo32(b.y()) < truncTo32(P.y()) : truncTo32(b.y() + b.height()) < truncTo32(P.y());

    bool refuse = ctx.isThereGraphicAtNewLocation(g, Q);
    const bool shrinking = top ? movingIn : !movingIn;
    if (shrinking) {
        bool cutsMember = false;
        if (top) {
            const SKTGraphicPtr topMost = ctx.grabTopMostObjectInSection(g);
            cutsMember = topMost && P.y() > topMost->bounds().y();
        } else {
            const SKTGraphicPtr bottomMost = ctx.grabBottomMostObjectInSection(g);
            cutsMember = bottomMost && bottomMost->bounds().y() + bottomMost->bounds().height() > P.y();
        }
        refuse = ctx.isThereGraphicAtRect(Q) || cutsMember || b.height() < 2.0 * sectionButtonSize;
    }
    if (top) {
        const SKTGraphicPtr above = ctx.grabSectionNearBy(g, true);
        if (above && above->bounds().y() + above->bounds().height() >= P.y() - w)
            return SectionEdge::StaysUnderSectionAbove;
    }
    const bool bottomGoingDown = !top && movingIn;
    if (bottomGoingDown) {
        const SKTGraphicPtr below = ctx.grabSectionNearBy(g, false);
        if (below && P.y() + w >= below->bounds().y()) {
            refuse = true;
            push = QRectF(R.x, P.y() + w, R.w, 1);
        }
    }
    if (refuse) {
        if (bottomGoingDown)
            ctx.identifyAndPushSectionsDownwardByOnePixel(push);
        else
            R = Box(current);
    }
    return SectionEdge::Moves;
}

} // namespace

int SKTGraphic::resizeByMovingHandle(int handle, const QPointF &pointIn)
{
    const EditionSettings &e = EditionSettings::shared();
    PageContext *ctx = pageContext();
    auto *image = className() == QLatin1String("SKTImage") ? dynamic_cast<SKTImage *>(this) : nullptr;
    int h = handle;
    QPointF P = pointIn;

    // A rotated graphic is resized unrotated: the pointer's offset from
    // the turned handle is applied to the unturned one.
    const float angle0 = rotationAngle();
    const QPointF H = grabHandlePoint(h);
    const int dx = truncTo32(P.x() - H.x());
    const int dy = truncTo32(P.y() - H.y());
    if (angle0 > 0) {
        setRotationAngle(0);
        const QPointF U = grabHandlePoint_noRotation(h);
        P = QPointF(truncTo32(U.x() + dx), truncTo32(U.y() + dy));
    }

    const QRectF current = bounds();
    Box R(current);
    const float ratio = keptSizeRatio(image, R, e.responsiveMode);
    const bool keepsRatio = image && usableRatio(ratio);
    if (!e.responsiveMode)
        moveSideEdges(*this, h, P, R, keepsRatio, ratio);
    const bool top = h == 1 || h == 2 || h == 3;
    const bool bottom = h == 6 || h == 7 || h == 8;
    if (top || bottom)
        moveTopOrBottomEdge(*this, top, P, current, R, keepsRatio, ratio, e.responsiveMode);
    if (R.h < 0) {
        h = verticalFlip(h);
        R.h = -R.h;
        R.y = R.y - R.h;
        flipVertically();
    }

    if (e.responsiveMode && isSectionOrTemplate() && ctx
        && resizeSectionEdge(*this, *ctx, top, P, current, R, e.sectionButtonSize)
            == SectionEdge::StaysUnderSectionAbove) {
        if (angle0 > 0)
            setRotationAngle(angle0);
        return h;
    }
    // Other graphics stay inside their section and off other graphics.
    if (e.responsiveMode && e.sectionConstrainedEditing && !isSectionOrTemplate()) {
        const QRectF proposed = R.rect();
        if ((ctx && ctx->isThereGraphicAtNewLocation(*this, proposed)) || isGraphicContainedWithinSection(*this, proposed))
            R = Box(current);
    }

    setBounds(R.rect());
    // The picture's rectangle follows the bounds just set, not those of the
    // step before.
    if (image && !e.responsiveMode)
        image->updateOriginalRect();
    if (angle0 > 0)
        setRotationAngle(angle0);
    return h;
}
