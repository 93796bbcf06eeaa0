/*
 * Checks the named shape outlines, drawn in a box of about 100 by 100 units, and the swatches made
 * for picking shapes and text styles. Straight-edged outlines are reduced to their corner points
 * by one helper and compared with a table by another, whereas curved ones are checked through
 * their bounding box, points inside and outside, and a flattened copy. The swatch tests look at
 * frame, corner radius, colours, font and text. Outlines and swatches are requested anew for each
 * check, and two tests make sure that one result does not affect the next.
 */
#include <gtest/gtest.h>

#include "edition/DataCentre.h"
#include "model/SKTShapes.h"
#include "edition/ShapeSelectionView.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <vector>

namespace {

using Points = std::vector<QPointF>;

// Vertices of a closed polygonal outline, without the closing point.
Points verticesOf(const QPainterPath &path)
{
    Points points;
    // Elements are read in drawing order, so the start point and the direction of an outline are
    // part of what the tables fix.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A curve is stored as several elements that include its control points, which would
        // otherwise be taken for corners. EXPECT is used because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(e.isMoveTo() || e.isLineTo()) << "element " << i << " is a curve";
        if (e.isMoveTo() && i != 0)
            ADD_FAILURE() << "more than one subpath";
        points.emplace_back(e.x, e.y);
    }
    // Closing a path adds a line back to its start, so the first point turns up twice. The size
    // check keeps the point of a path that has just one.
    if (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    return points;
}

struct OutlineCase
{
    const char *name;
    Points vertices;
};

// Finished vertex lists, y growing downward. star2, polygon5, polygon6,
// polygon10 and polygon12 follow from the rule: star2 is "star" mirrored,
// polygon5 the outer points of star2, polygon10 the outer points of star10.
const std::vector<OutlineCase> &outlineCases()
{
    // Built on the first call and kept, so the returned reference stays valid. Coordinates are
    // rounded to two decimals. In "star" the outer points lie 50 from the centre (50, 50) and the
    // inner ones 30; star2 replaces y by 100 - y, so 25.73 becomes 74.27. The octagon is centred
    // on x 51, which is why it runs from 1 to 101. triangle2 is the triangle with y replaced by 80
    // - y.
    static const std::vector<OutlineCase> cases = {
        {"star", {{50, 0}, {67.63, 25.73}, {97.55, 34.55}, {78.53, 59.27}, {79.39, 90.45}, {50, 80}, {20.61, 90.45}, {21.47, 59.27}, {2.45, 34.55}, {32.37, 25.73}}},
        {"star2", {{50, 100}, {67.63, 74.27}, {97.55, 65.45}, {78.53, 40.73}, {79.39, 9.55}, {50, 20}, {20.61, 9.55}, {21.47, 40.73}, {2.45, 65.45}, {32.37, 74.27}}},
        {"star4", {{50, 100}, {71.21, 71.21}, {100, 50}, {71.21, 28.79}, {50, 0}, {28.79, 28.79}, {0, 50}, {28.79, 71.21}}},
        {"star4b", {{50, 100}, {63.38, 63.38}, {100, 50}, {63.38, 36.62}, {50, 0}, {36.62, 36.62}, {0, 50}, {36.62, 63.38}}},
        {"star10", {{50, 100}, {62.27, 87.75}, {79.39, 90.45}, {82.11, 73.33}, {97.55, 65.45}, {89.69, 50}, {97.55, 34.55}, {82.11, 26.67}, {79.39, 9.55}, {62.27, 12.25}, {50, 0}, {37.73, 12.25}, {20.61, 9.55}, {17.89, 26.67}, {2.45, 34.55}, {10.31, 50}, {2.45, 65.45}, {17.89, 73.33}, {20.61, 90.45}, {37.73, 87.75}}},
        {"octagon", {{51, 100}, {67.28, 89.31}, {86.36, 85.36}, {90.31, 66.28}, {101, 50}, {90.31, 33.72}, {86.36, 14.64}, {67.28, 10.69}, {51, 0}, {34.72, 10.69}, {15.64, 14.64}, {11.69, 33.72}, {1, 50}, {11.69, 66.28}, {15.64, 85.36}, {34.72, 89.31}}},
        {"triangle", {{50, 0}, {93.3, 75}, {6.7, 75}}},
        {"triangle2", {{50, 80}, {93.3, 5}, {6.7, 5}}},
        {"pyramid", {{50, 100}, {67.27, 59.97}, {93.3, 25}, {50, 30.06}, {6.7, 25}, {32.73, 59.97}}},
        {"polygon5", {{50, 100}, {97.55, 65.45}, {79.39, 9.55}, {20.61, 9.55}, {2.45, 65.45}}},
        {"polygon6", {{50, 100}, {93.3, 75}, {93.3, 25}, {50, 0}, {6.7, 25}, {6.7, 75}}},
        {"polygon7", {{50, 100}, {89.09, 81.17}, {98.75, 38.87}, {71.69, 4.95}, {28.31, 4.95}, {1.25, 38.87}, {10.91, 81.17}}},
        {"polygon10", {{50, 100}, {79.39, 90.45}, {97.55, 65.45}, {97.55, 34.55}, {79.39, 9.55}, {50, 0}, {20.61, 9.55}, {2.45, 34.55}, {2.45, 65.45}, {20.61, 90.45}}},
        {"polygon12", {{50, 100}, {75, 93.3}, {93.3, 75}, {100, 50}, {93.3, 25}, {75, 6.7}, {50, 0}, {25, 6.7}, {6.7, 25}, {0, 50}, {6.7, 75}, {25, 93.3}}},
    };
    return cases;
}

void expectVertices(const char *name, const Points &actual, const Points &expected)
{
    // A wrong count ends this helper before the loop could read past the shorter list; the calling
    // test goes on with its next shape.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The tolerance is half of the last decimal in the tables, the most that rounding can
        // account for.
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 0.005) << name << " vertex " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 0.005) << name << " vertex " << i;
    }
}

} // namespace

