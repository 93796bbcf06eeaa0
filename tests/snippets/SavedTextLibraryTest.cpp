// The saved-text collection without its window: the list under
// "savedTextArray" checked after each step, and a second process sharing it.
#include "SavedTextRecords.h"
#include "TestSupport.h"
#include "edition/SavedTextLibrary.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using savedtexts::Records;

// Drives a SavedTextLibrary the way a window would: fields are set by hand, then add, save, delete
// or select is called on it. Records are seeded with keep() or saved through the library, and
// stored() reads them back from a settings file in a temporary directory. The fields, the selected
// row and that file are checked against each other, so a save that stayed in memory would fail.
// The last two tests form a pair, one starting the other as a second process on the same file.
class SavedTextLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { store = std::make_unique<UserDefaults>(temp.path() + QStringLiteral("/defaults.json")); }

    void keep(const Records &records) { store->setArray(savedtexts::toList(records), QStringLiteral("savedTextArray")); }
    // What the settings hold, read from the file.
    Records stored() const
    {
        // Opens a second UserDefaults on the same path for each call, so the result comes from
        // what was written out and not from what `store` still holds in memory. A save therefore
        // has to reach the file by itself before this is called.
        return savedtexts::fromList(UserDefaults(store->storagePath()).arrayForKey(QStringLiteral("savedTextArray")));
    }

    // Declared before `store` because members are destroyed in reverse order: the directory has to
    // outlast the object that writes into it.
    QTemporaryDir temp;
    std::unique_ptr<UserDefaults> store;
};

} // namespace

TEST_F(SavedTextLibraryTest, AnEmptyListShowsNothing)
{
    SavedTextLibrary library(store.get());
    library.refreshTableView();
    EXPECT_EQ(library.countLine(), QStringLiteral("0 text saved"));
    EXPECT_TRUE(library.title.isEmpty());
    EXPECT_TRUE(library.text.isEmpty());
    EXPECT_TRUE(library.indexField.isEmpty());
    // -1 means that no row is selected, matching the empty index field.
    EXPECT_EQ(library.selectedRow(), -1);
}

TEST_F(SavedTextLibraryTest, AddThenSaveAppendsAndSelects)
{
    keep({{"Address", "1 Main St"}, {"Greeting", "Hello"}});
    SavedTextLibrary library(store.get());
    library.refreshTableView();
    EXPECT_EQ(library.countLine(), QStringLiteral("2 text saved"));
    // Add only prepares the fields. The index becomes the record count, here 2, which is one past
    // the last row, and the list grows only with the save below.
    library.addNewSavedTextRecord();
    EXPECT_EQ(library.indexField, QStringLiteral("2"));
    EXPECT_TRUE(library.title.isEmpty() && library.text.isEmpty());
    library.title = QStringLiteral("Disclaimer");
    library.text = QStringLiteral("No warranty.");
    // Index 2 equals the count, so this save appends where a lower index would replace.
    library.updateCurrentTextRecord();
    EXPECT_EQ(stored(), Records({{"Address", "1 Main St"}, {"Greeting", "Hello"}, {"Disclaimer", "No warranty."}}));
    EXPECT_EQ(library.selectedRow(), 2);
    EXPECT_EQ(library.title, QStringLiteral("Disclaimer"));
    EXPECT_EQ(library.countLine(), QStringLiteral("3 text saved"));
}

