#pragma once
// Replacing a file's contents in one step: the bytes go to a temporary file
// beside the target, which is then renamed over it, so a reader never sees
// half a file and a failed write leaves the old one whole.
#include <QByteArray>
#include <QString>

namespace AtomicFile {

enum class Flush {
    // Flushed to disk before the rename: the file survives a power cut.
    ToDisk,
    // Not flushed: for files that never outlive the process's work (a
    // flush costs milliseconds of waiting per file).
    None,
};

// Writes `bytes` to `path`, keeping the permissions of the file it replaces.
// Refuses to write through a link or over a folder. On failure `error` (when
// given) says why and the target is untouched.
bool replace(const QString &path, const QByteArray &bytes, Flush flush, QString *error = nullptr);

// Copies the regular file `from` into a new hidden file in `folder` by the
// kernel, so its bytes never pass through this process's memory; `copy`
// receives the new file's path. Fails, leaving no file, when `from` changed
// size or time while it was copied.
bool copyInto(const QString &folder, const QString &from, Flush flush, QString *copy, QString *error = nullptr);

// Renames `copy` (made by copyInto in the folder of `path`) over `path`,
// keeping the permissions of the file it replaces. Refuses to write through
// a link or over a folder; `copy` stays where it is on failure.
bool moveOver(const QString &copy, const QString &path, QString *error = nullptr);

} // namespace AtomicFile
