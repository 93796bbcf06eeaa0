/*
 * Builds a dialog with five one-line page fields above a head code editor, and Cancel and Save
 * below. The widgets are public pointers, so the fields are filled and read from outside; the
 * dialog keeps no copy of the values. The constructor connects Cancel only.
 */
#include "window/page/ResponsivePageSettingsWindowController.h"

#include "widgets/NamedWidget.h"
#include "widgets/WindowPlacement.h"
#include "platform/StringTables.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent owns the field. Each caller passes the name of the member it assigns, so findChild
// can reach the field by that name.
QLineEdit *responsiveSettingField(const char *name, QWidget *parent)
{
    auto *f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

} // namespace

ResponsivePageSettingsWindowController::ResponsivePageSettingsWindowController(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ResponsivePageSettingsWindowController"));
    WindowPlacement::remember(this, QStringLiteral("ResponsivePageSettingsWindowController"));
    setWindowTitle(localized("Page Preferences"));
    // Closing must only hide the dialog: its public widget pointers stay valid and the same object
    // can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(560, 480);
    pageTitleTextField = responsiveSettingField("pageTitleTextField", this);
    pageFileNameTextField = responsiveSettingField("pageFileNameTextField", this);
    publishExtTextField = responsiveSettingField("publishExtTextField", this);
    publishExtTextField->setMaximumWidth(80);
    metaDescriptionField = responsiveSettingField("metaDescriptionField", this);
    metaKeywordsField = responsiveSettingField("metaKeywordsField", this);
    headerTextView = makeNamed<QPlainTextEdit>(QStringLiteral("headerTextView"), this);
    // Head code keeps its own line breaks; a long line scrolls sideways instead of being wrapped.
    headerTextView->setLineWrapMode(QPlainTextEdit::NoWrap);
    saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"), localized("Save"), this);
    // Enter in one of the line edits triggers Save, while in the head code editor it inserts a new
    // line.
    saveButton->setDefault(true);
    // Nothing is written before Save: hiding the window drops the edits.
    cancelButton = makeNamed<QPushButton>(QStringLiteral("cancelButton"), localized("Cancel"), this);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(localized("Page Title:"), pageTitleTextField);
    form->addRow(localized("File Name:"), pageFileNameTextField);
    form->addRow(localized("Publish Extension:"), publishExtTextField);
    form->addRow(localized("Meta Description:"), metaDescriptionField);
    form->addRow(localized("Meta Keywords:"), metaKeywordsField);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(localized("Page Specific Custom Header Code"), this));
    // The stretch of 1 gives the extra height of a taller window to the code editor.
    layout->addWidget(headerTextView, 1);
    layout->addLayout(buttons);
}
