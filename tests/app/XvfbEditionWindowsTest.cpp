// The windows a new user meets in an edition, on a 1280 x 800 screen of the
// test's own with a window manager: the welcome window, the template
// chooser, the first page window (or the gallery's settings), Website
// Preferences and the themes gallery each lie wholly on the screen; at
// twice the scale the themes gallery fits its window's width.
#include "window/WindowPageSettings.h"
#include "AppTestSupport.h"
#include "XvfbChild.h"

#include "app/WelcomeEdition.h"
#include "app/WelcomeWindowController.h"
#include "widgets/WindowPlacement.h"
#include "window/media/FileCatalogSettingsWindowController.h"
#include "window/media/PhotoCatalogSettingsWindowController.h"
#include "window/site/WebsiteSettingsWindowController.h"

#include <QLabel>
#include <QScreen>
#include <QScrollBar>

namespace {

// Gives "x,y WxH", so a rectangle of 1280 by 800 at the origin reads "0,0 1280x800". The failure
// message below prints the frame and the screen this way, side by side.
QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Framed by the window manager, then fitted: the frame lies on the screen.
::testing::AssertionResult wholeOnScreen(QWidget *w, const QString &what)
{
    // Callers pass lookups that can come back null; the null turns into a named failure here,
    // before the lines below use the pointer.
    if (!w)
        return ::testing::AssertionFailure() << what.toStdString() << " did not open";
    if (!QTest::qWaitForWindowExposed(w, testsupport::scaledMs(20000)))
        return ::testing::AssertionFailure() << what.toStdString() << " was never exposed";
    // A window manager adds its frame some time after the window is mapped. Until then the shown
    // frame equals the client geometry, and measuring at that moment would leave out the title
    // bar. A difference between the two is the sign that framing has happened.
    if (!QTest::qWaitFor([w] { return WindowPlacement::shownFrame(w) != w->geometry(); }, testsupport::scaledMs(20000)))
        return ::testing::AssertionFailure() << what.toStdString() << " was never framed";
    const QRect screen = WindowPlacement::availableGeometry(w);
    // Moves and resizes pass through the window manager, so the fit is waited for with events
    // running, and the frame is read anew on each try. On an available area of 1280x800, a frame
    // at 0,0 that is 830 high keeps failing until something shortens it.
    if (!QTest::qWaitFor([&] { return screen.contains(WindowPlacement::shownFrame(w)); }, testsupport::scaledMs(8000)))
        return ::testing::AssertionFailure() << what.toStdString() << " at " << rectText(WindowPlacement::shownFrame(w)).toStdString()
                                             << " is not wholly on the screen " << rectText(screen).toStdString();
    return ::testing::AssertionSuccess();
}

// Used by the two disabled tests, which run in a child process. Each calls startEdition() first,
// because the settings, the launch steps and the window placement must be in place before a window
// is shown.
class XvfbEditionWindowsChild : public apptest::AppTest
{
protected:
    void TearDown() override
    {
        // The delegate lists the page windows, so they go while it still exists; the base class's
        // own tear-down comes last.
        for (SKTWindowController *w : delegate->documentWindows())
            delete w;
        if (PhotoCatalogSettingsWindowController *w = PhotoCatalogSettingsWindowController::shared())
            delete w;
        AppTest::TearDown();
    }
    // The edition as the program starts it, over the bundle's resources,
    // with windows placed as the program places them.
    void startEdition(const QString &name)
    {
        // The resource path and the edition's name are set before the settings are reset and the
        // launch steps run, so that those steps find them. The work folder follows reset(), which
        // could otherwise replace it.
        Bundle::setResourcePath(QCoreApplication::applicationDirPath() + QStringLiteral("/resources"));
        Bundle::setDisplayName(name);
        EditionSettings::shared().reset();
        EditionSettings::shared().tempWorkFolderPath = root + QStringLiteral("/work");
        QDir().mkpath(root + QStringLiteral("/work"));
        delegate->applicationWillFinishLaunching();
        delegate->installApplicationCommands();
        WindowPlacement::install();
        // A throwaway window of 100 by 100 fits the screen easily. If it is not framed and placed,
        // the trouble lies with the window manager or the placement, not with the edition's
        // windows.
        QWidget probe(nullptr, Qt::Window);
        probe.resize(100, 100);
        probe.show();
        ASSERT_TRUE(wholeOnScreen(&probe, QStringLiteral("the probe"))) << "no window manager framed the probe";
    }
    void shot(QWidget *w, const QString &name)
    {
        // Spaces are dropped from the edition's name: "HTML Zib Pro" with "page" gives
        // "HTMLZibPro-page".
        apptest::saveShot(w, root, QString::fromLocal8Bit(qgetenv("ZIB_XVFB_EDITION")).remove(u' ') + u'-' + name);
    }
};

} // namespace

