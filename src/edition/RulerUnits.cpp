/*
 * Hands out measurement units by name from one table built on first use. The lookups return
 * copies, so the two-argument one can rewrite pointsPerUnit for a print stock while the table,
 * shared by every caller, keeps its 72-point inch. Names are matched exactly, case included.
 */
#include "edition/RulerUnits.h"

namespace {

constexpr float kPointsPerInch = 72.0f;
constexpr float kCentimetresPerInch = 2.54f;
// Inches per centimetre as a stock's rulers count it (28.35 points per
// centimetre against 72 points per inch).
constexpr double kStockRulerCentimetresPerInch = 2.5396825396825395;

} // namespace

const QList<RulerUnit> &RulerUnits::standardUnits()
{
    static const QList<RulerUnit> standard{
        {QStringLiteral("Points"), QStringLiteral("pt"), 1.0f, {10.0f}, {0.5f}},
        {QStringLiteral("Inches"), QStringLiteral("Inches"), kPointsPerInch, {10.0f}, {0.5f, 0.2f}},
        {QStringLiteral("Centimeters"), QStringLiteral("Centimeters"), kPointsPerInch / kCentimetresPerInch, {10.0f},
         {0.5f, 0.2f}}};
    return standard;
}

QStringList RulerUnits::unitNames()
{
    QStringList names;
    for (const RulerUnit &known : standardUnits())
        names.append(known.unitName);
    return names;
}

std::optional<RulerUnit> RulerUnits::unit(const QString &unitName)
{
    for (const RulerUnit &known : standardUnits()) {
        if (known.unitName == unitName)
            return known;
    }
    return std::nullopt;
}

std::optional<RulerUnit> RulerUnits::unit(const QString &unitName, float stockPixelsPerInch)
{
    std::optional<RulerUnit> u = unit(unitName);
    if (!u || stockPixelsPerInch <= 0.0f)
        return u;
    // At 144 pixels per inch an inch becomes 144 and a centimetre 144 / 2.53968 = 56.7, twice the
    // 28.35 of a 72-pixel stock.
    if (u->unitName == QLatin1String("Inches"))
        u->pointsPerUnit = stockPixelsPerInch;
    else if (u->unitName == QLatin1String("Centimeters"))
        u->pointsPerUnit = static_cast<float>(double(stockPixelsPerInch) / kStockRulerCentimetresPerInch);
    return u;
}
