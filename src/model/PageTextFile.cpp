/*
 * Turns the bytes of a page file into a QString and a Format, and turns text plus a Format back
 * into bytes, so that an edited file keeps how it was stored. read() and holdsText() share
 * decodeFile(), which hands over text in pieces and may start over; decode() makes the same
 * choices on bytes already in memory, so a change to the detection belongs in both. Writing goes
 * through encode(), which may move the Format to UTF-16 when the text does not fit. The line
 * functions work on decoded text alone and keep each line's own end beside it.
 */
#include "model/PageTextFile.h"
#include "platform/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <functional>

namespace {

// The bytes that tell UTF-16 without a mark from 8-bit text.
constexpr qsizetype kProbeBytes = 4096;
// A file is decoded this many bytes at a time, so that its bytes and its
// text are never both held whole.
constexpr qsizetype kChunkBytes = qsizetype(1) << 20;

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// Tests UTF-16 units, not whole characters; a character beyond U+FFFF is stored as two surrogates,
// both above 0xff, so it fails here as it should.
bool isLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// Wider than detectLineEnd(): next line (U+0085), vertical tab and form feed also end a line. A
// byte 0x85 in a Latin-1 file decodes to U+0085 and so splits its line too.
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
    // The mark goes through the same put() as the text, so its bytes follow the chosen order: ff
    // fe for little-endian, fe ff for big-endian.
    if (mark)
        put(0xfeff);
    for (QChar c : text)
        put(c.unicode());
    return out;
}

// An odd last byte is dropped: for 5 bytes the text gets 2 units, and the loop stops before it
// would read a sixth byte.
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
// `head` is the start of a text of `size` bytes.
bool looksLikeUtf16(QByteArrayView head, qint64 size, bool *bigEndian)
{
    // The size of the whole text decides, not that of `head`, because an odd number of bytes
    // cannot be whole UTF-16 units.
    if (size < 2 || size % 2 != 0)
        return false;
    qsizetype evenZero = 0, oddZero = 0;
    const qsizetype n = qMin<qsizetype>(head.size(), kProbeBytes);
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        if (head[i] == 0)
            ++evenZero;
        if (head[i + 1] == 0)
            ++oddZero;
    }
    const qsizetype pairs = n / 2;
    // At least three quarters of the pairs must have a zero in one half and less than a quarter in
    // the other. "Hi" as 48 00 69 00 gives 2 pairs, oddZero 2 and evenZero 0: 8 >= 6 and 0 < 2, so
    // little-endian. Bytes that are zero throughout fail both tests and stay 8-bit text.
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

