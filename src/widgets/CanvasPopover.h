#pragma once
// The canvas's popover: a small Qt::Popup panel beside a point of the
// canvas, preferably on its left. A click outside closes it without saving.
#include <QFrame>

class QAbstractButton;

class CanvasPopover : public QFrame
{
    Q_OBJECT
public:
    explicit CanvasPopover(QWidget *parent = nullptr);

    // Shows the panel next to `anchor` (widget coordinates of `view`): left
    // of it when there is room on the screen, else right of it.
    void showRelativeTo(QWidget *view, const QRect &anchor);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// A row of exclusive buttons, one per segment.
class PopoverSegments : public QWidget
{
    Q_OBJECT
public:
    PopoverSegments(const QStringList &labels, QWidget *parent = nullptr);
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QAbstractButton *segmentButton(int segment) const;
    int segmentCount() const;

private:
    QList<QAbstractButton *> m_buttons;
};
