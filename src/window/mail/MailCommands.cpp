// The e-mail commands of a document window and the send that they start.
#include "window/mail/MailCommands.h"

#include "window/ApplicationOwned.h"

#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "htmlgen/ResponsiveTextSupport.h"
#include "mail/ImageMapEmail.h"
#include "mail/MailImageHosting.h"
#include "mail/MailSendJob.h"
#include "mail/MailSettings.h"
#include "mail/SavedMailingLists.h"
#include "mail/SentMailRecords.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "pagefile/PageWorkFolder.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Alert.h"
#include "platform/CloudStorageClient.h"
#include "platform/Logging.h"
#include "platform/Repeats.h"
#include "platform/SecretStore.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "publish/PageExport.h"
#include "publish/TransferSettings.h"
#include "window/DocumentWindows.h"
#include "window/site/PublishCommands.h"
#include "window/JobWindow.h"
#include "canvas/SKTGraphicView.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/mail/ImageSettingsWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/mail/MailSettingWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/mail/ReviewMailDataWindowController.h"
#include "window/mail/SavedMailingListWindowController.h"
#include "window/dialogs/SourceCodeWindowController.h"

#include <QMainWindow>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QUrlQuery>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

// The place for the files a send writes: the edition's own work folder if it names one, else the
// system's temporary folder. uploadPNG() saves the page picture here and prepareAndReview() writes
// the image-map page here. Both have to ask this function, because the page can only find its
// picture by file name when the two lie side by side.
QString tempWorkFolder()
{
    const QString folder = EditionSettings::shared().tempWorkFolderPath;
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

} // namespace

namespace {

// The cloud storage signed in to, shared by every window and held by the
// application: its client is made at the first sign-in; `signInBusy` is set
// while a sign-in's token exchange runs on its worker.
struct ApplicationCloudStorage
{
    std::unique_ptr<CloudStorageClient> client;
    // Set before the worker thread starts and cleared in the callback queued back to the
    // application object, so the worker itself never touches the flag.
    bool signInBusy = false;
};

ApplicationCloudStorage &applicationCloudStorage()
{
    return applicationOwned<ApplicationCloudStorage>();
}

} // namespace

// The main window is the parent: Qt deletes the commands with the window, and of() can find them
// there with findChild().
MailCommands::MailCommands(JobWindow *window) : QObject(window->mainWindow()), m_window(window)
{
    setObjectName(QStringLiteral("mailCommands"));
    // "contactUpdatedMail" reaches every document: its recipient sheet shows the lists again.
    QPointer<MailCommands> self(this);
    // The document holds this callback and may outlive the commands, so it goes through a guarded
    // pointer and does nothing once they are gone.
    doc().setRecipientListRefresher([self] {
        if (self)
            self->refreshRecipientList();
    });
    // An FTP upload of the page picture is run by the publish commands. Their signal brings
    // control back here, to the point where uploadPNG() left off.
    if (PublishCommands *publish = window->publishCommands())
        connect(publish, &PublishCommands::mailPictureUploaded, this, &MailCommands::continueAfterHosting);
}

MailCommands::~MailCommands()
{
    // The job is a child of this object and is destroyed only after this body has run, so a send
    // still under way is told to stop first.
    if (m_job)
        m_job->cancel();
}

MailSendJob *MailCommands::sendJob() const
{
    return m_job;
}

MailRecipientWindowController *MailCommands::recipientController() const
{
    return m_recipients;
}

ReviewMailDataWindowController *MailCommands::reviewMailDataWindowController() const
{
    return m_review;
}

SKTDocument &MailCommands::doc() const
{
    return *m_window->document();
}

// Finds the commands by way of the document's window. The result is null when the document has no
// window or the window holds no mail commands, so callers have to check it.
MailCommands *MailCommands::of(const SKTDocument &document)
{
    QWidget *window = DocumentWindows::documentWindow(document);
    return window ? window->findChild<MailCommands *>() : nullptr;
}

// Decides which way a mail is made. In this edition the mail is one picture of the page with link
// areas, so a send passes through uploadPNG() first; otherwise the page's own generated HTML is
// sent with its pictures.
bool MailCommands::isImageMapEdition()
{
    return EditionFamily::is(EditionFamily::Family::ImageMapMail);
}

bool MailCommands::isMailEdition()
{
    return EditionFamily::is(EditionFamily::Family::Mail);
}

// The list is built anew at each call, and perform() asks an entry's condition at the moment of
// use. The closures hold this object and the window as plain pointers, so a list must not be kept
// longer than they live.
std::vector<MailCommands::Command> MailCommands::commands()
{
    JobWindow *w = m_window;
    auto pageOpen = [w] { return !w->isDetached(); };
    std::vector<Command> items;
    items.push_back({localized("Sender Settings..."), QStringLiteral("showMailSettings:"), [this] { showMailSettings(); },
                     [] { return true; }});
    // The image-map edition has to make and host its picture before there is any code to send,
    // which getReadyToSendEmail() sees to. The command is off while a send runs, because a window
    // has one job.
    items.push_back({localized("Send E-mail..."), QStringLiteral("sendHTMLEmail:"),
                     [this] {
                         if (isImageMapEdition())
                             getReadyToSendEmail();
                         else
                             sendHTMLEmail();
                     },
                     [this, pageOpen] { return pageOpen() && !isSending(); }});
    items.push_back({localized("Recipients..."), QStringLiteral("showRecipientSettings:"),
                     [this] { showRecipientSettings(); }, pageOpen});
    items.push_back({localized("Mailing Lists..."), QStringLiteral("toggleSavedMailingListDrawer:"),
                     [this] { toggleSavedMailingListDrawer(); }, [] { return true; }});
    items.push_back({localized("Image Settings..."), QStringLiteral("showImageSettings:"),
                     [this] { showImageSettings(); }, [] { return true; }});
    return items;
}

// True means that the command was found and started, not that it succeeded: a send reports its end
// later through sendEnded. False covers both an unknown selector and a disabled command.
bool MailCommands::perform(const QString &selector)
{
    for (const Command &c : commands())
        if (c.selector == selector) {
            // An entry without a condition counts as enabled.
            if (c.isEnabled && !c.isEnabled())
                return false;
            c.perform();
            return true;
        }
    return false;
}

// ------------------------------------------------------------ windows

void MailCommands::showMailSettings()
{
    MailSettingWindowController::showMailSettings(m_window->mainWindow());
}

// The sheet is made at first need and then kept. From that moment its fields, and no longer the
// stored lists, are what prepareAndReview() reads. The buttons are connected where the sheet is
// made, so each has one connection per sheet however often it is opened.
MailRecipientWindowController *MailCommands::ensureRecipientController()
{
    if (!m_recipients) {
        m_recipients = new MailRecipientWindowController(m_window->mainWindow());
        connect(m_recipients->sendMailButton(), &QPushButton::clicked, this, &MailCommands::getReadyToSendEmail);
        // Cancel closes the sheet with 1, the same code that prepareAndReview() uses when a send
        // goes ahead, so the dialog's result does not tell the two apart.
        connect(m_recipients->cancelButton(), &QPushButton::clicked, m_recipients.data(),
                [r = m_recipients.data()] { r->done(1); });
    }
    return m_recipients;
}

void MailCommands::showRecipientSettings()
{
    MailRecipientWindowController *r = ensureRecipientController();
    UserDefaults &d = UserDefaults::standard();
    r->mailStorageOptionTextField()->setText(
        localized("Mail Storage Option Selected: %1")
            .arg(MailImageHosting::recipientSheetLabel(MailImageHosting::option(d))));
    // A stored subject, even an empty one, replaces the text in the field. If none was ever stored
    // the field stays as it is, so a subject typed earlier survives a reopening of the sheet.
    if (d.objectForKey(MailKeys::mailSubject).isValid())
        r->mailSubjectTextField()->setText(d.stringForKey(MailKeys::mailSubject));
    r->refreshRecipientList();
    r->open();
    r->raise();
}

void MailCommands::refreshRecipientList()
{
    // Without a sheet there is nothing to bring up to date: showRecipientSettings() refreshes the
    // lists whenever it opens one.
    if (m_recipients)
        m_recipients->refreshRecipientList();
}

