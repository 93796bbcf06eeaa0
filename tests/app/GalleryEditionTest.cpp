// The gallery editions through their own menus and windows: a new Tessel
// site opens its settings window, a scan's "Next" writes the grid and
// "Launch Now" opens it; Dirvana's Page menu catalogues a folder; Cancel in
// the progress window stops a scan and a generation without a word; a
// gallery reopens with its settings after a restart.
#include "AppTestSupport.h"
#include "UrlRecorder.h"

#include "app/MediaRunner.h"
#include "platform/AlertWindow.h"
#include "app/WelcomeWindowController.h"
#include "media/GalleryGenerator.h"
#include "window/media/AddPhotoSettingsWindowController.h"
#include "window/media/FileCatalogSettingsWindowController.h"
#include "window/media/PhotoCatalogSettingsWindowController.h"
#include "widgets/SegmentedControl.h"

#include "window/ApplicationCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <cctype>
#include <functional>

namespace {

// Drives the gallery editions from a menu item or button through to the pages on disk, with
// scripted answers for file panels and mostly for alerts. A typical test launches an edition,
// queues the folder the next panel returns, triggers the action and waits on MediaRunner's
// signals, because scans and generations end later. Panel answers, signal spies and URL recorders
// must therefore be in place before the click. MediaRunner, the recorded alerts and the photo
// settings window are reached through shared access, so tests clear, close or delete them between
// steps. The parameterized cases at the end reuse this fixture under a real event loop with real
// alert windows.
class GalleryEditionTest : public apptest::AppTest
{
protected:
    // Folder galleries carry the bundled web libraries beside their pages.
    void SetUp() override
    {
        // Read before the base set-up, so the copies come from the path in force before that
        // set-up runs; they go into the test's own `resources` folder.
        const QString bundled = Bundle::resourcePath();
        AppTest::SetUp();
        // QFile::copy does not overwrite, so a library already present in `resources` fails the
        // set-up here, and the message names the file.
        for (const char *name : {"bootstrap.min.css", "jquery-1.11.1.min.js", "bootstrap.min.js"})
            ASSERT_TRUE(QFile::copy(bundled + QLatin1Char('/') + QLatin1String(name),
                                    resources + QLatin1Char('/') + QLatin1String(name)))
                << name;
    }
    void TearDown() override
    {
        // The shared photo window can outlast the test that opened it, and it is null when no test
        // made one, hence the check.
        if (PhotoCatalogSettingsWindowController *w = PhotoCatalogSettingsWindowController::shared())
            w->close();
        // Puts back the name that startEdition saved, before the base class tears down the rest.
        Bundle::setDisplayName(m_displayName);
        AppTest::TearDown();
    }
    // Launches an edition and remembers the display name for TearDown. A test may call this
    // several times, as the loop over three editions does; only the first call saves, so the name
    // kept is the one from before any launch rather than that of the previous edition.
    void startEdition(const QString &edition)
    {
        if (m_displayName.isEmpty())
            m_displayName = Bundle::displayName();
        launchEdition(edition);
    }
    // Chooses a shared menu item as the user does: its menu shows, it is
    // visible and enabled, and it is triggered.
    void choose(const QString &outlet)
    {
        // A failed ASSERT here leaves this helper but not the calling test, so callers check the
        // resulting window or alert themselves.
        QAction *item = delegate->menuItem(outlet);
        ASSERT_NE(item, nullptr) << outlet.toStdString();
        // The menus are not really shown. Emitting aboutToShow by hand lets handlers that refresh
        // items on opening run first, so the visible and enabled checks below see the state a user
        // would see.
        for (QObject *o : item->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(o))
                Q_EMIT menu->aboutToShow();
        ASSERT_TRUE(item->isVisible()) << outlet.toStdString();
        ASSERT_TRUE(item->isEnabled()) << outlet.toStdString();
        item->trigger();
    }
    // Opens the window's menu that holds the item of `selector` and clicks the item.
    static void chooseInWindow(SKTWindowController *w, const char *selector)
    {
        QAction *item = w->actionForSelector(QString::fromLatin1(selector));
        ASSERT_NE(item, nullptr) << selector;
        QMenu *menu = nullptr;
        // Looks one level deep, in the menus directly on the menu bar. An item inside a submenu
        // leaves `menu` null and fails the next assertion.
        for (QAction *top : w->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(item))
                menu = top->menu();
        ASSERT_NE(menu, nullptr) << selector;
        // popup() returns at once, where exec() would block until the menu closed and the click
        // below could not be sent.
        menu->popup(w->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: menu->isVisible()";
        ASSERT_TRUE(item->isVisible()) << selector;
        ASSERT_TRUE(item->isEnabled()) << selector;
        // actionGeometry() is in the menu's own coordinates, so the click goes to the menu widget
        // and not to the window.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QCoreApplication::processEvents();
    }
    // Writes `count` small PNG files, p0000.png onwards. The four-digit padding makes name order
    // equal number order (p0002 before p0010), and the hue moves 7 degrees per picture, so
    // neighbouring pictures differ: picture 12 has hue 84.
    static void photos(const QString &folder, int count)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
            ASSERT_TRUE(image.save(folder + QStringLiteral("/p%1.png").arg(i, 4, 10, QLatin1Char('0'))));
        }
    }
    // `count` is the total since the spy was made, not the number still to come. A test that has
    // already seen one run end must pass 2 to wait for the next.
    static bool waitForRunEnd(QSignalSpy &ended, int count)
    {
        return QTest::qWaitFor([&] { return ended.size() >= count; }, testsupport::scaledMs(30000));
    }
    // Display name from before the first launch of the test, empty until startEdition runs.
    QString m_displayName;
};

} // namespace

