// The form road of "Drovik Forms Pro": a contact form with a mandatory
// e-mail field and a message, its form settings sending through a loopback
// SMTP sink with a password, published over FTP into the folder php serves,
// and submitted from Chromium: one mail with both answers; an empty
// mandatory field sends nothing; the served page holds no password.
#include "RoadTest.h"
#include "SmtpSinkPeer.h"
#include "ZibBuildPaths.h"
#include "../export/ExportTestSupport.h"
#include "../forms/FormTestSupport.h"

#include "model/FormPartners.h"
#include "window/page/FormSettingsWindowController.h"
#include "window/SKTCanvasContextMenu.h"

#include <QContextMenuEvent>
#include <QJsonArray>
#include <QTextDocument>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

using namespace e2e;

namespace {

const QString kSmtpPassword = QStringLiteral("sour dough 42");

// Submits the served form from headless Chromium, once per (e-mail,
// message) answer in turn, in one browser start: a probe page beside it
// (same origin) loads it in a frame, fills the fields, runs the form's own
// check and, when that passes, posts what the browser makes of the form
// (a navigation would stop at the page's alert, which headless Chromium
// cannot dismiss), then loads it afresh for the next answer. One result
// per answer, in order.
QList<QJsonObject> submitFromChromium(const QString &www, int port, const QString &page,
                                      const QList<std::pair<QString, QString>> &answers, const QString &scratch)
{
    QJsonArray cases;
    for (const auto &[email, message] : answers)
        cases.append(QJsonArray{email, message});
    const QString probe = QStringLiteral(
        "<!doctype html><body><iframe id=f style=\"width:900px;height:900px\"></iframe><pre id=out></pre>"
        "<script>var f = document.getElementById('f'), cases = %2, results = [];"
        "function done(state) { results.push(state);"
        "  if (results.length < cases.length) next(); else document.getElementById('out').textContent = JSON.stringify(results); }"
        "function next() { var answer = cases[results.length]; f.src = '%1?answer=' + results.length;"
        " var t = setInterval(function () { var d = f.contentDocument;"
        "  if (!d || d.location.search !== '?answer=' + results.length || !d.forms.length) return; var form = d.forms[0];"
        "  var submit = form.querySelector('input[type=submit], button[type=submit]'); if (!submit) return;"
        "  clearInterval(t); d.defaultView.alert = function () {};"
        "  var email = form.querySelector('input[type=email], input[name=form1]'); var area = form.querySelector('textarea');"
        "  if (email) email.value = answer[0]; if (area) area.value = answer[1];"
        "  if (form.onsubmit && form.onsubmit() === false) { done({submitted: false}); return; }"
        "  var data = new URLSearchParams(new FormData(form)); data.append(submit.name, submit.value);"
        "  fetch(form.getAttribute('action') || '%1', {method: 'POST', body: data})"
        "    .then(function (r) { return r.text().then(function (text) { done({submitted: true, status: r.status, text: text.slice(0, 4000)}); }); })"
        "    .catch(function (e) { done({error: String(e)}); });"
        " }, 100); }"
        "next();</script></body>")
                              .arg(page, QString::fromUtf8(QJsonDocument(cases).toJson(QJsonDocument::Compact)));
    testsupport::writeFile(www + QStringLiteral("/probe.html"), probe.toUtf8());
    const auto dom = exporttest::chromiumDom(QStringLiteral("http://127.0.0.1:%1/probe.html").arg(port), scratch);
    const QRegularExpression re(QStringLiteral("<pre id=\"out\">(.*?)</pre>"), QRegularExpression::DotMatchesEverythingOption);
    const QString out = re.match(QString::fromUtf8(dom.out)).captured(1);
    QTextDocument unescape;
    unescape.setHtml(out);
    const QJsonArray got = QJsonDocument::fromJson(unescape.toPlainText().toUtf8()).array();
    QList<QJsonObject> results;
    for (int i = 0; i < int(answers.size()); ++i) {
        QJsonObject result = got.at(i).toObject();
        if (result.isEmpty())
            result.insert(QStringLiteral("dom"), QString::fromUtf8(dom.out.left(3000)) + QStringLiteral(" exit %1 ").arg(dom.exitCode)
                                                     + QString::fromUtf8(dom.err).split(u'\n').filter(QStringLiteral("CONSOLE")).join(u'\n'));
        results << result;
    }
    return results;
}

} // namespace

using FormRoad = RoadTest;

