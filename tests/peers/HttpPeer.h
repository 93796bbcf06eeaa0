/*
 * Runs a Python HTTP server as a child process for as long as the object lives. The constructor
 * blocks: it starts the child, reads the port from its standard output, then tries to connect
 * until the port answers. Only then is the port stored, so every failure leaves it at 0; callers
 * check running() before they use url().
 */
#pragma once
// Starts tests/peers/http_peer.py on 127.0.0.1 serving a folder, and stops
// it (by its own process) when the object goes away.
#include "TestSupport.h"
#include "ZibBuildPaths.h"
#include <cstdio>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testpeer {

class HttpPeer
{
public:
    explicit HttpPeer(const QString &folder)
    {
        m_process = std::make_unique<QProcess>();
        // The port is parsed from standard output alone, and log() reads standard error.
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(testsupport::systemPython(),
                         {QStringLiteral(ZIB_TEST_PEERS) + QStringLiteral("/http_peer.py"), QStringLiteral("--dir"), folder});
        if (!m_process->waitForStarted(testsupport::scaledMs(10000))) {
            std::fprintf(stderr, "[test] the HTTP peer did not start: %s\n", qPrintable(m_process->errorString()));
            return;
        }
        // It prints its port, then listens.
        QElapsedTimer t;
        // One clock covers both waits below, so time spent on the port line is taken from the time
        // left to connect.
        t.start();
        const int limit = testsupport::scaledMs(10000);
        QByteArray line;
        while (t.elapsed() < limit && !line.contains('\n')) {
            m_process->waitForReadyRead(200);
            line += m_process->readAllStandardOutput();
            // Checked after the read, so the last output of a child that has exited is still kept.
            if (m_process->state() != QProcess::Running)
                break;
        }
        bool ok = false;
        const int port = line.trimmed().toInt(&ok);
        if (!ok || port <= 0) {
            std::fprintf(stderr, "[test] the HTTP peer gave no port within %d s\n", limit / 1000);
            return;
        }
        // Wait until the port answers.
        while (t.elapsed() < limit) {
            if (connects(port)) {
                m_port = port;
                return;
            }
            usleep(50000);
        }
        std::fprintf(stderr, "[test] the HTTP peer's port %d did not answer within %d s\n", port, limit / 1000);
    }
    ~HttpPeer()
    {
        if (m_process)
            testsupport::stopProcess(*m_process, 5000);
    }
    HttpPeer(const HttpPeer &) = delete;
    HttpPeer &operator=(const HttpPeer &) = delete;

    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    // One leading slash is dropped: "/a.html" and "a.html" give the same address. The path is
    // filled in last, so an escape such as %20 in it is not taken for a placeholder.
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path.startsWith(u'/') ? path.mid(1) : path);
    }
    // Each call empties the buffer, so a piece of text is returned once.
    QByteArray log() const { return m_process ? m_process->readAllStandardError() : QByteArray(); }

private:
    static bool connects(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

} // namespace testpeer
