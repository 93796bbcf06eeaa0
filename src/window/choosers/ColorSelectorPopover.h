#pragma once
// Colour choice widgets: the colour button of a slot (a 200 x 30 picture of
// the colour, outlined, with its hex title) and the swatch popover, a popup
// grid of the edition's palette, 20 swatches a row (more on a screen too
// low for them), whose first entry is the clear colour. Picking a swatch
// marks it and leaves the popover open.
#include "window/listing/ZibNSButton.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class ColorButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 30;
    explicit ColorButton(QWidget *parent = nullptr);

    // Shows `color` (clear: the checkerboard, titled "Clear").
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // The picture the button shows, 200 x 30.
    static QImage imageFor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::transparent;
};

// One swatch: its palette entry in buttonColorString; `marked` outlines it.
class ColorSwatch : public ZibNSButton
{
    Q_OBJECT
public:
    explicit ColorSwatch(const QString &hex, QWidget *parent = nullptr);
    bool marked() const { return m_marked; }
    void setMarked(bool marked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_marked = false;
};

class ColorSelectorPopover : public QFrame
{
    Q_OBJECT
public:
    // A grid of `palette`; entry 0 disabled with `clearDisabled`; the swatch
    // whose entry equals `currentHex` is marked.
    ColorSelectorPopover(const QStringList &palette, bool clearDisabled, const QString &currentHex,
                         QWidget *parent = nullptr);

    const QList<ColorSwatch *> &swatches() const { return m_swatches; }
    QWidget *grid() const { return m_grid; }
    // Shows the popover beside `anchor`, on its left where there is room.
    void showBeside(QWidget *anchor);
    // Lays the grid out to fit `room` (global): 20 swatches a row, more
    // where the room is too low for all rows.
    void fitInto(const QRect &room);
    static int swatchesPerRowIn(int count, const QRect &room);
    // The 20 x 20 checkerboard of the clear swatch; 200 x 30 for buttons.
    static QImage clearGrid(const QSize &size);

Q_SIGNALS:
    void picked(const QString &hex);

private:
    void pick(ColorSwatch *swatch);
    void laySwatches(int perRow);

    QWidget *m_grid;
    QList<ColorSwatch *> m_swatches;
};
