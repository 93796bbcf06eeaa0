// Hex colour strings: the one form in which colours are kept in graphics,
// page files, generated CSS and palettes.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/HexDigits.h"

#include <cmath>

namespace {

constexpr int kHexColorLength = 6;
// The single-precision number just below 256: scales 1.0 to 255 and every
// n/255 back to n.
constexpr double kPaletteScale = 255.99998474121094;

// Reads a pair like a text scanner reading an unsigned hex number: leading
// white space is skipped, then digits are taken until the first other
// character. No digit at all reads as 0.
int scanHexPair(QStringView pair)
{
    qsizetype i = 0;
    while (i < pair.size() && pair.at(i).isSpace())
        ++i;
    int value = 0;
    for (; i < pair.size() && hexDigitValue(pair.at(i)) >= 0; ++i)
        value = value * 16 + hexDigitValue(pair.at(i));
    return value;
}

QString formatHex(int r, int g, int b)
{
    return QString::asprintf("%02X%02X%02X", r, g, b).toUpper();
}

int truncatedComponent(double component, double scale)
{
    // Components beyond 0..1 (extended colours) cannot be written in two
    // digits; keep the string six characters long.
    const double v = std::trunc(static_cast<double>(component) * scale);
    return static_cast<int>(qBound(0.0, v, 255.0));
}

} // namespace

QColor DataCentre::colorWithHexString(const QString &hex)
{
    QString s = hex.trimmed().toUpper();
    if (s.size() <= 5)
        return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f);
    if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);
    if (s.size() != kHexColorLength)
        return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f);

    const QStringView v(s);
    const float r = static_cast<float>(scanHexPair(v.mid(0, 2))) / 255.0f;
    const float g = static_cast<float>(scanHexPair(v.mid(2, 2))) / 255.0f;
    const float b = static_cast<float>(scanHexPair(v.mid(4, 2))) / 255.0f;
    // Always sRGB: the same string gives the same colour with or without a
    // screen.
    return QColor::fromRgbF(r, g, b, 1.0f);
}

QString DataCentre::asHexString(const QColor &color)
{
    return asHexString(color, EditionSettings::shared().colorPalette);
}

QString DataCentre::asHexString(const QColor &color, const QStringList &palette)
{
    if (!color.isValid())
        return QString();

    const QColor rgb = color.toRgb();
    const QString candidate = formatHex(truncatedComponent(rgb.redF(), kPaletteScale),
                                        truncatedComponent(rgb.greenF(), kPaletteScale),
                                        truncatedComponent(rgb.blueF(), kPaletteScale));
    if (palette.contains(candidate))
        return candidate;

    // Not a palette colour: written from the colour's own red, green and
    // blue, or from its RGB form when it has none of its own.
    // A colour equals its own RGB (or extended RGB) form only when it is one.
    const bool ownRgb = color == color.toRgb() || color == color.toExtendedRgb();
    const QColor &source = ownRgb ? color : rgb;
    return formatHex(truncatedComponent(source.redF(), 255.0), truncatedComponent(source.greenF(), 255.0),
                     truncatedComponent(source.blueF(), 255.0));
}
