#include "model/PictureOnDemand.h"
#include "model/TransformView.h"

#include <QThreadPool>

PictureOnDemand::PictureOnDemand(Read read) : m_readPicture(std::move(read)) {}

const PictureOnDemand::Held &PictureOnDemand::held()
{
    if (m_read.load(std::memory_order_acquire))
        return m_held;
    std::lock_guard lock(m_mutex);
    if (!m_read.load(std::memory_order_relaxed)) {
        TransformView holder;
        if (m_readPicture)
            m_readPicture(holder);
        m_held = {holder.image(), holder.fullPicturePath()};
        // Its paths and captures are of no more use.
        m_readPicture = nullptr;
        m_read.store(true, std::memory_order_release);
    }
    return m_held;
}

void PictureOnDemand::readOnPool(std::function<void()> work)
{
    // Made on the first read ahead; the pool is thread-safe.
    static QThreadPool readers;
    readers.start(std::move(work));
}