TEST_F(GalleryEditionTest, NewTesselPhotoSiteOpensItsWindowAndLaunchesTheGrid)
{
    // Twelve photos at 10 a page must give two pages: photo1.html with ten and photo2.html with
    // the other two. The presence of photo2.html therefore also shows that the page size set in
    // the window reached the generator.
    startEdition(QStringLiteral("Tessel Photo"));
    const QString site = root + QStringLiteral("/out/My Gallery");
    QDir().mkpath(root + QStringLiteral("/out"));
    // Queued before the menu item is triggered, because the panel asks for its folder while the
    // item's action runs.
    FilePanel::queueAnswer(site);
    choose(QStringLiteral("addNewBlankGroupMenuItem"));
    PhotoCatalogSettingsWindowController *window = PhotoCatalogSettingsWindowController::shared();
    ASSERT_NE(window, nullptr) << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->openWebsiteFolderPath, site);
    EXPECT_EQ(window->openWebsiteFolderPathLabel->text(), site);
    EXPECT_FALSE(window->filePathCheckbox->isVisible());
    EXPECT_EQ(window->numPerPagePopupButton->itemText(0), QStringLiteral("5"));
    EXPECT_EQ(window->numPerPagePopupButton->count(), 20);
    apptest::saveShot(window, root, QStringLiteral("photoCatalogSettings"));

    photos(root + QStringLiteral("/media/day one"), 12);
    window->photoCatalogTitleTextField->setText(QStringLiteral("Summer"));
    window->numPerPagePopupButton->setCurrentIndex(1); // 10
    // Forgets alerts from the launch and from making the site, so the exact list compared below
    // holds just those of the scan and the generation.
    Alert::clearRecorded();
    // Must exist before "Launch Now" is answered, so that the page's address is recorded and can
    // be compared.
    testsupport::UrlRecorder recorder;
    // A spy counts signals from its creation on. Two ends are expected after one click: the scan,
    // then the generation that "Next" starts.
    QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
    FilePanel::queueAnswer(root + QStringLiteral("/media"));
    QTest::mouseClick(window->selectFolderButton, Qt::LeftButton);
    // Scan, "Next", generation, "Launch Now" (the scripted answers are the first buttons).
    ASSERT_TRUE(waitForRunEnd(ended, 2)) << alertTitles().join(u';').toStdString();
    // Waited for separately, because the second runEnded does not by itself say that the final
    // alert has been answered and the page opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.urls.isEmpty(); }, testsupport::scaledMs(10000))) << "waited for: !recorder.urls.isEmpty()";
    EXPECT_EQ(alertTitles(), (QStringList{QStringLiteral("Summary"), QStringLiteral("Done!")}));
    // The line break belongs to the check: without it a count of 120 would match as well.
    EXPECT_TRUE(Alert::recorded().first().text.startsWith(QStringLiteral("Total count: 12\n")));
    EXPECT_EQ(recorder.urls.first(), QUrl::fromLocalFile(site + QStringLiteral("/photo1.html")));
    EXPECT_TRUE(QFile::exists(site + QStringLiteral("/photo2.html")));
    EXPECT_TRUE(testsupport::readFile(site + QStringLiteral("/photo1.html")).contains("<title>Summer</title>"));
}

TEST_F(GalleryEditionTest, PageMenuCatalogsAFolderInEveryGalleryEdition)
{
    // All three editions run in one process, one after the other. Both windows are closed at the
    // end of each round so the next edition starts without them, and the trace names the edition
    // in a failure.
    for (const QString &edition : {QStringLiteral("Tessel Photo"), QStringLiteral("Tessel Video"), QStringLiteral("Dirvana")}) {
        SCOPED_TRACE(edition.toStdString());
        startEdition(edition);
        SKTWindowController *w = openWindow();
        ASSERT_NE(w, nullptr);
        FilePanel::queueAnswer(root + QStringLiteral("/out"));
        chooseInWindow(w, "launchSimplifiedWindowController:");
        // The catalogue settings window is looked up among the children of the window whose menu
        // was used, while the photo window is reached through its shared instance. The cast gives
        // both branches a common type.
        QWidget *settings = EditionSettings::shared().fileCatalogEdition
                                ? static_cast<QWidget *>(w->findChild<FileCatalogSettingsWindowController *>())
                                : PhotoCatalogSettingsWindowController::shared();
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(settings));
        apptest::saveShot(settings, root, QStringLiteral("settings-") + edition);
        settings->close();
        w->close();
    }
}

