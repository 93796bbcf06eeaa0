// Tables and widgets of the published responsive page: the plain table
// writer, the widget dispatch of the table pass, the navigation bars and
// dropdown menu, the panels, the text carousel and the hover caption.
#include "htmlgen/ResponsiveTextSupport.h"
#include "htmlgen/ResponsiveWriters.h"

#include "htmlgen/HtmlEscape.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"

#include <algorithm>

using namespace responsive;

namespace {

// A widget that stands in for its whole table, where the table is.
CodeWidgetHelperPtr tableWidget(const SKTTable &T, const QString &header, const QString &body, const QString &script = QString())
{
    auto out = std::make_shared<CodeWidgetHelper>();
    out->headerString = header;
    out->bodyString = body;
    out->javaScriptString = script;
    // The rect matters most for a plain table, which writeResponsiveGrid appends without calling
    // placeWidgetFragment. For the other widgets that function replaces it when the table lies
    // over a section.
    out->rect = T.bounds();
    out->originY = int(T.bounds().y());
    out->partOfTableFlag = true;
    return out;
}

// Gives a complete CSS value, with its # or as the word transparent. A format string that takes
// this result must therefore not write a # of its own, unlike the places that take a bare hex text
// colour.
QString backgroundOrTransparent(const QString &hex)
{
    return WriterText::isClear(hex) ? QStringLiteral("transparent") : QStringLiteral("#") + hex;
}

// Padding and margin of a widget, units written as CSS units.
QString widgetBox(const SKTTable &t, bool withVerticalMargins)
{
    // The two forms differ in the vertical margins: the panels and the hover caption take the
    // table's own, while the fixed bar and the dropdown menu write zeros so that they sit flush
    // with what is above and below. Values go in as pairs of number and unit, in the order of the
    // placeholders; a value added to the format needs both.
    QString box = withVerticalMargins
        ? rfmt(u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;margin-left:%d%@;"
                             u"margin-right:%d%@;margin-top:%d%@;margin-bottom:%d%@;-webkit-border-horizontal-spacing:0;"
                             u"-webkit-border-vertical-spacing:0;",
                             {t.topPadding(), unitOrPercent(t.topPaddingType()), t.bottomPadding(),
                              unitOrPercent(t.bottomPaddingType()), t.leftPadding(), unitOrPercent(t.leftPaddingType()),
                              t.rightPadding(), unitOrPercent(t.rightPaddingType()), t.leftMargin(),
                              unitOrPercent(t.leftMarginType()), t.rightMargin(), unitOrPercent(t.rightMarginType()),
                              t.topMargin(), unitOrPercent(t.topMarginType()), t.bottomMargin(),
                              unitOrPercent(t.bottomMarginType())},
                             NullText::Empty)
        : rfmt(u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;margin-left:%d%@;"
                             u"margin-right:%d%@;margin-top:0;margin-bottom:0;",
                             {t.topPadding(), unitOrPercent(t.topPaddingType()), t.bottomPadding(),
                              unitOrPercent(t.bottomPaddingType()), t.leftPadding(), unitOrPercent(t.leftPaddingType()),
                              t.rightPadding(), unitOrPercent(t.rightPaddingType()), t.leftMargin(),
                              unitOrPercent(t.leftMarginType()), t.rightMargin(), unitOrPercent(t.rightMarginType())},
                             NullText::Empty);
    // Units are changed in the finished text, so "padding-left:10pixel;" becomes
    // "padding-left:10px;".
    box.replace(QLatin1String("pixel"), QLatin1String("px"));
    // The colon in the pattern limits this to a value that is exactly zero: ":0%;" becomes ":0;",
    // while ":10%;" has a 1 after its colon and stays as it is.
    box.replace(QLatin1String(":0%;"), QLatin1String(":0;"));
    return box;
}

// The text of a cell as written inside markup of our own.
QString cellText(const myTextView &c)
{
    // Escaping has to come first. If the lines were joined before it, the br tags would be escaped
    // too and appear as text in the cell.
    return WriterText::joinLines(WriterText::escapeText(c.text()), QStringLiteral("<br>"));
}

// A link holds phrasing content only: a text's block written inside one
// becomes a block span (a block holding blocks stays as it is).
QString asLinkContent(const QString &body)
{
    const QString text = body.trimmed();
    const QLatin1String open("<div "), close("</div>");
    // The opening text ends in a space, so only a div with attributes matches; a bare div tag is
    // handed back unchanged. The comparison uses the trimmed text, but a body that is not
    // converted is returned with its outer white space intact.
    if (!text.startsWith(open) || !text.endsWith(close))
        return body;
    // What is cut out still starts with the attributes of the div, which is why it can be put
    // straight behind the new span's style: "<div class=a>x</div>" becomes "<span
    // style='display:block' class=a>x</span>".
    const QString inner = text.mid(open.size(), text.size() - open.size() - close.size());
    // A further div tag inside means that the first and last tags may not belong together, as in
    // two divs side by side. Swapping them for a span would then leave unbalanced markup, so the
    // body stays as it is.
    if (inner.contains(QLatin1String("<div")) || inner.contains(close))
        return body;
    return QStringLiteral("<span style='display:block' ") + inner + QStringLiteral("</span>");
}

// Gives the link escaped for a double-quoted attribute, or an empty string when it cannot be
// written. Several callers use the empty result as the sign for "no link" and then choose other
// markup, while the centred bars write it as an empty href.
QString hrefOf(const QString &link)
{
    const QString l = WriterText::verifyLink(link);
    return WriterText::isWritableLink(l) ? WriterText::escapeAttribute(l) : QString();
}

// The picture path of a widget's first image record.
QString widgetPicturePath(const SKTTable &t, const WriterContext &ctx)
{
    if (t.imageArray().isEmpty())
        return QString(QLatin1String(""));
    const TransformView &p = *t.imageArray().first();
    // Name and type go into the path without further escaping, so a picture whose name or type is
    // no plain file token gets an empty path instead.
    if (!WriterText::isSafeFileToken(p.imageName()) || !WriterText::isSafeFileToken(p.imageType()))
        return QString(QLatin1String(""));
    // A selectable picture is looked up in the folder of the page, any other in the folder of its
    // template.
    const QString folder = WriterText::pathPart(p.selectable() ? ctx.pageName : p.templateName());
    return ctx.imageCompression > 0 ? rfmt(u"%@/%@@2x.%@", {folder, p.imageName(), p.imageType()})
                                    : rfmt(u"%@/%@o.%@", {folder, p.imageName(), p.imageType()});
}

// Brand of a fixed bar or dropdown menu: the text of cell (0,0) without its
// link, or its picture.
QString brandOf(SKTTable &t, WriterContext &ctx, bool emptyForNoText, QString *css)
{
    // Without a cell at (0,0) the brand is empty even if a picture sits there, because the picture
    // is looked at further down.
    myTextViewPtr cell = t.grabSelectedTableCellHelper(0, 0);
    if (!cell)
        return QString();
    const QString link = cell->link();
    // The link is taken off the cell while the snippet is written, since the result goes inside
    // the brand's own anchor and anchors may not be nested. It must be put back straight after the
    // call; a return placed between the two would leave the cell without its link for later
    // writers.
    cell->setLink(QStringLiteral(""));
    const CodeWidgetHelperPtr f = generateSnippetCode(*cell, &t, ctx);
    cell->setLink(link);
    // The rules are handed over even when the text is empty or a picture replaces it. A caller
    // that passes null, like the dropdown menu, does without them.
    if (css)
        *css = f->headerString;
    QString brand;
    const QString href = hrefOf(link);
    // The caller chooses what an empty text gives: with emptyForNoText set there is no brand
    // markup, otherwise an anchor with an empty body is still written.
    if (!(emptyForNoText && cell->text().isEmpty()))
        brand = href.isEmpty() ? rfmt(u"<a class=\"navbar-brand\" href=\"#\">%@</a>\n", {asLinkContent(f->bodyString)})
                               : rfmt(u"<a class=\"navbar-brand\" href=\"%@\">%@</a>\n", {href, asLinkContent(f->bodyString)});
    // A picture replaces the text brand altogether, and its link with it. If its name or type is
    // unfit for a path, the text brand built above remains. The frame size is cut to whole pixels:
    // 120.8 wide gives width=120.
    if (const TransformViewPtr image = t.grabSelectedImageAtSpot(0, 0)) {
        if (WriterText::isSafeFileToken(image->imageName()) && WriterText::isSafeFileToken(image->imageType()))
            brand = rfmt(u"<img src=\"%@/%@o.%@\" width=%d height=%d>\n",
                                       {WriterText::pathPart(ctx.pageName), image->imageName(), image->imageType(),
                                        int(image->frame().width()), int(image->frame().height())});
    }
    return brand;
}

// The first argument is the id of the part that folds, the second the value of aria-controls. The
// first must equal the id of the collapse div written by the caller, or the button opens nothing.
// The attributes are unquoted, so the ids may hold no spaces; classPageName has already turned
// those into underscores.
const QString kToggleButton = QStringLiteral(
    "<button type=button class=\"navbar-toggle collapsed\" data-toggle=collapse data-target=#%1 aria-expanded=false "
    "aria-controls=%2>\n<span class=sr-only>Toggle navigation</span>\n<span class=icon-bar></span>\n"
    "<span class=icon-bar></span>\n<span class=icon-bar></span>\n</button>\n");

// Centring is the default: only the exact text No switches it off, so an unset or unknown flag
// still centres the items. They are centred by making the list an inline block inside a collapse
// area with centred text.
QString centringText(const SKTTable &t)
{
    return t.navbarCenteredFlag() == QLatin1String("No")
        ? QString()
        : QStringLiteral(".navbar .navbar-nav {\ndisplay: inline-block;\nfloat: none;\nvertical-align: top;\n}\n"
                         ".navbar .navbar-collapse {\ntext-align: center;\n}\n");
}

// A flag other than zero gives the shadow. The negative spread of -4px pulls it in at the sides,
// so it shows below the bar.
QString shadowText(const SKTTable &t)
{
    return t.navbarShadowFlag() != 0 ? QStringLiteral(".navbar {\n-webkit-box-shadow: 0 4px 4px -4px #999;\n"
                                                      "-moz-box-shadow: 0 4px 4px -4px #999;\nbox-shadow: 0 4px 4px -4px #999;\n}\n")
                                     : QString();
}

} // namespace

