/*
 * Remembers in one JSON file which addresses have had which mail, so that a repeated send can tell
 * who is still missing. Entries are keyed by SHA-256 digests, and each lookup or change reads and
 * checks the whole file afresh. A damaged file is reported and left as it is by store() and
 * forget(); setAside() moves it away and starts a new one with a note of it. during() and merged()
 * work out the record to store from the earlier one, and plan() compares a record with an
 * envelope.
 */
#include "mail/SentMailRecords.h"

#include "mail/MailSendJob.h"
#include "platform/AtomicFile.h"
#include "platform/Repeats.h"
#include "platform/StringTables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>

namespace {

constexpr qint64 kMaxFileBytes = 64ll * 1024 * 1024;
// The live file's note of the files set aside; record keys are hex digests.
const QString kUnreadableKey = QStringLiteral("_unreadable");

// Readable with an empty `all` means there is no record yet. When `readable` is false, `damage`
// holds the reason and `all` stays empty, so part of a damaged file is not mistaken for the whole.
struct RecordFile
{
    bool readable = true;
    QString damage;
    QJsonObject all;
};

bool isStringList(const QJsonValue &v)
{
    // An absent field is no array and fails here, while an empty array passes.
    if (!v.isArray())
        return false;
    for (const QJsonValue &s : v.toArray())
        if (!s.isString())
            return false;
    return true;
}

// What is wrong with one mail's entry; empty when nothing is.
QString entryDamage(const QString &key, const QJsonValue &v)
{
    if (!v.isObject())
        return localized("The entry %1 is not a record.").arg(key.left(12));
    const QJsonObject o = v.toObject();
    // objectOf() writes these two lists even when they are empty, so a missing one is damage. The
    // fields checked further down are left out when they have no value, and may be absent.
    for (const char *field : {"delivered", "unconfirmed"})
        if (!isStringList(o.value(QLatin1String(field))))
            return localized("The entry %1 has no list of addresses under \"%2\".").arg(key.left(12), QLatin1String(field));
    if (o.contains(QStringLiteral("pages")) && !isStringList(o.value(QStringLiteral("pages"))))
        return localized("The entry %1 has no list of pages under \"pages\".").arg(key.left(12));
    // Dates are checked for being text, not for their form: one that cannot be parsed becomes an
    // invalid QDateTime in recordOf().
    for (const char *field : {"subject", "lineage", "updated", "completed"})
        if (o.contains(QLatin1String(field)) && !o.value(QLatin1String(field)).isString())
            return localized("The entry %1 has no text under \"%2\".").arg(key.left(12), QLatin1String(field));
    return {};
}

RecordFile readAll(const QString &path)
{
    RecordFile r;
    QFile f(path);
    if (!f.exists())
        return r;
    // From here on the file counts as damaged until every check has passed, so each early return
    // reports damage. A missing file has already returned above as an empty, readable record.
    r.readable = false;
    // Checked before reading, so that an oversized file is not loaded into memory.
    if (f.size() > kMaxFileBytes) {
        r.damage = localized("The file is larger than 64 MB.");
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.damage = f.errorString();
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.trimmed().isEmpty()) {
        r.damage = localized("The file is empty.");
        return r;
    }
    // The record is written with every control character escaped: a raw
    // one (a NUL a crash or a disk left) is damage, wherever it lies.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            // The byte is padded to two hex digits and offsets count from 0: a NUL as the eleventh
            // byte reads "0x00 at byte 10".
            r.damage = localized("It holds the control byte 0x%1 at byte %2.")
                           .arg(c, 2, 16, QLatin1Char('0'))
                           .arg(i);
            return r;
        }
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError) {
        r.damage = localized("It cannot be read from byte %1 on (%2).").arg(pe.offset).arg(pe.errorString());
        return r;
    }
    if (!doc.isObject()) {
        r.damage = localized("It holds a list, not the record.");
        return r;
    }
    const QJsonObject all = doc.object();
    // One bad entry rejects the whole file. If it were skipped instead, the next store() would
    // write the file back without it.
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        QString damage;
        if (it.key() == kUnreadableKey) {
            if (!it.value().isArray())
                damage = localized("The note of files set aside is not a list.");
        } else {
            damage = entryDamage(it.key(), it.value());
        }
        if (!damage.isEmpty()) {
            r.damage = damage;
            return r;
        }
    }
    r.readable = true;
    r.all = all;
    return r;
}

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    // A value that is no array gives an empty list, which is how an entry without "pages" reads.
    for (const QJsonValue &s : v.toArray())
        out << s.toString();
    return out;
}

