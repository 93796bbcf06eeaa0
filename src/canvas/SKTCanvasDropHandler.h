#pragma once
// Drags over the canvas: which drops are taken where (colours on graphics,
// palette items and image files under the section rules of responsive
// editions, pictures), and the drop itself: a colour recolours the graphic
// under the pointer, a picture becomes an image, and every name of a
// file-name list goes through the palette table or lands as an image on
// the canvas, a photo grid, a table or a slideshow.
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QEvent;
class SKTGraphic;
class QMimeData;
class ObjectInserter;
class SKTCanvasEditor;
class SKTGraphicView;

class SKTCanvasDropHandler : public QObject
{
public:
    enum class DragOperation { None, Copy, Generic };

    // Takes the drags of `view` (and lives as long as it); the editor and
    // the inserter must outlive the view.
    SKTCanvasDropHandler(SKTGraphicView *view, SKTCanvasEditor *editor, ObjectInserter *inserter);

    // The MIME type of a palette item dragged from the side bar; its data is
    // the item's drag name as UTF-8 text.
    static QString paletteItemMimeType();
    // Whether a palette item's drop can insert it; refuses, with a short
    // alert, names no insertion knows and those waiting for one.
    static bool acceptsPaletteItem(const QString &paletteDragName);
    // The names a drag carries: a palette item, our own file-name list, or
    // the local files of a URL list; empty for none.
    static QStringList fileNames(const QMimeData *data);

    // Whether the drag carries anything the canvas takes at some point: a
    // colour, names or a picture.
    static bool canTakeSomewhere(const QMimeData *data);
    // What a drag offers at canvas point `point`.
    DragOperation dragOperationForDraggingInfo(const QMimeData *data, const QPointF &point) const;
    // True when `name` is a navigation bar or menu item and the page already has one.
    bool isThereAlreadyAMenu(const QString &name) const;
    // Carries out a drop at `point` (a dragged picture lands at
    // `imagePoint`); `zoomFactor` scales palette items. True when the page
    // changed.
    bool concludeDragOperation(const QMimeData *data, const QPointF &point, const QPointF &imagePoint,
                               double zoomFactor);
    // The title a user reads on the palette entry of a drag name, which
    // names the drop's undo step ("Add Text Box").
    void setPaletteItemTitle(std::function<QString(const QString &)> title) { m_paletteItemTitle = std::move(title); }

protected:
    // Drag enter, move and drop events of the view, answered and carried out.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A picture file by absolute path, onto what lay under the point.
    bool dropFileName(const QString &name, const QPointF &point, int position);

    SKTGraphicView *m_view;
    SKTCanvasEditor *m_editor;
    ObjectInserter *m_inserter;
    // The page's graphics when the current drop began.
    QList<std::shared_ptr<SKTGraphic>> m_dropTargets;
    std::function<QString(const QString &)> m_paletteItemTitle;
};
