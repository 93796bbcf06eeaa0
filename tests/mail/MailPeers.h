#pragma once
// Loopback peers of the mail tests: the SMTP sink (plain, STARTTLS, SMTPS,
// AUTH, refusals, slow RCPT), test certificates, and Python's `email`
// package reading what the sink stored.
#include "TestSupport.h"
#include "ZibBuildPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QFile>
#include <memory>

namespace mailpeer {

inline int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A self-signed certificate for `host` (also the CA file of the client).
using Cert = testsupport::SelfSignedCert;

inline Cert makeCert(const QString &folder, const QString &name, const QString &san)
{
    return testsupport::makeSelfSignedCert(folder, name, san);
}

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
        for (int attempt = 0; attempt < (onPort ? 1 : 3) && !ready; ++attempt) {
            port = onPort ? onPort : freePort();
            process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(testsupport::systemPython(),
                           QStringList{QStringLiteral(ZIB_TEST_PEERS "/smtp_sink.py"), QString::number(port), out}
                               + options);
            if (!process->waitForStarted(testsupport::scaledMs(10000)))
                continue;
            ready = saysItListens(testsupport::scaledMs(10000));
            if (!ready)
                stop();
        }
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
        return QJsonDocument::fromJson(testsupport::readFile(j)).object();
    }

    QTemporaryDir dir;
    QString out;
    int port = 0;
    bool ready = false;
    std::unique_ptr<QProcess> process;

private:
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

// What Python's email package reads from a stored message (as JSON).
inline QJsonObject parseWithPython(const QString &eml)
{
    static const char script[] = R"PY(
import email, email.policy, hashlib, json, sys, re
raw = open(sys.argv[1], 'rb').read()
msg = email.message_from_bytes(raw, policy=email.policy.default)
lines = raw.split(b'\r\n')
res = {
  'subject': str(msg['subject']),
  'from_name': msg['from'].addresses[0].display_name,
  'from_addr': msg['from'].addresses[0].addr_spec,
  'to': [a.addr_spec for a in msg['to'].addresses],
  'cc': [a.addr_spec for a in msg['cc'].addresses] if msg['cc'] else [],
  'has_bcc': msg['bcc'] is not None,
  'bare_lf': raw.replace(b'\r\n', b'').count(b'\n'),
  'bare_cr': raw.replace(b'\r\n', b'').count(b'\r'),
  'longest': max(len(l) for l in lines),
  'content_type': msg.get_content_type(),
  'defects': sum(len(p.defects) for p in msg.walk()),
  'parts': [], 'html': '', 'text': '',
}
for p in msg.walk():
    ct = p.get_content_type()
    if p.is_multipart():
        res['parts'].append({'type': ct}); continue
    if ct == 'text/html': res['html'] = p.get_content()
    elif ct == 'text/plain': res['text'] = p.get_content()
    else:
        data = p.get_payload(decode=True)
        res['parts'].append({'type': ct, 'cid': (p['content-id'] or '').strip('<>'),
                             'sha256': hashlib.sha256(data).hexdigest(), 'size': len(data)})
print(json.dumps(res))
)PY";
    const auto r = testsupport::run(testsupport::systemPython(),
                                    {QStringLiteral("-c"), QString::fromUtf8(script), eml}, 60000);
    QJsonObject o = QJsonDocument::fromJson(r.out).object();
    if (o.isEmpty())
        o.insert(QStringLiteral("error"), QString::fromUtf8(r.err));
    return o;
}

} // namespace mailpeer
