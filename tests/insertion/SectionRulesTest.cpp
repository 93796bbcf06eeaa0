// The section rules of responsive pages: numbers, placement in cells,
// making room and growing, pushing, realignment, re-homing after a move,
// handle bars and the deletion question.
#include "InsertionTestSupport.h"

#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTText.h"
#include "platform/Alert.h"

using namespace instest;

namespace {

// The frame alone decides where the box belongs: the inserter gives it the section and cell it
// lands in, and the tests below rely on that for their members.
SKTGraphicPtr addBox(Page &p, const QRectF &frame, const QString &text = QStringLiteral("box"))
{
    TextBoxRequest s;
    s.text = text;
    s.frame = frame;
    return p.inserter.addTextBox(s);
}

// One column is made for each span, and the section is dropped at x 0. The result may lie
// elsewhere than `y`, and other sections may move, when the point falls inside an existing
// section.
std::shared_ptr<SKTTable> section(Page &p, const QStringList &spans, double y)
{
    return p.inserter.addSection(spans, int(spans.size()), QPointF(0, y));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty page and section
// numbers begin at 1 again.
class SectionRules : public ::testing::Test
{
protected:
    Page p{QStringLiteral("Brask")};
    // This refers into `p`, so `p` has to be declared first: members are initialised in the order
    // of their declaration.
    PageGraphicsContext &rules = p.inserter.sections();
    const EditionSettings &e = EditionSettings::shared();
};

} // namespace

TEST_F(SectionRules, NextSectionNumberIsOneAboveTheHighestAndAtLeastOne)
{
    EXPECT_EQ(p.inserter.findNextSectionNumber(), 1);
    // Graphics outside every section carry -99: still 1, never -98.
    p.inserter.addTrueLine({0, 0}, {10, 10}, "000000", "solid", 1, false, false, -99);
    // At (5000, 5000) the box lies in no section. It adds a second graphic without a section, made
    // through another insertion path than the line.
    addBox(p, QRectF(5000, 5000, 10, 10));
    EXPECT_EQ(p.inserter.findNextSectionNumber(), 1);
    // A template carries 0: the first section still gets 1.
    p.inserter.addSectionTemplate(4, QPointF(0, 3000));
    // The highest number is 0 at this point, from the template, so the result is 0 + 1. The next
    // section then gets 1 + 1.
    EXPECT_EQ(section(p, {"12"}, 0)->sectionNumber(), 1);
    EXPECT_EQ(section(p, {"6", "6"}, 1000)->sectionNumber(), 2);
    // Whatever the kind of the graphic with the highest number.
    auto line = p.inserter.addTrueLine({0, 0}, {10, 10}, "000000", "solid", 1, false, false, -99);
    // The number jumps from 2 to 7 on a line, not a section. The answer of 8 shows that the rule
    // takes the maximum over the graphics and does not count the sections.
    line->setSectionNumber(7);
    EXPECT_EQ(p.inserter.findNextSectionNumber(), 8);
}

TEST_F(SectionRules, PresetSectionsHaveTheirSpansAndWidths)
{
    struct Case
    {
        QStringList spans;
        QList<int> widths;
    };
    // Integer division, so the cell widths are whole multiples of one unit. The realignment test
    // expects 200 for a span of 2, which makes the unit 100: spans 4 and 8 then give 400 and 800.
    const int unit = e.defaultSectionWidth / 12;
    const QList<Case> cases = {{{"12"}, {12 * unit}},
                               {QStringList(12, "1"), QList<int>(12, unit)},
                               {{"10", "2"}, {10 * unit, 2 * unit}},
                               {{"4", "8"}, {4 * unit, 8 * unit}}};
    double y = 0;
    for (const Case &c : cases) {
        auto s = section(p, c.spans, y);
        y += 1000;
        ASSERT_EQ(s->cellHelperArray().size(), c.widths.size());
        // The section is 50 points wider than its nominal width, so the cells do not reach across
        // all of it. That leaves strips that belong to the section but to no cell.
        EXPECT_EQ(s->bounds().width(), e.defaultSectionWidth + 50);
        EXPECT_EQ(s->bounds().height(), e.defaultSectionHeight);
        EXPECT_EQ(s->gridType(), QStringLiteral("section"));
        for (int i = 0; i < c.widths.size(); ++i) {
            const myTextViewPtr cell = s->cellHelperArray().at(i);
            EXPECT_EQ(cell->width(), c.widths.at(i));
            EXPECT_EQ(cell->largeGridColumns(), c.spans.at(i).toInt());
            // The smallest size gets all 12 columns whatever the large span is, so each cell fills
            // the row there.
            EXPECT_EQ(cell->xsGridColumns(), 12);
            EXPECT_EQ(cell->sectionNumber(), s->sectionNumber());
        }
    }
    auto tmpl = p.inserter.addSectionTemplate(4, QPointF(0, 9000));
    // A template goes to the front of the list, at index 0, while an ordinary section is put
    // behind everything else.
    EXPECT_EQ(p.doc.indexOfGraphic(tmpl.get()), 0);
    EXPECT_EQ(tmpl->sectionNumber(), 0);
    EXPECT_EQ(tmpl->borderWidth(), 5);
    // Four items share the 12 columns: 12 / 4 = 3 each on large screens, and 6 each on small ones,
    // which makes two to a row. The texts count from 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tmpl->cellHelperArray().at(i)->text(), QStringLiteral("Item %1").arg(i));
        EXPECT_EQ(tmpl->cellHelperArray().at(i)->smallGridColumns(), 6);
        EXPECT_EQ(tmpl->cellHelperArray().at(i)->largeGridColumns(), 3);
    }
}

