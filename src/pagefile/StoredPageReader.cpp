// Reading a stored page back into holder records: the read sequence, the
// object rules of the head, the legacy rules of record pages, the body-text
// steps and the finishing pass (kept holders, unique image names, z-order).
//
// A page can come from anyone: a rule that lacks a required key is skipped
// and logged, numbers are bounded, and image names and types become paths
// only when they are plain names of the page folder.
#include "edition/DataCentre.h"
#include "model/BaseTemplate.h"
#include "edition/EditionSettings.h"
#include "htmlgen/HtmlEscape.h"
#include "model/FontFallback.h"
#include "model/SKTDocument.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "pagefile/GalleryGridView.h"
#include "pagefile/LineView.h"
#include "model/ObjectRuleTokens.h"
#include "pagefile/OuterSlideShow.h"
#include "pagefile/PageImageFiles.h"
#include "model/PageImageNames.h"
#include "pagefile/PagePictureFiles.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/FormFieldReader.h"
#include "pagefile/PageSettingsReader.h"
#include "pagefile/StoredPageReader.h"
#include "pagefile/StoredTextReader.h"
#include "pagefile/TableGridView.h"
#include "platform/Logging.h"
#include "platform/PictureMemory.h"
#include "platform/PoolTasks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <functional>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString kHeadEnd = QStringLiteral("</style></head>");
const QString kPositionRule = QStringLiteral("{position:");

// Positions, sizes and line counts of a page stay within this; a larger
// value is cut to it so that no later step allocates or loops without bound.
constexpr int kMaxExtent = 100000;
// Pictures larger than this on a side are not loaded.
constexpr int kMaxPictureSide = 20000;
// Renamed images whose files are copied in one read.
constexpr int kMaxImageFileTransfers = 1000;

int boundExtent(int v) { return std::clamp(v, -kMaxExtent, kMaxExtent); }
int boundCount(int v) { return SKTForms::boundGridCount(v); }

using ObjectRuleTokens::leadingDouble;
using ObjectRuleTokens::leadingInt;

int truncatedInt(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::trunc(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

// One tokenised rule line with the reads of its kind tables. Required keys
// are collected; a rule with a missing one is skipped by its reader.
// Lookups answer what StoredPageReader::parseForItemType* answer (a key is
// present exactly when some token equals it), from one index of the tokens.
class Rule
{
public:
    explicit Rule(const QString &line) : m_line(line), m_tokens(ObjectRuleTokens::tokenisedLine(line)) {}

    const QString &tokenised() const { return m_tokens.text(); }

    // Required keys: a token of their own with a value after it.
    int needInt(const char *key) { return leadingInt(needToken(key)); }
    QString needText(const char *key) { return HtmlEscape::unescapeRuleValue(needToken(key)); }
    double needNumber(const char *key) { return leadingDouble(needToken(key)); }
    int needExtent(const char *key) { return boundExtent(needInt(key)); }

    // The token after the first token equal to `key`, if any.
    std::optional<QString> tokenAfter(const char *key) const
    {
        const qsizetype at = valueIndex(key);
        return at < 0 ? std::nullopt : std::optional<QString>(m_tokens.at(at).toString());
    }

    // Keys read with a default.
    bool has(const char *key) const { return valueIndex(key) >= 0; }
    int integer(const char *key, int def) const
    {
        const qsizetype at = valueIndex(key);
        return at < 0 ? def : leadingInt(m_tokens.at(at));
    }
    double number(const char *key, double def) const
    {
        const qsizetype at = valueIndex(key);
        return at < 0 ? def : double(float(leadingDouble(m_tokens.at(at))));
    }
    int truncated(const char *key, int def) const
    {
        const qsizetype at = valueIndex(key);
        return at < 0 ? def : truncatedInt(leadingDouble(m_tokens.at(at)));
    }
    QString text(const char *key, const QString &def) const
    {
        const qsizetype at = valueIndex(key);
        return at < 0 ? def : HtmlEscape::unescapeRuleValue(m_tokens.at(at).toString());
    }

    // True when every required key was there; logs the rule otherwise.
    bool complete(const char *kind) const
    {
        if (m_missing.isEmpty())
            return true;
        qCWarning(lcPageFile).noquote() << QStringLiteral("%1 rule skipped, it lacks %2: %3")
                                               .arg(QLatin1String(kind), m_missing.join(QStringLiteral(", ")),
                                                    m_line.left(120));
        return false;
    }

private:
    qsizetype valueIndex(const char *key) const { return m_tokens.valueIndex(QLatin1String(key)); }

    QString needToken(const char *key)
    {
        const qsizetype at = valueIndex(key);
        if (at < 0) {
            m_missing.append(QLatin1String(key));
            return QString();
        }
        return m_tokens.at(at).toString();
    }

    QString m_line;
    ObjectRuleTokens::TokenIndex m_tokens;
    QStringList m_missing;
};

// The values common to the rule kinds.
int scrollFlagFor(const QString &position) { return position == QLatin1String("absolute") ? 0 : 1; }

bool startsRule(const QString &line, const QString &prefix) { return line.startsWith(prefix); }

bool isPlainFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// Whether the picture `reader` is about to read is not too large to load.
bool withinPictureBounds(QImageReader &reader, const QString &path)
{
    // A 16-bit original of a camera's size decodes to more than Qt's own limit.
    picturememory::allowLargePictures();
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
        qCWarning(lcPageFile) << "picture too large, not loaded:" << path << size;
        return false;
    }
    return true;
}

// Holds in `holder` the picture of a plain file (no link) that is not too
// large to load, read at most `shown` large; one reader looks at its size and
// reads it. False when there is no such picture.
bool holdPicture(TransformView &holder, const QString &path, const QSize &shown)
{
    if (!isPlainFile(path))
        return false;
    QImageReader reader(path);
    return withinPictureBounds(reader, path) && holder.holdFromReader(reader, shown);
}

// Loads a picture from a plain file of the page folder, bounded in size.
// One reader reads the size and then the picture: a page of many pictures
// opens each file once.
QImage loadPresentedPicture(const QString &path)
{
    if (!isPlainFile(path))
        return {};
    QImageReader reader(path);
    if (!withinPictureBounds(reader, path))
        return {};
    QImage picture = reader.read();
    if (picture.isNull())
        qCWarning(lcPageFile) << "picture not loaded:" << path << reader.errorString();
    return picture;
}

qint64 plainFileSize(const QString &path)
{
    const QFileInfo info(path);
    return (info.isFile() && !info.isSymLink()) ? info.size() : 0;
}

} // namespace

// ---------------------------------------------------------------- key lookup

QString StoredPageReader::parseForItemTypeString(const QString &line, const QStringList &tokens, const QString &key,
                                                 const QString &nullValue)
{
    if (key.isEmpty() || !line.contains(key))
        return nullValue;
    const qsizetype at = ObjectRuleTokens::valueIndex(tokens, key);
    return at < 0 ? nullValue : tokens.at(at);
}

