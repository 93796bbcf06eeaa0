// New photo grids from the palette: a three-picture gallery filled with
// placeholder photos, and a single enlargeable photo.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"

using namespace insertion;

// Builds an empty one-row grid for both palette entries below. It opens no undo step of its own,
// so a caller has to hold one, and it returns null when makeGraphic yields no photo grid.
std::shared_ptr<SKTGalleryGrid> ObjectInserter::addPhotoGrid(const QPointF &point, const QSizeF &size, int columns,
                                                             int shadow, int backdrop, bool shiftMembers)
{
    QRectF rect(whole(point.x()), whole(point.y()), size.width(), size.height());
    if (responsive()) {
        // On a responsive page the section decides the final rectangle, and `size` is only what is
        // asked for. Members are shifted before the grid is inserted, so the grid itself does not
        // move.
        rect = m_sections->grabSectionRect(point, QRectF(point, size));
        if (shiftMembers)
            m_sections->shiftObjectsInSection(point, rect);
    }
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(rect));
    d.insert(QStringLiteral("numOfGalleryColumns"), fmtInt(columns));
    d.insert(QStringLiteral("numOfGalleryRows"), QStringLiteral("1"));
    d.insert(QStringLiteral("padding"), QStringLiteral("5"));
    d.insert(QStringLiteral("shadowFlag"), fmtInt(shadow));
    d.insert(QStringLiteral("imageArray"), QVariantList());
    d.insert(QStringLiteral("backdropLightingFlag"), fmtInt(backdrop));
    auto grid = std::dynamic_pointer_cast<SKTGalleryGrid>(makeGraphic(m_document, QStringLiteral("SKTGalleryGrid"), d));
    if (!grid)
        return nullptr;
    placeInSection(rect.topLeft(), grid);
    insertFront(grid);
    return grid;
}

std::shared_ptr<SKTGalleryGrid> ObjectInserter::addImageGallery_drag(const QPointF &point)
{
    UndoStepGuard step(m_document);
    const std::shared_ptr<SKTGalleryGrid> grid = addPhotoGrid(point, QSizeF(500, 200), 3, 0, 1, true);
    if (!grid)
        return nullptr;
    const QString placeholder =
        writeSamplePicture(QStringLiteral("photo_placeholder"), QStringLiteral("photo_placeholder.png"));
    // addPicturesToGrid takes its target and first cell from these two members, so both must be
    // set before the pictures are added.
    m_selectedGalleryGrid = grid;
    m_lastTouchPoint = grid->bounds().topLeft();
    // Three paths fill the three columns of the single row. An empty path means writeSamplePicture
    // has already shown its alert, and the grid stays empty.
    if (!placeholder.isEmpty())
        proceedsToAddGalleryImages({placeholder, placeholder, placeholder});
    return grid;
}

std::shared_ptr<SKTGalleryGrid> ObjectInserter::addEnlargeablePhoto_drag(const QPointF &point)
{
    UndoStepGuard step(m_document);
    return addPhotoGrid(point, QSizeF(100, 150), 1, 1, 2, false);
}
