#pragma once
// A row of exclusive segments (one selected at a time, or none), each a
// checkable button; `activated` follows a click on a segment.
#include <QWidget>

class QButtonGroup;
class QAbstractButton;

class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int segmentCount() const;
    // -1 when no segment is selected.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QAbstractButton *segment(int index) const;

Q_SIGNALS:
    void activated(int segment);

private:
    QButtonGroup *m_group;
};
