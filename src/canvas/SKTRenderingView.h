#pragma once
// Draws a list of graphics without selection handles onto any paint device,
// off screen: the PDF (on white) and the bitmaps (on transparent) that Copy
// offers other programs, and printing under its own job title. Headless.
#include "model/SKTGraphic.h"

#include <QByteArray>
#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;
class QPrinter;

class SKTRenderingView
{
public:
    // `frame` in canvas coordinates; `graphics` in page order (index 0 is
    // the front-most).
    SKTRenderingView(const QRectF &frame, const SKTGraphicList &graphics, const QString &printJobTitle = QString());

    QRectF frame() const { return m_frame; }
    const SKTGraphicList &graphics() const { return m_graphics; }
    QString printJobTitle() const { return m_printJobTitle; }
    // The page under the graphics: white unless set.
    void setPageColor(const QColor &color) { m_pageColor = color; }
    // Round and oval stock: nothing is painted outside this outline (in
    // frame coordinates, origin at the frame's top left); empty for none.
    void setPageShape(const QPainterPath &shape) { m_pageShape = shape; }
    // The paper the frame is printed on, in points; by default the frame's
    // own size taken as points.
    void setPageSizePoints(const QSizeF &size) { m_pageSizePoints = size; }
    QSizeF pageSizePoints() const;

    // Origin top left, as on the canvas; everything under the frame is painted.
    bool isFlipped() const { return true; }
    bool isOpaque() const { return true; }

    // Fills `dirty` (canvas coordinates, the painter already mapped to them)
    // with white, then draws the graphics meeting it, back to front, each
    // clipped to its drawing bounds.
    void drawRect(QPainter *painter, const QRectF &dirty) const;
    // The frame as one PDF page of the frame's size, in points.
    QByteArray dataWithPDFInsideRect() const;
    // Prints the frame on one page of its size; the job is named by the
    // print job title. False when the printer could not start.
    bool print(QPrinter &printer) const;

    // The PDF of the graphics' drawing bounds (an empty page for none).
    static QByteArray pdfDataWithGraphics(const SKTGraphicList &graphics);
    // TIFF / PNG of the graphics on transparent; nothing, with the error of
    // code 3 when asked for, when their drawing bounds are empty.
    static std::optional<QByteArray> tiffDataWithGraphics(const SKTGraphicList &graphics, SKTError *error = nullptr);
    static std::optional<QByteArray> pngDataWithGraphics(const SKTGraphicList &graphics, SKTError *error = nullptr);

private:
    bool paintPage(QPainter &painter) const;

    QRectF m_frame;
    SKTGraphicList m_graphics;
    QString m_printJobTitle;
    QColor m_pageColor = Qt::white;
    QPainterPath m_pageShape;
    QSizeF m_pageSizePoints;
};
