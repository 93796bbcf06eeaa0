/*
 * Writes the page's HTML snippets, each as a ".snippetN" rule with a matching div. A responsive
 * page is handed to writeResponsiveSnippets, whose two texts are passed on; otherwise the snippet
 * list is walked here from its end and numbered from 0. A plain snippet gets position, size and
 * its settings, while a formatted one also gets text, border, background and shadow styling. The
 * model is updated on the way: the template name is filled in, and a clear border colour becomes
 * black so that the rule holds a valid colour.
 */
#include "htmlgen/SnippetWriter.h"

#include "htmlgen/ResponsiveWriters.h"
#include "htmlgen/TextBoxWriter.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"

#include <algorithm>

SnippetPassTexts writeSnippets(WriterContext &ctx)
{
    SnippetPassTexts out;
    // The text box count is passed on so that cell records are numbered after the boxes and no two
    // share a ".textN" rule.
    if (ctx.responsive) {
        // Cell records and snippets through the website-mode writer.
        const ResponsiveSnippetTexts t = writeResponsiveSnippets(ctx, int(ctx.textViewArray.size()));
        out.snippetRules = t.rules;
        out.snippetBody = t.body;
        return out;
    }
    const NullText nt = ctx.nullText();
    int n = 0;
    // The last list entry becomes number 0: of three snippets, index 2 is written as ".snippet0".
    // An empty list starts at -1 and writes nothing.
    for (qsizetype i = ctx.htmlSnippetArray.size() - 1; i >= 0; --i) {
        const TextItem item = ctx.htmlSnippetArray.at(i);
        // Skipping happens before n is raised, so the written numbers have no gaps.
        if (!item.graphic)
            continue; // cell records reach this list only in the responsive design form
        SKTText &g = *item.graphic;

        // A null text is treated as empty, so the snippet still gets its rule and an empty div.
        QString html = g.textString().isNull() ? QString(QLatin1String("")) : g.textString();
        // Line ends are unified before the count below, so nlines describes the text exactly as
        // the body holds it.
        html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QString templateName = WriterText::withoutPathExtension(g.templateName());
        if (templateName.isEmpty())
            templateName = ctx.mainTemplateName;
        g.setTemplateName(templateName);
        // "fixed" keeps the snippet in place in the window while the page scrolls; "absolute" lets
        // it move with the page.
        const QString position = g.scrollFlag() == 1 ? QStringLiteral("fixed") : QStringLiteral("absolute");
        const int nlines = WriterText::calculateNumOfLines(html);
        const QRectF b = g.bounds();
        const int x = int(b.x()), y = int(b.y()), w = int(b.width()), h = int(b.height());
        const int z = ctx.zIndexOf(g);

        QString &r = out.snippetRules;
        // A plain snippet's rule sets no font, colour or padding, which leaves the look to the
        // snippet's own markup.
        if (!g.snippetFormatFlag()) {
            // Plain snippet.
            HtmlFormat::append(r,
                               u".snippet%d{position:%@;left:%dpx;top:%dpx;z-index:%d;width:%dpx;height:%dpx;nlines:%d;"
                               u"fixed:%d;groupNumber:%d;templateName:%@;manualLayerIndex:%d;snippetFormattingFlag:%d;"
                               u"sectionNumber:%d;sectionRowSpot:%d;sectionColumnSpot:%d;}\n\n",
                               {n, position, x, y, z, w, h, nlines, g.moveLock(), g.groupNumber(),
                                WriterText::ruleValue(g.templateName()), g.manualLayerIndex(), g.snippetFormatFlag(),
                                g.sectionNumber(), g.sectionRowSpot(), g.sectionColumnSpot()},
                               nt);
        } else {
            // Formatted snippet.
            if (WriterText::isClear(g.borderHexColorString()))
                g.setBorderHexColorString(QStringLiteral("000000"));
            // An empty snippet ignores the model's font size and alignment and takes 10px, left
            // and no padding.
            const bool hasText = !html.isEmpty();
            const int fontSize = hasText ? g.fontSize() : 10;
            // Padding is 11 percent of the height, cut to whole pixels and capped at 10: a height
            // of 50 gives 5, and from 91 upwards it is 10.
            const int padding = hasText ? int(std::min(10.0, 0.11 * b.height())) : 0;
            const QString family = g.fontFamily();
            const QString colour = g.textHexColorString();
            const QString alignment = hasText ? SKTTextLayout::alignmentWord(g.fontAlignment()) : QStringLiteral("left");
            // A clear background writes no declaration, so whatever lies behind shows through. The
            // colour value itself is still recorded as shapeBackgroundColor further down.
            const QString background = WriterText::isClear(g.backgroundHexColorString())
                                           ? QString(QLatin1String(""))
                                           : HtmlFormat::format(u"background-color:#%@;", {g.backgroundHexColorString()}, nt);
            const float opacity = float(g.opacity());
            // Full opacity needs no declaration. A value of 0.5 writes opacity 0.5 and the
            // filter's percent form 50; textAlpha records the value in either case.
            const QString opacityDecl = g.opacity() >= 1.0
                                            ? QString(QLatin1String(""))
                                            : HtmlFormat::format(u"opacity:%f;filter:alpha(opacity=%f);",
                                                                 {opacity, double(opacity) * 100.0}, nt);
            // One flag drives both the visible box-shadow and the recorded shadow values, so the
            // two agree.
            const bool shadow = g.shadowFlag() == 1;
            // Published boxes keep the model's size with padding and border inside.
            const QString boxPosition = ctx.publish ? position + QLatin1String(";box-sizing:border-box") : position;
            const QString shadowDecl = shadow ? QStringLiteral("box-shadow: 0px 1px 1.000000px #000000;") : QString(QLatin1String(""));
            // The rule is built by three appends and stays open until the last one writes the
            // closing brace. Nothing else may be added to r between them.
            HtmlFormat::append(r,
                               u".snippet%d{position:%@;%@left:%dpx;top:%dpx;z-index:%d;font-size:%dpx;color:#%@;width:%dpx;"
                               u"height:%dpx;font-family:\"%@\";padding:%dpx;border-style:%@;border-width:%dpx;border-color:#%@;"
                               u"text-align:%@;border-radius:%dpx;-moz-border-radius:%dpx;fixed:%d;%@%@shadowOpacity:%f;"
                               u"shadowRadius:%f;shadowOffSetY:%d;textAlpha:%f;indentFlag:%d;text-indent:%dpx;shapeFlag:%d;"
                               u"groupNumber:%d;line-height:normal;",
                               {n, boxPosition, background, x, y, z, fontSize, colour, w, h, WriterText::ruleValue(family),
                                padding, g.borderStyle(), g.borderWidth(), g.borderHexColorString(), alignment,
                                int(g.cornerRadius()), int(g.cornerRadius()), g.moveLock(), opacityDecl, shadowDecl,
                                shadow ? 1.0 : 0.0, shadow ? 1.0 : 0.0, shadow ? 1 : 0, opacity, 0, 0, g.shapeFlag(),
                                g.groupNumber()},
                               nt);
            // The three table fields are SKTNone because a snippet written here stands on its own,
            // not in a table cell.
            HtmlFormat::append(r,
                               u"tableNumber:%d;tableRowSpot:%d;tableColumnSpot:%d;templateName:%@;manualLayerIndex:%d;"
                               u"linkType:%@;shapeBackgroundColor:%@;nlines:%d;snippetFormattingFlag:%d;sectionNumber:%d;"
                               u"sectionRowSpot:%d;sectionColumnSpot:%d;",
                               {SKTNone, SKTNone, SKTNone, WriterText::ruleValue(g.templateName()), g.manualLayerIndex(),
                                WriterText::ruleValue(g.linkType()), g.backgroundHexColorString(), nlines,
                                g.snippetFormatFlag(), g.sectionNumber(), g.sectionRowSpot(), g.sectionColumnSpot()},
                               nt);
            // These entries only record the model's padding and margins, with amount and unit
            // apart; the padding that takes effect is the one computed above. The brace at the end
            // closes the rule.
            HtmlFormat::append(r,
                               u"topPaddingStr:%d;bottomPaddingStr:%d;leftPaddingStr:%d;rightPaddingStr:%d;topMarginStr:%d;"
                               u"bottomMarginStr:%d;leftMarginStr:%d;rightMarginStr:%d;topPaddingTypeStr:%@;"
                               u"bottomPaddingTypeStr:%@;leftPaddingTypeStr:%@;rightPaddingTypeStr:%@;topMarginTypeStr:%@;"
                               u"bottomMarginTypeStr:%@;leftMarginTypeStr:%@;rightMarginTypeStr:%@;containsLinkFlag:%d;}",
                               {g.topPadding(), g.bottomPadding(), g.leftPadding(), g.rightPadding(), g.topMargin(),
                                g.bottomMargin(), g.leftMargin(), g.rightMargin(), g.topPaddingType(),
                                g.bottomPaddingType(), g.leftPaddingType(), g.rightPaddingType(), g.topMarginType(),
                                g.bottomMarginType(), g.leftMarginType(), g.rightMarginType(), 0},
                               nt);
            // Added after the closing brace, as hover and link styles need selectors of their own.
            // They use the same number n and the snippet's text colour.
            r += textHoverAndLinkRules(QStringLiteral("snippet"), n, g.hoverColorString(), g.hoverTextColorString(),
                                       colour, g.formType(), SKTNone, SKTNone, 0, nt);
            r += QLatin1String("\n\n");
            // Reported only in this branch, since a plain snippet's rule names no font.
            ctx.fontUsed(family);
        }

        // The text goes in unescaped because a snippet is markup; escaping would show its tags as
        // text. The line breaks around it are not part of nlines.
        HtmlFormat::append(out.snippetBody, u"<div class=snippet%d>\n%@\n</div>\n", {n, html}, nt);
        // Raised only once rule and body are both written, which keeps them paired.
        ++n;
    }
    return out;
}
