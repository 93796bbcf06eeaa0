// Drawing of pictures: outline and border, shadow, flips, bubble clip, mask,
// opacity and rotation.
#include "edition/DataCentre.h"
#include "model/SKTDrawing.h"
#include "model/SKTImage.h"

#include <QPainter>
#include <cmath>

namespace {

QTransform rotationAbout(const QPointF &centre, float degrees)
{
    if (!(degrees > 0))
        return QTransform();
    return DataCentre::transformRotatingAroundPoint(centre, degrees, QTransform());
}

// The picture with the mask's light parts showing it and its dark parts
// hiding it, `size` pixels large.
QImage maskedPicture(const QImage &picture, const QImage &mask)
{
    const QSize size = picture.size();
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(0);
    {
        QPainter gp(&grey);
        gp.setRenderHint(QPainter::SmoothPixmapTransform, true);
        gp.drawImage(QRect(QPoint(0, 0), size), mask);
    }
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const uchar *g = grey.constScanLine(y);
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]) * g[x] / 255);
    }
    out.setDevicePixelRatio(picture.devicePixelRatio());
    return out;
}

} // namespace

QPainterPath SKTImage::bezierPathForDrawing()
{
    if (borderWidth() > 0 && borderStyle() == QLatin1String("none"))
        setBorderStyle(QStringLiteral("solid"));
    const QRectF dr = drawRect();
    const QTransform r = rotationAbout(bounds().center(), rotationAngle());
    QPainterPath outline;
    if (bubbleFlag() == 1) {
        if (bubbleShape().isEmpty() || bubbleShape() == QLatin1String("(null)"))
            setBubbleShape(QStringLiteral("circle"));
        if (bubbleShape() == QLatin1String("circle")) {
            outline.addEllipse(dr);
            return outline;
        }
        const QPainterPath unit = DataCentre::grabShapeBezierPath(bubbleShape());
        setBubbleShapeBezierPath(unit);
        const QTransform place(float(dr.width() / 100.0), 0, 0, float(dr.height() / 100.0), dr.x(), dr.y());
        return r.map(place.map(unit));
    }
    outline.addRect(dr);
    return r.map(outline);
}

void SKTImage::drawContentsInView(QPainter *painter, bool)
{
    if (!painter)
        return;
    drawBoxModel();
    const QRectF b = bounds();
    const QRectF cr = contentRect();
    const float sh = shadowHorizontalOffset();
    const float sv = shadowVerticalOffset();

    const QPainterPath outline = bezierPathForDrawing();
    SKTDrawing::Shadow shadow;
    if (shadowFlag() == 1)
        shadow = SKTDrawing::shadowWithUpwardOffset(3, 0, -2);
    else if (shadowRadius() != 0)
        shadow = SKTDrawing::shadowWithUpwardOffset(shadowRadius(), sh, sv);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The border casts the shadow whatever the stroke setting says.
    if (SKTDrawing::isStrokedBorderStyle(borderStyle())) {
        const int w = borderWidth();
        const QRectF area = outline.boundingRect().adjusted(-w - 2, -w - 2, w + 2, w + 2);
        SKTDrawing::paintWithShadow(painter, shadow, area, [&](QPainter *p) {
            SKTDrawing::strokeWithBorderStyle(p, outline, borderStyle(), w, SKTDrawing::withAlpha(borderColor(), opacity()));
        });
    }
    // Only the border casts the shadow when both would.
    if (shadowFlag() == 1 && borderWidth() > 0)
        shadow.on = false;

    // A picture placed now and still being read is drawn once it is in; so
    // is one of a page just opened, once the canvas has waited its while.
    bool stillReading = false;
    if (sharperCopies() && waitsToReadItsPicture()) {
        const bool placedNow = m_drawnOnceRead.load(std::memory_order_acquire);
        stillReading = placedNow || pictureWaitIsOver();
        if (stillReading && !placedNow)
            redrawOnceRead();
    }
    const QImage shown = stillReading ? QImage() : drawnContents();
    const QSizeF size = shown.isNull() ? QSizeF() : shown.deviceIndependentSize();
    const double W = size.width();
    const double H = size.height();
    if (slideShowNumber() == SKTNone && W > 0 && H > 0) {
        // The picture fills the content rectangle less twice the shadow offsets.
        QTransform t;
        t.translate(cr.x() + sh, cr.y() + sv);
        t.translate(flippedHorizontally() ? b.width() : 0, flippedVertically() ? b.height() : 0);
        t.scale(flippedHorizontally() ? -1 : 1, flippedVertically() ? -1 : 1);
        t.scale((cr.width() - 2 * std::abs(std::trunc(sh))) / W, (cr.height() - 2 * std::abs(std::trunc(sv))) / H);
        const QTransform placed = t * rotationAbout(b.center(), rotationAngle());
        const QRectF P(0, 0, W, H);

        // Shown larger than it is held: a copy at the size it is drawn, when
        // the drawing has one.
        QImage drawn = shown;
        if (SharperCopies *copies = sharperCopies(); copies && holdsReduced()) {
            const QSizeF device = (placed * painter->combinedTransform()).mapRect(P).size();
            const QSize pixels(int(std::ceil(device.width())), int(std::ceil(device.height())));
            if (pixels.width() > shown.width() + 1 || pixels.height() > shown.height() + 1) {
                if (QImage sharper = copies->copyCovering(*this, pixels); !sharper.isNull())
                    drawn = std::move(sharper);
            }
        }
        QImage picture = drawn;
        QPainterPath clip;
        if (bubbleFlag() == 1) {
            if (bubbleShape() == QLatin1String("circle")) {
                clip.addEllipse(P);
            } else {
                const QTransform scale(float(W / 100.0), 0, 0, float(H / 100.0), 0, 0);
                clip = scale.map(bubbleShapeBezierPath());
            }
        } else if (!maskImage().isNull()) {
            picture = maskedPicture(drawn, maskImage());
            if (maskFlag() != 1)
                setMaskFlag(1);
        } else if (maskFlag() != 0) {
            // Set only when it changes: a change asks the canvas to draw again.
            setMaskFlag(0);
        }
        const bool clipped = bubbleFlag() == 1;
        SKTDrawing::paintWithShadow(painter, shadow, placed.mapRect(P), [&](QPainter *p) {
            p->save();
            p->setTransform(placed, true);
            if (clipped)
                p->setClipPath(clip, Qt::IntersectClip);
            p->setOpacity(p->opacity() * std::clamp(opacity(), 0.0, 1.0));
            p->drawImage(P, picture);
            p->restore();
        });
    }
    painter->restore();
}
