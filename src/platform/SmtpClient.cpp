#include "platform/SmtpClient.h"
#include "platform/CurlLibrary.h"
#include "platform/Repeats.h"

#include <QCryptographicHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Why a send was stopped from outside the library's own waits.
enum class Stop { None, Cancelled, Idle };

} // namespace

// What one exchange shares with libcurl's callbacks. libcurl sets the
// connection up (greeting, EHLO, STARTTLS, AUTH) inside one blocking call,
// so a watcher thread ends that by shutting the connection's sockets when the
// send is cancelled or the server has been idle too long; the commands of the
// message itself are ours, sent over the connection libcurl made.
struct SmtpClientCallbacks
{
    SmtpClient *client = nullptr;
    const QByteArray *message = nullptr;
    qint64 offset = 0; // of the message's bytes handed over
    qint64 bytesBefore = 0; // of the messages sent before this one
    qint64 bytesTotal = 0;
    std::atomic<qint64> lastActivity{0};
    std::atomic<Stop> stop{Stop::None};
    SmtpClient::Session *session = nullptr;
    bool inAuth = false;
    bool replyAfterMessage = false; // a reply came once the whole message was handed over
    QByteArray lastCommand;   // the last command sent, AUTH data never kept
    bool gotReply = false;    // the server has answered
    QString lastRefusal;      // the last 4xx/5xx reply line
    QString refusedRecipient; // the RCPT address of the last refused RCPT
    qint64 lastUploaded = -1;
    int recipientsBefore = 0; // confirmed by earlier messages
    int recipientCount = 0;   // of the whole send
    int acceptedRecipients = 0;
    // What the last EHLO reply offered.
    bool pipelining = false;
    bool sizeLimit = false;
    bool smtpUtf8 = false;

    void touch() { lastActivity.store(steadyMs()); }
    bool wholeMessageHandedOver() const { return offset >= message->size(); }

    // Sets and answers the reason to stop, once there is one.
    Stop checkStop()
    {
        if (stop.load() != Stop::None)
            return stop.load();
        if (client->isCancelled())
            stop.store(Stop::Cancelled);
        else if (steadyMs() - lastActivity.load() > client->m_options.idleTimeoutMs)
            stop.store(Stop::Idle);
        return stop.load();
    }

    void breakConnections();

    // Keeps the exchange for the log; credentials and message data never
    // reach it. Read as bytes: a mailing passes here a few times per message.
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        auto *self = static_cast<SmtpClientCallbacks *>(user);
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
            return 0;
        self->touch();
        const QByteArrayView text(data, qsizetype(size));
        for (qsizetype from = 0; from < text.size();) {
            qsizetype cut = text.indexOf(QByteArrayView("\r\n"), from);
            if (cut < 0)
                cut = text.size();
            const QByteArrayView line = text.sliced(from, cut - from).trimmed();
            from = cut + 2;
            if (line.isEmpty())
                continue;
            if (type == CURLINFO_HEADER_OUT)
                self->commandSent(line);
            else
                self->replyReceived(line);
        }
        return 0;
    }

    static bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
    {
        return text.size() >= prefix.size() && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
    }

    void commandSent(QByteArrayView line)
    {
        if (startsWithNoCase(line, "AUTH ")) {
            inAuth = true;
            QByteArrayView mech = line.sliced(5);
            if (const qsizetype space = mech.indexOf(' '); space >= 0)
                mech = mech.first(space);
            lastCommand = QByteArrayLiteral("AUTH ");
            lastCommand.append(mech);
            append("> ", lastCommand, " (credentials hidden)");
            return;
        }
        if (inAuth)
            return; // an answer to a challenge: secret
        lastCommand.truncate(0);
        lastCommand.append(line);
        if (startsWithNoCase(line, "EHLO ") || startsWithNoCase(line, "HELO "))
            pipelining = sizeLimit = smtpUtf8 = false;
        append("> ", line);
    }

    void replyReceived(QByteArrayView line)
    {
        if (inAuth && line.size() >= 3 && line.at(0) != '3')
            inAuth = false;
        gotReply = true;
        if (wholeMessageHandedOver() && lastCommand.startsWith("DATA"))
            replyAfterMessage = true;
        if (inAuth && line.startsWith("334"))
            append("< 334 (challenge)");
        else
            append("< ", line);
        if (line.startsWith("250") && line.size() > 4 && startsWithNoCase(lastCommand, "EHLO ")) {
            QByteArrayView word = line.sliced(4);
            if (const qsizetype space = word.indexOf(' '); space >= 0)
                word = word.first(space);
            const auto is = [word](QByteArrayView keyword) { return word.compare(keyword, Qt::CaseInsensitive) == 0; };
            pipelining = pipelining || is("PIPELINING");
            sizeLimit = sizeLimit || is("SIZE");
            smtpUtf8 = smtpUtf8 || is("SMTPUTF8");
        }
        if (line.startsWith('2') && startsWithNoCase(lastCommand, "RCPT TO:")) {
            ++acceptedRecipients;
            if (client->m_recipientProgress)
                client->m_recipientProgress(recipientsBefore + acceptedRecipients, recipientCount);
        }
        if (line.startsWith('4') || line.startsWith('5')) {
            lastRefusal = QString::fromUtf8(line);
            if (startsWithNoCase(lastCommand, "RCPT TO:")) {
                QString addr = QString::fromUtf8(lastCommand.mid(8)).trimmed();
                if (addr.startsWith(QLatin1Char('<')))
                    addr = addr.mid(1, addr.indexOf(QLatin1Char('>')) - 1);
                refusedRecipient = addr;
            }
        }
    }

    void append(QByteArrayView a, QByteArrayView b = {}, QByteArrayView c = {})
    {
        // 1,000 recipients make a long exchange: keep the log readable.
        QByteArray &log = client->m_transcript;
        if (log.size() > 200000)
            return;
        log.append(a).append(b).append(c).append('\n');
    }

    bool stopped() { return checkStop() != Stop::None; }
    // One whole reply (a multi-line one ends with a line without '-'),
    // each line kept as the answer to `command`.
    bool readReply(const QByteArray &command, char *code, QString *why);
    // MAIL, RCPT and DATA with the message; true when the server took it.
    bool exchange(const QByteArray &from, const QStringList &recipients, QString *why);
};

