// Edge cases of the inserters, one table or test per operation family.
#include "InsertionTestSupport.h"

#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTText.h"
#include "platform/Alert.h"

#include <QPainter>
#include <cmath>

using namespace instest;

namespace {

// The tests drive the inserters on a fresh Page and check three results: the property dictionary
// built for an object, the graphic placed in the document, and the picture files written to disk.
// The small helpers here make a text box request, write a plain picture and ask ImageMagick's
// identify what a file really holds. Drop points are mostly fractional, to show that they are cut
// to whole points. Edition settings, user defaults and recorded alerts are shared state, so tests
// that count alerts clear the record first.
QString identify(const QString &path)
{
    // The format string yields type, width and height, such as "PNG 40 30". Callers that want the
    // type alone take the first word.
    const auto r = testsupport::run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    // A failed run returns the tool's own message, so the comparison in the test fails and shows
    // the cause.
    return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QStringLiteral("error: ") + QString::fromUtf8(r.err);
}

// QImage::save picks the format from the suffix of `name`. The check is an EXPECT because a fatal
// gtest assertion can't be used in a function that returns a value.
QString writeColouredPicture(const QString &folder, const QString &name, const QColor &colour, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path));
    return path;
}

TextBoxRequest box(const QRectF &frame)
{
    TextBoxRequest s;
    s.text = QStringLiteral("t");
    s.frame = frame;
    return s;
}

} // namespace

// --- Text boxes ---

TEST(TextBoxes, DictionaryValuesFollowTheArguments)
{
    struct Case
    {
        const char *what;
        QString background, alignment, textType;
        bool nullLink;
        QString fontAlignment;
    };
    // The words left, center and right become "0", "1" and "2"; an empty word falls back to "0",
    // as left does.
    const QList<Case> cases = {{"clear fill", "CLEAR0", "left", "Text", false, "0"},
                               {"centred", "FFFFFF", "center", "Text", false, "1"},
                               {"unknown word", "FFFFFF", "", "Text", true, "0"},
                               {"right snippet", "336699", "right", "HTMLSnippet", false, "2"}};
    for (const Case &c : cases) {
        Page p;
        TextBoxRequest s = box(QRectF(10, 20, 100, 50));
        s.backgroundHex = c.background;
        s.alignment = c.alignment;
        s.textType = c.textType;
        if (c.nullLink)
            s.link = QString();
        p.inserter.addTextBox(s);
        // The first dictionary describes the box just added.
        const PropertyDictionary d = p.inserter.builtDictionaries().first();
        EXPECT_EQ(d.value("fontAlignment").toString(), c.fontAlignment) << c.what;
        EXPECT_EQ(d.value("backgroundHexColorString").toString(), c.background) << c.what;
        EXPECT_EQ(d.value("link").toString(), QString("")) << c.what;
        // In Qt a null string equals an empty one, so the comparison above can't tell them apart.
        // This line requires a null link to have been turned into an empty, non-null value.
        EXPECT_FALSE(d.value("link").toString().isNull()) << c.what;
        // The key must be absent for plain text, not merely empty.
        EXPECT_EQ(d.contains("snippetFormatFlag"), c.textType == "HTMLSnippet") << c.what;
        const QColor fill = static_cast<SKTText &>(*p.graphics().first()).fillColor();
        // "CLEAR0" must give a fully transparent fill, and the other colours must not.
        EXPECT_EQ(fill.alpha() == 0, c.background == "CLEAR0") << c.what;
    }
}