void MailCommands::toggleSavedMailingListDrawer()
{
    SavedMailingListWindowController::showSavedLists(m_window->mainWindow());
}

void MailCommands::showImageSettings()
{
    ImageSettingsWindowController *sheet = ImageSettingsWindowController::launchImageSettingsModalSheet(m_window->mainWindow());
    // Drops every earlier receiver of this signal before connecting again. With a sheet that is
    // used a second time, one click would otherwise open the publishing settings once for each
    // earlier opening.
    disconnect(sheet, &ImageSettingsWindowController::publishingSettingsRequested, nullptr, nullptr);
    // The commands belong to the window: they go with it.
    connect(sheet, &ImageSettingsWindowController::publishingSettingsRequested, this, [this] {
        if (PublishCommands *publish = m_window->publishCommands())
            publish->showPreferencesPanel();
    });
}

void MailCommands::showMailSourceCode()
{
    // The flag turns the shared path from sending to showing: continueAfterHosting() reads it and
    // opens the source window instead of the send. It has to be set before uploadPNG(), which gets
    // there before it returns when the picture is an attachment.
    doc().setShowCodeOnlyFlag(true);
    uploadPNG();
}

// ------------------------------------------------------------ the send

void MailCommands::stopWithMessage(const QString &title, const QString &text)
{
    // The progress window goes before the alert, since nothing is running while the user reads.
    // sendEnded follows when the alert has been answered, so listeners do not act behind an open
    // message.
    ProgressIndicatorWindowController::dismiss();
    Alert::run(title, text, {localized("OK")});
    Q_EMIT sendEnded(false);
}

void MailCommands::getReadyToSendEmail()
{
    // The sheet's header, footer and tooltip go into the document before any code is made, because
    // generateEmailCode() reads them there. Without a sheet the document keeps the texts it has.
    if (m_recipients) {
        doc().setMailHeader(m_recipients->headerTextView() ? m_recipients->headerTextView()->toPlainText() : QString());
        doc().setMailFooter(m_recipients->footerTextView() ? m_recipients->footerTextView()->toPlainText() : QString());
        doc().setMailTooltipText(m_recipients->tooltipTextView() ? m_recipients->tooltipTextView()->toPlainText()
                                                                 : QString());
    }
    if (isImageMapEdition()) {
        // A source view that stopped early, for instance at a failed upload, leaves the flag set.
        // Cleared here, it cannot turn this send into another source view.
        doc().setShowCodeOnlyFlag(false);
        uploadPNG();
    } else {
        sendHTMLEmail();
    }
}

void MailCommands::sendHTMLEmail()
{
    prepareAndReview(nullptr);
}

// The edit takes the place of the generated code for this one send. It is handed on by pointer so
// that "no edit" and "an empty edit" stay different: null makes prepareAndReview() generate the
// code, while an empty edit of an image-map mail is refused.
void MailCommands::saveEditsAndSendHTMLEmailNow(const QString &editedHtml)
{
    // Tested here as well as in prepareAndReview(), because the progress window opened next would
    // otherwise disturb the display of the send that is running.
    if (isSending())
        return;
    ProgressIndicatorWindowController::show(false);
    prepareAndReview(&editedHtml);
}

// Checks the settings, recipients and subject, writes the page to disk, tests that its pictures
// can be carried and opens the review. Nothing is sent before the review's Send button calls
// sendPreparedMail(), which takes its input from m_subject, m_lists, m_htmlPath and
// m_embedFolders. Every early return except the one for a running send has reported
// sendEnded(false).
void MailCommands::prepareAndReview(const QString *editedHtml)
{
    if (isSending())
        return;
    // Only the dialog is closed here; its fields are still read further down if the sheet exists.
    if (m_recipients)
        m_recipients->done(1);
    SKTDocument &d = doc();
    UserDefaults &defaults = UserDefaults::standard();
    const QString reason = MailSettings::incompleteReason(defaults);
    // Stored even when it is empty, so that the reason of an earlier attempt does not stay in the
    // document.
    d.setSendMailInCompleteString(reason);
    if (!reason.isEmpty()) {
        ProgressIndicatorWindowController::dismiss();
        const int answer = Alert::run(
            localized("Sender SMTP Settings Incomplete"),
            QStringLiteral("%1\n%2").arg(localized("SMTP Settings contain information about your email.  Please check "
                                                   "to ensure this setting is complete with your email and accurate "
                                                   "mail server information."),
                                         reason),
            {localized("Check SMTP Settings"), localized("Dismiss")});
        if (answer == Alert::FirstButton)
            showMailSettings();
        Q_EMIT sendEnded(false);
        return;
    }
    // The lists as shown (the sheet) or as stored (no sheet yet).
    QString to = defaults.stringForKey(MailKeys::toList);
    QString cc = defaults.stringForKey(MailKeys::ccList);
    QString bcc = defaults.stringForKey(MailKeys::bccList);
    m_subject = defaults.stringForKey(MailKeys::mailSubject);
    if (m_recipients) {
        to = m_recipients->toFieldTextView()->toPlainText();
        cc = m_recipients->ccFieldTextView()->toPlainText();
        bcc = m_recipients->bccFieldTextView()->toPlainText();
        m_subject = m_recipients->mailSubjectTextField()->text();
    }
    QString error;
    RecipientLists lists;
    // The texts are parsed once. The review and the send both work on the resulting lists, so
    // typing in the sheet after this point does not change the mail under review.
    if (!Recipients::parse(to, cc, bcc, &lists, &error)) {
        stopWithMessage(localized("Invalid Recipient"), error);
        return;
    }
    // The subject becomes one field of the mail's header, and there a line break ends the field:
    // the text after it would be read as a further header line.
    if (m_subject.contains(u'\r') || m_subject.contains(u'\n')) {
        stopWithMessage(localized("Invalid Subject"), localized("The subject must be one line."));
        return;
    }
    // The e-mail's HTML, made here on the main thread: the worker only reads files.
    m_embedFolders.clear();
    if (isImageMapEdition()) {
        // The code names the page picture by its bare file name: it is written beside it.
        const QString html = editedHtml ? *editedHtml : generateEmailCode(&error);
        // Code made of blanks and line breaks alone counts as empty. An edit that the user emptied
        // brings no error text of its own, hence the general sentence.
        if (html.trimmed().isEmpty()) {
            stopWithMessage(localized("E-mail Not Sent"),
                            error.isEmpty() ? localized("The e-mail's code is empty.") : error);
            return;
        }
        m_htmlPath = ImageMapEmail::writeFile(tempWorkFolder(), html, &error);
        // uploadPNG() left the picture in this folder; naming the folder lets the picture be found
        // when the message is built.
        m_embedFolders << tempWorkFolder();
    } else {
        // A local object, so it is destroyed at the end of this block, on the early returns as
        // well.
        PreviewStaging::PresentationMode presentation(d);
        if (!PreviewStaging::prepForPresentation(d, true, &error)) {
            stopWithMessage(localized("E-mail Not Sent"), error);
            return;
        }
        // A page without an extension of its own is taken as html. Folder, name and extension
        // together have to give the file that the staging wrote, or the existence test below ends
        // the send.
        const QString ext = d.pageFileExtension().isEmpty() ? QStringLiteral("html") : d.pageFileExtension();
        m_htmlPath = PageWorkFolder(d.tempSavePathLocal(), d.pageName(), ext).pageFile();
        // Edited code replaces the generated page; its pictures stay beside it.
        if (editedHtml) {
            // Written as UTF-8, the encoding in which fillReview() reads the page back. If the
            // file cannot be opened or written the send stops, rather than mailing the generated
            // page in place of the user's edit.
            QFile file(m_htmlPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(editedHtml->toUtf8()) < 0) {
                stopWithMessage(localized("E-mail Not Sent"), file.errorString());
                return;
            }
        }
    }
    // Both ways of making the page meet here. An empty path and a path with no file behind it are
    // caught alike.
    if (m_htmlPath.isEmpty() || !QFileInfo::exists(m_htmlPath)) {
        stopWithMessage(localized("E-mail Not Sent"),
                        error.isEmpty() ? localized("The e-mail's page could not be written.") : error);
        return;
    }
    // Every picture travels in the mail or is on the web: a reader never
    // gets a broken one.
    MailMessage probe;
    // This message is never sent. Page and folders are filled in as they will be for the real one,
    // so that the question about its pictures gets the same answer.
    probe.htmlPath = m_htmlPath;
    probe.embedFolders = m_embedFolders;
    if (const QStringList missing = MimeBuilder::picturesNotCarried(probe); !missing.isEmpty()) {
        stopWithMessage(localized("E-mail Not Sent"), MimeBuilder::picturesMissingText(missing));
        return;
    }
    // Taken over only after the last check that can stop the preparation; until then the lists of
    // an earlier review stay in place.
    m_lists = lists;
    // The window is made once and filled again for each send. Connecting its buttons at every send
    // would call sendPreparedMail() several times for one click.
    if (!m_review) {
        m_review = new ReviewMailDataWindowController(m_window->mainWindow());
        connect(m_review->sendButton(), &QPushButton::clicked, this, &MailCommands::sendPreparedMail);
        connect(m_review->cancelButton(), &QPushButton::clicked, m_review.data(),
                [r = m_review.data()] { r->done(0); });
        connect(m_review->moveToBccButton(), &QPushButton::clicked, this, &MailCommands::moveListAddressesToBcc);
    }
    fillReview();
    // The edited send showed progress while it prepared; the review comes next.
    ProgressIndicatorWindowController::dismiss();
    m_review->show();
    m_review->raise();
}

