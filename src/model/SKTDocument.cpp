#include "model/SKTDocument.h"

#include "edition/PrintGeometry.h"
#include "model/FormPage.h"
#include "model/PageCanvasRotation.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <algorithm>

SKTDocument::SKTDocument() : m_undoManager(std::make_unique<UndoManager>())
{
    connect(m_undoManager.get(), &UndoManager::checkpoint, this, &SKTDocument::observeUndoManagerCheckpoint);
    // Every undoable edit changes the page; undo and redo step it back and forth.
    connect(m_undoManager.get(), &UndoManager::checkpoint, this, [this] {
        const int count = m_undoManager->undoCount();
        m_stepMayLoseSavedState = false;
        // A redo lands here too: its step is back on the undo stack. A new
        // step behind the saved state puts that state out of reach, unless
        // the redo that follows at once says it was a redo.
        if (count > m_lastUndoCount) {
            if (m_changeCount < 0 && !m_savedStateLost) {
                m_savedStateLost = true;
                m_stepMayLoseSavedState = true;
            }
            updateChangeCount(ChangeType::Done);
        }
        m_lastUndoCount = count;
    });
    // Cleared stacks start the count again, or the next edit would not count.
    connect(m_undoManager.get(), &UndoManager::actionsRemoved, this, [this] { m_lastUndoCount = 0; });
    connect(m_undoManager.get(), &UndoManager::didUndo, this, [this] {
        updateChangeCount(ChangeType::Undone);
        m_lastUndoCount = m_undoManager->undoCount();
        returnedToSavedState();
    });
    connect(m_undoManager.get(), &UndoManager::didRedo, this, [this] {
        if (m_stepMayLoseSavedState)
            m_savedStateLost = false;
        m_stepMayLoseSavedState = false;
        // Redone, the edits raise the counter again for what they write.
        if (hasUnsavedChanges() && m_counterAwayFromSaved > documentChangedCounter())
            setDocumentChangedCounter(m_counterAwayFromSaved);
        returnedToSavedState();
    });
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("contactUpdatedMail"), this,
                                                    &SKTDocument::refreshRecipientList);
}

SKTDocument::~SKTDocument()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    stopObservingGraphics(m_graphics);
    disconnect(m_undoManager.get(), nullptr, this, nullptr);
}

void SKTDocument::updateChangeCount(ChangeType type)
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
        m_counterWhenSaved = documentChangedCounter();
        m_counterAwayFromSaved = -1;
        break;
    }
}

void SKTDocument::returnedToSavedState()
{
    // The edits undone raised the counter for what they wrote (a picture's
    // files); undone, they leave nothing the saved page lacks.
    if (hasUnsavedChanges())
        return;
    m_counterAwayFromSaved = std::max(m_counterAwayFromSaved, documentChangedCounter());
    setDocumentChangedCounter(m_counterWhenSaved);
}

QString SKTDocument::connectionLog() const
{
    QMutexLocker lock(&m_connectionLogMutex);
    return m_connectionLog;
}

void SKTDocument::setConnectionLog(const QString &log)
{
    QMutexLocker lock(&m_connectionLogMutex);
    m_connectionLog = log;
}

void SKTDocument::appendToConnectionLog(const QString &text)
{
    QMutexLocker lock(&m_connectionLogMutex);
    m_connectionLog += text;
}

QString SKTDocument::nextFormItemName()
{
    int n = int(m_formItemArray.size());
    QString name = QStringLiteral("form%1").arg(n);
    while (m_formItemArray.contains(name))
        name = QStringLiteral("form%1").arg(++n);
    m_formItemArray.append(name);
    return name;
}

void SKTDocument::refreshRecipientList()
{
    if (m_recipientListRefresher)
        m_recipientListRefresher();
}

// ------------------------------------------------------------ canvas rotation

thread_local int *PageCanvasRotation::s_threadSlot = nullptr;

int &PageCanvasRotation::current()
{
    return s_threadSlot ? *s_threadSlot : PrintGeometry::shared().printCanvasRotation;
}

int *PageCanvasRotation::exchangeThreadSlot(int *slot)
{
    int *previous = s_threadSlot;
    s_threadSlot = slot;
    return previous;
}

int SKTDocument::canvasRotationDegrees()
{
    return PageCanvasRotation::current();
}

void SKTDocument::setCanvasRotationDegrees(int degrees)
{
    PageCanvasRotation::current() = degrees;
}

bool SKTDocument::isFormPage() const
{
    return FormPage::isFormPage(pageFileType(), pageFileExtension());
}
