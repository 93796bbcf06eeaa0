/*
 * Converts copy records to and from their stored form, and detects edits by fingerprinting a file
 * again and comparing the result with the recorded one. A fingerprint starts with "zip:" or
 * "file:" to tell which of the two hashing ways made it, so results of different ways never
 * compare equal. The stored value and the paths come from the caller; the functions share only the
 * map keys.
 */
#include "print/PersonalizedCopyRecord.h"

#include "platform/ZipArchive.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>

namespace PersonalizedCopyRecord {

namespace {

const QString kPageKey = QStringLiteral("page");
const QString kPersonKey = QStringLiteral("person");
const QString kFingerprintKey = QStringLiteral("fingerprint");

} // namespace

QByteArray fingerprintOf(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool listed = false;
    const QStringList names = ZipArchive::listEntries(path, &listed);
    if (listed && !names.isEmpty()) {
        const QHash<QString, ZipEntryFacts> facts = ZipArchive::entryFacts(path);
        QStringList sorted = names;
        // Sorted so that the order of the entries inside the archive does not change the hash.
        std::sort(sorted.begin(), sorted.end());
        for (const QString &name : std::as_const(sorted)) {
            const ZipEntryFacts f = facts.value(name);
            hash.addData(QStringLiteral("%1\n%2\n%3\n").arg(name).arg(f.size).arg(f.crc).toUtf8());
        }
        return "zip:" + hash.result().toHex();
    }
    QFile file(path);
    // An archive without entries ends up here too and is hashed by its bytes.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return "file:" + hash.result().toHex();
}

QList<Copy> fromStored(const QVariant &stored)
{
    QList<Copy> copies;
    for (const QVariant &item : stored.toList()) {
        Copy copy;
        if (item.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = item.toMap();
            copy.page = map.value(kPageKey).toString();
            copy.person = map.value(kPersonKey).toString();
            copy.fingerprint = map.value(kFingerprintKey).toString().toLatin1();
        } else {
            copy.page = item.toString();
        }
        // An item without a page name cannot be matched to a file and is dropped.
        if (!copy.page.isEmpty())
            copies << copy;
    }
    return copies;
}

QVariant toStored(const QList<Copy> &copies)
{
    QVariantList list;
    for (const Copy &copy : copies)
        list << QVariantMap{{kPageKey, copy.page},
                            {kPersonKey, copy.person},
                            {kFingerprintKey, QString::fromLatin1(copy.fingerprint)}};
    return list;
}

bool changedSinceMade(const Copy &copy, const QString &path)
{
    // A missing or unreadable file gives an empty fingerprint, which differs from the recorded
    // one: it counts as changed.
    return !copy.fingerprint.isEmpty() && fingerprintOf(path) != copy.fingerprint;
}

QString personOf(const Copy &copy)
{
    if (!copy.person.isEmpty())
        return copy.person;
    // Only the last extension and one trailing number go: "anna.b-2.zip" gives "anna.b".
    static const QRegularExpression taken(QStringLiteral("-\\d+$"));
    return QFileInfo(copy.page).completeBaseName().remove(taken);
}

} // namespace PersonalizedCopyRecord
