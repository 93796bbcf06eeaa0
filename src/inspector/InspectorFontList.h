#pragma once
// The fonts the inspector's font menu offers: the web fonts generated pages
// load (plus "Arial" and "Helvetica"), then the families installed on the
// machine, as the edition and the user's font option choose.
#include "edition/EditionSettings.h"

#include <QList>
#include <QStringList>

namespace InspectorFontList {

// The 49 web fonts in menu order, then "Arial" and "Helvetica".
QList<CustomFont> webFonts();
// The offered fonts. `fontSelectorOption` other than 0 leaves out the
// installed families, unless the web fonts are hidden too: then the
// installed families are all there is to offer.
QList<CustomFont> offeredFonts(bool hideWebFonts, qint64 fontSelectorOption, const QStringList &installedFamilies);
// The same with the edition's flags, the user default "fontSelectorOption"
// and the machine's families.
QList<CustomFont> offeredFonts();
// A family name as pages and fonts name it: the font database tells a family
// that several foundries make as "Name [foundry]".
QString familyWithoutFoundry(const QString &family);
// The font database's families, each once, without foundry, in its order.
QStringList installedFamilies();

} // namespace InspectorFontList