// The connection kept from one message to the next: the handles whose cache
// holds it and its sockets, which the watcher may shut from another thread.
//
// Some of libcurl's waits for a reply block inside one call (the reply to
// the end of the message, QUIT), so while work is watched a thread of the
// session asks every 50 ms whether to stop and then shuts the sockets: a
// cancel or a silent server ends even those waits. The thread lives as long
// as the session, so a mailing does not start one per message (on a busy
// machine a new thread may wait milliseconds for its first run, and the
// message for it).
struct SmtpClient::Session
{
    CURL *easy = nullptr;
    bool connected = false; // libcurl has set the connection up; the rest is ours
    bool pipelining = false; // the server takes commands in batches (RFC 2920)
    bool sizeLimit = false;
    bool smtpUtf8 = false;
    QByteArray inbox; // read and not yet taken
    std::mutex socketLock;
    std::vector<curl_socket_t> sockets;

    std::mutex watchLock;
    std::condition_variable watchWake;
    std::function<bool()> watchStop; // set while work is watched
    bool watcherEnds = false;
    bool watcherAsleep = false; // waiting for work with no time limit
    std::thread watcher;

    Session() : easy(CurlLibrary::easyInit()) {}
    ~Session()
    {
        releaseHandles();
        if (watcher.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(watchLock);
                watcherEnds = true;
            }
            watchWake.notify_one();
            watcher.join();
        }
    }
    bool ready() const { return easy != nullptr; }

    void releaseHandles()
    {
        if (easy)
            CurlLibrary::easyCleanup(easy);
        easy = nullptr;
        connected = false;
    }

    // Waits at most 100 ms for the connection to take or give bytes, so that
    // a stop is seen quickly.
    void await(short events)
    {
        curl_socket_t fd = CURL_SOCKET_BAD;
        if (CurlLibrary::easyGetinfo(easy, CURLINFO_ACTIVESOCKET, &fd) != CURLE_OK || fd == CURL_SOCKET_BAD)
            return;
        pollfd p{fd, events, 0};
        ::poll(&p, 1, 100);
    }

    template <typename Stopped>
    bool write(QByteArrayView data, Stopped stopped, QString *why)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            size_t n = 0;
            const CURLcode rc = CurlLibrary::easySend(easy, data.data() + done, size_t(data.size() - done), &n);
            if (rc == CURLE_OK) {
                done += qsizetype(n);
                continue;
            }
            if (rc != CURLE_AGAIN) {
                *why = QString::fromUtf8(CurlLibrary::easyStrerror(rc));
                return false;
            }
            if (stopped())
                return false;
            await(POLLOUT);
        }
        return true;
    }

    // The next line the server sent, without its line end.
    template <typename Stopped>
    bool readLine(QByteArray *line, Stopped stopped, QString *why)
    {
        for (;;) {
            if (const qsizetype cut = inbox.indexOf('\n'); cut >= 0) {
                *line = inbox.first(cut > 0 && inbox.at(cut - 1) == '\r' ? cut - 1 : cut);
                inbox.remove(0, cut + 1);
                return true;
            }
            char buffer[16384];
            size_t n = 0;
            const CURLcode rc = CurlLibrary::easyRecv(easy, buffer, sizeof buffer, &n);
            if (rc == CURLE_OK && n == 0) {
                *why = QStringLiteral("The server closed the connection.");
                return false;
            }
            if (rc == CURLE_OK) {
                inbox.append(buffer, qsizetype(n));
                continue;
            }
            if (rc != CURLE_AGAIN) {
                *why = QString::fromUtf8(CurlLibrary::easyStrerror(rc));
                return false;
            }
            if (stopped())
                return false;
            await(POLLIN);
        }
    }

    // QUIT, and its reply awaited (after any replies still owed).
    template <typename Stopped>
    void quit(Stopped stopped)
    {
        QString why;
        QByteArray line;
        if (!connected || !write("QUIT\r\n", stopped, &why))
            return;
        while (readLine(&line, stopped, &why))
            if (line.startsWith("221") && (line.size() < 4 || line.at(3) != '-'))
                return;
    }

    // Runs `work` while the watcher shuts the sockets once `stopNow` answers
    // true.
    template <typename Work>
    void watched(std::function<bool()> stopNow, Work work)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(watchLock);
            watchStop = std::move(stopNow);
            if (!watcher.joinable())
                watcher = std::thread([this] { watch(); });
            wake = watcherAsleep;
        }
        if (wake)
            watchWake.notify_one();
        work();
        // Under the lock: the watcher is not inside `stopNow` once this returns.
        const std::lock_guard<std::mutex> lock(watchLock);
        watchStop = nullptr;
    }

    // Between the messages of a mailing the watcher keeps its beat, so a
    // message needs no wake-up; it sleeps once a whole beat found no work.
    void watch()
    {
        std::unique_lock<std::mutex> lock(watchLock);
        bool idleBeat = false;
        while (!watcherEnds) {
            if (!watchStop) {
                if (idleBeat) {
                    watcherAsleep = true;
                    watchWake.wait(lock);
                    watcherAsleep = false;
                    idleBeat = false;
                } else {
                    idleBeat = true;
                    watchWake.wait_for(lock, std::chrono::milliseconds(50));
                }
                continue;
            }
            idleBeat = false;
            if (watchStop()) {
                breakConnections();
                watchStop = nullptr;
                continue;
            }
            watchWake.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

    void breakConnections()
    {
        const std::lock_guard<std::mutex> lock(socketLock);
        for (curl_socket_t fd : sockets)
            ::shutdown(fd, SHUT_RDWR);
    }

    static curl_socket_t openSocket(void *user, curlsocktype purpose, curl_sockaddr *address)
    {
        if (purpose != CURLSOCKTYPE_IPCXN)
            return CURL_SOCKET_BAD;
        auto *self = static_cast<Session *>(user);
        const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd != CURL_SOCKET_BAD) {
            const std::lock_guard<std::mutex> lock(self->socketLock);
            self->sockets.push_back(fd);
        }
        return fd;
    }

    static int closeSocket(void *user, curl_socket_t fd)
    {
        auto *self = static_cast<Session *>(user);
        const std::lock_guard<std::mutex> lock(self->socketLock);
        self->sockets.erase(std::remove(self->sockets.begin(), self->sockets.end(), fd), self->sockets.end());
        return ::close(fd);
    }
};