// The bytes of a character that UTF-8 bytes end inside of; 0 when they
// end with a whole character.
qsizetype cutUtf8Character(QByteArrayView tail)
{
    // Walks back to the lead byte and compares the length it announces with the bytes present. For
    // a tail ending in e2 82, the lead e2 is found at back = 2 and announces 3 bytes, so 2 are
    // cut; c3 a9 is complete and gives 0.
    for (qsizetype back = 1; back <= qMin<qsizetype>(4, tail.size()); ++back) {
        const uchar c = uchar(tail[tail.size() - back]);
        if ((c & 0xc0) == 0x80)
            continue; // a continuation byte: look further back
        const int length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Decodes an open file as decode() decodes its bytes, a chunk at a time:
// `begin` is told how many characters at most come, then `take` gets the
// text in order. When 8-bit text turns out not to be UTF-8 part way,
// `begin` is called again and the file is taken again as Latin-1.
bool decodeFile(QFile &file, PageTextFile::Format *format, const std::function<void(qsizetype)> &begin,
                const std::function<void(QStringView)> &take)
{
    using Encoding = PageTextFile::Encoding;
    const qint64 size = file.size();
    QByteArray chunk = file.read(qMin<qint64>(size, kChunkBytes));
    if (file.error() != QFileDevice::NoError)
        return false;
    PageTextFile::Format f;
    const qsizetype n = chunk.size();
    const char *d = chunk.constData();
    bool bigEndian = false;
    qsizetype skip = 0;
    if (n >= 2 && uchar(d[0]) == 0xff && uchar(d[1]) == 0xfe) {
        f.encoding = Encoding::Utf16LE;
        f.byteOrderMark = true;
        skip = 2;
    } else if (n >= 2 && uchar(d[0]) == 0xfe && uchar(d[1]) == 0xff) {
        f.encoding = Encoding::Utf16BE;
        f.byteOrderMark = true;
        skip = 2;
    } else if (n >= 3 && uchar(d[0]) == 0xef && uchar(d[1]) == 0xbb && uchar(d[2]) == 0xbf) {
        f.encoding = Encoding::Utf8;
        f.byteOrderMark = true;
        skip = 3;
    } else if (looksLikeUtf16(chunk, size, &bigEndian)) {
        f.encoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
    } else {
        // Only provisional: the loop below changes it to UTF-8 at the first byte above 0x7f, and
        // to Latin-1 if that fails.
        f.encoding = Encoding::Ascii;
    }
    // The mark is removed before decoding so that it doesn't turn up as a U+FEFF character in the
    // text; byteOrderMark remembers it for encode().
    chunk.remove(0, skip);
    const bool utf16 = f.encoding == Encoding::Utf16LE || f.encoding == Encoding::Utf16BE;
    // Upper bounds for the receiver's reserve: UTF-16 gives one unit per two bytes, and 8-bit text
    // at most one per byte, as even a 4-byte UTF-8 character makes only two units.
    begin(utf16 ? qsizetype(size / 2) : qsizetype(size));
    auto restart = [&] { begin(qsizetype(size)); };

    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray pending; // an odd UTF-16 byte, or the last bytes of UTF-8 text
    // Until a byte above 0x7f comes, 8-bit text is ASCII.
    bool eightBitSoFar = f.encoding == Encoding::Ascii;
    bool latin1 = false;
    for (;;) {
        if (utf16) {
            // A read can end between the two bytes of a unit. With 5 bytes pending, 4 are decoded
            // and the fifth waits for the next chunk; one still waiting at the end of the file is
            // dropped, as utf16Text() does.
            pending += chunk;
            const qsizetype even = pending.size() & ~qsizetype(1);
            take(utf16Text(pending.constData(), even, f.encoding == Encoding::Utf16BE));
            pending.remove(0, even);
        } else if (latin1) {
            take(QString::fromLatin1(chunk));
        } else {
            qsizetype plain = 0;
            if (eightBitSoFar) {
                // The ASCII run goes out directly and only the rest reaches the UTF-8 decoder. For
                // "caf" followed by c3 a9, plain is 3, and the decoder gets the last two bytes. A
                // chunk that is ASCII throughout leaves the encoding as it is.
                while (plain < chunk.size() && uchar(chunk[plain]) <= 0x7f)
                    ++plain;
                take(QString::fromLatin1(chunk.constData(), plain));
                if (plain < chunk.size()) {
                    eightBitSoFar = false;
                    f.encoding = Encoding::Utf8;
                }
            }
            if (plain < chunk.size()) {
                // One decoder serves all chunks because it keeps the start of a character split
                // between two reads and finishes it with the next.
                take(QString(utf8.decode(QByteArrayView(chunk).sliced(plain))));
                // Four bytes hold the longest UTF-8 character. The earlier tail is joined in first
                // because the last chunk may be shorter than that.
                pending = (pending + chunk.right(4)).right(4);
                // With a mark the file stays UTF-8 and bad bytes become replacement characters, as
                // fromUtf8() does in decode(). Without one, the pieces already taken are void, so
                // the receiver must reset itself in `begin`.
                if (utf8.hasError() && !f.byteOrderMark) {
                    // Not UTF-8: the bytes as Latin-1, so that none is lost.
                    restart();
                    if (!file.seek(0))
                        return false;
                    latin1 = true;
                    f.encoding = Encoding::Latin1;
                    eightBitSoFar = false;
                }
            }
        }
        // After the switch to Latin-1 the file stands at its start again, so reading goes on until
        // a read brings nothing.
        if (file.atEnd() && !latin1)
            break;
        chunk = file.read(kChunkBytes);
        if (file.error() != QFileDevice::NoError)
            return false;
        if (chunk.isEmpty())
            break;
    }
    // The decoder reports no error for a character that merely stops at the end of the file, so
    // this is looked for separately. The encoding test matters: `pending` holds something else for
    // UTF-16 and is stale after the switch to Latin-1.
    const qsizetype cut = f.encoding == Encoding::Utf8 ? cutUtf8Character(pending) : 0;
    if (cut > 0) {
        if (f.byteOrderMark) {
            // What a decode of the whole text makes of the cut character.
            take(QString::fromUtf8(pending.right(cut)));
        } else {
            // As a decode of the whole text: cut UTF-8 is no UTF-8.
            restart();
            if (!file.seek(0))
                return false;
            f.encoding = Encoding::Latin1;
            while (!file.atEnd()) {
                chunk = file.read(kChunkBytes);
                if (file.error() != QFileDevice::NoError)
                    return false;
                take(QString::fromLatin1(chunk));
            }
        }
    }
    // lineEnd is still the default here, as the pieces are not searched for line ends; read()
    // fills it in from the whole text.
    if (format)
        *format = f;
    return true;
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
    } else if (looksLikeUtf16(bytes, n, &bigEndian)) {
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
            // Stateless makes a character cut off at the end count as an error, so such bytes
            // become Latin-1, the same result decodeFile() reaches with cutUtf8Character().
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

// `format` must not be null: it is read and may be changed. Line ends in the text go out as they
// stand; format->lineEnd is not applied.
QByteArray PageTextFile::encode(const QString &text, Format *format)
{
    Format &f = *format;
    // An "é" (U+00E9) added to an ASCII text makes the whole file UTF-16 with a mark: ff fe e9 00
    // for that letter alone. In a Latin-1 text it stays the single byte e9, and only a character
    // above U+00FF forces the move.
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
    // A file of exactly the limit passes, as in read(). For a missing file QFileInfo gives size 0,
    // so the answer is false and the failure shows only when the file is opened.
    return QFileInfo(path).size() > kMaxTextBytes;
}

namespace {

// Megabytes of 10^6 bytes, one decimal below 100 MB. The limit is rounded
// down, so a page just over it never reads as the same size.
QString pageTextMegabytes(qint64 bytes, bool roundDown)
{
    const double megabytes = double(bytes) / 1e6;
    const int decimals = megabytes < 100 ? 1 : 0;
    const double scale = decimals == 1 ? 10.0 : 1.0;
    // The limit of 33554432 bytes is 33.55 MB and shows as 33.5, while a page one byte larger is
    // rounded normally and shows as 33.6.
    const double shown = roundDown ? std::floor(megabytes * scale) / scale : megabytes;
    return QString::number(shown, 'f', decimals);
}

} // namespace

QString PageTextFile::tooLargeMessage(const QString &pageName, const QString &path)
{
    // The three values are filled in by one arg() call, so a page name that itself contains "%2"
    // is not taken for a placeholder.
    return QStringLiteral("The page \"%1\" is too large to open: its text is %2 MB, and pages of up to %3 MB can be "
                          "opened.")
        .arg(pageName, pageTextMegabytes(QFileInfo(path).size(), false), pageTextMegabytes(kMaxTextBytes, true));
}

bool PageTextFile::read(const QString &path, QString *text, Format *format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (text)
            *text = QString();
        return false;
    }
    // Checked before decoding, since `begin` reserves memory according to the file's size. On
    // failure the text becomes null and `format` is left untouched.
    if (file.size() > kMaxTextBytes) {
        qCWarning(lcPageFile) << "Not read, larger than" << kMaxTextBytes << "bytes:" << path;
        if (text)
            *text = QString();
        return false;
    }
    QString decoded;
    Format f;
    auto begin = [&decoded](qsizetype chars) {
        // Decoding may start over as Latin-1, so text gathered from the failed attempt has to go
        // first.
        decoded.resize(0);
        decoded.reserve(chars);
    };
    if (!decodeFile(file, &f, begin, [&decoded](QStringView piece) { decoded += piece; })) {
        if (text)
            *text = QString();
        return false;
    }
    f.lineEnd = detectLineEnd(decoded);
    if (format)
        *format = f;
    if (text) {
        // Gives back the unused reserve, which is large when many characters took several bytes.
        // An empty file then yields an empty but not null string, which is how readText() callers
        // tell it from a failed read.
        decoded.squeeze();
        *text = decoded.isNull() ? QStringLiteral("") : decoded;
    }
    return true;
}

// Compares decoded text, so the file's encoding and mark play no part, but line ends must match
// exactly.
bool PageTextFile::holdsText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextBytes)
        return false;
    qsizetype at = 0;
    bool same = true;
    const bool read = decodeFile(
        file, nullptr,
        [&](qsizetype) {
            // A restart sends the text again from its beginning, so position and verdict both
            // start anew; a mismatch found in the failed UTF-8 attempt must not count.
            at = 0;
            same = true;
        },
        [&](QStringView piece) {
            if (same)
                same = QStringView(text).mid(at, piece.size()) == piece;
            at += piece.size();
        });
    // The pieces can match while `text` goes on beyond the file; only the final position shows
    // that.
    return read && same && at == text.size();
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
    // Works on a copy, so the caller's Format does not learn of a move to UTF-16; a later read()
    // of the file reports it.
    Format f = format;
    const QByteArray bytes = encode(text, &f);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so the early
    // returns leave the existing file as it was.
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
    // ASCII is just the first try: encode() turns it into little-endian UTF-16 with a mark when
    // the text holds anything above 0x7f.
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

// Looks only for LF, CR and CRLF and skips the other breaks splitLines() knows, so a text whose
// first break is U+2028 and whose second is "\r\n" gives CRLF.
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
        // CR LF has to be taken as one end, and `i` moved past the LF, or the pair would give an
        // extra empty line.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            endLength = 2;
        lines.append({text.mid(start, i - start), text.mid(i, endLength)});
        i += endLength - 1;
        start = i + 1;
    }
    // The list is never empty and has one entry more than the text has line ends: "a\r\nb" gives
    // "a" and "b", "a\n" gives "a" and an empty line, and an empty text gives one empty line.
    if (start < n || lines.isEmpty())
        lines.append({text.mid(start), QString()});
    else
        lines.append({QString(), QString()}); // text ends with a line end
    return lines;
}

// For CR LF this is the index of the CR, so a caller going on to the next line has two characters
// to skip. A `from` at or past the end comes back unchanged.
qsizetype PageTextFile::lineEnd(QStringView text, qsizetype from)
{
    const qsizetype n = text.size();
    while (from < n && !isLineBreak(text.at(from).unicode()))
        ++from;
    return from;
}

// Nothing is put between lines, so a line inserted before others needs its own `end`, or it runs
// into the next one.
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
