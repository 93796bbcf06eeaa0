/*
 * Turns the entries of textViewArray, text graphics and table cells alike, into page elements and
 * the .text rules that belong to them. Each entry is first read into a TextValues, so most of the
 * later code need not know which kind it had. The element goes into one text; the main rule, the
 * link and hover rules and, when publishing, a shape rule go into another. Reading can also change
 * the model: clear colours, form tags and link options are set on the objects themselves. Cells
 * rely on the layout and tags from writeTables, which has to run first.
 */
#include "htmlgen/TextBoxWriter.h"

#include "edition/DataCentre.h"
#include "model/SKTDrawing.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"

#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The values one entry supplies, read once from a text graphic or a cell.
struct TextValues
{
    // A field that the reading function leaves alone keeps its default and is still written to the
    // rule. A text graphic keeps tableNumber, rowSpot and columnSpot at SKTNone; a cell keeps
    // formTag and groupNumber at SKTNone and moveLock, indentFlag and matchScreen at 0.
    QString text;
    int x = 0, y = 0, width = 0, height = 0, z = 0;
    int fontSize = 0, padding = 0;
    QString family, colour, alignment;
    double opacity = 1.0;
    int cornerRadius = 0;
    QString borderStyle, link;
    int scrollFlag = 0;
    QString backgroundHex, borderHex, hover, hoverText, linkType, linkOption, templateName, formType, bubbleShape;
    QString onClickShow, onClickHide;
    int borderWidth = 0, shadowFlag = 0, maxWidth = 0, verticalAlignment = 0;
    double lineSpacing = 0, backgroundOpacity = 0;
    // box and units share one order: top, bottom, left, right padding, then top, bottom, left,
    // right margin. writeTextBoxes prints them by index, so the order must not change on one side
    // alone.
    int box[8] = {};
    QString units[8];
    int markAsReply = 0, responsiveResize = 0, responsiveAlignment = 0;
    int sectionNumber = SKTNone, sectionRowSpot = SKTNone, sectionColumnSpot = SKTNone;
    double rotation = 0, shadowRadius = 0, shadowX = 0, shadowY = 0;
    int moveLock = 0, indentFlag = 0, shapeFlag = 0, groupNumber = SKTNone, matchScreen = 0, zoomBubble = 0;
    int formTag = SKTNone, formOptionTag = SKTNone, formRequired = 0;
    int tableNumber = SKTNone, rowSpot = SKTNone, columnSpot = SKTNone;
    int xs = 0, sm = 0, md = 0, lg = 0, fixedWidth = 0, fixedHeight = 0;
};

// Empty text counts as blank too, because the loop then finds no character that speaks against it.
bool isBlankText(const QString &text)
{
    for (QChar c : text) {
        if (!c.isSpace() && !WriterText::isLineBreak(c))
            return false;
    }
    return true;
}

