/*
 * Decides whether a page may close, asking about unsaved changes if there are any. A shared
 * counter is up from before the question until canCloseDocument returns, so isAnyCloseQuestionOpen
 * also covers the save.
 */
#include "pagefile/PageClosePrompt.h"

#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"

int PageClosePrompt::s_questionsOpen = 0;

bool PageClosePrompt::isAnyCloseQuestionOpen()
{
    return s_questionsOpen > 0;
}

bool PageClosePrompt::canCloseDocument(SKTDocument &document, const std::function<QString()> &savePanel)
{
    if (!document.isDocumentEdited())
        return true;
    // Counted until the answer is carried out: a "Yes" may still ask where.
    ++s_questionsOpen;
    // The destructor lowers the count on each way out, an exception included.
    const struct Answered {
        ~Answered() { --s_questionsOpen; }
    } answered;
    const int answer = Alert::run(StringTables::localized(QStringLiteral("This file has changed")),
                                  StringTables::localized(QStringLiteral("Do you want to save the changes?")),
                                  {StringTables::localized(QStringLiteral("Yes")),
                                   StringTables::localized(QStringLiteral("No")),
                                   StringTables::localized(QStringLiteral("Cancel"))});
    switch (answer) {
    case Alert::FirstButton: {
        // Closes only when the page really was saved.
        bool saved = false;
        // `saved` is read right after this call, so only a result reported before it returns
        // counts; without one the page stays open.
        PageFileSave(document, savePanel).saveDocumentWithDelegate([&saved](bool ok) { saved = ok; });
        return saved;
    }
    case Alert::SecondButton:
        return true;
    // Any answer but the first two, such as "Cancel", keeps the page open.
    default:
        return false;
    }
}
