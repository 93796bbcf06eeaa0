#include "platform/Alert.h"
#include "platform/Logging.h"
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_mutex;
Alert::Responder g_responder;
QList<Alert::Record> g_recorded;
QList<int> g_queue;
thread_local Alert::Held *t_held = nullptr;
}

namespace {

int present(const Alert::Record &r)
{
    if (t_held) {
        t_held->keep(r);
        return Alert::FirstButton;
    }
    Alert::Responder responder;
    {
        QMutexLocker lock(&g_mutex);
        responder = g_responder;
    }
    if (!responder) {
        qCWarning(lcPlatform).noquote() << "alert without a responder:" << r.title << r.text;
        return Alert::FirstButton;
    }
    return responder(r);
}

} // namespace

int Alert::inform(const QString &title, const QString &text, const QStringList &buttons, int defaultButton)
{
    return present(Record{title, text, buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons,
                          Style::Informational, defaultButton});
}

int Alert::run(const QString &title, const QString &text, const QStringList &buttons)
{
    return present(Record{title, text, buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons});
}

void Alert::setResponder(Responder responder)
{
    QMutexLocker lock(&g_mutex);
    g_responder = std::move(responder);
}

Alert::Responder Alert::defaultTestResponder()
{
    return [](const Record &r) {
        QMutexLocker lock(&g_mutex);
        g_recorded.append(r);
        return g_queue.isEmpty() ? int(FirstButton) : g_queue.takeFirst();
    };
}

void Alert::queueResponse(int response)
{
    QMutexLocker lock(&g_mutex);
    g_queue.append(response);
}

QList<Alert::Record> Alert::recorded()
{
    QMutexLocker lock(&g_mutex);
    return g_recorded;
}

void Alert::clearRecorded()
{
    QMutexLocker lock(&g_mutex);
    g_recorded.clear();
    g_queue.clear();
}

Alert::Held::Held() : m_outer(t_held)
{
    t_held = this;
}

Alert::Held::~Held()
{
    t_held = m_outer;
}

void Alert::showHeld(const QList<Record> &records)
{
    for (const Record &r : records)
        present(r);
}
