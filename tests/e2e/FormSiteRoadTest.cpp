// A site with a contact form page and another page, in the web editions:
// the form page made from the File and Form menus with its response email,
// the site published whole over FTP into the folder php serves, once from
// the other page and once from the form page itself. Each time the served
// form, answered from Chromium, mails the visitor's answers through php's
// sendmail, under the labels the canvas shows. The quick refresh and both
// exports carry the mail handler as well.
#include "RoadTest.h"
#include "pagefile/PagePackage.h"
#include "FormVisitor.h"
#include "../forms/FormTestSupport.h"

#include "window/page/FormSettingsWindowController.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

using namespace e2e;

namespace {

const QString kEmailLabel = QStringLiteral("Email Address Text Field Label");

// The page files of a page document (a zip), by name: its page file and,
// in the responsive editions, the design form in its folder.
QHash<QString, QByteArray> pageFilesOf(const QString &package)
{
    QHash<QString, QByteArray> files;
    const QByteArray names = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package}).out;
    for (const QByteArray &name : names.split('\n'))
        if (name.endsWith(".php"))
            files.insert(QString::fromUtf8(name),
                         testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, QString::fromUtf8(name)}).out);
    return files;
}

} // namespace

class FormSiteRoad : public RoadTest, public ::testing::WithParamInterface<WebEditionCase>
{
protected:
    // Publish > Publish Website, confirmed; the served form answered from
    // Chromium by `name`; the mail it sent.
    void publishAndAnswer(Road &road, SKTWindowController *w, testsupport::PhpServer &php, const QString &name,
                          formtest::Mail *mail)
    {
        const QString www = root + QStringLiteral("/served/www");
        QFile::remove(www + QStringLiteral("/Contact.php"));
        const QStringList mailsBefore = php.mails();
        Alert::clearRecorded();
        Alert::queueResponse(Alert::FirstButton); // Confirm Upload: Proceed
        bool published = false;
        ASSERT_TRUE(publish(w, QStringLiteral("Publish Website"), &published, 120000)) << alertTitles().join(u';').toStdString();
        road.shotAll(QStringLiteral("published"));
        ASSERT_TRUE(published) << alertTitles().join(u';').toStdString();
        ASSERT_TRUE(QFileInfo::exists(www + QStringLiteral("/Contact.php"))) << filesBelow(www).join(u',').toStdString();
        const QString served = QString::fromUtf8(testsupport::readFile(www + QStringLiteral("/Contact.php")));
        // The handler goes up with the page, and the label stands over its field.
        EXPECT_TRUE(served.contains(QStringLiteral("mail("))) << served.left(3000).toStdString();
        EXPECT_TRUE(served.contains(kEmailLabel)) << served.toStdString();

        const QJsonObject result = answerFromChromium(www, php.port, QStringLiteral("Contact.php"), name,
                                                      QStringLiteral("ann@example.test"), QString(), root);
        EXPECT_TRUE(result.value(QStringLiteral("submitted")).toBool())
            << QJsonDocument(result).toJson().toStdString() << php.log().toStdString();
        ASSERT_TRUE(Road::waitFor([&] { return php.mails().size() > mailsBefore.size(); }, 20000))
            << QJsonDocument(result).toJson().toStdString() << php.log().toStdString();
        Road::settle();
        // The stand-in names its files at random: the new one is the one not there before.
        QStringList added = php.mails();
        for (const QString &old : mailsBefore)
            added.removeAll(old);
        ASSERT_EQ(added.size(), 1);
        *mail = formtest::readMail(added.first());
    }
};

