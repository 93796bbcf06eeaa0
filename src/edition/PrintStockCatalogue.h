#pragma once
// The process-wide, ordered list of every print stock the program knows.
// Built once at start-up by DataCentre::loadPrintLabels(); lookups take the
// first match in this order, so the order is part of the data.
#include <QList>
#include <memory>

class LabelHelper;

using LabelHelperList = QList<std::shared_ptr<LabelHelper>>;

class PrintStockCatalogue
{
public:
    static constexpr int kStockCount = 145;

    // The catalogue as last built; empty before loadPrintLabels() runs.
    static LabelHelperList &shared();

    // New rows for every stock, in catalogue order, with the canvas size
    // computed from the label size and the pixel factor.
    static LabelHelperList buildRows();

    // Canvas pixels for a length in inches: multiplied in single precision
    // and truncated towards zero (1.625984 in at 300 px/in gives 487).
    static int canvasPixels(float inches, float pixelFactor);
};
