/*
 * Checks the CSS rules, script and HTML that the slideshow, gallery and table writers make from
 * small models built by hand. Each test lists its graphics front to back, builds a WriterContext
 * from that list, runs a writer and looks for exact fragments in the result. Numbers and layers
 * count from the back, so the last graphic in a list gets number 0 and z-index 1. Slideshows write
 * their own slide elements, while galleries and tables queue their pictures and cells in the
 * context. The image and text passes then turn that queue into rules and elements, so they have to
 * run after the grid writer on the same context.
 */
#include "WriterTestSupport.h"
#include "htmlgen/GalleryWriter.h"
#include "htmlgen/ImageWriter.h"
#include "htmlgen/SlideshowWriter.h"
#include "htmlgen/TableWriter.h"
#include "htmlgen/TextBoxWriter.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

using namespace writertest;

namespace {
// Gives the record a name and type but no pixels or bounds, which is enough for tests that look
// only at the generated text.
TransformViewPtr makePicture(const QString &name)
{
    auto p = std::make_shared<TransformView>();
    p->setImageName(name);
    p->setImageType(QStringLiteral("PNG"));
    p->setSelectable(true);
    return p;
}

// Names the slides image1, image2 and so on in list order, so a test can tell from the names in
// which order they were written. Zero slides gives an empty slideshow.
std::shared_ptr<SKTSlideshow> makeSlideshow(QRectF bounds, int slides, int automatic)
{
    auto s = std::make_shared<SKTSlideshow>();
    s->setBounds(bounds);
    s->setSlideShowAutomaticFlag(automatic);
    for (int i = 0; i < slides; ++i)
        s->addIntoImageArray(makePicture(QStringLiteral("image%1").arg(i + 1)));
    return s;
}

// Builds the cells row by row, with text such as r1c0 naming the spot. Cell sizes use integer
// division: 200 wide with 2 columns gives 100. The divisions sit inside the loops, so zero rows or
// columns would give a table without cells, not a division by zero.
std::shared_ptr<SKTTable> makeTable(QRectF bounds, int rows, int columns)
{
    auto t = std::make_shared<SKTTable>();
    t->setGridType(QStringLiteral("table"));
    t->setNumOfRows(rows);
    t->setNumOfColumns(columns);
    myTextViewList cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto cell = std::make_shared<myTextView>();
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            cell->setWidth(int(bounds.width()) / columns);
            cell->setHeight(int(bounds.height()) / rows);
            cell->setText(QStringLiteral("r%1c%2").arg(r).arg(c));
            cells.append(cell);
        }
    }
    t->setCellHelperArray(cells);
    t->setBounds(bounds);
    return t;
}
} // namespace

TEST(SlideshowWriter, NumberingScriptAndSlides)
{
    // The front slideshow comes first in the list and so gets number 1. The empty one behind it
    // gets number 0, which is why the fragments below use both suffixes.
    auto front = makeSlideshow({0, 0, 300, 200}, 4, 1);
    auto back = makeSlideshow({10, 400, 100, 50}, 0, 0);
    SKTGraphicList graphics{front, back};
    WriterContext ctx = contextFor(graphics);
    const SlideshowPassTexts t = writeSlideshows(graphics, ctx);

    EXPECT_CONTAINS(t.slideshowRules, "\n.slideshow0{position:absolute;left:10px;top:400px;z-index:1;width:100px;height:50px;"
                                      "border:0px solid 000;overflow:hidden;margin:0 auto;fixed:0;groupNumber:-99;autoStart:0;"
                                      "templateName:maintemplate;");
    EXPECT_CONTAINS(t.slideshowRules, "#slideshow_all1{width:300px;height:200px;position:absolute;overflow: hidden;margin: 0 auto;}\n"
                                      ".slide1{width: 300px;float: left;}\n\n");
    // 100 is half of the front slideshow's height of 200.
    EXPECT_CONTAINS(t.slideshowButtonRules, "top: 100.000000px;");
    // The total width is the slide count times the slide width: 4 * 300 = 1200.
    EXPECT_CONTAINS(t.slideshowScript, "var numOfSlides1 = 4;\n var currentSlide1 = 0;\n var totalWidth1 = 1200.000000;\nvar slideWidth1=300.000000;");
    // Each automatic slideshow has its own timer; others have none.
    EXPECT_CONTAINS(t.slideshowScript, "var autoStart1 = setInterval(showNextSlide1, 5000);");
    // The timer variable carries the slideshow's number, so clearing it stops this slideshow and
    // leaves any other one on the page running.
    EXPECT_CONTAINS(t.slideshowScript, "clearInterval(autoStart1);");
    EXPECT_NOT_CONTAINS(t.slideshowScript, "autoStart0");
    // An empty slideshow still gets its block; slides are written last first.
    EXPECT_CONTAINS(t.slideshowBody, "<div class=slideshow0>\n<div id=slideshow_all0>\n</div><div id=\"previousButton0\"><</div>\n"
                                     "<div id=\"nextButton0\">></div></div>\n");
    // indexOf returns -1 for missing text. With s4 known to be at least 0, s4 < s1 also proves
    // that image1 was found.
    const qsizetype s4 = t.slideshowBody.indexOf(QStringLiteral("image4@2x"));
    const qsizetype s1 = t.slideshowBody.indexOf(QStringLiteral("image1@2x"));
    ASSERT_GE(s4, 0);
    EXPECT_LT(s4, s1);
    EXPECT_CONTAINS(t.slideshowBody, "<div class=\"slide1\"><img src=\"page1/image1@2x.PNG\" class=\"image1 img-responsive\"></div>\n");
    // The slides are queued in the context as well as written into the slideshow body. The empty
    // slideshow adds nothing, so the count is 4 + 0.
    EXPECT_EQ(ctx.imageViewArray.size(), 4);
    EXPECT_EQ(ZIB_FIELD(*slidesOf(*front).first(), slideShowNumber, -1), 1);
}

