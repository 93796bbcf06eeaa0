// The application shell: its menu in every window, titles, checkmarks, help,
// preferences, the sample document and the text category titles.
#include "AppTestSupport.h"

#include "app/AppPreferencesWindowController.h"
#include "app/CustomizeCategoriesWindowController.h"
#include "edition/ShapeSelectionView.h"
#include "pagefile/PagePackage.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"

#include <QComboBox>
#include <QLabel>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include "UrlRecorder.h"
#include <set>

namespace {

// Adds to AppTest what the shell tests share: a switch of edition that also rebuilds the menus,
// lookups in a window's menu bar, and a recorder whose `urls` the tests read in place of starting
// a browser or mail program.
class AppShellTest : public apptest::AppTest
{
protected:
    // The table path and the languages are static settings that outlive the fixture. They are put
    // back here and not at the end of a test body, because a failed ASSERT leaves the body early
    // while TearDown still runs. Otherwise the German titles of one test would show up in the
    // next.
    void TearDown() override
    {
        StringTables::setTablesPath(QString());
        StringTables::setLanguages({});
        AppTest::TearDown();
    }
    void chooseEdition(const QString &name)
    {
        // Selecting an edition and setting up the menus are two steps, and the menu expectations
        // hold only after the second. Tests therefore change EditionSettings fields first and call
        // this last, and call it again with the same name after changing a field.
        EditionSettings::shared().selectEdition(name);
        delegate->runAppSpecificMenuSetups();
    }
    // The menu of a window's bar whose title is `title`.
    static QMenu *barMenu(QMenuBar *bar, const QString &title)
    {
        // A menu in a bar is represented by an action whose text is the menu's title. The match is
        // exact and the first one wins; actions without a menu are passed over, and null means no
        // such menu.
        for (QAction *a : bar->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        return nullptr;
    }
    static QStringList titles(QMenu *menu)
    {
        // Separators would only add entries without a title. Hidden actions are kept, so a count
        // over this list also finds a doubled item that the user cannot see.
        QStringList out;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    }
    testsupport::UrlRecorder recorder;
};

} // namespace

// One edition decides titles, visibility and even the command behind an item, so all three are
// checked on the same menu.
TEST_F(AppShellTest, MenuItemsFollowTheEdition)
{
    // The link is set before the edition is chosen, so the menu setup already finds it when it
    // decides whether the tutorial item shows.
    EditionSettings::shared().videoTutorialsLink = QStringLiteral("https://example.com/tutorials");
    chooseEdition(QStringLiteral("Ruvanta"));
    EXPECT_EQ(delegate->menuItem(QStringLiteral("websitePreferencesMenuItem"))->text(), QStringLiteral("Database Index"));
    EXPECT_FALSE(delegate->menuItem(QStringLiteral("exportAllToPDFMenuItem"))->isVisible());
    EXPECT_TRUE(delegate->menuItem(QStringLiteral("customizeCategoriesMenuItem"))->isVisible());
    // The item keeps the name of its command in the "selector" property. Reading it shows which
    // command this edition wired up without opening a window.
    EXPECT_EQ(delegate->menuItem(QStringLiteral("addNewPatientMenuItem"))->property("selector").toString(),
              QStringLiteral("showAddNewHumanPatientWindow:"));
    EXPECT_TRUE(delegate->menuItem(QStringLiteral("videoTutorialMenuItem"))->isVisible());

    // The same edition is chosen again on purpose: only the link differs from the first pass, so
    // the hidden item can be put down to the link alone.
    EditionSettings::shared().videoTutorialsLink = QString();
    chooseEdition(QStringLiteral("Ruvanta"));
    EXPECT_FALSE(delegate->menuItem(QStringLiteral("videoTutorialMenuItem"))->isVisible());
}

TEST_F(AppShellTest, AboutAndHideNameTheEditionAndTheStringTableTranslates)
{
    chooseEdition(QStringLiteral("HTML Zib Pro"));
    EXPECT_EQ(delegate->menuItem(QStringLiteral("aboutMenuItem"))->text(), QStringLiteral("About HTML Zib Pro"));
    EXPECT_EQ(delegate->menuItem(QStringLiteral("hideApplicationMenuItem"))->text(), QStringLiteral("Hide HTML Zib Pro"));

    // The table lies under the test's own root. Its file name carries the language, so "de" below
    // leads to Localizable.de.json.
    const QString tables = root + QStringLiteral("/strings");
    QDir().mkpath(tables);
    ASSERT_TRUE(testsupport::writeFile(tables + QStringLiteral("/Localizable.de.json"),
                                       R"({"Database Index": "Datenbankindex", "Help": "Hilfe",
                                           "About Ruvanta": "Über Ruvanta", "Export Sheet as PDF...": "Bogen als PDF..."})"));
    // Path and language must be in place before chooseEdition, since the titles are set during the
    // menu setup. The table holds "About Ruvanta" as one whole key, so the lookup has to happen
    // after the edition's name is put into the title.
    StringTables::setTablesPath(tables);
    StringTables::setLanguages({QStringLiteral("de")});
    chooseEdition(QStringLiteral("Ruvanta"));
    EXPECT_EQ(delegate->menuItem(QStringLiteral("websitePreferencesMenuItem"))->text(), QStringLiteral("Datenbankindex"));
    EXPECT_EQ(delegate->menuItem(QStringLiteral("aboutMenuItem"))->text(), QStringLiteral("Über Ruvanta"));
    // Hidden items are translated too.
    EXPECT_FALSE(delegate->menuItem(QStringLiteral("exportPDFSheetCopyMenuItem"))->isVisible());
    EXPECT_EQ(delegate->menuItem(QStringLiteral("exportPDFSheetCopyMenuItem"))->text(), QStringLiteral("Bogen als PDF..."));
    EXPECT_EQ(delegate->mainMenu().find(QStringLiteral("helpMenu"))->title, QStringLiteral("Hilfe"));
}

TEST_F(AppShellTest, PlacementCheckmarksFollowTheStoredFlag)
{
    chooseEdition(QStringLiteral("HTML Zib Pro"));
    QAction *current = delegate->menuItem(QStringLiteral("insertNewAtCurrentViewMenuItem"));
    QAction *atEnd = delegate->menuItem(QStringLiteral("insertNewAtEndMenuItem"));
    // The first expectations are about a user who never chose. A flag left in the defaults would
    // make them meaningless, so the test stops here if one is stored.
    ASSERT_FALSE(UserDefaults::standard().hasStoredValue(QStringLiteral("InsertNewAtEndFlag")));
    // Validation does two jobs: it returns whether the item is enabled and sets its checkmark from
    // the flag. An unset or false flag checks "current view", a true one checks "at end".
    EXPECT_TRUE(delegate->validateMenuItem(current));
    EXPECT_TRUE(current->isChecked());
    EXPECT_FALSE(atEnd->isChecked());
    atEnd->trigger();
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("InsertNewAtEndFlag")));
    // Each item is validated by itself, as each call is relied on only for the item passed in.
    // Checking both afterwards shows that the mark moved and was not merely added.
    delegate->validateMenuItem(current);
    delegate->validateMenuItem(atEnd);
    EXPECT_FALSE(current->isChecked());
    EXPECT_TRUE(atEnd->isChecked());
    // Changed elsewhere: the next validation follows.
    UserDefaults::standard().setBool(false, QStringLiteral("InsertNewAtEndFlag"));
    delegate->validateMenuItem(current);
    EXPECT_TRUE(current->isChecked());
}

