// The share panel: its buttons by edition, laid out in rows of four, and
// what its buttons pass on.
#include "ExportTestSupport.h"
#include "edition/EditionTables.h"

#include "window/site/ShareWindowController.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>

using namespace exporttest;

// Stands in for the desktop's mail program and browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs stay in the order they were opened and nothing empties the list during a test, so later
    // checks rely on positions: the mail is at 0, the page at 1 and Twitter at 2.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this by its name as text, so it has to remain a slot, and a new name
    // must also go into the "open" string in SetUp.
    void open(const QUrl &url) { urls << url; }
};

namespace {

class ShareWindowTest : public ExportWindowTest
{
protected:
    void SetUp() override
    {
        ExportWindowTest::SetUp();
        // Only these three schemes are diverted. A button that opened a URL of another scheme
        // would reach the real desktop and leave no entry in the catcher.
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        // The handlers are registered for the whole process and point at this fixture's catcher,
        // which is destroyed after the test. They have to be removed here, or a later URL would be
        // sent to a dead object.
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        ExportWindowTest::TearDown();
    }
    // Object names identify the buttons apart from their titles, which differ by edition:
    // sendToEmailButton reads "Email Page" in the PDF edition.
    static QStringList names(const QList<QToolButton *> &buttons)
    {
        QStringList out;
        for (QToolButton *b : buttons)
            out << b->objectName();
        return out;
    }
    UrlCatcher catcher;
};

TEST_F(ShareWindowTest, WebDesignerPanelLaysOutItsButtonsInRowsOfFour)
{
    savedPackage(QStringLiteral("home"), QStringLiteral("Home"));
    openWindow();
    // The edition is selected before the panel is first asked for, so that the panel is built with
    // this edition's buttons.
    EditionSettings::shared().selectEdition(QStringLiteral("HTML Zib Pro"));
    trigger("showShareWindowController:");
    ShareWindowController *panel = commands()->shareWindow();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QList<QToolButton *> buttons = panel->shareButtonArray();
    EXPECT_EQ(names(buttons), QStringList({"launchInSafariButton", "sendToClipBoardButton", "sendToEmailButton",
                                           "shareOnFacebookButton", "shareOnTwitterButton", "rateAppButton"}));
    QList<QPoint> origins;
    for (QToolButton *b : buttons) {
        origins << b->pos();
        EXPECT_EQ(b->size(), QSize(100, 100));
        EXPECT_TRUE(b->isVisible());
        // The title may take up the button's width less 8 pixels, so at most 92 of the 100.
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 8) << "whole title shown";
    }
    // Buttons of 100 with gaps of 30 give a step of 130. Index 5 is column 1 of row 1, hence (130,
    // 130).
    EXPECT_EQ(origins, QList<QPoint>({{0, 0}, {130, 0}, {260, 0}, {390, 0}, {0, 130}, {130, 130}}));
    // Named after what it does here: the desktop's web browser opens the page.
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("Open in Browser"));
    panel->grab().save(root + QStringLiteral("/share-panel.png"));
    // The variable names a folder in which to keep a copy of the picture. The result of save is
    // ignored, so a folder that can't be written to doesn't fail the test.
    if (!qEnvironmentVariableIsEmpty("ZIB_KEEP_GRABS"))
        panel->grab().save(qEnvironmentVariable("ZIB_KEEP_GRABS") + QStringLiteral("/share-panel.png"));

    // Copying the address and e-mailing the page go to the clipboard and
    // the mail program.
    window->document()->setShareLink(QStringLiteral("http://127.0.0.1:8000/home.html"));
    // Clearing first makes the count of 1 below belong to this click alone.
    Alert::clearRecorded();
    QTest::mouseClick(panel->button(QStringLiteral("sendToClipBoardButton")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:8000/home.html"));
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Copied to Clipboard"));
    EXPECT_EQ(Alert::recorded().first().text, QStringLiteral("http://127.0.0.1:8000/home.html"));

    QTest::mouseClick(panel->button(QStringLiteral("sendToEmailButton")), Qt::LeftButton);
    // A count of exactly 1 also shows that the clipboard button before it opened no URL.
    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl mail = catcher.urls.first();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    const QUrlQuery q(mail);
    // Full decoding turns percent escapes back into characters, so the subject and body can be
    // compared as plain text.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Shared work from HTML Zib Pro"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("http://127.0.0.1:8000/home.html"));

    QTest::mouseClick(panel->button(QStringLiteral("launchInSafariButton")), Qt::LeftButton);
    QTest::mouseClick(panel->button(QStringLiteral("shareOnTwitterButton")), Qt::LeftButton);
    // One mail plus these two clicks makes 3. The assertion stops the test before at(1) and at(2)
    // could read past the end.
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls.at(1), QUrl(QStringLiteral("http://127.0.0.1:8000/home.html")));
    EXPECT_EQ(catcher.urls.at(2).host(), QStringLiteral("twitter.com"));
    EXPECT_TRUE(panel->isVisible()) << "sharing leaves the panel open";

    // The panel pointer is used again after this click, so closing must hide the panel and not
    // delete it.
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    trigger("showShareWindowController:");
    EXPECT_EQ(commands()->shareWindow(), panel) << "one panel per document";
    EXPECT_EQ(panel->shareButtonArray().at(3)->pos(), QPoint(390, 0));
}

TEST_F(ShareWindowTest, EditionsChooseTitlesAndOrder)
{
    // This panel is built straight from an edition and is never shown, so its button positions
    // must be in place without a show.
    ShareWindowController author(EditionTables::editionForName(QStringLiteral("Pelorin PDF Author")));
    const QList<QToolButton *> buttons = author.shareButtonArray();
    EXPECT_EQ(names(buttons), QStringList({"saveAsJPEGButton", "saveAsPDFButton", "saveAllPDFPagesFastButton",
                                           "saveAllPDFPagesButton", "sendImageToClipBoardButton", "shareOnFacebookButton",
                                           "shareOnTwitterButton", "sendToEmailButton", "rateAppButton"}));
    QStringList titles;
    for (QToolButton *b : buttons)
        titles << b->text();
    EXPECT_EQ(titles, QStringList({"Save Page As JPG", "Save Page As PDF", "Fast Export", "Save As PDF Book", "Copy Page",
                                   "Post Page on FB", "Tweet This Page", "Email Page", "Rate App"}));
    // With four to a row, index 4 opens the second row at y 130 and index 8 the third at 2 * 130 =
    // 260.
    EXPECT_EQ(buttons.at(4)->pos(), QPoint(0, 130));
    EXPECT_EQ(buttons.at(8)->pos(), QPoint(0, 260));

    // Editions without a list of their own still share the page itself.
    ShareWindowController unknown(EditionTables::editionForName(QStringLiteral("Some Other Program")));
    EXPECT_EQ(names(unknown.shareButtonArray()),
              QStringList({"saveAsPNGButton", "saveAsJPEGButton", "saveAsPDFButton", "sendImageToClipBoardButton"}));
    EXPECT_TRUE(unknown.closeButton());
}

} // namespace

#include "ShareWindowTest.moc"
