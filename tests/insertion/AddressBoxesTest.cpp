// The full-address block dropped from the palette and the label address
// placeholder: one box sized and lettered from the default canvas.
#include "InsertionTestSupport.h"

#include "model/SKTImage.h"
#include "model/SKTText.h"

using namespace instest;

namespace {

// Each test builds a fresh Page, sets the shared edition settings where sizes depend on them,
// drops an item through the page's inserter and reads the result from the page's graphics. The
// full address and the label placeholder must come out as one text box scaled from the canvas. The
// individual item must come out as three grouped objects, with a photo file on disk. Graphics are
// listed front to back, and one undo must take back a whole drop, however many objects it added.
std::shared_ptr<SKTText> onlyText(const Page &p)
{
    if (p.graphics().size() != 1)
        return nullptr;
    // An object of another class gives null, as a wrong count does, so one ASSERT_TRUE in the
    // caller covers both failures.
    return std::dynamic_pointer_cast<SKTText>(p.graphics().front());
}

} // namespace

TEST(AddressBoxes, FullAddressDropFollowsTheCanvas)
{
    struct Case
    {
        int W, H;
        QSizeF size;
        int fontSize;
    };
    // The box is 75% of the canvas width by 60% of its height and the letters are 3.6% of the
    // width, with fractions cut, not rounded: 250 x 100 gives 187.5 by 60, kept as 187 x 60, and
    // 250 * 0.036 = 9.
    const Case cases[] = {
        {500, 300, {375, 180}, 18},
        {288, 144, {216, 86}, 10},  // 86.4 and 10.368 cut down
        {612, 792, {459, 475}, 22}, // 475.2 and 22.032
        {1000, 700, {750, 420}, 36},
        {250, 100, {187, 60}, 9},   // 187.5
        {501, 301, {375, 180}, 18}, // 375.75, 180.6 and 18.036
    };
    for (const Case &c : cases) {
        Page p;
        EditionSettings::shared().defaultCanvasWidth = c.W;
        EditionSettings::shared().defaultCanvasHeight = c.H;
        ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_personaltag_fulladdress"), QPointF(40, 60)));
        auto t = onlyText(p);
        ASSERT_TRUE(t) << c.W;
        // The drop point becomes the top-left corner; the canvas affects the size alone.
        EXPECT_EQ(t->bounds(), QRectF(QPointF(40, 60), c.size)) << c.W << "x" << c.H;
        EXPECT_EQ(t->fontSize(), c.fontSize) << c.W;
    }
}

TEST(AddressBoxes, FullAddressAndPlaceholderDifferOnlyInTextAndAlignment)
{
    struct Case
    {
        bool placeholder;
        QString text;
        int alignment;
    };
    const Case cases[] = {
        {false, "[FIRST_NAME] [LAST_NAME]\n[JOB_TITLE]\n[COMPANY_NAME]\n[STREET]\n[CITY] [STATE] [ZIPCODE]", 0},
        {true, "Enter address here", 1},
    };
    for (const Case &c : cases) {
        Page p;
        EditionSettings::shared().defaultCanvasWidth = 500;
        EditionSettings::shared().defaultCanvasHeight = 300;
        // A drop point between whole points stays where it fell.
        const QPointF at(12.5, 7.25);
        if (c.placeholder)
            p.inserter.addLabelPlaceholder_drag(at);
        else
            ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_personaltag_fulladdress"), at));
        auto t = onlyText(p);
        ASSERT_TRUE(t) << c.placeholder;
        EXPECT_EQ(t->textString(), c.text);
        EXPECT_EQ(t->fontAlignment(), c.alignment);
        // 375 x 180 is the share of a 500 x 300 canvas. The origin keeps its fractions, unlike
        // that of the individual item, whose drop point is cut to whole points.
        EXPECT_EQ(t->bounds(), QRectF(at, QSizeF(375, 180)));
        EXPECT_EQ(t->fontFamily(), "Helvetica Neue");
        EXPECT_EQ(t->fontSize(), 18);
        EXPECT_EQ(t->textHexColorString(), "000000");
        EXPECT_EQ(t->backgroundHexColorString(), "CLEAR0");
        EXPECT_EQ(t->borderStyle(), "none");
        EXPECT_EQ(t->groupNumber(), SKTNone);
        // One undo step takes it away again.
        p.doc.undoManager()->undo();
        EXPECT_TRUE(p.graphics().empty()) << c.placeholder;
    }
}

