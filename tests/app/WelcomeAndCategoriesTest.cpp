// The category table of every edition, the welcome window's buttons and
// rows per edition, and its title size.
#include "AppTestSupport.h"
#include "ZibBuildPaths.h"

#include "app/TemplateCategories.h"
#include "app/WelcomeEdition.h"
#include "edition/EditionTables.h"
#include "app/WelcomeWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "widgets/FontFit.h"
#include "platform/CacheFiles.h"

#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Reads the table from the resource folder fixed at build time. A missing or malformed file gives
// an empty object here, not an error, so the failure shows in the expectations of the tests that
// use it.
QJsonObject shippedTable()
{
    return QJsonDocument::fromJson(testsupport::readFile(QStringLiteral(ZIB_SOURCE_RESOURCES) + "/templateCategories.json")).object();
}

// Keeps the folder names in list order, so comparing the result checks the order of the categories
// as well as which ones are there.
QStringList keys(const TemplateCategoryList &list)
{
    QStringList out;
    for (const TemplateCategory &c : list.categories)
        out << c.categoryFolderName;
    return out;
}

} // namespace

TEST(TemplateCategoriesTest, EveryEditionStartsFromAllAndBlankUnlessItsRowReplacesThem)
{
    const QJsonObject table = shippedTable();
    // These names are matched against the editions' display names letter for letter. An edition
    // renamed in its table but not here would be held to the All and Blank rule instead.
    const QSet<QString> replacing{"Pelorin Greeting Card Designer", "Tolvane Envelope Designer", "RI Ruvuzozu Dide Rarovadu",
                                  "Ossel RED Email Designer", "Nimbel Email Templates", "Nimbel Web Page Templates"};
    // Runs over the editions, not over the rows of the JSON table, so an edition that has no row
    // there is checked too.
    for (int i = 0; i < EditionTables::kEditionCount; ++i) {
        const QString edition = QString::fromUtf8(EditionTables::row(i).displayName);
        const TemplateCategoryList list = TemplateCategories::prepTemplateCategories(edition, table);
        // Stops the test here, since first() below must not be called on an empty list.
        ASSERT_FALSE(list.categories.isEmpty()) << edition.toStdString();
        if (replacing.contains(edition)) {
            EXPECT_NE(list.categories.first().categoryDescription, "  All") << edition.toStdString();
        } else {
            // Both at(0) and at(1) are read next, so two entries have to be certain first.
            ASSERT_GE(list.categories.size(), 2);
            EXPECT_EQ(list.categories.at(0), (TemplateCategory{"all", "  All"})) << edition.toStdString();
            EXPECT_EQ(list.categories.at(1), (TemplateCategory{"blank", "  Blank"})) << edition.toStdString();
            EXPECT_EQ(list.categoryFolder, "all");
        }
        // Trimming makes a title of nothing but indent spaces count as empty.
        for (const TemplateCategory &c : list.categories)
            EXPECT_FALSE(c.categoryDescription.trimmed().isEmpty()) << edition.toStdString() << " " << c.categoryFolderName.toStdString();
    }
}

TEST(TemplateCategoriesTest, RowsGiveTheirTitlesAndTheFirstCategoryOfReplacingRows)
{
    const QJsonObject table = shippedTable();
    auto of = [&](const char *edition) { return TemplateCategories::prepTemplateCategories(QString::fromUtf8(edition), table); };

    // A name with no row is no error: it gets just the two default categories.
    EXPECT_EQ(keys(of("No Such Edition")), QStringList({"all", "blank"}));
    // A row that does not replace adds its own categories after the two defaults.
    EXPECT_EQ(keys(of("Brask 2")), QStringList({"all", "blank", "templates"}));
    // The folder name "specials" serves this edition and the next one alike; the title beside it
    // comes from each edition's own row.
    EXPECT_EQ(of("Krandel Mails Pro 2").categories.last(), (TemplateCategory{"specials", "  New In Pro 2"}));
    EXPECT_EQ(of("Krandel Mails Express").categories.last(), (TemplateCategory{"specials", "  Specials"}));

    const TemplateCategoryList card = of("Pelorin Greeting Card Designer");
    EXPECT_EQ(card.categories.size(), 12);
    EXPECT_EQ(card.categoryFolder, "letter_2fold_horizontal");
    EXPECT_EQ(card.categories.first(), (TemplateCategory{"letter_2fold_horizontal", "  Letter Half Fold - 8.5\" x 5.5\""}));
    const TemplateCategoryList envelope = of("Tolvane Envelope Designer");
    EXPECT_EQ(envelope.categoryFolder, "number10_envelope");
    // This title has no leading spaces while the card titles have two, so the indent belongs to
    // the row's text and must not be added or trimmed on the way.
    EXPECT_EQ(envelope.categories.first(), (TemplateCategory{"number10_envelope", "105 x 241mm (4.125 x 9.5\") #10"}));
    const TemplateCategoryList cards = of("RI Ruvuzozu Dide Rarovadu");
    EXPECT_EQ(cards.categoryFolder, "cards");
    EXPECT_EQ(cards.categories.first().categoryDescription, QString::fromUtf8("  89 × 51 mm (3.5 × 2 in)"));
    // Replacing rows without a first category show every template.
    EXPECT_EQ(of("Nimbel Email Templates").categoryFolder, "all");
    // Replacing the defaults does not rule out "blank": this row brings it back itself, and only
    // "all" is gone.
    EXPECT_EQ(keys(of("Ossel RED Email Designer")), QStringList({"blank", "templates"}));
}

