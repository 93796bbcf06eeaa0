// The section arrangement: a section becomes a row of Bootstrap columns
// (or, in e-mail editions, a table row of cells) and every fragment goes
// into the first column it meets, its absolute CSS turned into flowing CSS
// with the vertical gaps as margins.
#include "htmlgen/ResponsiveTextSupport.h"
#include "htmlgen/ResponsiveWriters.h"

#include "htmlgen/HtmlEscape.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace responsive;

namespace {

// Each suffix starts with a space because sectionColumnOpening appends all four straight after the
// span classes. The type is compared exactly and the sign of the shift is dropped, so size "md",
// type "Pull" and shift -3 give " col-md-pull-3". Another type gives a null string and adds no
// class.
QString shiftSuffix(const char *size, const QString &type, int shift)
{
    if (type == QLatin1String("Push"))
        return QStringLiteral(" col-%1-push-%2").arg(QLatin1String(size)).arg(std::abs(shift));
    if (type == QLatin1String("Pull"))
        return QStringLiteral(" col-%1-pull-%2").arg(QLatin1String(size)).arg(std::abs(shift));
    return QString();
}

// The section's box: paddings, then margins, units written as CSS units.
QString sectionBox(const SKTTable &s)
{
    // Each value is paired with its own unit, so the order of the arguments must follow the order
    // of the properties in the format.
    QString box = rfmt(
        u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;margin-left:%d%@;margin-right:%d%@;"
        u"margin-top:%d%@;margin-bottom:%d%@;-webkit-border-horizontal-spacing:0;-webkit-border-vertical-spacing:0;",
        {s.topPadding(), unitOrPercent(s.topPaddingType()), s.bottomPadding(), unitOrPercent(s.bottomPaddingType()),
         s.leftPadding(), unitOrPercent(s.leftPaddingType()), s.rightPadding(), unitOrPercent(s.rightPaddingType()),
         s.leftMargin(), unitOrPercent(s.leftMarginType()), s.rightMargin(), unitOrPercent(s.rightMarginType()),
         s.topMargin(), unitOrPercent(s.topMarginType()), s.bottomMargin(), unitOrPercent(s.bottomMarginType())},
        NullText::Empty);
    // Runs on the whole finished string, so it converts the unit of all eight values in one go.
    box.replace(QLatin1String("pixel"), QLatin1String("px"));
    // The colon in the pattern limits this to values that are exactly zero: ":0%;" becomes ":0;",
    // while ":10%;" stays as it is.
    box.replace(QLatin1String(":0%;"), QLatin1String(":0;"));
    return box;
}

// The fragments meeting one column, in sourceCodeArray order, with what the
// margin queries need, found once per column.
struct ColumnScan
{
    QList<int> meeting;           // indexes into sourceCodeArray
    // Stays at INT_MAX when the column meets nothing but fixed menus. The test against topY in
    // placeFragmentInColumn then holds for each of them.
    int topY = INT_MAX;           // highest origin of a non-fixed-menu fragment
    int bottomY = INT_MIN;        // lowest origin of any fragment
};

// Fragments already placed in an earlier column are listed too, so they still count towards topY
// and bottomY; the addedToGrid flag is what prevents a second placement. Rectangles that merely
// touch at an edge do not intersect.
ColumnScan scanColumn(const CodeWidgetHelperList &fragments, const QRectF &column)
{
    ColumnScan scan;
    for (qsizetype i = 0; i < fragments.size(); ++i) {
        const CodeWidgetHelper &f = *fragments.at(i);
        if (!f.rect.intersects(column))
            continue;
        // The list keeps the order of the array, which the caller has sorted from top to bottom.
        // The search for the next fragment below relies on that.
        scan.meeting.append(int(i));
        const int y = int(f.rect.y());
        if (!f.fixedNavigationMenuFlag)
            scan.topY = std::min(scan.topY, y);
        scan.bottomY = std::max(scan.bottomY, y);
    }
    return scan;
}

// A column's own rule: the first column of a video section holds the video
// and fills the screen's height.
QString sectionColumnRule(const myTextView &C, const QString &colName, bool videoColumn)
{
    // Tested before the colour, so a video column gets no background-color rule even when it has a
    // colour of its own.
    if (videoColumn)
        return rfmt(u".%@{\nwidth:100%%;\nheight:100vh;\npadding-right:0px;\npadding-left:0px;\noverflow:hidden;\n}\n",
                    {colName});
    if (isColour(C.backgroundHexColorString()))
        return rfmt(u".%@{\nbackground-color:#%@;\nheight:100%%;\npadding-right:0px;\npadding-left:0px;\n}\n",
                    {colName, C.backgroundHexColorString()});
    return rfmt(u".%@{\nheight:100%%;\npadding-right:0px;\npadding-left:0px;\n}\n", {colName});
}

// A column's opening: a table cell of its share of the width in e-mail, a
// Bootstrap column of its grid spans on a page.
QString sectionColumnOpening(const myTextView &C, const QString &sec, const QString &colName, bool email,
                             const TransformViewPtr &background)
{
    if (email) {
        // The twelfths become a whole percentage by cutting off the fraction: 4 of 12 columns give
        // 33.33 and are written as 33%.
        const int width = int(float(C.mediumGridColumns()) / 12.0f * 100.0f);
        // A cell colour would cover the section's background picture, so it is left out when there
        // is a picture to show.
        const QString colour = (isColour(C.backgroundHexColorString()) && !(background && !background->image().isNull()))
            ? rfmt(u"background-color:#%@;", {C.backgroundHexColorString()})
            : QString();
        // The cell's style begins with vertical-align:top. This value comes later in the same
        // style and so overrides it; other settings add nothing and leave the cell at the top.
        const QString valign = C.verticalAlignment() == 1 ? QStringLiteral("vertical-align:middle;")
            : C.verticalAlignment() == 2                  ? QStringLiteral("vertical-align:bottom;")
                                                          : QString();
        return rfmt(u"<td style=\"vertical-align:top;width:%d%%;%@%@\" class=\"columnContainer\">\n",
                    {width, colour, valign});
    }
    // Bootstrap's grid has spans from 1 to 12, so a stored 0 becomes 1 and a 14 becomes 12.
    auto span = [](int v) { return std::clamp(v, 1, 12); };
    return rfmt(u"<div class=\"%@_column %@ col-xs-%d col-sm-%d col-md-%d col-lg-%d%@%@%@%@\">\n",
                {sec, colName, span(C.xsGridColumns()), span(C.smallGridColumns()), span(C.mediumGridColumns()),
                 span(C.largeGridColumns()), shiftSuffix("xs", C.xsGridColumns_shiftType(), C.xsGridColumns_shift()),
                 shiftSuffix("sm", C.smallGridColumns_shiftType(), C.smallGridColumns_shift()),
                 shiftSuffix("md", C.mediumGridColumns_shiftType(), C.mediumGridColumns_shift()),
                 shiftSuffix("lg", C.largeGridColumns_shiftType(), C.largeGridColumns_shift())});
}

// Places the fragment `k` of the column's scan in the column `R`: its
// absolute place goes, it takes the column's width, and the gaps above and
// below it become margins. Fragments of a fixed size keep their size.
void placeFragmentInColumn(CodeWidgetHelper &F, const ColumnScan &scan, qsizetype k,
                           const CodeWidgetHelperList &fragments, const QRectF &R, bool email, int numOfColumns)
{
    // Set before the early return below, so that fragments of a fixed size also count as placed
    // and are not written again by a later column or section.
    F.addedToGrid = true;
    const int x = int(F.rect.x()), y = int(F.rect.y()), w = int(F.rect.width()), h = int(F.rect.height());
    // The CSS is edited by matching its exact text. Coordinates are cut to whole numbers first, so
    // an x of 12.7 looks for "left:12px;"; a declaration written in another form is left
    // unchanged.
    F.headerString.replace(rfmt(u"left:%dpx;", {x}), QString());
    F.headerString.replace(rfmt(u"top:%dpx;", {y}), QString());
    const bool tableKind = F.partOfTableFlag;
    // A fragment that is part of a table does not count as fixed in size, even when one of the
    // other two flags is set.
    const bool fixedSize = !tableKind && (F.noMarginAddOnFlag || F.responsiveResizeFlag != 0);
    if (fixedSize)
        return;
    // The sizes and margins of a table fragment are in its table header, and there the zero
    // margins are spelled with "px". The tokens must match that spelling or no margin is written.
    QString &text = tableKind ? F.tableHeaderString : F.headerString;
    const QString topToken = tableKind ? QStringLiteral("margin-top:0px;") : QStringLiteral("margin-top:0;");
    const QString bottomToken = tableKind ? QStringLiteral("margin-bottom:0px;") : QStringLiteral("margin-bottom:0;");
    text.replace(rfmt(u"width:%dpx;", {w}), QStringLiteral("width:100%;"));
    text.replace(rfmt(u"height:%dpx;", {h}), QStringLiteral("height:100%;"));
    text.remove(QStringLiteral("position:absolute;"));
    // The next unplaced fragment below F in this column.
    QRectF next;
    // The fragments come sorted by their top edge, so the first unplaced one that starts lower is
    // the nearest below. Those starting level with F are passed over, since there is no vertical
    // gap between them.
    for (qsizetype m = k + 1; m < scan.meeting.size(); ++m) {
        const CodeWidgetHelper &G = *fragments.at(scan.meeting.at(m));
        if (!G.addedToGrid && G.rect.y() > F.rect.y()) {
            next = G.rect;
            break;
        }
    }
    QString margin;
    // In e-mail the section's block is returned without CSS in its header, so a margin has to be
    // put into the body text as well to have an effect.
    auto replaceToken = [&](const QString &token, const QString &with) {
        text.replace(token, with);
        if (email)
            F.bodyString.replace(token, with);
    };
    // The highest fragment takes the gap to the column's top edge: a column at 100 and a fragment
    // at 130 give margin-top:30px. Lower fragments get their distance from the bottom margin of
    // the one above.
    if (y <= scan.topY) {
        margin = rfmt(u"margin-top:%dpx;", {int(F.rect.y() - R.y())});
        replaceToken(topToken, margin);
    }
    // The lowest fragment takes the remaining space to the column's end. A column from 100 with
    // height 400 ends at 500; a fragment at 300 with height 150 ends at 450, which gives
    // margin-bottom:50px. In sections of several columns this is done for table fragments alone.
    if (y >= scan.bottomY && (tableKind || numOfColumns == 1)) {
        // The text is added to the top margin, if there is one, so a lone fragment has both
        // margins written in place of its bottom token.
        margin += rfmt(u"margin-bottom:%dpx;", {int((R.y() + R.height()) - (F.rect.y() + F.rect.height()))});
        replaceToken(bottomToken, margin);
    }
    // The gap runs from the bottom edge of F to the top of the next fragment. Where the two
    // overlap it is negative: F ending at 200 and the next starting at 180 give
    // margin-bottom:-20px, which keeps the overlap.
    if (!next.isNull()) {
        margin += rfmt(u"margin-bottom:%dpx;", {int(next.y() - (F.rect.y() + F.rect.height()))});
        replaceToken(bottomToken, margin);
    }
    // The caller collects headerString, so the edited table CSS has to be joined to it here, after
    // the margins have been written.
    if (tableKind) {
        if (F.tableHeaderString.isNull())
            F.tableHeaderString = QStringLiteral("");
        F.headerString = rfmt(u"%@\n%@", {F.tableHeaderString, F.headerString});
    }
}

} // namespace

