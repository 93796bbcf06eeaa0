// The published form page against real PHP: php -l, php -S with a sendmail
// stand-in, PEAR Mail to an SMTP sink, and headless Chromium for the checks
// in the browser.
#include "ChromiumPages.h"
#include "FormTestSupport.h"
#include "SmtpSinkPeer.h"
#include "ZibBuildPaths.h"

#include "htmlgen/FormHandlerWriter.h"

#include <QJsonArray>

using namespace formtest;

namespace {

// Each piece can break a different context: the quotes, dollar and backslash a PHP string literal,
// the PHP tags a code block, the script end tag the page's script, and the line break with Bcc a
// mail header.
const QString kHostile = QStringLiteral("Joe’s “x” 'a' \"b\" $c \\d <?php ?> </script>\r\nBcc: e@x.test");

// The cast is unchecked, so g must really hold an SKTText; the caller passes only graphics of form
// type textLabel.
void setText(const SKTGraphicPtr &g, const QString &text)
{
    std::static_pointer_cast<SKTText>(g)->setTextString(text);
}

// php -l parses the page without running it, so a page is judged by its syntax alone. The same
// lint.php is overwritten on each call, and why receives the output even when the result is true.
bool phpLintClean(const QString &folder, const QString &page, QString *why)
{
    const QString path = folder + QStringLiteral("/lint.php");
    testsupport::writeFile(path, page.toUtf8());
    const auto r = testsupport::run(QStringLiteral("php"), {QStringLiteral("-l"), path});
    *why = QString::fromUtf8(r.out + r.err);
    return r.exitCode == 0;
}

// Everything a visitor answers, the bot answer last.
QList<std::pair<QString, QString>> answers(int sum)
{
    // A list of pairs, not a map, because form4[] has to go out twice: PHP gathers repeated names
    // ending in [] into one array. The bold tags in form5 test escaping.
    return {{QStringLiteral("form1"), QStringLiteral("Ann Example")},
            {QStringLiteral("form2"), QStringLiteral("a@x.test")},
            {QStringLiteral("form3"), QStringLiteral("Multiple Choice Option 2")},
            {QStringLiteral("form4[]"), QStringLiteral("Checkbox Option 1")},
            {QStringLiteral("form4[]"), QStringLiteral("Checkbox Option 3")},
            {QStringLiteral("form5"), QStringLiteral("<b>x</b>")},
            {QStringLiteral("form6"), QStringLiteral("hunter2")},
            {QStringLiteral("email"), QStringLiteral("email")},
            {QStringLiteral("form7"), QString::number(sum)}};
}

// The list comes in by value, so the caller's answers stay untouched. Every pair with the key is
// changed, and an unknown key leaves the list as it was.
QList<std::pair<QString, QString>> with(QList<std::pair<QString, QString>> list, const QString &key, const QString &value)
{
    for (auto &[k, v] : list)
        if (k == key)
            v = value;
    return list;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own page. Tests
// change page.doc first and call serve() afterwards, because the page text is generated inside
// serve().
class ServedForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
        ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
        page.addEveryField();
    }
    // Starts a server in a folder below the page's temp folder and publishes the page as the
    // document stands at that moment; later changes to the document do not reach it. The caller
    // holds the server in a local variable, which is destroyed before the fixture's page.
    std::unique_ptr<PhpServer> serve(const QString &sendmail = {})
    {
        auto server = std::make_unique<PhpServer>(page.temp.path() + QStringLiteral("/php"), sendmail);
        // An EXPECT and not an ASSERT, since the fatal macros return without a value and so cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(server->ready);
        server->publish(page.generate(true));
        return server;
    }
    FormPage page;
};

} // namespace

