// The local socket a later start hands its argument over: taken over when
// its instance is gone, refused while one answers, private to the user.
#include <gtest/gtest.h>

#include "app/SingleInstance.h"
#include "ZibBuildPaths.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFileInfo>

#include <QElapsedTimer>
#include <QProcess>

#include <atomic>
#include <cstring>
#include <iostream>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file whose listener is gone, as a crashed instance leaves it.
bool leaveStaleSocket(const QString &path)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return bound;
}

// Hands `arguments` over at once from another thread while this one runs
// the events.
bool handOffWhileServing(const QString &path, const QList<QByteArray> &arguments)
{
    std::atomic<int> handed{-1};
    std::thread other([&] {
        handed = SingleInstance::handOver(path, arguments, QString()).result == SingleInstance::HandOver::Taken ? 1 : 0;
    });
    while (handed < 0)
        QTest::qWait(5);
    other.join();
    return handed == 1;
}

bool handOffWhileServing(const QString &path, const QString &argument)
{
    std::atomic<int> handed{-1};
    std::thread other([&] { handed = SingleInstance::handOff(path, argument) ? 1 : 0; });
    while (handed < 0)
        QTest::qWait(5);
    other.join();
    return handed == 1;
}

} // namespace

TEST(SingleInstance, TakesOverAGoneInstancesSocketAndRefusesALiveOne)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    ASSERT_TRUE(leaveStaleSocket(path));
    EXPECT_FALSE(SingleInstance::handOff(path, QStringLiteral("nobody"), 500));

    SingleInstance first;
    ASSERT_TRUE(first.listen(path));
    struct stat st;
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::System | QDir::Files | QDir::Hidden), QStringList{"zib-test.socket"});

    SingleInstance second;
    EXPECT_FALSE(second.listen(path));

    QSignalSpy received(&first, &SingleInstance::received);
    const QString page = QStringLiteral("/tmp/a page \u00e9t\u00e9.varudid");
    EXPECT_TRUE(handOffWhileServing(path, page));
    EXPECT_TRUE(handOffWhileServing(path, QString()));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).at(0).value<QList<QByteArray>>(), QList<QByteArray>{QFile::encodeName(page)});
    EXPECT_EQ(received.at(1).at(0).value<QList<QByteArray>>(), QList<QByteArray>{QByteArray()});

    // An argument that never ends is dropped, and the instance goes on answering.
    EXPECT_FALSE(handOffWhileServing(path, QString(70 * 1024, QLatin1Char('x')).append(QLatin1Char('\n'))));
    EXPECT_EQ(received.size(), 2);
    EXPECT_TRUE(handOffWhileServing(path, QStringLiteral("/tmp/after")));
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received.at(2).at(0).value<QList<QByteArray>>(), QList<QByteArray>{QByteArray("/tmp/after")});
}

TEST(SingleInstance, ItsSocketGoesWithIt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    {
        SingleInstance instance;
        ASSERT_TRUE(instance.listen(path));
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    SingleInstance again;
    EXPECT_TRUE(again.listen(path));
}

// A start on another display is told where the running instance shows its
// windows, and hands nothing over; the same display (any screen of it) and
// a start with no display are taken.
TEST(SingleInstance, AStartOnAnotherDisplayIsToldWhereTheInstanceIs)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    SingleInstance first;
    first.setDisplay(QStringLiteral(":3"));
    ASSERT_TRUE(first.listen(path));
    QSignalSpy received(&first, &SingleInstance::received);
    struct Case
    {
        QString display;
        SingleInstance::HandOver::Result result;
    };
    const QList<Case> cases{{QStringLiteral(":7"), SingleInstance::HandOver::OtherDisplay},
                            {QStringLiteral(":3.1"), SingleInstance::HandOver::Taken},
                            {QStringLiteral(":3"), SingleInstance::HandOver::Taken},
                            {QString(), SingleInstance::HandOver::Taken},
                            {QStringLiteral("wayland:wayland-0"), SingleInstance::HandOver::OtherDisplay}};
    int taken = 0;
    for (const Case &c : cases) {
        std::atomic<bool> done{false};
        SingleInstance::HandOver answer;
        std::thread other([&] {
            answer = SingleInstance::handOver(path, QStringLiteral("/tmp/page.varudid"), c.display);
            done = true;
        });
        while (!done)
            QTest::qWait(5);
        other.join();
        EXPECT_EQ(answer.result, c.result) << c.display.toStdString();
        if (c.result == SingleInstance::HandOver::OtherDisplay) {
            EXPECT_EQ(answer.display, QStringLiteral(":3"));
        }
        taken += c.result == SingleInstance::HandOver::Taken ? 1 : 0;
        EXPECT_EQ(received.size(), taken) << c.display.toStdString();
    }

    // A socket path longer than a socket address can hold is known as such.
    EXPECT_TRUE(SingleInstance::usablePath(path));
    EXPECT_FALSE(SingleInstance::usablePath(dir.path() + u'/' + QString(120, QLatin1Char('r')) + QStringLiteral("/zib.socket")));
}

