// The inspector of the document window: its controls, their bindings to
// the selection, their edit handlers, and the classic panel that places
// them (header, Style, Color and Effects tabs).
#include "window/SKTWindowController.h"
#include "window/WindowColors.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "edition/EditionSettings.h"
#include "inspector/ColorChoice.h"
#include "inspector/InspectorBinder.h"
#include "inspector/InspectorControls.h"
#include "inspector/InspectorEditHandlers.h"
#include "inspector/InspectorSelectedColors.h"
#include "inspector/SKTSelectionProxy.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "window/choosers/ColorSelectorPopover.h"
#include "window/EditionChrome.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <cmath>

namespace {

// The width shared by the tab views, the scroll view, the separator and the centring. Most classic
// controls are placed by fixed numbers that assume it, so changing it alone would not move them.
constexpr int kInspectorPaneWidth = 270;
constexpr int kInspectorHeight = 540;
// The header's separator lies at y 130, so the tabs start 9 points below it. A tab view is 540
// high, which leaves at least 400 points of it in view when the scroll view is first placed.
constexpr int kTabViewTop = 140;

// A label of the panel: not editable, no frame, grey unless told.
QLabel *panelLabel(QWidget *view, const QString &text, const QRect &frame, int pointSize = 12,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QColor &color = QColor(0x55, 0x55, 0x55))
{
    auto *label = new QLabel(text, view);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(alignment);
    // The palette is copied, changed and set again, because a widget hands out its own one
    // read-only. The show() below matters when the view is already on screen: Qt leaves a child
    // added later hidden until told.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->show();
    return label;
}

// The Color tab's rows: label text, its y, the slot, and whether only
// editions with hover colours show it.
struct ColorRow
{
    // The title is the lookup key given to localized(), not the final text. The y is the label's
    // top; the colour button goes 25 below it. Rows stand 65 apart, so the button of the row at 30
    // starts at 55 and the next label at 95.
    const char *title;
    int y;
    int type;
    bool hover;
};
constexpr ColorRow kColorRows[] = {
    {"Text", 30, ColorChoice::Text, false},
    {"Shape", 95, ColorChoice::Shape, false},
    {"Border", 160, ColorChoice::Border, false},
    {"Background", 225, ColorChoice::Canvas, false},
    {"Hover Text", 290, ColorChoice::HoverText, true},
    {"Hover Shape", 355, ColorChoice::HoverBackground, true},
};

// Keeps the tab scroll view filling the inspector below the header.
class FillBelowHeader : public QObject
{
public:
    // The scroll view is the parent, so the filter goes away with it, and Qt drops a destroyed
    // filter from the inspector by itself. A rebuilt panel therefore does not pile up old filters.
    FillBelowHeader(QWidget *inspector, QScrollArea *scroll) : QObject(scroll), m_scroll(scroll)
    {
        inspector->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An inspector 760 high gives a scroll view of 620. Below 140 the result would be
        // negative, so it is held at 0.
        if (event->type() == QEvent::Resize) {
            auto *inspector = static_cast<QWidget *>(watched);
            m_scroll->resize(kInspectorPaneWidth, qMax(0, inspector->height() - kTabViewTop));
        }
        // False lets the inspector go on to handle its own resize; true would swallow the event.
        return false;
    }

private:
    QScrollArea *m_scroll;
};

QWidget *newTabView(QWidget *inspector, const QString &name, int width, int height)
{
    auto *view = new QWidget(inspector);
    // Hidden explicitly, so that showing the inspector does not bring up all three tabs on top of
    // each other. switchInspectorView() shows the chosen one.
    view->hide();
    view->setObjectName(name);
    view->setFixedSize(width, height);
    return view;
}

} // namespace

// ------------------------------------------------------------ controls and bindings

