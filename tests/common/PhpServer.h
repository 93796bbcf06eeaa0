#pragma once
// php -S serving ROOT/www, mails kept one file each (ROOT/mail) by a
// sendmail stand-in.
#include "LoopbackPorts.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <utility>

namespace testsupport {

// php's own web server (`php -S`) on a loopback port that only it holds,
// with `arguments` after the address; php's output at the start goes to
// `output`. php -S cannot bind port 0, and a port found free may be taken by
// another process before php binds it (a port another holds answers too):
// only php's own word that it listens counts, and a port it could not take
// is given up for another until the deadline. The port, or 0 when php did
// not start.
inline int startPhpOnOwnPort(QProcess &php, const QStringList &arguments, QByteArray *output = nullptr,
                             const std::function<int()> &choosePort = freeLoopbackPort, int deadlineMs = 20000)
{
    php.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer took;
    took.start();
    const qint64 deadline = scaledMs(deadlineMs);
    QByteArray said;
    while (took.elapsed() < deadline) {
        const int port = choosePort();
        if (port <= 0) {
            QThread::msleep(20);
            continue;
        }
        php.start(QStringLiteral("php"), QStringList{QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port)} + arguments);
        if (!php.waitForStarted(scaledMs(5000))) {
            said = php.errorString().toUtf8();
            break;
        }
        said.clear();
        bool listening = false;
        while (php.state() == QProcess::Running && took.elapsed() < deadline) {
            php.waitForReadyRead(100);
            said += php.readAll();
            if (said.contains("Failed to listen"))
                break;
            if (said.contains(") started")) {
                listening = true;
                break;
            }
        }
        said += php.readAll();
        if (listening && php.state() == QProcess::Running && portAnswers(port)) {
            if (output)
                *output = said;
            return port;
        }
        std::fprintf(stderr, "[test] php -S did not take port %d: %s\n", port, said.constData());
        php.kill();
        php.waitForFinished(scaledMs(5000));
    }
    if (output)
        *output = said;
    return 0;
}

class PhpServer
{
public:
    explicit PhpServer(const QString &root, const QString &sendmail = {}) : m_root(root)
    {
        QDir().mkpath(root + QStringLiteral("/www"));
        QDir().mkpath(root + QStringLiteral("/mail"));
        const QString capture = root + QStringLiteral("/capture-mail");
        writeFile(capture, "#!/bin/sh\nf=$(mktemp \"$PEER_MAILDIR/msg.XXXXXX\"); cat > \"$f\"; mv \"$f\" \"$f.eml\"\n");
        QFile::setPermissions(capture, QFile::permissions(capture) | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PEER_MAILDIR"), root + QStringLiteral("/mail"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        port = startPhpOnOwnPort(m_process,
                                 {QStringLiteral("-t"), root + QStringLiteral("/www"), QStringLiteral("-d"),
                                  QStringLiteral("short_open_tag=0"), QStringLiteral("-d"), QStringLiteral("display_errors=1"),
                                  QStringLiteral("-d"), QStringLiteral("sendmail_path=") + (sendmail.isEmpty() ? capture : sendmail)},
                                 &m_startOutput);
        ready = port > 0;
    }
    ~PhpServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    PhpServer(const PhpServer &) = delete;
    PhpServer &operator=(const PhpServer &) = delete;

    void publish(const QString &page) { writeFile(m_root + QStringLiteral("/www/page1.php"), page.toUtf8()); }
    // curl with one cookie jar per server (the bot answer lives in the session).
    QString get(const QString &query = {})
    {
        return curl({QStringLiteral("http://127.0.0.1:%1/page1.php%2").arg(port).arg(query)});
    }
    QString post(const QList<std::pair<QString, QString>> &fields)
    {
        QStringList args;
        for (const auto &[k, v] : fields)
            args << QStringLiteral("--data-urlencode") << k + QLatin1Char('=') + v;
        args << QStringLiteral("http://127.0.0.1:%1/page1.php").arg(port);
        return curl(args);
    }
    QStringList mails() const
    {
        QStringList out;
        for (const QString &f : QDir(m_root + QStringLiteral("/mail")).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
            out << m_root + QStringLiteral("/mail/") + f;
        return out;
    }
    QString log() { return QString::fromUtf8(std::exchange(m_startOutput, {}) + m_process.readAll()); }
    // The address of `path` below the served folder.
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    }

    int port = 0;
    bool ready = false;

private:
    QString curl(QStringList args)
    {
        const QString jar = m_root + QStringLiteral("/cookies");
        args.prepend(jar);
        args.prepend(QStringLiteral("-c"));
        args.prepend(jar);
        args.prepend(QStringLiteral("-b"));
        args.prepend(QStringLiteral("-sS"));
        return QString::fromUtf8(run(QStringLiteral("curl"), args, 30000).out);
    }
    QString m_root;
    QProcess m_process;
    QByteArray m_startOutput;
};

} // namespace testsupport
