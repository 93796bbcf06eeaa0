/*
 * Finishes inspector edits on the proxy's current selection, in two patterns. Where a value is
 * already in the graphics, the handler only makes text boxes refresh their style and tables run
 * their own update; where the handler brings the value, it writes through the proxy first and
 * refreshes afterwards. The template helpers carry both patterns and take the table's update as a
 * callable, so each public method only picks a key and an update. Rotation is the exception: it
 * waits on a single-shot timer, then opens its own edit on the proxy and emits needsDisplay.
 */
#include "inspector/InspectorEditHandlers.h"

#include "inspector/SKTSelectionProxy.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/StringTables.h"

#include <QTimer>

namespace {

void redrawEditedGraphic(SKTGraphic &g)
{
    // Setting the bounds to their own value makes the canvas draw the graphic again.
    g.setBounds(g.bounds());
}

} // namespace

InspectorEditHandlers::InspectorEditHandlers(SKTSelectionProxy *proxy, QObject *parent)
    : QObject(parent), m_proxy(proxy), m_rotationTimer(new QTimer(this))
{
    m_rotationTimer->setSingleShot(true);
    m_rotationTimer->setInterval(kRotationDelayMs);
    // The control's action has long returned when the timer fires, so the writes need their own
    // beginEdit and endEdit to become one undo step. The angle is read only now, which gives the
    // last position of the control; without a reader it is 0.
    connect(m_rotationTimer, &QTimer::timeout, this, [this] {
        const int angle = m_rotationAngle ? m_rotationAngle() : 0;
        m_proxy->beginEdit(QStringLiteral("rotationAngle"));
        proceedToUpdateRotation(angle);
        m_proxy->endEdit();
    });
}

template <class TableUpdate> void InspectorEditHandlers::refreshTextAndTables(TableUpdate tableUpdate)
{
    // The list is held by value, so the loop keeps its graphics even if applying an edit replaces
    // the proxy's selection.
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics) {
        if (auto *text = dynamic_cast<SKTText *>(g.get()))
            text->refreshStyle();
        else if (auto *table = dynamic_cast<SKTTable *>(g.get()))
            tableUpdate(*table);
    }
}

template <class Write, class TableUpdate>
void InspectorEditHandlers::writeEachTextAndTable(Write write, TableUpdate tableUpdate)
{
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics) {
        auto *text = dynamic_cast<SKTText *>(g.get());
        // The table cast is tried only when the text cast failed; a graphic that is neither is
        // skipped without a write.
        auto *table = text ? nullptr : dynamic_cast<SKTTable *>(g.get());
        if (!text && !table)
            continue;
        // The write has to come before the refresh, because the refresh applies what the graphic
        // holds at that moment.
        write(g);
        if (text)
            text->refreshStyle();
        else
            tableUpdate(*table);
    }
}

template <class TableUpdate>
void InspectorEditHandlers::writeToTextAndTables(const QString &key, const QVariant &value, TableUpdate tableUpdate)
{
    // Capturing by reference is enough here: the callable runs only inside this call, while key
    // and value still exist.
    writeEachTextAndTable([&](const SKTGraphicPtr &g) { m_proxy->write(g, key, value); }, tableUpdate);
}

void InspectorEditHandlers::updateBorder(int segment)
{
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics) {
        // The none segment (3) sets the width to 0. Another segment needs a visible border, so a
        // width of 0 becomes 2, while a width of 5 chosen earlier stays 5.
        if (segment == kBorderNoneSegment)
            m_proxy->write(g, QStringLiteral("borderWidth"), 0);
        else if (g->borderWidth() == 0)
            m_proxy->write(g, QStringLiteral("borderWidth"), kDefaultBorderWidth);
    }
}

void InspectorEditHandlers::updateReflection()
{
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics)
        if (auto *image = dynamic_cast<SKTImage *>(g.get()))
            image->applyReflection();
}

void InspectorEditHandlers::updateShadow()
{
    refreshTextAndTables([](SKTTable &t) { t.updateShadow(); });
}

// Writes the three shadow values together with a shadowFlag of 0 into images and text boxes, then
// redraws each one. Tables and other kinds are passed over.
void InspectorEditHandlers::updateDetailedShadow(float blur, float horizontal, float vertical)
{
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics) {
        if (!dynamic_cast<SKTImage *>(g.get()) && !dynamic_cast<SKTText *>(g.get()))
            continue;
        m_proxy->write(g, QStringLiteral("shadowFlag"), 0);
        m_proxy->write(g, QStringLiteral("shadowRadius"), blur);
        m_proxy->write(g, QStringLiteral("shadowHorizontalOffset"), horizontal);
        m_proxy->write(g, QStringLiteral("shadowVerticalOffset"), vertical);
        redrawEditedGraphic(*g);
    }
}

// Does nothing while the box is checked. Unchecked, it sets the angle of each selected graphic to
// 0, whatever its kind, whereas proceedToUpdateRotation writes to images and text boxes only.
void InspectorEditHandlers::resetRotation(bool applyChecked)
{
    if (applyChecked)
        return;
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics) {
        m_proxy->write(g, QStringLiteral("rotationAngle"), 0.0f);
        redrawEditedGraphic(*g);
    }
    Q_EMIT needsDisplay();
}

