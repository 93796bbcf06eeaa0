#pragma once
// A page's picture read from its file the first time something needs it
// (its first paint, a save, a copy): a page of hundreds of photos opens
// without decoding the ones nobody has looked at yet. One read serves every
// holder that shares it, whichever thread asks first.
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TransformView;

class PictureOnDemand
{
public:
    // `read` fills a fresh holder as an eager read would: its image (null
    // when the file cannot be read) and the file a reduced copy comes from.
    using Read = std::function<void(TransformView &)>;
    explicit PictureOnDemand(Read read);

    struct Held
    {
        QImage image;
        QString fullPicturePath;
        // The file bytes the image was read from, when they are kept instead
        // of a file; `reduced` when the image is smaller than they hold.
        QByteArray originalBytes;
        bool reduced = false;
        // Why the bytes gave no picture (a placed file whose data is broken).
        QString error;
    };
    // A picture read from what `read` gives (a placed file's kept bytes).
    static std::shared_ptr<PictureOnDemand> fromHeld(std::function<Held()> read);
    // The picture, read now unless it was already.
    const Held &held();
    bool isRead() const { return m_read.load(std::memory_order_acquire); }

    // Runs `work`, which reads pictures, on a pool of its own. A thread that
    // holds a picture's lock while it reads waits for Qt's image scaling on
    // the application's pool; reads queued there, waiting for that lock,
    // could take every thread of it, and neither would go on.
    static void readOnPool(std::function<void()> work);

private:
    Read m_readPicture;
    std::function<Held()> m_readHeld;
    Held m_held;
    std::mutex m_mutex;
    std::atomic<bool> m_read{false};
};

using PictureOnDemandPtr = std::shared_ptr<PictureOnDemand>;
