#pragma once
// The grid panel: a small floating window that sets the canvas grid of the
// document window in front: whether it shows, whether objects snap to it,
// its spacing and its colour. Every change shows on the canvas at once; the
// grid keeps showing, snapping and spacing for the next start.
#include "canvas/SKTGrid.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QSpinBox;

class GridPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GridPanel(QWidget *parent = nullptr);

    // The grid the controls set; null disables them.
    void setGrid(SKTGrid *grid);
    SKTGrid *grid() const { return m_grid; }

    QCheckBox *showGridCheckbox() const { return m_show; }
    QCheckBox *snapGridCheckbox() const { return m_snap; }
    QSpinBox *spacingField() const { return m_spacing; }
    QPushButton *colorButton() const { return m_color; }

private:
    void refresh();
    void chooseColor();

    QPointer<SKTGrid> m_grid;
    QCheckBox *m_show = nullptr;
    QCheckBox *m_snap = nullptr;
    QSpinBox *m_spacing = nullptr;
    QPushButton *m_color = nullptr;
    bool m_refreshing = false;
};
