#pragma once
// Page thumbnails compressed and written on the thread pool while the save
// goes on with the page texts: compressing them is the larger part of a
// save. The save waits for them before it packs the page document; the
// files are the same whichever finishes first.
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class ThumbnailWrites
{
public:
    ThumbnailWrites() = default;
    ~ThumbnailWrites();
    ThumbnailWrites(const ThumbnailWrites &) = delete;
    ThumbnailWrites &operator=(const ThumbnailWrites &) = delete;

    // Runs `write` on the thread pool; it answers false and sets its error
    // text when it fails.
    void start(std::function<bool(QString *error)> write);
    // Waits for every write started; false with `error` set when one failed.
    bool wait(QString *error);

private:
    struct Job
    {
        std::future<bool> done;
        std::shared_ptr<QString> error;
    };
    std::vector<Job> m_jobs;
};
