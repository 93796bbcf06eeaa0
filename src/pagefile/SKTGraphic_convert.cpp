// The last step of a stored-page read: the holder records become
// PropertyDictionary values (one per object, each naming its class) and
// then graphics. Filling a holder's gaps writes the defaults into the holder
// itself, so the cells, pictures and slides that grids keep come out of a
// read complete.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTGraphic.h"
#include "model/SKTImage.h"
#include "model/SKTPropertyForms.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "pagefile/GalleryGridView.h"
#include "pagefile/LineView.h"
#include "pagefile/OuterSlideShow.h"
#include "pagefile/TableGridView.h"

#include <QSet>
#include <QTextDocument>
#include <cmath>

namespace {

using TransformViewList = QList<TransformViewPtr>;
using myTextViewList = QList<myTextViewPtr>;

// Marks a text holder without a background. textProperties turns an empty background, this word
// and "(null)" into this one word, paired with a transparent fill colour.
const QString kClearColour = QStringLiteral("CLEAR0");
const QString kBlackHex = QStringLiteral("000000");
// Unit given to a text holder's padding or margin when it names none. The amounts themselves are
// written separately by putBoxValues.
const QString kPixel = QStringLiteral("pixel");
// Default for the padding and margin level strings, and also for a table's parallax effect.
const QString kLevelNone = QStringLiteral("None");
const QString kSelf = QStringLiteral("_self");
const QString kText = QStringLiteral("text");
// The border word written for a holder that was given none.
const QString kNoBorder = QStringLiteral("none");

// Whole numbers go into the dictionaries as text. The wide parameter takes int fields and list
// sizes alike, so a slide count needs no cast.
QString d(qint64 v)
{
    return SKTForms::intString(v);
}

QString f(double v)
{
    return SKTForms::fractionString(v);
}

// Strict form of a flag: 1 gives "1", while 0, 2 and -1 all give "0". flagNotZero would give "1"
// for 2 and -1, so the two are interchangeable only where the caller has already reduced its value
// to 0 or 1.
QString flagIsOne(int v)
{
    return v == 1 ? QStringLiteral("1") : QStringLiteral("0");
}

QString flagNotZero(int v)
{
    return v != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

// A missing string is written as the empty one, so every dictionary holds
// every key of its kind with a string value.
QString s(const QString &v)
{
    // Qt tells a null QString from an empty one. Both come out as "" here, and anything else
    // passes unchanged.
    return v.isNull() ? QStringLiteral("") : v;
}

// A string the holder's creator left unset is left out, so the graphic
// takes its own default for it.
void putIfSet(QVariantMap &m, const QString &key, const QString &v)
{
    // The test is for null, not empty: a string deliberately set to "" is still written and so
    // overrides the graphic's default. A missing key and an empty value therefore mean different
    // things to the reader.
    if (!v.isNull())
        m.insert(key, v);
}

QVariant archivedColorFromHex(const QString &hex)
{
    return SKTForms::archiveColor(DataCentre::colorWithHexString(hex));
}

// Turns the alignment word into its number. The match is exact and case-sensitive, so "left", a
// missing word and an unknown one such as "Center" all end as 0.
int alignmentCode(const QString &alignment)
{
    if (alignment == QLatin1String("center"))
        return 1;
    if (alignment == QLatin1String("right"))
        return 2;
    if (alignment == QLatin1String("justify"))
        return 3;
    return 0;
}

// The point size of a holder's inner font; fonts sized in pixels (table
// cells) count their pixel size.
double pointSizeOf(const QFont &font)
{
    // QFont reports -1 for the size it was not set with. A font set to 14 pixels has pointSizeF -1
    // and pixelSize 14, so this gives 14.0; the max keeps a -1 pixel size from being written as a
    // negative size.
    return font.pointSizeF() > 0 ? font.pointSizeF() : double(std::max(font.pixelSize(), 0));
}

// Box-model rows shared by text, image and grid holders.
template <class H>
void putBoxValues(QVariantMap &m, const H &h)
{
    // H can be any holder class with these getters. Values, units and levels are put by separate
    // helpers because the kinds differ: text and tables write all three groups, images write
    // values and units but no levels.
    m.insert(QStringLiteral("topPadding"), d(h.topPadding()));
    m.insert(QStringLiteral("bottomPadding"), d(h.bottomPadding()));
    m.insert(QStringLiteral("leftPadding"), d(h.leftPadding()));
    m.insert(QStringLiteral("rightPadding"), d(h.rightPadding()));
    m.insert(QStringLiteral("topMargin"), d(h.topMargin()));
    m.insert(QStringLiteral("bottomMargin"), d(h.bottomMargin()));
    m.insert(QStringLiteral("leftMargin"), d(h.leftMargin()));
    m.insert(QStringLiteral("rightMargin"), d(h.rightMargin()));
}

template <class H>
void putUnitStrings(QVariantMap &m, const H &h)
{
    // A text holder arrives with its units already filled by fillUnitStrings. Tables and images do
    // not pass through that function, so a null unit of theirs is written as the empty string and
    // not as "pixel".
    m.insert(QStringLiteral("topPaddingType"), s(h.topPaddingType()));
    m.insert(QStringLiteral("bottomPaddingType"), s(h.bottomPaddingType()));
    m.insert(QStringLiteral("leftPaddingType"), s(h.leftPaddingType()));
    m.insert(QStringLiteral("rightPaddingType"), s(h.rightPaddingType()));
    m.insert(QStringLiteral("topMarginType"), s(h.topMarginType()));
    m.insert(QStringLiteral("bottomMarginType"), s(h.bottomMarginType()));
    m.insert(QStringLiteral("leftMarginType"), s(h.leftMarginType()));
    m.insert(QStringLiteral("rightMarginType"), s(h.rightMarginType()));
}

template <class H>
void putLevelStrings(QVariantMap &m, const H &h)
{
    // Both callers, textProperties and tableProperties, run fillLevelStrings on the same holder
    // first, so a level that was missing reads "None" here.
    m.insert(QStringLiteral("topPaddingLevelString"), s(h.topPaddingLevelString()));
    m.insert(QStringLiteral("bottomPaddingLevelString"), s(h.bottomPaddingLevelString()));
    m.insert(QStringLiteral("leftPaddingLevelString"), s(h.leftPaddingLevelString()));
    m.insert(QStringLiteral("rightPaddingLevelString"), s(h.rightPaddingLevelString()));
    m.insert(QStringLiteral("topMarginLevelString"), s(h.topMarginLevelString()));
    m.insert(QStringLiteral("bottomMarginLevelString"), s(h.bottomMarginLevelString()));
    m.insert(QStringLiteral("leftMarginLevelString"), s(h.leftMarginLevelString()));
    m.insert(QStringLiteral("rightMarginLevelString"), s(h.rightMarginLevelString()));
}

// Sets an empty or missing string field of `h` to `def`.
#define FILL_EMPTY(h, name, Name, def) \
    if ((h).name().isEmpty())          \
        (h).set##Name(def);

template <class H>
void fillUnitStrings(H &h)
{
    // FILL_EMPTY carries its own semicolon, so its uses have none. It tests isEmpty, so it
    // replaces "" as well as null, unlike the isNull checks in textProperties, which leave a
    // deliberately empty string alone.
    FILL_EMPTY(h, topPaddingType, TopPaddingType, kPixel)
    FILL_EMPTY(h, bottomPaddingType, BottomPaddingType, kPixel)
    FILL_EMPTY(h, rightPaddingType, RightPaddingType, kPixel)
    FILL_EMPTY(h, leftPaddingType, LeftPaddingType, kPixel)
    FILL_EMPTY(h, topMarginType, TopMarginType, kPixel)
    FILL_EMPTY(h, bottomMarginType, BottomMarginType, kPixel)
    FILL_EMPTY(h, leftMarginType, LeftMarginType, kPixel)
    FILL_EMPTY(h, rightMarginType, RightMarginType, kPixel)
}

template <class H>
void fillLevelStrings(H &h)
{
    // Changes the holder itself, so it has to run before putLevelStrings reads the same fields
    // into the dictionary.
    FILL_EMPTY(h, topPaddingLevelString, TopPaddingLevelString, kLevelNone)
    FILL_EMPTY(h, bottomPaddingLevelString, BottomPaddingLevelString, kLevelNone)
    FILL_EMPTY(h, rightPaddingLevelString, RightPaddingLevelString, kLevelNone)
    FILL_EMPTY(h, leftPaddingLevelString, LeftPaddingLevelString, kLevelNone)
    FILL_EMPTY(h, topMarginLevelString, TopMarginLevelString, kLevelNone)
    FILL_EMPTY(h, bottomMarginLevelString, BottomMarginLevelString, kLevelNone)
    FILL_EMPTY(h, leftMarginLevelString, LeftMarginLevelString, kLevelNone)
    FILL_EMPTY(h, rightMarginLevelString, RightMarginLevelString, kLevelNone)
}

template <class H>
void putSectionFields(QVariantMap &m, const H &h)
{
    // Shared by text, images and slideshows. Tables and galleries do not write these keys.
    m.insert(QStringLiteral("sectionNumber"), d(h.sectionNumber()));
    m.insert(QStringLiteral("sectionRowSpot"), d(h.sectionRowSpot()));
    m.insert(QStringLiteral("sectionColumnSpot"), d(h.sectionColumnSpot()));
}

template <class H>
void putShadowAndRotation(QVariantMap &m, const H &h)
{
    m.insert(QStringLiteral("shadowRadius"), f(h.shadowRadius()));
    m.insert(QStringLiteral("shadowHorizontalOffset"), f(h.shadowHorizontalOffset()));
    m.insert(QStringLiteral("shadowVerticalOffset"), f(h.shadowVerticalOffset()));
    m.insert(QStringLiteral("rotationAngle"), f(h.rotationAngle()));
}

// The members of one grid, found over the whole list whatever their place.
template <class Ptr, class Pred>
QList<Ptr> membersOf(const HolderViewList &holders, Pred pred)
{
    // The list holds pointers to the holders, not copies of them: a flag or text storage set
    // through a member is seen by whoever else holds it. Members keep their order in the holder
    // list.
    QList<Ptr> out;
    for (const HolderView &h : holders) {
        // get_if gives null for a holder of another kind, and *p rules out an empty pointer of the
        // right kind. Both tests must come before pred, which is handed the dereferenced holder.
        if (const Ptr *p = std::get_if<Ptr>(&h); p && *p && pred(**p))
            out.append(*p);
    }
    return out;
}

// Fills the holder's gaps, then copies its fields into the dictionary. forEachDictionary calls it
// for table cells too and drops their dictionary, since a cell needs the filling alone: its table
// points at the holder and reads it later.
QVariantMap textProperties(myTextView &h, const QString &templateName)
{
    // Gaps first; each default stays in the holder.
    if (h.link().isNull())
        h.setLink(QStringLiteral(""));
    // Only a null option becomes "_self"; an option set to the empty string stays empty.
    if (h.linkOption().isNull())
        h.setLinkOption(kSelf);
    // The colour is taken before the default goes in. For a missing string, borderColor is
    // whatever colorWithHexString makes of a null string, while the hex entry reads "000000".
    // Swapping the two steps would change the archived colour of such holders.
    const QColor borderColor = DataCentre::colorWithHexString(h.borderHexColorString());
    if (h.borderHexColorString().isNull())
        h.setBorderHexColorString(kBlackHex);
    QColor fillColor;
    const QString bg = h.backgroundHexColorString();
    // The marker words are caught before any parsing, so "CLEAR0" and "(null)" never reach
    // colorWithHexString as if they were hex digits. The fill colour and the stored word are set
    // together and so agree.
    if (bg.isEmpty() || bg == kClearColour || bg == QLatin1String("(null)")) {
        fillColor = QColor(Qt::transparent);
        h.setBackgroundHexColorString(kClearColour);
    } else {
        fillColor = DataCentre::colorWithHexString(bg);
    }
    if (h.linkType().isNull())
        h.setLinkType(kText);
    if (h.hoverColorString().isNull())
        h.setHoverColorString(QStringLiteral(""));
    if (h.hoverTextColorString().isNull())
        h.setHoverTextColorString(QStringLiteral(""));
    // Whether a text is a form field decides where it ends up: a non-empty form type clears the
    // table number just below, and forEachDictionary then treats the holder as a free object.
    if (h.formType().isNull())
        h.setFormType(QStringLiteral(""));
    // A form field is never a table cell.
    if (!h.formType().isEmpty())
        h.setTableNumber(SKTNone);
    FILL_EMPTY(h, bubbleShape, BubbleShape, QStringLiteral(""))
    fillUnitStrings(h);
    fillLevelStrings(h);
    FILL_EMPTY(h, onClickShowString, OnClickShowString, QStringLiteral(""))
    FILL_EMPTY(h, onClickHideString, OnClickHideString, QStringLiteral(""))
    FILL_EMPTY(h, textLineBreakType, TextLineBreakType, QStringLiteral(""))

    const MTextView &inner = h.textView();
    // From here the holder is only read. Fields filled above, such as link, linkOption and
    // formType, are inserted directly; those without a default, such as textType, go through s()
    // so that a null one is written as "".
    QVariantMap m;
    m.insert(QStringLiteral("className"), QStringLiteral("SKTText"));
    m.insert(QStringLiteral("verticalAlignment"), d(h.verticalAlignment()));
    m.insert(QStringLiteral("borderColor"), SKTForms::archiveColor(borderColor));
    m.insert(QStringLiteral("borderHexColorString"), h.borderHexColorString());
    m.insert(QStringLiteral("borderWidth"), d(h.borderWidth()));
    m.insert(QStringLiteral("manualLayerIndex"), d(h.manualLayerIndex()));
    m.insert(QStringLiteral("matchScreenFlag"), flagIsOne(h.matchScreenFlag() ? 1 : 0));
    m.insert(QStringLiteral("groupNumber"), d(h.groupNumber()));
    m.insert(QStringLiteral("bounds"), SKTForms::stringFromRect(h.frame()));
    m.insert(QStringLiteral("fontAlignment"), d(alignmentCode(h.textAlignment())));
    m.insert(QStringLiteral("cornerRadius"), f(h.cornerRadius()));
    // One holder colour serves two keys, fontColor and textHexColorString, so a change to how it
    // is written has to be made to both.
    m.insert(QStringLiteral("fontColor"), s(h.textColorString()));
    m.insert(QStringLiteral("textHexColorString"), s(h.textColorString()));
    m.insert(QStringLiteral("backgroundHexColorString"), h.backgroundHexColorString());
    m.insert(QStringLiteral("fillColor"), SKTForms::archiveColor(fillColor));
    m.insert(QStringLiteral("fontSize"), f(pointSizeOf(inner.font())));
    // The family name kept on the holder wins. The inner font's family is used only when that name
    // is empty, for example when the holder was given a font but no name.
    m.insert(QStringLiteral("fontFamily"), h.familyName().isEmpty() ? s(inner.font().family()) : h.familyName());
    // The border style comes from the inner text view, not the holder. The "none" default goes
    // into the dictionary alone and is not written back, unlike the gaps filled above.
    m.insert(QStringLiteral("borderStyle"), inner.borderLine().isEmpty() ? kNoBorder : inner.borderLine());
    m.insert(QStringLiteral("opacity"), f(h.alphaValue()));
    m.insert(QStringLiteral("shadowFlag"), flagNotZero(h.shadowFlag() ? 1 : 0));
    m.insert(QStringLiteral("link"), h.link());
    m.insert(QStringLiteral("textString"), s(inner.string()));
    m.insert(QStringLiteral("textType"), s(h.textType()));
    // A text has no picture date, slideshow or alt text. The keys are written with fixed blank
    // values so that the dictionary still holds them.
    m.insert(QStringLiteral("imageLastModDate"), QStringLiteral(""));
    m.insert(QStringLiteral("slideShowNumber"), d(SKTNone));
    m.insert(QStringLiteral("moveLock"), d(h.moveLock() ? 1 : 0));
    m.insert(QStringLiteral("shapeFlag"), d(h.shapeFlag()));
    m.insert(QStringLiteral("altText"), QStringLiteral(""));
    m.insert(QStringLiteral("linkOption"), h.linkOption());
    m.insert(QStringLiteral("linkType"), h.linkType());
    m.insert(QStringLiteral("scrollFlag"), flagIsOne(h.scrollFlag()));
    m.insert(QStringLiteral("templateName"), templateName);
    m.insert(QStringLiteral("hoverColorString"), h.hoverColorString());
    m.insert(QStringLiteral("hoverTextColorString"), h.hoverTextColorString());
    m.insert(QStringLiteral("formType"), h.formType());
    // These two marker keys are present only when the holder reports the state, and their value is
    // a bool, not a string like the flags around them. Absence means false.
    if (h.formTypeStoredUnset())
        m.insert(SKTGraphic::kFormTypeStoredUnsetKey, true);
    if (h.backgroundOpacityStoredZero())
        m.insert(SKTGraphic::kBackgroundOpacityStoredZeroKey, true);
    m.insert(QStringLiteral("formTag"), d(h.formTag()));
    m.insert(QStringLiteral("formRequiredFlag"), d(h.formRequiredFlag()));
    m.insert(QStringLiteral("formOptionTag"), d(h.formOptionTag()));
    m.insert(QStringLiteral("snippetFormatFlag"), d(h.snippetFormatFlag() ? 1 : 0));
    m.insert(QStringLiteral("zoomBubbleFlag"), d(h.zoomBubbleFlag()));
    m.insert(QStringLiteral("lineSpacing"), f(h.lineSpacing()));
    m.insert(QStringLiteral("bubbleShape"), h.bubbleShape());
    putShadowAndRotation(m, h);
    m.insert(QStringLiteral("backgroundOpacity"), f(h.backgroundOpacity()));
    m.insert(QStringLiteral("responsiveResizeFlag"), d(h.responsiveResizeFlag()));
    m.insert(QStringLiteral("responsiveAlignment"), d(h.responsiveAlignment()));
    putSectionFields(m, h);
    m.insert(QStringLiteral("markAsReplyToEmailFlag"), d(h.markAsReplyToEmailFlag()));
    putBoxValues(m, h);
    putUnitStrings(m, h);
    putLevelStrings(m, h);
    m.insert(QStringLiteral("onClickShowString"), h.onClickShowString());
    m.insert(QStringLiteral("onClickHideString"), h.onClickHideString());
    m.insert(QStringLiteral("textLineBreakType"), h.textLineBreakType());
    m.insert(QStringLiteral("textHeight"), d(h.textHeight()));
    m.insert(QStringLiteral("maxWidth"), d(h.maxWidth()));
    m.insert(QStringLiteral("hTag"), d(h.hTag()));
    return m;
}

QVariantMap galleryProperties(const GalleryGridView &g, const HolderViewList &holders, const QString &templateName)
{
    // A picture that carries both this gallery's number and a table number belongs to the table
    // and is left out here. Gathering it in both places would show it twice.
    const TransformViewList images = membersOf<TransformViewPtr>(holders, [&g](const TransformView &i) {
        return i.galleryNumber() == g.galleryNumber() && i.tableNumber() == SKTNone;
    });
    QVariantMap m;
    m.insert(QStringLiteral("className"), QStringLiteral("SKTGalleryGrid"));
    // The variant holds a list of holder pointers, and its reader must ask for exactly this list
    // type. Gaps filled later in a member are visible through it, so the dictionary may be built
    // before its pictures are visited.
    m.insert(QStringLiteral("imageArray"), QVariant::fromValue(images));
    m.insert(QStringLiteral("shadowFlag"), d(g.shadowFlag()));
    m.insert(QStringLiteral("backdropLightingFlag"), d(g.backdropLightingFlag()));
    m.insert(QStringLiteral("moveLock"), d(g.moveLock()));
    m.insert(QStringLiteral("groupNumber"), d(g.groupNumber()));
    m.insert(QStringLiteral("numOfGalleryRows"), d(g.numOfGalleryRows()));
    m.insert(QStringLiteral("numOfGalleryColumns"), d(g.numOfGalleryColumns()));
    m.insert(QStringLiteral("padding"), d(g.padding()));
    m.insert(QStringLiteral("bounds"), SKTForms::stringFromRect(g.frame()));
    m.insert(QStringLiteral("scrollFlag"), flagIsOne(g.scrollFlag()));
    m.insert(QStringLiteral("manualLayerIndex"), d(g.manualLayerIndex()));
    m.insert(QStringLiteral("templateName"), templateName);
    m.insert(QStringLiteral("linkType"), kText);
    return m;
}

QVariantMap tableProperties(TableGridView &t, const HolderViewList &holders, const QString &templateName)
{
    // Cells are matched on the table number alone and stay in holder order; their row and column
    // are not looked at here.
    const myTextViewList cells = membersOf<myTextViewPtr>(
        holders, [&t](const myTextView &c) { return c.tableNumber() == t.tableNumber(); });
    // Each cell gets a text storage of its own, made from its plain text.
    for (const myTextViewPtr &cell : cells) {
        // A fresh document per cell replaces whatever storage the cell had. Sharing one document
        // between cells would make an edit in one change the others. Only characters are carried
        // over, as setPlainText takes no formatting.
        auto storage = std::make_shared<QTextDocument>();
        storage->setPlainText(cell->textView().string());
        cell->setTextStorage(storage);
    }

    TransformViewList pictures;
    TransformViewList backgrounds;
    {
        // Every edition's sections keep their background picture; only
        // some editions put pictures into cells.
        const bool cellPictures = EditionSettings::shared().tablesHoldImages;
        // Background and cell pictures carry the same table number, so they are fetched together
        // and told apart by position in the loop below.
        const TransformViewList members = membersOf<TransformViewPtr>(
            holders, [&t](const TransformView &i) { return i.tableNumber() == t.tableNumber(); });
        for (const TransformViewPtr &picture : members) {
            // A background has neither a row nor a column. With only one of them set, say row 0
            // and no column, the picture counts as a cell picture.
            if (picture->rowSpot() == SKTNone && picture->columnSpot() == SKTNone) {
                // Background pictures are used at single resolution.
                picture->setForceNonRetinaFlag(true);
                backgrounds.append(picture);
            } else if (cellPictures) {
                // In an edition without cell pictures the picture is dropped here. It does not
                // come back as a free image either, because forEachDictionary keeps any picture
                // with a table number out of the free ones.
                pictures.append(picture);
            }
        }
    }

    // Levels are filled for a table but units are not, so putUnitStrings below writes a missing
    // unit as "".
    fillLevelStrings(t);
    FILL_EMPTY(t, parallaxScrollEffect, ParallaxScrollEffect, kLevelNone)
    FILL_EMPTY(t, videoBackground, VideoBackground, QStringLiteral(""))
    // A section without a video is written "(null)"; read back as a name it
    // would replace the background picture with a video of that name.
    if (t.videoBackground() == QLatin1String("(null)"))
        t.setVideoBackground(QString());

    QVariantMap m;
    m.insert(QStringLiteral("className"), QStringLiteral("SKTTable"));
    // Absent when the section has no background picture, whereas imageArray and cellArray are
    // written even when their lists are empty.
    if (!backgrounds.isEmpty())
        m.insert(QStringLiteral("tableBackgroundArray"), QVariant::fromValue(backgrounds));
    putIfSet(m, QStringLiteral("hoverPhotoCaptionStyle"), t.hoverPhotoCaptionStyle());
    putIfSet(m, QStringLiteral("navbarFixedToTopFlag"), t.navbarFixedToTopFlag());
    putIfSet(m, QStringLiteral("navbarCenteredFlag"), t.navbarCenteredFlag());
    m.insert(QStringLiteral("sectionIDString"), s(t.sectionIDString()));
    // The "table" default is for the dictionary only; the holder's own gridType stays empty.
    m.insert(QStringLiteral("gridType"), t.gridType().isEmpty() ? QStringLiteral("table") : t.gridType());
    m.insert(QStringLiteral("sameWidthForAllColumnsFlag"), d(t.sameWidthForAllColumnsFlag()));
    m.insert(QStringLiteral("sameHeightForAllRowsFlag"), d(t.sameHeightForAllRowsFlag()));
    m.insert(QStringLiteral("initialLaunchStateFlag"), d(t.initialLaunchStateFlag()));
    putBoxValues(m, t);
    m.insert(QStringLiteral("groupNumber"), d(t.groupNumber()));
    m.insert(QStringLiteral("manualLayerIndex"), d(t.manualLayerIndex()));
    m.insert(QStringLiteral("moveLock"), d(t.moveLock()));
    m.insert(QStringLiteral("numOfRows"), d(t.numOfRows()));
    m.insert(QStringLiteral("numOfColumns"), d(t.numOfColumns()));
    m.insert(QStringLiteral("padding"), d(t.padding()));
    m.insert(QStringLiteral("scrollFlag"), flagIsOne(t.scrollFlag()));
    m.insert(QStringLiteral("imageArray"), QVariant::fromValue(pictures));
    m.insert(QStringLiteral("cellArray"), QVariant::fromValue(cells));
    m.insert(QStringLiteral("bounds"), SKTForms::stringFromRect(t.frame()));
    // What the model finds before the first cell gives the table its look.
    m.insert(QStringLiteral("fontSize"), QStringLiteral("28"));
    m.insert(QStringLiteral("fontFamily"), QStringLiteral("Anton"));
    m.insert(QStringLiteral("textHexColorString"), QStringLiteral("4f4c4c"));
    m.insert(QStringLiteral("borderStyle"), QStringLiteral("dashed"));
    m.insert(QStringLiteral("opacity"), QStringLiteral("1.0"));
    m.insert(QStringLiteral("shadowFlag"), QStringLiteral("0"));
    m.insert(QStringLiteral("reflection"), QStringLiteral("0"));
    m.insert(QStringLiteral("templateName"), templateName);
    m.insert(QStringLiteral("linkType"), kText);
    putUnitStrings(m, t);
    putLevelStrings(m, t);
    m.insert(QStringLiteral("parallaxScrollEffect"), t.parallaxScrollEffect());
    m.insert(QStringLiteral("videoBackground"), t.videoBackground());
    m.insert(QStringLiteral("dropdownMenuShowBrandFlag"), d(t.dropdownMenuShowBrandFlag()));
    m.insert(QStringLiteral("navbarShadowFlag"), d(t.navbarShadowFlag()));
    m.insert(QStringLiteral("tableStyleFlag"), d(t.tableStyleFlag()));
    putIfSet(m, QStringLiteral("carouselArrowColor"), t.carouselArrowColor());
    putIfSet(m, QStringLiteral("carouselIndicatorColor"), t.carouselIndicatorColor());
    putIfSet(m, QStringLiteral("carouselStyle"), t.carouselStyle());
    m.insert(QStringLiteral("carouselArrowFlag"), d(t.carouselArrowFlag()));
    m.insert(QStringLiteral("carouselIndicatorFlag"), d(t.carouselIndicatorFlag()));
    m.insert(QStringLiteral("carouselAutoPlayFlag"), d(t.carouselAutoPlayFlag()));
    m.insert(QStringLiteral("carouselSpeed"), d(t.carouselSpeed()));
    m.insert(QStringLiteral("maxWidth"), d(t.maxWidth()));
    m.insert(QStringLiteral("sectionColumnPadding"), d(t.sectionColumnPadding()));
    return m;
}

// A line's defaults go into the dictionary only, and the holder is const, so nothing is written
// back as it is for text and images.
QVariantMap lineProperties(const LineView &l, const QString &templateName)
{
    QVariantMap m;
    m.insert(QStringLiteral("className"), QStringLiteral("SKTLine"));
    // A line is placed by its two end points and has no bounds entry.
    m.insert(QStringLiteral("beginPoint"), SKTForms::stringFromPoint(l.beginPoint()));
    m.insert(QStringLiteral("endPoint"), SKTForms::stringFromPoint(l.endPoint()));
    m.insert(QStringLiteral("opacity"), f(l.alphaValue()));
    // The width is inserted as a number here, while text and image dictionaries carry it as a
    // string made by d().
    m.insert(QStringLiteral("borderWidth"), double(l.borderWidth()));
    m.insert(QStringLiteral("slideShowNumber"), d(SKTNone));
    m.insert(QStringLiteral("groupNumber"), d(l.groupNumber()));
    m.insert(QStringLiteral("borderColor"), archivedColorFromHex(l.borderHexColorString()));
    // A line without a colour is drawn black; its hex form says so too.
    m.insert(QStringLiteral("borderHexColorString"),
             l.borderHexColorString().isEmpty() ? kBlackHex : l.borderHexColorString());
    m.insert(QStringLiteral("borderStyle"), l.borderStyle().isEmpty() ? kNoBorder : l.borderStyle());
    m.insert(QStringLiteral("drawBeginArrow"), d(l.drawBeginArrow() ? 1 : 0));
    m.insert(QStringLiteral("drawEndArrow"), d(l.drawEndArrow() ? 1 : 0));
    // The rule's lock, position and layer, as for every other kind: without
    // them a locked line comes back unlocked and loses its layer.
    m.insert(QStringLiteral("moveLock"), d(l.moveLock()));
    m.insert(QStringLiteral("scrollFlag"), flagIsOne(l.scrollFlag()));
    m.insert(QStringLiteral("manualLayerIndex"), d(l.manualLayerIndex()));
    m.insert(QStringLiteral("templateName"), templateName);
    return m;
}

// The show itself is const, but its slides are not: an unnumbered one is given a number that stays
// in its holder.
QVariantMap slideshowProperties(const OuterSlideShow &show, const HolderViewList &holders,
                                const QString &templateName)
{
    TransformViewList slides;
    // Loops by index instead of using membersOf, because the position in the full holder list is
    // needed as a fallback slide number.
    for (qsizetype index = 0; index < holders.size(); ++index) {
        const TransformViewPtr *p = std::get_if<TransformViewPtr>(&holders.at(index));
        if (!p || !*p || (*p)->slideShowNumber() != show.slideShowNumber())
            continue;
        // An unnumbered slide takes its place in the holder list.
        if ((*p)->slideNumber() == SKTNone)
            (*p)->setSlideNumber(int(index));
        slides.append(*p);
    }
    // Sorting has to follow the loop above: by now no slide is left with SKTNone, which would
    // otherwise take part in the order as if it were a real slide number.
    slides = DataCentre::sortArrayBy(
        slides, [](const TransformViewPtr &slide) { return QVariant(slide->slideNumber()); }, true);

    QVariantMap m;
    m.insert(QStringLiteral("className"), QStringLiteral("SKTSlideshow"));
    m.insert(QStringLiteral("imageArray"), QVariant::fromValue(slides));
    // Taken from the gathered list, so the count agrees with imageArray even if the page stored a
    // different number of slides.
    m.insert(QStringLiteral("totalNumofSlide"), d(slides.size()));
    m.insert(QStringLiteral("manualLayerIndex"), d(show.manualLayerIndex()));
    m.insert(QStringLiteral("slideShowAutomaticFlag"), d(show.slideShowAutomaticFlag()));
    m.insert(QStringLiteral("groupNumber"), d(show.groupNumber()));
    m.insert(QStringLiteral("moveLock"), flagNotZero(show.moveLock() ? 1 : 0));
    m.insert(QStringLiteral("bounds"), SKTForms::stringFromRect(show.frame()));
    putSectionFields(m, show);
    putIfSet(m, QStringLiteral("carouselArrowColor"), show.carouselArrowColor());
    putIfSet(m, QStringLiteral("carouselIndicatorColor"), show.carouselIndicatorColor());
    putIfSet(m, QStringLiteral("carouselStyle"), show.carouselStyle());
    m.insert(QStringLiteral("carouselArrowFlag"), d(show.carouselArrowFlag()));
    m.insert(QStringLiteral("carouselIndicatorFlag"), d(show.carouselIndicatorFlag()));
    m.insert(QStringLiteral("carouselAutoPlayFlag"), d(show.carouselAutoPlayFlag()));
    m.insert(QStringLiteral("carouselSpeed"), d(show.carouselSpeed()));
    // The placeholder look of a slideshow on the canvas.
    m.insert(QStringLiteral("fontAlignment"), QStringLiteral("1"));
    m.insert(QStringLiteral("cornerRadius"), f(0));
    m.insert(QStringLiteral("fontColor"), QStringLiteral("DC143C"));
    m.insert(QStringLiteral("fillColor"), QStringLiteral("ffffff"));
    m.insert(QStringLiteral("fontSize"), f(25));
    m.insert(QStringLiteral("fontFamily"), QStringLiteral("Helvetica Neue"));
    m.insert(QStringLiteral("borderStyle"), QStringLiteral("dashed"));
    m.insert(QStringLiteral("opacity"), f(1));
    m.insert(QStringLiteral("shadowFlag"), QStringLiteral("0"));
    m.insert(QStringLiteral("link"), QStringLiteral(""));
    m.insert(QStringLiteral("textType"), QStringLiteral(""));
    m.insert(QStringLiteral("imageLastModDate"), QStringLiteral(""));
    m.insert(QStringLiteral("altText"), QStringLiteral(""));
    m.insert(QStringLiteral("textString"), QStringLiteral("Right click to edit slideshow"));
    // The show's own number was needed only to gather its slides. Its dictionary says SKTNone, as
    // a text's does.
    m.insert(QStringLiteral("slideShowNumber"), d(SKTNone));
    m.insert(QStringLiteral("textHexColorString"), kBlackHex);
    m.insert(QStringLiteral("backgroundHexColorString"), QStringLiteral("FFFFFF"));
    m.insert(QStringLiteral("linkOption"), kSelf);
    m.insert(QStringLiteral("linkType"), kText);
    m.insert(QStringLiteral("templateName"), templateName);
    return m;
}

// Gaps of an image holder; each default stays in the holder. Answers the
// border colour as the holder's hex string gave it before its default.
QColor fillImageGaps(TransformView &i)
{
    // Runs for every image holder, free or inside a grid, so it does only this cheap work. Other
    // defaults of an image, such as its border style, are applied in imageProperties to the
    // dictionary alone.
    if (i.altText().isNull())
        i.setAltText(QStringLiteral(""));
    if (i.link().isNull())
        i.setLink(QStringLiteral(""));
    if (i.linkOption().isNull())
        i.setLinkOption(kSelf);
    // Read before the black default is stored, as in textProperties: after the next step the
    // holder could no longer show that its colour was missing.
    const QColor borderColor = DataCentre::colorWithHexString(i.borderHexColorString());
    if (i.borderHexColorString().isNull())
        i.setBorderHexColorString(kBlackHex);
    return borderColor;
}

// Called only for free pictures, those in no slideshow, table or known gallery. Members of a grid
// stop at fillImageGaps.
QVariantMap imageProperties(TransformView &i, const QString &templateName)
{
    const QColor borderColor = fillImageGaps(i);

    // A page can hold any number here: the mirror image is at most as tall
    // as the picture, as the image graphic shows it.
    const double reflection = SKTImage::clampedReflection(double(i.reflection()));
    // The bounds cover the picture and its mirror image. A frame 200 high with a reflection of 0.5
    // gives 200 * 1.5 = 300. Only this copy grows; the holder's frame keeps the picture's own
    // height.
    QRectF bounds = i.frame();
    bounds.setHeight(bounds.height() * (1.0 + reflection));

    QVariantMap m;
    m.insert(QStringLiteral("className"), QStringLiteral("SKTImage"));
    m.insert(QStringLiteral("borderWidth"), d(i.borderWidth()));
    // The clamped value is written, the same one the bounds were stretched by. Writing the raw
    // number would let the two disagree.
    m.insert(QStringLiteral("reflection"), f(reflection));
    m.insert(QStringLiteral("bounds"), SKTForms::stringFromRect(bounds));
    m.insert(QStringLiteral("manualLayerIndex"), d(i.manualLayerIndex()));
    m.insert(QStringLiteral("imageEnlargeFlag"), d(i.imageEnlargeFlag()));
    m.insert(QStringLiteral("groupNumber"), d(i.groupNumber()));
    m.insert(QStringLiteral("backdropLightingFlag"), d(i.backdropLightingFlag()));
    m.insert(QStringLiteral("opacity"), f(i.alpha()));
    m.insert(QStringLiteral("shadowFlag"), flagNotZero(i.shadowFlag() ? 1 : 0));
    m.insert(QStringLiteral("altText"), i.altText());
    m.insert(QStringLiteral("link"), i.link());
    m.insert(QStringLiteral("imageName"), s(i.imageName()));
    m.insert(QStringLiteral("imageType"), s(i.imageType()));
    m.insert(QStringLiteral("linkOption"), i.linkOption());
    m.insert(QStringLiteral("borderColor"), SKTForms::archiveColor(borderColor));
    m.insert(QStringLiteral("moveLock"), flagIsOne(i.moveLock() ? 1 : 0));
    // The value's type varies: a date when the holder has a valid one, otherwise the empty string.
    m.insert(QStringLiteral("imageLastModDate"),
             i.imageLastModDate().isValid() ? QVariant(i.imageLastModDate()) : QVariant(QStringLiteral("")));
    m.insert(QStringLiteral("retinaFlag"), flagNotZero(i.retinaFlag() ? 1 : 0));
    m.insert(QStringLiteral("slideShowNumber"), d(i.slideShowNumber()));
    // The pictures themselves: the image graphic takes them as they are, a
    // reduced copy with the file its full picture is read from.
    const QImage picture = i.image();
    // The key is present even without a picture, holding an empty byte array in place of an image.
    // A reader has to check which of the two it got.
    m.insert(QStringLiteral("contents"), picture.isNull() ? QVariant(QByteArray()) : QVariant(picture));
    // Both parts are needed: a path without a loaded picture does not count as a reduced copy,
    // since there would be nothing to show until the full one is read.
    if (!i.fullPicturePath().isEmpty() && !picture.isNull()) {
        m.insert(QStringLiteral("reducedContents"), QStringLiteral("1"));
        m.insert(QStringLiteral("fullPicturePath"), i.fullPicturePath());
    }
    // Offered only when there is no picture yet; once one is loaded, the contents entry is enough.
    if (picture.isNull() && i.pictureOnDemand())
        m.insert(QStringLiteral("pictureOnDemand"), QVariant::fromValue(i.pictureOnDemand()));
    // Same convention as contents: an empty byte array stands for no mask.
    m.insert(QStringLiteral("maskImage"), i.maskImage().isNull() ? QVariant(QByteArray()) : QVariant(i.maskImage()));
    m.insert(QStringLiteral("textHexColorString"), kBlackHex);
    m.insert(QStringLiteral("backgroundHexColorString"), QStringLiteral("FFFFFF"));
    m.insert(QStringLiteral("scrollFlag"), flagIsOne(i.scrollFlag()));
    m.insert(QStringLiteral("borderHexColorString"), i.borderHexColorString());
    m.insert(QStringLiteral("borderStyle"), i.borderStyle().isEmpty() ? kNoBorder : i.borderStyle());
    m.insert(QStringLiteral("templateName"), templateName);
    m.insert(QStringLiteral("linkType"), kText);
    m.insert(QStringLiteral("bubbleFlag"), d(i.bubbleFlag()));
    m.insert(QStringLiteral("bubbleShape"), s(i.bubbleShape()));
    putShadowAndRotation(m, i);
    m.insert(QStringLiteral("responsiveResizeFlag"), d(i.responsiveResizeFlag()));
    m.insert(QStringLiteral("responsiveAlignment"), d(i.responsiveAlignment()));
    putSectionFields(m, i);
    putBoxValues(m, i);
    // Units only: image dictionaries carry no level strings, and a null unit is written as "".
    putUnitStrings(m, i);
    return m;
}

#undef FILL_EMPTY

} // namespace

namespace {

// Hands `take` each holder's dictionary in holder order, with whether it is a
// grid's (a table, gallery or slideshow), whose dictionary points at member
// holders that later holders' dictionaries may still fill.
template<typename Take>
void forEachDictionary(const HolderViewList &holders, const QString &templateName, Take take)
{
    // Gallery pictures reach the page inside their gallery only. Pictures
    // written by the gallery pass carry no slideshow or table number, so
    // without this they would come back a second time as free images.
    QSet<int> galleryNumbers;
    // A pass of its own over the whole list, because a picture may stand before its gallery. With
    // a single pass such a picture would be handed out as free before its gallery's number was
    // known.
    for (const HolderView &holder : holders) {
        if (const auto *gallery = std::get_if<GalleryGridViewPtr>(&holder); gallery && *gallery)
            galleryNumbers.insert((*gallery)->galleryNumber());
    }
    // One branch per holder kind, and empty pointers are skipped in each. Grids look up their
    // members in the full list themselves, so members may stand before or after their grid.
    for (const HolderView &holder : holders) {
        if (const auto *text = std::get_if<myTextViewPtr>(&holder)) {
            if (!*text)
                continue;
            // The dictionary is built before the table number is tested, and that order matters:
            // textProperties clears the number of a form field, which must then be handed out as a
            // free text. For a real cell the call serves to fill the gaps.
            QVariantMap m = textProperties(**text, templateName);
            // A cell reaches the page only through its table.
            if ((*text)->tableNumber() == SKTNone)
                take(std::move(m), false);
        } else if (const auto *gallery = std::get_if<GalleryGridViewPtr>(&holder)) {
            if (*gallery)
                take(galleryProperties(**gallery, holders, templateName), true);
        } else if (const auto *table = std::get_if<TableGridViewPtr>(&holder)) {
            if (*table)
                take(tableProperties(**table, holders, templateName), true);
        } else if (const auto *line = std::get_if<LineViewPtr>(&holder)) {
            if (*line)
                take(lineProperties(**line, templateName), false);
        } else if (const auto *show = std::get_if<OuterSlideShowPtr>(&holder)) {
            if (*show)
                take(slideshowProperties(**show, holders, templateName), true);
        } else if (const auto *image = std::get_if<TransformViewPtr>(&holder)) {
            if (!*image)
                continue;
            // Pictures of slideshows, tables and galleries reach the page
            // inside their grid; they only get their gaps filled (archiving
            // a picture is costly).
            TransformView &i = **image;
            // A gallery number counts only if that gallery is in the list. A picture numbered 3 on
            // a page without gallery 3 is handed out as a free image instead of being lost.
            if (i.slideShowNumber() == SKTNone && i.tableNumber() == SKTNone
                && !galleryNumbers.contains(i.galleryNumber()))
                take(imageProperties(i, templateName), false);
            else
                fillImageGaps(i);
        }
    }
}

} // namespace

// Holds all dictionaries at once and ignores the grid mark. That is fine here because nothing
// reads a grid's members before the loop ends, and by then every holder has been filled.
QVariantList SKTGraphic::convertArrayToProperties(const HolderViewList &holders, const QString &templateName)
{
    QVariantList result;
    forEachDictionary(holders, templateName, [&result](QVariantMap &&m, bool) { result.append(std::move(m)); });
    return result;
}

SKTGraphicList SKTGraphic::graphicsWithProperties(const HolderViewList &holders, const QString &templateName,
                                                  const std::optional<QString> &onPage)
{
    // Each graphic is made as soon as its dictionary is, so a page's
    // thousand dictionaries are never all held at once; a grid's graphic
    // reads its members, so grids are made once every holder is filled.
    SKTGraphicList made;
    // Each entry pairs a grid's place in `made` with its waiting dictionary.
    std::vector<std::pair<qsizetype, QVariantMap>> grids;
    // A grid's place is noted before its placeholder is appended. If the third dictionary is a
    // table, made.size() is 2, the pair is (2, its dictionary) and the null lands at index 2.
    forEachDictionary(holders, templateName, [&](QVariantMap &&m, bool grid) {
        if (grid)
            grids.emplace_back(made.size(), std::move(m));
        // For a grid, m has just been moved from, and the conditional makes sure it is not read
        // again. The null keeps the slot, so graphics stay in holder order although grids are made
        // last.
        made.append(grid ? nullptr : graphicWithDictionary(m, onPage));
    });
    // The noted places are still right because `made` neither grows nor shrinks after the first
    // pass. Removing nulls before this loop would shift them.
    for (auto &[at, m] : grids)
        made[at] = graphicWithDictionary(m, onPage);
    // Leaves out the slots that are still null, those for which graphicWithDictionary gave no
    // graphic, so callers get a list without gaps and possibly shorter than the dictionaries
    // handed out.
    SKTGraphicList out;
    out.reserve(made.size());
    for (SKTGraphicPtr &g : made)
        if (g)
            out.append(std::move(g));
    return out;
}
