#include "window/DocumentWindows.h"

#include "model/SKTDocument.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QPointer>

QHash<const SKTDocument *, QList<QPointer<QWidget>>> DocumentWindows::s_windows;
QHash<const SKTDocument *, DocumentWindowSlots *> DocumentWindowSlots::s_held;

void DocumentWindows::add(const SKTDocument &document, QWidget *window)
{
    QList<QPointer<QWidget>> &windows = s_windows[&document];
    if (!windows.contains(window))
        windows.append(window);
}

void DocumentWindows::remove(const SKTDocument &document, QWidget *window)
{
    auto it = s_windows.find(&document);
    if (it == s_windows.end())
        return;
    it->removeAll(window);
    it->removeAll(nullptr);
    if (it->isEmpty())
        s_windows.erase(it);
}

QWidget *DocumentWindows::documentWindow(const SKTDocument &document)
{
    QList<QPointer<QWidget>> windows = s_windows.value(&document);
    windows.removeAll(nullptr);
    return windows.size() == 1 ? windows.first().data() : nullptr;
}

void DocumentWindows::disableImageReminder()
{
    UserDefaults::standard().setBool(true, QStringLiteral("disableImageReminder"));
}

DocumentWindowSlots &DocumentWindowSlots::of(const SKTDocument &document)
{
    const SKTDocument *key = &document;
    if (DocumentWindowSlots *s = s_held.value(key))
        return *s;
    auto *s = new DocumentWindowSlots;
    s_held.insert(key, s);
    // Taken out before the windows go, so a window closing on the way
    // finds no stale slots.
    QObject::connect(&document, &QObject::destroyed, [key] { delete s_held.take(key); });
    return *s;
}