// Two editions, two mail paths, two kinds of address and two output modes give 16 generated pages,
// and each must pass the PHP parser.
TEST(FormHandler, PhpLintIsCleanWithHostileTextOnBothPathsAndEditions)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    for (const QString &edition : {QStringLiteral("HTML Zib Pro"), QStringLiteral("Brask Forms")}) {
        for (const bool smtp : {false, true}) {
          // Hostile addresses get no handler at all; with good ones the rest stays hostile.
          for (const bool goodAddresses : {false, true}) {
            // A new page for each combination keeps the settings of one round, such as the SMTP
            // ones, out of the next.
            FormPage page(edition);
            page.addEveryField();
            SKTDocument &d = page.doc;
            d.setPageOfficialName(kHostile);
            // Label texts end up in the mail as well as on the page, so they are made hostile
            // along with the document's own messages.
            for (const auto &g : d.graphics())
                if (g->formType() == QLatin1String("textLabel"))
                    setText(g, kHostile);
            d.setFormSentResponse(kHostile);
            d.setFormRequiredResponse(kHostile);
            d.setFormEmailVerificationMsg(kHostile);
            d.setFormBotCheckerResponse(kHostile);
            d.setSiteFeedbackEmail(goodAddresses ? QStringLiteral("owner@example.test") : kHostile);
            d.setSiteCCFeedbackEmail(goodAddresses ? QStringLiteral("copy@example.test") : kHostile);
            // The address mixes a single quote, a double quote, a dollar sign and a PHP open tag,
            // so it would end or alter a string literal of either quote style if written out raw.
            d.setFormRedirectURL(QStringLiteral("https://example.test/it's?a=\"$b\"&c=<?php"));
            // With the flag set, the code for the IP line is part of what gets linted.
            d.setGrabIPFlag(1);
            if (smtp) {
                d.setFormEmailServer(kHostile);
                d.setFormEmailUsername(kHostile);
                d.setFormEmailPassword(kHostile);
            }
            // The same document is generated in both modes, so a difference between the two texts
            // comes from the publish argument alone.
            for (const bool publish : {true, false}) {
                QString why;
                const QString text = page.generate(publish);
                EXPECT_TRUE(phpLintClean(page.temp.path(), text, &why))
                    << edition.toStdString() << " smtp " << smtp << " publish " << publish << "\n" << why.toStdString();
                // Text that is not for publishing must carry the password markers with nothing
                // between them, so the password stays out of it. The second check binds only when
                // smtp is true.
                if (!publish) {
                    EXPECT_FALSE(text.contains(QStringLiteral("<?echo")));
                    EXPECT_TRUE(text.contains(QStringLiteral("//====SMTP_EMAIL_PASSWORD_START====SMTP_EMAIL_PASSWORD_END")) || !smtp);
                } else {
                    // Either transport counts as a handler: PHP's own mail() or PEAR's
                    // Mail::factory. The space before mail( keeps longer function names ending in
                    // those letters from matching.
                    const bool mails = text.contains(QStringLiteral(" mail(")) || text.contains(QStringLiteral("Mail::factory"));
                    EXPECT_EQ(mails, goodAddresses) << edition.toStdString() << " smtp " << smtp;
                }
            }
          }
        }
    }
}

// Only a GET is made here, so the SMTP server named below is never contacted; the settings are
// there to see whether they leak into the served HTML.
TEST_F(ServedForm, PageAsksASumAndHoldsNoSecretsOrAnswer)
{
    page.doc.setFormEmailServer(QStringLiteral("127.0.0.1:25"));
    page.doc.setFormEmailUsername(QStringLiteral("u1"));
    page.doc.setFormEmailPassword(QStringLiteral("pw-SECRET-77"));
    auto server = serve();
    const QString html = server->get();
    // The tests read a negative result as no sum found on the page, hence the check before the
    // number is used.
    const int sum = askedSum(html);
    ASSERT_GE(sum, 0) << html.left(3000).toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("pw-SECRET-77")));
    EXPECT_FALSE(html.contains(QStringLiteral("SMTP_EMAIL")));
    // A PHP open tag in the reply would mean that code was delivered as text and not run by the
    // server.
    EXPECT_FALSE(html.contains(QStringLiteral("<?")));
    // The script is cut out from the function's start up to the next closing script tag, so that
    // digits elsewhere on the page cannot match the search for the sum.
    const qsizetype a = html.indexOf(QStringLiteral("function validateForm"));
    ASSERT_GE(a, 0);
    QString script = html.mid(a, html.indexOf(QStringLiteral("</script>"), a) - a);
    // The script's own alert flags compare with 1; an asked sum of 1 must not
    // be mistaken for them.
    script.remove(QRegularExpression(QStringLiteral("\\b(showRequiredAlert|showEmailAlert|showBotCheckerAlert)==1\\)")));
    // With an asked sum of 7 this looks for "=7)", which also finds "==7)", the form a comparison
    // with the right answer would take in the script.
    EXPECT_FALSE(script.contains(QStringLiteral("=") + QString::number(sum) + QLatin1Char(')')));
    EXPECT_FALSE(script.contains(QStringLiteral("answerNumber")));
}

