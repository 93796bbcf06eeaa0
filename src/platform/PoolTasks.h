#pragma once
// Pieces of one job run on the application's thread pool while the caller
// goes on; finishAll() returns once every piece is done. A piece no thread
// has begun when it is waited for is run by the waiting thread itself, so a
// busy pool (or a job started from a pool thread) never stalls the caller.
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

class PoolTasks
{
public:
    PoolTasks() = default;
    PoolTasks(const PoolTasks &) = delete;
    PoolTasks &operator=(const PoolTasks &) = delete;
    // Nothing a piece touches may go before the piece is done.
    ~PoolTasks() { finishAll(); }

    // `work` runs on a pool thread: it may touch only what no one else
    // touches before finishAll().
    void start(std::function<void()> work)
    {
        m_tasks.push_back(std::make_unique<Task>(std::move(work)));
        QThreadPool::globalInstance()->start(m_tasks.back().get());
    }

    // Every piece done; what they wrote is seen by the caller.
    void finishAll()
    {
        for (const std::unique_ptr<Task> &task : m_tasks)
            task->finish();
        m_tasks.clear();
    }

private:
    class Task : public QRunnable
    {
    public:
        explicit Task(std::function<void()> work) : m_work(std::move(work)) { setAutoDelete(false); }
        void run() override
        {
            m_work();
            m_done.release();
        }
        void finish()
        {
            if (QThreadPool::globalInstance()->tryTake(this))
                m_work();
            else
                m_done.acquire();
        }

    private:
        std::function<void()> m_work;
        QSemaphore m_done;
    };

    std::vector<std::unique_ptr<Task>> m_tasks;
};
