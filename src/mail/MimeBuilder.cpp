#include "mail/MimeBuilder.h"

QByteArray MimeBuilder::build(const MailMessage &)
{
    m_lastError = QStringLiteral("The message builder is not available in this build.");
    return {};
}
QByteArray MimeBuilder::encodeHeaderText(const QString &text) { return text.toUtf8(); }
QByteArray MimeBuilder::mailbox(const QString &, const QString &address) { return address.toUtf8(); }
QByteArray MimeBuilder::base64Lines(const QByteArray &data) { return data.toBase64(); }
QByteArray MimeBuilder::quotedPrintable(const QByteArray &data) { return data; }
QByteArray MimeBuilder::mimeTypeOf(const QByteArray &) { return QByteArrayLiteral("application/octet-stream"); }
QString MimeBuilder::plainTextOf(const QString &html) { return html; }
bool MimeBuilder::readHtml(const QString &, QString *, QString *) { return false; }
