/*
 * Offers the shop's main commands and carries out publishing: pages are written to a local folder,
 * compared with the list of files sent earlier to the same server, and uploaded. publishShop
 * starts this and returns before the upload ends; names not sent there before are first looked up
 * on the server by a thread, and serverChecked then asks what to do with those found. startUpload
 * builds the run and uploadFinished reports its end. These steps pass the file lists and server
 * identity through members, so a second publish must not start in between.
 */
#include "window/shop/ShopSettingsWindowController.h"

#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/Workspace.h"
#include "publish/TransferSettings.h"
#include "shop/ShopFolder.h"
#include "shop/ShopPages.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/site/PreferenceWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/site/WebPreviewWindowController.h"

#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One server's shop: the same files there whatever else changes. The
// remote path is taken as the server takes it ("/site2/", "site2" and
// "/site2" are one folder).
QString serverIdentity(const TransferSettings &s)
{
    // Host case and outer spaces do not make a new server, but a different user, port or
    // connection type does. The newline keeps neighbouring fields apart.
    return QStringList{s.connectionType(), s.value(TransferKeys::server).trimmed().toLower(), QString::number(s.port()),
                       s.value(TransferKeys::username).trimmed(),
                       TransferClient::joinPath({s.value(TransferKeys::remotepath).trimmed()})}
        .join(u'\n');
}

// The identity the lists of earlier versions were kept under.
QString storedServerIdentity(const TransferSettings &s)
{
    // Here the values are only trimmed, so "/site2" and "site2" give two identities. The text must
    // stay exactly as it is, or a list kept under it is no longer found.
    QStringList parts;
    for (const QString &key : {TransferKeys::connectiontype, TransferKeys::server, TransferKeys::portnumber,
                               TransferKeys::username, TransferKeys::remotepath})
        parts << s.value(key).trimmed();
    return parts.join(u'\n');
}

// The names of `files` for a question, at most `shown` of them.
QString namedFiles(const QStringList &files, int shown = 12)
{
    // With 15 files and the default limit, 12 paths are followed by a line for the 3 that are left
    // out; with 12 or fewer there is no such line.
    QStringList lines;
    for (const QString &f : files.mid(0, shown))
        lines << QLatin1String(ShopSettingsWindowController::kRemoteFolder) + u'/' + f;
    if (files.size() > shown)
        lines << localized("and %1 more").arg(files.size() - shown);
    return lines.join(u'\n');
}

} // namespace

// A look at the server before a publish: which of the files it is to
// receive stand there already. Runs on a thread of its own.
struct ShopSettingsWindowController::ServerCheck
{
    std::shared_ptr<UploadFTPS> transfer; // the settings, taken on the main thread
    QStringList asked;                    // relative to the shop's remote folder
    QStringList standing;
    bool ok = false;
    QString log;
    QMutex mutex;
    TransferClient *client = nullptr; // under mutex, while it works
    std::atomic<bool> cancelled{false};

    // Runs on the worker thread. The results are plain fields without a lock, so the main thread
    // may read them only after the thread has finished.
    void run()
    {
        std::unique_ptr<TransferClient> c = transfer->newClient();
        {
            // The flag is tested and the client made visible under one lock. A cancel that came
            // earlier is seen here, and a later one finds the client, so none falls between. The
            // early return leaves ok false and the log empty.
            QMutexLocker lock(&mutex);
            if (cancelled.load())
                return;
            client = c.get();
        }
        if (c->connect() == TransferClient::Stage::Connected) {
            ok = true;
            for (const QString &rel : std::as_const(asked)) {
                // The folder part goes into the remote directory and the rest is the name:
                // "photos/a.jpg" is looked up as a.jpg in the photos folder below kRemoteFolder. A
                // bare "a.jpg" has the path ".", which is replaced by nothing.
                const QFileInfo info(rel);
                const UploadItem item = UploadItem::with(
                    QString(),
                    QLatin1String(kRemoteFolder) + (info.path() == QStringLiteral(".") ? QString() : u'/' + info.path()),
                    info.fileName());
                // A size of 0 counts as standing, so an empty file is asked about too; a negative
                // result does not count.
                if (c->remoteSize(TransferClient::joinPath({transfer->remoteDirectoryFor(item), item.remoteFileName})) >= 0)
                    standing << rel;
                // A cancelled look has covered only some of the names. Clearing ok keeps the
                // partial answer from being taken for a full one.
                if (c->isCancelled()) {
                    ok = false;
                    break;
                }
            }
        }
        if (!ok)
            log = c->lastError();
        // The pointer is cleared under the lock before c is destroyed. The lock is declared after
        // c and so is released first, which leaves cancel no dangling client to call.
        c->disconnect();
        QMutexLocker lock(&mutex);
        client = nullptr;
    }
    // Called from the main thread while run may be working. The lock is held across
    // client->cancel(), so the worker cannot destroy the client during the call.
    void cancel()
    {
        QMutexLocker lock(&mutex);
        cancelled.store(true);
        if (client)
            client->cancel();
    }
};