TEST_F(GalleryEditionTest, DirvanaGeneratesTheCatalogOfTheChosenFolder)
{
    // Pins down the edge of the skip size. With segment 1 chosen, the folder of 5,000,001 bytes is
    // indexed, while the one of exactly 5,000,000 bytes and the one of 10 bytes are skipped,
    // giving 3 in total, 1 indexed and 2 skipped.
    startEdition(QStringLiteral("Dirvana"));
    const QString folder = root + QStringLiteral("/disk");
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/big one/a.bin"), QByteArray(5000001, 'a')));
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/exact/a.bin"), QByteArray(5000000, 'a')));
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/small/a.bin"), QByteArray(10, 'a')));
    SKTWindowController *w = openWindow();
    ASSERT_NE(w, nullptr);
    // The chosen folder serves as both source and destination here, so catalog1.html is expected
    // inside the very folder that is catalogued.
    FilePanel::queueAnswer(folder);
    chooseInWindow(w, "launchSimplifiedWindowController:");
    auto *window = w->findChild<FileCatalogSettingsWindowController *>();
    ASSERT_NE(window, nullptr);
    window->skipFolderSizeSegmentedControl->setSelectedSegment(1);
    Alert::clearRecorded();
    testsupport::UrlRecorder recorder;
    QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
    QTest::mouseClick(window->generateButton, Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd(ended, 2)) << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.urls.isEmpty(); }, testsupport::scaledMs(10000))) << "waited for: !recorder.urls.isEmpty()";
    EXPECT_EQ(alertTitles(), (QStringList{QStringLiteral("Summary"), QStringLiteral("Done!")}));
    const QString page = QString::fromUtf8(testsupport::readFile(folder + QStringLiteral("/catalog1.html")));
    // Row 1 present and row 2 absent together prove that exactly one folder was listed.
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>1</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<tr><td>2</td>")));
    // The folder name holds a space on purpose: the link must carry the encoded form, "big%20one",
    // and not the raw name.
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"%1\"").arg(QString::fromLatin1(
        QUrl::fromLocalFile(folder + QStringLiteral("/big one")).toEncoded()))));
    EXPECT_TRUE(page.contains(QStringLiteral("<li>Total: 3 folders<li>Indexed: 1 folders<li>Skipped: 2 folders")));
    w->close();
}

TEST_F(GalleryEditionTest, CancelStopsAScanAndAGenerationSilently)
{
    startEdition(QStringLiteral("Tessel Photo"));
    const QString media = root + QStringLiteral("/many");
    // 20 folders of 1,000 empty files make 20,000 names, enough work for the scan to be still
    // running when Cancel is clicked. Empty files do, since the scan is stopped before its result
    // matters.
    for (int d = 0; d < 20; ++d) {
        QDir().mkpath(media + QStringLiteral("/d%1").arg(d));
        for (int i = 0; i < 1000; ++i)
            QFile(media + QStringLiteral("/d%1/p%2.jpg").arg(d).arg(i)).open(QIODevice::WriteOnly);
    }
    // An earlier scan stays when a new one is cancelled.
    ZibFileList earlier(1);
    earlier[0].filePath = QStringLiteral("/earlier.jpg");
    MediaRunner::shared().scannedMediaFiles() = earlier;
    PhotoCatalogSettingsWindowController *window = PhotoCatalogSettingsWindowController::showShared(root + QStringLiteral("/out"));
    QDir().mkpath(root + QStringLiteral("/out"));
    Alert::clearRecorded();
    QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
    // The cancelled worker's late result comes before its thread's end.
    QSignalSpy workers(&MediaRunner::shared(), &MediaRunner::workerEnded);
    // A cancelled run reports runEnded while its worker thread may still be finishing. Checking
    // alerts or the list before workerEnded could pass too early and miss what a late result does.
    // As with waitForRunEnd, the count is a running total.
    const auto waitForWorkerEnd = [&workers](int count) {
        return QTest::qWaitFor([&] { return workers.size() >= count; }, testsupport::scaledMs(30000));
    };
    // Clicks the visible button of the current progress window. Its assertions end only the
    // lambda, so the waits that follow are what stop the test if the click did not happen.
    auto clickCancel = [] {
        ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(progress->isCancellable());
        QPushButton *cancel = nullptr;
        // Hidden buttons are passed over; were several visible, the last one found would be
        // clicked.
        for (QPushButton *b : progress->findChildren<QPushButton *>())
            if (b->isVisible())
                cancel = b;
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    };
    FilePanel::queueAnswer(media);
    QTest::mouseClick(window->selectFolderButton, Qt::LeftButton);
    // Checked straight after the click, with no event processing in between: the run has to be
    // under way by now or there is nothing to cancel.
    ASSERT_TRUE(MediaRunner::shared().isRunning());
    clickCancel();
    ASSERT_TRUE(waitForRunEnd(ended, 1));
    EXPECT_FALSE(MediaRunner::shared().isRunning());
    EXPECT_EQ(ProgressIndicatorWindowController::current(), nullptr);
    // From here on no late result of the scan can arrive, so an empty alert record and an
    // unchanged list mean that the cancel was silent.
    ASSERT_TRUE(waitForWorkerEnd(1)) << "the cancelled scan's worker never ended";
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
    // One entry is the list put in before the scan. Any photos taken over from the cancelled scan
    // would change the size.
    ASSERT_EQ(MediaRunner::shared().scannedMediaFiles().size(), 1);

    // A generation of 1,000 copied photos.
    ZibFileList thousand;
    for (int i = 0; i < 1000; ++i) {
        ZibFileHelper f;
        f.filePath = media + QStringLiteral("/d0/p%1.jpg").arg(i);
        thousand << f;
    }
    // Filled in directly instead of by a scan, so the generation starts without a folder panel or
    // a summary alert. The paths point at the empty files made above in d0.
    MediaRunner::shared().scannedMediaFiles() = thousand;
    window->duplicateOptionSegmentedControl->setSelectedSegment(1);
    // Performs the command by name, with a button of the settings window passed along, so the
    // generation starts without a second scan.
    ApplicationCommands::perform(QStringLiteral("generateGallery:"), window->selectFolderButton);
    ASSERT_TRUE(MediaRunner::shared().isRunning());
    clickCancel();
    // The second end in total: the first was the cancelled scan, counted by the same spy.
    ASSERT_TRUE(waitForRunEnd(ended, 2));
    ASSERT_TRUE(waitForWorkerEnd(2)) << "the cancelled generation's worker never ended";
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
    // Nothing of the cancelled generation may be left as a page in the gallery's folder.
    EXPECT_TRUE(QDir(root + QStringLiteral("/out")).entryList({QStringLiteral("*.html")}, QDir::Files).isEmpty());
}

