// Text rules and body texts of a stored page: the text-box rule parser, the
// snippet contents, the texts and links of text holders and legacy table
// cells, and the links and alternative texts of images.
//
// The body was written by our generator: user text escaped (&amp; &lt;
// &gt;), line breaks as "<br>", attribute values quoted and escaped. Tags
// are taken apart on the raw line and entities decoded last, in one pass,
// so a text reads back exactly as it was written, whatever it holds.
#include "edition/DataCentre.h"
#include "model/BaseTemplate.h"
#include "htmlgen/HtmlEscape.h"
#include "htmlgen/HtmlFormat.h"
#include "model/FontFallback.h"
#include "model/SKTDocument.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "pagefile/StoredTextReader.h"
#include "pagefile/TextRuleValues.h"
#include "platform/Logging.h"

#include <QFont>
#include <QHash>

namespace {

// Serves twice in generateATextView: as the default when a rule names no font family, and as the
// replacement when the named family is not installed.
const QString kTextFallbackFamily = QStringLiteral("Helvetica Neue");
// Read and written: a background holding this word is shown transparent, and a rule without a
// background key gets this word stored as its colour string.
const QString kClearTextColour = QStringLiteral("CLEAR0");
const QString kTabParagraph = QStringLiteral("<p class=\"tab\">");
// Width given to a box whose rule says "100%". The box's matchScreen flag marks that case, because
// a widthBuffer may still be taken off this number afterwards.
constexpr int kFullTextWidth = 9999;

// Narrower than QChar::isSpace on purpose of the callers' test: a no-break space, for instance,
// does not count as a gap before an attribute.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The entities our generator writes into body text and attribute values,
// and the three older pages carry; anything else stays as written.
QString decodeBodyEntities(const QString &text)
{
    return HtmlEscape::unescapeBodyText(text);
}

// Where attribute `name` (given with its "=") starts in s[from, to), outside
// double-quoted values and after white space or at `from`; the first or the
// last such place, -1 when there is none.
qsizetype findAttribute(const QString &s, QLatin1String name, bool last, qsizetype from = 0, qsizetype to = -1)
{
    // A negative or too large `to` means the end of the string, so callers can leave it out.
    if (to < 0 || to > s.size())
        to = s.size();
    const QStringView view(s);
    // The scan assumes that `from` lies outside a quoted value; started inside one, it would take
    // quoted text for markup and the reverse.
    bool quoted = false;
    qsizetype found = -1;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        // The character before must be white space, so searching for "target=" passes over
        // data-target="#popup_x", where a "-" stands before the name. At `from` itself nothing
        // needs to stand before it.
        if (quoted || (i > from && !isSpace(s.at(i - 1))))
            continue;
        // The name has to fit wholly before `to`, and the comparison is case-sensitive. With
        // `last` set the scan goes on, and a later match replaces this one.
        if (i + name.size() <= to && view.mid(i).startsWith(name)) {
            found = i;
            if (!last)
                return found;
        }
    }
    return found;
}

// The value of an attribute whose text starts at `pos` (just after "="): a
// quoted value up to its closing quote, else up to the first ">" or space.
QString attributeValueAt(const QString &s, qsizetype pos, qsizetype to = -1)
{
    if (to < 0 || to > s.size())
        to = s.size();
    // A position at or past the end, as after a line that stops at "title=", gives an empty
    // string.
    if (pos >= to)
        return QString(QLatin1String(""));
    if (s.at(pos) == QLatin1Char('"')) {
        // A quote inside the value was written escaped, so the next raw quote closes it. For "a b"
        // with its quotes at 0 and 4, mid(1, 3) gives a b. Without a closing quote the value runs
        // to `to`.
        qsizetype end = s.indexOf(QLatin1Char('"'), pos + 1);
        if (end < 0 || end > to)
            end = to;
        return s.mid(pos + 1, end - pos - 1);
    }
    qsizetype end = pos;
    while (end < to && s.at(end) != QLatin1Char('>') && s.at(end) != QLatin1Char(' '))
        ++end;
    return s.mid(pos, end - pos);
}

// First ">" at or after `from` outside double-quoted values; -1 when none.
qsizetype tagEnd(const QString &s, qsizetype from)
{
    // Skipping quoted text matters for links: a ">" inside a quoted address must not end the tag.
    // As in findAttribute, `from` has to lie outside quotes.
    bool quoted = false;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('>') && !quoted)
            return i;
    }
    return -1;
}

// Trims first, then keeps what stands between the first two quotes, so whatever follows the
// closing quote is dropped. A value without a leading quote comes back merely trimmed, and one
// without a closing quote loses just the opening one.
QString withoutQuotes(const QString &value)
{
    QString v = value.trimmed();
    if (v.startsWith(QLatin1Char('"'))) {
        const qsizetype end = v.indexOf(QLatin1Char('"'), 1);
        v = end < 0 ? v.mid(1) : v.mid(1, end - 1);
    }
    return v;
}

