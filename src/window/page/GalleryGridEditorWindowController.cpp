/*
 * Lays out the gallery dialog on a six-column grid. addCountControls fills rows 0 and 1, and the
 * constructor adds shadow, backdrop and Save in rows 2 to 4. Nothing is connected to the controls
 * here.
 */
#include "window/page/GalleryGridEditorWindowController.h"

#include "widgets/NamedWidget.h"
#include "window/page/GridControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using namespace gridcontrols;

GalleryGridEditorWindowController::GalleryGridEditorWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GalleryGridEditorWindowController"));
    darkWindow(this);
    auto *grid = new QGridLayout(this);
    // The order of the labels is the segment number, here 0 to 2. GridDialogs passes these numbers
    // to the editor and selects segments from the grid's flags, so reordering the labels changes
    // what a stored number shows.
    m_shadow = new GridSegmentedControl({tr("None"), tr("Light"), tr("Heavy")}, this);
    m_shadow->setObjectName(QStringLiteral("shadowSegmentedControl"));
    m_backdrop = new GridSegmentedControl({tr("White"), tr("Dark"), tr("Clear")}, this);
    m_backdrop->setObjectName(QStringLiteral("backdropSegmentedControl"));
    m_spacingLabel = caption(tr("Spacing"), QStringLiteral("spacingLabel"), this);
    m_shadowLabel = caption(tr("Shadow"), QStringLiteral("shadowLabel"), this);
    m_backdropLabel = caption(tr("Backdrop"), QStringLiteral("backdropLabel"), this);
    m_count = addCountControls(grid, m_spacingLabel, this);
    m_save = makeNamed<QPushButton>(QStringLiteral("saveButton"), tr("Save"), this);
    m_save->setDefault(true);

    grid->addWidget(m_shadowLabel, 2, 0);
    grid->addWidget(m_shadow, 2, 1, 1, 5);
    grid->addWidget(m_backdropLabel, 3, 0);
    grid->addWidget(m_backdrop, 3, 1, 1, 5);
    grid->addWidget(m_save, 4, 4, 1, 2);
    setMinimumWidth(380);
}
