/*
 * Runs a transfer on a worker thread and boils its reports down to one end. start() gives the
 * thread's lambda shared hold of the transfer and a relay; the relay queues each report to
 * handleReport() on the owner's thread, which keeps the first failure or the last expected index
 * as the outcome. When the thread has finished, threadDone() joins it, decides between cancelled,
 * failed and stored, and calls end(). The run's fields belong to the owner's thread, so they need
 * no lock.
 */
#include "publish/UploadRun.h"

#include "publish/TransferSettings.h"
#include "publish/UploadWording.h"

#include <QThread>
#include <algorithm>
#include <memory>

namespace {

// Hands each report to the run's thread without waiting; queued calls keep their order.
class Relay : public UploadFTPSViewDelegate
{
public:
    explicit Relay(UploadRun *run, std::function<void(int, bool, QString)> handler)
        : m_run(run), m_handler(std::move(handler))
    {
    }
    void UploadUpdate(UploadFTPS *, bool result, const QString &details, int index) override
    {
        // The queued call takes its own copy of the handler, since the relay may be gone with the
        // thread's lambda before the owner's event loop delivers it.
        auto handler = m_handler;
        QMetaObject::invokeMethod(m_run, [handler, index, result, details] { handler(index, result, details); },
                                  Qt::QueuedConnection);
    }

private:
    UploadRun *m_run;
    std::function<void(int, bool, QString)> m_handler;
};

} // namespace

UploadRun::UploadRun(QObject *parent) : QObject(parent) {}

UploadRun::~UploadRun()
{
    // Nobody waits for the result any more.
    if (m_transfer)
        m_transfer->cancel();
    // Blocks until the worker has left, because the relay holds a bare pointer to this object.
    // Reports still queued are dropped by Qt along with their receiver.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool UploadRun::start(const QList<UploadItem> &items, const QString &folderName)
{
    return start(items, folderName, TransferSettings());
}

bool UploadRun::start(const QList<UploadItem> &items, const QString &folderName, const TransferSettings &settings,
                      const Configure &configure, const QList<UploadItem> &removals)
{
    if (m_running)
        return false;
    m_running = true;
    m_count = int(items.size());
    // Removals follow a list of files only: nothing is taken away before
    // what replaces it is live.
    m_removals = items.isEmpty() ? 0 : int(removals.size());
    m_haveOutcome = false;
    m_cancelRequested = m_cancelled = false;
    m_mayBeLive.clear();
    if (items.isEmpty()) {
        // Nothing to send: the run ends at once, as a success with no report.
        QMetaObject::invokeMethod(this, [this] { end(true, -1, QString()); }, Qt::QueuedConnection);
        return true;
    }
    auto transfer = std::make_shared<UploadFTPS>();
    transfer->grabCurrentSettings(settings);
    transfer->uploadItemArray = items;
    if (m_removals > 0)
        transfer->removeItemArray = removals;
    // Comes after the settings so that it can override them, and before the thread starts, while
    // nothing else touches the transfer.
    if (configure)
        configure(*transfer);
    m_transfer = transfer;
    auto relay = std::make_shared<Relay>(this, [this](int i, bool r, const QString &d) { handleReport(i, r, d); });
    m_thread = QThread::create([transfer, relay, folderName] {
        transfer->delegate = relay.get();
        if (!folderName.isEmpty())
            transfer->createNewFolder(folderName);
        transfer->uploadSingleFile();
        transfer->delegate = nullptr;
    });
    // Emitted after the lambda has returned, so every report is already queued to this object and
    // threadDone() runs behind the last of them.
    connect(m_thread, &QThread::finished, this, &UploadRun::threadDone, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void UploadRun::cancel()
{
    if (!m_running || m_cancelRequested)
        return;
    m_cancelRequested = true;
    if (m_transfer)
        m_transfer->cancel();
}

void UploadRun::handleReport(int index, bool result, const QString &details)
{
    if (m_haveOutcome)
        return; // nothing counts after the end
    Q_EMIT reported(index, result, details);
    // Indexes run on from the files into the removals: with 3 files and 2 removals, a success at 2
    // is only the last file, and a success at 4 completes the run.
    if (!result || index >= m_count + m_removals - 1) {
        m_haveOutcome = true;
        m_outcome = result;
        m_outcomeIndex = index;
        m_outcomeDetails = details;
    }
}

void UploadRun::threadDone()
{
    // The finished signal comes from the thread while it is still winding down, and deleting a
    // running QThread aborts the program, hence the wait.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (m_transfer)
        m_mayBeLive = m_transfer->mayBeLive();
    m_transfer.reset();
    // A run stopped before its last file ends as cancelled, never as a success.
    if (m_cancelRequested && !(m_haveOutcome && m_outcome)) {
        // A Cancel that came after the last step had succeeded does not get here; that run stays a
        // success.
        m_cancelled = true;
        if (m_haveOutcome)
            end(false, m_outcomeIndex, m_outcomeDetails);
        else
            end(false, 0, UploadFTPS::cancelledText(QStringLiteral("Connection Log"), 0, m_count));
        return;
    }
    if (m_haveOutcome)
        end(m_outcome, m_outcomeIndex, m_outcomeDetails);
    else
        end(false, 0, QStringLiteral("Connection Log\n\nThe transfer stopped before every file was sent."));
}

void UploadRun::end(bool success, int index, const QString &details)
{
    // Cleared before the signal, so a slot on finished may start the next run.
    m_running = false;
    m_endIndex = index;
    Q_EMIT finished(success, index, details);
}

QString UploadRun::notSentTitle() const
{
    return m_cancelled ? QStringLiteral("Upload Cancelled") : QStringLiteral("Uhoh!  We have a problem");
}

QString UploadRun::notSentText() const
{
    if (m_cancelled) {
        // A cancelled run ends at the index of the first file not sent.
        QString text = QStringLiteral("The upload was cancelled: %1 of %2 files were sent.")
                           .arg(std::min(m_endIndex, m_count))
                           .arg(m_count);
        // With 3 files, 2 removals and an end at index 4, the text says 3 of 3 files were sent and
        // 1 of 2 removed.
        if (m_endIndex > m_count)
            text += QStringLiteral(" %1 of %2 files to take off the server were removed.")
                        .arg(m_endIndex - m_count)
                        .arg(m_removals);
        if (!m_mayBeLive.isEmpty())
            text += u' ' + UploadWording::mayBeLiveAfterCancel(m_mayBeLive);
        return text + QStringLiteral(" The connection log lists the files sent.");
    }
    // An index at or past the file count means the failure fell among the removals.
    if (m_removals > 0 && m_endIndex >= m_count)
        return QStringLiteral("Every file was sent, but a file that no longer belongs could not be removed from the "
                              "server, so it is still live there. The connection log names it.");
    QString text = QStringLiteral("The upload was not successful.  Please check FTP Settings.");
    if (!m_mayBeLive.isEmpty())
        text += QStringLiteral("\n\n") + UploadWording::mayBeLiveAfterLoss(m_mayBeLive);
    return text;
}
