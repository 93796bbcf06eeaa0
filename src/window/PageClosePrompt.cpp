/*
 * Decides whether a page may close: an unedited one passes without a question, an edited one gets
 * a Yes, No or Cancel alert, and a Yes is carried out by PageFileAnswers::savePage.
 */
#include "window/PageClosePrompt.h"

#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "window/PageFileAnswers.h"

bool PageClosePrompt::canCloseDocument(SKTDocument &document, const std::function<QString()> &savePanel)
{
    if (!document.isDocumentEdited())
        return true;
    ++m_questionsOpen;
    // The destructor lowers the count on every way out, after savePage has returned. It holds a
    // reference to the member, so this prompt must outlive the call.
    const struct Answered {
        int &count;
        ~Answered() { --count; }
    } answered{m_questionsOpen};
    const int answer = Alert::run(StringTables::localized(QStringLiteral("This file has changed")),
                                  StringTables::localized(QStringLiteral("Do you want to save the changes?")),
                                  {StringTables::localized(QStringLiteral("Yes")),
                                   StringTables::localized(QStringLiteral("No")),
                                   StringTables::localized(QStringLiteral("Cancel"))});
    switch (answer) {
    case Alert::FirstButton:
        // Closes only when the page really was saved.
        return PageFileAnswers::savePage(document, savePanel);
    case Alert::SecondButton:
        return true;
    default:
        return false;
    }
}
