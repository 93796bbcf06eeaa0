// The two mailing roads timed from start to the message in the sink (the
// sink, FTP and HTTP peers are started before the clock runs):
//  - "Ossel RED Email Designer": welcome window, template chooser, a page from
//    the Newsletter template, the account and the recipients typed, the
//    review, the send over STARTTLS with AUTH;
//  - "Krandel Mails Pro 2": the same with the page picture hosted over FTP.
// Reports each step and whether every step a user waits over a second for
// showed the progress window.
#include "../bench/BenchOnce.h"
#include "../bench/BenchRoad.h"
#include "../bench/BenchSupport.h"
#include "ZibBuildPaths.h"
#include "../tests/e2e/Road.h"
#include "../tests/mail/MailPeers.h"

#include "app/SKTAppDelegate.h"
#include "app/TemplateChooser.h"
#include "app/WelcomeWindowController.h"
#include "app/ImportPageWindowController.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/UserDefaults.h"
#include "site/SiteSession.h"
#include "widgets/SegmentedControl.h"
#include "window/mail/MailCommands.h"
#include "window/SKTWindowController.h"
#include "window/mail/ImageSettingsWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/mail/MailSettingWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/mail/ReviewMailDataWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using e2e::Road;

namespace {

using MailStep = benchroad::Step;

// One run's servers and recipients. The SMTP port and the certificate serve both roads; runBench
// fills the FTP root and the FTP and HTTP ports for the hosted picture alone.
struct MailPeers
{
    // Doubles as the switch between the roads: runMailRoad adds the image and FTP settings step
    // when this is not empty.
    QString ftpRoot;
    int ftpPort = 0;
    int httpPort = 0;
    int smtpPort = 0;
    QString caFile;
    // What the recipient sheet gets; a list this long is pasted, as a user
    // brings a list of a thousand.
    QString to = QStringLiteral("bo@x.test, cy@x.test");
    QString cc = QStringLiteral("di@x.test");
    QString bcc = QStringLiteral("ed@x.test");
};

// Clicks the button that shows the action, not the action itself, so a hidden bar or a disabled
// button stops the road as it would stop a user. An unknown object name leaves item null, each bar
// is passed over, and the result is false.
bool clickToolbar(SKTWindowController *w, const char *objectName)
{
    QAction *item = w->findChild<QAction *>(QString::fromLatin1(objectName));
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        if (item && bar->isVisible() && bar->actions().contains(item))
            if (QWidget *button = bar->widgetForAction(item); button && button->isEnabled()) {
                Road::click(button);
                return true;
            }
    std::fprintf(stderr, "toolbar: %s not reachable\n", objectName);
    return false;
}

// One run of a mailing road; false (with `why`) where it could not go on.
bool runMailRoad(const QString &root, const QString &edition, const QString &templateFile, const MailPeers &peers,
                 QList<MailStep> &steps, QString *why)
{
    std::unique_ptr<SKTAppDelegate> delegate;
    SKTWindowController *w = nullptr;
    benchroad::Steps step;
    const bool imageMap = !peers.ftpRoot.isEmpty();
    // Each later step runs only while ok still holds, so the first failure skips the rest. The
    // later lambdas rely on this: they use the delegate, the window and the sheets that earlier
    // steps stored in the captured variables.
    bool ok = step("start to welcome window", [&] {
        Bundle::setDisplayName(edition);
        EditionSettings::shared().reset();
        SiteSession::emptyReceivedPagesFolder();
        delegate = std::make_unique<SKTAppDelegate>();
        delegate->applicationWillFinishLaunching();
        ImportPageWindowController::installApplicationCommand();
        delegate->installApplicationCommands();
        return delegate->showWelcomeWindow() != nullptr;
    });
    ok = ok && step("template chooser", [&] {
        Road::click(delegate->welcomeWindow()->addNewWebsiteButton());
        // A visible chooser is not enough: the next step reads the icon array, so the wait lasts
        // until the templates are no longer being prepared.
        return Road::waitFor([&] {
            return delegate->templateWindow() && delegate->templateWindow()->isVisible() && !delegate->isPreparingTemplates();
        });
    });
    ok = ok && step("page from a template", [&] {
        TemplateIconButton *icon = nullptr;
        for (TemplateIconButton *i : delegate->siteIconArray())
            if (i->fileName() == templateFile)
                icon = i;
        if (!icon) {
            std::fprintf(stderr, "chooser: no template %s\n", qPrintable(templateFile));
            return false;
        }
        // An icon in a category that is not open cannot be clicked. The category's button is found
        // by its object name, "category:" followed by the icon's folder.
        if (!icon->isVisibleTo(delegate->templateWindow()))
            Road::click(delegate->templateWindow()->findChild<QPushButton *>(QStringLiteral("category:")
                                                                              + icon->categoryFolder()));
        Road::click(icon);
        // The answer is queued before the click that asks for a place to save, so no panel has to
        // be worked by hand.
        FilePanel::queueAnswer(root + QStringLiteral("/News"));
        Road::click(delegate->templateWindow()->selectButton());
        // The wait also stores the newest document window in w, which the later steps work on.
        return Road::waitFor([&] {
            return !delegate->documentWindows().isEmpty() && (w = delegate->documentWindows().last()) != nullptr;
        });
    });
    if (imageMap)
        ok = ok && step("image settings and FTP settings", [&] {
            if (!Road::chooseMenuItem(w, QStringLiteral("Photos"), QStringLiteral("Image Settings..."), why))
                return false;
            auto *images = w->findChild<ImageSettingsWindowController *>();
            if (!images || !images->isVisible())
                return false;
            Road::click(images->findChild<QPushButton *>(QStringLiteral("ftpButton")));
            QWidget *sheet = w->findChild<QWidget *>(QStringLiteral("Preferences"));
            if (!sheet || !sheet->isVisible())
                return false;
            // The HTTP peer serves the same folder that the FTP peer is given, and the remote path
            // stays empty. A picture stored there as a.png is therefore found at the base URL
            // followed by a.png.
            const QList<std::pair<const char *, QString>> fields = {
                {"FTPServer", QStringLiteral("127.0.0.1")}, {"FTPUsername", QStringLiteral("pub")},
                {"FTPPassword", QStringLiteral("pw")}, {"FTPRemotePath", QString()},
                {"FTPWebsiteBaseURL", QStringLiteral("http://127.0.0.1:%1/").arg(peers.httpPort)},
                {"FTPServerPortNumber", QString::number(peers.ftpPort)}};
            for (const auto &[name, value] : fields)
                Road::type(Road::control<QLineEdit>(QString::fromLatin1(name), sheet), value);
            Road::click(Road::control<QAbstractButton>(QStringLiteral("saveAndCloseButton"), sheet));
            return !sheet->isVisible();
        });
    ok = ok && step("sender settings", [&] {
        if (!clickToolbar(w, "senderSettingsToolbarItem"))
            return false;
        MailSettingWindowController *s = MailSettingWindowController::shared();
        // The user name and password typed here must equal the pair that runBench hands to the
        // sink, and the server address must be one its certificate names; change them together.
        Road::type(s->senderNameField(), QStringLiteral("Ann Sender"));
        Road::type(s->senderAddressField(), QStringLiteral("ann@sender.test"));
        Road::type(s->mailServer(), QStringLiteral("127.0.0.1"));
        Road::type(s->mailUsername(), QStringLiteral("ann"));
        Road::type(s->mailPassword(), QStringLiteral("pw-bench"));
        Road::click(s->connectionSegment()->segment(0));
        Road::type(s->portField(), QString::number(peers.smtpPort));
        Road::click(s->saveAndCloseButton());
        // The value comes first and the key second. It is set before the send step, which needs
        // the certificate file for the TLS connection.
        UserDefaults::standard().setString(peers.caFile, QStringLiteral("transferCAFile"));
        return !s->isVisible();
    });
    MailRecipientWindowController *recipients = nullptr;
    ok = ok && step("recipients", [&] {
        if (!clickToolbar(w, "recipientsToolbarItem"))
            return false;
        recipients = w->findChild<MailRecipientWindowController *>();
        Road::type(recipients->toFieldTextView(), peers.to);
        Road::type(recipients->ccFieldTextView(), peers.cc);
        // Typing sends the text key by key, so a list over 200 characters goes through the
        // clipboard instead. The default of 9 characters is typed. From sendMail, 12 readers make
        // 192 characters and are typed, while 13 make 209 and are pasted.
        if (peers.bcc.size() > 200) {
            QApplication::clipboard()->setText(peers.bcc);
            recipients->bccFieldTextView()->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(recipients->bccFieldTextView(), Qt::Key_V, Qt::ControlModifier);
            Road::settle();
        } else {
            Road::type(recipients->bccFieldTextView(), peers.bcc);
        }
        Road::type(recipients->mailSubjectTextField(), QStringLiteral("Spring news"));
        return true;
    });
    ReviewMailDataWindowController *review = nullptr;
    ok = ok && step(imageMap ? "picture upload to the review" : "page to the review", [&] {
        Road::click(recipients->sendMailButton());
        // The review is looked up again on each poll, since it may not exist right after the
        // click. The limit is a minute because on the hosted picture's road this step includes the
        // upload.
        return Road::waitFor([&] {
            review = w->findChild<ReviewMailDataWindowController *>();
            return review && review->isVisible();
        }, 60000);
    });
    ok = ok && step("send", [&] {
        MailCommands *mail = w->findChild<MailCommands *>();
        bool ended = false, sent = false;
        // Connected before the click, so a send that ends within the click is still noticed.
        QObject::connect(mail, &MailCommands::sendEnded, mail, [&](bool s) {
            ended = true;
            sent = s;
        });
        Road::click(review->sendButton());
        // The result of the wait can be ignored: sent starts as false, so a timeout fails the step
        // just as a refused message does.
        Road::waitFor([&] { return ended; }, 60000);
        return sent;
    });
    steps = step.list;
    if (!step.why.isEmpty())
        *why = step.why;
    // The conditional yields a list of its own, so closing a window cannot disturb the loop, and
    // it is empty if the delegate was never made. The windows go before the delegate, with events
    // settled after each.
    for (SKTWindowController *d : delegate ? delegate->documentWindows() : QList<SKTWindowController *>())
        d->close();
    Road::settle();
    delegate.reset();
    Road::settle();
    return ok;
}

// Static, so both benchmarks share one folder that stays until the process ends, when it is
// removed with its contents. The runs inside it are told apart by name, such as html-1 and map-1.
QTemporaryDir *mailHome()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-mail-XXXXXX"));
    return &home;
}

