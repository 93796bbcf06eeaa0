#pragma once
// Measurement units the rulers of the document window offer: a fixed table
// of "Points", "Inches" (72 points) and "Centimeters". A print stock
// measures in its own canvas pixels per inch; the ruler of a page on such a
// stock asks for the units of that stock, so each window measures its own.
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
    // The standard units, in the order the rulers offer them.
    static const QList<RulerUnit> &standardUnits();
    static QStringList unitNames();
    // The standard unit of that name, or nothing.
    static std::optional<RulerUnit> unit(const QString &unitName);
    // The unit on a print stock of `stockPixelsPerInch` canvas pixels per
    // inch: its inches and centimetres are the stock's real ones, points
    // stay points. 0 (no stock) gives the standard unit.
    static std::optional<RulerUnit> unit(const QString &unitName, float stockPixelsPerInch);
};
