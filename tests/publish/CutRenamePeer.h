#pragma once
// A server that renames one file into place and loses the answer: pyftpdlib
// (FTP, FTPS) or OpenSSH's sftp-server behind sftp_cut.py (SFTP). "Stays"
// answers new connections afterwards; otherwise it turns them away. It
// points the publishing settings at itself, remote path "www".
#include "PublishPeers.h"
#include "platform/TransferClient.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include <unistd.h>

namespace publishpeer {

class CutRenamePeer
{
public:
    // Hold: the answer never comes while the connection stays; HangUp: the connection ends instead.
    enum class Cut { Hold, HangUp };
    static constexpr const char *kUser = "pub";
    static constexpr const char *kPassword = "secret pw";

    // `file`: the base name whose placing rename is cut; `ftpRoot` the FTP
    // server's folder; `scratch` a folder for its certificate; `settings`
    // the settings pointed at the peer (the application's by default).
    CutRenamePeer(const QString &protocol, Cut cut, bool stays, const QString &file, const QString &ftpRoot,
                  const QString &scratch, TransferSettings settings = TransferSettings())
        : m_file(file), m_ftpRoot(ftpRoot)
    {
        settings.setValue(TransferKeys::server, QStringLiteral("127.0.0.1"));
        settings.setValue(TransferKeys::remotepath, QStringLiteral("www"));
        settings.setValue(TransferKeys::connectionmode, QStringLiteral("Passive"));
        settings.setValue(TransferKeys::connectiontype, protocol);
        if (protocol == QLatin1String("SFTP")) {
            QStringList args{QStringLiteral("--cut"), QStringLiteral("rename"), file,
                             cut == Cut::Hold ? QStringLiteral("hold") : QStringLiteral("after")};
            if (!stays)
                args << QStringLiteral("--busy-after-cut");
            m_sshd = std::make_unique<SystemPeer>(QStringLiteral("sshd_peer.sh"), args);
            if (!m_sshd->running())
                return;
            settings.setValue(TransferKeys::portnumber, QString::number(m_sshd->port()));
            settings.setValue(TransferKeys::username, m_sshd->user());
            m_user = m_sshd->user();
            m_password = m_sshd->password();
            m_port = m_sshd->port();
            m_ready = settings.setPassword(m_password);
            // The peer's key is known already: no question comes between the alerts.
            const QList<QByteArray> key = testsupport::readFile(m_sshd->dir() + QStringLiteral("/hostkey_ed25519.pub")).split(' ');
            const QString known = TransferClient::defaultKnownHostsFile();
            QDir().mkpath(QFileInfo(known).absolutePath());
            testsupport::writeFile(known, QStringLiteral("[127.0.0.1]:%1 ").arg(m_sshd->port()).toUtf8() + key.value(0)
                                              + ' ' + key.value(1) + '\n');
            return;
        }
        QStringList options{QStringLiteral("--drop-rename-reply"), file};
        if (cut == Cut::HangUp)
            options << QStringLiteral("--hang-up-after-drop");
        if (!stays)
            options << QStringLiteral("--busy-after-drop");
        testsupport::SelfSignedCert cert;
        if (protocol == QLatin1String("FTPS")) {
            cert = testsupport::makeSelfSignedCert(scratch, QStringLiteral("localhost"), QStringLiteral("IP:127.0.0.1"));
            if (!cert.ok)
                return;
            options << QStringLiteral("--tls") << cert.cert << cert.key << QStringLiteral("--tls-required");
        }
        QDir().mkpath(ftpRoot + QStringLiteral("/www"));
        m_ftp = std::make_unique<PyFtpPeer>(ftpRoot, QLatin1String(kUser), QLatin1String(kPassword), options);
        if (!m_ftp->running())
            return;
        m_user = QLatin1String(kUser);
        m_password = QLatin1String(kPassword);
        m_port = m_ftp->port();
        settings.setValue(TransferKeys::portnumber, QString::number(m_port));
        settings.setValue(TransferKeys::username, m_user);
        settings.setValue(TransferKeys::transferCAFile, cert.cert);
        m_ready = settings.setPassword(QLatin1String(kPassword)); // kept per server and port
    }
    // Whether the peer for `protocol` can run here: the SFTP peer, a system
    // sshd, needs root; a missing one fails under CI.
    static bool canRun(const char *protocol)
    {
        if (QByteArray(protocol) != "SFTP" || (geteuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/sbin/sshd"))))
            return true;
        if (qEnvironmentVariableIsSet("CI"))
            ADD_FAILURE() << "the SFTP peer needs root and /usr/sbin/sshd";
        return false;
    }
    // A case's name for its trace.
    static std::string caseName(const char *protocol, Cut cut, bool stays)
    {
        return std::string(protocol) + (cut == Cut::Hold ? " held" : " hung up") + (stays ? ", stays" : ", busy");
    }

    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    bool renamedWithoutAnswer()
    {
        return m_ftp ? m_ftp->logged(QStringLiteral("RNTO %1 done, no reply").arg(m_file).toUtf8())
                     : testsupport::readFile(m_sshd->dir() + QStringLiteral("/ctl/log"))
                           .contains(QStringLiteral("cut rename %1").arg(m_file).toUtf8());
    }
    // The server side path of a file below the remote path.
    QString served(const QString &rel) const { return (m_sshd ? m_sshd->home() : m_ftpRoot) + QStringLiteral("/www/") + rel; }
    // The remote path's folder on the server.
    QString servedRoot() const { return (m_sshd ? m_sshd->home() : m_ftpRoot) + QStringLiteral("/www"); }

private:
    QString m_file;
    QString m_ftpRoot;
    QString m_user;
    QString m_password;
    int m_port = 0;
    std::unique_ptr<PyFtpPeer> m_ftp;
    std::unique_ptr<SystemPeer> m_sshd;
    bool m_ready = false;
};

} // namespace publishpeer
