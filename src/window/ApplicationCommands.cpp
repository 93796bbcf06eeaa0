#include "window/ApplicationCommands.h"

namespace ApplicationCommands {

namespace {

// The commands of the application: the menus' own, set once by the menus,
// and those windows add; filled on the main thread.
struct CommandRegistry
{
    // The menus' commands and then the added ones, as commands() gives them.
    static QList<Command> &list()
    {
        static QList<Command> commands;
        return commands;
    }
    static QList<Command> &applicationList()
    {
        static QList<Command> commands;
        return commands;
    }
    static QList<std::pair<Command, std::function<void(QWidget *)>>> &added()
    {
        static QList<std::pair<Command, std::function<void(QWidget *)>>> commands;
        return commands;
    }
    static std::function<bool(const QString &, QWidget *)> &performer()
    {
        static std::function<bool(const QString &, QWidget *)> perform;
        return perform;
    }
};

void rebuildList()
{
    CommandRegistry::list() = CommandRegistry::applicationList();
    for (const auto &[command, perform] : CommandRegistry::added())
        CommandRegistry::list().append(command);
}
} // namespace

void setCommands(const QList<Command> &commands, const std::function<bool(const QString &, QWidget *)> &perform)
{
    CommandRegistry::applicationList() = commands;
    CommandRegistry::performer() = perform;
    rebuildList();
}

void addCommand(const Command &command, const std::function<void(QWidget *)> &perform)
{
    auto &commands = CommandRegistry::added();
    commands.removeIf([&command](const auto &entry) { return entry.first.selector == command.selector; });
    commands.append({command, perform});
    rebuildList();
}

const QList<Command> &commands()
{
    return CommandRegistry::list();
}

bool perform(const QString &selector, QWidget *sender)
{
    for (const auto &[command, own] : CommandRegistry::added()) {
        if (command.selector == selector && own) {
            own(sender);
            return true;
        }
    }
    return CommandRegistry::performer() && CommandRegistry::performer()(selector, sender);
}

} // namespace ApplicationCommands
