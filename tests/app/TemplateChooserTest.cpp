// The template chooser over ten templates packed here: its title and grid,
// choosing across categories, launching, the working copy and pairing.
#include "AppTestSupport.h"

#include "app/TemplateLibrary.h"
#include "pagefile/PagePackage.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QSet>
#include <QLabel>

using apptest::AppTest;

// Runs the template chooser through the application's delegate: a test writes template packages
// into the test's resources, opens the chooser and then clicks or types as a user would. The
// results are read back from the chooser's widgets, the delegate's icon and window lists, and
// files on disk. Packages have to be written before the chooser opens, since opening is what
// unpacks them into the working copy. Answers to panels and alerts are queued before the click
// that raises them. The grid arithmetic and the preparation of thumbnails are also checked
// directly on TemplateLibrary, without a window.
class TemplateChooserTest : public AppTest
{
};

// The numbers follow from a column pitch of 225 and a row pitch of 215, both starting at 30. Index
// 5 is column 2 of row 1, so x = 30 + 2 * 225 = 480 and y = 30 + 215 = 245. The size is reckoned
// apart from the frames: 15 + 3 * 225 = 690 wide and 220 high per row, so ten icons in four rows
// give 880.
TEST(TemplateGridTest, ThreeColumnsOfIcons)
{
    const TemplateLibrary::Grid ten = TemplateLibrary::gridLayout(10, {200, 150});
    EXPECT_EQ(ten.size, QSize(690, 880));
    ASSERT_EQ(ten.frames.size(), 10);
    EXPECT_EQ(ten.frames.at(0), QRect(30, 30, 200, 150));
    EXPECT_EQ(ten.frames.at(5), QRect(480, 245, 200, 150));
    EXPECT_EQ(ten.frames.at(9).topLeft(), QPoint(30, 675));
    // With no icons the width stays at three columns and the height falls to 0; the empty icon
    // size must do no harm here.
    EXPECT_EQ(TemplateLibrary::gridLayout(0, {}).size, QSize(690, 0));
}

TEST_F(TemplateChooserTest, TenTemplatesFillFourRowsAndCategoriesFilterThem)
{
    tenTemplates();
    openChooser();
    TemplateWindowController *chooser = delegate->templateWindow();
    EXPECT_EQ(chooser->windowTitle(), "Choose a Template (10)");
    EXPECT_EQ(chooser->gridView()->size(), QSize(690, 880));
    TemplateIconButton *tenth = icon("biz4.varudid");
    ASSERT_TRUE(tenth);
    // As the tenth icon, index 9, it stands alone in the fourth row: y = 30 + 3 * 215 = 675.
    EXPECT_EQ(tenth->geometry(), QRect(30, 675, 200, 150));
    EXPECT_EQ(tenth->parentWidget(), chooser->gridView());
    // The progress window is gone once the grid shows.
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());
    chooser->grab().save(root + "/chooser.png");

    // "  Classic" holds no template.
    QTest::mouseClick(categoryButton("classic"), Qt::LeftButton);
    EXPECT_EQ(chooser->gridView()->size(), QSize(690, 0));
    QTest::mouseClick(categoryButton("business"), Qt::LeftButton);
    EXPECT_EQ(chooser->gridView()->size(), QSize(690, 2 * 220));
    // Filtering lays the remaining icons out afresh from the first slot. This one moves from index
    // 9 to index 4, which is column 1 of row 1: x = 30 + 225 = 255, y = 30 + 215 = 245.
    EXPECT_EQ(icon("biz4.varudid")->geometry().topLeft(), QPoint(255, 245));
}

