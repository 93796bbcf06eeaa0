#include "window/DocumentWindows.h"

#include "model/SKTDocument.h"
#include "platform/UserDefaults.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<const SKTDocument *, QList<QPointer<QWidget>>> &windowsOfDocuments()
{
    static QHash<const SKTDocument *, QList<QPointer<QWidget>>> windows;
    return windows;
}

} // namespace

void DocumentWindows::add(const SKTDocument &document, QWidget *window)
{
    QList<QPointer<QWidget>> &windows = windowsOfDocuments()[&document];
    if (!windows.contains(window))
        windows.append(window);
}

void DocumentWindows::remove(const SKTDocument &document, QWidget *window)
{
    auto it = windowsOfDocuments().find(&document);
    if (it == windowsOfDocuments().end())
        return;
    it->removeAll(window);
    it->removeAll(nullptr);
    if (it->isEmpty())
        windowsOfDocuments().erase(it);
}

QWidget *DocumentWindows::documentWindow(const SKTDocument &document)
{
    QList<QPointer<QWidget>> windows = windowsOfDocuments().value(&document);
    windows.removeAll(nullptr);
    return windows.size() == 1 ? windows.first().data() : nullptr;
}

void DocumentWindows::disableImageReminder()
{
    UserDefaults::standard().setBool(true, QStringLiteral("disableImageReminder"));
}

DocumentWindowSlots &DocumentWindowSlots::of(const SKTDocument &document)
{
    static QHash<const SKTDocument *, DocumentWindowSlots *> held;
    const SKTDocument *key = &document;
    if (DocumentWindowSlots *s = held.value(key))
        return *s;
    auto *s = new DocumentWindowSlots;
    held.insert(key, s);
    // Taken out before the windows go, so a window closing on the way
    // finds no stale slots.
    QObject::connect(&document, &QObject::destroyed, [key] { delete held.take(key); });
    return *s;
}
