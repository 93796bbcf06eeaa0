/*
 * Makes the inspector's widgets from the binding table, keeps them by name and lends them to the
 * views that show them. initializeInspectorElements() has to run first, as lookups find nothing
 * before it. New widgets are children of a hidden holder; place() moves one into a view and
 * reclaim() brings the placed ones back. A view owns what is placed in it, so its controls have to
 * be reclaimed before it is deleted if they are to live on. Qt sliders hold whole numbers, so each
 * slider carries a scale that the value functions at the end use to convert to and from property
 * units.
 */
#include "inspector/InspectorControls.h"

#include "edition/DataCentre.h"
#include "inspector/InspectorBindingTable.h"
#include "inspector/InspectorFontList.h"
#include "platform/StringTables.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ZibNSTextField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>

#include <utility>

namespace {

// Name of the dynamic property that holds a slider's scale. The three slider functions at the end
// of the file share it, so the scale travels with the widget and no separate map is needed.
const char *const kScaleProperty = "inspectorScale";

// Counts from `from` up to `to`, including `to` when the steps land on it: numbers(0, 30, 5) gives
// "0", "5" and so on to "30". The step has to be positive, since a step of 0 would not end the
// loop.
QStringList numbers(int from, int to, int step = 1)
{
    QStringList out;
    for (int i = from; i <= to; i += step)
        out << QString::number(i);
    return out;
}

// Items of the pop-ups, by control.
QHash<QString, QStringList> popUpItems()
{
    // The rows of these pop-ups bind SelectedValue to string keys such as "topPaddingType", so the
    // title itself is the property's text. Translating or rewording a title would change the
    // value, not just what the user sees.
    const QStringList units = {QStringLiteral("pixel"), QStringLiteral("%")};
    const QStringList levels = {QStringLiteral("None"),  QStringLiteral("Tiny"), QStringLiteral("Small"),
                                QStringLiteral("Medium"), QStringLiteral("Large"), QStringLiteral("XL"),
                                QStringLiteral("XXL")};
    // The order matters here: the pop-ups that use this list are bound by SelectedIndex, so "No"
    // is 0 and "Yes" is 1. The reversed list below serves pop-ups bound by title, where the
    // position carries no value.
    const QStringList noYes = {QStringLiteral("No"), QStringLiteral("Yes")};
    const QStringList yesNo = {QStringLiteral("Yes"), QStringLiteral("No")};
    const QStringList shiftTypes = {QStringLiteral("None"), QStringLiteral("Push"), QStringLiteral("Pull")};
    const QStringList lightDark = {QStringLiteral("Light"), QStringLiteral("Dark")};
    QHash<QString, QStringList> items;
    // Builds the sixteen box pop-up names, for example "top" and "Padding" into
    // "topPaddingPopupButton" and "topPaddingLevelPopupButton". The results have to match the
    // table's control names exactly, because a mismatch leaves the pop-up empty without any error.
    for (const char *side : {"top", "bottom", "left", "right"}) {
        for (const char *box : {"Padding", "Margin"}) {
            items.insert(QStringLiteral("%1%2PopupButton").arg(QLatin1String(side), QLatin1String(box)), units);
            items.insert(QStringLiteral("%1%2LevelPopupButton").arg(QLatin1String(side), QLatin1String(box)), levels);
        }
    }
    for (const char *screen : {"large", "medium", "small", "extraSmall"})
        items.insert(QStringLiteral("%1ScreenPopupButton").arg(QLatin1String(screen)), numbers(1, 12));
    // These names need the capital, as the screen stands in the middle:
    // "arrangeLargeScreenPopupButton". Their numbers start at 0 and not at 1 as for the widths
    // above, so a shift of no columns can be chosen.
    for (const char *screen : {"Large", "Medium", "Small", "ExtraSmall"}) {
        items.insert(QStringLiteral("arrange%1ScreenPopupButton").arg(QLatin1String(screen)), numbers(0, 12));
        items.insert(QStringLiteral("arrange%1ScreenPopupButton_type").arg(QLatin1String(screen)), shiftTypes);
    }
    items.insert(QStringLiteral("fixedToTopPopupButton"), yesNo);
    items.insert(QStringLiteral("navbarCenteredPopupButton"), yesNo);
    items.insert(QStringLiteral("navbarShadowButton"), noYes);
    items.insert(QStringLiteral("hoverAnimationStylePopupButton"), {QStringLiteral("Slide"), QStringLiteral("Fade")});
    items.insert(QStringLiteral("parallaxScrollEffectPopupButton"), {QStringLiteral("None"), QStringLiteral("Scroll")});
    items.insert(QStringLiteral("textLineBreakPopupButton"),
                 {QStringLiteral("Add Line Breaks"), QStringLiteral("Ignore Line Breaks")});
    // Bound by index, so the position is the value: "None" is 0, "H1" is 1 and "H6" is 6. Putting
    // an item in between would shift the meaning of the later ones.
    items.insert(QStringLiteral("hTagPopupButton"), QStringList{QStringLiteral("None")} + QStringList{
                     QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3"), QStringLiteral("H4"),
                     QStringLiteral("H5"), QStringLiteral("H6")});
    items.insert(QStringLiteral("carouselAutoPlayButton"), noYes);
    items.insert(QStringLiteral("carouselArrowButton"), noYes);
    items.insert(QStringLiteral("carouselIndicatorButton"), noYes);
    // Fifteen items: 1 to 10 singly, then 20 to 60 in tens. The row binds the title as an integer,
    // so the gaps do no harm; an index would not equal the number beyond the tenth item.
    items.insert(QStringLiteral("carouselSpeedButton"), numbers(1, 10) + numbers(20, 60, 10));
    items.insert(QStringLiteral("carouselArrowColorButton"), lightDark);
    items.insert(QStringLiteral("carouselIndicatorColorButton"), lightDark);
    items.insert(QStringLiteral("carouselArrowStyleButton"),
                 {QStringLiteral("Default"), QStringLiteral("Arrow"), QStringLiteral("Circle Arrow"),
                  QStringLiteral("Triangle"), QStringLiteral("Chevron")});
    // Bound by index to "tableStyleFlag", so new styles belong at the end: "Cell-based" is 0 and
    // "Default" is 1.
    items.insert(QStringLiteral("tableStyleButton"),
                 {QStringLiteral("Cell-based"), QStringLiteral("Default"), QStringLiteral("Responsive"),
                  QStringLiteral("Responsive - Striped"), QStringLiteral("Responsive - Bordered"),
                  QStringLiteral("Responsive - Hover"), QStringLiteral("Responsive - Condensed")});
    items.insert(QStringLiteral("sectionColumnPopupButton"), numbers(0, 30, 5));
    items.insert(QStringLiteral("gridTypePopupButton"), {QStringLiteral("Section"), QStringLiteral("Section Template")});
    return items;
}

// Segment labels, by control.
QHash<QString, QStringList> segmentLabels()
{
    // Left untranslated because the border and line rows bind SelectedLabel: the label is the
    // string stored under "borderStyle". The link options below follow the same rule, while
    // index-bound controls such as the alignment ones can show translated labels.
    const QStringList styles = {QStringLiteral("solid"), QStringLiteral("dashed"), QStringLiteral("dotted"),
                                QStringLiteral("none")};
    return {
        {QStringLiteral("inspectorPanelSegmentedControl"), {localized("Style"), localized("Color"), localized("Effects")}},
        {QStringLiteral("lockSegmentedControl"), {localized("Unlock"), localized("Lock")}},
        {QStringLiteral("initialStateSegmentedControl"), {localized("Shown"), localized("Hidden")}},
        {QStringLiteral("textAlignmentSegmentedControl"),
         {localized("Left"), localized("Center"), localized("Right"), localized("Justify")}},
        {QStringLiteral("verticalAlignmentSegmentedControl"), {localized("Top"), localized("Middle"), localized("Bottom")}},
        {QStringLiteral("borderSegmentedControl"), styles},
        {QStringLiteral("lineSegmentedControl"), styles},
        {QStringLiteral("linkOptionSegmentedControl"), {QStringLiteral("_self"), QStringLiteral("_blank"), QStringLiteral("_parent")}},
        {QStringLiteral("colorSegmentedControl"),
         {QStringLiteral("Shape"), QStringLiteral("Text"), QStringLiteral("Canvas"), QStringLiteral("Hover")}},
        {QStringLiteral("shadowSegmentedControl"), {localized("No Shadow"), localized("Shadow")}},
        {QStringLiteral("scrollSegmentedControl"), {QStringLiteral("Scrolling"), QStringLiteral("Non Scrolling")}},
        {QStringLiteral("responsiveAlignmentControl"),
         {localized("Auto"), localized("Left"), localized("Center"), localized("Right")}},
    };
}

// The font pop-up. Looking up every face is costly (each opens its font
// file), so a new window only lists the names and the faces are looked up
// just before the list first opens.
class FontPopupButton : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Faces still to look up: item index, family, web font.
    struct PendingFace
    {
        // Position in the pop-up when the names were listed. It may be out of date by the time the
        // face is looked up, so applyPendingFaces() compares the text at this position with the
        // family.
        int index;
        QString family;
        bool isCustomFont;
    };
    // Replaces the whole waiting list. Positions from an earlier filling would point at items that
    // are gone.
    void setPendingFaces(QList<PendingFace> faces) { m_pending = std::move(faces); }
    void applyPendingFaces();
    // QComboBox calls this virtual function to open its list, which makes it the last moment to
    // set the faces before the user sees them. From the second opening on, the waiting list is
    // empty and the extra step costs nothing.
    void showPopup() override
    {
        applyPendingFaces();
        QComboBox::showPopup();
    }

private:
    QList<PendingFace> m_pending;
};