void SKTWindowController::initializeInspectorElements()
{
    // A second call does nothing; without this guard the signals below would be connected twice.
    // Other methods use the same pointer to tell whether the inspector exists yet.
    if (m_inspectorControls)
        return;
    m_inspectorControls = new InspectorControls(this);
    if (const auto choice = EditionChrome::choiceForEdition(EditionSettings::shared().edition()))
        m_inspectorControls->setHiddenControls(choice->hidden);
    // The edition's list of hidden controls is handed over before this call. The binder and the
    // edit handlers follow, because they are given the controls and the proxy as pointers.
    m_inspectorControls->initializeInspectorElements();
    m_selectionProxy = new SKTSelectionProxy(this);
    m_inspectorBinder = new InspectorBinder(m_inspectorControls, m_selectionProxy, this);
    m_editHandlers = new InspectorEditHandlers(m_selectionProxy, this);
    connect(m_editHandlers, &InspectorEditHandlers::needsDisplay, m_graphicView, qOverload<>(&QWidget::update));
    connect(m_selection, &SKTSelection::selectionChanged, this, &SKTWindowController::syncSelectionProxy);
    // Undo and Redo change colours too: the buttons show what they gave back.
    const auto showColoursBack = [this] {
        m_colors->selectionChanged(m_selectionProxy->selectedGraphics(), m_document->pageColor());
    };
    // With this window as the receiver, Qt ends both connections when the window is destroyed, so
    // the lambda cannot run on a window that is gone.
    connect(m_document->undoManager(), &UndoManager::didUndo, this, showColoursBack);
    connect(m_document->undoManager(), &UndoManager::didRedo, this, showColoursBack);
    // Comes after the binder and the handlers are made: the actions copy these pointers when they
    // are installed, not when they run.
    installInspectorActions();
    installFormatActions();
    // Any sender may ask every window to let go of the selection.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("unbindEverything"), this,
                                                    &SKTWindowController::unbindEverything);
    // The selection signal reports changes only, so the state at the start is taken over here.
    syncSelectionProxy();
}

