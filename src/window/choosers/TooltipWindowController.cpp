#include "window/choosers/TooltipWindowController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TooltipWindowController::TooltipWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TooltipWindowController"));
    tooltipTextbox = makeNamed<QLineEdit>(QStringLiteral("tooltipTextbox"), this);
    tooltipTextbox->setMinimumWidth(320);
    saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"),
                                        StringTables::localized(QStringLiteral("Save")), this);
    saveButton->setDefault(true);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(StringTables::localized(QStringLiteral("Alt Text:")), this));
    layout->addWidget(tooltipTextbox, 1);
    layout->addWidget(saveButton);
}
