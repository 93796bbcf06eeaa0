/*
 * Signs in to a cloud storage service with OAuth and PKCE, uploads files and gets shared links for
 * them over HTTP. A sign-in runs from beginSignIn(), whose address the user opens, to
 * completeSignIn(), which trades the code in the redirect for a token; m_state and m_verifier tie
 * the two together. The token is kept in m_token and, when a store is given, in SecretStore, from
 * where restoreSignIn() takes it again. Every request goes through post(), which blocks until the
 * answer is there and adds the token when one is held.
 */
#include "platform/CloudStorageClient.h"

#include "platform/CurlLibrary.h"
#include "platform/SecretStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// curl hands over the answer in pieces, so each is appended; returning any other count than was
// given would make curl abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * count));
    return size * count;
}

QString randomText(int length, const char *alphabet, int alphabetSize)
{
    QString s;
    // bounded() leaves out its upper limit, so `alphabetSize` is the number of characters without
    // the closing zero of the string.
    for (int i = 0; i < length; ++i)
        s += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(alphabetSize)]);
    return s;
}

// JSON for an HTTP header: every non-ASCII character escaped.
QByteArray asciiJson(const QJsonObject &o)
{
    const QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
    }
    return out;
}

QString errorSummary(const QByteArray &reply)
{
    // A reply that is no JSON object gives an empty one here, so all three lookups come out empty
    // and the first 200 bytes of the raw reply serve as the text. The same happens to an "error"
    // that is an object and not a string.
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    QString s = o.value(QStringLiteral("error_summary")).toString();
    if (s.isEmpty())
        s = o.value(QStringLiteral("error_description")).toString();
    if (s.isEmpty())
        s = o.value(QStringLiteral("error")).toString();
    if (s.isEmpty())
        s = QString::fromUtf8(reply.left(200)).trimmed();
    return s;
}

SecretStore::Account tokenAccount(const CloudStorageClient::Options &o)
{
    // The API host and the app key are part of the name, so a token is found again only under the
    // key and server it was kept for.
    return SecretStore::Account{CloudStorageClient::secretService(), QUrl(o.apiBase).host(), o.appKey};
}

} // namespace

CloudStorageClient::CloudStorageClient(const Options &options, SecretStore *secrets)
    : m_options(options), m_secrets(secrets)
{
}

void CloudStorageClient::setAppKey(const QString &appKey)
{
    if (appKey == m_options.appKey)
        return;
    // The new key must be in place before restoreSignIn(), which looks the token up by it. The old
    // token is cleared first, because restoreSignIn() leaves m_token alone when the store has
    // none. A sign-in still under way belongs to the old key and is dropped.
    m_options.appKey = appKey;
    m_token.clear();
    m_state.clear();
    m_verifier.clear();
    restoreSignIn();
}

bool CloudStorageClient::restoreSignIn()
{
    if (!m_secrets)
        return isSignedIn();
    // An empty secret counts as none, and a token already held stays when the store has nothing to
    // give.
    if (const auto token = m_secrets->secret(tokenAccount(m_options)); token && !token->isEmpty())
        m_token = *token;
    return isSignedIn();
}

void CloudStorageClient::signOut()
{
    m_token.clear();
    // A sign-in still under way ends too, so completeSignIn() refuses a redirect that comes in
    // after the sign-out.
    m_state.clear();
    m_verifier.clear();
    if (m_secrets)
        m_secrets->removeSecret(tokenAccount(m_options));
}

QString CloudStorageClient::challengeFor(const QString &verifier)
{
    // SHA-256 gives 32 bytes, which are 44 characters in Base64 with one "=" at the end; without
    // it 43 remain. The URL alphabet keeps "+" and "/" out of the query.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl CloudStorageClient::beginSignIn()
{
    static const char unreserved[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    // 66 is the length of the alphabet: 26 + 26 letters, 10 digits and 4 marks. The verifier stays
    // here and only its hash goes into the address; completeSignIn() sends the verifier itself
    // later, which proves that both come from the same program.
    m_verifier = randomText(64, unreserved, 66);
    // A new start overwrites the state and verifier of an earlier one, so an answer to the earlier
    // address no longer fits.
    m_state = randomText(32, "0123456789abcdef", 16);
    QUrl url(m_options.authorizeUrl);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), m_options.appKey);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("code_challenge"), challengeFor(m_verifier));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    q.addQueryItem(QStringLiteral("state"), m_state);
    if (!m_options.redirectUri.isEmpty())
        q.addQueryItem(QStringLiteral("redirect_uri"), m_options.redirectUri);
    url.setQuery(q);
    return url;
}

