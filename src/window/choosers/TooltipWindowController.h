#pragma once
// The window form of the alternative-text editor.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TooltipWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit TooltipWindowController(QWidget *parent = nullptr);

    QLineEdit *tooltipTextbox = nullptr;
    QPushButton *saveButton = nullptr;
};
