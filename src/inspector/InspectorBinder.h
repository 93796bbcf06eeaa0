#pragma once
// Two-way bindings between the inspector's controls and the selection:
// each row of the binding table ties one control to one key of the
// selection proxy. A user edit writes the control's value to every
// selected graphic and then runs the control's action, as one undo step;
// a change of the selection's value shows in the control.
#include "inspector/InspectorBindingTable.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class InspectorControls;
class SKTSelectionProxy;

class InspectorBinder : public QObject
{
    Q_OBJECT
public:
    InspectorBinder(InspectorControls *controls, SKTSelectionProxy *proxy, QObject *parent = nullptr);

    // The control's action (its second step), run after each user edit of
    // it, bound or not. `key` names the undo step.
    void setAction(const QString &control, std::function<void()> action);

    // The control's action writes its value itself (later): a user edit
    // only runs the action.
    void setWriteLeftToAction(const QString &control) { m_writeLeftToAction.insert(control); }

    // Binds every row whose control exists; binding again replaces.
    void restoreBinding();
    // Removes exactly the table's bindings.
    void unbindEverything();
    void bind(const InspectorBinding &row);
    void unbind(const InspectorBinding &row);
    bool isBound(const QString &control) const { return m_bound.contains(control); }
    int bindingCount() const { return int(m_bound.size()); }

    // Shows the selection's value of every bound control (after the selection changed).
    void refreshAll();
    void refreshKey(const QString &key);

private:
    void wire(QWidget *widget, const QString &control);
    void userEdited(const QString &control);
    void load(const InspectorBinding &row, QWidget *widget);
    QVariant controlValue(const InspectorBinding &row, QWidget *widget) const;

    InspectorControls *m_controls;
    SKTSelectionProxy *m_proxy;
    QHash<QString, QPointer<QWidget>> m_bound;
    QMultiHash<QString, const InspectorBinding *> m_rowsByKey;
    QHash<QString, std::function<void()>> m_actions;
    QSet<QWidget *> m_wired;
    QSet<QString> m_writeLeftToAction;
    bool m_loading = false;
};
