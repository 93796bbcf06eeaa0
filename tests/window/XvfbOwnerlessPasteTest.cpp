// Paste from a clipboard whose owner has quit: another program (xclip)
// copies words and ends, so the X clipboard has no owner and offers nothing.
// Ctrl+A then Ctrl+V, typed as real keys (xdotool) on a server of the test's
// own, in a text box of a newsletter and of a web page, in a table cell, in
// a form field, in a field of the Format tab and on the canvas itself: the
// program keeps running (a crash ends the child, and the run below fails),
// the text being edited keeps its words and the page is unchanged.
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTTableCellEditingView.h"
#include "canvas/SKTTextEditingView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/FormInserter.h"
#include "insertion/ObjectInserter.h"
#include "inspector/InspectorControls.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/Bundle.h"
#include "platform/Pasteboard.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "widgets/SegmentedControl.h"
#include "window/SKTWindowController.h"

#include "TestSupport.h"
#include "XvfbChild.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the Ctrl+V presses the program has taken.
class PasteKeyWatcher : public QObject
{
public:
    PasteKeyWatcher() { qApp->installEventFilter(this); }
    ~PasteKeyWatcher() override { qApp->removeEventFilter(this); }
    int seen = 0;
    // The Control key let go after a Ctrl+V: the keys of the paste are all in.
    bool controlReleased = false;
    QString keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // One count per key, however many widgets the event passes.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->timestamp() != m_lastTimestamp) {
                m_lastTimestamp = key->timestamp();
                keys += QStringLiteral("%1/%2 ").arg(key->key(), 0, 16).arg(int(key->modifiers()), 0, 16);
                if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier))
                    ++seen;
            }
        } else if (event->type() == QEvent::KeyRelease && seen > 0
                   && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Control) {
            controlReleased = true;
        }
        return false;
    }

private:
    quint64 m_lastTimestamp = 0;
};

class XvfbOwnerlessPasteChild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedDefaults = UserDefaults::standard().storagePath();
        UserDefaults::standard().setStoragePath(temp.path() + QStringLiteral("/settings/defaults.json"));
    }
    void TearDown() override
    {
        window.reset();
        UserDefaults::standard().setStoragePath(savedDefaults);
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        EditionSettings::shared().reset();
    }

    void openWindow(const QString &edition)
    {
        window.reset();
        Bundle::setDisplayName(edition);
        EditionSettings::shared().reset();
        DataCentre::initializeData();
        EditionSettings &e = EditionSettings::shared();
        e.tempWorkFolderPath = temp.path() + QStringLiteral("/work");
        e.currentZoomFactor = 1.0f;
        QDir().mkpath(e.tempWorkFolderPath);
        window = std::make_unique<SKTWindowController>();
        window->resize(1200, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::scaledMs(20000)));
        QDir().mkpath(temp.path() + QStringLiteral("/page"));
        window->document()->setPagePath(temp.path() + QStringLiteral("/page.html"));
    }

    // The page as its graphics' property lists.
    QByteArray page() const
    {
        return SKTGraphic::pasteboardDataWithGraphics(window->document()->graphics()).value_or(QByteArray());
    }

    // xclip copies words and is ended: the clipboard keeps no owner.
    void leaveClipboardWithoutOwner()
    {
        const qint64 start = Pasteboard::general().changeCount();
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
        ASSERT_TRUE(xclip.waitForStarted(testsupport::scaledMs(10000)));
        xclip.write("words of another program");
        xclip.closeWriteChannel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Pasteboard::general().changeCount() != start; }, testsupport::scaledMs(10000)))
            << "xclip never took the clipboard";
        const qint64 owned = Pasteboard::general().changeCount();
        xclip.kill();
        xclip.waitForFinished(testsupport::scaledMs(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Pasteboard::general().changeCount() != owned; }, testsupport::scaledMs(10000)))
            << "the clipboard kept its owner";
        const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(!offered || offered->formats().isEmpty()) << "the clipboard still offers data";
    }

    // Ctrl+A, then Ctrl+V, as keys of the keyboard, to the focused widget.
    void selectAllAndPaste(QWidget *focus)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::scaledMs(10000)));
        focus->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(focus->hasFocus());
        PasteKeyWatcher watcher;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("ctrl+a"),
                       QStringLiteral("ctrl+v")});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return watcher.seen > 0 && watcher.controlReleased && xdotool.state() == QProcess::NotRunning; },
            testsupport::scaledMs(15000)))
            << "Ctrl+V never reached the program (" << watcher.keys.toStdString() << " keys seen; xdotool: "
            << xdotool.readAllStandardError().toStdString() << ")";
    }

    // Three tries: each leaves the clipboard without owner, types the keys
    // into the editor `start` opens, and checks the editor's words.
    void threeTries(const std::function<QWidget *()> &start, const std::function<QString(QWidget *)> &words)
    {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(testing::Message() << "try " << attempt);
            // Opening and closing an editor may settle the page (a box fits
            // its text): the page is taken as the user leaves it.
            ASSERT_NE(start(), nullptr) << "no editor opened";
            window->graphicView()->stopEditing();
            QCoreApplication::processEvents();
            const QByteArray before = page();
            QWidget *editor = start();
            ASSERT_NE(editor, nullptr) << "no editor opened";
            const QString held = words(editor);
            ASSERT_FALSE(held.isEmpty());
            leaveClipboardWithoutOwner();
            selectAllAndPaste(editor);
            EXPECT_EQ(words(editor), held);
            window->graphicView()->stopEditing();
            QCoreApplication::processEvents();
            EXPECT_EQ(page(), before) << "the page changed";
        }
    }

    // Double-clicks `graphic` (at `at` inside it, canvas points) and returns
    // the editor that opened.
    QWidget *editInPlace(const SKTGraphicPtr &graphic, QPointF at = {})
    {
        SKTGraphicView *view = window->graphicView();
        view->stopEditing();
        const QRect r = view->widgetRectFromCanvas(graphic->bounds());
        const QPoint point = at.isNull() ? r.center() : view->widgetRectFromCanvas(QRectF(at, QSizeF(1, 1))).topLeft();
        QTest::mouseClick(view, Qt::LeftButton, {}, point);
        QTest::mouseDClick(view, Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
        if (view->editingView())
            return view->editingView();
        return view->cellEditingView();
    }

    static QString editorWords(QWidget *w)
    {
        if (auto *t = qobject_cast<QTextEdit *>(w))
            return t->toPlainText();
        return {};
    }

    std::shared_ptr<SKTText> textBox(const QString &words)
    {
        TextBoxRequest r;
        r.text = words;
        r.frame = QRectF(100, 100, 300, 80);
        auto box = std::dynamic_pointer_cast<SKTText>(window->inserter()->addTextBox(r));
        window->document()->undoManager()->removeAllActions();
        return box;
    }

    QTemporaryDir temp;
    QString savedDefaults;
    std::unique_ptr<SKTWindowController> window;
};

} // namespace