TEST_F(GalleryEditionTest, ChronaliaPhotosMenuScansAndOffersTheAddPhotoSettings)
{
    startEdition(QStringLiteral("Chronalia"));
    photos(root + QStringLiteral("/shots"), 3);
    Alert::clearRecorded();
    // One end is enough in this edition: after the summary the settings window for adding photos
    // opens, and no generation follows by itself.
    QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
    FilePanel::queueAnswer(root + QStringLiteral("/shots"));
    choose(QStringLiteral("selectPhotosInputFolderMenuItem"));
    ASSERT_TRUE(waitForRunEnd(ended, 1));
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Summary")});
    AddPhotoSettingsWindowController *settings = AddPhotoSettingsWindowController::shared();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("Add Photo Settings"));
    apptest::saveShot(settings, root, QStringLiteral("addPhotoSettings"));
    settings->hide();
}

namespace {

// The program's windows a user can reach.
QStringList shownWindowNames()
{
    // Object names of the visible top-level windows. Menus, tooltips, popups and the progress
    // window are left out because they come and go; comparing the result with a single name thus
    // proves that no other window is open behind it.
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu *>(w) && !qobject_cast<ProgressIndicatorWindowController *>(w)
            && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
            names << w->objectName();
    return names;
}

} // namespace

