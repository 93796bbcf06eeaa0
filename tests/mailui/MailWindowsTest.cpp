// The e-mail windows on real widgets, reached from the e-mail editions'
// toolbars and menus; sends go to the loopback SMTP sink.
#include "../forms/FormTestSupport.h"
#include "CheckIndicator.h"
#include "../peers/HttpPeer.h"
#include "../publish/PublishPeers.h"
#include "../records/RecordsTestSupport.h"
#include "../mail/MailPeers.h"

#include "ChromiumPages.h"
#include "UrlRecorder.h"
#include "mail/MailSendJob.h"
#include "mail/MailSettings.h"
#include "mail/SavedMailingLists.h"
#include "mail/SentMailRecords.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "platform/AlertWindow.h"
#include "platform/CloudStorageClient.h"
#include "platform/ContactsStore.h"
#include "platform/FilePanel.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "publish/TransferSettings.h"
#include "widgets/ContactPickerView.h"
#include "widgets/SegmentedControl.h"
#include "window/mail/MailCommands.h"
#include "window/DocumentWindows.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/mail/ImageSettingsWindowController.h"
#include "window/mail/MailListWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/mail/MailSettingWindowController.h"
#include "window/mail/PopOverViewController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/mail/ReviewMailDataWindowController.h"
#include "window/mail/SavedMailingListWindowController.h"
#include "window/dialogs/SourceCodeWindowController.h"
#include "app/SingleInstance.h"
#include "platform/Bundle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QTimer>
#include <QTreeView>
#include <QUrlQuery>
#include <QWindow>

#include <functional>

