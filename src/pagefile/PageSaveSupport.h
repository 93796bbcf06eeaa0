#pragma once
// File writing shared by the page save, the image files and the thumbnails:
// safe names, folders, whole-file replacement and picture encoding. Every
// write reports its failure with a sentence the save shows to the user.
#include "edition/DataCentre.h"
#include "edition/ReceivedPages.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QString>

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
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg) {
        writer.setQuality(DataCentre::jpegQualityForFactor(float(quality)));
        // JPEG carries no alpha: transparent parts become white, not black.
        if (image.hasAlphaChannel()) {
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.setDevicePixelRatio(image.devicePixelRatio());
            flat.fill(Qt::white);
            QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < flat.height(); ++y) {
                auto *dst = reinterpret_cast<QRgb *>(flat.scanLine(y));
                const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
                for (int x = 0; x < flat.width(); ++x) {
                    const QRgb s = src[x];
                    const int a = qAlpha(s);
                    dst[x] = qRgb(qRed(s) + (255 - a), qGreen(s) + (255 - a), qBlue(s) + (255 - a));
                }
            }
            if (!writer.write(flat))
                bytes.clear();
            return bytes;
        }
    }
    if (!writer.write(image))
        bytes.clear();
    return bytes;
}

} // namespace PageSaveSupport
