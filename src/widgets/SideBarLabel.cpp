/*
 * Builds the rich text of side-bar entries from one HTML template, and the font of the header
 * line. The two text functions differ in the grey they pass and in the palette's trailing space.
 */
#include "widgets/SideBarLabel.h"
#include "platform/FontActivation.h"

namespace {

// Both texts are escaped, so "A<B" shows as typed. One arg call fills all the places, so a "%2"
// inside a title stays text.
QString styled(const QString &bold, const QString &rest, const char *restColor)
{
    // pre-wrap keeps the stored double spaces, a leading space and "\n".
    return QStringLiteral("<div style=\"white-space:pre-wrap\">"
                          "<span style=\"font-family:'Helvetica Neue'; font-weight:bold; font-size:12px; "
                          "color:#000000\">%1</span> "
                          "<span style=\"font-family:'Helvetica Neue'; font-size:10px; color:%2\">%3</span></div>")
        .arg(bold.toHtmlEscaped(), QLatin1String(restColor), rest.toHtmlEscaped());
}

} // namespace

QString SideBarLabel::paletteText(const QString &title, const QString &description)
{
    return styled(title, description + QLatin1Char(' '), "#555555");
}

QString SideBarLabel::layerText(const QString &kindWord, const QString &details)
{
    return styled(kindWord, details, "#999999");
}

QFont SideBarLabel::headerFont()
{
    QFont font = FontActivation::font(QStringLiteral("Heiti TC"));
    font.setPixelSize(15);
    return font;
}
