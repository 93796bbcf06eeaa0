/*
 * Ties inspector controls to properties of the selection in both directions. When the proxy
 * reports a change, refreshKey() or refreshAll() runs load() on the bound controls concerned. When
 * the user edits a control, userEdited() reads and converts its value, hands it to the proxy and
 * then runs the control's action, all between one beginEdit() and endEdit(). m_loading keeps the
 * first path from setting off the second. Signals are connected once per widget, while m_bound
 * decides which controls take part.
 */
#include "inspector/InspectorBinder.h"

#include "inspector/InspectorControls.h"
#include "inspector/SKTSelectionProxy.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// Pop-up items must be spelled the way this spells a number, since load() searches for them by
// this text. A Float of 1.0 becomes "1", not "1.0"; a Float of 0.1 becomes "0.1".
QString textOf(const InspectorBinding &row, const QVariant &value)
{
    if (row.type == InspectorValueType::String)
        return value.toString();
    if (row.type == InspectorValueType::Integer)
        return QString::number(value.toInt());
    // Floats show the digits they hold, not their binary tail.
    if (row.type == InspectorValueType::Float)
        return QString::number(double(value.toFloat()), 'g', 6);
    return QString::number(value.toDouble(), 'g', 10);
}

int segmentWithLabel(const SegmentedControl *control, const QString &label)
{
    for (int i = 0; i < control->segmentCount(); ++i)
        if (control->segment(i)->text() == label)
            return i;
    return -1;
}

} // namespace

InspectorBinder::InspectorBinder(InspectorControls *controls, SKTSelectionProxy *proxy, QObject *parent)
    : QObject(parent), m_controls(controls), m_proxy(proxy)
{
    // Several controls may show one key, so refreshKey() walks all rows stored under it. Pointers
    // to the rows are kept, so the table must stay in place while the binder lives.
    for (const InspectorBinding &row : InspectorBindings::table())
        m_rowsByKey.insert(row.keyName(), &row);
    connect(m_proxy, &SKTSelectionProxy::valueChanged, this, &InspectorBinder::refreshKey);
    connect(m_proxy, &SKTSelectionProxy::selectionReplaced, this, &InspectorBinder::refreshAll);
}

// Also works for a control without a table row, but such a widget must exist by now, because
// bind() wires only controls that have a row. A second call replaces the action without connecting
// again.
void InspectorBinder::setAction(const QString &control, std::function<void()> action)
{
    m_actions.insert(control, std::move(action));
    if (QWidget *w = m_controls->control(control))
        wire(w, control);
}

void InspectorBinder::restoreBinding()
{
    for (const InspectorBinding &row : InspectorBindings::table())
        bind(row);
}

void InspectorBinder::unbindEverything()
{
    for (const InspectorBinding &row : InspectorBindings::table())
        unbind(row);
}

void InspectorBinder::bind(const InspectorBinding &row)
{
    QWidget *widget = m_controls->control(row.controlName());
    // A control this edition never made is skipped.
    if (!widget)
        return;
    m_bound.insert(row.controlName(), widget);
    wire(widget, row.controlName());
    load(row, widget);
}

// The signals stay connected. userEdited() then finds no bound widget and writes nothing, but an
// action set for the control still runs.
void InspectorBinder::unbind(const InspectorBinding &row)
{
    m_bound.remove(row.controlName());
}

void InspectorBinder::refreshAll()
{
    for (auto it = m_bound.constBegin(); it != m_bound.constEnd(); ++it)
        if (it.value())
            load(*InspectorBindings::rowForControl(it.key()), it.value());
}

void InspectorBinder::refreshKey(const QString &key)
{
    for (auto it = m_rowsByKey.constFind(key); it != m_rowsByKey.constEnd() && it.key() == key; ++it) {
        const QPointer<QWidget> widget = m_bound.value((*it)->controlName());
        if (widget)
            load(**it, widget);
    }
}

void InspectorBinder::wire(QWidget *widget, const QString &control)
{
    if (m_wired.contains(widget))
        return;
    m_wired.insert(widget);
    // A new widget may get the address of a destroyed one; without this it would pass for wired
    // and its edits would go unheard.
    connect(widget, &QObject::destroyed, this, [this, widget] { m_wired.remove(widget); });
    auto edited = [this, control] {
        if (!m_loading)
            userEdited(control);
    };
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        // Leaving a field the user did not touch writes nothing.
        connect(field, &QLineEdit::editingFinished, this, [field, edited] {
            if (field->isModified())
                edited();
        });
    } else if (auto *popup = qobject_cast<QComboBox *>(widget)) {
        // A combo box sends activated for a choice by the user alone. The valueChanged of steppers
        // and sliders also follows a change made by code, which is why load() has to hold it back.
        connect(popup, &QComboBox::activated, this, edited);
    } else if (auto *segmented = qobject_cast<SegmentedControl *>(widget)) {
        connect(segmented, &SegmentedControl::activated, this, edited);
    } else if (auto *stepper = qobject_cast<QSpinBox *>(widget)) {
        connect(stepper, &QSpinBox::valueChanged, this, edited);
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        connect(check, &QCheckBox::clicked, this, edited);
    } else if (auto *slider = qobject_cast<QAbstractSlider *>(widget)) {
        connect(slider, &QAbstractSlider::valueChanged, this, edited);
    }
}