// A wider chooser (maximised) takes more columns; narrowed again, three.
TEST_F(TemplateChooserTest, WiderChooserTakesMoreColumns)
{
    tenTemplates();
    openChooser();
    TemplateWindowController *chooser = delegate->templateWindow();
    // Counts rows by the distinct y positions of the icons now inside the grid view, so it reads
    // the real layout and does not repeat the chooser's own arithmetic.
    auto rowCount = [&] {
        QSet<int> rows;
        for (TemplateIconButton *i : chooser->gridView()->findChildren<TemplateIconButton *>())
            rows.insert(i->y());
        return int(rows.size());
    };
    EXPECT_EQ(rowCount(), 4);
    const QSize normal = chooser->size();
    // 700 pixels is a little over three column pitches of 225, enough for the grid to gain columns
    // whatever margin the window keeps.
    chooser->resize(normal.width() + 700, normal.height());
    // The grid may be laid out again only after resize() has returned, so the test polls for the
    // new width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser->gridView()->width() > 690; }, 5000));
    // Turns the width formula round: a grid of n columns is 15 + 225 * n wide, so 1365 would give
    // 6. The column count is derived because it depends on the window's real size.
    const int columns = (chooser->gridView()->width() - 15) / 225;
    EXPECT_GT(columns, 3);
    EXPECT_LE(chooser->gridView()->width(), chooser->scrollView()->viewport()->width());
    // Division rounded up: with 6 columns, (10 + 5) / 6 = 2 rows for the ten icons.
    EXPECT_EQ(rowCount(), (10 + columns - 1) / columns);
    chooser->grab().save(root + "/chooser-wide.png");
    chooser->resize(normal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser->gridView()->width() == 690; }, 5000));
    EXPECT_EQ(icon("biz4.varudid")->geometry(), QRect(30, 675, 200, 150));
}

// The border and the choice are separate state. A click on another template moves both, while a
// change of category wipes the borders and leaves the delegate's chosen template alone, even
// though its icon is no longer in the category shown.
TEST_F(TemplateChooserTest, CategorySwitchClearsBordersButTheClickedTemplateStaysChosen)
{
    tenTemplates();
    openChooser();
    TemplateIconButton *chosen = icon("Blank2.varudid");
    ASSERT_TRUE(chosen);
    QTest::mouseClick(icon("Blank1.varudid"), Qt::LeftButton);
    QTest::mouseClick(chosen, Qt::LeftButton);
    EXPECT_TRUE(chosen->borderFlag());
    EXPECT_FALSE(icon("Blank1.varudid")->borderFlag());
    QTest::mouseClick(categoryButton("business"), Qt::LeftButton);
    for (TemplateIconButton *i : delegate->siteIconArray())
        EXPECT_FALSE(i->borderFlag()) << i->fileName().toStdString();
    ASSERT_TRUE(delegate->chosenTemplate());
    EXPECT_EQ(delegate->chosenTemplate()->fileName, "Blank2.varudid");
    EXPECT_EQ(delegate->chosenTemplate()->categoryFolder, "blank");
}

// Each round opens, chooses and selects again. The second document must come up beside the first,
// although the edition is in single document mode and both come from the same template.
TEST_F(TemplateChooserTest, SelectingTwiceInSingleDocumentModeGivesTwoUntitledDocuments)
{
    EditionSettings::shared().singleDocumentMode = true;
    tenTemplates();
    for (int round = 0; round < 2; ++round) {
        openChooser();
        QTest::mouseClick(icon("biz1.varudid"), Qt::LeftButton);
        QTest::mouseClick(delegate->templateWindow()->selectButton(), Qt::LeftButton);
        EXPECT_FALSE(delegate->templateWindow()->isVisible());
    }
    const QList<SKTWindowController *> windows = delegate->documentWindows();
    ASSERT_EQ(windows.size(), 2);
    for (SKTWindowController *w : windows) {
        // The document takes its page name from the template but no file URL, so it counts as
        // never saved and does not point at the template's own file.
        EXPECT_TRUE(w->document()->fileURL().isEmpty());
        EXPECT_EQ(w->document()->pageName(), "biz1");
    }
    // A second opening made no new working copy.
    EXPECT_EQ(delegate->templateWorkingCopies(), 1);
}

