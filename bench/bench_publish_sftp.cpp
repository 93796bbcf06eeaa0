// Publishing a 51 MB site (pages with their pictures, two folder levels)
// over SFTP to an empty folder of a loopback OpenSSH sshd: our transfer
// against `lftp mirror -R` over sftp on the same tree in the same run.
// The server is tests/peers/sshd_peer.sh (needs root).
#include "BenchPublish.h"
#include "publish/UploadFTPS.h"
#include "ZibBuildPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// 30 pages with 20 pictures each make 630 files: 30 index files and 600 pictures.
constexpr int kPages = 30;
constexpr int kPicturesPerPage = 20;
constexpr qint64 kSiteBytes = 51LL * 1000 * 1000;

// Builds the site, then starts the server as a child process. The directory is declared first so
// that it outlives that process.
struct SftpPeer
{
    QTemporaryDir dir;
    QString tree;
    QList<UploadItem> items;
    qint64 bytes = 0;
    QProcess sshd;
    // Stays 0 unless the server has reported its port, and timeRuns refuses to run on 0.
    int port = 0;
    QString user, password, home;
    int run = 0;

    SftpPeer()
    {
        tree = dir.filePath(QStringLiteral("site"));
        QRandomGenerator gen(51);
        // Pictures share what the pages leave of the site's size, a little uneven.
        const qint64 pageBytes = 8000;
        // (51,000,000 - 30 * 8000) / 600 gives a mean of 84,600 bytes per picture.
        const qint64 pictureMean = (kSiteBytes - kPages * pageBytes) / (kPages * kPicturesPerPage);
        auto add = [&](const QString &folder, const QString &name, qint64 size) {
            QByteArray data(qsizetype(size), Qt::Uninitialized);
            quint32 *words = reinterpret_cast<quint32 *>(data.data());
            // Random words leave compression nothing to gain, so the bytes sent stay close to the
            // bytes stored.
            gen.fillRange(words, data.size() / 4);
            QDir().mkpath(tree + u'/' + folder);
            QFile f(tree + u'/' + folder + u'/' + name);
            if (f.open(QIODevice::WriteOnly))
                f.write(data);
            // Sums the real sizes, because the uneven pictures meet the planned total only
            // roughly. The throughput is worked out from this sum.
            bytes += size;
            items.append(UploadItem::with(f.fileName(), folder, name));
        };
        for (int p = 0; p < kPages; ++p) {
            const QString page = QStringLiteral("page%1").arg(p, 2, 10, QLatin1Char('0'));
            add(page, QStringLiteral("index.html"), pageBytes);
            // A picture is half the mean plus a random part below the mean: 42,300 to 126,899
            // bytes, which averages out at about the mean.
            for (int i = 0; i < kPicturesPerPage; ++i)
                add(page + QStringLiteral("/images"), QStringLiteral("picture%1.jpg").arg(i),
                    pictureMean / 2 + qint64(gen.bounded(int(pictureMean))));
        }
        // Without root the server is not started. The port stays 0 and the benchmarks are skipped
        // with a message.
        if (geteuid() != 0)
            return;
        sshd.start(QStringLiteral("/bin/bash"), {QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/../tests/peers/sshd_peer.sh")});
        if (!sshd.waitForStarted(10000) || !sshd.waitForReadyRead(30000))
            return;
        // The script reports one line of fields parted by spaces: port, user, password and its
        // folder. Uploads are looked for under home in that folder, directly on the disk.
        const QStringList fields = QString::fromUtf8(sshd.readLine()).trimmed().split(u' ');
        if (fields.size() < 4)
            return;
        port = fields[0].toInt();
        user = fields[1];
        password = fields[2];
        home = fields[3] + QStringLiteral("/home");
    }
    ~SftpPeer()
    {
        sshd.terminate();
        sshd.waitForFinished(10000);
    }
    QString nextTarget() { return QStringLiteral("sftp%1").arg(++run); }
    bool sameTree(const QString &target) const { return benchpublish::sameTree(items, home + u'/' + target); }
    // Leaves the server's disk as it was: only the run's own folder goes.
    void remove(const QString &target) const { QDir(home + u'/' + target).removeRecursively(); }
};

SftpPeer &sftpPeer()
{
    static SftpPeer p;
    return p;
}

// Processor seconds of this process and its waited-for children (lftp and its ssh).
double processorSeconds()
{
    double total = 0;
    // The children's figure covers only those that have ended and been waited for. An upload must
    // therefore finish its lftp before the second reading, and the sshd, still running, stays out
    // of the sum.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Shared frame of both benchmarks. The callable gets the peer and a new target name, must not
// return before the transfer is over, and answers with an empty string on success or with the
// error text.
template<typename Upload>
void timeRuns(benchmark::State &state, Upload upload)
{
    SftpPeer &p = sftpPeer();
    if (p.port <= 0) {
        state.SkipWithError("the sshd peer did not start (it needs root)");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const QString target = p.nextTarget();
        const double before = processorSeconds();
        const QString error = upload(p, target);
        cpu += processorSeconds() - before;
        // Comparing and deleting happen with the clock stopped. The target is removed after a
        // failure too, and the clock is resumed before the error is handled, so that each pause
        // has its resume.
        state.PauseTiming();
        // The trees are compared only after an upload that reported no error.
        const bool same = error.isEmpty() && p.sameTree(target);
        p.remove(target);
        state.ResumeTiming();
        if (!error.isEmpty() || !same) {
            state.SkipWithError((error.isEmpty() ? QStringLiteral("stored files differ") : error).toStdString().c_str());
            return;
        }
    }
    state.counters["files"] = double(p.items.size());
    state.counters["MB"] = double(p.bytes) / 1e6;
    // Client side only, the server's share is the same for both.
    state.counters["client_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * p.bytes);
}

void BM_PublishSftp_UploadFTPS(benchmark::State &state)
{
    // Gives the transfer a known hosts file of its own, kept for the rounds of this benchmark, so
    // the user's own file is not touched. The callback below answers yes to the host key because
    // nobody is there to be asked.
    const QTemporaryDir keys;
    timeRuns(state, [&keys](SftpPeer &p, const QString &target) {
        benchpublish::StoreCounter d;
        UploadFTPS t;
        t.delegate = &d;
        t.server_local = QStringLiteral("127.0.0.1");
        t.portnumber_local = p.port;
        t.userName_local = p.user;
        t.password_local = p.password;
        t.remoteDirectory_local = target;
        t.FTPProtocolType_local = QStringLiteral("SFTP");
        t.knownHostsFile = keys.filePath(QStringLiteral("known_hosts"));
        t.confirmHostKey = [](const TransferClient::HostKey &) { return true; };
        t.uploadItemArray = p.items;
        t.uploadSingleFile();
        if (d.failed || d.stored != p.items.size())
            return QStringLiteral("upload failed: ") + d.log.right(300);
        return QString();
    });
}

void BM_PublishSftp_LftpMirror(benchmark::State &state)
{
    // Checked ahead of timeRuns, so that a missing lftp does not set off the building of the site
    // and the start of the server.
    if (QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty()) {
        state.SkipWithError("lftp is missing");
        return;
    }
    timeRuns(state, [](SftpPeer &p, const QString &target) {
        // The host key is fresh per peer: lftp's ssh is told not to keep or check it.
        const QString settings = QStringLiteral(
            "set sftp:auto-confirm yes; set sftp:connect-program \"ssh -a -x -o StrictHostKeyChecking=no "
            "-o UserKnownHostsFile=/dev/null -o LogLevel=ERROR\"; ");
        QProcess lftp;
        lftp.start(QStringLiteral("lftp"),
                   {QStringLiteral("-u"), p.user + u',' + p.password, QStringLiteral("-e"),
                    settings + QStringLiteral("mirror -R '%1' '%2'; bye").arg(p.tree, target),
                    QStringLiteral("sftp://127.0.0.1:%1").arg(p.port)});
        // Waits up to five minutes. The wait also fails when lftp could not be started at all.
        if (!lftp.waitForFinished(300000) || lftp.exitCode() != 0)
            return QStringLiteral("lftp failed: ") + QString::fromUtf8(lftp.readAllStandardError());
        return QString();
    });
}

} // namespace

// Wall-clock time, because waiting on the connection and work done in child processes would not
// show in this process's own processor time. Three fixed rounds, as one sends the whole site.
BENCHMARK(BM_PublishSftp_UploadFTPS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PublishSftp_LftpMirror)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