// A face is set only when the font database gives that very family: a
// stand-in would pass for a font the machine lacks.
void FontPopupButton::applyPendingFaces()
{
    // Takes the list and leaves the member empty in one step, so each face is looked up once, even
    // if this function is entered again meanwhile.
    const QList<PendingFace> pending = std::exchange(m_pending, {});
    const QColor black = DataCentre::colorWithHexString(QStringLiteral("000000"));
    for (const PendingFace &item : pending) {
        // Skips an entry whose position is past the end or now shows another name, so that a face
        // does not land on the wrong item.
        if (item.index >= count() || itemText(item.index) != item.family)
            continue;
        QFont face(item.family);
        face.setPointSize(15);
        // QFontInfo reports the font really matched, not the one asked for. When the names differ
        // the item keeps the ordinary font, and a web font does not get its black colour either.
        if (InspectorFontList::familyWithoutFoundry(QFontInfo(face).family()) != item.family)
            continue;
        setItemData(item.index, face, Qt::FontRole);
        if (item.isCustomFont)
            setItemData(item.index, black, Qt::ForegroundRole);
    }
}

// The offered names, with the faces to show when the list first opens.
void listFontNames(FontPopupButton *popup, const QList<CustomFont> &fonts, bool previewAllFontsInMenu)
{
    // Clearing also drops the chosen item, so a refill does not keep the font that was shown.
    popup->clear();
    const QStringList installed = InspectorFontList::installedFamilies();
    // A set, because every offered font is tested against it in the loop; searching the list each
    // time would grow with both font counts.
    const QSet<QString> known(installed.cbegin(), installed.cend());
    QList<FontPopupButton::PendingFace> pending;
    for (const CustomFont &font : fonts) {
        popup->addItem(font.fontName);
        // Every offered name is listed, but a face is queued just for installed families. Web
        // fonts are previewed whatever the setting says, and the others when previewAllFontsInMenu
        // is on.
        if (known.contains(font.fontName) && (font.isCustomFont || previewAllFontsInMenu))
            pending.append({int(popup->count() - 1), font.fontName, font.isCustomFont});
    }
    popup->setPendingFaces(std::move(pending));
}

