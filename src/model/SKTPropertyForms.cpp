#include "model/SKTPropertyForms.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace SKTForms {

namespace {

QString shortest(double v)
{
    // Negative zero also equals 0, so "-0" is never written.
    if (v == 0)
        return QStringLiteral("0");
    // Uses the fewest digits that still read back as the same double, so storing and reading a
    // coordinate doesn't shift it.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The numbers of an ASCII text by the pattern of numbersIn below, found by
// hand: rectangles and points are read for every graphic of a page.
QList<double> asciiNumbersIn(QStringView s)
{
    QList<double> out;
    const qsizetype n = s.size();
    auto digitsFrom = [&](qsizetype i) {
        while (i < n && isAsciiDigit(s.at(i)))
            ++i;
        return i;
    };
    qsizetype i = 0;
    while (i < n) {
        // A candidate starts at i, sign included, and end stays -1 until digits are found. A point
        // needs digits on only one side: "5." reads as 5, and "1.2.3" gives 1.2 and then .3.
        qsizetype j = i;
        if (s.at(j) == u'-' || s.at(j) == u'+')
            ++j;
        qsizetype end = -1;
        if (j < n && isAsciiDigit(s.at(j))) {
            end = digitsFrom(j);
            if (end < n && s.at(end) == u'.')
                end = digitsFrom(end + 1);
        } else if (j + 1 < n && s.at(j) == u'.' && isAsciiDigit(s.at(j + 1))) {
            end = digitsFrom(j + 1);
        }
        if (end < 0) {
            // Moves on by a single character, so in "+-5" the second sign gets its own try and the
            // result is -5.
            ++i;
            continue;
        }
        // The exponent is taken only if digits follow it. "1e5" is one number, while "3em" stays 3
        // and the scan resumes at the "e".
        if (end + 1 < n && (s.at(end) == u'e' || s.at(end) == u'E')) {
            qsizetype k = end + 1;
            if (s.at(k) == u'-' || s.at(k) == u'+')
                ++k;
            if (k < n && isAsciiDigit(s.at(k)))
                end = digitsFrom(k);
        }
        const QStringView number = s.mid(i, end - i);
        const std::optional<double> v = shortDecimal(number);
        out.append(v ? *v : number.toDouble());
        i = end;
    }
    return out;
}

QList<double> numbersIn(const QString &s)
{
    bool ascii = true;
    for (QChar c : s)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return asciiNumbersIn(s);
    // Has to accept the same numbers as asciiNumbersIn; a change to one needs the same change in
    // the other, or a text would read differently once it holds a non-ASCII character.
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    QList<double> out;
    auto it = number.globalMatch(s);
    while (it.hasNext())
        out.append(it.next().captured(0).toDouble());
    return out;
}

// Leading number of a string, as the lenient conversions read it.
double leadingNumber(const QString &s, bool integer)
{
    int i = 0;
    const int n = s.size();
    while (i < n && s.at(i).isSpace())
        ++i;
    const int start = i;
    if (i < n && (s.at(i) == u'-' || s.at(i) == u'+'))
        ++i;
    const int digitsStart = i;
    while (i < n && s.at(i).isDigit())
        ++i;
    bool haveDigits = i > digitsStart;
    if (!integer) {
        if (i < n && s.at(i) == u'.') {
            ++i;
            const int fracStart = i;
            while (i < n && s.at(i).isDigit())
                ++i;
            haveDigits = haveDigits || i > fracStart;
        }
        if (haveDigits && i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
            int j = i + 1;
            if (j < n && (s.at(j) == u'-' || s.at(j) == u'+'))
                ++j;
            const int expStart = j;
            while (j < n && s.at(j).isDigit())
                ++j;
            // An exponent mark without digits is left out of the number, so "5em" still converts
            // as 5.
            if (j > expStart)
                i = j;
        }
    }
    if (!haveDigits)
        return 0;
    // Most values of a read page are short plain numbers: read them here,
    // without the general conversion.
    const QStringView number = QStringView(s).mid(start, i - start);
    if (const std::optional<double> v = shortDecimal(number))
        return *v;
    return number.toDouble();
}

} // namespace

std::optional<double> shortDecimal(QStringView s)
{
    // Powers of ten up to 1e15 are exact doubles.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s.at(i) == u'-' || s.at(i) == u'+'))
        negative = s.at(i++) == u'-';
    quint64 mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the point, -1 before it
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            // The limit keeps the mantissa below 1e15 and `fraction` within the table, whose last
            // index is 15. Leading zeros count as digits too, so a long run of them goes to the
            // general conversion.
            if (++digits > 15)
                return std::nullopt;
            mantissa = mantissa * 10 + (c - u'0');
            if (fraction >= 0)
                ++fraction;
        } else if (c == u'.' && fraction < 0) {
            fraction = 0;
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text, a lone sign and a lone point.
    if (digits == 0)
        return std::nullopt;
    // Both operands are exact (below 2^53 and 1e15), so the quotient is the
    // correctly rounded value, as the general conversion gives it.
    const double v = fraction > 0 ? double(mantissa) / kPowers[fraction] : double(mantissa);
    return negative ? -v : v;
}

QString stringFromRect(const QRectF &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(shortest(r.x()), shortest(r.y()), shortest(r.width()), shortest(r.height()));
}

QRectF rectFromString(const QString &s)
{
    const QList<double> n = numbersIn(s);
    // Only the count of numbers is checked, not the braces or commas: "10 20 100 50" reads like
    // the full form, and three or five numbers give the zero rectangle.
    if (n.size() != 4)
        return {};
    return QRectF(n[0], n[1], n[2], n[3]);
}

QString stringFromPoint(const QPointF &p)
{
    return QStringLiteral("{%1, %2}").arg(shortest(p.x()), shortest(p.y()));
}

QPointF pointFromString(const QString &s)
{
    const QList<double> n = numbersIn(s);
    // Exactly two numbers are needed, so a rectangle's text gives (0, 0) and not its origin.
    if (n.size() != 2)
        return {};
    return QPointF(n[0], n[1]);
}

QString intString(qint64 v)
{
    return QString::number(v);
}

QString fractionString(double v)
{
    // std::to_chars gives the same characters as the general formatter's
    // "%f" at a fraction of its cost, within this range and away from exact
    // halves of the sixth decimal (the formatter rounds those up, to_chars
    // to even). Values that round to zero keep the formatter too: it writes
    // no minus sign there.
    const double scaled = v * 2e6;
    // A half of the sixth decimal is an odd whole number once multiplied by 2e6, and the fma term
    // is 0 only if that product was exact. 0.0078125 gives 15625, so it goes to the formatter,
    // which writes 0.007813 where to_chars would write 0.007812.
    const bool exactHalf = std::fma(v, 2e6, -scaled) == 0 && scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0;
    // NaN and infinities fail these comparisons and reach the formatter. Below 1e9 the text has at
    // most 18 characters, so the buffer is large enough.
    if (std::fabs(v) >= 1e-6 && std::fabs(v) < 1e9 && !exactHalf) {
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
        if (ec == std::errc())
            return QString::fromLatin1(buffer, end - buffer);
    }
    return QString::asprintf("%f", v);
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

bool isString(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool isData(const QVariant &v)
{
    return v.typeId() == QMetaType::QByteArray;
}

int toInt(const QVariant &v)
{
    double d = 0;
    if (isNumber(v))
        d = v.toDouble();
    else if (isString(v))
        d = leadingNumber(v.toString(), true);
    else
        return 0;
    // Only NaN differs from itself; it has no integer value and becomes 0.
    if (!(d == d))
        return 0;
    // Converting a double outside the range of int is undefined, so such values are pinned to the
    // nearest limit before the cast.
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    // The cast cuts toward zero: -3.9 becomes -3.
    return int(d);
}

double toDouble(const QVariant &v)
{
    if (isNumber(v))
        return v.toDouble();
    if (isString(v))
        return leadingNumber(v.toString(), false);
    return 0;
}

QByteArray archiveColor(const QColor &c)
{
    if (!c.isValid())
        return {};
    const QRgba64 rgba = c.rgba64();
    // Each channel is padded to four hex digits because unarchiveColor cuts them out by position.
    // Opaque red becomes "rgba64:ffff00000000ffff".
    return QByteArrayLiteral("rgba64:")
        + QByteArray::number(rgba.red(), 16).rightJustified(4, '0')
        + QByteArray::number(rgba.green(), 16).rightJustified(4, '0')
        + QByteArray::number(rgba.blue(), 16).rightJustified(4, '0')
        + QByteArray::number(rgba.alpha(), 16).rightJustified(4, '0');
}

QColor unarchiveColor(const QByteArray &data)
{
    static const QByteArray prefix = QByteArrayLiteral("rgba64:");
    // The length must match exactly, 7 bytes of prefix and 16 of digits, so cut or extended data
    // give an invalid colour.
    if (!data.startsWith(prefix) || data.size() != prefix.size() + 16)
        return {};
    quint16 parts[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        parts[i] = quint16(data.mid(prefix.size() + 4 * i, 4).toUInt(&ok, 16));
        if (!ok)
            return {};
    }
    return QColor::fromRgba64(parts[0], parts[1], parts[2], parts[3]);
}

QByteArray archiveImage(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QImage unarchiveImage(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked for before the pixels are decoded, so an oversized image is refused
    // without allocating room for it. If the reader can't tell the size, the image is refused as
    // well.
    const QSize size = reader.size();
    // Both limits apply: 20000 by 5000 is exactly 100 million pixels and passes, while 20000 by
    // 5001 is refused though each side is allowed.
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide
        || qint64(size.width()) * size.height() > kMaxImagePixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace SKTForms
