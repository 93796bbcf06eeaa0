// New websites from starter pages or a chosen template, and opening
// folders as websites.
#include "AppTestSupport.h"

#include <QCheckBox>

using apptest::AppTest;

// Drives the template chooser and the open commands through the delegate. File panels and alerts
// take answers queued beforehand, so a test queues them before the call or click that brings the
// panel up, then looks at what was recorded.
class NewAndOpenSiteTest : public AppTest
{
protected:
    // Sorted, so that comparisons do not depend on the order of the tiles in the window. The sort
    // is case-sensitive, which puts capitals before small letters.
    QStringList tilesOf(SKTWindowController *w) const
    {
        QStringList names;
        for (const PageTileInfo &t : w->siteIconArray())
            names << t.pageName;
        names.sort();
        return names;
    }
    void select() { QTest::mouseClick(delegate->templateWindow()->selectButton(), Qt::LeftButton); }
};

// No template icon is clicked here, so the site is made from the starter page list alone. The
// answer to the panel is the folder of the new site, and the window opens on the page file inside
// it.
TEST_F(NewAndOpenSiteTest, WebDesignerWithoutTemplateStartsFromItsStarterPage)
{
    EditionSettings::shared().starterPageFiles = QStringList{QStringLiteral("index.varudid")};
    templatePackage(resources + "/templates", "index", {200, 150}, Qt::white);
    openChooser();
    const QString newSite = root + "/New Website";
    FilePanel::queueAnswer(newSite);
    select();
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_EQ(FilePanel::recorded().first().mode, FilePanel::SaveFile);
    EXPECT_EQ(FilePanel::recorded().first().suggestedName, "New Website");
    EXPECT_EQ(FilePanel::recorded().first().title, "New Website");
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    SKTWindowController *w = delegate->documentWindows().first();
    EXPECT_EQ(tilesOf(w), QStringList({"index.varudid"}));
    EXPECT_EQ(QFileInfo(w->document()->fileURL()).fileName(), "index.varudid");
    // The setting holds the full path of the site folder, not that of the page the window shows.
    EXPECT_EQ(UserDefaults::standard().stringForKey("lastSavedWebsite"), newSite);
    EXPECT_FALSE(delegate->templateWindow()->isVisible());
}

// The chosen template takes the name given by pageNamePrefix, here "1", and the starter pages 2 to
// 4 fill the places after it. Together they make a card of four pages.
TEST_F(NewAndOpenSiteTest, GreetingCardFromATemplateHoldsItAsPageOneBesideTheStarterPages)
{
    EditionSettings &e = EditionSettings::shared();
    e.selectEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    e.pageDocumentExtension = QStringLiteral("pressvane");
    e.pageNamePrefix = QStringLiteral("1");
    e.newSiteFolderName = QStringLiteral("New Design Project");
    // The entries carry a subfolder, but the pages land directly in the new site:
    // "blank/2.pressvane" shows up as the tile "2.pressvane".
    e.starterPageFiles = QStringList{QStringLiteral("blank/2.pressvane"), QStringLiteral("blank/3.pressvane"),
                          QStringLiteral("blank/4.pressvane")};
    for (const char *n : {"2", "3", "4"})
        templatePackage(templates("blank"), n, {200, 150}, Qt::white, "pressvane");
    templatePackage(templates("letter_2fold_horizontal"), "Roses", {200, 150}, Qt::red, "pressvane");
    openChooser();
    // The chooser has to be on this category already, because the test clicks the Roses icon next
    // without switching to another one.
    EXPECT_EQ(delegate->categoryFolder(), "letter_2fold_horizontal");
    QTest::mouseClick(icon("Roses.pressvane"), Qt::LeftButton);
    FilePanel::queueAnswer(root + "/Card");
    select();
    // The panel says what is made: a design project, not a website.
    ASSERT_FALSE(FilePanel::recorded().isEmpty());
    EXPECT_EQ(FilePanel::recorded().first().title, "New Design Project");
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    EXPECT_EQ(tilesOf(delegate->documentWindows().first()),
              QStringList({"1.pressvane", "2.pressvane", "3.pressvane", "4.pressvane"}));
    // Equal hashes show that the template was copied byte for byte under its new name, not drawn
    // or saved again.
    EXPECT_EQ(sitetest::sha(root + "/Card/1.pressvane"), sitetest::sha(templates("letter_2fold_horizontal") + "/Roses.pressvane"));
    // The choice is dropped once the site is made, so it cannot carry over into the next one.
    EXPECT_FALSE(delegate->chosenTemplate());
}

