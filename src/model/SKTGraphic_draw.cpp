// Base drawing of graphics: selection handles and outline, the back-to-front
// walk over a page, and the shared painting helpers of the kinds.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/PageContext.h"
#include "model/SKTDrawing.h"
#include "model/SKTGraphic.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QLinearGradient>
#include <QThread>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <memory>
#include <vector>
#include <cmath>

namespace {

// Largest side of a shadow layer, in device pixels; bigger areas are painted
// without a shadow rather than allocating a huge buffer.
constexpr int kMaxShadowLayerSide = 8192;

// Three box blurs approximate a gaussian of the given radius.
void boxBlurAlpha(QImage &img, int radius)
{
    // The image must be non-empty with 32-bit pixels, as they are accessed as QRgb. A radius of
    // zero or less leaves it unchanged.
    if (radius <= 0)
        return;
    const int w = img.width();
    const int h = img.height();
    // Sized for the longer side so that one buffer serves rows and columns.
    std::vector<int> buf(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto px = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(o))[i]
                                  : reinterpret_cast<QRgb *>(img.scanLine(i))[o];
            };
            // The line is copied first because results are written back in place, while the window
            // still needs the old values on its left.
            for (int i = 0; i < inner; ++i)
                buf[i] = qAlpha(px(i));
            int sum = 0;
            const int win = 2 * radius + 1;
            // Positions beyond an end repeat the end pixel. With radius 1, the alphas 0, 0, 90
            // give the window sums 0, 90, 180 and the results 0, 30, 60.
            for (int i = -radius; i <= radius; ++i)
                sum += buf[std::clamp(i, 0, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                const int a = sum / win;
                // Only the alpha matters: the shadow colour is laid in afterwards.
                px(i) = qRgba(0, 0, 0, a);
                // Sliding the window adds the pixel that enters and subtracts the one that leaves,
                // so the cost per pixel does not grow with the radius.
                sum += buf[std::clamp(i + radius + 1, 0, inner - 1)] - buf[std::clamp(i - radius, 0, inner - 1)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

} // namespace

namespace SKTDrawing {

// Qt's y axis points down, so an upward offset changes sign: dyUp 3 becomes a y offset of -3.
Shadow shadowWithUpwardOffset(double blur, double dx, double dyUp)
{
    Shadow s;
    s.on = true;
    s.blurRadius = blur;
    s.offset = QPointF(dx, -dyUp);
    return s;
}

// Paints the content into a layer of its own, turns a blurred copy of its alpha into the shadow,
// and draws shadow and layer in that order. The paint callback runs exactly once on every path.
// The layer's painter takes over only render hints and transform, so the callback must set its own
// pen, brush and font.
void paintWithShadow(QPainter *painter, const Shadow &shadow, const QRectF &area,
                     const std::function<void(QPainter *)> &paint)
{
    if (!shadow.on || !painter) {
        paint(painter);
        return;
    }
    const QTransform t = painter->transform();
    // The square root of the area factor gives one scale for the blur, even under rotation:
    // doubling both axes has determinant 4 and scale 2.
    const double scale = std::sqrt(std::abs(t.determinant()));
    // Leaves room for the blur to fade out. With blur radius 4 at scale 2 the margin is 18 pixels,
    // while three box passes of radius 4 spread the alpha by 12.
    const int margin = int(std::ceil(shadow.blurRadius * scale * 2)) + 2;
    const QRect dev = t.mapRect(area).toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (dev.isEmpty() || dev.width() > kMaxShadowLayerSide || dev.height() > kMaxShadowLayerSide) {
        paint(painter);
        return;
    }
    QImage layer(dev.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(painter->renderHints());
        // The shift comes after the painter's own transform, so it is in device pixels and moves
        // the corner of dev to the layer's origin.
        lp.setTransform(t * QTransform::fromTranslate(-dev.x(), -dev.y()));
        paint(&lp);
    }
    // The blur works on a copy, because the sharp layer is still to be drawn on top.
    QImage shade = layer.copy();
    boxBlurAlpha(shade, int(std::round(shadow.blurRadius * scale / 2.0)));
    {
        QPainter sp(&shade);
        // SourceIn keeps the blurred alpha and replaces the black with the shadow colour.
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shade.rect(), shadow.color);
    }
    // Subtracting the mapped origin cancels the translation and leaves scale and rotation: an
    // offset of (2, 3) at scale 2 is (4, 6) pixels wherever the view is scrolled.
    const QPointF devOffset = t.map(shadow.offset) - t.map(QPointF(0, 0));
    painter->save();
    // Both images are already in device pixels; with the transform still set it would be applied
    // twice.
    painter->resetTransform();
    painter->drawImage(QPointF(dev.topLeft()) + devOffset, shade);
    painter->drawImage(dev.topLeft(), layer);
    painter->restore();
}

bool isStrokedBorderStyle(const QString &style)
{
    return style == QLatin1String("solid") || style == QLatin1String("dashed") || style == QLatin1String("dotted");
}

// Returns false without drawing for a style that is not stroked, such as "none".
bool strokeWithBorderStyle(QPainter *painter, const QPainterPath &path, const QString &style, int width,
                           const QColor &color)
{
    if (!isStrokedBorderStyle(style))
        return false;
    QPen pen(color);
    pen.setWidthF(std::max(0, width));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Width 0 gives a one-pixel hairline at any zoom, and it stays solid because the dash patterns
    // below need a positive width.
    if (width == 0)
        pen.setCosmetic(true);
    // Qt measures dashes in pen widths.
    if (style == QLatin1String("dashed") && width > 0) {
        // For width 4 this makes dashes and gaps of 12 units, and the offset of 1/4 pen width
        // starts the pattern 1 unit in.
        pen.setDashPattern({3.0, 3.0});
        pen.setDashOffset(1.0 / width);
    } else if (style == QLatin1String("dotted") && width > 0) {
        pen.setDashPattern({1.0, 1.0});
        pen.setDashOffset(1.0 / width);
    }
    painter->strokePath(path, pen);
    return true;
}

QColor withAlpha(const QColor &color, double alpha)
{
    if (!color.isValid())
        return QColor(0, 0, 0, int(std::clamp(alpha, 0.0, 1.0) * 255));
    // Clear has to stay clear: Qt::transparent is black with zero alpha, so raising its alpha
    // would paint black.
    if (color.alpha() == 0)
        return color;
    QColor c = color;
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

// No value means the index is outside the palette, as SKTNone (-99) is. That differs from a
// palette entry that is itself transparent.
std::optional<QColor> paletteColor(int index)
{
    const auto &palette = EditionSettings::shared().colorPalette;
    if (index < 0 || index >= palette.size())
        return std::nullopt;
    const QString hex = palette.at(index);
    if (DataCentre::isClearColorString(hex))
        return QColor(Qt::transparent);
    return DataCentre::colorWithHexString(hex);
}

} // namespace SKTDrawing

// Picks the handle positions for the current mode and passes each to drawHandleInView(), then
// strokes the dashed outline. For a handle bar it draws nothing and may change the page's
// selection instead.
void SKTGraphic::drawHandlesInView(QPainter *painter, float zoom)
{
    const EditionSettings &settings = EditionSettings::shared();
    if (textType() == QLatin1String("handleBar")) {
        // A selected handle bar hands the selection to its section.
        if (PageContext *context = pageContext()) {
            if (auto section = context->grabHandleBarSection(*this)) {
                // The bar leaves the selection before its section enters it. If no section is
                // found, the selection stays as it is.
                context->manuallyRemoveGraphic(shared_from_this());
                context->manuallySelectGraphic(section);
            }
        }
        return;
    }
    if (settings.templateViewerMode || !selectable() || formType() == QLatin1String("radio")
        || formType() == QLatin1String("checkbox") || !painter)
        return;

    const QRectF b = bounds();
    const bool rotated = rotationAngle() > 0;
    const QTransform rotation =
        rotated ? DataCentre::transformRotatingAroundPoint(b.center(), rotationAngle(), QTransform()) : QTransform();
    QPainterPath outline;
    outline.addRect(b);
    outline = rotation.map(outline);

    // Numbered row by row from the top left: p1 to p3 along the top, p4 and p5 at the middle of
    // the sides, p6 to p8 along the bottom.
    const QPointF p1(b.x(), b.y()), p2(b.x() + b.width() / 2, b.y()), p3(b.x() + b.width(), b.y());
    const QPointF p4(b.x(), b.y() + b.height() / 2), p5(b.x() + b.width(), b.y() + b.height() / 2);
    const QPointF p6(b.x(), b.y() + b.height()), p7(b.x() + b.width() / 2, b.y() + b.height());
    const QPointF p8(b.x() + b.width(), b.y() + b.height());
    // The side handles p4 and p5 are left out in responsive mode. The middle points p2 and p7 must
    // stay, as a section's strips are drawn only for them.
    if (settings.responsiveMode) {
        for (const QPointF &p : {p1, p2, p7, p3, p6, p8})
            drawHandleInView(painter, p, zoom);
    } else if (rotated) {
        // Rotated pictures are turned, not resized, by their corners.
        if (className() != QLatin1String("SKTImage")) {
            for (const QPointF &p : {p3, p8, p6, p1})
                drawHandleInView(painter, rotation.map(p), zoom);
        }
    } else {
        for (const QPointF &p : {p1, p2, p3, p4, p5, p6, p7, p8})
            drawHandleInView(painter, p, zoom);
    }

    // Sections and templates show strips instead of a dashed outline.
    if (isSectionOrTemplate())
        return;
    const float z = zoom > 0 ? zoom : kUnzoomed;
    QPen pen(Qt::black);
    // The line gets thinner in page units as the zoom grows, but not below 1: a setting of 3 at
    // zoom 2 gives 1.5, a setting of 1 stays at 1.
    pen.setWidthF(std::max(settings.selectionLineWidth / z, 1.0f));
    // Divided by the pen width because Qt multiplies by it, so dashes stay 7 units long: at width
    // 2 the pattern is 3.5.
    pen.setDashPattern({7.0 / pen.widthF(), 7.0 / pen.widthF()});
    pen.setDashOffset(5.0 / pen.widthF());
    pen.setCapStyle(Qt::FlatCap);
    painter->save();
    painter->strokePath(outline, pen);
    painter->restore();
}

namespace {

// The red-ringed white dot of a handle, painted once per device size and
// scale: a selection of many graphics shows thousands of them. The image
// has a margin for the ring's antialiasing outside its square.
constexpr int kHandleMargin = 3;

// The dots painted so far; main thread only. Few sizes are ever in use at
// once: the zoom steps of one session. A cache keyed by how the dot looks,
// so every canvas shares it: no page or window has dots of its own.
class HandleDots
{
public:
    // Null when not on the main thread; the caller then paints the handle itself. Use the image at
    // once, since a later call may discard it.
    static const QImage *dot(const QSize &device, double sx, double sy);

private:
    struct Dot {
        QSize device;
        double sx, sy;
        QImage image;
    };
    // Held by pointer so that an image keeps its address when the vector grows or shifts.
    static std::vector<std::unique_ptr<Dot>> s_dots;
};

std::vector<std::unique_ptr<HandleDots::Dot>> HandleDots::s_dots;

const QImage *HandleDots::dot(const QSize &device, double sx, double sy)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    auto &dots = s_dots;
    // Scales are compared exactly, so even a slightly different zoom gets its own entry.
    for (const auto &d : dots)
        if (d->device == device && d->sx == sx && d->sy == sy)
            return &d->image;
    // At 32 entries the one made first is dropped, however recently it was used.
    if (dots.size() >= 32)
        dots.erase(dots.begin());
    auto made = std::make_unique<Dot>(Dot{device, sx, sy, QImage()});
    QImage &image = made->image;
    // An 8 by 8 dot gets a 14 by 14 image, with 3 pixels of margin on each side.
    image = QImage(device + QSize(2 * kHandleMargin, 2 * kHandleMargin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(kHandleMargin, kHandleMargin);
    p.scale(sx, sy);
    // Measured in unscaled units so that the ring scales as it does in direct painting: 8 pixels
    // at scale 2 is a square of 4 units, with a ring 2 pixels wide.
    const QRectF square(0, 0, device.width() / sx, device.height() / sy);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen ring(Qt::red);
    ring.setWidthF(1.0);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(square);
    // The fill covers the inner half of the ring.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(square);
    p.end();
    dots.push_back(std::move(made));
    return &dots.back()->image;
}

} // namespace

// Draws a ringed dot centred on the point, or for sections and templates a strip along the top or
// bottom edge. Dots come from the cache where possible and are painted directly otherwise.
void SKTGraphic::drawHandleInView(QPainter *painter, const QPointF &point, float zoom)
{
    if (!painter)
        return;
    const float s = handleSize(zoom);
    // Aligned with device pixels, as handles should look crisp at any zoom.
    QRectF square(point.x() - s / 2, point.y() - s / 2, s, s);
    const QTransform t = painter->transform();
    // Under rotation or shear the square has no pixel-aligned form, so it is used as it is.
    if (t.isInvertible() && !t.isRotating()) {
        const QRectF dev = t.mapRect(square);
        const QRect aligned(int(std::round(dev.x())), int(std::round(dev.y())), int(std::round(dev.width())),
                            int(std::round(dev.height())));
        // A cached dot fits only a plain shift or a positive scale; a mirrored view takes the
        // direct path.
        if (!isSectionOrTemplate() && t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0
            && !aligned.isEmpty()) {
            if (const QImage *dot = HandleDots::dot(aligned.size(), t.m11(), t.m22())) {
                painter->save();
                painter->resetTransform();
                // Moved back by the margin so that the dot's square, not the image's corner, lands
                // on the aligned position.
                painter->drawImage(aligned.topLeft() - QPoint(kHandleMargin, kHandleMargin), *dot);
                painter->restore();
                return;
            }
        }
        // Back to the painter's coordinates, since the direct path draws with the transform still
        // in place.
        square = t.inverted().mapRect(QRectF(aligned));
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!isSectionOrTemplate()) {
        QPen ring(Qt::red);
        ring.setWidthF(1.0);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(square);
        // The fill covers the inner half of the ring.
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawEllipse(square);
    } else {
        const QRectF b = bounds();
        const QPointF top(b.x() + b.width() / 2, b.y());
        const QPointF bottom(b.x() + b.width() / 2, b.y() + b.height());
        // Other points draw nothing for a section. The two points must be computed just as p2 and
        // p7 are in drawHandlesInView(), or the comparison fails and the strips disappear.
        if (point == top || point == bottom) {
            const double stripHeight = sectionHandleWidth();
            // The strips lie outside the section, and sectionHandleWidth() is their height: at 30,
            // a section from y 100 to 300 has strips at 70 to 100 and 300 to 330.
            const QRectF strip(b.x(), point == top ? b.y() - stripHeight : b.y() + b.height(), b.width(), stripHeight);
            QLinearGradient shade(strip.topLeft(), strip.bottomLeft());
            shade.setColorAt(0, QColor(0xF2, 0xF2, 0xF2));
            shade.setColorAt(1, QColor(0xD6, 0xD6, 0xD6));
            painter->setPen(QPen(QColor(0x9A, 0x9A, 0x9A), 1.0));
            painter->setBrush(shade);
            // Inset by half the pen width to keep the border line inside the strip.
            painter->drawRect(strip.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    painter->restore();
}

// Index 0 is the front, so the list is walked from its end. Null entries are skipped, and
// selection is matched by pointer, not by content.
void SKTGraphic::drawGraphics(QPainter *painter, const SKTGraphicList &graphics, const SKTGraphicList &selected)
{
    if (!painter)
        return;
    // Pictures of a page just opened are read beside the drawing.
    SKTImage::startReadingPictures(graphics);
    // A signed index lets the loop end below zero and makes an empty list do nothing.
    for (qsizetype i = graphics.size() - 1; i >= 0; --i) {
        const SKTGraphicPtr &g = graphics.at(i);
        if (!g)
            continue;
        const QRectF area = g->drawingBounds(kUnzoomed);
        painter->save();
        // Narrows the clip already set instead of replacing it. Contents and handles are both cut
        // at drawingBounds(), so that must include the handles.
        painter->setClipRect(area, Qt::IntersectClip);
        g->drawContentsInView(painter, false);
        // Handles are drawn with their own graphic, so graphics further forward can cover them.
        if (selected.contains(g))
            g->drawHandlesInView(painter, kUnzoomed);
        painter->restore();
    }
}

// Returns a null image when there is nothing to draw or a side exceeds 20000 pixels. No selection
// is passed on, so the picture has no handles.
QImage SKTGraphic::imageWithGraphics(const SKTGraphicList &graphics)
{
    const QRectF area = drawingBoundsOfGraphics(graphics);
    if (area.isEmpty())
        return {};
    // Rounded up so a fractional edge is not cut off: a width of 10.2 needs 11 pixels.
    const QSize size(int(std::ceil(area.width())), int(std::ceil(area.height())));
    if (size.width() > 20000 || size.height() > 20000)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Moves the top left of the drawn area to the image's origin, wherever the graphics lie on the
    // page.
    p.translate(-area.topLeft());
    drawGraphics(&p, graphics);
    p.end();
    return image;
}
