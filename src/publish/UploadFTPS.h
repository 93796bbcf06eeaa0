#pragma once
// The transfer object: sends a list of files to the user's web server over
// FTP, FTPS or SFTP with the publishing settings, one connection for the
// whole list, and reports each stored file and the failure that ends a run
// to its delegate with the growing connection log. Synchronous: use it on a
// worker thread (UploadRun does).
#include <QList>
#include <QString>
#include <QMutex>
#include <atomic>
#include <memory>

#include "platform/TransferClient.h"

class TransferSettings;
class UploadFTPS;

// One file to send.
struct UploadItem
{
    QString localPath;      // full path of the local file
    QString remoteFolder;   // folder below the remote path; "" for the remote path itself
    QString remoteFileName; // name on the server
    QString dropboxLink;
    QString imageName;
    int imageIndex = 0;
    bool originalImageFlag = false;

    static UploadItem with(const QString &localPath, const QString &remoteFolder, const QString &remoteFileName)
    {
        UploadItem item;
        item.localPath = localPath;
        item.remoteFolder = remoteFolder;
        item.remoteFileName = remoteFileName;
        return item;
    }
};

class UploadFTPSViewDelegate
{
public:
    virtual ~UploadFTPSViewDelegate() = default;
    // After every stored item and after the failure that ends a run; called
    // on the transfer's thread.
    virtual void UploadUpdate(UploadFTPS *sender, bool uploadResult, const QString &uploadDetails, int fileCounter) = 0;
    virtual void sendMailUpdate(UploadFTPS *sender, bool sendResult, const QString &sendDetails)
    {
        Q_UNUSED(sender) Q_UNUSED(sendResult) Q_UNUSED(sendDetails)
    }
};

class UploadFTPS
{
public:
    UploadFTPS();
    ~UploadFTPS();

    UploadFTPSViewDelegate *delegate = nullptr;
    QList<UploadItem> uploadItemArray;
    // Remote files to remove once every item stands under its name (their
    // local paths unused), reported after the items with the indexes that
    // follow theirs; a folder they leave empty goes too.
    QList<UploadItem> removeItemArray;

    QString server_local;
    QString userName_local;
    QString password_local;
    int portnumber_local = 21;
    QString remoteDirectory_local;
    QString FTPProtocolType_local = QStringLiteral("FTP");
    bool FTPPassiveMode = true;

    // Connection details that are not user settings.
    QString caFile;
    QString knownHostsFile;
    int connectTimeoutMs = 15000;
    int idleTimeoutMs = 15000;
    TransferClient::HostKeyConfirm confirmHostKey; // none: asks through Alert on the main thread

    void grabCurrentSettings();
    void grabCurrentSettings(const TransferSettings &settings);
    void determineFTPMode(const TransferSettings &settings);

    // Creates remote path / name; failures are silent.
    void createNewFolder(const QString &name);
    // Sends the whole list by the protocol's route.
    void uploadSingleFile();
    void upload();     // FTP and FTPS
    void uploadFTPS(); // SFTP

    // Stops the run from any thread: the file in transfer is abandoned (its
    // temporary copy never becomes the live file), no further file is sent,
    // and the run reports a failure whose log says what was sent.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    // The log text of a cancelled run; `mayBeLive` names a file the server
    // was putting in place when the Cancel came and that it may have put live.
    static QString cancelledText(const QString &log, int sent, int total, const QString &mayBeLive = QString());
    // After a cancelled run, or one that lost its connection while a file
    // was put in place: the file that may have gone live, or empty.
    QString mayBeLive() const;

    // A connection of its own with these settings, not yet connected (for a
    // look at the server before a run).
    std::unique_ptr<TransferClient> newClient();

    // The folder under the login folder that an item goes to.
    QString remoteDirectoryFor(const UploadItem &item) const;

    // Asks the user through Alert (on the main thread) whether to trust a host key.
    static bool askToTrustHostKey(const TransferClient::HostKey &key);

    // Log texts.
    static QString ftpConnectionFailureText(const QString &log, const QString &host, const QString &port,
                                            const QString &mode, const QString &user, const QString &raw);
    static QString ftpsConnectionFailureText(const QString &log, const QString &host, const QString &port,
                                             const QString &mode, const QString &user, const QString &raw);
    static QString sftpConnectionFailureText(const QString &log, const QString &host, int port);

    // At most this many connections send one list (files still go live in
    // the list's order); small lists go on one.
    static constexpr int kConnections = 3;
    static constexpr int kFilesPerConnection = 4;

private:
    struct Run;
    TransferClient &client();
    // One connection's share of an FTP/FTPS run (see upload()).
    void sendShare(TransferClient &c, Run &run);
    void report(bool result, const QString &details, int index);
    // Removes removeItemArray on `c` after a complete list; false when a
    // removal failed or the run was cancelled (reported).
    bool removeListed(TransferClient &c, QString &log);

    bool stopIfCancelled(QString &log, int index, const QString &mayBeLive = QString());
    void setMayBeLive(const QString &file);
    QString withNotices(const QString &log, TransferClient *from = nullptr);

    mutable QMutex m_clientMutex;
    std::atomic<bool> m_cancelled{false};
    QString m_mayBeLive; // under m_clientMutex
    std::unique_ptr<TransferClient> m_client;
    QList<TransferClient *> m_helpers; // the run's further connections, for cancel()
};
