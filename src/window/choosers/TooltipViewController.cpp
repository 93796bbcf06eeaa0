#include "window/choosers/TooltipViewController.h"

#include "platform/StringTables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TooltipViewController::TooltipViewController(QWidget *parent) : CanvasPopover(parent)
{
    setObjectName(QStringLiteral("TooltipViewController"));
    tooltipTextbox = new QLineEdit(this);
    tooltipTextbox->setObjectName(QStringLiteral("tooltipTextbox"));
    saveButton = new QPushButton(StringTables::localized(QStringLiteral("Save")), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(new QLabel(StringTables::localized(QStringLiteral("Tooltip:")), this));
    row->addWidget(tooltipTextbox, 1);
    row->addWidget(saveButton);
    setFixedSize(kWidth, kHeight);
}