namespace {

using recordstest::RecordsAppTest;

// These are the names startEdition takes. Three tests walk this list, and two of them also use an
// entry's index to name a site folder, for example "/site-2" for the third edition, so that no
// edition opens a folder another one has used. The sent-record tests keep their own array,
// kRecordEditions, with the same four names as plain C strings; an edition added here has to be
// added there as well.
const QStringList kMailEditions{QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("Krandel Mails Express"),
                                QStringLiteral("Ossel RED Email Designer"), QStringLiteral("Nimbel Email Templates")};

// The fixture ties three things together: an edition started with one page open, the loopback SMTP
// sink, and the scripted alerts. A usual test calls startSink, then openMailPage, clicks through
// toolbar, review window and Send, and then reads the sink's folder with received,
// receivedEnvelopes or readReceived. The order matters, because storeAccount writes the port that
// startSink found. What the user would have seen is read from the recorded alerts.
class MailWindowsTest : public RecordsAppTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before anything here, since the next line already builds a
        // path on `root`. The secret store is then pointed below `root`, so a password saved by a
        // test lands in that test's own folder.
        RecordsAppTest::SetUp();
        SecretStore::standard().setStoragePath(root + QStringLiteral("/secrets/secrets.json"));
        // With this responder no alert waits for a hand. A test that wants a certain button queues
        // it with Alert::queueResponse before the action that raises the alert. The one test that
        // shows real alert windows puts this responder back at its end.
        Alert::setResponder(Alert::defaultTestResponder());
    }
    void TearDown() override
    {
        // The sink goes before the base fixture is taken down, the reverse of the order in which a
        // test brought them up. Resetting an empty pointer does nothing, so tests that never
        // started a sink need no special case.
        m_sink.reset();
        RecordsAppTest::TearDown();
    }

    // `site` is a folder name below `root`, and the page in it is called page1. Tests that loop
    // over editions pass a different name each round. The result is whatever the launch returned,
    // so callers check it for null before they touch the window.
    SKTWindowController *openPage(const QString &edition, const QString &site = QStringLiteral("/site"))
    {
        startEdition(edition);
        return delegate->launchSelectedWebsite(siteWith(root + site, {QStringLiteral("page1")}), false);
    }

    // The toolbar button of `objectName` on the shown toolbar, clicked.
    static bool clickToolbarItem(SKTWindowController *w, const QString &objectName, QString *why)
    {
        // `why` is filled for the caller's failure text when no shown button has that object name.
        // Nothing is clicked then, and the false result is what the tests assert on.
        QWidget *button = testsupport::shownToolbarButton(w, objectName, why);
        if (!button)
            return false;
        // QTest delivers the click synchronously, so what the button's handler does directly has
        // happened when this returns. Tests depend on that in two ways: alert answers are queued
        // before this call, and a window the handler opens is looked up right after it.
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // A sink on a port only it holds, in a folder of its own; false when it did not come up.
    bool startSink(const QStringList &extra = {})
    {
        // Reset first, because a plain assignment would construct the new sink while the old one
        // still exists and destroy the old one only afterwards.
        m_sink.reset();
        m_sink = std::make_unique<testsupport::SmtpSink>(extra);
        // The folder and the port are copied out of the sink, and the helpers below use these
        // copies. This also lets a process that started no sink of its own set m_port by hand, as
        // the child in the kill test does.
        m_sinkDir = m_sink->out;
        m_port = m_sink->port;
        // The sink's own log goes to stderr here, because the caller sees only false and its
        // ASSERT_TRUE could not tell why the start failed.
        if (!m_sink->ready)
            std::fprintf(stderr, "[test] the SMTP sink did not start: %s\n", qPrintable(m_sink->log()));
        return m_sink->ready;
    }
    // Gives bare file names in name order, not paths, so callers put m_sinkDir in front. Call
    // startSink first: QDir takes an empty path as the current directory, and the list would then
    // come from there.
    QStringList received() const
    {
        return QDir(m_sinkDir).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    }
    // The envelope addresses of every message the sink stored, counted.
    QMap<QString, int> receivedEnvelopes() const
    {
        // Adds up the recipient lists of all the stored .json files. With 251 addresses at 100 a
        // message there are three files, and the map ends with 251 entries of 1 if nobody was
        // served twice. Addresses are lowercased so that one mailbox written in two ways counts as
        // one key. A file that does not parse gives an empty object and adds nothing, so a test
        // checks the map's size as well as its counts.
        QMap<QString, int> got;
        for (const QString &json : QDir(m_sinkDir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            for (const QJsonValue &r : QJsonDocument::fromJson(testsupport::readFile(m_sinkDir + u'/' + json))
                                           .object()
                                           .value(QStringLiteral("rcpt_tos"))
                                           .toArray())
                ++got[r.toString().toLower()];
        return got;
    }
    // An account for the sink, stored as the settings sheet stores it.
    void storeAccount(const QString &password)
    {
        // The fields are in the order sender name, sender address, server, user name, password,
        // port. The port is the sink's, so startSink has to come before this. The ASSERT below
        // returns from this helper alone; the calling test records the failure but runs on.
        MailSettingsFields f{QStringLiteral("Ann Sender"), QStringLiteral("ann@x.test"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("u1"), password, QString::number(m_port)};
        ASSERT_TRUE(MailSettings::save(f, UserDefaults::standard(), SecretStore::standard()));
        // Segment 2 is "None", the unencrypted choice, as the preset test spells out with 0 for
        // STARTTLS and 1 for SSL. The security choice is stored by a call of its own because it is
        // not one of the settings fields above.
        MailSettings::storeSegment(2, UserDefaults::standard());
    }

    // A page of `edition` ready to send through the sink: its account stored, To, subject and the picture's
    // upload option set where given; null when the page did not open.
    SKTWindowController *openMailPage(const QString &edition, const QString &to, const QString &subject = {},
                                      const QString &upload = {})
    {
        // The edition is started and the page opened before the account and the defaults are
        // written. Tests that start an edition again call this again, so the values a send reads
        // are written after each start.
        SKTWindowController *w = openPage(edition);
        if (!w)
            return nullptr;
        // The password is empty, which suits a sink started without --auth. A test about logins
        // stores its own fields instead.
        storeAccount(QString());
        UserDefaults &d = UserDefaults::standard();
        // An empty `upload` or `subject` leaves the stored value as it is, while `to` is written
        // even when empty. Tests that mail through BCC alone rely on this: they pass an empty To
        // and set the BCC list afterwards.
        if (!upload.isEmpty())
            d.setString(upload, MailKeys::uploadOption);
        d.setString(to, MailKeys::toList);
        if (!subject.isEmpty())
            d.setString(subject, MailKeys::mailSubject);
        return w;
    }

    // The review's Send clicked; success once the send ended well in time.
    ::testing::AssertionResult sendFromReview(SKTWindowController *w, ReviewMailDataWindowController *review)
    {
        // The alerts raised so far go into the failure text, since a send that stopped early
        // usually leaves its reason there rather than in a window.
        MailCommands *mail = w->findChild<MailCommands *>();
        if (!mail || !review || !review->isVisible())
            return ::testing::AssertionFailure() << "no review on screen; alerts: " << alertTitles().join(u'|').toStdString();
        // The spy exists before the click, because the send can end while the click is still being
        // handled and that signal would otherwise be lost.
        QSignalSpy ended(mail, &MailCommands::sendEnded);
        QTest::mouseClick(review->sendButton(), Qt::LeftButton);
        // The count is looked at before waiting. QSignalSpy::wait returns true only for a further
        // emission, so if the signal had already come during the click, waiting would run into the
        // timeout and report a finished send as stuck.
        if (ended.count() == 0 && !ended.wait(testsupport::scaledMs(30000)))
            return ::testing::AssertionFailure() << "the send never ended";
        // The signal's first argument says whether the send succeeded. When it is false, the
        // document's own record of the send results becomes the failure message.
        if (!ended.first().first().toBool())
            return ::testing::AssertionFailure() << w->document()->sendMailResults().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Python's own parser over the one received message: `code` runs with
    // `m` the message, `html` its HTML part and `args` its further arguments;
    // what it prints, trimmed (its errors after "ERR:").
    QString readReceived(const QString &code, const QStringList &args = {})
    {
        const QStringList mails = received();
        // Exactly one message has to be there. With none or several the answer is an "ERR:" text
        // with the number, so a comparison with the expected output fails and shows the count
        // instead of reading an arbitrary message.
        if (mails.size() != 1)
            return QStringLiteral("ERR: %1 messages received").arg(mails.size());
        QProcess py;
        // With -c, Python's sys.argv[0] is "-c" itself, so argv[1] is the message file and
        // everything after it reaches `code` as `args`. The prelude finds the HTML part with
        // next(), which raises when there is none; the script then exits with an error and the
        // caller gets its text after "ERR:".
        py.start(testsupport::systemPython(),
                 QStringList{QStringLiteral("-c"),
                             QStringLiteral("import email,email.policy,sys,os,re\n"
                                            "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                                            "html=next(p for p in m.walk() if p.get_content_type()=='text/html').get_content()\n"
                                            "args=sys.argv[2:]\n")
                                 + code,
                             m_sinkDir + u'/' + mails.first()}
                     + args);
        // The two checks are in this order because the exit code means something only after the
        // process has finished. A timeout therefore also takes the error path.
        if (!py.waitForFinished(testsupport::scaledMs(20000)) || py.exitCode() != 0)
            return QStringLiteral("ERR: ") + QString::fromUtf8(py.readAllStandardError());
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    }

    // The toolbar's send of an image-map e-mail whose picture is hosted: the
    // review once the upload is done, the send, then the received picture
    // address fetched. Its address; the fetched answer must be the page picture.
    QString sendAndFetchHostedPicture(SKTWindowController *w)
    {
        QString why;
        // Cleared here so that a failure message lists only the alerts of this send, not those of
        // the set-up before it.
        Alert::clearRecorded();
        if (!clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) {
            ADD_FAILURE() << why.toStdString();
            return {};
        }
        ReviewMailDataWindowController *review = nullptr;
        // The upload runs before the review window appears, so one look after the click is not
        // enough. The window is searched for afresh at each poll, because it may not exist at all
        // on the first ones.
        if (!QTest::qWaitFor(
                [&] {
                    review = w->findChild<ReviewMailDataWindowController *>();
                    return review && review->isVisible();
                },
                testsupport::scaledMs(30000))) {
            ADD_FAILURE() << "waited for the review after the upload; alerts: " << alertTitles().join(u'|').toStdString();
            return {};
        }
        const ::testing::AssertionResult sent = sendFromReview(w, review);
        // The EXPECT prints the reason kept in the result. The early return below it matters too:
        // without a received message the picture address read next would only be an "ERR:" text.
        EXPECT_TRUE(sent);
        if (!sent)
            return {};
        // Takes the src of the first img tag, with or without an opening quote, up to the next
        // quote, space or ">". The HTML has one hosted picture to find; without a match group(1)
        // raises and the address becomes an "ERR:" text that the fetch below cannot answer.
        const QString source = readReceived(QStringLiteral("print(re.search(r'<img src=\"?([^\" >]+)',html).group(1))\n"));
        const QString body = root + QStringLiteral("/fetched.png");
        // The body goes into a file and -w prints the status code, so with -s the output holds
        // nothing but a number such as 200 and can be read with toInt.
        const auto got = testsupport::run(QStringLiteral("curl"),
                                          {QStringLiteral("-s"), QStringLiteral("-o"), body, QStringLiteral("-w"),
                                           QStringLiteral("%{http_code}"), source},
                                          testsupport::scaledMs(20000));
        EXPECT_EQ(got.out.trimmed().toInt(), 200) << source.toStdString();
        // The page picture is looked for where the edition works: its temporary work folder, or
        // the system's when none is set.
        const QString temp = EditionSettings::shared().tempWorkFolderPath;
        const QString picture = (temp.isEmpty() ? QDir::tempPath() : temp) + QStringLiteral("/krandelmails.png");
        // The PNG signature is checked before the bytes are compared, so that a page of text
        // served under this address is told apart from a wrong picture. The hex escape ends at the
        // P, which is no hex digit, so the string is the byte 0x89 followed by "PNG".
        EXPECT_TRUE(testsupport::readFile(body).startsWith("\x89PNG")) << source.toStdString();
        EXPECT_EQ(testsupport::readFile(body), testsupport::readFile(picture));
        return source;
    }

    // The bar menu that shows "Source Code" (View, or the menu it moves to
    // where the edition hides View); empty when none does.
    static QString sourceCodeMenu(SKTWindowController *w)
    {
        // Only shown menus and shown items count, since an edition may keep a hidden twin of the
        // item elsewhere. The first match wins, and the title comes back in the plain form that
        // `choose` is given as the first step of its path.
        for (QAction *top : w->menuBar()->actions())
            if (top->isVisible() && top->menu())
                for (QAction *a : top->menu()->actions())
                    if (a->isVisible() && recordstest::plain(a->text()) == QLatin1String("Source Code"))
                        return recordstest::plain(top->text());
        return {};
    }

    // "Source Code" of an image-map edition, chosen: its window shows the
    // e-mail's code, editable, with its Send button. Null on failure.
    std::shared_ptr<SourceCodeWindowController> openMailSourceCode(SKTWindowController *w)
    {
        QString why;
        // The menu is looked up rather than named, because the editions show this item in
        // different menus. If no menu shows it, the path starts with an empty title and the choice
        // is expected to fail with a reason in `why`.
        if (!choose(w, {sourceCodeMenu(w), QStringLiteral("Source Code")}, &why)) {
            ADD_FAILURE() << why.toStdString();
            return nullptr;
        }
        // The window's controller is kept in the slots of the document, not as a child of the
        // window. Returning the shared pointer keeps it alive for as long as the test uses it.
        std::shared_ptr<SourceCodeWindowController> code = DocumentWindowSlots::of(*w->document()).sourceCodeController();
        if (!code || !code->isVisible()) {
            ADD_FAILURE() << "no source window; alerts: " << alertTitles().join(u'|').toStdString();
            return nullptr;
        }
        const QString html = code->code();
        // The image map is what marks the mail code of these editions: one picture whose areas
        // carry the links, joined to it by the map's name. Editions that send ordinary HTML do not
        // come through this helper.
        EXPECT_TRUE(html.contains(QStringLiteral("usemap=\"#map1\""))) << html.toStdString();
        EXPECT_TRUE(code->isEditableForSending());
        EXPECT_TRUE(code->sendButton()->isVisible());
        return code;
    }

    // Null until startSink. Destroying it ends the sink, but the messages are read through the
    // folder name below, which is not tied to the pointer.
    std::unique_ptr<testsupport::SmtpSink> m_sink;
    // Where the sink puts each message, as an .eml file and a .json file of the same base name
    // with its envelope.
    QString m_sinkDir;
    // Stays 0 until startSink, or until the killed child reads it from its environment.
    // storeAccount turns it into the port setting as it stands at that moment.
    int m_port = 0;
};

TEST_F(MailWindowsTest, EveryMailEditionShowsTheFourToolbarItemsAndEachOpensItsWindow)
{
    // The four editions run one after the other in one process, so every window opened in a round
    // is closed again within it. SCOPED_TRACE puts the edition's name on each failure.
    for (const QString &edition : kMailEditions) {
        SCOPED_TRACE(edition.toStdString());
        SKTWindowController *w = openPage(edition, QStringLiteral("/site-") + QString::number(kMailEditions.indexOf(edition)));
        ASSERT_NE(w, nullptr);
        QString why;
        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
        // The recipient sheet is found as a child of the document window, unlike the list and
        // settings windows below, which are shared and reached through static functions.
        auto *recipients = w->findChild<MailRecipientWindowController *>();
        ASSERT_NE(recipients, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(recipients));
        // The sheet is closed before the next toolbar item is tried, so that each item is judged
        // on its own.
        recipients->done(1);

        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("mailingListsToolbarItem"), &why)) << why.toStdString();
        ASSERT_NE(SavedMailingListWindowController::existing(), nullptr);
        EXPECT_TRUE(SavedMailingListWindowController::existing()->isVisible());
        SavedMailingListWindowController::existing()->hide();

        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
        MailSettingWindowController *sheet = MailSettingWindowController::shared();
        EXPECT_TRUE(sheet->isVisible());
        sheet->cancel();

        // Nothing stored yet: the send stops with the settings alert and no progress window.
        Alert::clearRecorded();
        // Queued before the click, as the alert is raised and answered while the click is being
        // handled. The second button leaves the alert without going on to a send.
        Alert::queueResponse(Alert::SecondButton);
        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
        EXPECT_TRUE(alertTitles().contains(QStringLiteral("Sender SMTP Settings Incomplete")))
            << alertTitles().join(u'|').toStdString();
        // Both a null pointer and a hidden window mean that no progress is on screen; which of the
        // two it is depends on whether a progress window was made before.
        EXPECT_TRUE(!ProgressIndicatorWindowController::current()
                    || !ProgressIndicatorWindowController::current()->isVisible());

        // The image-map editions: Photos › "Image Settings..." and one "Source Code" on the bar.
        if (MailCommands::isImageMapEdition()) {
            ASSERT_TRUE(choose(w, {QStringLiteral("Photos"), QStringLiteral("Image Settings...")}, &why))
                << why.toStdString();
            auto *images = w->findChild<ImageSettingsWindowController *>();
            ASSERT_NE(images, nullptr);
            EXPECT_TRUE(images->isVisible());
            images->done(1);
            // Adds a bool for each item, so it counts how many shown items of shown menus carry
            // the name. Both 0 and 2 are failures: an item hidden along with its menu, or one
            // moved to another menu without being hidden in the first.
            int sourceItems = 0;
            for (QAction *top : w->menuBar()->actions())
                if (top->isVisible() && top->menu())
                    for (QAction *a : top->menu()->actions())
                        sourceItems += a->isVisible() && recordstest::plain(a->text()) == QLatin1String("Source Code");
            // Collected for the failure text only. It lists hidden items too, in the form
            // "View>Source Code(hidden)", which shows at once where the item went when the count
            // is wrong.
            QStringList seen;
            for (QAction *top : w->menuBar()->actions())
                if (top->menu())
                    for (QAction *a : top->menu()->actions())
                        if (recordstest::plain(a->text()).contains(QLatin1String("Source")))
                            seen << recordstest::plain(top->text()) + u'>' + recordstest::plain(a->text())
                                        + (a->isVisible() ? QStringLiteral("(shown)") : QStringLiteral("(hidden)"));
            // Exactly once, in both editions.
            EXPECT_EQ(sourceItems, 1) << seen.join(u',').toStdString();
        }
        // Closed before the next round starts another edition.
        w->close();
    }
}

TEST_F(MailWindowsTest, SettingsSheetPresetsSecurityPortAndPassword)
{
    SKTWindowController *w = openPage(QStringLiteral("Ossel RED Email Designer"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
    MailSettingWindowController *sheet = MailSettingWindowController::shared();
    ASSERT_TRUE(sheet->isVisible());
    UserDefaults &d = UserDefaults::standard();
    // Filled in before a preset is chosen, because the presets are expected to take the user name
    // from it.
    sheet->senderAddressField()->setText(QStringLiteral("ann@x.test"));

    // One row per preset: its title in the pop-up, the port, the index of the security segment and
    // the name under which that security is stored. The two rows cover an encrypted and an
    // unencrypted provider.
    struct Case { const char *title; const char *port; int segment; const char *type; };
    for (const Case &c : {Case{"GMX", "465", 1, "SSL"}, Case{"Orange", "25", 2, "None"}}) {
        QComboBox *presets = sheet->autoConfigurePopUp();
        const int index = presets->findText(QString::fromLatin1(c.title));
        ASSERT_GE(index, 0) << c.title;
        // The signal is emitted by hand because QComboBox sends `activated` only for a user's
        // choice; setting the index from code would not trigger it.
        Q_EMIT presets->activated(index);
        EXPECT_EQ(sheet->portField()->text(), QString::fromLatin1(c.port)) << c.title;
        EXPECT_EQ(sheet->connectionSegment()->selectedSegment(), c.segment) << c.title;
        EXPECT_EQ(d.stringForKey(MailKeys::connectionType), QString::fromLatin1(c.type)) << c.title;
        EXPECT_FALSE(sheet->mailServer()->text().isEmpty()) << c.title;
        EXPECT_EQ(sheet->mailUsername()->text(), QStringLiteral("ann@x.test")) << c.title;
    }
    // The last preset's values are still in the fields here. An unknown provider has to leave them
    // alone, so the server is compared with this copy and the security with "None" from the second
    // row.
    const QString server = sheet->mailServer()->text();
    sheet->autoconfigureMyMailServers(QStringLiteral("No Such Provider"));
    EXPECT_EQ(sheet->mailServer()->text(), server);
    EXPECT_EQ(d.stringForKey(MailKeys::connectionType), QStringLiteral("None"));

    // A new security is stored at once and Cancel keeps it.
    QTest::mouseClick(sheet->connectionSegment()->segment(0), Qt::LeftButton);
    EXPECT_EQ(d.stringForKey(MailKeys::connectionType), QStringLiteral("STARTTLS"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(d.stringForKey(MailKeys::connectionType), QStringLiteral("STARTTLS"));

    // Saved: an empty port becomes "25"; the password lives in the secret store only.
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
    EXPECT_EQ(sheet->connectionSegment()->selectedSegment(), 0);
    // A text unlikely to occur in a settings file by chance, so that finding it there can only
    // mean the password was written.
    const QString password = QStringLiteral("Pw-9f3kq-never-in-a-file");
    sheet->mailServer()->setText(QStringLiteral("smtp.x.test"));
    sheet->mailUsername()->setText(QStringLiteral("ann"));
    sheet->mailPassword()->setText(password);
    sheet->portField()->clear();
    QTest::mouseClick(sheet->saveAndCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->portField()->text(), QStringLiteral("25"));
    EXPECT_EQ(d.stringForKey(MailKeys::mailPortnumber), QStringLiteral("25"));
    // The settings are pushed to their file before it is read, otherwise the search below would
    // look at an older state.
    d.synchronize();
    const QByteArray settings = testsupport::readFile(d.storagePath());
    // Guards the two searches after it: an empty or unreadable file would contain no password
    // either and they would pass for nothing. The Base64 form is searched as well, since an
    // encoded password is as readable as a plain one.
    EXPECT_FALSE(settings.isEmpty());
    EXPECT_FALSE(settings.contains(password.toUtf8()));
    EXPECT_FALSE(settings.contains(password.toUtf8().toBase64()));
    // The counterpart of the searches: the password is not in the settings file, yet loading the
    // settings gives it back, so it was stored elsewhere and not just dropped.
    EXPECT_EQ(MailSettings::load().password, password);
}

TEST_F(MailWindowsTest, TestMailArrivesAndAFailingOneOpensTheErrorLog)
{
    // The sink accepts one login, u1 with p1. That makes the password alone decide between the two
    // rounds below.
    ASSERT_TRUE(startSink({QStringLiteral("--auth"), QStringLiteral("u1:p1")}));
    SKTWindowController *w = openPage(QStringLiteral("Nimbel Email Templates"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
    MailSettingWindowController *sheet = MailSettingWindowController::shared();
    sheet->senderNameField()->setText(QStringLiteral("Ann Sender"));
    sheet->senderAddressField()->setText(QStringLiteral("ann@x.test"));
    sheet->mailServer()->setText(QStringLiteral("127.0.0.1"));
    sheet->mailUsername()->setText(QStringLiteral("u1"));
    sheet->portField()->setText(QString::number(m_port));
    // Segment 2 is "None". The sink was started without --starttls, and sending a password over an
    // unencrypted line is also what raises the warning counted below.
    QTest::mouseClick(sheet->connectionSegment()->segment(2), Qt::LeftButton);

    // The clear-text warning of "None" is asked once while the sheet is
    // shown, not again at each test mail and at Save.
    int clearTextWarnings = 0;
    // Adds whatever is in the alert record at the moment of the call. It is therefore called once
    // after each clearing of the record; calling it twice on the same record would count one
    // warning twice.
    const auto countWarnings = [&clearTextWarnings] {
        clearTextWarnings += int(alertTitles().count(QStringLiteral("Password without encryption")));
    };
    // The right password comes first, so that one message is in the sink when the wrong one is
    // tried and the unchanged count of 1 shows that nothing further arrived.
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right password" : "wrong password");
        sheet->mailPassword()->setText(right ? QStringLiteral("p1") : QStringLiteral("p2"));
        Alert::clearRecorded();
        // A spy for each round, so first() is the end of this round's test mail and not the one
        // before.
        QSignalSpy ended(sheet, &MailSettingWindowController::testMailFinished);
        // "Save Anyway" (clear-text warning, the first time), "Proceed", then "View Error Log".
        QTest::mouseClick(sheet->testButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(testsupport::scaledMs(30000))) << "the test mail never ended";
        countWarnings();
        EXPECT_EQ(ended.first().first().toBool(), right);
        if (right) {
            EXPECT_TRUE(alertTitles().contains(QStringLiteral("Mail Sent"))) << alertTitles().join(u'|').toStdString();
            ASSERT_EQ(received().size(), 1);
        } else {
            EXPECT_FALSE(alertTitles().contains(QStringLiteral("Mail Sent")));
            EXPECT_EQ(received().size(), 1);
            ConnectionLogWindowController *log = nullptr;
            // The error log is a top-level window and not a child of the sheet, so all top-level
            // widgets are searched for a visible one.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *l = qobject_cast<ConnectionLogWindowController *>(top); l && l->isVisible())
                    log = l;
            ASSERT_NE(log, nullptr);
            EXPECT_EQ(log->windowTitle(), QStringLiteral("Error log"));
            // 535 is the SMTP reply for a refused login. Finding it shows that the log holds the
            // server's own answer.
            EXPECT_TRUE(log->textView()->toPlainText().contains(QStringLiteral("535")))
                << log->textView()->toPlainText().toStdString();
        }
    }
    Alert::clearRecorded();
    QTest::mouseClick(sheet->saveAndCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    countWarnings();
    // The sum over three records: 1 from the first test mail, 0 from the second and 0 from Save.
    // The warning belongs to one showing of the sheet, not to each use of the password.
    EXPECT_EQ(clearTextWarnings, 1);
    // Shown again, the sheet asks again before it saves in the clear.
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
    Alert::clearRecorded();
    QTest::mouseClick(sheet->saveAndCloseButton(), Qt::LeftButton);
    EXPECT_EQ(alertTitles().count(QStringLiteral("Password without encryption")), 1);
}

// A self-hosted server with a private certificate: the failed test mail
// shows the certificate's SHA-256 fingerprint and, once trusted, goes out;
// the trust holds for that server and its certificate only.
TEST_F(MailWindowsTest, APrivateCertificateIsTrustedByItsFingerprintAndAChangedOneIsRefused)
{
    // The two certificates are made for this run, with openssl.
    ZIB_REQUIRE_PROGRAM(QStringLiteral("openssl"));
    // Both certificates carry the same names, and the address used below is among them. The name
    // check passes for either one, which leaves the certificate itself as the only thing that
    // differs between the two halves of the test.
    const QString names = QStringLiteral("DNS:localhost,IP:127.0.0.1");
    const mailpeer::Cert first = mailpeer::makeCert(root, QStringLiteral("first"), names);
    const mailpeer::Cert second = mailpeer::makeCert(root, QStringLiteral("second"), names);
    ASSERT_TRUE(first.ok && second.ok);
    ASSERT_TRUE(startSink({QStringLiteral("--auth"), QStringLiteral("u1:p1"), QStringLiteral("--starttls"), first.cert, first.key}));
    SKTWindowController *w = openPage(QStringLiteral("Nimbel Email Templates"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
    MailSettingWindowController *sheet = MailSettingWindowController::shared();
    sheet->senderAddressField()->setText(QStringLiteral("ann@x.test"));
    sheet->mailServer()->setText(QStringLiteral("127.0.0.1"));
    sheet->mailUsername()->setText(QStringLiteral("u1"));
    sheet->mailPassword()->setText(QStringLiteral("p1"));
    sheet->portField()->setText(QString::number(m_port));
    QTest::mouseClick(sheet->connectionSegment()->segment(0), Qt::LeftButton); // STARTTLS
    const QString trustTitle = QStringLiteral("Trust This Server's Certificate?");
    // Sends one test mail and returns the text of the certificate question, or an empty string
    // when none was asked. Answers are used in the order they are queued, so "Proceed" comes first
    // and the certificate's answer second. A negative `trustAnswer` queues nothing for the
    // question, which is how a round that should not be asked is written.
    const auto testMail = [&](int trustAnswer) -> QString {
        Alert::clearRecorded();
        Alert::queueResponse(Alert::FirstButton); // "Proceed"
        if (trustAnswer >= 0)
            Alert::queueResponse(trustAnswer);
        QSignalSpy ended(sheet, &MailSettingWindowController::testMailFinished);
        QTest::mouseClick(sheet->testButton(), Qt::LeftButton);
        EXPECT_TRUE(ended.count() > 0 || ended.wait(testsupport::scaledMs(30000))) << "the test mail never ended";
        for (const Alert::Record &r : Alert::recorded())
            if (r.title == trustTitle)
                return r.text;
        return QString();
    };

    // Unknown at first: its fingerprint shown, trusted, and the mail goes out.
    const QString asked = testMail(Alert::FirstButton);
    // Worked out from the certificate file the sink uses, independently of the connection, and
    // then searched for in the alert's text.
    const QString fingerprint = SmtpClient::fingerprintSha256(testsupport::readFile(first.cert));
    EXPECT_TRUE(asked.contains(fingerprint)) << asked.toStdString() << " / " << fingerprint.toStdString();
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Mail Sent"))) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(received().size(), 1);
    // Trusted now: the next test mail asks nothing.
    EXPECT_TRUE(testMail(-1).isEmpty());
    EXPECT_EQ(received().size(), 2);

    // The same server with another certificate: refused, the user told it changed.
    ASSERT_TRUE(m_sink->restart({QStringLiteral("--auth"), QStringLiteral("u1:p1"), QStringLiteral("--starttls"),
                                 second.cert, second.key}))
        << m_sink->log().toStdString();
    // The second button declines. Afterwards there is neither a "Mail Sent" nor a third message,
    // so the earlier consent does not stretch to this certificate.
    const QString changed = testMail(Alert::SecondButton);
    EXPECT_TRUE(changed.contains(QStringLiteral("not the one you trusted"))) << changed.toStdString();
    EXPECT_TRUE(changed.contains(SmtpClient::fingerprintSha256(testsupport::readFile(second.cert))));
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Mail Sent")));
    EXPECT_EQ(received().size(), 2);
}

TEST_F(MailWindowsTest, WholeSendFromTheToolbarReachesTheSinkOnce)
{
    ASSERT_TRUE(startSink());
    // The To text ends with a comma, as the recipient sheet writes its lists. It must not count as
    // an empty third address: with one BCC reader the review window has to say 3, which is b, c
    // and d.
    SKTWindowController *w =
        openMailPage(QStringLiteral("Ossel RED Email Designer"), QStringLiteral("b@x.test, c@x.test,"));
    ASSERT_NE(w, nullptr);
    UserDefaults &d = UserDefaults::standard();
    // Written after the page was opened, next to a subject outside ASCII, which has to be encoded
    // in the header and come back unchanged from a parser that is not the program's own.
    d.setString(QStringLiteral("d@x.test"), MailKeys::bccList);
    d.setString(QStringLiteral("Grüße – 東京 ✓"), MailKeys::mailSubject);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *recipients = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(recipients, nullptr);
    EXPECT_EQ(recipients->toFieldTextView()->toPlainText(), QStringLiteral("b@x.test, c@x.test,"));
    // This send starts from the sheet's button and not from the toolbar. Both lead to the same
    // review window, found as a child of the document window.
    QTest::mouseClick(recipients->sendMailButton(), Qt::LeftButton);
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->isVisible()) << alertTitles().join(u'|').toStdString();
    EXPECT_TRUE(review->textView()->toPlainText().contains(QStringLiteral("Total Number of Recipients: 3")));
    EXPECT_TRUE(review->textView()->toPlainText().contains(QStringLiteral("To:  c@x.test")));

    MailCommands *mail = w->findChild<MailCommands *>();
    ASSERT_NE(mail, nullptr);
    // The spy is placed before the click because the send may end while the click is handled.
    QSignalSpy ended(mail, &MailCommands::sendEnded);
    Alert::clearRecorded();
    QTest::mouseClick(review->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(testsupport::scaledMs(30000))) << "the send never ended";
    EXPECT_TRUE(ended.first().first().toBool()) << w->document()->sendMailResults().toStdString();
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Mail Sent")));
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());
    const QStringList mails = received();
    ASSERT_EQ(mails.size(), 1);
    // Python's own parser reads the message back.
    QProcess py;
    // The three headers are printed as JSON. A header that is absent is None in Python and becomes
    // null, which tells an absent Bcc from an empty one.
    py.start(testsupport::systemPython(),
             {QStringLiteral("-c"),
              QStringLiteral("import email,email.policy,sys,json\n"
                             "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                             "print(json.dumps({'subject':str(m['subject']),'bcc':m['bcc'],'to':str(m['to'])}))"),
              m_sinkDir + u'/' + mails.first()});
    ASSERT_TRUE(py.waitForFinished(testsupport::scaledMs(20000)));
    const QJsonObject parsed = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    EXPECT_EQ(parsed.value(QStringLiteral("subject")).toString(), QStringLiteral("Grüße – 東京 ✓"))
        << py.readAllStandardError().toStdString();
    // isNull is true for a JSON null but false for a key that is not there. So this also fails
    // when the script printed nothing, and does not pass on empty output.
    EXPECT_TRUE(parsed.value(QStringLiteral("bcc")).isNull());
    // The envelope lies beside the message under the same base name. It is the place where the BCC
    // reader must appear, since the headers may not name him.
    const QJsonObject env = QJsonDocument::fromJson(
        testsupport::readFile(m_sinkDir + u'/' + QString(mails.first()).replace(QStringLiteral(".eml"), QStringLiteral(".json")))).object();
    const QJsonArray rcpt = env.value(QStringLiteral("rcpt_tos")).toArray();
    // Four addresses although the review window counted three: the sender gets a copy of his own,
    // which the window's total does not include.
    for (const char *a : {"b@x.test", "c@x.test", "d@x.test", "ann@x.test"})
        EXPECT_TRUE(rcpt.contains(QString::fromLatin1(a))) << a;
}

TEST_F(MailWindowsTest, ABadAddressStopsBeforeAnythingConnects)
{
    // The sink runs although nothing is to reach it. An empty folder means something only if a
    // working server was there to fill it.
    ASSERT_TRUE(startSink());
    SKTWindowController *w =
        openMailPage(QStringLiteral("Ossel RED Email Designer"), QStringLiteral("ok@x.test,not-an-address"));
    ASSERT_NE(w, nullptr);
    Alert::clearRecorded();
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Invalid Recipient"))) << alertTitles().join(u'|').toStdString();
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Mail Sent")));
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    // The check comes before the review step, so the window was either never made or is not shown.
    EXPECT_TRUE(!review || !review->isVisible());
    EXPECT_TRUE(received().isEmpty());
}

TEST_F(MailWindowsTest, SavedListsWithTwoDocumentsOpen)
{
    startEdition(QStringLiteral("Nimbel Email Templates"));
    const QString site = siteWith(root + QStringLiteral("/site"), {QStringLiteral("page1"), QStringLiteral("page2")});
    SKTWindowController *first = delegate->launchSelectedWebsite(site, false);
    ASSERT_NE(first, nullptr);
    // A second page document in a window of its own (one of another folder:
    // a page of the open site would show in its window).
    const QString other = siteWith(root + QStringLiteral("/other"), {QStringLiteral("page3")});
    ASSERT_TRUE(delegate->openHandedOver(other + QStringLiteral("/page3.") + EditionSettings::shared().pageDocumentExtension));
    SKTWindowController *second = nullptr;
    // The hand-over returns no window. The new one is found as the visible document window that is
    // not the first.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<SKTWindowController *>(top); w && w != first && w->isVisible())
            second = w;
    ASSERT_NE(second, nullptr);
    QString why;
    // The vector is filled in the loop's order: sheets[0] belongs to the second document,
    // sheets[1] to the first. The lines below index it that way.
    std::vector<MailRecipientWindowController *> sheets;
    for (SKTWindowController *w : {second, first}) {
        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
        sheets.push_back(w->findChild<MailRecipientWindowController *>());
        ASSERT_NE(sheets.back(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheets.back()));
    }
    // The second document's sheet is closed (its lists still follow); save from the first.
    sheets[0]->done(1);
    sheets[1]->toFieldTextView()->setPlainText(QStringLiteral("a@x.test,"));
    QTest::mouseClick(sheets[1]->saveMailingListButton(), Qt::LeftButton);
    sheets[1]->done(1);
    UserDefaults &d = UserDefaults::standard();
    // One entry, although both documents have a sheet: the saved lists are shared through the
    // defaults and not kept per document.
    ASSERT_EQ(SavedMailingLists::load(d).size(), 1);
    EXPECT_EQ(SavedMailingLists::load(d).first().to, QStringLiteral("a@x.test,"));

    ASSERT_TRUE(clickToolbarItem(second, QStringLiteral("mailingListsToolbarItem"), &why)) << why.toStdString();
    SavedMailingListWindowController *lists = SavedMailingListWindowController::existing();
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->tableView()->count(), 1);
    EXPECT_EQ(lists->toTextView()->toPlainText(), QStringLiteral("a@x.test,"));
    // Update without a selected row does nothing.
    lists->toTextView()->setPlainText(QStringLiteral("z@x.test,"));
    QTest::mouseClick(lists->updateMailingListButton(), Qt::LeftButton);
    EXPECT_EQ(SavedMailingLists::load(d).first().to, QStringLiteral("a@x.test,"));
    // Selected and updated.
    lists->tableView()->setCurrentRow(0);
    lists->toTextView()->setPlainText(QStringLiteral("z@x.test,"));
    lists->listNameTextField()->setText(QStringLiteral("Club"));
    QTest::mouseClick(lists->updateMailingListButton(), Qt::LeftButton);
    ASSERT_EQ(SavedMailingLists::load(d).size(), 1);
    EXPECT_EQ(SavedMailingLists::load(d).first().to, QStringLiteral("z@x.test,"));
    EXPECT_EQ(lists->tableView()->item(0)->text(), QStringLiteral("Club"));
    // Updating rewrites the row, and the selection has to survive that: the choose and delete
    // steps below act on the selected row.
    EXPECT_EQ(lists->tableView()->currentRow(), 0);
    // Chosen: both documents' recipient sheets show it.
    QTest::mouseClick(lists->selectMailingListButton(), Qt::LeftButton);
    for (MailRecipientWindowController *s : sheets)
        EXPECT_EQ(s->toFieldTextView()->toPlainText(), QStringLiteral("z@x.test,"));
    // Return in the window does not delete; Delete asks, Cancel keeps the list.
    QTest::keyClick(lists, Qt::Key_Return);
    EXPECT_EQ(SavedMailingLists::load(d).size(), 1);
    EXPECT_FALSE(lists->deleteRecordButton()->isDefault());
    Alert::clearRecorded();
    // The first button is Cancel and the second deletes. Comparing the whole list of titles with
    // one entry shows that exactly one question was asked.
    Alert::queueResponse(Alert::FirstButton);
    QTest::mouseClick(lists->deleteRecordButton(), Qt::LeftButton);
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Delete the mailing list \"Club\"?")});
    EXPECT_EQ(SavedMailingLists::load(d).size(), 1);
    // Deleted: the table and the fields are empty.
    Alert::queueResponse(Alert::SecondButton);
    QTest::mouseClick(lists->deleteRecordButton(), Qt::LeftButton);
    EXPECT_TRUE(SavedMailingLists::load(d).isEmpty());
    EXPECT_EQ(lists->tableView()->count(), 0);
    EXPECT_TRUE(lists->toTextView()->toPlainText().isEmpty());
}

} // namespace

namespace {

TEST_F(MailWindowsTest, PickerAddsToTheShownListAndKeepsATypedAddress)
{
    // Checked before anything is written: the contacts folder has to lie below the test's own
    // root, otherwise the lines after this would put a card into a real address book.
    ASSERT_TRUE(ContactsStore::folder().startsWith(root)) << ContactsStore::folder().toStdString();
    QDir().mkpath(ContactsStore::folder());
    // The smallest card the picker can use: one person with a UID, a name and one address.
    ASSERT_TRUE(testsupport::writeFile(ContactsStore::folder() + QStringLiteral("/people.vcf"),
                                       "BEGIN:VCARD\nVERSION:3.0\nUID:p1\nN:Smith;John;;;\nEMAIL:john@x.org\nEND:VCARD\n"));
    SKTWindowController *w = openPage(QStringLiteral("Ossel RED Email Designer"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *sheet = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_TRUE(sheet->contactsButton()->isVisible());
    // Typed, never stored.
    sheet->toFieldTextView()->setPlainText(QStringLiteral("typed@x.test"));
    QTest::mouseClick(sheet->contactsButton(), Qt::LeftButton);
    MailListWindowController *picker = sheet->mailListWindowController();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    // Nothing ticked: the alert, nothing changes.
    Alert::clearRecorded();
    // Nothing is ticked yet, and the message has to come without touching the field.
    QTest::mouseClick(picker->toButton(), Qt::LeftButton);
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("No email selected")));
    EXPECT_EQ(sheet->toFieldTextView()->toPlainText(), QStringLiteral("typed@x.test"));
    // John's address ticked, added to To.
    QTreeView *tree = picker->peoplePickerView()->treeView();
    ASSERT_GE(tree->model()->rowCount(), 1);
    // The first row may be the person with the address as a child, or stand for the address
    // itself. The child is used where there is one, so the click below lands on the row that
    // carries the tick box.
    QModelIndex item = tree->model()->index(0, 0);
    if (tree->model()->rowCount(item) > 0)
        item = tree->model()->index(0, 0, item);
    // The click goes to the viewport, which is what receives mouse events in an item view, at the
    // middle of the row's check indicator. A click on the row's text would select it rather than
    // tick it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, testsupport::checkIndicatorCenter(tree, item));
    QTest::mouseClick(picker->toButton(), Qt::LeftButton);
    // The typed text had no comma at its end; the picker puts one between the two addresses and
    // one after the last. The next line shows that the result is stored at once, without the sheet
    // being closed.
    EXPECT_EQ(sheet->toFieldTextView()->toPlainText(), QStringLiteral("typed@x.test,john@x.org,"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(MailKeys::toList), QStringLiteral("typed@x.test,john@x.org,"));
}

} // namespace

namespace {

TEST_F(MailWindowsTest, ImageMapSendAttachesThePagePicture)
{
    ASSERT_TRUE(startSink());
    // The option "attachment" keeps the picture inside the mail, so no upload stands between the
    // click and the review window, and the window can be looked up without waiting.
    SKTWindowController *w = openMailPage(QStringLiteral("Krandel Mails Express"), QStringLiteral("b@x.test"),
                                          QStringLiteral("Picture"), QStringLiteral("attachment"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_NE(review, nullptr) << alertTitles().join(u'|').toStdString();
    ASSERT_TRUE(review->isVisible());
    MailCommands *mail = w->findChild<MailCommands *>();
    ASSERT_NE(mail, nullptr);
    // The prepared HTML is a file written before anything is sent. In it the picture still has its
    // file name; the content ID seen in the received mail takes its place on the way out.
    EXPECT_TRUE(mail->preparedHtmlPath().endsWith(QStringLiteral("/imagemap.html")));
    const QString html = QString::fromUtf8(testsupport::readFile(mail->preparedHtmlPath()));
    EXPECT_TRUE(html.contains(QStringLiteral("krandelmails.png"))) << html.toStdString();
    QSignalSpy ended(mail, &MailCommands::sendEnded);
    QTest::mouseClick(review->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(testsupport::scaledMs(30000))) << "the send never ended";
    EXPECT_TRUE(ended.first().first().toBool()) << w->document()->sendMailResults().toStdString();
    ASSERT_EQ(received().size(), 1);
    // The picture travels as an inline part that the HTML names by its content ID.
    QProcess py;
    // Prints OK only if there is one PNG part, the HTML names at least one content ID, and every
    // one named equals the part's header once put in angle brackets. The bare `cids` in the
    // condition matters: all() over an empty list is true, so HTML without a picture would pass
    // without it.
    py.start(testsupport::systemPython(),
             {QStringLiteral("-c"),
              QStringLiteral("import email,email.policy,sys,re\n"
                             "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                             "html=next(p for p in m.walk() if p.get_content_type()=='text/html').get_content()\n"
                             "pngs=[p for p in m.walk() if p.get_content_type()=='image/png']\n"
                             "cids=re.findall(r'cid:([^\"\\'> ]+)',html)\n"
                             "ok=len(pngs)==1 and cids and all(('<'+c+'>')==p['content-id'] for c in cids for p in pngs)\n"
                             "print('OK' if ok else 'BAD %d %s'%(len(pngs),cids))"),
              m_sinkDir + u'/' + received().first()});
    ASSERT_TRUE(py.waitForFinished(testsupport::scaledMs(20000)));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("OK"))
        << py.readAllStandardError().toStdString();
}

// A saved list put in To and a personalization tag on the page: the review
// says both before anything leaves; one click moves the list to BCC.
TEST_F(MailWindowsTest, ReviewWarnsOfAnOpenListAndUnfilledTagsAndMovesTheListToBcc)
{
    ASSERT_TRUE(startSink());
    // Three addresses with a trailing comma, put in front of an address of the sender's own. To
    // therefore holds four, of which only these three belong to the saved list.
    const QString list = QStringLiteral("a1@x.test,a2@x.test,a3@x.test,");
    SKTWindowController *w = openMailPage(QStringLiteral("Krandel Mails Express"), list + QStringLiteral("own@x.test,"),
                                          QStringLiteral("News"), QStringLiteral("attachment"));
    ASSERT_NE(w, nullptr);
    // The same text is saved as a list named "Clients". The warning comes from comparing To with
    // the saved lists, so the list has to be there before the toolbar's send.
    ASSERT_TRUE(SavedMailingLists::append(UserDefaults::standard(), {list, {}, {}, QStringLiteral("Clients")}));
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_NE(review, nullptr) << alertTitles().join(u'|').toStdString();
    ASSERT_TRUE(review->isVisible());
    EXPECT_TRUE(review->warningLabel()->isVisible());
    EXPECT_TRUE(review->warningLabel()->text().contains(QStringLiteral("3 addresses of a saved mailing list")))
        << review->warningLabel()->text().toStdString();
    // The subject holds no tag yet, so the warning may speak of the open list alone. The tag comes
    // in the second half.
    EXPECT_FALSE(review->warningLabel()->text().contains(QStringLiteral("merge tags")));
    ASSERT_TRUE(review->moveToBccButton()->isVisible());
    QTest::mouseClick(review->moveToBccButton(), Qt::LeftButton);
    EXPECT_FALSE(review->warningLabel()->isVisible());
    EXPECT_FALSE(review->moveToBccButton()->isVisible());
    EXPECT_TRUE(review->textView()->toPlainText().contains(QStringLiteral("BCC: a2@x.test")));
    // What is left in the stored To is the one address that is not from the list. The move is
    // written to the defaults and not just shown in the window.
    EXPECT_EQ(UserDefaults::standard().stringForKey(MailKeys::toList), QStringLiteral("own@x.test,"));

    // A tag the send never fills.
    QTest::mouseClick(review->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(review->isVisible());
    // The mail editions offer no tags to place, but one can be typed.
    UserDefaults::standard().setString(QStringLiteral("News for [FIRST_NAME]"), MailKeys::mailSubject);
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    ASSERT_TRUE(review->isVisible()) << alertTitles().join(u'|').toStdString();
    EXPECT_TRUE(review->warningLabel()->isVisible());
    EXPECT_TRUE(review->warningLabel()->text().contains(QStringLiteral("[FIRST_NAME]")))
        << review->warningLabel()->text().toStdString();
    // No menu of this edition makes personalised copies: the warning says what the user can do here.
    EXPECT_FALSE(review->warningLabel()->text().contains(QStringLiteral("personalised copies")))
        << review->warningLabel()->text().toStdString();
    EXPECT_TRUE(review->warningLabel()->text().contains(QStringLiteral("this edition does not fill them")))
        << review->warningLabel()->text().toStdString();
    // The warning is back because of the tag, but the list is in BCC now, so there is nothing left
    // to move and the button stays away.
    EXPECT_FALSE(review->moveToBccButton()->isVisible());
    ASSERT_TRUE(sendFromReview(w, review));
    const QStringList mails = received();
    ASSERT_EQ(mails.size(), 1);
    // Read from the received header: only the address that was never in the list is named there,
    // while the three others travel in the envelope.
    EXPECT_EQ(readReceived(QStringLiteral("print(m['to'])")), QStringLiteral("own@x.test"));
}

} // namespace

namespace {

TEST_F(MailWindowsTest, ARefusedAddressEndsWithTheErrorAlertNeverMailSent)
{
    // The sink refuses this one address and accepts the rest.
    ASSERT_TRUE(startSink({QStringLiteral("--refuse"), QStringLiteral("bad@x.test")}));
    SKTWindowController *w =
        openMailPage(QStringLiteral("Ossel RED Email Designer"), QStringLiteral("ok@x.test,bad@x.test"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_NE(review, nullptr) << alertTitles().join(u'|').toStdString();
    MailCommands *mail = w->findChild<MailCommands *>();
    QSignalSpy ended(mail, &MailCommands::sendEnded);
    Alert::clearRecorded();
    // The second button closes the error alert without opening anything further. It is queued
    // after the record is cleared and before the click that leads to the alert.
    Alert::queueResponse(Alert::SecondButton);
    QTest::mouseClick(review->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(testsupport::scaledMs(30000))) << "the send never ended";
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Oops, we seem to have run into an error")))
        << alertTitles().join(u'|').toStdString();
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Mail Sent")));
    // The refused address has to be named in the results, since the user needs it to know which
    // entry stopped the mail.
    EXPECT_TRUE(w->document()->sendMailResults().contains(QStringLiteral("bad@x.test")))
        << w->document()->sendMailResults().toStdString();
    // The accepted address got nothing either: one refused recipient ends the message before its
    // text is handed over.
    EXPECT_TRUE(received().isEmpty());
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());
}

// The server stores the mail and drops the line before its reply: the alert
// itself says the mail may have been delivered and to whom, Escape closes
// it, and sending that mail again asks first.
TEST_F(MailWindowsTest, AMailThatMayHaveArrivedIsSaidInTheAlertAndARetryAsks)
{
    // The sink stores the message and then closes the connection instead of confirming it. From
    // the sender's side the outcome is open, although the file is there.
    ASSERT_TRUE(startSink({QStringLiteral("--drop-after-data")}));
    SKTWindowController *w = openMailPage(QStringLiteral("Ossel RED Email Designer"),
                                          QStringLiteral("b@x.test,c@x.test,"), QStringLiteral("Sale"));
    ASSERT_NE(w, nullptr);
    MailCommands *mail = w->findChild<MailCommands *>();
    ASSERT_NE(mail, nullptr);
    // The real alert window, answered with Escape as a user's hand would.
    AlertWindow::install();
    // One entry per alert window: its title, its longer text, and the button that closed it, which
    // is filled in later when buttonClicked fires.
    struct Shown
    {
        QString title, text, pressed;
    };
    QList<Shown> shown;
    // A modal alert runs an event loop of its own, so the test's code does not go on until the
    // window is closed. The timer keeps firing inside that loop, which makes it the only place
    // from which the window can be answered.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The mark sits on the window itself, so each window is answered once however often the
        // timer fires, and a second alert starts unmarked. If Escape did nothing, 100 ticks of 20
        // ms, about two seconds, pass before the last button is pressed so that the test cannot
        // hang; the text then says so.
        if (box->property("answered").toBool()) {
            // Escape left it open: closed by its last button so the test ends.
            const int ticks = box->property("ticks").toInt() + 1;
            box->setProperty("ticks", ticks);
            if (ticks == 100) {
                shown.last().text += QStringLiteral(" [Escape ignored]");
                box->buttons().last()->click();
            }
            return;
        }
        box->setProperty("answered", true);
        // The entry is appended and the signal connected before the key is sent. Escape closes the
        // window at once, and the handler writes into the last entry, which has to exist by then.
        shown.append({box->text(), box->informativeText(), QString()});
        QObject::connect(box, &QMessageBox::buttonClicked,
                         [&shown](QAbstractButton *b) { shown.last().pressed = recordstest::plain(b->text()); });
        QTest::keyClick(box, Qt::Key_Escape);
    });
    answer.start();
    const auto sendOnce = [&] {
        QString why;
        if (!clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why))
            return ::testing::AssertionFailure() << why.toStdString();
        auto *review = w->findChild<ReviewMailDataWindowController *>();
        if (!review || !review->isVisible())
            return ::testing::AssertionFailure() << "no review";
        QSignalSpy ended(mail, &MailCommands::sendEnded);
        QTest::mouseClick(review->sendButton(), Qt::LeftButton);
        if (ended.count() == 0 && !ended.wait(testsupport::scaledMs(30000)))
            return ::testing::AssertionFailure() << "the send never ended";
        // The result is turned round: a send that reports success is the failure here, because the
        // server never confirmed the mail.
        return ended.first().first().toBool() ? ::testing::AssertionFailure() << "reported as sent"
                                              : ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(sendOnce());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).title, QStringLiteral("The mail may have been delivered"));
    for (const char *reader : {"b@x.test", "c@x.test"})
        EXPECT_TRUE(shown.at(0).text.contains(QString::fromLatin1(reader))) << shown.at(0).text.toStdString();
    // Escape has to land on the harmless button. The check on the error log below is the other
    // side of it: Escape must not be taken for "View Error Log".
    EXPECT_EQ(shown.at(0).pressed, QStringLiteral("OK"));
    EXPECT_EQ(received().size(), 1);
    const auto log = DocumentWindowSlots::of(*w->document()).connectionLogController();
    EXPECT_TRUE(!log || !log->isVisible()) << "Escape opened the error log";

    // The same mail again: asked first; Escape sends nothing.
    EXPECT_TRUE(sendOnce());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(1).title, QStringLiteral("Send this mail again?"));
    EXPECT_TRUE(shown.at(1).text.contains(QStringLiteral("b@x.test, c@x.test"))) << shown.at(1).text.toStdString();
    EXPECT_EQ(shown.at(1).pressed, QStringLiteral("Cancel"));
    EXPECT_FALSE(mail->isSending());
    EXPECT_EQ(received().size(), 1);
    answer.stop();
    // The scripted answers are restored and the timer is stopped before the locals it captures go
    // out of scope.
    Alert::setResponder(Alert::defaultTestResponder());
}

TEST_F(MailWindowsTest, CancelInTheProgressWindowStopsTheSendSoon)
{
    // With 20 ms for each of the 1,001 recipients the server needs about 20 seconds to take the
    // envelope. That leaves ample time to press Cancel while the recipients are still being named.
    ASSERT_TRUE(startSink({QStringLiteral("--rcpt-delay-ms"), QStringLiteral("20")}));
    SKTWindowController *w = openPage(QStringLiteral("Nimbel Email Templates"));
    ASSERT_NE(w, nullptr);
    storeAccount(QString());
    QString to;
    for (int i = 0; i < 1000; ++i)
        to += QStringLiteral("r%1@x.test,").arg(i);
    UserDefaults::standard().setString(to, MailKeys::toList);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_NE(review, nullptr) << alertTitles().join(u'|').toStdString();
    EXPECT_TRUE(review->textView()->toPlainText().contains(QStringLiteral("Total Number of Recipients: 1000")));
    MailCommands *mail = w->findChild<MailCommands *>();
    QSignalSpy ended(mail, &MailCommands::sendEnded);
    Alert::clearRecorded();
    QTest::mouseClick(review->sendButton(), Qt::LeftButton);
    // Read straight after the click: the progress window has to be up before the first recipient
    // is answered.
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->isVisible());
    // The window counts the recipients the server took, of the whole envelope
    // (1,000 and the sender), with one step left for the message.
    EXPECT_FALSE(progress->isLevelIndicatorHidden());
    // Waits for the first counted recipient, or for an early end, so that a failed send shows up
    // at once in the next assertion and does not use up the whole waiting time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->levelValue() > 0 || !ended.isEmpty(); }, testsupport::scaledMs(5000)))
        << progress->detailText().toStdString();
    ASSERT_TRUE(ended.isEmpty()) << "the send ended before Cancel";
    // Until the server says who has it, everyone of the send may: a crash
    // or a kill now leaves them to be asked about at the next Send.
    EXPECT_TRUE(testsupport::readFile(SentMailRecords::defaultPath()).contains("\"r999@x.test\""));
    // 1,000 readers, the sender's copy and the step for the message make 1,002. The text below
    // counts recipients only and so ends with 1001.
    EXPECT_EQ(progress->levelMaximum(), 1002);
    EXPECT_LT(progress->levelValue(), 1002);
    EXPECT_TRUE(progress->detailText().startsWith(QStringLiteral("Recipient ")))
        << progress->detailText().toStdString();
    EXPECT_TRUE(progress->detailText().endsWith(QStringLiteral(" of 1001"))) << progress->detailText().toStdString();
    // Found by its shown text among the visible buttons, since the window may hold others.
    QPushButton *cancel = nullptr;
    for (QPushButton *b : progress->findChildren<QPushButton *>())
        if (b->isVisible() && recordstest::plain(b->text()) == QLatin1String("Cancel"))
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(testsupport::scaledMs(5000))) << "Cancel did not end the send";
    // The bound is far below the 20 seconds the envelope would need, so it tells a real stop from
    // a send that merely ran to its end. It is scaled like the waits, for slow machines.
    EXPECT_LT(clock.elapsed(), testsupport::scaledMs(1500));
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Mail Sent")));
    EXPECT_TRUE(received().isEmpty());
    // It reached nobody: nothing of it is kept.
    EXPECT_FALSE(testsupport::readFile(SentMailRecords::defaultPath()).contains("\"r999@x.test\""));
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());
}

} // namespace