// Limits in property units and the number of slider steps per unit. Opacity with 0, 1 and 100
// becomes a slider from 0 to 100, so one step is 0.01.
struct SliderRange
{
    double minimum, maximum;
    int scale;
};

// Keyed by control name; each slider row of the binding table has its entry. Line spacing, -0.1 to
// 3.0 at scale 100, becomes -10 to 300.
QHash<QString, SliderRange> sliderRanges()
{
    return {
        {QStringLiteral("borderWidthSlider"), {0, 10, 1}},
        {QStringLiteral("lineWidthSlider"), {0, 10, 1}},
        {QStringLiteral("opacitySlider"), {0, 1, 100}},
        {QStringLiteral("backgroundOpacitySlider"), {0, 1, 100}},
        {QStringLiteral("shadowBlurSlider"), {0, 10, 10}},
        {QStringLiteral("shadowHorizontalOffsetSlider"), {-10, 10, 10}},
        {QStringLiteral("shadowVerticalOffsetSlider"), {-10, 10, 10}},
        {QStringLiteral("cornerRadiusSlider"), {0, 100, 1}},
        {QStringLiteral("reflectionSizeSlider"), {0, 1, 100}},
        {QStringLiteral("lineSpacingSlider"), {-0.1, 3.0, 100}},
        {QStringLiteral("rotationSlider"), {0, 360, 1}},
    };
}

} // namespace

