// Classic regeneration on several cores: pages are independent once the
// site's shared parts are on disk, so each worker thread opens and saves
// pages of its own with a page document of its own. The calling thread
// keeps what the user sees: progress, alerts, the page shown at the end.
#include "site/SiteSession.h"
#include "site/SiteDocumentOpener.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/ParallelWork.h"
#include "platform/ZipArchive.h"

#include <QFileInfo>
#include <QSet>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What one worker did.
struct WorkerOutcome
{
    QStringList written;
    QStringList failed;
    QList<Alert::Record> alerts;
    QStringList notReplaced;
};

} // namespace

// The naming turns of a listing on several threads.
struct SiteSession::NamingTurns
{
    std::mutex mutex;
    std::condition_variable passed;
    qsizetype next = 0; // the tile whose turn it is
};

void SiteSession::NamingTurn::wait() const
{
    if (!turns)
        return;
    std::unique_lock lock(turns->mutex);
    turns->passed.wait(lock, [this] { return turns->next >= tile; });
}

void SiteSession::NamingTurn::pass() const
{
    if (!turns)
        return;
    {
        std::lock_guard lock(turns->mutex);
        if (turns->next != tile)
            return; // passed already
        ++turns->next;
    }
    turns->passed.notify_all();
}

void SiteSession::fillTilesInOrder(const QList<int> &indexes)
{
    const int threads = listsOnManyThreads && !EditionSettings::shared().responsiveMode
        ? regenerationThreadCount(indexes.size())
        : 1;
    if (threads <= 1) {
        for (int index : indexes)
            fillTileNow(index);
        return;
    }
    // Tiles are taken in this order, so the one before a waiting tile is
    // always being read.
    std::vector<PageTileInfo> read(size_t(indexes.size()));
    NamingTurns turns;
    parallelwork::forEachIndex(indexes.size(), threads, [&](qsizetype k) {
        const NamingTurn turn{&turns, k};
        read[size_t(k)] = makeTile(siteIconArray.at(indexes.at(k)).pageName, turn);
        // A page that was not unpacked takes no name, and passes its turn here.
        turn.wait();
        turn.pass();
    });
    for (qsizetype k = 0; k < indexes.size(); ++k)
        takeReadTile(indexes.at(k), std::move(read[size_t(k)]));
}

int SiteSession::regenerationThreadCount(qsizetype pages) const
{
    const int wanted = regenerationThreads > 0 ? regenerationThreads : parallelwork::usableCores();
    return int(std::max<qsizetype>(1, std::min<qsizetype>(wanted, pages)));
}

void SiteSession::regenerateInParallel(const QList<int> &stale, int threads, SitePageOpener &opener,
                                       const std::function<void(int, int, const QString &)> &progress,
                                       const std::atomic_bool *cancel)
{
    // The page shown is saved first: the run rewrites pages under it.
    opener.askPageToSaveItself(loopThroughFlag);

    const int total = int(siteIconArray.size());
    const bool flag = loopThroughFlag;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;    // pages taken by a worker, under the mutex
    int running = threads;
    QString lastBegun;
    std::vector<WorkerOutcome> outcomes(threads);
    std::vector<char> taken(stale.size(), 0); // each written by the worker that took it

    auto work = [&](WorkerOutcome &outcome) {
        // Alerts wait for the calling thread; the documents written here
        // reach the disk together at this worker's end.
        Alert::Held alerts;
        {
            ZipArchive::DeferredCommits commits;
            SiteDocumentOpener pages(*this);
            for (;;) {
                if (cancel && cancel->load())
                    break;
                const int k = next.fetch_add(1);
                if (k >= stale.size())
                    break;
                taken[k] = 1;
                const PageTileInfo &tile = siteIconArray.at(stale.at(k));
                {
                    std::lock_guard lock(mutex);
                    ++begun;
                    lastBegun = tile.pageName;
                }
                changed.notify_one();
                if (!pages.launchSelected(tile, flag))
                    qCWarning(lcSite) << "The page" << tile.pageName << "could not be opened for regeneration";
            }
            pages.askPageToSaveItself(flag);
            outcome.notReplaced = commits.commit();
            if (!outcome.notReplaced.isEmpty())
                pages.documentsNotReplaced(outcome.notReplaced);
            outcome.written = pages.writtenPages();
            outcome.failed = pages.failedPages();
        }
        outcome.alerts = alerts.records();
        {
            std::lock_guard lock(mutex);
            --running;
        }
        changed.notify_one();
    };

    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work, std::ref(outcomes[t]));

    // Progress on this thread while the workers run: the tiles that need
    // nothing count as done from the start.
    const int skipped = total - int(stale.size());
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            changed.wait_for(lock, std::chrono::milliseconds(50));
            if (progress) {
                // A page counts once the next one is begun or its worker ends.
                const int done = skipped + std::max(0, begun - running);
                const QString name = lastBegun;
                lock.unlock();
                progress(std::min(done, total - 1), total, name);
                lock.lock();
            }
        }
    }
    for (std::thread &worker : workers)
        worker.join();

    // The outcome in listing order, as one thread would have had it.
    QSet<QString> written, failed;
    QStringList notReplaced;
    QList<Alert::Record> alerts;
    for (const WorkerOutcome &o : outcomes) {
        for (const QString &name : o.written)
            written.insert(name);
        for (const QString &name : o.failed)
            failed.insert(name);
        notReplaced += o.notReplaced;
        alerts += o.alerts;
    }
    QStringList writtenInOrder, failedInOrder;
    const PageTileInfo *last = nullptr;
    for (qsizetype k = 0; k < stale.size(); ++k) {
        const PageTileInfo &tile = siteIconArray.at(stale.at(k));
        if (written.contains(tile.pageName))
            writtenInOrder.append(tile.pageName);
        if (failed.contains(tile.pageName))
            failedInOrder.append(tile.pageName);
        else if (taken[k])
            last = &tile;
    }
    opener.pagesRegenerated(writtenInOrder, failedInOrder, last);
    Alert::showHeld(alerts);
    if (!notReplaced.isEmpty())
        opener.documentsNotReplaced(notReplaced);
}
