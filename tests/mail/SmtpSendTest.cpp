// Real SMTP exchanges against the loopback sink: every security mode with
// AUTH, refusals that must fail the send, and a cancel that ends quickly.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "MailPeers.h"
#include "mail/MailSendJob.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>

using namespace mailpeer;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    QString page;
    Cert cert;
};

// One certificate and one small page for the whole suite.
Fixture &fixture()
{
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
    r.caFile = fixture().cert.cert;
    r.connectTimeoutMs = testsupport::scaledMs(10000);
    return r;
}

QStringList strings(const QJsonArray &a)
{
    QStringList r;
    for (const auto &v : a)
        r.append(v.toString());
    return r;
}

} // namespace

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
    EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray("wrong-secret-77").toBase64())));
    EXPECT_NE(log, kMailSentLog);
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST(SmtpSendTest, StartTlsToAPlainSinkIsRefused)
{
    SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r = request(sink.port, SmtpClient::Security::StartTls);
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
    QSignalSpy done(&job, &MailSendJob::finished);
    ASSERT_TRUE(job.start(r));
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
    for (int i = 0; i < 1000; ++i)
        r.lists.bcc.append(QStringLiteral("r%1@x.test").arg(i));
    MailSendJob job;
    QSignalSpy done(&job, &MailSendJob::finished);
    ASSERT_TRUE(job.start(r));
    EXPECT_FALSE(done.wait(1000)) << "the send ended before it could be cancelled";
    QElapsedTimer t;
    t.start();
    job.cancel();
    ASSERT_TRUE(done.count() > 0 || done.wait(testsupport::scaledMs(5000))) << "waited for the cancelled send to end";
    EXPECT_LT(t.elapsed(), testsupport::scaledMs(1000));
    EXPECT_FALSE(done.first().at(0).toBool());
    EXPECT_TRUE(job.wasCancelled());
    sink.stop();
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST(SmtpSendTest, BadRecipientsAreRefusedBeforeConnecting)
{
    // No server listens here: a refusal must come from the check, not the network.
    MailSendRequest r = request(freePort(), SmtpClient::Security::None);
    r.lists.to = {QStringLiteral("b@x.test\r\nBcc: evil@x.test")};
    QString log;
    EXPECT_FALSE(MailSendJob::sendNow(r, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("line break"))) << log.toStdString();
    r.lists.to = {QStringLiteral("not-an-address")};
    EXPECT_FALSE(MailSendJob::sendNow(r, &log));
    EXPECT_TRUE(log.contains(QStringLiteral("not-an-address"))) << log.toStdString();
}
