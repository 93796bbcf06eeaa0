#include "platform/SmtpClient.h"

#include "platform/CurlLibrary.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>

// What the libcurl callbacks share with send().
struct SmtpClientCallbacks
{
    SmtpClient *client = nullptr;
    const QByteArray *message = nullptr;
    qint64 offset = 0;
    QElapsedTimer sinceActivity;
    bool inAuth = false;
    QString lastCommand;      // the last command sent, AUTH data never kept
    QString lastReply;        // the last reply line
    QString lastRefusal;      // the last 4xx/5xx reply line
    QString refusedRecipient; // the RCPT address of the last refused RCPT
    qint64 lastUploaded = -1;
    int recipientCount = 0;
    int acceptedRecipients = 0;

    static size_t read(char *buffer, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<SmtpClientCallbacks *>(user);
        if (self->client->isCancelled())
            return CURL_READFUNC_ABORT;
        const qint64 left = self->message->size() - self->offset;
        const qint64 n = std::min<qint64>(left, qint64(size * count));
        if (n > 0) {
            memcpy(buffer, self->message->constData() + self->offset, size_t(n));
            self->offset += n;
        }
        return size_t(n);
    }

    static int progress(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto *self = static_cast<SmtpClientCallbacks *>(user);
        if (self->client->isCancelled())
            return 1;
        if (ulnow != self->lastUploaded) {
            self->lastUploaded = ulnow;
            self->sinceActivity.restart();
            if (self->client->m_progress && !self->client->m_progress(qint64(ulnow), qint64(ultotal)))
                return 1;
        }
        return 0;
    }

    // Keeps the exchange for the log; credentials and message data never
    // reach it.
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        auto *self = static_cast<SmtpClientCallbacks *>(user);
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
            return 0;
        self->sinceActivity.restart();
        const QString text = QString::fromUtf8(data, qsizetype(size)).trimmed();
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (type == CURLINFO_HEADER_OUT) {
                if (line.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive)) {
                    self->inAuth = true;
                    const QString mech = line.section(QLatin1Char(' '), 1, 1);
                    self->append(QStringLiteral("> AUTH %1 (credentials hidden)").arg(mech));
                    self->lastCommand = QStringLiteral("AUTH ") + mech;
                    continue;
                }
                if (self->inAuth)
                    continue; // an answer to a challenge: secret
                self->lastCommand = line;
                self->append(QStringLiteral("> ") + line);
            } else {
                if (self->inAuth && line.size() >= 3 && line.at(0) != QLatin1Char('3'))
                    self->inAuth = false;
                self->lastReply = line;
                if (self->inAuth && line.startsWith(QLatin1String("334")))
                    self->append(QStringLiteral("< 334 (challenge)"));
                else
                    self->append(QStringLiteral("< ") + line);
                if (line.startsWith(QLatin1Char('2'))
                    && self->lastCommand.startsWith(QLatin1String("RCPT TO:"), Qt::CaseInsensitive)) {
                    ++self->acceptedRecipients;
                    if (self->client->m_recipientProgress)
                        self->client->m_recipientProgress(self->acceptedRecipients, self->recipientCount);
                }
                if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5'))) {
                    self->lastRefusal = line;
                    if (self->lastCommand.startsWith(QLatin1String("RCPT TO:"), Qt::CaseInsensitive)) {
                        QString addr = self->lastCommand.mid(8).trimmed();
                        if (addr.startsWith(QLatin1Char('<')))
                            addr = addr.mid(1, addr.indexOf(QLatin1Char('>')) - 1);
                        self->refusedRecipient = addr;
                    }
                }
            }
        }
        return 0;
    }

    void append(const QString &line)
    {
        // 1,000 recipients make a long exchange: keep the log readable.
        if (client->m_transcript.size() > 200000)
            return;
        client->m_transcript += line + QLatin1Char('\n');
    }
};

SmtpClient::SmtpClient(const Options &options) : m_options(options)
{
}