TEST_F(TemplateChooserTest, SecondOpeningUnpacksNothing)
{
    tenTemplates();
    openChooser();
    // A file the library did not write, placed inside an unpacked template. Unpacking afresh over
    // a cleared folder would remove it, so its survival shows the first working copy was used
    // again; the counter below confirms it.
    const QString marker = TemplateLibrary::workingCopyPath() + "/blank/Blank0/left-here.txt";
    ASSERT_TRUE(testsupport::writeFile(marker, "x"));
    openChooser(false);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(delegate->templateWorkingCopies(), 1);
    EXPECT_EQ(delegate->siteIconArray().size(), 10);
    // Opened to add a page, the check box keeps the new-design state.
    EXPECT_TRUE(delegate->templateWindow()->baseTemplateCheckbox()->isChecked());
    // The argument false reaches this flag, while the check box above stays ticked: the two must
    // not be taken for one setting.
    EXPECT_FALSE(delegate->templateLaunchNewDirectoryFlag());
}

TEST_F(TemplateChooserTest, IconsPairWithThePackageOfTheirOwnNameAndScaleToTheThumbnailWidth)
{
    templatePackage(templates("blank"), "a", {200, 150}, Qt::red);
    // "a" and "a b" sort differently with and without the extension, because a space comes before
    // a dot: "a b.varudid" precedes "a.varudid", yet "a" precedes "a b". Pairing pictures with
    // packages by their place in two sorted lists would swap them, and the red and green fills
    // would show it.
    templatePackage(templates("blank"), "a b", {200, 150}, Qt::green);
    templatePackage(templates("blank"), "wide", {600, 300}, Qt::blue);
    templatePackage(templates("blank"), "tall", {300, 600}, Qt::blue);
    const TemplatePreparation p = TemplateLibrary::prepare("HTML Zib Pro", false);
    QMap<QString, QImage> byName;
    // Keyed by file name, so two records with the same name would collapse into one and the count
    // of four below would fail.
    for (const TemplateRecord &r : p.records)
        byName.insert(r.fileName, r.image);
    ASSERT_EQ(byName.size(), 4);
    EXPECT_EQ(byName["a.varudid"].pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(byName["a b.varudid"].pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(byName["wide.varudid"].size(), QSize(200, 100));
    // The longer side is brought to 200, not always the width: 300 x 600 shrinks by three to 100 x
    // 200, just as 600 x 300 becomes 200 x 100.
    EXPECT_EQ(byName["tall.varudid"].size(), QSize(100, 200));
}

TEST_F(TemplateChooserTest, NoTemplatesGiveAnEmptyGridAfterOneRetry)
{
    openChooser();
    EXPECT_EQ(delegate->templateWindow()->windowTitle(), "Choose a Template (0)");
    EXPECT_EQ(delegate->templateWindow()->gridView()->size(), QSize(690, 0));
    // One working copy for the first attempt and one for the retry. Elsewhere, where templates are
    // found, the count stays at 1; a higher number here would mean the retry repeats itself.
    EXPECT_EQ(delegate->templateWorkingCopies(), 2);
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());
}

TEST_F(TemplateChooserTest, ThemesListInRowsAndReplacingAFolderNeedsYes)
{
    const QString themes = resources + "/templates/websiteLevel";
    for (int i = 0; i < 3; ++i) {
        const QString folder = themes + QStringLiteral("/theme%1").arg(i);
        templatePackage(folder, "index", {200, 150}, Qt::gray);
        // The description supplies the theme's title, which the gallery shows in the row's label.
        ASSERT_TRUE(SiteSession::writeSiteDescription(folder, {QStringLiteral("Theme %1").arg(i), "About it"}));
    }
    delegate->showSiteLevelTemplate();
    TemplateWindowController *chooser = delegate->templateWindow();
    EXPECT_EQ(chooser->windowTitle(), "Please Choose Template (3 Themes in Collection)");
    // Given the room of its rows, the gallery lays them out at full size.
    chooser->resize(1200, 720);
    QCoreApplication::processEvents();
    // The row geometry below holds only when the viewport has room for the full 1000 pixels, so a
    // narrower one stops the test here.
    ASSERT_GE(chooser->scrollView()->viewport()->width(), 1000);
    for (int i = 0; i < 3; ++i) {
        auto *row = chooser->findChild<QPushButton *>(QStringLiteral("theme:%1").arg(i));
        ASSERT_TRUE(row);
        // Rows are 300 high below a top strip of 50, so they start at 50, 350 and 650. The titles
        // are placed on the same scale, not from the top of their own row: 260, 560 and 860.
        EXPECT_EQ(row->geometry(), QRect(0, 50 + 300 * i, 1000, 300));
        auto *title = chooser->findChild<QLabel *>(QStringLiteral("themeTitle:%1").arg(i));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QStringLiteral("Theme %1").arg(i));
        EXPECT_EQ(title->y(), 260 + 300 * i);
        EXPECT_EQ(delegate->templateSiteArray().at(i).pageIconArray.size(), 1);
    }
    chooser->grab().save(root + "/themes.png");

    // The chosen folder exists: Cancel keeps it as it is.
    const QString existing = root + "/Existing";
    ASSERT_TRUE(sitetest::put(existing + "/keep.txt", "mine"));
    // Both answers must be waiting before the click: it asks for the destination folder first, and
    // the alert follows because that folder exists.
    FilePanel::queueAnswer(existing);
    Alert::queueResponse(Alert::SecondButton);
    QTest::mouseClick(chooser->findChild<QPushButton *>("theme:1"), Qt::LeftButton, {}, QPoint(500, 100));
    EXPECT_EQ(alertTitles(), QStringList({"Confirm replacing folder \"Existing\""}));
    EXPECT_TRUE(QFileInfo::exists(existing + "/keep.txt"));
    // After Cancel nothing is opened either, so the single window counted at the end comes from
    // the second click.
    EXPECT_TRUE(delegate->documentWindows().isEmpty());

    // Yes replaces it with the theme and opens it.
    FilePanel::queueAnswer(existing);
    Alert::queueResponse(Alert::FirstButton);
    QTest::mouseClick(chooser->findChild<QPushButton *>("theme:1"), Qt::LeftButton, {}, QPoint(500, 100));
    // The old folder is replaced as a whole, not merged with the theme: a file the theme does not
    // have is gone.
    EXPECT_FALSE(QFileInfo::exists(existing + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(existing + "/index.varudid"));
    ASSERT_EQ(delegate->documentWindows().size(), 1);
}

TEST_F(TemplateChooserTest, BlankPageButtonOpensTheCategorysBlankPageUntitled)
{
    tenTemplates();
    // The button looks for a template named exactly "Blank" in the category shown. The ten
    // templates have none, as Blank0, Blank1 and the like do not count, so this one is added to
    // the blank category alone.
    templatePackage(templates(QStringLiteral("blank")), QStringLiteral("Blank"), {200, 150}, Qt::white);
    openChooser();
    TemplateWindowController *chooser = delegate->templateWindow();
    QPushButton *blank = chooser->blankPageButton();
    ASSERT_TRUE(blank->isVisible());
    QTest::mouseClick(categoryButton(QStringLiteral("business")), Qt::LeftButton);
    EXPECT_FALSE(blank->isEnabled());
    QTest::mouseClick(categoryButton(QStringLiteral("blank")), Qt::LeftButton);
    ASSERT_TRUE(blank->isEnabled());
    apptest::saveShot(chooser, root, QStringLiteral("chooser-blank"));
    QTest::mouseClick(blank, Qt::LeftButton);

    const QList<SKTWindowController *> windows = delegate->documentWindows();
    ASSERT_EQ(windows.size(), 1);
    SKTWindowController *w = windows.first();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->document()->fileURL().isEmpty());
    // The title names no file: the copy the page was read from is not its.
    EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("Blank.varudid"))) << w->windowTitle().toStdString();
    EXPECT_EQ(w->document()->mainTemplateName(), delegate->mainTemplateName());
    EXPECT_FALSE(chooser->isVisible());
    // The copy in the received pages is the category's own blank page.
    const QString copy = PagePackage::receivedPagesFolder() + QStringLiteral("/Blank.varudid");
    // Compared by hash with the package in the blank category, so the copy has to be the same byte
    // for byte.
    EXPECT_EQ(sitetest::sha(copy), sitetest::sha(templates(QStringLiteral("blank")) + QStringLiteral("/Blank.varudid")));

    // Opened to add a page to a site, the chooser does not offer it.
    openChooser(false);
    // This pointer was taken before the chooser was opened again; it stays good because the same
    // chooser window is kept and shown once more.
    EXPECT_FALSE(blank->isVisible());
}

