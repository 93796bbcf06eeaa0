#pragma once
// File and folder sizes of the media scan and of page reading and saving.
#include <QString>

namespace FileSizes {

// The file's size in bytes; 0 when no file is at the path.
quint64 grabFileSize(const QString &path);
// The same as display text ("Zero KB" when missing).
QString grabFileSizeStr(const QString &path);
// Bytes of the folder's direct entries (a sub-folder adds only its own
// entry, a link only itself); 0 for an unreadable folder.
quint64 sizeOfFolder(const QString &path);
// Decimal byte count text: "Zero KB", "512 bytes", "12 KB", "5.4 MB", "1.23 GB".
QString byteCountString(quint64 bytes);

} // namespace FileSizes
