#pragma once
// The page preferences window of the responsive editions ("Page
// Preferences"): title, file name, publish extension, meta data and head
// code. A window that stays in front of its document window without
// blocking it; Cancel, Escape or closing it drops the edits, and it closes
// when its page is left.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ResponsivePageSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit ResponsivePageSettingsWindowController(QWidget *parent = nullptr);

    QLineEdit *pageTitleTextField = nullptr;
    QLineEdit *pageFileNameTextField = nullptr;
    QLineEdit *publishExtTextField = nullptr;
    QLineEdit *metaDescriptionField = nullptr;
    QLineEdit *metaKeywordsField = nullptr;
    QPlainTextEdit *headerTextView = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