TEST(TextBoxes, InsetFlagAndSectionsPerEdition)
{
    {
        // With the default edition the inset shows in the level strings and the pixel margin stays
        // "0". The Brask page below puts the inset into the pixel margin, "20", instead.
        Page p;
        TextBoxRequest s = box(QRectF(10, 20, 100, 50));
        s.insetFlag = true;
        p.inserter.addTextBox(s);
        const PropertyDictionary d = p.inserter.builtDictionaries().first();
        EXPECT_EQ(d.value("leftMargin").toString(), "0");
        EXPECT_EQ(d.value("verticalAlignment").toString(), "0");
        EXPECT_EQ(d.value("topPaddingLevelString").toString(), "None");
        EXPECT_EQ(d.value("leftMarginLevelString").toString(), "XL");
        EXPECT_EQ(d.value("topMarginLevelString").toString(), "None");
    }
    {
        Page p(QStringLiteral("Brask"));
        // No section has been added and y is 5000, so the box belongs nowhere; -99 is the value
        // for that in both the section and the column.
        TextBoxRequest s = box(QRectF(10, 5000, 100, 50));
        s.insetFlag = true;
        auto g = p.inserter.addTextBox(s);
        const PropertyDictionary d = p.inserter.builtDictionaries().first();
        EXPECT_EQ(d.value("leftMargin").toString(), "20");
        EXPECT_EQ(d.value("topPaddingType").toString(), "pixel");
        EXPECT_EQ(d.value("verticalAlignment").toString(), "1");
        // Outside every section: no section, and no template's member either.
        EXPECT_EQ(g->sectionNumber(), -99);
        EXPECT_EQ(g->sectionColumnSpot(), -99);
    }
}

TEST(TextBoxes, NewestInFrontAndMenuOrigin)
{
    Page p;
    auto first = p.inserter.addTextBox(box(QRectF(0, 0, 10, 10)));
    auto second = p.inserter.addTextBox(box(QRectF(0, 0, 10, 10)));
    // Index 0 is the front, so the second box pushes the first back to index 1.
    EXPECT_EQ(p.doc.indexOfGraphic(second.get()), 0);
    EXPECT_EQ(p.doc.indexOfGraphic(first.get()), 1);

    Page empty;
    // The origin is (100, 30) from the visible corner, with the sum cut: 10.7 + 100 gives 110 and
    // 200.9 + 30 gives 230.
    EXPECT_EQ(empty.inserter.calculateOriginPoint(), QPointF(100, 30));
    empty.inserter.setVisibleOrigin(QPointF(10.7, 200.9));
    EXPECT_EQ(empty.inserter.calculateOriginPoint(), QPointF(110, 230));
    UserDefaults::standard().setBool(true, QStringLiteral("InsertNewAtEndFlag"));
    // With the flag set, x still follows the visible corner but y does not: the page is empty, so
    // y is 80 and not something past 200.
    EXPECT_EQ(empty.inserter.calculateOriginPoint(), QPointF(110, 80));
    // The defaults object is shared by the process, so a flag left set would move the origin in
    // later tests.
    UserDefaults::standard().removeObjectForKey(QStringLiteral("InsertNewAtEndFlag"));
}

// --- Shapes, zoom bubbles, badge ---