TEST_F(SectionRules, ANewSectionInsideAnotherPushesItAndEverythingBelowWithTheirMembers)
{
    auto upper = section(p, {"12"}, 100);
    auto lower = section(p, {"12"}, 600);
    // The box is placed inside the lower section's cell so that it becomes a member; the test
    // needs one to show that members travel with their section.
    const QRectF cell = cellRect(lower, 0);
    auto member = addBox(p, QRectF(cell.x(), cell.y() + 10, 100, 40));
    ASSERT_EQ(member->sectionNumber(), lower->sectionNumber());
    // Both positions are read before the drop, since that drop is what moves them.
    const double memberY = member->bounds().y();
    const double lowerY = lower->bounds().y();
    // Dropped into the upper section at y 250.
    auto fresh = section(p, {"6", "6"}, 250.8);
    // The drop point's y is cut to a whole point, 250.8 to 250, not rounded to 251.
    EXPECT_EQ(fresh->bounds().y(), 250);
    const double bottom = 250 + e.defaultSectionHeight;
    // The section that was hit restarts 100 points below the bottom of the new one. It began at
    // 100, so the shift `d` is 250 plus the default height, and everything lower down moves by
    // that same amount.
    EXPECT_EQ(upper->bounds().y(), bottom + 100);
    const double d = upper->bounds().y() - 100;
    EXPECT_EQ(lower->bounds().y(), lowerY + d);
    EXPECT_EQ(member->bounds().y(), memberY + d);
    // The new section lies behind every other graphic.
    EXPECT_EQ(p.doc.indexOfGraphic(fresh.get()), int(p.graphics().size()) - 1);
}

TEST_F(SectionRules, CellUnderAPointAndTheRectangleForANewObject)
{
    auto s = section(p, {"4", "8"}, 100);
    const QRectF cell = cellRect(s, 1);
    const QPointF inside(cell.x() + 30, cell.y() + 40);
    // Border 0, no margins or paddings at the top and bottom: the cell less 1 point on each side.
    EXPECT_EQ(rules.grabOverLappingSectionCell(inside), cell.adjusted(1, 1, -1, -1));
    // Looking up a cell also makes its table the selected one. Callers that depend on the
    // selection have to allow for this side effect.
    EXPECT_EQ(p.inserter.selectedTable(), s);
    // The new object takes the cell's width, not the 400 asked for: the cell less 1 point a side,
    // then 2 more a side. A cell 800 wide gives 800 - 2 - 4 = 794. The top stays at the point plus
    // 2, and the height loses 4, from 150 to 146.
    const QRectF r = rules.grabSectionRect(inside, QRectF(inside, QSizeF(400, 150)));
    EXPECT_EQ(r, QRectF(cell.x() + 1 + 2, inside.y() + 2, cell.width() - 2 - 4, 146));
    // Outside every cell the given rectangle comes back.
    const QRectF given(10, 5000, 400, 150);
    EXPECT_EQ(rules.grabSectionRect(given.topLeft(), given), given);
    EXPECT_EQ(rules.grabOverLappingSectionCell(QPointF(10, 5000)), QRectF());
}

