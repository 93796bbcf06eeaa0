#include "window/choosers/TooltipViewController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TooltipViewController::TooltipViewController(QWidget *parent) : CanvasPopover(parent)
{
    setObjectName(QStringLiteral("TooltipViewController"));
    tooltipTextbox = makeNamed<QLineEdit>(QStringLiteral("tooltipTextbox"), this);
    saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"),
                                        StringTables::localized(QStringLiteral("Save")), this);
    saveButton->setDefault(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(new QLabel(StringTables::localized(QStringLiteral("Tooltip:")), this));
    row->addWidget(tooltipTextbox, 1);
    row->addWidget(saveButton);
    setFixedSize(kWidth, kHeight);
}
