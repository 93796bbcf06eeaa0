// Print-stock services: the catalogue, lookups by description and by sheet
// layout, and sizing the design canvas and the sheet geometry from a stock.
#include "edition/DataCentre.h"

#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"


namespace {

// Zoom that fits a canvas of this width into the document window.
float zoomFactorForCanvasWidth(int width)
{
    if (width > 2000)
        return 0.3f;
    if (width > 1500)
        return 0.4f;
    if (width > 1200)
        return 0.5f;
    if (width > 1100)
        return 0.6f;
    if (width > 900)
        return 0.7f;
    if (width > 800)
        return 0.8f;
    if (width > 700)
        return 0.9f;
    return 1.0f;
}

} // namespace

void DataCentre::loadPrintLabels()
{
    PrintStockCatalogue::shared() = PrintStockCatalogue::buildRows();
}

std::shared_ptr<LabelHelper> DataCentre::grabLabelHelper(const QString &description)
{
    if (description.isNull())
        return nullptr;
    for (const std::shared_ptr<LabelHelper> &row : PrintStockCatalogue::shared())
        if (row->printDescription == description)
            return row;
    return nullptr;
}

std::shared_ptr<LabelHelper> DataCentre::grabLabelHelperBasedOnSelection(int labelsPerSheet,
                                                                        const QString &paperSize)
{
    for (const std::shared_ptr<LabelHelper> &row : PrintStockCatalogue::shared()) {
        if (row->paperSize == paperSize && row->labelsPerSheet() == labelsPerSheet)
            return row;
    }
    return nullptr;
}

PrintCanvas DataCentre::printCanvasFor(const LabelHelper &row, PrintGeometry &geometry)
{
    // Bleed grows the canvas by a fixed number of preview pixels, whatever
    // the stock's own resolution.
    const float bleed = geometry.printBleedFlag ? kPrintBleedInch : 0.0f;
    const float bleedPixels = kPrintPreviewPixelsPerInch * bleed;
    int width = static_cast<int>(float(row.canvasWidth) + bleedPixels);
    int height = static_cast<int>(float(row.canvasHeight) + bleedPixels);
    // Only the design canvas turns; the spots keep the stock's orientation.
    if (geometry.printCanvasRotation == 90 || row.rotateDegree == 90) {
        width = static_cast<int>(float(row.canvasHeight) + bleedPixels);
        height = static_cast<int>(float(row.canvasWidth) + bleedPixels);
    }
    geometry = PrintGeometry::forRow(row, geometry);

    PrintCanvas canvas;
    canvas.size = QSize(width, height);
    if (!EditionFamily::is(EditionFamily::Family::FixedThumbnailWidth, EditionSettings::shared().edition()))
        canvas.thumbnailWidth = row.canvasWidth;
    canvas.zoomFactor = zoomFactorForCanvasWidth(width);
    return canvas;
}

void DataCentre::setEditionPrintStock(const QString &description)
{
    EditionSettings &settings = EditionSettings::shared();
    settings.selectedPrintStock = description;
    const std::shared_ptr<LabelHelper> row = grabLabelHelper(description);
    if (!row)
        return;
    PrintGeometry upright;
    const PrintCanvas canvas = printCanvasFor(*row, upright);
    settings.defaultCanvasWidth = canvas.size.width();
    settings.defaultCanvasHeight = canvas.size.height();
    settings.printCanvasWidth = canvas.size.width();
    settings.printCanvasHeight = canvas.size.height();
    if (canvas.thumbnailWidth > 0)
        settings.thumbnailWidth = canvas.thumbnailWidth;
    // The edition's start zoom; each window keeps its own zoom from then on.
    settings.currentZoomFactor = canvas.zoomFactor;
}