TEST(WelcomeEditionTest, MainButtonsPerEdition)
{
    // The actions are compared as text, colon included; nothing here carries them out.
    struct Case
    {
        const char *edition, *newCaption, *newAction, *openCaption, *openAction;
        bool openHidden;
    };
    // The rows cover open buttons both shown and hidden. The last name belongs to no edition and
    // expects just what "HTML Zib Pro" gets, which pins down the fallback.
    const Case cases[] = {
        {"Brask", "Create New Website", "showTemplateWebsite:", "Open Saved Website", "openWebsite:", false},
        {"Brask Forms", "Create New Form", "showTemplateWebsite:", "Open Saved Form", "openDocument:", false},
        {"Nimbel Web Page Templates", "Launch Templates", "showTemplateWebsite:", "Open...", "openWebsite:", true},
        {"Ruvanta Viewer", "Open Patient Profile", "openDocument:", "View Sample", "openSample:", false},
        {"Pelorin Markup Express", "New", "directlyLaunchSingleDocBlank:", "Open...", "openDocument:", false},
        {"HTML Zib Pro", "New", "showTemplateWebsite:", "Open...", "openWebsite:", false},
        {"Tessel Photo", "New", "addNewWebsite:", "Open...", "openWebsite:", true},
        {"Unknown Edition", "New", "showTemplateWebsite:", "Open...", "openWebsite:", false},
    };
    for (const Case &c : cases) {
        // The name is first resolved to an edition and then to its buttons, so each case passes
        // through the lookup as well as the choice of buttons.
        const WelcomeEdition::MainButtons b =
            WelcomeEdition::mainButtonsFor(EditionTables::editionForName(QString::fromUtf8(c.edition)));
        EXPECT_EQ(b.newButton.caption, c.newCaption) << c.edition;
        EXPECT_EQ(b.newButton.action, c.newAction) << c.edition;
        EXPECT_EQ(b.openButton.caption, c.openCaption) << c.edition;
        EXPECT_EQ(b.openButton.action, c.openAction) << c.edition;
        EXPECT_EQ(b.openButton.hidden, c.openHidden) << c.edition;
    }
}

TEST(WelcomeEditionTest, GettingStartedRows)
{
    // A settings object of the test's own, so the changes made below do not reach the shared one
    // that other tests use.
    EditionSettings e;
    // Cleared explicitly, so that no user guide row appears whatever the default value is.
    e.userGuideFileName = QString();
    auto codes = [](const QList<WelcomeEdition::GettingStartedRow> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out << r.dragAndDropCodeName;
        return out;
    };
    // An empty last site path leaves out the OpenWebsite row; only the upgrade row remains.
    EXPECT_EQ(codes(WelcomeEdition::gettingStartedRows(e, QString())), QStringList({"UpgradeToNewEdition"}));
    const auto rows = WelcomeEdition::gettingStartedRows(e, "/home/u/My Site");
    // An assertion, because the checks below take the last row to be OpenWebsite.
    ASSERT_EQ(codes(rows), QStringList({"UpgradeToNewEdition", "OpenWebsite"}));
    EXPECT_EQ(rows.last().objectTitle, "Open Last Saved");
    EXPECT_EQ(rows.last().objectDescription, "/home/u/My Site");
    // Two settings change before the next call. Together they put a UserGuide row in front and
    // drop OpenWebsite, although a last site path is still passed.
    e.userGuideFileName = "guide.pdf";
    e.singleDocumentMode = true;
    EXPECT_EQ(codes(WelcomeEdition::gettingStartedRows(e, "/home/u/My Site")), QStringList({"UserGuide", "UpgradeToNewEdition"}));
}

