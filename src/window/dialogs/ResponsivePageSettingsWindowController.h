#pragma once
// The page preferences window of the responsive editions ("Page
// Preferences"): title, file name, publish extension, meta data and head
// code. An ordinary window without Cancel; closing it drops the edits, and
// it closes when its page is left.
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ResponsivePageSettingsWindowController : public QWidget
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
};