// The holder has no parent, so this object owns it and deletes it in the destructor.
InspectorControls::InspectorControls(QObject *parent) : QObject(parent), m_holder(new QWidget)
{
    m_holder->setObjectName(QStringLiteral("inspectorControlHolder"));
    m_holder->hide();
}

InspectorControls::~InspectorControls()
{
    // Controls placed in views go with those views; the others with the holder.
    delete m_holder;
}

// Names the widget, puts it in the holder and files it under its name, then returns it with its
// own type so that calls can be chained. Filing a name twice would replace the first entry while
// the first widget stayed in the holder.
template <class W> W *InspectorControls::make(const QString &name, W *widget)
{
    widget->setObjectName(name);
    // Made in the holder: moved there, each would resolve its font again.
    if (widget->parentWidget() != m_holder)
        widget->setParent(m_holder);
    m_controls.insert(name, widget);
    return widget;
}

// Walks the binding table and makes one widget per row according to its kind, then adds the
// controls without a row, and last sets up the link, tooltip and font controls, which have to
// exist by then.
void InspectorControls::initializeInspectorElements()
{
    // Runs once per object. Entries stay in the map even when a view has deleted their widgets, so
    // a second call does not bring lost controls back.
    if (!m_controls.isEmpty())
        return;
    const QHash<QString, QStringList> labels = segmentLabels();
    const QHash<QString, QStringList> items = popUpItems();
    const QHash<QString, SliderRange> ranges = sliderRanges();
    QWidget *const h = m_holder;
    for (const InspectorBinding &row : InspectorBindings::table()) {
        const QString name = row.controlName();
        // No builder makes the responsive size control.
        if (name == QLatin1String("responsiveSizeSegmentedControl") || m_controls.contains(name))
            continue;
        switch (row.kind) {
        case InspectorControlKind::SegmentedControl:
            make(name, new SegmentedControl(labels.value(name), h));
            break;
        case InspectorControlKind::TextField: {
            // The link field takes dropped files as links.
            auto *field = make(name, name == QLatin1String("hyperLinkTextField") ? new ZibNSTextField(h) : new QLineEdit(h));
            field->setAlignment(Qt::AlignCenter);
            // Number fields refuse what is no number.
            if (row.type == InspectorValueType::Integer)
                field->setValidator(new QIntValidator(field));
            else if (row.type != InspectorValueType::String) {
                auto *v = new QDoubleValidator(field);
                // Standard notation refuses exponents such as "1e3". The C locale set next makes
                // the point the decimal sign, as toPropertyValue() expects when it reads the text.
                v->setNotation(QDoubleValidator::StandardNotation);
                v->setLocale(QLocale::c());
                field->setValidator(v);
            }
            break;
        }
        case InspectorControlKind::PopUpButton:
            // The font pop-up starts empty here; its names are listed at the end of this function.
            if (name == QLatin1String("fontPopupButton"))
                make(name, static_cast<QComboBox *>(new FontPopupButton(h)));
            else
                make(name, new QComboBox(h))->addItems(items.value(name));
            break;
        case InspectorControlKind::Stepper: {
            auto *stepper = make(name, new QSpinBox(h));
            stepper->setWrapping(false);
            // A stepper is only its arrows: the number is shown and typed in the
            // field beside it, and the narrow box would cut it ("3(" for 30).
            if (auto *number = stepper->findChild<QLineEdit *>())
                number->setVisible(false);
            // Chosen by key, not by control name. The other steppers, for table rows and columns,
            // stop at 99, and QSpinBox pulls values outside the range to the nearest end.
            if (row.keyName() == QLatin1String("fontSize"))
                stepper->setRange(1, 295);
            else
                stepper->setRange(1, 99);
            break;
        }
        case InspectorControlKind::Slider: {
            // Rotation gets a round dial. Dial and slider share QAbstractSlider, so the scale
            // functions work on both, but a lookup as QSlider would miss the dial.
            QAbstractSlider *slider = name == QLatin1String("rotationSlider") ? static_cast<QAbstractSlider *>(new QDial(h))
                                                                              : new QSlider(Qt::Horizontal, h);
            make(name, slider);
            // The default, 0 to 10 in whole steps, applies to a slider with no entry in
            // sliderRanges().
            const SliderRange r = ranges.value(name, {0, 10, 1});
            setSliderRange(slider, r.minimum, r.maximum, r.scale);
            // Wrapping lets the dial turn on from 360 to 0 instead of stopping at the end.
            if (auto *dial = qobject_cast<QDial *>(slider))
                dial->setWrapping(true);
            if (auto *plain = qobject_cast<QSlider *>(slider)) {
                plain->setTickPosition(QSlider::TicksBelow);
                // Needs the range set above. It aims at about ten intervals in slider steps: line
                // spacing gives (300 - -10) / 10 = 31. A range under ten steps would divide to 0,
                // hence the minimum of 1.
                plain->setTickInterval(qMax(1, (plain->maximum() - plain->minimum()) / 10));
            }
            break;
        }
        case InspectorControlKind::CheckBox:
            // The table has two check boxes, so one name test picks the label. A third would get
            // "Apply Mask" unless it is handled here.
            make(name, new QCheckBox(name == QLatin1String("rotationApplyCheckmark") ? localized("Apply Rotation")
                                                                                     : localized("Apply Mask"),
                                     h));
            break;
        }
    }
    // Controls no binding reaches.
    make(QStringLiteral("inspectorPanelSegmentedControl"), new SegmentedControl(labels.value(QStringLiteral("inspectorPanelSegmentedControl")), h));
    make(QStringLiteral("colorSegmentedControl"), new SegmentedControl(labels.value(QStringLiteral("colorSegmentedControl")), h));
    make(QStringLiteral("gridTypePopupButton"), new QComboBox(h))->addItems(items.value(QStringLiteral("gridTypePopupButton")));
    make(QStringLiteral("imageMaskButton"), new QPushButton(localized("Mask Shape"), h));
    auto *linkLabel = make(QStringLiteral("linkTextFieldLabel"), new QLabel(localized("Hyperlink"), h));
    // Clicks pass through the label to whatever lies beneath it.
    linkLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const char *name : {"lineSpacingTextField", "scrollTextFieldLabel"})
        make(QString::fromLatin1(name), new QLineEdit(h))->setReadOnly(true);

    // The link and tooltip fields are used without a null test, so their rows have to stay in the
    // binding table as text fields.
    auto *link = textField(QStringLiteral("hyperLinkTextField"));
    link->setPlaceholderText(QStringLiteral("http://"));
    link->setAcceptDrops(true);
    textField(QStringLiteral("altTextField"))->setPlaceholderText(localized("Image Tooltip Text"));
    // FontPopupButton has no Q_OBJECT macro, so qobject_cast cannot tell it from a plain
    // QComboBox; dynamic_cast can. Only names are listed here, and the faces wait for the first
    // opening.
    if (auto *fonts = dynamic_cast<FontPopupButton *>(popUpButton(QStringLiteral("fontPopupButton"))))
        listFontNames(fonts, InspectorFontList::offeredFonts(), EditionSettings::shared().previewAllFontsInMenu);
}

