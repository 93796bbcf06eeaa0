// The side bar's Format tab (rebuilt from the section catalogue at each
// selection change), its section controls and their actions and the
// horizontal alignment of objects in responsive section cells.
#include "window/SKTWindowController.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/TableEditor.h"
#include "inspector/ColorChoice.h"
#include "inspector/FormatCatalogue.h"
#include "inspector/InspectorBinder.h"
#include "inspector/InspectorControls.h"
#include "inspector/InspectorSelectedColors.h"
#include "inspector/ResponsiveAlignment.h"
#include "inspector/SKTSelectionProxy.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/ImageResources.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "window/WindowColors.h"
#include "window/choosers/ColorSelectorPopover.h"
#include "window/FormatIconView.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractSlider>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>
#include <climits>

namespace {

// The width of the Format list's rows: the inspector's, less the list's
// vertical scroll bar beside them, so no control reaches under it.
int formatListWidth(const QWidget *inspector)
{
    // The scroll bar's extent comes from the widget's own style, as it differs between platforms.
    // An inspector 280 wide with a bar of 15 gives rows of 265.
    return inspector->width() - inspector->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, inspector);
}

// The strip at the top of the inspector left free for the side bar switch; the scrolling list
// starts right below it.
constexpr int kFormatSwitchHeight = 25;
// Left, top, width and height of the Apply button in sections 26 and 27. The text field there runs
// from 15 to 155, so a button starting at 170 stands clear to its right.
constexpr int kApplyFrame[] = {170, 60, 80, 25};
// A width of kFullInspectorWidth means the inspector's width less 20.
constexpr int kFullInspectorWidth = -1;

// One control in one section. The section must equal the number of a FormatSection, and the
// control is the name that InspectorControls::place looks for, so a misspelt name cannot be caught
// by the compiler. The width may be kFullInspectorWidth in place of a real one.
struct ControlFrame
{
    int section;
    const char *control;
    int x, y, w, h;
};

