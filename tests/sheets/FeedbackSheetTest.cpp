// The feedback sheet, reached from the Help menu; the message goes to the
// mail program as a mailto: address, caught here by a URL handler.
#include "SheetsTestSupport.h"

#include "window/dialogs/FeedbackWindowController.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// Stands in for the mail program: the fixture below registers it for the mailto scheme, so a click
// on the sheet's send button ends as an entry in urls. The tests then read subject and body back
// out of that entry, and an empty list shows that nothing was sent.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this slot by the name "open" passed to setUrlHandler and calls it
    // with one QUrl, so the name and the parameter must stay as they are.
    void open(const QUrl &url) { urls.append(url); }
};

class FeedbackSheet : public sheetstest::SheetsTest
{
protected:
    void SetUp() override
    {
        SheetsTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    }
    void TearDown() override
    {
        // The handler table belongs to the whole process, so the entry is taken out before the
        // fixture and its catcher go away.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        SheetsTest::TearDown();
    }
    // Returns a value, so it cannot use the ASSERT macros, which need a void function. It can
    // therefore hand back null, and callers check for that before touching the sheet.
    FeedbackWindowController *openSheet(SKTWindowController *w)
    {
        choose(w, "launchFeedbackModalSheet:");
        FeedbackWindowController *sheet = FeedbackWindowController::shared();
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        }
        return sheet;
    }
    static QString field(const QUrl &url, const QString &key)
    {
        // Decoding happens after the split into items, so an & in the message survives only if the
        // sender escaped it; a raw one would end the body there.
        return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
    }
    UrlCatcher catcher;
};

TEST_F(FeedbackSheet, SendsTheRatingAndTheUsersTextAsPlainText)
{
    SKTWindowController *w = makeWindow();
    FeedbackWindowController *sheet = openSheet(w);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->feedbackTextView->toPlainText(), QStringLiteral("Please tell us how we can improve.  Thanks."));
    sheetstest::SheetsTest::shot(sheet, QStringLiteral("feedback-sheet"));

    auto *average = sheet->findChild<QAbstractButton *>(QStringLiteral("experienceCell2"));
    click(average);
    // The text mixes characters that mean something in HTML (<, >, &) with ones that mean
    // something in a query (&, %, +), so a missed escape on either side changes the body.
    type(sheet->feedbackTextView, QStringLiteral("I typed <b>bold</b> & 100% + more"));
    QTest::keyClick(sheet->feedbackTextView, Qt::Key_Return);
    QTest::keyClicks(sheet->feedbackTextView, QStringLiteral("second line"));
    click(sheet->sendEmailButton);
    EXPECT_FALSE(sheet->isVisible());

    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.first();
    const EditionSettings &e = EditionSettings::shared();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), e.supportEmailAddress);
    EXPECT_EQ(field(url, QStringLiteral("subject")), QStringLiteral("Feedback - HTML Zib Pro v") + e.bundleVersion);
    // With an empty version the subject check above would still pass with nothing after the "v".
    EXPECT_FALSE(e.bundleVersion.isEmpty());
    // arg() fills only %1 with the label of the clicked rating; the % in "100% +" has no digit
    // after it and stays as text. The Return key must arrive as a plain \n.
    EXPECT_EQ(field(url, QStringLiteral("body")),
              QStringLiteral("Experience summary:\n%1\n\nFeedback details:\nI typed <b>bold</b> & 100% + more\nsecond line")
                  .arg(average->text()));
}

TEST_F(FeedbackSheet, EachOpeningShowsThePresetTextAndCancelSendsNothing)
{
    SKTWindowController *w = makeWindow();
    FeedbackWindowController *sheet = openSheet(w);
    ASSERT_NE(sheet, nullptr);
    click(sheet->findChild<QAbstractButton *>(QStringLiteral("experienceCell3")));
    type(sheet->feedbackTextView, QStringLiteral("half written"));
    click(sheet->cancelButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(catcher.urls.isEmpty());

    // The same sheet again: the preset text, the last rating kept.
    FeedbackWindowController *again = openSheet(w);
    // There is one shared sheet, so leftovers of the cancelled opening would show here if the text
    // were not set again.
    EXPECT_EQ(again, sheet);
    EXPECT_EQ(again->feedbackTextView->toPlainText(), FeedbackWindowController::presetText());
    EXPECT_TRUE(again->findChild<QAbstractButton *>(QStringLiteral("experienceCell3"))->isChecked());
    click(again->sendEmailButton);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(field(catcher.urls.first(), QStringLiteral("body"))
                    .endsWith(QStringLiteral("Feedback details:\nPlease tell us how we can improve.  Thanks.")));
}

} // namespace

#include "FeedbackSheetTest.moc"
