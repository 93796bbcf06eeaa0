// The palette drop table: every palette item this class inserts, with the
// arguments and defaults its insertion takes at the drop point.
#include "insertion/ObjectInserter.h"
#include "insertion/FormInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "platform/Logging.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <cmath>

using namespace insertion;

namespace {

// Column spans of each section item, from left to right; each row adds up to 12. The number of
// entries is also the column count that dropPaletteItem hands to addSection, so a new layout needs
// no more than a row here.
const QHash<QString, QStringList> &sectionSpans()
{
    static const QHash<QString, QStringList> spans = {
        {QStringLiteral("zib_section1"), {"12"}},
        {QStringLiteral("zib_section2"), {"6", "6"}},
        {QStringLiteral("zib_section3"), {"4", "4", "4"}},
        {QStringLiteral("zib_section4"), {"3", "3", "3", "3"}},
        {QStringLiteral("zib_section6"), {"2", "2", "2", "2", "2", "2"}},
        {QStringLiteral("zib_section12"), {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}},
        {QStringLiteral("zib_section4_8"), {"4", "8"}},
        {QStringLiteral("zib_section8_4"), {"8", "4"}},
        {QStringLiteral("zib_section10_2"), {"10", "2"}},
        {QStringLiteral("zib_section2_10"), {"2", "10"}},
    };
    return spans;
}

// Same form as the section spans, for the tables. The 2_3 and 3_2 rows add up to 10 and the others
// to 12, so code reading these lists must not count on a total of 12.
const QHash<QString, QStringList> &tableSpans()
{
    static const QHash<QString, QStringList> spans = {
        {QStringLiteral("zib_table1x2"), {"6", "6"}},
        {QStringLiteral("zib_table1x3"), {"4", "4", "4"}},
        {QStringLiteral("zib_table1x4"), {"3", "3", "3", "3"}},
        {QStringLiteral("zib_table1x6"), {"2", "2", "2", "2", "2", "2"}},
        {QStringLiteral("zib_table1_2"), {"4", "8"}},
        {QStringLiteral("zib_table1_3"), {"3", "9"}},
        {QStringLiteral("zib_table1_5"), {"2", "10"}},
        {QStringLiteral("zib_table5_1"), {"10", "2"}},
        {QStringLiteral("zib_table2_3"), {"4", "6"}},
        {QStringLiteral("zib_table3_2"), {"6", "4"}},
        {QStringLiteral("zib_table3_1"), {"9", "3"}},
        {QStringLiteral("zib_table2_1"), {"8", "4"}},
    };
    return spans;
}

// These names are compared with what is left of an item name after its prefix in isZoomItem. The
// circle is absent because it is accepted there for zoom bubbles but not for plain shapes.
const QStringList &shapeNames()
{
    static const QStringList names = {"star", "star2", "star4", "star4b", "star10", "star25", "octagon", "triangle",
                                      "triangle2", "pyramid", "polygon5", "polygon6", "polygon7", "polygon10",
                                      "polygon12"};
    return names;
}

// Serves as a lookup and as a check: callers test that a colour is a key here before they use its
// value, since a missing key would give an empty string. The hex values carry no leading number
// sign.
const QHash<QString, QString> &colourNames()
{
    static const QHash<QString, QString> c = {{"red", "EE0000"},   {"yellow", "FFC125"}, {"blue", "00B2EE"},
                                              {"green", "00CD00"}, {"black", "000000"}};
    return c;
}

// Everything a text-box row can differ in; the rest is the template.
struct Row
{
    // The rows below are filled by position, so the order of these fields is part of the tables. A
    // field moved or put in between would shift the values after it, in some cases without an
    // error from the compiler.
    QString text;
    double width = 0, height = 0;
    QString family = QStringLiteral("Helvetica Neue");
    double size = 20;
    QString background = QStringLiteral("CLEAR0");
    QString textHex = QStringLiteral("555555");
    int cornerRadius = 0;
    float opacity = 1.0f;
    QString borderStyle = QStringLiteral("none");
    int borderWidth = 0;
    QString borderHex = QStringLiteral("000000");
    QString alignment = QStringLiteral("left");
    QString textType = QStringLiteral("Text");
    bool inset = false;
    // Read by dropPaletteItem only when the page is responsive; on other pages the row keeps its
    // plain frame at the drop point.
    int sectionRule = 0; // 1: the section cell's rectangle; 2: and make room
    std::optional<double> frameX{};
    // When set, the frame starts at x = 0 and spans the page canvas, and the row's own width is
    // ignored.
    bool pageWide = false;
};

// The locale is fixed to English, so month and day names and the AM/PM marker do not follow the
// user's system language.
QString today(const QString &pattern)
{
    return QLocale(QLocale::English).toString(QDateTime::currentDateTime(), pattern);
}

// The text boxes of the responsive palette, by name; nothing for a name it
// does not know.
std::optional<Row> pelorinTextRow(const QString &name)
{
    // Built once, on the first call, and shared by later ones. Each row stops at the font size, so
    // background, colours and border keep the defaults of Row.
    static const QHash<QString, Row> pelorin = [] {
        QHash<QString, Row> h;
        h.insert("zib_textbox_title_pelorin",
                 Row{"Placeholder text for title. Double click me to edit.", 1000, 200, "Actor", 80});
        h.insert("zib_textbox_subtitle_pelorin",
                 Row{"Placeholder text for subtitle. Double click me to edit.", 800, 150, "Actor", 50});
        h.insert("zib_textbox_body_pelorin", Row{"Double click me to edit.", 350, 50, "Actor", 15});
        h.insert("zib_textbox_footnote_pelorin",
                 Row{"Placeholder text for footnote. Double click me to edit.", 400, 75, "Actor", 10});
        return h;
    }();
    // Tested first because value() on a missing key would return a default Row, an empty box of
    // size 0, which the caller could not tell from a real one.
    if (!pelorin.contains(name))
        return std::nullopt;
    Row r = pelorin.value(name);
    // Set on the copy for the whole group, so a row added to the table above gets the section
    // placement without naming it.
    r.sectionRule = 1;
    return r;
}

// The buttons, number tags, markup frames, shapes and overlays, by name;
// nothing for a name the palette does not know.
std::optional<Row> shapeOrButtonRow(const QString &name, double Z)
{
    // Divides by the zoom so that an item dropped in an enlarged view gets smaller document
    // measures: at Z = 2, 100 becomes 50. Z must not be 0, which dropPaletteItem sees to before it
    // calls.
    auto z = [Z](double a) { return double(whole(a / Z)); };
    Row r;
    static const QHash<QString, Row> buttons = [] {
        QHash<QString, Row> h;
        h.insert("zib_responsive_button", Row{"Action Button", 240, 50, "Josefin Sans", 25, "33A1C9", "FFFFFF", 4});
        h.insert("zib_markup_approved", Row{"Like It", 240, 50, "Helvetica Neue", 25, "00CD00", "FFFFFF", 10});
        h.insert("zib_markup_error", Row{"Special", 240, 50, "Helvetica Neue", 25, "B0171F", "FFFFFF", 10});
        h.insert("zib_markup_info", Row{"Next", 240, 50, "Helvetica Neue", 25, "00B2EE", "FFFFFF", 10});
        h.insert("zib_markup_warning", Row{"Important", 240, 50, "Helvetica Neue", 25, "FFC125", "FFFFFF", 10});
        return h;
    }();
    if (buttons.contains(name)) {
        // value() returns a copy, so the settings common to the buttons are added here without
        // touching the shared table. Button sizes are not divided by the zoom.
        r = buttons.value(name);
        r.alignment = QStringLiteral("center");
        r.textType = QStringLiteral("HTMLSnippet");
        r.inset = true;
        r.sectionRule = 2;
    } else if (name.startsWith(QLatin1String("zib_numbertag_")) && name.size() == 15 && name.at(14).isDigit()
               && name.at(14) != QLatin1Char('0')) {
        // The prefix is 14 characters long, so a name of 15 has its digit at index 14:
        // zib_numbertag_7 gives a box with the text 7. A 0 or a second digit does not match this
        // branch.
        r = Row{QString(name.at(14)), 40, 50, QStringLiteral("Arial Black"), 30, QStringLiteral("4F94CD"),
                QStringLiteral("FFFFFF"), 5};
    } else if ((name.startsWith(QLatin1String("zib_square_markup_")) || name.startsWith(QLatin1String("zib_circle_markup_")))
               && name.endsWith(QLatin1String("_dashed"))) {
        const bool circle = name.startsWith(QLatin1String("zib_circle"));
        // Counts the parts between underscores from 0: zib_square_markup_red_dashed splits into
        // zib, square, markup, red and dashed, so part 3 is red.
        const QString colour = name.section(QLatin1Char('_'), 3, 3);
        // An unknown colour makes the whole name unknown, so the item is turned down and not drawn
        // with an empty border colour.
        if (!colourNames().contains(colour))
            return std::nullopt;
        // The red square frame is the one exception in size, twice as wide as it is high; the red
        // circle stays 100 by 100 before zoom.
        const bool wide = !circle && colour == QLatin1String("red");
        r = Row{QStringLiteral(" "), z(wide ? 200 : 100), z(100)};
        r.size = z(20);
        r.borderStyle = QStringLiteral("dashed");
        // The border thins out as the zoom grows but stops at 1: Z = 1 gives 2, while Z = 4 gives
        // 0.5, which is raised to 1.
        r.borderWidth = whole(std::max(2 / Z, 1.0));
        r.borderHex = colourNames().value(colour);
        r.cornerRadius = circle ? whole(100 / Z) : 0;
    } else {
        // Each entry holds width, height and corner radius. A negative radius is a mark for a
        // circle, whose radius has to follow the zoom and is worked out below.
        static const QHash<QString, QList<double>> shapes = {{"zib_square", {100, 100, 0}},
                                                             {"zib_square_rounded", {100, 100, 10}},
                                                             {"zib_rectangle", {100, 80, 0}},
                                                             {"zib_rectangle_rounded", {100, 80, 10}},
                                                             {"zib_circle", {100, 100, -1}}};
        static const QHash<QString, QList<double>> overlays = {
            // width, height, background (0 black, 1 white), opacity, circle
            {"zib_markup_blackout", {200, 70, 0, 1.0, 0}},     {"zib_markup_blackout_circle", {100, 100, 0, 1.0, 1}},
            {"zib_markup_dim", {200, 100, 0, 0.5, 0}},         {"zib_markup_dim_circle", {200, 200, 0, 0.5, 1}},
            {"zib_markup_whiten", {200, 100, 1, 0.5, 0}},      {"zib_markup_whiten_circle", {200, 200, 1, 0.5, 1}}};
        if (shapes.contains(name)) {
            const QList<double> v = shapes.value(name);
            r = Row{QStringLiteral(" "), z(v[0]), z(v[1])};
            r.size = z(20);
            r.borderStyle = QStringLiteral("solid");
            r.borderHex = QStringLiteral("555555");
            // At Z = 2 the circle is a 50 by 50 box with radius 50, while the rounded square keeps
            // its radius of 10 at each zoom.
            r.cornerRadius = v[2] < 0 ? whole(100 / Z) : int(v[2]);
        } else if (overlays.contains(name)) {
            const QList<double> v = overlays.value(name);
            r = Row{QStringLiteral(" "), z(v[0]), z(v[1])};
            r.size = z(40);
            r.background = v[2] == 0 ? QStringLiteral("000000") : QStringLiteral("FFFFFF");
            // The text colour is the opposite of the background, so that typed text shows on a
            // black overlay as well as on a white one.
            r.textHex = v[2] == 0 ? QStringLiteral("FFFFFF") : QStringLiteral("000000");
            r.opacity = float(v[3]);
            r.cornerRadius = v[4] != 0 ? whole(100 / Z) : 0;
        } else {
            return std::nullopt;
        }
    }
    return r;
}

// `canvas`: the canvas of the page the row goes into.
std::optional<Row> textRow(const QString &name, double Z, const QSize &canvas)
{
    // Some rows pass their measures through z and others give plain numbers. At Z = 2 a dropped
    // list box is 150 by 75, but a title box stays 1000 by 200.
    auto z = [Z](double a) { return double(whole(a / Z)); };
    Row r;
    static const QHash<QString, QString> textColours = {{"zib_textbox", "555555"},       {"zib_textbox_red", "EE0000"},
                                                        {"zib_textbox_yellow", "FFC125"}, {"zib_textbox_blue", "00B2EE"},
                                                        {"zib_textbox_green", "00CD00"}, {"zib_textbox_black", "000000"}};
    const QString title = QStringLiteral("Placeholder text for title.  Double click me to edit.");
    const QString subtitle = QStringLiteral("Placeholder text for subtitle.  Double click me to edit.");
    if (textColours.contains(name)) {
        // The six colours share one row and differ in text colour only, so a further plain text
        // box needs just an entry in textColours.
        r = Row{QStringLiteral("New text box"), 300, 150};
        r.textHex = textColours.value(name);
    } else if (name == QLatin1String("zib_bulletedlist") || name == QLatin1String("zib_numberedlist")) {
        r = Row{name == QLatin1String("zib_bulletedlist")
                    ? QStringLiteral("• Item number 1\n• Item number 2\n• Item number 3")
                    : QStringLiteral("1. First item\n2. Second item\n3. Third item"),
                z(300), z(150)};
        r.size = z(25);
    } else if (name == QLatin1String("zib_textbox_title")) {
        r = Row{title, 1000, 200};
        r.size = 80;
    } else if (name == QLatin1String("zib_textbox_subtitle")) {
        r = Row{subtitle, 800, 150};
        r.size = 50;
    } else if (name == QLatin1String("zib_textbox_section_title") || name == QLatin1String("zib_textbox_section_subtitle")) {
        const bool isTitle = name == QLatin1String("zib_textbox_section_title");
        // The width is 0 on purpose: pageWide below makes dropPaletteItem take the canvas width in
        // its place, and only the height given here is used.
        r = Row{isTitle ? title : subtitle, 0, double(isTitle ? 80 : 50)};
        r.size = isTitle ? 60 : 30;
        r.background = QStringLiteral("555555");
        r.textHex = QStringLiteral("FFFFFF");
        r.frameX = 0;
        r.pageWide = true;
    } else if (name == QLatin1String("zib_textbox_body")) {
        r = Row{QStringLiteral("Placeholder paragraph body text\n\nLorem ipsum dolor sit amet, consectetur adipiscing "
                               "elit. Phasellus at tincidunt dolor.\n\nDouble click me to edit."),
                500, 350};
        r.size = 18;
        // Both values go into one arg() call, which fills the markers in a single pass. Two
        // chained calls would look for markers in the inserted date or text as well. The setting
        // is read at each drop.
        if (EditionSettings::shared().dateStampNewTextBoxes)
            r.text = QStringLiteral("%1\n%2").arg(today(QStringLiteral("MMM dd yyyy,  dddd h:mm AP")), r.text);
    } else if (name == QLatin1String("zib_textbox_footnote")) {
        r = Row{QStringLiteral("Placeholder text for footnote.\n\nDouble click me to edit."), 400, 75};
        r.size = 10;
    } else if (name.endsWith(QLatin1String("_pelorin"))) {
        // Covers names that end in _pelorin. The rich body item ends in _pelorin_rich, so it
        // passes this branch and gets its own row further down.
        const std::optional<Row> pelorinRow = pelorinTextRow(name);
        if (!pelorinRow)
            return std::nullopt;
        r = *pelorinRow;
    } else if (name == QLatin1String("zib_textbox_label")) {
        // The label is the one row here that reads the canvas: its box takes three quarters of
        // each side, and its font follows the width, so 1000 gives size 60 and 400 gives 24.
        r = Row{QStringLiteral("New text box.  Double click me to edit."), double(whole(0.75 * canvas.width())),
                double(whole(0.75 * canvas.height()))};
        // In floating point: canvases under 500 points wide get a small font, not 0.
        r.size = canvas.width() / 500.0 * 30;
    } else if (name == QLatin1String("zib_pagenumber")) {
        r = Row{QStringLiteral("Page [PAGE_NUMBER]"), 250, 30};
        r.size = 25;
    } else if (name == QLatin1String("zib_personaltag_firstname") || name == QLatin1String("zib_personaltag_lastname")) {
        r = Row{name.endsWith(QLatin1String("firstname")) ? QStringLiteral("[FIRST_NAME]") : QStringLiteral("[LAST_NAME]"),
                z(300), z(50)};
        r.size = z(40);
    } else if (name == QLatin1String("zib_markup_datestamp")) {
        // The date is worked out when the row is built and stored as ordinary text, so the box
        // keeps the day of the drop and does not update later.
        r = Row{today(QStringLiteral("MMM dd yyyy")), 270, 50};
        r.size = 30;
        r.cornerRadius = 15;
    } else if (name == QLatin1String("zib_markup_timestamp")) {
        // A 12-hour clock, as the AM/PM marker says.
        r = Row{today(QStringLiteral("MMM dd yyyy h:mm AP")), 300, 50};
        r.cornerRadius = 15;
    } else if (name == QLatin1String("zib_markup_watermark")) {
        r = Row{QStringLiteral("Watermark"), z(325), z(70)};
        r.size = z(40);
        r.opacity = 0.4f;
    } else if (name == QLatin1String("zib_bulletedlist_html") || name == QLatin1String("zib_numberedlist_html")) {
        const QString tag = name == QLatin1String("zib_bulletedlist_html") ? QStringLiteral("ul") : QStringLiteral("ol");
        // arg() replaces both places of the marker, so the opening and the closing tag get the
        // same name, ul or ol.
        r = Row{QStringLiteral("<%1>\n<li>First item\n<li>Second item\n<li>Third item\n<li>Fourth item\n<li>More...\n</%1>")
                    .arg(tag),
                350, 150, QStringLiteral("Lato"), 15};
        r.textType = QStringLiteral("HTMLSnippet");
        r.sectionRule = 2;
    } else if (name == QLatin1String("zib_textbox_body_pelorin_rich")) {
        r = Row{QStringLiteral("This text box supports simple HTML markups such as <i>italics</i>, <b>bold</b> and "
                               "<u>underline</u>.  And of course, you can create hyper links.  Example:  this is a link "
                               "to <a href=\"https://www.google.com\">Google</a>."),
                350, 100, QStringLiteral("Lato"), 15};
        r.textType = QStringLiteral("HTMLSnippet");
        r.sectionRule = 2;
    } else if (name == QLatin1String("zib_video_responsive") || name == QLatin1String("zib_buynowbutton_responsive")) {
        // Shares its code source with the plain video and payment items, which call snippetCode
        // with false where this row passes true.
        r = Row{ObjectInserter::snippetCode(name == QLatin1String("zib_video_responsive") ? ObjectInserter::Snippet::Video
                                                                                           : ObjectInserter::Snippet::Payment,
                                            true),
                350, 150, QStringLiteral("Lato"), 15};
        r.textType = QStringLiteral("HTMLSnippet");
        r.sectionRule = 2;
    } else {
        // The last resort after the names above. Its empty result is passed on, and that is how a
        // name unknown to both functions is reported.
        return shapeOrButtonRow(name, Z);
    }
    return r;
}

struct LineRow
{
    // The line table fills these fields by position, so their order counts here too. Entries that
    // stop early get no arrows and the standard grey.
    QString style;
    bool beginArrow = false, endArrow = false;
    QString hex = QStringLiteral("555555");
};

const QHash<QString, LineRow> &lineRows()
{
    static const QHash<QString, LineRow> rows = {
        {"zib_line_solid", {"solid"}},
        {"zib_line_dotted", {"dotted"}},
        {"zib_line_dashed", {"dashed"}},
        {"zib_line_solid_start_arrow", {"solid", true, false}},
        {"zib_line_solid_red_start_arrow", {"solid", true, false, "9E0018"}},
        {"zib_line_dashed_start_arrow", {"dashed", true, false}},
        {"zib_line_dashed_red_start_arrow", {"dashed", true, false, "9E0018"}},
        {"zib_line_solid_end_arrow", {"solid", false, true}},
        {"zib_line_solid_both_arrows", {"solid", true, true}},
    };
    return rows;
}

// The numbers are private keys that tie three places together: this table, the names in
// paletteOperation and the switch in dropPaletteItem. An item without a name there is refused as
// unknown; one without a case in the switch would report success and insert nothing. Gaps in the
// numbering do no harm.
const QHash<QString, int> &pointOnlyItems()
{
    // The items whose insertion takes only the drop point.
    static const QHash<QString, int> items = {
        {"zib_navbar", 0},         {"zib_navbar_centered", 1},        {"zib_navbar_fixed", 2},
        {"zib_navbar_fixed_centered", 3}, {"zib_dropdownmenu", 4},   {"zib_text_carousel", 10},
        {"zib_collapsible_text_panel", 11}, {"zib_collapsible_image_panel", 12}, {"zib_photo_hover_caption", 13},
        {"zib_table", 20},          {"zib_tear_off_tab_1", 21},       {"zib_tear_off_tab_2", 22},
        {"zib_table_multiColumnWidth", 23}, {"zib_slideshow", 24},   {"zib_table_of_contents", 25},
        {"zib_link", 26},           {"zib_htmlsnippet", 30},          {"zib_video", 31},
        {"zib_buynowbutton", 32},   {"zib_webstore_section", 40},     {"zib_line_solid_section", 41},
    };
    return items;
}

// Items whose insertion belongs to a subsystem not built yet: the name of
// that insertion, logged when dropped.
// The personalisation items with an insertion of their own.
const QHash<QString, QString> &personalItems()
{
    static const QHash<QString, QString> items = {
        {"zib_personaltag_fulladdress", "addFullAddress_drag"},
        {"zib_individual", "addIndividual_drag"},
    };
    return items;
}

bool isPaletteBackgroundItem(const QString &name)
{
    return name == QLatin1String("zib_backgroundpattern") || name == QLatin1String("zib_backgroundpattern_video");
}

// The outputs are written only when the result is true, and the pointers must not be null. Plain
// zib_zoom_bubble is matched first because it has no shape part and uses a rectangle with radius
// 0.
bool isZoomItem(const QString &name, QString *shape, int *radius, int *zoom)
{
    if (name == QLatin1String("zib_zoom_bubble")) {
        *shape = QStringLiteral("rectangle");
        *radius = 0;
        *zoom = 1;
        return true;
    }
    // Two name families share this loop. zib_zoom_bubble_star gives star with zoom 1,
    // zib_shape_star gives star with zoom 0, and both get radius 1000.
    for (const char *prefix : {"zib_zoom_bubble_", "zib_shape_"}) {
        const QString p = QLatin1String(prefix);
        if (!name.startsWith(p))
            continue;
        const QString rest = name.mid(p.size());
        const bool zoomItem = p == QLatin1String("zib_zoom_bubble_");
        // No name can start with both prefixes, so an unknown shape ends the search at once.
        if (!shapeNames().contains(rest) && !(zoomItem && rest == QLatin1String("circle")))
            return false;
        *shape = rest;
        *radius = 1000;
        *zoom = zoomItem ? 1 : 0;
        return true;
    }
    return false;
}

// Matches names such as zib_circle_markup_blue_bubble, where part 3 is blue. The colour is written
// before it is checked, so callers should read it only after a true result.
bool isCalloutBubble(const QString &name, QString *colour)
{
    if (!name.startsWith(QLatin1String("zib_circle_markup_")) || !name.endsWith(QLatin1String("_bubble")))
        return false;
    *colour = name.section(QLatin1Char('_'), 3, 3);
    return colourNames().contains(*colour);
}
} // namespace