TEST(AddressBoxes, FullAddressIsARealPaletteDrop)
{
    EXPECT_EQ(ObjectInserter::paletteOperation(QStringLiteral("zib_personaltag_fulladdress")), "addFullAddress_drag");
    EXPECT_TRUE(ObjectInserter::isPaletteItem(QStringLiteral("zib_personaltag_fulladdress")));
}

TEST(AddressBoxes, IndividualIsACardATextAndAPhotoInOneNewGroup)
{
    Page p;
    TextBoxRequest other;
    other.frame = QRectF(0, 0, 10, 10);
    // Group 4 is already taken, so the three new objects must share group 5 and not join the
    // existing box.
    other.groupNumber = 4;
    p.inserter.addTextBox(other);
    ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_individual"), QPointF(20.7, 30.2)));
    // Three new objects and the earlier box make four; stopping here keeps the at() calls below
    // within range.
    ASSERT_EQ(p.graphics().size(), 4);
    // Front to back: the photo, the text, the card, then what was there.
    auto photo = std::dynamic_pointer_cast<SKTImage>(p.graphics().at(0));
    auto text = std::dynamic_pointer_cast<SKTText>(p.graphics().at(1));
    auto card = std::dynamic_pointer_cast<SKTText>(p.graphics().at(2));
    ASSERT_TRUE(photo && text && card);
    for (const SKTGraphicPtr &g : {SKTGraphicPtr(photo), SKTGraphicPtr(text), SKTGraphicPtr(card)})
        EXPECT_EQ(g->groupNumber(), 5);
    // The drop at (20.7, 30.2) is cut to (20, 30). The photo takes the left 100 of the card's 300
    // and the text the other 200, starting at 20 + 100 = 120.
    EXPECT_EQ(card->bounds(), QRectF(20, 30, 300, 200));
    EXPECT_EQ(card->textString(), "");
    EXPECT_EQ(card->backgroundHexColorString(), "FDF5E6");
    EXPECT_EQ(card->cornerRadius(), 10);
    EXPECT_EQ(text->bounds(), QRectF(120, 30, 200, 200));
    EXPECT_EQ(text->textString(), "First Name Last Name\nBirth Date\nLocation\nProfile Details");
    EXPECT_EQ(text->backgroundHexColorString(), "CLEAR0");
    EXPECT_EQ(text->cornerRadius(), 5);
    for (const auto &t : {text, card}) {
        EXPECT_EQ(t->fontSize(), 15);
        EXPECT_EQ(t->textHexColorString(), "555555");
        EXPECT_EQ(t->fontAlignment(), 0);
    }
    EXPECT_EQ(photo->bounds(), QRectF(20, 30, 100, 100));
    // A null QImage means that the file is absent or can't be decoded, so this checks the disk as
    // well as the object. The name is the image name, an "o" and the type.
    EXPECT_EQ(photo->imageType(), "PNG");
    // The picture of the page's own folder is a real one.
    EXPECT_FALSE(QImage(p.pageFolder() + u'/' + photo->imageName() + QStringLiteral("o.PNG")).isNull())
        << photo->imageName().toStdString();
    // One undo step takes all three away.
    p.doc.undoManager()->undo();
    // Adding the first box was a step of its own, so it survives this undo.
    EXPECT_EQ(p.graphics().size(), 1);
}

TEST(AddressBoxes, IndividualPhotoFollowsANarrowImageWidth)
{
    struct Case
    {
        int imageWidth;
        QSizeF size;
    };
    // The height comes from a single-precision ratio: 70 gives 69.
    const Case cases[] = {{0, {100, 100}}, {600, {100, 100}}, {100, {100, 100}}, {80, {80, 80}}, {70, {70, 69}}, {30, {30, 30}}};
    for (const Case &c : cases) {
        Page p;
        EditionSettings::shared().defaultImageWidth = c.imageWidth;
        ASSERT_TRUE(p.inserter.dropPaletteItem(QStringLiteral("zib_individual"), QPointF(0, 0)));
        ASSERT_EQ(p.graphics().size(), 3);
        EXPECT_EQ(p.graphics().front()->bounds().size(), c.size) << c.imageWidth;
    }
}
