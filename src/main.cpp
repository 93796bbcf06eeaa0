// The application executable. `--edition "NAME"` chooses the edition;
// `--print-settings` prints the edition's settings as JSON;
// `--publishing-settings` opens the publishing settings window.
#include <QApplication>
#include <QJsonDocument>
#include <QTextStream>

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/AlertWindow.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "publish/PreferenceWindowController.h"

int main(int argc, char **argv)
{
    bool printSettings = false;
    bool publishingSettings = false;
    for (int i = 1; i < argc; ++i) {
        printSettings = printSettings || qstrcmp(argv[i], "--print-settings") == 0;
        publishingSettings = publishingSettings || qstrcmp(argv[i], "--publishing-settings") == 0;
    }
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
    if (publishingSettings) {
        AlertWindow::install();
        PreferenceWindowController preferences;
        QObject::connect(&preferences, &QDialog::finished, &app, &QApplication::quit);
        preferences.showPreferencesPanel();
        return app.exec();
    }
    out << "Edition: " << settings.editionName << " (" << settings.pageDocumentExtension << ")" << Qt::endl;
    return 0;
}
