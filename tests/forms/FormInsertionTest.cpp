// The form inserters and option commands on a real document and inserter.
#include "FormTestSupport.h"

#include "model/FormPartners.h"
#include "model/PageGraphicsContext.h"

using namespace formtest;

namespace {

// Collects the bounds of a field's option pieces, ordered by option tag and not by their place in
// the document. Pieces with a tag of zero or below, such as the question label, are left out. With
// tags 1 to 4, index 0 is option 1.
QList<QRectF> boundsOf(const SKTDocument &doc, int tag, const QString &type)
{
    QList<std::pair<int, QRectF>> found;
    for (const SKTGraphicPtr &g : doc.graphics())
        if (g->formTag() == tag && g->formType() == type && g->formOptionTag() > 0)
            found.append({g->formOptionTag(), g->bounds()});
    // Compares the tags only, since QRectF has no less-than operator and the pairs could not be
    // sorted as a whole.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QRectF> out;
    for (const auto &f : found)
        out.append(f.second);
    return out;
}

} // namespace

// Nine pieces are one question label plus four markers and four option labels. Markers stand 30
// left of the drop point, 200 - 30 = 170, and the rows follow each other by 45. Each marker sits 8
// below the top of its label, as 155 against 147.
TEST(FormInsertion, MultipleChoiceLaysOutNinePiecesOfOneGroup)
{
    FormPage page;
    FormInserter(page.inserter).addMultipleChoice_drag(QPointF(200, 100));
    const SKTDocument &d = page.doc;
    ASSERT_EQ(d.graphics().size(), 9);
    EXPECT_EQ(piece(d, 1, QStringLiteral("textLabel"), FormPartners::kNoOption)->bounds(), QRectF(200, 100, 300, 40));
    EXPECT_EQ(boundsOf(d, 1, QStringLiteral("radio")),
              (QList<QRectF>{{170, 155, 15, 15}, {170, 200, 15, 15}, {170, 245, 15, 15}, {170, 290, 15, 15}}));
    EXPECT_EQ(boundsOf(d, 1, QStringLiteral("textLabel")),
              (QList<QRectF>{{200, 147, 300, 40}, {200, 192, 300, 40}, {200, 237, 300, 40}, {200, 282, 300, 40}}));
    // One shared group number ties the question and its options together.
    const int group = d.graphics().first()->groupNumber();
    for (const SKTGraphicPtr &g : d.graphics())
        EXPECT_EQ(g->groupNumber(), group);
    // The last option label is front-most.
    EXPECT_EQ(d.graphics().first()->formOptionTag(), 4);
    EXPECT_EQ(d.graphics().first()->formType(), QStringLiteral("textLabel"));
}

TEST(FormInsertion, FieldsTakeTheirGeometryTagsAndTexts)
{
    FormPage page;
    FormInserter f(page.inserter);
    // The fractions show that coordinates are cut and not rounded: 50.7 becomes 50. The field then
    // starts right under the label, at 80 + 40 = 120.
    f.addTextField_drag(QPointF(50.7, 80.2));
    const SKTDocument &d = page.doc;
    EXPECT_EQ(piece(d, 1, QStringLiteral("textLabel"))->bounds(), QRectF(50, 80, 300, 40));
    EXPECT_EQ(piece(d, 1, QStringLiteral("text"))->bounds(), QRectF(50, 120, 300, 40));
    EXPECT_EQ(piece(d, 1, QStringLiteral("text"))->formOptionTag(), FormPartners::kNoOption);
    EXPECT_EQ(piece(d, 1, QStringLiteral("textLabel"))->formOptionTag(), FormPartners::kNoOption);
    // The next field after a highest tag 4 is 5, whatever gaps lie below.
    piece(d, 1, QStringLiteral("text"))->setFormTag(4);
    // Label and field get the same new tag, since the tag is what links the two pieces.
    piece(d, 1, QStringLiteral("textLabel"))->setFormTag(4);
    f.addEmailTextField_drag(QPointF(50, 300));
    EXPECT_EQ(piece(d, 5, QStringLiteral("text"))->formOptionTag(), FormPartners::kEmailOption);
    f.addBotCheckerTextField_drag(QPointF(10, 10));
    // The e-mail and bot fields have the same form type as a plain text field; the option tag
    // alone tells them apart.
    EXPECT_EQ(piece(d, 6, QStringLiteral("text"))->formOptionTag(), FormPartners::kBotOption);
    EXPECT_EQ(piece(d, 6, QStringLiteral("text"))->bounds(), QRectF(120, 40, 100, 40));
    f.addSubmitButton_drag(QPointF(400, 400));
    // A missing piece stays a null pointer through the cast, and the ASSERT below stops the test
    // before it is used.
    const auto submit = std::static_pointer_cast<SKTText>(piece(d, 7, QStringLiteral("submit")));
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->textString(), QStringLiteral("Submit"));
    EXPECT_EQ(submit->bounds(), QRectF(400, 400, 120, 45));
}