namespace {

// The items of the shown View menu that are shown.
int shownViewItems(SKTWindowController *w)
{
    // Adds a bool per item, so it is a count. Separators are left out; a menu holding nothing else
    // gives 0, the same as a hidden menu.
    int shown = 0;
    for (QAction *top : w->menuBar()->actions())
        if (top->menu() && top->isVisible() && recordstest::plain(top->text()) == QLatin1String("View"))
            for (QAction *a : top->menu()->actions())
                shown += a->isVisible() && !a->isSeparator();
    return shown;
}

TEST_F(MailWindowsTest, SourceCodeInKrandelMailsProShowsTheMailCode)
{
    SKTWindowController *w = openPage(QStringLiteral("Krandel Mails Pro 2"));
    ASSERT_NE(w, nullptr);
    // Set before the code is opened, because the picture's address in the HTML depends on it:
    // "attachment" gives the bare file name checked below.
    UserDefaults::standard().setString(QStringLiteral("attachment"), MailKeys::uploadOption);
    const auto code = openMailSourceCode(w);
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->code().contains(QStringLiteral("src=\"krandelmails.png\""))) << code->code().toStdString();
    // In this edition the View menu itself stays on the bar, in contrast to the Express edition in
    // the next test.
    EXPECT_GE(shownViewItems(w), 1);
}