// Every To, CC and BCC text of the saved mailing lists.
static QStringList savedListTexts()
{
    QStringList texts;
    // Loaded from the settings at each call, so a list saved or deleted since the last review is
    // taken into account.
    for (const SavedMailingList &list : SavedMailingLists::load(UserDefaults::standard()))
        texts << list.to << list.cc << list.bcc;
    return texts;
}

// Whether the window's menus offer the address book that makes personalised copies.
static bool offersPersonalisedCopies(QMainWindow *window)
{
    // A std::function because the search calls itself for submenus through the captured reference.
    // A hidden action is passed over together with its submenu: a command below a hidden menu is
    // not on offer to the user.
    const std::function<bool(const QList<QAction *> &)> shown = [&shown](const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            if (!a->isVisible())
                continue;
            if (a->property("selector").toString() == QLatin1String("showContacts:"))
                return true;
            if (a->menu() && shown(a->menu()->actions()))
                return true;
        }
        return false;
    };
    return window && window->menuBar() && shown(window->menuBar()->actions());
}

// Rebuilds the text and all warnings from m_lists, m_subject and the written page.
// moveListAddressesToBcc() calls it a second time, so nothing may be carried over from the last
// filling.
void MailCommands::fillReview()
{
    const MailAccount account = MailSettings::load();
    m_review->textView()->setPlainText(
        Recipients::reviewText(m_lists, account.senderName, account.senderAddress, m_subject));
    QStringList warnings;
    const QStringList shown = Recipients::savedListAddressesShown(m_lists, savedListTexts());
    // A single address does not give away who else is on a list, so the warning begins at two.
    // With 1 address shown, neither this test nor the one at the end of the method holds; with 2,
    // both do.
    if (shown.size() > 1)
        warnings << localized("%1 addresses of a saved mailing list are in To or CC: every recipient will see all "
                              "of them. Move them to BCC to keep them private.")
                        .arg(shown.size());
    // The tags as typed on the canvas (an image-map mail draws them into its
    // picture) and as written in the mail's code.
    QString design = m_subject;
    // Subject, canvas texts and page code are joined into one text, so a tag is found wherever it
    // stands. Each canvas text begins on a new line and cannot run together with the one before it
    // into something that looks like a tag.
    for (const auto &graphic : doc().graphics())
        if (const auto text = std::dynamic_pointer_cast<SKTText>(graphic))
            design += u'\n' + text->textString();
    QFile page(m_htmlPath);
    // At most 16 * 1024 * 1024 = 16,777,216 bytes are read, so a huge page does not fill the
    // memory; a tag further down is not reported. If the page cannot be opened, the search rests
    // on the subject and the canvas alone.
    if (page.open(QIODevice::ReadOnly))
        design += QString::fromUtf8(page.read(16 * 1024 * 1024));
    // The edition's own tags go first; the built-in table serves when the edition names none.
    QStringList tags = EditionSettings::shared().personalizationTags;
    if (tags.isEmpty())
        tags = EditionTables::personalizationTags(true);
    const QStringList unfilled = Recipients::mergeTagsIn(design, tags);
    if (!unfilled.isEmpty()) {
        // Only where a menu makes personalised copies can the user have them filled.
        const QString what = offersPersonalisedCopies(m_window->mainWindow())
            ? localized("Every recipient will see them as written; personalised copies made from the address book "
                        "fill them.")
            : localized("Every recipient will see them as written: this edition does not fill them. Replace them "
                        "with the text your readers should see, in the design and the subject, before sending.");
        warnings << localized("The design holds merge tags that this send does not fill: %1.")
                            .arg(unfilled.join(QStringLiteral(", ")))
                        + u' ' + what;
    }
    // The second argument follows the number of addresses shown, not the presence of warnings:
    // moving addresses to BCC does nothing about an unfilled merge tag.
    m_review->setWarnings(warnings, shown.size() > 1);
}

void MailCommands::moveListAddressesToBcc()
{
    // The same search that raised the warning chooses the addresses, so the ones counted there are
    // the ones that move.
    m_lists = Recipients::movedToBcc(m_lists, Recipients::savedListAddressesShown(m_lists, savedListTexts()));
    // The recipient lists keep the change for the next send.
    const auto text = [](const QStringList &addresses) {
        // Each address is followed by a comma, the last one too: entries A and B become "A,B,". An
        // empty list becomes an empty text and not a lone comma.
        return addresses.isEmpty() ? QString() : addresses.join(u',') + u',';
    };
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setString(text(m_lists.to), MailKeys::toList);
    defaults.setString(text(m_lists.cc), MailKeys::ccList);
    defaults.setString(text(m_lists.bcc), MailKeys::bccList);
    // The sheet is changed along with the settings. prepareAndReview() prefers the sheet when
    // there is one, so changing the settings alone would bring the old lists back at the next
    // send.
    if (m_recipients) {
        m_recipients->toFieldTextView()->setPlainText(text(m_lists.to));
        m_recipients->ccFieldTextView()->setPlainText(text(m_lists.cc));
        m_recipients->bccFieldTextView()->setPlainText(text(m_lists.bcc));
    }
    if (m_review)
        fillReview();
}

// The date a record gives, as the user reads dates.
static QString sentOn(const QDateTime &when)
{
    return when.isValid() ? QLocale().toString(when.toLocalTime(), QLocale::ShortFormat) : localized("an earlier day");
}

