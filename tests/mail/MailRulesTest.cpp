// Headless rules of e-mail sending: recipients, sender settings and their
// secret, saved lists, image-map HTML and picture names.
#include <gtest/gtest.h>

#include "mail/ImageMapEmail.h"
#include "mail/MimeBuilder.h"
#include "mail/MailImageHosting.h"
#include "mail/MailSettings.h"
#include "mail/Recipients.h"
#include "mail/SavedMailingLists.h"
#include "mail/MailSendJob.h"
#include "mail/SentMailRecords.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QFileInfo>

#include <functional>

TEST(MailRecipientsTest, SplitTable)
{
    // One row of the table: the text as typed and the entries expected from it.
    struct Case
    {
        QString text;
        QStringList entries;
    };
    const QList<Case> cases{
        {QStringLiteral("a@x.test,b@x.test,"), {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}},
        {QStringLiteral("a@x.test,b@x.test"), {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}},
        {QStringLiteral("a@x.test, b@x.test"), {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}},
        {QStringLiteral(","), {}},
        {QStringLiteral(""), {}},
        {QStringLiteral(" ,, a@x.test ,\n"), {QStringLiteral("a@x.test")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Recipients::split(c.text), c.entries) << c.text.toStdString();
}

// A list with a bad entry is refused as a whole, and the message has to name the entry or the
// reason so that the user can find it.
TEST(MailRecipientsTest, BadEntriesAreRefusedAndNamed)
{
    RecipientLists lists;
    QString error;
    // Trailing commas are no error: the first list gives one address and the second, a lone comma,
    // gives none.
    EXPECT_TRUE(Recipients::parse(QStringLiteral("a@x.test,"), QStringLiteral(","), {}, &lists, &error));
    EXPECT_EQ(lists.count(), 1);
    // Each pair holds a typed text and a part of the message it must cause. A line break is
    // refused because, inside a mail header, the text after it would be read as a header of its
    // own, such as the Bcc line in the first pair.
    const QList<QPair<QString, QString>> bad{
        {QStringLiteral("a@x.test\r\nBcc: e@x.test"), QStringLiteral("line break")},
        {QStringLiteral("a@x.test\nb@x.test"), QStringLiteral("line break")},
        {QStringLiteral("not-an-address"), QStringLiteral("\"not-an-address\" is not an e-mail address")},
        {QStringLiteral("Ann <a@x.test>"), QStringLiteral("is not an e-mail address")},
        {QStringLiteral("a@@x.test"), QStringLiteral("a@@x.test")},
    };
    for (const auto &b : bad) {
        // Emptied for each pair, so a message left by the one before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(Recipients::parse({}, {}, b.first, &lists, &error)) << b.first.toStdString();
        EXPECT_TRUE(error.contains(b.second)) << error.toStdString();
    }
}

// The review text and the envelope must agree on who gets the mail. The total counts the addresses
// entered, and the sender's own copy is mentioned apart from it.
TEST(MailRecipientsTest, ReviewTextsWithAndWithoutTo)
{
    RecipientLists l;
    // One To and one BCC address give a total of 2, although the sender receives a copy as well.
    l.to = {QStringLiteral("b@x.test")};
    l.bcc = {QStringLiteral("c@x.test")};
    const QString with = Recipients::reviewText(l, QStringLiteral("Ann"), QStringLiteral("ann@x.test"),
                                                QStringLiteral("Hi"));
    EXPECT_TRUE(with.startsWith(QStringLiteral("Note compatibility of HTML emails vary by mail client")));
    EXPECT_TRUE(with.contains(QStringLiteral("\n\nFrom: ann@x.test\n\nSubject: Hi\n\nTotal Number of Recipients: 2\n\n"
                                             "The sender, Ann (ann@x.test), will also receive a copy of this email\n\n"
                                             "To:  b@x.test\nBCC: c@x.test\n")));
    EXPECT_FALSE(with.contains(QStringLiteral("NO RECIPIENTS")));
    // With To empty the total drops to 1, and the text says that the sender's address will fill
    // the field.
    l.to.clear();
    const QString without = Recipients::reviewText(l, QStringLiteral("Ann"), QStringLiteral("ann@x.test"),
                                                   QStringLiteral("Hi"));
    EXPECT_TRUE(without.contains(QStringLiteral("Total Number of Recipients: 1\n\nThere are NO RECIPIENTS specified in "
                                                "the To: field, ann@x.test will be populated in the To: field for "
                                                "this email.\n\nThe sender, Ann (ann@x.test)")));
    // The envelope begins with the sender, followed by the BCC address, so it is one longer than
    // the total shown.
    EXPECT_EQ(Recipients::envelope(l, QStringLiteral("ann@x.test")),
              (QStringList{QStringLiteral("ann@x.test"), QStringLiteral("c@x.test")}));
    // Repeated addresses are counted and listed once, as the envelope holds them.
    l.to = {QStringLiteral("b@x.test"), QStringLiteral("B@x.test")};
    // Five entries hold two different addresses: b appears three times, once as B, and c twice.
    // That makes 2 recipients and 3 repeats. The first spelling is kept, and an address in both To
    // and BCC is listed under To.
    l.bcc = {QStringLiteral("c@x.test"), QStringLiteral("b@x.test"), QStringLiteral("c@x.test")};
    const QString repeated = Recipients::reviewText(l, QStringLiteral("Ann"), QStringLiteral("ann@x.test"),
                                                    QStringLiteral("Hi"));
    EXPECT_TRUE(repeated.contains(QStringLiteral("Total Number of Recipients: 2\n"))) << repeated.toStdString();
    EXPECT_TRUE(repeated.endsWith(QStringLiteral("To:  b@x.test\nBCC: c@x.test\n\n3 repeated entries are left out: "
                                                 "each address receives one copy.\n")))
        << repeated.toStdString();
    // The sender, b and c: the envelope drops the same repeats as the text.
    EXPECT_EQ(Recipients::envelope(l, QStringLiteral("ann@x.test")).size(), 3);
}

// Gives each test settings and secrets in a folder of its own. The folder must be declared first,
// because the other two members build their paths from it, and it is then also destroyed last.
struct SettingsFixture
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.path() + QStringLiteral("/settings.plist")};
    SecretStore secrets{dir.path() + QStringLiteral("/secrets.json")};
};

