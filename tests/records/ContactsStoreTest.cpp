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
        {"a refused card's name stays with it",
         "BEGIN:VCARD\nFN:Ghost Name\nVERSION:9.9\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nEMAIL:real@x.org\nEND:VCARD\n", 1,
         "", "", {"real@x.org"}, 1},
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

// One line per person and per message, to compare readings.
QStringList described(const ContactsLoad &load)
{
    QStringList lines;
    for (const ContactPerson &p : load.people) {
        QStringList addresses;
        for (const ContactAddress &a : p.addresses)
            addresses << a.identifier + u'=' + a.summary();
        lines << QStringList{p.uid, p.prefix, p.firstName, p.lastName, p.organization, p.emails.join(u','),
                             p.phones.join(u','), addresses.join(u'|')}
                     .join(u';');
    }
    return lines + load.messages;
}

// A file of most of a megabyte is read in parts at once; its people, their order
// and the messages' lines are those of reading its cards one block at a
// time, with the traps a cut could fall into: a quoted-printable soft break
// before "END:VCARD", a card left open, lower-case markers, mixed line ends.
TEST(ContactsStoreParse, ALargeFileReadsAsItsBlocksDo)
{
    const QByteArray block =
        "BEGIN:VCARD\nVERSION:3.0\nUID:u#\nN:Smith#;John;;Mr.;\nORG:Acme\\, Inc.;Sales\nNOTE:a\n  long note\n"
        "EMAIL:john#@\n example.com\nADR;TYPE=home:;;12 High St\\nFlat 2;Springfield;IL;62701;USA\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller#;J=C3=\n=BCrgen;;;\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:line one=\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:Ghost Name#\nVERSION:9.9\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:3.0\nEMAIL:only#@x.org\nEMAIL:evil@x.org\\nBcc: all@x.org\nend:vcard\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:Open Card#\nTEL:+1 555 #\n"
        "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:3.0\nN:Plain#;Pat;;;\nADR:;;# Road;Graz;;8010;Austria\nEND:VCARD\n";
    QByteArray whole;
    QStringList expected;
    int lines = 0;
    for (int i = 0; whole.size() < 800 * 1024; ++i) {
        QByteArray part = QByteArray(block).replace('#', QByteArray::number(i));
        if (i % 2)
            part.replace("\n", "\r\n");
        const ContactsLoad one = ContactsStore::parse(part, QStringLiteral("b.vcf"));
        expected += described(one).mid(0, one.people.size());
        for (const QString &m : one.messages)
            expected << QStringLiteral("b.vcf:%1:%2").arg(m.section(u':', 1, 1).toInt() + lines).arg(m.section(u':', 2));
        lines += int(part.count('\n'));
        whole += part;
    }
    // Messages come after all people in `expected`; in a reading they are listed in file order.
    const ContactsLoad all = ContactsStore::parse(whole, QStringLiteral("b.vcf"));
    EXPECT_FALSE(all.cancelled);
    ASSERT_EQ(all.people.size() % 5, 0); // five people a block
    EXPECT_EQ(all.leftOut, 0);
    QStringList got = described(all).mid(0, all.people.size());
    const QStringList gotMessages = all.messages;
    QStringList wantPeople, wantMessages;
    for (const QString &line : expected)
        (line.startsWith(QStringLiteral("b.vcf:")) ? wantMessages : wantPeople) << line;
    ASSERT_EQ(got.size(), wantPeople.size());
    EXPECT_EQ(got, wantPeople);
    EXPECT_EQ(gotMessages, wantMessages);

    // Cut at a number of people far into the file, the last one taken a
    // card left open (a block's second person): the people before it, the
    // rest counted, and the bytes taken end with the last person's card.
    const int limit = int(all.people.size() * 3 / 4) / 5 * 5 + 2;
    const ContactsLoad cut = ContactsStore::parse(whole, QStringLiteral("b.vcf"), limit);
    ASSERT_EQ(cut.people.size(), limit);
    EXPECT_EQ(described(cut).mid(0, limit), wantPeople.mid(0, limit));
    EXPECT_EQ(cut.leftOut, all.people.size() - limit);
    const ContactsLoad taken = ContactsStore::parse(whole.left(cut.takenBytes), QStringLiteral("b.vcf"));
    EXPECT_EQ(described(taken).mid(0, taken.people.size()), wantPeople.mid(0, limit));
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
    // The same card again is the same person: it succeeds and copies nothing.
    EXPECT_TRUE(ContactsStore::importFile(good, &result, folder));
    EXPECT_EQ(result.repeated, 1);
    EXPECT_TRUE(result.people.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"good.vcf"});
    // Another person in a file of the same name: a second copy, not a replacement.
    ASSERT_TRUE(testsupport::writeFile(good, "BEGIN:VCARD\nVERSION:3.0\nN:Good;Gus;;;\nEMAIL:gus@x.test\nEND:VCARD\n"));
    EXPECT_TRUE(ContactsStore::importFile(good, &result, folder));
    EXPECT_EQ(result.people.size(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"good-2.vcf", "good.vcf"}));
    const ContactsLoad all = ContactsStore::load(folder);
    EXPECT_EQ(all.people.size(), 2);
}

