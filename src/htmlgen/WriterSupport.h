#pragma once
// What the object writers of the page generator share: the run context the
// driver hands to every pass, the page lists the passes fill for each other,
// and the small text helpers (link clean-up, line counting, template names,
// unit types, escaping of user text and attribute values).
//
// Every pass runs headless: the page colour, the next free image name and the
// page's graphics reach it through WriterContext, never through a window.
#include "htmlgen/CodeWidgetHelper.h"
#include "htmlgen/HtmlFormat.h"
#include "model/SKTGraphic.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QHash>
#include <QPointF>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>

class SKTImage;
class SKTText;

// Reads `name` of a record when its class has that field, else `fallback`;
// the value has the type of `fallback`. The cell and image records grow
// field by field, and the writers read them through this.
#define ZIB_FIELD(obj, name, fallback)                                                              \
    ([&](const auto &zibObj_) -> std::decay_t<decltype(fallback)> {                                 \
        if constexpr (requires { zibObj_.name(); })                                                \
            return static_cast<std::decay_t<decltype(fallback)>>(zibObj_.name());                  \
        else                                                                                        \
            return fallback;                                                                        \
    }(obj))

// Stores `value` into field `Name` of a record when its class has the field.
#define ZIB_SET_FIELD(obj, Name, value)                                                             \
    ([&](auto &zibObj_) {                                                                           \
        if constexpr (requires { zibObj_.set##Name(value); })                                      \
            zibObj_.set##Name(value);                                                               \
    }(obj))

// One picture of the image pass: an image graphic or an image record
// (slide, gallery image, table cell image, table background).
struct PictureItem
{
    std::shared_ptr<SKTImage> graphic;
    TransformViewPtr record;

    bool isRecord() const { return record != nullptr; }
};

// One entry of the text-box or snippet pass: a text graphic or a grid cell record.
struct TextItem
{
    std::shared_ptr<SKTText> graphic;
    myTextViewPtr cell;

    bool isCell() const { return cell != nullptr; }
};

// Given by the driver to every pass of one generator run; the passes append
// to its lists (later passes read what earlier ones appended).
struct WriterContext
{
    QString pageName;         // the page name argument: folder of the page's pictures
    QString mainTemplateName; // fallback template name
    bool publish = false;     // false: design form (StoredPage); true: published page
    bool responsive = false;  // edition setting responsiveMode
    bool responsiveEmail = false; // edition setting responsiveEmailCode
    int imageCompression = 0;     // below 1: responsive pictures show the originals
    // The edition keeps only the originals beside its pages (no retina
    // copies): its fixed-layout pictures show those.
    bool originalsOnly = false;
    // The section whose cell lies under a page point, or null.
    std::function<SKTGraphicPtr(const QPointF &point)> sectionUnderPoint;
    bool fixedMenuFlag = false;   // a fixed navigation menu is on the page
    int fixedMenuHeight = 0;
    bool tablesHoldImages = false;
    bool changed = false;     // the generator's changed flag
    bool loopThrough = false; // whole-site regeneration: pictures are not saved
    bool storeImageNow = false;
    QString pageFolder;       // where picture files are written; empty writes none
    SKTGraphicList graphics;  // the page's graphics, index 0 the front-most
    std::function<QString()> nextImageName;              // next free "image%d" name
    std::function<void(const QString &family)> markFontUsed; // web-font list of this run

    QList<PictureItem> imageViewArray;
    QList<TextItem> textViewArray;
    QList<TextItem> htmlSnippetArray;
    CodeWidgetHelperList sourceCodeArray;
    CodeWidgetHelperList topLevelFragments;
    QStringList imageSaveErrors; // one line per picture file that could not be written
    // The z-index tag the grid passes give their pictures, for records that
    // carry no tag field of their own.
    QHash<const void *, int> recordTags;
    template <class Record>
    void setTag(Record &record, int tag)
    {
        if constexpr (requires { record.setTag(tag); })
            record.setTag(tag);
        else
            recordTags.insert(&record, tag);
    }
    template <class Record>
    int tagOf(const Record &record) const
    {
        if constexpr (requires { record.tag(); })
            return record.tag();
        else
            return recordTags.value(&record, 0);
    }
    int imagesSaved = 0;

    NullText nullText() const { return publish ? NullText::Empty : NullText::Marker; }
    QString format(QStringView fmt, std::initializer_list<FormatArg> args) const
    {
        return HtmlFormat::format(fmt, args, nullText());
    }
    // Count of graphics less the graphic's index (front-most = count); 0 when
    // the graphic is not on the page.
    int stackingNumber(const SKTGraphic *graphic) const;
    // Where each graphic stands, built on the first question: every object
    // asks, and a search per object made large pages quadratic.
    mutable QHash<const SKTGraphic *, qsizetype> stackingIndex;
    mutable const void *stackingIndexOf = nullptr;
    mutable qsizetype stackingIndexSize = -1;
    int zIndexOf(const SKTGraphic &graphic) const
    {
        return graphic.manualLayerIndex() != 0 ? graphic.manualLayerIndex() : stackingNumber(&graphic);
    }
    void fontUsed(const QString &family) const
    {
        if (markFontUsed && !family.isEmpty())
            markFontUsed(family);
    }
    QString takeNextImageName() const;
};

namespace WriterText {
inline bool isSet(const QString &s) { return !s.isEmpty(); }
// Unset, empty or the text "(null)".
inline bool isBlank(const QString &s) { return s.isEmpty() || s == QLatin1String("(null)"); }

// A user link cleaned for writing: trimmed, spaces as %20, cut at the first
// line break. A null link stays null.
QString verifyLink(const QString &link);
// True for a link that is written as a link (not unset, empty or "http://").
bool isWritableLink(const QString &link);
// Lines of a text counted by line ranges: "" 0, "abc" 1, "a\nb" 2, "a\n" 1.
int calculateNumOfLines(const QString &text);
bool isLineBreak(QChar c);
// Splits at every line-ending character and joins the pieces with `glue`.
QString joinLines(const QString &text, const QString &glue);
// The name without its last path extension ("basetemplate.html" -> "basetemplate").
QString withoutPathExtension(const QString &name);
// "CLEAR0" and friends.
inline bool isClear(const QString &hex) { return hex == QLatin1String("CLEAR0"); }

// The page's one escaping (htmlgen/HtmlEscape.h), keeping a null text null
// so that it is still written as "(null)" where the design form says so.
// User text inside an element.
QString escapeText(const QString &text);
// A value inside a quoted attribute.
QString escapeAttribute(const QString &value);
// A free string value inside an ObjectRule (one CSS line).
QString ruleValue(const QString &value);
// A folder name as one percent-encoded path part of a src address.
QString pathPart(const QString &folder);
// Image names and types become file names and CSS selectors: only letters,
// digits, "_" and "-" (at most 100 of them).
bool isSafeFileToken(const QString &token);
// CSS unit word of a stored unit type: "pixel" -> "px", else as stored.
QString cssUnit(const QString &type);
} // namespace WriterText

// Sets each unit type of a record that is unset, empty or "(null)" to "%"
// and returns the record.
SKTGraphic &populateTextViewMarginType(SKTGraphic &graphic);
myTextView &populateTextViewMarginType(myTextView &cell);

// One declaration of a generated CSS rule.
struct SaveSourceElement
{
    QString sourceCodeObjectType;
    QString sourceCodeObjectValue;
    bool importantFlag = false;
};
// "type:value;" for each element whose value is set and not "#", "(null)" or
// "#(null)"; " !important" before the ";" when flagged.
QString combineSourceCodeString(const QList<SaveSourceElement> &elements);

// Each graphic of class T in `graphics`, the last one first, with its number
// counted from the last (graphics of other classes take a number too).
template <class T, class Each>
void eachFromTheTop(const SKTGraphicList &graphics, Each each)
{
    int n = 0;
    for (qsizetype i = graphics.size() - 1; i >= 0; --i, ++n) {
        if (auto graphic = std::dynamic_pointer_cast<T>(graphics.at(i)))
            each(graphic, n);
    }
}
