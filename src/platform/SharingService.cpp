/*
 * Builds share addresses from a page's texts and hands them to Workspace to open, or puts a text
 * or an image on the general clipboard. The share methods are thin wrappers over the address
 * builders, which percent-encode each text before joining it, so the finished address can be
 * parsed in strict mode.
 */
#include "platform/SharingService.h"

#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QUrlQuery>

namespace {

// Escapes everything but ASCII letters, digits and "-._~": "a&b+c" becomes "a%26b%2Bc", so a text
// cannot end its own query field. The result is plain ASCII, so Latin-1 loses nothing.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QUrl SharingService::mailtoURL(const QString &subject, const QString &body, const QString &recipient)
{
    // Built by hand: QUrlQuery would leave "&" and "+" of the texts unescaped.
    // The recipient keeps its "@" so every mail program reads the address.
    const QString to = QString::fromLatin1(QUrl::toPercentEncoding(recipient, QByteArrayLiteral("@")));
    QString text = QStringLiteral("mailto:") + to + QStringLiteral("?subject=") + encoded(subject);
    if (!body.isEmpty())
        text += QStringLiteral("&body=") + encoded(body);
    return QUrl(text, QUrl::StrictMode);
}

QUrl SharingService::twitterShareURL(const QString &text)
{
    return QUrl(QStringLiteral("https://twitter.com/intent/tweet?text=") + encoded(text), QUrl::StrictMode);
}

QUrl SharingService::facebookShareURL(const QString &link)
{
    return QUrl(QStringLiteral("https://www.facebook.com/sharer/sharer.php?u=") + encoded(link), QUrl::StrictMode);
}

bool SharingService::shareByEmail(const QString &subject, const QString &body)
{
    return Workspace::openURL(mailtoURL(subject, body));
}

bool SharingService::shareOnTwitter(const QString &text)
{
    return Workspace::openURL(twitterShareURL(text));
}

bool SharingService::shareOnFacebook(const QString &link)
{
    return Workspace::openURL(facebookShareURL(link));
}

bool SharingService::copyText(const QString &text)
{
    Pasteboard &pb = Pasteboard::general();
    pb.declareTypes({Pasteboard::StringType});
    return pb.setString(text, Pasteboard::StringType);
}

bool SharingService::copyImage(const QImage &image)
{
    // Checked before the clipboard is cleared, so a null image leaves its contents alone.
    if (image.isNull())
        return false;
    Pasteboard &pb = Pasteboard::general();
    pb.clearContents();
    return pb.setImage(image);
}
