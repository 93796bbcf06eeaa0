#include "platform/SmtpClient.h"

SmtpClient::SmtpClient(const Options &options) : m_options(options) {}
SmtpClient::~SmtpClient() = default;

QByteArray SmtpClient::url() const
{
    const bool ssl = m_options.security == Security::Ssl;
    const int port = m_options.port > 0 ? m_options.port : (ssl ? 465 : 25);
    return (ssl ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) + m_options.host.toUtf8() + ':'
        + QByteArray::number(port);
}

bool SmtpClient::send(const QString &, const QStringList &, const QByteArray &)
{
    m_lastError = QStringLiteral("Sending e-mail is not available in this build.");
    return false;
}