// With a spacing of 50, label and field are each 50 high, so the field starts at 50. For the
// checkboxes dropped at y 100 the first marker is at 100 + 50 + 10 = 160 and the next one 50
// lower, while the marker keeps its size of 15.
TEST(FormInsertion, ForcedGridSpacingSetsLabelFieldAndRowHeights)
{
    FormPage page;
    EditionSettings::shared().forcedGridFlag = true;
    EditionSettings::shared().forcedGridSpacing = 50;
    FormInserter f(page.inserter);
    f.addTextField_drag(QPointF(0, 0));
    EXPECT_EQ(piece(page.doc, 1, QStringLiteral("textLabel"))->bounds(), QRectF(0, 0, 300, 50));
    EXPECT_EQ(piece(page.doc, 1, QStringLiteral("text"))->bounds(), QRectF(0, 50, 300, 50));
    f.addCheckboxes_drag(QPointF(100, 100));
    EXPECT_EQ(boundsOf(page.doc, 2, QStringLiteral("checkbox")).first(), QRectF(70, 160, 15, 15));
    EXPECT_EQ(boundsOf(page.doc, 2, QStringLiteral("checkbox")).at(1), QRectF(70, 210, 15, 15));
}

// Inside a section cell the field takes its x and width from the column and only its y from the
// drop point. Outside every section it falls back to the fixed sizes at the drop point.
TEST(FormInsertion, ResponsiveFieldFitsTheSectionCellOrKeepsItsSizeOutside)
{
    FormPage page(QStringLiteral("Brask Forms"));
    const SKTGraphicPtr section = page.inserter.addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
    ASSERT_TRUE(section);
    const QRectF cell = instest::cellRect(section, 0);
    const QPointF drop(cell.x() + 10, cell.y() + 20);
    FormInserter f(page.inserter);
    f.addTextField_drag(drop);
    const QRectF label = piece(page.doc, 1, QStringLiteral("textLabel"))->bounds();
    const QRectF field = piece(page.doc, 1, QStringLiteral("text"))->bounds();
    // The column's full width, as the section lays its objects out again
    // when the page is opened; 4 less high than the fallback.
    const QRectF column = std::static_pointer_cast<SKTTable>(section)->grabSelectedCellRect(0, 0);
    EXPECT_EQ(label.x(), column.x());
    EXPECT_EQ(label.width(), column.width());
    EXPECT_GT(label.width(), 300);
    EXPECT_LE(label.right(), cell.right());
    // The label starts 2 below the drop point and is 36 high; the field follows 40 below the
    // label's top, which leaves a gap of 4.
    EXPECT_EQ(label.y(), int(drop.y()) + 2);
    EXPECT_EQ(label.height(), 36);
    EXPECT_EQ(field, QRectF(label.x(), label.y() + 40, label.width(), 36));
    // Outside every section: the fallback rectangles.
    f.addTextField_drag(QPointF(40, 5000));
    // The second field is dropped far below the section, so no cell contains it, and it gets tag 2
    // with the 300 by 40 rectangles.
    EXPECT_EQ(piece(page.doc, 2, QStringLiteral("textLabel"))->bounds(), QRectF(40, 5000, 300, 40));
    EXPECT_EQ(piece(page.doc, 2, QStringLiteral("text"))->bounds(), QRectF(40, 5040, 300, 40));
}