TEST_P(FormSiteRoad, PublishingTheSiteFromEitherPageSendsTheFormWithItsMailer)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    Road road(QStringLiteral("form-site"));
    // A site with File > Add Page > Add Form Page...: "Contact", with an e-mail field,
    // a text field and a submit button from the Form menu.
    QString firstPage;
    SKTWindowController *w = makeSiteWithContactForm(road, QString::fromUtf8(GetParam().edition),
                                                     QString::fromUtf8(GetParam().templateFile), &firstPage);
    ASSERT_NE(w, nullptr);
    const QString contact = QFileInfo(w->document()->fileURL()).fileName();
    addFormFields(w, {QStringLiteral("Email Address Field"), QStringLiteral("Text Field"), QStringLiteral("Submit Button")});
    ASSERT_FALSE(HasFatalFailure());
    road.shot(w, QStringLiteral("form-fields"));

    // Form > Form Settings…: the response email.
    choose(w, QStringLiteral("Form"), QStringLiteral("Form Settings…"));
    auto *settings = Road::windowOf<FormSettingsWindowController>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Road::waitFor([settings] { return settings->isVisible(); }, 5000));
    Road::type(Road::control<QLineEdit>(QStringLiteral("primaryResponseEmail"), settings), QStringLiteral("owner@example.test"));
    Road::click(Road::control<QAbstractButton>(QStringLiteral("saveButton"), settings));
    EXPECT_FALSE(settings->isVisible());

    // File > Save: the stored page keeps the e-mail field's label.
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    const QHash<QString, QByteArray> stored = pageFilesOf(w->document()->fileURL());
    EXPECT_FALSE(stored.isEmpty()) << w->document()->fileURL().toStdString();
    for (auto f = stored.begin(); f != stored.end(); ++f)
        EXPECT_TRUE(f.value().contains(kEmailLabel.toUtf8())) << f.key().toStdString();

    testsupport::PhpServer php(root + QStringLiteral("/served"));
    ASSERT_TRUE(php.ready) << php.log().toStdString();
    publishpeer::PyFtpPeer ftp(root + QStringLiteral("/served"), QStringLiteral("frontdesk"), QStringLiteral("open wide"));
    ASSERT_TRUE(ftp.running()) << ftp.errorOutput().toStdString();
    Server server;
    server.port = ftp.port();
    server.user = QStringLiteral("frontdesk");
    server.password = QStringLiteral("open wide");
    server.remotePath = QStringLiteral("www");
    server.baseUrl = php.url(QString()).chopped(1);
    enterPublishingSettings(road, w, server);

    // From the other page, then from the form page itself.
    const QList<std::pair<QString, QString>> rounds = {{firstPage, QStringLiteral("Ann Baker")},
                                                        {contact, QStringLiteral("Bea Carter")}};
    for (const auto &[page, visitor] : rounds) {
        SCOPED_TRACE(page.toStdString());
        openFromTile(w, page);
        formtest::Mail mail;
        publishAndAnswer(road, w, php, visitor, &mail);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(mail.to.contains(QStringLiteral("owner@example.test"))) << mail.raw.toStdString();
        // Each answer under its label, as bold text before it.
        for (const QString &text : {visitor, QStringLiteral("ann@example.test"), QStringLiteral("<b>") + kEmailLabel + QStringLiteral("</b>"),
                                    QStringLiteral("<b>Text Field Label</b>")})
            EXPECT_TRUE(mail.body.contains(text)) << text.toStdString() << "\n" << mail.raw.toStdString();
    }

    // The other roads out, from the other page: the quick refresh and the
    // site's source files; then the form page's own export.
    openFromTile(w, firstPage);
    const QString served = root + QStringLiteral("/served/www/Contact.php");
    QFile::remove(served);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // Confirm Upload: Proceed
    bool published = false;
    ASSERT_TRUE(publish(w, QStringLiteral("Publish Website (Quick Refresh)"), &published)) << alertTitles().join(u';').toStdString();
    ASSERT_TRUE(published) << alertTitles().join(u';').toStdString();
    QString pageFolder, siteFolder;
    exportCopies(w, QStringLiteral("Export Website Source Files..."), &pageFolder, &siteFolder);
    ASSERT_FALSE(HasFatalFailure());
    openFromTile(w, contact);
    const QString formFolder = root + QStringLiteral("/form export");
    QDir().mkpath(formFolder);
    FilePanel::queueAnswer(formFolder);
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    choose(w, QStringLiteral("File"), QStringLiteral("Export Page to Folder..."));
    for (const QString &copy : {served, siteFolder + QStringLiteral("/Contact.php"), formFolder + QStringLiteral("/Contact.php")}) {
        const QString text = QString::fromUtf8(testsupport::readFile(copy));
        EXPECT_TRUE(text.contains(QStringLiteral("mail('owner@example.test'"))) << copy.toStdString() << "\n" << text.left(2000).toStdString();
        EXPECT_TRUE(text.contains(kEmailLabel)) << copy.toStdString();
    }
    // The form pages written for the publishes and the export went with them.
    EXPECT_TRUE(QDir(PagePackage::tempWorkFolder()).entryList({QStringLiteral("publishedForms*")}, QDir::AllEntries).isEmpty())
        << QDir(PagePackage::tempWorkFolder()).entryList().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, FormSiteRoad, webEditionCases(), webEditionCaseName);