// Where each section shows its controls (x, y, width, height in the section).
constexpr ControlFrame kControlFrames[] = {
    {1, "originXTextField", 20, 60, 50, 25},
    {1, "originYTextField", 80, 60, 50, 25},
    {1, "widthTextField", 140, 60, 50, 25},
    {1, "heightTextField", 200, 60, 50, 25},
    {2, "numOfTableRowTextField", 80, 60, 100, 25},
    {2, "numOfTableRowStepper", 200, 60, 40, 25},
    {3, "numOfTableColumnTextField", 80, 60, 100, 25},
    {3, "numOfTableColumnStepper", 200, 60, 40, 25},
    {4, "tableStyleButton", 60, 50, 180, 30},
    {5, "fixedToTopPopupButton", 180, 50, 50, 30},
    {5, "navbarCenteredPopupButton", 180, 100, 50, 30},
    {5, "navbarShadowButton", 180, 150, 50, 30},
    {6, "fontPopupButton", 10, 50, 160, 30},
    {6, "fontSizeTextbox", 180, 50, 50, 30},
    {6, "fontSizeStepper", 230, 50, 20, 25},
    {7, "hTagPopupButton", 50, 50, 150, 30},
    {8, "textLineBreakPopupButton", 50, 50, 150, 30},
    {9, "textAlignmentSegmentedControl", 20, 50, kFullInspectorWidth, 40},
    {10, "verticalAlignmentSegmentedControl", 20, 50, kFullInspectorWidth, 40},
    {16, "borderSegmentedControl", 10, 60, kFullInspectorWidth, 25},
    {17, "borderWidthSlider", 5, 60, 185, 20},
    {17, "borderWidthTextField", 200, 60, 65, 25},
    {18, "lineWidthSlider", 5, 60, 205, 20},
    {18, "lineWidthTextField", 220, 60, 45, 25},
    {19, "lineSegmentedControl", 10, 60, kFullInspectorWidth, 25},
    {20, "topPaddingLevelPopupButton", 20, 70, 110, 30},
    {20, "bottomPaddingLevelPopupButton", 150, 70, 110, 30},
    {20, "leftPaddingLevelPopupButton", 20, 120, 110, 30},
    {20, "rightPaddingLevelPopupButton", 150, 120, 110, 30},
    {21, "topMarginLevelPopupButton", 20, 70, 110, 30},
    {21, "bottomMarginLevelPopupButton", 150, 70, 110, 30},
    {21, "leftMarginLevelPopupButton", 20, 120, 110, 30},
    {21, "rightMarginLevelPopupButton", 150, 120, 110, 30},
    {22, "largeScreenPopupButton", 180, 50, 50, 30},
    {22, "mediumScreenPopupButton", 180, 85, 50, 30},
    {22, "smallScreenPopupButton", 180, 120, 50, 30},
    {22, "extraSmallScreenPopupButton", 180, 155, 50, 30},
    {23, "arrangeLargeScreenPopupButton_type", 130, 50, 60, 30},
    {23, "arrangeMediumScreenPopupButton_type", 130, 85, 60, 30},
    {23, "arrangeSmallScreenPopupButton_type", 130, 120, 60, 30},
    {23, "arrangeExtraSmallScreenPopupButton_type", 130, 155, 60, 30},
    {23, "arrangeLargeScreenPopupButton", 195, 50, 40, 30},
    {23, "arrangeMediumScreenPopupButton", 195, 85, 40, 30},
    {23, "arrangeSmallScreenPopupButton", 195, 120, 40, 30},
    {23, "arrangeExtraSmallScreenPopupButton", 195, 155, 40, 30},
    {24, "hoverAnimationStylePopupButton", 30, 50, 150, 30},
    {25, "carouselAutoPlayButton", 150, 50, 100, 30},
    {25, "carouselSpeedButton", 150, 100, 100, 30},
    {25, "carouselArrowButton", 150, 150, 100, 30},
    {25, "carouselArrowColorButton", 150, 200, 100, 30},
    {25, "carouselArrowStyleButton", 150, 250, 100, 30},
    {25, "carouselIndicatorButton", 150, 300, 100, 30},
    {25, "carouselIndicatorColorButton", 150, 350, 100, 30},
    {26, "maxWidthTextField", 15, 60, 140, 25},
    {27, "sectionIDTextField", 15, 60, 140, 25},
    {28, "initialStateSegmentedControl", 5, 60, 255, 25},
    {29, "sectionColumnPopupButton", 50, 80, 150, 30},
    {30, "parallaxScrollEffectPopupButton", 50, 80, 150, 30},
    {31, "responsiveAlignmentControl", 10, 60, 245, 25},
    {32, "imageMaskApplyCheckmark", 20, 55, 100, 25},
    {32, "imageMaskButton", 150, 55, 100, 25},
    {33, "lockSegmentedControl", 5, 60, 255, 25},
    {34, "lineSpacingSlider", 5, 60, 185, 20},
    {34, "lineSpacingTextField", 200, 60, 65, 25},
    {36, "cornerRadiusSlider", 5, 60, 185, 20},
    {36, "cornerRadiusTextField", 200, 60, 65, 25},
    {37, "opacitySlider", 5, 60, 185, 20},
    {37, "opacityTextField", 200, 60, 65, 25},
    {38, "backgroundOpacitySlider", 5, 60, 185, 20},
    {38, "backgroundOpacityTextField", 200, 60, 65, 25},
    {39, "reflectionSizeSlider", 5, 60, 185, 20},
    {39, "reflectionSizeTextField", 200, 60, 65, 25},
    {40, "shadowSegmentedControl", 5, 55, 255, 25},
    {41, "shadowBlurSlider", 5, 60, 185, 20},
    {41, "shadowBlurTextField", 200, 60, 65, 25},
    {42, "shadowHorizontalOffsetSlider", 5, 60, 185, 20},
    {42, "shadowHorizontalOffsetTextField", 200, 60, 65, 25},
    {43, "shadowVerticalOffsetSlider", 5, 60, 185, 20},
    {43, "shadowVerticalOffsetTextField", 200, 60, 65, 25},
    {44, "hyperLinkTextField", 5, 55, 255, 30},
    {45, "linkOptionSegmentedControl", 0, 55, 255, 40},
    {46, "altTextField", 5, 55, 255, 30},
    {47, "scrollSegmentedControl", 5, 60, 255, 25},
    {48, "rotationApplyCheckmark", 20, 55, 110, 25},
    {48, "rotationSlider", 165, 58, 28, 30},
    {48, "rotationAngleTextField", 200, 60, 65, 25},
};

