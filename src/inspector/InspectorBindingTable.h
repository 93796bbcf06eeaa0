#pragma once
// The inspector's bindings: one row per (control, binding) pair, in the
// order restoreBinding makes them. The binder, the control factory and the
// classic panel all read this table; nothing else lists the bindings.
#include <QString>
#include <QVariant>
#include <span>

enum class InspectorControlKind { SegmentedControl, TextField, PopUpButton, Stepper, Slider, CheckBox };

// How the control's state maps to the property.
enum class InspectorBindingName {
    Value,         // the control's value is the property's number or text
    SelectedIndex, // the selected segment or item index is the integer property
    SelectedValue, // the selected item's title is the property as text
    SelectedLabel, // the selected segment's label is the string property
};

enum class InspectorValueType { Integer, Double, Float, String };

// Placeholders shown for a mixed selection and an empty one.
enum class InspectorOptionSet { None, Empty, Stepper, Link, Tooltip };

// Where the classic panel shows the control.
enum class InspectorPlace { None, Header, Style, Effects };

struct InspectorBinding
{
    const char *control;
    InspectorControlKind kind;
    InspectorBindingName binding;
    const char *key;
    InspectorValueType type;
    InspectorOptionSet options;
    InspectorPlace place;

    QString controlName() const { return QString::fromLatin1(control); }
    QString keyName() const { return QString::fromLatin1(key); }
};

namespace InspectorBindings {

// The 103 rows.
std::span<const InspectorBinding> table();
// The row of `control`, or null.
const InspectorBinding *rowForControl(const QString &control);
// The placeholder text of an option set for a mixed or empty selection;
// null for sets without one.
QString placeholder(InspectorOptionSet options);
// `value` converted to the row's property type; invalid when it does not
// read as that type (text that is no number for a number property).
QVariant toPropertyValue(const InspectorBinding &row, const QVariant &value);
// The display name of an inspector key for undo titles ("Opacity").
QString displayNameForKey(const QString &key);

} // namespace InspectorBindings
