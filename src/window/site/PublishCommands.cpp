/*
 * Runs a document window's publish, export and share commands from the first check to the closing
 * alert. The publish commands check the page or site, ask for confirmation, fill m_items and call
 * startUpload(), which hands the list to m_run. The run's two signals then drive the progress
 * window and end in the success or the failure handler. m_items stays filled after the run because
 * the closing alert and the link text boxes read it. Page exports write straight to a chosen
 * place, while a site export works on a thread with a copied snapshot and reports back on the main
 * thread. The upload flags on the document tell the success handler which kind of job has ended,
 * so each command sets them before the run starts.
 */
#include "window/site/PublishCommands.h"

#include <QMainWindow>
#include <utility>

#include "htmlgen/PageGenerator.h"
#include "pagefile/PageFileSave.h"
#include "window/JobWindow.h"
#include "window/print/PrintCommands.h"
#include "window/site/ShareWindowController.h"

#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "window/dialogs/ProgressWindow.h"
#include "htmlgen/FormHandlerWriter.h"
#include "model/SKTDocument.h"
#include "model/PageMarkerText.h"
#include "model/PageTextFile.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include "platform/SharingService.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/page/FormSettingsWindowController.h"
#include "window/page/FormSettingsWording.h"
#include "publish/PageExport.h"
#include "window/site/PreferenceWindowController.h"
#include "publish/PublishList.h"
#include "publish/TransferSettings.h"
#include "site/SiteSession.h"
#include "window/DocumentWindows.h"
#include "window/PageFileAnswers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

namespace {

QString setting(const QString &key)
{
    return UserDefaults::standard().stringForKey(key);
}

bool isMailEdition()
{
    return EditionFamily::is(EditionFamily::Family::ImageMapMail);
}

// Takes the link by value, so the caller's string keeps its spaces. Only spaces are changed: "my
// file.pdf" becomes "my%20file.pdf".
QString spacesEscaped(QString link)
{
    return link.replace(u' ', QStringLiteral("%20"));
}

const QString kNotSaved = QStringLiteral("Document Not Saved");
const QString kNotSavedText = QStringLiteral("Please save this document first and then try this action again.");
const QString kExportFailed = QStringLiteral("Export Failed");

// Where the published forms of a classic site's form pages are written for
// one whole-site publish or export: beside the scratch folder, which a page
// read empties while the job may still be reading them. Each job has its
// own, removed when the job ends; null (with `error`) when none can be made.
std::shared_ptr<QTemporaryDir> newPublishedFormsFolder(QString *error)
{
    // QTemporaryDir replaces the six X's with characters that make the name unique, so two jobs do
    // not share a folder. The folder and its contents are removed when the last shared pointer to
    // it goes, so a job has to hold its copy for as long as the files are read.
    auto folder = std::make_shared<QTemporaryDir>(PagePackage::tempWorkFolder() + QStringLiteral("/publishedForms-XXXXXX"));
    if (folder->isValid())
        return folder;
    *error = QStringLiteral("The form pages cannot be written in %1: %2")
                 .arg(PagePackage::tempWorkFolder(), folder->errorString());
    return nullptr;
}

} // namespace

// The main window is the QObject parent and deletes this object with its other children. The
// window is kept by reference, so it has to stay valid for as long as a command or a signal can
// arrive here.
PublishCommands::PublishCommands(JobWindow &window) : QObject(window.mainWindow()), m_window(window)
{
    // A site's small files are stored faster than the progress window can be
    // drawn: it shows the latest count at most every kProgressIntervalMs.
    m_progressTimer.setSingleShot(true);
    // Draws the count that was held back. Restarting the clock makes the next report wait a full
    // interval from this drawing, not from the one before.
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        m_progressShown.start();
        updateProgressBar();
    });
    // The index counts from 0, so the report for index 0 sets the counter to 1. Counter and log
    // are stored on every report, even when drawing is put off, so the delayed drawing shows the
    // newest state.
    connect(&m_run, &UploadRun::reported, this, [this](int index, bool result, const QString &details) {
        doc().setUploadCounter(index + 1);
        doc().setConnectionLog(details);
        // A failed item draws nothing here; the finished signal brings its alert. With the timer
        // already running, the pending timeout will read the counter just stored, so a second
        // start is not needed.
        if (!result || m_progressTimer.isActive())
            return;
        // Waits only for the rest of the interval: with an interval of 100 ms and a last drawing
        // 30 ms ago, the timer would run 70 ms. Before the first drawing of a run the clock is
        // invalid, so that report is drawn at once.
        if (m_progressShown.isValid() && m_progressShown.elapsed() < kProgressIntervalMs) {
            m_progressTimer.start(int(kProgressIntervalMs - m_progressShown.elapsed()));
            return;
        }
        m_progressShown.start();
        updateProgressBar();
    });
    // The timer is stopped first, because the handlers below open alerts, and a timeout arriving
    // meanwhile would still draw progress for a run that is over. Invalidating the clock lets the
    // next run draw its first report at once. The forms' folder is released only here, when the
    // run no longer reads from it.
    connect(&m_run, &UploadRun::finished, this, [this](bool success, int, const QString &details) {
        m_progressTimer.stop();
        m_progressShown.invalidate();
        m_publishedForms.reset();
        doc().setConnectionLog(details);
        if (success)
            updateProgressBarDoneSuccess();
        else
            updateProgressBarDoneFailed();
    });
}

PublishCommands::~PublishCommands() = default;

// Dereferences the window's document without a test: the window must have one whenever a command
// runs.
SKTDocument &PublishCommands::doc() const
{
    return *m_window.document();
}

// The slot's shared pointer stays the owner and the raw pointer is only borrowed. It is null while
// the slot is empty, so callers either test it or call showShareWindowController() first.
ShareWindowController *PublishCommands::shareWindow() const
{
    return DocumentWindowSlots::of(doc()).shareWindowController().get();
}

// Null until startUpload() has put a progress window in the document's slot, which is why the
// progress and closing methods test it.
ProgressIndicatorWindowController *PublishCommands::progressWindow() const
{
    return DocumentWindowSlots::of(doc()).progressIndicatorWindowController().get();
}

ConnectionLogWindowController *PublishCommands::connectionLogWindow() const
{
    return DocumentWindowSlots::of(doc()).connectionLogController().get();
}

// Null until showPreferencesPanel() has been called for the first time.
PreferenceWindowController *PublishCommands::preferencesWindow() const
{
    return m_preferences;
}

void PublishCommands::showPreferencesPanel()
{
    // Made once; later showings keep the sheet's last place.
    if (!m_preferences)
        m_preferences = new PreferenceWindowController(m_window.mainWindow());
    m_preferences->showPreferencesPanel();
}

// ------------------------------------------------------------ checks and texts

