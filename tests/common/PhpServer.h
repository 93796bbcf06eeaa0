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
#include <utility>

namespace testsupport {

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
        // A port found free can be taken by a parallel test before php binds
        // it; php then says so and ends, and another port is tried.
        for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
            port = freeLoopbackPort();
            m_process.start(QStringLiteral("php"),
                            {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-t"),
                             root + QStringLiteral("/www"), QStringLiteral("-d"), QStringLiteral("short_open_tag=0"),
                             QStringLiteral("-d"), QStringLiteral("display_errors=1"), QStringLiteral("-d"),
                             QStringLiteral("sendmail_path=") + (sendmail.isEmpty() ? capture : sendmail)});
            ready = m_process.waitForStarted(scaledMs(5000)) && listening() && answers();
            if (!ready) {
                std::fprintf(stderr, "[test] php -S on port %d did not answer: %s\n", port, m_startOutput.constData());
                m_process.kill();
                m_process.waitForFinished(scaledMs(5000));
            }
        }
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
    // Whether php says it listens on the port (not that another took it).
    bool listening()
    {
        m_startOutput.clear();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < scaledMs(10000) && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            m_startOutput += m_process.readAll();
            if (m_startOutput.contains("Failed to listen"))
                return false;
            if (m_startOutput.contains(") started"))
                return true;
        }
        m_startOutput += m_process.readAll();
        return false;
    }
    bool answers()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < scaledMs(10000)) {
            if (portAnswers(port))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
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