// Decides whether the send goes on and to whom. On true, request.envelopeOnly holds the chosen
// recipients or is left as it came, which the caller reads as the whole envelope. The cases are
// tried in order: an unreadable record, a record of this very mail, then an earlier version of it.
// A mail with none of these passes without a question.
bool MailCommands::askBeforeSending(const SentMailFindings &found, const QStringList &envelope, bool again,
                                    MailSendRequest &request, SentMailRecord &before)
{
    const qsizetype all = envelope.size();
    // Nothing is known of this mail, and a record that could not be read may
    // hold it: the user decides, told where that record lies.
    if (!found.exact && found.earlier.isEmpty() && !found.unreadable.isEmpty()) {
        // There may be several unreadable records; the question names the last of them.
        const UnreadableSentMail &aside = found.unreadable.last();
        const QString text =
            localized("The record of who has received your mails could not be read: %1\nIt is kept as %2 and is not "
                      "written over.")
                .arg(aside.reason, QDir::toNativeSeparators(aside.file))
            + QStringLiteral("\n\n")
            + localizedCount("Nobody can tell whether this mail already reached its %1 recipient. Send it anyway?",
                             "Nobody can tell whether this mail already reached any of its %1 recipients. Send it to "
                             "all of them anyway?",
                             all);
        // Don't Send first: Return sends nothing.
        const int answer = Alert::run(localized("The Record of Sent Mail Cannot Be Read"), text,
                                      {localized("Don't Send"), localized("Send to Everyone")});
        return answer == Alert::SecondButton;
    }
    if (found.exact && (!found.exact->delivered.isEmpty() || !found.exact->unconfirmed.isEmpty())) {
        // For example, with recipients A to D, A and B delivered and C unconfirmed, notSent is D
        // and unsure is C. The question then counts 4 - 1 - 1 = 2 delivered. "Leave Them Out"
        // sends to D alone; the second button sends to C and D.
        const SentMailPlan plan = SentMailRecords::plan(before, envelope);
        QStringList rest = plan.notSent;
        // Everyone has it: it goes again only on purpose.
        if (rest.isEmpty() && plan.unsure.isEmpty()) {
            // A record that was never marked as complete gives the time of its last change
            // instead.
            const QDateTime when = before.completed.isValid() ? before.completed : before.updated;
            const QString text =
                localizedCount("This mail was sent to its %1 recipient on %2.", "This mail was sent to all %1 on %2.",
                               all)
                    .arg(sentOn(when))
                + u'\n' + localized("Send it again? Everyone gets a second copy.");
            if (Alert::run(localized("Send this mail again?"), text, {localized("Don't Send"), localized("Send Again")})
                != Alert::SecondButton)
                return false;
            request.envelopeOnly = envelope;
            return true;
        }
        // Send Again was the user's answer already, unless some may have it.
        if (!plan.unsure.isEmpty() || (!again && !rest.isEmpty())) {
            const qsizetype delivered = all - plan.notSent.size() - plan.unsure.size();
            QStringList lines;
            if (delivered > 0)
                lines << localizedCount("This mail was delivered to %1 of its recipients before; they are left out.",
                                        "This mail was delivered to %1 of its recipients before; they are left out.",
                                        delivered);
            if (!plan.unsure.isEmpty())
                lines << localizedCount("The last send of this mail may already have been delivered to %1 recipient: "
                                        "%2.",
                                        "The last send of this mail may already have been delivered to %1 "
                                        "recipients: %2.",
                                        plan.unsure.size())
                             .arg(AddressText::named(plan.unsure))
                      << (rest.isEmpty() ? localized("Everyone else has it. Send it to them anyway? They may get a "
                                                     "second copy.")
                                         : localized("Send it to them too? They may get a second copy."));
            if (!rest.isEmpty())
                lines << localizedCount("%1 recipient the mail was not sent to gets it either way.",
                                        "%1 recipients the mail was not sent to get it either way.", rest.size());
            if (const qsizetype had = RepeatFilter::addressesAmong(rest, found.earlier, true).size(); had > 0)
                lines << localizedCount("%1 of them already has an earlier version of this mail.",
                                        "%1 of them already have an earlier version of this mail.", had);
            // The place of Cancel varies: it is third when some recipients are unconfirmed and
            // second otherwise. This is why the second answer below is tested together with
            // plan.unsure.
            QStringList buttons{localized("Leave Them Out")};
            if (!plan.unsure.isEmpty())
                buttons << localizedCount("Send to the %1 not confirmed", "Send to the %1 not confirmed",
                                          plan.unsure.size());
            buttons << localized("Cancel");
            const int answer = Alert::run(localized("Send this mail again?"), lines.join(u'\n'), buttons);
            // Worked out again from the whole envelope, so it covers the unconfirmed as well as
            // those not sent to. When nobody else is left, leaving the unconfirmed out leaves
            // nobody to send to, and the send ends here.
            if (!plan.unsure.isEmpty() && answer == Alert::SecondButton)
                rest = RepeatFilter::addressesAmong(envelope, before.delivered, false);
            else if (answer != Alert::FirstButton || rest.isEmpty())
                return false;
        }
        request.envelopeOnly = rest;
        return true;
    }
    // An edit of a mail some of these people have: they would get this
    // version beside the earlier one.
    const QStringList had = RepeatFilter::addressesAmong(envelope, found.earlier, true);
    if (had.isEmpty())
        return true;
    // The two lists divide the envelope. Of five recipients, two of whom have the earlier version,
    // `had` holds 2 and `rest` 3, and the first button offers the 3 others.
    const QStringList rest = RepeatFilter::addressesAmong(envelope, found.earlier, false);
    QString text = localizedCount("%1 recipient already has an earlier version of this mail, sent on %2.",
                                  "%1 recipients already have an earlier version of this mail, sent on %2.",
                                  had.size())
                       .arg(sentOn(found.earlierWhen));
    // A version is not a copy: they read the earlier text, and would get this one beside it.
    if (rest.isEmpty()) {
        text += u'\n' + localized("Sent to everyone, they get this version as well as the earlier one.");
        return Alert::run(localized("Send the new version?"), text,
                          {localized("Don't Send"), localized("Send to Everyone")})
               == Alert::SecondButton;
    }
    text += u'\n'
            + localizedCount("%1 recipient has not had it yet.", "%1 recipients have not had it yet.", rest.size())
            + u'\n' + localized("Sent to everyone, those with the earlier version get this one as well.");
    // The rest only first: Return sends nobody a second mail.
    const int answer = Alert::run(localized("Send the new version?"), text,
                                  {localizedCount("Send to the %1 Other Only", "Send to the %1 Others Only", rest.size()),
                                   localized("Send to Everyone"), localized("Cancel")});
    // "Send to Everyone" leaves envelopeOnly untouched, which stands for the whole envelope. An
    // answer other than the first two buttons stops the send.
    if (answer == Alert::FirstButton)
        request.envelopeOnly = rest;
    return answer == Alert::FirstButton || answer == Alert::SecondButton;
}

