#pragma once
// SmtpClient: sends ready-made messages to lists of envelope recipients (SMTP,
// SMTP with STARTTLS, SMTPS). libcurl makes the connection (TLS, EHLO, AUTH);
// MAIL, RCPT and DATA are sent here, in batches to a server that offers
// PIPELINING, one at a time to any other. The connection of one send is
// kept for the next send of the same client (a mailing goes over one
// session) and closed with QUIT when the client goes; a kept connection the
// server has closed meanwhile is opened again.
//
// Synchronous: send() holds the calling thread for the whole exchange, so the
// application calls it on a worker. cancel() may be called from any thread;
// the exchange under way then ends within a fraction of a second.
//
// Safety: "STARTTLS" requires TLS (CURLUSESSL_ALL, never the opportunistic
// form that goes on in clear); with STARTTLS and SMTPS the peer's
// certificate and host name are verified against the given CA file (or the
// system CAs). Every recipient must be accepted: a refused one fails the
// send before any data goes out, and the error names it with the server's
// reply. A server that takes fewer recipients per message (452) gets the
// same message again for the rest. The password never appears in the log, error texts or the
// library's debug output.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class SmtpClient
{
public:
    enum class Security { None, StartTls, Ssl };

    struct Options
    {
        QString host;
        int port = 25; // 0 or less: the usual port of the security (25 or 465)
        QString user;  // empty: no AUTH
        QString password;
        Security security = Security::StartTls;
        QString caFile; // CA bundle for TLS; empty: the system CAs
        int connectTimeoutMs = 15000;
        int idleTimeoutMs = 30000; // no progress for this long fails the send
    };

    // Called while the message goes out (bytes sent so far, total); answer
    // false to stop the send.
    using Progress = std::function<bool(qint64 sent, qint64 total)>;

    explicit SmtpClient(const Options &options);
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    const Options &options() const { return m_options; }

    // The certificate the server shows (PEM), read without checking it, so
    // that the user can decide whether to trust a private one. False with
    // `error` when no TLS connection came about.
    bool fetchServerCertificate(QByteArray *pem, QString *error) const;
    // "SHA256:" and the colon-separated hex digest of a PEM certificate's bytes.
    static QString fingerprintSha256(const QByteArray &pem);
    void setProgress(const Progress &progress) { m_progress = progress; }
    // Called on the sending thread each time the server accepts a recipient
    // (how many so far, of how many).
    using RecipientProgress = std::function<void(int accepted, int total)>;
    void setRecipientProgress(const RecipientProgress &progress) { m_recipientProgress = progress; }
    // Called on the sending thread after each message the server took (how
    // many so far, of how many the recipients need).
    using MessageProgress = std::function<void(int sent, int total)>;
    void setMessageProgress(const MessageProgress &progress) { m_messageProgress = progress; }
    // Called on the sending thread before each message goes, with the
    // recipients it is for.
    using MessageStarting = std::function<void(const QStringList &recipients)>;
    void setMessageStarting(const MessageStarting &starting) { m_messageStarting = starting; }

    // Sends `message` (CRLF lines, dot-stuffing is done here) from `from` to
    // every address of `recipients`. True only when the server accepted
    // every recipient and the message.
    bool send(const QString &from, const QStringList &recipients, const QByteArray &message);

    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load() || (m_externalCancel && m_externalCancel->load()); }
    // A flag owned by the caller that cancels like cancel() when set.
    void setCancelFlag(const std::atomic<bool> *flag) { m_externalCancel = flag; }

    // The last failure in words the user can read ("535 5.7.8 Authentication
    // credentials invalid", "recipient bad@x.test refused: 550 ..."); empty
    // after success.
    QString lastError() const { return m_lastError; }
    // The recipients the message may have reached unconfirmed: the
    // connection broke (or the send was cancelled) after the whole message
    // went out and before the server's reply. Empty when the last send
    // failed surely or succeeded.
    QStringList unconfirmedRecipients() const { return m_unconfirmed; }
    // Of the last send's recipients: those whose message the server
    // confirmed, and those no message was handed over for. With the
    // unconfirmed ones they make up the whole list, each address in one.
    QStringList deliveredRecipients() const { return m_delivered; }
    QStringList notSentRecipients() const { return m_notSent; }
    // Why the last send stopped, in the server's words on the message it
    // stopped at (lastError() without the count of who has the mail).
    QString stopReason() const { return m_stopReason; }
    // Whether the last send stopped because the server refused the login or
    // wants one: the Sender Settings are where that is put right.
    bool stoppedAtLogin() const { return m_stoppedAtLogin; }
    // The address refused by the server on the last send, if any.
    QString refusedRecipient() const { return m_refusedRecipient; }
    // The exchange of the last send as the server answered it (commands and
    // replies, AUTH lines and message data left out).
    QString transcript() const { return QString::fromUtf8(m_transcript); }

    // "smtp://host:port" or "smtps://host:port".
    QByteArray url() const;
    // Messages the last send needed and handed over.
    int messagesSent() const { return m_messagesSent; }
    int messageCount() const { return m_messageCount; }

private:
    friend struct SmtpClientCallbacks;
    struct Session;
    struct Attempt
    {
        bool sent = false;
        bool tooManyRecipients = false; // a RCPT answered 452
        bool uncertain = false;         // broke after the whole message went out
        int accepted = 0;               // recipients the server took
        bool reusedAndLost = false;     // a kept connection found closed, nothing sent
        bool login = false;             // the server refused the login or wants one
        QString error;
    };
    // One message to `recipients` over one connection.
    Attempt sendMessage(const QString &from, const QStringList &recipients, const QByteArray &message,
                        int recipientsBefore, int recipientCount);
    // Ends the kept connection: with QUIT when `polite`, else at once.
    void closeSession(bool polite);

    Options m_options;
    Progress m_progress;
    RecipientProgress m_recipientProgress;
    MessageProgress m_messageProgress;
    MessageStarting m_messageStarting;
    int m_messagesSent = 0;
    int m_messageCount = 0;
    std::atomic<bool> m_cancelled{false};
    const std::atomic<bool> *m_externalCancel = nullptr;
    QString m_lastError;
    QString m_stopReason;
    bool m_stoppedAtLogin = false;
    QString m_refusedRecipient;
    QStringList m_unconfirmed;
    QStringList m_delivered;
    QStringList m_notSent;
    QByteArray m_transcript; // UTF-8
    std::unique_ptr<Session> m_session;
};
