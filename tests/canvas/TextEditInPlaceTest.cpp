// In-place editing of text boxes, driven with real mouse and key events.
#include "canvas/SKTTextEditingView.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A bare canvas: a double-click edits the graphic under the pointer.
class TestCanvas : public QWidget
{
public:
    SKTGraphicList graphics;
    // Takes the canvas as its host, so an open editor's geometry can be read in canvas
    // coordinates.
    SKTInPlaceEditing editing{this};
    double zoom = 1.0;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Any open editor is closed first, so a double-click that hits no graphic leaves none
        // behind.
        editing.stopEditing();
        // The pointer is tested against unzoomed bounds whatever the zoom is, so tests click at
        // actual-size coordinates even at zoom 2. The first match in the list wins.
        for (const auto &g : graphics)
            if (g->bounds().contains(event->position())) {
                editing.startEditingGraphic(g, QRectF(), zoom);
                return;
            }
    }
    // A press on the bare canvas ends editing; the typing test relies on this when it clicks
    // elsewhere.
    void mousePressEvent(QMouseEvent *) override { editing.stopEditing(); }
};

std::shared_ptr<SKTText> textBox(const PropertyDictionary &extra = {})
{
    PropertyDictionary d{{QStringLiteral("textString"), QStringLiteral("old text")},
                         {QStringLiteral("bounds"), QStringLiteral("{{100, 100}, {200, 60}}")},
                         {QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans")},
                         {QStringLiteral("fontSize"), QStringLiteral("12")}};
    // Inserting an existing key replaces its value, so a caller can override the defaults as well
    // as add to them.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        d.insert(it.key(), it.value());
    auto t = std::make_shared<SKTText>();
    t->initWithProperties(d);
    return t;
}

class TextEditInPlace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are one shared object, so the whole of it is copied here and put back in
        // TearDown; otherwise a change would leak into other tests.
        saved = EditionSettings::shared();
        EditionSettings::shared().responsiveMode = false;
        EditionSettings::shared().currentZoomFactor = 1.0f;
        canvas.resize(800, 1000);
        canvas.show();
        // Mouse clicks and focus need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }
    void TearDown() override
    {
        // Editing ends before the settings are restored, so the editor closes under the settings
        // it was opened with.
        canvas.editing.stopEditing();
        EditionSettings::shared() = saved;
    }
    bool doubleClickOpensEditor(const std::shared_ptr<SKTText> &t)
    {
        // The box becomes the only graphic. Its default bounds run from (100, 100) to (300, 160),
        // so the click at (150, 120) falls inside.
        canvas.graphics = {t};
        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, QPoint(150, 120));
        return canvas.editing.editingView() != nullptr;
    }
    EditionSettings saved;
    TestCanvas canvas;
};

} // namespace

TEST_F(TextEditInPlace, EditorOnlyForKindsThatAllowIt)
{
    struct Row {
        const char *name;
        PropertyDictionary extra;
        bool responsive;
        bool editor;
    } rows[] = {
        {"plain text box", {}, false, true},
        {"option label -22", {{QStringLiteral("formType"), QStringLiteral("textLabel")}, {QStringLiteral("formOptionTag"), QStringLiteral("-22")}}, false, false},
        {"option label 3", {{QStringLiteral("formType"), QStringLiteral("textLabel")}, {QStringLiteral("formOptionTag"), QStringLiteral("3")}}, false, true},
        {"text field, fixed layout", {{QStringLiteral("formType"), QStringLiteral("text")}}, false, false},
        {"text area, responsive", {{QStringLiteral("formType"), QStringLiteral("textarea")}}, true, true},
        {"checkbox", {{QStringLiteral("formType"), QStringLiteral("checkbox")}}, true, false},
        {"radio", {{QStringLiteral("formType"), QStringLiteral("radio")}}, false, false},
        {"zoom bubble", {{QStringLiteral("zoomBubbleFlag"), QStringLiteral("1")}}, false, false},
        {"section handle bar", {{QStringLiteral("textType"), QStringLiteral("handleBar")}}, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The layout mode must be set before the double-click, since some rows pair a form type
        // with a particular mode.
        EditionSettings::shared().responsiveMode = r.responsive;
        auto t = textBox(r.extra);
        EXPECT_EQ(doubleClickOpensEditor(t), r.editor);
        // The text counts the editors attached to it: one while it is edited, and none for a kind
        // that refuses.
        EXPECT_EQ(t->attachedEditingViews(), r.editor ? 1 : 0);
        canvas.editing.stopEditing();
        // Stopping must bring the count back to zero, also in rows where no editor was opened.
        EXPECT_EQ(t->attachedEditingViews(), 0);
    }
    auto hidden = textBox();
    // Even a plain text box, which the first row shows to be editable, gets no editor once it
    // cannot be selected.
    hidden->setSelectable(false);
    EXPECT_FALSE(doubleClickOpensEditor(hidden));
}

TEST_F(TextEditInPlace, TypingChangesTheTextAndKeepsTheBounds)
{
    SKTDocument doc;
    auto t = textBox();
    doc.insertGraphics({t}, {0});
    QCoreApplication::processEvents();
    // Inserting the box may itself be undoable. Pending events run first and the stack is emptied
    // after them, so the count checked below comes from typing alone.
    doc.undoManager()->removeAllActions();

    ASSERT_TRUE(doubleClickOpensEditor(t));
    SKTTextEditingView *editor = canvas.editing.editingView();
    // The editor lays the text where the canvas and the page do: inside the
    // box's padding.
    const QRectF textRect = t->publishedTextRect();
    // The padding is 6 on each side: 100 + 6 = 106 for the corner, 200 - 12 = 188 for the width
    // and 60 - 12 = 48 for the height.
    EXPECT_EQ(textRect, QRectF(106, 106, 188, 48));
    EXPECT_EQ(editor->width(), int(textRect.width()));
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(106, 106));
    // The editor may grow to the canvas height of 1000 less the box's top at 100.
    EXPECT_EQ(editor->maximumHeight(), 1000 - 100);
    EXPECT_EQ(editor->maximumWidth(), 188);
    EXPECT_TRUE(editor->hasFocus());

    // The whole text is selected, so typing replaces it.
    QTest::keyClicks(editor, QStringLiteral("abc"));
    EXPECT_EQ(t->textString(), QStringLiteral("abc"));
    QCoreApplication::processEvents();
    // Checked after the event loop has run, so a resize queued by the typing would show up here.
    EXPECT_EQ(t->bounds(), QRectF(100, 100, 200, 60));
    // Letters typed in the open editor add no steps to the document's undo stack.
    EXPECT_EQ(doc.undoManager()->undoCount(), 0);

    // A click elsewhere ends editing; the graphic keeps the text.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(600, 600));
    EXPECT_EQ(canvas.editing.editingView(), nullptr);
    EXPECT_EQ(t->attachedEditingViews(), 0);
    EXPECT_EQ(t->textString(), QStringLiteral("abc"));
}

TEST_F(TextEditInPlace, EditorGrowsDownwardOnly)
{
    auto t = textBox();
    ASSERT_TRUE(doubleClickOpensEditor(t));
    SKTTextEditingView *editor = canvas.editing.editingView();
    const int before = editor->height();
    // The first Return replaces the selected words and the rest add empty lines, which is far more
    // than the 48 units of text height can hold.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("more"));
    EXPECT_GT(editor->height(), before);
    EXPECT_EQ(editor->width(), 188);
    EXPECT_EQ(editor->y(), 106);
}

TEST_F(TextEditInPlace, EditorFollowsTheCanvasZoom)
{
    canvas.zoom = 2.0;
    auto t = textBox();
    canvas.graphics = {t};
    // The box sits at (200, 200) on a canvas drawn twice as large.
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, QPoint(150, 120));
    SKTTextEditingView *editor = canvas.editing.editingView();
    ASSERT_NE(editor, nullptr);
    // Lets pending layout work finish before the geometry is read.
    QCoreApplication::processEvents();
    // Everything is doubled: the text corner 106 becomes 212 and the width 188 becomes 376.
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(212, 212));
    EXPECT_EQ(editor->width(), 376);
    // Type sizes are kept fractional, in points.
    const auto typePixels = [editor] { return editor->document()->defaultFont().pointSizeF() * editor->logicalDpiY() / 72.0; };
    // Points are turned back into pixels with the screen's resolution. At 96 dpi, for instance, 18
    // points are 18 * 96 / 72 = 24 pixels, twice the box's font size of 12.
    EXPECT_NEAR(typePixels(), 24, 1e-6);
    QTest::keyClicks(editor, QStringLiteral("Zoomed"));
    EXPECT_EQ(t->textString(), QStringLiteral("Zoomed"));
    // Back to actual size: the editor shrinks with the canvas, the text stays.
    editor->setZoomFactor(1.0);
    // The zoom is changed on the open editor, so position, width and type size must all be
    // recomputed without reopening it.
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(106, 106));
    EXPECT_EQ(editor->width(), 188);
    EXPECT_NEAR(typePixels(), 12, 1e-6);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Zoomed"));
}

#include "CanvasFixture.h"
#include "model/SKTTextLayout.h"
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The text of each line of a laid-out document, paragraph by paragraph.
QStringList laidLinesOf(const QTextDocument &doc)
{
    // Reads the breaks from the finished layout, so the document must have been laid out before
    // the call; a block without lines adds nothing.
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's start is counted from its own block, so it is cut from the block's text and
            // not from the whole document's. An empty paragraph that was laid out yields an empty
            // string.
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

// Uses the fixture's real document and view in place of the bare TestCanvas, so the box reacts to
// each letter as it does on a page.
class TextEditOnTheCanvas : public CanvasFixture
{
protected:
    // A plain box on the page, double-clicked: its editor is open with all
    // its words selected (null when none opened).
    SKTTextEditingView *editTypedBox(const std::shared_ptr<SKTText> &t, const QString &bounds, const QString &family,
                                     const QString &size)
    {
        t->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Text")},
                               {QStringLiteral("textType"), QStringLiteral("Text")},
                               {QStringLiteral("bounds"), bounds},
                               {QStringLiteral("fontFamily"), family},
                               {QStringLiteral("fontSize"), size}});
        t->setSelectable(true);
        document.addInGraphics(t);
        // The view has to take in the new box before a double-click can find it.
        settle();
        doubleClick(t->bounds().center());
        SKTTextEditingView *editor = view->editingView();
        if (!editor)
            return nullptr;
        QCoreApplication::processEvents();
        // Selecting everything makes the first key typed replace the placeholder word "Text".
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        return editor;
    }
};

} // namespace

// Typed into the real canvas, where the box grows (and its padding with it)
// with each letter: the editor's lines are the lines the page shows.
TEST_F(TextEditOnTheCanvas, EditorBreaksLinesWhereThePageDoes)
{
    // The last two are a part of a pixel wider than the editor can be.
    struct Row {
        const char *typed;
        const char *family;
        const char *size;
        const char *bounds;
    } rows[] = {
        {"Harbourlight Wolfeschlegelsteinhausenbergerdorffwelchevoralternwarengewissenhaft", "Helvetica", "18",
         "{{100, 100}, {150, 40}}"},
        {"Harbourlight Wolfeschlegelsteinhausenbergerdorffwelchevoralternwarengewissenhaft", "DejaVu Sans", "25",
         "{{100, 100}, {173.5, 50}}"},
        {"office affinity fifty baffled stuff difficult offer final", "Lato", "14", "{{100, 100}, {121, 30}}"},
        {"Dear friend,\nthe waffles are fine\n\nsee you", "DejaVu Serif", "16", "{{100, 100}, {97.7, 40}}"},
        {"Wolfeschlegelsteinhausenbergerdorffwelchevoralternwarengewissenhaft", "DejaVu Sans", "20", "{{100, 100}, {102.9, 40}}"},
        {"Wolfeschlegelsteinhausenbergerdorffwelchevoralternwarengewissenhaft", "DejaVu Sans", "20", "{{100, 100}, {103.9, 40}}"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.bounds);
        SCOPED_TRACE(r.typed);
        auto t = std::make_shared<SKTText>();
        SKTTextEditingView *editor = editTypedBox(t, QString::fromLatin1(r.bounds), QString::fromLatin1(r.family),
                                                  QString::fromLatin1(r.size));
        ASSERT_NE(editor, nullptr);
        // Letters are sent one at a time with the event loop run after each, so the box can grow
        // between them. Sending the string in one go would skip those intermediate sizes.
        for (QChar c : QString::fromLatin1(r.typed)) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(editor, Qt::Key_Return);
            else
                QTest::keyClicks(editor, QString(c));
            QCoreApplication::processEvents();
        }
        // A lost or doubled letter stops the test here, as comparing line breaks of different
        // texts would mean nothing.
        ASSERT_EQ(t->textString().toStdString(), std::string(r.typed));
        (void)editor->document()->size();
        // Asking for the document's size just before this makes Qt complete the layout, so the
        // lines read here are final.
        const QStringList typing = laidLinesOf(*editor->document());
        // The page's side is laid out afresh from the graphic, with its current text rectangle,
        // independently of the editor's document.
        const SKTTextLayout::Laid page =
            SKTTextLayout::laidOutText(*t, t->textAlphaForDrawing(), t->textLayoutRect().size());
        const QStringList shown = laidLinesOf(*page.document);
        // No row contains a slash, so the joined strings show exactly where each side broke its
        // lines.
        EXPECT_EQ(typing.join(QLatin1Char('/')).toStdString(), shown.join(QLatin1Char('/')).toStdString());
        // Guards the comparison itself: a text that never wrapped would match without proving
        // anything.
        EXPECT_GT(shown.size(), 2);
        // Every line typed is on the page.
        EXPECT_EQ(page.fit.lineCount, shown.size());
        // The editor is closed before its box is removed, and the box goes because the next row
        // places its own at the same corner.
        click({700, 550});
        ASSERT_EQ(view->editingView(), nullptr);
        document.removeGraphicAtIndex(0);
        settle();
    }
}

// At a zoom where the box's corner falls between pixels, the editor moves
// its words by the fraction as the box grows: that is no typing of its own.
TEST_F(TextEditOnTheCanvas, TypingThatGrowsTheBoxAtNinetyPercentKeepsEveryLetter)
{
    // The zoom is set before the box is made: its corner at 101 then falls at 101 * 0.9 = 90.9
    // pixels, between two whole ones.
    scroll->updateScale(QStringLiteral("90%"), 0.9f);
    auto t = std::make_shared<SKTText>();
    SKTTextEditingView *editor =
        editTypedBox(t, QStringLiteral("{{101, 101}, {103.9, 40}}"), QStringLiteral("DejaVu Sans"), QStringLiteral("20"));
    ASSERT_NE(editor, nullptr);
    const QString typed = QStringLiteral("Wolfeschlegelsteinhausenbergerdorff welche");
    for (QChar c : typed) {
        QTest::keyClicks(editor, QString(c));
        // Growth triggered by one letter is carried out before the next arrives, which is when the
        // editor shifts its words.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(t->textString(), typed);
    // Shows that the box did grow beyond its first height, so the letters were kept through real
    // resizing.
    EXPECT_GT(t->bounds().height(), 40);
}
