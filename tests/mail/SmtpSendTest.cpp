// Real SMTP exchanges against the loopback sink: every security mode with
// AUTH, refusals that must fail the send, and a cancel that ends quickly.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "MailPeers.h"
#include "mail/MailSendJob.h"
#include "mail/MailSettings.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>

using namespace mailpeer;

namespace {

// Shared by the tests that call request() or need the suite's certificate. The QTemporaryDir
// member owns the directory that holds the page and the certificate files, so both paths stay
// usable only while this object lives.
struct Fixture
{
    QTemporaryDir dir;
    QString page;
    Cert cert;
};

// One certificate and one small page for the whole suite.
Fixture &fixture()
{
    // A function-local static is set up on first use, by one thread, and reused afterwards, so the
    // certificate and page are made once per process. The object is held by pointer and not
    // deleted, which keeps the returned reference valid until the process ends.
    static Fixture *f = [] {
        auto *x = new Fixture;
        x->cert = makeCert(x->dir.path(), QStringLiteral("localhost"),
                           QStringLiteral("IP:127.0.0.1,DNS:localhost"));
        x->page = x->dir.path() + QStringLiteral("/page/index.html");
        QDir().mkpath(x->dir.path() + QStringLiteral("/page"));
        testsupport::writeFile(x->page, "<html><body><p>Hello</p></body></html>\n");
        return x;
    }();
    return *f;
}

// Builds a request with empty recipient lists, which is a valid send: the mail then goes to the
// sender. The default password fits a sink started with "u1:p1"; tests whose sink has no AUTH
// clear account.user afterwards so that no login is tried.
MailSendRequest request(int port, SmtpClient::Security security, const QString &password = QStringLiteral("p1"))
{
    MailSendRequest r;
    r.account.senderName = QStringLiteral("Ann Sender");
    r.account.senderAddress = QStringLiteral("ann@x.test");
    r.account.host = QStringLiteral("127.0.0.1");
    r.account.port = port;
    r.account.user = QStringLiteral("u1");
    r.account.password = password;
    r.account.security = security;
    r.htmlPath = fixture().page;
    r.subject = QStringLiteral("Hello");
    // The certificate the sink presents is also the CA file the client trusts, so verification can
    // succeed without touching the system's certificate store. A test that uses another
    // certificate has to replace this too.
    r.caFile = fixture().cert.cert;
    r.connectTimeoutMs = testsupport::scaledMs(10000);
    return r;
}

// Keeps the order and any duplicates of the array, which the callers rely on when they compare
// recipient lists exactly. An element that is not a string becomes an empty string and so shows up
// as a mismatch.
QStringList strings(const QJsonArray &a)
{
    QStringList r;
    for (const auto &v : a)
        r.append(v.toString());
    return r;
}

} // namespace

// One security mode and the sink set up to match it. The sink reports in the envelope whether TLS
// was in use, and tls is what that report must say.
struct SecurityCase
{
    const char *name;
    SmtpClient::Security security;
    const char *sinkOption; // "", "--starttls", "--smtps"
    bool tls;
};

class SmtpSecurityTest : public ::testing::TestWithParam<SecurityCase>
{
};

TEST_P(SmtpSecurityTest, SendsOneMessageWithAuthToEveryRecipient)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("openssl"));
    const SecurityCase c = GetParam();
    ASSERT_TRUE(fixture().cert.ok);
    QStringList opts{QStringLiteral("--auth"), QStringLiteral("u1:p1")};
    // A TLS option is followed by the certificate and key paths as its two arguments, so the three
    // are added together or not at all.
    if (*c.sinkOption)
        opts << QString::fromLatin1(c.sinkOption) << fixture().cert.cert << fixture().cert.key;
    SmtpSink sink(opts);
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();

    MailSendRequest r = request(sink.port, c.security);
    ASSERT_TRUE(Recipients::parse(QStringLiteral("b@x.test, c@x.test,"), QStringLiteral("d@x.test"),
                                  QStringLiteral("e@x.test,"), &r.lists));
    QString log;
    ASSERT_TRUE(MailSendJob::sendNow(r, &log)) << log.toStdString();
    EXPECT_EQ(log, kMailSentLog);

    const QStringList mails = sink.messages();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject env = sink.envelope(mails.first());
    EXPECT_EQ(env.value(QStringLiteral("auth_user")).toString(), QStringLiteral("u1"));
    EXPECT_EQ(env.value(QStringLiteral("tls")).toBool(), c.tls);
    EXPECT_EQ(env.value(QStringLiteral("mail_from")).toString(), QStringLiteral("ann@x.test"));
    // The envelope holds To, Cc and Bcc in that order and then the sender, who gets a copy: 2 + 1
    // + 1 + 1 = 5 recipients. The headers checked next name only three of them, so the Bcc address
    // and the sender's copy are carried by RCPT commands alone.
    EXPECT_EQ(strings(env.value(QStringLiteral("rcpt_tos")).toArray()),
              (QStringList{QStringLiteral("b@x.test"), QStringLiteral("c@x.test"), QStringLiteral("d@x.test"),
                           QStringLiteral("e@x.test"), QStringLiteral("ann@x.test")}));
    const QJsonObject parsed = parseWithPython(mails.first());
    EXPECT_FALSE(parsed.value(QStringLiteral("has_bcc")).toBool());
    EXPECT_EQ(strings(parsed.value(QStringLiteral("to")).toArray()),
              (QStringList{QStringLiteral("b@x.test"), QStringLiteral("c@x.test")}));
    EXPECT_EQ(strings(parsed.value(QStringLiteral("cc")).toArray()), QStringList{QStringLiteral("d@x.test")});
    // The Bcc address is nowhere in the message (the Message-ID's random
    // part may end in "e" before "@x.test": not an address).
    const QString received = QString::fromUtf8(testsupport::readFile(mails.first()));
    EXPECT_FALSE(received.contains(QRegularExpression(QStringLiteral("(^|[^A-Za-z0-9._%+-])e@x\\.test"))))
        << received.toStdString();
}