TEST_F(SavedTextLibraryTest, EditReplacesInPlace)
{
    keep({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    SavedTextLibrary library(store.get());
    library.selectRow(1);
    EXPECT_EQ(library.title, QStringLiteral("B"));
    library.text = QStringLiteral("b, edited");
    // Index 1 names an existing record, so it is overwritten where it stands. Only the text was
    // changed, so the title "B" that selectRow() loaded is saved back with it.
    library.updateCurrentTextRecord();
    EXPECT_EQ(stored(), Records({{"A", "a"}, {"B", "b, edited"}, {"C", "c"}}));
    EXPECT_EQ(library.selectedRow(), 1);
}

TEST_F(SavedTextLibraryTest, DeleteAtOnePastTheEndDeletesNothing)
{
    keep({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    SavedTextLibrary library(store.get());
    library.refreshTableView();
    library.addNewSavedTextRecord();
    ASSERT_EQ(library.indexField, QStringLiteral("3"));
    library.deleteSavedTextRecord();
    EXPECT_EQ(stored(), Records({{"A", "a"}, {"B", "b"}, {"C", "c"}}));
    // Nor does a field that holds no position.
    library.indexField = QStringLiteral("x");
    // QString::toInt() gives 0 for "x" and for an empty string alike, so a delete that ignored the
    // failed conversion would remove "A".
    library.deleteSavedTextRecord();
    library.indexField.clear();
    library.deleteSavedTextRecord();
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(SavedTextLibraryTest, DeleteShowsTheRecordThatMovedUpOrTheFirst)
{
    keep({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    SavedTextLibrary library(store.get());
    library.selectRow(2);
    library.deleteSavedTextRecord();
    EXPECT_EQ(stored(), Records({{"A", "a"}, {"B", "b"}}));
    // Row 2 was the last, so no record moved up into its place and the selection falls back to row
    // 0.
    EXPECT_EQ(library.selectedRow(), 0);
    EXPECT_EQ(library.title, QStringLiteral("A"));

    library.selectRow(0);
    library.deleteSavedTextRecord();
    EXPECT_EQ(stored(), Records({{"B", "b"}}));
    EXPECT_EQ(library.title, QStringLiteral("B"));
    // No new selection is needed: after the delete above, the fields already show "B", which moved
    // up to row 0.
    library.deleteSavedTextRecord();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(library.title.isEmpty() && library.indexField.isEmpty());
}

// Disabled on purpose: the next test runs it as its second process
// (ctest lists it as not run).
TEST(SavedTextSecondProcess, DISABLED_AppendsToTheSharedStore)
{
    const QString path = qEnvironmentVariable("ZIB_SAVED_TEXT_STORE");
    // Stops here when the variable is missing, as when disabled tests are run by hand, before a
    // store is opened on an empty path.
    ASSERT_FALSE(path.isEmpty());
    UserDefaults store(path);
    SavedTextLibrary library(&store);
    library.refreshTableView();
    ASSERT_EQ(library.count(), 1);
    EXPECT_EQ(library.title, QStringLiteral("From the first"));
    library.addNewSavedTextRecord();
    library.title = QStringLiteral("From the second");
    library.text = QStringLiteral("two");
    library.updateCurrentTextRecord();
}

TEST_F(SavedTextLibraryTest, SavedTextsAreThereForASecondProcess)
{
    SavedTextLibrary library(store.get());
    library.refreshTableView();
    library.addNewSavedTextRecord();
    library.title = QStringLiteral("From the first");
    library.text = QStringLiteral("one");
    library.updateCurrentTextRecord();

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZIB_SAVED_TEXT_STORE"), store->storagePath());
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test program again. The first flag is needed because gtest skips DISABLED_
    // tests, and the filter keeps the child to that one test; without it the child would run this
    // test too and start further processes.
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=SavedTextSecondProcess.DISABLED_AppendsToTheSharedStore")});
    ASSERT_TRUE(second.waitForFinished(testsupport::scaledMs(60000)))
        << "the second process did not end: " << second.readAll().toStdString();
    // A failed check in the child makes its exit code non-zero, and the merged channels bring its
    // messages into this failure.
    ASSERT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    // The first process sees the second one's text at its next refresh, and
    // its own next save keeps it.
    library.refreshTableView();
    EXPECT_EQ(library.count(), 2);
    library.addNewSavedTextRecord();
    library.title = QStringLiteral("Again from the first");
    library.updateCurrentTextRecord();
    // The last text is empty because Add cleared the field and only a title was set. The middle
    // record shows that the save did not write back a list read before the child ran.
    EXPECT_EQ(stored(), Records({{"From the first", "one"}, {"From the second", "two"}, {"Again from the first", ""}}));
}
