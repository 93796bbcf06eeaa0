#include "window/choosers/TooltipWindowController.h"

#include "platform/StringTables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TooltipWindowController::TooltipWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TooltipWindowController"));
    tooltipTextbox = new QLineEdit(this);
    tooltipTextbox->setObjectName(QStringLiteral("tooltipTextbox"));
    tooltipTextbox->setMinimumWidth(320);
    saveButton = new QPushButton(StringTables::localized(QStringLiteral("Save")), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(StringTables::localized(QStringLiteral("Alt Text:")), this));
    layout->addWidget(tooltipTextbox, 1);
    layout->addWidget(saveButton);
}
