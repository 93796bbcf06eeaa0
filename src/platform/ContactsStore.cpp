#include "platform/ContactsStore.h"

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

#include <cctype>

#include <algorithm>
#include <numeric>
#include <optional>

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
    const QString name = (firstName + u' ' + lastName).trimmed();
    if (!name.isEmpty())
        return name;
    if (!organization.isEmpty())
        return organization;
    return emails.isEmpty() ? QStringLiteral("(no name)") : emails.first();
}

namespace {

struct LogicalLine
{
    QByteArray text;
    int line = 0;     // physical line where it starts, from 1
    qsizetype end = 0; // the input's bytes up to its end, line break included
};

// The bytes as the reader reads them: UTF-8 without a byte-order mark.
QByteArray normalizedCardBytes(const QByteArray &input)
{
    QByteArray data = input;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder d(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        data = QString(d.decode(data.mid(2))).toUtf8();
    }
    return data;
}

// What the process read of each contacts file, by its path.
struct ReadFile
{
    qint64 size = -1;
    QDateTime modified;
    ContactsLoad load;
};
QMutex readFilesMutex;
QHash<QString, ReadFile> &readFiles()
{
    static QHash<QString, ReadFile> files;
    return files;
}

bool isQuotedPrintable(const QByteArray &line)
{
    const int colon = line.indexOf(':');
    const QByteArray head = (colon < 0 ? line : line.left(colon)).toUpper();
    return head.contains("QUOTED-PRINTABLE");
}

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '=' && i + 2 < in.size() && hex(in.at(i + 1)) && hex(in.at(i + 2))) {
            out.append(char(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
            continue;
        }
        if (c == '=' && i == in.size() - 1)
            continue; // a soft break left at the end
        out.append(c);
    }
    return out;
}