// Compares each column with the one before it and stops at the first difference. A null colour on
// the left is passed over, so null then "FF0000" counts as equal while "FF0000" then null counts
// as different. The comparison is of text, so upper and lower case differ.
bool doColumnsHaveDifferentBackgroundColors(const SKTTable &section)
{
    const myTextViewList &cells = section.cellHelperArray();
    for (qsizetype i = 1; i < cells.size(); ++i) {
        const QString before = cells.at(i - 1)->backgroundHexColorString();
        if (!before.isNull() && cells.at(i)->backgroundHexColorString() != before)
            return true;
    }
    return false;
}

// Works on the shared fragments of the context: it sorts them, rewrites the CSS of those it places
// and marks them as placed. A later call for another section skips the marked ones, so the order
// in which sections are arranged decides who gets a fragment that meets both.
CodeWidgetHelperPtr arrangeResponsiveElements(SKTTable &S, WriterContext &ctx)
{
    const NullText nt = ctx.nullText();
    const bool email = ctx.responsiveEmail;
    // The sort key is taken afresh from each rectangle, so an outdated originY cannot affect the
    // order.
    for (const CodeWidgetHelperPtr &f : ctx.sourceCodeArray)
        f->originY = int(f->rect.y());
    // The sort is stable, so fragments with the same whole-number top keep their earlier order. It
    // must come before the column scans, which store indexes into this array.
    std::stable_sort(ctx.sourceCodeArray.begin(), ctx.sourceCodeArray.end(),
                     [](const CodeWidgetHelperPtr &a, const CodeWidgetHelperPtr &b) { return a->originY < b->originY; });
    const QString page = classPageName(ctx);
    const QString folder = WriterText::pathPart(ctx.pageName);
    const int N = ctx.stackingNumber(&S);
    // This name links the markup, the CSS rules and the height script. The columns add "_column"
    // for their shared class and their index for their own.
    const QString sec = rfmt(u"%@_section%d", {page, N});

    const TransformViewPtr background = S.tableBackgroundImage();
    const bool video = !S.videoBackground().isEmpty();
    // Both parts go into url() and into attributes, so a name or type that fails the check makes
    // the section behave as one without a background picture.
    const bool hasBackground = background && WriterText::isSafeFileToken(background->imageName())
        && WriterText::isSafeFileToken(background->imageType());
    // A CSS background does not give its box any height, so the section's designed height is kept
    // as a minimum to leave the picture visible.
    const QString minHeight = hasBackground && !video ? rfmt(u"min-height:%fpx;", {S.bounds().height()}) : QString();
    const bool scroll = S.parallaxScrollEffect() == QLatin1String("Scroll");
    const QString attachment = scroll ? QStringLiteral("background-attachment: fixed;\n") : QString();
    QString imagePath, backgroundText;
    if (hasBackground) {
        // The page's CSS picks one of two picture files by the compression setting. The e-mail
        // table and the video poster below use the "o" file in both cases.
        imagePath = ctx.imageCompression < 1
            ? rfmt(u"%@/%@o.%@", {folder, background->imageName(), background->imageType()})
            : rfmt(u"%@/%@@2x.%@", {folder, background->imageName(), background->imageType()});
        if (!video)
            backgroundText = rfmt(u"background: url(%@) no-repeat center top;\n-webkit-background-size: cover;\n"
                                                u"-moz-background-size: cover;\n-o-background-size: cover;\nbackground-size: cover;\n%@",
                                                {imagePath, attachment});
    }
    const QString display = S.initialLaunchStateFlag() == 1 ? QStringLiteral("display:none;") : QString();
    const QString box = sectionBox(S);

    // The script measures all columns of the section once the document is ready and gives each the
    // height of the tallest, so that differing column colours end on the same line.
    QString script = email ? QString()
                           : rfmt(u"<script>\n$( document ).ready(function() {\nvar heights = $(\".%@_column\").map(function() {\n"
                                                u"return $(this).height();\n}).get(),\nmaxHeight = Math.max.apply(null, heights);\n"
                                                u"$(\".%@_column\").height(maxHeight);\n});\n</script>\n",
                                                {sec, sec});
    QString rule;
    const QString colourHex = S.backgroundHexColorString();
    // With differing colours the columns paint themselves, so the section's own colour is not
    // written and the height script is kept.
    if (doColumnsHaveDifferentBackgroundColors(S)) {
        rule = rfmt(u".%@{\n%@\n%@\n%@\n%@\n}\n", {sec, box, backgroundText, minHeight, display});
    } else {
        // This has to happen before the columns are walked, because the fragments' own scripts are
        // appended to the same string and would be lost too.
        script.clear();
        const QString colour = isColour(colourHex) ? rfmt(u"background-color:#%@;", {colourHex}) : QString();
        rule = rfmt(u".%@{\n%@\n%@\n%@\n%@\n%@\n%@\n}\n",
                                  {sec, box, colour, backgroundText, QStringLiteral(""), minHeight, display});
    }
    // The override has the same selector as the section's rule, so it must follow it in the CSS to
    // win on devices up to 1024 pixels wide.
    const QString override = scroll ? rfmt(u"@media only screen and (max-device-width: 1024px){\n.%@{\n"
                                                         u"background-attachment: scroll;\n}}\n",
                                                         {sec})
                                    : QString();
    QString sectionCss = rfmt(u"%@\n%@\n", {rule, override});
    // The id in this selector must be spelled like the one on the video element below. The
    // negative z-index puts the video behind the section's content.
    if (video)
        sectionCss = rfmt(u"%@\n#%@_background%d {\nposition: absolute;\nz-index:-100;\nwidth: 100%%;\n"
                                        u"height: 100%%;\nobject-fit: cover;\n}",
                                        {sectionCss, page, N});
    const QString sectionId = S.sectionIDString();
    // An identifier that fails the token check is left out altogether, and the row then has no id
    // attribute.
    const QString idText = HtmlEscape::isIdToken(sectionId) ? QStringLiteral(" id=\"") + sectionId + QLatin1Char('"') : QString();
    // Opens two div elements, which are closed where the page's bodyString is put together at the
    // end.
    QString rowOpening = rfmt(u"<div class=\"container-fluid\">\n<div class=\"row %@\"%@>", {sec, idText});
    if (email) {
        if (hasBackground) {
            // White is stored in the section itself, so the change outlasts this call. colourHex
            // was read earlier and keeps the old value, which is why the colour is read again
            // below.
            if (!isColour(colourHex))
                S.setBackgroundHexColorString(QStringLiteral("FFFFFF"));
            const QString bg = isColour(S.backgroundHexColorString()) ? S.backgroundHexColorString() : QStringLiteral("FFFFFF");
            rowOpening = rfmt(u"<table width=\"100%%\" style='%@' background='%@/%@o.%@' bgcolor=#%@><tr>",
                                            {box, folder, background->imageName(), background->imageType(), bg});
        } else if (isColour(colourHex)) {
            rowOpening = rfmt(u"<table width=\"100%%\" bgcolor=#%@ style='%@'><tr>", {colourHex, box});
        } else {
            rowOpening = rfmt(u"<table width=\"100%%\" style='%@'><tr>", {box});
        }
    }
    const QString videoFile = WriterText::escapeAttribute(S.videoBackground());
    const QString poster = hasBackground
        ? rfmt(u" poster=\"%@/%@o.%@\"", {folder, background->imageName(), background->imageType()})
        : QString();
    // The video is muted because browsers commonly block autoplay with sound. The file name is
    // encoded as a path component, so a space in it does not break the address.
    const QString videoElement = video ? rfmt(u"<video%@ id=\"%@_background%d\" playsinline autoplay muted loop>\n"
                                                            u"<source src=\"%@/%@\" type=\"video/mp4\">\n</video>",
                                                            {poster, page, N, folder,
                                                             HtmlEscape::escapeUrlPathComponent(S.videoBackground())})
                                       : QString();
    Q_UNUSED(videoFile);

    QString allCss = sectionCss, columns, formResponse, formMessage;
    const myTextViewList &cells = S.cellHelperArray();
    CodeWidgetHelperList &fragments = ctx.sourceCodeArray;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const myTextView &C = *cells.at(i);
        // The index counts from zero, so the first column of a section ends in "_0".
        const QString colName = rfmt(u"%@_%d", {sec, int(i)});
        const QString columnRule = sectionColumnRule(C, colName, i == 0 && video);
        QString opening = sectionColumnOpening(C, sec, colName, email, background);
        if (!email) {
            // The video element is placed directly after the column's opening tag and so comes
            // before the fragments. E-mail gets neither the video nor the template marks.
            if (i == 0 && video)
                opening = rfmt(u"%@\n%@", {opening, videoElement});
            if (i == 0 && S.gridType() == QLatin1String("sectionTemplate"))
                opening = rfmt(u"%@\n%@\n", {QStringLiteral("<!--SECTION TABLE START-->"), opening});
        }
        const QRectF R(C.originX(), C.originY(), C.width(), C.height());
        QString columnBody = opening, columnCss;
        const ColumnScan scan = scanColumn(fragments, R);
        for (qsizetype k = 0; k < scan.meeting.size(); ++k) {
            CodeWidgetHelper &F = *fragments.at(scan.meeting.at(k));
            // A fragment that reaches over two columns shows up in both scans; the column on the
            // lower index has already taken it.
            if (F.addedToGrid)
                continue;
            placeFragmentInColumn(F, scan, k, fragments, R, email, S.numOfColumns());
            columnBody += QLatin1Char('\n') + F.bodyString;
            columnCss += QLatin1Char('\n') + F.headerString;
            // Fragments may carry the same form text, so a body already contained in the collected
            // text is not added again. Scripts get no such test and are appended for each
            // fragment.
            if (!F.formResponseBody.isEmpty() && !formResponse.contains(F.formResponseBody))
                formResponse += F.formResponseBody;
            if (!F.formMessageBody.isEmpty() && !formMessage.contains(F.formMessageBody))
                formMessage += F.formMessageBody;
            if (!F.javaScriptString.isEmpty())
                script += QLatin1Char('\n') + F.javaScriptString;
        }
        // Closes what sectionColumnOpening opened, a cell or a div. The END mark belongs to the
        // START mark written before the first column, so both tests must stay the same.
        if (email)
            columns = rfmt(u"%@\n%@\n</td>", {columns, columnBody});
        else if (i == 0 && S.gridType() == QLatin1String("sectionTemplate"))
            columns = rfmt(u"%@\n%@\n</div>\n%@\n", {columns, columnBody, QStringLiteral("<!--SECTION TABLE END-->")});
        else
            columns = rfmt(u"%@\n%@\n</div>", {columns, columnBody});
        // The fragments' rules come before the column's own rule, and the section's rules stand
        // ahead of both.
        allCss = rfmt(u"%@\n%@\n%@\n", {allCss, columnCss, columnRule});
    }
    auto out = std::make_shared<CodeWidgetHelper>();
    if (email) {
        out->headerString = QStringLiteral("");
        out->bodyString = rfmt(u"%@\n%@\n%@\n", {rowOpening, columns, QStringLiteral("</tr></table>\n")});
        // The fragments' own CSS still reaches the page, for mail readers that read style blocks.
        Q_UNUSED(allCss);
    } else {
        // The padding is set on the class shared by all columns of the section, not on each
        // column's own name.
        const QString padding = rfmt(u".%@_column\n{\npadding:%dpx;\n}", {sec, S.sectionColumnPadding()});
        out->headerString = rfmt(u"%@\n%@\n", {allCss, padding});
        out->bodyString = rfmt(u"%@\n%@\n%@\n</div>", {rowOpening, columns, QStringLiteral("</div>\n")});
    }
    out->javaScriptString = script;
    // The block takes the section's top as its origin, in the same way that looseFragmentBlock
    // takes its fragment's top, so the two kinds can be ordered together.
    out->originY = int(S.bounds().y());
    out->formMessageBody = formMessage;
    out->formResponseBody = formResponse;
    Q_UNUSED(nt);
    return out;
}

