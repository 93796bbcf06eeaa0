#include "ModelTestSupport.h"

#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace modeltest;

namespace {

SKTGraphicPtr rect(double x)
{
    auto g = make<SKTRectangle>();
    g->setBounds(QRectF(x, 0, 10, 10));
    return g;
}

// One turn of the event loop: the automatic undo group closes.
void nextUndoTurn()
{
    QCoreApplication::processEvents();
}

TEST(UndoScenario, NamesAndStatesAfterEachStep)
{
    SKTDocument doc;
    UndoManager *um = doc.undoManager();
    EXPECT_TRUE(doc.graphics().isEmpty());

    // Page read with registration off: observed but not undoable.
    auto a = rect(0), b = rect(100), c = rect(200);
    um->disableUndoRegistration();
    doc.insertGraphics({a, b, c}, {0, 1, 2});
    um->enableUndoRegistration();
    um->removeAllActions();
    nextUndoTurn();
    EXPECT_FALSE(um->canUndo());

    // 1. Three moves of one graphic in one group undo in one step.
    a->setXPosition(5);
    a->setXPosition(6);
    a->setXPosition(7);
    nextUndoTurn();
    EXPECT_EQ(um->undoCount(), 1);
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Bounds"));
    um->undo();
    EXPECT_EQ(a->bounds().x(), 0);
    EXPECT_EQ(um->redoActionName(), QStringLiteral("Change of Bounds"));
    um->redo();
    EXPECT_EQ(a->bounds().x(), 7);
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Bounds"));
    um->undo();
    EXPECT_EQ(a->bounds().x(), 0);

    // 2. The same property on three graphics: one step named after it.
    for (const auto &g : {a, b, c})
        g->setFillColor(Qt::red);
    nextUndoTurn();
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Fill Color"));
    EXPECT_FALSE(um->canRedo()); // a new change drops the redo step
    um->undo();
    for (const auto &g : {a, b, c})
        EXPECT_EQ(g->fillColor().alpha(), 0);
    um->redo();
    for (const auto &g : {a, b, c})
        EXPECT_EQ(g->fillColor(), QColor(Qt::red));

    // 3. Two different properties: the multiple-properties name, kept for later changes.
    a->setFillColor(Qt::blue);
    b->setStrokeWidth(3);
    c->setFillColor(Qt::green);
    nextUndoTurn();
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Multiple Graphic Properties"));
    um->undo();
    EXPECT_EQ(a->fillColor(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(b->strokeWidth(), 1.0);
    EXPECT_EQ(c->fillColor(), QColor(Qt::red));

    // 4. Insert then resize in one group undoes to nothing.
    const int before = um->undoCount();
    auto d = rect(300);
    doc.insertGraphic(d, 0);
    d->setWidth(80);
    nextUndoTurn();
    EXPECT_EQ(um->undoCount(), before + 1);
    um->undo();
    EXPECT_EQ(doc.graphics().size(), 3);
    EXPECT_EQ(doc.indexOfGraphic(d.get()), -1);
    um->redo();
    EXPECT_EQ(doc.graphics().first(), d);
    EXPECT_EQ(d->bounds().width(), 80);
    um->undo();

    // 5. Removal then undo restores the same indexes, observed again.
    doc.removeGraphicsAtIndexes({0, 2});
    nextUndoTurn();
    EXPECT_EQ(doc.graphics(), SKTGraphicList({b}));
    um->undo();
    EXPECT_EQ(doc.graphics(), SKTGraphicList({a, b, c}));
    nextUndoTurn();
    c->setStrokeWidth(9);
    nextUndoTurn();
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Stroke Width"));
    um->undo();
    EXPECT_DOUBLE_EQ(c->strokeWidth(), 1.0);

    // 6. An equal value records nothing and names nothing.
    const int count = um->undoCount();
    const QString name = um->undoActionName();
    a->setBounds(a->bounds());
    a->setFillColor(a->fillColor());
    nextUndoTurn();
    EXPECT_EQ(um->undoCount(), count);
    EXPECT_EQ(um->undoActionName(), name);

    // 7. A property outside the undo keys is not recorded.
    a->setOpacity(0.2);
    nextUndoTurn();
    EXPECT_EQ(um->undoCount(), count);

    // 8. A removed graphic is no longer observed.
    doc.removeGraphicAtIndex(0);
    nextUndoTurn();
    const int afterRemoval = um->undoCount();
    a->setFillColor(Qt::yellow);
    nextUndoTurn();
    EXPECT_EQ(um->undoCount(), afterRemoval);
}

// Changes made while nothing is recorded (a stock refit, a cell shown in the
// inspector) neither rename the step before them nor keep the next change
// from being recorded.
TEST(UndoScenario, ChangesWhileNothingIsRecordedLeaveTheStepsAlone)
{
    SKTDocument doc;
    UndoManager *um = doc.undoManager();
    auto a = rect(0), b = rect(100);
    um->disableUndoRegistration();
    doc.insertGraphics({a, b}, {0, 1});
    um->enableUndoRegistration();
    um->removeAllActions();
    nextUndoTurn();

    a->setXPosition(5);
    um->setActionName(QStringLiteral("Move"));
    nextUndoTurn();
    um->disableUndoRegistration();
    a->setFillColor(Qt::red);
    b->setStrokeWidth(4);
    um->enableUndoRegistration();
    a->setFillColor(Qt::blue);
    nextUndoTurn();
    ASSERT_EQ(um->undoCount(), 2);
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Fill Color"));
    um->undo();
    EXPECT_EQ(a->fillColor(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(b->strokeWidth(), 4.0);
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Move"));
    um->undo();
    EXPECT_EQ(a->bounds().x(), 0);
}

TEST(UndoScenario, KindSpecificKeysAndNames)
{
    SKTDocument doc;
    UndoManager *um = doc.undoManager();
    auto line = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{0, 0}")},
                               {QStringLiteral("endPoint"), QStringLiteral("{100, 50}")}});
    auto image = make<SKTImage>();
    auto text = make<SKTText>({{QStringLiteral("textString"), QStringLiteral("old")}});
    doc.insertGraphics({line, image, text}, {0, 1, 2});
    nextUndoTurn();
    um->removeAllActions();

    line->setEndPoint(QPointF(40, 80));
    nextUndoTurn();
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of End Point"));
    um->undo();
    EXPECT_EQ(line->endPoint(), QPointF(100, 50));
    EXPECT_EQ(line->beginPoint(), QPointF(0, 0));

    image->flipHorizontally();
    nextUndoTurn();
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Horizontal Flipping"));
    um->undo();
    EXPECT_FALSE(image->flippedHorizontally());

    // A scripted text change is recorded while its key is in the undo set.
    text->willChangeScriptingContents();
    text->setTextString(QStringLiteral("new"));
    text->didChangeScriptingContents();
    nextUndoTurn();
    EXPECT_EQ(um->undoActionName(), QStringLiteral("Change of Text"));
    um->undo();
    EXPECT_EQ(text->textString(), QStringLiteral("old"));
    // Outside a scripted change the text is no undo key.
    text->setTextString(QStringLiteral("plain"));
    nextUndoTurn();
    EXPECT_EQ(um->undoCount(), 0);
}

TEST(UndoScenario, UnnamedUndoKeyIsAProgrammingError)
{
    class Broken : public SKTRectangle
    {
    public:
        QStringList keysForValuesToObserveForUndo() const override { return {QStringLiteral("opacity")}; }
    };
    SKTDocument doc;
    auto g = std::make_shared<Broken>();
    doc.undoManager()->disableUndoRegistration();
    doc.addInGraphics(g);
    doc.undoManager()->enableUndoRegistration();
    EXPECT_THROW(g->setOpacity(0.5), std::logic_error);
}

TEST(UndoScenario, CanvasSizeFollowsFixedCanvasFlag)
{
    SKTDocument doc;
    EditionSettings::shared().defaultCanvasWidth = 1024;
    EditionSettings::shared().defaultCanvasHeight = 768;
    QSizeF seen;
    QObject::connect(&doc, &SKTDocument::canvasSizeChanged, [&seen](const QSizeF &s) { seen = s; });
    doc.setDocSpecificPageWidth(300);
    doc.setDocSpecificPageHeight(200);
    for (int flag : {0, 2}) {
        doc.setDocSpecificFixedCanvasFlag(flag);
        EXPECT_EQ(doc.canvasSize(), QSizeF(1024, 768));
    }
    doc.setDocSpecificFixedCanvasFlag(1);
    doc.setPrintInfo(QPageLayout());
    EXPECT_EQ(seen, QSizeF(300, 200));
    EXPECT_EQ(doc.pageColor(), QColor(Qt::white));
    EXPECT_EQ(doc.nextFormItemName(), QStringLiteral("form0"));
    EXPECT_EQ(doc.nextFormItemName(), QStringLiteral("form1"));
}

} // namespace

// What the document says about unsaved changes, along a row of edits,
// saves, undos and redos. An edit raises the change counter as a picture
// drop does (its files are written by the next save); undone back to the
// page as read or saved, the counter is back where it was there too. An
// edit made after undoing past the save leaves the saved page out of reach;
// a redo raises the counter again.
TEST(UndoScenario, ChangesToSaveFollowUndoBackToTheSavedPage)
{
    struct Case
    {
        const char *steps; // e edit, s save, u undo, r redo
        bool unsaved;
        int counter;
    };
    const Case cases[] = {
        {"eu", false, 0},   {"eeuu", false, 0}, {"esu", true, 0},  {"esur", false, 0}, {"esue", true, 1},
        {"esuer", true, 1}, {"esueu", true, 1}, {"eur", true, 1},  {"esuue", true, 1}, {"eusu", false, 0}, {"eeuurr", true, 2}, {"eeuurruu", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        SKTDocument doc;
        UndoManager *um = doc.undoManager();
        auto a = rect(0);
        um->disableUndoRegistration();
        doc.insertGraphics({a}, {0});
        um->enableUndoRegistration();
        um->removeAllActions();
        doc.updateChangeCount(SKTDocument::ChangeType::Cleared);
        nextUndoTurn();
        for (const char *step = c.steps; *step; ++step) {
            switch (*step) {
            case 'e':
                a->setXPosition(a->bounds().x() + 10);
                doc.setDocumentChangedCounter(doc.documentChangedCounter() + 1);
                nextUndoTurn();
                break;
            case 's':
                doc.setDocumentChangedCounter(0);
                doc.updateChangeCount(SKTDocument::ChangeType::Cleared);
                break;
            case 'u':
                um->undo();
                break;
            case 'r':
                um->redo();
                break;
            }
        }
        EXPECT_EQ(doc.hasUnsavedChanges(), c.unsaved);
        EXPECT_EQ(doc.documentChangedCounter(), c.counter);
    }
}
