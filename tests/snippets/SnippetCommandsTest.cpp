// The snippet commands reached from the canvas's context menu of a real
// document window: which are offered, the code editor bound to its snippet,
// fitting a snippet to its box and snippet formatting.
#include "TestSupport.h"
#include "SnippetWindowTestSupport.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"
#include "window/page/CodeEditorWindowController.h"
#include "window/page/SnippetCommands.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

using snippettest::CanvasWindowTest;

namespace {

// Exercises the snippet commands by clicking boxes on the canvas and using the context menu that
// follows. The first test tabulates which commands are offered for which selection; the others run
// a command and check the snippet's text or format flag, undo included. The code editor tests rest
// on one rule: the editor writes to the snippet it was opened for, whatever is selected later, and
// refuses once that snippet has left the page. The embed code here carries its own quoted size,
// 560 by 315, which the fitting test expects to see replaced.
const QString kEmbed = QStringLiteral(
    R"(<iframe width="560" height="315" src="https://www.example.com/embed/v1" frameborder="0"></iframe>)");

class SnippetCommandsTest : public CanvasWindowTest
{
protected:
    SnippetCommands *commands() { return window->findChild<SnippetCommands *>(QStringLiteral("snippetCommands")); }
    CodeEditorWindowController *codeEditor() { return commands()->codeEditorWindowController(); }
};

} // namespace

TEST_F(SnippetCommandsTest, OfferingRules)
{
    auto a = snippet(QRectF(40, 40, 200, 100), kEmbed);
    auto b = snippet(QRectF(300, 40, 200, 100), kEmbed);
    // Only `b` is formatted, so the cases can tell apart the offers to apply and to remove.
    b->setSnippetFormatFlag(true);
    auto plain = menufixtures::text(doc(), QRectF(40, 300, 200, 60));
    auto field = menufixtures::text(doc(), QRectF(300, 300, 200, 60));
    // The form type is what sets this box apart from the plain one; with it, none of the five
    // commands checked below is offered.
    field->setFormType(QStringLiteral("text"));
    menufixtures::settle(doc());
    const QPointF atA(100, 80), atB(360, 80), atPlain(100, 320), atField(360, 320);

    struct Case
    {
        const char *name;
        bool responsive;
        QList<QPointF> clicks; // the first plain, the others with Shift
        // Expected offers, in the order in which the loop checks them. The table fills them by
        // position, so a reordering here has to be made in each row too.
        bool codeEditor, fit, apply, remove, savedText;
    };
    // In the row with two snippets, the code editor, fitting and saved texts are off because they
    // need a single box. Apply and remove are both on, since `a` is unformatted and `b` is
    // formatted. Responsive mode takes away fitting and removal but leaves applying.
    const Case cases[] = {
        {"one unformatted snippet", false, {atA}, true, true, true, false, true},
        {"one formatted snippet", false, {atB}, true, true, false, true, true},
        {"responsive: no fitting and no removal", true, {atB}, true, false, false, false, true},
        {"responsive: applying still offered", true, {atA}, true, false, true, false, true},
        {"two snippets", false, {atA, atB}, false, false, true, true, false},
        {"a plain text box", false, {atPlain}, false, false, false, false, true},
        {"a web-form field", false, {atField}, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditionSettings::shared().responsiveMode = c.responsive;
        // The first click, without Shift, starts a new selection and the later ones extend it.
        for (int i = 0; i < c.clicks.size(); ++i)
            leftClick(c.clicks.at(i), i ? Qt::ShiftModifier : Qt::NoModifier);
        // Lands on a box that is already selected, so the menu opens for the whole selection.
        rightClick(c.clicks.first());
        EXPECT_EQ(offered("showCodeEditor:"), c.codeEditor);
        EXPECT_EQ(offered("autoAdjustSnippetSize:"), c.fit);
        EXPECT_EQ(offered("applyHTMLSnippetFormattingOption:"), c.apply);
        EXPECT_EQ(offered("removeHTMLSnippetFormattingOption:"), c.remove);
        EXPECT_EQ(offered("savedTextOptions:"), c.savedText);
        // The menu bar follows the same rules.
        window->validateActions();
        // Enabled states are read only after validateActions() has brought them up to date with
        // the present selection.
        EXPECT_EQ(window->actionForSelector(QStringLiteral("showCodeEditor:"))->isEnabled(), c.codeEditor);
        EXPECT_EQ(window->actionForSelector(QStringLiteral("autoAdjustSnippetSize:"))->isEnabled(), c.fit);
        // This point is on bare canvas: the four boxes end at x 500 and y 360. The next case
        // starts from there.
        leftClick(QPointF(700, 560));
    }
    // Without the edition's snippet formatting neither is offered.
    EditionSettings::shared().responsiveMode = false;
    // Responsive mode was switched off first, so it plays no part. The first case offered Apply
    // for this same snippet, so its absence now comes from this setting.
    EditionSettings::shared().offerSnippetFormatting = false;
    leftClick(atA);
    rightClick(atA);
    EXPECT_FALSE(offered("applyHTMLSnippetFormattingOption:"));
    EXPECT_FALSE(offered("removeHTMLSnippetFormattingOption:"));
}

TEST_F(SnippetCommandsTest, FitToBoxFromTheMenuIsOneUndoStep)
{
    auto s = snippet(QRectF(40, 40, 400, 225), kEmbed);
    command(QPointF(100, 100), "autoAdjustSnippetSize:");
    // The numbers are the box's own size, 400 by 225, written without quotes. The other attributes
    // stay as they were.
    EXPECT_EQ(s->textString(),
              QStringLiteral(R"(<iframe width=400 height=225 src="https://www.example.com/embed/v1" frameborder="0"></iframe>)"));
    // Closes the group that collects the command's changes, so that the undo below has a finished
    // step to take back.
    doc().undoManager()->closeEventGroup();
    ASSERT_TRUE(doc().undoManager()->canUndo());
    window->editor()->undo();
    // One undo restores both width and height, quotes included.
    EXPECT_EQ(s->textString(), kEmbed);
}

TEST_F(SnippetCommandsTest, FormattingIsSetAndClearedOnEverySelectedSnippet)
{
    auto a = snippet(QRectF(40, 40, 200, 100), kEmbed);
    auto b = snippet(QRectF(300, 40, 200, 100), kEmbed);
    auto plain = menufixtures::text(doc(), QRectF(40, 300, 200, 60));
    leftClick(QPointF(100, 80));
    leftClick(QPointF(360, 80), Qt::ShiftModifier);
    // The plain text box joins the selection on purpose: the command has to pass over it and still
    // reach both snippets.
    leftClick(QPointF(100, 320), Qt::ShiftModifier);
    rightClick(QPointF(100, 80));
    choose("applyHTMLSnippetFormattingOption:");
    EXPECT_TRUE(a->snippetFormatFlag());
    EXPECT_TRUE(b->snippetFormatFlag());
    EXPECT_FALSE(plain->snippetFormatFlag());
    // The three boxes are still selected after the first command, so a right click on one of them
    // is enough.
    rightClick(QPointF(100, 80));
    choose("removeHTMLSnippetFormattingOption:");
    EXPECT_FALSE(a->snippetFormatFlag());
    EXPECT_FALSE(b->snippetFormatFlag());
}

TEST_F(SnippetCommandsTest, CodeEditorEditsItsSnippet)
{
    auto s = snippet(QRectF(40, 40, 300, 150), QStringLiteral("<p>Hi</p>"));
    auto other = snippet(QRectF(400, 40, 300, 150), QStringLiteral("<p>Other</p>"));
    command(QPointF(100, 100), "showCodeEditor:");
    CodeEditorWindowController *editor = codeEditor();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: editor->isVisible()";
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Code Editor"));
    // The editor is filled from the snippet under the command's click, and that snippet remains
    // its target until the save.
    EXPECT_EQ(editor->code(), QStringLiteral("<p>Hi</p>"));
    EXPECT_EQ(editor->codeEditorTextView()->font().pointSize(), 13);
    snippettest::grab(editor, "code-editor");

    // Typed quotes and dashes stay as typed.
    editor->codeEditorTextView()->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->codeEditorTextView(), Qt::Key_Return);
    // Curly quotes or a joined dash would change the markup, so the characters must arrive exactly
    // as typed. The Return before them becomes the "\n" in the expected text.
    QTest::keyClicks(editor->codeEditorTextView(), QStringLiteral("<a title=\"x\">--</a>"));
    // Another snippet chosen meanwhile does not take the code.
    leftClick(QPointF(500, 100));
    rightClick(QPointF(500, 100));
    EXPECT_TRUE(offered("showCodeEditor:"));
    menu->hide();
    // `other` is the selected snippet by now, yet the code goes to `s`. A save that looked at the
    // current selection would overwrite "<p>Other</p>".
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_EQ(s->textString(), QStringLiteral("<p>Hi</p>\n<a title=\"x\">--</a>"));
    EXPECT_EQ(other->textString(), QStringLiteral("<p>Other</p>"));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // The slider sizes all the text in the same family.
    const QString family = editor->codeEditorTextView()->font().family();
    editor->fontSizeSlider()->setFocus();
    // End moves a slider to its maximum, so the expected point size is read from the slider and
    // not fixed here.
    QTest::keyClick(editor->fontSizeSlider(), Qt::Key_End);
    EXPECT_EQ(editor->codeEditorTextView()->font().pointSize(), editor->fontSizeSlider()->maximum());
    // Changing the size must not fall back to another font, so the family noted before the key
    // press is compared.
    EXPECT_EQ(editor->codeEditorTextView()->font().family(), family);
}

TEST_F(SnippetCommandsTest, CodeEditorRefusesWhenItsSnippetLeftThePage)
{
    auto s = snippet(QRectF(40, 40, 300, 150), QStringLiteral("<p>Hi</p>"));
    command(QPointF(100, 100), "showCodeEditor:");
    CodeEditorWindowController *editor = codeEditor();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: editor->isVisible()";
    // The snippet is deleted (the undo record keeps the object alive).
    command(QPointF(100, 100), "delete:");
    // Confirms that the delete reached the snippet; with it still on the page, the save would
    // simply succeed.
    ASSERT_TRUE(doc().graphics().isEmpty());

    // Selects the old code so that the typing replaces it instead of adding to it.
    editor->codeEditorTextView()->selectAll();
    QTest::keyClicks(editor->codeEditorTextView(), QStringLiteral("<p>Lost?</p>"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_TRUE(Alert::recorded().first().text.contains(QStringLiteral("left the page")));
    // The object outlives its removal, so a write to it would raise no error by itself. Its text
    // is checked to show that the refused save left it alone.
    EXPECT_EQ(s->textString(), QStringLiteral("<p>Hi</p>"));
    // The code is still there to be copied.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->code(), QStringLiteral("<p>Lost?</p>"));
    // Undo brings the snippet back unchanged.
    window->editor()->undo();
    // One undo is enough to bring the snippet back, so the refused save put no step of its own on
    // top of the deletion.
    ASSERT_EQ(doc().graphics().size(), 1);
    EXPECT_EQ(s->textString(), QStringLiteral("<p>Hi</p>"));
}