// Runs from the review's Send button and again after Send Again. It works on what
// prepareAndReview() left in the members, so a repeat takes the same page, subject and lists
// without a new review. The mail is identified, its record looked up and the user asked; then the
// new record is stored, and the job starts last.
void MailCommands::sendPreparedMail()
{
    if (m_review)
        m_review->done(1);
    if (isSending())
        return;
    UserDefaults::standard().setString(QStringLiteral("editor"), MailKeys::emailOption);
    MailSendRequest request = MailSendRequest::fromSettings(m_htmlPath, m_subject, m_lists);
    request.embedFolders = m_embedFolders;
    const MailIdentity mail = sentMailIdentity();
    // The sender's address goes in as well, because the sender can get a copy; further down this
    // list is searched for that address to learn whether this send brings one.
    const QStringList envelope = Recipients::envelope(m_lists, request.account.senderAddress);
    // Read and cleared in one step, so Send Again answers for one send only and a later send from
    // the review asks its questions as usual.
    const bool again = std::exchange(m_sendingAgain, false);
    SentMailRecords records;
    // The older key and the page's path are searched along with the version key, so a record
    // stored under the older key is still found; found.exactKey tells where it lay.
    SentMailFindings found = records.find(mail.versionKey, mail.legacyKey, m_subject, mail.page);
    // A record that cannot be read is never written over: it goes aside,
    // and the question names where.
    if (found.damaged) {
        QString aside;
        QString error;
        // If the damaged record cannot be moved away, the send stops: storing the new record below
        // would write over the old one.
        if (!records.setAside(found.damage, &aside, &error)) {
            stopWithMessage(localized("E-mail Not Sent"),
                            localized("The record of who has received your mails could not be read (%1), nor kept "
                                      "aside: %2")
                                .arg(found.damage, error));
            return;
        }
        qCWarning(lcMail).noquote() << "the sent-mail record could not be read:" << found.damage << "- kept as" << aside;
        // Searched again now that the damaged record is out of the way, since all the decisions
        // below rest on these findings.
        found = records.find(mail.versionKey, mail.legacyKey, m_subject, mail.page);
    }
    // A mail with no record starts from an empty one, so the steps below need not tell a first
    // send from a repeat.
    SentMailRecord before = found.exact.value_or(SentMailRecord{});
    // A mail that reached some of its recipients goes again only to the
    // others: nobody it reached gets a second copy unasked.
    if (!askBeforeSending(found, envelope, again, request, before)) {
        Q_EMIT sendEnded(false);
        return;
    }
    before.subject = m_subject;
    if (!before.pages.contains(mail.page))
        before.pages << mail.page;
    // A mail with no known forerunner begins a lineage under its own key. An edited version takes
    // over the lineage that was found, which ties the versions together.
    before.lineage = found.lineage.isEmpty() ? mail.versionKey : found.lineage;
    // A record kept under the page's path goes over to the mail's own key.
    m_sendingKey = mail.versionKey;
    // For example, with A, B and C in the envelope and A holding an earlier version, "others only"
    // gives B and C here and in m_sendingEnvelope. The send then counts as complete when B and C
    // have it, although A was left out.
    const QStringList going = request.envelopeOnly.isEmpty() ? envelope : request.envelopeOnly;
    // Those left out on purpose because they have an earlier version are
    // not this send's to reach.
    m_sendingEnvelope = RepeatFilter::addressesAmong(envelope, going + before.delivered + before.unconfirmed, true);
    // Kept for sendFinished(), which merges the job's outcome into the state from before this send
    // and not into the provisional record stored below.
    m_recordBefore = before;
    // This flag and the next one choose the wording in mailSentSuccessfully(): a copy went to the
    // sender, or none did because the sender has this mail or an earlier version of it.
    m_senderCopy = RepeatFilter::addressesAmong(going, {request.account.senderAddress}, true).size() > 0;
    m_senderHasEarlierVersion =
        RepeatFilter::addressesAmong({request.account.senderAddress}, before.delivered + before.unconfirmed, true).isEmpty()
        && !RepeatFilter::addressesAmong({request.account.senderAddress}, found.earlier, true).isEmpty();
    // Until the server says otherwise, those this send goes to may have it:
    // a crash or a kill in the middle leaves them to be asked about. Each
    // message the server takes is written down before the next goes.
    {
        // Only the copy is marked. `before` has to stay as it was, because the callback below and
        // sendFinished() start from it; otherwise recipients the mail never reached would remain
        // unconfirmed. An address that was unconfirmed already is entered once.
        SentMailRecord sending = before;
        sending.unconfirmed = RepeatFilter::eachAddressOnce(sending.unconfirmed + going);
        QString error;
        // The mail goes out even if its record cannot be stored; the failure is only logged. The
        // record under the older key is removed after the new one has been written, so a failed
        // store leaves the older one in place.
        if (!records.store(m_sendingKey, sending, &error))
            qCWarning(lcMail).noquote() << "who the mail reaches is not kept:" << error;
        else if (found.exact && found.exactKey != m_sendingKey && !records.forget(found.exactKey, &error))
            qCWarning(lcMail).noquote() << "an older record of the mail stays beside it:" << error;
        // The callback owns copies of the path, the key and the earlier record and touches no
        // member of this object, whichever thread the job calls it from. Each call builds the
        // record anew from `before` and replaces the one stored last.
        request.onRecipientsSettled = [path = records.path(), key = m_sendingKey,
                                       before](const QStringList &delivered, const QStringList &underWay) {
            QString error;
            if (!SentMailRecords(path).store(key, SentMailRecords::during(before, delivered, underWay), &error))
                qCWarning(lcMail).noquote() << "who the mail reached is not kept:" << error;
        };
    }
    // One job serves all sends of the window, so its finished signal is connected once, where the
    // job is made.
    if (!m_job) {
        m_job = new MailSendJob(this);
        connect(m_job, &MailSendJob::finished, this, &MailCommands::sendFinished);
    }
    // A count instead of a bare spinner: each recipient the server takes,
    // then the message itself; one step stays for the end.
    ProgressIndicatorWindowController::show(true);
    const int recipients = int(request.envelopeOnly.isEmpty() ? envelope.size() : request.envelopeOnly.size());
    // With 3 recipients there are 4 steps. The bar climbs to 3 as they are accepted and is held
    // there by the limit steps - 1 while the message is transferred, so it does not look finished
    // too early.
    const int steps = recipients + 1;
    ProgressIndicatorWindowController::update(0, steps, localized("Recipient %1 of %2").arg(0).arg(recipients));
    // The closures below carry this send's number of steps. Those of the send before have to go
    // first, or they would go on reporting against their old total.
    disconnect(m_job, &MailSendJob::recipientsAccepted, this, nullptr);
    disconnect(m_job, &MailSendJob::progress, this, nullptr);
    disconnect(m_job, &MailSendJob::messagesSent, this, nullptr);
    // A server that takes fewer recipients per message gets several.
    auto messages = std::make_shared<std::pair<int, int>>(0, 1);
    // The pair holds the messages sent and their total and is shared with the transfer report
    // below. It starts at 0 of 1, where the report names no message number. Once the first of
    // three is sent it is 1 and 3, and the report says "Message 2 of 3".
    connect(m_job, &MailSendJob::messagesSent, this, [messages, steps](int sent, int total) {
        *messages = {sent, total};
        ProgressIndicatorWindowController::update(steps - 1, steps, localized("Message %1 of %2 sent").arg(sent).arg(total));
    });
    connect(m_job, &MailSendJob::recipientsAccepted, this, [steps](int accepted, int total) {
        ProgressIndicatorWindowController::update(std::min(accepted, steps - 1), steps,
                                                  localized("Recipient %1 of %2").arg(accepted).arg(total));
    });
    connect(m_job, &MailSendJob::progress, this, [steps, messages](qint64 sent, qint64 total) {
        if (sent <= 0)
            return; // the transfer's first report comes before the recipients
        // Rounded up to whole KB, so a transfer that has begun never shows 0: 1 byte gives (1 +
        // 1023) / 1024 = 1, 2048 bytes give 2 and 2049 give 3.
        const QString kb = localized("%1 of %2 KB").arg((sent + 1023) / 1024).arg((total + 1023) / 1024);
        ProgressIndicatorWindowController::update(
            steps - 1, steps,
            messages->second > 1 ? localized("Message %1 of %2: %3").arg(messages->first + 1).arg(messages->second).arg(kb)
                                 : localized("Message: %1").arg(kb));
    });
    // The progress window may have served an earlier send. The unique connection keeps its Cancel
    // tied to the job once; Qt can only check this for member functions, so a lambda would not do
    // here.
    if (ProgressIndicatorWindowController *p = ProgressIndicatorWindowController::current()) {
        p->setCancellable(true);
        connect(p, &ProgressIndicatorWindowController::cancelRequested, m_job.data(), &MailSendJob::cancel,
                Qt::UniqueConnection);
    }
    // A refused start is ended here with the failure alert. The log text is set first because
    // "View Error Log" in that alert shows it.
    if (!m_job->start(request)) {
        doc().setSendMailResults(localized("A send is already under way.") + u'\n');
        mailSentFailed();
    }
}

bool MailCommands::isSending() const
{
    return m_job && m_job->isRunning();
}

// Only asks the job to stop. The record is settled and the end reported in sendFinished(), when
// the job says that it has finished.
void MailCommands::cancelSend()
{
    if (m_job)
        m_job->cancel();
}

