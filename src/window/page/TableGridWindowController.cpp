/*
 * Builds the controls of a dark dialog in one six-column grid and hands them out through its
 * getters. The class itself connects no signals, so whoever opens the dialog fills the fields and
 * reacts to the buttons. windowDidLoad() has to follow the constructor before the dialog is shown,
 * because the two same-size check boxes have no text until then and the size controls are still
 * visible.
 */
#include "window/page/TableGridWindowController.h"

#include "widgets/NamedWidget.h"
#include "window/page/GridControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using namespace gridcontrols;

TableGridWindowController::TableGridWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TableGridWindowController"));
    darkWindow(this);
    auto *grid = new QGridLayout(this);
    m_columnPopUp = makeNamed<QComboBox>(QStringLiteral("columnWidthPopUpButton"), this);
    m_width = wholeNumberField(QStringLiteral("widthTextField"), this);
    m_fixedWidth = makeNamed<QCheckBox>(QStringLiteral("fixedWidthCheckmark"), this);
    m_columnWidthLabel = caption(tr("Width"), QStringLiteral("columnWidthLabel"), this);
    m_rowPopUp = makeNamed<QComboBox>(QStringLiteral("rowHeightPopUpButton"), this);
    m_height = wholeNumberField(QStringLiteral("heightTextField"), this);
    m_fixedHeight = makeNamed<QCheckBox>(QStringLiteral("fixedHeightCheckmark"), this);
    m_rowHeightLabel = caption(tr("Height"), QStringLiteral("rowHeightLabel"), this);
    m_sameWidth = makeNamed<QCheckBox>(QStringLiteral("sameWidthForAllColumnsCheckmark"), this);
    m_sameHeight = makeNamed<QCheckBox>(QStringLiteral("sameHeightForAllRowsCheckmark"), this);
    m_save = makeNamed<QPushButton>(QStringLiteral("saveButton"), tr("Save"), this);
    m_save->setDefault(true);

    m_count = addCountControls(grid, caption(tr("Spacing"), QStringLiteral("spacingLabel"), this), this);
    // Rows from 2 on belong to the size controls and Save; the count controls go into the same
    // grid through addCountControls().
    int row = 2;
    grid->addWidget(m_columnPopUp, row, 0);
    grid->addWidget(m_columnWidthLabel, row, 1);
    grid->addWidget(m_width, row, 2, 1, 2);
    grid->addWidget(m_fixedWidth, row, 4, 1, 2);
    ++row;
    grid->addWidget(m_rowPopUp, row, 0);
    grid->addWidget(m_rowHeightLabel, row, 1);
    grid->addWidget(m_height, row, 2, 1, 2);
    grid->addWidget(m_fixedHeight, row, 4, 1, 2);
    ++row;
    grid->addWidget(m_sameWidth, row, 0, 1, 6);
    ++row;
    grid->addWidget(m_sameHeight, row, 0, 1, 6);
    ++row;
    grid->addWidget(m_save, row, 4, 1, 2);
    setMinimumWidth(420);
}

void TableGridWindowController::windowDidLoad(bool fixedSizeOptions)
{
    // The controls are hidden and not deleted, so the getters still return valid pointers and code
    // that fills the fields needs no special case. A grid layout gives hidden widgets no room, so
    // their rows close up and Save moves towards the count controls.
    if (!fixedSizeOptions) {
        for (QWidget *w : std::initializer_list<QWidget *>{m_columnPopUp, m_fixedWidth, m_width, m_rowPopUp, m_fixedHeight,
                                                           m_height, m_columnWidthLabel, m_rowHeightLabel, m_sameWidth,
                                                           m_sameHeight})
            w->hide();
    }
    m_sameWidth->setText(tr("Make all columns the same width"));
    m_sameHeight->setText(tr("Make all rows the same height"));
}