// Wraps one fragment in a full-width row of its own. Unlike placement in a column, this keeps the
// width, height and margins as they are. Marking the fragment as placed keeps a later section from
// taking it as well.
CodeWidgetHelperPtr looseFragmentBlock(const CodeWidgetHelperPtr &fragment, WriterContext &ctx)
{
    CodeWidgetHelper &F = *fragment;
    F.addedToGrid = true;
    const int x = int(F.rect.x()), y = int(F.rect.y());
    // Both strings are cleared of their absolute place because a table fragment has them joined
    // below.
    for (QString *text : {&F.headerString, &F.tableHeaderString}) {
        text->replace(rfmt(u"left:%dpx;", {x}), QString());
        text->replace(rfmt(u"top:%dpx;", {y}), QString());
        text->remove(QStringLiteral("position:absolute;"));
    }
    auto out = std::make_shared<CodeWidgetHelper>();
    out->originY = int(F.rect.y());
    out->headerString = F.partOfTableFlag ? rfmt(u"%@\n%@", {F.tableHeaderString, F.headerString}) : F.headerString;
    out->javaScriptString = F.javaScriptString;
    out->formResponseBody = F.formResponseBody;
    out->formMessageBody = F.formMessageBody;
    out->bodyString = ctx.responsiveEmail
        ? rfmt(u"<table width=\"100%%\"><tr><td class=\"columnContainer\">\n%@\n</td></tr></table>\n", {F.bodyString})
        : rfmt(u"<div class=\"container-fluid\">\n<div class=\"row\">\n<div class=\"col-xs-12\">\n%@\n</div>\n</div>\n</div>",
                             {F.bodyString});
    return out;
}

