// Photo-grid settings, picture moves and captions, and section columns.
#include "TablesTestSupport.h"

using namespace tabletest;

namespace {

struct Gallery : ::testing::Test
{
    Page page;
    // Members are built in the order they are declared, so the page has to come before the editor
    // that uses its inserter and the grid that is added to it.
    TableEditor editor{page.inserter};
    std::shared_ptr<SKTGalleryGrid> grid = addGallery(page, 3, 3);

    void SetUp() override
    {
        selectOnly(page, {grid});
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(editor.galleryCommandsShown());
    }
    // The move and caption commands work on the picture under the last touch point, so it has to
    // be set before each of them.
    void touch(int row, int column) { page.inserter.setLastTouchPoint(galleryPoint(*grid, row, column)); }
    QString at(int row, int column) const
    {
        // An empty spot gives a null name, which is how the tests tell that a picture has left it.
        const TransformViewPtr p = grid->grabSelectedImageAtSpot(row, column);
        return p ? p->imageName() : QString();
    }
};

} // namespace

TEST_F(Gallery, MovesAreOfferedOnlyInsideTheGrid)
{
    grid->addIntoImageArray(picture(0, 2, QStringLiteral("corner")));
    touch(0, 2);
    // Row 0 has nothing above it and column 2 is the last of three, so only down and left remain.
    EXPECT_FALSE(editor.moveImageUpShown());
    EXPECT_FALSE(editor.moveImageRightShown());
    EXPECT_TRUE(editor.moveImageDownShown());
    EXPECT_TRUE(editor.moveImageLeftShown());
    // Calling the commands that are not offered has to leave the page as it was.
    const QByteArray before = pageState(page);
    editor.moveImageUp();
    editor.moveImageRight();
    EXPECT_EQ(pageState(page), before);
    // Nothing under the touch point: nothing offered.
    touch(1, 1);
    EXPECT_FALSE(editor.moveImageUpShown() || editor.moveImageDownShown() || editor.moveImageLeftShown()
                 || editor.moveImageRightShown());
}

TEST_F(Gallery, LeftOntoATakenSpotSwapsOntoAnEmptyOneMoves)
{
    grid->addIntoImageArray(picture(1, 1, QStringLiteral("a")));
    grid->addIntoImageArray(picture(1, 2, QStringLiteral("b")));
    const QByteArray before = pageState(page);
    // The picture b moves from column 2 onto a in column 1, and the two trade places.
    touch(1, 2);
    editor.moveImageLeft();
    EXPECT_EQ(at(1, 1), QStringLiteral("b"));
    EXPECT_EQ(at(1, 2), QStringLiteral("a"));
    // The touch point is set again because b now lies at (1, 1). Column 0 is empty, so this move
    // leaves a gap behind and a stays where it is.
    touch(1, 1);
    editor.moveImageLeft();
    EXPECT_EQ(at(1, 0), QStringLiteral("b"));
    EXPECT_EQ(at(1, 1), QString());
    EXPECT_EQ(at(1, 2), QStringLiteral("a"));
    EXPECT_EQ(page.doc.undoManager()->undoCount(), 2);
    // Two moves made two steps, so two undos lead back to the first state.
    page.doc.undoManager()->undo();
    page.doc.undoManager()->undo();
    EXPECT_EQ(pageState(page), before);
}

TEST_F(Gallery, CaptionsLandInAltTextAndLink)
{
    grid->addIntoImageArray(picture(2, 0, QStringLiteral("p")));
    touch(2, 0);
    ASSERT_TRUE(editor.configureGalleryImageCaptionShown());
    editor.prepareGalleryCaption();
    const TransformViewPtr p = grid->grabSelectedImageAtSpot(2, 0);
    // Preparing the caption turns missing texts into empty ones: the alt text is no longer null
    // but still has no characters.
    EXPECT_FALSE(p->altText().isNull());
    EXPECT_TRUE(p->altText().isEmpty());
    EXPECT_FALSE(p->link().isNull());
    // Markup characters and the ampersand are kept as typed, with no escaping at this point.
    editor.saveGalleryCaptions(QStringLiteral("Sunset <b>"), QStringLiteral("https://example.org/a?b=1&c"));
    EXPECT_EQ(p->altText(), QStringLiteral("Sunset <b>"));
    EXPECT_EQ(p->link(), QStringLiteral("https://example.org/a?b=1&c"));
    page.doc.undoManager()->undo();
    EXPECT_EQ(p->altText(), QString());
}

