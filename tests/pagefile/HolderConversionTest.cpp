// Holder records of a stored-page read into dictionaries and graphics.
#include "edition/EditionSettings.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTGraphic.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "pagefile/GalleryGridView.h"
#include "pagefile/LineView.h"
#include "pagefile/OuterSlideShow.h"
#include "pagefile/TableGridView.h"
#include "ReaderTestUtil.h"

#include <QTextDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Checks how holder objects, the view-like records for text boxes, pictures, lines, tables,
// galleries and slideshows, turn into property dictionaries and from there into graphics. Most
// tests build holders by hand, run convertArrayToProperties and compare dictionary values, then
// run graphicsWithProperties on the same holders and compare the typed graphic. Holders are shared
// pointers, and conversion also writes into them: it fills unset strings, numbers slides and
// creates text storages, so several tests inspect the holder after the call and not before. Cells
// and pictures are tied to their table, gallery or slideshow by matching numbers, with SKTNone
// meaning no owner. The one global state touched is the shared edition settings, which a guard
// puts back.
const QString kPage = QStringLiteral("index.html");

// Sets one edition flag for the length of a scope. A failed ASSERT returns from the test early,
// and the destructor still runs then, so later tests don't inherit the changed flag.
struct HolderEditionGuard
{
    // The member initializer runs before the constructor body, so this copy holds the settings as
    // they were before the flag is overwritten. Moving the copy behind the assignment would save
    // the changed value.
    EditionSettings saved = EditionSettings::shared();
    explicit HolderEditionGuard(bool tablesHoldImages) { EditionSettings::shared().tablesHoldImages = tablesHoldImages; }
    // Assigns the whole settings object back, so a change to another setting inside the scope is
    // undone too.
    ~HolderEditionGuard() { EditionSettings::shared() = saved; }
};

// Unwraps a result expected to hold exactly one dictionary. The size check is non-fatal: on an
// empty list the caller gets an empty map, so its lookups fail as ordinary comparisons instead of
// first() being called on an empty list. With more than one entry the failure is recorded and the
// first entry is still returned.
QVariantMap only(const QVariantList &list)
{
    EXPECT_EQ(list.size(), 1);
    return list.isEmpty() ? QVariantMap() : list.first().toMap();
}

// Colours sit in the dictionaries as archived bytes, so they are decoded here before comparing.
// That keeps the tests independent of the byte layout.
QColor colorOf(const QVariant &archived)
{
    return SKTForms::unarchiveColor(archived.toByteArray());
}

// A text box as the reader makes one: a top-level object, no gaps filled.
myTextViewPtr holderTextBox(const QString &text = QStringLiteral("Hello"))
{
    auto t = myTextView::initWithFrame(QRectF(10, 20, 200, 50));
    t->setTextType(QStringLiteral("Text"));
    // Without this the box could count as a table cell, and a cell gets no dictionary of its own.
    // Tests that want a cell set a real table number afterwards.
    t->setTableNumber(SKTNone);
    t->setGroupNumber(SKTNone);
    t->textView().setString(text);
    t->textView().setBorderLine(QStringLiteral("solid"));
    // The font supplies both the size, which the text test expects as "18.000000", and the family
    // that is used when the holder has no family name of its own.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(18);
    t->textView().setFont(font);
    return t;
}

// A top-level picture (slideshow and table numbers none).
TransformViewPtr holderPicture(const QRectF &frame = QRectF(0, 0, 100, 100))
{
    auto p = TransformView::initWithFrame(frame);
    // The three owner numbers must be cleared explicitly, because zero is a valid number: a
    // picture left at slideshow 0 counts as a slide and yields no image of its own. Tests then set
    // just the one number they are about.
    p->setSlideShowNumber(SKTNone);
    p->setTableNumber(SKTNone);
    p->setGalleryNumber(SKTNone);
    p->setImageName(QStringLiteral("image0"));
    p->setImageType(QStringLiteral("PNG"));
    p->setAlpha(1.0f);
    return p;
}

// Pins the starting state that the conversions build on: numbers are 0, not SKTNone, and strings
// are null. A caller who wants a top-level object therefore has to set SKTNone itself.
TEST(HolderConversion, FreshHoldersHoldZeroAndNone)
{
    const QRectF frame(1, 2, 30, 40);
    auto line = LineView::initWithFrame(frame);
    EXPECT_EQ(line->frame(), frame);
    // Opacity is the exception to the zero rule; a fresh line is fully opaque.
    EXPECT_EQ(line->alphaValue(), 1.0);
    EXPECT_EQ(line->groupNumber(), 0);
    // Checks for null and not just empty, since a null string is what marks a gap that conversion
    // may fill.
    EXPECT_TRUE(line->borderHexColorString().isNull());
    EXPECT_FALSE(line->drawEndArrow());

    auto table = TableGridView::initWithFrame(frame);
    EXPECT_EQ(table->frame(), frame);
    EXPECT_EQ(table->tableNumber(), 0);
    EXPECT_TRUE(table->navbarFixedToTopFlag().isNull());
    EXPECT_TRUE(table->imageArray().isEmpty());

    auto gallery = GalleryGridView::initWithFrame(frame);
    EXPECT_EQ(gallery->galleryNumber(), 0);
    EXPECT_TRUE(gallery->templateName().isNull());

    auto show = OuterSlideShow::initWithFrame(frame);
    EXPECT_EQ(show->frame(), frame);
    EXPECT_EQ(show->slideShowNumber(), 0);
    EXPECT_EQ(show->carouselSpeed(), 0);
    EXPECT_TRUE(show->textType().isNull());

    // What a slideshow rule without keys gives, as the third slideshow.
    show->applyRuleDefaults(2);
    EXPECT_EQ(show->slideShowNumber(), 2);
    EXPECT_EQ(show->textType(), QStringLiteral("Slideshow"));
    EXPECT_EQ(show->groupNumber(), SKTNone);
    EXPECT_EQ(show->slideShowAutomaticFlag(), SKTNone);
    EXPECT_EQ(show->sectionNumber(), SKTNone);
    EXPECT_EQ(show->sectionColumnSpot(), SKTNone);
    EXPECT_EQ(show->carouselArrowFlag(), 1);
    EXPECT_EQ(show->carouselIndicatorFlag(), 1);
    EXPECT_EQ(show->carouselAutoPlayFlag(), 1);
    EXPECT_EQ(show->carouselSpeed(), 5);
    EXPECT_EQ(show->carouselArrowColor(), QStringLiteral("Light"));
    EXPECT_EQ(show->carouselIndicatorColor(), QStringLiteral("Light"));
    EXPECT_EQ(show->carouselStyle(), QStringLiteral("Default"));
    EXPECT_EQ(show->frame(), frame);
}

