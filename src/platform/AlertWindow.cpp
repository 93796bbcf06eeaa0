#include "platform/AlertWindow.h"

#include "platform/Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void AlertWindow::install()
{
    Alert::setResponder([](const Alert::Record &r) {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QApplication::applicationDisplayName());
        box.setIcon(r.style == Alert::Style::Informational ? QMessageBox::Information : QMessageBox::Warning);
        box.setText(r.title);
        box.setInformativeText(r.text);
        QList<QPushButton *> buttons;
        for (const QString &title : r.buttons)
            buttons << box.addButton(title, QMessageBox::ActionRole);
        if (!buttons.isEmpty())
            box.setDefaultButton(buttons.value(r.defaultButton, buttons.first()));
        box.exec();
        const int index = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
        return Alert::FirstButton + qMax(0, index);
    });
}