TEST(SKTShapes, PolygonalOutlinesHaveTheirVertices)
{
    for (const OutlineCase &c : outlineCases()) {
        const QPainterPath path = DataCentre::grabShapeBezierPath(QString::fromLatin1(c.name));
        expectVertices(c.name, verticesOf(path), c.vertices);
    }
}

TEST(SKTShapes, Star25FollowsItsRule)
{
    const Points v = verticesOf(DataCentre::grabShapeBezierPath(QStringLiteral("star25")));
    // Stops the test before the iterator sums below could leave the list. The 50 vertices are 25
    // outer points with an inner point after each.
    ASSERT_EQ(v.size(), 50u);
    expectVertices("star25 head", Points(v.begin(), v.begin() + 5), {{50, 100}, {55.47, 93.33}, {62.43, 98.43}, {66.08, 90.61}, {74.09, 93.82}});
    expectVertices("star25 tail", Points(v.end() - 2, v.end()), {{37.57, 98.43}, {44.53, 93.33}});
    // The start and the end are compared in full, and the radius check covers the vertices between
    // them: even indexes lie on the outer circle, odd ones on the inner. Vertex 1 at (55.47,
    // 93.33) is 5.47 and 43.33 from the centre, which gives about 43.67.
    for (size_t k = 0; k < v.size(); ++k) {
        const double radius = std::hypot(v[k].x() - 50, v[k].y() - 50);
        EXPECT_NEAR(radius, k % 2 == 0 ? 50.0 : 43.674, 0.01) << "vertex " << k;
    }
}

TEST(SKTShapes, EveryNamedShapeHasAnOutline)
{
    // The 14 outlines in the table, star25 and the five rectangle and circle shapes below add up
    // to 20. A new shape changes this count and needs a check of its own.
    ASSERT_EQ(SKTShapes::shapeNames().size(), 20);
    for (const QString &name : SKTShapes::shapeNames()) {
        const QPainterPath path = DataCentre::grabShapeBezierPath(name);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        const QRectF box = path.boundingRect();
        EXPECT_GE(box.left(), 0) << name.toStdString();
        EXPECT_GE(box.top(), 0) << name.toStdString();
        EXPECT_LE(box.bottom(), 100) << name.toStdString();
        // The octagon is the one shape allowed past 100, because its centre lies one unit to the
        // right.
        EXPECT_LE(box.right(), name == QLatin1String("octagon") ? 101 : 100) << name.toStdString();
        // The centre must count as inside for every shape, so an outline that bounds the right box
        // but encloses the wrong area is caught.
        EXPECT_TRUE(path.contains(QPointF(50, 50))) << name.toStdString();
    }
    EXPECT_DOUBLE_EQ(DataCentre::grabShapeBezierPath(QStringLiteral("octagon")).boundingRect().right(), 101);
}

