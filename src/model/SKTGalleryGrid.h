#pragma once
#include "model/SKTGraphic.h"
#include "model/TransformView.h"

#include <QRect>

// Where one gallery image is shown.
struct SKTGalleryImageLayout
{
    TransformViewPtr image;
    QRect rect;
};

// A photo gallery on the page: rows by columns of equal cells, each holding
// at most one image (TransformView records placed by rowSpot and
// columnSpot), fitted inside the cell with `padding` on every side. Gallery
// grids are never copied.
class SKTGalleryGrid : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTGalleryGrid"); }
    // The base form; rows, columns, padding and images are not written.
    void initWithProperties(const PropertyDictionary &dict) override;
    QSet<QString> keyPathsForValuesAffectingDrawingContents() const override;
    QRectF drawingBounds(float zoom) const override;
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;
    QPainterPath bezierPathForDrawing() override { return QPainterPath(); }
    bool canSetDrawingFill() const override { return true; }
    bool canSetDrawingStroke() const override { return true; }

    int numOfGalleryColumns() const { return m_numOfGalleryColumns; }
    void setNumOfGalleryColumns(int v) { m_numOfGalleryColumns = v; }
    int numOfGalleryRows() const { return m_numOfGalleryRows; }
    void setNumOfGalleryRows(int v) { m_numOfGalleryRows = v; }
    int padding() const { return m_padding; }
    void setPadding(int v) { m_padding = v; }
    // The image list itself; callers change it in place.
    TransformViewArray &imageArray() { return m_imageArray; }
    const TransformViewArray &imageArray() const { return m_imageArray; }

    // The cell at (row, column); cells are W / C by H / R whole points.
    QRect cellRect(int row, int column) const;
    int grabRowSpot(int x, int y) const;
    int grabColumnSpot(int x, int y) const;
    TransformViewPtr grabImageSelected(int x, int y) const;
    TransformViewPtr grabSelectedImageAtSpot(int row, int column) const;
    bool isSpotAlreadyPopulated(int row, int column) const;
    // x is the row, y the column.
    QPoint grabNextSpot(int row, int column) const;
    // Spots from the cell under the point to the end of the grid; 0 for a
    // point in no cell.
    int grabMaxNumToAdd(const QPointF &point) const;
    // Removes the image at the new image's spot, then adds it unless it is
    // placed nowhere (-99).
    void addIntoImageArray(const TransformViewPtr &image);
    QRectF grabTransformViewBounds(int x, int y) const;

    // The one layout computation: the rectangle of every placed image.
    QList<SKTGalleryImageLayout> computeLayout() const;
    // Records a layout (settings, display sizes, rectangles) into the images.
    void applyLayout(const QList<SKTGalleryImageLayout> &layout);
    // Computes and records: what a draw records, for pages written unseen.
    QList<SKTGalleryImageLayout> layoutImages();

private:
    int m_numOfGalleryColumns = 0;
    int m_numOfGalleryRows = 0;
    int m_padding = 0;
    TransformViewArray m_imageArray;
};
