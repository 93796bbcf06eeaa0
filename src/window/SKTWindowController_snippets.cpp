// The snippet and saved-text commands of the document window: the Snippet
// menu and the matching items of the canvas's context menu.
#include "window/SKTWindowController.h"

#include "canvas/ContextMenuValidation.h"
#include "platform/StringTables.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/page/SnippetCommands.h"

#include <QMenu>

// Wires the snippet and saved-text actions of one SnippetCommands object into two places: the
// canvas's context menu, by selector and predicate name, and the Snippet menu built for the
// window. A table of rows feeds the context menu, where a row may bring a question, a command or
// both. The menu items then call the same methods directly and ask the same questions, so both
// menus offer an action under the same condition. The lambdas hold the raw pointer to that object,
// so it must live as long as either menu can call it.
void SKTWindowController::installSnippetCommands()
{
    auto *s = new SnippetCommands(m_editor, this);
    const struct
    {
        // A null predicate or a null perform leaves out that half of the row. "savedTextOptions:"
        // brings the question savedTextShown and no command, while the two rows after it bring
        // commands and no question.
        const char *action;
        const char *predicate;
        std::function<bool()> shown;
        void (SnippetCommands::*perform)();
    } rows[] = {
        {"showCodeEditor:", "codeEditorShown", [s] { return s->codeEditorShown(); }, &SnippetCommands::showCodeEditor},
        {"autoAdjustSnippetSize:", "showAutoAdjustSnippetSize", [s] { return s->showAutoAdjustSnippetSize(); },
         &SnippetCommands::autoAdjustSnippetSize},
        {"applyHTMLSnippetFormattingOption:", "applyHTMLSnippetFormattingShown",
         [s] { return s->applyHTMLSnippetFormattingShown(); }, &SnippetCommands::applyHTMLSnippetFormattingOption},
        {"removeHTMLSnippetFormattingOption:", "removeHTMLSnippetFormattingShown",
         [s] { return s->removeHTMLSnippetFormattingShown(); }, &SnippetCommands::removeHTMLSnippetFormattingOption},
        {"savedTextOptions:", "savedTextShown", [s] { return s->savedTextShown(); }, nullptr},
        {"launchSavedTextWindow:", nullptr, {}, &SnippetCommands::launchSavedTextWindow},
        {"addToSavedTextWindow:", nullptr, {}, &SnippetCommands::addToSavedTextWindow},
    };
    ContextMenuValidation &validation = m_canvasMenu->validation();
    for (const auto &row : rows) {
        // Rows without a predicate hold an empty std::function; registering one would throw
        // std::bad_function_call when asked.
        if (row.predicate)
            validation.setPredicate(QString::fromLatin1(row.predicate), row.shown);
        // The member pointer is copied into the lambda because the rows array is gone once this
        // method returns.
        if (const auto perform = row.perform)
            m_canvasMenu->setCommand(QString::fromLatin1(row.action), [s, perform] { (s->*perform)(); });
    }

    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    auto always = [] { return true; };
    QMenu *snippet = buildMenu(tr("Snippet"), {
        {tr("Edit Code..."), {}, [s] { s->showCodeEditor(); },
         [s] { return s->codeEditorShown(); }, QStringLiteral("showCodeEditor:")},
        {tr("Fit Snippet to Box"), {}, [s] { s->autoAdjustSnippetSize(); }, [s] { return s->showAutoAdjustSnippetSize(); },
         QStringLiteral("autoAdjustSnippetSize:")},
        {tr("Apply Snippet Formatting"), {}, [s] { s->applyHTMLSnippetFormattingOption(); },
         [s] { return s->applyHTMLSnippetFormattingShown(); }, QStringLiteral("applyHTMLSnippetFormattingOption:")},
        {tr("Remove Snippet Formatting"), {}, [s] { s->removeHTMLSnippetFormattingOption(); },
         [s] { return s->removeHTMLSnippetFormattingShown(); }, QStringLiteral("removeHTMLSnippetFormattingOption:")},
        {},
        {tr("Saved Text Collection..."), {}, [s] { s->launchSavedTextWindow(); }, always,
         QStringLiteral("launchSavedTextWindow:")},
        {tr("Add to Saved Text"), {}, [s] { s->addToSavedTextWindow(); }, [s] { return s->savedTextShown(); },
         QStringLiteral("addToSavedTextWindow:")},
    });
    snippet->setObjectName(QStringLiteral("snippetMenu"));
}