TEST(ZoomBubbles, ColoursBySortAndTheMagnifiedImage)
{
    Page p;
    for (const int zoom : {0, 1}) {
        auto g = p.inserter.addZoomBubbleTextbox_drag(QPointF(5, 5), 1000, QStringLiteral("star"), zoom);
        const PropertyDictionary d = p.inserter.builtDictionaries().first();
        // The last argument picks the colour, and the border and the letters must agree on it.
        const QString hex = zoom ? "EE0000" : "555555";
        EXPECT_EQ(d.value("borderHexColorString").toString(), hex);
        EXPECT_EQ(d.value("fontColor").toString(), hex);
        EXPECT_EQ(g->bounds().size(), QSizeF(100, 100));
        EXPECT_EQ(d.value("borderWidth").toString(), "2");
        EXPECT_EQ(d.value("fontAlignment").toString(), "1");
    }

    // A 400 x 400 picture with four coloured quarters; the bubble covers
    // 100 x 100 of the top-left quarter's lower-right corner.
    Page q;
    QImage picture(400, 400, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 200, 200, Qt::red);
    painter.fillRect(200, 0, 200, 200, Qt::green);
    painter.fillRect(0, 200, 200, 200, Qt::blue);
    painter.fillRect(200, 200, 200, 200, Qt::yellow);
    // Painting has to end before the picture is handed to the request.
    painter.end();
    ImageRequest request;
    request.image = picture;
    // Pixel size, display size and frame are equal, so one point on the page is one pixel of the
    // picture and page positions can be read straight as pixel positions.
    request.pixelSize = picture.size();
    request.displaySize = picture.size();
    request.frame = QRectF(0, 0, 400, 400);
    auto image = q.inserter.addImageIntoArray(request);
    // The bubble spans 150 to 250 both ways, so the point (200, 200) where the four colours meet
    // lies at its middle.
    auto bubble = q.inserter.addZoomBubbleTextbox_drag(QPointF(150, 150), 0, QStringLiteral("rectangle"), 1);
    q.select(bubble);
    ASSERT_TRUE(q.inserter.shouldShowCreateZoomBubble());
    auto zoomed = q.inserter.createZoomBubble();
    ASSERT_TRUE(zoomed);
    // The zoom image keeps the bubble's corner and is three times its 100 x 100 size.
    EXPECT_EQ(zoomed->bounds(), QRectF(150, 150, 300, 300));
    const QImage out = static_cast<SKTImage &>(*zoomed).contents();
    ASSERT_EQ(out.size(), QSize(300, 300));
    // Three times magnified: each quarter of the bubble is 150 pixels.
    EXPECT_EQ(QColor(out.pixel(10, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(out.pixel(290, 10)), QColor(Qt::green));
    EXPECT_EQ(QColor(out.pixel(10, 290)), QColor(Qt::blue));
    EXPECT_EQ(QColor(out.pixel(290, 290)), QColor(Qt::yellow));
    EXPECT_EQ(zoomed->borderWidth(), 3);
    Q_UNUSED(image);

    // With a default image width of 200 the zoom image is 200 x 200.
    EditionSettings::shared().defaultImageWidth = 200;
    // The selection holds indexes, and adding the zoom image may have moved the bubble, so its
    // index is looked up again.
    q.selection = {q.doc.indexOfGraphic(bubble.get())};
    auto small = q.inserter.createZoomBubble();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->bounds().size(), QSizeF(200, 200));
}

TEST(Badge, TextAndPictureShareOneNewGroup)
{
    Page p;
    p.inserter.addZibLink_drag(QPointF(40.9, 60.2), 4);
    ASSERT_EQ(p.graphics().size(), 2);
    auto picture = p.graphics().at(0);
    auto text = p.graphics().at(1);
    EXPECT_EQ(picture->className(), "SKTImage");
    EXPECT_EQ(picture->bounds(), QRectF(40, 60, 50, 50));
    // The text starts 5 to the right of the 50-wide picture, 40 + 50 + 5 = 95, and 10 lower. Being
    // 40 high, it ends level with the picture at 110.
    EXPECT_EQ(text->bounds(), QRectF(95, 70, 220, 40));
    EXPECT_EQ(picture->groupNumber(), text->groupNumber());
    EXPECT_EQ(static_cast<SKTText &>(*text).textString(), "Proudly web designed with Zib");
}

// --- Lines and branches ---

TEST(Branches, AnglesRadiusAndHalo)
{
    struct Case
    {
        int spread, count;
        QList<double> degrees;
    };
    // The step is the spread divided by the count in whole degrees: 360 / 5 is 72 and -90 / 2 is
    // -45, but 45 / 100 is cut to 0, so a hundred branches lie on one line.
    const QList<Case> cases = {{360, 5, {0, 72, 144, 216, 288}}, {45, 100, QList<double>(100, 0.0)}, {-90, 2, {0, -45}}};
    for (const Case &c : cases) {
        Page p;
        EditionSettings::shared().showAddBranchCommand = true;
        TextBoxRequest s = box(QRectF(500, 300, 100, 40));
        s.backgroundHex = "CLEAR0";
        auto style = p.inserter.addTextBox(s);
        p.select(style);
        ASSERT_TRUE(p.inserter.addBranchShown());
        BranchSettings b;
        b.count = c.count;
        b.spread = c.spread;
        b.size = 0.5;
        b.distance = 100;
        p.inserter.addMultipleShapesSelected(b);
        // Front to back: the style box, then copy and line pairs, the halo last.
        const SKTGraphicList &g = p.graphics();
        // The style box and the halo make 2, and a branch adds a copy and its line.
        ASSERT_EQ(g.size(), 2 + 2 * c.count);
        EXPECT_EQ(g.first(), style);
        const SKTGraphicPtr halo = g.last();
        // The halo has twice the width and height of the style box and the same centre, (550,
        // 320).
        EXPECT_EQ(halo->bounds(), QRectF(450, 280, 200, 80));
        EXPECT_EQ(halo->backgroundHexColorString(), "CLEAR0");
        // The distance grows with whole tens of branches and never falls below one step: 5
        // branches give 100, and 100 branches give 10 * 100 = 1000.
        const double r = std::max(1, c.count / 10) * 100.0;
        for (int i = 0; i < c.count; ++i) {
            auto line = std::dynamic_pointer_cast<SKTLine>(g.at(g.size() - 2 - 2 * i));
            ASSERT_TRUE(line) << c.spread;
            const double a = c.degrees.at(i) * M_PI / 180;
            // The end is measured from the centre of the style box and cut to whole points. At -45
            // degrees and radius 100 it is (620, 249), since y grows downward. The tolerance of
            // one point below allows for a cut made at another stage.
            const QPointF end(int(std::cos(a) * r + 550), int(std::sin(a) * r + 320));
            EXPECT_NEAR(line->endPoint().x(), end.x(), 1.0) << c.spread << " " << i;
            EXPECT_NEAR(line->endPoint().y(), end.y(), 1.0) << c.spread << " " << i;
            const SKTGraphicPtr copy = g.at(g.size() - 3 - 2 * i);
            // A size of 0.5 halves the 100 x 40 style box.
            EXPECT_EQ(copy->bounds().size(), QSizeF(50, 20));
        }
    }
}

TEST(Lines, MenuLineAndArrowCommandsTouchOnlyLines)
{
    Page p;
    auto line = std::static_pointer_cast<SKTLine>(p.inserter.addLine(QStringLiteral("dashed")));
    EXPECT_TRUE(line->drawBeginArrow());
    EXPECT_FALSE(line->drawEndArrow());
    auto text = p.inserter.addTextBox(box(QRectF(0, 0, 10, 10)));
    p.select(line);
    p.select(text);
    // A text box in the selection hides the arrow options, yet the start arrow state and the arrow
    // command still reach the selected line.
    EXPECT_FALSE(p.inserter.arrowOptionsShown());
    EXPECT_TRUE(p.inserter.showHideStartArrow());
    p.inserter.setArrows(true, false);
    EXPECT_FALSE(line->drawBeginArrow());
    EXPECT_FALSE(p.inserter.showHideStartArrow());

    Alert::clearRecorded();
    p.selection.clear();
    EXPECT_FALSE(p.inserter.multiplyNewShapes());
    // The record was cleared above, so this one alert comes from the call with nothing selected.
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, "Nothing Selected");
    Alert::clearRecorded();
}

