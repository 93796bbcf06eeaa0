/*
 * Sends one e-mail over SMTP, either blocking through sendNow or on a worker thread through start.
 * Both run sendWith, which checks the request, builds the message, drives the client and reports
 * who received it. In a started job the worker never emits signals itself: it queues them to the
 * job's own thread, where end stores the result and announces it. Cancelling goes the other way,
 * through an atomic flag shared with the worker. A job runs one send at a time and can be started
 * again after it has finished.
 */
#include "mail/MailSendJob.h"

#include "platform/Logging.h"
#include "platform/SmtpClient.h"
#include "platform/UserDefaults.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

MailSendRequest MailSendRequest::fromSettings(const QString &htmlPath, const QString &subject,
                                              const RecipientLists &lists)
{
    UserDefaults &defaults = UserDefaults::standard();
    MailSendRequest r;
    r.account = MailSettings::load();
    r.htmlPath = htmlPath;
    r.subject = subject;
    r.lists = lists;
    // The value "coder" asks for the HTML to go out as written; any other value leaves asWritten
    // false.
    r.asWritten = defaults.stringForKey(MailKeys::emailOption) == QLatin1String("coder");
    r.caFile = defaults.stringForKey(QStringLiteral("transferCAFile"));
    // A server whose own certificate the user trusted must show that one.
    const QString trusted = MailSettings::trustedCertificateFile(r.account.host, r.account.port, r.account.security);
    // The trusted certificate replaces the general CA file instead of adding to it, and only when
    // the connection is encrypted and the file exists.
    if (r.account.security != SmtpClient::Security::None && QFileInfo::exists(trusted))
        r.caFile = trusted;
    return r;
}

// The error comes first, on a line of its own, because end passes only the first line to the
// application log; the server exchange stays in the full text.
static QString failureLog(const QString &error, const QString &transcript)
{
    QString log = error + QLatin1Char('\n');
    if (!transcript.isEmpty())
        log += QStringLiteral("\nServer exchange:\n") + transcript;
    return log;
}

// The addresses the send is for: the lists' envelope, or the ones asked for.
static QStringList envelopeOf(const MailSendRequest &request)
{
    // envelopeOnly narrows who gets the message, not what it shows: the To and Cc headers are
    // still taken from the lists.
    return request.envelopeOnly.isEmpty() ? Recipients::envelope(request.lists, request.account.senderAddress)
                                          : request.envelopeOnly;
}

static bool sendWith(const MailSendRequest &request, QString *log, std::atomic<bool> *cancel,
                     MailSendOutcome *outcome, const std::function<void(qint64, qint64)> &onProgress,
                     const std::function<void(int, int)> &onRecipient = {},
                     const std::function<void(int, int)> &onMessage = {})
{
    const MailAccount &a = request.account;
    const QStringList envelope = envelopeOf(request);
    // Until the server has taken a message, nobody has it.
    if (outcome)
        *outcome = MailSendOutcome{{}, {}, envelope, {}};
    // Shared exit for everything that stops the send before the server is contacted. It leaves the
    // outcome set above, with the whole envelope as not sent, and adds only the reason.
    const auto fail = [&](const QString &why) {
        if (log)
            *log = why + QLatin1Char('\n');
        if (outcome)
            outcome->stopReason = why;
        return false;
    };
    if (a.senderAddress.isEmpty())
        return fail(QStringLiteral("Sender Mail is missing"));
    if (!Recipients::isValidAddress(a.senderAddress))
        return fail(QStringLiteral("The sender address \"%1\" is not an e-mail address.").arg(a.senderAddress));
    if (a.host.isEmpty())
        return fail(QStringLiteral("Sender Mail Server is missing"));
    // All three lists are checked, even when envelopeOnly restricts the send to some of the
    // addresses.
    const QString refused = Recipients::refusedReason(request.lists.to + request.lists.cc + request.lists.bcc);
    if (!refused.isEmpty())
        return fail(refused);

    MailMessage message;
    message.subject = request.subject;
    message.senderName = a.senderName;
    message.senderAddress = a.senderAddress;
    // Only To and Cc are handed to the builder. The Bcc list is left out, so the message headers
    // cannot reveal it.
    message.to = request.lists.to;
    message.cc = request.lists.cc;
    message.htmlPath = request.htmlPath;
    message.asWritten = request.asWritten;
    message.embedFolders = request.embedFolders;
    MimeBuilder builder;
    const QByteArray bytes = builder.build(message);
    if (bytes.isEmpty())
        return fail(builder.lastError());
    // Last chance to stop before connecting, since building the message may have taken a while.
    if (cancel && cancel->load())
        return fail(QStringLiteral("Cancelled"));

    SmtpClient::Options o;
    o.host = a.host;
    o.port = a.port;
    o.user = a.user;
    o.password = a.password;
    o.security = a.security;
    o.caFile = request.caFile;
    o.connectTimeoutMs = request.connectTimeoutMs;
    SmtpClient client(o);
    // The return value turns false as soon as the cancel flag is set. The callbacks capture local
    // variables by reference, which works because the client is local too and does not outlive
    // them.
    client.setProgress([&](qint64 sent, qint64 total) {
        if (onProgress)
            onProgress(sent, total);
        return !(cancel && cancel->load());
    });
    if (onRecipient)
        client.setRecipientProgress(onRecipient);
    // onRecipientsSettled is told twice about each message: before it starts, with the addresses
    // of that part, and after progress is reported, with an empty list. Between the two calls,
    // those addresses are the ones whose delivery is still open.
    if (onMessage || request.onRecipientsSettled)
        client.setMessageProgress([&](int sent, int total) {
            if (request.onRecipientsSettled)
                request.onRecipientsSettled(client.deliveredRecipients(), {});
            if (onMessage)
                onMessage(sent, total);
        });
    if (request.onRecipientsSettled)
        client.setMessageStarting([&](const QStringList &part) {
            request.onRecipientsSettled(client.deliveredRecipients(), part);
        });
    if (cancel)
        client.setCancelFlag(cancel);
    const bool ok = client.send(a.senderAddress, envelope, bytes);
    // Replaces the "nobody has it" outcome with the client's own lists, on failure too, because
    // some recipients may have been served before the send stopped.
    if (outcome)
        *outcome = MailSendOutcome{client.deliveredRecipients(), client.unconfirmedRecipients(),
                                   client.notSentRecipients(), client.stopReason(), client.stoppedAtLogin()};
    if (ok) {
        if (log)
            *log = kMailSentLog;
        return true;
    }
    if (log)
        *log = failureLog(client.lastError(), client.transcript());
    return false;
}