TEST(SKTShapes, UnknownNamesGiveAnEmptyPath)
{
    // The lookup is exact: a capital letter or a trailing space makes a name unknown, and the
    // six-sided shape is found as polygon6, not hexagon. A null name also gives an empty path.
    for (const QString &name : {QStringLiteral("Star"), QStringLiteral(""), QString(), QStringLiteral("star "),
                                QStringLiteral("hexagon"), QStringLiteral("CIRCLE")})
        EXPECT_TRUE(DataCentre::grabShapeBezierPath(name).isEmpty()) << name.toStdString();
}

TEST(SKTShapes, RectanglesAndRoundedOutlines)
{
    struct Case
    {
        const char *name;
        QRectF box;
        bool cornerInside; // the point just inside the box corner
    };
    const Case cases[] = {
        {"square", QRectF(10, 10, 80, 80), true},
        {"square_roundcorners", QRectF(10, 10, 80, 80), false},
        {"circle", QRectF(10, 10, 80, 80), false},
        {"rectangle", QRectF(10, 20, 80, 60), true},
        {"rectangle_roundcorners", QRectF(10, 20, 80, 60), false},
    };
    for (const Case &c : cases) {
        const QPainterPath path = DataCentre::grabShapeBezierPath(QString::fromLatin1(c.name));
        const QRectF box = path.boundingRect();
        EXPECT_NEAR(box.left(), c.box.left(), 1e-9) << c.name;
        EXPECT_NEAR(box.top(), c.box.top(), 1e-9) << c.name;
        EXPECT_NEAR(box.width(), c.box.width(), 1e-9) << c.name;
        EXPECT_NEAR(box.height(), c.box.height(), 1e-9) << c.name;
        // The point half a unit inside the box corner tells square corners from rounded ones,
        // which have the same bounding box. With radius 10 it lies 9.5 from the arc centre on each
        // axis, about 13.4 in all, and so outside the shape.
        EXPECT_EQ(path.contains(c.box.topLeft() + QPointF(0.5, 0.5)), c.cornerInside) << c.name;
        EXPECT_EQ(path.contains(c.box.bottomRight() - QPointF(0.5, 0.5)), c.cornerInside) << c.name;
    }
    // Corner radius 10: the edge is straight from 20 to 80 and the corner arc
    // passes through (10 + 10 - 10 cos 45, ...).
    const QPainterPath rounded = DataCentre::grabShapeBezierPath(QStringLiteral("square_roundcorners"));
    // At x 20 the arc has just met the straight top edge at y 10, so a point 0.2 below that edge
    // must be inside. A larger radius would leave it outside.
    EXPECT_TRUE(rounded.contains(QPointF(20, 10.2)));
    // About 12.93, the point of the arc on the diagonal. Probing 0.1 to either side pins the
    // radius from both directions.
    const double d = 20 - 10 / std::sqrt(2.0);
    EXPECT_TRUE(rounded.contains(QPointF(d + 0.1, d + 0.1)));
    EXPECT_FALSE(rounded.contains(QPointF(d - 0.1, d - 0.1)));
}

TEST(SKTShapes, CircleIsTheCircleOfDiameterEighty)
{
    const QPainterPath circle = DataCentre::grabShapeBezierPath(QStringLiteral("circle"));
    // The curves are flattened into short straight lines, so the points can be measured one by
    // one.
    const QPolygonF outline = circle.toFillPolygon();
    // Without enough points the loop below would prove little, and on an empty outline it would
    // pass without checking anything.
    ASSERT_GT(outline.size(), 8);
    for (const QPointF &p : outline)
        EXPECT_NEAR(std::hypot(p.x() - 50, p.y() - 50), 40.0, 0.05);
    // The radius check alone would accept an outline that covers part of the circle. Requiring a
    // point near the top, right, bottom and left shows that it goes all the way round.
    for (const QPointF &through : {QPointF(50, 10), QPointF(90, 50), QPointF(50, 90), QPointF(10, 50)}) {
        double nearest = 1e9;
        for (const QPointF &p : outline)
            nearest = std::min(nearest, std::hypot(p.x() - through.x(), p.y() - through.y()));
        EXPECT_LT(nearest, 0.01) << through.x() << "," << through.y();
    }
}