void SmtpClientCallbacks::breakConnections()
{
    session->breakConnections();
}

bool SmtpClientCallbacks::readReply(const QByteArray &command, char *code, QString *why)
{
    commandSent(command);
    for (;;) {
        QByteArray line;
        if (!session->readLine(&line, [this] { return stopped(); }, why))
            return false;
        touch();
        replyReceived(line);
        if (line.size() < 4 || line.at(3) != '-') {
            *code = line.isEmpty() ? '5' : line.at(0);
            return true;
        }
    }
}

bool SmtpClientCallbacks::exchange(const QByteArray &from, const QStringList &recipients, QString *why)
{
    const auto stop = [this] { return stopped(); };
    QList<QByteArray> commands;
    commands.reserve(recipients.size() + 1);
    QByteArray mail = "MAIL FROM:<" + from + '>';
    if (session->sizeLimit)
        mail += " SIZE=" + QByteArray::number(message->size());
    bool wide = std::any_of(from.begin(), from.end(), [](char c) { return (c & 0x80) != 0; });
    for (const QString &a : recipients) {
        commands.append("RCPT TO:<" + a.toUtf8() + '>');
        wide = wide || std::any_of(a.begin(), a.end(), [](QChar c) { return c.unicode() > 0x7f; });
    }
    if (wide && session->smtpUtf8)
        mail += " SMTPUTF8";
    commands.prepend(mail);

    // A server that offers PIPELINING gets MAIL and the RCPTs in batches,
    // the next batch going out while the replies to the last come back; any
    // other gets one command at a time. DATA waits for every reply, so a
    // refused recipient still stops the send before any of the message goes.
    const qsizetype batch = session->pipelining ? 100 : 1;
    qsizetype sent = 0;
    QByteArray out;
    for (qsizetype answered = 0; answered < commands.size(); ++answered) {
        if (sent == answered || (batch > 1 && sent < commands.size() && sent - answered <= batch)) {
            out.truncate(0);
            for (const qsizetype end = std::min(commands.size(), sent + batch); sent < end; ++sent)
                out.append(commands.at(sent)).append("\r\n");
            if (!session->write(out, stop, why))
                return false;
            touch();
        }
        char code = 0;
        if (!readReply(commands.at(answered), &code, why))
            return false;
        if (code != '2')
            return false; // the first refusal is the one named
    }

    char code = 0;
    if (!session->write("DATA\r\n", stop, why) || !readReply("DATA", &code, why))
        return false;
    if (code != '3')
        return false;

    // The message with a dot doubled at each line's start, then the end mark.
    constexpr qsizetype chunk = 64 * 1024;
    bool lineStart = true;
    for (qsizetype at = 0; at < message->size(); at += chunk) {
        const QByteArrayView part = QByteArrayView(*message).sliced(at, std::min(chunk, message->size() - at));
        out.truncate(0);
        for (qsizetype i = 0; i < part.size(); ++i) {
            const char c = part.at(i);
            if (c == '.' && lineStart)
                out.append('.');
            out.append(c);
            lineStart = c == '\n' && at + i > 0 && message->at(at + i - 1) == '\r';
        }
        if (!session->write(out, stop, why))
            return false;
        offset = at + part.size();
        touch();
        if (client->m_progress && !client->m_progress(bytesBefore + offset, bytesTotal)) {
            this->stop.store(Stop::Cancelled);
            return false;
        }
    }
    if (!session->write(message->endsWith("\r\n") || message->isEmpty() ? ".\r\n" : "\r\n.\r\n", stop, why))
        return false;
    replyAfterMessage = false;
    for (;;) {
        QByteArray line;
        if (!session->readLine(&line, stop, why))
            return false;
        touch();
        replyReceived(line);
        if (line.size() < 4 || line.at(3) != '-')
            return line.startsWith('2');
    }
}