void SKTWindowController::installInspectorActions()
{
    // Local copies for the lambdas below, which must capture them by value: they run long after
    // this method has returned, when a reference to a local would be dangling.
    InspectorControls *c = m_inspectorControls;
    InspectorEditHandlers *h = m_editHandlers;
    InspectorBinder *b = m_inspectorBinder;
    // int() cuts towards zero, so 7.9 reads "7" and -3.6 reads "-3". A missing field is skipped.
    auto intText = [](QLineEdit *field, double value) {
        if (field)
            field->setText(QString::asprintf("%d", int(value)));
    };

    // A font and its size belong to the whole box or cell, also while text
    // in it is being edited: editing ends first, so the change shows at once.
    b->setAction(QStringLiteral("fontPopupButton"), [this, c, h] {
        m_graphicView->stopEditing();
        h->updateFontFamily(c->popUpButton(QStringLiteral("fontPopupButton"))->currentText());
    });
    // toInt() takes whole numbers only: an empty field, "abc" or "12.5" leaves ok false, and the
    // size of the selection stays as it was. Editing has ended by then in either case.
    b->setAction(QStringLiteral("fontSizeTextbox"), [this, c, h] {
        m_graphicView->stopEditing();
        bool ok = false;
        const int size = c->textField(QStringLiteral("fontSizeTextbox"))->text().toInt(&ok);
        if (ok)
            h->updateTextViewFontSize(size);
    });
    b->setAction(QStringLiteral("fontSizeStepper"), [this, h] {
        m_graphicView->stopEditing();
        h->updateFontSize();
    });
    for (const char *name : {"textAlignmentSegmentedControl", "verticalAlignmentSegmentedControl"})
        b->setAction(QString::fromLatin1(name), [h] { h->updateTextAlignment(); });
    // Both controls lead to the same handler. The segment is read when the action runs, from the
    // control that was pressed, so the name is captured as a copy for each pass of the loop.
    for (const char *name : {"borderSegmentedControl", "lineSegmentedControl"}) {
        const QString control = QString::fromLatin1(name);
        b->setAction(control, [c, h, control] { h->updateBorder(c->segmentedControl(control)->selectedSegment()); });
    }
    for (const char *name : {"opacitySlider", "opacityTextField"})
        b->setAction(QString::fromLatin1(name), [h] { h->updateOpacity(); });
    b->setAction(QStringLiteral("reflectionSizeSlider"), [h] { h->updateReflection(); });
    b->setAction(QStringLiteral("lineSpacingSlider"), [this] { updateLineSpacing(); });
    b->setAction(QStringLiteral("shadowSegmentedControl"), [h] { h->updateShadow(); });
    // The three sliders share one action: moving any of them reads all three, rewrites the three
    // number fields and passes the full set on, as updateDetailedShadow() takes blur and both
    // offsets together.
    for (const char *name : {"shadowBlurSlider", "shadowHorizontalOffsetSlider", "shadowVerticalOffsetSlider"}) {
        b->setAction(QString::fromLatin1(name), [c, h, intText] {
            const double blur = InspectorControls::sliderValue(c->slider(QStringLiteral("shadowBlurSlider")));
            const double x = InspectorControls::sliderValue(c->slider(QStringLiteral("shadowHorizontalOffsetSlider")));
            const double y = InspectorControls::sliderValue(c->slider(QStringLiteral("shadowVerticalOffsetSlider")));
            intText(c->textField(QStringLiteral("shadowBlurTextField")), blur);
            intText(c->textField(QStringLiteral("shadowHorizontalOffsetTextField")), x);
            intText(c->textField(QStringLiteral("shadowVerticalOffsetTextField")), y);
            h->updateDetailedShadow(float(blur), float(x), float(y));
        });
    }
    // The graphics turn once the slider rests; the label follows at once.
    b->setWriteLeftToAction(QStringLiteral("rotationSlider"));
    b->setAction(QStringLiteral("rotationSlider"), [c, h, intText] {
        QAbstractSlider *slider = c->slider(QStringLiteral("rotationSlider"));
        intText(c->textField(QStringLiteral("rotationAngleTextField")), InspectorControls::sliderValue(slider));
        // A function is passed instead of a number, so the angle is the one the slider has when
        // the handler asks for it, not the one at the time of this call. Without a slider it gives
        // 0.
        h->updateRotation([slider] { return slider ? int(InspectorControls::sliderValue(slider)) : 0; });
    });
    b->setAction(QStringLiteral("rotationApplyCheckmark"), [c, h] {
        h->resetRotation(c->checkBox(QStringLiteral("rotationApplyCheckmark"))->isChecked());
    });
    // The twelve popups run one handler that is not told which of them changed.
    for (const char *name : {"largeScreenPopupButton", "mediumScreenPopupButton", "smallScreenPopupButton",
                             "extraSmallScreenPopupButton", "arrangeLargeScreenPopupButton",
                             "arrangeMediumScreenPopupButton", "arrangeSmallScreenPopupButton",
                             "arrangeExtraSmallScreenPopupButton", "arrangeLargeScreenPopupButton_type",
                             "arrangeMediumScreenPopupButton_type", "arrangeSmallScreenPopupButton_type",
                             "arrangeExtraSmallScreenPopupButton_type"})
        b->setAction(QString::fromLatin1(name), [h] { h->updateSectionGridSettings(); });

    // This switch is connected directly to its signal rather than through a binder action. In the
    // drag-and-drop editor switchInspectorView() passes on to the side bar's own switch.
    if (auto *tabs = c->segmentedControl(QStringLiteral("inspectorPanelSegmentedControl")))
        connect(tabs, &SegmentedControl::activated, this, [this] { switchInspectorView(); });
}

void SKTWindowController::restoreBinding()
{
    // May be called before initializeInspectorElements() has made the binder; then there is
    // nothing to restore.
    if (m_inspectorBinder)
        m_inspectorBinder->restoreBinding();
}

void SKTWindowController::unbindEverything()
{
    if (m_inspectorBinder)
        m_inspectorBinder->unbindEverything();
}

void SKTWindowController::syncSelectionProxy()
{
    if (!m_selectionProxy)
        return;
    // A detached window gives the proxy no document and an empty selection, so the inspector no
    // longer holds on to graphics of the page it has left.
    m_selectionProxy->setDocument(m_detached ? nullptr : m_document.get());
    const SKTGraphicList selected = m_detached ? SKTGraphicList() : m_editor->selectedGraphics();
    // Compared first, because this method is reached from several places for one change; an equal
    // list is not set again.
    if (selected != m_selectionProxy->selectedGraphics())
        m_selectionProxy->setSelectedGraphics(selected);
}

