// The canvas size and page title sheets, reached from the Page menu.
#include "window/WindowSheets.h"
#include "SheetsTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "model/SKTRectangle.h"
#include "pagefile/PageFileSave.h"
#include "window/page/AdjustCanvasSizeWindowController.h"
#include "window/page/PageNumberWindowController.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The tests built on this fixture drive a sheet as a user would: make a window, open the sheet
// through its menu selector, type or click, then press save or cancel. Results are read from the
// window's document and canvas, not just from the fields, so a sheet that looks right but stores
// nothing still fails. PageTitleSheet derives from this class to share the same setup.
class CanvasSizeSheet : public sheetstest::SheetsTest
{
protected:
    // The edition is chosen here, before a test body makes its window, so the window and the
    // expected sizes, such as 250 by 100 for an empty page, belong to the same edition.
    void SetUp() override
    {
        SheetsTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
    }
    // Opens the sheet through the menu selector and returns the window's own controller, which may
    // be null. EXPECT is used because the ASSERT macros return without a value and cannot stand in
    // a function that returns one; callers therefore assert on the pointer before they use it.
    AdjustCanvasSizeWindowController *openSheet(SKTWindowController *w)
    {
        choose(w, "showAdjustCanvasSheet:");
        AdjustCanvasSizeWindowController *sheet = w->sheets().adjustCanvasSizeWindowController();
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            // Waits until the sheet is really on screen, so the clicks and the screenshots that
            // follow do not run ahead of the window system.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        }
        return sheet;
    }
    static std::shared_ptr<SKTRectangle> box(const QRectF &bounds)
    {
        auto r = std::make_shared<SKTRectangle>();
        r->setBounds(bounds);
        return r;
    }
};

