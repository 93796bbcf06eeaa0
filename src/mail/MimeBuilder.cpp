/*
 * Turns an HTML file into a complete MIME message. build() reads the page, completes links typed
 * without a scheme, swaps local picture references for "cid:" ones, and writes the headers
 * followed either by the HTML alone or by a plain-text alternative beside the HTML and its
 * pictures. The plain text comes from the finished HTML through a chain of passes, several of
 * which write markup that a later pass consumes, so their order matters. picturesNotCarried() uses
 * the same file lookup to name unusable pictures without building. build() reports through
 * m_lastError and m_embedded, cleared at its start; an empty result means failure.
 */
#include "mail/MimeBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");

// Appends each part in turn, with no temporary for their sum.
template <typename... Parts>
void mimeAppend(QByteArray &out, const Parts &...parts)
{
    (out.append(parts), ...);
}

// True when `text` starts with `name` (lower-case ASCII), letter case aside
// as the regular expressions below see it: there the long s "ſ" is an "s".
bool startsWithTagName(QStringView text, QLatin1StringView name)
{
    // `text` begins just after the "<". Only the start is compared, so "a" also matches "article"
    // and "area"; a caller that needs the whole name checks the character that follows.
    if (text.size() < name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        else if (c == 0x17f)
            c = u's';
        if (c != name[i].unicode())
            return false;
    }
    return true;
}

// True when a tag starting with one of `names` ("<head", ...) stands in
// `html`, letter case aside.
bool hasTagStarting(const QString &html, std::initializer_list<QLatin1StringView> names)
{
    // A cheap test ahead of the costly passes. A hit too many, such as "<abbr" for "a", just runs
    // a regular expression that finds nothing; a miss would skip needed work, so the test has to
    // stay at least as wide as the expressions it guards.
    for (qsizetype lt = html.indexOf(u'<'); lt >= 0; lt = html.indexOf(u'<', lt + 1)) {
        const QStringView rest = QStringView(html).mid(lt + 1);
        for (const QLatin1StringView &name : names)
            if (startsWithTagName(rest, name))
                return true;
    }
    return false;
}

QByteArray randomHex(int bytes)
{
    // One request to the system's source for all the bytes: a mailing builds
    // a message per recipient, and each request may be a system call.
    quint32 words[8];
    // Rounds up to whole words: 6 bytes take 2 words, of which 6 of the 8 bytes become 12 hex
    // digits. The buffer caps a request at 32 bytes, and a larger one would come back shorter than
    // asked.
    const int count = std::min<int>((bytes + 3) / 4, int(std::size(words)));
    QRandomGenerator::system()->fillRange(words, qsizetype(count));
    return QByteArray(reinterpret_cast<const char *>(words), std::min(bytes, count * 4)).toHex();
}

bool isPlainAscii(const QString &s)
{
    // Tabs and line breaks count as not plain, and an empty text as plain.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Control characters (a line break would start a new header) become spaces.
QString headerSafe(const QString &s)
{
    // "Hi\nBcc: x" becomes "Hi Bcc: x" and so stays inside its own header. Each character is
    // replaced by one space, never dropped.
    QString out = s;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return out;
}

// RFC 5322 atext plus space: such a phrase needs no quoting.
bool isAtomPhrase(const QString &s)
{
    // The dot is not in the set, so mailbox() puts a name like "J. Smith" in quotes.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]*$"));
    return re.match(s).hasMatch();
}

QByteArray dateHeader(const QDateTime &when)
{
    const QDateTime d = when.isValid() ? when : QDateTime::currentDateTime();
    // Minutes east of UTC. The sign is printed apart from the absolute value, since dividing a
    // negative number would put a minus into both halves: -210 gives "-0330".
    const int offset = d.offsetFromUtc() / 60;
    const QDate day = d.date();
    const QTime time = d.time();
    // Years outside these do not fit the four-digit field below, so the slower locale formatting
    // takes over.
    if (day.year() < 1 || day.year() > 9999) {
        const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60);
        return (QLocale::c().toString(d, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QLatin1Char(' ') + zone).toLatin1();
    }
    // The C locale's names, written directly: a mailing dates a message per reader.
    static const char days[7][4] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    // Qt counts weekdays from Monday as 1 and months from 1, hence the -1 for both tables. The
    // text takes 31 characters, such as "Mon, 01 Jan 2024 00:00:00 +0000", so the buffer has room.
    const int n = snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", days[day.dayOfWeek() - 1],
                           day.day(), months[day.month() - 1], day.year(), time.hour(), time.minute(), time.second(),
                           offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60);
    return QByteArray(text, n);
}

// "Name: value" folded at commas so no header line gets long.
QByteArray addressHeader(const char *name, const QList<QByteArray> &mailboxes)
{
    QByteArray out = QByteArray(name) + ": ";
    int lineLength = int(out.size());
    for (int i = 0; i < mailboxes.size(); ++i) {
        QByteArray item = mailboxes.at(i);
        if (i + 1 < mailboxes.size())
            item += ',';
        if (i > 0) {
            // The 1 is the space between two items; the comma already belongs to the item before
            // it. After "To: " and a 40-character item the line holds 44, and another 40 would
            // make 85, so it folds. The new line starts at 1 for its leading space. A single
            // mailbox longer than the limit is not split.
            if (lineLength + 1 + item.size() > 76) {
                out += "\r\n ";
                lineLength = 1;
            } else {
                out += ' ';
                lineLength += 1;
            }
        }
        out += item;
        lineLength += int(item.size());
    }
    return out + kCrlf;
}