// The page is fetched before the post because the bot answer in form7 has to be the sum that this
// server asked for.
TEST_F(ServedForm, PostMailsEveryAnswerOnceInVerticalOrder)
{
    auto server = serve();
    const int sum = askedSum(server->get());
    ASSERT_GE(sum, 0);
    const QString reply = server->post(answers(sum));
    EXPECT_TRUE(reply.contains(QStringLiteral("Thanks, all sent."))) << reply.left(2000).toStdString();
    // One post must give exactly one mail; readMail then splits the stored file into the headers
    // and the body checked below.
    const QStringList mails = server->mails();
    ASSERT_EQ(mails.size(), 1) << server->log().toStdString();
    const Mail m = readMail(mails.first());
    EXPECT_EQ(m.subject, QStringLiteral("Feedback from Zoë’s page"));
    // The reply address is the visitor's answer in form2, not an address from the document.
    EXPECT_EQ(m.replyTo, QStringLiteral("a@x.test"));
    EXPECT_TRUE(m.raw.contains(QStringLiteral("charset=UTF-8")));
    // Answers in the order of their fields from top to bottom.
    QStringList inOrder = {QStringLiteral("Ann Example"), QStringLiteral("Multiple Choice Option 2"),
                           QStringLiteral("a@x.test"), QStringLiteral("&lt;b&gt;x&lt;/b&gt;"),
                           QStringLiteral("Checkbox Option 1, Checkbox Option 3"), QStringLiteral("hunter2")};
    // Starting at -1 lets the first answer stand at position 0. A missing answer gives -1 from
    // indexOf, which is not greater than the position before it, so absence fails the same check
    // as wrong order.
    qsizetype at = -1;
    for (const QString &answer : inOrder) {
        const qsizetype next = m.body.indexOf(answer);
        EXPECT_GT(next, at) << answer.toStdString() << "\n" << m.body.toStdString();
        at = next;
    }
    // The escaped form was found above, so this makes sure that the raw markup does not appear a
    // second time. The IP line must be absent because this test leaves its flag alone.
    EXPECT_FALSE(m.body.contains(QStringLiteral("<b>x</b>")));
    EXPECT_FALSE(m.body.contains(QStringLiteral("Message sent from IP")));
}

// Both settings are made before serve(), which turns them into page code. The order check is the
// reverse of the one in the vertical order test, where the multiple choice answer comes before the
// e-mail address.
TEST_F(ServedForm, IpLineAndFormOrderFollowTheirSettings)
{
    page.doc.setGrabIPFlag(1);
    page.doc.setFormOrderLayoutOption(1);
    auto server = serve();
    const int sum = askedSum(server->get());
    server->post(answers(sum));
    ASSERT_EQ(server->mails().size(), 1) << server->log().toStdString();
    const Mail m = readMail(server->mails().first());
    EXPECT_TRUE(m.body.contains(QStringLiteral("Message sent from IP: 127.0.0.1")));
    // Processing order runs from the back-most graphic: the first inserted field first.
    EXPECT_LT(m.body.indexOf(QStringLiteral("a@x.test")), m.body.indexOf(QStringLiteral("Multiple Choice Option 2")));
}