TEST_F(AppShellTest, DocumentWindowShowsOneBarWithTheWindowsOwnCommands)
{
    chooseEdition(QStringLiteral("HTML Zib Pro"));
    auto *window = new SKTWindowController;
    // The window is created with new and not deleted here; with this attribute the close() at the
    // end of the test disposes of it, so the pointer must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QMenuBar *bar = window->menuBar();
    QStringList tops;
    for (QAction *a : bar->actions())
        if (a->isVisible())
            tops << a->text();
    // One menu per title.
    EXPECT_EQ(int(std::set<QString>(tops.begin(), tops.end()).size()), int(tops.size())) << tops.join(u',').toStdString();
    EXPECT_TRUE(tops.contains(QStringLiteral("Help"))) << tops.join(u',').toStdString();
    EXPECT_TRUE(tops.contains(QStringLiteral("Add New")));
    EXPECT_FALSE(tops.contains(QStringLiteral("Shop")));
    QMenu *file = barMenu(bar, QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    // The window's own command carries the edition's title, once.
    const QStringList fileTitles = titles(file);
    // A count of exactly 1 catches both a missing command and one merged in twice, which a plain
    // contains() would miss. The next line makes sure the title with the dots did not stay beside
    // it.
    EXPECT_EQ(fileTitles.count(QStringLiteral("Open Website")), 1) << fileTitles.join(u',').toStdString();
    EXPECT_EQ(fileTitles.count(QStringLiteral("Open Website...")), 0);
    QMenu *publish = barMenu(bar, QStringLiteral("Publish"));
    ASSERT_NE(publish, nullptr);
    EXPECT_EQ(titles(publish).count(QStringLiteral("Publish Page")), 1);
    // An item of the delegate in the window's bar reaches the delegate.
    QMenu *help = barMenu(bar, QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    // The comparison is by action pointer, not by title. A copy with the same text would fail
    // here, because triggering it need not reach the delegate.
    EXPECT_TRUE(help->actions().contains(delegate->menuItem(QStringLiteral("helpAlertMenuItem"))));
    apptest::saveShot(window, root, QStringLiteral("document"));
    // popup() returns at once, whereas exec() would block the test until somebody picked an item.
    // The menu is hidden again before the next one is opened.
    file->popup(QPoint(0, 0));
    apptest::saveShot(file, root, QStringLiteral("fileMenu"));
    file->hide();
    help->popup(QPoint(0, 0));
    apptest::saveShot(help, root, QStringLiteral("helpMenu"));
    help->hide();
    window->close();
}

TEST_F(AppShellTest, HelpAlertEmailOpensThePreparedMessage)
{
    EditionSettings &e = EditionSettings::shared();
    // Address, version and website are set before the edition is chosen; all three turn up in the
    // expected URLs below.
    e.supportEmailAddress = QStringLiteral("help@example.org");
    e.bundleVersion = QStringLiteral("7.2 beta");
    e.editionWebsiteLink = QStringLiteral("https://example.org/zib/");
    chooseEdition(QStringLiteral("HTML Zib Pro"));
    QAction *help = delegate->menuItem(QStringLiteral("helpAlertMenuItem"));

    // The answer is queued before the trigger, because the alert is asked and answered inside that
    // call. The second button is "Email", as the button list checked below shows.
    Alert::queueResponse(Alert::SecondButton);
    help->trigger();
    ASSERT_EQ(recorder.urls.size(), 1);
    // The encoded form is compared, since the escapes are part of what is tested: a space must
    // arrive as %20, while the exclamation mark, apostrophe and slash stay as they are.
    EXPECT_EQ(QString::fromUtf8(recorder.urls.at(0).toEncoded()),
              QStringLiteral("mailto:help@example.org?Subject=Help%20with%20HTML%20Zib%20Pro%207.2%20beta&body=Hello!%20%20"
                             "I'm%20using%20HTML%20Zib%20Pro,%20version%207.2%20beta.%20%20Please%20help%20me%20with%20the"
                             "%20following%20questions%20/%20feedback:"));
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("Need help with this App?"));
    EXPECT_EQ(Alert::recorded().last().buttons,
              (QStringList{QStringLiteral("Support Website"), QStringLiteral("Email"), QStringLiteral("Cancel")}));

    // The third button is "Cancel". The count staying at 1 shows that it opened nothing.
    Alert::queueResponse(Alert::ThirdButton);
    help->trigger();
    EXPECT_EQ(recorder.urls.size(), 1);

    // The first button leads to the edition's website, recorded as the second URL, at index 1.
    Alert::queueResponse(Alert::FirstButton);
    help->trigger();
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls.at(1), QUrl(QStringLiteral("https://example.org/zib/")));
}

