#pragma once
// The tooltip (alternative text) popover's controls.
#include "widgets/CanvasPopover.h"

class QLineEdit;
class QPushButton;

class TooltipViewController : public CanvasPopover
{
    Q_OBJECT
public:
    explicit TooltipViewController(QWidget *parent = nullptr);
    static constexpr int kWidth = 448;
    static constexpr int kHeight = 47;

    QLineEdit *tooltipTextbox = nullptr;
    QPushButton *saveButton = nullptr;
};