void InspectorBinder::userEdited(const QString &control)
{
    const InspectorBinding *row = InspectorBindings::rowForControl(control);
    // Held as a copy, so the running action survives even if it calls setAction() for its own
    // control.
    const std::function<void()> action = m_actions.value(control);
    QWidget *widget = m_bound.value(control);
    // Leaves before beginEdit(), so that no edit is begun without being ended.
    if (!action && !(row && widget))
        return;
    m_proxy->beginEdit(row ? row->keyName() : control);
    // For a control named in m_writeLeftToAction nothing is written here; its action runs with the
    // property still unchanged by this method.
    if (row && widget && !m_writeLeftToAction.contains(control)) {
        const QVariant value = InspectorBindings::toPropertyValue(*row, controlValue(*row, widget));
        if (value.isValid())
            m_proxy->setValueForKey(row->keyName(), value);
        else
            load(*row, widget); // refused: the control shows the value again
        // Bound controls show the value before the action writes its labels.
        m_proxy->flush();
    }
    if (action)
        action();
    m_proxy->endEdit();
    // Looked up by name, since a control with only an action is not in m_bound. Pressing Return
    // and then leaving the field signals twice; clearing the flag keeps the second signal from
    // counting as an edit.
    if (auto *field = qobject_cast<QLineEdit *>(m_controls->control(control)))
        field->setModified(false);
}

// An invalid QVariant means that the control has no value to give, such as a pop-up at index -1.
// Text comes back as typed, and the conversion is left to InspectorBindings::toPropertyValue().
QVariant InspectorBinder::controlValue(const InspectorBinding &row, QWidget *widget) const
{
    switch (row.binding) {
    case InspectorBindingName::Value:
        if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            // An emptied number field is no number.
            if (row.type != InspectorValueType::String && field->text().trimmed().isEmpty())
                return {};
            return field->text();
        }
        if (auto *stepper = qobject_cast<QSpinBox *>(widget))
            return stepper->value();
        if (auto *check = qobject_cast<QCheckBox *>(widget))
            return check->isChecked() ? 1 : 0;
        if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
            return InspectorControls::sliderValue(slider);
        return {};
    case InspectorBindingName::SelectedIndex:
        if (auto *segmented = qobject_cast<SegmentedControl *>(widget))
            return segmented->selectedSegment() < 0 ? QVariant() : QVariant(segmented->selectedSegment());
        if (auto *popup = qobject_cast<QComboBox *>(widget))
            return popup->currentIndex() < 0 ? QVariant() : QVariant(popup->currentIndex());
        return {};
    case InspectorBindingName::SelectedValue:
        if (auto *popup = qobject_cast<QComboBox *>(widget))
            return popup->currentIndex() < 0 ? QVariant() : QVariant(popup->currentText());
        return {};
    case InspectorBindingName::SelectedLabel:
        if (auto *segmented = qobject_cast<SegmentedControl *>(widget)) {
            const int i = segmented->selectedSegment();
            return i < 0 ? QVariant() : QVariant(segmented->segment(i)->text());
        }
        return {};
    }
    return {};
}

// Without a common value a field is emptied, a choice cleared and a box unchecked, while a stepper
// or slider keeps its last number.
void InspectorBinder::load(const InspectorBinding &row, QWidget *widget)
{
    const SKTSelectionProxy::Merged merged = m_proxy->valueForKey(row.keyName());
    const bool common = merged.state == SKTSelectionProxy::State::Common;
    const QVariant value = merged.value;
    // The blocker silences this widget for all its listeners until the method returns; the flag
    // makes edits reported by other wired controls in the meantime be ignored.
    m_loading = true;
    const QSignalBlocker blocker(widget);
    switch (row.binding) {
    case InspectorBindingName::Value:
        if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            const QString placeholder = InspectorBindings::placeholder(row.options);
            QString text = common ? textOf(row, value) : QString();
            // The link field's null placeholder stands for an empty link too.
            if (row.options == InspectorOptionSet::Link && text.isEmpty())
                text.clear();
            field->setText(text);
            field->setModified(false);
            // A null placeholder leaves the one the field already has. While the field holds text
            // no placeholder is visible, so an old one may stay.
            if (!placeholder.isNull() && (!common || text.isEmpty()))
                field->setPlaceholderText(placeholder);
        } else if (auto *stepper = qobject_cast<QSpinBox *>(widget)) {
            if (common)
                stepper->setValue(value.toInt());
            // A stepper does not step several different values at once.
            if (row.options == InspectorOptionSet::Stepper)
                stepper->setEnabled(common);
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            check->setChecked(common && value.toDouble() != 0);
        } else if (auto *slider = qobject_cast<QAbstractSlider *>(widget)) {
            if (common)
                InspectorControls::setSliderValue(slider, value.toDouble());
        }
        break;
    case InspectorBindingName::SelectedIndex:
        // An index past the end clears the pop-up instead of picking a wrong item: value 4 with
        // four items gives -1.
        if (auto *segmented = qobject_cast<SegmentedControl *>(widget))
            segmented->setSelectedSegment(common ? value.toInt() : -1);
        else if (auto *popup = qobject_cast<QComboBox *>(widget))
            popup->setCurrentIndex(common && value.toInt() < popup->count() ? value.toInt() : -1);
        break;
    case InspectorBindingName::SelectedValue:
        if (auto *popup = qobject_cast<QComboBox *>(widget))
            popup->setCurrentIndex(common ? popup->findText(textOf(row, value)) : -1);
        break;
    case InspectorBindingName::SelectedLabel:
        if (auto *segmented = qobject_cast<SegmentedControl *>(widget))
            segmented->setSelectedSegment(common ? segmentWithLabel(segmented, value.toString()) : -1);
        break;
    }
    m_loading = false;
}