SmtpClient::~SmtpClient() = default;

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
    m_refusedRecipient.clear();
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

    CURL *c = CurlLibrary::easyInit();
    CURLM *multi = CurlLibrary::multiInit();
    if (!c || !multi) {
        if (c)
            CurlLibrary::easyCleanup(c);
        if (multi)
            CurlLibrary::multiCleanup(multi);
        m_lastError = CurlLibrary::setupFailure(QStringLiteral("The mail connection could not be set up."));
        return false;
    }

    SmtpClientCallbacks cb;
    cb.client = this;
    cb.message = &message;
    cb.recipientCount = int(recipients.size());
    cb.sinceActivity.start();

    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray u = url();
    const QByteArray fromBytes = '<' + from.toUtf8() + '>';
    curl_slist *rcpt = nullptr;
    for (const QString &a : recipients)
        rcpt = CurlLibrary::slistAppend(rcpt, ('<' + a.toUtf8() + '>').constData());
    const QByteArray user = m_options.user.toUtf8();
    const QByteArray password = m_options.password.toUtf8();
    const QByteArray ca = m_options.caFile.toUtf8();

    CurlLibrary::easySetopt(c, CURLOPT_URL, u.constData());
    CurlLibrary::easySetopt(c, CURLOPT_ERRORBUFFER, errbuf);
    CurlLibrary::easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    CurlLibrary::easySetopt(c, CURLOPT_MAIL_FROM, fromBytes.constData());
    CurlLibrary::easySetopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // Every recipient must be accepted: no CURLOPT_MAIL_RCPT_ALLOWFAILS.
    CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_READFUNCTION, &SmtpClientCallbacks::read);
    CurlLibrary::easySetopt(c, CURLOPT_READDATA, &cb);
    CurlLibrary::easySetopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    CurlLibrary::easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_XFERINFOFUNCTION, &SmtpClientCallbacks::progress);
    CurlLibrary::easySetopt(c, CURLOPT_XFERINFODATA, &cb);
    CurlLibrary::easySetopt(c, CURLOPT_VERBOSE, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_DEBUGFUNCTION, &SmtpClientCallbacks::debug);
    CurlLibrary::easySetopt(c, CURLOPT_DEBUGDATA, &cb);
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

    CurlLibrary::multiAddHandle(multi, c);
    CURLcode result = CURLE_OK;
    bool done = false;
    bool cancelled = false;
    bool idle = false;
    while (!done) {
        int running = 0;
        CURLMcode mc = CurlLibrary::multiPerform(multi, &running);
        if (mc != CURLM_OK) {
            result = CURLE_SEND_ERROR;
            break;
        }
        int queued = 0;
        while (CURLMsg *msg = CurlLibrary::multiInfoRead(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        if (isCancelled()) {
            cancelled = true;
            break;
        }
        if (cb.sinceActivity.elapsed() > m_options.idleTimeoutMs) {
            idle = true;
            break;
        }
        // Wake at least ten times a second so a cancel ends the exchange quickly.
        CurlLibrary::multiPoll(multi, nullptr, 0, 100, nullptr);
    }
    CurlLibrary::multiRemoveHandle(multi, c);
    CurlLibrary::easyCleanup(c);
    CurlLibrary::multiCleanup(multi);
    CurlLibrary::slistFreeAll(rcpt);

    if (cancelled || (isCancelled() && result != CURLE_OK) || result == CURLE_ABORTED_BY_CALLBACK) {
        m_lastError = QStringLiteral("Cancelled");
        return false;
    }
    if (idle) {
        m_lastError = QStringLiteral("The SMTP server %1 did not answer for %2 seconds.")
                          .arg(host)
                          .arg(m_options.idleTimeoutMs / 1000);
        return false;
    }
    if (!done && result == CURLE_OK)
        result = CURLE_SEND_ERROR;
    if (result == CURLE_OK)
        return true;

    m_refusedRecipient = cb.refusedRecipient;
    QString why = QString::fromUtf8(errbuf).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(CurlLibrary::easyStrerror(result));
    QString text;
    if (!cb.refusedRecipient.isEmpty()) {
        text = QStringLiteral("The server refused the recipient %1: %2").arg(cb.refusedRecipient, cb.lastRefusal);
    } else if (result == CURLE_LOGIN_DENIED) {
        text = QStringLiteral("The SMTP server refused the login of \"%1\": %2")
                   .arg(m_options.user, cb.lastRefusal.isEmpty() ? why : cb.lastRefusal);
    } else if (result == CURLE_USE_SSL_FAILED) {
        text = QStringLiteral("The SMTP server %1 does not offer STARTTLS, so nothing was sent (the connection "
                              "would not be encrypted): %2")
                   .arg(host, why);
    } else if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE
               || result == CURLE_SSL_CONNECT_ERROR) {
        text = QStringLiteral("The secure connection to %1 failed, nothing was sent: %2").arg(host, why);
    } else if (!cb.lastRefusal.isEmpty()) {
        text = QStringLiteral("The SMTP server answered: %1 (%2)").arg(cb.lastRefusal, why);
    } else {
        text = QStringLiteral("Sending through %1 failed: %2").arg(host, why);
    }
    m_lastError = text;
    return false;
}
