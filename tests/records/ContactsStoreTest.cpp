// vCard files as exports of address books write them: folding, escapes,
// quoted-printable, line ends, byte-order marks, old charsets, huge photos
// and hostile values. Each case gives exact people or named refusals.
#include "TestSupport.h"

#include "platform/ContactsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

struct Case
{
    const char *name;
    QByteArray data;
    // Expected: first person's names, e-mails, phones, address count.
    int people;
    QString first;
    QString last;
    QStringList emails;
    int messages = 0; // at least this many messages
    QString firstMessage = {};
};

TEST(ContactsStoreParse, TableOfCards)
{
    const QList<Case> cases = {
        {"folded lines and escapes",
         "BEGIN:VCARD\nVERSION:3.0\nUID:u1\nN:Smith;John;;;\nORG:Acme\\, Inc.;Sales\nNOTE:a\n  long note\n"
         "TITLE:Head of\n  Sales\\nand Fun\nEMAIL:john@\n example.com\nEND:VCARD\n",
         1, "John", "Smith", {"john@example.com"}},
        {"CRLF line ends", crlf("BEGIN:VCARD\nVERSION:4.0\nN:Doe;Jane;;Dr.;\nEMAIL:jane@x.org\nEND:VCARD\n"), 1,
         "Jane", "Doe", {"jane@x.org"}},
        {"byte-order mark", "\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:3.0\nN:Mark;Bo;;;\nEND:VCARD\n", 1, "Bo", "Mark", {}},
        {"no last END:VCARD", "BEGIN:VCARD\nVERSION:3.0\nN:Open;Ann;;;\nEMAIL:ann@x.org\n", 1, "Ann", "Open",
         {"ann@x.org"}},
        {"2.1 quoted-printable UTF-8",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=\n=BCrgen;;;\nEND:VCARD\n",
         1, QString::fromUtf8("Jürgen"), QString::fromUtf8("Müller"), {}},
        {"Latin-1 bytes", "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:Mu\xF1oz;Jos\xE9;;;\nEND:VCARD\n", 1,
         QString::fromUtf8("José"), QString::fromUtf8("Muñoz"), {}},
        {"Latin-1 bytes without charset", "BEGIN:VCARD\nVERSION:3.0\nN:G\xF6tz;Ute;;;\nEND:VCARD\n", 1, "Ute",
         QString::fromUtf8("Götz"), {}},
        {"three e-mails in file order",
         "BEGIN:VCARD\nVERSION:3.0\nN:Three;Tim;;;\nEMAIL;TYPE=work:a@x.org\nitem1.EMAIL:b@x.org\nEMAIL:c@x.org\nEND:VCARD\n",
         1, "Tim", "Three", {"a@x.org", "b@x.org", "c@x.org"}},
        {"hostile e-mail joins no list",
         "BEGIN:VCARD\nVERSION:3.0\nN:Evil;Eve;;;\nEMAIL:eve@x.org\\nBcc: all@victims.example\nEMAIL:x@y.org, z@y.org\n"
         "EMAIL:ok@y.org\nEND:VCARD\n",
         1, "Eve", "Evil", {"ok@y.org"}, 2},
        {"unsupported version refused", "BEGIN:VCARD\nVERSION:9.9\nN:Bad;Ben;;;\nEND:VCARD\n", 0, "", "", {}, 1,
         "t.vcf:2: vCard version 9.9 is not read"},
        {"empty card refused", "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n", 0, "", "", {}, 1, "t.vcf:1: card holds no person, left out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ContactsLoad load = ContactsStore::parse(c.data, QStringLiteral("t.vcf"));
        ASSERT_EQ(load.people.size(), c.people) << load.messages.join(u'\n').toStdString();
        EXPECT_GE(load.messages.size(), c.messages);
        if (c.people == 0) {
            ASSERT_FALSE(load.messages.isEmpty());
            EXPECT_EQ(load.messages.first(), c.firstMessage);
            continue;
        }
        const ContactPerson &p = load.people.first();
        EXPECT_EQ(p.firstName, c.first);
        EXPECT_EQ(p.lastName, c.last);
        EXPECT_EQ(p.emails, c.emails);
        EXPECT_FALSE(p.uid.isEmpty());
    }
}

TEST(ContactsStoreParse, ValuesPrefixAddressesAndIdentifiers)
{
    const QByteArray card =
        "BEGIN:VCARD\nVERSION:3.0\nN:Smith;John;;Dr.;\nORG:Acme\\, Inc.\nTITLE:Head\\; Chief\n"
        "TEL:+1 555 0100\nTEL:+1 555 0101\n"
        "ADR;TYPE=home:;;12 High St\\nFlat 2;Springfield;IL;62701;USA\n"
        "ADR;TYPE=work:;Suite 5;1 Main Rd;Shelbyville;;62565;\n"
        "END:VCARD\n";
    const ContactsLoad a = ContactsStore::parse(card, QStringLiteral("a.vcf"));
    ASSERT_EQ(a.people.size(), 1);
    const ContactPerson &p = a.people.first();
    EXPECT_EQ(p.prefix, QStringLiteral("Dr."));
    EXPECT_EQ(p.organization, QStringLiteral("Acme, Inc."));
    EXPECT_EQ(p.jobTitle, QStringLiteral("Head; Chief"));
    EXPECT_EQ(p.phones, (QStringList{"+1 555 0100", "+1 555 0101"}));
    ASSERT_EQ(p.addresses.size(), 2);
    EXPECT_EQ(p.addresses[0].street, QStringLiteral("12 High St\nFlat 2"));
    EXPECT_EQ(p.addresses[0].city, QStringLiteral("Springfield"));
    EXPECT_EQ(p.addresses[0].state, QStringLiteral("IL"));
    EXPECT_EQ(p.addresses[0].zip, QStringLiteral("62701"));
    EXPECT_EQ(p.addresses[0].country, QStringLiteral("USA"));
    EXPECT_EQ(p.addresses[1].state, QString());
    EXPECT_NE(p.addresses[0].identifier, p.addresses[1].identifier);
    // No UID: a hash of the card, the same at every reading; another card differs.
    const ContactsLoad b = ContactsStore::parse(card, QStringLiteral("a.vcf"));
    EXPECT_EQ(b.people.first().uid, p.uid);
    EXPECT_EQ(b.people.first().addresses[1].identifier, p.addresses[1].identifier);
    QByteArray other = card;
    other.replace("John", "Jon");
    EXPECT_NE(ContactsStore::parse(other, QStringLiteral("a.vcf")).people.first().uid, p.uid);
}

TEST(ContactsStoreParse, HugePhotoRefusesOnlyItsCard)
{
    QByteArray data = "BEGIN:VCARD\nVERSION:3.0\nN:Before;Bea;;;\nEND:VCARD\n"
                      "BEGIN:VCARD\nVERSION:3.0\nN:Photo;Pia;;;\nPHOTO;ENCODING=b;TYPE=JPEG:";
    // 30 MB of base64, folded as exporters fold it.
    const QByteArray chunk(74, 'A');
    data.reserve(32 * 1024 * 1024);
    for (int i = 0; i < 30 * 1024 * 1024 / 75; ++i) {
        data += "\n ";
        data += chunk;
    }
    data += "\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nN:After;Al;;;\nEND:VCARD\n";
    const ContactsLoad load = ContactsStore::parse(data, QStringLiteral("big.vcf"));
    ASSERT_EQ(load.people.size(), 2) << load.messages.join(u'\n').toStdString();
    EXPECT_EQ(load.people[0].lastName, QStringLiteral("Before"));
    EXPECT_EQ(load.people[1].lastName, QStringLiteral("After"));
    ASSERT_EQ(load.messages.size(), 1);
    EXPECT_EQ(load.messages.first(), QStringLiteral("big.vcf:8: a value is too large"));
}

TEST(ContactsStoreParse, SingleAddressRule)
{
    for (const char *ok : {"a@b.c", "first.last+tag@sub.example.org", "x_y@localhost"})
        EXPECT_TRUE(ContactsStore::isSingleAddress(QString::fromLatin1(ok))) << ok;
    for (const char *bad : {"", "a", "@b.c", "a@", "a@@b.c", "a@b.c,d@e.f", "a@b.c;d@e.f", "a b@c.d", "a@b.c\nBcc: x@y.z",
                            "Name <a@b.c>", "a@.b", "a@b..c", " a@b.c", "a@b.c\r"})
        EXPECT_FALSE(ContactsStore::isSingleAddress(QString::fromLatin1(bad))) << bad;
}

TEST(ContactsStoreFolder, ImportParsesFirstAndCopiesIn)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/contacts");
    const QString good = temp.path() + QStringLiteral("/good.vcf");
    const QString bad = temp.path() + QStringLiteral("/bad.vcf");
    ASSERT_TRUE(testsupport::writeFile(good, "BEGIN:VCARD\nVERSION:3.0\nN:Good;Gus;;;\nEND:VCARD\n"));
    ASSERT_TRUE(testsupport::writeFile(bad, "not a card at all\n"));
    ContactsLoad result;
    EXPECT_FALSE(ContactsStore::importFile(bad, &result, folder));
    EXPECT_FALSE(result.messages.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(ContactsStore::importFile(good, &result, folder));
    EXPECT_TRUE(ContactsStore::importFile(good, &result, folder)); // a second copy, not a replacement
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"good-2.vcf", "good.vcf"}));
    const ContactsLoad all = ContactsStore::load(folder);
    EXPECT_EQ(all.people.size(), 2);
}

} // namespace
