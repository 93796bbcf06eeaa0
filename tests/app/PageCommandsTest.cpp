// Adding pages through the add-page dialog and its name checks, and the
// page commands of the listing's menu, in a real document window.
#include "AppTestSupport.h"

#include "window/page/AddNewPageViewController.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

using apptest::AppTest;

// The helpers drive the window through its registered actions and through real mouse and key
// events. They use the window without checking it, so each test makes its pages and calls
// openWindow() before any helper.
class PageCommandsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Nothing in this class creates the delegate, so the base set-up has to run before this
        // call.
        delegate->installApplicationCommands();
    }

    // Finds the action by its selector, triggers it and hands back the window's dialog. The dialog
    // must not block: trigger() has to return while it is still open. A missing action gives null,
    // and a failed visibility check still returns the pointer, so callers assert on it.
    AddNewPageViewController *openDialog(const char *selector)
    {
        QAction *add = window->actionForSelector(QString::fromUtf8(selector));
        // EXPECT with an explicit return, because the ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(add);
        if (!add)
            return nullptr;
        add->trigger();
        AddNewPageViewController *d = window->addNewPageViewController();
        EXPECT_TRUE(d && d->isVisible());
        return d;
    }

    // Types a file name into the dialog and presses "Add".
    void addNamed(const QString &name)
    {
        AddNewPageViewController *d = openDialog("showAddNewPageWindow:");
        ASSERT_TRUE(d);
        // Segment 1 is naming by hand. Under the other choice the name field is disabled and takes
        // no keys.
        QTest::mouseClick(d->fileNameGenerationSegmentedControl()->segment(1), Qt::LeftButton);
        // The field can open with a suggested name such as "page2", and typed letters would join
        // it. For an empty name the loop below types nothing, so "Add" is pressed on an empty
        // field.
        d->pageFileNameTextField()->clear();
        for (const QChar c : name) {
            // keyClick() takes a plain char, which is enough for ASCII only. A letter such as "é"
            // (code 233) goes as an unknown key that carries its text.
            if (c.unicode() < 128)
                QTest::keyClick(d->pageFileNameTextField(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, d->pageFileNameTextField(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::mouseClick(d->addNewPageButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Opens the listing's menu over a tile, as a right click does.
    void rightClickTile(const QString &pageName)
    {
        ZibNSButton *t = tile(pageName);
        ASSERT_TRUE(t);
        PageListingClipView *clip = window->pageListingClipView();
        // The event goes straight to the clip view and not to the tile, so the tile's centre is
        // converted to the clip view's coordinates by way of the screen.
        const QPoint at = clip->mapFromGlobal(t->mapToGlobal(t->rect().center()));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, clip->mapToGlobal(at));
        QApplication::sendEvent(clip, &event);
        // The menu is only needed to make the tile the target; the tests then trigger the command
        // by selector. Left open, the popup would hold the mouse and keyboard.
        for (QMenu *menu : window->findChildren<QMenu *>())
            if (menu->objectName() == "pageListingMenu")
                menu->hide();
    }

    // Runs a command without going through a menu, so the enabled state is checked separately: an
    // entry the menu would show greyed out fails here with its selector. Answers to questions the
    // command asks must be queued before the call.
    void trigger(const char *selector)
    {
        QAction *a = window->actionForSelector(QString::fromUtf8(selector));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEnabled()) << selector;
        a->trigger();
        QCoreApplication::processEvents();
    }
};

TEST_F(PageCommandsTest, RefusedNamesKeepTheDialogOpenWithTheReason)
{
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    classicPackage("page3.drovikforms", "page3", "Three", Qt::blue);
    openWindow();
    struct Case
    {
        QString name;
        const char *alert;
    };
    // "page1" meets a page with the same extension, while "page3" meets one that shares only the
    // base name, and the two get different reasons. The last two rows fail on a space and on a
    // letter outside ASCII.
    const Case cases[] = {
        {"", "File Name Is Empty"},
        {"page1", "File Name Conflict"},
        {"page3", "Please Rename"},
        {"a b", "File Name Characters"},
        {QString::fromUtf8("é"), "File Name Characters"},
    };
    for (const Case &c : cases) {
        Alert::clearRecorded();
        addNamed(c.name);
        AddNewPageViewController *d = window->addNewPageViewController();
        ASSERT_TRUE(d);
        // The reason belongs in the dialog's label, so no alert may appear as well.
        EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(", ").toStdString();
        // What was typed is still there, with the reason it was refused.
        EXPECT_TRUE(d->isVisible()) << c.name.toStdString();
        EXPECT_EQ(d->pageFileNameTextField()->text(), c.name);
        EXPECT_TRUE(d->refusalLabel()->isVisible()) << c.name.toStdString();
        EXPECT_TRUE(d->refusalLabel()->text().startsWith(QString::fromUtf8(c.alert))) << d->refusalLabel()->text().toStdString();
        if (c.name == "page1") {
            d->grab().save(root + "/addpage-refused.png");
            // Typing again clears the reason.
            d->pageFileNameTextField()->setText("page9");
            // setText() emits textChanged but not textEdited, so the reason must also clear when
            // code changes the name.
            EXPECT_FALSE(d->refusalLabel()->isVisible());
        }
        d->reject();
    }
    // Still the two packages made at the start: none of the five refused names left a file.
    EXPECT_EQ(QDir(site).entryList(QDir::Files).size(), 2);
}

TEST_F(PageCommandsTest, TitleGivesTheNameAndTheAddedPageOpens)
{
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    openWindow();
    AddNewPageViewController *d = openDialog("showAddNewPageWindow:");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pageFileNameTextField()->text(), "page2");
    EXPECT_FALSE(d->pageFileNameTextField()->isEnabled());
    QTest::keyClicks(d->pageTitleTextField(), "My Page!");
    // The space and the exclamation mark are dropped from the file name; the page keeps the full
    // title, as the last check shows.
    EXPECT_EQ(d->pageFileNameTextField()->text(), "MyPage");
    d->grab().save(root + "/addpage.png");
    QTest::mouseClick(d->mainLaunchpageCheckbox(), Qt::LeftButton);
    // Ticking the launch page box replaces the name made from the title with "index" and switches
    // to naming by hand, which enables the field.
    EXPECT_EQ(d->pageFileNameTextField()->text(), "index");
    EXPECT_EQ(d->fileNameGenerationSegmentedControl()->selectedSegment(), 1);
    EXPECT_TRUE(d->pageFileNameTextField()->isEnabled());
    QTest::mouseClick(d->addNewPageButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(site + "/index.varudid"));
    EXPECT_EQ(openPage(), "index.varudid");
    EXPECT_EQ(window->document()->pageOfficialName(), "My Page!");
}

TEST_F(PageCommandsTest, HeaderComesFromTheChooserAndASecondOneConflicts)
{
    classicPackage("page1.varudid", "page1", "One", Qt::red);
    templatePackage(templates("blank"), "Plain", {200, 150}, Qt::white);
    openWindow();
    // The header's name is fixed, so the first round creates the file and the second runs into it.
    for (int round = 0; round < 2; ++round) {
        Alert::clearRecorded();
        AddNewPageViewController *d = openDialog("showAddWebsiteHeader:");
        ASSERT_TRUE(d);
        // There is no "Add" here: picking a template in the chooser is what adds the header.
        EXPECT_FALSE(d->addNewPageButton()->isVisible());
        EXPECT_EQ(d->pageFileNameTextField()->text(), "website_shared_header");
        QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
        QTest::mouseClick(d->chooseTemplateButton(), Qt::LeftButton);
        // wait() counts only signals that arrive after it is called, so the templates must be
        // displayed after the click has returned, within 30 seconds.
        ASSERT_TRUE(shown.wait(30000));
        QTest::mouseClick(icon("Plain.varudid"), Qt::LeftButton);
        QTest::mouseClick(delegate->templateWindow()->selectButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        if (round == 0) {
            EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(", ").toStdString();
            EXPECT_TRUE(QFileInfo::exists(site + "/website_shared_header.varudid"));
        } else {
            // This conflict comes up after the template is picked, and is reported by an alert
            // instead of the dialog's label.
            EXPECT_EQ(alertTitles(), QStringList({"File Name Conflict"}));
        }
    }
}

TEST_F(PageCommandsTest, BlankPageInsertedOnTheSecondTileStandsBeforeIt)
{
    EditionSettings::shared().orderedPages = true;
    EditionSettings::shared().showInsertBlankPageCommand = true;
    classicPackage("first.varudid", "first", "First", Qt::red);
    classicPackage("second.varudid", "second", "Second", Qt::green);
    classicPackage("third.varudid", "third", "Third", Qt::blue);
    {
        // A separate session lists the folder, sorts the tiles and writes the order file before
        // the window opens, so the window starts from a known order.
        SiteSession s;
        s.openWebsiteFolderPath = site;
        s.refreshWebsite();
        std::sort(s.siteIconArray.begin(), s.siteIconArray.end(), [](const PageTileInfo &a, const PageTileInfo &b) {
            const QStringList order{"first.varudid", "second.varudid", "third.varudid"};
            // Sorts by position in the list: 0, 1, 2. A name not in it would give -1 and come
            // first.
            return order.indexOf(a.pageName) < order.indexOf(b.pageName);
        });
        ASSERT_TRUE(s.writePageOrderIndexFile());
    }
    openWindow();
    ASSERT_EQ(tileOrder(), QStringList({"first.varudid", "second.varudid", "third.varudid"}));
    rightClickTile("second.varudid");
    trigger("insertBlankPage:");
    // The new page takes the clicked tile's place and pushes it back by one. Its number cannot
    // come from the existing names, which have none; three pages were there before.
    EXPECT_EQ(tileOrder(), QStringList({"first.varudid", "page4.varudid", "second.varudid", "third.varudid"}));
    EXPECT_EQ(openPage(), "page4.varudid");
}

TEST_F(PageCommandsTest, DeletingTheLastPageLeavesABlankPage)
{
    classicPackage("only.varudid", "only", "Only", Qt::red);
    openWindow();
    rightClickTile("only.varudid");
    Alert::queueResponse(Alert::FirstButton); // "Delete"
    trigger("deletePage:");
    // The order matters: first the question, then, once the only page is gone, the notice that a
    // project needs one.
    ASSERT_EQ(alertTitles(), QStringList({"Confirm File Deletion", "Active project needs at least one file"}));
    EXPECT_EQ(Alert::recorded().first().text, "Are you sure you want to delete selected?\n" + site + "/only.varudid\n\n");
    EXPECT_FALSE(QFileInfo::exists(site + "/only.varudid"));
    EXPECT_EQ(tileOrder().size(), 1);
    // The blank page's name is left open; it only has to be the single tile and the page shown.
    EXPECT_EQ(openPage(), tileOrder().first());
}

TEST_F(PageCommandsTest, DeletingTheBaseTemplateWarnsAndCancelKeepsIt)
{
    classicPackage("basetemplate.varudid", "basetemplate", "Base", Qt::gray);
    classicPackage("about.varudid", "about", "About", Qt::red);
    openWindow();
    rightClickTile("basetemplate.varudid");
    Alert::queueResponse(Alert::SecondButton); // "Cancel"
    trigger("deletePage:");
    // Cancel ends the command, so no second alert may follow the question.
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_TRUE(Alert::recorded().first().text.endsWith(
        "\n\nThis is the base template, deleting this file will also impact any documents that are inheriting content "
        "from the base template."));
    EXPECT_TRUE(QFileInfo::exists(site + "/basetemplate.varudid"));
}

TEST_F(PageCommandsTest, PageLinkUsesThePublishedName)
{
    UserDefaults::standard().setString("http://example.test", "baseurl");
    classicPackage("index.varudid", "index", "Home", Qt::red);
    classicPackage("about.varudid", "about", "About", Qt::green, QString(), QString(), 0, "htm");
    openWindow();
    rightClickTile("about.varudid");
    trigger("grabPageLink:");
    ASSERT_EQ(Alert::recorded().size(), 1);
    // The link is the base address, a slash and the page's name with its own published extension:
    // "about" with "htm" gives "about.htm", not the package's "about.varudid".
    EXPECT_EQ(Alert::recorded().first().text, "http://example.test/about.htm");
}