void SKTWindowController::inspectorSelectionTouched()
{
    if (!m_inspectorControls)
        return;
    // The proxy comes first: the colours below and the text check in
    // showClassicControlsForSelection() read the selection from it, not from the editor.
    syncSelectionProxy();
    m_colors->selectionChanged(m_selectionProxy->selectedGraphics(), m_document->pageColor());
    // Here the Format list, segment 1, is the one that follows the selection; with Objects or
    // Layers showing nothing is rebuilt. The return keeps the classic panel's steps out of this
    // editor.
    if (EditionSettings::shared().dragAndDropEditor) {
        if (m_sidebarSwitch && m_sidebarSwitch->selectedSegment() == 1)
            showFormattingOptions();
        return;
    }
    // collapseInspector() unbinds the controls before hiding the inspector. Binding them again
    // while it is hidden would undo that; reopening rebuilds the panel, which binds them anew.
    if (!m_inspectorView->isHidden())
        restoreBinding();
    showClassicControlsForSelection();
}

void SKTWindowController::showClassicControlsForSelection()
{
    if (!m_inspectorControls || EditionSettings::shared().dragAndDropEditor)
        return;
    // Font, alignment and line spacing act on text: a selection without a
    // text box or table (pictures, lines, shapes) does not show them.
    const SKTGraphicList selected = m_selectionProxy ? m_selectionProxy->selectedGraphics() : SKTGraphicList{};
    // Nothing selected counts as text, so the controls stay in view on an empty selection.
    // Otherwise one text box or table is enough: a picture together with a text box shows them, a
    // picture alone does not.
    bool text = selected.isEmpty();
    for (const SKTGraphicPtr &g : selected)
        text = text || dynamic_cast<SKTText *>(g.get()) || dynamic_cast<SKTTable *>(g.get());
    const QStringList hidden = m_inspectorControls->hiddenControls();
    for (const char *name : {"fontPopupButton", "fontSizeTextbox", "fontSizeStepper", "textAlignmentSegmentedControl",
                             "lineSpacingSlider", "lineSpacingTextField"}) {
        const QString key = QString::fromLatin1(name);
        QWidget *w = m_inspectorControls->control(key);
        // Only controls placed in a view are touched. One still in the holder has no spot in the
        // panel, and showing a widget without a parent would open it as a window of its own. What
        // the edition hides stays hidden even for text.
        if (w && w->parentWidget() && w->parentWidget() != m_inspectorControls->holder())
            w->setVisible(text && !hidden.contains(key));
    }
    // This label is a plain child of the tab, not one of the inspector's controls, so it is found
    // by the object name given when the tab was built.
    if (m_effectsView)
        if (auto *label = m_effectsView->findChild<QLabel *>(QStringLiteral("lineSpacingLabel")))
            label->setVisible(text);
}

void SKTWindowController::updateLineSpacing()
{
    if (!m_inspectorControls)
        return;
    // The field beside the slider is rewritten first, then the handler changes the text. If either
    // widget is missing only the field is skipped; the handler still runs.
    QAbstractSlider *slider = m_inspectorControls->slider(QStringLiteral("lineSpacingSlider"));
    if (QLineEdit *label = m_inspectorControls->textField(QStringLiteral("lineSpacingTextField")); label && slider)
        label->setText(InspectorEditHandlers::lineSpacingLabel(float(InspectorControls::sliderValue(slider))));
    m_editHandlers->updateLineSpacing();
}

// ------------------------------------------------------------ classic panel

void SKTWindowController::centerInView(double outerWidth, QWidget *view)
{
    if (!view)
        return;
    const int half = int(std::trunc(outerWidth * 0.5));
    const QRect frame = view->geometry();
    const int x0 = frame.x();
    const int wi = frame.x() + frame.width() - x0;
    // The old x cancels out, leaving half the outer width minus half the view's. For 270 and a
    // view 255 wide that is 135 - 127 = 8. The y is kept.
    view->move(half - x0 - wi / 2 + frame.x(), frame.y());
}

