#pragma once
// TransferClient: FTP, FTPS (explicit TLS) and SFTP uploads over libcurl.
//
// One client holds one libcurl handle and so one connection for every call
// made on it, which is many times faster than a connection per file.
// Synchronous: every call blocks the calling thread (never the main thread
// in the application). Remote paths are always relative to the folder the
// login opens; leading separators are dropped, repeated ones collapsed.
//
// Safety: FTPS requires TLS on control and data (capped at TLS 1.2, since
// TLS 1.3 data connections lose bytes with some servers) and checks the
// certificate against the system CAs or the given CA file. FTPS data always
// goes passively: active FTPS can store nothing and still report success.
// SFTP checks the server's host key against a known_hosts file of our own;
// an unknown key is offered to a confirmation callback (SHA-256
// fingerprint), a changed key is refused. After every store the remote size
// is compared with the local one (for SFTP files sent together, by one
// listing of their folder; a size the listing does not confirm is asked
// for on its own). Passwords never appear in URLs, logs,
// error texts or the library's debug output (ZIB_CURL_VERBOSE=1).
//
// Names are checked here whatever the caller sends: a remote folder may not
// hold ".." or control characters, a remote file name must be one plain
// component. Files are stored under a temporary name in their folder and
// renamed over the final name once complete, so a broken connection never
// leaves a cut file under the final name; a server that refuses renames
// gets direct stores (noted in notices()). An SFTP server's rename does not
// replace a file, so an existing one is moved aside under a name of its
// own, the new one renamed in and the old one removed; a placing cut off
// in between puts the old one back (see settleCutPlacement).
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class TransferClient
{
public:
    enum class Protocol { FTP, FTPS, SFTP };

    // How far connect() came.
    enum class Stage { ConnectFailed, LoginFailed, ChannelFailed, Connected };

    struct HostKey
    {
        QString host;
        int port = 0;
        QString type;        // "ssh-ed25519" ...
        QString fingerprint; // "SHA256:..." as ssh-keygen -l shows it
    };
    // Answers whether an unknown host key may be trusted (and remembered).
    using HostKeyConfirm = std::function<bool(const HostKey &)>;

    struct Options
    {
        Protocol protocol = Protocol::FTP;
        QString host;
        int port = 21;
        QString user;
        QString password;
        bool passive = true;
        QString caFile;         // CA bundle for FTPS; empty: the system CAs
        QString knownHostsFile; // SFTP host keys; empty: defaultKnownHostsFile()
        int connectTimeoutMs = 15000;
        int idleTimeoutMs = 15000; // no answer from the server for this long fails a call
        HostKeyConfirm confirmHostKey; // none: unknown keys are refused
    };

    explicit TransferClient(const Options &options);
    ~TransferClient();
    TransferClient(const TransferClient &) = delete;
    TransferClient &operator=(const TransferClient &) = delete;

    const Options &options() const { return m_options; }
    // Whether data connections go passively (always for FTPS).
    bool usesPassiveMode() const;

    // Connects and logs in (for SFTP also opens the channel). Once connected,
    // later calls return Connected at once.
    Stage connect();
    bool isConnected() const { return m_connected; }

    // Makes `dir` (relative to the login folder) the current folder,
    // creating missing folders on the way (FTP); for SFTP creates it.
    bool enterDirectory(const QString &dir);
    // Creates `dir` and missing parents; an existing folder is no failure.
    bool createDirectory(const QString &dir);
    // Stores the local file as dir/name, creating missing folders, and
    // checks the stored size.
    bool upload(const QString &localPath, const QString &dir, const QString &name);
    // The two halves of upload(), for sending on several connections while
    // files still go live in order: the file stored under its temporary
    // name (size checked), then renamed over its name. Where no temporary
    // name can be used (see storesThroughTemporary) upload() alone serves.
    bool storesThroughTemporary(const QString &name) const;
    bool storeTemporary(const QString &localPath, const QString &dir, const QString &name);
    bool placeTemporary(const QString &localPath, const QString &dir, const QString &name);
    // Removes what storeTemporary left when the file is not to be placed.
    void discardTemporary(const QString &dir, const QString &name);
    // A Cancel or a lost connection can cut off the answer to a rename the
    // server then carries out: the server is asked afterwards, and a file it
    // shows whole under its name counts as placed. When it cannot tell, the
    // last placing answers false and this names the file (dir/name) that may
    // be live; empty otherwise.
    QString mayBeLive() const { return m_mayBeLive; }
    // Size of a remote file, or -1.
    qint64 remoteSize(const QString &path);
    // Removes dir/name; a file the server no longer has counts as removed.
    // With `folderToo` the folder goes as well when that leaves it empty.
    bool removeFile(const QString &dir, const QString &name, bool folderToo = false);

    // Several files for one folder. SFTP stores each under its temporary
    // name, checks all stored sizes with one listing of the folder, then
    // renames each into place; other protocols send them one by one with
    // upload(). `placed(i)` runs for each file once it stands under its name,
    // in order. Answers how many were placed; lastError() says why the next
    // one was not.
    struct FileToSend
    {
        QString localPath;
        QString name;
    };
    int uploadFiles(const QString &dir, const QList<FileToSend> &files, const std::function<void(int)> &placed);
    // Regular files of a remote folder with their sizes, from one listing;
    // false when the folder could not be listed.
    bool listFolder(const QString &dir, QHash<QString, qint64> &sizes);

    void disconnect();

    // Stops the call in progress (from any thread) and refuses later calls
    // with lastError() "Cancelled".
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

    // Requests made on this client so far (a store, a listing, a list of
    // commands): what a run costs in waits for the server.
    int requestCount() const { return m_requests; }

    // Remarks for the connection log (a server refusing renames ...),
    // handed out once.
    QStringList takeNotices();

    // Why a remote folder or file name is refused; empty when it is fine.
    static QString refusedFolderReason(const QString &dir);
    static QString refusedNameReason(const QString &name);
    // The temporary name a file is stored under before it is renamed.
    static QString temporaryNameFor(const QString &name);
    // The name an SFTP file stands under while a new one replaces it.
    static QString asideNameFor(const QString &name);

    // The last failure in the library's words (the "raw log"); empty after success.
    QString lastError() const { return m_lastError; }
    // The server's last refusing reply line of the last request (FTP and
    // FTPS: "530 Login incorrect." and the like); empty when none came.
    QString lastServerRefusal() const;
    // The host key that was refused or declined on the last connect, if any.
    HostKey refusedHostKey() const { return m_refusedKey; }
    bool hostKeyChanged() const { return m_hostKeyChanged; }

    // Joins path parts with single "/" separators, relative (no leading "/").
    static QString joinPath(const QStringList &parts);
    // $XDG_DATA_HOME/zib/known_hosts
    static QString defaultKnownHostsFile();
    // "SHA256:" + unpadded base64 of the SHA-256 of a raw key blob.
    static QString fingerprintSha256(const QByteArray &keyBlob);

private:
    struct Handle;
    bool perform(const QByteArray &url, int *curlCode = nullptr);
    bool store(const QString &localPath, const QString &remote, const QString &name, qint64 size, bool checkSize = true);
    // Whether the folder and name may be used and the local file is there.
    bool mayStore(const QString &localPath, const QString &dir, const QString &name);
    bool placeStored(const QString &localPath, const QString &dir, const QString &name, qint64 size, bool nameMayExist);
    void forgetFolder(const QString &dir);
    bool checkStoredSize(const QString &remote, qint64 size, bool answered, qint64 stored);
    bool runCommands(const QString &dir, const QList<QByteArray> &commands, int *curlCode = nullptr);
    // Removes temporary files a failed or cancelled store left: on the
    // connection while it stands, and on a new one, briefly, after a Cancel
    // (the server is healthy then). The last error stays as it was.
    void removeTemporaries(const QString &dir, const QStringList &remoteTemps);
    // What cut a request off.
    enum class Cut { Cancel, LostConnection };
    // Runs `ask` briefly on a connection of its own after a cut (after a
    // Cancel with the Cancel lifted); the Cancel and the last error stand
    // again afterwards.
    void askAfterCut(Cut cut, const std::function<void()> &ask);
    // The commands that put dir/name's temporary copy under its name; with
    // `mayExist` a file there is moved aside first and removed afterwards,
    // with `clearAside` a copy an earlier cut-off left aside is dealt with
    // first (put back when the name is free, else removed).
    QList<QByteArray> sftpPlacing(const QString &dir, const QString &name, bool mayExist, bool clearAside) const;
    // After a cut-off rename of dir/name: whether the server put the file of
    // `size` bytes under its name (its temporary copy removed when still
    // there, an old file set aside put back when the new one is not there).
    bool settleCutPlacement(const QString &dir, const QString &name, qint64 size, Cut cut);
    QString absoluteRemote(const QString &relative) const;
    bool refuseFolder(const QString &dir);
    QByteArray urlFor(const QString &relativePath, bool directory) const;
    void setCommonOptions();
    friend struct TransferClientKeys;
    int handleHostKey(const QByteArray &blob, int keyType, int match);

    Options m_options;
    Handle *m_handle = nullptr;
    bool m_connected = false;
    QString m_entryPath; // the login folder, absolute
    QString m_lastError;
    HostKey m_refusedKey;
    bool m_hostKeyChanged = false;
    bool m_hostKeyDeclined = false;
    QString m_declinedFingerprint;
    std::atomic<bool> m_cancelled{false};
    bool m_renameRefused = false;
    QStringList m_notices;
    QString m_mayBeLive;
    QString m_settledTemporary; // removed, or looked for, by settleCutPlacement
    bool m_asking = false;      // inside askAfterCut: its time limit holds
    // SFTP folders made (or found) on this client: not asked for again. A
    // folder removed behind our back is made again by the store itself.
    QSet<QString> m_madeFolders;
    int m_requests = 0;
};
