/*
 * Finds bundled PNG pictures by name, keeps each decoded one in a map under a mutex, and serves
 * scaled copies from files of raw pixels. A scaled request tries the prepared file in the
 * resources first, then the cache file, and only then decodes the PNG, scales it and writes the
 * cache file. Both kinds of file share one layout, written by scaledPictureBytes and read by
 * readScaled, so the two functions must change together. Names pass through baseName before they
 * become part of a path.
 */
#include "platform/ImageResources.h"
#include "platform/CacheFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include <QColorSpace>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

struct ImageResources::Cache {
    QMutex mutex;
    // A picture and its @2x form lie at different paths and so have separate entries. A failed
    // read is kept too, as a null image.
    QHash<QString, QImage> images; // key: file path
};

ImageResources::Cache ImageResources::s_cache;

namespace {

// Gives the name without its ending, so "logo" and "logo.png" both become "logo". A refused name
// gives an empty string, which the callers take as no picture.
QString baseName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return {};
    return name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
}

// A scaled picture kept as its raw pixels: reading it back gives exactly the
// picture scaled at first, with no decoding.
constexpr quint32 kScaledMagic = 0x5a534331; // "ZSC1"

// The part of a file name that tells scalings of one picture apart. A 64x48 box with the default
// modes gives "64x48"; with IgnoreAspectRatio and smooth scaling it gives "64x48 0 1".
QByteArray scaledVariant(const QSize &box, Qt::AspectRatioMode aspect, Qt::TransformationMode transformation)
{
    QByteArray variant = QByteArray::number(box.width()) + 'x' + QByteArray::number(box.height());
    if (aspect != Qt::KeepAspectRatio || transformation != Qt::SmoothTransformation)
        variant += ' ' + QByteArray::number(int(aspect)) + ' ' + QByteArray::number(int(transformation));
    return variant;
}

QString scaledCachePath(const QFileInfo &source, const QSize &box, Qt::AspectRatioMode aspect,
                        Qt::TransformationMode transformation)
{
    return CacheFiles::pathFor(QStringLiteral("scaled-pictures"), source, scaledVariant(box, aspect, transformation),
                               QStringLiteral(".img"));
}

// Gives a null image for a missing, damaged or foreign file, which scaledNamed takes as a cue to
// try its next source.
QImage readScaled(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&f);
    quint32 magic = 0, format = 0;
    qint32 width = 0, height = 0;
    QByteArray icc;
    in >> magic >> width >> height >> format >> icc;
    // The header is checked before the image is allocated, so a damaged size cannot ask for a huge
    // block, nor an unknown number become a QImage format.
    if (in.status() != QDataStream::Ok || magic != kScaledMagic || width <= 0 || height <= 0 || width > 4096
        || height > 4096 || format == QImage::Format_Invalid || format >= QImage::NImageFormats)
        return {};
    QImage image(width, height, QImage::Format(format));
    if (image.isNull() || image.colorCount() != 0)
        return {};
    if (!icc.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(icc));
    // Rows are stored without the padding QImage adds to align its scan lines: 3 pixels of 24 bits
    // take 9 bytes in the file but 12 in memory. Hence the copy row by row.
    const qsizetype rowBytes = qsizetype(width) * image.depth() / 8;
    for (int y = 0; y < height; ++y)
        if (in.readRawData(reinterpret_cast<char *>(image.scanLine(y)), int(rowBytes)) != rowBytes)
            return {};
    // Bytes left after the last row mean the file does not match its header, so it is refused like
    // one cut short.
    return f.atEnd() ? image : QImage();
}

// A failure here goes unreported: the caller already holds the scaled image, and the next start
// merely scales again.
void writeScaled(const QString &path, const QImage &image)
{
    const QByteArray bytes = ImageResources::scaledPictureBytes(image);
    if (path.isEmpty() || bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    // A cache: made again when lost.
    AtomicFile::replace(path, bytes, AtomicFile::Flush::None);
}

} // namespace

