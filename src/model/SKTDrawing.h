#pragma once
// Painting helpers shared by the graphic kinds: drop shadows, border strokes,
// palette look-ups and the zoom the handles are sized for.
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class QPainter;

namespace SKTDrawing {

// A drop shadow: blur radius and offset in canvas points (y grows downward).
struct Shadow {
    bool on = false;
    double blurRadius = 0;
    QPointF offset;
    QColor color = QColor(64, 64, 64, 200);
};

// A shadow given as a blur and an offset whose y grows upward (the form the
// shadow settings of a graphic are kept in).
Shadow shadowWithUpwardOffset(double blur, double dx, double dyUp);

// Runs `paint`, first casting the shadow of what it paints when the shadow
// is on. `area` bounds what `paint` draws, in the painter's coordinates.
void paintWithShadow(QPainter *painter, const Shadow &shadow, const QRectF &area,
                     const std::function<void(QPainter *)> &paint);

// Strokes `path` in a border style: "solid" width w; "dashed" w wide, dashes
// (3w, 3w) phase 1; "dotted" w wide, dashes (w, w) phase 1. Any other style
// strokes nothing and answers false. A width of 0 strokes a hairline.
bool strokeWithBorderStyle(QPainter *painter, const QPainterPath &path, const QString &style, int width,
                           const QColor &color);
bool isStrokedBorderStyle(const QString &style);

// `color` with its alpha replaced (the clear colour stays clear).
QColor withAlpha(const QColor &color, double alpha);

// Entry `index` of the edition's colour palette, or nothing when the index
// lies outside it (pages and inspectors can carry any number).
std::optional<QColor> paletteColor(int index);

} // namespace SKTDrawing
