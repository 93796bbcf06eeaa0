// A photo shown larger than the page holds it (zoomed in, or inserted in
// this session and zoomed): the canvas draws it from a copy read at the
// zoom's size, so every zoom the zoom menu offers shows it sharp.
#include "WindowTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/PictureFileRead.h"
#include "model/SKTImage.h"
#include "platform/FilePanel.h"
#include "window/SKTWindowController.h"

#include "SharpRendering.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>
#include <QThreadPool>

namespace {

class ZoomedPhotos : public windowtest::EditionWindowTest
{
protected:
    // A window of HTML Zib Pro with `full` placed through Add New > Photo...
    // from a file named `name`; the photo as the page holds it.
    std::shared_ptr<SKTImage> placePhoto(SKTWindowController *&w, const QString &name, const QImage &full)
    {
        useEdition(QStringLiteral("HTML Zib Pro"));
        w = makeWindow();
        QDir().mkpath(docs + QStringLiteral("/Photos"));
        w->document()->setPagePath(docs + QStringLiteral("/Photos.") + EditionSettings::shared().pageDocumentExtension);
        const QString path = temp.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(full.save(path));
        FilePanel::queueAnswer({path});
        EXPECT_TRUE(w->inserter()->addNewImage());
        EXPECT_EQ(w->document()->images().size(), 1);
        if (w->document()->images().size() != 1)
            return nullptr;
        return std::dynamic_pointer_cast<SKTImage>(w->document()->images().first());
    }
};

} // namespace

TEST_F(ZoomedPhotos, EveryZoomOfTheMenuShowsAPhotoAsSharpAsItsFile)
{
    SKTWindowController *w = nullptr;
    const QImage full = finelyDetailedPhoto(QSize(1600, 1200));
    const auto image = placePhoto(w, QStringLiteral("IMG_1.png"), full);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->holdsReduced()) << "the photo is held whole; nothing to show";
    const QSize held = image->inputImage().size();

    SKTGraphicView *view = w->graphicView();
    for (const QString &title : EditionSettings::shared().zoomFactorTitles) {
        const double factor = SKTZoomingScrollView::factorForTitle(title);
        if (factor < 1.0)
            continue;
        w->scrollView()->setFactor(factor);
        const QRectF b = image->bounds();
        const QRect area = QRectF(b.topLeft() * factor, b.size() * factor).toAlignedRect().adjusted(2, 2, -2, -2);
        QImage shown = view->grab(area).toImage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->sharperCopiesBeingRead() == 0; }, testsupport::scaledMs(10000)));
        shown = view->grab(area).toImage();
        // The same part of the photo's file.
        const double scale = full.width() / b.width();
        const QRectF part((QRectF(area).topLeft() / factor - b.topLeft()) * scale, QRectF(area).size() / factor * scale);
        const QImage sharp = full.copy(part.toRect());
        const double error = meanErrorAgainstSharp(shown, sharp);
        // What the held copy gives, enlarged as a drawing would.
        const QImage enlarged = image->contents()
                                    .scaled(full.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .copy(part.toRect())
                                    .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double soft = meanErrorAgainstSharp(enlarged, sharp);
        std::printf("%s: held %dx%d, shown %dx%d, error %.1f (held copy enlarged %.1f)\n", qPrintable(title),
                    held.width(), held.height(), shown.width(), shown.height(), error, soft);
        if (factor * b.width() > held.width() * 1.5) {
            EXPECT_LT(error, soft / 2) << title.toStdString() << " is soft";
        }
    }
}

// The paint that finds a photo zoomed past its held copy draws that copy and
// only then has the sharper one read: a read beside it would take processor
// time from the paint.
TEST_F(ZoomedPhotos, APaintStartsTheSharperReadsItAsksForOnlyOnceItIsOver)
{
    SKTWindowController *w = nullptr;
    const auto image = placePhoto(w, QStringLiteral("IMG_2.png"), finelyDetailedPhoto(QSize(1600, 1200)));
    ASSERT_TRUE(image && image->holdsReduced());
    SKTGraphicView *view = w->graphicView();
    w->scrollView()->setFactor(4.0);
    QThreadPool::globalInstance()->waitForDone();
    const QRectF b = image->bounds();
    const QRect area = QRectF(b.topLeft() * 4.0, b.size() * 4.0).toAlignedRect().adjusted(2, 2, -2, -2);
    const qint64 decodes = picturefile::Decodes::soFar();
    const QImage first = view->grab(area).toImage();
    EXPECT_GT(view->sharperCopiesBeingRead(), 0);
    // Whatever the paint had the pool do is done; no event has run since.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(picturefile::Decodes::soFar(), decodes) << "a sharper copy was read during the paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sharperCopiesBeingRead() == 0; }, testsupport::scaledMs(10000)));
    EXPECT_GT(picturefile::Decodes::soFar(), decodes);
    EXPECT_NE(view->grab(area).toImage(), first) << "the sharper copy never showed";
}
