// A design on round, oval and turned stock, written as PDF and printed to
// a private CUPS server: the paper is the stock's, turned with the canvas,
// and ink lies only inside the circle or oval.
#include "CupsPeer.h"
#include "PdfProbe.h"
#include "TestSupport.h"

#include "canvas/SKTRenderingView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"
#include "print/PrintStockShape.h"

#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct StockCase
{
    int row;
    QSizeF points; // paper, as pdfinfo reports it
    bool cut;      // round or oval
    const char *name;
    friend void PrintTo(const StockCase &c, std::ostream *os) { *os << "row " << c.row; }
};

class StockPrintTest : public ::testing::TestWithParam<StockCase>
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
    void SetUp() override
    {
        m_saved = EditionSettings::shared();
        DataCentre::loadPrintLabels();
        m_row = PrintStockCatalogue::shared().at(GetParam().row - 1);
        m_canvas = DataCentre::printCanvasFor(*m_row, m_geometry);
    }
    void TearDown() override
    {
        EditionSettings::shared() = m_saved;
    }

    // A page on the stock: red all over, cut to its outline.
    SKTRenderingView pageView() const
    {
        const QSizeF canvas(m_canvas.size);
        SKTRenderingView view(QRectF(QPointF(0, 0), canvas), {}, QStringLiteral("stock page"));
        view.setPageColor(Qt::red);
        view.setPageShape(PrintStockShape::outlineOfStock(m_row->printDescription, canvas));
        view.setPageSizePoints(PrintStockShape::pageSizePoints(m_row.get(), canvas));
        return view;
    }

    // Ink at the centre; at the corners only when the stock is not cut.
    void expectInk(const QString &pdf, const QTemporaryDir &dir)
    {
        const QImage image = testsupport::pdfFirstPage(pdf, dir, 144);
        ASSERT_FALSE(image.isNull());
        // Ink: anything but blank paper (a grey-scale queue prints the red grey).
        const auto red = [&](int x, int y) { return image.pixelColor(x, y).lightness() < 200; };
        const int w = image.width(), h = image.height();
        EXPECT_TRUE(red(w / 2, h / 2));
        const bool cut = GetParam().cut;
        for (const QPoint corner : {QPoint(2, 2), QPoint(w - 3, 2), QPoint(2, h - 3), QPoint(w - 3, h - 3)})
            EXPECT_EQ(red(corner.x(), corner.y()), !cut) << corner.x() << "," << corner.y();
        if (cut) {
            // Just inside the outline at the middle of each side there is ink.
            EXPECT_TRUE(red(w / 2, 4));
            EXPECT_TRUE(red(4, h / 2));
        }
    }

private:
    EditionSettings m_saved;
    PrintGeometry m_geometry;
    std::shared_ptr<LabelHelper> m_row;
    PrintCanvas m_canvas;
};

} // namespace

TEST_P(StockPrintTest, PdfHasTheStocksPaperAndInkInsideItsOutline)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(testsupport::writeFile(pdf, pageView().dataWithPDFInsideRect()));
    const QSizeF size = testsupport::pdfPageSize(pdf);
    EXPECT_NEAR(size.width(), GetParam().points.width(), 0.5);
    EXPECT_NEAR(size.height(), GetParam().points.height(), 0.5);
    expectInk(pdf, dir);
}

TEST_P(StockPrintTest, PrintReachesTheQueueOnTheStocksPaper)
{
    ZIB_REQUIRE_CUPS();
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    const int before = int(cups->jobDocuments().size());
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(cups->queue());
        ASSERT_TRUE(printer.isValid()) << "no queue " << cups->queue().toStdString();
        ASSERT_TRUE(pageView().print(printer));
    }
    const QString job = cups->waitForJob(before + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";
    const QSizeF size = testsupport::pdfPageSize(job);
    EXPECT_NEAR(size.width(), GetParam().points.width(), 1.0);
    EXPECT_NEAR(size.height(), GetParam().points.height(), 1.0);
    QTemporaryDir dir;
    expectInk(job, dir);
}

INSTANTIATE_TEST_SUITE_P(Stocks, StockPrintTest,
                         ::testing::Values(StockCase{65, {116.88, 116.88}, true, "Round"},
                                           StockCase{134, {180, 108}, true, "Oval"},
                                           StockCase{7, {144, 252}, false, "Turned"}),
                         [](const ::testing::TestParamInfo<StockCase> &info) { return std::string(info.param.name); });