// ------------------------------------------------------------ plain table

CodeWidgetHelperPtr generateTableCode(SKTTable &T, WriterContext &ctx)
{
    const NullText nt = NullText::Empty;
    populateTextViewMarginType(T);
    const QString page = classPageName(ctx);
    const int N = ctx.stackingNumber(&T);
    // The grid class carries the stacking number because the cell classes, such as row0column0,
    // repeat from table to table. The cell rules below start with this class, so they reach the
    // cells of their own table.
    const QString grid = rfmt(u"%@_tableGrid%d", {page, N});
    QString align;
    // Values 1, 2 and 3 push the table left, to the centre and right by means of auto margins;
    // another value adds nothing and leaves the table's own side margins in force.
    switch (T.responsiveAlignment()) {
    case 1: align = QStringLiteral("margin-left:0;margin-right:auto;"); break;
    case 2: align = QStringLiteral("margin-left:auto; margin-right:auto;"); break;
    case 3: align = QStringLiteral("margin-left:auto; margin-right:0;"); break;
    default: break;
    }
    // The alignment stands last on purpose. It sets margin-left and margin-right again, and in one
    // rule the later declaration wins over the table's own side margins.
    QString box = rfmt(u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;margin-top:%d%@;"
                                     u"margin-bottom:%d%@;margin-left:%d%@;margin-right:%d%@;%@",
                                     {T.topPadding(), T.topPaddingType(), T.bottomPadding(), T.bottomPaddingType(),
                                      T.leftPadding(), T.leftPaddingType(), T.rightPadding(), T.rightPaddingType(),
                                      T.topMargin(), T.topMarginType(), T.bottomMargin(), T.bottomMarginType(),
                                      T.leftMargin(), T.leftMarginType(), T.rightMargin(), T.rightMarginType(), align},
                                     nt);
    box.replace(QLatin1String("pixel"), QLatin1String("px"));
    const QString widthText = T.maxWidth() >= 1 ? rfmt(u"max-width:%dpx;", {T.maxWidth()}) : QString();
    // The style number steers both markup and rules. Zero is a bare table with cell padding, 2 to
    // 6 pick a Bootstrap class, and 1, negative numbers and numbers above 6 give a table with
    // separated borders. For the cell rules the grouping is a different one, see below.
    const int style = T.tableStyleFlag();
    QString tableRule = rfmt(u".%@{%@%@}", {grid, box, widthText});
    // The !important marks let the table's border colour and width win over those of Bootstrap's
    // own table-bordered rules.
    if (style >= 2)
        tableRule += rfmt(u"\n.table-bordered td, .table-bordered th{\nborder-color: #%@ !important;\n"
                                        u"border-width: %dpx !important;\n}\n",
                                        {T.borderHexColorString(), T.borderWidth()}, nt);
    QString body;
    static const char *const classes[] = {"table", "table-striped", "table-bordered", "table-hover", "table-condensed"};
    // In an e-mail the box is also written inline, because many mail programs ignore or strip
    // style sheets. The style number has no say in the wrapper here, though it still decides the
    // rules.
    if (ctx.responsiveEmail)
        body = rfmt(u"<div class=%@ style='%@'>\n<table width=100%%>\n", {grid, box});
    else if (style == 0)
        body = rfmt(u"<div class=%@>\n<table width=100%%>\n", {grid});
    else if (style >= 2 && style <= 6)
        body = rfmt(u"<div class=\"%@ table-responsive\">\n<table width=100%% class=\"%@\">\n",
                                  {grid, QLatin1String(classes[style - 2])});
    else
        body = rfmt(u"<div class=%@>\n<table style=\"border-collapse:separate;border-spacing:%dpx;\" width=100%%>\n",
                                  {grid, T.padding()});
    QString header = style == 0 ? rfmt(u"\n.%@ td{padding:%dpx;}", {grid, T.padding()})
                                : rfmt(u"\n.%@ td{padding:%dpx;border: %dpx %@ #%@;}",
                                                     {grid, T.padding(), T.borderWidth(), T.borderStyle(),
                                                      T.borderHexColorString()},
                                                     nt);
    QString script;
    // The base for the column shares. With a content width of 600, a cell of 150 gives 25 percent;
    // three cells of 200 give 33 each, as the fraction is cut, so the shares may add up to a
    // little less than 100.
    const double contentWidth = T.contentRect().width();
    for (int i = 0; i < T.numOfRows(); ++i) {
        QString row = QStringLiteral("<tr>\n");
        for (int j = 0; j < T.numOfColumns(); ++j) {
            const myTextViewPtr cell = T.grabSelectedTableCellHelper(i, j);
            const int rowHeight = T.grabRowHeight(i);
            const int cellWidth = cell ? cell->width() : 0;
            const TransformViewPtr image = T.grabSelectedImageAtSpot(i, j);
            CodeWidgetHelperPtr f;
            double opacity = T.opacity();
            // A picture takes precedence over the text of the same cell. It is written with
            // opacity 1 because the table's opacity goes into the rule of the surrounding cell,
            // and setting it in both places would fade the picture twice. Afterwards the picture
            // record holds the table's opacity, not its former one, and its enlarge flag stays at
            // 0.
            if (image) {
                image->setOpacity(1);
                image->setImageEnlargeFlag(0);
                f = generateImageCode(PictureItem{nullptr, image}, ctx, true);
                image->setOpacity(T.opacity());
            } else if (cell) {
                cell->setOpacity(float(T.opacity()));
                f = generateSnippetCode(*cell, &T, ctx);
            } else {
                // An empty fragment stands in for a missing cell, so the td is still written and
                // later cells keep their column.
                f = std::make_shared<CodeWidgetHelper>();
            }
            script += QLatin1Char('\n') + f->javaScriptString;
            header += QLatin1Char('\n') + f->headerString;
            // 1 is middle and 2 is bottom; another value, or a missing cell, means top.
            const int valign = cell ? cell->verticalAlignment() : 0;
            const QString vertical = valign == 1 ? QStringLiteral("middle") : valign == 2 ? QStringLiteral("bottom") : QStringLiteral("top");
            // The same opacity is written twice, as a fraction for opacity and as a percentage for
            // the old Internet Explorer filter: 0.4 goes with alpha(opacity=40). A fully opaque
            // table writes neither.
            QString opacityText = opacity < 1.0 ? rfmt(u"opacity:%f;filter:alpha(opacity=%f);", {opacity, opacity * 100.0})
                                                : QString();
            QString backgroundText;
            const QString bg = cell ? cell->backgroundHexColorString() : QString();
            if (isColour(bg)) {
                // A translucent background carries its own alpha through rgbaOf. The table's
                // opacity is dropped for this cell, as it would fade the text as well and thin the
                // background a second time.
                if (cell->backgroundOpacity() < 1.0f) {
                    backgroundText = rgbaOf(bg, cell->backgroundOpacity());
                    opacityText.clear();
                } else {
                    backgroundText = QStringLiteral("background-color:#") + bg + QLatin1Char(';');
                }
            }
            // A table without content width gives its cells no share.
            const int percent = contentWidth > 0 ? int(100.0 * cellWidth / contentWidth) : 0;
            // The row so far goes in as the first value, so the new cell is added at its end. An
            // e-mail cell also gets its width inline, for the same reason as the box above.
            row = ctx.responsiveEmail
                ? rfmt(u"%@<td class=row%dcolumn%d style='width:%d%%;'>\n%@\n</td>", {row, i, j, percent, f->bodyString})
                : rfmt(u"%@<td class=row%dcolumn%d>\n%@\n</td>", {row, i, j, f->bodyString});
            const QString hoverHex = cell ? cell->hoverColorString() : QString();
            // The hover colour takes the opacity of the normal background, so a translucent cell
            // does not turn solid under the pointer.
            const QString hoverBg = !isColour(hoverHex) ? QString()
                : (cell->backgroundOpacity() < 1.0f ? rgbaOf(hoverHex, cell->backgroundOpacity())
                                                    : QStringLiteral("background-color:#") + hoverHex + QLatin1Char(';'));
            // An unset colour writes no declaration, never "color:#;" or "color:#(null);".
            const QString textColour = cell && isColour(cell->textHexColorString())
                ? QStringLiteral("color:#") + cell->textHexColorString() + QLatin1Char(';') : QString();
            const QString hoverText = cell && isColour(cell->hoverTextColorString())
                ? QStringLiteral("color:#") + cell->hoverTextColorString() + QLatin1Char(';') : QString();
            const int radius = cell ? int(cell->cornerRadius()) : 0;
            QString cellRule;
            // The styles differ in which sizes they fix. 1 and negative numbers set width and
            // height, 6 sets neither so that the condensed rows can shrink, 0 sets a width and no
            // colours, and the remaining ones set a height and leave the column widths to the
            // browser.
            if (style == 1 || style < 0)
                cellRule = rfmt(u".%@ td.row%dcolumn%d{width:%d%%; height:%dpx; border-radius:%dpx;vertical-align:%@;"
                                              u"%@%@%@}",
                                              {grid, i, j, percent, rowHeight, radius, vertical, textColour, backgroundText,
                                               opacityText},
                                              nt);
            else if (style == 6)
                cellRule = rfmt(u".%@ td.row%dcolumn%d{border-radius:%dpx;vertical-align:%@;%@%@%@}",
                                              {grid, i, j, radius, vertical, textColour, backgroundText, opacityText}, nt);
            else if (style == 0)
                cellRule = rfmt(u".%@ td.row%dcolumn%d{width:%d%%;}", {grid, i, j, percent});
            else
                cellRule = rfmt(u".%@ td.row%dcolumn%d{height:%dpx; border-radius:%dpx;vertical-align:%@;"
                                              u"%@%@%@}",
                                              {grid, i, j, rowHeight, radius, vertical, textColour, backgroundText, opacityText},
                                              nt);
            QString links[4];
            // Style 0 writes no hover or link rules; the four strings stay empty and leave blank
            // lines in the style sheet.
            if (style != 0) {
                // These selectors are equally specific, so their order decides. The hover rule for
                // links has to come after the visited and link rules, or its colour would lose to
                // theirs.
                links[0] = rfmt(u".%@ td.row%dcolumn%d a:visited{text-decoration:none; %@}", {grid, i, j, textColour}, nt);
                links[1] = rfmt(u".%@ td.row%dcolumn%d:hover{%@%@}", {grid, i, j, hoverText, hoverBg}, nt);
                links[2] = rfmt(u".%@ td.row%dcolumn%d a:link{%@}", {grid, i, j, textColour}, nt);
                links[3] = rfmt(u".%@ td.row%dcolumn%d a:hover{%@%@}", {grid, i, j, hoverText, hoverBg}, nt);
            }
            header += QLatin1Char('\n') + cellRule + QLatin1Char('\n') + links[0] + QLatin1Char('\n') + links[1]
                + QLatin1Char('\n') + links[2] + QLatin1Char('\n') + links[3];
        }
        row += QStringLiteral("\n</tr>");
        body += QLatin1Char('\n') + row;
    }
    body += QStringLiteral("\n</table>\n</div>");
    CodeWidgetHelperPtr out = tableWidget(T, header, body, script);
    // The rule of the table as a whole travels in a field of its own, apart from the cell rules in
    // headerString; whoever collects the fragments has to take both.
    out->tableHeaderString = tableRule;
    return out;
}

