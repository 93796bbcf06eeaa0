/*
 * Drives the application's windows and commands: a selector string sent from a menu, the welcome
 * window or a button goes through performAction, which looks it up in one table and calls the
 * matching method. Templates are prepared on a worker thread, and the result comes back to the
 * main thread as icons in a chooser window that serves new pages, new sites and themes alike. The
 * choice then waits in m_chosen or m_chosenTheme until a launch method copies the template and
 * opens a page window or a site folder. m_newDirectory tells what Select does with a template, and
 * an empty m_icons makes the next preparation build a fresh working copy. Windows the user may
 * close are held by pointers that go null, so they are tested before use.
 */
#include "app/SKTAppDelegate.h"
#include "model/BaseTemplate.h"
#include "pagefile/PageFileSave.h"
#include "platform/FontActivation.h"
#include "app/WelcomeEdition.h"
#include "app/MediaRunner.h"
#include "app/QuitRequests.h"

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/ImageResources.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "site/SiteSession.h"
#include "window/ApplicationCommands.h"
#include "window/SKTWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/mail/RecordCommands.h"
#include "widgets/SegmentedControl.h"
#include "app/TemplateChooser.h"
#include "app/WelcomeWindowController.h"
#include "window/PageFileAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// The save panel of a new site is titled after what the edition makes: a
// website, or a label sheet, a design project...
QString newSitePanelTitle()
{
    // The edition's folder name is itself the key into the string tables, so a new kind of project
    // needs its name translated there as well as set in the edition's settings.
    const QString kind = EditionSettings::shared().newSiteFolderName;
    return kind.isEmpty() ? StringTables::localized(QStringLiteral("New Website")) : StringTables::localized(kind);
}

// Set on the chooser while a Cancel of its preparation stands.
constexpr const char *kPreparationCancelled = "zibPreparationCancelled";

// The view of the themes: one row of page pictures 1000 points wide per theme.
constexpr const char *kThemeGalleryName = "themeGallery";
constexpr int kThemeGalleryWidth = 1000;

// `text` broken at spaces into lines no wider than `width`; a single word
// wider than that keeps a line of its own.
QStringList wrappedWords(const QString &text, const QFontMetrics &metrics, int width)
{
    // Greedy filling: a word joins the current line while the joined text still fits, otherwise
    // the line is closed and the word starts the next. If "Cards and" fits but "Cards and Labels"
    // does not, the result is "Cards and" and "Labels". Runs of spaces count as one.
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // Empty text still gives one empty line, so a caller that works out a height from the number
    // of lines has at least one.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// Only joins the path and does not look whether the file is there; a missing template shows up
// when the callers try to copy it.
QString templateSource(const QString &category, const QString &fileName)
{
    return TemplateLibrary::resourceTemplateFolder() + u'/' + category + u'/' + fileName;
}

// The edition's own extension comes first, the legacy one only where the edition has one, and the
// forms extension last. The open panel of openNewDoc offers these.
QStringList pageDocumentExtensions()
{
    const EditionSettings &e = EditionSettings::shared();
    QStringList ext{e.pageDocumentExtension};
    if (!e.legacyPageDocumentExtension.isEmpty())
        ext << e.legacyPageDocumentExtension;
    ext << PagePackage::kFormsDocumentExtension;
    return ext;
}

} // namespace

// Set by the constructor and cleared by the destructor, so it is null before the delegate exists
// and after it has gone; users of shared() have to allow for that.
SKTAppDelegate *SKTAppDelegate::s_shared = nullptr;

// The two notifications let other parts of the program clear the icon borders or reload the
// templates without knowing the delegate. Both handlers capture this, which is why the destructor
// removes the observers before anything else is taken down.
SKTAppDelegate::SKTAppDelegate()
{
    s_shared = this;
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(QStringLiteral("clearTemplateSelection"), this,
                   [this](const NotificationCenter::Notification &) { clearTemplateSelection(); });
    nc.addObserver(QStringLiteral("refreshTemplateCollection"), this,
                   [this](const NotificationCenter::Notification &) { reloadTemplates(); });
}

// The order matters: notifications stop first, then the worker, then the windows, and the icons go
// before the chooser that may be showing them.
SKTAppDelegate::~SKTAppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The worker's function uses this object to post its result, so the thread has to finish
    // before the object goes. The wait can last as long as the unpacking does.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
    // Page windows delete themselves when closed, which leaves null pointers in the list; deleting
    // null does nothing.
    for (const QPointer<SKTWindowController> &w : m_windows)
        delete w.data();
    RecordCommands::discardContactList();
    // Icons in the grid are children of the chooser's view. Deleting them first takes them out of
    // it; with the chooser deleted first, they would go with it and be deleted a second time here.
    qDeleteAll(m_icons);
    delete m_chooser.data();
    delete m_welcome.data();
    delete m_preferences.data();
    delete m_gridPanel.data();
    delete m_categoriesWindow.data();
    // A delegate made later may already have taken the place of this one, and its pointer has to
    // stay.
    if (s_shared == this)
        s_shared = nullptr;
}

SKTAppDelegate *SKTAppDelegate::shared()
{
    return s_shared;
}

