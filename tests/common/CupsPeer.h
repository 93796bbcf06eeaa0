#pragma once
// Starts tests/peers/cups_peer.sh: a private cupsd on a free 127.0.0.1 port
// with a raw queue that keeps each job's document in its spool folder.
// Start it once per suite (SetUpTestSuite); it points CUPS_SERVER of this
// process at itself, so QPrinter and the lp tools reach it, and stops the
// server (its own process only) when the object goes away.
#include "TestSupport.h"
#include "ZibBuildPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>

namespace testpeer {

class CupsPeer
{
public:
    CupsPeer()
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(QStringLiteral("bash"), {QStringLiteral(ZIB_TEST_PEERS) + QStringLiteral("/cups_peer.sh")});
        if (!m_process->waitForStarted(testsupport::scaledMs(10000))) {
            m_error = QStringLiteral("the CUPS peer did not start: ") + m_process->errorString();
            return;
        }
        QElapsedTimer t;
        t.start();
        const int limit = testsupport::scaledMs(20000);
        QByteArray line;
        while (t.elapsed() < limit && !line.contains('\n')) {
            m_process->waitForReadyRead(200);
            line += m_process->readAllStandardOutput();
            if (m_process->state() != QProcess::Running)
                break;
        }
        const QStringList parts = QString::fromUtf8(line).trimmed().split(u' ', Qt::SkipEmptyParts);
        if (parts.size() != 3) {
            m_error = QStringLiteral("the CUPS peer gave no server: ")
                      + QString::fromUtf8(line + m_process->readAllStandardError());
            return;
        }
        m_server = parts.at(0);
        m_spool = parts.at(1);
        m_queue = parts.at(2);
        m_previousServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", m_server.toUtf8());
    }
    ~CupsPeer()
    {
        if (!m_server.isEmpty()) {
            if (m_previousServer.isEmpty())
                qunsetenv("CUPS_SERVER");
            else
                qputenv("CUPS_SERVER", m_previousServer);
        }
        if (m_process)
            testsupport::stopProcess(*m_process, 10000);
    }
    CupsPeer(const CupsPeer &) = delete;
    CupsPeer &operator=(const CupsPeer &) = delete;

    bool running() const { return !m_server.isEmpty(); }
    QString error() const { return m_error; }
    // "127.0.0.1:PORT", as CUPS_SERVER takes it.
    QString server() const { return m_server; }
    QString spool() const { return m_spool; }
    QString queue() const { return m_queue; }

    // The kept documents of every job so far, oldest first.
    QStringList jobDocuments() const
    {
        QStringList paths;
        const QFileInfoList files =
            QDir(m_spool).entryInfoList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name);
        for (const QFileInfo &f : files)
            paths << f.absoluteFilePath();
        return paths;
    }
    // Waits until at least `count` jobs have completed and returns the
    // document of the last one, or an empty string after the time-out.
    QString waitForJob(int count, int timeoutMs = 20000) const
    {
        QElapsedTimer t;
        t.start();
        const int limit = testsupport::scaledMs(timeoutMs);
        while (t.elapsed() < limit) {
            const QStringList docs = jobDocuments();
            if (docs.size() >= count && completedJobs() >= count)
                return docs.at(count - 1);
            QThread::msleep(100);
        }
        return {};
    }
    int completedJobs() const
    {
        const testsupport::ProcessResult r = testsupport::run(
            QStringLiteral("lpstat"), {QStringLiteral("-h"), m_server, QStringLiteral("-W"), QStringLiteral("completed"),
                                       QStringLiteral("-o"), m_queue});
        return int(QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts).size());
    }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_server, m_spool, m_queue, m_error;
    QByteArray m_previousServer;
};

// One server for the whole test process: the first startSuitePeer() (from
// a suite's SetUpTestSuite, when cupsd is installed) starts it, later ones
// reuse it, and it stops after the last test. The CUPS client library
// keeps the first server it was pointed at, so a process never gets a
// second one. ZIB_REQUIRE_CUPS() skips a test without it (fails on CI).
inline CupsPeer *&suitePeer()
{
    static CupsPeer *peer = nullptr;
    return peer;
}
inline void startSuitePeer()
{
    if (!suitePeer() && (testsupport::haveProgram(QStringLiteral("cupsd")) || QFile::exists(QStringLiteral("/usr/sbin/cupsd"))))
        suitePeer() = new CupsPeer;
}

class SuitePeerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        delete suitePeer();
        suitePeer() = nullptr;
    }
};
// Registered before main runs the tests, in every program that uses the peer.
inline ::testing::Environment *const kSuitePeerEnvironment =
    ::testing::AddGlobalTestEnvironment(new SuitePeerEnvironment);

} // namespace testpeer

#define ZIB_REQUIRE_CUPS()                                                                                      \
    do {                                                                                                        \
        if (!testpeer::suitePeer()) {                                                                           \
            if (qEnvironmentVariableIsSet("CI"))                                                                \
                FAIL() << "cupsd is not installed";                                                             \
            GTEST_SKIP() << "cupsd is not installed";                                                           \
        }                                                                                                       \
        ASSERT_TRUE(testpeer::suitePeer()->running()) << testpeer::suitePeer()->error().toStdString();         \
    } while (false)
