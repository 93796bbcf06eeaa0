// The mailing road of "Ossel RED Email Designer": a page from the
// Newsletter template with a second, linked picture and a link on its text,
// the account entered from the toolbar, To/CC/BCC saved as a mailing list,
// quit and start, the list chosen in the saved lists window, then one send
// per security mode ("None", "STARTTLS", "SSL", each with AUTH) to a
// loopback SMTP sink: exactly one message, read back by Python's `email`
// (its plain-text part gives every link's address), and loaded in Chromium
// at 600, 800 and 1280 px, each picture as wide as on the canvas. A sink
// that refuses the CC address ends with the error alert.
#include "RoadTest.h"
#include "ChromiumPages.h"
#include "ZibBuildPaths.h"
#include "../mail/MailPeers.h"

#include "mail/MailSettings.h"
#include "mail/SavedMailingLists.h"
#include "platform/SecretStore.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "widgets/SegmentedControl.h"
#include "window/mail/MailCommands.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/choosers/SKTCanvasPopovers.h"
#include "window/choosers/HyperLinkViewController.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/mail/MailRecipientWindowController.h"
#include "window/mail/MailSettingWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/mail/ReviewMailDataWindowController.h"
#include "window/mail/SavedMailingListWindowController.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolBar>

#include <algorithm>
#include <cmath>

using namespace e2e;

namespace {

const QString kEdition = QStringLiteral("Ossel RED Email Designer");
const QString kSender = QStringLiteral("ann@sender.test");
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("Pw-road-7q2-never-in-a-file");
const QString kLink = QStringLiteral("https://news.example.test/spring?x=1&y=2");
const QString kPictureLink = QStringLiteral("https://shop.example.test/meadow");
const QString kSubject = QStringLiteral("Grüße ✓");
const QString kTo = QStringLiteral("bo@x.test, cy@x.test");
const QString kCc = QStringLiteral("di@x.test");
const QString kBcc = QStringLiteral("ed@x.test");

// Selects what `w` holds and deletes it, as a user empties a field.
void empty(QWidget *w)
{
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    Road::settle();
}

// Types `text` key by key; letters beyond ASCII go as the text of their
// key events, as an input method delivers them.
void typeText(QWidget *w, const QString &text)
{
    empty(w);
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    Road::settle();
}

// Python's `email` over one stored message: its subject, whether it has a
// Bcc header, whether its HTML equals the sent page apart from the `cid:`
// addresses (each standing for the page's own picture, compared byte for
// byte), and the HTML written out with its parts beside it.
const char kReadBack[] = R"PY(
import email, email.policy, json, os, re, sys, urllib.parse
eml, page, outdir = sys.argv[1:4]
m = email.message_from_binary_file(open(eml, 'rb'), policy=email.policy.default)
html = next(p for p in m.walk() if p.get_content_type() == 'text/html').get_content()
sent = open(page, encoding='utf-8').read()
norm = lambda s: s.replace('\r\n', '\n').rstrip()
html, sent = norm(html), norm(sent)
parts = {p['content-id'].strip('<>'): p for p in m.walk() if p['content-id']}
cid = r'cid:([^"\'\s)>]+)'
pieces = re.split(cid, html)
pattern = ''.join(re.escape(s) if i % 2 == 0 else r'([^"\'\s)>]+)' for i, s in enumerate(pieces))
match = re.fullmatch(pattern, sent, re.S)
same, pictures = match is not None, []
if match:
    for i, c in enumerate(pieces[1::2]):
        local = os.path.join(os.path.dirname(page), urllib.parse.unquote(match.group(i + 1)))
        data = parts[c].get_content() if c in parts else None
        pictures.append({'cid': c, 'type': parts[c].get_content_type() if c in parts else '',
                         'identical': data is not None and os.path.isfile(local) and open(local, 'rb').read() == data})
os.makedirs(outdir, exist_ok=True)
out = html
for n, (c, p) in enumerate(parts.items()):
    name = 'part%d%s' % (n, os.path.splitext(p.get_filename() or '')[1] or '.bin')
    open(os.path.join(outdir, name), 'wb').write(p.get_content())
    out = out.replace('cid:' + c, name)
open(os.path.join(outdir, 'mail.html'), 'w', encoding='utf-8').write(out)
plain = next((p.get_content() for p in m.walk() if p.get_content_type() == 'text/plain'), '')
print(json.dumps({'subject': str(m['subject']), 'bcc': m['bcc'] is not None, 'same': same,
                  'pictures': pictures, 'html': html[:300], 'plain': plain}))
)PY";

