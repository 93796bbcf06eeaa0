// The road of "Brask Forms": from the welcome window through the chooser's
// "Blank Form" to a form page with a name, an e-mail address and a message
// field, its form settings sending through a loopback SMTP sink that asks
// for a password, published
// over FTP from the toolbar's Publish menu into the folder php serves, and
// answered from Chromium: one mail with all three answers. Only menu items
// and windows are used.
#include "RoadTest.h"
#include "SmtpSinkPeer.h"
#include "FormVisitor.h"
#include "PublishedPages.h"
#include "ZibBuildPaths.h"
#include "../export/ExportTestSupport.h"
#include "../forms/FormTestSupport.h"

#include "window/page/FormSettingsWindowController.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace e2e;

using BraskFormsRoad = RoadTest;

TEST_F(BraskFormsRoad, AFormPageMadeFromTheMenusIsPublishedAndMailsItsAnswers)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    if (!QFileInfo::exists(QStringLiteral("/usr/share/php/Mail.php"))) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "php-mail missing";
        GTEST_SKIP() << "php-mail missing";
    }
    Road road(QStringLiteral("brask-forms"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Brask Forms"), QStringLiteral("Orders"),
                                      QStringLiteral("Blank Form.drovikforms"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->document()->pageFileExtension(), QStringLiteral("php"));

    // Form > three fields and the button.
    addFormFields(w, {QStringLiteral("Email Address Field"), QStringLiteral("Text Field"), QStringLiteral("Paragraph"),
                      QStringLiteral("Submit Button")});
    ASSERT_FALSE(HasFatalFailure());
    road.shot(w, QStringLiteral("form-fields"));

    // The edition makes one form document at a time: File > Save names it
    // (the chooser's unused answer, "Orders", is the name typed).
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    ASSERT_FALSE(w->document()->fileURL().isEmpty()) << alertTitles().join(u';').toStdString();
    EXPECT_TRUE(QFileInfo(w->document()->fileURL()).isFile()) << w->document()->fileURL().toStdString();

    // Form > Form Settings…: the sink.
    formtest::PhpServer php(root + QStringLiteral("/served"));
    ASSERT_TRUE(php.ready) << php.log().toStdString();
    testsupport::SmtpSink sink({QStringLiteral("--auth"), QStringLiteral("baker:white loaf")});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    const QString sinkDir = sink.out;
    const int smtpPort = sink.port;

    choose(w, QStringLiteral("Form"), QStringLiteral("Form Settings…"));
    auto *settings = Road::windowOf<FormSettingsWindowController>();
    if (!settings)
        settings = w->findChild<FormSettingsWindowController *>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000));
    for (const auto &[name, value] : QList<std::pair<const char *, QString>>{
             {"primaryResponseEmail", QStringLiteral("orders@example.test")},
             {"emailServerTextField", QStringLiteral("127.0.0.1:%1").arg(smtpPort)},
             {"emailUsernameTextField", QStringLiteral("baker")},
             {"emailPasswordTextField", QStringLiteral("white loaf")}}) {
        auto *field = Road::control<QLineEdit>(QString::fromLatin1(name), settings);
        ASSERT_NE(field, nullptr) << name;
        Road::type(field, value);
    }
    road.shot(settings, QStringLiteral("form-settings"));
    Road::click(Road::control<QAbstractButton>(QStringLiteral("saveButton"), settings));
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();

    // The toolbar's Publish menu: its settings, then the page over FTP.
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
    ASSERT_TRUE(publish(w, QStringLiteral("Publish Page"), &published, 60000)) << alertTitles().join(u';').toStdString();
    road.shotAll(QStringLiteral("published"));
    ASSERT_TRUE(published) << alertTitles().join(u';').toStdString();
    const QString www = root + QStringLiteral("/served/www");
    const QString page = QFileInfo(w->document()->fileURL()).completeBaseName() + QStringLiteral(".php");
    ASSERT_TRUE(QFileInfo::exists(www + u'/' + page)) << filesBelow(www).join(u',').toStdString();
    // Kept beside the pictures for review.
    QFile::remove(road.shotFolder() + QStringLiteral("/published.php"));
    QFile::copy(www + u'/' + page, road.shotFolder() + QStringLiteral("/published.php"));

    // As a visitor gets it, every public host refused: no wider than a wide
    // or a phone-sized window, no script error, nested validly.
    testsupport::expectPagesFitAndNestValidly({testsupport::PublishedPage{page, www + u'/' + page, php.url(page)}});

    const QJsonObject result = answerFromChromium(www, php.port, page, QStringLiteral("Ann Baker"),
                                                  QStringLiteral("ann@example.test"), QStringLiteral("Two loaves, please"), root);
    EXPECT_TRUE(result.value(QStringLiteral("submitted")).toBool()) << QJsonDocument(result).toJson().toStdString()
                                                                     << php.log().toStdString();
    EXPECT_EQ(result.value(QStringLiteral("fields")).toArray().size(), 3) << QJsonDocument(result).toJson().toStdString();
    ASSERT_TRUE(Road::waitFor([&] { return !QDir(sinkDir).entryList({QStringLiteral("*.eml")}, QDir::Files).isEmpty(); }, 20000))
        << QJsonDocument(result).toJson().toStdString();
    Road::settle();
    const QStringList mails = QDir(sinkDir).entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(mails.size(), 1);
    const formtest::Mail mail = formtest::readMail(sinkDir + u'/' + mails.first());
    EXPECT_TRUE(mail.raw.contains(QStringLiteral("orders@example.test"))) << mail.raw.toStdString();
    for (const char *answer : {"Ann Baker", "ann@example.test", "Two loaves, please"})
        EXPECT_TRUE(mail.body.contains(QString::fromLatin1(answer))) << answer << "\n" << mail.raw.toStdString();
}