QString decodeBytes(const QByteArray &bytes, const QByteArray &charset)
{
    const QByteArray cs = charset.toLower();
    if (!cs.isEmpty() && cs != "utf-8" && cs != "utf8") {
        if (auto decoder = QStringDecoder::encodingForName(cs.constData())) {
            QStringDecoder d(*decoder);
            return d.decode(bytes);
        }
        return QString::fromLatin1(bytes);
    }
    // No charset: UTF-8 when the bytes are UTF-8, else Latin-1 (old exports).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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

// Splits at the separators that no backslash escapes, then unescapes.
QStringList splitStructured(const QString &s)
{
    QStringList parts;
    QString current;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\\' && i + 1 < s.size()) {
            current += c;
            current += s.at(++i);
        } else if (c == u';') {
            parts << unescape(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts << unescape(current);
    return parts;
}

struct Property
{
    QByteArray name;
    QByteArray charset;
    bool quotedPrintable = false;
    QByteArray rawValue;
    QString value() const
    {
        return decodeBytes(quotedPrintable ? decodeQuotedPrintable(rawValue) : rawValue, charset);
    }
};

std::optional<Property> parseProperty(const QByteArray &line)
{
    // The value starts after the first colon outside quoted parameters.
    bool quoted = false;
    int colon = -1;
    for (int i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    Property p;
    const QList<QByteArray> head = line.left(colon).split(';');
    QByteArray name = head.first().trimmed().toUpper();
    if (const int dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1); // "item1.EMAIL"
    p.name = name;
    for (int i = 1; i < head.size(); ++i) {
        const QByteArray param = head.at(i).trimmed().toUpper();
        if (param == "QUOTED-PRINTABLE" || param == "ENCODING=QUOTED-PRINTABLE")
            p.quotedPrintable = true;
        else if (param.startsWith("CHARSET="))
            p.charset = head.at(i).trimmed().mid(8).replace('"', "");
    }
    p.rawValue = line.mid(colon + 1);
    return p;
}

class CardReader
{
public:
    CardReader(const QString &fileName, ContactsLoad &out, int limit)
        : m_fileName(fileName), m_out(out), m_limit(limit)
    {
    }

    void begin(int line)
    {
        m_inCard = true;
        m_bad.clear();
        m_line = line;
        m_person = ContactPerson();
        m_raw.clear();
        m_hasName = false;
    }
    bool inCard() const { return m_inCard; }
    void refuse(int line, const QString &why)
    {
        if (m_bad.isEmpty())
            m_bad = message(line, why);
    }
    void take(const LogicalLine &l)
    {
        m_raw += l.text;
        m_raw += '\n';
        if (!m_bad.isEmpty())
            return;
        if (l.text.size() > ContactsStore::kMaxLineBytes) {
            refuse(l.line, QStringLiteral("a value is too large"));
            return;
        }
        const std::optional<Property> p = parseProperty(l.text);
        if (!p)
            return; // a line without a value: ignored, as readers do
        const QByteArray &n = p->name;
        if (n == "VERSION") {
            const QByteArray v = p->rawValue.trimmed();
            if (v != "2.1" && v != "3.0" && v != "4.0")
                refuse(l.line, QStringLiteral("vCard version %1 is not read").arg(QString::fromLatin1(v.left(16))));
        } else if (n == "UID") {
            m_person.uid = unescape(p->value()).trimmed();
        } else if (n == "N") {
            const QStringList parts = splitStructured(p->value());
            m_person.lastName = parts.value(0).trimmed();
            m_person.firstName = parts.value(1).trimmed();
            m_person.prefix = parts.value(3).trimmed();
            m_hasName = m_hasName || !(m_person.firstName + m_person.lastName).isEmpty();
        } else if (n == "FN") {
            m_formattedName = unescape(p->value()).trimmed();
        } else if (n == "ORG") {
            m_person.organization = splitStructured(p->value()).value(0).trimmed();
        } else if (n == "TITLE") {
            m_person.jobTitle = unescape(p->value()).trimmed();
        } else if (n == "EMAIL") {
            const QString email = unescape(p->value()).trimmed();
            if (!ContactsStore::isSingleAddress(email))
                m_out.messages << message(l.line, QStringLiteral("e-mail value is not one address, left out"));
            else if (m_person.emails.size() < ContactsStore::kMaxValuesPerKind)
                m_person.emails << email;
        } else if (n == "TEL") {
            const QString tel = unescape(p->value()).trimmed();
            if (!tel.isEmpty() && m_person.phones.size() < ContactsStore::kMaxValuesPerKind)
                m_person.phones << tel;
        } else if (n == "ADR") {
            if (m_addresses.size() >= ContactsStore::kMaxValuesPerKind)
                return;
            const QStringList parts = splitStructured(p->value());
            ContactAddress a;
            a.street = parts.value(2).trimmed();
            if (!parts.value(1).trimmed().isEmpty())
                a.street = (a.street + u'\n' + parts.value(1).trimmed()).trimmed();
            a.city = parts.value(3).trimmed();
            a.state = parts.value(4).trimmed();
            a.zip = parts.value(5).trimmed();
            a.country = parts.value(6).trimmed();
            m_addresses << a;
        }
    }
    void end()
    {
        if (!m_inCard)
            return;
        m_inCard = false;
        if (!m_bad.isEmpty()) {
            m_out.messages << m_bad;
            m_addresses.clear();
            return;
        }
        if (!m_hasName && !m_formattedName.isEmpty()) {
            // A card with a formatted name only: the last word is the surname.
            const int space = m_formattedName.lastIndexOf(u' ');
            m_person.firstName = space < 0 ? m_formattedName : m_formattedName.left(space).trimmed();
            m_person.lastName = space < 0 ? QString() : m_formattedName.mid(space + 1);
        }
        m_formattedName.clear();
        if (m_person.firstName.isEmpty() && m_person.lastName.isEmpty() && m_person.organization.isEmpty()
            && m_person.emails.isEmpty() && m_person.phones.isEmpty() && m_addresses.isEmpty()) {
            m_out.messages << message(m_line, QStringLiteral("card holds no person, left out"));
            return;
        }
        if (m_out.people.size() >= m_limit) {
            ++m_out.leftOut;
            m_addresses.clear();
            return;
        }
        if (m_person.uid.isEmpty())
            m_person.uid = QString::fromLatin1(
                QCryptographicHash::hash(m_raw, QCryptographicHash::Sha1).toHex().left(20));
        for (int i = 0; i < m_addresses.size(); ++i) {
            m_addresses[i].identifier = m_person.uid + QStringLiteral("/adr") + QString::number(i);
            m_person.addresses << m_addresses.at(i);
        }
        m_addresses.clear();
        m_out.people << m_person;
    }
    QString message(int line, const QString &why) const
    {
        return QStringLiteral("%1:%2: %3").arg(m_fileName).arg(line).arg(why);
    }

private:
    QString m_fileName;
    ContactsLoad &m_out;
    int m_limit;
    bool m_inCard = false;
    bool m_hasName = false;
    int m_line = 0;
    QString m_bad;
    QString m_formattedName;
    QByteArray m_raw;
    ContactPerson m_person;
    QList<ContactAddress> m_addresses;
};

} // namespace

QString ContactsStore::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zib/contacts");
}

ContactsLoad ContactsStore::parse(const QByteArray &input, const QString &fileName, int maxPeople,
                                  const Progress &progress)
{
    ContactsLoad out;
    if (input.size() > kMaxFileBytes) {
        out.messages << QStringLiteral("%1:1: file is too large to read").arg(fileName);
        return out;
    }
    const QByteArray data = normalizedCardBytes(input);

    CardReader reader(fileName, out, maxPeople);
    LogicalLine current;
    bool haveCurrent = false;
    bool currentQP = false;
    auto flush = [&] {
        if (!haveCurrent)
            return;
        haveCurrent = false;
        const QByteArray trimmed = current.text.trimmed();
        const QByteArray upper = trimmed.toUpper();
        if (upper == "BEGIN:VCARD") {
            // A card left open ends where the next begins.
            reader.end();
            reader.begin(current.line);
        } else if (upper == "END:VCARD") {
            const qsizetype before = out.people.size();
            reader.end();
            if (out.people.size() > before)
                out.takenBytes = current.end;
        } else if (reader.inCard() && !trimmed.isEmpty()) {
            reader.take(current);
        }
    };

    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0)
            nl = data.size();
        QByteArray line = data.mid(pos, nl - pos);
        pos = nl + 1;
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        const bool continuation = haveCurrent && !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t');
        const bool softBreak = haveCurrent && currentQP && current.text.endsWith('=');
        if (softBreak) {
            current.text.chop(1);
            current.text += line;
        } else if (continuation) {
            current.text += line.mid(1);
        } else {
            flush();
            current.text = line;
            current.line = lineNumber;
            haveCurrent = true;
            currentQP = isQuotedPrintable(line);
        }
        current.end = std::min(pos, data.size());
        if (progress && (lineNumber & 0x3fff) == 0 && !progress(pos, data.size())) {
            out.cancelled = true;
            return out;
        }
        // A runaway value (a huge photo) is cut short: the card is refused anyway.
        if (current.text.size() > kMaxLineBytes + 1)
            current.text.truncate(kMaxLineBytes + 1);
    }
    flush();
    {
        const qsizetype before = out.people.size();
        reader.end(); // no last END:VCARD
        if (out.people.size() > before)
            out.takenBytes = data.size();
    }
    if (out.leftOut > 0 && maxPeople >= kMaxCards)
        out.messages << QStringLiteral("%1:0: %2 more cards left out: the address book holds at most %3 people")
                            .arg(fileName)
                            .arg(out.leftOut)
                            .arg(kMaxCards);
    for (const QString &m : out.messages)
        qCInfo(lcPlatform).noquote() << "contacts:" << m;
    return out;
}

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

