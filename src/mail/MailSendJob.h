#pragma once
// MailSendJob: one whole e-mail send (MIME build and SMTP exchange) on a
// worker thread. Progress and the result come back to the thread that owns
// the job through queued calls. finished() comes exactly once per start();
// success only when the server took the message for every recipient.
//
// The page must already be generated (on the main thread) before start():
// the job only reads files.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

#include "mail/MailSettings.h"
#include "mail/MimeBuilder.h"
#include "mail/Recipients.h"

class QThread;

struct MailSendRequest
{
    MailAccount account;
    QString htmlPath;
    QString subject;
    RecipientLists lists;   // already checked (Recipients::parse)
    bool asWritten = false; // "coder"
    QStringList embedFolders; // empty: the HTML file's folder
    // Not empty: the message goes to these envelope addresses only (a send
    // again to those an earlier send did not reach); the headers still name
    // the lists.
    QStringList envelopeOnly;
    QString caFile;           // empty: the transferCAFile setting
    // Called on the sending thread before each message goes (with its
    // recipients as `underWay`) and after the server took it (with
    // `underWay` empty); `delivered` holds every address of this send the
    // server has confirmed so far. A record kept here knows which messages
    // went even when the process dies in between.
    std::function<void(const QStringList &delivered, const QStringList &underWay)> onRecipientsSettled;
    int connectTimeoutMs = 15000;

    // The account from the settings, `emailOption` and `transferCAFile` from
    // the standard defaults.
    static MailSendRequest fromSettings(const QString &htmlPath, const QString &subject, const RecipientLists &lists);
};

// What became of each envelope address of one send; every address stands
// in exactly one of the three lists.
struct MailSendOutcome
{
    QStringList delivered;   // the server confirmed the message
    QStringList unconfirmed; // the whole message went, the confirmation did not come
    QStringList notSent;     // no message went to them
    // Why the send stopped short, in the words of the server or the check
    // that stopped it; empty after a send that went through.
    QString stopReason;
    bool stoppedAtLogin = false; // the server refused the login or wants one
};

// The text the log gets after a send that went through.
inline const QString kMailSentLog = QStringLiteral("HTML Email Sent!\n");

class MailSendJob : public QObject
{
    Q_OBJECT
public:
    explicit MailSendJob(QObject *parent = nullptr);
    ~MailSendJob() override; // cancels and waits for a running send

    // Starts the send on a worker; false when a send is already running.
    bool start(const MailSendRequest &request);
    bool isRunning() const { return m_running; }
    // Stops the send under way; finished(false, ...) follows within a second.
    void cancel();
    bool wasCancelled() const { return m_cancelled; }
    // The log of the last finished send ("HTML Email Sent!\n" or the error texts).
    QString log() const { return m_log; }
    bool succeeded() const { return m_success; }
    // After a failed or cancelled send: the recipients the message may have
    // reached without the server's confirmation (empty when it surely did not).
    QStringList unconfirmedRecipients() const { return m_outcome.unconfirmed; }
    // Per address of the last finished send: delivered, unconfirmed, not sent.
    const MailSendOutcome &outcome() const { return m_outcome; }

    // The same send on the calling thread (the test mail, tools): true when
    // sent; `log` gets the log text. `cancel` may be set from another thread.
    static bool sendNow(const MailSendRequest &request, QString *log, std::atomic<bool> *cancel = nullptr);

Q_SIGNALS:
    // Bytes handed to the server so far, of the message's size.
    void progress(qint64 sent, qint64 total);
    // Recipients the server took so far, of the whole envelope.
    void recipientsAccepted(int accepted, int total);
    // Messages handed over so far, of how many the server's recipient limit
    // needs (one unless it takes fewer recipients per message).
    void messagesSent(int sent, int total);
    void finished(bool success, const QString &log);

private:
    void end(bool success, const QString &log, bool cancelled);

    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_success = false;
    QString m_log;
    MailSendOutcome m_outcome;
};
