// The application executable. `--edition "NAME"` chooses the edition;
// `--print-settings` prints the edition's settings as JSON;
// `--list-site PATH` lists a site folder's pages and `--regenerate-site PATH`
// (with `--force` for every page) regenerates it, both without a window;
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
#include "site/SiteCommandLine.h"
#include "site/SiteSession.h"

int main(int argc, char **argv)
{
    bool printSettings = false;
    bool siteCommand = false;
    bool publishingSettings = false;
    for (int i = 1; i < argc; ++i) {
        printSettings = printSettings || qstrcmp(argv[i], "--print-settings") == 0;
        siteCommand = siteCommand || SiteCommandLine::isSiteOption(argv[i]);
        publishingSettings = publishingSettings || qstrcmp(argv[i], "--publishing-settings") == 0;
    }
    // Printing the settings and the site commands need no display.
    if ((printSettings || siteCommand) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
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
    // Pages unpacked by an earlier run of this instance go.
    SiteSession::emptyReceivedPagesFolder();

    QTextStream out(stdout);
    if (siteCommand)
        return SiteCommandLine::run(arguments, out);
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
