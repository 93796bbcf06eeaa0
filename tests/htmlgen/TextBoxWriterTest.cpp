/*
 * Runs the text box and snippet passes over small hand-made models and compares the style rules
 * and markup they return, in one case to the letter. A test puts its items in the context and
 * starts the pass; an item holds either a graphic or a table cell, with the other pointer null.
 * Records are numbered from the last item back, so .text0 belongs to the last one. contextFor with
 * true as second argument gives the published page, without it the stored page. The passes write
 * some corrections back into the model, so its values can differ afterwards.
 */
#include "WriterTestSupport.h"
#include "htmlgen/SnippetWriter.h"
#include "htmlgen/TextBoxWriter.h"
#include "model/SKTText.h"

using namespace writertest;

namespace {
// Sets just the fields the expected strings rely on and leaves the others at the model's defaults,
// which the exact-rule test then spells out. The position 10, 20 comes back as left and top.
std::shared_ptr<SKTText> makeText(const QString &text, QRectF bounds = {10, 20, 100, 100})
{
    auto t = std::make_shared<SKTText>();
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(text);
    t->setBounds(bounds);
    t->setFontFamily(QStringLiteral("DejaVu Sans"));
    t->setFontSize(14);
    t->setTextHexColorString(QStringLiteral("112233"));
    t->setBorderHexColorString(QStringLiteral("000000"));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    // Empty but not null: the stored rule prints a null string as (null), as it does for
    // bubbleShape.
    t->setFormType(QStringLiteral(""));
    return t;
}

TextBoxPassTexts runTextBoxPass(WriterContext &ctx, const QList<TextItem> &items)
{
    ctx.textViewArray = items;
    return writeTextBoxes(ctx);
}
} // namespace

TEST(TextBoxWriter, NumberingFromTheLastEntry)
{
    auto first = makeText(QStringLiteral("first"));
    auto second = makeText(QStringLiteral("second"));
    auto cell = std::make_shared<myTextView>();
    cell->setText(QStringLiteral("cell"));
    SKTGraphicList graphics{first, second};
    WriterContext ctx = contextFor(graphics);
    // The cell stands last and becomes text0, the boxes follow as text1 and text2. The markup
    // comes in that same reversed order. The cell is in the item list only, since it is not a
    // graphic of the page.
    const TextBoxPassTexts t = runTextBoxPass(ctx, {TextItem{first, nullptr}, TextItem{second, nullptr}, TextItem{nullptr, cell}});
    EXPECT_CONTAINS(t.textBoxBody, "<div class=text0>cell</div>\n<div class=text1>second</div>\n<div class=text2>first</div>\n");
}