TEST_F(TemplateChooserTest, EveryIconShowsItsOwnNameOnTheWindowsBackground)
{
    // Two templates called "Blank", one in each of two categories.
    templatePackage(templates(QStringLiteral("blank")), QStringLiteral("Blank"), {200, 150}, Qt::white);
    templatePackage(templates(QStringLiteral("business")), QStringLiteral("Blank"), {200, 150}, Qt::white);
    templatePackage(templates(QStringLiteral("business")), QStringLiteral("Storefront"), {200, 150}, Qt::blue);
    openChooser();
    TemplateWindowController *chooser = delegate->templateWindow();
    QStringList names;
    for (TemplateIconButton *i : delegate->siteIconArray()) {
        ASSERT_TRUE(i->isVisible());
        const QString name = i->text();
        EXPECT_FALSE(name.isEmpty()) << i->fileName().toStdString();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names << name;
        // The caption's object name includes the category folder because the file name alone,
        // "Blank.varudid", occurs twice in this grid.
        auto *caption = chooser->gridView()->findChild<QLabel *>(QStringLiteral("templateName:") + i->categoryFolder()
                                                                  + u'/' + i->fileName());
        ASSERT_TRUE(caption) << name.toStdString();
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text(), name);
        // Below its own icon, inside the grid.
        EXPECT_GT(caption->geometry().top(), i->geometry().bottom());
        // QRect::center() rounds to whole pixels, so an icon and a caption of odd and even widths
        // may differ by one.
        EXPECT_LT(qAbs(caption->geometry().center().x() - i->geometry().center().x()), 2);
        EXPECT_LE(caption->geometry().bottom(), chooser->gridView()->height());
    }
    EXPECT_TRUE(names.contains("Storefront"));
    // Alike names are told apart by their category's title.
    ASSERT_TRUE(categoryButton("blank") && categoryButton("business"));
    // Category titles can be indented with leading spaces; the name in brackets is expected
    // without them.
    EXPECT_TRUE(names.contains("Blank (" + categoryButton("blank")->text().trimmed() + ")")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Blank (" + categoryButton("business")->text().trimmed() + ")"))
        << names.join(", ").toStdString();

    // Within one category the plain name is enough.
    QTest::mouseClick(categoryButton("business"), Qt::LeftButton);
    QStringList shown;
    // The delegate's list is not cut down to the category, so the icons on show are picked out by
    // their parent, the grid view.
    for (TemplateIconButton *i : delegate->siteIconArray())
        if (i->parentWidget() == chooser->gridView())
            shown << i->text();
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Blank", "Storefront"}));

    // No black grid: the names are read on the window's own colour.
    chooser->show();
    const QImage shot = chooser->scrollView()->viewport()->grab().toImage();
    // The two business icons leave the third column and everything below the first row empty, so a
    // pixel near the bottom right corner is bare background.
    const QColor corner = shot.pixelColor(shot.width() - 3, shot.height() - 3);
    EXPECT_EQ(corner, chooser->palette().color(QPalette::Window));
    chooser->grab().save(root + "/chooser-names.png");
}

