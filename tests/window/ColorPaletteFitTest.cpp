// The swatch palette fits the screen it opens on: 20 swatches a row where
// the screen is tall enough, wider rows where it is too low for them (a
// small screen, or one scaled up), every swatch still shown and apart.
#include "edition/EditionSettings.h"
#include "window/choosers/ColorSelectorPopover.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

struct PaletteRoom
{
    const char *name;
    QRect room;
    int perRow;
};

class ColorPaletteFit : public ::testing::TestWithParam<PaletteRoom>
{
};

} // namespace

TEST_P(ColorPaletteFit, EverySwatchShowsInsideTheScreen)
{
    // The web designer's palette: 551 entries.
    QStringList palette{QStringLiteral("CLEAR0")};
    for (int i = 1; i < 551; ++i)
        palette << QStringLiteral("%1").arg(i * 30000 % 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    ColorSelectorPopover popover(palette, false, QString());
    const QRect room = GetParam().room;
    popover.fitInto(room);
    EXPECT_EQ(ColorSelectorPopover::swatchesPerRowIn(int(palette.size()), room), GetParam().perRow);
    EXPECT_LE(popover.height(), room.height());
    EXPECT_LE(popover.width(), room.width());
    QSet<QPair<int, int>> places;
    for (ColorSwatch *swatch : popover.swatches()) {
        EXPECT_TRUE(popover.rect().contains(swatch->geometry())) << swatch->objectName().toStdString();
        places.insert({swatch->x(), swatch->y()});
    }
    EXPECT_EQ(places.size(), palette.size()) << "swatches lie on each other";
}

INSTANTIATE_TEST_SUITE_P(Screens, ColorPaletteFit,
                         ::testing::Values(PaletteRoom{"Wide1280x800", QRect(0, 0, 1280, 800), 20},
                                           PaletteRoom{"ScaledUpOneAndAHalf", QRect(0, 0, 853, 533), 22},
                                           PaletteRoom{"SmallWithAPanel", QRect(0, 30, 800, 540), 21},
                                           PaletteRoom{"Low", QRect(0, 0, 1024, 300), 37}),
                         [](const ::testing::TestParamInfo<PaletteRoom> &info) { return std::string(info.param.name); });