// --- Widgets ---

TEST(Widgets, NavbarsAndMenus)
{
    Page p;
    auto bar = p.inserter.addNavbar(QPointF(500, 123.7), ObjectInserter::Navbar::Plain);
    // A navbar ignores the x of the drop and starts at the left edge; y is kept and cut.
    EXPECT_EQ(bar->bounds(), QRectF(0, 123, 1200, 50));
    EXPECT_EQ(bar->sectionNumber(), 1);
    for (const myTextViewPtr &c : bar->cellHelperArray())
        EXPECT_EQ(c->sectionNumber(), 1);
    auto menu = p.inserter.addNavbar(QPointF(0, 0), ObjectInserter::Navbar::Dropdown);
    ASSERT_EQ(menu->cellHelperArray().size(), 20);
    // Row 0 holds the menu headings. The rows below start with blank text in their first column.
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(menu->grabSelectedTableCellHelper(row, 0)->text(), QString());
    EXPECT_EQ(menu->grabSelectedTableCellHelper(0, 2)->text(), "Main Menu Item 2");
    EditionSettings::shared().defaultSectionWidth = 980;
    EXPECT_EQ(p.inserter.addNavbar(QPointF(0, 0), ObjectInserter::Navbar::Fixed)->bounds().width(), 980);

    Page r(QStringLiteral("Brask"));
    auto s = r.inserter.addSection({"4", "8"}, 2, QPointF(0, 100));
    const QRectF cell = cellRect(s, 1);
    auto inCell = r.inserter.addNavbar(cell.topLeft() + QPointF(5, 5), ObjectInserter::Navbar::Centered);
    // Inside a section's cell the navbar takes its width from the cell, less 2 and 4, instead of
    // the page. It also takes over the cell's section and column.
    EXPECT_EQ(inCell->bounds().width(), cell.width() - 2 - 4);
    EXPECT_EQ(inCell->sectionNumber(), s->sectionNumber());
    EXPECT_EQ(inCell->sectionColumnSpot(), 1);
}