// The card and envelope editions' long category names are shown whole: on
// more lines when they are wider than the list, never cut at its edge.
TEST_F(TemplateChooserTest, LongCategoryNamesAreShownWhole)
{
    for (const char *edition : {"Pelorin Greeting Card Designer", "Tolvane Envelope Designer"}) {
        SCOPED_TRACE(edition);
        // The edition decides which categories the chooser lists, so it is selected before the
        // chooser opens.
        EditionSettings::shared().selectEdition(QString::fromUtf8(edition));
        openChooser();
        TemplateWindowController *chooser = delegate->templateWindow();
        QScrollArea *scroll = chooser->categoryScrollView();
        QWidget *list = scroll->widget();
        ASSERT_TRUE(list);
        const QList<QPushButton *> buttons = list->findChildren<QPushButton *>();
        // Guards the loop below, which would pass without checking anything if no buttons were
        // found.
        ASSERT_GE(buttons.size(), 4);
        EXPECT_LE(list->width(), scroll->viewport()->width());
        for (QPushButton *b : buttons) {
            // QRect::right() is the last pixel inside the rectangle, x + width - 1, hence the 1
            // taken off the list's width; bottom() works the same way.
            EXPECT_LE(b->geometry().right(), list->width() - 1) << b->text().toStdString();
            EXPECT_LE(b->geometry().bottom(), list->height() - 1) << b->text().toStdString();
            // Each line is measured by itself, since the label may be broken over several. The 8
            // pixels leave room between the text and the button's edges.
            const QStringList lines = b->text().split(u'\n');
            for (const QString &line : lines)
                EXPECT_LE(b->fontMetrics().horizontalAdvance(line), b->width() - 8) << line.toStdString();
            // simplified() turns line breaks into single spaces, so this holds only if wrapping
            // dropped or shortened nothing of the full name in the tool tip.
            EXPECT_EQ(b->text().simplified(), b->toolTip().simplified());
        }
        chooser->close();
    }
}

