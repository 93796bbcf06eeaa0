// Print-stock services: the catalogue, lookups by description and by sheet
// layout, and sizing the design canvas and the sheet geometry from a stock.
#include "edition/DataCentre.h"

#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"
#include "edition/RulerUnits.h"


namespace {

// Inches per centimetre as the rulers count it (28.35 points per centimetre
// against 72 points per inch).
constexpr double kRulerCentimetresPerInch = 2.5396825396825395;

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

void registerRulerUnits(float pixelFactor)
{
    const QList<float> stepUp{10.0f};
    const QList<float> stepDown{0.5f, 0.2f};
    RulerUnits::registerUnit({QStringLiteral("Inches"), QStringLiteral("Inches"),
                              pixelFactor, stepUp, stepDown});
    const float perCentimetre = static_cast<float>(double(pixelFactor) / kRulerCentimetresPerInch);
    RulerUnits::registerUnit({QStringLiteral("Centimeters"), QStringLiteral("Centimeters"),
                              perCentimetre, stepUp, stepDown});
}

} // namespace

void DataCentre::loadPrintLabels()
{
    PrintStockCatalogue::shared() = PrintStockCatalogue::buildRows();
}

std::shared_ptr<LabelHelper> DataCentre::grabLabelHelperWithoutSelecting(const QString &description)
{
    if (description.isNull())
        return nullptr;
    for (const std::shared_ptr<LabelHelper> &row : PrintStockCatalogue::shared())
        if (row->printDescription == description)
            return row;
    return nullptr;
}

std::shared_ptr<LabelHelper> DataCentre::grabLabelHelper(const QString &description)
{
    std::shared_ptr<LabelHelper> row = grabLabelHelperWithoutSelecting(description);
    if (row) {
        EditionSettings::shared().selectedPrintStock = description;
        registerRulerUnits(row->canvasPixelFactor);
    }
    return row;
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

void DataCentre::resetPrintCanvas(const std::shared_ptr<LabelHelper> &row)
{
    if (!row)
        return;
    PrintGeometry &geometry = PrintGeometry::shared();
    EditionSettings &settings = EditionSettings::shared();

    // Bleed grows the canvas by a fixed number of preview pixels, whatever
    // the stock's own resolution.
    const float bleed = geometry.printBleedFlag ? kPrintBleedInch : 0.0f;
    const float bleedPixels = kPrintPreviewPixelsPerInch * bleed;
    int width = static_cast<int>(float(row->canvasWidth) + bleedPixels);
    int height = static_cast<int>(float(row->canvasHeight) + bleedPixels);
    // Only the design canvas turns; the spots keep the stock's orientation.
    if (geometry.printCanvasRotation == 90 || row->rotateDegree == 90) {
        width = static_cast<int>(float(row->canvasHeight) + bleedPixels);
        height = static_cast<int>(float(row->canvasWidth) + bleedPixels);
    }
    geometry = PrintGeometry::forRow(*row, geometry);

    settings.defaultCanvasWidth = width;
    settings.defaultCanvasHeight = height;
    settings.printCanvasWidth = width;
    settings.printCanvasHeight = height;
    if (!EditionFamily::is(EditionFamily::Family::FixedThumbnailWidth, settings.edition()))
        settings.thumbnailWidth = row->canvasWidth;
    settings.currentZoomFactor = zoomFactorForCanvasWidth(width);
}
