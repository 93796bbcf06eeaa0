// The palette drop table (every item name reaches its insertion) and
// pictures made from files and from the clipboard.
#include "InsertionTestSupport.h"

#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"

#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

using namespace instest;

namespace {

// Every palette item name, grouped by the insertion it calls.
const QList<std::pair<QString, QStringList>> &paletteNames()
{
    // Built once, on the first call, and handed out by reference. Each key is compared as plain
    // text with what paletteOperation returns, so joined keys such as "addTextBox+addTrueLine"
    // must match to the letter. A name added here also changes the total checked in
    // EveryNameReachesItsRow.
    static const QList<std::pair<QString, QStringList>> names = {
        {"addTextBox",
         {"zib_textbox", "zib_textbox_red", "zib_textbox_yellow", "zib_textbox_blue", "zib_textbox_green",
          "zib_textbox_black", "zib_bulletedlist", "zib_numberedlist", "zib_textbox_title", "zib_textbox_subtitle",
          "zib_textbox_section_title", "zib_textbox_section_subtitle", "zib_textbox_body", "zib_textbox_footnote",
          "zib_textbox_title_pelorin", "zib_textbox_subtitle_pelorin", "zib_textbox_body_pelorin",
          "zib_textbox_footnote_pelorin", "zib_textbox_label", "zib_pagenumber", "zib_personaltag_firstname",
          "zib_personaltag_lastname", "zib_markup_datestamp", "zib_markup_timestamp", "zib_markup_watermark",
          "zib_bulletedlist_html", "zib_numberedlist_html", "zib_textbox_body_pelorin_rich", "zib_video_responsive",
          "zib_buynowbutton_responsive", "zib_responsive_button", "zib_markup_approved", "zib_markup_error",
          "zib_markup_info", "zib_markup_warning", "zib_numbertag_1", "zib_numbertag_2", "zib_numbertag_3",
          "zib_numbertag_4", "zib_numbertag_5", "zib_numbertag_6", "zib_numbertag_7", "zib_numbertag_8",
          "zib_numbertag_9", "zib_square_markup_red_dashed", "zib_square_markup_yellow_dashed",
          "zib_square_markup_blue_dashed", "zib_square_markup_green_dashed", "zib_square_markup_black_dashed",
          "zib_circle_markup_red_dashed", "zib_circle_markup_yellow_dashed", "zib_circle_markup_blue_dashed",
          "zib_circle_markup_green_dashed", "zib_circle_markup_black_dashed", "zib_square", "zib_square_rounded",
          "zib_rectangle", "zib_rectangle_rounded", "zib_circle", "zib_markup_blackout", "zib_markup_blackout_circle",
          "zib_markup_dim", "zib_markup_dim_circle", "zib_markup_whiten", "zib_markup_whiten_circle"}},
        {"addTextBox+addTrueLine",
         {"zib_circle_markup_red_bubble", "zib_circle_markup_blue_bubble", "zib_circle_markup_yellow_bubble",
          "zib_circle_markup_green_bubble", "zib_circle_markup_black_bubble"}},
        {"addZoomBubbleTextbox_drag",
         {"zib_zoom_bubble", "zib_zoom_bubble_circle", "zib_zoom_bubble_star", "zib_zoom_bubble_star2",
          "zib_zoom_bubble_star4", "zib_zoom_bubble_star4b", "zib_zoom_bubble_star10", "zib_zoom_bubble_star25",
          "zib_zoom_bubble_octagon", "zib_zoom_bubble_triangle", "zib_zoom_bubble_triangle2",
          "zib_zoom_bubble_pyramid", "zib_zoom_bubble_polygon5", "zib_zoom_bubble_polygon6",
          "zib_zoom_bubble_polygon7", "zib_zoom_bubble_polygon10", "zib_zoom_bubble_polygon12", "zib_shape_star",
          "zib_shape_star2", "zib_shape_star4", "zib_shape_star4b", "zib_shape_star10", "zib_shape_star25",
          "zib_shape_octagon", "zib_shape_triangle", "zib_shape_triangle2", "zib_shape_pyramid",
          "zib_shape_polygon5", "zib_shape_polygon6", "zib_shape_polygon7", "zib_shape_polygon10",
          "zib_shape_polygon12"}},
        {"addTrueLine",
         {"zib_line_solid_section", "zib_line_solid", "zib_line_dotted", "zib_line_dashed",
          "zib_line_solid_start_arrow", "zib_line_solid_red_start_arrow", "zib_line_dashed_start_arrow",
          "zib_line_dashed_red_start_arrow", "zib_line_solid_end_arrow", "zib_line_solid_both_arrows"}},
        {"addSection",
         {"zib_section1", "zib_section2", "zib_section3", "zib_section4", "zib_section6", "zib_section12",
          "zib_section4_8", "zib_section8_4", "zib_section10_2", "zib_section2_10"}},
        {"addSectionTemplate", {"zib_webstore_section"}},
        {"addTable_Responsive",
         {"zib_table1x2", "zib_table1x3", "zib_table1x4", "zib_table1x6", "zib_table1_2", "zib_table1_3",
          "zib_table1_5", "zib_table5_1", "zib_table2_3", "zib_table3_2", "zib_table3_1", "zib_table2_1"}},
        {"addDropdownmenu", {"zib_dropdownmenu"}},
        {"addNavbar", {"zib_navbar"}},
        {"addNavbar_centered", {"zib_navbar_centered"}},
        {"addNavbar_Fixed", {"zib_navbar_fixed"}},
        {"addNavbar_Fixed_Centered", {"zib_navbar_fixed_centered"}},
        {"addCollapsibleTextPanel", {"zib_collapsible_text_panel"}},
        {"addCollapsibleImagePanel", {"zib_collapsible_image_panel"}},
        {"addTextCarousel", {"zib_text_carousel"}},
        {"addPhoto_Hover_Caption", {"zib_photo_hover_caption"}},
        {"addZibLink_drag", {"zib_link"}},
        {"addNewImage_drag", {"zib_photo"}},
        {"addNewPDF_drag", {"zib_pdf"}},
        {"addTextField_drag", {"zib_textfield"}},
        {"addParagraph_drag", {"zib_paragraph"}},
        {"addMultipleChoice_drag", {"zib_multiplechoice"}},
        {"addCheckboxes_drag", {"zib_checkboxes"}},
        {"addSubmitButton_drag", {"zib_submitbutton"}},
        {"addBotCheckerTextField_drag", {"zib_botchecker"}},
        {"addEmailTextField_drag", {"zib_emailtextfield"}},
        {"addTable_drag", {"zib_table"}},
        {"addTableOfContents", {"zib_table_of_contents"}},
        {"addTable_multiColumnWidth_drag", {"zib_table_multiColumnWidth"}},
        {"addTable_Strip", {"zib_tear_off_tab_1"}},
        {"addTable_Strip2", {"zib_tear_off_tab_2"}},
        {"addSlideshow_drag", {"zib_slideshow"}},
        {"addImageGallery_drag", {"zib_gallery"}},
        {"addEnlargeablePhoto_drag", {"zib_enlargeable_photo"}},
        {"addIndividual_drag", {"zib_individual"}},
        {"addFullAddress_drag", {"zib_personaltag_fulladdress"}},
        {"newBackground|addSectionBackgroundImage", {"zib_backgroundpattern"}},
        {"launchVideoBackgroundWindowController", {"zib_backgroundpattern_video"}},
        {"addSnippet_drag", {"zib_htmlsnippet", "zib_video", "zib_buynowbutton"}},
    };
    return names;
}

// Rows that wait for a file panel (cancelled here) or a window: they add nothing.
const QStringList kLater = {"addNewImage_drag", "addNewPDF_drag", "newBackground|addSectionBackgroundImage", "launchVideoBackgroundWindowController"};

// Gives the first SKTText in list order and passes over other kinds, so for a bubble it skips the
// line and finds the circle. It does not check that there is just one, and it returns null when
// the page holds no text.
std::shared_ptr<SKTText> onlyTableText(const Page &p)
{
    for (const SKTGraphicPtr &g : p.graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            return t;
    return nullptr;
}

// Draws a filled block that starts at (10,10) and covers about half of each side, leaving the
// bottom right corner as background; the transparency check below reads that corner. The path
// comes back even when writing failed, since a failure is recorded without ending the call.
QString writePicture(const QString &path, const QSize &size, bool transparent, const char *format = nullptr)
{
    // Wrapping the pointer makes this a comparison of text rather than of addresses, and the
    // default null format becomes an empty array that simply does not match. The canvas made here
    // is transparent whatever the transparent argument says.
    if (QByteArray(format) == "gif") {
        // Qt reads GIF but does not write it.
        const testsupport::ProcessResult r = testsupport::run(
            QStringLiteral("convert"),
            {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
             QStringLiteral("xc:none"), QStringLiteral("-fill"), QStringLiteral("blue"), QStringLiteral("-draw"),
             QStringLiteral("rectangle 10,10 %1,%2").arg(size.width() / 2).arg(size.height() / 2), path});
        // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile
        // in a function that returns a QString.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }
    // RGB32 carries no alpha, so an opaque picture is opaque by its format and not just by its
    // colours. A new QImage holds undefined pixels, hence the fill before painting.
    QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(0, 0, 0, 0) : QColor(200, 40, 40));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // writer reads the image. For 200x100 the block covers x 10 to 109 and y 10 to 59.
    QPainter(&image).fillRect(QRect(QPoint(10, 10), size / 2), QColor(20, 120, 220));
    QImageWriter writer(path, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return path;
}

} // namespace

// Walks the table with two checks for each name: paletteOperation must name the row, and a real
// drop must leave graphics or, for the kLater rows, an empty page. Names outside the table are
// then tried and must be refused.
TEST(PaletteDropTable, EveryNameReachesItsRow)
{
    int count = 0;
    for (const auto &[operation, names] : paletteNames()) {
        for (const QString &name : names) {
            ++count;
            EXPECT_EQ(ObjectInserter::paletteOperation(name).toStdString(), operation.toStdString()) << name.toStdString();
            // A new page for each name, so that the isEmpty check below judges this one drop and
            // not what earlier names left behind.
            Page p;
            Alert::clearRecorded();
            // The result is required to be true just for rows that insert at once. For the kLater
            // rows it is left open, and the empty page is what counts.
            const bool taken = p.inserter.dropPaletteItem(name, QPointF(120, 140));
            if (!kLater.contains(operation)) {
                ASSERT_TRUE(taken) << name.toStdString();
            }
            // Rows built here insert something; the others add nothing.
            EXPECT_EQ(p.graphics().isEmpty(), kLater.contains(operation)) << name.toStdString();
        }
    }
    // Guards the table itself: a name dropped from it by mistake would otherwise go unnoticed,
    // because the loop tests what is listed and nothing else. The largest rows hold 65, 32, 12, 10
    // and 10 names.
    EXPECT_EQ(count, 169);
    Alert::clearRecorded();
    // Names are compared exactly: anything else is a file path to the dispatcher.
    for (const char *other : {"Zib_textbox", "zib_section", "zib_numbertag_0", "zib_textbox ", ""}) {
        EXPECT_FALSE(ObjectInserter::isPaletteItem(QString::fromLatin1(other))) << other;
        Page p;
        EXPECT_FALSE(p.inserter.dropPaletteItem(QString::fromLatin1(other), QPointF(10, 10)));
        EXPECT_TRUE(p.graphics().isEmpty());
    }
}

// Drops the same kinds of item at several zooms and expects sizes, fonts and borders divided by
// the zoom. The dashed square is 50x25 at zoom 4 and 400x200 at 0.5, which both come from 200x100
// at zoom 1.
TEST(PaletteDropTable, ZoomScalesSizesFontsAndBorders)
{
    struct Case
    {
        const char *name;
        double zoom;
        QSizeF size;
        // Expected fonts are whole numbers even where the division is not: the bulleted list has
        // 50 at zoom 0.5, so 25 at zoom 1, and 12 rather than 12.5 at zoom 2.
        double fontSize;
        // A border that exists stays at least 1 wide. The dashed square has 4 at zoom 0.5, so 2 at
        // zoom 1; at zoom 4 that would be 0.5, yet 1 is expected. Items without a border keep 0.
        int borderWidth;
    };
    const Case cases[] = {
        {"zib_bulletedlist", 2, {150, 75}, 12, 0},
        {"zib_bulletedlist", 0.5, {600, 300}, 50, 0},
        {"zib_markup_blackout", 4, {50, 17}, 10, 0},
        {"zib_square_markup_red_dashed", 4, {50, 25}, 5, 1},
        {"zib_square_markup_red_dashed", 0.5, {400, 200}, 40, 4},
        {"zib_circle_markup_blue_dashed", 3, {33, 33}, 6, 1},
    };
    for (const Case &c : cases) {
        Page p;
        ASSERT_TRUE(p.inserter.dropPaletteItem(QString::fromLatin1(c.name), QPointF(40, 60), c.zoom));
        auto t = onlyTableText(p);
        ASSERT_TRUE(t) << c.name;
        // The top left corner stays at the drop point whatever the zoom; just the size is divided.
        EXPECT_EQ(t->bounds(), QRectF(QPointF(40, 60), c.size)) << c.name << " " << c.zoom;
        EXPECT_EQ(t->fontSize(), c.fontSize) << c.name << " " << c.zoom;
        EXPECT_EQ(t->borderWidth(), c.borderWidth) << c.name << " " << c.zoom;
    }
}

// Four separate scenes, each in its own block with its own page, for items whose result depends on
// more than a fixed size: a grouped pair, the canvas width, the canvas size and the clock.
TEST(PaletteDropTable, BubbleSectionTitleLabelAndDates)
{
    {
        Page p;
        ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_circle_markup_green_bubble"), QPointF(100, 300)));
        ASSERT_EQ(p.graphics().size(), 2);
        // The line is expected at index 0, ahead of the circle; swapping the order of insertion
        // makes this cast give null.
        auto line = std::dynamic_pointer_cast<SKTLine>(p.graphics().at(0));
        auto circle = onlyTableText(p);
        ASSERT_TRUE(line && circle);
        EXPECT_EQ(line->groupNumber(), circle->groupNumber());
        // Needed beside the equality above: two ungrouped graphics would both hold SKTNone and
        // pass as equal.
        EXPECT_NE(circle->groupNumber(), SKTNone);
        EXPECT_EQ(circle->borderHexColorString(), QStringLiteral("00CD00"));
    }
    {
        Page p;
        const int W = EditionSettings::shared().defaultCanvasWidth;
        ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_textbox_section_title"), QPointF(345, 210)));
        // A section title spans the canvas, so the drop's x of 345 is ignored and the box starts
        // at 0, while the drop's y of 210 is kept.
        EXPECT_EQ(onlyTableText(p)->bounds(), QRectF(0, 210, W, 80));
    }
    {
        // A label canvas narrower than 500 points still gets a readable font.
        Page p;
        // Set before the drop, because the label takes its size from the canvas: 216x108 is three
        // quarters of 288x144.
        EditionSettings::shared().defaultCanvasWidth = 288;
        EditionSettings::shared().defaultCanvasHeight = 144;
        ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_textbox_label"), QPointF(0, 0)));
        auto t = onlyTableText(p);
        EXPECT_EQ(t->bounds().size(), QSizeF(216, 108));
        // 288 / 500.0 * 30 is 17.28, cut to 17. The 500.0 keeps the division in floating point;
        // with whole numbers 288 / 500 would be 0.
        EXPECT_EQ(t->fontSize(), int(288 / 500.0 * 30));
    }
    {
        // Calendar year and a 12-hour clock beside AM/PM.
        Page p;
        ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_markup_timestamp"), QPointF(0, 0)));
        const QString stamp = onlyTableText(p)->textString();
        // Group 1 is the year and group 2 the hour, which may have one digit. The pattern alone
        // would accept an hour of 0 or 13, so the range is checked separately below.
        const QRegularExpression form(QStringLiteral("^[A-Z][a-z]{2} \\d\\d (\\d{4}) (\\d{1,2}):\\d\\d (AM|PM)$"));
        const QRegularExpressionMatch m = form.match(stamp);
        ASSERT_TRUE(m.hasMatch()) << stamp.toStdString();
        // A week-based year differs from the calendar year on some days around New Year, which is
        // what this comparison would catch.
        EXPECT_EQ(m.captured(1).toInt(), QDate::currentDate().year());
        EXPECT_LE(m.captured(2).toInt(), 12);
        EXPECT_GE(m.captured(2).toInt(), 1);
    }
}

// Writes real files, inserts each one and checks the placed size, the stored type and the original
// kept on disk. A second part feeds it files that cannot be read as pictures.
TEST(PicturesFromOutside, FilesKeepTheirSizeTypeAndTransparency)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("convert"));
    struct Case
    {
        const char *file;
        const char *format;
        QSize size;
        bool transparent;
        // Acts as an upper limit on the placed width: 900x300 with 450 becomes 450x150, while
        // 300x200 with 600 is not enlarged. With 0 the 1200x800 picture is still expected at
        // 600x400.
        int defaultWidth;
        QSizeF placed;
        // The stored type, which also ends the original's file name. "jpeg" is stored as JPG, the
        // mixed-case "Png" as PNG, and a GIF turns into PNG.
        const char *type;
    };
    const Case cases[] = {
        {"photo.jpg", "jpg", {300, 200}, false, 600, {300, 200}, "JPG"},
        {"big.png", "png", {1200, 800}, false, 600, {600, 400}, "PNG"},
        {"big.png", "png", {1200, 800}, false, 0, {600, 400}, "PNG"},
        {"wide.jpeg", "jpeg", {900, 300}, false, 450, {450, 150}, "JPG"},
        {"clear.Png", "png", {200, 100}, true, 600, {200, 100}, "PNG"},
        {"clear.gif", "gif", {120, 80}, true, 600, {120, 80}, "PNG"},
    };
    for (const Case &c : cases) {
        Page p;
        // Has to be set before the insertion below, which uses it to work out the placed size.
        EditionSettings::shared().defaultImageWidth = c.defaultWidth;
        const QString path = writePicture(p.temp.filePath(QString::fromLatin1(c.file)), c.size, c.transparent, c.format);
        ASSERT_TRUE(p.inserter.makeNewImageFromContentsOfFile(path, QPointF(30, 40))) << c.file;
        EXPECT_EQ(p.inserter.tempImagePath(), path);
        ASSERT_EQ(p.graphics().size(), 1);
        auto image = std::dynamic_pointer_cast<SKTImage>(p.graphics().first());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bounds(), QRectF(QPointF(30, 40), c.placed)) << c.file;
        EXPECT_EQ(image->imageType(), QString::fromLatin1(c.type)) << c.file;
        // The original beside the page is decodable and keeps its transparency.
        const QImage original(image->originalImagePath());
        ASSERT_FALSE(original.isNull()) << image->originalImagePath().toStdString();
        EXPECT_TRUE(image->originalImagePath().endsWith(QStringLiteral("o.") + QString::fromLatin1(c.type)));
        if (c.transparent) {
            // The bottom right pixel lies outside the painted block: in the GIF the block ends at
            // (60,40) and the pixel read is (119,79). An original flattened on the way would show
            // an alpha above 0 here.
            EXPECT_EQ(original.pixelColor(original.width() - 1, original.height() - 1).alpha(), 0) << c.file;
        }
    }
    // Neither a file of another kind nor a missing file inserts anything;
    // a file that is there but no picture is said.
    Page p;
    // The recorded alerts are shared by the whole program, so they are emptied first to make the
    // count of 2 below belong to these three calls.
    Alert::clearRecorded();
    testsupport::writeFile(p.temp.filePath(QStringLiteral("notes.txt")), "not a picture");
    EXPECT_FALSE(p.inserter.makeNewImageFromContentsOfFile(p.temp.filePath(QStringLiteral("notes.txt")), {}));
    testsupport::writeFile(p.temp.filePath(QStringLiteral("broken.png")), "not a picture either");
    EXPECT_FALSE(p.inserter.makeNewImageFromContentsOfFile(p.temp.filePath(QStringLiteral("broken.png")), {}));
    EXPECT_FALSE(p.inserter.makeNewImageFromContentsOfFile(p.temp.filePath(QStringLiteral("missing.png")), {}));
    EXPECT_TRUE(p.graphics().isEmpty());
    // One alert for notes.txt and one for broken.png. The missing file is refused silently, so a
    // third record here means that it has begun to raise an alert.
    ASSERT_EQ(Alert::recorded().size(), 2);
    for (const Alert::Record &r : Alert::recorded())
        EXPECT_EQ(r.title, QStringLiteral("Image Not Read"));
    Alert::clearRecorded();
}

// An opaque picture is used on purpose for the check: it has no alpha that would call for PNG, yet
// the type must still be PNG and not JPG.
TEST(PicturesFromOutside, APictureFromAnotherProgramIsAlwaysPNG)
{
    Page p;
    // With no default width set, the 1200x800 picture is expected at 600x400, the same as for a
    // file.
    EditionSettings::shared().defaultImageWidth = 0;
    Pasteboard board;
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    board.setImage(picture);
    ASSERT_TRUE(p.inserter.makeNewImageFromPasteboard(board, QPointF(50, 50)));
    auto image = std::dynamic_pointer_cast<SKTImage>(p.graphics().first());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bounds(), QRectF(50, 50, 600, 400));
    EXPECT_EQ(image->imageType(), QStringLiteral("PNG"));
    // A board that holds text and no picture must be refused, and the count of 1 at the end shows
    // that the refusal left the page as it was.
    Pasteboard empty;
    empty.setString(QStringLiteral("just text"));
    EXPECT_FALSE(p.inserter.makeNewImageFromPasteboard(empty, QPointF(50, 50)));
    EXPECT_EQ(p.graphics().size(), 1);
}
