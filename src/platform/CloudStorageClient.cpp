#include "platform/CloudStorageClient.h"

#include "platform/SecretStore.h"

CloudStorageClient::CloudStorageClient(const Options &options, SecretStore *secrets)
    : m_options(options), m_secrets(secrets)
{
}

bool CloudStorageClient::restoreSignIn() { return false; }
void CloudStorageClient::signOut() { m_token.clear(); }
QUrl CloudStorageClient::beginSignIn() { return {}; }
bool CloudStorageClient::isSignInRedirect(const QUrl &) const { return false; }
bool CloudStorageClient::completeSignIn(const QUrl &, QString *error)
{
    if (error)
        *error = QStringLiteral("Cloud storage sign-in is not available in this build.");
    return false;
}
bool CloudStorageClient::upload(const QByteArray &, const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("Cloud storage is not available in this build.");
    return false;
}
bool CloudStorageClient::sharedLink(const QString &, QString *, QString *error)
{
    if (error)
        *error = QStringLiteral("Cloud storage is not available in this build.");
    return false;
}
bool CloudStorageClient::listLinks(const QString &, QStringList *, QString *error)
{
    if (error)
        *error = QStringLiteral("Cloud storage is not available in this build.");
    return false;
}
QString CloudStorageClient::directDownloadLink(const QString &url)
{
    QString s = url;
    s.remove(QStringLiteral("?dl=0"));
    return s + QStringLiteral("?dl=1");
}
QString CloudStorageClient::challengeFor(const QString &) { return {}; }
bool CloudStorageClient::post(const QString &, const QList<QByteArray> &, const QByteArray &, QByteArray *, long *,
                              QString *)
{
    return false;
}
