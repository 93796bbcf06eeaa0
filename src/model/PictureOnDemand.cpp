#include "model/PictureOnDemand.h"
#include "model/TransformView.h"

#include <QCoreApplication>
#include <QThreadPool>

PictureOnDemand::PictureOnDemand(Read read) : m_readPicture(std::move(read)) {}

std::shared_ptr<PictureOnDemand> PictureOnDemand::fromHeld(std::function<Held()> read)
{
    auto picture = std::make_shared<PictureOnDemand>(Read());
    picture->m_readHeld = std::move(read);
    return picture;
}

const PictureOnDemand::Held &PictureOnDemand::held()
{
    if (m_read.load(std::memory_order_acquire))
        return m_held;
    std::lock_guard lock(m_mutex);
    if (!m_read.load(std::memory_order_relaxed)) {
        if (m_readHeld) {
            m_held = m_readHeld();
        } else {
            TransformView holder;
            if (m_readPicture)
                m_readPicture(holder);
            m_held = {holder.image(), holder.fullPicturePath(), {}, false, {}};
        }
        // Its paths and captures are of no more use.
        m_readPicture = nullptr;
        m_readHeld = nullptr;
        m_read.store(true, std::memory_order_release);
    }
    return m_held;
}

namespace {

QThreadPool &readAheadPool()
{
    // Made on the first read ahead; the pool is thread-safe.
    static QThreadPool readers;
    return readers;
}

// A read still under way when the application goes would use the picture
// readers after they are gone: what has not started is dropped, the rest
// ends first.
void endReadsAhead()
{
    readAheadPool().clear();
    readAheadPool().waitForDone();
}

} // namespace

void PictureOnDemand::readOnPool(std::function<void()> work)
{
    static const bool drainedAtExit = [] {
        qAddPostRoutine(endReadsAhead);
        return true;
    }();
    Q_UNUSED(drainedAtExit);
    readAheadPool().start(std::move(work));
}
