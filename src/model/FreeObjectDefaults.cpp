/*
 * Overwrites a graphic's memberships, owning template and box spacing, whatever it held before, so
 * that it stands alone on the page.
 */
#include "model/FreeObjectDefaults.h"

#include "model/SKTGraphic.h"

void giveFreeObjectDefaults(SKTGraphic &g, const QString &templateName)
{
    g.setGroupNumber(SKTNone);
    g.setSectionNumber(SKTNone);
    g.setSectionRowSpot(SKTNone);
    g.setSectionColumnSpot(SKTNone);
    g.setSlideShowNumber(SKTNone);
    // Form pieces are tied by these two tags alone, so leftover values would join the object to a
    // form.
    g.setFormTag(SKTNone);
    g.setFormOptionTag(SKTNone);
    g.setTemplateName(templateName);
    g.setSelectable(true);
    // Keys are plain strings here; a misspelt one still compiles.
    for (const char *k : {"topPaddingType", "bottomPaddingType", "leftPaddingType", "rightPaddingType",
                          "topMarginType", "bottomMarginType", "leftMarginType", "rightMarginType"})
        g.setValue(QLatin1String(k), QStringLiteral("pixel"));
    for (const char *k : {"topPaddingLevelString", "bottomPaddingLevelString", "leftPaddingLevelString",
                          "rightPaddingLevelString", "topMarginLevelString", "bottomMarginLevelString",
                          "leftMarginLevelString", "rightMarginLevelString"})
        g.setValue(QLatin1String(k), QStringLiteral("None"));
}
