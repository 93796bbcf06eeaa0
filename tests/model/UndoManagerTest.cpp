#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(UndoManager, GroupsPerTurnNestingAndRegistrationSwitch)
{
    UndoManager um;
    int value = 0;
    int checkpoints = 0;
    QObject::connect(&um, &UndoManager::checkpoint, [&checkpoints] { ++checkpoints; });
    // A setter that records its own inverse, as model setters do.
    std::function<void(int)> set = [&](int v) {
        const int old = value;
        value = v;
        um.registerUndo([&set, old] { set(old); });
    };

    set(1);
    set(2);
    EXPECT_EQ(um.groupingLevel(), 1); // the automatic group is open
    QCoreApplication::processEvents();
    EXPECT_EQ(um.groupingLevel(), 0);
    EXPECT_EQ(checkpoints, 1);
    EXPECT_EQ(um.undoCount(), 1);
    um.setActionName(QStringLiteral("Typing"));
    EXPECT_EQ(um.undoMenuItemTitle(), QStringLiteral("Undo Typing"));
    um.undo();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(um.redoActionName(), QStringLiteral("Typing"));
    um.redo();
    EXPECT_EQ(value, 2);
    um.undo();

    // Explicit nested groups form one step.
    um.beginUndoGrouping();
    set(5);
    um.beginUndoGrouping();
    set(6);
    um.endUndoGrouping();
    um.setActionName(QStringLiteral("Outer"));
    um.endUndoGrouping();
    EXPECT_FALSE(um.canRedo()); // a new change drops the redo step
    EXPECT_EQ(um.undoActionName(), QStringLiteral("Outer"));
    um.undo();
    EXPECT_EQ(value, 0);

    // Registration switched off records nothing; empty groups vanish.
    const int steps = um.undoCount();
    um.disableUndoRegistration();
    um.disableUndoRegistration();
    set(9);
    um.enableUndoRegistration();
    EXPECT_FALSE(um.isUndoRegistrationEnabled());
    um.enableUndoRegistration();
    EXPECT_TRUE(um.isUndoRegistrationEnabled());
    um.beginUndoGrouping();
    um.endUndoGrouping();
    QCoreApplication::processEvents();
    EXPECT_EQ(um.undoCount(), steps);

    // Undo closes an open automatic group first.
    set(3);
    EXPECT_TRUE(um.canUndo());
    um.undo();
    EXPECT_EQ(value, 9);
    um.removeAllActions();
    EXPECT_FALSE(um.canUndo());
    EXPECT_FALSE(um.canRedo());
}

} // namespace
