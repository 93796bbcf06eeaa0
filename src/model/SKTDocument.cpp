/*
 * Ties a page's undo stack to its change state and keeps its canvas contexts, connection log and
 * form item names. Signals from the undo manager drive the change state, which in turn gives the
 * page's change counter its new value after an undo or redo. The log has its own mutex because the
 * transfer thread and the main thread share it.
 */
#include "model/SKTDocument.h"

#include "model/FormPage.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <algorithm>

SKTDocument::SKTDocument() : m_undoManager(std::make_unique<UndoManager>())
{
    // Connected before the counting slot below, so the group's observer runs first at each
    // checkpoint.
    connect(m_undoManager.get(), &UndoManager::checkpoint, this, &SKTDocument::observeUndoManagerCheckpoint);
    // Every undoable edit changes the page; undo and redo step it back and forth.
    connect(m_undoManager.get(), &UndoManager::checkpoint, this,
            [this] { m_changeState.stepRecorded(m_undoManager->undoCount()); });
    // Cleared stacks start the count again, or the next edit would not count.
    connect(m_undoManager.get(), &UndoManager::actionsRemoved, this, [this] { m_changeState.stacksCleared(); });
    connect(m_undoManager.get(), &UndoManager::didUndo, this, [this] {
        setDocumentChangedCounter(m_changeState.undone(m_undoManager->undoCount(), documentChangedCounter()));
    });
    connect(m_undoManager.get(), &UndoManager::didRedo, this,
            [this] { setDocumentChangedCounter(m_changeState.redone(documentChangedCounter())); });
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("contactUpdatedMail"), this,
                                                    &SKTDocument::refreshRecipientList);
}

SKTDocument::~SKTDocument()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    stopObservingGraphics(m_graphics);
    // The manager outlives this body while members declared after it are destroyed first; a late
    // signal would reach a half-destroyed page.
    disconnect(m_undoManager.get(), nullptr, this, nullptr);
}

void SKTDocument::attachPageContext(PageContext *context)
{
    if (!context)
        return;
    // Attaching again moves the context to the back, where it answers, and keeps it listed once,
    // so one detach is enough.
    std::erase(m_pageContexts, context);
    m_pageContexts.push_back(context);
}

void SKTDocument::detachPageContext(PageContext *context)
{
    std::erase(m_pageContexts, context);
}

void SKTDocument::updateChangeCount(ChangeType type)
{
    m_changeState.update(type, documentChangedCounter());
}

void SKTDocument::keepAsOpened(const QByteArray &textsFingerprint)
{
    m_changeState.setTextsAsOpened(textsFingerprint);
    updateChangeCount(ChangeType::Cleared);
}

void SKTDocument::notePresentationWrite(int counterBefore)
{
    m_changeState.presentationWrote(counterBefore, documentChangedCounter());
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
    // Starts at the list's size and only counts up: an empty list gives form0, while form0 and
    // form2 give form3, leaving the gap at form1.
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

bool SKTDocument::isFormPage() const
{
    return FormPage::isFormPage(pageFileType(), pageFileExtension());
}
