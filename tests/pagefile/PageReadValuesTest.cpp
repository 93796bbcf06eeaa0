// The values page reads share: a worker thread's reads keep their own while
// a ThreadReadState lives there, and the close question counts as open only
// while the user is asked.
#include "model/SKTDocument.h"
#include "pagefile/PageClosePrompt.h"
#include "pagefile/PageReadValues.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Values
{
    bool inSite = false;
    QString pending;
    int rotation = 0;
    bool applier = false;

    static Values now()
    {
        return {PageReadValues::pageInOpenSiteFlag(), PageReadValues::pendingSiteWorkFolderPath(),
                PageReadValues::canvasRotationDegrees(), bool(PageReadValues::autoBaseTemplateApplier())};
    }
    static void set(const Values &v)
    {
        PageReadValues::setPageInOpenSiteFlag(v.inSite);
        PageReadValues::setPendingSiteWorkFolderPath(v.pending);
        PageReadValues::setCanvasRotationDegrees(v.rotation);
        PageReadValues::setAutoBaseTemplateApplier(v.applier ? std::function<void(SKTDocument &)>([](SKTDocument &) {})
                                                             : std::function<void(SKTDocument &)>());
    }
    bool operator==(const Values &) const = default;
};

class PageReadValuesTest : public ::testing::Test
{
protected:
    void TearDown() override { Values::set({}); }
};

TEST_F(PageReadValuesTest, AThreadsOwnValuesStartFromTheProcessesAndLeaveThemAlone)
{
    const Values process{true, QStringLiteral("/site/work"), 90, true};
    const Values worker{false, QStringLiteral("/other/work"), 0, false};
    Values::set(process);

    Values seenAtStart, seenInside, seenAfter;
    std::thread([&] {
        {
            const PageReadValues::ThreadReadState own;
            seenAtStart = Values::now();
            Values::set(worker);
            seenInside = Values::now();
        }
        // Without one the thread shares the process's values again.
        seenAfter = Values::now();
    }).join();

    EXPECT_EQ(seenAtStart, process);
    EXPECT_EQ(seenInside, worker);
    EXPECT_EQ(Values::now(), process);
    EXPECT_EQ(seenAfter, process);
    // The pending folder is handed to one read only.
    EXPECT_EQ(PageReadValues::takePendingSiteWorkFolderPath(), QStringLiteral("/site/work"));
    EXPECT_TRUE(PageReadValues::pendingSiteWorkFolderPath().isEmpty());
}

TEST_F(PageReadValuesTest, TheCloseQuestionIsOpenOnlyWhileTheUserIsAsked)
{
    // "No" and "Cancel"; "Yes" saves, which the page open tests cover.
    for (const int answer : {int(Alert::SecondButton), int(Alert::ThirdButton)}) {
        SKTDocument page;
        page.updateChangeCount(SKTDocument::ChangeType::Done);
        ASSERT_TRUE(page.isDocumentEdited());
        bool openWhileAsked = false;
        Alert::setResponder([&](const Alert::Record &) {
            openWhileAsked = PageClosePrompt::isAnyCloseQuestionOpen();
            return answer;
        });
        EXPECT_FALSE(PageClosePrompt::isAnyCloseQuestionOpen());
        EXPECT_EQ(PageClosePrompt::canCloseDocument(page), answer == Alert::SecondButton);
        EXPECT_TRUE(openWhileAsked) << answer;
        EXPECT_FALSE(PageClosePrompt::isAnyCloseQuestionOpen()) << answer;
        Alert::setResponder(Alert::defaultTestResponder());
    }
}

} // namespace
