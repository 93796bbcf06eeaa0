// The fragment writers of the responsive editions, one table of cases per writer.
#include "ResponsiveTestSupport.h"
#include "WriterTestSupport.h"

#include "htmlgen/ResponsiveWriters.h"

#include <gtest/gtest.h>

using namespace responsivetest;

namespace {

// Pairs the switched edition with a writer context for the same kind of page, so one declaration
// sets up a writer call. The settings, the context's responsive flags and its page name are
// separate values and have to agree.
struct Ctx
{
    // Has to stay declared before ctx: members are built in this order, so the settings are
    // already responsive when contextFor runs, and they are put back only after the context is
    // gone.
    ResponsiveEdition edition;
    WriterContext ctx;
    explicit Ctx(const SKTGraphicList &graphics, const QString &page = QStringLiteral("pageA"), bool email = false)
        : edition(email), ctx(writertest::contextFor(graphics, true))
    {
        ctx.responsive = true;
        ctx.responsiveEmail = email;
        // Prefix of class names and ids and folder of the picture files, as in pageA_image4 and
        // pageA/image4o.PNG.
        ctx.pageName = page;
    }
};

// A 200 x 100 picture outside a slideshow. Its alternative text holds double quotes, so it would
// break a title attribute if a writer did not escape it.
std::shared_ptr<SKTImage> image(const QString &name)
{
    auto g = std::make_shared<SKTImage>();
    boxDefaults(*g);
    g->setImageName(name);
    g->setImageType(QStringLiteral("PNG"));
    g->setBounds(QRectF(0, 0, 200, 100));
    g->setOpacity(1.0);
    g->setSlideShowNumber(SKTNone);
    g->setAltText(QStringLiteral("A \"quoted\" picture"));
    return g;
}

} // namespace

TEST(ResponsiveWriters, ImageWriter)
{
    struct Case
    {
        const char *what;
        std::function<void(SKTImage &, WriterContext &)> set;
        QStringList expected, absent;
    };
    // The backdrop flag selects the rule for the layer behind the pop-up: 0 writes white, 2 writes
    // transparent and 1 writes no rule, which leaves the framework's own. An imageCompression of 1
    // replaces the o at the end of the file name by @2x.
    const QList<Case> cases = {
        {"pop-up names and white backdrop",
         [](SKTImage &g, WriterContext &) {
             g.setImageEnlargeFlag(1);
             g.setBackdropLightingFlag(0);
         },
         {".pageA_image4{", "<a class=pageA_image4 href=\"#popup_image4\"", "id=\"popup_image4\"",
          ".modal-backdrop{\nbackground-color: white;\n}", "src=\"pageA/image4o.PNG\""},
         {}},
        {"transparent backdrop, retina files",
         [](SKTImage &g, WriterContext &c) {
             g.setImageEnlargeFlag(1);
             g.setBackdropLightingFlag(2);
             c.imageCompression = 1;
         },
         {".modal-backdrop{\nbackground-color: transparent;\n}", "src=\"pageA/image4@2x.PNG\""},
         {"image4o.PNG"}},
        {"framework backdrop",
         [](SKTImage &g, WriterContext &) {
             g.setImageEnlargeFlag(1);
             g.setBackdropLightingFlag(1);
         },
         {},
         {".modal-backdrop"}},
        {"shadow and empty border",
         [](SKTImage &g, WriterContext &) {
             // The vertical offset changes sign on its way to CSS, 4 becoming -4px, while the
             // horizontal 3 stays 3px. An empty border colour turns into the keyword transparent,
             // which must not get the # of a hex value.
             g.setShadowRadius(5);
             g.setShadowHorizontalOffset(3);
             g.setShadowVerticalOffset(4);
             g.setBorderHexColorString(QString());
         },
         {"box-shadow: 3px -4px 5px #5B5B5B;", "border-color:transparent;"},
         {"#transparent"}},
        {"alt text and link escaped",
         [](SKTImage &g, WriterContext &) { g.setLink(QStringLiteral("page.html?a=\"x\"")); },
         {"title=\"A &quot;quoted&quot; picture\"", "href='page.html?a=&quot;x&quot;' target='_self'"},
         {}},
    };
    for (const Case &c : cases) {
        auto g = image(QStringLiteral("image4"));
        Ctx t({g});
        c.set(*g, t.ctx);
        const CodeWidgetHelperPtr f = generateImageCode(PictureItem{g, nullptr}, t.ctx);
        const QString all = f->headerString + f->bodyString;
        for (const QString &e : c.expected)
            EXPECT_CONTAINS(all, e) << c.what;
        for (const QString &a : c.absent)
            EXPECT_NOT_CONTAINS(all, a) << c.what;
    }
    // E-mail: the retina file at the width the canvas draws it (200 less
    // 5 + 5 padding), shrinking only to fit a narrower window; linked too.
    auto g = image(QStringLiteral("image4"));
    g->setLeftPadding(5);
    g->setRightPadding(5);
    Ctx mail({g}, QStringLiteral("pageA"), true);
    const CodeWidgetHelperPtr f = generateImageCode(PictureItem{g, nullptr}, mail.ctx);
    EXPECT_CONTAINS(f->bodyString, "width=\"190\" style='width:190px;max-width:100%;height:auto;'");
    // No attribute value may end in a percent sign. The max-width:100% in the style does not
    // match, because a semicolon follows it.
    EXPECT_NOT_CONTAINS(f->bodyString, "%\"");
    // Mail gets the @2x file although imageCompression is left as contextFor sets it, which in the
    // first page case gives the o file.
    EXPECT_CONTAINS(f->bodyString, "src=\"pageA/image4@2x.PNG\"");
    EXPECT_CONTAINS(f->bodyString, "<!--[if gte mso 9]>");
    // Mail clients do not run scripts, so the fragment carries none.
    EXPECT_TRUE(f->javaScriptString.isEmpty());
    // The linked picture goes through the same context and must keep its width in pixels inside
    // the anchor.
    g->setLink(QStringLiteral("https://example.test/"));
    const CodeWidgetHelperPtr linked = generateImageCode(PictureItem{g, nullptr}, mail.ctx);
    EXPECT_CONTAINS(linked->bodyString, "width=\"190\" style='width:190px;max-width:100%;height:auto;'");
    EXPECT_NOT_CONTAINS(linked->bodyString, "width=\"100%\"");
}