// Reads a text graphic and tidies it on the way: replaced colours and a reset form tag are set on
// g itself, so the model changes along with the page.
TextValues valuesOfGraphic(SKTText &g, const WriterContext &ctx)
{
    TextValues v;
    // "CLEAR0" text and border colours are kept as black.
    if (WriterText::isClear(g.textHexColorString()))
        g.setTextHexColorString(QStringLiteral("000000"));
    // Both colours are replaced before they are read further down, so v receives the black. The
    // background colour is left alone, since a clear background has a meaning of its own:
    // writeTextBoxes then declares no background-color.
    if (WriterText::isClear(g.borderHexColorString()))
        g.setBorderHexColorString(QStringLiteral("000000"));
    // A page only opened is written as its file held it.
    v.formType = g.formTypeAsStored();
    // Null and empty both mean that the box is no form field, and both reset the tag in the
    // graphic. v.formType itself stays null or empty as stored and reaches the rules in that
    // state.
    if (v.formType.isEmpty() && !v.formType.isNull()) {
        g.setFormTag(SKTNone);
        v.formTag = SKTNone;
        v.formOptionTag = SKTNone;
        v.formRequired = 0;
    } else if (v.formType.isNull()) {
        v.formTag = SKTNone;
        v.formOptionTag = SKTNone;
        v.formRequired = 0;
        g.setFormTag(SKTNone);
    } else {
        v.formTag = g.formTag();
        v.formOptionTag = g.formOptionTag();
        v.formRequired = g.formRequiredFlag();
    }

    // A null text becomes an empty one, so the code below has only one kind of missing text to
    // test for.
    v.text = g.textString().isNull() ? QString(QLatin1String("")) : g.textString();
    const QRectF b = g.bounds();
    // int() cuts the fraction off toward zero: a box at 10.9 is written at 10px.
    v.x = int(b.x());
    v.y = int(b.y());
    v.width = int(b.width());
    v.height = int(b.height());
    v.z = ctx.zIndexOf(g);

    // Size and padding follow the trimmed text; family and colour the text as typed.
    if (!isBlankText(v.text)) {
        // Text made of spaces or line breaks alone gets size 10 and no padding, though the next
        // test lets it keep its own family and colour. The padding is worked out from the exact
        // height, not from the whole number in v.height.
        v.fontSize = g.fontSize();
        v.padding = SKTTextLayout::publishedPadding(v.text, b.height());
    } else {
        v.fontSize = 10;
        v.padding = 0;
    }
    // Any typed text, even a single space, keeps the box's own family and colour. An empty box
    // without a form type gets fixed defaults. An empty form field keeps its family and colour and
    // also takes its size back: at size 16, the 10 set above becomes 16 again.
    if (!v.text.isEmpty()) {
        v.family = g.fontFamily();
        v.colour = g.textHexColorString();
    } else if (v.formType.isEmpty()) {
        v.family = QStringLiteral("Helvetica Neue");
        v.colour = QStringLiteral("000000");
    } else {
        v.family = g.fontFamily();
        v.colour = g.textHexColorString();
        v.fontSize = g.fontSize();
    }
    // An empty box is written as left-aligned, form fields included, while text of spaces alone
    // still follows the box's alignment.
    v.alignment = v.text.isEmpty() ? QStringLiteral("left") : SKTTextLayout::alignmentWord(g.fontAlignment());
    v.opacity = g.opacity();
    v.cornerRadius = int(g.cornerRadius());
    v.borderStyle = g.borderStyle();
    v.link = WriterText::verifyLink(g.link());
    v.scrollFlag = g.scrollFlag();
    v.backgroundHex = g.backgroundHexColorString();
    v.borderHex = g.borderHexColorString();
    v.borderWidth = g.borderWidth();
    v.hover = g.hoverColorString();
    v.hoverText = g.hoverTextColorString();
    v.linkType = g.linkType();
    v.linkOption = g.linkOption();
    v.shadowFlag = g.shadowFlag();
    v.lineSpacing = g.lineSpacing();
    v.templateName = g.templateName();
    v.maxWidth = g.maxWidth();
    v.backgroundOpacity = g.backgroundOpacityAsStored();
    v.verticalAlignment = g.verticalAlignment();
    const int box[8] = {g.topPadding(), g.bottomPadding(), g.leftPadding(), g.rightPadding(),
                        g.topMargin(),  g.bottomMargin(),  g.leftMargin(),  g.rightMargin()};
    std::copy(std::begin(box), std::end(box), v.box);
    const QString units[8] = {g.topPaddingType(), g.bottomPaddingType(), g.leftPaddingType(), g.rightPaddingType(),
                              g.topMarginType(),  g.bottomMarginType(),  g.leftMarginType(),  g.rightMarginType()};
    std::copy(std::begin(units), std::end(units), v.units);
    v.markAsReply = g.markAsReplyToEmailFlag();
    v.responsiveResize = g.responsiveResizeFlag();
    v.responsiveAlignment = g.responsiveAlignment();
    v.sectionNumber = g.sectionNumber();
    v.sectionRowSpot = g.sectionRowSpot();
    v.sectionColumnSpot = g.sectionColumnSpot();
    v.rotation = g.rotationAngle();
    v.shadowRadius = g.shadowRadius();
    v.shadowX = g.shadowHorizontalOffset();
    v.shadowY = g.shadowVerticalOffset();
    v.moveLock = g.moveLock();
    v.indentFlag = g.indentFlag();
    v.shapeFlag = g.shapeFlag();
    v.groupNumber = g.groupNumber();
    v.matchScreen = g.matchScreenFlag() ? 1 : 0;
    v.zoomBubble = g.zoomBubbleFlag();
    v.bubbleShape = g.bubbleShape();
    v.onClickShow = g.onClickShowString();
    v.onClickHide = g.onClickHideString();
    return v;
}
// Reads a table cell into the same values that valuesOfGraphic fills, so that one writer can serve
// both. The general padding stays 0 for a cell; its four separate paddings travel in box.
TextValues valuesOfCell(myTextView &c, const WriterContext &ctx)
{
    TextValues v;
    if (WriterText::isClear(ZIB_FIELD(c, textHexColorString, QString())))
        ZIB_SET_FIELD(c, TextHexColorString, QString(QStringLiteral("000000")));
    if (WriterText::isClear(ZIB_FIELD(c, borderHexColorString, QString())))
        ZIB_SET_FIELD(c, BorderHexColorString, QString(QStringLiteral("000000")));
    v.text = ZIB_FIELD(c, text, QString());
    if (v.text.isNull())
        v.text = QLatin1String("");
    v.x = ZIB_FIELD(c, originX, 0);
    v.y = ZIB_FIELD(c, originY, 0);
    v.width = ZIB_FIELD(c, width, 0);
    v.height = ZIB_FIELD(c, height, 0);
    const int manual = ZIB_FIELD(c, manualLayerIndex, 0);
    // A manual layer other than 0 wins; otherwise the cell takes the z-index that writeTables
    // tagged it with. In a table at 3, a manual layer of 7 gives 7 and one of 0 gives 3.
    v.z = manual != 0 ? manual : ctx.tagOf(c);
    v.fontSize = ZIB_FIELD(c, fontSize, 0);
    v.family = ZIB_FIELD(c, familyName, QString());
    v.colour = ZIB_FIELD(c, textHexColorString, QString());
    v.alignment = ZIB_FIELD(c, textAlignment, QString());
    v.padding = 0;
    v.opacity = ZIB_FIELD(c, alphaValue, 1.0);
    v.cornerRadius = int(ZIB_FIELD(c, tableCellCornerRadius, 0.0f));
    v.borderStyle = ZIB_FIELD(c, borderLine, QString());
    v.link = ZIB_FIELD(c, link, QString());
    v.scrollFlag = ZIB_FIELD(c, scrollFlag, 0);
    v.backgroundHex = ZIB_FIELD(c, backgroundHexColorString, QString());
    v.borderHex = ZIB_FIELD(c, borderHexColorString, QString());
    v.borderWidth = ZIB_FIELD(c, borderWidth, 0);
    v.hover = ZIB_FIELD(c, hoverColorString, QString());
    v.hoverText = ZIB_FIELD(c, hoverTextColorString, QString());
    v.linkType = ZIB_FIELD(c, linkType, QString());
    v.linkOption = ZIB_FIELD(c, linkOption, QString());
    v.shadowFlag = ZIB_FIELD(c, shadowFlag, 0);
    v.lineSpacing = ZIB_FIELD(c, lineSpacing, 0.0);
    v.templateName = ZIB_FIELD(c, templateName, QString());
    v.formType = ZIB_FIELD(c, formType, QString());
    v.maxWidth = ZIB_FIELD(c, maxWidth, 0);
    v.backgroundOpacity = ZIB_FIELD(c, backgroundOpacity, 0.0);
    v.verticalAlignment = ZIB_FIELD(c, verticalAlignment, 0);
    const int box[8] = {ZIB_FIELD(c, topPadding, 0),    ZIB_FIELD(c, bottomPadding, 0), ZIB_FIELD(c, leftPadding, 0),
                        ZIB_FIELD(c, rightPadding, 0),  ZIB_FIELD(c, topMargin, 0),     ZIB_FIELD(c, bottomMargin, 0),
                        ZIB_FIELD(c, leftMargin, 0),    ZIB_FIELD(c, rightMargin, 0)};
    std::copy(std::begin(box), std::end(box), v.box);
    const QString units[8] = {ZIB_FIELD(c, topPaddingType, QString()),   ZIB_FIELD(c, bottomPaddingType, QString()),
                              ZIB_FIELD(c, leftPaddingType, QString()),  ZIB_FIELD(c, rightPaddingType, QString()),
                              ZIB_FIELD(c, topMarginType, QString()),    ZIB_FIELD(c, bottomMarginType, QString()),
                              ZIB_FIELD(c, leftMarginType, QString()),   ZIB_FIELD(c, rightMarginType, QString())};
    std::copy(std::begin(units), std::end(units), v.units);
    v.markAsReply = ZIB_FIELD(c, markAsReplyToEmailFlag, 0);
    v.responsiveResize = ZIB_FIELD(c, responsiveResizeFlag, 0);
    v.responsiveAlignment = ZIB_FIELD(c, responsiveAlignment, 0);
    v.sectionNumber = ZIB_FIELD(c, sectionNumber, SKTNone);
    v.sectionRowSpot = ZIB_FIELD(c, sectionRowSpot, SKTNone);
    v.sectionColumnSpot = ZIB_FIELD(c, sectionColumnSpot, SKTNone);
    v.rotation = ZIB_FIELD(c, rotationAngle, 0.0);
    v.shadowRadius = ZIB_FIELD(c, shadowRadius, 0.0);
    v.shadowX = ZIB_FIELD(c, shadowHorizontalOffset, 0.0);
    v.shadowY = ZIB_FIELD(c, shadowVerticalOffset, 0.0);
    // A cell supplies no shape and no click targets; these are set to empty rather than null
    // strings because they are printed in the rule all the same.
    v.bubbleShape = QLatin1String("");
    v.onClickShow = QLatin1String("");
    v.onClickHide = QLatin1String("");
    v.tableNumber = ZIB_FIELD(c, tableNumber, SKTNone);
    v.rowSpot = ZIB_FIELD(c, rowSpot, SKTNone);
    v.columnSpot = ZIB_FIELD(c, columnSpot, SKTNone);
    v.xs = ZIB_FIELD(c, xsGridColumns, 0);
    v.sm = ZIB_FIELD(c, smallGridColumns, 0);
    v.md = ZIB_FIELD(c, mediumGridColumns, 0);
    v.lg = ZIB_FIELD(c, largeGridColumns, 0);
    v.fixedWidth = ZIB_FIELD(c, fixedWidthFlag, 0);
    v.fixedHeight = ZIB_FIELD(c, fixedHeightFlag, 0);
    // The replacements go into v alone. The cell keeps its unset values, and a pass that does not
    // publish writes them as they are.
    if (ctx.publish) {
        // A cell never given a colour, an alignment or a size shows black,
        // left-aligned text at the table's default size on the canvas; the
        // page must not receive "#(null)" or an invisible 0px font.
        if (WriterText::isBlank(v.colour))
            v.colour = QStringLiteral("000000");
        if (WriterText::isBlank(v.alignment))
            v.alignment = QStringLiteral("left");
        if (v.fontSize <= 0)
            v.fontSize = SKTTable::cellFont(v.family, 0).pixelSize();
    }
    return v;
}

