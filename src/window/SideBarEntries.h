#pragma once
// The entries one window's side bar shows: the palette's objects, the
// Format tab's sections and the Layers tab's rows. Each tab rebuilds its
// entries; an entry that went is left out of every answer.
#include <QList>
#include <QPointer>
#include <QString>

class DragIconView;
class FormatIconView;

class SideBarEntries
{
public:
    void addDragIconView(DragIconView *view);
    void addFormatIconView(FormatIconView *view);
    // A Layers row, placed among the others by the object it stands for
    // (rows scrolled up into view are made after those below them).
    void addLayerIconView(FormatIconView *view);
    // The tab is built again: its earlier entries are forgotten.
    void forgetDragIconViews() { m_dragIconViews.clear(); }
    void forgetFormatIconViews() { m_formatIconViews.clear(); }
    void forgetLayerIconViews() { m_layerIconViews.clear(); }

    QList<DragIconView *> dragIconViews() const;
    QList<FormatIconView *> formatIconViews() const;
    QList<FormatIconView *> layerIconViews() const;
    // The Format section with this code name that shows, or null.
    FormatIconView *grabFormatIconView(const QString &codeName) const;
    // Whether `object` is one of the palette's entries / the Layers rows.
    bool holdsDragIconView(const void *object) const;
    bool holdsLayerIconView(const void *object) const;

    // Every entry of a tab shown unhighlighted.
    void clearDragAndDropIcons();
    void clearFormatDragAndDropIcons();
    void clearLayerListingIcons();

private:
    QList<QPointer<DragIconView>> m_dragIconViews;
    QList<QPointer<FormatIconView>> m_formatIconViews;
    QList<QPointer<FormatIconView>> m_layerIconViews;
};
