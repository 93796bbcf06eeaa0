/*
 * Turns a selection into the list of formatting sections to show, with the position and height of
 * each. A graphic is first reduced to a kind word; layout() then marks the table rows that list
 * one of the words, drops the rows not offered to the edition's type code, and stacks the rest in
 * table order. Words and codes are matched as plain strings, so a spelling must agree between the
 * table, kindOf() and layout(). The table is built once and never changed, and results point into
 * it.
 */
#include "inspector/FormatCatalogue.h"

#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <QHash>
#include <vector>

namespace FormatCatalogue {

namespace {

QStringList latin1List(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out << QString::fromLatin1(w);
    return out;
}
// The kind words of the graphics a section formats (kindOf()).
QStringList objectKinds(std::initializer_list<const char *> list)
{
    return latin1List(list);
}
// The edition type codes a section is offered to (editionTypeCode). Which
// sections an edition offers is a fact of the sections, so the type codes
// are listed here and not as flags of the edition table.
QStringList typeCodes(std::initializer_list<const char *> list)
{
    return latin1List(list);
}
// The editions that place objects freely on a fixed canvas (fixed web
// pages, charts, labels, cards, flyers, markup, manuals, mail designs),
// less the mail template and form editions, which sections name one by one.
QStringList freePlacementCodes()
{
    // A code added here reaches each row that uses this list, directly or through
    // freePlacementCodesWithout(). Mail is not in it, so rows that want it add it by name, as
    // Border Type does.
    return typeCodes({"Zib", "Chart", "Label", "Flyer", "Markup", "PirrowMarkup", "Manual", "Sarnel", "GreetingCard",
                      "NordelPennoc", "Quindar"});
}
QStringList freePlacementCodesWithout(const char *code)
{
    // Works on a fresh list. Removing "Chart" leaves ten of the eleven codes; a code that is not
    // there leaves the list whole without any error.
    QStringList f = freePlacementCodes();
    f.removeAll(QString::fromLatin1(code));
    return f;
}
// The responsive web page editions.
QStringList responsiveCodes()
{
    // These codes decide which editions are offered a section. Edition::responsiveMode, which
    // layout() also reads, is a separate flag and is not derived from them.
    return typeCodes({"Pelorin", "BraskForms", "BraskExpress"});
}
// The editions whose pages are published as web pages: links, hovers and
// tooltips.
QStringList webPageCodes()
{
    return typeCodes({"Zib", "Pelorin", "Forms", "BraskForms", "BraskExpress"});
}
// Every edition, type code or none.
QStringList everyEdition()
{
    // "All" is a marker that layout() looks for by this exact spelling. It also serves an edition
    // with an empty type code, which the other lists cannot match.
    return {QStringLiteral("All")};
}

// Shared by many rows, so it does not identify a section: sectionWithCodeName() answers the last
// row that has it, which is Rotation.
const char *const kBox = "zib_textbox";

// Each row fills the fields of FormatSection in their declared order. The place of a row in this
// list, not its number, decides where the section is stacked and which slot of Layout::used
// belongs to it. layout() compares some of these texts, so renaming "Margin", "Border Type",
// "Border Thickness", "Color - Border" or selectedBorderColorButton here changes its rules.
std::vector<FormatSection> makeSections()
{
    // Used by the three shadow detail rows. The main Shadow row names the same kinds itself, so a
    // new kind has to be added in both places for the four rows to appear together.
    const QStringList shadowKinds = objectKinds({"Text", "Table", "Image"});
    const char *shadowText = "Controls shadow applied to objects.";
    return {
        {1, "Position and Size", "width_x_height", kBox, 100,
         objectKinds({"Text", "Image", "Table", "Section", "Slideshow", "Gallery"}), freePlacementCodes(),
         "Object origin axis and dimensions, measured in pixels."},
        {2, "Number of Rows", "table_simple", kBox, 100, objectKinds({"Table", "Dropdown Menu"}),
         typeCodes({"Pelorin", "Mail", "BraskExpress"}), "Number of rows"},
        {3, "Number of Columns", "table_simple", kBox, 100,
         objectKinds({"Table", "Navbar", "Dropdown Menu", "Text Carousel"}),
         typeCodes({"Pelorin", "Mail", "BraskExpress"}), "Number of columns"},
        {4, "Table Code Generation", "table_simple", kBox, 100, objectKinds({"Table"}), typeCodes({"Pelorin"}),
         "Controls code generation style for table grids."},
        {5, "Navigation Menu Settings", "menu_bars", kBox, 190, objectKinds({"Navbar", "Dropdown Menu"}),
         typeCodes({"Pelorin", "BraskExpress"}), "Controls behavior for navigation bar."},
        {6, "Font Style and Font Size", "font_style", kBox, 100,
         objectKinds({"Text", "Table", "TableCell", "Navbar", "Dropdown Menu", "Text Carousel", "Photo Hover Caption",
                      "Collapsible Text Panel", "Collapsible Image Panel", "NavbarCell"}),
         everyEdition(), "Selected text box font style and font size."},
        {7, "H Tags", "font_style", kBox, 100, objectKinds({"Text"}), responsiveCodes(),
         "Headline tags helps search engine identify relevant titles and subtitles"},
        {8, "Text Line Breaks", "font_style", kBox, 100, objectKinds({"Text"}), responsiveCodes(),
         "Optionally adds <br> for line breaks.  Please set to Ignore for HTML code segments"},
        {9, "Text Alignment", "alignment_left", kBox, 100,
         objectKinds({"Text", "Table", "TableCell", "Navbar", "Dropdown Menu", "Text Carousel", "Photo Hover Caption",
                      "Collapsible Text Panel", "Collapsible Image Panel"}),
         everyEdition(), "Selected text box paragraph alignment"},
        {10, "Text Vertical Alignment", "alignment_left", kBox, 100,
         objectKinds({"Text", "Table", "TableCell", "Photo Hover Caption"}),
         responsiveCodes()
             + typeCodes({"Mail", "Sarnel", "Manual", "Flyer", "NordelPennoc", "Markup", "Quindar", "GreetingCard",
                          "Label", "Chart", "Ruvanta2", "RuvantaVetEdition2", "Scolan2"}),
         "Selected text box paragraph alignment"},
        {11, "Color - Text", "color_paint", "selectedTextColorButton", 100,
         objectKinds({"Text", "Table", "TableCell", "Navbar", "Dropdown Menu", "Text Carousel",
                      "Collapsible Text Panel", "Collapsible Image Panel", "Photo Hover Caption"}),
         everyEdition(), "Controls text color"},
        {12, "Color - Shape", "color_paint", "selectedShapeColorButton", 100,
         objectKinds({"Text", "Table", "Section", "TableCell", "Navbar", "Dropdown Menu", "Text Carousel",
                      "Photo Hover Caption", "Collapsible Image Panel", "Collapsible Text Panel"}),
         everyEdition(), "Controls background color of selected object"},
        {13, "Color - Hover Text", "color_paint", "selectedHoverTextColorButton", 100,
         objectKinds({"Text", "Table", "TableCell", "Navbar", "Dropdown Menu", "Collapsible Text Panel",
                      "Collapsible Image Panel", "Text Carousel"}),
         webPageCodes(),
         "Control text hover color, text changes to this color when mouse hovers over it on the published page"},
        {14, "Color - Hover Shape", "color_paint", "selectedHoverColorButton", 100,
         objectKinds({"Text", "Table", "TableCell", "Navbar", "Dropdown Menu", "Collapsible Image Panel",
                      "Collapsible Text Panel", "Text Carousel"}),
         webPageCodes(),
         "Controls shape or text box hover color, color changes when mouse hovers over it on the published page"},
        {15, "Color - Border", "color_paint", "selectedBorderColorButton", 100,
         objectKinds({"Text", "Table", "Image", "Line"}),
         freePlacementCodes() + typeCodes({"Mail", "Pelorin", "BraskForms"}),
         "Controls border color of selected object.  Applies to text boxes, shapes, images and table cells."},
        {16, "Border Type", "border_icon", kBox, 100, objectKinds({"Text", "Image", "Table"}),
         freePlacementCodes() + typeCodes({"Mail", "Pelorin", "BraskForms", "BraskExpress"}),
         "Controls selected object border type."},
        {17, "Border Thickness", "border_icon", kBox, 100, objectKinds({"Text", "Table", "Image"}),
         freePlacementCodes() + typeCodes({"Mail", "Pelorin", "BraskExpress"}),
         "Controls selected object border thickness."},
        {18, "Line Thickness", "border_icon", kBox, 100, objectKinds({"Line"}), everyEdition(),
         "Controls thickness of selected line object."},
        {19, "Line Pattern", "border_icon", kBox, 100, objectKinds({"Line"}), everyEdition(),
         "Controls pattern of selected line object."},
        {20, "Padding", "width_x_height", kBox, 160, objectKinds({"Section", "Text"}),
         responsiveCodes() + typeCodes({"Mail"}), "Padding space, measured in pixels or percent."},
        {21, "Margin", "width_x_height", kBox, 160,
         objectKinds(
             {"Section", "Text", "Table", "Collapsible Text Panel", "Collapsible Image Panel", "Photo Hover Caption"}),
         responsiveCodes() + typeCodes({"Mail"}), "Margin space, measured in pixels or percent."},
        {22, "Responsive Grid Settings", "rotate", kBox, 200, objectKinds({"SectionCell"}), responsiveCodes(),
         "Controls how columns respond to layout changes for different sized screens."},
        {23, "Rearrange Column Order", "rotate", kBox, 200, objectKinds({"SectionCell"}), responsiveCodes(),
         "Change column order on different size screens."},
        {24, "Animation Style", "rotate", kBox, 100, objectKinds({"Photo Hover Caption"}), responsiveCodes(),
         "Hover transition style"},
        {25, "Carousel Settings", "carousel", kBox, 400, objectKinds({"Slideshow", "Text Carousel"}),
         typeCodes({"Pelorin", "BraskExpress"}), "Controls behavior for slideshow."},
        {26, "Max Width", "width_x_height", kBox, 100, objectKinds({"Text", "Table"}), responsiveCodes(),
         "If set to greater than zero, prevents the width to become larger than the max width when browser is "
         "resized. "},
        {27, "Section ID", "rotate", kBox, 100, objectKinds({"Section"}), responsiveCodes(),
         "Unique ID, used to reference section in page anchors and JavaScripts"},
        {28, "Initial Launch State", "rotate", kBox, 100, objectKinds({"Section"}), responsiveCodes(),
         "Set to \"Hidden\" if section is to be manually shown through user click."},
        {29, "Section Column Padding", "rotate", kBox, 150, objectKinds({"Section"}), responsiveCodes(),
         "Padding around each column in the section, measured in pixels."},
        {30, "Parallax Scrolling Effect", "rotate", kBox, 150, objectKinds({"Section"}), responsiveCodes(),
         "Background image moves at a different speed than the foreground. Works best on desktop browsers, "
         "scrolling effect may not be supported on mobile browsers."},
        {31, "Alignment", "width_x_height", kBox, 100, objectKinds({"Text", "Image", "Table"}),
         responsiveCodes() + typeCodes({"Mail"}),
         "Selected object alignment within its confining grid column. If set, overrides margin settings."},
        {32, "Image Mask", "mask", "ImageMask", 100, objectKinds({"Image"}), freePlacementCodesWithout("Chart"),
         "Applies mask to selected photo, only areas within the mask shape will be visible."},
        {33, "Position Lock", "scroll_lock", kBox, 100,
         objectKinds({"Text", "Image", "Table", "Slideshow", "Gallery", "Line"}),
         typeCodes({"Zib", "Forms", "Flyer", "Markup", "Quindar", "Manual"}),
         "Pins down object position, so it's no longer movable.  Unlock to reposition when needed."},
        {34, "Line Spacing", "lineSpacing", kBox, 100, objectKinds({"Text", "Table"}),
         freePlacementCodes() + typeCodes({"Mail", "Pelorin", "BraskForms"}),
         "Controls spacing between lines of text in a paragraph."},
        {35, "Color - Background", "color_paint", "canvasColorButton", 100, objectKinds({"Canvas"}), everyEdition(),
         "Canvas background color"},
        {36, "Corner Radius", "corner_radius", kBox, 100, objectKinds({"Text", "Table"}),
         freePlacementCodes() + typeCodes({"Mail", "Pelorin", "BraskForms", "BraskExpress"}),
         "Controls the \"roundness\" of shapes and text boxes.  Set to value greater than zero for rounded corners."},
        {37, "Opacity", "opacity_icon", kBox, 100,
         objectKinds({"Text", "Image", "Table", "Line", "Photo Hover Caption"}),
         freePlacementCodes() + typeCodes({"Mail", "Pelorin", "BraskForms", "BraskExpress"}),
         "Controls level of object transparency.  Set to 1.0 for full solid color."},
        {38, "Background Opacity", "opacity_icon", kBox, 100, objectKinds({"Text", "Table"}),
         responsiveCodes() + typeCodes({"NordelPennoc", "Flyer", "Sarnel"}),
         "Controls background transparency, does not impact text opacity."},
        {39, "Reflection Level", "reflection", kBox, 100, objectKinds({"Image"}), freePlacementCodes(),
         "Image special effect.  Controls percentage of image reflected."},
        {40, "Shadow", "shadows", kBox, 100, objectKinds({"Text", "Image", "Table"}), freePlacementCodes(), shadowText},
        {41, "Shadow Blur", "shadows", kBox, 100, shadowKinds, freePlacementCodes(), shadowText},
        {42, "Shadow Horizontal Distance", "shadows", kBox, 100, shadowKinds, freePlacementCodes(), shadowText},
        {43, "Shadow Vertical Distance", "shadows", kBox, 100, shadowKinds, freePlacementCodes(), shadowText},
        {44, "Hyperlink", "link_icon", kBox, 100, objectKinds({"Text", "Image"}), webPageCodes(),
         "Adds a link to selected object.  Link is activated when the object is clicked or tapped upon in published "
         "page."},
        {45, "Link Launch Window", "link_icon", kBox, 100, objectKinds({"Text", "Image"}), webPageCodes(),
         "Choose \"self\" to launch in existing window, \"new\" to launch in new window.  If embedded, set to "
         "\"parent\" to launch in parent window."},
        {46, "Image Tooltip", "photo_icon", kBox, 100, objectKinds({"Image"}), webPageCodes(),
         "Short description that pops up when the image is hovered upon."},
        {47, "Scroll Lock", "scroll_lock", kBox, 100, objectKinds({"Text", "Image", "Table", "Slideshow", "Gallery"}),
         typeCodes({"Zib", "Forms"}),
         "Object position will be fixed to the screen, scrolling (both horizontal and vertical) will no longer affect "
         "object."},
        {48, "Rotation", "rotate", kBox, 100, objectKinds({"Text", "Image"}), freePlacementCodesWithout("Chart"),
         "Controls selected object rotation angle."},
    };
}

// The match is exact and case-sensitive. A navbar variant missing here would fall through
// tableKind() and count as an ordinary table.
bool isNavbar(const QString &gridType)
{
    return gridType == QLatin1String("navbar") || gridType == QLatin1String("navbar_centered")
        || gridType == QLatin1String("navbar_fixed") || gridType == QLatin1String("navbar_fixed_centered");
}

// Checks for sections, then navbars, then the named types, and treats the remainder as a plain
// table, so an unknown or empty grid type gives Table or TableCell.
QString tableKind(const SKTTable &t)
{
    const QString type = t.gridType();
    // A selected cell changes the word and with it the sections. SectionCell brings up the two
    // column rows, 22 and 23, in place of the section's own; NavbarCell is listed by the font row
    // alone, so the navbar colours are not offered while a cell is selected.
    const bool cell = t.isThereACellCurrentlySelected();
    if (type == QLatin1String("section"))
        return cell ? QStringLiteral("SectionCell") : QStringLiteral("Section");
    if (isNavbar(type))
        return cell ? QStringLiteral("NavbarCell") : QStringLiteral("Navbar");
    // These types keep one word whether or not a cell is selected, because the lookup comes before
    // the cell test at the end.
    static const QHash<QString, QString> named = {
        {QStringLiteral("dropdownmenu"), QStringLiteral("Dropdown Menu")},
        {QStringLiteral("text_carousel"), QStringLiteral("Text Carousel")},
        {QStringLiteral("photo_hover_caption"), QStringLiteral("Photo Hover Caption")},
        {QStringLiteral("collapsible_text_panel"), QStringLiteral("Collapsible Text Panel")},
        {QStringLiteral("collapsible_image_panel"), QStringLiteral("Collapsible Image Panel")},
    };
    const auto it = named.constFind(type);
    if (it != named.constEnd())
        return *it;
    return cell ? QStringLiteral("TableCell") : QStringLiteral("Table");
}

} // namespace

std::span<const FormatSection> sections()
{
    // Built by the first call. The vector never grows afterwards, so pointers to its rows, as
    // handed out in ShownSection and by sectionWithCodeName(), hold until the program shuts down.
    static const std::vector<FormatSection> all = makeSections();
    return all;
}

// Does not stop at the first match, so a later row replaces an earlier one. An unknown name gives
// null: "ImageMask" finds row 32, a misspelling finds nothing.
const FormatSection *sectionWithCodeName(const QString &codeName)
{
    const FormatSection *found = nullptr;
    for (const FormatSection &s : sections())
        if (codeName == QLatin1String(s.codeName))
            found = &s;
    return found;
}

// The first class that fits wins, so a class derived from one of these must be tested before its
// base if it needs its own word. The answer for a table depends on its selected cell and can
// change while the same table stays selected.
QString kindOf(const SKTGraphic &g)
{
    if (dynamic_cast<const SKTText *>(&g))
        return QStringLiteral("Text");
    if (dynamic_cast<const SKTImage *>(&g))
        return QStringLiteral("Image");
    if (dynamic_cast<const SKTLine *>(&g))
        return QStringLiteral("Line");
    if (const auto *t = dynamic_cast<const SKTTable *>(&g))
        return tableKind(*t);
    if (dynamic_cast<const SKTSlideshow *>(&g))
        return QStringLiteral("Slideshow");
    if (dynamic_cast<const SKTGalleryGrid *>(&g))
        return QStringLiteral("Gallery");
    // No row lists an empty word, so such a graphic adds no section, yet layout() still counts it
    // in the header.
    return QString();
}

QStringList selectionKinds(const SKTGraphicList &graphics)
{
    QStringList kinds;
    for (const SKTGraphicPtr &g : graphics)
        if (g)
            kinds << kindOf(*g);
    // A graphic without a kind word has already added an empty string, so Canvas stands in only
    // when the list holds no graphic or just null pointers.
    if (kinds.isEmpty())
        kinds << QStringLiteral("Canvas");
    return kinds;
}

// Works in passes: header, wording, rows marked by kind, edition filter, stacking. For one Line in
// the Zib edition rows 15, 18, 19, 33 and 37 remain, each 100 high; they start at y 20, 120, 220,
// 320 and 420, and the document height is 520 + 2 * 20 = 560.
Layout layout(const QStringList &selected, const Edition &edition)
{
    const std::span<const FormatSection> all = sections();
    Layout out;
    const int n = int(selected.size());
    QStringList kinds = selected;
    // Canvas goes into the local list after the count is taken, so the header says that nothing is
    // selected while the background colour row is still found by its kind. The result is a header
    // of 40, that one row at y 40, and a document height of 140 + 80 = 220.
    if (n == 0) {
        out.header = QString::fromLatin1(kNothingSelected);
        out.headerHeight = kEmptyHeaderHeight;
        kinds = {QStringLiteral("Canvas")};
    } else {
        out.header = (n == 1 ? QStringLiteral("%d object selected") : QStringLiteral("%d objects selected"))
                         .replace(QLatin1String("%d"), QString::number(n));
    }
    // A selected line gives the border colour section the line wording.
    QList<QString> titles, descriptions;
    // Copied so that the wording can change for this call without touching the shared table. Index
    // i means the same section in both lists, in the table and in the used flags.
    for (const FormatSection &s : all) {
        titles << QString::fromLatin1(s.title);
        descriptions << QString::fromLatin1(s.description);
    }
    if (kinds.contains(QStringLiteral("Line"))) {
        // Searches from the end to reword the same row that sectionWithCodeName() would find if
        // the code name occurred more than once.
        for (int i = int(all.size()) - 1; i >= 0; --i) {
            if (QLatin1String(all[size_t(i)].codeName) == QLatin1String("selectedBorderColorButton")) {
                titles[i] = QString::fromLatin1(kLineColorTitle);
                descriptions[i] = QString::fromLatin1(kLineColorDescription);
                break;
            }
        }
    }
    out.used = QList<bool>(qsizetype(all.size()), false);
    // Later kinds override earlier ones, so the selection order counts.
    for (const QString &k : std::as_const(kinds)) {
        // Each kind switches on the rows that list it, and in responsive mode may switch some off.
        // Text followed by Image ends with Border Type off; Image followed by Text ends with it on
        // again.
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].kinds.contains(k))
                out.used[qsizetype(i)] = true;
            if (!edition.responsiveMode)
                continue;
            // This is the title as shown. With a line in the selection the border colour row
            // already reads "Color - Line", so the Image test below does not match it and the line
            // keeps its colour section.
            const QString &title = titles[qsizetype(i)];
            if (k == QLatin1String("Image")
                && (title == QLatin1String("Color - Border") || title == QLatin1String("Border Thickness")
                    || title == QLatin1String("Border Type")))
                out.used[qsizetype(i)] = false;
            // The table lists Section for the Margin row, and editions of this family take it away
            // again. A Text later in the selection brings the row back.
            if (k == QLatin1String("Section") && title == QLatin1String("Margin")
                && EditionFamily::is(EditionFamily::Family::NoSectionMargin, edition.edition))
                out.used[qsizetype(i)] = false;
        }
    }
    // Runs after the kinds, so that no kind can bring back a row the edition does not have. An
    // edition with an empty type code keeps just the rows marked "All", such as font, text
    // alignment and line pattern.
    for (size_t i = 0; i < all.size(); ++i) {
        const QStringList &codes = all[i].typeCodes;
        const bool offered = codes.contains(QStringLiteral("All"))
            || (!edition.typeCode.isEmpty() && codes.contains(edition.typeCode));
        if (!offered)
            out.used[qsizetype(i)] = false;
    }
    const int h0 = out.headerHeight;
    int y = h0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!out.used[qsizetype(i)])
            continue;
        // A height of zero or less would make sections overlap, so it is replaced before y moves
        // on.
        const int h = all[i].height < 1 ? kDefaultSectionHeight : all[i].height;
        // Title and description are taken from the reworded copies. A view that read them through
        // the section pointer would miss the line wording.
        out.shown.append({&all[i], titles[qsizetype(i)], descriptions[qsizetype(i)], y, h});
        y += h;
    }
    // With no section shown y is still the header height, so a selection that matches nothing
    // gives 20 + 40 = 60.
    out.documentHeight = y + 2 * h0;
    return out;
}

// Collects the words itself because selectionKinds() answers Canvas for an empty selection, and
// layout() would count that word as one selected object. Null entries are skipped and not counted.
Layout layoutForSelection(const SKTGraphicList &graphics, const Edition &edition)
{
    QStringList kinds;
    for (const SKTGraphicPtr &g : graphics)
        if (g)
            kinds << kindOf(*g);
    return layout(kinds, edition);
}

Edition currentEdition()
{
    const EditionSettings &e = EditionSettings::shared();
    // Filled by position, so the order must follow the fields of Edition. The result is a snapshot
    // and has to be fetched again after the settings change.
    return {e.editionTypeCode, e.responsiveMode, e.edition()};
}

} // namespace FormatCatalogue
