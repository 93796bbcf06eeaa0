#pragma once
// Whether a page differs from the page as last read or saved, and what a
// save of it then has to write. Fed by the page's undo steps, its saves,
// the presentation copies written of it and the texts it was opened with.
// The page's change counter (documentChangedCounter) stays the document's:
// it is handed in, and the steps that move it answer its new value.
#include <QByteArray>

class PageChangeState
{
public:
    enum class ChangeType { Done, Undone, Cleared };

    // Edits count up, undo counts down, a save (`Cleared`, with the counter
    // the save leaves) clears it.
    void update(ChangeType type, int counter);
    // Whether the page differs from the page as read or saved. An edit made
    // after undoing past the saved state leaves that state out of reach:
    // the page stays changed until it is saved.
    bool changed() const { return m_changeCount != 0 || m_savedStateLost; }

    // The undo manager's steps. A new step (or a redone one) is back on the
    // undo stack with `undoCount` steps.
    void stepRecorded(int undoCount);
    void stacksCleared() { m_lastUndoCount = 0; }
    // Each answers the change counter after the step: back at the saved
    // state it is the counter of the page as read or saved, so a save then
    // writes what it would have written there.
    int undone(int undoCount, int counter);
    int redone(int counter);

    // A presentation copy (a preview, a publish) wrote its form of the page
    // file, raising the change counter from `counterBefore` to `counterNow`.
    void presentationWrote(int counterBefore, int counterNow);
    // Whether only presentation copies raised the counter since the page was
    // read or saved; a save asks once, and the answer is then forgotten.
    bool takeOnlyPresentationWrites(int counter);

    // A page was read: nothing of the previous page's state counts.
    void pageRead();
    // For a page another edition (or version) made: the fingerprint of the
    // texts this edition generated for it right after reading it; empty for
    // none. A save that generates the same has nothing of its own to write.
    void setTextsAsOpened(const QByteArray &fingerprint) { m_textsAsOpened = fingerprint; }
    bool hasTextsAsOpened() const { return !m_textsAsOpened.isEmpty(); }
    bool isAsOpened(const QByteArray &fingerprint) const
    {
        return !m_textsAsOpened.isEmpty() && fingerprint == m_textsAsOpened;
    }

    // Whether a save must write its page document: not when the texts it
    // generated are the ones stored (or the ones the page was opened with),
    // the document is saved over itself and is still there, and nothing
    // raised the change counter.
    bool saveWrites(bool textsAsStored, bool overItself, int counter) const
    {
        return !(textsAsStored && overItself && counter <= 0);
    }

private:
    // Back at the saved state after an undo or redo.
    int returnedToSavedState(int counter);

    int m_changeCount = 0;
    int m_lastUndoCount = 0;
    bool m_savedStateLost = false;
    // Set by a step added behind the saved state until a redo says it was one.
    bool m_stepMayLoseSavedState = false;
    // The change counter of the page as read or saved.
    int m_counterWhenSaved = 0;
    // The counter the undone edits had left, for their redo; -1 for none.
    int m_counterAwayFromSaved = -1;
    // The counter a presentation copy left while nothing else has raised it
    // since the page was read or saved, else -1.
    int m_counterAfterPresentation = -1;
    QByteArray m_textsAsOpened;
};
