#pragma once
// Where the label spots of a page's print stock lie on the sheet, for the
// sheet preview, sheet assembly and printing. Each page holds its own
// (SKTDocument::printGeometry), never stored on disk;
// DataCentre::printCanvasFor() recomputes it from a stock row.

// Pixels per inch of the sheet preview and the sheet layout.
inline constexpr float kPrintPreviewPixelsPerInch = 144.0f;
// Extra size a design gets on each label when bleed is on, in inches.
inline constexpr float kPrintBleedInch = 0.25f;

class LabelHelper;

struct PrintGeometry
{
    // Label grid of the stock; with bleed the spots grow by the bleed
    // allowance and gaps and margins shrink to match.
    int printRowsPerSheet = 0;
    int printColumnsPerSheet = 0;
    float printLabelWidthInch = 0.0f;
    float printLabelHeightInch = 0.0f;
    float printColumnSpacingInch = 0.0f;
    float printRowSpacingInch = 0.0f;
    float printTopMarginInch = 0.0f;
    float printBottomMarginInch = 0.0f;
    float printLeftMarginInch = 0.0f;
    float printRightMarginInch = 0.0f;

    // Block of label spots and the whole sheet, in preview pixels.
    float printGridWidthPx = 0.0f;
    float printGridHeightPx = 0.0f;
    float printSheetWidthPx = 0.0f;
    float printSheetHeightPx = 0.0f;

    // 0 or 90. Stays 90 once a portrait stock was applied, until set back.
    int printCanvasRotation = 0;
    bool printBleedFlag = false;

    // Set by the print settings window, not by DataCentre::printCanvasFor().
    int printStartingRow = 0;
    int printStartingColumn = 0;
    int printTopOffset = 0;
    int printLeftOffset = 0;

    // The print settings window's values back to the first spot, unmoved.
    void clearStartAndOffsets()
    {
        printStartingRow = 0;
        printStartingColumn = 0;
        printTopOffset = 0;
        printLeftOffset = 0;
    }

    bool operator==(const PrintGeometry &other) const = default;

    // `geometry` recomputed for the stock `row` (its bleed option and
    // rotation taken as they are): the label template window previews
    // browsed stocks with it.
    static PrintGeometry forRow(const LabelHelper &row, PrintGeometry geometry);
};
