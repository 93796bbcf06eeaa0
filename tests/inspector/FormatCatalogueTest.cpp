// The Format tab's catalogue and its pick/order/stack rule, without widgets.
#include "edition/EditionTables.h"
#include "inspector/FormatCatalogue.h"
#include "model/SKTCircle.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTRectangle.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

#include <gtest/gtest.h>

using namespace FormatCatalogue;

namespace {

// Keeps the order of the shown sections, so comparing the result with a list checks the stacking
// order as well as the choice.
QStringList titles(const Layout &l)
{
    QStringList out;
    for (const ShownSection &s : l.shown)
        out << s.title;
    return out;
}

// Builds a table with a single cell. Its grid type and the cell's selected flag are the two inputs
// that the kind cases below vary.
std::shared_ptr<SKTTable> table(const QString &gridType, bool cellSelected)
{
    auto t = std::make_shared<SKTTable>();
    t->setGridType(gridType);
    auto cell = std::make_shared<myTextView>();
    cell->setSelected(cellSelected);
    t->setCellHelperArray({cell});
    return t;
}

// These 22 titles stand in catalogue order and serve two cases, one text box and two, because a
// second object of the same kind must add no section and repeat none.
const QStringList kTextBoxInZib = {
    "Position and Size", "Font Style and Font Size", "Text Alignment", "Color - Text", "Color - Shape",
    "Color - Hover Text", "Color - Hover Shape", "Color - Border", "Border Type", "Border Thickness",
    "Position Lock", "Line Spacing", "Corner Radius", "Opacity", "Shadow", "Shadow Blur",
    "Shadow Horizontal Distance", "Shadow Vertical Distance", "Hyperlink", "Link Launch Window", "Scroll Lock",
    "Rotation"};

} // namespace

TEST(FormatCatalogue, FortyEightSectionsInOrderWithTheirCodeNames)
{
    const auto all = sections();
    // Fatal on a wrong count, since the fixed indexes below would otherwise read past the end.
    ASSERT_EQ(all.size(), 48u);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].number, int(i) + 1);
    // Indexes run one behind section numbers: all[34] is section 35. EXPECT_STREQ compares the
    // characters, where EXPECT_EQ on C strings would compare addresses.
    EXPECT_STREQ(all[34].title, "Color - Background");
    EXPECT_STREQ(all[34].codeName, "canvasColorButton");
    EXPECT_STREQ(all[31].codeName, "ImageMask");
    EXPECT_EQ(sectionWithCodeName(QStringLiteral("selectedBorderColorButton"))->number, 15);
}

