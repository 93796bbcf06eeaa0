#include "platform/ImageResources.h"
#include "platform/Bundle.h"
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Cache {
    QMutex mutex;
    QHash<QString, QImage> images; // key: file path
};

Cache &cache()
{
    static Cache c;
    return c;
}

QString baseName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return {};
    return name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
}

QImage load(const QString &path, qreal ratio)
{
    if (path.isEmpty())
        return {};
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    auto it = c.images.constFind(path);
    if (it != c.images.constEnd())
        return *it;
    QImage image(path, "png");
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    c.images.insert(path, image);
    return image;
}

} // namespace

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

QImage ImageResources::named(const QString &name)
{
    return load(pathForName(name), 1.0);
}

QImage ImageResources::named2x(const QString &name)
{
    const QImage hi = load(pathForName(name, true), 2.0);
    return hi.isNull() ? named(name) : hi;
}

void ImageResources::clearCache()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.images.clear();
}
