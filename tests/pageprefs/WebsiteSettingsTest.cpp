// The website preferences sheet from the Website menu: the rows of the
// site's pages, their commands, and what Save writes into the site folder.
#include "window/WindowPageSettings.h"
#include "PagePrefsTestSupport.h"

#include <QHeaderView>
#include <QTableWidget>

using pageprefstest::PagePrefsTest;

namespace {

// Works the sheet through the menu, mouse clicks and typing, then judges it by the files in the
// site folder and by the window's tiles. Rows are looked up by page name at each use, because
// moving, deleting and duplicating shift the row numbers. Edition settings are shared state, so a
// test sets them before it opens the sheet.
class WebsiteSettingsTest : public PagePrefsTest
{
protected:
    // A failed assertion inside trigger leaves only trigger, so this goes on and may return null.
    // Callers assert the pointer before they use it.
    WebsiteSettingsWindowController *openSettings()
    {
        trigger("showWebsitePreferences:");
        WebsiteSettingsWindowController *c = window->pageSettings().websiteSettingsWindowController();
        EXPECT_TRUE(c && c->isVisible());
        return c;
    }

    // Reads the sheet's own row list, not the table cells, so it shows an order or a deletion that
    // is still waiting for Save.
    static QStringList rowNames(const WebsiteSettingsWindowController &c)
    {
        QStringList names;
        for (const auto &row : c.siteIconArray())
            names << row->tile.pageName;
        return names;
    }

    // Gives -1 when no row has that name, which the deletion check relies on.
    static int rowOf(const WebsiteSettingsWindowController &c, const QString &pageName)
    {
        return int(rowNames(c).indexOf(pageName));
    }

