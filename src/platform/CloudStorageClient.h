#pragma once
// CloudStorageClient: uploads a file to the user's cloud storage and makes
// a public shared link to it, over the service's HTTP API (libcurl).
// Sign-in is OAuth 2 with PKCE in the desktop browser: beginSignIn() gives
// the address to open, completeSignIn() takes the redirect address the
// application is handed, checks its state and exchanges the code for a
// token, which is kept in the SecretStore.
//
// Synchronous: every call holds the calling thread (call it on a worker).
// Every failure returns false with a message; nothing fails silently.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

class SecretStore;

class CloudStorageClient
{
public:
    struct Options
    {
        QString apiBase = QStringLiteral("https://api.dropboxapi.com");
        QString contentBase = QStringLiteral("https://content.dropboxapi.com");
        QString authorizeUrl = QStringLiteral("https://www.dropbox.com/oauth2/authorize");
        QString appKey;      // the edition's application key
        QString redirectUri; // where the browser comes back to
        QString caFile;      // empty: the system CAs
        int timeoutMs = 60000;
    };

    explicit CloudStorageClient(const Options &options, SecretStore *secrets = nullptr);
    const Options &options() const { return m_options; }
    // Another app key: the sign-in of the previous one is forgotten here
    // (its token stays kept for it) and the new one's is read.
    void setAppKey(const QString &appKey);

    // The token: set directly, or read from the store.
    void setAccessToken(const QString &token) { m_token = token; }
    QString accessToken() const { return m_token; }
    bool isSignedIn() const { return !m_token.isEmpty(); }
    // Reads the token kept for the app key; true when there is one.
    bool restoreSignIn();
    // Forgets the token here and in the store.
    void signOut();

    // The browser address of the sign-in (code_challenge S256 and a fresh state).
    QUrl beginSignIn();
    QString pendingState() const { return m_state; }
    QString pendingVerifier() const { return m_verifier; }
    // Whether `url` is a redirect of the sign-in begun here.
    bool isSignInRedirect(const QUrl &url) const;
    // Checks the state, exchanges the code for a token and keeps it.
    bool completeSignIn(const QUrl &redirect, QString *error = nullptr);

    // Stores `data` at `remotePath` ("/name.png"), replacing a file there.
    bool upload(const QByteArray &data, const QString &remotePath, QString *error = nullptr);
    // A public link to `remotePath`: a new one, or the existing one when
    // the service says a link already exists.
    bool sharedLink(const QString &remotePath, QString *url, QString *error = nullptr);
    // The existing links of `remotePath`.
    bool listLinks(const QString &remotePath, QStringList *urls, QString *error = nullptr);

    // The link made a direct download: every "?dl=0" removed, "?dl=1" appended.
    static QString directDownloadLink(const QString &url);
    // The PKCE challenge of a verifier (base64url of its SHA-256, unpadded).
    static QString challengeFor(const QString &verifier);
    static QString secretService() { return QStringLiteral("cloud-storage"); }

private:
    bool post(const QString &url, const QList<QByteArray> &headers, const QByteArray &body, QByteArray *reply,
              long *status, QString *error);

    Options m_options;
    SecretStore *m_secrets = nullptr;
    QString m_token;
    QString m_verifier;
    QString m_state;
};
