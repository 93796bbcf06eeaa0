#pragma once
// Real peers for the transfer tests, started from tests/peers on free
// loopback ports and stopped (by their own process) when the object goes.
#include "TestSupport.h"
#include "ZibBuildPaths.h"
#include "publish/TransferSettings.h"
#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace publishpeer {

// A peer process that prints one line ("PORT ..." ) when it is ready.
class ScriptPeer
{
public:
    ScriptPeer() = default;
    ScriptPeer(const QString &program, const QStringList &args) { start(program, args); }
    ~ScriptPeer() { stop(); }
    ScriptPeer(const ScriptPeer &) = delete;
    ScriptPeer &operator=(const ScriptPeer &) = delete;

    bool start(const QString &program, const QStringList &args) { return begin(program, args) && waitReady(); }
    // Starts the process without waiting for its ready line (several peers start together).
    bool begin(const QString &program, const QStringList &args)
    {
        m_program = (QStringList{program} + args).join(u' ');
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(program, args);
        if (!m_process->waitForStarted(testsupport::scaledMs(10000))) {
            std::fprintf(stderr, "[test] peer %s did not start: %s\n", qPrintable(program), qPrintable(m_process->errorString()));
            return false;
        }
        return true;
    }
    bool waitReady()
    {
        if (!m_process || m_process->state() != QProcess::Running)
            return false;
        // The peer prints its port once it listens.
        QElapsedTimer t;
        t.start();
        QByteArray line;
        const int limit = testsupport::scaledMs(30000);
        while (t.elapsed() < limit && !line.contains('\n')) {
            m_process->waitForReadyRead(200);
            line += m_process->readAllStandardOutput();
            if (m_process->state() != QProcess::Running)
                break;
        }
        m_fields = QString::fromUtf8(line).trimmed().split(u' ', Qt::SkipEmptyParts);
        bool ok = false;
        m_port = m_fields.value(0).toInt(&ok);
        if (!ok) {
            m_port = 0;
            std::fprintf(stderr, "[test] peer %s gave no port within %d s: %s\n", qPrintable(m_program),
                         limit / 1000, m_process->readAllStandardError().constData());
        }
        return m_port > 0;
    }
    void stop()
    {
        if (m_process)
            testsupport::stopProcess(*m_process, 10000);
    }
    bool running() const { return m_port > 0; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    int port() const { return m_port; }
    QString field(int i) const { return m_fields.value(i); }
    QByteArray errorOutput() { return m_process ? m_process->readAllStandardError() : QByteArray(); }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_program;
    QStringList m_fields;
    int m_port = 0;
};

inline QString peerScript(const QString &name)
{
    return QStringLiteral(ZIB_TEST_PEERS) + u'/' + name;
}

// pyftpdlib serving `root` to one user; log (logins, commands) collected.
class PyFtpPeer : public ScriptPeer
{
public:
    PyFtpPeer(const QString &root, const QString &user, const QString &password, const QStringList &extra = {},
              bool waitUntilReady = true)
    {
        QStringList args{peerScript(QStringLiteral("ftp_server.py")), root, user, password};
        args << extra;
        if (waitUntilReady)
            start(testsupport::systemPython(), args);
        else
            begin(testsupport::systemPython(), args);
        m_user = user;
    }
    // Number of successful logins in the log so far.
    int logins()
    {
        m_log += errorOutput();
        return int(m_log.count(QByteArray("USER '") + m_user.toUtf8() + "' logged in"));
    }
    // Whether the server's log so far holds `text`.
    bool logged(const QByteArray &text)
    {
        m_log += errorOutput();
        return m_log.contains(text);
    }

private:
    QString m_user;
    QByteArray m_log;
};

// vsftpd or sshd with a throwaway system user: "PORT USER PASSWORD DIR".
class SystemPeer : public ScriptPeer
{
public:
    SystemPeer(const QString &script, const QStringList &args)
    {
        start(QStringLiteral("/bin/bash"), QStringList{peerScript(script)} + args);
    }
    QString user() const { return field(1); }
    QString password() const { return field(2); }
    QString dir() const { return field(3); }
    QString home() const { return dir() + QStringLiteral("/home"); }
    QString certFile() const { return dir() + QStringLiteral("/cert.pem"); }
};

// Settings for an FTP peer on this machine whose files are served back at `baseUrl`.
inline bool useLoopbackFtp(TransferSettings &settings, int port, const QString &user, const QString &password,
                           const QString &baseUrl)
{
    settings.setValue(TransferKeys::server, QStringLiteral("127.0.0.1"));
    settings.setValue(TransferKeys::portnumber, QString::number(port));
    settings.setValue(TransferKeys::username, user);
    settings.setValue(TransferKeys::connectiontype, QStringLiteral("FTP"));
    settings.setValue(TransferKeys::baseurl, baseUrl);
    return settings.setPassword(password);
}

} // namespace publishpeer

// Peers that need root and system daemons; a missing one fails under CI.
#define ZIB_REQUIRE_ROOT_PEER(prog)                                                 \
    do {                                                                            \
        ZIB_REQUIRE_PROGRAM(prog);                                                  \
        if (geteuid() != 0) {                                                       \
            if (qEnvironmentVariableIsSet("CI"))                                    \
                FAIL() << "system peers need root";                                 \
            GTEST_SKIP() << "system peers need root";                               \
        }                                                                           \
    } while (0)