// Tessel Photo from its welcome window: New asks for the gallery's folder
// and shows its settings, nothing behind; closed, the settings window gives
// the welcome window back. After a restart "Open Collection" on the folder
// shows the settings the gallery was made with; a folder without a gallery
// says so.
TEST_F(GalleryEditionTest, AGalleryFromTheWelcomeWindowReopensWithItsSettingsAfterARestart)
{
    startEdition(QStringLiteral("Tessel Photo"));
    const QString site = root + QStringLiteral("/out/Summer Gallery");
    QDir().mkpath(root + QStringLiteral("/out"));
    WelcomeWindowController *welcome = delegate->showWelcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome));
    FilePanel::queueAnswer(site);
    QTest::mouseClick(welcome->addNewWebsiteButton(), Qt::LeftButton);
    // Lets what the click has posted run before the shared window is looked up.
    QCoreApplication::processEvents();
    PhotoCatalogSettingsWindowController *window = PhotoCatalogSettingsWindowController::shared();
    ASSERT_NE(window, nullptr) << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(shownWindowNames(), QStringList{window->objectName()});
    EXPECT_EQ(window->openWebsiteFolderPath, site);

    // The values set from here on must differ from the standard ones, or the comparison after the
    // restart could not tell kept settings from fresh ones. The page size goes from the standard 5
    // to 10, for example. The file name box is left alone, to show that an untouched setting also
    // comes back unchanged.
    window->photoCatalogTitleTextField->setText(QStringLiteral("Summer"));
    window->numPerPagePopupButton->setCurrentIndex(1); // 10
    window->timestampCheckbox->setChecked(true);
    window->themeSegmentedControl->setSelectedSegment(2);
    window->alignmentSegmentedControl->setSelectedSegment(1);
    photos(root + QStringLiteral("/media"), 12);
    Alert::clearRecorded();
    QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
    FilePanel::queueAnswer(root + QStringLiteral("/media"));
    QTest::mouseClick(window->selectFolderButton, Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd(ended, 2)) << alertTitles().join(u';').toStdString();
    EXPECT_EQ(alertTitles(), (QStringList{QStringLiteral("Summary"), QStringLiteral("Done!")}));
    ASSERT_TRUE(QFile::exists(site + QStringLiteral("/photo2.html")));

    window->close();
    // The welcome window may be missing for a moment, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->welcomeWindow() && delegate->welcomeWindow()->isVisible(); },
                                testsupport::scaledMs(5000)))
        << "shown: " << shownWindowNames().join(u';').toStdString();

    // A restart: nothing of this run's windows is left.
    delete window;
    // With the old window deleted, its widgets can no longer supply the values. Whatever the new
    // window shows must have been read back from the gallery's folder.
    launchEdition(QStringLiteral("Tessel Photo"));
    FilePanel::queueAnswer(site);
    choose(QStringLiteral("openGroupMenuItem"));
    PhotoCatalogSettingsWindowController *reopened = PhotoCatalogSettingsWindowController::shared();
    ASSERT_NE(reopened, nullptr) << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reopened));
    EXPECT_EQ(reopened->openWebsiteFolderPath, site);
    EXPECT_EQ(reopened->photoCatalogTitleTextField->text(), QStringLiteral("Summer"));
    EXPECT_EQ(reopened->numPerPagePopupButton->currentText(), QStringLiteral("10"));
    EXPECT_TRUE(reopened->timestampCheckbox->isChecked());
    EXPECT_FALSE(reopened->filenameCheckbox->isChecked());
    EXPECT_EQ(reopened->themeSegmentedControl->selectedSegment(), 2);
    EXPECT_EQ(reopened->alignmentSegmentedControl->selectedSegment(), 1);
    apptest::saveShot(reopened, root, QStringLiteral("tessel-reopened"));

    // A folder of other files holds no gallery.
    ASSERT_TRUE(testsupport::writeFile(root + QStringLiteral("/notes/a.txt"), "a"));
    reopened->close();
    Alert::clearRecorded();
    FilePanel::queueAnswer(root + QStringLiteral("/notes"));
    // Queued before the item is chosen, because the alert is answered while the action runs. After
    // this answer no settings window may come up, which the last check confirms.
    Alert::queueResponse(Alert::SecondButton);
    choose(QStringLiteral("openGroupMenuItem"));
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("No gallery found")});
    EXPECT_TRUE(Alert::recorded().first().text.contains(root + QStringLiteral("/notes")));
    EXPECT_FALSE(reopened->isVisible());
}

// Dirvana's "Generate Catalog" before a folder is chosen names what is
// missing and leads to choosing it; the catalogue's skip size comes back
// with its folder.
TEST_F(GalleryEditionTest, DirvanaGenerateBeforeAFolderIsChosenAsksForTheFolder)
{
    startEdition(QStringLiteral("Dirvana"));
    const QString site = root + QStringLiteral("/out/Disk Catalog");
    QDir().mkpath(root + QStringLiteral("/out"));
    const QString disk = root + QStringLiteral("/disk");
    // One folder of 2,000,001 bytes and one of 10 bytes. With segment 4 chosen below both are
    // indexed, so that setting skips neither of them.
    ASSERT_TRUE(testsupport::writeFile(disk + QStringLiteral("/big one/a.bin"), QByteArray(2000001, 'a')));
    ASSERT_TRUE(testsupport::writeFile(disk + QStringLiteral("/small/a.bin"), QByteArray(10, 'a')));
    WelcomeWindowController *welcome = delegate->showWelcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome));
    FilePanel::queueAnswer(site);
    QTest::mouseClick(welcome->addNewWebsiteButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    FileCatalogSettingsWindowController *window = nullptr;
    // In this road the window is searched for among the top-level windows. Visibility matters,
    // since a closed window from an earlier step may still exist hidden.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<FileCatalogSettingsWindowController *>(w); c && c->isVisible())
            window = c;
    ASSERT_NE(window, nullptr) << alertTitles().join(u';').toStdString();
    EXPECT_EQ(shownWindowNames(), QStringList{window->objectName()});
    window->skipFolderSizeSegmentedControl->setSelectedSegment(4);
    Alert::clearRecorded();
    QSignalSpy ended(&MediaRunner::shared(), &MediaRunner::runEnded);
    // Not used by the click itself at first: the alert about the missing folder comes before the
    // panel, which then takes this answer. The scan and the generation follow, hence two run ends.
    FilePanel::queueAnswer(disk);
    QTest::mouseClick(window->generateButton, Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd(ended, 2)) << alertTitles().join(u';').toStdString();
    ASSERT_EQ(alertTitles(), (QStringList{QStringLiteral("No folder to catalog"), QStringLiteral("Summary"),
                                          QStringLiteral("Done!")}));
    EXPECT_TRUE(Alert::recorded().first().text.contains(QStringLiteral("Select Folder...")));
    // Here the gallery's folder and the catalogued folder differ, and the page must land in the
    // former.
    const QString page = QString::fromUtf8(testsupport::readFile(site + QStringLiteral("/catalog1.html")));
    EXPECT_TRUE(page.contains(QStringLiteral("<li>Total: 2 folders<li>Indexed: 2 folders")));

    window->close();
    launchEdition(QStringLiteral("Dirvana"));
    FilePanel::queueAnswer(site);
    choose(QStringLiteral("openGroupMenuItem"));
    // Found by the same search as before; the skip size it shows must be segment 4, as chosen
    // before the relaunch.
    FileCatalogSettingsWindowController *reopened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<FileCatalogSettingsWindowController *>(w); c && c->isVisible())
            reopened = c;
    ASSERT_NE(reopened, nullptr) << alertTitles().join(u';').toStdString();
    EXPECT_EQ(reopened->openWebsiteFolderPath, site);
    EXPECT_EQ(reopened->skipFolderSizeSegmentedControl->selectedSegment(), 4);
    reopened->close();
}

