/*
 * Builds the list of fonts on offer by joining the web fonts with the machine's families. The
 * overload without arguments collects the edition's flag, the user default and the installed
 * families, and hands them to the one with arguments, which does the choosing from its parameters.
 * Names are compared without their foundry.
 */
#include "inspector/InspectorFontList.h"

#include "edition/DataCentre.h"
#include "platform/UserDefaults.h"

#include <QFontDatabase>
#include <QSet>

namespace InspectorFontList {

QList<CustomFont> webFonts()
{
    QList<CustomFont> fonts = DataCentre::prepCustomFont();
    for (const char *name : {"Arial", "Helvetica"})
        fonts.append({QString::fromLatin1(name), QString::fromLatin1(name), false, false});
    // Runs after the append, so "Arial" and "Helvetica" are marked as custom fonts too.
    for (CustomFont &f : fonts)
        f.isCustomFont = true;
    return fonts;
}

QList<CustomFont> offeredFonts(bool hideWebFonts, qint64 fontSelectorOption, const QStringList &installedFamilies)
{
    const QList<CustomFont> web = webFonts();
    QList<CustomFont> offered;
    if (!hideWebFonts)
        offered = web;
    if (fontSelectorOption != 0 && !hideWebFonts)
        return offered;
    QSet<QString> webNames;
    // An installed family that shares a web font's name is left out below, whether or not the web
    // fonts are offered.
    for (const CustomFont &f : web)
        webNames.insert(f.fontName);
    QSet<QString> added;
    for (const QString &listed : installedFamilies) {
        const QString family = familyWithoutFoundry(listed);
        if (!webNames.contains(family) && !added.contains(family)) {
            added.insert(family);
            offered.append({family, family, false, false});
        }
    }
    return offered;
}

QList<CustomFont> offeredFonts()
{
    const EditionSettings &settings = EditionSettings::shared();
    return offeredFonts(settings.hideWebFonts,
                        UserDefaults::standard().integerForKey(QStringLiteral("fontSelectorOption")),
                        installedFamilies());
}

QString familyWithoutFoundry(const QString &family)
{
    // "Courier [xyz]" has its last " [" at 7 and becomes "Courier". A name without the closing
    // bracket, or with nothing before the opening one, comes back whole.
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    if (open > 0 && family.endsWith(QLatin1Char(']')))
        return family.left(open);
    return family;
}

QStringList installedFamilies()
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &family : QFontDatabase::families()) {
        const QString name = familyWithoutFoundry(family);
        // Two foundries' versions shrink to the same name; the first keeps its place.
        if (!seen.contains(name)) {
            seen.insert(name);
            out.append(name);
        }
    }
    return out;
}

} // namespace InspectorFontList
