#include <gtest/gtest.h>
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"

#include <QSet>

namespace {

struct Rgb
{
    int r, g, b;
};

// The colour as the hex string describes it: components n/255, opaque.
void expectColor(const QColor &c, Rgb expected, const std::string &label)
{
    SCOPED_TRACE(label);
    EXPECT_EQ(c, c.toRgb()) << "an RGB colour";
    EXPECT_FLOAT_EQ(c.redF(), expected.r / 255.0f);
    EXPECT_FLOAT_EQ(c.greenF(), expected.g / 255.0f);
    EXPECT_FLOAT_EQ(c.blueF(), expected.b / 255.0f);
    EXPECT_EQ(c.alphaF(), 1.0f);
}

} // namespace

TEST(DataCentreColor, ParsesHexStringVariants)
{
    struct Case
    {
        QString text;
        Rgb rgb;
    };
    const Rgb black{0, 0, 0};
    const QList<Case> cases = {
        {"FF8C00", {255, 140, 0}},
        {"ff8c00", {255, 140, 0}},
        {"Ff8C00", {255, 140, 0}},
        {" 0xff8c00\n", {255, 140, 0}},
        {"0XFF8C00", {255, 140, 0}},
        {"\t\r\nFF8C00  ", {255, 140, 0}},
        {"123456", {0x12, 0x34, 0x56}},
        {"000000", black},
        {"FFFFFF", {255, 255, 255}},
        // A leading "#" is not part of the form.
        {"#FF8C00", black},
        // Six characters with a "#": the pair "#F" reads no digit.
        {"#FF8C0", {0, 0xF8, 0xC0}},
        // Wrong lengths.
        {"", black},
        {"   ", black},
        {"FFF", black},
        {"FF8C0", black},
        {"FF8C00AA", black},
        {"0X1234", black},
        {"0xFF8C00AA", black},
        // Each pair is scanned as a hex number: it stops at the first
        // other character and skips leading white space.
        {"1G0000", {1, 0, 0}},
        {"F 0000", {15, 0, 0}},
        {"FF 8C0", {255, 8, 0xC0}},
        {"GGGGGG", black},
    };
    for (const Case &c : cases)
        expectColor(DataCentre::colorWithHexString(c.text), c.rgb, ("\"" + c.text + "\"").toStdString());
}

TEST(DataCentreColor, ClearColorIsLeftToCallers)
{
    EXPECT_TRUE(DataCentre::isClearColorString("CLEAR0"));
    EXPECT_FALSE(DataCentre::isClearColorString("clear0"));
    EXPECT_FALSE(DataCentre::isClearColorString("FFFFFF"));
    EXPECT_STREQ(DataCentre::kClearColorString, "CLEAR0");
    // Converting it anyway gives an opaque colour and no failure: "CL"
    // reads 12, "EA" 234 and "R0" nothing.
    expectColor(DataCentre::colorWithHexString("CLEAR0"), {12, 234, 0}, "CLEAR0");
}

TEST(DataCentreColor, FormatsColoursWithAndWithoutPalette)
{
    const QStringList palette = {"CLEAR0", "FF0000", "00FF00"};
    struct Case
    {
        QColor color;
        QStringList palette;
        QString expected;
    };
    const QList<Case> cases = {
        {QColor::fromRgbF(1.0f, 140 / 255.0f, 0.0f), {}, "FF8C00"},
        {QColor(255, 140, 0), palette, "FF8C00"},
        // 0.999 scales to FF for the palette test and to FE otherwise.
        {QColor::fromRgbF(0.999f, 0.0f, 0.0f), palette, "FF0000"},
        {QColor::fromRgbF(0.999f, 0.0f, 0.0f), {}, "FE0000"},
        {QColor::fromRgbF(0.0f, 0.999f, 0.0f), palette, "00FF00"},
        {QColor::fromRgbF(0.0f, 0.0f, 0.999f), palette, "0000FE"},
        // The palette comparison is exact and case-sensitive.
        {QColor::fromRgbF(0.999f, 0.0f, 0.0f), {"ff0000"}, "FE0000"},
        // Colours given in another model are written from their RGB form.
        {QColor::fromHsv(0, 255, 255), {}, "FF0000"},
        {QColor::fromCmykF(0.0f, 0.0f, 0.0f, 1.0f), {}, "000000"},
        {QColor(Qt::white), {}, "FFFFFF"},
        // Transparency is not part of the string.
        {QColor(18, 52, 86, 10), {}, "123456"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DataCentre::asHexString(c.color, c.palette), c.expected) << c.expected.toStdString();

    EXPECT_TRUE(DataCentre::asHexString(QColor(), palette).isNull());
    EXPECT_TRUE(DataCentre::asHexString(QColor(), QStringList()).isNull());
}

TEST(DataCentreColor, EveryComponentValueRoundTrips)
{
    for (const QStringList &palette : {QStringList(), QStringList{"CLEAR0", "808080"}}) {
        for (int n = 0; n < 256; ++n) {
            const QString hex = QString::asprintf("%02X%02X%02X", n, 255 - n, (n * 7) % 256);
            ASSERT_EQ(DataCentre::asHexString(DataCentre::colorWithHexString(hex), palette), hex);
            ASSERT_EQ(DataCentre::asHexString(DataCentre::colorWithHexString(hex.toLower()), palette), hex);
        }
    }
}

TEST(DataCentreColor, EveryPaletteEntryRoundTripsInEveryEdition)
{
    const QString savedName = Bundle::displayName();
    QSet<QString> seenPalettes;
    QStringList names = DataCentre::editionDisplayNames();
    names << "No Such Edition";
    for (const QString &name : names) {
        Bundle::setDisplayName(name);
        EditionSettings::shared().reset();
        DataCentre::runAppSpecificSetups();
        const QStringList palette = EditionSettings::shared().colorPalette;
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(palette.isEmpty());
        EXPECT_EQ(palette.first(), "CLEAR0");
        seenPalettes.insert(palette.join(','));
        for (const QString &entry : palette) {
            if (DataCentre::isClearColorString(entry))
                continue;
            // Through the edition's palette and without any palette.
            EXPECT_EQ(DataCentre::asHexString(DataCentre::colorWithHexString(entry)), entry);
            EXPECT_EQ(DataCentre::asHexString(DataCentre::colorWithHexString(entry), QStringList()), entry);
        }
    }
    // The three palettes of the editions were all met.
    EXPECT_EQ(seenPalettes.size(), 3);
    Bundle::setDisplayName(savedName);
    EditionSettings::shared().reset();
}
