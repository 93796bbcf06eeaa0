// Web-form fields of a form page's stored text: each field rule becomes the
// holder the form builders make for its kind, set up from the rule.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "htmlgen/HtmlEscape.h"
#include "insertion/FormBuilders.h"
#include "model/FontFallback.h"
#include "model/SKTDocument.h"
#include "model/myTextView.h"
#include "pagefile/FormFieldReader.h"
#include "pagefile/StoredTextReader.h"
#include "pagefile/TextRuleValues.h"
#include "platform/Logging.h"

#include <QFont>

namespace {

// Also the value used when a rule has no "font-family". InstalledFontFamilies::isInstalled accepts
// this exact spelling without asking the font database, so the two must stay equal.
const QString kFallbackFamily = QStringLiteral("Helvetica Neue");
// Shown in an e-mail address field of the canvas; never sent anywhere.
const QString kSampleEmailAddress = QStringLiteral("name@example.com");
// The default sizes serve submit buttons only, and each side on its own: a rule with width 0 and
// height 40 gives a button of 70 by 40.
constexpr int kDefaultButtonWidth = 70;
constexpr int kDefaultButtonHeight = 25;

// The eight box-model sides in the order of the rule keys.
const char *const kBoxKeys[8] = {"topPaddingStr",   "bottomPaddingStr", "leftPaddingStr", "rightPaddingStr",
                                 "topMarginStr",    "bottomMarginStr",  "leftMarginStr",  "rightMarginStr"};
// Index i names the same side here as in kBoxKeys, kBoxLevelKeys and the three setter tables.
// Reordering one table alone would store, say, a top margin as a left padding.
const char *const kBoxTypeKeys[8] = {"topPaddingTypeStr", "bottomPaddingTypeStr", "leftPaddingTypeStr",
                                     "rightPaddingTypeStr", "topMarginTypeStr", "bottomMarginTypeStr",
                                     "leftMarginTypeStr", "rightMarginTypeStr"};
const char *const kBoxLevelKeys[8] = {"topPaddingLevelStr", "bottomPaddingLevelStr", "leftPaddingLevelStr",
                                      "rightPaddingLevelStr", "topMarginLevelStr", "bottomMarginLevelStr",
                                      "leftMarginLevelStr", "rightMarginLevelStr"};

// The value is taken by const reference even for int, so one alias and one wrapper fit the setters
// of both int and QString.
template <class T>
using BoxSetter = void (*)(myTextView &, const T &);

// Each setter is named at compile time: GCC 12's undefined-behaviour check
// misreads an array of member-function pointers at run time.
template <class T, void (myTextView::*Set)(const T &)>
void setFormFieldSide(myTextView &h, const T &v)
{
    (h.*Set)(v);
}

// The same eight sides, in the same order.
const BoxSetter<int> kBoxValueSetters[8] = {
    &setFormFieldSide<int, &myTextView::setTopPadding>,    &setFormFieldSide<int, &myTextView::setBottomPadding>,
    &setFormFieldSide<int, &myTextView::setLeftPadding>,   &setFormFieldSide<int, &myTextView::setRightPadding>,
    &setFormFieldSide<int, &myTextView::setTopMargin>,     &setFormFieldSide<int, &myTextView::setBottomMargin>,
    &setFormFieldSide<int, &myTextView::setLeftMargin>,    &setFormFieldSide<int, &myTextView::setRightMargin>};
const BoxSetter<QString> kBoxTypeSetters[8] = {
    &setFormFieldSide<QString, &myTextView::setTopPaddingType>,  &setFormFieldSide<QString, &myTextView::setBottomPaddingType>,
    &setFormFieldSide<QString, &myTextView::setLeftPaddingType>, &setFormFieldSide<QString, &myTextView::setRightPaddingType>,
    &setFormFieldSide<QString, &myTextView::setTopMarginType>,   &setFormFieldSide<QString, &myTextView::setBottomMarginType>,
    &setFormFieldSide<QString, &myTextView::setLeftMarginType>,  &setFormFieldSide<QString, &myTextView::setRightMarginType>};
const BoxSetter<QString> kBoxLevelSetters[8] = {
    &setFormFieldSide<QString, &myTextView::setTopPaddingLevelString>,
    &setFormFieldSide<QString, &myTextView::setBottomPaddingLevelString>,
    &setFormFieldSide<QString, &myTextView::setLeftPaddingLevelString>,
    &setFormFieldSide<QString, &myTextView::setRightPaddingLevelString>,
    &setFormFieldSide<QString, &myTextView::setTopMarginLevelString>,
    &setFormFieldSide<QString, &myTextView::setBottomMarginLevelString>,
    &setFormFieldSide<QString, &myTextView::setLeftMarginLevelString>,
    &setFormFieldSide<QString, &myTextView::setRightMarginLevelString>};

// The reference to an array makes the compiler insist on exactly eight setters. `v` is a plain
// pointer in spite of its [8], so the caller has to see to it that eight values are there.
template <class T>
void setBoxSides(myTextView &h, const BoxSetter<T> (&setters)[8], const T v[8])
{
    for (int i = 0; i < 8; ++i)
        setters[i](h, v[i]);
}

// What every field kind reads from its rule.
struct FieldValues
{
    // These initial values are only starting points: generateAFormField fills the whole struct
    // before a holder is built, with its own default for a key the rule lacks.
    int left = 0, top = 0, z = 0;
    TextRuleValues::Box box;
    QString hoverColor, hoverTextColor;
    int fixed = 0;
    int fontSize = 0;
    // `writtenFamily` is the rule's unescaped family text, while `family` is the single name taken
    // from it, or the fallback. The font is made from `family`.
    QString writtenFamily, family, colour;
    QFont font;
    QString formType;
    int formTag = SKTNone, formOptionTag = SKTNone, formRequiredFlag = 0, groupNumber = SKTNone;
    int responsiveResizeFlag = 0, responsiveAlignment = 0;
    int sectionNumber = SKTNone, sectionRowSpot = SKTNone, sectionColumnSpot = SKTNone;
    int markAsReplyFlag = 0;
    // Used by the textarea and text kinds; the submit button reads its sides separately.
    int boxValues[8] = {};
    QString boxTypes[8];
    // No value means that the rule does not name a background, which setBackground keeps apart
    // from a colour that was written.
    std::optional<QString> background;
    int borderRadius = 0;
};

// Shared by all field kinds, so a new placement value added here reaches each of them.
void setPlacement(myTextView &h, const FieldValues &v)
{
    h.setGroupNumber(v.groupNumber);
    h.setSectionColumnSpot(v.sectionColumnSpot);
    h.setSectionRowSpot(v.sectionRowSpot);
    h.setSectionNumber(v.sectionNumber);
    h.setResponsiveResizeFlag(v.responsiveResizeFlag);
    h.setResponsiveAlignment(v.responsiveAlignment);
}

// The colour goes in twice, parsed for the text view and as text for the holder. Both come from
// the same string and must be changed together.
void setTextLook(myTextView &h, const FieldValues &v)
{
    h.textView().setFont(v.font);
    h.textView().setTextColor(DataCentre::colorWithHexString(v.colour));
    h.setTextColorString(v.colour);
}

// Without a "background-color" in the rule the holder keeps whatever background its builder gave
// it. Otherwise one string feeds the view and both stored colour strings, so they agree.
void setBackground(myTextView &h, const FieldValues &v)
{
    if (!v.background)
        return;
    h.textView().setBackgroundColor(DataCentre::colorWithHexString(*v.background));
    h.setColorString(*v.background);
    h.setBackgroundHexColorString(*v.background);
}

// Needs the rule itself as well as the values, because the border colour is not part of
// FieldValues; it is looked up here, with "000000" for a rule that names none.
void setBorder(myTextView &h, const FieldValues &v, const TextRuleValues &r)
{
    h.setBorderLine(v.box.writtenBorderStyle);
    h.setBorderWidth(v.box.borderWidth);
    h.setBorderHexColorString(r.text(QStringLiteral("border-color"), QStringLiteral("000000")));
    h.setCornerRadius(float(v.borderRadius));
}

} // namespace