SmtpClient::SmtpClient(const Options &options) : m_options(options)
{
}

SmtpClient::~SmtpClient()
{
    closeSession(true);
}

void SmtpClient::closeSession(bool polite)
{
    if (!m_session)
        return;
    std::unique_ptr<Session> session = std::move(m_session);
    if (!polite || isCancelled())
        session->breakConnections();
    // The QUIT waits at most the idle limit.
    const qint64 start = steadyMs();
    const auto stopped = [this, start] { return isCancelled() || steadyMs() - start > m_options.idleTimeoutMs; };
    session->watched(stopped, [&] {
        if (polite && !isCancelled())
            session->quit(stopped);
        session->releaseHandles();
    });
}

QByteArray SmtpClient::url() const
{
    const bool ssl = m_options.security == Security::Ssl;
    const int port = m_options.port > 0 ? m_options.port : (ssl ? 465 : 25);
    QString host = m_options.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 literal
    return (ssl ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) + host.toUtf8() + ':'
        + QByteArray::number(port);
}

bool SmtpClient::fetchServerCertificate(QByteArray *pem, QString *error) const
{
    if (m_options.security == Security::None) {
        if (error)
            *error = QStringLiteral("The connection is not encrypted.");
        return false;
    }
    CURL *c = CurlLibrary::easyInit();
    if (!c) {
        if (error)
            *error = CurlLibrary::setupFailure(QStringLiteral("The mail connection could not be set up."));
        return false;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray u = url();
    CurlLibrary::easySetopt(c, CURLOPT_URL, u.constData());
    CurlLibrary::easySetopt(c, CURLOPT_ERRORBUFFER, errbuf);
    CurlLibrary::easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Only looked at, never trusted here: nothing but NOOP is sent.
    CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_CERTINFO, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    if (m_options.security == Security::StartTls)
        CurlLibrary::easySetopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    CurlLibrary::easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeoutMs));
    CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, long(m_options.connectTimeoutMs + 5000));
    CurlLibrary::easyPerform(c);
    curl_certinfo *info = nullptr;
    QByteArray found;
    if (CurlLibrary::easyGetinfo(c, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0)
        for (curl_slist *field = info->certinfo[0]; field; field = field->next)
            if (qstrncmp(field->data, "Cert:", 5) == 0)
                found = QByteArray(field->data + 5);
    const QString why = QString::fromUtf8(errbuf).trimmed();
    CurlLibrary::easyCleanup(c);
    if (found.isEmpty()) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("The server showed no certificate.") : why;
        return false;
    }
    *pem = found;
    return true;
}

