// Start-up as a user meets it, re-showing the welcome window, and a second
// start handing its page or folder to the running one.
#include "AppTestSupport.h"
#include "ZibBuildPaths.h"

#include "app/WelcomeWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"
#include "pagefile/PagePackage.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

namespace {

class StartupTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_displayName = Bundle::displayName();
    }
    void TearDown() override
    {
        for (QProcess *p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(testsupport::scaledMs(10000));
            }
        }
        Bundle::setDisplayName(m_displayName);
        AppTest::TearDown();
    }
    void start(const QString &edition)
    {
        Bundle::setDisplayName(edition);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }
    static int visibleDocumentWindows()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<SKTWindowController *>(w) && w->isVisible();
        return n;
    }
    QString zib() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/zib"); }
    // Waits until the process has written `text` to its standard output.
    bool waitForOutput(QProcess &p, const QByteArray &text, QByteArray *all, int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            *all += p.readAllStandardOutput();
            if (all->contains(text))
                return true;
            if (p.state() == QProcess::NotRunning)
                return false;
            p.waitForReadyRead(200);
        }
        return false;
    }

    QProcess first;
    QProcess second;

private:
    QString m_displayName;
};

} // namespace

TEST_F(StartupTest, StartShowsTheWelcomeWindowOnAnEmptyReceivedPagesFolder)
{
    Bundle::setDisplayName(QStringLiteral("HTML Zib Pro"));
    delegate->applicationWillFinishLaunching();
    const QString received = PagePackage::receivedPagesFolder();
    ASSERT_TRUE(testsupport::writeFile(received + QStringLiteral("/old/page.html"), "left by an earlier run"));
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(QFileInfo(received).isDir());
    EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral("/old")));
    // At most the empty temporary save folder is made again.
    for (const QFileInfo &entry : QDir(received).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        EXPECT_TRUE(entry.isDir()) << entry.fileName().toStdString();
        EXPECT_TRUE(QDir(entry.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
    ASSERT_NE(delegate->welcomeWindow(), nullptr);
    EXPECT_TRUE(delegate->welcomeWindow()->isVisible());
    EXPECT_EQ(visibleDocumentWindows(), 0);
    EXPECT_FALSE(delegate->autosaves());
    EXPECT_FALSE(SKTAppDelegate::applicationShouldOpenUntitledFile());
    // The welcome window carries the main menu.
    auto *bar = delegate->welcomeWindow()->findChild<QMenuBar *>(QStringLiteral("mainMenuBar"));
    ASSERT_NE(bar, nullptr);
    bool hasHelp = false;
    for (QAction *a : bar->actions())
        hasHelp = hasHelp || (a->text() == QLatin1String("Help") && a->isVisible());
    EXPECT_TRUE(hasHelp);
    apptest::saveShot(delegate->welcomeWindow(), root, QStringLiteral("welcome"));
}

TEST_F(StartupTest, ActivationShowsTheWelcomeWindowOnlyWhenNoPageIsOpen)
{
    start(QStringLiteral("HTML Zib Pro"));
    delegate->dismissWelcomeWindow();
    ASSERT_EQ(SKTAppDelegate::visibleWindowCount(), 0);
    delegate->applicationDidBecomeActive();
    ASSERT_NE(delegate->welcomeWindow(), nullptr);
    EXPECT_TRUE(delegate->welcomeWindow()->isVisible());

    // A page or site the user works on is never covered by it.
    delegate->dismissWelcomeWindow();
    auto *one = new SKTWindowController;
    one->setAttribute(Qt::WA_DeleteOnClose);
    one->show();
    ASSERT_EQ(SKTAppDelegate::visibleWindowCount(), 1);
    delegate->applicationDidBecomeActive();
    EXPECT_FALSE(delegate->welcomeWindow() && delegate->welcomeWindow()->isVisible());
    one->close();
}

TEST_F(StartupTest, APageOrSiteOpenedAtStartTakesThePlaceOfTheWelcomeWindow)
{
    Bundle::setDisplayName(QStringLiteral("HTML Zib Pro"));
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching(true);
    EXPECT_FALSE(delegate->welcomeWindow() && delegate->welcomeWindow()->isVisible());
}

TEST_F(StartupTest, ShopEditionAsksForItsSettingsInsteadOfTheWelcomeWindow)
{
    int launched = 0;
    delegate->setShopSettingsLauncher([&] { ++launched; });
    start(QStringLiteral("Thrisk"));
    EXPECT_EQ(delegate->welcomeWindow(), nullptr);
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(visibleDocumentWindows(), 0);
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(launched, 2);
    EXPECT_EQ(delegate->welcomeWindow(), nullptr);
}

TEST_F(StartupTest, AShopLauncherGivenToOneStartIsNotCalledByTheNext)
{
    int launched = 0;
    delegate->setShopSettingsLauncher([&launched] { ++launched; });
    start(QStringLiteral("Thrisk"));
    ASSERT_EQ(launched, 1);
    // The next start opens the shop's own settings window.
    delegate.reset();
    delegate = std::make_unique<SKTAppDelegate>();
    start(QStringLiteral("Thrisk"));
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(delegate->shopSettingsLaunches(), 1);
    QPointer<ShopSettingsWindowController> settings = delegate->shopSettingsWindowController();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    delete settings.data();
}

TEST_F(StartupTest, SecondStartHandsItsPageAndFolderToTheRunningOne)
{
    ASSERT_TRUE(QFileInfo(zib()).isExecutable()) << zib().toStdString();
    const QString docs = root + QStringLiteral("/docs");
    const QString page = templatePackage(docs, QStringLiteral("First"), {200, 150}, Qt::red);
    const QString later = templatePackage(docs, QStringLiteral("Later"), {200, 150}, Qt::blue);
    const QString folder = root + QStringLiteral("/Handed Site");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(later, folder + QStringLiteral("/index.varudid")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    const QStringList edition{QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro")};

    QByteArray out;
    first.start(zib(), edition + QStringList{page});
    ASSERT_TRUE(waitForOutput(first, "Opened " + page.toUtf8(), &out)) << out.constData();

    // Something of the running instance's work folder that must stay.
    QString received;
    QDirIterator it(qEnvironmentVariable("HOME"), {QStringLiteral("0000Received_Pages")}, QDir::Dirs,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        received = it.next();
    ASSERT_FALSE(received.isEmpty());
    ASSERT_TRUE(testsupport::writeFile(received + QStringLiteral("/marker"), "running"));

    QElapsedTimer timer;
    timer.start();
    second.start(zib(), edition + QStringList{later});
    ASSERT_TRUE(second.waitForFinished(testsupport::scaledMs(10000))) << "the second start did not end";
    // Two seconds on an idle machine, longer in step with the load.
    EXPECT_LT(timer.elapsed(), testsupport::scaledMs(2000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitForOutput(first, "Opened " + later.toUtf8(), &out)) << out.constData();
    EXPECT_TRUE(QFileInfo::exists(received + QStringLiteral("/marker")));

    second.start(zib(), edition + QStringList{folder});
    ASSERT_TRUE(second.waitForFinished(testsupport::scaledMs(10000))) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitForOutput(first, "Opened " + folder.toUtf8(), &out)) << out.constData();
    EXPECT_TRUE(QFileInfo::exists(received + QStringLiteral("/marker")));
    EXPECT_EQ(first.state(), QProcess::Running);
}

// The first window comes without the libraries only some commands use: the
// image plugins (and their libraries) load when a picture of their kind is
// first read.
TEST_F(StartupTest, FirstWindowReadsNoPictureNorLoadsALibraryLoadedOnFirstUse)
{
    ASSERT_TRUE(QFileInfo(zib()).isExecutable()) << zib().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A start before: the first start of all keeps what later starts read
    // (scaled pictures, font sets).
    const QStringList arguments{QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"),
                                QStringLiteral("--exit-when-shown")};
    second.setProcessEnvironment(env);
    second.start(zib(), arguments);
    ASSERT_TRUE(second.waitForFinished(testsupport::scaledMs(60000)));
    ASSERT_TRUE(second.readAllStandardOutput().contains("Welcome window shown"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // Qt names each plugin folder it looks through.
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    first.setProcessEnvironment(env);
    first.start(zib(), arguments);
    ASSERT_TRUE(first.waitForFinished(testsupport::scaledMs(60000)));
    const QByteArray out = first.readAllStandardOutput();
    const QByteArray loader = first.readAllStandardError();
    ASSERT_TRUE(out.contains("Welcome window shown")) << out.constData();
    // The loader names each library it opens, so the check sees real loads.
    ASSERT_TRUE(loader.contains("platforms/libqoffscreen.so"));
    EXPECT_FALSE(loader.contains("imageformats/")) << "an image plugin was loaded";
    // Reading any picture makes Qt look through its image plugins; the
    // first window reads none (its pictures are kept scaled, the menu bar's
    // overflow pictures are read when drawn).
    ASSERT_TRUE(loader.contains("plugins/platforms\""));
    EXPECT_FALSE(loader.contains("plugins/imageformats\"")) << "a picture was read";
    // Archives, transfers, PDF work and previews load their libraries when
    // first used.
    for (const char *library : {"libzip.so", "libcrypto.so", "libcurl", "libqpdf", "libzibpdf", "libzibwebengine",
                                "libQt6WebEngine", "libQt6Network"})
        EXPECT_FALSE(loader.contains(library)) << library << " was loaded";
}

// The first start in a new home activates the web fonts from the copies the
// build unpacked, as the build wrote their faces down: it writes no font into
// the empty cache folder, nor a font set for fontconfig to read the fonts.
TEST_F(StartupTest, FirstStartWritesNoUnpackedFontIntoAnEmptyCache)
{
    ASSERT_TRUE(QFileInfo(zib()).isExecutable()) << zib().toStdString();
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *sub : {"config", "data", "cache", "tmp"})
        ASSERT_TRUE(QDir().mkpath(root.path() + '/' + sub));
    env.insert(QStringLiteral("HOME"), root.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("TMPDIR"), root.path() + QStringLiteral("/tmp"));
    // The start names the families it activated.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zib.edition.info=true"));
    first.setProcessEnvironment(env);
    first.start(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), QStringLiteral("--exit-when-shown")});
    ASSERT_TRUE(first.waitForFinished(testsupport::scaledMs(60000)));
    ASSERT_TRUE(first.readAllStandardOutput().contains("Welcome window shown"));
    const QByteArray log = first.readAllStandardError();
    EXPECT_TRUE(log.contains("activated fonts") && log.contains("\"Arimo\"") && log.contains("\"Poiret One\""))
        << log.constData();

    static const QList<QByteArray> fontTags = {QByteArray("\0\1\0\0", 4), "OTTO", "true", "ttcf", "wOF2", "wOFF"};
    int links = 0;
    QDirIterator it(root.path() + QStringLiteral("/cache"), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.isSymLink()) {
            ++links;
            continue;
        }
        const QByteArray bytes = testsupport::readFile(file.filePath());
        EXPECT_FALSE(fontTags.contains(bytes.left(4))) << file.filePath().toStdString();
        // Nor a picture the welcome window scaled (its logo, its rows'
        // pictures): the build prepared them, as a later start reads them
        // from the cache.
        EXPECT_NE(file.suffix(), QLatin1String("img")) << file.filePath().toStdString();
    }
    EXPECT_EQ(links, 0);
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/cache/zib/font-sets")));
}

// A start that shows the welcome window draws it in the system's fonts and
// has Qt learn of the bundle's fonts once it has painted, before any command
// is taken: the same families as a start that opens a page at once.
TEST_F(StartupTest, AWelcomeStartActivatesTheBundlesFontsOnceItsWindowHasPainted)
{
    ASSERT_TRUE(QFileInfo(zib()).isExecutable()) << zib().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zib.edition.info=true"));
    const auto activated = [&](const QStringList &arguments, QByteArray *log) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(zib(), QStringList{QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro")} + arguments);
        EXPECT_TRUE(p.waitForFinished(testsupport::scaledMs(60000)));
        *log = p.readAll();
        const qsizetype at = log->indexOf("activated fonts");
        return at < 0 ? QByteArray() : log->mid(at, log->indexOf('\n', at) - at);
    };
    QByteArray welcomeLog;
    const QByteArray welcome = activated({QStringLiteral("--exit-when-shown")}, &welcomeLog);
    ASSERT_FALSE(welcome.isEmpty()) << welcomeLog.constData();
    EXPECT_TRUE(welcome.contains("\"Lobster Two\"") && welcome.contains("\"Raleway\"")) << welcome.constData();
    const qsizetype shown = welcomeLog.indexOf("Welcome window shown");
    ASSERT_GE(shown, 0) << welcomeLog.constData();
    EXPECT_GT(welcomeLog.indexOf("activated fonts"), shown) << welcomeLog.constData();

    QByteArray pageLog;
    const QByteArray page = activated({QStringLiteral("--window"), QStringLiteral("--exit-when-painted")}, &pageLog);
    ASSERT_FALSE(page.isEmpty()) << pageLog.constData();
    EXPECT_LT(pageLog.indexOf("activated fonts"), pageLog.indexOf("Canvas painted")) << pageLog.constData();
    EXPECT_EQ(welcome, page);
}

TEST_F(StartupTest, DesktopEntryStartsUsForPageDocuments)
{
    const QByteArray text = testsupport::readFile(QStringLiteral(ZIB_SOURCE_RESOURCES "/desktop/zib.desktop"));
    ASSERT_FALSE(text.isEmpty());
    QString group;
    QHash<QString, QString> entry;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            ASSERT_TRUE(line.endsWith(u']')) << line.toStdString();
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        ASSERT_GT(eq, 0) << line.toStdString();
        if (group == QLatin1String("Desktop Entry"))
            entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("HTML Zib Pro"));
    EXPECT_TRUE(entry.value(QStringLiteral("Exec")).startsWith(QStringLiteral("zib ")));
    EXPECT_TRUE(entry.value(QStringLiteral("Exec")).contains(QStringLiteral("%U")));
    const QStringList types = entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    EXPECT_TRUE(types.contains(QStringLiteral("application/x-zib-varudid")));
    // The default edition has no cloud-storage sign-in to come back to.
    for (const QString &t : types)
        EXPECT_FALSE(t.startsWith(QStringLiteral("x-scheme-handler/"))) << t.toStdString();
    const QByteArray mime = testsupport::readFile(QStringLiteral(ZIB_SOURCE_RESOURCES "/desktop/mimetypes.xml"));
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-zib-varudid\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.varudid\"/>"));
}