// Refills the font pop-up with the given fonts. Does nothing when the pop-up does not exist, for
// example before initializeInspectorElements().
void InspectorControls::fillFontPopup(const QList<CustomFont> &fonts, bool previewAllFontsInMenu)
{
    auto *popup = dynamic_cast<FontPopupButton *>(popUpButton(QStringLiteral("fontPopupButton")));
    if (!popup)
        return;
    listFontNames(popup, fonts, previewAllFontsInMenu);
    // Looks the faces up at once instead of at the next opening, so the cost falls on this call.
    popup->applyPendingFaces();
}

// Null for an unknown name and also for a control whose widget has been deleted, since the map
// holds QPointers.
QWidget *InspectorControls::control(const QString &name) const
{
    return m_controls.value(name).data();
}

QLineEdit *InspectorControls::textField(const QString &name) const
{
    return control<QLineEdit>(name);
}

QComboBox *InspectorControls::popUpButton(const QString &name) const
{
    return control<QComboBox>(name);
}

SegmentedControl *InspectorControls::segmentedControl(const QString &name) const
{
    return control<SegmentedControl>(name);
}

// Asks for QAbstractSlider because "rotationSlider" is a QDial and not a QSlider.
QAbstractSlider *InspectorControls::slider(const QString &name) const
{
    return control<QAbstractSlider>(name);
}

