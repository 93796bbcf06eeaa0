/*
 * Hands out sharper copies of pictures and reads missing ones in the background. copyCovering
 * answers at once with what it holds and, if that is too small, queues a read that runs on the
 * thread pool once control is back in the event loop. The result returns through the application's
 * event queue, where it is stored, older copies are dropped and the owner's callback runs. The
 * tables have no lock, so they must be touched on the main thread only.
 */
#include "canvas/SharpPictureCopies.h"
#include "model/PictureFileRead.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>

// Shared with the queued functions, so it outlives the owner while a read is under way. Image
// addresses serve only as keys and are never dereferenced from here.
struct SharpPictureCopies::State
{
    struct Copy
    {
        // The shown picture the copy was read for: another picture is another key.
        qint64 pictureKey = 0;
        QImage image;
        quint64 lastUse = 0;
    };
    struct Read
    {
        qint64 pictureKey = 0;
        QSize pixels;
    };
    std::function<void()> arrived;
    QHash<const SKTImage *, Copy> copies;
    QHash<const SKTImage *, Read> reads;
    quint64 uses = 0;
    bool alive = true;

    qint64 bytes() const
    {
        qint64 total = 0;
        for (const Copy &c : copies)
            total += c.image.sizeInBytes();
        return total;
    }

    // Drops the copy with the lowest lastUse until the total fits, sparing `keep`. With a limit of
    // 256 and copies of 100, 120 and a new 90, dropping the oldest 100 leaves 210. A single copy
    // stays even if it exceeds the limit.
    void keepWithin(qint64 most, const SKTImage *keep)
    {
        while (copies.size() > 1 && bytes() > most) {
            auto oldest = copies.end();
            for (auto it = copies.begin(); it != copies.end(); ++it)
                if (it.key() != keep && (oldest == copies.end() || it->lastUse < oldest->lastUse))
                    oldest = it;
            if (oldest == copies.end())
                return;
            copies.erase(oldest);
        }
    }
};

namespace {

// A width of 799 covers 800, but 798 does not.
bool covers(const QSize &have, const QSize &wanted)
{
    // A pixel short is rounding.
    return have.width() + 1 >= wanted.width() && have.height() + 1 >= wanted.height();
}

} // namespace

SharpPictureCopies::SharpPictureCopies(std::function<void()> arrived) : m_state(std::make_shared<State>())
{
    m_state->arrived = std::move(arrived);
}

SharpPictureCopies::~SharpPictureCopies()
{
    // Reads under way find it gone and keep nothing.
    m_state->alive = false;
    // Frees whatever the callback captured now, not when the last queued function lets go of the
    // state.
    m_state->arrived = nullptr;
}

int SharpPictureCopies::reading() const
{
    return int(m_state->reads.size());
}

QImage SharpPictureCopies::copyCovering(const SKTImage &image, const QSize &pixels)
{
    State &s = *m_state;
    const qint64 key = image.contents().cacheKey();
    QImage have;
    if (auto it = s.copies.find(&image); it != s.copies.end()) {
        // The cache key changes with the picture's contents, so a copy of earlier contents is
        // erased below.
        if (it->pictureKey == key) {
            it->lastUse = ++s.uses;
            // Its full picture could not be read: the held one serves.
            if (it->image.isNull())
                return {};
            have = it->image;
        } else {
            s.copies.erase(it);
        }
    }
    if (!have.isNull() && covers(have.size(), pixels))
        return have;
    // A pending read at least this large will do, so repeated paints do not queue it again.
    if (const auto r = s.reads.constFind(&image); r != s.reads.cend() && r->pictureKey == key && covers(r->pixels, pixels))
        return have;
    const SKTImage::FullPictureSource source = image.fullPictureSource();
    if (source.isEmpty())
        return have;
    // Replaces a smaller pending request. That read still finishes, but its size no longer matches
    // and its result is dropped.
    s.reads.insert(&image, {key, pixels});
    std::shared_ptr<State> state = m_state;
    const SKTImage *which = &image;
    auto read = [state, which, key, source, pixels] {
        // Runs on a pool thread and uses only values captured by the lambda, not the image object.
        QImage copy = picturefile::drawnCopyOf(source.readCovering(pixels));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state, which, key, pixels, copy = std::move(copy)] {
                if (!state->alive)
                    return;
                const auto r = state->reads.constFind(which);
                // Only the newest read of a picture counts.
                if (r == state->reads.cend() || r->pictureKey != key || r->pixels != pixels)
                    return;
                state->reads.remove(which);
                // A null copy is stored too, before the check below: it marks the picture as
                // unreadable, so later paints do not start the same read again.
                state->copies.insert(which, {key, copy, ++state->uses});
                if (copy.isNull())
                    return;
                state->keepWithin(kMostBytes, which);
                if (state->arrived)
                    state->arrived();
            },
            Qt::QueuedConnection);
    };
    // Started once the paint that asks is over: it draws the held picture
    // meanwhile, and reads beside it would only take processor time from it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state, read = std::move(read)]() mutable {
            // If the owner has gone by now, the read is not started at all.
            if (state->alive)
                QThreadPool::globalInstance()->start(std::move(read));
        },
        Qt::QueuedConnection);
    return have;
}
