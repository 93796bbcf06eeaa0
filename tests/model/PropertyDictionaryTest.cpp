/*
 * Turns graphics into property dictionaries and back and checks which values survive, which fall
 * back to a default and which are dropped on purpose. For six classes the round trip fills a
 * graphic, writes it with properties(), rebuilds it through graphicWithProperties() and compares
 * the two key by key; the table of kinds supplies what is special to each class. A second set of
 * parameterised tests reads an empty dictionary to fix the defaults. The single tests after that
 * cover malformed values, fresh and copied objects, selection by page, lists with bad entries,
 * line and table forms, change notices and joined bounds. Each test builds its own graphics, so
 * they can run in any order.
 */
#include "ModelTestSupport.h"

#include "edition/DataCentre.h"
#include "model/SKTCircle.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Whether a key has to survive writing and reading. Filling and comparing both ask this, so no key
// is compared that was left out of the filling on account of its form.
bool carried(const QString &key)
{
    const SKTDictForm f = SKTGraphic::dictFormForKey(key);
    return f != SKTDictForm::NotCarried && f != SKTDictForm::ReadOnlyInt;
}

// Gives every carried base property a value other than its defaults.
void fillCarriedProperties(SKTGraphic &g)
{
    // Counts the carried keys so that each number differs from its neighbours: the third carried
    // key gets 103 as an int or 3.25 as a double. Two numeric keys swapped on writing or reading
    // would then show.
    int n = 0;
    for (const QString &key : SKTGraphic::propertyKeys()) {
        if (!carried(key))
            continue;
        ++n;
        const SKTDictForm form = SKTGraphic::dictFormForKey(key);
        const QVariant current = g.value(key);
        // The type of the value the graphic holds now picks the branch, so a new base property of
        // one of these types is filled without a change here.
        switch (current.typeId()) {
        // A flag gets 1, since a number such as 103 need not come back from a form that only tells
        // on from off.
        case QMetaType::Int: g.setValue(key, form == SKTDictForm::Flag ? 1 : 100 + n); break;
        case QMetaType::Bool: g.setValue(key, true); break;
        case QMetaType::Double:
            // FractionReadInt gets a whole number, because a fraction would be cut off on reading.
            // The quarters and halves used for the other fractions are exact in binary and short
            // in decimals, so they can be compared without a tolerance.
            g.setValue(key, form == SKTDictForm::FractionReadInt ? 3.0 : 0.25 + n); break;
        case QMetaType::Float: g.setValue(key, float(0.5 + n)); break;
        case QMetaType::QString: g.setValue(key, QStringLiteral("v-%1").arg(key)); break;
        case QMetaType::QRectF: g.setValue(key, QRectF(10.5, 20, 100.25, 50)); break;
        // Other types, colours among them, keep their value here; the colours are set by name
        // below.
        default: break;
        }
    }
    // These calls must follow the loop, which would otherwise overwrite them with its made-up
    // values, such as the text v-linkType for linkType or a quarter above a whole number for
    // opacity.
    g.setFillColor(QColor(10, 20, 30, 200));
    g.setFontColor(QColor(0x12, 0x34, 0x56));
    g.setBorderColor(QColor(0xAA, 0xBB, 0xCC));
    // Taken from the border colour just set, so that the two keys describe the same colour and
    // cannot pull the copy in different directions.
    g.setBorderHexColorString(DataCentre::asHexString(g.borderColor()));
    g.setLinkType(QStringLiteral("shape"));
    g.setFormType(QStringLiteral("checkbox"));
    g.setBackgroundHexColorString(QStringLiteral("FF8800"));
    g.setOpacity(0.75);
    g.setBackgroundOpacity(0.5);
    // A real group, so that the later check for SKTNone on the copy proves the group was dropped
    // and not merely never set.
    g.setGroupNumber(12);
}

// Base keys whose value on a table that was read need not be the one set on the source, so the
// round trip leaves them out for SKTTable. A base property that a table starts to take from its
// cells belongs in this list.
const QStringList kTableStyleFromCell = {
    "backgroundHexColorString", "backgroundOpacity", "borderColor", "borderHexColorString", "borderStyle",
    "borderWidth", "cornerRadius", "fillColor", "fontAlignment", "fontColor", "fontFamily", "fontSize",
    "hoverColorString", "hoverTextColorString", "lineSpacing", "opacity", "responsiveAlignment",
    "responsiveResizeFlag", "sectionColumnSpot", "sectionNumber", "sectionRowSpot", "shadowFlag",
    "textHexColorString", "verticalAlignment"};

