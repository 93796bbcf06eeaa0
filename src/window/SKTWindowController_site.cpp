// The document window's website: opening a site folder, listing it again,
// regeneration behind the shared progress window, sorting, the Website
// menu, the form-page commands and the web previews.
#include "pagefile/PageFileSave.h"
#include "window/SKTWindowController.h"
#include "window/page/FormSettingsWindowController.h"
#include "window/listing/PageListingScrollview.h"
#include "window/SiteWindowState.h"
#include "window/site/WebPreviewWindowController.h"
#include "window/dialogs/ProgressWindow.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "site/SiteDocumentOpener.h"
#include "window/PageFileAnswers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// ------------------------------------------------------------ page switching for the site session

bool WindowPageOpener::launchSelected(const PageTileInfo &tile, bool loopThroughFlag)
{
    ZibNSButton *button = m_window.grabZibButtonWithPageName(tile.documentName);
    if (!button)
        return false;
    // A regeneration writes the page it leaves whether or not the user
    // changed it; the window's own switch writes only changes.
    askPageToSaveItself(loopThroughFlag);
    return m_window.launchSelected(button);
}

void WindowPageOpener::pagesRegenerated(const QStringList &, const QStringList &, const PageTileInfo *last)
{
    if (!last)
        return;
    if (ZibNSButton *button = m_window.grabZibButtonWithPageName(last->documentName))
        m_window.launchSelected(button, false);
}

bool WindowPageOpener::askPageToSaveItself(bool loopThroughFlag)
{
    SKTDocument &doc = *m_window.document();
    if (doc.loadedFileURL().isEmpty())
        return true;
    doc.setLoopThroughFlag(loopThroughFlag);
    const bool ok = PageFileAnswers::savePage(doc, m_window.savePanel());
    doc.setLoopThroughFlag(false);
    return ok;
}

void WindowPageOpener::reloadAfterListing(const SiteSession &session)
{
    SKTDocument &doc = *m_window.document();
    doc.setOpenWebsiteFolderTempPath(session.openWebsiteFolderTempPath);
    const QString current = QFileInfo(doc.fileURL()).fileName();
    if (doc.fileURL().isEmpty() || !session.existInSiteIconArray(current)) {
        if (session.firstFolderPage().isEmpty())
            return; // no page: the document stays as it is
        doc.setFileURL(session.openWebsiteFolderPath + u'/' + session.firstFolderPage());
    }
    const QString path = doc.fileURL();
    QString error;
    if (!PageFileRead(doc, session.pageReadOptions()).refreshDocument(&error)) {
        m_window.listedPageNotRead(session, path, error);
        return;
    }
    m_window.pageWasRead();
}

void SKTWindowController::listedPageNotRead(const SiteSession &session, const QString &path, const QString &error)
{
    qCWarning(lcSite) << "could not open page" << path << error;
    const QString name = QFileInfo(path).fileName();
    // The page the window held lies in the working copy the listing left:
    // kept open, a save would write it back without its files.
    QString other = session.firstFolderPage();
    for (qsizetype i = 0; (other.isEmpty() || other == name) && i < session.siteIconArray.size(); ++i)
        other = session.siteIconArray.at(i).documentName;
    bool shown = false;
    if (!other.isEmpty() && other != name) {
        const QString otherPath = session.openWebsiteFolderPath + u'/' + other;
        readListedPage(otherPath);
        m_document->setFileURL(otherPath);
        shown = PageFileRead(*m_document, session.pageReadOptions()).refreshDocument();
    }
    if (!shown) {
        m_editor->deselectAll();
        UndoManager *undo = m_document->undoManager();
        undo->disableUndoRegistration();
        m_document->clearAllGraphics();
        undo->enableUndoRegistration();
        m_document->setFileURL(QString());
        m_document->setLoadedFileURL(QString());
        m_document->setPagePath(QString());
        m_document->setPageName(QString());
        // The title would still name the page that could not be read.
        m_document->setPageOfficialName(QString());
        m_document->updateWindowTitle();
    }
    pageWasRead();
    updateCurrentButtonColor();
    Alert::run(localized("The page could not be opened"),
               error.isEmpty() ? localized("The page \"%1\" could not be opened.").arg(name) : error,
               {localized("OK")});
}

QString WindowPageOpener::currentPageName() const
{
    const QString url = m_window.document()->fileURL();
    return url.isEmpty() ? QString() : QFileInfo(url).fileName();
}

// ------------------------------------------------------------ state

SiteWindowState &SKTWindowController::siteState() const
{
    if (!m_site)
        m_site = std::make_unique<SiteWindowState>(const_cast<SKTWindowController &>(*this));
    return *m_site;
}

