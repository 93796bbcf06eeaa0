/*
 * Checks how marker values are stored as text and read back. Decoding turns %XX and %uXXXX escapes
 * into characters and keeps malformed ones as typed, and encoding followed by decoding must return
 * the original string. The hex digit lookup is tested on its own, with -1 as its answer for other
 * characters.
 */
#include <gtest/gtest.h>
#include "model/PageMarkerText.h"
#include "platform/HexDigits.h"

namespace {

struct DecodeCase
{
    const char *stored;
    QString value;
};

// Escapes in either case of hex digit read back; broken ones stay as typed.
TEST(MarkerValue, DecodesEscapesInEitherCaseAndKeepsBrokenOnes)
{
    const DecodeCase cases[] = {
        {"plain", QStringLiteral("plain")},
        {"%3D%3d", QStringLiteral("==")},
        {"%3c%3E", QStringLiteral("<>")},
        {"%u00E9t%u00e9", QStringLiteral("\u00e9t\u00e9")},
        {"%u2028", QString(QChar(0x2028))},
        {"%zz", QStringLiteral("%zz")},
        {"%4", QStringLiteral("%4")},
        {"%u12G4", QStringLiteral("%u12G4")},
        {"100%", QStringLiteral("100%")},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(PageMarkerText::decodeMarkerValue(QString::fromUtf8(c.stored)), c.value) << c.stored;
}

TEST(MarkerValue, EncodedValuesReadBackWhole)
{
    // Some of these hold percent signs that could pass for the start of an escape, such as the
    // %u00 at the end, so a literal percent must survive the round trip along with line breaks and
    // separators.
    const QString values[] = {QStringLiteral("a==b<c>%d"), QStringLiteral("line\nbreak\u2029end"),
                              QStringLiteral("caf\u00e9 %u00")};
    for (const QString &v : values)
        EXPECT_EQ(PageMarkerText::decodeMarkerValue(PageMarkerText::encodeMarkerValue(v)), v) << v.toStdString();
}

TEST(MarkerValue, HexDigitValues)
{
    // The slash and the colon sit directly before 0 and after 9 in the character table, and g
    // follows f, so these catch a range that is one too wide.
    const std::pair<QChar, int> cases[] = {{u'0', 0}, {u'9', 9}, {u'a', 10}, {u'F', 15}, {u'f', 15},
                                           {u'g', -1}, {u'G', -1}, {u' ', -1}, {u'/', -1}, {u':', -1}};
    for (const auto &[c, v] : cases)
        EXPECT_EQ(hexDigitValue(c), v) << QString(c).toStdString();
}

} // namespace
