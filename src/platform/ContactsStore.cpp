/*
 * Turns vCard bytes into people and keeps a folder of card files as one address book. Reading
 * brings the bytes to UTF-8, cuts them at card borders, reads each part on its own thread and
 * joins the results in input order. Loading lists the folder in import order, reads again what
 * changed in size or time, drops repeated people and then applies the limit on people. Importing
 * reads new cards, checks them against the book's repeat filter, copies the bytes into the folder
 * and notes the new file in the order file. Both share the cache s_read, whose mutex is held for
 * lookups and updates but not while files are read.
 */
#include "platform/ContactsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Repeats.h"
#include "platform/ImportFile.h"
#include "platform/Logging.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QStringDecoder>

#include <QThread>
#include <climits>

#include <atomic>
#include <cctype>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include <algorithm>
#include <numeric>
#include <optional>

// repeatKeys() also builds on this text, so a change of its format changes which cards count as
// repeats.
QString ContactAddress::summary() const
{
    QStringList parts;
    for (const QString &p : {street, city, state, zip, country})
        if (!p.trimmed().isEmpty())
            parts << QString(p).replace(u'\n', u' ').trimmed();
    return parts.join(QStringLiteral(", "));
}

QString ContactPerson::displayName() const
{
    // Trimming the joined text removes the space left over when one of the two names is empty.
    const QString name = (firstName + u' ' + lastName).trimmed();
    if (!name.isEmpty())
        return name;
    if (!organization.isEmpty())
        return organization;
    return emails.isEmpty() ? QStringLiteral("(no name)") : emails.first();
}

namespace {

// The bytes as the reader reads them: UTF-8 without a byte-order mark.
QByteArray normalizedCardBytes(const QByteArray &input)
{
    QByteArray data = input;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        // UTF-16 is told by its two-byte mark, which also gives the byte order. mid(2) drops the
        // mark so that it doesn't become a character of the first line.
        QStringDecoder d(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        data = QString(d.decode(data.mid(2))).toUtf8();
    }
    return data;
}



bool sameNoCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool startsNoCase(QByteArrayView a, QByteArrayView prefix)
{
    // The size check comes first because first() must not be asked for more bytes than the view
    // holds.
    return a.size() >= prefix.size() && sameNoCase(a.first(prefix.size()), prefix);
}

bool containsNoCase(QByteArrayView hay, QByteArrayView needle)
{
    // The bound keeps sliced() in range; a needle longer than the text never enters the loop.
    for (qsizetype i = 0; i + needle.size() <= hay.size(); ++i)
        if (sameNoCase(hay.sliced(i, needle.size()), needle))
            return true;
    return false;
}

bool isQuotedPrintable(QByteArrayView line)
{
    // The search stops at the first colon, so a value that merely mentions the encoding doesn't
    // count. readPart() needs this answer before the line is parsed, to know whether a trailing
    // "=" joins the next line.
    const qsizetype colon = line.indexOf(':');
    return containsNoCase(colon < 0 ? line : line.first(colon), "QUOTED-PRINTABLE");
}

// Gives bytes, not characters: "=C3=A9" becomes the two bytes C3 A9, which decodeBytes() then
// reads as one letter. Decoding to text must therefore come after this step.
QByteArray decodeQuotedPrintable(QByteArrayView in)
{
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // Both digits must lie inside the input and be hexadecimal. Anything else, such as "=G1",
        // is kept as it stands.
        if (c == '=' && i + 2 < in.size() && hex(in.at(i + 1)) && hex(in.at(i + 2))) {
            out.append(char(in.sliced(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
            continue;
        }
        if (c == '=' && i == in.size() - 1)
            continue; // a soft break left at the end
        out.append(c);
    }
    return out;
}

QString decodeBytes(QByteArrayView bytes, const QByteArray &charset)
{
    const QByteArray cs = charset.toLower();
    // A named charset that Qt knows is used as told, and an unknown one is read as Latin-1, which
    // has a character for each byte and so can't fail. UTF-8 names go on to the checked reading
    // below.
    if (!cs.isEmpty() && cs != "utf-8" && cs != "utf8") {
        if (auto decoder = QStringDecoder::encodingForName(cs.constData())) {
            QStringDecoder d(*decoder);
            return d.decode(bytes);
        }
        return QString::fromLatin1(bytes);
    }
    // Most values are plain ASCII, the same in every reading.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // No charset: UTF-8 when the bytes are UTF-8, else Latin-1 (old exports).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: storing it in a QString runs the conversion, so hasError() must be asked
    // after this line. Stateless makes a sequence cut off at the end an error too. A lone byte E9,
    // for example, is no valid UTF-8 and is read again as Latin-1.
    const QString s = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return s;
}

// "\n" "\," "\;" "\\" as their characters.
QString unescape(const QString &s)
{
    if (!s.contains(u'\\'))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\\' && i + 1 < s.size()) {
            // The character after a backslash is consumed whatever it is, so "\\n" gives a
            // backslash and an n, not a line break. A backslash at the very end has nothing to
            // escape and is kept.
            const QChar n = s.at(++i);
            if (n == u'n' || n == u'N')
                out += u'\n';
            else
                out += n;
            continue;
        }
        out += c;
    }
    return out;
}

// Part `index` of a structured value, the parts split at the separators
// that no backslash escapes; unescaped and trimmed.
QString structuredPart(const QString &s, int index)
{
    qsizetype start = 0;
    int at = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // part. In "Doe;Jane;;Dr." index 0 is "Doe", index 2 is empty, and index 3 starts at 10 and is
    // closed at i = 13, giving "Dr.". An index past the last part gives an empty string.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        // Steps over the escaped character as well, so an escaped semicolon doesn't end the part.
        // Splitting has to come before unescaping, which would make both kinds of semicolon look
        // alike.
        if (i < s.size() && s.at(i) == u'\\' && i + 1 < s.size()) {
            ++i;
        } else if (i == s.size() || s.at(i) == u';') {
            if (at++ == index) {
                const QStringView part = QStringView(s).sliced(start, i - start);
                return part.contains(u'\\') ? unescape(part.toString()).trimmed() : part.trimmed().toString();
            }
            start = i + 1;
        }
    }
    return {};
}

