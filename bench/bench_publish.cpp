// Publishing 500 files of 1-4 kB in 5 folders to a pyftpdlib server on
// loopback: our transfer (one connection for the whole list) against
// `lftp mirror -R` on the same tree, over plain FTP and over FTPS.
#include "BenchPublish.h"
#include "publish/UploadFTPS.h"
#include "ZibBuildPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 500;
constexpr int kFolders = 5;
const QString kUser = QStringLiteral("u1");
const QString kPassword = QStringLiteral("bench-pw");

QString peersFolder()
{
    return QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/../tests/peers");
}

struct Peer
{
    QTemporaryDir dir;
    QString tree;  // local files
    QString root;  // server root
    QString cert;
    QList<UploadItem> items;
    QProcess ftp, ftps;
    int ftpPort = 0, ftpsPort = 0;
    int run = 0;

    static int startServer(QProcess &p, const QStringList &args)
    {
        p.start(QStringLiteral("/usr/bin/python3"), args);
        if (!p.waitForStarted(10000) || !p.waitForReadyRead(20000))
            return 0;
        return p.readLine().trimmed().toInt();
    }

    Peer()
    {
        tree = dir.filePath(QStringLiteral("src"));
        root = dir.filePath(QStringLiteral("root"));
        QDir().mkpath(root);
        QRandomGenerator gen(17);
        for (int i = 0; i < kFiles; ++i) {
            // Folder by folder, as a site's upload list runs.
            const QString folder = QStringLiteral("folder%1").arg(i / (kFiles / kFolders));
            const QString name = QStringLiteral("file%1.html").arg(i);
            QByteArray data(int(gen.bounded(1024, 4097)), Qt::Uninitialized);
            for (char &c : data)
                c = char('a' + gen.bounded(26));
            QDir().mkpath(tree + u'/' + folder);
            QFile f(tree + u'/' + folder + u'/' + name);
            if (f.open(QIODevice::WriteOnly))
                f.write(data);
            items.append(UploadItem::with(f.fileName(), folder, name));
        }
        cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess::execute(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                           QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                           QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
                           dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), cert});
        const QString script = peersFolder() + QStringLiteral("/ftp_server.py");
        ftp.setStandardErrorFile(QProcess::nullDevice());
        ftps.setStandardErrorFile(QProcess::nullDevice());
        ftpPort = startServer(ftp, {script, root, kUser, kPassword});
        ftpsPort = startServer(ftps, {script, root, kUser, kPassword, QStringLiteral("--tls"), cert,
                                      dir.filePath(QStringLiteral("key.pem")), QStringLiteral("--tls-required")});
    }
    ~Peer()
    {
        for (QProcess *p : {&ftp, &ftps}) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }
    QString nextTarget() { return QStringLiteral("dst%1").arg(++run); }
    bool sameTree(const QString &target) const { return benchpublish::sameTree(items, root + u'/' + target); }
};

Peer &peer()
{
    static Peer p;
    return p;
}

void runOurs(benchmark::State &state, bool tls)
{
    Peer &p = peer();
    const int port = tls ? p.ftpsPort : p.ftpPort;
    if (port <= 0) {
        state.SkipWithError("the FTP peer did not start");
        return;
    }
    for (auto _ : state) {
        const QString target = p.nextTarget();
        benchpublish::StoreCounter d;
        UploadFTPS t;
        t.delegate = &d;
        t.server_local = QStringLiteral("127.0.0.1");
        t.portnumber_local = port;
        t.userName_local = kUser;
        t.password_local = kPassword;
        t.remoteDirectory_local = target;
        t.FTPProtocolType_local = tls ? QStringLiteral("FTPS") : QStringLiteral("FTP");
        t.caFile = p.cert;
        t.uploadItemArray = p.items;
        t.uploadSingleFile();
        if (d.failed || d.stored != kFiles) {
            state.SkipWithError(("upload failed: " + d.log.right(300)).toStdString().c_str());
            return;
        }
        state.PauseTiming();
        const bool same = p.sameTree(target);
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("stored files differ");
            return;
        }
    }
    state.counters["files"] = kFiles;
}

void runLftp(benchmark::State &state, bool tls)
{
    Peer &p = peer();
    const int port = tls ? p.ftpsPort : p.ftpPort;
    if (port <= 0 || QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty()) {
        state.SkipWithError("lftp or the FTP peer is missing");
        return;
    }
    for (auto _ : state) {
        const QString target = p.nextTarget();
        const QString settings = tls ? QStringLiteral("set ftp:ssl-force yes; set ftp:ssl-protect-data yes; "
                                                      "set ssl:ca-file %1; ").arg(p.cert)
                                     : QStringLiteral("set ftp:ssl-allow no; ");
        QProcess lftp;
        lftp.start(QStringLiteral("lftp"),
                   {QStringLiteral("-u"), kUser + u',' + kPassword, QStringLiteral("-p"), QString::number(port),
                    QStringLiteral("-e"),
                    settings + QStringLiteral("mirror -R '%1' /%2; bye").arg(p.tree, target),
                    QStringLiteral("127.0.0.1")});
        if (!lftp.waitForFinished(120000) || lftp.exitCode() != 0) {
            state.SkipWithError(("lftp failed: " + lftp.readAllStandardError()).constData());
            return;
        }
        state.PauseTiming();
        const bool same = p.sameTree(target);
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("lftp stored other files");
            return;
        }
    }
    state.counters["files"] = kFiles;
}

void BM_PublishFtp_UploadFTPS(benchmark::State &state) { runOurs(state, false); }
void BM_PublishFtp_LftpMirror(benchmark::State &state) { runLftp(state, false); }
void BM_PublishFtps_UploadFTPS(benchmark::State &state) { runOurs(state, true); }
void BM_PublishFtps_LftpMirror(benchmark::State &state) { runLftp(state, true); }

} // namespace

BENCHMARK(BM_PublishFtp_UploadFTPS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PublishFtp_LftpMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PublishFtps_UploadFTPS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PublishFtps_LftpMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
