// The grid windows driven through their real widgets: the table grid and
// gallery grid dialogs, the caption popover and the section column editor,
// and the Table menu of the document window that opens them.
#include "TablesTestSupport.h"

#include "widgets/CustomSplitView.h"
#include "canvas/SKTCanvasEditor.h"
#include "window/page/GalleryGridCaptionViewController.h"
#include "window/page/GalleryGridEditorWindowController.h"
#include "window/page/GridControls.h"
#include "window/page/GridDialogs.h"
#include "window/SKTWindowController.h"
#include "window/page/SectionEditorWindowController.h"
#include "window/page/TableGridWindowController.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>

using namespace tabletest;

namespace {

// Where the window pictures go, for a look.
void keepPicture(QWidget *w, const QString &name)
{
    // The picture is taken and checked even when no folder is set, so the widget has to render in
    // ordinary runs as well; the variable only decides whether a file is written.
    const QString folder = qEnvironmentVariable("ZIB_TEST_SHOTS");
    const QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (!folder.isEmpty())
        shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Replaces a field's text by key presses, so that the field's own input checks and edit signals
// take part. An empty text sends no keys after the Backspace and so leaves the field cleared.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::mouseDClick(field, Qt::LeftButton);
    // The double click may select just one word, so the whole text is selected before it is
    // deleted.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Fixture for the table grid dialog. The dialogs object takes the editor and the parent window, so
// both are declared before it, and the editor in turn comes after the page whose inserter it uses.
struct TableDialog : ::testing::Test
{
    // An edition with the fixed-size options and not responsive.
    Page page{QStringLiteral("Hierra Pro")};
    TableEditor editor{page.inserter};
    QWidget window;
    GridDialogs dialogs{editor, &window};
    ScriptedAlerts alerts;

    TableGridWindowController *open(const std::shared_ptr<SKTTable> &t)
    {
        // The dialog is opened for the selected table, so the selection has to be made first.
        selectOnly(page, {t});
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; the tests
        // check the returned pointer where they need to.
        EXPECT_TRUE(editor.tableCommandsShown());
        dialogs.configureTableGrid();
        return dialogs.tableGridWindowController();
    }
};

} // namespace

TEST_F(TableDialog, OpensWithTheTablesCountsAndTopLeftCell)
{
    // The fixed-size controls below depend on this option, so the test stops here if the edition
    // lacks it.
    ASSERT_TRUE(EditionSettings::shared().tableFixedSizeOptions);
    // Three rows and four columns: the row count comes first here, while the dialog's checks below
    // start with the columns.
    auto t = addTable(page, 3, 4, {100, 100}, 120, 45);
    TableGridWindowController *d = open(t);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Configure Table Grid"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->numOfColumnsTextField()->text(), QStringLiteral("4"));
    EXPECT_EQ(d->numOfRowsTextField()->text(), QStringLiteral("3"));
    QStringList columns, rows;
    // Reads back the texts of both pop-ups, which have one entry for each column or row, numbered
    // from 1 although the cells count from 0.
    for (int i = 0; i < d->columnWidthPopUpButton()->count(); ++i)
        columns << d->columnWidthPopUpButton()->itemText(i);
    for (int i = 0; i < d->rowHeightPopUpButton()->count(); ++i)
        rows << d->rowHeightPopUpButton()->itemText(i);
    EXPECT_EQ(columns, (QStringList{"Column 1", "Column 2", "Column 3", "Column 4"}));
    EXPECT_EQ(rows, (QStringList{"Row 1", "Row 2", "Row 3"}));
    // Compared with the cell itself and not with the 120 and 45 passed in, so the check follows
    // whatever size the table gave its top left cell.
    EXPECT_EQ(d->widthTextField()->text(), QString::number(t->grabSelectedTableCellHelper(0, 0)->width()));
    EXPECT_EQ(d->heightTextField()->text(), QString::number(t->grabSelectedTableCellHelper(0, 0)->height()));
    EXPECT_EQ(d->sameWidthForAllColumnsCheckmark()->text(), QStringLiteral("Make all columns the same width"));
    keepPicture(d, QStringLiteral("table_grid"));

    // One width for all columns leaves nothing to set for a single column, so the three column
    // controls are turned off. The row controls do not depend on it.
    QTest::mouseClick(d->sameWidthForAllColumnsCheckmark(), Qt::LeftButton);
    EXPECT_FALSE(d->columnWidthPopUpButton()->isEnabled());
    EXPECT_FALSE(d->widthTextField()->isEnabled());
    EXPECT_FALSE(d->fixedWidthCheckmark()->isEnabled());
    EXPECT_TRUE(d->rowHeightPopUpButton()->isEnabled());
}

TEST_F(TableDialog, StepperChangesTheFieldAndSaveAddsTheColumn)
{
    auto t = addTable(page, 2, 3);
    // The picture puts a record into the page state, so the undo check covers pictures along with
    // cells.
    t->addIntoImageArray(picture(1, 1));
    TableGridWindowController *d = open(t);
    const QByteArray before = pageState(page);
    // The stepper changes just the number in the field. The table keeps its 3 columns and the page
    // state stays equal until Save is clicked.
    QTest::mouseClick(d->columnStepper()->upButton(), Qt::LeftButton);
    EXPECT_EQ(d->numOfColumnsTextField()->text(), QStringLiteral("4"));
    EXPECT_EQ(t->numOfColumns(), 3);
    EXPECT_EQ(pageState(page), before);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    EXPECT_EQ(t->numOfColumns(), 4);
    // An empty result means that no grid rule is broken after the column was added.
    EXPECT_EQ(invariantFault(*t), QString());
    EXPECT_FALSE(d->isVisible());
    // The whole save is one undo step, so a single undo has to bring back the exact state from
    // before it.
    EXPECT_EQ(page.doc.undoManager()->undoCount(), 1);
    page.doc.undoManager()->undo();
    EXPECT_EQ(pageState(page), before);
}

TEST_F(TableDialog, ZeroIsRefusedAndAClearedSpacingKeepsTheSpacing)
{
    auto t = addTable(page, 2, 3);
    // A spacing set before the dialog opens, to be found again after the field has been cleared.
    t->setPadding(7);
    TableGridWindowController *d = open(t);
    typeInto(d->numOfColumnsTextField(), QStringLiteral("0"));
    // The field takes a zero while it is being typed; the refusal comes with Save.
    EXPECT_EQ(d->numOfColumnsTextField()->text(), QStringLiteral("0"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Table Not Changed")});
    // After the alert the field shows the table's own count again, and the dialog stays open for
    // another try.
    EXPECT_EQ(d->numOfColumnsTextField()->text(), QStringLiteral("3"));
    EXPECT_EQ(t->numOfColumns(), 3);
    EXPECT_TRUE(d->isVisible());
    // Letters are not taken at all.
    QTest::keyClicks(d->numOfRowsTextField(), QStringLiteral("x"));
    // The row field still holds its 2, so the letter was neither added nor did it replace the
    // number.
    EXPECT_EQ(d->numOfRowsTextField()->text(), QStringLiteral("2"));

    // An empty spacing field means no change, not a spacing of zero: Save goes through, the
    // padding stays 7 and the dialog closes.
    typeInto(d->spacingTextField(), QString());
    EXPECT_TRUE(d->spacingTextField()->text().isEmpty());
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    EXPECT_EQ(t->padding(), 7);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(TableDialog, TypedWidthAppliesToTheChosenColumnAtOnce)
{
    auto t = addTable(page, 2, 3);
    TableGridWindowController *d = open(t);
    d->columnWidthPopUpButton()->setFocus();
    // One press of the Down key moves from the first column to the second, index 1, which the
    // width field then applies to.
    QTest::keyClick(d->columnWidthPopUpButton(), Qt::Key_Down);
    ASSERT_EQ(d->columnWidthPopUpButton()->currentIndex(), 1);
    // A fixed column keeps a typed width; the others share the table's width.
    d->fixedWidthCheckmark()->setFocus();
    QTest::keyClick(d->fixedWidthCheckmark(), Qt::Key_Space);
    // The flag is set without Save, and on row 1 too, since a column's setting has to reach the
    // cells below the first row.
    EXPECT_EQ(t->grabSelectedTableCellHelper(1, 1)->fixedWidthFlag(), 1);
    // The width also applies while typing, with no Return and no Save. Both cells of the column
    // get 150 and the first column does not.
    typeInto(d->widthTextField(), QStringLiteral("150"));
    EXPECT_EQ(t->grabSelectedTableCellHelper(0, 1)->width(), 150);
    EXPECT_EQ(t->grabSelectedTableCellHelper(1, 1)->width(), 150);
    EXPECT_NE(t->grabSelectedTableCellHelper(0, 0)->width(), 150);
}

namespace {
// Fixture for the gallery grid dialog: a grid of 2 rows and 4 columns on the page. The grid is
// built by adding it to the page, so the page has to be declared before it.
struct GalleryDialog : ::testing::Test
{
    Page page{QStringLiteral("Hierra Pro")};
    TableEditor editor{page.inserter};
    QWidget window;
    GridDialogs dialogs{editor, &window};
    std::shared_ptr<SKTGalleryGrid> grid = addGallery(page, 2, 4);

    GalleryGridEditorWindowController *open()
    {
        selectOnly(page, {grid});
        EXPECT_TRUE(editor.galleryCommandsShown());
        dialogs.configureGalleryGrid();
        return dialogs.galleryGridEditorWindowController();
    }
};
} // namespace

TEST_F(GalleryDialog, CountsChangeAtOnceOutsidePicturesGoOnSave)
{
    // Fills the top row, so that taking away the last column puts exactly one picture, the one at
    // (0, 3), outside the grid.
    for (int c = 0; c < 4; ++c)
        grid->addIntoImageArray(picture(0, c));
    GalleryGridEditorWindowController *d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Configure Gallery Grid"));
    EXPECT_EQ(d->numOfColumnsTextField()->text(), QStringLiteral("4"));
    keepPicture(d, QStringLiteral("gallery_grid"));
    // Unlike in the table dialog, a stepper click here changes the grid at once. The picture at
    // (0, 3) now lies outside the three columns but stays in the array.
    QTest::mouseClick(d->columnStepper()->downButton(), Qt::LeftButton);
    EXPECT_EQ(grid->numOfGalleryColumns(), 3);
    EXPECT_EQ(d->numOfColumnsTextField()->text(), QStringLiteral("3"));
    EXPECT_EQ(grid->imageArray().size(), 4);
    QTest::mouseClick(d->rowStepper()->upButton(), Qt::LeftButton);
    EXPECT_EQ(grid->numOfGalleryRows(), 3);
    // The third segment gives the shadow flag 1, while the same segment of the backdrop control
    // gives 2.
    QTest::mouseClick(d->shadowSegmentedControl()->segmentButton(2), Qt::LeftButton);
    EXPECT_EQ(grid->shadowFlag(), 1);
    QTest::mouseClick(d->backdropSegmentedControl()->segmentButton(2), Qt::LeftButton);
    EXPECT_EQ(grid->backdropLightingFlag(), 2);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Save is the step that removes the picture left outside, so the array goes from 4 to 3.
    EXPECT_EQ(grid->imageArray().size(), 3);
    EXPECT_FALSE(grid->grabSelectedImageAtSpot(0, 3));
    EXPECT_FALSE(d->isVisible());
    // Each change was a step of its own: all of them undo.
    while (page.doc.undoManager()->canUndo())
        page.doc.undoManager()->undo();
    // Undoing as far as possible brings back the fourth column, the removed picture and the grid
    // without a shadow.
    EXPECT_EQ(grid->numOfGalleryColumns(), 4);
    EXPECT_EQ(grid->imageArray().size(), 4);
    EXPECT_EQ(grid->shadowFlag(), 0);
}

TEST_F(GalleryDialog, TypedCountsApplyAndZeroIsRefused)
{
    GalleryGridEditorWindowController *d = open();
    typeInto(d->numOfRowsTextField(), QStringLiteral("5"));
    // Typing is enough to change the rows, and the stepper takes over the typed number, so that
    // its next click counts on from 5.
    EXPECT_EQ(grid->numOfGalleryRows(), 5);
    EXPECT_EQ(d->rowStepper()->integerValue(), 5);
    typeInto(d->numOfRowsTextField(), QStringLiteral("0"));
    // Return ends the edit: the zero has not reached the grid, and the field goes back to the last
    // valid count.
    QTest::keyClick(d->numOfRowsTextField(), Qt::Key_Return);
    EXPECT_EQ(grid->numOfGalleryRows(), 5);
    EXPECT_EQ(d->numOfRowsTextField()->text(), QStringLiteral("5"));
}

// Stands outside the fixture because it needs a page with another edition. With this one the
// dialog keeps the count fields and hides the spacing, shadow and backdrop controls.
TEST(GalleryDialogResponsive, OnlyCountsAreShown)
{
    Page page{QStringLiteral("Brask")};
    TableEditor editor{page.inserter};
    QWidget window;
    GridDialogs dialogs{editor, &window};
    auto grid = addGallery(page, 2, 2);
    selectOnly(page, {grid});
    ASSERT_TRUE(editor.galleryCommandsShown());
    dialogs.configureGalleryGrid();
    GalleryGridEditorWindowController *d = dialogs.galleryGridEditorWindowController();
    // This check gives the next three their meaning: inside a dialog that is not shown, each
    // control would count as not visible.
    EXPECT_TRUE(d->numOfColumnsTextField()->isVisible());
    EXPECT_FALSE(d->spacingSlider()->isVisible());
    EXPECT_FALSE(d->shadowSegmentedControl()->isVisible());
    EXPECT_FALSE(d->backdropLabel()->isVisible());
}

TEST_F(GalleryDialog, CaptionPopoverSavesCaptionAndLink)
{
    grid->addIntoImageArray(picture(1, 2, QStringLiteral("p")));
    selectOnly(page, {grid});
    ASSERT_TRUE(editor.galleryCommandsShown());
    // The touch point tells the popover which picture it edits, so it is set before the popover
    // opens.
    page.inserter.setLastTouchPoint(galleryPoint(*grid, 1, 2));
    window.show();
    dialogs.configureGalleryImageCaption(QRect(700, 300, 400, 200));
    GalleryGridCaptionViewController *popover = dialogs.captionPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->size(), QSize(591, 122));
    // The typed keys are added to what a field already holds, so the caption has to start out
    // empty for the comparison below.
    EXPECT_TRUE(popover->captionTextField()->text().isEmpty());
    keepPicture(popover, QStringLiteral("caption_popover"));
    QTest::keyClicks(popover->captionTextField(), QStringLiteral("Harbour at dusk"));
    QTest::keyClicks(popover->linkTextField(), QStringLiteral("https://example.org/harbour"));
    QTest::mouseClick(popover->saveButton(), Qt::LeftButton);
    // The texts are read from the picture in the grid and not from the popover, so they show what
    // was saved.
    const TransformViewPtr p = grid->grabSelectedImageAtSpot(1, 2);
    EXPECT_EQ(p->altText(), QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(p->link(), QStringLiteral("https://example.org/harbour"));
}

namespace {
// Fixture for the section column editor. The section stays null until open() has dropped one on
// the page, so a test has to call open() before it reads the section.
struct SectionEditor : ::testing::Test
{
    Page page{QStringLiteral("Brask")};
    TableEditor editor{page.inserter};
    QWidget window;
    GridDialogs dialogs{editor, &window};
    std::shared_ptr<SKTTable> section;

    SectionEditorWindowController *open()
    {
        EXPECT_TRUE(page.inserter.dropPaletteItem(QStringLiteral("zib_section4_8"), QPointF(0, 0)));
        section = std::dynamic_pointer_cast<SKTTable>(page.graphics().first());
        // Clears the steps of the drop, so that the history starts with the section already in
        // place.
        page.doc.undoManager()->removeAllActions();
        selectOnly(page, {section});
        EXPECT_TRUE(editor.showSectionEditorFlag());
        dialogs.configureSectionWindowController();
        return dialogs.sectionEditorWindowController();
    }
};

// Moves a combo box to an index with arrow keys, so that it reacts as it does to a user. The index
// has to be one of the box's entries, because the loops run until it is the current one.
void choose(QComboBox *box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}
} // namespace

TEST_F(SectionEditor, OpensWithHalfScalePanesAndTheFirstColumnsSpans)
{
    SectionEditorWindowController *d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Configure Section Grid"));
    // The panes are drawn at half scale: this column of 400 gets a pane of 200, and the two panes
    // of 200 and 400 fill the 600 of the split view.
    EXPECT_EQ(section->grabSelectedTableCellHelper(0, 0)->width(), 400);
    // Twelve panes are kept ready, one for each column a section can have, while the split view
    // holds just those in use, here two.
    EXPECT_EQ(d->splitViewMutableArray().size(), 12);
    // The index is one less than the number of columns, so index 1 stands for two.
    EXPECT_EQ(d->numOfColumnsPopupButton()->currentIndex(), 1);
    EXPECT_EQ(d->columnSplitView()->count(), 2);
    EXPECT_EQ(d->columnSplitView()->width(), 600);
    EXPECT_EQ(d->splitViewMutableArray().at(0)->frameWidth(), 200);
    EXPECT_EQ(d->splitViewMutableArray().at(1)->frameWidth(), 400);
    // The divider takes its point from the panes it lies between.
    EXPECT_NEAR(d->paneWidth(0), 200, 1);
    EXPECT_NEAR(d->paneWidth(1), 400, 1);
    EXPECT_EQ(d->columnGridLabel()->text(), QStringLiteral("Grid options for column 1"));
    // The first column spans the full 12 on the xs grid and 4 on the others; together with the 8
    // of the second column this makes 12.
    EXPECT_EQ(d->xsPopUpButton()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(d->smallPopUpButton()->currentText(), QStringLiteral("4"));
    EXPECT_EQ(d->mediumPopUpButton()->currentText(), QStringLiteral("4"));
    EXPECT_EQ(d->largePopUpButton()->currentText(), QStringLiteral("4"));
    keepPicture(d, QStringLiteral("section_grid"));
    // The second pane's button shows its spans.
    QTest::mouseClick(d->splitViewMutableArray().at(1)->button(), Qt::LeftButton);
    EXPECT_EQ(d->columnGridLabel()->text(), QStringLiteral("Grid options for column 2"));
    EXPECT_EQ(d->smallPopUpButton()->currentText(), QStringLiteral("8"));
}

TEST_F(SectionEditor, ThreeColumnsSavedAddACellWithSpans)
{
    SectionEditorWindowController *d = open();
    choose(d->numOfColumnsPopupButton(), 2);
    // The third pane appears as soon as the count is chosen, before anything is saved.
    EXPECT_EQ(d->columnSplitView()->count(), 3);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_EQ(section->numOfColumns(), 3);
    const myTextViewPtr third = section->grabSelectedTableCellHelper(0, 2);
    ASSERT_TRUE(third);
    // The exact shares are left open here; a new column just must not be saved with a span of
    // zero.
    EXPECT_GT(third->xsGridColumns(), 0);
    EXPECT_GT(third->smallGridColumns(), 0);
    EXPECT_GT(third->mediumGridColumns(), 0);
    EXPECT_GT(third->largeGridColumns(), 0);
    // Save turns pane widths back into section widths, so the half scale is undone by doubling.
    EXPECT_EQ(third->width(), 2 * d->paneWidth(2));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(invariantFault(*section), QString());
}

TEST_F(SectionEditor, OneColumnRemovesTheOthers)
{
    SectionEditorWindowController *d = open();
    // Index 0 stands for one column. The second cell has to leave the array as well, which the
    // size check shows.
    choose(d->numOfColumnsPopupButton(), 0);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    EXPECT_EQ(section->numOfColumns(), 1);
    EXPECT_EQ(section->cellHelperArray().size(), 1);
}

TEST_F(SectionEditor, WithTwelveColumnsTheDividersStay)
{
    SectionEditorWindowController *d = open();
    // Index 11 stands for twelve columns, the largest count used here.
    choose(d->numOfColumnsPopupButton(), 11);
    CustomSplitView *split = d->columnSplitView();
    ASSERT_EQ(split->count(), 12);
    const QList<int> sizes = split->sizes();
    // Handle 3 lies to the left of pane 3, between two visible panes. Handle 0 would not do, since
    // a splitter keeps it hidden.
    QSplitterHandle *handle = split->handle(3);
    const QPoint middle = handle->rect().center();
    // Press, move and release go to the handle itself, as a drag of 40 pixels to the right. The
    // sizes taken before it have to come out unchanged.
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    QTest::mouseMove(handle, middle + QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(40, 0));
    EXPECT_EQ(split->sizes(), sizes);
    // With two columns a divider moves.
    choose(d->numOfColumnsPopupButton(), 1);
    split = d->columnSplitView();
    // Taken after the count has changed, so that a difference can come only from the drag that
    // follows.
    const QList<int> two = split->sizes();
    QSplitterHandle *h = split->handle(1);
    QTest::mousePress(h, Qt::LeftButton, {}, h->rect().center());
    QTest::mouseMove(h, h->rect().center() + QPoint(40, 0));
    QTest::mouseRelease(h, Qt::LeftButton, {}, h->rect().center() + QPoint(40, 0));
    // Checks just that the sizes differ, because the divider need not travel the full 40 pixels.
    EXPECT_NE(split->sizes(), two);
}

TEST(TableMenu, TheDocumentWindowOffersTheCommandsForItsSelection)
{
    // Declared first, so it is built before the window and destroyed after it.
    Page setup{QStringLiteral("Hierra Pro")};
    SKTWindowController window;
    window.show();
    ObjectInserter *ins = window.inserter();
    auto t = ins->addTable_drag(QPointF(100, 100));
    // Selects the table by its index in the document, so the test does not depend on what adding
    // it selected.
    window.editor()->changeSelectionIndexes({window.document()->indexOfGraphic(t.get())});
    // The enabled states are worked out here, so the call has to come after the selection change
    // and before the checks.
    window.validateActions();
    // The actions are looked up by their full titles, ending in the single ellipsis character, so
    // a changed title makes the assert below fail.
    QAction *configure = window.action(QStringLiteral("Configure Table Grid…"));
    QAction *section = window.action(QStringLiteral("Configure Section Grid…"));
    QAction *gallery = window.action(QStringLiteral("Configure Gallery Grid…"));
    ASSERT_TRUE(configure && section && gallery);
    EXPECT_TRUE(configure->isEnabled());
    EXPECT_FALSE(section->isEnabled());
    EXPECT_FALSE(gallery->isEnabled());
    // Going through the action tests the link from the menu to the dialog, which the fixtures
    // above skip by calling the dialogs directly.
    configure->trigger();
    ASSERT_TRUE(window.gridDialogs()->tableGridWindowController());
    EXPECT_TRUE(window.gridDialogs()->tableGridWindowController()->isVisible());
    EXPECT_EQ(window.gridDialogs()->tableGridWindowController()->numOfColumnsTextField()->text(),
              QString::number(t->numOfColumns()));
}
