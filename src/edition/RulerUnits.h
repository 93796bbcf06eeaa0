#pragma once
// Measurement units the rulers of the document window offer, registered
// process-wide by name. Registering a name again replaces its factors; the
// print stocks re-register "Inches" and "Centimeters" with the pixel factor
// of the stock last looked up, so the rulers measure the real stock.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct RulerUnit
{
    QString unitName;
    QString abbreviation;
    // Canvas pixels (points) per unit.
    float pointsPerUnit = 0.0f;
    QList<float> stepUpCycle;
    QList<float> stepDownCycle;
};

class RulerUnits
{
public:
    static void registerUnit(const RulerUnit &unit);
    static std::optional<RulerUnit> unit(const QString &unitName);
    // Names in order of first registration.
    static QStringList unitNames();
    // Registers "Points", "Inches" (72 points) and "Centimeters" where no
    // unit of that name is registered yet; a print stock's own factors stay.
    static void registerStandardUnits();
    // Forgets every registered unit (tests start from a clean slate).
    static void clear();

private:
    // The units known, in order: added by registerUnit, emptied by clear.
    static QList<RulerUnit> s_units;
};
