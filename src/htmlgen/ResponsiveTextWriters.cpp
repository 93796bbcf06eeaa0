// Text writers of the responsive editions: the website-mode rule of the
// design form, the snippet and grid-cell fragment, and the text-box fragment.
#include "htmlgen/ResponsiveTextSupport.h"
#include "htmlgen/ResponsiveWriters.h"
#include "htmlgen/FormControlWriter.h"

#include "htmlgen/HtmlEscape.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <algorithm>
#include <cmath>

using namespace responsive;

namespace {

// ------------------------------------------------------- website-mode rule

// A whole number as the rule writes it.
QString staticRuleNumber(double v)
{
    // The cast drops the fraction toward zero and does not round: 12.9 is written as 12 and -3.7
    // as -3.
    return HtmlFormat::integer(qint64(v));
}

// A colour as the rule writes it: "#" and its hex, nothing for none.
QString staticRuleColour(const QString &c)
{
    // The test is for a null string, not an empty one. A non-null value gets the "#" in front, so
    // callers with a "clear" value have to filter it out first, as the background colour in
    // staticCode does.
    return c.isNull() ? QString() : QStringLiteral("#") + c;
}

// The body text of a website-mode rule, and what the rule says of it.
struct StaticBodyText
{
    // The text as it goes between the div tags, with any link line already in front.
    QString html;
    // Pixels for the text-indent declaration, either 0 or 40.
    int indent = 0;
    // Counted on the finished html, so an added link line is part of the count.
    int nlines = 0;
    // True when the record's link was written as the first line of html.
    bool containsLink = false;
};

// A plain snippet is HTML kept line by line; other records become one line
// with "<br>" for each line break (a text record escaped first, so the
// inserted tags stay tags), which the reader turns back into the same text.
template <class R>
StaticBodyText staticBodyText(const R &o, const QString &text, bool snippet)
{
    // Takes one of two paths. An unformatted snippet returns early with its lines untouched. The
    // rest is folded into one line, and a formatted snippet with a link then gets the link on a
    // line of its own. For example, "a\nb" with indent flag 1 and link L becomes "L\na<br>b" with
    // indent 40.
    StaticBodyText out;
    QString &html = out.html;
    html = text;
    // Windows line ends are folded first, because the later steps replace "\n" alone and would
    // leave stray carriage returns in the text.
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // This return comes before the indent and link steps, so an unformatted snippet keeps indent 0
    // and containsLink false even when the record has an indent flag or a link.
    if (snippet && !o.snippetFormatFlag()) {
        out.nlines = WriterText::calculateNumOfLines(html);
        return out;
    }
    // A snippet is HTML already, and escaping it would turn its own tags into visible text.
    if (!snippet)
        html = WriterText::escapeText(html);
    // Flag 2 marks each line break with a tab paragraph, while flag 1 and the rest use "<br>".
    // Both flags 1 and 2 report an indent of 40, so the flag itself must also be written to the
    // rule to tell them apart.
    if (o.indentFlag() == 2) {
        html.replace(QLatin1Char('\n'), QStringLiteral("<p class=\"tab\">"));
        out.indent = 40;
    } else {
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        out.indent = o.indentFlag() == 1 ? 40 : 0;
    }
    html = WriterText::joinLines(html, QStringLiteral("<br>"));
    // The newline after the link is put in after the breaks were replaced. Added earlier, it would
    // have become a "<br>" and the link would no longer stand on its own line.
    if (snippet && !o.link().isEmpty()) {
        html = WriterText::verifyLink(o.link()) + QLatin1Char('\n') + html;
        out.containsLink = true;
    }
    out.nlines = WriterText::calculateNumOfLines(html);
    return out;
}

// The rules of the record's links and hover after its own rule `sel`.
template <class R>
QString staticLinkAndHoverRules(const R &o, const QString &sel)
{
    // The three colours are read once. The text colour serves the link and visited rules, the
    // hover text colour serves both hover rules, and the hover colour is only a background.
    const auto num = staticRuleNumber;
    const auto hex = staticRuleColour;
    const QString c = o.textHexColorString();
    const QString h = o.hoverColorString();
    const QString t = o.hoverTextColorString();
    QString rules;
    rules += sel + QStringLiteral(" a:link {")
             + combineSourceCodeString({{QStringLiteral("text-decoration"), QStringLiteral("none"), false},
                                        {QStringLiteral("font-weight"), QStringLiteral("normal"), false},
                                        {QStringLiteral("color"), hex(c), false}})
             + QLatin1Char('}');
    // The form settings travel inside the visited rule. Their keys are not CSS properties, so a
    // browser skips these declarations and applies the rest.
    rules += sel + QStringLiteral(" a:visited {")
             + combineSourceCodeString({{QStringLiteral("text-decoration"), QStringLiteral("none"), false},
                                        {QStringLiteral("font-weight"), QStringLiteral("normal"), false},
                                        {QStringLiteral("color"), hex(c), false},
                                        {QStringLiteral("formType"), WriterText::ruleValue(o.formType()), false},
                                        {QStringLiteral("formTag"), num(o.formTag()), false},
                                        {QStringLiteral("formOptionTag"), num(o.formOptionTag()), false},
                                        {QStringLiteral("formRequiredFlag"), num(o.formRequiredFlag()), false}})
             + QLatin1Char('}');
    // The hover rules come after the link and visited rules. For a link, a:link, a:visited and
    // a:hover weigh the same in CSS, so the last one wins and moving a:hover up would lose the
    // hover colour.
    rules += sel + QStringLiteral(":hover{")
             + combineSourceCodeString({{QStringLiteral("background-color"), hex(h), false},
                                        {QStringLiteral("color"), hex(t), false}})
             + QLatin1Char('}');
    rules += sel + QStringLiteral(" a:hover {")
             + combineSourceCodeString({{QStringLiteral("text-decoration"), QStringLiteral("none"), false},
                                        {QStringLiteral("color"), hex(t), false},
                                        {QStringLiteral("font-weight"), QStringLiteral("normal"), false}})
             + QLatin1Char('}');
    return rules;
}

// The column grid, shadow, rotation, section, margin and padding
// declarations of a text's static rule.
template <class R>
QList<SaveSourceElement> staticGridAndSpacingElements(R &o)
{
    // Units and levels are first copied into arrays of eight, so that the two loops at the end can
    // pair them with their keys by index. The units must be filled in before this is called, which
    // staticCode does through populateMarginTypes.
    const auto num = staticRuleNumber;
    // The order is fixed: top, bottom, left, right for the paddings, then the same for the
    // margins. Index 2 is the left padding here, in levels, in unitKeys and in levelKeys, and a
    // change in one array has to be made in all four.
    const QString units[8] = {o.topPaddingType(), o.bottomPaddingType(), o.leftPaddingType(), o.rightPaddingType(),
                              o.topMarginType(), o.bottomMarginType(), o.leftMarginType(), o.rightMarginType()};
    const QString levels[8] = {o.topPaddingLevelString(), o.bottomPaddingLevelString(), o.leftPaddingLevelString(),
                               o.rightPaddingLevelString(), o.topMarginLevelString(), o.bottomMarginLevelString(),
                               o.leftMarginLevelString(), o.rightMarginLevelString()};
    // Margins and paddings are written here as bare whole numbers. Their units follow as separate
    // declarations from the first loop, so a 5 in percent and a 5 in pixels differ only in the
    // matching TypeStr entry.
    QList<SaveSourceElement> e = {
        {QStringLiteral("xsColumnGrid"), num(o.xsGridColumns()), false},
        {QStringLiteral("smallColumnGrid"), num(o.smallGridColumns()), false},
        {QStringLiteral("mediumColumnGrid"), num(o.mediumGridColumns()), false},
        {QStringLiteral("largeColumnGrid"), num(o.largeGridColumns()), false},
        {QStringLiteral("xsColumnGrid_shift"), num(o.xsGridColumns_shift()), false},
        {QStringLiteral("smallColumnGrid_shift"), num(o.smallGridColumns_shift()), false},
        {QStringLiteral("mediumColumnGrid_shift"), num(o.mediumGridColumns_shift()), false},
        {QStringLiteral("largeColumnGrid_shift"), num(o.largeGridColumns_shift()), false},
        {QStringLiteral("xsColumnGrid_shiftType"), WriterText::ruleValue(o.xsGridColumns_shiftType()), false},
        {QStringLiteral("smallColumnGrid_shiftType"), WriterText::ruleValue(o.smallGridColumns_shiftType()), false},
        {QStringLiteral("mediumColumnGrid_shiftType"), WriterText::ruleValue(o.mediumGridColumns_shiftType()), false},
        {QStringLiteral("largeColumnGrid_shiftType"), WriterText::ruleValue(o.largeGridColumns_shiftType()), false},
        {QStringLiteral("shadowBlurRadius"), num(o.shadowRadius()), false},
        {QStringLiteral("shadowDistanceX"), num(o.shadowHorizontalOffset()), false},
        {QStringLiteral("shadowDistanceY"), num(o.shadowVerticalOffset()), false},
        {QStringLiteral("rotationAngle"), num(o.rotationAngle()), false},
        {QStringLiteral("responsiveResizeFlag"), num(o.responsiveResizeFlag()), false},
        {QStringLiteral("responsiveAlignmentFlag"), num(o.responsiveAlignment()), false},
        {QStringLiteral("sectionNumber"), num(o.sectionNumber()), false},
        {QStringLiteral("sectionRowSpot"), num(o.sectionRowSpot()), false},
        {QStringLiteral("sectionColumnSpot"), num(o.sectionColumnSpot()), false},
        {QStringLiteral("markAsReplyFlag"), num(o.markAsReplyToEmailFlag()), false},
        {QStringLiteral("onClickShow"), WriterText::ruleValue(o.onClickShowString()), false},
        {QStringLiteral("onClickHide"), WriterText::ruleValue(o.onClickHideString()), false},
        {QStringLiteral("topMarginStr"), num(o.topMargin()), false},
        {QStringLiteral("bottomMarginStr"), num(o.bottomMargin()), false},
        {QStringLiteral("leftMarginStr"), num(o.leftMargin()), false},
        {QStringLiteral("rightMarginStr"), num(o.rightMargin()), false},
        {QStringLiteral("topPaddingStr"), num(o.topPadding()), false},
        {QStringLiteral("bottomPaddingStr"), num(o.bottomPadding()), false},
        {QStringLiteral("leftPaddingStr"), num(o.leftPadding()), false},
        {QStringLiteral("rightPaddingStr"), num(o.rightPadding()), false},
    };
    // Plain Latin-1 literals, turned into QString in the loops. The keys must stay in step with
    // the values in units and levels.
    static const char *const unitKeys[8] = {"topPaddingTypeStr", "bottomPaddingTypeStr", "leftPaddingTypeStr",
                                            "rightPaddingTypeStr", "topMarginTypeStr", "bottomMarginTypeStr",
                                            "leftMarginTypeStr", "rightMarginTypeStr"};
    static const char *const levelKeys[8] = {"topPaddingLevelStr", "bottomPaddingLevelStr", "leftPaddingLevelStr",
                                             "rightPaddingLevelStr", "topMarginLevelStr", "bottomMarginLevelStr",
                                             "leftMarginLevelStr", "rightMarginLevelStr"};
    for (int i = 0; i < 8; ++i)
        e.append({QString::fromLatin1(unitKeys[i]), WriterText::ruleValue(units[i]), false});
    for (int i = 0; i < 8; ++i)
        // An unset level is none, as the reader takes an absent one.
        e.append({QString::fromLatin1(levelKeys[i]),
                  levels[i].isEmpty() ? QStringLiteral("None") : WriterText::ruleValue(levels[i]), false});
    return e;
}

// Builds the website-mode rule and element of one text or cell. It normalises the record first,
// then works out the body text, because the rule needs its line count, indent and link flag, then
// lists the declarations and finally joins rule and element under one class name. The record is
// changed on the way: its margin units, template name and link flag are written back.
template <class R>
CodeWidgetHelperPtr staticCode(R &o, int n, WriterContext &ctx)
{
    // Has to run before staticGridAndSpacingElements, which reads the unit of each margin and
    // padding from the record.
    populateMarginTypes(o);
    // Stored on the record because the declaration list below reads the name back from there.
    o.setTemplateName(templateNameOf(o, ctx));
    const int z = zOf(o, ctx);
    const QString position = o.scrollFlag() == 1 ? QStringLiteral("fixed") : QStringLiteral("absolute");
    // This one test picks the class prefix, the way the body text is built and the layout of the
    // element, so the three agree.
    const bool snippet = o.textType() == QLatin1String("HTMLSnippet");
    const QString prefix = snippet ? QStringLiteral("snippet") : QStringLiteral("text");
    const QRectF b = boundsOf(o);
    const QString text = textOf(o);
    // An empty text that is not a cell is written with size 10, whatever size the record gives. An
    // empty cell keeps its own size.
    const int fontSize = (!isCellRecord(o) && text.isEmpty()) ? 10 : fontSizeOf(o);
    const QString family = familyOf(o);
    const double alpha = alphaOf(o);
    // Only cells have a place in a table. Other records write SKTNone for the table, row and
    // column, so the three declarations are listed for both kinds.
    const int tableNumber = isCellRecord(o) ? cellField(o, &myTextView::tableNumber) : SKTNone;
    const int rowSpot = isCellRecord(o) ? cellField(o, &myTextView::rowSpot) : SKTNone;
    const int columnSpot = isCellRecord(o) ? cellField(o, &myTextView::columnSpot) : SKTNone;

    const StaticBodyText body = staticBodyText(o, text, snippet);
    const QString &html = body.html;
    const int indent = body.indent;
    const int nlines = body.nlines;
    const bool containsLink = body.containsLink;
    // Tells the context about the font, so that it knows the families the written rules refer to.
    ctx.fontUsed(family);

    const auto num = staticRuleNumber;
    // Cuts the fraction as staticRuleNumber does: an x of 10.8 becomes "10px".
    auto px = [](double v) { return HtmlFormat::integer(qint64(v)) + QStringLiteral("px"); };
    auto two = [](double v) { return HtmlFormat::number(v, 2); };
    const auto hex = staticRuleColour;
    const bool shadow = int(o.shadowFlag()) == 1;
    // A negative line spacing is raised to 0 before it is written.
    const double spacing = std::max(0.0, double(o.lineSpacing()));
    // An unset target opens in the same window, as the reader takes it.
    const QString linkTarget = QStringLiteral("#")
        + (o.linkOption().isEmpty() ? QStringLiteral("_self") : WriterText::ruleValue(o.linkOption()));
    // The list mixes real CSS with keys that only carry the record, such as templateName or
    // nlines. A browser passes over properties it does not know, so both can share one rule. Some
    // values are written twice under different keys, for instance the alpha as textAlpha, as
    // opacity and, times 100, as filter: 0.5 gives "0.50" twice and "alpha(opacity=50.00)".
    QList<SaveSourceElement> e = {
        {QStringLiteral("position"), position, false},
        // No fill is no declaration, as the reader takes it back.
        {QStringLiteral("background-color"),
         WriterText::isClear(o.backgroundHexColorString()) ? QString() : hex(o.backgroundHexColorString()), false},
        {QStringLiteral("color"), hex(o.textHexColorString()), false},
        {QStringLiteral("left"), px(b.x()), false},
        {QStringLiteral("top"), px(b.y()), false},
        {QStringLiteral("height"), px(b.height()), false},
        {QStringLiteral("width"), o.matchScreenFlag() ? QStringLiteral("100%") : px(b.width()), false},
        {QStringLiteral("z-index"), num(z), false},
        {QStringLiteral("snippetFormattingFlag"), num(o.snippetFormatFlag() ? 1 : 0), false},
        // Unset breaks lines, as the reader takes an absent value.
        {QStringLiteral("lineBreakType"),
         o.textLineBreakType().isEmpty() ? QStringLiteral("Add Line Breaks") : WriterText::ruleValue(o.textLineBreakType()),
         false},
        {QStringLiteral("font-size"), num(fontSize), false},
        {QStringLiteral("font-family"), WriterText::ruleValue(family), false},
        {QStringLiteral("border-style"), WriterText::ruleValue(o.borderStyle()), false},
        {QStringLiteral("border-width"), px(o.borderWidth()), false},
        {QStringLiteral("border-color"), hex(o.borderHexColorString()), false},
        {QStringLiteral("text-align"), alignmentOf(o), false},
        {QStringLiteral("verticalAlignment"), num(o.verticalAlignment()), false},
        {QStringLiteral("border-radius"), px(radiusOf(o)), false},
        {QStringLiteral("-moz-border-radius"), px(radiusOf(o)), false},
        {QStringLiteral("fixed"), num(int(o.moveLock())), false},
        {QStringLiteral("shadow-opacity"), shadow ? QStringLiteral("1.00") : QStringLiteral("0.00"), false},
        {QStringLiteral("shadow-radius"), shadow ? QStringLiteral("1.00") : QStringLiteral("0.00"), false},
        {QStringLiteral("textAlpha"), two(alpha), false},
        {QStringLiteral("opacity"), two(alpha), false},
        {QStringLiteral("backgroundOpacity"), two(o.backgroundOpacity()), false},
        {QStringLiteral("filter"), QStringLiteral("alpha(opacity=") + two(alpha * 100.0) + QLatin1Char(')'), false},
        {QStringLiteral("indent-flag"), num(o.indentFlag()), false},
        {QStringLiteral("text-indent"), px(indent), false},
        {QStringLiteral("shapeFlag"), num(o.shapeFlag()), false},
        {QStringLiteral("groupNumber"), num(o.groupNumber()), false},
        {QStringLiteral("line-height"), QStringLiteral("normal"), false},
        {QStringLiteral("tableNumber"), num(tableNumber), false},
        {QStringLiteral("tableRowSpot"), num(rowSpot), false},
        {QStringLiteral("tableColumnSpot"), num(columnSpot), false},
        {QStringLiteral("templateName"), WriterText::ruleValue(o.templateName()), false},
        {QStringLiteral("manualLayerIndex"), num(o.manualLayerIndex()), false},
        {QStringLiteral("linkType"), WriterText::ruleValue(o.linkType()), false},
        {QStringLiteral("shapeBackgroundColor"),
         WriterText::isClear(o.backgroundHexColorString()) ? QString() : hex(o.backgroundHexColorString()), false},
        {QStringLiteral("nlines"), num(nlines), false},
        {QStringLiteral("fixedWidthFlag"), num(o.fixedWidthFlag()), false},
        {QStringLiteral("fixedHeightFlag"), num(o.fixedHeightFlag()), false},
        {QStringLiteral("widthBuffer"), QStringLiteral("0"), false},
        {QStringLiteral("heightBuffer"), QStringLiteral("0"), false},
        {QStringLiteral("zoomBubbleFlag"), num(o.zoomBubbleFlag()), false},
        {QStringLiteral("bubbleShape"), WriterText::ruleValue(o.bubbleShape()), false},
    };
    e += staticGridAndSpacingElements(o);
    e.append({QStringLiteral("containsLinkFlag"), num(containsLink ? 1 : 0), false});
    e.append({QStringLiteral("linkTarget"), linkTarget, false});
    e.append({QStringLiteral("hoverColor"), hex(o.hoverColorString()), false});
    e.append({QStringLiteral("hoverTextColor"), hex(o.hoverTextColorString()), false});
    // This is the second line-height in the list, after the "normal" above. In CSS the later of
    // two equal declarations holds, so the order of the entries matters.
    e.append({QStringLiteral("line-height"), two(spacing), true});
    e.append({QStringLiteral("line-multiple"), two(spacing), false});
    // The shadow here has fixed measures and depends on the shadow flag alone. The record's own
    // radius and offsets are kept in the shadowBlurRadius and shadowDistance entries.
    e.append({QStringLiteral("box-shadow"), shadow ? QStringLiteral("0px 1px 1.000000px #000000") : QString(), false});
    e.append({QStringLiteral("textHeight"), num(o.textHeight()), false});
    e.append({QStringLiteral("max-width"), num(o.maxWidth()), false});
    // Heading levels belong to texts and snippets, so a cell writes 0.
    e.append({QStringLiteral("hTag"), num(isCellRecord(o) ? 0 : o.hTag()), false});
    // The record is brought into line with what was just written, so that its flag and the
    // containsLinkFlag declaration say the same.
    setContainsLinkFlag(o, containsLink ? 1 : 0);

    // The body string below spells the same class from the same prefix kind and n, for example
    // ".text3" here and "class=text3" there. Rule and element find each other through this name
    // alone.
    const QString sel = QStringLiteral(".") + prefix + QString::number(n);
    QString header;
    header += sel + QLatin1Char('{') + combineSourceCodeString(e) + QLatin1Char('}');
    header += staticLinkAndHoverRules(o, sel);
    header += QStringLiteral("\n\n");

    auto out = std::make_shared<CodeWidgetHelper>();
    out->headerString = header;
    // Texts are one line (the reader takes a text from its marker line);
    // snippets keep their lines between the opening and closing lines.
    out->bodyString = snippet ? rfmt(u"<div class=snippet%d>\n%@\n</div>\n", {n, html})
                              : rfmt(u"<div class=text%d>%@</div>\n", {n, html});
    Q_UNUSED(containsLink);
    // The rectangle keeps its fractions, while originY is cut to a whole number like the "top"
    // declaration.
    out->rect = b;
    out->originY = int(b.y());
    return out;
}

} // namespace

