#pragma once
// The branch popover: count, size, distance, line type and spread of the
// branches of a text box or shape. A transient popup beside the graphic; its
// add button hands the choices to the inserter.
#include "insertion/ObjectInserter.h"

#include <QWidget>
#include <QPointer>

class QComboBox;
class QPushButton;

class MultiplyViewController : public QWidget
{
    Q_OBJECT
public:
    explicit MultiplyViewController(QWidget *parent = nullptr);

    // Empties and fills the five pop-up buttons and selects the defaults.
    void fillPopUpButtons();
    BranchSettings settings() const;

    // Shows the popover beside `anchor` (global coordinates), on its left edge.
    void showBeside(const QRect &anchor);

    QComboBox *popupButton() const { return m_count; }
    QComboBox *sizePopUpButton() const { return m_size; }
    QComboBox *distancePopUpButton() const { return m_distance; }
    QComboBox *lineTypePopUpButton() const { return m_lineType; }
    QComboBox *degreePopUpButton() const { return m_degree; }
    QPushButton *addButton() const { return m_add; }

    // Opens the popover for the current selection of `inserter` and, on
    // "Add", makes the branches and closes; with nothing to multiply shows
    // the "Nothing Selected" alert instead. Answers the open popover or null.
    static MultiplyViewController *showMultipleNewShapeWindow(ObjectInserter &inserter, const QRect &anchor,
                                                             QWidget *parent = nullptr);

Q_SIGNALS:
    void addRequested(const BranchSettings &settings);

private:
    QComboBox *m_count;
    QComboBox *m_size;
    QComboBox *m_distance;
    QComboBox *m_lineType;
    QComboBox *m_degree;
    QPushButton *m_add;
};
