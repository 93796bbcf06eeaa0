#pragma once
// What the commands of a job (printing, mail, records, publishing, photo
// collections) ask of the document window they serve: its page, canvas and
// inserter, the open site and its listing, and a few of its commands. The
// document window implements it; the jobs include this header, not the
// window's own.
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class ObjectInserter;
class PublishCommands;
class QAction;
class QMainWindow;
class QWidget;
class SiteSession;
class SKTDocument;
class SKTGraphic;
class SKTGraphicView;
class WindowPrintStock;
class ZibNSButton;
struct PageTileInfo;

class JobWindow
{
public:
    // The window itself: the parent of a job's sheets and windows.
    virtual QMainWindow *mainWindow() = 0;

    // --- The page and its canvas ---
    virtual SKTDocument *document() const = 0;
    // The window has let go of its page.
    virtual bool isDetached() const = 0;
    virtual SKTGraphicView *graphicView() const = 0;
    virtual ObjectInserter *inserter() const = 0;
    virtual const std::function<QString()> &savePanel() const = 0;
    // Reads a page document into the window; false with `error` set when
    // it cannot be read.
    virtual bool openPage(const QString &path, QString *error = nullptr) = 0;
    virtual void deSelectAllObjects() = 0;
    virtual std::shared_ptr<SKTGraphic> addGraphicViewTextBox(const QString &text, const QString &link,
                                                              int groupNumber, const QRectF &frame) = 0;
    virtual WindowPrintStock &printStock() const = 0;

    // --- The open site and its listing ---
    virtual SiteSession &siteSession() const = 0;
    virtual const QString &openWebsiteFolder() const = 0;
    virtual const QList<PageTileInfo> &siteIconArray() const = 0;
    virtual QList<ZibNSButton *> pageTiles() const = 0;
    virtual ZibNSButton *findCurrentlySelectedZibButton(const QString &pageName) const = 0;
    // Saves the page being left and opens the tile's page; false when it
    // cannot be opened.
    virtual bool launchSelected(ZibNSButton *tile, bool saveShown = true) = 0;
    virtual void refreshWebsite(bool shownFirst = false) = 0;
    virtual void forceRefreshWebsite() = 0;
    virtual void loopThroughPages(int force) = 0;
    // False (after its alert) when the new page file name may not be used.
    virtual bool runNewFileCreationChecks(const QString &fileName) = 0;

    // --- The window's commands and windows ---
    virtual QAction *actionForSelector(const QString &selector) const = 0;
    // Where the menu bar holds a command's item, as messages name it.
    virtual QString menuPathOf(const QString &selectorOrOutlet) const = 0;
    virtual PublishCommands *publishCommands() const = 0;
    virtual void showZibPopOver(QWidget *popover) = 0;
    virtual void showFormPreferences() = 0;
    virtual void showWebPreview() = 0;

protected:
    ~JobWindow() = default;
};