TEST_F(MailWindowsTest, SourceCodeInKrandelMailsExpressShowsTheMailCode)
{
    SKTWindowController *w = openPage(QStringLiteral("Krandel Mails Express"));
    ASSERT_NE(w, nullptr);
    UserDefaults::standard().setString(QStringLiteral("attachment"), MailKeys::uploadOption);
    const auto code = openMailSourceCode(w);
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->code().contains(QStringLiteral("src=\"krandelmails.png\""))) << code->code().toStdString();
    // The edition hides View: its one item shows in the nearest menu that shows.
    EXPECT_EQ(sourceCodeMenu(w), QStringLiteral("Edit"));
    // Walks the View menu whether or not the menu itself is shown, to list in the failure text
    // which of its items still count as visible.
    QStringList shown;
    for (QAction *top : w->menuBar()->actions())
        if (top->menu() && recordstest::plain(top->text()) == QLatin1String("View"))
            for (QAction *a : top->menu()->actions())
                if (a->isVisible() && !a->isSeparator())
                    shown << recordstest::plain(a->text());
    EXPECT_EQ(shownViewItems(w), 0) << shown.join(u'|').toStdString();
}

TEST_F(MailWindowsTest, EditedMailCodeIsSentAsEditedThroughTheReview)
{
    ASSERT_TRUE(startSink());
    SKTWindowController *w = openMailPage(QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("b@x.test"),
                                          QStringLiteral("Edited"), QStringLiteral("attachment"));
    ASSERT_NE(w, nullptr);
    const auto code = openMailSourceCode(w);
    ASSERT_NE(code, nullptr);
    QString html = code->code();
    // Asserted because replace does nothing when the text is not found. The mail would then be
    // sent unedited, and the failure would show up far from its cause.
    ASSERT_TRUE(html.contains(QStringLiteral("</body>")));
    html.replace(QStringLiteral("</body>"), QStringLiteral("<p id=\"hand\">Edited by hand – 東京</p></body>"));
    // The whole text is set in the editor, and the send has to take it from there. Building the
    // HTML from the page again would lose the added paragraph.
    code->textView()->setPlainText(html);
    QTest::mouseClick(code->sendButton(), Qt::LeftButton);
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_NE(review, nullptr) << alertTitles().join(u'|').toStdString();
    // The code window's send goes straight to the review window; a progress window still up at
    // this point would cover it.
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());
    Alert::clearRecorded();
    ASSERT_TRUE(sendFromReview(w, review));
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Mail Sent")));
    // The received HTML is the edited text, the picture named by content ID.
    EXPECT_EQ(readReceived(QStringLiteral(
                  "pngs=[p for p in m.walk() if p.get_content_type()=='image/png']\n"
                  "cids=re.findall(r'cid:([^\"\\'> ]+)',html)\n"
                  "ok=('<p id=\"hand\">Edited by hand \u2013 \u6771\u4eac</p></body>' in html) and len(pngs)==1 "
                  "and len(cids)==1 and '<'+cids[0]+'>'==pngs[0]['content-id']\n"
                  "print('OK' if ok else 'BAD %d %s %s'%(len(pngs),cids,html[-200:]))")),
              QStringLiteral("OK"));
}

TEST_F(MailWindowsTest, EditedMailCodeWithIncompleteSettingsAlertsAndTakesTheProgressDown)
{
    // Only the page is opened; no account is stored. That is what makes the settings incomplete.
    SKTWindowController *w = openPage(QStringLiteral("Krandel Mails Express"));
    ASSERT_NE(w, nullptr);
    UserDefaults::standard().setString(QStringLiteral("attachment"), MailKeys::uploadOption);
    const auto code = openMailSourceCode(w);
    ASSERT_NE(code, nullptr);
    MailCommands *mail = w->findChild<MailCommands *>();
    ASSERT_NE(mail, nullptr);
    QSignalSpy ended(mail, &MailCommands::sendEnded);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton);
    QTest::mouseClick(code->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Sender SMTP Settings Incomplete")))
        << alertTitles().join(u'|').toStdString();
    // The send never started, yet it has to report one end with false. Whoever waits for the
    // signal, such as the code that takes the progress window down, would otherwise wait for good.
    ASSERT_EQ(ended.count(), 1);
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    EXPECT_TRUE(!review || !review->isVisible());
}

} // namespace

namespace {

TEST_F(MailWindowsTest, CloudSignInExchangesTheTokenOffTheMainThread)
{
    // The peer keeps back its answer to the token request until this file exists. The test decides
    // that moment, so it can look at the time in between.
    const QString release = root + QStringLiteral("/release-token");
    publishpeer::ScriptPeer peer(testsupport::systemPython(),
                                 {publishpeer::peerScript(QStringLiteral("cloud_peer.py")), root,
                                  QStringLiteral("--hold-token"), release});
    ASSERT_TRUE(peer.running());
    startEdition(QStringLiteral("Krandel Mails Pro 2"));
    UserDefaults &d = UserDefaults::standard();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
    // The service's addresses are written before the first call of cloudClient, because the client
    // reads them once per process. The assertion after it catches a client that was made earlier
    // with other values.
    d.setString(base, QStringLiteral("cloudStorageApiBase"));
    d.setString(base, QStringLiteral("cloudStorageContentBase"));
    d.setString(base + QStringLiteral("/oauth2/authorize"), QStringLiteral("cloudStorageAuthorizeUrl"));
    d.setString(QStringLiteral("app-key-1"), QStringLiteral("cloudStorageAppKey"));
    CloudStorageClient &client = MailCommands::cloudClient();
    ASSERT_EQ(client.options().apiBase, base);
    // The state is made by beginSignIn and has to come back unchanged in the redirect; this is how
    // the answer is matched to the sign-in that asked.
    const QString state = QUrlQuery(client.beginSignIn()).queryItemValue(QStringLiteral("state"));
    ASSERT_FALSE(state.isEmpty());
    // Plays the part of the browser's return: the client's own redirect address with a code and
    // the matching state.
    QUrl back(client.options().redirectUri);
    back.setQuery(QStringLiteral("code=code-1&state=") + state);
    Alert::clearRecorded();
    // The peer holds its answer until told: a sign-in that waited on the main
    // thread would not come back here before it.
    ASSERT_TRUE(MailCommands::completeCloudSignIn(back));
    EXPECT_TRUE(MailCommands::isCloudSignInRunning());
    bool ticked = false;
    // A zero timer fires only once the event loop turns. If it fires while the peer still holds
    // its answer, the main thread is not the one that waits.
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&ticked] { return ticked; }, testsupport::scaledMs(5000))) << "the main thread stalled";
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Signed In")));
    // A second answer while the first runs changes nothing.
    EXPECT_TRUE(MailCommands::completeCloudSignIn(back));
    // Opening for writing creates the file, which is the signal to the peer. The temporary QFile
    // is closed at the end of the statement.
    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_TRUE(QTest::qWaitFor([] { return !MailCommands::isCloudSignInRunning(); }, testsupport::scaledMs(20000)))
        << "waited for the token exchange to end";
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Signed In"))) << alertTitles().join(u'|').toStdString();
    EXPECT_TRUE(client.isSignedIn());
    EXPECT_EQ(alertTitles().count(QStringLiteral("Signed In")), 1);
}

} // namespace

namespace {

TEST_F(MailWindowsTest, SaveAsMailingListConfirmsWithATransientSavedLabel)
{
    SKTWindowController *w = openPage(QStringLiteral("Ossel RED Email Designer"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *sheet = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // The label's window is made by the save and not with the sheet, so there is none yet.
    EXPECT_EQ(sheet->popOverViewController(), nullptr);
    sheet->toFieldTextView()->setPlainText(QStringLiteral("a@x.test,"));
    QTest::mouseClick(sheet->saveMailingListButton(), Qt::LeftButton);
    const QList<SavedMailingList> saved = SavedMailingLists::load(UserDefaults::standard());
    ASSERT_EQ(saved.size(), 1);
    PopOverViewController *pop = sheet->popOverViewController();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isVisible());
    ASSERT_NE(pop->savedLabel(), nullptr);
    EXPECT_TRUE(pop->savedLabel()->isVisible());
    EXPECT_EQ(pop->savedLabel()->text(), QStringLiteral("Saved!"));
    EXPECT_EQ(pop->savedLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The label lies exactly over the button it answers for, hiding it while the message is up.
    EXPECT_EQ(pop->savedLabel()->geometry(), pop->saveMailingListButton()->geometry());
    EXPECT_EQ(pop->mailingListTitleTextField()->text(), saved.first().title);
    EXPECT_EQ(recordstest::plain(sheet->saveAsDefaultButton()->text()), QStringLiteral("Saved!"));
    // Inside the sheet, beside the save button.
    EXPECT_TRUE(sheet->rect().contains(QRect(pop->pos(), pop->size())));
    // A click elsewhere in the sheet closes it.
    QTest::mouseClick(sheet->toFieldTextView()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(pop->isVisible());
    // A second save makes a new one.
    QTest::mouseClick(sheet->saveMailingListButton(), Qt::LeftButton);
    EXPECT_EQ(SavedMailingLists::load(UserDefaults::standard()).size(), 2);
    // Asked for again from the sheet and not read from `pop`, because the second save makes its
    // own window.
    ASSERT_NE(sheet->popOverViewController(), nullptr);
    EXPECT_TRUE(sheet->popOverViewController()->isVisible());
    sheet->done(1);
}

} // namespace

namespace {

// Every mail edition sends a link typed without its scheme as an https
// address, in its HTML and in its plain text; the plain text is decoded
// text and never empty, though the image-map mail has no header or footer.
TEST_F(MailWindowsTest, EveryMailEditionSendsSchemelessLinksAsHttpsAndReadableText)
{
    // One sink serves all four editions, and its port is stored again in each round.
    ASSERT_TRUE(startSink());
    for (const QString &edition : kMailEditions) {
        SCOPED_TRACE(edition.toStdString());
        // The messages of the edition before are removed, since readReceived wants exactly one
        // .eml in the folder.
        for (const QString &old : received())
            QFile::remove(m_sinkDir + u'/' + old);
        SKTWindowController *w = openPage(edition, QStringLiteral("/links-") + QString::number(kMailEditions.indexOf(edition)));
        ASSERT_NE(w, nullptr);
        storeAccount(QString());
        UserDefaults &d = UserDefaults::standard();
        d.setString(QStringLiteral("attachment"), MailKeys::uploadOption);
        d.setString(QStringLiteral("b@x.test"), MailKeys::toList);
        // Each edition's own mail: the same page and subject to the same reader would be a second copy.
        d.setString(QStringLiteral("Offers from ") + edition, MailKeys::mailSubject);
        // Placed near the top of the page with a link that has a query. The "&" in it has to be
        // escaped in the HTML and plain in the text part, and the words around it hold a euro sign
        // and an accent for the same reason.
        auto g = std::make_shared<SKTText>();
        g->initWithProperties({});
        g->setTextType(QStringLiteral("Text"));
        g->setBounds(QRectF(40, 40, 300, 80));
        g->setTextString(QStringLiteral("Only 10 \u20ac. Caf\u00e9 & more"));
        g->setLink(QStringLiteral("www.example.test/a?b=1&c=2"));
        w->document()->addInGraphics(g);
        // A host with a port, and an address.
        const QStringList typed{QStringLiteral("www.example.test:8080/p?x=1"), QStringLiteral("info@example.test")};
        // The two boxes go 100 apart below the first, at y 140 and 240. The reading order expected
        // further down follows from these positions.
        for (int i = 0; i < typed.size(); ++i) {
            auto more = std::make_shared<SKTText>();
            more->initWithProperties({});
            more->setTextType(QStringLiteral("Text"));
            more->setBounds(QRectF(40, 140 + 100 * i, 300, 80));
            more->setTextString(QStringLiteral("Link %1").arg(i));
            more->setLink(typed.at(i));
            w->document()->addInGraphics(more);
        }
        QString why;
        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
        auto *review = w->findChild<ReviewMailDataWindowController *>();
        ASSERT_NE(review, nullptr) << alertTitles().join(u'|').toStdString();
        ASSERT_TRUE(sendFromReview(w, review));
        // Collects every href, quoted or not, and the whole text part, and hands them over as JSON
        // so that line breaks and characters outside ASCII survive the pipe.
        const QString got = readReceived(QStringLiteral(
            "import json\n"
            "plain=next(p for p in m.walk() if p.get_content_type()=='text/plain').get_content()\n"
            "hrefs=re.findall(r'href=[\"\\']?([^\"\\' >]+)',html)\n"
            "print(json.dumps({'hrefs':hrefs,'plain':plain}))\n"));
        const QJsonObject parsed = QJsonDocument::fromJson(got.toUtf8()).object();
        ASSERT_FALSE(parsed.isEmpty()) << got.toStdString();
        QStringList hrefs;
        // The attribute values are still HTML source here. "&amp;" is turned back into "&" so that
        // they compare with the address itself.
        for (const QJsonValue &h : parsed.value(QStringLiteral("hrefs")).toArray())
            hrefs << h.toString().replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QString plain = parsed.value(QStringLiteral("plain")).toString();
        for (const char *link : {"https://www.example.test/a?b=1&c=2", "https://www.example.test:8080/p?x=1",
                                 "mailto:info@example.test"}) {
            EXPECT_TRUE(hrefs.contains(QString::fromLatin1(link))) << link << " in " << hrefs.join(u' ').toStdString();
            EXPECT_TRUE(plain.contains(QString::fromLatin1(link))) << link << " in " << plain.toStdString();
        }
        // The positive checks above would pass even if an unconverted link stood beside the right
        // one. This looks at every href for the forms a missed conversion would leave, among them
        // an address taken for a host name.
        for (const QString &h : hrefs)
            EXPECT_FALSE(h.startsWith(QStringLiteral("www.")) || h.startsWith(QStringLiteral("info@"))
                         || h.startsWith(QStringLiteral("https://info@")))
                << h.toStdString();
        // Each address stands after its own text, in reading order: the page's first text leads.
        for (const QString &linked :
             {QStringLiteral("Caf\u00e9 & more (https://www.example.test/a?b=1&c=2)"),
              QStringLiteral("Link 0 (https://www.example.test:8080/p?x=1)"), QStringLiteral("Link 1 (mailto:info@example.test)")})
            EXPECT_TRUE(plain.contains(linked)) << linked.toStdString() << " in " << plain.toStdString();
        EXPECT_TRUE(plain.startsWith(QStringLiteral("Text of page1"))) << plain.toStdString();
        EXPECT_TRUE(plain.contains(QStringLiteral("10 \u20ac."))) << plain.toStdString();
        EXPECT_TRUE(plain.contains(QStringLiteral("Caf\u00e9 & more"))) << plain.toStdString();
        EXPECT_FALSE(plain.contains(QStringLiteral("&euro;")) || plain.contains(QStringLiteral("&amp;")))
            << plain.toStdString();
        w->close();
    }
}

TEST_F(MailWindowsTest, ReceivedImageMapAreasEachFollowTheirLinkInChromium)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    ASSERT_TRUE(startSink());
    SKTWindowController *w = openMailPage(QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("b@x.test"),
                                          QStringLiteral("Areas"), QStringLiteral("attachment"));
    ASSERT_NE(w, nullptr);
    // Three linked text boxes apart from each other on the page.
    struct Box { QRectF bounds; const char *link; };
    const std::vector<Box> boxes = {{QRectF(20, 20, 120, 60), "http://one.test/a"},
                                    {QRectF(300, 40, 150, 80), "https://two.test/b?x=1&y=2"},
                                    {QRectF(60, 300, 200, 50), "http://three.test/"}};
    for (const Box &b : boxes) {
        auto g = std::make_shared<SKTText>();
        g->initWithProperties({});
        g->setTextType(QStringLiteral("Text"));
        g->setBounds(b.bounds);
        g->setLink(QString::fromLatin1(b.link));
        w->document()->addInGraphics(g);
    }
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_NE(review, nullptr) << alertTitles().join(u'|').toStdString();
    ASSERT_TRUE(sendFromReview(w, review));

    // The received HTML as a page, its picture beside it under the content ID's place.
    const QString page = root + QStringLiteral("/received/mail.html");
    QDir().mkpath(root + QStringLiteral("/received"));
    // Writes each picture part beside the page as picture0.png and so on, and puts that name where
    // the HTML had the content ID, because a browser opening a file has no mail to resolve it
    // from. The path of the page is the script's one argument; OK means that every step ran.
    ASSERT_EQ(readReceived(QStringLiteral(
                               "for i,p in enumerate(q for q in m.walk() if q.get_content_maintype()=='image'):\n"
                               "    name='picture%d.png'%i\n"
                               "    open(os.path.join(os.path.dirname(args[0]),name),'wb').write(p.get_content())\n"
                               "    html=html.replace('cid:'+p['content-id'].strip('<>'),name)\n"
                               "open(args[0],'w',encoding='utf-8').write(html)\n"
                               "print('OK')\n"),
                           {page}),
              QStringLiteral("OK"));

    testsupport::ChromiumPage load(page, 1000, 800, {QStringLiteral("img"), QStringLiteral("area")});
    load.clickIn = QStringLiteral("img");
    // The clicks are measured within the picture, which shows the page at its own size, so page
    // coordinates serve unchanged. The first box gives (80, 50), the second (375, 80) and the
    // third (160, 325).
    for (const Box &b : boxes)
        load.clicks << b.bounds.center().toPoint();
    const QList<testsupport::ChromiumPageResult> results = testsupport::loadInChromium({load}, &why);
    ASSERT_EQ(results.size(), 1) << why.toStdString();
    const testsupport::ChromiumPageResult &r = results.first();
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'|').toStdString();
    // One area per box. The addresses are then compared in the order of the clicks, which shows
    // that each area leads to its own link and not merely that all links occur.
    EXPECT_EQ(r.boxes.value(QStringLiteral("area")).toArray().size(), int(boxes.size()));
    ASSERT_EQ(r.followed.size(), int(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(r.followed.at(int(i)), QString::fromLatin1(boxes[i].link)) << "area " << i;
}

} // namespace

namespace {

TEST_F(MailWindowsTest, FtpHostedPictureAnswersAtTheMailsAddress)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    ASSERT_TRUE(startSink());
    // The same folder is the FTP server's root and the web server's. What is uploaded through one
    // can be fetched through the other, as on a real web host.
    const QString served = root + QStringLiteral("/ftp-root");
    QDir().mkpath(served);
    publishpeer::PyFtpPeer ftp(served, QStringLiteral("pub"), QStringLiteral("pw"));
    ASSERT_TRUE(ftp.running());
    testpeer::HttpPeer http(served);
    ASSERT_GT(http.port(), 0);

    SKTWindowController *w =
        openMailPage(QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("b@x.test"), QStringLiteral("Hosted"));
    ASSERT_NE(w, nullptr);
    UserDefaults &d = UserDefaults::standard();
    // The publishing settings carry the FTP account and also the web address under which the
    // uploaded files answer. That address, with the web server's port, is what the mail has to
    // name.
    TransferSettings settings(d, SecretStore::standard());
    ASSERT_TRUE(publishpeer::useLoopbackFtp(settings, ftp.port(), QStringLiteral("pub"), QStringLiteral("pw"),
                                            QStringLiteral("http://127.0.0.1:%1/").arg(http.port())));

    // Photos › "Image Settings..." › FTP.
    QString why;
    ASSERT_TRUE(choose(w, {QStringLiteral("Photos"), QStringLiteral("Image Settings...")}, &why)) << why.toStdString();
    auto *images = w->findChild<ImageSettingsWindowController *>();
    ASSERT_NE(images, nullptr);
    // Found by its object name, because this edition's image window offers several places for the
    // picture.
    auto *ftpButton = images->findChild<QPushButton *>(QStringLiteral("ftpButton"));
    ASSERT_NE(ftpButton, nullptr);
    // Queued for an alert the choice may raise. The stored option is read right after the click,
    // before the window is closed.
    Alert::queueResponse(Alert::SecondButton);
    QTest::mouseClick(ftpButton, Qt::LeftButton);
    EXPECT_EQ(d.stringForKey(MailKeys::uploadOption), QStringLiteral("ftp"));
    images->done(1);

    const QString source = sendAndFetchHostedPicture(w);
    // The helper has already fetched the picture and compared its bytes. This adds that the
    // address is the web server's and not an FTP one.
    EXPECT_TRUE(source.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(http.port()))) << source.toStdString();
}

} // namespace

namespace {

TEST_F(MailWindowsTest, CloudHostedPictureAnswersAtTheMailsAddress)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    ASSERT_TRUE(startSink());
    QDir().mkpath(root + QStringLiteral("/cloud"));
    // The peer works in this folder below the test's root.
    publishpeer::ScriptPeer peer(testsupport::systemPython(),
                                 {publishpeer::peerScript(QStringLiteral("cloud_peer.py")), root + QStringLiteral("/cloud")});
    ASSERT_TRUE(peer.running());
    SKTWindowController *w =
        openMailPage(QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("b@x.test"), QStringLiteral("Cloud"));
    ASSERT_NE(w, nullptr);
    UserDefaults &d = UserDefaults::standard();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
    d.setString(base, QStringLiteral("cloudStorageApiBase"));
    d.setString(base, QStringLiteral("cloudStorageContentBase"));
    d.setString(base + QStringLiteral("/oauth2/authorize"), QStringLiteral("cloudStorageAuthorizeUrl"));
    d.setString(QStringLiteral("app-key-1"), QStringLiteral("cloudStorageAppKey"));

