#pragma once
// The question an edited page asks before it closes.
#include <QString>

#include <functional>

class SKTDocument;

class PageClosePrompt
{
public:
    PageClosePrompt() = delete;

    // True when the page may close. An edited page asks whether to save;
    // "Yes" closes only when the save worked; a page never saved asks
    // `savePanel` where to.
    static bool canCloseDocument(SKTDocument &document, const std::function<QString()> &savePanel = {});
    // Whether some page's close prompt waits for its answer now.
    static bool isAnyCloseQuestionOpen();

private:
    // Close questions waiting for their answers, over every page.
    static int s_questionsOpen;
};