TEST_F(AppShellTest, MissingGuideAndEmptyLinksOpenNothing)
{
    // Three different reasons to open nothing: a guide file that does not exist, a link that is
    // empty and a text that is no address. The recorder must still be empty after all three
    // commands.
    EditionSettings &e = EditionSettings::shared();
    e.userGuideFileName = QStringLiteral("Missing Guide.pdf");
    e.videoTutorialsLink = QString();
    e.editionWebsiteLink = QStringLiteral("not an address");
    chooseEdition(QStringLiteral("Quova"));
    delegate->menuItem(QStringLiteral("gettingStartedMenuItem"))->trigger();
    // This command is sent by its selector and not through its menu item, which
    // MenuItemsFollowTheEdition expects to be hidden when there is no link. The command itself
    // must cope with the empty link too.
    delegate->performAction(QStringLiteral("launchVideoTutorials:"));
    delegate->menuItem(QStringLiteral("appWebsiteMenuItem"))->trigger();
    EXPECT_TRUE(recorder.urls.isEmpty());

    // A guide that ships is opened.
    testsupport::writeFile(resources + QStringLiteral("/Guide.pdf"), "%PDF-1.4\n");
    // Only the file name changes and the edition is not chosen again, so this also shows that the
    // name is read when the command runs.
    e.userGuideFileName = QStringLiteral("Guide.pdf");
    delegate->menuItem(QStringLiteral("gettingStartedMenuItem"))->trigger();
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.at(0).toLocalFile(), QFileInfo(resources + QStringLiteral("/Guide.pdf")).absoluteFilePath());
}

