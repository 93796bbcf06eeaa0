// A form page exported to a folder from the document window: the folder's
// PHP page passes php -l, and served by php -S it mails every answer of a
// filled form once, as the published page does.
#include "FormTestSupport.h"

#include "../window/WindowTestSupport.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"

#include <QAction>

using namespace formtest;

namespace {

using ExportedForm = windowtest::EditionWindowTest;

} // namespace

// The check runs from end to end: build and save a form, export it through the window's menu
// action, lint the result, then serve it and post answers to it. Each stage uses the output of the
// one before, so most checks between stages are assertions that stop the test.
TEST_F(ExportedForm, FolderExportOfAFormPageMailsEveryAnswer)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("php"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("curl"));
    useEdition(QStringLiteral("Drovik Forms Pro"));
    SKTWindowController *w = makeWindow();
    SKTDocument &doc = *w->document();
    doc.setPageFileExtension(QStringLiteral("php"));
    doc.setPublishExt(QStringLiteral("php"));
    doc.setPageOfficialName(QStringLiteral("Sign-up"));
    doc.setSiteFeedbackEmail(QStringLiteral("owner@example.test"));
    doc.setFormSentResponse(QStringLiteral("Thanks, all sent."));
    FormInserter f(*w->inserter());
    // The order of these calls matters, because the answers posted below are named by it: text is
    // form1, multiple choice form2, checkboxes form3 and the bot checker form4.
    f.addTextField_drag(QPointF(50, 80));
    f.addMultipleChoice_drag(QPointF(470, 100));
    f.addCheckboxes_drag(QPointF(470, 400));
    f.addBotCheckerTextField_drag(QPointF(50, 700));
    f.addSubmitButton_drag(QPointF(50, 800));
    const QString path = docs + QStringLiteral("/signup.") + EditionSettings::shared().pageDocumentExtension;
    doc.setPageName(QStringLiteral("signup"));
    QString error;
    ASSERT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();

    const QString folder = temp.path() + QStringLiteral("/exported");
    QDir().mkpath(folder);
    // The folder and the alert's answer have to be queued before the action is triggered, since
    // the export asks for both while it runs.
    FilePanel::queueAnswer(folder);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    QAction *exportItem = w->actionForSelector(QStringLiteral("exportFileTo:"));
    ASSERT_NE(exportItem, nullptr);
    exportItem->trigger();
    ASSERT_FALSE(Alert::recorded().isEmpty());
    // Only the last alert is compared, and its text is printed on a mismatch to show what the
    // export reported instead.
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("Export Complete")) << Alert::recorded().last().text.toStdString();
    const QString exported = folder + QStringLiteral("/signup.php");
    ASSERT_TRUE(QFileInfo::exists(exported));

    // With -l PHP only parses the page and doesn't run it, so this finds syntax errors; behaviour
    // is tested through the server below.
    const auto lint = testsupport::run(QStringLiteral("php"), {QStringLiteral("-l"), exported});
    EXPECT_EQ(lint.exitCode, 0) << lint.out.toStdString() << lint.err.toStdString();

    PhpServer server(temp.path() + QStringLiteral("/php"));
    ASSERT_TRUE(server.ready);
    server.publish(QString::fromUtf8(testsupport::readFile(exported)));
    const QString page = server.get();
    // The sum is read from the served page because its answer must go back as form4. A negative
    // result stops the test and prints the start of the page.
    const int sum = askedSum(page);
    ASSERT_GE(sum, 0) << page.left(3000).toStdString();
    // PHP gathers repeated names ending in [] into an array, so both ticked boxes arrive. The mail
    // is expected to join them as "Checkbox Option 1, Checkbox Option 3".
    const QString reply = server.post({{QStringLiteral("form1"), QStringLiteral("Ann Example")},
                                       {QStringLiteral("form2"), QStringLiteral("Multiple Choice Option 2")},
                                       {QStringLiteral("form3[]"), QStringLiteral("Checkbox Option 1")},
                                       {QStringLiteral("form3[]"), QStringLiteral("Checkbox Option 3")},
                                       {QStringLiteral("email"), QStringLiteral("email")},
                                       {QStringLiteral("form4"), QString::number(sum)}});
    EXPECT_TRUE(reply.contains(QStringLiteral("Thanks, all sent."))) << reply.left(2000).toStdString();
    const QStringList mails = server.mails();
    // Exactly one mail must exist: none means the form didn't send, two that it sent twice.
    ASSERT_EQ(mails.size(), 1) << server.log().toStdString();
    const Mail m = readMail(mails.first());
    EXPECT_EQ(m.to, QStringLiteral("owner@example.test"));
    for (const QString &answer : {QStringLiteral("Ann Example"), QStringLiteral("Multiple Choice Option 2"),
                                  QStringLiteral("Checkbox Option 1, Checkbox Option 3")})
        EXPECT_TRUE(m.body.contains(answer)) << answer.toStdString() << "\n" << m.body.toStdString();
}