TEST(TextBoxWriter, ExactRuleOfAPlainTextBox)
{
    auto box = makeText(QStringLiteral("Hello"));
    SKTGraphicList graphics{box};
    WriterContext ctx = contextFor(graphics);
    const TextBoxPassTexts t = runTextBoxPass(ctx, {TextItem{box, nullptr}});
    // Names such as groupNumber are no CSS properties; a browser skips them, and they carry model
    // values in the page. -99 is SKTNone and (null) a string that was not set. Names, order and
    // number formats are compared, so a change to one declaration shows here.
    EXPECT_EQ(t.textBoxRules,
              QStringLiteral(".text0{position:absolute;left:10px;top:20px;z-index:1;font-size:14px;color:#112233;width:100px;"
                             "height:100px;font-family:\"DejaVu Sans\";padding:10px;border-style:none;border-width:0px;margin:0px;"
                             "border-color:#000000;text-align:left;border-radius:0px;-moz-border-radius:0px;fixed:0;"
                             "shadowOpacity:0.000000;shadowRadius:0.000000;shadowOffSetY:0;textAlpha:1.000000;indentFlag:0;"
                             "text-indent:0px;shapeFlag:0;groupNumber:-99;line-height:normal;tableNumber:-99;tableRowSpot:-99;"
                             "tableColumnSpot:-99;templateName:maintemplate;manualLayerIndex:0;linkType:text;"
                             "shapeBackgroundColor:CLEAR0;nlines:1;fixedWidthFlag:0;fixedHeightFlag:0;widthBuffer:0;"
                             "heightBuffer:0;zoomBubbleFlag:0;bubbleShape:(null);xsColumnGrid:0;smallColumnGrid:0;"
                             "mediumColumnGrid:0;largeColumnGrid:0;shadowBlurRadius:0.000000;shadowDistanceX:0.000000;"
                             "shadowDistanceY:0.000000;rotationAngle:0.000000;responsiveResizeFlag:0;responsiveAlignmentFlag:0;"
                             "sectionNumber:0;sectionRowSpot:0;sectionColumnSpot:0;markAsReplyFlag:0;onClickShow:(null);"
                             "onClickHide:(null);topPaddingStr:0;bottomPaddingStr:0;leftPaddingStr:0;rightPaddingStr:0;"
                             "topMarginStr:0;bottomMarginStr:0;leftMarginStr:0;rightMarginStr:0;topPaddingTypeStr:%;"
                             "bottomPaddingTypeStr:%;leftPaddingTypeStr:%;rightPaddingTypeStr:%;topMarginTypeStr:%;"
                             "bottomMarginTypeStr:%;leftMarginTypeStr:%;rightMarginTypeStr:%;verticalAlignment:0;"
                             "backgroundOpacity:0.000000;}"
                             ".text0 a:link {text-decoration: none; color: #112233;font-weight:normal;}"
                             ".text0 a:visited {text-decoration: none; color: #112233;font-weight:normal;formType:;formTag:-99;"
                             "formOptionTag:-99;formRequiredFlag:0;}\n\n"));
    EXPECT_EQ(box->formTag(), SKTNone);
    // The published rule keeps padding and border inside the model's size, and a
    // browser breaks a word wider than the box at its side as the canvas does.
    WriterContext published = contextFor(graphics, true);
    EXPECT_TRUE(runTextBoxPass(published, {TextItem{box, nullptr}}).textBoxRules.startsWith(
        QStringLiteral(".text0{position:absolute;box-sizing:border-box;overflow-wrap:anywhere;left:10px;")));
    EXPECT_EQ(t.textBoxBody, QStringLiteral("<div class=text0>Hello</div>\n"));
}

TEST(TextBoxWriter, FontPaddingColourAndBodyCases)
{
    struct Case
    {
        QString text;
        double height;
        QString ruleHas;
        QString bodyHas;
    };
    // An empty text ignores the box's font and colour: size 10, black, Helvetica Neue, no padding.
    // A text of blanks also gets size 10 and no padding but keeps its own colour and family. With
    // real text the padding is a tenth of the height, 10 for 100 and 5 for 50. Quotes stay as they
    // are in element text. CR LF counts as one break in nlines but gives two br tags.
    const QList<Case> cases = {
        {QString(), 100, QStringLiteral("font-size:10px;color:#000000;width:100px;height:100px;font-family:\"Helvetica Neue\";padding:0px;"),
         QStringLiteral("<div class=text0></div>\n")},
        {QStringLiteral("   "), 100, QStringLiteral("font-size:10px;color:#112233;width:100px;height:100px;font-family:\"DejaVu Sans\";padding:0px;"),
         QStringLiteral("<div class=text0>   </div>")},
        {QStringLiteral("x"), 50, QStringLiteral("padding:5px;"), QStringLiteral(">x<")},
        {QStringLiteral("a<b> & --> \"q\""), 100, QStringLiteral("nlines:1;"), QStringLiteral("<div class=text0>a&lt;b&gt; &amp; --&gt; \"q\"</div>")},
        {QStringLiteral("one\ntwo"), 100, QStringLiteral("nlines:2;"), QStringLiteral("one<br>two")},
        {QStringLiteral("one\r\ntwo"), 100, QStringLiteral("nlines:2;"), QStringLiteral("one<br><br>two")},
    };
    for (const Case &c : cases) {
        auto box = makeText(c.text, {10, 20, 100, c.height});
        SKTGraphicList graphics{box};
        WriterContext ctx = contextFor(graphics);
        const TextBoxPassTexts t = runTextBoxPass(ctx, {TextItem{box, nullptr}});
        EXPECT_CONTAINS(t.textBoxRules, c.ruleHas);
        EXPECT_CONTAINS(t.textBoxBody, c.bodyHas);
    }
}

