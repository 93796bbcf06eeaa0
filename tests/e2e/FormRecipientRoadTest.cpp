// A site holding a form page with no response email: publishing the site
// and both exports ask first, Cancel leaves everything as it was, and the
// result of going on names the form page whose answers reach no one.
#include "RoadTest.h"

#include "window/site/ShareWindowController.h"
#include "window/DocumentWindows.h"

#include <QLabel>

using namespace e2e;

class FormRecipientRoad : public RoadTest, public ::testing::WithParamInterface<WebEditionCase>
{
};

TEST_P(FormRecipientRoad, ASiteWithAFormWithoutRecipientAsksBeforeItGoesOutAndNamesIt)
{
    Road road(QStringLiteral("form-recipient"));
    // A site with File > Add Page > Add Form Page...: "Contact", left without an address.
    QString firstPage;
    SKTWindowController *w = makeSiteWithContactForm(road, QString::fromUtf8(GetParam().edition),
                                                     QString::fromUtf8(GetParam().templateFile), &firstPage);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->document()->pageFileExtension(), QStringLiteral("php"));
    ASSERT_TRUE(w->document()->siteFeedbackEmail().isEmpty());
    const QString form = QStringLiteral("Contact.php");

    // The form page itself to a folder: asked; Cancel exports nothing.
    const QString out = root + QStringLiteral("/out");
    QDir().mkpath(out);
    Alert::clearRecorded();
    FilePanel::clearRecorded();
    Alert::queueResponse(Alert::SecondButton); // Cancel
    choose(w, QStringLiteral("File"), QStringLiteral("Export Page to Folder..."));
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("Check Form Response Email")});
    EXPECT_TRUE(Alert::recorded().first().text.contains(form)) << Alert::recorded().first().text.toStdString();
    // It names the place of the field: a menu item this window has.
    EXPECT_TRUE(Alert::recorded().first().text.contains(QStringLiteral("under Form \u203A Form Settings\u2026")))
        << Alert::recorded().first().text.toStdString();
    EXPECT_NE(Road::menuItem(w, QStringLiteral("Form"), QStringLiteral("Form Settings\u2026")), nullptr);
    EXPECT_TRUE(FilePanel::recorded().isEmpty());
    Alert::queueResponse(Alert::FirstButton);  // Proceed
    FilePanel::queueAnswer(out);
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    choose(w, QStringLiteral("File"), QStringLiteral("Export Page to Folder..."));
    ASSERT_EQ(alertTitles().last(), QStringLiteral("Export Complete")) << alertTitles().join(u';').toStdString();
    EXPECT_TRUE(Alert::recorded().last().text.contains(form)) << Alert::recorded().last().text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + u'/' + form));

    // From the other page, the site's source files: the form is found in
    // its own file.
    Road::click(tile(w, firstPage));
    ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == firstPage; }));
    Alert::clearRecorded();
    bool ended = false;
    auto watch = QObject::connect(w->publishCommands(), &PublishCommands::siteExportEnded, [&](bool) { ended = true; });
    Alert::queueResponse(Alert::FirstButton);  // Proceed
    FilePanel::queueAnswer(out);
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    choose(w, QStringLiteral("File"), QStringLiteral("Export Website Source Files..."));
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 60000));
    QObject::disconnect(watch);
    ASSERT_EQ(alertTitles(), (QStringList{QStringLiteral("Check Form Response Email"), QStringLiteral("Export Complete")}));
    EXPECT_TRUE(Alert::recorded().first().text.contains(form));
    EXPECT_TRUE(Alert::recorded().last().text.contains(form)) << Alert::recorded().last().text.toStdString();

    // Publish Website: asked first; Cancel uploads nothing.
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton);
    choose(w, QStringLiteral("Publish"), QStringLiteral("Publish Website"));
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Check Form Response Email")});
    EXPECT_TRUE(Alert::recorded().first().text.contains(form));
    EXPECT_FALSE(w->publishCommands()->isUploading());

    // Going on to a loopback server: the news names the form page.
    const QString ftpRoot = root + QStringLiteral("/ftproot");
    QDir().mkpath(ftpRoot + QStringLiteral("/www"));
    publishpeer::PyFtpPeer ftp(ftpRoot, QStringLiteral("clinic"), QStringLiteral("visiting hours"));
    ASSERT_TRUE(ftp.running()) << ftp.errorOutput().toStdString();
    Server server;
    server.port = ftp.port();
    server.user = QStringLiteral("clinic");
    server.password = QStringLiteral("visiting hours");
    server.remotePath = QStringLiteral("www");
    server.baseUrl = QStringLiteral("http://clinic.example/www");
    enterPublishingSettings(road, w, server);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // Check Form Response Email: Proceed
    Alert::queueResponse(Alert::FirstButton); // Confirm Upload: Proceed
    bool published = false;
    ASSERT_TRUE(publish(w, QStringLiteral("Publish Website"), &published));
    EXPECT_TRUE(published) << alertTitles().join(u';').toStdString();
    ASSERT_GE(alertTitles().size(), 2);
    EXPECT_EQ(alertTitles().mid(0, 2), (QStringList{QStringLiteral("Check Form Response Email"), QStringLiteral("Confirm Upload")}));
    EXPECT_TRUE(QFileInfo::exists(ftpRoot + QStringLiteral("/www/") + form));
    ShareWindowController *share = w->publishCommands()->shareWindow();
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(share->labelTextField()->text().startsWith(QStringLiteral("Successfully published!")));
    EXPECT_TRUE(share->labelTextField()->text().contains(form)) << share->labelTextField()->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, FormRecipientRoad, webEditionCases(), webEditionCaseName);
