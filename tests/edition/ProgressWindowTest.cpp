// The shared progress window: states after each call, and calls made from
// worker threads.
#include "edition/DataCentre.h"
#include "window/dialogs/ProgressWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// Counts only the windows on screen. The cast gives null for every other kind of top-level widget,
// so unrelated windows are passed over.
int visibleProgressWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ProgressIndicatorWindowController *>(w) && w->isVisible())
            ++n;
    return n;
}

// Counts hidden windows as well, so a progress window that was closed but not deleted still shows
// up here though visibleProgressWindows() misses it.
int progressWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ProgressIndicatorWindowController *>(w))
            ++n;
    return n;
}

// Collects Qt warnings, which is where wrong-thread widget use shows.
std::mutex g_messagesLock;
// Read and written under g_messagesLock once collectMessages() is installed, because Qt runs the
// handler on whichever thread emits the message.
QStringList g_messages;
void collectMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // The offscreen platform says it cannot pass size hints to a window
    // manager; that is no fault of the caller.
    if (type == QtDebugMsg || type == QtInfoMsg || msg.contains(QLatin1String("propagateSizeHints")))
        return;
    std::lock_guard<std::mutex> lock(g_messagesLock);
    g_messages << msg;
}

class ProgressWindow : public ::testing::Test
{
protected:
    // The window is shared by the whole process, so one left open would carry its state into the
    // next test. Dismissing when there is none changes nothing, so tests that already dismissed it
    // are fine.
    void TearDown() override { DataCentre::dismissProgressIndicator(); }
};

} // namespace

TEST_F(ProgressWindow, ShowUpdateAndDismiss)
{
    DataCentre::showProgressIndicator();
    ProgressIndicatorWindowController *c = ProgressIndicatorWindowController::current();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->statusText(), QStringLiteral("Please wait"));
    EXPECT_EQ(c->detailText(), QString());
    EXPECT_EQ(c->levelValue(), 0);
    EXPECT_EQ(c->levelMaximum(), 10);
    EXPECT_TRUE(c->isSpinning());
    EXPECT_TRUE(c->isSecondIndicatorHidden());
    EXPECT_FALSE(c->isLevelIndicatorHidden());

    DataCentre::updateProgressBar(3, 10, QStringLiteral("photo.jpg"));
    EXPECT_EQ(c->statusText(), QStringLiteral("Please wait: 3/10 completed"));
    EXPECT_EQ(c->levelValue(), 3);
    EXPECT_EQ(c->levelMaximum(), 10);
    EXPECT_EQ(c->detailText(), QStringLiteral("photo.jpg"));
    EXPECT_TRUE(c->isVisible());

    // The last item closes the window but keeps it until dismissed.
    QMainWindow main;
    // Starts half transparent so that the check after the last update can tell that finishing set
    // the opacity back to 1.0.
    main.setWindowOpacity(0.5);
    main.show();
    DataCentre::updateProgressBar(10, 10, QStringLiteral("done"));
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(ProgressIndicatorWindowController::current(), c);
    EXPECT_DOUBLE_EQ(main.windowOpacity(), 1.0);

    DataCentre::dismissProgressIndicator();
    EXPECT_EQ(ProgressIndicatorWindowController::current(), nullptr);
    // No events are processed between the dismissal and this count, so a window whose deletion was
    // left to the event loop would still be counted.
    EXPECT_EQ(progressWindows(), 0);
    // Updates and dismissals without a window change nothing.
    DataCentre::updateProgressBar(1, 5, QStringLiteral("x"));
    DataCentre::dismissProgressIndicator();
    EXPECT_EQ(progressWindows(), 0);
}

TEST_F(ProgressWindow, ZeroOfZeroClosesAtOnce)
{
    DataCentre::showProgressIndicator();
    // With 0 of 0 the value already equals the maximum, so the run counts as finished: the window
    // hides but stays current, as after 10 of 10.
    DataCentre::updateProgressBar(0, 0, QString());
    ASSERT_NE(ProgressIndicatorWindowController::current(), nullptr);
    EXPECT_FALSE(ProgressIndicatorWindowController::current()->isVisible());
}

TEST_F(ProgressWindow, TwoShowsLeaveOneFreshWindow)
{
    DataCentre::showProgressIndicator();
    // Moves the window away from its starting state, so that the second show has to bring back
    // value 0 and maximum 10 instead of keeping 4 and 9.
    DataCentre::updateProgressBar(4, 9, QStringLiteral("a"));
    DataCentre::showProgressIndicator();
    EXPECT_EQ(progressWindows(), 1);
    EXPECT_EQ(visibleProgressWindows(), 1);
    ProgressIndicatorWindowController *c = ProgressIndicatorWindowController::current();
    EXPECT_EQ(c->statusText(), QStringLiteral("Please wait"));
    EXPECT_EQ(c->levelValue(), 0);
    EXPECT_EQ(c->levelMaximum(), 10);

    DataCentre::showProgressIndicatorWithoutLevelIndicator();
    EXPECT_EQ(progressWindows(), 1);
    EXPECT_TRUE(ProgressIndicatorWindowController::current()->isLevelIndicatorHidden());
}

TEST_F(ProgressWindow, WorkerThreadCallsArriveOnTheMainThread)
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
    std::atomic<bool> finished{false};
    QThread *worker = QThread::create([&finished] {
        DataCentre::showProgressIndicator();
        // Stops at 5 of 8 on purpose: reaching the maximum would close the window, and the test
        // expects it visible at the end.
        for (int i = 1; i <= 5; ++i)
            DataCentre::updateProgressBar(i, 8, QStringLiteral("file%1").arg(i));
        finished = true;
    });
    worker->start();
    // The main thread handles no events while it waits here, so a worker call that blocked until
    // the main thread answered would never return and this would time out after 10 s.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_TRUE(finished);
    // Nothing is touched until the main thread runs the queued calls.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            const ProgressIndicatorWindowController *c = ProgressIndicatorWindowController::current();
            // The pointer is null until the queued show has run. Value 5 comes from the last
            // update, so the wait ends only when the worker's final call has arrived.
            return c && c->levelValue() == 5;
        },
        testsupport::scaledMs(5000)))
        << "the queued calls never ran";
    // Put back before the ASSERT below, which may leave the test early, so that later tests do not
    // write into this list.
    qInstallMessageHandler(previous);

    ProgressIndicatorWindowController *c = ProgressIndicatorWindowController::current();
    ASSERT_NE(c, nullptr);
    // A widget belongs to the thread that created it, so this shows that the show call itself was
    // carried over to the main thread, not just the updates.
    EXPECT_EQ(c->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(c->statusText(), QStringLiteral("Please wait: 5/8 completed"));
    EXPECT_EQ(c->detailText(), QStringLiteral("file5"));
    EXPECT_EQ(c->levelValue(), 5);
    EXPECT_TRUE(c->isVisible());
    std::lock_guard<std::mutex> lock(g_messagesLock);
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QStringLiteral("\n")).toStdString();
}
