#pragma once
// One running instance per user and edition: a later start hands its pages,
// folders or addresses to the running one over a local socket in the
// user's runtime folder, and ends.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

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
    // The same from a start on `display` (empty: any). An instance whose
    // windows are on another display takes nothing and names its own.
    // Unreachable: nothing listens at `path` (or it is no socket at all);
    // NoAnswer: something took the connection but did not answer;
    // Refused: the instance turned the message away (too long, or a
    // relative path in it).
    struct HandOver
    {
        enum Result { Taken, OtherDisplay, NoAnswer, Unreachable, Refused } result = Unreachable;
        QString display; // the running instance's, for OtherDisplay
    };
    static HandOver handOver(const QString &path, const QString &argument, const QString &display,
                             int timeoutMs = 2000);
    // Every argument of one start at once, each as the file system's bytes
    // (a file name need not be text): taken whole or not at all. The
    // instance takes at most 64 KB in one message: more is handed over in
    // several, one after the other, and what follows a message that was
    // not taken is not sent.
    // `taken` (when given) tells how many of the arguments the instance took.
    static HandOver handOver(const QString &path, const QList<QByteArray> &arguments, const QString &display,
                             int timeoutMs = 2000, qsizetype *taken = nullptr);
    // The display this process's windows go to ("" when it has none), as
    // later starts compare it.
    static QString currentDisplay();
    // Whether a socket can be made at `path` at all (its length fits).
    static bool usablePath(const QString &path);
    // Listens at `path`; false when another instance answers there.
    bool listen(const QString &path);
    // The display of this instance's windows; starts from another one are
    // turned away.
    void setDisplay(const QString &display) { m_display = display; }

Q_SIGNALS:
    // What a later start handed over, in its order: paths and addresses as
    // the file system's bytes, or one empty argument (just come forward).
    void received(const QList<QByteArray> &arguments);

private:
    void close();
    void accept();
    // The connection a full table closes for a newcomer, or -1 while every
    // one is sending.
    int connectionToClose() const;
    void sweep();
    void readFrom(int socket);
    void refuse(int socket);
    void drop(int socket);

    int m_server = -1;
    QString m_path;
    QString m_display;
    QSocketNotifier *m_acceptor = nullptr;
    // Closes connections that sent no whole message in time.
    QTimer *m_sweep = nullptr;
    // Looks again for room while a start waits in the listener's queue.
    QTimer *m_resume = nullptr;
    // Kept open to take and close a connection when the process is out of files.
    int m_spare = -1;
    struct Client
    {
        QSocketNotifier *notifier = nullptr;
        QElapsedTimer since; // accepted
        QElapsedTimer lastHeard; // accepted, or bytes last received
        qsizetype size = 0;  // bytes received
        QByteArray received;
        QString display;
        qsizetype expected = 1; // the arguments this start hands over
        QList<QByteArray> arguments;
    };
    QHash<int, Client> m_clients;
};
