/*
 * Turns one print stock row into sheet layout values, first in inches with optional bleed and then
 * in preview pixels computed from those adjusted inches.
 */
#include "edition/PrintGeometry.h"

#include "edition/LabelHelper.h"

// The geometry comes in by value, so its bleed flag steers the result and fields not assigned here
// pass through unchanged.
PrintGeometry PrintGeometry::forRow(const LabelHelper &row, PrintGeometry geometry)
{
    const float bleed = geometry.printBleedFlag ? kPrintBleedInch : 0.0f;
    geometry.printRowsPerSheet = row.printNumOfRowsPerSheet;
    geometry.printColumnsPerSheet = row.printNumOfColumnsPerSheet;
    geometry.printLabelWidthInch = row.printSingleLabelWidthInch + bleed;
    geometry.printLabelHeightInch = row.printSingleLabelHeightInch + bleed;
    // Spacing shrinks by what the label gained, so the pitch holds: a 2 inch label with a 0.5 inch
    // gap still repeats every 2.5 inches.
    geometry.printColumnSpacingInch = row.printLabelColumnSpacingInch - bleed;
    geometry.printRowSpacingInch = row.printLabelRowSpacingInch - bleed;
    // Bleed spreads evenly around a label, so each outer margin gives up half.
    const float halfBleed = bleed / 2.0f;
    geometry.printTopMarginInch = row.printSheetTopMarginInch - halfBleed;
    geometry.printBottomMarginInch = row.printSheetBottomMarginInch - halfBleed;
    geometry.printLeftMarginInch = row.printSheetLeftMarginInch - halfBleed;
    geometry.printRightMarginInch = row.printSheetRightMarginInch - halfBleed;
    // A row with 0 degrees keeps the rotation passed in.
    if (row.rotateDegree > 0)
        geometry.printCanvasRotation = row.rotateDegree;

    const float s = kPrintPreviewPixelsPerInch;
    const float columns = float(geometry.printColumnsPerSheet);
    const float rows = float(geometry.printRowsPerSheet);
    // Three columns have two gaps between them.
    geometry.printGridWidthPx = columns * (geometry.printLabelWidthInch * s)
                                + (columns - 1.0f) * (geometry.printColumnSpacingInch * s);
    geometry.printGridHeightPx = rows * (geometry.printLabelHeightInch * s)
                                 + (rows - 1.0f) * (geometry.printRowSpacingInch * s);
    geometry.printSheetWidthPx = 2.0f * (geometry.printLeftMarginInch * s) + geometry.printGridWidthPx;
    geometry.printSheetHeightPx = 2.0f * (geometry.printTopMarginInch * s) + geometry.printGridHeightPx;
    return geometry;
}
