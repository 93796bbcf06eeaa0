/*
 * Declares the popover for typing a layer index, whose two public controls are used directly by
 * other code.
 */
#pragma once
// The manual layer-index popover's controls.
#include "widgets/CanvasPopover.h"

class QLineEdit;
class QPushButton;

class LayerArrangementViewController : public CanvasPopover
{
    Q_OBJECT
public:
    explicit LayerArrangementViewController(QWidget *parent = nullptr);
    // The constructor fixes the popover at this size, so added controls need larger values.
    static constexpr int kWidth = 189;
    static constexpr int kHeight = 59;

    QLineEdit *zindexTextbox = nullptr;
    QPushButton *saveButton = nullptr;
};
