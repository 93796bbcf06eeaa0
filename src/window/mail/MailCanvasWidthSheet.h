#pragma once
// The e-mail canvas width sheet: the three widths a mail page can have, the
// page's own chosen; "Set" applies the chosen one.
#include <QDialog>

class QButtonGroup;
class QPushButton;

class MailCanvasWidthSheet : public QDialog
{
    Q_OBJECT
public:
    // `current`: 0 Standard, 1 Extra Wide, 2 Flex; any other value chooses none.
    explicit MailCanvasWidthSheet(int current, QWidget *parent = nullptr);
    // The chosen width's number, -1 for none.
    int chosen() const;

    QButtonGroup *widths = nullptr;
    QPushButton *setButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