bool ObjectInserter::isPaletteItem(const QString &name)
{
    return !paletteOperation(name).isEmpty();
}

// Finds the name of the insertion without carrying it out. An empty answer means an unknown item,
// and dropPaletteItem refuses such a name, so an item of a new kind has to be named here as well
// as handled there.
QString ObjectInserter::paletteOperation(const QString &name)
{
    static const QHash<int, QString> pointOnly = {
        {0, "addNavbar"}, {1, "addNavbar_centered"}, {2, "addNavbar_Fixed"}, {3, "addNavbar_Fixed_Centered"},
        {4, "addDropdownmenu"}, {10, "addTextCarousel"}, {11, "addCollapsibleTextPanel"},
        {12, "addCollapsibleImagePanel"}, {13, "addPhoto_Hover_Caption"}, {20, "addTable_drag"},
        {21, "addTable_Strip"}, {22, "addTable_Strip2"}, {23, "addTable_multiColumnWidth_drag"},
        {24, "addSlideshow_drag"}, {25, "addTableOfContents"}, {26, "addZibLink_drag"}, {30, "addSnippet_drag"},
        {31, "addSnippet_drag"}, {32, "addSnippet_drag"}, {40, "addSectionTemplate"}, {41, "addTrueLine"}};
    // Scratch space for the matchers, which insist on outputs; the values are not used here.
    QString s;
    int a = 0, b = 0;
    if (sectionSpans().contains(name))
        return QStringLiteral("addSection");
    if (tableSpans().contains(name))
        return QStringLiteral("addTable_Responsive");
    if (pointOnlyItems().contains(name))
        return pointOnly.value(pointOnlyItems().value(name));
    if (lineRows().contains(name))
        return QStringLiteral("addTrueLine");
    if (isZoomItem(name, &s, &a, &b))
        return QStringLiteral("addZoomBubbleTextbox_drag");
    // The plus sign stands for two insertions made one after the other, the circle and its arrow.
    // The bar in the background pattern's answer stands for a choice made at drop time.
    if (isCalloutBubble(name, &s))
        return QStringLiteral("addTextBox+addTrueLine");
    if (FormInserter::isFormItem(name))
        return FormInserter::operationName(name);
    if (personalItems().contains(name))
        return personalItems().value(name);
    if (name == QLatin1String("zib_gallery"))
        return QStringLiteral("addImageGallery_drag");
    if (name == QLatin1String("zib_enlargeable_photo"))
        return QStringLiteral("addEnlargeablePhoto_drag");
    if (name == QLatin1String("zib_photo"))
        return QStringLiteral("addNewImage_drag");
    if (name == QLatin1String("zib_pdf"))
        return QStringLiteral("addNewPDF_drag");
    if (name == QLatin1String("zib_backgroundpattern"))
        return QStringLiteral("newBackground|addSectionBackgroundImage");
    if (name == QLatin1String("zib_backgroundpattern_video"))
        return QStringLiteral("launchVideoBackgroundWindowController");
    // The row is built just to see whether it exists, so the zoom of 1.0 and the empty canvas do
    // not matter. This test also makes each new row in textRow a palette item without further
    // entries.
    if (textRow(name, 1.0, QSize()).has_value())
        return QStringLiteral("addTextBox");
    return {};
}