// When an item has both a cell and a graphic, the cell is written. An item with neither gives an
// empty helper and not a null pointer, so the caller can read its strings without a test.
CodeWidgetHelperPtr generateTextViewCodeStatic(const TextItem &item, int number, WriterContext &context)
{
    if (item.cell)
        return staticCode(*item.cell, number, context);
    if (item.graphic)
        return staticCode(*item.graphic, number, context);
    return std::make_shared<CodeWidgetHelper>();
}

// Writes the snippet array from its end to its start and numbers two series side by side. With
// textBoxCount 3 and the array text A, snippet B, text C, snippet D, the result is D as snippet0,
// C as text3, B as snippet1 and A as text4, and the output order is snippet0, snippet1, text3,
// text4.
ResponsiveSnippetTexts writeResponsiveSnippets(WriterContext &ctx, int textBoxCount)
{
    ResponsiveSnippetTexts out;
    int snippetNumber = 0;
    // Texts from this array share the "text" class prefix with the text boxes, so their numbers
    // start after textBoxCount to keep the class names apart.
    int textNumber = textBoxCount;
    QString textRules, textBody;
    // The index is signed on purpose: an empty array starts at -1 and the loop body does not run.
    for (qsizetype i = ctx.htmlSnippetArray.size() - 1; i >= 0; --i) {
        const TextItem item = ctx.htmlSnippetArray.at(i);
        // An empty item is skipped before a number is taken, so it leaves no gap in either series.
        if (!item.graphic && !item.cell)
            continue;
        const bool snippet = item.graphic ? item.graphic->textType() == QLatin1String("HTMLSnippet")
                                          : item.cell->textType() == QLatin1String("HTMLSnippet");
        const int n = snippet ? snippetNumber++ : textNumber++;
        // The static rule must be made before the fragment below. generateSnippetCode can replace
        // a clear border colour by black on the same record, and the rule would then show that
        // black.
        const CodeWidgetHelperPtr rule = generateTextViewCodeStatic(item, n, ctx);
        if (snippet) {
            out.rules += rule->headerString;
            out.body += rule->bodyString;
        } else {
            textRules += rule->headerString;
            textBody += rule->bodyString;
        }
        // Only graphics get a fragment of their own here. A cell's fragment needs its table, which
        // this loop does not have.
        if (ctx.publish && item.graphic) {
            CodeWidgetHelperPtr fragment = generateSnippetCode(*item.graphic, ctx);
            // Overrides the rectangle the snippet writer set with the graphic's own bounds.
            // originY stays as that writer left it.
            fragment->rect = item.graphic->bounds();
            ctx.sourceCodeArray.append(fragment);
        }
    }
    // Cell texts follow the snippets, in the order of their numbers.
    out.rules += textRules;
    out.body += textBody;
    return out;
}