bool CloudStorageClient::isSignInRedirect(const QUrl &url) const
{
    // This tells whether an address looks like the end of the sign-in under way, for a caller that
    // watches addresses go by. The value of the state is not compared here; completeSignIn() does
    // that and can then give a reason.
    if (m_state.isEmpty())
        return false;
    const QUrlQuery q(url);
    if (!q.hasQueryItem(QStringLiteral("state")))
        return false;
    if (!m_options.redirectUri.isEmpty()) {
        const QUrl expected(m_options.redirectUri);
        if (url.scheme() != expected.scheme() || url.host() != expected.host() || url.path() != expected.path())
            return false;
    }
    return true;
}

bool CloudStorageClient::completeSignIn(const QUrl &redirect, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QUrlQuery q(redirect);
    if (m_state.isEmpty() || m_verifier.isEmpty())
        return fail(QStringLiteral("No cloud storage sign-in was started here; start it again."));
    // Compared before anything else in the answer is used, so a foreign redirect cannot end the
    // sign-in with an error or a code of its own. m_state stays set on this path, and the right
    // answer can still come.
    if (q.queryItemValue(QStringLiteral("state")) != m_state)
        return fail(QStringLiteral("The sign-in answer does not belong to this sign-in and was ignored."));
    if (q.hasQueryItem(QStringLiteral("error")))
        return fail(QStringLiteral("The cloud storage sign-in was not completed: %1")
                        .arg(q.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded).isEmpty()
                                 ? q.queryItemValue(QStringLiteral("error"))
                                 : q.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded)));
    const QString code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return fail(QStringLiteral("The sign-in answer holds no authorisation code."));
    // One answer per sign-in.
    const QString verifier = m_verifier;
    // Cleared before the request: the same redirect delivered twice is refused the second time,
    // and after a failed exchange beginSignIn() has to be called again.
    m_state.clear();
    m_verifier.clear();

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    // The exchange carries the verifier and the client id but no client secret. The redirect
    // address, when there is one, is the same as in beginSignIn(), as OAuth asks for.
    form.addQueryItem(QStringLiteral("client_id"), m_options.appKey);
    if (!m_options.redirectUri.isEmpty())
        form.addQueryItem(QStringLiteral("redirect_uri"), m_options.redirectUri);
    QByteArray reply;
    long status = 0;
    QString why;
    if (!post(m_options.apiBase + QStringLiteral("/oauth2/token"),
              {QByteArrayLiteral("Content-Type: application/x-www-form-urlencoded")},
              form.toString(QUrl::FullyEncoded).toUtf8(), &reply, &status, &why))
        return fail(QStringLiteral("The sign-in could not be completed: %1").arg(why));
    // post() answers true for any HTTP status, so a refusal shows up here and not as a failed
    // call.
    if (status != 200)
        return fail(QStringLiteral("The sign-in was refused (%1): %2").arg(status).arg(errorSummary(reply)));
    const QString token = QJsonDocument::fromJson(reply).object().value(QStringLiteral("access_token")).toString();
    if (token.isEmpty())
        return fail(QStringLiteral("The sign-in answer holds no access token."));
    // The token is in use from here on. If the store then cannot keep it, the answer is false with
    // a reason, yet m_token stays set for this run.
    m_token = token;
    if (m_secrets && !m_secrets->setSecret(tokenAccount(m_options), token))
        return fail(QStringLiteral("Signed in, but the sign-in could not be kept: %1").arg(m_secrets->lastError()));
    return true;
}