// Lays a grid of squares, `spacing` on a side, over the column and turns it into an HTML table.
// The first pass gives fragments their squares and spans, the second writes the cells. A bad
// index, a spacing below 1 or an empty column gives an empty string.
QString generateTableForSectionColumn(const SKTTable &section, int column, int spacing, const CodeWidgetHelperList &fragments)
{
    const myTextViewList &cells = section.cellHelperArray();
    if (spacing < 1 || column < 0 || column >= cells.size())
        return {};
    const myTextView &C = *cells.at(column);
    if (C.width() <= 0 || C.height() <= 0)
        return {};
    const int u = spacing;
    // Only whole squares count: a column 125 wide with a spacing of 10 has 12 columns, and the
    // last 5 are not covered.
    const int rows = C.height() / u, cols = C.width() / u;
    struct Square
    {
        bool content = false, skip = false;
        int rowspan = 1, colspan = 1;
        const CodeWidgetHelper *fragment = nullptr;
    };
    QList<Square> grid(qsizetype(rows) * cols);
    // Holds the fragments that already have a cell, so that one reaching over many squares is
    // written once, at the first free square it meets.
    QSet<const CodeWidgetHelper *> taken;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            Square &sq = grid[qsizetype(r) * cols + c];
            if (sq.skip)
                continue;
            const QRectF rect(C.originX() + u * c, C.originY() + u * r, u, u);
            for (const CodeWidgetHelperPtr &f : fragments) {
                if (taken.contains(f.get()) || !f->rect.intersects(rect))
                    continue;
                taken.insert(f.get());
                sq.content = true;
                sq.fragment = f.get();
                // Spans are rounded to the nearest whole square and are at least 1: with a spacing
                // of 10, a height of 26 gives 3 rows and a height of 4 gives 1.
                sq.rowspan = std::max(1, int(std::lround(f->rect.height() / u)));
                sq.colspan = std::max(1, int(std::lround(f->rect.width() / u)));
                // Marks the other squares under the span so that no cells are written for them.
                // The limits keep the marking inside the grid when a fragment reaches past the
                // column's edge.
                for (int rr = r; rr < std::min(rows, r + sq.rowspan); ++rr)
                    for (int cc = c; cc < std::min(cols, c + sq.colspan); ++cc)
                        if (rr != r || cc != c)
                            grid[qsizetype(rr) * cols + cc].skip = true;
                break;
            }
        }
    }
    // This text does not pass through rfmt, so its percent signs stand single, while the cell
    // formats below double them.
    QString table = QStringLiteral("<table width=100% height=100%>");
    for (int r = 0; r < rows; ++r) {
        QString row = QStringLiteral("<tr>");
        for (int c = 0; c < cols; ++c) {
            const Square &sq = grid.at(qsizetype(r) * cols + c);
            if (sq.skip)
                continue;
            // A filled cell has its size as a share of the column: 3 squares of 10 in a width of
            // 120 give 25%. An empty cell has the spacing itself as its height, and its width
            // share is cut to a whole number, here 8%.
            if (sq.content)
                row += rfmt(u"<td height=%d%% width=%d%% rowspan=%d colspan=%d valign=top>\n%@\n</td>\n",
                                          {int(std::lround(sq.rowspan * u * 100.0 / C.height())),
                                           int(std::lround(sq.colspan * u * 100.0 / C.width())), sq.rowspan, sq.colspan,
                                           sq.fragment->bodyString});
            else
                row += rfmt(u"<td height=%d width=%d%% colspan=1 rowspan=1></td>\n",
                                          {u, int(u * 100.0 / C.width())});
        }
        row += QStringLiteral("\n</tr>");
        // A row whose squares are all covered by spans from above has no cells of its own and is
        // left out of the table.
        if (row != QLatin1String("<tr>\n</tr>"))
            table += row;
    }
    return table + QStringLiteral("\n</table>");
}