// The named character references of HTML 4: the Latin-1 letters and signs
// in code order from U+00A0, then the rest by name.
const char *const kLatin1Entities[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
// An entry's position is its code, U+00A0 plus the index, so one name left out would shift all
// that follow. 96 names cover U+00A0 to U+00FF.
static_assert(std::size(kLatin1Entities) == 96);

const struct
{
    const char *name;
    char32_t code;
} kOtherEntities[] = {
    {"quot", 34},      {"amp", 38},       {"apos", 39},      {"lt", 60},        {"gt", 62},
    {"OElig", 338},    {"oelig", 339},    {"Scaron", 352},   {"scaron", 353},   {"Yuml", 376},
    {"fnof", 402},     {"circ", 710},     {"tilde", 732},    {"Alpha", 913},    {"Beta", 914},
    {"Gamma", 915},    {"Delta", 916},    {"Epsilon", 917},  {"Zeta", 918},     {"Eta", 919},
    {"Theta", 920},    {"Iota", 921},     {"Kappa", 922},    {"Lambda", 923},   {"Mu", 924},
    {"Nu", 925},       {"Xi", 926},       {"Omicron", 927},  {"Pi", 928},       {"Rho", 929},
    {"Sigma", 931},    {"Tau", 932},      {"Upsilon", 933},  {"Phi", 934},      {"Chi", 935},
    {"Psi", 936},      {"Omega", 937},    {"alpha", 945},    {"beta", 946},     {"gamma", 947},
    {"delta", 948},    {"epsilon", 949},  {"zeta", 950},     {"eta", 951},      {"theta", 952},
    {"iota", 953},     {"kappa", 954},    {"lambda", 955},   {"mu", 956},       {"nu", 957},
    {"xi", 958},       {"omicron", 959},  {"pi", 960},       {"rho", 961},      {"sigmaf", 962},
    {"sigma", 963},    {"tau", 964},      {"upsilon", 965},  {"phi", 966},      {"chi", 967},
    {"psi", 968},      {"omega", 969},    {"thetasym", 977}, {"upsih", 978},    {"piv", 982},
    {"ensp", 8194},    {"emsp", 8195},    {"thinsp", 8201},  {"zwnj", 8204},    {"zwj", 8205},
    {"lrm", 8206},     {"rlm", 8207},     {"ndash", 8211},   {"mdash", 8212},   {"lsquo", 8216},
    {"rsquo", 8217},   {"sbquo", 8218},   {"ldquo", 8220},   {"rdquo", 8221},   {"bdquo", 8222},
    {"dagger", 8224},  {"Dagger", 8225},  {"bull", 8226},    {"hellip", 8230},  {"permil", 8240},
    {"prime", 8242},   {"Prime", 8243},   {"lsaquo", 8249},  {"rsaquo", 8250},  {"oline", 8254},
    {"frasl", 8260},   {"euro", 8364},    {"image", 8465},   {"weierp", 8472},  {"real", 8476},
    {"trade", 8482},   {"alefsym", 8501}, {"larr", 8592},    {"uarr", 8593},    {"rarr", 8594},
    {"darr", 8595},    {"harr", 8596},    {"crarr", 8629},   {"lArr", 8656},    {"uArr", 8657},
    {"rArr", 8658},    {"dArr", 8659},    {"hArr", 8660},    {"forall", 8704},  {"part", 8706},
    {"exist", 8707},   {"empty", 8709},   {"nabla", 8711},   {"isin", 8712},    {"notin", 8713},
    {"ni", 8715},      {"prod", 8719},    {"sum", 8721},     {"minus", 8722},   {"lowast", 8727},
    {"radic", 8730},   {"prop", 8733},    {"infin", 8734},   {"ang", 8736},     {"and", 8743},
    {"or", 8744},      {"cap", 8745},     {"cup", 8746},     {"int", 8747},     {"there4", 8756},
    {"sim", 8764},     {"cong", 8773},    {"asymp", 8776},   {"ne", 8800},      {"equiv", 8801},
    {"le", 8804},      {"ge", 8805},      {"sub", 8834},     {"sup", 8835},     {"nsub", 8836},
    {"sube", 8838},    {"supe", 8839},    {"oplus", 8853},   {"otimes", 8855},  {"perp", 8869},
    {"sdot", 8901},    {"lceil", 8968},   {"rceil", 8969},   {"lfloor", 8970},  {"rfloor", 8971},
    {"lang", 9001},    {"rang", 9002},    {"loz", 9674},     {"spades", 9824},  {"clubs", 9827},
    {"hearts", 9829},  {"diams", 9830}};

const QHash<QString, QString> &namedEntities()
{
    // Built once, on first use. The keys keep their letter case, because "Dagger" and "dagger" are
    // different signs.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (size_t i = 0; i < std::size(kLatin1Entities); ++i)
            t.insert(QString::fromLatin1(kLatin1Entities[i]), QString(QChar(char16_t(0xa0 + i))));
        for (const auto &e : kOtherEntities)
            t.insert(QString::fromLatin1(e.name), QString::fromUcs4(&e.code, 1));
        return t;
    }();
    return table;
}

QString decodeMailEntities(const QString &s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    // Decoding is a single pass from left to right, so "&amp;lt;" becomes "&lt;" and not "<". A
    // reference without its semicolon does not match and stays as written.
    static const QRegularExpression re(QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
    const QHash<QString, QString> &named = namedEntities();
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        const QString e = m.captured(1);
        QString rep;
        if (e.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = (e.size() > 1 && (e.at(1) == QLatin1Char('x') || e.at(1) == QLatin1Char('X')))
                ? e.mid(2).toUInt(&ok, 16)
                : e.mid(1).toUInt(&ok, 10);
            // A number that overflows, is zero or lies beyond U+10FFFF is no character; the
            // reference then stays in the text as it was written.
            if (ok && code > 0 && code < 0x110000) {
                const char32_t c = char32_t(code);
                rep = QString::fromUcs4(&c, 1);
            } else {
                rep = m.captured(0);
            }
        } else {
            // Names are exact ("&Eacute;" is not "&eacute;"); old pages write
            // the markup's own few in capitals too.
            static const QStringList markup{QStringLiteral("amp"), QStringLiteral("lt"), QStringLiteral("gt"),
                                            QStringLiteral("quot"), QStringLiteral("apos")};
            const QString lower = e.toLower();
            // The exact name is tried first, then the lower-case form for the markup's own:
            // "&AMP;" gives "&", while an unknown "&foo;" stays as it is.
            rep = named.contains(e)            ? named.value(e)
                : markup.contains(lower) ? named.value(lower)
                                         : m.captured(0);
        }
        out += rep;
        last = m.capturedEnd();
    }
    out += s.mid(last);
    return out;
}

} // namespace