namespace {

using Command = std::function<void(SKTAppDelegate *, SKTWindowController *)>;

// Built once, on first use. The functions capture nothing and get the delegate and the page window
// at each call; that window is null when the sender is not in a page window, so an entry that uses
// it must test it or pass it to something that accepts null. Selectors match exactly, colon
// included: "showSiteLevelTemplate" has none.
const QHash<QString, Command> &commandTable()
{
    static const QHash<QString, Command> table = {
        {QStringLiteral("showTemplateWebsite:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showTemplateWebsite(); }},
        {QStringLiteral("showTemplate:"), [](SKTAppDelegate *d, SKTWindowController *w) { d->showTemplate(w); }},
        {QStringLiteral("startNewPage:"), [](SKTAppDelegate *d, SKTWindowController *w) { d->startNewPage(w); }},
        {QStringLiteral("startNewTemplate:"), [](SKTAppDelegate *d, SKTWindowController *w) { d->startNewTemplate(w); }},
        {QStringLiteral("launchTemplate:"), [](SKTAppDelegate *d, SKTWindowController *) { d->launchTemplate(); }},
        {QStringLiteral("directlyLaunchSingleDocBlank:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->directlyLaunchSingleDocBlank(); }},
        {QStringLiteral("showSiteLevelTemplate"), [](SKTAppDelegate *d, SKTWindowController *) { d->showSiteLevelTemplate(); }},
        {QStringLiteral("addNewWebsite:"), [](SKTAppDelegate *d, SKTWindowController *) { d->addNewWebsite(); }},
        {QStringLiteral("saveNewWebsite:"), [](SKTAppDelegate *d, SKTWindowController *) { d->addNewWebsite(); }},
        {QStringLiteral("openWebsite:"), [](SKTAppDelegate *d, SKTWindowController *) { d->openWebsite(); }},
        {QStringLiteral("openDocument:"), [](SKTAppDelegate *d, SKTWindowController *) { d->openNewDoc(); }},
        {QStringLiteral("openNewDoc:"), [](SKTAppDelegate *d, SKTWindowController *) { d->openNewDoc(); }},
        {QStringLiteral("openForm:"), [](SKTAppDelegate *d, SKTWindowController *) { d->openNewDoc(); }},
        {QStringLiteral("launchOpenPanelForLastSavedWebsite"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->launchOpenPanelForLastSavedWebsite(); }},
        {QStringLiteral("showWelcomeWindow:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showWelcomeWindow(); }},
        {QStringLiteral("dismissWelcomeWindow:"), [](SKTAppDelegate *d, SKTWindowController *) { d->dismissWelcomeWindow(); }},
        {QStringLiteral("showAppPreferencesWindow:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->showAppPreferencesWindow(); }},
        {QStringLiteral("dismissAppPreferencesWindow:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->dismissAppPreferencesWindow(); }},
        {QStringLiteral("switchAddNewLayout_Current:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->switchAddNewLayout_Current(); }},
        {QStringLiteral("switchAddNewLayout_End:"), [](SKTAppDelegate *d, SKTWindowController *) { d->switchAddNewLayout_End(); }},
        {QStringLiteral("openSample:"), [](SKTAppDelegate *d, SKTWindowController *) { d->openSample(); }},
        {QStringLiteral("showOrHideGridInspector:"),
         [](SKTAppDelegate *d, SKTWindowController *w) { d->showOrHideGridInspector(w); }},
        {QStringLiteral("showCustomizeCategoriesWindowController:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->showCustomizeCategoriesWindowController(); }},
        {QStringLiteral("saveCategories:"), [](SKTAppDelegate *d, SKTWindowController *) { d->saveCategories(); }},
        {QStringLiteral("resetCategories:"), [](SKTAppDelegate *d, SKTWindowController *) { d->resetCategories(); }},
        {QStringLiteral("launchAppURL:"), [](SKTAppDelegate *d, SKTWindowController *) { d->launchAppURL(); }},
        {QStringLiteral("launchUserGuide:"), [](SKTAppDelegate *d, SKTWindowController *) { d->launchUserGuide(); }},
        {QStringLiteral("launchGettingStartedGuide:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->launchGettingStartedGuide(); }},
        {QStringLiteral("launchUsingBaseTemplate:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->launchUsingBaseTemplate(); }},
        {QStringLiteral("launchVideoTutorials:"), [](SKTAppDelegate *d, SKTWindowController *) { d->launchVideoTutorials(); }},
        {QStringLiteral("showHelpAlert:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showHelpAlert(); }},
        {QStringLiteral("orderFrontStandardAboutPanel:"),
         [](SKTAppDelegate *d, SKTWindowController *) { d->orderFrontStandardAboutPanel(); }},
        {QStringLiteral("generateGallery:"),
         [](SKTAppDelegate *d, SKTWindowController *) {
             // The window that sent the command is the one whose settings the generator reads. It
             // is known only while performAction runs, so it is fetched here and handed on.
             MediaRunner::shared().generateGallery(d->commandSenderWindow());
         }},
        {QStringLiteral("selectPhotosInputFolder:"),
         [](SKTAppDelegate *, SKTWindowController *w) { MediaRunner::shared().selectInputPhotoFolder(nullptr, w); }},
        {QStringLiteral("selectInputPhotoFolder:"),
         [](SKTAppDelegate *d, SKTWindowController *w) {
             // Unlike selectPhotosInputFolder above, which passes null for the settings window,
             // this one scans for the window the command came from.
             MediaRunner::shared().selectInputPhotoFolder(d->commandSenderWindow(), w);
         }},
        {QStringLiteral("launchShopSettings:"), [](SKTAppDelegate *d, SKTWindowController *) { d->launchShopSettings(); }},
        {QStringLiteral("showShopProfile:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showShopProfile(); }},
        {QStringLiteral("showProductListings:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showProductListings(); }},
        {QStringLiteral("showAddProduct:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showAddProduct(); }},
        {QStringLiteral("showCategoryListings:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showCategoryListings(); }},
        {QStringLiteral("showAddCategory:"), [](SKTAppDelegate *d, SKTWindowController *) { d->showAddCategory(); }},
        {QStringLiteral("previewShop:"), [](SKTAppDelegate *d, SKTWindowController *) { d->previewShop(); }},
        {QStringLiteral("saveDocument:"),
         [](SKTAppDelegate *, SKTWindowController *w) {
             // With no page window, or one without a document, the command does nothing.
             if (w && w->document())
                 PageFileAnswers::savePage(*w->document(), w->savePanel());
         }},
        {QStringLiteral("saveDocumentAs:"),
         [](SKTAppDelegate *, SKTWindowController *w) {
             if (!w || !w->document())
                 return;
             SKTDocument *doc = w->document();
             // Save As keeps the type the file already has, so a page opened with a legacy
             // extension stays one. An untitled page has no file and thus no suffix, and takes the
             // edition's own extension.
             const QString ext = QFileInfo(doc->fileURL()).suffix().isEmpty()
                                     ? EditionSettings::shared().pageDocumentExtension
                                     : QFileInfo(doc->fileURL()).suffix();
             // A name typed without its extension still makes a page of this
             // edition, found again by Open and by the site's listing.
             const QString path = FilePanel::saveFile(localized("Save As"), QFileInfo(doc->fileURL()).absolutePath(),
                                                      PageFileSave(*doc).createFileName() + u'.' + ext, {ext});
             // The document moves to the new path only after the write has succeeded. After a
             // cancelled panel or a failed save it still belongs to its old file, and the next
             // Save goes there.
             if (!path.isEmpty() && PageFileAnswers::savePageTo(*doc, path)) {
                 doc->setFileURL(path);
                 // The window names the file it now shows.
                 doc->updateWindowTitle();
                 w->refreshWindowTitle();
             }
         }},
        {QStringLiteral("hide:"),
         [](SKTAppDelegate *, SKTWindowController *) {
             // Open menus are top-level widgets too; they are left out because minimising is meant
             // for real windows.
             for (QWidget *w : QApplication::topLevelWidgets())
                 if (w->isVisible() && !qobject_cast<QMenu *>(w))
                     w->showMinimized();
         }},
        // The window in front closes as its close button closes it (a
        // changed page asks first); a sheet over it keeps it open.
        {QStringLiteral("performClose:"),
         [](SKTAppDelegate *, SKTWindowController *w) {
             // The active window may be one that is no page, such as the welcome window, so it
             // comes before the sender's. The page window is used only when the application has no
             // active window.
             QWidget *active = QApplication::activeWindow();
             QWidget *target = active ? active : static_cast<QWidget *>(w);
             if (target && !target->isModal())
                 target->close();
         }},
        {QStringLiteral("terminate:"), [](SKTAppDelegate *, SKTWindowController *) { QuitRequests::quit(); }},
    };
    return table;
}

} // namespace

// Asks the table alone: true means the selector is known, not that the command would find a page
// or a template to work on.
bool SKTAppDelegate::answersAction(const QString &selector)
{
    return commandTable().contains(selector);
}

// The one entry for application commands. Any widget inside a page window serves as sender, since
// its top-level window is what counts; a null sender, or one in another kind of window, gives the
// command a null page window. The answer is false only for an unknown selector, so true does not
// tell whether the command achieved anything.
bool SKTAppDelegate::performAction(const QString &selector, QWidget *sender)
{
    // Commands make pages and text styles, drawn in the bundle's fonts.
    DataCentre::ensureFontData();
    auto *window = qobject_cast<SKTWindowController *>(sender ? sender->window() : nullptr);
    const auto it = commandTable().find(selector);
    if (it == commandTable().end()) {
        qCInfo(lcPlatform) << "no application command" << selector;
        return false;
    }
    // Commands can open dialogs that turn the event loop, and a second command may then run inside
    // the first. Keeping the earlier sender and putting it back lets the outer command still find
    // its own window afterwards. It is a guarded pointer because the sender may be deleted
    // meanwhile.
    const QPointer<QWidget> previous = m_commandSender;
    m_commandSender = sender;
    it.value()(this, window);
    m_commandSender = previous;
    return true;
}

// Has a value only while a command runs with a sender; outside performAction, or once the sender
// has been deleted, it is null.
QWidget *SKTAppDelegate::commandSenderWindow() const
{
    return m_commandSender ? m_commandSender->window() : nullptr;
}

void SKTAppDelegate::installApplicationCommands()
{
    // These commands are handed to the window side as plain data and selectors, so page windows
    // can offer them without depending on the delegate. The order of the list is the order given
    // to setCommands.
    QList<ApplicationCommands::Command> commands = {
        {localized("New Website..."), QStringLiteral("showTemplateWebsite:"), QKeySequence::New},
        {localized("Open Website..."), QStringLiteral("openWebsite:"), QKeySequence::Open},
        {localized("Open Page Document..."), QStringLiteral("openNewDoc:")},
    };
    // The themes are offered where the edition opens their pages.
    if (!TemplateLibrary::templateSiteFolders().isEmpty())
        commands.append({localized("Website Themes..."), QStringLiteral("showSiteLevelTemplate")});
    commands.append({localized("Welcome Window"), QStringLiteral("showWelcomeWindow:")});
    ApplicationCommands::setCommands(
        commands,
        [](const QString &selector, QWidget *sender) {
            // Goes through s_shared instead of capturing this: a command that arrives after the
            // delegate has gone is answered with false.
            return s_shared && s_shared->performAction(selector, sender);
        });
}

// ------------------------------------------------------------ welcome window

WelcomeWindowController *SKTAppDelegate::showWelcomeWindow()
{
    // Shows a freshly filled welcome window. One prepared at the start is used for the first
    // showing, and later calls replace the old window. The result is null in the shop edition, so
    // callers cannot count on a window.
    const EditionSettings &e = EditionSettings::shared();
    // The shop edition starts with its settings instead.
    if (EditionFamily::is(EditionFamily::Family::Shop)) {
        launchShopSettings();
        return nullptr;
    }
    // Each showing is a new window, with the values of this moment; the one
    // a start made ahead is filled now.
    if (m_welcome && !m_welcomePrepared) {
        // The request may come from a button of this very window, whose signal is still being
        // handled, so the window is hidden now and deleted when control is back in the event loop.
        // Clearing the pointer makes the next step build a new one.
        m_welcome->hide();
        m_welcome->deleteLater();
        m_welcome = nullptr;
    }
    if (!m_welcome)
        prepareWelcomeWindow();
    // From here the window counts as used. The next showing replaces it, so each window passes
    // through the filling and the connect below just once and an action is never performed twice.
    m_welcomePrepared = false;
    {
        WelcomeWindowController::Setup s;
        s.editionName = e.editionName();
        s.version = e.bundleVersion;
        // At the size shown, from the picture cache after the first start.
        s.logo = ImageResources::scaledNamed(e.editionLogoImage, WelcomeWindowController::logoSize());
        const WelcomeEdition::MainButtons buttons = WelcomeEdition::mainButtonsFor(e.edition());
        s.newCaption = buttons.newButton.caption;
        s.newAction = buttons.newButton.action;
        s.openCaption = buttons.openButton.caption;
        s.openAction = buttons.openButton.action;
        s.openHidden = buttons.openButton.hidden;
        // Each guide button appears only where there is something behind it: a file name, a link
        // or a getting-started page present in the template folder.
        s.showUserGuideButton = !e.userGuideFileName.isEmpty();
        s.showVideoTutorialButton = !e.videoTutorialsLink.isEmpty();
        s.showGettingStartedGuideButton = !gettingStartedSourcePath().isEmpty();
        for (const WelcomeEdition::GettingStartedRow &r : WelcomeEdition::gettingStartedRows(
                 e, UserDefaults::standard().stringForKey(QStringLiteral("lastSavedWebsite"))))
            s.gettingStarted.append({r.objectTitle, r.objectDescription, r.imageName, r.dragAndDropCodeName});
        // The size is worked out from the edition's name and the title field, so a long name is
        // set smaller to fit.
        s.titleFontSize = WelcomeEdition::calcFontSizeToFitRect(e.editionName(), QStringLiteral("Heiti TC"),
                                                               WelcomeWindowController::titleFieldSize());
        // The window only reports the selector of the button pressed. Sending it through
        // performAction makes the buttons behave as the menu items with the same selectors do,
        // though without a sender window.
        m_welcome->windowDidLoad(s);
        connect(m_welcome, &WelcomeWindowController::actionRequested, this,
                [this](const QString &action) { performAction(action); });
    }
    m_welcome->show();
    m_welcome->raise();
    return m_welcome;
}

void SKTAppDelegate::prepareWelcomeWindow()
{
    // May be called ahead of time at the start or from showWelcomeWindow; a second call leaves the
    // window as it is. The shop edition gets none, as showWelcomeWindow opens its settings
    // instead.
    if (m_welcome || EditionFamily::is(EditionFamily::Family::Shop))
        return;
    m_welcome = new WelcomeWindowController;
    m_welcome->setAttribute(Qt::WA_QuitOnClose, true);
    // What a start leaves for after its first window is done once it has
    // painted.
    connect(m_welcome, &WelcomeWindowController::firstPainted, this, [] { DataCentre::ensureFontData(); },
            Qt::QueuedConnection);
    // Marks a window that exists but has not been filled. Without the mark, showWelcomeWindow
    // would take it for an old one and throw it away.
    m_welcomePrepared = true;
    installWelcomeMenuBar(m_welcome, false);
}

void SKTAppDelegate::orderOutWelcome()
{
    // Hides without deleting; the next showWelcomeWindow replaces the hidden window with a new
    // one.
    if (m_welcome)
        m_welcome->hide();
}

// ------------------------------------------------------------ template chooser

void SKTAppDelegate::makeTemplateWindow()
{
    // One chooser is made and then kept for new pages, new sites and themes. The buttons are
    // connected once, so their handlers look at the current mode at the moment of the click.
    if (m_chooser)
        return;
    m_chooser = new TemplateWindowController;
    // The same scroll area holds either the themes or the template icons, and each has its own way
    // of using a changed width.
    connect(m_chooser, &TemplateWindowController::gridRoomChanged, this, [this] {
        if (showsThemes())
            layoutThemeGallery(m_chooser->gridView());
        else
            layoutTemplateGrid(m_chooser->gridView());
    });
    // Posted as a notification, not called directly, so that other observers of the same name hear
    // it too; the constructor's observer clears the borders.
    connect(m_chooser, &TemplateWindowController::clickedBeside, this, [this] {
        NotificationCenter::defaultCenter().post(QStringLiteral("clearTemplateSelection"), m_chooser.data());
    });
    connect(m_chooser->cancelButton(), &QPushButton::clicked, this, &SKTAppDelegate::cancelTemplateView);
    connect(m_chooser->selectButton(), &QPushButton::clicked, this, [this] {
        // Select has three meanings: start a site from the theme last picked, make a new site, or
        // add a page to an existing window. The themes are tested first because m_newDirectory
        // keeps its value from an earlier use of the chooser.
        if (showsThemes()) {
            // A click on a theme starts it directly and records its index. Select therefore serves
            // to try the same theme again, for example after its save panel was cancelled.
            if (m_chosenTheme < 0)
                Alert::run(localized("No template selected"), localized("Please select a template"), {localized("OK")});
            else
                launchSelectedTemplateWebsite(m_chosenTheme);
        } else if (m_newDirectory)
            addNewWebsite();
        else
            selectedATemplate();
    });
    connect(m_chooser->blankPageButton(), &QPushButton::clicked, this, &SKTAppDelegate::launchUsingBaseTemplate);
    connect(m_chooser->openButton(), &QPushButton::clicked, this, [this] {
        if (EditionSettings::shared().singleDocumentMode)
            openNewDoc();
        else
            openWebsite();
    });
}

// Prepares the chooser for a new site: with m_newDirectory set, Select leads to addNewWebsite and
// the blank page button is shown.
void SKTAppDelegate::showTemplateWebsite()
{
    makeTemplateWindow();
    m_newDirectory = true;
    launchTemplatePreparation();
}

// Prepares the chooser for a page of an existing window: with m_newDirectory off, Select leads to
// selectedATemplate, which hands the choice to the requester.
void SKTAppDelegate::showTemplate(SKTWindowController *requester)
{
    makeTemplateWindow();
    m_newDirectory = false;
    // A call without a requester keeps the one remembered before.
    if (requester)
        m_pageRequester = requester;
    launchTemplatePreparation();
}

// The main template name is read later, when launchUsingBaseTemplate opens the page. It is cleared
// here so that a name left by startNewTemplate does not reach an ordinary page.
void SKTAppDelegate::startNewPage(SKTWindowController *requester)
{
    m_mainTemplateName.clear();
    showTemplate(requester);
}

// The counterpart of startNewPage: a page opened through launchUsingBaseTemplate afterwards gets
// the base template's name as its main template.
void SKTAppDelegate::startNewTemplate(SKTWindowController *requester)
{
    m_mainTemplateName = QString(kBaseTemplateName);
    showTemplate(requester);
}

// Starts the worker and returns at once; preparationFinished continues when the result arrives.
// Only one preparation runs at a time.
void SKTAppDelegate::launchTemplatePreparation()
{
    // Asked again after a Cancel: the chooser shows when the work ends.
    if (m_chooser)
        m_chooser->setProperty(kPreparationCancelled, false);
    // This test has to follow the reset above. A second request during a running preparation
    // starts no new work, but it lifts an earlier Cancel, and displayTemplate then shows the
    // chooser for the mode asked for last.
    if (m_preparing)
        return;
    m_preparing = true;
    DataCentre::showProgressIndicator();
    // A first unpacking takes seconds: Cancel gives the user back the window
    // they came from at once; the work still ends on the worker and is kept.
    if (ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current()) {
        progress->setCancellable(true);
        // Cancel does not stop the thread. It only sets a mark that displayTemplate reads and
        // takes the progress window away.
        connect(progress, &ProgressIndicatorWindowController::cancelRequested, this, [this] {
            if (m_chooser)
                m_chooser->setProperty(kPreparationCancelled, true);
            ProgressIndicatorWindowController::dismiss();
        });
    }
    // Read here because the icons belong to the main thread. Icons left from an earlier
    // preparation mean that its working copy can be used again; reloadTemplates and the themes
    // empty the list to force a new one.
    const bool haveWorkingCopy = !m_icons.isEmpty();
    const QString edition = EditionSettings::shared().editionName();
    // Unpacking and thumbnails on a worker; widgets are made on this thread.
    m_worker = QThread::create([this, edition, haveWorkingCopy] {
        // The worker touches only the values it captured by copy. The result travels back as a
        // copy in a queued call, so preparationFinished runs on this object's thread, where
        // widgets may be made.
        const TemplatePreparation prepared = TemplateLibrary::prepare(edition, haveWorkingCopy);
        QMetaObject::invokeMethod(this, [this, prepared] { preparationFinished(prepared); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

// Runs on the main thread, takes over the worker's result, turns the records into icons and passes
// on to displayTemplate.
void SKTAppDelegate::preparationFinished(const TemplatePreparation &prepared)
{
    if (m_worker) {
        // The result is posted from inside the thread, which may not have ended yet. Deleting a
        // QThread that is still running aborts the program, so it is waited for first.
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    m_preparing = false;
    m_workingCopies += prepared.workingCopiesMade;
    m_categories = prepared.categories;
    m_pageNameArray = prepared.pageNameArray;
    // Icons are remade from the new records. Deleting an old one also removes it from the grid it
    // sits in, which refreshTemplate replaces later.
    qDeleteAll(m_icons);
    m_icons.clear();
    // Editions whose pages show the edition's logo as their picture share
    // their template folder with others: the icons show this edition's logo,
    // as its own pages will, not the one the folder was made with.
    const EditionSettings &e = EditionSettings::shared();
    // Stays a null image for editions that do not use their logo this way, and the loop below then
    // keeps each template's own picture.
    const QImage ownLogo = e.logoAsPageThumbnail && !e.editionLogoImage.isEmpty()
                               ? ImageResources::named2x(e.editionLogoImage)
                               : QImage();
    for (const TemplateRecord &r : prepared.records) {
        // The logo is fitted into the size of the picture it stands for, keeping its proportions:
        // a logo of 200 by 100 in a picture of 150 by 150 becomes 150 by 75. A record without a
        // picture stays without one.
        QImage image = ownLogo.isNull() || r.image.isNull()
                           ? r.image
                           : ownLogo.scaled(r.image.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The grid uses the picture's pixel size as the icon's size on screen, so the ratio is set
        // to 1 for pictures and logos alike.
        image.setDevicePixelRatio(1.0);
        auto *icon = new TemplateIconButton(r.fileName, r.categoryFolder, image);
        connect(icon, &QAbstractButton::clicked, this, [this, icon] { templateSelected(icon); });
        m_icons.append(icon);
    }
    if (m_icons.isEmpty())
        qCWarning(lcPlatform) << "no templates found in" << TemplateLibrary::resourceTemplateFolder();
    DataCentre::dismissProgressIndicator();
    displayTemplate();
}

// Rebuilds the category list and the grid in the chooser and then shows it, unless a Cancel
// stands.
void SKTAppDelegate::displayTemplate()
{
    if (!m_chooser)
        return;
    m_chooser->setWindowTitle(QStringLiteral("%1 (%2)").arg(localized("Choose a Template")).arg(m_icons.size()));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("categoryListView"));
    list->setAutoFillBackground(true);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Window, DataCentre::colorWithHexString(QStringLiteral("F5F5F5")));
    list->setPalette(palette);
    // As wide as the list's view; a long name goes onto more lines, never cut.
    QScrollArea *scroll = m_chooser->categoryScrollView();
    // The room left beside the frame on both sides and a scroll bar, but at least 120. A view 250
    // wide with a frame of 1 and a scroll bar of 15 gives 250 - 2 - 15 = 233.
    const int width = qMax(120, scroll->width() - 2 * scroll->frameWidth()
                                    - scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll));
    const QFont font = FontActivation::font(QStringLiteral("Heiti TC"), 13);
    const QFontMetrics metrics(font);
    constexpr int kPadding = 8;
    // The old buttons are children of the old list, which the scroll area deletes when it gets the
    // new one, so their pointers are dropped here.
    m_categoryButtons.clear();
    int y = 0;
    for (int i = 0; i < m_categories.categories.size(); ++i) {
        const QStringList lines = wrappedWords(m_categories.categories.at(i).categoryDescription, metrics, width - 2 * kPadding);
        auto *button = new QPushButton(lines.join(u'\n'), list);
        button->setObjectName(QStringLiteral("category:") + m_categories.categories.at(i).categoryFolderName);
        // At least 50 high, more when the wrapped name needs it. With a line spacing of 18, one
        // line needs 18 + 16 = 34 and gets 50, while three lines need 54 + 16 = 70 and get that.
        const int height = qMax(50, int(lines.size()) * metrics.lineSpacing() + 2 * kPadding);
        button->setGeometry(0, y, width, height);
        y += height;
        button->setFlat(true);
        button->setAutoFillBackground(true);
        button->setFont(font);
        button->setToolTip(m_categories.categories.at(i).categoryDescription);
        button->setStyleSheet(QStringLiteral("text-align: left; border: none; padding-left: %1px;").arg(kPadding));
        // The captured number is an index into m_categories.categories. It stays right because
        // this list is rebuilt whenever preparationFinished puts new categories there.
        connect(button, &QPushButton::clicked, this, [this, i] { categoryButtonTapped(i); });
        m_categoryButtons.append(button);
    }
    list->setFixedSize(width, qMax(600, y));
    scroll->setWidget(list);
    // The theme gallery hides the category list in this same window, so it has to be shown again
    // for templates.
    scroll->show();
    refreshTemplate();
    if (m_newDirectory) {
        m_chooser->baseTemplateCheckbox()->setChecked(true);
        m_chooser->openButton()->setText(chooserOpenCaption());
    }
    // The work is kept although nothing is shown: icons and lists are ready for the next request.
    // The mark is used up here, and templatesDisplayed is not emitted for a cancelled showing.
    if (m_chooser->property(kPreparationCancelled).toBool()) {
        m_chooser->setProperty(kPreparationCancelled, false);
        return;
    }
    m_chooser->show();
    m_chooser->raise();
    Q_EMIT templatesDisplayed();
}

void SKTAppDelegate::refreshTemplate()
{
    // Builds a new grid holding the icons of the current category, or every icon for "all". The
    // icons are moved, not remade: they leave the old view first, because the scroll area deletes
    // that view with its children when the new one is set.
    if (!m_chooser)
        return;
    QList<TemplateIconButton *> shown;
    for (TemplateIconButton *icon : m_icons)
        if (m_categories.categoryFolder == QLatin1String("all") || icon->categoryFolder() == m_categories.categoryFolder)
            shown.append(icon);
    // The icons outlive the grid that shows them.
    for (TemplateIconButton *icon : m_icons)
        icon->setParent(nullptr);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("templateGrid"));
    const QStringList names = templateDisplayNames(shown);
    for (int k = 0; k < shown.size(); ++k) {
        TemplateIconButton *icon = shown.at(k);
        icon->setParent(view);
        icon->setText(names.at(k));
        icon->setToolTip(names.at(k));
        // Changing a widget's parent hides it, so each icon has to be shown again in the new grid.
        icon->show();
        // The name sits in the room the grid leaves below each icon.
        auto *caption = new QLabel(view);
        // layoutTemplateGrid finds the caption by this name, so the two places must build it
        // alike. The folder is part of it because the same file name can occur in several
        // categories.
        caption->setObjectName(QStringLiteral("templateName:") + icon->categoryFolder() + u'/' + icon->fileName());
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->setToolTip(names.at(k));
        caption->show();
    }
    m_gridIcons = shown;
    // Zero stands for not laid out yet. Otherwise layoutTemplateGrid could find the same number of
    // columns as before and leave the new view's icons unplaced.
    m_gridColumns = 0;
    layoutTemplateGrid(view);
    clearTemplateSelection();
    m_chooser->scrollView()->setWidget(view);
    // The grid takes the room's width in columns: no sideways scrolling.
    m_chooser->scrollView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A new design may start from the category's blank page.
    m_chooser->blankPageButton()->setVisible(m_newDirectory);
    m_chooser->blankPageButton()->setEnabled(!categoryBlankPagePath().isEmpty());
}

void SKTAppDelegate::layoutTemplateGrid(QWidget *view)
{
    // The themes keep the rows they were laid out in.
    if (!m_chooser || !view || view->objectName() == QLatin1String(kThemeGalleryName))
        return;
    // The first icon's picture sets the cell size for the whole grid; with no icons the size is an
    // invalid one.
    const QSize first = m_gridIcons.isEmpty() ? QSize() : m_gridIcons.first()->image().size();
    // A wider window (maximised) takes more columns rather than leaving empty room.
    const int columns = TemplateLibrary::gridColumns(m_chooser->scrollView()->viewport()->width(), first);
    // While the window is being resized, work is done only when the number of columns changes.
    if (columns == m_gridColumns)
        return;
    m_gridColumns = columns;
    const TemplateLibrary::Grid grid = TemplateLibrary::gridLayout(int(m_gridIcons.size()), first, columns);
    view->setFixedSize(grid.size);
    for (int k = 0; k < m_gridIcons.size(); ++k) {
        TemplateIconButton *icon = m_gridIcons.at(k);
        // The grid gives the place of the cell, while the icon keeps the size of its own picture.
        const QRect frame(grid.frames.at(k).topLeft(), icon->image().size());
        icon->setGeometry(frame);
        auto *caption = view->findChild<QLabel *>(QStringLiteral("templateName:") + icon->categoryFolder() + u'/' + icon->fileName(),
                                                 Qt::FindDirectChildrenOnly);
        if (!caption)
            continue;
        // The caption reaches 10 beyond the picture on each side. For a picture at x 100, y 20 and
        // 150 square, the bottom is 169, so the caption starts at x 90, y 175 and is 170 wide.
        caption->setGeometry(frame.x() - 10, frame.bottom() + 6, frame.width() + 20, 28);
        // Shortened from the icon's full name, not from the caption's present text, so repeated
        // layouts do not shorten an already shortened name. The tooltip keeps the whole name.
        caption->setText(caption->fontMetrics().elidedText(icon->text(), Qt::ElideMiddle, caption->width()));
    }
}

QString SKTAppDelegate::chooserOpenCaption() const
{
    // The button opens what the edition's own File menu opens, and says so.
    if (EditionSettings::shared().singleDocumentMode)
        return localized("Open...");
    // A missing or hidden menu item falls through to the general caption. The dots are added only
    // when the item's text lacks them.
    if (const QAction *item = menuItem(QStringLiteral("openGroupMenuItem")); item && item->isVisible())
        return item->text().endsWith(QLatin1String("...")) ? item->text() : item->text() + QStringLiteral("...");
    return localized("Open Website...");
}

QString SKTAppDelegate::templateCaption(const QString &fileName)
{
    // Page numbers and the base template read as words.
    const QString base = QFileInfo(fileName).completeBaseName();
    // Plain numbers become page names: "3.varudid" reads "Page 3". A signed name such as "-3"
    // would also convert to a number, so it is ruled out and stays as written.
    bool number = false;
    base.toInt(&number);
    if (number && !base.startsWith(u'-') && !base.startsWith(u'+'))
        return QStringLiteral("Page %1").arg(base);
    if (base == QLatin1String(kBaseTemplateName))
        return QStringLiteral("Base Template");
    return base;
}

QStringList SKTAppDelegate::templateDisplayNames(const QList<TemplateIconButton *> &shown) const
{
    // The file's own name; where two shown icons would read alike, their
    // category and then their file type tell them apart.
    auto describe = [this](const QString &folder) {
        // A folder without an entry in the category list is described by its own name.
        for (const TemplateCategory &c : m_categories.categories)
            if (c.categoryFolderName == folder)
                return c.categoryDescription.trimmed();
        return folder;
    };
    QStringList names;
    for (const TemplateIconButton *icon : shown)
        names << templateCaption(icon->fileName());
    auto repeated = [&names](int k) { return names.count(names.at(k)) > 1; };
    // The clashing names are collected before any is changed. Were they renamed while searching,
    // the first of two equal names would become different and the second would then count as
    // unique and keep its bare name.
    QList<int> clashing;
    for (int k = 0; k < names.size(); ++k)
        if (repeated(k))
            clashing << k;
    for (int k : clashing)
        names[k] += QStringLiteral(" (%1)").arg(describe(shown.at(k)->categoryFolder()));
    // A second round for names still alike, as with two files of one category that differ only in
    // type: "Blank (Cards)" twice becomes "Blank (Cards) .abc" and "Blank (Cards) .xyz".
    clashing.clear();
    for (int k = 0; k < names.size(); ++k)
        if (repeated(k))
            clashing << k;
    for (int k : clashing)
        names[k] += QStringLiteral(" .") + QFileInfo(shown.at(k)->fileName()).suffix();
    return names;
}

void SKTAppDelegate::categoryButtonTapped(int index)
{
    if (index < 0 || index >= m_categories.categories.size())
        return;
    // Every button gets its style again, so the one chosen before loses its colour without having
    // to be remembered.
    for (int i = 0; i < m_categoryButtons.size(); ++i)
        m_categoryButtons.at(i)->setStyleSheet(QStringLiteral("text-align: left; border: none; background: #%1;")
                                                   .arg(i == index ? QStringLiteral("B0C4DE") : QStringLiteral("F5F5F5")));
    // Sets the filter that refreshTemplate applies and the folder in which categoryBlankPagePath
    // looks, so the blank page button follows the category too.
    m_categories.categoryFolder = m_categories.categories.at(index).categoryFolderName;
    refreshTemplate();
}

void SKTAppDelegate::templateSelected(TemplateIconButton *icon)
{
    // The choice is kept as names and not as a pointer to the icon, because icons are deleted and
    // remade with each preparation.
    m_chosen = ChosenTemplate{icon->fileName(), icon->categoryFolder()};
    for (TemplateIconButton *other : m_icons)
        other->setBorderFlag(other == icon);
}

void SKTAppDelegate::clearTemplateSelection()
{
    for (TemplateIconButton *icon : m_icons)
        icon->setBorderFlag(false);
}

void SKTAppDelegate::cancelTemplateView()
{
    if (!m_chooser)
        return;
    // Toggles the visibility; called from the Cancel button of a visible chooser, that means it
    // hides.
    m_chooser->setVisible(!m_chooser->isVisible());
}

void SKTAppDelegate::selectedATemplate()
{
    // Hands the chosen template to a page window, which saves its new page and applies the
    // template itself; no window is opened here.
    if (!m_chosen) {
        Alert::run(localized("No template selected"), localized("Please select a template"), {localized("OK")});
        return;
    }
    if (m_chooser)
        m_chooser->hide();
    // The window that asked for the page comes first, else the one opened last. Both may be null,
    // as the list keeps the places of closed windows.
    SKTWindowController *window = m_pageRequester;
    if (!window && !m_windows.isEmpty())
        window = m_windows.last();
    if (window)
        window->saveNewPageAndChooseTemplate(m_chosen->categoryFolder, m_chosen->fileName);
    // The choice is used up, so the next Select has to start from a new click.
    m_chosen.reset();
}

// The window is returned unshown and the caller decides when it appears. It deletes itself when
// closed; m_windows only watches it and keeps a null entry afterwards.
SKTWindowController *SKTAppDelegate::newDocumentWindow()
{
    auto *window = new SKTWindowController;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1200, 800);
    m_windows.append(window);
    return window;
}

// Leaves out the null entries of closed windows, so callers get only windows that exist.
QList<SKTWindowController *> SKTAppDelegate::documentWindows() const
{
    QList<SKTWindowController *> out;
    for (const QPointer<SKTWindowController> &w : m_windows)
        if (w)
            out.append(w);
    return out;
}

// Opens a copy in the received pages folder, so that work on the page does not touch the template.
SKTWindowController *SKTAppDelegate::openUntitledCopy(const QString &source)
{
    const QString target = PagePackage::receivedPagesFolder() + u'/' + QFileInfo(source).fileName();
    QDir().mkpath(PagePackage::receivedPagesFolder());
    // QFile::copy refuses to write over an existing file, so a copy left from an earlier use of
    // the same template has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return nullptr; // nothing to open: the template could not be copied
    return openUntitled(target);
}

// Loads the page before the window is shown, so a file that cannot be read never appears as an
// empty window. The result is null then, and telling the user is left to the caller.
SKTWindowController *SKTAppDelegate::openUntitled(const QString &path)
{
    SKTWindowController *window = newDocumentWindow();
    QString error;
    if (!window->openPage(path, &error)) {
        qCWarning(lcPlatform) << "could not open" << path << error;
        window->close();
        return nullptr;
    }
    // Untitled: the first save asks for a name and a place, and the title
    // names no file until then.
    window->document()->setFileURL(QString());
    window->document()->updateWindowTitle();
    window->show();
    return window;
}

SKTWindowController *SKTAppDelegate::launchTemplate()
{
    // With no tile clicked the edition's starter page is the template: a
    // Select never leaves the user without a window.
    QString source;
    if (m_chosen)
        source = templateSource(m_chosen->categoryFolder, m_chosen->fileName);
    else
        for (const QString &entry : EditionSettings::shared().starterPageFiles)
            if (QFileInfo(TemplateLibrary::resourceTemplateFolder() + u'/' + entry).isFile()) {
                // The first listed starter page that really exists wins; later ones are not looked
                // at.
                source = TemplateLibrary::resourceTemplateFolder() + u'/' + entry;
                break;
            }
    if (source.isEmpty()) {
        Alert::run(localized("No template selected"), localized("Please select a template"), {localized("OK")});
        return nullptr;
    }
    SKTWindowController *window = openUntitledCopy(source);
    if (!window) {
        Alert::run(localized("The page could not be opened"), source, {localized("OK")});
        return nullptr;
    }
    // The chooser goes only once the page is open. After a failure it stays, and the user can pick
    // another template.
    if (m_chooser)
        m_chooser->hide();
    return window;
}

void SKTAppDelegate::launchSingleDocTemplate()
{
    // The welcome window goes only once the page is there to take its place.
    if (launchTemplate())
        orderOutWelcome();
}

void SKTAppDelegate::directlyLaunchSingleDocBlank()
{
    orderOutWelcome();
    const QStringList starters = EditionSettings::shared().starterPageFiles;
    if (!starters.isEmpty())
        openUntitledCopy(TemplateLibrary::resourceTemplateFolder() + u'/' + starters.first());
}

QString SKTAppDelegate::emptyPageWindowSource()
{
    // An empty document names no stock, so its canvas would have no page.
    const EditionSettings &settings = EditionSettings::shared();
    // Only editions with label pages need a source here; an empty result tells the caller that
    // there is none, also when the starter file is missing.
    if (!settings.labelTemplatePages || settings.starterPageFiles.isEmpty())
        return QString();
    const QString path = TemplateLibrary::resourceTemplateFolder() + u'/' + settings.starterPageFiles.first();
    return QFileInfo(path).isFile() ? path : QString();
}

QString SKTAppDelegate::categoryBlankPagePath() const
{
    const QString folder = m_categories.categoryFolder;
    // The category has to be a single folder name. An empty one, one with a slash, or "." and ".."
    // would lead to a place other than a category's own folder.
    if (folder.isEmpty() || folder.contains(u'/') || folder == QLatin1String("..") || folder == QLatin1String("."))
        return QString();
    const QString path = TemplateLibrary::resourceTemplateFolder() + u'/' + folder + QStringLiteral("/Blank.varudid");
    // An empty answer also serves as a switch: refreshTemplate disables the blank page button with
    // it, and launchUsingBaseTemplate opens nothing.
    return QFileInfo(path).isFile() ? path : QString();
}

void SKTAppDelegate::launchUsingBaseTemplate()
{
    orderOutWelcome();
    const QString source = categoryBlankPagePath();
    if (source.isEmpty())
        return;
    if (m_chooser)
        m_chooser->hide();
    // The name was set by startNewPage (empty) or startNewTemplate (the base template) before the
    // chooser appeared.
    if (SKTWindowController *window = openUntitledCopy(source))
        window->document()->setMainTemplateName(m_mainTemplateName);
}

void SKTAppDelegate::reloadTemplates()
{
    // With the icons gone, the next preparation is told that there is no working copy and makes a
    // new one. A visible chooser does so at once; a hidden one waits until it is asked for again.
    qDeleteAll(m_icons);
    m_icons.clear();
    if (m_chooser && m_chooser->isVisible()) {
        qCInfo(lcPlatform) << "templates showing, need to reload";
        m_chooser->hide();
        launchTemplatePreparation();
    } else {
        qCInfo(lcPlatform) << "templates not showing...";
    }
}

// ------------------------------------------------------------ themes

void SKTAppDelegate::showSiteLevelTemplate()
{
    // Fills the chooser with the theme gallery in place of the template grid. It creates the
    // widgets and names them; layoutThemeGallery finds them by those names and places them, at
    // first and after each change of width.
    makeTemplateWindow();
    m_themes = TemplateLibrary::listTemplateSites();
    // Minus one means no theme picked yet. Indices from an earlier listing would not fit the list
    // just read.
    m_chosenTheme = -1;
    // The next template chooser makes a new working copy.
    qDeleteAll(m_icons);
    m_icons.clear();
    // Holds the same pointers as m_icons, so it has to be emptied along with it.
    m_gridIcons.clear();
    m_gridColumns = 0;
    const int n = int(m_themes.size());
    m_chooser->setWindowTitle(QStringLiteral("Please Choose Template (%1 Themes in Collection)").arg(n));
    auto *view = new QWidget;
    // This name is what marks the chooser as showing themes: showsThemes and layoutTemplateGrid
    // both test it.
    view->setObjectName(QString::fromLatin1(kThemeGalleryName));
    // White titles on black, as the themes are shown.
    view->setAutoFillBackground(true);
    QPalette black = view->palette();
    black.setColor(QPalette::Window, Qt::black);
    view->setPalette(black);
    // Titles and texts lie over the row's button. They let mouse events through, so a click on a
    // title still starts the theme.
    auto field = [view](const QString &text, const QString &name) {
        auto *label = new QLabel(text, view);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    field(QStringLiteral("%1 Themes in Collection").arg(n), QStringLiteral("themeHeader"));
    for (int i = 0; i < n; ++i) {
        auto *row = new QPushButton(view);
        row->setObjectName(QStringLiteral("theme:%1").arg(i));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        connect(row, &QPushButton::clicked, this, [this, i] { launchSelectedTemplateWebsite(i); });
        const TemplateWebsite &theme = m_themes.at(i);
        for (int j = 0; j < theme.pageIconArray.size(); ++j) {
            auto *image = new QLabel(view);
            image->setObjectName(QStringLiteral("themePage:%1:%2").arg(i).arg(j));
            image->setAlignment(Qt::AlignCenter);
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        field(theme.websiteTitle, QStringLiteral("themeTitle:%1").arg(i));
        field(theme.websiteDescription, QStringLiteral("themeDescription:%1").arg(i));
    }
    QScrollArea *scroll = m_chooser->scrollView();
    scroll->setWidget(view);
    // The rows shrink to the room the window has: never sideways scrolling.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The themes take the whole width: the categories and the blank page
    // belong to the page templates.
    m_chooser->categoryScrollView()->hide();
    m_chooser->blankPageButton()->hide();
    // The window width at which the rows keep their full size. With a frame of 1, a scroll bar of
    // 15 and margins of 10 on each side that is 1000 + 2 + 15 + 20 = 1037. The window is widened
    // to it if narrower, but not beyond the screen.
    const int needed = kThemeGalleryWidth + 2 * scroll->frameWidth()
        + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll)
        + m_chooser->layout()->contentsMargins().left() + m_chooser->layout()->contentsMargins().right();
    int width = qMax(m_chooser->width(), needed);
    if (const QScreen *screen = m_chooser->screen())
        width = qMin(width, screen->availableGeometry().width());
    m_chooser->resize(width, m_chooser->height());
    layoutThemeGallery(view);
    m_chooser->show();
    m_chooser->raise();
}

void SKTAppDelegate::layoutThemeGallery(QWidget *view)
{
    // The rows are laid out 1000 points wide; in a narrower room (a small
    // screen, a large scale) everything shrinks in proportion.
    const int room = m_chooser->scrollView()->viewport()->width();
    // Scale of the whole gallery, never above 1. A room of 800 gives 0.8, so a row at y 350 and
    // 300 high lands at 280 and is 240 high. A width of 0 counts as full size.
    const double k = room > 0 ? qMin(1.0, room / double(kThemeGalleryWidth)) : 1.0;
    auto at = [k](int x, int y, int w, int h) {
        return QRect(qRound(x * k), qRound(y * k), qRound(w * k), qRound(h * k));
    };
    // Text shrinks with the rest but not below size 8: at a scale of 0.5 the size 12 would be 6
    // and becomes 8.
    auto font = [k](int size) { return FontActivation::font(QStringLiteral("Heiti TC"), qMax(8, qRound(size * k))); };
    const int n = int(m_themes.size());
    // Each theme takes 300, with 100 more for the rest, and the black area is at least 1850 high:
    // five themes need 1600 and get 1850, six need 1900.
    view->setFixedSize(qRound(kThemeGalleryWidth * k), qRound(qMax(1850, 300 * n + 100) * k));
    if (auto *header = view->findChild<QLabel *>(QStringLiteral("themeHeader"), Qt::FindDirectChildrenOnly)) {
        header->setGeometry(at(100, 0, 800, 40));
        header->setFont(font(30));
    }
    for (int i = 0; i < n; ++i) {
        // Within a row the pictures take the first 200, the title follows at 210 and the
        // description runs from 250 to 300, which is exactly where the next row begins.
        const int y = 300 * i + 50;
        if (auto *row = view->findChild<QPushButton *>(QStringLiteral("theme:%1").arg(i), Qt::FindDirectChildrenOnly))
            row->setGeometry(at(0, y, kThemeGalleryWidth, 300));
        const TemplateWebsite &theme = m_themes.at(i);
        for (int j = 0; j < theme.pageIconArray.size(); ++j)
            if (auto *image = view->findChild<QLabel *>(QStringLiteral("themePage:%1:%2").arg(i).arg(j),
                                                        Qt::FindDirectChildrenOnly)) {
                // Pictures stand side by side, 200 wide each, so five fill the width of 1000.
                const QRect frame = at(200 * j, y, 200, 200);
                image->setGeometry(frame);
                // Scaled from the picture kept in m_themes each time and not from the label's
                // present one, so making the window small and large again costs no sharpness.
                image->setPixmap(QPixmap::fromImage(theme.pageIconArray.at(j).scaled(
                    frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            }
        if (auto *title = view->findChild<QLabel *>(QStringLiteral("themeTitle:%1").arg(i), Qt::FindDirectChildrenOnly)) {
            title->setGeometry(at(100, 300 * i + 260, 800, 30));
            title->setFont(font(20));
        }
        if (auto *text = view->findChild<QLabel *>(QStringLiteral("themeDescription:%1").arg(i),
                                                   Qt::FindDirectChildrenOnly)) {
            text->setGeometry(at(100, 300 * i + 300, 800, 50));
            text->setFont(font(12));
        }
    }
}

bool SKTAppDelegate::showsThemes() const
{
    const QWidget *grid = m_chooser ? m_chooser->gridView() : nullptr;
    return grid && grid->objectName() == QLatin1String(kThemeGalleryName);
}

void SKTAppDelegate::launchSelectedTemplateWebsite(int tag)
{
    // The number comes from a row or from m_chosenTheme and must fit the present list of themes.
    if (tag < 0 || tag >= m_themes.size())
        return;
    // Recorded before the save panel opens, so that Select can start the same theme again after a
    // cancel.
    m_chosenTheme = tag;
    const EditionSettings &e = EditionSettings::shared();
    const QString path = FilePanel::saveFile(newSitePanelTitle(), QString(), e.newSiteFolderName);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isDir()) {
        const int answer = Alert::run(
            QStringLiteral("Confirm replacing folder \"%1\"").arg(QFileInfo(path).fileName()),
            QStringLiteral("A folder with the same name exists already. Choosing to proceed will override its current "
                           "contents.  Are you sure you wish to proceed?"),
            {localized("Yes"), localized("Cancel")});
        if (answer != Alert::FirstButton)
            return;
        PagePackage::removePath(path);
    }
    // The copy creates the folder.
    const QString source = TemplateLibrary::websiteLevelFolder() + u'/' + m_themes.at(tag).websiteFolder;
    if (QDir().mkpath(path))
        PreviewStaging::copyFolderContents(source, path);
    // Without starter pages: the theme's folder brings its own.
    launchSelectedWebsite(path, false);
}

// ------------------------------------------------------------ new websites

bool SKTAppDelegate::prepareNewSiteFolder(const QString &path)
{
    // Answers true only when an empty folder stands at the path. A file there is refused, a
    // missing folder is made, a folder with foreign files is refused, and an existing website is
    // replaced after the user has said Yes.
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        Alert::run(localized("Folder Not Created"),
                   QStringLiteral("A file named \"%1\" exists already at this location.").arg(info.fileName()),
                   {localized("OK")});
        return false;
    }
    // Makes the last folder only; a parent that does not exist leads to false.
    if (!info.isDir())
        return QDir().mkdir(path);
    // Hidden and system entries count as contents, so a folder holding nothing but a dot file is
    // not taken as empty.
    if (QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return true;
    // A folder counts as a website when a first page is found in it. Only such a folder can reach
    // the question about replacing it.
    if (SiteSession::grabPathOfFirstFile(path).isEmpty()) {
        // Not a website: its files are the user's, never removed here.
        Alert::run(localized("Folder Not Empty"),
                   QStringLiteral("The folder \"%1\" holds other files. Please choose a new name or an empty folder.")
                       .arg(info.fileName()),
                   {localized("OK")});
        return false;
    }
    const int answer = Alert::run(
        QStringLiteral("Confirm replacing folder \"%1\"").arg(info.fileName()),
        QStringLiteral("A folder with the same name exists already. Choosing to proceed will override its current "
                       "contents.  Are you sure you wish to proceed?"),
        {localized("Yes"), localized("Cancel")});
    if (answer != Alert::FirstButton)
        return false;
    // The new folder is made only if the old one could be removed; a failure of either gives false
    // and the caller stops.
    return PagePackage::removePath(path) && QDir().mkdir(path);
}

void SKTAppDelegate::addNewWebsite()
{
    EditionSettings &e = EditionSettings::shared();
    // A new site needs something to begin with: a starter page or a chosen template. Gallery
    // editions are exempt, since their pages are generated.
    if (e.starterPageFiles.isEmpty() && !m_chosen && !e.simplifiedGalleryEdition) {
        Alert::run(localized("No template selected"), localized("Please select a template"), {localized("OK")});
        return;
    }
    if (e.offerEditorTypeChoice && m_chooser) {
        // Segment 0 makes a single document and segment 1 a site; other values leave the mode as
        // it was. The choice is written into the shared settings, so it also decides later what
        // the chooser's Open button opens.
        const int segment = m_chooser->editorTypeSegmentedControl()->selectedSegment();
        if (segment == 0) {
            e.singleDocumentMode = true;
            launchSingleDocTemplate();
            return;
        }
        if (segment == 1)
            e.singleDocumentMode = false;
    }
    if (e.singleDocumentMode) {
        launchSingleDocTemplate();
        return;
    }
    const QString path = FilePanel::saveFile(newSitePanelTitle(), QString(), e.newSiteFolderName);
    // The order matters: a cancelled panel gives an empty path, and the folder is then not
    // touched.
    if (path.isEmpty() || !prepareNewSiteFolder(path))
        return;
    if (e.simplifiedGalleryEdition) {
        // The new folder receives the gallery's pages: no site opens.
        UserDefaults::standard().setString(path, QStringLiteral("lastSavedWebsite"));
        showGallerySettings(path);
        return;
    }
    // The opener orders the welcome window out once the site shows.
    launchSelectedWebsite(path, true);
}

QString SKTAppDelegate::gettingStartedSourcePath()
{
    const QString path = TemplateLibrary::resourceTemplateFolder() + QStringLiteral("/GettingStarted.")
                         + EditionSettings::shared().pageDocumentExtension;
    // Empty when the edition ships no such page, and the welcome window then leaves out its
    // button.
    return QFileInfo(path).isFile() ? path : QString();
}

// Puts the getting-started page into the folder and returns its path, or an empty string if there
// was nothing to copy or the copy failed. A template the user has chosen takes the page's place
// but gets its name, and the choice is used up.
QString SKTAppDelegate::addGettingStartedPage(const QString &folder)
{
    const QString name = QStringLiteral("GettingStarted.") + EditionSettings::shared().pageDocumentExtension;
    QString source = gettingStartedSourcePath();
    if (m_chosen) {
        source = templateSource(m_chosen->categoryFolder, m_chosen->fileName);
        m_chosen.reset();
    }
    const QString target = folder + u'/' + name;
    // Removed first, because QFile::copy does not replace a file that exists.
    QFile::remove(target);
    if (source.isEmpty() || !QFile::copy(source, target))
        return QString();
    return target;
}

void SKTAppDelegate::launchGettingStartedGuide()
{
    const QString folder = EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/starter");
    // Starts from an empty folder each time, so nothing of an earlier visit to the guide is left
    // beside the page.
    PagePackage::removePath(folder);
    QDir().mkpath(folder);
    const QString page = addGettingStartedPage(folder);
    if (page.isEmpty()) {
        qCWarning(lcPlatform) << "no getting-started page in" << TemplateLibrary::resourceTemplateFolder();
        return;
    }
    // The welcome window stays when there is no page to show and goes only once the copy exists.
    orderOutWelcome();
    openUntitled(page);
}

// Fills a new site folder: with the chosen template as first page, or with the edition's starter
// pages when nothing was chosen. The copies go by QFile::copy, except for templates in responsive
// mode.
void SKTAppDelegate::addStarterBlankPage(const QString &siteFolder)
{
    const EditionSettings &e = EditionSettings::shared();
    const QString templates = TemplateLibrary::resourceTemplateFolder();
    auto copyStarters = [&] {
        // An existing page of the same name stays.
        for (const QString &entry : e.starterPageFiles)
            QFile::copy(templates + u'/' + entry, siteFolder + u'/' + QFileInfo(entry).fileName());
    };
    if (m_chosen) {
        const QString source = templateSource(m_chosen->categoryFolder, m_chosen->fileName);
        // The legacy extension wins where the edition has one, else the page keeps its template's
        // suffix. With no prefix and no legacy extension, "Blank.varudid" becomes "1.varudid".
        const QString ext = e.legacyPageDocumentExtension.isEmpty() ? QFileInfo(m_chosen->fileName).suffix()
                                                                    : e.legacyPageDocumentExtension;
        // An edition without a page name prefix numbers its pages: the
        // first is "1", never a nameless hidden file.
        const QString name = e.pageNamePrefix.isEmpty() ? QStringLiteral("1") : e.pageNamePrefix;
        const QString target = siteFolder + u'/' + name + u'.' + ext;
        if (e.responsiveMode) {
            SiteError error;
            if (!SiteSession::copyTemplateAsPage(source, target, &error))
                qCWarning(lcPlatform) << error.title << error.text;
        } else {
            QFile::copy(source, target);
        }
        m_chosen.reset();
        // Card editions get their starter pages in addition to the chosen one; for others the
        // check box decides, and then only the base template file is added.
        if (EditionFamily::is(EditionFamily::Family::CardStarters)) {
            copyStarters();
        } else if (m_chooser && m_chooser->baseTemplateCheckbox()->isChecked()) {
            // The chooser's "Base Template" box brings the edition's base
            // template beside the chosen page.
            for (const QString &entry : e.starterPageFiles)
                if (!e.baseTemplateFileName.isEmpty() && QFileInfo(entry).fileName() == e.baseTemplateFileName)
                    QFile::copy(templates + u'/' + entry, siteFolder + u'/' + e.baseTemplateFileName);
        }
    } else {
        copyStarters();
    }
    if (!e.sampleDocumentName.isEmpty())
        QFile::copy(templates + u'/' + e.sampleDocumentName, siteFolder + u'/' + e.sampleDocumentName);
}

// ------------------------------------------------------------ opening

void SKTAppDelegate::showGallerySettings(const QString &folder)
{
    // Used both for a new gallery and for one opened again, so the chooser and the welcome window
    // are put away in one place.
    QWidget *settings = MediaRunner::shared().launchSimplifiedWindowController(folder);
    if (m_chooser)
        m_chooser->hide();
    orderOutWelcome();
    // The settings window is the gallery's window: it counts as one that
    // keeps the program running (an alert over it closing, too), and its
    // close brings the welcome window back (eventFilter).
    m_gallerySettings = settings;
}

// Opens a folder as a site, or as a gallery in gallery editions. Null does not always mean
// failure: a gallery opens in its settings window, which is no page window. addStarterPages marks
// a new project, and newWindow skips the search for a window that already shows the site.
SKTWindowController *SKTAppDelegate::launchSelectedWebsite(const QString &folder, bool addStarterPages, bool newWindow)
{
    // A folder gallery is its web pages and kept settings, no page
    // documents: it opens in its settings window.
    if (EditionSettings::shared().simplifiedGalleryEdition && !addStarterPages
        && SiteSession::grabPathOfFirstFile(folder).isEmpty()) {
        const bool empty = QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // Opens a folder that holds a gallery and also one that exists and is empty. The isDir
        // test is needed because a missing folder would count as empty too.
        if (!MediaRunner::holdsGallery(folder) && !(QFileInfo(folder).isDir() && empty)) {
            runOrHoldAlert({localized("No gallery found"),
                            QStringLiteral("The folder \"%1\" holds no gallery made with %2.\n\nChoose the folder "
                                           "a gallery was saved in, or make a new one with New.")
                                .arg(QDir::toNativeSeparators(folder), EditionSettings::shared().editionName()),
                            {localized("Open Another Folder"), localized("Cancel")},
                            [this](int answer) {
                                // The user's answer is handled in this function and not by the
                                // return value, so the caller gets null even if another folder is
                                // opened from here.
                                if (answer == Alert::FirstButton)
                                    openWebsite();
                            }});
            return nullptr;
        }
        UserDefaults::standard().setString(folder, QStringLiteral("lastSavedWebsite"));
        showGallerySettings(folder);
        return nullptr;
    }
    // Remembered for "Open Last Saved" and for the rows of the welcome window.
    UserDefaults::standard().setString(folder, QStringLiteral("lastSavedWebsite"));
    // A site open in a window comes to the front there: a second window
    // would work on a copy of its pages that one window's saves leave behind.
    if (SKTWindowController *open = addStarterPages || newWindow ? nullptr : windowOfSite(folder)) {
        // Listed again, as a new window would list it: pages put into the
        // folder meanwhile show. The page shown is saved first, as on a
        // change of page; unsaved, it stays as it is.
        SKTDocument &shown = *open->document();
        const bool changed = shown.isDocumentEdited() || shown.documentChangedCounter() > 0;
        if (!changed || PageFileAnswers::savePage(shown, open->savePanel()))
            open->refreshWebsite(true);
        // Takes away only the minimised bit, so a window that was maximised comes back maximised.
        if (open->isMinimized())
            open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->raise();
        open->activateWindow();
        if (m_chooser)
            m_chooser->hide();
        orderOutWelcome();
        return open;
    }
    // Has to come before the check below: the folder of a new project is still empty and would be
    // refused for holding no page.
    if (addStarterPages)
        addStarterBlankPage(folder);
    if (SiteSession::grabPathOfFirstFile(folder).isEmpty()) {
        runOrHoldAlert({localized("No compatible files found"),
                        QStringLiteral("Sorry this folder does not contain any compatible files:\n\n%1").arg(folder),
                        {localized("Open Another Folder"), localized("Cancel")},
                        [this](int answer) {
                            if (answer == Alert::FirstButton)
                                openWebsite();
                        }});
        return nullptr;
    }
    SKTWindowController *window = newDocumentWindow();
    window->show();
    window->setOpenWebsiteFolderPath(folder);
    // An empty label page starts with its address box; a new project's
    // page is written with it.
    window->addPlaceHolder(addStarterPages);
    // The tabs of a folding card follow the template of the page it opens on.
    if (EditionFamily::is(EditionFamily::Family::GreetingCard))
        NotificationCenter::defaultCenter().post(QStringLiteral("callRefreshTabs"));
    if (m_chooser)
        m_chooser->hide();
    orderOutWelcome();
    return window;
}

// The directory is where the chooser starts. A cancelled chooser returns an empty path and nothing
// changes.
void SKTAppDelegate::openWebsitePanel(const QString &directory)
{
    const QString folder = FilePanel::chooseFolder(localized("Please select directory folder containing saved files"),
                                                   directory);
    if (!folder.isEmpty())
        launchSelectedWebsite(folder, false);
}

void SKTAppDelegate::openWebsite()
{
    openWebsitePanel(QString());
}

void SKTAppDelegate::launchOpenPanelForLastSavedWebsite()
{
    // "Open Last Saved" opens that site; only a site gone from its place
    // needs the folder chooser.
    const QString last = UserDefaults::standard().stringForKey(QStringLiteral("lastSavedWebsite"));
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        launchSelectedWebsite(last, false);
        return;
    }
    // Reached with an empty path when no site was ever saved, or with one that is gone, which then
    // serves only as the chooser's starting place.
    openWebsitePanel(last);
}

void SKTAppDelegate::openNewDoc()
{
    const QString path = FilePanel::openFile(localized("Open"), QString(), pageDocumentExtensions());
    // Ends here on a cancel, or when showOpenPage has dealt with the page; only otherwise is a
    // window made below.
    if (path.isEmpty() || showOpenPage(path))
        return;
    // A record alone would show an empty canvas: it opens in its folder.
    if (!EditionSettings::shared().recordFieldNames.isEmpty()) {
        openRecordInItsSite(QFileInfo(path));
        return;
    }
    SKTWindowController *window = newDocumentWindow();
    QString error;
    // On failure the window is closed unseen and the alert names the file and the reason. The
    // welcome window is ordered out only after a success, so the user is not left without a
    // window.
    if (!window->openPage(path, &error)) {
        window->close();
        Alert::run(localized("The page could not be opened"), QStringLiteral("%1\n%2").arg(path, error),
                   {localized("OK")});
        return;
    }
    window->show();
    orderOutWelcome();
}