void InspectorEditHandlers::updateRotation(std::function<int()> angle)
{
    // Starting a running timer begins its wait anew, and the new reader replaces the old one. A
    // drag that calls this every 20 ms therefore causes a single write, 100 ms after the last
    // call.
    m_rotationAngle = std::move(angle);
    m_rotationTimer->start();
}

bool InspectorEditHandlers::isRotationPending() const
{
    return m_rotationTimer->isActive();
}

// Expects the caller to have opened the edit, as the timer's handler does; it only writes and
// redraws.
void InspectorEditHandlers::proceedToUpdateRotation(int angle)
{
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics) {
        if (!dynamic_cast<SKTImage *>(g.get()) && !dynamic_cast<SKTText *>(g.get()))
            continue;
        m_proxy->write(g, QStringLiteral("rotationAngle"), float(angle));
        redrawEditedGraphic(*g);
    }
    Q_EMIT needsDisplay();
}

void InspectorEditHandlers::updateOpacity()
{
    refreshTextAndTables([](SKTTable &t) { t.updateOpacity(); });
}

QString InspectorEditHandlers::lineSpacingLabel(float value)
{
    // A value of 1.5 reads "1.50"; 0 and anything below it stand for the default spacing and show
    // the localized word.
    if (value > 0)
        return QString::asprintf("%0.2f", double(value));
    return StringTables::localized(QStringLiteral("Default"));
}

void InspectorEditHandlers::updateLineSpacing()
{
    refreshTextAndTables([](SKTTable &t) { t.updateLineSpacing(); });
}

void InspectorEditHandlers::updateTextViewFontSize(int size)
{
    // A text box cannot show a size below one point.
    if (size < 1)
        return;
    writeToTextAndTables(QStringLiteral("fontSize"), size, [](SKTTable &t) { t.updateFontSize(); });
}

void InspectorEditHandlers::updateFontFamily(const QString &family)
{
    // A mixed selection's placeholder is no family.
    if (family.isEmpty())
        return;
    writeToTextAndTables(QStringLiteral("fontFamily"), family, [](SKTTable &t) { t.updateFontFamily(); });
}

void InspectorEditHandlers::updateFontSize()
{
    // The stepper's binding already wrote the size; the family is not the
    // stepper's business.
    refreshTextAndTables([](SKTTable &t) { t.updateFontSize(); });
}

void InspectorEditHandlers::touchBarUpdateFontSize(int sliderValue)
{
    // Only the direction of the move counts, not its length: going from 0 to 5 adds 2 to each
    // size, going on from 5 to 3 takes 2 away, and a repeated value changes nothing.
    const int step = sliderValue > m_lastSliderTouchBarValue ? 2 : sliderValue < m_lastSliderTouchBarValue ? -2 : 0;
    // Stored after the step is worked out, since the step compares against the previous position.
    m_lastSliderTouchBarValue = sliderValue;
    writeEachTextAndTable(
        [&](const SKTGraphicPtr &g) {
            // The step is added to each graphic's own size, so mixed sizes keep their differences:
            // 10 and 14 become 12 and 16. A size of 2 stepped down would reach 0 and is left at 2.
            const int size = g->fontSize() + step;
            if (size > 0)
                m_proxy->write(g, QStringLiteral("fontSize"), size);
        },
        [](SKTTable &t) { t.updateFontSize(); });
}

void InspectorEditHandlers::touchBarUpdateTextAlignment(int segment)
{
    writeToTextAndTables(QStringLiteral("fontAlignment"), segment, [](SKTTable &t) { t.updateTextAlignment(); });
}

void InspectorEditHandlers::updateTextAlignment()
{
    refreshTextAndTables([](SKTTable &t) { t.updateTextAlignment(); });
}

void InspectorEditHandlers::updateSectionGridSettings()
{
    // Only tables have a section grid, so the rest of the selection is ignored.
    const SKTGraphicList graphics = m_proxy->selectedGraphics();
    for (const SKTGraphicPtr &g : graphics)
        if (auto *table = dynamic_cast<SKTTable *>(g.get()))
            table->updateSectionGridSettings();
}

int InspectorEditHandlers::grabFirstSelectedFontSize() const
{
    const SKTGraphicList &graphics = m_proxy->selectedGraphics();
    if (graphics.isEmpty())
        return 0;
    const SKTGraphic *first = graphics.first().get();
    // Only the first graphic is looked at. 0 means that nothing is selected or that the first
    // graphic is neither a text box nor a table.
    if (dynamic_cast<const SKTText *>(first) || dynamic_cast<const SKTTable *>(first))
        return first->fontSize();
    return 0;
}

bool InspectorEditHandlers::differentFontSizeSelected() const
{
    const SKTGraphicList &graphics = m_proxy->selectedGraphics();
    if (graphics.size() <= 1)
        return false;
    // Later text boxes and tables are compared with the first graphic's size, and the first
    // mismatch decides: 12, 12, 14 gives true at the third.
    const int reference = grabFirstSelectedFontSize();
    for (const SKTGraphicPtr &g : graphics) {
        if (!dynamic_cast<const SKTText *>(g.get()) && !dynamic_cast<const SKTTable *>(g.get()))
            continue;
        if (g->fontSize() != reference)
            return true;
    }
    return false;
}
