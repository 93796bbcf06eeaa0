// The close question counts as open only while the user is asked.
#include "model/SKTDocument.h"
#include "pagefile/PageClosePrompt.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

namespace {

TEST(PageClosePromptTest, TheCloseQuestionIsOpenOnlyWhileTheUserIsAsked)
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
