#pragma once
// The page title sheet: the page's title to edit and its file name shown
// beside it (not editable here).
#include <QDialog>

class QLineEdit;
class QPushButton;

class PageNumberWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit PageNumberWindowController(QWidget *parent = nullptr);

    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLineEdit *pageFileNameTextField = nullptr;
    QLineEdit *pageTitleTextField = nullptr;
};
