#pragma once
// The print settings window: the starting spot of sheet prints (row and
// column counted from 1, as typed; 0 and 1 both mean the first) and the
// feed offsets in layout pixels (144 per inch). The values live in the
// process-wide PrintGeometry until saved again, reset or the program ends.
#include <QWidget>

class QLineEdit;
class QPushButton;

class PrintSettingsWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit PrintSettingsWindowController(QWidget *parent = nullptr);

    QLineEdit *startingRowSpotTextField = nullptr;
    QLineEdit *startingColumnSpotTextField = nullptr;
    QLineEdit *topMarginOffsetTextField = nullptr;
    QLineEdit *leftMarginOffsetTextField = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *resetButton = nullptr;
    // Saves, then asks for a sheet print with the saved values.
    QPushButton *printButton = nullptr;

    // Fills the fields from the PrintGeometry and shows the window.
    void showValues();
    void savePrintSettings();
    void resetAllPrintSettingValues();

Q_SIGNALS:
    void printRequested();
};
