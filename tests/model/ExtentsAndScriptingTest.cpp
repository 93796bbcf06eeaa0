/*
 * Checks how SKTDocument measures and shifts its graphics, numbers groups, and answers scripts
 * that address graphics by kind. A document keeps one ordered list of graphics; kinds such as
 * images or lines are views of that list with their own indices, and many expected values here
 * translate between the two. Graphics are built by small helpers and added in order, so a position
 * in a test's list is also the position on the page. Edits made without an event loop pass between
 * them share one undo step, which is why processEvents is called before an edit that must be
 * undone separately and before undo itself.
 */
#include "ModelTestSupport.h"

#include "model/SKTCircle.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Makes a graphic with the helper's defaults and then places it through setBounds, for lines as
// well as for boxes.
template <class T>
std::shared_ptr<T> at(const QRectF &r)
{
    auto g = make<T>();
    g->setBounds(r);
    return g;
}

void fill(SKTDocument &doc, const SKTGraphicList &graphics)
{
    for (const auto &g : graphics)
        doc.addInGraphics(g);
}

// Each block uses its own document, so no extent carries over from one case to the next.
TEST(Extents, EdgeCases)
{
    {
        SKTDocument doc;
        // With nothing to measure, width and height fall back to 200 and 50, while the smallest x
        // has no such default and comes back without a value.
        EXPECT_EQ(doc.findMaxScreenWidth(), 200);
        EXPECT_EQ(doc.findMaxScreenHeight(), 50);
        EXPECT_EQ(doc.findNextGroupNumber(), 1);
        EXPECT_FALSE(doc.findMinScreenX());
        doc.trimAndCenter(); // nothing counts: nothing happens
    }
    {
        SKTDocument doc;
        // An image with a slide show number is left out of the extents: despite its 900 by 900
        // size the defaults are returned, and the array version returns no value.
        auto slide = at<SKTImage>(QRectF(0, 0, 900, 900));
        slide->setSlideShowNumber(2);
        fill(doc, {slide});
        EXPECT_EQ(doc.findMaxScreenWidth(), 200);
        EXPECT_EQ(doc.findMaxScreenHeight(), 50);
        EXPECT_FALSE(SKTDocument::findMaxScreenWidthForArray(doc.graphics()));
        doc.trimAndCenter();
        EXPECT_EQ(slide->bounds().x(), 0);
    }
    {
        SKTDocument doc;
        // Position and size are each cut to whole numbers before they are added: 10.7 + 100.6
        // gives 10 + 100 = 110, not 111.
        auto text = at<SKTText>(QRectF(10.7, 0, 100.6, 20));
        auto wide = at<SKTText>(QRectF(0, 30, 2000, 400.9));
        // A graphic that matches the screen is ignored for the width, or 2000 would win, but still
        // counts for the height: 30 + 400 = 430.
        wide->setMatchScreenFlag(true);
        fill(doc, {text, wide});
        EXPECT_EQ(doc.findMaxScreenWidth(), 110);
        EXPECT_EQ(doc.findMaxScreenHeight(), 430);
    }
    {
        SKTDocument doc;
        // A graphic of zero width still counts, so the document answers 0 and not its default of
        // 200, whereas the array version answers 1.
        auto zero = at<SKTRectangle>(QRectF(0, 0, 0, 5));
        fill(doc, {zero});
        EXPECT_EQ(doc.findMaxScreenWidth(), 0);
        EXPECT_EQ(SKTDocument::findMaxScreenWidthForArray(doc.graphics()), 1);
    }
    {
        SKTDocument doc;
        auto left = at<SKTRectangle>(QRectF(-30, 5.5, 10.5, 10));
        auto right = at<SKTLine>(QRectF(12.5, 0, 5, 5));
        auto gallery = at<SKTImage>(QRectF(-100, 0, 5, 5));
        // The gallery number takes this image out of the measuring and the trimming: the smallest
        // x is -30, not -100, and the image stays where it is.
        gallery->setGalleryNumber(1);
        fill(doc, {left, right, gallery});
        QCoreApplication::processEvents(); // insertion and trim in separate undo steps
        EXPECT_EQ(doc.findMinScreenX(), -30);
        // Shifts the counted graphics by 30 so that the leftmost starts at 0, and drops fractions:
        // y 5.5 becomes 5, width 10.5 becomes 10, and x 12.5 becomes 42.
        doc.trimAndCenter();
        EXPECT_EQ(left->bounds(), QRectF(0, 5, 10, 10));
        EXPECT_EQ(right->bounds().x(), 42);
        EXPECT_EQ(gallery->bounds().x(), -100);
        // Moves only the listed graphics, to the left by the given amount: 42 - 5 = 37.
        doc.trimAllObjects(5, {right});
        EXPECT_EQ(right->bounds().x(), 37);
        // Trims are recorded for undo like any bounds change (a line's are its end points).
        QCoreApplication::processEvents();
        EXPECT_EQ(doc.undoManager()->undoActionName(), QStringLiteral("Change of Multiple Graphic Properties"));
        // No event pass lies between the two trims, so a single undo reverts both: x goes from 37
        // straight back to 12.5, fraction included.
        doc.undoManager()->undo();
        EXPECT_EQ(right->bounds().x(), 12.5);
        EXPECT_EQ(left->bounds().x(), -30);
        // This graphic was never added to the document; the trim works on the list it is given.
        // 12.5 - 5 = 7.5 is cut to 7.
        auto frac = at<SKTRectangle>(QRectF(12.5, 1.9, 3.7, 4.2));
        doc.trimAllObjects(5, {frac});
        EXPECT_EQ(frac->bounds(), QRectF(7, 1, 3, 4));
    }
}

