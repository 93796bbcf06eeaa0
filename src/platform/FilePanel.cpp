/*
 * Passes requests for open and save panels to one process-wide responder and returns the paths it
 * chose. The helpers only fill in a Request and leave the asking to run. A responder must be set
 * first, or each request comes back empty, like a cancel. One mutex guards the responder and the
 * test responder's queue and record.
 */
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include <QMutex>
#include <QMutexLocker>

QMutex FilePanel::s_mutex;
FilePanel::Responder FilePanel::s_responder;
QList<FilePanel::Request> FilePanel::s_recorded;
QList<QStringList> FilePanel::s_queue;

QStringList FilePanel::run(const Request &request)
{
    Responder responder;
    {
        // Only the copy is made under the lock. The responder runs without it, because the test
        // responder takes this same non-recursive mutex and would deadlock.
        QMutexLocker lock(&s_mutex);
        responder = s_responder;
    }
    if (!responder) {
        qCWarning(lcPlatform).noquote() << "file panel without a responder:" << request.title;
        return {};
    }
    QStringList paths = responder(request);
    // Empty paths count as no choice: an answer of {""} becomes {}, the same as a cancel.
    paths.removeAll(QString());
    return paths;
}

QString FilePanel::openFile(const QString &title, const QString &directory, const QStringList &extensions)
{
    // On an empty list value(0) gives a null string, so a cancel needs no check.
    return run({OpenFile, title, directory, {}, extensions, {}}).value(0);
}

QStringList FilePanel::openFiles(const QString &title, const QString &directory, const QStringList &extensions)
{
    return run({OpenFiles, title, directory, {}, extensions, {}});
}

QString FilePanel::openPicture(const QString &title)
{
    const QStringList extensions = {QStringLiteral("jpg"),  QStringLiteral("JPG"),  QStringLiteral("png"),
                                    QStringLiteral("PNG"),  QStringLiteral("jpeg"), QStringLiteral("JPEG"),
                                    QStringLiteral("GIF"),  QStringLiteral("gif")};
    return run({OpenFile, title, {}, {}, extensions, QStringLiteral("Select")}).value(0);
}

QString FilePanel::chooseFolder(const QString &title, const QString &directory, const QString &prompt)
{
    return run({OpenFolder, title, directory, {}, {}, prompt}).value(0);
}

QString FilePanel::saveFile(const QString &title, const QString &directory, const QString &suggestedName,
                            const QStringList &extensions)
{
    return run({SaveFile, title, directory, suggestedName, extensions, {}}).value(0);
}

void FilePanel::setResponder(Responder responder)
{
    QMutexLocker lock(&s_mutex);
    s_responder = std::move(responder);
}

FilePanel::Responder FilePanel::defaultTestResponder()
{
    return [](const Request &r) {
        // Taken at each request, not when the responder is made. With one answer queued, the first
        // request gets it and the second is cancelled; both are recorded.
        QMutexLocker lock(&s_mutex);
        s_recorded.append(r);
        return s_queue.isEmpty() ? QStringList() : s_queue.takeFirst();
    };
}

void FilePanel::queueAnswer(const QStringList &paths)
{
    QMutexLocker lock(&s_mutex);
    s_queue.append(paths);
}

QList<FilePanel::Request> FilePanel::recorded()
{
    QMutexLocker lock(&s_mutex);
    return s_recorded;
}

void FilePanel::clearRecorded()
{
    QMutexLocker lock(&s_mutex);
    s_recorded.clear();
    // Leftover answers would otherwise go to the next test's requests. The responder stays set.
    s_queue.clear();
}