void ContactsStore::forgetReadFiles()
{
    QMutexLocker lock(&readFilesMutex);
    readFiles().clear();
}

ContactsLoad ContactsStore::load(const QString &folderPath, const Progress &progress)
{
    ContactsLoad all;
    const QFileInfoList files = QDir(folderPath).entryInfoList(
        {QStringLiteral("*.vcf"), QStringLiteral("*.vcard"), QStringLiteral("*.VCF")}, QDir::Files | QDir::Readable,
        QDir::Name);
    // Only what changed is read again; the bytes to read make the progress.
    QList<ContactsLoad> loads(files.size());
    QList<int> toRead;
    qint64 total = 0;
    {
        QMutexLocker lock(&readFilesMutex);
        QHash<QString, ReadFile> &known = readFiles();
        for (int i = 0; i < files.size(); ++i) {
            const auto it = known.constFind(files.at(i).absoluteFilePath());
            if (it != known.cend() && it->size == files.at(i).size() && it->modified == files.at(i).lastModified())
                loads[i] = it->load;
            else {
                toRead << i;
                total += files.at(i).size();
            }
        }
    }
    qint64 done = 0;
    for (int i : toRead) {
        const QFileInfo &f = files.at(i);
        const qint64 before = done;
        const Progress inFile = [&](qint64 at, qint64 size) {
            return !progress || progress(before + (size > 0 ? at * f.size() / size : 0), total);
        };
        QByteArray bytes;
        QString error;
        if (!ImportFile::read(f.absoluteFilePath(), kMaxFileBytes, &bytes, &error)) {
            loads[i].messages << QStringLiteral("%1:0: %2").arg(f.fileName(), error);
        } else {
            loads[i] = parse(bytes, f.fileName(), kMaxCards, progress ? inFile : Progress());
            if (loads[i].cancelled) {
                all.cancelled = true;
                return all;
            }
            QMutexLocker lock(&readFilesMutex);
            readFiles().insert(f.absoluteFilePath(), {f.size(), f.lastModified(), loads[i]});
        }
        done += f.size();
        if (progress && !progress(done, total)) {
            all.cancelled = true;
            return all;
        }
    }
    // The files held longest keep their place under the limit.
    QList<int> byAge(files.size());
    std::iota(byAge.begin(), byAge.end(), 0);
    std::stable_sort(byAge.begin(), byAge.end(), [&files](int a, int b) {
        return files.at(a).lastModified() < files.at(b).lastModified();
    });
    QList<qsizetype> taken(files.size(), 0);
    qsizetype room = kMaxCards;
    for (int i : byAge) {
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
        all.people += loads.at(i).people.mid(0, taken.at(i));
        all.messages += loads.at(i).messages;
    }
    return all;
}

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
    const QByteArray normalized = normalizedCardBytes(input);
    ContactsLoad parsed = parse(normalized, fileName, room, progress);
    if (parsed.cancelled) {
        if (result)
            *result = parsed;
        return false;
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
    if (!ok && parsed.leftOut == 0)
        parsed.messages << QStringLiteral("%1:0: no person could be read, nothing imported").arg(fileName);
    if (ok) {
        QDir().mkpath(folderPath);
        QString base = QFileInfo(fileName).completeBaseName();
        base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _.-]")), QStringLiteral("_"));
        if (base.isEmpty() || base.startsWith(u'.'))
            base.prepend(QStringLiteral("contacts"));
        QString target = folderPath + u'/' + base + QStringLiteral(".vcf");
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
        copy.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        parsed.storedPath = QFileInfo(target).absoluteFilePath();
        // The next load takes these people without reading the copy again.
        const QFileInfo stored(parsed.storedPath);
        ContactsLoad kept = parsed;
        kept.messages.clear();
        kept.leftOut = 0;
        QMutexLocker lock(&readFilesMutex);
        readFiles().insert(parsed.storedPath, {stored.size(), stored.lastModified(), kept});
    }
    if (result)
        *result = parsed;
    return ok;
}

bool ContactsStore::isSingleAddress(const QString &email)
{
    if (email.isEmpty() || email.size() > 254 || email != email.trimmed())
        return false;
    for (const QChar c : email) {
        if (c.unicode() < 0x21 || c.unicode() == 0x7f)
            return false;
        if (QStringLiteral(",;:<>\"()[]\\").contains(c))
            return false;
    }
    const int at = email.indexOf(u'@');
    if (at <= 0 || at != email.lastIndexOf(u'@') || at > 64)
        return false;
    const QString domain = email.mid(at + 1);
    if (domain.isEmpty() || domain.startsWith(u'.') || domain.endsWith(u'.') || domain.contains(QStringLiteral(".."))
        || domain.startsWith(u'-'))
        return false;
    return true;
}
