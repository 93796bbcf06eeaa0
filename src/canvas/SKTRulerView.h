#pragma once
// One ruler beside the canvas: ticks and numbers in the page's ruler unit
// under the current zoom, and marker lines that echo a dragged rectangle.
#include <QList>
#include <QWidget>

class SKTGraphicView;

class SKTRulerView : public QWidget
{
    Q_OBJECT
public:
    SKTRulerView(Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // The canvas whose points the ruler measures.
    void setGraphicView(SKTGraphicView *view);
    // Marker positions in canvas points.
    QList<double> markers() const { return m_markers; }
    void setMarkers(const QList<double> &markers);
    // The unit by name ("Points", "Centimeters", "Inches"); empty follows
    // the edition's measurement unit.
    void setMeasurementUnits(const QString &unitName);
    // Canvas pixels per inch of the page's print stock (0: none): inches and
    // centimetres then measure the real stock.
    void setStockPixelsPerInch(float pixelsPerInch);
    // Canvas points per ruler unit (points when the unit is unknown).
    double pointsPerUnit() const;
    QString unitName() const;
    // Ruler pixels of a canvas position.
    double rulerPosition(double canvasPoint) const;

    static constexpr int kThickness = 20;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    SKTGraphicView *m_view = nullptr;
    QList<double> m_markers;
    QString m_unitName;
    float m_stockPixelsPerInch = 0.0f;
};
