#pragma once
// Draws a list of graphics without selection handles onto any paint device,
// off screen: the PDF (on white) and the bitmaps (on transparent) that Copy
// offers other programs, and printing under its own job title. Headless.
#include "model/SKTGraphic.h"

#include <QByteArray>
#include <QRectF>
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
};