bool PublishCommands::confirmUnsaved(bool allowTemplateViewer)
{
    // A document with a file passes. One without a file passes only when the caller allows the
    // template viewer and that mode is on.
    if (!doc().fileURL().isEmpty() || (allowTemplateViewer && EditionSettings::shared().templateViewerMode))
        return true;
    // Save does not turn the answer into a yes. The command stops here either way, and the user
    // starts it again once the page is saved, as the alert says.
    if (Alert::run(kNotSaved, kNotSavedText, {QStringLiteral("Save"), localized("Cancel")}) == Alert::FirstButton)
        PageFileAnswers::savePage(doc(), m_window.savePanel());
    return false;
}

// True when the open page may be published as far as its form is concerned. A page that is no form
// passes; a form needs response addresses that FormHandlerWriter accepts.
bool PublishCommands::formCheck()
{
    const bool form = doc().isFormPage();
    if (!form)
        return true;
    // This only sorts the cases: text with an @ gets the strict test of refusedAddress() below,
    // while an empty or @-less address goes to the settings window's own check at the end.
    if (!doc().siteFeedbackEmail().isEmpty() && doc().siteFeedbackEmail().contains(u'@')) {
        // A page file can carry what the settings window would refuse.
        const FormHandlerWriter::RefusedAddress refused = FormHandlerWriter::refusedAddress(doc());
        if (!refused.refused)
            return true;
        if (Alert::run(FormSettingsWording::formNotPublishedTitle(),
                       FormSettingsWording::singleAddressNeeded(refused, formSettingsPlace()),
                       {FormSettingsWording::buttonTitle(), localized("Cancel")})
            == Alert::FirstButton)
            m_window.showFormPreferences();
        // False even when the user has just opened the form settings: the publish command has to
        // be started again after the address is corrected.
        return false;
    }
    return FormSettingsWindowController::checkFormResponseEmail(doc(), m_window.mainWindow(), formSettingsPlace());
}

// The menu path that the alerts quote to tell the user where the form settings are. An empty
// result is taken by confirmFormsWithoutRecipient() to mean that no menu holds them.
QString PublishCommands::formSettingsPlace() const
{
    return m_window.menuPathOf(QStringLiteral("showFormPreferences:"));
}

namespace {

// A form page's response email and its copy address as its markers hold
// them; `found` tells whether the page has the markers.
QString formResponseEmail(const QString &path, QString *copy, bool *found)
{
    // A null text counts as a page without markers. In that case `found` is false, the result is
    // empty and `copy` is left untouched, so a caller can try another file with the same
    // variables.
    const QString text = PageTextFile::readText(path);
    const QString start = QStringLiteral("FORMRESPONSEEMAILSTART==");
    *found = !text.isNull() && text.contains(start);
    if (!*found)
        return QString();
    *copy = PageMarkerText::decodeMarkerValue(PageMarkers::grabMiddleString(
        QStringLiteral("//FORMRESPONSEEMAILCCSTART=="), QStringLiteral("==FORMRESPONSEEMAILCCEND"), text));
    return PageMarkerText::decodeMarkerValue(
        PageMarkers::grabMiddleString(start, QStringLiteral("==FORMRESPONSEEMAILEND"), text));
}

} // namespace

// Lists the file names of form pages whose answers would reach nobody. The open page is judged by
// the document in memory, the other pages by the markers in their working files.
QStringList PublishCommands::formPagesWithoutRecipient(bool wholeSite) const
{
    // The response address has to be one single address. The copy address may be empty, but a
    // filled one must be a single address too, so a good response address with a malformed copy
    // still puts the page on the list.
    auto reachesNoOne = [](const QString &primary, const QString &copy) {
        return !FormHandlerWriter::isSingleAddress(primary) || (!copy.isEmpty() && !FormHandlerWriter::isSingleAddress(copy));
    };
    QStringList pages;
    const SKTDocument &d = doc();
    const bool currentIsForm = d.isFormPage();
    // Asked of the document and not of its file, so an address changed since the last save already
    // counts.
    if (currentIsForm && reachesNoOne(d.siteFeedbackEmail(), d.siteCCFeedbackEmail()))
        pages << pageFileName();
    if (!wholeSite)
        return pages;
    const SiteSession &site = m_window.siteSession();
    for (const PageTileInfo &tile : site.siteIconArray) {
        if (!tile.isFormPage())
            continue;
        if (currentIsForm && tile.baseName() == d.pageName())
            continue; // the open page's own settings were asked above
        // The design form in the page's folder, else the working page file.
        QString primary, copy;
        // For a tile with base name "contact" and local file "contact.html" this tries
        // contact/contact.html and then contact.html in the site's temporary folder. The first
        // file that has the markers wins, even when its address is empty.
        for (const QString &file : {site.openWebsiteFolderTempPath + u'/' + tile.baseName() + u'/' + tile.pageLocalFileName,
                                    site.openWebsiteFolderTempPath + u'/' + tile.pageLocalFileName}) {
            bool found = false;
            primary = formResponseEmail(file, &copy, &found);
            if (found)
                break;
        }
        // When neither file had the markers, both strings are still empty here, and the test is
        // made on that empty address. The page is listed under its publish name if it has one,
        // else under its local name.
        if (reachesNoOne(primary, copy))
            pages << (tile.pagePublishFileName.isEmpty() ? tile.pageLocalFileName : tile.pagePublishFileName);
    }
    return pages;
}

// Asks whether to go on although some form pages have no usable recipient. True for an empty list
// or for Proceed; any other answer stops the calling command.
bool PublishCommands::confirmFormsWithoutRecipient(const QStringList &pages)
{
    // Stored before the question because the closing alerts name these pages through
    // formsWithoutRecipientNote(). Storing an empty list also clears what an earlier job left
    // behind.
    m_formsWithoutRecipient = pages;
    if (pages.isEmpty())
        return true;
    // Where no menu of this edition holds the form settings, the alert
    // opens them for the page shown.
    const QString place = formSettingsPlace();
    const bool formShown = doc().isFormPage();
    QStringList buttons{localized("Proceed"), localized("Cancel")};
    // The third button exists only when both conditions hold, so the ThirdButton answer below
    // cannot come up while another page type is shown.
    if (place.isEmpty() && formShown)
        buttons << FormSettingsWording::buttonTitle();
    const int answer = Alert::run(FormSettingsWording::checkResponseEmailTitle(),
                                  FormSettingsWording::formsWithoutRecipient(pages, place), buttons);
    if (answer == Alert::ThirdButton)
        m_window.showFormPreferences();
    // Opening the form settings counts as a no: the job ends and is started afresh once the
    // address is entered.
    return answer == Alert::FirstButton;
}