bool ObjectInserter::dropBackgroundItem(const QString &name, const QPointF &point)
{
    // The lookup also makes the section under the point the selected table.
    const bool inCell = !m_sections->grabOverLappingSectionCell(point).isNull();
    if (name == QLatin1String("zib_backgroundpattern")) {
        // The drop point decides: inside a section cell the pattern goes to that section,
        // elsewhere to the page. The page case needs the newPageBackground hook and fails when it
        // is not set.
        if (inCell)
            return addSectionBackgroundImage();
        if (!m_hooks.newPageBackground)
            return false;
        m_hooks.newPageBackground();
        return true;
    }
    // A background video belongs to a section only.
    if (!inCell || !m_hooks.launchVideoBackground)
        return false;
    m_hooks.launchVideoBackground();
    return true;
}

// Returns the point where a dropped object should go. A drop already held by a section comes back
// unchanged; otherwise a full-width section is made and the answer lies just inside it.
QPointF ObjectInserter::makeSectionForDrop(const QPointF &point)
{
    const std::shared_ptr<SKTTable> section = m_sections->grabOverLappingSection(QRectF(point, QSizeF(1, 1)));
    if (section) {
        section->drawBoxModel();
        const QRectF c = section->contentRect();
        // The right and bottom edges count as outside, so this is spelled out where
        // QRectF::contains would include them. With content from 0 to 100, x = 100 is not inside.
        if (point.x() >= c.left() && point.x() < c.right() && point.y() >= c.top() && point.y() < c.bottom())
            return point;
        // A column reaching past the content's right edge holds the drop too.
        for (const myTextViewPtr &cell : section->cellHelperArray())
            if (cell && QRectF(section->grabSelectedCellRect(cell->rowSpot(), cell->columnSpot())).contains(point))
                return point;
    }
    // Reached with no section under the point, and also when one was found but neither its content
    // nor a cell holds the point. If no section can be made, the drop point is returned as it
    // came.
    const std::shared_ptr<SKTTable> made = addSection({QStringLiteral("12")}, 1, point);
    if (!made)
        return point;
    if (const myTextViewPtr first = made->grabSelectedTableCellHelper(0, 0))
        first->setWidth(1078);
    // Repeated after the cell width has changed, so that contentRect is read afterwards. A content
    // corner at (10, 20) gives a result of (13, 23).
    made->drawBoxModel();
    return made->contentRect().topLeft() + QPointF(3, 3);
}

