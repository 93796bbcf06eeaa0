// The clipboard commands of the document window's Edit menu, reached with
// their keys and menu items.
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Pasteboard.h"
#include "platform/UndoManager.h"
#include "window/SKTWindowController.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the clipboard commands against a real, active window under a plain edition. The window is
// created for each test and destroyed before the edition settings go back.
class EditMenuClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The edition is applied first, then the two paste-related flags are switched off on the
        // shared settings, and only then is the window made, so it starts under those settings.
        edition.apply();
        EditionSettings &e = EditionSettings::shared();
        e.sectionConstrainedEditing = false;
        e.sectionAwarePaste = false;
        window = windowtest::shownWindow();
        window->activateWindow();
        // Window shortcuts fire only in an active window. If activation times out, the fatal
        // failure skips the test body, while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::scaledMs(5000)));
        view = window->graphicView();
    }
    void TearDown() override
    {
        // The window goes while the test's edition is still in force; restoring first would let
        // its destruction run under other settings.
        window.reset();
        edition.restore();
    }

    windowtest::PlainEdition edition;
    std::unique_ptr<SKTWindowController> window;
    // Borrowed from the window, not owned here.
    SKTGraphicView *view = nullptr;
};

} // namespace

TEST_F(EditMenuClipboard, KeysCopyPasteAndDuplicateTheSelection)
{
    // Cut, Copy and Paste are compared with the platform's standard keys. Qt has no standard key
    // for Duplicate, so its sequence is spelled out.
    for (const auto &[title, keys] : {std::pair{"Cut", QKeySequence(QKeySequence::Cut)},
                                      std::pair{"Copy", QKeySequence(QKeySequence::Copy)},
                                      std::pair{"Paste", QKeySequence(QKeySequence::Paste)},
                                      std::pair{"Duplicate", QKeySequence(QStringLiteral("Ctrl+D"))}}) {
        QAction *a = window->action(QString::fromLatin1(title));
        ASSERT_NE(a, nullptr) << title;
        EXPECT_EQ(a->shortcut(), keys) << title;
    }
    // Nothing is selected yet, so validation has to leave Copy disabled.
    window->validateActions();
    EXPECT_FALSE(window->action(QStringLiteral("Copy"))->isEnabled());

    auto t = std::make_shared<SKTText>();
    t->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Copy me")}});
    t->setBounds(QRectF(60, 60, 160, 50));
    t->setSelectable(true);
    window->document()->addInGraphics(t);
    // Closes the group and empties the history, so that inserting the box is not left as a step
    // for Undo.
    window->document()->undoManager()->closeEventGroup();
    window->document()->undoManager()->removeAllActions();
    // The box spans x 60 to 220 and y 60 to 110, so this point falls inside it.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 80));
    ASSERT_EQ(window->selection()->count(), 1);

    const qint64 before = Pasteboard::general().changeCount();
    QTest::keySequence(window.get(), QKeySequence::Copy);
    EXPECT_NE(Pasteboard::general().changeCount(), before);
    QTest::keySequence(window.get(), QKeySequence::Paste);
    ASSERT_EQ(window->document()->graphics().size(), 2);
    // The paste goes to the front of the list, moved by 10 in both directions: (60, 60) becomes
    // (70, 70).
    EXPECT_EQ(window->document()->graphics().first()->bounds().topLeft(), QPointF(70, 70));
    // The pasted copy is selected; Duplicate copies and pastes it once more.
    EXPECT_EQ(window->selection()->indexes(), QList<int>({0}));
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+D")));
    ASSERT_EQ(window->document()->graphics().size(), 3);
    // The offset counts from the pasted copy at (70, 70). Had the original still been selected,
    // the result would be (70, 70) again.
    EXPECT_EQ(window->document()->graphics().first()->bounds().topLeft(), QPointF(80, 80));

    // Screenshots are taken only when this variable names a folder; unset or empty skips the
    // block.
    const QString shots = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shots.isEmpty()) {
        window->grab().save(shots + QStringLiteral("/edit-clipboard-window.png"));
        for (QAction *a : window->menuBar()->actions()) {
            if (a->text() == QStringLiteral("Edit") && a->menu()) {
                a->menu()->popup(window->mapToGlobal(QPoint(10, 10)));
                EXPECT_TRUE(QTest::qWaitForWindowExposed(a->menu(), testsupport::scaledMs(2000)));
                a->menu()->grab().save(shots + QStringLiteral("/edit-menu.png"));
                // An open popup takes the keyboard, so it is hidden before the Cut key is sent.
                a->menu()->hide();
            }
        }
    }

    // Cut removes the selection and is undone as one step.
    QTest::keySequence(window.get(), QKeySequence::Cut);
    EXPECT_EQ(window->document()->graphics().size(), 2);
    window->action(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(window->document()->graphics().size(), 3);
}