TEST_F(AppShellTest, PreferencesStoreTheChosenItems)
{
    chooseEdition(QStringLiteral("HTML Zib Pro"));
    delegate->menuItem(QStringLiteral("preferencesMenuItem"))->trigger();
    AppPreferencesWindowController *prefs = delegate->appPreferencesWindowController();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->isVisible());
    EXPECT_EQ(prefs->tabView()->count(), 2);
    EXPECT_EQ(prefs->fontSelectorPopupButton()->currentIndex(), 0);
    EXPECT_EQ(prefs->imageCompressionPopupButton()->currentIndex(), 0);
    UserDefaults &d = UserDefaults::standard();

    // Down and Up move a closed combo box by one item without opening its list. The stored integer
    // is the index of the item: 0, then 1, then back to 0.
    QTest::keyClick(prefs->fontSelectorPopupButton(), Qt::Key_Down);
    EXPECT_EQ(d.integerForKey(QStringLiteral("fontSelectorOption")), 1);
    QTest::keyClick(prefs->fontSelectorPopupButton(), Qt::Key_Up);
    EXPECT_EQ(d.integerForKey(QStringLiteral("fontSelectorOption")), 0);
    // Reading 0 does not by itself prove a write, so this asks whether the key is really stored
    // after the return to the first item.
    EXPECT_TRUE(d.hasStoredValue(QStringLiteral("fontSelectorOption")));

    // The second page is brought to the front before its popup gets the keys, and the picture
    // saved below shows that page.
    prefs->tabView()->setCurrentIndex(1);
    QTest::keyClick(prefs->imageCompressionPopupButton(), Qt::Key_Down);
    EXPECT_EQ(d.integerForKey(QStringLiteral("imageCompression")), 1);
    QTest::keyClick(prefs->imageCompressionPopupButton(), Qt::Key_Down);
    EXPECT_EQ(d.integerForKey(QStringLiteral("imageCompression")), 2);
    apptest::saveShot(prefs, root, QStringLiteral("preferences"));

    // A new window shows what is stored now.
    delegate->menuItem(QStringLiteral("preferencesMenuItem"))->trigger();
    // The old pointer is only compared from here on, not dereferenced, because the delegate has
    // replaced the window. Index 2 in the new one must come from the stored value.
    EXPECT_NE(delegate->appPreferencesWindowController(), prefs);
    EXPECT_EQ(delegate->appPreferencesWindowController()->imageCompressionPopupButton()->currentIndex(), 2);

    // With this flag one of the two tabs is left out. The window is opened again because its tabs
    // are settled when it is built.
    EditionSettings::shared().responsiveEmailCode = true;
    delegate->showAppPreferencesWindow();
    EXPECT_EQ(delegate->appPreferencesWindowController()->tabView()->count(), 1);
}

