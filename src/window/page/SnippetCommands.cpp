/*
 * Runs the snippet and saved text commands on the canvas. Predicates such as codeEditorShown and
 * savedTextShown don't just answer: they also store the selected object as the target, and the
 * command that follows works on this target, not on the current selection. Since the object may
 * have left the page in between, commands look it up again and stop with an alert when it is gone.
 * Text changes go through replaceText, which makes each one an undo step. The code editor and
 * saved text windows are created on first use and then kept.
 */
#include "window/page/SnippetCommands.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTCanvasTargets.h"
#include "edition/EditionSettings.h"
#include "insertion/SnippetSize.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "window/page/CodeEditorWindowController.h"
#include "window/page/SavedTextWindowController.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>

namespace {

const EditionSettings &edition()
{
    return EditionSettings::shared();
}

// The English message is also the key for the translation lookup, so a changed wording needs a
// matching entry in the string table.
void goneAlert(const char *what)
{
    Alert::run(localized("The object is no longer on the page"),
               StringTables::localized(QString::fromUtf8(what)), {localized("OK")});
}

void showInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// The window is the parent of this object and of both tool windows. The editor is only borrowed
// and has to outlive this object.
SnippetCommands::SnippetCommands(SKTCanvasEditor *editor, QWidget *window)
    : QObject(window), m_editor(editor), m_window(window)
{
    setObjectName(QStringLiteral("snippetCommands"));
}

SnippetCommands::~SnippetCommands() = default;

bool SnippetCommands::isSnippet(const SKTText &text)
{
    return text.textType() == QLatin1String("HTMLSnippet");
}

// Null when nothing or more than one object is selected, or when the single object isn't a text.
std::shared_ptr<SKTText> SnippetCommands::soleSelectedText() const
{
    const SKTGraphicList selected = m_editor->selectedGraphics();
    return selected.size() == 1 ? std::dynamic_pointer_cast<SKTText>(selected.first()) : nullptr;
}

// ------------------------------------------------------------ predicates

bool SnippetCommands::codeEditorShown()
{
    const auto text = soleSelectedText();
    if (!text || !isSnippet(*text))
        return false;
    // Stores the target for showCodeEditor and autoAdjustSnippetSize. A false answer above leaves
    // the earlier target in place.
    m_editor->targets().selectedSnippet = text;
    return true;
}

bool SnippetCommands::showAutoAdjustSnippetSize()
{
    // The mode is tested first, so in responsive mode this predicate doesn't touch the stored
    // target.
    return !edition().responsiveMode && codeEditorShown();
}

bool SnippetCommands::applyHTMLSnippetFormattingShown() const
{
    if (!edition().offerSnippetFormatting)
        return false;
    const SKTGraphicList selected = m_editor->selectedGraphics();
    // One unformatted snippet is enough. Outside responsive mode, a selection with one formatted
    // and one unformatted snippet offers both Apply and Remove.
    return std::any_of(selected.begin(), selected.end(), [](const SKTGraphicPtr &g) {
        auto *text = dynamic_cast<SKTText *>(g.get());
        return text && isSnippet(*text) && !text->snippetFormatFlag();
    });
}

bool SnippetCommands::removeHTMLSnippetFormattingShown() const
{
    if (edition().responsiveMode || !edition().offerSnippetFormatting)
        return false;
    const SKTGraphicList selected = m_editor->selectedGraphics();
    return std::any_of(selected.begin(), selected.end(), [](const SKTGraphicPtr &g) {
        auto *text = dynamic_cast<SKTText *>(g.get());
        return text && isSnippet(*text) && text->snippetFormatFlag();
    });
}

bool SnippetCommands::savedTextShown()
{
    const auto text = soleSelectedText();
    if (!text || !text->formType().isEmpty())
        return false;
    // The target for addToSavedTextWindow and pullFromSavedText. It is kept apart from the snippet
    // target, so the two kinds of command don't overwrite each other's.
    m_editor->targets().selectedTextbox = text;
    return true;
}

// ------------------------------------------------------------ helpers

std::shared_ptr<SKTText> SnippetCommands::liveSnippet(const std::weak_ptr<SKTText> &remembered) const
{
    // The remembered pointer is weak and doesn't keep a deleted snippet alive. It is checked
    // against the graphics now on the page; callers must stop on null, as the user has already
    // been told.
    auto snippet = SKTCanvasTargets::live(remembered, m_editor->graphics());
    if (!snippet)
        goneAlert("The HTML snippet this command was meant for has left the page. Nothing was changed.");
    return snippet;
}

std::shared_ptr<SKTText> SnippetCommands::liveTextbox() const
{
    auto text = SKTCanvasTargets::live(m_editor->targets().selectedTextbox, m_editor->graphics());
    if (!text)
        goneAlert("The text box this command was meant for has left the page. Nothing was changed.");
    return text;
}

// Equal text returns before the undo step is opened, so saving unchanged code leaves no entry in
// the undo history. The step object lives until the end of the function and covers both the new
// contents and the style refresh.
void SnippetCommands::replaceText(SKTText &text, const QString &newText, const QString &actionName)
{
    if (text.textString() == newText)
        return;
    SKTCanvasEditor::UndoStep step(*m_editor, actionName);
    text.setScriptingContents(newText);
    text.refreshStyle();
}

// ------------------------------------------------------------ code editor

CodeEditorWindowController *SnippetCommands::codeEditorWindowController()
{
    // Creating and connecting happen together and once; connecting on every call would run
    // saveCodeEditor several times per click.
    if (!m_codeEditor) {
        m_codeEditor = new CodeEditorWindowController(m_window);
        connect(m_codeEditor, &CodeEditorWindowController::saveRequested, this, &SnippetCommands::saveCodeEditor);
    }
    return m_codeEditor;
}

std::shared_ptr<SKTText> SnippetCommands::editedSnippet() const
{
    return m_editedSnippet.lock();
}

void SnippetCommands::showCodeEditor()
{
    const auto snippet = liveSnippet(m_editor->targets().selectedSnippet);
    if (!snippet)
        return;
    CodeEditorWindowController *editor = codeEditorWindowController();
    editor->setWindowTitle(localized("Code Editor"));
    // The editor stays bound to this snippet, whatever is selected later.
    m_editedSnippet = snippet;
    // There is a single editor window, so opening it for another snippet replaces the code it
    // shows.
    editor->setCode(snippet->textString());
    showInFront(editor);
}

void SnippetCommands::saveCodeEditor()
{
    if (!m_codeEditor)
        return;
    // Uses the snippet bound when the editor was opened, not targets().selectedSnippet, which a
    // later selection may have changed.
    const auto snippet = SKTCanvasTargets::live(m_editedSnippet, m_editor->graphics());
    if (!snippet) {
        // The window stays open, so the code can still be copied.
        goneAlert("The HTML snippet of this code editor has left the page, so the code was not saved. "
                  "Copy the code if you want to keep it.");
        return;
    }
    m_codeEditor->hide();
    replaceText(*snippet, m_codeEditor->code(), QStringLiteral("Edit Code"));
}

// ------------------------------------------------------------ formatting and size

void SnippetCommands::setSnippetFormatFlags(bool on)
{
    // One step for the whole loop, so a single undo reverts every snippet. Unlike the text
    // commands, this one works on the current selection, and it skips objects that aren't snippets
    // or already have the wanted flag.
    SKTCanvasEditor::UndoStep step(*m_editor, QStringLiteral("Snippet Formatting"));
    for (const SKTGraphicPtr &g : m_editor->selectedGraphics()) {
        auto *text = dynamic_cast<SKTText *>(g.get());
        if (text && isSnippet(*text) && text->snippetFormatFlag() != on)
            text->setSnippetFormatFlag(on);
    }
}

void SnippetCommands::applyHTMLSnippetFormattingOption()
{
    setSnippetFormatFlags(true);
}

void SnippetCommands::removeHTMLSnippetFormattingOption()
{
    setSnippetFormatFlags(false);
}

void SnippetCommands::autoAdjustSnippetSize()
{
    const auto snippet = liveSnippet(m_editor->targets().selectedSnippet);
    if (!snippet)
        return;
    // The box keeps its size; the snippet's text is fitted to it. If the text already fits and
    // comes back unchanged, replaceText does nothing.
    const QRectF box = snippet->bounds();
    replaceText(*snippet, SnippetSize::fittedText(snippet->textString(), box.width(), box.height()),
                QStringLiteral("Fit Snippet"));
}

// ------------------------------------------------------------ saved texts

SavedTextWindowController *SnippetCommands::savedTextWindowController()
{
    if (!m_savedText) {
        m_savedText = new SavedTextWindowController(m_window);
        connect(m_savedText, &SavedTextWindowController::chooseRequested, this, &SnippetCommands::pullFromSavedText);
    }
    return m_savedText;
}

void SnippetCommands::openSavedTextWindow()
{
    SavedTextWindowController *window = savedTextWindowController();
    window->setWindowTitle(localized("Saved Text Collection"));
    // Only a hidden window is centred; a visible one stays where the user put it. A 720 by 440
    // frame on an available area of 1920 by 1040 at the origin lands at 600, 300.
    if (!window->isVisible()) {
        const QScreen *screen = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->refreshTableView();
    showInFront(window);
}

void SnippetCommands::launchSavedTextWindow()
{
    openSavedTextWindow();
    SavedTextWindowController *window = m_savedText;
    // The fields are emptied before selectRow, because that call first copies them into the
    // library; old text would go along with it.
    window->textView()->clear();
    window->titleTextField()->clear();
    window->selectRow(0);
}

void SnippetCommands::addToSavedTextWindow()
{
    const auto text = liveTextbox();
    if (!text)
        return;
    // This refreshes the window and may fill its fields with a record, so it has to come before
    // the fields are set below.
    openSavedTextWindow();
    SavedTextWindowController *window = m_savedText;
    window->titleTextField()->setText(SavedTextWindowController::addedTitle(QDateTime::currentDateTime()));
    window->textView()->setPlainText(text->textString());
    // With three stored records the index becomes 3, one past the last position counted from 0, so
    // it matches none of them. The save below reads all three fields through takeFields.
    window->savedTextRecordIndexTextField()->setText(QString::number(window->library().storedRecords().size()));
    window->saveSavedTextRecord();
}

// The text box is checked first: if it is gone, the saved text window stays open.
void SnippetCommands::pullFromSavedText()
{
    const auto text = liveTextbox();
    if (!text)
        return;
    const QString chosen = m_savedText ? m_savedText->textView()->toPlainText() : QString();
    if (m_savedText)
        m_savedText->hide();
    // "Hello" in the box and "Bye" chosen give two lines, "Hello" and "Bye". Passing both to one
    // arg call keeps a "%2" in the box's own text from being replaced.
    replaceText(*text, QStringLiteral("%1\n%2").arg(text->textString(), chosen), QStringLiteral("Saved Text"));
}