// Saves a sender with a password, then looks for that password in the bytes of the settings file,
// where neither the plain text nor its Base64 form may appear.
TEST(MailSettingsTest, PasswordLivesOnlyInTheSecretStore)
{
    SettingsFixture f;
    // The user name and the port are left empty to see what is put in their place.
    MailSettingsFields fields{QStringLiteral("Ann"), QStringLiteral("ann@x.test"), QStringLiteral("smtp.x.test"),
                              QString(), QStringLiteral("s3cret-Pw!"), QString()};
    QString error;
    ASSERT_TRUE(MailSettings::save(fields, f.defaults, f.secrets, &error)) << error.toStdString();
    // save() writes the default port back into the caller's fields as well as into the settings,
    // so a sheet can show what was stored.
    EXPECT_EQ(fields.port, QStringLiteral("25"));
    EXPECT_EQ(f.defaults.stringForKey(MailKeys::mailPortnumber), QStringLiteral("25"));
    const QByteArray file = testsupport::readFile(f.defaults.storagePath());
    // Checked first, since a missing or empty file would pass the two checks below without proving
    // anything.
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains("s3cret-Pw!"));
    EXPECT_FALSE(file.contains(QByteArray("s3cret-Pw!").toBase64()));
    // The secret is kept under a fixed name, the server and the address, so another server leads
    // to another entry.
    EXPECT_EQ(f.secrets.secret({QStringLiteral("smtp-sender"), QStringLiteral("smtp.x.test"), QStringLiteral("ann@x.test")}),
              QStringLiteral("s3cret-Pw!"));
    const MailAccount a = MailSettings::load(f.defaults, f.secrets);
    EXPECT_EQ(a.user, QStringLiteral("ann@x.test")); // empty user name: the sender's address
    EXPECT_EQ(a.password, QStringLiteral("s3cret-Pw!"));
    EXPECT_EQ(a.port, 25);
    EXPECT_EQ(a.security, SmtpClient::Security::StartTls); // absent connectionType
}

// Two instances of an edition with one settings file: B saves the sender
// name, then A, which never read it, saves its SMTP server from the sheet
// as it shows it. Both settings are in the file.
TEST(MailSettingsTest, TwoInstancesSavingTheSheetKeepEachOthersSetting)
{
    // Shows a save from a sheet whose sender name was read as empty, after another instance has
    // stored one.
    SettingsFixture f;
    // A second object on the same path plays the other running instance, with its own view of the
    // settings.
    UserDefaults b(f.defaults.storagePath());
    SecretStore secretsB(f.dir.path() + QStringLiteral("/secrets.json"));
    // Both sheets are read before either is saved, so A's copy does not contain the name that B is
    // about to store.
    MailSettingsFields inB = MailSettings::storedFields(b, secretsB);
    MailSettingsFields inA = MailSettings::storedFields(f.defaults, f.secrets);
    inB.senderName = QStringLiteral("BeeSender");
    ASSERT_TRUE(MailSettings::save(inB, b, secretsB));
    inA.server = QStringLiteral("smtp.x.test");
    // A's sheet still has an empty sender name here. Writing all its fields as they stand would
    // wipe out "BeeSender".
    ASSERT_TRUE(MailSettings::save(inA, f.defaults, f.secrets));
    // A new object reads the file itself, so the check does not rest on what f.defaults or b hold
    // in memory.
    UserDefaults file(f.defaults.storagePath());
    EXPECT_EQ(file.stringForKey(MailKeys::mailName), QStringLiteral("BeeSender"));
    EXPECT_EQ(file.stringForKey(MailKeys::mailSMTPServer), QStringLiteral("smtp.x.test"));
    // A, too, sees the name that B stored, without being created again.
    EXPECT_EQ(MailSettings::load(f.defaults, f.secrets).senderName, QStringLiteral("BeeSender"));
}