// The outline of a named shape as SVG path data in its 100 x 100 box.
QString svgPathData(const QPainterPath &path)
{
    QString d;
    // Fixed notation with two decimals keeps exponents out of the path data.
    auto num = [](double x) { return QString::number(x, 'f', 2); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // Each new subpath closes the one before it, and the return closes the last. A line
            // from 0,0 to 100,0 therefore comes out as M0.00 0.00 L100.00 0.00 Z.
            d += (d.isEmpty() ? QStringLiteral("M") : QStringLiteral("Z M")) + num(e.x) + u' ' + num(e.y);
        } else if (e.isLineTo()) {
            d += QStringLiteral(" L") + num(e.x) + u' ' + num(e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements: the first control point, then two data
            // elements with the second control point and the end point. A curve at index 4 uses 4,
            // 5 and 6; the extra 2 and the loop's own step move on to 7.
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            d += QStringLiteral(" C") + num(e.x) + u' ' + num(e.y) + u' ' + num(c2.x) + u' ' + num(c2.y) + u' '
                + num(to.x) + u' ' + num(to.y);
            i += 2;
        }
    }
    // An empty path gives an empty string without a lone Z, which publishedShapeRule takes as the
    // sign to write no rule.
    return d.isEmpty() ? d : d + QStringLiteral(" Z");
}