QString SmtpClient::fingerprintSha256(const QByteArray &pem)
{
    QByteArray body;
    for (const QByteArray &line : pem.split('\n'))
        if (!line.startsWith("-----"))
            body += line.trimmed();
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromBase64(body), QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:") + QString::fromLatin1(digest.toHex(':').toUpper());
}

static bool hasLineBreakOrControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

bool SmtpClient::send(const QString &from, const QStringList &recipients, const QByteArray &message)
{
    m_lastError.clear();
    m_stopReason.clear();
    m_refusedRecipient.clear();
    m_unconfirmed.clear();
    m_delivered.clear();
    m_stoppedAtLogin = false;
    m_notSent = recipients;
    m_transcript.clear();

    const QString host = m_options.host.trimmed();
    if (host.isEmpty() || hasLineBreakOrControl(host) || host.contains(QLatin1Char('/'))
        || host.contains(QLatin1Char('@'))) {
        m_lastError = QStringLiteral("The SMTP server name \"%1\" is not usable.").arg(host);
        return false;
    }
    if (recipients.isEmpty()) {
        m_lastError = QStringLiteral("The e-mail has no recipient.");
        return false;
    }
    QStringList addresses = recipients;
    addresses.append(from);
    for (const QString &a : addresses) {
        if (a.isEmpty() || hasLineBreakOrControl(a) || a.contains(QLatin1Char('<')) || a.contains(QLatin1Char('>'))) {
            m_lastError = QStringLiteral("The address \"%1\" is not usable.").arg(a);
            return false;
        }
    }
    if (isCancelled()) {
        m_lastError = QStringLiteral("Cancelled");
        return false;
    }

    // A server may take fewer recipients per message than the envelope holds
    // (452, too many recipients): the same message then goes out again to the
    // rest, as many times as needed.
    m_messagesSent = 0;
    m_messageCount = 1;
    QStringList left = recipients;
    qsizetype perMessage = recipients.size();
    bool retried = false;
    while (!left.isEmpty()) {
        const QStringList part = left.mid(0, perMessage);
        if (m_messageStarting)
            m_messageStarting(part);
        const Attempt attempt = sendMessage(from, part, message, int(recipients.size() - left.size()),
                                            int(recipients.size()));
        if (!attempt.sent && attempt.reusedAndLost && !retried) {
            retried = true;
            continue;
        }
        retried = false;
        if (attempt.sent) {
            left.remove(0, part.size());
            m_delivered += part;
            m_notSent = left;
            ++m_messagesSent;
            if (m_messageProgress)
                m_messageProgress(m_messagesSent, m_messageCount);
            continue;
        }
        if (attempt.tooManyRecipients && attempt.accepted > 0 && attempt.accepted < part.size()) {
            perMessage = attempt.accepted;
            m_messageCount = m_messagesSent + int((left.size() + perMessage - 1) / perMessage);
            m_refusedRecipient.clear();
            continue;
        }
        m_lastError = attempt.error;
        m_stopReason = attempt.error;
        m_stoppedAtLogin = attempt.login;
        if (attempt.uncertain) {
            m_unconfirmed = part;
            m_notSent = left.mid(part.size());
        }
        if (m_messagesSent > 0) {
            // What became of every recipient comes first: the failure
            // itself speaks only of the message it stopped.
            QString summary = QStringLiteral("Delivered to %1 of the %2 recipients").arg(m_delivered.size()).arg(recipients.size());
            if (!m_unconfirmed.isEmpty())
                summary += QStringLiteral(", not confirmed for %1").arg(m_unconfirmed.size());
            summary += QStringLiteral(", not sent to %1.").arg(m_notSent.size());
            m_lastError = summary + QLatin1Char('\n') + m_lastError;
            if (!m_notSent.isEmpty())
                m_lastError += QStringLiteral("\nNot sent to: %1").arg(AddressText::named(m_notSent));
        }
        return false;
    }
    return true;
}

