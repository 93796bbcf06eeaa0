#pragma once
// State that belongs to the whole application rather than to one window (a
// window every page shares, a sign-in in flight, the command registry): the
// application object holds it, made on first use and gone with it, so
// nothing of it outlives the application or leaks into the next one.
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>

#include <typeinfo>

namespace applicationowned_detail {

template <class Window>
struct WindowOf
{
    QPointer<Window> window;
};

template <class T>
class Holder : public QObject
{
public:
    explicit Holder(QObject *parent) : QObject(parent) { setObjectName(key()); }
    static QString key() { return QStringLiteral("zibApplicationOwned ") + QLatin1String(typeid(T).name()); }
    T value;
};

} // namespace applicationowned_detail

// The application's one `T`. Main thread only; there must be an application.
template <class T>
T &applicationOwned()
{
    using Holder = applicationowned_detail::Holder<T>;
    QCoreApplication *app = QCoreApplication::instance();
    Q_ASSERT(app);
    if (auto *held = app->findChild<QObject *>(Holder::key(), Qt::FindDirectChildrenOnly))
        return static_cast<Holder *>(held)->value;
    return (new Holder(app))->value;
}

// The application's one window of a kind, shared by every page: null until
// made, and again once it went.
template <class Window>
QPointer<Window> &applicationWindow()
{
    return applicationOwned<applicationowned_detail::WindowOf<Window>>().window;
}
