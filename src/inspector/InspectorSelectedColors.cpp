/*
 * Turns the colour strings stored in graphics into colours the inspector can show. The refresh
 * runs over the selection and overwrites the caller's copy of the colours graphic by graphic, so
 * an empty selection returns it unchanged.
 */
#include "inspector/InspectorSelectedColors.h"

#include "edition/DataCentre.h"

namespace InspectorSelectedColors {

QColor colorOfHexString(const QString &hex)
{
    if (hex.isEmpty() || DataCentre::isClearColorString(hex))
        return Qt::transparent;
    return DataCentre::colorWithHexString(hex);
}

SelectedColors refreshSelectedColors(const SKTGraphicList &graphics, SelectedColors current)
{
    for (const SKTGraphicPtr &g : graphics) {
        current.text = colorOfHexString(g->textHexColorString());
        // An empty background is a clear one; it is shown so, not stored so.
        const QString background = g->backgroundHexColorString();
        // The string only decides whether the background is clear; otherwise the colour comes from
        // the graphic's fillColor, not from parsing the string here.
        current.shape = background.isEmpty() || DataCentre::isClearColorString(background) ? QColor(Qt::transparent)
                                                                                             : g->fillColor();
        current.hover = colorOfHexString(g->hoverColorString());
        current.hoverText = colorOfHexString(g->hoverTextColorString());
        current.border = colorOfHexString(g->borderHexColorString());
    }
    return current;
}

} // namespace InspectorSelectedColors