bool ObjectInserter::dropPaletteItem(const QString &name, const QPointF &pointIn, double zoomFactor)
{
    if (!isPaletteItem(name))
        return false;
    // A zoom of 0 or less counts as 1. The sizes below are divided by Z, so this line keeps them
    // finite and positive.
    const double Z = zoomFactor > 0 ? zoomFactor : 1.0;
    // Form items are handed over whole and return before the undo guard below, so this method
    // opens no step for them.
    if (FormInserter::isFormItem(name))
        return FormInserter(*this).dropFormItem(name, pointIn);
    const QPointF P = pointIn;
    if (isPaletteBackgroundItem(name))
        return dropBackgroundItem(name, P);
    // The panels come first: a cancelled one leaves no empty undo step.
    if (name == QLatin1String("zib_photo"))
        return addNewImage_drag(P);
    if (name == QLatin1String("zib_pdf"))
        return addNewPDF_drag(P);
    if (name == QLatin1String("zib_gallery"))
        return addImageGallery_drag(P) != nullptr;
    if (name == QLatin1String("zib_enlargeable_photo"))
        return addEnlargeablePhoto_drag(P) != nullptr;
    // From here on, what one drop inserts falls under one guard, such as the circle and the arrow
    // of a callout. The branches above return before it exists.
    UndoStepGuard step(m_document);
    if (name == QLatin1String("zib_personaltag_fulladdress")) {
        addFullAddress_drag(P);
        return true;
    }
    if (name == QLatin1String("zib_individual")) {
        addIndividual_drag(P);
        return true;
    }
    const int x = whole(P.x());
    const int y = whole(P.y());
    const QSize pageCanvas(m_document->pageDefaultCanvasWidth(), m_document->pageDefaultCanvasHeight());

    if (sectionSpans().contains(name)) {
        const QStringList spans = sectionSpans().value(name);
        // The column count is taken from the list itself, so it cannot disagree with the spans.
        addSection(spans, int(spans.size()), P);
        return true;
    }
    if (tableSpans().contains(name)) {
        const QStringList spans = tableSpans().value(name);
        addTable_Responsive(spans, int(spans.size()), P);
        return true;
    }
    QString shape, colour;
    int radius = 0, zoom = 0;
    if (isZoomItem(name, &shape, &radius, &zoom)) {
        addZoomBubbleTextbox_drag(P, radius, shape, zoom);
        return true;
    }
    if (lineRows().contains(name)) {
        const LineRow l = lineRows().value(name);
        // Both the length and the thickness follow the zoom: at Z = 2 the line is 100 long and 5
        // thick.
        addTrueLine(P, QPointF(x + whole(200 / Z), y), l.hex, l.style, whole(10 / Z), l.beginArrow, l.endArrow, SKTNone);
        return true;
    }
    if (isCalloutBubble(name, &colour)) {
        // The number is fetched once, before either part is inserted, and given to both, so the
        // circle and its arrow end up in the same group.
        const int group = m_document->findNextGroupNumber();
        // Borrows the look of the dashed circle in the same colour. The result cannot be empty:
        // isCalloutBubble has checked the colour against the table that the dashed row uses.
        std::optional<Row> circle = textRow(QStringLiteral("zib_circle_markup_%1_dashed").arg(colour), Z, pageCanvas);
        TextBoxRequest s;
        s.text = circle->text;
        s.frame = QRectF(P, QSizeF(circle->width, circle->height));
        s.groupNumber = group;
        s.font = {circle->family, circle->size};
        s.cornerRadius = circle->cornerRadius;
        s.borderStyle = circle->borderStyle;
        s.borderWidth = circle->borderWidth;
        s.borderHex = circle->borderHex;
        addTextBox(s);
        const int wb = whole(std::max(2 / Z, 1.0));
        // The line leaves from the middle of the circle's top edge and has its arrow at the far
        // end. For a drop at (100, 200) and Z = 1 it runs from (150, 200) to (400, 100).
        addTrueLine(QPointF(x + int(circle->width) / 2, y), QPointF(x + whole(300 / Z), y - 100),
                    colourNames().value(colour), QStringLiteral("dashed"), wb, false, true, group);
        return true;
    }
    if (pointOnlyItems().contains(name)) {
        switch (pointOnlyItems().value(name)) {
        case 0: addNavbar(P, Navbar::Plain); break;
        case 1: addNavbar(P, Navbar::Centered); break;
        case 2: addNavbar(P, Navbar::Fixed); break;
        case 3: addNavbar(P, Navbar::FixedCentered); break;
        case 4: addNavbar(P, Navbar::Dropdown); break;
        case 10: addWidget(P, Widget::TextCarousel); break;
        case 11: addWidget(P, Widget::CollapsibleTextPanel); break;
        case 12: addWidget(P, Widget::CollapsibleImagePanel); break;
        case 13: addWidget(P, Widget::PhotoHoverCaption); break;
        case 20: addTable_drag(P); break;
        case 21: addTable_Strip(P, false); break;
        case 22: addTable_Strip(P, true); break;
        case 23: addTable_multiColumnWidth_drag(P); break;
        case 24: addSlideshow_drag(P); break;
        case 25: addTableOfContents(P); break;
        case 26: addZibLink_drag(P, 1); break;
        case 30: addSnippet_drag(snippetCode(Snippet::Starter, false), QRectF(x, y, 250, 100)); break;
        case 31: addSnippet_drag(snippetCode(Snippet::Video, false), QRectF(x, y, 640, 480)); break;
        case 32:
            // This item alone does a second thing: once the snippet has been inserted, the payment
            // notice is shown.
            addSnippet_drag(snippetCode(Snippet::Payment, false), QRectF(x, y, 700, 200));
            showPaymentNotice();
            break;
        case 40: addSectionTemplate(4, P); break;
        case 41:
            // A rule across the page: it ignores the x of the drop, starts at 0 and runs to 3000
            // at the height of the drop.
            addTrueLine(QPointF(0, y), QPointF(3000, y), QStringLiteral("555555"), QStringLiteral("solid"), 2, false,
                        false, SKTNone);
            break;
        }
        return true;
    }
    // The names left over are the text box rows. This call builds the row again, now with the real
    // zoom and canvas.
    const std::optional<Row> row = textRow(name, Z, pageCanvas);
    if (!row)
        return false;
    TextBoxRequest s;
    s.text = row->text;
    QRectF frame(P, QSizeF(row->width, row->height));
    if (row->pageWide)
        frame = QRectF(0, y, m_document->pageDefaultCanvasWidth(), row->height);
    if (row->sectionRule >= 1 && responsive()) {
        // The section may change the frame, and room is then made for the changed one, so the
        // order of these two calls matters. Rule 1 stops after the first call; buttons and HTML
        // snippets use rule 2.
        frame = m_sections->grabSectionRect(P, frame);
        if (row->sectionRule == 2)
            m_sections->shiftObjectsInSection(P, frame);
    }
    s.frame = frame;
    s.font = {row->family, row->size};
    s.backgroundHex = row->background;
    s.textHex = row->textHex;
    s.cornerRadius = row->cornerRadius;
    s.opacity = row->opacity;
    s.borderStyle = row->borderStyle;
    s.borderWidth = row->borderWidth;
    s.borderHex = row->borderHex;
    s.alignment = row->alignment;
    s.textType = row->textType;
    s.insetFlag = row->inset;
    // A placeholder set larger than its box (a card's title) shows whole; a
    // page-wide bar keeps the height it is drawn at, and a responsive page's
    // sections size their own members.
    s.growToText = row->textType == QLatin1String("Text") && !row->pageWide && !responsive();
    addTextBox(s);
    return true;
}