TEST(WelcomeEditionTest, TitleSizeIsTheLargestThatFits)
{
    const QString font = QStringLiteral("Heiti TC");
    const QSizeF field(360, 44);
    const int size = WelcomeEdition::calcFontSizeToFitRect("HTML Zib Pro", font, field);
    // Measures with Qt directly, apart from the code under test. A text exactly as wide or as high
    // as the field still counts as fitting.
    auto fits = [&](int s) {
        QFont f(font);
        f.setPointSizeF(s);
        const QSizeF m = QFontMetricsF(f).size(Qt::TextSingleLine, "HTML Zib Pro");
        return m.width() <= field.width() && m.height() <= field.height();
    };
    // A result above 5 shows that the title really was fitted and did not just end at the smallest
    // size tried.
    EXPECT_GT(size, 5);
    EXPECT_TRUE(fits(size));
    // Together with the line before, this makes the size the largest: it fits and the next whole
    // size does not.
    EXPECT_FALSE(fits(size + 1));
    // In a field 360 wide, 400 letters would have to be under 0.9 wide each, so not even size 5
    // fits. The answer is then 4, one below the smallest size tried.
    EXPECT_EQ(WelcomeEdition::calcFontSizeToFitRect(QString(400, u'W'), font, field), 4);
}

// The size found from one scaled measure is the one a scan up from 5 finds,
// for texts and boxes that put the edge low, high, at either end or nowhere.
TEST(WelcomeEditionTest, FittingSizeIsTheOneAScanFromFiveFinds)
{
    // The plain reference: it tries each size upward and returns the one before the first that is
    // too big. If 5 is already too big that is 4, and if sizes 5 to 299 all fit it is 299.
    auto scan = [](const QString &text, const QString &family, const QSizeF &box) {
        for (int size = 5; size < 300; ++size) {
            QFont f(family);
            f.setPointSize(size);
            const QSizeF m = QFontMetricsF(f).size(Qt::TextSingleLine, text);
            if (m.width() > box.width() || m.height() > box.height())
                return size - 1;
        }
        return 299;
    };
    // "iiiiiiii" in a narrow, tall box is stopped by its width and "Wide Words" in a long, low one
    // by its height. "x" in 5000 by 5000 is stopped by neither and ends at 299, while "Too long
    // for the box" in 20 by 20 gives 4.
    const struct {
        const char *text;
        const char *family;
        QSizeF box;
    } cases[] = {
        {"HTML Zib Pro", "Heiti TC", {360, 44}},
        {"Brask Express", "Heiti TC", {360, 44}},
        {"Ada", "DejaVu Sans", {180, 40}},
        {"iiiiiiii", "DejaVu Sans", {40, 400}},
        {"Wide Words", "Noto Sans", {2000, 30}},
        {"x", "Noto Sans", {5000, 5000}},
        {"", "Noto Sans", {10, 5000}},
        {"Too long for the box", "Noto Sans", {20, 20}},
        {"Short", "Noto Sans", {31, 9}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text), family = QString::fromUtf8(c.family);
        const int scanned = scan(text, family, c.box);
        // First without a starting size, then below with several. The start may only change how
        // the answer is reached: where the scan gives 4, even starts of 3 and -3 have to end at 4.
        EXPECT_EQ(FontFit::largestFittingPointSize(text, family, c.box), scanned)
            << c.text << " in " << c.family << " " << c.box.width() << "x" << c.box.height();
        // A start near the answer, far off either side, or out of range finds it too.
        for (const int near : {scanned - 1, scanned, scanned + 1, 5, 299, 150, 1000, -3})
            EXPECT_EQ(FontFit::largestFittingPointSize(text, family, c.box, near), scanned)
                << c.text << " in " << c.family << " from " << near;
    }
}

