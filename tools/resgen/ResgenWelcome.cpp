// The welcome window's title size for each edition, fitted here with the
// bundled fonts, so that a first start draws the title without trying sizes.
#include "ResgenSupport.h"
#include "app/WelcomeEdition.h"
#include "app/WelcomeWindowController.h"
#include "edition/DataCentre.h"
#include "platform/FontActivation.h"

namespace resgen {

void fitWelcomeTitles(const Options &o)
{
    FontActivation::activateFontsInFolder(o.outDir + QStringLiteral("/fonts"));
    FontActivation::installSubstitutions(o.outDir + QStringLiteral("/fontSubstitutions.json"));
    QByteArray lines;
    for (const QString &edition : DataCentre::editionDisplayNames())
        lines += WelcomeEdition::fittedTitleLine(edition, QStringLiteral("Heiti TC"),
                                                 WelcomeWindowController::titleFieldSize());
    writeIfChanged(o.outDir + QLatin1Char('/') + QLatin1String(WelcomeEdition::kFittedTitlesFile), lines);
}

} // namespace resgen
