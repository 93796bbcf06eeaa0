/*
 * Holds the fixed table that ties inspector controls to property keys, together with the lookups
 * and conversions that read it. The rows are compile-time constants: table() gives a view of them
 * and rowForControl() finds one through a name index built on first use, so both lead to the same
 * storage. A raw control value passes through toPropertyValue() with its row, whose type decides
 * whether it becomes text, a rounded integer, a float or a double. placeholder() and
 * displayNameForKey() turn an option set or a key into text to show. None of this data changes
 * once built, and no function has to be called before another.
 */
#include "inspector/InspectorBindingTable.h"

#include <QHash>
#include <array>

namespace {

using K = InspectorControlKind;
using B = InspectorBindingName;
using T = InspectorValueType;
using O = InspectorOptionSet;
using P = InspectorPlace;

// These six short names cover every InspectorControlKind, so that a row fits on one line. The kind
// decides which widget class InspectorControls makes for the row: changing it here changes the
// widget, and the typed lookups there (textField(), slider() and so on) ask for a particular
// class.
constexpr K Seg = K::SegmentedControl;
constexpr K Field = K::TextField;
constexpr K Pop = K::PopUpButton;
constexpr K Step = K::Stepper;
constexpr K Slide = K::Slider;
constexpr K Check = K::CheckBox;

// The size is written out by hand. One row too many does not compile, but one too few leaves a
// zeroed row at the end whose control and key are null pointers, so change the number with the
// rows. Control names are unique, while a key may repeat: "borderWidth" has two sliders and two
// text fields. A new pop-up, segmented control or slider also needs its entry in popUpItems(),
// segmentLabels() or sliderRanges() in InspectorControls.cpp. Without one it is made with no
// items, no labels, or the range 0 to 10.
constexpr std::array<InspectorBinding, 103> kTable = {{
    {"initialStateSegmentedControl", Seg, B::SelectedIndex, "initialLaunchStateFlag", T::Integer, O::None, P::None},
    {"originXTextField", Field, B::Value, "xPosition", T::Double, O::Empty, P::Header},
    {"originYTextField", Field, B::Value, "yPosition", T::Double, O::Empty, P::Header},
    {"widthTextField", Field, B::Value, "width", T::Double, O::Empty, P::Header},
    {"heightTextField", Field, B::Value, "height", T::Double, O::Empty, P::Header},
    {"sectionIDTextField", Field, B::Value, "sectionIDString", T::String, O::Empty, P::None},
    {"onClickHideTextField", Field, B::Value, "onClickHideString", T::String, O::Empty, P::None},
    {"onClickShowTextField", Field, B::Value, "onClickShowString", T::String, O::Empty, P::None},
    {"topPaddingTextField", Field, B::Value, "topPadding", T::Integer, O::Empty, P::None},
    {"bottomPaddingTextField", Field, B::Value, "bottomPadding", T::Integer, O::Empty, P::None},
    {"leftPaddingTextField", Field, B::Value, "leftPadding", T::Integer, O::Empty, P::None},
    {"rightPaddingTextField", Field, B::Value, "rightPadding", T::Integer, O::Empty, P::None},
    {"topMarginTextField", Field, B::Value, "topMargin", T::Integer, O::Empty, P::None},
    {"bottomMarginTextField", Field, B::Value, "bottomMargin", T::Integer, O::Empty, P::None},
    {"leftMarginTextField", Field, B::Value, "leftMargin", T::Integer, O::Empty, P::None},
    {"rightMarginTextField", Field, B::Value, "rightMargin", T::Integer, O::Empty, P::None},
    {"topPaddingPopupButton", Pop, B::SelectedValue, "topPaddingType", T::String, O::Empty, P::None},
    {"bottomPaddingPopupButton", Pop, B::SelectedValue, "bottomPaddingType", T::String, O::Empty, P::None},
    {"rightPaddingPopupButton", Pop, B::SelectedValue, "rightPaddingType", T::String, O::Empty, P::None},
    {"leftPaddingPopupButton", Pop, B::SelectedValue, "leftPaddingType", T::String, O::Empty, P::None},
    {"topMarginPopupButton", Pop, B::SelectedValue, "topMarginType", T::String, O::Empty, P::None},
    {"bottomMarginPopupButton", Pop, B::SelectedValue, "bottomMarginType", T::String, O::Empty, P::None},
    {"rightMarginPopupButton", Pop, B::SelectedValue, "rightMarginType", T::String, O::Empty, P::None},
    {"leftMarginPopupButton", Pop, B::SelectedValue, "leftMarginType", T::String, O::Empty, P::None},
    {"topPaddingLevelPopupButton", Pop, B::SelectedValue, "topPaddingLevelString", T::String, O::Empty, P::None},
    {"bottomPaddingLevelPopupButton", Pop, B::SelectedValue, "bottomPaddingLevelString", T::String, O::Empty, P::None},
    {"rightPaddingLevelPopupButton", Pop, B::SelectedValue, "rightPaddingLevelString", T::String, O::Empty, P::None},
    {"leftPaddingLevelPopupButton", Pop, B::SelectedValue, "leftPaddingLevelString", T::String, O::Empty, P::None},
    {"topMarginLevelPopupButton", Pop, B::SelectedValue, "topMarginLevelString", T::String, O::Empty, P::None},
    {"bottomMarginLevelPopupButton", Pop, B::SelectedValue, "bottomMarginLevelString", T::String, O::Empty, P::None},
    {"rightMarginLevelPopupButton", Pop, B::SelectedValue, "rightMarginLevelString", T::String, O::Empty, P::None},
    {"leftMarginLevelPopupButton", Pop, B::SelectedValue, "leftMarginLevelString", T::String, O::Empty, P::None},
    {"fontPopupButton", Pop, B::SelectedValue, "fontFamily", T::String, O::None, P::Style},
    {"fontSizeStepper", Step, B::Value, "fontSize", T::Integer, O::Stepper, P::Style},
    {"fontSizeTextbox", Field, B::Value, "fontSize", T::Integer, O::Empty, P::Style},
    {"textAlignmentSegmentedControl", Seg, B::SelectedIndex, "fontAlignment", T::Integer, O::None, P::Style},
    {"verticalAlignmentSegmentedControl", Seg, B::SelectedIndex, "verticalAlignment", T::Integer, O::None, P::None},
    {"borderSegmentedControl", Seg, B::SelectedLabel, "borderStyle", T::String, O::None, P::Style},
    {"borderWidthSlider", Slide, B::Value, "borderWidth", T::Integer, O::None, P::Style},
    {"borderWidthTextField", Field, B::Value, "borderWidth", T::Integer, O::Empty, P::Style},
    {"lineWidthSlider", Slide, B::Value, "borderWidth", T::Integer, O::None, P::None},
    {"lineWidthTextField", Field, B::Value, "borderWidth", T::Integer, O::Empty, P::None},
    {"lineSegmentedControl", Seg, B::SelectedLabel, "borderStyle", T::String, O::None, P::None},
    {"cornerRadiusSlider", Slide, B::Value, "cornerRadius", T::Double, O::None, P::Style},
    {"cornerRadiusTextField", Field, B::Value, "cornerRadius", T::Double, O::Empty, P::Style},
    {"opacitySlider", Slide, B::Value, "opacity", T::Double, O::None, P::Style},
    {"opacityTextField", Field, B::Value, "opacity", T::Double, O::Empty, P::Style},
    {"backgroundOpacitySlider", Slide, B::Value, "backgroundOpacity", T::Double, O::None, P::None},
    {"backgroundOpacityTextField", Field, B::Value, "backgroundOpacity", T::Double, O::Empty, P::None},
    {"reflectionSizeSlider", Slide, B::Value, "reflection", T::Double, O::None, P::Effects},
    {"reflectionSizeTextField", Field, B::Value, "reflection", T::Double, O::Empty, P::Effects},
    {"lineSpacingSlider", Slide, B::Value, "lineSpacing", T::Float, O::None, P::Effects},
    {"shadowSegmentedControl", Seg, B::SelectedIndex, "shadowFlag", T::Integer, O::None, P::Effects},
    {"hyperLinkTextField", Field, B::Value, "link", T::String, O::Link, P::Style},
    {"linkOptionSegmentedControl", Seg, B::SelectedLabel, "linkOption", T::String, O::None, P::Style},
    {"altTextField", Field, B::Value, "altText", T::String, O::Tooltip, P::Effects},
    {"scrollSegmentedControl", Seg, B::SelectedIndex, "scrollFlag", T::Integer, O::None, P::Effects},
    {"lockSegmentedControl", Seg, B::SelectedIndex, "moveLock", T::Integer, O::None, P::Header},
    {"shadowBlurSlider", Slide, B::Value, "shadowRadius", T::Float, O::None, P::None},
    {"shadowBlurTextField", Field, B::Value, "shadowRadius", T::Float, O::None, P::None},
    {"shadowHorizontalOffsetSlider", Slide, B::Value, "shadowHorizontalOffset", T::Float, O::None, P::None},
    {"shadowHorizontalOffsetTextField", Field, B::Value, "shadowHorizontalOffset", T::Float, O::None, P::None},
    {"shadowVerticalOffsetSlider", Slide, B::Value, "shadowVerticalOffset", T::Float, O::None, P::None},
    {"shadowVerticalOffsetTextField", Field, B::Value, "shadowVerticalOffset", T::Float, O::None, P::None},
    {"imageMaskApplyCheckmark", Check, B::Value, "maskFlag", T::Integer, O::None, P::None},
    {"rotationSlider", Slide, B::Value, "rotationAngle", T::Float, O::None, P::None},
    {"rotationAngleTextField", Field, B::Value, "rotationAngle", T::Float, O::None, P::None},
    {"rotationApplyCheckmark", Check, B::Value, "rotationAngle", T::Float, O::None, P::None},
    {"responsiveAlignmentControl", Seg, B::SelectedIndex, "responsiveAlignment", T::Integer, O::None, P::None},
    {"responsiveSizeSegmentedControl", Seg, B::SelectedIndex, "responsiveResizeFlag", T::Integer, O::None, P::None},
    {"largeScreenPopupButton", Pop, B::SelectedValue, "largeGridColumns", T::Integer, O::Empty, P::None},
    {"mediumScreenPopupButton", Pop, B::SelectedValue, "mediumGridColumns", T::Integer, O::Empty, P::None},
    {"smallScreenPopupButton", Pop, B::SelectedValue, "smallGridColumns", T::Integer, O::Empty, P::None},
    {"extraSmallScreenPopupButton", Pop, B::SelectedValue, "xsGridColumns", T::Integer, O::Empty, P::None},
    {"arrangeLargeScreenPopupButton", Pop, B::SelectedValue, "largeGridColumns_shift", T::Integer, O::Empty, P::None},
    {"arrangeMediumScreenPopupButton", Pop, B::SelectedValue, "mediumGridColumns_shift", T::Integer, O::Empty, P::None},
    {"arrangeSmallScreenPopupButton", Pop, B::SelectedValue, "smallGridColumns_shift", T::Integer, O::Empty, P::None},
    {"arrangeExtraSmallScreenPopupButton", Pop, B::SelectedValue, "xsGridColumns_shift", T::Integer, O::Empty, P::None},
    {"arrangeLargeScreenPopupButton_type", Pop, B::SelectedValue, "largeGridColumns_shiftType", T::String, O::Empty, P::None},
    {"arrangeMediumScreenPopupButton_type", Pop, B::SelectedValue, "mediumGridColumns_shiftType", T::String, O::Empty, P::None},
    {"arrangeSmallScreenPopupButton_type", Pop, B::SelectedValue, "smallGridColumns_shiftType", T::String, O::Empty, P::None},
    {"arrangeExtraSmallScreenPopupButton_type", Pop, B::SelectedValue, "xsGridColumns_shiftType", T::String, O::Empty, P::None},
    {"numOfTableColumnTextField", Field, B::Value, "numOfColumns", T::Integer, O::Empty, P::None},
    {"numOfTableRowTextField", Field, B::Value, "numOfRows", T::Integer, O::Empty, P::None},
    {"numOfTableColumnStepper", Step, B::Value, "numOfColumns", T::Integer, O::Empty, P::None},
    {"numOfTableRowStepper", Step, B::Value, "numOfRows", T::Integer, O::Empty, P::None},
    {"fixedToTopPopupButton", Pop, B::SelectedValue, "navbarFixedToTopFlag", T::String, O::Empty, P::None},
    {"navbarCenteredPopupButton", Pop, B::SelectedValue, "navbarCenteredFlag", T::String, O::Empty, P::None},
    {"hoverAnimationStylePopupButton", Pop, B::SelectedValue, "hoverPhotoCaptionStyle", T::String, O::Empty, P::None},
    {"parallaxScrollEffectPopupButton", Pop, B::SelectedValue, "parallaxScrollEffect", T::String, O::Empty, P::None},
    {"textLineBreakPopupButton", Pop, B::SelectedValue, "textLineBreakType", T::String, O::Empty, P::None},
    {"hTagPopupButton", Pop, B::SelectedIndex, "hTag", T::Integer, O::None, P::None},
    {"carouselIndicatorButton", Pop, B::SelectedIndex, "carouselIndicatorFlag", T::Integer, O::None, P::None},
    {"carouselArrowButton", Pop, B::SelectedIndex, "carouselArrowFlag", T::Integer, O::None, P::None},
    {"carouselAutoPlayButton", Pop, B::SelectedIndex, "carouselAutoPlayFlag", T::Integer, O::None, P::None},
    {"carouselSpeedButton", Pop, B::SelectedValue, "carouselSpeed", T::Integer, O::None, P::None},
    {"carouselArrowColorButton", Pop, B::SelectedValue, "carouselArrowColor", T::String, O::None, P::None},
    {"carouselIndicatorColorButton", Pop, B::SelectedValue, "carouselIndicatorColor", T::String, O::None, P::None},
    {"carouselArrowStyleButton", Pop, B::SelectedValue, "carouselStyle", T::String, O::None, P::None},
    {"navbarShadowButton", Pop, B::SelectedIndex, "navbarShadowFlag", T::Integer, O::None, P::None},
    {"tableStyleButton", Pop, B::SelectedIndex, "tableStyleFlag", T::Integer, O::None, P::None},
    {"maxWidthTextField", Field, B::Value, "maxWidth", T::Integer, O::None, P::None},
    {"sectionColumnPopupButton", Pop, B::SelectedValue, "sectionColumnPadding", T::Integer, O::None, P::None},
}};

} // namespace