// Empty when the last check found no such page, so the success handler can leave out the blank
// lines in front of the note.
QString PublishCommands::formsWithoutRecipientNote() const
{
    if (m_formsWithoutRecipient.isEmpty())
        return QString();
    return QStringLiteral("No response email, so visitors' answers are not sent: %1").arg(m_formsWithoutRecipient.join(u", "));
}

// Starts with two line breaks because it is appended to a finished question. The four values go
// into one arg() call, which fills all places in a single pass, so a value that itself contains %1
// is not taken for a place to fill. The password is left out.
QString PublishCommands::settingsLines() const
{
    return QStringLiteral("\n\nCurrent FTP Settings:\nServer: %1\nUsername: %2\nRemote Path: %3\nBase URL: %4")
        .arg(setting(TransferKeys::server), setting(TransferKeys::username), setting(TransferKeys::remotepath),
             setting(TransferKeys::baseurl));
}

// The landing page of a published photo collection, or an empty string when the edition has none
// or no tile is called "index". On an empty result the success handler falls back to the open
// page's name.
QString PublishCommands::collectionIndexPage() const
{
    // A photo collection is entered by its index page, which lists every
    // day; the page open in the window may be any day, or the first blank one.
    const EditionSettings &e = EditionSettings::shared();
    if (!e.photoGalleryEdition || e.simplifiedGalleryEdition)
        return QString();
    // The tile's own publish name goes first. Without one, a publish extension of "html" gives
    // "index.html".
    for (const PageTileInfo &tile : m_window.siteSession().siteIconArray)
        if (tile.baseName() == QLatin1String("index"))
            return tile.pagePublishFileName.isEmpty() ? QStringLiteral("index.") + doc().publishExt() : tile.pagePublishFileName;
    return QString();
}

// The publish extension has priority over the page file's own: page "news" with no publish
// extension and page extension "html" gives "news.html".
QString PublishCommands::pageFileName() const
{
    const QString ext = doc().publishExt().isEmpty() ? doc().pageFileExtension() : doc().publishExt();
    return doc().pageName() + u'.' + ext;
}

void PublishCommands::reportMissingPages(const QStringList &missing, bool *proceed)
{
    *proceed = true;
    // With nothing missing no alert is shown, and `proceed` keeps the true set above.
    if (missing.isEmpty())
        return;
    // Their server copies stay as they are.
    *proceed = Alert::run(QStringLiteral("Pages Not Published"),
                          QStringLiteral("These pages have no working file and will not be uploaded; their copies on "
                                         "the server are left as they are:\n\n%1")
                              .arg(missing.join(u'\n')),
                          {localized("Proceed"), localized("Cancel")})
               == Alert::FirstButton;
}

// ------------------------------------------------------------ the current page

void PublishCommands::publishSinglePageWithImages()
{
    // Set before prepforUpload(), which reads the flag twice: for the wording of the question and
    // for the choice of files to send.
    doc().setUploadImageFlag(true);
    prepforUpload();
}

void PublishCommands::publishSinglePageNoImages()
{
    doc().setUploadImageFlag(false);
    prepforUpload();
}

// Publishes the open page: checks, question, saving the page as it will be published, building the
// list of files, start. Each step may end the command, and nothing is sent before startUpload().
void PublishCommands::prepforUpload()
{
    SKTDocument &d = doc();
    // These two flags may still be set from an earlier job. Left on, they would make the success
    // handler show a folder or the collection's index page instead of this page's address.
    d.setUploadDocumentsFlag(false);
    d.setUploadAllPagesFlag(false);
    m_formsWithoutRecipient.clear();
    // The form is checked before the file question, and an unsaved page does not pass here even in
    // template viewer mode.
    if (!formCheck() || !confirmUnsaved(false))
        return;
    // The name goes into the question, the remote names and the final address, so a page without
    // one gets it before any of them is built.
    if (d.pageName().isEmpty())
        d.setPageName(PageFileSave(d).createFileName());

    const bool form = d.isFormPage();
    const bool server = !setting(TransferKeys::server).isEmpty();
    QString text;
    // A form page is announced under its .php name, not under pageFileName(), together with the
    // people who get the answers. The server settings are added only when a server is set.
    if (form) {
        QString responders = d.siteFeedbackEmail();
        if (!d.siteCCFeedbackEmail().isEmpty())
            responders = QStringLiteral("%1 and %2").arg(d.siteFeedbackEmail(), d.siteCCFeedbackEmail());
        text = FormSettingsWording::formWillBePublished(d.pageName() + QStringLiteral(".php"), responders,
                                                        formSettingsPlace());
        if (server)
            text += settingsLines();
    } else if (!server) {
        text = StringTables::filled(
            localized("%@ and related files will be uploaded, this will update files with the same names on the server."),
            {pageFileName()});
    } else if (d.uploadImageFlag()) {
        text = StringTables::filled(
                   localized("%@ and related files will be uploaded, this will update files with the same names on the "
                             "server."),
                   {pageFileName()})
               + settingsLines();
    } else {
        text = StringTables::filled(localized("Quick Refresh Mode selected, only text and layout changes will be "
                                              "updated.\n\nProceed will upload %@. This will update files with the same "
                                              "names on the server."),
                                    {pageFileName()})
               + settingsLines();
    }
    if (Alert::run(localized("Confirm Upload"), text, {localized("Proceed"), localized("Cancel")})
        != Alert::FirstButton)
        return;

    // The flag is up only while savePageFile() writes the page. Both the failing and the good path
    // set it back to 0, and a new return added in between has to do the same.
    d.setFTPUploadFlag(999);
    QString error;
    if (!PageFileSave(d).savePageFile(true, &error)) {
        d.setFTPUploadFlag(0);
        Alert::run(QStringLiteral("Page Not Published"), error);
        return;
    }
    d.setFTPUploadFlag(0);
    // The document's own site folder has priority; the session's folder stands in when the
    // document has none.
    const QString siteWork = d.openWebsiteFolderTempPath().isEmpty() ? m_window.siteSession().openWebsiteFolderTempPath
                                                                      : d.openWebsiteFolderTempPath();
    const PublishEnvironment env = PublishEnvironment::current(siteWork, m_window.siteSession().openWebsiteFolderPath);
    const QList<UploadItem> items = PublishList::singlePage(d, d.uploadImageFlag(), env, &error);
    // An empty list is the sign of failure here, and `error` then holds the reason for the alert.
    if (items.isEmpty()) {
        Alert::run(QStringLiteral("Page Not Published"), error);
        return;
    }
    m_items = items;
    startUpload();
}

// ------------------------------------------------------------ the whole site

void PublishCommands::publishWebsiteWithImages()
{
    // The refresh runs before the publish so that the pages are sent with their current images.
    if (m_window.siteSession().needToForceRefresh())
        m_window.forceRefreshWebsite();
    doc().setUploadImageFlag(true);
    publishAllPages();
}

