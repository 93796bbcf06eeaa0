// Help: the edition's web page, the user guide, the video tutorials and the
// help alert with its prepared e-mail to support.
#include "app/SKTAppDelegate.h"

#include "edition/EditionSettings.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// An address typed into the edition's data; none when it is empty or malformed.
void openLink(const QString &link)
{
    // Strict parsing reports a malformed address as invalid instead of repairing it. The scheme
    // test is separate because a bare name such as "guide.html" parses as a valid relative URL,
    // yet names nothing a browser could open.
    const QUrl url(link, QUrl::StrictMode);
    if (link.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    Workspace::openURL(url);
}

} // namespace

// Also serves as the fallback of launchUserGuide and as the first button of showHelpAlert.
void SKTAppDelegate::launchAppURL()
{
    openLink(EditionSettings::shared().editionWebsiteLink);
}

void SKTAppDelegate::launchVideoTutorials()
{
    openLink(EditionSettings::shared().videoTutorialsLink);
}

void SKTAppDelegate::launchUserGuide()
{
    const QString fileName = EditionSettings::shared().userGuideFileName;
    const QFileInfo info(fileName);
    // The name is split at its last dot, so "Guide.v2.pdf" is looked up as "Guide.v2" with suffix
    // "pdf". An empty name skips the lookup and takes the same path as a guide that is not found.
    const QString path = fileName.isEmpty() ? QString() : Bundle::pathForResource(info.completeBaseName(), info.suffix());
    if (path.isEmpty()) {
        // Without a guide of its own the edition's website is its help.
        qCInfo(lcPlatform) << "no user guide in this build:" << fileName;
        launchAppURL();
        return;
    }
    Workspace::openFile(path);
}

QString SKTAppDelegate::helpMailAddressText()
{
    const EditionSettings &e = EditionSettings::shared();
    // Both values go into one arg call, so a "%2" inside the edition's name is not taken for a
    // placeholder.
    const QString subject = QStringLiteral("Help with %1 %2").arg(e.editionName(), e.bundleVersion);
    const QString body = QStringLiteral("Hello!  I'm using %1, version %2.  Please help me with the following "
                                        "questions / feedback:")
                             .arg(e.editionName(), e.bundleVersion);
    // Each blank becomes its own "%20": "Help with X 2" turns into "Help%20with%20X%202", and the
    // double blanks of the body stay double.
    QString text = QStringLiteral("mailto:%1?Subject=%2&body=%3").arg(e.supportEmailAddress, subject, body);
    // Blanks only; every other character goes as it is.
    return text.replace(QLatin1Char(' '), QStringLiteral("%20"));
}

void SKTAppDelegate::showHelpAlert()
{
    // The order of the titles matters: the first two are matched below as FirstButton and
    // SecondButton, and any other answer, Cancel included, does nothing.
    const int answer = Alert::run(QStringLiteral("Need help with this App?"),
                                  QStringLiteral("Have questions with a feature?  Have suggestions for this App? We "
                                                 "would love to hear from you!"),
                                  {QStringLiteral("Support Website"), StringTables::localized(QStringLiteral("Email")),
                                   StringTables::localized(QStringLiteral("Cancel"))});
    if (answer == Alert::FirstButton) {
        launchAppURL();
    } else if (answer == Alert::SecondButton) {
        // The text already holds "%20", so it is read as encoded. An address that strict parsing
        // rejects opens no mail.
        const QUrl url = QUrl::fromEncoded(helpMailAddressText().toUtf8(), QUrl::StrictMode);
        if (url.isValid())
            Workspace::openURL(url);
    }
}

void SKTAppDelegate::orderFrontStandardAboutPanel()
{
    const EditionSettings &e = EditionSettings::shared();
    Alert::run(QStringLiteral("About %1").arg(e.editionName()),
               QStringLiteral("%1\n%2 %3").arg(e.editionName(), StringTables::localized(QStringLiteral("Version")),
                                               e.bundleVersion),
               {StringTables::localized(QStringLiteral("OK"))});
}
