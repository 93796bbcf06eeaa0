#include "model/PageChangeState.h"

#include <algorithm>

void PageChangeState::update(ChangeType type, int counter)
{
    switch (type) {
    case ChangeType::Done:
        ++m_changeCount;
        break;
    case ChangeType::Undone:
        --m_changeCount;
        break;
    case ChangeType::Cleared:
        m_changeCount = 0;
        m_savedStateLost = false;
        m_counterWhenSaved = counter;
        m_counterAwayFromSaved = -1;
        break;
    }
}

void PageChangeState::stepRecorded(int undoCount)
{
    m_stepMayLoseSavedState = false;
    // A redo lands here too: its step is back on the undo stack. A new
    // step behind the saved state puts that state out of reach, unless
    // the redo that follows at once says it was a redo.
    if (undoCount > m_lastUndoCount) {
        if (m_changeCount < 0 && !m_savedStateLost) {
            m_savedStateLost = true;
            m_stepMayLoseSavedState = true;
        }
        ++m_changeCount;
    }
    m_lastUndoCount = undoCount;
}

int PageChangeState::undone(int undoCount, int counter)
{
    --m_changeCount;
    m_lastUndoCount = undoCount;
    return returnedToSavedState(counter);
}

int PageChangeState::redone(int counter)
{
    if (m_stepMayLoseSavedState)
        m_savedStateLost = false;
    m_stepMayLoseSavedState = false;
    // Redone, the edits raise the counter again for what they write.
    if (changed() && m_counterAwayFromSaved > counter)
        counter = m_counterAwayFromSaved;
    return returnedToSavedState(counter);
}

int PageChangeState::returnedToSavedState(int counter)
{
    // The edits undone raised the counter for what they wrote (a picture's
    // files); undone, they leave nothing the saved page lacks.
    if (changed())
        return counter;
    m_counterAwayFromSaved = std::max(m_counterAwayFromSaved, counter);
    return m_counterWhenSaved;
}

void PageChangeState::presentationWrote(int counterBefore, int counterNow)
{
    if (counterNow == counterBefore)
        return;
    const bool onlyPresentations = counterBefore <= 0 || counterBefore == m_counterAfterPresentation;
    m_counterAfterPresentation = onlyPresentations ? counterNow : -1;
    // An undo back to the page as it is now finds the presentation's copy.
    if (!changed())
        m_counterWhenSaved = counterNow;
}

bool PageChangeState::takeOnlyPresentationWrites(int counter)
{
    const bool only = m_counterAfterPresentation > 0 && counter == m_counterAfterPresentation;
    m_counterAfterPresentation = -1;
    return only;
}

void PageChangeState::pageRead()
{
    m_textsAsOpened.clear();
    m_counterAfterPresentation = -1;
}