bool CloudStorageClient::post(const QString &url, const QList<QByteArray> &headers, const QByteArray &body,
                              QByteArray *reply, long *status, QString *error)
{
    // True means that an HTTP answer came, whatever its status; the callers judge `status` and
    // `reply` themselves. `reply`, `status` and `error` must not be null here, unlike the `error`
    // of the public methods.
    CURL *c = CurlLibrary::easyInit();
    if (!c) {
        *error = CurlLibrary::setupFailure(QStringLiteral("The connection could not be set up."));
        return false;
    }
    curl_slist *list = nullptr;
    QByteArray auth;
    if (!m_token.isEmpty()) {
        auth = "Authorization: Bearer " + m_token.toUtf8();
        list = CurlLibrary::slistAppend(list, auth.constData());
    }
    for (const QByteArray &h : headers)
        list = CurlLibrary::slistAppend(list, h.constData());
    // A header name with nothing after the colon takes out the one curl would add itself. Without
    // this curl may announce a larger body with "Expect: 100-continue" and wait for the server's
    // word before sending it.
    list = CurlLibrary::slistAppend(list, "Expect:");
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray u = url.toUtf8();
    const QByteArray ca = m_options.caFile.toUtf8();
    CurlLibrary::easySetopt(c, CURLOPT_URL, u.constData());
    // Limits curl to these two schemes, whatever else the library was built to speak.
    CurlLibrary::easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which does not go together with several
    // threads.
    CurlLibrary::easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_ERRORBUFFER, errbuf);
    CurlLibrary::easySetopt(c, CURLOPT_POST, 1L);
    // curl keeps this pointer and does not copy the body, so `body` must live until easyPerform()
    // returns. The size is given apart, as a picture holds zero bytes at which curl would
    // otherwise stop.
    CurlLibrary::easySetopt(c, CURLOPT_POSTFIELDS, body.constData());
    CurlLibrary::easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    CurlLibrary::easySetopt(c, CURLOPT_HTTPHEADER, list);
    CurlLibrary::easySetopt(c, CURLOPT_WRITEFUNCTION, &collect);
    CurlLibrary::easySetopt(c, CURLOPT_WRITEDATA, reply);
    // The limit covers the whole request, connecting and sending the body included, so a large
    // upload on a slow line needs room in it.
    CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, long(m_options.timeoutMs));
    CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the name in the certificate matches the host; together with the check of the
    // chain above it covers https addresses.
    CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        CurlLibrary::easySetopt(c, CURLOPT_CAINFO, ca.constData());
    const CURLcode rc = CurlLibrary::easyPerform(c);
    CurlLibrary::easyGetinfo(c, CURLINFO_RESPONSE_CODE, status);
    // The header list has to outlive the transfer, since curl holds on to it without a copy; it is
    // freed once easyPerform() is done.
    CurlLibrary::slistFreeAll(list);
    CurlLibrary::easyCleanup(c);
    // The error buffer has the more exact text when curl filled it; an empty one falls back to the
    // general text for the code.
    if (rc != CURLE_OK) {
        *error = QString::fromUtf8(*errbuf ? errbuf : CurlLibrary::easyStrerror(rc));
        return false;
    }
    return true;
}

static QString normalPath(const QString &remotePath)
{
    // The service names files from the root: "pics/a.png" becomes "/pics/a.png", and a path that
    // begins with a slash stays as it is.
    return remotePath.startsWith(QLatin1Char('/')) ? remotePath : QLatin1Char('/') + remotePath;
}

bool CloudStorageClient::upload(const QByteArray &data, const QString &remotePath, QString *error)
{
    // `why` also steers the flow: a text set before the request skips it and goes straight to the
    // error below.
    QString why;
    if (!isSignedIn())
        why = QStringLiteral("not signed in to the cloud storage");
    QByteArray reply;
    long status = 0;
    // A second upload to the same path replaces the file there, without a renamed copy beside it.
    // These arguments travel in a header because the body is the file itself, hence asciiJson().
    const QJsonObject arg{{QStringLiteral("path"), normalPath(remotePath)},
                          {QStringLiteral("mode"), QStringLiteral("overwrite")},
                          {QStringLiteral("autorename"), false},
                          {QStringLiteral("mute"), true}};
    if (why.isEmpty()
        && post(m_options.contentBase + QStringLiteral("/2/files/upload"),
                {QByteArrayLiteral("Content-Type: application/octet-stream"), "Dropbox-API-Arg: " + asciiJson(arg)},
                data, &reply, &status, &why)) {
        // Status 200 alone is not enough: the answer must also be a JSON object with something in
        // it, else the upload counts as failed.
        if (status == 200 && !QJsonDocument::fromJson(reply).object().isEmpty())
            return true;
        why = QStringLiteral("%1 (%2)").arg(errorSummary(reply)).arg(status);
    }
    if (error)
        *error = QStringLiteral("The picture could not be uploaded to the cloud storage: %1").arg(why);
    return false;
}