// The Newsletter template's pictures, counted, and its body text (the box
// that speaks to its readers).
std::pair<int, std::shared_ptr<SKTText>> newsletterParts(const SKTDocument &document)
{
    int pictures = 0;
    std::shared_ptr<SKTText> body;
    for (const SKTGraphicPtr &g : document.graphics()) {
        pictures += std::dynamic_pointer_cast<SKTImage>(g) != nullptr;
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString().contains(QStringLiteral("readers")))
            body = t;
    }
    return {pictures, body};
}

class MailingRoad : public RoadTest
{
protected:
    QJsonObject readBack(const QString &eml, const QString &page, const QString &outdir)
    {
        QString script = QString::fromUtf8(kReadBack);
        const auto r = testsupport::run(testsupport::systemPython(),
                                        {QStringLiteral("-c"), script, eml, page, outdir}, testsupport::scaledMs(20000));
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        EXPECT_FALSE(o.isEmpty()) << r.err.toStdString();
        return o;
    }

    // The settings sheet from the toolbar, the connection `segment` chosen,
    // the sink's port typed, saved.
    void chooseSecurity(Road &road, SKTWindowController *w, int segment, int port, const QString &label)
    {
        QString why;
        ASSERT_TRUE(Road::clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
        MailSettingWindowController *sheet = MailSettingWindowController::shared();
        ASSERT_TRUE(Road::waitFor([sheet] { return sheet->isVisible(); }, 5000)) << "waited for the settings sheet";
        Road::click(sheet->connectionSegment()->segment(segment));
        Road::type(sheet->portField(), QString::number(port));
        road.shot(sheet, QStringLiteral("settings-") + label);
        Road::click(sheet->saveAndCloseButton());
        ASSERT_FALSE(sheet->isVisible());
    }

    // The recipients sheet from the toolbar, its Send, the review's count,
    // its Send; whether the send went through.
    bool sendFromToolbar(Road &road, SKTWindowController *w, const QString &label, QString *review)
    {
        QString why;
        EXPECT_TRUE(Road::clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
        auto *sheet = w->findChild<MailRecipientWindowController *>();
        EXPECT_NE(sheet, nullptr);
        if (!sheet || !Road::waitFor([sheet] { return sheet->isVisible(); }, 5000))
            return false;
        road.shot(sheet, QStringLiteral("recipients-") + label);
        Road::click(sheet->sendMailButton());
        auto *reviewWindow = w->findChild<ReviewMailDataWindowController *>();
        EXPECT_TRUE(reviewWindow && reviewWindow->isVisible()) << alertTitles().join(u'|').toStdString();
        if (!reviewWindow || !reviewWindow->isVisible())
            return false;
        road.shot(reviewWindow, QStringLiteral("review-") + label);
        *review = reviewWindow->textView()->toPlainText();
        MailCommands *mail = w->findChild<MailCommands *>();
        bool ended = false, ok = false;
        auto c = QObject::connect(mail, &MailCommands::sendEnded, [&](bool success) {
            ended = true;
            ok = success;
        });
        Road::click(reviewWindow->sendButton());
        EXPECT_TRUE(Road::waitFor([&] { return ended; }, 30000)) << "waited for the send to end";
        QObject::disconnect(c);
        return ok;
    }
};

} // namespace

TEST_F(MailingRoad, AMailingListSurvivesARestartAndEachSecurityModeSendsOneMessage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("openssl"));
    Road road(QStringLiteral("mailing"));
    const mailpeer::Cert cert =
        mailpeer::makeCert(root, QStringLiteral("localhost"), QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    ASSERT_TRUE(cert.ok);

    // A page from the Newsletter template.
    SKTWindowController *w = makeSite(road, kEdition, QStringLiteral("Spring News"), QStringLiteral("Newsletter.xlv"));
    ASSERT_NE(w, nullptr);
    road.shot(w, QStringLiteral("newsletter"));
    auto [pictures, body] = newsletterParts(*w->document());
    ASSERT_EQ(pictures, 1);
    ASSERT_TRUE(body);

    // A second picture from the file manager, and a link on the body text.
    QImage second(160, 120, QImage::Format_RGB32);
    second.fill(QColor(0x2e, 0x8b, 0x57));
    const QString png = root + QStringLiteral("/meadow.png");
    ASSERT_TRUE(second.save(png));
    // Dropped below the template's last line, on the page's shown part.
    const QPoint below = w->graphicView()->widgetRectFromCanvas(QRectF(100, 420, 1, 1)).topLeft();
    ASSERT_TRUE(dropFiles(canvas(w), {png}, below));
    pictures = 0;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        pictures += std::dynamic_pointer_cast<SKTImage>(g) != nullptr;
    ASSERT_EQ(pictures, 2);
    SKTGraphicPtr droppedPicture;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (std::dynamic_pointer_cast<SKTImage>(g) && g->bounds().top() >= 400)
            droppedPicture = g;
    ASSERT_TRUE(droppedPicture);
    EXPECT_LT(droppedPicture->bounds().top(), 700) << "the picture landed far from where it was dropped";
    contextMenuItem(w, centreOf(w, *body), QStringLiteral("Link..."));
    HyperLinkViewController *link = w->canvasMenu()->popovers()->hyperLinkViewController();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(Road::waitFor([link] { return link->isVisible(); }, 5000)) << "waited for the link popover";
    Road::type(link->linkTextbox, kLink);
    road.shot(link, QStringLiteral("link"));
    Road::click(link->saveLinkButton);
    ASSERT_FALSE(body->link().isEmpty());
    // A link on the dropped picture too.
    contextMenuItem(w, centreOf(w, *droppedPicture), QStringLiteral("Link..."));
    link = w->canvasMenu()->popovers()->hyperLinkViewController();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(Road::waitFor([link] { return link->isVisible(); }, 5000)) << "waited for the picture's link popover";
    Road::type(link->linkTextbox, kPictureLink);
    Road::click(link->saveLinkButton);
    ASSERT_FALSE(droppedPicture->link().isEmpty());
    // The width each picture is drawn at on the canvas (its box less
    // margins and paddings), as the mail must show it.
    QList<int> canvasWidths;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (std::dynamic_pointer_cast<SKTImage>(g)) {
            g->drawBoxModel();
            canvasWidths << int(std::lround(g->contentRect().width()));
        }
    std::sort(canvasWidths.begin(), canvasWidths.end());
    road.shot(w, QStringLiteral("page"));
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    const QString pageFile = w->document()->fileURL();

    // The account from the toolbar; its password kept in the secret store.
    QString why;
    ASSERT_TRUE(Road::clickToolbarItem(w, QStringLiteral("senderSettingsToolbarItem"), &why)) << why.toStdString();
    MailSettingWindowController *settings = MailSettingWindowController::shared();
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000)) << "waited for the settings sheet";
    Road::type(settings->senderNameField(), QStringLiteral("Ann Sender"));
    Road::type(settings->senderAddressField(), kSender);
    Road::type(settings->mailServer(), QStringLiteral("127.0.0.1"));
    Road::type(settings->mailUsername(), kUser);
    Road::type(settings->mailPassword(), kPassword);
    road.shot(settings, QStringLiteral("account"));
    Road::click(settings->saveAndCloseButton());
    ASSERT_FALSE(settings->isVisible());
    UserDefaults::standard().synchronize();
    EXPECT_FALSE(testsupport::readFile(UserDefaults::standard().storagePath()).contains(kPassword.toUtf8()));
    EXPECT_EQ(MailSettings::load().password, kPassword);
    // The sink's test certificate is the machine's trust for this run.
    UserDefaults::standard().setString(cert.cert, QStringLiteral("transferCAFile"));

    // To, CC and BCC typed and saved as a mailing list; the sheet then emptied.
    ASSERT_TRUE(Road::clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    auto *recipients = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(recipients, nullptr);
    ASSERT_TRUE(Road::waitFor([recipients] { return recipients->isVisible(); }, 5000)) << "waited for the recipients";
    Road::type(recipients->toFieldTextView(), kTo);
    Road::type(recipients->ccFieldTextView(), kCc);
    Road::type(recipients->bccFieldTextView(), kBcc);
    Road::click(recipients->saveMailingListButton());
    road.shot(recipients, QStringLiteral("list-saved"));
    ASSERT_EQ(SavedMailingLists::load(UserDefaults::standard()).size(), 1);
    for (QPlainTextEdit *field :
         {recipients->toFieldTextView(), recipients->ccFieldTextView(), recipients->bccFieldTextView()})
        empty(field);
    Road::click(recipients->saveAsDefaultButton());
    EXPECT_TRUE(UserDefaults::standard().stringForKey(MailKeys::toList).isEmpty());
    Road::click(recipients->cancelButton());

    // Quit and start again; the page opened from the welcome window.
    quitApplication();
    Alert::clearRecorded();
    WelcomeWindowController *welcome = startApplication(kEdition);
    road.shot(welcome, QStringLiteral("welcome-again"));
    FilePanel::queueAnswer(pageFile);
    Road::click(welcome->openNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; })) << "waited for the page to open";
    w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    road.shot(w, QStringLiteral("reopened"));

    // The saved list chosen; the subject typed in the recipients sheet.
    ASSERT_TRUE(Road::clickToolbarItem(w, QStringLiteral("mailingListsToolbarItem"), &why)) << why.toStdString();
    SavedMailingListWindowController *lists = SavedMailingListWindowController::existing();
    ASSERT_TRUE(lists && lists->isVisible());
    ASSERT_EQ(lists->tableView()->count(), 1);
    QListWidgetItem *row = lists->tableView()->item(0);
    Road::click(lists->tableView()->viewport(), lists->tableView()->visualItemRect(row).center());
    road.shot(lists, QStringLiteral("saved-lists"));
    Road::click(lists->selectMailingListButton());
    lists->close();
    ASSERT_TRUE(Road::clickToolbarItem(w, QStringLiteral("recipientsToolbarItem"), &why)) << why.toStdString();
    recipients = w->findChild<MailRecipientWindowController *>();
    ASSERT_NE(recipients, nullptr);
    ASSERT_TRUE(Road::waitFor([recipients] { return recipients->isVisible(); }, 5000)) << "waited for the recipients";
    EXPECT_EQ(recipients->toFieldTextView()->toPlainText(), kTo);
    EXPECT_EQ(recipients->ccFieldTextView()->toPlainText(), kCc);
    EXPECT_EQ(recipients->bccFieldTextView()->toPlainText(), kBcc);
    typeText(recipients->mailSubjectTextField(), kSubject);
    EXPECT_EQ(recipients->mailSubjectTextField()->text(), kSubject);
    Road::click(recipients->saveAsDefaultButton());
    Road::click(recipients->cancelButton());

    // One send per security mode, each to a sink started in that mode.
    struct Mode { const char *name; int segment; QStringList sinkOptions; bool tls; };
    const QList<Mode> modes = {
        {"None", 2, {}, false},
        {"STARTTLS", 0, {QStringLiteral("--starttls"), cert.cert, cert.key}, true},
        {"SSL", 1, {QStringLiteral("--smtps"), cert.cert, cert.key}, true}};
    QList<testsupport::ChromiumPage> loads;
    MailCommands *mail = w->findChild<MailCommands *>();
    ASSERT_NE(mail, nullptr);
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        const QString label = QString::fromLatin1(mode.name);
        mailpeer::SmtpSink sink(mode.sinkOptions + QStringList{QStringLiteral("--auth"), kUser + u':' + kPassword});
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        chooseSecurity(road, w, mode.segment, sink.port, label);
        EXPECT_EQ(UserDefaults::standard().stringForKey(MailKeys::connectionType), label);
        Alert::clearRecorded();
        // The same mail to the same four: after the first mode it goes again on purpose.
        const bool again = &mode != &modes.first();
        if (again)
            Alert::queueResponse(Alert::SecondButton);
        QString review;
        ASSERT_TRUE(sendFromToolbar(road, w, label, &review)) << w->document()->sendMailResults().toStdString();
        EXPECT_TRUE(review.contains(QStringLiteral("Total Number of Recipients: 4"))) << review.toStdString();
        EXPECT_EQ(alertTitles().contains(QStringLiteral("Send this mail again?")), again)
            << alertTitles().join(u'|').toStdString();
        EXPECT_TRUE(alertTitles().contains(QStringLiteral("Mail Sent"))) << alertTitles().join(u'|').toStdString();
        EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible());

        const QStringList messages = sink.messages();
        ASSERT_EQ(messages.size(), 1);
        const QJsonObject envelope = sink.envelope(messages.first());
        EXPECT_EQ(envelope.value(QStringLiteral("mail_from")).toString(), kSender);
        EXPECT_EQ(envelope.value(QStringLiteral("auth_user")).toString(), kUser);
        EXPECT_EQ(envelope.value(QStringLiteral("tls")).toBool(), mode.tls);
        const QJsonArray rcpt = envelope.value(QStringLiteral("rcpt_tos")).toArray();
        for (const char *a : {"bo@x.test", "cy@x.test", "di@x.test", "ed@x.test"})
            EXPECT_TRUE(rcpt.contains(QString::fromLatin1(a))) << a;

        const QString out = root + QStringLiteral("/received-") + label;
        const QJsonObject got = readBack(messages.first(), mail->preparedHtmlPath(), out);
        EXPECT_EQ(got.value(QStringLiteral("subject")).toString(), kSubject);
        EXPECT_FALSE(got.value(QStringLiteral("bcc")).toBool());
        EXPECT_TRUE(got.value(QStringLiteral("same")).toBool()) << got.value(QStringLiteral("html")).toString().toStdString();
        const QJsonArray parts = got.value(QStringLiteral("pictures")).toArray();
        EXPECT_GE(parts.size(), 2);
        for (const QJsonValue &p : parts)
            EXPECT_TRUE(p.toObject().value(QStringLiteral("identical")).toBool())
                << QJsonDocument(p.toObject()).toJson().toStdString();
        const QString html = QString::fromUtf8(testsupport::readFile(out + QStringLiteral("/mail.html")));
        EXPECT_TRUE(html.contains(QString(kLink).replace(u'&', QStringLiteral("&amp;")))
                    || html.contains(kLink)) << "the link is missing";
        EXPECT_FALSE(html.contains(QStringLiteral("(null)"))) << "a value unset on the page reached the mail";
        // The plain-text part gives every link's address.
        const QString plain = got.value(QStringLiteral("plain")).toString();
        for (const QString &address : {kLink, kPictureLink})
            EXPECT_TRUE(plain.contains(address)) << address.toStdString() << " not in: " << plain.toStdString();
        loads << testsupport::ChromiumPage(out + QStringLiteral("/mail.html"), 800, 900, {QStringLiteral("img")});
        if (loads.size() == 1) {
            // The mail as a wide and a narrow reader see it.
            loads << testsupport::ChromiumPage(out + QStringLiteral("/mail.html"), 1280, 900, {QStringLiteral("img")});
            loads << testsupport::ChromiumPage(out + QStringLiteral("/mail.html"), 600, 900, {QStringLiteral("img")});
        }
    }

    // A sink refusing the CC address: the error alert, its log names the
    // address, nothing stored, never "Mail Sent".
    {
        mailpeer::SmtpSink sink({QStringLiteral("--auth"), kUser + u':' + kPassword, QStringLiteral("--refuse"), kCc});
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        chooseSecurity(road, w, 2, sink.port, QStringLiteral("refusing"));
        Alert::clearRecorded();
        Alert::queueResponse(Alert::SecondButton); // "Send Again": the same mail to the same four
        QString review;
        EXPECT_FALSE(sendFromToolbar(road, w, QStringLiteral("refusing"), &review));
        EXPECT_TRUE(alertTitles().contains(QStringLiteral("Oops, we seem to have run into an error")))
            << alertTitles().join(u'|').toStdString();
        EXPECT_FALSE(alertTitles().contains(QStringLiteral("Mail Sent")));
        ConnectionLogWindowController *log = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<ConnectionLogWindowController *>(top); l && l->isVisible())
                log = l;
        ASSERT_NE(log, nullptr) << "the error log did not open";
        road.shot(log, QStringLiteral("error-log"));
        EXPECT_TRUE(log->textView()->toPlainText().contains(kCc)) << log->textView()->toPlainText().toStdString();
        EXPECT_TRUE(sink.messages().isEmpty());
        log->close();
    }

    // The three received pages in one browser start: every picture loads.
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    const QList<testsupport::ChromiumPageResult> results = testsupport::loadInChromium(loads, &why);
    ASSERT_EQ(results.size(), loads.size()) << why.toStdString();
    for (qsizetype i = 0; i < results.size(); ++i) {
        const testsupport::ChromiumPageResult &r = results.at(i);
        SCOPED_TRACE(loads.at(i).width);
        EXPECT_TRUE(r.loaded);
        // The web fonts the page links on the internet are out of reach
        // here; every other request (the parts written out) must load.
        QStringList failed;
        for (const QString &e : r.errors)
            if (!e.startsWith(QLatin1String("failed: https://fonts.googleapis.com/"))
                && !e.startsWith(QLatin1String("console.")))
                failed << e;
        EXPECT_TRUE(failed.isEmpty()) << failed.join(u'|').toStdString();
        // Each picture is as wide as on the canvas, whatever the window.
        QList<int> widths;
        for (const QJsonValue &box : r.boxes.value(QStringLiteral("img")).toArray())
            if (box.toArray().at(2).toDouble() > 0)
                widths << qRound(box.toArray().at(2).toDouble());
        std::sort(widths.begin(), widths.end());
        EXPECT_EQ(widths, canvasWidths);
    }
}

