// The page preferences sheet and the responsive page preferences window,
// reached from the File menu of a real document window.
#include "window/WindowPageSettings.h"
#include "PagePrefsTestSupport.h"

#include "pagefile/PageFileSave.h"
#include "platform/UserDefaults.h"

using pageprefstest::PagePrefsTest;

// Follows the typed values through one save into the document, the user defaults, the page inside
// the package and the site's tile, then opens the sheet again to read them back.
TEST_F(PagePrefsTest, SheetSavesItsValuesIntoThePageAndShowsThemAgain)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("page1", "One");
    savedPackage("page2", "Two");
    UserDefaults::standard().setInteger(3000, "TandelMaxImageSize");
    // Without a stored quality the sheet starts on segment 0, and the save then writes 1.0 for it.
    UserDefaults::standard().removeObjectForKey("backgroundQualityPercentage");
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");

    PageSettingsWindowController *c = openSheet();
    ASSERT_TRUE(c);
    grabbed(c, "pageprefs");
    EXPECT_EQ(c->windowTitle(), "Page Preferences");
    EXPECT_EQ(c->pageTitleTextField->text(), "One");
    EXPECT_EQ(c->pageFileNameTextField->text(), "page1");
    EXPECT_FALSE(c->pageFileNameTextField->isReadOnly());
    EXPECT_EQ(c->publishExtTextField->text(), "html");
    EXPECT_FALSE(c->pageFileExtensionTextField->isEnabled());
    // A stored 3000 selects segment 4. The control is not touched, yet the save still writes its
    // value, so the default reads 5000 afterwards.
    EXPECT_EQ(c->imageMaxSizeControl->selectedSegment(), 4);
    EXPECT_EQ(c->backgroundQualityControl->selectedSegment(), 0);
    // No base template in the site: its switches do not show.
    EXPECT_FALSE(c->baseTemplateSwitch->isVisible());

    retype(c->pageTitleTextField, "Welcome Home");
    // Segment 1 is the manual width. It is clicked before the typing because a disabled field
    // takes no keys.
    QTest::mouseClick(c->pageWidthManualSegmentControl->segment(1), Qt::LeftButton);
    EXPECT_TRUE(c->pageWidthField->isEnabled());
    // Only the digits count: "12a0px" loses the a, p and x and leaves 120, which the document, the
    // page and the reopened sheet all show.
    retype(c->pageWidthField, "12a0px");
    retype(c->publishExtTextField, "htm");
    // Queued before Save, as the alert comes up during that press and needs its answer by then.
    Alert::queueResponse(Alert::SecondButton); // "Change it"
    press(c->saveButton);

    EXPECT_EQ(alertTitles(), QStringList({"File Extension Update"}));
    EXPECT_EQ(Alert::recorded().first().buttons, QStringList({"Keep default", "Change it"}));
    SKTDocument &d = *window->document();
    EXPECT_EQ(d.pageOfficialName(), "Welcome Home");
    EXPECT_EQ(d.webPageWidth(), 120);
    EXPECT_TRUE(d.webPageWidthManualFlag());
    EXPECT_EQ(d.publishExt(), "htm");
    EXPECT_EQ(UserDefaults::standard().integerForKey("TandelMaxImageSize"), 5000);
    EXPECT_EQ(UserDefaults::standard().doubleForKey("backgroundQualityPercentage"), 1.0);
    EXPECT_TRUE(UserDefaults::standard().boolForKey("TandelSetRetinaFlag"));
    const QString page = pageFileOf(site + "/page1.varudid", "page1.html");
    EXPECT_TRUE(page.contains("<!--PAGETITLESTART==Welcome Home==PAGETITLEEND-->")) << page.left(600).toStdString();
    EXPECT_TRUE(page.contains("<!--PUBLISHEXTSTART==htm==PUBLISHEXTEND-->"));
    EXPECT_TRUE(page.contains("width=120"));
    // The tile must carry the new title right after the save, with the window still open.
    ZibNSButton *t = tile("page1.varudid");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->tileInfo().pageTitle, "Welcome Home");

    // Opened again it shows what was saved; "Keep default" keeps the extension.
    Alert::clearRecorded();
    c = openSheet();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pageTitleTextField->text(), "Welcome Home");
    EXPECT_EQ(c->pageWidthField->text(), "120");
    EXPECT_EQ(c->pageWidthManualSegmentControl->selectedSegment(), 1);
    EXPECT_EQ(c->publishExtTextField->text(), "htm");
    retype(c->publishExtTextField, "php");
    Alert::queueResponse(Alert::FirstButton); // "Keep default"
    press(c->saveButton);
    // The list holds one title only because the record was cleared before the sheet was opened
    // again.
    EXPECT_EQ(alertTitles(), QStringList({"File Extension Update"}));
    // "Keep default" keeps the extension the page already has. The stored htm stays; it neither
    // becomes the typed php nor goes back to html.
    EXPECT_EQ(window->document()->publishExt(), "htm");
}

