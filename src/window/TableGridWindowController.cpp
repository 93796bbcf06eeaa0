/*
 * Builds the dialog that asks for a table's columns, rows, spacing and, when wanted, its cell
 * sizes. The constructor makes the controls, names them and places them in a six-column grid;
 * windowDidLoad then hides the size controls or leaves them, and sets the check box texts. It has
 * to run before the dialog is shown, since until then the two same-size boxes have no text. No
 * signal is connected and no value is filled in here.
 */
#include "window/TableGridWindowController.h"

#include "window/GridControls.h"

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
    m_columns = wholeNumberField(QStringLiteral("numOfColumnsTextField"), this);
    m_rows = wholeNumberField(QStringLiteral("numOfRowsTextField"), this);
    m_columnStepper = new GridStepper(this);
    m_columnStepper->setObjectName(QStringLiteral("columnStepper"));
    m_rowStepper = new GridStepper(this);
    m_rowStepper->setObjectName(QStringLiteral("rowStepper"));
    m_spacing = wholeNumberField(QStringLiteral("spacingTextField"), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("spacingSlider"));
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_columnPopUp = new QComboBox(this);
    m_columnPopUp->setObjectName(QStringLiteral("columnWidthPopUpButton"));
    m_width = wholeNumberField(QStringLiteral("widthTextField"), this);
    m_fixedWidth = new QCheckBox(this);
    m_fixedWidth->setObjectName(QStringLiteral("fixedWidthCheckmark"));
    m_columnWidthLabel = caption(tr("Width"), QStringLiteral("columnWidthLabel"), this);
    m_rowPopUp = new QComboBox(this);
    m_rowPopUp->setObjectName(QStringLiteral("rowHeightPopUpButton"));
    m_height = wholeNumberField(QStringLiteral("heightTextField"), this);
    m_fixedHeight = new QCheckBox(this);
    m_fixedHeight->setObjectName(QStringLiteral("fixedHeightCheckmark"));
    m_rowHeightLabel = caption(tr("Height"), QStringLiteral("rowHeightLabel"), this);
    m_sameWidth = new QCheckBox(this);
    m_sameWidth->setObjectName(QStringLiteral("sameWidthForAllColumnsCheckmark"));
    m_sameHeight = new QCheckBox(this);
    m_sameHeight->setObjectName(QStringLiteral("sameHeightForAllRowsCheckmark"));
    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Lets Return in a number field press Save.
    m_save->setDefault(true);

    // The grid is six columns wide because its first row holds two groups of label, field and
    // stepper. Later rows fill the same width with spans: the slider starts at column 2 and spans
    // 4, so it ends at column 5 like the row stepper above it.
    int row = 0;
    grid->addWidget(caption(tr("Columns"), QStringLiteral("columnsLabel"), this), row, 0);
    grid->addWidget(m_columns, row, 1);
    grid->addWidget(m_columnStepper, row, 2);
    grid->addWidget(caption(tr("Rows"), QStringLiteral("rowsLabel"), this), row, 3);
    grid->addWidget(m_rows, row, 4);
    grid->addWidget(m_rowStepper, row, 5);
    ++row;
    grid->addWidget(caption(tr("Spacing"), QStringLiteral("spacingLabel"), this), row, 0);
    grid->addWidget(m_spacing, row, 1);
    grid->addWidget(m_slider, row, 2, 1, 4);
    ++row;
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
    // Hiding goes one way: a later call with true does not bring the controls back. Each is hidden
    // by an explicit call, so showing the dialog does not reveal it, and the grid gives hidden
    // widgets no room, which closes the rows for column width, row height and both check boxes.
    if (!fixedSizeOptions) {
        for (QWidget *w : std::initializer_list<QWidget *>{m_columnPopUp, m_fixedWidth, m_width, m_rowPopUp, m_fixedHeight,
                                                           m_height, m_columnWidthLabel, m_rowHeightLabel, m_sameWidth,
                                                           m_sameHeight})
            w->hide();
    }
    // The texts are set in both cases, though without fixedSizeOptions the boxes stay hidden.
    m_sameWidth->setText(tr("Make all columns the same width"));
    m_sameHeight->setText(tr("Make all rows the same height"));
}