// A text box drawn as a shape on the canvas is published in that shape: a
// circle and a rectangle as the box rounded or squared, every other outline
// as a picture of the outline filled and stroked in the box's colours. Only
// the published page gets this rule; the stored page keeps its own.
QString publishedShapeRule(int n, const TextValues &v)
{
    const QString shape = v.bubbleShape;
    if (WriterText::isBlank(shape))
        return {};
    // A radius of 50% gives a true circle only when width and height are equal; a box of 200 x 100
    // becomes an ellipse.
    if (shape == QLatin1String("circle"))
        return QStringLiteral(".text%1{border-radius:50%;-moz-border-radius:50%;}\n").arg(n);
    if (shape == QLatin1String("rectangle"))
        return QStringLiteral(".text%1{border-radius:0px;-moz-border-radius:0px;}\n").arg(n);
    const QString d = svgPathData(DataCentre::grabShapeBezierPath(shape));
    if (d.isEmpty())
        return {};
    // Only six hex digits count as a colour; an unset value or CLEAR0 becomes none, which paints
    // nothing. The hash is written as %23 because a bare # would end the data URL and start a
    // fragment: FF8800 gives %23FF8800.
    auto colour = [](const QString &hex) {
        static const QRegularExpression hexColour(QStringLiteral("^[0-9A-Fa-f]{6}$"));
        return hexColour.match(hex).hasMatch() ? QStringLiteral("%23") + hex : QStringLiteral("none");
    };
    const bool stroked = SKTDrawing::isStrokedBorderStyle(v.borderStyle) && v.borderWidth > 0;
    QString stroke;
    if (stroked) {
        // The outline is stretched to the size of the box, and non-scaling-stroke keeps the line
        // from being stretched with it, so the border width stays even on all sides.
        stroke = QStringLiteral(" stroke='%1' stroke-width='%2' vector-effect='non-scaling-stroke'")
                     .arg(colour(v.borderHex), QString::number(v.borderWidth));
        // The single length serves for dashes and gaps alike: a border width of 2 gives 6 when
        // dashed and 2 when dotted. Other stroked styles get an unbroken line.
        if (v.borderStyle == QLatin1String("dashed"))
            stroke += QStringLiteral(" stroke-dasharray='%1'").arg(3 * v.borderWidth);
        else if (v.borderStyle == QLatin1String("dotted"))
            stroke += QStringLiteral(" stroke-dasharray='%1'").arg(v.borderWidth);
    }
    // The picture uses single quotes because it is placed inside a double-quoted url below. Its
    // parts go in with one arg call, so the %23 in a colour is not taken for a place marker.
    // Without preserveAspectRatio none, the square outline would not fill an oblong box.
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' "
                                       "preserveAspectRatio='none'><path d='%1' fill='%2'%3/></svg>")
                            .arg(d, colour(v.backgroundHex), stroke);
    // The background shorthand also resets the background-color from the box's main rule, which
    // would otherwise show in the corners outside the outline. The border turns transparent
    // because the stroke replaces it, but its width still counts in the layout, and border-box
    // lets the picture reach under it.
    return QStringLiteral(".text%1{background:url(\"data:image/svg+xml,%2\") no-repeat border-box 0 0/100% 100%;"
                          "border-color:transparent;}\n")
        .arg(QString::number(n), svg);
}

} // namespace

