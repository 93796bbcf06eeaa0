/*
 * Sends a list of files to the web server, then takes a second list off it, and tells a delegate
 * how each step ended. grabCurrentSettings() has to run before the first use of client(), which
 * builds the main connection once from the copied fields. uploadSingleFile() then picks one of two
 * routes: SFTP sends groups of files over one connection, while FTP and FTPS may spread the list
 * over several threads that store in parallel but go live in list order. cancel() sets a flag and
 * reaches the registered connections under m_clientMutex; both routes look at the flag between
 * steps and after failures.
 */
#include "publish/UploadFTPS.h"

#include "platform/Alert.h"
#include "publish/TransferSettings.h"
#include "publish/UploadWording.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The first line of a run's log. The text functions below take the log so far and return it with
// one more paragraph, so the result must be assigned back or the history is lost.
const QString kLogStart = QStringLiteral("Connection Log");
const QString kPassive = QStringLiteral("Passive");
const QString kActive = QStringLiteral("Active");
// How many files (and bytes) of one folder an SFTP run sends before their check.
constexpr int kSftpGroupFiles = 32;
constexpr qint64 kSftpGroupBytes = 8 * 1024 * 1024;

QString connectedFtpText(const QString &log, const QString &host, const QString &port, const QString &label)
{
    // All four values go into a single arg() call, which replaces them in one pass. Text already
    // in the log that happens to contain "%2" therefore stays as it is.
    return QStringLiteral("%1\n\n**Connected successfully to %2 on port %3 using protocol %4.").arg(log, host, port, label);
}

QString connectedSftpText(const QString &log, const QString &host, int port)
{
    return QStringLiteral("%1\n\n**Connected successfully to %2 on port %3 using protocol %4.")
        .arg(log, host, QString::number(port), QStringLiteral("SFTP"));
}

QString loggedInText(const QString &log, const QString &user)
{
    return QStringLiteral("%1\n\n**Logged in successfully using username %2 and the specified password").arg(log, user);
}

// Serves the SFTP route. A login refused over FTP or FTPS goes through refusedLoginText() instead,
// which can also quote the server's reply.
QString loginFailureText(const QString &log, const QString &user)
{
    return QStringLiteral("%1\n\n**Not able to log in using username %2 and the specified password. This type of error "
                          "is usually caused when the incorrect username or password is entered into FTP Settings. "
                          "Please double check FTP Settings and contact your web host provider to verify these "
                          "details if needed.")
        .arg(log, user);
}

QString initialisedText(const QString &log)
{
    return QStringLiteral("%1\n\n**Successfully initialized connection").arg(log);
}

QString initialisationFailureText(const QString &log)
{
    return QStringLiteral("%1\n\n**Not able to initialize connection").arg(log);
}

QString folderChangedText(const QString &log, const QString &dir)
{
    return QStringLiteral("%1\n\nSuccessfully changed to remote directory %2").arg(log, dir);
}

QString uploadedText(const QString &log, const QString &name)
{
    return QStringLiteral("%1\n\nSuccessfully uploaded file %2").arg(log, name);
}

QString removedText(const QString &log, const QString &path)
{
    return QStringLiteral("%1\n\nSuccessfully removed file %2").arg(log, path);
}

QString removalFailureText(const QString &log, const QString &path, const QString &raw)
{
    return QStringLiteral("%1\n\nNot able to remove file %2 from the server, so it is still live there.\n\nPlease "
                          "try again, or remove it with your web host's file manager.\n\nRaw Log:\n\n%3")
        .arg(log, path, raw);
}

QString refusedLoginText(const QString &log, const QString &host, const QString &port, const QString &protocol,
                         const QString &user, const QString &reply, const QString &raw)
{
    return QStringLiteral("%1\n\n**Connected to %2 on port %3 using protocol %4, but the server refused the user name "
                          "%5 or its password.\n\nServer reply: %6\n\nPlease check the user name and password in "
                          "FTP Settings: they must be exactly those your web host provider gave you. Re-typing them "
                          "usually corrects an accidental typo.\n\nRaw Log:\n\n%7")
        .arg(log, host, port, protocol, user, reply.isEmpty() ? QStringLiteral("(none)") : reply, raw);
}

