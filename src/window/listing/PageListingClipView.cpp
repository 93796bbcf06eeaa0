/*
 * Decides which drags the page listing takes and carries out the drop. While a drag hovers,
 * accepts() looks first for a page tile's name and then for a local page document. On the drop,
 * conclude() reads the same data again and queues the real work, which ends in one of the two
 * delegate functions: reordering for a tile, or copying in a file once the user has agreed. The
 * view itself forwards its events to these functions and remembers where its context menu was
 * opened.
 */
#include "window/listing/PageListingClipView.h"
#include "window/listing/ListingIconView.h"

#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "site/SiteSession.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// The first local file of a drag, or empty.
QString droppedListingFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    // Just the first local file counts. Further files in the same drag are ignored, and so are web
    // addresses.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}

// The page name of a dragged page tile, or empty.
QString draggedPageName(const QMimeData *data)
{
    if (!data || !data->hasFormat(ListingIconView::pageTileMimeType()))
        return QString();
    const QString path = QString::fromUtf8(data->data(ListingIconView::pageTileMimeType()));
    const QString prefix = QString::fromLatin1(ListingIconView::kDragPrefix) + u'/';
    // Data of the right type without the expected prefix is treated as no page tile at all.
    if (!path.startsWith(prefix))
        return QString();
    // "DragAndDrop/index" gives "index". With nothing after the slash the result is empty, which
    // callers also read as no page.
    return path.mid(prefix.size());
}

} // namespace

bool PageListingDrops::accepts(const QMimeData *data)
{
    // A tile is looked for first, so a drag that carries both a tile and a file counts as a
    // reordering. conclude() keeps the same order.
    if (!draggedPageName(data).isEmpty())
        return true;
    const QString file = droppedListingFile(data);
    return !file.isEmpty() && SiteSession::isPageDocumentName(QFileInfo(file).fileName());
}

void PageListingDrops::dragEnterOrMove(QDropEvent *event)
{
    if (accepts(event->mimeData())) {
        // Set on enter and on each move, so the pointer shows a copy for both tiles and files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PageListingDrops::conclude(QWidget *view, const QMimeData *data, const QPoint &point,
                                const PageListingClipViewDelegate &delegate)
{
    // Answered after the drop returns: the answer rebuilds the listing and
    // with it the view that took the drop.
    const QString page = draggedPageName(data);
    // Both strings are taken out now because the mime data belongs to the drag and can't be relied
    // on once the event has returned.
    const QString path = page.isEmpty() ? droppedListingFile(data) : QString();
    if (page.isEmpty() && (path.isEmpty() || !SiteSession::isPageDocumentName(QFileInfo(path).fileName())))
        return;
    // Turns null if the view is destroyed before the queued call runs, which a rebuild of the
    // listing can cause.
    QPointer<QWidget> target(view);
    // The application object is the context, so the call is delivered even if the view is gone.
    // The delegate is captured by value for the same reason, since the original is a member of the
    // view.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, page, path, point, delegate] {
            if (!target)
                return;
            if (!page.isEmpty()) {
                if (delegate.rearrangePageOrder)
                    delegate.rearrangePageOrder(target, page, point);
                return;
            }
            // Name and path go in through one arg() call, which replaces both markers in a single
            // pass. With two calls, a file name containing "%2" would itself be filled in.
            const QString text =
                QStringLiteral("Are you sure you wish to copy over document \"%1\"?\n\nThis file is currently located at\n%2")
                    .arg(QFileInfo(path).fileName(), path);
            const int answer = Alert::run(QStringLiteral("Copying New Page"), text,
                                          {StringTables::localized(QStringLiteral("Proceed")),
                                           StringTables::localized(QStringLiteral("Cancel"))});
            // The view is tested a second time because it may have been destroyed while the alert
            // was open. An unset delegate function means that nothing is copied.
            if (answer == Alert::FirstButton && target && delegate.grabDraggedInPage)
                delegate.grabDraggedInPage(target, true, path);
        },
        Qt::QueuedConnection);
}

PageListingClipView::PageListingClipView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageListingClipView"));
    setAcceptDrops(true);
}

void PageListingClipView::contextMenuEvent(QContextMenuEvent *event)
{
    // Stored before the menu opens, in the view's coordinates, so that a menu action can ask
    // lastTouchPoint() where it applies. The popup itself needs global coordinates.
    m_lastTouchPoint = event->pos();
    if (m_menu)
        m_menu->popup(event->globalPos());
    // Accepted even when no menu is set, so the request does not travel on to the parent widget.
    event->accept();
}

void PageListingClipView::dragEnterEvent(QDragEnterEvent *event)
{
    PageListingDrops::dragEnterOrMove(event);
}

void PageListingClipView::dragMoveEvent(QDragMoveEvent *event)
{
    PageListingDrops::dragEnterOrMove(event);
}

void PageListingClipView::dropEvent(QDropEvent *event)
{
    // Reports a copy to the drag's source, so a program that offered a move has no cause to remove
    // its file. This also holds if the user later declines.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    PageListingDrops::conclude(this, event->mimeData(), event->position().toPoint(), m_delegate);
}
