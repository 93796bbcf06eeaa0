// The image-map mailing road of "Krandel Mails Pro 2": a page from the
// Newsletter template with a link on its text, Photos › "Image Settings..."
// set to "FTP" and its publishing settings for a loopback FTP server whose
// folder an HTTP peer serves, the account from the toolbar, and the send:
// the mail's picture address answers with the uploaded PNG, and a click on
// the linked area of the received HTML in Chromium follows the page's link.
#include "RoadTest.h"
#include "ChromiumPages.h"
#include "ZibBuildPaths.h"
#include "../mail/MailPeers.h"
#include "../peers/HttpPeer.h"

#include "mail/MailSettings.h"
#include "widgets/SegmentedControl.h"
#include "model/SKTText.h"
#include "window/mail/MailCommands.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/choosers/SKTCanvasPopovers.h"
#include "window/choosers/HyperLinkViewController.h"
#include "window/mail/ImageSettingsWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/mail/MailSettingWindowController.h"
#include "window/mail/ReviewMailDataWindowController.h"

#include <QContextMenuEvent>
#include <QJsonArray>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolBar>

using namespace e2e;

namespace {

const QString kImageMapEdition = QStringLiteral("Krandel Mails Pro 2");
// Typed into the link popover, then compared with the text's stored link and with the address the
// browser follows, so it has to come through the whole road unchanged, the query "?id=7" included.
const QString kOfferLink = QStringLiteral("https://offers.example.test/spring?id=7");

} // namespace

using ImageMapMailRoad = RoadTest;

