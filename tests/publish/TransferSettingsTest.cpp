// The publishing settings: value rules, the password's place and the saved list.
#include "PublishTestSupport.h"

#include "publish/UploadFTPS.h"

using namespace publishtest;

namespace {

// Checks the publishing settings in two groups. The rule tests run tables of input and expected
// text through static functions of TransferSettings, so they need no stored state. The fixture
// tests share one settings object and its defaults file: useServer fills in a connection, then the
// tests read it back through an UploadFTPS snapshot or the saved list. They also search the raw
// defaults file to prove that no password was written there.
struct Case
{
    const char *input;
    const char *expected;
};

TEST(TransferSettingsRules, PortKeepsOnlyDigits)
{
    // The result stays text, so leading zeros survive: "0021" is not shortened to "21".
    const Case cases[] = {{"2a1 ", "21"}, {"abc", ""}, {"", ""}, {" 2 2 ", "22"}, {"0021", "0021"}};
    for (const Case &c : cases)
        EXPECT_EQ(TransferSettings::portDigits(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(TransferSettingsRules, EffectivePortFollowsTheProtocol)
{
    EXPECT_EQ(TransferSettings::effectivePort(QString(), QStringLiteral("FTP")), 21);
    EXPECT_EQ(TransferSettings::effectivePort(QString(), QString()), 21);
    EXPECT_EQ(TransferSettings::effectivePort(QString(), QStringLiteral("FTPS")), 21);
    EXPECT_EQ(TransferSettings::effectivePort(QString(), QStringLiteral("SFTP")), 22);
    // A port of "0" counts as not set, so SFTP falls back to 22 just as it does for an empty
    // string.
    EXPECT_EQ(TransferSettings::effectivePort(QStringLiteral("0"), QStringLiteral("SFTP")), 22);
    EXPECT_EQ(TransferSettings::effectivePort(QStringLiteral("2222"), QStringLiteral("SFTP")), 2222);
}

TEST(TransferSettingsRules, PathChecks)
{
    // At most one slash goes from each end, so "//web//" still has one on both sides. Backslashes
    // at the ends are dropped too, spaces vanish even inside a name, and the inner "//" of a URL
    // stays.
    const Case cases[] = {{"/web/site/", "web/site"}, {"//web//", "/web/"}, {"my site", "mysite"},
                          {"\\web\\", "web"},        {"/", ""},              {"", ""},
                          {"public_html", "public_html"}, {"http://x.org/", "http://x.org"}};
    for (const Case &c : cases)
        EXPECT_EQ(TransferSettings::pathChecks(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(TransferSettingsRules, URLCheckAddsASchemeOnlyWhereNoneIsNamed)
{
    // "httpbin.org" shows that beginning with "http" is not enough to count as having a scheme.
    // Text of four characters or fewer comes back unchanged: "abcd" stays, while "abcde" gains the
    // prefix.
    const Case cases[] = {{"example.com", "http://example.com"}, {"https://x.org", "https://x.org"},
                          {"HTTP://x.org", "HTTP://x.org"},       {"httpbin.org", "http://httpbin.org"},
                          {"ftp", "ftp"},                         {"abcd", "abcd"},
                          {"abcde", "http://abcde"},              {"http://x.org", "http://x.org"}};
    for (const Case &c : cases)
        EXPECT_EQ(TransferSettings::URLCheck(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

using TransferSettingsTest = PublishFixture;

TEST_F(TransferSettingsTest, SnapshotReadsDefaultsAndThePasswordFromTheSecretStore)
{
    UploadFTPS t;
    t.grabCurrentSettings(*settings);
    EXPECT_EQ(t.FTPProtocolType_local, QStringLiteral("FTP"));
    EXPECT_EQ(t.portnumber_local, 21);
    EXPECT_TRUE(t.FTPPassiveMode);
    EXPECT_EQ(t.remoteDirectory_local, QString());

    // Port 0 leaves the choice to the protocol, hence the 22 expected below.
    useServer(QStringLiteral("SFTP"), 0, QStringLiteral("ann"), QStringLiteral("s3cret"), QStringLiteral("web"), false);
    t.grabCurrentSettings(*settings);
    EXPECT_EQ(t.FTPProtocolType_local, QStringLiteral("SFTP"));
    EXPECT_EQ(t.portnumber_local, 22);
    EXPECT_FALSE(t.FTPPassiveMode);
    EXPECT_EQ(t.password_local, QStringLiteral("s3cret"));
    // Searching the file's bytes catches the password under any key; the next check covers only
    // its own key.
    EXPECT_FALSE(testsupport::readFile(defaults->storagePath()).contains("s3cret"));
    EXPECT_FALSE(defaults->hasStoredValue(TransferKeys::password));

    // Another account has no password until one is given.
    settings->setValue(TransferKeys::username, QStringLiteral("bob"));
    EXPECT_EQ(settings->password(), QString());
}

TEST_F(TransferSettingsTest, SavedListKeepsOneEntryPerConnectionAndNoPassword)
{
    useServer(QStringLiteral("FTP"), 2121, QStringLiteral("ann"), QStringLiteral("first"), QStringLiteral("web"));
    settings->setValue(TransferKeys::baseurl, QStringLiteral("http://a.org"));
    EXPECT_TRUE(settings->addToSavedList(settings->record()));
    EXPECT_FALSE(settings->addToSavedList(settings->record()));

    // A new password and base URL: still one entry, the secret follows.
    ASSERT_TRUE(settings->setPassword(QStringLiteral("second")));
    settings->setValue(TransferKeys::baseurl, QStringLiteral("http://b.org"));
    // False means no entry was added: the base URL is not part of what tells connections apart.
    EXPECT_FALSE(settings->addToSavedList(settings->record()));
    ASSERT_EQ(settings->savedList().size(), 1);
    const QVariantMap entry = settings->savedList()[0].toMap();
    // The entry was added while the password was "first", so the secret is looked up at call time,
    // not frozen with the entry.
    EXPECT_EQ(settings->passwordForEntry(entry), QStringLiteral("second"));
    EXPECT_FALSE(entry.contains(TransferKeys::password));
    // The row still shows a.org: adding the same connection again leaves the stored entry as it
    // was.
    EXPECT_EQ(TransferSettings::rowText(entry), QStringLiteral("FTP ann 127.0.0.1\nhttp://a.org\nweb\n"));

    // Another protocol is another connection.
    settings->setValue(TransferKeys::connectiontype, QStringLiteral("SFTP"));
    EXPECT_TRUE(settings->addToSavedList(settings->record()));
    EXPECT_EQ(settings->savedList().size(), 2);
    EXPECT_FALSE(testsupport::readFile(defaults->storagePath()).contains("second"));
    EXPECT_FALSE(testsupport::readFile(defaults->storagePath()).contains("first"));

    // Choose makes an entry current, with its password; Delete removes it.
    settings->chooseSavedEntry(entry);
    // The current settings were SFTP with b.org, so both values must come from the chosen entry.
    EXPECT_EQ(settings->connectionType(), QStringLiteral("FTP"));
    EXPECT_EQ(settings->value(TransferKeys::baseurl), QStringLiteral("http://a.org"));
    EXPECT_EQ(settings->password(), QStringLiteral("second"));
    EXPECT_TRUE(settings->removeSavedEntry(0));
    // An index past the end is refused and leaves the list alone.
    EXPECT_FALSE(settings->removeSavedEntry(5));
    ASSERT_EQ(settings->savedList().size(), 1);
    // Index 0 was the FTP entry, added first, so the SFTP one remains.
    EXPECT_EQ(settings->savedList()[0].toMap().value(TransferKeys::connectiontype).toString(), QStringLiteral("SFTP"));
}

} // namespace
