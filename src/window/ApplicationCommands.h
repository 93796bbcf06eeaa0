#pragma once
// Commands of the application (new website, open, templates) that every
// document window shows in its File menu. The application registers them
// at start-up; windows only list and send them.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace ApplicationCommands {

struct Command
{
    QString title;
    QString selector;
    QKeySequence shortcut = {};
};

void setCommands(const QList<Command> &commands, const std::function<bool(const QString &, QWidget *)> &perform);
// Adds a command that its own window class performs (`perform` gets the
// sending window); it stays listed, after those of setCommands.
void addCommand(const Command &command, const std::function<void(QWidget *)> &perform);
const QList<Command> &commands();
// Sends a command of the application (listed or not); `sender` is the
// window that sends it. False when the application has no such command.
bool perform(const QString &selector, QWidget *sender = nullptr);

} // namespace ApplicationCommands
