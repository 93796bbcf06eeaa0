#include "pagefile/SaveWhileEventsTurn.h"

#include "edition/DataCentre.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>

namespace savewhileeventsturn {

namespace {
constexpr int kTurnMs = 50;
constexpr int kProgressAfterMs = 400;
// Main thread only.
int s_saves = 0;
bool s_shown = false;
std::deque<std::function<void()>> s_waiting;
bool s_drainPosted = false;

// One at a time: a command that saves turns the loop, and those behind it
// wait for that save too.
void runWaitingCommands()
{
    s_drainPosted = false;
    while (!s_waiting.empty() && s_saves == 0) {
        const std::function<void()> command = std::move(s_waiting.front());
        s_waiting.pop_front();
        command();
    }
}

void postWaitingCommands()
{
    if (s_drainPosted || s_waiting.empty() || s_saves > 0)
        return;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        s_drainPosted = true;
        QMetaObject::invokeMethod(app, &runWaitingCommands, Qt::QueuedConnection);
    }
}

// The save's own threads: a handler the turning loop runs may wait for work
// of the shared pool, which must not queue behind a save's hundred photos.
QThreadPool &savePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}
} // namespace

SaveProgress::SaveProgress()
{
    ++s_saves;
}

bool saveRunning()
{
    return s_saves > 0;
}

bool commandsWait()
{
    return s_saves > 0 || !s_waiting.empty();
}

void afterSaves(std::function<void()> command)
{
    s_waiting.push_back(std::move(command));
    postWaitingCommands();
}

SaveProgress::~SaveProgress()
{
    if (--s_saves > 0)
        return;
    postWaitingCommands();
    if (!s_shown)
        return;
    s_shown = false;
    // Hidden; the next progress window replaces it.
    DataCentre::updateProgressBar(1, 1, QString());
}

bool runEach(int count, int workers, const std::function<bool(int)> &work, const QString &detail)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || count < 1) {
        for (int i = 0; i < count; ++i)
            if (!work(i))
                return false;
        return true;
    }
    const int threads = std::clamp(workers, 1, count);
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    QSemaphore ended;
    for (int w = 0; w < threads; ++w) {
        savePool().start([&] {
            for (int i = next++; i < count && !failed.load(); i = next++) {
                if (!work(i))
                    failed.store(true);
                ++done;
            }
            ended.release();
        });
    }
    const SaveProgress progress;
    QElapsedTimer took;
    took.start();
    for (int left = threads; left > 0;) {
        if (ended.tryAcquire(1, kTurnMs)) {
            --left;
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!s_shown && took.elapsed() >= kProgressAfterMs) {
            DataCentre::showProgressIndicator();
            s_shown = true;
        }
        // The window hides itself at the last one.
        if (const int finished = done.load(); s_shown && finished < count)
            DataCentre::updateProgressBar(finished, count, detail);
    }
    return !failed.load();
}

} // namespace savewhileeventsturn
