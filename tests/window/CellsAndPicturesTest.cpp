// What a new user meets on the canvas of a real document window: typing
// into the cells of grids, marking one cell so a style reaches it alone,
// deleting a section by key or menu, and pictures from the Photo item.
#include "window/WindowColors.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "EditionCases.h"
#include "ZibBuildPaths.h"
#include "app/MainMenuTable.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTTextEditingView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "canvas/SKTTableCellEditingView.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "inspector/ColorChoice.h"
#include "htmlgen/PageGenerator.h"
#include "insertion/ObjectInserter.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageThumbnails.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Plays a user at real document windows: points on the canvas become mouse clicks, keys go to the
// canvas or to the editor lying over it, and menu items are triggered. The checks then read the
// model, the undo stack and, in some tests, the saved or generated page. Tests that open a window
// choose the edition first, and those that loop over editions drop the window with windows.clear()
// before the next round. settle() stands between steps that must not share one undo step. Alert
// answers and file choices are queued before the action that asks for them, because both panels
// keep static queues and records.
class CellsAndPictures : public windowtest::EditionWindowTest
{
protected:
    void TearDown() override
    {
        // The window side is torn down first, then the record of file panels is emptied. That
        // record is static, so what one test left there would otherwise count in the next one's
        // checks.
        EditionWindowTest::TearDown();
        FilePanel::clearRecorded();
    }
    // The widget point over a canvas point of `w`.
    static QPoint at(SKTWindowController *w, const QPointF &canvas)
    {
        // A canvas rectangle of one by one is mapped and its corner moved one pixel in, so that
        // rounding doesn't leave the click on the edge. At a zoom of 0.5 that pixel is two canvas
        // units, which matters just for targets as small as that.
        return w->graphicView()->widgetRectFromCanvas(QRectF(canvas, QSizeF(1, 1))).topLeft() + QPoint(1, 1);
    }
    static QPointF cellCentre(const SKTTable &t, int row, int column)
    {
        // The result is a canvas point. A rectangle whose centre lies outside the table's bounds
        // is read as relative to the table and moved by its origin: with the table at (60, 80), a
        // centre of (40, 10) becomes (100, 90). A centre already within the bounds is used as it
        // is.
        QRectF cell = t.grabSelectedCellRect(row, column);
        if (!t.bounds().contains(cell.center()))
            cell.translate(t.bounds().topLeft());
        return cell.center();
    }
    static void click(SKTWindowController *w, const QPointF &p)
    {
        QTest::mouseClick(w->graphicView(), Qt::LeftButton, {}, at(w, p));
    }
    // A double click as the window system gives it: the second press comes
    // before the double-click event.
    static void doubleClick(SKTWindowController *w, const QPointF &p)
    {
        SKTGraphicView *view = w->graphicView();
        QTest::mouseClick(view, Qt::LeftButton, {}, at(w, p));
        QTest::mousePress(view, Qt::LeftButton, {}, at(w, p));
        QTest::mouseDClick(view, Qt::LeftButton, {}, at(w, p));
        // This release pairs with the second press, so no button is left down when the next click
        // begins.
        QTest::mouseRelease(view, Qt::LeftButton, {}, at(w, p));
    }
    static void settle(SKTWindowController *w)
    {
        // Posted work runs before the group is closed, so that it still belongs to the step just
        // made. Closed the other way round, it could open a group of its own, and with no closing
        // at all the next edit could join this step and be undone along with it.
        QCoreApplication::processEvents();
        w->document()->undoManager()->closeEventGroup();
    }
    QString savePage(SKTWindowController *w, const QString &name)
    {
        const QString path = docs + u'/' + name + u'.' + EditionSettings::shared().pageDocumentExtension;
        // The name is set before saving so that the file holds it. A failed save is reported here
        // without ending the test, and the path is returned all the same; the caller's attempt to
        // open it then fails as well.
        w->document()->setPageName(name);
        QString error;
        EXPECT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
        return path;
    }
    static std::shared_ptr<SKTTable> tableOfKind(SKTDocument *doc, const QString &gridType)
    {
        // Tables, navbars, carousels, panels and sections are all SKTTable objects, so the grid
        // type is what tells them apart. The first match in the document's order is returned, or
        // null when there is none.
        for (const SKTGraphicPtr &g : doc->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->gridType() == gridType)
                return t;
        return nullptr;
    }
    static QStringList alertTitles()
    {
        // Holds the titles of all alerts since the last Alert::clearRecorded(), in order.
        // Comparing the list with a single title therefore also proves that no second alert came
        // up.
        QStringList titles;
        for (const Alert::Record &r : Alert::recorded())
            titles << r.title;
        return titles;
    }
};

} // namespace

