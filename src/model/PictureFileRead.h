#pragma once
// A picture from outside the page (a file a user or a script names), read
// for the page: reduced while it is decoded to what the page draws, so a
// camera photo is never whole in memory. A JPEG decoder scales as it reads;
// other formats are decoded whole once, then reduced.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

class QIODevice;

namespace picturefile {

// The most pixels a picture from outside may have; larger ones are refused
// before anything is decoded.
constexpr qint64 kMostPixels = qint64(120) * 1000 * 1000;

struct Read
{
    // Upright, at most the size asked for (in its proportions), in 8 bits a
    // channel whatever the file's depth; null when nothing was read.
    QImage picture;
    // The file's picture upright, at its full size.
    QSize fullSize;
    // Smaller than the full picture.
    bool reduced = false;
    // Why nothing was read, in words for the user.
    QString error;
};

// The upright size of the picture of `path` from its header; invalid when
// the file holds no picture that can be read (`error` says why).
QSize sizeOf(const QString &path, QString *error = nullptr);
// Reads the picture of `path` (or of `device` when given) at most `fit`
// large; whole when `fit` is empty.
Read read(const QString &path, const QSize &fit);
Read read(QIODevice *device, const QSize &fit);
// How many pictures read() has decoded in this process, on any thread.
class Decodes
{
public:
    static qint64 soFar() { return s_count.load(std::memory_order_relaxed); }
    static void note() { s_count.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<qint64> s_count;
};
// What a page holds of a picture drawn `drawn` points large: that many
// pixels of the screens it is shown on, at most kHeldSideAtMost on a side;
// empty when `drawn` is.
constexpr int kHeldSideAtMost = 4096;
QSize heldFor(const QSizeF &drawn);

// What the screen and the paper draw of `picture`: its pixels in sRGB when
// it carries another colour space (a photo with an Adobe RGB profile), as a
// browser shows it; the picture itself otherwise, at no cost. The picture
// keeps its own pixels and profile: its files are written from it.
bool drawnConverted(const QImage &picture);
QImage drawnCopyOf(const QImage &picture);
// Drawn copies made on the thread that read their pictures, kept until the
// picture's holder draws it (a few at most; the oldest go first).
class DrawnCopiesAhead
{
public:
    // Makes the drawn copy of `picture` now when it differs from it.
    static void makeFor(const QImage &picture);
    // The copy made for the picture of `cacheKey`, null when none was; it
    // is given once.
    static QImage take(qint64 cacheKey);
};

} // namespace picturefile