// "Nimbel Email Templates": Launch Templates › Newsletter, a word of its text
// edited, sent from the toolbar to a loopback sink. Every <img> of the
// received mail resolves: a part of the message named by "cid:", or a web
// address.
TEST_F(MailingRoad, NimbelNewsletterArrivesWithEveryPicture)
{
    Road road(QStringLiteral("nimbel-newsletter"));
    WelcomeWindowController *welcome = startApplication(QStringLiteral("Nimbel Email Templates"));
    ASSERT_NE(welcome, nullptr);
    Road::click(welcome->addNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] {
        return documentWindow()
               || (delegate->templateWindow() && delegate->templateWindow()->isVisible()
                   && !delegate->isPreparingTemplates());
    }));
    TemplateWindowController *chooser = delegate->templateWindow();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooseTemplate(road, chooser, QStringLiteral("Newsletter.xlv")));
    SKTWindowController *w = selectTemplate(chooser);
    ASSERT_NE(w, nullptr);
    const auto [pictures, body] = newsletterParts(*w->document());
    ASSERT_GE(pictures, 1);
    ASSERT_TRUE(body);
    body->setTextString(body->textString() + QStringLiteral(" Edited."));
    road.shot(w, QStringLiteral("newsletter"));

    mailpeer::SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSettingsFields account{QStringLiteral("Ann Sender"), kSender, QStringLiteral("127.0.0.1"), QString(), QString(),
                               QString::number(sink.port)};
    ASSERT_TRUE(MailSettings::save(account, UserDefaults::standard(), SecretStore::standard()));
    MailSettings::storeSegment(2, UserDefaults::standard());
    UserDefaults::standard().setString(QStringLiteral("bo@x.test"), MailKeys::toList);
    UserDefaults::standard().setString(QStringLiteral("News"), MailKeys::mailSubject);
    QString review;
    ASSERT_TRUE(sendFromToolbar(road, w, QStringLiteral("nimbel"), &review))
        << w->document()->sendMailResults().toStdString() << alertTitles().join(u'|').toStdString() << ": "
        << (Alert::recorded().isEmpty() ? std::string() : Alert::recorded().last().text.toStdString());
    const QStringList mails = sink.messages();
    ASSERT_EQ(mails.size(), 1);
    const auto r = testsupport::run(
        testsupport::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import email,email.policy,sys,re,json\n"
                        "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                        "html=next(p for p in m.walk() if p.get_content_type()=='text/html').get_content()\n"
                        "cids={p['content-id'].strip('<>') for p in m.walk() if p['content-id'] and p.get_content_maintype()=='image'}\n"
                        "srcs=re.findall(r'<img\\b[^>]*?\\bsrc\\s*=\\s*[\"\\']?([^\"\\' >]+)',html,re.I)\n"
                        "bad=[s for s in srcs if not ((s.startswith('cid:') and s[4:] in cids) or re.match(r'https?://',s))]\n"
                        "print(json.dumps({'srcs':len(srcs),'bad':bad}))\n"),
         mails.first()},
        20000);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    ASSERT_FALSE(o.isEmpty()) << r.err.toStdString();
    EXPECT_GE(o.value(QStringLiteral("srcs")).toInt(), pictures);
    EXPECT_TRUE(o.value(QStringLiteral("bad")).toArray().isEmpty())
        << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