TEST_F(SectionRules, ApplySectionByPointWithHalfOpenEdges)
{
    auto s = section(p, {"6", "6"}, 100);
    const QRectF b = s->bounds();
    const QRectF cell = cellRect(s, 1);
    const QRectF first = cellRect(s, 0);
    // This makes sure there is a strip between the section's edge and its first cell. Without it
    // the left padding case below would test a point outside the section.
    ASSERT_GT(first.x(), b.left() + 1);
    struct Case
    {
        const char *what;
        QPointF point;
        bool joins;
        // Row and column are compared just for points that join; the zeros of the other cases are
        // fillers.
        int row, column;
    };
    const QList<Case> cases = {
        {"left edge", QPointF(b.left(), b.top() + 1), true, 0, 0},
        {"top edge", QPointF(b.left() + 1, b.top()), true, 0, 0},
        {"right edge", QPointF(b.right(), b.top() + 1), false, 0, 0},
        {"bottom edge", QPointF(b.left() + 1, b.bottom()), false, 0, 0},
        {"second cell", QPointF(cell.x() + 5, cell.y() + 5), true, 0, 1},
        {"left padding, in no cell", QPointF(first.x() - 1, first.y() + 10), true, 0, 0},
    };
    for (const Case &c : cases) {
        // Each case gets its own graphic preset to -99, so that a point which joins nothing shows
        // as a number left untouched.
        auto g = std::make_shared<SKTText>();
        g->setSectionNumber(-99);
        g->setSectionRowSpot(-99);
        g->setSectionColumnSpot(-99);
        const SKTGraphicPtr result = rules.applySection(c.point, g);
        // The call returns the graphic when the point lies in a section and null when it does not.
        EXPECT_EQ(bool(result), c.joins) << c.what;
        EXPECT_EQ(g->sectionNumber(), c.joins ? s->sectionNumber() : -99) << c.what;
        if (c.joins) {
            EXPECT_EQ(g->sectionRowSpot(), c.row) << c.what;
            EXPECT_EQ(g->sectionColumnSpot(), c.column) << c.what;
        }
    }
    // A template in front of the section: inside it joins the template (0).
    auto tmpl = p.inserter.addSectionTemplate(2, QPointF(0, 150));
    // The template starts at y 150, over the section that starts at 100. The point at y 200 lies
    // in both and the front one wins; the point at y 120 lies in the section alone. One graphic is
    // used for both, so a later call has to replace the earlier number.
    auto g = std::make_shared<SKTText>();
    rules.applySection(QPointF(50, 200), g);
    EXPECT_EQ(g->sectionNumber(), 0);
    rules.applySection(QPointF(50, 120), g);
    EXPECT_EQ(g->sectionNumber(), s->sectionNumber());
    Q_UNUSED(tmpl);
}

TEST_F(SectionRules, MakingRoomMovesOnlyWhatTheNewObjectCovers)
{
    auto s = section(p, {"12"}, 100);
    const QRectF cell = cellRect(s, 0);
    // The boxes cover 100 to 130 and 150 to 180 below the cell's top. The first rectangle ends at
    // 65 and touches neither. The second ends at 125, so the first box moves 25 down to 125 and
    // the second moves by the same 25 to 175.
    auto a = addBox(p, QRectF(cell.x(), cell.y() + 100, 200, 30));
    auto b = addBox(p, QRectF(cell.x(), cell.y() + 150, 200, 30));
    // A rectangle ending above both moves nothing.
    rules.shiftObjectsInSection(QPointF(cell.x() + 5, cell.y() + 5), QRectF(cell.x(), cell.y() + 5, 100, 60));
    EXPECT_EQ(a->bounds().y(), cell.y() + 100);
    EXPECT_EQ(b->bounds().y(), cell.y() + 150);
    // One reaching into `a`: `a` starts at its bottom, `b` keeps its distance.
    rules.shiftObjectsInSection(QPointF(cell.x() + 5, cell.y() + 5), QRectF(cell.x(), cell.y() + 5, 100, 120));
    EXPECT_EQ(a->bounds().y(), cell.y() + 125);
    EXPECT_EQ(b->bounds().y(), cell.y() + 175);
}