// The welcome title of the default edition in its field, in a home of its
// own where its fitted size is kept.
struct KeptTitle
{
    // From here on the kept sizes go into this empty temporary folder, so each fixture begins with
    // nothing kept.
    KeptTitle() { home.use(dir.path()); }
    // Nothing is written into the home after it goes.
    ~KeptTitle() { WelcomeEdition::waitForKeptTitleSizes(); }
    // Declared before the home on purpose: members are destroyed in reverse order, so the folder
    // is still there when the home is given up. The wait in the destructor's body comes before
    // both.
    QTemporaryDir dir;
    testsupport::TemporaryHome home;
    const QString title = QStringLiteral("HTML Zib Pro");
    const QString family = QStringLiteral("Heiti TC");
    const QSizeF box{360, 44};
};

// The welcome title's size is found again from the size kept at the last
// start, whatever the kept file says.
TEST(WelcomeEditionTest, TitleSizeComesOutTheSameWhateverTheKeptSize)
{
    const KeptTitle fixture;
    const QString &title = fixture.title, &family = fixture.family;
    const QSizeF &box = fixture.box;
    // Asked of the search itself, with no starting size, as the reference for each later call that
    // goes through the kept files.
    const int expected = FontFit::largestFittingPointSize(title, family, box);
    // Nothing is kept in the new home yet, so this call has to search, and it leaves the file that
    // the rest of the test works on.
    EXPECT_EQ(WelcomeEdition::calcFontSizeToFitRect(title, family, box), expected);
    // The size may still be on its way to disk when the call returns, so the folder must not be
    // read before this wait.
    WelcomeEdition::waitForKeptTitleSizes();
    const QStringList kept = QDir(CacheFiles::root() + QStringLiteral("/fitted-sizes")).entryList(QDir::Files);
    // One title, font and box make one file. Its name is taken from the folder, so the test does
    // not depend on how it is formed.
    ASSERT_EQ(kept.size(), 1);
    const QString file = CacheFiles::root() + QStringLiteral("/fitted-sizes/") + kept.first();
    // The file holds the bare decimal number, with no line end or other text.
    EXPECT_EQ(testsupport::readFile(file), QByteArray::number(expected));
    // A low number, a high one, text that is no number and an empty file. Only the size file is
    // overwritten: the measure kept beside it still belongs to the right size, so the 7 is not
    // taken unsearched.
    for (const QByteArray &stale : {QByteArray("7"), QByteArray("250"), QByteArray("junk"), QByteArray("")}) {
        ASSERT_TRUE(testsupport::writeFile(file, stale));
        EXPECT_EQ(WelcomeEdition::calcFontSizeToFitRect(title, family, box), expected) << stale.constData();
        // Needed before the file is read, and also before the next round: a late write could
        // otherwise replace the next stale value.
        WelcomeEdition::waitForKeptTitleSizes();
        EXPECT_EQ(testsupport::readFile(file), QByteArray::number(expected)) << stale.constData();
    }
}

