// The application executable. `--edition "NAME"` chooses the edition;
// `--print-settings` prints the edition's settings as JSON.
#include <QApplication>
#include <QJsonDocument>
#include <QTextStream>

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"

int main(int argc, char **argv)
{
    bool printSettings = false;
    for (int i = 1; i < argc; ++i)
        printSettings = printSettings || qstrcmp(argv[i], "--print-settings") == 0;
    // Printing the settings needs no display.
    if (printSettings && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    Bundle::initFromArguments(arguments, DataCentre::editionDisplayNames());
    QApplication::setApplicationName(Bundle::displayName());
    QApplication::setApplicationVersion(Bundle::version());
    Logging::installSystemLog(QStringLiteral("zib"));

    // Fonts, the edition configuration, image defaults, swatches, work folder.
    DataCentre::initializeData();
    const EditionSettings &settings = EditionSettings::shared();

    QTextStream out(stdout);
    if (printSettings) {
        out << QJsonDocument(settings.toJson()).toJson(QJsonDocument::Indented);
        return 0;
    }
    out << "Edition: " << settings.editionName << " (" << settings.pageDocumentExtension << ")" << Qt::endl;
    return 0;
}
