#pragma once
// The canvas size sheet: whether the page follows its content or has a
// fixed canvas of its own, and that canvas's width and height in points.
#include <QDialog>

class QLineEdit;
class QPushButton;
class SegmentedControl;

class AdjustCanvasSizeWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit AdjustCanvasSizeWindowController(QWidget *parent = nullptr);

    // The width and height fields are usable exactly when a segment other
    // than the first (size follows the content) is selected.
    void updateTypeOfCanvasSize();
    // The fields' whole numbers; text that is not a number gives 0.
    int widthValue() const;
    int heightValue() const;

    SegmentedControl *adjustmentSegmentedControl = nullptr;
    QLineEdit *widthTextField = nullptr;
    QLineEdit *heightTextField = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
