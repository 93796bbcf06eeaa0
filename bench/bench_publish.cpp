// Publishing 500 files of 1-4 kB in 5 folders to a pyftpdlib server on
// loopback: our transfer (one connection for the whole list) against
// `lftp mirror -R` on the same tree, over plain FTP and over FTPS. Both run
// as processes of their own (ours is this program with `--upload`),
// interleaved round by round, at least 7 rounds.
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

#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

// The file count has to be a multiple of the folder count. 500 / 5 gives 100 files per folder, so
// file 499 falls into folder4; with 502 files the divisor would still be 100 and file 500 would
// open a sixth folder.
constexpr int kFiles = 500;
constexpr int kFolders = 5;
// Both servers and both clients use this pair. The upload process is the same program and has the
// constants built in, so they are not among its arguments.
const QString kUser = QStringLiteral("u1");
const QString kPassword = QStringLiteral("bench-pw");

QString peersFolder()
{
    return QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/../tests/peers");
}

// Owns the source tree, the certificate and two servers, plain and TLS, that store into one common
// root. The directory is declared first so that it is destroyed last, after the server processes
// that work in it.
struct Peer
{
    QTemporaryDir dir;
    QString tree;  // local files
    QString root;  // server root
    // The certificate is self-signed, so the same file serves the FTPS server as its certificate
    // and both clients as the authority to check it against.
    QString cert;
    QList<UploadItem> items;
    QProcess ftp, ftps;
    // A port of 0 means that the server did not come up; runInterleaved tests for it before
    // timing.
    int ftpPort = 0, ftpsPort = 0;
    int run = 0;

    // Relies on the server script printing its port as the first line of its output. A start that
    // fails, a silent script or a line that is no number all end as 0.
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
        // The fixed seed gives the same file sizes and contents on each run of the benchmark.
        QRandomGenerator gen(17);
        for (int i = 0; i < kFiles; ++i) {
            // Folder by folder, as a site's upload list runs.
            const QString folder = QStringLiteral("folder%1").arg(i / (kFiles / kFolders));
            const QString name = QStringLiteral("file%1.html").arg(i);
            // The upper bound is exclusive, so sizes run from 1024 to 4096 bytes.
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
        // terminate() only asks the process to stop, so up to five seconds are allowed for it to
        // end.
        for (QProcess *p : {&ftp, &ftps}) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }
    // Counts up before use, giving dst1, dst2 and so on. A name is not handed out twice, so an
    // upload does not meet files left by an earlier one.
    QString nextTarget() { return QStringLiteral("dst%1").arg(++run); }
    bool sameTree(const QString &target) const { return benchpublish::sameTree(items, root + u'/' + target); }
};

// Built on first use and shared by the FTP and FTPS benchmarks. The upload process does not come
// here, so it starts no servers of its own.
Peer &peer()
{
    static Peer p;
    return p;
}

// The upload list of a tree: its folders' files, folder by folder.
QList<UploadItem> itemsOf(const QString &tree)
{
    QList<UploadItem> items;
    // Looks one folder level deep, which is how Peer lays out its tree. Sorting by name puts
    // file10.html ahead of file2.html, so the order within a folder differs from Peer's list while
    // the files are the same.
    const QStringList folders = QDir(tree).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &folder : folders)
        for (const QString &name : QDir(tree + u'/' + folder).entryList(QDir::Files, QDir::Name))
            items.append(UploadItem::with(tree + u'/' + folder + u'/' + name, folder, name));
    return items;
}

// Our side as a process of its own: `--upload PORT TLS CA TREE TARGET`.
int uploadProcess(const QStringList &args)
{
    // The exit code is 2 for a wrong number of arguments, 1 for a failed upload and 0 for success;
    // timedRun takes anything but 0 as a failure.
    if (args.size() != 5)
        return 2;
    const QList<UploadItem> items = itemsOf(args.at(3));
    benchpublish::StoreCounter d;
    UploadFTPS t;
    // The transfer gets a plain pointer. The counter is declared before it and therefore outlives
    // it.
    t.delegate = &d;
    t.server_local = QStringLiteral("127.0.0.1");
    t.portnumber_local = args.at(0).toInt();
    t.userName_local = kUser;
    t.password_local = kPassword;
    t.remoteDirectory_local = args.at(4);
    const bool tls = args.at(1) == QLatin1String("1");
    t.FTPProtocolType_local = tls ? QStringLiteral("FTPS") : QStringLiteral("FTP");
    t.caFile = args.at(2);
    t.uploadItemArray = items;
    // Despite its name this call works through the whole list, and the result is read as soon as
    // it returns.
    t.uploadSingleFile();
    // The count is checked as well as the flag, so a file left out without a reported failure
    // still fails the run.
    if (d.failed || d.stored != items.size()) {
        fprintf(stderr, "upload failed: %s\n", qPrintable(d.log.right(300)));
        return 1;
    }
    return 0;
}