// What one class adds to the common round trip. fillOwn runs after the base properties are filled,
// so its values win; checkOwn gets the source first and the copy second. Either may be nullptr,
// which makes an empty std::function that the test passes over.
struct KindCase {
    const char *className;
    std::function<void(SKTGraphic &)> fillOwn;
    std::function<void(const SKTGraphic &, const SKTGraphic &)> checkOwn;
};

class RoundTrip : public ::testing::TestWithParam<KindCase> {};

TEST_P(RoundTrip, PropertiesThenInitKeepsEveryCarriedKey)
{
    const KindCase &c = GetParam();
    SKTGraphicPtr source = SKTGraphic::makeGraphicOfClass(QString::fromLatin1(c.className));
    ASSERT_TRUE(source);
    // Starts from the state that reading gives, which differs from a newly constructed object:
    // selectable, for one, is false after construction and true after reading an empty dictionary.
    source->initWithProperties({});
    fillCarriedProperties(*source);
    if (c.fillOwn)
        c.fillOwn(*source);

    const PropertyDictionary first = source->properties();
    // The class is not part of what a graphic writes about itself, so whoever stores the
    // dictionary has to keep the name beside it, as the next call shows.
    EXPECT_FALSE(first.contains(QStringLiteral("className")));
    SKTGraphicPtr copy = SKTGraphic::graphicWithProperties(source->className(), first);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->className(), source->className());

    for (const QString &key : SKTGraphic::propertyKeys()) {
        // A line writes its two end points and no bounds, so its bounds are left to the checks on
        // those points.
        if (!carried(key) || (key == QLatin1String("bounds") && source->className() == QLatin1String("SKTLine")))
            continue;
        if (key == QLatin1String("slideShowNumber") && source->className() == QLatin1String("SKTText"))
            continue; // a text box always writes -99
        if (key == QLatin1String("fontColor") && source->className() == QLatin1String("SKTImage"))
            continue; // an image always writes black
        if (source->className() == QLatin1String("SKTTable") && kTableStyleFromCell.contains(key))
            continue; // a table takes its style from its first cell
        EXPECT_EQ(copy->value(key), source->value(key)) << c.className << " key " << key.toStdString();
    }
    // Page-local grouping is never carried; pasted graphics are ungrouped.
    EXPECT_EQ(copy->groupNumber(), SKTNone);
    if (c.checkOwn)
        c.checkOwn(*source, *copy);
    // Writing again gives the same dictionary, and writing changed nothing.
    const PropertyDictionary second = copy->properties();
    // The first reading replaces the table's filled style by that of its first cell, so the second
    // dictionary may differ from the first. From then on the style is settled, and reading and
    // writing once more must change nothing.
    if (source->className() == QLatin1String("SKTTable"))
        EXPECT_EQ(comparable(SKTGraphic::graphicWithProperties(source->className(), second)->properties()),
                  comparable(second));
    else
        EXPECT_EQ(comparable(second), comparable(first)) << c.className;
    // Compared last, after the copy was made and changed hands, so a write or read that altered
    // the source or shared its state with the copy would show.
    EXPECT_EQ(comparable(source->properties()), comparable(first));
}

// One colour throughout, in ARGB32, so an expected image can be built again by the same call and
// compared whole.
QImage testImage(QColor color, int w = 4, int h = 3)
{
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(color);
    return i;
}

