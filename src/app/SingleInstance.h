#pragma once
// One running instance per user and edition: a later start hands its page,
// folder or address to the running one over a local socket in the user's
// runtime folder, and ends.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket of the edition `identifier` in $XDG_RUNTIME_DIR (the
    // user's runtime folder), which only the user can reach.
    static QString serverPath(const QString &identifier);
    // The sockets of every edition's instance in the runtime folder (some
    // may be left by instances that are gone).
    static QStringList serverPaths();
    // Hands `argument` (empty: just come forward) to the instance listening
    // at `path`; true when it took it within `timeoutMs`.
    static bool handOff(const QString &path, const QString &argument, int timeoutMs = 2000);
    // Listens at `path`; false when another instance answers there.
    bool listen(const QString &path);

Q_SIGNALS:
    // What a later start handed over.
    void received(const QString &argument);

private:
    void close();
    void accept();
    void readFrom(int socket);
    void drop(int socket);

    int m_server = -1;
    QString m_path;
    QSocketNotifier *m_acceptor = nullptr;
    struct Client
    {
        QSocketNotifier *notifier = nullptr;
        QByteArray received;
    };
    QHash<int, Client> m_clients;
};
