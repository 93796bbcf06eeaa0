/*
 * Offers text alignment and font size for selected text boxes and tables, in a strip that is
 * hidden otherwise. The constructor asks makeItemForIdentifier for both controls and connects the
 * window's selection to updateForSelection, which decides only whether the strip is visible. A
 * change in a control goes through one shared lambda that brings the selection proxy up to date,
 * calls the matching edit handler and redraws the canvas. The selection is read from the window's
 * editor each time, so the strip keeps no copy.
 */
#include "window/TouchBarStrip.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "inspector/InspectorEditHandlers.h"
#include "inspector/SKTSelectionProxy.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"
#include "widgets/SegmentedControl.h"
#include "window/SKTWindowController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>

namespace {

constexpr int kSegmentWidth = 80;
constexpr int kFontSizeRange = 40;

// The text-alignment glyph of `segment` (left, centre, right, justified):
// four lines of text set that way.
QIcon alignmentIcon(int segment)
{
    // The 18 by 14 icon is drawn on 36 by 28 pixels, so it stays sharp on a screen of double
    // density.
    const qreal ratio = 2;
    QPixmap pixmap(QSize(18, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal full = 16;
    const qreal widths[4] = {16, 10, 14, 8};
    for (int line = 0; line < 4; ++line) {
        const qreal w = segment == 3 && line < 3 ? full : widths[line];
        const qreal x = segment == 1 ? 1 + (full - w) / 2 : segment == 2 ? 1 + full - w : 1;
        const qreal y = 1.5 + line * 3.5;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
    return QIcon(pixmap);
}

// The small and the big letter at the slider's ends.
QLabel *sizeLetter(const QString &name, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("A"), parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

TouchBarStrip::TouchBarStrip(SKTWindowController *window) : QWidget(window), m_window(window)
{
    setObjectName(QStringLiteral("touchBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(12);
    for (const QString &identifier : {alignmentIdentifier(), fontSizeIdentifier()})
        row->addWidget(makeItemForIdentifier(identifier));
    row->addStretch(1);
    // Its room stays when it hides: the canvas above, centred in its view,
    // would otherwise shift under a still pointer as a click selects or
    // deselects, and the click would drag what it pressed.
    QSizePolicy keep = sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    setSizePolicy(keep);
    hide();
    connect(window->selection(), &SKTSelection::selectionChanged, this, &TouchBarStrip::updateForSelection);
}

QWidget *TouchBarStrip::makeItemForIdentifier(const QString &identifier)
{
    // Each edit works on the window's current selection and redraws.
    auto apply = [this](auto edit) {
        // Handlers and proxy are fetched at each edit rather than kept; without either the edit is
        // dropped.
        InspectorEditHandlers *handlers = m_window->editHandlers();
        SKTSelectionProxy *proxy = m_window->selectionProxy();
        if (!handlers || !proxy)
            return;
        const SKTGraphicList selected = m_window->editor()->selectedGraphics();
        // The proxy may still hold an earlier selection, so it is given the editor's one before
        // the handler runs; an equal one is left alone.
        if (selected != proxy->selectedGraphics())
            proxy->setSelectedGraphics(selected);
        edit(*handlers);
        m_window->graphicView()->update();
    };
    if (identifier == alignmentIdentifier()) {
        if (!m_fontAlignment) {
            m_fontAlignment = makeNamed<SegmentedControl>(QStringLiteral("touchBarFontAlignment"),
                                                          QStringList(4, QString()), this);
            // The order has to match the segment numbers used by alignmentIcon: 0 left, 1 centre,
            // 2 right, 3 justified.
            const char *names[4] = {"Align Left", "Center", "Align Right", "Justify"};
            for (int i = 0; i < 4; ++i) {
                QAbstractButton *segment = m_fontAlignment->segment(i);
                segment->setIcon(alignmentIcon(i));
                segment->setToolTip(StringTables::localized(QString::fromLatin1(names[i])));
                segment->setFixedWidth(kSegmentWidth);
            }
            connect(m_fontAlignment, &SegmentedControl::activated, this, [apply](int segment) {
                apply([segment](InspectorEditHandlers &h) { h.touchBarUpdateTextAlignment(segment); });
            });
        }
        return m_fontAlignment;
    }
    if (identifier == fontSizeIdentifier()) {
        if (!m_fontSize) {
            auto *item = makeNamed<QWidget>(QStringLiteral("sliderTouchBarItem"), this);
            auto *row = new QHBoxLayout(item);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(sizeLetter(QStringLiteral("a_small"), 8, item));
            m_fontSize = makeNamed<QSlider>(QStringLiteral("touchBarFontSizeSlider"), Qt::Horizontal, item);
            // The range is even on both sides of 0, where the handle starts, as the value is a
            // relative size.
            m_fontSize->setRange(-kFontSizeRange, kFontSizeRange);
            m_fontSize->setValue(0);
            m_fontSize->setMinimumWidth(200);
            m_fontSize->setToolTip(StringTables::localized(QStringLiteral("Font Size")));
            // One change when the slider is let go.
            m_fontSize->setTracking(false);
            row->addWidget(m_fontSize, 1);
            row->addWidget(sizeLetter(QStringLiteral("a_big"), 14, item));
            connect(m_fontSize, &QSlider::valueChanged, this, [apply](int value) {
                apply([value](InspectorEditHandlers &h) { h.touchBarUpdateFontSize(value); });
            });
        }
        // The strip needs the whole item with its two letters, so the slider's parent is returned,
        // not the slider.
        return m_fontSize->parentWidget();
    }
    return nullptr;
}

void TouchBarStrip::updateForSelection()
{
    bool text = false;
    // A detached window counts as having no text selected, so the strip hides. Otherwise one text
    // box or table is enough, even among other graphics.
    if (!m_window->isDetached())
        for (const SKTGraphicPtr &g : m_window->editor()->selectedGraphics())
            text = text || dynamic_cast<const SKTText *>(g.get()) || dynamic_cast<const SKTTable *>(g.get());
    setVisible(text);
}