TEST(SlideshowWriter, SlideLinksAndMissingNames)
{
    auto show = makeSlideshow({0, 0, 100, 100}, 2, 0);
    // These are the records the slideshow itself holds, not copies: changes made here reach the
    // writer, and the name it assigns can be read back below.
    const auto slides = slidesOf(*show);
    // A bare scheme counts as no link, so this slide's img follows its div directly with no anchor
    // between them.
    slides.at(0)->setLink(QStringLiteral("http://"));
    slides.at(1)->setLink(QStringLiteral("http://a.example/\"x"));
    slides.at(1)->setImageName(QString());
    ZIB_SET_FIELD(*slides.at(1), AltText, QStringLiteral("A <b>"));
    SKTGraphicList graphics{show};
    WriterContext ctx = contextFor(graphics);
    const SlideshowPassTexts t = writeSlideshows(graphics, ctx);
    // A slide without a name is given image500, and the name is stored in the model so that the
    // rules, the element and the record agree.
    EXPECT_EQ(slides.at(1)->imageName(), QStringLiteral("image500"));
    // The quote in the link and the angle brackets in the alternative text are escaped, so neither
    // can close its attribute or open a tag. No link option was set, and the target comes out as
    // _self.
    EXPECT_CONTAINS(t.slideshowBody, "<div class=\"slide0\"><a href=\"http://a.example/&quot;x\" target=\"_self\" "
                                     "title=\"A &lt;b&gt;\"><img src=\"page1/image500@2x.PNG\"");
    EXPECT_CONTAINS(t.slideshowBody, "<div class=\"slide0\"><img src=\"page1/image1@2x.PNG\"");
}

TEST(GalleryWriter, NumbersRulesAndPictures)
{
    // This gallery has no pictures. It still gets a rule, numbered 1 because it lies in front, but
    // it adds nothing to the image queue.
    auto front = std::make_shared<SKTGalleryGrid>();
    front->setBounds({0, 0, 200, 200});
    front->setNumOfGalleryRows(2);
    front->setNumOfGalleryColumns(2);
    front->setShadowFlag(1);
    auto back = std::make_shared<SKTGalleryGrid>();
    back->setBounds({300, 0, 100, 100});
    back->setNumOfGalleryRows(1);
    back->setNumOfGalleryColumns(1);
    auto picture = makePicture(QStringLiteral("image7"));
    picture->setRowSpot(0);
    picture->setColumnSpot(0);
    back->addIntoImageArray(picture);
    SKTGraphicList graphics{front, back};
    // Stamps each picture with the number of its gallery, counted from the back. The image pass
    // later prints that number, so this has to happen before the picture is written.
    populateGalleryImageDimensions(graphics);
    EXPECT_EQ(ZIB_FIELD(*picture, galleryNumber, -1), 0);
    WriterContext ctx = contextFor(graphics);
    const QString rules = writeGalleries(graphics, ctx);
    EXPECT_CONTAINS(rules, "\n.galleryGrid0{position:absolute;left:300px;top:0px;z-index:1;width:100px;height:100px;fixed:0;"
                           "numOfRows:1;numOfColumns:1;groupNumber:-99;");
    EXPECT_CONTAINS(rules, "galleryNumber:0;");
    EXPECT_CONTAINS(rules, "\n.galleryGrid1{position:absolute;left:0px;top:0px;z-index:2;");
    ASSERT_EQ(ctx.imageViewArray.size(), 1);
    // The picture is then written by the image pass at the gallery's z-index.
    const ImagePassTexts images = writeImages(ctx);
    EXPECT_CONTAINS(images.imageRules, ".image7{position:absolute;");
    EXPECT_CONTAINS(images.imageRules, "z-index:1;");
    EXPECT_CONTAINS(images.imageBody, "<div class=image7>");
    // The picture belongs to a gallery only, so its slideshow and table numbers are written as
    // -99.
    EXPECT_CONTAINS(images.imageRules, "slideShowNumber:-99;");
    EXPECT_CONTAINS(images.imageRules, "galleryNumber:0;galleryRowSpot:0;galleryColumnSpot:0;tableNumber:-99;");
}