TEST_F(Gallery, CountsAtOnceOutsidePicturesOnlyOnSave)
{
    for (int c = 0; c < 3; ++c)
        grid->addIntoImageArray(picture(0, c));
    // Column 3 exists only while the grid is four wide. Going back to three leaves the picture at
    // (1, 3) outside the grid but still in the array, so the size stays 4.
    editor.updateGalleryNumOfColumns(4);
    grid->addIntoImageArray(picture(1, 3));
    editor.updateGalleryNumOfColumns(3);
    EXPECT_EQ(grid->numOfGalleryColumns(), 3);
    EXPECT_EQ(grid->imageArray().size(), 4);
    // A count of zero is refused and the three rows stay.
    editor.updateGalleryNumOfRows(0);
    EXPECT_EQ(grid->numOfGalleryRows(), 3);
    // A shadow value of 2 is stored as 1, while the backdrop below keeps its 2.
    editor.adjustGalleryShadow(2);
    EXPECT_EQ(grid->shadowFlag(), 1);
    editor.adjustGalleryShadow(0);
    EXPECT_EQ(grid->shadowFlag(), 0);
    editor.adjustGalleryBackdrop(2);
    EXPECT_EQ(grid->backdropLightingFlag(), 2);
    const int padding = grid->padding();
    // No padding value means the padding stays as it is. The save still drops the picture outside
    // the columns, which takes the array from 4 to 3.
    editor.saveGallerySettings(std::nullopt);
    EXPECT_EQ(grid->padding(), padding);
    EXPECT_EQ(grid->imageArray().size(), 3);
    EXPECT_EQ(at(1, 3), QString());
    editor.saveGallerySettings(9);
    EXPECT_EQ(grid->padding(), 9);
}

namespace {
struct Sections : ::testing::Test
{
    Page page{QStringLiteral("Brask")};
    TableEditor editor{page.inserter};
    std::shared_ptr<SKTTable> section;

    void SetUp() override
    {
        ASSERT_TRUE(page.inserter.dropPaletteItem(QStringLiteral("zib_section4_8"), QPointF(0, 0)));
        section = std::dynamic_pointer_cast<SKTTable>(page.graphics().first());
        ASSERT_TRUE(section && section->isSection());
        // Dropping the section is not part of what the tests undo, so its steps are cleared.
        page.doc.undoManager()->removeAllActions();
    }
};
} // namespace

TEST_F(Sections, TheColumnEditorIsOfferedForOneSection)
{
    page.selection.clear();
    EXPECT_FALSE(editor.showSectionEditorFlag());
    selectOnly(page, {section});
    EXPECT_TRUE(editor.showSectionEditorFlag());
    EXPECT_EQ(page.inserter.selectedTable(), section);
    // A section is an SKTTable too, yet the plain table commands are not offered for it.
    EXPECT_FALSE(editor.tableCommandsShown());
}

TEST_F(Sections, SavedColumnsGetTheirSpansAndUnsetOnesAnEvenShare)
{
    selectOnly(page, {section});
    ASSERT_TRUE(editor.showSectionEditorFlag());
    const QByteArray before = pageState(page);
    // The first number of each entry is the column's width. The third entry has zero spans, so it
    // gets 12 on the xs grid and an even share of 12 / 3 = 4 on the small and large ones.
    editor.saveSectionColumns(3, {{300, 12, 6, 6, 6}, {500, 12, 3, 3, 3}, {400, 0, 0, 0, 0}});
    ASSERT_EQ(section->numOfColumns(), 3);
    const myTextViewPtr third = section->grabSelectedTableCellHelper(0, 2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->width(), 400);
    EXPECT_EQ(third->xsGridColumns(), 12);
    EXPECT_EQ(third->smallGridColumns(), 4);
    EXPECT_EQ(third->largeGridColumns(), 4);
    EXPECT_EQ(section->grabSelectedTableCellHelper(0, 1)->mediumGridColumns(), 3);
    // The section comes out 50 wider than its columns, which add up to 300 + 500 + 400 = 1200.
    EXPECT_EQ(section->bounds().width(), 1250);
    page.doc.undoManager()->undo();
    EXPECT_EQ(pageState(page), before);

    // Saving a single column has to take the other cells out of the array, not just lower the
    // count.
    editor.saveSectionColumns(1, {{1200, 12, 12, 12, 12}});
    EXPECT_EQ(section->cellHelperArray().size(), 1);
}
