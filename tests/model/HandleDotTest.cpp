// Selection handles painted from their kept image look as handles painted
// directly (off the main thread every handle is painted directly).
#include "ModelTestSupport.h"
#include "edition/EditionSettings.h"
#include "model/SKTRectangle.h"

#include <QPainter>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

using modeltest::make;

namespace {

// The handles are always drawn for zoom 1 while the painter does the scaling. At scale 2 the
// test's shape ends near (244, 182), so its handles still fit in the image.
QImage handlesAt(const SKTGraphicPtr &g, double scale)
{
    QImage img(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    g->drawHandlesInView(&p, 1);
    // The painter must let go of the image before it is returned.
    p.end();
    return img;
}

// Gives the largest difference found in any one channel of any pixel. The loops follow the size of
// a, so b must be at least as large.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

TEST(HandleDot, KeptHandlesLookAsHandlesPaintedDirectly)
{
    // The settings are put back by the last line of the test. A failed EXPECT carries on to it,
    // but an ASSERT would return before it.
    const EditionSettings saved = EditionSettings::shared();
    EditionSettings::shared().responsiveMode = false;
    EditionSettings::shared().templateViewerMode = false;
    // The fractional bounds put the handles between whole pixels, where a kept image could differ
    // from direct painting.
    auto shape = make<SKTRectangle>({{QStringLiteral("bounds"), QStringLiteral("{{20.3, 30.6}, {101.5, 60.2}}")}});
    shape->setSelectable(true);
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage kept = handlesAt(shape, scale);
        QImage direct;
        QThread *worker = QThread::create([&] { direct = handlesAt(shape, scale); });
        worker->start();
        // The worker writes to direct through a reference, so it must have finished before the
        // image is read and before the thread object is deleted.
        worker->wait();
        delete worker;
        // Red rings show where the handles are.
        int red = 0;
        for (int y = 0; y < kept.height(); ++y)
            for (int x = 0; x < kept.width(); ++x)
                red += qRed(kept.pixel(x, y)) - qGreen(kept.pixel(x, y)) > 40;
        // At least some 4 red pixels for each of 8 handles; without this, two blank images would
        // pass as equal.
        EXPECT_GT(red, 8 * 4);
        EXPECT_LE(largestChannelDifference(kept, direct), 2);
    }
    EditionSettings::shared() = saved;
}

} // namespace
