/*
 * Tests the lookup of translated texts in JSON tables named by table and language, and the choice
 * of plural forms by count. The fixture writes small tables to a temporary folder and points the
 * static StringTables settings there, so each test only has to set its languages before looking
 * anything up. Where no table, entry or usable string is found, the given English text comes back.
 */
#include <gtest/gtest.h>
#include "platform/StringTables.h"
#include "TestSupport.h"
#include <QTemporaryDir>

namespace {
// The tables path and the languages are shared by the whole process. They are saved before
// anything is changed and put back after each test, so other tests see their own settings.
struct TablesFixture : ::testing::Test {
    QTemporaryDir dir;
    QString savedPath;
    QStringList savedLanguages;
    void SetUp() override
    {
        savedPath = StringTables::tablesPath();
        savedLanguages = StringTables::languages();
        testsupport::writeFile(dir.path() + "/UndoStrings.de.json",
                               R"({"Paste": "Einsetzen", "Move": "Bewegen", "Change of %@": "Änderung von %@"})");
        // This table lacks "Paste", which must then come from the de table, and gives "Number" a
        // value that is not a string.
        testsupport::writeFile(dir.path() + "/UndoStrings.de_CH.json", R"({"Move": "Verschieben", "Number": 3})");
        testsupport::writeFile(dir.path() + "/SKTError.de.json", "{ not json");
        StringTables::setTablesPath(dir.path());
    }
    void TearDown() override
    {
        StringTables::setTablesPath(savedPath);
        StringTables::setLanguages(savedLanguages);
    }
};
} // namespace

TEST_F(TablesFixture, LooksUpMostSpecificLanguageThenFallsBack)
{
    // The encoding suffix is dropped and the general language added behind the specific one, which
    // sets the order in which tables are searched.
    StringTables::setLanguages({"de_CH.UTF-8"});
    EXPECT_EQ(StringTables::languages(), (QStringList{"de_CH", "de"}));
    struct Case { QString key, table, value, expected; };
    const QList<Case> cases = {
        {"Move", "UndoStrings", "", "Verschieben"},                  // de_CH wins over de
        {"Paste", "UndoStrings", "", "Einsetzen"},                   // from the general language
        {"Change of %@", "UndoStrings", "", QString::fromUtf8("Änderung von %@")},
        {"Nudge", "UndoStrings", "", "Nudge"},                       // no entry: the key
        {"Number", "UndoStrings", "", "Number"},                     // non-string entries ignored
        {"description2", "SKTError", "An unknown error occurred.", "An unknown error occurred."},
        {"Paste", "NoSuchTable", "", "Paste"},
        {"Paste", "../UndoStrings", "", "Paste"},                    // a table name is not a path
    };
    for (const Case &c : cases)
        EXPECT_EQ(StringTables::localized(c.key, c.table, c.value), c.expected) << c.key.toStdString();
}

// The languages change within one process, so a table or a miss remembered from an earlier
// language must not answer for a later one. With "de" alone "Move" is "Bewegen", not the Swiss
// "Verschieben".
TEST_F(TablesFixture, EnglishNeedsNoFileAndLanguageChangeReloads)
{
    StringTables::setLanguages({"en_GB"});
    EXPECT_EQ(StringTables::localized("Paste", "UndoStrings"), "Paste");
    StringTables::setLanguages({"C"});
    EXPECT_TRUE(StringTables::languages().isEmpty());
    EXPECT_EQ(StringTables::localized("Move", "UndoStrings"), "Move");
    StringTables::setLanguages({"de"});
    EXPECT_EQ(StringTables::localized("Move", "UndoStrings"), "Bewegen");
}

// A text for counts takes the form the count has in the user's language:
// English one and other by default, a table's forms where it gives them
// (Polish one, few and many), "other" where a form is missing.
TEST_F(TablesFixture, CountsTakeTheirLanguagesPluralForm)
{
    // The entries are keyed by the plural English text, the second argument of localizedCount, and
    // hold an object of forms instead of a string.
    testsupport::writeFile(dir.path() + "/Localizable.pl.json",
                           R"({"%1 recipients": {"one": "%1 odbiorca", "few": "%1 odbiorcy", "many": "%1 odbiorców"},
                               "%1 files": {"other": "%1 plików"}})");
    StringTables::setTablesPath(dir.path());
    struct Case { const char *language; qint64 n; const char *expected; };
    // Polish takes "few" for counts ending in 2 to 4, except 12 to 14: 3 and 22 are few, 12 is
    // many. Only 1 itself is "one", so 251 is many although it ends in 1.
    const Case cases[] = {
        {"en", 1, "1 recipient"}, {"en", 0, "0 recipients"}, {"en", 251, "251 recipients"},
        {"pl", 1, "1 odbiorca"}, {"pl", 3, "3 odbiorcy"}, {"pl", 12, "12 odbiorców"}, {"pl", 22, "22 odbiorcy"},
        {"pl", 251, "251 odbiorców"},
        {"de", 1, "1 recipient"}, // no table: English
    };
    for (const Case &c : cases) {
        StringTables::setLanguages({QString::fromLatin1(c.language)});
        EXPECT_EQ(StringTables::localizedCount("%1 recipient", "%1 recipients", c.n), QString::fromUtf8(c.expected))
            << c.language << " " << c.n;
    }
    StringTables::setLanguages({"pl"});
    // Five is "many" in Polish, but this entry has only "other", which is used before any English
    // text.
    EXPECT_EQ(StringTables::localizedCount("%1 file", "%1 files", 5), QString::fromUtf8("5 plików"));
    // Further markers are the caller's.
    StringTables::setLanguages({"en"});
    // The count has already filled %1, so arg() puts its text into %2, the lowest marker left.
    EXPECT_EQ(StringTables::localizedCount("%1 recipient on %2", "%1 recipients on %2", 2).arg("Monday"),
              "2 recipients on Monday");
    // Russian goes by the last digits, so 21 is "one" but 11 is "many". French counts 0 as "one",
    // Japanese has a single form, and "en_GB" must follow the rule for English.
    const struct { const char *language; qint64 n; const char *form; } forms[] = {
        {"ru", 21, "one"}, {"ru", 11, "many"}, {"ru", 24, "few"}, {"fr", 0, "one"}, {"fr", 2, "other"},
        {"cs", 4, "few"}, {"cs", 5, "other"}, {"ja", 1, "other"}, {"en_GB", 1, "one"},
    };
    for (const auto &f : forms)
        EXPECT_EQ(StringTables::pluralCategory(QString::fromLatin1(f.language), f.n), QString::fromLatin1(f.form))
            << f.language << " " << f.n;
}