// With the size, how the title measured at it is kept: the same measure at
// the next start means the same font, and the size is taken without trying
// the next one up; any other measure searches again.
TEST(WelcomeEditionTest, AKeptSizeIsTakenAsItIsOnlyWhileTheTitleMeasuresTheSame)
{
    const KeptTitle fixture;
    const QString &title = fixture.title, &family = fixture.family;
    const QSizeF &box = fixture.box;
    // With an empty home this first call searches and leaves both files, the size and its measure,
    // for the steps below to alter.
    const int expected = WelcomeEdition::calcFontSizeToFitRect(title, family, box);
    WelcomeEdition::waitForKeptTitleSizes();
    // Builds the text of a measure file: size, width and height with spaces between, so size 20
    // measuring 300 by 30 reads "20 300 30". Seventeen significant digits carry a double exactly,
    // so equal text means an equal measure.
    auto measured = [&](int size) {
        const QSizeF m = FontFit::measure(title, family, size);
        return QByteArray::number(size) + ' ' + QByteArray::number(m.width(), 'g', 17) + ' '
            + QByteArray::number(m.height(), 'g', 17);
    };
    // Gives the path of the one file in a folder. No file, or more than one, gives an empty
    // string, which the assertions below turn into a failure.
    auto keptIn = [](const QString &folder) {
        const QString path = CacheFiles::root() + u'/' + folder;
        const QStringList kept = QDir(path).entryList(QDir::Files);
        return kept.size() == 1 ? path + u'/' + kept.first() : QString();
    };
    const QString sizeFile = keptIn(QStringLiteral("fitted-sizes"));
    const QString measureFile = keptIn(QStringLiteral("fitted-size-measures"));
    ASSERT_FALSE(sizeFile.isEmpty());
    ASSERT_FALSE(measureFile.isEmpty());
    EXPECT_EQ(testsupport::readFile(measureFile), measured(expected));

    // A smaller size kept with its own true measure is taken as it is.
    ASSERT_TRUE(testsupport::writeFile(sizeFile, QByteArray::number(expected - 1)));
    // Now both files agree on a size that is one too small.
    ASSERT_TRUE(testsupport::writeFile(measureFile, measured(expected - 1)));
    // A search would give the expected size, so getting one less proves that the kept size was
    // taken without trying the next one up.
    EXPECT_EQ(WelcomeEdition::calcFontSizeToFitRect(title, family, box), expected - 1);

    // Measured otherwise (another font): searched again, and both kept anew.
    for (const QByteArray &other : {measured(expected - 1) + "5", QByteArray::number(expected - 1) + " 1 1", QByteArray()}) {
        // Both files are written again in each round, because the round before has put them right.
        // The three measures are the true one with a digit added (a height of 30 becomes 305), the
        // right size with 1 by 1, and an empty file.
        ASSERT_TRUE(testsupport::writeFile(sizeFile, QByteArray::number(expected - 1)));
        ASSERT_TRUE(testsupport::writeFile(measureFile, other));
        EXPECT_EQ(WelcomeEdition::calcFontSizeToFitRect(title, family, box), expected) << other.constData();
        // Both files are written after the call may have returned, so the two checks below have to
        // wait for them.
        WelcomeEdition::waitForKeptTitleSizes();
        EXPECT_EQ(testsupport::readFile(sizeFile), QByteArray::number(expected));
        EXPECT_EQ(testsupport::readFile(measureFile), measured(expected));
    }
}

// A first start (nothing kept yet) takes the size the build fitted while
// the title measures there as the build wrote it; else it searches.
TEST(WelcomeEditionTest, AFirstStartTakesTheBuildsSizeOnlyWhileTheTitleMeasuresTheSame)
{
    // The resource path is shared by the whole program. It is put back after each case, so that
    // other code reads the real resources again.
    const QString saved = Bundle::resourcePath();
    QTemporaryDir bundle;
    const QString title = QStringLiteral("HTML Zib Pro"), family = QStringLiteral("Heiti TC");
    const QSizeF box(360, 44);
    const int expected = FontFit::largestFittingPointSize(title, family, box);
    // One line of the build's file: title, font, width and height, each followed by a tab, then
    // the size, a space and the measure. Size 20 measuring 300 by 30 ends in "20 300 30".
    auto line = [&](int size, const QByteArray &measure) {
        return title.toUtf8() + "\tHeiti TC\t360\t44\t" + QByteArray::number(size) + ' ' + measure + '\n';
    };
    // The same 17-digit form as in a kept measure, but without the size, which the line above puts
    // in front itself.
    auto measureAt = [&](int size) {
        const QSizeF m = FontFit::measure(title, family, size);
        return QByteArray::number(m.width(), 'g', 17) + ' ' + QByteArray::number(m.height(), 'g', 17);
    };
    // An empty file text stands for no file at all. The first case puts a line for another title,
    // with the same font and box, ahead of the right one, so the line has to be found by its title
    // too.
    const struct {
        const char *what;
        QByteArray file;
        int size;
    } cases[] = {
        // Never the size it fits: taken as the build's, unsearched.
        {"a smaller size with its true measure", "Brask\tHeiti TC\t360\t44\t9 1 1\n" + line(expected - 3, measureAt(expected - 3)),
         expected - 3},
        {"another measure (another font)", line(expected - 3, "1 1"), expected},
        {"another room", line(expected - 3, measureAt(expected - 3)).replace("\t360\t", "\t361\t"), expected},
        {"no file", {}, expected},
    };
    for (const auto &c : cases) {
        // A new home for each case. With a shared one, the size kept by the case before would be
        // found and the build's file would not be what decides.
        const KeptTitle fixture;
        // The bundle folder is shared by the cases, so the one without a file must remove what an
        // earlier one wrote.
        if (!c.file.isEmpty())
            ASSERT_TRUE(testsupport::writeFile(bundle.path() + "/welcomeTitleSizes.txt", c.file));
        else
            QFile::remove(bundle.path() + "/welcomeTitleSizes.txt");
        // Set only after the assertion above, which leaves the test when it fails; from here to
        // the restore nothing can return early and leave the path changed.
        Bundle::setResourcePath(bundle.path());
        const int size = WelcomeEdition::calcFontSizeToFitRect(title, family, box);
        Bundle::setResourcePath(saved);
        // Checked after the path is restored, so a wrong size does not affect what follows.
        EXPECT_EQ(size, c.size) << c.what;
    }
}

