#pragma once
// Copies of the canvas's pictures at the size a zoom shows them, for
// pictures held smaller than that: read reduced from the full picture on the
// pool, the canvas drawing the held picture meanwhile and again once a copy
// is in. A few hundred megabytes at most, the least recently drawn going
// first.
#include "model/SKTImage.h"

#include <QHash>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

class SharpPictureCopies : public SKTImage::SharperCopies
{
public:
    // `arrived` is called on the main thread when a copy is in.
    explicit SharpPictureCopies(std::function<void()> arrived);
    ~SharpPictureCopies() override;
    SharpPictureCopies(const SharpPictureCopies &) = delete;
    SharpPictureCopies &operator=(const SharpPictureCopies &) = delete;

    // Main thread: the copy held of `image` (the largest read so far, which
    // may be smaller than asked while a larger one is read), or null.
    QImage copyCovering(const SKTImage &image, const QSize &pixels) override;
    // Copies still being read.
    int reading() const;

    static constexpr qint64 kMostBytes = qint64(256) << 20;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
