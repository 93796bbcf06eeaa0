// The lenient number reads of stored properties: a text value gives its
// leading number, whole numbers exactly, with the sign kept.
#include "model/SKTPropertyForms.h"

#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>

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
