/*
 * Runs one test at a time as a chain of callbacks: testFTPServer hands a small local file to the
 * UploadRun, whose finished signal leads to uploadDone, and a successful upload leads on to
 * checkUploadedTestFile. That compares the fetched body on a worker thread and posts the verdict
 * back to this object's thread. m_running is cleared just before `finished` is emitted, so a slot
 * of that signal can start the next test.
 */
#include "publish/ConnectionTest.h"

#include "pagefile/PagePackage.h"
#include "platform/UrlLoader.h"

#include <QDir>
#include <QSaveFile>
#include <QThread>

ConnectionTest::ConnectionTest(QObject *parent) : QObject(parent), m_run(std::make_unique<UploadRun>())
{
    connect(m_run.get(), &UploadRun::finished, this,
            [this](bool success, int, const QString &details) { uploadDone(success, details); });
}

ConnectionTest::~ConnectionTest()
{
    // The worker's function uses this object, so destruction blocks here until the fetch has
    // returned.
    if (m_readBack) {
        m_readBack->wait();
        delete m_readBack;
    }
}

QString ConnectionTest::readBackAddress(const QString &baseUrl)
{
    return baseUrl + u'/' + kTestFileName;
}

bool ConnectionTest::savePage(const QByteArray &data, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    // commit() puts the new file in place only if the writing succeeded; otherwise an earlier file
    // at `path` stays as it was.
    return f.commit();
}

bool ConnectionTest::testFTPServer()
{
    if (m_running)
        return false;
    const QString testFile = PagePackage::tempWorkFolder() + u'/' + kTestFileName;
    savePage(kTestFileContent, testFile);
    UploadItem item;
    item.localPath = testFile;
    item.remoteFileName = kTestFileName;
    // The file goes into the remote path itself: no folder is made that
    // nothing uses and nobody removes.
    if (!m_run->start({item}, QString(), m_settings, m_configure))
        return false;
    m_running = true;
    return true;
}

void ConnectionTest::cancel()
{
    if (m_running)
        m_run->cancel();
}

void ConnectionTest::uploadDone(bool success, const QString &details)
{
    m_connectionLog = details;
    Q_EMIT uploadFinished(success);
    if (!success) {
        m_running = false;
        Q_EMIT finished(m_run->wasCancelled() ? Outcome::Cancelled : Outcome::UploadFailed, QString());
        return;
    }
    checkUploadedTestFile(readBackAddress(m_settings.value(TransferKeys::baseurl)));
}

void ConnectionTest::checkUploadedTestFile(const QString &address)
{
    // The read-back must not hold up the window: it runs on its own thread.
    const int timeout = m_readBackTimeoutMs;
    m_readBack = QThread::create([this, address, timeout] {
        UrlLoader::Options options;
        options.timeoutMs = timeout;
        options.maxBytes = 1024 * 1024;
        const UrlLoader::Result r = UrlLoader::get(address, options);
        // The body must equal the content exactly, so a server's own error page delivered as a
        // success still counts as WebAccessFailed.
        const bool ok = r.ok && QString::fromLatin1(r.body) == QString::fromLatin1(kTestFileContent);
        QMetaObject::invokeMethod(this, [this, ok, address] {
            if (m_readBack) {
                // This call can arrive while the worker is still winding down, and deleting a
                // running QThread ends the program, hence the wait.
                m_readBack->wait();
                delete m_readBack;
                m_readBack = nullptr;
            }
            m_running = false;
            Q_EMIT finished(ok ? Outcome::WebAccessSucceeded : Outcome::WebAccessFailed, address);
        }, Qt::QueuedConnection);
    });
    m_readBack->start();
}