ShopSettingsWindowController::ShopSettingsWindowController(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ShopSettingsWindowController"));
    setWindowTitle(localized("Shop"));
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(12);
    // A selector makes the button send actionRequested for others to act on; a null selector means
    // the window handles the click itself, through the connections below.
    auto make = [&](QPushButton *&button, const char *outlet, const char *title, const char *selector, int row,
                    int column) {
        button = new QPushButton(localized(title), central);
        button->setObjectName(QLatin1String(outlet));
        button->setMinimumSize(180, 48);
        grid->addWidget(button, row, column);
        if (selector) {
            const QString s = QLatin1String(selector);
            connect(button, &QPushButton::clicked, this, [this, s] { Q_EMIT actionRequested(s); });
        }
    };
    make(showProfileButton, "showProfileButton", "Shop Profile", "showShopProfile:", 0, 0);
    make(productsButton, "productsButton", "Products", "showProductListings:", 0, 1);
    make(categoriesButton, "categoriesButton", "Categories", "showCategoryListings:", 1, 0);
    make(addProductButton, "addProductButton", "Add Product", "showAddProduct:", 1, 1);
    make(addCategoryButton, "addCategoryButton", "Add Category", "showAddCategory:", 2, 0);
    make(publishShopButton, "publishShopButton", "Publish Shop", nullptr, 2, 1);
    make(publishingSettingsButton, "publishingSettingsButton", "Publishing Settings...", nullptr, 3, 1);
    connect(publishShopButton, &QPushButton::clicked, this, [this] { publishShop(); });
    connect(publishingSettingsButton, &QPushButton::clicked, this, [this] { showPublishingSettings(); });
    setCentralWidget(central);

    // The index counts from 0, so the report for index 0 of 12 items reads 1/12. The details
    // replace m_log each time, which lets the log be followed during the run.
    connect(&m_run, &UploadRun::reported, this, [this](int index, bool, const QString &details) {
        m_log = details;
        if (m_progress)
            m_progress->setUploadStep(localized("Please wait: %1/%2 completed").arg(index + 1).arg(m_run.itemCount()), QString(),
                                      index + 1);
    });
    connect(&m_run, &UploadRun::finished, this,
            [this](bool success, int, const QString &details) { uploadFinished(success, details); });
}

ShopSettingsWindowController::~ShopSettingsWindowController()
{
    // A look at the server under way ends soon and cleans up after itself.
    if (m_check)
        m_check->cancel();
    // The progress window was created without a parent, so nothing else deletes it with this
    // window.
    if (m_progress)
        m_progress->deleteLater();
}

PreferenceWindowController *ShopSettingsWindowController::preferencesWindow() const
{
    return m_preferences;
}

WebPreviewWindowController *ShopSettingsWindowController::previewWindow() const
{
    return m_preview;
}

void ShopSettingsWindowController::showPublishingSettings()
{
    if (!m_preferences)
        m_preferences = new PreferenceWindowController(this);
    m_preferences->showPreferencesPanel();
}