TEST(FormOptions, NewOptionGoesUnderTheHighestOptionWithTheNextTag)
{
    FormPage page;
    FormInserter f(page.inserter);
    f.addMultipleChoice_drag(QPointF(200, 100));
    SKTDocument &d = page.doc;
    // Option 3 deleted: tags 1, 2, 4 stay.
    d.removeGraphicsAtIndexes({d.indexOfGraphic(piece(d, 1, QStringLiteral("textLabel"), 3).get()),
                               d.indexOfGraphic(piece(d, 1, QStringLiteral("radio"), 3).get())});
    // Option 1 is selected although option 4 is the highest, which separates the two roles: the
    // new option takes its colour from the selected label but its place and tag from the highest
    // option.
    const SKTGraphicPtr selected = piece(d, 1, QStringLiteral("textLabel"), 1);
    auto text = std::static_pointer_cast<SKTText>(selected);
    text->setTextHexColorString(QStringLiteral("112233"));
    page.select(selected);
    EXPECT_TRUE(f.enableNewMultipleChoiceOption());
    EXPECT_FALSE(f.enableNewCheckboxChoiceOption());
    f.addNewMultipleChoiceOption();
    const auto marker = piece(d, 1, QStringLiteral("radio"), 5);
    const auto label = piece(d, 1, QStringLiteral("textLabel"), 5);
    ASSERT_TRUE(marker && label);
    // The last label ends at 282 + 40 = 322 and the new one starts 10 lower, at 332, with its
    // marker 8 below that, at 340. The tag is 4 + 1 = 5, so the gap left by option 3 is not
    // filled.
    EXPECT_EQ(marker->bounds(), QRectF(170, 340, 15, 15));
    EXPECT_EQ(label->bounds(), QRectF(200, 332, 300, 40));
    EXPECT_EQ(std::static_pointer_cast<SKTText>(label)->textString(), QStringLiteral("New Multiple Choice Option"));
    EXPECT_EQ(label->textHexColorString(), QStringLiteral("112233"));
    // A selected marker offers the command but adds nothing.
    page.selection = {d.indexOfGraphic(marker.get())};
    EXPECT_TRUE(f.enableNewMultipleChoiceOption());
    // The count is taken after the first insertion, so an unchanged size means that the second
    // call added no piece.
    const auto count = d.graphics().size();
    f.addNewMultipleChoiceOption();
    EXPECT_EQ(d.graphics().size(), count);
}

