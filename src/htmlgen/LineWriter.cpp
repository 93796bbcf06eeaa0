/*
 * Builds one string of CSS rules from a list of lines, walking it from back to front. Each line is
 * also changed on the way: its cleaned template name is stored back before its rule is written.
 */
#include "htmlgen/LineWriter.h"

#include <cmath>

QString writeLineRules(const SKTGraphicList &lines, WriterContext &ctx)
{
    QString rules;
    int number = 0;
    // The list is front-most first, so of three lines index 2 becomes .line0 and index 0 becomes
    // .line2.
    for (qsizetype i = lines.size() - 1; i >= 0; --i, ++number) {
        SKTGraphic &line = *lines.at(i);
        const QPointF b = line.beginPoint();
        const QPointF e = line.endPoint();
        const int z = ctx.zIndexOf(line);

        QString templateName = WriterText::withoutPathExtension(line.templateName());
        if (WriterText::isBlank(templateName))
            templateName = ctx.mainTemplateName;
        // Must come before the append below, which reads the name back from the line.
        line.setTemplateName(templateName);

        const QString position = line.scrollFlag() == 1 ? QStringLiteral("fixed") : QStringLiteral("absolute");
        // trunc cuts end points toward zero: 10.9 gives 10, -10.9 gives -10.
        HtmlFormat::append(rules,
                           u"\n.line%d{position:%@;lineOriginX:%d;lineOriginY:%d;lineEndX:%d;lineEndY:%d;z-index:%d;"
                           u"fixed:%d;lineAlpha:%f;border-style:%@;border-width:%dpx;border-color:#%@;groupNumber:%d;"
                           u"shadowFlag:%d;templateName:%@;manualLayerIndex:%d;drawBeginArrow:%d;drawEndArrow:%d;}\n",
                           {number, position, std::trunc(b.x()), std::trunc(b.y()), std::trunc(e.x()), std::trunc(e.y()), z,
                            line.moveLock(), float(line.opacity()), line.borderStyle(), line.borderWidth(),
                            line.borderHexColorString(), line.groupNumber(), line.shadowFlag(), WriterText::ruleValue(line.templateName()),
                            line.manualLayerIndex(), line.drawBeginArrow(), line.drawEndArrow()},
                           ctx.nullText());
    }
    return rules;
}