// The last argument turns each case's name into the test's suffix. GoogleTest accepts only
// letters, digits and underscores there and needs the names to be unique, which a new case must
// respect.
INSTANTIATE_TEST_SUITE_P(Modes, SmtpSecurityTest,
                         ::testing::Values(SecurityCase{"None", SmtpClient::Security::None, "", false},
                                           SecurityCase{"STARTTLS", SmtpClient::Security::StartTls, "--starttls", true},
                                           SecurityCase{"SSL", SmtpClient::Security::Ssl, "--smtps", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SmtpSendTest, EmptyToGoesToTheSender)
{
    SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r = request(sink.port, SmtpClient::Security::None);
    r.account.user.clear(); // no AUTH on this sink
    QString log;
    ASSERT_TRUE(MailSendJob::sendNow(r, &log)) << log.toStdString();
    const QStringList mails = sink.messages();
    ASSERT_EQ(mails.size(), 1);
    // The sender takes the place of the missing To and is also due the usual copy, yet must appear
    // once in the envelope: the two roles fall together and do not give a second RCPT.
    EXPECT_EQ(strings(sink.envelope(mails.first()).value(QStringLiteral("rcpt_tos")).toArray()),
              QStringList{QStringLiteral("ann@x.test")});
    const QJsonObject parsed = parseWithPython(mails.first());
    EXPECT_EQ(strings(parsed.value(QStringLiteral("to")).toArray()), QStringList{QStringLiteral("ann@x.test")});
}

TEST(SmtpSendTest, WrongPasswordFailsWithTheServersText)
{
    SmtpSink sink({QStringLiteral("--auth"), QStringLiteral("u1:p1")});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r = request(sink.port, SmtpClient::Security::None, QStringLiteral("wrong-secret-77"));
    QString log;
    EXPECT_FALSE(MailSendJob::sendNow(r, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("535"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("wrong-secret-77")));
    // AUTH LOGIN sends the password as base64 on a line of its own, so a log that echoed the
    // exchange would show it in this form and not as plain text. Both forms are looked for.
    EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray("wrong-secret-77").toBase64())));
    EXPECT_NE(log, kMailSentLog);
    EXPECT_TRUE(sink.messages().isEmpty());
}

