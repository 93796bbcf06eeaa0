/*
 * Builds the sheet's two fields and its button row, and leaves the widgets in public members for
 * other code to fill and read. The constructor itself connects no signals and puts no text in the
 * fields.
 */
#include "window/page/PageNumberWindowController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"
#include "window/dialogs/SheetButtons.h"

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
    pageTitleTextField = makeNamed<QLineEdit>(QStringLiteral("pageTitleTextField"), this);
    pageTitleTextField->setMinimumWidth(280);
    pageFileNameTextField = makeNamed<QLineEdit>(QStringLiteral("pageFileNameTextField"), this);
    // Read-only stops typing, and with no focus policy both Tab and clicks pass the field by, so
    // the keyboard stays with the title.
    pageFileNameTextField->setReadOnly(true);
    pageFileNameTextField->setFocusPolicy(Qt::NoFocus);
    QHBoxLayout *buttons = sheetbuttons::cancelAndConfirmRow(this, cancelButton, saveButton, localized("Save"),
                                                             QStringLiteral("saveButton"));

    auto *form = new QFormLayout;
    form->addRow(localized("Page Title:"), pageTitleTextField);
    form->addRow(localized("File Name:"), pageFileNameTextField);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}