    // The client reads its addresses once per process: this test has one of its
    // own (ZIB_TESTS_OWN_PROCESS in CMakeLists.txt).
    ASSERT_EQ(MailCommands::cloudClient().options().apiBase, base);
    // Photos › "Image Settings..." › Cloud Storage: the sign-in opens in the browser.
    testsupport::UrlRecorder browser({QStringLiteral("http")});
    QString why;
    ASSERT_TRUE(choose(w, {QStringLiteral("Photos"), QStringLiteral("Image Settings...")}, &why)) << why.toStdString();
    auto *images = w->findChild<ImageSettingsWindowController *>();
    ASSERT_NE(images, nullptr);
    auto *cloudButton = images->findChild<QPushButton *>(QStringLiteral("dropboxButton"));
    ASSERT_NE(cloudButton, nullptr);
    QTest::mouseClick(cloudButton, Qt::LeftButton);
    // The option is stored by the click, before the sign-in is finished.
    EXPECT_EQ(d.stringForKey(MailKeys::uploadOption), QStringLiteral("dropbox"));
    images->done(1);
    ASSERT_EQ(browser.urls.size(), 1);
    ASSERT_TRUE(browser.urls.first().toString().startsWith(base + QStringLiteral("/oauth2/authorize")));
    // The browser comes back with the code.
    QUrl back(MailCommands::cloudClient().options().redirectUri);
    // The state is read from the address the browser was given, and the code is the one the peer
    // accepts. Without the matching state the answer would not belong to this sign-in.
    back.setQuery(QStringLiteral("code=code-1&state=")
                  + QUrlQuery(browser.urls.first()).queryItemValue(QStringLiteral("state")));
    Alert::clearRecorded();
    ASSERT_TRUE(MailCommands::completeCloudSignIn(back));
    // The exchange runs beside the main thread, so its end is waited for with the event loop
    // turning. The picture's upload further down needs the sign-in to be complete.
    ASSERT_TRUE(QTest::qWaitFor([] { return !MailCommands::isCloudSignInRunning(); }, testsupport::scaledMs(20000)));
    ASSERT_TRUE(alertTitles().contains(QStringLiteral("Signed In"))) << alertTitles().join(u'|').toStdString();

    const QString source = sendAndFetchHostedPicture(w);
    // The address has to ask for the file itself with one dl=1. The count guards against a second
    // dl= being added to an address that already had one.
    EXPECT_TRUE(source.startsWith(base) && source.endsWith(QStringLiteral("?dl=1"))) << source.toStdString();
    EXPECT_EQ(source.count(QStringLiteral("dl=")), 1);
}

// The browser's redirect comes back through the installed desktop files: the
// zibmail: handler hands it to the running instance over its socket, which
// completes the sign-in against the stand-in service. The app key is the
// user's setting: without it the cloud option says what is missing.
TEST_F(MailWindowsTest, CloudSignInComesBackThroughTheInstalledSchemeHandler)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("gio"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("xdg-open"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("cmake"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("update-desktop-database"));
    // The build folder is where this program lies. The install step below reads from it, and later
    // it leads the PATH.
    const QString build = QCoreApplication::applicationDirPath();
    const QString prefix = root + QStringLiteral("/prefix");
    // Installs only the desktop component, into a prefix below the test's root, so the user's own
    // desktop files stay as they are.
    const auto installed = testsupport::run(
        QStringLiteral("cmake"), {QStringLiteral("--install"), build, QStringLiteral("--component"),
                                  QStringLiteral("desktop"), QStringLiteral("--prefix"), prefix});
    ASSERT_EQ(installed.exitCode, 0) << installed.err.constData();
    const QString handler = prefix + QStringLiteral("/share/applications/zib-cloud-signin.desktop");
    ASSERT_TRUE(testsupport::readFile(handler).contains("MimeType=x-scheme-handler/zibmail;"));
    ASSERT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/share/mime/packages/zib.xml")));

    QDir().mkpath(root + QStringLiteral("/cloud"));
    publishpeer::ScriptPeer peer(testsupport::systemPython(),
                                 {publishpeer::peerScript(QStringLiteral("cloud_peer.py")), root + QStringLiteral("/cloud")});
    ASSERT_TRUE(peer.running());
    UserDefaults &d = UserDefaults::standard();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
    d.setString(base, QStringLiteral("cloudStorageApiBase"));
    d.setString(base, QStringLiteral("cloudStorageContentBase"));
    d.setString(base + QStringLiteral("/oauth2/authorize"), QStringLiteral("cloudStorageAuthorizeUrl"));
    SKTWindowController *w = openMailPage(QStringLiteral("Krandel Mails Pro 2"), QStringLiteral("b@x.test"));
    ASSERT_NE(w, nullptr);
    // The edition has no key of its own, so the cloud option depends on what the user types. The
    // first part of the test runs without a key on purpose.
    EXPECT_EQ(EditionSettings::shared().cloudStorageAppKey, QString()) << "no app key is built in";

    // This process is the running instance, listening where later starts look.
    const QString runtime = root + QStringLiteral("/run");
    QDir().mkpath(runtime);
    // A runtime folder has to belong to the user and be closed to others, as the XDG rules ask;
    // the mode set here is owner only.
    QFile(runtime).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The variable is changed only while the socket's path is worked out and the socket opened,
    // and is put back afterwards. The opener further down gets the same folder in its own
    // environment, and so looks for the socket in the same place.
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    SingleInstance instance;
    ASSERT_TRUE(instance.listen(SingleInstance::serverPath(Bundle::identifier())));
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    // What a later start hands over goes to the delegate, the road a real second start takes. The
    // delegate is the connection's context object, so the link ends with it.
    QObject::connect(&instance, &SingleInstance::received, delegate.get(),
                     [this](const QList<QByteArray> &arguments) { delegate->openHandedOverAll(arguments); });

    testsupport::UrlRecorder browser({QStringLiteral("http")});
    QString why;
    ASSERT_TRUE(choose(w, {QStringLiteral("Photos"), QStringLiteral("Image Settings...")}, &why)) << why.toStdString();
    auto *images = w->findChild<ImageSettingsWindowController *>();
    ASSERT_NE(images, nullptr);
    EXPECT_TRUE(images->cloudStorageMissingLabel()->isVisible());
    Alert::clearRecorded();
    QTest::mouseClick(images->dropboxButton(), Qt::LeftButton);
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Cloud Storage Not Set Up"))) << alertTitles().join(u'|').toStdString();
    // Without a key the choice must not be stored, or the next send would try an upload that
    // cannot work. No browser may open either.
    EXPECT_NE(d.stringForKey(MailKeys::uploadOption), QStringLiteral("dropbox"));
    EXPECT_TRUE(browser.urls.isEmpty());
    // The user's own key, typed in.
    images->cloudStorageAppKeyField()->setFocus();
    // Typed key by key and ended with Return, since the key is stored when the user finishes the
    // field.
    QTest::keyClicks(images->cloudStorageAppKeyField(), QStringLiteral("my-app-key"));
    QTest::keyClick(images->cloudStorageAppKeyField(), Qt::Key_Return);
    EXPECT_EQ(d.stringForKey(QStringLiteral("cloudStorageAppKey")), QStringLiteral("my-app-key"));
    EXPECT_FALSE(images->cloudStorageMissingLabel()->isVisible());
    // The browser opens the redirect; the desktop finds our handler for it,
    // through gio and through xdg-open (which, on no known desktop, looks for
    // a handler only when a display is named).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), prefix + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share:/usr/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/opener-config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The build folder comes first, so the command named in the desktop file finds this program
    // and not an installed one.
    env.insert(QStringLiteral("PATH"), build + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    // Without these variables neither opener can hand the address to a running desktop session of
    // the person who runs the tests; they have to use the installed files named above.
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    const QList<QStringList> openers{{QStringLiteral("gio"), QStringLiteral("open")}, {QStringLiteral("xdg-open")}};
    for (const QStringList &opener : openers) {
        // In the first round the window is still open from the part above, with the key typed in.
        // In the second it has been closed with done(1) and has to be chosen again.
        if (!images->isVisible()) {
            ASSERT_TRUE(choose(w, {QStringLiteral("Photos"), QStringLiteral("Image Settings...")}, &why));
        }
        // Both rounds have to start signed out and with an empty list of addresses, or the second
        // would pass on what the first left behind. The token request the peer wrote is removed
        // below for the same reason.
        MailCommands::signOutOfCloud();
        browser.urls.clear();
        QTest::mouseClick(images->dropboxButton(), Qt::LeftButton);
        EXPECT_EQ(d.stringForKey(MailKeys::uploadOption), QStringLiteral("dropbox"));
        images->done(1);
        ASSERT_EQ(browser.urls.size(), 1);
        const QUrlQuery asked(browser.urls.first());
        EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id")), QStringLiteral("my-app-key"));
        // The redirect is built by hand with the program's own scheme, and only the state is taken
        // from the address the browser was given.
        QUrl back(QStringLiteral("zibmail://cloud-signin"));
        back.setQuery(QStringLiteral("code=code-1&state=") + asked.queryItemValue(QStringLiteral("state")));
        QFile::remove(root + QStringLiteral("/cloud/token-request.json"));
        ASSERT_FALSE(MailCommands::cloudClient().isSignedIn());
        QProcess open;
        open.setProcessEnvironment(env);
        Alert::clearRecorded();
        open.start(opener.first(), opener.mid(1) + QStringList{back.toString()});
        // Polled with the event loop running, not with waitForFinished: the opener starts a second
        // process that hands the address to this one, and this process has to go on serving its
        // socket meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.state() == QProcess::NotRunning; }, testsupport::scaledMs(20000)));
        EXPECT_EQ(open.exitCode(), 0) << opener.first().toStdString() << open.readAllStandardError().constData();
        // The opener may finish before the sign-in does, as the token exchange follows the
        // hand-over. The alert is therefore waited for separately.
        ASSERT_TRUE(QTest::qWaitFor([] { return alertTitles().contains(QStringLiteral("Signed In")); },
                                    testsupport::scaledMs(20000)))
            << opener.first().toStdString() << ": " << alertTitles().join(u'|').toStdString();
        EXPECT_TRUE(MailCommands::cloudClient().isSignedIn());
        // The peer's copy of the token request shows what really arrived there: the code from the
        // redirect and the user's own key.
        const QJsonObject form =
            QJsonDocument::fromJson(testsupport::readFile(root + QStringLiteral("/cloud/token-request.json"))).object();
        EXPECT_EQ(form.value(QStringLiteral("code")).toString(), QStringLiteral("code-1"));
        EXPECT_EQ(form.value(QStringLiteral("client_id")).toString(), QStringLiteral("my-app-key"));
    }
}

} // namespace

namespace {

// A mailing the server stops part-way: the alert says who has the mail, who
// may have it and who has not, and Send Again reaches only those it did not:
// across every message the server took, each envelope address is there once.
TEST_F(MailWindowsTest, APartlySentMailSaysWhoHasItAndSendAgainReachesOnlyTheOthers)
{
    // Each row names an edition, the fault the sink is started with, and what the alerts have to
    // say. There are 250 readers and the sender's copy, so at 100 a message the mail goes out as
    // 100, 100 and 51. A server busy after two messages leaves 200 delivered and 51 not sent. One
    // that stores the second and drops the line leaves 100 delivered, 100 unsure and 51 not sent.
    const struct
    {
        const char *edition;
        const char *name;
        QStringList fault;
        const char *title;
        QStringList firstCounts;
        bool asks; // Send Again asks about those who may have it
        QStringList lastAlert; // after Send Again: its title, or nothing when "Mail Sent"
    } cases[] = {
        {"Ossel RED Email Designer", "421 after two messages", {QStringLiteral("--busy-after"), QStringLiteral("2")},
         "The mail was not sent to every recipient",
         {QStringLiteral("Delivered: 200"), QStringLiteral("Not confirmed, may have been delivered: 0"),
          QStringLiteral("Not sent: 51")},
         false, {QStringLiteral("Mail Sent")}},
        {"Ossel RED Email Designer", "stores the second message, then drops",
         {QStringLiteral("--drop-data-at"), QStringLiteral("2")}, "The mail may have been delivered",
         {QStringLiteral("Delivered: 100"), QStringLiteral("Not confirmed, may have been delivered: 100"),
          QStringLiteral("Not sent: 51")},
         true, {QStringLiteral("The mail may have been delivered")}},
        // The other mail editions, the image-map ones with their attached picture.
        {"Krandel Mails Pro 2", "421 after two messages, image map", {QStringLiteral("--busy-after"), QStringLiteral("2")},
         "The mail was not sent to every recipient",
         {QStringLiteral("Delivered: 200"), QStringLiteral("Not sent: 51")}, false, {QStringLiteral("Mail Sent")}},
        {"Krandel Mails Express", "drops, image map", {QStringLiteral("--drop-data-at"), QStringLiteral("2")},
         "The mail may have been delivered",
         {QStringLiteral("Delivered: 100"), QStringLiteral("Not confirmed, may have been delivered: 100"),
          QStringLiteral("Not sent: 51")},
         true, {QStringLiteral("The mail may have been delivered")}},
        {"Nimbel Email Templates", "drops", {QStringLiteral("--drop-data-at"), QStringLiteral("2")},
         "The mail may have been delivered",
         {QStringLiteral("Delivered: 100"), QStringLiteral("Not confirmed, may have been delivered: 100"),
          QStringLiteral("Not sent: 51")},
         true, {QStringLiteral("The mail may have been delivered")}},
    };
    // One BCC text for all the rows. With To empty, these are all the recipients there are except
    // the sender.
    QString bcc;
    for (int i = 0; i < 250; ++i)
        bcc += QStringLiteral("reader%1@x.test,").arg(i);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edition) + ": " + c.name);
        m_sink.reset();
        // At most 100 recipients are accepted per message, which forces the mail into three. The
        // row's fault is added to the options, and since the sink is new in each round it happens
        // anew.
        ASSERT_TRUE(startSink(QStringList{QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining")}
                              + c.fault));
        // The row's name doubles as the subject, so that every row is a mail of its own and none
        // is asked about because of an earlier one.
        SKTWindowController *w = openMailPage(QString::fromLatin1(c.edition), QString(), QString::fromLatin1(c.name),
                                              QStringLiteral("attachment"));
        ASSERT_NE(w, nullptr);
        UserDefaults::standard().setString(bcc, MailKeys::bccList);
        MailCommands *mail = w->findChild<MailCommands *>();
        ASSERT_NE(mail, nullptr);
        QString why;
        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
        ReviewMailDataWindowController *review = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                review = w->findChild<ReviewMailDataWindowController *>();
                return review && review->isVisible();
            },
            testsupport::scaledMs(20000)))
            << alertTitles().join(u'|').toStdString();
        EXPECT_TRUE(review->textView()->toPlainText().contains(QStringLiteral("Total Number of Recipients: 250\n")));
        Alert::clearRecorded();
        // The answers are used up in the order the alerts come: "Send Again" for the first alert,
        // then, in the rows that ask, the choice for the question.
        Alert::queueResponse(Alert::SecondButton); // Send Again
        if (c.asks)
            Alert::queueResponse(Alert::FirstButton); // the question's default: leave them out
        QSignalSpy ended(mail, &MailCommands::sendEnded);
        QTest::mouseClick(review->sendButton(), Qt::LeftButton);
        // Two ends are waited for, the first send's and that of Send Again, and then for the
        // sender to be idle. Stopping at the first would read the alerts half-way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() >= 2 && !mail->isSending(); },
                                    testsupport::scaledMs(60000)))
            << "the sends never ended; alerts: " << alertTitles().join(u'|').toStdString();
        const QList<Alert::Record> alerts = Alert::recorded();
        // The first alert, the question where one is due, and the last alert: three in the rows
        // with unsure recipients and two otherwise.
        ASSERT_EQ(alerts.size(), c.asks ? 3 : 2) << alertTitles().join(u'|').toStdString();
        EXPECT_EQ(alerts.at(0).title, QString::fromLatin1(c.title));
        // The number has to be followed by a line end or a colon. Without that, "Delivered: 100"
        // would also be found in a longer number such as 1000.
        for (const QString &count : c.firstCounts)
            EXPECT_TRUE(alerts.at(0).text.contains(count + u'\n') || alerts.at(0).text.contains(count + u':'))
                << count.toStdString() << " in " << alerts.at(0).text.toStdString();
        // These texts belong to other failures. The mail did reach some people, so the alert may
        // neither say that it was not delivered nor point to the settings.
        EXPECT_FALSE(alerts.at(0).text.contains(QStringLiteral("Sender Settings"))
                     || alerts.at(0).text.contains(QStringLiteral("It was not delivered")))
            << alerts.at(0).text.toStdString();
        EXPECT_EQ(alerts.at(0).buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Send Again"),
                                                     QStringLiteral("View Error Log")}));
        if (c.asks) {
            EXPECT_EQ(alerts.at(1).title, QStringLiteral("Send this mail again?"));
            EXPECT_TRUE(alerts.at(1).text.contains(QStringLiteral("delivered to 100 recipients")))
                << alerts.at(1).text.toStdString();
            EXPECT_EQ(alerts.at(1).buttons.value(0), QStringLiteral("Leave Them Out"));
        }
        EXPECT_EQ(alerts.last().title, c.lastAlert.first()) << alerts.last().text.toStdString();
        if (c.asks) {
            // 100 from the first send and 51 from the second make 151. The 100 unsure ones were
            // left out and are still unsure, which is why the last alert carries the same title as
            // the first and not "Mail Sent".
            EXPECT_TRUE(alerts.last().text.contains(QStringLiteral("Delivered: 151")) &&
                        alerts.last().text.contains(QStringLiteral("Not sent: 0")))
                << alerts.last().text.toStdString();
        }
        // Every address of the envelope, counted over every message the server took.
        const QMap<QString, int> got = receivedEnvelopes();
        // 250 readers and the sender. The sink did store the message it never confirmed, so those
        // 100 are in the count as well, once each, because Send Again left them out.
        EXPECT_EQ(got.size(), 251);
        EXPECT_EQ(got.value(QStringLiteral("ann@x.test")), 1);
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        w->close();
    }
}

} // namespace