// ------------------------------------------------------------ cell text

TEST_F(CellsAndPictures, TypedCellTextIsOneUndoStepAndIsSavedAndPublished)
{
    // The number of the kind also goes into the name of the saved page ("Cells0" for Table,
    // "Cells1" for Navbar), which keeps the rounds from writing over each other's files.
    enum Kind { Table, Navbar, Carousel, Panel, Section };
    struct Row
    {
        const char *edition;
        Kind kind;
        const char *gridType;
        // Both count from zero: 0, 1 is the second cell of the first row, and 1, 0 is the first
        // cell of the second row.
        int row, column;
        bool escape; // else a click beside the grid ends the editing
        // When false, the double click must open no editor, and the round ends there.
        bool editable;
    };
    const Row rows[] = {
        {"HTML Zib Pro", Table, "table", 0, 1, true, true},
        {"Brask", Navbar, "navbar", 0, 1, false, true},
        {"Brask", Carousel, "text_carousel", 1, 0, true, true},
        {"Brask", Panel, "collapsible_text_panel", 1, 0, false, true},
        // A section's columns hold objects, not text.
        {"Brask", Section, "section", 0, 1, true, false},
    };
    const QString typed = QStringLiteral("Fresh words here");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.gridType);
        useEdition(QString::fromLatin1(r.edition));
        SKTWindowController *w = makeWindow();
        ObjectInserter *ins = w->inserter();
        std::shared_ptr<SKTTable> t;
        switch (r.kind) {
        case Table: t = ins->addTable_drag(QPointF(60, 80)); break;
        case Navbar: t = ins->addNavbar(QPointF(60, 80), ObjectInserter::Navbar::Plain); break;
        case Carousel: t = ins->addWidget(QPointF(60, 80), ObjectInserter::Widget::TextCarousel); break;
        case Panel: t = ins->addWidget(QPointF(60, 80), ObjectInserter::Widget::CollapsibleTextPanel); break;
        case Section: t = ins->addSection({QStringLiteral("6"), QStringLiteral("6")}, 2, QPointF(0, 80)); break;
        }
        ASSERT_TRUE(t);
        ASSERT_EQ(t->gridType(), QString::fromLatin1(r.gridType));
        settle(w);
        // The cell is taken from the model before editing begins and kept, so the later checks
        // read what the table holds and not what the editor shows.
        const myTextViewPtr cell = t->grabSelectedTableCellHelper(r.row, r.column);
        ASSERT_TRUE(cell);
        const QString before = cell->text();

        doubleClick(w, cellCentre(*t, r.row, r.column));
        SKTTableCellEditingView *editor = w->graphicView()->cellEditingView();
        if (!r.editable) {
            EXPECT_EQ(editor, nullptr);
            // The window has to go here too, since continue skips the clear at the end of the
            // loop.
            windows.clear();
            continue;
        }
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->cell(), cell);
        EXPECT_EQ(w->graphicView()->editingGraphic(), t);
        // The whole text is selected: typing replaces it.
        QTest::keyClicks(editor, typed);
        EXPECT_EQ(cell->text(), typed) << "every keystroke is in the cell";
        // Escape ends the editing but keeps the words, just as a click outside does; the checks
        // after it are the same for both ways. The click lands 60 units below the grid's bottom
        // edge, off its cells.
        if (r.escape)
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            click(w, QPointF(t->bounds().x() + 10, t->bounds().bottom() + 60));
        settle(w);
        EXPECT_EQ(w->graphicView()->editingGraphic(), nullptr);
        EXPECT_EQ(cell->text(), typed);
        EXPECT_TRUE(w->document()->hasUnsavedChanges());

        // One Undo brings the old text back, Redo the new one.
        QAction *undo = w->action(QStringLiteral("Undo"));
        QAction *redo = w->action(QStringLiteral("Redo"));
        ASSERT_TRUE(undo && redo);
        // The sixteen keystrokes of the typed text must have become one step, so a single Undo
        // goes straight back to the text read before the double click.
        EXPECT_EQ(w->document()->undoManager()->undoActionName(), QStringLiteral("Typing"));
        undo->trigger();
        EXPECT_EQ(cell->text(), before);
        redo->trigger();
        EXPECT_EQ(cell->text(), typed);

        // Saved, opened again and published, the text is in that cell.
        const QString path = savePage(w, QStringLiteral("Cells%1").arg(int(r.kind)));
        // The page is opened in a second window with a document of its own, so the text found
        // there can only have come through the file.
        SKTWindowController *again = makeWindow();
        QString error;
        ASSERT_TRUE(again->openPage(path, &error)) << error.toStdString();
        const std::shared_ptr<SKTTable> reopened = tableOfKind(again->document(), QString::fromLatin1(r.gridType));
        ASSERT_TRUE(reopened);
        const myTextViewPtr reopenedCell = reopened->grabSelectedTableCellHelper(r.row, r.column);
        ASSERT_TRUE(reopenedCell);
        EXPECT_EQ(reopenedCell->text(), typed);
        // The source is generated from the reopened document, which makes this check cover saving,
        // loading and publishing in one chain.
        const QString page = PageGenerator::generateSourceCode(*again->document(), QStringLiteral("Cells"), true, false);
        EXPECT_TRUE(page.contains(typed)) << page.left(600).toStdString();
        windows.clear();
    }
}

