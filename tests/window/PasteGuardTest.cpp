// The Paste key in every kind of text field the program makes, with a
// clipboard that offers nothing (as one whose owner has quit) and with one
// that offers words: nothing offered leaves the field and its selection as
// they were; words offered are pasted as the field would paste them.
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the same two paste tests over five kinds of field. Each row of the table supplies functions
// that make the field, read its text and tell whether something is selected, so the test bodies
// need not know the widget type. A test fills the clipboard, shows the field with its text already
// selected, sends the paste keys and asks the row's functions for the result.
struct FieldKind
{
    const char *name;
    // Makes the field holding "12 words" with all of it selected.
    std::function<QWidget *()> make;
    // This and the next function must be given a widget made by the same row, since some rows cast
    // it without a check.
    std::function<QString(QWidget *)> text;
    std::function<bool(QWidget *)> hasSelection;
};

// The flag is what sets the rich text row apart from the plain text box row; both use a QTextEdit.
QTextEdit *richEditor(bool rich)
{
    auto *e = new QTextEdit;
    e->setAcceptRichText(rich);
    e->setPlainText(QStringLiteral("12 words"));
    e->selectAll();
    return e;
}

QPlainTextEdit *plainEditor()
{
    auto *e = new QPlainTextEdit;
    e->setPlainText(QStringLiteral("12 words"));
    e->selectAll();
    return e;
}

// QPlainTextEdit does not derive from QTextEdit, so each needs its own cast. Any other widget
// gives an empty string.
QString editorText(QWidget *w)
{
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    return {};
}

bool editorSelection(QWidget *w)
{
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->textCursor().hasSelection();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->textCursor().hasSelection();
    return false;
}

const FieldKind kKinds[] = {
    {"line edit",
     [] {
         auto *l = new QLineEdit(QStringLiteral("12 words"));
         l->selectAll();
         return static_cast<QWidget *>(l);
     },
     [](QWidget *w) { return static_cast<QLineEdit *>(w)->text(); },
     [](QWidget *w) { return static_cast<QLineEdit *>(w)->hasSelectedText(); }},
    {"spin box",
     [] {
         auto *s = new QSpinBox;
         // The range has to admit both the starting 12 and the pasted 34.
         s->setRange(0, 99);
         s->setSuffix(QStringLiteral(" words"));
         s->setValue(12);
         // In a spin box this selects the number but not the suffix, so pasting 34 over "12 words"
         // gives "34 words".
         s->selectAll();
         return static_cast<QWidget *>(s);
     },
     [](QWidget *w) { return static_cast<QSpinBox *>(w)->text(); },
     [](QWidget *w) { return w->findChild<QLineEdit *>()->hasSelectedText(); }},
    {"rich text editor", [] { return static_cast<QWidget *>(richEditor(true)); }, editorText, editorSelection},
    {"plain text box editor", [] { return static_cast<QWidget *>(richEditor(false)); }, editorText, editorSelection},
    {"plain text editor", [] { return static_cast<QWidget *>(plainEditor()); }, editorText, editorSelection},
};

class PasteGuardTest : public ::testing::TestWithParam<FieldKind>
{
protected:
    // The caller owns the field, which is a top-level window of its own. The wait uses EXPECT
    // because a GoogleTest ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<QWidget> shown()
    {
        std::unique_ptr<QWidget> field(GetParam().make());
        field->show();
        field->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(field.get(), testsupport::scaledMs(5000)));
        // A tab or shortcut reason would make a line edit select all its text by itself and hide a
        // lost selection; this reason leaves the selection alone.
        field->setFocus(Qt::OtherFocusReason);
        return field;
    }
};

} // namespace

TEST_P(PasteGuardTest, NothingOfferedKeepsTheFieldAndItsSelection)
{
    // The clipboard of a quit owner offers no format at all.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    // Checks the starting point: with any format on offer, the test would no longer be about an
    // empty clipboard.
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
    const std::unique_ptr<QWidget> field = shown();
    const QString before = GetParam().text(field.get());
    ASSERT_TRUE(GetParam().hasSelection(field.get()));

    QTest::keySequence(field.get(), QKeySequence::Paste);
    // Shift+Insert is a second way to paste and is sent as its own key event, so both ways must
    // leave the field alone.
    QTest::keyClick(field.get(), Qt::Key_Insert, Qt::ShiftModifier);

    EXPECT_EQ(GetParam().text(field.get()), before);
    EXPECT_TRUE(GetParam().hasSelection(field.get()));
}

TEST_P(PasteGuardTest, WordsOfferedArePastedOverTheSelection)
{
    auto *data = new QMimeData;
    // Text and HTML are offered together, so each field picks the form it accepts.
    data->setText(QStringLiteral("34"));
    data->setHtml(QStringLiteral("<b>34</b>"));
    QGuiApplication::clipboard()->setMimeData(data);
    const std::unique_ptr<QWidget> field = shown();

    QTest::keySequence(field.get(), QKeySequence::Paste);

    const QString after = GetParam().text(field.get());
    // The second form is the spin box, whose suffix stays outside the selection.
    EXPECT_TRUE(after == QStringLiteral("34") || after == QStringLiteral("34 words")) << after.toStdString();
    if (auto *rich = qobject_cast<QTextEdit *>(field.get())) {
        // A rich-text editor takes the HTML, a plain one the text alone.
        EXPECT_EQ(rich->toHtml().contains(QStringLiteral("font-weight:700")), rich->acceptRichText())
            << rich->toHtml().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PasteGuardTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<FieldKind> &info) {
                             // GoogleTest names allow no spaces, so "line edit" becomes line_edit.
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });
