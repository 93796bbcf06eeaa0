// The page window a start opens shows its page: `--window` on no page in
// the editions whose pages take their size from a print stock, and a site
// folder named at the start. The program runs on an X server of the test's
// own, with its own home and runtime folder; what the user sees is read
// from the screen.
#include "XvfbAppTest.h"

#include <QImage>
#include <QProcess>

namespace {

// The pixels of `shot` that are pure white: a page shows as a white sheet,
// the canvas around it and the window's own parts are grey.
int whitePixels(const QImage &shot)
{
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] & 0xFFFFFF) == 0xFFFFFF;
    }
    return n;
}

// A sheet of at least this many pixels: more than a ruler's white, less
// than the smallest stock shown at the window's first zoom.
constexpr int kPageWhitePixels = 20000;

class StartRoadsTest : public apptest::XvfbAppTest
{
protected:
    void launch(const QStringList &arguments)
    {
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"), arguments);
        ASSERT_TRUE(testsupport::waitStarted(app, QStringLiteral("the application")));
    }
    // Whether a window of the program shows a page within `ms`; the last
    // screen's white pixels in `white`.
    bool showsAPage(int ms, int *white)
    {
        *white = 0;
        return waitFor([&] {
            if (app.state() != QProcess::Running || visibleWindows(QStringLiteral(".")).isEmpty())
                return false;
            *white = whitePixels(testsupport::screenShot(env, root));
            return *white >= kPageWhitePixels;
        }, ms);
    }
};

class EmptyPageWindowStart : public StartRoadsTest, public ::testing::WithParamInterface<const char *>
{
};

} // namespace

TEST_P(EmptyPageWindowStart, ShowsThePageOfTheEditionsBlankDesign)
{
    ZIB_REQUIRE_PROGRAM("import");
    ASSERT_NO_FATAL_FAILURE(launch({QStringLiteral("--edition"), QString::fromUtf8(GetParam()), QStringLiteral("--window")}));
    int white = 0;
    EXPECT_TRUE(showsAPage(20000, &white)) << "the canvas shows no page: " << white << " white pixels; "
                                           << app.readAllStandardError().constData();
}

INSTANTIATE_TEST_SUITE_P(Editions, EmptyPageWindowStart,
                         ::testing::Values("Pelorin Label Maker", "Tolvane Envelope Designer",
                                           "Pelorin Greeting Card Designer", "Pennoc Ambrel", "HTML Zib Pro"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QString::fromUtf8(info.param).remove(u' ').toStdString();
                         });
