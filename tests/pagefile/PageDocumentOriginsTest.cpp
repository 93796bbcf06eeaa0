// A page's copy remembers the document it came from: only another page
// written into the document counts as a save the copy does not hold. A file
// merely touched, or written anew with the same page, is no such save, so it
// asks no question; a document gone holds nobody's work, and a copy whose
// origin is not known is not held back.
#include "PageFileTestUtil.h"
#include "../site/SiteTestUtil.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace pagefiletest;

namespace {

// Each value is one thing that can befall a saved page document after a copy was read from it. The
// parameterized test saves a page, reads it into a second document, applies the event and asks
// PageDocumentOrigins whether the document has changed since. SavedWithAnotherPage is the one row
// that expects yes. NeverNoted writes another page too, but its note is forgotten first, so the
// answer is no. The fixture puts the edition settings back after each row.
enum class Meanwhile { Nothing, Touched, CopiedOverWithTheSamePage, SavedWithAnotherPage, Removed, NeverNoted };

struct OriginRow
{
    // Becomes the last part of the test's name through the lambda at the end, so it must be unique
    // among the rows and hold just letters, digits and underscores.
    const char *name;
    Meanwhile meanwhile;
    bool changed;
};

// EditionSettings is one shared object, so SetUp copies it before switching to the saving edition
// and TearDown puts the copy back for the tests that follow.
class PageDocumentOriginsTest : public ::testing::TestWithParam<OriginRow>
{
protected:
    void SetUp() override
    {
        m_saved = EditionSettings::shared();
        useSavingEdition(m_temp.path() + QStringLiteral("/work"));
    }
    void TearDown() override { EditionSettings::shared() = m_saved; }

    // Builds a new document on each call, so a second call with the same path and another text
    // replaces the first page. The check is EXPECT and not ASSERT because gtest's fatal checks
    // can't be used in a function that returns a value.
    QString savePage(const QString &path, const QString &text)
    {
        SKTDocument doc;
        sitetest::fillPage(doc, QStringLiteral("Home"), QStringLiteral("Home"), text);
        QString error;
        EXPECT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();
        return path;
    }

    QTemporaryDir m_temp;

private:
    EditionSettings m_saved;
};

} // namespace

TEST_P(PageDocumentOriginsTest, OnlyAnotherPageWrittenIntoTheDocumentCounts)
{
    const OriginRow row = GetParam();
    const QString package = savePage(m_temp.path() + QStringLiteral("/Home.varudid"), QStringLiteral("First"));
    SKTDocument copy;
    QString error;
    ASSERT_TRUE(PageFileRead(copy).readFromURL(package, &error)) << error.toStdString();
    const QString work = copy.tempSavePathLocal();
    const QString name = copy.pageName();
    // The read above is what notes the origin, so the note can be dropped only after it.
    if (row.meanwhile == Meanwhile::NeverNoted)
        PageDocumentOrigins::forgetFolder(work);

    switch (row.meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::Touched: {
        // The first entry is the access time, left alone by UTIME_OMIT; the second sets the
        // modification time to 12345 seconds after the epoch. The bytes stay the same.
        struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(package).constData(), times, 0), 0);
        break;
    }
    case Meanwhile::CopiedOverWithTheSamePage: {
        const QString twin = m_temp.path() + QStringLiteral("/twin.varudid");
        ASSERT_TRUE(QFile::copy(package, twin));
        // The system rename puts the twin in place of the existing file, which QFile::rename
        // refuses to do. The path then names a different file with equal bytes.
        ASSERT_EQ(::rename(QFile::encodeName(twin).constData(), QFile::encodeName(package).constData()), 0);
        break;
    }
    case Meanwhile::SavedWithAnotherPage:
    case Meanwhile::NeverNoted:
        // Both rows make the same change on disk; they differ only in whether the origin is still
        // noted.
        savePage(package, QStringLiteral("Second"));
        break;
    case Meanwhile::Removed:
        ASSERT_TRUE(QFile::remove(package));
        break;
    }
    EXPECT_EQ(PageDocumentOrigins::changedSinceTaken(work, name, package), row.changed);
    // The copy's own save makes it the document's again.
    if (row.changed) {
        PageDocumentOrigins::noteNow(work, name, package);
        EXPECT_FALSE(PageDocumentOrigins::changedSinceTaken(work, name, package));
    }
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, PageDocumentOriginsTest,
                         ::testing::Values(OriginRow{"Nothing", Meanwhile::Nothing, false},
                                           OriginRow{"Touched", Meanwhile::Touched, false},
                                           OriginRow{"CopiedOverWithTheSamePage", Meanwhile::CopiedOverWithTheSamePage, false},
                                           OriginRow{"SavedWithAnotherPage", Meanwhile::SavedWithAnotherPage, true},
                                           OriginRow{"Removed", Meanwhile::Removed, false},
                                           OriginRow{"NeverNoted", Meanwhile::NeverNoted, false}),
                         [](const ::testing::TestParamInfo<OriginRow> &info) { return std::string(info.param.name); });