namespace {

// What a failed attempt at one message leaves to explain.
struct SmtpFailure
{
    QString host, port, user;
    QString why; // the library's or our own reason
    QString lastRefusal, refusedRecipient;
    QStringList recipients;
    Stop stop = Stop::None;
    CURLcode result = CURLE_OK;
    bool maybeDelivered = false;
    bool gotReply = false;
    int recipientsBefore = 0;
    int idleSeconds = 0, connectSeconds = 0;
};

struct SmtpFailureText
{
    QString text;
    bool login = false;     // the login was refused or missing
    bool uncertain = false; // the message may have been delivered
};

// The failure as the user reads it: what happened, whether anything was
// sent, and what to check.
SmtpFailureText explainSmtpFailure(const SmtpFailure &f)
{
    SmtpFailureText out;
    QString &text = out.text;
    if (f.maybeDelivered) {
        out.uncertain = true;
        text = QStringLiteral("The connection to %1 broke after the whole message was sent, before the server "
                              "confirmed it (%2). The message may have been delivered: check with a recipient before "
                              "sending it again. Not confirmed for: %3")
                   .arg(f.host, f.stop == Stop::Idle ? QStringLiteral("the server did not answer for %1 seconds").arg(f.idleSeconds)
                                                     : f.why,
                        AddressText::named(f.recipients));
    } else if (f.stop == Stop::Idle) {
        text = QStringLiteral("The SMTP server %1 did not answer for %2 seconds, so the send was stopped. The message "
                              "was not delivered.")
                   .arg(f.host)
                   .arg(f.idleSeconds);
    } else if (!f.refusedRecipient.isEmpty()) {
        text = QStringLiteral("The server refused the recipient %1: %2. Nothing was sent.").arg(f.refusedRecipient, f.lastRefusal);
    } else if (f.result == CURLE_LOGIN_DENIED) {
        out.login = true;
        text = QStringLiteral("The SMTP server refused the login of \"%1\": %2. Check the user name and password; nothing "
                              "was sent.")
                   .arg(f.user, f.lastRefusal.isEmpty() ? f.why : f.lastRefusal);
    } else if (f.result == CURLE_USE_SSL_FAILED) {
        text = QStringLiteral("The SMTP server %1 does not offer STARTTLS, so nothing was sent (the connection "
                              "would not be encrypted): %2")
                   .arg(f.host, f.why);
    } else if (f.result == CURLE_PEER_FAILED_VERIFICATION || f.result == CURLE_SSL_CACERT_BADFILE
               || f.result == CURLE_SSL_CONNECT_ERROR) {
        text = QStringLiteral("The secure connection to %1 failed, nothing was sent: %2").arg(f.host, f.why);
    } else if (f.result == CURLE_COULDNT_RESOLVE_HOST) {
        text = QStringLiteral("The SMTP server name %1 could not be found, nothing was sent. Check the server name and "
                              "the network connection.")
                   .arg(f.host);
    } else if (f.result == CURLE_COULDNT_CONNECT) {
        text = QStringLiteral("No SMTP server answered at %1 on port %2, nothing was sent. Check the server name and "
                              "port: %3")
                   .arg(f.host, f.port, f.why);
    } else if (f.result == CURLE_OPERATION_TIMEDOUT && !f.gotReply) {
        text = QStringLiteral("The SMTP server %1 did not take the connection within %2 seconds, nothing was sent.")
                   .arg(f.host)
                   .arg(f.connectSeconds);
    } else if (f.user.isEmpty() && f.lastRefusal.startsWith(QLatin1String("530"))) {
        out.login = true;
        text = QStringLiteral("The SMTP server %1 requires a login: %2. Enter the user name and password in the Sender "
                              "Settings; nothing was sent.")
                   .arg(f.host, f.lastRefusal);
    } else if (!f.lastRefusal.isEmpty() && f.recipientsBefore > 0) {
        // Earlier messages of the mailing went through: only this one did not.
        text = QStringLiteral("The SMTP server refused the next message of the mailing: %1 (%2). It went to none of its "
                              "recipients.")
                   .arg(f.lastRefusal, f.why);
    } else if (!f.lastRefusal.isEmpty()) {
        text = QStringLiteral("The SMTP server refused the message: %1 (%2). It was not delivered.").arg(f.lastRefusal, f.why);
    } else {
        text = QStringLiteral("The connection to %1 broke before the whole message was sent, so it was not delivered "
                              "and can be sent again: %2")
                   .arg(f.host, f.why);
    }
    return out;
}

} // namespace