// Alignment and shade together: centred or left-aligned mid-grey for small captions, darker grey
// for the row titles that stand beside a control.
enum class LabelStyle { GreyCentred, GreyLeft, DarkGreyLeft };

// A caption inside a section. With localize false the text appears as written, as for "X" and "Y";
// otherwise it is the key for the translation.
struct SectionLabel
{
    int section;
    const char *text;
    bool localize;
    int x, y, w, h;
    LabelStyle style;
};

// Captions and controls are tied by position alone. In section 5, "Centered" at y 105 belongs to
// navbarCenteredPopupButton at y 100 in the table above, so whoever moves one of them has to move
// the other by hand.
constexpr SectionLabel kSectionLabels[] = {
    {1, "X", false, 20, 45, 50, 20, LabelStyle::GreyCentred},
    {1, "Y", false, 80, 45, 50, 20, LabelStyle::GreyCentred},
    {1, "Width", true, 140, 45, 50, 20, LabelStyle::GreyCentred},
    {1, "Height", true, 200, 45, 50, 20, LabelStyle::GreyCentred},
    {5, "Fixed to top", true, 20, 55, 150, 30, LabelStyle::DarkGreyLeft},
    {5, "Centered", true, 20, 105, 150, 30, LabelStyle::DarkGreyLeft},
    {5, "Shadow", true, 20, 155, 150, 30, LabelStyle::DarkGreyLeft},
    {20, "Top", false, 10, 50, 50, 20, LabelStyle::GreyLeft},
    {20, "Bottom", false, 140, 50, 50, 20, LabelStyle::GreyLeft},
    {20, "Left", true, 10, 100, 50, 20, LabelStyle::GreyLeft},
    {20, "Right", true, 140, 100, 50, 20, LabelStyle::GreyLeft},
    {21, "Top", false, 10, 50, 50, 20, LabelStyle::GreyLeft},
    {21, "Bottom", false, 140, 50, 50, 20, LabelStyle::GreyLeft},
    {21, "Left", true, 10, 100, 50, 20, LabelStyle::GreyLeft},
    {21, "Right", true, 140, 100, 50, 20, LabelStyle::GreyLeft},
    {22, "Large Screen >=1200px", true, 20, 55, 150, 30, LabelStyle::DarkGreyLeft},
    {22, "Medium Screen >=992px", true, 20, 90, 150, 30, LabelStyle::DarkGreyLeft},
    {22, "Small Screen >=768px", true, 20, 125, 150, 30, LabelStyle::DarkGreyLeft},
    {22, "Extra Small <768px", true, 20, 160, 150, 30, LabelStyle::DarkGreyLeft},
    {23, "Large Screen", true, 20, 55, 100, 30, LabelStyle::DarkGreyLeft},
    {23, "Medium Screen", true, 20, 85, 100, 30, LabelStyle::DarkGreyLeft},
    {23, "Small Screen", true, 20, 125, 100, 30, LabelStyle::DarkGreyLeft},
    {23, "Extra Small Screen", true, 20, 160, 100, 30, LabelStyle::DarkGreyLeft},
    {25, "Auto Play", true, 20, 55, 150, 30, LabelStyle::DarkGreyLeft},
    {25, "Speed (in sec)", true, 20, 105, 150, 30, LabelStyle::DarkGreyLeft},
    {25, "Navigation Arrows", true, 20, 155, 150, 30, LabelStyle::DarkGreyLeft},
    {25, "Arrow Color", true, 20, 205, 150, 30, LabelStyle::DarkGreyLeft},
    {25, "Arrow Style", true, 20, 255, 150, 30, LabelStyle::DarkGreyLeft},
    {25, "Slide Indicators", true, 20, 305, 150, 30, LabelStyle::DarkGreyLeft},
    {25, "Indicator Color", true, 20, 355, 150, 30, LabelStyle::DarkGreyLeft},
};