// Any file name crosses whole: line breaks, the escape character and text
// that looks escaped already.
TEST(SingleInstance, AnyFileNameIsHandedOverWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    SingleInstance first;
    ASSERT_TRUE(first.listen(path));
    QSignalSpy received(&first, &SingleInstance::received);
    const QStringList names{QStringLiteral("/tmp/a\nb.qmt"),       QStringLiteral("/tmp/\nlead and trail\n"),
                            QStringLiteral("/tmp/c\r\nd.varudid"), QStringLiteral("/tmp/50% off.qmt"),
                            QStringLiteral("/tmp/%0A%25.qmt"),     QStringLiteral("/tmp/\u00e9t\u00e9 %.qmt")};
    for (const QString &name : names) {
        EXPECT_TRUE(handOffWhileServing(path, name)) << name.toStdString();
        ASSERT_FALSE(received.isEmpty()) << name.toStdString();
        EXPECT_EQ(received.takeFirst().at(0).value<QList<QByteArray>>(), QList<QByteArray>{QFile::encodeName(name)});
    }
}

// Every page of one start crosses at once and in its order, names that are
// no text byte for byte; and a start that names nothing just comes forward.
TEST(SingleInstance, EveryPageOfAStartIsHandedOverAtOnceInItsOrder)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    SingleInstance first;
    ASSERT_TRUE(first.listen(path));
    QSignalSpy received(&first, &SingleInstance::received);
    const QList<QList<QByteArray>> cases{
        {"/tmp/A.qmt", "/tmp/B.qmt", "/tmp/C.qmt"},
        {"/tmp/bad\xff\xfe.qmt", "/tmp/a\nb%.qmt", "/tmp/\xc3\xa9t\xc3\xa9.qmt", "file:///tmp/bad%FF.qmt"},
        {"/tmp/one.qmt"},
        {QByteArray()},
    };
    for (const QList<QByteArray> &arguments : cases) {
        EXPECT_TRUE(handOffWhileServing(path, arguments));
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received.takeFirst().at(0).value<QList<QByteArray>>(), arguments);
    }
    // Nothing named: one empty argument.
    EXPECT_TRUE(handOffWhileServing(path, QList<QByteArray>{}));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.takeFirst().at(0).value<QList<QByteArray>>(), QList<QByteArray>{QByteArray()});
}

namespace {

// A connected socket to `path` that sends `bytes` (maybe none) and then
// waits; -1 when it cannot connect.
int connectAndSend(const QString &path, const QByteArray &bytes)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    if (!bytes.isEmpty())
        (void)::send(s, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    return s;
}

// What the instance answers on `socket` (empty when it closes without a
// word) and whether it closed it within `ms`, while this thread runs the
// events (`serving`; else it only waits).
struct Answer
{
    QByteArray text;
    bool closed = false;
};
Answer answerOn(int socket, int ms, bool serving = true)
{
    Answer answer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (serving)
            QTest::qWait(10);
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, serving ? 0 : 10) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            answer.text.append(buffer, n);
            continue;
        }
        answer.closed = n == 0 || (n < 0 && errno != EAGAIN);
        if (answer.closed)
            break;
    }
    ::close(socket);
    return answer;
}