// Each iteration starts its own peers, travels the road once, checks the sink and stops the peers.
// Only the road is timed, through the manual iteration time.
void runBench(benchmark::State &state, const QString &edition, const QString &templateFile, bool imageMap)
{
    int run = 0;
    for (auto _ : state) {
        const QString root = mailHome()->path() + QStringLiteral("/%1-%2").arg(imageMap ? "map" : "html").arg(++run);
        QDir().mkpath(root + QStringLiteral("/ftproot"));
        const mailpeer::Cert cert =
            mailpeer::makeCert(root, QStringLiteral("localhost"), QStringLiteral("DNS:localhost,IP:127.0.0.1"));
        mailpeer::SmtpSink sink({QStringLiteral("--starttls"), cert.cert, cert.key, QStringLiteral("--auth"),
                                 QStringLiteral("ann:pw-bench")});
        // Declared for both roads so that one loop can stop them. On the plain mailing neither is
        // started, and the loop passes over them as not running.
        QProcess ftp, http;
        MailPeers peers;
        peers.smtpPort = sink.port;
        peers.caFile = cert.cert;
        if (imageMap) {
            peers.ftpRoot = root + QStringLiteral("/ftproot");
            ftp.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(ZIB_TEST_PEERS "/ftp_server.py"), peers.ftpRoot, QStringLiteral("pub"),
                       QStringLiteral("pw")});
            // The FTP peer prints its port as its first line: "2121" and a line end become 2121.
            // No output in time, or text that is no number, leaves 0, which the check below
            // refuses.
            if (ftp.waitForStarted(10000) && ftp.waitForReadyRead(20000))
                peers.ftpPort = ftp.readLine().trimmed().toInt();
            peers.httpPort = mailpeer::freePort();
            // Ready only once it says it serves: a port that answers may be another server's.
            http.setProcessChannelMode(QProcess::MergedChannels);
            // The -u switch turns off Python's output buffering; without it the start message
            // could sit in the pipe's buffer and the loop below would wait for nothing.
            http.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                            QString::number(peers.httpPort), QStringLiteral("--bind"),
                                                            QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                                            peers.ftpRoot});
            QByteArray said;
            QElapsedTimer waited;
            waited.start();
            // The output is gathered across reads, so a message split in two is still found. The
            // loop also ends if the server exits or after 20 seconds.
            while (!said.contains("Serving HTTP") && http.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
                http.waitForReadyRead(200);
                said += http.readAll();
            }
            if (!said.contains("Serving HTTP"))
                peers.httpPort = 0;
        }
        if (!cert.ok || !sink.ready || (imageMap && (peers.ftpPort <= 0 || peers.httpPort <= 0))) {
            state.SkipWithError("a peer did not start");
            return;
        }
        QList<MailStep> steps;
        QString why;
        QElapsedTimer total;
        total.start();
        bool ok = runMailRoad(root, edition, templateFile, peers, steps, &why);
        const double seconds = total.nsecsElapsed() / 1e9;
        // All recipients, whether To, Cc or Bcc, must arrive as one message; none or a second one
        // fails the run even when the application reports success.
        ok = ok && sink.messages().size() == 1;
        for (QProcess *p : {&ftp, &http})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError(qPrintable(QStringLiteral("the road stopped at: ") + why));
            return;
        }
        benchroad::report(imageMap ? "image-map mailing, start to the message in the sink"
                                   : "mailing, start to the message in the sink",
                          seconds, steps, state);
    }
}