TEST(TableWriter, NumbersRulesCellsAndCellPicture)
{
    // The three tables are listed front to back, so t0 becomes table 2, t1 becomes table 1 and t2
    // becomes table 0. The scroll flag is what turns t0's position from absolute to fixed.
    auto t0 = makeTable({10, 20, 200, 100}, 2, 2);
    t0->setTemplateName(QStringLiteral("basetemplate.html"));
    t0->setScrollFlag(1);
    auto t1 = makeTable({0, 300, 100, 50}, 1, 1);
    // A manual layer index replaces the computed one: t1 would get z-index 2 from its place in the
    // list but is written with 12.
    t1->setManualLayerIndex(12);
    auto t2 = makeTable({0, 400, 100, 50}, 1, 1);
    auto picture = makePicture(QStringLiteral("image9"));
    picture->setRowSpot(1);
    picture->setColumnSpot(1);
    t0->addIntoImageArray(picture);
    // The text box lies in front of the tables, so a table's index differs between the two lists:
    // t0 is 0 in tables and 1 in graphics. Layers count from the back of the full list, which
    // gives t0 4 - 1 = 3.
    auto filler = std::make_shared<SKTText>();
    SKTGraphicList tables{t0, t1, t2};
    SKTGraphicList graphics{filler, t0, t1, t2};
    // Takes the list of tables alone, because table numbers count tables and not other graphics.
    // Each cell receives the number of its table, which the text pass prints later.
    populateTableNumbers(tables, true);
    EXPECT_EQ(ZIB_FIELD(*t0->cellHelperArray().first(), tableNumber, -1), 2);
    EXPECT_EQ(ZIB_FIELD(*t2->cellHelperArray().first(), tableNumber, -1), 0);

    WriterContext ctx = contextFor(graphics);
    ctx.tablesHoldImages = true;
    const QString rules = writeTables(tables, ctx);
    EXPECT_CONTAINS(rules, "\n.tableGrid0{position:absolute;left:0px;top:400px;z-index:1;width:100px;height:50px;fixed:0;"
                           "numOfRows:1;numOfColumns:1;");
    EXPECT_CONTAINS(rules, "\n.tableGrid1{position:absolute;left:0px;top:300px;z-index:12;");
    EXPECT_CONTAINS(rules, "manualLayerIndex:12;gridType:table;");
    EXPECT_CONTAINS(rules, "\n.tableGrid2{position:fixed;");
    EXPECT_CONTAINS(rules, "templateName:basetemplate;tableNumber:2;");
    EXPECT_CONTAINS(rules, "parallaxScrollEffect:None;");
    EXPECT_CONTAINS(rules, "max-width:0;sectionColumnPadding:0;}\n");
    // The shortened template name is stored in the model too, not just written into the rule.
    EXPECT_EQ(t0->templateName(), QStringLiteral("basetemplate"));
    // Back-most table's cells first, each table's cells last record first.
    ASSERT_EQ(ctx.textViewArray.size(), 6);
    // t2 and t1 have one cell each and fill entries 0 and 1. t0's four cells follow in reverse, so
    // entry 2 is r1c1 and entry 5 is r0c0.
    EXPECT_EQ(ctx.textViewArray.at(2).cell, t0->cellHelperArray().last());
    EXPECT_EQ(ctx.textViewArray.at(5).cell, t0->cellHelperArray().first());

    // The cells and the cell picture are then written by the text and image passes.
    const TextBoxPassTexts text = writeTextBoxes(ctx);
    EXPECT_CONTAINS(text.textBoxRules, "tableNumber:2;tableRowSpot:1;tableColumnSpot:1;");
    EXPECT_CONTAINS(text.textBoxBody, ">r0c0</div>");
    ASSERT_EQ(ctx.imageViewArray.size(), 1);
    const ImagePassTexts images = writeImages(ctx);
    // The cell picture has no layer of its own and takes its table's, which is 3 for t0.
    EXPECT_CONTAINS(images.imageRules, "z-index:3;");
    EXPECT_CONTAINS(images.imageRules, "slideShowNumber:-99;");
    EXPECT_CONTAINS(images.imageRules, "galleryNumber:-99;galleryRowSpot:1;galleryColumnSpot:1;tableNumber:2;");
    EXPECT_CONTAINS(images.imageBody, "<div class=image9>");
}