// Returns the home page's path once the pages are written, or an empty string if an upload is
// under way or no home page came out. A path says nothing about the upload, whose result comes
// later through uploadEnded.
QString ShopSettingsWindowController::publishShop()
{
    // The members set below are still read when the server check and the upload end; overwriting
    // them midway would mix two publishes.
    if (isUploading()) {
        Alert::run(localized("Upload In Progress"), localized("Please wait until the current upload has finished."));
        return {};
    }
    const ShopPages::Result r = ShopPages::publishShop();
    m_lastHome = r.homePagePath;
    // Messages alone do not stop the publish; only a missing home page does.
    if (!r.messages.isEmpty())
        Alert::run(localized("Publish Shop"), r.messages.join(u'\n'));
    if (r.homePagePath.isEmpty())
        return {};
    const QString folder = ShopFolder::customizedFolder();
    const TransferSettings settings;
    // Without a server the publish ends with the local pages. No sent list is read or written, and
    // uploadEnded is not emitted.
    if (settings.value(TransferKeys::server).trimmed().isEmpty()) {
        const int choice = Alert::inform(
            localized("Shop Published"),
            localized("The shop's pages are in the folder:\n\n%1\n\nTo put the shop on your web server, enter the server "
                "under Publishing Settings... and publish again.")
                .arg(folder),
            {localized("Open Home Page"), localized("OK")});
        if (choice == Alert::FirstButton)
            Workspace::openFile(r.homePagePath);
        return r.homePagePath;
    }
    m_server = serverIdentity(settings);
    // Only what this program put on this very server is its own: without a
    // list for it, nothing there is, and a line that names no shop file
    // names nothing of it.
    QStringList dropped;
    std::optional<QStringList> earlier = ShopFolder::readSentList(m_server, &dropped);
    // The older identity is tried only if it differs and the new one has no list. An empty list
    // counts as found. Whatever is found gets written under m_server by startUpload, so the
    // fallback is needed once per server.
    if (!earlier && storedServerIdentity(settings) != m_server)
        earlier = ShopFolder::readSentList(storedServerIdentity(settings), &dropped);
    // The notes are kept apart from m_log, which the run overwrites, and are put in front of the
    // final log.
    m_notes.clear();
    for (const QString &line : std::as_const(dropped)) {
        qCWarning(lcShop).noquote() << "the list of the shop's files on the server names no shop file, left out:" << line;
        m_notes += localized("The list of the shop's files on the server named \"%1\", which is no file of the shop; "
                             "it was left out.")
                       .arg(line)
                   + u'\n';
    }
    m_published = r.files;
    m_earlier = earlier.value_or(QStringList{});
    QStringList fresh;
    // Without an earlier list every published file is fresh, so all of them are looked up on the
    // server.
    for (const QString &rel : std::as_const(m_published))
        if (!m_earlier.contains(rel))
            fresh << rel;
    if (!m_progress) {
        m_progress = new ProgressIndicatorWindowController;
        // Connected once, when the window is made, since later publishes reuse it. The same cancel
        // serves both phases: the look at the server if one is under way, and the run.
        connect(m_progress, &ProgressIndicatorWindowController::cancelRequested, this, [this] {
            if (m_check)
                m_check->cancel();
            m_run.cancel();
        });
    }
    // Each file was sent there before, so there is nothing to ask and the upload starts at once
    // with nothing skipped.
    if (fresh.isEmpty()) {
        startUpload(settings, {});
        return r.homePagePath;
    }
    // A name the shop has not sent there before may stand there as the
    // user's own file: asked about before anything goes.
    auto check = std::make_shared<ServerCheck>();
    check->transfer = std::make_shared<UploadFTPS>();
    check->transfer->grabCurrentSettings(settings);
    check->asked = fresh;
    m_check = check;
    m_progress->showUpload(0);
    m_progress->setUploadStep(localized("Looking at the files on the server..."), QString(), 0);
    m_progress->setCancellable(true);
    QThread *thread = QThread::create([check] { check->run(); });
    // The thread object is its own receiver, so it is deleted even when this window has gone.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With this window as context the handler runs on the main thread, where dialogs are allowed.
    // m_check is cleared first, so a later cancel no longer goes to the finished check; the
    // captured reference keeps it valid during the call.
    connect(thread, &QThread::finished, this, [this, check] {
        m_check.reset();
        serverChecked(*check);
    });
    thread->start();
    return r.homePagePath;
}

