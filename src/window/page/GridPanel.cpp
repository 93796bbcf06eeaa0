/*
 * Binds four controls to one canvas grid in both directions. A user's change goes from a control's
 * signal straight to the grid's setter, and the grid's anyChanged signal brings refresh back to
 * re-read the values. m_refreshing is raised during that re-read, so what the panel writes into
 * its own controls does not travel back to the grid. setGrid swaps the grid together with its
 * connection.
 */
#include "window/page/GridPanel.h"

#include "canvas/SKTGrid.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

GridPanel::GridPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("gridPanel"));
    setWindowTitle(localized("Grid"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *form = new QFormLayout(this);
    m_show = makeNamed<QCheckBox>(QStringLiteral("showGridCheckbox"), localized("Show Grid"), this);
    m_snap = makeNamed<QCheckBox>(QStringLiteral("snapGridCheckbox"), localized("Snap to Grid"), this);
    m_spacing = makeNamed<QSpinBox>(QStringLiteral("gridSpacingField"), this);
    m_spacing->setRange(1, 200);
    m_spacing->setSuffix(localized(" pt"));
    m_color = makeNamed<QPushButton>(QStringLiteral("gridColorButton"), this);
    m_color->setFixedSize(48, 22);
    form->addRow(m_show);
    form->addRow(m_snap);
    form->addRow(localized("Spacing:"), m_spacing);
    form->addRow(localized("Color:"), m_color);

    connect(m_show, &QCheckBox::toggled, this, [this](bool on) {
        if (m_grid && !m_refreshing)
            m_grid->setAlwaysShown(on);
    });
    connect(m_snap, &QCheckBox::toggled, this, [this](bool on) {
        if (m_grid && !m_refreshing)
            m_grid->setConstraining(on);
    });
    connect(m_spacing, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_grid && !m_refreshing)
            m_grid->setSpacing(value);
    });
    connect(m_color, &QPushButton::clicked, this, &GridPanel::chooseColor);
    refresh();
}

void GridPanel::setGrid(SKTGrid *grid)
{
    // Returning early for the same grid also avoids a second anyChanged connection, which would
    // run refresh twice for each change.
    if (m_grid == grid)
        return;
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = grid;
    if (m_grid)
        connect(m_grid, &SKTGrid::anyChanged, this, &GridPanel::refresh);
    refresh();
}

void GridPanel::refresh()
{
    m_refreshing = true;
    const bool has = m_grid;
    m_show->setEnabled(has);
    m_snap->setEnabled(has);
    m_show->setChecked(has && m_grid->isAlwaysShown());
    m_snap->setChecked(has && m_grid->isConstraining());
    // The box holds whole points from 1 to 200, so a spacing of 12.5 shows as 13 and 250 as 200;
    // the grid keeps its own value because the guard is up. Without a grid the last number stays,
    // greyed out.
    if (has)
        m_spacing->setValue(qRound(m_grid->spacing()));
    // Spacing matters once the grid shows or snaps; colour once it shows.
    m_spacing->setEnabled(has && m_grid->canSetSpacing());
    m_color->setEnabled(has && m_grid->canSetColor());
    const QColor colour = has ? m_grid->color() : QColor(Qt::lightGray);
    m_color->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #888;").arg(colour.name()));
    m_refreshing = false;
}

void GridPanel::chooseColor()
{
    if (!m_grid)
        return;
    const QColor chosen = QColorDialog::getColor(m_grid->color(), this, localized("Grid Color"));
    // Cancelling the dialog returns an invalid colour, which leaves the grid as it was.
    if (chosen.isValid())
        m_grid->setColor(chosen);
}