// ---------------------------------------------------------- the dispatch

void writeResponsiveGrid(const std::shared_ptr<SKTTable> &table, WriterContext &ctx)
{
    SKTTable &T = *table;
    const QString kind = T.gridType();
    // Section grids produce no fragment in this pass.
    if (isSectionGridType(kind))
        return;
    CodeWidgetHelperPtr f;
    // Set for the two kinds whose writers fill fixedNavigationMenuFlag from the table. The centred
    // fixed bar is not among them: it makes room for itself with a body padding in its own rules.
    bool fixedMenuCheck = false;
    if (kind == QLatin1String("photo_hover_caption"))
        f = generatePhotoHoverCaption(T, ctx);
    else if (kind == QLatin1String("text_carousel"))
        f = generateTextCarousel(T, ctx);
    else if (kind == QLatin1String("collapsible_text_panel"))
        f = generateCollapsibleTextPanel(T, ctx);
    else if (kind == QLatin1String("collapsible_image_panel"))
        f = generateCollapsibleImagePanel(T, ctx);
    else if (kind == QLatin1String("navbar"))
        f = generateNavBar(T, ctx, false, false);
    else if (kind == QLatin1String("navbar_centered"))
        f = generateNavBar(T, ctx, true, false);
    else if (kind == QLatin1String("dropdownmenu")) {
        f = generateDropdownmenu(T, ctx);
        fixedMenuCheck = true;
    } else if (kind == QLatin1String("navbar_fixed")) {
        f = generateNavBar(T, ctx, false, true);
        fixedMenuCheck = true;
    } else if (kind == QLatin1String("navbar_fixed_centered"))
        f = generateNavBar(T, ctx, true, true);
    else {
        // A plain table (and any other grid kind).
        CodeWidgetHelperPtr code = generateTableCode(T, ctx);
        // A plain table skips placeWidgetFragment and goes into the list as it is, with the rect
        // and originY that tableWidget took from its bounds.
        ctx.sourceCodeArray.append(code);
        return;
    }
    // The navigation bar and dropdown writers answer null for a table without cells, and the plain
    // bar also when cell (0,0) is missing. Such a table leaves no trace in the page.
    if (!f)
        return;
    placeWidgetFragment(f, T.bounds(), ctx);
    // The kind alone is not enough: a bar of these kinds may still scroll with the page when its
    // table does not ask to be fixed. The height noted for the page is that of the first row, and
    // if there are several fixed menus the one written last sets it.
    if (fixedMenuCheck && f->fixedNavigationMenuFlag == 1) {
        ctx.fixedMenuFlag = true;
        ctx.fixedMenuHeight = T.grabRowHeight(0);
    }
}

// ------------------------------------------------------ navigation bars

