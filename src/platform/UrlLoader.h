#pragma once
// UrlLoader: a synchronous HTTP(S) GET over libcurl.
//
// Only http and https are spoken, also across redirects. Every request has a
// time-out for the whole transfer and a limit on the body size; a body over
// the limit is a failure, never a cut-off text. Cached copies are never
// asked for. Safe to use from any thread (one loader per thread).
#include <QByteArray>
#include <QString>

class UrlLoader
{
public:
    struct Options
    {
        int timeoutMs = 20000;                 // whole transfer
        qint64 maxBytes = 16 * 1024 * 1024;    // body size limit
        int maxRedirects = 5;                  // 0: redirects are failures
        QString caFile;                        // CA bundle; empty: libcurl's default
    };

    struct Result
    {
        bool ok = false;
        long httpStatus = 0;
        QByteArray body;
        QString contentType;
        QString effectiveUrl;  // after redirects
        QString error;         // empty when ok
    };

    UrlLoader() = default;
    explicit UrlLoader(const Options &options) : m_options(options) {}

    const Options &options() const { return m_options; }
    void setOptions(const Options &options) { m_options = options; }
    void setTimeoutMs(int ms) { m_options.timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_options.maxBytes = bytes; }

    // GETs `url`; a status of 400 or above is a failure. The last error text
    // stays until the next call.
    Result get(const QString &url);
    // The body, or a null array on failure (see lastError()).
    QByteArray getData(const QString &url);
    QString lastError() const { return m_lastError; }

    // Whether `url` names an http or https address (scheme compared without
    // regard to case) with a host.
    static bool isHttpUrl(const QString &url);

    static Result get(const QString &url, const Options &options);

private:
    Options m_options;
    QString m_lastError;
};