// Escape closes the chooser as Cancel does, showing templates or themes.
TEST_F(TemplateChooserTest, EscapeClosesTheChooserAndTheThemesGallery)
{
    tenTemplates();
    templatePackage(resources + "/templates/websiteLevel/theme0", "index", {200, 150}, Qt::gray);
    for (const bool themes : {false, true}) {
        SCOPED_TRACE(themes ? "themes" : "templates");
        if (themes)
            delegate->showSiteLevelTemplate();
        else
            openChooser();
        TemplateWindowController *chooser = delegate->templateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
        QApplication::setActiveWindow(chooser);
        // The key goes to the viewport, not to the window, so it must find its way from the inner
        // widget to the chooser.
        QTest::keyClick(chooser->scrollView()->viewport(), Qt::Key_Escape);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_TRUE(delegate->documentWindows().isEmpty());
    }
}

TEST_F(TemplateChooserTest, ReturnActsAsSelectUnlessAnotherButtonHasTheFocus)
{
    EditionSettings::shared().singleDocumentMode = true;
    tenTemplates();
    struct Case
    {
        const char *focus;
        Qt::Key key;
        bool opens;
    };
    const Case cases[] = {
        {"grid", Qt::Key_Return, true},
        {"grid", Qt::Key_Enter, true},
        {"base template box", Qt::Key_Return, true},
        {"cancel", Qt::Key_Return, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focus);
        // Taken anew in each round, because the documents opened by earlier rounds stay open.
        const qsizetype before = delegate->documentWindows().size();
        openChooser();
        TemplateWindowController *chooser = delegate->templateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
        QApplication::setActiveWindow(chooser);
        QTest::mouseClick(icon("biz1.varudid"), Qt::LeftButton);
        // Compared as std::string, since == on two const char pointers would compare addresses and
        // not the text.
        QWidget *target = std::string(c.focus) == "cancel"              ? chooser->cancelButton()
                          : std::string(c.focus) == "base template box" ? chooser->baseTemplateCheckbox()
                                                                         : chooser->scrollView()->viewport();
        // Set after the click on the icon, which could itself move the focus.
        target->setFocus();
        // Qt reports the keypad's Enter with KeypadModifier, so the simulated key carries it too.
        QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The chooser closes in all four cases, Cancel included; what tells Select from Cancel is
        // the number of documents.
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(delegate->documentWindows().size(), before + (c.opens ? 1 : 0));
    }
    // The chooser is kept between choices: Cancel, focused the last time,
    // does not take this time's Return from Select.
    const qsizetype before = delegate->documentWindows().size();
    openChooser();
    TemplateWindowController *chooser = delegate->templateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    QApplication::setActiveWindow(chooser);
    EXPECT_NE(chooser->focusWidget(), chooser->cancelButton());
    QTest::mouseClick(icon("biz1.varudid"), Qt::LeftButton);
    // focusWidget() is null when nothing in the window has the focus; the key then goes to the
    // chooser itself.
    QWidget *focused = chooser->focusWidget() ? chooser->focusWidget() : chooser;
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(delegate->documentWindows().size(), before + 1) << "Return went to "
                                                               << focused->metaObject()->className();
}