TEST(ResponsiveWriters, CarouselWriter)
{
    auto show = std::make_shared<SKTSlideshow>();
    boxDefaults(*show);
    show->setBounds(QRectF(0, 40, 300, 200));
    show->setSelectable(true);
    Ctx t({show});
    // An empty show gives null, not an empty fragment, so a caller has to test the pointer before
    // use.
    EXPECT_EQ(generateCarousel(*show, t.ctx), nullptr) << "no slides, no fragment";
    for (int i = 0; i < 3; ++i)
        show->addIntoImageArray(picture(QStringLiteral("image%1").arg(i + 1), Qt::red));
    show->setCarouselIndicatorFlag(1);
    show->setCarouselArrowFlag(1);
    show->setCarouselStyle(QStringLiteral("Chevron"));
    show->setCarouselAutoPlayFlag(1);
    // Seconds in the model, milliseconds in the markup: 5 becomes data-interval="5000".
    show->setCarouselSpeed(5);
    show->setCarouselIndicatorColor(QStringLiteral("Light"));
    const CodeWidgetHelperPtr f = generateCarousel(*show, t.ctx);
    ASSERT_NE(f, nullptr);
    // The quote after item is left out so that the count takes in both "item" and "item active".
    // The framework shows the slide marked active, so exactly one of the three must be.
    EXPECT_EQ(f->bodyString.count(QLatin1String("<div class=\"item")), 3);
    EXPECT_EQ(f->bodyString.count(QLatin1String("class=\"item active\"")), 1);
    EXPECT_EQ(f->bodyString.count(QLatin1String("data-slide-to=")), 3);
    EXPECT_CONTAINS(f->bodyString, "id=\"pageA_carousel1\" class=\"carousel slide\" data-ride=\"carousel\" data-interval=\"5000\"");
    EXPECT_CONTAINS(f->bodyString, "glyphicon-chevron-left");
    EXPECT_CONTAINS(f->headerString, ".carousel-indicators .active{\nbackground-color:#fff;");
    EXPECT_EQ(f->originY, 40);
    // The speed of 5 stays set, so the false in the interval comes from the flag and not from a
    // missing speed.
    show->setCarouselAutoPlayFlag(0);
    show->setCarouselArrowFlag(0);
    const CodeWidgetHelperPtr still = generateCarousel(*show, t.ctx);
    EXPECT_CONTAINS(still->bodyString, "data-interval=\"false\"");
    EXPECT_NOT_CONTAINS(still->bodyString, "carousel-control");
}

