#include "window/choosers/HyperLinkViewController.h"

#include "platform/StringTables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

HyperLinkViewController::HyperLinkViewController(bool tall, QWidget *parent) : CanvasPopover(parent)
{
    setObjectName(QStringLiteral("HyperLinkViewController"));
    linkTextbox = new ZibNSTextField(this);
    linkTextbox->setObjectName(QStringLiteral("linkTextbox"));
    linkTextbox->setPlaceholderText(QStringLiteral("https://"));
    selectPagePopButton = new QComboBox(this);
    selectPagePopButton->setObjectName(QStringLiteral("selectPagePopButton"));
    linkOptionTextLabel = new QLabel(localized("Open in:"), this);
    linkOptionTextLabel->setObjectName(QStringLiteral("linkOptionTextLabel"));
    linkOptionSegmentedControl =
        new PopoverSegments({localized("Same Window"), localized("New Window"), localized("Parent Window")}, this);
    linkOptionSegmentedControl->setObjectName(QStringLiteral("linkOptionSegmentedControl"));
    applyLinkTextLabel = new QLabel(localized("Link applies to:"), this);
    applyLinkTextLabel->setObjectName(QStringLiteral("applyLinkTextLabel"));
    linkTypeSegmentedControl = new PopoverSegments({localized("Text Only"), localized("Whole Box")}, this);
    linkTypeSegmentedControl->setObjectName(QStringLiteral("linkTypeSegmentedControl"));
    onClickShowTextFieldLabel = new QLabel(localized("On click show:"), this);
    onClickShowTextFieldLabel->setObjectName(QStringLiteral("onClickShowTextFieldLabel"));
    onClickShowTextField = new QLineEdit(this);
    onClickShowTextField->setObjectName(QStringLiteral("onClickShowTextField"));
    onClickHideTextFieldLabel = new QLabel(localized("On click hide:"), this);
    onClickHideTextFieldLabel->setObjectName(QStringLiteral("onClickHideTextFieldLabel"));
    onClickHideTextField = new QLineEdit(this);
    onClickHideTextField->setObjectName(QStringLiteral("onClickHideTextField"));
    onClickFooterTextFieldLabel = new QLabel(localized("Element ids, separated by commas."), this);
    onClickFooterTextFieldLabel->setObjectName(QStringLiteral("onClickFooterTextFieldLabel"));
    saveLinkButton = new QPushButton(localized("Apply Link"), this);
    saveLinkButton->setObjectName(QStringLiteral("saveLinkButton"));
    saveLinkButton->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(localized("Link:"), this), 0, 0);
    grid->addWidget(linkTextbox, 0, 1);
    grid->addWidget(selectPagePopButton, 1, 1);
    grid->addWidget(linkOptionTextLabel, 2, 0);
    grid->addWidget(linkOptionSegmentedControl, 2, 1, Qt::AlignLeft);
    grid->addWidget(applyLinkTextLabel, 3, 0);
    grid->addWidget(linkTypeSegmentedControl, 3, 1, Qt::AlignLeft);
    grid->addWidget(onClickShowTextFieldLabel, 4, 0);
    grid->addWidget(onClickShowTextField, 4, 1);
    grid->addWidget(onClickHideTextFieldLabel, 5, 0);
    grid->addWidget(onClickHideTextField, 5, 1);
    grid->addWidget(onClickFooterTextFieldLabel, 6, 1);
    grid->addWidget(saveLinkButton, 7, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    if (!tall) {
        // The short form has no room for the on-click fields.
        for (QWidget *w : {static_cast<QWidget *>(onClickShowTextFieldLabel), static_cast<QWidget *>(onClickShowTextField),
                           static_cast<QWidget *>(onClickHideTextFieldLabel), static_cast<QWidget *>(onClickHideTextField),
                           static_cast<QWidget *>(onClickFooterTextFieldLabel)})
            w->hide();
    }
    setFixedSize(kWidth, tall ? kTallHeight : kHeight);
}
