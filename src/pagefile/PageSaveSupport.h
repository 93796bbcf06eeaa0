#pragma once
// File writing shared by the page save, the image files and the thumbnails:
// safe names, folders, whole-file replacement and picture encoding. Every
// write reports its failure with a sentence the save shows to the user.
#include "edition/DataCentre.h"
#include "edition/ReceivedPages.h"
#include "model/RetinaCopy.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cerrno>
#include <cstring>

namespace PageSaveSupport {

inline void setError(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
}

// One path component of our own: the characters of a page file name and
// spaces, not starting with "." and at most 200 characters.
inline bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.size() > 200 || name.startsWith(QLatin1Char('.')) || name == QLatin1String("(null)"))
        return false;
    for (char32_t c : name.toUcs4())
        if (c != U' ' && !DataCentre::isPageNameCharacter(c))
            return false;
    return true;
}

// Why `name` cannot be a page's file name, for a name isSafeName refuses.
// A name too long for a page says so in the system's words.
inline QString unsafeNameReason(const QString &name)
{
    if (name.size() > 200)
        return QStringLiteral("The page name \"%1\" cannot be a file name: %2. A page name has at most 200 characters.")
            .arg(name, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
    return QStringLiteral("The page name \"%1\" cannot be a file name.").arg(name);
}

// Creates the folder (and its parents) unless it is there; a link or a file
// in its place is refused.
inline bool ensureFolder(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        setError(error, QStringLiteral("%1 is not a folder.").arg(path));
        return false;
    }
    if (info.isDir() || QDir().mkpath(path))
        return true;
    setError(error, QStringLiteral("The folder %1 cannot be created.").arg(path));
    return false;
}

// Replaces the file in one step (a temporary file renamed over it), so a
// failed write leaves the old file whole. Never writes through a link. Files
// of the received-pages folder, emptied at every start, are not flushed to
// disk: a save's durable copy is its page document.
inline bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return ReceivedPages::replaceFile(path, bytes, error);
}

// JPEG for the type "JPG" (or "JPEG"), PNG for every other type.
inline bool isJpegType(const QString &type)
{
    return type.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0
           || type.compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0;
}

// Picture bytes; `quality` is the JPEG compression factor (0 and 1 mean
// best quality).
inline QByteArray encodeImage(const QImage &image, bool jpeg, double quality = 1.0)
{
    return retinacopy::encoded(image, jpeg, quality);
}

} // namespace PageSaveSupport
