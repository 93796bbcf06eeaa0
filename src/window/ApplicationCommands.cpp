#include "window/ApplicationCommands.h"

namespace ApplicationCommands {

namespace {
QList<Command> &list()
{
    static QList<Command> commands;
    return commands;
}
std::function<bool(const QString &, QWidget *)> &performer()
{
    static std::function<bool(const QString &, QWidget *)> perform;
    return perform;
}
} // namespace

void setCommands(const QList<Command> &commands, const std::function<bool(const QString &, QWidget *)> &perform)
{
    list() = commands;
    performer() = perform;
}

const QList<Command> &commands()
{
    return list();
}

bool perform(const QString &selector, QWidget *sender)
{
    return performer() && performer()(selector, sender);
}

} // namespace ApplicationCommands