void PublishCommands::publishWebsiteNoImages()
{
    // After changed images a quick refresh alone could leave the server without them, so the user
    // may switch to a full publish. Publish All sets the image flag, Quick Refresh clears it, and
    // Cancel ends the command with the refresh already done.
    if (m_window.siteSession().needToForceRefresh()) {
        m_window.forceRefreshWebsite();
        const int answer = Alert::run(
            QStringLiteral("Recommend Publish All"),
            QStringLiteral("Changes have been detected in images used in the website, to ensure all images load "
                           "properly, it's recommended you choose Publish All at this time"),
            {QStringLiteral("Publish All"), QStringLiteral("Quick Refresh"), localized("Cancel")});
        if (answer == Alert::ThirdButton)
            return;
        doc().setUploadImageFlag(answer == Alert::FirstButton);
    } else {
        doc().setUploadImageFlag(false);
    }
    publishAllPages();
}

// Publishes every page of the site: prepares and saves the open page, asks twice, goes through the
// pages, then builds the list of files and starts the run. The image flag must have been set by
// the caller.
void PublishCommands::publishAllPages()
{
    SKTDocument &d = doc();
    const bool responsive = EditionSettings::shared().responsiveMode;
    if (responsive)
        PreviewStaging::prepForPresentation(d, true);
    // Saved before the site's files are read, so that the open page goes out with its latest
    // edits. A document that was not loaded from a file is skipped.
    if (!d.loadedFileURL().isEmpty())
        PageFileAnswers::savePage(d, m_window.savePanel());
    // Whole-site mode has to be set before the run: the success handler uses it to look for the
    // collection's landing page and to add the note on forms without a recipient.
    d.setUploadDocumentsFlag(false);
    d.setUploadAllPagesFlag(true);
    if (!confirmFormsWithoutRecipient(formPagesWithoutRecipient(true)))
        return;

    QString text;
    if (setting(TransferKeys::server).isEmpty())
        text = localized("Proceed will upload all files. This will update files with the same names on the server.");
    else if (d.uploadImageFlag())
        text = localized("Proceed will upload all files. This will update files with the same names on the server.")
               + settingsLines();
    else
        text = localized("Quick Refresh Mode selected, only text and layout changes will be updated.\n\nProceed will "
                         "upload all files. This will update files with the same names on the server.")
               + settingsLines();
    if (Alert::run(localized("Confirm Upload"), text, {localized("Proceed"), localized("Cancel")})
        != Alert::FirstButton)
        return;

    // Runs only after the user has agreed. The site's listing and folders are read below this
    // call, so they include whatever the pass has changed.
    m_window.loopThroughPages(0);
    SiteSession &site = m_window.siteSession();
    const PublishEnvironment env = PublishEnvironment::current(site.openWebsiteFolderTempPath, site.openWebsiteFolderPath);
    QList<PublishSitePage> pages;
    // Pairs each tile with the local file to send. A responsive edition takes it from the
    // document's work folder, so "about.html" is looked for there as "about" plus ".html"; other
    // editions use the session's working stem with the same extension.
    for (const PageTileInfo &tile : site.siteIconArray) {
        const QString ext = QFileInfo(tile.pageLocalFileName).suffix();
        const QString local = responsive ? d.tempSavePathLocal() + u'/' + tile.baseName() + u'.' + ext
                                         : site.workingStem(tile) + u'.' + ext;
        pages.append({tile, local, {}});
    }
    QStringList missing;
    QString error;
    std::shared_ptr<QTemporaryDir> forms;
    // Evaluated left to right: a responsive edition skips both steps and leaves `forms` null;
    // otherwise the folder is made first and the form pages are written only if that worked.
    // Either failure fills `error`.
    if (!responsive
        && (!(forms = newPublishedFormsFolder(&error))
            || !PublishList::writePublishedFormPages(pages, site, &d, forms->path(), &error))) {
        Alert::run(QStringLiteral("Website Not Published"), error);
        return;
    }
    // Two outcomes are kept apart: `error` ends the publish, while pages in `missing` only lead to
    // a question and the rest can still go out.
    const QList<UploadItem> items = PublishList::wholeSite(pages, d.uploadImageFlag(), env, &missing, &error);
    if (!error.isEmpty()) {
        Alert::run(QStringLiteral("Website Not Published"), error);
        return;
    }
    bool proceed = true;
    reportMissingPages(missing, &proceed);
    if (!proceed)
        return;
    PublishList::transferJquery(d.tempSavePathLocal());
    // Tested after the question on missing pages, since a site whose pages are all missing can
    // also end up with an empty list.
    if (items.isEmpty()) {
        Alert::run(QStringLiteral("Website Not Published"), QStringLiteral("There is nothing to upload."));
        return;
    }
    m_items = items;
    // A run already going keeps its own forms; this one is refused.
    if (!m_run.isRunning())
        m_publishedForms = std::move(forms);
    startUpload();
}

// ------------------------------------------------------------ chosen files

void PublishCommands::selectDocumentsToUpload()
{
    SKTDocument &d = doc();
    d.setUploadItemArray({});
    m_items.clear();
    if (d.pageName().isEmpty())
        d.setPageName(PageFileSave(d).createFileName());
    // A responsive edition takes one file at a time, which fits its closing alert: that one offers
    // a link to the first item only.
    FilePanel::Request request;
    request.mode = EditionSettings::shared().responsiveMode ? FilePanel::OpenFile : FilePanel::OpenFiles;
    request.title = QStringLiteral("Please select one or multiple Files");
    request.prompt = QStringLiteral("Upload");
    const QStringList paths = FilePanel::run(request);
    if (paths.isEmpty())
        return;
    // The page name is passed along as the folder on the server, the same name the question and
    // the links to the uploaded files use.
    m_items = PublishList::chosenFiles(paths, d.pageName());
    const QString server = setting(TransferKeys::server);
    const QString text = server.isEmpty()
        ? StringTables::filled(localized("This will update files with the same names on the server.\n\nFiles will be "
                                         "uploaded into folder: %@"),
                               {d.pageName()})
        : StringTables::filled(localized("FTP server: %@.  This will update files with the same names on the "
                                         "server.\n\nFiles will be uploaded into folder: %@"),
                               {server, d.pageName()});
    if (Alert::run(localized("Confirm Upload"), text, {localized("Proceed"), localized("Cancel")})
        != Alert::FirstButton)
        return;
    // Makes the success handler show the folder address and offer links instead of opening the
    // share panel for a page.
    d.setUploadDocumentsFlag(true);
    d.setUploadAllPagesFlag(false);
    d.setFTPUploadFlag(999);
    startUpload();
}

// ------------------------------------------------------------ the run

