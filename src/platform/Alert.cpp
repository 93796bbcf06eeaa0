/*
 * Sends each alert to the calling thread's innermost Held, else to the installed responder, else
 * to the log with the first button as its answer. run() and inform() differ in style alone and
 * meet in present(). The responder, the recorded alerts and the queued answers are shared between
 * threads under s_mutex; the chain of Held objects is per thread and takes no lock.
 */
#include "platform/Alert.h"
#include "platform/Logging.h"
#include <QMutex>
#include <QMutexLocker>

QMutex Alert::s_mutex;
Alert::Responder Alert::s_responder;
QList<Alert::Record> Alert::s_recorded;
QList<int> Alert::s_queue;
thread_local Alert::Held *Alert::Held::s_innermost = nullptr;

int Alert::present(const Record &r)
{
    if (Held::s_innermost) {
        Held::s_innermost->keep(r);
        return FirstButton;
    }
    // Copied under the lock and called after its release: the function made by
    // defaultTestResponder() takes the same mutex, which is not recursive, and would otherwise
    // deadlock.
    Alert::Responder responder;
    {
        QMutexLocker lock(&s_mutex);
        responder = s_responder;
    }
    if (!responder) {
        qCWarning(lcPlatform).noquote() << "alert without a responder:" << r.title << r.text;
        return Alert::FirstButton;
    }
    return responder(r);
}

int Alert::inform(const QString &title, const QString &text, const QStringList &buttons, int defaultButton)
{
    return present(Record{title, text, buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons,
                          Style::Informational, defaultButton});
}

int Alert::run(const QString &title, const QString &text, const QStringList &buttons, int defaultButton)
{
    return present(Record{title, text, buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons, Style::Warning,
                          defaultButton});
}

void Alert::setResponder(Responder responder)
{
    QMutexLocker lock(&s_mutex);
    s_responder = std::move(responder);
}

Alert::Responder Alert::defaultTestResponder()
{
    return [](const Record &r) {
        QMutexLocker lock(&s_mutex);
        s_recorded.append(r);
        return s_queue.isEmpty() ? int(FirstButton) : s_queue.takeFirst();
    };
}

void Alert::queueResponse(int response)
{
    QMutexLocker lock(&s_mutex);
    s_queue.append(response);
}

QList<Alert::Record> Alert::recorded()
{
    QMutexLocker lock(&s_mutex);
    return s_recorded;
}

void Alert::clearRecorded()
{
    QMutexLocker lock(&s_mutex);
    s_recorded.clear();
    s_queue.clear();
}

Alert::Held::Held() : m_outer(s_innermost)
{
    s_innermost = this;
}

Alert::Held::~Held()
{
    // Held objects nest as a stack, so the last one made on a thread must be the first to end.
    s_innermost = m_outer;
}

void Alert::showHeld(const QList<Record> &records)
{
    for (const Record &r : records)
        present(r);
}
