#pragma once
// MimeBuilder: one e-mail message from an HTML file.
//
// The message is multipart/alternative: a text/plain rendering first, then
// multipart/related holding the HTML (quoted-printable) and one inline part
// per picture (base64 at 76 columns). Every <img src> (and background) that
// names a file inside the allowed folders becomes "cid:"; the part's type
// comes from the picture's bytes. Web addresses stay as written; an <img>
// that names a missing file, or one outside the folders, fails the build. With `asWritten`
// the HTML goes out as its own single part and no picture is embedded.
//
// Lines end in CRLF and never exceed 998 octets. Subject and display names
// are RFC 2047 encoded when they are not plain ASCII or need quoting. There
// is no Bcc header: blind copies live only in the envelope.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct MailMessage
{
    QString subject;
    QString senderName;
    QString senderAddress;
    QStringList to; // addresses (the sender when empty)
    QStringList cc;
    QString htmlPath;       // the HTML file to send
    bool asWritten = false; // "coder": the HTML as written, no pictures
    // Folders whose files may be embedded; empty: the HTML file's folder.
    QStringList embedFolders;
    QDateTime date; // invalid: now
};

class MimeBuilder
{
public:
    // The whole message (headers and body), or empty with lastError().
    QByteArray build(const MailMessage &message);
    QString lastError() const { return m_lastError; }
    // The files embedded by the last build, in part order.
    QStringList embeddedFiles() const { return m_embedded; }

    // "=?UTF-8?B?...?=" words for non-ASCII text (folded), the text itself when plain.
    static QByteArray encodeHeaderText(const QString &text);
    // A mailbox header value: the address alone, or "name <address>" with the
    // name quoted or RFC 2047 encoded as needed.
    static QByteArray mailbox(const QString &name, const QString &address);
    // Base64 in lines of 76 characters, CRLF after each.
    static QByteArray base64Lines(const QByteArray &data);
    // Quoted-printable with soft breaks (lines ≤ 76), CRLF line ends.
    static QByteArray quotedPrintable(const QByteArray &data);
    // The picture type from its first bytes ("image/png", "image/jpeg",
    // "image/gif", "image/webp", "image/svg+xml", "image/bmp"), else
    // "application/octet-stream".
    static QByteArray mimeTypeOf(const QByteArray &bytes);
    // A link as a mail must carry it: an address typed without a known
    // scheme ("www.x.test/offer", "www.x.test:8080/p", "/offer") gets
    // "https://", an e-mail address ("info@x.test") "mailto:"; "#..." and
    // addresses with a known scheme (http, https, mailto, tel, ftp ...) stay.
    static QString mailLink(const QString &link);
    // The HTML with every link and image-map area address made a mail link.
    static QString withMailLinks(const QString &html);
    // A plain-text rendering of the HTML for the text/plain part.
    static QString plainTextOf(const QString &html);
    // The <img> sources of the message's HTML that would reach the reader
    // broken: not a picture file the message may carry, nor a web address.
    // build() refuses such a message; this says so before it is built.
    static QStringList picturesNotCarried(const MailMessage &message, QString *error = nullptr);
    // What the user reads about them.
    static QString picturesMissingText(const QStringList &references);
    // Reads an HTML file: UTF-8, or UTF-16 when it starts with a byte-order mark.
    static bool readHtml(const QString &path, QString *html, QString *error = nullptr);

private:
    QString m_lastError;
    QStringList m_embedded;
};