namespace {

// The plain bar: brand and items through the text box writer.
CodeWidgetHelperPtr plainNavBar(SKTTable &T, WriterContext &ctx, const QString &name, CodeWidgetHelperPtr out)
{
    const NullText nt = NullText::Empty;
    const myTextViewPtr brandCell = T.grabSelectedTableCellHelper(0, 0);
    // The brand cell supplies the colours and font of the whole bar, so without it there is
    // nothing to build.
    if (!brandCell)
        return nullptr;
    const CodeWidgetHelperPtr brand = generateTextViewCode(*brandCell, T, ctx);
    // The second placeholder is the brand, and the closing div after it ends navbar-header. The
    // div that follows takes the same name as the toggle button's target. The list, this div, the
    // container and the nav stay open here and are closed, in that order, by the last string of
    // the body.
    const QString opening = rfmt(
        u"%@\n%@\n</div>\n<div id=%@ class=\"navbar-collapse collapse\">\n<ul class=\"nav navbar-nav\">\n",
        {QStringLiteral("<nav class=\"navbar navbar-default\">\n<div class=container-fluid>\n<div class=navbar-header>\n")
             + kToggleButton.arg(name, name),
         rfmt(u"<div class=\"navbar-brand\">%@</div>\n", {brand->bodyString}), name});
    const myTextView &c = *brandCell;
    const QString bg = backgroundOrTransparent(c.backgroundHexColorString());
    const QString hoverBg = backgroundOrTransparent(c.hoverColorString());
    // The values must keep the order of the placeholders. Backgrounds come from
    // backgroundOrTransparent with their # included, and the toggle's bars get theirs in the
    // argument; the text colours are bare hex and get the # from the format.
    QString css = rfmt(
        u".navbar-default .navbar-nav > li > a:hover, .navbar-default .navbar-nav > li > a:focus {\ncolor: #%@;\n"
        u"background-color: %@;\n}\n.navbar-default {\nborder:0px;\nbackground-color: %@;\nborder-radius:0px;\n}\n"
        u".navbar-default .navbar-nav > li > a {\ncolor: #%@;\nfont-size:%dpx;\nfont-family:\"%@\";\n}\n.navbar-brand {\n"
        u"color: #%@ !important;\nfont-size:%dpx;\nfont-family:\"%@\";\n}\n.navbar-default .navbar-toggle .icon-bar {\n"
        u"background-color: %@;\n}\n.navbar-toggle {\nbackground-color: transparent;\n}\n.navbar-default .navbar-toggle:hover, "
        u".navbar-default .navbar-toggle:focus {\nbackground-color: %@;\n}\n.navbar-toggle:hover .icon-bar {\n"
        u"background-color: #%@;\n}\n.navbar-toggle{\nmargin-top:10px;\nmargin-bottom:10px;}\n.navbar-brand{\npadding:0px;\n"
        u"height:auto;\nline-height:inherit;\n}\n.navbar {\nmin-height:0px;\nmargin: 0;\npadding: 0;\n}\n",
        {c.hoverTextColorString(), hoverBg, bg, c.textColorString(), c.fontSize(), WriterText::ruleValue(c.familyName()),
         c.textColorString(), c.fontSize(), WriterText::ruleValue(c.familyName()), QStringLiteral("#") + c.textColorString(),
         hoverBg, c.hoverTextColorString()},
        nt);
    QString items;
    // The walk starts at (0,0) again although the brand is already written, because the rules of
    // that cell are collected here and not from the first call. Cells of column 0 add their rules
    // and no list item; the others become items row by row, so a table of two rows and three
    // columns gives up to four.
    for (int r = 0; r < T.numOfRows(); ++r) {
        for (int col = 0; col < T.numOfColumns(); ++col) {
            const myTextViewPtr cell = T.grabSelectedTableCellHelper(r, col);
            if (!cell)
                continue;
            const CodeWidgetHelperPtr f = generateTextViewCode(*cell, T, ctx);
            css += QLatin1Char('\n') + f->headerString;
            if (col != 0)
                items += QLatin1Char('\n') + rfmt(u"<li>%@</li>\n", {f->bodyString});
        }
    }
    out->bodyString = rfmt(u"%@\n%@%@%@\n%@", {opening, QStringLiteral("<!--START NAVIGATION MENU-->"), items,
                                                            QStringLiteral("<!--END NAVIGATION MENU-->"),
                                                            QStringLiteral("</ul>\n</div>\n</div>\n</nav>\n")});
    out->headerString = css;
    out->partOfTableFlag = true;
    return out;
}

// The centred bar: the items of the first row as plain links.
CodeWidgetHelperPtr centredNavBar(SKTTable &T, WriterContext &ctx, const QString &name, const myTextView &c,
                                  CodeWidgetHelperPtr out)
{
    const NullText nt = NullText::Empty;
    const QString opening = QStringLiteral("<nav class=\"navbar navbar-default\">\n<div class=container-fluid>\n<div class=navbar-header>\n")
        + kToggleButton.arg(name, name)
        + rfmt(u"</div>\n<div id=%@ class=\"navbar-collapse collapse\">\n<ul class=\"nav navbar-nav\">\n", {name});
    QString items;
    // This bar has no brand, so column 0 is already the first item. Rows below the first are not
    // read.
    for (int col = 0; col < T.numOfColumns(); ++col) {
        const myTextViewPtr cell = T.grabSelectedTableCellHelper(0, col);
        // The text is written directly and not through a snippet, so a cell brings no rules of its
        // own and the look of the items comes from the one cell c. An item without a usable link
        // gets an empty href.
        if (cell)
            items += QLatin1Char('\n') + rfmt(u"<li><a href=\"%@\">%@</a></li>\n", {hrefOf(cell->link()), cellText(*cell)});
    }
    out->bodyString = rfmt(u"%@\n%@%@%@\n%@", {opening, QStringLiteral("<!--START NAVIGATION MENU-->"), items,
                                                            QStringLiteral("<!--END NAVIGATION MENU-->"),
                                                            QStringLiteral("</ul>\n</div>\n</div>\n</nav>\n")});
    const QString bg = backgroundOrTransparent(c.backgroundHexColorString());
    const QString hoverBg = backgroundOrTransparent(c.hoverColorString());
    // A doubled percent sign stands for a literal one, so width:100%% reaches the page as
    // width:100%. The last two rules do the centring that the other bars take from centringText;
    // here it does not depend on the table's flag.
    out->headerString = rfmt(
        u".navbar-default .navbar-nav > li > a:hover, .navbar-default .navbar-nav > li > a:focus {\ncolor: #%@;\n"
        u"background-color: %@;\nwidth:100%%;\n}\n.navbar-default {\nborder:0px;\nbackground-color: %@;\nborder-radius:0px;\n}\n"
        u".navbar-default .navbar-nav > li > a {\ncolor: #%@;\nfont-size:%dpx;\nfont-family:\"%@\";\nwidth:100%%;\n}\n"
        u".navbar-brand {\ncolor: #%@ !important;\nfont-size:%dpx;\nfont-family:\"%@\";\n}\n.navbar-default .navbar-toggle "
        u".icon-bar {\nbackground-color: #%@;\n}\n.navbar-toggle {\nbackground-color: transparent;\n}\n.navbar-default "
        u".navbar-toggle:hover, .navbar-default .navbar-toggle:focus {\nbackground-color: %@;\n}\n.navbar-toggle:hover "
        u".icon-bar {\nbackground-color: #%@;\n}\n.navbar {\nmargin: 0;\npadding: 0;\n}\n.navbar .navbar-nav {\n"
        u"display: inline-block;\nfloat: none;\nvertical-align: top;\n}\n.navbar .navbar-collapse {\ntext-align: center;\n}\n",
        {c.hoverTextColorString(), hoverBg, bg, c.textColorString(), c.fontSize(), WriterText::ruleValue(c.familyName()),
         c.textColorString(), c.fontSize(), WriterText::ruleValue(c.familyName()), c.textColorString(), hoverBg,
         c.hoverTextColorString()},
        nt);
    return out;
}

// The centred bar fixed to the top of the window, its first cell the brand.
CodeWidgetHelperPtr centredFixedNavBar(SKTTable &T, WriterContext &ctx, const QString &name, const myTextView &c,
                                       CodeWidgetHelperPtr out)
{
    const NullText nt = NullText::Empty;
    const myTextViewPtr brandCell = T.grabSelectedTableCellHelper(0, 0);
    // The name is needed three times, for data-target, aria-controls and the id of the folding
    // div, and these must agree for the button to work. The bar is fixed to the top regardless of
    // the table's flag. A missing brand cell leaves the brand anchor in place with empty link and
    // text.
    const QString opening = rfmt(
        u"<nav class=\"navbar navbar-inverse navbar-fixed-top\"><div class=\"container\"><div class=\"navbar-header\">"
        u"<button type=\"button\" class=\"navbar-toggle collapsed\" data-toggle=\"collapse\" data-target=\"#%@\" "
        u"aria-expanded=\"false\" aria-controls=\"%@\"><span class=\"sr-only\">Toggle navigation</span><span class=\"icon-bar\">"
        u"</span><span class=\"icon-bar\"></span><span class=\"icon-bar\"></span></button><a class=\"navbar-brand\" href=\"%@\">%@</a>"
        u"</div><div id=\"%@\" class=\"collapse navbar-collapse\"><ul class=\"nav navbar-nav\">",
        {name, name, brandCell ? hrefOf(brandCell->link()) : QString(), brandCell ? cellText(*brandCell) : QString(), name});
    QString items;
    // Column 0 has become the brand, so the items start at column 1.
    for (int col = 1; col < T.numOfColumns(); ++col) {
        const myTextViewPtr cell = T.grabSelectedTableCellHelper(0, col);
        if (cell)
            items += QLatin1Char('\n') + rfmt(u"<li><a href=\"%@\">%@</a></li>\n", {hrefOf(cell->link()), cellText(*cell)});
    }
    out->bodyString = rfmt(u"%@\n%@\n%@", {opening, items, QStringLiteral("</ul>\n</div>\n</div>\n</nav>\n")});
    // The padding on body at the end is needed because a fixed bar is taken out of the page flow;
    // without it the top 50 pixels of the content would lie under the bar.
    out->headerString = rfmt(
        u".navbar .navbar-nav > li > a:hover, .navbar-default .navbar-nav > li > a:focus {\ncolor: #%@;\nbackground-color: %@;\n}\n"
        u".navbar {\nborder:0px;\nbackground-color: %@;\nborder-radius:0px;\n}\n.navbar .navbar-nav > li > a {\ncolor: #%@;\n"
        u"font-size:%dpx;\nfont-family:\"%@\";\n}\n.navbar-brand {\ncolor: #%@ !important;\nfont-size:%dpx;\nfont-family:\"%@\";\n}\n"
        u".navbar .navbar-toggle .icon-bar {\n    background-color: #%@;\n}\n.navbar-toggle {\nbackground-color: transparent;\n}\n"
        u".navbar .navbar-toggle:hover, .navbar-default .navbar-toggle:focus {\nbackground-color: %@;\n}\n.navbar-toggle:hover "
        u".icon-bar {\nbackground-color: #%@;\n}\n.navbar .navbar-nav {\ndisplay: inline-block;\nfloat: none;\nvertical-align: top;\n}\n"
        u".navbar .navbar-collapse {\ntext-align: center;\n}\nbody {padding-top: 50px;}\n",
        {c.hoverTextColorString(), backgroundOrTransparent(c.hoverColorString()), backgroundOrTransparent(c.backgroundHexColorString()),
         c.textColorString(), c.fontSize(), WriterText::ruleValue(c.familyName()), c.textColorString(), c.fontSize(),
         WriterText::ruleValue(c.familyName()), c.textColorString(), backgroundOrTransparent(c.hoverColorString()),
         c.hoverTextColorString()},
        nt);
    return out;
}

// The fixed bar: its items through the snippet writer, fixed to the top
// when the table says so.
CodeWidgetHelperPtr fixedNavBar(SKTTable &T, WriterContext &ctx, const QString &name, const myTextView &c,
                                CodeWidgetHelperPtr out)
{
    const NullText nt = NullText::Empty;
    QString cellsCss;
    // Passing true means that an empty first cell gives no brand anchor. The brand's rules open
    // cellsCss, and those of the items are added behind them.
    const QString brand = brandOf(T, ctx, true, &cellsCss);
    QString items;
    for (int col = 1; col < T.numOfColumns(); ++col) {
        const myTextViewPtr cell = T.grabSelectedTableCellHelper(0, col);
        if (!cell)
            continue;
        const CodeWidgetHelperPtr f = generateSnippetCode(*cell, &T, ctx);
        // A cell with a link goes into the li just as the snippet writer made it. One without gets
        // an anchor here, so that the rules for links in the bar reach it as well; its block is
        // turned into a span first, since it now stands inside a link.
        const QString item = !cell->link().isEmpty() ? rfmt(u"<li>%@</li>\n", {f->bodyString})
                                                     : rfmt(u"<li><a href=\"\">%@</a></li>\n", {asLinkContent(f->bodyString)});
        items += QLatin1Char('\n') + item;
        cellsCss += QLatin1Char('\n') + f->headerString;
    }
    // Just the exact text Yes fixes the bar; with another value the class is left out and the bar
    // scrolls with the page.
    const bool fixedTop = T.navbarFixedToTopFlag() == QLatin1String("Yes");
    // The bare name is a class on the nav, which the box rule at the end of barRule addresses,
    // while the folding div uses the name with _collapse added as its id. The button's target must
    // carry the same ending.
    const QString opening = rfmt(
        u"<nav class=\"navbar navbar-inverse %@ %@\">\n<div class=\"container\">\n<div class=\"navbar-header\">\n<button type=\"button\" "
        u"class=\"navbar-toggle collapsed\" data-toggle=\"collapse\" data-target=\"#%@_collapse\" aria-expanded=\"false\" "
        u"aria-controls=\"%@_collapse\">\n<span class=\"sr-only\">Toggle navigation</span>\n<span class=\"icon-bar\"></span>\n"
        u"<span class=\"icon-bar\"></span>\n<span class=\"icon-bar\"></span>\n</button>\n%@</div>\n<div id=\"%@_collapse\" "
        u"class=\"collapse navbar-collapse\">\n<ul class=\"nav navbar-nav\">",
        {name, fixedTop ? QStringLiteral("navbar-fixed-top") : QString(), name, name, brand, name});
    out->bodyString = rfmt(u"%@\n%@\n%@", {opening, items, QStringLiteral("</ul>\n</div>\n</div>\n</nav>\n")});
    const int h = c.height();
    // The toggle gets half of what the cell height leaves over 25 as margin above and below: a
    // height of 55 gives 15, and 50 gives 12 because the division drops the half.
    const int toggle = (h - 25) / 2;
    const QString box = widgetBox(T, false);
    // The height h is used as line-height and as height of the brand and the links, which centres
    // a single line of text in the bar.
    const QString barRule = rfmt(
        u".navbar .navbar-nav > li > a:hover, .navbar-default .navbar-nav > li > a:focus {\ncolor: #%@;\nbackground-color: #%@;\n}\n"
        u".navbar {\nborder:0px;\nbackground-color: %@;\nborder-radius:0px;\n}\n.navbar .navbar-nav > li > a {\ncolor: #%@;\n"
        u"font-size:%dpx;\nfont-family:\"%@\";\n}\n.navbar-brand {\ncolor: #%@ !important;\nfont-size:%dpx;\nfont-family:\"%@\";\n}\n"
        u".navbar .navbar-toggle .icon-bar {\n    background-color: #%@;\n}\n.navbar-toggle {\nbackground-color: transparent;\n}\n"
        u".navbar .navbar-toggle:hover, .navbar-default .navbar-toggle:focus {\nbackground-color: #%@;\n}\n.navbar-toggle:hover "
        u".icon-bar {\nbackground-color: #%@;\n}\n%@\n%@\n.navbar-brand,\n.navbar-nav li a {\nline-height: %dpx;\nheight: %dpx;\n"
        u"padding-top: 0;\n}\n.navbar-toggle{\nmargin-top:%dpx;\nmargin-bottom:%dpx;\n}\n"
        u".navbar-fixed-bottom .navbar-collapse, .navbar-fixed-top .navbar-collapse {\nmax-height:400px;\n}\n"
        u".navbar-nav{\nmargin-top:0px;\nmargin-bottom:0px;\n}\n%@.%@{\n%@}\n",
        {c.hoverTextColorString(), c.hoverColorString(), backgroundOrTransparent(c.backgroundHexColorString()),
         c.textColorString(), c.fontSize(), WriterText::ruleValue(c.familyName()), c.textColorString(), c.fontSize(),
         WriterText::ruleValue(c.familyName()), c.textColorString(), c.hoverColorString(), c.hoverTextColorString(),
         centringText(T), QStringLiteral(""), h, h, toggle, toggle, shadowText(T), name, box},
        nt);
    // The cell rules follow the rules of the bar, so where both are equally specific the single
    // cell has the last word.
    out->headerString = rfmt(u"%@\n%@\n", {barRule, cellsCss});
    out->objectType = QStringLiteral("menu");
    // writeResponsiveGrid reads this to decide whether the page must be told about a fixed menu.
    out->fixedNavigationMenuFlag = fixedTop ? 1 : 0;
    return out;
}

} // namespace

