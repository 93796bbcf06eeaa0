// Figures of e-mail sending: building the message of a page with 20
// pictures (1.6 MB), and sending it to 1,000 recipients at the loopback
// sink, plain and STARTTLS with AUTH, beside the curl command line sending
// the same bytes; and a mailing of 1,000 personalised messages beside a
// Python smtplib loop. The contacts figures are in bench_contacts.
#include "BenchSupport.h"
#include "ZibBuildPaths.h"

#include "mail/MailSendJob.h"
#include "mail/MimeBuilder.h"
#include "platform/SmtpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Everything on disk that the sending benchmarks share, made once in the constructor. The folder
// is the first member, so it exists before any path is derived from it, and it has to outlive
// every use of html, cert and key, which are only names of files inside it.
struct Page
{
    QTemporaryDir dir;
    QString html;
    QString cert, key;
    QStringList recipients;
    Page()
    {
        QString body = QStringLiteral("<html><body>\n");
        for (int i = 0; i < 20; ++i) {
            // 80 KB each: a picture header and bytes that do not compress.
            QByteArray b("\x89PNG\r\n\x1a\n", 8);
            // 80 * 1024 - 8 leaves room for the 8 signature bytes, so each file is exactly 81,920
            // bytes and the twenty together 1,638,400. The buffer may start uninitialised because
            // the loop below overwrites every byte.
            QByteArray noise(80 * 1024 - 8, Qt::Uninitialized);
            // The seed is fixed by the picture's number, so each run gets the same bytes while the
            // twenty pictures differ from one another.
            QRandomGenerator gen(quint32(i + 1));
            for (char &c : noise)
                c = char(gen.bounded(256));
            b += noise;
            QFile f(dir.path() + QStringLiteral("/pic%1.png").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(b);
            // The src is a bare file name, so a picture is found only relative to the folder of
            // index.html. Both %1 markers are replaced by the one arg call.
            body += QStringLiteral("<p>Picture %1</p><img src=\"pic%1.png\">\n").arg(i);
        }
        body += QStringLiteral("</body></html>\n");
        html = dir.path() + QStringLiteral("/index.html");
        QFile f(html);
        f.open(QIODevice::WriteOnly);
        f.write(body.toUtf8());
        for (int i = 0; i < 1000; ++i)
            recipients.append(QStringLiteral("r%1@x.test").arg(i));
        cert = dir.path() + QStringLiteral("/cert.pem");
        key = dir.path() + QStringLiteral("/key.pem");
        QProcess::execute(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    }
};

// Built at the first call, which comes after main has set the temporary home, and kept until the
// process ends. The benchmarks here reach it before their timed loops, so making the pictures and
// the key is in no figure.
Page &page()
{
    static Page *p = new Page;
    return *p;
}

// A Python SMTP server that runs as long as this object lives. Messages are stored under out,
// which is declared before process and so is removed only after the process object is gone.
struct Sink
{
    QTemporaryDir out;
    QProcess process;
    int port = 0;
    explicit Sink(bool tls)
    {
        QTcpServer s;
        // Port 0 lets the system choose a free port. The listener is closed again before the
        // script starts, since the script has to bind that same number.
        s.listen(QHostAddress::LocalHost, 0);
        port = s.serverPort();
        s.close();
        QStringList args{QStringLiteral(ZIB_TEST_PEERS "/smtp_sink.py"), QString::number(port), out.path(),
                         QStringLiteral("--auth"), QStringLiteral("u1:p1")};
        if (tls)
            args << QStringLiteral("--starttls") << page().cert << page().key;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"), args);
        process.waitForStarted();
        // waitForStarted only tells that the interpreter was launched, not that the script listens
        // yet, so the port is probed until a connection succeeds. With refusals coming back at
        // once, 200 pauses of 50 ms give it about 10 seconds. The probe connection closes on
        // return and carries no message.
        for (int i = 0; i < 200; ++i) {
            QTcpSocket c;
            c.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (c.waitForConnected(100))
                return;
            QThread::msleep(50);
        }
    }
    ~Sink()
    {
        // Asks the script to end and waits up to 5 seconds, so that it normally has stopped
        // writing before its folder is deleted.
        process.terminate();
        process.waitForFinished(5000);
    }
};

// The user and password have to match the u1:p1 that Sink passes to the script. All 1,000
// recipients go in as bcc, and the certificate serves as its own authority for the STARTTLS case.
MailSendRequest request(int port, bool tls)
{
    MailSendRequest r;
    r.account.senderAddress = QStringLiteral("ann@x.test");
    r.account.host = QStringLiteral("127.0.0.1");
    r.account.port = port;
    r.account.user = QStringLiteral("u1");
    r.account.password = QStringLiteral("p1");
    r.account.security = tls ? SmtpClient::Security::StartTls : SmtpClient::Security::None;
    r.caFile = page().cert;
    r.htmlPath = page().html;
    r.subject = QStringLiteral("Figures");
    r.lists.bcc = page().recipients;
    return r;
}

// Each iteration uses a new builder and a message that holds only the page's path, so no builder
// state carries over from one build to the next.
void BM_MimeBuild20Pictures(benchmark::State &state)
{
    MailMessage m;
    m.senderAddress = QStringLiteral("ann@x.test");
    m.to = {QStringLiteral("b@x.test")};
    m.htmlPath = page().html;
    qint64 size = 0;
    for (auto _ : state) {
        MimeBuilder b;
        const QByteArray bytes = b.build(m);
        // Without this check a build that missed some pictures would show up as a faster figure.
        if (b.embeddedFiles().size() != 20)
            state.SkipWithError("not every picture was embedded");
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["MB"] = double(size) / (1024 * 1024);
}
BENCHMARK(BM_MimeBuild20Pictures)->Unit(benchmark::kMillisecond);

// The argument chooses the connection: 0 is plain, 1 is STARTTLS. The sink and the request are
// ready before the loop, so starting Python is not timed, and one iteration is one complete
// sendNow call.
void BM_Send1000Recipients(benchmark::State &state)
{
    const bool tls = state.range(0) != 0;
    Sink sink(tls);
    const MailSendRequest r = request(sink.port, tls);
    for (auto _ : state) {
        QString log;
        if (!MailSendJob::sendNow(r, &log))
            state.SkipWithError(log.toUtf8().constData());
    }
    state.SetLabel(tls ? "STARTTLS+AUTH" : "plain+AUTH");
}
// Much of the work is done by the sink in another process while this one waits, so the clock is
// used instead of this process's processor time.
BENCHMARK(BM_Send1000Recipients)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same message bytes through the curl command line.
void BM_CurlCommandLine1000Recipients(benchmark::State &state)
{
    // The message is built once, ahead of the loop. An iteration therefore covers starting curl
    // and its transfer, but not the building.
    const bool tls = state.range(0) != 0;
    Sink sink(tls);
    MailMessage m;
    m.senderAddress = QStringLiteral("ann@x.test");
    m.htmlPath = page().html;
    MimeBuilder b;
    const QString msg = page().dir.path() + QStringLiteral("/message.eml");
    QFile f(msg);
    f.open(QIODevice::WriteOnly);
    f.write(b.build(m));
    // QFile buffers its writes, and curl opens the file by name, so it must be closed before the
    // first run.
    f.close();
    QStringList args{QStringLiteral("-s"), QStringLiteral("--url"),
                     QStringLiteral("smtp://127.0.0.1:%1").arg(sink.port), QStringLiteral("--user"),
                     QStringLiteral("u1:p1"), QStringLiteral("--mail-from"), QStringLiteral("ann@x.test"),
                     QStringLiteral("--upload-file"), msg};
    if (tls)
        args << QStringLiteral("--ssl-reqd") << QStringLiteral("--cacert") << page().cert;
    // 1,000 recipients and the sender's copy, as the application sends.
    for (const QString &rcpt : page().recipients + QStringList{QStringLiteral("ann@x.test")})
        args << QStringLiteral("--mail-rcpt") << rcpt;
    for (auto _ : state) {
        // execute gives curl's exit code, or a negative number if curl could not be started or
        // crashed, so one comparison with 0 covers all failures.
        if (QProcess::execute(QStringLiteral("curl"), args) != 0)
            state.SkipWithError("curl failed");
    }
    state.SetLabel(tls ? "STARTTLS+AUTH" : "plain+AUTH");
}
BENCHMARK(BM_CurlCommandLine1000Recipients)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A mailing as a user sends it: 1,000 personalised messages, one for each
// recipient (a short letter greeting each by name), each built and sent by
// our client over one session, beside a plain Python smtplib loop sending the same messages
// over one connection (the floor). Both at the same sink, plain with AUTH;
// the rounds alternate which goes first.
struct Letters
{
    QTemporaryDir dir;
    // Parallel lists: index i is the same letter in each. names holds the addresses, not the names
    // in the greetings, and eml stays empty until the benchmark fills it.
    QStringList html, eml, names;
    Letters()
    {
        for (int i = 0; i < 1000; ++i) {
            const QString name = QStringLiteral("Reader %1").arg(i);
            names << QStringLiteral("r%1@x.test").arg(i);
            html << dir.path() + QStringLiteral("/letter%1.html").arg(i);
            QFile f(html.last());
            f.open(QIODevice::WriteOnly);
            f.write(QStringLiteral("<html><body><h1>Dear %1,</h1><p>Our spring opening hours are 9 to 5, "
                                   "Monday to Saturday.</p><p>Kind regards,<br>Ann</p></body></html>\n")
                        .arg(name)
                        .toUtf8());
        }
    }
    // Both sides take their messages from here, so they send the same letters. i must be a valid
    // index of names and html.
    MailMessage message(int i) const
    {
        MailMessage m;
        m.senderAddress = QStringLiteral("ann@x.test");
        m.subject = QStringLiteral("Spring opening hours");
        m.to = {names.at(i)};
        m.htmlPath = html.at(i);
        return m;
    }
};

// Only our own time is handed to the library as the iteration time; the smtplib loop's time
// appears in the counters. Both sides share one sink, so they meet the same server conditions.
void BM_Personalised1000VsSmtplibLoop(benchmark::State &state)
{
    Letters letters;
    Sink sink(false);
    // The floor's messages: the same builder's bytes, written once.
    for (int i = 0; i < letters.names.size(); ++i) {
        MimeBuilder b;
        letters.eml << letters.dir.path() + QStringLiteral("/letter%1.eml").arg(i);
        QFile f(letters.eml.last());
        f.open(QIODevice::WriteOnly);
        f.write(b.build(letters.message(i)));
    }
    const QString list = letters.dir.path() + QStringLiteral("/letters.txt");
    {
        QFile f(list);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < letters.eml.size(); ++i)
            f.write((letters.names.at(i) + u'\t' + letters.eml.at(i) + u'\n').toUtf8());
    }
    // The floor times its own loop, from the connection to QUIT, so the
    // interpreter's start is not counted against it.
    const QString script = QStringLiteral(
        "import smtplib, sys, time\n"
        "start = time.perf_counter()\n"
        "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]))\n"
        "s.login('u1', 'p1')\n"
        "for line in open(sys.argv[2]):\n"
        "    rcpt, path = line.rstrip('\\n').split('\\t')\n"
        "    s.sendmail('ann@x.test', [rcpt], open(path, 'rb').read())\n"
        "s.quit()\n"
        "print((time.perf_counter() - start) * 1000)\n");
    SmtpClient::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = sink.port;
    o.user = QStringLiteral("u1");
    o.password = QStringLiteral("p1");
    o.security = SmtpClient::Security::None;
    QList<double> ours, floor;
    int round = 0;
    for (auto _ : state) {
        // Returns milliseconds, or -1 when a message fails. Building each message is inside the
        // time, while the smtplib side reads ready-made files.
        auto sendOurs = [&] {
            QElapsedTimer t;
            t.start();
            {
                // One client for the mailing: one session carries its
                // messages, and its end says QUIT.
                SmtpClient client(o);
                for (int i = 0; i < letters.names.size(); ++i) {
                    MimeBuilder b;
                    if (!client.send(QStringLiteral("ann@x.test"), {letters.names.at(i)}, b.build(letters.message(i))))
                        return -1.0;
                }
            }
            // Read after the client has gone out of scope, so ending the session is counted here
            // just as the script counts its own quit.
            return t.nsecsElapsed() / 1e6;
        };
        // Returns the milliseconds the script prints. A timeout after 120 seconds, a crash, a
        // non-zero exit code or output that is not a number all become -1.
        auto sendFloor = [&] {
            QProcess python;
            python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::number(sink.port), list});
            if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
                return -1.0;
            bool ok = false;
            const double ms = python.readAllStandardOutput().trimmed().toDouble(&ok);
            return ok ? ms : -1.0;
        };
        double ourMs = 0, floorMs = 0;
        // Even rounds start with our client. Over 7 rounds it goes first in rounds 0, 2, 4 and 6,
        // and the script in the other three.
        if (round++ % 2 == 0) {
            ourMs = sendOurs();
            floorMs = sendFloor();
        } else {
            floorMs = sendFloor();
            ourMs = sendOurs();
        }
        if (ourMs < 0 || floorMs < 0) {
            state.SkipWithError("a mailing failed");
            return;
        }
        // The library expects seconds here, hence the division of the milliseconds by 1,000.
        state.SetIterationTime(ourMs / 1e3);
        ours << ourMs;
        floor << floorMs;
    }
    // Every message of both sides reached the sink.
    const qsizetype stored = QDir(sink.out.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size();
    if (stored != 2 * ours.size() * letters.names.size()) {
        state.SkipWithError("the sink did not store every message");
        return;
    }
    // Takes its list by value, so sorting leaves the caller's order alone. Seven values give the
    // one at index 3, four give the mean of those at 1 and 2, and none gives 0.
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
    };
    state.counters["median_ms"] = median(ours);
    state.counters["smtplib_median_ms"] = median(floor);
    // Above 1 means our client took longer than the smtplib loop. The small lower bound keeps the
    // division defined if the other median is 0.
    state.counters["ratio"] = median(ours) / std::max(median(floor), 1e-9);
}
BENCHMARK(BM_Personalised1000VsSmtplibLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application object so that it is destroyed after it, and put in place
    // before Qt's application starts.
    QTemporaryDir home;
    benchsupport::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
