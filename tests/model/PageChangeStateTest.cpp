#include "ModelTestSupport.h"

#include "model/PageChangeState.h"
#include "model/SKTDocument.h"
#include "model/SKTRectangle.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// One page on the roads a user takes: its text is the x of its one box, the
// page document holds the text last saved (another edition's page holds
// bytes this edition never writes).
struct RoadPage
{
    SKTDocument doc;
    std::shared_ptr<SKTRectangle> box = make<SKTRectangle>();
    QByteArray stored;

    RoadPage()
    {
        UndoManager *um = doc.undoManager();
        um->disableUndoRegistration();
        doc.insertGraphics({box}, {0});
        um->enableUndoRegistration();
        um->removeAllActions();
        read(text());
    }
    QByteArray text() const { return QByteArray::number(box->bounds().x()); }
    void turn() { QCoreApplication::processEvents(); }

    // As a read does: the page's state starts afresh.
    void read(const QByteArray &bytes)
    {
        stored = bytes;
        doc.changeState().pageRead();
        doc.setDocumentChangedCounter(0);
        doc.updateChangeCount(SKTDocument::ChangeType::Cleared);
    }
    void step(char c)
    {
        switch (c) {
        case 'o': // the page another edition made, opened: its texts as generated here
            read("another edition's bytes");
            doc.changeState().setTextsAsOpened(text());
            break;
        case 'e':
            box->setXPosition(box->bounds().x() + 10);
            turn();
            break;
        case 'u':
            doc.undoManager()->undo();
            break;
        case 'r':
            doc.undoManager()->redo();
            break;
        case 'p': { // a preview writes its copy of the page file
            const int before = doc.documentChangedCounter();
            doc.setDocumentChangedCounter(before + 1);
            doc.notePresentationWrite(before);
            break;
        }
        case 's':
            stored = text();
            doc.changeState().setTextsAsOpened({});
            doc.setDocumentChangedCounter(0);
            doc.updateChangeCount(SKTDocument::ChangeType::Cleared);
            break;
        }
    }
    bool textsAsStored() const { return text() == stored || doc.changeState().isAsOpened(text()); }
    bool saveWrites() const { return doc.changeState().saveWrites(textsAsStored(), true, doc.documentChangedCounter()); }
};

struct ChangeRoad
{
    const char *name;
    const char *steps; // o opened (another edition's), e edit, u undo, r redo, p presentation copy, s save
    bool changed;
    bool saveWrites;
    bool onlyPresentationWrites;
    int counter; // the change counter the save finds
};

void PrintTo(const ChangeRoad &road, std::ostream *os)
{
    *os << road.name << " (" << road.steps << ")";
}

class PageChangeStateTest : public ::testing::TestWithParam<ChangeRoad>
{
};

TEST_P(PageChangeStateTest, AnswersTheSaveAndTheWindow)
{
    const ChangeRoad &road = GetParam();
    RoadPage page;
    for (const char *c = road.steps; *c; ++c)
        page.step(*c);
    EXPECT_EQ(page.doc.hasUnsavedChanges(), road.changed);
    EXPECT_EQ(page.saveWrites(), road.saveWrites);
    EXPECT_EQ(page.doc.documentChangedCounter(), road.counter);
    EXPECT_EQ(page.doc.changeState().takeOnlyPresentationWrites(page.doc.documentChangedCounter()),
              road.onlyPresentationWrites);
    // Asked once: a second save finds no presentation write of its own.
    EXPECT_FALSE(page.doc.changeState().takeOnlyPresentationWrites(page.doc.documentChangedCounter()));
}

// The undone edit leaves the box where the save left it, yet the saved page is
// out of reach: the page stays changed, and no undo or redo brings it back.
TEST(PageChangeState, AnEditAfterUndoingPastTheSaveKeepsThePageChanged)
{
    RoadPage page;
    for (char c : std::string("esue"))
        page.step(c);
    EXPECT_EQ(page.text(), page.stored);
    EXPECT_TRUE(page.doc.hasUnsavedChanges());
    page.step('u');
    page.step('r');
    EXPECT_TRUE(page.doc.hasUnsavedChanges());
}

const ChangeRoad kChangeRoads[] = {
    {"Opened", "", false, false, false, 0},
    {"Edited", "e", true, true, false, 0},
    {"EditedAndUndone", "eu", false, false, false, 0},
    {"EditedUndoneAndRedone", "eur", true, true, false, 0},
    {"Saved", "es", false, false, false, 0},
    {"SavedThenUndone", "esu", true, true, false, 0},
    {"SavedUndoneAndRedone", "esur", false, false, false, 0},
    {"UndonePastTheSaveThenEdited", "esue", true, false, false, 0},
    {"PresentationWrite", "p", false, true, true, 1},
    {"TwoPresentationWrites", "pp", false, true, true, 2},
    {"PresentationWriteAfterAnUncountedEdit", "ep", true, true, true, 1},
    {"PresentationWriteAfterAnEditThenUndone", "epu", false, false, false, 0},
    {"PresentationWriteAfterAnEditUndoneAndRedone", "epur", true, true, true, 1},
    {"PresentationWriteThenSaved", "ps", false, false, false, 0},
    {"MadeByAnotherEditionAndOpened", "o", false, false, false, 0},
    {"MadeByAnotherEditionAndEdited", "oe", true, true, false, 0},
    {"MadeByAnotherEditionEditedAndUndone", "oeu", false, false, false, 0},
    {"MadeByAnotherEditionAndSaved", "oes", false, false, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Roads, PageChangeStateTest, ::testing::ValuesIn(kChangeRoads),
                         [](const ::testing::TestParamInfo<ChangeRoad> &info) { return std::string(info.param.name); });

} // namespace