QByteArray MimeBuilder::encodeHeaderText(const QString &input)
{
    const QString text = headerSafe(input);
    // Plain text goes out as it is while it fits one header line, which mail limits to 998
    // characters. A text holding "=?" is encoded even when it is ASCII, since a reader could take
    // it for an encoded word.
    if (isPlainAscii(text) && !text.contains(QLatin1String("=?")) && text.size() <= 900)
        return text.toLatin1();
    // Encoded words of at most 75 characters, never splitting a character;
    // folded onto continuation lines.
    QList<QByteArray> words;
    QByteArray chunk;
    const int maxRaw = 45; // 45 bytes → 60 base64 characters + 12 of framing
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one step; its halves converted singly would turn into
        // replacement characters.
        const qsizetype step = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray ch = text.mid(i, step).toUtf8();
        // Tested before adding, so a chunk never exceeds maxRaw: 22 times "é" makes 44 bytes, and
        // the next would make 46, so it opens a new word. The chunk cannot be empty here, as one
        // character has at most 4 bytes.
        if (chunk.size() + ch.size() > maxRaw) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += ch;
        i += step;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    QByteArray out;
    for (int i = 0; i < words.size(); ++i) {
        // Readers ignore white space between two encoded words, so the fold adds no space to the
        // decoded text.
        if (i > 0)
            out += "\r\n ";
        out += "=?UTF-8?B?" + words.at(i).toBase64() + "?=";
    }
    return out;
}

QByteArray MimeBuilder::mailbox(const QString &name, const QString &address)
{
    const QString n = headerSafe(name).trimmed();
    const QByteArray addr = headerSafe(address).trimmed().toUtf8();
    // A name that only repeats the address adds nothing, so the address stands alone, without
    // angle brackets.
    if (n.isEmpty() || n == address.trimmed())
        return addr;
    QByteArray phrase;
    if (isPlainAscii(n) && isAtomPhrase(n) && !n.contains(QLatin1String("=?"))) {
        phrase = n.toLatin1();
    } else if (isPlainAscii(n) && !n.contains(QLatin1String("=?")) && n.size() < 200) {
        QByteArray q = n.toLatin1();
        // Backslashes first: the other way round, the ones put before the quotes would be doubled
        // and the quotes left open. The name a"b becomes "a\"b" with its outer quotes.
        q.replace('\\', "\\\\").replace('"', "\\\"");
        phrase = '"' + q + '"';
    } else {
        phrase = encodeHeaderText(n);
    }
    return phrase + " <" + addr + '>';
}

QByteArray MimeBuilder::base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    // The base64 text plus two bytes for each started line of 76. 100 bytes make 136 characters on
    // 2 lines, so 140 bytes in all. No data gives an empty result.
    QByteArray out(b.size() + (b.size() + 75) / 76 * 2, Qt::Uninitialized);
    char *o = out.data();
    const char *in = b.constData();
    for (qsizetype i = 0; i < b.size(); i += 76) {
        const qsizetype n = std::min<qsizetype>(76, b.size() - i);
        memcpy(o, in + i, size_t(n));
        o += n;
        *o++ = '\r';
        *o++ = '\n';
    }
    out.resize(o - out.constData());
    return out;
}

QByteArray MimeBuilder::quotedPrintable(const QByteArray &data)
{
    static const char hex[] = "0123456789ABCDEF";
    // Written straight into room for the worst case (every byte escaped, a
    // soft break every 25 bytes): a mailing encodes a message per reader.
    const qsizetype n = data.size();
    // The loops below write without checking for room, so this has to cover the worst case: three
    // characters a byte, the soft breaks, a CRLF for each input line and the closing CRLF. Change
    // it together with them.
    QByteArray out(n * 3 + (n / 25 + 1) * 3 + (n + 1) * 2 + 2, Qt::Uninitialized);
    char *o = out.data();
    const char *in = data.constData();
    // Lines of the input, whatever their ends, become CRLF hard breaks.
    qsizetype start = 0;
    // `start` may equal `n`: an empty input, or one that ends in a line feed, still gets a last,
    // empty line, where the search finds nothing and the loop ends.
    while (start <= n) {
        const char *nl = static_cast<const char *>(memchr(in + start, '\n', size_t(n - start)));
        const bool last = !nl;
        const qsizetype end = last ? n : nl - in;
        qsizetype lineEnd = end;
        // The "\r" of a CRLF is dropped, as the hard break writes its own. One in the middle of a
        // line is data and is escaped as "=0D".
        if (lineEnd > start && in[lineEnd - 1] == '\r')
            --lineEnd;
        int col = 0;
        for (qsizetype i = start; i < lineEnd; ++i) {
            const uchar c = uchar(in[i]);
            const bool atEnd = i + 1 == lineEnd;
            // A space or tab at the end of a line is escaped, because mail servers may strip it on
            // the way; "=" is escaped because it starts every escape.
            const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atEnd);
            const int size = literal ? 1 : 3;
            // A soft break keeps every line within 76 characters.
            if (col + size > (atEnd ? 76 : 75)) {
                *o++ = '=';
                *o++ = '\r';
                *o++ = '\n';
                col = 0;
            }
            if (literal) {
                *o++ = char(c);
            } else {
                *o++ = '=';
                *o++ = hex[c >> 4];
                *o++ = hex[c & 15];
            }
            col += size;
        }
        if (last)
            break;
        *o++ = '\r';
        *o++ = '\n';
        start = end + 1;
    }
    // The result ends in exactly the break that build() needs, as the boundary it appends next
    // must start a line. "a" and "a\n" both give "a" with one CRLF, and an empty input gives a
    // CRLF alone.
    if (o - out.constData() < 2 || o[-2] != '\r' || o[-1] != '\n') {
        *o++ = '\r';
        *o++ = '\n';
    }
    out.truncate(o - out.constData());
    return out;
}

