// Photos that carry a colour profile (Adobe RGB, a wide-gamut RGB, grey):
// the canvas draws their colours as a browser shows the file, converted to
// sRGB, whether the photo was just placed, opened with its page or zoomed
// past its held copy; the files a save writes keep the photo's own pixels
// and profile.
#include "WindowTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "window/SKTWindowController.h"

#include "ProfiledPhoto.h"
#include "TestSupport.h"

#include <QColorSpace>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTest>

namespace {

using profiledphoto::levelsApart;
using profiledphoto::named;
using profiledphoto::shownInSRgb;

enum class Road { AddNew, Reopened, Zoomed, Reflected };

struct ColourCase
{
    const char *name;
    const char *profile; // a file of the system's colour profiles, or none
    bool grey;
    Road road;
};

void PrintTo(const ColourCase &c, std::ostream *os)
{
    *os << c.name;
}

// The colour the photo is filled with, in its own colour space.
constexpr QRgb kPatch = qRgb(200, 60, 60);
constexpr int kGreyPatch = 90;

QByteArray photoOf(const ColourCase &c)
{
    return profiledphoto::flatJpeg(QSize(1600, 1200), c.grey ? QColor(kGreyPatch, kGreyPatch, kGreyPatch) : QColor(kPatch),
                                   c.grey, c.profile);
}

class ColourProfilePhotos : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<ColourCase>
{
protected:
    // The canvas pixel in the middle of `image`, once every copy asked for
    // is drawn.
    QColor canvasMiddle(SKTWindowController *w, const SKTImage &image)
    {
        SKTGraphicView *view = w->graphicView();
        view->grab();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->sharperCopiesBeingRead() == 0; }, testsupport::scaledMs(10000)));
        const QRect area = view->widgetRectFromCanvas(image.bounds());
        const QImage shown = view->grab(area).toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }
};

} // namespace

TEST_P(ColourProfilePhotos, TheCanvasShowsThePhotoAsABrowserAndTheSavedFilesKeepIt)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("convert"));
    const ColourCase &c = GetParam();
    if (c.profile && !QFile::exists(profiledphoto::profilePath(c.profile))) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "missing colour profile " << c.profile;
        GTEST_SKIP() << "missing colour profile " << c.profile;
    }
    const QString source = temp.path() + QStringLiteral("/IMG_0042.jpg");
    ASSERT_TRUE(testsupport::writeFile(source, photoOf(c)));
    const QColor expected = shownInSRgb(source);
    ASSERT_TRUE(expected.isValid()) << "convert could not read the photo";

    useEdition(QStringLiteral("HTML Zib Pro"));
    SKTWindowController *w = makeWindow();
    const QString page = docs + QStringLiteral("/Colours.") + EditionSettings::shared().pageDocumentExtension;
    w->document()->setPagePath(page);
    FilePanel::queueAnswer({source});
    ASSERT_TRUE(w->inserter()->addNewImage());
    ASSERT_EQ(w->document()->images().size(), 1);
    auto image = std::dynamic_pointer_cast<SKTImage>(w->document()->images().first());
    ASSERT_TRUE(image);
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(page, false, &error)) << error.toStdString();

    if (c.road == Road::Reopened) {
        windows.clear();
        w = makeWindow();
        ASSERT_TRUE(w->openPage(page, &error)) << error.toStdString();
        QCoreApplication::processEvents();
        ASSERT_EQ(w->document()->images().size(), 1);
        image = std::dynamic_pointer_cast<SKTImage>(w->document()->images().first());
        ASSERT_TRUE(image);
    } else if (c.road == Road::Reflected) {
        // The mirror image is painted below it; the middle stays the photo.
        image->setReflection(0.5);
        image->applyReflection();
    } else if (c.road == Road::Zoomed) {
        ASSERT_TRUE(image->holdsReduced()) << "the photo is held whole: no zoom copy to check";
        w->scrollView()->setFactor(4.0);
    }
    const QColor drawn = canvasMiddle(w, *image);
    EXPECT_LE(levelsApart(drawn, expected), 4) << "the canvas draws " << named(drawn) << ", a browser shows "
                                               << named(expected);

    // Every copy of the photo the save wrote shows the same in a browser,
    // and the ones with a profile keep the photo's own pixels under it.
    const QColor own = c.grey ? QColor(kGreyPatch, kGreyPatch, kGreyPatch) : QColor(kPatch);
    int copies = 0;
    for (QDirIterator it(docs, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QImageReader reader(path);
        const QSize size = reader.size();
        if (!reader.canRead() || size.isEmpty() || std::abs(size.width() * 3 - size.height() * 4) > size.width() / 50)
            continue;
        ++copies;
        const QImage saved = reader.read();
        if (saved.colorSpace().isValid() && c.profile) {
            EXPECT_LE(levelsApart(saved.pixelColor(saved.width() / 2, saved.height() / 2), own), 3)
                << path.toStdString() << " holds converted pixels";
        }
        const QColor inBrowser = shownInSRgb(path);
        EXPECT_LE(levelsApart(inBrowser, expected), 4)
            << path.toStdString() << " shows " << named(inBrowser) << ", the photo " << named(expected);
    }
    EXPECT_GT(copies, 0) << "the save wrote no copy of the photo";
}

INSTANTIATE_TEST_SUITE_P(
    ProfilesAndRoads, ColourProfilePhotos,
    ::testing::Values(ColourCase{"AdobeRgbPlaced", "a98.icc", false, Road::AddNew},
                      ColourCase{"AdobeRgbReopened", "a98.icc", false, Road::Reopened},
                      ColourCase{"AdobeRgbZoomed", "a98.icc", false, Road::Zoomed},
                      ColourCase{"AdobeRgbReflected", "a98.icc", false, Road::Reflected},
                      ColourCase{"WideGamutRgbPlaced", "rommrgb.icc", false, Road::AddNew},
                      ColourCase{"WideGamutRgbReopened", "rommrgb.icc", false, Road::Reopened},
                      ColourCase{"GreyPlaced", "sgray.icc", true, Road::AddNew},
                      ColourCase{"SRgbPlaced", "srgb.icc", false, Road::AddNew},
                      ColourCase{"SRgbReopened", "srgb.icc", false, Road::Reopened},
                      ColourCase{"NoProfilePlaced", nullptr, false, Road::AddNew},
                      ColourCase{"NoProfileZoomed", nullptr, false, Road::Zoomed}),
    [](const ::testing::TestParamInfo<ColourCase> &info) { return std::string(info.param.name); });
