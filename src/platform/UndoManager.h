#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Undo and redo of recorded closures, grouped the way a desktop editor
// expects:
// - every change registered while no group is open lands in one automatic
//   group that closes at the next turn of the event loop (closeEventGroup()
//   closes it at once);
// - explicit groups nest; only top-level groups are undone as one step;
// - registration can be switched off and on (counted);
// - while undoing, registered actions become the redo step and vice versa;
// - checkpoint() is emitted whenever a group closes and when a nested group
//   opens, which is when observers of a group reset their per-group state.
class UndoManager : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    // Records `action` in the current group. `target` only serves
    // removeAllActionsWithTarget(); it is never dereferenced.
    void registerUndo(Action action, const void *target = nullptr);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;

    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool on) { m_groupsByEvent = on; }
    // Closes the automatic group now (what the event loop does on its next turn).
    void closeEventGroup();

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    // Names the group being built (or, with none open, the last step).
    void setActionName(const QString &name);
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo <name>" / "Redo <name>" for menus, localised.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    int undoCount() const { return int(m_undoStack.size()); }
    int redoCount() const { return int(m_redoStack.size()); }

    void removeAllActions();
    void removeAllActionsWithTarget(const void *target);

    // An English text looked up in the "UndoStrings" table; the text itself
    // when the table has no entry.
    static QString localizedString(const QString &english);

Q_SIGNALS:
    void checkpoint();
    void didUndo();
    void didRedo();
    // removeAllActions() emptied both stacks.
    void actionsRemoved();

private:
    struct Group;
    using GroupPtr = std::shared_ptr<Group>;

    void openGroup(bool automatic);
    void closeGroup();
    void performStep(std::vector<GroupPtr> &from, bool undoing);

    std::vector<GroupPtr> m_undoStack;
    std::vector<GroupPtr> m_redoStack;
    std::vector<GroupPtr> m_open; // innermost last
    bool m_groupsByEvent = true;
    bool m_eventGroupOpen = false;
    bool m_closeScheduled = false;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disableCount = 0;
};
