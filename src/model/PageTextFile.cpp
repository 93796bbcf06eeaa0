#include "model/PageTextFile.h"
#include "platform/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

bool isLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029 || c == 0x000b
        || c == 0x000c;
}

QByteArray utf16Bytes(const QString &text, bool bigEndian, bool mark)
{
    QByteArray out;
    out.reserve(text.size() * 2 + 2);
    auto put = [&](char16_t c) {
        if (bigEndian) {
            out.append(char(c >> 8));
            out.append(char(c & 0xff));
        } else {
            out.append(char(c & 0xff));
            out.append(char(c >> 8));
        }
    };
    if (mark)
        put(0xfeff);
    for (QChar c : text)
        put(c.unicode());
    return out;
}

QString utf16Text(const char *data, qsizetype size, bool bigEndian)
{
    QString text;
    text.resize(size / 2);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const unsigned char a = uchar(data[i]);
        const unsigned char b = uchar(data[i + 1]);
        *out++ = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    return text;
}

// UTF-16 without a mark: the byte order that puts the zero bytes of ASCII
// characters in the high half.
bool looksLikeUtf16(const QByteArray &bytes, bool *bigEndian)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    qsizetype evenZero = 0, oddZero = 0;
    const qsizetype n = qMin<qsizetype>(bytes.size(), 4096);
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        if (bytes[i] == 0)
            ++evenZero;
        if (bytes[i + 1] == 0)
            ++oddZero;
    }
    const qsizetype pairs = n / 2;
    if (oddZero * 4 >= pairs * 3 && evenZero * 4 < pairs) {
        *bigEndian = false;
        return true;
    }
    if (evenZero * 4 >= pairs * 3 && oddZero * 4 < pairs) {
        *bigEndian = true;
        return true;
    }
    return false;
}

} // namespace

QString PageTextFile::decode(const QByteArray &bytes, Format *format)
{
    Format f;
    QString text;
    const qsizetype n = bytes.size();
    const char *d = bytes.constData();
    bool bigEndian = false;
    if (n >= 2 && uchar(d[0]) == 0xff && uchar(d[1]) == 0xfe) {
        f.encoding = Encoding::Utf16LE;
        f.byteOrderMark = true;
        text = utf16Text(d + 2, n - 2, false);
    } else if (n >= 2 && uchar(d[0]) == 0xfe && uchar(d[1]) == 0xff) {
        f.encoding = Encoding::Utf16BE;
        f.byteOrderMark = true;
        text = utf16Text(d + 2, n - 2, true);
    } else if (n >= 3 && uchar(d[0]) == 0xef && uchar(d[1]) == 0xbb && uchar(d[2]) == 0xbf) {
        f.encoding = Encoding::Utf8;
        f.byteOrderMark = true;
        text = QString::fromUtf8(d + 3, n - 3);
    } else if (looksLikeUtf16(bytes, &bigEndian)) {
        f.encoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        text = utf16Text(d, n, bigEndian);
    } else {
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i)
            if (uchar(d[i]) > 0x7f) {
                ascii = false;
                break;
            }
        if (ascii) {
            f.encoding = Encoding::Ascii;
            text = QString::fromLatin1(bytes);
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = utf8.decode(bytes);
            if (!utf8.hasError()) {
                f.encoding = Encoding::Utf8;
            } else {
                // Not UTF-8: take the bytes as Latin-1 so none is lost.
                f.encoding = Encoding::Latin1;
                text = QString::fromLatin1(bytes);
            }
        }
    }
    f.lineEnd = detectLineEnd(text);
    if (format)
        *format = f;
    return text;
}

QByteArray PageTextFile::encode(const QString &text, Format *format)
{
    Format &f = *format;
    if ((f.encoding == Encoding::Ascii && !isAscii(text)) || (f.encoding == Encoding::Latin1 && !isLatin1(text))) {
        f.encoding = Encoding::Utf16LE;
        f.byteOrderMark = true;
    }
    switch (f.encoding) {
    case Encoding::Ascii:
    case Encoding::Latin1:
        return text.toLatin1();
    case Encoding::Utf8: {
        QByteArray out = f.byteOrderMark ? QByteArray("\xef\xbb\xbf") : QByteArray();
        return out + text.toUtf8();
    }
    case Encoding::Utf16LE:
        return utf16Bytes(text, false, f.byteOrderMark);
    case Encoding::Utf16BE:
        return utf16Bytes(text, true, f.byteOrderMark);
    }
    return {};
}

bool PageTextFile::isTooLarge(const QString &path)
{
    return QFileInfo(path).size() > kMaxTextBytes;
}

QString PageTextFile::tooLargeMessage(const QString &pageName, const QString &path)
{
    const double megabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    return QStringLiteral("The page \"%1\" is too large to open: its text is %2 MB, and pages of up to %3 MB can be "
                          "opened.")
        .arg(pageName, QString::number(megabytes, 'f', 0), QString::number(kMaxTextBytes >> 20));
}

bool PageTextFile::read(const QString &path, QString *text, Format *format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (text)
            *text = QString();
        return false;
    }
    if (file.size() > kMaxTextBytes) {
        qCWarning(lcPageFile) << "Not read, larger than" << kMaxTextBytes << "bytes:" << path;
        if (text)
            *text = QString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (text)
            *text = QString();
        return false;
    }
    const QString decoded = decode(bytes, format);
    if (text)
        *text = decoded.isNull() ? QStringLiteral("") : decoded;
    return true;
}

QString PageTextFile::readText(const QString &path)
{
    QString text;
    if (!read(path, &text))
        return QString();
    return text;
}

bool PageTextFile::write(const QString &path, const QString &text, const Format &format)
{
    Format f = format;
    const QByteArray bytes = encode(text, &f);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPageFile) << "Cannot write page text" << path << file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        qCWarning(lcPageFile) << "Cannot write page text" << path << file.errorString();
        return false;
    }
    return file.commit();
}

bool PageTextFile::writeNew(const QString &path, const QString &text)
{
    Format f;
    f.encoding = Encoding::Ascii;
    f.lineEnd = detectLineEnd(text);
    return write(path, text, f);
}

QString PageTextFile::lineEndString(LineEnd end)
{
    switch (end) {
    case LineEnd::CRLF:
        return QStringLiteral("\r\n");
    case LineEnd::CR:
        return QStringLiteral("\r");
    case LineEnd::LF:
        break;
    }
    return QStringLiteral("\n");
}

PageTextFile::LineEnd PageTextFile::detectLineEnd(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n')
            return LineEnd::LF;
        if (c == u'\r')
            return (i + 1 < n && text.at(i + 1) == u'\n') ? LineEnd::CRLF : LineEnd::CR;
    }
    return LineEnd::LF;
}

QList<PageTextFile::Line> PageTextFile::splitLines(const QString &text)
{
    QList<Line> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isLineBreak(c))
            continue;
        qsizetype endLength = 1;
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            endLength = 2;
        lines.append({text.mid(start, i - start), text.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < n || lines.isEmpty())
        lines.append({text.mid(start), QString()});
    else
        lines.append({QString(), QString()}); // text ends with a line end
    return lines;
}

qsizetype PageTextFile::lineEnd(const QString &text, qsizetype from)
{
    const qsizetype n = text.size();
    while (from < n && !isLineBreak(text.at(from).unicode()))
        ++from;
    return from;
}

QString PageTextFile::joinLines(const QList<Line> &lines)
{
    QString out;
    for (const Line &line : lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

QStringList PageTextFile::lineTexts(const QString &text)
{
    QStringList out;
    for (const Line &line : splitLines(text))
        out.append(line.text);
    return out;
}