int StoredPageReader::parseForItemTypeInt(const QString &line, const QStringList &tokens, const QString &key,
                                          int nullValue)
{
    if (key.isEmpty() || !line.contains(key))
        return nullValue;
    const qsizetype at = ObjectRuleTokens::valueIndex(tokens, key);
    return at < 0 ? nullValue : leadingInt(tokens.at(at));
}

float StoredPageReader::parseForItemTypeFloat(const QString &line, const QStringList &tokens, const QString &key,
                                              float nullValue)
{
    if (key.isEmpty() || !line.contains(key))
        return nullValue;
    const qsizetype at = ObjectRuleTokens::valueIndex(tokens, key);
    return at < 0 ? nullValue : float(leadingDouble(tokens.at(at)));
}

// ---------------------------------------------------------------- image files

namespace {

// The file of the page folder a picture is read from: its original first.
QString pictureFileOf(const QString &folder, const QString &imageName, const QString &imageType)
{
    const QDir dir(folder);
    const QString candidates[] = {
        dir.filePath(imageName + QStringLiteral("o.PNG")),
        dir.filePath(imageName + QStringLiteral("o.JPG")),
        dir.filePath(imageName + QStringLiteral("@2x.") + imageType),
    };
    for (const QString &path : candidates) {
        if (plainFileSize(path) > 0)
            return path;
    }
    return dir.filePath(imageName + QLatin1Char('.') + imageType);
}

QImage pictureOfPage(const QString &pagePath, const QString &imageName, const QString &imageType)
{
    using namespace PageImageFiles;
    if (!isSafeImageName(imageName) || !isSafeImageType(imageType))
        return {};
    const QString folder = pageFolderOf(pagePath);
    if (folder.isEmpty())
        return {};
    return loadPresentedPicture(pictureFileOf(folder, imageName, imageType));
}

} // namespace

QImage StoredPageReader::retrieveImageFile(const QString &pagePath, const QString &imageName, const QString &imageType)
{
    return pictureOfPage(pagePath, imageName, imageType);
}

// ---------------------------------------------------------------- the read

namespace {

// What one read needs to know besides the document.
struct ReadContext
{
    QString templateName;
    QString pageName;
    QString pagePath;
    QString pageFolder;
    bool formPage = false;
    bool recordPage = false;
    // Pictures loaded in this read, by file name and type: a page naming
    // one picture many times decodes it once. Filled by the loads.
    QHash<QString, std::shared_ptr<QImage>> pictures;
    // Holders and the shared picture they take once the loads are done.
    QList<std::pair<TransformViewPtr, std::shared_ptr<QImage>>> sharedPictures;
    QList<std::pair<TransformViewPtr, std::shared_ptr<QImage>>> masks;
    // Pictures of the page read from their original when first needed, by
    // file and size shown: one name shown twice at one size is read once.
    QHash<QString, PictureOnDemandPtr> picturesOnDemand;
    // Those of them there are read ahead, while the page is read.
    QRectF firstShown;
    QList<PictureOnDemandPtr> readAhead;
    // The pictures are decoded on the thread pool while the rest of the page
    // is read: decoding is the larger part of opening a page of many
    // pictures. Declared last, so the loads finish before what they fill goes.
    PoolTasks loads;
    // Image holders whose name or type could not name a file: renamed by
    // the finishing pass.
    QSet<const TransformView *> unusableNames;
    // The font families of the page's text rules found installed.
    InstalledFontFamilies fonts;
};

} // namespace

// Each reader below builds one holder from a rule line, or nothing when the
// rule lacks a required key.

static OuterSlideShowPtr readSlideshowRule(const QString &line, int slideshowsBefore)
{
    Rule r(line);
    const int width = r.needExtent("width"), height = r.needExtent("height");
    const int left = r.needExtent("left"), top = r.needExtent("top");
    const int z = r.needInt("z-index");
    if (!r.complete("slideshow"))
        return nullptr;
    auto s = OuterSlideShow::initWithFrame(QRectF(left, top, width, height));
    s->setSlideShowNumber(r.integer("slideShowNumber", slideshowsBefore));
    s->setTextType(QStringLiteral("Slideshow"));
    s->setTag(z);
    s->setMoveLock(r.truncated("fixed", 0) != 0);
    s->setScrollFlag(scrollFlagFor(r.text("position", QStringLiteral("absolute"))));
    s->setGroupNumber(r.truncated("groupNumber", -99));
    s->setTemplateName(r.text("templateName", QString()));
    s->setSlideShowAutomaticFlag(r.truncated("autoStart", -99));
    s->setManualLayerIndex(r.integer("manualLayerIndex", 0));
    s->setSectionNumber(r.integer("sectionNumber", -99));
    s->setSectionRowSpot(r.integer("sectionRowSpot", -99));
    s->setSectionColumnSpot(r.integer("sectionColumnSpot", -99));
    s->setCarouselArrowFlag(r.integer("carouselArrowFlag", 1));
    s->setCarouselIndicatorFlag(r.integer("carouselIndicatorFlag", 1));
    s->setCarouselAutoPlayFlag(r.integer("carouselAutoPlayFlag", 1));
    s->setCarouselSpeed(r.integer("carouselSpeed", 5));
    s->setCarouselArrowColor(r.text("carouselArrowColor", QStringLiteral("Light")));
    s->setCarouselIndicatorColor(r.text("carouselIndicatorColor", QStringLiteral("Light")));
    s->setCarouselStyle(r.text("carouselArrowStyle", QStringLiteral("Default")));
    return s;
}

static GalleryGridViewPtr readGalleryRule(const QString &line, int galleriesBefore)
{
    Rule r(line);
    const int width = r.needExtent("width"), height = r.needExtent("height");
    const int left = r.needExtent("left"), top = r.needExtent("top");
    const int z = r.needInt("z-index");
    if (!r.complete("gallery grid"))
        return nullptr;
    auto g = GalleryGridView::initWithFrame(QRectF(left, top, width, height));
    g->setScrollFlag(scrollFlagFor(r.text("position", QStringLiteral("absolute"))));
    g->setGalleryNumber(r.truncated("galleryNumber", galleriesBefore));
    g->setFrame(QRectF(left, top, width, height));
    g->setTag(z);
    g->setMoveLock(r.truncated("fixed", 0));
    g->setGroupNumber(r.truncated("groupNumber", -99));
    g->setNumOfGalleryRows(boundCount(r.truncated("numOfRows", -99)));
    g->setNumOfGalleryColumns(boundCount(r.truncated("numOfColumns", -99)));
    g->setShadowFlag(r.truncated("shadowFlag", -99));
    g->setPadding(boundExtent(r.truncated("padding", 0)));
    g->setTemplateName(r.text("templateName", QString()));
    g->setBackdropLightingFlag(r.integer("backdrop", 0));
    g->setManualLayerIndex(r.integer("manualLayerIndex", 0));
    return g;
}