TEST(Widgets, PanelsAndCaptionsLandAtTheDropPointAndCarryTheirPicture)
{
    Page p;
    auto carousel = p.inserter.addWidget(QPointF(300, 340.9), ObjectInserter::Widget::TextCarousel);
    // As with navbars, x goes to 0 and y is cut to a whole point.
    EXPECT_EQ(carousel->bounds().topLeft(), QPointF(0, 340));
    auto panel = p.inserter.addWidget(QPointF(300, 500.5), ObjectInserter::Widget::CollapsibleTextPanel);
    EXPECT_EQ(panel->bounds().topLeft(), QPointF(0, 500));
    EXPECT_EQ(panel->grabSelectedTableCellHelper(0, 0)->height(), 50);
    EXPECT_EQ(panel->grabSelectedTableCellHelper(1, 0)->height(), 100);
    auto imagePanel = p.inserter.addWidget(QPointF(0, 900), ObjectInserter::Widget::CollapsibleImagePanel);
    EXPECT_EQ(imagePanel->grabSelectedTableCellHelper(0, 0)->height(), 315);
    EXPECT_EQ(imagePanel->grabSelectedTableCellHelper(1, 0)->height(), 45);
    EXPECT_EQ(imagePanel->grabSelectedTableCellHelper(2, 0)->height(), 90);
    ASSERT_EQ(imagePanel->imageArray().size(), 1);
    EXPECT_EQ(imagePanel->imageArray().first()->rowSpot(), 0);
    // The widget added last is the selected table.
    EXPECT_EQ(p.inserter.selectedTable(), imagePanel);
    auto caption = p.inserter.addWidget(QPointF(0, 1500), ObjectInserter::Widget::PhotoHoverCaption);
    EXPECT_EQ(caption->grabSelectedTableCellHelper(1, 0)->height(), 200);
    ASSERT_EQ(caption->imageArray().size(), 1);
    // Two widgets showing the same kind of sample must not share an image name, or they would
    // depend on one file.
    EXPECT_NE(caption->imageArray().first()->imageName(), imagePanel->imageArray().first()->imageName());
    // This reads the sample in the temporary work folder, checking that the content is PNG and not
    // just the suffix.
    EXPECT_EQ(identify(p.temp.path() + "/work/photo_placeholder.png").section(' ', 0, 0), "PNG");
}

TEST(Widgets, AnUnwritableSampleIsReportedAndTheWidgetStandsWithoutIt)
{
    Page p;
    // The temporary work folder is a file: nothing can be written in it.
    const QString blocked = p.temp.path() + "/blocked";
    // A path beneath a regular file can't be created, so the write fails whatever permissions the
    // test runs with.
    testsupport::writeFile(blocked, "x");
    EditionSettings::shared().tempWorkFolderPath = blocked;
    Alert::clearRecorded();
    auto panel = p.inserter.addWidget(QPointF(0, 10), ObjectInserter::Widget::PhotoHoverCaption);
    // The failure costs the widget its picture, not its existence.
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->imageArray().isEmpty());
    // The count is taken before the slideshow is added, so it covers the caption widget alone.
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, "Sample Picture Not Written");
    auto show = p.inserter.addSlideshow_drag(QPointF(0, 600));
    // A slideshow with no sample written is still returned, with zero slides.
    EXPECT_EQ(show->totalNumofSlides(), 0);
    Alert::clearRecorded();
}

// --- Tables ---

