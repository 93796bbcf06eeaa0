#include "mail/SentMailRecords.h"

#include "mail/MailSendJob.h"
#include "platform/AtomicFile.h"
#include "platform/Repeats.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

constexpr qint64 kMaxFileBytes = 64ll * 1024 * 1024;

QJsonObject readAll(const QString &path)
{
    QFile f(path);
    if (f.size() > kMaxFileBytes || !f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &s : v.toArray())
        out << s.toString();
    return out;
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
    // Made private before it holds anything: the atomic replace keeps the mode.
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return AtomicFile::replace(path, QJsonDocument(all).toJson(QJsonDocument::Compact), AtomicFile::Flush::ToDisk,
                               error);
}

} // namespace

QString SentMailRecords::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zib/sent-mail.json");
}

SentMailRecords::SentMailRecords(const QString &path) : m_path(path) {}

QString SentMailRecords::mailKey(const QString &page, const QString &subject, const QByteArray &bodyDigest)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(page.toUtf8());
    h.addData(QByteArrayView("\n", 1));
    h.addData(subject.toUtf8());
    h.addData(QByteArrayView("\n", 1));
    h.addData(bodyDigest);
    return QString::fromLatin1(h.result().toHex());
}

std::optional<SentMailRecord> SentMailRecords::record(const QString &key) const
{
    const QJsonValue v = readAll(m_path).value(key);
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    return SentMailRecord{strings(o.value(QStringLiteral("delivered"))), strings(o.value(QStringLiteral("unconfirmed")))};
}

bool SentMailRecords::store(const QString &key, const SentMailRecord &record, QString *error)
{
    QJsonObject all = readAll(m_path);
    QJsonObject o;
    o.insert(QStringLiteral("delivered"), QJsonArray::fromStringList(record.delivered));
    o.insert(QStringLiteral("unconfirmed"), QJsonArray::fromStringList(record.unconfirmed));
    o.insert(QStringLiteral("updated"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    all.insert(key, o);
    return writeAll(m_path, all, error);
}

bool SentMailRecords::forget(const QString &key, QString *error)
{
    QJsonObject all = readAll(m_path);
    if (!all.contains(key))
        return true;
    all.remove(key);
    return writeAll(m_path, all, error);
}

SentMailRecord SentMailRecords::merged(const SentMailRecord &before, const MailSendOutcome &outcome)
{
    SentMailRecord r;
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

SentMailPlan SentMailRecords::plan(const SentMailRecord &record, const QStringList &envelope)
{
    SentMailPlan p;
    p.unsure = RepeatFilter::addressesAmong(RepeatFilter::addressesAmong(envelope, record.unconfirmed, true),
                                            record.delivered, false);
    p.notSent = RepeatFilter::addressesAmong(envelope, record.delivered + record.unconfirmed, false);
    return p;
}

bool SentMailRecords::reachesEveryone(const SentMailRecord &record, const QStringList &envelope)
{
    const SentMailPlan p = plan(record, envelope);
    return p.notSent.isEmpty() && p.unsure.isEmpty();
}