// One line taken apart. The name and raw value are views into the line and hold only while its
// bytes do, which are the input or readPart()'s fold buffer. The value is decoded on request, so
// properties that nobody reads cost nothing.
struct Property
{
    QByteArrayView name;
    QByteArray charset;
    bool quotedPrintable = false;
    QByteArrayView rawValue;
    QString value() const
    {
        return quotedPrintable ? decodeBytes(decodeQuotedPrintable(rawValue), charset) : decodeBytes(rawValue, charset);
    }
};

// In "item1.TEL;TYPE=CELL:123" the head is "item1.TEL;TYPE=CELL". The name loses its group and
// becomes "TEL", the parameter "TYPE=CELL" matches neither check and is skipped, and the raw value
// is "123".
std::optional<Property> parseProperty(QByteArrayView line)
{
    // The value starts after the first colon outside quoted parameters.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // A colon at position 0 leaves no name, so such a line is treated like one without a colon.
    if (colon <= 0)
        return std::nullopt;
    Property p;
    QByteArrayView head = line.first(colon);
    qsizetype semi = head.indexOf(';');
    QByteArrayView name = (semi < 0 ? head : head.first(semi)).trimmed();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.sliced(dot + 1); // "item1.EMAIL"
    p.name = name;
    while (semi >= 0) {
        head = head.sliced(semi + 1);
        semi = head.indexOf(';');
        const QByteArrayView param = (semi < 0 ? head : head.first(semi)).trimmed();
        if (sameNoCase(param, "QUOTED-PRINTABLE") || sameNoCase(param, "ENCODING=QUOTED-PRINTABLE"))
            p.quotedPrintable = true;
        else if (startsNoCase(param, "CHARSET="))
            p.charset = param.sliced(8).toByteArray().replace('"', "");
    }
    p.rawValue = line.sliced(colon + 1);
    return p;
}

// A message of a part of the input, by its line in that part.
struct Note
{
    int line = 0;
    QString why;
};

// What one part of the input gave.
struct Part
{
    // Each thread writes to its own Part, so these fields need no lock. They are read after the
    // threads are joined.
    qsizetype from = 0; // where it starts in the input
    qsizetype to = 0;
    QList<ContactPerson> people;
    // Runs parallel to `people`: whoever adds a person must add one end. parseCards() uses the
    // entry of the last person taken to tell where the input may be cut.
    std::vector<qsizetype> ends; // where each person's card ends in the input
    QList<Note> notes;
    int leftOut = 0;
    int lines = 0; // the lines it holds
    bool cancelled = false;
};

// Collects one card at a time: begin() resets, take() gets each logical line between the BEGIN and
// END lines, and end() decides whether a person comes out. A refused card still takes its lines up
// to the end, but gives one note and no person.
class CardReader
{
public:
    CardReader(Part &out, int limit) : m_out(out), m_limit(limit) {}