TEST_F(CanvasSizeSheet, ProposesTheContentExtentWithItsMargin)
{
    // The margin is 50 in both directions: an empty page gives 200 by 50 when exact and 250 by 100
    // otherwise. The box has fractional bounds on purpose. Its expected width of 310 is 10 + 300,
    // with position and size each cut to whole numbers before adding, whereas 10.7 + 300.9 = 311.6
    // cut afterwards would give 311. With the margin that becomes 360, and 40 + 200 = 240 becomes
    // 290.
    const struct
    {
        bool exact;
        bool withBox;
        int width;
        int height;
    } cases[] = {{false, false, 250, 100}, {true, false, 200, 50}, {false, true, 360, 290}, {true, true, 310, 240}};
    for (const auto &c : cases) {
        // This flag lives in shared settings and is set before the sheet opens, because the
        // proposal is already in the fields at that point. The last case leaves it true, while the
        // next test expects 250, the width that includes the margin, so that test relies on the
        // flag being false again.
        EditionSettings::shared().exactContentExtent = c.exact;
        // A new window for each case keeps the box of one case out of the extent measured in the
        // next.
        SKTWindowController *w = makeWindow();
        if (c.withBox)
            w->document()->insertGraphic(box(QRectF(10.7, 40.2, 300.9, 200.5)), 0);
        AdjustCanvasSizeWindowController *sheet = openSheet(w);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->widthTextField->text(), QString::number(c.width)) << c.exact << c.withBox;
        EXPECT_EQ(sheet->heightTextField->text(), QString::number(c.height)) << c.exact << c.withBox;
        // A page without a fixed size starts on segment 0, where the proposed numbers can be read
        // but not edited.
        EXPECT_EQ(sheet->adjustmentSegmentedControl->selectedSegment(), 0);
        EXPECT_FALSE(sheet->widthTextField->isEnabled());
        EXPECT_FALSE(sheet->heightTextField->isEnabled());
        click(sheet->cancelButton);
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST_F(CanvasSizeSheet, FixedSizeIsSavedAndTheFirstSegmentClearsIt)
{
    SKTWindowController *w = makeWindow();
    // Kept to compare with the canvas at the end, when the page has given up its own size.
    const QSizeF editionCanvas(EditionSettings::shared().defaultCanvasWidth, EditionSettings::shared().defaultCanvasHeight);
    AdjustCanvasSizeWindowController *sheet = openSheet(w);
    ASSERT_NE(sheet, nullptr);
    sheetstest::SheetsTest::shot(sheet, QStringLiteral("canvas-size-sheet-content"));

    // The second segment opens the fields with the values they had.
    click(sheet->adjustmentSegmentedControl->segment(1));
    EXPECT_TRUE(sheet->widthTextField->isEnabled());
    EXPECT_TRUE(sheet->heightTextField->isEnabled());
    // Switching segments does not clear or recompute the fields: 250 is still the empty page's 200
    // plus the margin of 50.
    EXPECT_EQ(sheet->widthTextField->text(), QStringLiteral("250"));
    type(sheet->widthTextField, QStringLiteral("640"));
    type(sheet->heightTextField, QStringLiteral("480"));
    sheetstest::SheetsTest::shot(sheet, QStringLiteral("canvas-size-sheet-custom"));
    click(sheet->saveButton);
    EXPECT_FALSE(sheet->isVisible());
    SKTDocument *doc = w->document();
    // A fixed size is three values that change together: the flag, the width and the height. The
    // canvas is checked as well, since it must follow the document at once without reopening the
    // page.
    EXPECT_EQ(doc->docSpecificFixedCanvasFlag(), 1);
    EXPECT_EQ(doc->docSpecificPageWidth(), 640);
    EXPECT_EQ(doc->docSpecificPageHeight(), 480);
    EXPECT_EQ(w->graphicView()->canvasSize(), QSizeF(640, 480));
    EXPECT_TRUE(doc->isDocumentEdited());

    // A new opening shows the page's own size; the first segment greys the
    // fields and saving returns to the edition's canvas.
    sheet = openSheet(w);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->adjustmentSegmentedControl->selectedSegment(), 1);
    EXPECT_EQ(sheet->widthTextField->text(), QStringLiteral("640"));
    EXPECT_EQ(sheet->heightTextField->text(), QStringLiteral("480"));
    click(sheet->adjustmentSegmentedControl->segment(0));
    EXPECT_FALSE(sheet->widthTextField->isEnabled());
    EXPECT_FALSE(sheet->heightTextField->isEnabled());
    click(sheet->saveButton);
    // Clearing the flag also puts both sizes back to 0, so no stale 640 by 480 stays in the
    // document, and the canvas falls back to the edition's default.
    EXPECT_EQ(doc->docSpecificFixedCanvasFlag(), 0);
    EXPECT_EQ(doc->docSpecificPageWidth(), 0);
    EXPECT_EQ(doc->docSpecificPageHeight(), 0);
    EXPECT_EQ(w->graphicView()->canvasSize(), editionCanvas);
}

TEST_F(CanvasSizeSheet, CancelChangesNothingAndTheSizeSurvivesASave)
{
    SKTWindowController *w = makeWindow();
    AdjustCanvasSizeWindowController *sheet = openSheet(w);
    ASSERT_NE(sheet, nullptr);
    click(sheet->adjustmentSegmentedControl->segment(1));
    type(sheet->widthTextField, QStringLiteral("900"));
    // The typed 900 exists in the field alone until save is clicked, so cancel has nothing to undo
    // and the document keeps its zeros.
    click(sheet->cancelButton);
    EXPECT_EQ(w->document()->docSpecificFixedCanvasFlag(), 0);
    EXPECT_EQ(w->document()->docSpecificPageWidth(), 0);

    // The sheet is fetched again for the second round instead of reusing the earlier pointer.
    sheet = openSheet(w);
    ASSERT_NE(sheet, nullptr);
    click(sheet->adjustmentSegmentedControl->segment(1));
    type(sheet->widthTextField, QStringLiteral("720"));
    type(sheet->heightTextField, QStringLiteral("1000"));
    click(sheet->saveButton);
    const QString path = savePage(w, QStringLiteral("Sized"));
    // A second window reads the page from disk, so the values checked below come from the saved
    // file and not from the first window's memory.
    SKTWindowController *again = makeWindow();
    QString error;
    ASSERT_TRUE(again->openPage(path, &error)) << error.toStdString();
    EXPECT_EQ(again->document()->docSpecificFixedCanvasFlag(), 1);
    EXPECT_EQ(again->document()->docSpecificPageWidth(), 720);
    EXPECT_EQ(again->document()->docSpecificPageHeight(), 1000);
}