// The keys as a user presses them on the window's canvas.
TEST_F(CellsAndPictures, TypedTextBoxTextIsOneUndoStep)
{
    for (const char *edition : {"HTML Zib Pro", "Brask"}) {
        SCOPED_TRACE(edition);
        useEdition(QString::fromLatin1(edition));
        SKTWindowController *w = makeWindow();
        // Qt matches a window's shortcuts only while that window is active, and further down Undo
        // and Redo are pressed as keys. Activation is asynchronous, hence the wait.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        TextBoxRequest request;
        request.text = QStringLiteral("Old title");
        request.frame = QRectF(120, 140, 300, 60);
        const auto box = std::dynamic_pointer_cast<SKTText>(w->inserter()->addTextBox(request));
        ASSERT_TRUE(box);
        settle(w);
        const QString before = box->textString();

        // The frame is 300 by 60 at (120, 140), so the double click falls at its centre, (270,
        // 170), if the box keeps the frame asked for.
        doubleClick(w, box->bounds().center());
        ASSERT_NE(w->graphicView()->editingView(), nullptr);
        QTest::keyClicks(w->graphicView()->editingView(), QStringLiteral("New title"));
        EXPECT_EQ(box->textString(), QStringLiteral("New title"));
        click(w, QPointF(box->bounds().x() + 10, box->bounds().bottom() + 200));
        settle(w);
        // Editing has to be over before the keys below are sent: they are meant for the document's
        // undo stack, not for a text editor that is still open.
        ASSERT_EQ(w->graphicView()->editingView(), nullptr);
        EXPECT_EQ(w->document()->undoManager()->undoActionName(), QStringLiteral("Typing"));
        EXPECT_EQ(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo Typing"));

        QTest::keyClick(w->graphicView(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->textString(), before);
        QTest::keyClick(w->graphicView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(box->textString(), QStringLiteral("New title"));
        // Editing that changes nothing adds no step.
        const int steps = w->document()->undoManager()->undoCount();
        doubleClick(w, box->bounds().center());
        ASSERT_NE(w->graphicView()->editingView(), nullptr);
        click(w, QPointF(box->bounds().x() + 10, box->bounds().bottom() + 200));
        settle(w);
        EXPECT_EQ(w->document()->undoManager()->undoCount(), steps);
        windows.clear();
    }
}

// The cell editor lies over the cell as the canvas shows it at any zoom.
TEST_F(CellsAndPictures, CellEditorCoversItsCellAtEveryZoom)
{
    useEdition(QStringLiteral("HTML Zib Pro"));
    SKTWindowController *w = makeWindow();
    const std::shared_ptr<SKTTable> t = w->inserter()->addTable_drag(QPointF(60, 80));
    ASSERT_TRUE(t);
    settle(w);
    for (const double zoom : {1.0, 0.5, 1.5}) {
        SCOPED_TRACE(zoom);
        // The new factor is set and its events are run before any point is worked out, because the
        // mapping from canvas to widget depends on the zoom.
        w->scrollView()->setFactor(zoom);
        QCoreApplication::processEvents();
        const QPointF centre = cellCentre(*t, 0, 1);
        doubleClick(w, centre);
        SKTTableCellEditingView *editor = w->graphicView()->cellEditingView();
        ASSERT_NE(editor, nullptr);
        QCoreApplication::processEvents();
        const QRectF cell = editor->canvasFrame();
        // The frame is in canvas units and the editor's geometry in pixels, so the frame is scaled
        // and rounded down: a cell 101 wide gives 50 at a zoom of 0.5 and 151 at 1.5. The two
        // pixels allowed below take up differences in rounding at the edges.
        const QRect onScreen(QPoint(int(std::floor(cell.x() * zoom)), int(std::floor(cell.y() * zoom))),
                             QSize(int(std::floor(cell.width() * zoom)), int(std::floor(cell.height() * zoom))));
        const QRect r = editor->geometry();
        EXPECT_LE(std::abs(r.left() - onScreen.left()), 2) << r.left() << " " << onScreen.left();
        EXPECT_LE(std::abs(r.top() - onScreen.top()), 2) << r.top() << " " << onScreen.top();
        EXPECT_LE(std::abs(r.width() - onScreen.width()), 2) << r.width() << " " << onScreen.width();
        EXPECT_LE(std::abs(r.height() - onScreen.height()), 2) << r.height() << " " << onScreen.height();
        // The type follows the zoom while the cell keeps its own size.
        const int cellPixels = QFontInfo(t->cellFont(t->fontFamily(), t->fontSize())).pixelSize();
        EXPECT_NEAR(QFontInfo(editor->currentFont()).pixelSize(), cellPixels * zoom, 1.5);
        // Zooming while editing moves the editor along.
        w->scrollView()->setFactor(zoom * 2);
        // No events are run after setFactor, so the editor must already have its new width when
        // that call returns. The frame's canvas width is the one read earlier, as zooming doesn't
        // change it.
        EXPECT_EQ(editor->geometry().width(), int(std::floor(cell.width() * zoom * 2)));
        w->scrollView()->setFactor(zoom);
        click(w, QPointF(t->bounds().x() + 10, t->bounds().bottom() + 200));
        settle(w);
        ASSERT_EQ(w->graphicView()->cellEditingView(), nullptr);
        const myTextViewPtr edited = t->grabSelectedTableCellHelper(0, 1);
        ASSERT_TRUE(edited && edited->textStorage());
        // charFormat() describes the character before the cursor, so one step forward makes it
        // tell the font of the first character. This reads the cell's stored text once the editor
        // is gone, to show that the zoomed size did not stay behind in it.
        QTextCursor first(edited->textStorage().get());
        first.movePosition(QTextCursor::NextCharacter);
        EXPECT_EQ(QFontInfo(first.charFormat().font()).pixelSize(), cellPixels);
    }
}

// A page tile (or a print) drawn while a cell is edited at a zoom leaves the
// editor's words at the zoom's size: they went back to the canvas size.
TEST_F(CellsAndPictures, CellEditorKeepsItsZoomWhileThePageIsDrawnElsewhere)
{
    useEdition(QStringLiteral("Pelorin Label Maker"));
    SKTWindowController *w = makeWindow();
    const std::shared_ptr<SKTTable> t = w->inserter()->addTable_drag(QPointF(60, 80));
    ASSERT_TRUE(t);
    // The cells take the table's type and line height, as the inspector gives them.
    t->refreshStyle();
    settle(w);
    const int cellPixels = QFontInfo(t->cellFont(t->fontFamily(), t->fontSize())).pixelSize();
    // Raised before each use, so the first round edits column 1 and the second column 2. Each zoom
    // thus meets a cell that no earlier round has typed in, and the table needs at least three
    // columns.
    int column = 0;
    for (const double zoom : {0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        w->scrollView()->setFactor(zoom);
        QCoreApplication::processEvents();
        doubleClick(w, cellCentre(*t, 0, ++column));
        SKTTableCellEditingView *editor = w->graphicView()->cellEditingView();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("Hub"));
        // Return makes a second paragraph, so the document's height depends on the line height as
        // well as on the font size.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("Bay"));
        QCoreApplication::processEvents();
        // Called before and after the page is drawn, this returns the pixel size of the first
        // character and the line height of the first block, both read from the editor's own
        // document.
        const auto type = [editor] {
            QTextCursor first(editor->document());
            first.movePosition(QTextCursor::NextCharacter);
            return std::make_pair(QFontInfo(first.charFormat().font()).pixelSize(), first.blockFormat().lineHeight());
        };
        const auto typed = type();
        const double height = editor->document()->size().height();
        EXPECT_NEAR(typed.first, cellPixels * zoom, 1.5);
        // A block with no line height set reports 0, and comparing 0 with 0 afterwards would prove
        // nothing.
        ASSERT_GT(typed.second, 0);

        // Making the thumbnail draws the page while the editor is still open. The comparisons
        // after it are exact, with no tolerance, because the drawing must leave the editor's type,
        // line height and document height as they were.
        EXPECT_FALSE(PageThumbnails(*w->document()).pictureFittedIn(120).isNull());
        EXPECT_EQ(type(), typed);
        EXPECT_EQ(editor->document()->size().height(), height);
        click(w, QPointF(t->bounds().x() + 10, t->bounds().bottom() + 200));
        settle(w);
        ASSERT_EQ(w->graphicView()->cellEditingView(), nullptr);
    }
}

// ------------------------------------------------------------ cell marking

TEST_F(CellsAndPictures, AClickedSectionColumnAloneTakesTheColour)
{
    // Counts how often a colour is written as a background in the page source. Case is ignored, so
    // the hex digits may be written in either case.
    auto countOf = [](const QString &page, const QString &hex) {
        return page.count(QStringLiteral("background-color:#") + hex, Qt::CaseInsensitive);
    };
    useEdition(QStringLiteral("Brask"));
    // Marking depends on this setting; without it the clicks below would mark nothing and the test
    // would fail for the wrong reason.
    ASSERT_TRUE(EditionSettings::shared().selectableTableCells);
    SKTWindowController *w = makeWindow();
    auto s = w->inserter()->addSection({QStringLiteral("6"), QStringLiteral("6")}, 2, QPointF(0, 80));
    ASSERT_TRUE(s);
    settle(w);
    const QPointF second = cellCentre(*s, 0, 1);
    click(w, second); // selects the section
    EXPECT_FALSE(s->isThereACellCurrentlySelected());
    click(w, second); // marks its second column
    ASSERT_TRUE(s->isThereACellCurrentlySelected());
    EXPECT_TRUE(s->grabSelectedTableCellHelper(0, 1)->selected());
    EXPECT_FALSE(s->grabSelectedTableCellHelper(0, 0)->selected());

    // Chooses the slot that the next picked colour goes to. It is set once and still holds for the
    // second pick further down.
    w->colors().setTypeOfColorFlag(ColorChoice::Shape);
    w->colors().pickedAColor(QStringLiteral("AB12CD"));
    EXPECT_EQ(s->grabSelectedTableCellHelper(0, 1)->backgroundHexColorString(), QStringLiteral("AB12CD"));
    EXPECT_NE(s->grabSelectedTableCellHelper(0, 0)->backgroundHexColorString(), QStringLiteral("AB12CD"));
    // Kept as a measure for later: one coloured column may be written more than once in the page,
    // so the second count is only required to be greater than this one.
    const int oneColumn = countOf(PageGenerator::generateSourceCode(*w->document(), QStringLiteral("Mark"), true, false),
                                  QStringLiteral("AB12CD"));
    EXPECT_GE(oneColumn, 1);

    // A click on the marked column unmarks it: the colour reaches both.
    click(w, second);
    EXPECT_FALSE(s->isThereACellCurrentlySelected());
    w->colors().pickedAColor(QStringLiteral("AB12CD"));
    EXPECT_EQ(s->grabSelectedTableCellHelper(0, 0)->backgroundHexColorString(), QStringLiteral("AB12CD"));
    EXPECT_GT(countOf(PageGenerator::generateSourceCode(*w->document(), QStringLiteral("Mark"), true, false), QStringLiteral("AB12CD")),
              oneColumn);
}

// The same two clicks mark a cell in one edition and leave the table as a whole selected in the
// other. A colour picked next must therefore reach exactly one cell in the first case and the
// whole table in the second.
TEST_F(CellsAndPictures, MarkedTableCellsShowTheirLookAndTakeStylesAlone)
{
    struct Row
    {
        const char *edition;
        bool marks;
    };
    for (const Row r : {Row{"Brask", true}, Row{"HTML Zib Pro", false}}) {
        SCOPED_TRACE(r.edition);
        useEdition(QString::fromLatin1(r.edition));
        SKTWindowController *w = makeWindow();
        auto t = r.marks ? w->inserter()->addNavbar(QPointF(60, 80), ObjectInserter::Navbar::Plain)
                         : w->inserter()->addTable_drag(QPointF(60, 80));
        ASSERT_TRUE(t);
        settle(w);
        // One cell looks different from the others.
        const myTextViewPtr target = t->grabSelectedTableCellHelper(0, 1);
        ASSERT_TRUE(target);
        target->setBackgroundHexColorString(QStringLiteral("00AA00"));
        // Emptying the undo stack after the set-up lets the canUndo() check below speak for the
        // clicks alone; the insertion would otherwise still be there to undo.
        w->document()->undoManager()->removeAllActions();
        const QPointF p = cellCentre(*t, 0, 1);
        click(w, p);
        click(w, p);
        EXPECT_EQ(target->selected(), r.marks);
        EXPECT_EQ(t->isThereACellCurrentlySelected(), r.marks);
        if (r.marks) {
            // The table shows the marked cell's look, and marking is no edit.
            EXPECT_EQ(t->backgroundHexColorString(), QStringLiteral("00AA00"));
            EXPECT_FALSE(w->document()->undoManager()->canUndo());
        }
        w->colors().setTypeOfColorFlag(ColorChoice::Shape);
        w->colors().pickedAColor(QStringLiteral("123456"));
        // The cell made green beforehand counts as well: with nothing marked it must lose its own
        // colour like the rest, so the expected number is the size of the whole cell array.
        int coloured = 0;
        for (const myTextViewPtr &c : t->cellHelperArray())
            coloured += c->backgroundHexColorString() == QStringLiteral("123456");
        EXPECT_EQ(coloured, r.marks ? 1 : int(t->cellHelperArray().size()));
        windows.clear();
    }
}

// ------------------------------------------------------------ section deletion

TEST_F(CellsAndPictures, DeleteKeyAndMenuBothAskBeforeASectionGoes)
{
    useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    auto s = w->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, 80));
    ASSERT_TRUE(s);
    TextBoxRequest box;
    box.text = QStringLiteral("in the section");
    box.frame = QRectF(s->bounds().x() + 40, s->bounds().y() + 30, 200, 40);
    const SKTGraphicPtr member = w->inserter()->addTextBox(box);
    ASSERT_TRUE(member);
    // Ties the box to the section by its top-left corner, which lies 40 to the right of and 30
    // below the section's own corner. The membership is asserted next, since the deletion checks
    // mean nothing for a box the section doesn't hold.
    w->inserter()->sections().applySection(member->bounds().topLeft(), member);
    const auto members = w->inserter()->sections().findObjectsInSection(*s);
    ASSERT_NE(std::find(members.begin(), members.end(), member), members.end());
    settle(w);
    const qsizetype before = w->document()->graphics().size();

    // The three ways run one after another on the same document, so each has to leave it complete
    // for the next; the Undo at the end of a round sees to that.
    const std::function<void()> ways[] = {
        [w] { QTest::keyClick(w->graphicView(), Qt::Key_Delete); },
        [w] { QTest::keyClick(w->graphicView(), Qt::Key_Backspace); },
        [w] { w->action(QStringLiteral("Delete"))->trigger(); },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        // "Cancel" deletes nothing.
        w->editor()->changeSelectionIndexes({w->document()->indexOfGraphic(s.get())});
        w->graphicView()->setFocus();
        Alert::clearRecorded();
        // The answer must be waiting before the deletion is asked for, as the alert comes up
        // inside that call. The second button is the one that cancels and the first, used further
        // down, the one that deletes.
        Alert::queueResponse(Alert::SecondButton);
        ways[i]();
        EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Deleting Section")});
        EXPECT_EQ(w->document()->graphics().size(), before);
        EXPECT_GE(w->document()->indexOfGraphic(member.get()), 0);

        // "Delete" removes the section with its member, one Undo brings all back.
        w->editor()->changeSelectionIndexes({w->document()->indexOfGraphic(s.get())});
        Alert::clearRecorded();
        Alert::queueResponse(Alert::FirstButton);
        ways[i]();
        EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Deleting Section")});
        // A negative index means that the document no longer holds the graphic. The test's own
        // shared pointers keep both objects alive, so asking about them after the deletion is
        // valid.
        EXPECT_LT(w->document()->indexOfGraphic(s.get()), 0);
        EXPECT_LT(w->document()->indexOfGraphic(member.get()), 0);
        w->action(QStringLiteral("Undo"))->trigger();
        EXPECT_EQ(w->document()->graphics().size(), before);
        EXPECT_GE(w->document()->indexOfGraphic(s.get()), 0);
        EXPECT_GE(w->document()->indexOfGraphic(member.get()), 0);
    }
}

// ------------------------------------------------------------ pictures

TEST_F(CellsAndPictures, PhotoItemPlacesChosenPicturesAndRefusesOthers)
{
    useEdition(QStringLiteral("HTML Zib Pro"));
    // The settings object is shared, so this must be set before the picture is added. The size
    // checked below is the one for this value.
    EditionSettings::shared().defaultImageWidth = 0;
    SKTWindowController *w = makeWindow();
    QAction *photo = w->actionForSelector(QStringLiteral("addNewPhoto:"));
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(photo->isEnabled());

    const QString jpeg = temp.path() + QStringLiteral("/harbour.jpg");
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x70, 0xA0));
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    FilePanel::clearRecorded();
    // The file panel takes this path in place of a user's choice, so it has to be queued before
    // the action is triggered.
    FilePanel::queueAnswer(jpeg);
    // The insertion point of the visible part of the page.
    const QPointF origin = w->inserter()->calculateOriginPoint();
    photo->trigger();
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    EXPECT_EQ(FilePanel::recorded().first().title, QStringLiteral("Add one or multiple images"));
    ASSERT_EQ(w->document()->graphics().size(), 1);
    auto image = std::dynamic_pointer_cast<SKTImage>(w->document()->graphics().first());
    ASSERT_TRUE(image);
    // The picture keeps its proportions: 1600 by 1200 times 0.375 is 600 by 450. The origin, read
    // before the insertion, is cut down to whole units in both directions.
    EXPECT_EQ(image->bounds(), QRectF(QPointF(int(origin.x()), int(origin.y())), QSizeF(600, 450)));
    EXPECT_EQ(image->imageType(), QStringLiteral("JPG"));
    EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(u';').toStdString();
    // Empties the page again, so that the check after the refused file can ask for no graphics at
    // all.
    w->action(QStringLiteral("Undo"))->trigger();
    EXPECT_TRUE(w->document()->graphics().isEmpty());

    // A text file named like a picture is said to be unreadable and adds nothing.
    const QString fake = temp.path() + QStringLiteral("/notes.jpg");
    testsupport::writeFile(fake, "just some words");
    FilePanel::queueAnswer(fake);
    photo->trigger();
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Image Not Read")});
    EXPECT_TRUE(w->document()->graphics().isEmpty());

    // Pasting that file's name says so too.
    Alert::clearRecorded();
    EXPECT_FALSE(w->inserter()->makeNewImageFromContentsOfFile(fake, QPointF(50, 50)));
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Image Not Read")});
}