// Both instances' sheets show the same settings; B saves one field
// changed, then A picks a security setting (stored at once) and saves
// another field from its sheet as it still shows it. Each pair of fields,
// in either order: both changes are in the file.
TEST(MailSettingsTest, TwoInstancesEachChangingOneFieldKeepBoth)
{
    // Pointers to members let one loop change any field by its index. Five fields give 20 ordered
    // pairs once equal ones are skipped.
    const QList<QString MailSettingsFields::*> fields{&MailSettingsFields::senderName, &MailSettingsFields::senderAddress,
                                                      &MailSettingsFields::server, &MailSettingsFields::user,
                                                      &MailSettingsFields::port};
    // Runs parallel to the list of fields: keys[i] is the stored key of fields[i], so an entry
    // added to one list needs its partner at the same place in the other.
    const QStringList keys{MailKeys::mailName, MailKeys::mailAddress, MailKeys::mailSMTPServer,
                           MailKeys::mailSMTPUsername, MailKeys::mailPortnumber};
    for (qsizetype inB = 0; inB < fields.size(); ++inB)
        for (qsizetype inA = 0; inA < fields.size(); ++inA) {
            // When both change the same field one value has to give way, so there is nothing to
            // expect for both.
            if (inA == inB)
                continue;
            // Each pair starts from a new folder; values left by an earlier pair could otherwise
            // hide a loss.
            SettingsFixture f;
            MailSettingsFields start{"Ann", "ann@x.test", "smtp.x.test", "u1", "pw", "587"};
            ASSERT_TRUE(MailSettings::save(start, f.defaults, f.secrets));
            UserDefaults b(f.defaults.storagePath());
            MailSettingsFields sheetB = MailSettings::storedFields(b, f.secrets);
            // Keeps what A's sheet showed when it was opened. It stays untouched while sheetA is
            // edited, as save() needs both to tell a change from an old value.
            const MailSettingsFields shownA = MailSettings::storedFields(f.defaults, f.secrets);
            MailSettingsFields sheetA = shownA;
            sheetB.*fields[inB] = "from-b";
            ASSERT_TRUE(MailSettings::save(sheetB, b, f.secrets));
            // A writes the settings once between B's save and its own, and this must not bring
            // back the values A read earlier.
            MailSettings::storeSegment(1, f.defaults);
            sheetA.*fields[inA] = "from-a";
            // Passing shownA lets save() leave out fields the user did not touch. If B changed the
            // server and A the name, A's server still equals the one shown, so "from-b" stays. A
            // port such as "from-a" is stored as typed; reading it as a number is left to load().
            ASSERT_TRUE(MailSettings::save(sheetA, f.defaults, f.secrets, nullptr, &shownA));
            UserDefaults file(f.defaults.storagePath());
            EXPECT_EQ(file.stringForKey(keys[inB]), "from-b") << "B changed " << keys[inB].toStdString() << ", A "
                                                              << keys[inA].toStdString();
            EXPECT_EQ(file.stringForKey(keys[inA]), "from-a") << "A changed " << keys[inA].toStdString();
        }
    // A's sheet showed no port; B stores one; A saves its name: B's port stays.
    SettingsFixture f;
    // The same merge with a field that was empty at the start, where a default value could get in
    // the way.
    UserDefaults b(f.defaults.storagePath());
    const MailSettingsFields shownA = MailSettings::storedFields(f.defaults, f.secrets);
    MailSettingsFields sheetB = MailSettings::storedFields(b, f.secrets);
    sheetB.port = "587";
    ASSERT_TRUE(MailSettings::save(sheetB, b, f.secrets));
    MailSettingsFields sheetA = shownA;
    sheetA.senderName = "Ann";
    // An empty port is otherwise filled with 25, as in the first settings test. Here the port is
    // empty in both sheetA and shownA, so it counts as unchanged and B's 587 remains.
    ASSERT_TRUE(MailSettings::save(sheetA, f.defaults, f.secrets, nullptr, &shownA));
    EXPECT_EQ(UserDefaults(f.defaults.storagePath()).stringForKey(MailKeys::mailPortnumber), "587");
    EXPECT_EQ(UserDefaults(f.defaults.storagePath()).stringForKey(MailKeys::mailName), "Ann");
}

// load() does the move itself: it returns the password and removes it from the settings, so a call
// that looks like plain reading changes what is stored.
TEST(MailSettingsTest, AClearTextPasswordOfOldSettingsMovesIntoTheStore)
{
    SettingsFixture f;
    // The values are set directly and not through save(), which would put the password into the
    // store at once and leave nothing to move.
    f.defaults.setString(QStringLiteral("ann@x.test"), MailKeys::mailAddress);
    f.defaults.setString(QStringLiteral("smtp.x.test"), MailKeys::mailSMTPServer);
    f.defaults.setString(QStringLiteral("u1"), MailKeys::mailSMTPUsername);
    f.defaults.setString(QStringLiteral("old-pw"), MailKeys::mailPassword);
    // A port that is no number loads as 0 and not as the default of 25.
    f.defaults.setString(QStringLiteral("abc"), MailKeys::mailPortnumber);
    const MailAccount a = MailSettings::load(f.defaults, f.secrets);
    EXPECT_EQ(a.password, QStringLiteral("old-pw"));
    EXPECT_EQ(a.port, 0);
    EXPECT_FALSE(f.defaults.hasStoredValue(MailKeys::mailPassword));
    // The file is searched as well, because a key removed in memory alone would leave the old text
    // on disk.
    EXPECT_FALSE(testsupport::readFile(f.defaults.storagePath()).contains("old-pw"));
}

// Segments stand for the connection types: 1 is "SSL", 2 is "None", and 0 is the answer for an
// absent type, which load() treats as STARTTLS.
TEST(MailSettingsTest, PresetsSegmentsAndWarnings)
{
    auto gmx = MailSettings::preset(QStringLiteral("GMX"));
    ASSERT_TRUE(gmx.has_value());
    EXPECT_EQ(gmx->port, QStringLiteral("465"));
    EXPECT_EQ(gmx->segment, 1);
    auto orange = MailSettings::preset(QStringLiteral("Orange"));
    ASSERT_TRUE(orange.has_value());
    EXPECT_EQ(orange->port, QStringLiteral("25"));
    EXPECT_EQ(orange->segment, 2);
    EXPECT_FALSE(MailSettings::preset(QStringLiteral("gmx")).has_value()); // exact titles only
    EXPECT_FALSE(MailSettings::preset(QStringLiteral("Unknown Mail")).has_value());
    // A preset without a host would fill the sheet with an empty server, so the whole table is
    // checked.
    for (const MailProviderPreset &p : MailSettings::presets())
        EXPECT_FALSE(p.host.isEmpty()) << p.title.toStdString();
    SettingsFixture f;
    MailSettings::storeSegment(2, f.defaults);
    EXPECT_EQ(f.defaults.stringForKey(MailKeys::connectionType), QStringLiteral("None"));
    EXPECT_EQ(MailSettings::segmentForConnectionType(QStringLiteral("SSL")), 1);
    EXPECT_EQ(MailSettings::segmentForConnectionType(QString()), 0);
    // The warning needs both conditions, a connection without encryption and a password to send;
    // the two checks after it take away one each.
    EXPECT_FALSE(MailSettings::clearTextWarning(QStringLiteral("None"), QStringLiteral("pw")).isEmpty());
    EXPECT_TRUE(MailSettings::clearTextWarning(QStringLiteral("SSL"), QStringLiteral("pw")).isEmpty());
    EXPECT_TRUE(MailSettings::clearTextWarning(QStringLiteral("None"), QString()).isEmpty());
    // Address and server are both missing at this point, yet only the address is named: the
    // reasons come one at a time.
    EXPECT_EQ(MailSettings::incompleteReason(f.defaults), QStringLiteral("Sender Mail is missing"));
    f.defaults.setString(QStringLiteral("ann@x.test"), MailKeys::mailAddress);
    // The line break at the front belongs to the message and stays even when no line comes before
    // it.
    EXPECT_EQ(MailSettings::incompleteReason(f.defaults), QStringLiteral("\nSender Mail Server is missing"));
}