    void begin(int line)
    {
        m_inCard = true;
        m_bad.reset();
        m_formattedName.clear();
        m_line = line;
        m_person = ContactPerson();
        // resize(0) keeps the allocated space for the next card, where clear() would give it up.
        m_raw.resize(0);
        m_hasName = false;
    }
    bool inCard() const { return m_inCard; }
    void refuse(int line, const QString &why)
    {
        // The first reason stays, so a card with several bad lines gives one note, at the line
        // where it went wrong first.
        if (!m_bad)
            m_bad = Note{line, why};
    }
    void take(QByteArrayView text, int line)
    {
        // Collected before anything is judged, since end() may derive the uid from it. The lines
        // arrive already unfolded and without their line ends, so the same card folded at other
        // places yields the same uid. One byte past the limit is enough to bound the memory.
        m_raw += text.first(std::min<qsizetype>(text.size(), ContactsStore::kMaxLineBytes + 1));
        m_raw += '\n';
        if (m_bad)
            return;
        // readPart() cuts a runaway value at the limit plus one byte, not at the limit, so that
        // this test still sees it as too long.
        if (text.size() > ContactsStore::kMaxLineBytes) {
            refuse(line, QStringLiteral("a value is too large"));
            return;
        }
        const std::optional<Property> p = parseProperty(text);
        if (!p)
            return; // a line without a value: ignored, as readers do
        const QByteArrayView n = p->name;
        // A card without a VERSION line is accepted; one that names another version is refused.
        // The message quotes at most 16 characters of it.
        if (sameNoCase(n, "VERSION")) {
            const QByteArrayView v = p->rawValue.trimmed();
            if (v != "2.1" && v != "3.0" && v != "4.0")
                refuse(line, QStringLiteral("vCard version %1 is not read").arg(QString::fromLatin1(v.first(std::min<qsizetype>(v.size(), 16)))));
        } else if (sameNoCase(n, "UID")) {
            m_person.uid = unescape(p->value()).trimmed();
        } else if (sameNoCase(n, "N")) {
            const QString v = p->value();
            m_person.lastName = structuredPart(v, 0);
            m_person.firstName = structuredPart(v, 1);
            m_person.prefix = structuredPart(v, 3);
            // An empty N leaves this false, so that end() can fall back to the formatted name.
            m_hasName = m_hasName || !(m_person.firstName.isEmpty() && m_person.lastName.isEmpty());
        } else if (sameNoCase(n, "FN")) {
            m_formattedName = unescape(p->value()).trimmed();
        } else if (sameNoCase(n, "ORG")) {
            m_person.organization = structuredPart(p->value(), 0);
        } else if (sameNoCase(n, "TITLE")) {
            m_person.jobTitle = unescape(p->value()).trimmed();
        } else if (sameNoCase(n, "EMAIL")) {
            const QString email = unescape(p->value()).trimmed();
            // A bad address costs this one value, not the card: the note is written but refuse()
            // isn't called.
            if (!ContactsStore::isSingleAddress(email))
                m_out.notes << Note{line, QStringLiteral("e-mail value is not one address, left out")};
            else if (m_person.emails.size() < ContactsStore::kMaxValuesPerKind)
                m_person.emails << email;
        } else if (sameNoCase(n, "TEL")) {
            const QString tel = unescape(p->value()).trimmed();
            if (!tel.isEmpty() && m_person.phones.size() < ContactsStore::kMaxValuesPerKind)
                m_person.phones << tel;
        } else if (sameNoCase(n, "ADR")) {
            if (m_person.addresses.size() >= ContactsStore::kMaxValuesPerKind)
                return;
            const QString v = p->value();
            ContactAddress a;
            // From ";;1 Main St;Springfield;;12345;USA" part 2 is the street, 3 the city, 4 an
            // empty state, 5 the zip and 6 the country. Part 0 isn't read, and part 1, when
            // filled, becomes a second line of the street.
            a.street = structuredPart(v, 2);
            if (const QString extended = structuredPart(v, 1); !extended.isEmpty())
                a.street = (a.street + u'\n' + extended).trimmed();
            a.city = structuredPart(v, 3);
            a.state = structuredPart(v, 4);
            a.zip = structuredPart(v, 5);
            a.country = structuredPart(v, 6);
            m_person.addresses << a;
        }
    }
    // Ends the card; true when it gave a person that was taken.
    bool end()
    {
        // readPart() calls this at each BEGIN, each END and the end of the data, so it must do
        // nothing when no card is open.
        if (!m_inCard)
            return false;
        m_inCard = false;
        if (m_bad) {
            m_out.notes << *m_bad;
            return false;
        }
        if (!m_hasName && !m_formattedName.isEmpty()) {
            // A card with a formatted name only: the last word is the surname.
            const qsizetype space = m_formattedName.lastIndexOf(u' ');
            // "Mary Ann Smith" gives the first name "Mary Ann" and the last name "Smith". A single
            // word becomes the first name.
            m_person.firstName = space < 0 ? m_formattedName : m_formattedName.left(space).trimmed();
            m_person.lastName = space < 0 ? QString() : m_formattedName.mid(space + 1);
        }
        m_formattedName.clear();
        // A uid, title or prefix alone doesn't make a person.
        if (m_person.firstName.isEmpty() && m_person.lastName.isEmpty() && m_person.organization.isEmpty()
            && m_person.emails.isEmpty() && m_person.phones.isEmpty() && m_person.addresses.isEmpty()) {
            m_out.notes << Note{m_line, QStringLiteral("card holds no person, left out")};
            return false;
        }
        // Tested after the refused and empty cards are gone, so leftOut counts people who would
        // have been taken. Returning false keeps readPart() from adding an end for them.
        if (m_out.people.size() >= m_limit) {
            ++m_out.leftOut;
            return false;
        }
        // The uid is derived from the card's own lines, so the same card gets the same one on each
        // reading and repeatKeys() can recognise it. It is the first 20 hex digits of the hash.
        if (m_person.uid.isEmpty())
            m_person.uid = QString::fromLatin1(
                QCryptographicHash::hash(m_raw, QCryptographicHash::Sha1).toHex().left(20));
        // Has to follow the step above, because the identifiers are built on the final uid: "ab12"
        // gives "ab12/adr0", "ab12/adr1" and so on.
        for (int i = 0; i < m_person.addresses.size(); ++i)
            m_person.addresses[i].identifier = m_person.uid + QStringLiteral("/adr") + QString::number(i);
        m_out.people << std::move(m_person);
        return true;
    }

private:
    Part &m_out;
    int m_limit;
    bool m_inCard = false;
    bool m_hasName = false;
    int m_line = 0;
    std::optional<Note> m_bad;
    QString m_formattedName;
    QByteArray m_raw; // the card's lines, for a card without UID
    ContactPerson m_person;
};

