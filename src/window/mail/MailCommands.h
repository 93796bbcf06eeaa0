#pragma once
// The document window's e-mail commands: sender settings, the recipient
// sheet and saved lists, the image option, the e-mail's code, and the send
// itself (page prepared on the main thread, review, then the SMTP exchange
// on a worker with a progress window that can cancel it).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "mail/Recipients.h"
#include "mail/SentMailRecords.h"

class CloudStorageClient;
class MailRecipientWindowController;
class MailSendJob;
struct MailSendRequest;
class QUrl;
class ReviewMailDataWindowController;
class SKTDocument;
class JobWindow;

class MailCommands : public QObject
{
    Q_OBJECT
public:
    struct Command
    {
        QString title;
        QString selector;
        std::function<void()> perform;
        std::function<bool()> isEnabled;
    };

    explicit MailCommands(JobWindow *window);
    ~MailCommands() override;
    std::vector<Command> commands();
    // Runs the command of `selector` when it is enabled (the toolbar's items:
    // their menu items may be hidden, and a hidden action cannot trigger).
    bool perform(const QString &selector);
    // The commands of the window that shows `document`.
    static MailCommands *of(const SKTDocument &document);

    // The four editions that send e-mail, and of them the two whose e-mail
    // is a picture with an image map.
    static bool isMailEdition();
    static bool isImageMapEdition();

    void showMailSettings();
    void showRecipientSettings();
    void refreshRecipientList();
    void toggleSavedMailingListDrawer();
    void showImageSettings();
    void showMailSourceCode();

    // The recipient sheet's send button: keeps header, footer and tooltip,
    // then hosts the picture (image-map editions) or goes to sendHTMLEmail.
    void getReadyToSendEmail();
    // Checks the settings and recipients, prepares the e-mail and shows the review.
    void sendHTMLEmail();
    // The source-code window's Send: the e-mail's HTML as the user edited it
    // goes through the same check, review and send.
    void saveEditsAndSendHTMLEmailNow(const QString &editedHtml);
    // The review's send button.
    void sendPreparedMail();
    // Renders and hosts the page picture, then goes on to the send or the code.
    void uploadPNG();
    void presentGeneratedSourceCode();
    // The image-map e-mail's HTML for the hosted picture; empty with `error`.
    QString generateEmailCode(QString *error = nullptr);

    bool isSending() const;
    void cancelSend();
    MailSendJob *sendJob() const;

    MailRecipientWindowController *recipientController() const;
    ReviewMailDataWindowController *reviewMailDataWindowController() const;
    const RecipientLists &preparedLists() const { return m_lists; }
    QString preparedHtmlPath() const { return m_htmlPath; }

    // The application's cloud-storage client (settable addresses and key).
    static CloudStorageClient &cloudClient();
    // The key of the user's own app at the cloud-storage service, a setting.
    static QString cloudAppKey();
    static void setCloudAppKey(const QString &key);
    // Opens the sign-in in the browser; false (after an alert saying what is
    // missing) when no app key is set or the browser cannot be opened.
    static bool beginCloudSignIn();
    static void signOutOfCloud();
    // A sign-in redirect handed to the application; false when `url` is none.
    // The token exchange runs on a worker; its alert follows on the main thread.
    static bool completeCloudSignIn(const QUrl &url);
    static bool isCloudSignInRunning();

Q_SIGNALS:
    // The send's result alert was shown (or the send stopped with a message).
    void sendEnded(bool success);

private:
    SKTDocument &doc() const;
    MailRecipientWindowController *ensureRecipientController();
    void continueAfterHosting();
    void startCloudUpload(const QString &picturePath, const QString &remoteName);
    void mailSentSuccessfully();
    // The error alert; `why` (the first line of what stopped the send) leads its text.
    // `login`: the server refused the login or wants one.
    void mailSentFailed(const QString &why = {}, bool login = false);
    // The alert of a send that reached some recipients, or may have: the
    // three counts, and "Send Again" for those it did not reach.
    void mailReachedSome(const SentMailRecord &record, bool cancelled, const QString &why);
    // The finished send's outcome joined to what earlier sends of the mail
    // left, kept or forgotten; then its alert.
    void sendFinished(bool success, const QString &log);
    // The prepared mail: its version (subject and body, wherever its page
    // lies), its key in records kept before versions, and its page.
    struct MailIdentity
    {
        QString versionKey;
        QString legacyKey;
        QString page;
    };
    MailIdentity sentMailIdentity() const;
    // What the record says of the mail, asked about where someone may get a
    // second copy: false when the user sends nothing. Narrows `request` to
    // those it goes to.
    bool askBeforeSending(const SentMailFindings &found, const QStringList &envelope, bool again,
                          MailSendRequest &request, SentMailRecord &before);
    void showConnectionLog(const QString &log);
    void stopWithMessage(const QString &title, const QString &text);
    // The check, the e-mail's file (generated, or `editedHtml` when given)
    // and the review window.
    void prepareAndReview(const QString *editedHtml);
    // The review's text and warnings for the prepared lists and page.
    void fillReview();
    // The saved lists' addresses in To and CC go to BCC, here and in the
    // current recipient lists.
    void moveListAddressesToBcc();

    JobWindow *m_window;
    QPointer<MailRecipientWindowController> m_recipients;
    QPointer<ReviewMailDataWindowController> m_review;
    QPointer<MailSendJob> m_job;
    RecipientLists m_lists;
    QString m_subject;
    QString m_sendingKey; // the mail of the send under way
    QStringList m_sendingEnvelope; // its whole envelope
    SentMailRecord m_recordBefore; // what earlier sends of it left
    bool m_sendingAgain = false;   // the next send is the alert's Send Again
    bool m_senderCopy = true;      // the send under way carries the sender's own copy
    bool m_senderHasEarlierVersion = false; // it does not, and the sender has an earlier version only
    QString m_htmlPath;
    QStringList m_embedFolders;
    QString m_remotePictureName;
    bool m_cloudBusy = false;
};
