#pragma once
// What a document window keeps of its chooser sheet and popovers.
#include "window/choosers/FloatWindowController.h"
#include "window/choosers/ProfileViewController.h"
#include "window/SKTWindowController.h"

#include <QPointer>

struct SKTWindowController::ChooserState : QObject
{
    using QObject::QObject;
    QPointer<QWidget> zibPopOver;
    QPointer<FloatWindowController> floatWindowController;
    QPointer<QWidget> profilePopover;
    QPointer<ProfileViewController> profileViewController;
};