TEST_F(NewAndOpenSiteTest, ARecordsDatabaseFromATemplateHasTheBaseTemplateWhenTheBoxIsTicked)
{
    // Both rounds run within one fixture, so windows from the first are still listed in the
    // second. Each round therefore uses its own site folder and looks at the last window.
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "cleared");
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("Ruvanta"));
        e.pageDocumentExtension = QStringLiteral("rvaprofile");
        e.pageNamePrefix = QStringLiteral("Patient");
        e.baseTemplateFileName = QStringLiteral("basetemplate.rvaprofile");
        // The base template is also the sole starter page. The cleared round thus shows that the
        // box decides, even though the list still names the file.
        e.starterPageFiles = QStringList{e.baseTemplateFileName};
        templatePackage(resources + "/templates", "basetemplate", {200, 150}, Qt::white, "rvaprofile");
        templatePackage(templates("blank"), "Checkup", {200, 150}, Qt::green, "rvaprofile");
        openChooser();
        QTest::mouseClick(icon("Checkup.rvaprofile"), Qt::LeftButton);
        QCheckBox *box = delegate->templateWindow()->baseTemplateCheckbox();
        ASSERT_TRUE(box->isVisible() && box->isChecked());
        // Without a point QTest clicks the middle of the widget, which in a wide check box can lie
        // beyond the label and toggle nothing. Eight pixels from the left edge aims at the box
        // itself.
        if (!ticked)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // Stops the round if the click did not take effect, before the page list gives a
        // misleading failure.
        ASSERT_EQ(box->isChecked(), ticked);
        const QString site = root + (ticked ? "/Ticked" : "/Cleared");
        FilePanel::queueAnswer(site);
        select();
        ASSERT_FALSE(delegate->documentWindows().isEmpty());
        // "Patient" comes before "basetemplate" because tilesOf sorts capitals first.
        EXPECT_EQ(tilesOf(delegate->documentWindows().last()),
                  ticked ? QStringList({"Patient.rvaprofile", "basetemplate.rvaprofile"}) : QStringList({"Patient.rvaprofile"}));
    }
}

// The template goes in as Shop.qmt and comes out as page.vizoviro: in responsive mode the page
// gets the prefix as its name and the legacy extension, and the entries inside the archive are
// renamed to match.
TEST_F(NewAndOpenSiteTest, ResponsiveTemplateBecomesAPageWhoseInnerFilesCarryItsName)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    EditionSettings &e = EditionSettings::shared();
    e.selectEdition(QStringLiteral("Brask"));
    e.responsiveMode = true;
    e.pageDocumentExtension = QStringLiteral("qmt");
    e.legacyPageDocumentExtension = QStringLiteral("vizoviro");
    e.pageNamePrefix = QStringLiteral("page");
    // A responsive template: "<B>/..." entries beside B.html and B@2x.png.
    const QString staging = root + "/rtemplate";
    sitetest::put(staging + "/Shop/Shop.html", sitetest::pageText("Shop", "Shop").toUtf8());
    sitetest::put(staging + "/Shop/Shop_body.txt", "<p>Shop</p>");
    sitetest::put(staging + "/Shop.html", sitetest::pageText("Shop", "Shop").toUtf8());
    ASSERT_TRUE(sitetest::pixels(200, 150, Qt::gray).save(staging + "/Shop@2x.png"));
    QDir().mkpath(templates("templates"));
    // Zipping "." from within the staging folder keeps that folder out of the entry names, so they
    // begin with "Shop".
    ASSERT_EQ(sitetest::runIn(staging, "zip", {"-r", "-q", templates("templates") + "/Shop.qmt", "."}).exitCode, 0);

    openChooser();
    // Stops here if the chooser shows no such icon, since the click below needs a real widget.
    ASSERT_TRUE(icon("Shop.qmt"));
    QTest::mouseClick(icon("Shop.qmt"), Qt::LeftButton);
    FilePanel::queueAnswer(root + "/Responsive");
    select();
    const QString page = root + "/Responsive/page.vizoviro";
    ASSERT_TRUE(QFileInfo::exists(page));
    const auto listing = testsupport::run("unzip", {"-l", page});
    EXPECT_TRUE(listing.out.contains("page/page.html")) << listing.out.toStdString();
    // The listing gives entry names, not their contents, so this proves that no file or folder in
    // the archive kept the old name.
    EXPECT_FALSE(listing.out.contains("Shop")) << listing.out.toStdString();
}