// Builds the extra rules of one box from its hover background H, hover text colour T and text
// colour C; an empty H or T means not set. The prefix becomes part of the format string, so it
// must not contain a percent sign.
QString textHoverAndLinkRules(const QString &prefix, int n, const QString &H, const QString &T, const QString &C,
                              const QString &formType, int formTag, int formOptionTag, int formRequiredFlag, NullText nt)
{
    const bool h = !H.isEmpty(), t = !T.isEmpty();
    const QString p = QLatin1Char('.') + prefix;
    QString key, linkRule, hoverRule;
    // Both link texts are prepared, and the branches below pick one. The two-part text needs a
    // hover text colour: with T empty, its a:hover would end in a colour without digits.
    const QString twoPartLink = HtmlFormat::format(
        QString(p + QLatin1String("%d a:link {text-decoration: none; color: #%@;font-weight:normal;}") + p
                + QLatin1String("%d a:hover {text-decoration: none; color: #%@;font-weight:normal;}")),
        {n, C, n, T}, nt);
    const QString onePartLink =
        HtmlFormat::format(QString(p + QLatin1String("%d a:link {text-decoration: none; color: #%@;font-weight:normal;}")),
                           {n, C}, nt);
    // The key rule stores the bare hover values, and the hover rule applies them. With prefix
    // text, n 3, H FF0000 and T empty, the second branch yields .text3{hoverColor:FF0000;}, the
    // one-part link rule and .text3:hover{background-color:#FF0000;}.
    if (h && t) {
        key = HtmlFormat::format(QString(p + QLatin1String("%d{hoverColor:%@;hoverTextColor:%@;}")), {n, H, T}, nt);
        linkRule = twoPartLink;
        hoverRule = HtmlFormat::format(QString(p + QLatin1String("%d:hover{background-color:#%@;color:#%@;}\n")), {n, H, T}, nt);
    } else if (h) {
        key = HtmlFormat::format(QString(p + QLatin1String("%d{hoverColor:%@;}")), {n, H}, nt);
        linkRule = onePartLink;
        hoverRule = HtmlFormat::format(QString(p + QLatin1String("%d:hover{background-color:#%@;}\n")), {n, H}, nt);
    } else if (t) {
        key = HtmlFormat::format(QString(p + QLatin1String("%d{hoverTextColor:%@;}")), {n, T}, nt);
        linkRule = twoPartLink;
        hoverRule = HtmlFormat::format(QString(p + QLatin1String("%d:hover{color:#%@ !important;}\n")), {n, T}, nt);
    } else {
        linkRule = onePartLink;
    }
    // Written in every case, with or without hover colours, because it also carries the form type,
    // tags and required flag.
    const QString visited = HtmlFormat::format(
        QString(p + QLatin1String("%d a:visited {text-decoration: none; color: #%@;font-weight:normal;formType:%@;formTag:%d;"
                                  "formOptionTag:%d;formRequiredFlag:%d;}")),
        {n, C, formType, formTag, formOptionTag, formRequiredFlag}, nt);
    return key + linkRule + visited + hoverRule;
}