TEST_F(PagePrefsTest, CancelChangesNothing)
{
    savedPackage("page1", "One");
    settle();
    openWindow();
    // Read after the window has opened, so that only the sheet's own work lies between the two
    // readings. The whole package is compared, so a rewrite that changed a single byte would fail.
    const QByteArray before = testsupport::readFile(site + "/page1.varudid");
    PageSettingsWindowController *c = openSheet();
    ASSERT_TRUE(c);
    retype(c->pageTitleTextField, "Other");
    retype(c->pageFileNameTextField, "other");
    press(c->cancelButton);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(window->document()->pageOfficialName(), "One");
    EXPECT_EQ(testsupport::readFile(site + "/page1.varudid"), before);
    EXPECT_FALSE(QFileInfo::exists(site + "/other.varudid"));
}

// The sheet cleans a name without asking: "about us!" loses its space and its exclamation mark and
// becomes aboutus. The responsive window raises an alert for such a name instead.
TEST_F(PagePrefsTest, FileNameIsCleanedAndRenamesThePageInTheSite)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("page1", "One");
    savedPackage("page2", "Two");
    openWindow();
    PageSettingsWindowController *c = openSheet();
    ASSERT_TRUE(c);
    retype(c->pageFileNameTextField, "about us!");
    press(c->saveButton);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(site + "/aboutus.varudid"));
    EXPECT_FALSE(QFileInfo::exists(site + "/page1.varudid"));
    // The rename has to reach everything that names the page: the file, the open page, the window
    // title and the tile.
    EXPECT_EQ(openPage(), "aboutus.varudid");
    // The window names the page by its new file.
    EXPECT_EQ(window->windowTitle(), "One (aboutus.varudid)");
    EXPECT_TRUE(tile("aboutus.varudid"));
    EXPECT_FALSE(tile("page1.varudid"));
    // unzip -t checks every entry against its checksum, so exit code 0 means the archive is still
    // whole after the rename.
    const auto test = testsupport::run("unzip", {"-t", site + "/aboutus.varudid"});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();

    // A name another page holds is refused; the other settings still save.
    c = openSheet();
    ASSERT_TRUE(c);
    retype(c->pageFileNameTextField, "page2");
    retype(c->pageTitleTextField, "Still saved");
    press(c->saveButton);
    // No clearing is needed before this comparison, since the first save was shown to raise no
    // alert.
    EXPECT_EQ(alertTitles(), QStringList({"File Conflict"}));
    EXPECT_EQ(openPage(), "aboutus.varudid");
    // A refused name does not stop the save: the title typed along with it is stored, and the file
    // keeps its name.
    EXPECT_EQ(window->document()->pageOfficialName(), "Still saved");
    EXPECT_EQ(window->windowTitle(), "Still saved (aboutus.varudid)");
    EXPECT_TRUE(QFileInfo::exists(site + "/page2.varudid"));
}

TEST_F(PagePrefsTest, OutsideASiteTheFileNameIsReadOnly)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString folder = root + "/loose";
    QDir().mkpath(folder);
    {
        // The document lives only in this block, so the window below has to load the page from
        // disk.
        SKTDocument doc;
        sitetest::fillPage(doc, "solo", "Solo", "Hello");
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(folder + "/solo.varudid", false));
    }
    // The window is built by hand and given a path, because this page belongs to no site.
    window = std::make_unique<SKTWindowController>();
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(window->openPage(folder + "/solo.varudid"));
    PageSettingsWindowController *c = openSheet();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->pageFileNameTextField->isReadOnly());
    // The key goes straight to the field; being read-only, it ignores the x and still shows solo.
    QTest::keyClicks(c->pageFileNameTextField, "x");
    EXPECT_EQ(c->pageFileNameTextField->text(), "solo");
    retype(c->pageTitleTextField, "Solo Page");
    press(c->saveButton);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    // The exact list shows that the save left no second file beside the page. Folders are not
    // counted.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"solo.varudid"}));
    EXPECT_TRUE(pageFileOf(folder + "/solo.varudid", "solo.html").contains("<!--PAGETITLESTART==Solo Page==PAGETITLEEND-->"));
}