// Chooses one of four writers from the two flags and gives them a shared fragment with originY
// already set. Answers null for a table without cells. The plain bar also answers null without its
// first cell, while the other three cope with missing cells.
CodeWidgetHelperPtr generateNavBar(SKTTable &T, WriterContext &ctx, bool centered, bool fixed)
{
    if (T.cellHelperArray().isEmpty())
        return nullptr;
    const int N = ctx.stackingNumber(&T);
    const QString name = rfmt(u"%@_navbar%d", {classPageName(ctx), N});
    // The last cell of the first row sets the look of the centred and fixed bars. The lower bound
    // of 0 keeps the column index valid when the table reports no columns.
    const myTextViewPtr last = T.grabSelectedTableCellHelper(0, std::max(0, T.numOfColumns() - 1));
    auto out = std::make_shared<CodeWidgetHelper>();
    out->javaScriptString = QStringLiteral("");
    out->originY = int(T.bounds().y());

    if (!fixed && !centered)
        return plainNavBar(T, ctx, name, out);
    // A default text view takes the place of a missing last cell. The reference c may point to
    // this local object, so the writers can use it during the call but must not keep it.
    const myTextView empty;
    const myTextView &c = last ? *last : empty;
    if (centered && !fixed)
        return centredNavBar(T, ctx, name, c, out);
    if (centered && fixed)
        return centredFixedNavBar(T, ctx, name, c, out);
    return fixedNavBar(T, ctx, name, c, out);
}

