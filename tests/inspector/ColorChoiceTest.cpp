// Colour slots, grid rows, title colours and the kind x slot table.
#include "inspector/ColorChoice.h"

#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

#include <gtest/gtest.h>

using namespace ColorChoice;

// The expected values fit twenty swatches to a row, with a started row counted whole: 544 is 27
// full rows and 4 swatches over, so 28, while 540 fills exactly 27.
TEST(ColorChoice, GridRowsKeepThePartialRow)
{
    EXPECT_EQ(gridRows(140), 7);
    EXPECT_EQ(gridRows(544), 28);
    EXPECT_EQ(gridRows(551), 28);
    EXPECT_EQ(gridRows(540), 27);
    EXPECT_EQ(gridRows(0), 0);
}

TEST(ColorChoice, TitlesReadOnTheirColour)
{
    EXPECT_EQ(titleColor(QColor(0xFF, 0xFF, 0xFF)), QColor(Qt::black));
    EXPECT_EQ(titleColor(QColor(0, 0, 0)), QColor(Qt::white));
    // Mid grey takes a black title while pure blue takes a white one, although its blue channel is
    // at full strength, so the brightest channel alone must not decide.
    EXPECT_EQ(titleColor(QColor(0x80, 0x80, 0x80)), QColor(Qt::black));
    EXPECT_EQ(titleColor(QColor(0x00, 0x00, 0xFF)), QColor(Qt::white));
    // Qt::transparent is black with alpha 0, so its colour digits alone would read 000000; the
    // alpha has to be looked at first.
    EXPECT_EQ(buttonTitle(QColor(Qt::transparent)), QStringLiteral("Clear"));
    EXPECT_EQ(buttonTitle(QColor(0xFF, 0x00, 0x00)), QStringLiteral("FF0000"));
}

TEST(ColorChoice, PopUpItemsMapByIndexNotTitle)
{
    // "Text", "Shape", "Hover Background", "Hover Text", "Canvas", "Border".
    EXPECT_EQ(typeForPopUpIndex(0), Text);
    EXPECT_EQ(typeForPopUpIndex(1), Shape);
    EXPECT_EQ(typeForPopUpIndex(4), Canvas);
    EXPECT_EQ(typeForPopUpIndex(5), Border);
    EXPECT_EQ(typeForPopUpIndex(6), -1);
    EXPECT_EQ(typeForButtonName(buttonName(HoverText)), HoverText);
    EXPECT_TRUE(clearDisabled(Text));
    EXPECT_TRUE(clearDisabled(Border));
    EXPECT_FALSE(clearDisabled(Canvas));
}

TEST(ColorChoice, KindBySlotTable)
{
    auto text = std::make_shared<SKTText>();
    auto line = std::make_shared<SKTLine>();
    auto image = std::make_shared<SKTImage>();
    auto show = std::make_shared<SKTSlideshow>();
    auto table = std::make_shared<SKTTable>();
    auto cell = std::make_shared<myTextView>();
    table->setNumOfRows(1);
    table->setNumOfColumns(1);
    table->setCellHelperArray({cell});
    const SKTGraphicList all = {text, line, image, show, table};

    // True means that at least one graphic took the colour, not that all did: the slideshow in the
    // list keeps its own border string, as checked below.
    EXPECT_TRUE(applyToGraphics(nullptr, all, Border, QStringLiteral("112233")));
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // four different pointer types.
    for (const SKTGraphicPtr &g : {SKTGraphicPtr(text), SKTGraphicPtr(line), SKTGraphicPtr(image), SKTGraphicPtr(table)})
        EXPECT_EQ(g->borderHexColorString(), QStringLiteral("112233")) << g->className().toStdString();
    EXPECT_NE(show->borderHexColorString(), QStringLiteral("112233"));

    applyToGraphics(nullptr, all, Shape, QStringLiteral("445566"));
    EXPECT_EQ(text->backgroundHexColorString(), QStringLiteral("445566"));
    EXPECT_EQ(table->backgroundHexColorString(), QStringLiteral("445566"));
    // One call has to set both the stored string and the QColor; 44, 55 and 66 are the channels of
    // the same hex string.
    EXPECT_EQ(text->fillColor(), QColor(0x44, 0x55, 0x66));
    EXPECT_NE(line->backgroundHexColorString(), QStringLiteral("445566"));
    EXPECT_NE(image->backgroundHexColorString(), QStringLiteral("445566"));

    // The clear colour keeps its string for text and border, with black.
    applyToGraphics(nullptr, {text}, Text, QStringLiteral("CLEAR0"));
    EXPECT_EQ(text->textHexColorString(), QStringLiteral("CLEAR0"));
    EXPECT_EQ(text->fontColor(), QColor(Qt::black));
    applyToGraphics(nullptr, {text}, Shape, QStringLiteral("CLEAR0"));
    EXPECT_EQ(text->fillColor().alpha(), 0);
    applyToGraphics(nullptr, {text, table}, HoverBackground, QStringLiteral("CLEAR0"));
    EXPECT_EQ(table->hoverColorString(), QStringLiteral("CLEAR0"));
    // Canvas is no graphic's colour.
    EXPECT_FALSE(applyToGraphics(nullptr, all, Canvas, QStringLiteral("000000")));
    // Neither a line nor an image has a text colour, so nothing takes it and the result is false.
    EXPECT_FALSE(applyToGraphics(nullptr, {line, image}, Text, QStringLiteral("000000")));
}