QString folderFailureText(const QString &log, const QString &dir, const QString &raw)
{
    return QStringLiteral("%1\n\nNot able to access remote directory %2.\n\nIncorrect FTP server remote path is a "
                          "common cause for this error. The remote path should be the path to a folder available on "
                          "the FTP server.  If needed, please contact your web host provider to ensure your FTP "
                          "account has the appropriate permission to upload to this folder, please also verify your "
                          "account has sufficient free disk space.\n\nRaw Log:\n\n%3")
        .arg(log, dir, raw);
}

QString ftpUploadFailureText(const QString &log, const QString &name, const QString &raw)
{
    return QStringLiteral("%1\n\nNot able to upload file %2.\n\nPlease try again.  If you continue to receive this "
                          "error, please contact your web host provider to verify your FTP account has the appropriate "
                          "settings, permissions and available disk space.\n\nIn addition, you may also try turning "
                          "off the Passive Mode switch under FTP Settings.\n\nRaw Log:\n\n%3")
        .arg(log, name, raw);
}

// Takes no raw error, unlike the FTP version; uploadFTPS() appends a reason itself when the folder
// or file name was refused.
QString sftpUploadFailureText(const QString &log, const QString &path)
{
    return QStringLiteral("%1\n\nNot able to upload file %2.\n\nIncorrect remote path is a common cause for this "
                          "error. The remote path should be the path to a folder available on the FTP server.  Please "
                          "contact your web host provider to ensure your FTP account has the appropriate permission "
                          "to upload to this folder, please also verify your account has sufficient free disk space.")
        .arg(log, path);
}

// A placing whose answer a lost connection cut off, when the server could
// not be asked afterwards.
QString mayBeLiveText(const QString &log, const QString &file)
{
    return log + QStringLiteral("\n\n") + UploadWording::mayBeLiveAfterLoss(file);
}

} // namespace

QString UploadFTPS::ftpConnectionFailureText(const QString &log, const QString &host, const QString &port,
                                             const QString &mode, const QString &user, const QString &raw)
{
    const QString label = QStringLiteral("FTP");
    // The label fills %4 and %7 and the port fills %3 and %8, which is why both are passed twice.
    // With the raw error as %9 this uses all nine values one arg() call can take, so a further
    // placeholder would need another way in.
    return QStringLiteral(
               "%1\n\n**Not able to connect to %2 on port %3 using protocol %4. Mode %5. The connection was attempted "
               "using username %6 and the specified password. \n\nCommon causes:\n\n1. Incorrect Username and "
               "Password. Please make sure these are the exact same as provided by your web host provider. Re-typing "
               "them into the settings fields will usually help correct accidentally made typos.\n\n2. Incorrect "
               "Server: Make sure you use the domain name as is, do not add http://, www. or any other prefix unless "
               "advised by your web host provider.  You may also try the numeric IP address for your domain "
               "name.\n\n3. Incorrect type of connection protocol: You have selected to connect with %7, please "
               "verify this type of connection is supported for your account.\n\n4. Incorrect server port number. "
               "The current connection was attempted using port number %8.\n\n5. Your firewall could be blocking "
               "the connection.  To test if this is the cause, try switching to a different network. For example, if "
               "you are having trouble connecting via a mobile network, try with wifi. \n\n6. Open FTP Settings, set "
               "Classic Mode switch to ON and try again\n\n7. Invalid FTP account settings. Your account settings "
               "might be out of date from the settings on your web server, please contact your web host provider to "
               "ensure all settings are accurate and up to date. You may also test the connection with another FTP "
               "client tool such as FileZilla (free for both Mac and PC)\n\nRaw Log:\n\n%9")
        .arg(log, host, port, label, mode, user, label, port, raw);
}