// Goes on with the publish after the look at the server. A failed or cancelled look sends nothing,
// because it cannot tell which files would be overwritten.
void ShopSettingsWindowController::serverChecked(const ServerCheck &check)
{
    const TransferSettings settings;
    if (!check.ok) {
        if (m_progress)
            m_progress->orderOut();
        m_log = m_notes + check.log;
        // The cancelled flag tells the two causes apart, since ok is false for both.
        const QString text = check.cancelled.load()
            ? localized("The upload was cancelled before any file was sent.")
            : localized("The upload was not successful.  Please check FTP Settings.") + QStringLiteral("\n\n")
                  + localized("The server could not be asked which of the shop's files it holds, so nothing was "
                              "sent: %1")
                        .arg(check.log);
        if (Alert::run(check.cancelled.load() ? localized("Upload Cancelled") : localized("Uhoh!  We have a problem"),
                       text + QStringLiteral("\n\n")
                           + localized("The shop's pages are in the folder:\n\n%1").arg(ShopFolder::customizedFolder()),
                       {localized("View Connection Log"), localized("OK")}, 1)
            == Alert::FirstButton)
            showLog();
        Q_EMIT uploadEnded(false);
        return;
    }
    QStringList skipped;
    if (!check.standing.isEmpty()) {
        // The progress window is put away before the question; startUpload shows it again if the
        // publish goes on.
        if (m_progress)
            m_progress->orderOut();
        const int answer = Alert::run(
            localized("Replace Files on the Server?"),
            localizedCount("The server holds %1 file under a name of the shop that Publish Shop did not put there:",
                           "The server holds %1 files under names of the shop that Publish Shop did not put there:",
                           check.standing.size())
                + QStringLiteral("\n\n") + namedFiles(check.standing) + QStringLiteral("\n\n")
                + localized("Replace them with the shop's files, or skip them and leave the server's files as they are?"),
            {localized("Replace"), localized("Skip"), localized("Cancel")}, 1);
        // Cancel leaves the server and the stored list as they were, because the list is first
        // written in startUpload.
        if (answer == Alert::ThirdButton) {
            Q_EMIT uploadEnded(false);
            return;
        }
        // Any answer but Replace and Cancel counts as skipping, so files are overwritten only on
        // an explicit yes.
        if (answer != Alert::FirstButton)
            skipped = check.standing;
    }
    startUpload(settings, skipped);
}

// Needs m_published, m_earlier, m_server and m_progress as set by publishShop. Example: with a, b,
// c sent earlier and b, c, d published now, b, c and d are sent and a is removed. The list reads
// a, b, c, d during the run and b, c, d after success. If d is skipped, it enters neither list, so
// the next publish treats it as new and looks for it again.
void ShopSettingsWindowController::startUpload(const TransferSettings &settings, const QStringList &skipped)
{
    // The shop's files with their folders, so each product keeps its own
    // photos; then what the server holds from earlier publishes that is no
    // longer the shop's (a deleted product's page and photos) is removed.
    const QString folder = ShopFolder::customizedFolder();
    // The same split serves sending and removing, so a removal names the very remote path the file
    // was sent to.
    auto item = [&](const QString &rel) {
        const QFileInfo info(rel);
        const QString dir = info.path() == QStringLiteral(".") ? QString() : info.path();
        return UploadItem::with(folder + u'/' + rel, QLatin1String(kRemoteFolder) + (dir.isEmpty() ? QString() : u'/' + dir),
                                info.fileName());
    };
    m_sent.clear();
    m_skipped = skipped;
    QList<UploadItem> items;
    for (const QString &rel : std::as_const(m_published))
        if (!skipped.contains(rel)) {
            items << item(rel);
            m_sent << rel;
        }
    QList<UploadItem> removals;
    // Starts from all that was sent earlier, including files about to be removed, since a run that
    // stops early may not have removed them.
    QStringList held = m_earlier;
    m_kept.clear();
    for (const QString &rel : std::as_const(m_earlier))
        if (!m_published.contains(rel)) {
            removals << item(rel);
            m_kept << rel;
        }
    // Removals follow files sent: with none, what was to go stays the shop's.
    if (!items.isEmpty())
        m_kept.clear();
    // Until the run has ended, the server may hold both.
    for (const QString &rel : std::as_const(m_sent))
        if (!held.contains(rel))
            held << rel;
    // Written before the run starts. If the run fails or the program ends midway, files that
    // already arrived are still known as the shop's next time.
    ShopFolder::writeSentList(m_server, held);
    m_progress->showUpload(int(items.size() + removals.size()));
    m_log.clear();
    if (m_run.start(items, QLatin1String(kRemoteFolder), settings, {}, removals))
        m_progress->setCancellable(true);
}