SiteSession &SKTWindowController::siteSession() const
{
    // Whoever asks for the session may read any tile.
    finishPageListing();
    return siteState().session;
}

void SKTWindowController::buildSiteListing()
{
    SiteWindowState &state = siteState();
    state.delegate.grabDraggedInPage = [this](QWidget *view, bool save, const QString &path) {
        grabDraggedInPage(view, save, path);
    };
    state.delegate.rearrangePageOrder = [this](QWidget *view, const QString &name, const QPoint &point) {
        rearrangePageOrder(view, name, point);
    };
    // The listing reads its pending tiles between events, and makes the
    // cells of the tiles it scrolls to.
    state.fillTimer.setInterval(0);
    connect(&state.fillTimer, &QTimer::timeout, this, &SKTWindowController::fillPageListingSlice);
    // The shown page's tile follows its edits, as it follows its saves.
    state.shownTileTimer.setSingleShot(true);
    state.shownTileTimer.setInterval(250);
    connect(&state.shownTileTimer, &QTimer::timeout, this, &SKTWindowController::drawShownPageTile);
    auto edited = [&state] {
        if (EditionSettings::shared().refreshPageIconAfterSave)
            state.shownTileTimer.start();
    };
    connect(m_document->undoManager(), &UndoManager::checkpoint, this, edited);
    // Typing is recorded only when the editing ends; meanwhile the tile
    // follows the words at the timer's pace, not put off by each key.
    connect(m_graphicView, &SKTGraphicView::editedTextChanged, this, [&state] {
        if (EditionSettings::shared().refreshPageIconAfterSave && !state.shownTileTimer.isActive())
            state.shownTileTimer.start();
    });
    // Objects put on the page without an undo step (the label maker's
    // address box on a new page) are drawn too.
    connect(m_document.get(), &SKTDocument::graphicsInserted, this, edited);
    connect(m_document.get(), &SKTDocument::graphicsRemoved, this, edited);
    connect(m_document.get(), &SKTDocument::canvasSizeChanged, this, edited);
    connect(m_pageListingView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeListingCells(true); });
    connect(m_pageListingView->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeListingCells(true); });
    if (auto *scroll = qobject_cast<PageListingScrollview *>(m_pageListingView))
        scroll->setDelegate(state.delegate);

    auto *button = new QToolButton(m_topSidebarView);
    button->setObjectName(QStringLiteral("pageListingMenuButton"));
    button->setText(QStringLiteral("⚙"));
    button->setToolTip(localized("Website Settings"));
    button->setGeometry(10, 3, 30, 30);
    connect(button, &QToolButton::clicked, this, [this] {
        // The website settings command, where the window has one.
        if (QAction *settings = actionForSelector(QStringLiteral("showWebsitePreferences:")))
            settings->trigger();
    });
    state.pageListingMenuButton = button;

    auto always = [] { return true; };
    auto hasPages = [this] { return !pageTiles().isEmpty(); };
    QMenu *menu = buildMenu(localized("Website"), {
        {localized("Refresh Website"), {}, [this] { refreshWebsite(true); }, hasPages,
         QStringLiteral("refreshWebsite:")},
        {localized("Regenerate Website"), {}, [this] { totalRefreshWebsite(); }, hasPages,
         QStringLiteral("totalRefreshWebsite:")},
        {localized("Regenerate All Pages"), {}, [this] { forceRefreshWebsite(); }, hasPages},
        {},
        {localized("Sort by Name"), {}, [this] { sortByFileName(); }, hasPages},
        {localized("Sort by Date"), {}, [this] { sortByDate(); }, hasPages},
        {localized("1 Column"), {}, [this] { view1Column(); }, hasPages},
        {localized("2 Columns"), {}, [this] { view2Column(); }, hasPages},
        {localized("3 Columns"), {}, [this] { view3Column(); }, hasPages},
        {},
        {localized("Preview"), QKeySequence(QStringLiteral("Ctrl+Alt+P")), [this] { showWebPreview(); }, always,
         QStringLiteral("showWebPreview:")},
        {localized("Mobile Preview"), {}, [this] { showMobileWebPreview(); }, always},
    });
    menu->setObjectName(QStringLiteral("websiteMenu"));

    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(QStringLiteral("websiteUpdated"), this, [this](const NotificationCenter::Notification &n) {
        if (siteState().session.openWebsiteFolderPath.isEmpty())
            return;
        // Listed again, the window reads its page anew: changes made here,
        // while another window changed the site, are saved first as a page
        // switch saves them, once that window's save has ended.
        if (n.object != m_document.get() && hasUnsavedPageChanges()) {
            savewhileeventsturn::afterSaves([window = QPointer<SKTWindowController>(this)] {
                if (window)
                    window->saveAndRefreshWebsite();
            });
            return;
        }
        refreshWebsite(true);
    });
    nc.addObserver(QStringLiteral("pageDocumentSaved"), this, [this](const NotificationCenter::Notification &n) {
        pageDocumentSavedElsewhere(static_cast<const SKTDocument *>(n.object));
    });
    nc.addObserver(QStringLiteral("totalWebsiteUpdated"), this, &SKTWindowController::totalRefreshWebsite,
                   m_document.get());
    nc.addObserver(QStringLiteral("refreshDocIcon"), this, &SKTWindowController::updateCurrentlySelectedZibButton,
                   m_document.get());
    nc.addObserver(QStringLiteral("updateCurrentButtonColor"), this, &SKTWindowController::updateCurrentButtonColor,
                   m_document.get());
    updatePreviewToolbarItem();
}