// Builds a menu whose first row holds the top items, with the rows below supplying each column's
// sub menu. Column 0 is the brand when the table shows one and an ordinary item otherwise. Answers
// null for a table without cells.
CodeWidgetHelperPtr generateDropdownmenu(SKTTable &T, WriterContext &ctx)
{
    const NullText nt = NullText::Empty;
    if (T.cellHelperArray().isEmpty())
        return nullptr;
    const QString name = rfmt(u"%@_dropdownmenu%d", {classPageName(ctx), ctx.stackingNumber(&T)});
    const QString box = widgetBox(T, false);
    const bool fixedTop = T.navbarFixedToTopFlag() == QLatin1String("Yes");
    const bool withBrand = T.dropdownMenuShowBrandFlag() != 0;
    // Passing false keeps the brand anchor even for an empty text, and the null pointer means that
    // the rules of the brand cell are not collected.
    const QString brand = withBrand ? brandOf(T, ctx, false, nullptr) : QString();
    const QString opening = rfmt(
        u"<nav class=\"navbar navbar-default %@ %@\">\n<div class=container-fluid>\n<div class=navbar-header>\n%@%@</div>\n"
        u"<div id=%@_collapse class=\"navbar-collapse collapse\">\n<ul class=\"nav navbar-nav\">\n",
        {name, fixedTop ? QStringLiteral("navbar-fixed-top") : QString(),
         kToggleButton.arg(name + QStringLiteral("_collapse"), name + QStringLiteral("_collapse")), brand, name});
    QString items;
    myTextViewPtr lastItem;
    for (int col = withBrand ? 1 : 0; col < T.numOfColumns(); ++col) {
        const myTextViewPtr cell = T.grabSelectedTableCellHelper(0, col);
        if (!cell)
            continue;
        // The last cell found in the first row lends its colours, font and alignment to the bar
        // and the sub menus alike. If there is none, a default text view is used below.
        lastItem = cell;
        // Qt tells a null string from an empty one. A null link is made empty in the cell itself,
        // so this change outlasts the call; the cells of the sub menu are treated the same way.
        if (cell->link().isNull())
            cell->setLink(QStringLiteral(""));
        const QString href = hrefOf(cell->link());
        const QString target = WriterText::escapeAttribute(cell->linkOption().isEmpty() ? QStringLiteral("_self") : cell->linkOption());
        // A top item with a usable link is a normal anchor; one without becomes the toggle that
        // opens its sub menu. Either way the li is left open here and closed further down, after
        // the sub list has been put inside it.
        const QString item = !href.isEmpty()
            ? rfmt(u"<li><a href=\"%@\" target=\"%@\">%@</a>\n", {href, target, cellText(*cell)})
            : rfmt(u"<li class=\"dropdown\">\n<a class=\"dropdown-toggle\" data-toggle=\"dropdown\" role=\"button\" "
                                 u"aria-haspopup=\"true\" aria-expanded=\"false\">%@</a>\n",
                                 {cellText(*cell)});
        QString sub = QStringLiteral("<ul class=\"dropdown-menu\">");
        for (int r = 1; r < T.numOfRows(); ++r) {
            const myTextViewPtr s = T.grabSelectedTableCellHelper(r, col);
            if (!s)
                continue;
            if (s->link().isNull())
                s->setLink(QStringLiteral(""));
            // Columns may have fewer entries than the tallest one, and their unused cells have no
            // text. Leaving those out avoids blank lines in the menu: a column with the texts
            // News, Shop and an empty cell gives News and two... no, it gives two entries, News
            // and Shop.
            if (s->text().isEmpty())
                continue;
            const QString subHref = hrefOf(s->link());
            const QString subTarget = WriterText::escapeAttribute(s->linkOption().isEmpty() ? QStringLiteral("_self") : s->linkOption());
            sub += QLatin1Char('\n') + (!subHref.isEmpty()
                                            ? rfmt(u"<li><a href=\"%@\" target=\"%@\">%@</a></li>\n", {subHref, subTarget, cellText(*s)})
                                            : rfmt(u"<li><a href=\"\">%@</a></li>\n", {cellText(*s)}));
        }
        sub += QStringLiteral("\n</ul>");
        items += QLatin1Char('\n') + rfmt(u"%@\n%@</li>", {item, sub});
    }
    auto out = std::make_shared<CodeWidgetHelper>();
    out->bodyString = rfmt(u"%@\n%@%@%@\n%@", {opening, QStringLiteral("<!--START NAVIGATION MENU-->"), items,
                                                            QStringLiteral("<!--END NAVIGATION MENU-->"),
                                                            QStringLiteral("</ul>\n</div>\n</div>\n</nav>\n")});
    const myTextView empty;
    const myTextView &c = lastItem ? *lastItem : empty;
    const QString bg = backgroundOrTransparent(c.backgroundHexColorString());
    const QString hoverBg = backgroundOrTransparent(c.hoverColorString());
    const QString ht = c.hoverTextColorString(), tc = c.textColorString(), fam = WriterText::ruleValue(c.familyName());
    // Some colours are repeated for different states because Bootstrap has separate rules for
    // them: the toggle of an open menu, and the entries of an open menu inside a collapsed bar.
    // The values follow the order of the placeholders, so a new declaration needs its value at the
    // matching place in the list.
    out->headerString = rfmt(
        u".navbar-header{\npadding-left:15px;\n}.navbar-default .navbar-nav > li > a:hover, .navbar-default .navbar-nav > li > a:focus {\n"
        u"color: #%@;\nbackground-color: %@;\nwidth:100%%;\n}\n.navbar-default .navbar-nav>.open>a, .navbar-default .navbar-nav>.open>a:focus, "
        u".navbar-default .navbar-nav>.open>a:hover{\ncolor: #%@;\nbackground-color: %@;\n}\n.navbar-default {\nborder:0px;\n"
        u"background-color: %@;\nborder-radius:0px;\n}\n.navbar-default .navbar-nav > li > a {\ncolor: #%@;\nfont-size:%dpx;\n"
        u"font-family:\"%@\";\nwidth:100%%;\n}\n.navbar-brand {\ncolor: #%@ !important;\nfont-size:%dpx;\nfont-family:\"%@\";\n}\n"
        u".navbar-default .navbar-toggle .icon-bar {\nbackground-color: #%@;\n}\n.navbar-toggle {\nbackground-color: transparent;\n"
        u"margin-right:30px;\n}\n.navbar-default .navbar-toggle:hover, .navbar-default .navbar-toggle:focus {\nbackground-color: %@;\n}\n"
        u".navbar-toggle:hover .icon-bar {\nbackground-color: #%@;\n}\n.navbar {\nmargin: 0;\npadding: 0;\n}\n%@.dropdown-menu > li > a:hover, "
        u".dropdown-menu > li > a:focus {\ncolor: #%@;\nbackground-color: %@;\nwidth:100%%;\n}\n.dropdown-menu{\nborder:0px;\n"
        u"background-color: %@;\nborder-radius:0px;\n}\n.dropdown-menu {\ncolor: #%@;\nfont-size:%dpx;\nfont-family:\"%@\";\nwidth:100%%;\n}\n"
        u".dropdown-menu > li > a{\ncolor: #%@;\nfont-size:%dpx;\nfont-family:\"%@\";\nwidth:100%%;\ntext-align:%@;\n}\n"
        u".navbar-default .navbar-nav .open .dropdown-menu>li>a{\ncolor: #%@;\n}\n.navbar-default .navbar-nav .open .dropdown-menu>li>a:hover, "
        u".dropdown-menu>li>a:focus{\ncolor: #%@;\nbackground-color: %@;\nwidth:100%%;\n}\n.%@{\n%@\n}\n%@\n",
        {ht, hoverBg, ht, hoverBg, bg, tc, c.fontSize(), fam, tc, c.fontSize(), fam, tc, hoverBg, ht, centringText(T), ht, hoverBg,
         bg, tc, c.fontSize(), fam, tc, c.fontSize(), fam, alignmentOf(c), tc, ht, hoverBg, name, box, shadowText(T)},
        nt);
    out->javaScriptString = QStringLiteral("");
    out->originY = int(T.bounds().y());
    out->objectType = QStringLiteral("dropdownmenu");
    out->fixedNavigationMenuFlag = fixedTop ? 1 : 0;
    return out;
}

