// The saved-text collection through its window and the canvas's commands:
// buttons clicked, rows clicked, texts saved from and appended to text boxes.
#include "TestSupport.h"
#include "SavedTextRecords.h"
#include "SnippetWindowTestSupport.h"
#include "model/SKTText.h"
#include "window/page/SavedTextWindowController.h"
#include "window/page/SnippetCommands.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using snippettest::CanvasWindowTest;

namespace {

using savedtexts::Records;

// Works the saved-text window with mouse clicks and key presses and compares its widgets with the
// list in the standard settings. The window is reached through the SnippetCommands object found
// under the canvas window, and it opens from the menu bar or from a command on a text box. One
// test manages records with the buttons; the next two follow text between boxes and the
// collection, including a box that has gone. The last checks the title given to added texts, with
// no window at all.
class SavedTextWindowTest : public CanvasWindowTest
{
protected:
    // Looked up by object name. findChild() returns null when the name differs, and the callers
    // use the result directly, so the name set on the object and the one here must change
    // together.
    SnippetCommands *commands() { return window->findChild<SnippetCommands *>(QStringLiteral("snippetCommands")); }
    Records stored() const
    {
        return savedtexts::fromList(UserDefaults::standard().arrayForKey(QStringLiteral("savedTextArray")));
    }
    void keep(const Records &records)
    {
        // Replaces the whole list. The tests call it before opening the window, which then shows
        // these records.
        UserDefaults::standard().setArray(savedtexts::toList(records), QStringLiteral("savedTextArray"));
    }
    // Opens the collection from the menu bar's item.
    SavedTextWindowController *openCollection()
    {
        snippettest::clickMenuBarItem(window.get(), window->actionForSelector(QStringLiteral("launchSavedTextWindow:")));
        SavedTextWindowController *w = commands()->savedTextWindowController();
        // Waits by polling, as the window need not be visible as soon as the click returns. A
        // timeout records a failure, but the pointer is still returned and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: w->isVisible()";
        return w;
    }
    void clickRow(SavedTextWindowController *w, int row)
    {
        QTableWidget *table = w->tableView();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        // visualRect() gives viewport coordinates, so the click is sent to the viewport and not to
        // the table, whose own origin also takes in the headers and frame.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Replaces what the field holds. Select-all is done only for the two editor types used here;
    // another kind of widget would merely get a Delete key before the typing.
    void typeInto(QWidget *field, const QString &text)
    {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        if (auto *view = qobject_cast<QPlainTextEdit *>(field))
            view->selectAll();
        // Delete clears the selection even when `text` is empty, where typing alone would leave
        // the old content.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
};

} // namespace

TEST_F(SavedTextWindowTest, ButtonsAddSaveEditAndDelete)
{
    keep({{"Address", "1 Main St"}, {"Greeting", "Hello"}});
    SavedTextWindowController *w = openCollection();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Saved Text Collection"));
    EXPECT_EQ(w->savedTextLabel()->text(), QStringLiteral("2 text saved"));
    EXPECT_EQ(w->tableView()->rowCount(), 2);
    EXPECT_EQ(w->tableView()->rowHeight(0), 80);
    // The cell joins title and text with a space after each, so "Greeting" and "Hello" give
    // "Greeting Hello " with a trailing space.
    EXPECT_EQ(w->tableView()->item(1, 0)->text(), QStringLiteral("Greeting Hello "));
    // No row has been clicked yet: opening the window shows the first record.
    EXPECT_EQ(w->titleTextField()->text(), QStringLiteral("Address"));

    // Add, type, save: appended and selected.
    QTest::mouseClick(w->addButton(), Qt::LeftButton);
    EXPECT_TRUE(w->titleTextField()->text().isEmpty());
    EXPECT_EQ(w->savedTextRecordIndexTextField()->text(), QStringLiteral("2"));
    typeInto(w->titleTextField(), QStringLiteral("Disclaimer"));
    typeInto(w->textView(), QStringLiteral("No warranty."));
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), Records({{"Address", "1 Main St"}, {"Greeting", "Hello"}, {"Disclaimer", "No warranty."}}));
    EXPECT_EQ(w->tableView()->currentRow(), 2);
    // Qt keeps the current cell and the selection apart, so both are checked.
    EXPECT_TRUE(w->tableView()->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(w->savedTextLabel()->text(), QStringLiteral("3 text saved"));
    snippettest::grab(w, "saved-text-collection");

    // Edit a shown record: replaced in place.
    clickRow(w, 1);
    EXPECT_EQ(w->titleTextField()->text(), QStringLiteral("Greeting"));
    typeInto(w->textView(), QStringLiteral("Hello there"));
    // The row click put index 1 in place, so this save replaces the record instead of appending a
    // fourth.
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), Records({{"Address", "1 Main St"}, {"Greeting", "Hello there"}, {"Disclaimer", "No warranty."}}));

    // Delete at the position Add prepares (one past the end): nothing.
    QTest::mouseClick(w->addButton(), Qt::LeftButton);
    // The index is 3 while the rows end at 2, so there is no record to remove.
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(stored().size(), 3);

    // Delete the last of three: the first is shown.
    clickRow(w, 2);
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), Records({{"Address", "1 Main St"}, {"Greeting", "Hello there"}}));
    EXPECT_EQ(w->titleTextField()->text(), QStringLiteral("Address"));
    EXPECT_EQ(w->tableView()->rowCount(), 2);
}