// For sections and navbars a selected cell turns the kind into its cell form, so "section" gives
// SectionCell or Section. A dropdown menu keeps its own kind even with its cell selected. Grid
// types without a kind of their own, such as "sectionTemplate" or an empty one, fall back to
// TableCell or Table. Rectangles and circles have an empty kind.
TEST(FormatCatalogue, KindsOfGraphics)
{
    const struct
    {
        SKTGraphicPtr graphic;
        const char *kind;
    } cases[] = {
        {std::make_shared<SKTText>(), "Text"},
        {std::make_shared<SKTImage>(), "Image"},
        {std::make_shared<SKTLine>(), "Line"},
        {table(QStringLiteral("section"), true), "SectionCell"},
        {table(QStringLiteral("section"), false), "Section"},
        {table(QStringLiteral("navbar_fixed"), true), "NavbarCell"},
        {table(QStringLiteral("navbar_centered"), false), "Navbar"},
        {table(QStringLiteral("dropdownmenu"), true), "Dropdown Menu"},
        {table(QStringLiteral("text_carousel"), false), "Text Carousel"},
        {table(QStringLiteral("photo_hover_caption"), false), "Photo Hover Caption"},
        {table(QStringLiteral("collapsible_text_panel"), false), "Collapsible Text Panel"},
        {table(QStringLiteral("collapsible_image_panel"), false), "Collapsible Image Panel"},
        {table(QStringLiteral("sectionTemplate"), true), "TableCell"},
        {table(QString(), false), "Table"},
        {std::make_shared<SKTSlideshow>(), "Slideshow"},
        {std::make_shared<SKTGalleryGrid>(), "Gallery"},
        {std::make_shared<SKTRectangle>(), ""},
        {std::make_shared<SKTCircle>(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kindOf(*c.graphic), QString::fromLatin1(c.kind)) << c.kind;
    // An empty selection is not an empty list of kinds: it stands for the page itself.
    EXPECT_EQ(selectionKinds({}), QStringList{QStringLiteral("Canvas")});
}

// Each case gives the kinds of a selection and an edition, and expects the exact titles in order.
// A mixed selection shows the sections of its kinds together, each once and in catalogue order:
// text with an image has one Opacity and also gains Image Tooltip. The order of the kinds still
// matters, because the three border sections show with the image first and are hidden with the
// text first.
TEST(FormatCatalogue, SectionsShownForSelectionsAndEditions)
{
    const Edition zib{QStringLiteral("Zib"), false, EditionTables::editionForName(QStringLiteral("HTML Zib Pro"))};
    const Edition pelorin{QStringLiteral("Pelorin"), true, EditionTables::editionForName(QStringLiteral("Brask"))};
    const Edition mail{QStringLiteral("Mail"), true,
                       EditionTables::editionForName(QStringLiteral("Ossel RED Email Designer"))};
    const struct
    {
        const char *name;
        QStringList kinds;
        Edition edition;
        QStringList titles;
        // Where given, the height is the header, the sections and 40 below them. The scripted
        // rectangle shows no section, so 20 + 0 + 40 makes 60; the section cell has 400 of
        // sections, so 20 + 400 + 40 makes 460.
        int documentHeight; // 0: not checked
    } cases[] = {
        {"nothing selected", {}, zib, {"Color - Background"}, 220},
        {"one text box", {"Text"}, zib, kTextBoxInZib, 2260},
        {"image, responsive",
         {"Image"},
         pelorin,
         {"Alignment", "Opacity", "Hyperlink", "Link Launch Window", "Image Tooltip"},
         0},
        {"text in front of image: border hidden",
         {"Text", "Image"},
         pelorin,
         {"Font Style and Font Size", "H Tags", "Text Line Breaks", "Text Alignment", "Text Vertical Alignment",
          "Color - Text", "Color - Shape", "Color - Hover Text", "Color - Hover Shape", "Padding", "Margin",
          "Max Width", "Alignment", "Line Spacing", "Corner Radius", "Opacity", "Background Opacity", "Hyperlink",
          "Link Launch Window", "Image Tooltip"},
         0},
        {"image in front of text: border shown",
         {"Image", "Text"},
         pelorin,
         {"Font Style and Font Size", "H Tags", "Text Line Breaks", "Text Alignment", "Text Vertical Alignment",
          "Color - Text", "Color - Shape", "Color - Hover Text", "Color - Hover Shape", "Color - Border",
          "Border Type", "Border Thickness", "Padding", "Margin", "Max Width", "Alignment", "Line Spacing",
          "Corner Radius", "Opacity", "Background Opacity", "Hyperlink", "Link Launch Window", "Image Tooltip"},
         0},
        {"line", {"Line"}, zib, {"Color - Line", "Line Thickness", "Line Pattern", "Position Lock", "Opacity"}, 0},
        {"section",
         {"Section"},
         pelorin,
         {"Color - Shape", "Padding", "Margin", "Section ID", "Initial Launch State", "Section Column Padding",
          "Parallax Scrolling Effect"},
         0},
        {"section cell", {"SectionCell"}, pelorin, {"Responsive Grid Settings", "Rearrange Column Order"}, 20 + 400 + 40},
        {"section in mail", {"Section"}, mail, {"Color - Shape", "Padding"}, 0},
        {"scripted rectangle", {""}, zib, {}, 60},
        {"family tree text box",
         {"Text"},
         {QStringLiteral("familyTree"), false, EditionTables::kDefaultEdition},
         {"Font Style and Font Size", "Text Alignment", "Color - Text", "Color - Shape"},
         0},
        {"no type code", {"Text"}, {}, {"Font Style and Font Size", "Text Alignment", "Color - Text", "Color - Shape"}, 0},
        {"two text boxes", {"Text", "Text"}, zib, kTextBoxInZib, 2260},
    };
    for (const auto &c : cases) {
        const Layout l = layout(c.kinds, c.edition);
        EXPECT_EQ(titles(l), c.titles) << c.name;
        if (c.documentHeight) {
            EXPECT_EQ(l.documentHeight, c.documentHeight) << c.name;
        }
        // Stacked under the header, one after the other.
        int y = l.headerHeight;
        // Each section has to start exactly where the one before it ends, without gap or overlap.
        // With nothing selected the header is 40 high, so the single section must start at 40.
        for (const ShownSection &s : l.shown) {
            EXPECT_EQ(s.y, y) << c.name << " " << s.title.toStdString();
            y += s.height;
        }
    }
}

TEST(FormatCatalogue, HeaderTexts)
{
    const Edition zib{QStringLiteral("Zib"), false, EditionTables::kDefaultEdition};
    Layout l = layout({}, zib);
    EXPECT_EQ(l.header, QStringLiteral("Nothing selected.\nSelect an object to format."));
    // Two lines of text make the header 40 high; the one-line count below needs 20. The first
    // section starts right under it and so moves with it.
    EXPECT_EQ(l.headerHeight, 40);
    // Fatal, because first() below needs a section to be there.
    ASSERT_EQ(l.shown.size(), 1);
    EXPECT_EQ(l.shown.first().y, 40);
    l = layout({QStringLiteral("Text")}, zib);
    EXPECT_EQ(l.header, QStringLiteral("1 object selected"));
    EXPECT_EQ(l.headerHeight, 20);
    EXPECT_EQ(layout({QStringLiteral("Text"), QStringLiteral("Image")}, zib).header, QStringLiteral("2 objects selected"));
    // The line wording of the border colour section goes with the line.
    l = layout({QStringLiteral("Line")}, zib);
    EXPECT_EQ(l.shown.first().description, QStringLiteral("Controls color of selected line."));
    // Asked after the line's layout, so this also shows that the line's title and description do
    // not stay behind for a later text box, which gets "Color - Border" again.
    EXPECT_EQ(titles(layout({QStringLiteral("Text")}, zib)).count(QStringLiteral("Color - Border")), 1);
}
