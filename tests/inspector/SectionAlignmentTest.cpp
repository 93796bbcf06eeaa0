// Responsive sections in the Format tab: margin levels that move the
// sections below and realign the members, cell alignment of objects, the
// two "Apply" fields, and the published margin in headless Chromium.
#include "FormatTabFixture.h"

#include "../htmlgen/ResponsiveTestSupport.h"
#include "inspector/ResponsiveAlignment.h"
#include "model/PageGraphicsContext.h"
#include "TestSupport.h"
#include "htmlgen/PageGenerator.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace inspectortest;

namespace {

// Starts each test with two stacked section grids and one picture in the upper one. Tests work the
// tab's controls through choose() and typeAndApply(), then read the outcome from the model objects
// held in upper, lower and picture, so the same objects serve as input and as evidence.
class ResponsiveSections : public FormatTab
{
protected:
    void configureEdition(EditionSettings &e) override
    {
        // The base class sets its edition first, so the values assigned below are the ones that
        // remain.
        FormatTab::configureEdition(e);
        e.editionTypeCode = QStringLiteral("Pelorin");
        e.responsiveMode = true;
        e.tablesHoldImages = true;
        e.separateCSSFile = false;
        e.bundleVersion = QStringLiteral("1.0");
    }
    void SetUp() override
    {
        FormatTab::SetUp();
        // Takes out the first five graphics the base SetUp() left on the page, so that they cannot
        // lie over the cells or be moved with the sections.
        ASSERT_TRUE(document()->removeGraphicsAtIndexes({0, 1, 2, 3, 4}));
        // The numbers make the sections touch: upper starts at y 100 with one row of 200 and ends
        // at 300, where lower starts. Both are 700 wide, upper as 400 + 300.
        upper = responsivetest::grid(QStringLiteral("section"), QPointF(0, 100), {400, 300}, {200});
        lower = responsivetest::grid(QStringLiteral("section"), QPointF(0, 300), {700}, {150});
        int number = 1;
        // A section, its group and its cells share one number, 1 for upper and 2 for lower. The
        // picture below joins the upper section by carrying the same 1, with row 0 and column 0
        // naming the cell.
        for (const auto &s : {upper, lower}) {
            s->setSectionNumber(number);
            s->setGroupNumber(number);
            for (const myTextViewPtr &cell : s->cellHelperArray())
                cell->setSectionNumber(number);
            s->setSelectable(true);
            document()->addInGraphics(s);
            ++number;
        }
        // An image that keeps its width, right-aligned, in the upper section's first cell.
        picture = std::make_shared<SKTImage>();
        responsivetest::boxDefaults(*picture);
        picture->setBounds(QRectF(10, 120, 100, 80));
        picture->setSectionNumber(1);
        picture->setSectionRowSpot(0);
        picture->setSectionColumnSpot(0);
        picture->setResponsiveResizeFlag(1);
        picture->setResponsiveAlignment(ResponsiveAlignment::Right);
        picture->setSelectable(true);
        document()->addInGraphics(picture);
        // The open event group is closed before the history is emptied. An undo() in a test then
        // takes back the test's own step and cannot remove the sections added here.
        document()->undoManager()->closeEventGroup();
        document()->undoManager()->removeAllActions();
    }
    // Picks a popup item with the keyboard and lets the window settle, so the control's normal
    // change path runs. An ASSERT that fails in here leaves this helper, while the calling test
    // goes on.
    void choose(const char *popup, const QString &item)
    {
        QComboBox *box = controls()->popUpButton(QString::fromLatin1(popup));
        // Visibility is asked relative to the window, which leaves open whether the window itself
        // is on screen.
        ASSERT_TRUE(box->isVisibleTo(window.get())) << popup;
        box->setFocus();
        // One key picks the item, as a user's first letter does.
        QTest::keyClick(box, item.at(0).toLatin1());
        settle();
        // Catches a popup in which another item with the same first letter was picked by the key.
        ASSERT_EQ(box->currentText(), item);
    }
    // Types into a field and clicks its button, because these fields are tested as committed by
    // their "Apply" button.
    void typeAndApply(const char *field, const char *apply, const QString &text)
    {
        QLineEdit *f = controls()->textField(QString::fromLatin1(field));
        ASSERT_TRUE(f->isVisibleTo(window.get())) << field;
        f->setFocus();
        // With the old text selected, the first typed character replaces it; otherwise the new
        // text would be added to the old.
        f->selectAll();
        QTest::keyClicks(f, text);
        auto *button = window->findChild<QPushButton *>(QString::fromLatin1(apply));
        ASSERT_NE(button, nullptr) << apply;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    std::shared_ptr<SKTTable> upper, lower;
    std::shared_ptr<SKTImage> picture;
};

} // namespace

TEST_F(ResponsiveSections, LargeBottomMarginMovesTheSectionsBelowAndRealigns)
{
    select({upper});
    // Both values are read before the popup is used, as they are the reference for the move and
    // for the undo.
    const double lowerTop = lower->bounds().y();
    const double upperHeight = upper->bounds().height();
    choose("bottomMarginLevelPopupButton", QStringLiteral("Large"));
    EXPECT_EQ(upper->bottomMarginLevelString(), QStringLiteral("Large"));
    EXPECT_EQ(upper->bottomMargin(), 50);
    EXPECT_EQ(upper->bottomMarginType(), QStringLiteral("pixel"));
    // The sections below keep their place under the section: moved by
    // the growth of its box, never into it.
    const double change = upper->bounds().height() - upperHeight;
    // A box that did not grow gives a change of 0 or less, and max() then expects lower to stay
    // where it was instead of moving up.
    EXPECT_EQ(lower->bounds().y(), lowerTop + std::max(0.0, change));
    EXPECT_GE(lower->bounds().y(), upper->bounds().y() + upper->bounds().height());
    // The member sits right in its cell.
    const QRectF cell = window->graphicsContext()->grabOverLappingSectionCell(picture->bounds().topLeft());
    ASSERT_FALSE(cell.isNull());
    // The cell's right edge is cut to a whole number before comparing: a cell ending at 400.7
    // would want the picture to end at 400.
    EXPECT_EQ(picture->bounds().x() + picture->bounds().width(), int(cell.x() + cell.width()));

    // One step: Undo puts the level, the margin and the lower section back.
    document()->undoManager()->undo();
    EXPECT_EQ(upper->bottomMargin(), 0);
    EXPECT_EQ(upper->bottomMarginLevelString(), QStringLiteral("None"));
    EXPECT_EQ(lower->bounds().y(), lowerTop);
}

// The paddings are whole percentages of the box width. At the box height of 100 the 400 x 200
// picture is 200 wide, which leaves 100 of 300 free, or 33 percent.
TEST_F(ResponsiveSections, AlignmentControlSetsImagePaddings)
{
    picture->setInputImage(responsivetest::pixels(400, 200, Qt::red));
    picture->setBounds(QRectF(10, 120, 300, 100));
    select({picture});
    SegmentedControl *alignment = controls()->segmentedControl(QStringLiteral("responsiveAlignmentControl"));
    ASSERT_TRUE(alignment->isVisibleTo(window.get()));
    // Segment 1 puts the picture at the left, so all the free width goes to the right padding.
    QTest::mouseClick(alignment->segment(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(picture->responsiveAlignment(), 1);
    EXPECT_EQ(picture->leftPadding(), 0);
    EXPECT_EQ(picture->rightPadding(), 33);
    EXPECT_EQ(picture->leftPaddingType(), QStringLiteral("%"));
    // Centring halves the free width: 50 of 300 is 16.67 percent, cut to 16 on both sides.
    QTest::mouseClick(alignment->segment(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(picture->leftPadding(), 16);
    EXPECT_EQ(picture->rightPadding(), 16);
    // One undo takes back both paddings of the last click and returns to the 0 and 33 of the first
    // one, not to the state before it.
    document()->undoManager()->undo();
    EXPECT_EQ(picture->leftPadding(), 0);
    EXPECT_EQ(picture->rightPadding(), 33);

    // Without a picture the paddings stay.
    picture->setInputImage(QImage());
    // With a picture a right alignment would swap the paddings to 33 and 0. Unchanged values
    // therefore show that no new ones were worked out without picture proportions.
    QTest::mouseClick(alignment->segment(3), Qt::LeftButton);
    settle();
    EXPECT_EQ(picture->leftPadding(), 0);
    EXPECT_EQ(picture->rightPadding(), 33);
}

// Two paths place members: the pass over a whole section, which skips form fields, and
// updateSectionPadding(), which works on the selection and includes them.
TEST_F(ResponsiveSections, FormFieldsFollowTheControlButNotTheirSection)
{
    auto field = responsivetest::textBox(QRectF(20, 150, 100, 30), QStringLiteral("Name"));
    field->setSectionNumber(1);
    field->setSectionRowSpot(0);
    field->setSectionColumnSpot(0);
    // The tag makes this box a form field. Together with the Right alignment set next, an x that
    // stays 20 shows that the section's pass left it out.
    field->setFormTag(3);
    field->setResponsiveAlignment(ResponsiveAlignment::Right);
    field->setSelectable(true);
    document()->addInGraphics(field);
    auto outside = responsivetest::textBox(QRectF(20, 900, 100, 30), QStringLiteral("Below every section"));
    outside->setSelectable(true);
    document()->addInGraphics(outside);

    // The section's own alignment pass leaves form fields to the form layout.
    window->refocusResponsiveAlignment(*upper);
    EXPECT_EQ(field->bounds().x(), 20);
    // The alignment shown in the tab places every selected object in its cell;
    // one in no cell stays.
    select({field, outside});
    // The field itself was given Right above, so its landing on the cell's left edge comes from
    // the segment chosen here.
    controls()->segmentedControl(QStringLiteral("responsiveAlignmentControl"))->setSelectedSegment(1);
    window->updateSectionPadding();
    // Looks the cell up at the corner where the field was created, since the field has moved by
    // now.
    const QRectF cell = window->graphicsContext()->grabOverLappingSectionCell(QPointF(20, 150));
    EXPECT_EQ(field->bounds().x(), cell.x());
    EXPECT_EQ(outside->bounds().x(), 20);
}

TEST_F(ResponsiveSections, ApplyCommitsMaxWidthAndSectionID)
{
    auto box = responsivetest::textBox(QRectF(20, 150, 100, 30), QStringLiteral("Box"));
    box->setSelectable(true);
    document()->addInGraphics(box);
    select({box});
    typeAndApply("maxWidthTextField", "maxWidthApplyButton", QStringLiteral("480"));
    EXPECT_EQ(box->maxWidth(), 480);
    // No negative widths: the minus sign is refused as it is typed.
    typeAndApply("maxWidthTextField", "maxWidthApplyButton", QStringLiteral("-5"));
    EXPECT_EQ(controls()->textField(QStringLiteral("maxWidthTextField"))->text(), QStringLiteral("5"));
    // The width goes from 480 to 5, so the second Apply did commit what was left in the field.
    EXPECT_EQ(box->maxWidth(), 5);

    // The section ID belongs to a section, so the selection changes from the text box to upper
    // first.
    select({upper});
    typeAndApply("sectionIDTextField", "sectionIDApplyButton", QStringLiteral("contact"));
    EXPECT_EQ(upper->sectionIDString(), QStringLiteral("contact"));
}

TEST_F(ResponsiveSections, PublishedSectionHasTheChosenMargin)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    select({upper});
    // The ID becomes the handle by which the script finds the section in the page, as
    // "#probeSection".
    typeAndApply("sectionIDTextField", "sectionIDApplyButton", QStringLiteral("probeSection"));
    choose("bottomMarginLevelPopupButton", QStringLiteral("Large"));

    QTemporaryDir tmp;
    // The web libraries are put into the folder the page is written to, so the browser can load
    // them from disk.
    ASSERT_TRUE(testsupport::copyWebLibraries(tmp.path()));
    SKTDocument &doc = *document();
    doc.setTempSavePathLocal(tmp.path());
    doc.setPageName(QStringLiteral("probe"));
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("probe"), true, true, responsivetest::offlineInputs());
    const QString path = tmp.filePath(QStringLiteral("probe.html"));
    ASSERT_TRUE(testsupport::writeFile(path, page.toUtf8()));
    // The script takes the page, a selector and a CSS property, and prints JSON with "found" and a
    // "style" object.
    const auto result = testsupport::run(
        QStringLiteral("/bin/sh"),
        {testsupport::fixturePath(QStringLiteral("../peers/chromium_computed.sh")), path,
         QStringLiteral("#probeSection"), QStringLiteral("margin-bottom")},
        90000);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    // Checked before the style: a section missing from the page would otherwise show up as an
    // empty margin, which hides the reason.
    ASSERT_TRUE(json.value(QStringLiteral("found")).toBool()) << page.toStdString();
    // The computed value is the 50 pixels that the "Large" level stores in the model.
    EXPECT_EQ(json.value(QStringLiteral("style")).toObject().value(QStringLiteral("margin-bottom")).toString(),
              QStringLiteral("50px"));
}