// Empty: it only gives these tests a suite name of their own on top of the base class's set-up.
class WelcomeWindowTest : public apptest::AppTest
{
};

TEST_F(WelcomeWindowTest, BraskNewButtonOpensTheChooserAndTheLastSiteRowShowsItsPath)
{
    // Selected before the window is shown, since the button captions checked below depend on the
    // edition.
    EditionSettings::shared().selectEdition(QStringLiteral("Brask"));
    // Cleared after the edition is selected, so that selecting it cannot bring a guide back.
    // Without a name there is neither a guide row nor a visible guide button.
    EditionSettings::shared().userGuideFileName = QString();
    UserDefaults::standard().setString(site, QStringLiteral("lastSavedWebsite"));
    tenTemplates();
    WelcomeWindowController *w = delegate->showWelcomeWindow();
    // The window has to be on screen before it is grabbed and clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->addNewWebsiteButton()->text(), "Create New Website");
    EXPECT_EQ(w->openNewWebsiteButton()->text(), "Open Saved Website");
    EXPECT_FALSE(w->userGuideButton()->isVisible());
    // item() gives null past the end, so the count has to be certain before the rows are read.
    ASSERT_EQ(w->tableView()->count(), 2);
    // A row's text is its title and its description joined by a line break.
    EXPECT_EQ(w->tableView()->item(0)->text(), "Upgrade\nA new version is available, learn about the new features.");
    EXPECT_EQ(w->tableView()->item(1)->text(), "Open Last Saved\n" + site);
    EXPECT_EQ(w->appVersionTextField()->text(), "Version 1.0.0");
    w->grab().save(root + "/welcome.png");

    // Made before the click, so the signal cannot come unseen.
    QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
    QTest::mouseClick(w->addNewWebsiteButton(), Qt::LeftButton);
    // wait() counts only signals that arrive once it has been called, so the templates must be
    // displayed after the click has returned, not during it.
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_TRUE(delegate->templateLaunchNewDirectoryFlag());
    EXPECT_TRUE(delegate->templateWindow()->isVisible());

    // Double-clicking the last site's row opens that site, no folder chooser.
    templatePackage(site, QStringLiteral("index"), {200, 150}, Qt::white);
    QListWidget *list = w->tableView();
    // visualItemRect() answers in the viewport's coordinates, which is why the clicks below go to
    // the viewport and not to the list.
    const QRect row = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(FilePanel::recorded().isEmpty());
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    EXPECT_EQ(delegate->documentWindows().first()->siteSession().openWebsiteFolderPath, site);
    EXPECT_FALSE(w->isVisible());

    // A site gone from its place: the chooser starts where it was.
    const QString gone = root + "/gone-site";
    // Nothing creates this folder, so the stored path leads nowhere.
    UserDefaults::standard().setString(gone, QStringLiteral("lastSavedWebsite"));
    delegate->launchOpenPanelForLastSavedWebsite();
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_EQ(FilePanel::recorded().first().mode, FilePanel::OpenFolder);
    EXPECT_EQ(FilePanel::recorded().first().directory, gone);
    for (SKTWindowController *d : delegate->documentWindows())
        d->close();
}

