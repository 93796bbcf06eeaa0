#pragma once
// PNG bytes written quickly, for pictures made again at every save (page
// thumbnails): one row filter and light compression, a little larger than
// Qt's writer makes them. The same pixels, point resolution and texts; a
// picture whose every pixel is opaque is written without an alpha channel.
#include <QByteArray>
#include <QImage>

namespace quickpng {

// Empty when `image` is null or cannot be encoded.
QByteArray encode(const QImage &image);

} // namespace quickpng
