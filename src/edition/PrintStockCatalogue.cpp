/*
 * Turns a compile-time table of label, card, flyer and envelope stocks into LabelHelper rows. The
 * table is private to this file; buildRows() walks it from top to bottom, copies each entry into a
 * new row, spreads the two stored margins over all four sides and asks canvasPixels() for the
 * design size. shared() only hands out the static list and doesn't fill it: building and storing
 * are separate steps, so the list stays empty until a caller puts the built rows into it. An
 * entry's place in the table becomes its place in the built list.
 */
#include "edition/PrintStockCatalogue.h"

#include "edition/LabelHelper.h"

#include <QString>
#include <iterator>

namespace {

// One stock as it is sold. Opposite margins are equal on every stock, so the
// table carries the top and left margin only. Stocks without gaps and margins
// (post cards, folding cards, flyers, envelopes) have zeros there.
struct StockData
{
    // Group of the stock. A group need not be one unbroken run: the Label entries take positions
    // 15 to 72 and go on at 134 to 145, after the envelopes, so code that collects a group can't
    // stop at the first change of type.
    const char *type;
    // Tells apart stocks whose numbers are all equal: positions 85 and 101 are both 11 x 8.5 inch
    // flyers on na-letter at 150 pixels per inch, and only this text differs. A first match on
    // measurements alone would find 85 for both.
    const char *description;
    // Names the sheet, not the label, and can't be derived from the label size: the 7 x 5 inch
    // post card at position 2 is on na-letter, the 9 x 6 inch one at position 3 on A4.
    const char *paper;
    // Columns come before rows here and both are int, so an entry with the two swapped still
    // compiles. The label count doesn't reveal a swap either: position 44 has 10 columns of 2
    // labels, position 27 has 2 columns of 10, and both make 20.
    int columns;
    // Columns times rows gives the labels on one sheet: position 15 has 3 x 10 = 30. A stock with
    // a single label per sheet has 1 and 1, not zeros.
    int rows;
    // Size of one label in inches as it lies on the sheet, without bleed and before any turn by
    // rotateDegree. The portrait letter-sheet business cards therefore have 3.5 by 2.0 here, just
    // like the landscape ones.
    float width;
    // Equal to the width on the round stocks (position 65 has 1.625984 both ways) and smaller than
    // the width on the oval ones (position 134 has 2.5 by 1.5).
    float height;
    // Space between two neighbouring columns, so n columns have n - 1 of these. Position 6 adds up
    // across the sheet as margin, card, gap, card, margin: 0.5 + 3.5 + 0.5 + 3.5 + 0.5 = 8.5
    // inches, the width of a letter sheet.
    float columnGap;
    // Space between two neighbouring rows, counted in the same way. Position 9 has four rows and
    // three gaps: 0.75 + 4 x 2.0 + 3 x 0.5 + 0.75 = 11 inches, the height of a letter sheet.
    float rowGap;
    // Distance in inches from the sheet's edge to the first row. buildRows() uses it at the bottom
    // too, so raising it by 0.1 takes 0.2 inches from the height left for labels.
    float topMargin;
    // Counts for both sides as well. Zero doesn't mean that the labels fill the sheet: position 1
    // has one 6 x 4 inch card on na-letter with zero margins, so the sheet size can't be found by
    // adding up these fields for every stock.
    float leftMargin;
    // Pixels of the design canvas per inch of label; the sheet preview has its own scale,
    // kPrintPreviewPixelsPerInch. The same 11 x 8.5 inch flyer gets a canvas of 1650 x 1275 at 150
    // (position 85) and of 792 x 612 at 72 (position 124).
    float pixelFactor;
    // Either 0 or 90 in this table; 90 marks the portrait business cards at positions 7, 8, 10, 12
    // and 14. Position 7 has the same measurements as position 5, so among the numbers only this
    // one separates portrait from landscape.
    int rotateDegree;
    // 1 for a circular label, otherwise 0. No entry sets this together with the oval flag.
    int round;
    // 1 for an oval label; with both flags 0 the label is a rectangle. An entry that left out its
    // last values would still compile and get zeros for them, so an oval stock must spell out all
    // fifteen.
    int oval;
};

// In catalogue order (the trailing number is the position, 1 first).
const StockData kStocks[] = {
    {"Post Card", "Post Card - 4\" x 6\"", "na-letter", 1, 1, 6.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 1
    {"Post Card", "Post Card - 5\" x 7\"", "na-letter", 1, 1, 7.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 2
    {"Post Card", "Post Card - 6\" x 9\"", "A4", 1, 1, 9.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 3
    {"Post Card", "Post Card - 6\" x 11\"", "A4", 1, 1, 11.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 4
    {"Business Card", "Business Card - 10 Per Letter Sheet", "na-letter", 2, 5, 3.5f, 2.0f, 0.0f, 0.0f, 0.5f, 0.75f, 300.0f, 0, 0, 0}, // 5
    {"Business Card", "Business Card - 10 Per Letter Sheet With Center Margin", "na-letter", 2, 5, 3.5f, 2.0f, 0.5f, 0.0f, 0.5f, 0.5f, 300.0f, 0, 0, 0}, // 6
    {"Business Card", "Business Card - 10 Portrait Per Letter Sheet", "na-letter", 2, 5, 3.5f, 2.0f, 0.0f, 0.0f, 0.5f, 0.75f, 300.0f, 90, 0, 0}, // 7
    {"Business Card", "Business Card - 10 Portrait Per Letter Sheet With Center Margin", "na-letter", 2, 5, 3.5f, 2.0f, 0.5f, 0.0f, 0.5f, 0.5f, 300.0f, 90, 0, 0}, // 8
    {"Business Card", "Business Card - 8 Per Letter Sheet", "na-letter", 2, 4, 3.5f, 2.0f, 0.5f, 0.5f, 0.75f, 0.5f, 300.0f, 0, 0, 0}, // 9
    {"Business Card", "Business Card - 8 Portrait Per Letter Sheet", "na-letter", 2, 4, 3.5f, 2.0f, 0.5f, 0.5f, 0.75f, 0.5f, 300.0f, 90, 0, 0}, // 10
    {"Business Card", "Business Card - 10 Per A4 Sheet", "A4", 2, 5, 3.34646f, 2.12598f, 0.393701f, 0.0f, 0.531496f, 0.590551f, 300.0f, 0, 0, 0}, // 11
    {"Business Card", "Business Card - 10 Portrait Per A4 Sheet", "A4", 2, 5, 3.34646f, 2.12598f, 0.393701f, 0.0f, 0.531496f, 0.590551f, 300.0f, 90, 0, 0}, // 12
    {"Business Card", "Business Card - 8 Per A4 Sheet", "A4", 2, 4, 3.34646f, 2.12598f, 0.23622f, 0.23622f, 1.240157f, 0.669291f, 300.0f, 0, 0, 0}, // 13
    {"Business Card", "Business Card - 8 Portrait Per A4 Sheet", "A4", 2, 4, 3.34646f, 2.12598f, 0.23622f, 0.23622f, 1.240157f, 0.669291f, 300.0f, 90, 0, 0}, // 14
    {"Label", "Label - 30 Per Letter Sheet", "na-letter", 3, 10, 2.625f, 1.0f, 0.122047f, 0.0f, 0.5f, 0.188976f, 600.0f, 0, 0, 0}, // 15
    {"Label", "Label - 30 Per Letter Sheet Foil", "na-letter", 3, 10, 2.25f, 0.75f, 0.5f, 0.25f, 0.625f, 0.375f, 600.0f, 0, 0, 0}, // 16
    {"Label", "Label - 30 Filing Label Per Letter Sheet", "na-letter", 2, 15, 3.4375f, 0.667f, 0.55f, 0.0f, 0.4975f, 0.5375f, 300.0f, 0, 0, 0}, // 17
    {"Label", "Label - 32 Per Letter Sheet", "na-letter", 4, 8, 1.75f, 1.25f, 0.166667f, 0.0f, 0.5f, 0.468f, 300.0f, 0, 0, 0}, // 18
    {"Label", "Label - 6 Per Letter Sheet", "na-letter", 2, 3, 4.0f, 3.333333f, 0.19685f, 0.0f, 0.5f, 0.156f, 300.0f, 0, 0, 0}, // 19
    {"Label", "Label - 12 Lip Balm Labels Per Letter Sheet", "na-letter", 3, 4, 2.0625f, 2.15f, 0.5f, 0.25f, 0.8125f, 0.666f, 300.0f, 0, 0, 0}, // 20
    {"Label", "Label - 14 Per Letter Sheet", "na-letter", 2, 7, 4.0f, 1.333333f, 0.1875f, 0.0f, 0.833333f, 0.15625f, 300.0f, 0, 0, 0}, // 21
    {"Label", "Label - 80 Per Letter Sheet", "na-letter", 4, 20, 1.75f, 0.5f, 0.3125f, 0.0f, 0.5f, 0.28125f, 300.0f, 0, 0, 0}, // 22
    {"Label", "Label - 10 Per Letter Sheet", "na-letter", 2, 5, 4.0f, 2.0f, 0.1875f, 0.0f, 0.5f, 0.1625f, 300.0f, 0, 0, 0}, // 23
    {"Label", "Label - 33 Per Letter Sheet", "na-letter", 3, 11, 2.8f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 24
    {"Label", "Label - 2 Per Letter Sheet", "na-letter", 1, 2, 8.5f, 5.5f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 25
    {"Label", "Label - 4 Per Letter Sheet", "na-letter", 2, 2, 3.5f, 5.0f, 0.5f, 0.0f, 0.5f, 0.5f, 300.0f, 0, 0, 0}, // 26
    {"Label", "Label - 20 Per Letter Sheet", "na-letter", 2, 10, 4.0f, 1.0f, 0.1876f, 0.0f, 0.5f, 0.1562f, 300.0f, 0, 0, 0}, // 27
    {"Label", "Label - 12 Per Letter Sheet", "na-letter", 2, 6, 4.0f, 1.5f, 0.166f, 0.0f, 1.0f, 0.167f, 300.0f, 0, 0, 0}, // 28
    {"Label", "Label - 12 Square Per Letter Sheet", "na-letter", 3, 4, 2.0f, 2.0f, 0.6f, 0.6f, 0.6f, 0.65f, 300.0f, 0, 0, 0}, // 29
    {"Label", "Label - 24 Per Letter Sheet", "na-letter", 4, 6, 1.5f, 1.5f, 0.3333f, 0.2f, 0.5f, 0.75f, 300.0f, 0, 0, 0}, // 30
    {"Label", "Label - 60 Per Letter Sheet", "na-letter", 4, 15, 1.75f, 0.6666f, 0.295f, 0.0f, 0.505f, 0.3075f, 300.0f, 0, 0, 0}, // 31
    {"Label", "Label - 65 Per A4 Sheet", "A4", 5, 13, 1.5f, 0.834646f, 0.07874f, 0.0f, 0.42126f, 0.226378f, 300.0f, 0, 0, 0}, // 32
    {"Label", "Label - 1 Per Letter Sheet", "na-letter", 1, 1, 8.5f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 33
    {"Label", "Label - 1 Per A4 Sheet", "A4", 1, 1, 7.858268f, 11.38189f, 0.0f, 0.0f, 0.15748f, 0.19685f, 300.0f, 0, 0, 0}, // 34
    {"Label", "Label - 4 Parcel Labels Per A4 Sheet", "A4", 2, 2, 3.901575f, 5.472441f, 0.102362f, 0.0f, 0.401575f, 0.185039f, 300.0f, 0, 0, 0}, // 35
    {"Label", "Label - 8 Per A4 Sheet", "A4", 2, 4, 3.901575f, 2.665354f, 0.098425f, 0.0f, 0.515748f, 0.177165f, 300.0f, 0, 0, 0}, // 36
    {"Label", "Label - 10 Per A4 Sheet", "A4", 2, 5, 3.901575f, 2.255906f, 0.07874f, 0.0f, 0.206693f, 0.192913f, 300.0f, 0, 0, 0}, // 37
    {"Label", "Label - 10 Diskette Labels Per A4 Sheet", "A4", 2, 5, 2.75591f, 2.04724f, 0.909449f, 0.0f, 0.755906f, 0.917323f, 300.0f, 0, 0, 0}, // 38
    {"Label", "Label - 4 Per A4 Sheet", "A4", 1, 4, 7.87402f, 2.3622f, 0.0f, 0.0f, 1.122047f, 0.19685f, 300.0f, 0, 0, 0}, // 39
    {"Label", "Label - 6 Per A4 Sheet", "A4", 2, 3, 3.901575f, 3.665354f, 0.11811f, 0.0f, 0.354331f, 0.19685f, 300.0f, 0, 0, 0}, // 40
    {"Label", "Label - 21 Per A4 Sheet", "A4", 3, 7, 2.5f, 1.5f, 0.098425f, 0.0f, 0.625984f, 0.283465f, 300.0f, 0, 0, 0}, // 41
    {"Label", "Label - 21 Edgeless Per A4 Sheet", "A4", 3, 7, 2.75591f, 1.665354f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 42
    {"Label", "Label - 21 Wide Edgeless Per A4 Sheet", "A4", 3, 7, 2.75591f, 1.61417f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 43
    {"Label", "Label - 20 Per A4 Sheet", "A4", 10, 2, 0.669291f, 4.72441f, 0.0f, 0.0f, 1.06299f, 0.787402f, 300.0f, 0, 0, 0}, // 44
    {"Label", "Label - 14 Per A4 Sheet", "A4", 2, 7, 3.89764f, 1.5f, 0.102362f, 0.0f, 0.625984f, 0.185039f, 300.0f, 0, 0, 0}, // 45
    {"Label", "Label - 14 Wide Per A4 Sheet", "A4", 2, 7, 4.13386f, 1.665354f, 0.0f, 0.0f, 0.019685f, 0.0f, 300.0f, 0, 0, 0}, // 46
    {"Label", "Label - 16 Per A4 Sheet", "A4", 2, 8, 3.901575f, 1.334646f, 0.07874f, 0.0f, 0.53622f, 0.192913f, 300.0f, 0, 0, 0}, // 47
    {"Label", "Label - 16 Wide Per A4 Sheet", "A4", 2, 8, 4.13386f, 1.375984f, 0.0f, 0.0f, 0.34252f, 0.0f, 300.0f, 0, 0, 0}, // 48
    {"Label", "Label - 18 Per A4 Sheet", "A4", 3, 6, 2.5f, 1.834646f, 0.1f, 0.0f, 0.374016f, 0.283465f, 300.0f, 0, 0, 0}, // 49
    {"Label", "Label - 24 Per A4 Sheet", "A4", 3, 8, 2.5f, 1.334646f, 0.0f, 0.0f, 0.519685f, 0.275591f, 300.0f, 0, 0, 0}, // 50
    {"Label", "Label - 24 Large Labels Per A4 Sheet", "A4", 3, 8, 2.75591f, 1.41732f, 0.0f, 0.0f, 0.177165f, 0.0f, 300.0f, 0, 0, 0}, // 51
    {"Label", "Label - 24 Edgeless Per A4 Sheet", "A4", 3, 8, 2.756f, 1.457f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 52
    {"Label", "Label - 24 File Label Per A4 Sheet", "A4", 1, 24, 5.27559f, 0.433071f, 0.0f, 0.0f, 0.649606f, 1.49606f, 300.0f, 0, 0, 0}, // 53
    {"Label", "Label - 12 Address Labels Per A4 Sheet", "A4", 3, 4, 2.5f, 2.83465f, 0.098425f, 0.0f, 0.177165f, 0.285433f, 300.0f, 0, 0, 0}, // 54
    {"Label", "Label - 12 Per A4 Sheet", "A4", 3, 4, 2.75591f, 2.661417f, 0.0f, 0.0f, 0.522166f, 0.0f, 300.0f, 0, 0, 0}, // 55
    {"Label", "Label - 12 Envelope Labels Per A4 Sheet", "A4", 2, 6, 3.8189f, 1.665354f, 0.0f, 0.0f, 0.850394f, 0.314961f, 300.0f, 0, 0, 0}, // 56
    {"Label", "Label - 33 Per A4 Sheet", "A4", 3, 11, 2.52f, 0.957f, 0.098f, 0.0f, 0.551f, 0.236f, 300.0f, 0, 0, 0}, // 57
    {"Label", "Label - 64 Per A4 Sheet", "A4", 4, 16, 1.909449f, 0.665354f, 0.0f, 0.0f, 0.522166f, 0.316102f, 300.0f, 0, 0, 0}, // 58
    {"Label", "Label - 40 Per A4 Sheet", "A4", 4, 10, 1.8f, 1.0f, 0.104724f, 0.0f, 0.846457f, 0.38189f, 300.0f, 0, 0, 0}, // 59
    {"Label", "Label - 80 Per A4 Sheet", "A4", 5, 16, 1.401575f, 0.665354f, 0.098425f, 0.0f, 0.522166f, 0.434212f, 300.0f, 0, 0, 0}, // 60
    {"Label", "Label - 189 Per A4 Sheet", "A4", 7, 27, 1.0f, 0.393701f, 0.098425f, 0.0f, 0.531496f, 0.338583f, 300.0f, 0, 0, 0}, // 61
    {"Label", "Label - 7 Per A4 Sheet", "A4", 1, 7, 7.55906f, 1.49606f, 0.0f, 0.0f, 0.610236f, 0.354331f, 300.0f, 0, 0, 0}, // 62
    {"Label", "Label - 4 Per A4 Sheet Binder", "A4", 1, 4, 7.55906f, 2.40157f, 0.0f, 0.0f, 1.043307f, 0.354331f, 300.0f, 0, 0, 0}, // 63
    {"Label", "Label - 8 Per Letter Sheet", "na-letter", 2, 4, 3.375f, 2.3125f, 0.375f, 0.1875f, 0.594f, 0.688f, 300.0f, 0, 0, 0}, // 64
    {"Label", "Label - 24 Round Labels Per Letter Sheet", "na-letter", 4, 6, 1.625984f, 1.625984f, 0.374016f, 0.03937f, 0.5f, 0.437008f, 300.0f, 0, 1, 0}, // 65
    {"Label", "Label - 12 Large Round Labels Per Letter Sheet", "na-letter", 3, 4, 2.5f, 2.5f, 0.157f, 0.0f, 0.5f, 0.343f, 300.0f, 0, 1, 0}, // 66
    {"Label", "Label - 12 Round Labels Per Letter Sheet", "na-letter", 3, 4, 2.0f, 2.0f, 0.6f, 0.6f, 0.6f, 0.65f, 300.0f, 0, 1, 0}, // 67
    {"Label", "Label - 9 Round Labels Per Letter Sheet", "na-letter", 3, 3, 2.5f, 2.5f, 0.194444f, 1.11f, 0.625f, 0.3125f, 300.0f, 0, 1, 0}, // 68
    {"Label", "Label - 12 Round Labels Per A4 Sheet", "A4", 3, 4, 2.5f, 2.5f, 0.177165f, 0.177165f, 0.57874f, 0.204724f, 300.0f, 0, 1, 0}, // 69
    {"Label", "Label - 24 Round Labels Per A4 Sheet", "A4", 4, 6, 1.5748f, 1.5748f, 0.238845f, 0.238845f, 0.536547f, 0.627133f, 300.0f, 0, 1, 0}, // 70
    {"Label", "Label - 84 Labels Per A4 Sheet", "A4", 4, 21, 1.81102f, 0.437008f, 0.188976f, 0.062992f, 0.65748f, 0.220472f, 300.0f, 0, 0, 0}, // 71
    {"Label", "Label - 18 Labels Per A4 Sheet", "A4", 3, 6, 2.44094f, 1.65354f, 0.23622f, 0.23622f, 0.314961f, 0.23622f, 300.0f, 0, 0, 0}, // 72
    {"Cards", "Card - Letter Sheet Horizontal Half Fold (8.5\" x 5.5\")", "na-letter", 1, 2, 8.5f, 5.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 73
    {"Cards", "Card - Letter Sheet Vertical Half Fold (5.5\" x 8.5\")", "na-letter", 2, 1, 5.5f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 74
    {"Cards", "Card - Letter Sheet Horizontal Quarter Fold (5.5\" x 4.25\")", "na-letter", 2, 2, 5.5f, 4.25f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 75
    {"Cards", "Card - Letter Sheet Vertical Quarter Fold (4.25\" x 5.5\")", "na-letter", 2, 2, 4.25f, 5.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 76
    {"Cards", "Card - A4 Sheet Horizontal Half Fold (8.3\" x 5.85\")", "A4", 1, 2, 8.3f, 5.85f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 77
    {"Cards", "Card - A4 Sheet Vertical Half Fold (5.85\" x 8.3\")", "A4", 2, 1, 5.85f, 8.3f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 78
    {"Cards", "Card - A4 Sheet Horizontal Quarter Fold (5.85\" x 4.15\")", "A4", 2, 2, 5.85f, 4.15f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 79
    {"Cards", "Card - A4 Sheet Vertical Quarter Fold (4.15\" x 5.85\")", "A4", 2, 2, 4.15f, 5.85f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 80
    {"Cards", "Card - A5 Sheet Horizontal Half Fold (8.3\" x 2.9\")", "A5", 1, 2, 8.3f, 2.9f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 81
    {"Cards", "Card - A5 Sheet Vertical Half Fold (4.15\" x 5.8\")", "A5", 2, 1, 4.15f, 5.8f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 82
    {"Cards", "Card - A5 Sheet Horizontal Quarter Fold (4.15\" x 2.9\")", "A5", 2, 2, 4.15f, 2.9f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 83
    {"Cards", "Card - A5 Sheet Vertical Quarter Fold (2.9\" x 4.15\")", "A5", 2, 2, 2.9f, 4.15f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 84
    {"Flyer", "US Letter - Landscape", "na-letter", 1, 1, 11.0f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 85
    {"Flyer", "US Letter - Portrait", "na-letter", 1, 1, 8.5f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 86
    {"Flyer", "US Legal - Landscape", "na-legal", 1, 1, 14.0f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 87
    {"Flyer", "US Legal - Portrait", "na-legal", 1, 1, 8.5f, 14.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 88
    {"Flyer", "Tabloid - Landscape", "Tabloid", 1, 1, 17.0f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 89
    {"Flyer", "Tabloid - Portrait", "Tabloid", 1, 1, 11.0f, 17.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 90
    {"Flyer", "Tabloid Oversize - Landscape", "Tabloid Oversize", 1, 1, 18.0f, 12.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 91
    {"Flyer", "Tabloid Oversize - Portrait", "Tabloid Oversize", 1, 1, 12.0f, 18.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 92
    {"Flyer", "A3 - Landscape", "A3", 1, 1, 16.5f, 11.7f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 93
    {"Flyer", "A3 - Portrait", "A3", 1, 1, 11.7f, 16.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 94
    {"Flyer", "A4 - Landscape", "A4", 1, 1, 11.7f, 8.3f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 95
    {"Flyer", "A4 - Portrait", "A4", 1, 1, 8.3f, 11.7f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 96
    {"Flyer", "A5 - Landscape", "A5", 1, 1, 8.3f, 5.8f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 97
    {"Flyer", "A5 - Portrait", "A5", 1, 1, 5.8f, 8.3f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 98
    {"Flyer", "B5 - Landscape", "B5", 1, 1, 9.8f, 6.9f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 99
    {"Flyer", "B5 - Portrait", "B5", 1, 1, 6.9f, 9.8f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 100
    {"Flyer", "US Letter - Landscape HD", "na-letter", 1, 1, 11.0f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 101
    {"Flyer", "US Letter - Portrait HD", "na-letter", 1, 1, 8.5f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 102
    {"Flyer", "US Legal - Landscape HD", "na-legal", 1, 1, 14.0f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 103
    {"Flyer", "US Legal - Portrait HD", "na-legal", 1, 1, 8.5f, 14.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 104
    {"Flyer", "A4 - Landscape HD", "A4", 1, 1, 11.7f, 8.3f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 105
    {"Flyer", "A4 - Portrait HD", "A4", 1, 1, 8.3f, 11.7f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 106
    {"Flyer", "3.5\" x 4.3\" HD", "na-letter", 1, 1, 3.5f, 4.3f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 107
    {"Flyer", "4.3\" x 3.5\" HD", "na-letter", 1, 1, 4.3f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 108
    {"Flyer", "4.25\" x 5.5\" HD", "na-letter", 1, 1, 4.25f, 5.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 109
    {"Flyer", "5.5\" x 4.25\" HD", "na-letter", 1, 1, 5.5f, 4.25f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 110
    {"Flyer", "4.15\" x 5.85\" HD", "A4", 1, 1, 4.15f, 5.85f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 111
    {"Flyer", "5.85\" x 4.15\" HD", "A4", 1, 1, 5.85f, 4.15f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 112
    {"Flyer", "5.5\" x 8.5\" HD", "na-letter", 1, 1, 5.5f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 113
    {"Flyer", "8.5\" x 5.5\" HD", "na-letter", 1, 1, 8.5f, 5.5f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 114
    {"Flyer", "4.75\" x 4.75\" HD", "na-letter", 1, 1, 4.75f, 4.75f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 115
    {"Flyer", "5\" x 7\" HD", "na-letter", 1, 1, 5.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 116
    {"Flyer", "7\" x 5\" HD", "na-letter", 1, 1, 7.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 117
    {"Flyer", "6\" x 11\" HD", "na-letter", 1, 1, 6.0f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 118
    {"Flyer", "11\" x 6\" HD", "na-letter", 1, 1, 11.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 119
    {"Flyer", "6\" x 6\" HD", "na-letter", 1, 1, 6.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 120
    {"Flyer", "7\" x 7\" HD", "na-letter", 1, 1, 7.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 121
    {"Flyer", "8\" x 8\" HD", "na-letter", 1, 1, 8.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 122
    {"Flyer", "12\" x 12\" HD", "na-letter", 1, 1, 12.0f, 12.0f, 0.0f, 0.0f, 0.0f, 0.0f, 150.0f, 0, 0, 0}, // 123
    {"Flyer", "US Letter - Landscape - 72 DPI", "na-letter", 1, 1, 11.0f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 124
    {"Flyer", "US Letter - Portrait - 72 DPI", "na-letter", 1, 1, 8.5f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 125
    {"Flyer", "US Legal - Portrait - 72 DPI", "na-legal", 1, 1, 8.5f, 14.0f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 126
    {"Flyer", "US Legal - Landscape - 72 DPI", "na-legal", 1, 1, 14.0f, 8.5f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 127
    {"Flyer", "A4 - Landscape - 72 DPI", "A4", 1, 1, 11.7f, 8.3f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 128
    {"Flyer", "A4 - Portrait - 72 DPI", "A4", 1, 1, 8.3f, 11.7f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 129
    {"Envelope", "Envelope #10 4.125\" x 9.5\"", "na-number-10-envelope", 1, 1, 9.5f, 4.125f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 130
    {"Envelope", "Envelope DL 4.4\" x 8.8\"", "iso-designated-long-envelope", 1, 1, 8.8f, 4.4f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 131
    {"Envelope", "Monarch 3.875\" x 7.5\"", "monarch-envelope", 1, 1, 7.5f, 3.875f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 132
    {"Envelope", "Envelope #9 3.875\" x 8.875\"", "na-number-9-envelope", 1, 1, 8.875f, 3.875f, 0.0f, 0.0f, 0.0f, 0.0f, 72.0f, 0, 0, 0}, // 133
    {"Label", "Label - 18 Oval Labels Per Letter Sheet", "na-letter", 3, 6, 2.5f, 1.5f, 0.147059f, 0.147059f, 0.612745f, 0.367647f, 300.0f, 0, 0, 1}, // 134
    {"Label", "Label - 8 Oval Labels Per Letter Sheet", "na-letter", 2, 4, 3.3333f, 2.0f, 0.3333f, 0.3333f, 1.0f, 0.75f, 300.0f, 0, 0, 1}, // 135
    {"Label", "Label - 12 Edgeless Labels Per A4 Sheet", "A4", 2, 6, 4.13386f, 1.92913f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 136
    {"Label", "Label - 8 Edgeless Labels Per A4 Sheet", "A4", 2, 4, 4.13386f, 2.91339f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 0, 0, 0}, // 137
    {"Label", "Label - 10 Labels Per A4 Sheet", "A4", 2, 5, 3.8189f, 1.9685f, 0.0f, 0.314961f, 0.295276f, 0.334646f, 300.0f, 0, 0, 0}, // 138
    {"Label", "Label - 40 Square Labels Per A4 Sheet", "A4", 5, 8, 1.29921f, 1.29921f, 0.255906f, 0.07874f, 0.374016f, 0.374016f, 300.0f, 0, 0, 0}, // 139
    {"Label", "Label - 6 Round Labels Per A4 Sheet", "A4", 2, 3, 3.54331f, 3.54331f, 0.11811f, 0.11811f, 0.393701f, 0.531496f, 300.0f, 0, 1, 0}, // 140
    {"Label", "Label - 8 Round Labels Per A4 Sheet", "A4", 2, 4, 2.75591f, 2.75591f, 0.07874f, 0.07874f, 0.216535f, 1.37795f, 300.0f, 0, 1, 0}, // 141
    {"Label", "Label - 15 Round Labels Per A4 Sheet", "A4", 3, 5, 1.9685f, 1.9685f, 0.11811f, 0.11811f, 0.669291f, 1.043307f, 300.0f, 0, 1, 0}, // 142
    {"Label", "Label - 96 Round Labels Per A4 Sheet", "A4", 8, 12, 0.748031f, 0.748031f, 0.23622f, 0.19685f, 0.23622f, 0.295276f, 300.0f, 0, 1, 0}, // 143
    {"Label", "Label - 32 Oval Labels Per A4 Sheet", "A4", 4, 8, 1.53543f, 1.14173f, 0.19685f, 0.19685f, 0.590551f, 0.787402f, 300.0f, 0, 0, 1}, // 144
    {"Label", "Label - 28 Oval Labels Per A4 Sheet", "A4", 4, 7, 1.85039f, 1.49606f, 0.07874f, 0.07874f, 0.354331f, 0.334646f, 300.0f, 0, 0, 1}, // 145
};

// Stops the build when an entry is added or removed without changing kStockCount. It compares the
// count only: entries in the wrong order, or a number in the wrong column, still pass.
static_assert(std::size(kStocks) == PrintStockCatalogue::kStockCount,
              "the stock table and the catalogue size disagree");

} // namespace

// Returns a changeable reference, so the caller that fills the catalogue and the callers that read
// it work on the same list. The list is created empty on the first call and lives until the
// program ends.
LabelHelperList &PrintStockCatalogue::shared()
{
    // Filled on the main thread as the edition is set up, read afterwards;
    // windows take copies of the rows they fill in (LabelTemplateChoice).
    static LabelHelperList catalogue;
    // A copy of this list copies pointers, not rows: both lists then lead to the same LabelHelper
    // objects, and a change made through one shows in the other. To alter a row privately, copy
    // the LabelHelper itself.
    return catalogue;
}

// Both factors are expected to be zero or more and their product must fit an int, as converting a
// larger float is undefined. The table stays far below that: its largest result is 3414, from the
// 11.38189 inch height of position 34 at 300.
int PrintStockCatalogue::canvasPixels(float inches, float pixelFactor)
{
    // Keep the product in a float, because its rounding decides some results. 11.7f is slightly
    // less than 11.7, so the exact product with 150 is about 1754.99997; rounded to float it is
    // 1755, while a double would keep the fraction and be cut to 1754. The A3 and A4 flyers have
    // this length.
    const float pixels = inches * pixelFactor;
    // The fraction is dropped, not rounded: the A4 flyer at 72 pixels per inch (position 128)
    // comes to 842.4 by 597.6 and gets 842 by 597. Rounding would give 598 and change the canvas
    // size of existing stocks.
    return static_cast<int>(pixels);
}

// Allocates new LabelHelper objects on each call, so rows from one call can be changed without
// touching those of another. It leaves shared() as it is; the caller decides where the result
// goes.
LabelHelperList PrintStockCatalogue::buildRows()
{
    LabelHelperList rows;
    // Makes room for the whole table at once so that the appends don't have to grow the list. The
    // static_assert above keeps this number equal to the number of entries.
    rows.reserve(kStockCount);
    // Goes through the table in its written order without sorting or skipping, so the entry marked
    // 1 lands at index 0 and the one marked 145 at index 144.
    for (const StockData &s : kStocks) {
        // Each pass needs its own object: the list holds pointers, and one object reused for the
        // loop would make all the rows show the last stock. Members not assigned below keep the
        // values LabelHelper starts with.
        auto row = std::make_shared<LabelHelper>();
        // Rows and columns are assigned by name, in the opposite order to the table: position 44
        // gets 2 rows and 10 columns.
        row->printNumOfRowsPerSheet = s.rows;
        row->printNumOfColumnsPerSheet = s.columns;
        // The inches are kept beside the canvas pixels because the truncated pixels can't give
        // them back: 487 pixels at 300 per inch is about 1.6233 inches, not 1.625984.
        row->printSingleLabelWidthInch = s.width;
        row->printSingleLabelHeightInch = s.height;
        row->printLabelColumnSpacingInch = s.columnGap;
        row->printLabelRowSpacingInch = s.rowGap;
        row->printSheetTopMarginInch = s.topMargin;
        // The bottom margin takes the top value. A stock with unequal margins can't be described
        // this way and would need further fields in StockData.
        row->printSheetBottomMarginInch = s.topMargin;
        row->printSheetLeftMarginInch = s.leftMargin;
        // The right margin repeats the left one. Position 5 adds up to 0.75 + 2 x 3.5 + 0.75 = 8.5
        // inches across.
        row->printSheetRightMarginInch = s.leftMargin;
        // fromLatin1() reads each byte as one character, which suits the plain ASCII text of the
        // table. A character outside ASCII, saved as UTF-8, would turn into two or more wrong ones
        // here and in the next two lines.
        row->printObjectType = QString::fromLatin1(s.type);
        row->printDescription = QString::fromLatin1(s.description);
        // Passed on exactly as spelled in the table, where the forms are mixed (na-letter, A4,
        // Tabloid Oversize), so a comparison has to use the same spelling.
        row->paperSize = QString::fromLatin1(s.paper);
        // Must be the factor that the two canvasPixels() calls below use; otherwise the row's
        // canvas size no longer matches its inches.
        row->canvasPixelFactor = s.pixelFactor;
        // Handed on as a number only. The label size above and the canvas size below aren't
        // swapped for 90.
        row->rotateDegree = s.rotateDegree;
        row->roundFlag = s.round;
        row->ovalFlag = s.oval;
        // Computed from the label as it lies on the sheet, with no bleed added: position 7 gets
        // 3.5 x 300 = 1050 by 2.0 x 300 = 600, the same as the unrotated position 5.
        row->canvasWidth = canvasPixels(s.width, s.pixelFactor);
        // Width and height are cut separately, so the canvas can differ slightly in shape from the
        // label: position 11 comes to 1003.938 by 637.794 and gets 1003 by 637.
        row->canvasHeight = canvasPixels(s.height, s.pixelFactor);
        // Hands the pointer over to the list and leaves `row` empty, so any further field must be
        // set before this line.
        rows.append(std::move(row));
    }
    // The list holds the only references to the new rows; if the caller drops the result, they are
    // freed with it.
    return rows;
}