QLabel *sectionLabel(QWidget *view, const SectionLabel &l)
{
    auto *label = new QLabel(l.localize ? localized(l.text) : QString::fromUtf8(l.text), view);
    label->setGeometry(l.x, l.y, l.w, l.h);
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    // The conditional operator binds more loosely than the bar, so the two left-aligned styles get
    // both left and vertical centring, and the centred style gets AlignCenter alone.
    label->setAlignment(l.style == LabelStyle::GreyCentred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, l.style == LabelStyle::DarkGreyLeft ? QColor(Qt::darkGray) : QColor(Qt::gray));
    label->setPalette(palette);
    label->show();
    return label;
}

QString formatSectionLabelText(const QString &title, const QString &description)
{
    // Title and description are escaped because the label reads rich text: a "<" in a description
    // would otherwise be taken as the start of a tag. Both go in with one call of arg, so a "%2"
    // that happens to stand in a title is not filled in as a marker.
    return QStringLiteral("<b style=\"font-size:12pt; color:black\">%1</b> "
                          "<span style=\"font-size:10pt; color:#555555\">%2</span>")
        .arg(title.toHtmlEscaped(), description.toHtmlEscaped());
}

// A description longer than the section's label room ends in an ellipsis and
// shows whole in the tooltip, rather than losing its last line unmarked.
void fitFormatSectionLabel(FormatIconView *view)
{
    // The label is there only after setupSubViews, and the controls must already be in the
    // section, since their positions limit the room measured below. Both have to happen before
    // this is called.
    QLabel *label = view->iconLabel;
    if (!label)
        return;
    // The label may take the room down to the section's first control.
    int room = view->height();
    // Finds the highest control below the top of the label, looking at direct children only. With
    // controls at y 60 and 60 in a section 110 high, the room ends at 60; without controls it ends
    // at the section's lower edge.
    for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != label && child != view->iconImageView && child->y() > label->y())
            room = std::min(room, child->y());
    // The label grows to the height its text needs, but not past the room, and it does not shrink.
    // If it starts at y 10 with room to 60, it can become 50 high at the utmost, unless it was
    // taller from the start.
    label->resize(label->width(),
                  std::max(label->height(), std::min(label->heightForWidth(label->width()), room - label->y())));
    // The whole text fits, so it keeps its full wording and gets no tooltip.
    if (label->heightForWidth(label->width()) <= label->height())
        return;
    label->setToolTip(view->objectDescription);
    const QString &full = view->objectDescription;
    // Halving search for the longest beginning that fits. The lower bound is taken to fit and the
    // upper one not to; each round moves one of them to the middle. With 100 characters the first
    // try is 50; if that fits the next is 75, and the loop ends when the bounds are neighbours.
    int fits = 0, tooLong = int(full.size());
    while (tooLong - fits > 1) {
        const int middle = (fits + tooLong) / 2;
        // The label has to hold the text for its height to be measured, so each try is really set,
        // ellipsis included. The ellipsis takes room too and must be part of the measurement.
        label->setText(formatSectionLabelText(view->objectTitle, full.left(middle).trimmed() + QChar(0x2026)));
        (label->heightForWidth(label->width()) <= label->height() ? fits : tooLong) = middle;
    }
    // Set once more because the last try may have been one that was too long. Trimming removes a
    // blank left before the ellipsis when the cut falls between two words.
    label->setText(formatSectionLabelText(view->objectTitle, full.left(fits).trimmed() + QChar(0x2026)));
}

} // namespace

// ------------------------------------------------------------ the Format tab

