#include "window/ApplicationCommands.h"

namespace ApplicationCommands {

namespace {
QList<Command> &list()
{
    static QList<Command> commands;
    return commands;
}
QList<Command> &applicationList()
{
    static QList<Command> commands;
    return commands;
}
QList<std::pair<Command, std::function<void(QWidget *)>>> &added()
{
    static QList<std::pair<Command, std::function<void(QWidget *)>>> commands;
    return commands;
}
void rebuildList()
{
    list() = applicationList();
    for (const auto &[command, perform] : added())
        list().append(command);
}
std::function<bool(const QString &, QWidget *)> &performer()
{
    static std::function<bool(const QString &, QWidget *)> perform;
    return perform;
}
} // namespace

void setCommands(const QList<Command> &commands, const std::function<bool(const QString &, QWidget *)> &perform)
{
    applicationList() = commands;
    performer() = perform;
    rebuildList();
}

void addCommand(const Command &command, const std::function<void(QWidget *)> &perform)
{
    auto &commands = added();
    commands.removeIf([&command](const auto &entry) { return entry.first.selector == command.selector; });
    commands.append({command, perform});
    rebuildList();
}

const QList<Command> &commands()
{
    return list();
}

bool perform(const QString &selector, QWidget *sender)
{
    for (const auto &[command, own] : added()) {
        if (command.selector == selector && own) {
            own(sender);
            return true;
        }
    }
    return performer() && performer()(selector, sender);
}

} // namespace ApplicationCommands