static TableGridViewPtr readTableGridRule(const QString &line, int tablesBefore)
{
    Rule r(line);
    const int width = r.needExtent("width"), height = r.needExtent("height");
    const int left = r.needExtent("left"), top = r.needExtent("top");
    const int z = r.needInt("z-index");
    if (!r.complete("table grid"))
        return nullptr;
    const QString gridType = r.text("gridType", QStringLiteral("table"));
    // A section always spans the whole page width.
    const int w = gridType == QLatin1String("section") ? 1250 : width;
    auto t = TableGridView::initWithFrame(QRectF(left, top, w, height));
    t->setFrame(QRectF(left, top, w, height));
    t->setTag(z);
    t->setMoveLock(r.truncated("fixed", 0));
    t->setTableNumber(r.truncated("tableNumber", tablesBefore));
    t->setSectionColumnPadding(boundExtent(r.integer("sectionColumnPadding", 0)));
    t->setMaxWidth(r.integer("max-width", -99));
    t->setTableStyleFlag(r.integer("tableStyleFlag", 0));
    t->setNavbarShadowFlag(r.integer("navbarShadowFlag", 0));
    t->setDropdownMenuShowBrandFlag(r.integer("dropdownMenuShowBrandFlag", 0));
    t->setVideoBackground(r.text("videoPattern", QString()));
    t->setParallaxScrollEffect(r.text("parallaxScrollEffect", QStringLiteral("None")));
    t->setHoverPhotoCaptionStyle(r.text("hoverPhotoCaptionStyle", QStringLiteral("Slide")));
    t->setNavbarFixedToTopFlag(r.text("navbarFixedToTopFlag", QStringLiteral("No")));
    t->setNavbarCenteredFlag(r.text("navbarCenteredFlag", QStringLiteral("No")));
    t->setSameHeightForAllRowsFlag(r.integer("sameHeightForAllRowsFlag", 0));
    t->setSameWidthForAllColumnsFlag(r.integer("sameWidthForAllColumnsFlag", 0));
    const QString none = QStringLiteral("None");
    t->setTopPaddingLevelString(r.text("topPaddingLevelStr", none));
    t->setBottomPaddingLevelString(r.text("bottomPaddingLevelStr", none));
    t->setRightPaddingLevelString(r.text("rightPaddingLevelStr", none));
    t->setLeftPaddingLevelString(r.text("leftPaddingLevelStr", none));
    t->setTopMarginLevelString(r.text("topMarginLevelStr", none));
    t->setBottomMarginLevelString(r.text("bottomMarginLevelStr", none));
    t->setLeftMarginLevelString(r.text("leftMarginLevelStr", none));
    t->setRightMarginLevelString(r.text("rightMarginLevelStr", none));
    t->setInitialLaunchStateFlag(r.integer("initialLaunchState", 0));
    t->setSectionIDString(r.text("sectionID", QString()));
    t->setGridType(gridType);
    t->setScrollFlag(scrollFlagFor(r.text("position", QStringLiteral("absolute"))));
    t->setGroupNumber(r.truncated("groupNumber", -99));
    t->setManualLayerIndex(r.integer("manualLayerIndex", 0));
    t->setNumOfRows(boundCount(r.truncated("numOfRows", -99)));
    t->setNumOfColumns(boundCount(r.truncated("numOfColumns", -99)));
    t->setShadowFlag(r.truncated("shadowFlag", -99));
    t->setPadding(boundExtent(r.truncated("padding", 0)));
    t->setTemplateName(r.text("templateName", QString()));
    const QString percent = QStringLiteral("%");
    t->setTopPaddingType(r.text("topPaddingTypeStr", percent));
    t->setBottomPaddingType(r.text("bottomPaddingTypeStr", percent));
    t->setLeftPaddingType(r.text("leftPaddingTypeStr", percent));
    t->setRightPaddingType(r.text("rightPaddingTypeStr", percent));
    t->setTopMarginType(r.text("topMarginTypeStr", percent));
    t->setBottomMarginType(r.text("bottomMarginTypeStr", percent));
    t->setLeftMarginType(r.text("leftMarginTypeStr", percent));
    t->setRightMarginType(r.text("rightMarginTypeStr", percent));
    // The section paddings first; the padding values of the box model,
    // read next, decide.
    t->setTopPadding(boundExtent(r.integer("sectionTopPadding", 0)));
    t->setBottomPadding(boundExtent(r.integer("sectionBottomPadding", 0)));
    t->setRightPadding(boundExtent(r.integer("sectionRightPadding", 0)));
    t->setLeftPadding(boundExtent(r.integer("sectionLeftPadding", 0)));
    t->setTopPadding(boundExtent(r.integer("topPaddingStr", 0)));
    t->setBottomPadding(boundExtent(r.integer("bottomPaddingStr", 0)));
    t->setLeftPadding(boundExtent(r.integer("leftPaddingStr", 0)));
    t->setRightPadding(boundExtent(r.integer("rightPaddingStr", 0)));
    t->setTopMargin(boundExtent(r.integer("topMarginStr", 0)));
    t->setBottomMargin(boundExtent(r.integer("bottomMarginStr", 0)));
    t->setLeftMargin(boundExtent(r.integer("leftMarginStr", 0)));
    t->setRightMargin(boundExtent(r.integer("rightMarginStr", 0)));
    t->setCarouselArrowFlag(r.integer("carouselArrowFlag", 1));
    t->setCarouselIndicatorFlag(r.integer("carouselIndicatorFlag", 1));
    t->setCarouselAutoPlayFlag(r.integer("carouselAutoPlayFlag", 1));
    t->setCarouselSpeed(r.integer("carouselSpeed", 5));
    t->setCarouselArrowColor(r.text("carouselArrowColor", QStringLiteral("Light")));
    t->setCarouselIndicatorColor(r.text("carouselIndicatorColor", QStringLiteral("Light")));
    t->setCarouselStyle(r.text("carouselArrowStyle", QStringLiteral("Default")));
    return t;
}

static LineViewPtr readLineRule(const QString &line)
{
    Rule r(line);
    const int x0 = r.needExtent("lineOriginX"), y0 = r.needExtent("lineOriginY");
    const int x1 = r.needExtent("lineEndX"), y1 = r.needExtent("lineEndY");
    const int z = r.needInt("z-index");
    if (!r.complete("line"))
        return nullptr;
    auto l = LineView::initWithFrame(QRectF());
    l->setBeginPoint(QPointF(x0, y0));
    l->setEndPoint(QPointF(x1, y1));
    l->setScrollFlag(scrollFlagFor(r.text("position", QStringLiteral("absolute"))));
    l->setTag(z);
    l->setMoveLock(r.truncated("fixed", 0));
    l->setGroupNumber(r.truncated("groupNumber", -99));
    l->setManualLayerIndex(r.integer("manualLayerIndex", 0));
    l->setBorderWidth(boundExtent(r.integer("border-width", 0)));
    l->setBorderHexColorString(r.text("border-color", QStringLiteral("000000")));
    l->setBorderStyle(r.text("border-style", QStringLiteral("none")));
    l->setAlphaValue(r.number("lineAlpha", 1.0));
    l->setTemplateName(r.text("templateName", QString()));
    l->setDrawBeginArrow(r.integer("drawBeginArrow", 0) != 0);
    l->setDrawEndArrow(r.integer("drawEndArrow", 0) != 0);
    return l;
}

