// Hosting the picture of an image-map e-mail: on the web server through
// the publishing upload, and in cloud storage (loopback stand-in of its API),
// with the browser sign-in completed from the redirect address.
#include <gtest/gtest.h>

#include "../peers/HttpPeer.h"
#include "../publish/PublishPeers.h"
#include "mail/MailImageHosting.h"
#include "platform/CloudStorageClient.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "publish/TransferSettings.h"
#include "publish/UploadRun.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// Writes a small one-colour PNG and returns its path. Tests later compare downloads with this
// file's bytes, not with the image in memory.
QString writePicture(const QString &folder)
{
    QImage img(64, 48, QImage::Format_ARGB32);
    img.fill(QColor(10, 120, 200));
    const QString path = folder + QStringLiteral("/krandelmails.png");
    img.save(path, "PNG");
    return path;
}

// GET with the curl command line: status and body.
QPair<int, QByteArray> fetch(const QString &url)
{
    // The body goes to a file and the status code to standard output through -w, so picture bytes
    // never mix with the number. When no answer comes, curl prints 000, which reads as status 0.
    QTemporaryDir d;
    const QString body = d.path() + QStringLiteral("/body");
    const auto r = testsupport::run(QStringLiteral("curl"),
                                    {QStringLiteral("-s"), QStringLiteral("-o"), body, QStringLiteral("-w"),
                                     QStringLiteral("%{http_code}"), url},
                                    30000);
    return {r.out.trimmed().toInt(), testsupport::readFile(body)};
}

class CloudPeer : public publishpeer::ScriptPeer
{
public:
    CloudPeer(const QString &root, const QStringList &extra = {})
    {
        // The root folder comes first on the command line, followed by switches such as
        // --fail-upload.
        start(testsupport::systemPython(), QStringList{publishpeer::peerScript(QStringLiteral("cloud_peer.py")), root} + extra);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
};

// Points the API, the content and the sign-in addresses at the one peer. Nothing needs to listen
// at the redirect address, because the tests hand it to completeSignIn() themselves.
CloudStorageClient::Options options(const CloudPeer &peer)
{
    CloudStorageClient::Options o;
    o.apiBase = peer.base();
    o.contentBase = peer.base();
    o.authorizeUrl = peer.base() + QStringLiteral("/oauth2/authorize");
    o.appKey = QStringLiteral("app-key-1");
    o.redirectUri = QStringLiteral("http://127.0.0.1:1/signed-in");
    o.timeoutMs = testsupport::scaledMs(20000);
    return o;
}

} // namespace

// Uploads over FTP and fetches over HTTP, which proves that the address put into the mail leads to
// the uploaded bytes.
TEST(MailHostingTest, FtpUploadMakesThePictureAnswerAtTheBaseAddress)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    QTemporaryDir work, server;
    const QString picture = writePicture(work.path());
    publishpeer::PyFtpPeer ftp(server.path(), QStringLiteral("pub"), QStringLiteral("pw"));
    ASSERT_TRUE(ftp.running());
    // The web server shares its folder with the FTP server, so a file uploaded through one is
    // served by the other.
    testpeer::HttpPeer http(server.path());
    ASSERT_GT(http.port(), 0);

    UserDefaults defaults(work.path() + QStringLiteral("/settings.plist"));
    SecretStore secrets(work.path() + QStringLiteral("/secrets.json"));
    TransferSettings settings(defaults, secrets);
    // The web address is stored with the FTP login and ends in a slash; pictureSource() puts the
    // picture name behind it.
    ASSERT_TRUE(publishpeer::useLoopbackFtp(settings, ftp.port(), QStringLiteral("pub"), QStringLiteral("pw"),
                                            QStringLiteral("http://127.0.0.1:%1/").arg(http.port())));

    const QString name = MailImageHosting::remotePictureName();
    QString error;
    const QList<UploadItem> items = MailImageHosting::ftpUploadList(picture, name, &error);
    ASSERT_EQ(items.size(), 1) << error.toStdString();
    // An empty remote folder puts the picture directly at the base address, where the link expects
    // it.
    EXPECT_EQ(items.first().remoteFolder, QString());
    UploadRun run;
    // The spy is attached before start(), so a signal sent early is recorded as well.
    QSignalSpy done(&run, &UploadRun::finished);
    ASSERT_TRUE(run.start(items, QString(), settings));
    ASSERT_TRUE(done.wait(testsupport::scaledMs(30000))) << "waited for the FTP upload to end";
    // Argument 0 of the signal tells success and argument 2 carries the message.
    ASSERT_TRUE(done.first().at(0).toBool()) << done.first().at(2).toString().toStdString();

    const QString source = MailImageHosting::pictureSource(MailImageHosting::Option::Ftp,
                                                           settings.value(TransferKeys::baseurl), name, {}, &error);
    EXPECT_EQ(source, QStringLiteral("http://127.0.0.1:%1/%2").arg(http.port()).arg(name));
    const auto got = fetch(source);
    EXPECT_EQ(got.first, 200);
    EXPECT_EQ(got.second, testsupport::readFile(picture));
}