void PublishCommands::startUpload()
{
    SKTDocument &d = doc();
    // One run at a time. The test comes before the document's item list, its counter and the
    // progress window are touched, so those keep showing the run that is going.
    if (m_run.isRunning()) {
        Alert::run(QStringLiteral("Upload In Progress"), QStringLiteral("Please wait until the current upload has finished."));
        return;
    }
    // The document gets copies of its own behind shared pointers, so changing one of its items
    // leaves m_items as it is.
    SKTUploadItemList list;
    for (const UploadItem &item : m_items)
        list.append(std::make_shared<UploadItem>(item));
    d.setUploadItemArray(list);
    if (d.pageName().isEmpty())
        d.setPageName(PageFileSave(d).createFileName());
    // The window is made once per document and used again. The cancel connection is made in the
    // same branch on purpose: outside it, each upload would add another one and a single click
    // would call cancel() several times.
    if (!DocumentWindowSlots::of(d).progressIndicatorWindowController()) {
        DocumentWindowSlots::of(d).setProgressIndicatorWindowController(std::make_shared<ProgressIndicatorWindowController>());
        connect(DocumentWindowSlots::of(d).progressIndicatorWindowController().get(),
                &ProgressIndicatorWindowController::cancelRequested, this, [this] { m_run.cancel(); });
    }
    d.setUploadCounter(0);
    DocumentWindowSlots::of(d).progressIndicatorWindowController()->showUpload(int(m_items.size()));
    // Cancel is enabled only for a run that has started. A mail picture passes an empty name
    // instead of the page name. If the start fails, the picture mark is dropped, so a later page
    // upload is not taken for a mail picture.
    if (m_run.start(m_items, m_mailPicture ? QString() : d.pageName()))
        DocumentWindowSlots::of(d).progressIndicatorWindowController()->setCancellable(true);
    else
        m_mailPicture = false;
}

// Sends the picture of an e-mail without the questions the publish commands ask. On success
// mailPictureUploaded() is emitted in place of an alert in the mail edition.
void PublishCommands::startMailPictureUpload(const QList<UploadItem> &items)
{
    // startUpload() makes the same test, but only after the two assignments below; without this
    // one they would already have replaced the items and the mark of the run that is going.
    if (m_run.isRunning()) {
        Alert::run(QStringLiteral("Upload In Progress"), QStringLiteral("Please wait until the current upload has finished."));
        return;
    }
    m_items = items;
    m_mailPicture = true;
    startUpload();
}

void PublishCommands::updateProgressBar()
{
    ProgressIndicatorWindowController *w = progressWindow();
    if (!w)
        return;
    const int k = doc().uploadCounter();
    const int n = int(m_items.size());
    // The mail edition shows a plain request to wait, without counts.
    const QString status = isMailEdition() ? QStringLiteral("Please wait...")
                                           : QStringLiteral("Please wait: %1/%2 completed").arg(k).arg(n);
    QString detail;
    // k is the number of items done, so the item at index k is the next one: with 5 items and 2
    // done, index 2 names the third. The bound also keeps the index inside the list.
    if (k < n - 1)
        detail = QStringLiteral("Uploading: %1/%2").arg(m_items.at(k).remoteFolder, m_items.at(k).remoteFileName);
    w->setUploadStep(status, detail, k);
}

void PublishCommands::updateProgressBarDoneSuccess()
{
    SKTDocument &d = doc();
    // Hidden before any alert opens, so the progress window does not stay on screen while the user
    // reads the result.
    if (ProgressIndicatorWindowController *w = progressWindow())
        w->orderOut();
    // The picture of an e-mail is in place: the mail goes on (or its code shows).
    if (std::exchange(m_mailPicture, false) && isMailEdition()) {
        // The mark is cleared by the exchange before this signal goes out, so an upload started
        // from a connected slot begins with a clean state. The mail path returns here and never
        // reaches the alerts or the share panel.
        Q_EMIT mailPictureUploaded();
        Q_EMIT uploadEnded(true);
        return;
    }
    const QString base = setting(TransferKeys::baseurl);
    QString address;
    // Without a base URL the address stays empty and the plain completion alert is used. With base
    // B, page "news" and extension "html", a page gives B/news.html and chosen files give B/news.
    if (!base.isEmpty()) {
        if (d.uploadDocumentsFlag()) {
            address = base + u'/' + d.pageName();
        } else {
            // Stored in the document, not only used here, so later uses of the publish extension
            // agree with the address shown.
            if (d.publishExt().isEmpty())
                d.setPublishExt(d.pageFileExtension());
            const QString landing = d.uploadAllPagesFlag() ? collectionIndexPage() : QString();
            address = base + u'/' + (landing.isEmpty() ? d.pageName() + u'.' + d.publishExt() : landing);
        }
    }
    // A form page that went out without a recipient is named with the news.
    const QString formNote = d.uploadAllPagesFlag() ? formsWithoutRecipientNote() : QString();
    // The blank lines belong to the note, so an alert without one does not end in empty lines.
    const QString noteLines = formNote.isEmpty() ? QString() : QStringLiteral("\n\n") + formNote;
    if (base.isEmpty()) {
        Alert::inform(QStringLiteral("Upload Complete!"), QStringLiteral("Upload has been successful completed!") + noteLines,
                   {QStringLiteral("OK")});
    } else if (d.uploadDocumentsFlag()) {
        if (EditionSettings::shared().responsiveMode) {
            // Built from the same parts as the upload: base URL, page name as folder, remote file
            // name. Spaces are escaped because the text is meant to be pasted as a link.
            const QString link = m_items.isEmpty() ? QString()
                                                   : spacesEscaped(base + u'/' + d.pageName() + u'/' + m_items.first().remoteFileName);
            if (Alert::inform(QStringLiteral("Upload Complete!"), link,
                           {QStringLiteral("Copy Link to Uploaded File"), localized("Cancel")})
                == Alert::FirstButton)
                SharingService::copyText(link);
        } else if (Alert::inform(QStringLiteral("Upload Complete!"),
                              QStringLiteral("Uploaded to the following folder:\n\n%1").arg(address),
                              {QStringLiteral("Generate Links to Uploaded Files"), localized("Cancel")})
                   == Alert::FirstButton) {
            generateLinksToUploadedDocuments();
        }
    } else {
        // Has to come first, because it creates the panel that shareWindow() returns two lines
        // below; on a first publish the slot is still empty. The link is stored in the document,
        // from where the panel's buttons read it.
        showShareWindowController();
        d.setShareLink(address);
        shareWindow()->labelTextField()->setText(QStringLiteral("Successfully published!\n\n%1").arg(address) + noteLines);
    }
    // Emitted after the alert has been answered, so listeners do not act while the user still has
    // a question open.
    Q_EMIT uploadEnded(true);
}

