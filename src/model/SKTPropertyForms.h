#pragma once
// Value forms of the PropertyDictionary: rectangle and point strings, the
// lenient number conversions, and the colour and image archives.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <optional>

namespace SKTForms {

// "{{10, 20}, {100, 50}}", numbers in their shortest decimal form.
QString stringFromRect(const QRectF &r);
// Parses the form above; anything else gives the zero rectangle.
QRectF rectFromString(const QString &s);
// "{10, 20}".
QString stringFromPoint(const QPointF &p);
QPointF pointFromString(const QString &s);

// "%d" and "%f" (six decimals).
QString intString(qint64 v);
QString fractionString(double v);

// The value of a plain decimal "[-+]digits[.digits]" of at most 15 digits,
// exactly as the general conversion gives it (one correctly rounded
// division); nothing for any other text, which then needs the general one.
std::optional<double> shortDecimal(QStringView s);

// Integer and float conversions of a value: numbers as they are, strings by
// the number at their start (leading blanks skipped), 0 otherwise.
int toInt(const QVariant &v);
double toDouble(const QVariant &v);
bool isNumber(const QVariant &v);
bool isString(const QVariant &v);
bool isData(const QVariant &v);

// Colour archive: lossless 16-bit RGBA, as data. An invalid colour archives
// as empty data.
QByteArray archiveColor(const QColor &c);
// A colour, or an invalid colour when the data hold none.
QColor unarchiveColor(const QByteArray &data);

// Image archive: PNG bytes. A null image archives as empty data.
QByteArray archiveImage(const QImage &image);
// Reads PNG/JPEG/... data; refuses images larger than kMaxImageSide on a
// side or kMaxImagePixels pixels (decompression bombs). Null on failure.
inline constexpr int kMaxImageSide = 20000;
inline constexpr qint64 kMaxImagePixels = qint64(100) * 1000 * 1000;
QImage unarchiveImage(const QByteArray &data);

// Rows and columns of one table or photo grid, wherever the counts come
// from (a page, the clipboard): a larger count is cut to this, so that no
// layout step allocates or loops without bound.
inline constexpr int kMaxGridCount = 1000;
inline int boundGridCount(int count) { return count < kMaxGridCount ? count : kMaxGridCount; }

} // namespace SKTForms