SentMailRecord recordOf(const QJsonObject &o)
{
    SentMailRecord r;
    r.delivered = strings(o.value(QStringLiteral("delivered")));
    r.unconfirmed = strings(o.value(QStringLiteral("unconfirmed")));
    r.subject = o.value(QStringLiteral("subject")).toString();
    r.pages = strings(o.value(QStringLiteral("pages")));
    r.lineage = o.value(QStringLiteral("lineage")).toString();
    r.updated = QDateTime::fromString(o.value(QStringLiteral("updated")).toString(), Qt::ISODate);
    r.completed = QDateTime::fromString(o.value(QStringLiteral("completed")).toString(), Qt::ISODate);
    return r;
}

QJsonObject objectOf(const SentMailRecord &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("delivered"), QJsonArray::fromStringList(r.delivered));
    o.insert(QStringLiteral("unconfirmed"), QJsonArray::fromStringList(r.unconfirmed));
    if (!r.subject.isEmpty())
        o.insert(QStringLiteral("subject"), r.subject);
    if (!r.pages.isEmpty())
        o.insert(QStringLiteral("pages"), QJsonArray::fromStringList(r.pages));
    if (!r.lineage.isEmpty())
        o.insert(QStringLiteral("lineage"), r.lineage);
    // The time of writing, not `r.updated`: storing a record renews its date, which find() uses to
    // date the earlier versions.
    o.insert(QStringLiteral("updated"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (r.completed.isValid())
        o.insert(QStringLiteral("completed"), r.completed.toUTC().toString(Qt::ISODate));
    return o;
}

bool writeAll(const QString &path, const QJsonObject &all, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made.").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Made private before it holds anything: the atomic replace keeps the
    // mode. It starts as an empty record, never as an empty file, which
    // would read as a damaged one.
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        // NewOnly makes the open fail if the file has come into being since the check, so existing
        // content is not truncated.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write("{}");
            f.close();
        }
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return AtomicFile::replace(path, QJsonDocument(all).toJson(QJsonDocument::Compact), AtomicFile::Flush::ToDisk,
                               error);
}

QString lineageOf(const QString &key, const SentMailRecord &r)
{
    // A record without a lineage is the first of its line and lends its own key. If B is stored
    // with lineage A, then A and B both give A.
    return r.lineage.isEmpty() ? key : r.lineage;
}

} // namespace

QString SentMailRecords::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zib/sent-mail.json");
}

SentMailRecords::SentMailRecords(const QString &path) : m_path(path) {}

QString SentMailRecords::mailKey(const QString &page, const QString &subject, const QByteArray &bodyDigest)
{
    // The line breaks keep the parts apart: page "ab" with subject "c" and page "a" with subject
    // "bc" would otherwise feed the same bytes. The result is 64 hex digits, so it cannot equal
    // the key of the note on unreadable files.
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(page.toUtf8());
    h.addData(QByteArrayView("\n", 1));
    h.addData(subject.toUtf8());
    h.addData(QByteArrayView("\n", 1));
    h.addData(bodyDigest);
    return QString::fromLatin1(h.result().toHex());
}

// Leaves the page out, so the same subject and body digest give the same key whichever page they
// come from. The length 8 takes in the line break after the seven letters.
QString SentMailRecords::versionKey(const QString &subject, const QByteArray &bodyDigest)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("version\n", 8));
    h.addData(subject.toUtf8());
    h.addData(QByteArrayView("\n", 1));
    h.addData(bodyDigest);
    return QString::fromLatin1(h.result().toHex());
}

