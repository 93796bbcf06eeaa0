#pragma once
// Loopback peers of the mail tests: the SMTP sink (plain, STARTTLS, SMTPS,
// AUTH, refusals, slow RCPT), test certificates, and Python's `email`
// package reading what the sink stored.
#include "SmtpSinkPeer.h"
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

using SmtpSink = testsupport::SmtpSink;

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