// The body's bytes, without the picture's address of the moment (a
// picture-map mail names its picture anew for every send) and, for the
// version, without the page's own name and place: a Save As, a rename or a
// move sends the same mail.
MailCommands::MailIdentity MailCommands::sentMailIdentity() const
{
    QByteArray html;
    QFile page(m_htmlPath);
    if (page.open(QIODevice::ReadOnly))
        html = page.readAll();
    for (const QString &moment : {m_remotePictureName, doc().dropboxLink()})
        if (!moment.isEmpty())
            html.replace(moment.toUtf8(), QByteArray());
    // The page's name where it names the page: its objects' class names
    // ("page_text1"), its picture folder and files; never in its text.
    QStringList names;
    // The page's name, the saved file's and the staged file's can differ, so all three are
    // gathered. Each is added in its class-name form too, the spelling that the generated code
    // uses for its objects.
    for (const QString &name : {doc().pageName(), QFileInfo(doc().fileURL()).completeBaseName(),
                                QFileInfo(m_htmlPath).completeBaseName()})
        if (!name.isEmpty()) {
            // classPageName() takes a writer's context, so one is made that holds nothing but the
            // name.
            WriterContext named;
            named.pageName = name;
            names << name << responsive::classPageName(named);
        }
    const QByteArray placeless = SentMailRecords::placelessBody(
        html,
        {QFileInfo(m_htmlPath).absolutePath(), doc().tempSavePathLocal(), doc().fileURL(),
         QFileInfo(doc().fileURL()).absolutePath()},
        names);
    QByteArray picture;
    // A change of the design, such as another colour, need not show in the HTML of an image-map
    // mail. With the picture's pixels in the hash, such a change makes a new version of the mail.
    if (isImageMapEdition()) {
        const QImage &image = doc().mailImage();
        picture = QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    }
    // Both keys hash the body first and the picture second. For a page mail the picture is empty
    // and adds nothing to the hash.
    const auto digest = [&picture](const QByteArray &body) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(body);
        h.addData(picture);
        return h.result();
    };
    MailIdentity id;
    id.page = doc().fileURL().isEmpty() ? QString() : QFileInfo(doc().fileURL()).absoluteFilePath();
    // This key rests on the subject and the placeless body, so a rename or a move keeps it. The
    // one after it takes in the file's path and the fuller body, and serves to find records that
    // were stored under the path.
    id.versionKey = SentMailRecords::versionKey(m_subject, digest(placeless));
    id.legacyKey = SentMailRecords::mailKey(doc().fileURL(), m_subject, digest(html));
    return id;
}

// Settles the stored record first and then picks the ending: everyone reached, some reached,
// cancelled or failed. In this order the record is right even if the program ends while an alert
// is still open.
void MailCommands::sendFinished(bool success, const QString &log)
{
    // Set before any of the endings, since their "View Error Log" reads the text from the
    // document.
    doc().setSendMailResults(log);
    const MailSendOutcome &outcome = m_job->outcome();
    SentMailRecord after = SentMailRecords::merged(m_recordBefore, outcome);
    const bool reachedNobody = after.delivered.isEmpty() && after.unconfirmed.isEmpty();
    const bool everyone = SentMailRecords::reachesEveryone(after, m_sendingEnvelope);
    // A mail that reached everyone is kept too: the next Send of it asks.
    if (everyone && (!outcome.delivered.isEmpty() || !after.completed.isValid()))
        after.completed = QDateTime::currentDateTimeUtc();
    SentMailRecords records;
    QString error;
    // A record that names nobody is removed. This takes back the provisional one stored at the
    // start, which would otherwise raise questions about recipients the mail never reached.
    if (reachedNobody ? !records.forget(m_sendingKey, &error) : !records.store(m_sendingKey, after, &error))
        qCWarning(lcMail).noquote() << "who the mail reached is not kept:" << error;
    // Looks at this send alone, while reachedNobody counts the earlier ones too. If everyone had
    // the mail before and a deliberate repeat reached nobody, a report of partial delivery would
    // mislead, so that case goes on to the cancelled or failed ending.
    const bool thisSendReachedNobody = outcome.delivered.isEmpty() && outcome.unconfirmed.isEmpty();
    if (success && everyone) {
        mailSentSuccessfully();
    } else if (!reachedNobody && !(thisSendReachedNobody && SentMailRecords::reachesEveryone(m_recordBefore, m_sendingEnvelope))) {
        // The server's word, after the count of what reached whom.
        QString why;
        if (success)
            why = localized("This send went through; the earlier one left some recipients unconfirmed.");
        else if (const QString stop = outcome.stopReason.section(u'\n', 0, 0).trimmed(); !stop.isEmpty())
            why = localized("The server stopped the send: %1").arg(stop);
        mailReachedSome(after, m_job->wasCancelled(), why);
    } else if (m_job->wasCancelled()) {
        ProgressIndicatorWindowController::dismiss();
        qCInfo(lcMail) << "send cancelled";
        Q_EMIT sendEnded(false);
    } else {
        // The reason may run over several lines; the alert takes the first.
        mailSentFailed(outcome.stopReason.section(u'\n', 0, 0).trimmed(), outcome.stoppedAtLogin);
    }
}

void MailCommands::mailReachedSome(const SentMailRecord &record, bool cancelled, const QString &why)
{
    ProgressIndicatorWindowController::dismiss();
    // A second panel, kept with the document's window and separate from the progress window just
    // dismissed; a document without one is passed over.
    if (auto w = DocumentWindowSlots::of(doc()).progressIndicatorWindowController())
        w->orderOut();
    // An empty group is still shown, as in "Not sent: 0". A group with members puts a colon and
    // their names after the number.
    const auto group = [](const QString &label, const QStringList &addresses) {
        QString line = label.arg(addresses.size());
        if (!addresses.isEmpty())
            line += QStringLiteral(": ") + AddressText::named(addresses);
        return line;
    };
    // Measured against m_sendingEnvelope and not the full envelope, so recipients left out on
    // purpose are not listed as missed.
    const QStringList notSent = SentMailRecords::plan(record, m_sendingEnvelope).notSent;
    QString text;
    if (cancelled)
        text = localized("The send was cancelled.") + u'\n';
    else if (!why.isEmpty())
        text = why + u'\n';
    text += u'\n' + group(localized("Delivered: %1"), record.delivered);
    text += u'\n' + group(localized("Not confirmed, may have been delivered: %1"), record.unconfirmed);
    text += u'\n' + group(localized("Not sent: %1"), notSent);
    text += QStringLiteral("\n\n");
    if (!record.unconfirmed.isEmpty())
        text += localized("Check with a recipient before sending it again.") + u' ';
    text += localized("Send Again sends it to those it was not sent to; nobody it was delivered to gets a second copy.");
    const QString title = record.unconfirmed.isEmpty() ? localized("The mail was not sent to every recipient")
                                                       : localized("The mail may have been delivered");
    // OK first: Return and Escape send nothing more.
    const int answer =
        Alert::run(title, text, {localized("OK"), localized("Send Again"), localized("View Error Log")});
    if (answer == Alert::ThirdButton)
        showConnectionLog(doc().sendMailResults());
    // This send is reported as ended before a repeat is queued, so listeners see one end for each
    // send and in the right order.
    Q_EMIT sendEnded(false);
    // The next send starts once this one's report has unwound.
    if (answer == Alert::SecondButton)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Set directly before the call that uses it up, inside the queued step, so no send
                // started in between can take it for its own.
                m_sendingAgain = true;
                sendPreparedMail();
            },
            Qt::QueuedConnection);
}

void MailCommands::mailSentSuccessfully()
{
    ProgressIndicatorWindowController::dismiss();
    const MailAccount account = MailSettings::load();
    // A send to those an earlier one left out carries no copy for the
    // sender, who has this mail, or an earlier version of it, from then.
    const QString text = m_senderCopy ? localized("This mail has been sent.\n\nA copy of this email has been sent to %1")
                                            .arg(account.senderAddress)
        : m_senderHasEarlierVersion
        ? localized("This mail has been sent.\n\nNo copy went to %1 this time: you have the earlier version from an "
                    "earlier send, not this one.")
              .arg(account.senderAddress)
        : localized("This mail has been sent.\n\nNo copy went to %1 this time: the earlier send brought yours.")
              .arg(account.senderAddress);
    Alert::inform(localized("Mail Sent"), text, {localized("OK")});
    // The one end of a send that reports true.
    Q_EMIT sendEnded(true);
}

