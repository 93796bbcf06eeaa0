#pragma once
// The received-pages folder of the work folder holds the pages unpacked for
// editing; every start empties it.
#include <QByteArray>
#include <QString>

namespace ReceivedPages {

// Whether `path` lies inside the folder: nothing written there needs to
// survive a crash, as the page documents themselves do.
bool contains(const QString &path);

// Replaces the file in one step (see AtomicFile); flushed to disk unless it
// lies inside the folder.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace ReceivedPages