// This thread's processor time, in milliseconds.
double threadProcessorMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
           + usage.ru_stime.tv_usec / 1e3;
}

} // namespace

// What a start may not hand over is refused with an answer, and the
// instance goes on answering: a relative path (it would name another file
// here), a message over 64 KB however short its lines, a count without its
// arguments that never comes, and a connection that sends nothing, closed
// after a few seconds.
TEST(SingleInstance, WhatCannotBeTakenIsRefusedAndSilentConnectionsClose)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    SingleInstance first;
    ASSERT_TRUE(first.listen(path));
    QSignalSpy received(&first, &SingleInstance::received);
    QByteArray manyLines = "@count 4000\n";
    for (int i = 0; i < 4000; ++i)
        manyLines += "/tmp/" + QByteArray::number(i).rightJustified(12, '0') + ".qmt\n";
    struct Case
    {
        const char *what;
        QByteArray sent;
        QByteArray answer; // "" closed without a word
        int withinMs;
    };
    const QList<Case> cases{
        {"a relative path", "page.qmt\n", "refused\n", 1000},
        {"a relative path after an absolute one", "@count 2\n/tmp/a.qmt\nsub/b.qmt\n", "refused\n", 1000},
        {"a message over 64 KB of short lines", manyLines, "refused\n", 1000},
        {"nothing at all", {}, {}, 6000},
        {"a message that never ends", "@count 3\n/tmp/a.qmt\n", {}, 6000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int s = connectAndSend(path, c.sent);
        ASSERT_GE(s, 0);
        QElapsedTimer t;
        t.start();
        const Answer answer = answerOn(s, testsupport::scaledMs(c.withinMs));
        EXPECT_TRUE(answer.closed);
        EXPECT_EQ(answer.text, c.answer);
        if (c.answer.isEmpty()) {
            // Not at once: a start may take a moment to send.
            EXPECT_GE(t.elapsed(), 1500);
        }
        EXPECT_TRUE(received.isEmpty());
    }
    // A relative path is refused where it is sent, too.
    std::atomic<int> result{-1};
    std::thread other([&] {
        result = SingleInstance::handOver(path, QList<QByteArray>{"/tmp/a.qmt", "b.qmt"}, QString()).result;
    });
    while (result < 0)
        QTest::qWait(5);
    other.join();
    EXPECT_EQ(result, SingleInstance::HandOver::Refused);
    EXPECT_TRUE(handOffWhileServing(path, QStringLiteral("/tmp/after.qmt")));
    EXPECT_EQ(received.size(), 1);
}

// A start of more than 64 KB of names crosses in several messages, every
// name in its order.
TEST(SingleInstance, AStartOfManyLongNamesIsHandedOverWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    SingleInstance first;
    ASSERT_TRUE(first.listen(path));
    QSignalSpy received(&first, &SingleInstance::received);
    QList<QByteArray> names;
    for (int i = 0; i < 300; ++i)
        names.append("/tmp/" + QByteArray(600, 'a' + i % 26) + QByteArray::number(i) + ".qmt");
    EXPECT_TRUE(handOffWhileServing(path, names));
    QList<QByteArray> got;
    for (const QList<QVariant> &signal : received)
        got += signal.at(0).value<QList<QByteArray>>();
    EXPECT_GE(received.size(), 3);
    EXPECT_EQ(got, names);
}

