#include "mail/MergeRecords.h"

#include "edition/EditionTables.h"
#include "platform/ContactsStore.h"

#include <algorithm>

namespace MergeRecords {

QStringList copyTags()
{
    return EditionTables::personalizationTags(true);
}

MergeRecord baseRecord(const ContactPerson &person)
{
    MergeRecord r;
    r.insert(kUniqueContactId, person.uid);
    r.insert(QStringLiteral("[FIRST_NAME]"), person.firstName);
    r.insert(QStringLiteral("[LAST_NAME]"), person.lastName);
    r.insert(QStringLiteral("[COMPANY_NAME]"), person.organization);
    r.insert(QStringLiteral("[TITLE]"), person.prefix);
    r.insert(QStringLiteral("[JOB_TITLE]"), person.jobTitle);
    r.insert(QStringLiteral("[EMAIL]"), person.emails.value(0));
    r.insert(QStringLiteral("[PHONE]"), person.phones.value(0));
    return r;
}

QList<MergeRecord> recordsFor(const QList<Pick> &picks)
{
    QList<MergeRecord> records;
    for (const Pick &pick : picks) {
        if (!pick.person)
            continue;
        const MergeRecord base = baseRecord(*pick.person);
        if (pick.addressIdentifiers.isEmpty()) {
            records << base;
            continue;
        }
        for (int i = 0; i < pick.addressIdentifiers.size(); ++i) {
            MergeRecord r = base;
            for (const ContactAddress &a : pick.person->addresses) {
                if (a.identifier != pick.addressIdentifiers.at(i))
                    continue;
                // A part the address lacks stays out of the record.
                const std::pair<const char *, const QString *> parts[] = {
                    {"[STREET]", &a.street}, {"[STATE]", &a.state}, {"[CITY]", &a.city},
                    {"[ZIPCODE]", &a.zip},   {"[COUNTRY]", &a.country}};
                for (const auto &[key, value] : parts)
                    if (!value->isEmpty())
                        r.insert(QString::fromLatin1(key), *value);
                break;
            }
            r.insert(kAddressNumber, QString::number(i));
            records << r;
        }
    }
    return records;
}

namespace {

bool mergeLinePartHoldsText(QStringView part)
{
    return std::any_of(part.begin(), part.end(), [](QChar c) { return !c.isSpace(); });
}

// Takes the unfilled tag at `at` out of `line` with the one space that set
// it apart: "[CITY] [STATE] [ZIPCODE]" without a state reads "Norwich
// NR3 1AA", and a line without its title starts at the name. A space with
// no text on its other side stays.
void dropUnfilledTag(QString &line, qsizetype at, qsizetype length)
{
    qsizetype from = at;
    qsizetype to = at + length;
    const bool before = mergeLinePartHoldsText(QStringView(line).left(from));
    const bool after = mergeLinePartHoldsText(QStringView(line).mid(to));
    if (before && from > 0 && line.at(from - 1) == u' ')
        --from;
    else if (after && to < line.size() && line.at(to) == u' ')
        ++to;
    line.remove(from, to - from);
}

} // namespace

QString replacePersonalizedTags(const QString &text, const MergeRecord &record, const QStringList &tags)
{
    if (tags.isEmpty())
        return text;
    QString s = text;
    for (const QString &tag : tags) {
        const QString value = record.value(tag);
        if (!value.isEmpty())
            s.replace(tag, value);
    }
    QStringList kept;
    const QStringList lines = s.split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty()) {
            kept << line;
            continue;
        }
        QString rest = line;
        // The tags left are those without a value, taken out from the left.
        for (;;) {
            qsizetype at = -1;
            qsizetype length = 0;
            for (const QString &tag : tags)
                if (const qsizetype i = rest.indexOf(tag); i >= 0 && (at < 0 || i < at)) {
                    at = i;
                    length = tag.size();
                }
            if (at < 0)
                break;
            dropUnfilledTag(rest, at, length);
        }
        // What remains, spaces included, keeps the line.
        if (!rest.isEmpty())
            kept << rest;
    }
    return kept.join(u'\n');
}

} // namespace MergeRecords
