/*
 * Implements the stepper, the segmented control and the helpers that build and fill the count and
 * spacing controls. The controls separate user action from program action: a click on an arrow or
 * a segment emits a signal, while setting a value from code emits none. showCounts and showSpacing
 * rely on this to load a grid's values without changing the grid.
 */
#include "widgets/NamedWidget.h"
#include "window/page/GridControls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QSlider>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

GridStepper::GridStepper(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = makeNamed<QToolButton>(QStringLiteral("up"), this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = makeNamed<QToolButton>(QStringLiteral("down"), this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFixedSize(18, 12);
        // Holding an arrow down repeats the click, and so the step.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void GridStepper::setIntegerValue(int value)
{
    m_value = std::clamp(value, m_min, m_max);
}

void GridStepper::setMinValue(int v)
{
    // Raising the minimum above the maximum takes the maximum along, because std::clamp needs min
    // <= max. The value is then clamped again: 0 becomes 1 when the minimum is set to 1.
    m_min = v;
    m_max = std::max(m_max, v);
    setIntegerValue(m_value);
}

void GridStepper::setMaxValue(int v)
{
    m_max = v;
    m_min = std::min(m_min, v);
    setIntegerValue(m_value);
}

void GridStepper::step(int delta)
{
    // At a limit the clamped result equals the old value, so 100 stepped up in a range ending at
    // 100 emits nothing.
    const int next = std::clamp(m_value + delta, m_min, m_max);
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT stepped(m_value);
}

GridSegmentedControl::GridSegmentedControl(const QStringList &labels, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = new QPushButton(labels.at(i), this);
        b->setObjectName(QStringLiteral("segment%1").arg(i));
        b->setCheckable(true);
        // The button's id is its index in the labels, which is the segment number used throughout
        // the class.
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    // idClicked comes from user clicks only, so setSelectedSegment does not emit segmentChosen.
    connect(m_group, &QButtonGroup::idClicked, this, &GridSegmentedControl::segmentChosen);
}

int GridSegmentedControl::selectedSegment() const
{
    // Gives -1 as long as no segment is checked.
    return m_group->checkedId();
}

void GridSegmentedControl::setSelectedSegment(int segment)
{
    // An unknown segment number finds no button and leaves the selection as it was.
    if (QAbstractButton *b = m_group->button(segment))
        b->setChecked(true);
}

QWidget *GridSegmentedControl::segmentButton(int segment) const
{
    return m_group->button(segment);
}

int GridSegmentedControl::segmentCount() const
{
    return int(m_group->buttons().size());
}

QLineEdit *gridcontrols::wholeNumberField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    // Six digits at most keep the number within an int. Empty text counts as acceptable, so
    // editingFinished still arrives for an emptied field, and readers must be ready for a missing
    // number.
    static const QRegularExpression digits(QStringLiteral("[0-9]{0,6}"));
    field->setValidator(new QRegularExpressionValidator(digits, field));
    field->setFixedWidth(60);
    return field;
}

QLabel *gridcontrols::caption(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void gridcontrols::darkWindow(QWidget *window)
{
    // This style sheet is what colours the captions white; caption() sets no colour of its own.
    window->setStyleSheet(QStringLiteral("QDialog { background: #3b3e42; } QLabel, QCheckBox { color: white; }"));
}

std::optional<int> gridcontrols::intValue(const QLineEdit *field)
{
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    // A missing number stays distinct from a typed 0, and each caller decides what an empty field
    // means.
    if (!ok)
        return std::nullopt;
    return v;
}

// The caller makes spacingLabel so that it can keep the pointer. All the widgets become children
// of `parent`.
gridcontrols::CountControls gridcontrols::addCountControls(QGridLayout *grid, QLabel *spacingLabel, QWidget *parent)
{
    CountControls c;
    c.columns = wholeNumberField(QStringLiteral("numOfColumnsTextField"), parent);
    c.rows = wholeNumberField(QStringLiteral("numOfRowsTextField"), parent);
    c.columnStepper = makeNamed<GridStepper>(QStringLiteral("columnStepper"), parent);
    c.rowStepper = makeNamed<GridStepper>(QStringLiteral("rowStepper"), parent);
    c.spacing = wholeNumberField(QStringLiteral("spacingTextField"), parent);
    c.slider = makeNamed<QSlider>(QStringLiteral("spacingSlider"), Qt::Horizontal, parent);
    c.slider->setTickPosition(QSlider::TicksBelow);

    grid->addWidget(caption(QObject::tr("Columns"), QStringLiteral("columnsLabel"), parent), 0, 0);
    grid->addWidget(c.columns, 0, 1);
    grid->addWidget(c.columnStepper, 0, 2);
    grid->addWidget(caption(QObject::tr("Rows"), QStringLiteral("rowsLabel"), parent), 0, 3);
    grid->addWidget(c.rows, 0, 4);
    grid->addWidget(c.rowStepper, 0, 5);
    grid->addWidget(spacingLabel, 1, 0);
    grid->addWidget(c.spacing, 1, 1);
    grid->addWidget(c.slider, 1, 2, 1, 4);
    return c;
}

void gridcontrols::showCounts(const CountControls &c, int columns, int rows)
{
    // setText does not emit textEdited and setIntegerValue does not emit stepped, so handlers for
    // user input stay quiet.
    c.columns->setText(QString::number(columns));
    c.rows->setText(QString::number(rows));
    c.columnStepper->setIntegerValue(columns);
    c.rowStepper->setIntegerValue(rows);
}

void gridcontrols::showSpacing(const CountControls &c, int maxCount, int spacing, int maxSpacing)
{
    for (GridStepper *s : {c.columnStepper, c.rowStepper}) {
        s->setMinValue(1);
        s->setMaxValue(maxCount);
    }
    c.spacing->setText(QString::number(spacing));
    // A slider emits valueChanged for changes from code as well, and setRange can move the value
    // too. Without the blocker, opening the gallery dialog would write a spacing back to the grid.
    const QSignalBlocker block(c.slider);
    c.slider->setRange(0, maxSpacing);
    // Ten steps over the range: 4 apart for a maximum of 40, 2 apart for 20.
    c.slider->setTickInterval(maxSpacing / 10);
    c.slider->setValue(spacing);
}
