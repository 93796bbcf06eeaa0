#pragma once
// Merge records: one person, and one of the person's picked postal
// addresses, keyed by the personalisation tags; and the rule that fills a
// text's tags from one record.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct ContactPerson;

using MergeRecord = QMap<QString, QString>;

namespace MergeRecords {

inline const QString kAddressNumber = QStringLiteral("Address_Number");
inline const QString kUniqueContactId = QStringLiteral("[UNIQUE_CONTACT_ID]");

// The tags a personalised copy fills, in every edition: all twelve, whether
// placed from the menus or typed by hand, so that one rule for empty values
// holds wherever copies are made and printed.
QStringList copyTags();

// One picked person with the identifiers of the addresses picked for them.
struct Pick
{
    const ContactPerson *person = nullptr;
    QStringList addressIdentifiers;
};

// Names, company, titles and the first e-mail and phone; no address keys.
MergeRecord baseRecord(const ContactPerson &person);
// One record per picked address (numbered from "0"), or the base record
// alone when no address is picked. An identifier that is not the person's
// gives a record without address keys.
QList<MergeRecord> recordsFor(const QList<Pick> &picks);

// Fills the tags of `tags` found in `text` from `record` where the record
// holds a value; an unfilled tag goes with the space that set it apart,
// and a line that held nothing but unfilled tags goes.
// Tags not in `tags` are left alone; with no tags the text is unchanged.
QString replacePersonalizedTags(const QString &text, const MergeRecord &record, const QStringList &tags);

} // namespace MergeRecords
