#pragma once
// The add-page dialog: page title, file name (made from the title or typed),
// main-launch, base-template and apply-base-template choices. The document
// window shows it window-modal and reads it back on "Add".
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedControl;

class AddNewPageViewController : public QDialog
{
    Q_OBJECT
public:
    explicit AddNewPageViewController(QWidget *parent = nullptr);

    // Wires the fields and choices; the file name follows the title while
    // segment 0 is selected.
    void basicSetup();
    void setFileNameGenerationType();
    void setDefaultLaunch();
    void setBaseTemplate();

    QLineEdit *pageTitleTextField() const { return m_title; }
    QLineEdit *pageFileNameTextField() const { return m_fileName; }
    QCheckBox *mainLaunchpageCheckbox() const { return m_mainLaunch; }
    QCheckBox *baseTemplateCheckbox() const { return m_baseTemplate; }
    QCheckBox *applyBaseTemplateCheckbox() const { return m_applyBaseTemplate; }
    SegmentedControl *fileNameGenerationSegmentedControl() const { return m_generation; }
    QPushButton *addNewPageButton() const { return m_add; }
    QPushButton *chooseTemplateButton() const { return m_chooseTemplate; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Why the typed name was refused; shown in the dialog until the name changes.
    void showRefusal(const QString &title, const QString &text);
    QLabel *refusalLabel() const { return m_refusal; }

    QString pageFileType;
    QString selectedTemplateName;
    QString selectedTemplateCategoryFolder;
    QString directlySelectFileName;

private:
    void titleChanged(const QString &text);
    QLabel *m_titleLabel;
    QLabel *m_fileNameLabel;
    QLineEdit *m_title;
    QLineEdit *m_fileName;
    QCheckBox *m_mainLaunch;
    QCheckBox *m_baseTemplate;
    QCheckBox *m_applyBaseTemplate;
    SegmentedControl *m_generation;
    QPushButton *m_add;
    QPushButton *m_chooseTemplate;
    QPushButton *m_cancel;
    QLabel *m_refusal;
};
