#pragma once
// Free loopback ports for peers a test starts, and whether one answers.
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

inline int freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

inline bool portAnswers(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(200);
}

} // namespace testsupport
