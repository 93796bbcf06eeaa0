#pragma once
// Reading a file the user chose to import: only a regular file (a link is
// followed to what it names; a device, a FIFO or a folder is refused without
// waiting on it), its size checked before a byte is read, then read in pieces
// so a progress report can stop it.
#include <QByteArray>
#include <QString>
#include <functional>

namespace ImportFile {

// Bytes read so far, of the file's size; answer false to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

inline const QString kCancelled = QStringLiteral("Cancelled");

// The whole file into `out`. False with `error` (a sentence for the user,
// kCancelled when the progress stopped it) when it is not a regular file, is
// larger than `maxBytes`, or cannot be read.
bool read(const QString &path, qint64 maxBytes, QByteArray *out, QString *error, const Progress &progress = {});

} // namespace ImportFile
