/*
 * Records undoable changes as groups of callbacks and replays them backwards to undo or redo.
 * Actions go into the innermost open group; a nested group folds into its parent on closing, and
 * the outermost becomes one step on a stack. Without an open group, registering opens an automatic
 * one, which a zero timer can close so that one event's changes form one step. Running a step
 * collects the actions its callbacks register, and these become the step on the opposite stack.
 */
#include "platform/UndoManager.h"
#include "platform/Logging.h"

#include <QTimer>

#include "platform/StringTables.h"

struct UndoManager::Group
{
    struct Entry {
        Action action;
        // Serves as an identity tag for removal and is never dereferenced.
        const void *target = nullptr;
    };
    std::vector<Entry> entries;
    QString name;
};

UndoManager::UndoManager(QObject *parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

QString UndoManager::localizedString(const QString &english)
{
    return StringTables::localized(english, QStringLiteral("UndoStrings"));
}

int UndoManager::groupingLevel() const
{
    return int(m_open.size());
}

void UndoManager::openGroup(bool automatic)
{
    const bool nested = !m_open.empty();
    m_open.push_back(std::make_shared<Group>());
    if (automatic)
        m_eventGroupOpen = true;
    if (nested)
        Q_EMIT checkpoint();
}

void UndoManager::closeGroup()
{
    if (m_open.empty())
        return;
    GroupPtr g = m_open.back();
    m_open.pop_back();
    if (!m_open.empty()) {
        // A nested group's actions belong to the enclosing step.
        auto &parent = m_open.back()->entries;
        // Appending keeps registration order: a parent holding A that takes in B and C becomes A,
        // B, C and is later undone as C, B, A.
        parent.insert(parent.end(), g->entries.begin(), g->entries.end());
        if (!g->name.isEmpty())
            m_open.back()->name = g->name;
    } else {
        m_eventGroupOpen = false;
        // An empty group leaves no step, so undo never lands on one that does nothing.
        if (!g->entries.empty()) {
            if (m_undoing)
                m_redoStack.push_back(g);
            else
                m_undoStack.push_back(g);
        }
    }
    Q_EMIT checkpoint();
}

void UndoManager::beginUndoGrouping()
{
    openGroup(false);
}

void UndoManager::endUndoGrouping()
{
    if (m_open.empty()) {
        qCWarning(lcPlatform) << "endUndoGrouping without an open group";
        return;
    }
    closeGroup();
}

void UndoManager::closeEventGroup()
{
    // The group may be gone already, since undo and redo close it early; the timer then only
    // clears the flag.
    m_closeScheduled = false;
    if (m_eventGroupOpen && m_open.size() == 1)
        closeGroup();
}

void UndoManager::registerUndo(Action action, const void *target)
{
    if (!action || !isUndoRegistrationEnabled())
        return;
    if (m_open.empty()) {
        openGroup(true);
        if (m_groupsByEvent && !m_closeScheduled) {
            m_closeScheduled = true;
            QTimer::singleShot(0, this, &UndoManager::closeEventGroup);
        }
    }
    // A fresh change makes the undone steps unreachable, but callbacks run by undo or redo must
    // leave the remaining redo steps alone.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
    m_open.back()->entries.push_back({std::move(action), target});
}

void UndoManager::performStep(std::vector<GroupPtr> &from, bool undoing)
{
    // Pending changes of the current event become a finished step first, so undo takes them back
    // rather than an older step.
    if (m_open.size() == 1 && m_eventGroupOpen)
        closeGroup();
    // This also turns away an undo or redo called from within a running action, because the group
    // collecting inverses is open then.
    if (!m_open.empty()) {
        qCWarning(lcPlatform) << (undoing ? "undo" : "redo") << "while an explicit undo group is open";
        return;
    }
    if (from.empty())
        return;
    // The local pointer keeps the step alive while it runs, even if an action clears both stacks.
    GroupPtr step = from.back();
    from.pop_back();

    bool &flag = undoing ? m_undoing : m_redoing;
    flag = true;
    // The inverse actions registered while this runs form the opposite step.
    m_open.push_back(std::make_shared<Group>());
    m_open.back()->name = step->name;
    for (auto it = step->entries.rbegin(); it != step->entries.rend(); ++it)
        it->action();
    GroupPtr inverse = m_open.back();
    m_open.pop_back();
    // If no action registered an inverse, the step is gone for good and cannot be reversed.
    if (!inverse->entries.empty()) {
        if (undoing)
            m_redoStack.push_back(inverse);
        else
            m_undoStack.push_back(inverse);
    }
    // Cleared before the signals, so directly connected slots that register actions count as
    // making new changes.
    flag = false;
    Q_EMIT checkpoint();
    if (undoing)
        Q_EMIT didUndo();
    else
        Q_EMIT didRedo();
}

void UndoManager::undo()
{
    performStep(m_undoStack, true);
}

void UndoManager::redo()
{
    performStep(m_redoStack, false);
}

bool UndoManager::canUndo() const
{
    if (!m_undoStack.empty())
        return true;
    // An open automatic group counts because undo closes it before taking a step.
    return m_open.size() == 1 && m_eventGroupOpen && !m_open.back()->entries.empty();
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::disableUndoRegistration()
{
    ++m_disableCount;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disableCount == 0) {
        qCWarning(lcPlatform) << "enableUndoRegistration without a matching disable";
        return;
    }
    --m_disableCount;
}

void UndoManager::setActionName(const QString &name)
{
    if (!m_open.empty()) {
        // The outermost group is the one that becomes the step, however deep the nesting is.
        m_open.front()->name = name;
        return;
    }
    if (!m_undoStack.empty())
        m_undoStack.back()->name = name;
}

QString UndoManager::undoActionName() const
{
    if (m_open.size() == 1 && m_eventGroupOpen && !m_open.back()->entries.empty())
        return m_open.back()->name;
    return m_undoStack.empty() ? QString() : m_undoStack.back()->name;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back()->name;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    if (name.isEmpty())
        return localizedString(QStringLiteral("Undo"));
    // The pattern is translated before the name goes in, so a translation can place %1 where it
    // needs it.
    return localizedString(QStringLiteral("Undo %1")).arg(name);
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    if (name.isEmpty())
        return localizedString(QStringLiteral("Redo"));
    return localizedString(QStringLiteral("Redo %1")).arg(name);
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    // Open groups are emptied but stay open, so their pending closing calls still match.
    for (auto &g : m_open)
        g->entries.clear();
    Q_EMIT actionsRemoved();
}

void UndoManager::removeAllActionsWithTarget(const void *target)
{
    auto strip = [target](std::vector<GroupPtr> &stack) {
        for (auto &g : stack)
            std::erase_if(g->entries, [target](const Group::Entry &e) { return e.target == target; });
        // Steps emptied by the removal go too, or canUndo and canRedo would report steps with
        // nothing to run.
        std::erase_if(stack, [](const GroupPtr &g) { return g->entries.empty(); });
    };
    strip(m_undoStack);
    strip(m_redoStack);
    for (auto &g : m_open)
        std::erase_if(g->entries, [target](const Group::Entry &e) { return e.target == target; });
}