// ------------------------------------------------------------ opening and listing

void SKTWindowController::setOpenWebsiteFolderPath(const QString &siteFolder)
{
    SiteWindowState &state = siteState();
    state.session.openWebsiteFolderPath = QFileInfo(siteFolder).absoluteFilePath();
    setOpenWebsiteFolder(state.session.openWebsiteFolderPath);
    refreshWebsite(true);
}

void SKTWindowController::refreshWebsite(bool shownFirst)
{
    SiteWindowState &state = siteState();
    if (state.session.openWebsiteFolderPath.isEmpty() || state.refreshing)
        return;
    state.refreshing = true;
    state.fillTimer.stop();
    // 1-2 and 4: a new working copy, the names of every tile, the page
    // shown; the other tiles are read once the window is drawn.
    state.session.refreshWebsite(&state.opener, shownFirst ? SiteSession::Fill::ShownFirst : SiteSession::Fill::Whole);
    // A search shows only the tiles whose titles match: it reads them all.
    if (!m_searchField->text().isEmpty())
        state.session.fillAllTiles();
    // 3: the listing.
    setSiteIconArray(state.session.siteIconArray);
    updateCurrentButtonColor();
    // 5.
    setFormButtons();
    state.refreshing = false;
    startFillingPageListing();
}

bool SKTWindowController::hasUnsavedPageChanges() const
{
    return m_document->isDocumentEdited() || m_document->documentChangedCounter() > 0
           || m_graphicView->editingGraphic();
}

void SKTWindowController::saveAndRefreshWebsite()
{
    if (siteState().session.openWebsiteFolderPath.isEmpty())
        return;
    if (hasUnsavedPageChanges()) {
        // Words being typed are part of the page to save.
        m_graphicView->stopEditing();
        // A page with no file of its own, or a save that failed or was
        // declined, keeps its changes: the listing waits for the next relist.
        if (m_document->loadedFileURL().isEmpty() || !siteState().opener.askPageToSaveItself(false))
            return;
    }
    refreshWebsite(true);
}

// Another window saved a page document this window holds a copy of. With
// no changes of its own here, the window takes the saved page again (its
// site listed anew when the page is one of its site's), so that what it
// shows and writes next is what was saved. With changes, it keeps them: its
// save asks before it writes over the other window's.
void SKTWindowController::pageDocumentSavedElsewhere(const SKTDocument *saver)
{
    if (!saver || saver == m_document.get() || saver->fileURL().isEmpty())
        return;
    const QString saved = QFileInfo(saver->fileURL()).absoluteFilePath();
    const bool ofMySite = m_site && !m_site->session.openWebsiteFolderPath.isEmpty()
                          && QDir::cleanPath(QFileInfo(saved).absolutePath())
                                 == QDir::cleanPath(m_site->session.openWebsiteFolderPath);
    const bool mine = !m_document->loadedFileURL().isEmpty()
                      && QFileInfo(m_document->loadedFileURL()).absoluteFilePath() == saved;
    if (!ofMySite && !mine)
        return;
    // After the other window's save has ended; many saves (a regeneration's)
    // are followed once.
    if (m_followSaveQueued)
        return;
    m_followSaveQueued = true;
    QTimer::singleShot(0, this, [this, ofMySite, saved] {
        m_followSaveQueued = false;
        if (m_document->isDocumentEdited() || m_document->documentChangedCounter() > 0
            || savewhileeventsturn::saveRunning())
            return;
        if (ofMySite) {
            if (!m_site->refreshing)
                refreshWebsite(true);
            return;
        }
        if (QFileInfo(m_document->loadedFileURL()).absoluteFilePath() != saved)
            return;
        m_editor->deselectAll();
        QString error;
        if (PageFileRead(*m_document).readFromURL(saved, &error))
            pageWasRead();
        else
            qCWarning(lcPageFile) << "could not read the page saved in another window" << saved << error;
    });
}