// Reads the part's lines: folded lines and quoted-printable soft breaks
// joined, each card to its reader. `advance` is told the bytes read now and
// then and answers false to stop.
void readPart(QByteArrayView data, Part &part, int maxPeople, const std::function<bool(qint64)> &advance)
{
    CardReader reader(part, maxPeople);
    const QByteArrayView bytes = data.sliced(part.from, part.to - part.from);
    // `current` is a view either into the input or into this buffer. The buffer may change only
    // while `current` is extended, or after flush() has used it.
    QByteArray folded; // a logical line of several physical ones
    QByteArrayView current;
    bool haveCurrent = false;
    bool currentQP = false;
    bool currentFolded = false;
    int currentLine = 0;
    qsizetype currentStart = 0;
    qsizetype currentEnd = 0;
    // Hands the finished logical line on. It has to wait until the next physical line is seen,
    // since only that line tells whether this one continues.
    auto flush = [&] {
        if (!haveCurrent)
            return;
        haveCurrent = false;
        const QByteArrayView trimmed = current.trimmed();
        if (sameNoCase(trimmed, "BEGIN:VCARD")) {
            // A card left open ends where the next begins.
            if (reader.end())
                part.ends.push_back(part.from + currentStart);
            reader.begin(currentLine);
        } else if (sameNoCase(trimmed, "END:VCARD")) {
            // This offset lies behind the END line and its line break, so a cut there keeps the
            // card whole.
            if (reader.end())
                part.ends.push_back(part.from + currentEnd);
        } else if (reader.inCard() && !trimmed.isEmpty()) {
            reader.take(current, currentLine);
        }
    };

    int lineNumber = 0;
    qsizetype pos = 0;
    qsizetype told = 0;
    while (pos < bytes.size()) {
        const void *found = std::memchr(bytes.data() + pos, '\n', size_t(bytes.size() - pos));
        // A last line without a line break ends at the end of the data. `pos` then becomes one
        // more than the size, which ends the loop.
        const qsizetype nl = found ? static_cast<const char *>(found) - bytes.data() : bytes.size();
        QByteArrayView line = bytes.sliced(pos, nl - pos);
        const qsizetype lineStart = pos;
        pos = nl + 1;
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        // Here "FN:Jane D" followed by " oe" becomes "FN:Jane Doe": the leading blank marks the
        // fold and is dropped.
        const bool continuation = haveCurrent && !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t');
        // Only a quoted-printable line may end in a soft break; otherwise a base64 value ending in
        // "=" would swallow the line after it. A soft break goes before a fold: its "=" is removed
        // and the next line is added whole, leading blanks included.
        const bool softBreak = haveCurrent && currentQP && current.endsWith('=');
        if (softBreak || continuation) {
            // The first continuation copies the line out of the input. Later ones append to the
            // same buffer, so long values aren't copied again from the start each time.
            if (!currentFolded) {
                folded.resize(0);
                folded += current;
                currentFolded = true;
            }
            if (softBreak) {
                folded.chop(1);
                folded += line;
            } else {
                folded += line.sliced(1);
            }
            // A runaway value (a huge photo) is cut short: the card is refused anyway.
            if (folded.size() > ContactsStore::kMaxLineBytes + 1)
                folded.truncate(ContactsStore::kMaxLineBytes + 1);
            // Appending may have moved the buffer, so the view is taken anew.
            current = folded;
        } else {
            // Must run before the variables below change, since it reads the finished line, its
            // number and its start from them.
            flush();
            current = line;
            currentLine = lineNumber;
            currentStart = lineStart;
            currentFolded = false;
            haveCurrent = true;
            currentQP = isQuotedPrintable(line);
        }
        currentEnd = std::min(pos, bytes.size());
        // Told once in 16384 lines, so that the threads seldom meet at the lock in parseCards().
        // After a stop the part stays half read, with no line count, and is marked as cancelled.
        if (advance && (lineNumber & 0x3fff) == 0) {
            const bool go = advance(pos - told);
            told = pos;
            if (!go) {
                part.cancelled = true;
                return;
            }
        }
    }
    flush();
    if (reader.end()) // no last END:VCARD
        part.ends.push_back(part.to);
    part.lines = lineNumber;
    // Tells the rest, so that a part's steps add up to exactly its size. If the last step counted
    // one byte past the end, as explained by `pos` above, this one is -1 and evens it out.
    if (advance)
        advance(bytes.size() - told);
}

// Where the input may be cut so that each part is read as on its own: at
// a line "BEGIN:VCARD" that follows a line "END:VCARD", which follows a
// line that is no quoted-printable soft break. About one part a thread,
// none under a quarter of a megabyte.
QList<qsizetype> partStarts(const QByteArray &data)
{
    constexpr qsizetype kMinPart = 256 * 1024;
    // 1 MB divided by 256 KB asks for 4 parts, or fewer on a machine with fewer threads. Anything
    // under 512 KB gives 1 and stays in one piece. The inner max keeps the upper bound of clamp()
    // from falling below the lower one.
    const int wanted = int(std::clamp<qsizetype>(data.size() / kMinPart, 1, std::max(1, QThread::idealThreadCount())));
    QList<qsizetype> starts{0};
    const QByteArrayView bytes(data);
    auto lineAt = [&bytes](qsizetype from) {
        const qsizetype nl = bytes.indexOf('\n', from);
        QByteArrayView line = bytes.sliced(from, (nl < 0 ? bytes.size() : nl) - from);
        return line.endsWith('\r') ? line.chopped(1) : line;
    };
    for (int k = 1; k < wanted; ++k) {
        // Aims at the even cut, with 1 MB and 4 parts at 256, 512 and 768 KB, and moves on from
        // there to the next card border. Starting behind the last cut keeps the starts rising when
        // one search ran past the next aim.
        qsizetype at = std::max(starts.last() + 1, data.size() * k / wanted);
        while (true) {
            const qsizetype end = bytes.indexOf("\nEND:VCARD", at);
            // No further border is no failure: the rest stays with the last part.
            if (end < 0)
                return starts;
            // Moves past this match first, so that each rejected place brings the search forward
            // and the loop ends.
            at = end + 1;
            const qsizetype endBreak = bytes.indexOf('\n', end + 1);
            if (endBreak < 0)
                return starts;
            const qsizetype next = endBreak + 1;
            // A line ending in "=" might pull the END line into its value, so no cut is made
            // there. The test for END is exact in case: other spellings are still read as ends by
            // readPart(), they just aren't used for cutting.
            const QByteArrayView before = lineAt(bytes.lastIndexOf('\n', std::max<qsizetype>(end - 1, 0)) + 1);
            if (end == 0 || before.isEmpty() || before.endsWith('=') || lineAt(end + 1).trimmed() != "END:VCARD")
                continue;
            const QByteArrayView beginLine = lineAt(next);
            // A BEGIN line with a leading blank would be read as the continuation of the line
            // before it, so it can't start a part.
            if (beginLine.startsWith(' ') || beginLine.startsWith('\t') || !sameNoCase(beginLine.trimmed(), "BEGIN:VCARD"))
                continue;
            starts << next;
            break;
        }
    }
    return starts;
}

} // namespace