namespace {

// One parameter of the last-step test: which edition runs and which button ends it.
struct LastStepCase
{
    const char *edition;
    const char *button; // pressed in "Done!"
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the struct as raw bytes.
void PrintTo(const LastStepCase &c, std::ostream *os)
{
    *os << c.edition << ", " << c.button;
}

// Adds a parameter to the existing fixture, so set-up, tear-down and the helpers stay shared with
// the plain tests.
class GalleryLastStep : public GalleryEditionTest, public ::testing::WithParamInterface<LastStepCase>
{
};

// Builds the readable suffix of each case, such as "TesselPhotoLaunchNow" from "Tessel Photo" and
// "Launch Now". GoogleTest refuses names with spaces and demands unique ones, which the pair of
// edition and button gives.
std::string lastStepName(const ::testing::TestParamInfo<LastStepCase> &info)
{
    std::string name = std::string(info.param.edition) + info.param.button;
    // The cast is needed because isalnum is undefined for negative char values.
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name;
}

// Runs the application's event loop as `zib` does until `done` says the
// road is over; what the loop returned: kStillRunning when the program did
// not end by itself first.
constexpr int kStillRunning = 77;
// Polls `done` every 20 ms from inside the real event loop. The exit code tells the outcomes
// apart: kStillRunning when `done` came true, -1 when the time ran out, and another value when the
// program asked to quit by itself.
int runLoopUntil(const std::function<bool()> &done, int ms)
{
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            QApplication::exit(kStillRunning);
    });
    check.start(20);
    QTimer::singleShot(testsupport::scaledMs(ms), qApp, [] { QApplication::exit(-1); });
    return QApplication::exec();
}

// The settings window of the running edition, or null. For a catalogue edition it is the visible
// one among the top-level windows; otherwise it is the shared photo window, whether visible or
// not.
QWidget *settingsWindow()
{
    if (EditionSettings::shared().fileCatalogEdition) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<FileCatalogSettingsWindowController *>(w); c && c->isVisible())
                return c;
        return nullptr;
    }
    return PhotoCatalogSettingsWindowController::shared();
}

} // namespace

