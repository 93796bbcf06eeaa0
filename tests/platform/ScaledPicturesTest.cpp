// Pictures scaled to the size shown are the smooth scaling of the named
// picture, whether made now or read back from the cache on a later start;
// a changed picture or a damaged cache file never shows a stale picture.
#include <gtest/gtest.h>
#include "platform/Bundle.h"
#include "platform/ImageResources.h"

#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A picture with soft edges and translucency, so any scaling difference shows.
void writePicture(const QString &path, QSize size, QColor tint)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(20, 80, 160, 60));
    g.setColorAt(1, tint);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(3, 5, -7, -2));
    p.end();
    image.setColorSpace(QColorSpace::SRgb);
    ASSERT_TRUE(image.save(path, "png"));
}

QStringList cacheFiles(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void expectSamePicture(const QImage &actual, const QImage &expected)
{
    ASSERT_FALSE(actual.isNull());
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_EQ(actual.format(), expected.format());
    EXPECT_EQ(actual.colorSpace(), expected.colorSpace());
    EXPECT_EQ(actual.devicePixelRatio(), expected.devicePixelRatio());
    EXPECT_TRUE(actual == expected);
}

struct Fixture
{
    QTemporaryDir resources, cache;
    QString oldResources = Bundle::resourcePath();
    QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    QString picture;
    Fixture()
    {
        QDir().mkpath(resources.filePath(QStringLiteral("images")));
        picture = resources.filePath(QStringLiteral("images/logo.png"));
        Bundle::setResourcePath(resources.path());
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        ImageResources::clearCache();
    }
    ~Fixture()
    {
        Bundle::setResourcePath(oldResources);
        qputenv("XDG_CACHE_HOME", oldCache);
        ImageResources::clearCache();
    }
};

} // namespace

TEST(ScaledPictures, MadeAndReadBackAreTheSmoothScalingOfThePicture)
{
    Fixture f;
    const QSize box(128, 128);
    writePicture(f.picture, QSize(700, 410), QColor(230, 160, 60, 200));
    const QImage expected = ImageResources::named(QStringLiteral("logo")).scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    expectSamePicture(ImageResources::scaledNamed(QStringLiteral("logo"), box), expected);
    ASSERT_EQ(cacheFiles(f.cache.path()).size(), 1);
    // A later start: nothing in memory, the cache file read.
    ImageResources::clearCache();
    const QImage again = ImageResources::scaledNamed(QStringLiteral("logo"), box);
    expectSamePicture(again, expected);
    // Shown at that size, the picture is not scaled again.
    expectSamePicture(again.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation), expected);
    EXPECT_TRUE(ImageResources::scaledNamed(QStringLiteral("missing"), box).isNull());
}

TEST(ScaledPictures, AChangedPictureOrADamagedCacheFileGivesThePictureAsItIsNow)
{
    Fixture f;
    const QSize box(64, 64);
    writePicture(f.picture, QSize(300, 300), QColor(230, 160, 60, 200));
    ASSERT_FALSE(ImageResources::scaledNamed(QStringLiteral("logo"), box).isNull());

    // The picture replaced (another size and colour) before the next start.
    writePicture(f.picture, QSize(320, 200), QColor(10, 200, 90, 255));
    ImageResources::clearCache();
    const QImage expected = ImageResources::named(QStringLiteral("logo")).scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    expectSamePicture(ImageResources::scaledNamed(QStringLiteral("logo"), box), expected);

    // Every cache file cut short or filled with other bytes.
    for (const QByteArray &damage : {QByteArray("ZSC1"), QByteArray(40000, '\x7f')}) {
        for (const QString &file : cacheFiles(f.cache.path())) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(damage);
        }
        ImageResources::clearCache();
        expectSamePicture(ImageResources::scaledNamed(QStringLiteral("logo"), box), expected);
    }
}

// Each way of scaling is kept apart: the list icons' stretched, fast-scaled
// pictures are read back as made, beside the smooth ones.
TEST(ScaledPictures, EachWayOfScalingIsKeptApart)
{
    Fixture f;
    const QSize box(50, 50);
    writePicture(f.picture, QSize(30, 18), QColor(230, 160, 60, 200));
    const QImage source = ImageResources::named(QStringLiteral("logo"));
    const struct {
        Qt::AspectRatioMode aspect;
        Qt::TransformationMode transformation;
    } ways[] = {{Qt::IgnoreAspectRatio, Qt::FastTransformation},
                {Qt::KeepAspectRatio, Qt::SmoothTransformation},
                {Qt::KeepAspectRatio, Qt::FastTransformation}};
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass: a later start, read from the kept files.
        ImageResources::clearCache();
        for (const auto &way : ways)
            expectSamePicture(ImageResources::scaledNamed(QStringLiteral("logo"), box, way.aspect, way.transformation),
                              source.scaled(box, way.aspect, way.transformation));
        EXPECT_EQ(cacheFiles(f.cache.path()).size(), 3);
    }
}