void PublishCommands::updateProgressBarDoneFailed()
{
    if (ProgressIndicatorWindowController *w = progressWindow())
        w->orderOut();
    // Cleared on failure as well, or the next successful page upload in the mail edition would be
    // taken for a finished mail picture.
    m_mailPicture = false;
    // A Cancel counts what the server holds, as it answered after the Cancel.
    if (Alert::run(m_run.notSentTitle(), m_run.notSentText(), {QStringLiteral("View Connection Log"), QStringLiteral("OK")})
        == Alert::FirstButton)
        showConnectionLog();
    Q_EMIT uploadEnded(false);
}

// Shows the log text the run's signals last stored in the document. The window is made on first
// use and then kept in the document's slot, so later calls refill the same one.
void PublishCommands::showConnectionLog()
{
    SKTDocument &d = doc();
    if (!DocumentWindowSlots::of(d).connectionLogController())
        DocumentWindowSlots::of(d).setConnectionLogController(std::make_shared<ConnectionLogWindowController>());
    ConnectionLogWindowController *w = DocumentWindowSlots::of(d).connectionLogController().get();
    w->setWindowTitle(QStringLiteral("Connection log"));
    w->showConnectionLog(d.connectionLog());
}

void PublishCommands::generateLinksToUploadedDocuments()
{
    const QString folder = setting(TransferKeys::baseurl) + u'/' + doc().pageName();
    for (int i = 0; i < m_items.size(); ++i) {
        const QString name = m_items.at(i).remoteFileName;
        // The boxes are stacked 50 apart and are 40 high: the first starts at y 100, the second at
        // 150, the third at 200. The visible text keeps the plain file name; only the link is
        // escaped.
        m_window.addGraphicViewTextBox(name, spacesEscaped(folder + u'/' + name), -99, QRectF(100, 100 + 50 * i, 300, 40));
    }
}

// ------------------------------------------------------------ page exports

namespace {

// Gathers what PageExport needs to know about the page. A page without a name gets one here, and
// the document keeps it.
PageExport::Page exportedPage(SKTDocument &d)
{
    if (d.pageName().isEmpty())
        d.setPageName(PageFileSave(d).createFileName());
    PageExport::Page page;
    page.workFolder = d.tempSavePathLocal();
    page.pageName = d.pageName();
    // The fallbacks build on each other: with neither extension set both become "html"; with only
    // the page extension set, the publish extension takes that one.
    page.fileExtension = d.pageFileExtension().isEmpty() ? QStringLiteral("html") : d.pageFileExtension();
    page.publishExt = d.publishExt().isEmpty() ? page.fileExtension : d.publishExt();
    return page;
}

// `publishedForm` also writes the page as Publish does, handler included.
bool bringUpToDate(SKTDocument &d, QString *error, bool publishedForm = false)
{
    // The first pass always runs. The second one, with the flag on, is added only for a responsive
    // edition or when the published form is wanted.
    if (!PreviewStaging::prepForPresentation(d, false, error))
        return false;
    if (!EditionSettings::shared().responsiveMode && !publishedForm)
        return true;
    if (publishedForm)
        d.setFTPUploadFlag(999);
    const bool ok = PreviewStaging::prepForPresentation(d, true, error);
    // Set back before the result is returned, so a failed pass does not leave the document in
    // publish mode.
    d.setFTPUploadFlag(0);
    return ok;
}

} // namespace

// Exports the open page with its files into a chosen folder. All questions about page and folder
// come before anything is written, and an earlier export is removed only after the user has chosen
// Replace.
void PublishCommands::exportFileTo()
{
    if (!confirmUnsaved(true) || !confirmFormsWithoutRecipient(formPagesWithoutRecipient(false)))
        return;
    const QString folder = FilePanel::chooseFolder(QStringLiteral("Select location for export"), {}, QStringLiteral("Export"));
    if (folder.isEmpty())
        return;
    SKTDocument &d = doc();
    QString error;
    // Declared outside the block because the presentation object lives only until the closing
    // brace; the result is needed after that, when the alerts and the copying follow.
    bool prepared = false;
    {
        // The folder gets the script copies, so the page links them; a
        // form page goes out with its mail handler, as published.
        const PreviewStaging::PresentationMode presenting(d);
        prepared = bringUpToDate(d, &error, d.isFormPage());
    }
    if (!prepared) {
        Alert::run(kExportFailed, error);
        return;
    }
    const PageExport::Page page = exportedPage(d);
    // Built on the page as prepared above. Without a conflict the export goes ahead with no
    // further question.
    if (PageExport::folderExportConflicts(page, folder)) {
        QString text = QStringLiteral("File with the same name exists already, would you like to replace?\n\nExport will "
                                      "output document source file as well as a folder with the same name containing "
                                      "image files used on the web page.");
        if (PageGenerator::needImagePopupScript(d))
            text += QStringLiteral("\n\nThis document uses jQuery scripts, a set of jQuery files will also be exported if "
                                   "they're not already available at this location.");
        if (Alert::run(QStringLiteral("File Name Conflict"), text, {QStringLiteral("Replace"), localized("Cancel")})
            != Alert::FirstButton)
            return;
        // The earlier export is removed as a whole before the new one is written, so files the
        // page no longer uses do not stay behind. If that fails, nothing new is written.
        if (!PageExport::removeEarlierExport(page, folder, &error)) {
            Alert::run(kExportFailed, error);
            return;
        }
    }
    const QString resources = Bundle::resourcePath();
    const QString templates = resources + u'/' + EditionSettings::shared().templateFolderName;
    if (!PageExport::exportPageToFolder(page, folder, templates, resources, &error)) {
        Alert::run(kExportFailed, error);
        return;
    }
    // Return closes the news; showing the folder is asked for.
    if (Alert::inform(QStringLiteral("Export Complete"), formsWithoutRecipientNote(),
                      {QStringLiteral("Show Folder With Export Files"), QStringLiteral("OK")}, 1)
        == Alert::FirstButton)
        Workspace::openFile(folder);
}

void PublishCommands::exportZip()
{
    if (!confirmUnsaved(true))
        return;
    SKTDocument &d = doc();
    // The suggested name is only computed here. For a page without a name, the document itself
    // gets one later, in exportedPage().
    const QString name = (d.pageName().isEmpty() ? PageFileSave(d).createFileName() : d.pageName()) + QStringLiteral("_MailChimpExport");
    QString archive = FilePanel::saveFile(QStringLiteral("Export"), {}, name, {QStringLiteral("zip"), QStringLiteral("ZIP")});
    if (archive.isEmpty())
        return;
    // Done after the panel because the user can type a name without the extension.
    archive = PageExport::withExtension(archive, QStringLiteral("zip"));
    QString error;
    if (!bringUpToDate(d, &error)) {
        Alert::run(kExportFailed, error);
        return;
    }
    const QString staging = PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
    // The files are gathered in the scratch folder and packed from there. Only a failure is
    // announced; a finished archive ends the command without an alert.
    if (!PageExport::exportMarketingArchive(exportedPage(d), staging, archive, &error)) {
        qCWarning(lcPublish) << "zip failed" << error;
        Alert::run(kExportFailed, error);
    }
}