TEST_F(SavedTextWindowTest, TextBoxSavedAndAppended)
{
    auto box = menufixtures::text(doc(), QRectF(40, 40, 300, 80));
    box->setTextString(QStringLiteral("Call us on 555 0100"));
    auto other = menufixtures::text(doc(), QRectF(40, 300, 300, 80));
    other->setTextString(QStringLiteral("Visit us"));
    menufixtures::settle(doc());

    // The point lies inside `box`, which covers x 40 to 340 and y 40 to 120; (100, 320) further
    // down lies inside `other`.
    command(QPointF(100, 60), "addToSavedTextWindow:");
    SavedTextWindowController *w = commands()->savedTextWindowController();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: w->isVisible()";
    const Records after = stored();
    ASSERT_EQ(after.size(), 1);
    // The rest of the title comes from the time of saving, so only its fixed start can be
    // compared.
    EXPECT_TRUE(after.first().first.startsWith(QStringLiteral("Added "))) << after.first().first.toStdString();
    EXPECT_EQ(after.first().second, QStringLiteral("Call us on 555 0100"));
    EXPECT_EQ(w->titleTextField()->text(), after.first().first);

    // Choose appends the shown text to the other box after a line break.
    leftClick(QPointF(100, 320));
    rightClick(QPointF(100, 320));
    ASSERT_TRUE(offered("savedTextOptions:"));
    menu->hide();
    // The window was opened from the first box, but the text goes to the one selected since. The
    // first box keeps its text, and the window closes itself.
    QTest::mouseClick(w->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(other->textString(), QStringLiteral("Visit us\nCall us on 555 0100"));
    EXPECT_EQ(box->textString(), QStringLiteral("Call us on 555 0100"));
    EXPECT_FALSE(w->isVisible());
    // A single undo takes back the line break and the appended text together.
    window->editor()->undo();
    EXPECT_EQ(other->textString(), QStringLiteral("Visit us"));
}

TEST_F(SavedTextWindowTest, ChoosingForABoxThatLeftThePageChangesNothing)
{
    keep({{"Greeting", "Hello"}});
    auto box = menufixtures::text(doc(), QRectF(40, 40, 300, 80));
    command(QPointF(100, 60), "launchSavedTextWindow:");
    SavedTextWindowController *w = commands()->savedTextWindowController();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: w->isVisible()";
    EXPECT_EQ(w->textView()->toPlainText(), QStringLiteral("Hello"));
    command(QPointF(100, 60), "delete:");
    // Makes sure the box has really gone while the window stays open; otherwise the choice below
    // would be an ordinary append.
    ASSERT_TRUE(doc().graphics().isEmpty());
    QTest::mouseClick(w->chooseButton(), Qt::LeftButton);
    ASSERT_EQ(Alert::recorded().size(), 1);
    // "Some words" is the text the box was created with. An append to the removed box would show
    // here as an added "Hello".
    EXPECT_EQ(box->textString(), QStringLiteral("Some words"));
}

TEST(SavedTextTitle, UsesTheCalendarYear)
{
    // 30 December 2024 lies in the first week of 2025.
    const QDateTime when(QDate(2024, 12, 30), QTime(15, 7));
    // A week-based year would print 2025 for this date. The time 15:07 becomes 3:07 PM, with no
    // leading zero on the hour, and the two spaces after the comma belong to the expected text.
    EXPECT_EQ(SavedTextWindowController::addedTitle(when), QStringLiteral("Added Dec 30 2024,  Monday at 3:07 PM"));
}
