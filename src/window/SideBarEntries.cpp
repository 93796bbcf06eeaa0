/*
 * Keeps three separate lists of weak pointers to a window's side bar views, so a view destroyed
 * elsewhere turns null here instead of dangling. Adding stores a pointer without taking ownership.
 * Readers go through the shared templates, which skip the null entries but leave them in the list.
 */
#include "window/SideBarEntries.h"

#include "window/DragIconView.h"
#include "window/FormatIconView.h"

namespace {

template <class View> QList<View *> liveSideBarEntries(const QList<QPointer<View>> &views)
{
    QList<View *> out;
    for (const QPointer<View> &v : views)
        if (v)
            out.append(v.data());
    return out;
}

template <class View> void unhighlightSideBarEntries(const QList<QPointer<View>> &views)
{
    for (const QPointer<View> &v : views)
        if (v)
            v->setHighlightFlag(false);
}

// Compares addresses only and does not dereference `object`, so it may point to something already
// destroyed. Null gives false, as dead entries are skipped.
template <class View> bool sideBarEntriesHold(const QList<QPointer<View>> &views, const void *object)
{
    for (const QPointer<View> &v : views)
        if (v && static_cast<const void *>(v.data()) == object)
            return true;
    return false;
}

} // namespace

void SideBarEntries::addDragIconView(DragIconView *view)
{
    m_dragIconViews.append(view);
}

void SideBarEntries::addFormatIconView(FormatIconView *view)
{
    m_formatIconViews.append(view);
}

void SideBarEntries::addLayerIconView(FormatIconView *view)
{
    qsizetype at = m_layerIconViews.size();
    // Walks back from the end past rows with a higher objectIndex: with 4 and 7 held, 5 passes 7
    // and goes in at 1. Equal indexes keep the order of adding. The null test must precede the
    // objectIndex read.
    while (at > 0 && m_layerIconViews[at - 1] && m_layerIconViews[at - 1]->objectIndex > view->objectIndex)
        --at;
    m_layerIconViews.insert(at, view);
}

QList<DragIconView *> SideBarEntries::dragIconViews() const
{
    return liveSideBarEntries(m_dragIconViews);
}

QList<FormatIconView *> SideBarEntries::formatIconViews() const
{
    return liveSideBarEntries(m_formatIconViews);
}

QList<FormatIconView *> SideBarEntries::layerIconViews() const
{
    return liveSideBarEntries(m_layerIconViews);
}

FormatIconView *SideBarEntries::grabFormatIconView(const QString &codeName) const
{
    FormatIconView *found = nullptr;
    // There is no early exit, so of several used sections with the same code name the last added
    // wins.
    for (FormatIconView *v : formatIconViews())
        if (v->isUsed && v->dragAndDropCodeName == codeName)
            found = v;
    return found;
}

bool SideBarEntries::holdsDragIconView(const void *object) const
{
    return sideBarEntriesHold(m_dragIconViews, object);
}

bool SideBarEntries::holdsLayerIconView(const void *object) const
{
    return sideBarEntriesHold(m_layerIconViews, object);
}

void SideBarEntries::clearDragAndDropIcons()
{
    unhighlightSideBarEntries(m_dragIconViews);
}

void SideBarEntries::clearFormatDragAndDropIcons()
{
    unhighlightSideBarEntries(m_formatIconViews);
}

void SideBarEntries::clearLayerListingIcons()
{
    unhighlightSideBarEntries(m_layerIconViews);
}