// One server takes a GET and three bad posts, and the mail count is checked once at the end, so a
// mail from any of the four would show.
TEST_F(ServedForm, RefusedRequestsSendNothing)
{
    auto server = serve();
    int sum = askedSum(server->get());
    ASSERT_GE(sum, 0);
    // The query carries the trigger field, the required answers and the right sum, so the request
    // method is what sets it apart from a valid submission.
    server->get(QStringLiteral("?email=1&form1=x&form2=a@x.test&form7=") + QString::number(sum));
    // The lists are built with the sum of the first page view. That value is out of date by the
    // time they are posted, so the loop below replaces form7 in every case.
    const struct
    {
        const char *what;
        QList<std::pair<QString, QString>> fields;
        QString expected;
    } cases[] = {
        {"missing required", with(answers(sum), QStringLiteral("form1"), QStringLiteral("  ")),
         QStringLiteral("Please fill in every required field.")},
        {"wrong bot answer", with(answers(sum), QStringLiteral("form7"), QString::number(sum + 1)), QStringLiteral("Wrong sum.")},
        {"reply-to injection", with(answers(sum), QStringLiteral("form2"), QStringLiteral("a@x.test\r\nBcc: b@x.test")),
         QStringLiteral("That e-mail address is not valid.")},
    };
    for (const auto &c : cases) {
        // Each page view asks a new sum.
        sum = askedSum(server->get());
        // A case should fail for its own reason only, so form7 gets the current sum except where
        // the sum is the subject. If the new page asks for 8, the wrong answer case posts 9 and
        // the others post 8.
        auto fields = c.fields;
        if (QString(c.what) != QLatin1String("wrong bot answer"))
            fields = with(fields, QStringLiteral("form7"), QString::number(sum));
        else
            fields = with(fields, QStringLiteral("form7"), QString::number(sum + 1));
        const QString reply = server->post(fields);
        EXPECT_TRUE(reply.contains(c.expected)) << c.what;
        // The refusal text alone is not enough: the success text must be missing too, so that a
        // page showing both would fail.
        EXPECT_FALSE(reply.contains(QStringLiteral("Thanks, all sent."))) << c.what;
    }
    EXPECT_TRUE(server->mails().isEmpty());
}

// /bin/false exits with a non-zero status, which makes PHP's mail() return false. The visitor must
// then see the writer's failure text and not the thanks.
TEST_F(ServedForm, FailedHandOverShowsTheFailureText)
{
    auto server = serve(QStringLiteral("/bin/false"));
    const int sum = askedSum(server->get());
    const QString reply = server->post(answers(sum));
    EXPECT_TRUE(reply.contains(FormHandlerWriter::failureText())) << reply.left(1500).toStdString();
    EXPECT_FALSE(reply.contains(QStringLiteral("Thanks, all sent.")));
}

// With a redirect address set, the mail must still go out before the visitor is sent on, and the
// reply no longer carries the thanks text.
TEST_F(ServedForm, RedirectAfterSending)
{
    page.doc.setFormRedirectURL(QStringLiteral("https://example.test/thanks.html"));
    auto server = serve();
    const int sum = askedSum(server->get());
    const QString headers = server->post(answers(sum));
    EXPECT_EQ(server->mails().size(), 1);
    EXPECT_FALSE(headers.contains(QStringLiteral("Thanks, all sent.")));
}