SmtpClient::Attempt SmtpClient::sendMessage(const QString &from, const QStringList &recipients,
                                            const QByteArray &message, int recipientsBefore, int recipientCount)
{
    Attempt attempt;
    const QString host = m_options.host.trimmed();
    // One session for every message of this client: the connection a
    // message leaves open carries the next one.
    if (!m_session)
        m_session = std::make_unique<Session>();
    if (!m_session->ready()) {
        m_session.reset();
        attempt.error = CurlLibrary::setupFailure(QStringLiteral("The mail connection could not be set up."));
        return attempt;
    }
    CURL *c = m_session->easy;

    SmtpClientCallbacks cb;
    cb.client = this;
    cb.message = &message;
    cb.bytesBefore = qint64(m_messagesSent) * message.size();
    cb.bytesTotal = qint64(m_messageCount) * message.size();
    cb.recipientsBefore = recipientsBefore;
    cb.recipientCount = recipientCount;
    cb.session = m_session.get();
    cb.touch();

    char errbuf[CURL_ERROR_SIZE] = {0};
    // libcurl connects, says EHLO, STARTTLS and AUTH, and stops there
    // (CONNECT_ONLY); what the handle holds is set once per session (libcurl
    // keeps its own copies of the strings).
    if (!m_session->connected) {
        const QByteArray u = url();
        const QByteArray user = m_options.user.toUtf8();
        const QByteArray password = m_options.password.toUtf8();
        const QByteArray ca = m_options.caFile.toUtf8();
        CurlLibrary::easySetopt(c, CURLOPT_URL, u.constData());
        CurlLibrary::easySetopt(c, CURLOPT_NOSIGNAL, 1L);
        CurlLibrary::easySetopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        CurlLibrary::easySetopt(c, CURLOPT_CONNECT_ONLY, 1L);
        CurlLibrary::easySetopt(c, CURLOPT_OPENSOCKETFUNCTION, &Session::openSocket);
        CurlLibrary::easySetopt(c, CURLOPT_OPENSOCKETDATA, m_session.get());
        CurlLibrary::easySetopt(c, CURLOPT_CLOSESOCKETFUNCTION, &Session::closeSocket);
        CurlLibrary::easySetopt(c, CURLOPT_CLOSESOCKETDATA, m_session.get());
        CurlLibrary::easySetopt(c, CURLOPT_DEBUGFUNCTION, &SmtpClientCallbacks::debug);
        CurlLibrary::easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeoutMs));
        if (!user.isEmpty()) {
            CurlLibrary::easySetopt(c, CURLOPT_USERNAME, user.constData());
            CurlLibrary::easySetopt(c, CURLOPT_PASSWORD, password.constData());
        }
        if (m_options.security == Security::StartTls)
            CurlLibrary::easySetopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (m_options.security != Security::None) {
            CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!ca.isEmpty())
                CurlLibrary::easySetopt(c, CURLOPT_CAINFO, ca.constData());
        }
    }
    const bool reused = m_session->connected;

    CURLcode result = CURLE_OK;
    bool done = false;
    QString wireWhy; // why our own part of the exchange failed
    m_session->watched([&cb] { return cb.checkStop() != Stop::None; }, [&] {
        if (!m_session->connected) {
            CurlLibrary::easySetopt(c, CURLOPT_ERRORBUFFER, errbuf);
            CurlLibrary::easySetopt(c, CURLOPT_VERBOSE, 1L);
            CurlLibrary::easySetopt(c, CURLOPT_DEBUGDATA, &cb);
            result = CurlLibrary::easyPerform(c);
            CurlLibrary::easySetopt(c, CURLOPT_VERBOSE, 0L);
            CurlLibrary::easySetopt(c, CURLOPT_DEBUGDATA, nullptr);
            CurlLibrary::easySetopt(c, CURLOPT_ERRORBUFFER, nullptr);
            if (result != CURLE_OK)
                return;
            m_session->connected = true;
            m_session->pipelining = cb.pipelining;
            m_session->sizeLimit = cb.sizeLimit;
            m_session->smtpUtf8 = cb.smtpUtf8;
        }
        done = cb.exchange(from.toUtf8(), recipients, &wireWhy);
        if (!done)
            result = cb.wholeMessageHandedOver() ? CURLE_RECV_ERROR : CURLE_SEND_ERROR;
        if (cb.stop.load() != Stop::None)
            cb.breakConnections(); // no QUIT wait on the way out
    });
    const Stop stop = cb.stop.load();
    // After a failure no connection is kept: the next message starts afresh.
    if (!done)
        closeSession(stop == Stop::None);

    attempt.accepted = cb.acceptedRecipients;
    // A kept connection that the server had closed meanwhile: nothing of
    // this message was refused or handed over, so it goes again afresh.
    attempt.reusedAndLost = reused && stop == Stop::None && !cb.gotReply && cb.offset == 0 && !done;
    if (done) {
        attempt.sent = true;
        return attempt;
    }
    const bool maybeDelivered = cb.wholeMessageHandedOver() && !cb.replyAfterMessage && cb.lastCommand.startsWith("DATA");
    if (stop == Stop::Cancelled || result == CURLE_ABORTED_BY_CALLBACK) {
        attempt.error = QStringLiteral("Cancelled");
        if (maybeDelivered) {
            attempt.uncertain = true;
            attempt.error += QStringLiteral(" after the whole message was sent: it may have been delivered to %1.")
                                 .arg(AddressText::named(recipients));
        }
        return attempt;
    }
    m_refusedRecipient = cb.refusedRecipient;
    attempt.tooManyRecipients = !cb.refusedRecipient.isEmpty() && cb.lastRefusal.startsWith(QLatin1String("452"));
    QString why = QString::fromUtf8(errbuf).trimmed();
    if (why.isEmpty())
        why = wireWhy;
    if (why.isEmpty() && !cb.lastRefusal.isEmpty())
        why = QStringLiteral("the reply to %1").arg(QString::fromUtf8(cb.lastCommand.left(cb.lastCommand.indexOf(' '))));
    if (why.isEmpty())
        why = QString::fromUtf8(CurlLibrary::easyStrerror(result));
    SmtpFailure failure;
    failure.host = host;
    failure.port = QString::number(m_options.port > 0 ? m_options.port : (m_options.security == Security::Ssl ? 465 : 25));
    failure.user = m_options.user;
    failure.why = why;
    failure.lastRefusal = cb.lastRefusal;
    failure.refusedRecipient = cb.refusedRecipient;
    failure.recipients = recipients;
    failure.stop = stop;
    failure.result = result;
    failure.maybeDelivered = maybeDelivered;
    failure.gotReply = cb.gotReply;
    failure.recipientsBefore = recipientsBefore;
    failure.idleSeconds = m_options.idleTimeoutMs / 1000;
    failure.connectSeconds = m_options.connectTimeoutMs / 1000;
    const SmtpFailureText explained = explainSmtpFailure(failure);
    attempt.error = explained.text;
    attempt.login = explained.login;
    attempt.uncertain = explained.uncertain;
    return attempt;
}