// The name matches none of the patterns in contactFilesByName(), so the order file is never read
// as contacts.
QString ContactsStore::orderFileName()
{
    return QStringLiteral(".import-order");
}

QString ContactsStore::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zib/contacts");
}

ContactsLoad ContactsStore::parse(const QByteArray &input, const QString &fileName, int maxPeople,
                                  const Progress &progress)
{
    return parseCards(input, fileName, maxPeople, progress, true);
}

// `noteLimit` is false for importData(), which words its own message about the cards left out.
ContactsLoad ContactsStore::parseCards(const QByteArray &input, const QString &fileName, int maxPeople,
                                       const Progress &progress, bool noteLimit)
{
    ContactsLoad out;
    if (input.size() > kMaxFileBytes) {
        out.messages << QStringLiteral("%1:1: file is too large to read").arg(fileName);
        return out;
    }
    const QByteArray data = normalizedCardBytes(input);
    const QList<qsizetype> starts = partStarts(data);
    std::vector<Part> parts(size_t(starts.size()));
    for (size_t k = 0; k < parts.size(); ++k) {
        parts[k].from = starts.at(qsizetype(k));
        // Each part ends where the next starts and the last at the end of the data, so no byte is
        // skipped or read twice.
        parts[k].to = k + 1 < parts.size() ? starts.at(qsizetype(k + 1)) : data.size();
    }
    // The parts tell their progress as one; a stop stops them all.
    QMutex progressMutex;
    qint64 done = 0;
    std::atomic<bool> stopped{false};
    // Shared by all the reading threads. The lock lets one thread at a time add to `done` and call
    // `progress`, which can therefore run on a helper thread. The stop flag is atomic so that it
    // can be checked without the lock.
    const std::function<bool(qint64)> advance = [&](qint64 bytes) {
        if (stopped.load())
            return false;
        if (!progress)
            return true;
        QMutexLocker lock(&progressMutex);
        done += bytes;
        if (!progress(done, data.size()))
            stopped.store(true);
        return !stopped.load();
    };
    {
        std::vector<std::thread> helpers;
        // `k` is captured by value because the loop changes it while the threads run; the rest may
        // be captured by reference because the threads are joined before the block ends. The
        // calling thread reads part 0, so a small input starts no thread. Each part gets the full
        // limit, since it can't know how many people the earlier ones give.
        for (size_t k = 1; k < parts.size(); ++k)
            helpers.emplace_back([&, k] { readPart(data, parts[k], maxPeople, advance); });
        readPart(data, parts[0], maxPeople, advance);
        for (std::thread &helper : helpers)
            helper.join();
    }
    qsizetype total = 0;
    for (const Part &part : parts)
        total += part.people.size();
    out.people.reserve(std::min<qsizetype>(total, std::max(maxPeople, 0)));
    int lineBase = 0;
    for (Part &part : parts) {
        out.cancelled = out.cancelled || part.cancelled;
        for (const Note &note : std::as_const(part.notes))
            out.messages << QStringLiteral("%1:%2: %3").arg(fileName).arg(lineBase + note.line).arg(note.why);
        lineBase += part.lines;
        // The people past the number asked for are counted, not kept.
        const qsizetype room = std::max<qsizetype>(0, maxPeople - out.people.size());
        // With a limit of 10 and parts of 7 and 6 people, 7 are taken, then 3, and 3 are left out.
        // takenBytes then is the end of the third card of the second part, as an offset into the
        // UTF-8 bytes, not into the original input.
        const qsizetype taken = std::min(room, part.people.size());
        out.leftOut += part.leftOut + int(part.people.size() - taken);
        if (taken > 0)
            out.takenBytes = part.ends.at(size_t(taken - 1));
        // The first people are moved as a whole list, which spares moving them one by one. That is
        // right only when none of the part is over the limit.
        if (out.people.isEmpty() && taken == part.people.size())
            out.people = std::move(part.people);
        else
            std::move(part.people.begin(), part.people.begin() + taken, std::back_inserter(out.people));
    }
    if (out.cancelled)
        return out;
    // Said only when the limit is the book's own. A caller that asked for fewer finds the number
    // in leftOut.
    if (noteLimit && out.leftOut > 0 && maxPeople >= kMaxCards)
        out.messages << QStringLiteral("%1:0: %2 more cards left out: the address book holds at most %3 people")
                            .arg(fileName)
                            .arg(out.leftOut)
                            .arg(kMaxCards);
    for (const QString &m : out.messages)
        qCInfo(lcPlatform).noquote() << "contacts:" << m;
    return out;
}

// What the process read of the books, kept between loads and imports.
struct ContactsStore::ReadCache
{
    // What the process read of one contacts file.
    struct File
    {
        // Size and time together tell whether the file on disk is still the one that was read.
        qint64 size = -1;
        QDateTime modified;
        ContactsLoad load;
    };
    // The people of a book as the last load listed them, by their repeat keys:
    // an import checks its cards against them without listing the book again.
    struct Book
    {
        // The filter counts only while both the folder and the file list match what is on disk;
        // importData() checks this before it uses it.
        QString folder;
        QStringList files; // each file's path, size and time, in book order
        RepeatFilter seen;
    };
    // Guards the two below: books are loaded on worker threads.
    QMutex mutex;
    // By the file's path.
    QHash<QString, File> files;
    // Holds one book: loading another folder replaces it.
    Book book;
};

