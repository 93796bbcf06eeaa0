#pragma once
#include "model/SKTGraphic.h"

// A straight line from a begin point to an end point, kept as bounds plus the
// two direction flags, so code that moves bounds moves lines too.
class SKTLine : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTLine"); }

    QPointF beginPoint() const override;
    QPointF endPoint() const override;
    void setBeginPoint(const QPointF &point) override;
    void setEndPoint(const QPointF &point) override;
    void setBounds(const QRectF &rect) override;
    bool pointsRight() const { return m_pointsRight; }
    bool pointsDown() const { return m_pointsDown; }

    static QRectF boundsWithBeginPoint(const QPointF &begin, const QPointF &end, bool *pointsRight = nullptr,
                                       bool *pointsDown = nullptr);

    PropertyDictionary properties() const override;
    void initWithProperties(const PropertyDictionary &dict) override;
    SKTGraphicPtr copy() const override;

    QStringList keysForValuesToObserveForUndo() const override;
    QString presentablePropertyNameForKey(const QString &key) const override;
    QSet<QString> keyPathsForValuesAffectingDrawingContents() const override;

    int creationSizingHandle() const override { return 2; }
    bool canMakeNaturalSize() const override { return false; }
    // Handle 1 moves the begin point, 2 the end point; the handle never changes.
    int resizeByMovingHandle(int handle, const QPointF &point);

    // The shaft, stopping short of each arrow head. A dashed or dotted line
    // of width 0 gets width 1 here.
    QPainterPath bezierPathForDrawing() override;
    // Filled arrow head with its tip at `tip`, coming from `from`.
    QPainterPath generateArrowPath(const QPointF &from, const QPointF &tip) const;
    QPointF generateArrowBasePoint(const QPointF &from, const QPointF &tip) const;

    // --- Drawing and hit testing (model/SKTLine_draw.cpp) ---
    // Strokes the shaft in the border style and fills the arrow heads; twice
    // while the line is being drawn.
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;
    // Two handles: at the begin point, then at the end point.
    void drawHandlesInView(QPainter *painter, float zoom) override;
    // 1 for the begin-point handle, 2 for the end-point handle, else 0.
    int handleUnderPoint(const QPointF &point, float zoom) const override;
    // Near the line: inside the bounds grown by the width (by the tolerance
    // when that leaves no area, as for a level line of width 0) and within
    // the tolerance of the line. No side effects.
    bool isContentsUnderPoint(const QPointF &point) const override;

private:
    void applyBounds(const QRectF &rect, bool right, bool down);
    bool m_pointsRight = false;
    bool m_pointsDown = false;
};