QImage ImageResources::scaledNamed(const QString &name, const QSize &box, Qt::AspectRatioMode aspect,
                                   Qt::TransformationMode transformation)
{
    const QString path = pathForName(name);
    if (path.isEmpty() || box.isEmpty())
        return {};
    // The prepared file's name holds nothing of the PNG's size or time, so a changed picture needs
    // its prepared file made anew.
    QImage image = readScaled(preparedScaledPath(Bundle::resourcePath(), name, box, aspect, transformation));
    if (!image.isNull())
        return image;
    const QString cached = scaledCachePath(QFileInfo(path), box, aspect, transformation);
    image = readScaled(cached);
    if (!image.isNull())
        return image;
    const QImage source = named(name);
    if (source.isNull())
        return {};
    // The result may be smaller than the box: 200x100 kept in proportion within 64x64 becomes
    // 64x32. The file is still named by the box, since that is what the next request knows.
    image = source.scaled(box, aspect, transformation);
    writeScaled(cached, image);
    return image;
}

QString ImageResources::preparedScaledPath(const QString &resources, const QString &name, const QSize &box,
                                           Qt::AspectRatioMode aspect, Qt::TransformationMode transformation)
{
    const QString base = baseName(name);
    if (base.isEmpty() || resources.isEmpty())
        return {};
    QString variant = QString::fromLatin1(scaledVariant(box, aspect, transformation));
    // With the spaces replaced, "logo" at "64x48 0 1" becomes "logo-64x48-0-1.img".
    variant.replace(QLatin1Char(' '), QLatin1Char('-'));
    return resources + QStringLiteral("/images/scaled/") + base + QLatin1Char('-') + variant + QStringLiteral(".img");
}

QByteArray ImageResources::scaledPictureBytes(const QImage &image)
{
    // The layout has no place for a colour table, so a picture that needs one yields no bytes.
    if (image.isNull() || image.colorCount() != 0)
        return {};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // readScaled reads these fields in this same order and with these widths; the colour profile
    // may be empty.
    out << kScaledMagic << qint32(image.width()) << qint32(image.height()) << quint32(image.format())
        << image.colorSpace().iccProfile();
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        out.writeRawData(reinterpret_cast<const char *>(image.constScanLine(y)), int(rowBytes));
    return bytes;
}

QString ImageResources::pathForName(const QString &name, bool highResolution)
{
    const QString base = baseName(name);
    if (base.isEmpty())
        return {};
    const QString path = Bundle::resourcePath() + QStringLiteral("/images/") + base
        + (highResolution ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
    // QFileInfo::exists is case-sensitive on Linux, as the names are.
    return QFileInfo(path).isFile() ? path : QString();
}

QImage ImageResources::load(const QString &path, qreal ratio)
{
    if (path.isEmpty())
        return {};
    Cache &c = s_cache;
    // Held through the decoding as well, so two threads asking for one picture decode it once; the
    // second finds it in the map.
    QMutexLocker lock(&c.mutex);
    auto it = c.images.constFind(path);
    if (it != c.images.constEnd())
        return *it;
    // Told the format and not to guess: guessing loads and asks every image
    // plugin installed (and their libraries) before the built-in reader.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    // A null image is stored as well, so an unreadable file is not tried again until clearCache.
    c.images.insert(path, image);
    return image;
}

QImage ImageResources::named(const QString &name)
{
    return load(pathForName(name), 1.0);
}

QImage ImageResources::named2x(const QString &name)
{
    const QImage hi = load(pathForName(name, true), 2.0);
    return hi.isNull() ? named(name) : hi;
}

// Empties only the map in memory; scaled files on disk stay. Images already handed out remain
// valid, as QImage shares its pixels by reference count.
void ImageResources::clearCache()
{
    Cache &c = s_cache;
    QMutexLocker lock(&c.mutex);
    c.images.clear();
}