TextBoxPassTexts writeTextBoxes(WriterContext &ctx, const FormControlWriter &formControl)
{
    TextBoxPassTexts out;
    const NullText nt = ctx.nullText();
    int n = 0;
    // The last entry becomes text0. n is advanced in the loop header, so it also moves on when an
    // entry is skipped or leaves early through continue: with three entries, indexes 2, 1, 0
    // become text0, text1, text2 whatever happens in between.
    for (qsizetype i = ctx.textViewArray.size() - 1; i >= 0; --i, ++n) {
        const TextItem item = ctx.textViewArray.at(i);
        if (!item.graphic && !item.cell)
            continue;
        TextValues v = item.isCell() ? valuesOfCell(*item.cell, ctx) : valuesOfGraphic(*item.graphic, ctx);

        // Body text. Text typed by the user is escaped once, cells included;
        // the published responsive page takes text-box text as HTML.
        const bool keepAsHtml = !item.isCell() && ctx.publish && ctx.responsive;
        QString body = keepAsHtml ? v.text : WriterText::escapeText(v.text);
        // Line breaks become br tags only after the escaping; the other way round, the tags
        // themselves would be escaped and show up as text.
        body = WriterText::joinLines(body, QStringLiteral("<br>"));
        const int indent = (v.indentFlag == 1 || v.indentFlag == 2) ? 40 : 0;
        // Counts in the text as typed, because body no longer has its line breaks.
        const int nlines = WriterText::calculateNumOfLines(v.text);

        // Body element.
        const QString formType = v.formType.isNull() ? QString(QLatin1String("")) : v.formType;
        // A null result means that no control was made, and the entry goes on to the plain or
        // linked form. An empty string that is not null would count as a control and print
        // nothing. Cells are not offered to formControl, and an entry with a control gets no link
        // here.
        const QString control = !item.isCell() && !formType.isEmpty() && formControl ? formControl(item, n, ctx) : QString();
        if (!control.isNull()) {
            out.textBoxBody += control;
        } else if (!WriterText::isWritableLink(v.link)) {
            HtmlFormat::append(out.textBoxBody, u"<div class=text%d>%@</div>\n", {n, body}, nt);
        } else {
            QString target = v.linkOption;
            // The default target is stored in a text graphic as well; for a cell it is used for
            // this page only.
            if (target.isEmpty()) {
                target = QStringLiteral("_self");
                if (!item.isCell())
                    item.graphic->setLinkOption(target);
            }
            const QString href = WriterText::escapeAttribute(v.link);
            target = WriterText::escapeAttribute(target);
            // With shape, the anchor wraps the whole box and its full area can be clicked;
            // otherwise only the text inside is the link.
            if (v.linkType == QLatin1String("shape"))
                HtmlFormat::append(out.textBoxBody, u"<a href=\"%@\" target=\"%@\"><div class=text%d>%@</div></a>\n",
                                   {href, target, n, body}, nt);
            else
                HtmlFormat::append(out.textBoxBody, u"<div class=text%d><a href=\"%@\" target=\"%@\">%@</a></div>\n",
                                   {n, href, target, body}, nt);
        }

        // Stands before the early continue for checkboxes and radio buttons, so their fonts are
        // reported too.
        ctx.fontUsed(v.family);
        const QString positionWord = v.scrollFlag == 1 ? QStringLiteral("fixed") : QStringLiteral("absolute");
        QString templateName = WriterText::withoutPathExtension(v.templateName);
        if (WriterText::isBlank(templateName))
            templateName = ctx.mainTemplateName;
        // u refers into v, so a blank unit becomes a percent sign in the rule while the model
        // keeps its blank.
        for (QString &u : v.units) {
            if (WriterText::isBlank(u))
                u = QStringLiteral("%");
        }

        QString &r = out.textBoxRules;
        // These two get only their place, form fields and section. The continue leaves out size,
        // colours, link and hover rules and the shape rule.
        if (formType == QLatin1String("checkbox") || formType == QLatin1String("radio")) {
            HtmlFormat::append(r,
                               u".text%d{position:%@;left:%dpx;top:%dpx;z-index:%d;formType:%@;formTag:%d;formOptionTag:%d;"
                               u"sectionNumber:%d;sectionRowSpot:%d;sectionColumnSpot:%d;}\n",
                               {n, positionWord, v.x, v.y, v.z, v.formType, v.formTag, v.formOptionTag, v.sectionNumber,
                                v.sectionRowSpot, v.sectionColumnSpot},
                               nt);
            continue;
        }

        // Declarations present or absent.
        // An unset colour is no colour either.
        const QString background = WriterText::isClear(v.backgroundHex) || WriterText::isBlank(v.backgroundHex)
                                       ? QString(QLatin1String(""))
                                       : HtmlFormat::format(u"background-color:#%@;", {v.backgroundHex}, nt);
        // An opacity of 1 or more needs no declaration. 0.5 gives opacity 0.5 and alpha 50,
        // because the filter counts in percent. textAlpha carries the value in either case.
        const float opacity = float(v.opacity);
        const QString opacityDecl = v.opacity >= 1.0 ? QString(QLatin1String(""))
                                                     : HtmlFormat::format(u"opacity:%f;filter:alpha(opacity=%f);",
                                                                          {opacity, double(opacity) * 100.0}, nt);
        // A flag of exactly 1 draws one fixed shadow. The box's own radius and distances appear
        // only as shadowBlurRadius, shadowDistanceX and shadowDistanceY in the next part of the
        // rule.
        const bool shadow = v.shadowFlag == 1;
        const QString shadowDecl = shadow ? QStringLiteral("box-shadow: 0px 1px 1.000000px #000000;") : QString(QLatin1String(""));
        const QString width = v.matchScreen == 1 ? QStringLiteral("100%") : QString::number(v.width) + QLatin1String("px");
        // Written only for responsive pages and values above 0, since a max-width of 0 would
        // shrink the box to nothing.
        const QString maxWidth = (ctx.responsive && v.maxWidth > 0)
                                     ? HtmlFormat::format(u"max-width:%dpx;", {v.maxWidth}, nt)
                                     : QString(QLatin1String(""));
        const QString lineHeight = v.lineSpacing > 0
                                       ? HtmlFormat::format(u"line-height:%f; !important;lineSpacingMultiple:%f;",
                                                            {v.lineSpacing, v.lineSpacing}, nt)
                                       : QString(QLatin1String(""));

        // Published boxes keep the model's size with their padding and border
        // inside it, and break a word wider than the box at its side, as the
        // canvas draws them.
        const QString position =
            ctx.publish ? positionWord + QLatin1String(";box-sizing:border-box;overflow-wrap:anywhere") : positionWord;
        // Opens the main rule, which stays open until the third append. line-height:normal is the
        // starting value; when lineSpacing is above 0, the line height at the end of the same rule
        // overrides it.
        HtmlFormat::append(r,
                           u".text%d{position:%@;%@left:%dpx;top:%dpx;z-index:%d;font-size:%dpx;color:#%@;width:%@;"
                           u"height:%dpx;font-family:\"%@\";padding:%dpx;border-style:%@;border-width:%dpx;margin:0px;"
                           u"border-color:#%@;text-align:%@;border-radius:%dpx;-moz-border-radius:%dpx;fixed:%d;%@%@"
                           u"shadowOpacity:%f;shadowRadius:%f;shadowOffSetY:%d;textAlpha:%f;indentFlag:%d;text-indent:%dpx;"
                           u"shapeFlag:%d;groupNumber:%d;line-height:normal;",
                           {n, position, background, v.x, v.y, v.z, v.fontSize, v.colour, width, v.height,
                            WriterText::ruleValue(v.family), v.padding, v.borderStyle, v.borderWidth, v.borderHex,
                            v.alignment, v.cornerRadius, v.cornerRadius, v.moveLock, opacityDecl, shadowDecl,
                            shadow ? 1.0 : 0.0, shadow ? 1.0 : 0.0, shadow ? 1 : 0, opacity, v.indentFlag, indent,
                            v.shapeFlag, v.groupNumber},
                           nt);
        // Names such as tableNumber or nlines are no CSS properties, and a browser ignores them.
        // shapeBackgroundColor holds the colour even where background-color was left out because
        // the colour is clear.
        HtmlFormat::append(r,
                           u"tableNumber:%d;tableRowSpot:%d;tableColumnSpot:%d;templateName:%@;manualLayerIndex:%d;"
                           u"linkType:%@;shapeBackgroundColor:%@;nlines:%d;fixedWidthFlag:%d;fixedHeightFlag:%d;"
                           u"widthBuffer:%d;heightBuffer:%d;zoomBubbleFlag:%d;bubbleShape:%@;xsColumnGrid:%d;"
                           u"smallColumnGrid:%d;mediumColumnGrid:%d;largeColumnGrid:%d;shadowBlurRadius:%f;"
                           u"shadowDistanceX:%f;shadowDistanceY:%f;rotationAngle:%f;responsiveResizeFlag:%d;"
                           u"responsiveAlignmentFlag:%d;sectionNumber:%d;sectionRowSpot:%d;sectionColumnSpot:%d;"
                           u"markAsReplyFlag:%d;onClickShow:%@;onClickHide:%@;",
                           {v.tableNumber, v.rowSpot, v.columnSpot, WriterText::ruleValue(templateName),
                            item.isCell() ? ZIB_FIELD(*item.cell, manualLayerIndex, 0) : item.graphic->manualLayerIndex(),
                            WriterText::ruleValue(v.linkType), v.backgroundHex, nlines, v.fixedWidth, v.fixedHeight, 0, 0,
                            v.zoomBubble, WriterText::ruleValue(v.bubbleShape), v.xs, v.sm, v.md, v.lg, v.shadowRadius,
                            v.shadowX, v.shadowY, v.rotation, v.responsiveResize, v.responsiveAlignment, v.sectionNumber,
                            v.sectionRowSpot, v.sectionColumnSpot, v.markAsReply, WriterText::ruleValue(v.onClickShow),
                            WriterText::ruleValue(v.onClickHide)},
                           nt);
        // maxWidth and lineHeight are finished declarations or empty strings, so they can stand
        // before the closing brace without leaving a half-written property behind.
        HtmlFormat::append(r,
                           u"topPaddingStr:%d;bottomPaddingStr:%d;leftPaddingStr:%d;rightPaddingStr:%d;topMarginStr:%d;"
                           u"bottomMarginStr:%d;leftMarginStr:%d;rightMarginStr:%d;topPaddingTypeStr:%@;"
                           u"bottomPaddingTypeStr:%@;leftPaddingTypeStr:%@;rightPaddingTypeStr:%@;topMarginTypeStr:%@;"
                           u"bottomMarginTypeStr:%@;leftMarginTypeStr:%@;rightMarginTypeStr:%@;verticalAlignment:%d;"
                           u"backgroundOpacity:%f;%@%@}",
                           {v.box[0], v.box[1], v.box[2], v.box[3], v.box[4], v.box[5], v.box[6], v.box[7], v.units[0],
                            v.units[1], v.units[2], v.units[3], v.units[4], v.units[5], v.units[6], v.units[7],
                            v.verticalAlignment, v.backgroundOpacity, maxWidth, lineHeight},
                           nt);
        // These are rules of their own and can only follow the closing brace of the main rule. The
        // text colour is passed on as the link colour, so a link looks like the text around it.
        r += textHoverAndLinkRules(QStringLiteral("text"), n, v.hover, v.hoverText, v.colour, v.formType, v.formTag,
                                   v.formOptionTag, v.formRequired, nt);
        // Has to come after the main rule: both selectors weigh the same, so the later one wins
        // for radius, background and border colour.
        if (ctx.publish && !item.isCell())
            r += publishedShapeRule(n, v);
        r += QLatin1String("\n\n");
    }
    return out;
}