// An image rule: a picture of the page, a slide, a gallery picture or a
// picture of a table cell.
static TransformViewPtr readImageRule(const QString &line, ReadContext &ctx)
{
    Rule r(line);
    const QString position = r.needText("position");
    const int left = r.needExtent("left"), top = r.needExtent("top");
    const int z = r.needInt("z-index");
    const int width = r.needExtent("width");
    int height = r.needExtent("height");
    const QString imageName = r.needText("imagename");
    const QString imageType = r.needText("imagetype");
    if (!r.complete("image"))
        return nullptr;

    const QString borderStyle = r.text("border-style", QStringLiteral("none"));
    const int borderWidth = boundExtent(r.integer("border-width", 0));
    const bool drawnBorder = borderStyle == QLatin1String("solid") || borderStyle == QLatin1String("dotted")
        || borderStyle == QLatin1String("dashed");
    const int effectiveBorder = drawnBorder ? borderWidth : 0;
    const int originalHeight = boundExtent(r.integer("originalHeight", 0));
    if (borderWidth > 0 && originalHeight >= 1)
        height = originalHeight;
    // The model keeps a reflection between 0 and 1; the frame is divided by
    // the same value, so the conversion gives back the height the page wrote
    // (and a negative or huge fraction cannot collapse the frame).
    const double reflection = std::clamp(r.number("reflection-fraction", 0.0), 0.0, 1.0);
    const double shadowRadius = r.number("shadowRadius", 0.0);

    auto v = TransformView::initWithFrame(QRectF());
    v->setScrollFlag(scrollFlagFor(position));
    v->setTag(z);
    v->setBorder(effectiveBorder);
    v->setBorderWidth(effectiveBorder);
    v->setOriginalWidth(width);
    v->setOriginalHeight(height);
    v->setAlpha(float(r.number("imageAlpha", 1.0)));
    v->setReflection(float(reflection));
    v->setRetinaFlag(r.integer("retina", 0) == 1);
    v->setMoveLock(r.truncated("fixed", 0) != 0);
    v->setSlideShowNumber(r.integer("slideShowNumber", -99));
    v->setShadowFlag(shadowRadius > 0);
    v->setBorderStyle(borderStyle);
    v->setImageName(imageName);
    v->setImageType(imageType);
    v->setManualLayerIndex(r.integer("manualLayerIndex", 0));
    if (r.has("border-color"))
        v->setBorderHexColorString(r.text("border-color", QString()));
    else
        v->setBorderHexColorString(r.text("bordercolor", QStringLiteral("000000")));
    v->setBubbleFlag(r.integer("bubbleFlag", 0));
    v->setBubbleShape(r.text("bubbleShape", QString()));
    v->setShadowRadius(float(r.number("shadowBlurRadius", 0.0)));
    v->setShadowHorizontalOffset(float(r.number("shadowDistanceX", 0.0)));
    v->setShadowVerticalOffset(float(r.number("shadowDistanceY", 0.0)));
    v->setRotationAngle(float(r.number("rotationAngle", 0.0)));
    v->setResponsiveResizeFlag(r.integer("responsiveResizeFlag", 0));
    v->setResponsiveAlignment(r.integer("responsiveAlignmentFlag", 0));
    v->setTableNumber(r.integer("tableNumber", -99));
    v->setSectionNumber(r.integer("sectionNumber", -99));
    v->setSectionRowSpot(r.integer("sectionRowSpot", -99));
    v->setSectionColumnSpot(r.integer("sectionColumnSpot", -99));
    v->setTopPadding(boundExtent(r.integer("topPaddingStr", 0)));
    v->setBottomPadding(boundExtent(r.integer("bottomPaddingStr", 0)));
    v->setLeftPadding(boundExtent(r.integer("leftPaddingStr", 0)));
    v->setRightPadding(boundExtent(r.integer("rightPaddingStr", 0)));
    v->setTopMargin(boundExtent(r.integer("topMarginStr", 0)));
    v->setBottomMargin(boundExtent(r.integer("bottomMarginStr", 0)));
    v->setLeftMargin(boundExtent(r.integer("leftMarginStr", 0)));
    v->setRightMargin(boundExtent(r.integer("rightMarginStr", 0)));
    const QString percent = QStringLiteral("%");
    v->setTopPaddingType(r.text("topPaddingTypeStr", percent));
    v->setBottomPaddingType(r.text("bottomPaddingTypeStr", percent));
    v->setLeftPaddingType(r.text("leftPaddingTypeStr", percent));
    v->setRightPaddingType(r.text("rightPaddingTypeStr", percent));
    v->setTopMarginType(r.text("topMarginTypeStr", percent));
    v->setBottomMarginType(r.text("bottomMarginTypeStr", percent));
    v->setLeftMarginType(r.text("leftMarginTypeStr", percent));
    v->setRightMarginType(r.text("rightMarginTypeStr", percent));
    v->setSlideNumber(r.integer("slideNumber", -99));
    v->setGroupNumber(r.truncated("groupNumber", -99));
    v->setTemplateName(r.text("templateName", QString()));
    v->setImageEnlargeFlag(r.truncated("enlarge", -99));
    v->setGalleryNumber(r.truncated("galleryNumber", -99));
    v->setRowSpot(r.truncated("galleryRowSpot", -99));
    v->setColumnSpot(r.truncated("galleryColumnSpot", -99));
    v->setBackdropLightingFlag(r.truncated("backdrop", 0));
    v->setImageLastModDate(QDateTime());

    const int frameHeight = truncatedInt(height / (1.0 + reflection));
    v->setFrame(QRectF(left, top, width, frameHeight));
    v->setBounds(QRectF(0, 0, width, frameHeight));

    // The picture. A name or type that cannot name a file of the page folder
    // loads nothing; the finishing pass gives the image a name of its own.
    using namespace PageImageFiles;
    if (isSafeImageName(imageName) && isSafeImageType(imageType)) {
        const QString key = imageName + QLatin1Char('.') + imageType;
        // A grid's photo, and a picture of the page itself, is held at what
        // its box shows (twice over, for fine screens and zoom), its file
        // read again for the rest.
        const bool pagePicture = v->galleryNumber() == -99 && v->slideShowNumber() == -99 && v->tableNumber() == -99;
        const QString file = (v->galleryNumber() != -99 || pagePicture) && !ctx.pageFolder.isEmpty()
                                 ? pictureFileOf(ctx.pageFolder, imageName, imageType)
                                 : QString();
        // Only an original of the picture's own type stands for it in full.
        if (file.endsWith(QStringLiteral("o.") + imageType)) {
            const QSize shown = QSize(width, frameHeight) * 2;
            auto read = [file, shown, pagePath = ctx.pagePath, imageName, imageType](TransformView &holder) {
                if (!holdPicture(holder, file, shown))
                    holder.setImage(pictureOfPage(pagePath, imageName, imageType));
            };
            if (pagePicture) {
                // Read when it is first drawn or needed: the original stays
                // in the page folder as long as the page is open.
                PictureOnDemandPtr &held = ctx.picturesOnDemand[QStringLiteral("%1@%2x%3").arg(key).arg(shown.width()).arg(shown.height())];
                if (!held) {
                    held = std::make_shared<PictureOnDemand>(read);
                    if (ctx.firstShown.intersects(v->frame()))
                        ctx.readAhead.append(held);
                }
                v->setPictureOnDemand(held);
            } else {
                // The load holds the picture in this holder, which nothing
                // else touches until the loads are finished.
                ctx.loads.start([v, read] { read(*v); });
            }
        } else {
            std::shared_ptr<QImage> &picture = ctx.pictures[key];
            if (!picture) {
                picture = std::make_shared<QImage>();
                ctx.loads.start([picture, pagePath = ctx.pagePath, imageName, imageType] {
                    *picture = pictureOfPage(pagePath, imageName, imageType);
                });
            }
            ctx.sharedPictures.append({v, picture});
        }
        if (r.integer("imageMaskFlag", 0) == 1 && !ctx.pageFolder.isEmpty()) {
            auto mask = std::make_shared<QImage>();
            ctx.loads.start([mask, path = QDir(ctx.pageFolder).filePath(imageName + QStringLiteral("_mask.png"))] {
                *mask = loadPresentedPicture(path);
            });
            ctx.masks.append({v, mask});
        }
    } else {
        qCWarning(lcPageFile) << "image rule names no file of the page folder:" << imageName << imageType;
        ctx.unusableNames.insert(v.get());
        if (!isSafeImageType(imageType))
            v->setImageType(QStringLiteral("PNG"));
    }
    return v;
}

