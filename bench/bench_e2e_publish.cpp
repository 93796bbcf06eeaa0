// A site published as a user publishes it, one process a run (see
// BenchOnce.h): the folder opened as `zib SITE` opens it, the publishing
// settings a user keeps from an earlier session, then Publish > Publish
// Website with the confirmation answered, timed from the menu choice to the
// end of the upload.
#include "../bench/BenchOnce.h"
#include "../bench/BenchRoad.h"
#include "../tests/e2e/Road.h"

#include "app/ImportPageWindowController.h"
#include "app/SKTAppDelegate.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"
#include "publish/TransferSettings.h"
#include "site/SiteSession.h"
#include "window/site/PublishCommands.h"
#include "window/SKTWindowController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using e2e::Road;

namespace benchonce {

int publishSite(const QStringList &args)
{
    if (args.size() != 5) {
        std::fprintf(stderr, "--publish-site SITE PORT TLS CAFILE REMOTE\n");
        return 2;
    }
    const QString site = QDir(args.at(0)).absolutePath();
    const bool tls = args.at(2) == QLatin1String("1");
    TransferSettings settings;
    settings.setValue(TransferKeys::server, QStringLiteral("127.0.0.1"));
    settings.setValue(TransferKeys::portnumber, args.at(1));
    settings.setValue(TransferKeys::username, QStringLiteral("u1"));
    settings.setValue(TransferKeys::connectiontype, tls ? QStringLiteral("FTPS") : QStringLiteral("FTP"));
    settings.setValue(TransferKeys::remotepath, args.at(4));
    settings.setValue(TransferKeys::baseurl, QStringLiteral("http://127.0.0.1:9/") + args.at(4));
    settings.setValue(TransferKeys::transferCAFile, args.at(3));
    if (!settings.setPassword(QStringLiteral("bench-pw"))) {
        std::fprintf(stderr, "the password could not be kept\n");
        return 1;
    }

    // Started as main() starts `zib SITE`: no welcome window, the site opened.
    const QString edition = QStringLiteral("HTML Zib Pro");
    Bundle::setDisplayName(edition);
    EditionSettings::shared().reset();
    SiteSession::emptyReceivedPagesFolder();
    auto delegate = std::make_unique<SKTAppDelegate>();
    delegate->applicationWillFinishLaunching();
    delegate->installApplicationCommands();
    ImportPageWindowController::installApplicationCommand();
    delegate->applicationDidFinishLaunching(true);
    if (!delegate->openHandedOver(site)) {
        std::fprintf(stderr, "the site did not open\n");
        return 1;
    }
    const qsizetype pages =
        QDir(site).entryList({QStringLiteral("*.") + EditionSettings::shared().pageDocumentExtension}, QDir::Files).size();
    SKTWindowController *w = nullptr;
    if (!Road::waitFor([&] {
            w = benchroad::lastWindow(*delegate);
            return w && w->isVisible() && w->pageTiles().size() >= pages;
        }, 600000)) {
        std::fprintf(stderr, "the site's window did not list its %lld pages\n", static_cast<long long>(pages));
        return 1;
    }
    Road::settle();

    bool ended = false, success = false;
    QObject::connect(w->publishCommands(), &PublishCommands::uploadEnded, [&](bool ok) {
        ended = true;
        success = ok;
    });
    // When the progress window shows, the list is made and the transfer
    // begins: the figure's split between preparing and sending.
    benchroad::ProgressWatch watch;
    qApp->installEventFilter(&watch);
    double preparedMs = -1;
    QElapsedTimer timer;
    timer.start();
    if (!benchroad::chooseItem(w, "Publish Website"))
        return 1;
    if (watch.shown > 0)
        preparedMs = timer.nsecsElapsed() / 1e6;
    Road::waitFor([&] {
        if (preparedMs < 0 && watch.shown > 0)
            preparedMs = timer.nsecsElapsed() / 1e6;
        return ended;
    }, 600000);
    const double ms = timer.nsecsElapsed() / 1e6;
    qApp->removeEventFilter(&watch);
    if (!ended || !success) {
        std::fprintf(stderr, "the upload did not end well\n");
        return 1;
    }
    std::printf("Published %lld files in %.1f ms, the progress window shown after %.1f ms\n",
                static_cast<long long>(w->publishCommands()->uploadItems().size()), ms, preparedMs);
    std::fflush(stdout);
    benchroad::quitEdition(delegate);
    return 0;
}

} // namespace benchonce
