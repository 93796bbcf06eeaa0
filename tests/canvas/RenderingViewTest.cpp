// The pictures of the selection that Copy offers other programs: a PDF on
// white the size of the drawing bounds, bitmaps transparent around the
// graphics, and the front-most graphic on top in all of them.
#include "canvas/SKTRenderingView.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"

#include "TestSupport.h"

#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds small selections of graphics, has SKTRenderingView turn them into PDF, PNG, TIFF or a
// print job, and examines the result from outside. Bitmaps are decoded with QImage, while PDFs go
// to a temporary folder and are read by poppler's pdfinfo and pdftoppm, so the tests that need
// those programs name them before doing any work. Expected sizes and sample points come from the
// graphics' drawing bounds, since a picture starts at the top left of those bounds and not at the
// canvas origin. The tests share helpers but no state.
SKTGraphicPtr renderedTextBox(const QRectF &bounds)
{
    auto t = std::make_shared<SKTText>();
    t->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Copied words")}});
    t->setBounds(bounds);
    t->setSelectable(true);
    return t;
}

SKTGraphicPtr filledRect(const QRectF &bounds, const QColor &fill)
{
    auto r = std::make_shared<SKTRectangle>();
    r->setBounds(bounds);
    r->setSelectable(true);
    // Full opacity and no stroke leave the plain fill colour in the pixels, which the tests
    // compare exactly.
    r->setOpacity(1.0);
    r->setDrawingFill(true);
    r->setFillColor(fill);
    r->setDrawingStroke(false);
    return r;
}

// "Page size:  114 x 64 pts" of pdfinfo.
QSizeF pdfPageSize(const QString &pdf)
{
    const testsupport::ProcessResult info = testsupport::run(QStringLiteral("pdfinfo"), {pdf});
    // A failed run is recorded here but does not stop the helper; the output is still searched for
    // a size.
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                          .match(QString::fromUtf8(info.out));
    // Without a match the default QSizeF is invalid (-1 x -1), so the caller's comparison with a
    // real size fails too.
    if (!m.hasMatch())
        return {};
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The PDF's first page rendered by poppler at 72 dpi (one pixel per point).
QImage renderPdf(const QString &pdf, const QString &folder)
{
    // With -singlefile pdftoppm adds no page number to the stem, so the picture is exactly
    // page.png in the folder.
    const QString stem = folder + QStringLiteral("/page");
    const testsupport::ProcessResult r = testsupport::run(
        QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                     QStringLiteral("-singlefile"), pdf, stem});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // An unreadable or absent file gives a null image; callers assert on that before they sample
    // pixels.
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace

TEST(RenderingView, PdfOfOneTextBoxIsItsDrawingBoundsOnWhite)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    const SKTGraphicPtr box = renderedTextBox(QRectF(40, 30, 100, 50));
    const QRectF drawing = box->drawingBounds(SKTGraphic::kUnzoomed);
    // The drawing must be wider than the 100-unit box, because the corner checks below sample the
    // margin around it.
    ASSERT_GT(drawing.width(), 100);
    const QString pdf = dir.filePath(QStringLiteral("copy.pdf"));
    ASSERT_TRUE(testsupport::writeFile(pdf, SKTRenderingView::pdfDataWithGraphics({box})));
    // One canvas unit becomes one PDF point, so the two sizes compare without scaling.
    EXPECT_EQ(pdfPageSize(pdf), drawing.size());
    const QImage page = renderPdf(pdf, dir.path());
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), drawing.size().toSize());
    // White behind the text: the corners, outside the box itself.
    for (const QPoint &p : {QPoint(1, 1), QPoint(page.width() - 2, page.height() - 2)})
        EXPECT_EQ(page.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
}

