/*
 * Keeps one process-wide list of ruler units and searches it by name from the front. Names come
 * out in the order they were first registered.
 */
#include "print/RulerUnits.h"

namespace {
QList<RulerUnit> &registry()
{
    static QList<RulerUnit> units;
    return units;
}
} // namespace

void RulerUnits::registerUnit(const RulerUnit &unit)
{
    // Replacing in place keeps names unique and the position unchanged.
    for (RulerUnit &known : registry()) {
        if (known.unitName == unit.unitName) {
            known = unit;
            return;
        }
    }
    registry().append(unit);
}

std::optional<RulerUnit> RulerUnits::unit(const QString &unitName)
{
    for (const RulerUnit &known : registry()) {
        if (known.unitName == unitName)
            return known;
    }
    return std::nullopt;
}

QStringList RulerUnits::unitNames()
{
    QStringList names;
    for (const RulerUnit &known : registry())
        names.append(known.unitName);
    return names;
}

void RulerUnits::clear()
{
    registry().clear();
}