// Works in three stages: turn away rules that are no usable form field, read the values the kinds
// share into `v`, then let the builder for the kind make the holder and set it up from `v`. Only
// the submit button and the border go back to the rule for more.
myTextViewPtr FormFieldReader::generateAFormField(const QString &ruleLine)
{
    const TextRuleValues r(ruleLine);
    // A rule without "formType" gives a null string, which is in no entry of the list below, so it
    // is turned away like an unknown kind.
    QString formType = r.text(QStringLiteral("formType"), QString());
    // The comparison is exact and case-sensitive: "Radio" is no field. "text" has no test of its
    // own further down but takes the final else, so a kind added here without its own branch would
    // be built as a text field.
    static const QStringList kinds = {QStringLiteral("radio"), QStringLiteral("checkbox"), QStringLiteral("submit"),
                                      QStringLiteral("textarea"), QStringLiteral("text")};
    if (!kinds.contains(formType))
        return nullptr;
    // Checked after the kind, so that rules which are no form fields return null silently and only
    // a real field with a missing key is logged.
    const QString missing = r.missingRequiredKey({"position", "left", "top", "z-index"});
    if (!missing.isEmpty()) {
        qCWarning(lcPageFile) << "form field rule without" << missing << "skipped:" << r.firstToken();
        return nullptr;
    }

    FieldValues v;
    v.formType = formType;
    v.left = r.coordinate(QStringLiteral("left"), 0);
    v.top = r.coordinate(QStringLiteral("top"), 0);
    v.z = r.integer(QStringLiteral("z-index"), 0);
    // How the box is read depends on the document's Bootstrap flag, so the same rule line can give
    // another box in another document.
    v.box = r.box(m_document.usingBootStrapFlag());
    v.hoverColor = r.text(QStringLiteral("hoverColor"), QStringLiteral(""));
    v.hoverTextColor = r.text(QStringLiteral("hoverTextColor"), QStringLiteral(""));
    v.fixed = r.truncated(QStringLiteral("fixed"), 0);
    // Keeps the size from 0 to kMaxFontSize. A written -5 becomes 0, which counts as "no size
    // given" when the font is made.
    v.fontSize = std::clamp(r.integer(QStringLiteral("font-size"), 0), 0, TextRuleValues::kMaxFontSize);
    // Unescaping comes first, so that familyOfStack picks the family from plain text and not from
    // escaped characters.
    v.writtenFamily = HtmlEscape::unescapeRuleValue(r.text(QStringLiteral("font-family"), kFallbackFamily));
    v.family = FontFallback::familyOfStack(v.writtenFamily);
    if (!m_fonts.isInstalled(v.family)) {
        // An unset family (written "(null)") just takes the fallback.
        if (!TextRuleValues::isUnsetFamily(v.family))
            StoredTextReader(m_document).noteFontNotSupported(v.family);
        // Only `family` is replaced. `writtenFamily` still holds what the rule asked for, and a
        // submit button stores that name.
        v.family = kFallbackFamily;
    }
    v.font = QFont(v.family);
    // QFont rejects point sizes of 0 or less with a warning, so a size of 0 leaves the font at its
    // default size.
    if (v.fontSize > 0)
        v.font.setPointSize(v.fontSize);
    v.colour = r.text(QStringLiteral("color"), QStringLiteral("000000"));
    v.formTag = r.integer(QStringLiteral("formTag"), SKTNone);
    v.formOptionTag = r.integer(QStringLiteral("formOptionTag"), SKTNone);
    v.formRequiredFlag = r.integer(QStringLiteral("formRequiredFlag"), 0);
    v.groupNumber = r.truncated(QStringLiteral("groupNumber"), SKTNone);
    v.responsiveResizeFlag = r.integer(QStringLiteral("responsiveResizeFlag"), 0);
    // The rule key ends in "Flag" although the field and the setter do not.
    v.responsiveAlignment = r.integer(QStringLiteral("responsiveAlignmentFlag"), 0);
    v.sectionNumber = r.integer(QStringLiteral("sectionNumber"), SKTNone);
    v.sectionRowSpot = r.integer(QStringLiteral("sectionRowSpot"), SKTNone);
    v.sectionColumnSpot = r.integer(QStringLiteral("sectionColumnSpot"), SKTNone);
    v.markAsReplyFlag = r.integer(QStringLiteral("markAsReplyFlag"), 0);
    // A side without a type counts as a percentage here: "topPaddingStr" 5 with no
    // "topPaddingTypeStr" gives 5 and "%". In a submit button the same rule means 5 and "pixel".
    for (int i = 0; i < 8; ++i) {
        v.boxValues[i] = r.coordinate(QLatin1String(kBoxKeys[i]), 0);
        v.boxTypes[i] = r.ruleText(QLatin1String(kBoxTypeKeys[i]), QStringLiteral("%"));
    }
    // Read as an optional with no default, unlike the text colour, so that a missing key can leave
    // the builder's background alone.
    v.background = r.valueAfterToken(QStringLiteral("background-color"));
    v.borderRadius = r.truncated(QStringLiteral("border-radius"), 0);
    const int w = v.box.width, h = v.box.height;

    myTextViewPtr field;
    // These two kinds take only their position, tags and placement from the rule. Size, font,
    // colours, border and box sides are read above but not applied to them.
    if (formType == QLatin1String("radio") || formType == QLatin1String("checkbox")) {
        field = formType == QLatin1String("radio") ? FormBuilders::createRadioButton(v.left, v.top)
                                                   : FormBuilders::createCheckbox(v.left, v.top);
        field->setTableNumber(SKTNone);
        field->setFormType(formType);
        field->setFormTag(v.formTag);
        field->setFormOptionTag(v.formOptionTag);
        // The z-index is stored as the holder's tag, in every kind.
        field->setTag(v.z);
        setPlacement(*field, v);
    } else if (formType == QLatin1String("submit")) {
        // The builder gets the rule's size as it is, possibly 0; the frame set below puts the
        // default in place of a 0.
        field = FormBuilders::createSubmitButton(m_document, v.left, v.top, w, h);
        field->setTableNumber(SKTNone);
        field->setTag(v.z);
        field->setFormTag(v.formTag);
        field->setFormOptionTag(v.formOptionTag);
        field->setTextAlignment(QStringLiteral("center"));
        setTextLook(*field, v);
        setPlacement(*field, v);
        field->setHoverColorString(v.hoverColor);
        field->setHoverTextColorString(v.hoverTextColor);
        setBackground(*field, v);
        // The position is kept as the builder left it and only the size is replaced. The inner
        // text view then gets the same frame, so that holder and text view do not differ in size.
        const QRectF frame = field->frame();
        field->setFrame(QRectF(frame.x(), frame.y(), w != 0 ? w : kDefaultButtonWidth, h != 0 ? h : kDefaultButtonHeight));
        field->textView().setFrame(field->frame());
        // Exactly 1 locks the field; a missing "fixed" reads as 0 and any other number also leaves
        // it movable.
        field->setMoveLock(v.fixed == 1);
        setBorder(*field, v, r);
        // The button reads its own box model again, with pixel units.
        int values[8];
        QString types[8], levels[8];
        for (int i = 0; i < 8; ++i) {
            // The numbers equal those in `v.boxValues`. The types differ in their default, and the
            // levels are read for this kind alone.
            values[i] = r.coordinate(QLatin1String(kBoxKeys[i]), 0);
            types[i] = r.ruleText(QLatin1String(kBoxTypeKeys[i]), QStringLiteral("pixel"));
            levels[i] = r.ruleText(QLatin1String(kBoxLevelKeys[i]), QStringLiteral("None"));
        }
        setBoxSides(*field, kBoxValueSetters, values);
        setBoxSides(*field, kBoxTypeSetters, types);
        setBoxSides(*field, kBoxLevelSetters, levels);
        field->setVerticalAlignment(r.integer(QStringLiteral("verticalAlignment"), 0));
        // The button keeps the family text as written, while the textarea and text kinds store the
        // resolved `family`.
        field->setFamilyName(v.writtenFamily);
        // SKTNone stands for a rule without a "max-width", which keeps it apart from a written 0.
        field->setMaxWidth(r.integer(QStringLiteral("max-width"), SKTNone));
    } else if (formType == QLatin1String("textarea")) {
        field = FormBuilders::createNewParagraph(v.left, v.top, w, h);
        setBoxSides(*field, kBoxTypeSetters, v.boxTypes);
        setBoxSides(*field, kBoxValueSetters, v.boxValues);
        field->setTableNumber(SKTNone);
        field->textView().setString(QStringLiteral("Paragraph Placeholder"));
        field->setFormTag(v.formTag);
        field->setTag(v.z);
        field->setFormRequiredFlag(v.formRequiredFlag);
        field->setFamilyName(v.family);
        setTextLook(*field, v);
        field->setGroupNumber(v.groupNumber);
        setBackground(*field, v);
        field->setMoveLock(v.fixed == 1);
        setBorder(*field, v, r);
        setPlacement(*field, v);
    } else {
        // Only "text" gets here, since the list of kinds has turned away everything else.
        field = FormBuilders::createNewTextField(v.left, v.top, w, h);
        setBoxSides(*field, kBoxTypeSetters, v.boxTypes);
        setBoxSides(*field, kBoxValueSetters, v.boxValues);
        field->setMarkAsReplyToEmailFlag(v.markAsReplyFlag);
        field->setTableNumber(SKTNone);
        field->setFormTag(v.formTag);
        field->setFormOptionTag(v.formOptionTag);
        // In responsive mode no placeholder is set, and the field keeps the text its builder gave
        // it.
        if (!EditionSettings::shared().responsiveMode)
            field->textView().setString(QStringLiteral("Text Field Placeholder"));
        // Comes after the placeholder so that these two option tags replace it, and it applies in
        // responsive mode too. Other option tags change nothing here.
        if (v.formOptionTag == -22)
            field->textView().setString(QStringLiteral("3"));
        else if (v.formOptionTag == -11)
            field->textView().setString(kSampleEmailAddress);
        field->setTag(v.z);
        field->setFormRequiredFlag(v.formRequiredFlag);
        field->setGroupNumber(v.groupNumber);
        field->setFamilyName(v.family);
        setTextLook(*field, v);
        setBackground(*field, v);
        field->setMoveLock(v.fixed == 1);
        setBorder(*field, v, r);
        setPlacement(*field, v);
    }
    // Each branch has assigned and used `field` by now, so a null result comes only from the two
    // early returns.
    return field;
}