TEST(Tables, ResponsiveTableWidthsFromSpans)
{
    struct Case
    {
        int pageWidth;
        QStringList spans;
        QList<int> widths;
        int tableWidth;
    };
    // The table is as wide as the page, up to 1000. A cell gets its span's share of the sum of the
    // spans, cut to a whole number: 1000 / 12 * 4 gives 333, and spans 4 and 6 on 600 give 600 /
    // 10 * 4 = 240 and 360. The cut can leave the cells short of the table, as 3 * 333 = 999
    // shows.
    const QList<Case> cases = {{1000, {"4", "4", "4"}, {333, 333, 333}, 1000},
                               {1200, {"4", "8"}, {333, 666}, 1000},
                               {1000, {"2", "10"}, {166, 833}, 1000},
                               {600, {"4", "6"}, {240, 360}, 600}};
    for (const Case &c : cases) {
        Page p;
        p.doc.setDocSpecificPageWidth(c.pageWidth);
        auto t = p.inserter.addTable_Responsive(c.spans, int(c.spans.size()), QPointF(10.5, 20.5));
        EXPECT_EQ(t->bounds(), QRectF(10, 20, c.tableWidth, 100));
        for (int i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(t->cellHelperArray().at(i)->width(), c.widths.at(i)) << c.pageWidth;
        EXPECT_EQ(t->cellHelperArray().first()->borderLine(), "solid");
    }
    // A page without its own width takes the edition's, at most 1000.
    Page p;
    p.doc.setDocSpecificPageWidth(0);
    const int expected = std::min(1000, EditionSettings::shared().defaultCanvasWidth);
    // A default canvas width of zero would make the comparison below meaningless, so it is ruled
    // out first.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(p.inserter.addTable_Responsive({"6", "6"}, 2, QPointF(0, 0))->bounds().width(), expected);
    // No spans, no table.
    EXPECT_EQ(p.inserter.addTable_Responsive({}, 0, QPointF(0, 0)), nullptr);

    Page r(QStringLiteral("Brask"));
    auto s = r.inserter.addSection({"6", "6"}, 2, QPointF(0, 100));
    const QRectF cell = cellRect(s, 0);
    auto t = r.inserter.addTable_Responsive({"6", "6"}, 2, cell.topLeft() + QPointF(4, 4));
    // The same 2 and 4 come off the cell's width as for a navbar dropped into a cell.
    const int w = int(cell.width()) - 2 - 4;
    EXPECT_EQ(t->bounds().width(), w);
    EXPECT_EQ(t->cellHelperArray().at(0)->width(), int(float(w) / 12 * 6));
    // A table nested in a section's cell has no border line, while one placed on a plain page has
    // a solid one.
    EXPECT_EQ(t->cellHelperArray().at(0)->borderLine(), "none");
}

TEST(Tables, StripsAndTwoWidthTablesBelongToNoSection)
{
    Page p(QStringLiteral("Brask"));
    auto s = p.inserter.addSection({"12"}, 1, QPointF(0, 100));
    const QPointF inside = cellRect(s, 0).topLeft() + QPointF(5, 5);
    // The drop point lies inside a section's cell, where a navbar would join the section. These
    // three tables must keep -99 all the same.
    for (auto t : {p.inserter.addTable_Strip(inside, false), p.inserter.addTable_Strip(inside, true),
                   p.inserter.addTable_multiColumnWidth_drag(inside)}) {
        EXPECT_EQ(t->sectionNumber(), -99);
        EXPECT_EQ(t->bounds().topLeft(), QPointF(int(inside.x()), int(inside.y())));
    }
    // A new cell is made without a page: it starts in row 0 with no width and null text, but
    // already has its font.
    auto cell = ObjectInserter::createNewTableCell();
    EXPECT_EQ(cell->rowSpot(), 0);
    EXPECT_EQ(cell->width(), 0);
    EXPECT_EQ(cell->text(), QString());
    EXPECT_EQ(cell->textView().font().family(), "Helvetica Neue");
    EXPECT_EQ(cell->textView().font().pointSize(), 25);
}

TEST(Tables, ContentsAndSitemapsFromThePageTiles)
{
    Page p;
    // The third tile has no title. It gets no row in the contents, yet it still counts in the
    // numbering.
    p.tiles = {{"One", "one.html"}, {"Two", "two.html"}, {"", "three.html"}, {"Four", "four.html"}, {"Five", "five.html"}};
    auto toc = p.inserter.addTableOfContents(QPointF(10.8, 20.2));
    // Four rows of 50 give the height of 200.
    EXPECT_EQ(toc->bounds(), QRectF(10, 20, 1050, 200));
    EXPECT_EQ(toc->gridType(), "TableOfContents");
    QStringList numbers;
    for (const myTextViewPtr &c : toc->cellHelperArray()) {
        if (c->columnSpot() == 1) {
            numbers << c->text();
            EXPECT_EQ(c->fixedWidthFlag(), 1);
        }
    }
    // The numbers are positions in the tile list, counted from 0, so 2 is skipped along with the
    // untitled tile.
    EXPECT_EQ(numbers, QStringList({"0", "1", "3", "4"}));
    // Rows are counted without the untitled tile, so row 2 is the fourth tile.
    EXPECT_EQ(toc->grabSelectedTableCellHelper(2, 0)->link(), "four.html");

    p.tiles = {{"One", "one.html"}, {"Two", "two.html"}, {"Three", "three.html"}};
    // A sitemap starts 100 right of and 80 below the visible corner. The horizontal one is a
    // single row 40 high; the vertical one below has three such rows, 120 in all, and moves down
    // by the 2000 scrolled.
    EXPECT_EQ(p.inserter.addTableOfSitemapHorizontal()->bounds(), QRectF(100, 80, 1050, 40));
    p.inserter.setVisibleOrigin(QPointF(0, 2000));
    EXPECT_EQ(p.inserter.addTableOfSitemapVertical()->bounds(), QRectF(100, 2080, 350, 120));

    // An empty listing still gives a row that can be laid out.
    p.tiles.clear();
    auto empty = p.inserter.addTableOfContents(QPointF(0, 0));
    EXPECT_EQ(empty->numOfRows(), 1);
    // The single row keeps both its cells, title and number, so lookups by row and column still
    // work.
    EXPECT_EQ(empty->cellHelperArray().size(), 2);
    EXPECT_EQ(empty->bounds().height(), 50);
    auto emptyMap = p.inserter.addTableOfSitemapVertical();
    EXPECT_EQ(emptyMap->cellHelperArray().size(), 1);
}

// --- Slideshow, snippets ---

TEST(Slideshows, SampleSlidesAreRealPicturesOfTheirNamedType)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("identify"));
    Page p;
    auto show = p.inserter.addSlideshow_drag(QPointF(20.5, 30.5));
    EXPECT_EQ(show->bounds(), QRectF(20, 30, 500, 250));
    EXPECT_EQ(p.inserter.selectedSlideshow(), show);
    ASSERT_EQ(show->totalNumofSlides(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(identify(p.temp.path() + QStringLiteral("/work/slide%1.JPG").arg(i)).section(' ', 0, 0), "JPEG");
    QStringList names;
    for (const TransformViewPtr &slide : show->imageArray()) {
        names << slide->imageName();
        // The slide's own original is checked as well as the sample in the work folder.
        EXPECT_EQ(identify(slide->originalImagePath()).section(' ', 0, 0), "JPEG");
    }
    EXPECT_EQ(names, QStringList({"image0", "image1", "image2"}));
}

TEST(Snippets, CodesSizesAndTheNotice)
{
    Page p(QStringLiteral("Brask"));
    auto s = p.inserter.addSection({"12"}, 1, QPointF(0, 100));
    Alert::clearRecorded();
    ASSERT_TRUE(p.inserter.dropPaletteItem("zib_buynowbutton", cellRect(s, 0).topLeft() + QPointF(5.5, 5.5)));
    auto snippet = p.graphics().first();
    EXPECT_EQ(snippet->bounds().size(), QSizeF(700, 200));
    // Even when dropped into a section's cell, a snippet keeps its fixed 700 x 200 size and joins
    // no section.
    EXPECT_EQ(snippet->sectionNumber(), -99);
    EXPECT_EQ(snippet->backgroundHexColorString(), "DCDCDC");
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, "Looking for more Buy Button styles?");
    EXPECT_EQ(Alert::recorded().first().buttons, QStringList({"OK"}));
    Alert::clearRecorded();
    // The flag picks the shape of the video frame: false for 4 by 3, true for 16 by 9.
    EXPECT_TRUE(ObjectInserter::snippetCode(ObjectInserter::Snippet::Video, false).contains("embed-responsive-4by3"));
    EXPECT_TRUE(ObjectInserter::snippetCode(ObjectInserter::Snippet::Video, true).contains("embed-responsive-16by9"));
}

