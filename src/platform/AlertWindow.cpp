#include "platform/AlertWindow.h"

#include "platform/Alert.h"
#include "platform/StringTables.h"

#include <QApplication>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

QPointer<QWidget> AlertWindow::Over::s_window;

AlertWindow::Over::Over(QWidget *window) : m_outer(s_window)
{
    s_window = window;
}

AlertWindow::Over::~Over()
{
    s_window = m_outer;
}

int AlertWindow::escapeButtonIndex(const QStringList &buttons)
{
    if (buttons.size() == 1)
        return 0;
    // "Don't Save" writes nothing (the page keeps its changes); a question
    // that would discard them offers "Cancel", which comes first.
    for (const char *word : {"Cancel", "Dismiss", "Close", "Not Now", "Don't Send", "OK", "Don't Save"})
        for (int i = int(buttons.size()) - 1; i >= 0; --i)
            if (buttons.at(i) == QLatin1String(word) || buttons.at(i) == StringTables::localized(QLatin1String(word)))
                return i;
    return -1;
}

int AlertWindow::titleRoom(const QString &title, QFont font)
{
    // Frames draw titles bold, often larger; their buttons and icon take
    // about as much again as a short title.
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    return QFontMetrics(font).horizontalAdvance(title) + 160;
}

void AlertWindow::install()
{
    Alert::setResponder([](const Alert::Record &r) {
        QWidget *over = Over::s_window && Over::s_window->isVisible() ? Over::s_window->window() : QApplication::activeWindow();
        QMessageBox box(over);
        box.setWindowTitle(QApplication::applicationDisplayName());
        box.setIcon(r.style == Alert::Style::Informational ? QMessageBox::Information : QMessageBox::Warning);
        // Names and addresses in an alert are shown as typed, never as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(r.title);
        box.setInformativeText(r.text);
        if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextFormat(Qt::PlainText);
        QList<QPushButton *> buttons;
        for (const QString &title : r.buttons)
            buttons << box.addButton(title, QMessageBox::ActionRole);
        if (!buttons.isEmpty())
            box.setDefaultButton(buttons.value(r.defaultButton, buttons.first()));
        // Escape presses the button that does nothing further, or the only one.
        if (const int escape = escapeButtonIndex(r.buttons); escape >= 0)
            box.setEscapeButton(buttons.at(escape));
        // The window manager writes the title in the frame beside its
        // buttons: a short alert is made wide enough to show it whole.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
            const QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
            const int limit = screen ? screen->availableGeometry().width() - 80 : 800;
            grid->addItem(new QSpacerItem(qMin(titleRoom(box.windowTitle(), box.font()), limit), 0, QSizePolicy::Fixed,
                                          QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        const QPointer<QWidget> before(QApplication::activeWindow());
        const QPointer<QWidget> kept(over);
        box.exec();
        // The window the user worked in (else the one the alert was over)
        // takes the keys again, also where no window manager hands them back.
        // The closed alert may still be named active until the system's
        // word of its hiding comes in; it is no window to type into.
        if (const QWidget *active = QApplication::activeWindow(); !active || active == &box || !active->isVisible()) {
            if (before && before->isVisible())
                before->activateWindow();
            else if (kept && kept->isVisible())
                kept->activateWindow();
        }
        int index = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
        // Unanswered (the program ends while it shows): the button that does
        // nothing further.
        if (index < 0)
            index = escapeButtonIndex(r.buttons);
        return Alert::FirstButton + qMax(0, index);
    });
}