TEST(ResponsiveWriters, GalleryWriter)
{
    struct Case
    {
        int rows, columns;
        // x holds the row and y the column, as the loop below reads them.
        QList<QPoint> spots;
        int items;
        // Twelve divided by the columns in whole numbers, but at least 1: 5 columns give 2, 14
        // would give 0 and are raised to 1.
        const char *span;
    };
    const QList<Case> cases = {
        {1, 3, {{0, 0}, {0, 1}, {0, 2}}, 3, "col-sm-4 col-xs-4"},
        {1, 5, {{0, 0}}, 1, "col-sm-2 col-xs-2"},
        {2, 2, {{0, 0}, {0, 1}, {1, 1}}, 3, "col-sm-6 col-xs-6"},
        {1, 0, {}, 0, ""},                      // no columns: no division by zero
        {1, 14, {{0, 13}}, 1, "col-sm-1 col-xs-1"}, // more than twelve: one each, never col-sm-0
    };
    for (const Case &c : cases) {
        auto gallery = std::make_shared<SKTGalleryGrid>();
        boxDefaults(*gallery);
        gallery->setBounds(QRectF(0, 0, 300, 100));
        gallery->setNumOfGalleryRows(c.rows);
        gallery->setNumOfGalleryColumns(c.columns);
        int n = 0;
        for (const QPoint &s : c.spots) {
            auto p = picture(QStringLiteral("image%1").arg(++n), Qt::blue);
            p->setRowSpot(s.x());
            p->setColumnSpot(s.y());
            gallery->addIntoImageArray(p);
        }
        // A new context with one gallery per case keeps the number in pageA_myModal1 at 1.
        Ctx t({gallery});
        const CodeWidgetHelperPtr f = grabPhotoGalleryCode(*gallery, t.ctx);
        EXPECT_EQ(f->bodyString.count(QLatin1String("<li class=")), c.items) << c.columns;
        // The case without pictures has an empty span, which is found in any text, so checking it
        // would prove nothing.
        if (c.items) {
            EXPECT_CONTAINS(f->bodyString, c.span);
        }
        EXPECT_NOT_CONTAINS(f->bodyString, "col-sm-0");
        // Outside the condition: the viewer's markup is expected even when the gallery has no
        // pictures.
        EXPECT_CONTAINS(f->bodyString, "id=\"pageA_myModal1\"");
        // The viewer's controls are this gallery's own.
        EXPECT_NOT_CONTAINS(f->javaScriptString, "$('a.next')");
        EXPECT_CONTAINS(f->javaScriptString, "$('#pageA_myModal1 a.controls.next')");
    }
    // The order of a 2 x 2 gallery with three pictures: (0,0), (0,1), (1,1).
    auto gallery = std::make_shared<SKTGalleryGrid>();
    boxDefaults(*gallery);
    gallery->setNumOfGalleryRows(2);
    gallery->setNumOfGalleryColumns(2);
    // Added with the last spot first, so the expected order in the page cannot come from the order
    // of adding.
    for (auto [name, r, c] : {std::tuple{"image9", 1, 1}, std::tuple{"image7", 0, 0}, std::tuple{"image8", 0, 1}}) {
        auto p = picture(QLatin1String(name), Qt::blue);
        p->setRowSpot(r);
        p->setColumnSpot(c);
        gallery->addIntoImageArray(p);
    }
    Ctx t({gallery});
    const QString body = grabPhotoGalleryCode(*gallery, t.ctx)->bodyString;
    EXPECT_LT(body.indexOf(QLatin1String("image7o")), body.indexOf(QLatin1String("image8o")));
    EXPECT_LT(body.indexOf(QLatin1String("image8o")), body.indexOf(QLatin1String("image9o")));
}