// A card the book holds already (the same UID, or the same name and
// addresses) is listed once, where it was first; anything else that tells
// two people apart keeps both.
TEST(ContactsStoreFolder, ACardAlreadyInTheBookIsListedOnce)
{
    const struct
    {
        const char *name;
        QByteArray first, second;
        int listed;
    } cases[] = {
        {"the same card", "UID:a\nN:Lee;Ann;;;\nEMAIL:ann@x.test", "UID:a\nN:Lee;Ann;;;\nEMAIL:ann@x.test", 1},
        {"the same UID, changed since", "UID:a\nN:Lee;Ann;;;\nEMAIL:ann@x.test", "UID:a\nN:Lee;Annie;;;", 1},
        {"no UID, the same name and addresses", "N:Lee;Ann;;;\nEMAIL:Ann@x.test\nADR:;;1 Main St;Town;;;",
         "N:Lee;Ann;;;\nADR:;;1 Main St;Town;;;\nEMAIL:ann@x.test", 1},
        {"other UIDs, the same name and addresses", "UID:a\nN:Lee;Ann;;;\nEMAIL:ann@x.test",
         "UID:b\nN:Lee;Ann;;;\nEMAIL:ann@x.test", 1},
        {"the same name, another address", "UID:a\nN:Lee;Ann;;;\nEMAIL:ann@x.test",
         "UID:b\nN:Lee;Ann;;;\nEMAIL:ann@y.test", 2},
        {"the same addresses, another name", "N:Lee;Ann;;;\nEMAIL:ann@x.test", "N:Lee;Bo;;;\nEMAIL:ann@x.test", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const auto card = [](const QByteArray &body) {
            return "BEGIN:VCARD\nVERSION:3.0\n" + body + "\nEND:VCARD\n";
        };
        ASSERT_TRUE(testsupport::writeFile(temp.path() + QStringLiteral("/a.vcf"), card(c.first)));
        ASSERT_TRUE(testsupport::writeFile(temp.path() + QStringLiteral("/b.vcf"), card(c.second)));
        const ContactsLoad book = ContactsStore::load(temp.path());
        EXPECT_EQ(book.people.size(), c.listed);
        EXPECT_EQ(book.repeated, 2 - c.listed);
        // An import of either card into that book takes no one more.
        ContactsLoad result;
        EXPECT_TRUE(ContactsStore::importData(card(c.first), QStringLiteral("again.vcf"), &result, temp.path()));
        EXPECT_EQ(result.repeated, 1);
        EXPECT_EQ(ContactsStore::load(temp.path()).people.size(), c.listed);
    }
}

// An import past the limit takes what fits and says so once, with one count;
// the book notes the imports in their order.
TEST(ContactsStoreFolder, AnImportPastTheLimitSaysOnceWhatItLeftOut)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/contacts");
    QByteArray cards;
    const int count = ContactsStore::kMaxCards + 50;
    cards.reserve(qsizetype(count) * 60);
    for (int i = 0; i < count; ++i)
        cards += "BEGIN:VCARD\nVERSION:3.0\nN:P" + QByteArray::number(i) + ";A;;;\nEND:VCARD\n";
    ContactsLoad result;
    ASSERT_TRUE(ContactsStore::importData(cards, QStringLiteral("c150k.vcf"), &result, folder));
    EXPECT_EQ(result.people.size(), ContactsStore::kMaxCards);
    ASSERT_EQ(result.messages.size(), 1) << result.messages.join(u'\n').toStdString();
    EXPECT_TRUE(result.messages.first().startsWith(
        QStringLiteral("c150k.vcf: 100000 of its 100050 people were imported, 50 were left out")))
        << result.messages.first().toStdString();
    ASSERT_TRUE(ContactsStore::importData("BEGIN:VCARD\nVERSION:3.0\nN:Late;L;;;\nEND:VCARD\n", QStringLiteral("b.vcf"),
                                          &result, folder, 1));
    EXPECT_EQ(testsupport::readFile(folder + u'/' + ContactsStore::orderFileName()), QByteArray("c150k.vcf\nb.vcf\n"));
}

} // namespace