namespace {

// The same list imported twice (the book shows each person once), all
// ticked and added to BCC twice, and one address typed into To: the review
// counts the addresses the envelope holds, each once.
TEST_F(MailWindowsTest, AListImportedTwiceIsCountedAsTheEnvelopeHoldsIt)
{
    // 250 cards, each with its own UID and address, so that importing the file a second time
    // brings nobody new.
    QByteArray cards;
    for (int i = 1; i <= 250; ++i)
        cards += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nUID:m%1\nN:Member %1;Pat;;;\nEMAIL:m%1@x.test\nEND:VCARD\n")
                     .arg(i)
                     .toUtf8();
    const QString vcf = root + QStringLiteral("/members.vcf");
    ASSERT_TRUE(testsupport::writeFile(vcf, cards));
    ASSERT_TRUE(startSink());
    SKTWindowController *w = openMailPage(QStringLiteral("Ossel RED Email Designer"), QString(), QStringLiteral("Club"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *sheet = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QTest::mouseClick(sheet->contactsButton(), Qt::LeftButton);
    MailListWindowController *picker = sheet->mailListWindowController();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    ContactPickerView *people = picker->peoplePickerView();
    // Counted before the import, so the check does not depend on the book being empty at the
    // start, and the new people are those from this index on.
    const qsizetype before = people->people().size();
    for (int i = 0; i < 2; ++i) {
        // One answer for each import, because each click asks for a file again.
        FilePanel::queueAnswer(vcf);
        QTest::mouseClick(people->importButton(), Qt::LeftButton);
    }
    ASSERT_EQ(people->people().size(), before + 250);
    for (int p = int(before); p < people->people().size(); ++p)
        people->setPersonChecked(p, true);
    // Added twice on purpose. The BCC text may then hold every address two times, and only the
    // counting of addresses can bring that back to 250.
    QTest::mouseClick(picker->bccButton(), Qt::LeftButton);
    QTest::mouseClick(picker->bccButton(), Qt::LeftButton);
    picker->close();
    sheet->toFieldTextView()->setFocus();
    // Typed through the keyboard and sent without leaving the field, so the send has to include
    // what was just typed.
    QTest::keyClicks(sheet->toFieldTextView(), QStringLiteral("typed@x.test"));
    QTest::mouseClick(sheet->sendMailButton(), Qt::LeftButton);
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_TRUE(review && review->isVisible()) << alertTitles().join(u'|').toStdString();
    const QString text = review->textView()->toPlainText();
    // 250 members and the typed address. The line end after the number keeps a longer one from
    // matching.
    EXPECT_TRUE(text.contains(QStringLiteral("Total Number of Recipients: 251\n"))) << text.left(400).toStdString();
    ASSERT_TRUE(sendFromReview(w, review));
    ASSERT_EQ(received().size(), 1);
    const QJsonArray envelope =
        QJsonDocument::fromJson(testsupport::readFile(m_sinkDir + u'/' + QString(received().first()).replace(
                                                                             QStringLiteral(".eml"), QStringLiteral(".json"))))
            .object()
            .value(QStringLiteral("rcpt_tos"))
            .toArray();
    // The envelope: the 251 addresses and the sender's own copy.
    EXPECT_EQ(envelope.size(), 252);
}

} // namespace

namespace {

// A mailing the server stops after two messages, then Quit and start again:
// the same page's Send asks first, "Leave Them Out" sends only to those the
// mail did not reach, and across both runs nobody gets a second copy, in
// every mail edition. Who has the mail is in a file of the user's own,
// readable by them alone; a new subject is a new mail.
TEST_F(MailWindowsTest, WhoAMailReachedOutlivesAQuitAndTheNextSendAsksFirst)
{
    QString bcc;
    for (int i = 0; i < 250; ++i)
        bcc += QStringLiteral("reader%1@x.test,").arg(i);
    // Clicks from the toolbar to the end of the send. It deliberately does not look at the
    // signal's argument: here a send that stops part-way or is declined is an expected outcome,
    // and the alerts tell which it was.
    const auto sendFromToolbar = [&](SKTWindowController *w) {
        MailCommands *mail = w->findChild<MailCommands *>();
        QString why;
        if (!mail || !clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why))
            return ::testing::AssertionFailure() << why.toStdString();
        ReviewMailDataWindowController *review = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    review = w->findChild<ReviewMailDataWindowController *>();
                    return review && review->isVisible();
                },
                testsupport::scaledMs(20000)))
            return ::testing::AssertionFailure() << "no review; alerts: " << alertTitles().join(u'|').toStdString();
        QSignalSpy ended(mail, &MailCommands::sendEnded);
        QTest::mouseClick(review->sendButton(), Qt::LeftButton);
        // Waits for an end and for the sender to be idle, so the record has been finished when the
        // test reads it.
        if (!QTest::qWaitFor([&] { return ended.count() >= 1 && !mail->isSending(); }, testsupport::scaledMs(60000)))
            return ::testing::AssertionFailure() << "the send never ended";
        return ::testing::AssertionSuccess();
    };
    // Opens the page as a mail with 250 BCC readers and clears the alert record, so that each run
    // below starts with an empty list. The edition and the subject are what tell the mails apart.
    const auto start = [&](const QString &edition, const QString &subject) {
        SKTWindowController *w = openMailPage(edition, QString(), subject, QStringLiteral("attachment"));
        if (w)
            UserDefaults::standard().setString(bcc, MailKeys::bccList);
        Alert::clearRecorded();
        return w;
    };
    for (const QString &edition : kMailEditions) {
        SCOPED_TRACE(edition.toStdString());
        m_sink.reset();
        // The sink starts anew for each edition, so the busy answer after two messages comes in
        // every round. It is over by the second run, which goes through to the end.
        ASSERT_TRUE(startSink({QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining"),
                               QStringLiteral("--busy-after"), QStringLiteral("2")}));
        // Each edition's own subject: the same mail to the same readers would be asked about.
        const QString spring = QStringLiteral("Spring in ") + edition;
        SKTWindowController *w = start(edition, spring);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(sendFromToolbar(w));
        // No question on the first send: the mail is new, and the only alert is about the server
        // stopping.
        ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("The mail was not sent to every recipient")});
        EXPECT_EQ(receivedEnvelopes().size(), 200);
        const QFileInfo store(SentMailRecords::defaultPath());
        ASSERT_TRUE(store.exists()) << store.filePath().toStdString();
        EXPECT_TRUE(store.filePath().startsWith(root)) << store.filePath().toStdString();
        // The mask holds the read and write rights of the group and of others. Nothing of it may
        // be set, as the file lists who was written to.
        EXPECT_EQ(store.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                         | QFileDevice::WriteOther),
                  QFileDevice::Permissions{});

        // Quit, start again, the same page: Send asks, and its default
        // answer sends to the 51 the mail has not reached.
        w->close();
        // Destroying the delegate plays the part of Quit. Starting the edition again afterwards
        // has nothing but the files to learn from.
        delegate.reset();
        w = start(edition, spring);
        ASSERT_NE(w, nullptr);
        Alert::queueResponse(Alert::FirstButton);
        ASSERT_TRUE(sendFromToolbar(w));
        const QList<Alert::Record> alerts = Alert::recorded();
        ASSERT_EQ(alerts.size(), 2) << alertTitles().join(u'|').toStdString();
        EXPECT_EQ(alerts.at(0).title, QStringLiteral("Send this mail again?"));
        EXPECT_EQ(alerts.at(0).buttons.value(0), QStringLiteral("Leave Them Out"));
        // 200 had the mail, and 251 less 200 gives the 51 named in the next check.
        EXPECT_TRUE(alerts.at(0).text.contains(QStringLiteral("delivered to 200 of its recipients")))
            << alerts.at(0).text.toStdString();
        EXPECT_TRUE(alerts.at(0).text.contains(QStringLiteral("51 recipients"))) << alerts.at(0).text.toStdString();
        EXPECT_EQ(alerts.at(1).title, QStringLiteral("Mail Sent")) << alerts.at(1).text.toStdString();
        // The sink kept running, so this counts both runs together: 200 from the first and 51 from
        // the second, none of them twice.
        const QMap<QString, int> got = receivedEnvelopes();
        EXPECT_EQ(got.size(), 251);
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();

        // A new subject is a new mail: it goes to everyone without a question.
        w->close();
        // Both kinds of file are removed, messages and envelopes, so that the count below belongs
        // to the new mail alone.
        for (const QString &old : QDir(m_sinkDir).entryList(QDir::Files))
            QFile::remove(m_sinkDir + u'/' + old);
        w = start(edition, QStringLiteral("Summer in ") + edition);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(sendFromToolbar(w));
        EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Mail Sent")});
        EXPECT_EQ(receivedEnvelopes().size(), 251);
        w->close();
    }
}

// A mail none of whose recipients confirmed it: the next Send names its
// choices, and "Send to the 3 not confirmed" sends it to them. The page with
// another text is a later version of the mail: it asks, naming who may have
// the earlier one.
TEST_F(MailWindowsTest, AfterAnUnconfirmedSendTheQuestionNamesItsChoices)
{
    // The very first message is stored and then left unconfirmed, so all three recipients, b, c
    // and the sender, are unsure and none is known to have it.
    ASSERT_TRUE(startSink({QStringLiteral("--drop-data-at"), QStringLiteral("1")}));
    SKTWindowController *w = openMailPage(QStringLiteral("Ossel RED Email Designer"),
                                          QStringLiteral("b@x.test,c@x.test,"), QStringLiteral("Sale"));
    ASSERT_NE(w, nullptr);
    MailCommands *mail = w->findChild<MailCommands *>();
    ASSERT_NE(mail, nullptr);
    std::shared_ptr<SKTText> body;
    // Keeps the last text found on the page. Its string is copied next, so the test can change the
    // page and later bring it back to the same mail.
    for (const auto &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            body = t;
    ASSERT_NE(body, nullptr);
    const QString written = body->textString();
    // Sets the page's text, sends, and answers one alert. The record is cleared after the review
    // window is up, so that it holds only what Send itself raised.
    const auto send = [&](const QString &text, int answer) {
        body->setTextString(text);
        QString why;
        if (!clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why))
            return ::testing::AssertionFailure() << why.toStdString();
        auto *review = w->findChild<ReviewMailDataWindowController *>();
        if (!review || !review->isVisible())
            return ::testing::AssertionFailure() << alertTitles().join(u'|').toStdString();
        Alert::clearRecorded();
        Alert::queueResponse(answer);
        QSignalSpy ended(mail, &MailCommands::sendEnded);
        QTest::mouseClick(review->sendButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return ended.count() >= 1 && !mail->isSending(); }, testsupport::scaledMs(30000)))
            return ::testing::AssertionFailure() << "the send never ended";
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(send(written, Alert::FirstButton));
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("The mail may have been delivered")});
    // The page with another text is a new version of the mail: all three
    // may have the earlier one, so it asks, and goes to everyone on purpose.
    ASSERT_TRUE(send(written + QStringLiteral(" and more"), Alert::SecondButton));
    EXPECT_EQ(alertTitles(), (QStringList{QStringLiteral("Send the new version?"), QStringLiteral("Mail Sent")}));
    EXPECT_TRUE(Alert::recorded().value(0).text.contains(QStringLiteral("3 recipients already have an earlier version")))
        << Alert::recorded().value(0).text.toStdString();
    // The first text again, and the question is the one for the same mail: the unconfirmed send
    // was remembered while the other version went out in between.
    ASSERT_TRUE(send(written, Alert::SecondButton));
    const QList<Alert::Record> alerts = Alert::recorded();
    ASSERT_EQ(alerts.size(), 2) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(alerts.at(0).title, QStringLiteral("Send this mail again?"));
    EXPECT_EQ(alerts.at(0).buttons, (QStringList{QStringLiteral("Leave Them Out"),
                                                 QStringLiteral("Send to the 3 not confirmed"), QStringLiteral("Cancel")}));
    EXPECT_EQ(alerts.at(1).title, QStringLiteral("Mail Sent")) << alerts.at(1).text.toStdString();
    const QMap<QString, int> got = receivedEnvelopes();
    // Three copies each: the one stored without a confirmation, the later version, and the first
    // text sent again on purpose.
    EXPECT_EQ(got.value(QStringLiteral("b@x.test")), 3);
    EXPECT_EQ(got.value(QStringLiteral("ann@x.test")), 3);
}

} // namespace

namespace {

// A second click on the sheet's Address Book while the first is still
// reading the book brings up that one book, not a second.
TEST_F(MailWindowsTest, ASecondClickWhileTheBookIsReadMakesNoSecondBook)
{
    // Enough cards that the book is read over many turns of the event loop.
    QByteArray cards;
    for (int i = 0; i < 4000; ++i)
        cards += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nUID:p%1\nN:Person%1;Pat;;;\nEMAIL:p%1@x.test\nEND:VCARD\n")
                     .arg(i)
                     .toUtf8();
    // As in the picker's test, the folder is checked to be the test's own before 4,000 cards are
    // written into it.
    ASSERT_TRUE(ContactsStore::folder().startsWith(root)) << ContactsStore::folder().toStdString();
    QDir().mkpath(ContactsStore::folder());
    ASSERT_TRUE(testsupport::writeFile(ContactsStore::folder() + QStringLiteral("/many.vcf"), cards));
    SKTWindowController *w = openMailPage(QStringLiteral("Ossel RED Email Designer"), QString(), QStringLiteral("Club"));
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *sheet = w->findChild<MailRecipientWindowController *>();
    ASSERT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
    // While the first book is being made (it is a child of the sheet, not
    // yet the sheet's book), the button is clicked again.
    bool clickedWhileMaking = false;
    QTimer watch;
    // The second click has to fall into the time when the book exists as a child of the sheet but
    // is not yet returned by mailListWindowController. The timer, running at every turn of the
    // event loop, looks for that state and clicks once.
    QObject::connect(&watch, &QTimer::timeout, sheet, [&] {
        if (!clickedWhileMaking && !sheet->mailListWindowController()
            && !sheet->findChildren<MailListWindowController *>().isEmpty()) {
            clickedWhileMaking = true;
            QTest::mouseClick(sheet->contactsButton(), Qt::LeftButton);
        }
    });
    watch.start(0);
    // This click returns when the book is ready. The events handled while it reads are what let
    // the timer above run in between.
    QTest::mouseClick(sheet->contactsButton(), Qt::LeftButton);
    watch.stop();
    // Asserted so that the test cannot pass for nothing: if the book had been read in one go,
    // there would have been no second click to judge.
    ASSERT_TRUE(clickedWhileMaking) << "the book was read before a second click could come";
    ASSERT_NE(sheet->mailListWindowController(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet->mailListWindowController(), testsupport::scaledMs(5000)));
    EXPECT_EQ(sheet->findChildren<MailListWindowController *>().size(), 1);
}

// The recipients' Address Book opens every time, however it was closed
// (the title bar's close button, Escape, its own Done), after an import and
// a send with it open.
TEST_F(MailWindowsTest, TheAddressBookOpensAgainHoweverItWasClosed)
{
    const QString vcf = root + QStringLiteral("/club.vcf");
    ASSERT_TRUE(testsupport::writeFile(
        vcf, "BEGIN:VCARD\nVERSION:3.0\nUID:c1\nN:One;Cy;;;\nEMAIL:cy@x.test\nEND:VCARD\n"
             "BEGIN:VCARD\nVERSION:3.0\nUID:c2\nN:Two;Di;;;\nEMAIL:di@x.test\nEND:VCARD\n"));
    ASSERT_TRUE(startSink());
    SKTWindowController *w = openMailPage(QStringLiteral("Ossel RED Email Designer"), QString(), QStringLiteral("Club"));
    ASSERT_NE(w, nullptr);
    QString why;
    // Opens the sheet only if it is not on screen, then the book from it. The result is null when
    // either fails to show, so one assertion in the caller covers the whole way.
    const auto openBook = [&]() -> MailListWindowController * {
        auto *sheet = w->findChild<MailRecipientWindowController *>();
        if (!sheet || !sheet->isVisible()) {
            if (!clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why))
                return nullptr;
            sheet = w->findChild<MailRecipientWindowController *>();
            if (!sheet || !QTest::qWaitForWindowExposed(sheet))
                return nullptr;
        }
        QTest::mouseClick(sheet->contactsButton(), Qt::LeftButton);
        MailListWindowController *picker = sheet->mailListWindowController();
        if (!picker || !QTest::qWaitForWindowExposed(picker, testsupport::scaledMs(5000)) || !picker->isVisible())
            return nullptr;
        return picker;
    };
    // Imported, ticked and added, then the mail sent with the book open.
    MailListWindowController *picker = openBook();
    ASSERT_NE(picker, nullptr) << why.toStdString();
    FilePanel::queueAnswer(vcf);
    QTest::mouseClick(picker->peoplePickerView()->importButton(), Qt::LeftButton);
    ASSERT_EQ(picker->peoplePickerView()->people().size(), 2);
    // Keeps a picture of the window under the test's root.
    apptest::saveShot(picker, root, QStringLiteral("address-book"));
    picker->peoplePickerView()->setPersonChecked(0, true);
    QTest::mouseClick(picker->toButton(), Qt::LeftButton);
    auto *sheet = w->findChild<MailRecipientWindowController *>();
    QTest::mouseClick(sheet->sendMailButton(), Qt::LeftButton);
    ASSERT_TRUE(sendFromReview(w, w->findChild<ReviewMailDataWindowController *>()));
    ASSERT_EQ(received().size(), 1);
    // The book outlived the sheet it opened from; closed now, while the sheet is away.
    ASSERT_TRUE(picker->isVisible());
    // Closing the platform window is what a window manager does, and it takes another way through
    // Qt than hiding the widget. The sheet is away at this moment, so the book is closed without
    // the window it was opened from.
    picker->windowHandle()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); }, testsupport::scaledMs(5000)));

    // The ways to close, each as a function on the book, so that the loop below can treat them
    // alike. The text goes into the failure message.
    const struct
    {
        const char *how;
        std::function<void(MailListWindowController *)> close;
    } roads[] = {
        // As the window manager asks: through the platform window.
        {"the title bar's close button", [](MailListWindowController *p) { p->windowHandle()->close(); }},
        {"Escape", [](MailListWindowController *p) { QTest::keyClick(p, Qt::Key_Escape); }},
        {"Done", [](MailListWindowController *p) { QTest::mouseClick(p->doneButton(), Qt::LeftButton); }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.how);
        picker = openBook();
        ASSERT_NE(picker, nullptr) << why.toStdString();
        road.close(picker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); }, testsupport::scaledMs(5000)));
        // The point of the loop: the book is asked for again after each way of closing and has to
        // come up with its two imported people still in it. It is closed again so that the next
        // way starts from the same state.
        picker = openBook();
        ASSERT_NE(picker, nullptr) << "closed by " << road.how << ", it did not open again";
        EXPECT_EQ(picker->peoplePickerView()->people().size(), 2);
        road.close(picker);
    }
}

} // namespace

namespace {

// The sent record across the roads a user takes to the same mail again, in
// each mail edition: against the sink, counting who received what.
class SentMailRoads : public MailWindowsTest
{
protected:
    // Left to the derived classes, which take the name from their parameter. Because of it this
    // class cannot be used for a test directly; it only holds the steps that the record tests
    // share.
    virtual QString edition() const = 0;

