#pragma once
// One running instance per user and edition: a later start hands its page,
// folder or address to the running one over a local socket in the user's
// runtime folder, and ends.
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket of the edition `identifier` in $XDG_RUNTIME_DIR (the
    // user's runtime folder), which only the user can reach.
    static QString serverPath(const QString &identifier);
    // Hands `argument` (empty: just come forward) to the instance listening
    // at `path`; true when it took it within `timeoutMs`.
    static bool handOff(const QString &path, const QString &argument, int timeoutMs = 2000);
    // Listens at `path`; false when another instance answers there.
    bool listen(const QString &path);

Q_SIGNALS:
    // What a later start handed over.
    void received(const QString &argument);

private:
    QLocalServer *m_server = nullptr;
};
