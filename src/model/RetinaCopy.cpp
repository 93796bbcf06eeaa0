#include "model/RetinaCopy.h"

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "platform/PixelFingerprint.h"
#include "platform/QuickJpeg.h"
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QImageWriter>

namespace retinacopy {

bool writesOnlyOriginals()
{
    // A responsive e-mail page is sent with its picture files: without
    // them the mail would name pictures that are not there.
    const EditionSettings &edition = EditionSettings::shared();
    return !EditionFamily::is(EditionFamily::Family::ImagesWrittenWhenResponsive, edition.edition())
           && !edition.responsiveEmailCode && (edition.responsiveMode || edition.skipBackgroundImageSave);
}

bool writesCopyFor(int enlargeFlag)
{
    if (writesOnlyOriginals())
        return false;
    const EditionSettings &edition = EditionSettings::shared();
    const qint64 compression = UserDefaults::standard().integerForKey(QStringLiteral("imageCompression"));
    // The fixed layout shows an enlargeable picture from its retina copy and
    // keeps the original for the enlarged view.
    if (enlargeFlag == 1)
        return !edition.responsiveMode || compression > 0;
    return !edition.responsiveMode || compression > 0 || edition.responsiveEmailCode;
}

QByteArray encoded(const QImage &image, bool jpeg, double quality)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    const int jpegQuality = DataCentre::jpegQualityForFactor(float(quality));
    // Most copies are opaque camera photos: encoded straight from their rows.
    if (jpeg && !image.hasAlphaChannel() && !(bytes = quickjpeg::encode(image, jpegQuality)).isEmpty())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg) {
        writer.setQuality(jpegQuality);
        // JPEG carries no alpha: transparent parts become white, not black.
        if (image.hasAlphaChannel()) {
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.setDevicePixelRatio(image.devicePixelRatio());
            flat.setColorSpace(image.colorSpace());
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
            if (const QByteArray direct = quickjpeg::encode(flat, jpegQuality); !direct.isEmpty())
                return direct;
            if (!writer.write(flat))
                bytes.clear();
            return bytes.isEmpty() ? bytes : quickjpeg::withProfile(bytes, flat.colorSpace().iccProfile());
        }
    }
    if (!writer.write(image))
        bytes.clear();
    // A grey picture's profile is left out by Qt's writer: without it a
    // browser shows the grey values as sRGB.
    if (jpeg && !bytes.isEmpty() && image.colorSpace().isValid())
        return quickjpeg::withProfile(bytes, image.colorSpace().iccProfile());
    return bytes;
}

QImage made(const QImage &from, const QSizeF &size, qreal cropHeight)
{
    // An opaque picture read at the copy's size is that copy: drawn again it
    // would give the same pixels, through a transparent canvas.
    if (cropHeight < 0 && !from.isNull() && !from.hasAlphaChannel() && from.devicePixelRatio() == 1.0
        && QSizeF(from.size()) == size)
        return from;
    QImage retina = DataCentre::imageWithImage(from, size, 1.0);
    if (cropHeight >= 0) {
        const QRectF cut(0, retina.height() - cropHeight, retina.width(), cropHeight);
        retina = DataCentre::cropImage(retina, cut, QRectF(0, 0, retina.width(), cropHeight));
    }
    // Drawing copies the values as they are, in the picture's own colour
    // space (an Adobe RGB photo's): the copy says which, or a browser shows
    // them as sRGB, dull.
    if (!retina.isNull() && from.colorSpace().isValid()) {
        // A grey photo's profile describes grey values: given to a colour
        // copy, browsers ignore it.
        if (from.format() == QImage::Format_Grayscale8 || from.format() == QImage::Format_Grayscale16)
            retina = retina.convertToFormat(from.format());
        retina.setColorSpace(from.colorSpace());
    }
    return retina;
}

QByteArray noteOf(const QImage &from, const QSizeF &size, qreal cropHeight, bool jpeg, QIODevice *original)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A new tag whenever the way the copy is made or encoded changes.
    hash.addData(QByteArrayLiteral("retina copy 3\n"));
    hash.addData(QByteArray(qVersion()) + '\n');
    hash.addData(pixelfingerprint::of(from).toLatin1());
    // The colour space the copy is tagged with; none adds nothing, so the
    // copies of untagged photos keep their notes.
    if (from.colorSpace().isValid()) {
        hash.addData(QCryptographicHash::hash(from.colorSpace().iccProfile(), QCryptographicHash::Sha1).toHex() + '\n');
        // A grey photo's copy is grey (once it was a colour copy).
        if (from.format() == QImage::Format_Grayscale8 || from.format() == QImage::Format_Grayscale16)
            hash.addData(QByteArrayLiteral("grey\n"));
    }
    hash.addData(QStringLiteral("/%1x%2/%3/%4/%5\n")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(cropHeight)
                     .arg(jpeg ? 1 : 0)
                     .arg(from.devicePixelRatio())
                     .toLatin1());
    // The original's bytes by their fingerprint: a cryptographic hash of a
    // camera photo costs as much as encoding its copy.
    if (original)
        hash.addData(pixelfingerprint::ofBytes(original).toLatin1());
    return QByteArrayLiteral("r1:") + hash.result().toHex();
}

} // namespace retinacopy