// Run by the table below on a screen of its own.
TEST_F(XvfbEditionWindowsChild, DISABLED_EveryWindowOfTheEditionLiesOnTheScreen)
{
    // The edition arrives through the environment because this test runs in another process than
    // the table that chose it.
    const QString edition = QString::fromLocal8Bit(qgetenv("ZIB_XVFB_EDITION"));
    ASSERT_FALSE(edition.isEmpty());
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    startEdition(edition);
    const EditionSettings &e = EditionSettings::shared();

    WelcomeWindowController *welcome = delegate->showWelcomeWindow();
    EXPECT_TRUE(wholeOnScreen(welcome, QStringLiteral("the welcome window")));
    welcome->hide();

    // The action of the edition's main new button tells whether it starts from the template
    // chooser; other editions skip this step.
    if (WelcomeEdition::mainButtonsFor(e.edition()).newButton.action == QLatin1String("showTemplateWebsite:")) {
        // wait() needs a signal that comes after it has begun, so this step relies on
        // templatesDisplayed being emitted from the event loop, once showTemplateWebsite() has
        // returned.
        QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
        delegate->showTemplateWebsite();
        ASSERT_TRUE(shown.wait(testsupport::scaledMs(30000)));
        EXPECT_TRUE(wholeOnScreen(delegate->templateWindow(), QStringLiteral("the template chooser")));
        shot(delegate->templateWindow(), QStringLiteral("chooser"));
        delegate->templateWindow()->hide();
    }

    if (e.simplifiedGalleryEdition) {
        // The answer is queued first, so that a file panel opened by addNewWebsite() finds it
        // waiting; nobody is there to choose a folder.
        FilePanel::queueAnswer(root + QStringLiteral("/Gallery"));
        delegate->addNewWebsite();
        QWidget *settings = PhotoCatalogSettingsWindowController::shared();
        // A file catalogue has its own settings window, looked up among the visible top-level
        // widgets. If none is found the earlier pointer stays, and when that is null
        // wholeOnScreen() reports that nothing opened.
        if (e.fileCatalogEdition)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<FileCatalogSettingsWindowController *>(w) && w->isVisible())
                    settings = w;
        EXPECT_TRUE(wholeOnScreen(settings, QStringLiteral("the gallery's settings")));
        return;
    }

    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Site")));
    SKTWindowController *page = delegate->launchSelectedWebsite(root + QStringLiteral("/Site"), true);
    EXPECT_TRUE(wholeOnScreen(page, QStringLiteral("the page window")));
    shot(page, QStringLiteral("page"));
    if (QAction *prefs = page->actionForSelector(QStringLiteral("showWebsitePreferences:"))) {
        // The enabled state is brought up to date before it is read. An edition without the
        // command, or with it disabled, goes on without this check.
        page->validateActions();
        if (prefs->isEnabled()) {
            prefs->trigger();
            QCoreApplication::processEvents();
            EXPECT_TRUE(wholeOnScreen(page->pageSettings().websiteSettingsWindowController(), QStringLiteral("Website Preferences")));
            page->pageSettings().websiteSettingsWindowController()->hide();
        }
    }
    if (edition == QLatin1String("HTML Zib Pro")) {
        delegate->showSiteLevelTemplate();
        EXPECT_TRUE(wholeOnScreen(delegate->templateWindow(), QStringLiteral("the themes gallery")));
    }
}