// Thousands of connections that send nothing, from another process (as many
// as its file limit lets it hold, up to 20,000), neither keep a start out
// nor keep the instance busy: the start is taken within a second and the
// instance idles.
TEST(SingleInstance, ThousandsOfSilentConnectionsNeitherKeepAStartOutNorKeepTheInstanceBusy)
{
    ZIB_REQUIRE_PROGRAM("python3");
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    SingleInstance first;
    ASSERT_TRUE(first.listen(path));
    QSignalSpy received(&first, &SingleInstance::received);
    QProcess flood;
    // Connects as often as it can and holds every connection it made.
    flood.start(QStringLiteral("python3"), {QStringLiteral(ZIB_TEST_PEERS "/socket_flood.py"), path});
    ASSERT_TRUE(testsupport::waitStarted(flood, QStringLiteral("python3")));
    QByteArray line;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        line += flood.readAllStandardOutput();
        return line.contains('\n') || flood.state() != QProcess::Running;
    }, testsupport::scaledMs(60000)));
    const int held = line.trimmed().toInt();
    ASSERT_GE(held, 900) << "the flood made only " << line.constData();
    std::cout << "connections made: " << held << std::endl;

    // A start now.
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(handOffWhileServing(path, QStringLiteral("/tmp/page.qmt")));
    EXPECT_LE(t.elapsed(), testsupport::scaledMs(1000));
    EXPECT_EQ(received.size(), 1);

    // Idle while they wait: the events of a second take little processor time.
    const double before = threadProcessorMs();
    QTest::qWait(1000);
    EXPECT_LE(threadProcessorMs() - before, 100.0);
    flood.closeWriteChannel();
    ASSERT_TRUE(flood.waitForFinished(testsupport::scaledMs(20000)));
}

namespace {

// `count` starts that connect at once; each sends `message` in `pieces`
// parts `gapMs` apart (with `pieces` 0 only its first half: it stops half
// way), sets `sent`, and waits for the answer. What each was answered, in
// connection order.
QList<QByteArray> slowStarts(const QString &path, int count, const QByteArray &message, int pieces, int gapMs,
                             int answerWithinMs, std::atomic<bool> *sent = nullptr)
{
    const int parts = pieces > 0 ? pieces : 2;
    const qsizetype step = (message.size() + parts - 1) / parts;
    const auto piece = [&](int k) { return message.mid(k * step, step); };
    // Each sends its first part as it connects, as a start does.
    QList<int> sockets;
    for (int i = 0; i < count; ++i)
        sockets.append(connectAndSend(path, piece(0)));
    for (int k = 1; k < pieces; ++k) {
        // A sender as slow as a busy machine makes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        for (const int s : sockets)
            if (s >= 0)
                (void)::send(s, piece(k).constData(), size_t(piece(k).size()), MSG_NOSIGNAL);
    }
    if (sent)
        *sent = true;
    QList<QByteArray> answers;
    QElapsedTimer t;
    t.start();
    for (const int s : sockets)
        answers.append(s < 0 ? QByteArray("no connection")
                             : answerOn(s, int(std::max<qint64>(answerWithinMs - t.elapsed(), 1)), false).text);
    return answers;
}

} // namespace

// More starts at once than the instance keeps connections: one still
// sending is never closed for a later one, which waits its turn; those that
// stopped half way make room for a start at once.
TEST(SingleInstance, AStartStillSendingIsNeverClosedForALaterOne)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/zib-test.socket");
    SingleInstance first;
    ASSERT_TRUE(first.listen(path));
    QSignalSpy received(&first, &SingleInstance::received);

    // 33 whole messages, each arriving over about 2 s.
    std::atomic<bool> done{false};
    QList<QByteArray> answers;
    std::thread senders([&] {
        answers = slowStarts(path, 33, "/tmp/a slow start.qmt\n", 10, 200, testsupport::scaledMs(8000));
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    senders.join();
    EXPECT_EQ(answers.count("ok\n"), 33) << QByteArrayList(answers).join('|').constData();
    EXPECT_EQ(received.size(), 33);

    // 32 that sent half a message and stopped, then a start.
    received.clear();
    done = false;
    std::atomic<bool> halves{false};
    std::thread stalled([&] {
        answers = slowStarts(path, 32, "@count 2\n/tmp/half.qmt\n", 0, 0, testsupport::scaledMs(6000), &halves);
        done = true;
    });
    while (!halves)
        QTest::qWait(5);
    // Taken within the 2 s a start waits for its answer.
    EXPECT_TRUE(handOffWhileServing(path, QStringLiteral("/tmp/page.qmt")));
    EXPECT_EQ(received.size(), 1);
    while (!done)
        QTest::qWait(5);
    stalled.join();
    EXPECT_EQ(answers.count(QByteArray()), 32);
}
