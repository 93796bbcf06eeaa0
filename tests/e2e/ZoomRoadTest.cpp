// The zoom a user leaves a site at: stepped with the zoom keys, it stays
// when the site's window is closed and the site opened again from the
// welcome window, and when the program is quit and started again.
#include "RoadTest.h"

#include "canvas/SKTZoomingScrollView.h"

#include <QComboBox>
#include <cmath>

using namespace e2e;

namespace {

// The zoom the canvas is drawn at, checked on the pop-up and on the size
// the canvas takes on screen.
void expectZoom(SKTWindowController *w, double zoom, const char *where)
{
    SCOPED_TRACE(where);
    SKTGraphicView *view = w->graphicView();
    EXPECT_DOUBLE_EQ(view->zoomFactor(), double(float(zoom)));
    EXPECT_EQ(w->scrollView()->factorPopUpButton()->currentText(), QStringLiteral("%1%").arg(std::lround(zoom * 100)));
    const QSizeF canvas = view->canvasSize();
    ASSERT_FALSE(canvas.isEmpty());
    EXPECT_EQ(view->width(), int(std::ceil(canvas.width() * double(float(zoom)))));
    EXPECT_EQ(view->height(), int(std::ceil(canvas.height() * double(float(zoom)))));
}

} // namespace

using ZoomRoad = RoadTest;

TEST_F(ZoomRoad, ASiteReopensAtTheZoomItWasLeftAt)
{
    Road road(QStringLiteral("zoom"));
    const QString site = root + QStringLiteral("/Zoom Site");
    SKTWindowController *w = makeSite(road, QStringLiteral("Brask"), QStringLiteral("Zoom Site"));
    ASSERT_NE(w, nullptr);
    const double opening = w->graphicView()->zoomFactor();
    expectZoom(w, opening, "opened");

    // The "=" key steps up: from the opening zoom to 125 %.
    w->graphicView()->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 30 && w->graphicView()->zoomFactor() < 1.2; ++i)
        QTest::keyClick(w->graphicView(), Qt::Key_Equal);
    Road::settle();
    expectZoom(w, 1.25, "zoomed in");
    road.shot(w, QStringLiteral("zoomed"));

    // The site's window closed and the site opened from the welcome window.
    QString why;
    ASSERT_TRUE(Road::chooseMenuItem(w, QStringLiteral("Windows"), QStringLiteral("Welcome Window"), &why))
        << why.toStdString();
    auto *welcome = Road::windowOf<WelcomeWindowController>();
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(w->close());
    Road::settle();
    ASSERT_TRUE(Road::waitFor([this] { return delegate->documentWindows().isEmpty(); }, 10000));
    FilePanel::queueAnswer(site);
    Road::click(welcome->openNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }));
    w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    expectZoom(w, 1.25, "reopened");

    // "-" steps down to 90 %; then the program quits and starts again.
    w->graphicView()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->graphicView(), Qt::Key_Minus);
    QTest::keyClick(w->graphicView(), Qt::Key_Minus);
    Road::settle();
    expectZoom(w, 0.9, "zoomed out");
    quitApplication();
    // A new process reads the user's settings from their file.
    UserDefaults::standard().setStoragePath(UserDefaults::standard().storagePath());
    welcome = startApplication(QStringLiteral("Brask"));
    ASSERT_NE(welcome, nullptr);
    FilePanel::queueAnswer(site);
    Road::click(welcome->openNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }));
    w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    road.shot(w, QStringLiteral("restarted"));
    expectZoom(w, 0.9, "restarted");
}