// Lists are addressed by their position, so replacing and removing depend on the order in which
// they were appended.
TEST(SavedMailingListsTest, TitlesUseTheCalendarYearAndListsRoundTrip)
{
    // 30 December 2024 belongs to week-year 2025.
    const QDateTime d(QDate(2024, 12, 30), QTime(21, 41));
    // The title uses the calendar year and a 12-hour clock: 21:41 becomes 09:41 PM.
    EXPECT_EQ(SavedMailingLists::proposedTitle(d), QStringLiteral("Dec 30 2024 09:41 PM"));
    SettingsFixture f;
    ASSERT_TRUE(SavedMailingLists::append(f.defaults, {QStringLiteral("a@x.test,"), {}, {}, QStringLiteral("one")}));
    // A list without any address can be stored; a title is enough.
    ASSERT_TRUE(SavedMailingLists::append(f.defaults, {{}, {}, {}, QStringLiteral("two")}));
    EXPECT_TRUE(SavedMailingLists::replace(f.defaults, 1, {QStringLiteral("b@x.test,"), {}, {}, QStringLiteral("2")}));
    // Two lists are stored, at positions 0 and 1, so position 2 is refused instead of adding a
    // third.
    EXPECT_FALSE(SavedMailingLists::replace(f.defaults, 2, {}));
    // Removing position 0 moves the replaced list to the front, where the checks below find it.
    EXPECT_TRUE(SavedMailingLists::remove(f.defaults, 0));
    const auto lists = SavedMailingLists::load(f.defaults);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.first().to, QStringLiteral("b@x.test,"));
    EXPECT_EQ(lists.first().title, QStringLiteral("2"));
    // Choosing a list copies its To text into the key that holds the current recipients.
    SavedMailingLists::choose(f.defaults, lists.first());
    EXPECT_EQ(f.defaults.stringForKey(MailKeys::toList), QStringLiteral("b@x.test,"));
}

// An area is given as left, top, right and bottom, cut off at 0 where an object reaches past the
// picture's left or top edge. An object without a usable link gives no area at all.
TEST(ImageMapEmailTest, AreaEdgeCases)
{
    using A = std::optional<ImageMapArea>;
    // A box from x -20 with a width of 100 ends at 80. Its left side moves to 0 while the right
    // side stays at 80, so the visible part keeps its place.
    EXPECT_EQ(ImageMapEmail::pictureArea(QRectF(-20, 10, 100, 50), 0, -99, QStringLiteral("a.html")),
              A(ImageMapArea{0, 10, 80, 60, QStringLiteral("https://a.html"), {}}));
    // With 0.5 as second argument the area ends at 200, not at 300: 200 and half of 200 make up
    // the height of 300 that was given.
    EXPECT_EQ(ImageMapEmail::pictureArea(QRectF(0, 0, 10, 300), 0.5, -99, QStringLiteral("x")),
              A(ImageMapArea{0, 0, 10, 200, QStringLiteral("https://x"), {}}));
    EXPECT_FALSE(ImageMapEmail::pictureArea(QRectF(0, 0, 10, 10), 0, -99, QStringLiteral("http://")));
    EXPECT_FALSE(ImageMapEmail::pictureArea(QRectF(0, 0, 10, 10), 0, -99, QString()));
    // The third argument is the slideshow number. A picture that belongs to a slideshow gets no
    // area, even with a good link.
    EXPECT_FALSE(ImageMapEmail::pictureArea(QRectF(0, 0, 10, 10), 0, 3, QStringLiteral("a.html")));
    EXPECT_TRUE(ImageMapEmail::pictureArea(QRectF(0, 0, 10, 10), 0, -99, QStringLiteral("nosheme")));
    // For text the top is cut off from -3 to 0, while the bottom still comes from the original
    // position: -3 + 10 = 7.
    EXPECT_EQ(ImageMapEmail::textArea(5, -3, 20, 10, QStringLiteral("c.html")),
              A(ImageMapArea{5, 0, 25, 7, QStringLiteral("https://c.html"), {}}));
    EXPECT_FALSE(ImageMapEmail::textArea(5, 3, 20, 10, QStringLiteral("http://")));
    // A mail has no address to resolve against: a typed address gets a scheme.
    for (const auto &[typed, sent] : {std::pair{"www.x.test/offer", "https://www.x.test/offer"},
                                      std::pair{" //x.test/a ", "https://x.test/a"},
                                      std::pair{"http://x.test", "http://x.test"},
                                      std::pair{"mailto:a@x.test", "mailto:a@x.test"}})
        EXPECT_EQ(ImageMapEmail::textArea(0, 0, 10, 10, QString::fromLatin1(typed))->href, QString::fromLatin1(sent)) << typed;
}