TEST(ResponsiveWriters, CellTextWriter)
{
    // Border sides of a 2x2 table with padding 0; vertical fitting 30/0.
    auto table = grid(QStringLiteral("table"), QPointF(0, 0), {100, 100}, {100, 100}, {QStringLiteral("x")});
    table->setPadding(0);
    Ctx t({table});
    // Refers to the table's own cell at row 0, column 0, so the changes below show in the later
    // calls. The table keeps the cell alive.
    myTextView &cell = *table->cellHelperArray().at(0);
    cell.setSnippetFormatFlag(true);
    cell.setBorderWidth(3);
    cell.setTextHeight(40);
    cell.setHeight(100);
    // Centres the text: 100 high less 40 of text leaves 60, split into 30 above and 30 below.
    cell.setVerticalAlignment(1);
    QString css = generateSnippetCode(cell, table.get(), t.ctx)->headerString;
    // Top and left lie on the outer edge of the table and keep the 3; bottom and right face a
    // neighbour cell and drop to 1.
    EXPECT_CONTAINS(css, "border-top-width:3px;border-bottom-width:1px;border-left-width:3px;border-right-width:1px;");
    EXPECT_CONTAINS(css, "padding-top:30px;padding-bottom:30px;");
    EXPECT_CONTAINS(css, ".pageA_tableGrid1snippet0{");
    // A width of 1 stays 1 on the inner sides as well, so a thin border does not vanish there.
    cell.setBorderWidth(1);
    css = generateSnippetCode(cell, table.get(), t.ctx)->headerString;
    EXPECT_CONTAINS(css, "border-top-width:1px;border-bottom-width:1px;border-left-width:1px;border-right-width:1px;");
    // The cell still has alignment 1 and the same heights; the grid type alone takes the fitted
    // padding away.
    table->setGridType(QStringLiteral("navbar"));
    css = generateSnippetCode(cell, table.get(), t.ctx)->headerString;
    EXPECT_CONTAINS(css, "padding-top:0px;padding-bottom:0px;");
    // A cell's text is the user's: escaped, line breaks as tags.
    cell.setText(QStringLiteral("a < b\nc & d"));
    EXPECT_CONTAINS(generateSnippetCode(cell, table.get(), t.ctx)->bodyString, "a &lt; b<br>c &amp; d");
    // Show/hide names are written only when they are element ids.
    cell.setOnClickShowString(QStringLiteral("panel1,bad\"id,x');alert(1);//"));
    // The string is split at its commas; panel1 is kept although the two names beside it are
    // dropped.
    const QString script = generateSnippetCode(cell, table.get(), t.ctx)->javaScriptString;
    EXPECT_CONTAINS(script, "$(\"#panel1\").show();");
    EXPECT_NOT_CONTAINS(script, "alert");
    EXPECT_NOT_CONTAINS(script, "bad");
}

TEST(ResponsiveWriters, TextBoxWriter)
{
    auto box = textBox(QRectF(10, 20, 300, 60), QStringLiteral("one\ntwo"));
    box->setTextHexColorString(QStringLiteral("CLEAR0"));
    box->setOpacity(0.5);
    box->setShadowFlag(1);
    box->setLeftMarginType(QStringLiteral("%"));
    box->setRightMarginType(QStringLiteral("%"));
    // Both side margins are percentages, so the width is what they leave: 100 - 10 - 15 = 75%.
    box->setLeftMargin(10);
    box->setRightMargin(15);
    // A bare scheme counts as no link, so the first body has no anchor.
    box->setLink(QStringLiteral("http://"));
    Ctx t({box});
    CodeWidgetHelperPtr f = generateTextViewCode(*box, t.ctx);
    // The writer puts black into the box itself, not only into the rule, so the model differs
    // after the call.
    EXPECT_EQ(box->textHexColorString(), QStringLiteral("000000"));
    EXPECT_CONTAINS(f->headerString, "opacity:0.500000;filter:alpha(opacity=50.000000);");
    EXPECT_CONTAINS(f->headerString, "box-shadow: 0px 1px 1.000000px #000000;shadowOpacity:1;shadowRadius:1;shadowOffSetY:1;");
    EXPECT_CONTAINS(f->headerString, "width:75%;");
    EXPECT_EQ(f->bodyString, QStringLiteral("<div class=pageA_text1 id=pageA_text1>one<br>two</div>\n"));
    box->setLink(QStringLiteral("next.html"));
    box->setLinkType(QStringLiteral("shape"));
    f = generateTextViewCode(*box, t.ctx);
    // The whole box is the link; a link holds no block, so the box is a block span.
    EXPECT_EQ(f->bodyString,
              QStringLiteral("<a href='next.html' target='_self'><span class=pageA_text1 id=pageA_text1 "
                             "style='display:block'>one<br>two</span></a>\n"));
    // A cell of a navigation bar: its class and the bar's padding.
    auto bar = grid(QStringLiteral("navbar"), QPointF(0, 0), {50, 50, 50}, {40});
    // The bar comes second in the list but is still tableGrid1: the text box before it does not
    // count. The 2 in text2 is the index of the cell.
    Ctx b({box, bar});
    f = generateTextViewCode(*bar->cellHelperArray().at(2), *bar, b.ctx);
    EXPECT_CONTAINS(f->headerString, ".pageA_tableGrid1text2{");
    // CSS order is top, right, bottom, left: 20 at the top and right, 10 at the bottom and left.
    EXPECT_CONTAINS(f->headerString, "padding:20px 20px 10px 10px;");
}