void SKTWindowController::showFormattingOptions()
{
    // Rebuilds the whole list for the current selection: the old views go, the catalogue says
    // which sections to show and where, each section gets its view and controls, and the bindings
    // come last. Before the inspector's controls exist there is nothing to place, so it returns at
    // once.
    if (!m_inspectorControls)
        return;
    // If the switch already sits in this inspector, only the other views are removed and the
    // switch stays. Otherwise the inspector is cleared as a whole. The next line uses the switch
    // without a test, so clearInspectorView has to leave a valid one behind.
    if (!m_sidebarSwitch || m_sidebarSwitch->parentWidget() != m_inspectorView)
        clearInspectorView();
    else
        removeAllInspectorSubViews();
    m_sidebarSwitch->setSelectedSegment(1);
    // The entries still refer to the section views of the previous list. They are dropped before
    // new ones are added, so that old and new sections do not stand side by side.
    m_sideBarEntries.forgetFormatIconViews();

    const int W = formatListWidth(m_inspectorView);
    auto *scroll = new QScrollArea(m_inspectorView);
    scroll->setObjectName(QStringLiteral("formatScrollView"));
    // Rows are made exactly as wide as the list less its vertical bar, so there is nothing to
    // scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // An inspector lower than the switch strip would give a negative height; it becomes 0 instead.
    scroll->setGeometry(0, kFormatSwitchHeight, m_inspectorView->width(),
                        qMax(0, m_inspectorView->height() - kFormatSwitchHeight));
    // Created without a parent. The scroll area takes ownership in setWidget below, once the
    // content has its final size.
    auto *clip = new QWidget;
    clip->setObjectName(QStringLiteral("dragObjectsClipView"));
    m_formatScrollView = scroll;

    // A detached window counts as having nothing selected, and the editor is not asked. The
    // catalogue then lays out whatever it shows for an empty selection.
    const SKTGraphicList selected = m_detached ? SKTGraphicList() : m_editor->selectedGraphics();
    const FormatCatalogue::Layout layout =
        FormatCatalogue::layoutForSelection(selected, FormatCatalogue::currentEdition());

    auto *header = new QLabel(layout.header, clip);
    header->setObjectName(QStringLiteral("formatPanelLabelTextField"));
    header->setGeometry(0, 0, W, layout.headerHeight);
    header->setAlignment(Qt::AlignCenter);
    header->setWordWrap(true);
    QPalette grey = header->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    header->setPalette(grey);
    m_formatPanelLabel = header;

    for (const FormatCatalogue::ShownSection &shown : layout.shown) {
        // Two sources meet here: the layout entry gives the position, height, title and
        // description for this selection, and the catalogue section gives what stays the same,
        // such as number, icon and code name.
        const FormatSection &s = *shown.section;
        auto *view = new FormatIconView(QRect(0, shown.y, W, shown.height), clip);
        view->setObjectName(QStringLiteral("formatSection%1").arg(s.number));
        view->objectTitle = StringTables::localized(shown.title);
        view->objectDescription = shown.description;
        view->imageName = QString::fromLatin1(s.icon);
        view->dragAndDropCodeName = QString::fromLatin1(s.codeName);
        view->typeArray = s.kinds;
        view->supportedAppArray = s.typeCodes;
        // This is the catalogue's own height for the section. The frame above uses the height the
        // layout worked out, and the two may differ.
        view->iconViewHeight = s.height;
        view->isUsed = true;
        view->iconImageView = new QLabel(view);
        view->iconImageView->setScaledContents(true);
        const QImage icon = ImageResources::named(view->imageName);
        // A section whose picture cannot be found keeps an empty image label and is still shown.
        if (!icon.isNull())
            view->iconImageView->setPixmap(QPixmap::fromImage(icon));
        view->iconLabelString = formatSectionLabelText(view->objectTitle, view->objectDescription);
        // The order counts from here on: the label text must be set before the sub views are made,
        // the controls must be placed before the label is fitted, because they limit its room, and
        // only then is the finished view entered in the list.
        view->setupSubViews();
        placeSectionControls(view, s);
        fitFormatSectionLabel(view);
        m_sideBarEntries.addFormatIconView(view);
    }
    clip->resize(W, layout.documentHeight);
    scroll->setWidget(clip);
    scroll->show();
    // Bindings come back only when the controls are in their new sections, and the colour buttons
    // are refreshed after that, so that both work on the list as it now stands.
    restoreBinding();
    m_colors->refreshColorButtons();
}