// A gallery made from the welcome window's New, each button of its last
// alert pressed in the real alert window: the program runs on with the
// settings window, so the gallery can be made again; the settings window
// closed, the welcome window comes back and the program still runs.
TEST_P(GalleryLastStep, TheProgramRunsOnWithTheSettingsWindow)
{
    startEdition(QString::fromLatin1(GetParam().edition));
    // Taken after startEdition, since the branches below depend on the edition just launched.
    const EditionSettings &e = EditionSettings::shared();
    const QString site = root + QStringLiteral("/out/Gallery");
    QDir().mkpath(root + QStringLiteral("/out"));
    const QString media = root + QStringLiteral("/media");
    // Each edition gets input it can use: folders of known size, clips or photos. The clips are 64
    // filler bytes under an .mp4 name, so the test does not rely on a video that can be decoded.
    if (e.fileCatalogEdition) {
        ASSERT_TRUE(testsupport::writeFile(media + QStringLiteral("/big/a.bin"), QByteArray(2000001, 'a')));
        ASSERT_TRUE(testsupport::writeFile(media + QStringLiteral("/small/a.bin"), QByteArray(10, 'a')));
    } else if (e.videoGalleryEdition && !e.photoGalleryEdition) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(testsupport::writeFile(media + QStringLiteral("/clip%1.mp4").arg(i), QByteArray(64, 'v')));
    } else {
        photos(media, 3);
    }
    // Nothing an earlier test left open keeps the program running.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    WelcomeWindowController *welcome = delegate->showWelcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome));
    FilePanel::queueAnswer(site);
    QTest::mouseClick(welcome->addNewWebsiteButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // A QPointer turns null if the window is deleted while the loops below run, so the later
    // checks can tell "gone" from "hidden" without touching freed memory.
    QPointer<QWidget> settings = settingsWindow();
    ASSERT_TRUE(settings) << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    // With the welcome window hidden, the settings window stands alone, which is the state in
    // which closing an alert or the window could end the program.
    ASSERT_FALSE(welcome->isVisible());

    // The real alert windows, answered by a click on a button as a user's
    // hand would: "Next" in the summary, the case's button in "Done!".
    AlertWindow::install();
    testsupport::UrlRecorder browser;
    QStringList shown;
    // Set just when the wanted button of "Done!" has been found, so a missing button keeps the
    // loop below from ending as a success.
    bool doneAnswered = false;
    QTimer answer;
    // A modal box runs its own nested event loop. The timer keeps firing inside it, which is how
    // the box can be clicked while the code that opened it is still waiting.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box may stay up for another tick after its click. The property keeps it from being
        // recorded and answered twice.
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        // Marked before the click, because the click can lead straight on to further events and
        // another call of this handler.
        box->setProperty("answered", true);
        shown << box->text();
        const QString wanted = box->text() == QLatin1String("Done!") ? QString::fromLatin1(GetParam().button)
                                                                      : QStringLiteral("Next");
        for (QAbstractButton *b : box->buttons())
            if (b->text() == wanted) {
                doneAnswered = doneAnswered || box->text() == QLatin1String("Done!");
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // No button carries the wanted text: the last one is pressed so the box does not block the
        // test, and the checks after the loop report the mismatch.
        box->buttons().last()->click();
    });
    answer.start(20);
    FilePanel::queueAnswer(media);
    // Looked up by object name, because the type of the settings window depends on the edition.
    auto *selectFolder = settings->findChild<QPushButton *>(QStringLiteral("selectFolderButton"));
    ASSERT_NE(selectFolder, nullptr);
    // Put off until the loop in runLoopUntil runs. Clicked directly, the work could begin before
    // exec() and a request to quit would not show up in its return value.
    QTimer::singleShot(0, selectFolder, [selectFolder] { QTest::mouseClick(selectFolder, Qt::LeftButton); });
    // Done once the last alert is answered and gone, and the loop has
    // turned a few times after it.
    int turnsAfter = 0;
    // The counter moves only when both conditions before it hold. Polls one to five still return
    // false and the sixth ends the loop, roughly 120 ms after the alert has gone, which gives an
    // unwanted quit time to happen.
    const int ran = runLoopUntil([&] {
        return doneAnswered && !QApplication::activeModalWidget() && ++turnsAfter > 5;
    }, 20000);
    answer.stop();
    // AlertWindow::install() changed how alerts are answered for the whole process; later tests
    // need the scripted responder again.
    Alert::setResponder(Alert::defaultTestResponder());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Summary"), QStringLiteral("Done!")}));
    ASSERT_EQ(ran, kStillRunning) << "the program ended by itself after \"" << GetParam().button << "\"";
    ASSERT_TRUE(settings && settings->isVisible());
    // "Launch Now" opens exactly one page, "Dismiss" none.
    EXPECT_EQ(browser.urls.size(), QLatin1String(GetParam().button) == QLatin1String("Launch Now") ? 1 : 0);

    // Closed, the settings window gives the welcome window back.
    QTimer::singleShot(0, settings, [settings] { settings->close(); });
    // Either way of closing counts, whether the window is hidden or deleted, so the null test
    // comes first.
    const int afterClose = runLoopUntil([&] { return !settings || !settings->isVisible(); }, 10000);
    ASSERT_EQ(afterClose, kStillRunning) << "the program ended with the settings window";
    ASSERT_TRUE(delegate->welcomeWindow());
    EXPECT_TRUE(delegate->welcomeWindow()->isVisible());
}

// Three editions with two buttons each give six cases, named by lastStepName.
INSTANTIATE_TEST_SUITE_P(Editions, GalleryLastStep,
                         ::testing::Values(LastStepCase{"Tessel Photo", "Launch Now"}, LastStepCase{"Tessel Photo", "Dismiss"},
                                           LastStepCase{"Tessel Video", "Launch Now"}, LastStepCase{"Tessel Video", "Dismiss"},
                                           LastStepCase{"Dirvana", "Launch Now"}, LastStepCase{"Dirvana", "Dismiss"}),
                         lastStepName);

