/*
 * Runs the program's start-up against a temporary settings file and cache folder and checks what
 * it leaves in memory and on disk. The Startup fixture redirects the process-wide state (defaults,
 * cache variable, edition settings) before each test; then most tests call
 * DataCentre::initializeData() and read the results from EditionSettings::shared(), from the
 * stored file or from folder modes. A later start is imitated by resetting the edition settings
 * and initializing again. Sharing of work folders between running instances needs a real second
 * process, so one test launches this same binary again, filtered to a disabled child test.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/ShapeSelectionView.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so for a symlink it reports the link itself and not its target. The mask drops the
// file type and keeps the permission and special bits: a folder's 040700 becomes 0700. A path that
// cannot be read gives -1, which equals no real mode.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return st.st_mode & 07777;
}

// False for a missing path too, so a test that needs something to be there must check that
// separately.
bool isSymlink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Each test starts from a fresh settings file, a fresh cache folder and the
// default edition, as on a new user account.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Nothing here creates the config folder, so the settings code has to make it along with
        // the file.
        m_settingsPath = m_dir.filePath(QStringLiteral("config/settings.json"));
        UserDefaults::standard().setStoragePath(m_settingsPath);
        m_cache = m_dir.filePath(QStringLiteral("cache"));
        m_oldCache = qgetenv("XDG_CACHE_HOME");
        // On Linux QStandardPaths takes the cache location from this variable, so the work folders
        // land inside the temporary directory and not in the account's real cache.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache));
        m_oldResources = Bundle::resourcePath();
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        // The edition settings are one object for the whole process, so values left by an earlier
        // test would otherwise hide what this start sets.
        EditionSettings::shared().reset();
    }
    // Runs before the fixture's members are destroyed, so the temporary directory still exists
    // while the shared state is put back.
    void TearDown() override
    {
        qputenv("XDG_CACHE_HOME", m_oldCache);
        Bundle::setResourcePath(m_oldResources);
        EditionSettings::shared().reset();
    }

    // What the next start of the program reads: the file as this program
    // leaves it when it ends.
    QVariantMap storedDefaults() const
    {
        // Pushes pending changes to disk first; the separate UserDefaults object then loads the
        // file, so the result does not come from the shared object's memory.
        UserDefaults::standard().synchronize();
        return UserDefaults(m_settingsPath).dictionaryRepresentation();
    }

    QTemporaryDir m_dir;
    QString m_settingsPath;
    QString m_cache;
    QByteArray m_oldCache;
    QString m_oldResources;
};

} // namespace

// The defaults hold at once and reach the file once the start is over (the
// first window is not kept waiting for the disk).
TEST_F(Startup, FirstStartWritesTheImageDefaults)
{
    DataCentre::initializeData();
    const EditionSettings &s = EditionSettings::shared();
    EXPECT_EQ(s.imageTypeSetting, QStringLiteral("PNG"));
    EXPECT_EQ(s.retinaFlagSetting, 1);
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("TandelMaxImageSize")), 5000);
    // Shows that the write is put off. This has to come before storedDefaults(), which
    // synchronizes and would create the file itself.
    EXPECT_FALSE(QFileInfo::exists(m_settingsPath));

    QElapsedTimer waited;
    waited.start();
    // The postponed write needs a running event loop, so events are pumped in slices of at most
    // about 50 ms until the file appears or 10 s have passed.
    while (!QFileInfo::exists(m_settingsPath) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(QFileInfo::exists(m_settingsPath)) << "not written within 10 s";
    const QVariantMap stored = storedDefaults();
    EXPECT_EQ(stored.value(QStringLiteral("TandelMaxImageSize")).toLongLong(), 5000);
    EXPECT_EQ(stored.value(QStringLiteral("TandelImageType")).toString(), QStringLiteral("PNG"));
    EXPECT_EQ(stored.value(QStringLiteral("TandelRetinaFlag")).toLongLong(), 1);
    // This key marks a choice made by the user, so a first start must not write it; otherwise the
    // default would later pass for the user's own setting.
    EXPECT_FALSE(stored.contains(QStringLiteral("TandelSetRetinaFlag")));
}

TEST_F(Startup, LaterStartsKeepTheUsersChoices)
{
    DataCentre::initializeData();
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setInteger(1200, QStringLiteral("TandelMaxImageSize"));
    defaults.setString(QStringLiteral("JPG"), QStringLiteral("TandelImageType"));
    // Makes the 0 stored next count as the user's choice. Without it a start turns the flag back
    // to 1, as RetinaFlagIsForcedOnUnlessTheUserChose shows.
    defaults.setBool(true, QStringLiteral("TandelSetRetinaFlag"));
    defaults.setInteger(0, QStringLiteral("TandelRetinaFlag"));

    // The second round starts from the file the first one left, so a start that overwrote a choice
    // while saving would be caught.
    for (int start = 0; start < 2; ++start) {
        EditionSettings::shared().reset();
        UserDefaults::standard().setStoragePath(m_settingsPath); // read back from the file
        DataCentre::initializeData();
        EXPECT_EQ(EditionSettings::shared().imageTypeSetting, QStringLiteral("JPG"));
        EXPECT_EQ(EditionSettings::shared().retinaFlagSetting, 0);
        const QVariantMap stored = storedDefaults();
        EXPECT_EQ(stored.value(QStringLiteral("TandelMaxImageSize")).toLongLong(), 1200);
        EXPECT_EQ(stored.value(QStringLiteral("TandelImageType")).toString(), QStringLiteral("JPG"));
        EXPECT_EQ(stored.value(QStringLiteral("TandelRetinaFlag")).toLongLong(), 0);
    }
}

TEST_F(Startup, RetinaFlagIsForcedOnUnlessTheUserChose)
{
    UserDefaults::standard().setInteger(0, QStringLiteral("TandelRetinaFlag"));
    // A stored false must act like a missing key: the 0 above is replaced by 1 both in memory and
    // in the file.
    UserDefaults::standard().setBool(false, QStringLiteral("TandelSetRetinaFlag"));
    DataCentre::initializeData();
    EXPECT_EQ(EditionSettings::shared().retinaFlagSetting, 1);
    EXPECT_EQ(storedDefaults().value(QStringLiteral("TandelRetinaFlag")).toLongLong(), 1);
}

TEST_F(Startup, StartUpValuesAndSwatches)
{
    DataCentre::initializeData();
    const EditionSettings &s = EditionSettings::shared();
    EXPECT_EQ(s.sectionButtonSize, 30);
    EXPECT_FLOAT_EQ(s.printPreviewScale, 2.0f);
    EXPECT_FLOAT_EQ(s.printPreviewPixelsPerInch, 144.0f);
    EXPECT_EQ(s.distributionChannel, QStringLiteral("AppStore"));
    EXPECT_EQ(s.receivedPagesFolderName, QStringLiteral("0000Received_Pages"));

    ASSERT_EQ(s.zoomFactorTitles.size(), 26);
    EXPECT_EQ(s.zoomFactorTitles.first(), QStringLiteral("5%"));
    // The steps of 5% end here: index 17 gives (17 + 1) * 5 = 90. The next title jumps to 100%,
    // leaving out 95%, and indexes 18 to 25 lead up to 600%.
    EXPECT_EQ(s.zoomFactorTitles.at(17), QStringLiteral("90%"));
    EXPECT_EQ(s.zoomFactorTitles.at(18), QStringLiteral("100%"));
    EXPECT_EQ(s.zoomFactorTitles.last(), QStringLiteral("600%"));
    EXPECT_FALSE(s.zoomFactorTitles.contains(QStringLiteral("95%")));

    // Six batches of seven, in the chooser's colour order.
    ASSERT_EQ(s.defaultShapes.size(), 42);
    const QColor colours[] = {QColor(0x8B, 0, 0), QColor(0xFF, 0x8C, 0), QColor(0xFF, 0xFF, 0xFF),
                              QColor(0x55, 0x55, 0x55), QColor(0x46, 0x82, 0xB4), QColor(0x22, 0x8B, 0x22)};
    // Integer division picks the batch: swatches 0 to 6 take colour 0, 7 to 13 colour 1, and 41 /
    // 7 = 5 is the last colour.
    for (int i = 0; i < 42; ++i) {
        ASSERT_TRUE(s.defaultShapes.at(i));
        EXPECT_EQ(s.defaultShapes.at(i)->fillColor(), colours[i / 7]) << "swatch " << i;
    }
    // Index 9 is the third swatch of the second batch and index 13 the last of that batch.
    EXPECT_EQ(s.defaultShapes.at(9)->cornerRadius(), 100);
    EXPECT_EQ(s.defaultShapes.at(13)->frame().size(), QSizeF(7, 70));

    // One text style per text category of the web designer edition.
    ASSERT_FALSE(s.textCategoryFontNames.isEmpty());
    ASSERT_EQ(s.defaultTextViews.size(), s.textCategoryFontNames.size());
    EXPECT_EQ(s.defaultTextViews.size(), 10);
    // The category lists run in parallel: entry i of each one describes text view i, so a list
    // changed alone would shift the styles against each other.
    for (int i = 0; i < s.defaultTextViews.size(); ++i) {
        const auto &view = s.defaultTextViews.at(i);
        EXPECT_EQ(view->frame(), QRectF(0, 0, 400, 42));
        EXPECT_EQ(view->textString(), s.textCategoryDescriptions.value(i));
        EXPECT_EQ(view->fillColor(), DataCentre::colorWithHexString(s.textCategoryBackgroundColors.at(i)));
        EXPECT_EQ(view->textColor(), DataCentre::colorWithHexString(s.textCategoryTextColors.at(i)));
        // The font is optional, so a style without one is passed over here;
        // BundledFontsAreActivated insists on the font for Cabin.
        if (view->font()) {
            EXPECT_EQ(view->font()->family(), s.textCategoryFontNames.at(i));
            EXPECT_EQ(view->font()->pointSizeF(), 30);
        }
    }
}

TEST_F(Startup, BundledFontsAreActivated)
{
    DataCentre::initializeData();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Cabin")));
    // The web designer's "Cabin" text style now has its font.
    const EditionSettings &s = EditionSettings::shared();
    const qsizetype cabin = s.textCategoryFontNames.indexOf(QStringLiteral("Cabin"));
    // indexOf gives -1 when the name is absent, so this must stop the test before the index is
    // used in at().
    ASSERT_GE(cabin, 0);
    ASSERT_TRUE(s.defaultTextViews.at(cabin)->font().has_value());
    EXPECT_EQ(s.defaultTextViews.at(cabin)->font()->family(), QStringLiteral("Cabin"));
}

TEST_F(Startup, StartsWithoutAFontsFolder)
{
    // Points the resources at an empty folder, so there are no bundled fonts to find; the swatches
    // and the work folder must still be set up. TearDown puts the old path back.
    Bundle::setResourcePath(m_dir.filePath(QStringLiteral("emptyResources")));
    QDir().mkpath(Bundle::resourcePath());
    DataCentre::initializeData();
    EXPECT_EQ(EditionSettings::shared().defaultShapes.size(), 42);
    EXPECT_FALSE(EditionSettings::shared().tempWorkFolderPath.isEmpty());
}

TEST_F(Startup, WorkFolderIsPrivate)
{
    DataCentre::initializeData();
    const EditionSettings &s = EditionSettings::shared();
    const QString work = s.tempWorkFolderPath;
    ASSERT_FALSE(work.isEmpty());
    // The added slash matters: without it a neighbour such as "cache2" would also pass as lying
    // inside the cache folder.
    EXPECT_TRUE(work.startsWith(m_cache + QLatin1Char('/'))) << work.toStdString();
    EXPECT_EQ(modeOf(work), 0700);
    // The parent must be closed to others as well, since whoever can write there could rename or
    // replace the work folder inside it.
    EXPECT_EQ(modeOf(QFileInfo(work).absolutePath()), 0700);
    EXPECT_EQ(s.tempSavePath, work + QStringLiteral("/0000Received_Pages/tempSave000000"));
    EXPECT_TRUE(QFileInfo(s.tempSavePath).isDir());

    // The next start of the same (single) instance finds its folder again.
    EditionSettings::shared().reset();
    DataCentre::initializeData();
    EXPECT_EQ(EditionSettings::shared().tempWorkFolderPath, work);
}

TEST_F(Startup, PlantedSymlinkIsNotFollowed)
{
    const QString victim = m_dir.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QDir().mkpath(victim));
    // Sets mode 0705 explicitly, because the mode mkpath leaves depends on the umask. It differs
    // from the 0700 that start-up applies, so a permission change that went through the link would
    // show on the target.
    QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString root = m_cache + QLatin1Char('/') + Bundle::identifier();
    ASSERT_TRUE(QDir().mkpath(m_cache));
    // Puts a link to victim at the very place where start-up wants its own root folder, which is
    // why only the cache folder above it is created beforehand.
    ASSERT_TRUE(QFile::link(victim, root));

    DataCentre::initializeData();
    const QString work = EditionSettings::shared().tempWorkFolderPath;
    ASSERT_FALSE(work.isEmpty());
    // The link must have been replaced by a real folder with mode 0700, and the work folder must
    // lie under that one.
    EXPECT_FALSE(isSymlink(root));
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(modeOf(root), 0700);
    EXPECT_TRUE(work.startsWith(root + QLatin1Char('/')));
    // Nothing was made in, and no permission changed on, the link's target.
    EXPECT_TRUE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(modeOf(victim), 0705);
}

TEST_F(Startup, PrivateFolderRefusesWhatIsNotAFolder)
{
    const QString file = m_dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(testsupport::writeFile(file, "keep me"));
    // A plain file in the way is refused with false and stays as it was; it is not deleted to make
    // room for the folder.
    EXPECT_FALSE(DataCentre::makePrivateFolder(file));
    EXPECT_EQ(testsupport::readFile(file), QByteArray("keep me"));

    // A link to a folder inside the private root is replaced, a folder with
    // loose permissions is tightened, and parents are created.
    const QString nested = m_dir.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(DataCentre::makePrivateFolder(nested));
    EXPECT_EQ(modeOf(nested), 0700);
    // chmod ignores the umask, so the folder really is open to everyone here and the second call
    // has to tighten an existing folder, not create one.
    ASSERT_EQ(::chmod(QFile::encodeName(nested).constData(), 0777), 0);
    EXPECT_TRUE(DataCentre::makePrivateFolder(nested));
    EXPECT_EQ(modeOf(nested), 0700);
}

// Disabled on purpose: run only as the second instance of
// Startup.SecondInstanceKeepsTheFirstOnesPages (ctest lists it as not run):
// claims a work folder under the root it is given, empties its received-pages
// folder as the application does at launch, and prints the folder.
TEST(StartupChild, DISABLED_ClaimAndEmptyReceivedPages)
{
    // The root arrives through the environment that runSecondInstance() sets up. Started in any
    // other way the variable is empty and the test fails at once, before it touches a folder.
    const QString root = qEnvironmentVariable("ZIB_STARTUP_TEST_ROOT");
    ASSERT_FALSE(root.isEmpty());
    const QString work = DataCentre::claimTempWorkFolder(root);
    ASSERT_FALSE(work.isEmpty());
    QDir received(work + QStringLiteral("/0000Received_Pages"));
    // Deletes whatever the claimed folder holds. If the claim returned the folder of the running
    // first instance, that instance's page would be lost here, which is what the parent test looks
    // for.
    received.removeRecursively();
    ASSERT_TRUE(QDir().mkpath(received.path()));
    // The parent searches the output for this prefix among the test framework's own lines, so the
    // two texts must stay the same.
    printf("WORKFOLDER=%s\n", qPrintable(work));
    fflush(stdout);
}

TEST_F(Startup, SecondInstanceKeepsTheFirstOnesPages)
{
    const QString root = m_dir.filePath(QStringLiteral("workroot"));
    // This process holds its claim for the whole test, so the children started below meet a folder
    // that is in use.
    const QString mine = DataCentre::claimTempWorkFolder(root);
    ASSERT_FALSE(mine.isEmpty());
    const QString page = mine + QStringLiteral("/0000Received_Pages/Open Page/page.html");
    ASSERT_TRUE(testsupport::writeFile(page, "<html></html>"));

    auto runSecondInstance = [&root]() {
        qputenv("ZIB_STARTUP_TEST_ROOT", QFile::encodeName(root));
        // Starts this same test binary again. The filter limits it to the child test, and disabled
        // tests must be allowed explicitly or the child would run nothing and print no folder.
        const auto result = testsupport::run(QCoreApplication::applicationFilePath(),
                                             {QStringLiteral("--gtest_also_run_disabled_tests"),
                                              QStringLiteral("--gtest_filter=StartupChild.DISABLED_ClaimAndEmptyReceivedPages")});
        qunsetenv("ZIB_STARTUP_TEST_ROOT");
        // An EXPECT is used because a failing ASSERT returns without a value, which a lambda
        // returning a string cannot do.
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        const qsizetype at = result.out.indexOf("WORKFOLDER=");
        // The empty string makes the caller's ASSERT on the folder name fail, so a child that
        // printed nothing is noticed.
        if (at < 0)
            return QString();
        // 11 is the length of "WORKFOLDER="; the rest is cut at the first newline, leaving the
        // path alone.
        return QString::fromUtf8(result.out.mid(at + 11).split('\n').first());
    };

    const QString other = runSecondInstance();
    ASSERT_FALSE(other.isEmpty());
    EXPECT_NE(other, mine);
    EXPECT_TRUE(other.startsWith(root + QLatin1Char('/')));
    EXPECT_EQ(modeOf(other), 0700);
    // The child has emptied its own received-pages folder by now, so the page surviving shows that
    // it never worked in this process's folder.
    EXPECT_EQ(testsupport::readFile(page), QByteArray("<html></html>"));

    // The slot of an instance that has ended is free again: no folder per run piles up.
    EXPECT_EQ(runSecondInstance(), other);
    // And this process keeps its own folder.
    EXPECT_EQ(DataCentre::claimTempWorkFolder(root), mine);
}

TEST(StartupWebFonts, EachCallGivesAFreshUnusedList)
{
    QList<CustomFont> first = DataCentre::prepCustomFont();
    ASSERT_EQ(first.size(), 49);
    EXPECT_EQ(first.first().fontName, QStringLiteral("Actor"));
    EXPECT_EQ(first.last().fontName, QStringLiteral("Vollkorn"));
    // The source name cannot be worked out from the font name, so the pairs are spelled out:
    // "Amatic SC" has a plus for its space, "Lobster Two" keeps the space, "Lato" gains ":300" and
    // "Passion" becomes "Passion+One".
    const struct
    {
        int index;
        const char *fontName;
        const char *sourceCodeName;
    } pairs[] = {{2, "Amatic SC", "Amatic+SC"}, {19, "Lato", "Lato:300"}, {20, "Lobster Two", "Lobster Two"},
                 {31, "Passion", "Passion+One"}, {34, "PT Mono", "PT+Mono"}, {42, "Source Sans Pro", "Source+Sans+Pro:300"}};
    for (const auto &p : pairs) {
        EXPECT_EQ(first.at(p.index).fontName, QString::fromLatin1(p.fontName));
        EXPECT_EQ(first.at(p.index).sourceCodeName, QString::fromLatin1(p.sourceCodeName));
    }
    for (const CustomFont &font : first) {
        EXPECT_FALSE(font.isUsed);
        EXPECT_FALSE(font.isCustomFont);
    }
    // Marks made by one generation run stay in that run's list.
    first[0].isUsed = true;
    // Entry 0 was just marked in the first list, so a list shared between calls would hand that
    // mark back here.
    const QList<CustomFont> second = DataCentre::prepCustomFont();
    EXPECT_FALSE(second.at(0).isUsed);
}
