// The web-form commands of the document window: the Form menu, the form
// items of the canvas's context menu and the partner rule of deletions.
#include "window/SKTWindowController.h"

#include "canvas/SKTCanvasEditor.h"
#include "insertion/FormInserter.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "window/SKTCanvasContextMenu.h"
#include "canvas/ContextMenuValidation.h"

#include <QMenu>

// Wires each form command by handing lambdas to the editor, the context menu and the Form menu.
// They run later, and each builds a short-lived FormInserter around the window's one
// ObjectInserter, so nothing kept in a FormInserter survives from one command to the next.
void SKTWindowController::installFormCommands()
{
    // The lambdas below keep this raw pointer while m_inserter stays the owner, so the inserter
    // must exist before this call and must not be replaced while they can still run.
    ObjectInserter *ins = m_inserter.get();
    // Deleting an option label takes its radio button or checkbox along.
    m_editor->fetchAllPartnerViews = [ins](SKTCanvasEditor &editor) {
        const QList<int> before = editor.selectionIndexes();
        const QList<int> after = FormInserter(*ins).fetchAllPartnerViews(before);
        // The selection is touched only if partners changed the list: with {2} before and {2, 5}
        // after it is set anew, with {2} both times it is left alone.
        if (after != before)
            editor.changeSelectionIndexes(after);
    };
    // Each row ties one menu action to the predicate and the method that belong to it, so a new
    // context menu command needs only a new row.
    const struct
    {
        const char *action;
        const char *predicate;
        bool (FormInserter::*shown)() const;
        void (FormInserter::*perform)();
    } rows[] = {
        {"markAsReplyTo:", "showMarkAsReplyTo", &FormInserter::showMarkAsReplyTo, &FormInserter::markAsReplyTo},
        {"makeFormMandatory:", "showMandatory", &FormInserter::showMandatory, &FormInserter::makeFormMandatory},
        {"makeFormOptional:", "showOptional", &FormInserter::showOptional, &FormInserter::makeFormOptional},
        {"addNewMultipleChoiceOption:", "enableNewMultipleChoiceOption", &FormInserter::enableNewMultipleChoiceOption,
         &FormInserter::addNewMultipleChoiceOption},
        {"addNewCheckboxChoiceOption:", "enableNewCheckboxChoiceOption", &FormInserter::enableNewCheckboxChoiceOption,
         &FormInserter::addNewCheckboxChoiceOption},
    };
    for (const auto &row : rows) {
        // The member pointers are copied out because rows is gone when this method returns, while
        // the lambdas that capture them live on.
        const auto shown = row.shown;
        const auto perform = row.perform;
        m_canvasMenu->validation().setPredicate(QString::fromLatin1(row.predicate),
                                                [ins, shown] { return (FormInserter(*ins).*shown)(); });
        m_canvasMenu->setCommand(QString::fromLatin1(row.action),
                                 [this, ins, perform] { insert([ins, perform] { (FormInserter(*ins).*perform)(); }); });
    }

    auto formPage = [this] { return showAddFormObjects(); };
    // Only the pointer to the item name is captured, so callers must pass string literals, which
    // last as long as the program.
    auto add = [this, ins](const char *item) {
        return [this, ins, item] { insert([ins, item] { FormInserter(*ins).addFormItem(QString::fromLatin1(item)); }); };
    };
    QMenu *form = buildMenu(tr("Form"), {
        {tr("Text Field"), {}, add("zib_textfield"), formPage},
        {tr("Email Address Field"), {}, add("zib_emailtextfield"), formPage},
        {tr("Paragraph"), {}, add("zib_paragraph"), formPage},
        {tr("Multiple Choice"), {}, add("zib_multiplechoice"), formPage},
        {tr("Checkboxes"), {}, add("zib_checkboxes"), formPage},
        {tr("Submit Button"), {}, add("zib_submitbutton"), formPage},
        {tr("Bot Checker"), {}, add("zib_botchecker"), formPage},
        {},
        {tr("Form Settings…"), {}, [this] { showFormPreferences(); }, formPage, QStringLiteral("showFormPreferences:")},
    });
    // The object name is not translated, unlike the title, so the menu can be looked up by it in
    // any language.
    form->setObjectName(QStringLiteral("formMenu"));
}