// Replaces the given folders and page names in the body with a single mark byte, so that a page
// moved or renamed can still give the same bytes. Folders go first, because the mark they leave is
// one of the signs by which a name behind it is recognised.
QByteArray SentMailRecords::placelessBody(const QByteArray &body, const QStringList &folders, const QStringList &names)
{
    constexpr char kPlace = '\x01';
    const auto longestFirst = [](QStringList list) {
        // Empty strings must go: the search below moves on by the length of the name, and would
        // stay at the same place forever with an empty one.
        list.removeAll(QString());
        list.removeDuplicates();
        // Longest first, because a shorter entry may be the start of a longer one: replacing "/a"
        // before "/a/b" would leave "/b" behind the mark.
        std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return list;
    };
    QByteArray out = body;
    // A folder with its separator: what follows it is then the page's own.
    for (const QString &folder : longestFirst(folders))
        if (folder.size() > 1) {
            out.replace((folder + u'/').toUtf8(), QByteArray(1, kPlace));
            out.replace(folder.toUtf8(), QByteArray(1, kPlace));
        }
    const auto wordChar = [](char c) {
        // Bytes from 0x80 up belong to UTF-8 letters and count as part of a word. The cast is
        // needed because isalnum() is undefined for negative char values.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
    };
    for (const QString &name : longestFirst(names)) {
        const QByteArray n = name.toUtf8();
        QByteArray result;
        result.reserve(out.size());
        qsizetype from = 0;
        // `from` is the start of the text not yet copied. The search runs over `out`, which stays
        // unchanged until the loop ends, while the replaced text grows in `result`.
        for (qsizetype i = out.indexOf(n); i >= 0; i = out.indexOf(n, i + n.size())) {
            result += out.mid(from, i - from);
            from = i + n.size();
            // Taken from `result` and not from `out`, so that a mark just put in is seen. In
            // "news/news.html" in quotes, the first news follows a quote and becomes the mark; the
            // second then follows the mark and a slash, and is replaced too. A name at the very
            // start of the body counts as quoted.
            const char before = result.isEmpty() ? '"' : result.back();
            const char beforeThat = result.size() > 1 ? result.at(result.size() - 2) : '\0';
            const char after = from < out.size() ? out.at(from) : '\0';
            const char afterThat = from + 1 < out.size() ? out.at(from + 1) : '\0';
            // Where an address of the page starts: in quotes, after "(" or
            // "=", or after the page's own folder.
            const bool addressStart = QByteArrayView("\"'(=").contains(before) || before == kPlace
                                      || (before == '/' && beforeThat == kPlace);
            bool namesPage = false;
            // The name is the tail of a longer word here, as in "goodnews", and stays.
            if (wordChar(before))
                namesPage = false;
            else if (after == '_') {
                // A class or id of the page's objects: "news_text3", "news_carousel1".
                qsizetype k = from + 1;
                while (k < out.size() && std::isalpha(static_cast<unsigned char>(out.at(k))))
                    ++k;
                // Needs at least one letter and then a digit: "news_text3" qualifies, "news_3" and
                // "news_text" do not.
                namesPage = k > from + 1 && k < out.size() && std::isdigit(static_cast<unsigned char>(out.at(k)));
            }
            else if (after == '/')
                namesPage = addressStart;
            else if ((after == '.' || after == '@') && std::isalnum(static_cast<unsigned char>(afterThat)))
                namesPage = addressStart;
            result += namesPage ? QByteArray(1, kPlace) : n;
        }
        // The rest after the last hit, or the whole text when the name does not occur.
        result += out.mid(from);
        out = result;
    }
    return out;
}

std::optional<SentMailRecord> SentMailRecords::record(const QString &key) const
{
    const RecordFile file = readAll(m_path);
    const QJsonValue v = file.all.value(key);
    // Nothing is returned for a damaged file as well as for an unknown key; find() tells the two
    // apart.
    if (!file.readable || key == kUnreadableKey || !v.isObject())
        return std::nullopt;
    return recordOf(v.toObject());
}

SentMailFindings SentMailRecords::find(const QString &key, const QString &legacyKey, const QString &subject,
                                       const QString &page) const
{
    SentMailFindings f;
    const RecordFile file = readAll(m_path);
    if (!file.readable) {
        f.damaged = true;
        f.damage = file.damage;
        return f;
    }
    for (const QJsonValue &n : file.all.value(kUnreadableKey).toArray()) {
        const QJsonObject o = n.toObject();
        f.unreadable.append({o.value(QStringLiteral("file")).toString(), o.value(QStringLiteral("reason")).toString(),
                             QDateTime::fromString(o.value(QStringLiteral("found")).toString(), Qt::ISODate)});
    }
    // The current key goes before the legacy one. If both have an entry, the legacy entry lands
    // among the others below and its addresses count as earlier ones.
    for (const QString &k : {key, legacyKey})
        if (!k.isEmpty() && !f.exact && file.all.value(k).isObject()) {
            f.exact = recordOf(file.all.value(k).toObject());
            f.exactKey = k;
        }
    QList<std::pair<QString, SentMailRecord>> others;
    for (auto it = file.all.constBegin(); it != file.all.constEnd(); ++it)
        if (it.key() != kUnreadableKey && it.key() != f.exactKey)
            others.append({it.key(), recordOf(it.value().toObject())});
    const auto fromPage = [&](const SentMailRecord &r) {
        return !subject.isEmpty() && r.subject == subject && !page.isEmpty() && r.pages.contains(page);
    };
    if (f.exact)
        f.lineage = lineageOf(f.exactKey, *f.exact);
    // Without this version, a version sent from the same page with the same
    // subject names the mail.
    for (const auto &[k, r] : others)
        if (f.lineage.isEmpty() && fromPage(r))
            f.lineage = lineageOf(k, r);
    QStringList earlier;
    for (const auto &[k, r] : others) {
        // An entry counts as an earlier version if it has the same page and subject or the same
        // lineage. If the lineage is still empty, the loop above found no entry from this page,
        // and all are skipped.
        if (!fromPage(r) && (f.lineage.isEmpty() || lineageOf(k, r) != f.lineage))
            continue;
        // Unconfirmed addresses are included because they may have received that version.
        earlier += r.delivered + r.unconfirmed;
        if (r.updated.isValid() && (!f.earlierWhen.isValid() || r.updated > f.earlierWhen))
            f.earlierWhen = r.updated;
    }
    f.earlier = RepeatFilter::eachAddressOnce(earlier);
    return f;
}