    // Finds a control by row, column and object name. The result is null when the cell is empty,
    // the name is absent or the type does not match, so a test that expects an empty cell asks
    // cellControl directly.
    template <typename T>
    static T *control(WebsiteSettingsWindowController &c, const QString &pageName, const char *column, const char *name)
    {
        QWidget *cell = c.cellControl(rowOf(c, pageName), QString::fromLatin1(column));
        if (!cell)
            return nullptr;
        // The cell may be the control itself or a container around it. findChild searches
        // descendants only, so the cell's own name has to be compared first.
        if (cell->objectName() == QLatin1String(name))
            return qobject_cast<T *>(cell);
        return cell->findChild<T *>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(WebsiteSettingsTest, WithoutTheSiteDescriptionThreeColumnsAndOrderedRowsMove)
{
    EditionSettings::shared().orderedPages = true;
    savedPackage("a", "A");
    savedPackage("b", "B");
    savedPackage("c", "C");
    openWindow();
    ASSERT_EQ(tileOrder(), QStringList({"a.varudid", "b.varudid", "c.varudid"}));
    WebsiteSettingsWindowController *c = openSettings();
    ASSERT_TRUE(c);
    grabbed(c, "websiteprefs-ordered");
    EXPECT_EQ(c->windowTitle(), "Website Preferences");
    EXPECT_EQ(c->columnIdentifiers(), QStringList({"Select", "Icon", "Page"}));
    EXPECT_FALSE(c->websiteTitleTextField->isVisible());
    // Page b stands second among a, b and c, and its label shows the zero-based position 1, the
    // same counting that order.index uses.
    auto *label = control<QLabel>(*c, "b.varudid", "Page", "pageNumberLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Page 1");

    // The move button works on the ticked row, so the tick comes before the press.
    press(control<QCheckBox>(*c, "b.varudid", "Select", "selectCheckbox"));
    press(c->moveUpButton);
    EXPECT_EQ(rowNames(*c), QStringList({"b.varudid", "a.varudid", "c.varudid"}));
    // The first row cannot move further up.
    press(c->moveUpButton);
    // The tick has to travel with b. Had it stayed at position 1, the second press would have
    // lifted a back above b.
    EXPECT_EQ(rowNames(*c), QStringList({"b.varudid", "a.varudid", "c.varudid"}));
    press(c->saveButton);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    // The whole file is compared: one line per page in the new order, with the name, a comma and
    // the position from 0, and a newline after the last line too.
    EXPECT_EQ(testsupport::readFile(site + "/order.index"), "b.varudid,0\na.varudid,1\nc.varudid,2\n");
    EXPECT_EQ(tileOrder(), QStringList({"b.varudid", "a.varudid", "c.varudid"}));
    // The site description is written even when the sheet does not show it.
    EXPECT_TRUE(QFileInfo::exists(site + "/site.zoza"));
}

TEST_F(WebsiteSettingsTest, BaseTemplateBoxSetsBothInheritBoxes)
{
    // SetUp turns this off for each test, so a test that needs the eight-column table turns it on
    // before opening the sheet.
    EditionSettings::shared().showWebsiteDescription = true;
    savedPackage("basetemplate", "Base");
    savedPackage("p1", "One");
    openWindow();
    WebsiteSettingsWindowController *c = openSettings();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->columnIdentifiers().size(), 8);
    // The base template's own row has no inherit boxes.
    EXPECT_FALSE(c->cellControl(rowOf(*c, "basetemplate.varudid"), "Base Template"));
    auto *base = control<QCheckBox>(*c, "p1.varudid", "Base Template", "inheritBaseTemplateCheckbox");
    auto *meta = control<QCheckBox>(*c, "p1.varudid", "Metadata", "inheritMetadataCheckbox");
    auto *header = control<QCheckBox>(*c, "p1.varudid", "Custom Header Code", "inheritCustomHeaderCodeCheckbox");
    ASSERT_TRUE(base && meta && header);
    // The page starts without the base template. The first press ticks and enables both dependent
    // boxes, and the second clears and disables them, so neither can stay on without the base
    // template.
    press(base);
    EXPECT_TRUE(meta->isChecked() && meta->isEnabled());
    EXPECT_TRUE(header->isChecked() && header->isEnabled());
    press(base);
    EXPECT_FALSE(meta->isChecked() || meta->isEnabled());
    EXPECT_FALSE(header->isChecked() || header->isEnabled());
    press(c->cancelButton);
    EXPECT_FALSE(c->isVisible());
}

// Puts a site title, an icon, a page edit with a rename, and a deletion through one Save. Page p2
// is left alone and kept open, to show that the other changes neither rewrite it nor take it off
// the screen.
TEST_F(WebsiteSettingsTest, SaveWritesTheSiteAndEveryChangedPage)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    EditionSettings::shared().showWebsiteDescription = true;
    savedPackage("basetemplate", "Base");
    savedPackage("p1", "One");
    savedPackage("p2", "Two");
    savedPackage("p3", "Three");
    settle();
    openWindow();
    click(tile("p2.varudid"));
    ASSERT_EQ(openPage(), "p2.varudid");
    // Taken before the sheet opens, so the comparison at the end covers everything that Save does.
    const QByteArray p2Before = testsupport::readFile(site + "/p2.varudid");
    WebsiteSettingsWindowController *c = openSettings();
    ASSERT_TRUE(c);
    retype(c->websiteTitleTextField, "My Site");
    retype(c->websiteDescriptionTextField, "All about it");
    const QString icon = root + "/icon.png";
    ASSERT_TRUE(sitetest::pixels(64, 64, Qt::red).save(icon));
    // The answer must be waiting before the click, because the panel is asked for while the click
    // is being handled.
    FilePanel::queueAnswer(icon);
    press(c->favIconChooseButton);
    // This one press also ticks the metadata and header boxes, which is why three markers are
    // expected in the saved page.
    press(control<QCheckBox>(*c, "p1.varudid", "Base Template", "inheritBaseTemplateCheckbox"));
    retype(control<QLineEdit>(*c, "p1.varudid", "Page", "pageTitleTextField"), "First Page");
    retype(control<QLineEdit>(*c, "p1.varudid", "Page", "pageFileNameTextField"), "first");
    // The row is still found as p1.varudid although its name field now says first: the tile keeps
    // the old page name until Save.
    retype(control<QLineEdit>(*c, "p1.varudid", "Publishing Ext", "pagePublishExtTextField"), "htm");
    press(control<QCheckBox>(*c, "p3.varudid", "Select", "selectCheckbox"));
    press(c->deleteButton);
    // The row leaves the sheet at once. The package itself is checked only after Save.
    EXPECT_EQ(rowOf(*c, "p3.varudid"), -1);
    grabbed(c, "websiteprefs");
    press(c->saveButton);

    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    // An exact match, so the order of the two entries, the single newline between them and the
    // lack of one at the end all count.
    EXPECT_EQ(testsupport::readFile(site + "/site.zoza"),
              "##WEBSITE_TITLE_START##My Site##WEBSITE_TITLE_END##\n"
              "##WEBSITE_DESCRIPTION_START##All about it##WEBSITE_DESCRIPTION_END##");
    EXPECT_GT(QFileInfo(site + "/favicon.ico").size(), 0);
    // The kept original holds PNG data under an .ico name, so the format is named outright. It
    // keeps the chosen picture's 64 by 64 size.
    EXPECT_EQ(QImage(site + "/favicon_original.ico", "PNG").size(), QSize(64, 64));
    EXPECT_TRUE(QFileInfo::exists(site + "/favicon_original.ico"));
    EXPECT_FALSE(QFileInfo::exists(site + "/p3.varudid"));
    // A rename must leave no package under the old name, or the site would list the page twice.
    EXPECT_FALSE(QFileInfo::exists(site + "/p1.varudid"));
    ASSERT_TRUE(QFileInfo::exists(site + "/first.varudid"));
    // unzip -t checks each entry against its stored checksum, so a damaged package fails here
    // before its contents are read.
    const auto test = testsupport::run("unzip", {"-t", site + "/first.varudid"});
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    const auto listing = testsupport::run("unzip", {"-Z1", site + "/first.varudid"});
    QString pageFile;
    // The page file is the .html entry at the top level of the package; names with a slash lie in
    // folders and are passed over.
    for (const QString &entry : QString::fromUtf8(listing.out).split('\n'))
        if (entry.endsWith(".html") && !entry.contains('/'))
            pageFile = entry;
    ASSERT_FALSE(pageFile.isEmpty()) << listing.out.toStdString();
    const QString page = pageFileOf(site + "/first.varudid", pageFile);
    EXPECT_TRUE(page.contains("<!--USE BASE TEMPLATE-->"));
    EXPECT_TRUE(page.contains("<!--INHERIT METADATA-->"));
    EXPECT_TRUE(page.contains("<!--INHERIT CUSTOM HEADER-->"));
    EXPECT_TRUE(page.contains("<!--PAGETITLESTART==First Page==PAGETITLEEND-->"));
    EXPECT_TRUE(page.contains("<!--PUBLISHEXTSTART==htm==PUBLISHEXTEND-->"));
    // The listing shows the site as it now is, and the page shown stays.
    EXPECT_EQ(tileOrder(), QStringList({"basetemplate.varudid", "first.varudid", "p2.varudid"}));
    EXPECT_EQ(openPage(), "p2.varudid");
    ZibNSButton *first = tile("first.varudid");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tileInfo().pageTitle, "First Page");
    // The publishing name joins the new file name and the new extension: first and htm give
    // first.htm.
    EXPECT_EQ(first->tileInfo().pagePublishFileName, "first.htm");
    // A page the sheet did not change is not packed again.
    EXPECT_EQ(testsupport::readFile(site + "/p2.varudid"), p2Before);
}

