/*
 * Builds a small popover with a caption, a field for the layer index and a Save button. It neither
 * checks the entered text nor acts on Save; both are left to the code that uses the public
 * controls.
 */
#include "window/choosers/LayerArrangementViewController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LayerArrangementViewController::LayerArrangementViewController(QWidget *parent) : CanvasPopover(parent)
{
    setObjectName(QStringLiteral("LayerArrangementViewController"));
    zindexTextbox = makeNamed<QLineEdit>(QStringLiteral("zindexTextbox"), this);
    saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"),
                                        StringTables::localized(QStringLiteral("Save")), this);
    // Lets Enter in the field trigger Save.
    saveButton->setDefault(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    // The caption spans both columns, above the field and the button.
    grid->addWidget(new QLabel(StringTables::localized(QStringLiteral("Layer index:")), this), 0, 0, 1, 2);
    grid->addWidget(zindexTextbox, 1, 0);
    grid->addWidget(saveButton, 1, 1);
    setFixedSize(kWidth, kHeight);
}
