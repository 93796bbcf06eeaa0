#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_panelMutex;
FilePanel::Responder g_panelResponder;
QList<FilePanel::Request> g_panelRecorded;
QList<QStringList> g_panelQueue;
}

QStringList FilePanel::run(const Request &request)
{
    Responder responder;
    {
        QMutexLocker lock(&g_panelMutex);
        responder = g_panelResponder;
    }
    if (!responder) {
        qCWarning(lcPlatform).noquote() << "file panel without a responder:" << request.title;
        return {};
    }
    QStringList paths = responder(request);
    paths.removeAll(QString());
    return paths;
}

QString FilePanel::openFile(const QString &title, const QString &directory, const QStringList &extensions)
{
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
    QMutexLocker lock(&g_panelMutex);
    g_panelResponder = std::move(responder);
}

FilePanel::Responder FilePanel::defaultTestResponder()
{
    return [](const Request &r) {
        QMutexLocker lock(&g_panelMutex);
        g_panelRecorded.append(r);
        return g_panelQueue.isEmpty() ? QStringList() : g_panelQueue.takeFirst();
    };
}

void FilePanel::queueAnswer(const QStringList &paths)
{
    QMutexLocker lock(&g_panelMutex);
    g_panelQueue.append(paths);
}

QList<FilePanel::Request> FilePanel::recorded()
{
    QMutexLocker lock(&g_panelMutex);
    return g_panelRecorded;
}

void FilePanel::clearRecorded()
{
    QMutexLocker lock(&g_panelMutex);
    g_panelRecorded.clear();
    g_panelQueue.clear();
}