// The switch is offered only when the site holds a basetemplate page, which is why that package is
// saved first. Turning it on and saving adds the template's graphics to the document, and turning
// it off takes them away again.
TEST_F(PagePrefsTest, BaseTemplateSwitchReloadsThePageWithOrWithoutItsParts)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    savedPackage("basetemplate", "Base");
    savedPackage("page1", "One");
    openWindow();
    click(tile("page1.varudid"));
    ASSERT_EQ(openPage(), "page1.varudid");
    // The page's own count is the baseline: more graphics means the template's parts are loaded,
    // and the same number means they are gone.
    const qsizetype own = window->document()->graphics().size();

    PageSettingsWindowController *c = openSheet();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->baseTemplateSwitch->isVisible());
    EXPECT_FALSE(c->baseTemplateSwitch->isChecked());
    EXPECT_FALSE(c->inheritMetadataSwitch->isVisible());
    press(c->baseTemplateSwitch);
    // Turning the template on reveals the inherit switches, already checked. Inherited metadata in
    // turn locks the page's own description field.
    EXPECT_TRUE(c->inheritMetadataSwitch->isVisible());
    EXPECT_TRUE(c->inheritMetadataSwitch->isChecked());
    EXPECT_TRUE(c->inheritCustomHeaderCodeSwitch->isChecked());
    EXPECT_FALSE(c->metaDescriptionField->isEnabled());
    press(c->saveButton);
    EXPECT_EQ(window->document()->useBaseTemplateFlag(), 1);
    EXPECT_EQ(window->document()->inheritMetadataFlag(), 1);
    EXPECT_GT(window->document()->graphics().size(), own);

    c = openSheet();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->baseTemplateSwitch->isChecked());
    press(c->baseTemplateSwitch);
    press(c->saveButton);
    EXPECT_EQ(window->document()->useBaseTemplateFlag(), 0);
    EXPECT_EQ(window->document()->graphics().size(), own);

    // The Website menu's command turns it over in one step.
    trigger("switchBaseTemplate:");
    EXPECT_EQ(window->document()->useBaseTemplateFlag(), 1);
    EXPECT_GT(window->document()->graphics().size(), own);
    // No Save is pressed here, so finding the marker in the package shows that the command stores
    // the page itself.
    EXPECT_TRUE(pageFileOf(site + "/page1.varudid", "page1.html").contains("<!--USE BASE TEMPLATE-->"));
}