static myTextViewPtr readSnippetRule(const QString &line, SKTDocument &doc, const QString &templateName,
                                     const InstalledFontFamilies &fonts)
{
    Rule r(line);
    const int width = r.needExtent("width"), height = r.needExtent("height");
    const int left = r.needExtent("left"), top = r.needExtent("top");
    const int z = r.needInt("z-index");
    const int nlines = r.needExtent("nlines");
    if (!r.complete("snippet"))
        return nullptr;
    const int moveLock = r.truncated("fixed", 0);
    const int manualLayerIndex = r.integer("manualLayerIndex", 0);
    const int formatting = r.integer("snippetFormattingFlag", 0);
    const int containsLink = r.integer("containsLinkFlag", 0);

    if (formatting == 1) {
        myTextViewPtr v = StoredTextReader(doc, fonts).generateATextView(r.tokenised(), templateName);
        if (!v)
            return nullptr;
        v->setTextType(QStringLiteral("HTMLSnippet"));
        v->setSnippetFormatFlag(true);
        v->setContainsLinkFlag(containsLink);
        return v;
    }
    auto v = myTextView::initWithFrame(QRectF(left, top, width, height));
    v->setSnippetFormatFlag(formatting != 0);
    v->setTableNumber(-99);
    v->setManualLayerIndex(manualLayerIndex);
    v->setMoveLock(moveLock != 0);
    v->setTag(z);
    v->setTextType(QStringLiteral("HTMLSnippet"));
    const QColor lightGrey = QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
    v->setColorString(QStringLiteral("DCDCDC"));
    v->setBackgroundHexColorString(QStringLiteral("DCDCDC"));
    v->setTextColorString(QStringLiteral("4F4C4C"));
    v->textView().setBackgroundColor(lightGrey);
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(14);
    v->textView().setFont(font);
    v->setFamilyName(QStringLiteral("Helvetica Neue"));
    v->setAlphaValue(0.9);
    v->setNlines(nlines);
    v->setBorderColor(QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f));
    v->setCornerRadius(0);
    v->setBorderLine(QStringLiteral("dashed"));
    v->setGroupNumber(r.truncated("groupNumber", -99));
    v->setTemplateName(r.text("templateName", QString()));
    // The rule carries the snippet's section cell; without it a snippet in
    // a section would fall out of it on every read.
    v->setSectionNumber(r.integer("sectionNumber", -99));
    v->setSectionRowSpot(r.integer("sectionRowSpot", -99));
    v->setSectionColumnSpot(r.integer("sectionColumnSpot", -99));
    return v;
}

// The number of a text rule (".text12{..." gives 12); `fallback` when the
// class name carries none.
static int textRuleNumber(const QString &line, int fallback)
{
    static const QLatin1String prefix(".text");
    qsizetype i = prefix.size();
    qint64 n = 0;
    int digits = 0;
    while (i < line.size() && line.at(i).unicode() >= '0' && line.at(i).unicode() <= '9' && digits < 9) {
        n = n * 10 + (line.at(i).unicode() - '0');
        ++i;
        ++digits;
    }
    return digits > 0 ? int(n) : fallback;
}

static const QStringList kFormFieldKinds = {QStringLiteral("radio"), QStringLiteral("checkbox"),
                                            QStringLiteral("submit"), QStringLiteral("textarea"),
                                            QStringLiteral("text")};

static myTextViewPtr readTextRule(const QString &line, SKTDocument &doc, const ReadContext &ctx)
{
    Rule r(line);
    r.needText("position");
    r.needInt("left");
    r.needInt("top");
    r.needInt("z-index");
    if (!r.complete("text"))
        return nullptr;
    // Both parsers check the rule's font family against the installed ones
    // and collect the missing ones for the alert of the finishing pass.
    const QString kind = r.text("formType", QString());
    if (ctx.pageName != kBaseTemplateName && kFormFieldKinds.contains(kind)) {
        // A page takes fields before it ever becomes a form page. Option
        // markers are stored by place alone, so the form builders make them
        // wherever they are; other fields of such a page keep every setting
        // their rule holds.
        if (ctx.formPage || kind == QLatin1String("radio") || kind == QLatin1String("checkbox"))
            return FormFieldReader(doc, ctx.fonts).generateAFormField(r.tokenised());
    }
    return StoredTextReader(doc, ctx.fonts).generateATextView(r.tokenised(), ctx.templateName);
}

// The caption of each submit button read without one, from the button's own
// input line in the body: a page that is not a form page keeps no caption
// among its form settings.
static void readSubmitCaptions(const QStringList &bodyLines, const SKTTextHolderList &holders,
                               const QList<int> &ruleNumbers)
{
    static const QLatin1String valueKey("value=\"");
    for (qsizetype k = 0; k < holders.size() && k < ruleNumbers.size(); ++k) {
        const myTextViewPtr &h = holders.at(k);
        if (!h || h->formType() != QLatin1String("submit") || !h->textView().string().isEmpty())
            continue;
        const QString input = QStringLiteral("<input class=text%1 type=\"submit\" ").arg(ruleNumbers.at(k));
        for (const QString &line : bodyLines) {
            const qsizetype at = line.indexOf(input);
            if (at < 0)
                continue;
            const qsizetype start = line.indexOf(valueKey, at + input.size());
            const qsizetype end = start < 0 ? -1 : line.indexOf(QLatin1Char('"'), start + valueKey.size());
            if (end > start) {
                QString caption = line.mid(start + valueKey.size(), end - start - valueKey.size());
                caption.replace(QLatin1String("&#39;"), QLatin1String("'"));
                caption.replace(QLatin1String("&#34;"), QLatin1String("\""));
                h->textView().setString(HtmlEscape::unescapeText(caption));
            }
            break;
        }
    }
}

