/*
 * Builds the add-page dialog and keeps its file name field in step with the other choices. The
 * constructor only creates and arranges widgets; basicSetup() must follow, as it connects the
 * handlers and sets the captions of the template and cancel buttons. After that a title edit runs
 * through titleChanged() into the file name, unless the segmented control is on Custom. The two
 * check boxes write fixed names into the same field and clear each other.
 */
#include "window/page/AddNewPageViewController.h"
#include "model/BaseTemplate.h"
#include "widgets/SegmentedControl.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddNewPageViewController::AddNewPageViewController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddNewPageViewController"));
    setWindowTitle(localized("Add Page"));
    setWindowModality(Qt::WindowModal);
    m_titleLabel = new QLabel(localized("Page Title:"), this);
    m_fileNameLabel = new QLabel(localized("File Name:"), this);
    m_title = makeNamed<QLineEdit>(QStringLiteral("pageTitleTextField"), this);
    m_fileName = makeNamed<QLineEdit>(QStringLiteral("pageFileNameTextField"), this);
    m_generation = new SegmentedControl({localized("From Title"), localized("Custom")}, this);
    m_generation->setObjectName(QStringLiteral("fileNameGenerationSegmentedControl"));
    m_generation->setSelectedSegment(0);
    m_mainLaunch = makeNamed<QCheckBox>(QStringLiteral("mainLaunchpageCheckbox"),
                                        localized("Main launch page (index)"), this);
    m_baseTemplate = makeNamed<QCheckBox>(QStringLiteral("baseTemplateCheckbox"), localized("Base template"), this);
    m_applyBaseTemplate = makeNamed<QCheckBox>(QStringLiteral("applyBaseTemplateCheckbox"),
                                               localized("Apply base template"), this);
    m_add = makeNamed<QPushButton>(QStringLiteral("addNewPageButton"), localized("Add"), this);
    m_add->setDefault(true);
    m_chooseTemplate = makeNamed<QPushButton>(QStringLiteral("chooseTemplateButton"), this);
    m_cancel = makeNamed<QPushButton>(QStringLiteral("cancelButton"), this);

    m_refusal = makeNamed<QLabel>(QStringLiteral("refusalLabel"), this);
    m_refusal->setWordWrap(true);
    // The refusal may quote a typed name; plain text keeps characters such as "<" from being read
    // as markup.
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setStyleSheet(QStringLiteral("color: #B22222;"));
    m_refusal->hide();

    auto *form = new QFormLayout;
    form->addRow(m_titleLabel, m_title);
    form->addRow(QString(), m_generation);
    form->addRow(m_fileNameLabel, m_fileName);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_chooseTemplate);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_mainLaunch);
    layout->addWidget(m_baseTemplate);
    layout->addWidget(m_applyBaseTemplate);
    layout->addWidget(m_refusal);
    layout->addLayout(buttons);
}

void AddNewPageViewController::basicSetup()
{
    connect(m_title, &QLineEdit::textChanged, this, &AddNewPageViewController::titleChanged);
    // textChanged also fires for changes made in code, so a name generated from the title clears
    // an old refusal just as typing does.
    connect(m_fileName, &QLineEdit::textChanged, m_refusal, &QWidget::hide);
    connect(m_generation, &SegmentedControl::activated, this, [this](int) { setFileNameGenerationType(); });
    // clicked, unlike toggled, is not emitted by setChecked(), so the handlers can clear each
    // other's box without setting each other off.
    connect(m_mainLaunch, &QCheckBox::clicked, this, [this] { setDefaultLaunch(); });
    connect(m_baseTemplate, &QCheckBox::clicked, this, [this] { setBaseTemplate(); });
    setFileNameGenerationType();
    m_chooseTemplate->setText(localized("Choose a Template"));
    m_cancel->setText(localized("Cancel"));
}

// Shows the reason as "title: text", or the text alone without a title, then selects the whole
// file name so that the next typed character replaces it, which also hides the message.
void AddNewPageViewController::showRefusal(const QString &title, const QString &text)
{
    m_refusal->setText(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    m_refusal->show();
    m_fileName->setFocus();
    m_fileName->selectAll();
}

void AddNewPageViewController::setFileNameGenerationType()
{
    m_fileName->setEnabled(m_generation->selectedSegment() == 1);
}

// Checking the box writes "index"; unchecking leaves the name as it is. Both move to Custom, so
// later title edits no longer overwrite the name.
void AddNewPageViewController::setDefaultLaunch()
{
    if (m_mainLaunch->isChecked())
        m_fileName->setText(QStringLiteral("index"));
    m_generation->setSelectedSegment(1);
    // Reads the selected segment, so it has to come after the change to segment 1.
    setFileNameGenerationType();
    m_baseTemplate->setChecked(false);
}

void AddNewPageViewController::setBaseTemplate()
{
    if (m_baseTemplate->isChecked())
        m_fileName->setText(QString(kBaseTemplateName));
    m_mainLaunch->setChecked(false);
}

// An empty title is ignored, so clearing the title keeps the last generated name.
void AddNewPageViewController::titleChanged(const QString &text)
{
    if (!text.isEmpty() && m_generation->selectedSegment() == 0)
        m_fileName->setText(
            DataCentre::generateNewFileName(text, EditionSettings::shared().plainDocumentNaming));
}
