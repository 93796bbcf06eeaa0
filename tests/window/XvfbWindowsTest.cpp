// Windows as a new user meets them on a small screen: an X server of the
// test's own (1280 x 800) with a window manager, this test program run again
// on it with the xcb platform. Every window lies wholly on the screen, the
// progress window shows over the window it works for, a maximised document
// window comes back maximised, and maximised panes fill their window.
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "window/dialogs/ProgressWindow.h"
#include "widgets/WindowPlacement.h"
#include "window/page/PageSettingsWindowController.h"
#include "window/SKTWindowController.h"
#include "app/TemplateChooser.h"
#include "window/site/WebPreviewWindowController.h"
#include "window/site/WebsiteSettingsWindowController.h"

#include "TestSupport.h"
#include "XvfbChild.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The frame as the window system reports it now: QWidget::frameGeometry()
// can keep a frame read before the window manager framed the window.
QRect frameNow(QWidget *w)
{
    return WindowPlacement::shownFrame(w);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Waits until the window manager has framed the window (its frame is known);
// a failure says which step did not come.
::testing::AssertionResult framed(QWidget *w, const char *what)
{
    // A busy window manager can take seconds to map and frame a window.
    if (!QTest::qWaitForWindowExposed(w, testsupport::scaledMs(20000)))
        return ::testing::AssertionFailure() << what << " was never exposed (visible " << w->isVisible() << ")";
    if (!QTest::qWaitFor([w] { return frameNow(w) != w->geometry(); }, testsupport::scaledMs(20000))) {
        // What the window manager wrote, to tell a frame it never drew from one Qt did not read again.
        const testsupport::ProcessResult extents = testsupport::run(
            QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
        return ::testing::AssertionFailure()
               << what << " was never framed: at " << rectText(w->geometry()).toStdString() << ", state "
               << int(w->windowState()) << ", the window system's frame " << rectText(frameNow(w)).toStdString()
               << ", the widget's " << rectText(w->frameGeometry()).toStdString() << "; xprop: "
               << extents.out.trimmed().toStdString() << extents.err.trimmed().toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult onScreen(QWidget *w, const char *what)
{
    if (::testing::AssertionResult f = framed(w, what); !f)
        return f;
    // The window is fitted once its frame is known, a moment after that.
    if (!QTest::qWaitFor([w] { return screenArea().contains(frameNow(w)); }, testsupport::scaledMs(8000))) {
        const QRect frame = frameNow(w);
        return ::testing::AssertionFailure()
               << what << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
               << " is not wholly on the screen";
    }
    return ::testing::AssertionSuccess();
}

class XvfbWindowsChild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = EditionSettings::shared();
        EditionSettings &e = EditionSettings::shared();
        e.responsiveMode = false;
        e.templateViewerMode = false;
        e.showInspectorAtStart = true;
        e.singleDocumentMode = false;
        e.defaultCanvasWidth = 450;
        e.defaultCanvasHeight = 800;
        WindowPlacement::install();
    }
    void TearDown() override { EditionSettings::shared() = saved; }
    EditionSettings saved;
    QTemporaryDir work;
};

} // namespace

// Disabled on purpose: XvfbWindows.WindowsLieOnASmallScreenAndKeepTheirState
// below runs it in a process of its own, on its own X server (ctest lists it
// as not run).
TEST_F(XvfbWindowsChild, DISABLED_EveryWindowOnScreenAndMaximisedPanesFill)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_EQ(screenArea().size(), QSize(1280, 800));
    {
        // The window manager is up once it frames a first window.
        QWidget probe(nullptr, Qt::Window);
        probe.resize(100, 100);
        probe.show();
        ASSERT_TRUE(framed(&probe, "the probe")) << "no window manager framed the probe";
    }

    // The chooser asks for more height than a small screen has.
    TemplateWindowController chooser;
    chooser.resize(1000, 900);
    chooser.show();
    EXPECT_TRUE(onScreen(&chooser, "the template chooser"));
    chooser.hide();

    auto window = std::make_unique<SKTWindowController>();
    window->resize(1200, 1000);
    window->show();
    EXPECT_TRUE(onScreen(window.get(), "a document window"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::scaledMs(10000)))
        << "the document window never became the active window";

    // The progress window over the window it works for.
    DataCentre::showProgressIndicator();
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(onScreen(progress, "the progress window"));
    const QPoint offset = progress->geometry().center() - window->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 60) << offset.x() << "," << offset.y();
    DataCentre::dismissProgressIndicator();

    auto *pageSettings = new PageSettingsWindowController(window.get());
    pageSettings->resize(1100, 900);
    pageSettings->show();
    EXPECT_TRUE(onScreen(pageSettings, "Page Settings"));
    pageSettings->hide();
    auto *websiteSettings = new WebsiteSettingsWindowController(window.get());
    websiteSettings->show();
    EXPECT_TRUE(onScreen(websiteSettings, "Website Preferences"));
    websiteSettings->hide();

    // Maximised, the canvas pane takes all the width beside the side bar and
    // the inspector, not only the page's.
    window->setOpenWebsiteFolder(work.path());
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameNow(window.get()).width() >= screenArea().width() - 2; }, testsupport::scaledMs(15000)))
        << "the maximised window's frame is " << frameNow(window.get()).width() << " wide";
    // The panes are laid out once the window's own size has come from the window system.
    const auto splitFills = [&] {
        const QList<int> s = window->splitView()->sizes();
        return window->width() >= screenArea().width() - 2 && s.size() == 3
               && s.at(0) + s.at(1) + s.at(2) == window->splitView()->width() && window->scrollView()->width() == s.at(1)
               && window->scrollView()->width() > window->graphicView()->width() + 50;
    };
    EXPECT_TRUE(QTest::qWaitFor(splitFills, testsupport::scaledMs(10000))) << "the panes never filled the maximised window";
    const QList<int> sizes = window->splitView()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_GT(window->scrollView()->width(), window->graphicView()->width() + 50);
    EXPECT_EQ(window->scrollView()->width(), sizes.at(1));
    EXPECT_EQ(sizes.at(0) + sizes.at(1) + sizes.at(2), window->splitView()->width());

    // Closed maximised, the next document window opens maximised.
    window->hide();
    window.reset();
    auto again = std::make_unique<SKTWindowController>();
    again->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frameNow(again.get()).width() >= screenArea().width() - 2; }, testsupport::scaledMs(15000)))
        << frameNow(again.get()).width();
    EXPECT_TRUE(again->isMaximized());
    // Back to its normal size it is on the screen again.
    const QRect maximised = frameNow(again.get());
    again->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frameNow(again.get()) != maximised; }, testsupport::scaledMs(15000)))
        << "the frame stayed the maximised one";
    EXPECT_TRUE(onScreen(again.get(), "a document window shown normal"));
    again->hide();

    if (WebPreviewWindowController::hasWebEngine()) {
        ZibWebPreviewWindowController preview;
        preview.showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.width() >= screenArea().width() - 10; }, testsupport::scaledMs(15000)))
            << preview.width() << " max " << preview.isMaximized() << " frame " << preview.frameGeometry().width()
            << " screen " << screenArea().width() << " maxw " << preview.maximumWidth();
        QWidget *view = preview.findChild<QWidget *>(QStringLiteral("webView"));
        ASSERT_TRUE(view);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->size() == preview.size(); }, testsupport::scaledMs(5000)));
        EXPECT_EQ(view->size(), preview.size());

        // The page reaches the screen: the web engine draws through the
        // OpenGL context it shares with the windows, made on its first load.
        const QString page = work.filePath(QStringLiteral("green.html"));
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><body style=\"margin:0;background:#00c040\"></body></html>");
        file.close();
        QSignalSpy loaded(&preview, &WebPreviewWindowController::loadFinished);
        preview.setWebURLString(page);
        preview.loadPage();
        ASSERT_TRUE(loaded.wait(testsupport::scaledMs(30000)) || !loaded.isEmpty());
        EXPECT_TRUE(loaded.first().first().toBool());
        QColor seen;
        const bool drawn = QTest::qWaitFor(
            [&] {
                const QImage shot = preview.screen()->grabWindow(view->winId()).toImage();
                seen = shot.isNull() ? QColor() : shot.pixelColor(shot.rect().center());
                return seen == QColor(0x00, 0xc0, 0x40);
            },
            testsupport::scaledMs(20000));
        EXPECT_TRUE(drawn) << "the preview shows " << seen.name().toStdString();
    }
}

