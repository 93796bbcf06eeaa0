/*
 * Creates the controls of the link popover and arranges them in a two-column grid, captions on the
 * left and fields on the right. Every control is built in both forms; the short form then hides
 * the on-click rows and takes a smaller fixed height. No signals are connected here: the controls
 * are public, and their user fills them, reads them and reacts to the button.
 */
#include "window/choosers/HyperLinkViewController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

HyperLinkViewController::HyperLinkViewController(bool tall, QWidget *parent) : CanvasPopover(parent)
{
    setObjectName(QStringLiteral("HyperLinkViewController"));
    linkTextbox = makeNamed<ZibNSTextField>(QStringLiteral("linkTextbox"), this);
    // Only a hint in the empty field; text() stays empty until something is entered.
    linkTextbox->setPlaceholderText(QStringLiteral("https://"));
    selectPagePopButton = makeNamed<QComboBox>(QStringLiteral("selectPagePopButton"), this);
    linkOptionTextLabel = makeNamed<QLabel>(QStringLiteral("linkOptionTextLabel"), localized("Open in:"), this);
    linkOptionSegmentedControl =
        new PopoverSegments({localized("Same Window"), localized("New Window"), localized("Parent Window")}, this);
    linkOptionSegmentedControl->setObjectName(QStringLiteral("linkOptionSegmentedControl"));
    applyLinkTextLabel = makeNamed<QLabel>(QStringLiteral("applyLinkTextLabel"), localized("Link applies to:"), this);
    linkTypeSegmentedControl = new PopoverSegments({localized("Text Only"), localized("Whole Box")}, this);
    linkTypeSegmentedControl->setObjectName(QStringLiteral("linkTypeSegmentedControl"));
    onClickShowTextFieldLabel = makeNamed<QLabel>(QStringLiteral("onClickShowTextFieldLabel"),
                                                  localized("On click show:"), this);
    onClickShowTextField = makeNamed<QLineEdit>(QStringLiteral("onClickShowTextField"), this);
    onClickHideTextFieldLabel = makeNamed<QLabel>(QStringLiteral("onClickHideTextFieldLabel"),
                                                  localized("On click hide:"), this);
    onClickHideTextField = makeNamed<QLineEdit>(QStringLiteral("onClickHideTextField"), this);
    onClickFooterTextFieldLabel = makeNamed<QLabel>(QStringLiteral("onClickFooterTextFieldLabel"),
                                                    localized("Element ids, separated by commas."), this);
    saveLinkButton = makeNamed<QPushButton>(QStringLiteral("saveLinkButton"), localized("Apply Link"), this);
    // Enter in a text field can apply the link, without a click on the button.
    saveLinkButton->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(localized("Link:"), this), 0, 0);
    grid->addWidget(linkTextbox, 0, 1);
    grid->addWidget(selectPagePopButton, 1, 1);
    grid->addWidget(linkOptionTextLabel, 2, 0);
    // Left alignment keeps the segments at their natural width; without it they would be stretched
    // across the column.
    grid->addWidget(linkOptionSegmentedControl, 2, 1, Qt::AlignLeft);
    grid->addWidget(applyLinkTextLabel, 3, 0);
    grid->addWidget(linkTypeSegmentedControl, 3, 1, Qt::AlignLeft);
    grid->addWidget(onClickShowTextFieldLabel, 4, 0);
    grid->addWidget(onClickShowTextField, 4, 1);
    grid->addWidget(onClickHideTextFieldLabel, 5, 0);
    grid->addWidget(onClickHideTextField, 5, 1);
    // Sits in the field column, right under the two id fields it explains.
    grid->addWidget(onClickFooterTextFieldLabel, 6, 1);
    grid->addWidget(saveLinkButton, 7, 1, Qt::AlignRight);
    // Spare width goes to the fields, while the captions keep the width they need.
    grid->setColumnStretch(1, 1);
    // Hidden rows take no space in the grid, and an explicit hide() survives showing the popover.
    // The fields still exist in the short form, so their pointers stay valid and their text can be
    // read. The casts give the list one common element type.
    if (!tall) {
        // The short form has no room for the on-click fields.
        for (QWidget *w : {static_cast<QWidget *>(onClickShowTextFieldLabel), static_cast<QWidget *>(onClickShowTextField),
                           static_cast<QWidget *>(onClickHideTextFieldLabel), static_cast<QWidget *>(onClickHideTextField),
                           static_cast<QWidget *>(onClickFooterTextFieldLabel)})
            w->hide();
    }
    // The height has to match the rows left visible: 507 x 260 with the on-click fields, 507 x 160
    // without them.
    setFixedSize(kWidth, tall ? kTallHeight : kHeight);
}