QString UploadFTPS::ftpsConnectionFailureText(const QString &log, const QString &host, const QString &port,
                                              const QString &mode, const QString &user, const QString &raw)
{
    // The label is passed three times, for %4, %7 and %8, and the port twice, for %3 and %9.
    // Adding the raw error with + also keeps any percent signs in it from being read as
    // placeholders.
    const QString label = QStringLiteral("FTP/SSL");
    // Ten arguments: QString::arg takes nine at a time, and the raw error ends the text.
    return QStringLiteral(
               "%1\n\n**Not able to connect to %2 on port %3 using protocol %4. Mode %5. The connection was attempted "
               "using username %6 and the specified password. \n\nHow to troubleshoot:\n\n- Check Username and "
               "Password. Please make sure these are the exact same as provided by your web host provider. Re-typing "
               "them into the settings fields will usually help correct accidentally made typos.\n\n- Check Server "
               "Address: Make sure you use the domain name as is, do not add http://, www. or any other prefix unless "
               "advised by your web host provider.  You may also try the numeric IP address for your domain "
               "name.\n\n- Check type of connection protocol: You have selected to connect with %7. Please note %8 "
               "is not supported by all web host providers, please verify this type of connection is supported for "
               "your account.\n\n- Incorrect server port number. The current connection was attempted using port "
               "number %9.\n\n- Your firewall could be blocking the connection.  To test if this is the cause, try "
               "switching to a different network. For example, if you are having trouble connecting via a mobile "
               "network, try with wifi. \n\n- Invalid FTP account settings. Your account settings might be out of "
               "date from the settings on your web server, please contact your web host provider to ensure all "
               "settings are accurate and up to date. You may also test the connection with another FTP client tool "
               "such as FileZilla (free for both Mac and PC)\n\nRaw Log:\n\n")
               .arg(log, host, port, label, mode, user, label, label, port)
        + raw;
}

QString UploadFTPS::sftpConnectionFailureText(const QString &log, const QString &host, int port)
{
    const QString label = QStringLiteral("SFTP");
    const QString p = QString::number(port);
    // The label fills %4 to %6 and the port %3 and %7. There is no raw error here: uploadFTPS()
    // adds the last error itself, and only when a host key was refused.
    return QStringLiteral(
               "%1\n\n**Not able to connect to %2 on port %3 using protocol %4.\n\nCommon causes:\n\n1. Incorrect "
               "Server: Make sure you use the domain name as is, do not add http://, www. or any other prefix unless "
               "advised by your web host provider.  You may also try the numeric IP address for your domain "
               "name.\n\n2. Incorrect type of connection protocol: You have selected to connect with %5. Please note "
               "%6 is not supported by all web host providers, please verify this type of connection is supported "
               "for your account.\n\n3. Incorrect server port number. The current connection was attempted using "
               "port number %7.\n\n4. Your firewall could be blocking the connection.  To test if this is the cause, "
               "try switching to a different network. For example, if you are having trouble connecting via a "
               "mobile network, try with wifi. \n\n5. Invalid FTP account settings. Your account settings might be "
               "out of date from the settings on your web server, please contact your web host provider to ensure "
               "all settings are accurate and up to date. You may also test the connection with another FTP client "
               "tool such as FileZilla (free for both Mac and PC)")
        .arg(log, host, p, label, label, label, p);
}

UploadFTPS::UploadFTPS() = default;
UploadFTPS::~UploadFTPS() = default;

void UploadFTPS::grabCurrentSettings()
{
    grabCurrentSettings(TransferSettings());
}

// Takes a copy of everything a connection needs, so later edits to the settings do not reach a run
// in progress. Port and type arrive resolved: an unset type is "FTP" here, and an unset port with
// type "SFTP" is 22.
void UploadFTPS::grabCurrentSettings(const TransferSettings &s)
{
    server_local = s.value(TransferKeys::server);
    userName_local = s.value(TransferKeys::username);
    password_local = s.password();
    portnumber_local = s.port();
    remoteDirectory_local = s.value(TransferKeys::remotepath);
    FTPProtocolType_local = s.connectionType();
    caFile = s.caFile();
    determineFTPMode(s);
}

void UploadFTPS::determineFTPMode(const TransferSettings &s)
{
    FTPPassiveMode = s.passiveMode();
}

// Returns true only for the first button, "Yes"; any other outcome of the dialog leaves the key
// untrusted.
bool UploadFTPS::askToTrustHostKey(const TransferClient::HostKey &key)
{
    auto ask = [&key] {
        return Alert::run(QStringLiteral("Unknown Server Key"),
                          QStringLiteral("The server %1 on port %2 is not known yet. It identifies itself with the %3 "
                                         "key\n\n%4\n\nCompare this fingerprint with the one your web host provider "
                                         "gives. Trust this key and connect?")
                              .arg(key.host)
                              .arg(key.port)
                              .arg(key.type, key.fingerprint),
                          {QStringLiteral("Yes"), QStringLiteral("No")})
            == Alert::FirstButton;
    };
    // The dialog has to run on the application's thread. A caller already on that thread asks
    // directly, because a blocking queued call to one's own thread would wait for itself forever.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return ask();
    // Starts as false, so a call that is not delivered counts as a refusal. The queued lambda may
    // refer to locals here because this thread waits until it has run. The application's thread
    // must be processing events meanwhile: if it were itself waiting for this worker, neither
    // would go on.
    bool trusted = false;
    QMetaObject::invokeMethod(app, [&] { trusted = ask(); }, Qt::BlockingQueuedConnection);
    return trusted;
}

