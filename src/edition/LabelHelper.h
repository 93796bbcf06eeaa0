#pragma once
// One print stock: a sheet of paper divided into equal label spots, and the
// design canvas one spot gets. Rows of the PrintStockCatalogue are shared
// records: the catalogue, the label template window and lookups hold the same
// objects, so the display fields written by the window are seen by all.
#include <QString>

class LabelHelper
{
public:
    int printNumOfRowsPerSheet = 0;
    int printNumOfColumnsPerSheet = 0;
    float printSingleLabelWidthInch = 0.0f;
    float printSingleLabelHeightInch = 0.0f;
    float printLabelColumnSpacingInch = 0.0f;
    float printLabelRowSpacingInch = 0.0f;
    float printSheetTopMarginInch = 0.0f;
    float printSheetBottomMarginInch = 0.0f;
    float printSheetLeftMarginInch = 0.0f;
    float printSheetRightMarginInch = 0.0f;
    // "Post Card", "Business Card", "Label", "Cards", "Flyer" or "Envelope";
    // descriptive only.
    QString printObjectType;
    // Unique; the key every lookup compares exactly.
    QString printDescription;
    int canvasHeight = 0;
    int canvasWidth = 0;
    // Paper name handed to printing ("na-letter", "A4", "monarch-envelope", ...).
    QString paperSize;
    // Canvas pixels per inch of stock: 72, 150, 300 or 600.
    float canvasPixelFactor = 0.0f;
    // 90 for the portrait business-card stocks, otherwise 0.
    int rotateDegree = 0;
    int roundFlag = 0;
    int ovalFlag = 0;

    // Display fields, filled by the label template window each time it opens.
    int totalNumberOfLabelsPerSheet = 0;
    QString measurementInchString;
    QString measurementMMString;
    QString compatibleTemplateString;

    int labelsPerSheet() const { return printNumOfRowsPerSheet * printNumOfColumnsPerSheet; }
};