// The insertion order gives the tags used below: 1 for the multiple choice, 2 for the text field,
// 3 and 4 for the e-mail fields.
TEST(FormOptions, PartnersRealignmentAndFieldCommands)
{
    FormPage page;
    FormInserter f(page.inserter);
    f.addMultipleChoice_drag(QPointF(200, 100));
    f.addTextField_drag(QPointF(600, 100));
    f.addEmailTextField_drag(QPointF(600, 300));
    f.addEmailTextField_drag(QPointF(600, 500));
    SKTDocument &d = page.doc;
    const auto label2 = piece(d, 1, QStringLiteral("textLabel"), 2);
    const auto marker2 = piece(d, 1, QStringLiteral("radio"), 2);
    // Partners: a label pulls in its marker, not the reverse; a field label pulls nothing.
    const int li = d.indexOfGraphic(label2.get()), mi = d.indexOfGraphic(marker2.get());
    EXPECT_EQ(f.fetchAllPartnerViews({li}), (QList<int>{li, mi}));
    EXPECT_EQ(f.fetchAllPartnerViews({mi}), (QList<int>{mi}));
    const int fieldLabel = d.indexOfGraphic(piece(d, 2, QStringLiteral("textLabel")).get());
    EXPECT_EQ(f.fetchAllPartnerViews({fieldLabel}), (QList<int>{fieldLabel}));
    // Realignment only in editions that keep markers beside their labels.
    label2->setBounds(QRectF(300, 400, 300, 40));
    // The label was moved just before. With the flag off the marker must stay at its inserted
    // place; with it on it follows to 300 - 30 = 270 and 400 + 8 = 408, the same offset as at
    // insertion.
    EditionSettings::shared().autoRealignFormOptions = false;
    page.inserter.sections().reAlignFormOptions();
    EXPECT_EQ(marker2->bounds(), QRectF(170, 200, 15, 15));
    EditionSettings::shared().autoRealignFormOptions = true;
    page.inserter.sections().reAlignFormOptions();
    EXPECT_EQ(marker2->bounds(), QRectF(270, 408, 15, 15));
    // Reply-to moves to the last e-mail field marked.
    const auto email3 = piece(d, 3, QStringLiteral("text")), email4 = piece(d, 4, QStringLiteral("text"));
    page.selection = {d.indexOfGraphic(email3.get())};
    EXPECT_TRUE(f.showMarkAsReplyTo());
    f.markAsReplyTo();
    page.selection = {d.indexOfGraphic(email4.get())};
    f.markAsReplyTo();
    // Marking the second field has to clear the first, since a mail gets its reply address from a
    // single field.
    EXPECT_EQ(email3->markAsReplyToEmailFlag(), 0);
    EXPECT_EQ(email4->markAsReplyToEmailFlag(), 1);
    page.selection = {d.indexOfGraphic(piece(d, 2, QStringLiteral("text")).get())};
    EXPECT_FALSE(f.showMarkAsReplyTo());
    // For one selected field, exactly one of the two commands is offered, and makeFormMandatory()
    // swaps them.
    EXPECT_TRUE(f.showMandatory());
    EXPECT_FALSE(f.showOptional());
    f.makeFormMandatory();
    EXPECT_FALSE(f.showMandatory());
    EXPECT_TRUE(f.showOptional());
    // With two fields selected neither command is offered, though one field is already mandatory,
    // while cutting stays possible.
    page.selection.append(d.indexOfGraphic(email4.get()));
    EXPECT_FALSE(f.showMandatory());
    EXPECT_FALSE(f.showOptional());
    EXPECT_TRUE(f.showCut());
    // A single option label is not offered for cutting on its own.
    page.selection = {li};
    EXPECT_FALSE(f.showCut());
}

TEST(FormOptions, RadioLabelQueries)
{
    FormPage page;
    FormInserter f(page.inserter);
    f.addMultipleChoice_drag(QPointF(200, 100));
    f.addTextField_drag(QPointF(600, 100));
    const SKTDocument &d = page.doc;
    // The question and the option labels share tag 1 and the type textLabel, so kNoOption is
    // needed to pick out the question.
    const auto question = piece(d, 1, QStringLiteral("textLabel"), FormPartners::kNoOption);
    // Asking with the marker of option 3 must return the question, not the label of that option.
    // The shared pointers are compared, so it has to be the very same graphic and not an equal
    // one.
    EXPECT_EQ(FormPartners::grabRadioLabel(d.graphics(), *piece(d, 1, QStringLiteral("radio"), 3)), question);
    EXPECT_TRUE(FormPartners::isThisMultipleChoiceLabel(d.graphics(), *question));
    const auto field = piece(d, 2, QStringLiteral("text"));
    // For a plain text field the same query gives the label of that field, found under its own tag
    // 2.
    EXPECT_EQ(FormPartners::grabRadioLabel(d.graphics(), *field), piece(d, 2, QStringLiteral("textLabel")));
    EXPECT_FALSE(FormPartners::isThisMultipleChoiceLabel(d.graphics(), *field));
}