TEST(Extents, GroupNumbersAreNeverBelowOne)
{
    SKTDocument doc;
    auto a = make<SKTText>(), b = make<SKTText>(), c = make<SKTText>();
    fill(doc, {a, b, c});
    EXPECT_EQ(a->groupNumber(), SKTNone);
    EXPECT_EQ(doc.findNextGroupNumber(), 1); // three ungrouped graphics
    // The next number is the highest one in use plus one. With 3 and 7 taken it is 8; gaps are not
    // filled, and the ungrouped b does not matter.
    a->setGroupNumber(3);
    c->setGroupNumber(7);
    EXPECT_EQ(doc.findNextGroupNumber(), 8);
    // Made without the helper, so the value comes from the class's own construction.
    auto fresh = std::make_shared<SKTImage>();
    EXPECT_EQ(fresh->groupNumber(), SKTNone); // new graphics never start in group 0
}

// Page: 0 text, 1 image, 2 circle, 3 line, 4 image, 5 text, 6 line, 7 image
struct ScriptedPage : ::testing::Test {
    SKTDocument doc;
    SKTGraphicList g;
    // Runs before each test on a fresh fixture. The event pass closes the undo step of the
    // insertions and the stack is then emptied, so an undo in a test can only reach that test's
    // own edits.
    void SetUp() override
    {
        g = {make<SKTText>(), make<SKTImage>(), make<SKTCircle>(), make<SKTLine>(),
             make<SKTImage>(), make<SKTText>(), make<SKTLine>(), make<SKTImage>()};
        fill(doc, g);
        QCoreApplication::processEvents();
        doc.undoManager()->removeAllActions();
    }
    // Names a graphic by its page index. The specifier holds no document, so the same one can be
    // evaluated against another document.
    SKTObjectSpecifier graphicAt(int i) { return SKTObjectSpecifier::indexSpecifier(QStringLiteral("graphics"), i); }
};