// Disabled on purpose: XvfbClipboard below runs it in a process of its own,
// on its own X server (ctest lists it as not run).
TEST_F(XvfbOwnerlessPasteChild, DISABLED_TextBoxesOfANewsletterAndAWebPage)
{
    for (const char *edition : {"Ossel RED Email Designer", "HTML Zib Pro"}) {
        SCOPED_TRACE(edition);
        openWindow(QString::fromLatin1(edition));
        auto box = textBox(QStringLiteral("Kept words of the box"));
        ASSERT_TRUE(box);
        threeTries([&] { return editInPlace(box); }, editorWords);
        EXPECT_EQ(box->textString(), QStringLiteral("Kept words of the box"));
    }
}

TEST_F(XvfbOwnerlessPasteChild, DISABLED_TableCellAndFormField)
{
    openWindow(QStringLiteral("HTML Zib Pro"));
    auto table = window->inserter()->addTable();
    ASSERT_TRUE(table);
    ASSERT_FALSE(table->cellHelperArray().isEmpty());
    const myTextViewPtr cell = table->cellHelperArray().first();
    cell->setText(QStringLiteral("Cell words"));
    window->document()->undoManager()->removeAllActions();
    const QPointF inCell = table->bounds().topLeft() + QPointF(20, 20);
    threeTries([&] { return editInPlace(table, inCell); }, editorWords);
    EXPECT_EQ(cell->text(), QStringLiteral("Cell words"));

    // A text field's label, as the Form menu places it.
    const int before = int(window->document()->graphics().size());
    ASSERT_TRUE(FormInserter(*window->inserter()).addFormItem(QStringLiteral("zib_textfield")));
    std::shared_ptr<SKTText> label;
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->formType() == QLatin1String("textLabel") && t->allowsInPlaceEditing())
            label = t;
    ASSERT_GT(int(window->document()->graphics().size()), before);
    ASSERT_TRUE(label) << "the text field has no editable label";
    window->document()->undoManager()->removeAllActions();
    const QString words = label->textString();
    threeTries([&] { return editInPlace(label); }, editorWords);
    EXPECT_EQ(label->textString(), words);
}

TEST_F(XvfbOwnerlessPasteChild, DISABLED_FormatFieldAndCanvas)
{
    openWindow(QStringLiteral("Brask"));
    auto box = textBox(QStringLiteral("Format me"));
    ASSERT_TRUE(box);
    SKTGraphicView *view = window->graphicView();
    // A field of the Format tab: the size it shows stays.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->widgetRectFromCanvas(box->bounds()).center());
    if (SegmentedControl *tabs = window->sidebarSwitchSegmentedControl())
        QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    QLineEdit *x = window->inspectorControls()->textField(QStringLiteral("fontSizeTextbox"));
    ASSERT_TRUE(x && x->isVisibleTo(window.get())) << "the Format tab shows no font size";
    threeTries([&] { return static_cast<QWidget *>(x); }, [](QWidget *w) { return static_cast<QLineEdit *>(w)->text(); });

    // The canvas: Select All, then Paste of nothing adds nothing.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(testing::Message() << "canvas try " << attempt);
        const QByteArray before = page();
        leaveClipboardWithoutOwner();
        selectAllAndPaste(view);
        EXPECT_EQ(page(), before);
    }
}

TEST(XvfbClipboard, PasteFromAClipboardWithNoOwnerKeepsTheWordsAndThePage)
{
    for (const char *program : {"Xvfb", "xclip", "xdotool"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r = testsupport::runOnOwnXvfb(
        QStringLiteral("XvfbOwnerlessPasteChild.DISABLED_*"), QStringLiteral("1600x1200x24"), 240000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 3 tests"))) << r.output.toStdString();
}