// Relies on the starter page list being empty, as nothing here fills it. The alert must come
// before the user is asked for a folder, hence the check that no panel was recorded.
TEST_F(NewAndOpenSiteTest, NothingChosenAndNoStarterPagesAsksForATemplate)
{
    openChooser();
    select();
    EXPECT_EQ(alertTitles(), QStringList({"No template selected"}));
    EXPECT_TRUE(FilePanel::recorded().isEmpty());
}

// Two refusals in a row from the same open chooser. A folder holding a foreign file is turned down
// with a plain alert, while a folder that holds a site leads to a question, answered here with
// Cancel.
TEST_F(NewAndOpenSiteTest, AFolderOfOtherFilesIsNeverEmptiedAndASiteIsReplacedOnlyAfterYes)
{
    EditionSettings::shared().starterPageFiles = QStringList{QStringLiteral("index.varudid")};
    templatePackage(resources + "/templates", "index", {200, 150}, Qt::white);
    const QString documents = root + "/Documents";
    ASSERT_TRUE(sitetest::put(documents + "/tax.txt", "precious"));
    openChooser();
    FilePanel::queueAnswer(documents);
    select();
    EXPECT_EQ(alertTitles(), QStringList({"Folder Not Empty"}));
    EXPECT_EQ(testsupport::readFile(documents + "/tax.txt"), "precious");
    EXPECT_TRUE(delegate->documentWindows().isEmpty());

    // An existing site: Cancel keeps its pages.
    classicPackage("about.varudid", "about", "About", Qt::red);
    // Clears the "Folder Not Empty" alert of the first part, so that the titles compared below
    // come from the second attempt alone.
    Alert::clearRecorded();
    FilePanel::queueAnswer(site);
    Alert::queueResponse(Alert::SecondButton);
    select();
    EXPECT_EQ(alertTitles(), QStringList({"Confirm replacing folder \"My Site\""}));
    EXPECT_TRUE(QFileInfo::exists(site + "/about.varudid"));
    EXPECT_TRUE(delegate->documentWindows().isEmpty());
}

// Just one panel answer is queued. The first button of the alert brings up a second panel, which
// finds no answer waiting, and the command must then end without opening a window.
TEST_F(NewAndOpenSiteTest, AFolderWithoutPagesOffersAnotherFolder)
{
    const QString empty = root + "/Nothing";
    ASSERT_TRUE(sitetest::put(empty + "/notes.txt", "x"));
    FilePanel::queueAnswer(empty);
    Alert::queueResponse(Alert::FirstButton); // "Open Another Folder"
    delegate->openWebsite();
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, "No compatible files found");
    EXPECT_EQ(Alert::recorded().first().text, "Sorry this folder does not contain any compatible files:\n\n" + empty);
    EXPECT_EQ(Alert::recorded().first().buttons, QStringList({"Open Another Folder", "Cancel"}));
    // The second entry is the proof that the button led back to a folder panel.
    ASSERT_EQ(FilePanel::recorded().size(), 2);
    EXPECT_EQ(FilePanel::recorded().at(1).mode, FilePanel::OpenFolder);
    EXPECT_TRUE(delegate->documentWindows().isEmpty());
}

// The pages have the form extension, not the one of website pages, and the folder must still count
// as a site: no alert, and one window holding both pages rather than one for each.
TEST_F(NewAndOpenSiteTest, AFolderOfFormPagesOpens)
{
    const QString forms = root + "/Forms";
    QDir().mkpath(forms);
    classicPackage("contact.drovikforms", "contact", "Contact", Qt::yellow, forms);
    classicPackage("order.drovikforms", "order", "Order", Qt::cyan, forms);
    FilePanel::queueAnswer(forms);
    delegate->openWebsite();
    EXPECT_TRUE(Alert::recorded().isEmpty());
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    EXPECT_EQ(tilesOf(delegate->documentWindows().first()), QStringList({"contact.drovikforms", "order.drovikforms"}));
}

// File › Open on a page that is open already brings its window to the
// front: a second window on the same file would let one save undo the
// other's edits.
TEST_F(NewAndOpenSiteTest, OpeningAPageThatIsOpenBringsUpItsOneWindow)
{
    const QString page = templatePackage(root + "/docs", "Notes", {200, 150}, Qt::white);
    // The first pass opens the page and the second asks for the same file again. The count after
    // the loop tells whether the second pass reused the window.
    for (int i = 0; i < 2; ++i) {
        FilePanel::queueAnswer(page);
        delegate->openNewDoc();
    }
    ASSERT_EQ(delegate->documentWindows().size(), 1);
    EXPECT_TRUE(delegate->documentWindows().first()->isVisible());
    EXPECT_EQ(delegate->documentWindows().first()->document()->fileURL(), page);
}