// Uses the edition whose menu has the responsive command in place of the plain one. The window
// goes through four refused names and one good one, then a change of page while text is still
// unsaved, and last the shared header.
TEST_F(PagePrefsTest, ResponsiveWindowRefusesUnsafeNamesAndClosesWithItsPage)
{
    EditionSettings::shared().selectEdition(QStringLiteral("Brask"));
    savedPackage("page1", "One");
    savedPackage("page2", "Two");
    savedPackage("website_shared_header", "Header");
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    EXPECT_FALSE(window->actionForSelector("showPagePreferences:"));
    trigger("showPagePreferences_Responsive:");
    ResponsivePageSettingsWindowController *r = window->pageSettings().responsivePageSettingsWindowController();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->isVisible());
    grabbed(r, "responsiveprefs");
    EXPECT_EQ(r->windowTitle(), "Page Preferences");
    EXPECT_EQ(r->pageFileNameTextField->text(), "page1");

    struct Case
    {
        const char *typed;
        const char *alert;
        const char *offered;
    };
    // Each row gives the typed name, the alert and what the field holds afterwards. "../x" is cut
    // to x and "a b" to ab, ready for another try; page2 has only good characters but is taken, so
    // it stays as typed.
    const Case cases[] = {
        {"../x", "File Name Characters", "x"},
        {"a b", "File Name Characters", "ab"},
        {"page2", "File Name Conflict", "page2"},
        {"", "File Name Is Empty", ""},
    };
    for (const Case &k : cases) {
        // Cleared in each round so that the list compared below holds this round's alert alone.
        // The window stays open after a refusal, and the next name goes into the same field.
        Alert::clearRecorded();
        retype(r->pageFileNameTextField, k.typed);
        press(r->saveButton);
        EXPECT_EQ(alertTitles(), QStringList({k.alert})) << k.typed;
        EXPECT_EQ(r->pageFileNameTextField->text(), k.offered) << k.typed;
        EXPECT_TRUE(r->isVisible());
    }
    // The "../x" attempt must not have put a page in root, and page1 must still have its name
    // after all four refusals.
    EXPECT_FALSE(QFileInfo::exists(root + "/x.varudid"));
    EXPECT_TRUE(QFileInfo::exists(site + "/page1.varudid"));

    // A clean new name renames the page.
    Alert::clearRecorded();
    retype(r->pageFileNameTextField, "start");
    retype(r->metaKeywordsField, "one,two");
    press(r->saveButton);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(site + "/start.varudid"));
    EXPECT_FALSE(QFileInfo::exists(site + "/page1.varudid"));
    EXPECT_EQ(window->document()->metaKeywords(), "one,two");

    // Leaving the page closes the window, so it never saves into another page.
    trigger("showPagePreferences_Responsive:");
    // The controller is asked for again after each opening instead of keeping the earlier pointer.
    r = window->pageSettings().responsivePageSettingsWindowController();
    ASSERT_TRUE(r && r->isVisible());
    retype(r->pageTitleTextField, "Typed for start");
    click(tile("page2.varudid"));
    ASSERT_EQ(openPage(), "page2.varudid");
    EXPECT_FALSE(r->isVisible());
    // The window is hidden but its controller still exists, so the button can be pressed. The
    // title typed for start must not land in page2, which is now the open page.
    press(r->saveButton);
    EXPECT_EQ(window->document()->pageOfficialName(), "Two");

    // The shared header keeps its name.
    click(tile("website_shared_header.varudid"));
    trigger("showPagePreferences_Responsive:");
    r = window->pageSettings().responsivePageSettingsWindowController();
    ASSERT_TRUE(r);
    // The name field is disabled here, whereas the sheet makes it read-only for a page outside a
    // site.
    EXPECT_FALSE(r->pageFileNameTextField->isEnabled());
}

// Escape or Cancel closes the responsive window and leaves the page as it
// was; it is a dialog of its document window, so the window manager keeps
// it in front of that window.
TEST_F(PagePrefsTest, ResponsiveWindowClosesWithEscapeOrCancelWithoutChangingThePage)
{
    EditionSettings::shared().selectEdition(QStringLiteral("Brask"));
    savedPackage("page1", "One");
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    // Taken from the document rather than written out, so the test does not depend on what the
    // saved package has as keywords.
    const QString keywords = window->document()->metaKeywords();
    // Both ways of closing run on the same document window, so the second round also shows that
    // the preferences open again after Escape.
    for (const char *how : {"Escape", "Cancel"}) {
        SCOPED_TRACE(how);
        trigger("showPagePreferences_Responsive:");
        ResponsivePageSettingsWindowController *r = window->pageSettings().responsivePageSettingsWindowController();
        ASSERT_TRUE(r && r->isVisible());
        EXPECT_EQ(r->windowType(), Qt::Dialog);
        // A widget has a window handle only once its native window is created, and the next check
        // goes through that pointer.
        ASSERT_TRUE(r->windowHandle());
        EXPECT_EQ(r->windowHandle()->transientParent(), window->windowHandle());
        // It must not block the document window: the user can pick another page while it is open.
        EXPECT_FALSE(r->isModal());
        // Two fields are changed first, so that closing has something to drop.
        retype(r->pageTitleTextField, "Typed and dropped");
        retype(r->metaKeywordsField, "dropped,too");
        // Escape is sent to the field being edited, not to the window, so it must pass through the
        // field to close the dialog.
        if (QLatin1String(how) == QLatin1String("Escape"))
            QTest::keyClick(r->metaKeywordsField, Qt::Key_Escape);
        else
            press(r->cancelButton);
        EXPECT_FALSE(r->isVisible());
        EXPECT_EQ(window->document()->pageOfficialName(), "One");
        EXPECT_EQ(window->document()->metaKeywords(), keywords);
        // The package is read as well as the document, because an unwanted save could reach the
        // disk.
        const QString stored = pageFileOf(site + "/page1.varudid", "page1.html");
        EXPECT_FALSE(stored.contains("Typed and dropped") || stored.contains("dropped,too"));
    }
}