bool CloudStorageClient::listLinks(const QString &remotePath, QStringList *urls, QString *error)
{
    QByteArray reply;
    long status = 0;
    QString why;
    // direct_only asks for links to this very path and leaves out those to a folder above it.
    const QJsonObject arg{{QStringLiteral("path"), normalPath(remotePath)}, {QStringLiteral("direct_only"), true}};
    if (post(m_options.apiBase + QStringLiteral("/2/sharing/list_shared_links"),
             {QByteArrayLiteral("Content-Type: application/json")}, QJsonDocument(arg).toJson(QJsonDocument::Compact),
             &reply, &status, &why)) {
        if (status == 200) {
            // An answer without links is a success with an empty list, so callers must look at the
            // list as well. `urls` is written on success alone.
            QStringList out;
            for (const auto &v : QJsonDocument::fromJson(reply).object().value(QStringLiteral("links")).toArray()) {
                const QString u = v.toObject().value(QStringLiteral("url")).toString();
                if (!u.isEmpty())
                    out.append(u);
            }
            if (urls)
                *urls = out;
            return true;
        }
        why = QStringLiteral("%1 (%2)").arg(errorSummary(reply)).arg(status);
    }
    if (error)
        *error = QStringLiteral("The shared links could not be listed: %1").arg(why);
    return false;
}

bool CloudStorageClient::sharedLink(const QString &remotePath, QString *url, QString *error)
{
    QByteArray reply;
    long status = 0;
    QString why;
    // Asks for a new public link. A link made before is not an error for the caller: the service
    // answers 409 then, and the existing link is used.
    const QJsonObject arg{{QStringLiteral("path"), normalPath(remotePath)},
                          {QStringLiteral("settings"),
                           QJsonObject{{QStringLiteral("requested_visibility"), QStringLiteral("public")}}}};
    if (post(m_options.apiBase + QStringLiteral("/2/sharing/create_shared_link_with_settings"),
             {QByteArrayLiteral("Content-Type: application/json")}, QJsonDocument(arg).toJson(QJsonDocument::Compact),
             &reply, &status, &why)) {
        const QJsonObject o = QJsonDocument::fromJson(reply).object();
        QString link;
        // Three outcomes: 200 brings the link, 409 for an existing link leads to that one, and
        // anything else fills `why`. The summary is compared by its beginning because the service
        // puts more text after the name of the error.
        if (status == 200) {
            link = o.value(QStringLiteral("url")).toString();
        } else if (status == 409 && errorSummary(reply).startsWith(QLatin1String("shared_link_already_exists"))) {
            // The link exists: take it from the answer, else ask for it.
            link = o.value(QStringLiteral("error"))
                       .toObject()
                       .value(QStringLiteral("shared_link_already_exists"))
                       .toObject()
                       .value(QStringLiteral("metadata"))
                       .toObject()
                       .value(QStringLiteral("url"))
                       .toString();
            if (link.isEmpty()) {
                QStringList links;
                // listLinks() has then written its own reason to `error`, so this returns at once
                // and does not replace it with the general text below.
                if (!listLinks(remotePath, &links, error))
                    return false;
                // value(0) gives an empty string for an empty list, which ends in the "held no
                // link" message and not in a read past the end.
                link = links.value(0);
            }
        } else {
            why = QStringLiteral("%1 (%2)").arg(errorSummary(reply)).arg(status);
        }
        if (!link.isEmpty()) {
            if (url)
                *url = link;
            return true;
        }
        // Still empty when the service answered as hoped but no address was found in the answer or
        // in the list.
        if (why.isEmpty())
            why = QStringLiteral("the answer held no link");
    }
    if (error)
        *error = QStringLiteral("No shared link could be made for the picture: %1").arg(why);
    return false;
}

QString CloudStorageClient::directDownloadLink(const QString &url)
{
    // dl=0 leads to the service's preview page and dl=1 to the file itself. "a.png?dl=0" loses its
    // ending and becomes "a.png?dl=1"; "a.png?k=x&dl=0" keeps its query and becomes
    // "a.png?k=x&dl=1".
    QString s = url;
    s.remove(QStringLiteral("?dl=0"));
    s.remove(QStringLiteral("&dl=0"));
    s.remove(QStringLiteral("?dl=1"));
    if (s.contains(QLatin1Char('?')))
        return s + QStringLiteral("&dl=1");
    return s + QStringLiteral("?dl=1");
}
