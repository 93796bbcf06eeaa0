// Small shared pieces of the responsive writers.
#include "htmlgen/ResponsiveTextSupport.h"
#include "htmlgen/ResponsiveWriters.h"

#include "edition/DataCentre.h"
#include "htmlgen/HtmlEscape.h"

#include <cmath>

namespace responsive {

// Makes the page name fit for class names and ids: ASCII letters, digits, underscore and hyphen
// stay, and any other UTF-16 unit becomes an underscore. A result that is empty or starts with a
// digit or hyphen gets a p in front, so "2 News" becomes p2_News.
QString classPageName(const WriterContext &ctx)
{
    QString out;
    out.reserve(ctx.pageName.size());
    for (QChar c : ctx.pageName) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        out += ok ? c : QLatin1Char('_');
    }
    if (out.isEmpty() || !(out.at(0).isLetter() || out.at(0) == QLatin1Char('_')))
        out.prepend(QLatin1Char('p'));
    return out;
}

QString rgbaOf(const QString &hex, double alpha)
{
    const QColor c = DataCentre::colorWithHexString(hex);
    return rfmt(u"background-color:rgba(%d,%d,%d,%f);",
                              {int(c.redF() * 255), int(c.greenF() * 255), int(c.blueF() * 255), alpha});
}

} // namespace responsive

bool isSectionGridType(const QString &gridType)
{
    return gridType == QLatin1String("section") || gridType == QLatin1String("sectionTemplate");
}

// Entries that are no id tokens are dropped here, because showHideScript writes the rest unescaped
// into jQuery selectors.
QStringList showHideIds(const QString &list)
{
    QStringList ids;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (HtmlEscape::isIdToken(id))
            ids.append(id);
    }
    return ids;
}

// Shows are written before hides, so an id named in both lists ends up hidden after the click.
QString showHideScript(const QString &elementId, const QString &show, const QString &hide)
{
    const QStringList shown = showHideIds(show), hidden = showHideIds(hide);
    if (shown.isEmpty() && hidden.isEmpty())
        return QString(QLatin1String(""));
    QString s = QStringLiteral("<script>\n$(document).ready(function(){\n$(\"#") + elementId + QStringLiteral("\").click(function(){\n");
    for (const QString &id : shown)
        s += QStringLiteral("\n$(\"#") + id + QStringLiteral("\").show();\n");
    for (const QString &id : hidden)
        s += QStringLiteral("\n$(\"#") + id + QStringLiteral("\").hide();\n");
    s += QStringLiteral("\n});\n});\n</script>\n");
    return s;
}

// The section under the widget's corner decides the list it joins. Without a section, or without a
// lookup function in ctx, it becomes a top-level block and keeps the rect its writer gave it.
void placeWidgetFragment(const CodeWidgetHelperPtr &fragment, const QRectF &bounds, WriterContext &ctx)
{
    fragment->originY = int(bounds.y());
    // Cut towards zero like originY, so the two agree: y 40.7 gives 40 in both.
    const QPointF corner(std::trunc(bounds.x()), std::trunc(bounds.y()));
    const SKTGraphicPtr section = ctx.sectionUnderPoint ? ctx.sectionUnderPoint(corner) : nullptr;
    if (section) {
        fragment->rect = QRectF(corner.x(), corner.y(), bounds.width(), bounds.height());
        ctx.sourceCodeArray.append(fragment);
    } else {
        ctx.topLevelFragments.append(fragment);
    }
}