void UploadFTPS::cancel()
{
    // The flag is set under the same lock that client() and the helper threads hold while they
    // check it. A connection is thus either registered in time to be cancelled here, or created
    // late enough to see the flag.
    QMutexLocker lock(&m_clientMutex);
    m_cancelled.store(true);
    if (m_client)
        m_client->cancel();
    for (TransferClient *helper : std::as_const(m_helpers))
        helper->cancel();
}

// The number sent doubles as the index of the file where the run stopped: files go live in list
// order, so stopping at index 3 means files 0 to 2 were sent. A non-empty mayBeLive names the file
// whose state on the server is unknown.
QString UploadFTPS::cancelledText(const QString &log, int sent, int total, const QString &mayBeLive)
{
    if (!mayBeLive.isEmpty())
        return QStringLiteral("%1\n\nUpload cancelled by the user: %2 of %3 files were sent (listed above). %4 Nothing "
                              "more was sent.")
            .arg(log)
            .arg(sent)
            .arg(total)
            .arg(UploadWording::mayBeLiveAfterCancel(mayBeLive));
    return QStringLiteral("%1\n\nUpload cancelled by the user: %2 of %3 files were sent (listed above); nothing more "
                          "was sent.")
        .arg(log)
        .arg(sent)
        .arg(total);
}

QString UploadFTPS::mayBeLive() const
{
    QMutexLocker lock(&m_clientMutex);
    return m_mayBeLive;
}

void UploadFTPS::setMayBeLive(const QString &file)
{
    // sendShare() calls this while holding run.mutex, so code that holds m_clientMutex must not
    // wait for run.mutex, or two threads could block each other.
    QMutexLocker lock(&m_clientMutex);
    m_mayBeLive = file;
}

// Turns a pending cancel into the final report. On true the caller must return without reporting
// again. The name passed in replaces the stored one even when it is empty.
bool UploadFTPS::stopIfCancelled(QString &log, int index, const QString &mayBeLive)
{
    if (!m_cancelled.load())
        return false;
    setMayBeLive(mayBeLive);
    log = cancelledText(log, index, int(uploadItemArray.size()), mayBeLive);
    report(false, log, index);
    return true;
}

QString UploadFTPS::withNotices(const QString &log, TransferClient *from)
{
    QString out = log;
    // No connection given means the main one. sendShare() passes its own, because notices belong
    // to the connection they arose on and a helper's would otherwise not be found.
    if (!from)
        from = m_client.get();
    if (from)
        for (const QString &notice : from->takeNotices())
            out += QStringLiteral("\n\n") + notice;
    return out;
}

TransferClient &UploadFTPS::client()
{
    QMutexLocker lock(&m_clientMutex);
    // Built on first use and then kept, so createNewFolder() and a following upload share one
    // connection. Settings grabbed after this point no longer affect it.
    if (!m_client) {
        m_client = newClient();
        // A cancel that came before the client existed had nothing to act on, so it is passed on
        // here; otherwise the new client would start connecting.
        if (m_cancelled.load())
            m_client->cancel();
    }
    return *m_client;
}

// Helper threads call this at the same time as each other. It only reads the members, so those
// must not change while a run is going.
std::unique_ptr<TransferClient> UploadFTPS::newClient()
{
    TransferClient::Options o;
    // Any type other than "SFTP" or "FTPS" is treated as plain FTP.
    o.protocol = FTPProtocolType_local == QLatin1String("SFTP")   ? TransferClient::Protocol::SFTP
                 : FTPProtocolType_local == QLatin1String("FTPS") ? TransferClient::Protocol::FTPS
                                                                  : TransferClient::Protocol::FTP;
    o.host = server_local;
    o.port = portnumber_local;
    o.user = userName_local;
    o.password = password_local;
    o.passive = FTPPassiveMode;
    o.caFile = caFile;
    o.knownHostsFile = knownHostsFile;
    o.connectTimeoutMs = connectTimeoutMs;
    o.idleTimeoutMs = idleTimeoutMs;
    // A confirm function set on this object takes the place of the dialog, which serves as the
    // default.
    o.confirmHostKey = confirmHostKey ? confirmHostKey : TransferClient::HostKeyConfirm(&askToTrustHostKey);
    return std::make_unique<TransferClient>(o);
}

