// The local socket a later start hands its argument over: taken over when
// its instance is gone, refused while one answers, private to the user.
#include <gtest/gtest.h>

#include "app/SingleInstance.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <thread>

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
    EXPECT_TRUE(handOffWhileServing(path, QStringLiteral("after")));
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received.at(2).at(0).value<QList<QByteArray>>(), QList<QByteArray>{QByteArray("after")});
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
