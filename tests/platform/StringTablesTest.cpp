#include <gtest/gtest.h>
#include "platform/StringTables.h"
#include "TestSupport.h"
#include <QTemporaryDir>

namespace {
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

TEST_F(TablesFixture, ACountTakesTheFormOfItsNumberInTheUsersLanguage)
{
    testsupport::writeFile(dir.path() + "/Localizable.de.json",
                           R"({"%1 recipient": "%1 Empfänger", "%1 recipients": "%1 Empfänger insgesamt"})");
    StringTables::setLanguages({"en"});
    EXPECT_EQ(StringTables::counted(1, "%1 recipient", "%1 recipients"), "1 recipient");
    EXPECT_EQ(StringTables::counted(0, "%1 recipient", "%1 recipients"), "0 recipients");
    EXPECT_EQ(StringTables::counted(251, "%1 recipient", "%1 recipients"), "251 recipients");
    StringTables::setLanguages({"de"});
    EXPECT_EQ(StringTables::counted(1, "%1 recipient", "%1 recipients"), QString::fromUtf8("1 Empfänger"));
    EXPECT_EQ(StringTables::counted(2, "%1 recipient", "%1 recipients"), QString::fromUtf8("2 Empfänger insgesamt"));
}