void PublishCommands::exportDesignFile()
{
    SKTDocument &d = doc();
    const PageExport::Page page = exportedPage(d);
    const EditionSettings &e = EditionSettings::shared();
    QStringList types;
    // An edition with a legacy extension lists it first, and the first entry is the one passed on
    // for the chosen name. The list is never empty, since the current extension is always added.
    if (!e.legacyPageDocumentExtension.isEmpty())
        types << e.legacyPageDocumentExtension;
    types << e.pageDocumentExtension;
    QString target = FilePanel::saveFile(QStringLiteral("Export Design File"), {}, page.pageName, types);
    if (target.isEmpty())
        return;
    target = PageExport::withExtension(target, types.first());
    QString error;
    if (!PageExport::exportDesignFile(page, e.responsiveMode, target, &error))
        Alert::run(kExportFailed, error);
}

// Writes the page as one PDF, PNG or JPEG file. `format` is an ImageFormat value and also the
// index into the table of file types, so it must be one of the three.
void PublishCommands::exportPageImage(int format)
{
    const auto f = PageExport::ImageFormat(format);
    // The rows have to stay in the order of the ImageFormat values, because the format number
    // picks its row directly.
    static const QList<QStringList> types{{QStringLiteral("PDF")},
                                          {QStringLiteral("PNG"), QStringLiteral("png")},
                                          {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("jpg"),
                                           QStringLiteral("jpeg")}};
    SKTDocument &d = doc();
    if (d.pageName().isEmpty())
        d.setPageName(PageFileSave(d).createFileName());
    QString path = FilePanel::saveFile(QStringLiteral("Export"), {}, d.pageName(), types.at(format));
    if (path.isEmpty())
        return;
    path = PageExport::withExtension(path, PageExport::defaultExtension(f));
    // Done before the page is drawn, so the picture is not taken while objects are still selected.
    // It comes after the file panel, so a cancelled export leaves the selection alone.
    m_window.deSelectAllObjects();
    QString error;
    if (!PageExport::writePageImage(PageExport::generatePNG(d, false), f, path, &error))
        Alert::run(kExportFailed, error);
}

// Takes no argument, as do the PNG and JPEG variants, so that the share panel can hold all three
// as plain member function pointers.
void PublishCommands::exportPDFPage()
{
    exportPageImage(int(PageExport::ImageFormat::PDF));
}

void PublishCommands::exportPNGPage()
{
    exportPageImage(int(PageExport::ImageFormat::PNG));
}

void PublishCommands::exportJPEGPage()
{
    exportPageImage(int(PageExport::ImageFormat::JPEG));
}

// ------------------------------------------------------------ site source files

void PublishCommands::exportAllFileTo()
{
    SiteSession &site = m_window.siteSession();
    if (site.siteIconArray.isEmpty())
        return;
    if (!confirmFormsWithoutRecipient(formPagesWithoutRecipient(true)))
        return;
    const QString chosen = FilePanel::chooseFolder(QStringLiteral("Select location for export"), {}, QStringLiteral("Export"));
    if (chosen.isEmpty())
        return;
    // What the worker reads is copied now: the listing may be rebuilt meanwhile.
    PageExport::SiteSnapshot snapshot{site.openWebsiteFolderPath, site.openWebsiteFolderTempPath, site.siteIconArray, {}};
    // Stays null in a responsive edition. Otherwise the worker's lambda takes a share of it, which
    // keeps the written forms on disk until the export has read them.
    std::shared_ptr<QTemporaryDir> forms;
    if (!EditionSettings::shared().responsiveMode) {
        // Form pages go out as published, each with its mail handler.
        QList<PublishSitePage> pages;
        for (const PageTileInfo &tile : site.siteIconArray)
            pages.append({tile, site.openWebsiteFolderTempPath + u'/' + tile.pageLocalFileName, {}});
        QString error;
        if (!(forms = newPublishedFormsFolder(&error))
            || !PublishList::writePublishedFormPages(pages, site, &doc(), forms->path(), &error)) {
            Alert::run(kExportFailed, error);
            return;
        }
        // Only pages for which a published form was written are entered, keyed by local file name;
        // the others are exported from their own files. as_const keeps the loop from detaching the
        // list.
        for (const PublishSitePage &page : std::as_const(pages))
            if (!page.publishedForm.isEmpty())
                snapshot.publishedForms.insert(page.tile.pageLocalFileName, page.publishedForm);
    }
    const QString folder = PageExport::siteExportFolder(snapshot, chosen);
    // exists() follows a symbolic link and is false when its target is gone, so the link itself is
    // tested too; otherwise a dangling link with this name would go unnoticed.
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink()) {
        const QString text = QStringLiteral("File or folder with the same name exists already, would you like to "
                                            "replace?\n\nExport will output a folder named \"%1\" containing all files")
                                 .arg(QFileInfo(folder).fileName());
        if (Alert::run(QStringLiteral("File Name Conflict"), text, {QStringLiteral("Replace"), localized("Cancel")})
            != Alert::FirstButton)
            return;
        // Removed before the worker starts, so the export begins with a free name. On failure the
        // job ends here and is reported as ended without success.
        if (!PagePackage::removePath(folder)) {
            Alert::run(kExportFailed, QStringLiteral("%1 could not be replaced.").arg(folder));
            Q_EMIT siteExportEnded(false);
            return;
        }
    }
    // Counted on the main thread before the worker starts and taken back there when it reports, so
    // the counter needs no lock.
    ++m_siteExports;
    // The window, and this object with it, may be closed while the worker is copying. The guarded
    // pointer then turns null instead of dangling.
    QPointer<PublishCommands> self(this);
    const QString note = formsWithoutRecipientNote();
    // Everything the worker needs is captured by value; it reads no member of this object. The
    // lambda is mutable so that its share of the forms' folder can be moved on to the closing
    // step.
    QThread *worker = QThread::create([self, snapshot, folder, note, forms]() mutable {
        QString error;
        const bool ok = PageExport::exportSiteSource(snapshot, folder, &error);
        // The forms' folder goes on the main thread once the export has ended.
        QMetaObject::invokeMethod(
            qApp,
            [self, ok, error, folder, note, forms = std::move(forms)] {
                // The closing step is posted to the application object, so it runs even when this
                // one is gone. It then skips the news, and the forms' folder is still released
                // with the lambda.
                if (!self)
                    return;
                // Taken back before the alert opens: the export has ended, even if the user leaves
                // the news standing.
                --self->m_siteExports;
                if (!ok) {
                    Alert::run(kExportFailed, error);
                } else if (Alert::inform(QStringLiteral("Export Complete"), note,
                                         {QStringLiteral("Show Exported Folder"), QStringLiteral("OK")}, 1)
                           == Alert::FirstButton) {
                    Workspace::openFile(folder);
                }
                Q_EMIT self->siteExportEnded(ok);
            },
            Qt::QueuedConnection);
    });
    // Nothing else owns the thread object, so it deletes itself once it has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// ------------------------------------------------------------ sharing