// One run of a program to its end; its time in milliseconds, or a negative
// figure when it failed.
double timedRun(const QString &program, const QStringList &args, QByteArray *error)
{
    QProcess process;
    QElapsedTimer timer;
    // Started before the process, so program start-up counts for both sides alike.
    timer.start();
    process.start(program, args);
    // waitForFinished is also false when the program could not be started. The exit status is
    // tested before the exit code because the code means nothing after a crash.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = process.readAllStandardError();
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

// Takes the list by value because sorting reorders it. Seven values give the one at index 3, four
// give the mean of indices 1 and 2, and an empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Each round runs our upload and `lftp mirror -R` of the same tree, each a
// process of its own, the order alternating, so both meet the same machine.
// The figure is our time; the counters give both medians and their ratio.
void runInterleaved(benchmark::State &state, bool tls)
{
    Peer &p = peer();
    const int port = tls ? p.ftpsPort : p.ftpPort;
    if (port <= 0 || QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty()) {
        state.SkipWithError("lftp or the FTP peer is missing");
        return;
    }
    QList<double> ours, theirs;
    int round = 0;
    for (auto _ : state) {
        const QString ourTarget = p.nextTarget();
        const QString lftpTarget = p.nextTarget();
        // TLS is either forced, for the data connections too, or switched off, so that lftp cannot
        // settle on another mode than the one being measured.
        const QString settings = tls ? QStringLiteral("set ftp:ssl-force yes; set ftp:ssl-protect-data yes; "
                                                      "set ssl:ca-file %1; ").arg(p.cert)
                                     : QStringLiteral("set ftp:ssl-allow no; ");
        // The closing bye is needed: after -e lftp would otherwise stay open for more commands
        // until the time limit.
        const QStringList lftpArgs{QStringLiteral("-u"), kUser + u',' + kPassword, QStringLiteral("-p"),
                                   QString::number(port), QStringLiteral("-e"),
                                   settings + QStringLiteral("mirror -R '%1' /%2; bye").arg(p.tree, lftpTarget),
                                   QStringLiteral("127.0.0.1")};
        const QStringList ourArgs{QStringLiteral("--upload"), QString::number(port),
                                  tls ? QStringLiteral("1") : QStringLiteral("0"), p.cert, p.tree, ourTarget};
        QByteArray error;
        double ourMs = 0, lftpMs = 0;
        // Even rounds run ours first, so of seven rounds four begin with our upload and three with
        // lftp. When the first program fails the second is not run, which keeps the first one's
        // error text for the message.
        if (round++ % 2 == 0) {
            ourMs = timedRun(QCoreApplication::applicationFilePath(), ourArgs, &error);
            lftpMs = ourMs < 0 ? -1 : timedRun(QStringLiteral("lftp"), lftpArgs, &error);
        } else {
            lftpMs = timedRun(QStringLiteral("lftp"), lftpArgs, &error);
            ourMs = lftpMs < 0 ? -1 : timedRun(QCoreApplication::applicationFilePath(), ourArgs, &error);
        }
        if (ourMs < 0 || lftpMs < 0) {
            state.SkipWithError(("a run failed: " + error).constData());
            return;
        }
        // A time counts only if both targets hold the same files as the source. The comparison
        // stays out of the figure, because the iteration time is set by hand.
        if (!p.sameTree(ourTarget) || !p.sameTree(lftpTarget)) {
            state.SkipWithError("stored files differ");
            return;
        }
        // The library wants seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(ourMs / 1e3);
        ours << ourMs;
        theirs << lftpMs;
    }
    state.counters["files"] = kFiles;
    state.counters["median_ms"] = median(ours);
    state.counters["lftp_median_ms"] = median(theirs);
    // Below 1 our upload was the faster one. The tiny floor avoids a division by zero.
    state.counters["ratio"] = median(ours) / std::max(median(theirs), 1e-9);
}

void BM_PublishFtp_UploadVsLftpMirror(benchmark::State &state) { runInterleaved(state, false); }
void BM_PublishFtps_UploadVsLftpMirror(benchmark::State &state) { runInterleaved(state, true); }

} // namespace

// Manual time is what makes the library use the value from SetIterationTime; by itself it would
// measure the whole round, lftp and comparison included.
BENCHMARK(BM_PublishFtp_UploadVsLftpMirror)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_PublishFtps_UploadVsLftpMirror)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Tested before the benchmark library sees the arguments, so the child process does its upload
    // and leaves. mid(2) drops the program name and the flag, leaving the five values
    // uploadProcess expects.
    if (argc > 1 && qstrcmp(argv[1], "--upload") == 0)
        return uploadProcess(app.arguments().mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