// The words are matched exactly, in lower case. Right alignment is the fallback, so it covers
// "right" as well as words not known here.
int alignmentForWord(const QString &word)
{
    if (word == QLatin1String("left"))
        return int(Qt::AlignLeft);
    if (word == QLatin1String("center"))
        return int(Qt::AlignHCenter);
    if (word == QLatin1String("justify"))
        return int(Qt::AlignJustify);
    return int(Qt::AlignRight);
}

// The size is set under a condition because QFont::setPointSize needs a value above 0.
QFont readTextFont(const QString &family, int size)
{
    QFont font(family);
    // A size of 0 (empty boxes, cells) keeps the font's own size; the
    // holder's fontSize still says 0.
    if (size > 0)
        font.setPointSize(size);
    return font;
}

// An invalid colour counts as clear too, so a background that was not set is treated like a
// transparent one.
bool isClearColour(const QColor &c)
{
    return !c.isValid() || c.alpha() == 0;
}

// Line numbers of the body lines that carry "<div class=textN " or
// "<div class=textN>", per N; the last line wins.
QHash<int, qsizetype> textMarkerLines(const QStringList &lines)
{
    static const QLatin1String marker("<div class=text");
    QHash<int, qsizetype> out;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QString &line = lines.at(l);
        qsizetype at = line.indexOf(marker);
        // One line can carry several markers, so the search goes on behind each hit instead of
        // stopping at the first.
        while (at >= 0) {
            qsizetype i = at + marker.size();
            qint64 n = 0;
            int digits = 0;
            // isDigit also accepts digits of other scripts, and subtracting '0' works for ASCII
            // alone, hence the 0x80 test. A run that reaches ten digits is refused below, so an
            // accepted number is at most 999999999 and fits an int.
            while (i < line.size() && line.at(i).isDigit() && line.at(i).unicode() < 0x80 && digits < 10) {
                n = n * 10 + (line.at(i).unicode() - '0');
                ++i;
                ++digits;
            }
            // The number must be ended by a space or ">", and at least one digit is needed: "<div
            // class=text12>" counts for 12, while "<div class=textual>" gives no entry.
            if (digits > 0 && digits < 10 && i < line.size()
                && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('>')))
                out.insert(int(n), l);
            at = line.indexOf(marker, at + marker.size());
        }
    }
    return out;
}