// Neither an empty list nor a list of null pointers may yield an entry.
TEST(HolderConversion, EmptyAndNullHoldersGiveNothing)
{
    EXPECT_TRUE(SKTGraphic::convertArrayToProperties({}, kPage).isEmpty());
    // One null pointer of each holder type, because the list can carry six different types and
    // each has to be skipped without being dereferenced.
    HolderViewList nulls{myTextViewPtr(), TransformViewPtr(), LineViewPtr(), TableGridViewPtr(),
                         GalleryGridViewPtr(), OuterSlideShowPtr()};
    EXPECT_TRUE(SKTGraphic::convertArrayToProperties(nulls, kPage).isEmpty());
    EXPECT_TRUE(SKTGraphic::graphicsWithProperties(nulls, kPage).isEmpty());
}

// Follows one text box through both steps, with a distinct value in each property so that a mix-up
// between two keys would show.
TEST(HolderConversion, TextHolderBecomesTextGraphic)
{
    auto t = holderTextBox();
    t->setTextAlignment(QStringLiteral("right"));
    t->setTextColorString(QStringLiteral("112233"));
    t->setBackgroundHexColorString(QStringLiteral("FF0000"));
    t->setBorderHexColorString(QStringLiteral("00FF00"));
    t->setBorderWidth(3);
    t->setCornerRadius(4.5f);
    t->setLineSpacing(1.5f);
    t->setAlphaValue(0.25);
    // Differs from the family of the font set by the helper, so the expected "Anton" proves that
    // the holder's own family name wins.
    t->setFamilyName(QStringLiteral("Anton"));
    t->setTopPadding(7);
    // Set on purpose to something other than the "pixel" default, to show further down that
    // filling gaps leaves existing values alone.
    t->setLeftMarginType(QStringLiteral("%"));
    t->setHTag(2);
    t->setMaxWidth(640);
    t->setSectionNumber(SKTNone);

    const QVariantMap m = only(SKTGraphic::convertArrayToProperties({t}, kPage));
    EXPECT_EQ(m.value("className").toString(), QStringLiteral("SKTText"));
    EXPECT_EQ(m.value("templateName").toString(), kPage);
    EXPECT_EQ(m.value("bounds").toString(), QStringLiteral("{{10, 20}, {200, 50}}"));
    // Alignment words become numbers written as text: "right" gives 2. The other words are covered
    // by the value form cases.
    EXPECT_EQ(m.value("fontAlignment").toString(), QStringLiteral("2"));
    // Fractional properties are written with six decimals, so 18 becomes "18.000000" and 4.5
    // becomes "4.500000", while whole-number properties such as topPadding are written plainly as
    // "7".
    EXPECT_EQ(m.value("fontSize").toString(), QStringLiteral("18.000000"));
    EXPECT_EQ(m.value("fontFamily").toString(), QStringLiteral("Anton"));
    EXPECT_EQ(m.value("borderStyle").toString(), QStringLiteral("solid"));
    EXPECT_EQ(m.value("cornerRadius").toString(), QStringLiteral("4.500000"));
    EXPECT_EQ(m.value("opacity").toString(), QStringLiteral("0.250000"));
    // The text colour appears under two keys, both as the plain hex string, whereas fill and
    // border colours below are archived and need decoding.
    EXPECT_EQ(m.value("fontColor").toString(), QStringLiteral("112233"));
    EXPECT_EQ(m.value("textHexColorString").toString(), QStringLiteral("112233"));
    EXPECT_EQ(colorOf(m.value("fillColor")), QColor(255, 0, 0));
    EXPECT_EQ(colorOf(m.value("borderColor")), QColor(0, 255, 0));
    // SKTNone is written as the text "-99". The box was never given a slideshow number here, yet
    // its dictionary carries the same "none" value for it.
    EXPECT_EQ(m.value("groupNumber").toString(), QStringLiteral("-99"));
    EXPECT_EQ(m.value("slideShowNumber").toString(), QStringLiteral("-99"));
    EXPECT_EQ(m.value("textString").toString(), QStringLiteral("Hello"));
    EXPECT_EQ(m.value("topPadding").toString(), QStringLiteral("7"));
    EXPECT_EQ(m.value("hTag").toString(), QStringLiteral("2"));
    EXPECT_EQ(m.value("maxWidth").toString(), QStringLiteral("640"));
    EXPECT_EQ(m.value("leftMarginType").toString(), QStringLiteral("%"));

    // The gaps are filled in the holder itself.
    EXPECT_EQ(t->link(), QStringLiteral(""));
    // A null QString compares equal to an empty one, so the comparison above would pass for an
    // unfilled link as well. Only this check proves that the gap was filled.
    EXPECT_FALSE(t->link().isNull());
    EXPECT_EQ(t->linkOption(), QStringLiteral("_self"));
    EXPECT_EQ(t->linkType(), QStringLiteral("text"));
    EXPECT_EQ(t->topPaddingType(), QStringLiteral("pixel"));
    // The "%" given above survives, while topPaddingType, which was left unset, became "pixel".
    EXPECT_EQ(t->leftMarginType(), QStringLiteral("%"));
    EXPECT_EQ(t->rightMarginLevelString(), QStringLiteral("None"));
    EXPECT_FALSE(t->formType().isNull());
    EXPECT_EQ(m.value("topPaddingType").toString(), QStringLiteral("pixel"));
    EXPECT_EQ(m.value("bottomMarginLevelString").toString(), QStringLiteral("None"));

    // And the graphic reads them back.
    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(HolderViewList{t}, kPage);
    ASSERT_EQ(graphics.size(), 1);
    auto text = std::dynamic_pointer_cast<SKTText>(graphics.first());
    // Fatal, because the cast gives null for any other graphic class and the lines below
    // dereference the result.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bounds(), QRectF(10, 20, 200, 50));
    EXPECT_EQ(text->textString(), QStringLiteral("Hello"));
    EXPECT_EQ(text->fontSize(), 18);
    EXPECT_EQ(text->fontFamily(), QStringLiteral("Anton"));
    EXPECT_EQ(text->fontAlignment(), 2);
    EXPECT_EQ(text->fillColor(), QColor(255, 0, 0));
    EXPECT_EQ(text->borderColor(), QColor(0, 255, 0));
    EXPECT_EQ(text->borderWidth(), 3);
    EXPECT_DOUBLE_EQ(text->opacity(), 0.25);
    EXPECT_FLOAT_EQ(text->lineSpacing(), 1.5f);
    // The hex string "112233" splits into the pairs 11, 22 and 33 for red, green and blue.
    EXPECT_EQ(text->fontColor(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(text->templateName(), kPage);
    EXPECT_EQ(text->groupNumber(), SKTNone);
    EXPECT_EQ(text->topPadding(), 7);
    EXPECT_EQ(text->hTag(), 2);
    EXPECT_EQ(text->linkOption(), QStringLiteral("_self"));
}

// Runs small variations of one property each. Every case starts from a new box, so no setting
// leaks from one case into the next.
TEST(HolderConversion, TextHolderValueForms)
{
    // One variation: set changes the box, key names the dictionary entry to read, and expected is
    // its text form. The name only labels a failure.
    struct Case
    {
        const char *name;
        std::function<void(myTextView &)> set;
        const char *key;
        QString expected;
    };
    // The pairs mark the borders of each rule. Alignment words are case-sensitive: "justify" gives
    // 3 but "Justify" falls back to 0, as does no alignment. A scroll flag of 1 stays 1, while 2
    // is written as 0. Cases with an empty setter show what the helper's plain box yields.
    const QList<Case> cases = {
        {"justify", [](myTextView &t) { t.setTextAlignment("justify"); }, "fontAlignment", "3"},
        {"center", [](myTextView &t) { t.setTextAlignment("center"); }, "fontAlignment", "1"},
        {"capital Justify", [](myTextView &t) { t.setTextAlignment("Justify"); }, "fontAlignment", "0"},
        {"no alignment", [](myTextView &) {}, "fontAlignment", "0"},
        {"scroll 1", [](myTextView &t) { t.setScrollFlag(1); }, "scrollFlag", "1"},
        {"scroll 2", [](myTextView &t) { t.setScrollFlag(2); }, "scrollFlag", "0"},
        {"match screen", [](myTextView &t) { t.setMatchScreenFlag(true); }, "matchScreenFlag", "1"},
        {"shadow", [](myTextView &t) { t.setShadowFlag(true); }, "shadowFlag", "1"},
        {"no shadow", [](myTextView &) {}, "shadowFlag", "0"},
        {"move lock", [](myTextView &t) { t.setMoveLock(true); }, "moveLock", "1"},
        {"no family: font's", [](myTextView &) {}, "fontFamily", "DejaVu Sans"},
        {"no border word", [](myTextView &t) { t.textView().setBorderLine(QString()); }, "borderStyle", "none"},
        {"rotation", [](myTextView &t) { t.setRotationAngle(12.5f); }, "rotationAngle", "12.500000"},
        {"no border colour", [](myTextView &) {}, "borderHexColorString", "000000"},
        {"snippet", [](myTextView &t) { t.setSnippetFormatFlag(true); }, "snippetFormatFlag", "1"},
        {"form tag", [](myTextView &t) { t.setFormOptionTag(-11); }, "formOptionTag", "-11"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto t = holderTextBox();
        c.set(*t);
        const QVariantMap m = only(SKTGraphic::convertArrayToProperties({t}, kPage));
        EXPECT_EQ(m.value(QLatin1String(c.key)).toString(), c.expected);
    }
}

// Covers the string forms a background can take: those that mean transparent and those that cannot
// be read as a colour.
TEST(HolderConversion, TextBackgroundForms)
{
    // Missing, empty, clear and "(null)" backgrounds are all transparent.
    for (const QString &bg : {QString(), QStringLiteral(""), QStringLiteral("CLEAR0"), QStringLiteral("(null)")}) {
        // Null and empty strings would both print as nothing, so the null case gets its own label
        // in the failure trace.
        SCOPED_TRACE(bg.isNull() ? std::string("none") : bg.toStdString());
        auto t = holderTextBox();
        t->setBackgroundHexColorString(bg);
        const QVariantMap m = only(SKTGraphic::convertArrayToProperties({t}, kPage));
        // Whichever of the four forms came in, the dictionary carries the single spelling
        // "CLEAR0", and the holder is rewritten to it as well. Transparency is checked by alpha
        // alone, as the other channels don't matter then.
        EXPECT_EQ(m.value("backgroundHexColorString").toString(), QStringLiteral("CLEAR0"));
        EXPECT_EQ(colorOf(m.value("fillColor")).alpha(), 0);
        EXPECT_EQ(t->backgroundHexColorString(), QStringLiteral("CLEAR0"));
        auto g = SKTGraphic::graphicsWithProperties(HolderViewList{t}, kPage);
        ASSERT_EQ(g.size(), 1);
        EXPECT_EQ(g.first()->fillColor().alpha(), 0);
    }
    // Anything that is not six hex digits is black.
    auto t = holderTextBox();
    // Neither string is a six-digit colour: "zzz" has no hex digits and "12345" is one digit
    // short.
    t->setBackgroundHexColorString(QStringLiteral("zzz"));
    t->setBorderHexColorString(QStringLiteral("12345"));
    const QVariantMap m = only(SKTGraphic::convertArrayToProperties({t}, kPage));
    EXPECT_EQ(colorOf(m.value("fillColor")), QColor(Qt::black));
    EXPECT_EQ(colorOf(m.value("borderColor")), QColor(Qt::black));
    // Only the decoded colour falls back to black. The string itself is passed on as it was,
    // unlike the transparent forms above, which are rewritten.
    EXPECT_EQ(m.value("backgroundHexColorString").toString(), QStringLiteral("zzz"));
}

// Both boxes carry table number 3 and no such table is in the list. The plain cell yields nothing,
// as only its table could bring it in, while the form field stands as an object of its own.
TEST(HolderConversion, CellsOnlyThroughTheirTableAndFormFieldsNeverCells)
{
    auto cell = holderTextBox();
    cell->setTableNumber(3);
    auto field = holderTextBox();
    field->setTableNumber(3);
    // A form type is the only difference between the two boxes, so it alone decides that this one
    // is kept.
    field->setFormType(QStringLiteral("text"));
    const QVariantList list = SKTGraphic::convertArrayToProperties({cell, field}, kPage);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().toMap().value("formType").toString(), QStringLiteral("text"));
    // Conversion clears the table number in the field itself, so a later pass will not take it for
    // a cell either. The real cell keeps its number.
    EXPECT_EQ(field->tableNumber(), SKTNone);
    EXPECT_EQ(cell->tableNumber(), 3);
}

// The first half checks how reflection changes the bounds and is clamped; the second follows a
// picture through to its SKTImage.
TEST(HolderConversion, ImageHolderAndReflection)
{
    // Width and height differ, and both differ from the frames used below, so pixel size and frame
    // size can't be confused in the checks.
    QImage pixels(4, 3, QImage::Format_ARGB32);
    pixels.fill(QColor(10, 20, 30));
    struct Case
    {
        float reflection;
        double boundsHeight;
        QString written;
    };
    // The picture is 100 high and the bounds grow by the reflected part, with reflection limited
    // to the range 0 to 1. So 0.5 gives 100 + 50 = 150, 40 counts as 1 and gives 200, and -3
    // counts as 0 and gives 100. Not-a-number also has to end as 0, or it would spread into the
    // bounds.
    const QList<Case> cases = {
        {0.0f, 100, "0.000000"},
        {0.5f, 150, "0.500000"},
        // A page can hold any number: the mirror image is at most the picture's height.
        {40.0f, 200, "1.000000"},
        {-3.0f, 100, "0.000000"},
        {std::numeric_limits<float>::quiet_NaN(), 100, "0.000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reflection);
        auto p = holderPicture();
        p->setReflection(c.reflection);
        p->setImage(pixels);
        const QVariantMap m = only(SKTGraphic::convertArrayToProperties({p}, kPage));
        // The bounds are stored as text, so they are parsed back before the height is compared.
        // The limited reflection is what gets written, not the number the holder was given.
        EXPECT_EQ(SKTForms::rectFromString(m.value("bounds").toString()).height(), c.boundsHeight);
        EXPECT_EQ(m.value("reflection").toString(), c.written);
    }

    auto p = holderPicture(QRectF(5, 6, 40, 30));
    p->setImage(pixels);
    p->setShadowFlag(true);
    // This flag is a number and not a yes or no, so "none" must come through as "-99".
    p->setImageEnlargeFlag(SKTNone);
    p->setBorderStyle(QStringLiteral("dotted"));
    const QVariantMap m = only(SKTGraphic::convertArrayToProperties({p}, kPage));
    EXPECT_EQ(m.value("className").toString(), QStringLiteral("SKTImage"));
    EXPECT_EQ(m.value("imageName").toString(), QStringLiteral("image0"));
    EXPECT_EQ(m.value("imageType").toString(), QStringLiteral("PNG"));
    EXPECT_EQ(m.value("imageLastModDate").toString(), QStringLiteral(""));
    EXPECT_EQ(m.value("shadowFlag").toString(), QStringLiteral("1"));
    EXPECT_EQ(m.value("imageEnlargeFlag").toString(), QStringLiteral("-99"));
    EXPECT_EQ(m.value("opacity").toString(), QStringLiteral("1.000000"));
    // No border colour was set on the picture, so it becomes black, and the holder's own string is
    // filled with "000000" to match.
    EXPECT_EQ(colorOf(m.value("borderColor")), QColor(Qt::black));
    // Gaps filled in the holder.
    EXPECT_EQ(p->borderHexColorString(), QStringLiteral("000000"));
    EXPECT_EQ(p->linkOption(), QStringLiteral("_self"));
    EXPECT_FALSE(p->altText().isNull());

    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(HolderViewList{p}, kPage);
    ASSERT_EQ(graphics.size(), 1);
    auto image = std::dynamic_pointer_cast<SKTImage>(graphics.first());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bounds(), QRectF(5, 6, 40, 30));
    // The pixels keep their own size of 4 by 3 although the frame is 40 by 30: the frame only
    // decides the bounds.
    EXPECT_EQ(image->inputImage().size(), QSize(4, 3));
    EXPECT_EQ(image->inputImage().pixelColor(1, 1), QColor(10, 20, 30));
    EXPECT_EQ(image->imageName(), QStringLiteral("image0"));
    EXPECT_EQ(image->borderStyle(), QStringLiteral("dotted"));
    EXPECT_EQ(image->shadowFlag(), 1);
    EXPECT_EQ(image->templateName(), kPage);
}

// Each picture below has one owner number, apart from the fresh one, so each case shows the effect
// of a single kind of owner. None of the owners is in the list.
TEST(HolderConversion, PicturesOfSlideshowsAndTablesAreNotObjectsOfTheirOwn)
{
    // A fresh picture has slideshow and table 0: it belongs to slideshow 0.
    auto fresh = TransformView::initWithFrame(QRectF(0, 0, 10, 10));
    auto slide = holderPicture();
    slide->setSlideShowNumber(1);
    auto cellPicture = holderPicture();
    cellPicture->setTableNumber(4);
    auto galleryPicture = holderPicture();
    galleryPicture->setGalleryNumber(2);
    const QVariantList list = SKTGraphic::convertArrayToProperties({fresh, slide, cellPicture, galleryPicture}, kPage);
    // Only the picture of a gallery that is not on the page stands alone.
    ASSERT_EQ(list.size(), 1);
    // The others still have their gaps filled.
    for (const TransformViewPtr &p : {slide, cellPicture}) {
        EXPECT_EQ(p->linkOption(), QStringLiteral("_self"));
        EXPECT_EQ(p->borderHexColorString(), QStringLiteral("000000"));
        EXPECT_FALSE(p->altText().isNull());
    }
}

// Checks which pictures a slideshow collects, how a slide without a number gets one, and in what
// order the slides end up.
TEST(HolderConversion, SlidesAreNumberedAndSorted)
{
    auto show = OuterSlideShow::initWithFrame(QRectF(0, 0, 500, 250));
    show->applyRuleDefaults(0);
    // Must follow applyRuleDefaults, which sets the slideshow number from its argument and would
    // overwrite the 7.
    show->setSlideShowNumber(7);
    show->setMoveLock(true);
    auto first = holderPicture();
    first->setSlideShowNumber(7);
    // Numbered higher than the index the other slide will get, so sorting has to reverse the order
    // in which the two stand in the list.
    first->setSlideNumber(4);
    auto unnumbered = holderPicture();
    unnumbered->setSlideShowNumber(7);
    unnumbered->setSlideNumber(SKTNone);
    auto other = holderPicture();
    // Matches no slideshow in the list, so it must appear neither among the slides nor as an image
    // of its own.
    other->setSlideShowNumber(8);

    // The unnumbered slide stands at index 2 of the list.
    const HolderViewList holders{first, show, unnumbered, other};
    const QVariantList list = SKTGraphic::convertArrayToProperties(holders, kPage);
    ASSERT_EQ(list.size(), 1);
    const QVariantMap m = list.first().toMap();
    EXPECT_EQ(m.value("className").toString(), QStringLiteral("SKTSlideshow"));
    // The slide number is taken from the position in the whole holder list, slideshow included:
    // first is 0, show is 1, unnumbered is 2. It is written into the holder, and 2 sorts before 4.
    EXPECT_EQ(unnumbered->slideNumber(), 2);
    // The dictionary carries the holders themselves as shared pointers, so the comparisons below
    // are by identity and not by content.
    const auto slides = m.value("imageArray").value<QList<TransformViewPtr>>();
    ASSERT_EQ(slides.size(), 2);
    EXPECT_EQ(slides.at(0), unnumbered);
    EXPECT_EQ(slides.at(1), first);
    EXPECT_EQ(m.value("totalNumofSlide").toString(), QStringLiteral("2"));
    EXPECT_EQ(m.value("moveLock").toString(), QStringLiteral("1"));
    EXPECT_EQ(m.value("carouselSpeed").toString(), QStringLiteral("5"));
    EXPECT_EQ(m.value("carouselArrowColor").toString(), QStringLiteral("Light"));
    EXPECT_EQ(m.value("textString").toString(), QStringLiteral("Right click to edit slideshow"));
    EXPECT_EQ(m.value("slideShowAutomaticFlag").toString(), QStringLiteral("-99"));

    // The second run meets a slide that already has number 2 from the first one, and the order
    // must come out the same.
    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(holders, kPage);
    ASSERT_EQ(graphics.size(), 1);
    auto slideshow = std::dynamic_pointer_cast<SKTSlideshow>(graphics.first());
    ASSERT_TRUE(slideshow);
    ASSERT_EQ(slideshow->totalNumofSlides(), 2);
    EXPECT_EQ(slideshow->imageArray().first(), unnumbered);
    EXPECT_EQ(slideshow->bounds(), QRectF(0, 0, 500, 250));
    EXPECT_EQ(slideshow->carouselSpeed(), 5);
    EXPECT_EQ(slideshow->carouselStyle(), QStringLiteral("Default"));
    EXPECT_EQ(slideshow->carouselArrowColor(), QStringLiteral("Light"));
    EXPECT_EQ(slideshow->moveLock(), 1);
    EXPECT_EQ(slideshow->groupNumber(), SKTNone);
}

// Runs one page with a table twice, with the edition allowing pictures in cells and without, and
// checks which holders the table gathers in each case.
TEST(HolderConversion, TableCellsAndPictures)
{
    for (const bool holdImages : {true, false}) {
        SCOPED_TRACE(holdImages);
        // Lives inside the loop body, so the settings are restored at the end of each round before
        // the next round saves and changes them again.
        HolderEditionGuard edition(holdImages);
        auto table = TableGridView::initWithFrame(QRectF(30, 40, 300, 100));
        table->setTableNumber(5);
        table->setGroupNumber(SKTNone);
        table->setNumOfRows(1);
        table->setNumOfColumns(2);
        table->setGridType(QStringLiteral("table"));
        table->setNavbarFixedToTopFlag(QStringLiteral("Yes"));
        table->setTopMarginLevelString(QStringLiteral("Large"));

        auto cellA = holderTextBox(QStringLiteral("A"));
        cellA->setTableNumber(5);
        cellA->setRowSpot(0);
        cellA->setColumnSpot(0);
        cellA->setBackgroundHexColorString(QStringLiteral("0000FF"));
        cellA->setTextColorString(QStringLiteral("FFFFFF"));
        // Only the first cell gets a family name and colours, so that the table graphic's look can
        // be traced back to this cell at the end.
        cellA->setFamilyName(QStringLiteral("DejaVu Sans"));
        auto cellB = holderTextBox(QStringLiteral("B"));
        cellB->setTableNumber(5);
        cellB->setRowSpot(0);
        cellB->setColumnSpot(1);
        auto stranger = holderTextBox(QStringLiteral("other table"));
        // Belongs to a table that isn't in the list, so it must be left out of the cells and get
        // no text storage.
        stranger->setTableNumber(6);
        auto background = holderPicture();
        background->setTableNumber(5);
        // Having the table's number but no row or column is what makes this picture the
        // background. The other picture has the same table number with row 0 and column 1, and so
        // belongs in a cell.
        background->setRowSpot(SKTNone);
        background->setColumnSpot(SKTNone);
        background->setRetinaFlag(true);
        auto inCell = holderPicture();
        inCell->setTableNumber(5);
        inCell->setRowSpot(0);
        inCell->setColumnSpot(1);

        // A cell before the grid is found as well as one after it.
        const HolderViewList holders{cellA, background, table, cellB, inCell, stranger};
        const QVariantList list = SKTGraphic::convertArrayToProperties(holders, kPage);
        // Six holders give one dictionary: the cells and pictures of table 5 go into it, and the
        // cell of table 6 is dropped.
        ASSERT_EQ(list.size(), 1);
        const QVariantMap m = list.first().toMap();
        EXPECT_EQ(m.value("className").toString(), QStringLiteral("SKTTable"));
        EXPECT_EQ(m.value("bounds").toString(), QStringLiteral("{{30, 40}, {300, 100}}"));
        EXPECT_EQ(m.value("navbarFixedToTopFlag").toString(), QStringLiteral("Yes"));
        EXPECT_EQ(m.value("numOfColumns").toString(), QStringLiteral("2"));
        // The dictionary holds a fixed family for the table itself. It is not the one the graphic
        // ends up with, which the check on the first cell shows below.
        EXPECT_EQ(m.value("fontFamily").toString(), QStringLiteral("Anton"));
        EXPECT_EQ(m.value("topMarginLevelString").toString(), QStringLiteral("Large"));
        // Set values such as "Large" and "Yes" are kept, and unset ones become "None", both in the
        // dictionary and in the table holder.
        EXPECT_EQ(m.value("topPaddingLevelString").toString(), QStringLiteral("None"));
        EXPECT_EQ(m.value("parallaxScrollEffect").toString(), QStringLiteral("None"));
        EXPECT_EQ(table->parallaxScrollEffect(), QStringLiteral("None"));
        EXPECT_EQ(table->bottomMarginLevelString(), QStringLiteral("None"));
        EXPECT_FALSE(table->videoBackground().isNull());

        const auto cells = m.value("cellArray").value<QList<myTextViewPtr>>();
        ASSERT_EQ(cells.size(), 2);
        EXPECT_EQ(cells.at(0), cellA);
        EXPECT_EQ(cells.at(1), cellB);
        // Each cell has a text storage of its own with its text.
        ASSERT_TRUE(cellA->textStorage());
        ASSERT_TRUE(cellB->textStorage());
        // Separate storages matter because a shared one would make the text of one cell show up in
        // the other.
        EXPECT_NE(cellA->textStorage(), cellB->textStorage());
        EXPECT_EQ(cellA->textStorage()->toPlainText(), QStringLiteral("A"));
        EXPECT_EQ(cellB->textStorage()->toPlainText(), QStringLiteral("B"));
        EXPECT_FALSE(stranger->textStorage());

        // Read before the branch, as the key is looked up in both editions; only its contents
        // differ.
        const auto pictures = m.value("imageArray").value<QList<TransformViewPtr>>();
        if (holdImages) {
            ASSERT_EQ(pictures.size(), 1);
            EXPECT_EQ(pictures.first(), inCell);
            const auto backgrounds = m.value("tableBackgroundArray").value<QList<TransformViewPtr>>();
            ASSERT_EQ(backgrounds.size(), 1);
            EXPECT_EQ(backgrounds.first(), background);
            // The background had its retina flag set and comes out with the non-retina flag
            // forced, in both editions. The cell picture stays untouched.
            EXPECT_TRUE(background->forceNonRetinaFlag());
            EXPECT_FALSE(inCell->forceNonRetinaFlag());
        } else {
            // No cell pictures, but a section's background is every edition's.
            EXPECT_TRUE(pictures.isEmpty());
            const auto backgrounds = m.value("tableBackgroundArray").value<QList<TransformViewPtr>>();
            ASSERT_EQ(backgrounds.size(), 1);
            EXPECT_EQ(backgrounds.first(), background);
            EXPECT_TRUE(background->forceNonRetinaFlag());
        }

        const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(holders, kPage);
        ASSERT_EQ(graphics.size(), 1);
        auto t = std::dynamic_pointer_cast<SKTTable>(graphics.first());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->gridType(), QStringLiteral("table"));
        EXPECT_EQ(t->numOfColumns(), 2);
        ASSERT_EQ(t->cellHelperArray().size(), 2);
        EXPECT_EQ(t->cellHelperArray().first(), cellA);
        // The table's look comes from its first cell.
        EXPECT_EQ(t->fillColor(), QColor(0, 0, 255));
        // This is the first cell's family, not the "Anton" of the table's dictionary, so the
        // cell's value has replaced it.
        EXPECT_EQ(t->fontFamily(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(t->templateName(), kPage);
        EXPECT_EQ(t->tableBackgroundImage(), background);
    }
}

// Follows strings that were left null. Most are left out of the dictionary, and the graphic then
// keeps its own default; the grid type is written with a default already.
TEST(HolderConversion, UnsetGridStringsTakeTheGraphicDefaults)
{
    auto table = TableGridView::initWithFrame(QRectF(0, 0, 100, 100));
    table->setTableNumber(1);
    auto show = OuterSlideShow::initWithFrame(QRectF(0, 0, 100, 100));
    show->setSlideShowNumber(1);
    const QVariantList list = SKTGraphic::convertArrayToProperties({table, show}, kPage);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toMap().value("gridType").toString(), QStringLiteral("table"));
    // The key has to be absent, not present with an empty value, since an empty value could
    // replace the graphic's "Light".
    EXPECT_FALSE(list.at(0).toMap().contains("carouselArrowColor"));
    EXPECT_FALSE(list.at(1).toMap().contains("carouselStyle"));

    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(HolderViewList{table, show}, kPage);
    ASSERT_EQ(graphics.size(), 2);
    auto t = std::dynamic_pointer_cast<SKTTable>(graphics.at(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->gridType(), QStringLiteral("table"));
    EXPECT_EQ(t->navbarFixedToTopFlag(), QStringLiteral("No"));
    EXPECT_EQ(t->carouselArrowColor(), QStringLiteral("Light"));
    // These getters are reached through the base graphic pointer, so no cast to the slideshow
    // class is needed here.
    EXPECT_EQ(graphics.at(1)->carouselStyle(), QStringLiteral("Default"));
    EXPECT_EQ(graphics.at(1)->carouselIndicatorColor(), QStringLiteral("Light"));
}

// Checks that a gallery collects the pictures with its number and that each picture ends up in one
// place at most.
TEST(HolderConversion, GalleryTakesItsOwnPictures)
{
    auto gallery = GalleryGridView::initWithFrame(QRectF(0, 0, 400, 300));
    gallery->setGalleryNumber(1);
    gallery->setNumOfGalleryRows(2);
    gallery->setNumOfGalleryColumns(3);
    gallery->setPadding(4);
    gallery->setGroupNumber(SKTNone);
    gallery->setScrollFlag(1);
    auto mine = holderPicture();
    mine->setGalleryNumber(1);
    mine->setRowSpot(0);
    mine->setColumnSpot(0);
    auto inTable = holderPicture();
    inTable->setGalleryNumber(1);
    // The table number outweighs the matching gallery number: this picture is neither in the
    // gallery nor a free image, although table 2 is not in the list.
    inTable->setTableNumber(2);
    auto otherGallery = holderPicture();
    otherGallery->setGalleryNumber(2);
    // A name of its own makes it possible to tell at the end which picture became the free image.
    otherGallery->setImageName(QStringLiteral("image9"));

    // A picture found before its gallery belongs to it as well.
    const HolderViewList holders{mine, gallery, inTable, otherGallery};
    const QVariantList list = SKTGraphic::convertArrayToProperties(holders, kPage);
    // The gallery's own picture is not a free image as well; the picture of a
    // gallery missing from the page stays on it as a free image.
    ASSERT_EQ(list.size(), 2);
    const QVariantMap m = list.first().toMap();
    EXPECT_EQ(m.value("className").toString(), QStringLiteral("SKTGalleryGrid"));
    EXPECT_EQ(m.value("numOfGalleryRows").toString(), QStringLiteral("2"));
    EXPECT_EQ(m.value("scrollFlag").toString(), QStringLiteral("1"));
    const auto images = m.value("imageArray").value<QList<TransformViewPtr>>();
    // Only one of the two pictures numbered for gallery 1 is taken; the one that also names a
    // table is left out.
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first(), mine);

    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(holders, kPage);
    ASSERT_EQ(graphics.size(), 2);
    auto g = std::dynamic_pointer_cast<SKTGalleryGrid>(graphics.first());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->bounds(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(g->numOfGalleryColumns(), 3);
    EXPECT_EQ(g->padding(), 4);
    ASSERT_EQ(g->imageArray().size(), 1);
    EXPECT_EQ(g->imageArray().first(), mine);
    auto free = std::dynamic_pointer_cast<SKTImage>(graphics.at(1));
    ASSERT_TRUE(free);
    EXPECT_EQ(free->imageName(), QStringLiteral("image9"));
}

// A line is described by its two points instead of a rectangle, and this test checks that they
// pass through unchanged.
TEST(HolderConversion, LineHolder)
{
    auto line = LineView::initWithFrame(QRectF());
    // The begin point lies to the right of the end point and above it. If the points were turned
    // into a normalized rectangle on the way, their order and the line's direction would be lost.
    line->setBeginPoint(QPointF(100, 50));
    line->setEndPoint(QPointF(10, 80));
    line->setBorderWidth(3);
    line->setGroupNumber(SKTNone);
    line->setBorderStyle(QStringLiteral("dashed"));
    line->setDrawEndArrow(true);
    line->setAlphaValue(0.5);

    const QVariantMap m = only(SKTGraphic::convertArrayToProperties({line}, kPage));
    EXPECT_EQ(m.value("className").toString(), QStringLiteral("SKTLine"));
    EXPECT_FALSE(m.contains("bounds"));
    EXPECT_EQ(m.value("beginPoint").toString(), QStringLiteral("{100, 50}"));
    EXPECT_EQ(m.value("endPoint").toString(), QStringLiteral("{10, 80}"));
    EXPECT_EQ(m.value("borderWidth").typeId(), QMetaType::Double);
    EXPECT_EQ(m.value("borderWidth").toDouble(), 3.0);
    EXPECT_EQ(m.value("opacity").toString(), QStringLiteral("0.500000"));
    EXPECT_EQ(m.value("drawEndArrow").toString(), QStringLiteral("1"));
    EXPECT_EQ(m.value("drawBeginArrow").toString(), QStringLiteral("0"));
    // A line without a colour is black.
    EXPECT_EQ(colorOf(m.value("borderColor")), QColor(Qt::black));
    EXPECT_EQ(m.value("borderHexColorString").toString(), QStringLiteral("000000"));

    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(HolderViewList{line}, kPage);
    ASSERT_EQ(graphics.size(), 1);
    auto l = std::dynamic_pointer_cast<SKTLine>(graphics.first());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->beginPoint(), QPointF(100, 50));
    EXPECT_EQ(l->endPoint(), QPointF(10, 80));
    EXPECT_EQ(l->borderWidth(), 3);
    EXPECT_TRUE(l->drawEndArrow());
    EXPECT_DOUBLE_EQ(l->opacity(), 0.5);
}

// Mixes four kinds of top-level holders to show that the output follows the list order and is not
// grouped by kind, and that the given template name reaches every entry.
TEST(HolderConversion, DictionariesKeepHolderOrderAndTemplateName)
{
    auto line = LineView::initWithFrame(QRectF());
    auto text = holderTextBox();
    auto image = holderPicture();
    auto show = OuterSlideShow::initWithFrame(QRectF(0, 0, 50, 50));
    // Gives the slideshow number 0. The picture from the helper has slideshow none, so it is not
    // drawn in as a slide and stays the first entry.
    show->applyRuleDefaults(0);
    const QString base = QStringLiteral("basetemplate");
    const QVariantList list = SKTGraphic::convertArrayToProperties({image, line, show, text}, base);
    ASSERT_EQ(list.size(), 4);
    QStringList classes;
    for (const QVariant &v : list) {
        classes << v.toMap().value("className").toString();
        EXPECT_EQ(v.toMap().value("templateName").toString(), base);
    }
    EXPECT_EQ(classes, (QStringList{"SKTImage", "SKTLine", "SKTSlideshow", "SKTText"}));
    const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(HolderViewList{image, line, show, text}, base);
    ASSERT_EQ(graphics.size(), 4);
    QStringList graphicClasses;
    for (const SKTGraphicPtr &g : graphics) {
        EXPECT_EQ(g->templateName(), base);
        graphicClasses << g->className();
    }
    // Comparing with the classes read from the dictionaries ties the two steps together: entry and
    // graphic at the same position are of the same kind.
    EXPECT_EQ(graphicClasses, classes);
}

// Graphics made holder by holder are those made from the whole list of
// dictionaries, also when a table comes before the cells it reads.
TEST(HolderConversion, GraphicsMadeOneByOneAreThoseOfTheWholeList)
{
    // Fixes the edition, so the result doesn't depend on the setting the process happens to have.
    HolderEditionGuard edition(true);
    // A function and not a shared list, because conversion writes into the holders. Each of the
    // two paths must start from untouched gaps, or the first run would fill them for the second
    // and hide a difference.
    auto holders = [] {
        auto table = TableGridView::initWithFrame(QRectF(30, 40, 300, 100));
        table->setTableNumber(2);
        table->setGroupNumber(SKTNone);
        table->setNumOfRows(1);
        table->setNumOfColumns(2);
        // The table stands before its cells, so the one-by-one path has to look ahead in the list
        // to find them.
        HolderViewList list{holderTextBox(QStringLiteral("before")), table};
        for (int column = 0; column < 2; ++column) {
            // No background or colours of their own: the cells' gaps.
            auto cell = myTextView::initWithFrame(QRectF(0, 0, 10, 10));
            cell->setTextType(QStringLiteral("Text"));
            cell->setTableNumber(2);
            cell->setRowSpot(0);
            cell->setColumnSpot(column);
            cell->textView().setString(QStringLiteral("cell %1").arg(column));
            list.append(cell);
        }
        list.append(LineView::initWithFrame(QRectF(0, 0, 40, 1)));
        list.append(holderPicture());
        return list;
    };
    // Five kinds of input lines make six holders but only four graphics: the text box, the table,
    // the line and the picture. The two cells are inside the table.
    const SKTGraphicList oneByOne = SKTGraphic::graphicsWithProperties(holders(), kPage);
    const SKTGraphicList whole =
        SKTGraphic::graphicsWithProperties(SKTGraphic::convertArrayToProperties(holders(), kPage));
    ASSERT_EQ(oneByOne.size(), 4);
    ASSERT_EQ(oneByOne.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(whole.at(i)->className().toStdString());
        const QJsonObject expected = readertest::graphicDump(*whole.at(i));
        const QJsonObject got = readertest::graphicDump(*oneByOne.at(i));
        // Going key by key names the differing property in the failure message, which comparing
        // the two objects as a whole would not do.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
        // The loop only visits keys of the expected dump, so this catches a property that exists
        // only in the other one.
        EXPECT_EQ(got.keys(), expected.keys());
    }
}

} // namespace