// --- Pictures into grids and tables ---

TEST(GridPictures, ReadingOrderFromTheTouchedSpotSurplusDropped)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("identify"));
    // From the middle spot of a 3 x 3 grid 9 - 4 = 5 spots remain, so five pictures fit exactly
    // and seven leave two over.
    for (const int count : {5, 7}) {
        Page p;
        PropertyDictionary d;
        d.insert("bounds", SKTForms::stringFromRect(QRectF(0, 0, 300, 300)));
        auto grid = std::static_pointer_cast<SKTGalleryGrid>(SKTGraphic::graphicWithProperties("SKTGalleryGrid", d));
        grid->setNumOfGalleryColumns(3);
        grid->setNumOfGalleryRows(3);
        p.doc.insertGraphic(grid, 0);
        p.inserter.setSelectedGalleryGrid(grid);
        // The cells are 100 x 100, so (150, 150) is the centre of the middle one, clear of any
        // border.
        p.inserter.setLastTouchPoint(QPointF(150, 150)); // spot (1, 1)
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << writeColouredPicture(p.temp.path(), QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"),
                                  QColor::fromHsv(i * 40, 200, 200));
        p.inserter.proceedsToAddGalleryImages(paths);
        ASSERT_EQ(grid->imageArray().size(), 5) << count;
        const QList<QPoint> spots = {{1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
        for (int i = 0; i < 5; ++i) {
            const TransformViewPtr r = grid->imageArray().at(i);
            // QPoint serves here as a (row, column) pair, not as x and y.
            EXPECT_EQ(QPoint(r->rowSpot(), r->columnSpot()), spots.at(i)) << count << " " << i;
            EXPECT_EQ(r->imageType(), i % 2 ? "PNG" : "JPG");
            // The stored original must keep its real format and its full 40 x 30 size, whatever
            // the size of the cell.
            EXPECT_EQ(identify(r->originalImagePath()), QString("%1 40 30").arg(i % 2 ? "PNG" : "JPEG"));
        }
    }
}

TEST(GridPictures, ATableCellGivenAPictureLosesItsTextAndUnreadableFilesAreSkipped)
{
    Page p;
    auto table = p.inserter.addTable_drag(QPointF(0, 0));
    table->grabSelectedTableCellHelper(0, 1)->setText("words");
    table->grabSelectedTableCellHelper(0, 2)->setText("more");
    // The cells are laid out after the text changes and before the rectangle is read, so the touch
    // point falls in the cell as it now stands.
    table->layoutCells();
    p.inserter.assignNewSelectedTable(table);
    const QRect second = table->grabSelectedCellRect(0, 1);
    p.inserter.setLastTouchPoint(second.center());
    const QString broken = p.temp.path() + "/broken.png";
    testsupport::writeFile(broken, "not a picture");
    Alert::clearRecorded();
    // The red picture goes to the touched column 1. The next file can't be decoded, so column 2
    // gets no picture and must keep its text.
    p.inserter.proceedsToAddGalleryImagesToTable({writeColouredPicture(p.temp.path(), "a.png", Qt::red), broken});
    ASSERT_EQ(table->imageArray().size(), 1);
    EXPECT_EQ(table->imageArray().first()->columnSpot(), 1);
    EXPECT_EQ(table->grabSelectedTableCellHelper(0, 1)->text(), QString());
    EXPECT_EQ(table->grabSelectedTableCellHelper(0, 2)->text(), "more");
    ASSERT_EQ(Alert::recorded().size(), 1);
    // The alert has to name the file, so the user can tell which of several was skipped.
    EXPECT_TRUE(Alert::recorded().first().text.contains("broken.png"));
    Alert::clearRecorded();
}

TEST(Originals, AFailedWriteKeepsTheOldOriginal)
{
    Page p;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = p.inserter.saveOriginalImage(red, "image7", "PNG", false, red.size());
    // The file name is the image name, an "o" and the type, inside the page's folder.
    EXPECT_EQ(path, p.pageFolder() + "/image7o.PNG");
    ASSERT_EQ(QImage(path).size(), QSize(20, 10));
    // Nothing to encode: the write fails and the old original stays.
    QString error;
    // The name and type match the first save, so this call aims at the file already there. A null
    // image has nothing to encode, which makes the write fail.
    p.inserter.saveOriginalImage(QImage(), "image7", "PNG", false, QSize(20, 10), &error);
    EXPECT_FALSE(error.isEmpty());
    // Reading the file back proves that it was neither emptied nor removed by the failed save.
    EXPECT_EQ(QImage(path).size(), QSize(20, 10));
}