void SKTWindowController::buildClassicInspectorPanel()
{
    // Both clearing calls reclaim the shared controls before deleting the widgets around them.
    // Deleting a tab view with a control still inside would destroy that control too, and the next
    // build could not place it.
    clearInspectorComponentViews();
    removeAllInspectorSubViews();
    // The tab views are made anew each time.
    for (QWidget *view : {m_fontView.data(), m_colorView.data(), m_effectsView.data()})
        delete view;
    // The header comes first because it makes the scroll view that switchInspectorView() fills
    // further down. That call also needs the three tab views, so it stands after both building
    // steps.
    setupInspectorViewCommonElements();
    createInspectorPanel_noDrag();
    // Runs once everything is placed, since it works from the final widths. For these names the x
    // passed to place() does not last: a control placed at 0 with width 255 ends at 8.
    for (const char *name : {"lockSegmentedControl", "inspectorPanelSegmentedControl", "fontPopupButton",
                             "borderSegmentedControl", "hyperLinkTextField", "linkOptionSegmentedControl",
                             "shadowSegmentedControl", "scrollSegmentedControl", "altTextField", "scrollTextFieldLabel"})
        centerInView(kInspectorPaneWidth, m_inspectorControls->control(QString::fromLatin1(name)));
    // The placed controls show the selection at once.
    for (const InspectorBinding &row : InspectorBindings::table())
        if (row.place != InspectorPlace::None)
            m_inspectorBinder->bind(row);
    switchInspectorView();
    // Comes last because it passes over controls that have not yet been placed in a view.
    showClassicControlsForSelection();
}