void MailCommands::mailSentFailed(const QString &why, bool login)
{
    ProgressIndicatorWindowController::dismiss();
    if (auto w = DocumentWindowSlots::of(doc()).progressIndicatorWindowController())
        w->orderOut();
    // What stopped it first: a server that needs a login says so itself.
    const QString check = localized("Please double check Sender Settings and check Error Log for more details.");
    // Without a reason, as after a refused start, the alert gives the general advice alone.
    const QString text = why.isEmpty() ? check : why + QStringLiteral("\n\n") + check;
    // A login is put right in the Sender Settings: Return opens them.
    if (login) {
        // The first button means the settings here but the log in the alert below, so each answer
        // has to be read in its own branch.
        const int answer = Alert::run(localized("Oops, we seem to have run into an error"), text,
                                      {localized("Sender Settings..."), localized("View Error Log"), localized("Cancel")});
        if (answer == Alert::FirstButton)
            showMailSettings();
        else if (answer == Alert::SecondButton)
            showConnectionLog(doc().sendMailResults());
        Q_EMIT sendEnded(false);
        return;
    }
    if (Alert::run(localized("Oops, we seem to have run into an error"), text,
                   {localized("View Error Log"), localized("Cancel")})
        == Alert::FirstButton)
        showConnectionLog(doc().sendMailResults());
    Q_EMIT sendEnded(false);
}

void MailCommands::showConnectionLog(const QString &log)
{
    // The document's slots share ownership of the log window, so it stays alive after this call
    // and the next failure uses the same one.
    DocumentWindowSlots &slots = DocumentWindowSlots::of(doc());
    if (!slots.connectionLogController())
        slots.setConnectionLogController(std::make_shared<ConnectionLogWindowController>());
    slots.connectionLogController()->showConnectionLog(log);
    slots.connectionLogController()->setWindowTitle(localized("Error log"));
}

// ------------------------------------------------------------ image-map e-mail

void MailCommands::uploadPNG()
{
    // Draws the page, saves the picture and starts its hosting. An attachment goes on at once; for
    // FTP and cloud this method returns while the upload runs, and continueAfterHosting() takes
    // over when the picture is in place. The picture and its remote name are stored before that,
    // because the e-mail's code is made from them.
    SKTDocument &d = doc();
    m_window->deSelectAllObjects();
    const QString picture = tempWorkFolder() + u'/' + ImageMapEmail::pictureFileName;
    // The old picture goes first. If drawing or saving fails, no picture of an earlier state is
    // left to be mailed in its place.
    QFile::remove(picture);
    const QImage image = PageExport::generatePNG(d, true);
    if (image.isNull() || !image.save(picture, "PNG")) {
        stopWithMessage(localized("E-mail Not Sent"), localized("The picture of the page could not be made."));
        return;
    }
    // Kept for two later steps: generateEmailCode() takes the picture's size from it and
    // sentMailIdentity() hashes its pixels.
    d.setMailImage(image);
    const MailImageHosting::Option option = MailImageHosting::option(UserDefaults::standard());
    m_remotePictureName = MailImageHosting::remotePictureName();
    // The part before the first underscore names the folder: a remote name X_Y gives X. A name
    // without an underscore is taken whole.
    d.setUploadTimeStampFolder(m_remotePictureName.section(u'_', 0, 0));
    const UploadItem item = MailImageHosting::uploadItem(picture, option, m_remotePictureName);
    // Replaces the document's list instead of adding to it, so it holds this one picture.
    // startCloudUpload() relies on that when it writes the link into the first item.
    d.setUploadItemArray({std::make_shared<UploadItem>(item)});
    switch (option) {
    case MailImageHosting::Option::Attachment:
        continueAfterHosting();
        return;
    case MailImageHosting::Option::Ftp: {
        QString error;
        // An empty list means that the upload could not be set up, with the reason in the error
        // text. Otherwise the publish commands carry it out, and their signal connected in the
        // constructor continues the send.
        const QList<UploadItem> upload = MailImageHosting::ftpUploadList(picture, m_remotePictureName, &error);
        if (upload.isEmpty()) {
            stopWithMessage(localized("E-mail Not Sent"), error);
            return;
        }
        if (PublishCommands *publish = m_window->publishCommands())
            publish->startMailPictureUpload(upload);
        return;
    }
    case MailImageHosting::Option::Cloud:
        // Asked before the client is touched: during the exchange its sign-in state belongs to the
        // worker thread.
        if (isCloudSignInRunning()) {
            stopWithMessage(localized("Sign In Required"),
                            localized("The cloud storage sign-in is still being completed; please send again in a moment."));
            return;
        }
        // A sign-in kept from before is tried before the browser is opened. Completing a sign-in
        // does not resume this send, so it ends here and the user is asked to send again.
        if (!cloudClient().isSignedIn() && !cloudClient().restoreSignIn()) {
            // On false the sign-in has already shown its own message, so the request to use the
            // browser appears only when the sign-in is under way.
            if (beginCloudSignIn())
                Alert::run(localized("Sign In Required"),
                           localized("Please sign in to your cloud storage in the browser, then send again."),
                           {localized("OK")});
            Q_EMIT sendEnded(false);
            return;
        }
        startCloudUpload(picture, m_remotePictureName);
        return;
    }
}

void MailCommands::startCloudUpload(const QString &picturePath, const QString &remoteName)
{
    // One upload at a time for each window. The flag is set here and cleared in the queued
    // callback, both outside the worker.
    if (m_cloudBusy)
        return;
    m_cloudBusy = true;
    ProgressIndicatorWindowController::show(false);
    QPointer<MailCommands> self(this);
    CloudStorageClient *client = &cloudClient();
    // The worker gets copies of the path and the name and only passes the guarded pointer along.
    // It must not look through that pointer itself, since the window can close while the upload
    // runs.
    std::thread([self, client, picturePath, remoteName] {
        QString error;
        QString link;
        const bool ok = MailImageHosting::hostOnCloud(*client, picturePath, remoteName, &link, &error);
        // Queued on the application object, which outlasts the windows. If the commands are gone
        // by then, the result is dropped.
        QMetaObject::invokeMethod(
            qApp,
            [self, ok, link, error] {
                if (!self)
                    return;
                self->m_cloudBusy = false;
                ProgressIndicatorWindowController::dismiss();
                // An upload that succeeds without giving a link counts as failed, because the mail
                // would have no address for its picture.
                if (!ok || link.isEmpty()) {
                    self->stopWithMessage(localized("Upload Failed"),
                                          error.isEmpty() ? localized("The cloud storage gave no link.") : error);
                    return;
                }
                const QString direct = link;
                SKTDocument &d = self->doc();
                // Stored before the send goes on, since generateEmailCode() reads the picture's
                // address from the document.
                d.setDropboxLink(direct);
                // The list is a local one, but its elements are shared pointers, so the link set
                // on the first item reaches the item the document holds.
                SKTUploadItemList items = d.uploadItemArray();
                if (!items.isEmpty() && items.first())
                    items.first()->dropboxLink = direct;
                self->continueAfterHosting();
            },
            Qt::QueuedConnection);
    }).detach();
}

// All three ways of hosting meet here: directly for an attachment, after the cloud upload, and by
// signal after FTP. From here on the picture has an address that the code can name.
void MailCommands::continueAfterHosting()
{
    if (doc().showCodeOnlyFlag())
        presentGeneratedSourceCode();
    else
        sendHTMLEmail();
}

// Makes the image-map code from the document and from what uploadPNG() left behind: the picture,
// its remote name and, for the cloud, its link. It therefore has to run after the hosting. An
// empty result means that the picture has no usable address, with the reason in the error text.
QString MailCommands::generateEmailCode(QString *error)
{
    SKTDocument &d = doc();
    const MailImageHosting::Option option = MailImageHosting::option(UserDefaults::standard());
    const QString source =
        MailImageHosting::pictureSource(option, UserDefaults::standard().stringForKey(TransferKeys::baseurl),
                                        m_remotePictureName, d.dropboxLink(), error);
    if (source.isEmpty())
        return QString();
    ImageMapInput input;
    input.imageSource = source;
    input.pageColorHex = m_window->graphicView()->pageColorHexString();
    // Pixels are divided by the picture's device pixel ratio to get the size at which it is laid
    // out: 1200 pixels at ratio 2 give a width of 600. The lower limit of 1.0 prevents a division
    // by zero.
    input.imageWidth = int(d.mailImage().width() / std::max(1.0, d.mailImage().devicePixelRatio()));
    input.imageHeight = int(d.mailImage().height() / std::max(1.0, d.mailImage().devicePixelRatio()));
    input.exactContentExtent = EditionSettings::shared().exactContentExtent;
    d.setMailHeader(ImageMapEmail::withLineBreaks(d.mailHeader()));
    d.setMailFooter(ImageMapEmail::withLineBreaks(d.mailFooter()));
    input.header = d.mailHeader();
    input.footer = d.mailFooter();
    input.tooltip = d.mailTooltipText();
    // A page of pictures alone is named by the mail's subject.
    input.pageText = ImageMapEmail::pageTextOf(d);
    // m_subject is still empty when the code is only being looked at and no send has been
    // prepared; the stored subject serves then.
    if (input.pageText.trimmed().isEmpty())
        input.pageText = m_subject.isEmpty() ? UserDefaults::standard().stringForKey(MailKeys::mailSubject) : m_subject;
    input.areas = ImageMapEmail::areasOf(d);
    return ImageMapEmail::generate(input);
}

