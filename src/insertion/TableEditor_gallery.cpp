// Photo-grid settings, picture moves and captions, and the columns of a
// section.
#include "insertion/TableEditStep.h"
#include "insertion/TableEditor.h"

#include "edition/EditionSettings.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTTable.h"

#include <algorithm>

using namespace tableediting;

namespace {
// Announces a change of the grid so that it lays out and redraws.
void redrawGalleryGrid(SKTGalleryGrid &grid)
{
    // The count is stored back unchanged: the setter call is itself the signal, which is why edits
    // of spacing, rows or pictures also end here.
    grid.setNumOfGalleryColumns(grid.numOfGalleryColumns());
}

// Drops null entries and the pictures whose row or column lies at or past the counts. In a grid of
// 2 rows and 3 columns a picture at row 1, column 2 stays, while one at row 2 or column 3 goes. It
// edits the grid's own array, so the caller must already have an undo step open and must redraw
// afterwards.
void removeOutside(SKTGalleryGrid &grid)
{
    TransformViewArray &images = grid.imageArray();
    images.erase(std::remove_if(images.begin(), images.end(),
                                [&grid](const TransformViewPtr &p) {
                                    return !p || p->rowSpot() >= grid.numOfGalleryRows()
                                           || p->columnSpot() >= grid.numOfGalleryColumns();
                                }),
                 images.end());
}
} // namespace

// Lowering the count leaves the pictures of the lost columns in the array with their spots;
// refreshGalleryImage or saveGallerySettings drops them later. No redrawGalleryGrid is needed
// here, because that helper calls this same setter.
void TableEditor::updateGalleryNumOfColumns(int count)
{
    const auto g = gallery();
    if (!g || count < 1 || count == g->numOfGalleryColumns())
        return;
    EditStep step(document(), {g}, QStringLiteral("Gallery Columns"));
    g->setNumOfGalleryColumns(count);
}

void TableEditor::updateGalleryNumOfRows(int count)
{
    const auto g = gallery();
    if (!g || count < 1 || count == g->numOfGalleryRows())
        return;
    EditStep step(document(), {g}, QStringLiteral("Gallery Rows"));
    g->setNumOfGalleryRows(count);
    redrawGalleryGrid(*g);
}

void TableEditor::adjustGallerySpacing(int spacing)
{
    const auto g = gallery();
    if (!g || spacing < 0 || spacing == g->padding())
        return;
    EditStep step(document(), {g}, QStringLiteral("Gallery Spacing"));
    g->setPadding(spacing);
    redrawGalleryGrid(*g);
}

void TableEditor::adjustGalleryShadow(int segment)
{
    const auto g = gallery();
    // Every nonzero segment becomes 1 before the comparison, so going from segment 1 to 2 counts
    // as no change and opens no undo step.
    const int flag = segment != 0 ? 1 : 0;
    if (!g || flag == g->shadowFlag())
        return;
    EditStep step(document(), {g}, QStringLiteral("Gallery Shadow"));
    g->setShadowFlag(flag);
}

void TableEditor::adjustGalleryBackdrop(int segment)
{
    const auto g = gallery();
    if (!g || segment < 0 || segment == g->backdropLightingFlag())
        return;
    EditStep step(document(), {g}, QStringLiteral("Gallery Backdrop"));
    g->setBackdropLightingFlag(segment);
}

void TableEditor::refreshGalleryImage()
{
    const auto g = gallery();
    if (!g)
        return;
    EditStep step(document(), {g}, QStringLiteral("Configure Gallery Grid"));
    // removeOutside can only shorten the array, so comparing sizes is enough to tell whether
    // anything happened. The step has to be open before the removal and is cancelled when nothing
    // went, which avoids an Undo that does nothing.
    const qsizetype before = g->imageArray().size();
    removeOutside(*g);
    if (g->imageArray().size() == before)
        step.cancel();
    else
        redrawGalleryGrid(*g);
}

// Spacing and removal share one undo step. A missing or negative spacing keeps the old padding but
// still lets the outside pictures go, and the step is cancelled when neither the padding nor the
// number of pictures differs from the values taken at the start.
void TableEditor::saveGallerySettings(std::optional<int> spacing)
{
    const auto g = gallery();
    if (!g)
        return;
    EditStep step(document(), {g}, QStringLiteral("Configure Gallery Grid"));
    const int padding = g->padding();
    const qsizetype images = g->imageArray().size();
    if (spacing && *spacing >= 0)
        g->setPadding(*spacing);
    removeOutside(*g);
    if (g->padding() == padding && g->imageArray().size() == images)
        step.cancel();
    else
        redrawGalleryGrid(*g);
}

// All picture commands find their target through this lookup, so they depend on both the selected
// grid and the last touch point. The coordinates are cut to whole numbers: 10.9 becomes 10.
TransformViewPtr TableEditor::touchedGalleryImage() const
{
    const auto g = gallery();
    if (!g)
        return {};
    const QPointF p = m_inserter.lastTouchPoint();
    return g->grabImageSelected(int(p.x()), int(p.y()));
}

