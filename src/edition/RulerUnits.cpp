#include "edition/RulerUnits.h"

QList<RulerUnit> RulerUnits::s_units;

void RulerUnits::registerUnit(const RulerUnit &unit)
{
    for (RulerUnit &known : s_units) {
        if (known.unitName == unit.unitName) {
            known = unit;
            return;
        }
    }
    s_units.append(unit);
}

std::optional<RulerUnit> RulerUnits::unit(const QString &unitName)
{
    for (const RulerUnit &known : s_units) {
        if (known.unitName == unitName)
            return known;
    }
    return std::nullopt;
}

QStringList RulerUnits::unitNames()
{
    QStringList names;
    for (const RulerUnit &known : s_units)
        names.append(known.unitName);
    return names;
}

void RulerUnits::registerStandardUnits()
{
    constexpr float kPointsPerInch = 72.0f;
    constexpr float kCentimetresPerInch = 2.54f;
    const QList<RulerUnit> standard{
        {QStringLiteral("Points"), QStringLiteral("pt"), 1.0f, {10.0f}, {0.5f}},
        {QStringLiteral("Inches"), QStringLiteral("Inches"), kPointsPerInch, {10.0f}, {0.5f, 0.2f}},
        {QStringLiteral("Centimeters"), QStringLiteral("Centimeters"), kPointsPerInch / kCentimetresPerInch, {10.0f},
         {0.5f, 0.2f}}};
    for (const RulerUnit &u : standard)
        if (!unit(u.unitName))
            registerUnit(u);
}

void RulerUnits::clear()
{
    s_units.clear();
}
