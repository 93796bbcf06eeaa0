// Moving graphics and sections, and the delayed overlap check.
#include "GeometryTestSupport.h"

#include <QCoreApplication>
#include <array>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using geotest::EditionGuard;
using geotest::Page;

namespace {

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class MoveTest : public ::testing::Test
{
protected:
    EditionGuard guard;
    Page page;
    void responsive(bool constrained = false)
    {
        EditionSettings::shared().responsiveMode = true;
        EditionSettings::shared().sectionConstrainedEditing = constrained;
    }
    // Section a (0-350) above section s (400-700), each with one member.
    std::array<SKTGraphicPtr, 4> twoSections()
    {
        responsive();
        auto a = page.addSection({0, 0, 1200, 350}, 1);
        auto aMember = page.add<SKTText>({10, 20, 100, 40}, 1);
        auto s = page.addSection({0, 400, 1200, 300}, 2);
        auto sMember = page.add<SKTText>({10, 450, 100, 40}, 2);
        return {a, aMember, s, sMember};
    }
};

TEST_F(MoveTest, FixedLayoutOffsetsAllButHeldGraphics)
{
    auto a = page.add({10, 10, 50, 50});
    auto locked = page.add({100, 10, 50, 50});
    locked->setMoveLock(1);
    auto unselectable = page.add({200, 10, 50, 50});
    unselectable->setSelectable(false);
    SKTGraphic::translateGraphics({a, locked, unselectable}, 40, -5);
    EXPECT_EQ(a->bounds(), QRectF(50, 5, 50, 50));
    EXPECT_EQ(locked->bounds(), QRectF(100, 10, 50, 50));
    EXPECT_EQ(unselectable->bounds(), QRectF(200, 10, 50, 50));
    EXPECT_EQ(page.formRealigns, 3);

    EditionSettings::shared().templateViewerMode = true;
    SKTGraphic::translateGraphics({a}, 10, 10);
    EXPECT_EQ(a->bounds(), QRectF(50, 5, 50, 50));

    SKTGraphic::translateGraphics({}, 10, 10);
    EXPECT_EQ(page.formRealigns, 4);
}

TEST_F(MoveTest, ResponsiveMovesOnlyVertically)
{
    responsive();
    auto a = page.add({10, 10, 50, 50});
    auto b = page.add({100, -5, 50, 50});
    const struct
    {
        double dx, dy;
        QRectF a, b;
    } steps[] = {
        {40, 0, {10, 10, 50, 50}, {100, -5, 50, 50}},
        {40, 10, {10, 20, 50, 50}, {100, 5, 50, 50}},
    };
    for (const auto &s : steps) {
        SKTGraphic::translateGraphics({a, b}, s.dx, s.dy);
        EXPECT_EQ(a->bounds(), s.a);
        EXPECT_EQ(b->bounds(), s.b);
    }
    // A graphic above the top of the page goes no further up, but down.
    auto c = page.add({0, -5, 50, 50});
    SKTGraphic::translateGraphics({c}, 0, -3);
    EXPECT_EQ(c->bounds().y(), -5);
    SKTGraphic::translateGraphics({c}, 0, 3);
    EXPECT_EQ(c->bounds().y(), -2);
}

struct GapCase
{
    const char *name;
    double gap;
    double dy;
    bool moves;
};

class SectionGapTest : public MoveTest, public ::testing::WithParamInterface<GapCase>
{
};

TEST_P(SectionGapTest, GapStaysLargerThanTheHandleStrip)
{
    responsive();
    const GapCase &c = GetParam();
    // Above: ends `gap` above the section; below: starts `gap` below it.
    auto above = page.addSection({0, 0, 1200, 200 - c.gap}, 1);
    auto s = page.addSection({0, 200, 1200, 200}, 2);
    auto below = page.addSection({0, 400 + c.gap, 1200, 200}, 3);
    SKTGraphic::translateGraphics({s}, 0, c.dy);
    EXPECT_EQ(s->bounds().y(), c.moves ? 200 + c.dy : 200) << c.name;
    EXPECT_EQ(above->bounds().y(), 0);
    EXPECT_EQ(below->bounds().y(), 400 + c.gap);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionGapTest,
                         ::testing::Values(GapCase{"up_gap31_refused", 31, -1, false},
                                           GapCase{"up_gap32_allowed", 32, -1, true},
                                           GapCase{"down_gap31_refused", 31, 1, false},
                                           GapCase{"down_gap32_allowed", 32, 1, true},
                                           GapCase{"up_whole_step_refused", 40, -15, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MoveTest, SectionCarriesItsUnselectedMembers)
{
    responsive();
    auto s = page.addSection({0, 100, 1200, 300}, 4);
    auto carried = page.add<SKTText>({10, 150, 100, 40}, 4);
    auto selected = page.add<SKTText>({200, 150, 100, 40}, 4);
    auto other = page.add<SKTText>({400, 150, 100, 40}, 5);
    page.selection = {s.get(), selected.get()};
    SKTGraphic::translateGraphics({s, selected}, 0, 25);
    EXPECT_EQ(s->bounds().y(), 125);
    EXPECT_EQ(carried->bounds().y(), 175);
    EXPECT_EQ(selected->bounds().y(), 175); // once, by its own turn
    EXPECT_EQ(other->bounds().y(), 150);
    EXPECT_TRUE(carried->movingAsPartOfSection());
    EXPECT_FALSE(selected->movingAsPartOfSection());
}

// Two pages that number their sections alike: a graphic asks the page it
// lies on, whichever page was opened or shown last. A graphic off any page
// asks none.
TEST_F(MoveTest, ASectionAsksItsOwnPage)
{
    responsive();
    Page other;
    auto s = page.addSection({0, 100, 1200, 300}, 4);
    auto member = page.add<SKTText>({10, 150, 100, 40}, 4);
    auto below = page.addSection({0, 500, 1200, 300}, 5);
    auto otherSection = other.addSection({0, 100, 1200, 300}, 4);
    auto otherMember = other.add<SKTText>({10, 150, 100, 40}, 4);
    auto otherBelow = other.addSection({0, 500, 1200, 300}, 5);
    EXPECT_EQ(s->pageContext(), &page);
    EXPECT_EQ(otherSection->pageContext(), &other);

    SKTGraphic::translateGraphics({s}, 0, 25);
    EXPECT_EQ(member->bounds().y(), 175);
    EXPECT_EQ(otherMember->bounds().y(), 150);
    s->swapWithBelowSection();
    EXPECT_EQ(below->bounds().y(), 125);
    EXPECT_EQ(otherBelow->bounds().y(), 500);
    EXPECT_EQ(otherSection->bounds().y(), 100);

    // Taken off its page, the section carries nothing.
    page.document.removeGraphicAtIndex(page.document.indexOfGraphic(s.get()));
    EXPECT_EQ(s->pageContext(), nullptr);
    const double memberY = member->bounds().y();
    SKTGraphic::translateGraphics({s}, 0, 25);
    EXPECT_EQ(member->bounds().y(), memberY);
}

TEST_F(MoveTest, SelectionMovesAsOneOrNotAtAll)
{
    responsive(true);
    page.addSection({0, 0, 1200, 400}, 1);
    auto first = page.add<SKTText>({10, 100, 100, 40}, 1);
    auto second = page.add<SKTText>({200, 350, 100, 40}, 1); // 10 above the allowed band's end
    auto third = page.add<SKTText>({400, 100, 100, 40}, 1);
    SKTGraphic::translateGraphics({first, second, third}, 0, 20);
    EXPECT_EQ(first->bounds().y(), 100);
    EXPECT_EQ(second->bounds().y(), 350);
    EXPECT_EQ(third->bounds().y(), 100);
    SKTGraphic::translateGraphics({first, second, third}, 0, 5);
    EXPECT_EQ(first->bounds().y(), 105);
    EXPECT_EQ(second->bounds().y(), 355);
    EXPECT_EQ(third->bounds().y(), 105);

    // A graphic in no section is not held.
    auto loose = page.add<SKTText>({10, 1000, 100, 40});
    SKTGraphic::translateGraphics({loose}, 0, 500);
    EXPECT_EQ(loose->bounds().y(), 1500);
}

TEST_F(MoveTest, SectionContainmentTests)
{
    auto s = page.addSection({0, 100, 1250, 300}, 1);
    s->setTopPadding(10);
    auto g = page.add<SKTText>({10, 120, 100, 40}, 1);
    // Content 110 to 400: the band is 112 to 398.
    EXPECT_FALSE(SKTGraphic::isGraphicOutsideOfSection(*g, -8));
    EXPECT_TRUE(SKTGraphic::isGraphicOutsideOfSection(*g, -9));
    EXPECT_FALSE(SKTGraphic::isGraphicOutsideOfSection(*g, 238));
    EXPECT_TRUE(SKTGraphic::isGraphicOutsideOfSection(*g, 239));
    EXPECT_FALSE(SKTGraphic::isGraphicOutsideOfSection(*s, 5000)); // a section is its own section
    EXPECT_FALSE(SKTGraphic::isGraphicContainedWithinSection(*g, {0, 111, 1200, 288}));
    EXPECT_TRUE(SKTGraphic::isGraphicContainedWithinSection(*g, {0, 110, 100, 50}));
    EXPECT_TRUE(SKTGraphic::isGraphicContainedWithinSection(*g, {1195, 200, 10, 10}));
    EXPECT_TRUE(SKTGraphic::isGraphicContainedWithinSection(*g, {0, 300, 10, 100}));
    auto loose = page.add<SKTText>({10, 120, 100, 40});
    EXPECT_FALSE(SKTGraphic::isGraphicOutsideOfSection(*loose, -1000));
    EXPECT_FALSE(SKTGraphic::isGraphicContainedWithinSection(*loose, {-50, -50, 10, 10}));
}

TEST_F(MoveTest, SwappingSectionsKeepsTheGapAndCarriesMembers)
{
    auto [a, aMember, s, sMember] = twoSections();
    s->swapWithAboveSection();
    EXPECT_EQ(s->bounds(), QRectF(0, 0, 1200, 300));
    EXPECT_EQ(a->bounds(), QRectF(0, 350, 1200, 350));
    EXPECT_EQ(sMember->bounds().y(), 50);
    EXPECT_EQ(aMember->bounds().y(), 370);

    // And back: s is now on top, a below it.
    s->swapWithBelowSection();
    EXPECT_EQ(a->bounds().y(), 0);
    EXPECT_EQ(s->bounds().y(), 400);
    EXPECT_EQ(sMember->bounds().y(), 450);
    EXPECT_EQ(aMember->bounds().y(), 20);

    // Nothing above the top section: nothing moves.
    a->swapWithAboveSection();
    EXPECT_EQ(a->bounds().y(), 0);
    EXPECT_EQ(s->bounds().y(), 400);
}

// The stepper moves sections on their own, so a member the user has selected
// goes with its section like the others.
TEST_F(MoveTest, SwappingSectionsCarriesSelectedMembersToo)
{
    auto [a, aMember, s, sMember] = twoSections();
    page.selection = {aMember.get(), sMember.get()};
    s->swapWithAboveSection();
    EXPECT_EQ(sMember->bounds().y(), 50);
    EXPECT_EQ(aMember->bounds().y(), 370);
    s->swapWithBelowSection();
    EXPECT_EQ(sMember->bounds().y(), 450);
    EXPECT_EQ(aMember->bounds().y(), 20);
}

TEST_F(MoveTest, OverlapRevertsAfterTheLastMove)
{
    responsive(true);
    page.addSection({0, 0, 1200, 1000}, 1);
    auto g = page.add<SKTText>({10, 10, 100, 50}, 1);
    page.add<SKTText>({10, 200, 100, 50}, 1);
    SKTGraphic::translateGraphics({g}, 0, 100); // free at 110
    QElapsedTimer sinceMove;
    sinceMove.start();
    SKTGraphic::translateGraphics({g}, 0, 100); // lands on the other at 210
    EXPECT_EQ(g->bounds().y(), 210);
    EXPECT_TRUE(SKTGraphic::hasPendingOverlapCheck(*g));
    // Not before 0.2 s. A loaded machine can oversleep the waits below, so
    // each check holds only while the 0.2 s have not yet passed.
    waitMs(100);
    if (sinceMove.elapsed() < 190) {
        EXPECT_EQ(g->bounds().y(), 210);
    }
    // Overslept, the check may have put the graphic back already; the move
    // below then starts from there.
    const bool checkedEarly = !SKTGraphic::hasPendingOverlapCheck(*g);
    sinceMove.restart();
    SKTGraphic::translateGraphics({g}, 0, 1); // restarts the wait
    waitMs(150);
    if (sinceMove.elapsed() < 190) {
        EXPECT_EQ(g->bounds().y(), checkedEarly ? 111 : 211);
    }
    QElapsedTimer clock;
    clock.start();
    while (SKTGraphic::hasPendingOverlapCheck(*g) && clock.elapsed() < 5000)
        waitMs(20);
    EXPECT_FALSE(SKTGraphic::hasPendingOverlapCheck(*g));
    if (checkedEarly) {
        EXPECT_EQ(g->bounds(), QRectF(10, 111, 100, 50)); // back at 110, then 1 down
        return;
    }
    EXPECT_EQ(g->bounds(), QRectF(10, 110, 100, 50)); // the last free rectangle
    EXPECT_EQ(page.sameGridChecks, 1);
}

TEST_F(MoveTest, OverlapWithNoFreePlaceRecordedLeavesTheGraphic)
{
    responsive(true);
    auto g = page.add<SKTText>({10, 10, 100, 50}, 1);
    page.add<SKTText>({20, 20, 100, 50}, 1);
    SKTGraphic::checkforOverlap(g);
    EXPECT_EQ(g->bounds(), QRectF(10, 10, 100, 50));
    EXPECT_FALSE(g->movingAsPartOfSection());
}

} // namespace
