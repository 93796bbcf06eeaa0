#include "model/SKTDocument.h"

#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

SKTDocument::SKTDocument() : m_undoManager(std::make_unique<UndoManager>())
{
    connect(m_undoManager.get(), &UndoManager::checkpoint, this, &SKTDocument::observeUndoManagerCheckpoint);
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("contactUpdatedMail"), this,
                                                    &SKTDocument::refreshRecipientList);
}

SKTDocument::~SKTDocument()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    stopObservingGraphics(m_graphics);
    disconnect(m_undoManager.get(), nullptr, this, nullptr);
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