// ------------------------------------------------------ snippet and cell

namespace {

// True when the table's grid type equals one of the names, compared exactly and with case. A null
// table matches nothing, so the writers below can ask without checking for a table first.
bool gridTypeIn(const SKTTable *t, std::initializer_list<const char *> kinds)
{
    if (!t)
        return false;
    const QString g = t->gridType();
    for (const char *k : kinds)
        if (g == QLatin1String(k))
            return true;
    return false;
}

// The hover rule of a snippet, its record of the hover colours, and its
// link rules.
struct SnippetHoverRules
{
    // hoverRule is what the browser applies. hoverRecord keeps the plain hex values under keys of
    // its own, since the applied background may have been turned into an rgba colour. A part stays
    // empty when its colour is unset.
    QString hoverRule, hoverRecord, linkRule;
};

// Which rules come out depends on which hover colours are set. With H "FF0000" and no HT, the
// hover rule has just the background, the record just hoverColor, and the links get no hover rule.
// With HT set, the links also get an a:hover colour. `hb` is a full background declaration without
// its semicolon, which the formats add.
SnippetHoverRules snippetHoverRules(const QString &P, int n, const QString &textColour, const QString &H,
                                    const QString &HT, const QString &hb, NullText nt)
{
    SnippetHoverRules out;
    // Built in each call but used only in the branches where HT is not empty, so an empty colour
    // does not reach the output.
    const QString twoLink = rfmt(
        u".%@snippet%d a:link {text-decoration: none; color: #%@;font-weight:normal;}.%@snippet%d a:hover "
        u"{text-decoration: none; color: #%@;font-weight:normal;}",
        {P, n, textColour, P, n, HT}, nt);
    const QString oneLink = rfmt(
        u".%@snippet%d a:link {text-decoration: none; color: #%@;font-weight:normal;}", {P, n, textColour}, nt);
    if (!H.isEmpty() && !HT.isEmpty()) {
        out.hoverRule = rfmt(u".%@snippet%d:hover{%@;color:#%@;}\n", {P, n, hb, HT}, nt);
        out.hoverRecord = rfmt(u".%@snippet%d{hoverColor:%@;hoverTextColor:%@;}", {P, n, H, HT}, nt);
        out.linkRule = twoLink;
    } else if (!H.isEmpty()) {
        out.hoverRule = rfmt(u".%@snippet%d:hover{%@;}\n", {P, n, hb}, nt);
        out.hoverRecord = rfmt(u".%@snippet%d{hoverColor:%@;}", {P, n, H}, nt);
        out.linkRule = oneLink;
    } else if (!HT.isEmpty()) {
        out.hoverRule = rfmt(u".%@snippet%d:hover{color:#%@ !important;}\n", {P, n, HT}, nt);
        out.hoverRecord = rfmt(u".%@snippet%d{hoverTextColor:%@;}", {P, n, HT}, nt);
        out.linkRule = twoLink;
    } else {
        out.linkRule = oneLink;
    }
    return out;
}

// The box's top and bottom paddings with the room its text leaves, placed
// as the vertical alignment says (never a negative padding).
template <class R>
std::pair<int, int> fittedSnippetPaddings(const R &o, const SKTTable *table, const QRectF &b, bool cell,
                                          const QString &text)
{
    // Worked example: height 100, text height 40, top and bottom padding 10 each and no margins
    // leave d = 40. Alignment 0 gives paddings 10 and 50, alignment 1 gives 30 and 30, and other
    // values give 50 and 10.
    const int h = int(b.height());
    // An empty cell counts as no text at all, so its whole inner height is spare room. An empty
    // snippet keeps the text height of its record.
    const int th = (cell && text.isEmpty()) ? 0 : o.textHeight();
    const int d = int(h - th - o.topPaddingInPx() - o.topMarginInPx() - o.bottomPaddingInPx() - o.bottomMarginInPx());
    // Text taller than its box makes d negative, and the limit at 0 keeps the paddings as they
    // are. Inside a table, only the two named grid types hand out the spare room. Cells of other
    // types keep their plain paddings.
    const int u = (!table || gridTypeIn(table, {"table", "photo_hover_caption"})) ? std::max(0, d) : 0;
    int topPad = o.topPadding(), bottomPad = o.bottomPadding();
    if (o.verticalAlignment() == 0)
        bottomPad += u;
    else if (o.verticalAlignment() == 1) {
        topPad += u / 2;
        bottomPad += u / 2;
    } else {
        topPad += u;
    }
    return {topPad, bottomPad};
}

// The paddings and margins of the box; a table of style 2 or more spaces
// its cells itself.
template <class R>
QString snippetBoxText(const R &o, const SKTTable *table, int topPad, int bottomPad, NullText nt)
{
    QString box;
    // Without a table the style counts as 0, which leads to the general branch below.
    const int styleFlag = table ? table->tableStyleFlag() : 0;
    // Leaves the box text empty. The unit replacement and the alignment step below then add
    // nothing, as the latter is for boxes without a table.
    if (table && styleFlag >= 2) {
        box.clear();
    } else if (gridTypeIn(table, {"navbar_fixed"})) {
        // This is the one branch that writes the record's own top and bottom margins.
        box = rfmt(u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;"
                   u"margin-left:%d%@;margin-right:%d%@;margin-top:%d%@;margin-bottom:%d%@;",
                   {topPad, o.topPaddingType(), bottomPad, o.bottomPaddingType(), o.leftPadding(),
                    o.leftPaddingType(), o.rightPadding(), o.rightPaddingType(), o.leftMargin(), o.leftMarginType(),
                    o.rightMargin(), o.rightMarginType(), o.topMargin(), o.topMarginType(), o.bottomMargin(),
                    o.bottomMarginType()},
                   nt);
    } else {
        // The vertical margins are written as a bare 0. The record's values are not lost for the
        // layout: fittedSnippetPaddings has already subtracted them from the spare room.
        box = rfmt(u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;"
                   u"margin-left:%d%@;margin-right:%d%@;margin-top:0;margin-bottom:0;",
                   {topPad, o.topPaddingType(), bottomPad, o.bottomPaddingType(), o.leftPadding(),
                    o.leftPaddingType(), o.rightPadding(), o.rightPaddingType(), o.leftMargin(), o.leftMarginType(),
                    o.rightMargin(), o.rightMarginType()},
                   nt);
    }
    // Records name their unit "pixel", which CSS does not know: "10pixel" becomes "10px". The text
    // holds nothing but property names, numbers and units, so a plain replacement over all of it
    // is enough.
    box.replace(QLatin1String("pixel"), QLatin1String("px"));
    // These margins are appended after the left and right margins above and so override them in
    // the same rule: 2 centres the box, 3 moves it right and 1 moves it left. Other values keep
    // the record's margins.
    if (!table) {
        switch (o.responsiveAlignment()) {
        case 2: box += QStringLiteral("margin-left:auto;margin-right:auto;"); break;
        case 3: box += QStringLiteral("margin-left:auto; margin-right:0;"); break;
        case 1: box += QStringLiteral("margin-left:0;margin-right:auto;"); break;
        default: break;
        }
    }
    return box;
}

// The border widths: the cells of a table without padding share their
// inner borders, each taking half.
template <class R>
QString snippetBorderWidths(const R &o, const SKTTable *table, bool cell)
{
    const int w = o.borderWidth();
    // Shared borders need a cell in a table whose padding is 0. With padding the cells do not
    // touch, and each draws its full width.
    if (!(table && table->padding() == 0 && cell))
        return rfmt(u"border-width:%dpx;", {w});
    // A width of 1 is kept, since half of it would round down to 0 and the inner lines would
    // vanish. A width of 4 gives 2.
    const int inner = w == 1 ? 1 : w / 2;
    const int row = cellField(o, &myTextView::rowSpot), col = cellField(o, &myTextView::columnSpot);
    // A side on the edge of the table takes the full width, an inner side the half. In a table of
    // 3 rows and 3 columns with width 4, the cell at row 0 and column 1 gets 4 on top and 2 on the
    // other three sides.
    return rfmt(u"border-top-width:%dpx;border-bottom-width:%dpx;border-left-width:%dpx;border-right-width:%dpx;",
                {row == 0 ? w : inner, row == table->numOfRows() - 1 ? w : inner, col == 0 ? w : inner,
                 col == table->numOfColumns() - 1 ? w : inner});
}

// The snippet's element. Cell texts are the user's words; snippets are
// HTML. A link holds phrasing content only: a linked box is a block span,
// which parsers keep inside the link.
template <class R>
QString snippetHtml(const R &o, const SKTTable *table, const WriterContext &ctx, const QString &id,
                    const QString &text, bool cell, const QString &inlineStyle, NullText nt)
{
    // The escaping comes before the line joining, so that the inserted "<br>" tags are not escaped
    // with the text.
    QString body = cell ? WriterText::escapeText(text) : text;
    // Cells have their line breaks turned into tags in each case. A snippet needs the format flag
    // and must not ask to ignore line breaks, otherwise its HTML goes out with its own line
    // structure.
    if (cell || (o.snippetFormatFlag() && o.textLineBreakType() != QLatin1String("Ignore Line Breaks")))
        body = WriterText::joinLines(body, QStringLiteral("<br>"));
    const int hTag = cell ? 0 : o.hTag();
    // Headings are left out of e-mails, which is why the e-mail formats below have no place for
    // `open` and `close`. Elsewhere both are empty strings when there is no heading, so one format
    // serves both cases.
    const bool heading = hTag >= 1 && hTag <= 6 && !ctx.responsiveEmail;
    const QString open = heading ? QStringLiteral("<h%1>").arg(hTag) : QString();
    const QString close = heading ? QStringLiteral("</h%1>").arg(hTag) : QString();
    // The link is first put into form by verifyLink and then tested in that form. One that fails
    // the test is dropped, and the box is written like an unlinked one at the end.
    const QString link = WriterText::verifyLink(o.link());
    if (WriterText::isWritableLink(link)) {
        const QString href = WriterText::escapeAttribute(link);
        const QString target = WriterText::escapeAttribute(o.linkOption().isEmpty() ? QStringLiteral("_self") : o.linkOption());
        // An e-mail carries the look in the element's own style attribute, and the page editions
        // rely on the class rule. With link type "shape" the link wraps the whole box; with other
        // types it wraps just the content inside the box.
        if (ctx.responsiveEmail) {
            if (o.linkType() == QLatin1String("shape"))
                return rfmt(u"<a href='%@' target='%@'><div class=%@ id=%@ style='%@'>%@</div></a>\n",
                            {href, target, id, id, inlineStyle, body}, nt);
            return rfmt(u"<div class=%@ id=%@ style='%@'><a href='%@' target='%@'>%@</a></div>\n",
                        {id, id, inlineStyle, href, target, body}, nt);
        }
        // In a fixed navigation bar the link also carries the toggle attributes for the collapsed
        // menu, so that a tap on an entry folds the menu again.
        if (o.linkType() == QLatin1String("shape"))
            return gridTypeIn(table, {"navbar_fixed"})
                ? rfmt(u"%@<a href='%@' target='%@' data-toggle=\"collapse\" data-target=\".navbar-collapse\">"
                       u"<span class=%@ id=%@ style='display:block'>%@</span></a>%@\n",
                       {open, href, target, id, id, body, close}, nt)
                : rfmt(u"%@<a href='%@' target='%@'><span class=%@ id=%@ style='display:block'>%@</span></a>%@\n",
                       {open, href, target, id, id, body, close}, nt);
        return rfmt(u"%@<div class=%@ id=%@><a href='%@' target='%@'>%@</a></div>%@\n",
                    {open, id, id, href, target, body, close}, nt);
    }
    if (ctx.responsiveEmail)
        return rfmt(u"<div class=%@ id=%@ style='%@'>\n%@\n</div>\n", {id, id, inlineStyle, body}, nt);
    return rfmt(u"%@<div class=%@ id=%@>\n%@\n</div>%@\n", {open, id, id, body, close}, nt);
}

// Builds the rule, element and script of a snippet or a cell. `table` is null for a free snippet
// and decides much of the layout. The record is changed: margin units, template name, a clear
// border colour and, for some grid types, all units are written back to it, so a later writer sees
// the changed values.
template <class R>
CodeWidgetHelperPtr snippetCode(R &o, SKTTable *table, WriterContext &ctx)
{
    const NullText nt = ctx.nullText();
    const bool cell = isCellRecord(o);
    populateMarginTypes(o);
    QString prefix;
    int n = 0;
    // The prefix and n together name the class. For a page called Home, cell 5 of table 3 becomes
    // "Home_tableGrid3snippet5" and a free snippet 7 becomes "Home_snippet7". The table number
    // keeps cells with equal indexes in different tables apart.
    if (cell) {
        // A cell passed without its table takes the number after the last graphic, and its n stays
        // 0.
        prefix = classPageName(ctx) + QStringLiteral("_tableGrid")
            + QString::number(table ? ctx.stackingNumber(table) : int(ctx.graphics.size()) + 1);
        if (table)
            n = indexOfCell(*table, o);
    } else {
        prefix = classPageName(ctx) + QLatin1Char('_');
        n = zStackOf(o, ctx);
    }
    QString text = textOf(o);
    // Done before the line count and the joining, so that a Windows line end counts as one break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const int fontSizeRaw = fontSizeOf(o);
    const QString family = familyOf(o);
    const int z = zOf(o, ctx);
    const int nlines = WriterText::calculateNumOfLines(text);
    o.setTemplateName(templateNameOf(o, ctx));
    ctx.fontUsed(family);
    const QString P = prefix;

    QString css, inlineStyle;
    const QRectF b = boundsOf(o);
    // An unformatted snippet brings its own look. The rule then holds the z-index and the values
    // kept for the record, with no font, colour or spacing, and inlineStyle stays empty.
    if (!o.snippetFormatFlag()) {
        css = rfmt(u".%@snippet%d{z-index:%d;nlines:%d;fixed:%d;groupNumber:%d;templateName:%@;"
                                 u"manualLayerIndex:%d;snippetFormattingFlag:%d;}\n\n",
                                 {P, n, z, nlines, int(o.moveLock()), o.groupNumber(),
                                  WriterText::ruleValue(o.templateName()), o.manualLayerIndex(), 0},
                                 nt);
    } else {
        const double a = alphaOf(o);
        const int r = int(radiusOf(o));
        const double bo = o.backgroundOpacity();
        QString opacityText;
        // A fully opaque box gets no opacity text. With a = 0.5 the result is an opacity of 0.5
        // and a filter of 50, the second in percent. Cells in an e-mail go without the filter.
        if (a < 1.0) {
            opacityText = (table && ctx.responsiveEmail)
                ? rfmt(u"opacity:%f;", {a})
                : rfmt(u"opacity:%f;filter:alpha(opacity=%f);", {float(a), double(float(a)) * 100.0});
        }
        const QString bg = o.backgroundHexColorString();
        QString backgroundText;
        if (isColour(bg)) {
            // A partly transparent background is written as an rgba colour, and the box opacity is
            // then cleared. Kept, it would fade the text and fade the background a second time.
            if (bo < 1.0) {
                backgroundText = rgbaOf(bg, bo);
                opacityText.clear();
            } else {
                backgroundText = QStringLiteral("background-color:#") + bg + QLatin1Char(';');
            }
        }
        // The vertical offset changes its sign: a stored 3 is written as -3px. The shadow depends
        // on the radius here, and a fraction such as 0.4 still yields a shadow, with a written
        // radius of 0px.
        const QString shadowText = int(o.shadowRadius()) != 0 || o.shadowRadius() != 0
            ? rfmt(u"box-shadow: %dpx %dpx %dpx #5B5B5B;",
                                 {int(o.shadowHorizontalOffset()), -int(o.shadowVerticalOffset()), int(o.shadowRadius())})
            : QString();
        const QString textColour = o.textHexColorString();
        QString visited = rfmt(
            u".%@snippet%d a:visited {text-decoration: none; color: #%@;font-weight:normal;formType:%@;formTag:%d;"
            u"formOptionTag:%d;formRequiredFlag:%d;}",
            {P, n, textColour, WriterText::ruleValue(o.formType()), SKTNone, SKTNone, 0}, nt);
        // These grid types are drawn without cell borders, whatever style the record has.
        const QString s = gridTypeIn(table, {"collapsible_image_panel", "collapsible_text_panel", "text_carousel", "navbar_fixed"})
            ? QStringLiteral("none")
            : o.borderStyle();
        // A clear border colour becomes black on the record itself, before the next statement
        // reads it. A colour that is blank after this step is written as "transparent", so no "#"
        // without digits appears.
        if (WriterText::isClear(o.borderHexColorString()))
            o.setBorderHexColorString(QStringLiteral("000000"));
        const QString borderColour = WriterText::isBlank(o.borderHexColorString()) ? QStringLiteral("transparent")
                                                                                    : u'#' + o.borderHexColorString();
        const QString alignment = text.isEmpty() ? QStringLiteral("left") : alignmentOf(o);
        const QString H = o.hoverColorString(), HT = o.hoverTextColorString();
        // The last character of the rgba text, its closing semicolon, is cut off. The hover
        // formats add one themselves, and both forms of `hb` must end alike.
        const QString hb = bo < 1.0 && isColour(H) ? rgbaOf(H, bo).chopped(1) : QStringLiteral("background-color:#") + H;
        SnippetHoverRules hover = snippetHoverRules(P, n, textColour, H, HT, hb, nt);
        // References, not copies: the navigation-bar branch below clears the strings through them.
        QString &hoverRule = hover.hoverRule, &hoverRecord = hover.hoverRecord, &linkRule = hover.linkRule;
        const int fontSize = text.isEmpty() ? 10 : fontSizeRaw;
        // Comes before the units are changed, so the spare room is measured with the units the
        // record came with. snippetBoxText runs after the change and so writes pixels for the grid
        // types named below. The order of the three calls matters.
        const auto [topPad, bottomPad] = fittedSnippetPaddings(o, table, b, cell, text);
        if (gridTypeIn(table, {"photo_hover_caption", "text_carousel", "collapsible_image_panel", "collapsible_text_panel",
                               "navbar_fixed"}))
            setAllUnits(o, QStringLiteral("pixel"));
        const int styleFlag = table ? table->tableStyleFlag() : 0;
        const QString box = snippetBoxText(o, table, topPad, bottomPad, nt);
        const QString cursor = (!o.onClickShowString().isEmpty() || !o.onClickHideString().isEmpty())
            ? QStringLiteral("cursor:pointer;")
            : QString();
        const QString lineHeight = o.lineSpacing() > 0 ? rfmt(u"line-height:%f !important;", {o.lineSpacing()})
                                                       : QString();
        const int w = o.borderWidth();
        const QString borderText = snippetBorderWidths(o, table, cell);
        QString colourText = QStringLiteral("color:#") + textColour + QLatin1Char(';');
        // The entries of a fixed navigation bar get no colours, background, link or hover rules of
        // their own. The variables are emptied here, so the one long format below also serves the
        // bar.
        if (gridTypeIn(table, {"navbar_fixed"})) {
            hoverRule.clear();
            hoverRecord.clear();
            linkRule.clear();
            visited.clear();
            colourText.clear();
            backgroundText.clear();
        }
        // The width limit is for free snippets. A cell's width is a matter for its table.
        const QString widthText = (!table && o.maxWidth() > 0) ? rfmt(u"max-width:%dpx;", {o.maxWidth()}) : QString();
        const QString borderStyleText = (table && styleFlag > 1)
            ? QString()
            : rfmt(u"border-style:%@;%@border-color:%@;border-radius:%dpx;-moz-border-radius:%dpx;",
                                 {s, borderText, borderColour, r, r}, nt);
        // The values are matched to the format by position, so a new placeholder needs its value
        // at the same place in the list. The hover record and the link, visited and hover rules
        // stand after the closing brace, as they are rules of their own with their own selectors.
        css = rfmt(
            u".%@snippet%d{%@%@z-index:%d;font-size:%dpx;%@font-family:\"%@\";%@%@;text-align:%@;fixed:%d;%@%@textAlpha:%f;"
            u"indentFlag:%d;text-indent:%dpx;shapeFlag:%d;groupNumber:%d;tableNumber:%d;tableRowSpot:%d;"
            u"tableColumnSpot:%d;templateName:%@;manualLayerIndex:%d;linkType:%@;shapeBackgroundColor:%@;nlines:%d;"
            u"snippetFormattingFlag:%d;%@%@}%@%@%@%@\n\n",
            {P, n, widthText, backgroundText, z, fontSize, colourText, WriterText::ruleValue(family), box,
             borderStyleText, alignment, int(o.moveLock()), opacityText, shadowText, a, 0, 0, o.shapeFlag(),
             o.groupNumber(), SKTNone, SKTNone, SKTNone, WriterText::ruleValue(o.templateName()), o.manualLayerIndex(),
             WriterText::ruleValue(o.linkType()), o.backgroundHexColorString(), nlines, 1, lineHeight, cursor,
             hoverRecord, linkRule, visited, hoverRule},
            nt);
        // A plain table of style 1 replaces the whole rule with font and alignment. The hover,
        // link and visited rules and the values kept for the record go with it.
        if (table && table->gridType() == QLatin1String("table") && styleFlag == 1)
            css = rfmt(u".%@snippet%d{font-size:%dpx;font-family:\"%@\";text-align:%@;}",
                                     {P, n, fontSize, WriterText::ruleValue(family), alignment}, nt);
        inlineStyle = rfmt(
            u"%@z-index:%d;font-size:%dpx;%@font-family:'%@';%@border-style:%@;border-width:%dpx;border-color:%@;"
            u"text-align:%@;border-radius:%dpx;-moz-border-radius:%dpx;fixed:%d;%@%@line-height:normal;%@%@",
            {backgroundText, z, fontSize, colourText, WriterText::escapeAttribute(family), box, s, w, borderColour,
             alignment, r, r, int(o.moveLock()), opacityText, shadowText, lineHeight, cursor},
            nt);
    }

    // Spelled exactly as the selectors above. The element uses it as both class and id, and the
    // show and hide script gets the same name.
    const QString id = P + QStringLiteral("snippet") + QString::number(n);
    const QString html = snippetHtml(o, table, ctx, id, text, cell, inlineStyle, nt);

    auto out = std::make_shared<CodeWidgetHelper>();
    out->headerString = css;
    out->bodyString = html;
    out->javaScriptString = showHideScript(id, o.onClickShowString(), o.onClickHideString());
    out->rect = b;
    out->originY = int(b.y());
    // Follows the table and not the kind of record, so a cell written without a table does not
    // count as part of one.
    out->partOfTableFlag = table != nullptr;
    return out;
}

} // namespace