// Starts its own X server and window manager and runs the child case there.
TEST(XvfbWindows, WindowsLieOnASmallScreenAndKeepTheirState)
{
    for (const char *program : {"Xvfb", "openbox"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    QTemporaryDir work;
    QProcess server;
    QString why;
    const QString display = testsupport::startOwnXvfb(server, work.path(), QStringLiteral("1280x800x24"), &why);
    ASSERT_FALSE(display.isEmpty()) << why.toStdString();
    QProcessEnvironment env = testsupport::xcbEnvironment(display, work.path());
    env.insert(QStringLiteral("HOME"), work.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));

    QProcess manager;
    manager.setProcessEnvironment(env);
    manager.setStandardOutputFile(work.filePath(QStringLiteral("openbox.log")));
    manager.setStandardErrorFile(work.filePath(QStringLiteral("openbox.log")), QIODevice::Append);
    // openbox runs its start-up command once it manages the screen; a window
    // mapped before that may never be framed or exposed.
    const QString managing = work.filePath(QStringLiteral("managing"));
    manager.start(QStringLiteral("openbox"),
                  {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                   QStringLiteral("touch '%1'").arg(managing)});
    ASSERT_TRUE(testsupport::waitStarted(manager, QStringLiteral("openbox")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(managing) || manager.state() != QProcess::Running; },
                                testsupport::scaledMs(20000)));
    ASSERT_TRUE(QFileInfo::exists(managing)) << "openbox did not start: "
                                             << testsupport::readFile(work.filePath(QStringLiteral("openbox.log"))).toStdString();

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=XvfbWindowsChild.DISABLED_*")});
    ASSERT_TRUE(testsupport::waitStarted(child, QStringLiteral("the child test process")));
    const bool finished = child.waitForFinished(testsupport::scaledMs(120000));
    if (!finished)
        child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    for (QProcess *p : {&manager, &server})
        testsupport::stopProcess(*p);
    ASSERT_TRUE(finished) << "the child test process did not end within "
                          << testsupport::scaledMs(120000) / 1000 << " s: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString()
                                   << testsupport::readFile(work.filePath(QStringLiteral("openbox.log"))).toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