TEST_F(ScriptedPage, KindListsInsertionAndRemoval)
{
    EXPECT_EQ(doc.images(), SKTGraphicList({g[1], g[4], g[7]}));
    EXPECT_EQ(doc.textAreas().size(), 2);
    EXPECT_TRUE(doc.tables().isEmpty());

    auto circle = make<SKTCircle>();
    // The scripted edits return an optional error, so false means success. The index counts within
    // the kind: circle 0 is at page index 2, and the new circle takes that place and pushes the
    // rest back by one.
    EXPECT_FALSE(doc.insertObjectInKind(SKTScriptKind::Circles, circle, 0));
    EXPECT_EQ(doc.indexOfGraphic(circle.get()), 2); // in front of the first circle

    auto appended = make<SKTImage>();
    // Index 3 is one past the last of the three images, which is still a valid place to insert.
    EXPECT_FALSE(doc.insertObjectInKind(SKTScriptKind::Images, appended, 3));
    EXPECT_EQ(doc.graphics().last(), appended);

    // The page has two lines, so 5 is out of range and nothing is inserted.
    auto err = doc.insertObjectInKind(SKTScriptKind::Lines, make<SKTLine>(), 5);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, SKTScriptError::RangeError);
    EXPECT_TRUE(doc.removeObjectFromKind(SKTScriptKind::Images, 9));
    // Tables are refused even at index 0, which would be in range for an empty kind.
    EXPECT_TRUE(doc.insertObjectInKind(SKTScriptKind::Tables, make<SKTTable>(), 0));

    EXPECT_FALSE(doc.removeObjectFromKind(SKTScriptKind::Lines, 1));
    EXPECT_EQ(doc.indexOfGraphic(g[6].get()), -1);

    // Each scripted edit can be undone.
    QCoreApplication::processEvents();
    doc.undoManager()->undo();
    EXPECT_NE(doc.indexOfGraphic(g[6].get()), -1);

    EXPECT_EQ(SKTDocument::newScriptingObjectOfClass(QStringLiteral("SKTGraphic"))->className(),
              QStringLiteral("SKTCircle"));
    EXPECT_EQ(SKTDocument::newScriptingObjectOfClass(QStringLiteral("SKTLine"))->className(), QStringLiteral("SKTLine"));
    auto specifier = doc.objectSpecifierForGraphic(g[3].get());
    ASSERT_TRUE(specifier);
    EXPECT_EQ(specifier->key, QStringLiteral("graphics"));
    // Index 3 also shows that the undo took back the circle inserted at index 2; with it still
    // there, this line would be at 4.
    EXPECT_EQ(specifier->index, 3);
    EXPECT_FALSE(doc.objectSpecifierForGraphic(make<SKTLine>().get()));
}

// Results are indices within the requested kind, not page indices: images 0, 1 and 2 sit at page
// indices 1, 4 and 7.
TEST_F(ScriptedPage, RangeAndRelativeSpecifiers)
{
    using S = SKTObjectSpecifier;
    const QString images = QStringLiteral("images");
    // Images among graphics 1..7, forwards and backwards.
    EXPECT_EQ(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::rangeSpecifier(images, graphicAt(1), graphicAt(7))),
              QList<int>({0, 1, 2}));
    // Ends given in reverse are put in order: page indices 2 to 7 hold the images at 4 and 7,
    // returned in ascending order as 1 and 2.
    EXPECT_EQ(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::rangeSpecifier(images, graphicAt(7), graphicAt(2))),
              QList<int>({1, 2}));
    // A missing end lets the range run to the last graphic.
    EXPECT_EQ(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::rangeSpecifier(QStringLiteral("graphics"), graphicAt(2), std::nullopt)),
              QList<int>({2, 3, 4, 5, 6, 7}));
    // No value means that the range could not be evaluated, which differs from the empty list
    // returned when a search finds nothing.
    EXPECT_FALSE(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::rangeSpecifier(images, std::nullopt, std::nullopt)));
    EXPECT_FALSE(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::rangeSpecifier(QStringLiteral("tables"), graphicAt(0), graphicAt(1))));

    // The line after the first image; the graphic before the front-most.
    const S firstImage = S::indexSpecifier(images, 0);
    EXPECT_EQ(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::relativeSpecifier(QStringLiteral("lines"), firstImage, S::Position::After)),
              QList<int>({0}));
    EXPECT_EQ(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::relativeSpecifier(QStringLiteral("graphics"), graphicAt(0), S::Position::Before)),
              QList<int>());
    EXPECT_EQ(doc.indicesOfObjectsByEvaluatingObjectSpecifier(S::relativeSpecifier(QStringLiteral("circles"), graphicAt(3), S::Position::After)),
              QList<int>());
    // The search passes over the circle and the image to the nearest text before index 3. This
    // call returns the graphics themselves, not indices.
    EXPECT_EQ(doc.evaluateObjectSpecifier(S::relativeSpecifier(QStringLiteral("textAreas"), graphicAt(3), S::Position::Before)),
              SKTGraphicList({g[0]}));

    // The start names a graphic that does not exist here, yet the answer is an empty list and not
    // a missing value.
    SKTDocument empty;
    EXPECT_EQ(empty.indicesOfObjectsByEvaluatingObjectSpecifier(S::rangeSpecifier(QStringLiteral("textAreas"), graphicAt(0), std::nullopt)),
              QList<int>());
}