// The text a fixed page's text field or paragraph shows, kept as the
// placeholder of its own control line in the body.
static void readFieldPlaceholders(const QStringList &bodyLines, const SKTTextHolderList &holders,
                                  const QList<int> &ruleNumbers)
{
    static const QLatin1String key(" placeholder=\"");
    for (qsizetype k = 0; k < holders.size() && k < ruleNumbers.size(); ++k) {
        const myTextViewPtr &h = holders.at(k);
        if (!h || (h->formType() != QLatin1String("text") && h->formType() != QLatin1String("textarea")))
            continue;
        const QString control = h->formType() == QLatin1String("text")
            ? QStringLiteral("<input class=text%1 type=\"text\" ").arg(ruleNumbers.at(k))
            : QStringLiteral("<textarea class=text%1 ").arg(ruleNumbers.at(k));
        for (const QString &line : bodyLines) {
            const qsizetype at = line.indexOf(control);
            if (at < 0)
                continue;
            const qsizetype close = line.indexOf(QLatin1Char('>'), at);
            const qsizetype start = line.indexOf(key, at);
            const qsizetype end = start < 0 ? -1 : line.indexOf(QLatin1Char('"'), start + key.size());
            if (start >= 0 && end > start && (close < 0 || start < close)) {
                QString text = line.mid(start + key.size(), end - start - key.size());
                text.replace(QLatin1String("&#10;"), QLatin1String("\n"));
                text.replace(QLatin1String("&#39;"), QLatin1String("'"));
                text.replace(QLatin1String("&#34;"), QLatin1String("\""));
                h->textView().setString(HtmlEscape::unescapeText(text));
            }
            break;
        }
    }
}

// Legacy table rule of a record page.
static TableGridViewPtr readLegacyTableRule(const QString &line)
{
    Rule r(line);
    const int width = r.needExtent("width"), height = r.needExtent("height");
    const int left = r.needExtent("left"), top = r.needExtent("top");
    const int z = r.needInt("z-index");
    const int rows = boundCount(r.needInt("numOfRows")), columns = boundCount(r.needInt("numOfColumns"));
    const int tableNumber = r.needInt("tableNumber");
    const double fixed = r.needNumber("fixed");
    if (!r.complete("legacy table"))
        return nullptr;
    auto t = TableGridView::initWithFrame(QRectF(left, top, width, height));
    t->setTag(z);
    t->setNumOfRows(rows);
    t->setNumOfColumns(columns);
    t->setTableNumber(tableNumber);
    t->setMoveLock(fixed == 1.0 ? 1 : 0);
    return t;
}

// Legacy cell rule of a record page.
static myTextViewPtr readLegacyCellRule(const QString &line)
{
    Rule r(line);
    const int fontSize = boundExtent(r.needInt("font-size"));
    const QString family = FontFallback::familyOfStack(r.needText("font-family"));
    const QString colour = r.needText("color");
    const QString borderStyle = r.needText("border-style");
    const int tableNumber = r.needInt("tableNumber");
    const int row = r.needInt("rowNumber");
    const int column = r.needInt("columnNumber");
    if (!r.complete("legacy cell"))
        return nullptr;
    auto c = myTextView::initWithFrame(QRectF());
    c->setPartOfTableFlag(true);
    c->textView().setBackgroundColor(Qt::transparent);
    if (const std::optional<QString> background = r.tokenAfter("background-color")) {
        c->textView().setBackgroundColor(DataCentre::colorWithHexString(*background));
        c->setColorString(*background);
    }
    c->setTableNumber(tableNumber);
    c->setRowSpot(row);
    c->setColumnSpot(column);
    c->textView().setFont(SKTTable::cellFont(family, fontSize));
    c->setFamilyName(family);
    c->setFontSize(fontSize);
    c->textView().setTextColor(DataCentre::colorWithHexString(colour));
    c->setTextColorString(colour);
    c->setTextType(QStringLiteral("Text"));
    c->setBorderLine(borderStyle);
    return c;
}

// ---------------------------------------------------------------- the read sequence

// A fresh read: nothing of the previous page stays in the holders.
static void startFreshHolderRead(SKTDocument &doc, const QString &pageText)
{
    doc.setDocumentChangedCounter(0);
    doc.setIgnoreImageSaveErrorFlag(false);
    // The page's text is in hand: no second read of the file for its markers.
    doc.setUsingBootStrapFlag(pageText.contains(PageMarkers::kBootstrapCss));
    doc.setTextViewArray({});
    doc.setImageViewArray({});
    doc.setHtmlSnippetArray({});
    doc.setSlideshowArray({});
    doc.setGalleryArray({});
    doc.setTableArray({});
    doc.setLineArray({});
    doc.setNotSupportedFontSet({});
}

// A page has settings of its own unless it is a page of a site that uses
// the site's base template.
static bool readsOwnPageSettings(const SKTDocument &doc, const QString &templateName, const QString &siteFolder)
{
    return templateName == kBaseTemplateName || siteFolder.isEmpty()
        || !QFileInfo::exists(QDir(siteFolder).filePath(kBaseTemplatePageFile)) || doc.useBaseTemplateFlag() == 0;
}

// Each rule line of the head, read where it stands: a large page is not
// copied for its lines. The rest of the head is no object.
static void forEachHeadRuleLine(QStringView head, const std::function<void(const QString &line)> &take)
{
    PageMarkers::forEachScannedLine(head, [&take](QStringView line) {
        if (line.startsWith(u'.'))
            take(line.toString());
        return true;
    });
}

// The tables and cells of the old record pages.
static void readLegacyRecordRules(QStringView head, SKTTableHolderList &tables, SKTTextHolderList &legacyCells)
{
    forEachHeadRuleLine(head, [&tables](const QString &line) {
        if (startsRule(line, QStringLiteral(".table")) && !line.contains(QLatin1String("tableGrid"))
            && line.contains(kPositionRule)) {
            if (TableGridViewPtr t = readLegacyTableRule(line))
                tables.append(t);
        }
    });
    forEachHeadRuleLine(head, [&legacyCells](const QString &line) {
        if (startsRule(line, QStringLiteral(".ttext")) && line.contains(kPositionRule)) {
            if (myTextViewPtr c = readLegacyCellRule(line))
                legacyCells.append(c);
        }
    });
}