void ShopSettingsWindowController::showLog()
{
    // The log window has no parent and deletes itself on closing, so it can stay open after this
    // window is gone.
    auto *logWindow = new ConnectionLogWindowController;
    logWindow->setAttribute(Qt::WA_DeleteOnClose);
    logWindow->setWindowTitle(localized("Connection log"));
    logWindow->showConnectionLog(m_log);
}

void ShopSettingsWindowController::uploadFinished(bool success, const QString &log)
{
    m_log = m_notes + log;
    if (m_progress)
        m_progress->orderOut();
    const QString folder = ShopFolder::customizedFolder();
    // The list written before the run is left in place, so it still names both the old files and
    // those that may have arrived.
    if (!success) {
        // What the server holds, told as Publish Website tells it.
        if (Alert::run(m_run.notSentTitle(),
                       m_run.notSentText() + QStringLiteral("\n\n")
                           + localized("The shop's pages are in the folder:\n\n%1").arg(folder),
                       {localized("View Connection Log"), localized("OK")})
            == Alert::FirstButton)
            showLog();
        Q_EMIT uploadEnded(false);
        return;
    }
    // The server now holds the shop's files and nothing else of it.
    ShopFolder::writeSentList(m_server, m_sent + m_kept);
    const TransferSettings settings;
    QString base = settings.value(TransferKeys::baseurl).trimmed();
    // All trailing slashes go, so joining with one slash does not double them.
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString page = QFileInfo(m_lastHome).fileName();
    // Only the page name is encoded: "my shop.html" becomes "my%20shop.html". The result is plain
    // ASCII, so fromLatin1 loses nothing. Without a base address the text names the remote folder
    // instead.
    const QString address = base.isEmpty() ? QString()
                                           : base + u'/' + QLatin1String(kRemoteFolder) + u'/'
                                                 + QString::fromLatin1(QUrl::toPercentEncoding(page));
    QString text = address.isEmpty()
                       ? localized("The shop is in the folder \"%1\" of the server's remote path.").arg(QLatin1String(kRemoteFolder))
                       : localized("The shop is published:\n\n%1").arg(address);
    if (!m_skipped.isEmpty())
        text += QStringLiteral("\n\n") + localized("Left as they were on the server, as you chose:") + u'\n'
                + namedFiles(m_skipped);
    text += QStringLiteral("\n\n") + localized("Its pages are also in the folder:\n\n%1").arg(folder);
    const QStringList buttons = address.isEmpty() ? QStringList{localized("OK")} : QStringList{localized("Open Shop"), localized("OK")};
    // Without an address the first button is OK, so the button alone does not mean that the shop
    // should be opened.
    if (Alert::inform(localized("Upload Complete!"), text, buttons) == Alert::FirstButton && !address.isEmpty())
        Workspace::openURL(QUrl(address));
    Q_EMIT uploadEnded(true);
}

// Writes the pages anew, as publishing does, but sends nothing. Returns null when there is no home
// page or when no window of ours shows it.
WebPreviewWindowController *ShopSettingsWindowController::previewShop()
{
    const ShopPages::Result r = ShopPages::publishShop();
    m_lastHome = r.homePagePath;
    if (!r.messages.isEmpty())
        Alert::run(localized("Preview Shop"), r.messages.join(u'\n'));
    if (r.homePagePath.isEmpty())
        return nullptr;
    // An existing preview window is reused and loads the new pages.
    if (!m_preview) {
        m_preview = new ZibWebPreviewWindowController;
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_preview->setWindowTitle(localized("Preview Shop"));
    m_preview->setWebURLString(r.homePagePath);
    m_preview->loadPage();
    // Tested after loadPage, because that call is what brings the page to the browser; the window
    // itself then has nothing to show.
    if (!WebPreviewWindowController::hasWebEngine()) {
        m_preview->deleteLater(); // the browser shows the page
        return nullptr;
    }
    m_preview->show();
    m_preview->raise();
    return m_preview;
}