// Fills a section from the two tables by its number, then adds what the tables cannot express:
// slider ranges, Apply buttons, fields that are not for typing and the colour button. A number
// missing from the tables, such as 12, gets no control or caption from them.
void SKTWindowController::placeSectionControls(FormatIconView *view, const FormatSection &section)
{
    InspectorControls *c = m_inspectorControls;
    const int W = formatListWidth(m_inspectorView);
    for (const ControlFrame &f : kControlFrames) {
        if (f.section != section.number)
            continue;
        // A control laid out for a wider list ends 10 points inside this one.
        const int width = f.w == kFullInspectorWidth ? W - 20 : std::min(f.w, W - 10 - f.x);
        // In a list 265 wide, a full-width control becomes 245 wide. One laid out with 255 at x 5
        // is cut to 250 and so ends at 255, while one with 50 at x 20 keeps its width.
        c->place(QString::fromLatin1(f.control), view, f.x, f.y, width, f.h);
    }
    for (const SectionLabel &l : kSectionLabels)
        if (l.section == section.number)
            sectionLabel(view, l);
    switch (section.number) {
    case 17:
    case 18: {
        // Border and line width share one rule: the slider runs from 0 to 30 in editions with
        // borderLineLabels and from 0 to 10 in the others, in steps of 1.
        const int maximum = EditionSettings::shared().borderLineLabels ? 30 : 10;
        InspectorControls::setSliderRange(
            c->slider(section.number == 17 ? QStringLiteral("borderWidthSlider") : QStringLiteral("lineWidthSlider")), 0,
            maximum, 1);
        break;
    }
    case 26:
    case 27: {
        // Made anew at each rebuild and owned by the section view, so it goes with that view. The
        // click runs the resign method of the section's own field.
        auto *apply = new QPushButton(localized("Apply"), view);
        apply->setObjectName(section.number == 26 ? QStringLiteral("maxWidthApplyButton")
                                                  : QStringLiteral("sectionIDApplyButton"));
        apply->setGeometry(kApplyFrame[0], kApplyFrame[1], kApplyFrame[2], kApplyFrame[3]);
        connect(apply, &QPushButton::clicked, this,
                section.number == 26 ? &SKTWindowController::resignMaxWidthTextField
                                     : &SKTWindowController::resignSectionIDTextField);
        apply->show();
        break;
    }
    case 34:
    case 39:
        // These fields only display the number; it is set with the slider beside them. The field
        // may be missing, hence the test.
        if (QWidget *field = c->control(section.number == 34 ? QStringLiteral("lineSpacingTextField")
                                                               : QStringLiteral("reflectionSizeTextField")))
            field->setEnabled(false);
        break;
    default:
        break;
    }
    // The section's code name decides whether it is a colour section; a negative type means that
    // it is not. This works beside the switch above and not through it, so a colour section needs
    // no case of its own.
    const int type = ColorChoice::typeForButtonName(QLatin1String(section.codeName));
    if (type >= 0) {
        ColorButton *button = m_colors->colorButton(type);
        // Qt hides a widget when it is given a new parent, so the show() below is needed for the
        // button to appear. In a list 265 wide it becomes 225 wide, with 20 left free on each
        // side.
        button->setParent(view);
        button->setGeometry(20, 55, W - 40, ColorButton::kHeight);
        button->show();
    }
}

QLabel *SKTWindowController::formatPanelLabelTextField() const
{
    return m_formatPanelLabel.data();
}

// Despite its name this is the scroll area of the Format list that showFormattingOptions built
// last.
QScrollArea *SKTWindowController::dragObjectsScrollView() const
{
    return m_formatScrollView.data();
}

// Attaches the window's follow-up work to controls by name. The names must match those in
// kControlFrames for the controls placed there; the strings are the only link.
void SKTWindowController::installFormatActions()
{
    InspectorBinder *b = m_inspectorBinder;
    // The four row and column controls share one action: whichever of them changes, the table is
    // refreshed as a whole.
    for (const char *name : {"numOfTableRowTextField", "numOfTableRowStepper", "numOfTableColumnTextField",
                             "numOfTableColumnStepper"})
        b->setAction(QString::fromLatin1(name), [this] { refreshTable(); });
    // Builds eight names from four sides and two boxes, such as "topPaddingLevelPopupButton". The
    // lambda copies the side, since the loop variable is gone when it runs. It passes on the side
    // but not the box, so the handler has to reckon with a change in either.
    for (const char *side : {"top", "bottom", "left", "right"}) {
        const QString s = QString::fromLatin1(side);
        for (const char *box : {"Padding", "Margin"})
            b->setAction(QStringLiteral("%1%2LevelPopupButton").arg(s, QLatin1String(box)),
                         [this, s] { updateMarginAndPadding(s); });
    }
    for (const char *name : {"topPaddingTextField", "topMarginTextField"})
        b->setAction(QString::fromLatin1(name), [this] { updateSectionPadding(); });
    b->setAction(QStringLiteral("responsiveAlignmentControl"), [this] { updateResponsiveAlignment(); });
    // A maximum width is a whole number of points, never negative.
    if (QLineEdit *maxWidth = m_inspectorControls->textField(QStringLiteral("maxWidthTextField")))
        maxWidth->setValidator(new QIntValidator(0, INT_MAX, maxWidth));
}

