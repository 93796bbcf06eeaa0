#pragma once
// The canvas grid: a square grid that the canvas draws under the graphics and
// to which moves, resizes and creations snap. Showing and snapping are two
// switches kept in the user's defaults. Headless: draws with any QPainter.
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>

class QPainter;
class QTimer;

class SKTGrid : public QObject
{
    Q_OBJECT
public:
    explicit SKTGrid(QObject *parent = nullptr);
    ~SKTGrid() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double spacing() const { return m_spacing; }
    // Stored in "gridSpacing"; while the grid is hidden a change shows it
    // until one second after the last change.
    void setSpacing(double spacing);
    bool isAlwaysShown() const { return m_alwaysShown; }
    void setAlwaysShown(bool shown);
    bool isConstraining() const { return m_constraining; }
    void setConstraining(bool constraining);

    bool isUsable() const { return m_spacing > 0; }
    bool canSetColor() const { return m_alwaysShown && isUsable(); }
    bool canSetSpacing() const { return m_alwaysShown || m_constraining; }
    bool canAlign() const { return isUsable(); }
    // True while a spacing change keeps the hidden grid shown.
    bool isShowingTemporarily() const;
    // Whether drawRect draws anything now.
    bool isShowing() const { return isUsable() && (m_alwaysShown || isShowingTemporarily()); }

    // Snapped to the nearest grid line (halves go up) when usable and
    // constraining; else unchanged.
    QPointF constrainedPoint(const QPointF &point) const;
    // Both corners snapped, whatever the constraining switch says.
    QRectF alignedRect(const QRectF &rect) const;
    // Grid lines inside `rect` (canvas points).
    void drawRect(const QRectF &rect, QPainter *painter) const;

    // Key access for the keys "spacing" and "color".
    bool setValue(const QString &key, const QVariant &value);

    static constexpr double kDefaultSpacing = 9.0;
    static constexpr int kTemporaryShowMs = 1000;

Q_SIGNALS:
    // Anything the drawing depends on changed.
    void anyChanged();

private:
    void stopShowingGridForTimer();
    double snapped(double v) const;

    QColor m_color;
    double m_spacing = kDefaultSpacing;
    bool m_alwaysShown = false;
    bool m_constraining = false;
    QTimer *m_hidingTimer = nullptr;
};