// ------------------------------------------- panels, carousel, caption

namespace {

// Each cell from `firstRow` on, row by row, as a snippet whose rules join `css`.
template <class Each>
void eachCellSnippet(SKTTable &T, WriterContext &ctx, int firstRow, QString &css, Each each)
{
    // The rules are added before the callback runs, and missing cells are passed over without a
    // call. The view and the fragment are handed on by reference and are meant for use during that
    // call. When firstRow lies beyond the last row, nothing happens and css stays as it was.
    for (int r = firstRow; r < T.numOfRows(); ++r) {
        for (int c = 0; c < T.numOfColumns(); ++c) {
            const myTextViewPtr cell = T.grabSelectedTableCellHelper(r, c);
            if (!cell)
                continue;
            const CodeWidgetHelperPtr f = generateSnippetCode(*cell, &T, ctx);
            css += QLatin1Char('\n') + f->headerString;
            each(r, *cell, *f);
        }
    }
}

} // namespace

// Makes the first row the clickable heading and the rows below the part that folds out.
// Bootstrap's collapse does the work through data attributes, so the fragment needs no script.
CodeWidgetHelperPtr generateCollapsibleTextPanel(SKTTable &T, WriterContext &ctx)
{
    const QString page = classPageName(ctx);
    const int N = ctx.stackingNumber(&T);
    QString css = rfmt(u".%@_tableGrid%d td{padding:%dpx;}\n.%@_tableGrid%d{%@}",
                                     {page, N, T.padding(), page, N, widgetBox(T, true)});
    QString heading, headingStyle, panel, panelStyle;
    // Assignment, not appending: with several columns the last cell of row 0 becomes the heading,
    // and the last cell of the later rows becomes the panel. Their rules are all collected
    // nevertheless. An empty background leaves a style found earlier in place, while one that is
    // not empty but no colour clears it.
    eachCellSnippet(T, ctx, 0, css, [&](int r, const myTextView &cell, const CodeWidgetHelper &f) {
        const QString bg = cell.backgroundHexColorString();
        const QString style = isColour(bg) ? rfmt(u" style=\"background-color:#%@;\"", {bg}) : QString();
        if (r == 0) {
            heading = f.bodyString;
            if (!bg.isEmpty())
                headingStyle = style;
        } else {
            panel = f.bodyString;
            if (!bg.isEmpty())
                panelStyle = style;
        }
    });
    // The anchor's href and the id of the folding div are built from the same number and page name
    // and must stay equal. The heading stands inside this anchor, hence the change from block to
    // span; the panel text does not and goes in unchanged.
    const QString body = rfmt(
        u"<div class=\"%@_tableGrid%d\">\n<div class=\"panel-group\">\n<div class=\"panel panel-default\">\n<div class=\"panel-heading\"%@>\n"
        u"<h4 class=\"panel-title\">\n<a data-toggle=\"collapse\" href=\"#collapse%d_%@\">%@</a>\n</h4>\n</div>\n<div id=\"collapse%d_%@\" "
        u"class=\"panel-collapse collapse\">\n<div class=\"panel-body\"%@>%@\n</div>\n</div>\n</div>\n</div>\n</div>\n",
        {page, N, headingStyle, N, page, asLinkContent(heading), N, page, panelStyle, panel});
    return tableWidget(T, css, body, QStringLiteral(""));
}

// Shows a picture that unfolds its text when clicked, without any script. A label covers the
// picture and belongs to a checkbox, and the rule for the checked state gives the panel body its
// height.
CodeWidgetHelperPtr generateCollapsibleImagePanel(SKTTable &T, WriterContext &ctx)
{
    const QString page = classPageName(ctx);
    const int N = ctx.stackingNumber(&T);
    const QString cls = rfmt(u"%@_panel%d", {page, N});
    QString css = rfmt(u".%@{%@}", {cls, widgetBox(T, true)});
    // The ~ in these selectors reaches later siblings only. The markup below must therefore keep
    // the order of picture, checkbox and panel body, or a click would no longer open the text.
    css = rfmt(
        u"%@\n.panel-image {\nposition: relative;\n}\n\n.panel-image img.panel-image-preview {\nwidth: 100%%;\nborder-radius: 4px 4px 0px 0px;}\n\n"
        u".panel-image label {\ndisplay: block;\nposition: absolute;\ntop: 0px;\nleft: 0px;\nheight: 100%%;\nwidth: 100%%;}\n\n"
        u".panel-heading ~ .panel-image img.panel-image-preview {\nborder-radius: 0px;}\n\n.panel-body {\noverflow: hidden;}\n\n"
        u".panel-image ~ input[type=checkbox] {\nposition:absolute;\ntop:-30px;\nz-index: -1;}\n\n.panel-image ~ input[type=checkbox] ~ "
        u".panel-body {\nheight: 0px;\npadding: 0px;}\n\n.panel-image ~ input[type=checkbox]:checked ~ .panel-body {\nheight: auto;\n"
        u"padding: 15px;}\n\n.panel-image ~ .panel-footer a {\npadding: 0px 10px;\nfont-size: 1.3em;\ncolor: rgb(100, 100, 100);}\n",
        {css});
    QString first, second;
    // Row 0 is the place of the picture, so the text starts at row 1. Rows 1 and 2 fill the two
    // parts of the body, with the last column winning; rows further down add their rules but no
    // text.
    eachCellSnippet(T, ctx, 1, css, [&](int r, const myTextView &, const CodeWidgetHelper &f) {
        if (r == 1)
            first = f.bodyString;
        else if (r == 2)
            second = f.bodyString;
    });
    // The label's for and the checkbox's id are the same string made of number and page name,
    // which links the two and tells several panels on a page apart.
    const QString body = rfmt(
        u"<div class=\"%@\">\n<div class=\"panel panel-default\">\n<div class=\"panel-image\">\n<img src=\"%@\" class=\"panel-image-preview\" />\n"
        u"<label for=\"toggle-%d-%@\"></label>\n</div>\n<input type=\"checkbox\" id=\"toggle-%d-%@\" class=\"panel-image-toggle\">\n"
        u"<div class=\"panel-body\">\n%@\n%@\n</div>\n<div class=\"panel-footer text-center\">\n</div>\n</div>\n</div>\n",
        {cls, widgetPicturePath(T, ctx), N, page, N, page, first, second});
    return tableWidget(T, css, body, QStringLiteral(""));
}

