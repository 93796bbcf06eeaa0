// The close question counts as open only while the user is asked.
#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "window/PageClosePrompt.h"

#include <gtest/gtest.h>

namespace {

TEST(PageClosePromptTest, TheCloseQuestionIsOpenOnlyWhileTheUserIsAsked)
{
    // "No" and "Cancel"; "Yes" saves, which the page open tests cover.
    for (const int answer : {int(Alert::SecondButton), int(Alert::ThirdButton)}) {
        SKTDocument page;
        page.updateChangeCount(SKTDocument::ChangeType::Done);
        ASSERT_TRUE(page.isDocumentEdited());
        PageClosePrompt prompt;
        PageClosePrompt otherWindow;
        bool openWhileAsked = false;
        bool otherOpenWhileAsked = true;
        Alert::setResponder([&](const Alert::Record &) {
            openWhileAsked = prompt.isQuestionOpen();
            otherOpenWhileAsked = otherWindow.isQuestionOpen();
            return answer;
        });
        EXPECT_FALSE(prompt.isQuestionOpen());
        EXPECT_EQ(prompt.canCloseDocument(page), answer == Alert::SecondButton);
        EXPECT_TRUE(openWhileAsked) << answer;
        EXPECT_FALSE(otherOpenWhileAsked) << answer;
        EXPECT_FALSE(prompt.isQuestionOpen()) << answer;
        Alert::setResponder(Alert::defaultTestResponder());
    }
}

} // namespace