TEST_F(SectionRules, ASectionGrowsByTheExcessAndPushesOnlyNearSections)
{
    // The next section starts either 20 or 100 points below this one. Each gap needs a page of its
    // own, as the first run leaves its sections moved and grown.
    for (const int gap : {20, 100}) {
        Page q(QStringLiteral("Brask"));
        PageGraphicsContext &r = q.inserter.sections();
        auto s = section(q, {"12"}, 100);
        auto next = section(q, {"12"}, 100 + e.defaultSectionHeight + gap);
        s->drawBoxModel();
        const double contentBottom = s->contentRect().bottom();
        const QRectF cell = cellRect(s, 0);
        // The member ends exactly at the content's bottom, so each point it is moved down becomes
        // excess. The new object spans from 50 to 10 above that bottom; the member has to start
        // where it ends, which moves it by 30.
        auto m = addBox(q, QRectF(cell.x(), contentBottom - 40, 200, 40));
        // The new object pushes `m` so that it sticks out by 30 points.
        const QPointF point(cell.x() + 5, contentBottom - 50);
        r.shiftObjectsInSection(point, QRectF(point, QSizeF(200, 40)));
        EXPECT_EQ(m->bounds().bottom(), int(contentBottom) + 30) << gap;
        EXPECT_EQ(s->bounds().height(), e.defaultSectionHeight + 30) << gap;
        // Growing by 30 uses up a gap of 20, and the next section is then put 150 below the new
        // bottom. With a gap of 100 there are still 70 points between them, so it stays where it
        // was.
        if (gap == 20)
            EXPECT_EQ(next->bounds().y(), s->bounds().bottom() + 150) << gap;
        else
            EXPECT_EQ(next->bounds().y(), 100 + e.defaultSectionHeight + gap) << gap;
    }
}

TEST_F(SectionRules, RealignmentFitsMembersToTheirCells)
{
    auto s = section(p, {"2", "2", "2", "2", "2", "2"}, 100);
    const QRectF c0 = cellRect(s, 0);
    const QRectF c1 = cellRect(s, 1);
    auto box = addBox(p, QRectF(c0.x() + 5, c0.y() + 10, 50, 100));
    // Setting the bounds directly bypasses the inserter, so the box can stick out of its cell
    // while still being recorded as its member.
    box->setBounds(QRectF(c0.x() + 5, c0.y() - 50, 50, 100)); // sticks out 50 above
    // This image does not come through the inserter, so its section, row and column have to be set
    // by hand. Without them the realignment could not tell which cell it belongs to.
    auto image = SKTGraphic::graphicWithProperties(QStringLiteral("SKTImage"), {});
    image->setBounds(QRectF(c1.x() + 40, c1.y() + 20, 30, 30));
    image->setSectionNumber(s->sectionNumber());
    image->setSectionRowSpot(0);
    image->setSectionColumnSpot(1);
    p.doc.insertGraphic(image, 0);
    auto option = addBox(p, QRectF(c0.x(), c0.y() + 150, 80, 20));
    // The option tag together with the label type is what gives this box its own rule below: it is
    // indented, which leaves the checkbox at the same height uncovered.
    option->setFormOptionTag(2);
    option->setFormType(QStringLiteral("textLabel"));
    auto checkbox = addBox(p, QRectF(c0.x() + 3, c0.y() + 150, 15, 15));
    checkbox->setFormType(QStringLiteral("checkbox"));
    auto bar = addBox(p, QRectF(c0.x() + 7, c0.y() + 200, 20, 20));
    static_cast<SKTText &>(*bar).setTextType(QStringLiteral("handleBar"));
    // The checkbox and the handle bar lie in the cell too, but realignment must leave them exactly
    // as they are.
    const QRectF checkboxBefore = checkbox->bounds();
    const QRectF barBefore = bar->bounds();

    rules.reAlignSectionObjects(*s);
    // The box fills the cell's width. The 50 points above the cell are cut off and not shifted, so
    // its height of 100 becomes 50.
    EXPECT_EQ(box->bounds(), QRectF(int(c0.x()), int(c0.y()), int(c0.width()), 50));
    // An image keeps its y and height and takes the cell's width less 2 points a side: 196 in a
    // cell of 200, even though it was 30 wide.
    EXPECT_EQ(image->bounds(), QRectF(int(c1.x()) + 2, c1.y() + 20, int(c1.width()) - 4, 30));
    EXPECT_EQ(c1.width(), 200);
    // The option label starts 30 points into the cell and is 30 narrower than it, so its right
    // edge still meets the cell's: 170 wide in a cell of 200.
    EXPECT_EQ(option->bounds(), QRectF(int(c0.x() + 30), c0.y() + 150, int(c0.width()) - 30, 20));
    EXPECT_EQ(checkbox->bounds(), checkboxBefore);
    EXPECT_EQ(bar->bounds(), barBefore);
}

