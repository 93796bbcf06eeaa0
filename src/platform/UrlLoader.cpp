/*
 * Performs one blocking GET per call on a fresh curl handle and turns the outcome into a Result.
 * getData() and the member get() both end in the static get(), which checks the address, sets up
 * the handle, runs it and translates curl's code and the HTTP status into an error text. While the
 * transfer runs, writeBody() fills the body through a Sink, so the Result and the Sink must stay
 * in place until curl returns. On a failed transfer the body is emptied, but the status, content
 * type and final address stay readable.
 */
#include "platform/UrlLoader.h"

#include "platform/CurlLibrary.h"
#include "platform/Logging.h"

#include <QUrl>

namespace {

struct Sink
{
    QByteArray *body = nullptr;
    qint64 limit = 0;
    bool overLimit = false;
};

// Returning fewer bytes than were handed in makes curl stop with a write error; overLimit tells
// get() that the limit was the cause. With a limit of 10 and 8 bytes held, a chunk of 3 stops the
// transfer and a chunk of 2 just fits. A negative limit switches the check off.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t n = size * count;
    if (sink->limit >= 0 && qint64(sink->body->size()) + qint64(n) > sink->limit) {
        sink->overLimit = true;
        return 0; // aborts the transfer
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

// 20000 gives "20" and 1500 gives "1.5".
QString seconds(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

} // namespace

bool UrlLoader::isHttpUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

UrlLoader::Result UrlLoader::get(const QString &url)
{
    Result r = get(url, m_options);
    // Success stores an empty text, which clears an earlier error. The static overload leaves
    // m_lastError alone.
    m_lastError = r.error;
    return r;
}

QByteArray UrlLoader::getData(const QString &url)
{
    Result r = get(url);
    if (!r.ok)
        return QByteArray();
    if (r.body.isNull())
        return QByteArray(""); // an empty body is data, not a failure
    return r.body;
}

UrlLoader::Result UrlLoader::get(const QString &url, const Options &options)
{
    Result r;
    const QString trimmed = url.trimmed();
    if (!isHttpUrl(trimmed)) {
        r.error = QStringLiteral("Not an http or https address: %1").arg(trimmed.left(200));
        return r;
    }
    const QByteArray encoded = QUrl(trimmed, QUrl::StrictMode).toEncoded();

    CURL *curl = CurlLibrary::easyInit();
    if (!curl) {
        r.error = CurlLibrary::setupFailure(QStringLiteral("The network library could not start a transfer"));
        return r;
    }

    // curl keeps plain pointers to this buffer, the sink and the header list, so all three must
    // outlive easyPerform().
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Sink sink{&r.body, options.maxBytes, false};
    curl_slist *headers = nullptr;
    headers = CurlLibrary::slistAppend(headers, "Cache-Control: no-cache");
    headers = CurlLibrary::slistAppend(headers, "Pragma: no-cache");

    CurlLibrary::easySetopt(curl, CURLOPT_URL, encoded.constData());
    CurlLibrary::easySetopt(curl, CURLOPT_HTTPGET, 1L);
    CurlLibrary::easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary::easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    CurlLibrary::easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With 0 a redirect arrives as an ordinary 3xx answer, which the status check at the end turns
    // into a failure.
    CurlLibrary::easySetopt(curl, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    CurlLibrary::easySetopt(curl, CURLOPT_MAXREDIRS, long(qMax(0, options.maxRedirects)));
    // Zero would mean "no time-out" to curl, hence the floor of 1 ms.
    CurlLibrary::easySetopt(curl, CURLOPT_TIMEOUT_MS, long(qMax(1, options.timeoutMs)));
    CurlLibrary::easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, options.timeoutMs)));
    CurlLibrary::easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    CurlLibrary::easySetopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux) page-import");
    CurlLibrary::easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    CurlLibrary::easySetopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    CurlLibrary::easySetopt(curl, CURLOPT_WRITEDATA, &sink);
    // Refuses a body early when the server announces its length; writeBody() catches the rest.
    if (options.maxBytes >= 0)
        CurlLibrary::easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    if (!options.caFile.isEmpty()) {
        // curl copies string options, so this array may end with the block.
        const QByteArray ca = options.caFile.toLocal8Bit();
        CurlLibrary::easySetopt(curl, CURLOPT_CAINFO, ca.constData());
    }

    const CURLcode code = CurlLibrary::easyPerform(curl);

    long status = 0;
    CurlLibrary::easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    r.httpStatus = status;
    // These strings belong to the handle and have to be copied before easyCleanup().
    char *contentType = nullptr;
    if (CurlLibrary::easyGetinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        r.contentType = QString::fromLatin1(contentType);
    char *effective = nullptr;
    if (CurlLibrary::easyGetinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        r.effectiveUrl = QString::fromUtf8(effective);

    CurlLibrary::slistFreeAll(headers);
    CurlLibrary::easyCleanup(curl);

    // Tested first, because an abort by writeBody() otherwise looks like a general write error.
    if (sink.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = QStringLiteral("The answer from %1 is larger than the limit of %2 bytes")
                      .arg(trimmed.left(200))
                      .arg(options.maxBytes);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.error = QStringLiteral("%1 did not answer within %2 seconds").arg(trimmed.left(200), seconds(options.timeoutMs));
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
        r.error = QStringLiteral("%1 redirects more than %2 times").arg(trimmed.left(200)).arg(options.maxRedirects);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        r.error = QStringLiteral("%1 leads to an address that is not http or https").arg(trimmed.left(200));
    } else if (code != CURLE_OK) {
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(CurlLibrary::easyStrerror(code));
        r.error = QStringLiteral("Could not load %1: %2").arg(trimmed.left(200), detail);
    } else if (status >= 400) {
        r.error = QStringLiteral("The server answered %1 for %2").arg(status).arg(trimmed.left(200));
    } else if (status >= 300) {
        r.error = QStringLiteral("%1 redirects, and redirects are not followed").arg(trimmed.left(200));
    } else {
        r.ok = true;
        return r;
    }
    r.body.clear();
    qCWarning(lcPlatform).noquote() << r.error;
    return r;
}
