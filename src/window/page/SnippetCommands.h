#pragma once
// The canvas's commands on one text object: the code editor of an HTML
// snippet, snippet formatting on and off, fitting a snippet's width= and
// height= to its box, and the saved-text collection. The menu predicates
// remember the object they found; a command refuses with a message when
// that object has left the page since. The two windows are made on first
// use and kept.
#include <QObject>
#include <QPointer>
#include <memory>

class CodeEditorWindowController;
class SavedTextWindowController;
class SKTCanvasEditor;
class SKTText;
class QWidget;

class SnippetCommands : public QObject
{
    Q_OBJECT
public:
    // `window`: the document window, parent of the two windows.
    SnippetCommands(SKTCanvasEditor *editor, QWidget *window);
    ~SnippetCommands() override;

    // --- Predicates of the menus ---
    bool codeEditorShown();
    bool showAutoAdjustSnippetSize();
    bool applyHTMLSnippetFormattingShown() const;
    bool removeHTMLSnippetFormattingShown() const;
    bool savedTextShown();

    // --- Commands ---
    void showCodeEditor();
    void saveCodeEditor();
    void applyHTMLSnippetFormattingOption();
    void removeHTMLSnippetFormattingOption();
    void autoAdjustSnippetSize();
    void launchSavedTextWindow();
    void addToSavedTextWindow();
    void pullFromSavedText();

    // Made on first use.
    CodeEditorWindowController *codeEditorWindowController();
    SavedTextWindowController *savedTextWindowController();
    // The snippet the code editor was opened on.
    std::shared_ptr<SKTText> editedSnippet() const;

    static bool isSnippet(const SKTText &text);

private:
    std::shared_ptr<SKTText> soleSelectedText() const;
    // The remembered object while it is on the page; otherwise an alert
    // says why nothing happens.
    std::shared_ptr<SKTText> liveSnippet(const std::weak_ptr<SKTText> &remembered) const;
    std::shared_ptr<SKTText> liveTextbox() const;
    void setSnippetFormatFlags(bool on);
    void openSavedTextWindow();
    // The text changed as one undoable step.
    void replaceText(SKTText &text, const QString &newText, const QString &actionName);

    SKTCanvasEditor *m_editor;
    QWidget *m_window;
    QPointer<CodeEditorWindowController> m_codeEditor;
    QPointer<SavedTextWindowController> m_savedText;
    std::weak_ptr<SKTText> m_editedSnippet;
};