TEST_F(SectionRules, AGraphicMovedIntoAnotherCellTakesThatCell)
{
    auto s = section(p, {"6", "6"}, 100);
    auto other = section(p, {"12"}, 600);
    const QRectF c0 = cellRect(s, 0);
    const QRectF c1 = cellRect(s, 1);
    auto box = addBox(p, QRectF(c0.x() + 5, c0.y() + 10, 100, 40));
    ASSERT_EQ(box->sectionColumnSpot(), 0);
    // Moved into the second cell of its own section.
    box->setBounds(QRectF(c1.x() + 5, c1.y() + 10, 100, 40));
    rules.isObjectStillInSameSectionGrid(*box, QPointF(c1.x() + 6, c1.y() + 11));
    EXPECT_EQ(box->sectionNumber(), s->sectionNumber());
    EXPECT_EQ(box->sectionColumnSpot(), 1);
    // The realignment that followed keeps it in the new cell.
    EXPECT_EQ(box->bounds().x(), int(c1.x()));
    // A second realignment has to change nothing: were the old column still recorded, the box
    // would jump back to the first cell.
    rules.reAlignSectionObjects(*s);
    EXPECT_EQ(box->bounds().x(), int(c1.x()));
    // Into another section: its number and cell.
    const QRectF o = cellRect(other, 0);
    box->setBounds(QRectF(o.x() + 5, o.y() + 5, 100, 40));
    rules.isObjectStillInSameSectionGrid(*box, QPointF(o.x() + 6, o.y() + 6));
    EXPECT_EQ(box->sectionNumber(), other->sectionNumber());
    EXPECT_EQ(box->sectionColumnSpot(), 0);
}

TEST_F(SectionRules, NeighboursAndTopAndBottomMembers)
{
    auto top = section(p, {"12"}, 100);
    auto bottom = section(p, {"12"}, 600);
    // A section and its handle bar are tied together by a shared group number; the lookups in both
    // directions below go by it.
    top->setGroupNumber(41);
    auto bar = addBox(p, QRectF(10, 110, 20, 20));
    static_cast<SKTText &>(*bar).setTextType(QStringLiteral("handleBar"));
    bar->setGroupNumber(41);
    // The bar even carries the section's number, yet it must not count as a member: the section is
    // still reported as having no topmost and no bottommost object.
    bar->setSectionNumber(top->sectionNumber());
    EXPECT_EQ(rules.grabTopMostObjectInSection(*top), nullptr);
    EXPECT_EQ(rules.grabBottomMostObjectInSection(*top), nullptr);
    // True asks for the section above and false for the one below. Null means there is none on
    // that side.
    EXPECT_EQ(rules.grabSectionNearBy(*top, true), nullptr);
    EXPECT_EQ(rules.grabSectionNearBy(*bottom, false), nullptr);
    EXPECT_EQ(rules.grabSectionNearBy(*top, false), bottom);
    EXPECT_EQ(rules.grabHandleBarForSection(*top), bar);
    EXPECT_EQ(rules.grabHandleBarSection(*bar), top);
    rules.shiftSectionHandle(*top);
    // The bar keeps its x and width. It moves from y 110 up to the section's top and becomes 80
    // high.
    EXPECT_EQ(bar->bounds(), QRectF(10, top->bounds().y(), 20, 80));
}