// During upload() this runs on whichever thread placed the file, with run.mutex held, so the
// delegate must cope with calls from worker threads and a slow one holds up the other connections.
// m_clientMutex is not held by the callers, so a delegate that calls cancel() or mayBeLive() does
// not block itself.
void UploadFTPS::report(bool result, const QString &details, int index)
{
    if (delegate)
        delegate->UploadUpdate(this, result, details, index);
}

QString UploadFTPS::remoteDirectoryFor(const UploadItem &item) const
{
    // Always below the login folder, also for folders given with a leading "/".
    return TransferClient::joinPath({remoteDirectory_local, item.remoteFolder});
}

void UploadFTPS::createNewFolder(const QString &name)
{
    // One connection serves the folder and the list; a failure here is
    // silent and shows again, reported, when the list is sent.
    TransferClient &c = client();
    // The client is not disconnected afterwards; upload() and uploadFTPS() get the same one from
    // client().
    if (c.connect() != TransferClient::Stage::Connected)
        return;
    c.createDirectory(TransferClient::joinPath({remoteDirectory_local, name}));
}

// Sends the whole list, not one file, and the names below mislead too: uploadFTPS() is the SFTP
// route, while upload() handles both FTP and FTPS.
void UploadFTPS::uploadSingleFile()
{
    if (FTPProtocolType_local == QLatin1String("SFTP"))
        uploadFTPS();
    else
        upload();
}

// Each connection takes the next file of the list and stores it under its
// temporary name, then waits until every file before it stands under its
// name before renaming it: the server's files go live, and the reports
// and the log follow, in the list's order, as on one connection. The first
// failure in that order ends the run; files the others had stored after it
// are removed again.
struct UploadFTPS::Run
{
    // Guards next, placed, ended and log. The count and the repeated flags are filled in before
    // the first thread starts and are not changed afterwards, so they are read without it.
    std::mutex mutex;
    std::condition_variable turn;
    int count = 0;
    // Runs ahead of placed: the files between the two are being stored or waiting for their turn.
    int next = 0;   // the next file to take
    // File i may go live when this equals i, and it becomes i + 1 once that file stands.
    int placed = 0; // files standing under their names, in order
    // Set by the first failure or cancel and not cleared again; a connection that sees it takes no
    // further file.
    bool ended = false;
    QString log;
    // Files whose folder and name an earlier file of the list has: stored
    // ahead, the two would share one temporary name.
    std::vector<bool> repeated;
};