void MailCommands::presentGeneratedSourceCode()
{
    SKTDocument &d = doc();
    // Cleared before anything can fail, so the next send is not taken for a source view.
    d.setShowCodeOnlyFlag(false);
    QString error;
    const QString html = generateEmailCode(&error);
    // Stops only when there is a reason to give. Empty code without one is still shown.
    if (html.isEmpty() && !error.isEmpty()) {
        stopWithMessage(localized("No E-mail Code"), error);
        return;
    }
    std::shared_ptr<SourceCodeWindowController> window = DocumentWindowSlots::of(d).sourceCodeController();
    if (!window) {
        window = std::make_shared<SourceCodeWindowController>();
        SKTDocument *doc = &d;
        // The document is the context of this connection, so it ends with the document and the
        // plain pointer is not used afterwards. It is made once, together with the window.
        connect(window.get(), &SourceCodeWindowController::grabCodeRequested, &d,
                [doc] { SourceCodeWindowController::grabSourceCode(*doc); });
        DocumentWindowSlots::of(d).setSourceCodeController(window);
    }
    window->setWindowTitle(localized("HTML Code"));
    window->setCode(html);
    // The code may be edited and sent from here.
    window->setEditableForSending(true);
    // The window is kept between openings, so the receiver of the last opening is dropped first.
    // Otherwise one click on send would prepare the edited mail once for each opening.
    disconnect(window.get(), &SourceCodeWindowController::sendRequested, nullptr, nullptr);
    connect(window.get(), &SourceCodeWindowController::sendRequested, this,
            &MailCommands::saveEditsAndSendHTMLEmailNow);
    window->show();
    window->raise();
}

// ------------------------------------------------------------ cloud storage

CloudStorageClient &MailCommands::cloudClient()
{
    std::unique_ptr<CloudStorageClient> &client = applicationCloudStorage().client;
    // The options are read when the client is made and not again. A later change of a stored
    // address therefore has no effect on a client that exists; the app key is the exception, as
    // setCloudAppKey() hands it on.
    if (!client) {
        UserDefaults &d = UserDefaults::standard();
        CloudStorageClient::Options o;
        // A stored value replaces the preset one only if it is not empty, so an unset key keeps
        // the client's own default.
        auto take = [&d](const char *key, QString &value) {
            const QString v = d.stringForKey(QString::fromLatin1(key));
            if (!v.isEmpty())
                value = v;
        };
        take("cloudStorageApiBase", o.apiBase);
        take("cloudStorageContentBase", o.contentBase);
        take("cloudStorageAuthorizeUrl", o.authorizeUrl);
        o.appKey = cloudAppKey();
        // The default return address, put in before the stored setting is looked up so that the
        // setting can replace it. completeCloudSignIn() recognises the browser's answer by this
        // address.
        o.redirectUri = QStringLiteral("zibmail://cloud-signin");
        take("cloudStorageRedirectUri", o.redirectUri);
        take("transferCAFile", o.caFile);
        client = std::make_unique<CloudStorageClient>(o, &SecretStore::standard());
        // Takes up a sign-in kept from an earlier session. The result can be ignored here, because
        // uploadPNG() asks again before it uploads.
        client->restoreSignIn();
    }
    return *client;
}

QString MailCommands::cloudAppKey()
{
    return UserDefaults::standard().stringForKey(QStringLiteral("cloudStorageAppKey")).trimmed();
}

void MailCommands::setCloudAppKey(const QString &key)
{
    const QString k = key.trimmed();
    UserDefaults::standard().setString(k, QStringLiteral("cloudStorageAppKey"));
    // A reference, so the assignment below changes the shared settings themselves. A null key is
    // left null, while an empty but non-null one is replaced: the two are told apart here.
    QString &edition = EditionSettings::shared().cloudStorageAppKey;
    if (!edition.isNull())
        edition = k;
    // While a token exchange runs the worker is using the client, so the client keeps its old key
    // for now. The new key is stored in the settings either way.
    if (!isCloudSignInRunning())
        cloudClient().setAppKey(k);
}

// True means that a sign-in is open in the browser or just being completed, not that the user is
// signed in: the answer arrives later in completeCloudSignIn(). Before each false the user has
// been told why.
bool MailCommands::beginCloudSignIn()
{
    if (isCloudSignInRunning())
        return true; // the client is in use by the exchange under way
    if (cloudClient().options().appKey.isEmpty()) {
        Alert::run(localized("Cloud Storage Not Set Up"),
                   localized("Signing in to the cloud storage needs the app key of your own app at the cloud storage "
                             "service. Enter it under Image Settings."),
                   {localized("OK")});
        return false;
    }
    const QUrl url = cloudClient().beginSignIn();
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        Alert::run(localized("Sign In Failed"), localized("The browser could not be opened for the sign-in."),
                   {localized("OK")});
        return false;
    }
    return true;
}

void MailCommands::signOutOfCloud()
{
    // Ignored during a token exchange, since the worker is changing the very state that signing
    // out would clear.
    if (isCloudSignInRunning())
        return;
    cloudClient().signOut();
}

// The result tells whether the address was the answer to a sign-in, so a caller can treat any
// other address differently. Whether the sign-in worked is shown later in an alert.
bool MailCommands::completeCloudSignIn(const QUrl &url)
{
    CloudStorageClient &client = cloudClient();
    // While an exchange runs the client's sign-in state is its worker's:
    // a further answer is only recognised by its address, and dropped.
    if (isCloudSignInRunning())
        return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment)
               == QUrl(client.options().redirectUri).toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!client.isSignInRedirect(url))
        return false;
    // From here until the callback clears it, the other methods that would change the client's
    // sign-in keep away from it.
    applicationCloudStorage().signInBusy = true;
    // The token exchange waits on the network: off the main thread, so the
    // windows keep answering; the result comes back to the main thread.
    CloudStorageClient *c = &client;
    // In the OAuth protocol a refusal by the user comes back as error=access_denied in the query.
    // The answer still goes to the client like any other; the flag only changes the line in the
    // log.
    const bool cancelled = QUrlQuery(url).queryItemValue(QStringLiteral("error")) == QLatin1String("access_denied");
    // Neither this closure nor the queued one holds a pointer to the mail commands, so a window
    // that closes during the exchange does not affect them.
    std::thread([c, url, cancelled] {
        QString error;
        const bool ok = c->completeSignIn(url, &error);
        QMetaObject::invokeMethod(
            qApp,
            [ok, error, cancelled] {
                // Cleared before the alert, which waits for the user: a new sign-in or an upload
                // need not wait until the message is closed.
                applicationCloudStorage().signInBusy = false;
                // One line in the log for every sign-in that came back.
                if (ok)
                    qCInfo(lcMail) << "Success! User is logged into Dropbox.";
                else if (cancelled)
                    qCInfo(lcMail) << "Authorization flow was manually canceled by user!";
                else
                    qCInfo(lcMail).noquote() << QStringLiteral("Error: %1").arg(error);
                if (!ok)
                    Alert::run(localized("Sign In Failed"), error, {localized("OK")});
                else
                    Alert::inform(localized("Signed In"), localized("Your cloud storage is ready for e-mail pictures."),
                                  {localized("OK")});
            },
            Qt::QueuedConnection);
    }).detach();
    return true;
}

bool MailCommands::isCloudSignInRunning()
{
    return applicationCloudStorage().signInBusy;
}
