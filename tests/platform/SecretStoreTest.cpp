/*
 * Exercises the secret store on files in temporary folders: secrets are written, read back by a
 * second store on the same path, replaced and removed. The raw file is checked beside the answers,
 * for its permission bits and for secrets that should be gone from it. A damaged file must give an
 * error that does not repeat its contents, and must itself stay as it was.
 */
#include <gtest/gtest.h>
#include "platform/SecretStore.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
mode_t modeOf(const QString &path)
{
    // A file that cannot be examined gives mode 0, which equals neither of the modes expected
    // below, so a missing file fails the check.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}
} // namespace

TEST(SecretStore, KeepsSecretsPerAccountInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/zib/secrets.json";
    // Each of the other two accounts differs from the first in one field only, the user or the
    // service, so a lookup that ignored either would return the wrong secret.
    const SecretStore::Account ftp{"ftp", "ftp.example.org", "anna"};
    const SecretStore::Account ftpOther{"ftp", "ftp.example.org", "ben"};
    const SecretStore::Account smtp{"smtp", "ftp.example.org", "anna"};
    {
        SecretStore store(path);
        EXPECT_EQ(store.backendName(), "file");
        EXPECT_FALSE(store.secret(ftp).has_value());
        // Quotes and a letter outside ASCII must survive the JSON file. The later call for the
        // same account must replace this value.
        ASSERT_TRUE(store.setSecret(ftp, QString::fromUtf8("pä$$ \"w0rd\"")));
        ASSERT_TRUE(store.setSecret(ftpOther, "second"));
        ASSERT_TRUE(store.setSecret(smtp, "mail"));
        ASSERT_TRUE(store.setSecret(ftp, QString::fromUtf8("pä$$ \"w0rd\" new")));
    }
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(dir.path() + "/zib"), 0700u);

    SecretStore again(path);
    EXPECT_EQ(again.secret(ftp).value_or(""), QString::fromUtf8("pä$$ \"w0rd\" new"));
    EXPECT_EQ(again.secret(ftpOther).value_or(""), "second");
    EXPECT_EQ(again.secret(smtp).value_or(""), "mail");
    EXPECT_FALSE(again.secret({"ftp", "other.example.org", "anna"}).has_value());

    ASSERT_TRUE(again.setSecret(smtp, ""));   // an empty secret removes
    ASSERT_TRUE(again.removeSecret(ftpOther));
    ASSERT_TRUE(again.removeSecret(ftpOther)); // nothing left to remove is fine
    EXPECT_FALSE(again.secret(smtp).has_value());
    EXPECT_FALSE(again.secret(ftpOther).has_value());
    EXPECT_TRUE(again.secret(ftp).has_value());
    // Reading the raw file shows that removed secrets are gone from the disk, not merely hidden
    // from lookups.
    const QByteArray file = testsupport::readFile(path);
    EXPECT_FALSE(file.contains("second"));
    EXPECT_FALSE(file.contains("mail\""));
}

TEST(SecretStore, FileOpenToOthersIsClosedAndBadFileReportsWithoutSecret)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/secrets.json";
    ASSERT_TRUE(testsupport::writeFile(path, R"({"entries":[{"service":"ftp","server":"h","user":"u","secret":"s3cret"}]})"));
    ::chmod(QFile::encodeName(path).constData(), 0644);
    SecretStore store(path);
    EXPECT_EQ(store.secret({"ftp", "h", "u"}).value_or(""), "s3cret");
    EXPECT_EQ(modeOf(path), 0600u);

    // The file is replaced under a store that has already read it, so the next lookup must go by
    // the file as it now stands.
    ASSERT_TRUE(testsupport::writeFile(path, "s3cret garbage"));
    EXPECT_FALSE(store.secret({"ftp", "h", "u"}).has_value());
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_FALSE(store.lastError().contains("s3cret"));
    // An unreadable store is not overwritten, so nothing else in it is lost.
    EXPECT_FALSE(store.setSecret({"ftp", "h", "v"}, "x"));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("s3cret garbage"));
}

TEST(SecretStore, DefaultFileLivesUnderTheDataFolder)
{
    EXPECT_EQ(SecretStore::defaultStoragePath(), qEnvironmentVariable("XDG_DATA_HOME") + "/zib/secrets.json");
}
