/*
 * Each test gets a temporary directory that holds its settings, secrets and source files, and the
 * signal-driven UploadRun becomes a call that returns a plain result. A test fills the settings
 * through useServer, builds its items and hands both to runAndWait. The RunResult that comes back
 * is judged by expectAllStored, and the bytes that reached the server by expectSameFiles. The
 * settings object is built on the other two stores, so SetUp creates those first, and all three
 * keep their files inside the temporary directory.
 */
#pragma once
// Shared set-up of the publish tests: an isolated settings file and secret
// store, local files to send, and a run that waits for its end.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "publish/TransferSettings.h"
#include "publish/UploadRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

namespace publishtest {

struct Report
{
    int index;
    bool result;
    QString details;
};

// A result with ended false means that finished never came, through a refused start or the
// time-out, so tests check ended before they trust the other fields.
struct RunResult
{
    QList<Report> reports;
    bool ended = false;
    bool success = false;
    // Stays -1 until finished delivers an index.
    int index = -1;
    QString details;
    // Stays 0 when start() refuses the run, because the clock is read only after the wait.
    qint64 elapsedMs = 0;
};

// An unreadable file gives an empty array, not a digest. Two unreadable files would therefore
// compare equal, which is why expectSameFiles also checks that the remote file exists.
inline QByteArray sha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline RunResult runAndWait(UploadRun &run, const QList<UploadItem> &items, const QString &folder,
                            const TransferSettings &settings, const UploadRun::Configure &configure = {},
                            int timeoutMs = 120000)
{
    RunResult r;
    QEventLoop loop;
    // Declared after r and loop, so it is destroyed before them. Its end cuts both connections,
    // and a run that outlives this call can't reach the dead locals that the lambdas capture by
    // reference.
    QObject ctx;
    QObject::connect(&run, &UploadRun::reported, &ctx,
                     [&](int i, bool ok, const QString &d) { r.reports.append({i, ok, d}); });
    QObject::connect(&run, &UploadRun::finished, &ctx, [&](bool ok, int i, const QString &d) {
        r.ended = true;
        r.success = ok;
        r.index = i;
        r.details = d;
        loop.quit();
    });
    // With the loop as receiver, the timer does nothing once this function has returned. When it
    // fires first, the loop ends with ended still false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    if (!run.start(items, folder, settings, configure))
        return r;
    // A run that finishes inside start() has already called quit() on a loop that wasn't running,
    // which has no effect. Entering exec() then would block until the time-out.
    if (!r.ended)
        loop.exec();
    r.elapsedMs = t.elapsed();
    return r;
}

class PublishFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        defaults = std::make_unique<UserDefaults>(m_tmp.filePath("settings/zib.json"));
        secrets = std::make_unique<SecretStore>(m_tmp.filePath("secrets/secrets.json"));
        settings = std::make_unique<TransferSettings>(*defaults, *secrets);
        QDir().mkpath(m_tmp.filePath("local/page"));
    }

    QString path(const QString &rel) const { return m_tmp.filePath(rel); }

    // A local file of `size` pseudo-random bytes.
    QString makeFile(const QString &rel, int size, quint32 randomStart)
    {
        // The bytes can stay uninitialized because the loop below writes every one of them.
        QByteArray data(size, Qt::Uninitialized);
        // The same start value gives the same bytes, so calling threeItems() twice in a test
        // rewrites the files with identical content.
        QRandomGenerator gen(randomStart);
        for (int i = 0; i < size; ++i)
            data[i] = char(gen.bounded(256));
        const QString p = path(QStringLiteral("local/") + rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        testsupport::writeFile(p, data);
        return p;
    }

    // Index page, a 300 kB file in "/page" and a small one in "page/img".
    QList<UploadItem> threeItems()
    {
        // The folders are spelled in three ways: empty, with a leading slash and as a nested
        // relative path. Start values 1, 2 and 3 give the files different content, so two files
        // swapped on the server show up as a hash mismatch.
        return {
            UploadItem::with(makeFile(QStringLiteral("index.html"), 1200, 1), QString(), QStringLiteral("index.html")),
            UploadItem::with(makeFile(QStringLiteral("page/big.bin"), 300 * 1000, 2), QStringLiteral("/page"),
                             QStringLiteral("big.bin")),
            UploadItem::with(makeFile(QStringLiteral("page/pic.png"), 5000, 3), QStringLiteral("page/img"),
                             QStringLiteral("pic.png")),
        };
    }

    void useServer(const QString &type, int port, const QString &user, const QString &password,
                   const QString &remotePath, bool passive = true)
    {
        settings->setValue(TransferKeys::connectiontype, type);
        settings->setValue(TransferKeys::server, QStringLiteral("127.0.0.1"));
        // A port of 0 or less is stored as an empty string, while 2121 becomes "2121".
        settings->setValue(TransferKeys::portnumber, port > 0 ? QString::number(port) : QString());
        settings->setValue(TransferKeys::username, user);
        settings->setValue(TransferKeys::remotepath, remotePath);
        settings->setValue(TransferKeys::connectionmode, passive ? QStringLiteral("Passive") : QStringLiteral("Active"));
        // A failed assertion leaves only this function; the calling test goes on.
        ASSERT_TRUE(settings->setPassword(password));
    }

    // Every file below `root` whose bytes contain `needle`.
    static QStringList filesContaining(const QString &root, const QByteArray &needle)
    {
        QStringList hits;
        // Hidden files are included, so a match in a dot file is found too.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (testsupport::readFile(f).contains(needle))
                hits << f;
        }
        return hits;
    }

    // Files are paired by position, so remoteFiles must list the full paths in the order of items.
    void expectSameFiles(const QList<UploadItem> &items, const QStringList &remoteFiles)
    {
        // Stops here on unequal lengths, as the loop indexes both lists with the same i.
        ASSERT_EQ(items.size(), remoteFiles.size());
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(QFileInfo::exists(remoteFiles[i])) << remoteFiles[i].toStdString();
            EXPECT_EQ(sha256(items[i].localPath), sha256(remoteFiles[i])) << remoteFiles[i].toStdString();
        }
    }

    static void expectAllStored(const RunResult &r, int count)
    {
        ASSERT_TRUE(r.ended);
        EXPECT_TRUE(r.success) << r.details.toStdString();
        // The count has to match before the loop may index the reports.
        ASSERT_EQ(r.reports.size(), count) << r.details.toStdString();
        for (int i = 0; i < count; ++i) {
            // Reports must arrive in item order, one for each item: with a count of 3 the indexes
            // are 0, 1, 2.
            EXPECT_EQ(r.reports[i].index, i);
            EXPECT_TRUE(r.reports[i].result) << r.reports[i].details.toStdString();
        }
    }

    // Declared first and so destroyed last, after the stores whose files lie inside it.
    QTemporaryDir m_tmp;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<TransferSettings> settings;
};

} // namespace publishtest