void PublishCommands::showShareWindowController()
{
    SKTDocument &d = doc();
    if (!DocumentWindowSlots::of(d).shareWindowController()) {
        // The window may take the panel down with it first.
        auto *raw = new ShareWindowController(EditionSettings::shared().edition(), m_window.mainWindow());
        QPointer<ShareWindowController> guard(raw);
        // The panel has two possible ends: as a child of the main window or through the slot's
        // last shared pointer. The guard is null if the window has already deleted it, so this
        // deleter then does nothing; a plain delete would free it twice.
        auto panel = std::shared_ptr<ShareWindowController>(raw, [guard](ShareWindowController *) {
            if (guard)
                guard->deleteLater();
        });
        // Makes an action that hides the panel before it runs the given command, so the panel does
        // not stand in front of the file panel that command opens.
        auto closeThen = [this](void (PublishCommands::*f)()) {
            return [this, f] {
                shareWindow()->hidePanel();
                (this->*f)();
            };
        };
        panel->setActions({
            {QStringLiteral("launchInSafari"), [this] { launchInSafari(); }},
            {QStringLiteral("sendShareLinkToClipboard"), [this] { sendShareLinkToClipboard(); }},
            {QStringLiteral("sendShareImageToClipboard"), [this] { sendShareImageToClipboard(); }},
            {QStringLiteral("shareOnTwitter"), [this] { shareOnTwitter(); }},
            {QStringLiteral("shareOnFacebook"), [this] { shareOnFacebook(); }},
            {QStringLiteral("shareByEmail:"), [this] { shareByEmail(); }},
            {QStringLiteral("rateApp"), [this] { rateApp(); }},
            {QStringLiteral("exportPNGPageFromShare"), closeThen(&PublishCommands::exportPNGPage)},
            {QStringLiteral("exportJPEGPageFromShare"), closeThen(&PublishCommands::exportJPEGPage)},
            {QStringLiteral("exportPDFPageFromShare"), closeThen(&PublishCommands::exportPDFPage)},
            {QStringLiteral("exportAllPDF"), [this] {
                 shareWindow()->hidePanel();
                 PrintCommands::of(m_window)->generateTruePDFFile();
             }},
            {QStringLiteral("exportAllPDFFast"), [this] {
                 shareWindow()->hidePanel();
                 if (Alert::run(QStringLiteral("Fast Export"),
                                QStringLiteral("The fast export option generates based on cached PDF pages.\n\nThis "
                                               "option works best for large books where edits are made to existing "
                                               "pages (without changes to the base template). \n\nIf you're making "
                                               "changes that involves a full book refresh, please use \"Save as PDF "
                                               "Book\"."),
                                {localized("Proceed"), localized("Cancel")})
                     != Alert::FirstButton)
                     return;
                 // The open page is saved first, so that the fast export finds its latest edits in
                 // the file.
                 PageFileAnswers::savePage(doc(), m_window.savePanel());
                 PrintCommands::of(m_window)->generateTruePDFFileFast();
             }},
        });
        // Has to be stored before the showPanel() call below, because shareWindow() reads the
        // panel from this slot.
        DocumentWindowSlots::of(d).setShareWindowController(panel);
    }
    shareWindow()->showPanel();
}

void PublishCommands::unavailable(const QString &what)
{
    Alert::run(QStringLiteral("Not Available"), QStringLiteral("%1 is not available in this version.").arg(what));
}

void PublishCommands::launchInSafari()
{
    // Does nothing while the document has no link, for example before its first publish with a
    // base URL.
    const QString link = doc().shareLink();
    if (!link.isEmpty())
        Workspace::openURL(QUrl(link));
}

void PublishCommands::sendShareLinkToClipboard()
{
    SharingService::copyText(doc().shareLink());
    Alert::inform(QStringLiteral("Copied to Clipboard"), doc().shareLink(), {QStringLiteral("OK")});
}

void PublishCommands::sendShareImageToClipboard()
{
    // Uses the same page picture as the image export, drawn afresh at the time of the click.
    SharingService::copyImage(PageExport::generatePNG(doc(), false));
    Alert::inform(QStringLiteral("Copied to Clipboard"), QString(), {QStringLiteral("OK")});
}

void PublishCommands::shareOnTwitter()
{
    SKTDocument &d = doc();
    if (d.shareLink().isNull())
        d.setShareLink(QStringLiteral(""));
    QString text = d.shareLink();
    // Two editions put a sentence in front of the link; the others share the link alone.
    if (EditionFamily::is(EditionFamily::Family::BraskWebPages))
        text = QStringLiteral("Check out new web page designed using Brask on my Mac:\n%1").arg(d.shareLink());
    else if (EditionFamily::is(EditionFamily::Family::BraskWebForms))
        text = QStringLiteral("Check out new web form designed using Brask on my Mac:\n%1").arg(d.shareLink());
    SharingService::shareOnTwitter(text);
}

void PublishCommands::shareOnFacebook()
{
    if (doc().shareLink().isNull())
        doc().setShareLink(QStringLiteral(""));
    SharingService::shareOnFacebook(doc().shareLink());
}

void PublishCommands::shareByEmail()
{
    if (doc().shareLink().isNull())
        doc().setShareLink(QStringLiteral(""));
    SharingService::shareByEmail(QStringLiteral("Shared work from %1").arg(EditionSettings::shared().editionName()),
                                 doc().shareLink());
}

void PublishCommands::rateApp()
{
    // The command can also run without a share panel, so the pointer is tested; an open panel is
    // hidden before the question appears.
    if (ShareWindowController *w = shareWindow())
        w->hidePanel();
    if (Alert::run(QStringLiteral("Rate Our App"),
                   QStringLiteral("If you enjoy using this app, would you mind taking a moment to rate it?  Thanks for "
                                  "your support!"),
                   {QStringLiteral("Rate App"), QStringLiteral("Cancel")})
        == Alert::FirstButton) {
        const QString link = EditionSettings::shared().rateAppLink;
        // An edition without a rating link ends here quietly, even after the user agreed.
        if (!link.isEmpty())
            Workspace::openURL(QUrl(link));
    }
}
