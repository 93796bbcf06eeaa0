#pragma once
// The table grid dialog's window: columns, rows and spacing, the chosen
// column's width and row's height with their fixed marks, and the same-size
// check boxes. It only holds the controls; GridDialogs fills them and acts.
#include "window/page/GridControls.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class GridStepper;

class TableGridWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit TableGridWindowController(QWidget *parent = nullptr);

    // Removes the size controls in editions without fixed-size options and
    // titles the same-size check boxes.
    void windowDidLoad(bool fixedSizeOptions);

    const gridcontrols::CountControls &countControls() const { return m_count; }
    QLineEdit *numOfColumnsTextField() const { return m_count.columns; }
    QLineEdit *numOfRowsTextField() const { return m_count.rows; }
    GridStepper *columnStepper() const { return m_count.columnStepper; }
    GridStepper *rowStepper() const { return m_count.rowStepper; }
    QLineEdit *spacingTextField() const { return m_count.spacing; }
    QSlider *spacingSlider() const { return m_count.slider; }
    QComboBox *columnWidthPopUpButton() const { return m_columnPopUp; }
    QLineEdit *widthTextField() const { return m_width; }
    QCheckBox *fixedWidthCheckmark() const { return m_fixedWidth; }
    QLabel *columnWidthLabel() const { return m_columnWidthLabel; }
    QComboBox *rowHeightPopUpButton() const { return m_rowPopUp; }
    QLineEdit *heightTextField() const { return m_height; }
    QCheckBox *fixedHeightCheckmark() const { return m_fixedHeight; }
    QLabel *rowHeightLabel() const { return m_rowHeightLabel; }
    QCheckBox *sameWidthForAllColumnsCheckmark() const { return m_sameWidth; }
    QCheckBox *sameHeightForAllRowsCheckmark() const { return m_sameHeight; }
    QPushButton *saveButton() const { return m_save; }

private:
    gridcontrols::CountControls m_count;
    QComboBox *m_columnPopUp;
    QLineEdit *m_width;
    QCheckBox *m_fixedWidth;
    QLabel *m_columnWidthLabel;
    QComboBox *m_rowPopUp;
    QLineEdit *m_height;
    QCheckBox *m_fixedHeight;
    QLabel *m_rowHeightLabel;
    QCheckBox *m_sameWidth;
    QCheckBox *m_sameHeight;
    QPushButton *m_save;
};
