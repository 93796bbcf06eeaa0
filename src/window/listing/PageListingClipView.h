#pragma once
// PageListingClipView: the page listing's document view, made anew at every
// listing rebuild; it holds the grid cells, keeps the point of the last
// context-menu click and takes drops: a dragged page tile reorders the
// pages, a page document from outside is copied into the site after the
// user agrees.
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

// What the listing's views ask of the window controller.
struct PageListingClipViewDelegate
{
    // A page document from outside, after the user agreed to copy it.
    std::function<void(QWidget *view, bool save, const QString &path)> grabDraggedInPage;
    // A page tile dropped at `point` (in `view`).
    std::function<void(QWidget *view, const QString &pageName, const QPoint &point)> rearrangePageOrder;
};

namespace PageListingDrops {
// Whether a drag may drop on the listing: a page tile of the listing, or a
// file whose extension is one of the three page extensions.
bool accepts(const QMimeData *data);
void dragEnterOrMove(QDropEvent *event);
// The drop itself (concludeDragOperation).
void conclude(QWidget *view, const QMimeData *data, const QPoint &point, const PageListingClipViewDelegate &delegate);
} // namespace PageListingDrops

class PageListingClipView : public QWidget
{
    Q_OBJECT
public:
    explicit PageListingClipView(QWidget *parent = nullptr);

    void setDelegate(const PageListingClipViewDelegate &delegate) { m_delegate = delegate; }
    void setMenu(QMenu *menu) { m_menu = menu; }
    QPoint lastTouchPoint() const { return m_lastTouchPoint; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    PageListingClipViewDelegate m_delegate;
    QPointer<QMenu> m_menu;
    QPoint m_lastTouchPoint;
};
