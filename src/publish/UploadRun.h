#pragma once
// Runs one transfer on a worker thread and hands every report to the
// owner's thread, in order, each with its own index, result and log. A run
// ends exactly once (finished), after the transfer's thread is done; an
// empty list ends at once. One run at a time per UploadRun. cancel() stops
// a run at the next transfer boundary or inside the file in transfer; a
// cancelled run ends as a failure with wasCancelled() true.
#include <QObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "publish/UploadFTPS.h"

class QThread;
class TransferSettings;

class UploadRun : public QObject
{
    Q_OBJECT
public:
    // Adjusts the transfer object before it starts (CA file, time-outs, host-key answers).
    using Configure = std::function<void(UploadFTPS &)>;

    explicit UploadRun(QObject *parent = nullptr);
    ~UploadRun() override;

    // Takes the settings now and sends `items` (after creating `folderName`
    // under the remote path when it is not empty), then removes the remote
    // files `removals` name. False when a run is under way: nothing is
    // started then.
    bool start(const QList<UploadItem> &items, const QString &folderName, const TransferSettings &settings,
               const Configure &configure = {}, const QList<UploadItem> &removals = {});
    bool start(const QList<UploadItem> &items, const QString &folderName = QString());

    bool isRunning() const { return m_running; }
    // Asks the run under way to stop; its end follows soon.
    void cancel();
    // Whether the last run ended because it was cancelled.
    bool wasCancelled() const { return m_cancelled; }
    // After a run that was cancelled or lost its connection: the file the
    // server was putting in place then, when it could not say whether it
    // did; else empty.
    QString mayBeLive() const { return m_mayBeLive; }
    // Steps of the run: the files to send and the files to remove.
    int itemCount() const { return m_count + m_removals; }

    // The closing alert of a run that did not succeed, the same on every
    // road that uploads: a Cancel counts the files the server holds, and
    // either names the file that may have gone live.
    QString notSentTitle() const;
    QString notSentText() const;

Q_SIGNALS:
    // One per report of the transfer.
    void reported(int index, bool result, const QString &details);
    // The end: every item stored, or the first failure (its index and log).
    void finished(bool success, int index, const QString &details);

private:
    void handleReport(int index, bool result, const QString &details);
    void threadDone();
    void end(bool success, int index, const QString &details);

    QThread *m_thread = nullptr;
    std::shared_ptr<UploadFTPS> m_transfer;
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    QString m_mayBeLive;
    bool m_running = false;
    int m_count = 0;    // files to send
    int m_removals = 0; // remote files to remove after them
    int m_endIndex = 0;
    bool m_haveOutcome = false;
    bool m_outcome = false;
    int m_outcomeIndex = 0;
    QString m_outcomeDetails;
};