// ------------------------------------------------------------ page title

class PageTitleSheet : public CanvasSizeSheet
{
protected:
    // Works like openSheet, including the possible null result that callers must assert on, but
    // goes through the page title selector.
    PageNumberWindowController *openTitleSheet(SKTWindowController *w)
    {
        choose(w, "showAdjustPageNumberSheet:");
        PageNumberWindowController *sheet = w->sheets().pageNumberWindowController();
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        }
        return sheet;
    }
};

TEST_F(PageTitleSheet, AnUnchangedTitleLeavesThePackageUntouched)
{
    const QString path = docs + QStringLiteral("/story.") + EditionSettings::shared().pageDocumentExtension;
    {
        // The page is written without a window, and the block ends the document's life before the
        // file is opened. Name and title differ so that the two fields of the sheet cannot be
        // mistaken for each other.
        SKTDocument page;
        page.setPageName(QStringLiteral("story"));
        page.setPageOfficialName(QStringLiteral("Our Story"));
        QString error;
        ASSERT_TRUE(PageFileSave(page).saveThisPage(path, false, &error)) << error.toStdString();
    }
    SKTWindowController *w = makeWindow();
    QString error;
    ASSERT_TRUE(w->openPage(path, &error)) << error.toStdString();
    {
        // An hour back, so a save within the same second would still show.
        QFile package(path);
        // Append gives the write access needed to set the time without truncating the file, as a
        // plain WriteOnly would.
        ASSERT_TRUE(package.open(QIODevice::Append));
        ASSERT_TRUE(package.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // Taken after the page is opened and the file closed, so the comparison covers the sheet's
    // work alone. The time is read back from disk because a file system may store it more coarsely
    // than it was set.
    const QDateTime stamp = QFileInfo(path).lastModified();
    const QByteArray bytes = testsupport::readFile(path);

    PageNumberWindowController *sheet = openTitleSheet(w);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->pageTitleTextField->text(), QStringLiteral("Our Story"));
    EXPECT_EQ(sheet->pageFileNameTextField->text(), QStringLiteral("story"));
    EXPECT_TRUE(sheet->pageFileNameTextField->isReadOnly());
    sheetstest::SheetsTest::shot(sheet, QStringLiteral("page-title-sheet"));
    click(sheet->saveButton);
    EXPECT_FALSE(sheet->isVisible());
    // Time and bytes are both needed: rewriting identical content would leave the bytes equal but
    // move the time forward by about an hour.
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
    EXPECT_EQ(testsupport::readFile(path), bytes);

    // A new title is stored and the page saved.
    sheet = openTitleSheet(w);
    ASSERT_NE(sheet, nullptr);
    type(sheet->pageTitleTextField, QStringLiteral("Our Long Story"));
    click(sheet->saveButton);
    EXPECT_EQ(w->document()->pageOfficialName(), QStringLiteral("Our Long Story"));
    // The stamp lies an hour in the past, so a save made now differs from it even on a file system
    // with coarse times.
    EXPECT_NE(QFileInfo(path).lastModified(), stamp);
    SKTWindowController *reread = makeWindow();
    ASSERT_TRUE(reread->openPage(path, &error)) << error.toStdString();
    EXPECT_EQ(reread->document()->pageOfficialName(), QStringLiteral("Our Long Story"));
}

TEST_F(PageTitleSheet, CancelKeepsTheTitle)
{
    SKTWindowController *w = makeWindow();
    // The title is set directly on the document, so the sheet has a known value to keep when the
    // typed one is cancelled.
    w->document()->setPageOfficialName(QStringLiteral("Home"));
    PageNumberWindowController *sheet = openTitleSheet(w);
    ASSERT_NE(sheet, nullptr);
    type(sheet->pageTitleTextField, QStringLiteral("Elsewhere"));
    click(sheet->cancelButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(w->document()->pageOfficialName(), QStringLiteral("Home"));
}

} // namespace