// ------------------------------------------------------------ section control actions

void SKTWindowController::refreshTable()
{
    // The table editor may not exist, in which case there is nothing to refresh.
    if (!m_detached && m_tableEditor)
        m_tableEditor->refreshAllTable();
}

// For each selected graphic it notes the old values, lets the graphic apply its levels, and
// registers an undo step for each value that changed. Sections that are tables then have their
// contents aligned again, and the view is redrawn once at the end.
void SKTWindowController::updateMarginAndPadding(const QString &side)
{
    if (m_detached)
        return;
    for (const SKTGraphicPtr &g : m_editor->selectedGraphics()) {
        // The level names were written by the pop-up's binding; the values,
        // the box and the sections below follow as part of the same step.
        static const char *const keys[] = {"topMargin", "bottomMargin", "leftMargin", "rightMargin",
                                           "topPadding", "bottomPadding", "leftPadding", "rightPadding",
                                           "topMarginType", "bottomMarginType", "leftMarginType", "rightMarginType",
                                           "topPaddingType", "bottomPaddingType", "leftPaddingType",
                                           "rightPaddingType"};
        // Must be taken before applyPaddingAndMargin runs, or the old values are lost. All sixteen
        // keys are noted and not just those of the given side, so the comparison afterwards finds
        // whatever else the call altered.
        QList<QPair<QString, QVariant>> before;
        for (const char *key : keys)
            before.append({QString::fromLatin1(key), g->value(QString::fromLatin1(key))});
        g->applyPaddingAndMargin(side);
        UndoManager *undo = m_document->undoManager();
        for (const auto &[key, old] : std::as_const(before)) {
            const QVariant now = g->value(key);
            // A value that stayed the same needs no undo step. If topPadding goes from 10 to 20
            // and the rest stays, one step is registered, and it writes 10 back. While
            // registration is switched off, none is added.
            if (now == old || !undo->isUndoRegistrationEnabled())
                continue;
            // The undo step runs long after this loop, so it holds its own copies of graphic and
            // key. The document goes in as a plain pointer and is also given as the target of the
            // step.
            SKTDocument *doc = m_document.get();
            SKTGraphicPtr graphic = g;
            QString k = key;
            undo->registerUndo([doc, graphic, k, old] { SKTSelectionProxy::writeUndoable(doc, graphic, k, old); }, doc);
        }
        // Changed padding or margins of a section shift its cells, so the objects lying in them
        // are aligned again. Tables of another grid type have no such contents and are left alone.
        if (auto *t = dynamic_cast<SKTTable *>(g.get()); t && t->gridType() == QLatin1String("section"))
            graphicsContext()->reAlignSectionObjects(*t);
    }
    m_graphicView->update();
}

void SKTWindowController::resignMaxWidthTextField()
{
    // Sends the field's signal itself, so the text is committed even if the click on Apply has not
    // taken the focus from the field. Without a field just the focus moves.
    if (QLineEdit *field = m_inspectorControls->textField(QStringLiteral("maxWidthTextField"))) {
        // Ending the edit commits the typed text through the binding.
        Q_EMIT field->editingFinished();
        field->clearFocus();
    }
    // Hands the keyboard back to the canvas, so that the next key press is not typed into the
    // field.
    m_graphicView->setFocus();
}

// Works as resignMaxWidthTextField does, for the section ID: commit through the binding first,
// then give up the focus.
void SKTWindowController::resignSectionIDTextField()
{
    if (QLineEdit *field = m_inspectorControls->textField(QStringLiteral("sectionIDTextField"))) {
        Q_EMIT field->editingFinished();
        field->clearFocus();
    }
    m_graphicView->setFocus();
}

