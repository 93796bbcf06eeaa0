/*
 * Builds a dialog with an area to fill above a right-aligned cancel button. No signal is connected
 * here, so the caller wires the button.
 */
#include "window/FloatWindowController.h"

#include "canvas/FlippedNSView.h"
#include "platform/StringTables.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FloatWindowController::FloatWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FloatWindowController"));
    mainView = new FlippedNSView(this);
    mainView->setObjectName(QStringLiteral("mainView"));
    cancelButton = new QPushButton(StringTables::localized(QStringLiteral("Cancel")), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mainView, 1);
    layout->addLayout(buttons);
}

void FloatWindowController::addToMainView(QWidget *view)
{
    view->setParent(mainView);
    view->move(0, 0);
    // setParent() hides a widget, so it must be shown again.
    view->show();
    // The view sits in no layout; this minimum makes the dialog's layout leave room for it.
    mainView->setMinimumSize(view->size());
}
