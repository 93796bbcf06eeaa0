#pragma once
// The connection test: uploads "app_ftp_test.html" (the nine characters
// "Test file") into the remote path with the current settings, then reads
// it back at the base URL. Headless; the settings window shows the result.
#include <QObject>
#include <QString>
#include <memory>

#include "publish/TransferSettings.h"
#include "publish/UploadRun.h"

class ConnectionTest : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { UploadFailed, WebAccessSucceeded, WebAccessFailed, Cancelled };
    Q_ENUM(Outcome)

    static inline const QString kTestFileName = QStringLiteral("app_ftp_test.html");
    static inline const QByteArray kTestFileContent = QByteArrayLiteral("Test file");

    explicit ConnectionTest(QObject *parent = nullptr);
    ~ConnectionTest() override;

    // Where the settings come from (the application's by default).
    void setSettings(const TransferSettings &settings) { m_settings = settings; }
    void setConfigure(const UploadRun::Configure &configure) { m_configure = configure; }
    void setReadBackTimeoutMs(int ms) { m_readBackTimeoutMs = ms; }

    // Starts a test; false while one is under way.
    bool testFTPServer();
    bool isRunning() const { return m_running; }
    // Stops the upload part of a test under way; the test ends as Cancelled.
    void cancel();
    // The log of the last report.
    QString connectionLog() const { return m_connectionLog; }
    // After an upload part that did not succeed: what the server holds, in
    // the words of every upload road, and the test file if it may be live.
    QString notSentText() const { return m_run->notSentText(); }
    QString mayBeLive() const { return m_run->mayBeLive(); }

    // baseurl + "/" + the test file name.
    static QString readBackAddress(const QString &baseUrl);
    // Writes data as a file, replacing any earlier one.
    static bool savePage(const QByteArray &data, const QString &path);

Q_SIGNALS:
    // The upload part is over (the progress window goes).
    void uploadFinished(bool success);
    // The whole test is over.
    void finished(ConnectionTest::Outcome outcome, const QString &address);

private:
    void uploadDone(bool success, const QString &details);
    void checkUploadedTestFile(const QString &address);

    TransferSettings m_settings;
    UploadRun::Configure m_configure;
    std::unique_ptr<UploadRun> m_run;
    int m_readBackTimeoutMs = 60000;
    bool m_running = false;
    QString m_connectionLog;
    class QThread *m_readBack = nullptr;
};