// ------------------------------------------------------------ alignment in section cells

void SKTWindowController::placeCellAligned(SKTGraphic &g, int alignment)
{
    // The top left corner alone decides which cell a graphic belongs to, so one that reaches into
    // the next cell is aligned within the cell it starts in. Only x changes; y and the size are
    // kept, and the bounds are not set at all when x is already right.
    const QRectF b = g.bounds();
    const QRectF cell = graphicsContext()->grabOverLappingSectionCell(b.topLeft());
    // A graphic in no cell stays where it is.
    if (const std::optional<double> x = ResponsiveAlignment::placedX(cell, b, alignment); x && *x != b.x())
        g.setBounds(QRectF(*x, b.y(), b.width(), b.height()));
}

// Aligns the selected texts, images and tables in their cells by the segment now chosen in the
// control, the same for the whole selection. refocusResponsiveAlignment, in contrast, uses the
// alignment stored in each graphic.
void SKTWindowController::updateSectionPadding()
{
    if (m_detached)
        return;
    SegmentedControl *control = m_inspectorControls->segmentedControl(QStringLiteral("responsiveAlignmentControl"));
    for (const SKTGraphicPtr &g : m_editor->selectedGraphics()) {
        // Other kinds of graphic in a mixed selection are passed over. Where the control does not
        // exist, segment 0 is used.
        if (dynamic_cast<SKTText *>(g.get()) || dynamic_cast<SKTImage *>(g.get()) || dynamic_cast<SKTTable *>(g.get()))
            placeCellAligned(*g, control ? control->selectedSegment() : 0);
    }
}

// Puts the contents of a section back into line, each by its own stored alignment, without regard
// to what is selected or what the control shows.
void SKTWindowController::refocusResponsiveAlignment(SKTGraphic &section)
{
    if (m_detached)
        return;
    // The members are collected before the first one is moved, so shifting a graphic cannot change
    // which ones the loop visits.
    const std::vector<SKTGraphicPtr> members = graphicsContext()->findObjectsInSection(section);
    for (const SKTGraphicPtr &g : members) {
        if (auto *text = dynamic_cast<SKTText *>(g.get())) {
            // Form fields and their options follow the canvas's own form alignment.
            if (text->formOptionTag() != SKTNone || text->formTag() != SKTNone)
                continue;
        } else if (!dynamic_cast<SKTImage *>(g.get()) && !dynamic_cast<SKTTable *>(g.get())) {
            // What is neither text, image nor table keeps its place.
            continue;
        }
        placeCellAligned(*g, g->responsiveAlignment());
    }
}

// Images are aligned by their paddings and not by moving them: the frame stays where it is and the
// picture shifts inside it. Other kinds of graphic in the selection are not touched here.
void SKTWindowController::updateResponsiveAlignment()
{
    if (m_detached)
        return;
    for (const SKTGraphicPtr &g : m_editor->selectedGraphics()) {
        auto *image = dynamic_cast<SKTImage *>(g.get());
        if (!image)
            continue;
        const QRectF b = image->bounds();
        // The size is taken in device-independent units to match the bounds: a picture of 400
        // pixels with a device ratio of 2 counts as 200. An image without a picture passes an
        // invalid size.
        const QSizeF picture = image->inputImage().isNull() ? QSizeF() : image->inputImage().deviceIndependentSize();
        // An empty result means that there are no paddings to set, and the present ones remain.
        if (const auto p = ResponsiveAlignment::imagePaddings(b.size(), picture, image->responsiveAlignment())) {
            // The numbers are percentages, so both types are written along with them; a type left
            // from an earlier setting would give the numbers another meaning. Writing through the
            // selection proxy, not straight to the image, keeps to the path of the inspector's own
            // edits.
            m_selectionProxy->write(g, QStringLiteral("leftPadding"), p->left);
            m_selectionProxy->write(g, QStringLiteral("rightPadding"), p->right);
            m_selectionProxy->write(g, QStringLiteral("leftPaddingType"), QStringLiteral("%"));
            m_selectionProxy->write(g, QStringLiteral("rightPaddingType"), QStringLiteral("%"));
        }
        // Setting the bounds again redraws the image and marks the page changed.
        image->setBounds(b);
    }
}