ContactsStore::ReadCache ContactsStore::s_read;

ContactsLoad ContactsStore::parseFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QByteArray bytes;
    QString error;
    if (!ImportFile::read(path, kMaxFileBytes, &bytes, &error)) {
        ContactsLoad out;
        out.messages << QStringLiteral("%1:0: %2").arg(name, error);
        return out;
    }
    return parse(bytes, name);
}

// Clears the files' results. The book's repeat filter stays, and its file list still decides
// whether it may be used.
void ContactsStore::forgetReadFiles()
{
    QMutexLocker lock(&s_read.mutex);
    s_read.files.clear();
}

namespace {



QFileInfoList contactFilesByName(const QString &folderPath)
{
    return QDir(folderPath).entryInfoList(
        {QStringLiteral("*.vcf"), QStringLiteral("*.vcard"), QStringLiteral("*.VCF")}, QDir::Files | QDir::Readable,
        QDir::Name);
}

// The file names of the book's order file, as the imports wrote them.
QStringList contactsOrderNames(const QString &folderPath)
{
    QFile f(folderPath + u'/' + ContactsStore::orderFileName());
    QStringList names;
    // A missing, unreadable or oversized order file gives an empty list, and the book then falls
    // back to the order by name.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4 * 1024 * 1024)
        return names;
    // A name with a slash is dropped, since each entry names a file directly in the folder.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (const QString name = QString::fromUtf8(line).trimmed(); !name.isEmpty() && !name.contains(u'/'))
            names << name;
    return names;
}

// The book's files in its own order: as they were imported (the order file
// in the folder travels with a copy of it), then any other file by name.
QFileInfoList contactFilesInBookOrder(const QString &folderPath)
{
    const QFileInfoList byName = contactFilesByName(folderPath);
    QHash<QString, int> place;
    const QStringList order = contactsOrderNames(folderPath);
    for (int i = 0; i < order.size(); ++i)
        place.insert(order.at(i), i);
    QFileInfoList files = byName;
    // Files missing from the order file get the highest place and so come last, in name order,
    // because the sort is stable. With the order "b.vcf, a.vcf" and a folder of a, b and c, the
    // book reads b, a, c.
    std::stable_sort(files.begin(), files.end(), [&place](const QFileInfo &a, const QFileInfo &b) {
        const int pa = place.value(a.fileName(), INT_MAX);
        const int pb = place.value(b.fileName(), INT_MAX);
        return pa < pb;
    });
    return files;
}

// A file added, removed, moved in the order, or changed in size or time makes the list differ,
// which is how an outdated repeat filter is noticed.
QStringList bookSignature(const QFileInfoList &files)
{
    QStringList out;
    for (const QFileInfo &f : files)
        out << f.absoluteFilePath() + u'|' + QString::number(f.size()) + u'|'
                   + QString::number(f.lastModified().toMSecsSinceEpoch());
    return out;
}

// Notes `fileName` as the book's newest import. A book without an order yet
// gets its files in the order they were held until now (oldest first).
bool appendContactsOrder(const QString &folderPath, const QString &fileName)
{
    QStringList names = contactsOrderNames(folderPath);
    if (names.isEmpty()) {
        // The new copy is already in the folder at this point, so it is skipped here and added
        // last below.
        QFileInfoList held = contactFilesByName(folderPath);
        std::stable_sort(held.begin(), held.end(),
                         [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
        for (const QFileInfo &f : held)
            if (f.fileName() != fileName)
                names << f.fileName();
    }
    // A name noted before moves to the end and isn't listed twice.
    names.removeAll(fileName);
    names << fileName;
    return AtomicFile::replace(folderPath + u'/' + ContactsStore::orderFileName(), (names.join(u'\n') + u'\n').toUtf8(),
                               AtomicFile::Flush::ToDisk);
}

} // namespace

ContactsLoad ContactsStore::load(const QString &folderPath, const Progress &progress)
{
    ContactsLoad all;
    const QFileInfoList files = contactFilesInBookOrder(folderPath);
    // Only what changed is read again; the bytes to read make the progress.
    QList<ContactsLoad> loads(files.size());
    QList<int> toRead;
    qint64 total = 0;
    {
        // Held for the lookup alone; reading the files under it would make other loads and imports
        // wait.
        QMutexLocker lock(&s_read.mutex);
        QHash<QString, ReadCache::File> &known = s_read.files;
        for (int i = 0; i < files.size(); ++i) {
            const auto it = known.constFind(files.at(i).absoluteFilePath());
            if (it != known.cend() && it->size == files.at(i).size() && it->modified == files.at(i).lastModified())
                loads[i] = it->load;
            else {
                toRead << i;
                // Files taken from the cache don't count, so the progress runs over what is really
                // read.
                total += files.at(i).size();
            }
        }
    }
    qint64 done = 0;
    for (int i : toRead) {
        const QFileInfo &f = files.at(i);
        const qint64 before = done;
        const Progress inFile = [&](qint64 at, qint64 size) {
            // The reader counts UTF-8 bytes, whose number can differ from the file's. If a UTF-16
            // file of 2000 bytes becomes 1000, then 500 of 1000 is told as 1000 of the file's
            // 2000. The product is formed before the division to keep the precision.
            return !progress || progress(before + (size > 0 ? at * f.size() / size : 0), total);
        };
        QByteArray bytes;
        QString error;
        // A file that can't be read gives a message and the others go on. It isn't put in the
        // cache, so the next load tries it again.
        if (!ImportFile::read(f.absoluteFilePath(), kMaxFileBytes, &bytes, &error)) {
            loads[i].messages << QStringLiteral("%1:0: %2").arg(f.fileName(), error);
        } else {
            // Without a listener an empty Progress is passed on, which lets the reader skip its
            // progress lock.
            loads[i] = parse(bytes, f.fileName(), kMaxCards, progress ? inFile : Progress());
            // A half read file must not enter the cache. The files finished before it are there
            // already, so a new load goes on from them.
            if (loads[i].cancelled) {
                all.cancelled = true;
                return all;
            }
            QMutexLocker lock(&s_read.mutex);
            // Stored before repeats are removed: which people repeat depends on the other files of
            // the book, so the cache holds what the file itself gives.
            s_read.files.insert(f.absoluteFilePath(), {f.size(), f.lastModified(), loads[i]});
        }
        done += f.size();
        if (progress && !progress(done, total)) {
            all.cancelled = true;
            return all;
        }
    }
    // A person met again in a later card (the same file imported twice, in
    // two editions) is listed where first met.
    RepeatFilter seen;
    for (ContactsLoad &l : loads) {
        qsizetype first = 0;
        // takes() is both the question and the entry: it answers false for a person met before.
        // The loop ends on the first repeat, which has then been asked about already, so the
        // second loop starts one further on.
        while (first < l.people.size() && seen.takes(repeatKeys(l.people.at(first))))
            ++first;
        if (first == l.people.size())
            continue; // no repeat: the list stays shared with what was read
        QList<ContactPerson> kept = l.people.mid(0, first);
        for (qsizetype p = first + 1; p < l.people.size(); ++p)
            if (seen.takes(repeatKeys(l.people.at(p))))
                kept << l.people.at(p);
        l.people = std::move(kept);
    }
    all.repeated = seen.repeats();
    {
        QMutexLocker lock(&s_read.mutex);
        // The filter is kept before the limit is applied, so it also knows the people who aren't
        // shown.
        s_read.book = ReadCache::Book{folderPath, bookSignature(files), seen};
    }
    // The files imported first keep their place under the limit.
    QList<qsizetype> taken(files.size(), 0);
    qsizetype room = kMaxCards;
    for (int i = 0; i < files.size(); ++i) {
        // Files earlier in the book's order use up the room first; once it is 0, later files keep
        // nothing and each gets its message.
        taken[i] = std::min(loads.at(i).people.size(), room);
        room -= taken[i];
        if (taken[i] < loads.at(i).people.size())
            all.messages << QStringLiteral("%1:0: %2 of its %3 people are not shown: the address book holds at most %4 "
                                           "people")
                                .arg(files.at(i).fileName())
                                .arg(loads.at(i).people.size() - taken[i])
                                .arg(loads.at(i).people.size())
                                .arg(kMaxCards);
    }
    qsizetype count = 0;
    for (qsizetype t : taken)
        count += t;
    all.people.reserve(count);
    for (int i = 0; i < files.size(); ++i) {
        // A book of one file shares that file's list.
        if (count > 0 && count == loads.at(i).people.size() && taken.at(i) == count)
            all.people = loads.at(i).people;
        else
            all.people += loads.at(i).people.mid(0, taken.at(i));
        all.messages += loads.at(i).messages;
    }
    return all;
}

// The size limit applies while reading, and importData() then works on these bytes alone. `result`
// may be null.
bool ContactsStore::importFile(const QString &path, ContactsLoad *result, const QString &folderPath)
{
    QByteArray bytes;
    QString error;
    if (!ImportFile::read(path, kMaxFileBytes, &bytes, &error)) {
        if (result)
            result->messages = QStringList{QStringLiteral("%1:0: %2").arg(QFileInfo(path).fileName(), error)};
        return false;
    }
    return importData(bytes, QFileInfo(path).fileName(), result, folderPath);
}

bool ContactsStore::importData(const QByteArray &input, const QString &fileName, ContactsLoad *result,
                               const QString &folderPath, int room, const Progress &progress)
{
    room = std::clamp(room, 0, int(kMaxCards));
    // Kept here because takenBytes is an offset into this form of the bytes.
    const QByteArray normalized = normalizedCardBytes(input);
    // The import says itself what the limit left out, once.
    ContactsLoad parsed = parseCards(normalized, fileName, room, progress, false);
    if (parsed.cancelled) {
        if (result)
            *result = parsed;
        return false;
    }
    // Cards the book holds already are left out. The copy holds every card
    // read (a later load lists each person once either way).
    const QList<ContactPerson> read = parsed.people;
    RepeatFilter seen;
    {
        const QStringList signature = bookSignature(contactFilesInBookOrder(folderPath));
        const auto known = [&] {
            QMutexLocker lock(&s_read.mutex);
            const bool same = s_read.book.folder == folderPath && s_read.book.files == signature;
            // A copy is taken, so the import adds its people to its own filter and a failed import
            // leaves the shared one as it was.
            if (same)
                seen = s_read.book.seen;
            return same;
        };
        if (!known()) {
            // load() lists the book and stores a fresh filter, which the second known() then picks
            // up. The lock must be free at this point, since load() takes it itself.
            load(folderPath);
            known();
        }
        // The copied filter brings the repeats counted for the book along. With 4 before and 6
        // after, 2 cards of this import were repeats, including any card met twice within the
        // import itself.
        const int repeatsBefore = seen.repeats();
        QList<ContactPerson> fresh;
        for (const ContactPerson &p : std::as_const(parsed.people))
            if (seen.takes(repeatKeys(p)))
                fresh << p;
        parsed.repeated = seen.repeats() - repeatsBefore;
        if (parsed.repeated > 0)
            parsed.people = std::move(fresh);
    }
    if (parsed.people.isEmpty() && parsed.repeated > 0) {
        if (result)
            *result = parsed;
        return true; // every card is in the book already: nothing to copy
    }
    // Only the people taken are copied: the book never holds more than it shows.
    const QByteArray bytes = parsed.leftOut > 0 ? normalized.left(parsed.takenBytes) : input;
    if (parsed.leftOut > 0)
        parsed.messages.prepend(
            QStringLiteral("%1: %2 of its %3 people were imported, %4 were left out: the address book holds at most %5 "
                           "people and had room for %2.")
                .arg(fileName)
                .arg(parsed.people.size())
                .arg(parsed.people.size() + parsed.leftOut)
                .arg(parsed.leftOut)
                .arg(kMaxCards));
    const bool ok = !parsed.people.isEmpty();
    // When the book was full, the message above has already said why nobody was imported.
    if (!ok && parsed.leftOut == 0)
        parsed.messages << QStringLiteral("%1:0: no person could be read, nothing imported").arg(fileName);
    if (ok) {
        QDir().mkpath(folderPath);
        QString base = QFileInfo(fileName).completeBaseName();
        // Characters outside this set become underscores, so "José:1" turns into "Jos__1".
        base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _.-]")), QStringLiteral("_"));
        // A leading dot would make the copy a hidden file, which the folder listing doesn't
        // return.
        if (base.isEmpty() || base.startsWith(u'.'))
            base.prepend(QStringLiteral("contacts"));
        QString target = folderPath + u'/' + base + QStringLiteral(".vcf");
        // If "friends.vcf" is taken, "friends-2.vcf" is tried, then "friends-3.vcf".
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = folderPath + u'/' + base + u'-' + QString::number(n) + QStringLiteral(".vcf");
        // The bytes that were read, not the file again: it may have changed.
        QFile copy(target);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) || copy.write(bytes) != bytes.size()) {
            copy.remove();
            parsed.messages << QStringLiteral("%1:0: could not be copied into the contacts").arg(fileName);
            if (result)
                *result = parsed;
            return false;
        }
        // Closing writes out what is still buffered. It has to come before the size and time are
        // read below, or the cache entry wouldn't match the file.
        copy.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A failure here doesn't undo the import: the copy is in the folder, and a file without a
        // place in the order is listed after those that have one.
        if (!appendContactsOrder(folderPath, QFileInfo(target).fileName()))
            parsed.messages << QStringLiteral("%1:0: the address book's import order could not be written").arg(fileName);
        parsed.storedPath = QFileInfo(target).absoluteFilePath();
        // The next load takes these people without reading the copy again,
        // and the next import knows them.
        const QFileInfo stored(parsed.storedPath);
        // The entry has to equal what reading the copy would give: each card read, repeats
        // included, without the messages and counts that belong to this import.
        ContactsLoad kept = parsed;
        kept.people = read;
        kept.messages.clear();
        kept.leftOut = 0;
        kept.repeated = 0;
        // Taken after the copy and the order file are written, so the next import finds it
        // matching and needs no load. The folder is listed before the lock is taken.
        const QStringList signature = bookSignature(contactFilesInBookOrder(folderPath));
        QMutexLocker lock(&s_read.mutex);
        s_read.files.insert(parsed.storedPath, {stored.size(), stored.lastModified(), kept});
        s_read.book = ReadCache::Book{folderPath, signature, seen};
    }
    if (result)
        *result = parsed;
    return ok;
}