void UploadFTPS::upload()
{
    TransferClient &c = client();
    const bool ftps = FTPProtocolType_local == QLatin1String("FTPS");
    const QString port = QString::number(portnumber_local);
    // FTPS data always goes passively (see TransferClient); say so truthfully.
    const QString mode = c.usesPassiveMode() ? kPassive : kActive;
    QString log = kLogStart;
    const TransferClient::Stage stage = c.connect();
    // A cancel makes the connection attempt fail too, so the flag is looked at first; otherwise
    // the user's own cancel would be reported as a server problem.
    if (stage != TransferClient::Stage::Connected && stopIfCancelled(log, 0))
        return;
    // Has to come before the general test below, which would also match and blame the connection.
    if (stage == TransferClient::Stage::LoginFailed) {
        // The server answered: the connection is fine, the login is not.
        log = refusedLoginText(log, server_local, port, ftps ? QStringLiteral("FTP/SSL") : QStringLiteral("FTP"),
                               userName_local, c.lastServerRefusal(), c.lastError());
        report(false, log, 0);
        return;
    }
    if (stage != TransferClient::Stage::Connected) {
        log = ftps ? ftpsConnectionFailureText(log, server_local, port, mode, userName_local, c.lastError())
                   : ftpConnectionFailureText(log, server_local, port, mode, userName_local, c.lastError());
        report(false, log, 0);
        return;
    }
    log = connectedFtpText(log, server_local, port, ftps ? QStringLiteral("FTP/SSL") : QStringLiteral("FTP"));
    // Lives on this stack while the helpers hold a reference to it, so no return may come between
    // starting the threads and joining them.
    Run run;
    run.log = log;
    run.count = int(uploadItemArray.size());
    QSet<QString> targets;
    for (const UploadItem &item : std::as_const(uploadItemArray)) {
        // With two items for folder "img" named "a.jpg", the first gets false and the second true.
        // The second is then stored in its own turn, after the first has gone live.
        const QString target = remoteDirectoryFor(item) + u'/' + item.remoteFileName;
        run.repeated.push_back(targets.contains(target));
        targets.insert(target);
    }
    // This thread counts as one connection, hence the minus one. If the division gives 3 and
    // kConnections allows it, two helpers start. With fewer files than kFilesPerConnection it
    // gives 0, so helpers is -1 and the loop does not run.
    const int helpers = std::min(kConnections, run.count / kFilesPerConnection) - 1;
    std::vector<std::thread> threads;
    for (int h = 0; h < helpers; ++h)
        threads.emplace_back([this, &run] {
            // A further connection the server refuses only leaves its share to the others.
            std::unique_ptr<TransferClient> helper = newClient();
            {
                // Check and registration happen under one lock, so cancel() cannot slip between
                // them and miss this helper.
                QMutexLocker lock(&m_clientMutex);
                if (m_cancelled.load())
                    return;
                m_helpers.append(helper.get());
            }
            // A helper that cannot connect has not taken a file yet, so no other connection is
            // left waiting for its turn.
            if (helper->connect() == TransferClient::Stage::Connected)
                sendShare(*helper, run);
            helper->disconnect();
            // The pointer must leave the list before the helper is destroyed, or cancel() could
            // call a dead object. The lock is declared after the helper, so it is released first
            // and the helper is destroyed after that.
            QMutexLocker lock(&m_clientMutex);
            m_helpers.removeOne(helper.get());
        });
    sendShare(c, run);
    // The main share can finish while helpers are still storing or placing. Only after the joins
    // can run.placed and run.log be read without the lock.
    for (std::thread &t : threads)
        t.join();
    // Removals wait until the whole list is live, so a failed or cancelled upload takes nothing
    // off the server. With an empty upload list 0 equals 0 and the removals run alone.
    if (run.placed == run.count && !removeItemArray.isEmpty())
        removeListed(c, run.log);
    c.disconnect();
}