// The class names that make a body line an image's line: after "<div class="
// (up to a space or ">"), after "<a class=" at the start of the line (up to
// a space), and inside class="...". The anchor of an enlarging picture also
// names its picture by its dialog, "#popup_" and the name: its class carries
// the page's prefix in responsive pages.
QStringList imageClassesOfLine(const QString &line)
{
    // The list may hold the same name more than once; readImageLinks sorts that out when it
    // records the lines.
    QStringList names;
    static const QLatin1String divClass("<div class=");
    static const QLatin1String anchorClass("<a class=");
    static const QLatin1String quotedClass("class=\"");
    // Reads from `i` up to a space, a ">" or the end of the line. The result is empty when one of
    // these stands at `i` already.
    auto tokenAt = [&line](qsizetype i) {
        qsizetype e = i;
        while (e < line.size() && line.at(e) != QLatin1Char(' ') && line.at(e) != QLatin1Char('>'))
            ++e;
        return line.mid(i, e - i);
    };
    for (qsizetype at = line.indexOf(divClass); at >= 0; at = line.indexOf(divClass, at + divClass.size())) {
        const QString token = tokenAt(at + divClass.size());
        if (!token.isEmpty())
            names.append(token);
    }
    if (line.startsWith(anchorClass)) {
        const qsizetype i = anchorClass.size();
        const QString token = tokenAt(i);
        // The space is required here: a class directly followed by ">" or by the end of the line
        // belongs to an anchor without further attributes and is not taken.
        if (!token.isEmpty() && i + token.size() < line.size() && line.at(i + token.size()) == QLatin1Char(' '))
            names.append(token);
        static const QLatin1String dialog("data-target=\"#popup_");
        if (const qsizetype at = line.indexOf(dialog); at >= 0) {
            const qsizetype from = at + dialog.size();
            // A name needs a closing quote and at least one character. It is added just when it
            // differs from the anchor's class, for example class p1_photo with the dialog
            // #popup_photo, which yields both p1_photo and photo.
            const qsizetype end = line.indexOf(QLatin1Char('"'), from);
            if (end > from && line.mid(from, end - from) != token)
                names.append(line.mid(from, end - from));
        }
    }
    // Covers quoted classes anywhere in the line, whatever tag they belong to, and splits them at
    // spaces so that each word can match an image name.
    for (qsizetype at = line.indexOf(quotedClass); at >= 0; at = line.indexOf(quotedClass, at + quotedClass.size())) {
        const qsizetype i = at + quotedClass.size();
        const qsizetype end = line.indexOf(QLatin1Char('"'), i);
        // A slide's picture carries its name beside other classes.
        if (end > i)
            names.append(line.mid(i, end - i).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return names;
}

// The text of a text holder from its body line (N is the holder's number);
// sets the holder's link and link option when the line carries an anchor.
QString textOfLine(QString t, int number, myTextView &holder)
{
    t.remove(QStringLiteral("<div class=text%1>").arg(number));
    t.remove(QStringLiteral("<div class=text%1 ").arg(number));
    t.remove(QStringLiteral("id=content>"));
    t.remove(QStringLiteral("</div>"));
    t.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    t.remove(QStringLiteral("</a>"));
    // Drops four spaces after the tab paragraph first, because the next step puts four in. Both
    // spellings of a tabbed paragraph thus end as a line break and four spaces; without this step
    // the spaced one would get eight.
    t.replace(kTabParagraph + QStringLiteral("    "), kTabParagraph);
    t.replace(kTabParagraph, QStringLiteral("\n    "));

    static const QLatin1String anchor("<a href=");
    const qsizetype at = t.indexOf(anchor);
    // Just the first anchor is read as the holder's link. It has to be taken apart before the
    // entities are decoded, or a quote or ">" inside the address could be mistaken for markup.
    if (at >= 0) {
        const qsizetype start = at + anchor.size();
        const qsizetype end = tagEnd(t, start);
        if (end >= 0) {
            const QString tag = t.mid(start, end - start);
            // For the tag text "a.html" target="_blank", everything left of target= is the link
            // and the part 7 characters on, the length of "target=", is the option. withoutQuotes
            // then removes the quotes and the space left between the two.
            const qsizetype target = findAttribute(tag, QLatin1String("target="), false);
            QString link;
            if (target >= 0) {
                link = tag.left(target);
                holder.setLinkOption(decodeBodyEntities(withoutQuotes(tag.mid(target + 7))));
            } else {
                // Other attributes may follow the address here; withoutQuotes cuts them off at the
                // closing quote. The holder's link option stays as it was.
                link = tag;
            }
            holder.setLink(decodeBodyEntities(withoutQuotes(link)));
            // `at` still points to the anchor since `t` has not changed after the search. The + 1
            // takes the closing ">" along, so that the link's words remain as text.
            t.remove(at, end - at + 1);
        } else {
            qCWarning(lcPageFile) << "text" << number << "has a link without the end of its tag; kept as text";
        }
    }
    // Has to come after the steps above: a user's typed "<br>" is stored as "&lt;br&gt;" and would
    // turn into a line break if it were decoded before the replacement.
    return decodeBodyEntities(t);
}

} // namespace

// Works out the outer size of a text box from its rule. A key that is absent leaves the Box's own
// default for width or height, and writtenBorderStyle keeps the word of the rule even where
// borderStyle is changed.
TextRuleValues::Box TextRuleValues::box(bool usingBootStrap) const
{
    Box b;
    b.padding = clampCoordinate(integer(QStringLiteral("padding"), 0));
    b.borderWidth = clampCoordinate(integer(QStringLiteral("border-width"), 0));
    b.writtenBorderStyle = text(QStringLiteral("border-style"), QStringLiteral("none"));
    b.borderStyle = b.writtenBorderStyle;
    // The capital letter makes a difference: "Solid" means no border and no padding, whereas
    // "solid" is a drawn line. The change has to come before the sums below, which use both
    // values.
    if (b.borderStyle == QLatin1String("Solid")) {
        b.borderStyle = QStringLiteral("none");
        b.padding = 0;
    }
    const bool drawn = b.borderStyle == QLatin1String("solid") || b.borderStyle == QLatin1String("dotted")
                       || b.borderStyle == QLatin1String("dashed");
    // A width stored beside a style that is not drawn adds nothing to the box.
    b.effectiveBorderWidth = drawn ? b.borderWidth : 0;
    // Border and padding count on both sides. A solid border of 2 and a padding of 5 give 4 + 10 =
    // 14, so a stored width of 200 becomes 214; with Bootstrap it stays 200. The sum is made in 64
    // bits so that it cannot overflow before clampCoordinate limits it.
    const qint64 extra = usingBootStrap ? 0 : 2 * qint64(b.effectiveBorderWidth) + 2 * qint64(b.padding);
    if (const auto w = valueAfterToken(QStringLiteral("width"))) {
        // The percentage is tested as text before the number is read. Border and padding are not
        // added to a full width.
        if (*w == QLatin1String("100%")) {
            b.width = kFullTextWidth;
            b.matchScreen = true;
        } else {
            b.width = clampCoordinate(qint64(integer(QStringLiteral("width"), 0)) + extra);
        }
    }
    // Unlike the width, the height has no "100%" case; it is read as a number and gets the same
    // extra as the width.
    if (hasToken(QStringLiteral("height")))
        b.height = clampCoordinate(qint64(integer(QStringLiteral("height"), 0)) + extra);
    return b;
}

void StoredTextReader::noteFontNotSupported(const QString &family)
{
    // Changes a copy of the set, so the document learns of the new family just through the setter
    // call.
    SKTFontNameSet families = m_document.notSupportedFontSet();
    families.insert(family);
    m_document.setNotSupportedFontSet(families);
}


namespace {

// Rule values and body texts have separate unescape functions in HtmlEscape; keep this one for
// values from the rule line and decodeBodyEntities for the body.
QString unescapedRuleValue(const QString &v)
{
    return HtmlEscape::unescapeRuleValue(v);
}

// Where the box stands and how it scrolls.
void readTextPlacement(myTextView &h, const TextRuleValues::Box &b, const QString &position, int left, int top,
                       int z)
{
    // "absolute" is the one position that gives 0; other words give 1.
    h.setScrollFlag(position != QLatin1String("absolute") ? 1 : 0);
    h.setOriginX(left);
    h.setOriginY(top);
    // These sizes come from the Box after generateATextView has taken the width and height buffers
    // off.
    h.setWidth(b.width);
    h.setHeight(b.height);
    h.setMatchScreenFlag(b.matchScreen);
    h.setTag(z);
}

// The box's opacity, shadow, border, corners, table place, link and
// click actions.
void readTextBoxLook(myTextView &h, const TextRuleValues &r, const TextRuleValues::Box &b)
{
    // Besides being kept, this flag decides in readTextContents whether the body text is trimmed
    // and indented.
    h.setIndentFlag(r.integer(QStringLiteral("indentFlag"), 0));
    // Opaque when the key is absent; values outside 0 to 1 are brought to the nearer end.
    h.setAlphaValue(std::clamp(double(r.number(QStringLiteral("textAlpha"), 1.0f)), 0.0, 1.0));
    // The holder keeps no layer: a shadow radius above 0 is kept as its shadow flag.
    h.setShadowFlag(r.number(QStringLiteral("shadowRadius"), 0.0f) > 0.0f);
    h.setBorderHexColorString(r.text(QStringLiteral("border-color"), QStringLiteral("000000")));
    // The effective width is stored, so a border that is not drawn shows up as 0 here even if the
    // rule gives a width.
    h.setBorderWidth(b.effectiveBorderWidth);
    // One stored radius serves both the box and its use as a table cell.
    const int cornerRadius = r.truncated(QStringLiteral("border-radius"), 0);
    h.setCornerRadius(float(cornerRadius));
    h.setTableCellCornerRadius(float(cornerRadius));
    h.setShapeFlag(r.integer(QStringLiteral("shapeFlag"), 0));
    h.setTableNumber(r.truncated(QStringLiteral("tableNumber"), SKTNone));
    h.setRowSpot(r.truncated(QStringLiteral("tableRowSpot"), SKTNone));
    h.setColumnSpot(r.truncated(QStringLiteral("tableColumnSpot"), SKTNone));
    h.setLinkType(unescapedRuleValue(r.text(QStringLiteral("linkType"), QStringLiteral("text"))));
    h.setHoverColorString(r.text(QStringLiteral("hoverColor"), QStringLiteral("")));
    h.setHoverTextColorString(r.text(QStringLiteral("hoverTextColor"), QStringLiteral("")));
    h.setOnClickHideString(unescapedRuleValue(r.text(QStringLiteral("onClickHide"), QStringLiteral(""))));
    h.setOnClickShowString(unescapedRuleValue(r.text(QStringLiteral("onClickShow"), QStringLiteral(""))));
    h.setManualLayerIndex(r.integer(QStringLiteral("manualLayerIndex"), 0));
}

// The form field the box stands for, and how its lines and size are fixed.
void readTextFormValues(myTextView &h, const TextRuleValues &r)
{
    // Three states are kept apart: an absent key gives a null string, the written word "(null)"
    // gives an empty string plus the stored-unset flag, and other values are taken as they are.
    QString formType = r.text(QStringLiteral("formType"), QString());
    if (formType == QLatin1String("(null)")) {
        formType = QStringLiteral("");
        h.setFormTypeStoredUnset(true);
    }
    h.setFormType(formType);
    h.setFormTag(r.integer(QStringLiteral("formTag"), SKTNone));
    h.setFormOptionTag(r.integer(QStringLiteral("formOptionTag"), SKTNone));
    h.setFormRequiredFlag(r.integer(QStringLiteral("formRequiredFlag"), 0));
    // Must be set before readTextLayoutValues runs, which tests it, and before grabTextContent,
    // which uses it as the number of body lines belonging to the holder.
    h.setNlines(r.integer(QStringLiteral("nlines"), SKTNone));
    h.setFixedWidthFlag(r.integer(QStringLiteral("fixedWidthFlag"), 0));
    h.setFixedHeightFlag(r.integer(QStringLiteral("fixedHeightFlag"), 0));
    h.setZoomBubbleFlag(r.integer(QStringLiteral("zoomBubbleFlag"), 0));
}

// The responsive grid columns of the box at each screen size.
void readTextGridColumns(myTextView &h, const TextRuleValues &r)
{
    // Columns and shifts fall back to 0 and the shift types to "None", so a rule without grid keys
    // still fills these values.
    h.setXsGridColumns(r.integer(QStringLiteral("xsColumnGrid"), 0));
    h.setSmallGridColumns(r.integer(QStringLiteral("smallColumnGrid"), 0));
    h.setMediumGridColumns(r.integer(QStringLiteral("mediumColumnGrid"), 0));
    h.setLargeGridColumns(r.integer(QStringLiteral("largeColumnGrid"), 0));
    h.setXsGridColumns_shift(r.integer(QStringLiteral("xsColumnGrid_shift"), 0));
    h.setSmallGridColumns_shift(r.integer(QStringLiteral("smallColumnGrid_shift"), 0));
    h.setMediumGridColumns_shift(r.integer(QStringLiteral("mediumColumnGrid_shift"), 0));
    h.setLargeGridColumns_shift(r.integer(QStringLiteral("largeColumnGrid_shift"), 0));
    const QString none = QStringLiteral("None");
    h.setXsGridColumns_shiftType(r.text(QStringLiteral("xsColumnGrid_shiftType"), none));
    h.setSmallGridColumns_shiftType(r.text(QStringLiteral("smallColumnGrid_shiftType"), none));
    h.setMediumGridColumns_shiftType(r.text(QStringLiteral("mediumColumnGrid_shiftType"), none));
    h.setLargeGridColumns_shiftType(r.text(QStringLiteral("largeColumnGrid_shiftType"), none));
}

// The bubble shape, line spacing, shadow, rotation and section place.
void readTextShapeShadowAndSection(myTextView &h, const TextRuleValues &r)
{
    h.setBubbleShape(unescapedRuleValue(r.text(QStringLiteral("bubbleShape"), QStringLiteral(""))));
    h.setLineSpacing(r.number(QStringLiteral("lineSpacingMultiple"), -0.1f));
    // The blur comes from its own key. The shadow flag set in readTextBoxLook depends on
    // "shadowRadius" instead, so the two can differ.
    h.setShadowRadius(r.number(QStringLiteral("shadowBlurRadius"), 0.0f));
    h.setShadowHorizontalOffset(r.number(QStringLiteral("shadowDistanceX"), 0.0f));
    h.setShadowVerticalOffset(r.number(QStringLiteral("shadowDistanceY"), 0.0f));
    h.setRotationAngle(r.number(QStringLiteral("rotationAngle"), 0.0f));
    h.setResponsiveResizeFlag(r.integer(QStringLiteral("responsiveResizeFlag"), 0));
    h.setResponsiveAlignment(r.integer(QStringLiteral("responsiveAlignmentFlag"), 0));
    // SKTNone in the section values stands for a box without a place in a section; 0 would be a
    // real number.
    h.setSectionNumber(r.integer(QStringLiteral("sectionNumber"), SKTNone));
    h.setSectionRowSpot(r.integer(QStringLiteral("sectionRowSpot"), SKTNone));
    h.setSectionColumnSpot(r.integer(QStringLiteral("sectionColumnSpot"), SKTNone));
}

// Paddings and margins with their units and levels.
void readTextBoxModel(myTextView &h, const TextRuleValues &r)
{
    const QString none = QStringLiteral("None");
    // These four sides are independent of the single "padding" key used in TextRuleValues::box,
    // and they do not change the width or height computed there.
    h.setTopPadding(r.coordinate(QStringLiteral("topPaddingStr"), 0));
    h.setBottomPadding(r.coordinate(QStringLiteral("bottomPaddingStr"), 0));
    h.setLeftPadding(r.coordinate(QStringLiteral("leftPaddingStr"), 0));
    h.setRightPadding(r.coordinate(QStringLiteral("rightPaddingStr"), 0));
    h.setTopMargin(r.coordinate(QStringLiteral("topMarginStr"), 0));
    h.setBottomMargin(r.coordinate(QStringLiteral("bottomMarginStr"), 0));
    h.setLeftMargin(r.coordinate(QStringLiteral("leftMarginStr"), 0));
    h.setRightMargin(r.coordinate(QStringLiteral("rightMarginStr"), 0));
    // Unit for a side whose type key is absent; the level strings further down fall back to "None"
    // instead.
    const QString pixel = QStringLiteral("pixel");
    h.setTopPaddingType(r.ruleText(QStringLiteral("topPaddingTypeStr"), pixel));
    h.setBottomPaddingType(r.ruleText(QStringLiteral("bottomPaddingTypeStr"), pixel));
    h.setLeftPaddingType(r.ruleText(QStringLiteral("leftPaddingTypeStr"), pixel));
    h.setRightPaddingType(r.ruleText(QStringLiteral("rightPaddingTypeStr"), pixel));
    h.setTopMarginType(r.ruleText(QStringLiteral("topMarginTypeStr"), pixel));
    h.setBottomMarginType(r.ruleText(QStringLiteral("bottomMarginTypeStr"), pixel));
    h.setLeftMarginType(r.ruleText(QStringLiteral("leftMarginTypeStr"), pixel));
    h.setRightMarginType(r.ruleText(QStringLiteral("rightMarginTypeStr"), pixel));
    h.setTopPaddingLevelString(r.ruleText(QStringLiteral("topPaddingLevelStr"), none));
    h.setBottomPaddingLevelString(r.ruleText(QStringLiteral("bottomPaddingLevelStr"), none));
    h.setRightPaddingLevelString(r.ruleText(QStringLiteral("rightPaddingLevelStr"), none));
    h.setLeftPaddingLevelString(r.ruleText(QStringLiteral("leftPaddingLevelStr"), none));
    h.setTopMarginLevelString(r.ruleText(QStringLiteral("topMarginLevelStr"), none));
    h.setBottomMarginLevelString(r.ruleText(QStringLiteral("bottomMarginLevelStr"), none));
    h.setLeftMarginLevelString(r.ruleText(QStringLiteral("leftMarginLevelStr"), none));
    h.setRightMarginLevelString(r.ruleText(QStringLiteral("rightMarginLevelStr"), none));
}

// Vertical alignment, heights, opacity, link target, line breaks and group.
void readTextLayoutValues(myTextView &h, const TextRuleValues &r)
{
    h.setVerticalAlignment(r.integer(QStringLiteral("verticalAlignment"), 0));
    h.setTextHeight(r.coordinate(QStringLiteral("textHeight"), 0));
    const float opacity = r.number(QStringLiteral("backgroundOpacity"), 1.0f);
    h.setBackgroundOpacity(opacity);
    // An absent key gives 1.0 and leaves the flag off, so a fully transparent background read from
    // the rule can be told from the default.
    h.setBackgroundOpacityStoredZero(opacity == 0.0f);
    // Relies on nlines having been read by readTextFormValues. Holders without lines of their own
    // get their link option from the anchor in textOfLine, if there is one.
    if (h.nlines() > 0)
        h.setLinkOption(r.text(QStringLiteral("linkTarget"), QStringLiteral("_self")));
    h.setTextLineBreakType(r.text(QStringLiteral("lineBreakType"), QStringLiteral("Add Line Breaks")));
    h.setMaxWidth(r.integer(QStringLiteral("max-width"), SKTNone));
    h.setHTag(r.integer(QStringLiteral("hTag"), 0));
    h.setGroupNumber(r.truncated(QStringLiteral("groupNumber"), SKTNone));
}

// Background; the holder itself stays clear.
void readTextBackground(myTextView &h, const TextRuleValues &r)
{
    // The shape's colour wins when both keys are present; the general key is looked up just when
    // the first is absent.
    std::optional<QString> background = r.valueAfterToken(QStringLiteral("shapeBackgroundColor"));
    if (!background)
        background = r.valueAfterToken(QStringLiteral("background-color"));
    if (background) {
        // An empty value counts as clear as well. The view turns transparent, but the strings set
        // below keep what the rule said, so a stored value is not rewritten by reading it.
        const bool clear = *background == kClearTextColour || background->isEmpty();
        h.textView().setBackgroundColor(clear ? QColor(Qt::transparent) : DataCentre::colorWithHexString(*background));
        h.setColorString(*background);
        h.setBackgroundHexColorString(*background);
    } else {
        h.textView().setBackgroundColor(Qt::transparent);
        h.setColorString(kClearTextColour);
        h.setBackgroundHexColorString(kClearTextColour);
    }
}

// Text colour, style and border.
void readTextColourAndBorder(myTextView &h, const TextRuleValues &r, const TextRuleValues::Box &b,
                             const QString &family, int fontSize)
{
    // The family arrives already resolved to an installed one or the fallback, so the view's font
    // and the stored name agree. With size 0 they differ in size alone: the font keeps its own
    // while fontSize says 0.
    h.textView().setFont(readTextFont(family, fontSize));
    h.setFamilyName(family);
    h.setFontSize(fontSize);
    const QString colour = r.text(QStringLiteral("color"), QStringLiteral("000000"));
    const QColor textColour = DataCentre::colorWithHexString(colour);
    h.textView().setTextColor(textColour);
    h.setTextColorString(colour);
    h.setTextHexColorString(colour);
    h.setTextType(QStringLiteral("Text"));
    // Both take the adjusted style, so a rule that says "Solid" is stored here as "none".
    h.setBorderLine(b.borderStyle);
    h.setBorderStyle(b.borderStyle);
    h.setBorderColor(textColour);
    // Sets the lock from the rule, on or off. It therefore has to run before generateATextView's
    // base-template test, which may switch the lock on and would otherwise be overwritten.
    h.setMoveLock(r.truncated(QStringLiteral("fixed"), 0) != 0);
}

} // namespace

// Builds one holder from one tokenised rule line: it checks the required keys, settles geometry
// and font, and then lets the read functions above fill the holder. Returns null when a required
// key is absent, so callers must be ready for that. The body text is not read here;
// grabTextContent and readTextContents add it later.
myTextViewPtr StoredTextReader::generateATextView(const QString &ruleLine, const QString &templateName)
{
    const TextRuleValues r(ruleLine);
    const QString missing = r.missingRequiredKey({"position", "left", "top", "z-index"});
    if (!missing.isEmpty()) {
        qCWarning(lcPageFile) << "text rule without" << missing << "skipped:" << r.firstToken();
        return nullptr;
    }

    // Geometry.
    const QString position = r.text(QStringLiteral("position"), QString());
    const int left = r.coordinate(QStringLiteral("left"), 0);
    const int top = r.coordinate(QStringLiteral("top"), 0);
    const int z = r.integer(QStringLiteral("z-index"), 0);
    // The result depends on the document's Bootstrap flag, which must therefore be known before
    // text rules are read.
    TextRuleValues::Box b = r.box(m_document.usingBootStrapFlag());
    // The buffers are taken off after box() has added border and padding: a width of 200 with
    // padding 5 and no border gives 210, and a widthBuffer of 10 brings it back to 200. A full
    // width is reduced in the same way.
    b.width = TextRuleValues::clampCoordinate(qint64(b.width) - r.coordinate(QStringLiteral("widthBuffer"), 0));
    b.height = TextRuleValues::clampCoordinate(qint64(b.height) - r.coordinate(QStringLiteral("heightBuffer"), 0));

    // Font.
    const int fontSize = std::clamp(r.integer(QStringLiteral("font-size"), 0), 0, TextRuleValues::kMaxFontSize);
    QString family =
        FontFallback::familyOfStack(unescapedRuleValue(r.text(QStringLiteral("font-family"), kTextFallbackFamily)));
    // The replaced name is not kept in the holder; the document's set of unsupported fonts is
    // where it stays known.
    if (!m_fonts.isInstalled(family)) {
        // An unset family (written "(null)") just takes the fallback.
        if (!TextRuleValues::isUnsetFamily(family))
            noteFontNotSupported(family);
        family = kTextFallbackFamily;
    }

    // The holder and the values of the rule.
    auto h = myTextView::initWithFrame(QRectF(left, top, b.width, b.height));
    readTextPlacement(*h, b, position, left, top, z);
    readTextBoxLook(*h, r, b);
    readTextFormValues(*h, r);
    readTextGridColumns(*h, r);
    readTextShapeShadowAndSection(*h, r);
    readTextBoxModel(*h, r);
    readTextLayoutValues(*h, r);
    readTextBackground(*h, r);
    // Without the key the view's alignment is left alone. With it, the original word is stored
    // beside the Qt value, so a word that alignmentForWord does not know is still kept.
    if (const auto align = r.valueAfterToken(QStringLiteral("text-align"))) {
        h->textView().setAlignment(alignmentForWord(*align));
        h->setTextAlignment(*align);
    }
    readTextColourAndBorder(*h, r, b, family, fontSize);

    // A base-template object shown under a page cannot be moved there.
    h->setTemplateName(unescapedRuleValue(r.text(QStringLiteral("templateName"), QStringLiteral(""))));
    // Switches the lock on but not off, so a box fixed by its own rule stays locked. When the base
    // template itself is being read, the names agree and its objects remain movable unless fixed.
    if (h->templateName() == kBaseTemplateName && templateName != kBaseTemplateName)
        h->setMoveLock(true);
    return h;
}

// Walks the body lines and the holders together and moves the lines that follow a holder's marker
// into its text. The markers must come in holder order from 0: a holder's marker is looked for
// after those before it have been found. The taken lines leave `bodyLines`, the marker lines stay,
// and the list returned is the one passed in.
SKTTextHolderList StoredTextReader::grabTextContent(QStringList &bodyLines, const SKTTextHolderList &holders,
                                                    const QString &classWord)
{
    QList<bool> taken(bodyLines.size(), false);
    qsizetype cursor = 0;
    qsizetype number = 0;
    while (number < holders.size() && cursor < bodyLines.size()) {
        // The closing ">" is part of the marker, so number 1 does not match the line of number 12.
        const QString marker = QStringLiteral("<div class=%1%2>").arg(classWord).arg(number);
        if (bodyLines.at(cursor).startsWith(marker) && holders.at(number)) {
            myTextView &h = *holders.at(number);
            // A snippet cannot have more lines than the page has left.
            const qsizetype available = bodyLines.size() - cursor - 1;
            // The lower bound also turns a negative line count into 0; the marker is then passed
            // with no lines taken.
            const qsizetype count = std::clamp<qsizetype>(h.nlines(), 0, available);
            if (count < h.nlines())
                qCWarning(lcPageFile) << classWord << number << "announces" << h.nlines() << "lines;" << count
                                      << "remain";
            // New lines are added behind whatever text the view already holds.
            QString text = h.textView().string();
            for (qsizetype j = 0; j < count; ++j) {
                const qsizetype at = cursor + 1 + j;
                QString line = bodyLines.at(at);
                // With the link flag at 1, the first line is the link and does not go into the
                // text. Three lines "u", "a", "b" give the link "u" and the text "a", line break,
                // "b".
                if (j == 0 && h.containsLinkFlag() == 1) {
                    h.setLink(line);
                } else {
                    // Without the format flag the line is kept as raw markup, "<br>" included.
                    if (h.snippetFormatFlag())
                        line.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
                    text += line;
                    if (j != count - 1)
                        text += QLatin1Char('\n');
                }
                bodyLines[at] = QString();
                // This mark decides what is removed below, so blank lines that belong to the page
                // itself are kept.
                taken[at] = true;
            }
            h.textView().setString(text);
            cursor += count;
            ++number;
        }
        ++cursor;
    }
    // Closes the gaps. Line numbers worked out before this call no longer fit the list afterwards.
    QStringList remaining;
    remaining.reserve(bodyLines.size());
    for (qsizetype i = 0; i < bodyLines.size(); ++i) {
        if (!taken.at(i))
            remaining.append(bodyLines.at(i));
    }
    bodyLines = remaining;
    return holders;
}

// Gives each holder of the document the text of the body line with its number. Holders without
// such a line keep their present text.
void StoredTextReader::readTextContents(const QStringList &bodyLines, const QList<int> &ruleNumbers)
{
    const QHash<int, qsizetype> lineOf = textMarkerLines(bodyLines);
    const SKTTextHolderList &holders = m_document.textViewArray();
    for (qsizetype k = 0; k < holders.size(); ++k) {
        // The number in the body can differ from the place in the list: with rule numbers 0 and 2,
        // the second holder reads "text2". Past the end of `ruleNumbers` the place itself is used.
        const int number = k < ruleNumbers.size() ? ruleNumbers.at(k) : int(k);
        const auto found = lineOf.constFind(number);
        if (found == lineOf.cend() || !holders.at(k))
            continue;
        myTextView &h = *holders.at(k);
        // Text never holds a raw line break (the writer turns them into
        // "<br>"): a CR at the end is the line end of a CR LF file.
        QString line = bodyLines.at(*found);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QString text = textOfLine(line, number, h);
        // The text is trimmed before the four spaces are put in front, so an indent already stored
        // in the body does not add up with the new one.
        if (h.indentFlag() == 1 || h.indentFlag() == 2)
            text = QStringLiteral("    ") + HtmlFormat::trimSpacesAndTabs(text);
        // Both conditions must hold; the label then shows this fixed text and not the one from the
        // body.
        if (h.formOptionTag() == -22 && h.formType() == QLatin1String("textLabel"))
            text = QStringLiteral("1+2=");
        h.textView().setString(text);
        // A shadow needs a background to fall from.
        if (h.shadowFlag() && isClearColour(h.textView().backgroundColor()) && !text.isEmpty()) {
            h.textView().setBackgroundColor(Qt::white);
            h.setColorString(QStringLiteral("FFFFFF"));
        }
    }
}

// Takes the cells in order in one pass: `k` stays on a cell until a line starting with its marker
// turns up, so cells behind one without a line get no text.
void StoredTextReader::readLegacyCellTexts(const QStringList &bodyLines, const SKTTextHolderList &legacyCells)
{
    qsizetype k = 0;
    for (const QString &line : bodyLines) {
        if (k >= legacyCells.size())
            break;
        const QString marker = QStringLiteral("<div class=ttext%1>").arg(k);
        if (!line.startsWith(marker))
            continue;
        QString text = line;
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        text.remove(marker);
        text.remove(QStringLiteral("</div>"));
        text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
        text.remove(QStringLiteral("</a>"));
        if (legacyCells.at(k))
            legacyCells.at(k)->textView().setString(text);
        // Counts on even when the cell is null, so the following cells keep their own lines.
        ++k;
    }
}

void StoredTextReader::readImageLinks(const QStringList &bodyLines)
{
    // Each line's image class names, once; then each image takes its lines.
    QHash<QString, QList<qsizetype>> linesOf;
    for (qsizetype l = 0; l < bodyLines.size(); ++l) {
        for (const QString &name : imageClassesOfLine(bodyLines.at(l))) {
            QList<qsizetype> &lines = linesOf[name];
            // The names of one line are handled together, so comparing with the last entry is
            // enough to keep a line from being listed twice under a name.
            if (lines.isEmpty() || lines.last() != l)
                lines.append(l);
        }
    }
    for (const TransformViewPtr &image : m_document.imageViewArray()) {
        if (!image || image->imageName().isEmpty())
            continue;
        const auto found = linesOf.constFind(image->imageName());
        if (found == linesOf.cend())
            continue;
        // The lines come in page order, and each value found replaces the one before, so the last
        // line carrying a title, link or target decides. A line without one of them leaves that
        // value alone.
        for (qsizetype l : *found) {
            const QString &line = bodyLines.at(l);
            const qsizetype title = findAttribute(line, QLatin1String("title="), false);
            // The 6 is the length of "title=", as 5 and 7 below are those of "href=" and
            // "target=".
            if (title >= 0)
                image->setAltText(decodeBodyEntities(attributeValueAt(line, title + 6)));
            // Searches for the last href, so with several anchors in the line the one furthest
            // right gives the link.
            const qsizetype href = findAttribute(line, QLatin1String("href="), true);
            if (href >= 0) {
                const QString link = decodeBodyEntities(attributeValueAt(line, href + 5));
                // The pop-up of an enlargeable picture is no link of the image.
                if (!link.contains(QLatin1String("#popup_image")))
                    image->setLink(link);
            }
            const qsizetype target = findAttribute(line, QLatin1String("target="), false);
            if (target >= 0) {
                const QString option = decodeBodyEntities(attributeValueAt(line, target + 7));
                // Just these three targets are kept; another one, such as "_top", becomes "_self".
                const bool known = option == QLatin1String("_self") || option == QLatin1String("_blank")
                                   || option == QLatin1String("_parent");
                image->setLinkOption(known ? option : QStringLiteral("_self"));
            }
        }
    }
}