namespace {

// The holders of the head's object rules, by kind.
struct HeadRuleHolders
{
    SKTTextHolderList texts, snippets;
    // The number of each kept text rule: its body text is found by it, so a
    // skipped rule does not shift the texts of the rules after it.
    QList<int> textRuleNumbers;
    SKTImageHolderList images;
    SKTSlideshowHolderList slideshows;
    SKTGalleryHolderList galleries;
    SKTTableHolderList tables;
    SKTLineHolderList lines;
};

// The holders a page keeps after the read, by kind.
struct KeptHolders
{
    SKTTextHolderList texts;
    SKTImageHolderList images;
    SKTTextHolderList snippets;
    SKTSlideshowHolderList slideshows;
    SKTGalleryHolderList galleries;
    SKTTableHolderList tables;
    SKTLineHolderList lines;
};

} // namespace

// The main scan of the head: one holder per object rule.
static void scanHeadRules(QStringView head, SKTDocument &doc, ReadContext &ctx, const QString &templateName,
                          HeadRuleHolders &held)
{
    forEachHeadRuleLine(head, [&](const QString &line) {
        const bool positioned = line.contains(kPositionRule);
        if (startsRule(line, QStringLiteral(".text")) && positioned) {
            // The text parser reads the document's holder state (Bootstrap
            // sizing, the font set), so the arrays are current before it runs.
            if (myTextViewPtr v = readTextRule(line, doc, ctx)) {
                held.texts.append(v);
                held.textRuleNumbers.append(textRuleNumber(line, int(held.texts.size() - 1)));
            }
        } else if (startsRule(line, QStringLiteral(".slideshow")) && positioned) {
            if (OuterSlideShowPtr s = readSlideshowRule(line, int(held.slideshows.size())))
                held.slideshows.append(s);
        } else if (startsRule(line, QStringLiteral(".galleryGrid")) && positioned) {
            if (GalleryGridViewPtr g = readGalleryRule(line, int(held.galleries.size())))
                held.galleries.append(g);
        } else if (startsRule(line, QStringLiteral(".tableGrid")) && positioned) {
            if (TableGridViewPtr t = readTableGridRule(line, int(held.tables.size())))
                held.tables.append(t);
        } else if (startsRule(line, QStringLiteral(".line")) && positioned) {
            if (LineViewPtr l = readLineRule(line))
                held.lines.append(l);
        } else if (startsRule(line, QStringLiteral(".image"))) {
            if (TransformViewPtr v = readImageRule(line, ctx))
                held.images.append(v);
        } else if (startsRule(line, QStringLiteral(".snippet"))) {
            if (myTextViewPtr v = readSnippetRule(line, doc, templateName, ctx.fonts))
                held.snippets.append(v);
        }
    });
}

// The pictures first shown are read ahead by one thread of the pool; the
// reader keeps its own.
static void startPictureReadAhead(const ReadContext &ctx)
{
    if (ctx.readAhead.isEmpty())
        return;
    PictureOnDemand::readOnPool([pictures = ctx.readAhead] {
        for (const PictureOnDemandPtr &picture : pictures)
            picture->held();
    });
}

static void setHolderArrays(SKTDocument &doc, const HeadRuleHolders &held)
{
    doc.setTextViewArray(held.texts);
    doc.setImageViewArray(held.images);
    doc.setHtmlSnippetArray(held.snippets);
    doc.setSlideshowArray(held.slideshows);
    doc.setGalleryArray(held.galleries);
    doc.setTableArray(held.tables);
    doc.setLineArray(held.lines);
}

static QStringList bodyLinesOf(QStringView body)
{
    QStringList bodyLines;
    if (!body.isEmpty()) {
        const QList<QStringView> lines = body.split(u'\n');
        bodyLines.reserve(lines.size());
        for (const QStringView line : lines)
            bodyLines.append(line.toString());
    }
    return bodyLines;
}

// Waits for the pictures decoded on the pool and gives them to their holders.
static void takeLoadedPictures(ReadContext &ctx)
{
    ctx.loads.finishAll();
    for (const auto &[holder, picture] : std::as_const(ctx.sharedPictures))
        holder->setImage(*picture);
    for (const auto &[holder, mask] : std::as_const(ctx.masks))
        holder->setMaskImage(*mask);
}

// The body: snippet texts (taken out of the body lines), text-box texts,
// legacy cell texts, image links. The pictures are in before anything
// reads the image holders again.
static void readBodyTexts(SKTDocument &doc, ReadContext &ctx, QStringList &bodyLines,
                          const QList<int> &textRuleNumbers, const SKTTextHolderList &legacyCells)
{
    StoredTextReader bodyTexts(doc);
    doc.setHtmlSnippetArray(bodyTexts.grabTextContent(bodyLines, doc.htmlSnippetArray(), QStringLiteral("snippet")));
    bodyTexts.readTextContents(bodyLines, textRuleNumbers);
    if (ctx.recordPage) {
        bodyTexts.readLegacyCellTexts(bodyLines, legacyCells);
        SKTTextHolderList all = doc.textViewArray();
        all.append(legacyCells);
        doc.setTextViewArray(all);
    }
    takeLoadedPictures(ctx);
    bodyTexts.readImageLinks(bodyLines);
}

// The holders of this page: a page read as a duplicate of the base
// template takes its holders as its own; the base template's holders stay
// with the base template.
static KeptHolders keepHoldersOfThisPage(const SKTDocument &doc, const QString &pageText, const QString &templateName)
{
    const bool duplicate = pageText.contains(PageMarkers::kBaseTemplateDuplicated);
    const bool readingBaseTemplate = templateName == kBaseTemplateName;
    auto keepOf = [&](const auto &holders) {
        std::remove_cvref_t<decltype(holders)> kept;
        for (const auto &h : holders) {
            if (!h)
                continue;
            if (duplicate)
                h->setTemplateName(doc.pageName());
            if (h->templateName() == kBaseTemplateName && !readingBaseTemplate)
                continue;
            kept.append(h);
        }
        return kept;
    };
    return {keepOf(doc.textViewArray()),  keepOf(doc.imageViewArray()), keepOf(doc.htmlSnippetArray()),
            keepOf(doc.slideshowArray()), keepOf(doc.galleryArray()),   keepOf(doc.tableArray()),
            keepOf(doc.lineArray())};
}

// A form page without its messages gets the default ones, and no form
// setting stays unset.
static void fillEmptyFormSettings(SKTDocument &doc)
{
    if (doc.formSentResponse().isEmpty())
        doc.setFormSentResponse(QStringLiteral("Thank you for submitting this form."));
    if (doc.formRequiredResponse().isEmpty())
        doc.setFormRequiredResponse(QStringLiteral("Missing required form fields, please complete and submit again."));
    if (doc.formEmailVerificationMsg().isEmpty())
        doc.setFormEmailVerificationMsg(QStringLiteral("Email address entered is invalid, please check and submit again."));
    if (doc.formBotCheckerResponse().isEmpty())
        doc.setFormBotCheckerResponse(QStringLiteral("Bot checker answer incorrect, please try again."));
    for (auto [get, set] : {std::pair{&SKTDocument::formSubmitButtonValue, &SKTDocument::setFormSubmitButtonValue},
                            std::pair{&SKTDocument::formRedirectURL, &SKTDocument::setFormRedirectURL},
                            std::pair{&SKTDocument::siteFeedbackEmail, &SKTDocument::setSiteFeedbackEmail},
                            std::pair{&SKTDocument::siteCCFeedbackEmail, &SKTDocument::setSiteCCFeedbackEmail}}) {
        if ((doc.*get)().isNull())
            (doc.*set)(QStringLiteral(""));
    }
}