// A free snippet has no table, and the null pointer selects the layout for boxes outside a grid.
CodeWidgetHelperPtr generateSnippetCode(SKTText &graphic, WriterContext &context)
{
    return snippetCode(graphic, nullptr, context);
}

// The table may be null here, and snippetCode checks for it before use.
CodeWidgetHelperPtr generateSnippetCode(myTextView &cell, SKTTable *table, WriterContext &context)
{
    return snippetCode(cell, table, context);
}

// ------------------------------------------------------------- text box

namespace {

// The link, visited and hover rules of a text box's class `cls`, and the
// marker rule that keeps its hover colours for the reader.
struct TextViewLinkRules
{
    // `marker` keeps the hover colours as plain hex under keys a browser ignores. `hover` and
    // `marker` stay empty when no hover colour is set, while `visited` and `linkRule` are filled
    // in each case.
    QString visited, hover, marker, linkRule;
};

// Follows the same four cases as snippetHoverRules, with the hover background always written as a
// hex colour. With only HT "00FF00" set, the hover rule changes the text colour, the marker holds
// hoverTextColor:00FF00, and the links get both the plain and the hover rule.
TextViewLinkRules textViewLinkRules(const QString &cls, const QString &colour, const QString &H, const QString &HT,
                                    const NullText &nt)
{
    TextViewLinkRules r;
    r.visited = rfmt(u".%@ a:visited {text-decoration: none; color: #%@;font-weight:normal;}",
                   {cls, colour}, nt);
    const QString plainLink = rfmt(u".%@ a:link {text-decoration: none; color: #%@;font-weight:normal;}",
                                                 {cls, colour}, nt);
    const QString hoverLink = rfmt(u".%@ a:hover {text-decoration: none; color: #%@;font-weight:normal;}",
                                                 {cls, HT}, nt);
    if (!H.isEmpty() && !HT.isEmpty()) {
        r.hover = rfmt(u".%@:hover{background-color:#%@;color:#%@;}\n", {cls, H, HT}, nt);
        r.marker = rfmt(u".%@{hoverColor:%@;hoverTextColor:%@;}", {cls, H, HT}, nt);
        r.linkRule = plainLink + hoverLink;
    } else if (!H.isEmpty()) {
        r.hover = rfmt(u".%@:hover{background-color:#%@;}\n", {cls, H}, nt);
        r.marker = rfmt(u".%@{hoverColor:%@;}", {cls, H}, nt);
        r.linkRule = plainLink;
    } else if (!HT.isEmpty()) {
        r.hover = rfmt(u".%@:hover{color:#%@ !important;}\n", {cls, HT}, nt);
        r.marker = rfmt(u".%@{hoverTextColor:%@;}", {cls, HT}, nt);
        r.linkRule = plainLink + hoverLink;
    } else {
        r.linkRule = plainLink;
    }
    return r;
}

// The padding and margin declarations of a text box; a navigation bar's
// cells have their own.
template <class R>
QString textViewSpacing(R &o, SKTTable *table, const NullText &nt)
{
    // Each number is followed by its unit. unitOrPercent is applied to the stored type here
    // because this writer does not call populateMarginTypes first, unlike the snippet writer.
    QString box = rfmt(
        u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;margin-top:%d%@;margin-bottom:%d%@;"
        u"margin-left:%d%@;margin-right:%d%@;",
        {o.topPadding(), unitOrPercent(o.topPaddingType()), o.bottomPadding(), unitOrPercent(o.bottomPaddingType()),
         o.leftPadding(), unitOrPercent(o.leftPaddingType()), o.rightPadding(), unitOrPercent(o.rightPaddingType()),
         o.topMargin(), unitOrPercent(o.topMarginType()), o.bottomMargin(), unitOrPercent(o.bottomMarginType()),
         o.leftMargin(), unitOrPercent(o.leftMarginType()), o.rightMargin(), unitOrPercent(o.rightMarginType())},
        nt);
    // Side margins in percent take their share from the full width: 10 and 15 leave a width of
    // 75%. With one side in another unit the sum has no meaning, and no width is written.
    if (o.leftMarginType() == QLatin1String("%") && o.rightMarginType() == QLatin1String("%"))
        box += rfmt(u"width:%d%%;", {100 - o.leftMargin() - o.rightMargin()});
    // Must come before the loop below, which looks for "px;" and would miss a zero still written
    // as "0pixel;".
    box.replace(QLatin1String("pixel"), QLatin1String("px"));
    // A zero needs no unit; written bare, the arrangement can put the
    // vertical gaps of the column there.
    for (const char *side : {"margin-top:0", "margin-bottom:0"}) {
        // The colon stands directly before the 0 in the search text, so "margin-top:0px;" becomes
        // "margin-top:0;" while "margin-top:10px;" is left alone.
        box.replace(QLatin1String(side) + QLatin1String("px;"), QLatin1String(side) + QLatin1Char(';'));
        box.replace(QLatin1String(side) + QLatin1String("%;"), QLatin1String(side) + QLatin1Char(';'));
    }
    // Replaces the whole text built above, including any width in percent.
    if (table && table->gridType() == QLatin1String("navbar"))
        box = QStringLiteral("padding:20px 20px 10px 10px;");
    return box;
}

// A text box's div, plain or linked (form controls go to the form writers).
template <class R>
QString textViewHtml(R &o, WriterContext &ctx, const QString &cls, const QString &inlineStyle, const QString &bodyText,
                     const NullText &nt)
{
    const QString link = WriterText::verifyLink(o.link());
    // Starts with a space so that it can follow the id directly in the formats. Outside e-mails it
    // is empty and the tag closes right after the id.
    const QString style = ctx.responsiveEmail ? QStringLiteral(" style='") + inlineStyle + QLatin1Char('\'') : QString();
    QString html;
    // Both an empty link and one that may not be written lead to the plain div.
    if (!WriterText::isWritableLink(link)) {
        html = rfmt(u"<div class=%@ id=%@%@>%@</div>\n", {cls, cls, style, bodyText}, nt);
    } else {
        const QString target = WriterText::escapeAttribute(o.linkOption().isEmpty() ? QStringLiteral("_self") : o.linkOption());
        const QString href = WriterText::escapeAttribute(link);
        // With link type "shape" the link surrounds the box. The page edition uses a block span
        // inside it, as snippetHtml does, and an e-mail uses a div with its style. Other link
        // types keep the div outside and link the text only.
        if (o.linkType() == QLatin1String("shape") && ctx.responsiveEmail)
            html = rfmt(u"<a href='%@' target='%@'><div class=%@ id=%@%@>%@</div></a>\n",
                                      {href, target, cls, cls, style, bodyText}, nt);
        else if (o.linkType() == QLatin1String("shape"))
            html = rfmt(u"<a href='%@' target='%@'><span class=%@ id=%@ style='display:block'>%@</span></a>\n",
                                      {href, target, cls, cls, bodyText}, nt);
        else
            html = rfmt(u"<div class=%@ id=%@%@><a href='%@' target='%@'>%@</a></div>\n",
                                      {cls, cls, style, href, target, bodyText}, nt);
    }
    return html;
}

// Builds the rule, element and script of a text box or of a table cell. The defaults for clear
// colours are written to the record before the colours are read. The class name is settled first,
// because the rules, the element and the script all use it.
template <class R>
CodeWidgetHelperPtr textViewCode(R &o, SKTTable *table, WriterContext &ctx)
{
    const NullText nt = ctx.nullText();
    const bool cell = isCellRecord(o);
    QString P;
    int N = 0;
    // For a page called Home, cell 4 of table 2 becomes "Home_tableGrid2text4" and a free text box
    // 7 becomes "Home_text7".
    if (cell && table) {
        P = QStringLiteral("tableGrid") + QString::number(ctx.stackingNumber(table));
        N = indexOfCell(*table, o);
    } else {
        P = QString(QLatin1String(""));
        N = zStackOf(o, ctx);
    }
    const QString cls = classPageName(ctx) + QLatin1Char('_') + P + QStringLiteral("text") + QString::number(N);
    const QString text = textOf(o);
    const int fontSize = fontSizeOf(o);
    const QString family = familyOf(o);
    // An empty text is aligned left, whatever the record says.
    const QString alignment = text.isEmpty() ? QStringLiteral("left") : alignmentOf(o);
    const float alpha = float(alphaOf(o));
    // The record itself is changed, so a form control written after this function sees the black
    // as well. The border colour below is treated the same way.
    if (WriterText::isClear(o.textHexColorString()))
        o.setTextHexColorString(QStringLiteral("000000"));
    if (WriterText::isClear(o.borderHexColorString()))
        o.setBorderHexColorString(QStringLiteral("000000"));
    const QString colour = o.textHexColorString();
    // A box without a border colour gets none, never "#(null)".
    const QString border = WriterText::isBlank(o.borderHexColorString()) ? QStringLiteral("transparent")
                                                                          : u'#' + o.borderHexColorString();
    const QString H = o.hoverColorString(), HT = o.hoverTextColorString();
    const QString bodyText = WriterText::joinLines(text, QStringLiteral("<br>"));
    // Flags 1 and 2 give the same indent here. The snippet rules above write 0 in this place.
    const int indent = (o.indentFlag() == 1 || o.indentFlag() == 2) ? 40 : 0;
    const QString opacity = alpha < 1.0f ? rfmt(u"opacity:%f;filter:alpha(opacity=%f);",
                                                              {alpha, double(alpha) * 100.0})
                                         : QString();
    // One number serves as shadow offset, radius and opacity. With the flag set it is 1 and gives
    // a shadow one pixel down with a blur of 1. With 0 the box-shadow is left out and the three
    // shadow values are written as 0.
    const int s = int(o.shadowFlag()) == 1 ? 1 : 0;
    const QString boxShadow = s ? rfmt(u"box-shadow: %dpx %dpx %fpx #000000;", {0, s, double(s)}) : QString();
    const TextViewLinkRules rules = textViewLinkRules(cls, colour, H, HT, nt);
    const QString &visited = rules.visited, &hover = rules.hover, &marker = rules.marker, &linkRule = rules.linkRule;
    const QString lineHeight = o.lineSpacing() > 0 ? rfmt(u"line-height:%f; !important;", {o.lineSpacing()})
                                                   : QString();
    const QRectF b = boundsOf(o);
    // A fixed size is written only when the resize flag is 1. It is read here, before the submit
    // case below sets that flag.
    QString size = o.responsiveResizeFlag() == 1
        ? rfmt(u"width:%dpx;height:%dpx;", {int(b.width()), int(b.height())})
        : QString();
    QString maxWidth;
    const bool submit = o.formType() == QLatin1String("submit");
    // A submit button has its flag set to 1, but its size keeps only the height. The width is left
    // open and at most limited by max-width, so the button can narrow with the page.
    if (submit) {
        o.setResponsiveResizeFlag(1);
        size = rfmt(u"height:%dpx;", {int(b.height())});
        if (o.maxWidth() > 0)
            maxWidth = rfmt(u"max-width:%dpx;", {o.maxWidth()});
    }
    const QString box = textViewSpacing(o, table, nt);
    QString alignMargin;
    switch (o.responsiveAlignment()) {
    case 2: alignMargin = QStringLiteral("margin:0 auto;"); break;
    case 3: alignMargin = QStringLiteral("margin-left:auto; margin-right:0;"); break;
    case 1: alignMargin = QStringLiteral("margin:0px;"); break;
    default: break;
    }
    const QString cursor = (!o.onClickShowString().isEmpty() || !o.onClickHideString().isEmpty())
        ? QStringLiteral("cursor:pointer;")
        : QString();
    const QString background = o.backgroundHexColorString();
    const QString colourDecl = rfmt(u"color:#%@;background-color:%@;",
                                                  {colour, WriterText::isClear(background) ? QStringLiteral("transparent")
                                                                                           : QStringLiteral("#") + background},
                                                  nt);
    // A cell passes no border style of its own, though its border width and colour are still
    // written.
    const QString borderStyle = cell ? QString() : o.borderStyle();
    const QString css = rfmt(
        u".%@{%@%@%@font-size:%dpx;%@font-family:\"%@\";border-style:%@;border-width:%dpx;border-color:%@;text-align:%@;"
        u"border-radius:%fpx;-moz-border-radius:%fpx;%@%@shadowOpacity:%d;shadowRadius:%d;shadowOffSetY:%d;textAlpha:%f;"
        u"text-indent:%dpx;%@;%@%@}%@%@%@%@\n\n",
        {cls, size, maxWidth, alignMargin, fontSize, colourDecl, WriterText::ruleValue(family), borderStyle,
         o.borderWidth(), border, alignment, float(radiusOf(o)), float(radiusOf(o)), opacity, boxShadow, s, s, s, alpha,
         indent, cursor, lineHeight, box, marker, linkRule, visited, hover},
        nt);
    const QString inlineStyle = rfmt(
        u"%@%@font-size:%dpx;color:#%@;background-color:%@;font-family:&quot;%@&quot;;border-style:%@;border-width:%dpx;"
        u"border-color:%@;text-align:%@;border-radius:%fpx;%@",
        {size, alignMargin, fontSize, colour,
         WriterText::isClear(background) ? QStringLiteral("transparent") : QStringLiteral("#") + background,
         WriterText::escapeAttribute(family), borderStyle, o.borderWidth(), border, alignment, float(radiusOf(o)), box},
        nt);
    // The inline style is handed over in each case, and textViewHtml uses it for e-mails alone.
    const QString html = textViewHtml(o, ctx, cls, inlineStyle, bodyText, nt);
    auto out = std::make_shared<CodeWidgetHelper>();
    out->headerString = css;
    out->bodyString = html;
    out->javaScriptString = showHideScript(cls, o.onClickShowString(), o.onClickHideString());
    out->rect = b;
    out->originY = int(b.y());
    // Follows the kind of record. The snippet writer goes by the table pointer instead.
    out->partOfTableFlag = cell;
    // Read from the record at the end, so a submit button reports the 1 that was set above.
    out->responsiveResizeFlag = o.responsiveResizeFlag();
    return out;
}

} // namespace

CodeWidgetHelperPtr generateTextViewCode(SKTText &graphic, WriterContext &context)
{
    // The form writer receives the finished fragment and can change it, so it has to come second.
    // It also sees the record as textViewCode left it, with its default colours and the resize
    // flag of a submit button.
    CodeWidgetHelperPtr out = textViewCode(graphic, nullptr, context);
    writeResponsiveFormControl(graphic, context, *out);
    return out;
}

CodeWidgetHelperPtr generateTextViewCode(myTextView &cell, SKTTable &table, WriterContext &context)
{
    // Cells do not pass through the form control writer. The table is taken by reference, so a
    // cell written here has one, and its class name includes the table's number.
    return textViewCode(cell, &table, context);
}
