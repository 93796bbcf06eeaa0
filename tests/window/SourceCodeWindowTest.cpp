// The source-code window of a page document, reached from the View menu.
#include "TestSupport.h"
#include "../canvas/MenuFixtures.h"
#include "edition/EditionSettings.h"
#include "htmlgen/PageGenerator.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "window/DocumentWindows.h"
#include "window/SKTWindowController.h"
#include "WindowTestSupport.h"
#include "window/dialogs/SourceCodeWindowController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh window under the plain edition, with the alert record emptied.
class SourceWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edition.apply();
        window = windowtest::shownWindow();
        // Set for every test, so none runs with a responder that another one left behind.
        Alert::setResponder(Alert::defaultTestResponder());
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        // The window goes before the edition is restored, the reverse of SetUp, so it never lives
        // under other settings than those it was made with.
        window.reset();
        edition.restore();
    }
    // Chooses a View menu item with the mouse.
    void chooseFromView(const QString &title)
    {
        QMenu *view = nullptr;
        for (QAction *a : window->menuBar()->actions())
            if (a->text() == QStringLiteral("View"))
                view = a->menu();
        ASSERT_NE(view, nullptr);
        QAction *item = window->action(title);
        ASSERT_NE(item, nullptr);
        // popup returns at once, unlike exec, so the helper can wait until the menu is visible and
        // then click the item's place in it.
        view->popup(window->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, testsupport::scaledMs(2000))) << "waited for: view->isVisible()";
        QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(item).center());
    }
    // The pointer is borrowed from the document's window slots and must not be deleted here.
    SourceCodeWindowController *sourceWindow() { return DocumentWindowSlots::of(*window->document()).sourceCodeController().get(); }

    windowtest::PlainEdition edition;
    std::unique_ptr<SKTWindowController> window;
};

} // namespace

TEST_F(SourceWindow, ShowsBothFormsAndCopies)
{
    auto t = menufixtures::text(*window->document(), QRectF(60, 60, 200, 60));
    // The name has to be unset at first, or the check of the name filled in below would prove
    // nothing.
    ASSERT_TRUE(window->document()->pageName().isEmpty());
    chooseFromView(QStringLiteral("Source Code"));
    SourceCodeWindowController *w = sourceWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Source Code"));
    // An unset page name takes the document's file name.
    EXPECT_EQ(window->document()->pageName(), window->pageSave().createFileName());
    // Kept as a copy, because the same text view is filled with the design form later.
    const QString published = w->textView()->toPlainText();
    EXPECT_TRUE(published.contains(QStringLiteral("Some words"))) << published.left(400).toStdString();
    EXPECT_EQ(published, window->document()->generatedPageSource());
    // Checked after each of the two forms: showing source must not leave the upload flag set.
    EXPECT_EQ(window->document()->FTPUploadFlag(), 0);
    EXPECT_TRUE(w->textView()->isReadOnly());

    chooseFromView(QStringLiteral("Design Source Code"));
    // The same window, now with the design form and its page markers.
    EXPECT_EQ(sourceWindow(), w);
    EXPECT_TRUE(w->textView()->toPlainText().contains(QStringLiteral("<!--FIXEDCANVASSTART==")));
    EXPECT_NE(w->textView()->toPlainText(), published);
    EXPECT_EQ(window->document()->FTPUploadFlag(), 0);

    // A picture of the window is saved only when this variable names a folder; ordinary runs skip
    // it.
    const QString shot = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shot.isEmpty())
        w->grab().save(shot + QStringLiteral("/source-window.png"));

    QTest::mouseClick(w->grabCodeButton(), Qt::LeftButton);
    EXPECT_EQ(Pasteboard::general().stringForType(), w->textView()->toPlainText());
    // The record was emptied in SetUp, so exactly one entry also means that opening the two forms
    // raised no alert.
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Copied to Clipboard"));
    EXPECT_EQ(Alert::recorded().first().buttons, QStringList{QStringLiteral("OK")});
}

TEST_F(SourceWindow, EmptyGenerationShowsTheOopsText)
{
    SourceCodeWindowController w;
    // Empty code is replaced by a message in the view, while real code is handed back unchanged by
    // code().
    w.setCode(QString());
    EXPECT_EQ(w.textView()->toPlainText(), QStringLiteral("Oops, no source code generated, please request again"));
    w.setCode(QStringLiteral("<html></html>"));
    EXPECT_EQ(w.code(), QStringLiteral("<html></html>"));
}

TEST_F(SourceWindow, MailCodeNeedsTheMailPreparation)
{
    QAction *mail = window->action(QStringLiteral("E-mail Source Code"));
    ASSERT_NE(mail, nullptr);
    EXPECT_FALSE(mail->isVisible());
    // With no preparation set, the call must leave the code-only flag off.
    SourceCodeWindowController::showMailSourceCode(*window->document());
    EXPECT_FALSE(window->document()->showCodeOnlyFlag());

    int prepared = 0;
    // The callback checks that the flag is already on while it runs, and counts its calls to show
    // it ran once.
    SourceCodeWindowController::setMailPreparation([&prepared](SKTDocument &d) {
        ++prepared;
        EXPECT_TRUE(d.showCodeOnlyFlag());
    });
    SourceCodeWindowController::showMailSourceCode(*window->document());
    EXPECT_EQ(prepared, 1);
    // The callback is held beyond this object and refers to the local counter, so it has to be
    // taken out before the test returns.
    SourceCodeWindowController::setMailPreparation({});
}

TEST_F(SourceWindow, DocumentWindowWithOneControllerOnly)
{
    SKTDocument *d = window->document();
    EXPECT_EQ(DocumentWindows::documentWindow(*d), window.get());
    QWidget second;
    // With two widgets registered there is no single window to name, so the lookup gives null;
    // once one is removed it gives the other again.
    DocumentWindows::add(*d, &second);
    EXPECT_EQ(DocumentWindows::documentWindow(*d), nullptr);
    // `second` lives on the stack, so it is taken out of the register before it is destroyed.
    DocumentWindows::remove(*d, &second);
    EXPECT_EQ(DocumentWindows::documentWindow(*d), window.get());

    DocumentWindows::disableImageReminder();
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("disableImageReminder")));
}