TEST_F(WebsiteSettingsTest, DuplicatedRowBecomesAPageOfItsOwn)
{
    EditionSettings::shared().showWebsiteDescription = true;
    savedPackage("p1", "One");
    openWindow();
    WebsiteSettingsWindowController *c = openSettings();
    ASSERT_TRUE(c);
    press(control<QCheckBox>(*c, "p1.varudid", "Select", "selectCheckbox"));
    press(c->duplicateButton);
    ASSERT_EQ(c->siteIconArray().size(), 2);
    // The copy goes in right after its source, at index 1, with Copy added to the file name. Save
    // then has to write it as a second package and keep the first.
    EXPECT_EQ(c->siteIconArray().at(1)->fileName, "p1Copy");
    press(c->saveButton);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(site + "/p1.varudid"));
    EXPECT_TRUE(QFileInfo::exists(site + "/p1Copy.varudid"));
    EXPECT_EQ(tileOrder(), QStringList({"p1.varudid", "p1Copy.varudid"}));
}

TEST_F(WebsiteSettingsTest, ColumnTitlesShowWholeAndTheFileNameRuleMatchesPageSettings)
{
    EditionSettings::shared().showWebsiteDescription = true;
    savedPackage("p1", "One");
    savedPackage("p2", "Two");
    openWindow();
    // Both sheets are opened afresh in each round, after the lock has changed, so each is compared
    // under the same setting.
    for (const bool locked : {false, true}) {
        EditionSettings::shared().lockPageFileNameField = locked;
        WebsiteSettingsWindowController *c = openSettings();
        ASSERT_TRUE(c);
        QHeaderView *header = c->tableView->horizontalHeader();
        for (int i = 0; i < c->tableView->columnCount(); ++i) {
            const QString title = c->tableView->horizontalHeaderItem(i)->text();
            // The column must hold its title in the header's font plus 8 pixels: a title 60 pixels
            // wide needs a column of at least 68.
            EXPECT_GE(c->tableView->columnWidth(i), header->fontMetrics().horizontalAdvance(title) + 8) << title.toStdString();
        }
        if (!locked)
            grabbed(c, "websiteprefs-columns");
        auto *name = control<QLineEdit>(*c, "p1.varudid", "Page", "pageFileNameTextField");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->isReadOnly(), locked);
        press(c->cancelButton);

        PageSettingsWindowController *sheet = openSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->pageFileNameTextField->isReadOnly(), locked);
        press(sheet->cancelButton);
    }
    // The shared header is never renamed, whatever the edition says.
    EditionSettings::shared().lockPageFileNameField = false;
    // With the lock off, the answers depend on the arguments alone. The shared header is refused
    // even when the second argument is true, while p1 follows that argument.
    EXPECT_FALSE(SiteSession::pageFileNameEditable(SiteSession::kSharedHeaderName, true));
    EXPECT_FALSE(SiteSession::pageFileNameEditable("p1", false));
    EXPECT_TRUE(SiteSession::pageFileNameEditable("p1", true));
}

// Return saves the website preferences wherever the focus is: no button
// that takes the focus, Delete least of all, becomes the default.
TEST_F(WebsiteSettingsTest, ReturnSavesWhicheverButtonHasTheFocus)
{
    savedPackage("p1", "One");
    savedPackage("p2", "Two");
    openWindow();
    WebsiteSettingsWindowController *c = openSettings();
    ASSERT_TRUE(c);
    // Qt gives keyboard focus only within the active window, so without this the loop's setFocus
    // calls might never take effect.
    QApplication::setActiveWindow(c);
    for (QPushButton *b : c->findChildren<QPushButton *>()) {
        // Hidden buttons cannot take the focus, and the save button is the one expected to be the
        // default throughout.
        if (!b->isVisible() || b == c->saveButton)
            continue;
        b->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // In a Qt dialog an auto-default push button becomes the default while it has the focus,
        // and Return would then press it. Both sides are checked: this button stays ordinary and
        // the save button keeps the role.
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString() << " became the default with the focus";
        EXPECT_TRUE(c->saveButton->isDefault()) << "with the focus on " << b->text().toStdString();
    }
    press(c->cancelButton);
}