// Gives up to two keys: the uid when there is one, and the content. Cards with different uids but
// the same names, organization, e-mails, phones and addresses share the second. Title and prefix
// aren't part of it.
QStringList ContactsStore::repeatKeys(const ContactPerson &person)
{
    const auto sortedLower = [](const QStringList &values) {
        QStringList out;
        for (const QString &v : values)
            out << v.trimmed().toLower();
        // Sorted, so that the same values in another order give the same key.
        out.sort();
        return out.join(QChar(0x1e));
    };
    QStringList postal;
    for (const ContactAddress &a : person.addresses)
        postal << a.summary();
    // A control character keeps neighbouring fields apart; without it "ab" and "c" would give the
    // same key as "a" and "bc".
    const QChar unit(0x1f);
    QStringList keys;
    if (!person.uid.isEmpty())
        keys << QStringLiteral("uid:") + person.uid;
    keys << QStringLiteral("card:") + person.firstName.trimmed().toLower() + unit + person.lastName.trimmed().toLower()
                + unit + person.organization.trimmed().toLower() + unit + sortedLower(person.emails) + unit
                + sortedLower(person.phones) + unit + sortedLower(postal);
    return keys;
}

bool ContactsStore::isSingleAddress(const QString &email)
{
    if (email.isEmpty() || email.size() > 254 || email != email.trimmed())
        return false;
    for (const QChar c : email) {
        // Refuses control characters, blanks and DEL. Characters beyond ASCII pass.
        if (c.unicode() < 0x21 || c.unicode() == 0x7f)
            return false;
        // These characters separate or wrap addresses in a list, so a value holding one could
        // stand for more than a single plain address.
        if (QStringLiteral(",;:<>\"()[]\\").contains(c))
            return false;
    }
    const int at = email.indexOf(u'@');
    // The position of the "@" is also the length of the part before it, which must be 1 to 64
    // characters. The comparison with the last "@" refuses a second one.
    if (at <= 0 || at != email.lastIndexOf(u'@') || at > 64)
        return false;
    const QString domain = email.mid(at + 1);
    // A domain such as "x..y" or "-x" is refused, while one without any dot is accepted.
    if (domain.isEmpty() || domain.startsWith(u'.') || domain.endsWith(u'.') || domain.contains(QStringLiteral(".."))
        || domain.startsWith(u'-'))
        return false;
    return true;
}
