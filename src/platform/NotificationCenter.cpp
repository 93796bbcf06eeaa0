/*
 * Keeps observers in a hash by token, with their order in a separate list, and delivers posts on
 * the thread the center belongs to. A post from that thread is delivered at once, one from another
 * thread through the event queue. The mutex guards both containers, which must always hold the
 * same tokens, and is released while a handler runs.
 */
#include "platform/NotificationCenter.h"
#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

NotificationCenter::NotificationCenter(QObject *parent) : QObject(parent) {}

// Created on first use and never deleted, so it is still there for objects destroyed late in the
// process. Without an application object it stays with the thread that created it.
NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter *center = [] {
        auto *c = new NotificationCenter;
        // Deliveries belong to the main thread whoever asked first.
        if (QCoreApplication::instance() && c->thread() != QCoreApplication::instance()->thread())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, QObject *owner, Handler handler,
                                                          const void *object)
{
    Token token;
    {
        QMutexLocker lock(&m_mutex);
        token = m_next++;
        Observer o;
        o.name = name;
        o.owner = owner;
        // A cleared QPointer looks the same as one never set; this flag tells a vanished owner
        // from none.
        o.hasOwner = owner != nullptr;
        o.object = object;
        o.handler = std::move(handler);
        m_observers.insert(token, std::move(o));
        m_order.append(token);
    }
    // Direct, so the observers are gone before the owner's destruction goes on, in whichever
    // thread that happens. An owner with several observers has several connections; the first call
    // removes them all and the rest find nothing.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this, owner] { ownerDestroyed(owner); }, Qt::DirectConnection);
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    QMutexLocker lock(&m_mutex);
    if (m_observers.remove(token))
        m_order.removeOne(token);
}

void NotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    if (!owner)
        return;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if (it->hasOwner && it->owner.data() == owner && (name.isEmpty() || it->name == name)) {
            // Must come before the erase, which invalidates the iterator and its key.
            m_order.removeOne(it.key());
            it = m_observers.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::ownerDestroyed(QObject *owner)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        // The QPointer is already cleared while the owner is being destroyed.
        if (it->hasOwner && (it->owner.isNull() || it->owner.data() == owner)) {
            m_order.removeOne(it.key());
            it = m_observers.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::post(const QString &name, void *object)
{
    const Notification n{name, object};
    if (QThread::currentThread() == thread()) {
        deliver(n);
        return;
    }
    // The name is copied into the queued call, but the object is only a pointer: it must outlive
    // the delivery if a handler uses it as more than an identity.
    QMetaObject::invokeMethod(this, [this, n] { deliver(n); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification &n)
{
    // The targets are fixed before the first handler runs, so an observer added during this
    // delivery does not get this post.
    QList<Token> targets;
    {
        QMutexLocker lock(&m_mutex);
        for (Token t : std::as_const(m_order)) {
            const Observer &o = m_observers[t];
            if ((o.name.isEmpty() || o.name == n.name) && (!o.object || o.object == n.object))
                targets.append(t);
        }
    }
    for (Token t : std::as_const(targets)) {
        Handler handler;
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_observers.constFind(t);
            // Removed by an earlier observer of this same post.
            if (it == m_observers.constEnd())
                continue;
            if (it->hasOwner && it->owner.isNull())
                continue;
            // A copy, so a handler that removes its own observer does not destroy the function
            // being run.
            handler = it->handler;
        }
        // Called without the lock: QMutex is not recursive, and a handler that adds, removes or
        // posts would otherwise deadlock.
        handler(n);
    }
}

int NotificationCenter::observerCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_observers.size();
}