namespace InspectorBindings {

// The span copies nothing. It points into kTable, which has static storage, so the span and
// pointers to its rows may be kept for as long as the program runs.
std::span<const InspectorBinding> table()
{
    return kTable;
}

// Finds a row by the exact, case-sensitive control name. Controls made without a row, such as
// "colorSegmentedControl" or "imageMaskButton", give null, so a caller has to test the result
// before using it.
const InspectorBinding *rowForControl(const QString &control)
{
    // Built once, on the first call; C++ makes that initialisation run a single time even when
    // threads race for it. Later calls are one hash lookup instead of a walk through the rows.
    static const QHash<QString, const InspectorBinding *> byName = [] {
        QHash<QString, const InspectorBinding *> h;
        // The loop variable has to be a reference: the index stores the address of each row, and a
        // copy would be gone after its turn. Should two rows ever share a control name, insert()
        // would keep the later one.
        for (const InspectorBinding &row : kTable)
            h.insert(row.controlName(), &row);
        return h;
    }();
    return byName.value(control, nullptr);
}

// The result depends on the option set alone, not on the control. These texts are not translated
// here, unlike the tooltip text that InspectorControls sets on "altTextField".
QString placeholder(InspectorOptionSet options)
{
    switch (options) {
    case InspectorOptionSet::Empty:
        return QStringLiteral("");
    case InspectorOptionSet::Link:
        return QStringLiteral("http://");
    case InspectorOptionSet::Tooltip:
        return QStringLiteral("Image Tooltip Text");
    // Both sets share the null string returned below. The switch has no default, so a compiler
    // that checks enum switches can point out a newly added option set that is not handled.
    case InspectorOptionSet::None:
    case InspectorOptionSet::Stepper:
        break;
    }
    return {};
}

QVariant toPropertyValue(const InspectorBinding &row, const QVariant &value)
{
    // An invalid input stays invalid for every type. Without this test a String row would turn it
    // into a valid but empty string, and the caller could no longer tell that there was no value.
    if (!value.isValid())
        return {};
    bool ok = true;
    switch (row.type) {
    // Text is passed on as it is, spaces included; trimming is done for the number types alone. A
    // number given for a String row becomes its text form.
    case InspectorValueType::String:
        return value.toString();
    case InspectorValueType::Integer: {
        // Typed numbers may carry a fraction; the property keeps whole points.
        const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                               : value.toDouble(&ok);
        // Text that is no number ends here, and so does an empty field. Returning 0 instead would
        // look like a real entry and overwrite the property.
        if (!ok)
            return {};
        // Rounds to the nearest whole number rather than cutting off: 12.4 gives 12 and 12.5 gives
        // 13. The result is stored as an int, so the QVariant carries an integer type and not a
        // double.
        return int(qRound(d));
    }
    case InspectorValueType::Double:
    // Both types are parsed as double in the same way and differ in the type that the returned
    // QVariant carries.
    case InspectorValueType::Float: {
        const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                               : value.toDouble(&ok);
        if (!ok)
            return {};
        // The narrowing has a visible effect: 0.1 comes back as a float, which is about
        // 0.100000001 when widened again. Compare such a value with another float, not with a
        // double literal.
        if (row.type == InspectorValueType::Float)
            return float(d);
        return d;
    }
    }
    // Reached if row.type holds none of the four enumerators; each case above returns by itself.
    return {};
}

// Looks the key up among the fixed names first and otherwise builds a name from the key's own
// spelling. An unlisted key therefore still gets a title: "topPadding" becomes "Top Padding" and
// "hTag" becomes "H Tag". The result is English in both cases, and two keys may share one title.
QString displayNameForKey(const QString &key)
{
    // A key needs an entry here when its spelling would not give the wanted words: "moveLock"
    // would read "Move Lock" instead of "Lock", and "altText" would read "Alt Text" instead of
    // "Tooltip". The two shadow offsets share a title on purpose of wording, so a title cannot be
    // mapped back to one key.
    static const QHash<QString, QString> names = {
        {QStringLiteral("xPosition"), QStringLiteral("X Position")},
        {QStringLiteral("yPosition"), QStringLiteral("Y Position")},
        {QStringLiteral("width"), QStringLiteral("Width")},
        {QStringLiteral("height"), QStringLiteral("Height")},
        {QStringLiteral("opacity"), QStringLiteral("Opacity")},
        {QStringLiteral("backgroundOpacity"), QStringLiteral("Background Opacity")},
        {QStringLiteral("borderStyle"), QStringLiteral("Border Style")},
        {QStringLiteral("borderWidth"), QStringLiteral("Border Width")},
        {QStringLiteral("cornerRadius"), QStringLiteral("Corner Radius")},
        {QStringLiteral("fontFamily"), QStringLiteral("Font")},
        {QStringLiteral("fontSize"), QStringLiteral("Font Size")},
        {QStringLiteral("fontAlignment"), QStringLiteral("Alignment")},
        {QStringLiteral("verticalAlignment"), QStringLiteral("Vertical Alignment")},
        {QStringLiteral("reflection"), QStringLiteral("Reflection")},
        {QStringLiteral("lineSpacing"), QStringLiteral("Line Spacing")},
        {QStringLiteral("shadowFlag"), QStringLiteral("Shadow")},
        {QStringLiteral("shadowRadius"), QStringLiteral("Shadow Blur")},
        {QStringLiteral("shadowHorizontalOffset"), QStringLiteral("Shadow Offset")},
        {QStringLiteral("shadowVerticalOffset"), QStringLiteral("Shadow Offset")},
        {QStringLiteral("link"), QStringLiteral("Hyperlink")},
        {QStringLiteral("linkOption"), QStringLiteral("Link Target")},
        {QStringLiteral("altText"), QStringLiteral("Tooltip")},
        {QStringLiteral("scrollFlag"), QStringLiteral("Scrolling")},
        {QStringLiteral("moveLock"), QStringLiteral("Lock")},
        {QStringLiteral("maskFlag"), QStringLiteral("Mask")},
        {QStringLiteral("rotationAngle"), QStringLiteral("Rotation")},
        {QStringLiteral("numOfColumns"), QStringLiteral("Columns")},
        {QStringLiteral("numOfRows"), QStringLiteral("Rows")},
        {QStringLiteral("maxWidth"), QStringLiteral("Maximum Width")},
    };
    const auto it = names.constFind(key);
    if (it != names.constEnd())
        return *it;
    // Other keys: their words split at capitals ("sectionIDString" -> "Section ID String").
    QString out;
    // Works through the key one character at a time, looking back at most one.
    // "largeGridColumns_shiftType" comes out as "Large Grid Columns shift Type". An empty key
    // skips the loop and gives an empty string.
    for (int i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        // The underscore is replaced, not kept, and the letter after it keeps its case, which is
        // why "shift" stays small in the example above.
        if (c == QLatin1Char('_')) {
            out += QLatin1Char(' ');
            continue;
        }
        // A space goes in where a capital follows a character that is neither a capital nor an
        // underscore. The underscore test prevents a double space, since that character has
        // already added one. Testing i first keeps key.at(i - 1) inside the string.
        if (i > 0 && c.isUpper() && !key.at(i - 1).isUpper() && key.at(i - 1) != QLatin1Char('_'))
            out += QLatin1Char(' ');
        // Raises the first letter alone, as keys start in lower case: "carouselSpeed" becomes
        // "Carousel Speed".
        out += i == 0 ? c.toUpper() : c;
    }
    return out;
}

} // namespace InspectorBindings
