// What a save of an opened page writes after each road a user takes to it:
// edits, undo, saves, and the presentation copies a preview writes into the
// work folder. The page document is rewritten exactly when the page differs
// from what it holds, and afterwards holds the page as it stands.
#include "PageFileTestUtil.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Alert.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pagefiletest;

namespace {

struct SaveRoad
{
    const char *name;
    const char *steps; // e edit, u undo, s save, p preview copy
    bool changed;      // the window shows the page changed before the last save
    bool writes;       // the last save rewrites the page document
};

void PrintTo(const SaveRoad &road, std::ostream *os)
{
    *os << road.name << " (" << road.steps << ")";
}

class SaveRoadsTest : public ::testing::TestWithParam<SaveRoad>
{
protected:
    void SetUp() override
    {
        m_saved = EditionSettings::shared();
        EditionSettings &e = useSavingEdition(m_temp.path() + QStringLiteral("/work"));
        QDir().mkpath(e.tempWorkFolderPath + QStringLiteral("/tempFiles"));
        package = m_temp.path() + QStringLiteral("/Home.varudid");
        Alert::clearRecorded();
    }
    void TearDown() override { EditionSettings::shared() = m_saved; }

    QString package;

private:
    QTemporaryDir m_temp;
    EditionSettings m_saved;
};

double boxX(const SKTDocument &doc)
{
    for (const SKTGraphicPtr &g : doc.graphics())
        if (std::dynamic_pointer_cast<SKTText>(g))
            return g->bounds().x();
    return -1;
}

TEST_P(SaveRoadsTest, WritesWhenThePageDiffersFromItsDocument)
{
    const SaveRoad &road = GetParam();
    {
        SKTDocument first;
        first.setTempSavePathLocal(QFileInfo(package).absolutePath() + QStringLiteral("/first"));
        first.setPageName(QStringLiteral("Home"));
        first.setPageFileExtension(QStringLiteral("html"));
        first.setPageOfficialName(QStringLiteral("Home"));
        first.setEncodingType(QStringLiteral("UTF-8"));
        auto box = std::make_shared<SKTText>();
        box->setTextType(QStringLiteral("Text"));
        box->setTextString(QStringLiteral("Opening hours"));
        box->setBounds(QRectF(20, 20, 300, 40));
        first.insertGraphic(box, 0);
        QDir().mkpath(first.tempSavePathLocal());
        ASSERT_TRUE(PageFileSave(first).saveThisPage(package, false));
    }
    {
        // Written once more as read back, with the values a read fills in.
        SKTDocument second;
        QString why;
        ASSERT_TRUE(PageFileRead(second).readFromURL(package, &why)) << why.toStdString();
        second.setDocumentChangedCounter(1);
        ASSERT_TRUE(PageFileSave(second).saveThisPage(package, false, &why)) << why.toStdString();
    }
    SKTDocument doc;
    QString error;
    ASSERT_TRUE(PageFileRead(doc).readFromURL(package, &error)) << error.toStdString();
    ASSERT_GE(boxX(doc), 0);
    QCoreApplication::processEvents();

    for (const char *c = road.steps; *c; ++c) {
        switch (*c) {
        case 'e':
            for (const SKTGraphicPtr &g : doc.graphics())
                if (std::dynamic_pointer_cast<SKTText>(g))
                    g->setXPosition(g->bounds().x() + 15);
            QCoreApplication::processEvents();
            break;
        case 'u':
            doc.undoManager()->undo();
            break;
        case 'p': {
            const PreviewStaging::PresentationMode presenting(doc);
            ASSERT_TRUE(PreviewStaging::prepForPresentation(doc, true, &error)) << error.toStdString();
            break;
        }
        case 's':
            ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false, &error)) << error.toStdString();
            break;
        }
    }

    ASSERT_TRUE(testsupport::backdate(package));
    const QDateTime before = QFileInfo(package).lastModified();
    EXPECT_EQ(doc.hasUnsavedChanges(), road.changed);
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(package).lastModified() != before, road.writes);
    EXPECT_FALSE(doc.hasUnsavedChanges());
    EXPECT_EQ(doc.documentChangedCounter(), 0);
    // The work folder holds the design form again, as the document does.
    EXPECT_TRUE(PageFileSave(doc).compareSource(false));
    const double x = boxX(doc);
    SKTDocument reopened;
    ASSERT_TRUE(PageFileRead(reopened).readFromURL(package, &error)) << error.toStdString();
    EXPECT_EQ(boxX(reopened), x);
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

const SaveRoad kSaveRoads[] = {
    {"Opened", "", false, false},
    {"Edited", "e", true, true},
    {"EditedAndUndone", "eu", false, false},
    {"EditedAndSaved", "es", false, false},
    {"SavedThenUndone", "esu", true, true},
    {"UndonePastTheSaveThenEditedBack", "esue", true, false},
    {"Previewed", "p", false, false},
    {"PreviewedTwice", "pp", false, false},
    {"EditedThenPreviewed", "ep", true, true},
    {"PreviewedThenEdited", "pe", true, true},
    {"PreviewedThenSaved", "ps", false, false},
};

INSTANTIATE_TEST_SUITE_P(Roads, SaveRoadsTest, ::testing::ValuesIn(kSaveRoads),
                         [](const ::testing::TestParamInfo<SaveRoad> &info) { return std::string(info.param.name); });

} // namespace