// The loop each connection runs: take an index, store the file ahead if possible, wait for the
// turn, make it live, report. Network calls are made without run.mutex so the others can go on
// storing. Reports and log changes are made with it, which keeps them one at a time.
void UploadFTPS::sendShare(TransferClient &c, Run &run)
{
    QSet<QString> entered; // folders this connection knows to exist
    for (;;) {
        int i = 0;
        {
            // Reading and advancing next under the lock gives each index to one connection.
            // Indices are handed out in ascending order, so every earlier file is already in
            // someone's hands.
            const std::lock_guard<std::mutex> lock(run.mutex);
            if (run.ended || run.next >= run.count)
                return;
            i = run.next++;
        }
        const UploadItem &item = uploadItemArray.at(i);
        const QString rel = remoteDirectoryFor(item);
        const QString dir = QStringLiteral("/") + rel;
        // A folder that cannot be entered is not reported at once: the connection still waits for
        // its turn, so that earlier files are reported first.
        bool inFolder = entered.contains(rel);
        if (!inFolder && !m_cancelled.load() && c.enterDirectory(rel)) {
            entered.insert(rel);
            inFolder = true;
        }
        // Stored ahead under the temporary name where the server allows one
        // and no earlier file has the same name; otherwise stored whole in its turn.
        const bool ahead = inFolder && !run.repeated[size_t(i)] && c.storesThroughTemporary(item.remoteFileName);
        // Here ok means ready for the turn. For a file not stored ahead nothing has been sent yet,
        // and ok merely says that its folder was entered.
        bool ok = inFolder && (!ahead || c.storeTemporary(item.localPath, rel, item.remoteFileName));
        // Copied now, so the report shows this failure and not the outcome of a later call on the
        // connection.
        QString raw = ok ? QString() : c.lastError();
        std::unique_lock<std::mutex> lock(run.mutex);
        // A connection holding file 5 sleeps until placed is 5, while the holder of file 4 goes
        // first. This cannot stall: the holder of the lowest open index has nobody to wait for,
        // and it either advances placed or sets ended.
        run.turn.wait(lock, [&] { return run.ended || run.placed == i; });
        if (run.ended) {
            // Released before the server is contacted, so the other connections can wake and leave
            // without waiting for this clean-up.
            lock.unlock();
            if (ahead && ok)
                c.discardTemporary(rel, item.remoteFileName);
            return;
        }
        // Its turn: the others wait for this one, so the log is this connection's alone.
        lock.unlock();
        // The lock is free during the rename or the full upload, so others may still take and
        // store files; they cannot pass their own wait until placed moves on.
        if (ok) {
            ok = ahead ? c.placeTemporary(item.localPath, rel, item.remoteFileName)
                       : c.upload(item.localPath, rel, item.remoteFileName);
            // A rename a Cancel or a lost connection cut off leaves the copy behind.
            if (!ok)
                raw = c.lastError();
            if (!ok && ahead)
                c.discardTemporary(rel, item.remoteFileName);
        }
        lock.lock();
        QString &log = run.log;
        // Assumes failure: the one branch that made a file live clears it, so every other outcome
        // ends the run.
        bool end = true;
        // Tested before the folder and upload failures because a cancel causes those as well. A
        // file that went live despite the cancel still counts as sent and takes the success
        // branch; the next file to be taken then reports the cancel.
        if (m_cancelled.load() && !ok) {
            // The file whose placing the Cancel cut off, when the server could not say.
            const QString mayBeLive = c.mayBeLive().isEmpty() ? QString() : item.remoteFileName;
            setMayBeLive(mayBeLive);
            // Files 0 to i - 1 are live at this point, so i is also the number sent: a stop at
            // index 3 of 10 reads "3 of 10 files were sent".
            log = cancelledText(log, i, run.count, mayBeLive);
            report(false, log, i);
        } else if (!inFolder) {
            log = folderFailureText(log, dir, raw);
            report(false, log, i);
        } else {
            log = folderChangedText(log, dir);
            if (ok) {
                log = uploadedText(withNotices(log, &c), item.remoteFileName);
                report(true, log, i);
                // Opens the turn for file i + 1; its holder wakes at the notification below.
                run.placed = i + 1;
                end = false;
            } else {
                log = ftpUploadFailureText(withNotices(log, &c), item.remoteFileName, raw);
                if (!c.mayBeLive().isEmpty()) {
                    log = mayBeLiveText(log, item.remoteFileName);
                    setMayBeLive(item.remoteFileName);
                }
                report(false, log, i);
            }
        }
        run.ended = run.ended || end;
        // Each waiting connection waits for a different index. Waking a single one could pick the
        // wrong connection, which would go back to sleep while the right one slept on.
        run.turn.notify_all();
        if (end)
            return;
    }
}