// Sender Settings with no user name and no password: the mail goes without
// a login where the server offers one but does not need it; a server that
// needs one is said to need it.
TEST(SmtpSendTest, WithNoUserNameTheMailGoesWithoutALogin)
{
    const struct
    {
        const char *name;
        QStringList sink;
        bool sent;
    } cases[] = {
        {"login offered", {QStringLiteral("--auth"), QStringLiteral("u1:p1"), QStringLiteral("--auth-optional")}, true},
        {"login required", {QStringLiteral("--auth"), QStringLiteral("u1:p1")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSink sink(c.sink);
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        QTemporaryDir dir;
        UserDefaults defaults(dir.path() + QStringLiteral("/settings.plist"));
        SecretStore secrets(dir.path() + QStringLiteral("/secrets.json"));
        // The fields are set by position: name, address, host, then the empty user and password,
        // then the port as text. Changing the order of the struct's members would silently move
        // values here.
        MailSettingsFields fields{QStringLiteral("Ann Sender"), QStringLiteral("ann@x.test"), QStringLiteral("127.0.0.1"),
                                  QString(), QString(), QString::number(sink.port)};
        ASSERT_TRUE(MailSettings::save(fields, defaults, secrets));
        MailSettings::storeSegment(2, defaults);
        MailSendRequest r = request(sink.port, SmtpClient::Security::None);
        // Replaces the whole account that request() filled in, including its user u1 and password
        // p1. The port now comes from the saved settings, so the test covers the way from saved
        // fields to the connection as well.
        r.account = MailSettings::load(defaults, secrets);
        ASSERT_TRUE(Recipients::parse(QStringLiteral("b@x.test"), QString(), QString(), &r.lists));
        QString log;
        EXPECT_EQ(MailSendJob::sendNow(r, &log), c.sent) << log.toStdString();
        if (c.sent) {
            ASSERT_EQ(sink.messages().size(), 1);
            // isNull() holds for a JSON null but not for a missing key, which QJsonObject returns
            // as undefined. The sink must therefore have written auth_user as null; an envelope
            // without the entry fails here.
            EXPECT_TRUE(sink.envelope(sink.messages().first()).value(QStringLiteral("auth_user")).isNull());
        } else {
            EXPECT_TRUE(sink.messages().isEmpty());
            EXPECT_TRUE(log.contains(QStringLiteral("requires a login")) && log.contains(QStringLiteral("Sender Settings")))
                << log.toStdString();
        }
    }
}

TEST(SmtpSendTest, StartTlsToAPlainSinkIsRefused)
{
    SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r = request(sink.port, SmtpClient::Security::StartTls);
    // With no login to try, the missing STARTTLS offer is the only thing left that can fail the
    // send. It must not carry on in plain text instead, hence the check that nothing was stored.
    r.account.user.clear();
    QString log;
    EXPECT_FALSE(MailSendJob::sendNow(r, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("STARTTLS"))) << log.toStdString();
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST(SmtpSendTest, CertificateForAnotherHostIsRefused)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("openssl"));
    QTemporaryDir d;
    const Cert other = makeCert(d.path(), QStringLiteral("other.test"), QStringLiteral("DNS:other.test"));
    ASSERT_TRUE(other.ok);
    // STARTTLS upgrades a running plain connection and SMTPS begins with TLS, so the host name
    // check is tried on both ways into a secure connection.
    for (const bool smtps : {false, true}) {
        SmtpSink sink({smtps ? QStringLiteral("--smtps") : QStringLiteral("--starttls"), other.cert, other.key});
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        MailSendRequest r = request(sink.port, smtps ? SmtpClient::Security::Ssl : SmtpClient::Security::StartTls);
        r.account.user.clear();
        r.caFile = other.cert; // trusted, but for another name
        QString log;
        EXPECT_FALSE(MailSendJob::sendNow(r, &log)) << (smtps ? "SMTPS" : "STARTTLS");
        EXPECT_TRUE(log.contains(QStringLiteral("secure connection"))) << log.toStdString();
        EXPECT_TRUE(sink.messages().isEmpty());
    }
}

TEST(SmtpSendTest, ARefusedRecipientFailsTheSendAndIsNamed)
{
    SmtpSink sink({QStringLiteral("--refuse"), QStringLiteral("gone@x.test")});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r = request(sink.port, SmtpClient::Security::None);
    r.account.user.clear();
    ASSERT_TRUE(Recipients::parse(QStringLiteral("b@x.test,gone@x.test,c@x.test"), {}, {}, &r.lists));
    MailSendJob job;
    // The spy has to exist before start(), since it records only signals sent after it was made.
    // finished carries the success flag as argument 0 and the log text as argument 1.
    QSignalSpy done(&job, &MailSendJob::finished);
    ASSERT_TRUE(job.start(r));
    // wait() runs the event loop, which lets the job's signals reach this thread, and returns
    // false if the time runs out. The assertion must stop the test then, because done.first() on
    // an empty spy is not allowed.
    ASSERT_TRUE(done.wait(testsupport::scaledMs(30000))) << "waited for the send to end";
    EXPECT_FALSE(done.first().at(0).toBool());
    const QString log = done.first().at(1).toString();
    EXPECT_TRUE(log.contains(QStringLiteral("gone@x.test"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("550"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Sent!")));
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST(SmtpSendTest, CancelEndsWithinASecondAndStoresNothing)
{
    SmtpSink sink({QStringLiteral("--rcpt-delay-ms"), QStringLiteral("20")});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r = request(sink.port, SmtpClient::Security::None);
    r.account.user.clear();
    // The number sets the time window: 1000 recipients at 20 ms each take about 20 seconds, so a
    // cancel after the first accepted ones lands well inside the RCPT phase, before any message
    // data is sent.
    for (int i = 0; i < 1000; ++i)
        r.lists.bcc.append(QStringLiteral("r%1@x.test").arg(i));
    MailSendJob job;
    QSignalSpy done(&job, &MailSendJob::finished);
    QSignalSpy taken(&job, &MailSendJob::recipientsAccepted);
    ASSERT_TRUE(job.start(r));
    // Cancelled while the server takes the recipients, one each 20 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.isEmpty() || !done.isEmpty(); }, testsupport::scaledMs(10000)))
        << "the server never took a recipient";
    EXPECT_TRUE(done.isEmpty()) << "the send ended before it could be cancelled";
    QElapsedTimer t;
    t.start();
    job.cancel();
    // The count is looked at first because wait() waits for a further signal. If finished had
    // already arrived, wait() alone would sit out its full limit and report a failure.
    ASSERT_TRUE(done.count() > 0 || done.wait(testsupport::scaledMs(5000))) << "waited for the cancelled send to end";
    EXPECT_LT(t.elapsed(), testsupport::scaledMs(1000));
    EXPECT_FALSE(done.first().at(0).toBool());
    EXPECT_TRUE(job.wasCancelled());
    // Stopping the sink first makes the check below final: no message can still be stored after
    // the directory has been read.
    sink.stop();
    EXPECT_TRUE(sink.messages().isEmpty());
}

// Tests run beside others that start servers of their own: a port another
// server took between the sink's choice and its start is not the sink's.
TEST(SmtpSendTest, TheSinkIsNotReadyOnAPortAnotherServerHolds)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    // The other server only has to listen: the system completes connections to its port even
    // though nobody accepts them. A sink judged ready because a connection succeeds would thus be
    // taken for ready here, while the mail would go to the wrong server.
    SmtpSink sink({}, other.serverPort());
    EXPECT_FALSE(sink.ready) << sink.log().toStdString();
    SmtpSink free({});
    EXPECT_TRUE(free.ready) << free.log().toStdString();
    EXPECT_NE(free.port, int(other.serverPort()));
}

TEST(SmtpSendTest, TheSinkRestartedOnItsPortIsNotReadyOnceAnotherServerTookIt)
{
    SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    const int port = sink.port;
    // A restart keeps the port but takes a new option list, so a client set up for this port can
    // meet a server that behaves differently.
    EXPECT_TRUE(sink.restart({QStringLiteral("--pipelining")})) << sink.log().toStdString();
    EXPECT_EQ(sink.port, port);
    sink.stop();
    QTcpServer other;
    // The sink must be stopped before this, or listen() would fail on the port still in use and
    // the assertion would end the test before the case it is about.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(port)));
    EXPECT_FALSE(sink.restart({})) << sink.log().toStdString();
    EXPECT_FALSE(sink.ready);
}

TEST(SmtpSendTest, BadRecipientsAreRefusedBeforeConnecting)
{
    // No server listens here: a refusal must come from the check, not the network.
    MailSendRequest r = request(freePort(), SmtpClient::Security::None);
    // Put into the list directly, not through Recipients::parse, so that the check made by the
    // send itself is what refuses it. Written into a header as it stands, the line break would
    // start a Bcc line of its own.
    r.lists.to = {QStringLiteral("b@x.test\r\nBcc: evil@x.test")};
    QString log;
    EXPECT_FALSE(MailSendJob::sendNow(r, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("line break"))) << log.toStdString();
    r.lists.to = {QStringLiteral("not-an-address")};
    EXPECT_FALSE(MailSendJob::sendNow(r, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("not-an-address"))) << log.toStdString();
}

namespace {

// A plain message of about `size` bytes in CRLF lines.
QByteArray messageOfSize(qsizetype size)
{
    QByteArray m = "From: <ann@x.test>\r\nTo: <b@x.test>\r\nSubject: big\r\n\r\n";
    const QByteArray line = QByteArray(76, 'x') + "\r\n";
    while (m.size() < size)
        m += line;
    return m;
}

// Options for using SmtpClient directly, without MailSendJob, with no user and so no login. The
// idle limit is taken as given: callers that want it stretched on slow machines pass it through
// scaledMs() themselves.
SmtpClient::Options plainOptions(int port, int idleMs)
{
    SmtpClient::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = port;
    o.security = SmtpClient::Security::None;
    o.connectTimeoutMs = testsupport::scaledMs(10000);
    o.idleTimeoutMs = idleMs;
    return o;
}

struct StallCase
{
    const char *name;
    qsizetype messageSize; // small: all sent, waiting for the reply; big: stuck writing
    bool cancel;
    // Also passed to the sink as --stall-after, so the client's complete sends and the server's
    // stall stay in step. The default lets the shorter cases leave it out.
    int before = 0; // messages the kept connection carries before the stall
};

class SmtpStallTest : public ::testing::TestWithParam<StallCase>
{
};

} // namespace

// The server reads 2 KB of the message and then neither reads nor answers:
// Cancel ends the send at once, else the idle limit does; also when the
// stall comes on a connection kept from an earlier message of the client.
TEST_P(SmtpStallTest, AStalledServerEndsBySendingsCancelOrIdleLimit)
{
    const StallCase c = GetParam();
    SmtpSink sink({QStringLiteral("--stall-data"), QStringLiteral("2048"), QStringLiteral("--stall-after"),
                   QString::number(c.before)});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    const int idleMs = 2000;
    SmtpClient client(plainOptions(sink.port, idleMs));
    std::atomic<bool> cancel{false};
    // The client gets the flag's address and not its value, because send() blocks this thread and
    // the cancel has to come from another one in the meantime. The flag is atomic for that reason.
    client.setCancelFlag(&cancel);
    for (int i = 0; i < c.before; ++i)
        ASSERT_TRUE(client.send(QStringLiteral("ann@x.test"), {QStringLiteral("b@x.test")}, messageOfSize(1024)))
            << client.lastError().toStdString();
    // The client rests between messages, as between a user's sends: the idle
    // limit counts from the next message, not from the last reply.
    if (c.before > 0)
        QThread::msleep(300);
    QElapsedTimer cancelled;
    std::unique_ptr<QThread> canceller;
    if (c.cancel) {
        canceller.reset(QThread::create([&] {
            // Cancel once the server has stopped reading, and the exchange
            // has hung on that for a moment: the hang is what is cancelled.
            const QDeadlineTimer limit(testsupport::scaledMs(20000));
            // The sink creates the mark file when it stops reading, which is a sign of the stall
            // that does not depend on machine speed. The time limit lets this thread finish even
            // if no stall comes, so that the wait() below cannot hang.
            while (!QFileInfo::exists(sink.stalledMark()) && !limit.hasExpired())
                QThread::msleep(5);
            QThread::msleep(300);
            cancelled.start();
            cancel.store(true);
        }));
        canceller->start();
    }
    QElapsedTimer t;
    t.start();
    const bool ok = client.send(QStringLiteral("ann@x.test"), {QStringLiteral("b@x.test")}, messageOfSize(c.messageSize));
    const qint64 took = t.elapsed();
    // Joining the thread before reading cancelled matters twice: the timer is started over there,
    // and this wait orders that write before the read here. The lambda also refers to locals of
    // this function, which must outlive it.
    if (canceller)
        canceller->wait();
    EXPECT_FALSE(ok);
    if (c.cancel) {
        // The idle limit is 2000 ms too, so the time alone would not show what ended the send. The
        // "Cancelled" text on the next line tells the two apart.
        EXPECT_LT(cancelled.elapsed(), 2000) << client.lastError().toStdString();
        EXPECT_TRUE(client.lastError().startsWith(QStringLiteral("Cancelled"))) << client.lastError().toStdString();
    } else {
        EXPECT_LT(took, idleMs + 5000) << client.lastError().toStdString();
        // The lower bound catches an idle limit counted from the last reply. With a kept
        // connection the 300 ms rest would then be used up already, and the send would end after
        // about 1700 ms, below the 1900 ms required here.
        EXPECT_GE(took, idleMs - 100);
        EXPECT_TRUE(client.lastError().contains(QStringLiteral("did not answer"))) << client.lastError().toStdString();
    }
}

// Of 64 KB the sink reads 2 KB and the socket buffers can take the rest, so the client ends up
// waiting for the reply. 48 MB does not fit in them, so it hangs while writing. Each state is
// tried with a cancel and with the idle limit.
INSTANTIATE_TEST_SUITE_P(Stalls, SmtpStallTest,
                         ::testing::Values(StallCase{"WaitingForTheReplyCancelled", 64 * 1024, true},
                                           StallCase{"WaitingForTheReplyIdle", 64 * 1024, false},
                                           StallCase{"WritingCancelled", 48 * 1024 * 1024, true},
                                           StallCase{"WritingIdle", 48 * 1024 * 1024, false},
                                           StallCase{"KeptConnectionWaitingForTheReplyCancelled", 64 * 1024, true, 1},
                                           StallCase{"KeptConnectionWaitingForTheReplyIdle", 64 * 1024, false, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// The server stores the message and drops the connection before its reply:
// the user must learn that it may have arrived, and for whom.
TEST(SmtpSendTest, ABrokenConnectionAfterTheWholeMessageSaysItMayHaveArrived)
{
    SmtpSink sink({QStringLiteral("--drop-after-data")});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    SmtpClient client(plainOptions(sink.port, 10000));
    EXPECT_FALSE(client.send(QStringLiteral("ann@x.test"), {QStringLiteral("b@x.test"), QStringLiteral("c@x.test")},
                             messageOfSize(4096)));
    // The message is stored although send() returned false. That is why the error may not simply
    // say the send failed: a user who sends again could deliver it twice.
    EXPECT_EQ(sink.messages().size(), 1);
    const QString error = client.lastError();
    EXPECT_TRUE(error.contains(QStringLiteral("may have been delivered"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("b@x.test")) && error.contains(QStringLiteral("c@x.test"))) << error.toStdString();
}

// Cancel while the server holds a whole message without answering: the
// send log the user can open still says it may have arrived, and for whom.
TEST(SmtpSendTest, ACancelAfterTheWholeMessageKeepsMayHaveArrivedInTheLog)
{
    // The sink stalls after 100 bytes, less than the whole message, so no final reply can come and
    // the send cannot succeed before the cancel.
    SmtpSink sink({QStringLiteral("--stall-data"), QStringLiteral("100")});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r = request(sink.port, SmtpClient::Security::None);
    r.account.user.clear();
    r.lists.to = {QStringLiteral("b@x.test")};
    MailSendJob job;
    QSignalSpy done(&job, &MailSendJob::finished);
    bool handedOver = false;
    // Cancels from within the progress signal, at the first report that all bytes are handed over.
    // Asking for total > 0 keeps an early report of 0 of 0 from counting as complete, and
    // handedOver makes the cancel happen once.
    QObject::connect(&job, &MailSendJob::progress, &job, [&](qint64 sent, qint64 total) {
        if (!handedOver && total > 0 && sent >= total) {
            handedOver = true;
            job.cancel();
        }
    });
    ASSERT_TRUE(job.start(r));
    ASSERT_TRUE(done.wait(testsupport::scaledMs(30000))) << "waited for the send to end";
    // Checked before the log: if the send had ended without reaching the full size, the "may have
    // been delivered" checks below would be about a different case.
    ASSERT_TRUE(handedOver) << done.first().at(1).toString().toStdString();
    EXPECT_FALSE(done.first().at(0).toBool());
    EXPECT_TRUE(job.wasCancelled());
    const QString log = done.first().at(1).toString();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Cancelled"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("may have been delivered"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("b@x.test"))) << log.toStdString();
}

// A server that takes 100 recipients per message gets the same message again
// for the rest: all 250 receive it, no message carries more than 100, also
// when the refusals (452) come back inside a pipelined batch.
TEST(SmtpSendTest, ARecipientLimitSplitsTheSendAcrossMessages)
{
    for (const bool pipelining : {false, true}) {
        SCOPED_TRACE(pipelining ? "pipelining" : "one at a time");
        QStringList options{QStringLiteral("--max-rcpt"), QStringLiteral("100")};
        if (pipelining)
            options << QStringLiteral("--pipelining");
        SmtpSink sink(options);
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        MailSendRequest r = request(sink.port, SmtpClient::Security::None);
        r.account.user.clear();
        // The To list stays empty, so the sender is a recipient as well: 250 Bcc addresses and the
        // sender make 251.
        QSet<QString> wanted = {r.account.senderAddress};
        for (int i = 0; i < 250; ++i) {
            r.lists.bcc.append(QStringLiteral("r%1@x.test").arg(i));
            wanted.insert(r.lists.bcc.last());
        }
        MailSendJob job;
        QSignalSpy done(&job, &MailSendJob::finished);
        QSignalSpy messages(&job, &MailSendJob::messagesSent);
        ASSERT_TRUE(job.start(r));
        ASSERT_TRUE(done.wait(testsupport::scaledMs(60000))) << "waited for the send to end";
        EXPECT_TRUE(done.first().at(0).toBool()) << done.first().at(1).toString().toStdString();
        QSet<QString> got;
        int delivered = 0;
        for (const QString &eml : sink.messages()) {
            const QStringList to = strings(sink.envelope(eml).value(QStringLiteral("rcpt_tos")).toArray());
            EXPECT_LE(to.size(), 100);
            delivered += int(to.size());
            got.unite(QSet<QString>(to.begin(), to.end()));
        }
        // The count and the set are both needed. 251 deliveries in all with the set equal to
        // wanted means that nobody was left out and nobody got the message twice.
        EXPECT_EQ(delivered, 251);
        EXPECT_EQ(got, wanted);
        ASSERT_FALSE(messages.isEmpty());
        // 251 recipients at 100 per message make messages of 100, 100 and 51, so the last report
        // has to read 3 and 3.
        EXPECT_EQ(messages.last().at(0).toInt(), 3);
        EXPECT_EQ(messages.last().at(1).toInt(), 3);
    }
}

// A server that offers PIPELINING gets MAIL and the RCPTs in batches, any
// other one command at a time. Either way a refused recipient, wherever it
// stands in a batch, stops the send before the message goes and is named;
// a send that goes through arrives byte for byte, lines starting with a dot
// (one at a 64 KB boundary) included, to every recipient in order.
TEST(SmtpSendTest, PipeliningOnlyWhereOfferedAndARefusalInABatchIsNamed)
{
    struct Case
    {
        bool pipelining;
        const char *refused; // null: none
    };
    const Case cases[] = {
        {true, nullptr},
        {false, nullptr},
        {true, "r137@x.test"}, // inside the second batch
        {false, "r137@x.test"},
        {true, "r0@x.test"},
        {true, "r249@x.test"},
    };
    // Lines starting with a dot are the delicate part of SMTP: a lone dot ends the message, so the
    // client doubles a leading dot and the server removes one. ".a dot first" travels as "..a dot
    // first" and "..two" as "...two".
    QByteArray message = "From: <ann@x.test>\r\nTo: <b@x.test>\r\nSubject: dots\r\n\r\n.\r\n.a dot first\r\n..two\r\n";
    while (message.size() < 65536 - 80)
        message += QByteArray(76, 'x') + "\r\n";
    // Fills up to exactly 65536 bytes. The start is 77 bytes and 839 lines of 78 bring it to
    // 65519, so 15 y's and the line end complete it, and the dot line added next begins at offset
    // 65536. The loop stops at 65456 to 65533 bytes, which leaves room for at least one y.
    message += QByteArray(65536 - message.size() - 2, 'y') + "\r\n";
    message += ".at the boundary\r\n\r\n.\r\nend\r\n";
    QStringList everyone;
    for (int i = 0; i < 250; ++i)
        everyone << QStringLiteral("r%1@x.test").arg(i);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pipelining ? "pipelining " : "one at a time ") + (c.refused ? c.refused : "all taken"));
        QStringList options{QStringLiteral("--starttls"), fixture().cert.cert, fixture().cert.key, QStringLiteral("--auth"),
                            QStringLiteral("u1:p1")};
        if (c.pipelining)
            options << QStringLiteral("--pipelining");
        if (c.refused)
            options << QStringLiteral("--refuse") << QString::fromLatin1(c.refused);
        SmtpSink sink(options);
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        SmtpClient::Options o = plainOptions(sink.port, testsupport::scaledMs(20000));
        o.security = SmtpClient::Security::StartTls;
        o.caFile = fixture().cert.cert;
        o.user = QStringLiteral("u1");
        o.password = QStringLiteral("p1");
        SmtpClient client(o);
        // Starts at 0 because a refusal of the first recipient, r0, may come without any progress
        // report, and 0 is then the right count.
        int accepted = 0;
        client.setRecipientProgress([&](int n, int total) {
            accepted = n;
            EXPECT_EQ(total, 250);
        });
        const bool ok = client.send(QStringLiteral("ann@x.test"), everyone, message);
        if (c.refused) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(client.refusedRecipient(), QString::fromLatin1(c.refused));
            EXPECT_TRUE(client.lastError().contains(QString::fromLatin1(c.refused))) << client.lastError().toStdString();
            EXPECT_TRUE(client.lastError().contains(QStringLiteral("550"))) << client.lastError().toStdString();
            // Names are numbered from 0, so the index equals the number accepted before the
            // refusal: 137 for r137, 0 for r0, 249 for r249. Recipients taken after the refused
            // one in the same batch must not be counted.
            EXPECT_EQ(accepted, everyone.indexOf(QString::fromLatin1(c.refused)));
            EXPECT_TRUE(sink.messages().isEmpty());
            continue;
        }
        ASSERT_TRUE(ok) << client.lastError().toStdString();
        EXPECT_EQ(accepted, 250);
        const QStringList mails = sink.messages();
        ASSERT_EQ(mails.size(), 1);
        // Compares the stored file with the bytes given to send(), so a dot doubled but not
        // removed, a lost one or a changed line end fails, also at the 64 KB boundary.
        EXPECT_EQ(testsupport::readFile(mails.first()), message);
        const QJsonObject envelope = sink.envelope(mails.first());
        EXPECT_EQ(strings(envelope.value(QStringLiteral("rcpt_tos")).toArray()), everyone);
        EXPECT_TRUE(envelope.value(QStringLiteral("tls")).toBool());
        // With 250 recipients the count must exceed 200 where pipelining is offered and be exactly
        // 0 where it is not. The zero shows that the client does not run ahead of a server that
        // never offered it.
        const int behind = envelope.value(QStringLiteral("rcpt_behind")).toInt();
        if (c.pipelining)
            EXPECT_GT(behind, 200);
        else
            EXPECT_EQ(behind, 0);
    }
}

// A mailing sends one message per recipient through one client: the messages
// share one connection (each with its own envelope), and when the server
// closes it after a number of messages the rest go over a new one.
TEST(SmtpSendTest, AMailingGoesOverOneConnectionAndGoesOnWhenTheServerClosesIt)
{
    struct Case
    {
        int closeAfter; // 0: the server keeps the connection
        int connections;
    };
    // Six messages are sent. With no limit they share 1 connection; closed after every 2 messages,
    // they need 6 / 2 = 3.
    for (const Case c : {Case{0, 1}, Case{2, 3}}) {
        SCOPED_TRACE(c.closeAfter);
        SmtpSink sink(c.closeAfter ? QStringList{QStringLiteral("--close-after"), QString::number(c.closeAfter)}
                                   : QStringList{});
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        SmtpClient client(plainOptions(sink.port, testsupport::scaledMs(10000)));
        QStringList sent;
        for (int i = 0; i < 6; ++i) {
            sent << QStringLiteral("reader%1@x.test").arg(i);
            // Must also succeed for the message that finds the connection closed by the server:
            // the client opens a new one by itself, and the caller sees no error.
            ASSERT_TRUE(client.send(QStringLiteral("ann@x.test"), {sent.last()}, messageOfSize(2048)))
                << i << ": " << client.lastError().toStdString();
        }
        QStringList got;
        // Each connection has its own client port, so the number of different ports stands for the
        // number of connections. Messages sent over the same one add the same port and count once.
        QSet<int> ports;
        for (const QString &eml : sink.messages()) {
            const QJsonObject envelope = sink.envelope(eml);
            got << strings(envelope.value(QStringLiteral("rcpt_tos")).toArray());
            ports.insert(envelope.value(QStringLiteral("client_port")).toInt());
        }
        // Compared as lists, so this also shows that each message kept its own single recipient
        // and that the order survived the reconnects.
        EXPECT_EQ(got, sent);
        EXPECT_EQ(ports.size(), c.connections);
    }
}

// A mailing's messages, each built for its reader and sent over one kept
// connection, arrive byte for byte as Python's smtplib delivers the same
// messages: envelope, headers, parts and encodings, lines of a lone dot or
// starting with one included.
TEST(SmtpSendTest, PersonalisedMailsArriveAsSmtplibDeliversThem)
{
    QTemporaryDir dir;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/dot.png")));
    const QStringList readers{QStringLiteral("Zoë Ödegaard"), QStringLiteral("Bob .Dotted"), QStringLiteral("Ann")};
    QList<QByteArray> messages;
    QString list;
    for (int i = 0; i < readers.size(); ++i) {
        // The pages lie in the same directory as dot.png, because the img source in them is a
        // relative name.
        const QString html = dir.path() + QStringLiteral("/letter%1.html").arg(i);
        ASSERT_TRUE(testsupport::writeFile(html, QStringLiteral("<html><body><h1>Dear %1,</h1>\n.\n.a line with a dot\n"
                                                                "<p><img src=\"dot.png\"></p></body></html>\n")
                                                     .arg(readers.at(i))
                                                     .toUtf8()));
        MailMessage m;
        m.senderName = QStringLiteral("Ann Sender");
        m.senderAddress = QStringLiteral("ann@x.test");
        m.subject = QStringLiteral("Öffnungszeiten für %1").arg(readers.at(i));
        m.to = {QStringLiteral("r%1@x.test").arg(i)};
        m.htmlPath = html;
        MimeBuilder builder;
        messages << builder.build(m);
        ASSERT_FALSE(messages.last().isEmpty()) << builder.lastError().toStdString();
        const QString eml = dir.path() + QStringLiteral("/letter%1.eml").arg(i);
        ASSERT_TRUE(testsupport::writeFile(eml, messages.last()));
        // One line per message, address and file path with a tab between them, as the Python
        // script below splits it. The script sends the very bytes that the client sends, so both
        // sides start from the same input.
        list += m.to.first() + u'\t' + eml + u'\n';
    }
    const QString listFile = dir.path() + QStringLiteral("/letters.txt");
    ASSERT_TRUE(testsupport::writeFile(listFile, list.toUtf8()));

    SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    {
        // The block ends the client before Python connects. Our messages are therefore all stored
        // ahead of smtplib's, which the index arithmetic further down depends on.
        SmtpClient client(plainOptions(sink.port, testsupport::scaledMs(10000)));
        for (int i = 0; i < messages.size(); ++i)
            ASSERT_TRUE(client.send(QStringLiteral("ann@x.test"), {QStringLiteral("r%1@x.test").arg(i)}, messages.at(i)))
                << client.lastError().toStdString();
    }
    // The files are read as bytes, and smtplib then leaves the line ends alone and only doubles
    // leading dots. Given text instead, it would normalise the line ends and could hide a
    // difference.
    const auto floor = testsupport::run(testsupport::systemPython(),
                                        {QStringLiteral("-c"), QStringLiteral("import smtplib, sys\n"
                                                                              "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]))\n"
                                                                              "for line in open(sys.argv[2]):\n"
                                                                              "    rcpt, path = line.rstrip('\\n').split('\\t')\n"
                                                                              "    s.sendmail('ann@x.test', [rcpt], open(path, 'rb').read())\n"
                                                                              "s.quit()\n"),
                                         QString::number(sink.port), listFile});
    ASSERT_EQ(floor.exitCode, 0) << floor.err.toStdString();

    const QStringList mails = sink.messages();
    // Three messages from each sender make 6. Index i is ours and i + 3 is smtplib's copy of the
    // same message: 0 pairs with 3, 1 with 4 and 2 with 5.
    ASSERT_EQ(mails.size(), 2 * messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        const QString ours = mails.at(i);
        const QString smtplib = mails.at(i + messages.size());
        EXPECT_EQ(testsupport::readFile(ours), testsupport::readFile(smtplib));
        EXPECT_EQ(sink.envelope(ours).value(QStringLiteral("mail_from")), sink.envelope(smtplib).value(QStringLiteral("mail_from")));
        EXPECT_EQ(strings(sink.envelope(ours).value(QStringLiteral("rcpt_tos")).toArray()),
                  QStringList{QStringLiteral("r%1@x.test").arg(i)});
        const QJsonObject parsed = parseWithPython(ours);
        EXPECT_EQ(parsed.value(QStringLiteral("defects")).toInt(), 0);
        EXPECT_EQ(parsed.value(QStringLiteral("subject")).toString(), QStringLiteral("Öffnungszeiten für %1").arg(readers.at(i)));
        // The page was written with bare line feeds, but the text is expected with CRLF, the line
        // end of mail. The lone dot and the line starting with one must both still be there as
        // single dots after the name.
        EXPECT_TRUE(parsed.value(QStringLiteral("html")).toString().contains(QStringLiteral("Dear %1,</h1>\r\n.\r\n.a line").arg(readers.at(i))))
            << parsed.value(QStringLiteral("html")).toString().toStdString();
    }
}
