#pragma once
// Passing a page on: e-mail (a mailto: address the desktop's mail program
// opens), posts through the web share addresses of Twitter and Facebook,
// and the clipboard. Addresses open through Workspace, so a URL handler
// installed with QDesktopServices sees them instead of a real program.
#include <QImage>
#include <QString>
#include <QUrl>

class SharingService
{
public:
    enum class Kind { Email, Twitter, Facebook };

    // The addresses each service opens; texts are percent-encoded whole.
    static QUrl mailtoURL(const QString &subject, const QString &body, const QString &recipient = {});
    static QUrl twitterShareURL(const QString &text);
    static QUrl facebookShareURL(const QString &link);

    // Opens the service's address; false when nothing could open it.
    static bool shareByEmail(const QString &subject, const QString &body);
    static bool shareOnTwitter(const QString &text);
    static bool shareOnFacebook(const QString &link);

    // The general clipboard.
    static bool copyText(const QString &text);
    static bool copyImage(const QImage &image);
};