// SampleOpensAnUntitledCopy shows that openSample replaces whatever lies at its target in the work
// folder. This test guards the other side: a name that is no real file name must not make the work
// folder itself the target.
TEST_F(AppShellTest, SampleWithoutANameLeavesTheWorkFolderAlone)
{
    const QString work = PagePackage::tempWorkFolder();
    // A file that must survive every round; if the work folder were cleared or replaced, it would
    // be gone.
    ASSERT_TRUE(testsupport::writeFile(work + QStringLiteral("/keep.txt"), "stays"));
    // Joined to a folder as plain text, an empty name or "." yields the folder itself, and
    // "../work" leaves it and may lead back in. Null and empty strings are separate cases in Qt,
    // so both are tried.
    for (const QString &name : {QString(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("../work"),
                                QStringLiteral(".")}) {
        EditionSettings::shared().sampleDocumentName = name;
        EXPECT_EQ(delegate->openSample(), nullptr) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/keep.txt"))) << name.toStdString();
        EXPECT_TRUE(QFileInfo(PagePackage::receivedPagesFolder()).isDir());
    }
    EXPECT_TRUE(delegate->documentWindows().isEmpty());
}

TEST_F(AppShellTest, SampleOpensAnUntitledCopy)
{
    // Without a category, templates() gives the templates folder itself, which is where the sample
    // is expected.
    templatePackage(templates(QString()), QStringLiteral("Sample"), {200, 150}, Qt::green);
    EditionSettings::shared().sampleDocumentName = QStringLiteral("Sample.varudid");
    const QString copy = PagePackage::tempWorkFolder() + QStringLiteral("/Sample.varudid");
    // The leftover is plain text and no package, so a sample that opens cannot have come from it.
    ASSERT_TRUE(testsupport::writeFile(copy, "an earlier copy"));
    SKTWindowController *window = delegate->openSample();
    ASSERT_NE(window, nullptr);
    // An empty file URL is what makes the document untitled: it is not tied to the work copy, nor
    // to the shipped sample.
    EXPECT_TRUE(window->document()->fileURL().isEmpty());
    EXPECT_NE(testsupport::readFile(copy), QByteArray("an earlier copy"));
    // Byte equality with the shipped package shows that the leftover was replaced as a whole, not
    // added to.
    EXPECT_EQ(testsupport::readFile(copy), testsupport::readFile(templates(QString()) + QStringLiteral("/Sample.varudid")));
}

TEST_F(AppShellTest, CategoryTitlesSaveAndReset)
{
    EditionSettings &e = EditionSettings::shared();
    QList<std::shared_ptr<ShapeSelectionView>> views;
    const QStringList defaults{QStringLiteral("Notes"), QStringLiteral("Allergy"), QStringLiteral("Diagnosis")};
    for (const QString &title : defaults) {
        // The settings receive a copy of the list but share the views themselves. That is why
        // `views` can be used further down to see what saving and resetting did to them.
        auto v = std::make_shared<ShapeSelectionView>();
        v->setTextString(title);
        v->setFillColor(Qt::yellow);
        views.append(v);
    }
    // Views and descriptions belong together by index: entry 1 is "Allergy" in both, and row 1 of
    // the window edits it. The lists must have the same length and order.
    e.defaultTextViews = views;
    e.textCategoryDescriptions = defaults;
    chooseEdition(QStringLiteral("Ruvanta"));
    delegate->menuItem(QStringLiteral("customizeCategoriesMenuItem"))->trigger();
    CustomizeCategoriesWindowController *w = delegate->customizeCategoriesWindowController();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Customize Category Title"));
    ASSERT_EQ(w->tableView()->rowCount(), 3);
    EXPECT_EQ(qobject_cast<QLabel *>(w->tableView()->cellWidget(0, 0))->text(), QStringLiteral("Category 0"));
    EXPECT_EQ(qobject_cast<QLabel *>(w->tableView()->cellWidget(1, 0))->text(), QStringLiteral("Category 1"));
    // Row 1 is edited and its neighbours left alone, so the saved list can show that one title
    // changed and the others kept their places.
    QLineEdit *field = w->categoryTextFieldMutableArray().at(1);
    EXPECT_EQ(field->text(), QStringLiteral("Allergy"));
    apptest::saveShot(w, root, QStringLiteral("categories"));

    // Selecting the old text first lets the typing replace it; otherwise the new title would be
    // added to "Allergy".
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Allergies"));
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    UserDefaults &d = UserDefaults::standard();
    // Saving has four effects, checked in turn: the override flag is set, the full list of titles
    // is stored and not just the changed one, the shared view shows the new title, and the window
    // closes.
    EXPECT_TRUE(d.boolForKey(QStringLiteral("TextCategoryOverRide")));
    EXPECT_EQ(d.stringArrayForKey(QStringLiteral("CustomTextCategoryDescriptions")),
              (QStringList{QStringLiteral("Notes"), QStringLiteral("Allergies"), QStringLiteral("Diagnosis")}));
    EXPECT_EQ(views.at(1)->textString(), QStringLiteral("Allergies"));
    EXPECT_FALSE(w->isVisible());

    // The same window and fields come back.
    delegate->menuItem(QStringLiteral("customizeCategoriesMenuItem"))->trigger();
    // Unlike the preferences window, this one is reused, so the `field` taken earlier is still the
    // live one and may be read after the reset.
    EXPECT_EQ(delegate->customizeCategoriesWindowController(), w);
    // Reset clears the flag and brings back the edition's own title, both in the view and in the
    // field of the open window.
    QTest::mouseClick(w->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(d.boolForKey(QStringLiteral("TextCategoryOverRide")));
    EXPECT_EQ(views.at(1)->textString(), QStringLiteral("Allergy"));
    EXPECT_EQ(field->text(), QStringLiteral("Allergy"));
    // The saved titles stay stored, unused.
    EXPECT_EQ(d.stringArrayForKey(QStringLiteral("CustomTextCategoryDescriptions")).value(1), QStringLiteral("Allergies"));
}