// The class name in each entry creates the graphic and also names the test. A new kind needs an
// entry here and its name in the list for the empty dictionary.
const KindCase kKindCases[] = {
    {"SKTText",
     [](SKTGraphic &g) {
         auto &t = static_cast<SKTText &>(g);
         t.setTextString(QStringLiteral("Hello\nworld"));
         t.setFontFamily(QStringLiteral("Lato"));
         t.setFontSize(18);
         t.setFontAlignment(2);
         t.setZoomBubbleFlag(1);
         t.setBubbleShape(QStringLiteral("star"));
     },
     [](const SKTGraphic &, const SKTGraphic &g) {
         auto &t = static_cast<const SKTText &>(g);
         EXPECT_EQ(t.textString(), QStringLiteral("Hello\nworld"));
         EXPECT_EQ(t.fontFamily(), QStringLiteral("Lato"));
         EXPECT_EQ(t.fontSize(), 18);
         EXPECT_EQ(t.fontAlignment(), 2);
         EXPECT_EQ(t.zoomBubbleFlag(), 1);
         EXPECT_EQ(t.bubbleShape(), QStringLiteral("star"));
     }},
    {"SKTImage",
     [](SKTGraphic &g) {
         auto &i = static_cast<SKTImage &>(g);
         i.setInputImage(testImage(Qt::red));
         i.setMaskImage(testImage(Qt::gray));
         i.setFlippedHorizontally(true);
         i.setImageName(QStringLiteral("image3"));
         i.setImageType(QStringLiteral("png"));
         // The 10 milliseconds and the UTC zone are there on purpose: a date written only to the
         // second, or read as local time, would not compare equal below.
         i.setImageLastModDate(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
         i.setReflection(0.5);
         i.setSlideShowNumber(SKTNone);
         i.setBubbleFlag(1);
         i.setBubbleShape(QStringLiteral("circle"));
     },
     [](const SKTGraphic &, const SKTGraphic &g) {
         auto &i = static_cast<const SKTImage &>(g);
         // Brought to ARGB32 first, because the picture may come back in another pixel format and
         // QImage compares formats as well as pixels.
         EXPECT_EQ(i.inputImage().convertToFormat(QImage::Format_ARGB32), testImage(Qt::red));
         EXPECT_EQ(i.maskFlag(), 1);
         EXPECT_TRUE(i.flippedHorizontally());
         EXPECT_FALSE(i.flippedVertically());
         EXPECT_EQ(i.imageName(), QStringLiteral("image3"));
         EXPECT_EQ(i.imageLastModDate(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
         EXPECT_DOUBLE_EQ(i.reflection(), 0.5);
         EXPECT_EQ(i.contents().height(), 4); // 3 rows plus half of them mirrored (truncated)
         EXPECT_EQ(i.bubbleShape(), QStringLiteral("circle"));
     }},
    {"SKTLine",
     [](SKTGraphic &g) {
         auto &l = static_cast<SKTLine &>(g);
         // The line begins at the lower right and ends at the upper left. Rebuilding it from a
         // rectangle alone would lose that direction, so the points below must come back in the
         // same order.
         l.setBeginPoint(QPointF(110, 70));
         l.setEndPoint(QPointF(10, 20.5));
         l.setDrawEndArrow(true);
     },
     [](const SKTGraphic &, const SKTGraphic &g) {
         EXPECT_EQ(g.beginPoint(), QPointF(110, 70));
         EXPECT_EQ(g.endPoint(), QPointF(10, 20.5));
         // Only the end arrow was switched on; the pair shows that the two arrows are carried
         // separately.
         EXPECT_TRUE(g.drawEndArrow());
         EXPECT_FALSE(g.drawBeginArrow());
     }},
    {"SKTTable",
     [](SKTGraphic &g) {
         auto &t = static_cast<SKTTable &>(g);
         t.setGridType(QStringLiteral("navbar"));
         t.setNumOfRows(1);
         t.setNumOfColumns(2);
         t.setPadding(5);
         // One cell for each column of the single row, with texts that differ, so that a lost or
         // reordered cell is noticed.
         myTextViewList cells;
         for (int c = 0; c < 2; ++c) {
             auto cell = std::make_shared<myTextView>();
             cell->setColumnSpot(c);
             cell->setWidth(100 + c);
             cell->setText(QStringLiteral("Item %1").arg(c));
             cell->setBackgroundOpacity(1.0f);
             cells.append(cell);
         }
         t.setCellHelperArray(cells);
     },
     [](const SKTGraphic &s, const SKTGraphic &g) {
         auto &t = static_cast<const SKTTable &>(g);
         EXPECT_EQ(t.gridType(), QStringLiteral("navbar"));
         EXPECT_EQ(t.numOfColumns(), 2);
         EXPECT_EQ(t.padding(), 5);
         // A failed ASSERT leaves only this lambda, which is enough to guard the at() calls that
         // follow.
         ASSERT_EQ(t.cellHelperArray().size(), 2);
         EXPECT_EQ(t.cellHelperArray().at(1)->text(), QStringLiteral("Item 1"));
         // The copy has records of its own.
         EXPECT_NE(t.cellHelperArray().at(0), static_cast<const SKTTable &>(s).cellHelperArray().at(0));
     }},
    {"SKTRectangle", nullptr, nullptr},
    {"SKTCircle", nullptr, nullptr},
};

// The class names hold letters only, as the test framework requires of a name suffix.
INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip, ::testing::ValuesIn(kKindCases),
                         [](const auto &info) { return std::string(info.param.className); });

class EmptyDictionary : public ::testing::TestWithParam<const char *> {};

// What a reader gets for keys that are absent. These values also decide how a dictionary that
// lacks newer keys looks once read, so changing one changes such pages.
TEST_P(EmptyDictionary, GivesTheReadDefaults)
{
    SKTGraphicPtr g = SKTGraphic::graphicWithProperties(QString::fromLatin1(GetParam()), {});
    ASSERT_TRUE(g);
    // A line gets its bounds from its end points, so the empty rectangle is not asked of it.
    if (g->className() != QLatin1String("SKTLine")) {
        EXPECT_EQ(g->bounds(), QRectF());
    }
    EXPECT_TRUE(g->drawingFill());
    // Filling is on but the colour is fully transparent, so the fill has no visible effect until a
    // colour is set.
    EXPECT_EQ(g->fillColor().alpha(), 0);
    EXPECT_TRUE(g->drawingStroke());
    EXPECT_DOUBLE_EQ(g->strokeWidth(), 1.0);
    EXPECT_EQ(g->fontColor(), QColor(Qt::black));
    EXPECT_EQ(g->strokeColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(g->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(g->backgroundOpacity(), 1.0);
    EXPECT_FLOAT_EQ(g->lineSpacing(), 1.25f);
    // SKTNone stands for no number at all, as 0 would be a number like the others.
    for (int v : {g->groupNumber(), g->sectionNumber(), g->sectionRowSpot(), g->sectionColumnSpot(),
                  g->galleryNumber(), g->formOptionTag(), g->imageEnlargeFlag()})
        EXPECT_EQ(v, SKTNone);
    EXPECT_EQ(g->carouselSpeed(), 5);
    EXPECT_EQ(g->carouselArrowFlag(), 1);
    EXPECT_EQ(g->carouselIndicatorFlag(), 1);
    EXPECT_EQ(g->linkType(), QStringLiteral("text"));
    EXPECT_EQ(g->linkOption(), QStringLiteral("_self"));
    EXPECT_EQ(g->backgroundHexColorString(), QStringLiteral("CLEAR0"));
    EXPECT_EQ(g->topMarginType(), QStringLiteral("%"));
    EXPECT_EQ(g->leftPaddingLevelString(), QStringLiteral("None"));
    EXPECT_EQ(g->navbarFixedToTopFlag(), QStringLiteral("No"));
    EXPECT_EQ(g->textLineBreakType(), QStringLiteral("Add Line Breaks"));
    EXPECT_TRUE(g->selectable());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EmptyDictionary,
                         ::testing::Values("SKTText", "SKTImage", "SKTLine", "SKTTable", "SKTRectangle", "SKTCircle"));

// Malformed or odd values one by one: some are repaired, some count as absent, and none makes the
// reading fail. The second half looks at the opposite direction, where writing has to fill gaps.
TEST(PropertyDictionary, ValueFormsAndTheirFallbacks)
{
    PropertyDictionary d;
    // A stored false does not switch the fill off: the graphic still reports true below.
    d.insert(QStringLiteral("drawingFill"), false);
    d.insert(QStringLiteral("drawingStroke"), QStringLiteral("0")); // not a number: stroke stays on
    d.insert(QStringLiteral("backgroundOpacity"), QStringLiteral("0.000000"));
    // The fraction is cut off, not rounded, so 7.9 reads as 7.
    d.insert(QStringLiteral("cornerRadius"), QStringLiteral("7.900000"));
    d.insert(QStringLiteral("opacity"), QStringLiteral("0.000000"));
    // Leading spaces are passed over and the digits end at the first letter, which leaves 12.
    d.insert(QStringLiteral("formTag"), QStringLiteral("  12abc"));
    // Text that is no colour, and below it a number where a rectangle belongs, give the same
    // results as absent keys: a clear fill and empty bounds.
    d.insert(QStringLiteral("fillColor"), QStringLiteral("not data"));
    d.insert(QStringLiteral("bounds"), 5);
    auto g = make<SKTRectangle>(d);
    EXPECT_TRUE(g->drawingFill());
    EXPECT_TRUE(g->drawingStroke());
    EXPECT_DOUBLE_EQ(g->backgroundOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(g->cornerRadius(), 7.0);
    EXPECT_DOUBLE_EQ(g->opacity(), 0.0); // a present 0 is kept
    EXPECT_EQ(g->formTag(), 12);
    EXPECT_EQ(g->fillColor().alpha(), 0);
    EXPECT_EQ(g->bounds(), QRectF());

    // Clear colours are written as empty strings and read back as clear / black.
    g->setFontColor(QColor(Qt::transparent));
    const PropertyDictionary out = g->properties();
    EXPECT_EQ(out.value(QStringLiteral("fontColor")), QVariant(QStringLiteral("")));
    EXPECT_EQ(out.value(QStringLiteral("fillColor")), QVariant(QStringLiteral("")));
    // The text form puts the origin first and the size second, each in its own braces.
    EXPECT_EQ(out.value(QStringLiteral("bounds")), QVariant(QStringLiteral("{{0, 0}, {0, 0}}")));
    // Clear does not survive for the font colour: it is written as an empty string, and that reads
    // back as black.
    EXPECT_EQ(make<SKTRectangle>(out)->fontColor(), QColor(Qt::black));

    // Writing fills in missing strings in the dictionary but not on the graphic.
    auto bare = std::make_shared<SKTGraphic>();
    // A null string and the literal text (null) both count as missing when written, though the
    // graphic goes on holding them unchanged, as the last two checks show.
    bare->setLinkType(QString());
    bare->setFormType(QStringLiteral("(null)"));
    const PropertyDictionary bd = bare->properties();
    // Writing puts shape for a missing link type, while reading a dictionary without the key gives
    // text, so the two fallbacks are not interchangeable.
    EXPECT_EQ(bd.value(QStringLiteral("linkType")).toString(), QStringLiteral("shape"));
    EXPECT_EQ(bd.value(QStringLiteral("formType")).toString(), QStringLiteral(""));
    EXPECT_EQ(bd.value(QStringLiteral("link")).toString(), QStringLiteral(""));
    // Not every missing string is filled in: this key is left out altogether, and a reader then
    // applies its own default.
    EXPECT_FALSE(bd.contains(QStringLiteral("backgroundHexColorString")));
    EXPECT_TRUE(bare->linkType().isNull());
    EXPECT_EQ(bare->formType(), QStringLiteral("(null)"));
}

// The state straight after construction, without any dictionary read, and what copy() takes along
// from it.
TEST(PropertyDictionary, InitValuesAndCopy)
{
    auto g = std::make_shared<SKTText>();
    EXPECT_EQ(g->groupNumber(), SKTNone); // never group 0
    EXPECT_FALSE(g->selectable());
    EXPECT_EQ(g->linkType(), QStringLiteral("text"));
    EXPECT_EQ(g->fillColorIndex(), SKTNone);
    EXPECT_EQ(g->sectionHandleWidth(), 30);

    g->setBounds(QRectF(1, 2, 30, 40));
    // Width is a part of the bounds and not a value of its own: position and height stay, and only
    // 30 becomes 99.
    g->setWidth(99);
    EXPECT_EQ(g->bounds(), QRectF(1, 2, 99, 40));
    g->setStrokeWidth(4);
    g->setLinkType(QStringLiteral("shape"));
    g->setGroupNumber(5);
    SKTGraphicPtr c = g->copy();
    EXPECT_EQ(c->className(), QStringLiteral("SKTText"));
    EXPECT_EQ(c->bounds(), g->bounds());
    EXPECT_DOUBLE_EQ(c->strokeWidth(), 4);
    // copy() keeps the geometry and the stroke but resets the link type and the group set above.
    // The dictionary round trip does keep the link type, so one cannot stand in for the other.
    EXPECT_EQ(c->linkType(), QStringLiteral("text"));
    EXPECT_EQ(c->groupNumber(), SKTNone);
}

// Whether a read object can be selected follows the page it is read into,
// never the page a window in front shows.
TEST(PropertyDictionary, BaseTemplateObjectsSelectableOnlyOnTheBaseTemplatePage)
{
    // Selection is refused in one situation only: the object comes from basetemplate and is read
    // into a named page that is not basetemplate. With no page given it stays selectable, whatever
    // is in front.
    const struct
    {
        const char *templateName;
        std::optional<QString> onPage;
        std::optional<QString> front; // the page of the window in front
        bool selectable;
    } cases[] = {
        {"basetemplate", std::nullopt, std::nullopt, true},
        {"basetemplate", QStringLiteral("index"), std::nullopt, false},
        {"basetemplate", QStringLiteral("index"), QStringLiteral("basetemplate"), false},
        {"basetemplate", QStringLiteral("basetemplate"), QStringLiteral("index"), true},
        {"basetemplate", std::nullopt, QStringLiteral("index"), true},
        {"other", QStringLiteral("index"), QStringLiteral("index"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + " on " + c.onPage.value_or("(none)").toStdString() + ", "
                     + c.front.value_or("(none)").toStdString() + " in front");
        // The window in front shows a page of its own.
        FakePageContext ctx;
        // The context is declared before the document that gets its address, so it is destroyed
        // after it.
        ctx.pageName = c.front;
        SKTDocument front;
        if (c.front)
            front.attachPageContext(&ctx);
        const PropertyDictionary d{{QStringLiteral("templateName"), QString::fromLatin1(c.templateName)}};
        // Both ways of reading must follow the same rule: this one is given the class beside the
        // dictionary, the one below finds it under className.
        EXPECT_EQ(SKTGraphic::graphicWithProperties(QStringLiteral("SKTText"), d, c.onPage)->selectable(), c.selectable);
        PropertyDictionary named = d;
        named.insert(QStringLiteral("className"), QStringLiteral("SKTRectangle"));
        EXPECT_EQ(SKTGraphic::graphicWithDictionary(named, c.onPage)->selectable(), c.selectable);
    }
}

TEST(PropertyDictionary, GraphicsWithPropertiesSkipsUnknownEntries)
{
    QVariantList list;
    list << QVariantMap{{QStringLiteral("className"), QStringLiteral("SKTCircle")}}
         << QVariant(QStringLiteral("not a dictionary"))
         << QVariantMap{{QStringLiteral("className"), QStringLiteral("NoSuchClass")}}
         << QVariantMap{{QStringLiteral("className"), 3}}
         << QVariantMap{{QStringLiteral("className"), QStringLiteral("SKTLine")}};
    const SKTGraphicList gs = SKTGraphic::graphicsWithProperties(list);
    // Of the five entries only the first and last name a known class. The plain string, the
    // unknown name and the number in place of a name are passed over without ending the list, and
    // the order of the rest is kept.
    ASSERT_EQ(gs.size(), 2);
    EXPECT_EQ(gs[0]->className(), QStringLiteral("SKTCircle"));
    EXPECT_EQ(gs[1]->className(), QStringLiteral("SKTLine"));
}

TEST(PropertyDictionary, LineAndTableForms)
{
    auto line = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{110, 70}")},
                               {QStringLiteral("endPoint"), QStringLiteral("{10, 20}")},
                               {QStringLiteral("borderStyle"), QStringLiteral("dashed")}});
    // The bounds span the two points: the smaller x and y give 10 and 20, the distances 100 and
    // 50. Since the line begins at x 110 and ends at 10, it does not point right.
    EXPECT_EQ(line->bounds(), QRectF(10, 20, 100, 50));
    EXPECT_FALSE(line->pointsRight());
    EXPECT_EQ(line->beginPoint(), QPointF(110, 70));
    EXPECT_EQ(line->borderWidth(), 1); // a dashed line of width 0 gets width 1
    const PropertyDictionary ld = line->properties();
    EXPECT_FALSE(ld.contains(QStringLiteral("bounds")));
    // An arrow that is off is still written, as 0, not left out.
    EXPECT_EQ(ld.value(QStringLiteral("drawEndArrow")).toString(), QStringLiteral("0"));

    auto cell = std::make_shared<myTextView>();
    cell->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    cell->setTextAlignment(QStringLiteral("justify"));
    cell->setBorderLine(QStringLiteral("dotted"));
    auto table = make<SKTTable>({{QStringLiteral("cellArray"), QVariant::fromValue(myTextViewList{cell})}});
    EXPECT_EQ(table->gridType(), QStringLiteral("table"));
    EXPECT_EQ(table->cellHelperArray().first(), cell); // records handed in are used as they are
    EXPECT_FLOAT_EQ(cell->backgroundOpacity(), 1.0f);
    // The style is read off the first cell and translated: justify becomes alignment 3, dotted the
    // border style and CLEAR0 a fill with alpha 0.
    EXPECT_EQ(table->fontAlignment(), 3);
    EXPECT_EQ(table->borderStyle(), QStringLiteral("dotted"));
    EXPECT_EQ(table->fillColor().alpha(), 0);
}

TEST(PropertyDictionary, ChangeNotificationCarriesOldValue)
{
    // Keeps each notice in order of arrival, since the order is part of what is checked. It is
    // declared before the graphic that holds a pointer to it, and so outlives it.
    struct Recorder : SKTGraphicObserver {
        QList<QPair<QString, QVariant>> seen;
        void graphicDidChange(SKTGraphic &, const QString &key, const QVariant &old) override { seen.append({key, old}); }
    } rec;
    auto g = std::make_shared<SKTRectangle>();
    g->setBounds(QRectF(0, 0, 10, 10));
    // Added after the first setBounds, so that only the move below is recorded.
    g->addObserver(&rec);
    g->setXPosition(5);
    // The bounds once, then the four keys read from them, each with its old value.
    ASSERT_EQ(rec.seen.size(), 5);
    EXPECT_EQ(rec.seen[0].first, QStringLiteral("bounds"));
    EXPECT_EQ(rec.seen[0].second.toRectF(), QRectF(0, 0, 10, 10));
    EXPECT_EQ(rec.seen[1].first, QStringLiteral("xPosition"));
    EXPECT_DOUBLE_EQ(rec.seen[1].second.toDouble(), 0.0);
    // Only x moved, yet the width is announced too, with an old value of 10 that equals the new
    // one. An observer therefore cannot take a notice as proof that the value differs.
    EXPECT_EQ(rec.seen[3].first, QStringLiteral("width"));
    EXPECT_DOUBLE_EQ(rec.seen[3].second.toDouble(), 10.0);
    rec.seen.clear();
    g->setColor(Qt::red); // fill is off: two changes, fill first
    ASSERT_EQ(rec.seen.size(), 2);
    EXPECT_EQ(rec.seen[0].first, QStringLiteral("drawingFill"));
    EXPECT_EQ(rec.seen[1].first, QStringLiteral("fillColor"));
    g->removeObserver(&rec);
    g->setOpacity(0.5);
    // Still the two notices from setColor: after removal the opacity change reaches the recorder
    // no more.
    EXPECT_EQ(rec.seen.size(), 2);
    // A property without a name to show gives an empty string, so a caller can tell it from one
    // that has a name.
    EXPECT_TRUE(g->presentablePropertyNameForKey(QStringLiteral("opacity")).isEmpty());
    EXPECT_EQ(g->presentablePropertyNameForKey(QStringLiteral("fillColor")), QStringLiteral("Fill Color"));
}

TEST(PropertyDictionary, BoundsUnions)
{
    auto a = std::make_shared<SKTRectangle>();
    auto b = std::make_shared<SKTRectangle>();
    a->setBounds(QRectF(5, 5, 0, 0));
    b->setBounds(QRectF(50, 50, 0, 0));
    // A single graphic gives back its own rectangle, even one without size, so its position is not
    // lost.
    EXPECT_EQ(SKTGraphic::boundsOfGraphics({a}), QRectF(5, 5, 0, 0));
    // Two rectangles without size give the empty rectangle at the origin, not a box from 5, 5 to
    // 50, 50.
    EXPECT_EQ(SKTGraphic::boundsOfGraphics({a, b}), QRectF());
    b->setBounds(QRectF(50, 50, 10, 10));
    a->setBounds(QRectF(0, 0, 10, 10));
    // The gap between the two is included: 0 to 10 and 50 to 60 make one square of side 60.
    EXPECT_EQ(SKTGraphic::boundsOfGraphics({a, b}), QRectF(0, 0, 60, 60));
    EXPECT_EQ(SKTGraphic::boundsOfGraphics({}), QRectF());
}

} // namespace
