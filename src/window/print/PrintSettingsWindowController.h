#pragma once
// The print settings window: the starting spot of sheet prints (row and
// column counted from 1, as typed; 0 and 1 both mean the first) and the
// feed offsets in layout pixels (144 per inch). The values live in the
// PrintGeometry of the page the window serves, until saved again, reset or
// the window closes; other windows keep their own.
#include <QWidget>

class QLineEdit;
class SKTDocument;
class QPushButton;

class PrintSettingsWindowController : public QWidget
{
    Q_OBJECT
public:
    // `document` is the page of the window that owns this one (its parent).
    explicit PrintSettingsWindowController(SKTDocument &document, QWidget *parent = nullptr);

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

private:
    SKTDocument &m_document;
};