// One input is changed step by step and generated three times, so each later check also depends on
// the fields set before it.
TEST(ImageMapEmailTest, HtmlIsEscapedSizedAndNeverEmpty)
{
    ImageMapInput in;
    in.imageSource = QStringLiteral("krandelmails.png");
    // Without exactContentExtent both sides grow by 50, which turns 600 x 400 into 650 x 450.
    in.imageWidth = 600;
    in.imageHeight = 400;
    in.header = QStringLiteral("Line one\nLine two");
    in.tooltip = QStringLiteral("Say \"hi\" <b>");
    // The link holds a quote and a tag. Unescaped, the quote would end the href attribute and the
    // rest would become markup of its own.
    in.areas = {{1, 2, 3, 4, QStringLiteral("https://x.test/?a=1&b=\"><script>"), {}}};
    const QString html = ImageMapEmail::generate(in);
    EXPECT_TRUE(html.contains(QStringLiteral("width=650 height=450")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"krandelmails.png\" width=650 height=450")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Line one<br>Line two<p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("alt=\"Say &quot;hi&quot; &lt;b&gt;\"")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<area shape=\"RECT\" coords=\"1,2,3,4\" href=\"https://x.test/?a=1&amp;b=&quot;&gt;&lt;script&gt;\">")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    // No page colour has been set so far, and white takes its place.
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"#FFFFFF\"")));
    // Even without areas the map element is written, because the picture's usemap attribute refers
    // to it by name.
    in.areas.clear();
    // Now the size is taken as it is, with no 50 added.
    in.exactContentExtent = true;
    // A colour that is not a hex value is replaced by white, so its quote never reaches the
    // attribute.
    in.pageColorHex = QStringLiteral("\"><x");
    const QString plain = ImageMapEmail::generate(in);
    EXPECT_TRUE(plain.contains(QStringLiteral("<map name=\"map1\">\n</map>")));
    EXPECT_TRUE(plain.contains(QStringLiteral("width=600 height=400")));
    EXPECT_TRUE(plain.contains(QStringLiteral("bgcolor=\"#FFFFFF\"")));
    // Without a tooltip the picture is described by the page's text, line by line.
    in.tooltip = QStringLiteral(" ");
    // With the header gone, the picture's alt text is the one text left in the page, so
    // plainTextOf() below can be compared with it exactly.
    in.header.clear();
    in.pageText = QStringLiteral("Spring & sale\n10 \u20ac");
    const QString described = ImageMapEmail::generate(in);
    // The line break travels as &#10; inside the attribute, and plainTextOf() turns it back into a
    // real one.
    EXPECT_TRUE(described.contains(QStringLiteral("alt=\"Spring &amp; sale&#10;10 \u20ac\"")));
    EXPECT_EQ(MimeBuilder::plainTextOf(described), QStringLiteral("Spring & sale\n10 \u20ac"));
    EXPECT_TRUE(ImageMapEmail::templateText().contains(QStringLiteral("usemap=\"#map1\"")));
    QTemporaryDir d;
    QString error;
    // The caller names a folder and the file name is fixed. An é is written because it shows the
    // encoding: in UTF-8 it takes the two bytes C3 A9.
    const QString path = ImageMapEmail::writeFile(d.path(), QStringLiteral("é"), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/imagemap.html")));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("\xc3\xa9"));
}

