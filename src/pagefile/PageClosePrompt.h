#pragma once
// The question an edited page asks before it closes.
class SKTDocument;

class PageClosePrompt
{
public:
    PageClosePrompt() = delete;

    // True when the page may close. An edited page asks whether to save;
    // "Yes" closes only when the save worked.
    static bool canCloseDocument(SKTDocument &document);
    // Whether some page's close prompt waits for its answer now.
    static bool isAnyCloseQuestionOpen();

private:
    // Close questions waiting for their answers, over every page.
    static int s_questionsOpen;
};