// The shapes pages keep are one-space text boxes; their outline says whether
// a script sees a rectangle, a circle or neither.
TEST(ScriptedShapes, KeptShapesAreRectanglesOrCirclesByTheirOutline)
{
    struct Row
    {
        const char *name;
        QString text;
        QString bubbleShape;
        double cornerRadius;
        QRectF bounds;
        // A zoom bubble is neither kind, even when its outline is a circle.
        int zoomBubble;
        bool rectangle;
        bool circle;
    };
    const QRectF square(0, 0, 140, 140), wide(0, 0, 200, 60);
    // Only a text of exactly one space makes a shape here. Without a named outline, "(null)"
    // included, the corner radius decides: 100 on a side of 140 gives a circle, 10 on a height of
    // 60 a rectangle. A named outline overrides the radius, so "rectangle" with 1000 stays a
    // rectangle.
    const QList<Row> rows{
        {"Rectangle menu item", QStringLiteral(" "), QString(), 0, square, 0, true, false},
        {"rounded corners", QStringLiteral(" "), QString(), 10, wide, 0, true, false},
        {"Oval menu item", QStringLiteral(" "), QString(), 100, square, 0, false, true},
        {"stored without a shape", QStringLiteral(" "), QStringLiteral("(null)"), 0, wide, 0, true, false},
        {"rectangle outline", QStringLiteral(" "), QStringLiteral("rectangle"), 1000, wide, 0, true, false},
        {"circle outline", QStringLiteral(" "), QStringLiteral("circle"), 1000, wide, 0, false, true},
        {"star outline", QStringLiteral(" "), QStringLiteral("star"), 1000, square, 0, false, false},
        {"zoom bubble", QStringLiteral(" "), QStringLiteral("circle"), 1000, square, 1, false, false},
        {"text box", QStringLiteral("Hello"), QString(), 0, wide, 0, false, false},
        {"emptied text box", QString(), QString(), 0, wide, 0, false, false},
    };
    for (const Row &r : rows) {
        SKTDocument doc;
        auto box = at<SKTText>(r.bounds);
        box->setTextString(r.text);
        box->setTextType(QStringLiteral("Text"));
        box->setBubbleShape(r.bubbleShape);
        box->setCornerRadius(r.cornerRadius);
        box->setZoomBubbleFlag(r.zoomBubble);
        fill(doc, {box});
        EXPECT_EQ(doc.rectangles().size(), r.rectangle ? 1 : 0) << r.name;
        EXPECT_EQ(doc.circles().size(), r.circle ? 1 : 0) << r.name;
        // A box seen as a rectangle or circle remains a text area too, so one graphic can appear
        // in two kinds at once.
        EXPECT_EQ(doc.textAreas().size(), 1) << r.name;
    }
}

} // namespace