// A name is made of date, time and eight random characters, so two mails of the same second do not
// share a picture on the server.
TEST(MailImageHostingTest, PictureNamesNeverRepeatAndSourcesNeedAnAddress)
{
    // A fixed time makes the first part of the names predictable; a and b can then differ in the
    // random part alone.
    const QDateTime t(QDate(2026, 1, 2), QTime(15, 4, 5));
    const QString a = MailImageHosting::remotePictureName(t);
    const QString b = MailImageHosting::remotePictureName(t);
    // Twelve hours after 15:04:05 is 03:04:05 on the next day. The name must show 03 and the new
    // date, so it uses a 24-hour clock and cannot repeat after noon.
    const QString later = MailImageHosting::remotePictureName(t.addSecs(12 * 3600));
    static const QRegularExpression re(QStringLiteral("^20260102-150405-[a-z0-9]{8}_krandelmails\\.png$"));
    EXPECT_TRUE(re.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    EXPECT_TRUE(later.startsWith(QStringLiteral("20260103-030405-")));
    QString error;
    using MailImageHosting::Option;
    // An attached picture is named by its file and needs no address from any server.
    EXPECT_EQ(MailImageHosting::pictureSource(Option::Attachment, {}, {}, {}), QStringLiteral("krandelmails.png"));
    EXPECT_EQ(MailImageHosting::pictureSource(Option::Ftp, QStringLiteral("https://s.test/"), a, {}),
              QStringLiteral("https://s.test/") + a);
    // Without a link the cloud option has no source, and the empty result comes with an error text
    // so that the caller can stop.
    EXPECT_TRUE(MailImageHosting::pictureSource(Option::Cloud, {}, a, {}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Settings that hold no choice fall back to the attachment, which needs no server.
    EXPECT_EQ(MailImageHosting::optionFor(QString()), Option::Attachment);
    EXPECT_EQ(MailImageHosting::optionSheetLabel(Option::Ftp), QStringLiteral("Current option selected: FTP"));
    // The folder for FTP is empty, meaning the base folder, while cloud paths start at "/".
    EXPECT_EQ(MailImageHosting::uploadItem(QStringLiteral("/p.png"), Option::Ftp, a).remoteFolder, QString());
    EXPECT_EQ(MailImageHosting::uploadItem(QStringLiteral("/p.png"), Option::Cloud, a).remoteFolder,
              QStringLiteral("/"));
}

#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

TEST(ImageMapEmailTest, AreasOfAPageInOrder)
{
    SKTDocument doc;
    // Adds one picture to the page. The defaults are set first, so that the values given here
    // replace them.
    const auto image = [&](const QString &name, QRectF r, const QString &link, int slideshow) {
        auto g = std::make_shared<SKTImage>();
        g->initWithProperties({});
        g->setImageName(name);
        g->setBounds(r);
        g->setLink(link);
        g->setSlideShowNumber(slideshow);
        doc.addInGraphics(g);
    };
    // Does the same for a text object, with the text type deciding whether it may become an area.
    const auto text = [&](const QString &type, QRectF r, const QString &link) {
        auto g = std::make_shared<SKTText>();
        g->initWithProperties({});
        g->setTextType(type);
        g->setBounds(r);
        g->setLink(link);
        doc.addInGraphics(g);
    };
    // image10 is added before image2 but must come after it: names are ordered by their number.
    // Compared as plain text, "image10" would come first.
    image(QStringLiteral("image10"), QRectF(0, 0, 10, 10), QStringLiteral("ten.html"), SKTNone);
    image(QStringLiteral("image2"), QRectF(-20, 5, 100, 50), QStringLiteral("two.html"), SKTNone);
    // The number 4 puts this picture into a slideshow, so its link is not used.
    image(QStringLiteral("image3"), QRectF(0, 0, 10, 10), QStringLiteral("show.html"), 4);
    image(QStringLiteral("image4"), QRectF(0, 0, 10, 10), QStringLiteral("http://"), SKTNone);
    text(QStringLiteral("Text"), QRectF(1, 2, 30, 40), QStringLiteral("text.html"));
    text(QStringLiteral("HTMLSnippet"), QRectF(1, 2, 30, 40), QStringLiteral("snippet.html"));
    auto table = std::make_shared<SKTTable>();
    table->initWithProperties({});
    myTextViewList cells;
    // The two cells lie side by side at x 100 and 150, in the order in which the table holds them.
    // The result lists them the other way round, cell1 before cell0.
    for (int i = 0; i < 2; ++i) {
        auto c = std::make_shared<myTextView>();
        c->setOriginX(100 + i * 50);
        c->setOriginY(200);
        c->setWidth(50);
        c->setHeight(20);
        c->setLink(QStringLiteral("cell%1.html").arg(i));
        cells.append(c);
    }
    table->setCellHelperArray(cells);
    doc.addInGraphics(table);

    const QList<ImageMapArea> areas = ImageMapEmail::areasOf(doc);
    QStringList links;
    for (const ImageMapArea &a : areas)
        links.append(a.href);
    // Addresses without a scheme get one: a mail has no page to resolve them against.
    EXPECT_EQ(links, (QStringList{QStringLiteral("https://two.html"), QStringLiteral("https://ten.html"),
                                  QStringLiteral("https://text.html"), QStringLiteral("https://cell1.html"),
                                  QStringLiteral("https://cell0.html")}));
    // Stops the test here if areas are missing, as the checks below read positions 0 and 3.
    ASSERT_EQ(areas.size(), 5);
    // A picture's area is read by its words: a plain name without a tooltip.
    EXPECT_EQ(areas.at(0), (ImageMapArea{0, 5, 80, 55, QStringLiteral("https://two.html"), QStringLiteral("Picture")}));
    // The cell's area runs from 150 to 200 and from 200 to 220, taken from its own origin and
    // size. Unlike the picture it has no words of its own.
    EXPECT_EQ(areas.at(3), (ImageMapArea{150, 200, 200, 220, QStringLiteral("https://cell1.html"), {}}));
}

// What a mail's sends leave: each send's outcome joined to the record (an
// address is the same whatever its case), what the next send goes to and
// asks about, and the record kept in a file only its user reads.
TEST(SentMailRecordsTest, SendsJoinIntoOneRecordThatTheNextSendFollows)
{
    // The full list of addresses the mail should reach; plan() compares the record with it.
    const QStringList envelope{QStringLiteral("a@x.test"), QStringLiteral("b@x.test"), QStringLiteral("c@x.test"),
                               QStringLiteral("d@x.test")};
    // Each case gives the record before a send, what that send achieved, and what must follow. The
    // outcome's first three lists are the addresses reached, those left unsure and those not sent
    // to.
    const struct
    {
        const char *name;
        SentMailRecord before;
        MailSendOutcome outcome;
        QStringList delivered, unconfirmed, notSent, unsure;
    } cases[] = {
        {"a first send stopped part-way", {}, {{"a@x.test"}, {"b@x.test"}, {"c@x.test", "d@x.test"}, {}},
         {"a@x.test"}, {"b@x.test"}, {"c@x.test", "d@x.test"}, {"b@x.test"}},
        {"a later send confirms one that was unsure", {{"a@x.test"}, {"b@x.test"}},
         {{"B@X.test", "c@x.test"}, {}, {"d@x.test"}, {}},
         {"a@x.test", "B@X.test", "c@x.test"}, {}, {"d@x.test"}, {}},
        {"a later send that reached nobody keeps the unsure", {{"a@x.test"}, {"b@x.test"}},
         {{}, {}, {"c@x.test", "d@x.test"}, {}}, {"a@x.test"}, {"b@x.test"}, {"c@x.test", "d@x.test"}, {"b@x.test"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SentMailRecord r = SentMailRecords::merged(c.before, c.outcome);
        EXPECT_EQ(r.delivered, c.delivered);
        EXPECT_EQ(r.unconfirmed, c.unconfirmed);
        // The plan sorts the envelope: addresses in neither list of the record are still to be
        // sent, and unsure ones are set apart so that the user can be asked.
        const SentMailPlan plan = SentMailRecords::plan(r, envelope);
        EXPECT_EQ(plan.notSent, c.notSent);
        EXPECT_EQ(plan.unsure, c.unsure);
        EXPECT_FALSE(SentMailRecords::reachesEveryone(r, envelope));
    }
    EXPECT_TRUE(SentMailRecords::reachesEveryone({envelope, {}}, envelope));

    QTemporaryDir dir;
    // The "zib" folder does not exist yet; store() has to create it, and its permissions are
    // checked further down.
    SentMailRecords records(dir.path() + QStringLiteral("/zib/sent-mail.json"));
    // The key is made from page, subject and body. The two checks below change the subject and the
    // body in turn, and each must give another key.
    const QString mail = SentMailRecords::mailKey(QStringLiteral("/site/page.xlv"), QStringLiteral("Sale"), "body");
    EXPECT_NE(mail, SentMailRecords::mailKey(QStringLiteral("/site/page.xlv"), QStringLiteral("Sale!"), "body"));
    EXPECT_NE(mail, SentMailRecords::mailKey(QStringLiteral("/site/page.xlv"), QStringLiteral("Sale"), "body 2"));
    EXPECT_FALSE(records.record(mail).has_value());
    ASSERT_TRUE(records.store(mail, {{QStringLiteral("a@x.test")}, {QStringLiteral("b@x.test")}}));
    // A new object on the same path shows that the record comes from the file and not from memory.
    const std::optional<SentMailRecord> kept = SentMailRecords(records.path()).record(mail);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->delivered, QStringList{QStringLiteral("a@x.test")});
    EXPECT_EQ(kept->unconfirmed, QStringList{QStringLiteral("b@x.test")});
    // The owner's read and write bits are masked out, and nothing may be left. Qt reports them
    // under both Owner and User, so both are listed.
    EXPECT_EQ(QFileInfo(records.path()).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions{});
    // The folder must be closed to others as well, for reading and for entering.
    EXPECT_EQ(QFileInfo(QFileInfo(records.path()).absolutePath()).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions{});
    ASSERT_TRUE(records.forget(mail));
    EXPECT_FALSE(records.record(mail).has_value());
}

// A record file damaged in any of the ways a disk, a crash or an editor
// leaves it is never read as "no record" and never written over: every
// write refuses, and set aside it keeps its bytes while the live file
// notes where it went.
TEST(SentMailRecordsTest, AFileThatCannotBeReadIsNeverWrittenOverAndIsSetAside)
{
    const struct
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
    } cases[] = {
        {"truncated", [](const QByteArray &b) { return b.left(b.size() - 9); }},
        {"emptied", [](const QByteArray &) { return QByteArray(); }},
        {"prefixed with NULs", [](const QByteArray &b) { return QByteArray(32, '\0') + b; }},
        {"a JSON array", [](const QByteArray &b) { return "[" + b + "]"; }},
        {"trailing garbage", [](const QByteArray &b) { return b + "xyz"; }},
        {"delivered as a number",
         [](const QByteArray &b) { return QByteArray(b).replace("\"delivered\":[\"a@x.test\"]", "\"delivered\":600"); }},
        {"an address that is not text",
         [](const QByteArray &b) { return QByteArray(b).replace("[\"b@x.test\"]", "[7]"); }},
        {"a NUL inside an address", [](const QByteArray &b) { return QByteArray(b).replace("a@x", QByteArray("a\0@x", 4)); }},
        {"a NUL between entries", [](const QByteArray &b) { return QByteArray(b).replace(",", QByteArray(",\0", 2)); }},
        {"a control byte inside an address", [](const QByteArray &b) { return QByteArray(b).replace("a@x", "a\x02@x"); }},
    };
    // Every kind of damage gets its own folder and a record that was good at first, so the damage
    // is the one thing that differs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        SentMailRecords records(dir.path() + QStringLiteral("/zib/sent-mail.json"));
        const QString mail = SentMailRecords::versionKey(QStringLiteral("Sale"), "body");
        ASSERT_TRUE(records.store(mail, {{QStringLiteral("a@x.test")}, {QStringLiteral("b@x.test")}}));
        const QByteArray damaged = c.damage(testsupport::readFile(records.path()));
        ASSERT_TRUE(testsupport::writeFile(records.path(), damaged));

        // The damage is reported as such, with a reason. A plain "no record" would let the mail go
        // out again to people who already have it.
        const SentMailFindings found = records.find(mail, {}, QStringLiteral("Sale"), QStringLiteral("/p.x"));
        EXPECT_TRUE(found.damaged);
        EXPECT_FALSE(found.damage.isEmpty());
        EXPECT_FALSE(found.exact.has_value());
        QString error;
        // Even a record under another key is refused, because every write replaces the content of
        // the one shared file.
        EXPECT_FALSE(records.store(QStringLiteral("other"), {{QStringLiteral("c@x.test")}, {}}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(records.forget(mail));
        // After the refused store() and forget() the bytes are the same as before, so something
        // can still be recovered from them.
        EXPECT_EQ(testsupport::readFile(records.path()), damaged);

        QString aside;
        // Moves the damaged file to a new name, reported in aside, and starts a readable one in
        // its place that keeps the reason.
        ASSERT_TRUE(records.setAside(found.damage, &aside, &error)) << error.toStdString();
        EXPECT_EQ(testsupport::readFile(aside), damaged);
        EXPECT_EQ(QFileInfo(aside).absolutePath(), QFileInfo(records.path()).absolutePath());
        // The same question now gets a normal answer, and it still names the file set aside, so
        // the gap in the records stays visible.
        const SentMailFindings after = records.find(mail, {}, QStringLiteral("Sale"), QStringLiteral("/p.x"));
        EXPECT_FALSE(after.damaged);
        ASSERT_EQ(after.unreadable.size(), 1);
        EXPECT_EQ(after.unreadable.first().file, aside);
        EXPECT_EQ(after.unreadable.first().reason, found.damage);
        // A second file set aside the same second never lands on the first.
        ASSERT_TRUE(testsupport::writeFile(records.path(), "{"));
        // The live file is broken once more and set aside right away. The name must differ from
        // the first, or the bytes kept there would be lost.
        QString second;
        ASSERT_TRUE(records.setAside(QStringLiteral("again"), &second));
        EXPECT_NE(second, aside);
        EXPECT_EQ(testsupport::readFile(aside), damaged);
    }
}

// The body of a mail as its page's file names it, and the same mail from a
// file of another name or folder: the same once placeless; what the text
// says stays, even where it reads like the page's name.
TEST(SentMailRecordsTest, ThePagesFileNameAndFolderLeaveTheBodyAndItsTextStays)
{
    // Builds a page body in which the name appears in class names, ids and paths, and the folder
    // in one picture path. The words "news" in the text are fixed and not filled in, so they are
    // the same for every name.
    const auto body = [](const QString &name, const QString &folder) {
        return QStringLiteral("<style>.%1_text3{color:red} #%1_carousel1{}</style>"
                              "<link href=\"%1/full.css\"><img src=\"%2/%1/%1.png\"><img src='%1/image1@2x.png'>"
                              "<div class=\"box %1_text3\" style=\"background:url(%1/back.png)\">Here is the news. "
                              "Old issues: example.com/news/ and news.example.org, news_2024 or breaking-news/</div>")
            .arg(name, folder)
            .toUtf8();
    };
    // Passes the page's folder and name along with the body, as placelessBody() cannot tell from
    // the body alone what belongs to the place.
    const auto placeless = [&](const QString &name, const QString &folder) {
        return SentMailRecords::placelessBody(body(name, folder), {folder}, {name});
    };
    // The reference uses the name "news" on purpose: it is also a word of the text, which makes it
    // the hardest name to remove from the markup alone.
    const QByteArray news = placeless(QStringLiteral("news"), QStringLiteral("/work/site"));
    const struct
    {
        const char *name, *folder;
    } others[] = {{"copy", "/work/site"}, {"news", "/home/ann/moved"}, {"open-day", "/tmp/w/TempWork"}};
    // One page differs in name, one in folder and one in both, the last with a hyphen in its name.
    // All must give the same bytes as the reference.
    for (const auto &o : others) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(placeless(QLatin1String(o.name), QLatin1String(o.folder)), news)
            << placeless(QLatin1String(o.name), QLatin1String(o.folder)).toStdString() << "\n" << news.toStdString();
    }
    // Equal results could also come from removing too much, so the words of the text are looked
    // for one by one.
    for (const char *word : {"the news. ", "example.com/news/", " news.example.org", "breaking-news/"})
        EXPECT_TRUE(news.contains(word)) << word << " in " << news.toStdString();
    // The opposite check: the name in the markup and the folder are really gone.
    EXPECT_FALSE(news.contains("news_text3"));
    EXPECT_FALSE(news.contains("/work/site"));
    // Another text is another mail.
    QByteArray edited = body(QStringLiteral("copy"), QStringLiteral("/work/site"));
    // A single changed character in the text must lead to another body, and with it to another
    // version of the mail.
    edited.replace("Here is the news.", "Here is the news!");
    EXPECT_NE(SentMailRecords::placelessBody(edited, {QStringLiteral("/work/site")}, {QStringLiteral("copy")}), news);
}

// A mail version is found wherever its page lies; an edit sent from the
// same page with the same subject, or from a page a version was sent from,
// finds who has the earlier versions; another subject is another mail.
// Records of before versions are found by their old key.
TEST(SentMailRecordsTest, VersionsOfAMailAreFoundWhereverItsPageLies)
{
    QTemporaryDir dir;
    SentMailRecords records(dir.path() + QStringLiteral("/sent-mail.json"));
    // Three versions of one mail, with the same subject and different bodies. These keys hold no
    // page, unlike those of mailKey().
    const QString first = SentMailRecords::versionKey(QStringLiteral("Sale"), "body 1");
    const QString second = SentMailRecords::versionKey(QStringLiteral("Sale"), "body 2");
    const QString third = SentMailRecords::versionKey(QStringLiteral("Sale"), "body 3");
    EXPECT_NE(first, SentMailRecords::versionKey(QStringLiteral("Sale!"), "body 1"));
    // The record names its subject, the page it was sent from and its lineage. As the first
    // version it is its own lineage.
    SentMailRecord r1{{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}, {QStringLiteral("c@x.test")},
                      QStringLiteral("Sale"), {QStringLiteral("/site/page.x")}, first, {}, {}};
    ASSERT_TRUE(records.store(first, r1));

    // The page has a new folder and name, yet the version key alone is enough to find the record,
    // and no earlier version is reported.
    const SentMailFindings moved = records.find(first, {}, QStringLiteral("Sale"), QStringLiteral("/elsewhere/renamed.x"));
    ASSERT_TRUE(moved.exact.has_value());
    EXPECT_EQ(moved.exactKey, first);
    EXPECT_EQ(moved.exact->delivered.size(), 2);
    EXPECT_TRUE(moved.earlier.isEmpty());

    // The second body has no record, so subject and page lead to the first version. Those reached
    // and the unsure one, c, are both listed, since each of them may have it.
    const SentMailFindings edited = records.find(second, {}, QStringLiteral("Sale"), QStringLiteral("/site/page.x"));
    EXPECT_FALSE(edited.exact.has_value());
    EXPECT_EQ(edited.earlier, (QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test"), QStringLiteral("c@x.test")}));
    EXPECT_EQ(edited.lineage, first);
    EXPECT_TRUE(edited.earlierWhen.isValid());
    // Subject and page must both match; changing either one, here and in the next line, finds
    // nothing.
    EXPECT_TRUE(records.find(second, {}, QStringLiteral("Winter"), QStringLiteral("/site/page.x")).earlier.isEmpty());
    EXPECT_TRUE(records.find(second, {}, QStringLiteral("Sale"), QStringLiteral("/other/page.x")).earlier.isEmpty());

    // The second version, sent from a copy: a third one sent from that copy
    // knows both earlier ones through their lineage.
    SentMailRecord r2{{QStringLiteral("d@x.test")}, {}, QStringLiteral("Sale"), {QStringLiteral("/copy/page.x")}, first, {}, {}};
    ASSERT_TRUE(records.store(second, r2));
    const SentMailFindings later = records.find(third, {}, QStringLiteral("Sale"), QStringLiteral("/copy/page.x"));
    // Only the second record names /copy/page.x. Its lineage leads on to the first, so d is joined
    // by a, b and c, which makes 4.
    EXPECT_EQ(later.earlier.size(), 4);

    // An older key includes the page, so it cannot be derived from the new one; find() takes it as
    // a separate argument.
    const QString legacy = SentMailRecords::mailKey(QStringLiteral("/site/page.x"), QStringLiteral("Old"), "digest");
    ASSERT_TRUE(records.store(legacy, {{QStringLiteral("e@x.test")}, {}}));
    const SentMailFindings old = records.find(SentMailRecords::versionKey(QStringLiteral("Old"), "digest"), legacy,
                                              QStringLiteral("Old"), QStringLiteral("/site/page.x"));
    ASSERT_TRUE(old.exact.has_value());
    // The key returned is the one the record is stored under, which a caller needs for replacing
    // or forgetting it.
    EXPECT_EQ(old.exactKey, legacy);

    // While a send is under way: those its taken messages reached have it,
    // the message going may, the rest of the send is not in the record.
    const SentMailRecord during = SentMailRecords::during(
        r1, {QStringLiteral("c@x.test"), QStringLiteral("f@x.test")}, {QStringLiteral("g@x.test")});
    // c was unsure in r1 and is in a message taken now, so it moves to the delivered ones; f is
    // added behind it.
    EXPECT_EQ(during.delivered, (QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test"),
                                             QStringLiteral("c@x.test"), QStringLiteral("f@x.test")}));
    // The message under way leaves g unsure. If the program ends at this moment, the record
    // already says that g may have the mail.
    EXPECT_EQ(during.unconfirmed, QStringList{QStringLiteral("g@x.test")});
}
