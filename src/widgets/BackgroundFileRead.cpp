/*
 * Runs ImportFile::read through BackgroundTask::run, which waits for the worker to end, so the
 * lambda can fill the locals by reference before they are handed over.
 */
#include "widgets/BackgroundFileRead.h"

#include "platform/ImportFile.h"
#include "widgets/BackgroundTask.h"

bool BackgroundFileRead::read(QWidget *parent, const QString &title, const QString &path, qint64 maxBytes,
                              QByteArray *out, QString *error)
{
    bool ok = false;
    QByteArray bytes;
    QString why;
    BackgroundTask::run(parent, title, [&](const BackgroundTask::Progress &progress) {
        ok = ImportFile::read(path, maxBytes, &bytes, &why, progress);
    });
    if (out)
        *out = std::move(bytes);
    if (error)
        *error = why;
    return ok;
}
