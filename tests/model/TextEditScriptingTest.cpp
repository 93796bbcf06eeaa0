// Scripting access to a text box's text and its undo.
#include "ModelTestSupport.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using modeltest::make;

namespace {
// Handles the events already pending, which closes the automatic undo group and runs work put off
// to the next turn. Undo counts and names are checked after it.
void nextTurn()
{
    QCoreApplication::processEvents();
}
} // namespace

TEST(TextEditScripting, SetTextUndoesAsChangeOfText)
{
    SKTDocument doc;
    UndoManager *um = doc.undoManager();
    auto text = make<SKTText>({{QStringLiteral("textString"), QStringLiteral("old")},
                               {QStringLiteral("bounds"), QStringLiteral("{{10, 10}, {100, 40}}")}});
    doc.insertGraphics({text}, {0});
    nextTurn();
    // The insertion is an undoable change itself; dropping it here lets the count below start from
    // zero.
    um->removeAllActions();

    text->setScriptingContents(QStringLiteral("new"));
    nextTurn();
    EXPECT_EQ(text->textString(), QStringLiteral("new"));
    EXPECT_EQ(um->undoCount(), 1);
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Text"));
    um->undo();
    EXPECT_EQ(text->textString(), QStringLiteral("old"));
    um->redo();
    EXPECT_EQ(text->textString(), QStringLiteral("new"));
    // Outside the bracket the text is no undo key again.
    EXPECT_FALSE(text->keysForValuesToObserveForUndo().contains(QStringLiteral("undoContents")));
}

// Reading alone puts the text among the undo keys, because a caller may change what it was handed.
// The plain setter is then recorded, though it opens no change itself, and the next turn takes the
// key out again.
TEST(TextEditScripting, ReadingOpensAChangeUntilTheNextTurn)
{
    SKTDocument doc;
    UndoManager *um = doc.undoManager();
    auto text = make<SKTText>({{QStringLiteral("textString"), QStringLiteral("before")}});
    doc.insertGraphics({text}, {0});
    nextTurn();
    um->removeAllActions();

    EXPECT_EQ(text->scriptingContents(), QStringLiteral("before"));
    EXPECT_TRUE(text->keysForValuesToObserveForUndo().contains(QStringLiteral("undoContents")));
    text->setTextString(QStringLiteral("after")); // the caller changes what it read
    nextTurn();
    EXPECT_FALSE(text->keysForValuesToObserveForUndo().contains(QStringLiteral("undoContents")));
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Text"));
    um->undo();
    EXPECT_EQ(text->textString(), QStringLiteral("before"));
}

// After an edit of the text storage the bounds are set again one turn later. Observers get one
// notice of it, but no undo step appears, so undo does not stop at a change the user never made.
TEST(TextEditScripting, BoundsMatchingIsNotRecorded)
{
    SKTDocument doc;
    UndoManager *um = doc.undoManager();
    auto text = make<SKTText>({{QStringLiteral("textString"), QStringLiteral("t")},
                               {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {50, 20}}")}});
    doc.insertGraphics({text}, {0});
    nextTurn();
    um->removeAllActions();
    int boundsNotices = 0;
    struct Watch : SKTGraphicObserver {
        int *count;
        void graphicDidChange(SKTGraphic &, const QString &key, const QVariant &) override
        {
            if (key == QLatin1String("bounds"))
                ++*count;
        }
    } watch;
    watch.count = &boundsNotices;
    // The observer is passed as a raw pointer and is destroyed before the text, being declared
    // after it, so it is removed at the end of the test.
    text->addObserver(&watch);
    text->textStorageDidProcessEditing();
    EXPECT_EQ(boundsNotices, 0) << "the bounds are set again on the next turn";
    nextTurn();
    EXPECT_EQ(boundsNotices, 1);
    EXPECT_EQ(text->bounds(), QRectF(0, 0, 50, 20));
    EXPECT_EQ(um->undoCount(), 0);
    // The bounds are an undo key again afterwards, so a later move or resize can still be
    // recorded.
    EXPECT_TRUE(text->keysForValuesToObserveForUndo().contains(QStringLiteral("bounds")));
    text->removeObserver(&watch);
}

TEST(TextEditScripting, CoercionOfScriptValues)
{
    EXPECT_EQ(SKTText::coerceValueForScriptingContents(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(SKTText::coerceValueForScriptingContents(42), QStringLiteral("42"));
    // An invalid variant becomes an empty text. A null QString equals an empty one, so this check
    // accepts either.
    EXPECT_EQ(SKTText::coerceValueForScriptingContents(QVariant()), QString());
}