TEST(RenderingView, BitmapsAreTransparentAroundTheGraphicsAndFrontMostIsOnTop)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    // Index 0 is the front-most graphic: red over blue where they overlap.
    const SKTGraphicList graphics = {filledRect(QRectF(50, 50, 100, 100), Qt::red),
                                     filledRect(QRectF(100, 100, 100, 100), Qt::blue)};
    const QRectF drawing = SKTGraphic::drawingBoundsOfGraphics(graphics);
    // Canvas points become picture pixels by subtracting the drawing's top left: if that were (50,
    // 50), the point (125, 125) would be pixel (75, 75). Red spans 50 to 150 and blue 100 to 200
    // on both axes, so this point lies in both.
    const QPoint overlap = (QPointF(125, 125) - drawing.topLeft()).toPoint();
    // Red ends at 150, so only blue covers 175.
    const QPoint blueOnly = (QPointF(175, 175) - drawing.topLeft()).toPoint();
    // Right of red and above blue, yet still within the bounds that enclose both.
    const QPoint outside = (QPointF(180, 60) - drawing.topLeft()).toPoint();

    for (const char *format : {"png", "tiff"}) {
        // The QByteArray makes this a comparison of text; two char pointers would compare
        // addresses.
        const std::optional<QByteArray> data = QByteArray(format) == "png"
                                                   ? SKTRenderingView::pngDataWithGraphics(graphics)
                                                   : SKTRenderingView::tiffDataWithGraphics(graphics);
        ASSERT_TRUE(data.has_value()) << format;
        const QImage image = QImage::fromData(*data, format);
        ASSERT_FALSE(image.isNull()) << format;
        EXPECT_EQ(image.size(), drawing.size().toSize()) << format;
        EXPECT_EQ(image.pixelColor(outside).alpha(), 0) << format;
        EXPECT_EQ(image.pixelColor(overlap), QColor(Qt::red)) << format;
        EXPECT_EQ(image.pixelColor(blueOnly), QColor(Qt::blue)) << format;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    ASSERT_TRUE(testsupport::writeFile(pdf, SKTRenderingView::pdfDataWithGraphics(graphics)));
    const QImage page = renderPdf(pdf, dir.path());
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.pixelColor(overlap), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(blueOnly), QColor(Qt::blue));
    // The same point that is transparent in the bitmaps is white here, because the PDF carries its
    // own ground.
    EXPECT_EQ(page.pixelColor(outside), QColor(Qt::white));
}

TEST(RenderingView, EmptyBoundsGiveNoBitmapAndErrorThree)
{
    SKTError error;
    // No graphics means empty bounds, reported by an empty optional with the reason in the error
    // argument.
    EXPECT_FALSE(SKTRenderingView::tiffDataWithGraphics({}, &error).has_value());
    EXPECT_EQ(error.code, 3);
    // The error argument may be left out when the caller only needs to know that there is no
    // picture.
    EXPECT_FALSE(SKTRenderingView::pngDataWithGraphics({}).has_value());
    // The PDF of nothing is still a PDF.
    EXPECT_TRUE(SKTRenderingView::pdfDataWithGraphics({}).startsWith("%PDF"));
}

TEST(RenderingView, PrintsUnderItsJobTitle)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    QTemporaryDir dir;
    const SKTGraphicPtr box = renderedTextBox(QRectF(0, 0, 100, 50));
    SKTRenderingView view(box->drawingBounds(SKTGraphic::kUnzoomed), {box}, QStringLiteral("Page one selection"));
    EXPECT_TRUE(view.isFlipped());
    EXPECT_EQ(view.printJobTitle(), QStringLiteral("Page one selection"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(view.print(printer));
    // Nothing here sets the document name, so it must have been passed from the view to the
    // printer by print().
    EXPECT_EQ(printer.docName(), QStringLiteral("Page one selection"));
    const testsupport::ProcessResult info = testsupport::run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.out.contains("Page one selection")) << info.out.toStdString();
    // The test chooses no paper size either: print() has to fit the page to the view, in points,
    // whatever the printer's resolution.
    EXPECT_EQ(pdfPageSize(pdf), box->drawingBounds(SKTGraphic::kUnzoomed).size());
}