bool TableEditor::moveImageUpShown() const
{
    const TransformViewPtr image = touchedGalleryImage();
    return image && image->rowSpot() > 0;
}

bool TableEditor::moveImageDownShown() const
{
    const TransformViewPtr image = touchedGalleryImage();
    // A picture is found only through a selected grid, so gallery() can be used here without a
    // test of its own. With 3 rows, a picture at row 2 gives 2 + 1 < 3, which is false, and the
    // command stays hidden.
    return image && image->rowSpot() + 1 < gallery()->numOfGalleryRows();
}

bool TableEditor::moveImageLeftShown() const
{
    const TransformViewPtr image = touchedGalleryImage();
    return image && image->columnSpot() > 0;
}

bool TableEditor::moveImageRightShown() const
{
    const TransformViewPtr image = touchedGalleryImage();
    return image && image->columnSpot() + 1 < gallery()->numOfGalleryColumns();
}

bool TableEditor::configureGalleryImageCaptionShown() const
{
    return touchedGalleryImage() && !EditionSettings::shared().hideGalleryCaptionCommand;
}

// The four move commands repeat their menu check because moveImage tests no range itself; without
// it a picture in row 0 would land in row -1.
void TableEditor::moveImageUp()
{
    if (moveImageUpShown())
        moveImage(-1, 0);
}

void TableEditor::moveImageDown()
{
    if (moveImageDownShown())
        moveImage(1, 0);
}

void TableEditor::moveImageLeft()
{
    if (moveImageLeftShown())
        moveImage(0, -1);
}

void TableEditor::moveImageRight()
{
    if (moveImageRightShown())
        moveImage(0, 1);
}

void TableEditor::moveImage(int dRow, int dColumn)
{
    const auto g = gallery();
    const TransformViewPtr image = touchedGalleryImage();
    if (!g || !image)
        return;
    EditStep step(document(), {g}, QStringLiteral("Move Picture"));
    const int r = image->rowSpot();
    const int c = image->columnSpot();
    // The occupant of the target must be looked up before the picture moves, since afterwards two
    // pictures would share that spot. Moving up from row 1, column 2 sends the one at row 0,
    // column 2 to row 1, column 2; an empty target simply leaves the old spot empty.
    const TransformViewPtr other = g->grabSelectedImageAtSpot(r + dRow, c + dColumn);
    image->setRowSpot(r + dRow);
    image->setColumnSpot(c + dColumn);
    if (other) {
        other->setRowSpot(r);
        other->setColumnSpot(c);
    }
    g->setBounds(g->bounds());
    redrawGalleryGrid(*g);
}

void TableEditor::prepareGalleryCaption()
{
    // Missing and empty mean the same: no undo step of its own.
    if (const TransformViewPtr image = touchedGalleryImage()) {
        // isNull is true for a string never set but false for an empty literal, so text already
        // present, even empty text, is left alone.
        if (image->altText().isNull())
            image->setAltText(QStringLiteral(""));
        if (image->link().isNull())
            image->setLink(QStringLiteral(""));
    }
}

void TableEditor::saveGalleryCaptions(const QString &caption, const QString &link)
{
    const auto g = gallery();
    const TransformViewPtr image = touchedGalleryImage();
    if (!g || !image)
        return;
    // QString compares a null and an empty string as equal, so saving an untouched empty caption
    // and link adds no undo step.
    if (image->altText() == caption && image->link() == link)
        return;
    EditStep step(document(), {g}, QStringLiteral("Picture Caption"));
    image->setLink(link);
    image->setAltText(caption);
}

void TableEditor::saveSectionColumns(int count, const QList<SectionColumn> &panes)
{
    const auto t = table();
    if (!t || !t->isSectionOrTemplate())
        return;
    // With at most 12 columns, 12 / count never falls below 1.
    count = std::clamp(count, 1, 12);
    EditStep step(document(), {t}, QStringLiteral("Configure Section Grid"));
    t->setNumOfColumns(count);
    // Cells are added or trimmed to the new count first, so that the loop below finds the cells of
    // new columns. A pane beyond the count finds no cell and is skipped.
    refreshOne(*t, false);
    // A column whose spans were never set spreads evenly on wider screens
    // and stacks on the smallest.
    const int even = std::max(1, 12 / count);
    for (int i = 0; i < panes.size(); ++i) {
        const myTextViewPtr cell = t->grabSelectedTableCellHelper(0, i);
        if (!cell)
            continue;
        const SectionColumn &p = panes.at(i);
        cell->setWidth(p.width);
        cell->setXsGridColumns(p.xs > 0 ? p.xs : 12);
        cell->setSmallGridColumns(p.small > 0 ? p.small : even);
        cell->setMediumGridColumns(p.medium > 0 ? p.medium : even);
        cell->setLargeGridColumns(p.large > 0 ? p.large : even);
    }
    // refreshOne aligned a section's objects before the pane widths were written, so the alignment
    // is repeated with the final widths.
    if (EditionSettings::shared().responsiveMode)
        m_inserter.sections().reAlignSectionObjects(*t);
    t->setNumOfColumns(t->numOfColumns());
}