// The option values, captions and placeholders of the page's form fields.
static void finishFormFields(SKTDocument &doc, const ReadContext &ctx, const SKTTextHolderList &keptTexts,
                             const QStringList &bodyLines, const QList<int> &textRuleNumbers)
{
    const bool holdsFields = std::any_of(keptTexts.cbegin(), keptTexts.cend(), [](const myTextViewPtr &h) {
        return h && kFormFieldKinds.contains(h->formType());
    });
    if (!ctx.formPage && holdsFields) {
        // A page takes form fields before it becomes a form page: its option
        // values and button captions come back all the same.
        doc.syncAllOptionForms();
        readSubmitCaptions(bodyLines, doc.textViewArray(), textRuleNumbers);
    }
    if (holdsFields && !EditionSettings::shared().responsiveMode)
        readFieldPlaceholders(bodyLines, doc.textViewArray(), textRuleNumbers);
    if (ctx.formPage) {
        doc.syncAllOptionForms();
        fillEmptyFormSettings(doc);
    }
}

// Image names: unique on the page, and always plain file names. The counts
// answer the clash test for every holder at once (a name used more than
// once is used by another image too).
static void giveImagesUniqueNames(SKTDocument &doc, const SKTImageHolderList &keptImages,
                                  const QSet<const TransformView *> &unusableNames)
{
    QHash<QString, int> nameCounts = PageImageNames::nameCounts(doc, keptImages);
    qint64 lastNumber = -1; // of the name given last, while it follows "image%d"
    int transfers = 0;
    for (const TransformViewPtr &image : keptImages) {
        const bool unusable = unusableNames.contains(image.get());
        const QString oldName = image->imageName();
        if (!unusable && nameCounts.value(oldName) < 2)
            continue;
        // The next free name is one above the name given last, as long as
        // that name is free; otherwise it is looked up over the whole page.
        QString newName;
        if (lastNumber >= 0) {
            newName = QStringLiteral("image%1").arg(lastNumber + 1);
            if (nameCounts.value(newName) > 0)
                newName.clear();
        }
        if (newName.isEmpty())
            newName = doc.getNextImageName(keptImages);
        bool numbered = false;
        lastNumber = newName.startsWith(QLatin1String("image")) ? newName.mid(5).toLongLong(&numbered) : -1;
        if (!numbered)
            lastNumber = -1;
        doc.setDocumentChangedCounter(doc.documentChangedCounter() + 1);
        image->setImageName(newName);
        --nameCounts[oldName];
        ++nameCounts[newName];
        if (unusable)
            continue;
        // The picture is in the holder already; copies of its files keep the
        // originals beside the page. A page repeating one name thousands of
        // times must not fill the disk with copies.
        if (transfers < kMaxImageFileTransfers) {
            ++transfers;
            PagePictureFiles(doc).transferImageFilesForNewName(oldName, newName, image->imageType());
        } else if (transfers++ == kMaxImageFileTransfers) {
            qCWarning(lcPageFile) << "too many renamed images; further ones keep their pictures without file copies";
        }
    }
}

// Highest z-index first; equal tags keep the order of the kinds.
static HolderViewList holdersInZOrder(const KeptHolders &kept)
{
    HolderViewList result;
    result.reserve(kept.texts.size() + kept.images.size() + kept.snippets.size() + kept.slideshows.size()
                   + kept.galleries.size() + kept.tables.size() + kept.lines.size());
    for (const auto &h : kept.texts)
        result.append(h);
    for (const auto &h : kept.images)
        result.append(h);
    for (const auto &h : kept.snippets)
        result.append(h);
    for (const auto &h : kept.slideshows)
        result.append(h);
    for (const auto &h : kept.galleries)
        result.append(h);
    for (const auto &h : kept.tables)
        result.append(h);
    for (const auto &h : kept.lines)
        result.append(h);
    std::stable_sort(result.begin(), result.end(), [](const HolderView &a, const HolderView &b) {
        auto tagOf = [](const HolderView &h) { return std::visit([](const auto &p) { return p->tag(); }, h); };
        return tagOf(a) > tagOf(b);
    });
    return result;
}

std::optional<HolderViewList> StoredPageReader::presentObjects(const QString &pageText, const QString &pageName,
                                                          const QString &siteWorkFolder, const QString &templateName,
                                                          const QString &pagePath, QString *error)
{
    const EditionSettings &ed = EditionSettings::shared();
    startFreshHolderRead(m_document, pageText);

    ReadContext ctx;
    ctx.templateName = templateName;
    ctx.pageName = pageName;
    ctx.pagePath = pagePath;
    ctx.pageFolder = PageImageFiles::pageFolderOf(pagePath);
    ctx.firstShown = m_document.firstShownArea();
    ctx.formPage = m_document.isFormPage();
    ctx.recordPage = ed.pageDocumentExtension == QLatin1String("rvaprofile")
        || ed.pageDocumentExtension == QLatin1String("profile");
    const QString siteFolder = siteWorkFolder.isEmpty() ? m_document.openWebsiteFolderTempPath() : siteWorkFolder;

    PageSettingsReadInput settingsInput;
    settingsInput.pageText = pageText;
    settingsInput.templateName = templateName;
    settingsInput.pageFolder = ctx.pageFolder;
    settingsInput.formPage = ctx.formPage;
    settingsInput.ownPageSettings = readsOwnPageSettings(m_document, templateName, siteFolder);
    PageSettingsReadResult settings;
    if (!PageSettingsReader(m_document).readPageSettings(settingsInput, &settings, error))
        return std::nullopt;

    const QString &text = settings.remainingText;
    const qsizetype cut = text.indexOf(kHeadEnd);
    const QStringView head = cut < 0 ? QStringView(text) : QStringView(text).left(cut);
    const QStringView body = cut < 0 ? QStringView() : QStringView(text).mid(cut);

    SKTTextHolderList legacyCells;
    HeadRuleHolders held;
    if (ctx.recordPage)
        readLegacyRecordRules(head, held.tables, legacyCells);
    scanHeadRules(head, m_document, ctx, templateName, held);
    startPictureReadAhead(ctx);
    setHolderArrays(m_document, held);

    QStringList bodyLines = bodyLinesOf(body);
    readBodyTexts(m_document, ctx, bodyLines, held.textRuleNumbers, legacyCells);

    const KeptHolders kept = keepHoldersOfThisPage(m_document, pageText, templateName);
    finishFormFields(m_document, ctx, kept.texts, bodyLines, held.textRuleNumbers);
    giveImagesUniqueNames(m_document, kept.images, ctx.unusableNames);
    HolderViewList result = holdersInZOrder(kept);

    // The families the page names that are not installed stay in
    // notSupportedFontSet: the window tells them.
    return result;
}
