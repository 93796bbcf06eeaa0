#include "platform/Alert.h"
#include "platform/Logging.h"
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_mutex;
Alert::Responder g_responder;
QList<Alert::Record> g_recorded;
QList<int> g_queue;
}

namespace {

int present(const Alert::Record &r)
{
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
    Record r{title, text, buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons};
    Responder responder;
    {
        QMutexLocker lock(&g_mutex);
        responder = g_responder;
    }
    if (!responder) {
        qCWarning(lcPlatform).noquote() << "alert without a responder:" << title << text;
        return FirstButton;
    }
    return responder(r);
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