// The SFTP route. The connection stages are logged in the order they are reached, so a failed
// channel follows the lines for a successful connection and login, and the reader sees how far it
// got.
void UploadFTPS::uploadFTPS()
{
    TransferClient &c = client();
    QString log = kLogStart;
    const TransferClient::Stage stage = c.connect();
    // As over FTP, a cancel that broke the connection attempt is reported as a cancel and not as a
    // server fault.
    if (stage != TransferClient::Stage::Connected && stopIfCancelled(log, 0))
        return;
    // Has to be handled before the "Connected successfully" line is added. The login and channel
    // failures come after it, because by then the server had been reached.
    if (stage == TransferClient::Stage::ConnectFailed) {
        log = sftpConnectionFailureText(log, server_local, portnumber_local);
        // A refused or untrusted host key is no typing error: name the key.
        if (!c.refusedHostKey().fingerprint.isEmpty())
            log += QStringLiteral("\n\n") + c.lastError();
        report(false, log, 0);
        return;
    }
    log = connectedSftpText(log, server_local, portnumber_local);
    if (stage == TransferClient::Stage::LoginFailed) {
        log = loginFailureText(log, userName_local);
        report(false, log, 0);
        return;
    }
    log = loggedInText(log, userName_local);
    if (stage == TransferClient::Stage::ChannelFailed) {
        log = initialisationFailureText(log);
        report(false, log, 0);
        return;
    }
    log = initialisedText(log);
    const int count = int(uploadItemArray.size());
    // There is no step in the loop head: i moves on below by the number of files that went live.
    for (int i = 0; i < count;) {
        if (stopIfCancelled(log, i))
            return;
        // The next files for the same folder go together (their sizes are
        // checked with one listing); a bounded group keeps progress moving.
        const QString rel = remoteDirectoryFor(uploadItemArray.at(i));
        // Only neighbours are grouped, which keeps the list's order: folders a, a, b, a make
        // groups of 2, 1 and 1.
        QList<TransferClient::FileToSend> group;
        qint64 groupBytes = 0;
        // The limits are tested before a file is added, so the last one may overshoot: files of 5
        // MB go in pairs, since 5 is below 8 and 10 is not. The first file enters whatever its
        // size, so a group is not empty and the outer loop moves on.
        for (int j = i; j < count && group.size() < kSftpGroupFiles && groupBytes < kSftpGroupBytes; ++j) {
            const UploadItem &item = uploadItemArray.at(j);
            if (remoteDirectoryFor(item) != rel)
                break;
            group.append({item.localPath, item.remoteFileName});
            // A file that does not exist counts as 0 bytes and stays in the group, so the failure
            // shows up when it is sent.
            groupBytes += QFileInfo(item.localPath).size();
        }
        const int first = i;
        // The callback gets an index within the group: with first at 32, k = 3 is item 35 of the
        // whole list. It extends the same log the code below goes on using.
        const int placed = c.uploadFiles(rel, group, [&](int k) {
            log = uploadedText(withNotices(log), TransferClient::joinPath({rel, group.at(k).name}));
            // The last report carries the whole log, as over FTP: what the
            // user reads after the run, notes on cut-off placings included.
            report(true, first + k == count - 1 ? log : QStringLiteral("Success"), first + k);
        });
        // After a partial group i stands on the file that failed: first 32 with 5 placed gives 37.
        // The cancel text uses it as the number sent and the failure report as the index.
        i = first + placed;
        if (placed == group.size())
            continue;
        // Asked before the failure text is built, because a cancel also leaves a group short. The
        // client's own note of a possibly live file goes along.
        if (stopIfCancelled(log, i, c.mayBeLive()))
            return;
        // A refused name is named with its reason.
        const UploadItem &item = uploadItemArray.at(i);
        log = sftpUploadFailureText(withNotices(log), TransferClient::joinPath({rel, item.remoteFileName}));
        // A refused folder takes precedence over a refused file name. When both reasons are empty,
        // nothing is added to the general text.
        const QString why = TransferClient::refusedFolderReason(rel).isEmpty()
                                ? TransferClient::refusedNameReason(item.remoteFileName)
                                : TransferClient::refusedFolderReason(rel);
        if (!why.isEmpty())
            log += QStringLiteral("\n\n") + why;
        // The name comes from the client and not from item, since the client was handed the whole
        // group.
        if (const QString live = c.mayBeLive(); !live.isEmpty()) {
            log = mayBeLiveText(log, live);
            setMayBeLive(live);
        }
        report(false, log, i);
        return;
    }
    // Reached once every group was placed in full, or at once when there is nothing to upload. The
    // result is not needed because removeListed() reports its own failures.
    removeListed(c, log);
}

// Removes the listed files one by one, reporting each, and returns true when all are gone. Both
// routes call it after the last upload, on the main connection.
bool UploadFTPS::removeListed(TransferClient &c, QString &log)
{
    // Removal reports continue the numbering of the uploads: after 10 uploads, the removal at k =
    // 2 is reported as index 12.
    const int first = int(uploadItemArray.size());
    // Every file was sent by then: a Cancel stops the removals alone.
    auto cancelled = [&](int k) {
        if (!m_cancelled.load())
            return false;
        // Passing first twice makes the text say that all uploads were sent, for example "10 of
        // 10"; the added sentence then counts the removals alone, where k is the number done
        // before the stop.
        log = cancelledText(log, first, first) + QStringLiteral(" %1 of %2 files to take off the server were removed.")
                                                     .arg(k)
                                                     .arg(removeItemArray.size());
        report(false, log, first + k);
        return true;
    };
    for (int k = 0; k < removeItemArray.size(); ++k) {
        if (cancelled(k))
            return false;
        const UploadItem &item = removeItemArray.at(k);
        const QString rel = remoteDirectoryFor(item);
        const QString path = TransferClient::joinPath({rel, item.remoteFileName});
        // The first failure ends the removals, so the remaining files stay on the server. The
        // cancel test is repeated inside because a cancel can cut a removal off; the file at k is
        // then not counted as removed.
        if (!c.removeFile(rel, item.remoteFileName, true)) {
            if (cancelled(k))
                return false;
            log = removalFailureText(log, path, c.lastError());
            report(false, log, first + k);
            return false;
        }
        log = removedText(log, path);
        report(true, log, first + k);
    }
    return true;
}