void SKTWindowController::totalRefreshWebsite()
{
    // Listed anew, the window reads its page again: a change the save did
    // not write would go.
    if (!m_document->loadedFileURL().isEmpty() && !PageFileAnswers::savePage(*m_document, m_savePanel))
        return;
    refreshWebsite();
    loopThroughPages(0);
    refreshPageListingDisplay();
}

void SKTWindowController::forceRefreshWebsite()
{
    // Listed anew, the window reads its page again: a change the save did
    // not write would go.
    if (!m_document->loadedFileURL().isEmpty() && !PageFileAnswers::savePage(*m_document, m_savePanel))
        return;
    refreshWebsite();
    loopThroughPages(1);
    refreshPageListingDisplay();
}

void SKTWindowController::loopThroughPages(int force)
{
    SiteWindowState &state = siteState();
    finishPageListing();
    if (EditionSettings::shared().responsiveMode) {
        SiteError error;
        state.session.loopThroughPagesResponsive(&error);
        return;
    }
    // The window is out of sight while its pages change under it; the last
    // progress update brings it back.
    DataCentre::showProgressIndicator();
    setWindowOpacity(0.0);
    // The pages are worked on by other threads; this one keeps the progress
    // window drawn and its Cancel answered, with the window out of reach.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    QPointer<ProgressIndicatorWindowController> progress = ProgressIndicatorWindowController::current();
    if (progress) {
        progress->setCancellable(true);
        connect(progress, &ProgressIndicatorWindowController::cancelRequested, this, [cancel] { cancel->store(true); });
    }
    setEnabled(false);
    state.session.loopThroughPages(force, state.opener, nullptr,
                                   [](int done, int total, const QString &pageName) {
                                       DataCentre::updateProgressBar(done, total, pageName);
                                       QCoreApplication::processEvents();
                                   },
                                   cancel.get());
    setEnabled(true);
    if (progress) {
        disconnect(progress, &ProgressIndicatorWindowController::cancelRequested, this, nullptr);
        progress->setCancellable(false);
    }
    const int total = int(state.session.siteIconArray.size());
    DataCentre::updateProgressBar(total, total, QString());
}

void SKTWindowController::sortByDate()
{
    siteState().session.sortListingBy = QStringLiteral("modDate");
    refreshWebsite(true);
}

void SKTWindowController::sortByFileName()
{
    siteState().session.sortListingBy = QStringLiteral("fileName");
    refreshWebsite(true);
}

// ------------------------------------------------------------ form pages

bool SKTWindowController::showAddFormObjects() const
{
    return m_document->isFormPage();
}

void SKTWindowController::showFormPreferences()
{
    FormSettingsWindowController::showFormPreferences(*m_document, this);
}

std::shared_ptr<SKTGraphic> SKTWindowController::addGraphicViewTextBox(const QString &text, const QString &link,
                                                                       int groupNumber, const QRectF &frame)
{
    TextBoxRequest request;
    request.text = text;
    request.link = link;
    request.groupNumber = groupNumber;
    request.frame = frame;
    request.backgroundHex = QStringLiteral("CLEAR0");
    request.opacity = 1.0f;
    request.textHex = QStringLiteral("555555");
    request.font.family = QStringLiteral("Actor");
    request.font.pointSize = 15;
    request.cornerRadius = 0;
    request.borderStyle = QStringLiteral("none");
    request.borderWidth = 0;
    request.borderHex = QStringLiteral("000000");
    request.alignment = QStringLiteral("left");
    request.textType = QStringLiteral("Text");
    request.insetFlag = false;
    auto graphic = m_inserter->addTextBox(request);
    m_graphicView->update();
    return graphic;
}

// ------------------------------------------------------------ previews

QAction *SKTWindowController::previewToolbarItem() const
{
    return siteState().previewItem;
}

void SKTWindowController::updatePreviewToolbarItem()
{
    // Called while the window is still being built.
    if (!m_site)
        return;
    SiteWindowState &state = siteState();
    if (!state.previewItem) {
        state.previewItem = new QAction(localized("Preview"), this);
        state.previewItem->setObjectName(QStringLiteral("showWebPreview"));
        connect(state.previewItem, &QAction::triggered, this, &SKTWindowController::showWebPreview);
    }
    if (m_currentToolbar && !m_currentToolbar->actions().contains(state.previewItem))
        m_currentToolbar->addAction(state.previewItem);
    // Form pages need a server to run: no preview from the toolbar.
    state.previewItem->setEnabled(!showAddFormObjects());
}

void SKTWindowController::showWebPreview()
{
    // The preview's links lead to the site's other pages in the working copy.
    finishPageListing();
    WebPreviewWindowController::previewDocument(m_document, true);
}

void SKTWindowController::showMobileWebPreview()
{
    finishPageListing();
    WebPreviewWindowController::previewDocument(m_document, false);
}
