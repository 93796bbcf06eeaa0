/*
 * Draws a book page by page into a raw PDF at a temporary path, then turns that into the output.
 * Each page passes through startPage(), which sets the page size before the page opens; the
 * painter stays active from the first page until finish() or the destructor ends it. finish()
 * gives up the writer, so pages must all be added before it.
 */
#include "print/BookPdf.h"

#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "platform/PdfTools.h"
#include "print/PageImageSize.h"

#include <QFile>
#include <QPageLayout>

BookPdf::BookPdf(const QString &rawPath, const QString &title)
    : m_rawPath(rawPath), m_writer(std::make_unique<QPdfWriter>(rawPath))
{
    // At 72 dots per inch one painter unit is one point, so page sizes in points serve directly as
    // drawing coordinates.
    m_writer->setResolution(72);
    m_writer->setCreator(QStringLiteral("zib"));
    m_writer->setTitle(title);
}

BookPdf::~BookPdf()
{
    // The painter must end before the writer it paints on is destroyed. After finish() these steps
    // find nothing left to do.
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    QFile::remove(m_rawPath);
}

bool BookPdf::startPage(const QSizeF &points)
{
    if (points.isEmpty())
        return false;
    const QPageLayout layout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // The layout applies to the page opened next, so it comes before both begin() and newPage().
    // begin() opens the first page itself; calling newPage() there too would leave a blank one.
    m_writer->setPageLayout(layout);
    if (m_pages == 0) {
        if (!m_painter.begin(m_writer.get()))
            return false;
    } else if (!m_writer->newPage()) {
        return false;
    }
    ++m_pages;
    m_painter.resetTransform();
    return true;
}

bool BookPdf::addPicture(const QImage &picture, const QSizeF &pagePoints)
{
    if (picture.isNull() || !startPage(pagePoints))
        return false;
    // The picture is stretched to the full page, whatever its own proportions.
    m_painter.drawImage(QRectF(QPointF(0, 0), pagePoints), forPrint(picture, pagePoints));
    return true;
}

bool BookPdf::addDocument(const SKTDocument &document)
{
    const QSizeF points = QSizeF(PageImageSize::pageImageSize(document));
    if (!startPage(points))
        return false;
    // Save and restore keep this page's clip from cutting off later pages, which share the
    // painter.
    m_painter.save();
    m_painter.setClipRect(QRectF(QPointF(0, 0), points));
    m_painter.fillRect(QRectF(QPointF(0, 0), points),
                       document.pageColor().isValid() ? document.pageColor() : QColor(Qt::white));
    SKTGraphic::drawGraphics(&m_painter, document.graphics());
    m_painter.restore();
    return true;
}

bool BookPdf::finish(const QString &output, QString *error, bool reduce)
{
    if (m_painter.isActive())
        m_painter.end();
    // Destroying the writer closes the raw file, which must be complete before it is moved or read
    // below.
    m_writer.reset();
    if (m_pages == 0) {
        QFile::remove(m_rawPath);
        if (error)
            *error = QStringLiteral("The book has no pages.");
        return false;
    }
    if (!reduce) {
        // QFile::rename() and QFile::copy() both refuse an existing target. The copy steps in when
        // the rename fails.
        QFile::remove(output);
        const bool moved = QFile::rename(m_rawPath, output) || QFile::copy(m_rawPath, output);
        if (!moved && error)
            *error = QStringLiteral("%1 could not be written.").arg(output);
        QFile::remove(m_rawPath);
        return moved;
    }
    // Pictures larger than the print needs are downsampled as JPEG.
    const bool ok = PdfTools::writeReduced(m_rawPath, output, kPixelsPerInch, error);
    QFile::remove(m_rawPath);
    return ok;
}

QImage BookPdf::forPrint(const QImage &image, const QSizeF &printedPoints)
{
    if (image.isNull())
        return image;
    // A 288 x 432 point page is 4 x 6 inches, so the limit is 600 x 900 pixels: a 1200 x 1200
    // picture becomes 600 x 600, and a smaller one is never enlarged.
    const int maxWidth = qMax(1, int(printedPoints.width() / 72.0 * kPixelsPerInch));
    const int maxHeight = qMax(1, int(printedPoints.height() / 72.0 * kPixelsPerInch));
    QImage out = image;
    if (out.width() > maxWidth || out.height() > maxHeight)
        out = out.scaled(QSize(maxWidth, maxHeight), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!out.hasAlphaChannel())
        out = out.convertToFormat(QImage::Format_RGB32);
    return out;
}