TEST(TextBoxWriter, ColoursOpacityLinksAndForms)
{
    auto box = makeText(QStringLiteral("Go"));
    box->setTextHexColorString(QStringLiteral("CLEAR0"));
    box->setOpacity(0.5);
    box->setLink(QStringLiteral("http://example.com/?a=1&b=\"2\""));
    // An empty target becomes _self in the anchor and is also written back to the box.
    box->setLinkOption(QStringLiteral(""));
    box->setHoverColorString(QStringLiteral("AABBCC"));
    box->setMatchScreenFlag(true);
    box->setTopPaddingType(QStringLiteral("(null)"));
    box->setShadowFlag(1);
    auto check = makeText(QString());
    // A form type shortens the record to position, form and section fields: the expected rule has
    // no font, colour or size.
    check->setFormType(QStringLiteral("checkbox"));
    check->setFormTag(3);
    SKTGraphicList graphics{box, check};
    WriterContext ctx = contextFor(graphics);
    const TextBoxPassTexts t = runTextBoxPass(ctx, {TextItem{box, nullptr}, TextItem{check, nullptr}});
    EXPECT_CONTAINS(t.textBoxRules, "color:#000000;width:100%;height:100px;");
    EXPECT_EQ(box->textHexColorString(), QStringLiteral("000000"));
    EXPECT_CONTAINS(t.textBoxRules, "opacity:0.500000;filter:alpha(opacity=50.000000);box-shadow: 0px 1px 1.000000px #000000;"
                                    "shadowOpacity:1.000000;shadowRadius:1.000000;shadowOffSetY:1;textAlpha:0.500000;");
    EXPECT_CONTAINS(t.textBoxRules, "topPaddingTypeStr:%;");
    // The hover colour is written twice, once as the data entry hoverColor, which a browser
    // ignores, and once as a real :hover rule.
    EXPECT_CONTAINS(t.textBoxRules, ".text1{hoverColor:AABBCC;}.text1 a:link {");
    EXPECT_CONTAINS(t.textBoxRules, ".text1:hover{background-color:#AABBCC;}\n");
    // Inside the attribute the ampersand and the quotes of the link are turned into entities.
    EXPECT_CONTAINS(t.textBoxBody, "<div class=text1><a href=\"http://example.com/?a=1&amp;b=&quot;2&quot;\" target=\"_self\">Go</a></div>\n");
    EXPECT_EQ(box->linkOption(), QStringLiteral("_self"));
    EXPECT_CONTAINS(t.textBoxRules, ".text0{position:absolute;left:10px;top:20px;z-index:1;formType:checkbox;formTag:3;"
                                    "formOptionTag:0;sectionNumber:0;sectionRowSpot:0;sectionColumnSpot:0;}\n.text1{");
}

TEST(TextBoxWriter, TableCellRecord)
{
    auto cell = std::make_shared<myTextView>();
    cell->setText(QStringLiteral("<i>"));
    cell->setOriginX(5);
    cell->setOriginY(6);
    cell->setWidth(70);
    cell->setHeight(30);
    cell->setFontSize(12);
    cell->setFamilyName(QStringLiteral("Arial"));
    cell->setTextAlignment(QStringLiteral("center"));
    cell->setTextHexColorString(QStringLiteral("CLEAR0"));
    cell->setRowSpot(1);
    cell->setColumnSpot(0);
    // These two fields go through the macro. The tag becomes the z-index 9, where a graphic gets
    // its z-index from its place in the list.
    ZIB_SET_FIELD(*cell, TableNumber, 2);
    ZIB_SET_FIELD(*cell, Tag, 9);
    WriterContext ctx = contextFor({});
    const TextBoxPassTexts t = runTextBoxPass(ctx, {TextItem{nullptr, cell}});
    // A cell gets no padding although it has text; the tenth used for a text box would give 3px
    // for a height of 30.
    EXPECT_CONTAINS(t.textBoxRules, ".text0{position:absolute;left:5px;top:6px;z-index:9;font-size:12px;color:#000000;width:70px;"
                                    "height:30px;font-family:\"Arial\";padding:0px;");
    EXPECT_CONTAINS(t.textBoxRules, "text-align:center;");
    EXPECT_CONTAINS(t.textBoxRules, "tableNumber:2;tableRowSpot:1;tableColumnSpot:0;");
    EXPECT_CONTAINS(t.textBoxBody, "<div class=text0>&lt;i&gt;</div>");
}

