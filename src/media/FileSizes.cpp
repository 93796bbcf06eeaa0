/*
 * Measures files and folders with POSIX stat calls and turns byte counts into short decimal text.
 * Nothing is cached, so a repeated call asks the file system again, and a failed measurement comes
 * back as 0 rather than as an error.
 */
#include "media/FileSizes.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <sys/stat.h>

namespace {

// The entry's own size: links are not followed.
bool entrySize(const QByteArray &path, quint64 *bytes)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    *bytes = static_cast<quint64>(st.st_size);
    return true;
}

} // namespace

quint64 FileSizes::grabFileSize(const QString &path)
{
    struct stat st;
    // stat follows links, so a link to a regular file gives its target's size; a folder or device
    // gives 0, just like an empty file.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<quint64>(st.st_size);
}

QString FileSizes::grabFileSizeStr(const QString &path)
{
    return byteCountString(grabFileSize(path));
}

quint64 FileSizes::sizeOfFolder(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists() || !dir.isReadable())
        return 0;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    quint64 total = 0;
    for (const QString &name : names) {
        quint64 bytes = 0;
        if (entrySize(QFile::encodeName(dir.filePath(name)), &bytes))
            total += bytes;
    }
    return total;
}

QString FileSizes::byteCountString(quint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // The limit is 999.5 because kilobytes are rounded to whole numbers: 999,500 bytes would print
    // as "1000 KB" and becomes "1 MB" instead.
    while (value >= 999.5 && unit < 4) {
        value /= 1000.0;
        ++unit;
    }
    // Kilobytes whole, megabytes one decimal, larger units two.
    const int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    QString text = QLocale::c().toString(value, 'f', decimals);
    // Zeros are cut only behind a decimal point: "5.0" becomes "5", while "100" stays whole.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text + u' ' + QLatin1String(units[unit]);
}