QByteArray MimeBuilder::mimeTypeOf(const QByteArray &b)
{
    // The type is judged by the content's first bytes, not by the file's name, so a picture with a
    // wrong extension is still labelled correctly.
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (b.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return "image/gif";
    // In a RIFF file bytes 4 to 7 hold a size that varies, so the format's name is looked for at
    // byte 8.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return "image/webp";
    if (b.startsWith("BM") && b.size() > 14)
        return "image/bmp";
    // The length is given because the signature starts with a zero byte, which would otherwise end
    // the string at once.
    if (b.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
        return "image/x-icon";
    if (b.startsWith("II*\x00") || b.startsWith("MM\x00*"))
        return "image/tiff";
    // SVG is text and has no signature. An XML declaration alone does not prove it, so the "<svg"
    // tag must also stand in the first 1024 bytes.
    const QByteArray head = b.left(1024).trimmed().toLower();
    if ((head.startsWith("<?xml") || head.startsWith("<svg") || head.startsWith("<!doctype svg"))
        && head.contains("<svg"))
        return "image/svg+xml";
    // The answer for anything not recognised; build() then does not embed the file.
    return "application/octet-stream";
}

// Whether `link` begins with a scheme a mail reader follows ("http:",
// "mailto:" ...). A host with a port ("www.x.test:8080") has none.
static bool hasKnownMailScheme(const QString &link)
{
    static const QSet<QString> known{
        QStringLiteral("http"),   QStringLiteral("https"),  QStringLiteral("mailto"), QStringLiteral("tel"),
        QStringLiteral("ftp"),    QStringLiteral("ftps"),   QStringLiteral("sftp"),   QStringLiteral("sms"),
        QStringLiteral("news"),   QStringLiteral("nntp"),   QStringLiteral("webcal"), QStringLiteral("geo"),
        QStringLiteral("callto"), QStringLiteral("skype"),  QStringLiteral("facetime"), QStringLiteral("irc"),
        QStringLiteral("ircs"),   QStringLiteral("xmpp"),   QStringLiteral("cid"),    QStringLiteral("data"),
        QStringLiteral("file")};
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(link);
    return m.hasMatch() && known.contains(m.captured(1).toLower());
}

QString MimeBuilder::mailLink(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty() || hasKnownMailScheme(trimmed) || trimmed.startsWith(u'#'))
        return trimmed;
    // An address typed as it is written on a card.
    if (trimmed.contains(u'@') && !trimmed.contains(u'/') && !trimmed.contains(u':'))
        return QStringLiteral("mailto:") + trimmed;
    QString rest = trimmed;
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    return QStringLiteral("https://") + rest;
}

QString MimeBuilder::withMailLinks(const QString &html)
{
    if (!hasTagStarting(html, {QLatin1StringView("a"), QLatin1StringView("area")}))
        return html;
    static const QRegularExpression tag(QStringLiteral("<(?:a|area)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression href(QStringLiteral("(\\bhref\\s*=\\s*)(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch t = it.next();
        const QString text = t.captured(0);
        const QRegularExpressionMatch h = href.match(text);
        if (!h.hasMatch())
            continue;
        // Null tells a group that took no part from one that matched an empty value, so href="" is
        // still seen as double-quoted.
        const int quoted = !h.captured(2).isNull() ? 2 : !h.captured(3).isNull() ? 3 : 4;
        const QString raw = h.captured(quoted);
        const QString decoded = decodeMailEntities(raw).trimmed();
        // A link that needs no scheme keeps its tag exactly as written; `from` does not move, so
        // the text is copied later with the next stretch.
        if (mailLink(decoded) == decoded)
            continue;
        // The address as written (its entities stay), with the scheme before it.
        QString rest = raw.trimmed();
        while (rest.startsWith(u'/'))
            rest.remove(0, 1);
        const QString made = mailLink(decoded);
        const QString scheme = made.left(made.indexOf(u':') + 1) + (made.startsWith(QLatin1String("https:")) ? QStringLiteral("//") : QString());
        // A single-quoted value may hold double quotes, so it keeps its own kind. A bare value
        // cannot contain either and gets double ones.
        const QChar quote = quoted == 3 ? u'\'' : u'"';
        out += QStringView(html).mid(from, t.capturedStart() - from);
        out += QStringView(text).left(h.capturedStart());
        out += h.captured(1) + quote + scheme + rest + quote;
        out += QStringView(text).mid(h.capturedEnd());
        from = t.capturedEnd();
    }
    if (from == 0)
        return html;
    out += QStringView(html).mid(from);
    return out;
}

// A reader of the plain part follows links by their addresses: each link's
// text is followed by its address, a picture link or an image-map area is
// its address on a line of its own (after the area's text).
static QString withLinkAddresses(const QString &html)
{
    if (!hasTagStarting(html, {QLatin1StringView("a")}))
        return html; // neither a link nor an image-map area
    static const QRegularExpression anchor(QStringLiteral("<a\\b([^>]*)>(.*?)</a\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression area(QStringLiteral("<area\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression href(QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alt(QStringLiteral("\\balt\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // The three groups are alternatives, so at most one holds text and joining them yields the
    // value. A missing attribute and an empty one both give an empty text.
    const auto value = [](const QRegularExpression &re, const QString &attributes) {
        const QRegularExpressionMatch m = re.match(attributes);
        return m.hasMatch() ? (m.captured(1) + m.captured(2) + m.captured(3)).trimmed() : QString();
    };
    // Links into the page and script links lead nowhere in a plain text; such a link keeps its
    // text and loses its address.
    const auto shown = [](const QString &address) {
        return !address.isEmpty() && !address.startsWith(u'#')
               && !address.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive);
    };
    QString out;
    qsizetype from = 0;
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString address = value(href, m.captured(1));
        const QString text = m.captured(2);
        // Pictures have already become their alternative text here, so a linked picture with such
        // text reads "text (address)". A link left with nothing to read gives its address alone,
        // between "<br>" tags that withLineBreaks() turns into line breaks.
        if (!shown(address))
            out += text;
        else if (QString(text).remove(tags).trimmed().isEmpty())
            out += QStringLiteral("<br>") + address + QStringLiteral("<br>");
        else
            out += text + QStringLiteral(" (") + address + u')';
    }
    out += html.mid(from);
    QString result;
    from = 0;
    for (auto it = area.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += out.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString address = value(href, m.captured(1));
        if (!shown(address))
            continue;
        const QString text = value(alt, m.captured(1));
        result += QStringLiteral("<br>") + (text.isEmpty() ? address : text + QStringLiteral(": ") + address)
                  + QStringLiteral("<br>");
    }
    result += out.mid(from);
    return result;
}

// A picture with an image map reads as its text with each area's address
// after the text that area links, in the picture's reading order; areas
// whose text it does not hold (a linked picture) follow it on lines of
// their own. The map itself then says nothing more.
static QString withImageMapTexts(const QString &html)
{
    if (!hasTagStarting(html, {QLatin1StringView("map")}))
        return html;
    // Quoted values are matched as a whole, so a ">" inside an attribute does not end the tag.
    static const QRegularExpression map(
        QStringLiteral("<map\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>(.*?)</map\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression area(QStringLiteral("<area\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression picture(QStringLiteral("<img\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Unlike an empty value, a missing attribute gives nullopt: a map without a name is skipped,
    // while one with an empty name is recorded.
    const auto attribute = [](const QString &name, const QString &attributes) {
        const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))").arg(name),
                                    QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(attributes);
        return m.hasMatch() ? std::optional<QString>((m.captured(1) + m.captured(2) + m.captured(3)).trimmed())
                            : std::nullopt;
    };
    struct Link
    {
        QString text, address;
    };
    QHash<QString, QList<Link>> maps;
    QString out;
    qsizetype from = 0;
    // The maps are collected and cut out in a loop of their own, since a map may stand after the
    // picture that uses it.
    for (auto it = map.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QString> name = attribute(QStringLiteral("name"), m.captured(1));
        if (!name)
            continue;
        QList<Link> links;
        for (auto a = area.globalMatch(m.captured(2)); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            const QString address = attribute(QStringLiteral("href"), am.captured(1)).value_or(QString());
            if (!address.isEmpty() && !address.startsWith(u'#')
                && !address.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive))
                links.append({attribute(QStringLiteral("alt"), am.captured(1)).value_or(QString()), address});
        }
        // A later map of the same name replaces the links of an earlier one.
        maps.insert(*name, links);
        out += QStringView(html).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
    }
    if (maps.isEmpty())
        return html;
    out += QStringView(html).mid(from);
    QString result;
    from = 0;
    for (auto it = picture.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QString> use = attribute(QStringLiteral("usemap"), m.captured(1));
        // usemap="#nav" looks up "nav", in the same letter case. A picture whose map is not found
        // stays as it is, for withPictureTexts() to handle.
        const auto found = use && use->startsWith(u'#') ? maps.constFind(use->mid(1)) : maps.cend();
        if (found == maps.cend())
            continue;
        // Each address after its own text; what the text does not hold, after it.
        QString text = attribute(QStringLiteral("alt"), m.captured(1)).value_or(QString());
        QList<std::pair<qsizetype, QString>> after;
        QSet<qsizetype> claimed;
        QString rest;
        for (const Link &link : *found) {
            qsizetype at = link.text.isEmpty() ? -1 : text.indexOf(link.text);
            // Areas with the same text take successive places. In "Buy Buy" with two areas "Buy",
            // the first claims position 0 and the second 4, so their addresses go in at 3 and 7.
            while (at >= 0 && claimed.contains(at))
                at = text.indexOf(link.text, at + 1);
            if (at >= 0) {
                claimed.insert(at);
                after.append({at + link.text.size(), QStringLiteral(" (") + link.address + u')'});
            } else {
                // The line break is written as an entity because it must pass through an attribute
                // and the removal of tags; plainTextOf() decodes it before it splits the text into
                // lines.
                rest += QStringLiteral("&#10;")
                    + (link.text.isEmpty() ? link.address : link.text + QStringLiteral(": ") + link.address);
            }
        }
        // Inserted from the back, so that one insertion does not shift the places still to come.
        std::stable_sort(after.begin(), after.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[at, addition] : after)
            text.insert(at, addition);
        if (!rest.isEmpty())
            text += rest + QStringLiteral("&#10;");
        // The text may come from a single-quoted attribute and hold double quotes, which would end
        // the new attribute early.
        text.replace(u'"', QStringLiteral("&quot;"));
        result += QStringView(out).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        result += QStringLiteral("<img alt=\"") + text + QStringLiteral("\">");
    }
    result += QStringView(out).mid(from);
    return result;
}

// A picture reads as its alternative text, as text-only mail programs show it.
static QString withPictureTexts(const QString &html)
{
    if (!hasTagStarting(html, {QLatin1StringView("img")}))
        return html;
    static const QRegularExpression picture(QStringLiteral("<img\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alt(QStringLiteral("\\balt\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = picture.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QRegularExpressionMatch a = alt.match(m.captured(1));
        const QString text = a.hasMatch() ? (a.captured(1) + a.captured(2) + a.captured(3)).trimmed() : QString();
        // A "<" in the text is escaped so that withoutTags() does not take it for a tag; the
        // entity is decoded afterwards. The spaces keep the text apart from its neighbours, and
        // withSingleSpaces() reduces surplus ones. A picture without a text leaves nothing.
        if (!text.isEmpty())
            out += u' ' + QString(text).replace(u'<', QStringLiteral("&lt;")) + u' ';
    }
    out += QStringView(html).mid(from);
    return out;
}

// True when an ASCII letter, digit or underscore: the regular expressions'
// word characters.
static bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Every tag that ends a line (br, p, div, tr, table, li and headings, as
// "<(br|/p|/div|/tr|/h[1-6]|/li|/table|p|div|tr)\b[^>]*>" case-insensitive)
// becomes a line break, in one pass instead of a regular expression per
// message.
static QString withLineBreaks(const QString &s)
{
    // No name here is the start of another, so the first match is the right one and the order is
    // free. A name added to the list has to keep to that, or stand before the shorter one.
    static const QLatin1StringView names[] = {QLatin1StringView("br"), QLatin1StringView("/p"),
                                              QLatin1StringView("/div"), QLatin1StringView("/tr"),
                                              QLatin1StringView("/li"), QLatin1StringView("/table"),
                                              QLatin1StringView("p"), QLatin1StringView("div"),
                                              QLatin1StringView("tr")};
    QString out;
    qsizetype from = 0;
    for (qsizetype lt = s.indexOf(u'<'); lt >= 0; lt = s.indexOf(u'<', lt + 1)) {
        const QStringView rest = QStringView(s).mid(lt + 1);
        qsizetype length = 0;
        for (const QLatin1StringView &name : names)
            if (startsWithTagName(rest, name)) {
                length = name.size();
                break;
            }
        // Of the headings only the end tags break the line, "/h1" to "/h6", each 3 characters
        // long.
        if (!length && rest.size() >= 3 && rest.at(0) == u'/' && (rest.at(1) == u'h' || rest.at(1) == u'H')
            && rest.at(2) >= u'1' && rest.at(2) <= u'6')
            length = 3;
        // The name has to end here: "<pre>" starts with "p" and "<track>" with "tr", yet neither
        // is meant.
        if (!length || (length < rest.size() && isAsciiWordChar(rest.at(length))))
            continue;
        const qsizetype gt = s.indexOf(u'>', lt + 1 + length);
        if (gt < 0)
            break; // no tag closes after this one either
        out += QStringView(s).mid(from, lt - from);
        out += u'\n';
        from = gt + 1;
        // The search goes on after this tag, so a "<" inside its attributes is not taken for a new
        // one.
        lt = gt;
    }
    if (from == 0)
        return s;
    out += QStringView(s).mid(from);
    return out;
}

// Drops every "<...>" as "<[^>]*>" does.
static QString withoutTags(const QString &s)
{
    QString out;
    qsizetype from = 0;
    for (qsizetype lt = s.indexOf(u'<'); lt >= 0; lt = s.indexOf(u'<', from)) {
        const qsizetype gt = s.indexOf(u'>', lt + 1);
        // A "<" that is never closed is text and stays, with all that follows it.
        if (gt < 0)
            break;
        out += QStringView(s).mid(from, lt - from);
        from = gt + 1;
    }
    if (from == 0)
        return s;
    out += QStringView(s).mid(from);
    return out;
}

// Each run of spaces, tabs and no-break spaces becomes one space.
static QString withSingleSpaces(const QString &line)
{
    // The result is at most as long as the line, so room for its length is enough; the unused end
    // is cut off below.
    QString out(line.size(), Qt::Uninitialized);
    QChar *o = out.data();
    bool inRun = false;
    for (QChar c : line) {
        const bool space = c == u' ' || c == u'\t' || c.unicode() == 0xa0;
        if (space && inRun)
            continue;
        *o++ = space ? QChar(u' ') : c;
        inRun = space;
    }
    out.truncate(o - out.constData());
    return out;
}

QString MimeBuilder::plainTextOf(const QString &html)
{
    QString s = html;
    // The back-reference pairs an end tag with its own start tag, and the word boundary keeps
    // "<header>" from counting as "<head>".
    static const QRegularExpression drop(QStringLiteral("<(head|script|style|title)\\b[^>]*>.*?</\\1\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression comments(QStringLiteral("<!--.*?-->"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // Each regular expression only where its text can match: a mailing
    // renders a message per reader.
    if (s.contains(QLatin1StringView("<!--")))
        s.remove(comments);
    // Comments are gone by now, so a "<style>" inside one cannot pair with a later end tag and
    // take the text between them along.
    if (hasTagStarting(s, {QLatin1StringView("head"), QLatin1StringView("script"), QLatin1StringView("style"),
                           QLatin1StringView("title")}))
        s.remove(drop);
    // Line breaks in the source are mere spaces in HTML. From here on a "\n" can stand only where
    // a tag or an entity asks for one.
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Innermost first: image maps become picture texts, those become plain words, and the links
    // are then judged by the words left inside them.
    s = withLinkAddresses(withPictureTexts(withImageMapTexts(s)));
    // The line-ending tags are replaced first, as the removal of tags would otherwise join the
    // paragraphs.
    s = withoutTags(withLineBreaks(s));
    // Decoded after the tags are gone, so that "&lt;b&gt;" reads as "<b>" instead of being removed
    // as a tag.
    s = decodeMailEntities(s);
    QStringList lines;
    // Starting as if after an empty line drops empty lines at the top; further down, a run of them
    // shrinks to one. "<p>A</p><p>B</p>" gives A, an empty line, and B.
    bool lastEmpty = true;
    for (const QString &raw : s.split(QLatin1Char('\n'))) {
        const QString line = withSingleSpaces(raw).trimmed();
        if (line.isEmpty()) {
            if (!lastEmpty)
                lines.append(QString());
            lastEmpty = true;
        } else {
            lines.append(line);
            lastEmpty = false;
        }
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool MimeBuilder::readHtml(const QString &path, QString *html, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The e-mail's HTML file %1 could not be read: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // These are the byte order marks of UTF-16; the decoder picks the byte order from the mark.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        auto dec = QStringDecoder(QStringDecoder::Utf16);
        *html = dec(bytes);
    } else {
        QByteArray b = bytes;
        if (b.startsWith("\xef\xbb\xbf"))
            b.remove(0, 3);
        auto dec = QStringDecoder(QStringDecoder::Utf8);
        *html = dec(b);
        // Judged after the whole text is decoded: a single invalid UTF-8 sequence makes the
        // complete page be read again as Latin-1, which accepts any byte.
        if (dec.hasError())
            *html = QString::fromLatin1(b); // an old page in a single-byte encoding
    }
    return true;
}

namespace {

// The canonical roots a message may embed files from, each ending in "/".
QStringList mailEmbedRoots(const MailMessage &m)
{
    const QDir htmlDir = QFileInfo(m.htmlPath).absoluteDir();
    QStringList roots;
    for (const QString &f : (m.embedFolders.isEmpty() ? QStringList{htmlDir.absolutePath()} : m.embedFolders)) {
        // Resolves links and ".." as mailPictureFile() does for the file, since the two paths are
        // compared as text. A folder that does not exist gives an empty path and is left out.
        const QString c = QFileInfo(f).canonicalFilePath();
        // The closing slash makes the comparison stop at a folder's name: without it the root
        // "/a/mail" would also admit "/a/mail2/x.png".
        if (!c.isEmpty())
            roots.append(c.endsWith(QLatin1Char('/')) ? c : c + QLatin1Char('/'));
    }
    return roots;
}

// The file a picture reference of the HTML names, when it may travel in the
// message (a file inside `roots`); empty for addresses and other files.
QString mailPictureFile(const QString &rawRef, const QDir &htmlDir, const QStringList &roots)
{
    QString ref = decodeMailEntities(rawRef).trimmed();
    if (ref.isEmpty() || ref.startsWith(QLatin1String("//")) || ref.startsWith(QLatin1Char('#')))
        return {};
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QString local;
    if (ref.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        local = QUrl(ref).toLocalFile();
    } else if (scheme.match(ref).hasMatch()) {
        return {}; // web addresses, cid:, data: stay
    } else {
        // A query or fragment is not part of the file's name: "logo.png?v=2" names "logo.png".
        const qsizetype cut = ref.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (cut >= 0)
            ref.truncate(cut);
        // Relative references are percent-decoded, so "my%20logo.png" finds "my logo.png" beside
        // the page; an absolute path is taken as it stands.
        local = QDir::isAbsolutePath(ref) ? ref : htmlDir.filePath(QUrl::fromPercentEncoding(ref.toUtf8()));
    }
    // Resolved before it is compared with the roots, so a "../" or a symbolic link that leads out
    // of them does not pass. A file that does not exist resolves to an empty path.
    const QString canonical = QFileInfo(local).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    for (const QString &r : roots)
        if (canonical.startsWith(r))
            return canonical;
    return {};
}

// The <img> sources of `html` that a reader cannot show: neither a part of
// the message ("cid:"), nor a web address, nor inline data.
QStringList mailPicturesUnresolved(const QString &html)
{
    static const QRegularExpression img(QStringLiteral("<img\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression src(QStringLiteral("\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
                                        QRegularExpression::CaseInsensitiveOption);
    // A reference such as "//x.test/a.png" has no scheme, does not match and is reported.
    static const QRegularExpression shown(QStringLiteral("^(cid:|data:image/|https?://)"), QRegularExpression::CaseInsensitiveOption);
    QStringList missing;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch t = it.next();
        const QRegularExpressionMatch s = src.match(t.captured(1));
        const QString value = !s.hasMatch() ? QString()
            : !s.captured(1).isNull()         ? s.captured(1)
            : !s.captured(2).isNull()         ? s.captured(2)
                                              : s.captured(3);
        const QString ref = decodeMailEntities(value).trimmed();
        // An <img> without a source, or with an empty one, is reported as an empty reference. Each
        // reference is listed once, however often the page uses it. Background pictures are not
        // looked at, so a missing one does not stop a mail.
        if (!shown.match(ref).hasMatch() && !missing.contains(ref))
            missing << ref;
    }
    return missing;
}

} // namespace

QString MimeBuilder::picturesMissingText(const QStringList &references)
{
    // Ten references at most are named, which keeps the message readable for a page with many
    // broken pictures.
    return QStringLiteral("The mail shows pictures that are neither a file beside the page nor a web address, so "
                          "every reader would see them broken; nothing was sent: %1")
        .arg(references.mid(0, 10).join(QStringLiteral(", ")));
}

QStringList MimeBuilder::picturesNotCarried(const MailMessage &m, QString *error)
{
    QString html;
    // An unreadable page also gives an empty list, so the caller has to look at `error` to tell it
    // from a page without trouble.
    if (!readHtml(m.htmlPath, &html, error))
        return {};
    // build() embeds nothing and refuses nothing for such a message, so there is nothing to
    // report.
    if (m.asWritten)
        return {};
    const QDir htmlDir = QFileInfo(m.htmlPath).absoluteDir();
    const QStringList roots = mailEmbedRoots(m);
    QStringList missing;
    for (const QString &ref : mailPicturesUnresolved(html)) {
        const QString file = mailPictureFile(ref, htmlDir, roots);
        QFile f(file);
        if (file.isEmpty() || !f.open(QIODevice::ReadOnly) || !mimeTypeOf(f.read(64)).startsWith("image/"))
            missing << ref;
    }
    return missing;
}

QByteArray MimeBuilder::build(const MailMessage &m)
{
    m_lastError.clear();
    m_embedded.clear();

    QString html;
    if (!readHtml(m.htmlPath, &html, &m_lastError))
        return {};
    // A mail has no address of its own: a link typed without its scheme would lead nowhere.
    html = withMailLinks(html);

    const QDir htmlDir = QFileInfo(m.htmlPath).absoluteDir();
    const QStringList roots = mailEmbedRoots(m);

    // The part after the last "@" of the sender's address, used for the Content-IDs and the
    // Message-ID. An address without one, or with a domain outside ASCII, gives "localhost".
    const QByteArray domain = [&] {
        const qsizetype at = m.senderAddress.lastIndexOf(QLatin1Char('@'));
        const QString d = at >= 0 ? m.senderAddress.mid(at + 1).trimmed() : QString();
        return d.isEmpty() || !isPlainAscii(d) ? QByteArrayLiteral("localhost") : d.toLatin1();
    }();

    struct Part
    {
        QString path;
        QByteArray cid;
        QByteArray type;
        QByteArray data;
    };
    QList<Part> parts;
    // Keyed by the canonical path, so "a.png" and "./a.png" share one part and the file travels
    // once.
    QHash<QString, int> partOf;

    // The embedded file for a reference, or -1 to leave it as written.
    const auto embed = [&](const QString &rawRef) -> int {
        const QString canonical = mailPictureFile(rawRef, htmlDir, roots);
        if (canonical.isEmpty())
            return -1;
        if (partOf.contains(canonical))
            return partOf.value(canonical);
        QFile f(canonical);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        Part p;
        p.path = canonical;
        p.data = f.readAll();
        // The type comes from the file's bytes. A file that is no picture keeps its reference as
        // written, and if an <img> uses it, the check after the replacement stops the mail.
        p.type = mimeTypeOf(p.data);
        if (!p.type.startsWith("image/"))
            return -1; // only pictures travel inside the message
        // Gives for example "img1.", 12 hex digits, "@" and the domain. The random part keeps the
        // pictures of different messages apart; the number does so within one.
        p.cid = "img" + QByteArray::number(parts.size() + 1) + '.' + randomHex(6) + '@' + domain;
        parts.append(p);
        partOf.insert(canonical, int(parts.size() - 1));
        return int(parts.size() - 1);
    };

    QString body = html;
    // `asWritten` turns off the embedding and the picture check; the links have been completed by
    // then in either case.
    if (!m.asWritten) {
        // src= and background= attributes, quoted or bare.
        static const QRegularExpression attr(
            QStringLiteral("(\\b(?:src|background)\\s*=\\s*)(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
            QRegularExpression::CaseInsensitiveOption);
        QString out;
        qsizetype last = 0;
        auto it = attr.globalMatch(html);
        while (it.hasNext()) {
            const auto mt = it.next();
            const QString value = !mt.captured(2).isNull() ? mt.captured(2)
                : !mt.captured(3).isNull()                 ? mt.captured(3)
                                                           : mt.captured(4);
            const int index = embed(value);
            if (index < 0)
                continue;
            // `last` moves only when a reference is replaced, so references left alone are copied
            // with the text around them.
            out += html.mid(last, mt.capturedStart() - last);
            out += mt.captured(1) + QStringLiteral("\"cid:") + QString::fromLatin1(parts.at(index).cid)
                + QLatin1Char('"');
            last = mt.capturedEnd();
        }
        out += html.mid(last);
        body = out;
        // A picture the reader would see broken stops the mail.
        if (const QStringList missing = mailPicturesUnresolved(body); !missing.isEmpty()) {
            m_lastError = picturesMissingText(missing);
            return {};
        }
    }

    // Filled only after the picture check has passed, so a refused mail reports no embedded files.
    for (const Part &p : parts)
        m_embedded.append(p.path);

    qsizetype pictureBytes = 0;
    for (const Part &p : parts)
        pictureBytes += p.data.size();
    QByteArray msg;
    // An estimate that spares reallocations: base64 with its line breaks grows data by about 1.37,
    // hence 14/10. A wrong guess costs time, not correctness.
    msg.reserve(body.size() * 4 + pictureBytes * 14 / 10 + 4096);
    mimeAppend(msg, "From: ", mailbox(m.senderName, m.senderAddress), kCrlf);
    QList<QByteArray> to;
    for (const QString &a : m.to)
        to.append(mailbox(QString(), a));
    // A message without To recipients names the sender there instead. No Bcc header is written at
    // any point.
    if (to.isEmpty())
        to.append(mailbox(m.senderName, m.senderAddress));
    mimeAppend(msg, addressHeader("To", to));
    if (!m.cc.isEmpty()) {
        QList<QByteArray> cc;
        for (const QString &a : m.cc)
            cc.append(mailbox(QString(), a));
        mimeAppend(msg, addressHeader("Cc", cc));
    }
    mimeAppend(msg, "Subject: ", encodeHeaderText(m.subject), kCrlf);
    mimeAppend(msg, "Date: ", dateHeader(m.date), kCrlf);
    mimeAppend(msg, "Message-ID: <", randomHex(12), '@', domain, '>', kCrlf);
    mimeAppend(msg, "MIME-Version: 1.0", kCrlf);

    // Encoded once, from the body with its "cid:" references, for whichever layout follows.
    const QByteArray htmlPart = quotedPrintable(body.toUtf8());
    if (m.asWritten) {
        mimeAppend(msg, "Content-Type: text/html; charset=utf-8", kCrlf);
        mimeAppend(msg, "Content-Transfer-Encoding: quoted-printable", kCrlf, kCrlf);
        mimeAppend(msg, htmlPart);
        return msg;
    }

    // Quoted-printable follows "=" with hex digits or a line break, and base64 has no "_", so "=_"
    // cannot occur in the encoded parts and a boundary cannot be mistaken for content. The
    // different prefixes keep the two apart.
    const QByteArray outer = "=_alt_" + randomHex(12);
    const QByteArray inner = "=_rel_" + randomHex(12);
    mimeAppend(msg, "Content-Type: multipart/alternative; boundary=\"", outer, '"', kCrlf, kCrlf);
    mimeAppend(msg, "This is a multi-part message in MIME format.", kCrlf);
    mimeAppend(msg, "--", outer, kCrlf);
    mimeAppend(msg, "Content-Type: text/plain; charset=utf-8", kCrlf);
    mimeAppend(msg, "Content-Transfer-Encoding: quoted-printable", kCrlf, kCrlf);
    // The plain text goes first, because readers show the last alternative they can handle. It is
    // taken from `body`, so its links carry the completed addresses.
    mimeAppend(msg, quotedPrintable(plainTextOf(body).toUtf8()));
    mimeAppend(msg, "--", outer, kCrlf);
    // The HTML and its pictures form one related group inside the second alternative, which is
    // where a reader resolves the "cid:" references.
    mimeAppend(msg, "Content-Type: multipart/related; type=\"text/html\"; boundary=\"", inner, '"', kCrlf, kCrlf);
    mimeAppend(msg, "--", inner, kCrlf);
    mimeAppend(msg, "Content-Type: text/html; charset=utf-8", kCrlf);
    mimeAppend(msg, "Content-Transfer-Encoding: quoted-printable", kCrlf, kCrlf);
    mimeAppend(msg, htmlPart);
    for (const Part &p : parts) {
        QString name = QFileInfo(p.path).fileName();
        // The name goes between quotes in a header, where a quote, a backslash or a control
        // character would break the value.
        for (QChar &c : name)
            if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20)
                c = QLatin1Char('_');
        const QByteArray fileName = isPlainAscii(name) ? name.toLatin1() : encodeHeaderText(name);
        mimeAppend(msg, "--", inner, kCrlf);
        mimeAppend(msg, "Content-Type: ", p.type, kCrlf);
        mimeAppend(msg, "Content-Transfer-Encoding: base64", kCrlf);
        mimeAppend(msg, "Content-ID: <", p.cid, '>', kCrlf);
        mimeAppend(msg, "Content-Disposition: inline; filename=\"", fileName, '"', kCrlf, kCrlf);
        mimeAppend(msg, base64Lines(p.data));
    }
    // The inner group closes before the outer one that contains it; the two trailing dashes mark a
    // boundary as the last of its kind.
    mimeAppend(msg, "--", inner, "--", kCrlf);
    mimeAppend(msg, "--", outer, "--", kCrlf);
    return msg;
}