// Run by the table below at twice the scale: the gallery's rows shrink to
// its window, its heading and titles show whole, nothing to scroll sideways.
TEST_F(XvfbEditionWindowsChild, DISABLED_TheThemesGalleryFitsItsWindowsWidth)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    startEdition(QStringLiteral("HTML Zib Pro"));
    delegate->showSiteLevelTemplate();
    TemplateWindowController *chooser = delegate->templateWindow();
    ASSERT_TRUE(wholeOnScreen(chooser, QStringLiteral("the themes gallery")));
    QCoreApplication::processEvents();
    QScrollArea *scroll = chooser->scrollView();
    // The rows get their final width only as layout events run. The label checks below mean
    // nothing until the rows fit, hence an ASSERT.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->widget()->width() <= scroll->viewport()->width(); },
                                testsupport::scaledMs(5000)))
        << "the rows are " << scroll->widget()->width() << " wide in " << scroll->viewport()->width();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    const int room = scroll->viewport()->width();
    for (QLabel *label : scroll->widget()->findChildren<QLabel *>()) {
        if (!label->objectName().startsWith(QLatin1String("themeHeader"))
            && !label->objectName().startsWith(QLatin1String("themeTitle")))
            continue;
        const int advance = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(advance, label->width()) << label->objectName().toStdString() << " is cut";
        // The text is taken as centred in its label. A label 200 wide at x 300 has its centre at
        // 399; an advance of 180 then ends at 399 + 90 = 489, which must not pass the viewport's
        // width.
        EXPECT_LE(label->geometry().center().x() + advance / 2, room) << label->objectName().toStdString();
        EXPECT_GE(label->fontMetrics().height(), 10) << label->objectName().toStdString() << " is too small to read";
    }
    shot(chooser, QStringLiteral("themes-2x"));
}

namespace {

struct ScreenCase
{
    const char *edition;
    bool doubled; // QT_SCALE_FACTOR=2, the themes gallery
};

class XvfbEditionWindows : public ::testing::TestWithParam<ScreenCase>
{
};

} // namespace

TEST_P(XvfbEditionWindows, LieOnA1280x800Screen)
{
    // A window manager is needed besides the X server, since the checks in the child wait for a
    // frame.
    for (const char *program : {"Xvfb", "openbox"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ZIB_XVFB_EDITION"), QString::fromLatin1(GetParam().edition));
    // Qt reads the scale factor when the application starts, so it must be in the child's
    // environment. At 2 the screen measures 640 x 400 in Qt's own units.
    if (GetParam().doubled)
        extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const QString filter = GetParam().doubled ? QStringLiteral("XvfbEditionWindowsChild.DISABLED_TheThemesGallery*")
                                              : QStringLiteral("XvfbEditionWindowsChild.DISABLED_EveryWindow*");
    const testsupport::XvfbChildResult r =
        testsupport::runOnOwnXvfb(filter, QStringLiteral("1280x800x24"), 90000, true, extra);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // A filter that matches no test also ends with exit code 0, so the summary line must show that
    // one test really ran.
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, XvfbEditionWindows,
                         ::testing::Values(ScreenCase{"HTML Zib Pro", false}, ScreenCase{"Pelorin PDF Author", false},
                                           ScreenCase{"Tessel Photo", false},
                                           ScreenCase{"Ossel RED Email Designer", false},
                                           ScreenCase{"Chronalia", false}, ScreenCase{"HTML Zib Pro", true}),
                         [](const ::testing::TestParamInfo<ScreenCase> &info) {
                             // Test names may hold letters and digits only and must differ:
                             // "Tessel Photo" becomes "TesselPhoto", and the suffix keeps the two
                             // rows of one edition apart. The cast is there because isalnum() is
                             // undefined for negative values.
                             std::string name;
                             for (const char *c = info.param.edition; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name + (info.param.doubled ? "AtTwiceTheScale" : "");
                         });