bool SentMailRecords::store(const QString &key, const SentMailRecord &record, QString *error)
{
    RecordFile file = readAll(m_path);
    // Writing now would replace the damaged file with this one entry and lose whatever could still
    // be recovered from it.
    if (!file.readable) {
        if (error)
            *error = file.damage;
        return false;
    }
    // The entry under this key is replaced as a whole, so the caller has to bring the earlier
    // addresses along, as during() and merged() do.
    file.all.insert(key, objectOf(record));
    return writeAll(m_path, file.all, error);
}

bool SentMailRecords::forget(const QString &key, QString *error)
{
    RecordFile file = readAll(m_path);
    if (!file.readable) {
        if (error)
            *error = file.damage;
        return false;
    }
    // An unknown key is a success, and the file is not written.
    if (!file.all.contains(key))
        return true;
    file.all.remove(key);
    return writeAll(m_path, file.all, error);
}

bool SentMailRecords::setAside(const QString &reason, QString *aside, QString *error)
{
    const QFileInfo live(m_path);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target;
    // The first try has no number; if that name is taken, "-1" to "-999" follow. When all are
    // taken, `target` names an existing file and the check below refuses.
    for (int n = 0; n < 1000; ++n) {
        target = live.absolutePath() + QStringLiteral("/sent-mail.unreadable-") + stamp
                 + (n ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".json");
        if (!QFileInfo::exists(target))
            break;
    }
    // rename() never replaces a file that exists.
    if (QFileInfo::exists(target) || !QFile::rename(m_path, target)) {
        if (error)
            *error = localized("The file %1 could not be moved aside.").arg(m_path);
        return false;
    }
    // Set before the new file is written, so the caller learns where the old one went even if that
    // write fails.
    if (aside)
        *aside = target;
    QJsonObject note;
    note.insert(QStringLiteral("file"), target);
    note.insert(QStringLiteral("reason"), reason);
    note.insert(QStringLiteral("found"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    QJsonObject all;
    all.insert(kUnreadableKey, QJsonArray{note});
    return writeAll(m_path, all, error);
}

SentMailRecord SentMailRecords::merged(const SentMailRecord &before, const MailSendOutcome &outcome)
{
    // Example: a delivered, b and c unconfirmed before; this send delivers b and leaves d
    // unconfirmed. The result is a and b delivered, c and d unconfirmed. An address delivered in
    // either send drops out of the unconfirmed ones. Subject, pages, lineage and dates are carried
    // over unchanged.
    SentMailRecord r = before;
    r.delivered = RepeatFilter::eachAddressOnce(before.delivered + outcome.delivered);
    // Those this send reached are what it made of them; one it did not
    // reach may still have the earlier copy.
    r.unconfirmed = RepeatFilter::addressesAmong(
        RepeatFilter::eachAddressOnce(
            RepeatFilter::addressesAmong(before.unconfirmed, outcome.delivered + outcome.unconfirmed, false)
            + outcome.unconfirmed),
        r.delivered, false);
    return r;
}

SentMailRecord SentMailRecords::during(const SentMailRecord &before, const QStringList &delivered,
                                       const QStringList &underWay)
{
    SentMailRecord r = before;
    r.delivered = RepeatFilter::eachAddressOnce(before.delivered + delivered);
    // Addresses under way count as unconfirmed. If this record is stored and the send breaks off,
    // plan() lists them as unsure and not as unsent.
    r.unconfirmed =
        RepeatFilter::addressesAmong(RepeatFilter::eachAddressOnce(before.unconfirmed + underWay), r.delivered, false);
    return r;
}

SentMailPlan SentMailRecords::plan(const SentMailRecord &record, const QStringList &envelope)
{
    SentMailPlan p;
    // Delivered wins over unconfirmed: with envelope a, b, c, delivered a and unconfirmed a and b,
    // the result is b unsure and c not sent. Recorded addresses that are not in the envelope do
    // not appear.
    p.unsure = RepeatFilter::addressesAmong(RepeatFilter::addressesAmong(envelope, record.unconfirmed, true),
                                            record.delivered, false);
    p.notSent = RepeatFilter::addressesAmong(envelope, record.delivered + record.unconfirmed, false);
    return p;
}

bool SentMailRecords::reachesEveryone(const SentMailRecord &record, const QStringList &envelope)
{
    const SentMailPlan p = plan(record, envelope);
    // An unsure address counts as not reached. An empty envelope gives true.
    return p.notSent.isEmpty() && p.unsure.isEmpty();
}