QSpinBox *InspectorControls::stepper(const QString &name) const
{
    return control<QSpinBox>(name);
}

QCheckBox *InspectorControls::checkBox(const QString &name) const
{
    return control<QCheckBox>(name);
}

// Brings every placed control back to the holder, hidden, and passes over those already deleted.
// Call it before the views are destroyed, because they would take their child controls with them.
// Sizes are kept, positions are not.
void InspectorControls::reclaim()
{
    for (const QPointer<QWidget> &w : std::as_const(m_controls)) {
        if (w && w->parentWidget() != m_holder) {
            w->hide();
            w->setParent(m_holder);
        }
    }
}

// Moves a control into a view and returns it. An unknown name gives null; a null view leaves the
// control where it is. A width or height of 0 or less keeps the current one, which may stem from
// an earlier placement: w = 0 on a control 120 wide leaves it at 120.
QWidget *InspectorControls::place(const QString &name, QWidget *view, int x, int y, int w, int h)
{
    QWidget *c = control(name);
    if (!c || !view)
        return c;
    c->setParent(view);
    const QSize size(w > 0 ? w : c->width(), h > 0 ? h : c->height());
    c->setGeometry(x, y, size.width(), size.height());
    // setParent() hides a widget, so it has to be shown again here, after the geometry is set.
    // Names in m_hidden stay hidden although they are placed.
    c->setVisible(!m_hidden.contains(name));
    return c;
}

// Turns slider steps into property units: position 37 at scale 100 gives 0.37. A slider without
// the scale property reads as 0, which qMax raises to 1 and so prevents a division by zero. The
// slider must not be null.
double InspectorControls::sliderValue(const QAbstractSlider *slider)
{
    const int scale = qMax(1, slider->property(kScaleProperty).toInt());
    return double(slider->value()) / scale;
}

void InspectorControls::setSliderValue(QAbstractSlider *slider, double value)
{
    const int scale = qMax(1, slider->property(kScaleProperty).toInt());
    // Rounding is needed because 0.29 * 100 comes out just below 29 in floating point, and cutting
    // off would give 28. Values finer than one step are lost: 0.123 at scale 100 is stored as 12
    // and reads back as 0.12. Values outside the range are held at its ends by the slider.
    slider->setValue(int(qRound(value * scale)));
}

void InspectorControls::setSliderRange(QAbstractSlider *slider, double minimum, double maximum, int scale)
{
    // The scale is stored first because setRange() can move the position and send valueChanged,
    // and a receiver calling sliderValue() then needs the new scale. The old whole-number position
    // is not converted, so set the value again after changing the scale.
    slider->setProperty(kScaleProperty, scale);
    slider->setRange(int(qRound(minimum * scale)), int(qRound(maximum * scale)));
}