// Turns each column into one slide, with the quote from row 1 and the author from row 2. Row 0 is
// not read. Bootstrap's carousel runs it, started by the script in the fragment.
CodeWidgetHelperPtr generateTextCarousel(SKTTable &T, WriterContext &ctx)
{
    const QString page = classPageName(ctx);
    const int N = ctx.stackingNumber(&T);
    // The same name with and without its #: the first form serves as selector, as link target and
    // in the script, the second as the id. They must be changed together.
    const QString S = rfmt(u"#quote-carousel%d-%@", {N, page});
    const QString I = rfmt(u"quote-carousel%d-%@", {N, page});
    // Light gives white and another value gives black, here and for the arrows.
    const QString indicatorColour = T.carouselIndicatorColor() == QLatin1String("Light") ? QStringLiteral("fff") : QStringLiteral("000");
    const QString arrowColour = T.carouselArrowColor() == QLatin1String("Light") ? QStringLiteral("fff") : QStringLiteral("000");
    QString css = rfmt(
        u"%@\n{\npadding: 0 10px 30px 10px;\n    margin-top: 30px;\n}\n%@ .carousel-control\n{\nbackground: none;\ncolor: #%@;\n"
        u"  font-size: 2.3em;\ntext-shadow: none;\nmargin-top: 30px;\n}\n%@ .carousel-indicators\n{\nright: 50%%;\ntop: auto;\n"
        u"bottom: 0px;\nmargin-right: -19px;\n}\n%@ .carousel-indicators li\n{\nbackground-color: #AAAAAA;\n}\n%@ .carousel-indicators "
        u".active\n{\nbackground-color: #%@;\n}\n.item blockquote {\n    border-left: none;\nmargin: 0;\n}\n%@ .carousel-inner{\n"
        u"margin-left:50px;\nmargin-right:50px;\nwidth:inherit;\n}\n@media (min-width: 768px) {\n%@\n{\nmargin-bottom: 0;\n"
        u"padding: 0 40px 30px 40px;\n}\n}\n@media (max-width: 768px) {\n%@ .carousel-inner{\nmargin-left:20px;\nmargin-right:20px;\n"
        u"width:inherit;\n}\n%@ .carousel-indicators {\nbottom: -20px !important;\n}\n%@ .carousel-indicators li {\n"
        u"display: inline-block;\nmargin: 0px 5px;\nwidth: 15px;\nheight: 15px;\n}\n%@ .carousel-indicators li.active {\n"
        u"margin: 0px 5px;\nwidth: 20px;\nheight: 20px;\n}\n}\n",
        {S, S, arrowColour, S, S, S, indicatorColour, S, S, S, S, S, S});
    const QString opening = rfmt(u"<div class=\"carousel slide\" data-ride=\"carousel\" id=\"%@\">\n", {I});
    QString indicators;
    if (T.carouselIndicatorFlag() != 0) {
        indicators = QStringLiteral("<ol class=\"carousel-indicators\">\n");
        // Slide numbers count from 0 and follow the columns, so indicator 2 leads to the third
        // slide. The first is marked active, matching the slide that starts out visible.
        for (int c = 0; c < T.numOfColumns(); ++c)
            indicators += c == 0 ? rfmt(u"<li data-target=\"%@\" data-slide-to=\"%d\" class=\"active\"></li>\n", {S, c})
                                 : rfmt(u"<li data-target=\"%@\" data-slide-to=\"%d\"></li>\n", {S, c});
        indicators += QStringLiteral("\n</ol>");
    }
    QString slides;
    for (int c = 0; c < T.numOfColumns(); ++c) {
        // Bootstrap shows the slide marked active, and needs one to begin with; column 0 takes
        // that part.
        const QString slideOpening = rfmt(u"%@\n<blockquote>\n<div class=\"row\">\n<div class=\"col-sm-12\">\n",
                                                        {c == 0 ? QStringLiteral("<div class=\"item active\">")
                                                                : QStringLiteral("<div class=\"item\">")});
        QString quote, author;
        // A missing quote or author leaves its place empty, but the slide is still written.
        // Skipping it would put the indicators, which count columns, out of step with the slides.
        if (const myTextViewPtr q = T.grabSelectedTableCellHelper(1, c)) {
            const CodeWidgetHelperPtr f = generateSnippetCode(*q, &T, ctx);
            css += QLatin1Char('\n') + f->headerString;
            quote = f->bodyString;
        }
        if (const myTextViewPtr a = T.grabSelectedTableCellHelper(2, c)) {
            const CodeWidgetHelperPtr f = generateSnippetCode(*a, &T, ctx);
            css += QLatin1Char('\n') + f->headerString;
            author = f->bodyString;
        }
        slides += QLatin1Char('\n') + rfmt(u"%@\n%@\n%@\n</div>\n</div>\n</blockquote>\n</div>", {slideOpening, quote, author});
    }
    const QString style = T.carouselStyle();
    // The word completes the glyphicon class name, which then ends in -left or -right; a style not
    // listed here falls back to menu.
    const QString glyph = style == QLatin1String("Triangle")       ? QStringLiteral("triangle")
                          : style == QLatin1String("Circle Arrow") ? QStringLiteral("circle-arrow")
                          : style == QLatin1String("Arrow")        ? QStringLiteral("arrow")
                          : style == QLatin1String("Chevron")      ? QStringLiteral("chevron")
                                                                   : QStringLiteral("menu");
    const QString controls = T.carouselArrowFlag() == 0
        ? QString()
        : rfmt(u"<a data-slide=\"prev\" href=\"%@\" class=\"left carousel-control\"><span style=\"font-size:1em;\" "
                             u"class=\"glyphicon glyphicon-%@-left\" aria-hidden=\"true\"></span></a>\n<a data-slide=\"next\" "
                             u"href=\"%@\" class=\"right carousel-control\"><span style=\"font-size:1em;\" class=\"glyphicon "
                             u"glyphicon-%@-right\" aria-hidden=\"true\"></span></a>\n",
                             {S, glyph, S, glyph});
    // Bootstrap takes the interval in milliseconds, so a speed of 5 becomes 5000; the widening to
    // 64 bits comes before the multiplication and keeps large speeds from overflowing. A flag
    // other than 1 writes false, which turns off the automatic change of slides.
    const QString interval = T.carouselAutoPlayFlag() == 1 ? QString::number(qint64(T.carouselSpeed()) * 1000) : QStringLiteral("false");
    return tableWidget(T, css,
                       rfmt(u"%@\n%@\n<div class=\"carousel-inner\">%@</div>%@</div>", {opening, indicators, slides, controls}),
                       rfmt(u"<script>$(document).ready(function() {\n$('%@').carousel({\npause: true,\ninterval: %@,\n"
                            u"});\n});\n</script>\n",
                            {S, interval}));
}

// Lays a caption over a picture and lets it appear while the pointer is on it. The caption starts
// hidden through display:none, and the script's jQuery effects show and hide it.
CodeWidgetHelperPtr generatePhotoHoverCaption(SKTTable &T, WriterContext &ctx)
{
    const QString page = classPageName(ctx);
    const int N = ctx.stackingNumber(&T);
    const QString cls = rfmt(u"%@_panel%d", {page, N});
    QString css = rfmt(u".%@{%@}", {cls, widgetBox(T, true)});
    QString caption, colour;
    double opacity = 0;
    // Colour and opacity are overwritten by each cell from row 1 on, so the last one found sets
    // them, while the caption text comes from row 1 alone. Without such a cell the opacity stays
    // 0.
    eachCellSnippet(T, ctx, 1, css, [&](int r, const myTextView &cell, const CodeWidgetHelper &f) {
        colour = cell.backgroundHexColorString();
        opacity = cell.alphaValue();
        if (r == 1) {
            const QString href = hrefOf(cell.link());
            caption = href.isEmpty() ? f.bodyString : rfmt(u"<a href=\"%@\">%@</a>", {href, f.bodyString});
        }
    });
    // The caption is placed absolutely within the thumbnail, which is why that one is
    // position:relative; its overflow:hidden cuts off the caption while it slides. An unusable
    // colour is replaced by black, on which the white text can be read.
    css = rfmt(u"%@\n.thumbnail {\nposition:relative;\noverflow:hidden;\n}\n.%@_caption%d{\nposition:absolute;\ntop:0;\n"
                             u"right:0;\nbackground-color:#%@;\nwidth:100%%;\nheight:100%%;\npadding:2%%;\nopacity:%f;\ndisplay: none;\n"
                             u"text-align:center;\ncolor:#fff !important;\nz-index:2;\n}\n",
                             {css, page, N, isColour(colour) ? colour : QStringLiteral("000000"), opacity});
    const QString body = rfmt(u"<div class=\"thumbnail %@\">\n<div class=\"%@_caption%d\">\n%@\n</div>\n<img src=\"%@\">\n</div>",
                              {cls, page, N, caption, widgetPicturePath(T, ctx)});
    // The style picks a pair of effects, fadeIn with fadeOut or slideDown with slideUp, and both
    // choices in the script must test the same flag so that the caption leaves the way it came.
    const bool fade = T.hoverPhotoCaptionStyle() == QLatin1String("Fade");
    // Each caption answers the hover of its own picture only.
    const QString script = rfmt(
        u"<script>\n$( document ).ready(function() {\n$('.%@').hover(\nfunction(){\n$(this).find('.%@_caption%d').%@(1250);\n},\n"
        u"function(){\n$(this).find('.%@_caption%d').%@(1250);\n}\n);\n});\n</script>",
        {cls, page, N, fade ? QStringLiteral("fadeIn") : QStringLiteral("slideDown"), page, N,
         fade ? QStringLiteral("fadeOut") : QStringLiteral("slideUp")});
    return tableWidget(T, css, body, script);
}
