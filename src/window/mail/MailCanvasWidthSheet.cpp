/*
 * Asks for one of three e-mail widths with radio buttons. The caller passes the current width as
 * an index and, once the dialog is accepted, reads the new one from chosen().
 */
#include "window/mail/MailCanvasWidthSheet.h"

#include "platform/StringTables.h"
#include "window/dialogs/SheetButtons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

MailCanvasWidthSheet::MailCanvasWidthSheet(int current, QWidget *parent) : QDialog(parent)
{
    auto localized = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    setObjectName(QStringLiteral("MailCanvasWidthSheet"));
    setWindowTitle(localized("E-mail Canvas Width"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(localized("Width of the e-mail:"), this));
    widths = new QButtonGroup(this);
    const char *titles[] = {"Standard", "Extra Wide", "Flex"};
    for (int i = 0; i < 3; ++i) {
        auto *choice = new QRadioButton(localized(titles[i]), this);
        choice->setObjectName(QStringLiteral("mailWidth%1").arg(i));
        choice->setChecked(i == current);
        // The loop index becomes the button's id, the same number that current and chosen() use:
        // with current 1, Extra Wide starts checked and chosen() returns 1.
        widths->addButton(choice, i);
        layout->addWidget(choice);
    }
    layout->addLayout(sheetbuttons::cancelAndConfirmRow(this, cancelButton, setButton, localized("Set"),
                                                        QStringLiteral("setButton")));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(setButton, &QPushButton::clicked, this, &QDialog::accept);
}

int MailCanvasWidthSheet::chosen() const
{
    // Gives -1 while no button is checked, as when current was outside 0 to 2 and nothing has been
    // clicked.
    return widths->checkedId();
}