TEST_F(SectionRules, DeletingSectionsAsksOnceAndCancelDeletesNothing)
{
    // `questions` is how many alerts must appear, and `kept` is the expected return value: true
    // when the deletion may go on. Just the case with ordinary sections and members asks, once for
    // both sections together.
    struct Case
    {
        const char *what;
        int answer;
        bool withMembers;
        bool template_;
        int questions;
        bool kept;
    };
    const QList<Case> cases = {
        {"two sections with members, Delete", Alert::FirstButton, true, false, 1, true},
        {"two sections with members, Cancel", Alert::SecondButton, true, false, 1, false},
        {"sections without members", Alert::FirstButton, false, false, 0, true},
        {"a template with members", Alert::FirstButton, true, true, 0, true},
    };
    for (const Case &c : cases) {
        Page q(QStringLiteral("Brask"));
        // Old alerts are dropped first, so the count below belongs to this case alone.
        Alert::clearRecorded();
        Alert::queueResponse(c.answer);
        SKTGraphicList sections;
        SKTGraphicList members;
        for (int i = 0; i < 2; ++i) {
            SKTGraphicPtr s = c.template_ ? SKTGraphicPtr(q.inserter.addSectionTemplate(2, QPointF(0, 100 + 600 * i)))
                                          : SKTGraphicPtr(section(q, {"12"}, 100 + 600 * i));
            s->setGroupNumber(50 + i);
            auto bar = addBox(q, QRectF(5000, 5000 + 100 * i, 10, 10));
            static_cast<SKTText &>(*bar).setTextType(QStringLiteral("handleBar"));
            bar->setGroupNumber(50 + i);
            // With -99 the bar belongs to no section by number, so the group number is the one
            // thing by which it can be found.
            bar->setSectionNumber(-99);
            if (c.withMembers) {
                const QRectF cell = cellRect(s, 0);
                members.append(addBox(q, QRectF(cell.x() + 2, cell.y() + 2, 50, 20)));
            }
            sections.append(s);
        }
        if (!c.template_) {
            ASSERT_EQ(members.isEmpty(), !c.withMembers);
        }
        // The selection is reset so that it holds the two sections and nothing else; whatever
        // appears in it later was added by the check.
        q.selection.clear();
        for (const SKTGraphicPtr &s : sections)
            q.select(s);
        const bool go = q.inserter.checkForSelectedSections();
        EXPECT_EQ(Alert::recorded().size(), c.questions) << c.what;
        if (c.questions) {
            EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Deleting Section")) << c.what;
            EXPECT_EQ(Alert::recorded().first().buttons, QStringList({"Delete", "Cancel"})) << c.what;
        }
        EXPECT_EQ(go, c.kept) << c.what;
        // Cancel also empties the selection, so nothing remains that a delete could act on, and
        // the counts below do not apply.
        if (!c.kept) {
            EXPECT_TRUE(q.selection.isEmpty()) << c.what;
            continue;
        }
        // Two sections bring in their two handle bars and, if there are any, their two members: 6
        // with members and 4 without. Templates bring in neither, so the selection stays at 2.
        const int expected = c.template_ ? 2 : 2 + 2 + (c.withMembers ? 2 : 0);
        EXPECT_EQ(q.selection.size(), expected) << c.what;
        if (!c.template_) {
            for (const SKTGraphicPtr &m : members)
                EXPECT_TRUE(q.selection.contains(q.doc.indexOfGraphic(m.get()))) << c.what;
        }
    }
    Alert::clearRecorded();
}

TEST_F(SectionRules, ADropThatGrowsAndPushesIsOneUndoStep)
{
    auto upper = section(p, {"6", "6"}, 100);
    // A gap of 20 is small enough that any growth worth the name reaches the lower section, as in
    // the growth test above.
    auto lower = section(p, {"12"}, 100 + e.defaultSectionHeight + 20);
    const QRectF cell = cellRect(upper, 0);
    const QRectF lowerCell = cellRect(lower, 0);
    // The cell is full to its bottom; the section below has a member too.
    for (double y = cell.y() + 10; y + 40 <= cell.bottom(); y += 50)
        addBox(p, QRectF(cell.x(), y, cell.width(), 40));
    auto carried = addBox(p, QRectF(lowerCell.x(), lowerCell.y() + 10, 100, 40));
    // The whole page is dumped as bytes, so the comparisons after undo and redo cover each graphic
    // written there, not just the few read below.
    const QByteArray before = pageDump(p.doc, p.temp.path());
    const double lowerTop = lower->bounds().y();
    const double carriedTop = carried->bounds().y();

    // The table lands 5 points below the top of a full cell. It covers the first box, the boxes
    // move down past the cell's bottom, the section grows, and the lower section is pushed along
    // with its member.
    ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_table1x2"), QPointF(cell.x() + 5, cell.y() + 5)));
    EXPECT_GT(upper->bounds().height(), e.defaultSectionHeight);
    const double pushed = lower->bounds().y() - lowerTop;
    EXPECT_GT(pushed, 0);
    EXPECT_EQ(carried->bounds().y(), carriedTop + pushed);
    const QByteArray after = pageDump(p.doc, p.temp.path());

    // One undo has to take back the new table, the moved boxes, the growth and the push together.
    // A step recorded separately for one of them would leave the page different from `before`.
    p.doc.undoManager()->undo();
    EXPECT_EQ(pageDump(p.doc, p.temp.path()).toStdString(), before.toStdString());
    p.doc.undoManager()->redo();
    EXPECT_EQ(pageDump(p.doc, p.temp.path()).toStdString(), after.toStdString());
    // The second undo shows that a redo leaves the step whole and able to be undone again.
    p.doc.undoManager()->undo();
    EXPECT_EQ(pageDump(p.doc, p.temp.path()).toStdString(), before.toStdString());
}
