/*
 * Gives access to the controls of the gallery dialog through plain pointers. The count and spacing
 * controls sit together in one CountControls, which can be handed whole to
 * gridcontrols::showCounts and showSpacing, while the single getters reach into the same bundle.
 * The labels have getters too, so that a caller can hide them along with their controls.
 */
#pragma once
// The gallery grid dialog's window: columns, rows, spacing, shadow and
// backdrop of a photo grid. It only holds the controls; GridDialogs fills
// them and applies every change at once.
#include "window/page/GridControls.h"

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

    const gridcontrols::CountControls &countControls() const { return m_count; }
    QLineEdit *numOfColumnsTextField() const { return m_count.columns; }
    QLineEdit *numOfRowsTextField() const { return m_count.rows; }
    QLineEdit *spacingTextField() const { return m_count.spacing; }
    QSlider *spacingSlider() const { return m_count.slider; }
    GridSegmentedControl *shadowSegmentedControl() const { return m_shadow; }
    GridSegmentedControl *backdropSegmentedControl() const { return m_backdrop; }
    GridStepper *columnStepper() const { return m_count.columnStepper; }
    GridStepper *rowStepper() const { return m_count.rowStepper; }
    QLabel *spacingLabel() const { return m_spacingLabel; }
    QLabel *shadowLabel() const { return m_shadowLabel; }
    QLabel *backdropLabel() const { return m_backdropLabel; }
    QPushButton *saveButton() const { return m_save; }

private:
    // Filled once in the constructor. The widgets are children of the window, so these pointers
    // are valid only as long as the window lives.
    gridcontrols::CountControls m_count;
    GridSegmentedControl *m_shadow;
    GridSegmentedControl *m_backdrop;
    QLabel *m_spacingLabel;
    QLabel *m_shadowLabel;
    QLabel *m_backdropLabel;
    QPushButton *m_save;
};