TEST(ResponsiveWriters, NavigationWriters)
{
    // Dropdown with brand: three columns, three rows; two items each with a sub-menu.
    auto menu = grid(QStringLiteral("dropdownmenu"), QPointF(0, 0), {80, 80, 80}, {40, 30, 30},
                     {QStringLiteral("Brand"), QStringLiteral("Shop"), QStringLiteral("About"), QString(),
                      QStringLiteral("Bread"), QStringLiteral("Team"), QString(), QString(), QStringLiteral("Contact")});
    // The first column becomes the brand, which leaves two menus. Below their titles in row 0 the
    // texts fall into columns: Shop gets Bread and an empty cell, About gets Team and Contact.
    menu->setDropdownMenuShowBrandFlag(1);
    menu->setNavbarFixedToTopFlag(QStringLiteral("Yes"));
    Ctx t({menu});
    CodeWidgetHelperPtr f = generateDropdownmenu(*menu, t.ctx);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->bodyString.count(QLatin1String("<li class=\"dropdown\">")), 2);
    EXPECT_EQ(f->bodyString.count(QLatin1String("<ul class=\"dropdown-menu\">")), 2);
    EXPECT_CONTAINS(f->bodyString, "<li><a href=\"\">Bread</a></li>");
    EXPECT_CONTAINS(f->bodyString, "<li><a href=\"\">Contact</a></li>");
    EXPECT_CONTAINS(f->bodyString, "class=\"navbar-brand\"");
    EXPECT_CONTAINS(f->bodyString, "navbar-fixed-top");
    // The fragment reports the fixed position beside the markup; class and flag have to change
    // together, as the second call with No shows.
    EXPECT_EQ(f->fixedNavigationMenuFlag, 1);
    EXPECT_EQ(f->objectType, QStringLiteral("dropdownmenu"));
    menu->setNavbarFixedToTopFlag(QStringLiteral("No"));
    f = generateDropdownmenu(*menu, t.ctx);
    EXPECT_NOT_CONTAINS(f->bodyString, "navbar-fixed-top");
    EXPECT_EQ(f->fixedNavigationMenuFlag, 0);

    // Fixed bar: the last item 45 high gives line height 45 and a toggle margin of 10.
    auto bar = grid(QStringLiteral("navbar_fixed"), QPointF(0, 0), {80, 80}, {45},
                    {QStringLiteral("Brand"), QStringLiteral("Home")});
    bar->setNavbarFixedToTopFlag(QStringLiteral("Yes"));
    bar->setNavbarCenteredFlag(QStringLiteral("No"));
    Ctx b({bar});
    f = generateNavBar(*bar, b.ctx, false, true);
    EXPECT_CONTAINS(f->headerString, "line-height: 45px;\nheight: 45px;");
    EXPECT_CONTAINS(f->headerString, ".navbar-toggle{\nmargin-top:10px;\nmargin-bottom:10px;\n}");
    EXPECT_CONTAINS(f->headerString, "max-height:400px;");
    EXPECT_NOT_CONTAINS(f->headerString, "text-align: center;");
    EXPECT_EQ(f->fixedNavigationMenuFlag, 1);
    EXPECT_EQ(f->objectType, QStringLiteral("menu"));

    // Plain bar: brand plus items; no cells, no fragment.
    auto plain = grid(QStringLiteral("navbar"), QPointF(0, 0), {60, 60, 60, 60}, {40},
                      {QStringLiteral("Brand"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    Ctx p({plain});
    f = generateNavBar(*plain, p.ctx, false, false);
    // Four cells give three items, since the first one is the brand.
    EXPECT_EQ(f->bodyString.count(QLatin1String("<li>")), 3);
    EXPECT_CONTAINS(f->bodyString, "<div class=\"navbar-brand\">");
    EXPECT_TRUE(f->partOfTableFlag);
    plain->setCellHelperArray({});
    EXPECT_EQ(generateNavBar(*plain, p.ctx, false, false), nullptr);
}

TEST(ResponsiveWriters, PanelCarouselAndCaptionWriters)
{
    auto panel = grid(QStringLiteral("collapsible_text_panel"), QPointF(0, 0), {200}, {30, 60},
                      {QStringLiteral("Heading"), QStringLiteral("Body")});
    Ctx t({panel});
    CodeWidgetHelperPtr f = generateCollapsibleTextPanel(*panel, t.ctx);
    EXPECT_CONTAINS(f->bodyString, "<div class=\"panel-heading\">");
    // Here the number comes before the page name, the other way round from pageA_carousel1.
    EXPECT_CONTAINS(f->bodyString, "href=\"#collapse1_pageA\"");
    EXPECT_CONTAINS(f->bodyString, "Heading");
    EXPECT_CONTAINS(f->bodyString, "Body");

    // Four columns make four slides. The four leading empty strings fill row 0, so q1 to q4 land
    // in the middle row, and row 2 gets no text.
    auto quotes = grid(QStringLiteral("text_carousel"), QPointF(0, 0), {50, 50, 50, 50}, {10, 40, 20},
                       {QString(), QString(), QString(), QString(), QStringLiteral("q1"), QStringLiteral("q2"),
                        QStringLiteral("q3"), QStringLiteral("q4")});
    quotes->setCarouselIndicatorFlag(1);
    quotes->setCarouselAutoPlayFlag(1);
    quotes->setCarouselSpeed(5);
    Ctx q({quotes});
    f = generateTextCarousel(*quotes, q.ctx);
    EXPECT_EQ(f->bodyString.count(QLatin1String("<div class=\"item")), 4);
    // Matches only the indicator; the shown slide has the class "item active".
    EXPECT_EQ(f->bodyString.count(QLatin1String("class=\"active\"")), 1);
    EXPECT_CONTAINS(f->javaScriptString, "interval: 5000,");
    // Without an indicator colour the active dot is #000; the picture carousel with Light gets
    // #fff.
    EXPECT_CONTAINS(f->headerString, ".carousel-indicators .active\n{\nbackground-color: #000;");

    auto caption = grid(QStringLiteral("photo_hover_caption"), QPointF(0, 0), {200}, {100, 30},
                        {QString(), QStringLiteral("Caption")});
    caption->addIntoImageArray(picture(QStringLiteral("image3"), Qt::green));
    caption->setHoverPhotoCaptionStyle(QStringLiteral("Fade"));
    Ctx c({caption});
    f = generatePhotoHoverCaption(*caption, c.ctx);
    EXPECT_CONTAINS(f->javaScriptString, ".fadeIn(1250)");
    EXPECT_CONTAINS(f->bodyString, "<img src=\"pageA/image3o.PNG\">");
    c.ctx.imageCompression = 1;
    EXPECT_CONTAINS(generatePhotoHoverCaption(*caption, c.ctx)->bodyString, "image3@2x.PNG");
}

// Unset cell colours ("", "(null)", "CLEAR0") write no colour declaration; set
// ones are written as they are, in every cell style.
TEST(ResponsiveWriters, TableCellColoursOnlyWhenSet)
{
    for (const int style : {-1, 1, 2, 6}) {
        auto table = grid(QStringLiteral("table"), QPointF(0, 0), {80, 80, 80}, {40},
                          {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        table->setTableStyleFlag(style);
        // The list holds shared pointers, so changes through it reach the table's own cells.
        const myTextViewList cells = table->cellHelperArray();
        cells.at(0)->setTextHexColorString(QString());
        cells.at(0)->setHoverTextColorString(QString());
        // Here (null) is literal text, unlike the null string in the first cell.
        cells.at(1)->setTextHexColorString(QStringLiteral("(null)"));
        cells.at(1)->setHoverTextColorString(QStringLiteral("(null)"));
        cells.at(2)->setTextHexColorString(QStringLiteral("123456"));
        cells.at(2)->setHoverTextColorString(QStringLiteral("654321"));
        Ctx t({table});
        CodeWidgetHelperPtr f = generateTableCode(*table, t.ctx);
        ASSERT_NE(f, nullptr);
        // Adds the style number to the failure messages of the checks below, which would otherwise
        // look alike for the four styles.
        SCOPED_TRACE(style);
        // These three searches also hit background-color and border-color, since both names end in
        // color.
        EXPECT_NOT_CONTAINS(f->headerString, "color:#;");
        EXPECT_NOT_CONTAINS(f->headerString, "color:#(null)");
        EXPECT_NOT_CONTAINS(f->headerString, "color:#CLEAR0");
        EXPECT_CONTAINS(f->headerString, "td.row0column2 a:link{color:#123456;}");
        EXPECT_CONTAINS(f->headerString, "td.row0column2:hover{color:#654321;}");
        // The rule is still written for an unset colour, only with nothing between the braces.
        EXPECT_CONTAINS(f->headerString, "td.row0column0 a:link{}");
    }
}