TEST(SKTShapes, OutlinesAreFreshCopies)
{
    QPainterPath first = DataCentre::grabShapeBezierPath(QStringLiteral("star"));
    // Moves the caller's copy by 500. If the stored outline were shared with the caller, the first
    // point asked for afterwards would have y 500 instead of 0.
    first.translate(500, 500);
    EXPECT_EQ(DataCentre::grabShapeBezierPath(QStringLiteral("star")).elementAt(0).y, 0.0);
}

TEST(SKTShapeSwatches, BatchHasSevenSwatchesInTheColour)
{
    const auto batch = DataCentre::createBatchOfShapes(QStringLiteral("4682B4"));
    // The batch is indexed up to 6 below, so a shorter one has to end the test here.
    ASSERT_EQ(batch.size(), 7);
    const struct
    {
        QSizeF size;
        // The radius is kept as given, even where it is larger than the swatch: the third one has
        // 100 on a side of 70.
        int radius;
    } expected[] = {{{70, 70}, 0}, {{70, 70}, 10}, {{70, 70}, 100}, {{70, 52.5}, 20}, {{52.5, 70}, 20}, {{70, 7}, 0}, {{7, 70}, 0}};
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(batch[i]);
        EXPECT_EQ(batch[i]->frame(), QRectF(QPointF(0, 0), expected[i].size)) << "swatch " << i;
        EXPECT_EQ(batch[i]->cornerRadius(), expected[i].radius) << "swatch " << i;
        // The hex pairs 46, 82 and B4 are 70, 130 and 180. The text has no alpha part, and the
        // colour comes out opaque.
        const QColor fill = batch[i]->fillColor();
        EXPECT_EQ(fill.red(), 70);
        EXPECT_EQ(fill.green(), 130);
        EXPECT_EQ(fill.blue(), 180);
        EXPECT_EQ(fill.alpha(), 255);
        // A shape swatch has neither font nor text, which sets it apart from a text style swatch.
        EXPECT_FALSE(batch[i]->font().has_value());
        EXPECT_TRUE(batch[i]->textString().isNull());
    }
    // Every call makes new swatches.
    EXPECT_NE(DataCentre::createBatchOfShapes(QStringLiteral("4682B4"))[0], batch[0]);
}

TEST(SKTShapeSwatches, SizeNames)
{
    // Four names have a size of their own: large, rectangle, long and line, the last being upright
    // at 7 by 70. The other rows all give the flat 70 by 7, vline among them, and so does Large,
    // because case counts.
    const struct
    {
        const char *name;
        QSizeF size;
    } cases[] = {{"large", {70, 70}}, {"rectangle", {70, 52.5}}, {"long", {52.5, 70}}, {"line", {7, 70}},
                 {"hline", {70, 7}},  {"vline", {70, 7}},        {"", {70, 7}},        {"Large", {70, 7}}};
    for (const auto &c : cases) {
        const auto swatch = DataCentre::createDefaultShape(QString::fromLatin1(c.name), QStringLiteral("FF8C00"), 7);
        EXPECT_EQ(swatch->frame(), QRectF(QPointF(0, 0), c.size)) << c.name;
        EXPECT_EQ(swatch->cornerRadius(), 7);
        EXPECT_EQ(swatch->fillColor(), QColor(0xFF, 0x8C, 0x00));
    }
}

TEST(SKTShapeSwatches, TextStyleSwatch)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(30);
    // The first colour fills the swatch and the second is for the text; swapping them would still
    // compile, so both are checked below.
    const auto swatch = DataCentre::createDefaultTextView(QStringLiteral("FFFFFF"), QStringLiteral("8B0000"), font, QStringLiteral("Heading"));
    EXPECT_EQ(swatch->frame(), QRectF(0, 0, 400, 42));
    EXPECT_EQ(swatch->fillColor(), QColor(255, 255, 255));
    EXPECT_EQ(swatch->textColor(), QColor(0x8B, 0, 0));
    // The font is optional, and reading it while empty would be undefined, so the test stops here
    // if it is missing.
    ASSERT_TRUE(swatch->font().has_value());
    EXPECT_EQ(swatch->font()->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(swatch->font()->pointSizeF(), 30);
    EXPECT_EQ(swatch->textString(), QStringLiteral("Heading"));

    // Without a font or text the swatch stays without them; no default is filled in.
    const auto bare = DataCentre::createDefaultTextView(QStringLiteral("000000"), QStringLiteral("FFFFFF"), std::nullopt, QString());
    EXPECT_FALSE(bare->font().has_value());
    EXPECT_TRUE(bare->textString().isNull());
    EXPECT_EQ(bare->cornerRadius(), 0);
}