TEST(SnippetWriter, PlainAndFormattedSnippets)
{
    auto plain = makeText(QStringLiteral("<b>x</b>\r\n<i>y</i>"), {1, 2, 30, 40});
    plain->setTextType(QStringLiteral("HTMLSnippet"));
    plain->setTemplateName(QStringLiteral("tpl.html"));
    auto formatted = makeText(QString(), {5, 6, 70, 80});
    formatted->setTextType(QStringLiteral("HTMLSnippet"));
    formatted->setSnippetFormatFlag(true);
    formatted->setBorderHexColorString(QStringLiteral("CLEAR0"));
    SKTGraphicList graphics{plain, formatted};
    WriterContext ctx = contextFor(graphics);
    // plain becomes snippet1 and formatted snippet0, counted from the last item as for text boxes.
    ctx.htmlSnippetArray = {TextItem{plain, nullptr}, TextItem{formatted, nullptr}};
    const SnippetPassTexts t = writeSnippets(ctx);
    // Without the format flag the rule has place, size and bookkeeping values but no font or
    // colour. The template name loses its extension, tpl.html becoming tpl. The z-index falls
    // along the list, so the first of two gets 2.
    EXPECT_CONTAINS(t.snippetRules, ".snippet1{position:absolute;left:1px;top:2px;z-index:2;width:30px;height:40px;nlines:2;fixed:0;"
                                    "groupNumber:-99;templateName:tpl;manualLayerIndex:0;snippetFormattingFlag:0;sectionNumber:0;"
                                    "sectionRowSpot:0;sectionColumnSpot:0;}\n\n");
    // The user's HTML is written unchanged, CR LF as one line feed.
    EXPECT_CONTAINS(t.snippetBody, "<div class=snippet1>\n<b>x</b>\n<i>y</i>\n</div>\n");
    // An empty formatted snippet also falls to size 10 and no padding, yet keeps its own colour
    // and font, unlike an empty text box.
    EXPECT_CONTAINS(t.snippetRules, ".snippet0{position:absolute;left:5px;top:6px;z-index:1;font-size:10px;color:#112233;width:70px;"
                                    "height:80px;font-family:\"DejaVu Sans\";padding:0px;border-style:none;border-width:0px;"
                                    "border-color:#000000;text-align:left;");
    EXPECT_CONTAINS(t.snippetRules, "containsLinkFlag:0;}.snippet0 a:link {");
    EXPECT_CONTAINS(t.snippetRules, "formType:;formTag:-99;formOptionTag:-99;formRequiredFlag:0;}\n\n");
    // CLEAR0 as border colour is replaced by black in the graphic itself.
    EXPECT_EQ(formatted->borderHexColorString(), QStringLiteral("000000"));
    EXPECT_LT(t.snippetBody.indexOf(QStringLiteral("snippet0")), t.snippetBody.indexOf(QStringLiteral("snippet1")));
}

TEST(WriterText, LineCountLinkAndCombine)
{
    EXPECT_EQ(WriterText::calculateNumOfLines(QString()), 0);
    EXPECT_EQ(WriterText::calculateNumOfLines(QStringLiteral("abc")), 1);
    EXPECT_EQ(WriterText::calculateNumOfLines(QStringLiteral("a\nb")), 2);
    // A line feed at the very end opens no further line.
    EXPECT_EQ(WriterText::calculateNumOfLines(QStringLiteral("a\n")), 1);
    EXPECT_TRUE(WriterText::verifyLink(QString()).isNull());
    // Blanks at the ends are removed, the text is cut at the line feed and the inner space becomes
    // %20.
    EXPECT_EQ(WriterText::verifyLink(QStringLiteral(" http://a b\nc ")), QStringLiteral("http://a%20b"));
    // Entries without a usable value are left out: a # with nothing behind it and a value with
    // (null) in it. The flag at the end of an entry adds !important.
    EXPECT_EQ(combineSourceCodeString({{QStringLiteral("color"), QStringLiteral("#"), false},
                                       {QStringLiteral("left"), QStringLiteral("3px"), false},
                                       {QStringLiteral("x"), QStringLiteral("#(null)"), false},
                                       {QStringLiteral("line-height"), QStringLiteral("1.20"), true}}),
              QStringLiteral("left:3px;line-height:1.20 !important;"));
    SKTGraphic g;
    g.setTopPaddingType(QStringLiteral("(null)"));
    g.setLeftPaddingType(QStringLiteral("pixel"));
    // The (null) text turns into %, while a type that was set stays as it is.
    populateTextViewMarginType(g);
    EXPECT_EQ(g.topPaddingType(), QStringLiteral("%"));
    EXPECT_EQ(g.leftPaddingType(), QStringLiteral("pixel"));
    EXPECT_EQ(WriterText::withoutPathExtension(QStringLiteral("basetemplate.html")), QStringLiteral("basetemplate"));
}

