/*
 * Runs write functions on Qt's global thread pool and collects their results through futures, in
 * starting order.
 */
#include "pagefile/ThumbnailWrites.h"

#include <QThreadPool>

ThumbnailWrites::~ThumbnailWrites()
{
    // Nothing may still write once the save has given up.
    wait(nullptr);
}

void ThumbnailWrites::start(std::function<bool(QString *error)> write)
{
    auto done = std::make_shared<std::promise<bool>>();
    auto error = std::make_shared<QString>();
    m_jobs.push_back({done->get_future(), error});
    QThreadPool::globalInstance()->start([done, error, write = std::move(write)] { done->set_value(write(error.get())); });
}

bool ThumbnailWrites::wait(QString *error)
{
    bool ok = true;
    // get() blocks until its job ends, so the loop goes on after a failure and leaves no write
    // running.
    for (Job &job : m_jobs) {
        const bool written = job.done.get();
        if (!written && ok && error && error->isEmpty())
            *error = *job.error;
        ok = ok && written;
    }
    m_jobs.clear();
    return ok;
}