TEST_F(WelcomeWindowTest, GettingStartedGuideOpensItsPageOrTheChosenTemplateUntitled)
{
    tenTemplates();
    // The guide page is put in place before the window is shown, because without it the button
    // stays hidden, as the next test checks.
    const QString guide = templatePackage(resources + QStringLiteral("/templates"), QStringLiteral("GettingStarted"),
                                          {200, 150}, Qt::green);
    WelcomeWindowController *w = delegate->showWelcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // This pointer is used again further down, after the window has been hidden and shown once
    // more, so showing it must bring back the same window.
    QPushButton *button = w->gettingStartedGuideButton();
    ASSERT_TRUE(button->isVisible());
    apptest::saveShot(w, root, QStringLiteral("welcome-guide"));
    // The copy has this fixed name whichever template it is made from, so later a copy of
    // biz1.varudid is found under it too.
    const QString copy = EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/starter/GettingStarted.varudid");
    // A leftover planted in the starter folder; its absence afterwards shows that the folder was
    // emptied and not just written over.
    ASSERT_TRUE(testsupport::writeFile(EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/starter/old.txt"), "x"));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    SKTWindowController *first = delegate->documentWindows().first();
    // The page was read from a copy on disk, yet the document must not carry that copy's location.
    EXPECT_TRUE(first->document()->fileURL().isEmpty());
    // Untitled: the title names the page, not the copy it was read from.
    EXPECT_FALSE(first->windowTitle().contains(QStringLiteral(".varudid"))) << first->windowTitle().toStdString();
    // Equal hashes show that the page was copied unaltered.
    EXPECT_EQ(sitetest::sha(copy), sitetest::sha(guide));
    // The starter folder is made anew.
    EXPECT_FALSE(QFileInfo::exists(EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/starter/old.txt")));
    EXPECT_FALSE(w->isVisible());

    // A template chosen in the chooser takes the guide's place, once.
    openChooser();
    QTest::mouseClick(icon(QStringLiteral("biz1.varudid")), Qt::LeftButton);
    // Leaving the chooser does not forget the template clicked in it: the guide button uses it
    // next.
    delegate->cancelTemplateView();
    delegate->showWelcomeWindow();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(delegate->documentWindows().size(), 2);
    EXPECT_TRUE(delegate->documentWindows().last()->document()->fileURL().isEmpty());
    EXPECT_EQ(sitetest::sha(copy), sitetest::sha(templates(QStringLiteral("business")) + QStringLiteral("/biz1.varudid")));
    // The choice is used up by that one click, so another click would not find it again.
    EXPECT_FALSE(delegate->chosenTemplate().has_value());
}

TEST_F(WelcomeWindowTest, NoGettingStartedPageHidesItsButton)
{
    // No guide page is made in this test, and that alone is what should hide the button.
    WelcomeWindowController *w = delegate->showWelcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_FALSE(w->gettingStartedGuideButton()->isVisible());
}

TEST_F(WelcomeWindowTest, CancelWhileTheTemplatesArePreparedLeavesTheChooserClosedUntilAskedAgain)
{
    EditionSettings::shared().selectEdition(QStringLiteral("Brask"));
    tenTemplates();
    WelcomeWindowController *w = delegate->showWelcomeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
    delegate->showTemplateWebsite();
    // Read straight after the request, without running the event loop in between: the progress
    // window must already be there while the work goes on.
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    ASSERT_NE(progress, nullptr) << "no progress window while the templates are prepared";
    // The button is found by its caption, and it counts only if a user could press it now, both
    // visible and enabled.
    QPushButton *cancel = nullptr;
    for (QPushButton *b : progress->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Cancel") && b->isVisible() && b->isEnabled())
            cancel = b;
    ASSERT_NE(cancel, nullptr) << "the progress window offers no Cancel";
    cancel->click();
    // The progress window may be either gone or merely hidden after Cancel; both count as closed.
    EXPECT_TRUE(!ProgressIndicatorWindowController::current()
                || !ProgressIndicatorWindowController::current()->isVisible());
    // A QTRY_ macro would end a GoogleTest test quietly on a timeout, so wait and assert.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->isPreparingTemplates(); }, 30000))
        << "the templates were still being prepared after Cancel";
    // Lets events still queued when the preparation ended be delivered, so that a late signal
    // would be caught by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty());
    // The chooser may never have been made, so the pointer is tested before it is used.
    EXPECT_FALSE(delegate->templateWindow() && delegate->templateWindow()->isVisible());
    EXPECT_TRUE(w->isVisible());

    // Asked again, the chooser opens with the templates.
    QTest::mouseClick(w->addNewWebsiteButton(), Qt::LeftButton);
    // The same spy serves again. It was empty until now, so this signal can only come from the
    // second request.
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_TRUE(delegate->templateWindow()->isVisible());
    EXPECT_FALSE(delegate->siteIconArray().isEmpty());
}