TEST(TextBoxWriter, PublishedCellWithoutColourAlignmentOrSize)
{
    // A cell never given a colour, an alignment or a size: the published
    // rule gives it black, left-aligned text at the table's default size; the
    // stored rule keeps what the cell holds.
    auto cell = std::make_shared<myTextView>();
    cell->setText(QStringLiteral("plain"));
    cell->setWidth(70);
    cell->setHeight(30);
    cell->setFamilyName(QStringLiteral("Arial"));
    // The three conditions the test rests on. If the model's defaults changed, the checks below
    // would no longer show that the writer fills the gaps, so the test stops here.
    ASSERT_EQ(cell->fontSize(), 0);
    ASSERT_TRUE(cell->textHexColorString().isNull());
    ASSERT_TRUE(cell->textAlignment().isNull());
    WriterContext published = contextFor({}, true);
    const QString rule = runTextBoxPass(published, {TextItem{nullptr, cell}}).textBoxRules;
    EXPECT_CONTAINS(rule, "font-size:12px;color:#000000;");
    EXPECT_CONTAINS(rule, "text-align:left;");
    EXPECT_FALSE(rule.contains(QLatin1String("(null);"))) << rule.toStdString();
    // The same cell goes through a second pass. The expected 0px and #(null) also show that the
    // published pass did not write its defaults into the cell.
    WriterContext design = contextFor({});
    EXPECT_CONTAINS(runTextBoxPass(design, {TextItem{nullptr, cell}}).textBoxRules, "font-size:0px;color:#(null);");
}

TEST(TextBoxWriter, PublishedShapesKeepTheirOutline)
{
    auto circle = makeText(QStringLiteral("Sale"));
    circle->setBubbleShape(QStringLiteral("circle"));
    auto star = makeText(QStringLiteral("New"));
    star->setBubbleShape(QStringLiteral("star"));
    star->setBackgroundHexColorString(QStringLiteral("FFA500"));
    star->setBorderStyle(QStringLiteral("solid"));
    star->setBorderWidth(3);
    star->setBorderHexColorString(QStringLiteral("112233"));
    auto plain = makeText(QStringLiteral("Plain"));
    // The text (null) counts as no shape, so neither outline rule may appear for this box.
    plain->setBubbleShape(QStringLiteral("(null)"));
    SKTGraphicList graphics{circle, star, plain};
    WriterContext published = contextFor(graphics, true);
    const QString rules =
        runTextBoxPass(published, {TextItem{circle, nullptr}, TextItem{star, nullptr}, TextItem{plain, nullptr}}).textBoxRules;
    // Records count from the last: plain .text0, star .text1, circle .text2.
    EXPECT_CONTAINS(rules, ".text2{border-radius:50%;-moz-border-radius:50%;}");
    // The star is drawn as an inline SVG background. Its colours need %23, since a plain # would
    // begin the fragment part of a URL. Border width 3 becomes the stroke width.
    EXPECT_CONTAINS(rules, ".text1{background:url(\"data:image/svg+xml,<svg ");
    EXPECT_CONTAINS(rules, "fill='%23FFA500' stroke='%23112233' stroke-width='3'");
    EXPECT_FALSE(rules.contains(QLatin1String(".text0{border-radius:50%"))) << rules.toStdString();
    EXPECT_FALSE(rules.contains(QLatin1String(".text0{background:url"))) << rules.toStdString();
    // The stored page keeps its rules as they were.
    WriterContext design = contextFor(graphics);
    const QString stored =
        runTextBoxPass(design, {TextItem{circle, nullptr}, TextItem{star, nullptr}, TextItem{plain, nullptr}}).textBoxRules;
    EXPECT_FALSE(stored.contains(QLatin1String("50%"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QLatin1String("svg+xml"))) << stored.toStdString();
}
