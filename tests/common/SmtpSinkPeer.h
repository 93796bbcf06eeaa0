#pragma once
// The loopback SMTP sink (tests/peers/smtp_sink.py) on a port only it holds:
// the one way the tests start it.
#include "LoopbackPorts.h"
#include "TestSupport.h"
#include "ZibBuildPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class SmtpSink
{
public:
    // `onPort` 0: a free port. A port that another program takes first is
    // left for another one: the sink is ready only once it says it listens,
    // since a port that answers may be someone else's server.
    explicit SmtpSink(const QStringList &options, int onPort = 0)
    {
        out = dir.path() + QStringLiteral("/out");
        QDir().mkpath(out);
        startOn(options, onPort);
    }
    // The same sink again on its port with other options (what it stored
    // stays); false when another server took the port meanwhile.
    bool restart(const QStringList &options)
    {
        stop();
        ready = false;
        return startOn(options, port);
    }
    ~SmtpSink() { stop(); }
    void stop()
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }
    QString log() const { return QString::fromUtf8(startOutput + (process ? process->readAll() : QByteArray())); }
    // Made once --stall-data has read its bytes and holds the connection.
    QString stalledMark() const { return out + QStringLiteral("/stalled"); }
    QStringList messages() const
    {
        QStringList r;
        for (const QString &f : QDir(out).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
            r.append(out + QLatin1Char('/') + f);
        return r;
    }
    QJsonObject envelope(const QString &eml) const
    {
        QString j = eml;
        j.replace(QStringLiteral(".eml"), QStringLiteral(".json"));
        return QJsonDocument::fromJson(readFile(j)).object();
    }

    QTemporaryDir dir;
    QString out;
    int port = 0;
    bool ready = false;
    std::unique_ptr<QProcess> process;

private:
    bool startOn(const QStringList &options, int onPort)
    {
        for (int attempt = 0; attempt < (onPort ? 1 : 3) && !ready; ++attempt) {
            port = onPort ? onPort : freeLoopbackPort();
            process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(systemPython(),
                           QStringList{QStringLiteral(ZIB_TEST_PEERS "/smtp_sink.py"), QString::number(port), out}
                               + options);
            if (!process->waitForStarted(scaledMs(10000)))
                continue;
            ready = saysItListens(scaledMs(10000));
            if (!ready)
                stop();
        }
        return ready;
    }
    bool saysItListens(int ms)
    {
        QElapsedTimer t;
        t.start();
        startOutput.clear();
        while (t.elapsed() < ms) {
            startOutput += process->readAll();
            if (startOutput.startsWith("READY\n") || startOutput.contains("\nREADY\n"))
                return true;
            if (process->state() != QProcess::Running)
                return false;
            process->waitForReadyRead(100);
        }
        return false;
    }

    QByteArray startOutput;
};

} // namespace testsupport
