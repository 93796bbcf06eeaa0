// Drawing of text boxes: the outline for each shape, the painted box and the
// laid-out text.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDrawing.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextDocument>
#include <QThread>
#include <cmath>

namespace {

QTransform textRotationAbout(const QPointF &centre, float degrees)
{
    // Only a positive angle turns a graphic.
    if (!(degrees > 0))
        return QTransform();
    return DataCentre::transformRotatingAroundPoint(centre, degrees, QTransform());
}

QPainterPath ovalIn(const QRectF &r)
{
    QPainterPath p;
    p.addEllipse(r);
    return p;
}

bool isBoxGuideEdition()
{
    return EditionSettings::shared().responsiveMode;
}

void strokeGuide(QPainter *painter, const QRectF &rect, const QColor &color)
{
    QPen pen(color);
    pen.setWidthF(1.0);
    pen.setDashPattern({3.0, 1.0});
    pen.setDashOffset(3.0);
    pen.setCapStyle(Qt::FlatCap);
    QPainterPath p;
    p.addRect(rect);
    painter->strokePath(p, pen);
}

// The background the page gives the box: the colour its hex string names.
// A box never given a hex string (made in code) shows its own fill.
QColor publishedFill(const SKTText &text)
{
    const QString hex = text.backgroundHexColorString();
    if (hex.isEmpty())
        return text.drawingFill() ? text.fillColor() : QColor(Qt::transparent);
    if (const auto c = SKTTextLayout::colorOfHex(hex))
        return *c;
    return QColor(Qt::transparent);
}

// Pages write a box without a shape as "(null)" and read it back so; it
// names no outline.
QString drawnShape(const QString &shape)
{
    return shape == QLatin1String("(null)") ? QString() : shape;
}

// The shadow the box casts.
SKTDrawing::Shadow textBoxShadow(const SKTText &t)
{
    SKTDrawing::Shadow shadow;
    if (t.shadowFlag() == 1 || t.zoomBubbleFlag() == 1) {
        shadow.on = true;
        shadow.blurRadius = 3;
    } else if (t.shadowRadius() != 0 && t.shadowHorizontalOffset() != 0 && t.shadowVerticalOffset() != 0) {
        shadow = SKTDrawing::shadowWithUpwardOffset(t.shadowRadius(), t.shadowHorizontalOffset(),
                                                    t.shadowVerticalOffset());
    }
    return shadow;
}

// Shapes take their palette colour, never the colour of their text.
void takePaletteFillColour(SKTText &t, const EditionSettings &settings)
{
    if (t.fillColorIndex() < -98 || settings.colorSelectorTarget != 0)
        return;
    if (const auto c = SKTDrawing::paletteColor(t.fillColorIndex())) {
        if (t.fillColorIndex() == 0)
            t.setFillColor(QColor(Qt::transparent));
        else if (t.fontColor() != *c)
            t.setFillColor(*c);
    }
}

// Fill and border as the page shows them, casting the shadow.
void paintTextBoxFillAndBorder(SKTText &t, QPainter *painter, const QPainterPath &outline,
                               const SKTDrawing::Shadow &shadow, const EditionSettings &settings)
{
    const bool stroked = t.isDrawingStroke() && SKTDrawing::isStrokedBorderStyle(t.borderStyle());
    if (stroked && t.borderWidth() == 0)
        t.setBorderWidth(1);
    // Responsive pages give a see-through background its own alpha and
    // leave the text opaque; otherwise the whole box takes the opacity.
    const bool ownBackgroundAlpha = settings.responsiveMode && t.backgroundOpacity() < 1;
    const bool paletteFill = t.fillColorIndex() >= -98 && settings.colorSelectorTarget == 0;
    QColor fill = paletteFill ? t.fillColor() : publishedFill(t);
    if (fill.isValid() && fill.alpha() != 0)
        fill.setAlphaF(float(ownBackgroundAlpha ? t.backgroundOpacity() : t.opacity()));
    // A plain box is painted as the page's box: the background under the
    // border, the border inside the box's edge, rounded as the page rounds it.
    // The page draws a circle as a box rounded to an ellipse and a rectangle
    // as a square-cornered box, so they take the box's path too.
    const QString drawn = drawnShape(t.bubbleShape());
    const bool oval = drawn == QLatin1String("circle");
    const bool plainBox = drawn.isEmpty() || oval || drawn == QLatin1String("rectangle");
    const QRectF box = t.noMarginRect().isEmpty() ? t.bounds() : t.noMarginRect();
    const double radius =
        drawn.isEmpty() ? std::max(0.0, std::min({t.cornerRadius(), box.width() / 2, box.height() / 2})) : 0.0;
    const QTransform turn = textRotationAbout(t.bounds().center(), t.rotationAngle());
    auto boxPath = [oval](const QRectF &r, double rounding) {
        QPainterPath p;
        if (oval)
            p.addEllipse(r);
        else
            p.addRoundedRect(r, rounding, rounding);
        return p;
    };
    QPainterPath fillPath = outline, borderPath = outline;
    if (plainBox) {
        fillPath = turn.map(boxPath(box, radius));
        const double half = t.borderWidth() / 2.0;
        borderPath = turn.map(boxPath(box.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    }
    const QRectF area = outline.boundingRect().united(fillPath.boundingRect()).adjusted(
        -t.borderWidth() - 2, -t.borderWidth() - 2, t.borderWidth() + 2, t.borderWidth() + 2);
    SKTDrawing::paintWithShadow(painter, shadow, area, [&](QPainter *p) {
        if (fill.isValid() && fill.alpha() != 0)
            p->fillPath(fillPath, fill);
        if (t.isDrawingStroke()) {
            // The page strokes in the hex colour; a box without one keeps its own.
            const auto hexBorder = SKTTextLayout::colorOfHex(t.borderHexColorString());
            SKTDrawing::strokeWithBorderStyle(p, borderPath, t.borderStyle(), t.borderWidth(),
                                              SKTDrawing::withAlpha(hexBorder ? *hexBorder : t.borderColor(), t.opacity()));
        }
    });
}

// Whether the box's shadow still falls on what follows (the text).
bool shadowFallsOnText(const SKTText &t, const EditionSettings &settings)
{
    if (t.shadowFlag() == 1)
        return false;
    return !(settings.responsiveMode && t.shadowRadius() != 0 && t.shadowHorizontalOffset() != 0
             && t.shadowVerticalOffset() != 0);
}

// What the canvas shows over the box and the page does not: where an
// unselectable box is, the white of ticked fields, the box-model guides.
void paintTextBoxMarks(const SKTText &t, QPainter *painter, const QPainterPath &outline,
                       const EditionSettings &settings)
{
    if (!t.selectable() && !settings.hideUnselectableTextOutline) {
        QPen pen(Qt::blue);
        pen.setWidthF(1.0);
        pen.setDashPattern({3.0, 1.0});
        pen.setDashOffset(3.0);
        painter->strokePath(outline, pen);
    }
    if (t.formType() == QLatin1String("checkbox") || t.formType() == QLatin1String("radio"))
        painter->fillPath(outline, Qt::white);
    if (isBoxGuideEdition() && t.textType() != QLatin1String("handleBar")) {
        strokeGuide(painter, t.noPaddingNoMarginRect(), Qt::lightGray);
        strokeGuide(painter, t.noMarginRect(), Qt::gray);
        strokeGuide(painter, t.bounds(), Qt::darkGray);
    }
}

// The text, laid out where the page lays it: a fixed page pads the box
// inside its border; a responsive one uses the box model.
void paintLaidOutText(SKTText &t, QPainter *painter, const SKTDrawing::Shadow &shadow)
{
    const QRectF cr = t.textLayoutRect();
    const bool mainThread = !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
    const double textAlpha = t.textAlphaForDrawing();
    QTextDocument local;
    SKTTextLayout::Laid laid;
    if (mainThread) {
        laid = SKTTextLayout::laidOutText(t, textAlpha, cr.size());
    } else {
        SKTTextLayout::fillDocument(local, t, textAlpha);
        laid = {&local, SKTTextLayout::layOut(local, cr.size())};
    }
    const QTextDocument &doc = *laid.document;
    const SKTTextLayout::Result fit = laid.fit;
    if (fit.lineCount <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setTransform(textRotationAbout(cr.center(), t.rotationAngle()), true);
    // Set only when it changes: every change asks the canvas to draw the
    // text again, and drawing it would ask again, without end.
    if (t.textHeight() != int(fit.usedHeight))
        t.setTextHeight(int(fit.usedHeight));
    const double y = t.alignedTextTop(t.textHeight());
    const QRectF used(0, 0, cr.width(), fit.usedHeight);
    SKTDrawing::paintWithShadow(painter, shadow, used.translated(cr.x(), y), [&](QPainter *p) {
        p->save();
        p->translate(cr.x(), y);
        // Only the lines that fit are drawn, so a PDF's text holds only
        // what is seen.
        SKTTextLayout::drawInside(p, doc, used);
        p->restore();
    });
    painter->restore();
}

} // namespace

QPainterPath SKTText::bezierPathForDrawing()
{
    const QRectF b = bounds();
    const QTransform r = textRotationAbout(b.center(), rotationAngle());
    const QRectF dr = drawRect();
    QString shape = drawnShape(bubbleShape());

    if (shape.isEmpty() && zoomBubbleFlag() == 1) {
        if (cornerRadius() > 0) {
            setBubbleShape(QStringLiteral("circle"));
            shape = bubbleShape();
        } else if (cornerRadius() == 0) {
            setBubbleShape(QStringLiteral("rectangle"));
            shape = bubbleShape();
        }
    }
    if (shape == QLatin1String("circle"))
        return ovalIn(dr);
    if (shape == QLatin1String("rectangle")) {
        QPainterPath p;
        p.addRect(dr);
        return p;
    }
    if (!shape.isEmpty()) {
        const QPainterPath unit = DataCentre::grabShapeBezierPath(shape);
        setBubbleShapeBezierPath(unit);
        const float sx = float(b.width() / 100.0);
        const float sy = float(b.height() / 100.0);
        const QTransform place(sx, 0, 0, sy, dr.x(), dr.y());
        return r.map(place.map(unit));
    }
    QPainterPath p;
    const QRectF box = noMarginNoBorderRect();
    const double radius = std::max(0.0, std::min({cornerRadius(), box.width() / 2, box.height() / 2}));
    p.addRoundedRect(box, radius, radius);
    return r.map(p);
}

void SKTText::drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited)
{
    if (!painter)
        return;
    const EditionSettings &settings = EditionSettings::shared();
    drawBoxModel();
    const QPainterPath outline = bezierPathForDrawing();
    SKTDrawing::Shadow shadow = textBoxShadow(*this);
    takePaletteFillColour(*this, settings);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    paintTextBoxFillAndBorder(*this, painter, outline, shadow, settings);
    if (!shadowFallsOnText(*this, settings))
        shadow.on = false;
    paintTextBoxMarks(*this, painter, outline, settings);
    painter->restore();

    if (isBeingCreateOrEdited || textString().isEmpty())
        return;
    paintLaidOutText(*this, painter, shadow);
}

QRectF SKTText::textLayoutRect() const
{
    // A fixed page pads the box inside its border; a responsive one uses
    // the box model.
    return EditionSettings::shared().responsiveMode ? contentRect() : publishedTextRect();
}

double SKTText::alignedTextTop(int laidOutHeight) const
{
    const QRectF cr = textLayoutRect();
    switch (verticalAlignment()) {
    case 1:
        return cr.y() + cr.height() * 0.5 - (laidOutHeight / 2);
    case 2:
        return cr.y() + cr.height() - laidOutHeight - bottomMarginInPx() - bottomPaddingInPx();
    default:
        return cr.y();
    }
}

double SKTText::alignedTextOffset() const
{
    const int alignment = verticalAlignment();
    if (alignment != 1 && alignment != 2)
        return 0;
    const QRectF cr = textLayoutRect();
    const bool mainThread = !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
    SKTTextLayout::Result fit;
    if (mainThread) {
        fit = SKTTextLayout::laidOutText(*this, textAlphaForDrawing(), cr.size()).fit;
    } else {
        QTextDocument local;
        SKTTextLayout::fillDocument(local, *this, textAlphaForDrawing());
        fit = SKTTextLayout::layOut(local, cr.size());
    }
    if (fit.lineCount <= 0)
        return 0;
    return std::max(0.0, alignedTextTop(int(fit.usedHeight)) - cr.y());
}

double SKTText::textAlphaForDrawing() const
{
    const bool ownBackgroundAlpha = EditionSettings::shared().responsiveMode && backgroundOpacity() < 1;
    return ownBackgroundAlpha ? 1.0 : opacity();
}

bool SKTText::textOverflows() const
{
    if (textString().isEmpty() || SKTTextLayout::isBlankText(textString()))
        return false;
    const QRectF cr = textLayoutRect();
    const bool mainThread = !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
    if (mainThread)
        return SKTTextLayout::laidOutText(*this, textAlphaForDrawing(), cr.size()).fit.overflows;
    QTextDocument local;
    SKTTextLayout::fillDocument(local, *this, textAlphaForDrawing());
    return SKTTextLayout::layOut(local, cr.size()).overflows;
}

void SKTText::drawOverflowMark(QPainter *painter, const QRectF &box, double side)
{
    if (!painter || box.isEmpty())
        return;
    const double s = qMin(side, qMin(box.width(), box.height()));
    const QRectF mark(box.right() - s, box.bottom() - s, s, s);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(mark, Qt::white);
    QPen pen(QColor(0xD0, 0x10, 0x10));
    pen.setWidthF(qMax(1.0, s / 8));
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const double inset = pen.widthF() / 2;
    painter->drawRect(mark.adjusted(inset, inset, -inset, -inset));
    const QPointF c = mark.center();
    const double arm = s * 0.28;
    painter->drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    painter->drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    painter->restore();
}

QRectF SKTText::publishedTextRect() const
{
    const QRectF b = bounds();
    const int border = SKTDrawing::isStrokedBorderStyle(borderStyle()) ? borderWidth() : 0;
    const double inset = border + SKTTextLayout::publishedPadding(textString(), b.height());
    return b.adjusted(inset, inset, -inset, -inset);
}