bool MailSendJob::sendNow(const MailSendRequest &request, QString *log, std::atomic<bool> *cancel)
{
    // Blocks until the send is over; with no outcome passed, the caller learns only the result and
    // the log.
    return sendWith(request, log, cancel, nullptr, {});
}

MailSendJob::MailSendJob(QObject *parent) : QObject(parent) {}

MailSendJob::~MailSendJob()
{
    // The worker uses this object, so it must have ended before the members go. Setting the flag
    // first keeps the wait from lasting for the whole send.
    if (m_thread) {
        if (m_cancelFlag)
            m_cancelFlag->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

bool MailSendJob::start(const MailSendRequest &request)
{
    if (m_running)
        return false;
    // The thread of the previous run is kept until here or the destructor; it has already done its
    // work, so the wait is short.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = true;
    m_cancelled = false;
    m_success = false;
    m_log.clear();
    m_outcome = {};
    // Each run gets a new flag, so a cancel meant for an earlier run cannot stop this one. The
    // worker holds its own reference to it.
    m_cancelFlag = std::make_shared<std::atomic<bool>>(false);
    const auto flag = m_cancelFlag;
    QPointer<MailSendJob> self(this);
    m_thread = QThread::create([request, flag, self, this] {
        QElapsedTimer throttle;
        throttle.start();
        QElapsedTimer recipientThrottle;
        recipientThrottle.start();
        QString log;
        MailSendOutcome outcome;
        const bool ok = sendWith(
            request, &log, flag.get(), &outcome,
            [&](qint64 sent, qint64 total) {
                // At most one report every 100 ms, so a fast upload does not flood the event
                // queue; the final one, with sent equal to total, is let through regardless.
                if (throttle.elapsed() < 100 && sent < total)
                    return;
                throttle.restart();
                QMetaObject::invokeMethod(
                    this, [this, sent, total] { Q_EMIT progress(sent, total); }, Qt::QueuedConnection);
            },
            [&](int accepted, int total) {
                // The first and the last recipient are always reported, the others at least 50 ms
                // apart: with one accepted every 10 ms, that is about every fifth.
                if (recipientThrottle.elapsed() < 50 && accepted > 1 && accepted < total)
                    return;
                recipientThrottle.restart();
                QMetaObject::invokeMethod(
                    this, [this, accepted, total] { Q_EMIT recipientsAccepted(accepted, total); },
                    Qt::QueuedConnection);
            },
            [&](int sent, int total) {
                QMetaObject::invokeMethod(
                    this, [this, sent, total] { Q_EMIT messagesSent(sent, total); }, Qt::QueuedConnection);
            });
        const bool cancelled = flag->load();
        // Queued after the progress calls, so finished reaches listeners behind the progress
        // signals already posted.
        QMetaObject::invokeMethod(
            this,
            [this, ok, log, cancelled, outcome] {
                // Posting this call was the worker's last act, so the wait only covers the
                // thread's own ending. After it, a slot may start the next run at once.
                if (m_thread)
                    m_thread->wait();
                m_outcome = outcome;
                // The client's own word on a Cancel says when the message
                // may have arrived already; keep it for the send log.
                const bool ownWord = log.startsWith(QLatin1String("Cancelled"));
                // A cancelled send often fails with some network error; that text is replaced by
                // "Cancelled" unless the log already starts with that word.
                end(ok && !cancelled, cancelled && !ok && !ownWord ? QStringLiteral("Cancelled\n") : log,
                    cancelled && !ok);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

void MailSendJob::cancel()
{
    // Only asks for the stop and returns at once; the result still arrives through finished.
    // Before the first start there is no flag and nothing happens.
    if (m_cancelFlag)
        m_cancelFlag->store(true);
}

void MailSendJob::end(bool success, const QString &log, bool cancelled)
{
    m_success = success;
    m_log = log;
    m_cancelled = cancelled;
    // Everything is stored and the job marked idle before the signal goes out, so a slot can read
    // the result or call start again.
    m_running = false;
    if (!success)
        qCInfo(lcMail) << "e-mail not sent:" << log.section(QLatin1Char('\n'), 0, 0);
    Q_EMIT finished(success, log);
}