// Follows one sign-in from the address to the stored token, then uses that token for uploads. The
// order matters, as each step needs the state the one before it left.
TEST(MailHostingTest, CloudSignInUploadAndDirectLink)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    QTemporaryDir work, root;
    CloudPeer peer(root.path());
    ASSERT_TRUE(peer.running());
    SecretStore secrets(work.path() + QStringLiteral("/secrets.json"));
    CloudStorageClient client(options(peer), &secrets);
    // The secret store is still empty, so there is no sign-in to restore.
    EXPECT_FALSE(client.restoreSignIn());

    // Sign-in: PKCE challenge in the address, state checked on the way back.
    const QUrl authorize = client.beginSignIn();
    const QUrlQuery q(authorize);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // The address carries the challenge made from the verifier, while the verifier stays in the
    // client until the token request.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("code_challenge")), CloudStorageClient::challengeFor(client.pendingVerifier()));
    const QString state = q.queryItemValue(QStringLiteral("state"));
    ASSERT_FALSE(state.isEmpty());
    QString error;
    // The code is the right one and the state is wrong, so the state alone must stop it. The
    // pending sign-in survives this, since the true answer is accepted below.
    EXPECT_FALSE(client.completeSignIn(QUrl(QStringLiteral("http://127.0.0.1:1/signed-in?code=code-1&state=forged")), &error));
    EXPECT_FALSE(client.isSignedIn());
    const QUrl back(QStringLiteral("http://127.0.0.1:1/signed-in?code=code-1&state=") + state);
    EXPECT_TRUE(client.isSignInRedirect(back));
    ASSERT_TRUE(client.completeSignIn(back, &error)) << error.toStdString();
    // The peer keeps the token request it received. The verifier in it must give the challenge
    // sent at the start, which ties both halves of the sign-in together.
    const QJsonObject form = QJsonDocument::fromJson(testsupport::readFile(root.path() + QStringLiteral("/token-request.json"))).object();
    EXPECT_EQ(CloudStorageClient::challengeFor(form.value(QStringLiteral("code_verifier")).toString()),
              q.queryItemValue(QStringLiteral("code_challenge")));
    EXPECT_FALSE(client.completeSignIn(back, &error)); // one answer per sign-in
    // A second client on the same secret store stands for the next start of the program. The
    // uploads below go through it, so the restored sign-in is shown to work.
    CloudStorageClient again(options(peer), &secrets);
    EXPECT_TRUE(again.restoreSignIn());

    const QString picture = writePicture(work.path());
    const QString name = MailImageHosting::remotePictureName();
    QString link;
    ASSERT_TRUE(MailImageHosting::hostOnCloud(again, picture, name, &link, &error)) << error.toStdString();
    EXPECT_TRUE(link.endsWith(QStringLiteral("?dl=1"))) << link.toStdString();
    // A link may come with its own dl parameter; it has to be changed, not joined by a second one.
    EXPECT_EQ(link.count(QStringLiteral("dl=")), 1);
    const auto got = fetch(link);
    EXPECT_EQ(got.first, 200);
    EXPECT_EQ(got.second, testsupport::readFile(picture));

    // A link exists already: the existing one comes back.
    QString second;
    // The same picture and name go up again, which must succeed and not fail on the link that
    // exists.
    ASSERT_TRUE(MailImageHosting::hostOnCloud(again, picture, name, &second, &error)) << error.toStdString();
    EXPECT_EQ(second, link);

    // Signing out clears the shared store too, so a fresh client finds nothing to restore.
    again.signOut();
    EXPECT_FALSE(CloudStorageClient(options(peer), &secrets).restoreSignIn());
}

TEST(MailHostingTest, AFailedCloudUploadStopsTheMail)
{
    QTemporaryDir work, root;
    CloudPeer peer(root.path(), {QStringLiteral("--fail-upload")});
    ASSERT_TRUE(peer.running());
    // This client has no secret store and gets its token by hand, which leaves the sign-in out of
    // the test.
    CloudStorageClient client(options(peer));
    client.setAccessToken(QStringLiteral("tok-1"));
    QString link, error;
    EXPECT_FALSE(MailImageHosting::hostOnCloud(client, writePicture(work.path()), QStringLiteral("p.png"), &link, &error));
    // The reason given by the peer must reach the caller's text.
    EXPECT_TRUE(error.contains(QStringLiteral("insufficient_space"))) << error.toStdString();
    EXPECT_TRUE(link.isEmpty());
    // Without a link there is no picture address, so nothing may be sent.
    EXPECT_TRUE(MailImageHosting::pictureSource(MailImageHosting::Option::Cloud, {}, QStringLiteral("p.png"), link, &error)
                    .isEmpty());
    // A wrong token is an error too, never a silent end.
    client.setAccessToken(QStringLiteral("bad"));
    // The error text still holds an earlier message, so the next check looks for 401 instead of
    // for any text.
    EXPECT_FALSE(client.upload("x", QStringLiteral("/q.png"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("401"))) << error.toStdString();
}

// An existing dl=0 becomes dl=1, a missing one is added, and other parameters such as rlkey keep
// their place.
TEST(MailHostingTest, DirectDownloadLinks)
{
    EXPECT_EQ(CloudStorageClient::directDownloadLink(QStringLiteral("https://s.test/a.png?dl=0")),
              QStringLiteral("https://s.test/a.png?dl=1"));
    EXPECT_EQ(CloudStorageClient::directDownloadLink(QStringLiteral("https://s.test/a.png")),
              QStringLiteral("https://s.test/a.png?dl=1"));
    EXPECT_EQ(CloudStorageClient::directDownloadLink(QStringLiteral("https://s.test/a.png?rlkey=k&dl=0")),
              QStringLiteral("https://s.test/a.png?rlkey=k&dl=1"));
}
