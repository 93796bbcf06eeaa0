// The application executable. `--edition "NAME"` chooses the edition;
// `--print-settings` prints the edition's settings as JSON;
// `--list-site PATH` lists a site folder's pages and `--regenerate-site PATH`
// (with `--force` for every page) regenerates it, both without a window;
// `--publishing-settings` opens the publishing settings window. A page
// document given as an argument, or `--window` for an empty page, opens the
// page's canvas in a window (a site folder opens with its page listing);
// `--welcome` shows the welcome window; with none of these the edition is
// printed and the program ends.
#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Alert.h"
#include "platform/AlertWindow.h"
#include "platform/Bundle.h"
#include "platform/FilePanelWindow.h"
#include "platform/Logging.h"
#include "app/SKTAppDelegate.h"
#include "publish/PreferenceWindowController.h"

#include "site/SiteCommandLine.h"
#include "site/SiteSession.h"
#include "window/ImportPageWindowController.h"
#include "window/SKTWindowController.h"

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
        FilePanelWindow::install();
        PreferenceWindowController preferences;
        QObject::connect(&preferences, &QDialog::finished, &app, &QApplication::quit);
        preferences.showPreferencesPanel();
        return app.exec();
    }
    out << "Edition: " << settings.editionName << " (" << settings.pageDocumentExtension << ")" << Qt::endl;

    bool openWindow = false;
    bool welcome = false;
    QString pagePath;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--edition")) {
            ++i;
        } else if (arg == QLatin1String("--window")) {
            openWindow = true;
        } else if (arg == QLatin1String("--welcome")) {
            welcome = true;
        } else if (!arg.startsWith(QLatin1Char('-')) && pagePath.isEmpty()) {
            pagePath = arg;
            openWindow = true;
        }
    }
    if (!openWindow && !welcome)
        return 0;

    AlertWindow::install();
    FilePanelWindow::install();
    SKTAppDelegate delegate;
    delegate.installApplicationCommands();
    ImportPageWindowController::installApplicationCommand();
    if (welcome && !openWindow) {
        delegate.showWelcomeWindow();
        return app.exec();
    }
    SKTWindowController window;
    if (!pagePath.isEmpty() && QFileInfo(pagePath).isDir()) {
        // A site folder: its pages beside the canvas, the first one open.
        window.show();
        window.setOpenWebsiteFolderPath(pagePath);
    } else if (!pagePath.isEmpty()) {
        QString error;
        if (!window.openPage(pagePath, &error)) {
            Alert::run(QObject::tr("The page could not be opened"), QStringLiteral("%1\n%2").arg(pagePath, error),
                       {QObject::tr("OK")});
            return 1;
        }
    }
    window.show();
    return app.exec();
}
