// The file catalogue window: its size thresholds and the folder sizes they
// are compared with, and the window reached from the Page menu.
#include "SheetsTestSupport.h"

#include "platform/FilePanel.h"
#include "window/media/FileCatalogSettingsWindowController.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

// Creates the parent folders first, so a test can name a file in a sub-folder that does not exist
// yet. The content is filler, since just its length matters, and the result is that of the write.
bool writeBytes(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    return testsupport::writeFile(path, QByteArray(size, 'x'));
}

TEST(CatalogueThresholds, EachSegmentHasItsSize)
{
    // Segments 0 to 3 carry real thresholds. Segment 4 gives 0, and so do indexes outside the
    // control, such as -1 for no selection and 99.
    const struct
    {
        int segment;
        qint64 bytes;
    } cases[] = {{0, 1000000}, {1, 5000000}, {2, 10000000}, {3, 20000000}, {4, 0}, {-1, 0}, {99, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(FileCatalogSettingsWindowController::thresholdForSegment(c.segment), c.bytes) << c.segment;
        // Listed only above the threshold.
        EXPECT_FALSE(FileCatalogSettingsWindowController::isListed(c.bytes, c.segment)) << c.segment;
        // One byte decides it: for segment 0, 1000000 is left out and 1000001 is listed. With a
        // threshold of 0 the same comparison drops an empty folder but lists one holding a single
        // byte.
        EXPECT_TRUE(FileCatalogSettingsWindowController::isListed(c.bytes + 1, c.segment)) << c.segment;
    }
}

TEST(CatalogueThresholds, AFolderOfExactlyTheThresholdIsNotListed)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/photos");
    // Direct entries only, hidden ones included: the listing measures the same way.
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/a.jpg"), 600000));
    // The two files add up to 600000 + 400000 = 1000000, exactly the threshold of segment 0. If
    // the hidden file were skipped, the sum would stop at 600000.
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/.hidden"), 400000));
    const qint64 size = FileCatalogSettingsWindowController::folderSize(folder);
    EXPECT_EQ(size, 1000000);
    EXPECT_FALSE(FileCatalogSettingsWindowController::isListed(size, 0));
    // Takes the folder to 1000001 bytes, the smallest size that is listed, and the folder is
    // measured again to see it.
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/c.txt"), 1));
    EXPECT_TRUE(FileCatalogSettingsWindowController::isListed(FileCatalogSettingsWindowController::folderSize(folder), 0));
    // A sub-folder's files and a link's target are measured with their own folders.
    ASSERT_TRUE(writeBytes(folder + QStringLiteral("/2019/b.jpg"), 3000000));
    ASSERT_TRUE(writeBytes(temp.path() + QStringLiteral("/big.bin"), 3000000));
    ASSERT_TRUE(QFile::link(temp.path() + QStringLiteral("/big.bin"), folder + QStringLiteral("/big-link")));
    // The 64 KiB of slack allows for whatever the sub-folder entry and the link themselves may
    // add. Counting either 3000000 byte file would give at least 4000001, far above the limit of
    // 1065537.
    EXPECT_LT(FileCatalogSettingsWindowController::folderSize(folder), 1000001 + 64 * 1024);
}

// Adds no setup of its own, because the test needs two editions and picks them itself.
class CatalogueWindow : public sheetstest::SheetsTest
{
};

TEST_F(CatalogueWindow, OpensForTheChosenFolderInTheCatalogueEdition)
{
    useEdition(QStringLiteral("HTML Zib Pro"));
    SKTWindowController *plain = makeWindow();
    // The action exists in this edition too but is hidden, so the check is on visibility and not
    // on a missing action.
    EXPECT_FALSE(plain->actionForSelector(QStringLiteral("launchSimplifiedWindowController:"))->isVisible());

    // The edition is switched before the second window is made, so that window's menu is built
    // under the new one.
    useEdition(QStringLiteral("Dirvana"));
    SKTWindowController *w = makeWindow();
    const QString folder = temp.path() + QStringLiteral("/Holiday Pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The answer has to be queued before the menu action runs, because the action asks for a
    // folder and the test cannot reply to an open panel.
    FilePanel::queueAnswer(folder);
    choose(w, "launchSimplifiedWindowController:");
    auto *win = w->findChild<FileCatalogSettingsWindowController *>();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    EXPECT_EQ(win->openWebsiteFolderPath, folder);
    EXPECT_EQ(win->openWebsiteFolderPathLabel->text(), folder);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Dirvana"));
    // The folder shown is where the catalogue is written, not what it lists.
    QStringList labels;
    // Collects the text of every label in the window, so the check can also show that a wording is
    // absent.
    for (const QLabel *label : win->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Output folder:"))) << labels.join(u'|').toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("Folder to catalog:")));
    EXPECT_EQ(win->skipFolderSizeSegmentedControl->segmentCount(), 5);
    // The click must reach the threshold through the control's selection: index 2 gives 10000000,
    // as in the table tested above.
    click(win->skipFolderSizeSegmentedControl->segment(2));
    EXPECT_EQ(win->selectedThreshold(), 10000000);
    EXPECT_EQ(win->selectedSegmentLabel(), win->skipFolderSizeSegmentedControl->segment(2)->text());
    // The last segment gives 0, which filters out nothing except empty folders.
    click(win->skipFolderSizeSegmentedControl->segment(4));
    EXPECT_EQ(win->selectedThreshold(), 0);
    sheetstest::SheetsTest::shot(win, QStringLiteral("catalogue-window"));
}

} // namespace
