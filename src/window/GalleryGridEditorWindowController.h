#pragma once
// The gallery grid dialog's window: columns, rows, spacing, shadow and
// backdrop of a photo grid. It only holds the controls; GridDialogs fills
// them and applies every change at once.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class GridSegmentedControl;
class GridStepper;

class GalleryGridEditorWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit GalleryGridEditorWindowController(QWidget *parent = nullptr);

    QLineEdit *numOfColumnsTextField() const { return m_columns; }
    QLineEdit *numOfRowsTextField() const { return m_rows; }
    QLineEdit *spacingTextField() const { return m_spacing; }
    QSlider *spacingSlider() const { return m_slider; }
    GridSegmentedControl *shadowSegmentedControl() const { return m_shadow; }
    GridSegmentedControl *backdropSegmentedControl() const { return m_backdrop; }
    GridStepper *columnStepper() const { return m_columnStepper; }
    GridStepper *rowStepper() const { return m_rowStepper; }
    QLabel *spacingLabel() const { return m_spacingLabel; }
    QLabel *shadowLabel() const { return m_shadowLabel; }
    QLabel *backdropLabel() const { return m_backdropLabel; }
    QPushButton *saveButton() const { return m_save; }

private:
    QLineEdit *m_columns;
    QLineEdit *m_rows;
    QLineEdit *m_spacing;
    QSlider *m_slider;
    GridSegmentedControl *m_shadow;
    GridSegmentedControl *m_backdrop;
    GridStepper *m_columnStepper;
    GridStepper *m_rowStepper;
    QLabel *m_spacingLabel;
    QLabel *m_shadowLabel;
    QLabel *m_backdropLabel;
    QPushButton *m_save;
};