namespace {

// The program's main menu as this build carries it (read without the bundle, so
// the cases can be listed before the application starts).
MainMenuTable programMenu()
{
    return MainMenuTable::load(QStringLiteral(ZIB_SOURCE_RESOURCES "/menus/mainMenu.json"));
}

// The editions whose merged menu shows the Photo item.
std::vector<std::string> editionsShowingPhoto()
{
    std::vector<std::string> out;
    const MainMenuTable table = programMenu();
    for (const QString &name : table.editions()) {
        // applyEdition changes the table it is called on, so each edition starts from a fresh copy
        // of the one that was loaded.
        MainMenuTable edition = table;
        edition.applyEdition(EditionTables::editionForName(name), false);
        const MainMenuTable::Node *item = edition.find(QStringLiteral("addNewPhotoMenuItem"));
        // An edition with no such item is listed too. Its case then fails at the null check in the
        // parameterised test instead of dropping out of the list unnoticed.
        if (!item || !item->hidden)
            out.push_back(name.toStdString());
    }
    return out;
}

// Joins the window fixture with a string parameter, the edition's name, so a TEST_P body can use
// both useEdition() and GetParam().
class PhotoItem : public CellsAndPictures, public ::testing::WithParamInterface<std::string>
{
};

} // namespace

// Guards the list that the parameterised cases are made from. If the menu were read wrongly, fewer
// cases would run and those left could still pass; the lower bound of 30 turns that into a
// failure.
TEST_F(CellsAndPictures, PhotoItemIsShownInMostEditions)
{
    const MainMenuTable table = programMenu();
    ASSERT_FALSE(table.isEmpty());
    // The same menu as the bundle's.
    ASSERT_EQ(MainMenuTable::load().editions(), table.editions());
    EXPECT_GT(editionsShowingPhoto().size(), 30u);
}

// The list of cases came from the menu in the source tree, while this body reads the bundle's
// menu, the application being up by now. The two must agree that the item is there and not hidden
// before the window's own action is looked up by the item's selector.
TEST_P(PhotoItem, IsEnabledInEveryEditionThatShowsIt)
{
    const QString name = QString::fromStdString(GetParam());
    MainMenuTable edition = MainMenuTable::load();
    edition.applyEdition(EditionTables::editionForName(name), false);
    const MainMenuTable::Node *item = edition.find(QStringLiteral("addNewPhotoMenuItem"));
    ASSERT_NE(item, nullptr);
    ASSERT_FALSE(item->hidden);
    useEdition(name);
    // Made on the stack, so this window goes away when the test body ends, including when an
    // assertion returns early.
    SKTWindowController window;
    QAction *own = window.actionForSelector(item->action);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isEnabled());
}

// The list is worked out while the tests are being registered, which is why it relies on
// programMenu(). GoogleTest requires the name made for each edition to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Editions, PhotoItem, ::testing::ValuesIn(editionsShowingPhoto()),
                         testsupport::EditionCaseName());