void BM_MailingRoadToSentMessage(benchmark::State &state)
{
    runBench(state, QStringLiteral("Ossel RED Email Designer"), QStringLiteral("Newsletter.xlv"), false);
}
// With manual time the library takes the seconds set by runBench instead of its own clock. The
// fixed count of one keeps it from repeating a whole road to gather more samples.
BENCHMARK(BM_MailingRoadToSentMessage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImageMapMailRoadToSentMessage(benchmark::State &state)
{
    runBench(state, QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("Newsletter.krandelmails"), true);
}
BENCHMARK(BM_ImageMapMailRoadToSentMessage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace benchonce {

// Sends one mailing to a server that is already running on PORT and prints how long the send step
// took. Returns 2 for wrong arguments, 1 if the road stops and 0 on success. The server must
// accept the login that runMailRoad types.
int sendMail(const QStringList &args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "--send-mail PORT CAFILE COUNT\n");
        return 2;
    }
    MailPeers peers;
    peers.smtpPort = args.at(0).toInt();
    peers.caFile = args.at(1);
    const int count = args.at(2).toInt();
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("reader%1@x.test").arg(i);
    // All readers go into Bcc, so the default To and Cc must be emptied or they would be mailed as
    // well. The FTP root stays empty, which keeps to the plain road.
    peers.to.clear();
    peers.cc.clear();
    peers.bcc = list.join(QStringLiteral(", "));
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zibbench-mail-XXXXXX"));
    QList<MailStep> steps;
    QString why;
    if (!runMailRoad(root.path(), QStringLiteral("Ossel RED Email Designer"), QStringLiteral("Newsletter.xlv"), peers,
                     steps, &why)) {
        std::fprintf(stderr, "the road stopped at: %s\n", qPrintable(why));
        return 1;
    }
    // The name must match the one given to the step in runMailRoad, or nothing is printed and the
    // result is 1. Seconds become milliseconds: 0.25 prints as 250.0.
    for (const MailStep &s : std::as_const(steps))
        if (s.name == QLatin1String("send")) {
            std::printf("Sent to %d recipients in %.1f ms\n", count, s.seconds * 1e3);
            return 0;
        }
    return 1;
}

} // namespace benchonce
