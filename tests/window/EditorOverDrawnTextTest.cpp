// The in-place editor of a text box shows the words where the canvas draws
// them, at every zoom of the zoom menu, so nothing jumps when editing starts
// or ends; and while a box is edited its words show above the graphics that
// cover it, the stacking order coming back when the editing ends.
#include "WindowTestSupport.h"
#include "../common/EditionCases.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTTableCellEditingView.h"
#include "canvas/SKTTextEditingView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/myTextView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTText.h"

#include <QAction>
#include <QImage>
#include <QThreadPool>

#include "TestSupport.h"

namespace {

// The box of dark pixels the canvas shows inside `area` (null when none),
// in the canvas's pixels.
QRect inkBox(QWidget *canvas, const QRect &area)
{
    const QImage image = canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(area.topLeft());
}

// The words shown while an editor is open lie on the rows of pixels the
// canvas draws them on, give or take one; then a second line is typed, and
// the words as edited lie where the canvas draws them after the editing.
void expectRowsHeldWhileTypingALine(SKTGraphicView *view, QTextEdit *editor, const QRect &area, const QRect &drawn)
{
    const QRect opened = inkBox(view, area);
    EXPECT_LE(std::abs(opened.top() - drawn.top()), 1) << "drawn " << drawn.top() << ", edited " << opened.top();
    EXPECT_LE(std::abs(opened.bottom() - drawn.bottom()), 1)
        << "drawn " << drawn.bottom() << ", edited " << opened.bottom();
    // A second line moves a middle or bottom aligned text up as it is typed.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("Bay"));
    QCoreApplication::processEvents();
    const QRect typed = inkBox(view, area);
    view->stopEditing();
    QCoreApplication::processEvents();
    const QRect after = inkBox(view, area);
    ASSERT_GT(after.height(), drawn.height()) << "the second line is not drawn";
    EXPECT_LE(std::abs(typed.top() - after.top()), 1) << "edited " << typed.top() << ", drawn " << after.top();
    EXPECT_LE(std::abs(typed.bottom() - after.bottom()), 1)
        << "edited " << typed.bottom() << ", drawn " << after.bottom();
}

class EditorOverDrawnText : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<std::string>
{
protected:
    // A new text box of Add New holding `words` in black, unselected.
    std::shared_ptr<SKTText> newBox(SKTWindowController *w, const QString &words, const QRectF &bounds)
    {
        // A print edition's page takes its size from a stock; none is chosen here.
        if (w->graphicView()->canvasSize().isEmpty() || w->graphicView()->canvasSize().width() < 2)
            w->graphicView()->setCanvasSize(QSizeF(288, 144));
        QAction *add = w->action(QStringLiteral("Text Box"));
        EXPECT_NE(add, nullptr);
        if (!add)
            return nullptr;
        w->validateActions();
        add->trigger();
        QCoreApplication::processEvents();
        auto box = std::dynamic_pointer_cast<SKTText>(w->document()->graphics().first());
        EXPECT_TRUE(box);
        if (!box)
            return nullptr;
        box->setBounds(bounds);
        box->setFontFamily(QStringLiteral("Arimo"));
        box->setFontSize(28);
        box->setFontColor(Qt::black);
        box->setTextHexColorString(QStringLiteral("000000"));
        box->updateTextString(words);
        box->refreshStyle();
        w->editor()->deselectAll();
        QCoreApplication::processEvents();
        return box;
    }
    // Double-clicks the box as the user does; the editor once it is placed.
    SKTTextEditingView *startEditing(SKTWindowController *w, const SKTText &box, const QPoint &at)
    {
        SKTGraphicView *view = w->graphicView();
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        SKTTextEditingView *editor = view->editingView();
        if (!editor)
            return nullptr;
        // The caret goes to the end, out of the words, and holds still.
        editor->moveCursor(QTextCursor::End);
        editor->setCursorWidth(0);
        QCoreApplication::processEvents();
        (void)box;
        return editor;
    }
};

} // namespace

TEST_P(EditorOverDrawnText, TheEditorsWordsLandOnTheDrawnWordsAtEveryZoom)
{
    useEdition(QString::fromStdString(GetParam()));
    SKTWindowController *w = makeWindow();
    auto box = newBox(w, QStringLiteral("Harbour"), QRectF(8, 8, 128, 60));
    ASSERT_TRUE(box);
    SKTGraphicView *view = w->graphicView();
    int checked = 0;
    // Left, centred and right: a word wider or narrower in the editor
    // moves with its alignment.
    for (int alignment : {0, 1, 2}) {
        box->setFontAlignment(alignment);
        box->refreshStyle();
        for (const QString &title : EditionSettings::shared().zoomFactorTitles) {
        const double factor = SKTZoomingScrollView::factorForTitle(title);
        w->scrollView()->setFactor(factor);
        QCoreApplication::processEvents();
        const QRectF frame = box->editingFrame();
        const QRect area = QRectF(frame.topLeft() * factor, frame.size() * factor).toAlignedRect().adjusted(1, 1, -1, -1);
        const QRect drawn = inkBox(view, area);
        if (drawn.height() < 4)
            continue; // too small to read at this zoom
        // Type drawn a few pixels high is hinted apart from the scaled
        // drawing: a pixel more there.
        const int near = factor < 1.0 ? 2 : 1;
        SKTTextEditingView *editor =
            startEditing(w, *box, view->widgetRectFromCanvas(box->bounds()).center());
        ASSERT_NE(editor, nullptr) << title.toStdString();
        const QRect typed = inkBox(view, area);
        view->stopEditing();
        QCoreApplication::processEvents();
        const QRect after = inkBox(view, area);
        const std::string at = title.toStdString() + " alignment " + std::to_string(alignment);
        EXPECT_LE(std::abs(typed.left() - drawn.left()), near) << at;
        EXPECT_LE(std::abs(typed.top() - drawn.top()), near) << at;
        EXPECT_LE(std::abs(typed.bottom() - drawn.bottom()), near) << at;
        EXPECT_LE(std::abs(typed.right() - drawn.right()), near) << at;
        EXPECT_EQ(after, drawn) << at << ": the canvas draws the words elsewhere after editing";
        ++checked;
        }
    }
    EXPECT_GT(checked, 30);
}

// A box aligned to its top, middle or bottom: its words keep their rows of
// pixels when editing starts and when it ends.
TEST_P(EditorOverDrawnText, WordsHoldTheirRowsForEachVerticalAlignment)
{
    useEdition(QString::fromStdString(GetParam()));
    SKTWindowController *w = makeWindow();
    auto box = newBox(w, QStringLiteral("Harbour"), QRectF(8, 8, 160, 120));
    ASSERT_TRUE(box);
    SKTGraphicView *view = w->graphicView();
    struct Row { int alignment; double factor; };
    const Row rows[] = {{0, 1.0}, {1, 1.0}, {2, 1.0}, {0, 2.0}, {1, 2.0}, {2, 2.0}};
    for (const Row &row : rows) {
        const std::string at = "alignment " + std::to_string(row.alignment) + " at " + std::to_string(int(row.factor * 100)) + " %";
        SCOPED_TRACE(at);
        box->setVerticalAlignment(row.alignment);
        box->refreshStyle();
        w->scrollView()->setFactor(row.factor);
        QCoreApplication::processEvents();
        const QRect area = QRectF(box->bounds().topLeft() * row.factor, box->bounds().size() * row.factor)
                               .toAlignedRect()
                               .adjusted(1, 1, -1, -1);
        const QRect drawn = inkBox(view, area);
        ASSERT_GT(drawn.height(), 4);
        SKTTextEditingView *editor = startEditing(w, *box, view->widgetRectFromCanvas(box->bounds()).center());
        ASSERT_NE(editor, nullptr);
        expectRowsHeldWhileTypingALine(view, editor, area, drawn);
        box->updateTextString(QStringLiteral("Harbour"));
        box->refreshStyle();
        QCoreApplication::processEvents();
    }
}

// A table aligned to the top, middle or bottom of its cells: a cell's words
// keep their rows of pixels when its editor opens, while a line is typed
// and when the editing ends.
TEST_P(EditorOverDrawnText, CellWordsHoldTheirRowsForEachVerticalAlignment)
{
    useEdition(QString::fromStdString(GetParam()));
    SKTWindowController *w = makeWindow();
    if (w->graphicView()->canvasSize().isEmpty() || w->graphicView()->canvasSize().width() < 2)
        w->graphicView()->setCanvasSize(QSizeF(400, 300));
    QAction *add = w->action(QStringLiteral("Table"));
    ASSERT_NE(add, nullptr);
    w->validateActions();
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    QCoreApplication::processEvents();
    auto table = std::dynamic_pointer_cast<SKTTable>(w->document()->graphics().first());
    ASSERT_TRUE(table);
    const myTextViewPtr cell = table->grabSelectedTableCellHelper(0, 0);
    ASSERT_TRUE(cell);
    // A tall cell, so the alignments lie far apart.
    table->setBounds(QRectF(table->bounds().topLeft(), QSizeF(table->bounds().width(), 240)));
    table->setFontColor(Qt::black);
    cell->setTextColorString(QStringLiteral("000000"));
    // The cells take the table's type, as a style chosen in the inspector
    // gives it them.
    table->refreshStyle();
    w->editor()->deselectAll();
    SKTGraphicView *view = w->graphicView();
    struct Row { int alignment; double factor; };
    const Row rows[] = {{0, 1.0}, {1, 1.0}, {2, 1.0}, {0, 2.0}, {1, 2.0}, {2, 2.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE("alignment " + std::to_string(row.alignment) + " at " + std::to_string(int(row.factor * 100)) + " %");
        cell->setText(QStringLiteral("Hub"));
        table->setVerticalAlignment(row.alignment);
        w->scrollView()->setFactor(row.factor);
        QCoreApplication::processEvents();
        QRectF onCanvas = table->grabSelectedCellRect(0, 0);
        if (!table->bounds().contains(onCanvas.center()))
            onCanvas.translate(table->bounds().topLeft());
        ASSERT_GT(onCanvas.height(), 100);
        // Inside the cell's border lines, left of the mark a clicked cell shows.
        const QRect area = QRectF(onCanvas.topLeft() * row.factor, onCanvas.size() * row.factor)
                               .toAlignedRect()
                               .adjusted(4, 4, -int(32 * row.factor), -4);
        const QRect drawn = inkBox(view, area);
        ASSERT_GT(drawn.height(), 4);

        const QPoint at = view->widgetRectFromCanvas(QRectF(onCanvas.center(), QSizeF(1, 1))).topLeft();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        SKTTableCellEditingView *editor = view->cellEditingView();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->cell(), cell);
        // The caret goes to the end, out of the words, and holds still.
        editor->moveCursor(QTextCursor::End);
        editor->setCursorWidth(0);
        QCoreApplication::processEvents();
        expectRowsHeldWhileTypingALine(view, editor, area, drawn);
    }
}

// A box partly under a photo or a shape (above it in the stack): the words
// typed show while the box is edited, and the cover hides them again after.
TEST_P(EditorOverDrawnText, WordsTypedUnderACoveringGraphicShowWhileEditing)
{
    useEdition(QString::fromStdString(GetParam()));
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(QColor(0x40, 0xC0, 0xE0));
    const QString file = temp.path() + QStringLiteral("/cover.png");
    ASSERT_TRUE(picture.save(file));
    for (const bool photo : {true, false}) {
        SCOPED_TRACE(photo ? "photo" : "shape");
        SKTWindowController *w = makeWindow();
        auto box = newBox(w, QStringLiteral("Harbour"), QRectF(8, 8, 128, 60));
        ASSERT_TRUE(box);
        SKTGraphicPtr cover;
        if (photo) {
            ASSERT_TRUE(w->inserter()->makeNewImageFromContentsOfFile(file, QPointF(60, 0)));
            cover = w->document()->graphics().first();
            ASSERT_TRUE(std::dynamic_pointer_cast<SKTImage>(cover));
        } else {
            auto shape = std::make_shared<SKTRectangle>();
            shape->setFillColor(picture.pixelColor(0, 0));
            shape->setDrawingFill(true);
            shape->setDrawingStroke(false);
            shape->setSelectable(true);
            w->document()->insertGraphics({shape}, {0});
            cover = shape;
        }
        // Over the right half of the box, above it in the stack.
        cover->setBounds(QRectF(60, 0, 100, 80));
        w->editor()->deselectAll();
        ASSERT_EQ(w->document()->graphics().first(), cover);
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();

        SKTGraphicView *view = w->graphicView();
        const double factor = view->zoomFactor();
        const QRect covered = QRectF(QPointF(64, 12) * factor, QSizeF(66, 50) * factor).toAlignedRect();
        ASSERT_TRUE(inkBox(view, covered).isNull()) << "the cover does not hide the words";

        // Editing starts on the part of the box the cover leaves free.
        SKTTextEditingView *editor = startEditing(w, *box, (QPointF(30, 38) * factor).toPoint());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral(" MMMM"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(inkBox(view, covered).isNull()) << "the words typed under the cover do not show";

        view->stopEditing();
        QCoreApplication::processEvents();
        EXPECT_TRUE(inkBox(view, covered).isNull()) << "the cover no longer covers the box";
        EXPECT_EQ(w->document()->graphics().first(), cover) << "the stacking order changed";
        windows.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, EditorOverDrawnText,
                         ::testing::Values(std::string("Pelorin Label Maker"), std::string("HTML Zib Pro"),
                                           std::string("Tolvane Envelope Designer")),
                         testsupport::EditionCaseName());
