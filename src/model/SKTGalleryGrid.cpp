/*
 * Lays out photos in a grid of equal cells, answers which cell or photo lies under a point, and
 * paints the result. Cell geometry comes from cellRect alone, so hit tests, layout and outlines
 * agree as long as they go through it. Photos are not stored by cell: each record carries its own
 * row and column spot, and lookups scan the list for a match. Drawing first computes the layout
 * and records it in the photos, and grabTransformViewBounds later answers from what was recorded,
 * so a layout must have run before its answer reflects the current grid.
 */
#include "model/SKTGalleryGrid.h"

#include "model/SKTPropertyForms.h"
#include "model/SKTTable.h"

#include <QPainter>

namespace {
bool gridCellHolds(const QRect &r, int x, int y)
{
    return x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height();
}

// The phase shifts where the dashes fall, so two passes can share one line. Phase 3 starts in the
// gap and puts the first dash at 10 to 13; phase 5 puts it at 8 to 11. Flat caps keep the dashes
// from growing at their ends.
QPen outlinePen(const QColor &color, qreal phase)
{
    QPen pen(color, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({3, 10});
    pen.setDashOffset(phase);
    return pen;
}
} // namespace

void SKTGalleryGrid::initWithProperties(const PropertyDictionary &dict)
{
    SKTGraphic::initWithProperties(dict);
    // The counts are bounded on reading because layout, hit tests and drawing loop over rows times
    // columns.
    m_numOfGalleryColumns = SKTForms::boundGridCount(SKTForms::toInt(dict.value(QStringLiteral("numOfGalleryColumns"))));
    m_numOfGalleryRows = SKTForms::boundGridCount(SKTForms::toInt(dict.value(QStringLiteral("numOfGalleryRows"))));
    m_padding = SKTForms::toInt(dict.value(QStringLiteral("padding")));
    m_shadowFlag = SKTForms::toInt(dict.value(QStringLiteral("shadowFlag")));
    m_backdropLightingFlag = SKTForms::toInt(dict.value(QStringLiteral("backdropLightingFlag")));
    m_imageArray = SKTTable::imageListFromValue(dict.value(QStringLiteral("imageArray")));
    // Null entries must go before first() is dereferenced below and before applyLayout, which
    // dereferences each entry.
    m_imageArray.removeAll(nullptr);
    // The first photo's section placing replaces what the base class read. applyLayout later
    // passes the grid's section values back to all the photos.
    if (!m_imageArray.isEmpty()) {
        const TransformView &first = *m_imageArray.first();
        m_responsiveResizeFlag = first.responsiveResizeFlag();
        m_responsiveAlignment = first.responsiveAlignment();
        m_sectionNumber = first.sectionNumber();
        m_sectionRowSpot = first.sectionRowSpot();
        m_sectionColumnSpot = first.sectionColumnSpot();
    }
}

QSet<QString> SKTGalleryGrid::keyPathsForValuesAffectingDrawingContents() const
{
    // The set is built by the first caller and shared by all grids, so it must not depend on the
    // state of one grid.
    static const QSet<QString> keys = [this] {
        QSet<QString> k = SKTGraphic::keyPathsForValuesAffectingDrawingContents();
        k.unite({QStringLiteral("imageArray"), QStringLiteral("numOfGalleryRows"), QStringLiteral("numOfGalleryColumns"),
                QStringLiteral("padding"), QStringLiteral("shadowFlag")});
        return k;
    }();
    return keys;
}

QRectF SKTGalleryGrid::drawingBounds(float zoom) const
{
    // The extra point on each side takes in the cell outlines, which are drawn on the edges of the
    // bounds.
    return SKTGraphic::drawingBounds(zoom).united(bounds().adjusted(-1, -1, 1, 1));
}

QRect SKTGalleryGrid::cellRect(int row, int column) const
{
    // Avoids dividing by zero; the empty rectangle returned holds no point.
    if (m_numOfGalleryColumns <= 0 || m_numOfGalleryRows <= 0)
        return {};
    const QRectF b = bounds();
    // Cell sizes are cut to whole points, so a remainder can be left at the right and bottom. A
    // width of 100 with 3 columns gives cells of 33, and the last point belongs to no cell.
    const int cw = int(b.width() / m_numOfGalleryColumns);
    const int ch = int(b.height() / m_numOfGalleryRows);
    return QRect(int(b.x() + column * cw), int(b.y() + row * ch), cw, ch);
}

// Tests each cell in turn and answers SKTNone for a point outside the grid or in the remainder
// that cellRect leaves.
int SKTGalleryGrid::grabRowSpot(int x, int y) const
{
    for (int r = 0; r < m_numOfGalleryRows; ++r) {
        for (int c = 0; c < m_numOfGalleryColumns; ++c) {
            if (gridCellHolds(cellRect(r, c), x, y))
                return r;
        }
    }
    return SKTNone;
}

int SKTGalleryGrid::grabColumnSpot(int x, int y) const
{
    for (int r = 0; r < m_numOfGalleryRows; ++r) {
        for (int c = 0; c < m_numOfGalleryColumns; ++c) {
            if (gridCellHolds(cellRect(r, c), x, y))
                return c;
        }
    }
    return SKTNone;
}

TransformViewPtr SKTGalleryGrid::grabSelectedImageAtSpot(int row, int column) const
{
    // The first match wins; addIntoImageArray replaces the photo at a spot to avoid a second one
    // there.
    for (const TransformViewPtr &i : m_imageArray) {
        if (i && i->rowSpot() == row && i->columnSpot() == column)
            return i;
    }
    return {};
}

TransformViewPtr SKTGalleryGrid::grabImageSelected(int x, int y) const
{
    const int row = grabRowSpot(x, y);
    const int column = grabColumnSpot(x, y);
    if (row == SKTNone || column == SKTNone)
        return {};
    return grabSelectedImageAtSpot(row, column);
}

bool SKTGalleryGrid::isSpotAlreadyPopulated(int row, int column) const
{
    return grabSelectedImageAtSpot(row, column) != nullptr;
}

QPoint SKTGalleryGrid::grabNextSpot(int row, int column) const
{
    // Spots run along a row and then to the start of the next. The row is not limited: in a grid
    // of 2 rows and 3 columns, (1, 2) is followed by (2, 0), which is outside, so the caller has
    // to bound the walk.
    if (column < m_numOfGalleryColumns - 1)
        return QPoint(row, column + 1);
    return QPoint(row + 1, 0);
}

int SKTGalleryGrid::grabMaxNumToAdd(const QPointF &point) const
{
    const int row = grabRowSpot(int(point.x()), int(point.y()));
    const int column = grabColumnSpot(int(point.x()), int(point.y()));
    if (row == SKTNone || column == SKTNone)
        return 0;
    // Counts the full rows from this one down, less the cells to the left. With 3 rows and 4
    // columns, cell (1, 2) gives (3 - 1) * 4 - 2 = 6: two in its own row and four below. Populated
    // cells are counted too.
    return (m_numOfGalleryRows - row) * m_numOfGalleryColumns - column;
}

void SKTGalleryGrid::addIntoImageArray(const TransformViewPtr &image)
{
    if (!image)
        return;
    for (int i = 0; i < m_imageArray.size(); ++i) {
        const TransformViewPtr &e = m_imageArray.at(i);
        if (e && e->rowSpot() == image->rowSpot() && e->columnSpot() == image->columnSpot()) {
            m_imageArray.removeAt(i);
            // The loop must end here, because e refers to the entry just removed.
            break;
        }
    }
    if (image->rowSpot() != SKTNone && image->columnSpot() != SKTNone)
        m_imageArray.append(image);
}

QRectF SKTGalleryGrid::grabTransformViewBounds(int x, int y) const
{
    const TransformViewPtr image = grabImageSelected(x, y);
    // This is the rectangle the latest layout recorded, not one computed now.
    return image ? image->galleryDimension() : QRectF();
}

QList<SKTGalleryImageLayout> SKTGalleryGrid::computeLayout() const
{
    QList<SKTGalleryImageLayout> out;
    const int p = m_padding;
    for (int r = 0; r < m_numOfGalleryRows; ++r) {
        for (int c = 0; c < m_numOfGalleryColumns; ++c) {
            const QRect cell = cellRect(r, c);
            const int ix = cell.x() + p;
            const int iy = cell.y() + p;
            for (const TransformViewPtr &image : m_imageArray) {
                if (!image || image->rowSpot() != r || image->columnSpot() != c)
                    continue;
                // An image of unknown size has no shape to fit.
                if (image->originalWidth() <= 0 || image->originalHeight() <= 0)
                    continue;
                const int aw = cell.width() - 2 * p;
                const int ah = cell.height() - 2 * p;
                // The photo is fitted to the full width first, then to the height if it comes out
                // too tall. In a 120 by 100 cell with padding 10, the room is 100 by 80; a square
                // photo gives h = 100, too tall, so it becomes 80 by 80.
                const float q = float(image->originalWidth()) / float(image->originalHeight());
                int w = aw;
                int h = int(float(aw) / q);
                if (h > ah) {
                    h = ah;
                    w = int(q * float(ah));
                }
                // Centres the photo in the spare room. In the same example dx is (120 - 80 - 20) /
                // 2 = 10 and dy is 0.
                const int dx = std::max((cell.width() - w - 2 * p) / 2, 0);
                const int dy = std::max((cell.height() - h - 2 * p) / 2, 0);
                out.append({image, QRect(ix + dx, iy + dy, w, h)});
            }
        }
    }
    return out;
}

void SKTGalleryGrid::applyLayout(const QList<SKTGalleryImageLayout> &layout)
{
    // The grid's settings go to every photo in the list, including those that got no rectangle
    // because their spot lies outside the grid or their size is unknown.
    if (m_numOfGalleryRows > 0 && m_numOfGalleryColumns > 0) {
        for (const TransformViewPtr &image : m_imageArray) {
            image->setSelectable(selectable());
            image->setSectionNumber(sectionNumber());
            image->setSectionRowSpot(sectionRowSpot());
            image->setSectionColumnSpot(sectionColumnSpot());
            image->setManualLayerIndex(manualLayerIndex());
            image->setTemplateName(templateName());
        }
    }
    for (const SKTGalleryImageLayout &l : layout) {
        l.image->setImageSize(QSizeF(l.rect.size()));
        l.image->setGalleryDimension(QRectF(l.rect));
        l.image->setFrame(QRectF(l.rect));
        l.image->setBounds(QRectF(l.rect));
    }
}

QList<SKTGalleryImageLayout> SKTGalleryGrid::layoutImages()
{
    QList<SKTGalleryImageLayout> layout = computeLayout();
    applyLayout(layout);
    return layout;
}

void SKTGalleryGrid::drawContentsInView(QPainter *painter, bool)
{
    // The layout runs before the painter is checked, so a call without a painter still records the
    // photos' places.
    const QList<SKTGalleryImageLayout> layout = layoutImages();
    if (!painter)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    // A two-tone dashed outline shows on light and dark pages alike.
    for (int c = 0; c < m_numOfGalleryColumns; ++c) {
        for (int r = 0; r < m_numOfGalleryRows; ++r) {
            const QRect cell = cellRect(r, c);
            painter->setPen(outlinePen(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3), 3));
            painter->drawRect(cell);
            // White is painted second and covers the dark dash where the two overlap, leaving a
            // white and a dark piece side by side.
            painter->setPen(outlinePen(Qt::white, 5));
            painter->drawRect(cell);
        }
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Drawn on the screen, a photo held smaller than it is drawn (a zoom, a
    // larger grid) is read again at that size and kept; printed, at the
    // printer's size for that once.
    const int device = painter->device() ? painter->device()->devType() : QInternal::UnknownDevice;
    const bool screen = device == QInternal::Widget || device == QInternal::Image || device == QInternal::Pixmap;
    for (const SKTGalleryImageLayout &l : layout) {
        // The device transform includes zoom, so a 100 by 50 rectangle at twofold zoom asks for
        // 200 by 100 pixels.
        const QSize pixels = painter->deviceTransform().mapRect(QRectF(l.rect)).size().toSize();
        const QImage image = l.image->imageForPixels(pixels, screen);
        if (image.isNull())
            continue;
        // The shadow is the photo's rectangle moved one point right and painted first, so an
        // opaque photo leaves only a thin strip of it showing.
        if (shadowFlag() == 1)
            painter->fillRect(QRectF(l.rect).translated(1, 0), QColor(128, 128, 128, 160));
        painter->drawImage(QRectF(l.rect), image);
    }
    painter->restore();
}
