// Add New > Personalization on the merged menus of the editions that show
// it: each item enabled with a page open, boxes where the page is scrolled
// to, one new group per box, one undo per command.
#include "window/WindowSheets.h"
#include "RecordsTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QScrollBar>

namespace {

using recordstest::RecordsAppTest;

// Runs the Personalization commands of a live edition window and checks the text boxes they put on
// the page. open() starts an edition and shows a window on a one-page site, choose() from the base
// class picks the menu items, and lastText() then fetches the new box from the document. Both
// tests set the shared default font size after open() and before the first box, because the
// expected box sizes go with it.
class PersonalizationMenuTest : public RecordsAppTest
{
protected:
    // Null means the launch failed. EXPECT is used here because gtest's ASSERT cannot leave a
    // function that returns a value, so each caller asserts on the result itself.
    SKTWindowController *open(const QString &edition)
    {
        startEdition(edition);
        SKTWindowController *w = delegate->launchSelectedWebsite(
            siteWith(root + QStringLiteral("/site"), {QStringLiteral("page1")}), false);
        EXPECT_NE(w, nullptr);
        if (w) {
            w->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    // The newest graphic is expected at the front of the list. The result is null for an empty
    // page and also when the front graphic is not a text.
    std::shared_ptr<SKTText> lastText(SKTWindowController *w) const
    {
        const SKTGraphicList g = w->document()->graphics();
        return g.isEmpty() ? nullptr : std::dynamic_pointer_cast<SKTText>(g.first());
    }
};

TEST_F(PersonalizationMenuTest, TagBoxesFromTheMenus)
{
    {
        // The mail editions offer their eleven tags; the company is not one.
        SKTWindowController *mail = open(QStringLiteral("Krandel Mails Pro 2"));
        ASSERT_NE(mail, nullptr);
        QString why;
        EXPECT_TRUE(choose(mail, {QStringLiteral("Add New"), QStringLiteral("Personalization"),
                                  QStringLiteral("Last Name")}, &why))
            << why.toStdString();
        EXPECT_FALSE(choose(mail, {QStringLiteral("Add New"), QStringLiteral("Personalization"),
                                   QStringLiteral("Company Name")}, &why));
        // The mail window is closed and its events are run before the next edition starts.
        mail->close();
        QCoreApplication::processEvents();
    }
    SKTWindowController *w = open(QStringLiteral("Pelorin Greeting Card Designer"));
    ASSERT_NE(w, nullptr);
    // Box sizes follow this value: at 20 a tag box is 200 by 60, and at 10 the other test expects
    // 100 by 30, ten times the size across and three times down.
    EditionSettings::shared().defaultFontSize = 20;
    // The two lists are matched by index and must stay the same length. Address, at index 6, has
    // no single tag, so its box is checked by size and first line instead.
    const QStringList items{"First Name", "Last Name", "Title", "Job Title", "Email", "Phone", "Address", "Street",
                            "City", "State", "Zip Code", "Country"};
    const QStringList tags{"[FIRST_NAME]", "[LAST_NAME]", "[TITLE]", "[JOB_TITLE]", "[EMAIL]", "[PHONE]", "",
                           "[STREET]", "[CITY]", "[STATE]", "[ZIPCODE]", "[COUNTRY]"};
    // A set drops repeated numbers, so its size reaches the item count only if no two boxes share
    // a group.
    QSet<int> groups;
    QList<QRectF> placed;
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items.at(i).toStdString());
        const int before = int(w->document()->graphics().size());
        QString why;
        ASSERT_TRUE(choose(w, {QStringLiteral("Add New"), QStringLiteral("Personalization"), items.at(i)}, &why))
            << why.toStdString();
        ASSERT_EQ(int(w->document()->graphics().size()), before + 1);
        const auto box = lastText(w);
        ASSERT_NE(box, nullptr);
        groups.insert(box->groupNumber());
        EXPECT_EQ(box->fontSize(), 20);
        // Each box keeps its size and covers none placed before it; the
        // first takes the menu's place.
        for (const QRectF &earlier : std::as_const(placed))
            EXPECT_FALSE(box->bounds().intersects(earlier)) << "over the box at " << earlier.x() << "," << earlier.y();
        // Added after the overlap check, or the box would be compared with itself.
        placed << box->bounds();
        if (tags.at(i).isEmpty()) {
            EXPECT_EQ(box->bounds().size(), QSizeF(400, 140));
            EXPECT_TRUE(box->textString().startsWith(QStringLiteral("[TITLE] [FIRST_NAME] [LAST_NAME]\n")));
            continue;
        }
        EXPECT_EQ(box->textString(), tags.at(i));
        EXPECT_EQ(box->bounds().size(), QSizeF(200, 60));
        if (i == 0) {
            EXPECT_EQ(box->bounds(), QRectF(155, 110, 200, 60));
        }
        EXPECT_EQ(box->textHexColorString(), QStringLiteral("555555"));
    }
    // A group each.
    EXPECT_EQ(groups.size(), items.size());
    // The company has no tag in the card edition: no item.
    QString why;
    EXPECT_FALSE(choose(w, {QStringLiteral("Add New"), QStringLiteral("Personalization"), QStringLiteral("Company Name")},
                        &why));
    apptest::saveShot(w, root, QStringLiteral("personalization-boxes"));

    // One undo takes back one command's box.
    const int count = int(w->document()->graphics().size());
    w->document()->undoManager()->undo();
    EXPECT_EQ(int(w->document()->graphics().size()), count - 1);
}

TEST_F(PersonalizationMenuTest, ScrolledPageAndTheLabelEditionsCompany)
{
    SKTWindowController *w = open(QStringLiteral("Postrel Pro"));
    ASSERT_NE(w, nullptr);
    EditionSettings::shared().defaultFontSize = 10;
    // A 3000 by 3000 canvas in a 600 by 500 window gives the scroll bars room to move. The events
    // must run before the values are set, since a scroll bar clamps a value to its current range.
    w->sheets().setConfirmedCanvasSize(3000, 3000);
    w->resize(600, 500);
    QCoreApplication::processEvents();
    QScrollArea *scroll = w->scrollView();
    scroll->horizontalScrollBar()->setValue(40);
    scroll->verticalScrollBar()->setValue(60);
    QCoreApplication::processEvents();
    QString why;
    ASSERT_TRUE(choose(w, {QStringLiteral("Add New"), QStringLiteral("Personalization"), QStringLiteral("Company Name")},
                       &why))
        << why.toStdString();
    const auto box = lastText(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textString(), QStringLiteral("[COMPANY_NAME]"));
    // (155, 110) is where the first box lands on an unscrolled page, so what is left is the shift
    // caused by scrolling. Only its direction is checked, not its amount.
    const QPointF corner = box->bounds().topLeft() - QPointF(155, 110);
    EXPECT_GT(corner.x(), 0);
    EXPECT_GT(corner.y(), 0);
    EXPECT_EQ(box->bounds().size(), QSizeF(100, 30));
}

} // namespace
