/*
 * Declares the link popover as a set of public controls that the constructor creates and other
 * code uses directly.
 */
#pragma once
// The link popover's controls; the canvas fills them and reads them back.
#include "widgets/CanvasPopover.h"
#include "widgets/ZibNSTextField.h"

#include <QLineEdit>

class QComboBox;
class QLabel;
class QPushButton;

class HyperLinkViewController : public CanvasPopover
{
    Q_OBJECT
public:
    // `tall` gives room for the on-click fields.
    explicit HyperLinkViewController(bool tall, QWidget *parent = nullptr);

    static constexpr int kWidth = 507;
    static constexpr int kHeight = 160;
    // The extra 100 pixels hold the two on-click rows and the note below them.
    static constexpr int kTallHeight = 260;

    // The controls are children of the popover and are deleted with it, so these pointers must not
    // outlive it.
    ZibNSTextField *linkTextbox = nullptr;
    QPushButton *saveLinkButton = nullptr;
    PopoverSegments *linkOptionSegmentedControl = nullptr;
    PopoverSegments *linkTypeSegmentedControl = nullptr;
    QComboBox *selectPagePopButton = nullptr;
    QLabel *applyLinkTextLabel = nullptr;
    QLabel *linkOptionTextLabel = nullptr;
    // Created in both forms, but hidden unless the popover is tall.
    QLineEdit *onClickShowTextField = nullptr;
    QLineEdit *onClickHideTextField = nullptr;
    QLabel *onClickShowTextFieldLabel = nullptr;
    QLabel *onClickHideTextFieldLabel = nullptr;
    QLabel *onClickFooterTextFieldLabel = nullptr;
};