// A gallery whose kept settings are damaged still opens: the user is told,
// the settings window shows the standard settings, and the damaged file is
// kept beside the pages byte for byte, never written over by the next
// gallery's settings.
TEST_F(GalleryEditionTest, AGalleryWithDamagedSettingsOpensWithTheStandardOnesAndKeepsTheFile)
{
    // One way to spoil the settings file: a label for the failure trace and the exact contents to
    // write.
    struct Damage
    {
        const char *what;
        // A QByteArray carries its own length, so contents with a NUL byte inside reach the file
        // complete and can be compared in full.
        QByteArray bytes;
    };
    // Valid as it stands; several cases are derived from it, so that one change makes the damage.
    // left(30) stops inside the key "title", after `"tit`, and the NUL inserted at 20 falls in the
    // edition's value, after "Tessel P".
    const QByteArray whole = R"({"edition":"Tessel Photo","title":"Summer","perPage":10,"theme":2})";
    const QList<Damage> damages{
        {"cut short", whole.left(30)},
        {"not JSON", "Summer gallery, 10 a page"},
        {"a value of the wrong type", R"({"title":"Summer","perPage":"ten"})"},
        {"a list where settings stand", R"([{"title":"Summer"}])"},
        {"a NUL byte inside", whole.left(20) + QByteArray(1, '\0') + whole.mid(20)},
        {"a NUL byte after the settings", whole + QByteArray(1, '\0')},
    };
    // Gives each case its own folder, gallery1 to gallery6, so no file moved aside by one case is
    // counted in the next.
    int n = 0;
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        startEdition(QStringLiteral("Tessel Photo"));
        const QString site = root + QStringLiteral("/gallery%1").arg(++n);
        const QString live = site + u'/' + QLatin1String(GalleryGenerator::kKeptSettingsFileName);
        ASSERT_TRUE(testsupport::writeFile(site + QStringLiteral("/photo1.html"), "<html></html>"));
        ASSERT_TRUE(testsupport::writeFile(live, d.bytes));
        Alert::clearRecorded();
        FilePanel::queueAnswer(site);
        choose(QStringLiteral("openGroupMenuItem"));
        // Exactly this alert and no other: a folder with unreadable settings must not be reported
        // as one without a gallery.
        ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("The gallery's settings could not be read")});
        const QString told = Alert::recorded().first().text;
        EXPECT_TRUE(told.contains(site)) << told.toStdString();
        PhotoCatalogSettingsWindowController *window = PhotoCatalogSettingsWindowController::shared();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->openWebsiteFolderPath, site);
        // The standard page size, even where the damaged file still held a legible 10, as in the
        // case with a NUL byte at the end. Damaged settings are not taken over in part.
        EXPECT_EQ(window->numPerPagePopupButton->currentText(), QStringLiteral("5"));
        EXPECT_TRUE(QFile::exists(site + QStringLiteral("/photo1.html")));
        // Kept beside, as it was, and named in the alert.
        EXPECT_FALSE(QFile::exists(live));
        // The name starts with a dot, so QDir::Hidden is needed for the entry to be listed on
        // Unix-like systems. The settings file itself is gone by now, so it was moved and not
        // copied.
        const QStringList aside = QDir(site).entryList({QStringLiteral(".gallery-settings.unreadable-*")},
                                                       QDir::Files | QDir::Hidden);
        // Must hold before first() is used below, and it shows that the file was set aside once.
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(testsupport::readFile(site + u'/' + aside.first()), d.bytes);
        EXPECT_TRUE(told.contains(aside.first())) << told.toStdString();
        // The next gallery's settings go where the damaged ones were.
        GalleryGenerator::Settings next;
        next.title = QStringLiteral("Winter");
        // Succeeds because the damaged file no longer stands at this path; the next test covers
        // the case where it does.
        EXPECT_TRUE(GalleryGenerator::keepSettings(site, next));
        GalleryGenerator::Settings read;
        EXPECT_TRUE(GalleryGenerator::keptSettings(site, &read));
        EXPECT_EQ(read.title, QStringLiteral("Winter"));
        // Compared a second time, after the write, to show that keeping new settings leaves the
        // file set aside untouched.
        EXPECT_EQ(testsupport::readFile(site + u'/' + aside.first()), d.bytes);
        window->close();
        // Without this the next round would meet the same shared window, still filled from this
        // gallery.
        delete window;
    }
}

// A damaged settings file that cannot be moved aside is never written over.
TEST_F(GalleryEditionTest, DamagedSettingsLeftInPlaceAreNeverWrittenOver)
{
    // Calls the generator directly, with no edition launched and no gallery opened, so nothing has
    // moved the damaged file aside beforehand.
    const QString site = root + QStringLiteral("/gallery");
    const QString live = site + u'/' + QLatin1String(GalleryGenerator::kKeptSettingsFileName);
    ASSERT_TRUE(testsupport::writeFile(live, "not settings"));
    GalleryGenerator::Settings next;
    next.title = QStringLiteral("Winter");
    // Refusing is the rule here: the caller gets false and the new title is not stored, so the
    // unreadable bytes survive.
    EXPECT_FALSE(GalleryGenerator::keepSettings(site, next));
    EXPECT_EQ(testsupport::readFile(live), QByteArray("not settings"));
    // The folder has no pages, just the unreadable settings file, and it still counts as a
    // gallery.
    EXPECT_TRUE(MediaRunner::holdsGallery(site));
}
