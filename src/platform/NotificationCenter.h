#pragma once
#include <QObject>
#include <QString>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <functional>

// Process-wide notifications by plain string name ("websiteUpdated",
// "refreshDocIcon" ...), with an optional sender object and no user info.
//
// Observers run on the main thread: a post made on the main thread reaches
// the observers before post() returns; a post made on another thread is
// queued to the main thread. An observer is removed by its token, by its
// owner, or automatically when its owner QObject is destroyed.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    struct Notification {
        QString name;
        void *object = nullptr; // the sender, compared by identity; may be null
    };
    using Handler = std::function<void(const Notification &)>;
    using Token = quint64;

    static NotificationCenter &defaultCenter();

    // Observes `name` (empty: every name). With `object` set, only posts whose
    // object is that one are delivered. `owner` (may be null) ties the
    // observer's life to a QObject. Returns a token (never 0).
    Token addObserver(const QString &name, QObject *owner, Handler handler, const void *object = nullptr);

    // Convenience: calls `slot` of `owner` (a member function without arguments or
    // taking the Notification).
    template<typename T>
    Token addObserver(const QString &name, T *owner, void (T::*slot)(), const void *object = nullptr)
    {
        return addObserver(name, owner, [owner, slot](const Notification &) { (owner->*slot)(); }, object);
    }
    template<typename T>
    Token addObserver(const QString &name, T *owner, void (T::*slot)(const Notification &), const void *object = nullptr)
    {
        return addObserver(name, owner, [owner, slot](const Notification &n) { (owner->*slot)(n); }, object);
    }

    void removeObserver(Token token);
    // Every observer of that owner; with a name, only those of that name.
    void removeObserver(QObject *owner, const QString &name = {});

    void post(const QString &name, void *object = nullptr);

    int observerCount() const;

private:
    struct Observer {
        QString name;
        QPointer<QObject> owner;
        bool hasOwner = false;
        const void *object = nullptr;
        Handler handler;
    };

    explicit NotificationCenter(QObject *parent = nullptr);
    void deliver(const Notification &n);
    void ownerDestroyed(QObject *owner);

    mutable QMutex m_mutex;
    QHash<Token, Observer> m_observers;
    QList<Token> m_order; // registration order, which is delivery order
    Token m_next = 1;
};
