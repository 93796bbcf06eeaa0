#pragma once
#include <QString>
#include <functional>
// The question an edited page asks before its window closes. Each document
// window has one, so a quit can see whether a page is asking now.
class SKTDocument;

class PageClosePrompt
{
public:
    // True when the page may close. An edited page asks whether to save;
    // "Yes" closes only when the save worked.
    bool canCloseDocument(SKTDocument &document, const std::function<QString()> &savePanel = {});
    // Whether this prompt waits for its answer now.
    bool isQuestionOpen() const { return m_questionsOpen > 0; }

private:
    // Counted until the answer is carried out: a "Yes" may still ask where.
    int m_questionsOpen = 0;
};
