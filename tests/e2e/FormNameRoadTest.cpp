// A form page whose name changed (renamed in its page settings, copied from
// the page listing, saved under another name with File > Save As..., a copy
// of its document put into the site folder, renamed by the program's
// --rename-page) goes out by each road: both publishes of the Publish menu, the quick refresh
// and both exports. The page it goes out as posts to itself: its form's
// action names that file, and a visitor's answer, sent from Chromium to
// the copy php serves, reaches the mail handler.
#include "RoadTest.h"
#include "FormVisitor.h"
#include "../forms/FormTestSupport.h"

#include "window/page/FormSettingsWindowController.h"
#include "window/page/PageSettingsWindowController.h"

#include <QJsonDocument>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>

using namespace e2e;

namespace {

// The first three ways act through the open window. The last two change the site folder from
// outside it, so the test reopens the site before going on.
enum class Way { Rename, Copy, SaveAs, CopiedIn, CommandLine };
// The two exports write straight into the folder php serves, while the other three reach the same
// folder by FTP. PublishThisForm and ExportPage work on the page that is open, the others on the
// whole site.
enum class Out { PublishThisForm, PublishAllForms, QuickRefreshAllForms, ExportPage, ExportSourceFiles };

struct NameCase
{
    Way way;
    Out out;
};

// Gives the first half of the test's name. A new enumerator needs a case here, since the empty
// string at the end would leave its tests named by the second half alone.
const char *wayName(Way w)
{
    switch (w) {
    case Way::Rename: return "Renamed";
    case Way::Copy: return "Copied";
    case Way::SaveAs: return "SavedAs";
    case Way::CopiedIn: return "CopiedIn";
    case Way::CommandLine: return "RenamedOnTheCommandLine";
    }
    return "";
}

// Gives the second half of the test's name. Within one way, the texts must differ, because
// googletest needs a unique name for each instance.
const char *outName(Out o)
{
    switch (o) {
    case Out::PublishThisForm: return "PublishThisForm";
    case Out::PublishAllForms: return "PublishAllForms";
    case Out::QuickRefreshAllForms: return "QuickRefreshAllForms";
    case Out::ExportPage: return "ExportPage";
    case Out::ExportSourceFiles: return "ExportSourceFiles";
    }
    return "";
}

// The action of the page's form as the browser reads the attribute.
QString formAction(const QString &page)
{
    // Takes the first form tag of the page up to its first closing bracket. The patterns are
    // static, so they are compiled once for the run of cases.
    static const QRegularExpression tag(QStringLiteral("<form\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // Group 1 is the value with its quotes, and groups 2, 3 and 4 are the bare value in double
    // quotes, single quotes or no quotes. For action="enquiry.php", group 2 holds enquiry.php and
    // groups 3 and 4 took no part.
    static const QRegularExpression action(QStringLiteral("\\baction=(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    const QString open = tag.match(page).captured(0);
    const auto m = action.match(open);
    // One alternative at most has matched, so the first group that took part is the answer.
    for (int i : {2, 3, 4})
        if (m.hasCaptured(i) && !m.captured(i).isNull())
            return m.captured(i);
    // A readable text instead of an empty string: the comparison in the test then fails showing
    // the tag that was found, or nothing after the colon when the page has no form tag.
    return QStringLiteral("(none in: %1)").arg(open);
}

} // namespace

class FormNameRoad : public RoadTest, public ::testing::WithParamInterface<NameCase>
{
protected:
    // The listing's menu over the tile of `fileName`, its item `title` clicked.
    void listingMenuItem(SKTWindowController *w, const QString &fileName, const QString &title)
    {
        // The ASSERTs in this helper return from the helper only, so the test has to look at
        // HasFatalFailure() afterwards.
        ZibNSButton *t = tile(w, fileName);
        ASSERT_NE(t, nullptr) << fileName.toStdString();
        PageListingClipView *clip = w->pageListingClipView();
        // The event goes to the clip view and not to the tile, so the tile's centre is carried
        // through global coordinates into the clip view's own.
        const QPoint at = clip->mapFromGlobal(t->mapToGlobal(t->rect().center()));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, clip->mapToGlobal(at));
        QApplication::sendEvent(clip, &event);
        QMenu *menu = nullptr;
        for (QMenu *m : w->findChildren<QMenu *>())
            if (m->objectName() == QLatin1String("pageListingMenu"))
                menu = m;
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(Road::waitFor([menu] { return menu->isVisible(); }, 5000)) << "no listing menu";
        QAction *item = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == title)
                item = a;
        // Clicking a hidden or disabled action would do nothing and show up later as a puzzling
        // timeout, so its state is checked here.
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled()) << title.toStdString();
        // A real click at the item's place, which is why the menu had to be visible first.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        Road::settle();
    }
};

TEST_P(FormNameRoad, TheFormPostsToTheFileItGoesOutAs)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    const NameCase param = GetParam();
    Road road(QStringLiteral("form-name"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Drovik Forms Pro"), QStringLiteral("Desk"),
                                      QStringLiteral("Feedback Form.drovikforms"));
    ASSERT_NE(w, nullptr);
    const QString site = root + QStringLiteral("/Desk");
    // The name before the change, against which the new one is compared below.
    const QString first = QFileInfo(w->document()->fileURL()).fileName();

    // Form > Form Settings…: the response email, so the page gets its handler.
    choose(w, QStringLiteral("Form"), QStringLiteral("Form Settings…"));
    auto *formSettings = Road::windowOf<FormSettingsWindowController>();
    ASSERT_NE(formSettings, nullptr);
    ASSERT_TRUE(Road::waitFor([formSettings] { return formSettings->isVisible(); }, 5000));
    Road::type(Road::control<QLineEdit>(QStringLiteral("primaryResponseEmail"), formSettings),
               QStringLiteral("desk@example.test"));
    Road::click(Road::control<QAbstractButton>(QStringLiteral("saveButton"), formSettings));
    // Saved before the name changes: CopiedIn copies the file on disk and CommandLine works on the
    // folder from another process, so a response email held only in the window would be missing
    // from their result.
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));

    switch (param.way) {
    case Way::Rename: {
        choose(w, QStringLiteral("Settings"), QStringLiteral("File Properties and Meta Tags"));
        PageSettingsWindowController *sheet = Road::windowOf<PageSettingsWindowController>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(Road::waitFor([sheet] { return sheet->isVisible(); }, 5000));
        Road::type(sheet->pageFileNameTextField, QStringLiteral("enquiry"));
        Road::click(sheet->saveButton);
        break;
    }
    case Way::Copy:
        // The answer is queued before the menu item is clicked, so that it is there when the
        // confirmation comes up.
        Alert::queueResponse(Alert::FirstButton); // Confirm File Duplication: Copy
        listingMenuItem(w, first, QStringLiteral("Duplicate Page"));
        // The program chooses the copy's name, so the wait is for the window to show any file
        // other than the first.
        ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() != first; }))
            << alertTitles().join(u';').toStdString();
        break;
    case Way::SaveAs:
        FilePanel::queueAnswer(site + QStringLiteral("/enquiry.drovikforms"));
        choose(w, QStringLiteral("File"), QStringLiteral("Save As..."));
        ASSERT_TRUE(Road::waitFor([&] { return QFileInfo::exists(site + QStringLiteral("/enquiry.drovikforms")); }));
        break;
    case Way::CopiedIn:
    case Way::CommandLine: {
        // Beside the program: a copy put into the site folder, or a rename
        // by the program's own command line; the site then opened again.
        if (param.way == Way::CopiedIn) {
            // QFile::copy does not overwrite, so this also fails if a page of that name is already
            // there.
            ASSERT_TRUE(QFile::copy(site + u'/' + first, site + QStringLiteral("/enquiry.drovikforms")));
        } else {
            QProcess cli;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The child process gets a home below the test's own root, and the offscreen platform
            // lets it run without a display.
            env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            cli.setProcessEnvironment(env);
            cli.setProcessChannelMode(QProcess::MergedChannels);
            cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"),
                      {QStringLiteral("--edition"), QStringLiteral("Drovik Forms Pro"), QStringLiteral("--rename-page"), site,
                       first, QStringLiteral("enquiry")});
            // False as well when the program could not be started, so the exit code is read only
            // from a process that ran and ended.
            ASSERT_TRUE(cli.waitForFinished(testsupport::scaledMs(30000)));
            ASSERT_EQ(cli.exitCode(), 0) << cli.readAll().toStdString();
        }
        choose(w, QStringLiteral("File"), QStringLiteral("Open Last Website..."));
        ASSERT_TRUE(Road::waitFor([&] {
            return documentWindow() && tileNames(documentWindow()).contains(QStringLiteral("enquiry.drovikforms"));
        }, 20000)) << alertTitles().join(u';').toStdString();
        // The window is fetched again, as the pointer from before the reopening may no longer be
        // the one showing the site.
        w = exposedDocumentWindow();
        // These two roads take the open page, so the renamed or copied page must be the one in the
        // window. The other roads find it in the site.
        if (param.out == Out::PublishThisForm || param.out == Out::ExportPage)
            openFromTile(w, QStringLiteral("enquiry.drovikforms"));
        break;
    }
    }
    // Catches a failed ASSERT inside a helper such as listingMenuItem, which ended the helper but
    // not this test.
    ASSERT_FALSE(HasFatalFailure());
    // After a reopening the window may show another page, so the name is the one the test gave.
    // Otherwise it is read from the document, which for Copy is the only place to learn it.
    const QString base = param.way == Way::CopiedIn || param.way == Way::CommandLine
                             ? QStringLiteral("enquiry")
                             : QFileInfo(w->document()->fileURL()).completeBaseName();
    ASSERT_NE(base + u'.' + QFileInfo(first).suffix(), first) << "the name did not change";
    if (param.way == Way::Rename || param.way == Way::SaveAs) {
        ASSERT_EQ(base, QStringLiteral("enquiry"));
    }
    const QString published = base + QStringLiteral(".php");
    road.shot(w, QStringLiteral("named"));

    // Started before anything goes out, because the publishing settings below need its address. It
    // lives to the end of the test, since the visitor's answer is posted to it.
    testsupport::PhpServer php(root + QStringLiteral("/served"));
    ASSERT_TRUE(php.ready) << php.log().toStdString();
    const QString www = root + QStringLiteral("/served/www");
    QString page; // below www
    // From here on, the recorded titles belong to the road out and not to the name change.
    Alert::clearRecorded();
    if (param.out == Out::ExportPage || param.out == Out::ExportSourceFiles) {
        FilePanel::queueAnswer(www);
        Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
        if (param.out == Out::ExportPage) {
            choose(w, QStringLiteral("File"), QStringLiteral("Export Page to Folder..."));
            ASSERT_TRUE(alertTitles().contains(QStringLiteral("Export Complete"))) << alertTitles().join(u';').toStdString();
            page = published;
        } else {
            // Two flags, so that a failed export ends the wait at once and is then reported by its
            // own ASSERT, instead of running into the timeout.
            bool ended = false, exported = false;
            auto watch = QObject::connect(w->publishCommands(), &PublishCommands::siteExportEnded, [&](bool ok) {
                ended = true;
                exported = ok;
            });
            choose(w, QStringLiteral("File"), QStringLiteral("Export All Forms in Group"));
            ASSERT_TRUE(Road::waitFor([&] { return ended; }, 60000));
            QObject::disconnect(watch);
            ASSERT_TRUE(exported) << alertTitles().join(u';').toStdString();
            const QStringList copies = QDir(www).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            ASSERT_EQ(copies.size(), 1) << copies.join(u',').toStdString();
            page = copies.first() + u'/' + published;
        }
    } else {
        // The FTP root is the parent of www and the remote path is www, so an upload lands where
        // php serves it. The FTP server ends with this block; the visitor needs only php.
        publishpeer::PyFtpPeer ftp(root + QStringLiteral("/served"), QStringLiteral("desk"), QStringLiteral("front door"));
        ASSERT_TRUE(ftp.running()) << ftp.errorOutput().toStdString();
        Server server;
        server.port = ftp.port();
        server.user = QStringLiteral("desk");
        server.password = QStringLiteral("front door");
        server.remotePath = QStringLiteral("www");
        server.baseUrl = php.url(QString()).chopped(1);
        enterPublishingSettings(road, w, server);
        const QString item = param.out == Out::PublishThisForm  ? QStringLiteral("Publish This Form")
                             : param.out == Out::PublishAllForms ? QStringLiteral("Publish All Forms")
                                                                 : QStringLiteral("Quick Refresh All Forms (No Images)");
        Alert::queueResponse(Alert::FirstButton); // Confirm Upload: Proceed
        bool ok = false;
        ASSERT_TRUE(publish(w, item, &ok)) << alertTitles().join(u';').toStdString();
        ASSERT_TRUE(ok) << alertTitles().join(u';').toStdString();
        page = published;
    }
    const QString file = www + u'/' + page;
    ASSERT_TRUE(QFileInfo::exists(file)) << filesBelow(www).join(u',').toStdString();
    const QString text = QString::fromUtf8(testsupport::readFile(file));
    // The action is compared with the file name alone, even for an export in a subfolder, since it
    // is relative to the page. Percent encoding matters for names with spaces: "a b.php" is
    // expected as "a%20b.php", while "enquiry.php" stays as it is.
    EXPECT_EQ(formAction(text), QString::fromLatin1(QUrl::toPercentEncoding(published)));

    const QStringList before = php.mails();
    const QJsonObject answer = answerFromChromium(www, php.port, page, QStringLiteral("Cleo Dunn"),
                                                  QStringLiteral("cleo@example.test"), QStringLiteral("Hello desk"), root);
    EXPECT_TRUE(answer.value(QStringLiteral("submitted")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.value(QStringLiteral("status")).toInt(), 200) << QJsonDocument(answer).toJson().toStdString();
    ASSERT_TRUE(Road::waitFor([&] { return php.mails().size() > before.size(); }, 20000))
        << QJsonDocument(answer).toJson().toStdString() << php.log().toStdString();
    // What was there before is taken out by value, so one entry must remain: a form that posted
    // twice would leave two and fail, if both had arrived by now.
    QStringList added = php.mails();
    for (const QString &old : before)
        added.removeAll(old);
    ASSERT_EQ(added.size(), 1);
    const formtest::Mail mail = formtest::readMail(added.first());
    EXPECT_TRUE(mail.to.contains(QStringLiteral("desk@example.test"))) << mail.raw.toStdString();
    for (const QString &said : {QStringLiteral("cleo@example.test"), QStringLiteral("Hello desk")})
        EXPECT_TRUE(mail.body.contains(said)) << said.toStdString() << "\n" << mail.raw.toStdString();
}

namespace {
// Five ways times five roads out make 25 cases. The loops list the enumerators by hand, so a new
// one is not tested until it is added here.
std::vector<NameCase> nameCases()
{
    std::vector<NameCase> cases;
    for (Way way : {Way::Rename, Way::Copy, Way::SaveAs, Way::CopiedIn, Way::CommandLine})
        for (Out out : {Out::PublishThisForm, Out::PublishAllForms, Out::QuickRefreshAllForms, Out::ExportPage,
                        Out::ExportSourceFiles})
            cases.push_back({way, out});
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Ways, FormNameRoad, ::testing::ValuesIn(nameCases()),
                         [](const ::testing::TestParamInfo<NameCase> &info) {
                             // The first case, for example, is called RenamedPublishThisForm.
                             return std::string(wayName(info.param.way)) + outName(info.param.out);
                         });