    // 250 BCC readers (and the sender's own copy) for the page of `site`.
    // With `text`, the site's one page is `page` and its text box says it.
    SKTWindowController *openNewsletter(const QString &subject, int readers = 250,
                                        const QString &site = QStringLiteral("/site"), const QString &page = {},
                                        const QString &text = {})
    {
        startEdition(edition());
        if (!text.isEmpty()) {
            // Documents may be read-only in an edition, and saving a page would then be refused.
            // The flag is lowered for this one save; std::exchange returns the old value, which is
            // put back right after.
            const bool readOnly = std::exchange(EditionSettings::shared().readOnlyDocuments, false);
            QDir().mkpath(root + site);
            SKTDocument doc;
            // The page is given its own name both as file and as title, so that the edition can
            // name the page's styles after it.
            sitetest::fillPage(doc, page, page, text);
            QString error;
            EXPECT_TRUE(PageFileSave(doc).saveThisPage(
                root + site + u'/' + page + u'.' + EditionSettings::shared().pageDocumentExtension, false, &error))
                << error.toStdString();
            EditionSettings::shared().readOnlyDocuments = readOnly;
        }
        // With a text the folder already holds the page just saved and is opened as it is.
        // Otherwise the usual one-page site is made.
        SKTWindowController *w = delegate->launchSelectedWebsite(
            text.isEmpty() ? siteWith(root + site, {QStringLiteral("page1")}) : root + site, false);
        if (!w)
            return nullptr;
        storeAccount(QString());
        UserDefaults &d = UserDefaults::standard();
        d.setString(QStringLiteral("attachment"), MailKeys::uploadOption);
        // To is emptied, since the readers are all in BCC. With the sender's copy the envelope
        // holds `readers` and one more.
        d.setString(QString(), MailKeys::toList);
        d.setString(subject, MailKeys::mailSubject);
        QString bcc;
        for (int i = 0; i < readers; ++i)
            bcc += QStringLiteral("reader%1@x.test,").arg(i);
        d.setString(bcc, MailKeys::bccList);
        // Cleared last, so that what the start and the set-up may have raised is not counted as
        // part of a send.
        Alert::clearRecorded();
        return w;
    }