void SKTWindowController::setupInspectorViewCommonElements()
{
    InspectorControls *c = m_inspectorControls;
    QWidget *inspector = m_inspectorView;
    auto *tabs = static_cast<SegmentedControl *>(
        c->place(QStringLiteral("inspectorPanelSegmentedControl"), inspector, 0, 90, 255, 30));
    // Each rebuild of the panel starts on the Style tab again.
    tabs->setSelectedSegment(0);
    auto *separator = new QFrame(inspector);
    separator->setObjectName(QStringLiteral("inspectorSeparator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setGeometry(0, 130, kInspectorPaneWidth, 1);
    separator->show();
    c->place(QStringLiteral("lockSegmentedControl"), inspector, 0, 50, 255, 40);
    const struct
    {
        const char *field;
        const char *label;
        bool localize;
        int x;
    } header[] = {{"originXTextField", "X", false, 10},
                  {"originYTextField", "Y", false, 70},
                  {"widthTextField", "Width", true, 140},
                  {"heightTextField", "Height", true, 200}};
    for (const auto &h : header)
        c->place(QString::fromLatin1(h.field), inspector, h.x, 25, 60, 25);
    for (const auto &h : header)
        panelLabel(inspector, h.localize ? localized(h.label) : QString::fromLatin1(h.label), QRect(h.x, 5, 60, 20), 12,
                   Qt::AlignCenter, Qt::gray);
    // The tab views scroll: they are taller than the room below the header.
    m_inspectorTabScrollView = new QScrollArea(inspector);
    m_inspectorTabScrollView->setObjectName(QStringLiteral("inspectorTabScrollView"));
    m_inspectorTabScrollView->setFrameShape(QFrame::NoFrame);
    m_inspectorTabScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left off so that a tab keeps its fixed 540 points and scrolls, instead of being fitted to
    // the visible part.
    m_inspectorTabScrollView->setWidgetResizable(false);
    // The inspector may not have its real height yet, so at least 400 is used: a height of 480
    // gives 400, not 340. The first resize then sets the exact room through the filter below.
    m_inspectorTabScrollView->setGeometry(0, kTabViewTop, kInspectorPaneWidth,
                                          qMax(kInspectorHeight - kTabViewTop, inspector->height() - kTabViewTop));
    new FillBelowHeader(inspector, m_inspectorTabScrollView);
    m_inspectorTabScrollView->show();
}

void SKTWindowController::createInspectorPanel_noDrag()
{
    InspectorControls *c = m_inspectorControls;
    const EditionSettings &settings = EditionSettings::shared();

    // Style tab.
    m_fontView = newTabView(m_inspectorView, QStringLiteral("fontView"), kInspectorPaneWidth, kInspectorHeight);
    QWidget *style = m_fontView;
    c->place(QStringLiteral("fontPopupButton"), style, 0, 10, 255, 30);
    // The size field and its stepper sit side by side right of the alignment.
    c->place(QStringLiteral("fontSizeTextbox"), style, 186, 45, 40, 30);
    // The size field spans 186 to 226 and the stepper 228 to 260, which keeps a margin of 10 to
    // the pane's edge. The alignment control ends at 180.
    c->place(QStringLiteral("fontSizeStepper"), style, 228, 45, 32, 30);
    c->place(QStringLiteral("textAlignmentSegmentedControl"), style, 10, 40, 170, 40);
    const QString border = settings.borderLineLabels
        ? QStringLiteral("%1 / %2").arg(localized("Border"), localized("Line"))
        : localized("Border");
    panelLabel(style, border, QRect(5, 80, 100, 20))->setObjectName(QStringLiteral("borderLabel"));
    c->place(QStringLiteral("borderSegmentedControl"), style, 5, 100, 255, 25);
    // The range is set before the controls are bound in buildClassicInspectorPanel(). A slider
    // holds its value within its range, so a width of 25 met by a maximum of 10 would show as 10.
    const int borderMax = settings.borderLineLabels ? 30 : 10;
    for (const char *name : {"borderWidthSlider", "lineWidthSlider"})
        InspectorControls::setSliderRange(c->slider(QString::fromLatin1(name)), 0, borderMax, 1);
    c->place(QStringLiteral("borderWidthSlider"), style, 5, 140, 205, 20);
    c->place(QStringLiteral("borderWidthTextField"), style, 215, 140, 45, 25);
    panelLabel(style, localized("Opacity"), QRect(5, 180, 60, 20));
    c->place(QStringLiteral("opacitySlider"), style, 5, 200, 205, 20);
    c->place(QStringLiteral("opacityTextField"), style, 215, 200, 45, 25);
    panelLabel(style, localized("Radius"), QRect(5, 230, 100, 20));
    c->place(QStringLiteral("cornerRadiusSlider"), style, 5, 250, 205, 20);
    c->place(QStringLiteral("cornerRadiusTextField"), style, 215, 250, 45, 25);
    c->place(QStringLiteral("linkTextFieldLabel"), style, 5, 290, 100, 20);
    c->place(QStringLiteral("hyperLinkTextField"), style, 5, 310, 255, 30);
    c->place(QStringLiteral("linkOptionSegmentedControl"), style, 5, 340, 255, 40);

    // Color tab: the colours of the selection.
    m_colorView = newTabView(m_inspectorView, QStringLiteral("colorView"), kInspectorPaneWidth, kInspectorHeight);
    // The label and the code it introduces share one line of the tab.
    QLabel *hexLabel = panelLabel(m_colorView, QStringLiteral("Last Color Hex Code:"), QRect(10, 10, 140, 20), 10,
                                  Qt::AlignLeft, palette().color(QPalette::WindowText));
    hexLabel->setGeometry(10, 10, std::max(140, hexLabel->sizeHint().width()), 20);
    auto *hex = new QLineEdit(m_colorView);
    hex->setObjectName(QStringLiteral("colorHexCodeTextField"));
    // right() is the last point inside, x + width - 1. A label of 140 ends at 149, so the field
    // starts at 155 and is 105 wide, ending at 260. A longer label moves the start and narrows the
    // field by the same amount.
    hex->setGeometry(hexLabel->geometry().right() + 6, 10, kInspectorPaneWidth - 10 - (hexLabel->geometry().right() + 6), 20);
    hex->setFrame(false);
    // The code can still be selected and copied, but not typed over.
    hex->setReadOnly(true);
    hex->show();
    for (const ColorRow &row : kColorRows) {
        // The hover rows stand last in the table, so leaving them out makes no gap between the
        // others.
        if (row.hover && !settings.showHoverColors)
            continue;
        const QString title = row.type == ColorChoice::Border && settings.borderLineLabels
            ? QStringLiteral("%1 / %2").arg(localized("Border"), localized("Line"))
            : localized(row.title);
        panelLabel(m_colorView, title, QRect(35, row.y, 200, 20), 10);
        ColorButton *button = m_colors->colorButton(row.type);
        // The button comes from m_colors and is moved into this tab. setParent() hides a widget,
        // hence the show() after the geometry is set.
        button->setParent(m_colorView);
        button->setGeometry(35, row.y + 25, ColorButton::kWidth, ColorButton::kHeight);
        button->show();
    }
    m_colors->refreshColorButtons();

    // Effects tab.
    m_effectsView = newTabView(m_inspectorView, QStringLiteral("effectsView"), kInspectorPaneWidth, kInspectorHeight);
    QWidget *effects = m_effectsView;
    panelLabel(effects, localized("Shadow"), QRect(5, 5, 100, 20));
    c->place(QStringLiteral("shadowSegmentedControl"), effects, 5, 25, 255, 25);
    panelLabel(effects, localized("Image Reflection"), QRect(5, 60, 200, 20));
    c->place(QStringLiteral("reflectionSizeSlider"), effects, 10, 90, 185, 20);
    QWidget *reflection = c->place(QStringLiteral("reflectionSizeTextField"), effects, 195, 90, 60, 25);
    // The field only displays the slider's number and takes no typing; the line spacing field
    // below is treated alike.
    reflection->setEnabled(false);
    panelLabel(effects, localized("Paragraph Line Spacing"), QRect(5, 130, 200, 20))
        ->setObjectName(QStringLiteral("lineSpacingLabel"));
    c->place(QStringLiteral("lineSpacingSlider"), effects, 10, 160, 185, 20);
    c->place(QStringLiteral("lineSpacingTextField"), effects, 195, 160, 60, 25)->setEnabled(false);
    c->place(QStringLiteral("altTextField"), effects, 5, 200, 255, 30);
    c->place(QStringLiteral("scrollSegmentedControl"), effects, 5, 240, 255, 25);
    // place() returns a plain QWidget; the cast holds only as long as this control is a line edit,
    // despite its name. Without a frame it looks like a label.
    auto *note = static_cast<QLineEdit *>(c->place(QStringLiteral("scrollTextFieldLabel"), effects, 10, 270, 150, 20));
    note->setText(QStringLiteral("*Preview to see scroll effects"));
    note->setFrame(false);
    note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont small = note->font();
    small.setPointSize(10);
    // Set before the width is measured below, as the font metrics follow the widget's current
    // font.
    note->setFont(small);
    // Wide enough for the whole note (it is centred afterwards).
    note->resize(std::max(150, note->fontMetrics().horizontalAdvance(note->text()) + 10), 20);
    QPalette grey = note->palette();
    // A line edit draws its text in the Text colour, where the labels of this panel use
    // WindowText.
    grey.setColor(QPalette::Text, Qt::gray);
    note->setPalette(grey);
}

void SKTWindowController::switchInspectorView()
{
    if (EditionSettings::shared().dragAndDropEditor) {
        switchSideBarView();
        return;
    }
    auto *tabs = m_inspectorControls->segmentedControl(QStringLiteral("inspectorPanelSegmentedControl"));
    // Without the classic header there is no place to show a tab.
    if (!tabs || !m_inspectorTabScrollView)
        return;
    if (tabs->selectedSegment() < 0)
        tabs->setSelectedSegment(0);
    // The scroll view holds the tab shown; the other two rest hidden.
    if (QWidget *shown = m_inspectorTabScrollView->takeWidget()) {
        // takeWidget() leaves the view to the caller. It goes back to the inspector, which then
        // owns it while hidden; had it stayed in the scroll view, setWidget() below would delete
        // it.
        shown->setParent(m_inspectorView);
        shown->hide();
    }
    // The order must match the segments: 0 Style, 1 Color, 2 Effects. A segment outside this
    // range, or a view that is gone, leaves the scroll view empty.
    QWidget *views[] = {m_fontView, m_colorView, m_effectsView};
    const int segment = tabs->selectedSegment();
    if (segment >= 0 && segment < 3 && views[segment]) {
        m_inspectorTabScrollView->setWidget(views[segment]);
        // setWidget() does not show a view added while the scroll view is already visible, and the
        // view was hidden when it was made or put away.
        views[segment]->show();
    }
}
