// The lenient number reads of stored properties: a text value gives its
// leading number, whole numbers exactly, with the sign kept.
#include "model/SKTPropertyForms.h"

#include <QRandomGenerator>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

TEST(PropertyNumber, TextValuesGiveTheirLeadingNumber)
{
    struct Case
    {
        const char16_t *text;
        double asDouble;
        int asInt;
    };
    const Case cases[] = {
        {u"12", 12, 12},
        {u"-7", -7, -7},
        {u"+3", 3, 3},
        {u"  42px", 42, 42},
        {u"007", 7, 7},
        {u"1.5", 1.5, 1},
        {u"-2.75em", -2.75, -2},
        {u"1e3", 1000, 1},
        {u"3.", 3, 3},
        {u".5", 0.5, 0},
        {u"123456789012345", 123456789012345.0, 2147483647},
        {u"-123456789012345", -123456789012345.0, -2147483647 - 1},
        {u"12345678901234567890", 12345678901234567890.0, 2147483647},
        {u"2147483648", 2147483648.0, 2147483647},
        {u"-2147483649", -2147483649.0, -2147483647 - 1},
        {u"", 0, 0},
        {u"px", 0, 0},
        {u"-", 0, 0},
        // Digits of other scripts are no numbers of a page.
        {u"\u0663\u0664", 0, 0},
        {u"4\u0663", 0, 0},
    };
    for (const Case &c : cases) {
        const QVariant v(QString::fromUtf16(c.text));
        EXPECT_EQ(SKTForms::toDouble(v), c.asDouble) << v.toString().toStdString();
        EXPECT_EQ(SKTForms::toInt(v), c.asInt) << v.toString().toStdString();
    }
    // The sign of a negative zero stays, as the general conversion keeps it.
    EXPECT_TRUE(std::signbit(SKTForms::toDouble(QVariant(QStringLiteral("-0")))));
    EXPECT_FALSE(std::signbit(SKTForms::toDouble(QVariant(QStringLiteral("0")))));
}

namespace {

// Bit-for-bit equality, so a wrongly rounded last bit or a lost sign of zero shows.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Short decimals are read without the general conversion; every one must
// give exactly what the general conversion gives.
TEST(PropertyNumber, ShortDecimalsMatchTheGeneralConversion)
{
    const char16_t *fixed[] = {u"0",         u"-0",     u"+0.0",   u"0.1",   u"0.3",    u"2.675",  u"1.005",
                               u"0.000001",  u"-.5",    u"5.",     u"007.50", u"999999999999999",
                               u"0.12345678901234",   u"123456.789012345", u"4.35",  u"1234567.891"};
    for (const char16_t *t : fixed) {
        const QString text = QString::fromUtf16(t);
        const std::optional<double> v = SKTForms::shortDecimal(text);
        ASSERT_TRUE(v.has_value()) << text.toStdString();
        EXPECT_TRUE(sameBits(*v, text.toDouble())) << text.toStdString();
    }
    // Random numbers of up to 15 digits with the point anywhere.
    QRandomGenerator rng(20261216);
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + int(rng.bounded(15));
        QString text;
        if (rng.bounded(4) == 0)
            text += rng.bounded(2) ? u'-' : u'+';
        const int point = int(rng.bounded(digits + 1));
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                text += u'.';
            text += QChar(u'0' + rng.bounded(10));
        }
        const std::optional<double> v = SKTForms::shortDecimal(text);
        ASSERT_TRUE(v.has_value()) << text.toStdString();
        ASSERT_TRUE(sameBits(*v, text.toDouble())) << text.toStdString();
    }
    // Anything else is left to the general conversion.
    for (const char16_t *t : {u"", u"-", u".", u"1e5", u"1.2.3", u" 1", u"1 ", u"0x10", u"1234567890123456",
                              u"\u0663"}) {
        EXPECT_FALSE(SKTForms::shortDecimal(QString::fromUtf16(t)).has_value()) << QString::fromUtf16(t).toStdString();
    }
}

// Fractions are written with six decimals, character for character as "%f".
TEST(PropertyNumber, FractionStringsAreTheSixDecimalForm)
{
    std::vector<double> values = {0.0, -0.0, -1e-7, -0.0000005, -0.000001, 0.5, 1.25, -3.75, 0.0000005, 0.0000015, 0.0000025, 2.5e-7, 1e-7,
                                  123456789.1234565, 87.8203125, -87.8203125, 999999999.9999995, 1e9, 1e15, 1e300, -1e300, 4.35, 2.675,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    QRandomGenerator rng(1216);
    for (int n = 0; n < 20000; ++n) {
        // Any bit pattern: every magnitude and every last bit.
        const quint64 bits = rng.generate64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(double(rng.bounded(2000000)) / 1000.0 - 1000.0);
        // Every magnitude of a page, with all mantissa bits.
        values.push_back((rng.generateDouble() - 0.5) * std::pow(10.0, int(rng.bounded(16)) - 6));
        // Exact halves of the sixth decimal and their neighbours.
        const double half = (double(rng.bounded(1000000000)) + 0.5) / 1e6;
        values.insert(values.end(), {half, -half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)});
    }
    for (double v : values)
        ASSERT_EQ(SKTForms::fractionString(v), QString::asprintf("%f", v)) << v;
}

// Rectangles and points of plain text are read by hand; text with other
// characters takes the general pattern. Both find the same numbers.
TEST(PropertyNumber, RectangleStringsReadAlikeByBothReaders)
{
    const struct
    {
        const char *text;
        QRectF rect;
    } cases[] = {
        {"{{10, 20}, {100, 50}}", QRectF(10, 20, 100, 50)},
        {"{{-1.5, +2e3}, {.5, 3.}}", QRectF(-1.5, 2000, 0.5, 3)},
        {"{{1e, 2}, {3, 4}}", QRectF(1, 2, 3, 4)},
        {"{{1.2.3, 4}}", QRectF() /* three numbers: 1.2, .3 and 4 */},
        {"{{1, 2}, {3}}", QRectF()},
        {"", QRectF()},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QRectF read = SKTForms::rectFromString(text);
        // U+2026 is no number character: it sends the same text to the pattern.
        EXPECT_EQ(SKTForms::rectFromString(text + QChar(0x2026)), read) << c.text;
        EXPECT_EQ(read, c.rect) << c.text;
    }
    QRandomGenerator rng(16);
    const QString alphabet = QStringLiteral("0123456789.+-eE{}, x");
    for (int n = 0; n < 50000; ++n) {
        QString text;
        const int length = int(rng.bounded(24));
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(rng.bounded(alphabet.size())));
        const QRectF rect = SKTForms::rectFromString(text);
        const QRectF patterned = SKTForms::rectFromString(text + QChar(0x2026));
        ASSERT_TRUE(sameBits(rect.x(), patterned.x()) && sameBits(rect.y(), patterned.y())
                    && sameBits(rect.width(), patterned.width()) && sameBits(rect.height(), patterned.height()))
            << text.toStdString();
        const QPointF point = SKTForms::pointFromString(text);
        const QPointF patternedPoint = SKTForms::pointFromString(text + QChar(0x2026));
        ASSERT_TRUE(sameBits(point.x(), patternedPoint.x()) && sameBits(point.y(), patternedPoint.y()))
            << text.toStdString();
    }
}
