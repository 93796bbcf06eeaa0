/*
 * Links the templates on offer to catalogue stocks and lays out a small preview of a stock's
 * sheet. A template belongs to a stock when its templateDescription equals the row's
 * printDescription exactly; that text is the only key. rowsUsedBy() makes the filled-in rows,
 * which rowsOnPaper() then narrows and rowText() puts into words. preview() works from a row and
 * the current geometry and hands back its own result.
 */
#include "print/LabelTemplateChoice.h"

#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"

#include <algorithm>

namespace LabelTemplateChoice {

namespace {
// The preview's place in the window and its scale: half the print scale of
// 2, at 144 preview pixels per inch.
constexpr double kPreviewX = 370, kPreviewY = 50;
constexpr float kPrintPreviewScale = 2.0f;
} // namespace

QString compatibleLabels(const LabelHelper &row, const QList<LabelTemplateHelper> &offered)
{
    QString text;
    for (const LabelTemplateHelper &t : offered) {
        if (t.templateDescription != row.printDescription)
            continue;
        // The first match starts the text and later ones follow after a comma, in the order
        // offered. Passing all the strings in one arg() call keeps a "%1" inside a brand or number
        // from being replaced.
        if (text.isEmpty())
            text = QStringLiteral("%1 %2").arg(t.brand, t.templateNumber);
        else
            text = QStringLiteral("%1, %2 %3").arg(text, t.brand, t.templateNumber);
    }
    // Tested once on the finished text, so several Avery templates still add the ending a single
    // time. The match is case-sensitive.
    if (text.contains(QLatin1String("Avery")))
        text += QStringLiteral(" and other labels sized the same");
    return text;
}

Rows rowsUsedBy(const QList<LabelTemplateHelper> &offered)
{
    Rows used;
    for (const std::shared_ptr<LabelHelper> &stock : PrintStockCatalogue::shared()) {
        const bool usedByOne = std::any_of(offered.begin(), offered.end(), [&](const LabelTemplateHelper &t) {
            return t.templateDescription == stock->printDescription;
        });
        if (!usedByOne)
            continue;
        // A copy, because the fields set below would otherwise change the shared catalogue row.
        auto row = std::make_shared<LabelHelper>(*stock);
        row->totalNumberOfLabelsPerSheet = row->labelsPerSheet();
        // A 4 x 2 inch label reads 4.00" x 2.00" here and 101.6mm x 50.8mm below.
        row->measurementInchString = QString::asprintf("%.02f\" x %.02f\"", double(row->printSingleLabelWidthInch),
                                                       double(row->printSingleLabelHeightInch));
        row->measurementMMString = QString::asprintf("%.1fmm x %.1fmm", double(row->printSingleLabelWidthInch) * 25.4,
                                                     double(row->printSingleLabelHeightInch) * 25.4);
        used.append(std::move(row));
    }
    // Sorts on the count stored in the loop above, so it must come after it. Being stable, it
    // keeps catalogue order among stocks with equal counts.
    std::stable_sort(used.begin(), used.end(), [](const auto &a, const auto &b) {
        return a->totalNumberOfLabelsPerSheet < b->totalNumberOfLabelsPerSheet;
    });
    for (const std::shared_ptr<LabelHelper> &row : used)
        row->compatibleTemplateString = compatibleLabels(*row, offered);
    return used;
}

Rows rowsOnPaper(const Rows &rows, const QString &paperTitle)
{
    // Every title other than exactly "A4" selects letter paper. The rows returned are the same
    // objects as those passed in, not copies.
    const QString paper = paperTitle == QLatin1String("A4") ? QStringLiteral("A4") : QStringLiteral("na-letter");
    Rows out;
    for (const std::shared_ptr<LabelHelper> &row : rows)
        if (row->paperSize == paper)
            out.append(row);
    return out;
}

std::optional<LabelTemplateHelper> firstMatchingTemplate(const LabelHelper &row,
                                                         const QList<LabelTemplateHelper> &offered)
{
    // With several templates on one stock, the order of the offered list decides.
    for (const LabelTemplateHelper &t : offered)
        if (t.templateDescription == row.printDescription)
            return t;
    return std::nullopt;
}

QString rowText(const LabelHelper &row, bool millimetres)
{
    return QStringLiteral("%1\n%2").arg(row.printDescription,
                                        millimetres ? row.measurementMMString : row.measurementInchString);
}

bool opensOnLetter(const QString &localeName)
{
    // Compares the whole name, so "en_US.UTF-8" answers false.
    return localeName == QLatin1String("en_CA") || localeName == QLatin1String("en_US");
}

Preview preview(const LabelHelper &row, const PrintGeometry &current)
{
    Preview p;
    p.geometry = PrintGeometry::forRow(row, current);
    const PrintGeometry &g = p.geometry;
    const double s = kPrintPreviewPixelsPerInch;
    // The divisor is 4. Inches are first multiplied by s and then divided by it, while the sheet
    // size is already in pixels and is only divided.
    const double d = int(2 * kPrintPreviewScale);
    const double lw = g.printLabelWidthInch * s, lh = g.printLabelHeightInch * s;
    const double cg = g.printColumnSpacingInch * s, rg = g.printRowSpacingInch * s;
    const double x0 = g.printRightMarginInch * s, y0 = g.printTopMarginInch * s;
    p.sheet = QRectF(kPreviewX, kPreviewY, g.printSheetWidthPx / d, g.printSheetHeightPx / d);
    p.label = QSizeF(lw / d, lh / d);
    p.rows = g.printRowsPerSheet;
    p.columns = g.printColumnsPerSheet;
    // Tiles are measured from the sheet's corner, not the window's, and tile (r, c) has index r *
    // columns + c. With s at 144, a label 2 inches wide, a 0.5 inch gap and a 0.25 inch margin,
    // column 1 starts at (288 + 36 + 72) / 4 = 99. No rows or no columns gives no tiles.
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c)
            p.tiles.append(QRectF((lw * c) / d + x0 / d + (c * cg) / d, (lh * r) / d + y0 / d + (r * rg) / d,
                                  p.label.width(), p.label.height()));
    return p;
}

} // namespace LabelTemplateChoice