    // Send from the toolbar, the review's Send, then whatever the queued
    // answers make of the questions; ends when the send (or the question) did.
    ::testing::AssertionResult sendOnce(SKTWindowController *w, const QList<int> &answers = {})
    {
        MailCommands *mail = w->findChild<MailCommands *>();
        QString why;
        if (!mail || !clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why))
            return ::testing::AssertionFailure() << why.toStdString();
        ReviewMailDataWindowController *review = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    review = w->findChild<ReviewMailDataWindowController *>();
                    return review && review->isVisible();
                },
                testsupport::scaledMs(20000)))
            return ::testing::AssertionFailure() << "no review; alerts: " << alertTitles().join(u'|').toStdString();
        // The record is cleared and the answers queued only after the review window is up.
        // Alert::recorded then holds exactly what the Send button led to. A question without a
        // queued answer gets its default.
        Alert::clearRecorded();
        for (int a : answers)
            Alert::queueResponse(a);
        QSignalSpy ended(mail, &MailCommands::sendEnded);
        QTest::mouseClick(review->sendButton(), Qt::LeftButton);
        // Ends for a declined question as well, since that too reports an end. The signal's
        // argument is not looked at; the tests read the alerts and the sink instead.
        if (!QTest::qWaitFor([&] { return ended.count() >= 1 && !mail->isSending(); }, testsupport::scaledMs(60000)))
            return ::testing::AssertionFailure() << "the send never ended";
        return ::testing::AssertionSuccess();
    }

    // Every address the sink got, and how often.
    ::testing::AssertionResult eachReceivedOnce(int addresses)
    {
        // Needs both checks. The size finds addresses that were left out, the loop finds those
        // served twice. It reads everything the sink has stored since it started, so it covers a
        // first send and its repeat together.
        const QMap<QString, int> got = receivedEnvelopes();
        if (got.size() != addresses)
            return ::testing::AssertionFailure() << got.size() << " addresses received, not " << addresses;
        for (auto it = got.cbegin(); it != got.cend(); ++it)
            if (it.value() != 1)
                return ::testing::AssertionFailure() << it.key().toStdString() << " received " << it.value() << " copies";
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<SKTText> firstText(SKTWindowController *w)
    {
        // Takes the first text in the document's order and gives null when the page has none, so
        // callers assert on it before they edit it.
        for (const auto &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                return t;
        return nullptr;
    }
};

// Joins the shared steps with a parameter, the edition's name. Every test of this class runs once
// for each entry of kRecordEditions.
class SentMailRecordTest : public SentMailRoads, public ::testing::WithParamInterface<const char *>
{
protected:
    QString edition() const override { return QString::fromLatin1(GetParam()); }
};

// C strings rather than QStrings, because they are the parameters gtest prints and editionRowName
// turns into test names.
const char *const kRecordEditions[] = {"Ossel RED Email Designer", "Krandel Mails Pro 2", "Krandel Mails Express",
                                       "Nimbel Email Templates"};

std::string editionRowName(const ::testing::TestParamInfo<const char *> &info)
{
    // A parameter's name may hold letters, digits and underscores only, so the spaces are dropped:
    // "Krandel Mails Pro 2" becomes "KrandelMailsPro2". The cast is needed because std::isalnum is
    // undefined for negative values, which a plain char can have.
    std::string name;
    for (const char *c = info.param; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// A mail that reached all 251 asks before it goes again, now and after a
// restart; its default sends nothing, and Send Again sends on purpose.
TEST_P(SentMailRecordTest, AMailThatReachedEveryoneAsksBeforeItGoesAgainAlsoAfterARestart)
{
    ASSERT_TRUE(startSink({QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining")}));
    SKTWindowController *w = openNewsletter(QStringLiteral("Newsletter"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sendOnce(w));
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("Mail Sent")});
    ASSERT_TRUE(eachReceivedOnce(251));
    // The number of messages, 3 for 251 recipients at 100 each. It is compared after each declined
    // question, so even one further message would show.
    const qsizetype messages = received().size();
    // True only if the question was the sole alert: a "Mail Sent" after it would make two. It also
    // checks the button order, since the first one is the default and that has to be the one that
    // sends nothing.
    const auto asked = [&] {
        const QList<Alert::Record> alerts = Alert::recorded();
        if (alerts.size() != 1)
            return ::testing::AssertionFailure() << alertTitles().join(u'|').toStdString();
        if (alerts.at(0).title != QLatin1String("Send this mail again?")
            || !alerts.at(0).text.contains(QStringLiteral("This mail was sent to all 251 on "))
            || alerts.at(0).buttons != QStringList{QStringLiteral("Don't Send"), QStringLiteral("Send Again")})
            return ::testing::AssertionFailure() << alerts.at(0).text.toStdString() << " / "
                                                 << alerts.at(0).buttons.join(u'|').toStdString();
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(sendOnce(w)); // the question's default
    EXPECT_TRUE(asked());
    EXPECT_EQ(received().size(), messages);

    w->close();
    // The delegate is dropped in place of a restart. The question afterwards has to come from the
    // stored record.
    delegate.reset();
    w = openNewsletter(QStringLiteral("Newsletter"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sendOnce(w));
    EXPECT_TRUE(asked());
    EXPECT_EQ(received().size(), messages);

    // On purpose: everyone gets it again.
    ASSERT_TRUE(sendOnce(w, {Alert::SecondButton}));
    EXPECT_EQ(alertTitles(), (QStringList{QStringLiteral("Send this mail again?"), QStringLiteral("Mail Sent")}));
    const QMap<QString, int> got = receivedEnvelopes();
    EXPECT_EQ(got.size(), 251);
    EXPECT_EQ(got.value(QStringLiteral("reader7@x.test")), 2);
    w->close();
}

// A mail the server stopped after 200, saved under another name (or, where
// there is no Save As, moved and renamed): Send asks,
// its default goes to the 51 only, and its "Mail Sent" claims no copy for the
// sender, who had one from the first send.
TEST_P(SentMailRecordTest, APartlySentMailSavedUnderAnotherNameReachesOnlyTheOthers)
{
    ASSERT_TRUE(startSink({QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining"),
                           QStringLiteral("--busy-after"), QStringLiteral("2")}));
    SKTWindowController *w = openNewsletter(QStringLiteral("Open Day"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sendOnce(w));
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("The mail was not sent to every recipient")});
    ASSERT_EQ(receivedEnvelopes().size(), 200);
    // The sender was in the first 200, so the repeat has no copy for him. The last checks of the
    // test are about how that is told.
    ASSERT_EQ(receivedEnvelopes().value(QStringLiteral("ann@x.test")), 1);

    const QString ext = EditionSettings::shared().pageDocumentExtension;
    QString why;
    // One edition has no Save As in its menu. There the same change of name is made with the file
    // itself.
    if (edition() != QLatin1String("Nimbel Email Templates")) {
        const QString renamed = root + QStringLiteral("/site/open-day.") + ext;
        FilePanel::queueAnswer(renamed);
        ASSERT_TRUE(choose(w, {QStringLiteral("File"), QStringLiteral("Save As...")}, &why)) << why.toStdString();
        // Compared as absolute paths, so that two ways of writing the same file do not matter. It
        // makes sure the document really goes by the new name before it is sent.
        ASSERT_EQ(QFileInfo(w->document()->fileURL()).absoluteFilePath(), QFileInfo(renamed).absoluteFilePath());
    } else {
        // No Save As here: the page moved into another folder under another name.
        w->close();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/moved")));
        ASSERT_TRUE(QFile::rename(root + QStringLiteral("/site/page1.") + ext, root + QStringLiteral("/moved/open-day.") + ext));
        startEdition(edition());
        w = delegate->launchSelectedWebsite(root + QStringLiteral("/moved"), false);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->document()->fileURL().endsWith(QStringLiteral("/moved/open-day.") + ext));
        // The subject is written again after the start, because a mail with another subject counts
        // as a new one and no question would come.
        UserDefaults::standard().setString(QStringLiteral("Open Day"), MailKeys::mailSubject);
    }

    ASSERT_TRUE(sendOnce(w)); // "Leave Them Out"
    const QList<Alert::Record> alerts = Alert::recorded();
    ASSERT_EQ(alerts.size(), 2) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(alerts.at(0).title, QStringLiteral("Send this mail again?"));
    EXPECT_TRUE(alerts.at(0).text.contains(QStringLiteral("delivered to 200 of its recipients"))) << alerts.at(0).text.toStdString();
    EXPECT_EQ(alerts.at(1).title, QStringLiteral("Mail Sent"));
    // The usual sentence about the sender's copy would be wrong here, as his came with the first
    // send. The alert has to say that none went to him this time.
    EXPECT_FALSE(alerts.at(1).text.contains(QStringLiteral("A copy of this email has been sent"))) << alerts.at(1).text.toStdString();
    EXPECT_TRUE(alerts.at(1).text.contains(QStringLiteral("No copy went to ann@x.test"))) << alerts.at(1).text.toStdString();
    EXPECT_TRUE(eachReceivedOnce(251));
    w->close();
}

// A typo fixed after the server stopped at 200: Send says 200 have the
// earlier version, and its default sends the new one to the 51 others only.
TEST_P(SentMailRecordTest, AnEditAfterAPartialSendNamesWhoHasTheEarlierVersion)
{
    ASSERT_TRUE(startSink({QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining"),
                           QStringLiteral("--busy-after"), QStringLiteral("2")}));
    SKTWindowController *w = openNewsletter(QStringLiteral("Concert"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sendOnce(w));
    ASSERT_EQ(receivedEnvelopes().size(), 200);
    const std::shared_ptr<SKTText> text = firstText(w);
    ASSERT_NE(text, nullptr);
    // Changes the text and nothing else: the same file and subject, but other words for the 51 who
    // have not had it.
    text->setTextString(text->textString() + QStringLiteral(" (corrected)"));

    ASSERT_TRUE(sendOnce(w));
    const QList<Alert::Record> alerts = Alert::recorded();
    ASSERT_EQ(alerts.size(), 2) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(alerts.at(0).title, QStringLiteral("Send the new version?"));
    EXPECT_TRUE(alerts.at(0).text.contains(QStringLiteral("200 recipients already have an earlier version")))
        << alerts.at(0).text.toStdString();
    EXPECT_TRUE(alerts.at(0).text.contains(QStringLiteral("51 recipients have not had it yet")))
        << alerts.at(0).text.toStdString();
    // The order of the buttons is checked because the first one is the default. It has to reach
    // the 51 only; sending to everyone takes a deliberate choice.
    EXPECT_EQ(alerts.at(0).buttons, (QStringList{QStringLiteral("Send to the 51 Others Only"),
                                                 QStringLiteral("Send to Everyone"), QStringLiteral("Cancel")}));
    // Another version is no copy of the earlier one, and the sender has that one.
    EXPECT_FALSE(alerts.at(0).text.contains(QStringLiteral("copy"))) << alerts.at(0).text.toStdString();
    EXPECT_EQ(alerts.at(1).title, QStringLiteral("Mail Sent"));
    EXPECT_TRUE(alerts.at(1).text.contains(QStringLiteral("No copy went to ann@x.test this time: you have the earlier "
                                                          "version from an earlier send, not this one.")))
        << alerts.at(1).text.toStdString();
    // Counts both versions together. The 200 have the earlier text, the 51 the corrected one, and
    // nobody has both.
    EXPECT_TRUE(eachReceivedOnce(251));
    w->close();
}

// Three tests for each of the four editions, 12 runs in all, named after the edition.
INSTANTIATE_TEST_SUITE_P(Editions, SentMailRecordTest, ::testing::ValuesIn(kRecordEditions), editionRowName);

// How a user gives the same mail another file: File › Save As, a rename
// in the file manager, a move to another folder.
enum class FileRoad { SaveAs, Rename, Move };

// One way of giving the mail another file, in one edition. The flag says whether the received HTML
// is expected to carry the page's name in its styles, which is where a renamed file could change
// the mail's own content.
struct NamedMailRow
{
    const char *edition;
    FileRoad road;
    bool stylesNamedByPage; // the edition names the page's styles after it
};

// The edition that names its styles after the page is tried with all three ways, as a new file
// name changes its HTML. Each other edition is covered by one.
const NamedMailRow kNamedMailRows[] = {
    {"Ossel RED Email Designer", FileRoad::SaveAs, true}, {"Ossel RED Email Designer", FileRoad::Rename, true},
    {"Ossel RED Email Designer", FileRoad::Move, true},   {"Krandel Mails Pro 2", FileRoad::SaveAs, false},
    {"Krandel Mails Express", FileRoad::Rename, false},   {"Nimbel Email Templates", FileRoad::Move, true},
};

std::string namedMailRowName(const ::testing::TestParamInfo<NamedMailRow> &info)
{
    std::string name;
    for (const char *c = info.param.edition; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    // The way is added to the name because one edition appears three times and gtest needs every
    // name to be unique.
    return name + (info.param.road == FileRoad::SaveAs ? "_SaveAs" : info.param.road == FileRoad::Rename ? "_Rename" : "_Move");
}

// The same shared steps with a row as parameter, of which only the edition is needed for starting.
class NamedMailRecordTest : public SentMailRoads, public ::testing::WithParamInterface<NamedMailRow>
{
protected:
    QString edition() const override { return QString::fromLatin1(GetParam().edition); }
};

// A newsletter whose page is named "news": its styles are named after the
// page (".news_text1") where the edition does so, and its text says "news" too. Sent to 200 of 251,
// then given another file name or folder, the same mail asks before it
// goes, and nobody gets a second copy.
TEST_P(NamedMailRecordTest, APartlySentMailUnderAnotherFileNameIsTheSameMail)
{
    ASSERT_TRUE(startSink({QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining"),
                           QStringLiteral("--busy-after"), QStringLiteral("2")}));
    // The page's name also occurs in the text, as a word, in a path and in a host name. Those are
    // the mail's content, while the same word in the style names comes from the file, so the test
    // has the two side by side.
    const QString text = QStringLiteral("Here is the news. Old issues: example.com/news/ and news.example.org");
    SKTWindowController *w = openNewsletter(QStringLiteral("News"), 250, QStringLiteral("/site"), QStringLiteral("news"), text);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sendOnce(w));
    ASSERT_EQ(receivedEnvelopes().size(), 200);
    // Looks into the raw messages for the style prefix and compares the result with the row's
    // flag. If the edition stopped naming styles this way, the rows meant for it would no longer
    // try anything, and this check tells.
    bool namedStyles = false;
    for (const QString &eml : received())
        namedStyles = namedStyles || testsupport::readFile(m_sinkDir + u'/' + eml).contains("news_");
    EXPECT_EQ(namedStyles, GetParam().stylesNamedByPage) << "styles named after the page";

    const QString ext = EditionSettings::shared().pageDocumentExtension;
    const QString page = root + QStringLiteral("/site/news.") + ext;
    QString why;
    switch (GetParam().road) {
    case FileRoad::SaveAs: {
        // The document stays open and goes by the new file name from here on, so nothing needs to
        // be opened again.
        const QString copy = root + QStringLiteral("/site/copy.") + ext;
        FilePanel::queueAnswer(copy);
        ASSERT_TRUE(choose(w, {QStringLiteral("File"), QStringLiteral("Save As...")}, &why)) << why.toStdString();
        ASSERT_EQ(QFileInfo(w->document()->fileURL()).absoluteFilePath(), QFileInfo(copy).absoluteFilePath());
        break;
    }
    case FileRoad::Rename:
    case FileRoad::Move: {
        w->close();
        // A rename keeps the folder and changes the name; a move keeps the name and changes the
        // folder. Each way alters one thing only, so a failure shows which of the two the record
        // depended on.
        const QString folder = root + (GetParam().road == FileRoad::Move ? QStringLiteral("/moved") : QStringLiteral("/site"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString moved = folder + (GetParam().road == FileRoad::Move ? QStringLiteral("/news.") : QStringLiteral("/copy.")) + ext;
        ASSERT_TRUE(QFile::rename(page, moved));
        startEdition(edition());
        w = delegate->launchSelectedWebsite(folder, false);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(QFileInfo(w->document()->fileURL()).absoluteFilePath(), QFileInfo(moved).absoluteFilePath());
        // Written again after the start, since the subject is part of what makes it the same mail.
        UserDefaults::standard().setString(QStringLiteral("News"), MailKeys::mailSubject);
        break;
    }
    }

    ASSERT_TRUE(sendOnce(w)); // "Leave Them Out"
    const QList<Alert::Record> alerts = Alert::recorded();
    ASSERT_EQ(alerts.size(), 2) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(alerts.at(0).title, QStringLiteral("Send this mail again?")) << alerts.at(0).text.toStdString();
    EXPECT_TRUE(alerts.at(0).text.contains(QStringLiteral("delivered to 200 of its recipients"))) << alerts.at(0).text.toStdString();
    EXPECT_EQ(alerts.at(1).title, QStringLiteral("Mail Sent"));
    // Over both sends: 200 addresses under the first file name and 51 under the second, each
    // served once.
    EXPECT_TRUE(eachReceivedOnce(251));
    w->close();
}

// Six runs, one per row.
INSTANTIATE_TEST_SUITE_P(Roads, NamedMailRecordTest, ::testing::ValuesIn(kNamedMailRows), namedMailRowName);

// A sent record damaged in each way a disk or an editor leaves it: the next
// Send says so, keeps the file aside as it was and asks; its default sends
// nothing, and so does the Send after it.
struct RecordDamage
{
    // The damage is a function from the file's good bytes to the bad ones, so each row starts from
    // a record the program wrote itself.
    const char *name;
    const char *edition;
    std::function<QByteArray(const QByteArray &)> damage;
};


// Seven kinds of damage. Most no longer parse as a JSON object, while the array and the text in
// place of a list are valid JSON of the wrong shape, which a reader that only looks for parse
// errors would take for an empty record.
const RecordDamage kDamages[] = {
    {"Truncated", "Ossel RED Email Designer", [](const QByteArray &b) { return b.left(b.size() / 2); }},
    {"Emptied", "Krandel Mails Pro 2", [](const QByteArray &) { return QByteArray(); }},
    {"PrefixedWithNuls", "Krandel Mails Express", [](const QByteArray &b) { return QByteArray(64, '\0') + b; }},
    {"AJsonArray", "Nimbel Email Templates", [](const QByteArray &b) { return "[" + b + "]"; }},
    {"TrailingGarbage", "Ossel RED Email Designer", [](const QByteArray &b) { return b + "\n}\x01garbage"; }},
    {"NulInsideAnAddress", "Krandel Mails Express",
     [](const QByteArray &b) {
         // A zero byte is put four places into the address, giving "read", the zero and "er5@...".
         // If the address is not found, the bytes come back unchanged and the test fails, as an
         // intact record leads to another question.
         QByteArray out = b;
         const qsizetype at = out.indexOf("reader5@");
         return at < 0 ? out : out.insert(at + 4, '\0');
     }},
    {"DeliveredAsText", "Krandel Mails Pro 2",
     [](const QByteArray &b) {
         // Turns every mail's list of delivered addresses into one comma-separated string. The
         // file still parses and still names everyone, but reading it as a list gives nothing.
         QJsonObject all = QJsonDocument::fromJson(b).object();
         for (const QString &key : all.keys()) {
             QJsonObject o = all.value(key).toObject();
             QStringList addresses;
             for (const QJsonValue &v : o.value(QStringLiteral("delivered")).toArray())
                 addresses << v.toString();
             o.insert(QStringLiteral("delivered"), addresses.join(u','));
             all.insert(key, o);
         }
         return QJsonDocument(all).toJson();
     }},
};

// The edition comes from the row, so the kinds of damage are spread over the editions.
class DamagedSentMailRecordTest : public SentMailRoads, public ::testing::WithParamInterface<RecordDamage>
{
protected:
    QString edition() const override { return QString::fromLatin1(GetParam().edition); }
};

// 999 readers and the sender, 600 of them reached before the server said
// no more; another mail's record beside it. Damaged, the record is told,
// set aside byte for byte and asked about; nobody gets the mail unasked.
TEST_P(DamagedSentMailRecordTest, IsToldKeptAsideAndAskedAboutAndNothingGoesUnasked)
{
    // 999 readers and the sender make 1,000 recipients in ten messages. The server is busy after
    // the sixth, which leaves 600 served and 400 not.
    ASSERT_TRUE(startSink({QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining"),
                           QStringLiteral("--busy-after"), QStringLiteral("6")}));
    // Another mail's record, as a record file holds it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SentMailRecords::defaultPath()).absolutePath()));
    // Written before the first send, so that the file holds two mails when it is damaged. Keeping
    // the file aside whole then matters for the other mail too. The key is 64 letters long, as an
    // entry for some other mail.
    ASSERT_TRUE(testsupport::writeFile(SentMailRecords::defaultPath(),
                                       "{\"" + QByteArray(64, 'a') + "\":{\"delivered\":[\"kept@x.test\"],"
                                       "\"unconfirmed\":[],\"subject\":\"Another mail\"}}"));
    SKTWindowController *w = openNewsletter(QStringLiteral("Members"), 999);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sendOnce(w));
    ASSERT_EQ(receivedEnvelopes().size(), 600);
    const qsizetype messages = received().size();

    const QString live = SentMailRecords::defaultPath();
    // Reads the record the send has just finished, damages it and writes it back in place. This is
    // the state the next Send finds.
    const QByteArray damaged = GetParam().damage(testsupport::readFile(live));
    ASSERT_TRUE(testsupport::writeFile(live, damaged));
    // True only for a single alert with this title and these buttons. It has to speak of any of
    // the 1,000 recipients: with the record unreadable, the 600 can no longer be told from the
    // others.
    const auto askedAboutTheRecord = [&] {
        const QList<Alert::Record> alerts = Alert::recorded();
        if (alerts.size() != 1 || alerts.at(0).title != QLatin1String("The Record of Sent Mail Cannot Be Read")
            || alerts.at(0).buttons != QStringList{QStringLiteral("Don't Send"), QStringLiteral("Send to Everyone")}
            || !alerts.at(0).text.contains(QStringLiteral("any of its 1000 recipients")))
            return ::testing::AssertionFailure() << alertTitles().join(u'|').toStdString() << ": "
                                                 << alerts.value(0).text.toStdString();
        return ::testing::AssertionSuccess();
    };
    // No answer is queued, so the default "Don't Send" is taken and the number of messages stays
    // as it was.
    ASSERT_TRUE(sendOnce(w));
    EXPECT_TRUE(askedAboutTheRecord());
    EXPECT_EQ(received().size(), messages);
    // Kept aside as it was, never written over; the live record names it.
    const QFileInfoList aside = QDir(QFileInfo(live).absolutePath())
                                    .entryInfoList({QStringLiteral("sent-mail.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::readFile(aside.first().filePath()), damaged);
    EXPECT_TRUE(Alert::recorded().value(0).text.contains(aside.first().fileName()))
        << Alert::recorded().value(0).text.toStdString();
    // The new record names the file set aside. That is how a later start still knows that
    // something could not be read, although the live file itself parses again.
    EXPECT_TRUE(testsupport::readFile(live).contains(aside.first().fileName().toUtf8()));

    // The next Send, after a restart too, asks again.
    w->close();
    // After a restart only the files are left. The question has to come from the note in the live
    // record.
    delegate.reset();
    w = openNewsletter(QStringLiteral("Members"), 999);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(sendOnce(w));
    EXPECT_TRUE(askedAboutTheRecord());
    EXPECT_EQ(received().size(), messages);
    // Still one file: the second Send asks because of the note and does not set anything aside
    // again.
    EXPECT_EQ(QDir(QFileInfo(live).absolutePath())
                  .entryList({QStringLiteral("sent-mail.unreadable-*.json")}, QDir::Files)
                  .size(),
              1);
    w->close();
}

std::string damageRowName(const ::testing::TestParamInfo<RecordDamage> &info)
{
    // The rows' names are plain letters already and differ from each other, so they can serve as
    // test names unchanged.
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSentMailRecordTest, ::testing::ValuesIn(kDamages), damageRowName);

} // namespace

namespace {

// A mailing of 1,000 in messages of 100, its process killed with SIGKILL
// while the server holds the fourth: the record written after each message
// knows the 300 delivered, the 100 under way as unsure and the 600 not
// sent. The next Send, in a new process, says so, and its default goes to
// the 600 only: nobody gets a second copy.
TEST_F(MailWindowsTest, AKillBetweenMessagesLeavesTheDeliveredMessagesKnown)
{
    const QString edition = QStringLiteral("Ossel RED Email Designer");
    // Used by the parent and by the child. Both have to build the very same mail, with the same
    // edition, subject, page and readers, or the parent's Send would not find the record the child
    // left.
    const auto openMembers = [&]() -> SKTWindowController * {
        SKTWindowController *w = openMailPage(edition, QString(), QStringLiteral("Members"), QStringLiteral("attachment"));
        QString bcc;
        for (int i = 0; i < 999; ++i)
            bcc += QStringLiteral("member%1@x.test,").arg(i);
        UserDefaults::standard().setString(bcc, MailKeys::bccList);
        return w;
    };
    // The test runs in two roles. Started normally it is the parent; with this variable set it is
    // the child that sends and is killed.
    const QByteArray childSetting = qgetenv("ZIB_TEST_SEND_UNTIL_KILLED");
    if (!childSetting.isEmpty()) {
        // The child: the parent's sink and the parent's record.
        const QList<QByteArray> parts = childSetting.split('\n');
        ASSERT_EQ(parts.size(), 2);
        m_port = parts.at(0).toInt();
        // Points the child's data folder at the parent's, so that the record written before the
        // kill is the one the parent reads. The port is the parent's sink.
        qputenv("XDG_DATA_HOME", parts.at(1));
        SKTWindowController *w = openMembers();
        ASSERT_NE(w, nullptr);
        QString why;
        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
        auto *review = w->findChild<ReviewMailDataWindowController *>();
        ASSERT_TRUE(review && review->isVisible());
        QTest::mouseClick(review->sendButton(), Qt::LeftButton);
        // Lets the event loop run while the send goes on. The parent is expected to end this
        // process long before; coming past the wait is a failure.
        QTest::qWait(testsupport::scaledMs(30000));
        FAIL() << "the send was not killed";
    }
    // The sink takes three messages of 100 and then holds the fourth, so the kill can come at a
    // known point.
    ASSERT_TRUE(startSink({QStringLiteral("--max-rcpt"), QStringLiteral("100"), QStringLiteral("--pipelining"),
                           QStringLiteral("--hold-after"), QStringLiteral("3")}));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Port and folder are joined by a line break, which the child splits again into its two parts.
    env.insert(QStringLiteral("ZIB_TEST_SEND_UNTIL_KILLED"), QString::number(m_port) + u'\n' + dataHome);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this program again with a filter for this one test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MailWindowsTest.AKillBetweenMessagesLeavesTheDeliveredMessagesKnown")});
    ASSERT_TRUE(child.waitForStarted(testsupport::scaledMs(10000)));
    // The sink leaves this file when it starts to hold. The wait is a little shorter than the
    // child's own 30 seconds, so the child is still sending when it is killed.
    const bool held = QTest::qWaitFor([&] { return QFileInfo::exists(m_sinkDir + QStringLiteral("/held")); },
                                      testsupport::scaledMs(25000));
    child.kill(); // SIGKILL: no handler, no last write
    child.waitForFinished(testsupport::scaledMs(5000));
    // Asserted after the kill, so that a failure here does not leave a child running. The text is
    // the child's own output.
    ASSERT_TRUE(held) << child.readAll().toStdString();
    ASSERT_EQ(received().size(), 3);

    // What the record says, as the next process reads it.
    const QJsonObject all = QJsonDocument::fromJson(testsupport::readFile(SentMailRecords::defaultPath())).object();
    // The data folder belongs to this test, so the one entry is the mail of the child.
    ASSERT_EQ(all.size(), 1) << testsupport::readFile(SentMailRecords::defaultPath()).left(400).toStdString();
    const QJsonObject record = all.begin().value().toObject();
    // Three confirmed messages give 300 delivered, and the held one is the 100 unsure. The other
    // 600 are in neither list, so at the next Send they count as not sent.
    EXPECT_EQ(record.value(QStringLiteral("delivered")).toArray().size(), 300);
    EXPECT_EQ(record.value(QStringLiteral("unconfirmed")).toArray().size(), 100);

    SKTWindowController *w = openMembers();
    ASSERT_NE(w, nullptr);
    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
    auto *review = w->findChild<ReviewMailDataWindowController *>();
    ASSERT_TRUE(review && review->isVisible()) << alertTitles().join(u'|').toStdString();
    MailCommands *mail = w->findChild<MailCommands *>();
    QSignalSpy ended(mail, &MailCommands::sendEnded);
    Alert::clearRecorded();
    // No answer is queued, so the question gets its default and both the 300 and the 100 are left
    // out.
    QTest::mouseClick(review->sendButton(), Qt::LeftButton); // then "Leave Them Out"
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() >= 1 && !mail->isSending(); }, testsupport::scaledMs(30000)));
    const QList<Alert::Record> alerts = Alert::recorded();
    ASSERT_EQ(alerts.size(), 2) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(alerts.at(0).title, QStringLiteral("Send this mail again?"));
    for (const char *line : {"delivered to 300 of its recipients before", "may already have been delivered to 100 recipients",
                             "600 recipients the mail was not sent to get it either way"})
        EXPECT_TRUE(alerts.at(0).text.contains(QString::fromLatin1(line))) << line << " in " << alerts.at(0).text.toStdString();
    // The 100 left out are still unsure: the end says so.
    EXPECT_EQ(alerts.at(1).title, QStringLiteral("The mail may have been delivered"));
    // 300 before and 600 now make 900, and nobody is left unsent. The 100 of the held message are
    // still open, which is why the title is not "Mail Sent".
    EXPECT_TRUE(alerts.at(1).text.contains(QStringLiteral("Delivered: 900")) && alerts.at(1).text.contains(QStringLiteral("Not sent: 0")))
        << alerts.at(1).text.toStdString();
    const QMap<QString, int> got = receivedEnvelopes();
    // 900 and not 1,000: the sink never finished the held message, so its addresses have no
    // envelope in the folder.
    EXPECT_EQ(got.size(), 900);
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    w->close();
}

} // namespace

namespace {

// Adds the edition's name to the common fixture as a parameter. Only the two image-map editions
// are run, as the other two have no map areas to look at.
class ImageMapWordingTest : public MailWindowsTest, public ::testing::WithParamInterface<const char *>
{
};

// A linked picture with the tooltip "Flower" between the page's text and
// more text below, and a footer typed into the recipient sheet: the
// received mail's area carries the picture's words as alt, and its plain
// text gives the link after those words, where the picture is, before the
// text below and the footer; no bare address trails the mail.
TEST_P(ImageMapWordingTest, APicturesLinkReadsWhereThePictureIsWithItsWords)
{
    ASSERT_TRUE(startSink());
    const QString edition = QString::fromLatin1(GetParam());
    // The edition is part of the subject, which keeps the two runs apart as different mails.
    SKTWindowController *w = openMailPage(edition, QStringLiteral("b@x.test"), QStringLiteral("Flowers from ") + edition,
                                          QStringLiteral("attachment"));
    ASSERT_NE(w, nullptr);
    QImage pixels(120, 80, QImage::Format_ARGB32);
    pixels.fill(QColor(200, 40, 60));
    auto picture = std::make_shared<SKTImage>();
    picture->initWithProperties({});
    picture->setInputImage(pixels);
    picture->set_contents(pixels);
    picture->setImageName(QStringLiteral("image1"));
    picture->setImageType(QStringLiteral("PNG"));
    picture->setSlideShowNumber(-99);
    picture->setGalleryNumber(-99);
    // At y 200 the picture lies between the page's own text and the text added at y 400. The order
    // expected in the plain text follows from these positions.
    picture->setBounds(QRectF(40, 200, 120, 80));
    // A mail address typed without a scheme, which the mail has to turn into a mailto: link in
    // both of its parts.
    picture->setLink(QStringLiteral("shop@example.test"));
    picture->setAltText(QStringLiteral("Flower"));
    w->document()->addInGraphics(picture);
    auto below = std::make_shared<SKTText>();
    below->initWithProperties({});
    below->setTextType(QStringLiteral("Text"));
    below->setBounds(QRectF(40, 400, 300, 60));
    below->setTextString(QStringLiteral("Open every day"));
    w->document()->addInGraphics(below);

    QString why;
    ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *sheet = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    sheet->footerTextView()->setFocus();
    // Typed and then sent from the same sheet, so the footer has to be taken from the field as it
    // stands.
    QTest::keyClicks(sheet->footerTextView(), QStringLiteral("Sent by the garden club"));
    QTest::mouseClick(sheet->sendMailButton(), Qt::LeftButton);
    ReviewMailDataWindowController *review = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            review = w->findChild<ReviewMailDataWindowController *>();
            return review && review->isVisible();
        },
        testsupport::scaledMs(20000)))
        << alertTitles().join(u'|').toStdString();
    ASSERT_TRUE(sendFromReview(w, review));
    // Gives the area tags as they stand in the source, attributes included, and the text part, as
    // JSON.
    const QString got = readReceived(QStringLiteral(
        "import json\n"
        "plain=next(p for p in m.walk() if p.get_content_type()=='text/plain').get_content()\n"
        "areas=re.findall(r'<area\\b[^>]*>',html)\n"
        "print(json.dumps({'areas':areas,'plain':plain}))\n"));
    const QJsonObject parsed = QJsonDocument::fromJson(got.toUtf8()).object();
    ASSERT_FALSE(parsed.isEmpty()) << got.toStdString();
    const QString plain = parsed.value(QStringLiteral("plain")).toString();
    QStringList areas;
    for (const QJsonValue &a : parsed.value(QStringLiteral("areas")).toArray())
        areas << a.toString();
    // One linked object on the page, one area: the unlinked texts must not get any.
    ASSERT_EQ(areas.size(), 1) << areas.join(u' ').toStdString();
    EXPECT_TRUE(areas.first().contains(QStringLiteral("href=\"mailto:shop@example.test\"")) &&
                areas.first().contains(QStringLiteral("alt=\"Flower\"")))
        << areas.first().toStdString();
    const qsizetype link = plain.indexOf(QStringLiteral("Flower (mailto:shop@example.test)"));
    const qsizetype page = plain.indexOf(QStringLiteral("Text of page1"));
    const qsizetype after = plain.indexOf(QStringLiteral("Open every day"));
    const qsizetype footer = plain.indexOf(QStringLiteral("Sent by the garden club"));
    // indexOf gives -1 for a text that is not there. With the link known to be found and the
    // page's text checked for 0 or more, the chain of comparisons also proves the last two, since
    // a -1 could not be greater than the link's place.
    ASSERT_GE(link, 0) << plain.toStdString();
    EXPECT_TRUE(page >= 0 && page < link && link < after && after < footer) << plain.toStdString();
    // The address is in the text once, beside its words. The loop below looks for a line holding
    // nothing else, the form a list of links at the end of the mail would have.
    EXPECT_EQ(plain.count(QStringLiteral("mailto:shop@example.test")), 1) << plain.toStdString();
    for (const QString &line : plain.split(u'\n'))
        EXPECT_NE(line.trimmed(), QStringLiteral("mailto:shop@example.test")) << plain.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ImageMapEditions, ImageMapWordingTest,
                         ::testing::Values("Krandel Mails Pro 2", "Krandel Mails Express"), editionRowName);

// A server that refuses the login, or wants one that was not given: the
// alert's default button opens the Sender Settings, where that is put
// right, not the error log.
TEST_F(MailWindowsTest, ALoginAlertsDefaultOpensTheSenderSettings)
{
    ASSERT_TRUE(startSink({QStringLiteral("--auth"), QStringLiteral("u1:p1")}));
    // Two ways to fail the login against the same server: a wrong password for the right user, and
    // no user name at all, where the server wants a login that is not offered.
    for (const bool withUser : {true, false}) {
        SCOPED_TRACE(withUser ? "a wrong password" : "no user name");
        SKTWindowController *w = openPage(QStringLiteral("Ossel RED Email Designer"));
        ASSERT_NE(w, nullptr);
        UserDefaults &d = UserDefaults::standard();
        // Stored directly and not through storeAccount, because the user name differs between the
        // rounds and that helper has it fixed.
        MailSettingsFields f{QStringLiteral("Ann Sender"), QStringLiteral("ann@x.test"), QStringLiteral("127.0.0.1"),
                             withUser ? QStringLiteral("u1") : QString(), withUser ? QStringLiteral("p2") : QString(),
                             QString::number(m_port)};
        ASSERT_TRUE(MailSettings::save(f, d, SecretStore::standard()));
        MailSettings::storeSegment(2, d);
        d.setString(QStringLiteral("b@x.test"), MailKeys::toList);
        d.setString(QStringLiteral("Login"), MailKeys::mailSubject);
        // The settings window is shared by all documents. It has to be away before the send, or
        // finding it open afterwards would prove nothing.
        if (MailSettingWindowController *open = MailSettingWindowController::shared(); open && open->isVisible())
            open->close();
        QString why;
        ASSERT_TRUE(clickToolbarItem(w, QStringLiteral("sendMailToolbarItem"), &why)) << why.toStdString();
        auto *review = w->findChild<ReviewMailDataWindowController *>();
        ASSERT_TRUE(review && review->isVisible()) << alertTitles().join(u'|').toStdString();
        // The helper's result is false for a send that ended with an error, which is the expected
        // end here. It also waits for that end, so the alerts can be read next.
        EXPECT_FALSE(sendFromReview(w, review));
        const QList<Alert::Record> alerts = Alert::recorded();
        ASSERT_FALSE(alerts.isEmpty());
        EXPECT_EQ(alerts.last().title, QStringLiteral("Oops, we seem to have run into an error"));
        EXPECT_TRUE(alerts.last().text.contains(QStringLiteral("login"))) << alerts.last().text.toStdString();
        EXPECT_EQ(alerts.last().buttons, (QStringList{QStringLiteral("Sender Settings..."), QStringLiteral("View Error Log"),
                                                      QStringLiteral("Cancel")}));
        // No answer was queued, so the alert was answered by its default. That is button 0,
        // "Sender Settings...", and the visible window below is its effect.
        EXPECT_EQ(alerts.last().defaultButton, 0);
        EXPECT_TRUE(MailSettingWindowController::shared() && MailSettingWindowController::shared()->isVisible());
        const auto log = DocumentWindowSlots::of(*w->document()).connectionLogController();
        EXPECT_TRUE(!log || !log->isVisible());
        EXPECT_TRUE(received().isEmpty());
        // Closed so that the second round starts without it.
        MailSettingWindowController::shared()->close();
        w->close();
    }
}

} // namespace