// Runs the PEAR path against a local SMTP sink that demands a login, once with the right password
// and once with a wrong one.
TEST(FormHandler, PearMailSendsToPrimaryAndCopyAsTheConfiguredUser)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    if (!QFileInfo::exists(QStringLiteral("/usr/share/php/Mail.php"))) {
        // On a CI machine a missing library is a failure, since a skip there would leave the SMTP
        // path untested without anyone noticing. Elsewhere the test is skipped.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "php-mail missing";
        GTEST_SKIP() << "php-mail missing";
    }
    // Page, sink and server are all made anew in each round, so a message stored in the first
    // round cannot be counted in the second.
    for (const bool rightPassword : {true, false}) {
        FormPage page;
        page.addEveryField();
        // The sink accepts u1 with p1. The second round configures p2, so the login fails and no
        // message may be stored.
        testsupport::SmtpSink sink({QStringLiteral("--auth"), QStringLiteral("u1:p1")});
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        const QString sinkDir = sink.out;
        const int smtpPort = sink.port;
        page.doc.setSiteCCFeedbackEmail(QStringLiteral("copy@example.test"));
        page.doc.setFormEmailServer(QStringLiteral("127.0.0.1:%1").arg(smtpPort));
        page.doc.setFormEmailUsername(QStringLiteral("u1"));
        page.doc.setFormEmailPassword(rightPassword ? QStringLiteral("p1") : QStringLiteral("p2"));
        PhpServer server(page.temp.path() + QStringLiteral("/php"));
        ASSERT_TRUE(server.ready);
        server.publish(page.generate(true));
        const int sum = askedSum(server.get());
        const QString reply = server.post(answers(sum));
        // The sink leaves a .json file with the envelope and an .eml file with the message under
        // the same base name, so counting one kind counts the messages.
        const QStringList sent = QDir(sinkDir).entryList({QStringLiteral("*.json")}, QDir::Files);
        if (rightPassword) {
            ASSERT_EQ(sent.size(), 1) << reply.left(2000).toStdString();
            const QJsonObject env =
                QJsonDocument::fromJson(testsupport::readFile(sinkDir + QLatin1Char('/') + sent.first())).object();
            EXPECT_EQ(env.value(QStringLiteral("auth_user")).toString(), QStringLiteral("u1"));
            // Recipients are read from the SMTP envelope, which decides delivery, and not from the
            // headers. The primary address comes from FormPage, the copy address from this test.
            const QJsonArray rcpt = env.value(QStringLiteral("rcpt_tos")).toArray();
            EXPECT_EQ(rcpt.size(), 2);
            EXPECT_TRUE(rcpt.contains(QStringLiteral("owner@example.test")));
            EXPECT_TRUE(rcpt.contains(QStringLiteral("copy@example.test")));
            const Mail m = readMail(sinkDir + QLatin1Char('/') + QString(sent.first()).replace(QStringLiteral(".json"), QStringLiteral(".eml")));
            EXPECT_TRUE(m.body.contains(QStringLiteral("Ann Example")));
            EXPECT_EQ(m.subject, QStringLiteral("Feedback from Zoë’s page"));
            EXPECT_TRUE(reply.contains(QStringLiteral("Thanks, all sent.")));
        } else {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_TRUE(reply.contains(FormHandlerWriter::failureText())) << reply.left(2000).toStdString();
        }
        sink.stop();
    }
}

// Repeats the post in the Brask Forms edition and looks at labels as well as answers in the mail
// body.
TEST(FormHandler, ResponsiveFormMailsTextAndPasswordAnswersAsValues)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    FormPage page(QStringLiteral("Brask Forms"));
    page.addEveryField();
    PhpServer server(page.temp.path() + QStringLiteral("/php"));
    ASSERT_TRUE(server.ready);
    const QString published = page.generate(true);
    server.publish(published);
    const QString html = server.get();
    const int sum = askedSum(html);
    testsupport::writeFile(QStringLiteral("/tmp/zib30-responsive-served.html"), html.toUtf8());
    ASSERT_GE(sum, 0) << html.right(3000).toStdString();
    const QString reply = server.post(answers(sum));
    ASSERT_EQ(server.mails().size(), 1) << reply.left(2000).toStdString() << server.log().toStdString();
    const Mail m = readMail(server.mails().first());
    EXPECT_TRUE(m.body.contains(QStringLiteral("Ann Example"))) << m.body.toStdString();
    EXPECT_TRUE(m.body.contains(QStringLiteral("hunter2"))) << m.body.toStdString();
    EXPECT_TRUE(m.body.contains(QStringLiteral("<b>Text Field Label</b>")));
    // The e-mail field stands under its own label, as on the canvas.
    EXPECT_TRUE(m.body.contains(QStringLiteral("<b>Email Address Text Field Label</b>"))) << m.body.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">Email Address Text Field Label</span></label>"))) << html.toStdString();
    // If the generated PHP put a field's variable inside a quoted string, the mail would show the
    // variable name or the quote and dot of a concatenation in place of the answer.
    EXPECT_FALSE(m.body.contains(QStringLiteral("$form")));
    EXPECT_FALSE(m.body.contains(QStringLiteral("'.")));
}