// The three loopback peers start before the window because their ports go into its settings. The
// link has to be on the text before the send, since the page's picture and its linked areas go out
// with the mail.
TEST_F(ImageMapMailRoad, TheHostedPictureAnswersAndItsLinkedAreaFollowsThePageLink)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    Road road(QStringLiteral("imagemap-mail"));
    // One folder behind both peers: what the FTP server stores here, the HTTP peer can hand out at
    // the same relative path.
    const QString served = root + QStringLiteral("/ftp-root");
    QDir().mkpath(served);
    publishpeer::PyFtpPeer ftp(served, QStringLiteral("pub"), QStringLiteral("pw-ftp-3"));
    ASSERT_TRUE(ftp.running());
    testpeer::HttpPeer http(served);
    ASSERT_GT(http.port(), 0);
    mailpeer::SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();

    // A page from the Newsletter template; a link on its text.
    SKTWindowController *w =
        makeSite(road, kImageMapEdition, QStringLiteral("Spring Offers"), QStringLiteral("Newsletter.krandelmails"));
    ASSERT_NE(w, nullptr);
    road.shot(w, QStringLiteral("newsletter"));
    std::shared_ptr<SKTText> body;
    // The text block is recognised by the word "readers" in its string. There is no break, so with
    // several matches the last one wins. It is kept because its bounds give the click point at the
    // end.
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString().contains(QStringLiteral("readers")))
            body = t;
    ASSERT_TRUE(body);
    contextMenuItem(w, centreOf(w, *body), QStringLiteral("Link..."));
    HyperLinkViewController *link = w->canvasMenu()->popovers()->hyperLinkViewController();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(Road::waitFor([link] { return link->isVisible(); }, 5000)) << "waited for the link popover";
    Road::type(link->linkTextbox, kOfferLink);
    road.shot(link, QStringLiteral("link"));
    Road::click(link->saveLinkButton);
    // Checked on the model before anything is sent, so a wrong link in the mail can't be put down
    // to the popover.
    ASSERT_EQ(body->link(), kOfferLink);

    // Photos › "Image Settings...": FTP, then "Configure FTP Settings".
    choose(w, QStringLiteral("Photos"), QStringLiteral("Image Settings..."));
    auto *images = w->findChild<ImageSettingsWindowController *>();
    ASSERT_NE(images, nullptr);
    ASSERT_TRUE(Road::waitFor([images] { return images->isVisible(); }, 5000)) << "waited for the image settings";
    road.shot(images, QStringLiteral("image-settings"));
    // Cleared first, so the title check below sees only alerts raised from here on.
    Alert::clearRecorded();
    // Queued before the click, because the click itself raises the alert and the answer has to be
    // waiting for it.
    Alert::queueResponse(Alert::FirstButton);
    Road::click(images->findChild<QPushButton *>(QStringLiteral("ftpButton")));
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("FTP Selected"))) << alertTitles().join(u'|').toStdString();
    QWidget *sheet = w->findChild<QWidget *>(QStringLiteral("Preferences"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Road::waitFor([sheet] { return sheet->isVisible(); }, 5000)) << "waited for the publishing settings";
    Road::click(Road::control<QAbstractButton>(QStringLiteral("FTPTypeSegment0"), sheet));
    // Keyed by the object names of the sheet's fields. The remote path is empty, so uploads land
    // in the FTP root, which is also the HTTP root: a file stored as "a/b.png" answers at the base
    // URL followed by "a/b.png". Both ports come from the running peers.
    const QList<std::pair<const char *, QString>> fields = {
        {"FTPServer", QStringLiteral("127.0.0.1")}, {"FTPUsername", QStringLiteral("pub")},
        {"FTPPassword", QStringLiteral("pw-ftp-3")}, {"FTPRemotePath", QString()},
        {"FTPWebsiteBaseURL", QStringLiteral("http://127.0.0.1:%1/").arg(http.port())},
        {"FTPServerPortNumber", QString::number(ftp.port())}};
    for (const auto &[name, value] : fields) {
        auto *field = Road::control<QLineEdit>(QString::fromLatin1(name), sheet);
        ASSERT_NE(field, nullptr) << name;
        Road::type(field, value);
    }
    // The checkbox is optional here: it is clicked only when it exists, is visible and is still
    // off, since a click on a checked box would switch passive mode off.
    if (auto *passive = Road::control<QAbstractButton>(QStringLiteral("FTPPassiveModeCheckbox"), sheet);
        passive && passive->isVisible() && !passive->isChecked())
        Road::click(passive);
    road.shot(sheet, QStringLiteral("publishing-settings"));
    Road::click(Road::control<QAbstractButton>(QStringLiteral("saveAndCloseButton"), sheet));
    EXPECT_FALSE(sheet->isVisible());

    // The account from the toolbar; the recipient in its sheet.
    QString why;
    ASSERT_TRUE(Road::clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
    MailSettingWindowController *settings = MailSettingWindowController::shared();
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000)) << "waited for the settings sheet";
    Road::type(settings->senderNameField(), QStringLiteral("Offers Desk"));
    Road::type(settings->senderAddressField(), QStringLiteral("desk@sender.test"));
    Road::type(settings->mailServer(), QStringLiteral("127.0.0.1"));
    Road::type(settings->mailUsername(), QStringLiteral("desk"));
    // The sink's own port, so the mail ends in the loopback sink and can be read back below.
    Road::type(settings->portField(), QString::number(sink.port));
    Road::click(settings->connectionSegment()->segment(2));
    road.shot(settings, QStringLiteral("account"));
    Road::click(settings->saveAndCloseButton());
    ASSERT_FALSE(settings->isVisible());

    ASSERT_TRUE(Road::clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *recipients = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(recipients, nullptr);
    ASSERT_TRUE(Road::waitFor([recipients] { return recipients->isVisible(); }, 5000)) << "waited for the recipients";
    Road::type(recipients->toFieldTextView(), QStringLiteral("fay@x.test"));
    Road::type(recipients->mailSubjectTextField(), QStringLiteral("Spring offers"));
    road.shot(recipients, QStringLiteral("recipients"));

    // Send: the picture goes up over FTP, then the review, then the send.
    Alert::clearRecorded();
    Road::click(recipients->sendMailButton());
    ReviewMailDataWindowController *review = nullptr;
    // The review is looked up afresh on each poll, because it may not exist until the upload is
    // over. The lambda captures by reference, so the pointer it finds is the one used after the
    // wait.
    ASSERT_TRUE(Road::waitFor([&] {
        review = w->findChild<ReviewMailDataWindowController *>();
        return review && review->isVisible();
    }, 30000)) << "waited for the review after the upload; alerts: " << alertTitles().join(u'|').toStdString();
    road.shot(review, QStringLiteral("review"));
    MailCommands *mail = w->findChild<MailCommands *>();
    ASSERT_NE(mail, nullptr);
    bool ended = false, sent = false;
    // Connected before the click, so an early end of the send is not missed. Two flags are kept so
    // that a failed send also ends the wait at once and is reported with the document's send
    // results, not as a timeout.
    QObject::connect(mail, &MailCommands::sendEnded, mail, [&](bool ok) {
        ended = true;
        sent = ok;
    });
    Road::click(review->sendButton());
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 30000)) << "waited for the send to end";
    ASSERT_TRUE(sent) << w->document()->sendMailResults().toStdString();
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Mail Sent"))) << alertTitles().join(u'|').toStdString();
    const QStringList messages = sink.messages();
    ASSERT_EQ(messages.size(), 1);

    // The received HTML: its picture address answers with the uploaded PNG.
    const QString out = root + QStringLiteral("/received");
    // Python's email package undoes the transfer encoding and charset. The script takes the
    // message file and the output folder, writes the first text/html part as mail.html and prints
    // the number of image parts. Without an HTML part, next() raises and the exit code is not 0.
    const auto parsed = testsupport::run(
        testsupport::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import email,email.policy,sys,os\n"
                        "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                        "html=next(p for p in m.walk() if p.get_content_type()=='text/html').get_content()\n"
                        "os.makedirs(sys.argv[2],exist_ok=True)\n"
                        "open(os.path.join(sys.argv[2],'mail.html'),'w',encoding='utf-8').write(html)\n"
                        "print(sum(1 for p in m.walk() if p.get_content_maintype()=='image'))\n"),
         messages.first(), out},
        testsupport::scaledMs(20000));
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    EXPECT_EQ(parsed.out.trimmed(), QByteArray("0")) << "a hosted picture travels by its address only";
    const QString html = QString::fromUtf8(testsupport::readFile(out + QStringLiteral("/mail.html")));
    // Takes the first img tag; "[^>]*" keeps the match inside that tag. With no match the capture
    // is empty and the prefix check below fails, printing the HTML.
    const QString source = QRegularExpression(QStringLiteral("<img[^>]*src=\"([^\"]+)\"")).match(html).captured(1);
    ASSERT_TRUE(source.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(http.port()))) << html.toStdString();
    const QString fetched = root + QStringLiteral("/fetched.png");
    // The body goes to the file through -o, so standard output holds only the status code written
    // by -w, such as "200". Anything that is not a number reads as 0 and fails the check.
    const auto got = testsupport::run(QStringLiteral("curl"),
                                      {QStringLiteral("-s"), QStringLiteral("-o"), fetched, QStringLiteral("-w"),
                                       QStringLiteral("%{http_code}"), source},
                                      testsupport::scaledMs(20000));
    EXPECT_EQ(got.out.trimmed().toInt(), 200) << source.toStdString();
    const QByteArray picture = testsupport::readFile(fetched);
    // The first four bytes of the PNG signature, so an error page or an empty body does not pass
    // as a picture.
    EXPECT_TRUE(picture.startsWith("\x89PNG"));
    // Maps the address back to the disk: the path "/a/b.png" loses its leading slash and becomes
    // "a/b.png" below the served folder. Equal bytes show that the address in the mail leads to
    // the uploaded file itself.
    const QString uploaded = served + u'/' + QUrl(source).path().mid(1);
    EXPECT_EQ(picture, testsupport::readFile(uploaded)) << uploaded.toStdString();

    // In Chromium, a click on the linked text's area follows the page's link.
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    testsupport::ChromiumPage page(out + QStringLiteral("/mail.html"), 1000, 900,
                                   {QStringLiteral("img"), QStringLiteral("area")});
    page.clickIn = QStringLiteral("img");
    // The centre of the text's canvas bounds, rounded to whole pixels, is used as it stands, with
    // no offset or scale. Bounds from (100, 40) to (300, 80) would give (200, 60), so the picture
    // has to keep the canvas's coordinates for the click to hit the area.
    page.clicks << body->bounds().center().toPoint();
    const QList<testsupport::ChromiumPageResult> results = testsupport::loadInChromium(
        {page}, &why, QStringLiteral("MAP * ~NOTFOUND, EXCLUDE 127.0.0.1")); // the picture comes from the HTTP peer
    ASSERT_EQ(results.size(), 1) << why.toStdString();
    const testsupport::ChromiumPageResult &r = results.first();
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'|').toStdString();
    EXPECT_GE(r.boxes.value(QStringLiteral("area")).toArray().size(), 1);
    // One click has to give exactly one navigation; a click beside the area would leave this list
    // empty.
    ASSERT_EQ(r.followed.size(), 1);
    EXPECT_EQ(r.followed.first(), kOfferLink);
    road.shotAll(QStringLiteral("sent"));
}
