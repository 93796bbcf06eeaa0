/*
 * Builds the page title dialog: an editable title, a file name for display, and Save and Cancel
 * buttons. The constructor only creates, names and lays out the widgets; it fills in no values and
 * connects no buttons.
 */
#include "window/PageNumberWindowController.h"

#include "platform/StringTables.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PageNumberWindowController::PageNumberWindowController(QWidget *parent) : QDialog(parent)
{
    auto localized = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    setObjectName(QStringLiteral("PageNumberWindowController"));
    setWindowTitle(localized("Page Title"));
    // The dialog is the parent and so deletes the field; the object name lets findChild reach it.
    pageTitleTextField = new QLineEdit(this);
    pageTitleTextField->setObjectName(QStringLiteral("pageTitleTextField"));
    pageTitleTextField->setMinimumWidth(280);
    pageFileNameTextField = new QLineEdit(this);
    pageFileNameTextField->setObjectName(QStringLiteral("pageFileNameTextField"));
    pageFileNameTextField->setReadOnly(true);
    // Read-only alone would still let the field take focus; this keeps it out of the tab order.
    pageFileNameTextField->setFocusPolicy(Qt::NoFocus);
    saveButton = new QPushButton(localized("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    // Return in the title field presses Save.
    saveButton->setDefault(true);
    cancelButton = new QPushButton(localized("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto *form = new QFormLayout;
    form->addRow(localized("Page Title:"), pageTitleTextField);
    form->addRow(localized("File Name:"), pageFileNameTextField);
    auto *buttons = new QHBoxLayout;
    // The stretch takes the spare width and pushes both buttons to the right.
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    auto *layout = new QVBoxLayout(this);
    // Hands the parentless form layout to the dialog's own layout, which then owns it; the button
    // row follows the same way.
    layout->addLayout(form);
    layout->addLayout(buttons);
}