TEST(FormHandler, ChromiumRefusesAnEmptyRequiredField)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    FormPage page;
    page.addEveryField();
    PhpServer server(page.temp.path() + QStringLiteral("/php"));
    ASSERT_TRUE(server.ready);
    server.publish(page.generate(true));
    // The HTML is fetched once and both probes are built from this copy, so they differ only in
    // the value of form1.
    const QString html = server.get();
    // The served page with a probe that fills every field but one and asks
    // validateForm; both probes in one browser start, offline.
    auto probe = [&](bool fillRequired) {
        const QString path = page.temp.path() + (fillRequired ? QStringLiteral("/filled.html") : QStringLiteral("/empty.html"));
        QString p = html;
        // alert is replaced because a modal box would hold up the load. The result travels in the
        // document title, where the dumped DOM shows it. form7 gets a fixed 5 whatever sum was
        // asked, which is enough because the browser check does not know the answer.
        p.replace(QStringLiteral("</body>"),
                  QStringLiteral("<script>window.alert=function(){};var f=document.forms['page1'];"
                                 "f.form1.value=%1;f.form2.value='a@x.test';f.form7.value='5';"
                                 "document.title='RESULT:'+validateForm();</script></body>")
                      .arg(fillRequired ? QStringLiteral("'Ann'") : QStringLiteral("''")));
        testsupport::writeFile(path, p.toUtf8());
        testsupport::ChromiumPage load(path, 1280, 800);
        // Asks for the DOM after the scripts have run; the title is read from it below.
        load.dom = true;
        return load;
    };
    QString why;
    // Results come back in the order of the probes, so index 0 is the empty form and index 1 the
    // filled one.
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium({probe(false), probe(true)}, &why);
    ASSERT_EQ(loaded.size(), 2) << why.toStdString();
    // Without a match captured(1) is an empty string, so a probe that never ran fails both
    // comparisons.
    const QRegularExpression re(QStringLiteral("<title>RESULT:(\\w+)</title>"));
    EXPECT_EQ(re.match(loaded.at(0).dom).captured(1), QStringLiteral("false")) << loaded.at(0).errors.join(u'\n').toStdString();
    EXPECT_EQ(re.match(loaded.at(1).dom).captured(1), QStringLiteral("true")) << loaded.at(1).errors.join(u'\n').toStdString();
}