TEST_F(FormRoad, AContactFormMailsItsAnswersThroughTheSinkAndKeepsItsPassword)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    if (!QFileInfo::exists(QStringLiteral("/usr/share/php/Mail.php"))) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "php-mail missing";
        GTEST_SKIP() << "php-mail missing";
    }
    Road road(QStringLiteral("form"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Drovik Forms Pro"), QStringLiteral("Contact"),
                                      QStringLiteral("Blank.drovikforms"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->document()->pageFileExtension(), QStringLiteral("php"));
    road.shot(w, QStringLiteral("form-page"));

    // Form > Email Address Field, Paragraph and Submit Button.
    addFormFields(w, {QStringLiteral("Email Address Field"), QStringLiteral("Paragraph"), QStringLiteral("Submit Button")});
    ASSERT_FALSE(HasFatalFailure());
    SKTGraphicPtr email, message;
    for (const SKTGraphicPtr &g : w->document()->graphics()) {
        if (g->formType() == QLatin1String("text") && g->formOptionTag() == FormPartners::kEmailOption)
            email = g;
        if (g->formType() == QLatin1String("textarea"))
            message = g;
    }
    ASSERT_TRUE(email && message);
    contextMenuItem(w, centreOf(w, *email), QStringLiteral("Make Field Mandatory"));
    EXPECT_EQ(email->formRequiredFlag(), 1);
    road.shot(w, QStringLiteral("form-fields"));

    // Form > Form Settings…: the sink with a password.
    formtest::PhpServer php(root + QStringLiteral("/served"));
    ASSERT_TRUE(php.ready) << php.log().toStdString();
    testsupport::SmtpSink sink({QStringLiteral("--auth"), QStringLiteral("baker:") + kSmtpPassword});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    const QString sinkDir = sink.out;
    const int smtpPort = sink.port;

    choose(w, QStringLiteral("Form"), QStringLiteral("Form Settings…"));
    auto *settings = Road::windowOf<FormSettingsWindowController>();
    if (!settings)
        settings = w->findChild<FormSettingsWindowController *>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000));
    const QList<std::pair<const char *, QString>> fields = {
        {"primaryResponseEmail", QStringLiteral("owner@example.test")},
        {"emailServerTextField", QStringLiteral("127.0.0.1:%1").arg(smtpPort)},
        {"emailUsernameTextField", QStringLiteral("baker")},
        {"emailPasswordTextField", kSmtpPassword}};
    for (const auto &[name, value] : fields) {
        auto *field = Road::control<QLineEdit>(QString::fromLatin1(name), settings);
        ASSERT_NE(field, nullptr) << name;
        Road::type(field, value);
    }
    road.shot(settings, QStringLiteral("form-settings"));
    Road::click(Road::control<QAbstractButton>(QStringLiteral("saveButton"), settings));
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();

    // Published over FTP into the folder php serves.
    publishpeer::PyFtpPeer ftp(root + QStringLiteral("/served"), QStringLiteral("baker"), QStringLiteral("rye"));
    ASSERT_TRUE(ftp.running());
    Server server;
    server.port = ftp.port();
    server.user = QStringLiteral("baker");
    server.password = QStringLiteral("rye");
    server.remotePath = QStringLiteral("www");
    server.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(php.port);
    enterPublishingSettings(road, w, server);
    Alert::clearRecorded();
    bool published = false;
    ASSERT_TRUE(publish(w, QStringLiteral("Publish This Form"), &published));
    road.shotAll(QStringLiteral("published"));
    ASSERT_TRUE(published) << alertTitles().join(u';').toStdString();
    const QString www = root + QStringLiteral("/served/www");
    const QString page = QFileInfo(w->document()->fileURL()).completeBaseName() + QStringLiteral(".php");
    ASSERT_TRUE(QFileInfo::exists(www + u'/' + page)) << filesBelow(www).join(u',').toStdString();

    // Kept beside the pictures for review.
    QFile::remove(road.shotFolder() + QStringLiteral("/published.php"));
    QFile::copy(www + u'/' + page, road.shotFolder() + QStringLiteral("/published.php"));

    // The served page holds no password.
    const auto served = testsupport::run(QStringLiteral("curl"), {QStringLiteral("-sS"),
                                                                  QStringLiteral("http://127.0.0.1:%1/%2").arg(php.port).arg(page)});
    EXPECT_TRUE(served.out.contains("<form")) << served.out.left(400).toStdString();
    EXPECT_FALSE(served.out.contains(kSmtpPassword.toUtf8()));

    // The mandatory field left empty: nothing is sent. Then both answers:
    // one mail with both (so none came of the empty one). One browser start.
    const QList<QJsonObject> results = submitFromChromium(
        www, php.port, page,
        {{QString(), QStringLiteral("Two loaves, please")}, {QStringLiteral("ann@example.test"), QStringLiteral("Two loaves, please")}},
        root);
    ASSERT_EQ(results.size(), 2);
    EXPECT_FALSE(results.at(0).value(QStringLiteral("submitted")).toBool()) << QJsonDocument(results.at(0)).toJson().toStdString();
    EXPECT_TRUE(results.at(1).value(QStringLiteral("submitted")).toBool()) << QJsonDocument(results.at(1)).toJson().toStdString()
                                                                          << php.log().toStdString();
    ASSERT_TRUE(Road::waitFor([&] { return !QDir(sinkDir).entryList({QStringLiteral("*.eml")}, QDir::Files).isEmpty(); }, 20000))
        << php.log().toStdString();
    Road::settle();
    const QStringList mails = QDir(sinkDir).entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(mails.size(), 1);
    const formtest::Mail mail = formtest::readMail(sinkDir + u'/' + mails.first());
    EXPECT_TRUE(mail.body.contains(QStringLiteral("ann@example.test"))) << mail.raw.toStdString();
    EXPECT_TRUE(mail.body.contains(QStringLiteral("Two loaves, please"))) << mail.raw.toStdString();
    const QJsonObject envelope = QJsonDocument::fromJson(
        testsupport::readFile(sinkDir + u'/' + QString(mails.first()).replace(QStringLiteral(".eml"), QStringLiteral(".json")))).object();
    EXPECT_EQ(envelope.value(QStringLiteral("auth_user")).toString(), QStringLiteral("baker"));
}
