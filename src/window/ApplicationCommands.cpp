#include "window/ApplicationCommands.h"

#include "window/ApplicationOwned.h"

namespace ApplicationCommands {

namespace {

// The commands of the application: the menus' own, set once by the menus,
// and those windows add; held by the application, filled on the main thread.
struct CommandRegistry
{
    // The menus' commands and then the added ones, as commands() gives them.
    QList<Command> list;
    QList<Command> applicationList;
    QList<std::pair<Command, std::function<void(QWidget *)>>> added;
    std::function<bool(const QString &, QWidget *)> performer;

    static CommandRegistry &held() { return applicationOwned<CommandRegistry>(); }
    void rebuildList()
    {
        list = applicationList;
        for (const auto &[command, perform] : added)
            list.append(command);
    }
};

} // namespace

void setCommands(const QList<Command> &commands, const std::function<bool(const QString &, QWidget *)> &perform)
{
    CommandRegistry &registry = CommandRegistry::held();
    registry.applicationList = commands;
    registry.performer = perform;
    registry.rebuildList();
}

void addCommand(const Command &command, const std::function<void(QWidget *)> &perform)
{
    CommandRegistry &registry = CommandRegistry::held();
    registry.added.removeIf([&command](const auto &entry) { return entry.first.selector == command.selector; });
    registry.added.append({command, perform});
    registry.rebuildList();
}

const QList<Command> &commands()
{
    return CommandRegistry::held().list;
}

bool perform(const QString &selector, QWidget *sender)
{
    const CommandRegistry &registry = CommandRegistry::held();
    for (const auto &[command, own] : registry.added) {
        if (command.selector == selector && own) {
            own(sender);
            return true;
        }
    }
    return registry.performer && registry.performer(selector, sender);
}

} // namespace ApplicationCommands