TEST(FormHandler, LongTitlesGiveFoldedSubjectsWithinTheLineLimit)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    if (!QFileInfo::exists(QStringLiteral("/usr/share/php/Mail.php"))) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "php-mail missing";
        GTEST_SKIP() << "php-mail missing";
    }
    // 3,000 characters each: plain ASCII words and words that need encoding.
    const QString ascii = QStringLiteral("abcdefg ").repeated(375);
    // Six characters repeated 500 times. The accented letter and the curly apostrophe lie outside
    // ASCII, so this subject has to be sent as encoded words.
    const QString accented = QStringLiteral("Zoë’s ").repeated(500);
    for (const QString &title : {ascii, accented}) {
        FormPage page;
        page.addEveryField();
        page.doc.setPageOfficialName(title);
        testsupport::SmtpSink sink({QStringLiteral("--auth"), QStringLiteral("u1:p1")});
        ASSERT_TRUE(sink.ready) << sink.log().toStdString();
        const QString sinkDir = sink.out;
        const int smtpPort = sink.port;
        page.doc.setFormEmailServer(QStringLiteral("127.0.0.1:%1").arg(smtpPort));
        page.doc.setFormEmailUsername(QStringLiteral("u1"));
        page.doc.setFormEmailPassword(QStringLiteral("p1"));
        PhpServer server(page.temp.path() + QStringLiteral("/php"));
        ASSERT_TRUE(server.ready);
        server.publish(page.generate(true));
        // The inner call runs first: the page is fetched, its sum read, and only then are the
        // answers posted.
        const QString reply = server.post(answers(askedSum(server.get())));
        const QStringList sent = QDir(sinkDir).entryList({QStringLiteral("*.eml")}, QDir::Files);
        ASSERT_EQ(sent.size(), 1) << reply.left(2000).toStdString();
        const QString eml = sinkDir + QLatin1Char('/') + sent.first();
        const QByteArray raw = testsupport::readFile(eml);
        int longest = 0;
        // Splitting at the line feed leaves a carriage return, where there is one, in the counted
        // size. The limit of 998 excludes the line ending, so the check is at most one character
        // stricter.
        for (const QByteArray &line : raw.split('\n'))
            longest = std::max(longest, int(line.size()));
        EXPECT_LE(longest, 998);
        // The first blank line ends the header block, and the subject must start before it. Both
        // line ending styles are handled: the CRLF form is searched for only when no bare double
        // line feed exists.
        EXPECT_LT(raw.indexOf("Subject:"), raw.indexOf("\n\n") < 0 ? raw.indexOf("\r\n\r\n") : raw.indexOf("\n\n"));
        const Mail m = readMail(eml);
        // Folding and the cut can leave runs of white space, so both sides are simplified before
        // comparing. For the ASCII title, 100 characters are twelve whole words of eight with the
        // space, then "abcd".
        const QString subject = m.subject.simplified();
        EXPECT_TRUE(subject.startsWith(QStringLiteral("Feedback from ") + title.left(100).simplified()))
            << subject.left(200).toStdString();
        // 14 is the length of "Feedback from ", and 3 leaves room for up to three characters after
        // the shortened title.
        EXPECT_LE(subject.size(), 14 + FormHandlerWriter::kSubjectTitleLimit + 3);
        sink.stop();
    }
}

// The first round puts the crafted text in the primary address, the second in the copy address
// beside a good primary one; either must be enough to drop the handler.
TEST_F(ServedForm, AResponseAddressOfTwoAddressesGetsNoHandler)
{
    for (const bool copy : {false, true}) {
        const QString crafted = QStringLiteral("owner@example.test  Bcc: x@y.test");
        page.doc.setSiteFeedbackEmail(copy ? QStringLiteral("owner@example.test") : crafted);
        page.doc.setSiteCCFeedbackEmail(copy ? crafted : QString());
        const QString why = FormHandlerWriter::refusedAddressReason(page.doc);
        // The reason has to quote the refused address, so that the user can tell which of the two
        // settings to correct.
        EXPECT_TRUE(why.contains(crafted)) << why.toStdString();
        const QString text = page.generate(true);
        EXPECT_FALSE(text.contains(QStringLiteral(" mail(")));
        EXPECT_FALSE(text.contains(QStringLiteral("x@y.test")));
        // The server is built directly because the generated text is inspected first. The suffix
        // gives the folders php0 and php1, so the mails of the two rounds stay apart.
        PhpServer server(page.temp.path() + QStringLiteral("/php") + QString::number(copy));
        ASSERT_TRUE(server.ready);
        server.publish(text);
        // The page is still served and still asks its sum; a post to it gets the failure text, not
        // silence.
        const QString reply = server.post(answers(askedSum(server.get())));
        EXPECT_TRUE(reply.contains(FormHandlerWriter::failureText())) << reply.left(1500).toStdString();
        EXPECT_TRUE(server.mails().isEmpty());
    }
    // The counter-check: a good primary address with an empty copy address gives no reason, so an
    // unset copy does not count as a bad one.
    page.doc.setSiteFeedbackEmail(QStringLiteral("owner@example.test"));
    page.doc.setSiteCCFeedbackEmail(QString());
    EXPECT_TRUE(FormHandlerWriter::refusedAddressReason(page.doc).isEmpty());
}
