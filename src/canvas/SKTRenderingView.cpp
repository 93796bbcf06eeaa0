/*
 * Paints a list of graphics on a coloured page and delivers it as PDF data, printed output, or
 * TIFF or PNG data. PDF and printing share one path: pageSizePoints() sets the page layout,
 * paintPage() maps the frame onto the device's page, and drawRect() fills the background and draws
 * the graphics. The image formats skip that path and encode the picture that
 * SKTGraphic::imageWithGraphics() returns.
 */
#include "canvas/SKTRenderingView.h"

#include "platform/Logging.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// Each side is at least one point, so an empty size still yields a valid page.
QPageLayout pageLayoutFor(const QSizeF &points)
{
    // Exact size: a fuzzy match would snap to the nearest paper size.
    const QSizeF size(std::max(1.0, points.width()), std::max(1.0, points.height()));
    return QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Returns nothing on failure. The error is filled in only when there is no image to encode; a
// missing writer or a failed save leaves it untouched.
std::optional<QByteArray> encodedImageOfGraphics(const SKTGraphicList &graphics, const char *format, SKTError *error)
{
    const QImage image = SKTGraphic::imageWithGraphics(graphics);
    if (image.isNull()) {
        if (error)
            *error = SKTErrorForCode(SKTImageForEmptyBoundsError);
        return std::nullopt;
    }
    if (!QImageWriter::supportedImageFormats().contains(QByteArray(format))) {
        qCWarning(lcModel) << "no image writer for" << format;
        return std::nullopt;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return std::nullopt;
    return data;
}

} // namespace

SKTRenderingView::SKTRenderingView(const QRectF &frame, const SKTGraphicList &graphics, const QString &printJobTitle)
    : m_frame(frame), m_graphics(graphics), m_printJobTitle(printJobTitle)
{
}

void SKTRenderingView::drawRect(QPainter *painter, const QRectF &dirty) const
{
    if (!painter)
        return;
    painter->save();
    // The page shape is relative to the page's corner, so it is moved to the frame's origin.
    // Intersecting keeps a clip the caller has already set.
    if (!m_pageShape.isEmpty())
        painter->setClipPath(m_pageShape.translated(m_frame.topLeft()), Qt::IntersectClip);
    painter->fillRect(dirty, m_pageColor.isValid() ? m_pageColor : QColor(Qt::white));
    SKTGraphicList meeting;
    // Graphics outside the dirty area are skipped; the rest keep their list order.
    for (const SKTGraphicPtr &g : m_graphics)
        if (g && g->drawingBounds(SKTGraphic::kUnzoomed).intersects(dirty))
            meeting.append(g);
    SKTGraphic::drawGraphics(painter, meeting);
    painter->restore();
}

QSizeF SKTRenderingView::pageSizePoints() const
{
    return m_pageSizePoints.isValid() && !m_pageSizePoints.isEmpty() ? m_pageSizePoints : m_frame.size();
}

bool SKTRenderingView::paintPage(QPainter &painter) const
{
    if (!painter.isActive())
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Device units are points: the frame's top left becomes the page's.
    const QRect page = painter.viewport();
    // The frame is stretched to fill the page, each axis on its own: a frame 200 by 100 on a
    // viewport 800 by 400 scales by 4. The translation comes after the scale, so it is given in
    // canvas points.
    if (m_frame.width() > 0 && m_frame.height() > 0)
        painter.scale(page.width() / m_frame.width(), page.height() / m_frame.height());
    painter.translate(-m_frame.topLeft());
    drawRect(&painter, m_frame);
    // Ending the painter completes the output, so callers cannot draw with it afterwards.
    painter.end();
    return true;
}

QByteArray SKTRenderingView::dataWithPDFInsideRect() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the painter before its writer, and both before the buffer they
        // write to is closed.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(pageLayoutFor(pageSizePoints()));
        writer.setCreator(QStringLiteral("Zib"));
        if (!m_printJobTitle.isEmpty())
            writer.setTitle(m_printJobTitle);
        QPainter painter(&writer);
        paintPage(painter);
    }
    buffer.close();
    return data;
}

bool SKTRenderingView::print(QPrinter &printer) const
{
    if (!m_printJobTitle.isEmpty())
        printer.setDocName(m_printJobTitle);
    // Full page makes the viewport span the whole sheet, not just the printable area, and
    // paintPage() scales to that viewport.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(pageSizePoints()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    return paintPage(painter);
}

QByteArray SKTRenderingView::pdfDataWithGraphics(const SKTGraphicList &graphics)
{
    // The frame is the graphics' joint drawing bounds, so the page is cropped to them.
    return SKTRenderingView(SKTGraphic::drawingBoundsOfGraphics(graphics), graphics).dataWithPDFInsideRect();
}

std::optional<QByteArray> SKTRenderingView::tiffDataWithGraphics(const SKTGraphicList &graphics, SKTError *error)
{
    return encodedImageOfGraphics(graphics, "tiff", error);
}

std::optional<QByteArray> SKTRenderingView::pngDataWithGraphics(const SKTGraphicList &graphics, SKTError *error)
{
    return encodedImageOfGraphics(graphics, "png", error);
}
