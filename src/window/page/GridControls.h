#pragma once
// Two small controls the grid dialogs use: a stepper (two arrow buttons
// stepping a whole number between a minimum and a maximum) and a segmented
// control (a row of exclusive buttons with one selected segment).
#include <QWidget>
#include <optional>

class QButtonGroup;
class QToolButton;

class GridStepper : public QWidget
{
    Q_OBJECT
public:
    explicit GridStepper(QWidget *parent = nullptr);
    int integerValue() const { return m_value; }
    // Sets the value inside the range without telling anyone.
    void setIntegerValue(int value);
    void setMinValue(int v);
    void setMaxValue(int v);
    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

Q_SIGNALS:
    // The user stepped to a new value.
    void stepped(int value);

private:
    void step(int delta);

    QToolButton *m_up;
    QToolButton *m_down;
    int m_value = 0;
    int m_min = 0;
    int m_max = 100;
};

class GridSegmentedControl : public QWidget
{
    Q_OBJECT
public:
    GridSegmentedControl(const QStringList &labels, QWidget *parent = nullptr);
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QWidget *segmentButton(int segment) const;
    int segmentCount() const;

Q_SIGNALS:
    // The user chose a segment.
    void segmentChosen(int segment);

private:
    QButtonGroup *m_group;
};

class QGridLayout;
class QLineEdit;
class QLabel;
class QSlider;

namespace gridcontrols {
// A text field that takes whole numbers only (no sign, no grouping).
QLineEdit *wholeNumberField(const QString &name, QWidget *parent);
// A caption in the dialogs' white letters.
QLabel *caption(const QString &text, const QString &name, QWidget *parent);
// The dark look of the grid dialogs.
void darkWindow(QWidget *window);
// "%d" of an integer field's text; none when it is empty.
std::optional<int> intValue(const QLineEdit *field);

// The column, row and spacing controls both grid dialogs open with.
struct CountControls
{
    QLineEdit *columns = nullptr;
    QLineEdit *rows = nullptr;
    GridStepper *columnStepper = nullptr;
    GridStepper *rowStepper = nullptr;
    QLineEdit *spacing = nullptr;
    QSlider *slider = nullptr;
};
// Builds them into rows 0 and 1 of a six-column grid, the spacing row headed
// by spacingLabel.
CountControls addCountControls(QGridLayout *grid, QLabel *spacingLabel, QWidget *parent);
// Shows a grid's column and row counts in the fields and the steppers.
void showCounts(const CountControls &c, int columns, int rows);
// Gives the steppers 1..maxCount and shows the spacing on the field and the
// slider (0..maxSpacing), telling no one.
void showSpacing(const CountControls &c, int maxCount, int spacing, int maxSpacing);
} // namespace gridcontrols
