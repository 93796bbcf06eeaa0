// A page's picture read ahead on the pool while a paint asks for it too:
// however few threads the application's pool has, the paint gets the
// picture and never waits for ever.
#include <gtest/gtest.h>
#include "TestSupport.h"

#include "model/PictureOnDemand.h"
#include "model/SKTImage.h"
#include "model/TransformView.h"

#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

TEST(PictureReadAhead, APaintOfAPictureBeingReadAheadGetsIt)
{
    // A hang shows only from outside: the reads run in a child process.
    if (testsupport::ranInOwnProcess("ZIB_PICTURE_READ_AHEAD_CHILD", "1", 10000))
        return;
    // The pool of a two-core machine with one thread taken by other work.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 160));
    ASSERT_TRUE(photo.save(path, "JPG", 80));
    // Shown large enough that Qt scales the decoded picture in pieces on its pool.
    const QSize shown(800, 600);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        auto picture = std::make_shared<PictureOnDemand>([path, shown](TransformView &v) { v.holdFromFile(path, shown); });
        auto image = std::make_shared<SKTImage>();
        image->initWithProperties({{QStringLiteral("pictureOnDemand"), QVariant::fromValue(picture)}});
        ASSERT_TRUE(image->waitsToReadItsPicture());
        SKTImage::startReadingPictures({image});
        EXPECT_EQ(image->contents().size(), shown);
    }
}
