// Merge records from picked people and addresses, and the tag rule.
#include "edition/EditionTables.h"
#include "mail/MergeRecords.h"
#include "platform/ContactsStore.h"

#include <gtest/gtest.h>

namespace {

// Checks how a merge fills a text in two steps: picked people and addresses become one record per
// mailing piece, then the tags in a text are replaced from a record. The tag rule is tested on a
// hand-made record and the record building on made-up people, so a failure in one does not hide in
// the other.
const QString kCity = QStringLiteral("[CITY] [STATE] [ZIPCODE]");

TEST(TagRule, Table)
{
    const QStringList mailTags = EditionTables::personalizationTags(false);
    const QStringList labelTags = EditionTables::personalizationTags(true);
    // Parts can be missing in two ways, and the rows below expect the same result for both:
    // [JOB_TITLE] is present but empty, while [TITLE], [STATE] and [STREET] have no key at all.
    MergeRecord r;
    r.insert("[FIRST_NAME]", "Ann");
    r.insert("[LAST_NAME]", "Lee");
    r.insert("[JOB_TITLE]", "");
    r.insert("[COMPANY_NAME]", "Acme");
    r.insert("[CITY]", "Springfield");
    r.insert("[ZIPCODE]", "62701");
    struct Row
    {
        const char *name;
        QString text;
        QStringList tags;
        QString expected;
    };
    // Only lines emptied by their tags vanish. In the four-line box, the [JOB_TITLE] and [STREET]
    // lines go but the blank line between them had no tag and stays, which leaves "Ann Lee" and
    // one line break.
    const QList<Row> rows = {
        // An empty part takes its separator with it.
        {"missing state", kCity, mailTags, "Springfield 62701"},
        {"missing title", "[TITLE] [FIRST_NAME] [LAST_NAME]", labelTags, "Ann Lee"},
        {"missing last part", "[FIRST_NAME] [TITLE]", labelTags, "Ann"},
        {"two missing between", "[FIRST_NAME] [TITLE] [JOB_TITLE] [LAST_NAME]", labelTags, "Ann Lee"},
        {"comma stays with its part", "[CITY], [STATE] [ZIPCODE]", labelTags, "Springfield, 62701"},
        {"a line of empty parts goes", "[FIRST_NAME]\n[TITLE] [STATE]\n[CITY]", labelTags, "Ann\nSpringfield"},
        {"other spaces are kept", "[FIRST_NAME]  [LAST_NAME]", labelTags, "Ann  Lee"},
        {"four-line box to two lines", "[FIRST_NAME] [LAST_NAME]\n[JOB_TITLE]\n\n[STREET]", mailTags, "Ann Lee\n"},
        {"tag and one space stays a space", "[JOB_TITLE] ", mailTags, " "},
        {"company untouched in mail editions", "[COMPANY_NAME]\n[FIRST_NAME]", mailTags, "[COMPANY_NAME]\nAnn"},
        {"company filled in label editions", "[COMPANY_NAME]\n[FIRST_NAME]", labelTags, "Acme\nAnn"},
        {"no tags: unchanged", "[FIRST_NAME]\n[STREET]", {}, "[FIRST_NAME]\n[STREET]"},
        {"identifier is never a tag", "[UNIQUE_CONTACT_ID]", mailTags, "[UNIQUE_CONTACT_ID]"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MergeRecords::replacePersonalizedTags(row.text, r, row.tags), row.expected) << row.name;
}

// Address i gets the identifier uid/adr<i> and the street number i + 1, so the second address of
// p1 is p1/adr1 at 2 Main St. State and country stay unset, and the test below relies on the
// missing state.
ContactPerson person(const QString &uid, const QString &first, const QString &last, int addresses, QStringList emails)
{
    ContactPerson p;
    p.uid = uid;
    p.firstName = first;
    p.lastName = last;
    p.emails = emails;
    for (int i = 0; i < addresses; ++i) {
        ContactAddress a;
        a.identifier = uid + QStringLiteral("/adr%1").arg(i);
        a.street = QStringLiteral("%1 Main St").arg(i + 1);
        a.city = QStringLiteral("Town");
        a.zip = QStringLiteral("1000%1").arg(i);
        p.addresses << a;
    }
    return p;
}

TEST(MergeRecordList, PicksBecomeRecords)
{
    // The first two people share a name, so their differing [UNIQUE_CONTACT_ID] values cannot come
    // from the name alone.
    const ContactPerson two = person("p1", "John", "Smith", 2, {"j@x.org"});
    const ContactPerson none = person("p2", "John", "Smith", 0, {});
    const ContactPerson three = person("p3", "Tia", "Tri", 1, {"a@x.org", "b@x.org", "c@x.org"});
    // Four picks give five records in pick order: two for p1, one for each of the others. The
    // picks point at the locals above.
    const QList<MergeRecord> records = MergeRecords::recordsFor(
        {{&two, {"p1/adr0", "p1/adr1"}}, {&none, {}}, {&three, {}}, {&three, {"elsewhere/adr0"}}});
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0].value("Address_Number"), "0");
    EXPECT_EQ(records[1].value("Address_Number"), "1");
    EXPECT_EQ(records[0].value("[STREET]"), "1 Main St");
    EXPECT_EQ(records[1].value("[STREET]"), "2 Main St");
    EXPECT_FALSE(records[0].contains("[STATE]")); // a part the address lacks
    EXPECT_EQ(records[0].value("[EMAIL]"), records[1].value("[EMAIL]"));
    for (const char *key : {"[STREET]", "[STATE]", "[CITY]", "[ZIPCODE]", "[COUNTRY]", "Address_Number"})
        EXPECT_FALSE(records[2].contains(key)) << key;
    // Unlike the address keys, [EMAIL] is present even when the person has none.
    EXPECT_EQ(records[2].value("[EMAIL]"), "");
    EXPECT_TRUE(records[2].contains("[EMAIL]"));
    EXPECT_NE(records[0].value("[UNIQUE_CONTACT_ID]"), records[2].value("[UNIQUE_CONTACT_ID]"));
    EXPECT_EQ(records[3].value("[EMAIL]"), "a@x.org");
    // An identifier of nobody's address: no address keys, numbered all the same.
    EXPECT_FALSE(records[4].contains("[STREET]"));
    // Numbering starts again at 0 with each pick.
    EXPECT_EQ(records[4].value("Address_Number"), "0");
}

} // namespace
